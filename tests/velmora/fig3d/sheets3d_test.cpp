// The surface and the wireframe: the sheet read by the question's answers, asked once,
// the rows along X unless transposed, the surface's colour record and bar, records
// applied and refused, the figure file and copies.
#include "fig3dfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmwireframe.h"

#include "core/errors.h"
#include "plot/colorbar.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/figurecanvas.h"
#include "plot/text.h"

#include <QDialog>

namespace velmora::vlmfig::test {
namespace {

// 3 rows x 4 columns; the first row and column hold labels worth drawing by.
MeshSheet sheet()
{
    // The outer list holds columns, so columns[2][2] is the missing value in the third row of
    // "p2". Elements give their heights by rows, which turns these lists around.
    MeshSheet s;
    s.columns = {{0, 10, 20}, {1, 5, 6}, {2, 7, NaN}, {3, 9, 8}};
    // The answer "Header" labels the columns with these letters and "Name" with the long names
    // below.
    s.letters = QStringList{"A", "B", "C", "D"};
    s.names = QStringList{"t", "p1", "p2", "p3"};
    s.rows.values = {0, 1, 2};
    return s;
}

// The texts say where the labels along each direction come from, and trs swaps the directions.
Record answer(const char *x, const char *y, bool trs = false)
{
    return Record{{"xlabel", x}, {"ylabel", y}, {"annot", false}, {"fmt", ".2g"}, {"trs", trs}};
}

// Puts a fixed answer in the dialog's place for as long as it lives and counts the questions. The
// hook points back at this object, so it must outlive the drawing.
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

QStringList ticks(const std::vector<plot::Text *> &labels)
{
    QStringList out;
    for (plot::Text *t : labels) out << t->get_text();
    return out;
}

using Sheets3d = Fig3d;

TEST_F(Sheets3d, ACancelledQuestionDrawsNothingAndIsAskedAgain)
{
    Asked cancelled(std::nullopt);
    // Kind 0 is the surface and kind 1 the wireframe. The casts below rely on the same numbering.
    for (int kind = 0; kind < 2; ++kind) {
        std::shared_ptr<VlmSheet3d> el;
        if (kind) el = std::make_shared<Vlmwireframe>(QStringLiteral("wf0"), sheet(), ax0);
        else el = std::make_shared<VlmSurface>(QStringLiteral("surface0"), sheet(), ax0);
        const size_t children = ax0->get_children().size();
        // A second try must ask again, since a cancelled question leaves no answer behind. Two
        // tries for two kinds give the count of 4 at the end.
        for (int i = 0; i < 2; ++i) {
            try {
                kind ? static_cast<Vlmwireframe &>(*el).create() : static_cast<VlmSurface &>(*el).create();
                ADD_FAILURE() << "drawn without an answer";
            } catch (const ValueError &e) {
                EXPECT_EQ(e.message(), "Cancel plot");
            }
        }
        EXPECT_TRUE(el->initparm().empty());
        EXPECT_EQ(ax0->get_children().size(), children);
    }
    EXPECT_EQ(cancelled.count, 4);
}

TEST_F(Sheets3d, SheetsWithoutAFiniteHeightAreRefusedAndDrawNothing)
{
    // Its answer is replaced inside the loop. It is still needed for its destructor, which clears
    // whichever hook is set at the end.
    Asked asked(answer("None", "RowIndex"));
    MeshSheet missing = sheet();
    for (auto &c : missing.columns)
        for (double &v : c) v = NaN;
    // One row is left in each column. Read as "First Row" it supplies the labels, and no heights
    // remain.
    MeshSheet labelsOnly = sheet();
    for (auto &c : labelsOnly.columns) c.resize(1);
    const std::pair<const char *, MeshSheet> cases[] = {{"all missing", missing}, {"one row", labelsOnly}};
    for (const auto &[what, s] : cases) {
        SCOPED_TRACE(what);
        const size_t children = ax0->get_children().size();
        Record init = std::string(what) == "one row" ? answer("First Row", "RowIndex") : answer("None", "RowIndex");
        // The answer is captured by value, because the hook stays set after this round's local
        // record is gone.
        VlmColormesh::askInitparm() = [init] { return std::optional<Record>(init); };
        VlmSurface surface(QStringLiteral("surface0"), s, ax0);
        EXPECT_THROW(surface.create(), ValueError);
        Vlmwireframe wf(QStringLiteral("wf0"), s, ax0);
        EXPECT_THROW(wf.create(), ValueError);
        // Neither refusal may leave a drawing in the axes, and the surface must not have made its
        // bar.
        EXPECT_EQ(ax0->get_children().size(), children);
        EXPECT_FALSE(surface.colorbar());
    }
}

TEST_F(Sheets3d, SurfaceDrawnWithItsFirstRecordAndBar)
{
    Asked asked(answer("Name", "First Column"));
    auto el = std::make_shared<VlmSurface>(QStringLiteral("surface0"), sheet(), ax0);
    el->create();
    // Preparing the data again uses the stored answer, so the count stays at 1.
    el->preparedata();
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(el->initparm(), answer("Name", "First Column"));
    ASSERT_EQ(el->zdata().size(), 3u);
    // The first column has gone to the row labels, so row 1 holds 5, 7 and 9 from the other three
    // columns.
    EXPECT_EQ(el->zdata()[1], (std::vector<double>{5, 7, 9}));
    EXPECT_EQ(el->data().y.values, (std::vector<double>{0, 10, 20}));
    const Record p = el->plotparm();
    // The limits come from the heights that remain, 1 to 9. The missing value is skipped, and the
    // label column, which reaches 20, does not count.
    EXPECT_EQ(p.at("norm"), (Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 9.0}, {"vmin", 1.0}}}}));
    EXPECT_EQ(p.at("cmap"), (Record{{"name", "jet"}, {"lut", 256}}));
    EXPECT_EQ(p.at("alpha"), 1);
    EXPECT_EQ(p.at("location"), "right");
    EXPECT_EQ(p.at("barvis"), true);
    ASSERT_TRUE(el->surface() && el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Value");
    EXPECT_EQ(ax0->get_xlabel(), "column");
    EXPECT_EQ(ax0->get_ylabel(), "row index");
    EXPECT_EQ(ax0->get_zmargin(), 0);
    // Rows (labelled 0, 10, 20) along X, the long names along Y.
    const auto [x0, x1] = ax0->get_xlim();
    // The limits are tested as bounds, so a margin around the data is allowed.
    EXPECT_LE(x0, 0);
    EXPECT_GE(x1, 20);
    EXPECT_EQ(ticks(ax0->get_yticklabels()), (QStringList{"p1", "p2", "p3"}));
}

TEST_F(Sheets3d, TransposedColumnsRunAlongX)
{
    // Three height columns remain beside the label column. Transposed, they take X, which ends
    // near 2, and the row labels 0, 10 and 20 move to Y.
    Asked asked(answer("None", "First Column", true));
    VlmSurface el(QStringLiteral("surface0"), sheet(), ax0);
    el.create();
    const auto [x0, x1] = ax0->get_xlim();
    const auto [y0, y1] = ax0->get_ylim();
    EXPECT_LE(x1, 2.5);
    EXPECT_GE(y1, 20);
    Vlmwireframe wf(QStringLiteral("wf0"), sheet(), ax1);
    wf.create();
    EXPECT_LE(ax1->get_xlim().second, 2.5);
    EXPECT_GE(ax1->get_ylim().second, 20);
}

TEST_F(Sheets3d, SurfaceRecordsAppliedOrRefusedWhole)
{
    Asked asked(answer("None", "RowIndex"));
    auto el = std::make_shared<VlmSurface>(QStringLiteral("surface0"), sheet(), ax0);
    el->create();
    plot::Poly3DCollection *surf = el->surface();
    Record p = el->plotparm();
    // Hiding the bar removes it, so colorbar() is null until a later record shows it again. The
    // colour map is changed in the same record.
    p.insert("barvis", false);
    p.insert("cmap", Record{{"name", "viridis"}, {"lut", 16}});
    ASSERT_TRUE(el->parmsetter(p));
    EXPECT_FALSE(el->colorbar());
    EXPECT_EQ(el->surface()->get_cmap().N(), 16);
    p.insert("barvis", true);
    // In a surface's record this key is the caption of the colour bar, not the label of the Y
    // axis.
    p.insert("ylabel", "Depth");
    ASSERT_TRUE(el->parmsetter(p));
    ASSERT_TRUE(el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Depth");
    (void)surf;
    // One record names a norm that does not exist, the other has an opacity above 1. Both must be
    // refused with the former record and bar still in place.
    for (const char *broken : {"norm", "alpha"}) {
        SCOPED_TRACE(broken);
        Record bad = p;
        if (std::string(broken) == "norm") bad.insert("norm", Record{{"normtype", "NoSuchNorm"}, {"value", Record()}});
        else bad.insert("alpha", 3.0);
        LogLines log;
        EXPECT_FALSE(el->parmsetter(bad));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        EXPECT_EQ(el->plotparm(), p);
        ASSERT_TRUE(el->colorbar());
        EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Depth");
    }
}

TEST_F(Sheets3d, ASurfaceRecordWhoseNormHasNoLimitsSpansTheFacesMeanHeights)
{
    // The faces' mean heights of the sheet run from 3.75 to 10.25, the limits
    // matplotlib 3.6 gives such a norm when the bar is made; before, the bar set 0 to
    // 1 and the surface drew in the colour map's top colour alone.
    Asked asked(answer("None", "RowIndex"));
    auto el = std::make_shared<VlmSurface>(QStringLiteral("surface0"), sheet(), ax0);
    el->create();
    Record p = el->plotparm();
    // The empty value gives the norm no limits, so they have to be worked out from the drawn
    // faces.
    p.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record()}});
    ASSERT_TRUE(el->parmsetter(p));
    const plot::Normalize &n = el->surface()->get_norm();
    ASSERT_TRUE(n.vmin() && n.vmax());
    // The lowest face has the corners 1, 2, 5 and 7, mean 3.75, and the highest 10, 5, 20 and 6,
    // mean 10.25. The cells themselves run from 0 to 20.
    EXPECT_DOUBLE_EQ(*n.vmin(), 3.75);
    EXPECT_DOUBLE_EQ(*n.vmax(), 10.25);
    ASSERT_TRUE(el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_view_interval(), (std::pair<double, double>{3.75, 10.25}));
}

TEST_F(Sheets3d, KeptThroughTheFigureFileAndCopiedWithoutAsking)
{
    Asked asked(answer("Header", "RowIndex"));
    auto surface = std::make_shared<VlmSurface>(QStringLiteral("surface0"), sheet(), ax0);
    surface->create();
    w->addartist(ax0, surface);
    // The normalisation is kept as a shared record (the colour-mesh editor then holds
    // that very record), drawn, given a plain one, reopened and copied.
    EXPECT_TRUE(surface->plotparm().at("norm").isShared());
    Record p = surface->plotparm();
    p.insert("cmap", Record{{"name", "gray"}, {"lut", 8}});
    p.insert("location", "left");
    // This swaps the shared record for a plain one of equal content. The element has to share it
    // again when it takes the record, as checked after the call.
    p.insert("norm", p.at("norm").toRecord());
    ASSERT_TRUE(surface->parmsetter(p));
    EXPECT_TRUE(surface->plotparm().at("norm").isShared());
    auto wf = std::make_shared<Vlmwireframe>(QStringLiteral("wf0"), sheet(), ax1);
    wf->create();
    w->addartist(ax1, wf);
    EXPECT_TRUE(wf->plotparm().empty());
    EXPECT_FALSE(wf->colorbar());
    {
        // A wireframe drawn without a record stores none.
        h5::File hf = h5::File::create(dir.file("wf.h5"));
        const h5::Group g = hf.root().createGroup("wf0");
        wf->save(hf, g);
        // The file holds a null here, although plotparm() gives an empty record for the same
        // element.
        EXPECT_TRUE(g.attrs().readValue("artistinfo").toRecord().at("plotparm").isNull());
    }

    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmSurface>(back, "surface0");
    ASSERT_TRUE(again);
    // The reopened elements find the answer in the file, so the two questions are those of the
    // first drawing.
    EXPECT_EQ(asked.count, 2);   // once per element, never for the reopened ones
    EXPECT_EQ(again->initparm(), surface->initparm());
    EXPECT_EQ(again->plotparm(), p);
    EXPECT_TRUE(again->plotparm().at("norm").isShared());
    EXPECT_EQ(again->data().x.texts, (QStringList{"A", "B", "C", "D"}));
    // The missing cell survives the file as a missing value and is not turned into a number.
    EXPECT_TRUE(std::isnan(again->zdata()[2][2]));
    ASSERT_TRUE(again->colorbar());
    auto wfBack = std::dynamic_pointer_cast<Vlmwireframe>((*back)->element("ax1", "wf0"));
    ASSERT_TRUE(wfBack && wfBack->wireframe());
    EXPECT_TRUE(wfBack->plotparm().empty());
    EXPECT_EQ(wfBack->zdata().size(), 3u);

    auto copy = std::dynamic_pointer_cast<VlmSurface>(surface->copy(ax1));
    ASSERT_TRUE(copy && copy->colorbar());
    EXPECT_EQ(copy->name(), "surface0");
    EXPECT_EQ(copy->plotparm(), p);
    // The copy holds the very same norm object as the original, not just an equal one.
    EXPECT_TRUE(Value::sameObject(copy->plotparm().at("norm"), surface->plotparm().at("norm")));
    auto wfCopy = std::dynamic_pointer_cast<Vlmwireframe>(wf->copy(ax0));
    ASSERT_TRUE(wfCopy && wfCopy->wireframe());
    EXPECT_EQ(asked.count, 2);
}

TEST_F(Sheets3d, WireframeTakesAColourRecordWithABar)
{
    Asked asked(answer("None", "RowIndex"));
    Vlmwireframe wf(QStringLiteral("wf0"), sheet(), ax0);
    wf.create();
    VlmSurface surface(QStringLiteral("surface0"), sheet(), ax1);
    surface.create();
    Record p = surface.plotparm();
    // The record of a surface on the other axes is used as it stands, since a wireframe has none
    // of its own to start from.
    ASSERT_TRUE(wf.parmsetter(p));
    ASSERT_TRUE(wf.colorbar());
    EXPECT_EQ(wf.wireframe()->get_cmap().name(), "jet");
    // Each line in the colour of its mean height (its finite points) under the record's
    // map and limits (0 to 20), as matplotlib's jet of 256 gives them: the rows, then the
    // columns. The lines stayed blue under a bar of the map.
    w->canvas()->draw();
    QStringList drawn;
    for (const plot::Rgba &c : wf.wireframe()->get_edgecolors()) drawn << plot::to_hex(c, true);
    // Row 0 has the mean 1.5, near the dark blue end. Row 2 averages its three finite values, 20,
    // 6 and 8, to about 11.3. Column 0 has the mean 10, half of 20, and so the middle green. Three
    // rows and four columns make seven colours.
    EXPECT_EQ(drawn, (QStringList{"#0000d6ff", "#1fffd7ff", "#b4ff43ff", "#7dff7aff", "#004cffff", "#0064ffff", "#00d4ffff"}));
    p.insert("barvis", false);
    ASSERT_TRUE(wf.parmsetter(p));
    EXPECT_FALSE(wf.colorbar());
    // No settings dialog, and no box saying so.
    EXPECT_FALSE(wf.setterwidget(&*w));
    EXPECT_TRUE(w->findChildren<QDialog *>().isEmpty());
}

} // namespace
} // namespace velmora::vlmfig::test
