// The line with an error band: the band polygon and the records against matplotlib
// (reference_values.py beside this file), series without and with a y error, the
// restyle and its rollback, the figure file, copies and removal.
#include "elementfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"

#include "core/errors.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/lines.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

// Follows VlmLine2dfill, an element that owns a line and, when its series has a y error, a band
// polygon around it. Its record is nested to match: "lineparm" for the line and "fillparm" for the
// band, with the band's colour and alpha under "pgparm". The BandOnAxes tests check geometry,
// colours and refusals on a bare figure, and the BandInWindow tests check saving, pasting and
// deleting in a window. The shared series has an error of 0 at x = 2, where the band closes to a
// point.
const std::vector<double> kX{0, 1, 2, 3}, kY{1, 3, 2, 5}, kErr{0.5, 1, 0, 2};

// Returns the outline of the band's single path. A gtest ASSERT needs a function returning void,
// so the count is checked with EXPECT, and an empty result stands in when there is no path to
// read.
std::vector<plot::Point> bandVertices(plot::PolyCollection &band)
{
    const auto &paths = band.get_paths();
    EXPECT_EQ(paths.size(), 1u);
    return paths.empty() ? std::vector<plot::Point>() : paths[0].vertices();
}

struct BandOnAxes : ::testing::Test {
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(111);
};

TEST_F(BandOnAxes, TheBandRunsFromYMinusErrorToYPlusError)
{
    VlmLine2dfill el("errfill0", makeXYData(kX, kY, kErr), ax, {"Time", "Current"}, {"s", "pA"});
    el.create();
    ASSERT_TRUE(el.band());
    EXPECT_TRUE(el.isfilled());
    EXPECT_EQ(el.line()->get_ydata(), kY);
    // matplotlib's fill_between(x, y - e, y + e).get_paths()[0].vertices
    const std::vector<plot::Point> expected{{0, 1.5}, {0, 0.5}, {1, 2}, {2, 2}, {3, 3}, {3, 7},
                                            {3, 7},   {2, 2},   {1, 4}, {0, 1.5}, {0, 1.5}};
    // The lower edge is {0.5, 2, 2, 3} and the upper {1.5, 4, 2, 7}. The outline starts on the
    // upper edge at x = 0, follows the lower edge to the right and the upper edge back, and ends
    // by repeating the start point, which makes 11 vertices.
    const std::vector<plot::Point> got = bandVertices(*el.band());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(got[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "Current/pA");
    const Record fill = el.plotparm().at("fillparm").toRecord();
    EXPECT_EQ(fill.at("exist"), Value(true));
    // The alpha shows twice, as a number and in the colour: 0.2 of 255 is 51, hex 33, hence
    // "#1f77b433". The line's own colour stays opaque.
    EXPECT_TRUE(fill.at("pgparm").toRecord().identical(Record{{"fc", "#1f77b433"}, {"alpha", 0.2}}))
        << fill.repr().toStdString();
    EXPECT_EQ(el.plotparm().at("lineparm").toRecord().at("linecolor"), Value("#1f77b4ff"));
}

TEST_F(BandOnAxes, ASeriesWithoutErrorHasNoBandAndNeedsNoFillPart)
{
    VlmLine2dfill el;
    EXPECT_EQ(el.name(), "errfill1");
    // Whether there is a band cannot be told for an element that holds no data, so this throws
    // instead of returning false.
    EXPECT_THROW(el.isfilled(), ValueError);
    VlmLine2dfill line("errfill0", makeXYData(kX, kY), ax);
    line.create();
    EXPECT_FALSE(line.isfilled());
    EXPECT_EQ(line.yerrdata(), nullptr);
    const Record fill = line.plotparm().at("fillparm").toRecord();
    // The fill part is present even without a band: "exist" is false, and the colour is opaque
    // although the alpha beside it is 0.2.
    EXPECT_TRUE(fill.identical(Record{{"exist", false}, {"pgparm", Record{{"fc", "#1f77b4ff"}, {"alpha", 0.2}}}}));
    // A record with the line part alone; it is accepted here because the series has no band to
    // style.
    Record r{{"lineparm", line.plotparm().at("lineparm")}};
    r["lineparm"].record().insert("linecolor", "orange");
    EXPECT_TRUE(line.parmsetter(r));
    EXPECT_EQ(line.paramfetchter().at("lineparm").toRecord().at("linecolor"), Value("#ffa500ff"));
}

TEST_F(BandOnAxes, AnErrorColumnOfAnotherLengthIsRefusedBeforeDrawing)
{
    // Four points but two errors. The check has to come before drawing, or the line would stay on
    // the axes without its band.
    VlmLine2dfill el("errfill0", makeXYData(kX, kY, std::vector<double>{1, 2}), ax);
    EXPECT_THROW(el.create(), ValueError);
    EXPECT_TRUE(ax->get_lines().empty());
    EXPECT_TRUE(ax->get_children().empty() || ax->get_lines().empty());
}

TEST_F(BandOnAxes, TheBandTakesItsColourAndABadOneChangesNothing)
{
    VlmLine2dfill el("errfill0", makeXYData(kX, kY, kErr), ax);
    el.create();
    Record r = el.plotparm();
    // Replaces the whole "pgparm" record, while the line width is changed in the other part, so
    // one call restyles both line and band.
    r["fillparm"].record()["pgparm"].record() = Record{{"fc", "#ff000080"}, {"alpha", 0.5}};
    r["lineparm"].record().insert("linewidth", 4);
    ASSERT_TRUE(el.parmsetter(r));
    EXPECT_EQ(plot::to_hex(el.band()->get_facecolors().front(), true), "#ff000080");
    const Record look = el.paramfetchter();
    EXPECT_TRUE(look.at("fillparm").toRecord().at("pgparm").toRecord().identical(Record{{"fc", "#ff000080"}, {"alpha", 0.5}}));

    // One value is a string that names no colour, the other is not a string at all; both must be
    // refused in the same way.
    for (const Value &fc : {Value("nocolour"), Value(12)}) {
        Record bad = r;
        // A valid width beside the bad colour: if the line part were applied and not rolled back,
        // the line would be left 9 wide.
        bad["lineparm"].record().insert("linewidth", 9);
        bad["fillparm"].record()["pgparm"].record().insert("fc", fc);
        velmora::test::LogCapture log;
        EXPECT_FALSE(el.parmsetter(bad));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        EXPECT_TRUE(el.paramfetchter().identical(look));
        EXPECT_TRUE(el.plotparm().identical(r));
    }
    // A null alpha takes the band's own away: the transparency of "fc" shows.
    Record own = r;
    own["fillparm"].record()["pgparm"].record() = Record{{"fc", "#00ff0080"}, {"alpha", Value()}};
    ASSERT_TRUE(el.parmsetter(own));
    EXPECT_EQ(plot::to_hex(el.band()->get_facecolors().front(), true), "#00ff0080");
    // The null is kept when the style is read back from the band, not turned into the number that
    // "fc" implies.
    EXPECT_TRUE(el.paramfetchter().at("fillparm").toRecord().at("pgparm").toRecord().at("alpha").isNull());
}

struct BandInWindow : ::testing::Test {
    void SetUp() override { registerlinekinds(artistobj()); }
};

TEST_F(BandInWindow, TheFigureFileGivesBackNamesUnitsSeriesAndRecord)
{
    velmora::test::TempDir dir;
    WindowGuard a(emptyFigure("bands"));
    plot::Axes *ax = a->setupio().axes("ax0");
    auto withErr = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax, QStringList{"Time", "I"},
                                                   QStringList{"s", "nA"});
    withErr->create();
    a->addartist(ax, withErr);
    // A series without an error and with an empty x unit, so the file also has to give back an
    // absent column and an empty text.
    auto plain = std::make_shared<VlmLine2dfill>("errfill1", makeXYData(kX, kY), ax, QStringList{"t", "V"},
                                                 QStringList{"", "mV"});
    plain->create();
    a->addartist(ax, plain);
    Record r = withErr->plotparm();
    r["fillparm"].record()["pgparm"].record().insert("fc", "teal");
    ASSERT_TRUE(withErr->parmsetter(r));

    WindowGuard b(roundTrip(*a, dir));
    for (const auto &src : {withErr, plain}) {
        const auto back = std::dynamic_pointer_cast<VlmLine2dfill>(b->element("ax0", src->name()));
        ASSERT_TRUE(back) << src->name().toStdString();
        // Names and units are stored for this kind, unlike for the plain line element.
        EXPECT_EQ(back->xname(), src->xname());
        EXPECT_EQ(back->yunits(), src->yunits());
        EXPECT_EQ(back->xunits(), src->xunits());
        EXPECT_EQ(back->xdata(), src->xdata());
        EXPECT_EQ(back->ydata(), src->ydata());
        // Presence is compared first, as the error column is a pointer that is null for the second
        // series and must not be dereferenced there.
        EXPECT_EQ(back->yerrdata() != nullptr, src->yerrdata() != nullptr);
        if (src->yerrdata()) {
            EXPECT_EQ(*back->yerrdata(), *src->yerrdata());
        }
        EXPECT_EQ(back->isfilled(), src->isfilled());
        EXPECT_TRUE(back->plotparm().identical(src->plotparm()));
        EXPECT_TRUE(back->paramfetchter().identical(src->paramfetchter()));
        // Null for the series without an error. For the other, only the number of vertices is
        // compared; the series behind them was compared above.
        if (src->band()) {
            EXPECT_EQ(bandVertices(*back->band()).size(), bandVertices(*src->band()).size());
        }
    }
}

TEST_F(BandInWindow, APasteKeepsTheNameAndRemovalTakesLineAndBand)
{
    WindowGuard a(emptyFigure("band"));
    plot::Axes *ax0 = a->setupio().axes("ax0");
    auto el = std::make_shared<VlmLine2dfill>("errfill0", makeXYData(kX, kY, kErr), ax0);
    el->create();
    a->addartist(ax0, el);
    TreeSelection from;
    from.rootitem = QStringLiteral("ax0");
    from.childitem = QStringLiteral("errfill0");
    // The first paste finds the name free in ax1 and keeps "errfill0"; the second finds it taken
    // and becomes "errfill1".
    for (int i = 0; i < 2; ++i) {
        a->copyartist(from);
        TreeSelection to;
        to.rootitem = QStringLiteral("ax1");
        a->pasteartist(to);
    }
    EXPECT_EQ(a->setupio().ax_artistlist("ax1"), (QStringList{"errfill0", "errfill1"}));
    const auto copy = std::dynamic_pointer_cast<VlmLine2dfill>(a->element("ax1", "errfill1"));
    ASSERT_TRUE(copy && copy->band());
    EXPECT_EQ(copy->data(), el->data());   // the same series, never changed
    EXPECT_TRUE(copy->plotparm().identical(el->plotparm()));

    plot::Axes *ax1 = a->setupio().axes("ax1");
    const size_t before = ax1->get_children().size();
    a->deleteartist("ax1", "errfill1");
    // Two children go with one element: its line and its band.
    EXPECT_EQ(ax1->get_children().size(), before - 2);
    // The test's own shared pointer keeps the element alive after the deletion, so it can still be
    // asked; both drawn parts are null by then.
    EXPECT_FALSE(copy->line());
    EXPECT_FALSE(copy->band());
}

} // namespace
} // namespace velmora::vlmfig::test
