// The colour mesh: the sheet read by each answer of its question, the question asked
// once and never for a reopened or copied mesh, the first record, text labels as tick
// labels, transposition, and the colour-mesh builder.
#include "builderfixture.h"
#include "distfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/ploter/contourchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/framehstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/heatmapchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/imshowchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"

#include "core/errors.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/image.h"
#include "plot/text.h"

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

// 3 rows x 4 columns: the first row and column hold labels worth drawing by.
MeshSheet sheet()
{
    MeshSheet s;
    s.columns = {{0, 10, 20}, {1, 5, 6}, {2, 7, NaN}, {3, 9, 8}};
    s.letters = QStringList{"A", "B", "C", "D"};
    s.names = QStringList{"t", "p1", "p2", "p3"};
    s.rows.values = {0, 1, 2};
    return s;
}

Record answer(const char *x, const char *y, bool trs = false)
{
    return Record{{"xlabel", x}, {"ylabel", y}, {"annot", false}, {"fmt", ".2g"}, {"trs", trs}};
}

struct Asked {
    explicit Asked(std::optional<Record> a)
    {
        VlmColormesh::askInitparm() = [this, a] {
            ++count;
            return a;
        };
    }
    ~Asked() { VlmColormesh::askInitparm() = nullptr; }
    int count = 0;
};

TEST(ColourMesh, EachAnswerReadsTheSheetItsWay)
{
    struct Case {
        const char *x, *y;
        size_t rows, cols;
        MeshLabels x0, y0;
    };
    const std::vector<Case> cases{
        {"None", "RowIndex", 3, 4, {{0, 1, 2, 3}, {}}, {{0, 1, 2}, {}}},
        {"Header", "RowIndex", 3, 4, {{}, QStringList{"A", "B", "C", "D"}}, {{0, 1, 2}, {}}},
        {"Name", "RowIndex", 3, 4, {{}, QStringList{"t", "p1", "p2", "p3"}}, {{0, 1, 2}, {}}},
        {"First Row", "RowIndex", 2, 4, {{0, 1, 2, 3}, {}}, {{1, 2}, {}}},
        {"None", "First Column", 3, 3, {{0, 1, 2}, {}}, {{0, 10, 20}, {}}},
        {"Header", "First Column", 3, 3, {{}, QStringList{"A", "B", "C"}}, {{0, 10, 20}, {}}},
        {"Name", "First Column", 3, 3, {{}, QStringList{"p1", "p2", "p3"}}, {{0, 10, 20}, {}}},
        {"First Row", "First Column", 2, 3, {{1, 2, 3}, {}}, {{10, 20}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        const MeshData d = preparemesh(sheet(), answer(c.x, c.y));
        ASSERT_EQ(d.z.size(), c.rows);
        ASSERT_EQ(d.z.front().size(), c.cols);
        EXPECT_EQ(d.x.values, c.x0.values);
        EXPECT_EQ(d.x.texts, c.x0.texts);
        EXPECT_EQ(d.y.values, c.y0.values);
        EXPECT_EQ(d.y.texts, c.y0.texts);
        // The last cell is the sheet's last value, wherever the labels came from.
        EXPECT_EQ(d.z.back().back(), 8);
    }
    MeshSheet one = sheet();
    for (auto &c : one.columns) c.resize(1);
    EXPECT_THROW(preparemesh(one, answer("First Row", "RowIndex")), ValueError);
    // A label row with a gap cannot place the cells.
    MeshSheet gap = sheet();
    gap.columns[2][0] = NaN;
    EXPECT_THROW(preparemesh(gap, answer("First Row", "RowIndex")), ValueError);
}

TEST(ColourMesh, ASingleColumnUnderFirstColumnIsBothTheCellsAndTheRowLabels)
{
    // A sheet does not give up its last column: one selected column read with "First
    // Column" stays the one column of cells, and its values label the rows as well.
    MeshSheet one;
    one.columns = {{0.5, 1.5, 4}};
    one.letters = QStringList{"C"};
    one.names = QStringList{"depth"};
    one.rows.values = {0, 1, 2};
    const std::pair<const char *, QStringList> named[] = {{"Header", {"C"}}, {"Name", {"depth"}}};
    for (const auto &[x, label] : named) {
        SCOPED_TRACE(x);
        const MeshData d = preparemesh(one, answer(x, "First Column"));
        EXPECT_EQ(d.z, (Matrix{{0.5}, {1.5}, {4}}));
        EXPECT_EQ(d.x.texts, label);
        EXPECT_EQ(d.y.values, (std::vector<double>{0.5, 1.5, 4}));
        EXPECT_FALSE(d.y.texts);
    }
    // Without column names or with the first row as labels there is nothing to label
    // the one column by.
    for (const char *x : {"None", "First Row"}) {
        SCOPED_TRACE(x);
        EXPECT_THROW(preparemesh(one, answer(x, "First Column")), ValueError);
    }
    // The one column drawn by the builder, and read back.
    registerDataElements();
    const BuilderData data = sheetOf({{0.5, 1.5, 4}}, QStringList{"depth"});
    Asked asked(answer("Name", "First Column"));
    Built<PcolormeshChart> w;
    ASSERT_NO_THROW(w->_plot(data));
    auto el = elementAs<VlmColormesh>(*w, "ax0", "mesh1");
    ASSERT_TRUE(el && el->mesh());
    EXPECT_EQ(el->mesh()->rows(), 3);
    EXPECT_EQ(el->mesh()->cols(), 1);
    Built<PcolormeshChart> back;
    reopen(*w, back);
    auto again = elementAs<VlmColormesh>(*back, "ax0", "mesh1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data().z, (Matrix{{0.5}, {1.5}, {4}}));
    EXPECT_EQ(again->data().y.values, (std::vector<double>{0.5, 1.5, 4}));
}

struct Meshes : DistFigure {};

TEST_F(Meshes, AskedOnceDrawnWithItsRecordAndKeptThroughFileAndCopies)
{
    {
        Asked cancelled(std::nullopt);
        VlmColormesh el(QStringLiteral("mesh1"), sheet(), ax0);
        const size_t children = ax0->get_children().size();
        try {
            el.create();
            ADD_FAILURE() << "drawn without an answer";
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), "Cancel plot");
        }
        EXPECT_EQ(ax0->get_children().size(), children);
    }
    Asked asked(answer("Name", "First Column"));
    auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(), ax0);
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(el->initparm(), answer("Name", "First Column"));
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("norm"), (Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 9.0}, {"vmin", 1.0}}}}));
    EXPECT_EQ(p.at("barvis"), true);
    ASSERT_TRUE(el->mesh() && el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Value");
    EXPECT_EQ(el->mesh()->get_cmap().get_bad().a, 0.0);   // the missing cell has no colour
    QStringList ticks;
    for (plot::Text *t : ax0->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, (QStringList{"p1", "p2", "p3"}));

    Record edited = p;
    edited.insert("cmap", Record{{"name", "gray"}, {"lut", 8}});
    ASSERT_TRUE(el->parmsetter(edited));
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmColormesh>(back, "mesh1");
    ASSERT_TRUE(again);
    EXPECT_EQ(asked.count, 1);   // nothing asked again
    EXPECT_EQ(again->initparm(), el->initparm());
    EXPECT_EQ(again->plotparm(), edited);
    EXPECT_EQ(again->data().x.texts, el->data().x.texts);
    EXPECT_EQ(again->data().y.values, el->data().y.values);
    EXPECT_TRUE(std::isnan(again->data().z[2][1]));
    auto copy = std::dynamic_pointer_cast<VlmColormesh>(el->copy(ax1));
    ASSERT_TRUE(copy && copy->colorbar());
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(copy->plotparm(), edited);
}

// Cells named by texts, zoomed in to one of them: a record applied afterwards draws the
// mesh again without widening the view to take in every name; drawn anew from the file,
// the mesh names its cells again.
TEST_F(Meshes, ASettingEditedLeavesTheViewTheUserZoomedTo)
{
    for (const bool trs : {false, true}) {
        SCOPED_TRACE(trs);
        plot::Axes *ax = trs ? ax1 : ax0;
        const QString axname = trs ? "ax1" : "ax0";
        Asked asked(answer("Name", "RowIndex", trs));
        auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(), ax);
        el->create();
        w->addartist(ax, el);
        if (trs) ax->set_ylim(1.4, 0.6);
        else ax->set_xlim(0.6, 1.4);
        const auto x0 = ax->get_xlim(), y0 = ax->get_ylim();
        Record edited = el->plotparm();
        edited.insert("cmap", Record{{"name", "gray"}, {"lut", 8}});
        ASSERT_TRUE(el->parmsetter(edited));
        EXPECT_EQ(ax->get_xlim(), x0);
        EXPECT_EQ(ax->get_ylim(), y0);
        QStringList names;
        for (plot::Text *t : trs ? ax->get_yticklabels() : ax->get_xticklabels()) names << t->get_text();
        EXPECT_EQ(names, (QStringList{"t", "p1", "p2", "p3"}));
    }
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmColormesh>(back, "mesh1");
    ASSERT_TRUE(again);
    QStringList names;
    for (plot::Text *t : again->ax()->get_xticklabels()) names << t->get_text();
    EXPECT_EQ(names, (QStringList{"t", "p1", "p2", "p3"}));
}

// The colour bar's tick marks keep their width in the record and in a reopened figure.
TEST_F(Meshes, TheColourBarsTickWidthIsReadAsDrawnAndKept)
{
    auto barTickWidth = [](const VlmColormesh &m) {
        return m.colorbar()->long_axis()->get_major_ticks(1).front()->tick1line->get_markeredgewidth();
    };
    Asked asked(answer("None", "RowIndex"));
    const std::pair<const char *, std::optional<double>> cases[] = {{"as first drawn", std::nullopt}, {"set", 2.5}};
    for (const auto &[name, width] : cases) {
        SCOPED_TRACE(name);
        auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(), ax0);
        el->create();
        w->addartist(ax0, el);
        if (width) {
            Record edited = el->plotparm();
            edited.insert("width_yt", *width);
            ASSERT_TRUE(el->parmsetter(edited));
        }
        const double shown = width.value_or(0.8);
        EXPECT_EQ(barTickWidth(*el), shown);
        EXPECT_EQ(el->plotparm().at("width_yt"), Value(shown));
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmColormesh>(back, "mesh1");
        ASSERT_TRUE(again && again->colorbar());
        EXPECT_EQ(barTickWidth(*again), shown);
        w->deleteartist("ax0", "mesh1");
    }
}

TEST_F(Meshes, TransposedRowsRunAlongTheHorizontalAxis)
{
    Asked asked(answer("None", "First Column", true));
    auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(), ax0);
    el->create();
    // Rows labelled 0, 10, 20 across, the three columns 0, 1, 2 up.
    const auto [x0, x1] = ax0->get_xlim();
    const auto [y0, y1] = ax0->get_ylim();
    EXPECT_LE(x0, 0);
    EXPECT_GE(x1, 20);
    EXPECT_LE(y1, 3);
}

TEST(ColourMeshBuilder, ASheetBecomesOneMeshAfterTheQuestion)
{
    registerDataElements();
    const BuilderData data = sheetOf({{0, 10, 20}, {1, 5, 6}, {3, 9, 8}}, {"t", "p1", "p2"});
    {
        Asked asked(answer("None", "RowIndex"));
        Built<PcolormeshChart> w;
        EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "PcolormeshChart"}, {"fitenabled", false}, {"figlabel", "colormesh"}}));
        w->_plot(data);
        EXPECT_EQ(axesNames(*w), QStringList{"ax0"});
        EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"mesh1"});
        plot::Axes *ax = w->setupio().axes("ax0");
        EXPECT_EQ(ax->get_xlabel(), "column");
        EXPECT_EQ(ax->get_ylabel(), "row index");
        // No margins: what is added to the axes later reaches the edges too.
        EXPECT_EQ(ax->get_margins(), (std::pair<double, double>{0.0, 0.0}));
        auto el = elementAs<VlmColormesh>(*w, "ax0", "mesh1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->data().z, (Matrix{{0, 1, 3}, {10, 5, 9}, {20, 6, 8}}));
        Built<PcolormeshChart> back;
        reopen(*w, back);
        EXPECT_EQ(asked.count, 1);
    }
    Asked cancelled(std::nullopt);
    Built<PcolormeshChart> w;
    EXPECT_THROW(w->_plot(data), ValueError);
}

template <class B>
QString refusalOf(const BuilderData &data)
{
    Built<B> w;
    try {
        w->_plot(data);
    } catch (const ValueError &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("drawn");
}

// A selected column of texts is named by the role the figure gives its columns: the
// grid and density figures take them as "Z" (they were called "Y" columns, a role
// these figures do not have), the violins and boxes as "Y".
TEST(SheetBuilders, AColumnOfTextsIsNamedByTheRoleOfTheFiguresColumns)
{
    registerDataElements();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("A"), std::vector<double>{1, 4, 7}},
        {frame::Scalar("B"), frame::Column::texts(QStringList{"r1", "r2", "r3"})},
        {frame::Scalar("C"), std::vector<double>{2, 5, 8}}};
    std::vector<std::vector<frame::Scalar>> header{{QStringLiteral("a"), QStringLiteral("lab"), QStringLiteral("b")},
                                                   {QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                                                   {QString(), QString(), QString()},
                                                   {QStringLiteral("float64"), QStringLiteral("object"), QStringLiteral("float64")}};
    const BuilderData data(VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)), frame::FrameInput(frame::DataFrame::fromRows(header))));
    const QString z = QStringLiteral("The Z column \"lab\" does not hold numbers."), y = QStringLiteral("The Y column \"lab\" does not hold numbers.");
    const std::vector<std::tuple<const char *, QString, QString>> cases{
        {"contour lines", refusalOf<ContourChart>(data), z},    {"filled contours", refusalOf<ContourShadeChart>(data), z},
        {"image", refusalOf<ImshowChart>(data), z},             {"colour mesh", refusalOf<PcolormeshChart>(data), z},
        {"heat map", refusalOf<HeatmapChart>(data), z},         {"frame histogram", refusalOf<FrameHstg>(data), z},
        {"density curves", refusalOf<KdeChart>(data), z},       {"violins", refusalOf<ViolinChart>(data), y},
        {"boxes", refusalOf<BoxChart>(data), y}};
    for (const auto &[what, said, expected] : cases) EXPECT_EQ(said, expected) << what;
}

TEST(ColourMeshBuilder, AFirstColumnOfTextsLabelsTheRows)
{
    // A sheet whose first column names its rows: "First Column" takes the texts as row
    // labels, as matplotlib's pcolormesh places text labels (at 0, 1, ...); taken as
    // cells the texts are refused by name once the question is answered.
    registerDataElements();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols{
        {frame::Scalar("A"), frame::Column::texts(QStringList{"r1", "r2", "r3"})},
        {frame::Scalar("B"), std::vector<double>{1, 4, 7}},
        {frame::Scalar("C"), std::vector<double>{2, 5, 8}}};
    std::vector<std::vector<frame::Scalar>> header{{QStringLiteral("lab"), QStringLiteral("a"), QStringLiteral("b")},
                                                   {QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                                                   {QString(), QString(), QString()},
                                                   {QStringLiteral("object"), QStringLiteral("float64"), QStringLiteral("float64")}};
    const BuilderData data = VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)),
                                      frame::FrameInput(frame::DataFrame::fromRows(header)));
    {
        Asked asked(answer("Name", "First Column"));
        Built<PcolormeshChart> w;
        ASSERT_NO_THROW(w->_plot(data));
        auto el = elementAs<VlmColormesh>(*w, "ax0", "mesh1");
        ASSERT_TRUE(el);
        EXPECT_EQ(el->data().z, (Matrix{{1, 2}, {4, 5}, {7, 8}}));
        EXPECT_EQ(el->data().y.texts, (QStringList{"r1", "r2", "r3"}));
        EXPECT_EQ(el->data().x.texts, (QStringList{"a", "b"}));
        plot::Axes *ax = w->setupio().axes("ax0");
        w->fig()->print_to_bytes(QStringLiteral("png"));
        QStringList ticks;
        for (plot::Text *t : ax->get_yticklabels()) ticks << t->get_text();
        EXPECT_EQ(ticks, (QStringList{"r1", "r2", "r3"}));
        EXPECT_EQ(ax->get_ylim(), (std::pair<double, double>{-0.5, 2.5}));
        Built<PcolormeshChart> back;
        reopen(*w, back);
        auto again = elementAs<VlmColormesh>(*back, "ax0", "mesh1");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->data().y.texts, (QStringList{"r1", "r2", "r3"}));
    }
    for (const char *x : {"None", "First Row"}) {
        SCOPED_TRACE(x);
        Asked asked(answer(x, "RowIndex"));
        Built<PcolormeshChart> w;
        try {
            w->_plot(data);
            ADD_FAILURE() << "texts drawn as cells";
        } catch (const ValueError &e) {
            EXPECT_STREQ(e.what(), "The Z column \"lab\" does not hold numbers.");
        }
        EXPECT_EQ(asked.count, 1);
    }
}

} // namespace
} // namespace velmora::vlmfig::test

namespace velmora::vlmfig::test {
namespace {

// A power normalisation of a gamma at or below 0 is refused whole, in words: its
// colour bar could not be drawn (every redraw of the figure failed), and every cell
// took the top colour. A gamma above 0 is drawn, the bar with it.
TEST_F(Meshes, APowerNormalisationWithoutAPositiveGammaIsRefused)
{
    Asked asked(answer("None", "RowIndex"));
    auto el = std::make_shared<VlmColormesh>(QStringLiteral("mesh1"), sheet(), ax0);
    el->create();
    w->addartist(ax0, el);
    const Record held = el->plotparm();
    const struct {
        double gamma;
        bool taken;
    } cases[] = {{-1.0, false}, {-0.5, false}, {0.0, false}, {0.5, true}, {2.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gamma);
        Record r = held;
        r.insert("norm", Record{{"normtype", "PowerNorm"}, {"value", Record{{"vmax", 9.0}, {"vmin", 1.0}, {"gamma", c.gamma}}}});
        EXPECT_EQ(el->parmsetter(r), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(el->refusal().contains("A power normalisation needs a gamma above 0")) << el->refusal().toStdString();
            EXPECT_EQ(el->plotparm(), held);
        }
        ASSERT_TRUE(el->colorbar());
        EXPECT_NO_THROW(w->fig()->render_image());
        const auto yl = el->colorbar()->ax()->get_ylim();
        EXPECT_TRUE(std::isfinite(yl.first) && std::isfinite(yl.second));
    }
}

} // namespace
} // namespace velmora::vlmfig::test
