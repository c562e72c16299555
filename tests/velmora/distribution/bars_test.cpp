// The bar-set, pie and stacked-area elements: layout and drawing against matplotlib
// (reference_bars.py), the records read back, records applied and refused, the figure
// file, copies and the settings dialogs.
#include "distfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/barpatcheditor.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/pieconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/polygonconfig.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "velmora/lang/lang_resources.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

namespace velmora::vlmfig::test {
namespace {

// Builds bar data at text labels. There are three labels, so each column of y, and of yerr where
// given, needs three values. x stays empty, and yerr may have fewer columns than y.
BarData categories(Columns y, Columns yerr = {})
{
    BarData d;
    d.numeric = false;
    d.labels = {"a", "b", "c"};
    d.y = std::move(y);
    d.yerr = std::move(yerr);
    return d;
}

// Builds bar data at numeric positions. The numeric flag keeps its default and the labels stay
// empty, so the layout works from x.
BarData numbers(std::vector<double> x, Columns y)
{
    BarData d;
    d.x = std::move(x);
    d.y = std::move(y);
    return d;
}

// Collects the left edges of one series' bars in drawing order. For vertical bars this is the
// centre less half the width, which ties the drawn bars to the positions the layout test checks.
std::vector<double> lefts(const plot::BarContainer *bc)
{
    std::vector<double> out;
    for (const plot::Rectangle *r : bc->patches) out.push_back(r->get_x());
    return out;
}

// Compares two lists value by value. The size assertion keeps the loop from reading past the end
// of b; when it fails it leaves this helper only, and the calling test goes on.
void expectNear(const std::vector<double> &a, const std::vector<double> &b, double tol = 1e-12)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol) << i;
}

TEST(BarLayout, PositionsAndWidthsByKindOfX)
{
    // One layout to check: the data, whether the series are stacked, the expected bar width and,
    // for each series, the expected centres of its bars.
    struct Case {
        const char *what;
        BarData data;
        bool stacked;
        double width;
        std::vector<std::vector<double>> sites;
    };
    const std::vector<double> one{1, 2, 3};
    // Labels stand at 0, 1, 2 and share a width of 0.8: two series get 0.4 each, three get 0.27,
    // which is 0.8 / 3 at two decimals. Numeric positions share their smallest gap: 10 / 2 = 5, so
    // the centres around 10 are 7.5 and 12.5. The uneven positions 1, 2, 4 give the gap 1. Stacked
    // series keep the full width and the same centres. Descending positions still give a positive
    // width and stay in their order.
    const std::vector<Case> cases{
        {"labels, one series", categories({one}), false, 0.8, {{0, 1, 2}}},
        {"labels, two series", categories({one, one}), false, 0.4, {{-0.2, 0.8, 1.8}, {0.2, 1.2, 2.2}}},
        {"labels, three series", categories({one, one, one}), false, 0.27, {{-0.27, 0.73, 1.73}, {0, 1, 2}, {0.27, 1.27, 2.27}}},
        {"labels, stacked", categories({one, one, one}), true, 0.8, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
        {"numbers, two series", numbers({10, 20, 30}, {one, one}), false, 5, {{7.5, 17.5, 27.5}, {12.5, 22.5, 32.5}}},
        {"numbers, uneven, stacked", numbers({1, 2, 4}, {one, one}), true, 1, {{1, 2, 4}, {1, 2, 4}}},
        {"numbers descending", numbers({3, 2, 1}, {one}), false, 1, {{3, 2, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BarLayout l = barlayout(c.data, c.stacked);
        EXPECT_DOUBLE_EQ(l.width, c.width);
        ASSERT_EQ(l.sites.size(), c.sites.size());
        for (size_t j = 0; j < c.sites.size(); ++j) expectNear(l.sites[j], c.sites[j]);
    }
    // A single numeric position has no gap to take a width from, so the layout refuses it.
    EXPECT_THROW(barlayout(numbers({5}, {{1}}), false), ValueError);
}

TEST_F(DistFigure, GroupedBarsWithErrorsDrawAndReadAsMatplotlib)
{
    // Two series but one column of error values, so the second series has to be drawn without
    // error bars.
    auto el = std::make_shared<VlmBarpatch>("barpatch1", categories({{1, 2, 3}, {3, 2, 1}}, {{0.1, 0.2, 0.3}}), ax0, false,
                                            "vertical", QStringList{"a", "b"}, QStringList{"Item", "Item"});
    el->create();
    w->addartist(ax0, el);
    ASSERT_EQ(el->artist().size(), 2u);
    // The centres of the first series are 0.2 left of the ticks and its bars are 0.4 wide, so the
    // first bar begins at -0.2 - 0.2 = -0.4. The second series begins at 0.2 - 0.2 = 0.
    expectNear(lefts(el->artist()[0]), {-0.4, 0.6, 1.6});
    expectNear(lefts(el->artist()[1]), {0, 1, 2});
    EXPECT_EQ(ax0->get_xlabel(), "Item");
    EXPECT_EQ(ax0->get_ylabel(), "Value");
    QStringList ticks;
    for (plot::Text *t : ax0->get_xticklabels()) ticks << t->get_text();
    EXPECT_EQ(ticks, (QStringList{"a", "b", "c"}));
    // Only the first series has error values, so only it has an "errorparm".
    const Record p = el->plotparm();
    EXPECT_EQ(p.keys(), (QStringList{"rect0", "rect1"}));
    const Record r0 = p.at("rect0").toRecord(), r1 = p.at("rect1").toRecord();
    EXPECT_EQ(r0.keys(), (QStringList{"barparm", "barlabelparm", "errorparm"}));
    EXPECT_EQ(r1.keys(), (QStringList{"barparm", "barlabelparm"}));
    // The whole record of an untouched series: no outline width, a fully transparent edge, a null
    // hatch and the width 0.4 the layout gave. Being compared as a whole, it also fails when a key
    // is added or lost.
    EXPECT_EQ(r0.at("barparm").toRecord(),
              (Record{{"label", "a"}, {"linewidth", 0.0}, {"linestyle", "solid"}, {"fccolor", "#1f77b4ff"},
                      {"egcolor", "#00000000"}, {"hatch", Value()}, {"fill", true}, {"width", 0.4}}));
    EXPECT_EQ(r1.at("barparm").toRecord().at("fccolor"), "#ff7f0eff");
    EXPECT_EQ(r0.at("barlabelparm").toRecord().at("fontdict").toRecord().at("family"), "Times New Roman");
    const Record err = r0.at("errorparm").toRecord();
    // The width of the error line is a list, as a line collection holds one width per segment,
    // while its style and colour are single values.
    EXPECT_EQ(err.at("errorline").toRecord(), (Record{{"linewidth", List{1.0}}, {"linestyle", "-"}, {"linecolor", "#000000ff"}}));
    // The caps of the error bars are read as markers, so their length appears as a marker size and
    // their thickness as an edge width.
    const Record cap = err.at("errormarker").toRecord();
    EXPECT_EQ(cap.at("markerstyle"), "_");
    EXPECT_DOUBLE_EQ(cap.at("markersize").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(cap.at("markeredgewidth").toDouble(), 1.0);
    // matplotlib's error segments
    const auto segs = el->artist()[0]->errorbar->barlinecols.front()->get_segments();
    ASSERT_EQ(segs.size(), 3u);
    // The third bar of the first series is centred at 2 - 0.2 = 1.8, and its value 3 with the
    // error 0.3 gives a segment from 2.7 to 3.3.
    EXPECT_NEAR(segs[2][0].x, 1.8, 1e-12);
    EXPECT_NEAR(segs[2][0].y, 2.7, 1e-12);
    EXPECT_NEAR(segs[2][1].y, 3.3, 1e-12);
}

TEST_F(DistFigure, HorizontalStackedBarsLieOnTheSeriesBelowWithTheFirstCategoryOnTop)
{
    // Numeric positions 10 apart with two stacked series. Stacking doesn't divide the gap, so each
    // bar is 10 thick, and in the horizontal layout that thickness is the height of the rectangle.
    auto el = std::make_shared<VlmBarpatch>("barpatch1", numbers({10, 20, 30}, {{1, 2, 3}, {2, 2, 2}}), ax0, true,
                                            "horizontal", QStringList{"a", "b"}, QStringList{"x", "x"});
    el->create();
    const plot::BarContainer *top = el->artist()[1];
    std::vector<double> left, y;
    for (const plot::Rectangle *r : top->patches) {
        left.push_back(r->get_x());
        y.push_back(r->get_y());
        EXPECT_DOUBLE_EQ(r->get_height(), 10);
    }
    // The second series begins where the first ends, so its left edges are the values 1, 2, 3 of
    // the first series.
    expectNear(left, {1, 2, 3});
    // The lower edges are the centres 10, 20, 30 less half the thickness of 10.
    expectNear(y, {5, 15, 25});
    // The y axis is turned round so that the first category is at the top. The axis names change
    // places with the vertical layout: the item name is on y and "Value" on x.
    EXPECT_TRUE(ax0->yaxis_inverted());
    EXPECT_EQ(ax0->get_ylabel(), "x");
    EXPECT_EQ(ax0->get_xlabel(), "Value");
    // Applying a record draws anew: the axis is not turned back.
    EXPECT_TRUE(el->parmsetter(el->plotparm()));
    // The inversion has to be set to a fixed state on a new drawing. Toggling it would turn the
    // axis back on every second record.
    EXPECT_TRUE(ax0->yaxis_inverted());
}

TEST_F(DistFigure, BarRecordsRestyleKeepTheCentreAndAreRefusedWhole)
{
    auto el = std::make_shared<VlmBarpatch>("barpatch1", categories({{1, 2, 3}, {3, 2, 1}}), ax0, false, "vertical",
                                            QStringList{"a", "b"}, QStringList{"x", "x"});
    el->create();
    w->addartist(ax0, el);
    Record p = el->plotparm();
    // toRecord gives a copy, so each changed level has to be inserted back into the one above it:
    // the bar settings into the series, then the series into the whole record.
    Record s0 = p.at("rect0").toRecord();
    Record bar = s0.at("barparm").toRecord();
    bar.insert("width", 0.2);
    bar.insert("fccolor", "red");
    s0.insert("barparm", bar);
    Record label = s0.at("barlabelparm").toRecord();
    label.insert("exist", true);
    s0.insert("barlabelparm", label);
    p.insert("rect0", s0);
    // The number of texts before the labels are switched on, the base for the count after the
    // record has been applied twice.
    const size_t before = ax0->get_texts().size();
    ASSERT_TRUE(el->parmsetter(p));
    ASSERT_TRUE(el->parmsetter(p));   // applied twice: one set of labels
    // Three bars give three labels. If the second application left the labels of the first behind,
    // there would be six more texts than before.
    EXPECT_EQ(ax0->get_texts().size(), before + 3);
    const plot::Rectangle *r = el->artist()[0]->patches[1];
    // Bar 1 of the first series is centred at 1 - 0.2 = 0.8. Narrowed from 0.4 to 0.2 it must
    // shrink from both sides, so its left edge moves from 0.6 to 0.7.
    EXPECT_NEAR(r->get_x() + r->get_width() / 2, 0.8, 1e-12);   // the centre of the bar stays
    EXPECT_DOUBLE_EQ(r->get_width(), 0.2);
    EXPECT_EQ(plot::to_hex(r->get_facecolor(), true), "#ff0000ff");
    // The record comes back as it was applied: the colour is still the word "red", not the
    // hexadecimal form of the drawn bar.
    EXPECT_EQ(el->plotparm(), p);

    // A font naming one of the label settings and an unknown series: nothing changes.
    struct Bad {
        // A description for the trace and a function that damages a copy of the last accepted
        // record in one place.
        const char *what;
        std::function<void(Record &)> spoil;
    };
    // The damage is in the second series or in an additional one, so the first series is valid in
    // each record. A setter that worked through the series and stopped at the bad one would have
    // accepted part of the record.
    const std::vector<Bad> bad{
        {"font with a colour", [](Record &q) { q["rect1"].record()["barlabelparm"].record()["exist"] = true;
                                               q["rect1"].record()["barlabelparm"].record()["fontdict"].record().insert("color", "k"); }},
        {"unknown series", [](Record &q) { q.insert("rect7", q.at("rect0")); }},
        {"no colour", [](Record &q) { q["rect1"].record()["barparm"].record()["fccolor"] = "no colour"; }},
        {"huge outline", [](Record &q) { q["rect1"].record()["barparm"].record()["linewidth"] = 1e9; }},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.what);
        Record q = p;
        b.spoil(q);
        // A fresh log for each case, so the message looked for below was written by this record
        // and not by an earlier one.
        LogLines log;
        // The number of children shows whether a refused record leaves artists behind or loses
        // some of the old ones.
        const size_t children = ax0->get_children().size();
        EXPECT_FALSE(el->parmsetter(q));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        EXPECT_EQ(el->plotparm(), p);
        EXPECT_EQ(ax0->get_children().size(), children);
        // The drawn bar is checked as well as the record, since the record alone could be right
        // while the bars had changed.
        EXPECT_EQ(plot::to_hex(el->artist()[0]->patches[1]->get_facecolor(), true), "#ff0000ff");
    }
}

// Bar label formats as matplotlib 3.6's bar_label writes fmt % value for its NumPy
// numbers: a format that converts nothing labels every bar with its text as it stands
// ("%%" as "%", braces and all); one that converts writes the number; a malformed one
// is refused with the whole record.
TEST_F(DistFigure, BarLabelFormatsWithoutANumberWriteTheirText)
{
    // The value 0.25 is there for the integer formats: "%d%%" cuts it to 0 and writes "0%", while
    // "%g" keeps it.
    auto el = std::make_shared<VlmBarpatch>("barpatch1", categories({{5, 0.25, 2}}), ax0, false, "vertical",
                                            QStringList{"a"}, QStringList{"x"});
    el->create();
    w->addartist(ax0, el);
    // A format, whether the record holding it is taken, and the three labels it gives. For a
    // refused format the label list is left empty and isn't compared.
    const struct {
        const char *fmt;
        bool taken;
        QStringList labels;
    } cases[] = {
        {"abc", true, {"abc", "abc", "abc"}},
        {"100%%", true, {"100%", "100%", "100%"}},
        {"a{b}", true, {"a{b}", "a{b}", "a{b}"}},
        {"", true, {"", "", ""}},
        {"%g kg", true, {"5 kg", "0.25 kg", "2 kg"}},
        {"%d%%", true, {"5%", "0%", "2%"}},
        {"100%", false, {}},
        {"%x", false, {}},
        // math text the parser cannot read, drawn only with the figure
        {"$x^$", false, {}},
        {"$%g^$", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fmt);
        // Each case starts from the record now in force, which is that of the last accepted
        // format, so the cases also run as a sequence of edits on one element.
        Record p = el->plotparm();
        Record s0 = p.at("rect0").toRecord();
        Record label = s0.at("barlabelparm").toRecord();
        label.insert("exist", true);
        label.insert("fmt", QString::fromUtf8(c.fmt));
        s0.insert("barlabelparm", label);
        p.insert("rect0", s0);
        EXPECT_EQ(el->parmsetter(p), c.taken);
        // A refused record leaves the labels of the case before it on the axes, so there is
        // nothing of this format to compare.
        if (!c.taken) continue;
        QStringList shown;
        for (const plot::Text *t : ax0->get_texts()) shown << t->get_text();
        EXPECT_EQ(shown, c.labels);
    }
    // Mathematical text is parsed when the figure is drawn, so a refused format that had stayed on
    // a label would make this rendering fail.
    EXPECT_NO_THROW(w->fig()->render_image());
}

// A record restyles the series it names; the others keep the look they have (the
// colours the cycle gave them, their value labels), and an empty record changes no bar.
TEST_F(DistFigure, ASeriesTheRecordDoesNotNameKeepsItsLook)
{
    auto el = std::make_shared<VlmBarpatch>("barpatch1", categories({{1, 2, 3}, {3, 2, 1}, {2, 2, 2}}), ax0, false,
                                            "vertical", QStringList{"a", "b", "c"}, QStringList{"x", "x", "x"});
    el->create();
    w->addartist(ax0, el);
    // Reads the colour of the first bar of each series. The containers are fetched from the
    // element on each call, because applying a record may replace the drawn bars.
    const auto faces = [&el] {
        QStringList out;
        for (const plot::BarContainer *bc : el->artist()) out << plot::to_hex(bc->patches.front()->get_facecolor(), true);
        return out;
    };
    const QStringList drawn = faces();
    EXPECT_EQ(drawn, (QStringList{"#1f77b4ff", "#ff7f0eff", "#2ca02cff"}));
    const size_t texts = ax0->get_texts().size();

    // An empty record is accepted, and afterwards plotparm is empty too: it returns the record
    // last applied, not one gathered from the bars.
    ASSERT_TRUE(el->parmsetter(Record()));
    EXPECT_EQ(faces(), drawn);
    EXPECT_EQ(el->plotparm(), Record());

    // The second series with labels, alone in the record.
    Record second;
    {
        // After the empty record the element can no longer supply a full series record, so an
        // untouched twin provides one. It is drawn on the other axes, which keeps the text count
        // of ax0 valid, and is removed before the block ends.
        VlmBarpatch fresh("barpatch1", categories({{1, 2, 3}, {3, 2, 1}, {2, 2, 2}}), ax1, false, "vertical",
                          QStringList{"a", "b", "c"}, QStringList{"x", "x", "x"});
        fresh.create();
        Record s1 = fresh.plotparm().at("rect1").toRecord();
        s1["barparm"].record()["fccolor"] = "#000000ff";
        s1["barlabelparm"].record()["exist"] = true;
        // Just this series goes into the record. The twin's other two series are left out, which
        // is the case under test.
        second.insert("rect1", s1);
        fresh.remove();
    }
    ASSERT_TRUE(el->parmsetter(second)) << el->refusal().toStdString();
    EXPECT_EQ(faces(), (QStringList{"#1f77b4ff", "#000000ff", "#2ca02cff"}));
    // The three new texts are the value labels of the second series.
    EXPECT_EQ(ax0->get_texts().size(), texts + 3);
    EXPECT_EQ(el->plotparm(), second);
    // The first series named now: the second keeps its colour and labels.
    Record first{{"rect0", second.at("rect1")}};
    // The settings were copied from the second series, so the labels have to be switched off here.
    // Otherwise the first series would get three of its own and the count below would not tell
    // whose labels remain.
    first["rect0"].record()["barlabelparm"].record()["exist"] = false;
    first["rect0"].record()["barparm"].record()["fccolor"] = "#ff0000ff";
    ASSERT_TRUE(el->parmsetter(first)) << el->refusal().toStdString();
    EXPECT_EQ(faces(), (QStringList{"#ff0000ff", "#000000ff", "#2ca02cff"}));
    // The count is still three above the start: the labels of the second series survived a record
    // that doesn't mention it.
    EXPECT_EQ(ax0->get_texts().size(), texts + 3);
}

TEST_F(DistFigure, BarSetsComeBackFromTheFigureFileAndCopiesKeepTheirLook)
{
    // Stacking, direction and error values all differ from a plain bar set, so their loss on the
    // way through the file would be noticed.
    auto el = std::make_shared<VlmBarpatch>("barpatch1", categories({{1, 2, 3}}, {{0.5, 0.5, 0.5}}), ax0, true,
                                            "horizontal", QStringList{"y"}, QStringList{"x"});
    el->create();
    Record p = el->plotparm();
    // record() gives access to the nested record in place, so this changes p directly, without the
    // copying and inserting back that toRecord needs.
    p["rect0"].record()["barparm"].record()["hatch"] = "/";
    p["rect0"].record()["barlabelparm"].record()["exist"] = true;
    ASSERT_TRUE(el->parmsetter(p));
    w->addartist(ax0, el);
    // Holds the reopened window. It is declared outside the call so that the window, with the
    // figure the loaded bars are drawn on, lives until the end of the test.
    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmBarpatch>(back, "barpatch1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->plotparm(), p);
    EXPECT_TRUE(loaded->stacked());
    EXPECT_EQ(loaded->orientation(), "horizontal");
    EXPECT_EQ(loaded->data().labels, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(loaded->data().yerr, el->data().yerr);
    // The hatch and the error bars are looked up on the drawn artists, because a matching record
    // doesn't yet show that it was applied on loading.
    EXPECT_EQ(loaded->artist()[0]->patches[0]->get_hatch(), "/");
    EXPECT_TRUE(loaded->artist()[0]->errorbar);

    // The copy takes a new name and is drawn on the other axes, with the same record.
    auto copied = el->copy("bars", ax1);
    EXPECT_EQ(copied->name(), "bars");
    EXPECT_EQ(copied->plotparm(), p);
    EXPECT_EQ(copied->artist()[0]->patches[0]->get_hatch(), "/");
    // The copy has to invert its own y axis, since that setting belongs to the axes and doesn't
    // come with the record.
    EXPECT_TRUE(ax1->yaxis_inverted());
}

TEST_F(DistFigure, ThePieDrawsAsMatplotlibAndItsRecordRollsBackWhole)
{
    // The complete set of drawing options. They are stored apart from the look of the pie and are
    // returned by initparm.
    const Record options{{"explode", Value()}, {"autopct", "%1.1f%%"}, {"pctdistance", 0.6}, {"shadow", false},
                         {"normalize", true}, {"labeldistance", 1.1}, {"startangle", 90.0}, {"radius", 1.0}};
    // The empty record stands for no stored look, so the pie starts with the colours and fonts of
    // a first drawing.
    auto el = std::make_shared<VlmPie>("pie0", QStringList{"a", "b", "c"}, std::vector<double>{1, 2, 3}, ax0, Record(), options);
    el->create();
    w->addartist(ax0, el);
    ASSERT_EQ(el->wedges().size(), 3u);
    // The sizes 1, 2, 3 are shares of 1/6, 1/3 and 1/2. From the start angle 90 the first wedge
    // ends at 150 and the second at 270. The expected values lie slightly beside the whole degrees
    // because the shares are formed in single precision.
    EXPECT_NEAR(el->wedges()[1]->theta1, 150.000001788, 1e-5);
    EXPECT_NEAR(el->wedges()[1]->theta2, 270.000005364, 1e-5);
    QStringList pct;
    for (const plot::Text *t : el->autotexts()) pct << t->get_text();
    EXPECT_EQ(pct, (QStringList{"16.7%", "33.3%", "50.0%"}));
    const Record p = el->plotparm();
    // Wedge colours are a list with one entry per wedge, while the labels and the percentages each
    // have one set of font settings for all of their texts.
    EXPECT_EQ(p.at("wedges").toRecord().at("color"), (List{"#1f77b4ff", "#ff7f0eff", "#2ca02cff"}));
    EXPECT_EQ(p.at("texts").toRecord(), (Record{{"color", "#000000ff"}, {"fontname", "DejaVu Sans"}, {"fontstyle", "normal"},
                                                {"fontweight", "normal"}, {"fontsize", 10.0}}));
    EXPECT_EQ(p.at("autotexts").toRecord().at("color"), "#ffffffff");

    // A shorter colour list recolours the first wedges.
    Record q = p;
    // One colour for three wedges: the first turns black and the third keeps the green it had.
    q["wedges"].record()["color"] = List{"k"};
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_EQ(plot::to_hex(el->wedges()[0]->get_facecolor(), true), "#000000ff");
    EXPECT_EQ(plot::to_hex(el->wedges()[2]->get_facecolor(), true), "#2ca02cff");
    // A record without the percentage font size is refused: the previous look stays.
    Record bad = p;
    // The missing key is in the last group checked here, while the wedge colours of the same
    // record are those of the first drawing. Had the record been applied in part, the first wedge
    // would have lost its black.
    bad["autotexts"].record().remove("fontsize");
    LogLines log;
    EXPECT_FALSE(el->parmsetter(bad));
    EXPECT_TRUE(log.contains("newparm has error, return old parm"));
    // The pie returns to q, the record last accepted, and not to the look it was first drawn with.
    EXPECT_EQ(el->plotparm(), q);
    EXPECT_EQ(plot::to_hex(el->wedges()[0]->get_facecolor(), true), "#000000ff");

    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmPie>(back, "pie0");
    ASSERT_TRUE(loaded);
    // The shortened colour list is stored as it was given, not filled up to the number of wedges.
    EXPECT_EQ(loaded->plotparm(), q);
    EXPECT_EQ(loaded->initparm(), options);
    EXPECT_EQ(loaded->xdata(), el->xdata());
    EXPECT_EQ(plot::to_hex(loaded->wedges()[0]->get_facecolor(), true), "#000000ff");
}

// The pie frames its axes when it is first drawn; a record applied later (a colour, a
// font, one refused and rolled back) leaves the limits, ticks, frame and aspect the user
// gave the axes since, where every such edit put the pie's own framing back.
TEST_F(DistFigure, APieRestyledLeavesTheViewOfItsAxesAsTheUserSetIt)
{
    auto el = std::make_shared<VlmPie>("pie0", QStringList{"a", "b", "c"}, std::vector<double>{1, 2, 3}, ax0, Record(),
                                       Record{{"autopct", "%1.1f%%"}});
    el->create();
    w->addartist(ax0, el);
    // The framing of the first drawing: limits of 1.25 on either side of the centre and no frame.
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>{-1.25, 1.25}));
    EXPECT_FALSE(ax0->get_frame_on());
    // Limits that aren't symmetric can't be confused with the pie's own framing, so a reset by a
    // later record would be seen.
    ax0->set_xlim(-3, 2);
    ax0->set_ylim(-2, 3);
    ax0->set_frame_on(true);
    ax0->set_xticks({-2, 0, 2});
    ax0->set_aspect(Value("auto"));
    // Called after an accepted record, after a refused one and after a copy, since each of these
    // could touch the axes in its own way.
    const auto expectView = [&] {
        EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>{-3, 2}));
        EXPECT_EQ(ax0->get_ylim(), (std::pair<double, double>{-2, 3}));
        EXPECT_TRUE(ax0->get_frame_on());
        EXPECT_EQ(ax0->get_xticks(), (std::vector<double>{-2, 0, 2}));
        EXPECT_EQ(ax0->get_aspect(), Value("auto"));
    };
    Record red = el->plotparm();
    red["wedges"].record()["color"] = List{"#ff0000ff"};
    // The size of the label font changes as well as a colour, so a text setting has to go through
    // without a new framing of the axes.
    red["texts"].record()["fontsize"] = 14.0;
    ASSERT_TRUE(el->parmsetter(red));
    EXPECT_EQ(plot::to_hex(el->wedges()[0]->get_facecolor(), true), "#ff0000ff");
    EXPECT_DOUBLE_EQ(el->texts()[2]->get_fontsize(), 14.0);
    expectView();
    Record bad = red;
    bad["texts"].record().remove("color");
    LogLines log;
    EXPECT_FALSE(el->parmsetter(bad));
    // A refused record has its own path, going back to the earlier look, and that path must leave
    // the view alone too.
    expectView();
    // A copy is a first drawing on its axes: it frames them as the pie does.
    auto copied = el->copy(QStringLiteral("pie0"), ax1);
    EXPECT_EQ(ax1->get_xlim(), (std::pair<double, double>{-1.25, 1.25}));
    EXPECT_FALSE(ax1->get_frame_on());
    // Framing the axes of the copy must have no effect on those of the original.
    expectView();
}

// The percentage field of the pie options cleared, or holding a text without a number:
// the pie is drawn with that text on each wedge, as matplotlib draws it, and keeps it
// through the figure file.
TEST_F(DistFigure, APercentageFormatWithoutANumberWritesItsTextOnTheWedges)
{
    // An empty format and a text without a conversion, each on its own axes so that both pies are
    // in the figure when it is reopened.
    const std::pair<QString, plot::Axes *> cases[] = {{QString(), ax0}, {QStringLiteral("n/a"), ax1}};
    for (const auto &[fmt, ax] : cases) {
        // Both pies have the name pie0. Elements are looked up by the axes name together with
        // their own, so the two don't collide.
        auto el = std::make_shared<VlmPie>("pie0", QStringList{"a", "b"}, std::vector<double>{1, 3}, ax, Record(),
                                           Record{{"autopct", fmt}});
        ASSERT_NO_THROW(el->create()) << fmt.toStdString();
        w->addartist(ax, el);
        ASSERT_EQ(el->autotexts().size(), 2u);
        // The format is written unchanged on each wedge, so the empty one gives an empty text. The
        // text object exists all the same, as the count above requires.
        EXPECT_EQ(el->autotexts()[1]->get_text(), fmt);
        EXPECT_EQ(el->plotparm().at("autotexts").toRecord().at("color"), "#ffffffff");
    }
    std::unique_ptr<WindowGuard> back;
    for (const auto &[fmt, ax] : cases) {
        SCOPED_TRACE(fmt.toStdString());
        const QString axname = ax == ax0 ? QStringLiteral("ax0") : QStringLiteral("ax1");
        // The first pass reopens the figure and fills back. The second finds the window there and
        // takes its pie from it, so both are read from one loading of the file.
        auto loaded = back ? std::dynamic_pointer_cast<VlmPie>((*back)->element(axname, "pie0")) : reopened<VlmPie>(back, "pie0", axname);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->autotexts().size(), 2u);
        EXPECT_EQ(loaded->autotexts()[0]->get_text(), fmt);
        EXPECT_EQ(loaded->initparm(), (Record{{"autopct", fmt}}));
    }
}

// A wedge label in math the parser cannot read (a value of the table) is shown as
// typed, and the figure draws; taken as math, every drawing of it failed.
TEST_F(DistFigure, AWedgeLabelInMathThatCannotBeDrawnIsShownAsTyped)
{
    // The first label has an exponent with nothing in it and can't be parsed. The second is valid,
    // which shows that the fallback is decided for each label and not for the pie as a whole.
    auto el = std::make_shared<VlmPie>("pie0", QStringList{"$x^$", "$x^2$"}, std::vector<double>{1, 3}, ax0, Record(),
                                       Record{{"autopct", "%1.1f%%"}});
    ASSERT_NO_THROW(el->create());
    w->addartist(ax0, el);
    EXPECT_NO_THROW(w->fig()->render_image());
    // Picks the wedge labels out of the texts of the axes by their leading dollar sign, which
    // leaves the percentages out. The labels keep their drawing order, so index 0 is the
    // unreadable one.
    const std::vector<plot::Text *> texts = [&] {
        std::vector<plot::Text *> out;
        for (plot::Text *t : ax0->get_texts())
            if (t->get_text().startsWith(u'$')) out.push_back(t);
        return out;
    }();
    ASSERT_EQ(texts.size(), 2u);
    // The unreadable label has its parsing switched off and so shows its dollar signs; the valid
    // one is still set as mathematics.
    EXPECT_FALSE(texts[0]->get_parse_math());
    EXPECT_TRUE(texts[1]->get_parse_math());
}

TEST_F(DistFigure, PieOptionsThePieCannotTakeAreSaid)
{
    // Options the pie accepts, used in the cases where the sizes alone are the reason for the
    // refusal.
    const Record options{{"autopct", "%1.1f%%"}};
    struct Case {
        const char *what;
        Record initparm;
        std::vector<double> sizes;
    };
    // The explode list has one entry for two wedges. In single precision 1e-300 becomes 0, and
    // 1e39 is above the largest finite value of about 3.4e38, so neither sum can be divided by.
    const std::vector<Case> cases{
        {"no percentage format", Record{}, {1, 2}},
        {"explode of another length", Record{{"autopct", "%1.1f%%"}, {"explode", List{0.1}}}, {1, 2}},
        {"negative size", options, {1, -2}},
        {"infinite size", options, {1, INFINITY}},
        {"no wedge", options, {}},
        // sizes whose single-precision sum, as the shares are formed, is 0 or infinite
        {"sizes below single precision", options, {1e-300, 1e-300}},
        {"sizes beyond single precision", options, {1e39, 1e39}},
        // drawn only with the figure, whose every drawing it made fail
        {"percentage format in math the parser cannot read", Record{{"autopct", "$%1.1f^$"}}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t children = ax1->get_children().size();
        auto el = std::make_shared<VlmPie>("pie0", QStringList{"a", "b"}, c.sizes, ax1, Record(), c.initparm);
        // A first drawing reports the refusal by throwing, whereas parmsetter returns false and
        // restores the old look: here there is no earlier look to return to.
        EXPECT_THROW(el->create(), ValueError);
        // All cases use the same axes, so each must leave them as it found them.
        EXPECT_EQ(ax1->get_children().size(), children);
    }
}

// A column named in math the parser cannot read is refused by a new stack in the
// language of the interface, and nothing stays on the axes.
TEST_F(DistFigure, AStackRefusesAnUnreadableColumnNameInTheInterfacesLanguage)
{
    lang_resources::qInitResources();
    QTranslator chinese;
    // Asserted before the translator is installed, so a failed load leaves the test with the
    // application's language unchanged.
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    const size_t children = ax0->get_children().size();
    // The first column name is good and the second is not, so an area already prepared for the
    // first one must not remain on the axes.
    auto el = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1, 2}, Columns{{1, 2, 3}, {2, 1, 0}}, ax0,
                                           QStringList{"a", "$x^$"});
    // The message itself is checked, which EXPECT_THROW alone doesn't allow, so the exception is
    // caught here and a drawing that succeeds is reported as a failure.
    try {
        el->create();
        ADD_FAILURE() << "drawn";
    } catch (const ValueError &e) {
        // The start of the message is compared up to the colon; the reason that follows it is left
        // open.
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("列“$x^$”不能作为其堆积面积的标签："))) << e.message().toStdString();
    }
    // Installed translators apply to the whole application, so this one is taken out before later
    // tests compare untranslated texts.
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_EQ(ax0->get_children().size(), children);
}

TEST_F(DistFigure, StackedAreasReadTheirRecordAndTakeLongerListsButNotShorterOnes)
{
    auto el = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1, 2}, Columns{{1, 2, 3}, {2, 1, 0}}, ax0,
                                           QStringList{"a", "b"});
    el->create();
    w->addartist(ax0, el);
    const Record p = el->plotparm();
    // The face colours carry the opacity: 0.8 * 255 is 204, written cc at the end of each colour.
    EXPECT_EQ(p.at("fc"), (List{"#1f77b4cc", "#ff7f0ecc"}));
    EXPECT_EQ(p.at("label"), (List{"a", "b"}));
    EXPECT_DOUBLE_EQ(p.at("alpha").toDouble(), 0.8);
    Record q = p;
    // Three colours for two areas are accepted and the third has no area to go to. "red" is drawn
    // with the opacity of the record, which gives #ff0000cc.
    q.insert("fc", List{"red", "blue", "green"});
    q.insert("edgewidth", 2.0);
    ASSERT_TRUE(el->parmsetter(q));
    EXPECT_EQ(plot::to_hex(el->artist()[0]->get_facecolors().front(), true), "#ff0000cc");
    EXPECT_DOUBLE_EQ(el->artist()[1]->get_linewidths().front(), 2.0);
    Record shorter = q;
    // One label for two areas leaves the second without a name, so this record is refused.
    shorter.insert("label", List{"a"});
    EXPECT_FALSE(el->parmsetter(shorter));
    EXPECT_EQ(el->plotparm(), q);
    std::unique_ptr<WindowGuard> back;
    auto loaded = reopened<VlmStackPg>(back, "stack0");
    ASSERT_TRUE(loaded);
    // The colour list comes back with its third entry, as it was applied.
    EXPECT_EQ(loaded->plotparm(), q);
    EXPECT_EQ(plot::to_hex(loaded->artist()[0]->get_facecolors().front(), true), "#ff0000cc");
}

TEST_F(DistFigure, TheEditorsOfBarsPiesAndAreasApplyWhatTheyShow)
{
    auto bars = std::make_shared<VlmBarpatch>("barpatch1", categories({{1, 2, 3}, {3, 2, 1}}), ax0, false, "vertical",
                                              QStringList{"a", "b"}, QStringList{"x", "x"});
    bars->create();
    w->addartist(ax0, bars);
    // The dialog is reached as a user would reach it, by a double click on the element, so this
    // route is tested together with the editor.
    auto *d = openByDoubleClick(*w, "ax0", "barpatch1");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "barpatch1 Parameter Setting");
    auto *be = qobject_cast<figureeditwidget::BarPatchSetsEditer *>(d->setwidget);
    ASSERT_TRUE(be);
    // Edits of two series are both kept.
    be->fccolor->setColor(Value("#00ff00ff"));
    // Changing the series loads other settings into the same fields. The colour set for rect0 has
    // to be stored at this moment, or the change would overwrite it before Apply.
    be->comboBox_series->setCurrentText("rect1");
    be->barwidth->setValue(0.1);
    d->apply();
    // The edit made before the series was changed and the one made after it both arrive, each on
    // its own series.
    EXPECT_EQ(plot::to_hex(bars->artist()[0]->patches[0]->get_facecolor(), true), "#00ff00ff");
    EXPECT_DOUBLE_EQ(bars->artist()[1]->patches[0]->get_width(), 0.1);
    d->reject();

    auto area = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1}, Columns{{1, 2}, {2, 1}}, ax1, QStringList{"a", "b"});
    area->create();
    w->addartist(ax1, area);
    auto *editor = qobject_cast<figureeditwidget::KDEPolygonEditor *>(area->getuiparmsetter());
    ASSERT_TRUE(editor);
    // This editor isn't placed in a dialog, so the test takes ownership of it and deletes it at
    // the end.
    std::unique_ptr<QWidget> owned(editor);
    // The editor is never shown here, so isVisible would be false for any of its fields.
    // isVisibleTo tells whether the box would appear once the editor is shown.
    EXPECT_FALSE(editor->comboBox_method->isVisibleTo(editor));   // no bandwidth for areas
    // The area names stand in one field, joined by commas, and are separated again when the text
    // is edited.
    EXPECT_EQ(editor->lineEdit->text(), "a,b");
    EXPECT_EQ(editor->readsetting(), area->plotparm());
    editor->lineEdit->setText("first,second");
    area->applyset(editor->readsetting(), false);
    EXPECT_EQ(area->artist()[0]->get_label(), "first");
}

// Layer names holding a comma (a column "Na, mM") come back from the settings dialog as
// they were while the label text is left as shown; typed anew, the text is split at
// its commas.
TEST_F(DistFigure, AnAreaNameWithACommaSurvivesItsDialog)
{
    auto area = std::make_shared<VlmStackPg>("stack0", std::vector<double>{0, 1, 2}, Columns{{1, 2, 3}, {2, 1, 0}}, ax0,
                                             QStringList{"Na, mM", "K"});
    area->create();
    w->addartist(ax0, area);
    auto *d = openByDoubleClick(*w, "ax0", "stack0");
    ASSERT_TRUE(d);
    auto *editor = qobject_cast<figureeditwidget::KDEPolygonEditor *>(d->setwidget);
    ASSERT_TRUE(editor);
    // The joined text has two commas for two names, so splitting it would give three. The original
    // names must therefore be kept beside the text.
    EXPECT_EQ(editor->lineEdit->text(), "Na, mM,K");
    // A change in another field, so that the settings are applied while the label text is still as
    // it was shown.
    editor->edgewidth->setValue(2.5);
    d->apply();
    EXPECT_EQ(area->plotparm().at("label"), (List{"Na, mM", "K"}));
    EXPECT_EQ(area->artist()[1]->get_label(), "K");
    EXPECT_DOUBLE_EQ(area->artist()[1]->get_linewidths().front(), 2.5);
    // One character typed at the end makes the text "Na, mM,K2" differ from what was shown, and
    // from then on the text itself is what counts.
    QTest::keyClicks(editor->lineEdit, "2");
    d->accept();
    // The text is split at both commas into three names, and the space after the first comma stays
    // part of the second name.
    EXPECT_EQ(area->plotparm().at("label"), (List{"Na", " mM", "K2"}));
    // There are two areas for three names, so the second area takes " mM" and "K2" stays unused.
    EXPECT_EQ(area->artist()[1]->get_label(), " mM");
}

TEST_F(DistFigure, ABarWidthTheBoxCannotShowIsKeptUntilEdited)
{
    // Bars at numeric X values are as wide as the X spacing allows, which the width box
    // may show rounded or cut: an Apply of another field keeps the bars as wide as they
    // were, an edited width gives what the box shows.
    const struct {
        // Two series share the smallest gap between the x values, so the expected width is half of
        // it: 0.0003 / 2 = 0.00015, 5000 / 2 = 2500 and 0.123456 / 2 = 0.061728.
        std::vector<double> x;
        double width;
    } cases[] = {{{0, 0.0003, 0.0006}, 0.00015}, {{0, 5000, 10000}, 2500}, {{1, 1.123456, 1.246912}, 0.061728}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The bar sets of all cases are added to the same axes, so each needs its own name for the
        // double click to find it.
        const QString name = QStringLiteral("bars%1").arg(n++);
        auto bars = std::make_shared<VlmBarpatch>(name, numbers(c.x, {{1, 2, 3}, {3, 2, 1}}), ax0, false, "vertical",
                                                  QStringList{"a", "b"}, QStringList{"x", "x"});
        bars->create();
        w->addartist(ax0, bars);
        auto *d = openByDoubleClick(*w, "ax0", name);
        ASSERT_TRUE(d);
        auto *be = qobject_cast<figureeditwidget::BarPatchSetsEditer *>(d->setwidget);
        ASSERT_TRUE(be);
        be->fccolor->setColor(Value("#00ff0080"));
        // Leaving the first series and later applying both reads the form each time, which is
        // where a rounded or cut width could replace the real one.
        be->comboBox_series->setCurrentText("rect1");
        be->fccolor->setColor(Value("none"));
        d->apply();
        // The tolerance grows with the width, so that 0.00015 is checked as strictly as 2500. A
        // fixed tolerance would be far too loose for one or too tight for the other.
        for (const plot::BarContainer *bc : bars->artist())
            for (const plot::Rectangle *r : bc->patches) EXPECT_NEAR(r->get_width(), c.width, 1e-12 * c.width);
        EXPECT_EQ(plot::to_hex(bars->artist()[0]->patches[0]->get_facecolor(), true), "#00ff0080");
        // The colour "none" is drawn as a fully transparent face.
        EXPECT_EQ(bars->artist()[1]->patches[0]->get_facecolor().a, 0.0);
        // Edited, the width is the box's.
        be->barwidth->setValue(0.5);
        d->apply();
        // The second series is still the one selected, so the edited width belongs to it.
        EXPECT_DOUBLE_EQ(bars->artist()[1]->patches[0]->get_width(), 0.5);
        // The first series was not edited and keeps its exact width, even though a width was
        // entered for the other one.
        EXPECT_NEAR(bars->artist()[0]->patches[0]->get_width(), c.width, 1e-12 * c.width);
        d->reject();
        // Lets the events posted by closing the dialog run before the next case opens its own.
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace velmora::vlmfig::test
