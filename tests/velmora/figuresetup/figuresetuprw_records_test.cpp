// Axes, face and axis records: read from drawn axes, written to JSON and back,
// applied, and compared with what the axes then draws.
#include "setupfixture.h"

#include "velmora/apps/visualization/vlmfig/base/tickformatter.h"

#include "core/errors.h"
#include "core/json.h"
#include "plot/legend.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora::vlmfig::test {
namespace {

// Writes the record to JSON text and parses it again. Tests compare the result with identical(),
// so a number, flag or nested list that changed on the way would show.
Record viaJson(const Record &r)
{
    return json::readRecord(json::write(Value(r)));
}

// Gives the label texts in tick order. A blanked label stays in the list as an empty string, so
// positions match the ticks and a test can count the blanks.
QStringList tickLabels(plot::Axes *ax, bool x = true)
{
    QStringList out;
    for (plot::Text *t : x ? ax->get_xticklabels() : ax->get_yticklabels()) out << t->get_text();
    return out;
}

// Returns a reference into axrec, so the record has to outlive it. Where the argument is a
// temporary, as with a get_axparm call passed in directly, callers copy the result into a Record
// within the same statement; a reference held there would dangle.
const Record &part(const Record &axrec, const char *key)
{
    return axrec.at(QLatin1String(key)).toRecord();
}

// Pins what a read gives when nothing has been set on the axes, and that the read has a side
// effect on the model.
TEST(FigureSetupAxesRecord, DefaultReadOfALinearAxes)
{
    GridFigure g(1, 1);
    const Record rec = g.model->get_axparm(g.ax(0));
    EXPECT_EQ(rec.keys(), (QStringList{"type", "faceparm", "xaxisparm", "yaxisparm"}));
    // get_axparm does more than return the record: it also stores it under the axes' name. Later
    // tests depend on this, because axsetter compares what it is given with that stored record.
    EXPECT_TRUE(g.model->axesparm("ax0").toRecord().identical(rec));
    const Record &x = part(rec, "xaxisparm");
    EXPECT_EQ(x.size(), 33);
    EXPECT_EQ(x.keys().front(), "xlabel");
    EXPECT_EQ(x.at("xlocator"), Value("AutoLocator"));
    EXPECT_EQ(x.at("xlctvalue"), Value(Record{}));
    EXPECT_EQ(x.at("xfmt"), Value("ScalarFormatter"));
    EXPECT_EQ(x.at("xmlocator"), Value("NullLocator"));
    // The minor locator is null, so no minor ticks are drawn, yet the minor keys still hold usable
    // values and are not left out.
    EXPECT_EQ(x.at("color_minorxt"), Value("black"));
    EXPECT_EQ(x.at("direction_minorxt"), x.at("direction_majorxt"));
    const auto lim = g.ax(0)->get_xlim();
    // The limits are stored as a two-element list, low then high, and not as separate keys.
    EXPECT_EQ(x.at("xlim"), Value(List{lim.first, lim.second}));
    const Record &y = part(rec, "yaxisparm");
    EXPECT_EQ(y.keys().front(), "ylabel");
    EXPECT_EQ(y.keys().back(), "color_ytl");
    const Record &f = part(rec, "faceparm");
    EXPECT_EQ(f.size(), 38);
    // Seven keys, "title" to "axfc", come first, so the slice from index 7 starts at the aspect
    // pair and runs through the bottom spine.
    EXPECT_EQ(f.keys().mid(7, 6), (QStringList{"aspecttype", "aspectvalue", "bottomwidth", "bottomcolor", "bottomVis",
                                               "bottomloc"}));
    EXPECT_EQ(f.at("aspecttype"), Value("auto"));
    EXPECT_EQ(f.at("lengedShow"), Value(false));   // no legend drawn
    // The legend keys carry values even with no legend drawn, so "lengedShow" can be switched on
    // in the record without adding other keys.
    EXPECT_EQ(f.at("fontname_lg"), Value("Times New Roman"));
    EXPECT_EQ(f.at("lgframeon"), Value(true));
}

// The keys of the stored records, in the order figure files hold them.
TEST(FigureSetupAxesRecord, DefaultRecordsHoldTheStoredKeysInOrder)
{
    // QStringList compares element by element, so a moved key fails as surely as a lost one. The
    // spelling counts too, since records are read and edited by these exact strings. There are 33
    // keys here, 33 for y and 38 for the face, the sizes the default read gives.
    const QStringList xKeys{
        "xlabel",           "xlabelloc",      "pad_xl",         "fontname_xl",      "fontstyle_xl",
        "fontweight_xl",    "fontsize_xl",    "fontcolor_xl",   "xlim",             "xaxisPos",
        "xlocator",         "xlctvalue",      "xmlocator",      "xmlctvalue",       "xfmt",
        "xfmtvalue",        "fontname_xtl",   "fontstyle_xtl",  "fontweight_xtl",   "fontsize_xtl",
        "prefix_xtl",       "suffix_xtl",     "direction_majorxt", "length_majorxt", "width_majorxt",
        "color_majorxt",    "pad_majorxt",    "direction_minorxt", "length_minorxt", "width_minorxt",
        "color_minorxt",    "xtl_deg",        "color_xtl"};
    const QStringList yKeys{
        "ylabel",           "ylabelloc",      "pad_yl",         "fontname_yl",      "fontstyle_yl",
        "fontweight_yl",    "fontsize_yl",    "fontcolor_yl",   "ylim",             "yaxisPos",
        "ylocator",         "ylctvalue",      "ymlocator",      "ymlctvalue",       "yfmt",
        "yfmtvalue",        "fontname_ytl",   "fontstyle_ytl",  "fontweight_ytl",   "fontsize_ytl",
        "prefix_ytl",       "suffix_ytl",     "direction_majoryt", "length_majoryt", "width_majoryt",
        "color_majoryt",    "pad_majoryt",    "direction_minoryt", "length_minoryt", "width_minoryt",
        "color_minoryt",    "ytl_deg",        "color_ytl"};
    const QStringList faceKeys{
        "title",       "titleColor",   "fontname_tl",  "fontstyle_tl", "fontweight_tl", "fontsize_tl", "axfc",
        "aspecttype",  "aspectvalue",  "bottomwidth",  "bottomcolor",  "bottomVis",     "bottomloc",   "topwidth",
        "topcolor",    "topVis",       "toploc",       "leftwidth",    "leftcolor",     "leftVis",     "leftloc",
        "rightwidth",  "rightcolor",   "rightVis",     "rightloc",     "lengedShow",    "lengedloc",   "lgframeon",
        "fontname_lg", "fontstyle_lg", "fontweight_lg", "fontsize_lg", "lgcolor",       "lgncol",      "gridshow",
        "gridlw",      "gridls",       "gridlc"};
    GridFigure g(1, 1);
    const Record rec = g.model->get_axparm(g.ax(0));
    EXPECT_EQ(part(rec, "xaxisparm").keys(), xKeys);
    EXPECT_EQ(part(rec, "yaxisparm").keys(), yKeys);
    EXPECT_EQ(part(rec, "faceparm").keys(), faceKeys);
    // With a legend drawn the face record keeps its keys and their order.
    g.ax(0)->plot({0.0, 1.0}, {0.0, 1.0}, {}, Record{{"label", "a"}});
    // The legend is made after the line because it takes its entry from the line's label.
    g.ax(0)->legend();
    // Asserted first, so that the key comparison after it really covers an axes with a legend.
    ASSERT_TRUE(g.model->get_axfaceparm(g.ax(0)).at("lengedShow").toBool());
    EXPECT_EQ(g.model->get_axfaceparm(g.ax(0)).keys(), faceKeys);
}

// With autoFlags the reader picks the parts from the way the axes is tied to others: a part that
// belongs to the partner is left out, so that it is not recorded twice.
TEST(FigureSetupAxesRecord, AutoFlagsDropWhatAPartnerOwns)
{
    plot::Figure fig;
    FigureSetupRw m(&fig);
    plot::Axes *a = fig.add_subplot(1, 2, 1);
    // The first axes is passed as the partner for x and none is given for y, so this one owns its
    // face and its y axis but not its x axis.
    plot::Axes *shared = fig.add_subplot(fig.add_gridspec(1, 2)->cell(1), {}, a, nullptr);
    m.addaxs(a, "ax0");
    m.addaxs(shared, "ax1");
    // The twin is named after its parent and the axis they share: "ax0" with "x" gives
    // "ax0_twinx", which shares x and so has just a y axis of its own.
    m.add_twinax("ax0", "x");
    m.add_twinax("ax0", "y");
    const AxParmParts autoParts{.autoFlags = true};
    // A twin drops the face part as well as the shared axis, while the axes that merely shares x,
    // checked below, keeps its face.
    EXPECT_EQ(m.get_axparm(m.axes("ax0_twinx"), autoParts).keys(), (QStringList{"type", "yaxisparm"}));
    EXPECT_EQ(m.get_axparm(m.axes("ax0_twiny"), autoParts).keys(), (QStringList{"type", "xaxisparm"}));
    EXPECT_EQ(m.get_axparm(shared, autoParts).keys(), (QStringList{"type", "faceparm", "yaxisparm"}));
    // Without autoFlags the same twin gives the face and both axes, whoever owns them.
    EXPECT_EQ(m.get_axparm(m.axes("ax0_twinx")).keys(), (QStringList{"type", "faceparm", "xaxisparm", "yaxisparm"}));
    // z is read for 3-D axes only.
    EXPECT_EQ(m.get_axparm(a, {.zaxis = true}).keys(), (QStringList{"type", "faceparm", "xaxisparm", "yaxisparm"}));
}

// When a record is passed in, addaxparm stores it as it stands. The unknown key survives and
// autoFlags takes nothing away, which shows that the axes is not read.
TEST(FigureSetupAxesRecord, GivenRecordIsStoredUnread)
{
    GridFigure g(1, 1);
    const Record r{{"type", "default"}, {"anything", 1}};
    g.model->addaxparm(g.ax(0), r, {.autoFlags = true});
    EXPECT_TRUE(g.model->axesparm("ax0").toRecord().identical(r));
}

// Refreshing limits must touch just the "xlim" and "ylim" entries of parts the stored record
// already has, and must not create a record or a part.
TEST(FigureSetupAxesRecord, LimitsAreRefreshedInPlace)
{
    GridFigure g(1, 1);
    g.model->updateaxlim("ax0");   // no record yet: nothing happens
    EXPECT_TRUE(g.model->axesparm("ax0").isNull());
    // Read without y, so the stored record has no "yaxisparm". The y limits are changed below as
    // well, to show that the refresh does not bring that part in.
    g.model->get_axparm(g.ax(0), {.yaxis = false});
    g.ax(0)->set_xlim(-3.0, 7.0);
    g.ax(0)->set_ylim(-1.0, 1.0);
    g.model->updateallaxlim();
    const Record &rec = g.model->axesparm("ax0").toRecord();
    EXPECT_EQ(part(rec, "xaxisparm").at("xlim"), Value(List{-3.0, 7.0}));
    EXPECT_FALSE(rec.contains("yaxisparm"));
    // A name the model does not know is an error, unlike a known axes that has no record yet,
    // which is passed over.
    EXPECT_THROW(g.model->updateaxlim("nope"), KeyError);
}

// --- round trips: read, JSON, apply to a figure drawn the same way, read again

using Setup = std::function<void(plot::Axes *)>;

// One way of dressing an axes. The setup runs on axes that already hold the lines of drawBase, and
// the name labels the failure through SCOPED_TRACE.
struct RoundTrip {
    const char *name;
    Setup setup;
    // Whether the record says all of it: a side the record cannot name ("unknown")
    // is left as it is, so only the same axes shows it again.
    bool complete = true;
};

// Each row reaches a different branch of reading and writing: spine positions, scales, locators,
// formatters, tick sides, aspect. A new kind of setting that records should hold needs a row here.
const RoundTrip kRoundTrips[] = {
    {"plain", [](plot::Axes *) {}},
    {"labels and title",
     [](plot::Axes *ax) {
         ax->set_title("Current", Record{{"size", 14}, {"weight", "bold"}});
         ax->set_xlabel("Time (s)");
         ax->set_ylabel("I (nA)", Record{{"style", "italic"}});
     }},
    {"legend and grid",
     [](plot::Axes *ax) {
         ax->legend(Record{{"loc", "upper left"}, {"ncol", 2}});
         // The colour has four components, so the grid's opacity of 0.5 has to survive the trip
         // along with its red, green and blue.
         ax->grid(true, "major", "both", Record{{"color", List{0.2, 0.3, 0.4, 0.5}}, {"linestyle", ":"}});
     }},
    {"spines",
     [](plot::Axes *ax) {
         ax->spines["top"]->set_visible(false);
         // The spine positions come in two shapes, a list of type and amount here and a bare word
         // for the bottom spine, and both must read back in a form the writer accepts.
         ax->spines["left"]->set_position(List{"outward", 10.0});
         ax->spines["bottom"]->set_position("zero");
         ax->spines["right"]->set_linewidth(2.5);
     }},
    {"log y", [](plot::Axes *ax) { ax->set_yscale("log"); }},
    {"symlog x", [](plot::Axes *ax) { ax->set_xscale("symlog", Record{{"linthresh", 0.5}}); }},
    {"fixed ticks",
     [](plot::Axes *ax) { ax->set_xticks({0.0, 1.0, 2.0}, QStringList{"zero", "one", "two"}); }},
    {"fixed ticks labelled on both sides",
     [](plot::Axes *ax) {
         // Fixed names together with labels on the right as well: the names are recorded, but the
         // two-sided labelling is not, so this row is checked on its own axes alone.
         ax->set_yticks({1.0, 2.0}, QStringList{"low", "high"});
         ax->tick_params("y", Record{{"labelright", true}});
     },
     false},
    {"multiple and percent",
     [](plot::Axes *ax) {
         // A tick at each multiple of 0.5 on x. On y, 4.0 stands for 100 % and one decimal is
         // shown, so a tick at 1 reads 25.0%.
         ax->xaxis->set_major_locator(std::make_unique<plot::MultipleLocator>(0.5));
         ax->yaxis->set_major_formatter(std::make_unique<plot::PercentFormatter>(4.0, 1));
     }},
    {"max n and str method",
     [](plot::Axes *ax) {
         // The locator's parameters are of mixed kinds, a count and a flag, so JSON has to keep 4
         // a number and true a boolean for the record to stay identical.
         ax->xaxis->set_major_locator(std::make_unique<plot::MaxNLocator>(Record{{"nbins", 4}, {"integer", true}}));
         ax->xaxis->set_major_formatter(std::make_unique<plot::StrMethodFormatter>("{x:.2f} s"));
     }},
    {"no ticks", [](plot::Axes *ax) { ax->xaxis->set_major_locator(std::make_unique<plot::NullLocator>()); }},
    {"ticks on top", [](plot::Axes *ax) { ax->xaxis->tick_top(); }},
    {"ticks on both sides", [](plot::Axes *ax) { ax->xaxis->set_ticks_position("both"); }},
    {"labels on both sides", [](plot::Axes *ax) { ax->tick_params("y", Record{{"labelright", true}}); }, false},
    {"aspect", [](plot::Axes *ax) { ax->set_aspect(2.0); }},
};

// The data is positive throughout, so the log row can show it, and the two labelled lines give the
// legend rows their entries. Source and target must both be drawn by this function, since limits
// and ticks depend on the data.
void drawBase(plot::Axes *ax)
{
    ax->plot({0.2, 1, 2}, {1, 3, 2}, {}, Record{{"label", "a"}});
    ax->plot({0.2, 1, 2}, {2, 1, 3}, {}, Record{{"label", "b"}});
}

// Checks two things for each row: writing a record back onto its own axes changes nothing, and
// writing it onto a plainly drawn axes reproduces the dressed one.
TEST(FigureSetupAxesRecord, RecordsSurviveJsonAndApplication)
{
    for (const RoundTrip &t : kRoundTrips) {
        SCOPED_TRACE(t.name);
        plot::Figure src;
        FigureSetupRw ms(&src);
        plot::Axes *a = src.add_subplot();
        drawBase(a);
        t.setup(a);
        ms.addaxs(a, "ax0");
        const Record first = ms.get_axparm(a);
        const Record stored = viaJson(first);
        // A record altered by JSON would make the later comparisons meaningless, so the test stops
        // here if it differs.
        ASSERT_TRUE(stored.identical(first));
        // setaxparm is used because axsetter would compare with the record that get_axparm has
        // just stored, find it equal and write nothing.
        ms.setaxparm(a, stored);   // every part written, onto the same axes
        EXPECT_TRUE(ms.get_axparm(a).identical(first));
        if (!t.complete) continue;

        // Applied to a figure drawn without the setup, as a figure file is re-applied.
        plot::Figure dst;
        FigureSetupRw md(&dst);
        plot::Axes *b = dst.add_subplot();
        drawBase(b);
        md.addaxs(b, "ax0");
        // The second model has not read its axes yet, so there is no stored record to equal this
        // one and axsetter really writes it.
        md.axsetter(stored, "ax0");
        const Record again = md.get_axparm(b);
        EXPECT_TRUE(again.identical(first)) << again.repr().toStdString() << "\n" << first.repr().toStdString();
        // The records could agree while the drawing does not, so the label texts of both axes are
        // compared as well.
        EXPECT_EQ(tickLabels(b), tickLabels(a));
        EXPECT_EQ(tickLabels(b, false), tickLabels(a, false));
        EXPECT_NO_THROW(dst.render_image(40));
    }
}

// Stacked axes sharing x (each with its own record) share their ticks: ticks applied
// to one are in the records of all, so the records applied in turn again, as a figure
// file is read back, keep them (the last record's automatic ticks took them back).
TEST(FigureSetupAxesRecord, TicksOfASharedAxisStayWhenTheSiblingsRecordsApplyAgain)
{
    // Both figures have to be built the same way, as records are matched to axes by name: "ax0" is
    // the bottom axes and "ax1" the top one, which takes its x axis from the bottom.
    auto build = [](plot::Figure &fig, FigureSetupRw &m) {
        plot::Axes *bottom = fig.add_subplot(2, 1, 2);
        plot::Axes *top = fig.add_subplot(fig.add_gridspec(2, 1)->cell(0), {}, bottom, nullptr);
        drawBase(bottom);
        drawBase(top);
        m.addaxs(bottom, "ax0");
        m.addaxs(top, "ax1");
    };
    plot::Figure src;
    FigureSetupRw ms(&src);
    build(src, ms);
    // Called without a record, addaxparm reads the axes and stores the result. Both axes need a
    // stored record before the edit, since the test looks at what the edit of "ax0" does to that
    // of "ax1".
    for (const auto &[name, ax] : ms.axs()) ms.addaxparm(ax);
    Record parm = ms.axesparm("ax0").toRecord();
    // This is a copy, so it has to be inserted into parm again after the edits; changing it alone
    // would leave parm as it was.
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xlocator", "MultipleLocator");
    x.insert("xlctvalue", Record{{"base", 0.25}});
    x.insert("xfmt", "StrMethodFormatter");
    x.insert("xfmtvalue", Record{{"fmt", "{x:.2f} s"}});
    parm.insert("xaxisparm", x);
    ms.axsetter(parm, "ax0");
    // Nothing was applied to "ax1" itself. Its record holds the new locator and format because
    // applying "ax0" also renewed the ticks in the record of the axes that shares them.
    const Record topX = part(ms.axesparm("ax1").toRecord(), "xaxisparm");
    EXPECT_EQ(topX.at("xlocator"), Value("MultipleLocator"));
    EXPECT_EQ(topX.at("xfmtvalue"), Value(Record{{"fmt", "{x:.2f} s"}}));
    EXPECT_TRUE(topX.at("xlim") == part(ms.axesparm("ax1").toRecord(), "xaxisparm").at("xlim"));

    plot::Figure dst;
    FigureSetupRw md(&dst);
    build(dst, md);
    md.axsetter(viaJson(ms.axesparm("ax0").toRecord()), "ax0");
    md.axsetter(viaJson(ms.axesparm("ax1").toRecord()), "ax1");
    for (const char *n : {"ax0", "ax1"}) {
        SCOPED_TRACE(n);
        plot::Axes *b = md.axes(n);
        EXPECT_EQ(b->xaxis->get_major_locator()->class_name(), "MultipleLocator");
        EXPECT_EQ(b->xaxis->get_major_formatter()->class_name(), "StrMethodFormatter");
    }
    EXPECT_EQ(tickLabels(md.axes("ax0")), tickLabels(ms.axes("ax0")));
    // Guards against both figures being wrong in the same way: with a step of 0.25 there is a tick
    // at 0.5, which "{x:.2f} s" turns into "0.50 s".
    EXPECT_TRUE(tickLabels(md.axes("ax0")).contains("0.50 s"));
}

// The tick marks keep their widths through the record: read as drawn, and drawn
// again so on axes the record is applied to (a figure reopened from its file).
TEST(FigureSetupAxesRecord, TickMarkWidthsAreReadAsDrawnAndDrawnAgain)
{
    struct Case {
        const char *name;
        Record params;   // tick_params of both axes; none: the defaults
        // The widths expected on both axes. A case that sets one kind of tick expects the other to
        // stay at its default, 0.8 for major and 0.6 for minor.
        double major, minor;
    };
    const Case cases[] = {
        {"defaults", Record{}, 0.8, 0.6},
        {"major", Record{{"which", "major"}, {"width", 3.0}}, 3.0, 0.6},
        {"minor", Record{{"which", "minor"}, {"width", 0.25}}, 0.8, 0.25},
        {"both", Record{{"which", "both"}, {"width", 2.0}}, 2.0, 2.0},
    };
    // Measures the mark itself rather than a parameter. Asking for one tick gives a tick object to
    // look at even where the minor locator is null and no minor tick is shown.
    auto widths = [](plot::Axis *a) {
        return std::pair{a->get_major_ticks(1).front()->tick1line->get_markeredgewidth(),
                         a->get_minor_ticks(1).front()->tick1line->get_markeredgewidth()};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plot::Figure src;
        FigureSetupRw ms(&src);
        plot::Axes *a = src.add_subplot();
        drawBase(a);
        // "both" here means the x and y axes; which ticks are changed comes from "which" inside
        // the parameters.
        if (!c.params.empty()) a->tick_params("both", c.params);
        ms.addaxs(a, "ax0");
        const Record stored = viaJson(ms.get_axparm(a));
        for (const char *axis : {"xaxisparm", "yaxisparm"}) {
            // The first letter of the part's name builds the key: "xaxisparm" gives "x", hence
            // "width_majorxt" and "width_minorxt".
            const QString p = QString::fromLatin1(axis).left(1);
            EXPECT_EQ(part(stored, axis).at("width_major" + p + "t"), Value(c.major)) << axis;
            EXPECT_EQ(part(stored, axis).at("width_minor" + p + "t"), Value(c.minor)) << axis;
        }

        plot::Figure dst;
        FigureSetupRw md(&dst);
        plot::Axes *b = dst.add_subplot();
        drawBase(b);
        md.addaxs(b, "ax0");
        md.axsetter(stored, "ax0");
        EXPECT_EQ(widths(b->xaxis.get()), widths(a->xaxis.get()));
        EXPECT_EQ(widths(b->yaxis.get()), widths(a->yaxis.get()));
        // The two comparisons above would also hold if source and target shared the same wrong
        // width, so the target is checked against the case's own numbers too.
        EXPECT_EQ(widths(b->xaxis.get()), std::pair(c.major, c.minor));
    }
}

// --- edits show in what is drawn

TEST(FigureSetupAxesRecord, EditedRecordsChangeTheDrawing)
{
    GridFigure g(1, 1);
    plot::Axes *ax = g.ax(0);
    Record rec = g.model->get_axparm(ax);
    // These are references into rec, so each insert edits the record that is applied below, with
    // no need to put the parts back.
    Record &x = rec["xaxisparm"].record();
    Record &y = rec["yaxisparm"].record();
    Record &f = rec["faceparm"].record();
    x.insert("xlim", List{0.0, 4.0});
    x.insert("xlocator", "MultipleLocator");
    x.insert("xlctvalue", Record{{"base", 0.5}});
    x.insert("xfmt", "StrMethodFormatter");
    x.insert("xfmtvalue", Record{{"fmt", "{x:.1f}"}});
    x.insert("xlabel", "Time");
    x.insert("xaxisPos", "top");
    y.insert("ylocator", "FixedLocator");
    // A default record has no "yticks"; with FixedLocator this key supplies the positions and
    // their names. The null "nbins" means that no tick is thinned out.
    y.insert("yticks", Record{{"ticks", List{1.0, 2.0, 3.0}}, {"labels", List{"lo", "mid", "hi"}}});
    y.insert("ylctvalue", Record{{"nbins", Value()}});
    y.insert("yfmt", "FixedFormatter");
    f.insert("topVis", false);
    f.insert("title", "Edited");
    f.insert("lengedShow", true);
    f.insert("lengedloc", 2);
    f.insert("gridshow", true);
    g.model->axsetter(rec, "ax0");

    EXPECT_EQ(ax->get_xlim(), std::make_pair(0.0, 4.0));
    // The locator's ticks, one step beyond the view on each side, as matplotlib gives them.
    EXPECT_EQ(ax->get_xticks(), (std::vector<double>{-0.5, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5}));
    // The first label belongs to the tick at -0.5, outside the view, so the slice starts at index
    // 1, the tick at 0.
    EXPECT_EQ(tickLabels(ax).mid(1, 3), (QStringList{"0.0", "0.5", "1.0"}));
    EXPECT_EQ(ax->get_xlabel(), "Time");
    EXPECT_EQ(ax->xaxis->get_ticks_position(), "top");
    // The one key "xaxisPos" moves both the ticks and the axis label.
    EXPECT_EQ(ax->xaxis->get_label_position(), "top");
    EXPECT_EQ(ax->get_yticks(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(tickLabels(ax, false), (QStringList{"lo", "mid", "hi"}));
    EXPECT_FALSE(ax->spines["top"]->get_visible());
    EXPECT_EQ(ax->get_title(), "Edited");
    ASSERT_TRUE(ax->get_legend());
    // The entry's text comes from the line on the axes. The face record has keys for the legend's
    // look and place but none for its entries.
    ASSERT_EQ(ax->get_legend()->get_texts().size(), 1u);
    EXPECT_EQ(ax->get_legend()->get_texts()[0]->get_text(), "data");
    EXPECT_EQ(ax->get_legend()->loc_code(), 2);
    EXPECT_TRUE(ax->xaxis->get_gridlines().front()->get_visible());
    // The stored record is the one that was applied, added keys included, and not a fresh read of
    // the axes.
    EXPECT_TRUE(g.model->axesparm("ax0").toRecord().identical(rec));

    // Turning the legend off takes it away.
    f.insert("lengedShow", false);
    // rec now differs from the stored record, which keeps the earlier value although f still
    // points into rec, so the face part is written again.
    g.model->axsetter(rec, "ax0");
    EXPECT_FALSE(ax->get_legend());
}

// Fixed ticks thinned by the record's "nbins" keep the label of each tick, as
// matplotlib 3.6 draws them (set_ticklabels labels fixed ticks by location), and are
// read back so: the labels of the first ticks went to the ticks shown ("b" at 3).
TEST(FigureSetupAxesRecord, FixedTicksThinnedByNbinsKeepTheirLabels)
{
    // The same five named ticks under different limits on how many may be shown, with the ticks
    // and names expected for each limit.
    struct Case {
        Value nbins;
        std::vector<double> ticks;   // shown
        QStringList labels;          // shown, from matplotlib
    };
    // Every ceil(5 / nbins)-th tick is kept, starting at 0. With 2 the step is 3, which leaves 0
    // and 3; with 3 or 4 the step is 2, which leaves 0, 2 and 4. A null limit keeps all five.
    const Case cases[] = {
        {Value(), {0, 1, 2, 3, 4}, {"a", "b", "c", "d", "e"}},
        {2, {0, 3}, {"a", "d"}},
        {3, {0, 2, 4}, {"a", "c", "e"}},
        {4, {0, 2, 4}, {"a", "c", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nbins.repr().toStdString());
        GridFigure g(1, 1);
        plot::Axes *ax = g.ax(0);
        Record rec = g.model->get_axparm(ax);
        Record x;
        // A new record is built because the one read has no "xticks". The keys read are copied in
        // after it, and the inserts that follow replace the values that came with the copy.
        x.insert("xticks", Record{{"ticks", List{0.0, 1.0, 2.0, 3.0, 4.0}}, {"labels", List{"a", "b", "c", "d", "e"}}});
        for (const auto &[k, v] : part(rec, "xaxisparm")) x.insert(k, v);
        // The view holds all five ticks, so a tick that is not shown was dropped by "nbins" and
        // not cut off by the limits.
        x.insert("xlim", List{-0.5, 4.5});
        x.insert("xlocator", "FixedLocator");
        x.insert("xlctvalue", Record{{"nbins", c.nbins}});
        x.insert("xfmt", "FixedFormatter");
        rec.insert("xaxisparm", x);
        g.model->axsetter(rec, "ax0");
        EXPECT_EQ(ax->get_xticks(), c.ticks);
        EXPECT_EQ(tickLabels(ax), c.labels);

        const Record again = part(g.model->get_axparm(ax), "xaxisparm");
        // The read gives the thinned ticks with their own names: for 2, the ticks 0 and 3 with "a"
        // and "d". The ticks left out do not come back, unlike names blanked for lack of room,
        // which the record keeps.
        List ticks, labels;
        for (double t : c.ticks) ticks.push_back(t);
        for (const QString &l : c.labels) labels.push_back(l);
        EXPECT_EQ(again.at("xticks"), Value(Record{{"ticks", ticks}, {"labels", labels}}));
    }
}

// Named ticks too many for their axis are drawn with every k-th name (the others blank
// so that none run together); the record keeps every name, so the same record applied
// again, here or on a wide figure, shows all the names that fit there. A blank drawn
// went into the record before and stood as that tick's name from then on.
TEST(FigureSetupAxesRecord, NamesOfCrowdedFixedTicksAreAllRecorded)
{
    // Sixty ticks named "sample0" to "sample59". The same names are also kept as a List, the form
    // in which a record holds them.
    std::vector<double> ticks;
    QStringList names;
    List stored;
    for (int i = 0; i < 60; ++i) {
        ticks.push_back(i);
        names << QStringLiteral("sample%1").arg(i);
        stored.push_back(names.back());
    }
    auto drawNames = [&](plot::Figure &fig) {
        plot::Axes *ax = fig.add_subplot();
        ax->plot(ticks, ticks);
        ax->set_xticks(ticks, names);
        // Three names on y have room enough, so the same figure also shows that an uncrowded axis
        // is recorded as usual.
        ax->set_yticks({0.0, 30.0, 60.0}, QStringList{"low", "mid", "high"});
        return ax;
    };
    plot::Figure narrow(Record{{"figsize", List{3.0, 2.0}}});
    FigureSetupRw mn(&narrow);
    plot::Axes *a = drawNames(narrow);
    mn.addaxs(a, "ax0");
    (void)narrow.render_image(100);
    // The names are blanked while rendering, which is why the figure is drawn before the record is
    // read. If they all fitted, the checks below would pass without testing anything, so the test
    // stops.
    ASSERT_GT(tickLabels(a).count(QString()), 0) << "the names should be crowded here";
    const Record first = mn.get_axparm(a);
    EXPECT_EQ(part(first, "xaxisparm").at("xticks").toRecord().at("labels"), Value(stored));
    EXPECT_EQ(part(first, "yaxisparm").at("yticks").toRecord().at("labels"), Value(List{"low", "mid", "high"}));

    // Applied again where they were drawn: every name stays in the record.
    mn.setaxparm(a, viaJson(first));
    (void)narrow.render_image(100);
    // Rendering has blanked names again by now, and the read still has to give the first record
    // with nothing lost.
    EXPECT_TRUE(mn.get_axparm(a).identical(first));

    // Applied to a figure wide enough for all of them: all are drawn.
    plot::Figure wide(Record{{"figsize", List{100.0, 2.0}}});
    // The figure is 100 wide where the other was 3, with the same ticks, so just the room for the
    // names differs.
    FigureSetupRw mw(&wide);
    plot::Axes *b = drawNames(wide);
    mw.addaxs(b, "ax0");
    mw.axsetter(viaJson(first), "ax0");
    (void)wide.render_image(100);
    EXPECT_EQ(tickLabels(b), names);
}

// An aspect given as a number goes in under "customed" with its value in "aspectvalue", and comes
// back under a different type name.
TEST(FigureSetupAxesRecord, FaceAspectAndGridColour)
{
    GridFigure g(1, 1);
    plot::Axes *ax = g.ax(0);
    Record rec = g.model->get_axparm(ax);
    Record &f = rec["faceparm"].record();
    f.insert("aspecttype", "customed");
    f.insert("aspectvalue", 2);
    f.insert("gridshow", true);
    f.insert("gridlc", List{0.0, 0.0, 1.0, 0.5});
    g.model->axsetter(rec, "ax0");
    EXPECT_EQ(ax->get_aspect().toDouble(), 2.0);
    const plot::Line2D *grid = ax->yaxis->get_gridlines().front();
    EXPECT_TRUE(grid->get_visible());
    // The fourth component of the grid colour ends up as the line's own alpha, 0.5 here.
    EXPECT_EQ(grid->get_alpha(), std::optional<double>(0.5));
    // In matplotlib lines have zorder 2 by default, so a grid at 1 lies behind the data.
    EXPECT_EQ(grid->get_zorder(), 1.0);
    // A numeric aspect reads as "square".
    EXPECT_EQ(g.model->get_axfaceparm(ax).at("aspecttype"), Value("square"));
}

// The scale has to be put back before the limits are set: -1 cannot be a limit on a log axis, so
// the other order would lose the recorded range.
TEST(FigureSetupAxesRecord, LimitsFollowTheNewScale)
{
    GridFigure g(1, 1);
    plot::Axes *ax = g.ax(0);
    Record rec = g.model->get_axparm(ax);   // a linear y axis
    // Changed after the read, so the record still describes a linear axis. It has no key named for
    // the scale, yet applying it must bring the linear one back.
    ax->set_yscale("log");
    rec["yaxisparm"].record().insert("ylim", List{-1.0, 5.0});
    g.model->setaxparm(ax, rec);
    EXPECT_EQ(ax->get_yscale(), "linear");
    EXPECT_EQ(ax->get_ylim(), std::make_pair(-1.0, 5.0));
}

// axsetter compares each part with the stored record and writes the parts that differ, so changes
// made directly on the axes survive in the others.
TEST(FigureSetupAxesRecord, UnchangedPartsAreNotWrittenAgain)
{
    GridFigure g(1, 1);
    const Record rec = g.model->get_axparm(g.ax(0));
    // Set behind the model's back, as a marker: had the face part been written, the title would be
    // the record's empty one again.
    g.ax(0)->set_title("set by hand");
    g.model->axsetter(rec, "ax0");   // equal to the stored record: nothing is written
    EXPECT_EQ(g.ax(0)->get_title(), "set by hand");
    // A missing part leaves its side alone, and the stored record is the new one.
    Record noX = rec;
    noX.remove("xaxisparm");
    noX["faceparm"].record().insert("title", "T");
    // Another marker. These limits would be overwritten if the x part were taken from the old
    // stored record instead of being left alone.
    g.ax(0)->set_xlim(5.0, 6.0);
    g.model->axsetter(noX, "ax0");
    EXPECT_EQ(g.ax(0)->get_title(), "T");
    EXPECT_EQ(g.ax(0)->get_xlim(), std::make_pair(5.0, 6.0));
    // The new record replaces the stored one as a whole; its parts are not merged, so "xaxisparm"
    // is gone from the store.
    EXPECT_FALSE(g.model->axesparm("ax0").toRecord().contains("xaxisparm"));
}

// --- a record that cannot be applied changes nothing and names its key

struct BadEdit {
    const char *part;
    const char *key;
    Value value;       // null with remove: the key is taken out
    bool remove;
    // This can differ from the key that was edited, since the trouble may lie in a parameter: the
    // "ylocator" row expects "ylctvalue" and the "yfmt" row expects "fmt".
    const char *named;  // text the error names
};

// Applying is all or nothing. Each row spoils one key in a record that also holds good changes,
// then checks the error text, the axes and the stored record.
TEST(FigureSetupAxesRecord, BadRecordsChangeNothing)
{
    // The rows cover wrong length, wrong type, an absent key, an unknown name and a value out of
    // range. Names are matched by exact case, so "autolocator" is refused where "AutoLocator" is a
    // known one.
    const BadEdit edits[] = {
        {"xaxisparm", "xlim", List{0.0}, false, "xlim"},
        {"xaxisparm", "xlim", List{"a", "b"}, false, "xlim"},
        {"xaxisparm", "fontsize_xl", "12", false, "fontsize_xl"},   // text, not a number
        {"xaxisparm", "xaxisPos", Value(), true, "xaxisPos"},
        {"xaxisparm", "xlocator", "IndexLocator", false, "xlocator"},
        {"xaxisparm", "xlocator", "autolocator", false, "xlocator"},
        {"yaxisparm", "ylocator", "LinearLocator", false, "ylctvalue"},   // with numticks below
        {"yaxisparm", "yfmt", "StrMethodFormatter", false, "fmt"},
        {"yaxisparm", "color_ytl", "notacolour", false, "color_ytl"},
        {"faceparm", "lengedloc", 42, false, "lengedloc"},
        {"faceparm", "bottomloc", List{"sideways", 1.0}, false, "bottomloc"},
        {"faceparm", "gridshow", Value(), true, "gridshow"},
        {"faceparm", "axfc", List{1.0, 2.0}, false, "axfc"},
    };
    for (const BadEdit &e : edits) {
        SCOPED_TRACE(std::string(e.part) + " " + e.key);
        GridFigure g(1, 1);
        plot::Axes *ax = g.ax(0);
        const Record before = g.model->get_axparm(ax);
        Record rec = before;
        // Changes ahead of the bad one, which must not stay applied either.
        rec["faceparm"].record().insert("title", "changed");
        // With the title, this puts a good change in both the face and the x part, so a writer
        // that stops halfway through the parts would leave a trace.
        rec["xaxisparm"].record().insert("xlabel", "changed");
        Record &p = rec[QLatin1String(e.part)].record();
        if (e.remove)
            p.remove(QLatin1String(e.key));
        else
            p.insert(QLatin1String(e.key), e.value);
        // Three rows need a second value to be bad at all. A legend's place matters once the
        // legend is shown, and the locator and formatter names are valid in themselves, so their
        // parameters are what must be refused.
        if (QLatin1String(e.key) == QLatin1String("lengedloc")) p.insert("lengedShow", true);
        if (QLatin1String(e.key) == QLatin1String("ylocator")) p.insert("ylctvalue", Record{{"numticks", 1000000000}});
        if (QLatin1String(e.key) == QLatin1String("yfmt")) p.insert("yfmtvalue", Record{{"fmt", "{x:99999.3f}"}});
        try {
            g.model->axsetter(rec, "ax0");
            ADD_FAILURE() << "applied";
        } catch (const Error &err) {
            EXPECT_TRUE(err.message().contains(QLatin1String(e.named))) << err.message().toStdString();
        }
        EXPECT_EQ(ax->get_title(), "");
        EXPECT_EQ(ax->get_xlabel(), "");
        // The stored record has to be checked before the next line, because get_axparm stores what
        // it reads and would hide a wrong record left by axsetter.
        EXPECT_TRUE(g.model->axesparm("ax0").toRecord().identical(before));
        EXPECT_TRUE(g.model->get_axparm(ax).identical(before));
    }
}

// What the writer reads: the tick-label font only where the axis has tick labels, and
// the legend and grid switches by their truth value.
TEST(FigureSetupAxesRecord, TheWriterReadsWhatTheAxesNeeds)
{
    const QStringList tickFont{"fontname_xtl", "fontstyle_xtl", "fontweight_xtl", "fontsize_xtl"};
    {   // no tick labels once the locator is null: the record needs no tick-label font
        GridFigure g(1, 1);
        Record rec = g.model->get_axparm(g.ax(0));
        Record &x = rec["xaxisparm"].record();
        // With no locations there are no labels to style, so removing the four font keys must not
        // stop the label "Time" from being applied.
        x.insert("xlocator", "NullLocator");
        x.insert("xlabel", "Time");
        for (const QString &k : tickFont) x.remove(k);
        g.model->axsetter(rec, "ax0");
        EXPECT_TRUE(g.ax(0)->get_xticklabels().empty());
        EXPECT_EQ(g.ax(0)->get_xlabel(), "Time");
    }
    {   // an axis with tick labels needs it: refused, and nothing changed
        GridFigure g(1, 1);
        const Record before = g.model->get_axparm(g.ax(0));
        Record rec = before;
        Record &x = rec["xaxisparm"].record();
        x.insert("xlabel", "Time");
        // A single font key taken away is enough for a refusal here, and the new label set beside
        // it must not reach the axes.
        x.remove("fontsize_xtl");
        EXPECT_THROW(g.model->axsetter(rec, "ax0"), Error);
        EXPECT_EQ(g.ax(0)->get_xlabel(), "");
        EXPECT_TRUE(g.model->get_axparm(g.ax(0)).identical(before));
    }
    {   // 1 and 0 in place of true and false
        GridFigure g(1, 1);
        Record rec = g.model->get_axparm(g.ax(0));
        Record &f = rec["faceparm"].record();
        f.insert("lengedShow", 1);
        f.insert("gridshow", 1);
        g.model->axsetter(rec, "ax0");
        ASSERT_TRUE(g.ax(0)->get_legend());
        EXPECT_TRUE(g.ax(0)->xaxis->get_gridlines().front()->get_visible());
        // f still refers to the part inside rec, so the same record is changed and applied again;
        // 0 must take away what 1 brought.
        f.insert("lengedShow", 0);
        f.insert("gridshow", 0);
        g.model->axsetter(rec, "ax0");
        EXPECT_FALSE(g.ax(0)->get_legend());
        EXPECT_FALSE(g.ax(0)->xaxis->get_gridlines().front()->get_visible());
    }
}

// Every key of a read record given every kind of wrong value: the record applies or
// is refused whole, never half.
TEST(FigureSetupAxesRecord, AnyWrongValueAppliesWholeOrNotAtAll)
{
    // One value of each kind: null, text, a huge negative number, an empty list, an empty record,
    // a flag and a list of numbers. Some are right for some keys, so a case may apply as well as
    // be refused.
    const Value wrong[] = {Value(), Value("x"), Value(-1e308), Value(List{}), Value(Record{}), Value(true),
                           Value(List{1.0, 2.0, 3.0})};
    GridFigure probe(1, 1);
    probe.ax(0)->legend();
    const Record base = probe.model->get_axparm(probe.ax(0));
    int refused = 0, applied = 0;
    for (const char *partKey : {"faceparm", "xaxisparm", "yaxisparm"}) {
        for (const QString &key : part(base, partKey).keys()) {
            for (const Value &v : wrong) {
                // Each case gets its own figure, since a value that applies would change the
                // starting point of the next one. That makes 104 keys times 7 values, 728 figures.
                GridFigure g(1, 1);
                g.ax(0)->legend();
                const Record before = g.model->get_axparm(g.ax(0));
                Record rec = before;
                // The title is the witness: it reads "changed" if the record was applied and stays
                // empty if it was refused.
                rec["faceparm"].record().insert("title", "changed");
                rec[QLatin1String(partKey)].record().insert(key, v);
                try {
                    g.model->axsetter(rec, "ax0");
                    ++applied;
                    // When the key under test is the title itself, the wrong value has replaced
                    // the witness, so the text cannot be foretold.
                    if (key != QLatin1String("title")) {
                        EXPECT_EQ(g.ax(0)->get_title(), "changed");
                    }
                } catch (const Error &) {
                    // Just the library's Error counts as a refusal. An exception of another kind
                    // leaves the loop and fails the test.
                    ++refused;
                    EXPECT_EQ(g.ax(0)->get_title(), "") << partKey << " " << key.toStdString() << " " << v.repr().toStdString();
                    EXPECT_TRUE(g.model->get_axparm(g.ax(0)).identical(before))
                        << partKey << " " << key.toStdString() << " " << v.repr().toStdString();
                }
            }
        }
    }
    // Keeps the loop honest: of the 728 cases more than 400 must be refused, so a writer that took
    // nearly everything would fail here even if it never stopped halfway.
    EXPECT_GT(refused, 400);
    EXPECT_GT(applied, 0);   // keys the writer does not read, such as "xmlocator"
}

// Records can come from files, so numbers that would ask for a huge count of ticks or a huge label
// are refused before they are applied.
TEST(FigureSetupAxesRecord, TickCountsAndFormatStringsAreBounded)
{
    struct Case {
        const char *locator;
        Record params;
        bool ok;
    };
    const Case cases[] = {
        {"MultipleLocator", {{"base", 0.25}}, true},
        {"MultipleLocator", {{"base", 1e-9}}, false},   // a billion ticks over the view
        {"MultipleLocator", {{"base", -1.0}}, false},
        {"LinearLocator", {{"numticks", 7}}, true},
        {"LinearLocator", {{"numticks", 5000}}, false},
        {"MaxNLocator", {{"nbins", "auto"}}, true},
        {"MaxNLocator", {{"nbins", 100000}}, false},
        {"LogLocator", {{"base", 1.0}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locator);
        GridFigure g(1, 1);
        Record rec = g.model->get_axparm(g.ax(0));
        rec["xaxisparm"].record().insert("xlocator", c.locator);
        rec["xaxisparm"].record().insert("xlctvalue", c.params);
        // Both outcomes are checked with the same limits in place, so a bound made too strict
        // shows up as well as one made too loose.
        if (c.ok)
            EXPECT_NO_THROW(g.model->axsetter(rec, "ax0"));
        else
            EXPECT_THROW(g.model->axsetter(rec, "ax0"), Error);
    }
    // Accepted forms: a plain field, fill and alignment with width and precision, the tick
    // position beside the value, and doubled braces, which stand for literal ones, with a
    // conversion.
    for (const char *fmt : {"{x}", "{x:>8.3e}", "{pos}: {x:+,.2f}", "{{x}} {x!r}"}) {
        GridFigure g(1, 1);
        Record rec = g.model->get_axparm(g.ax(0));
        rec["xaxisparm"].record().insert("xfmt", "StrMethodFormatter");
        rec["xaxisparm"].record().insert("xfmtvalue", Record{{"fmt", fmt}});
        EXPECT_NO_THROW(g.model->axsetter(rec, "ax0")) << fmt;
        // Labels are formatted when the figure is drawn, so a format that was accepted but cannot
        // be carried out would fail here and not in axsetter.
        EXPECT_NO_THROW(g.fig->render_image(40)) << fmt;
    }
    // Refused are positional fields, attribute access, a field nested in a format, unbalanced
    // braces, an enormous width or precision, and the type codes "d" and "c", which do not fit a
    // floating-point value.
    for (const char *fmt : {"{0}", "{x.real}", "{x:%d}", "{x:.5000f}", "{x", "}", "{x:{pos}}", "{x:1000000d}", "{x:d}",
                            "{x:c}"}) {
        GridFigure g(1, 1);
        Record rec = g.model->get_axparm(g.ax(0));
        rec["xaxisparm"].record().insert("xfmt", "StrMethodFormatter");
        rec["xaxisparm"].record().insert("xfmtvalue", Record{{"fmt", fmt}});
        EXPECT_THROW(g.model->axsetter(rec, "ax0"), ValueError) << fmt;
    }
}

// The factor belongs to each axis's own formatter. Kept in one shared place, the second axis would
// change the labels of the first.
TEST(FigureSetupAxesRecord, ScaleFactorIsKeptPerAxis)
{
    GridFigure g(1, 2);
    for (int i = 0; i < 2; ++i) {
        Record rec = g.model->get_axparm(g.ax(i));
        Record &x = rec["xaxisparm"].record();
        x.insert("xlim", List{0.0, 2.0});
        x.insert("xfmt", "FuncFormatter");
        // A function cannot be written to JSON, so the record holds its name and its parameters,
        // with a factor of 10 for the first axes and 100 for the second.
        x.insert("xfmtvalue", Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", i == 0 ? 10.0 : 100.0}}}});
        g.model->axsetter(rec, g.model->obname(g.ax(i)));
    }
    // The last tick is at the upper limit, 2.0, so the labels are 2.0 times 10 and 2.0 times 100.
    // Both axes are checked after both records were applied.
    EXPECT_EQ(tickLabels(g.ax(0)).last(1), QStringList{"20.0"});
    EXPECT_EQ(tickLabels(g.ax(1)).last(1), QStringList{"200.0"});
    EXPECT_EQ(funcparm().scalfactor, Value(1));   // the shared settings are untouched
    // The factor reads back with the axis, so a figure file keeps it.
    const Record again = g.model->get_xaxisparm(g.ax(0));
    EXPECT_EQ(again.at("xfmtvalue"), Value(Record{{"func", "Scale Factor"}, {"parm", Record{{"scalfactor", 10.0}}}}));
    // A function formatter that cannot be written down reads as func null and stays.
    g.ax(1)->xaxis->set_major_formatter(plot::FuncFormatter::Func([](double, std::optional<int>) { return QStringLiteral("f"); }));
    Record rec = g.model->get_axparm(g.ax(1));
    EXPECT_EQ(part(rec, "xaxisparm").at("xfmtvalue"), Value(Record{{"func", Value()}}));
    // Both the face and the x part are changed, so axsetter has to write the x part too and meets
    // the null function there. It must then keep the formatter in place instead of failing or
    // replacing it.
    rec["faceparm"].record().insert("title", "t");
    rec["xaxisparm"].record().insert("xlabel", "x");
    g.model->axsetter(rec, "ax1");
    EXPECT_EQ(tickLabels(g.ax(1)).first(1), QStringList{"f"});
}

// The names offered here are the ones records store, so each has to be known to the plotting
// engine as well. The engine may know more than these.
TEST(FigureSetupTickTables, NamesAndTheEngineAgree)
{
    const QStringList loc = FigureSetupRw::vlmlocator(), fmt = FigureSetupRw::vlmformatter();
    EXPECT_EQ(loc, (QStringList{"AutoLocator", "LinearLocator", "MultipleLocator", "MaxNLocator", "LogLocator",
                                "SymmetricalLogLocator", "NullLocator", "StrCategoryLocator", "FixedLocator"}));
    EXPECT_EQ(fmt.size(), 11);
    EXPECT_EQ(fmt.front(), "ScalarFormatter");
    EXPECT_EQ(fmt.back(), "FixedFormatter");
    // Called before the engine's names are asked for, because the list includes
    // "StrCategoryLocator", one of the category tickers.
    plot::register_category_tickers();
    const QStringList engineLoc = plot::locator_names(), engineFmt = plot::formatter_names();
    for (const QString &n : loc) EXPECT_TRUE(engineLoc.contains(n)) << n.toStdString();
    for (const QString &n : fmt) EXPECT_TRUE(engineFmt.contains(n)) << n.toStdString();
    // Each read is a new list.
    QStringList changed = FigureSetupRw::vlmlocator();
    changed.removeFirst();
    EXPECT_EQ(FigureSetupRw::vlmlocator().size(), 9);
}

} // namespace
} // namespace velmora::vlmfig::test
