// The frame histogram: each column counted as numpy.histogram counts it over the common
// range, the strips laid side by side, records applied and refused, the figure file;
// its builder from a sheet.
#include "builderfixture.h"
#include "distfixture.h"
#include "sheetkit.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/ploter/framehstg.h"

#include "core/errors.h"
#include "plot/colorbar.h"
#include "plot/image.h"
#include "plot/text.h"

namespace velmora::vlmfig::test {
namespace {

// Two frames; numpy.histogram(frame, bins=3, range=(0, 3)) gives [1, 1, 2] and
// [1, 0, 2] (the NaN left out), densities [0.25, 0.25, 0.5] and [1/3, 0, 2/3].
const Matrix kFrames{{0, 3}, {1, 3}, {2, NaN}, {3, 0}};

struct FrameHist : DistFigure {
    // kFrames drawn from the record a first drawing of the same frames without the gap
    // gives (range [0, 3]), as a reopened or copied element is: the missing value is
    // not counted. Drawn first, the gap leaves the histograms without a range.
    std::shared_ptr<VlmFrmeHist> gappyFrames()
    {
        auto first = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), kFrames, ax0);
        EXPECT_THROW(first->create(), ValueError);
        Matrix full = kFrames;
        full[2][1] = 2;
        auto seed = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), full, ax0);
        seed->create();
        const Record parm = seed->plotparm();
        seed->remove();
        auto el = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), kFrames, ax0, parm);
        el->plot();
        return el;
    }
};

TEST_F(FrameHist, ColumnsCountedSideBySideAsNumPyDoes)
{
    auto el = gappyFrames();
    w->addartist(ax0, el);
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("range"), (List{0.0, 3.0}));
    EXPECT_EQ(p.at("bins"), 100);
    EXPECT_EQ(p.at("density"), true);
    EXPECT_EQ(p.at("legend"), "qm1");
    EXPECT_EQ(ax0->get_xlabel(), "Frame");
    EXPECT_EQ(ax0->get_ylabel(), "hist");
    ASSERT_TRUE(el->colorbar());
    const auto [counts, edges] = el->preparedata({0, 3}, 3, false);
    EXPECT_EQ(counts, (Matrix{{1, 1}, {1, 0}, {2, 2}}));
    EXPECT_EQ(edges, (std::vector<double>{0, 1, 2, 3}));
    const auto [dens, e2] = el->preparedata({0, 3}, 3, true);
    const Matrix want{{0.25, 1.0 / 3}, {0.25, 0}, {0.5, 2.0 / 3}};
    for (size_t k = 0; k < 3; ++k)
        for (size_t c = 0; c < 2; ++c) EXPECT_NEAR(dens[k][c], want[k][c], 1e-12);
    // Strip i centred on x = i.
    Record q = p;
    q.insert("bins", 3);
    q.insert("density", false);
    ASSERT_TRUE(el->parmsetter(q));
    const auto [x0, x1] = ax0->get_xlim();
    EXPECT_DOUBLE_EQ(x0, -0.5);
    EXPECT_DOUBLE_EQ(x1, 1.5);
    const Record held = el->plotparm();
    for (const auto &[k, v] : Record{{"bins", 0}, {"range", List{3, 0}}, {"range", List{0, NaN}}, {"alpha", 3}}) {
        Record bad = held;
        bad.insert(k, v);
        EXPECT_FALSE(el->parmsetter(bad)) << k.toStdString();
        EXPECT_EQ(el->plotparm(), held);
    }
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmFrmeHist>(back, "qm1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->plotparm(), held);
    EXPECT_TRUE(std::isnan(again->zdata()[2][1]));
}

// Colour limits that followed the cells follow a new bin count or density; limits of
// the user's own stay.
TEST_F(FrameHist, ColourLimitsFollowTheCellsUnlessTheUserSetThem)
{
    auto el = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), Matrix{{0, 3}, {1, 3}, {2, 3}, {3, 0}}, ax0);
    el->create();
    w->addartist(ax0, el);
    const auto limits = [&] { return el->mesh()->get_clim(); };
    using Clim = std::pair<std::optional<double>, std::optional<double>>;
    Record p = el->plotparm();
    p.insert("bins", 3);
    p.insert("density", false);
    ASSERT_TRUE(el->parmsetter(p));
    EXPECT_EQ(limits(), (Clim{0.0, 3.0}));   // counts [1, 1, 2] and [1, 0, 3]
    EXPECT_EQ(el->plotparm().at("clim"), Value(List{0.0, 3.0}));
    p = el->plotparm();
    p.insert("bins", 2);
    ASSERT_TRUE(el->parmsetter(p));
    EXPECT_EQ(limits(), (Clim{1.0, 3.0}));   // counts [2, 2] and [1, 3]

    p = el->plotparm();
    p.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmin", 0.0}, {"vmax", 9.0}}}});
    ASSERT_TRUE(el->parmsetter(p));
    p = el->plotparm();
    p.insert("bins", 3);
    ASSERT_TRUE(el->parmsetter(p));
    EXPECT_EQ(limits(), (Clim{0.0, 9.0}));
}

// The bar's label the element gave names what is drawn after "density" switched, in
// the drawing, the record and a figure file read back; a label of the user's stays.
// It read "Density" over counts.
// Colour limits the wrong way round are refused whole, as matplotlib cannot draw them:
// the mesh and the record stay as they were (the cells were drawn all in one colour).
TEST_F(FrameHist, ColourLimitsTheWrongWayRoundAreRefused)
{
    auto el = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), Matrix{{0, 5}, {1, 6}, {2, 7}}, ax0);
    el->create();
    const Record held = el->plotparm();
    plot::QuadMesh *mesh = el->mesh();
    for (const auto &[key, value] : std::vector<std::pair<QString, Value>>{
             {"norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 0.01}, {"vmin", 0.02}}}}},
             {"norm", Record{{"normtype", "PowerNorm"}, {"value", Record{{"gamma", 2.0}, {"vmax", 0.0}, {"vmin", 1.0}}}}},
             {"clim", List{0.3, 0.1}}}) {
        SCOPED_TRACE(value.repr().toStdString());
        Record r = held;
        r.insert(key, value);
        EXPECT_FALSE(el->parmsetter(r));
        EXPECT_EQ(el->plotparm(), held);
        EXPECT_EQ(el->mesh(), mesh);
    }
}

TEST_F(FrameHist, TheBarLabelFollowsDensityUnlessTheUserWroteOne)
{
    const struct {
        const char *label;   // nullptr: the element's own
        bool density;
        const char *shown;
    } cases[] = {
        {nullptr, false, "Counts"},
        {nullptr, true, "Density"},
        {"Frames seen", false, "Frames seen"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const QString name = QStringLiteral("qm%1").arg(++n);
        auto el = std::make_shared<VlmFrmeHist>(name, Matrix{{0, 3}, {1, 3}, {2, 3}, {3, 0}}, ax0);
        el->create();
        w->addartist(ax0, el);
        Record p = el->plotparm();
        if (c.label) {
            p.insert("ylabel", c.label);
            ASSERT_TRUE(el->parmsetter(p));
            p = el->plotparm();
        }
        if (!c.density) p.insert("density", false);
        else {
            p.insert("density", false);
            ASSERT_TRUE(el->parmsetter(p));
            p = el->plotparm();
            p.insert("density", true);
        }
        ASSERT_TRUE(el->parmsetter(p));
        EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), c.shown);
        EXPECT_EQ(el->plotparm().at("ylabel"), Value(c.shown));
        std::unique_ptr<WindowGuard> back;
        auto again = reopened<VlmFrmeHist>(back, name);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->colorbar()->long_axis()->get_label()->get_text(), c.shown);
    }
}

TEST(FrameHistBuilder, ASheetBecomesOneFrameHistogram)
{
    registerDataElements();
    Built<FrameHstg> w;
    EXPECT_EQ(w->tag, (Record{{"widgettype", "figure"}, {"figtype", "FrameHstg"}, {"fitenabled", false}, {"figlabel", "FrameHstg"}}));
    w->_plot(sheetOf({{0, 1, 2, 3}, {3, 3, 1, 0}}, {"f0", "f1"}));
    EXPECT_EQ(w->setupio().ax_artistlist("ax0"), QStringList{"qm1"});
    auto el = elementAs<VlmFrmeHist>(*w, "ax0", "qm1");
    ASSERT_TRUE(el);
    EXPECT_EQ(el->zdata().size(), 4u);
    ASSERT_TRUE(el->colorbar());
    EXPECT_EQ(el->plotparm().at("ylabel"), "Density");
    Built<FrameHstg> back;
    reopen(*w, back);
    // A sheet with an empty cell has no range to count over.
    Built<FrameHstg> gappy;
    EXPECT_THROW(gappy->_plot(sheetOf({{0, 1, 2, 3}, {3, 3, NaN, 0}}, {"f0", "f1"})), ValueError);
}

} // namespace
} // namespace velmora::vlmfig::test
