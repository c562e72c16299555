// Axes: autoscaled limits, tick labels and offset texts on real axes, against
// matplotlib 3.6 (tests/plot/plot_reference.py, section "limits"), plus the
// limit, scale, sharing and twin behaviour the figure set-up relies on.
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/patches.h"
#include "plot/text.h"
#include "plot/lines.h"
#include "plot/ticker.h"

#include "core/errors.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace velmora;
using namespace velmora::plot;

namespace {

QString u(const char16_t *s)
{
    return QString::fromUtf16(s);
}

QStringList texts(const std::vector<Text *> &labels)
{
    QStringList out;
    for (Text *t : labels)
        out << t->get_text();
    return out;
}

::testing::AssertionResult near(std::pair<double, double> a, double e0, double e1)
{
    auto ok = [](double x, double e) { return std::abs(x - e) <= 1e-9 * std::max(1.0, std::abs(e)); };
    if (ok(a.first, e0) && ok(a.second, e1))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << a.first << ", " << a.second << "), expected (" << e0 << ", " << e1 << ")";
}

} // namespace

TEST(AxesLimits, AutoscaleTicksAndLabelsMatchMatplotlib)
{
    struct Case {
        const char *name;
        std::function<Axes *(Figure &)> make;
        double x0, x1, y0, y1;
        QStringList xt, yt;
        QString xoff, yoff;
    };
    const QString m = u(u"\u2212");
    const Case cases[] = {
        {"plot", [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 1, 2, 3}, {1, 4, 9, 16}); return a; },
         -0.15000000000000002, 3.15, 0.25, 16.75,
         {m + "0.5", "0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"},
         {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}, "", ""},
        {"bar sticks to zero", [](Figure &f) { auto *a = f.add_subplot(); a->bar({1, 2, 3}, {3, 5, 2}); return a; },
         0.45999999999999996, 3.5400000000000005, 0.0, 5.25,
         {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"}, {"0", "1", "2", "3", "4", "5", "6"}, "", ""},
        {"scatter", [](Figure &f) { auto *a = f.add_subplot(); a->scatter({0.5, 1.5, 2.2}, {10, 20, 15}); return a; },
         0.415, 2.285, 9.5, 20.5,
         {"0.25", "0.50", "0.75", "1.00", "1.25", "1.50", "1.75", "2.00", "2.25", "2.50"},
         {"8", "10", "12", "14", "16", "18", "20", "22"}, "", ""},
        {"hist", [](Figure &f) { auto *a = f.add_subplot(); a->hist(std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5, 9}, 5); return a; },
         0.6, 9.399999999999999, 0.0, 4.2,
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5"}, "", ""},
        {"log x", [](Figure &f) { auto *a = f.add_subplot(); a->plot({1, 10, 100, 1000}, {1, 2, 3, 4}); a->set_xscale("log"); return a; },
         0.7079457843841379, 1412.537544622754, 0.85, 4.15,
         {"$\\mathdefault{10^{-2}}$", "$\\mathdefault{10^{-1}}$", "$\\mathdefault{10^{0}}$", "$\\mathdefault{10^{1}}$",
          "$\\mathdefault{10^{2}}$", "$\\mathdefault{10^{3}}$", "$\\mathdefault{10^{4}}$", "$\\mathdefault{10^{5}}$"},
         {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5"}, "", ""},
        {"offset and scientific", [](Figure &f) { auto *a = f.add_subplot(); a->plot({1e6, 1e6 + 5}, {1e-5, 3e-5}); return a; },
         999999.75, 1000005.25, 9e-06, 3.1e-05,
         {m + "1", "0", "1", "2", "3", "4", "5", "6"},
         {"0.75", "1.00", "1.25", "1.50", "1.75", "2.00", "2.25", "2.50", "2.75", "3.00", "3.25"}, "+1e6", "1e" + m + "5"},
        {"axhline widens y only", [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 10}, {0, 1}); a->axhline(2); return a; },
         -0.5, 10.5, -0.1, 2.1,
         {m + "2", "0", "2", "4", "6", "8", "10", "12"},
         {m + "0.25", "0.00", "0.25", "0.50", "0.75", "1.00", "1.25", "1.50", "1.75", "2.00", "2.25"}, "", ""},
        {"margins 0", [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 10}, {0, 1}); a->margins(0.0, 0.0); return a; },
         0.0, 10.0, 0.0, 1.0, {"0", "2", "4", "6", "8", "10"}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, "", ""},
        {"inverted", [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 10}, {0, 1}); a->invert_xaxis(); return a; },
         10.5, -0.5, -0.05, 1.05, {m + "2", "0", "2", "4", "6", "8", "10", "12"},
         {m + "0.2", "0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2"}, "", ""},
        {"fill_between", [](Figure &f) { auto *a = f.add_subplot(); a->fill_between({0, 1, 2}, NumArray{1, 2, 1}, 0.0); return a; },
         -0.1, 2.1, -0.1, 2.1, {}, {}, "", ""},
        {"errorbar", [](Figure &f) { auto *a = f.add_subplot(); a->errorbar({1, 2, 3}, {2, 3, 1}, NumArray{0.5, 0.2, 0.4}, Value(), "", {{"capsize", 3}}); return a; },
         0.9, 3.1, 0.47, 3.33, {}, {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"}, "", ""},
        {"symlog", [](Figure &f) { auto *a = f.add_subplot(); a->plot({-100, 100}, {-1000, 5}); a->set_yscale("symlog"); return a; },
         -110.0, 110.0, -1844.831101916216, 9.224155509581099, {},
         {"$\\mathdefault{-10^{3}}$", "$\\mathdefault{-10^{2}}$", "$\\mathdefault{-10^{1}}$", "$\\mathdefault{-10^{0}}$",
          "$\\mathdefault{0}$", "$\\mathdefault{10^{0}}$", "$\\mathdefault{10^{1}}$"}, "", ""},
        {"barh sticks to zero", [](Figure &f) { auto *a = f.add_subplot(); a->barh({0, 1}, {5, -2}); return a; },
         -2.35, 5.35, -0.49, 1.49, {}, {}, "", ""},
        {"stem", [](Figure &f) { auto *a = f.add_subplot(); a->stem({1, 2, 3}, {1, -1, 2}); return a; },
         0.9, 3.1, -1.15, 2.15, {}, {}, "", ""},
        {"stackplot", [](Figure &f) { auto *a = f.add_subplot(); a->stackplot({0, 1, 2}, {{1, 2, 3}, {2, 2, 2}}); return a; },
         -0.1, 2.1, 0.0, 5.25, {}, {"0", "1", "2", "3", "4", "5", "6"}, "", ""},
        {"single point", [](Figure &f) { auto *a = f.add_subplot(); a->plot({5, 5}, {3, 3}); return a; },
         4.725, 5.275, 2.835, 3.165, {"4.7", "4.8", "4.9", "5.0", "5.1", "5.2", "5.3"},
         {"2.80", "2.85", "2.90", "2.95", "3.00", "3.05", "3.10", "3.15", "3.20"}, "", ""},
        {"small values", [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 1}, {0.001, 0.002}); return a; },
         -0.05, 1.05, 0.00095, 0.00205, {},
         {"0.0008", "0.0010", "0.0012", "0.0014", "0.0016", "0.0018", "0.0020", "0.0022"}, "", ""},
        {"set_ylim turns y autoscaling off",
         [](Figure &f) { auto *a = f.add_subplot(); a->plot({0, 1}, {0, 2}); a->set_ylim(0.0, 1.5); a->plot({0, 3}, {0, 1}); return a; },
         -0.15000000000000002, 3.15, 0.0, 1.5, {}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6"}, "", ""},
        {"hist auto bins", [](Figure &f) {
             std::vector<double> v;
             for (int i = 0; i < 100; ++i) v.push_back(std::sqrt(double(i)));
             auto *a = f.add_subplot(); a->hist(v, "auto"); return a; },
         -0.49749371855330987, 10.44736808961951, 0.0, 25.2, {}, {"0", "5", "10", "15", "20", "25", "30"}, "", ""},
        {"pie", [](Figure &f) { auto *a = f.add_subplot(); a->pie({1, 2, 3}); return a; }, -1.25, 1.25, -1.25, 1.25, {}, {}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig;
        Axes *ax = c.make(fig);
        EXPECT_TRUE(near(ax->get_xlim(), c.x0, c.x1));
        EXPECT_TRUE(near(ax->get_ylim(), c.y0, c.y1));
        if (!c.xt.isEmpty()) {
            EXPECT_EQ(texts(ax->get_xticklabels()), c.xt);
        }
        if (!c.yt.isEmpty()) {
            EXPECT_EQ(texts(ax->get_yticklabels()), c.yt);
        }
        EXPECT_EQ(ax->xaxis->get_offset_text()->get_text(), c.xoff);
        EXPECT_EQ(ax->yaxis->get_offset_text()->get_text(), c.yoff);
    }
}

TEST(AxesLimits, SharedAndTwinAxesFollowEachOther)
{
    Figure fig;
    const std::vector<Axes *> axs = fig.subplots(2, 1, true, false);
    axs[0]->plot({0, 1}, {0, 1});
    axs[1]->plot({0, 5}, {0, 1});
    EXPECT_TRUE(near(axs[0]->get_xlim(), -0.25, 5.25));
    EXPECT_TRUE(near(axs[1]->get_xlim(), -0.25, 5.25));
    EXPECT_TRUE(texts(axs[0]->get_xticklabels()).isEmpty());   // inner labels hidden
    axs[1]->set_xlim(1.0, 2.0);
    EXPECT_TRUE(near(axs[0]->get_xlim(), 1.0, 2.0));

    Figure fig2;
    Axes *ax = fig2.add_subplot();
    ax->plot({0, 1}, {0, 1});
    Axes *tw = ax->twinx();
    tw->plot({0, 2}, {0, 100});
    EXPECT_TRUE(near(ax->get_xlim(), -0.1, 2.1));
    EXPECT_TRUE(near(tw->get_xlim(), -0.1, 2.1));
    EXPECT_TRUE(near(ax->get_ylim(), -0.05, 1.05));
    EXPECT_TRUE(near(tw->get_ylim(), -5.0, 105.0));
    EXPECT_EQ(tw->yaxis->get_ticks_position(), "right");
    EXPECT_EQ(ax->yaxis->get_ticks_position(), "left");
    EXPECT_EQ(tw->yaxis->get_label_position(), "right");
    EXPECT_FALSE(tw->patch()->get_visible());
    EXPECT_EQ(tw->get_subplotspec(), ax->get_subplotspec());
}

// The twinned siblings of an axes: itself and every axes twinned to it or to what it is
// a twin of, in the figure's order; an axes of no twinning has only itself.
TEST(AxesLimits, TwinnedSiblingsAreTheAxesOfOneTwinning)
{
    Figure fig;
    const std::vector<Axes *> axs = fig.subplots(2, 2, false, false);
    Axes *tw = axs[1]->twinx();
    Axes *twtw = tw->twiny();
    Axes *other = axs[3]->twiny();
    const std::vector<Axes *> group{axs[1], tw, twtw};
    for (Axes *a : group)
        EXPECT_EQ(a->twinned_siblings(), group);
    for (Axes *a : {axs[0], axs[2]})
        EXPECT_EQ(a->twinned_siblings(), std::vector<Axes *>{a});
    EXPECT_EQ(axs[3]->twinned_siblings(), (std::vector<Axes *>{axs[3], other}));
    EXPECT_EQ(other->twinned_siblings(), (std::vector<Axes *>{axs[3], other}));
    // Its twin gone, an axes is left with itself (and the twin's own twin with itself).
    fig.delaxes(tw);
    EXPECT_EQ(axs[1]->twinned_siblings(), std::vector<Axes *>{axs[1]});
    EXPECT_EQ(twtw->twinned_siblings(), std::vector<Axes *>{twtw});
    Axes *loose = fig.add_subplot(2, 2, 1);
    EXPECT_EQ(loose->twinned_siblings(), std::vector<Axes *>{loose});
}

// The pointer's coordinates, as the toolbar shows them, carry as many digits as one
// pixel of the axis resolves, as matplotlib 3.6's format_coord gives them: the view
// divided into 10^4 steps gave two or three digits more than the pointer can tell.
TEST(AxesLimits, PointerCoordinatesCarryTheDigitsOnePixelResolves)
{
    struct Case {
        double x0, x1, y0, y1;
        bool twin;   // the y limits and the point on a twin of the axes
        double x, y;
        const char16_t *shown;
    };
    const Case cases[] = {
        {0, 10, 0, 1, false, 3.3333333333, 0.123456789, u"x=3.33 y=0.123"},
        {-0.35, 7.35, -5003.15, 105000.15, false, 1.9408123, 40000.5, u"x=1.94 y=4.00e+04"},
        {0, 1, 1, 0, false, 0.5, 0.25, u"x=0.500 y=0.250"},   // inverted y
        {1e6, 1e6 + 1, -2, 2, false, 1e6 + 0.123456, 1.5, u"x=1000000.123 y=1.50"},
        {0, 1, 0, 1, false, 0.0, 0.0, u"x=0.000 y=0.000"},
        {-3, -1, 0, 1, false, -2.123456, 0.5, u"x=\u22122.123 y=0.500"},
        {-0.35, 7.35, 0.10635, 0.47265, true, 1.9408123, 0.2524433, u"x=1.94 y=0.2524"},
    };
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        Axes *shown = c.twin ? ax->twinx() : ax;
        ax->set_xlim(c.x0, c.x1);
        shown->set_ylim(c.y0, c.y1);
        EXPECT_EQ(shown->format_coord(c.x, c.y).toStdString(), u(c.shown).toStdString()) << c.x0 << " " << c.x1 << " " << c.y0 << " " << c.y1;
    }
}

// The axes sharing an axis are found in the figure's order through every change: the
// newest axes joining a group, an older one taking up sharing, an axes
// deleted from the middle of a chain (its followers go on with its own), and twins.
TEST(AxesLimits, SharingGroupsFollowEveryChange)
{
    Figure fig;
    Axes *a = fig.add_subplot(2, 2, 1);
    EXPECT_EQ(a->shared_x_siblings(), (std::vector<Axes *>{a}));
    Axes *b = fig.add_subplot(2, 2, 2);
    b->sharex(a);
    Axes *c = fig.add_subplot(2, 2, 3);
    EXPECT_EQ(a->shared_x_siblings(), (std::vector<Axes *>{a, b}));
    EXPECT_EQ(c->shared_x_siblings(), (std::vector<Axes *>{c}));
    c->sharex(b);   // joins later, as the newest axes
    EXPECT_EQ(b->shared_x_siblings(), (std::vector<Axes *>{a, b, c}));
    Axes *d = fig.add_subplot(2, 2, 4);
    a->sharey(d);   // an older axes takes up sharing with a newer one
    EXPECT_EQ(d->shared_y_siblings(), (std::vector<Axes *>{a, d}));
    EXPECT_EQ(c->shared_y_siblings(), (std::vector<Axes *>{c}));
    fig.delaxes(b);
    EXPECT_EQ(c->shared_x_siblings(), (std::vector<Axes *>{a, c}));
    Axes *t = c->twiny();
    EXPECT_EQ(t->shared_y_siblings(), (std::vector<Axes *>{c, t}));
    EXPECT_EQ(a->shared_x_siblings(), (std::vector<Axes *>{a, c}));
    c->set_xlim(3.0, 4.0);
    EXPECT_TRUE(near(a->get_xlim(), 3.0, 4.0));
}

// The axes left of a group whose first axes is deleted still share the axis among
// themselves, as matplotlib's delaxes leaves them (they each went their own way).
TEST(AxesLimits, AGroupWhoseFirstAxesIsDeletedStaysOneGroup)
{
    Figure fig;
    std::vector<Axes *> axs;
    for (int i = 1; i <= 4; ++i) axs.push_back(fig.add_subplot(4, 1, i));
    for (int i = 1; i < 4; ++i) {
        axs[size_t(i)]->sharex(axs[0]);
        axs[size_t(i)]->sharey(axs[0]);
    }
    fig.delaxes(axs[0]);
    const std::vector<Axes *> left{axs[1], axs[2], axs[3]};
    EXPECT_EQ(axs[3]->shared_x_siblings(), left);
    EXPECT_EQ(axs[2]->shared_y_siblings(), left);
    axs[2]->set_xlim(10.0, 20.0);
    axs[3]->set_ylim(-5.0, 5.0);
    for (Axes *a : left) {
        EXPECT_TRUE(near(a->get_xlim(), 10.0, 20.0));
        EXPECT_TRUE(near(a->get_ylim(), -5.0, 5.0));
    }
}

TEST(AxesLimits, LimitsValidationAndLogScale)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->plot({1, 10}, {1, 2});
    ax->set_xscale("log");
    const auto before = ax->get_xlim();
    // Non-positive limits on a log axis are ignored (with a warning).
    ax->set_xlim(-1.0, 100.0);
    EXPECT_DOUBLE_EQ(ax->get_xlim().first, before.first);
    EXPECT_DOUBLE_EQ(ax->get_xlim().second, 100.0);
    EXPECT_THROW(ax->set_ylim(std::nan(""), 1.0), ValueError);
    EXPECT_THROW(ax->set_xscale("logit"), ValueError);
    // Identical limits are widened.
    ax->set_ylim(2.0, 2.0);
    EXPECT_LT(ax->get_ylim().first, 2.0);
    EXPECT_GT(ax->get_ylim().second, 2.0);
    // An inverted axis keeps its inversion through autoscaling.
    Axes *b = fig.add_subplot(2, 1, 2);
    b->plot({0, 1}, {0, 1});
    b->invert_yaxis();
    b->plot({0, 1}, {0, 3});
    EXPECT_TRUE(b->yaxis_inverted());
    EXPECT_TRUE(near(b->get_ylim(), 3.15, -0.15000000000000002));
}

// minorticks_on changes the minor locator alone: the major locator and formatter
// set on a log or symlog axis stay (matplotlib 3.6's ticks and labels).
TEST(AxesTicks, MinorTicksOnKeepsTheMajorLocatorAndFormatter)
{
    struct Case {
        const char *scale;
        const char *locator;
        Record locKw;
        const char *formatter;
        std::vector<double> major, minor;
        QStringList labels;
    };
    const QString m = u(u"\u2212");
    const Case cases[] = {
        {"log", "LogLocator", Record{{"subs", List{1.0, 3.0}}}, "LogFormatter",
         {0.1, 0.30000000000000004, 1.0, 3.0, 10.0, 30.0, 100.0, 300.0, 1000.0, 3000.0, 10000.0, 30000.0},
         {0.2, 0.4, 0.5, 0.6000000000000001, 0.7000000000000001, 0.8, 0.9, 2.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0,
          20.0, 40.0, 50.0, 60.0, 70.0, 80.0, 90.0, 200.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0,
          2000.0, 4000.0, 5000.0, 6000.0, 7000.0, 8000.0, 9000.0, 20000.0, 40000.0, 50000.0, 60000.0,
          70000.0, 80000.0, 90000.0},
         {"1e" + m + "01", "", "1", "", "10", "", "100", "", "1000", "", "10000", ""}},
        {"symlog", "MultipleLocator", Record{{"base", 250.0}}, "ScalarFormatter",
         {0.0, 250.0, 500.0, 750.0, 1000.0, 1250.0}, {1.0, 10.0, 100.0},
         {"0", "250", "500", "750", "1000", "1250"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        Figure fig(Record{{"figsize", List{30.0, 4.8}}});   // room for every label
        Axes *ax = fig.add_subplot();
        ax->set_xscale(c.scale);
        ax->set_xlim(1.0, 1000.0);
        ax->xaxis->set_major_locator(make_locator(c.locator, c.locKw));
        ax->xaxis->set_major_formatter(make_formatter(c.formatter));
        ax->minorticks_on();
        EXPECT_EQ(ax->xaxis->get_major_locator()->class_name(), c.locator);
        EXPECT_EQ(ax->xaxis->get_major_formatter()->class_name(), c.formatter);
        EXPECT_EQ(ax->get_xticks(), c.major);
        EXPECT_EQ(ax->get_xticks(true), c.minor);
        EXPECT_EQ(texts(ax->get_xticklabels()), c.labels);
    }
}

// autoscale(enable, axis, tight) switches and rescales only the named axes, and only
// a true tight takes their margins away (limits from matplotlib 3.6).
TEST(AxesLimits, AutoscaleTouchesTheNamedAxesAndTightOnlyWhenTrue)
{
    struct Case {
        std::optional<bool> enable;
        const char *axis;
        std::optional<bool> tight;
        double x0, x1, y0, y1;
    };
    const Case cases[] = {
        {true, "x", true, 0.0, 10.0, -5.0, 105.0},
        {true, "y", false, -0.5, 10.5, -5.0, 105.0},
        {true, "both", false, -0.5, 10.5, -5.0, 105.0},
        {std::nullopt, "x", true, 0.0, 10.0, 0.0, 100.0},
        {false, "y", std::nullopt, -0.5, 10.5, 0.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " enable " + (c.enable ? std::to_string(*c.enable) : "None") + " tight " +
                     (c.tight ? std::to_string(*c.tight) : "None"));
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({0, 10}, {0, 100});
        ax->autoscale(c.enable, c.axis, c.tight);
        EXPECT_TRUE(near(ax->get_xlim(), c.x0, c.x1));
        EXPECT_TRUE(near(ax->get_ylim(), c.y0, c.y1));
    }
}

// Shared axes share their tick locators and formatters, as matplotlib's share their
// tickers: set on one, every sibling shows them, and a scale set again on a sibling
// resets them all alike.
TEST(AxesTicks, SharedAxesShareTheirTickers)
{
    Figure fig;
    const std::vector<Axes *> axs = fig.subplots(2, 1, true, false);
    axs[0]->plot({0, 1}, {0, 1});
    axs[1]->xaxis->set_major_locator(std::make_unique<MultipleLocator>(0.25));
    axs[0]->xaxis->set_major_formatter(std::make_unique<PercentFormatter>(1.0, 0));
    for (Axes *a : axs) {
        EXPECT_EQ(a->xaxis->get_major_locator()->class_name(), "MultipleLocator");
        EXPECT_EQ(a->xaxis->get_major_formatter()->class_name(), "PercentFormatter");
        EXPECT_EQ(a->get_xticks(), (std::vector<double>{-0.25, 0.0, 0.25, 0.5, 0.75, 1.0, 1.25}));
    }
    EXPECT_EQ(texts(axs[1]->get_xticklabels()), (QStringList{u(u"\u221225%"), "0%", "25%", "50%", "75%", "100%", "125%"}));
    EXPECT_EQ(axs[0]->yaxis->get_major_locator()->class_name(), "AutoLocator");   // y is not shared

    Axes *tw = axs[0]->twinx();
    EXPECT_EQ(tw->xaxis->get_major_locator()->class_name(), "MultipleLocator");
    tw->xaxis->set_minor_locator(std::make_unique<AutoMinorLocator>());
    EXPECT_EQ(axs[0]->get_xticks(true), tw->get_xticks(true));
    EXPECT_FALSE(axs[0]->get_xticks(true).empty());
    tw->set_xscale("linear");
    for (Axes *a : {axs[0], axs[1], tw})
        EXPECT_EQ(a->xaxis->get_major_locator()->class_name(), "AutoLocator");
}

TEST(AxesLimits, RelimAfterRemovingAnArtist)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->plot({0, 1}, {0, 1});
    Line2D *big = ax->plot({0, 10}, {0, 10});
    ax->scatter({0.5}, {0.5});
    EXPECT_TRUE(near(ax->get_xlim(), -0.5, 10.5));
    big->remove();
    ax->relim();
    ax->autoscale_view();
    EXPECT_TRUE(near(ax->get_xlim(), -0.05, 1.05));
    EXPECT_EQ(ax->get_lines().size(), 1u);
    EXPECT_EQ(ax->get_collections().size(), 1u);
}


// Many children taken off at once go as remove() takes each: off the axes and out of
// their bar containers, the others kept in their order; an artist of another axes goes
// from there, and one that belongs nowhere is refused as remove() refuses it.
TEST(AxesChildren, ManyChildrenGoInOnePassAsRemoveTakesEach)
{
    Figure fig;
    Axes *ax = fig.add_subplot(2, 1, 1), *other = fig.add_subplot(2, 1, 2);
    BarContainer *bars = ax->bar({0, 1, 2, 3}, {1, 2, 3, 4});
    Line2D *line = ax->plot({0, 1}, {0, 1});
    Text *note = ax->text(0, 0, QStringLiteral("a"));
    Line2D *elsewhere = other->plot({0, 1}, {1, 0});
    const std::vector<Rectangle *> rects = bars->patches;
    ax->remove_children({rects[3], note, rects[1], elsewhere, nullptr});
    EXPECT_EQ(bars->patches, (std::vector<Rectangle *>{rects[0], rects[2]}));
    std::vector<Artist *> left;
    for (Artist *a : ax->get_children())
        if (a == rects[0] || a == rects[2] || a == line)
            left.push_back(a);
    EXPECT_EQ(left, (std::vector<Artist *>{rects[0], rects[2], line}));
    EXPECT_EQ(ax->get_patches().size(), 2u);
    EXPECT_TRUE(ax->get_texts().empty());
    EXPECT_TRUE(other->get_lines().empty());
    EXPECT_TRUE(line->has_remove_method());
    Text loose(0, 0, QStringLiteral("b"));
    EXPECT_THROW(ax->remove_children({rects[0], &loose}), ValueError);
    EXPECT_EQ(bars->patches, (std::vector<Rectangle *>{rects[2]}));
    ax->relim();
    ax->autoscale_view();
    EXPECT_TRUE(near(ax->get_xlim(), -0.12, 2.52));
}

TEST(AxesDecoration, TitlesLabelsAndAspect)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    Text *t = ax->set_title("Events", {{"fontsize", 14}}, "left", 10.0);
    EXPECT_EQ(ax->get_title("left"), "Events");
    EXPECT_EQ(t->get_ha(), "left");
    EXPECT_DOUBLE_EQ(t->get_fontsize(), 14.0);
    EXPECT_EQ(ax->get_title(), "");
    EXPECT_THROW(ax->set_title("x", {}, "middle"), ValueError);
    ax->set_xlabel("Time (s)", {}, 7.0, "right");
    EXPECT_EQ(ax->get_xlabel(), "Time (s)");
    EXPECT_DOUBLE_EQ(ax->xaxis->labelpad, 7.0);
    EXPECT_EQ(ax->xaxis->get_label()->get_ha(), "right");
    EXPECT_THROW(ax->set_xlabel("x", {}, std::nullopt, "left", {{"ha", "center"}}), TypeError);
    ax->set_ylabel("Current (pA)");
    EXPECT_DOUBLE_EQ(ax->yaxis->get_label()->get_rotation(), 90.0);

    ax->set_aspect("equal");
    EXPECT_DOUBLE_EQ(ax->get_aspect().toDouble(), 1.0);
    ax->set_aspect(2.0);
    EXPECT_DOUBLE_EQ(ax->get_aspect().toDouble(), 2.0);
    EXPECT_THROW(ax->set_aspect(-1.0), ValueError);
    // aspect "equal" with the box adjustable shrinks the box, keeping its centre.
    Figure f2;
    Axes *a2 = f2.add_subplot();
    a2->plot({0, 1}, {0, 1});
    a2->set_aspect("equal");
    a2->apply_aspect();
    const Bbox p = a2->get_position();
    const Bbox o = a2->get_position(true);
    EXPECT_NEAR(p.width() * 6.4 / (p.height() * 4.8), 1.0, 1e-9);
    EXPECT_NEAR((p.x0 + p.x1) / 2, (o.x0 + o.x1) / 2, 1e-12);
}

TEST(AxesDecoration, TickParamsAndTickPositions)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->plot({0, 1}, {0, 1});
    ax->tick_params("x", {{"which", "major"}, {"direction", "in"}, {"length", 6}, {"width", 2}, {"color", "red"}, {"pad", 5}});
    Tick *t = ax->xaxis->get_major_ticks()[0];
    EXPECT_EQ(t->tickdir(), "in");
    EXPECT_DOUBLE_EQ(t->tick1line->get_markersize(), 6.0);
    EXPECT_DOUBLE_EQ(t->tick1line->get_markeredgewidth(), 2.0);
    EXPECT_EQ(t->tick1line->get_color(), Value("red"));
    EXPECT_DOUBLE_EQ(t->get_pad(), 5.0);
    EXPECT_EQ(ax->xaxis->get_ticks_direction()[0], "in");
    // New ticks (after a limit change adds some) get the same parameters.
    ax->set_xlim(0.0, 100.0);
    for (Tick *x : ax->xaxis->get_major_ticks())
        EXPECT_EQ(x->tickdir(), "in");
    EXPECT_THROW(ax->tick_params("x", {{"lenght", 3}}), ValueError);
    EXPECT_THROW(ax->tick_params("z", {}), ValueError);

    EXPECT_EQ(ax->xaxis->get_ticks_position(), "bottom");
    ax->xaxis->set_ticks_position("top");
    EXPECT_EQ(ax->xaxis->get_ticks_position(), "top");
    ax->xaxis->set_ticks_position("both");
    EXPECT_EQ(ax->xaxis->get_ticks_position(), "unknown");
    ax->xaxis->set_ticks_position("default");
    EXPECT_EQ(ax->xaxis->get_ticks_position(), "default");
    EXPECT_THROW(ax->xaxis->set_ticks_position("left"), ValueError);

    // Fixed ticks and labels.
    ax->set_yticks({0, 0.5, 1}, QStringList{"low", "mid", "high"});
    EXPECT_EQ(ax->yaxis->get_major_locator()->class_name(), "FixedLocator");
    EXPECT_EQ(texts(ax->get_yticklabels()), (QStringList{"low", "mid", "high"}));
    EXPECT_THROW(ax->set_yticklabels({"a", "b"}), ValueError);

    // A font set on the labels stays on them.
    for (Text *l : ax->get_xticklabels())
        l->set_fontsize(15);
    EXPECT_DOUBLE_EQ(ax->get_xticklabels()[0]->get_fontsize(), 15.0);

    // Grid lines: visible through grid(), with the rc style.
    ax->grid(true, "major", "x", {{"linestyle", "--"}, {"color", "grey"}});
    Line2D *g = ax->xaxis->get_gridlines()[0];
    EXPECT_TRUE(g->get_visible());
    EXPECT_EQ(g->get_linestyle(), "--");
    EXPECT_FALSE(ax->yaxis->get_gridlines()[0]->get_visible());
    ax->grid(false);
    EXPECT_FALSE(ax->xaxis->get_gridlines()[0]->get_visible());
}

TEST(AxesDecoration, SpinePositionsAndCategories)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->plot({-1, 1}, {-1, 1});
    EXPECT_EQ(ax->spines["left"]->get_position(), (Value(List{"outward", 0.0})));
    ax->spines["left"]->set_position(List{"outward", 10});
    const Bbox b = ax->bbox();
    const Bbox sb = ax->spines.left->get_window_extent();
    EXPECT_NEAR(sb.xmax(), b.xmin() - 10 * 100 / 72.0, 1e-6);
    ax->spines["bottom"]->set_position("zero");
    EXPECT_EQ(ax->spines.bottom->get_position(), Value("zero"));
    const double y0 = ax->transData()->transform(Point{0, 0}).y;
    EXPECT_NEAR(ax->spines.bottom->get_display_path().vertices()[0].y, y0, 1e-9);
    EXPECT_THROW(ax->spines["left"]->set_position(List{"inward", 1}), ValueError);
    EXPECT_THROW(ax->spines["middle"], KeyError);

    Figure f2;
    Axes *c = f2.add_subplot();
    c->bar_categories({"a", "b", "c"}, {1, 3, 2});
    EXPECT_EQ(c->xaxis->get_major_locator()->class_name(), "StrCategoryLocator");
    EXPECT_EQ(c->xaxis->get_major_formatter()->class_name(), "StrCategoryFormatter");
    EXPECT_EQ(texts(c->get_xticklabels()), (QStringList{"a", "b", "c"}));
}

// A spine moved once its ticks are made (the axes drawn, then its settings applied)
// takes its tick marks and labels along, as matplotlib's set_position does; they
// stayed at the axes' edge, and only a figure drawn anew put them on the spine.
TEST(AxesDecoration, TicksGoWithASpineMovedAfterTheyWereMade)
{
    struct Case {
        const char *side;
        Value position;
    };
    const Case cases[] = {{"bottom", List{"outward", 40}}, {"left", List{"outward", 25}}, {"bottom", List{"axes", 0.5}},
                          {"left", List{"data", 0.25}},     {"bottom", "zero"},             {"top", List{"outward", 12}},
                          {"right", "center"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.position.repr().toStdString());
        Figure fig;
        Axes *ax = fig.add_subplot();
        ax->plot({-1, 1}, {-1, 1});
        ax->xaxis->set_ticks_position("both");
        ax->yaxis->set_ticks_position("both");
        (void)fig.render_image(100);   // the ticks are made
        const QString side = QString::fromLatin1(c.side);
        Spine *sp = ax->spines[side];
        sp->set_position(c.position);
        const bool vertical = side == u"left" || side == u"right";
        const bool first = side == u"left" || side == u"bottom";
        const Point at = sp->get_display_path().vertices()[0];
        const double edge = first ? 0.0 : 1.0;   // where the tick sits in axes coordinates
        Axis *axis = vertical ? ax->yaxis.get() : ax->xaxis.get();
        for (Tick *t : axis->get_major_ticks()) {
            Line2D *mark = first ? t->tick1line.get() : t->tick2line.get();
            const Point p = mark->get_transform()->transform(vertical ? Point{edge, t->loc} : Point{t->loc, edge});
            EXPECT_NEAR(vertical ? p.x : p.y, vertical ? at.x : at.y, 1e-9);
            Text *label = first ? t->label1.get() : t->label2.get();
            const Point l = label->get_transform()->transform(vertical ? Point{edge, t->loc} : Point{t->loc, edge});
            const double pad = (t->get_pad() + t->get_tick_padding()) * 100 / 72.0;
            EXPECT_NEAR(vertical ? l.x : l.y, (vertical ? at.x : at.y) + (first ? -pad : pad), 1e-9);
        }
    }
}

TEST(AxesPlotting, DefaultsColoursAndFormatStrings)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    Line2D *a = ax->plot({0, 1}, {0, 1});
    Line2D *b = ax->plot({0, 1}, {1, 0}, "r--o");
    Line2D *c = ax->plot({0, 1}, {1, 2}, {}, {{"lw", 3}, {"ls", ":"}});
    EXPECT_EQ(a->get_color(), Value("#1f77b4"));
    EXPECT_EQ(b->get_color(), Value("r"));
    EXPECT_EQ(b->get_linestyle(), "--");
    EXPECT_EQ(b->get_marker(), Value("o"));
    EXPECT_EQ(c->get_color(), Value("#ff7f0e"));   // "r--o" did not use the cycle
    EXPECT_DOUBLE_EQ(c->get_linewidth(), 3.0);
    EXPECT_EQ(c->get_linestyle(), ":");
    EXPECT_DOUBLE_EQ(a->get_linewidth(), 1.5);
    EXPECT_DOUBLE_EQ(a->get_markersize(), 6.0);
    EXPECT_EQ(a->get_markeredgecolor(), Value("#1f77b4"));
    Line2D *d = ax->plot({0, 1}, {0, 0}, "o");
    EXPECT_EQ(d->get_linestyle(), "None");
    EXPECT_THROW(ax->plot({0, 1}, {0, 1}, "--:"), ValueError);
    EXPECT_THROW(ax->plot({0, 1}, {0, 1}, "q"), ValueError);
    EXPECT_THROW(ax->plot({0, 1}, {0, 1, 2}), ValueError);
    EXPECT_THROW(ax->plot({0, 1}, {0, 1}, {}, {{"colour", "red"}}), AttributeError);

    // Bars, scatter and fill_between take the patch cycle, which runs on its own.
    BarContainer *bars = ax->bar({1, 2}, {1, 1});
    EXPECT_EQ(bars->patches[0]->get_facecolor(), to_rgba("#1f77b4"));
    EXPECT_EQ(bars->patches[0]->get_edgecolor().a, 0.0);
    PathCollection *sc = ax->scatter({0}, {0});
    EXPECT_EQ(sc->get_facecolors()[0], to_rgba("#ff7f0e"));
    EXPECT_DOUBLE_EQ(sc->get_sizes()[0], 36.0);
    Line2D *h = ax->axhline(0.5);
    EXPECT_EQ(h->get_color(), Value("C0"));   // reference lines do not use the cycle

    // Colour mapping through cmap and norm.
    PathCollection *m = ax->scatter({0, 1, 2}, {0, 1, 2}, Value(), NumArray{0, 5, 10}, {{"cmap", "viridis"}});
    const std::vector<Rgba> fc = m->get_facecolors();
    ASSERT_EQ(fc.size(), 3u);
    EXPECT_EQ(fc[0], get_cmap("viridis")(0.0));
    EXPECT_EQ(fc[2], get_cmap("viridis")(1.0));
    EXPECT_THROW(ax->scatter({0, 1}, {0, 1}, Value(), "red", {{"color", "red"}}), ValueError);
}

TEST(AxesPlotting, ErrorbarHistAndStemParts)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ErrorbarContainer *e = ax->errorbar({1, 2}, {1, 2}, List{NumArray{0.1, 0.2}, NumArray{0.3, 0.4}}, 0.5, "o",
                                        {{"capsize", 4}, {"label", "data"}});
    ASSERT_TRUE(e->data_line);
    EXPECT_EQ(e->caplines.size(), 4u);   // x caps and y caps
    EXPECT_EQ(e->barlinecols.size(), 2u);
    EXPECT_DOUBLE_EQ(e->caplines[0]->get_markersize(), 8.0);
    const auto segs = e->barlinecols[1]->get_segments();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_DOUBLE_EQ(segs[0][0].y, 0.9);
    EXPECT_DOUBLE_EQ(segs[0][1].y, 1.3);
    EXPECT_THROW(ax->errorbar({1, 2}, {1, 2}, NumArray{-1, 1}), ValueError);
    EXPECT_THROW(ax->errorbar({1, 2}, {1, 2}, NumArray{1, 1, 1}), ValueError);

    HistResult h = ax->hist(std::vector<double>{1, 2, 2, 3, 3, 3}, 3, {{"density", true}});
    ASSERT_EQ(h.bins.size(), 4u);
    double area = 0;
    for (size_t i = 0; i < 3; ++i)
        area += h.n[0][i] * (h.bins[i + 1] - h.bins[i]);
    EXPECT_NEAR(area, 1.0, 1e-12);
    HistResult st = ax->hist(std::vector<double>{1, 2, 3}, NumArray{0, 2, 4}, {{"histtype", "step"}});
    EXPECT_EQ(st.n[0], (std::vector<double>{1, 2}));
    EXPECT_THROW(ax->hist(std::vector<double>{1}, 3, {{"histtype", "steps"}}), ValueError);

    StemContainer *s = ax->stem({1, 2, 3}, {1, 2, 3}, {{"label", "stems"}});
    EXPECT_EQ(s->stemlines->get_segments().size(), 3u);
    EXPECT_EQ(s->baseline->get_color(), Value("C3"));
}

// log puts the counts on a log scale whatever the histogram type (matplotlib 3.6's
// limits).
TEST(AxesPlotting, LogHistogramsOfEveryTypeHaveALogCountAxis)
{
    const std::vector<double> data{1, 2, 2, 3, 3, 3, 4, 5, 9};
    for (const char *type : {"bar", "step", "stepfilled"}) {
        for (const char *orientation : {"vertical", "horizontal"}) {
            SCOPED_TRACE(std::string(type) + " " + orientation);
            Figure fig;
            Axes *ax = fig.add_subplot();
            ax->hist(data, 4, {{"histtype", type}, {"log", true}, {"orientation", orientation}});
            const bool vertical = QByteArray(orientation) == "vertical";
            EXPECT_EQ(vertical ? ax->get_yscale() : ax->get_xscale(), QStringLiteral("log"));
            EXPECT_EQ(vertical ? ax->get_xscale() : ax->get_yscale(), QStringLiteral("linear"));
            const auto counts = vertical ? ax->get_ylim() : ax->get_xlim();
            EXPECT_NEAR(counts.first, 0.9330329915368074, 1e-12);
            EXPECT_NEAR(counts.second, 4.287093850145173, 1e-12);
        }
    }
}

TEST(StyleSheets, OlderNamesReachTheirSheets)
{
    struct Case {
        const char *given, *sheet;
    };
    for (const Case &c : {Case{"seaborn", "seaborn-v0_8"}, Case{"seaborn-darkgrid", "seaborn-v0_8-darkgrid"},
                          Case{"mpl15", "classic"}, Case{"mpl20", "default"}}) {
        RcParams older, current;
        older.use_style(QString::fromLatin1(c.given));
        current.use_style(QString::fromLatin1(c.sheet));
        for (const char *key : {"axes.facecolor", "axes.grid", "lines.linewidth", "figure.figsize"})
            EXPECT_EQ(older.get(QString::fromLatin1(key)), current.get(QString::fromLatin1(key))) << c.given << " " << key;
    }
    RcParams rc;
    EXPECT_THROW(rc.use_style("seaborn-nosuchsheet"), ValueError);
    EXPECT_THROW(rc.use_style("mpl99"), ValueError);
}

// A style as the settings hold it: the plot-style choice stores a list of one name.
TEST(StyleSheets, ASettingsStyleIsANameOrAListAppliedInTurn)
{
    struct Case {
        Value style;
        const char *facecolor;
        double linewidth;
    };
    const Case cases[] = {
        {Value("ggplot"), "#E5E5E5", 1.5},
        {List{Value("ggplot")}, "#E5E5E5", 1.5},
        {List{Value("ggplot"), Value("seaborn-v0_8-poster")}, "#E5E5E5", 2.8},   // the second over the first
        {List{Value("seaborn-v0_8-poster"), Value("default")}, "white", 1.5},    // "default" starts again
        {List{}, "white", 1.5},
    };
    for (const Case &c : cases) {
        RcParams rc;
        rc.use_style_value(c.style);
        EXPECT_EQ(rc.text(QStringLiteral("axes.facecolor")), c.facecolor) << c.style.repr().toStdString();
        EXPECT_DOUBLE_EQ(rc.number(QStringLiteral("lines.linewidth")), c.linewidth) << c.style.repr().toStdString();
    }
    RcParams rc;
    for (const Value &bad : {Value(List{Value("nosuchsheet")}), Value(3), Value(List{Value(1)}), Value()})
        EXPECT_THROW(rc.use_style_value(bad), ValueError) << bad.repr().toStdString();
}

// ---- tick labels that would run together ----

namespace {

// The tick labels of one axis that show after a draw, major and minor, in their order
// along it.
std::vector<Bbox> shownLabelBoxes(Figure &fig, Axis &axis)
{
    fig.render_image();
    std::vector<Bbox> out;
    for (Tick *t : axis.update_ticks())
        if (t->label1->get_visible() && !t->label1->get_text().isEmpty())
            out.push_back(t->label1->window_extent(fig.get_dpi()));
    const bool x = axis.is_x();
    std::sort(out.begin(), out.end(), [x](const Bbox &a, const Bbox &b) { return x ? a.x0 < b.x0 : a.y0 < b.y0; });
    return out;
}

::testing::AssertionResult apart(const std::vector<Bbox> &boxes, bool x)
{
    if (boxes.size() < 2)
        return ::testing::AssertionFailure() << boxes.size() << " labels show";
    for (size_t i = 1; i < boxes.size(); ++i) {
        const double gap = x ? boxes[i].xmin() - boxes[i - 1].xmax() : boxes[i].ymin() - boxes[i - 1].ymax();
        if (gap <= 0)
            return ::testing::AssertionFailure() << "labels " << i - 1 << " and " << i << " overlap by " << -gap << " px";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Labels set on fixed ticks go with their locations, as matplotlib's set_ticklabels
// gives them: a FixedLocator thinned by nbins shows each tick's own label (matplotlib
// 3.6: "a" and "d"), where the first labels went to the ticks shown.
TEST(AxesTickLabels, FixedTicksThinnedByNbinsKeepTheirLabels)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->set_xticks({0, 1, 2, 3, 4}, QStringList{"a", "b", "c", "d", "e"});
    ax->xaxis->get_major_locator()->set_params(Record{{"nbins", 2}});
    QStringList shown;
    for (Text *t : ax->get_xticklabels()) shown << t->get_text();
    EXPECT_EQ(shown, QStringList({"a", "d"}));
}

TEST(AxesTickLabels, NeighboursNeverRunTogether)
{
    struct Case {
        const char *name;
        double w, h;
        std::function<void(Axes *)> make;
        bool x;
    };
    const Case cases[] = {
        {"frequencies of a power spectrum on a narrow axes", 3.6, 2.6,
         [](Axes *a) { a->plot({0, 50000, 125000, 250000}, {1e-3, 2e-4, 5e-5, 1e-5}); }, true},
        {"six-digit values on a short y axis", 4.0, 1.3,
         [](Axes *a) { a->plot({0, 1}, {0, 250000}); }, false},
        {"fixed ticks closer than their labels", 3.0, 2.0,
         [](Axes *a) {
             std::vector<double> t;
             QStringList names;
             for (int i = 0; i <= 20; ++i) {
                 t.push_back(i);
                 names << QStringLiteral("pos %1").arg(i);
             }
             a->plot({0, 20}, {0, 1});
             a->set_xticks(t, names);
         },
         true},
        {"labels turned upright", 2.0, 2.0,
         [](Axes *a) {
             a->plot({0, 1}, {0, 1});
             a->set_xticks({0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8,
                            0.85, 0.9, 0.95, 1.0});
             a->tick_params("x", {{"labelrotation", 90}});
         },
         true},
        {"a log axis within a decade, its minor ticks labelled", 1.5, 2.0,
         [](Axes *a) {
             a->plot({2, 5}, {0, 1});
             a->set_xscale("log");
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{c.w, c.h}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot();
        c.make(ax);
        Axis &axis = c.x ? *ax->xaxis : *ax->yaxis;
        EXPECT_TRUE(apart(shownLabelBoxes(fig, axis), c.x));
    }
}

// Thousands of category labels on a short axis are thinned to every k-th one, counted
// from the label at 0, for the smallest k that keeps them apart: with every (k-1)-th
// some would touch. Their labels are those of their own ticks.
TEST(AxesTickLabels, ThousandsOfCategoryLabelsKeepTheSmallestStepThatSeparatesThem)
{
    for (const int n : {40, 700, 6000}) {
        Figure fig;
        fig.set_size_inches(6.4, 4.8);
        Axes *ax = fig.add_subplot();
        std::vector<double> ticks;
        QStringList names;
        for (int i = 0; i < n; ++i) {
            ticks.push_back(i);
            names << QString::number(i % 3 ? i : i * 1000);
        }
        ax->plot({0, double(n - 1)}, {0, 1});
        ax->set_xticks(ticks, names);
        ax->set_xlim(-0.5, n - 0.5);
        fig.render_image();
        std::vector<int> shown;
        for (Tick *t : ax->xaxis->update_ticks()) {
            if (!t->label1->get_text().isEmpty()) {
                shown.push_back(int(t->loc));
                EXPECT_EQ(t->label1->get_text(), names[int(t->loc)]) << n;
            }
        }
        ASSERT_GE(shown.size(), 2u) << n;
        const int k = shown[1] - shown[0];
        EXPECT_EQ(shown.front(), 0) << n;
        for (size_t i = 1; i < shown.size(); ++i) ASSERT_EQ(shown[i] - shown[i - 1], k) << n << " " << i;
        // Kept labels stand apart, and with every (k-1)-th label some would touch, so
        // thinning would still drop some of those.
        const std::vector<Bbox> kept = shownLabelBoxes(fig, *ax->xaxis);
        EXPECT_TRUE(apart(kept, true)) << n;
        if (k > 2) {
            std::vector<double> fewer;
            QStringList fewerNames;
            for (int i = 0; i < n; i += k - 1) {
                fewer.push_back(i);
                fewerNames << names[i];
            }
            ax->set_xticks(fewer, fewerNames);
            fig.render_image();
            int still = 0;
            for (Tick *t : ax->xaxis->update_ticks())
                if (!t->label1->get_text().isEmpty()) ++still;
            EXPECT_LT(still, int(fewer.size())) << n << ": every " << k - 1 << "-th label fits";
        }
    }
}

TEST(AxesTickLabels, ThinnedLabelsKeepTheirTicksAndRoomyAxesKeepAll)
{
    // Fixed ticks keep every tick mark; only labels give way, counted from zero.
    Figure narrow({{"figsize", List{3.0, 2.0}}, {"dpi", 100}});
    Axes *a = narrow.add_subplot();
    std::vector<double> t;
    for (int i = 0; i <= 20; ++i)
        t.push_back(i);
    a->plot({0, 20}, {0, 1});
    a->set_xticks(t);
    narrow.render_image();
    const std::vector<Tick *> ticks = a->xaxis->update_ticks();
    EXPECT_EQ(a->xaxis->get_majorticklocs().size(), 21u);
    ASSERT_GE(ticks.size(), 21u);
    EXPECT_EQ(ticks[0]->label1->get_text(), "0");
    EXPECT_TRUE(ticks[1]->label1->get_text().isEmpty());

    // The same ticks on a wide axes all carry their labels, as matplotlib draws them.
    Figure wide({{"figsize", List{12.0, 2.0}}, {"dpi", 100}});
    Axes *b = wide.add_subplot();
    b->plot({0, 20}, {0, 1});
    b->set_xticks(t);
    EXPECT_EQ(shownLabelBoxes(wide, *b->xaxis).size(), 21u);

    // A roomy default axes keeps matplotlib's ticks.
    Figure plain;
    Axes *c = plain.add_subplot();
    c->plot({0, 1}, {0, 1});
    EXPECT_EQ(shownLabelBoxes(plain, *c->xaxis).size(), 6u);
    EXPECT_EQ(shownLabelBoxes(plain, *c->yaxis).size(), 6u);
}

TEST(AxesReferenceLines, AnAxlineKeepsToTheViewsSpanAlsoWhereItMissesTheView)
{
    // The ends of unclipped lines on a 6.4 x 4.8 inch figure at 100 dots per inch,
    // limits 0 to 1 (the axes span 80 to 576 by 52.8 to 422.4 pixels), from
    // matplotlib 3.6's axline. The first two and the last miss the view.
    struct Case {
        const char *what;
        Point xy1;
        std::optional<Point> xy2;
        std::optional<double> slope;
        bool axesFraction;
        std::array<double, 4> ends;   // x0, y0, x1, y1
    };
    const Case cases[] = {
        {"flat above the view", {0, 1.2}, std::nullopt, 0.0, false, {80, 496.32, 576, 496.32}},
        {"rising right of the view", {3, 0}, std::nullopt, 1.0, false, {576, -686.4, 1568, 52.8}},
        {"upright through two points", {0.2, 0.3}, Point{0.2, 5}, std::nullopt, false, {179.2, 52.8, 179.2, 422.4}},
        {"steep through the view", {0.5, 0.5}, std::nullopt, 2.0, false, {204, 52.8, 452, 422.4}},
        {"axes fraction, point outside", {1.5, 0.5}, std::nullopt, -0.25, true, {80, 376.2, 576, 283.8}},
        {"falling above the view", {2, 3}, Point{4, 1}, std::nullopt, false, {576, 1531.2, 2064, 422.4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Figure fig(Record{{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot();
        Record kw{{"clip_on", false}};
        if (c.axesFraction)
            kw.insert("transform", "axes");
        Line2D *l = ax->axline(c.xy1, c.xy2, c.slope, kw);
        ax->set_xlim(0, 1);
        ax->set_ylim(0, 1);
        fig.print_to_bytes(QStringLiteral("png"));
        const Bbox b = l->get_window_extent();
        EXPECT_NEAR(b.xmin(), std::min(c.ends[0], c.ends[2]), 1e-6);
        EXPECT_NEAR(b.xmax(), std::max(c.ends[0], c.ends[2]), 1e-6);
        EXPECT_NEAR(b.ymin(), std::min(c.ends[1], c.ends[3]), 1e-6);
        EXPECT_NEAR(b.ymax(), std::max(c.ends[1], c.ends[3]), 1e-6);
    }
}

TEST(AxesReferenceLines, AnAxlineTakesItsMarkersAndDrawStyleAsMatplotlibsDoes)
{
    // matplotlib 3.6 (4 x 3 inches at 100 dpi, limits 0 to 1, the axes 50 to 360 by 33
    // to 264 pixels): the markers of an infinite line stand at its two ends, where it
    // leaves the view, and "steps-mid" makes a stair from one end to the other.
    const auto redNear = [](const QImage &im, Point p) {
        const int cx = int(std::lround(p.x)), cy = im.height() - int(std::lround(p.y));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = im.pixelColor(cx + dx, cy + dy);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
            }
        return false;
    };
    const Point ends[] = {{70.6667, 33}, {277.3333, 264}};
    for (const bool stepped : {false, true}) {
        SCOPED_TRACE(stepped ? "steps-mid" : "default");
        Figure fig(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot();
        Line2D *l = ax->axline({0.2, 0.2}, Point{0.6, 0.8}, std::nullopt, {{"clip_on", false}, {"color", "red"}});
        l->set_marker(QStringLiteral("o"));
        l->set_markersize(10);
        l->set_linestyle(stepped ? QStringLiteral("-") : QStringLiteral("none"));
        if (stepped) l->set_drawstyle(QStringLiteral("steps-mid"));
        ax->set_xlim(0, 1);
        ax->set_ylim(0, 1);
        const QImage im = fig.render_image();
        // A marker is a disc of 10 points: red a few pixels off its centre, beside the line.
        for (const Point &e : ends) {
            EXPECT_TRUE(redNear(im, e));
            EXPECT_TRUE(redNear(im, {e.x + 4, e.y + 4})) << "no marker at " << e.x << ", " << e.y;
        }
        if (stepped) {
            const std::vector<Point> stair{{70.6667, 33}, {174, 33}, {174, 264}, {277.3333, 264}};
            for (size_t i = 0; i + 1 < stair.size(); ++i)
                EXPECT_TRUE(redNear(im, {(stair[i].x + stair[i + 1].x) / 2, (stair[i].y + stair[i + 1].y) / 2})) << "segment " << i;
        }
    }
}

TEST(AxesReferenceLines, AnAxlineDrawnOnLogScalesRunsAsMatplotlibsDoes)
{
    // A line drawn on linear scales and then shown on log ones (a reference line whose
    // axes the user turned to log): one given by a slope keeps it in the scaled
    // coordinates (decades of a log axis), one through two points runs straight
    // between them on screen. Ends from matplotlib 3.6 (6.4 x 4.8 inches, 100 dpi,
    // limits 0.5 to 5 and 0.01 to 10).
    const struct {
        const char *xscale, *yscale;
        std::array<double, 4> slope, twoPoints;   // x0, y0, x1, y1
    } cases[] = {
        {"linear", "log", {80.0, 422.4, 245.33333333333331, 52.8}, {80.0, 330.0, 576.0, 52.8}},
        {"log", "log", {80.0, 373.3737909316049, 576.0, 126.97379093160492}, {80.0, 376.9305456400035, 576.0, 118.71526224755138}},
        {"log", "linear", {80.0, 111.70143871819968, 474.8308778493346, 52.8}, {80.0, 110.43528260540637, 489.6282344243824, 52.8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.xscale) + " x, " + c.yscale + " y");
        Figure fig(Record{{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot();
        Line2D *bySlope = ax->axline({1, 1}, std::nullopt, -2.0, {{"clip_on", false}});
        Line2D *byPoints = ax->axline({1, 1}, Point{3, 0.1}, std::nullopt, {{"clip_on", false}});
        ax->set_xscale(c.xscale);
        ax->set_yscale(c.yscale);
        ax->set_xlim(0.5, 5);
        ax->set_ylim(0.01, 10);
        fig.print_to_bytes(QStringLiteral("png"));
        for (const auto &[line, ends] : {std::pair{bySlope, c.slope}, std::pair{byPoints, c.twoPoints}}) {
            const Bbox b = line->get_window_extent();
            EXPECT_NEAR(b.xmin(), std::min(ends[0], ends[2]), 1e-6);
            EXPECT_NEAR(b.xmax(), std::max(ends[0], ends[2]), 1e-6);
            EXPECT_NEAR(b.ymin(), std::min(ends[1], ends[3]), 1e-6);
            EXPECT_NEAR(b.ymax(), std::max(ends[1], ends[3]), 1e-6);
        }
    }
}

// Curved patches count with the extremes of their curves, as matplotlib's patch limits
// take them (on the patch's own path, then transformed), whatever the size of the data
// (matplotlib 3.6's dataLim bounds; its wedges' Bézier arcs are cut at other angles,
// which moves their extremes by a few millionths).
TEST(AxesLimits, CurvedPatchesCountWithTheExtremesOfTheirCurves)
{
    const struct {
        const char *what;
        std::function<void(Axes *)> draw;
        double x0, y0, w, h;
    } cases[] = {
        {"ellipse of nanoamperes",
         [](Axes *a) { a->add_patch(std::make_unique<Ellipse>(Point{1e-9, 2e-9}, 4e-9, 1e-9, 30.0)); },
         -7.320508075688774e-10, 9.867070009655554e-10, 3.464101615137755e-09, 2.026585998068889e-09},
        {"pie of three", [](Axes *a) { a->pie({2, 1, 3}); }, -1.0, -1.0, 2.0, 2.0},
        {"pie of three, the last wedge over the bottom", [](Axes *a) { a->pie({3, 1, 2}); }, -1.0, -1.0, 2.0, 2.0},
        {"pie of two", [](Axes *a) { a->pie({3, 1}); }, -0.9999963889588261, -1.0, 1.9999963889588261, 1.9999963889588261},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Figure f;
        Axes *ax = f.add_subplot();
        c.draw(ax);
        const Bbox &b = ax->dataLim();
        const double tol = (c.w < 1e-6 ? 1e-9 : 1e-5) * std::max(std::fabs(c.w), std::fabs(c.h));
        EXPECT_NEAR(b.x0, c.x0, tol);
        EXPECT_NEAR(b.y0, c.y0, tol);
        EXPECT_NEAR(b.width(), c.w, tol);
        EXPECT_NEAR(b.height(), c.h, tol);
    }
}

// Data reaching near the largest doubles beside ordinary data: the margin beyond
// such an end would pass the largest double (matplotlib 3.6's limits become
// infinite there). That end is kept at the data, the figure keeps drawing.
TEST(AxesLimits, AMarginPastTheLargestDoubleLeavesThatEndAtTheData)
{
    const double far = -1.79e308;
    const struct {
        const char *what;
        std::function<void(Axes *)> draw;
        bool isX, farLow = true;
    } cases[] = {
        {"histogram over a far range beside a line",
         [&](Axes *a) {
             a->hist(std::vector<double>{1, 2, 3}, 5, {{"range", List{far, 3.0}}});
             a->plot({0, 1}, {0, 1});
         },
         true},
        {"step histogram over a far range beside a line",
         [&](Axes *a) {
             a->hist(std::vector<double>{1, 2, 3}, 5, {{"range", List{far, 3.0}}, {"histtype", "stepfilled"}});
             a->plot({0, 1}, {0, 1});
         },
         true},
        {"sideways histogram over a far range beside a line",
         [&](Axes *a) {
             a->hist(std::vector<double>{1, 2, 3}, 5, {{"range", List{far, 3.0}}, {"orientation", "horizontal"}});
             a->plot({0, 1}, {0, 1});
         },
         false, true},
        {"histogram over a far range beside a line, margins set (tight)",
         [&](Axes *a) {
             a->hist(std::vector<double>{1, 2, 3}, 5, {{"range", List{far, 3.0}}});
             a->plot({0, 1}, {0, 1});
             a->margins(0.05, 0.05);
         },
         true},
        {"histogram over a far range, tight",
         [&](Axes *a) {
             a->hist(std::vector<double>{1, 2, 3}, 5, {{"range", List{far, 3.0}}});
             a->autoscale(true, "both", true);
         },
         true},
        {"line reaching far", [&](Axes *a) { a->plot({far, 3.0}, {0, 1}); }, true},
        {"line reaching far upwards", [&](Axes *a) { a->plot({0, 1}, {3.0, -far}); }, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Figure f;
        Axes *ax = f.add_subplot();
        ASSERT_NO_THROW(c.draw(ax));
        std::pair<double, double> lim;
        ASSERT_NO_THROW(lim = c.isX ? ax->get_xlim() : ax->get_ylim());
        // The far end is the data's own, the near end keeps its margin.
        const Bbox &d = ax->dataLim();
        const bool low = c.farLow;
        EXPECT_EQ(low ? lim.first : lim.second, c.isX ? (low ? d.x0 : d.x1) : (low ? d.y0 : d.y1));
        EXPECT_LT(std::fabs(low ? lim.first : lim.second), 1.7e308 * 1.06);
        const double nearEnd = low ? lim.second : lim.first;
        EXPECT_TRUE(std::isfinite(nearEnd)) << nearEnd;
        EXPECT_NO_THROW(f.print_to_bytes(QStringLiteral("png")));
    }
}
