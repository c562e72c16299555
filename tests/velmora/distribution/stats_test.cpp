// The numbers of the distribution figures against NumPy's histogram and percentile,
// matplotlib's boxplot_stats and SciPy's gaussian_kde (reference_stats.py).
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/vlmfig/artist/diststats.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::vlmfig::diststats {
namespace {

const std::vector<double> kX{2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 3.9, 4.1, 12.0, 3.0, 2.2, 3.7, 4.8, -3.5, 3.1, 2.9, 3.6};

void expectClose(const std::vector<double> &got, const std::vector<double> &want, double rel = 1e-12)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], rel * std::max(1.0, std::fabs(want[i]))) << i;
}

TEST(Histogram, EveryBinRuleGivesNumpysEdgesAndCounts)
{
    const std::vector<double> fd{-3.5, -2.588235294117647, -1.6764705882352942, -0.7647058823529411, 0.1470588235294117,
                                 1.0588235294117645, 1.9705882352941178, 2.88235294117647, 3.7941176470588234,
                                 4.705882352941176, 5.617647058823529, 6.529411764705882, 7.4411764705882355,
                                 8.352941176470589, 9.26470588235294, 10.176470588235293, 11.088235294117647, 12.0};
    const std::vector<double> fdCounts{1, 0, 0, 0, 0, 1, 3, 7, 3, 2, 0, 0, 0, 0, 0, 0, 1};
    const std::vector<double> six{-3.5, -0.9166666666666665, 1.666666666666667, 4.25, 6.833333333333334, 9.416666666666668, 12.0};
    const std::vector<double> five{-3.5, -0.3999999999999999, 2.7, 5.800000000000001, 8.9, 12.0};
    struct Case {
        const char *rule;
        std::vector<double> edges, counts;
    };
    const std::vector<Case> cases{
        {"auto", fd, fdCounts},
        {"fd", fd, fdCounts},
        {"doane", {-3.5, -1.2857142857142856, 0.9285714285714288, 3.1428571428571432, 5.357142857142858, 7.571428571428573, 9.785714285714286, 12.0},
         {1, 0, 7, 8, 1, 0, 1}},
        {"scott", five, {1, 3, 13, 0, 1}},
        {"stone", six, {1, 0, 13, 3, 0, 1}},
        {"rice", six, {1, 0, 13, 3, 0, 1}},
        {"sturges", six, {1, 0, 13, 3, 0, 1}},
        {"sqrt", five, {1, 3, 13, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<double> e = binEdges(kX, QString::fromLatin1(c.rule));
        EXPECT_EQ(e, c.edges);   // bit for bit
        EXPECT_EQ(binCounts(kX, e), c.counts);
    }
}

TEST(Histogram, RangesWeightsDensitiesAndLogSpacedEdgesAreNumpys)
{
    const std::vector<double> e = binEdges(kX, 4, std::make_pair(0.0, 6.0));
    EXPECT_EQ(e, (std::vector<double>{0.0, 1.5, 3.0, 4.5, 6.0}));
    expectClose(densities(binCounts(kX, e), e), {0.0, 0.20833333333333334, 0.375, 0.08333333333333333});

    std::vector<double> w;
    for (size_t i = 0; i < kX.size(); ++i) w.push_back(std::fabs(double(i) * 0.5 - 2.0));
    const std::vector<double> we = binEdges(kX, 5, std::nullopt, true);
    EXPECT_EQ(binCounts(kX, we, &w), (std::vector<double>{5.0, 6.5, 36.5, 0.0, 2.5}));
    EXPECT_THROW(binEdges(kX, QStringLiteral("sqrt"), std::nullopt, true), TypeError);

    // A rule over a range far wider than the data (the editor's range boxes at their
    // ends) names the count of bins it would take, not a wrapped-around integer.
    for (const double top : {1e20, 1e300, 1.7976931348623157e308}) {
        SCOPED_TRACE(top);
        try {
            binEdges(kX, QStringLiteral("sqrt"), std::make_pair(0.0, top));
            ADD_FAILURE() << "no error";
        } catch (const ValueError &e) {
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(QRegularExpression("Cannot create [1-9][0-9]{18,} finite-sized bins").match(said).hasMatch())
                << said.toStdString();
        }
    }

    // Edges as given: bins of unequal width.
    const std::vector<double> uneven{0.5, 0.9246555971486619, 1.709975946676697, 3.1622776601683795, 5.848035476425731,
                                     10.814837471201987, 20.0};
    EXPECT_EQ(binCounts(kX, uneven), (std::vector<double>{0, 0, 7, 9, 0, 1}));

    // Long data go through the fast path on several threads; values on the edges land
    // where NumPy puts them (the last bin holds its right edge).
    std::vector<double> many(300000);
    for (size_t i = 0; i < many.size(); ++i) many[i] = double(i % 1000) / 10.0;
    const std::vector<double> me = binEdges(many, 10);
    const std::vector<double> mc = binCounts(many, me);
    EXPECT_EQ(mc.front(), 30000);
    EXPECT_EQ(mc.back(), 30000);
    EXPECT_DOUBLE_EQ(std::accumulate(mc.begin(), mc.end(), 0.0), double(many.size()));
    // Edges out to the infinities hold every value.
    const std::vector<double> wide{-1e308, 0, 1e308, 5};
    EXPECT_EQ(binCounts(wide, {-INFINITY, INFINITY}), (std::vector<double>{4}));
    // One value too large to widen by half a unit: edges of no width, every value in
    // the last bin as NumPy counts it (np.histogram([1e17] * 3, 1) and 7 bins).
    for (const double big : {1e17, -6.8e16, 1e300}) {
        SCOPED_TRACE(big);
        const std::vector<double> same(3, big);
        const std::vector<double> one = binEdges(same, 1);
        EXPECT_EQ(one, (std::vector<double>{big, big}));
        EXPECT_EQ(binCounts(same, one), (std::vector<double>{3}));
        EXPECT_EQ(binCounts(same, binEdges(same, 7)), (std::vector<double>{0, 0, 0, 0, 0, 0, 3}));
        EXPECT_EQ(binCounts(same, binEdges(same, QStringLiteral("auto"))), (std::vector<double>{3}));
    }
}

// Long data are read over stretches on several threads: the extremes in the first and the
// last stretch, counts and weighted sums as NumPy gives them (np.histogram of the same data).
TEST(Histogram, LongDataHaveNumpysEdgesAndCounts)
{
    const size_t n = (size_t(1) << 20) + 17;
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = 120 + double((i * 7919) % 13) * 0.1;
    v.front() = 150.0;
    v.back() = 80.0;
    const std::vector<double> quarter(n, 0.25);
    struct Case {
        const char *name;
        const std::vector<double> *weights;
        std::vector<double> counts;
    };
    const Case cases[] = {
        {"counts", nullptr, {1, 0, 0, 0, 0, 1048591, 0, 0, 0, 1}},
        {"weights", &quarter, {0.25, 0, 0, 0, 0, 262147.75, 0, 0, 0, 0.25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> e = binEdges(v, 10, std::nullopt, c.weights != nullptr);
        ASSERT_EQ(e.size(), 11u);
        EXPECT_EQ(e.front(), 80.0);
        EXPECT_EQ(e.back(), 150.0);
        EXPECT_EQ(binCounts(v, e, c.weights), c.counts);
    }
    const std::vector<double> root = binCounts(v, binEdges(v, QStringLiteral("sqrt")));
    EXPECT_EQ(root.size(), 1025u);
    EXPECT_EQ(*std::max_element(root.begin(), root.end()), 80661);
    EXPECT_EQ(std::accumulate(root.begin(), root.end(), 0.0), double(n));
    // A NaN among them leaves the edges as a single pass gives them.
    std::vector<double> gap = v;
    gap[n / 2] = NAN;
    const std::vector<double> ge = binEdges(gap, 10);
    const auto [lo, hi] = std::minmax_element(gap.begin(), gap.end());
    EXPECT_EQ(ge.front(), *lo);
    EXPECT_EQ(ge.back(), *hi);
}

TEST(Histogram, BinsNumpyRefusesAreRefused)
{
    EXPECT_THROW(binEdges(kX, QStringLiteral("square")), ValueError);
    EXPECT_THROW(binEdges(kX, 0), ValueError);
    EXPECT_THROW(binEdges(kX, List{1.0, 0.5}), ValueError);
    EXPECT_THROW(binEdges(kX, 10, std::make_pair(3.0, 1.0)), ValueError);
    EXPECT_THROW(binEdges(kX, qint64(1e9)), ValueError);   // a crafted count asks for too much memory
}

TEST(BoxStats, EqualMatplotlibsBoxplotStats)
{
    const BoxStats s = boxStats(kX);
    EXPECT_DOUBLE_EQ(s.mean, 3.5166666666666666);
    EXPECT_DOUBLE_EQ(s.med, 3.3499999999999996);
    EXPECT_DOUBLE_EQ(s.q1, 2.8249999999999997);
    EXPECT_DOUBLE_EQ(s.q3, 4.05);
    EXPECT_DOUBLE_EQ(s.cilo, 2.896685627694324);
    EXPECT_DOUBLE_EQ(s.cihi, 3.8033143723056755);
    EXPECT_DOUBLE_EQ(s.whislo, 1.9);
    EXPECT_DOUBLE_EQ(s.whishi, 5.6);
    EXPECT_EQ(s.fliers, (std::vector<double>{-3.5, 12.0}));
    expectClose(percentiles(kX, {10, 37, 90}), {2.04, 3.029, 5.04});
    EXPECT_THROW(boxStats({}), ValueError);

    // Long columns are ordered by counting into buckets: the same order statistics as
    // a full sort, ties and an outlier that stretches the range included.
    std::vector<double> big(300001);
    for (size_t i = 0; i < big.size(); ++i) big[i] = std::floor(std::sin(double(i) * 0.731) * 1000) / 7;
    big[17] = 1e9;
    std::vector<double> sorted = big;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<double> qs{0, 12.5, 25, 50, 75, 99.9, 100};
    const std::vector<double> got = percentiles(big, qs);
    for (size_t i = 0; i < qs.size(); ++i) {
        const double vi = double(big.size() - 1) * qs[i] / 100, lo = std::floor(vi);
        const double a = sorted[size_t(lo)], b = sorted[std::min(sorted.size() - 1, size_t(lo) + 1)];
        EXPECT_DOUBLE_EQ(got[i], a + (b - a) * (vi - lo)) << qs[i];
    }
    // Ranges that cannot be divided into buckets: the order statistics all the same.
    for (const auto &[lowest, highest] : {std::pair{0.0, 5e-324}, std::pair{-1.7e308, 1.7e308}}) {
        std::vector<double> wide(5000, lowest);
        for (size_t i = 0; i < wide.size(); i += 3) wide[i] = highest;
        EXPECT_EQ(percentiles(wide, {0, 50, 100}), (std::vector<double>{lowest, lowest, highest})) << highest;
    }
}

// The mean of a box and of the figures' statistics is np.mean to the last bit, short
// and long columns (values 1000 + (i % 977) 0.001 + (i % 13) 1e-7).
TEST(BoxStats, MeansAreNumpysToTheLastBit)
{
    for (const auto &[n, want] : {std::pair<size_t, double>{1000, 1000.4770295994}, {100000, 1000.4869089699819}}) {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = 1000.0 + double(i % 977) * 0.001 + double(i % 13) * 1e-7;
        EXPECT_EQ(mean(v), want) << n;
        EXPECT_EQ(boxStats(v).mean, want) << n;
    }
}

TEST(Kde1d, EqualsScipysGaussianKdeForBothRulesAndLongData)
{
    const std::vector<double> pts = linspace(-3.5, 12.0, 7);
    expectClose(Kde1d(kX).evaluate(pts), {0.014068380664584441, 0.015378318563501796, 0.12479101075962326,
                                          0.17023332794038756, 0.03615414396848981, 0.004951141076916545,
                                          0.01396076251186966});
    expectClose(Kde1d(kX, QStringLiteral("silverman")).evaluate(pts),
                {0.013392029862650817, 0.018323415126808965, 0.12371124351527685, 0.16484492967667222,
                 0.03948741746125593, 0.005816047766956557, 0.01318742132831858});
    // 2 x 10^5 values: summed by the expansion over cells, still SciPy's to 1e-12.
    std::vector<double> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = std::sin(double(i) * 0.37) * 3 + std::cos(double(i) * 1.3) + double(i) * 1e-5;
    expectClose(Kde1d(big).evaluate(linspace(-5, 7, 13)),
                {5.506692531690903e-10, 0.003765135497446173, 0.05092037481377516, 0.11819152145218016,
                 0.1427976332421618, 0.12805950149307382, 0.11252528623680905, 0.1280130747074924,
                 0.14287025494494657, 0.11817037670792055, 0.05095454417857012, 0.00376696749453372,
                 5.537987359752926e-10}, 1e-11);
    EXPECT_THROW(Kde1d({1.0}), ValueError);
    EXPECT_THROW(Kde1d({2.0, 2.0, 2.0}), ValueError);
    EXPECT_THROW(Kde1d(kX, QStringLiteral("wide")), ValueError);
}

// Kernels summed over cells of values give each point what the plain sum of every
// kernel gives, at the sizes of a violin (100 points over the values widened by two
// bandwidths), for clustered, skewed and far-spread values, in the tails too.
TEST(Kde1d, SumOverCellsEqualsThePlainSumOfTheKernels)
{
    struct Case {
        const char *name;
        size_t n;
        double (*value)(size_t);
    };
    const Case cases[] = {
        {"wave", 10000, [](size_t i) { return std::sin(double(i) * 0.37) * 3 + std::cos(double(i) * 1.3); }},
        {"two clusters and a far value", 3000,
         [](size_t i) { return i == 0 ? 400.0 : (i % 2 ? 0.0 : 9.0) + std::sin(double(i) * 0.71); }},
        {"skewed", 20000, [](size_t i) { return std::exp(2.5 * std::sin(double(i) * 0.113)); }},
    };
    for (const Case &c : cases) {
        std::vector<double> v(c.n);
        for (size_t i = 0; i < c.n; ++i) v[i] = c.value(i);
        const Kde1d kde(v);
        const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
        const std::vector<double> pts = linspace(*mn - 2 * kde.bandwidth(), *mx + 2 * kde.bandwidth(), 100);
        const std::vector<double> got = kde.evaluate(pts);
        ASSERT_EQ(got.size(), pts.size());
        const double norm = 1.0 / (std::sqrt(2 * M_PI) * kde.bandwidth() * double(c.n));
        std::vector<double> want(pts.size());
        for (size_t j = 0; j < pts.size(); ++j) {
            double sum = 0;
            for (double x : v) {
                const double d = (x - pts[j]) / kde.bandwidth();
                sum += std::exp(-d * d / 2);
            }
            want[j] = sum * norm;
        }
        // Kernels beyond ten bandwidths are left out: a part in 10^20 of the peak.
        const double peak = *std::max_element(want.begin(), want.end());
        for (size_t j = 0; j < pts.size(); ++j)
            EXPECT_NEAR(got[j], want[j], 1e-12 * want[j] + 1e-20 * peak) << c.name << " point " << j;
    }
}

} // namespace
} // namespace velmora::vlmfig::diststats
