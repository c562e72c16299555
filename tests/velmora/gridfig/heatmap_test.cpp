// The heat map: its question asked once and never transposed, the cells' values
// written on them in the answers' format and ink, redrawn with every record, kept
// through the figure file and copies; the builder.
#include "builderfixture.h"
#include "distfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/ploter/heatmapchart.h"

#include "core/errors.h"
#include "plot/colors.h"
#include "plot/figurecanvas.h"
#include "plot/image.h"
#include "plot/text.h"

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

// 2 rows x 3 columns, one cell missing.
MeshSheet sheet()
{
    MeshSheet s;
    s.columns = {{0.5, 4.25}, {1, NaN}, {2, 9}};
    s.letters = QStringList{"A", "B", "C"};
    s.names = QStringList{"a", "b", "c"};
    s.rows.values = {0, 1};
    return s;
}

Record answer(bool annot, const char *fmt = ".2g")
{
    return Record{{"xlabel", "Header"}, {"ylabel", "RowIndex"}, {"annot", annot}, {"fmt", fmt}, {"trs", true}};
}

struct Asked {
    explicit Asked(std::optional<Record> a)
    {
        VlmHeatmap::askInitparm() = [this, a] {
            ++count;
            return a;
        };
    }
    ~Asked() { VlmHeatmap::askInitparm() = nullptr; }
    int count = 0;
};

// The cell texts on an axes: (x, y) -> text and colour.
std::map<std::pair<double, double>, std::pair<QString, plot::Rgba>> cellTexts(plot::Axes *ax)
{
    std::map<std::pair<double, double>, std::pair<QString, plot::Rgba>> out;
    for (plot::Text *t : ax->get_texts()) {
        const auto [x, y] = t->get_position();
        out[{x, y}] = {t->get_text(), t->get_color()};
    }
    return out;
}

struct Heatmaps : DistFigure {};

TEST_F(Heatmaps, CellsCarryTheirValuesThroughRecordsFileAndCopies)
{
    Asked asked(answer(true));
    auto el = std::make_shared<VlmHeatmap>(QStringLiteral("qm1"), sheet(), ax0);
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(asked.count, 1);
    // A heat map is never transposed: the answers keep no "trs".
    EXPECT_FALSE(el->initparm().contains("trs"));
    ASSERT_EQ(el->data().z.size(), 2u);
    EXPECT_EQ(el->data().z[0], (std::vector<double>{0.5, 1, 2}));
    EXPECT_TRUE(std::isnan(el->data().z[1][1]));
    auto texts = cellTexts(ax0);
    ASSERT_EQ(texts.size(), 5u);   // the missing cell has none
    EXPECT_FALSE(texts.count({1.0, 1.0}));
    EXPECT_EQ(texts.at({0.0, 0.0}).first, "0.5");
    EXPECT_EQ(texts.at({0.0, 1.0}).first, "4.2");
    EXPECT_EQ(texts.at({2.0, 1.0}).first, "9");
    // On a grey map the darkest cell is written in white, the lightest in dark ink.
    Record grey = el->plotparm();
    grey.insert("cmap", Record{{"name", "gray"}, {"lut", 256}});
    ASSERT_TRUE(el->parmsetter(grey));
    texts = cellTexts(ax0);
    ASSERT_EQ(texts.size(), 5u);   // drawn anew, not added
    EXPECT_EQ(texts.at({0.0, 0.0}).second, plot::to_rgba(Value("white")));
    EXPECT_EQ(texts.at({2.0, 1.0}).second, plot::to_rgba(Value("#262626")));

    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmHeatmap>(back, "qm1");
    ASSERT_TRUE(again);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(again->artisttype(), "heatmesh");
    EXPECT_EQ(again->plotparm(), grey);
    EXPECT_EQ(cellTexts(again->ax()), cellTexts(ax0));
    auto copy = std::dynamic_pointer_cast<VlmHeatmap>(el->copy(ax1));
    ASSERT_TRUE(copy);
    EXPECT_EQ(cellTexts(ax1), cellTexts(ax0));
    // Taken off, it takes its texts along.
    copy->remove();
    EXPECT_TRUE(ax1->get_texts().empty());
}

TEST_F(Heatmaps, AnswersDecideTheTextsAndABadFormatIsRefused)
{
    {
        Asked plain(answer(false));
        VlmHeatmap el(QStringLiteral("qm1"), sheet(), ax0);
        el.create();
        EXPECT_TRUE(ax0->get_texts().empty());
        el.remove();
    }
    {
        Asked shortest(answer(true, ""));
        VlmHeatmap el(QStringLiteral("qm1"), sheet(), ax0);
        el.create();
        EXPECT_EQ(cellTexts(ax0).at({0.0, 1.0}).first, "4.25");
        el.remove();
    }
    Asked bad(answer(true, "abc"));
    VlmHeatmap el(QStringLiteral("qm1"), sheet(), ax0);
    const size_t children = ax0->get_children().size();
    try {
        el.create();
        ADD_FAILURE() << "drawn with a format that writes no number";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "The cell format \"abc\" cannot write a number.");
    }
    EXPECT_EQ(ax0->get_children().size(), children);
}

// The values of cells too small for the font asked are all written in the smaller font
// at which each fits, so that no value runs into its neighbour.
TEST_F(Heatmaps, TheValuesOfSmallCellsDoNotRunIntoEachOther)
{
    MeshSheet many;
    for (int c = 0; c < 8; ++c) {
        std::vector<double> col;
        for (int r = 0; r < 8; ++r) col.push_back(1000.125 + r * 8 + c);
        many.columns.push_back(col);
        many.letters << QString::number(c);
        many.names << QString::number(c);
    }
    for (int r = 0; r < 8; ++r) many.rows.values.push_back(r);
    Asked asked(answer(true, ".7g"));
    auto el = std::make_shared<VlmHeatmap>(QStringLiteral("qm1"), many, ax0);
    el->create();
    w->addartist(ax0, el);
    w->canvas()->draw();
    std::map<std::pair<double, double>, plot::Bbox> boxes;
    for (plot::Text *t : ax0->get_texts()) {
        const auto [x, y] = t->get_position();
        boxes[{x, y}] = t->get_window_extent();
        EXPECT_LT(t->get_fontsize(), 10.0);
    }
    ASSERT_EQ(boxes.size(), 8u * 8u);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c + 1 < 8; ++c)
            EXPECT_LE(boxes.at({double(c), double(r)}).xmax(), boxes.at({double(c + 1), double(r)}).xmin()) << r << ", " << c;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r + 1 < 8; ++r)
            EXPECT_LE(boxes.at({double(c), double(r)}).ymax(), boxes.at({double(c), double(r + 1)}).ymin()) << r << ", " << c;
}

// "Header" labels the columns with their names and units, "Name" with their names;
// "First Column" leaves the first column's out.
TEST(HeatmapBuilder, HeaderLabelsTheColumnsWithTheirNamesAndUnits)
{
    registerDataElements();
    const BuilderData data = sheetOf({{0, 10, 20}, {1, 5, 6}, {2, 3, 4}}, {"t", "p1", "p2"});
    const struct {
        const char *xlabel, *ylabel;
        QStringList ticks;
    } cases[] = {
        {"Header", "RowIndex", {"t/pA", "p1/pA", "p2/pA"}},
        {"Header", "First Column", {"p1/pA", "p2/pA"}},
        {"Name", "RowIndex", {"t", "p1", "p2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.xlabel) + ", " + c.ylabel);
        Asked asked(Record{{"xlabel", c.xlabel}, {"ylabel", c.ylabel}, {"annot", false}, {"fmt", ".2g"}});
        Built<HeatmapChart> w;
        w->_plot(data);
        plot::Axes *ax = w->setupio().axes("ax0");
        QStringList ticks;
        for (const plot::Text *t : ax->get_xticklabels()) ticks << t->get_text();
        EXPECT_EQ(ticks, c.ticks);
    }
    // One column read with "First Column" stays the cells (and labels the rows too).
    Asked asked(Record{{"xlabel", "Header"}, {"ylabel", "First Column"}, {"annot", false}, {"fmt", ".2g"}});
    Built<HeatmapChart> w;
    ASSERT_NO_THROW(w->_plot(sheetOf({{0, 10, 20}}, {"t"})));
    QStringList ticks;
    for (const plot::Text *t : w->setupio().axes("ax0")->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, QStringList{"t/pA"});
}

TEST(HeatmapBuilder, ASheetBecomesOneHeatMapAfterTheQuestion)
{
    registerDataElements();
    const BuilderData data = sheetOf({{0, 10, 20}, {1, 5, 6}}, {"t", "p1"});
    Asked asked(answer(true));
    Built<HeatmapChart> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "Heatmap"}, {"fitenabled", false}, {"figlabel", "colormesh"}}));
    w->_plot(data);
    EXPECT_EQ(axesNames(*w), QStringList{"ax0"});
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"qm1"});
    plot::Axes *ax = w->setupio().axes("ax0");
    EXPECT_EQ(ax->get_xlabel(), "");   // labels are the element's
    auto el = elementAs<VlmHeatmap>(*w, "ax0", "qm1");
    ASSERT_TRUE(el);
    EXPECT_EQ(el->data().z, (Matrix{{0, 1}, {10, 5}, {20, 6}}));
    Built<HeatmapChart> back;
    reopen(*w, back);
    EXPECT_EQ(asked.count, 1);
    ASSERT_TRUE(elementAs<VlmHeatmap>(*back, "ax0", "qm1"));
}

} // namespace
} // namespace velmora::vlmfig::test
