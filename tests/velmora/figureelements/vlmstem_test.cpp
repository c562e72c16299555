// The stem element: stems, markers and base line against matplotlib
// (reference_values.py beside this file), the stem record, the restyle and its
// rollback, the figure file, copies and removal.
#include "elementfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "core/errors.h"
#include "plot/collections.h"
#include "plot/legend.h"
#include "plot/lines.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// The x spacing is uneven and one y is negative, so stems of both directions are covered and a
// position taken from the index instead of x would show.
const std::vector<double> kX{0, 1, 2.5}, kY{2, -1, 0.5};

// Builds the record expected after a create() with neither record nor line format; the label is
// the one part that varies. Colours are written with their alpha digits, as the element reads them
// back, so "#1f77b4" without "ff" would not match.
Record drawnDefault(const QString &label)
{
    return Record{{"label", label},
                  {"markerparm", Record{{"markerstyle", "o"}, {"markersize", 6.0}, {"markeredgewidth", 1.0},
                                        {"markeredgecolor", "#1f77b4ff"}, {"markerfacecolor", "#1f77b4ff"},
                                        {"fillstyle", "full"}}},
                  {"stemlineparm", Record{{"linewidth", 1.5}, {"linestyle", "-"}, {"linecolor", "#1f77b4ff"}}},
                  {"hlineparm", Record{{"linewidth", 1.5}, {"linestyle", "-"}, {"linecolor", "#d62728ff"}}}};
}

struct StemOnAxes : ::testing::Test {
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(111);
};

TEST_F(StemOnAxes, StemsMarkersAndBaseLineAreWhereMatplotlibPutsThem)
{
    // The empty second unit matters: "Time" with "s" becomes "Time/s", while "Step" with an empty
    // unit gets no slash.
    VlmStem el("stem0", makeXYData(kX, kY), ax, {"Time", "Step"}, {"s", ""});
    el.create();
    ASSERT_TRUE(el.artist());
    const auto segs = el.artist()->stemlines->get_segments();
    const std::vector<std::vector<plot::Point>> expected{{{0, 0}, {0, 2}}, {{1, 0}, {1, -1}}, {{2.5, 0}, {2.5, 0.5}}};
    // This has to stop the test on a mismatch, because the loop below indexes expected by the size
    // of segs.
    ASSERT_EQ(segs.size(), expected.size());
    for (size_t i = 0; i < segs.size(); ++i) {
        ASSERT_EQ(segs[i].size(), 2u);
        for (size_t j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(segs[i][j].x, expected[i][j].x);
            EXPECT_DOUBLE_EQ(segs[i][j].y, expected[i][j].y);
        }
    }
    EXPECT_EQ(el.artist()->markerline->get_xdata(), kX);
    EXPECT_EQ(el.artist()->markerline->get_ydata(), kY);
    // The base line needs just two points, the outer x values at y 0, however many stems there
    // are.
    EXPECT_EQ(el.artist()->baseline->get_xdata(), (std::vector<double>{0, 2.5}));
    EXPECT_EQ(el.artist()->baseline->get_ydata(), (std::vector<double>{0, 0}));
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "Step");
    // No record was given, yet create() leaves a complete one, read from what was drawn, with the
    // element's name as its label.
    EXPECT_TRUE(el.plotparm().identical(drawnDefault("stem0"))) << el.plotparm().repr().toStdString();

    // A line format colours the stems and the markers.
    VlmStem green("stem1", makeXYData(kX, kY), ax, {"X", "Y"}, {"", ""}, std::nullopt, QStringLiteral("C2-"));
    green.create();
    // "C2" is the colour at index 2 of the default cycle, counted from 0, which is #2ca02c.
    EXPECT_EQ(green.plotparm().at("stemlineparm").toRecord().at("linecolor"), Value("#2ca02cff"));
    EXPECT_EQ(green.plotparm().at("markerparm").toRecord().at("markerfacecolor"), Value("#2ca02cff"));
}

TEST_F(StemOnAxes, TheStyleReadsBackAsTheRecordSaysAndABadRecordChangesNothing)
{
    VlmStem el("stem0", makeXYData(kX, kY), ax);
    el.create();
    // Starting from the held record keeps all the sub-records present; as noBase below shows,
    // leaving one out gets the record refused.
    Record r = el.plotparm();
    // Assigning through record() replaces the whole sub-record in place, whereas the marker line
    // below changes a single key and keeps the others.
    r["stemlineparm"].record() = Record{{"linewidth", 3}, {"linestyle", "--"}, {"linecolor", "black"}};
    r["markerparm"].record().insert("markerstyle", "D");
    r.insert("label", "events");
    ASSERT_TRUE(el.parmsetter(r));
    // This reading of the drawn state is also what the rollback checks below compare with.
    const Record look = el.paramfetchter();
    EXPECT_EQ(look.at("stemlineparm").toRecord().at("linestyle"), Value("-"));   // always read so
    EXPECT_EQ(look.at("stemlineparm").toRecord().at("linecolor"), Value("#000000ff"));
    EXPECT_EQ(look.at("stemlineparm").toRecord().at("linewidth").toDouble(), 3.0);
    EXPECT_EQ(look.at("markerparm").toRecord().at("markerstyle"), Value("D"));
    // The held record and the drawn reading differ on purpose: plotparm() keeps the "--" it was
    // given, while paramfetchter() reports "-" for the same stems.
    EXPECT_EQ(el.plotparm().at("stemlineparm").toRecord().at("linestyle"), Value("--"));
    EXPECT_EQ(el.artist()->label, "events");

    // The two records fail in different ways: noBase lacks a whole sub-record, badMarker is
    // complete but holds a colour that can't be parsed.
    Record noBase = r;
    noBase.remove("hlineparm");
    noBase.insert("label", "changed");
    Record badMarker = r;
    badMarker["markerparm"].record().insert("markeredgecolor", "zzz");
    for (const Record &bad : {noBase, badMarker}) {
        // A new capture for each record makes sure the message comes from this call and not from
        // the previous one.
        velmora::test::LogCapture log;
        EXPECT_FALSE(el.parmsetter(bad));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        // Both views must be back: the drawn look and the held record. The second bad record also
        // relies on this, since it is applied to the same element.
        EXPECT_TRUE(el.paramfetchter().identical(look));
        EXPECT_TRUE(el.plotparm().identical(r));
    }
}

struct StemInWindow : ::testing::Test {
    // Runs before each test, so neither depends on the other having registered the line kinds.
    void SetUp() override { registerlinekinds(artistobj()); }
};

TEST_F(StemInWindow, TheFigureFileGivesBackNameDataAndRecord)
{
    velmora::test::TempDir dir;
    WindowGuard a(emptyFigure("stems"));
    plot::Axes *ax = a->setupio().axes("ax1");
    auto el = std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), ax, QStringList{"t", "n"}, QStringList{"s", ""},
                                        std::nullopt, QStringLiteral("C1-"));
    el->create();
    a->addartist(ax, el);
    WindowGuard b(roundTrip(*a, dir));
    // The cast gives null for a missing element as well as for one of another kind, so the
    // assertion below covers both.
    const auto back = std::dynamic_pointer_cast<VlmStem>(b->element("ax1", "stem0"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->xdata(), kX);
    EXPECT_EQ(back->ydata(), kY);
    EXPECT_TRUE(back->plotparm().identical(el->plotparm()));
    EXPECT_TRUE(back->paramfetchter().identical(el->paramfetchter()));
    // The "C1-" format does not come back from the file; the colours it chose do, through the
    // record compared above.
    EXPECT_FALSE(back->linefmt());
    // The long name "t" given above is not restored either, so the default "X" stands here.
    EXPECT_EQ(back->xname(), "X");
}

TEST_F(StemInWindow, APasteKeepsNameAndFormatAndRemovalLeavesNoLegendEntry)
{
    WindowGuard a(emptyFigure("stem"));
    plot::Axes *ax0 = a->setupio().axes("ax0");
    auto el = std::make_shared<VlmStem>("stem3", makeXYData(kX, kY), ax0, QStringList{"X", "Y"}, QStringList{"", ""},
                                        std::nullopt, QStringLiteral("C4-"));
    el->create();
    a->addartist(ax0, el);
    TreeSelection from;
    from.rootitem = QStringLiteral("ax0");
    from.childitem = QStringLiteral("stem3");
    a->copyartist(from);
    TreeSelection to;
    // The target names an axes and no child, as the pasted element brings its own name.
    to.rootitem = QStringLiteral("ax1");
    a->pasteartist(to);
    const auto copy = std::dynamic_pointer_cast<VlmStem>(a->element("ax1", "stem3"));
    ASSERT_TRUE(copy);
    // Unlike the trip through the file, a paste keeps the line format.
    EXPECT_EQ(copy->linefmt(), std::optional<QString>("C4-"));
    EXPECT_TRUE(copy->plotparm().identical(el->plotparm()));

    // Removal takes all three parts off, and a legend made afterwards has no entry
    // for the removed stems.
    const size_t before = ax0->get_children().size();
    a->deleteartist("ax0", "stem3");
    EXPECT_TRUE(ax0->get_lines().empty());
    EXPECT_EQ(ax0->get_children().size(), before - 3);
    plot::Legend *legend = ax0->legend();
    ASSERT_TRUE(legend);
    EXPECT_TRUE(legend->get_texts().empty());
    EXPECT_FALSE(a->fig()->render_image().isNull());   // draws without touching what was removed
}

} // namespace
} // namespace velmora::vlmfig::test
