// The seaborn-style layer: KDE curves, histogram statistics, violins and bivariate
// histograms against seaborn 0.12 (tests/plot/stats_reference.py, sections seaborn
// and bivariate), and the grouping,
// ECDF, rug, regression and figure-level grids on small tables.
#include "plot/seaborn.h"

#include "core/errors.h"
#include "plot/contour.h"
#include "plot/image.h"
#include "plot/legend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velmora;
using namespace velmora::plot;

namespace {

std::vector<double> sample(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::sin(i * 0.7) * 3.0 + (i % 7) * 0.4 + i * 0.01);
    return v;
}

std::vector<double> skewed(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::exp(std::sin(i * 1.3) * 1.5) + (i % 5) * 0.1);
    return v;
}

sns::DataTable table(const std::vector<double> &x)
{
    sns::DataTable t;
    t.add(QStringLiteral("x"), x);
    return t;
}

// Two groups "a" and "b" of different sizes.
sns::DataTable grouped()
{
    sns::DataTable t;
    std::vector<double> v = sample(60);
    QStringList g;
    for (int i = 0; i < 60; ++i)
        g << (i % 3 == 0 ? "b" : "a");
    t.add(QStringLiteral("v"), v);
    t.add(QStringLiteral("g"), g);
    std::vector<double> w;
    for (int i = 0; i < 60; ++i)
        w.push_back(skewed(60)[size_t(i)]);
    t.add(QStringLiteral("w"), w);
    return t;
}

bool hasVertex(const Path &p, double x, double y)
{
    for (const Point &v : p.vertices())
        if (std::abs(v.x - x) < 1e-9 && std::abs(v.y - y) < 1e-9)
            return true;
    return false;
}

} // namespace

TEST(SnsKde, CurveMatchesSeaborn)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::KdePlot k = sns::kdeplot(ax, table(sample(60)), {{"x", "x"}});
    ASSERT_EQ(k.lines.size(), 1u);
    const auto &x = k.lines[0]->get_xdata(), &y = k.lines[0]->get_ydata();
    ASSERT_EQ(x.size(), 200u);
    EXPECT_NEAR(x[0], -5.941214319068971, 1e-9);
    EXPECT_NEAR(x[1], -5.867963601142591, 1e-9);
    EXPECT_NEAR(x[199], 8.635678548280584, 1e-9);
    EXPECT_NEAR(y[0], 9.842520180442309e-05, 1e-12);
    EXPECT_NEAR(y[57], 0.08866927341453221, 1e-12);
    EXPECT_NEAR(y[100], 0.11980546544574491, 1e-12);
    EXPECT_NEAR(y[199], 0.00018769598782662737, 1e-12);
    EXPECT_EQ(ax->get_ylabel(), QStringLiteral("Density"));
    EXPECT_EQ(ax->get_xlabel(), QStringLiteral("x"));

    // Bandwidth rule and adjustment, no cut, clipped support, fewer points.
    Figure f2;
    const sns::KdePlot k2 = sns::kdeplot(f2.add_subplot(), table(sample(60)),
                                         {{"x", "x"}, {"bw_adjust", 0.5}, {"cut", 0}, {"clip", List{-2, 3}},
                                          {"bw_method", "silverman"}, {"gridsize", 50}});
    const auto &x2 = k2.lines[0]->get_xdata(), &y2 = k2.lines[0]->get_ydata();
    ASSERT_EQ(x2.size(), 50u);
    EXPECT_DOUBLE_EQ(x2.front(), -2.0);
    EXPECT_DOUBLE_EQ(x2.back(), 3.0);
    EXPECT_NEAR(y2[0], 0.08511279744734641, 1e-12);
    EXPECT_NEAR(y2[10], 0.12391442737880108, 1e-12);
    EXPECT_NEAR(y2[25], 0.12008464290332317, 1e-12);
    EXPECT_NEAR(y2[49], 0.1505442935746366, 1e-12);
}

TEST(SnsKde, HueLevelsShareTheNormalisation)
{
    Figure fig;
    const sns::KdePlot k = sns::kdeplot(fig.add_subplot(), grouped(), {{"x", "v"}, {"hue", "g"}});
    // Levels in the order they first appear.
    ASSERT_EQ(k.levels, (std::vector<QString>{"b", "a"}));
    // With a common norm the areas are the groups' shares of the data (20 and 40 of 60).
    for (size_t i = 0; i < 2; ++i) {
        double area = 0;
        for (size_t j = 1; j < k.support[i].size(); ++j)
            area += 0.5 * (k.density[i][j] + k.density[i][j - 1]) * (k.support[i][j] - k.support[i][j - 1]);
        EXPECT_NEAR(area, i == 0 ? 1.0 / 3 : 2.0 / 3, 2e-3);
    }
    EXPECT_NE(k.lines[0]->get_color(), k.lines[1]->get_color());
    EXPECT_NE(fig.get_axes()[0]->get_legend(), nullptr);
    // A column holding a missing value still estimates (seaborn drops it); one
    // with all values equal cannot, and seaborn skips it: no curve, no error.
    sns::DataTable t = table({1.0, 2.0, kNaN, 4.0});
    EXPECT_NO_THROW(sns::kdeplot(fig.add_subplot(2, 1, 2), t, {{"x", "x"}}));
    const sns::KdePlot flat = sns::kdeplot(fig.add_subplot(2, 1, 2), table({2.0, 2.0, 2.0}), {{"x", "x"}});
    EXPECT_TRUE(flat.lines.empty());
    EXPECT_TRUE(flat.fills.empty());
    EXPECT_THROW(sns::kdeplot(fig.add_subplot(2, 1, 2), t, {{"x", "nope"}}), KeyError);
}

TEST(SnsKde, ACumulativeBivariateEstimateIsTheMassBelowEachGridPoint)
{
    // SciPy's gaussian_kde.integrate_box from the grid's lowest corner to each point of
    // seaborn's support (gridsize 4), rows along y; one set for each way the bivariate
    // normal integral is worked out (correlation below 0.3, below 0.925, beyond).
    struct Case {
        const char *name;
        std::vector<double> x, y;
        std::vector<std::vector<double>> mass;
    };
    const std::vector<Case> cases{
        {"flat", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {2.0, 5.0, 1.0, 4.0, 6.0, 2.0},
         {{0, 0, 0, 0}, {0, 0.044392342482992404, 0.16917052696068643, 0.19572677819860074},
          {0, 0.1569943727199056, 0.70390036818169854, 0.83765244051090582},
          {0, 0.16930010165556381, 0.82975843514550784, 0.99900758860190231}}},
        {"loose", {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {3.0, 1.0, 4.0, 1.0, 5.0, 9.0},
         {{0, 0, 0, 0}, {0, 0.095492727511676465, 0.26103145902056879, 0.26281875305918312},
          {0, 0.16898900325818339, 0.80460162068825736, 0.88909908037947549},
          {0, 0.1689980340282376, 0.82969453574572405, 0.99887831343908218}}},
        {"rising", {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}, {0.5, 1.2, 2.6, 2.1, 4.4, 4.0, 6.9},
         {{0, 0, 0, 0}, {0, 0.15707852753044063, 0.22356751748637782, 0.22356751748652245},
          {0, 0.17000139024038216, 0.81780393503527971, 0.88134226410090555},
          {0, 0.17000139024038216, 0.82933939940928381, 0.99937296571391598}}},
        {"falling", {1.0, 2.0, 2.0, 3.0, 3.0, 3.0, 4.0, 5.0}, {9.0, 8.0, 8.0, 7.0, 6.0, 6.0, 5.0, 4.0},
         {{0, 0, 0, 0}, {0, 2.7755575615628914e-17, 0.025931381555926222, 0.15047944007183212},
          {0, 0.014630631874902312, 0.68300080675893349, 0.8184525158613789},
          {0, 0.16858387438843256, 0.86409491251523574, 0.99954662161768104}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const sns::Kde2d k = sns::kde2d(c.x, c.y, {{"gridsize", 4}, {"cumulative", true}});
        ASSERT_EQ(k.density.size(), 4u);
        for (size_t r = 0; r < 4; ++r)
            for (size_t col = 0; col < 4; ++col)
                EXPECT_NEAR(k.density[r][col], c.mass[r][col], 1e-12) << r << "," << col;
        // The plain estimate is a density, not a mass.
        EXPECT_NE(sns::kde2d(c.x, c.y, {{"gridsize", 4}}).density, k.density);
    }
}

TEST(SnsHist, EveryStatMatchesSeaborn)
{
    struct Case {
        const char *stat;
        std::vector<double> first4;
    };
    const Case cases[] = {
        {"count", {5.0, 9.0, 10.0, 8.0}},
        {"density", {0.06904023111060266, 0.12427241599908481, 0.13808046222120532, 0.11046436977696429}},
        {"probability", {0.08333333333333333, 0.15, 0.16666666666666666, 0.13333333333333333}},
        {"percent", {8.333333333333332, 15.0, 16.666666666666664, 13.333333333333334}},
        {"frequency", {4.14241386663616, 7.456344959945088, 8.28482773327232, 6.6278621866178575}},
    };
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        const sns::HistPlot h = sns::histplot(ax, table(sample(60)), {{"x", "x"}, {"stat", c.stat}});
        ASSERT_EQ(h.bars.size(), 1u);
        ASSERT_EQ(h.bars[0]->patches.size(), 7u) << c.stat;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(h.bars[0]->patches[i]->get_height(), c.first4[i], 1e-12) << c.stat;
        EXPECT_DOUBLE_EQ(h.bars[0]->patches[0]->get_x(), -2.877357837872998);
        EXPECT_NEAR(h.bars[0]->patches[0]->get_width(), 1.2070257007082301, 1e-12);
        EXPECT_EQ(ax->get_ylabel(), QString::fromLatin1(c.stat).left(1).toUpper() + QString::fromLatin1(c.stat).mid(1));
        EXPECT_DOUBLE_EQ(ax->get_ylim().first, 0.0);   // bars stick to zero
    }
}

TEST(SnsHist, BinsHueStackingAndOptions)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::HistPlot h = sns::histplot(ax, grouped(), {{"x", "v"}, {"hue", "g"}, {"stat", "probability"},
                                                         {"multiple", "stack"}, {"binwidth", 2.0}});
    ASSERT_EQ(h.levels.size(), 2u);
    // Common norm: the stacked probabilities add up to one.
    double sum = 0;
    for (const auto &lvl : h.heights)
        for (double v : lvl)
            sum += v;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(h.edges[1] - h.edges[0], 2.0, 1e-12);
    // The first level sits on the second (seaborn stacks the last level at the bottom).
    EXPECT_DOUBLE_EQ(h.bars[0]->patches[2]->get_y(), h.heights[1][2]);
    // Discrete bins are centred on whole numbers.
    Figure f2;
    const sns::HistPlot d = sns::histplot(f2.add_subplot(), table({1, 2, 2, 3, 3, 3}), {{"x", "x"}, {"discrete", true}});
    EXPECT_EQ(d.edges, (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
    EXPECT_EQ(d.heights[0], (std::vector<double>{1, 2, 3}));
    // Cumulative density ends at one; step elements give filled outlines; a KDE curve is added.
    Figure f3;
    const sns::HistPlot c = sns::histplot(f3.add_subplot(), table(sample(60)),
                                          {{"x", "x"}, {"stat", "density"}, {"cumulative", true}, {"element", "step"}, {"kde", true}});
    EXPECT_NEAR(c.heights[0].back(), 1.0, 1e-12);
    EXPECT_EQ(c.fills.size(), 1u);
    EXPECT_EQ(c.kde_lines.size(), 1u);
    EXPECT_THROW(sns::histplot(f3.add_subplot(), table({1, 2}), {{"x", "x"}, {"stat", "mass"}}), ValueError);
    EXPECT_THROW(sns::histplot(f3.add_subplot(), table({1, 2}), {{"x", "x"}, {"bins", "best"}}), ValueError);
    // Bins that would outgrow memory are refused, by one and by two variables alike,
    // before any edge is made.
    struct Overgrown { const char *what; Record kw; };
    const std::vector<Overgrown> overgrown = {
        {"tiny width", {{"x", "x"}, {"binwidth", 1e-9}}},
        {"discrete over a wide range", {{"x", "x"}, {"discrete", true}, {"binrange", List{0.0, 1e12}}}},
        {"tiny width of x, two variables", {{"x", "x"}, {"y", "x"}, {"binwidth", List{1e-9, 0.5}}}},
        {"discrete, two variables", {{"x", "x"}, {"y", "x"}, {"discrete", true}, {"binrange", List{0.0, 1e12}}}},
    };
    for (const Overgrown &c : overgrown)
        EXPECT_THROW(sns::histplot(f3.add_subplot(), table({1, 2}), c.kw), ValueError) << c.what;
    // Wide form: one level per numeric column.
    sns::DataTable wide;
    wide.add(QStringLiteral("a"), sample(20));
    wide.add(QStringLiteral("b"), skewed(20));
    EXPECT_EQ(sns::histplot(f3.add_subplot(), wide).levels, (std::vector<QString>{"a", "b"}));
}

TEST(SnsViolin, BodiesAndInnerBoxMatchSeaborn)
{
    sns::DataTable t;
    t.add(QStringLiteral("0"), sample(30));
    t.add(QStringLiteral("1"), skewed(30));
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::ViolinPlot v = sns::violinplot(ax, t);
    ASSERT_EQ(v.bodies.size(), 2u);
    const Path &b = v.bodies[0]->get_paths()[0];
    EXPECT_TRUE(hasVertex(b, 0.0026889526890901284, -5.245135861619601));
    EXPECT_TRUE(hasVertex(b, -0.1429394294489703, 1.2806425390883787));
    EXPECT_TRUE(hasVertex(b, -0.0033871364118098924, 7.806420939796358));
    // Inner box: whisker line, box line and the median point, per violin.
    ASSERT_EQ(v.inner.size(), 6u);
    auto *whisker = dynamic_cast<Line2D *>(v.inner[0]);
    auto *box = dynamic_cast<Line2D *>(v.inner[1]);
    auto *median = dynamic_cast<Line2D *>(v.inner[2]);
    ASSERT_TRUE(whisker && box && median);
    EXPECT_NEAR(whisker->get_ydata()[0], -2.877357837872998, 1e-12);
    EXPECT_NEAR(whisker->get_ydata()[1], 5.571822067084612, 1e-12);
    EXPECT_NEAR(box->get_ydata()[0], -0.40199033184351823, 1e-12);
    EXPECT_NEAR(box->get_ydata()[1], 3.4332112643251342, 1e-12);
    EXPECT_EQ(whisker->get_linewidth(), 1.5);
    EXPECT_EQ(box->get_linewidth(), 4.5);
    EXPECT_EQ(to_rgba(whisker->get_color()), to_rgba(QStringLiteral("#3f3f3f")));
    EXPECT_EQ(median->get_xdata().size(), 1u);
    const Rgba face = v.bodies[0]->get_facecolors()[0];
    EXPECT_NEAR(face.r, 0.19460784313725488, 1e-9);
    EXPECT_NEAR(face.g, 0.45343137254901944, 1e-9);
    EXPECT_NEAR(face.b, 0.632843137254902, 1e-9);
    EXPECT_DOUBLE_EQ(ax->get_xlim().first, -0.5);
    EXPECT_DOUBLE_EQ(ax->get_xlim().second, 1.5);
    // The element that draws the violins finds body, two lines and the point as
    // the last four children per violin, in that order.
    const auto children = ax->get_children();
    size_t firstBody = 0;
    while (firstBody < children.size() && children[firstBody] != v.bodies[0])
        ++firstBody;
    ASSERT_LT(firstBody + 7, children.size());
    EXPECT_EQ(children[firstBody + 1], v.inner[0]);
    EXPECT_EQ(children[firstBody + 3], v.inner[2]);
    EXPECT_EQ(children[firstBody + 4], v.bodies[1]);
}

TEST(SnsViolin, HueSplitDodgeScaleAndInner)
{
    sns::DataTable t;
    std::vector<double> vals = sample(80);
    QStringList day, sex;
    for (int i = 0; i < 80; ++i) {
        day << (i % 2 ? "Sat" : "Sun");
        sex << (i % 4 < 2 ? "F" : "M");
    }
    t.add(QStringLiteral("value"), vals);
    t.add(QStringLiteral("day"), day);
    t.add(QStringLiteral("sex"), sex);
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::ViolinPlot d = sns::violinplot(ax, t, {{"x", "day"}, {"y", "value"}, {"hue", "sex"}, {"inner", "quartile"}});
    EXPECT_EQ(d.groups, (std::vector<QString>{"Sun", "Sat"}));
    EXPECT_EQ(d.bodies.size(), 4u);
    EXPECT_EQ(d.inner.size(), 12u);   // three quartile lines per violin
    // Dodged: the two hue levels sit at -0.2 and +0.2 around each group.
    const Bbox b0 = d.bodies[0]->get_datalim(), b1 = d.bodies[1]->get_datalim();
    EXPECT_NEAR((b0.x0 + b0.x1) / 2, -0.2, 1e-9);
    EXPECT_NEAR((b1.x0 + b1.x1) / 2, 0.2, 1e-9);
    EXPECT_EQ(ax->get_xlabel(), QStringLiteral("day"));
    Figure f2;
    const sns::ViolinPlot s = sns::violinplot(f2.add_subplot(), t, {{"x", "day"}, {"y", "value"}, {"hue", "sex"},
                                                                   {"split", true}, {"scale", "count"}, {"inner", Value()}});
    // Split halves meet at the group's centre.
    EXPECT_NEAR(s.bodies[0]->get_datalim().x1, 0.0, 1e-12);
    EXPECT_NEAR(s.bodies[1]->get_datalim().x0, 0.0, 1e-12);
    EXPECT_TRUE(s.inner.empty());
    // Without hue seaborn 0.12 has nothing to split and draws whole violins.
    const sns::ViolinPlot whole = sns::violinplot(f2.add_subplot(), t, {{"x", "day"}, {"y", "value"}, {"split", true}});
    const sns::ViolinPlot plain = sns::violinplot(f2.add_subplot(), t, {{"x", "day"}, {"y", "value"}});
    ASSERT_EQ(whole.bodies.size(), plain.bodies.size());
    EXPECT_EQ(whole.bodies[0]->get_datalim(), plain.bodies[0]->get_datalim());
    EXPECT_THROW(sns::violinplot(f2.add_subplot(), t, {{"y", "value"}, {"scale", "height"}}), ValueError);
}

namespace {

// Eight values in two levels, with weights (seaborn 0.12's reference figures).
sns::DataTable levelled()
{
    sns::DataTable t;
    t.add("v", std::vector<double>{1, 2, 2, 3, 3, 3, 4, 6});
    t.add("h", QStringList{"a", "a", "b", "b", "b", "b", "a", "b"});
    t.add("w", std::vector<double>{1, 2, 1, 0.5, 1, 3, 2, 1});
    return t;
}

} // namespace

TEST(SnsHistplot, FrequenciesOfLevelsTakeTheirShareOfTheData)
{
    Figure fig;
    const sns::HistPlot h = sns::histplot(fig.add_subplot(), levelled(), {{"x", "v"}, {"hue", "h"}, {"stat", "frequency"}, {"bins", 5}});
    ASSERT_EQ(h.levels, (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(h.heights[0], (std::vector<double>{0.375, 0.375, 0, 0.375, 0}));
    EXPECT_EQ(h.heights[1], (std::vector<double>{0, 0.625, 1.875, 0, 0.625}));
}

TEST(SnsHistplot, BinsAsSeabornLaysThem)
{
    // Weighted data with the "auto" bins take ten.
    Figure f1;
    const sns::HistPlot w = sns::histplot(f1.add_subplot(), levelled(), {{"x", "v"}, {"weights", "w"}});
    EXPECT_EQ(w.heights[0], (std::vector<double>{1, 0, 3, 0, 4.5, 0, 2, 0, 0, 1}));
    // binwidth: numpy.arange's edges, not a running sum of widths.
    Figure f2;
    const sns::HistPlot b = sns::histplot(f2.add_subplot(), table({0.37, 1.0, 2.1, 4.72, 5.0}), {{"x", "x"}, {"binwidth", 0.29}});
    ASSERT_EQ(b.bars.size(), 1u);
    ASSERT_EQ(b.edges.size(), 17u);
    EXPECT_EQ(b.edges[14], 4.429999999999999);
    EXPECT_EQ(b.edges[15], 4.719999999999999);
    EXPECT_EQ(b.edges[16], 5.009999999999999);
    EXPECT_EQ(b.heights[0][14], 0);
    EXPECT_EQ(b.heights[0][15], 2);
}

TEST(SnsHistplot, StepsStartAtZeroAndFilledLevelsFillTheAxes)
{
    Figure f1;
    Axes *a1 = f1.add_subplot();
    sns::histplot(a1, levelled(), {{"x", "v"}, {"element", "step"}, {"bins", 5}});
    EXPECT_DOUBLE_EQ(a1->get_ylim().first, 0.0);
    EXPECT_DOUBLE_EQ(a1->get_ylim().second, 3.15);
    Figure f2;
    Axes *a2 = f2.add_subplot();
    sns::histplot(a2, levelled(), {{"x", "v"}, {"hue", "h"}, {"multiple", "fill"}, {"bins", 5}});
    EXPECT_EQ(a2->get_ylim(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(a2->get_xlim(), std::make_pair(1.0, 6.0));
}

TEST(SnsHistplot, StackedLevelsHaveTheFirstOnTop)
{
    Figure fig;
    const sns::HistPlot h = sns::histplot(fig.add_subplot(), levelled(), {{"x", "v"}, {"hue", "h"}, {"multiple", "stack"}, {"bins", 5}});
    ASSERT_EQ(h.bars.size(), 2u);
    std::vector<double> bottomsA, bottomsB;
    for (Rectangle *r : h.bars[0]->patches)
        bottomsA.push_back(r->get_y());
    for (Rectangle *r : h.bars[1]->patches)
        bottomsB.push_back(r->get_y());
    EXPECT_EQ(bottomsA, (std::vector<double>{0, 1, 3, 0, 1}));   // "a" on top of "b"
    EXPECT_EQ(bottomsB, (std::vector<double>{0, 0, 0, 0, 0}));
}

TEST(SnsKdeplot, StackedLevelsAreFilledOnOneGridAndWeightsKeepTheGrid)
{
    Figure f1;
    Axes *a1 = f1.add_subplot();
    const sns::KdePlot k = sns::kdeplot(a1, levelled(), {{"x", "v"}, {"hue", "h"}, {"multiple", "stack"}});
    EXPECT_TRUE(k.lines.empty());
    EXPECT_EQ(k.fills.size(), 2u);
    EXPECT_EQ(k.support[0], k.support[1]);
    EXPECT_NEAR(a1->get_ylim().second, 0.2540612370541815, 1e-12);
    // The grid of a weighted estimate reaches as far as the unweighted one's.
    Figure f2;
    const sns::KdePlot w = sns::kdeplot(f2.add_subplot(), levelled(), {{"x", "v"}, {"weights", "w"}});
    ASSERT_EQ(w.support.size(), 1u);
    EXPECT_NEAR(w.support[0].front(), -1.9923626727607, 1e-12);
    EXPECT_NEAR(w.support[0].back(), 8.9923626727607, 1e-12);
    EXPECT_NEAR(w.density[0][100], 0.23798015837582126, 1e-12);
}

TEST(SnsViolin, QuartilesReachTheNearestGridDensityAndOneValueScalesByCount)
{
    sns::DataTable t;
    t.add("g", QStringList{"a", "a", "a", "a", "a", "b"});
    t.add("v", std::vector<double>{1, 2, 2.5, 4, 7, 3});
    Figure fig;
    const sns::ViolinPlot v = sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "v"}, {"inner", "quartile"}, {"scale", "count"}});
    std::vector<Line2D *> lines;
    for (Artist *a : v.inner)
        if (auto *l = dynamic_cast<Line2D *>(a))
            lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);   // three quartiles, then the single value of "b"
    const double half[] = {0.3914480158374542, 0.39465707207623874, 0.3116225782789018};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(lines[size_t(k)]->get_xdata()[1], half[k], 1e-12) << k;
    EXPECT_NEAR(lines[3]->get_xdata()[0], 0.92, 1e-12);   // one of five: a fifth of the width
    EXPECT_NEAR(lines[3]->get_xdata()[1], 1.08, 1e-12);
}

// The stat axis ends at the top of the curve (seaborn's sticky edges), either way up.
TEST(SnsEcdfRugReg, TheStatAxisEndsAtTheTopOfTheCurve)
{
    struct Case {
        const char *var, *stat;
        double top;
    };
    for (const Case &c : {Case{"x", "proportion", 1.0}, Case{"y", "proportion", 1.0}, Case{"x", "count", 4.0},
                          Case{"y", "count", 4.0}}) {
        SCOPED_TRACE(std::string(c.var) + " " + c.stat);
        Figure fig;
        Axes *ax = fig.add_subplot();
        sns::ecdfplot(ax, table({3, 1, 2, 2}), {{c.var, "x"}, {"stat", c.stat}});
        const auto lim = QByteArray(c.var) == "x" ? ax->get_ylim() : ax->get_xlim();
        EXPECT_DOUBLE_EQ(lim.first, 0.0);
        EXPECT_DOUBLE_EQ(lim.second, c.top);
    }
    // Missing and infinite values are left out, as seaborn drops them: the count's
    // top and the complementary start are the three finite values
    // (seaborn: ylim (0, 3), points (-inf, 3), (1, 2), (2, 1), (4, 0)).
    Figure fig;
    Axes *ax = fig.add_subplot();
    const auto l = sns::ecdfplot(ax, table({1, 2, kNaN, 4, kInf}), {{"x", "x"}, {"stat", "count"}, {"complementary", true}});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->get_ydata(), (std::vector<double>{3, 2, 1, 0}));
    EXPECT_EQ(l[0]->get_xdata(), (std::vector<double>{1, 1, 2, 4}));
    EXPECT_DOUBLE_EQ(ax->get_ylim().second, 3.0);
}

// The grid's bins are laid over the rows every assigned grouping has a value in, as
// seaborn lays them: the rows without a hue, row or column level (x -6 and 12 here)
// are drawn nowhere and had stretched the bins over them.
TEST(SnsFigures, DisplotBinsLeaveOutRowsWithoutAGroup)
{
    sns::DataTable t;
    t.add("x", std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5, 9, 2.5, -6, 12});
    t.add("y", std::vector<double>{0.1, 5, 2, 3, 1, 3, 4, 8, 9, 2.5, 20, -3});
    t.add("g", QStringList{"a", "b", "a", "b", "a", "b", "a", "b", "a", "b", QString(), QString()});
    struct Case {
        const char *name;
        Record kw;
        std::vector<double> lefts;                  // seaborn 0.12, every facet
        std::vector<std::vector<double>> heights;   // per facet, in drawing order
    };
    const std::vector<Case> cases{
        {"hue", {{"x", "x"}, {"hue", "g"}, {"bins", 4}}, {1, 3, 5, 7}, {{2, 2, 1, 0, 2, 2, 0, 1}}},
        {"col", {{"x", "x"}, {"col", "g"}, {"bins", 4}}, {1, 3, 5, 7}, {{2, 2, 0, 1}, {2, 2, 1, 0}}},
        {"row, log", {{"x", "x"}, {"row", "g"}, {"bins", 4}, {"log_scale", true}}, {1, std::sqrt(3.0), 3, std::sqrt(27.0)},
         {{1, 1, 2, 1}, {0, 2, 3, 0}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, k.kw);
        std::vector<Axes *> facets;
        for (const auto &row : g.axes)
            for (Axes *ax : row)
                if (ax)
                    facets.push_back(ax);
        ASSERT_EQ(facets.size(), k.heights.size());
        for (size_t f = 0; f < facets.size(); ++f) {
            std::vector<double> lefts, heights;
            for (Patch *p : facets[f]->get_patches())
                if (auto *r = dynamic_cast<Rectangle *>(p); r && r->get_visible()) {
                    heights.push_back(r->get_height());
                    if (std::none_of(lefts.begin(), lefts.end(), [r](double v) { return std::fabs(v - r->get_x()) < 1e-9; }))
                        lefts.push_back(r->get_x());
                }
            std::sort(lefts.begin(), lefts.end());
            ASSERT_EQ(lefts.size(), k.lefts.size()) << f;
            for (size_t i = 0; i < lefts.size(); ++i)
                EXPECT_NEAR(lefts[i], k.lefts[i], 1e-9) << f << " " << i;
            EXPECT_EQ(heights, k.heights[f]) << f;
        }
    }
    // A bivariate histogram's bins along both axes: x 1 ... 9, y 0.1 ... 9 in thirds.
    Figure fig;
    const sns::FacetGrid g = sns::displot(fig, t, {{"x", "x"}, {"y", "y"}, {"hue", "g"}, {"bins", 3}});
    size_t meshes = 0;
    for (Collection *c : g.axes[0][0]->get_collections())
        if (auto *m = dynamic_cast<QuadMesh *>(c)) {
            ++meshes;
            ASSERT_EQ(m->cols(), 3);
            ASSERT_EQ(m->rows(), 3);
            const std::vector<Point> &pts = m->get_coordinates();
            EXPECT_NEAR(pts.front().x, 1, 1e-12);
            EXPECT_NEAR(pts.back().x, 9, 1e-12);
            EXPECT_NEAR(pts.front().y, 0.1, 1e-12);
            EXPECT_NEAR(pts.back().y, 9, 1e-12);
        }
    EXPECT_EQ(meshes, 2u);
}

// A filled bivariate density colours its bands from seaborn's sequential map of the
// level's colour, at each band's layer (a tint ramp up to the colour was lighter), and
// the distribution grid's keys of a bivariate density or histogram are that colour
// itself, outlined in it (they were the quarter or half transparent one-variable keys).
TEST(SnsFigures, FilledBivariateDensityBandsAndKeysAreSeaborns)
{
    sns::DataTable t;
    std::vector<double> x, y;
    QStringList g;
    for (int i = 0; i < 40; ++i) {
        x.push_back(std::sin(i * 0.7) * 3 + (i % 7) * 0.4);
        y.push_back(std::cos(i * 0.3) * 2 + i * 0.05);
        g << (i % 2 ? "b" : "a");
    }
    t.add("x", x);
    t.add("y", y);
    t.add("g", g);
    // seaborn 0.12: kdeplot(x, y, hue="g", fill=True), the nine bands of each level.
    const std::vector<std::vector<std::array<double, 3>>> bands{
        {{0.597272, 0.755101, 0.941937}, {0.416275, 0.694793, 0.960274}, {0.19913, 0.645115, 0.962442},
         {0.165699, 0.596287, 0.894897}, {0.167568, 0.554794, 0.830903}, {0.182421, 0.518964, 0.771765},
         {0.20079, 0.483268, 0.710071}, {0.221438, 0.438563, 0.630024}, {0.239321, 0.371016, 0.506098}},
        {{0.962364, 0.673979, 0.564394}, {0.984478, 0.564722, 0.3455}, {0.970445, 0.482308, 0.04848},
         {0.901176, 0.442858, 0.000399}, {0.837968, 0.413153, 0.038321}, {0.780749, 0.389731, 0.086923},
         {0.721666, 0.367953, 0.125284}, {0.645159, 0.342162, 0.162207}, {0.525165, 0.304456, 0.198192}}};
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        const sns::KdePlot k = sns::kdeplot(ax, t, {{"x", "x"}, {"y", "y"}, {"hue", "g"}, {"fill", true}, {"legend", false}});
        ASSERT_EQ(k.contours.size(), 2u);
        for (ContourSet *cs : k.contours) {
            const std::vector<Rgba> drawn = cs->tcolors();
            ASSERT_EQ(drawn.size(), 9u);
            // Which level: the blue one's first band is bluer than red.
            const auto &want = bands[drawn[0].b > drawn[0].r ? 0 : 1];
            for (size_t b = 0; b < 9; ++b) {
                EXPECT_NEAR(drawn[b].r, want[b][0], 2e-6) << b;
                EXPECT_NEAR(drawn[b].g, want[b][1], 2e-6) << b;
                EXPECT_NEAR(drawn[b].b, want[b][2], 2e-6) << b;
            }
        }
    }
    // The grid's keys: seaborn's legend handles.
    struct Key {
        Record kw;
        double alpha;
        bool outlinedInColour;
    };
    const Rgba blue = to_rgba(Value("#1f77b4"));
    for (const Key &k : {Key{{{"x", "x"}, {"kind", "hist"}}, 0.5, false},
                         Key{{{"x", "x"}, {"kind", "kde"}, {"fill", true}}, 0.25, true},
                         Key{{{"x", "x"}, {"y", "y"}, {"kind", "hist"}}, 1.0, true},
                         Key{{{"x", "x"}, {"y", "y"}, {"kind", "kde"}, {"fill", true}}, 1.0, true}}) {
        SCOPED_TRACE(k.kw.value("y").isNull() ? "one variable" : "two variables");
        Record kw = k.kw;
        kw.insert("hue", "g");
        Figure fig;
        const sns::FacetGrid grid = sns::displot(fig, t, kw);
        ASSERT_NE(grid.legend, nullptr);
        auto *key = dynamic_cast<Rectangle *>(grid.legend->handles().at(0).artist);
        ASSERT_NE(key, nullptr);
        const Rgba face = key->get_facecolor(), edge = key->get_edgecolor();
        EXPECT_NEAR(face.r, blue.r, 1e-9);
        EXPECT_NEAR(face.a, k.alpha, 1e-12);
        EXPECT_NEAR(edge.b, k.outlinedInColour ? blue.b : 0.0, 1e-9);
        EXPECT_NEAR(edge.a, 1.0, 1e-12);
    }
}

// The histogram's curves of every facet span the values of the whole grid, along y as
// along x (seaborn 0.12: 0.5 to 9 in both facets, with these densities); a histogram of
// y alone laid each facet's curve over its own values only.
TEST(SnsFigures, DisplotFacetCurvesSpanTheGridAlongEitherAxis)
{
    sns::DataTable t;
    t.add("v", std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5, 9, 2.5, 0.5, 4.5});
    t.add("g", QStringList{"a", "a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"});
    const std::array<std::array<double, 3>, 2> density{{{1.106173013871499, 0.03602321169534539, 4.346689147904745e-24},
                                                        {0.8632454678684399, 1.551308857725222, 0.5357925457861463}}};
    for (const char *axis : {"x", "y"}) {
        SCOPED_TRACE(axis);
        const bool alongX = QLatin1String(axis) == QLatin1String("x");
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, {{axis, "v"}, {"col", "g"}, {"kde", true}, {"bins", 4}});
        for (int f = 0; f < 2; ++f) {
            Axes *ax = g.axes[0][size_t(f)];
            ASSERT_EQ(ax->get_lines().size(), 1u) << f;
            const Line2D *l = ax->get_lines()[0];
            const std::vector<double> &at = alongX ? l->get_xdata() : l->get_ydata();
            const std::vector<double> &d = alongX ? l->get_ydata() : l->get_xdata();
            ASSERT_EQ(at.size(), 200u);
            EXPECT_NEAR(at.front(), 0.5, 1e-12) << f;
            EXPECT_NEAR(at.back(), 9.0, 1e-12) << f;
            EXPECT_NEAR(d[0], density[size_t(f)][0], 1e-9 * density[size_t(f)][0]) << f;
            EXPECT_NEAR(d[100], density[size_t(f)][1], 1e-9 * density[size_t(f)][1]) << f;
            EXPECT_NEAR(d[199], density[size_t(f)][2], 1e-6 * density[size_t(f)][2] + 1e-30) << f;
        }
    }
}

TEST(SnsFigures, ALogScaleBinsAndEstimatesTheLogarithms)
{
    // seaborn: displot(x="a", log_scale=True, bins=5, stat="density", kde=True) and
    // kind="kde" of 1 ... 1000.
    sns::DataTable t = table({1, 2, 5, 10, 20, 50, 100, 200, 500, 1000});
    Figure fig;
    const sns::FacetGrid g = sns::displot(fig, t, {{"x", "x"}, {"log_scale", true}, {"bins", 5}, {"stat", "density"}, {"kde", true}});
    Axes *ax = g.axes[0][0];
    EXPECT_EQ(ax->get_xscale(), QStringLiteral("log"));
    const std::vector<double> left{1.0, 3.9810717055349714, 15.848931924611142, 63.095734448019265, 251.18864315095823};
    const std::vector<double> width{2.9810717055349722, 11.867860219076155, 47.246802523408185, 188.09290870293844, 748.8113568490428};
    std::vector<Rectangle *> bars;
    for (Patch *p : ax->get_patches())
        if (auto *r = dynamic_cast<Rectangle *>(p); r && r->get_visible())
            bars.push_back(r);
    ASSERT_EQ(bars.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(bars[i]->get_x(), left[i], 1e-9 * left[i]) << i;
        EXPECT_NEAR(bars[i]->get_width(), width[i], 1e-9 * width[i]) << i;
        EXPECT_NEAR(bars[i]->get_height(), 1.0 / 3, 1e-12) << i;   // per decade, not per unit
    }
    ASSERT_EQ(ax->get_lines().size(), 1u);
    const Line2D *curve = ax->get_lines()[0];
    ASSERT_EQ(curve->get_xdata().size(), 200u);
    EXPECT_NEAR(curve->get_xdata().front(), 1.0, 1e-12);
    EXPECT_NEAR(curve->get_xdata().back(), 1000.0, 1e-9);
    EXPECT_NEAR(curve->get_xdata()[50], 5.67242607, 1e-7);
    EXPECT_NEAR(curve->get_ydata()[50], 0.27741371, 1e-7);

    Figure f2;
    const sns::FacetGrid k = sns::displot(f2, t, {{"x", "x"}, {"kind", "kde"}, {"log_scale", true}});
    const Line2D *kde = k.axes[0][0]->get_lines().at(0);
    EXPECT_EQ(k.axes[0][0]->get_xscale(), QStringLiteral("log"));
    EXPECT_NEAR(kde->get_xdata().front(), 0.01208681, 1e-8);
    EXPECT_NEAR(kde->get_xdata()[100], 32.8983649, 1e-6);
    EXPECT_NEAR(kde->get_ydata()[100], 0.29720686, 1e-8);
    EXPECT_NEAR(kde->get_xdata().back(), 8.27348278e+04, 1e-3);

    // Two variables: both axes binned in the logarithms (seaborn: edges 1, 10, 100,
    // 1000 along each, view 0.708 to 1412.5).
    sns::DataTable two;
    two.add(QStringLiteral("x"), std::vector<double>{1, 10, 100, 1000, 3});
    two.add(QStringLiteral("y"), std::vector<double>{1000, 100, 10, 1, 30});
    Figure f3;
    const sns::FacetGrid b = sns::displot(f3, two, {{"x", "x"}, {"y", "y"}, {"log_scale", true}, {"bins", 3}});
    Axes *bx = b.axes[0][0];
    EXPECT_EQ(bx->get_xscale(), QStringLiteral("log"));
    EXPECT_EQ(bx->get_yscale(), QStringLiteral("log"));
    QuadMesh *mesh = nullptr;
    for (Collection *c : bx->get_collections())
        if (auto *q = dynamic_cast<QuadMesh *>(c))
            mesh = q;
    ASSERT_NE(mesh, nullptr);
    const std::vector<Point> &corners = mesh->get_coordinates();
    ASSERT_EQ(corners.size(), 16u);
    for (size_t i = 0; i < 4; ++i) {
        const double edge = std::pow(10.0, double(i));
        EXPECT_NEAR(corners[i].x, edge, 1e-9 * edge) << i;
        EXPECT_NEAR(corners[i * 4].y, edge, 1e-9 * edge) << i;
    }
    EXPECT_NEAR(bx->get_xlim().first, 0.7079457843841379, 1e-9);
    EXPECT_NEAR(bx->get_ylim().second, 1412.537544622754, 1e-6);
}

// The rugs of x and y together mark the rows holding both values, as seaborn's do: a
// row missing its y had its x marked, beside the points of the pair. A rug of x
// alone keeps every finite x.
TEST(SnsEcdfRugReg, RugsOfAPairMarkTheRowsHoldingBoth)
{
    const double nan = std::nan("");
    sns::DataTable t;
    t.add("x", std::vector<double>{1, 2, nan, 4, 5, 6}, true);
    t.add("y", std::vector<double>{3, nan, 1, 2, INFINITY, 7}, true);
    t.add("g", QStringList{"电流", "β", "电流", "β", "电流", "β"});
    const struct {
        Record kw;
        std::vector<size_t> segments;   // per rug, in drawing order
    } cases[] = {
        {{{"x", "x"}, {"y", "y"}}, {3, 3}},
        {{{"x", "x"}, {"y", "y"}, {"hue", "g"}}, {1, 2, 1, 2}},
        {{{"x", "x"}}, {5}},
        {{{"y", "y"}}, {4}},
        {{{"x", "x"}, {"y", "x"}}, {5, 5}},
    };
    for (const auto &c : cases) {
        Figure fig;
        std::vector<size_t> got;
        for (const LineCollection *lc : sns::rugplot(fig.add_subplot(), t, c.kw))
            got.push_back(lc->get_segments().size());
        EXPECT_EQ(got, c.segments) << c.kw.repr().toStdString();
    }
}

TEST(SnsEcdfRugReg, LinesRugsAndBands)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const auto l = sns::ecdfplot(ax, table({3, 1, 2, 2}), {{"x", "x"}});
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0]->get_ydata(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(l[0]->get_drawstyle(), QStringLiteral("steps-post"));
    EXPECT_EQ(ax->get_ylabel(), QStringLiteral("Proportion"));
    const auto rug = sns::rugplot(ax, table({3, 1, 2, 2}), {{"x", "x"}, {"height", 0.05}});
    ASSERT_EQ(rug.size(), 1u);
    EXPECT_EQ(rug[0]->get_segments().size(), 4u);
    EXPECT_DOUBLE_EQ(rug[0]->get_segments()[0][1].y, 0.05);   // axes fraction

    std::vector<double> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(i * 0.25);
        y.push_back(1.0 + 0.5 * x.back() + std::sin(i * 1.7));
    }
    Figure f2;
    Axes *a2 = f2.add_subplot();
    const sns::RegPlot r = sns::regplot(a2, x, y, {{"seed", 3}, {"n_boot", 200}});
    ASSERT_TRUE(r.points && r.line && r.band);
    EXPECT_EQ(r.line->get_xdata().size(), 100u);
    EXPECT_DOUBLE_EQ(r.line->get_xdata().front(), 0.0);
    EXPECT_DOUBLE_EQ(r.line->get_xdata().back(), 9.75);
    // The slope of the fitted line is near the one the data were made with.
    const double slope = (r.fit.yhat.back() - r.fit.yhat.front()) / 9.75;
    EXPECT_NEAR(slope, 0.5, 0.1);
    EXPECT_EQ(sns::regplot(a2, x, y, {{"ci", Value()}}).band, nullptr);
}

TEST(SnsFigures, FacetsPairsAndJointGrids)
{
    Figure fig;
    const sns::FacetGrid g = sns::displot(fig, grouped(), {{"x", "v"}, {"col", "g"}, {"kind", "kde"}, {"rug", true}});
    ASSERT_EQ(g.axes.size(), 1u);
    ASSERT_EQ(g.axes[0].size(), 2u);
    EXPECT_EQ(g.axes[0][0]->get_title(), QStringLiteral("g = b"));
    EXPECT_EQ(g.axes[0][1]->get_title(), QStringLiteral("g = a"));
    EXPECT_EQ(g.axes[0][1]->shared_y_siblings().size(), 2u);
    EXPECT_DOUBLE_EQ(fig.get_size_inches().first, 10.0);
    EXPECT_THROW(sns::displot(fig, grouped(), {{"x", "v"}, {"kind", "violin"}}), ValueError);

    sns::DataTable t = grouped();
    Figure f2;
    const sns::FacetGrid p = sns::pairplot(f2, t, {{"hue", "g"}, {"corner", true}});
    ASSERT_EQ(p.axes.size(), 2u);   // v and w
    EXPECT_EQ(p.axes[0][1], nullptr);
    EXPECT_NE(p.legend, nullptr);
    // Widened by the legend's width, as seaborn's grid is (5.58875 inches there).
    EXPECT_NEAR(f2.get_size_inches().first, 5.58875, 1e-9);
    EXPECT_EQ(p.axes[1][0]->get_xlabel(), QStringLiteral("v"));
    EXPECT_THROW(sns::pairplot(f2, t, {{"kind", "bubble"}}), ValueError);

    Figure f3;
    const sns::FacetGrid j = sns::jointplot(f3, t, {});
    ASSERT_TRUE(j.ax_joint && j.ax_marg_x && j.ax_marg_y);
    EXPECT_EQ(j.ax_joint->get_xlabel(), QStringLiteral("v"));
    EXPECT_EQ(j.ax_joint->get_ylabel(), QStringLiteral("w"));
    EXPECT_EQ(j.ax_marg_x->shared_x(), j.ax_joint);
    EXPECT_GT(f3.print_to_bytes(QStringLiteral("png")).size(), 1000);
}

TEST(SnsFigures, JointKindsDrawTheirJointAndMarginalPlots)
{
    // As seaborn's jointplot: kde gives contours and unfilled density curves, hist a
    // mesh and bar histograms, scatter by hue filled densities; levels by hue are
    // labelled in the joint legend.
    struct Case {
        const char *kind;
        bool hue, contours, meshes, margLines, margFills;
    };
    const Case cases[] = {
        {"kde", false, true, false, true, false},
        {"kde", true, true, false, true, false},
        {"hist", false, false, true, false, false},
        {"scatter", true, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.hue ? " by hue" : ""));
        Figure f;
        Record kw{{"x", "v"}, {"y", "w"}, {"kind", c.kind}};
        if (c.hue) kw.insert("hue", "g");
        const sns::FacetGrid j = sns::jointplot(f, grouped(), kw);
        bool contours = false, meshes = false;
        for (Artist *a : j.ax_joint->get_children()) {
            contours = contours || dynamic_cast<ContourSet *>(a);
            meshes = meshes || dynamic_cast<QuadMesh *>(a);
        }
        EXPECT_EQ(contours, c.contours);
        EXPECT_EQ(meshes, c.meshes);
        EXPECT_EQ(!j.ax_marg_x->get_lines().empty(), c.margLines);
        EXPECT_EQ(!j.ax_marg_x->get_collections().empty(), c.margFills);
        if (c.hue) {
            ASSERT_NE(j.legend, nullptr);
            EXPECT_EQ(j.legend->get_texts().size(), 2u);
        }
    }
    Figure f;
    EXPECT_THROW(sns::jointplot(f, grouped(), {{"x", "v"}, {"y", "w"}, {"kind", "reg"}, {"hue", "g"}}), ValueError);
}

// More levels than the colour cycle has colours: seaborn's HUSL hues (lightness 0.65
// for hue levels, 0.7 desaturated to 0.75 for violin categories), each level its own.
TEST(SnsPalettes, LevelsBeyondTheCycleTakeHuslHues)
{
    const QStringList husl{"#f77189", "#e68332", "#bb9832", "#97a431", "#50b131", "#34af84",
                           "#36ada4", "#38aabf", "#3ba3ec", "#a48cf4", "#e866f4", "#f668c2"};
    const QStringList violin{"#ea96a3", "#e19153", "#b89c49", "#98a246", "#60ae47", "#4aae8a",
                             "#4baba4", "#4fabbc", "#6daee2", "#b6a8eb", "#df8fe7", "#e890c6"};
    sns::DataTable t;
    std::vector<double> v = sample(240);
    QStringList g;
    for (int i = 0; i < 240; ++i)
        g << QStringLiteral("L%1").arg(i % 12, 2, 10, QLatin1Char('0'));
    t.add(QStringLiteral("v"), v);
    t.add(QStringLiteral("g"), g);
    Figure fig;
    const sns::KdePlot k = sns::kdeplot(fig.add_subplot(), t, {{"x", "v"}, {"hue", "g"}});
    const sns::ViolinPlot vp = sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "v"}});
    ASSERT_EQ(k.lines.size(), 12u);
    ASSERT_EQ(vp.bodies.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const size_t level = size_t(std::find(k.levels.begin(), k.levels.end(), g[i]) - k.levels.begin());
        ASSERT_LT(level, k.lines.size());
        EXPECT_EQ(to_hex(k.lines[level]->get_color()), husl[i]) << i;
        EXPECT_EQ(to_hex(vp.bodies[size_t(i)]->get_facecolors().front()), violin[i]) << i;
    }
    // Ten levels keep the colour cycle.
    EXPECT_EQ(sns::level_palette(Value(), 10, RcParams::defaults())[9], to_rgba(QStringLiteral("C9")));
}

// A colour with hue levels: seaborn blends its light palette from a light grey of the
// colour's hue to the colour, so each level has its own shade.
TEST(SnsViolin, ASaturationOfOneOrMoreLeavesTheColoursAsTheyAre)
{
    // seaborn 0.12 desaturates the violins' colours below 1 only: a saturation above 1
    // (the violin dialog's field takes up to 99.99) was refused with "prop must be
    // between 0 and 1" where seaborn draws the palette's own colours.
    sns::DataTable t;
    t.add(QStringLiteral("g"), QStringList{"a", "a", "b", "b"});
    t.add(QStringLiteral("y"), std::vector<double>{1, 2, 3, 5});
    const std::vector<std::pair<double, QString>> cases{
        {1.0, "#1f77b4"}, {1.5, "#1f77b4"}, {5.0, "#1f77b4"}, {0.5, "#44708f"}, {0.0, "#6a6a6a"}};
    for (const auto &[saturation, face] : cases) {
        SCOPED_TRACE(saturation);
        Figure fig;
        const sns::ViolinPlot vp =
            sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "y"}, {"saturation", saturation}});
        ASSERT_EQ(vp.bodies.size(), 2u);
        EXPECT_EQ(to_hex(vp.bodies[0]->get_facecolors().front()), face);
        EXPECT_EQ(to_hex(vp.bodies[0]->get_edgecolors().front()), QStringLiteral("#3f3f3f"));
    }
    Figure fig;
    EXPECT_THROW(sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "y"}, {"saturation", -0.5}}), ValueError);
}

TEST(SnsViolin, OneColourWithHueLevelsGivesItsLightPalette)
{
    sns::DataTable t;
    std::vector<double> v;
    QStringList g, h;
    for (int i = 0; i < 90; ++i) {
        g << (i % 2 ? "a" : "b");
        h << QStringList{"p", "q", "r"}[i % 3];
        v.push_back(double((i * 37) % 23) + 0.1 * i);
    }
    t.add(QStringLiteral("v"), v);
    t.add(QStringLiteral("g"), g);
    t.add(QStringLiteral("h"), h);
    Figure fig;
    const sns::ViolinPlot vp = sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "v"}, {"hue", "h"}, {"color", "#3366aa"}});
    ASSERT_EQ(vp.bodies.size(), 6u);
    const QStringList expected{"#f0f1f2", "#99acc6", "#42689b", "#f0f1f2", "#99acc6", "#42689b"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(to_hex(vp.bodies[i]->get_facecolors().front()), expected[int(i)]) << i;
    EXPECT_EQ(to_hex(vp.bodies[0]->get_edgecolors().front()), QStringLiteral("#424242"));
    // Without hue every violin takes the colour itself.
    const sns::ViolinPlot one = sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "v"}, {"color", "#3366aa"}});
    EXPECT_EQ(to_hex(one.bodies[0]->get_facecolors().front()), to_hex(one.bodies[1]->get_facecolors().front()));
    // A grey whose 255ths end in a half rounds to even, as matplotlib's rgb2hex does.
    const sns::ViolinPlot half = sns::violinplot(fig.add_subplot(), t, {{"x", "g"}, {"y", "v"}, {"color", "#0d3366"}});
    EXPECT_EQ(to_hex(half.bodies[0]->get_edgecolors().front()), QStringLiteral("#222222"));
}

TEST(SnsPalettes, NamesCyclesAndMaps)
{
    const RcParams &rc = RcParams::defaults();
    const auto deep = sns::color_palette(QStringLiteral("deep"), 12, rc);
    EXPECT_EQ(deep[0], to_rgba(QStringLiteral("#4C72B0")));
    EXPECT_EQ(deep[10], deep[0]);
    EXPECT_EQ(sns::color_palette(Value(), 2, rc)[1], to_rgba(QStringLiteral("C1")));
    EXPECT_EQ(sns::color_palette(QStringLiteral("tab10"), 3, rc)[2], to_rgba(QStringLiteral("#2ca02c")));
    EXPECT_THROW(sns::color_palette(QStringLiteral("rainbowish"), 3, rc), ValueError);
    const Rgba d = sns::desaturate(to_rgba(QStringLiteral("C0")), 0.75);
    EXPECT_NEAR(d.r, 0.19460784313725488, 1e-9);
    EXPECT_NEAR(d.b, 0.632843137254902, 1e-9);
}

TEST(SnsFigures, FacetsShareTheirBins)
{
    sns::DataTable t;
    QStringList side;
    for (int i = 0; i < 200; ++i)
        side << (i % 2 ? "left" : "right");
    t.add(QStringLiteral("value"), sample(200));
    t.add(QStringLiteral("side"), side);
    Figure fig;
    const sns::FacetGrid g = sns::displot(fig, t, {{"x", "value"}, {"col", "side"}});
    std::vector<std::vector<double>> lefts;
    for (Axes *ax : g.axes[0]) {
        std::vector<double> l;
        for (Patch *p : ax->get_patches())
            if (auto *r = dynamic_cast<Rectangle *>(p))
                if (r->get_visible())
                    l.push_back(r->get_x());
        lefts.push_back(l);
    }
    ASSERT_EQ(lefts.size(), 2u);
    EXPECT_EQ(lefts[0], lefts[1]);
    EXPECT_DOUBLE_EQ(lefts[0].front(), -2.877357837872998);
}

TEST(SnsKde, BivariateGridLevelsAndContoursMatchSeaborn)
{
    const sns::Kde2d k = sns::kde2d(sample(60), skewed(60));
    ASSERT_EQ(k.xx.size(), 200u);
    EXPECT_NEAR(k.xx.front(), -6.389241546035478, 1e-9);
    EXPECT_NEAR(k.xx.back(), 9.083705775247092, 1e-9);
    EXPECT_NEAR(k.yy.front(), -1.7590660777238032, 1e-9);
    EXPECT_NEAR(k.yy.back(), 6.829015816459637, 1e-9);
    EXPECT_NEAR(k.density[100][100], 0.014747501793961604, 1e-12);
    EXPECT_NEAR(k.density[57][120], 0.04001274013289971, 1e-12);
    const std::vector<double> want{0.003427141102760818, 0.008777735569383133, 0.012638719998680709, 0.01470392862054527,
                                   0.016508004420732452, 0.020597496325191516, 0.026332328990150537, 0.0317324218143981,
                                   0.03610038099780102,  0.040514921976790526};
    const std::vector<double> got = sns::quantile_to_level(k.density, stats::linspace(0.05, 1, 10));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    // kdeplot with x and y draws those levels as contour lines (filled: bands).
    sns::DataTable t;
    t.add(QStringLiteral("a"), sample(60));
    t.add(QStringLiteral("b"), skewed(60));
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::KdePlot p = sns::kdeplot(ax, t, {{"x", "a"}, {"y", "b"}});
    ASSERT_EQ(p.contours.size(), 1u);
    EXPECT_EQ(p.iso_levels[0].size(), 10u);
    EXPECT_EQ(ax->get_xlabel(), QStringLiteral("a"));
    EXPECT_EQ(sns::kdeplot(fig.add_subplot(2, 1, 2), t, {{"x", "a"}, {"y", "b"}, {"fill", true}}).contours.size(), 1u);
    EXPECT_GT(fig.print_to_bytes(QStringLiteral("svg")).size(), 1000);
    EXPECT_THROW(sns::kdeplot(fig.add_subplot(2, 1, 2), t, {{"x", "a"}, {"y", "b"}, {"levels", List{0.5, 2}}}), ValueError);
}

// --- bivariate histograms (stats_reference.py, section bivariate)

namespace {

sns::DataTable pairs()
{
    sns::DataTable t;
    t.add(QStringLiteral("x"), sample(60));
    t.add(QStringLiteral("y"), skewed(60));
    QStringList g;
    for (int i = 0; i < 60; ++i)
        g << (i % 3 == 0 ? "b" : "a");
    t.add(QStringLiteral("g"), g);
    return t;
}

void expectColor(const Rgba &c, std::array<double, 3> want)
{
    EXPECT_NEAR(c.r, want[0], 1e-9);
    EXPECT_NEAR(c.g, want[1], 1e-9);
    EXPECT_NEAR(c.b, want[2], 1e-9);
}

} // namespace

TEST(SnsKde, BivariateGridOfManyPointsEqualsTheDirectSum)
{
    // Enough points for the grid to be shared out among threads; every cell equals
    // the estimator's own sum over the points, also far out in the tails.
    std::vector<double> x, y;
    for (int i = 0; i < 6000; ++i) {
        x.push_back(std::sin(i * 0.37) * 2 + (i % 11) * 0.1);
        y.push_back(0.5 * x.back() + std::cos(i * 1.91));
    }
    const sns::Kde2d k = sns::kde2d(x, y, {{"gridsize", 40}});
    stats::GaussianKDE kde(std::vector<std::vector<double>>{x, y});
    std::vector<double> px, py;
    for (int r : {0, 7, 20, 33, 39})
        for (int c : {0, 5, 19, 28, 39}) {
            px.push_back(k.xx[size_t(c)]);
            py.push_back(k.yy[size_t(r)]);
        }
    const std::vector<double> want = kde.evaluate(std::vector<std::vector<double>>{px, py});
    size_t j = 0;
    for (int r : {0, 7, 20, 33, 39})
        for (int c : {0, 5, 19, 28, 39}) {
            const double got = k.density[size_t(r)][size_t(c)];
            EXPECT_NEAR(got, want[j], 1e-12 * want[j] + 1e-290) << r << "," << c;
            ++j;
        }
}

TEST(SnsHist2d, CellsLimitsAndColoursMatchSeaborn)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::HistPlot h = sns::histplot(ax, pairs(), {{"x", "x"}, {"y", "y"}});
    ASSERT_EQ(h.meshes.size(), 1u);
    ASSERT_EQ(h.edges.size(), 8u);
    ASSERT_EQ(h.yedges.size(), 8u);
    EXPECT_NEAR(h.edges.front(), -2.877357837872998, 1e-12);
    EXPECT_NEAR(h.edges.back(), 5.571822067084612, 1e-12);
    EXPECT_NEAR(h.yedges.front(), 0.4236509072664719, 1e-12);
    EXPECT_NEAR(h.yedges.back(), 4.646298831469362, 1e-12);
    // The first row of y cells (x bins 0 to 6); empty cells, as the first of the
    // next row, are transparent.
    const double row0[7] = {2, 4, 5, 3, 3, 7, 3};
    int shown = 0;
    for (size_t a = 0; a < 7; ++a) {
        EXPECT_EQ(h.heights2d[0][a][0], row0[a]) << a;
        for (size_t b = 0; b < 7; ++b)
            shown += std::isfinite(h.heights2d[0][a][b]) ? 1 : 0;
    }
    EXPECT_TRUE(std::isnan(h.heights2d[0][0][1]));
    EXPECT_EQ(shown, 33);
    const auto clim = h.meshes[0]->get_clim();
    EXPECT_EQ(clim.first.value_or(-1), 0.0);
    EXPECT_EQ(clim.second.value_or(-1), 7.0);
    // Transparent cells give the view its margins.
    fig.render_image(40);
    EXPECT_NEAR(ax->get_xlim().first, -3.299816833120879, 1e-9);
    EXPECT_NEAR(ax->get_xlim().second, 5.994281062332492, 1e-9);
    EXPECT_NEAR(ax->get_ylim().first, 0.21251851105632744, 1e-9);
    EXPECT_NEAR(ax->get_ylim().second, 4.857431227679506, 1e-9);
    EXPECT_EQ(ax->get_xlabel(), QStringLiteral("x"));
    EXPECT_EQ(ax->get_ylabel(), QStringLiteral("y"));
    // The colour map seaborn makes from C0: light to dark.
    const std::vector<Rgba> cm = sns::cmap_colors_from_color(to_rgba(QStringLiteral("C0")));
    ASSERT_EQ(cm.size(), 256u);
    expectColor(cm[0], {0.6745589177515359, 0.7879078312243258, 0.9336043740543167});
    expectColor(cm[128], {0.1652302015403322, 0.5642294848393775, 0.8459167988326236});
    expectColor(cm[255], {0.24063335029370714, 0.33017017938565013, 0.4311199640071961});
    // HUSL there and back, as near as its rounded conversion matrices allow.
    const Rgba c1 = to_rgba(QStringLiteral("C1"));
    const auto husl = sns::rgb_to_husl(c1);
    const Rgba back = sns::husl_to_rgb(husl[0], husl[1], husl[2]);
    EXPECT_NEAR(back.r, c1.r, 1e-4);
    EXPECT_NEAR(back.g, c1.g, 1e-4);
    EXPECT_NEAR(back.b, c1.b, 1e-4);
}

TEST(SnsHist2d, StatsPmaxHueAndPairs)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::HistPlot d = sns::histplot(
        ax, pairs(), {{"x", "x"}, {"y", "y"}, {"bins", List{5, 4}}, {"stat", "density"}, {"pmax", 0.8}, {"thresh", Value()}});
    ASSERT_EQ(d.edges.size(), 6u);
    ASSERT_EQ(d.yedges.size(), 5u);
    const double row0[6] = {0.04671424345907004, 0.06539994084269807, 0.06539994084269808, 0.08408563822632606,
                            0.05605709215088406, 0.01868569738362801};
    // Row-major over y rows of 5 x cells: the first row and the first cell of the next.
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(d.heights2d[0][size_t(k % 5)][size_t(k / 5)], row0[k], 1e-12) << k;
    EXPECT_NEAR(d.meshes[0]->get_clim().second.value_or(-1), 0.06539994084269808, 1e-12);

    // Hue levels: one mesh and colour map each, one colour scale from all the data.
    Figure f2;
    Axes *a2 = f2.add_subplot();
    const sns::HistPlot hh = sns::histplot(a2, pairs(), {{"x", "x"}, {"y", "y"}, {"hue", "g"}, {"binwidth", List{1.0, 0.5}}});
    ASSERT_EQ(hh.meshes.size(), 2u);
    const int counts[2] = {19, 32};
    const double maxima[2] = {2, 3};
    for (size_t i = 0; i < 2; ++i) {
        int shown = 0;
        double mx = 0;
        for (const auto &col : hh.heights2d[i])
            for (double v : col)
                if (std::isfinite(v)) {
                    ++shown;
                    mx = std::max(mx, v);
                }
        EXPECT_EQ(shown, counts[i]);
        EXPECT_EQ(mx, maxima[i]);
        EXPECT_EQ(hh.meshes[i]->get_clim().second.value_or(-1), 5.0);
    }
    expectColor(hh.meshes[0]->to_rgba({5.0}).front(), {0.24063335029370714, 0.33017017938565013, 0.4311199640071961});
    expectColor(hh.meshes[1]->to_rgba({5.0}).front(), {0.45056738692735526, 0.28130470585744705, 0.20946704706922503});
    ASSERT_TRUE(a2->get_legend());
    ASSERT_EQ(a2->get_legend()->get_texts().size(), 2u);
    EXPECT_EQ(a2->get_legend()->get_texts()[0]->get_text(), QStringLiteral("b"));
    EXPECT_GT(f2.print_to_bytes(QStringLiteral("png")).size(), 1000);

    // Bivariate ECDFs are not drawn, as in seaborn; rugs on both axes are.
    EXPECT_THROW(sns::ecdfplot(a2, pairs(), {{"x", "x"}, {"y", "y"}}), NotImplementedError);
    EXPECT_EQ(sns::rugplot(a2, pairs(), {{"x", "x"}, {"y", "y"}}).size(), 2u);

    // pairplot's hist kind: bivariate histograms off the diagonal, bars on it.
    Figure f3;
    const sns::FacetGrid p = sns::pairplot(f3, pairs(), {{"kind", "hist"}});
    ASSERT_EQ(p.axes.size(), 2u);
    int meshes = 0;
    for (Artist *a : p.axes[1][0]->get_children())
        meshes += a->class_name() == QLatin1String("QuadMesh") ? 1 : 0;
    EXPECT_EQ(meshes, 1);
    EXPECT_GT(f3.print_to_bytes(QStringLiteral("png")).size(), 1000);
}

// A level whose values are all equal has no density: the histogram's curve of it is
// skipped, as seaborn does, and the count axis stays at the bars.
TEST(SnsHistplot, ALevelWithoutSpreadGetsNoCurve)
{
    sns::DataTable t;
    t.add("v", std::vector<double>{1, 2, 2, 3, 4, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
    t.add("g", QStringList{"a", "a", "a", "a", "a", "b", "b", "b", "b", "b", "b"});
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::HistPlot h = sns::histplot(ax, t, {{"x", "v"}, {"hue", "g"}, {"kde", true}});
    EXPECT_EQ(h.kde_lines.size(), 1u);
    EXPECT_NEAR(ax->get_ylim().second, 6.3, 1e-12);

    Figure f2;
    Axes *flat = f2.add_subplot();
    const sns::HistPlot one = sns::histplot(flat, table(std::vector<double>(6, 2.0)), {{"x", "x"}, {"kde", true}});
    EXPECT_TRUE(one.kde_lines.empty());
    EXPECT_NEAR(flat->get_ylim().second, 6.3, 1e-12);
}

// A split violin's box belongs to its whole category, also where the category holds
// only the first hue level.
TEST(SnsViolin, SplitBoxOfACategoryWithOneLevel)
{
    sns::DataTable t;
    t.add("y", std::vector<double>{1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 3, 4, 5, 6, 7});
    t.add("c", QStringList{"p", "p", "p", "p", "p", "q", "q", "q", "q", "q", "q", "q", "q", "q", "q"});
    t.add("h", QStringList{"a", "a", "a", "a", "a", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b"});
    Figure fig;
    const sns::ViolinPlot v = sns::violinplot(fig.add_subplot(), t, {{"x", "c"}, {"y", "y"}, {"hue", "h"}, {"split", true}});
    // seaborn 0.12: whisker, box and median of p at 0, of q at 1.
    const struct {
        double x, lo, hi;
    } want[] = {{0, 1, 5}, {0, 2, 4}, {0, 3, 3}, {1, 2, 7}, {1, 3.25, 5.75}, {1, 4.5, 4.5}};
    ASSERT_EQ(v.inner.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
        auto *l = dynamic_cast<Line2D *>(v.inner[k]);
        ASSERT_TRUE(l) << k;
        EXPECT_DOUBLE_EQ(l->get_xdata().front(), want[k].x) << k;
        EXPECT_DOUBLE_EQ(l->get_ydata().front(), want[k].lo) << k;
        EXPECT_DOUBLE_EQ(l->get_ydata().back(), want[k].hi) << k;
    }
}

// A grid of no points (the violin dialog lets 0 through) is refused with the errors
// seaborn's NumPy gives, where the program had crashed; a grid of one point is drawn.
// The category axis labels every violin's tick by its group, and the violin of a single
// variable by an empty name, as seaborn's does: its tick read "0" under the violin.
TEST(SnsViolin, EachTickIsLabelledByItsGroupAndASingleVariableByNone)
{
    sns::DataTable t;
    t.add("v", std::vector<double>{1, 2, 3, 4, 5, 6, 2, 3});
    t.add("w", std::vector<double>{2, 2, 3, 5, 1, 6, 4, 3});
    t.add("g", QStringList{"电流", "β", "电流", "β", "电流", "β", "电流", "β"});
    const struct {
        Record kw;
        bool alongX;   // the categories stand along the x axis
        QStringList labels;
    } cases[] = {
        {{{"y", "v"}}, true, {""}},
        {{{"x", "v"}}, false, {""}},
        {{{"x", "g"}, {"y", "v"}}, true, {"电流", "β"}},
        {{{"x", "v"}, {"y", "g"}}, false, {"电流", "β"}},
        {{}, true, {"v", "w"}},
    };
    for (const auto &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        sns::violinplot(ax, t, c.kw);
        QStringList labels;
        for (Text *l : c.alongX ? ax->get_xticklabels() : ax->get_yticklabels())
            labels << l->get_text();
        EXPECT_EQ(labels, c.labels) << c.kw.keys().join(u',').toStdString();
    }
}

TEST(SnsViolin, AGridOfNoPointsIsRefusedInWords)
{
    sns::DataTable t;
    t.add("y", std::vector<double>{1, 2, 3, 4, 5, 2, 3, 4});
    t.add("c", QStringList{"p", "p", "p", "p", "q", "q", "q", "q"});
    const struct {
        int gridsize;
        const char *message;
    } cases[] = {
        {0, "zero-size array to reduction operation maximum which has no identity"},
        {-5, "Number of samples, -5, must be non-negative."},
        {1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gridsize);
        Figure fig;
        const Record kw{{"x", "c"}, {"y", "y"}, {"gridsize", c.gridsize}};
        if (!c.message) {
            EXPECT_NO_THROW(sns::violinplot(fig.add_subplot(), t, kw));
            continue;
        }
        try {
            sns::violinplot(fig.add_subplot(), t, kw);
            ADD_FAILURE() << "drawn";
        } catch (const ValueError &e) {
            EXPECT_EQ(errorMessage(e), QLatin1String(c.message));
        }
    }
}

// Under common_norm the facets of displot are normalised over the whole grid's data,
// as seaborn's are: each facet holds its share of the density.
TEST(SnsFigures, FacetsShareTheNormalisation)
{
    sns::DataTable t;
    t.add("a", std::vector<double>{1, 2, 2, 3, 4, 5, 5, 6});
    t.add("g", QStringList{"u", "u", "u", "v", "v", "v", "v", "v"});
    t.add("h", QStringList{"x", "y", "x", "y", "x", "y", "x", "y"});
    auto heights = [](Axes *ax) {
        std::vector<double> out;
        for (Patch *p : ax->get_patches())
            if (auto *r = dynamic_cast<Rectangle *>(p))
                if (r->get_visible() && r->get_width() > 0)
                    out.push_back(r->get_height());
        return out;
    };
    const List bins{0.0, 2.0, 4.0, 6.0};
    const struct {
        Record kw;
        std::vector<double> u, v;
    } cases[] = {
        {{{"stat", "density"}}, {0.0625, 0.125, 0.0}, {0.0, 0.0625, 0.25}},
        {{{"stat", "probability"}, {"hue", "h"}}, {0.0, 0.125, 0.0, 0.125, 0.125, 0.0}, {0.0, 0.125, 0.25, 0.0, 0.0, 0.25}},
        {{{"stat", "percent"}, {"common_norm", false}}, {100.0 / 3, 200.0 / 3, 0.0}, {0.0, 20.0, 80.0}},
        {{{"stat", "count"}}, {1, 2, 0}, {0, 1, 4}},
    };
    for (const auto &c : cases) {
        Record kw = c.kw;
        kw.insert("x", "a");
        kw.insert("col", "g");
        kw.insert("bins", bins);
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, kw);
        const std::vector<double> u = heights(g.axes[0][0]), v = heights(g.axes[0][1]);
        ASSERT_EQ(u.size(), c.u.size());
        ASSERT_EQ(v.size(), c.v.size());
        for (size_t k = 0; k < u.size(); ++k) {
            EXPECT_NEAR(u[k], c.u[k], 1e-12) << k;
            EXPECT_NEAR(v[k], c.v[k], 1e-12) << k;
        }
    }
    // The histogram's curve of each facet spans the whole grid's data, scaled to the
    // facet's bars.
    {
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, {{"x", "a"}, {"col", "g"}, {"bins", bins}, {"kde", true}});
        const double want[2][3] = {{2.0573225209489943, 0.016753483298737572, 2.3012492883441613e-16},
                                   {0.05296621768177856, 2.0005156965381667, 1.9470393669159898}};
        for (int k = 0; k < 2; ++k) {
            const auto &lines = g.axes[0][size_t(k)]->get_lines();
            ASSERT_EQ(lines.size(), 1u);
            const auto &x = lines[0]->get_xdata(), &y = lines[0]->get_ydata();
            ASSERT_EQ(x.size(), 200u);
            EXPECT_DOUBLE_EQ(x.front(), 1.0);
            EXPECT_DOUBLE_EQ(x.back(), 6.0);
            EXPECT_NEAR(y[0], want[k][0], 1e-12);
            EXPECT_NEAR(y[100], want[k][1], 1e-12);
            EXPECT_NEAR(y[199], want[k][2], 1e-12);
        }
    }
    Figure fig;
    const sns::FacetGrid g = sns::displot(fig, t, {{"x", "a"}, {"col", "g"}, {"kind", "kde"}});
    const double want[2][3] = {{0.00119566796177125, 0.18171708866760408, 0.002390795825624911},
                               {0.0006789695533471962, 0.17471620129412876, 0.0006874894200849371}};
    for (int k = 0; k < 2; ++k) {
        const auto &lines = g.axes[0][size_t(k)]->get_lines();
        ASSERT_EQ(lines.size(), 1u);
        const auto &y = lines[0]->get_ydata();
        EXPECT_NEAR(y[0], want[k][0], 1e-12);
        EXPECT_NEAR(y[100], want[k][1], 1e-12);
        EXPECT_NEAR(y[199], want[k][2], 1e-12);
    }
}

// vars spans both sides of the grid whatever x_vars and y_vars say, as seaborn's
// PairGrid takes it (the pair dialog hands all three on as chosen), and an empty side
// is named in seaborn's words.
TEST(SnsFigures, PairVarsOverrideTheirSides)
{
    sns::DataTable t;
    t.add("a", std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5, 9, 2.5});
    t.add("b", std::vector<double>{0.1, 5, 2, 3, 1, 3, 4, 8, 9, 2.5});
    t.add("c", std::vector<double>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    struct Case {
        Record kw;
        QStringList rows, cols;   // seaborn 0.12's y_vars and x_vars
        const char *message;
    };
    const Case cases[] = {
        {{{"vars", List{"a", "b"}}, {"x_vars", "c"}}, {"a", "b"}, {"a", "b"}, nullptr},
        {{{"vars", List{"b", "c"}}, {"y_vars", List{"a"}}, {"x_vars", List{"a"}}}, {"b", "c"}, {"b", "c"}, nullptr},
        {{{"x_vars", "c"}}, {"a", "b", "c"}, {"c"}, nullptr},
        {{{"x_vars", List{}}}, {}, {}, "No variables found for grid columns."},
        {{{"y_vars", List{}}}, {}, {}, "No variables found for grid rows."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kw.value("vars").repr().toStdString() + " " + c.kw.value("x_vars").repr().toStdString());
        Figure fig;
        if (c.message) {
            try {
                sns::pairplot(fig, t, c.kw);
                ADD_FAILURE() << "drawn";
            } catch (const ValueError &e) {
                EXPECT_EQ(errorMessage(e), QLatin1String(c.message));
            }
            continue;
        }
        const sns::FacetGrid g = sns::pairplot(fig, t, c.kw);
        EXPECT_EQ(g.row_names, c.rows);
        EXPECT_EQ(g.col_names, c.cols);
        EXPECT_DOUBLE_EQ(fig.get_figwidth(), 2.5 * double(c.cols.size()));
    }
}

// On a grid whose rows and columns differ, a cell where a row and a column name one
// variable takes the diagonal's plot on a twin of its axes, as seaborn 0.12's map_diag
// draws it (map_offdiag skips the cell); the cell was left empty. The diagonal kind
// "None", a text as the pair dialog hands it on, leaves it empty, as seaborn does.
TEST(SnsFigures, PairCellsOfOneVariableOffASquareGridTakeTheDiagonalsPlot)
{
    sns::DataTable t;
    t.add("a", std::vector<double>{1, 2, 2, 3, 3, 3, 4, 5, 9, 2.5});
    t.add("b", std::vector<double>{0.1, 5, 2, 3, 1, 3, 4, 8, 9, 2.5});
    t.add("c", std::vector<double>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3});
    const auto twinOf = [](const Figure &fig, Axes *ax) -> Axes * {
        for (Axes *other : fig.get_axes())
            if (const Bbox a = other->get_position(), b = ax->get_position(); other != ax && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1)
                return other;
        return nullptr;
    };
    const auto own = [](Axes *ax) { return ax->get_collections().size() + ax->get_patches().size() + ax->get_lines().size(); };
    struct Case {
        const char *diag;
        size_t bars, curves;   // on the twin of the cell (b, b)
    };
    // seaborn 0.12: cells [[1, 0], [1, 1]] of their own, the twin of (b, b) with 5 bars
    // of heights 2 4 2 0 2 from 0.1 ("hist"), one filled curve ("kde"), no twin ("None").
    for (const Case &k : {Case{"hist", 5, 0}, Case{"kde", 0, 1}, Case{"None", 0, 0}}) {
        SCOPED_TRACE(k.diag);
        Figure fig;
        const sns::FacetGrid g = sns::pairplot(fig, t, {{"x_vars", List{"a", "b"}}, {"y_vars", List{"b", "c"}}, {"diag_kind", k.diag}});
        EXPECT_EQ(own(g.axes[0][0]), 1u);
        EXPECT_EQ(own(g.axes[0][1]), 0u);
        EXPECT_EQ(own(g.axes[1][0]), 1u);
        EXPECT_EQ(own(g.axes[1][1]), 1u);
        Axes *twin = twinOf(fig, g.axes[0][1]);
        if (k.bars + k.curves == 0) {
            EXPECT_EQ(twin, nullptr);
            continue;
        }
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->get_collections().size(), k.curves);
        ASSERT_EQ(twin->get_patches().size(), k.bars);
        if (k.bars) {
            std::vector<double> heights;
            for (Patch *p : twin->get_patches())
                heights.push_back(static_cast<Rectangle *>(p)->get_height());
            EXPECT_EQ(heights, (std::vector<double>{2, 4, 2, 0, 2}));
            EXPECT_NEAR(static_cast<Rectangle *>(twin->get_patches()[0])->get_x(), 0.1, 1e-12);
        }
    }
    Figure fig;
    const sns::FacetGrid g = sns::pairplot(fig, t, {{"vars", List{"a", "b"}}});
    EXPECT_GT(own(g.axes[1][1]) + own(twinOf(fig, g.axes[1][1])), 0u);
}

// dropna leaves out what each plot misses: the histogram of a column keeps the rows
// where only another column has no value (seaborn 0.12's counts).
TEST(SnsFigures, PairDropnaKeepsEachColumnsOwnValues)
{
    sns::DataTable t;
    t.add("a", std::vector<double>{1, 2, 3, 4, 5, 6});
    t.add("b", std::vector<double>{1, kNaN, 2, 3, 4, 5});
    Figure fig;
    sns::pairplot(fig, t, {{"dropna", true}});
    std::vector<std::vector<double>> diag;
    for (Axes *ax : fig.get_axes()) {
        std::vector<double> h;
        for (Patch *p : ax->get_patches())
            if (auto *r = dynamic_cast<Rectangle *>(p))
                if (r->get_visible() && r->get_width() > 0)
                    h.push_back(r->get_height());
        if (!h.empty())
            diag.push_back(h);
    }
    EXPECT_EQ(diag, (std::vector<std::vector<double>>{{2, 1, 1, 2}, {1, 1, 1, 2}}));
}

// The first hue level lies on top: seaborn draws the levels of a density or ECDF
// from the last to the first, as it does the histogram's.
TEST(SnsKdeplot, TheFirstLevelIsDrawnOnTop)
{
    auto position = [](Axes *ax, const Artist *a) {
        const auto children = ax->get_children();
        return std::find(children.begin(), children.end(), a) - children.begin();
    };
    Figure fig;
    Axes *ax = fig.add_subplot(3, 1, 1);
    const sns::KdePlot filled = sns::kdeplot(ax, grouped(), {{"x", "v"}, {"hue", "g"}, {"fill", true}});
    ASSERT_EQ(filled.fills.size(), 2u);
    EXPECT_GT(position(ax, filled.fills[0]), position(ax, filled.fills[1]));
    Axes *ax2 = fig.add_subplot(3, 1, 2);
    const sns::KdePlot lines = sns::kdeplot(ax2, grouped(), {{"x", "v"}, {"hue", "g"}});
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_GT(position(ax2, lines.lines[0]), position(ax2, lines.lines[1]));
    Axes *ax3 = fig.add_subplot(3, 1, 3);
    const std::vector<Line2D *> steps = sns::ecdfplot(ax3, grouped(), {{"x", "v"}, {"hue", "g"}});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_GT(position(ax3, steps[0]), position(ax3, steps[1]));
    // Each keeps its level's colour.
    EXPECT_EQ(filled.levels, (std::vector<QString>{"b", "a"}));
    EXPECT_EQ(to_rgba(lines.lines[0]->get_color()), to_rgba(steps[0]->get_color()));
}

// displot's bivariate histogram: bins of its own along each axis, and facets that
// share the colour scale and the normalisation, as seaborn 0.12 draws them.
TEST(SnsFigures, BivariateFacetsShareBinsScaleAndNorm)
{
    sns::DataTable t;
    t.add("a", std::vector<double>{0, 1, 2, 3, 0, 1, 1, 3});
    t.add("b", std::vector<double>{10, 10, 20, 30, 40, 40, 40, 50});
    t.add("g", QStringList{"u", "u", "u", "u", "v", "v", "v", "v"});
    auto meshOf = [](Axes *ax) -> QuadMesh * {
        for (Artist *a : ax->get_children())
            if (auto *m = dynamic_cast<QuadMesh *>(a))
                return m;
        return nullptr;
    };
    auto cells = [](const QuadMesh *m) {
        std::vector<double> v = m->get_array();
        for (double &d : v)
            d = std::isnan(d) ? 0.0 : d;
        return v;
    };
    {
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, {{"x", "a"}, {"y", "b"}, {"bins", 2}});
        const QuadMesh *m = meshOf(g.axes[0][0]);
        ASSERT_TRUE(m);
        const auto &c = m->get_coordinates();   // 3 x 3 corners, rows of y
        EXPECT_DOUBLE_EQ(c[0].y, 10.0);
        EXPECT_DOUBLE_EQ(c[3].y, 30.0);
        EXPECT_DOUBLE_EQ(c[6].y, 50.0);
        EXPECT_DOUBLE_EQ(c[2].x, 3.0);
        EXPECT_EQ(cells(m), (std::vector<double>{2, 1, 3, 2}));
    }
    const struct {
        const char *stat;
        double top;
        std::vector<double> u, v;
    } cases[] = {
        {"count", 3, {2, 1, 0, 1}, {0, 0, 3, 1}},
        {"probability", 0.75, {0.25, 0.125, 0, 0.125}, {0, 0, 0.375, 0.125}},
    };
    for (const auto &k : cases) {
        Figure fig;
        const sns::FacetGrid g = sns::displot(fig, t, {{"x", "a"}, {"y", "b"}, {"col", "g"}, {"bins", 2}, {"stat", k.stat}});
        for (int f = 0; f < 2; ++f) {
            const QuadMesh *m = meshOf(g.axes[0][size_t(f)]);
            ASSERT_TRUE(m) << k.stat;
            EXPECT_NEAR(*m->get_clim().second, k.top, 1e-12) << k.stat << f;
            const std::vector<double> got = cells(m), &want = f == 0 ? k.u : k.v;
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], want[i], 1e-12) << k.stat << f << i;
        }
    }
}

// Under common_norm the hue levels of a bivariate density share their contour levels,
// the proportions of their mass together (seaborn 0.12).
TEST(SnsKde, BivariateHueLevelsShareTheirContourLevels)
{
    sns::DataTable t;
    std::vector<double> y;
    QStringList h;
    for (int i = 0; i < 40; ++i) {
        y.push_back(std::cos(i * 1.1) * 2 + (i % 5) * 0.3);
        h << (i % 4 ? "p" : "q");
    }
    t.add("x", sample(40));
    t.add("y", y);
    t.add("h", h);
    Figure fig;
    const sns::KdePlot k = sns::kdeplot(fig.add_subplot(), t, {{"x", "x"}, {"y", "y"}, {"hue", "h"}, {"levels", 4}});
    const std::vector<double> want{0.001349411245240448, 0.007583731304771723, 0.015861971191508856, 0.029659705926581167};
    ASSERT_EQ(k.iso_levels.size(), 2u);
    for (const auto &lv : k.iso_levels) {
        ASSERT_EQ(lv.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(lv[i], want[i], 1e-9) << i;
    }
}

// The facets of a bivariate density take their contour levels from the mass of all
// of them, each facet's density its share of it (seaborn 0.12).
TEST(SnsFigures, BivariateDensityFacetsShareTheirContourLevels)
{
    sns::DataTable t;
    std::vector<double> y;
    QStringList h, g;
    for (int i = 0; i < 60; ++i) {
        y.push_back(std::cos(i * 1.1) * 2 + (i % 5) * 0.3);
        h << (i % 4 ? "p" : "q");
        g << (i % 3 ? "u" : "v");
    }
    t.add("x", sample(60));
    t.add("y", y);
    t.add("h", h);
    t.add("g", g);
    const struct {
        bool hue;
        size_t sets;
        std::vector<double> want;
    } cases[] = {
        {false, 2, {0.0014822688987214069, 0.0074849303932643186, 0.012694799955400536, 0.02018118064590408}},
        {true, 4, {0.0006645116825027466, 0.0038889936713341717, 0.008149964245283333, 0.014834463584079577}},
    };
    for (const auto &c : cases) {
        Record kw{{"x", "x"}, {"y", "y"}, {"col", "g"}, {"kind", "kde"}, {"levels", 4}};
        if (c.hue)
            kw.insert("hue", "h");
        Figure fig;
        sns::displot(fig, t, kw);
        std::vector<const ContourSet *> sets;
        for (Axes *ax : fig.get_axes())
            for (Artist *a : ax->get_children())
                if (auto *cs = dynamic_cast<ContourSet *>(a))
                    sets.push_back(cs);
        ASSERT_EQ(sets.size(), c.sets) << c.hue;
        for (const ContourSet *cs : sets) {
            ASSERT_EQ(cs->levels().size(), c.want.size());
            for (size_t i = 0; i < c.want.size(); ++i)
                EXPECT_NEAR(cs->levels()[i], c.want[i], 1e-12) << c.hue << i;
        }
    }
}

// A column of texts among the pair grid's variables is drawn on category axes, as
// seaborn 0.12 draws it: categories in the order they first appear, a bar of width 1
// for each on the diagonal, a category y axis running downwards. Densities and
// regressions of categories are refused as seaborn refuses them.
TEST(SnsPairplot, ATextColumnIsDrawnOnCategoryAxes)
{
    sns::DataTable t;
    std::vector<double> a;
    QStringList g, h;
    for (int i = 0; i < 30; ++i) {
        a.push_back(std::sin(i * 0.7) * 3);
        g << QStringList{"z", "x", "y", "x"}[i % 4];
        h << QStringList{"p", "q"}[i % 2];
    }
    t.add("a", a);
    t.add("g", g);
    t.add("h", h);
    auto bars = [](Figure &f, Axes *diag) {
        std::vector<std::array<double, 3>> out;
        for (Axes *ax : f.get_axes()) {
            const auto siblings = ax->shared_x_siblings();
            if (ax != diag && std::count(siblings.begin(), siblings.end(), diag))
                for (Artist *p : ax->get_patches())
                    if (auto *r = dynamic_cast<Rectangle *>(p))
                        out.push_back({r->get_x(), r->get_width(), r->get_height()});
        }
        return out;
    };
    // seaborn: x limits of the category column, y limits of its row (scatter, hist).
    const struct {
        const char *kind;
        double ylo, yhi;
    } cases[] = {{"scatter", 2.1, -0.1}, {"hist", 2.65, -0.65}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Figure f;
        const sns::FacetGrid p = sns::pairplot(f, t, {{"vars", List{"a", "g"}}, {"kind", c.kind}});
        ASSERT_EQ(p.axes.size(), 2u);
        Axes *diag = p.axes[1][1], *low = p.axes[1][0];
        f.print_to_bytes(QStringLiteral("png"));
        EXPECT_NEAR(diag->get_xlim().first, -0.65, 1e-9);
        EXPECT_NEAR(diag->get_xlim().second, 2.65, 1e-9);
        EXPECT_NEAR(low->get_ylim().first, c.ylo, 1e-9);
        EXPECT_NEAR(low->get_ylim().second, c.yhi, 1e-9);
        QStringList xt, yt;
        for (Text *l : diag->get_xticklabels()) xt << l->get_text();
        for (Text *l : low->get_yticklabels()) yt << l->get_text();
        EXPECT_EQ(xt, (QStringList{"z", "x", "y"}));
        EXPECT_EQ(yt, (QStringList{"z", "x", "y"}));
        const std::vector<std::array<double, 3>> want{{-0.5, 1, 8}, {0.5, 1, 15}, {1.5, 1, 7}};
        const auto got = bars(f, diag);
        // The diagonal plots share their count axis (seaborn: 0 to 15.75 for both).
        for (Axes *d : {p.axes[0][0], diag})
            for (Axes *ax : f.get_axes()) {
                const auto siblings = ax->shared_x_siblings();
                if (ax != d && ax->get_patches().size() > 0 && std::count(siblings.begin(), siblings.end(), d)) {
                    EXPECT_NEAR(ax->get_ylim().second, 15.75, 1e-9);
                }
            }
        ASSERT_EQ(got.size(), 3u);
        for (size_t k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(got[k][size_t(j)], want[k][size_t(j)], 1e-9) << k << " " << j;
    }
    // With hue and histograms on the diagonal: each level's bars (seaborn: p 8, 0, 7;
    // q 0, 15, 0).
    {
        Figure f;
        const sns::FacetGrid p = sns::pairplot(f, t, {{"vars", List{"a", "g"}}, {"hue", "h"}, {"diag_kind", "hist"}});
        std::vector<double> heights;
        for (const auto &b : bars(f, p.axes[1][1])) heights.push_back(b[2]);
        std::sort(heights.begin(), heights.end());
        EXPECT_EQ(heights, (std::vector<double>{0, 0, 0, 7, 8, 15}));
    }
    const Record refused[] = {{{"vars", List{"a", "g"}}, {"kind", "kde"}},
                              {{"vars", List{"a", "g"}}, {"kind", "reg"}},
                              {{"vars", List{"a", "g"}}, {"diag_kind", "kde"}},
                              {{"vars", List{"a", "g"}}, {"hue", "h"}}};
    for (const Record &kw : refused) {
        Figure f;
        EXPECT_THROW(sns::pairplot(f, t, kw), TypeError) << kw.value("kind").asString().toStdString();
    }
}

// The diagonal of a pair grid shares its count axis for histograms only, as seaborn's
// pairplot does (diag_sharey is diag_kind == "hist"): seaborn 0.12 gives both diagonal
// histograms 0 to 57.75 here, and the densities 0 to 0.0277 and 0 to 0.402.
TEST(SnsPairplot, DiagonalHistogramsShareTheirCountAxis)
{
    sns::DataTable t;
    std::vector<double> cur, time;
    for (int i = 0; i < 300; ++i) {
        cur.push_back(-40 - 15 * std::sin(i * 0.37) - (i % 3) * 8);
        time.push_back(0.2 + std::fabs(std::cos(i * 0.11)) * (1 + i % 4));
    }
    t.add("Current", cur);
    t.add("Time", time);
    const struct {
        const char *diag;
        double top0, top1, tol;
    } cases[] = {{"hist", 57.75, 57.75, 1e-9}, {"kde", 0.0277, 0.402, 5e-4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.diag);
        Figure f;
        const sns::FacetGrid p = sns::pairplot(f, t, {{"diag_kind", c.diag}});
        f.print_to_bytes(QStringLiteral("png"));
        std::vector<double> tops;
        for (Axes *d : {p.axes[0][0], p.axes[1][1]})
            for (Axes *ax : f.get_axes()) {
                const auto siblings = ax->shared_x_siblings();
                if (ax != d && (ax->get_patches().size() > 0 || ax->get_collections().size() > 0)
                    && std::count(siblings.begin(), siblings.end(), d) && ax->get_ylim().first == 0)
                    tops.push_back(ax->get_ylim().second);
            }
        ASSERT_EQ(tops.size(), 2u);
        EXPECT_NEAR(tops[0], c.top0, c.tol);
        EXPECT_NEAR(tops[1], c.top1, c.tol);
    }
}

// The bars' outlines are a tenth of the thinnest bar of all levels, set once all are
// drawn, as seaborn sets them (each level took its own thinnest bar, measured on the
// axes as drawn so far).
TEST(SnsHistplot, OutlinesFollowTheThinnestBarOfAllLevels)
{
    sns::DataTable t;
    std::vector<double> v;
    QStringList g;
    for (int i = 0; i < 20; ++i) {
        v.push_back(0.1 * i);
        g << "a";
    }
    for (int i = 0; i < 20; ++i) {
        v.push_back(1.5 * i);
        g << "b";
    }
    t.add("v", v);
    t.add("h", g);
    Figure fig;
    Axes *ax = fig.add_subplot();
    const sns::HistPlot h = sns::histplot(ax, t, {{"x", "v"}, {"hue", "h"}, {"common_bins", false}, {"bins", 10}});
    ASSERT_EQ(h.bars.size(), 2u);
    // seaborn 0.12: 0.21643... for the bars of both levels (widths 0.19 and 2.85).
    for (const BarContainer *bc : h.bars)
        for (const Rectangle *r : bc->patches)
            EXPECT_NEAR(r->get_linewidth(), 0.21643636363636323, 1e-9);
}

// Groups and hue levels as the given orders name them, a level named twice drawn twice,
// a level without values leaving its place empty, missing values and levels outside the
// order left out: bodies and single-value lines where seaborn 0.12 draws them. The
// values of a group and level are gathered in one pass over the rows.
TEST(SnsViolin, OrdersWithRepeatedAndAbsentLevelsPlaceTheCellsAsSeaborn)
{
    sns::DataTable t;
    t.add("v", std::vector<double>{1, 2, 2.5, 3, 5, 8, 1, 4, 6, 7, kNaN, 2});
    t.add("g", QStringList{"a", "b", "a", "b", "a", "c", "c", "b", "b", "a", "a", "c"});
    t.add("h", QStringList{"x", "y", "x", "x", "y", "x", "y", "y", "y", "x", "y", "z"});
    Figure fig;
    const sns::ViolinPlot v = sns::violinplot(fig.add_subplot(), t,
                                              {{"x", "g"}, {"y", "v"}, {"hue", "h"}, {"order", List{"b", "a", "b"}},
                                               {"hue_order", List{"y", "w", "x"}}});
    EXPECT_EQ(v.groups, (std::vector<QString>{"b", "a", "b"}));
    const struct {
        double x0, x1, y0, y1;
    } bodies[] = {{-0.4, -0.133333333333, -1.21096624704, 9.21096624704},
                  {1.13333333333, 1.4, -4.01311944642, 12.0131194464},
                  {1.6, 1.86666666667, -1.21096624704, 9.21096624704}};
    ASSERT_EQ(v.bodies.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        const Bbox b = v.bodies[k]->get_datalim();
        EXPECT_NEAR(b.x0, bodies[k].x0, 1e-9) << k;
        EXPECT_NEAR(b.x1, bodies[k].x1, 1e-9) << k;
        EXPECT_NEAR(b.y0, bodies[k].y0, 1e-9) << k;
        EXPECT_NEAR(b.y1, bodies[k].y1, 1e-9) << k;
    }
    // One value of a level: a line across its place (b/x at 3, a/y at 5, the second b/x).
    const struct {
        double x0, x1, y;
    } singles[] = {{0.133333, 0.4, 3}, {0.6, 0.866667, 5}, {2.133333, 2.4, 3}};
    std::vector<const Line2D *> across;
    for (Artist *a : v.inner)
        if (auto *l = dynamic_cast<Line2D *>(a); l && l->get_ydata().size() == 2 && l->get_ydata()[0] == l->get_ydata()[1])
            across.push_back(l);
    ASSERT_EQ(across.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(across[k]->get_xdata().front(), singles[k].x0, 1e-6) << k;
        EXPECT_NEAR(across[k]->get_xdata().back(), singles[k].x1, 1e-6) << k;
        EXPECT_DOUBLE_EQ(across[k]->get_ydata().front(), singles[k].y) << k;
    }
}

// A column of distinct numbers as both the groups and the hue: one value per group,
// drawn as a line at its group's own level; no grid of every group and level is filled.
TEST(SnsViolin, DistinctNumbersAsGroupsAndHueGiveOneLinePerGroup)
{
    const size_t n = 3000;
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = double((i * 7919) % n);
    sns::DataTable t;
    t.add("v", v, true);
    Figure fig;
    const sns::ViolinPlot p = sns::violinplot(fig.add_subplot(), t, {{"x", "v"}, {"y", "v"}, {"hue", "v"}, {"inner", Value()}});
    ASSERT_EQ(p.groups.size(), n);
    EXPECT_EQ(p.hues.size(), n);
    EXPECT_TRUE(p.bodies.empty());
    ASSERT_EQ(p.inner.size(), n);
    // Group i holds the value i, at hue level i of n dodged levels.
    const double each = 0.8 / double(n);
    for (size_t i : {size_t(0), size_t(1), n / 2, n - 1}) {
        auto *l = dynamic_cast<Line2D *>(p.inner[i]);
        ASSERT_TRUE(l) << i;
        EXPECT_DOUBLE_EQ(l->get_ydata().front(), double(i)) << i;
        const double centre = double(i) + each * double(i) - each * double(n - 1) / 2.0;
        EXPECT_NEAR((l->get_xdata().front() + l->get_xdata().back()) / 2, centre, 1e-9) << i;
    }
}

// A grid whose axes the machine's memory cannot hold is refused before its first axes
// (a pair grid of a transposed sheet of hundreds of columns took the whole memory).
TEST(SnsFigures, AGridBeyondTheMachinesMemoryIsRefused)
{
    sns::DataTable wide;
    for (int j = 0; j < 3000; ++j)
        wide.add(QStringLiteral("c%1").arg(j), std::vector<double>{double(j), 1.0});
    Figure f;
    try {
        sns::pairplot(f, wide, {});
        ADD_FAILURE() << "a grid of 9 * 10^6 axes was made";
    } catch (const ValueError &e) {
        EXPECT_STREQ(e.what(), "Not enough memory for a grid of 3000x3000 axes");
    }
    EXPECT_TRUE(f.get_axes().empty());

    sns::DataTable facets;
    QStringList rows, cols;
    std::vector<double> v;
    for (int i = 0; i < 3000; ++i) {
        rows << QStringLiteral("r%1").arg(i);
        cols << QStringLiteral("c%1").arg(i);
        v.push_back(i);
    }
    facets.add(QStringLiteral("v"), v);
    facets.add(QStringLiteral("r"), rows);
    facets.add(QStringLiteral("c"), cols);
    Figure g;
    EXPECT_THROW(sns::displot(g, facets, {{"x", "v"}, {"row", "r"}, {"col", "c"}}), ValueError);
    EXPECT_TRUE(g.get_axes().empty());
    // An ordinary grid is made as before.
    sns::DataTable some;
    for (int j = 0; j < 12; ++j)
        some.add(QStringLiteral("c%1").arg(j), sample(60));
    Figure h;
    EXPECT_EQ(sns::pairplot(h, some, {}).axes.size(), 12u);
}
