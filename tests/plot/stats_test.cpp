// The statistics behind the distribution plots and matplotlib's distribution
// artists (boxplot, violinplot, eventplot, bar_label), against values computed
// with NumPy, SciPy and matplotlib 3.6 (tests/plot/stats_reference.py, sections
// bins, kde, box, violin).
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/pcg64.h"
#include "plot/stats.h"

#include "core/errors.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>

#include <cmath>

using namespace velmora;
using namespace velmora::plot;

namespace {

// The data sets of the reference script.
std::vector<double> sample(int n)
{
    // The value at index i does not depend on n, so a shorter sample is a prefix of a longer one.
    // That is why -2.877357837872998, the value at i = 7 (sin(4.9) * 3 + 0 + 0.07), turns up as
    // the minimum in tests that ask for 30, 40 and 200 values.
    std::vector<double> v;
    // The slow i * 0.01 drift matters in the long sets: by i = 4000 it has added about 40, so
    // those values reach far beyond the few units the short sets span.
    for (int i = 0; i < n; ++i)
        v.push_back(std::sin(i * 0.7) * 3.0 + (i % 7) * 0.4 + i * 0.01);
    return v;
}

// The exponential keeps the values positive, between exp(-1.5), about 0.22, and exp(1.5) + 0.4,
// about 4.9, with a longer tail upwards. As in sample, the value at an index does not depend on n.
std::vector<double> skewed(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(std::exp(std::sin(i * 1.3) * 1.5) + (i % 5) * 0.1);
    return v;
}

void expectAll(const std::vector<double> &got, const std::vector<double> &want, double tol = 1e-10)
{
    // A size mismatch ends this helper before it indexes past the shorter list. The assertion
    // returns from the helper alone, so the calling test still runs on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::abs(want[i]))) << "at " << i;
}

// Writes the segments in drawing order as x, y, x, y, so a line of two points becomes four
// numbers: {0.875, 1.45, 1.125, 1.45} is a horizontal stroke at 1.45.
std::vector<double> segmentsFlat(LineCollection *lc)
{
    std::vector<double> out;
    for (const auto &s : lc->get_segments())
        for (const Point &p : s) {
            out.push_back(p.x);
            out.push_back(p.y);
        }
    return out;
}

} // namespace

TEST(StatsBins, EveryRuleGivesNumpysBinCount)
{
    // The count is that of the bins, one less than the edges returned. first and last are the
    // smallest and largest data values, which the rules must keep as the outer edges whatever the
    // count.
    struct Case {
        const char *data, *rule;
        size_t bins;
        double first, last;
    };
    // Some counts can be worked by hand. For 200 values sturges gives log2(200) + 1 = 8.6, rounded
    // up to 9, sqrt gives 14.1, so 15, and rice gives 2 * 200^(1/3) = 11.7, so 12. auto takes the
    // larger count of sturges and fd: 9 against 8 here, 7 against 4 for the skewed set.
    const Case cases[] = {
        {"sample", "auto", 9, -2.877357837872998, 6.845535358169511},
        {"sample", "fd", 8, -2.877357837872998, 6.845535358169511},
        {"sample", "doane", 9, -2.877357837872998, 6.845535358169511},
        {"sample", "scott", 8, -2.877357837872998, 6.845535358169511},
        {"sample", "stone", 6, -2.877357837872998, 6.845535358169511},
        {"sample", "rice", 12, -2.877357837872998, 6.845535358169511},
        {"sample", "sturges", 9, -2.877357837872998, 6.845535358169511},
        {"sample", "sqrt", 15, -2.877357837872998, 6.845535358169511},
        {"skewed", "auto", 7, 0.4236509072664719, 4.571907350998883},
        {"skewed", "fd", 4, 0.4236509072664719, 4.571907350998883},
        {"skewed", "doane", 9, 0.4236509072664719, 4.571907350998883},
        {"skewed", "scott", 4, 0.4236509072664719, 4.571907350998883},
        {"skewed", "stone", 14, 0.4236509072664719, 4.571907350998883},
        {"skewed", "rice", 8, 0.4236509072664719, 4.571907350998883},
        {"skewed", "sturges", 7, 0.4236509072664719, 4.571907350998883},
        {"skewed", "sqrt", 8, 0.4236509072664719, 4.571907350998883},
    };
    for (const Case &c : cases) {
        // The QByteArray makes this a comparison of the characters; two plain char pointers would
        // be compared by address.
        const std::vector<double> data = QByteArray(c.data) == "sample" ? sample(200) : skewed(57);
        const std::vector<double> e = stats::histogram_bin_edges(data, QString::fromLatin1(c.rule));
        EXPECT_EQ(e.size() - 1, c.bins) << c.data << " " << c.rule;
        EXPECT_DOUBLE_EQ(e.front(), c.first);
        EXPECT_DOUBLE_EQ(e.back(), c.last);
    }
}

TEST(StatsBins, EdgeCasesAndErrors)
{
    // All values equal: one unit wide range around them; NaN left out.
    const std::vector<double> e = stats::histogram_bin_edges({2.0, 2.0, kNaN}, 4);
    // The range becomes 2.0 - 0.5 to 2.0 + 0.5, cut into four steps of 0.25.
    expectAll(e, {1.5, 1.75, 2.0, 2.25, 2.5});
    // The bins are [1, 2) and [2, 3]; the last one is closed on the right. So 1 falls into the
    // first, both 2s and the 3 into the second, while 9 lies outside the edges and NaN is not
    // counted.
    expectAll(stats::histogram({1.0, 2.0, 2.0, 3.0, kNaN, 9.0}, {1, 2, 3}), {1, 3});
    // The refusals in turn: an unknown rule name, no bins at all, and edges that decrease.
    EXPECT_THROW(stats::histogram_bin_edges({1, 2}, QStringLiteral("best")), ValueError);
    EXPECT_THROW(stats::histogram_bin_edges({1, 2}, 0), ValueError);
    EXPECT_THROW(stats::histogram_bin_edges({1, 2}, List{3.0, 1.0}), ValueError);
    // As in NumPy, a rule that picks the count from the data cannot be combined with weights, and
    // that is a TypeError rather than a ValueError. The nullopt leaves the range to the data.
    const std::vector<double> w{1, 1};
    EXPECT_THROW(stats::histogram_bin_edges({1, 2}, QStringLiteral("fd"), std::nullopt, &w), TypeError);
    // An upper limit below the lower one is refused, not swapped.
    EXPECT_THROW(stats::histogram_bin_edges({1, 2}, 3, std::make_pair(2.0, 1.0)), ValueError);
}

TEST(StatsKde, OneDimensionalMatchesScipy)
{
    const std::vector<double> x = sample(50);
    const std::vector<double> pts{-3.0, -1.0, 0.0, 0.5, 2.0, 4.5};
    // The bandwidth is a Value because it may be a rule name or a number; a number is taken as the
    // factor itself, as the third case shows with 0.3.
    struct Case {
        Value bw;
        double factor;
        std::vector<double> values;
    };
    // With n = 50 values in one dimension, Scott's factor is 50^(-1/5) = 0.4573, and Silverman's
    // is (50 * 3 / 4)^(-1/5) = 37.5^(-1/5) = 0.4844.
    const Case cases[] = {
        {QStringLiteral("scott"), 0.45730505192732634,
         {0.040273452540708146, 0.10701543663172332, 0.11710133960004779, 0.11802335586446103, 0.1259245471630021,
          0.10759057930844676}},
        {QStringLiteral("silverman"), 0.48438841363348917,
         {0.041075198292411526, 0.10565786467041212, 0.11650730649312148, 0.11803399011756842, 0.12607229967820308,
          0.10607595122791182}},
        {0.3, 0.3,
         {0.03442259487994712, 0.11416397817615735, 0.12063764327948012, 0.11611379746503943, 0.12347999940051917,
          0.11609509457632984}},
    };
    for (const Case &c : cases) {
        stats::GaussianKDE k(x, c.bw);
        EXPECT_NEAR(k.factor(), c.factor, 1e-14);
        expectAll(k.evaluate(pts), c.values, 1e-12);
    }
    // The weights run 1, 2, 3, 1, 2, 3 and so on: seventeen 1s, seventeen 2s and sixteen 3s.
    std::vector<double> w;
    for (int i = 0; i < 50; ++i)
        w.push_back(1.0 + i % 3);
    // An empty Value leaves the bandwidth to the default, which is Scott's rule fed with the
    // effective number of values instead of 50.
    stats::GaussianKDE kw(x, Value(), w);
    // The effective size is the squared sum of the weights over the sum of their squares: 99^2 /
    // 229 = 42.799. The factor checked next is 42.799^(-1/5) = 0.47175.
    EXPECT_NEAR(kw.neff(), 42.79912663755458, 1e-10);
    EXPECT_NEAR(kw.factor(), 0.4717512055070036, 1e-13);
    expectAll(kw.evaluate(pts), {0.03840713767087714, 0.11244032979716946, 0.12291569977438357, 0.12166125426716619,
                                 0.11850981317694467, 0.10699175487095366}, 1e-12);
    // The share of the probability that lies between -1 and 2, for the unweighted values with the
    // default bandwidth.
    EXPECT_NEAR(stats::GaussianKDE(x).integrate_box_1d(-1.0, 2.0), 0.35332168673263814, 1e-12);
}

// Values spread too far or too little for their variance to be held in a double are
// refused in words that say so: they had been asked whether all values were equal
// (1e200), or drew a flat curve of zeros or NaN (1e-155, 1e-160). Within the doubles'
// reach the estimate scales with the values (SciPy: the density of s x is the
// density of x over s).
TEST(StatsKde, ValuesSpreadBeyondTheDoublesAreRefusedInWords)
{
    // The variance of these seven values is about 5.5, and scaling multiplies it by the square of
    // the scale. At 1e150 it is 5.5e300 and fits; at 1e155 it would be 5.5e310, past the largest
    // double of about 1.8e308.
    const std::vector<double> x{0.0, 1.0, 1.5, 2.0, 3.5, 4.0, 7.0};
    struct Case {
        double scale;
        const char *refused;   // null: drawn
    };
    // At the small end, 1e-150 gives a variance near 5.5e-300, still a normal double, while 1e-155
    // gives 5.5e-310, below the smallest normal one of about 2.2e-308. At 1e-300 the square
    // underflows to zero, yet the values differ, so the message must not be the one for equal
    // values. The scale 0.0 does make them all equal.
    for (const Case &c : {Case{1e200, "spread too far"}, Case{1e155, "spread too far"}, Case{1e150, nullptr},
                          Case{1e-150, nullptr}, Case{1e-155, "spread too little"}, Case{1e-160, "spread too little"},
                          Case{1e-300, "spread too little"}, Case{0.0, "are all values equal?"}}) {
        SCOPED_TRACE(c.scale);
        std::vector<double> xs;
        for (double v : x)
            xs.push_back(v * c.scale);
        if (c.refused) {
            try {
                stats::GaussianKDE k(xs);
                // Reached when the constructor accepts the values; without it such a case would
                // pass unnoticed.
                ADD_FAILURE() << "no refusal";
            } catch (const ValueError &e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.refused))) << e.message().toStdString();
            }
            // Two dimensions alike.
            EXPECT_THROW(stats::GaussianKDE(std::vector<std::vector<double>>{xs, std::vector<double>(xs.rbegin(), xs.rend())}), ValueError);
            continue;
        }
        // Stretching the axis by s thins the density by s, so the test evaluates at points scaled
        // alike and multiplies the result back by the scale.
        const stats::GaussianKDE unit(x), scaled(xs);
        const std::vector<double> at{0.5, 2.5, 6.0};
        std::vector<double> atScaled;
        for (double v : at)
            atScaled.push_back(v * c.scale);
        const std::vector<double> d = unit.evaluate(at), ds = scaled.evaluate(atScaled);
        // The tolerance is relative to the density, so a small value in the tail is held as
        // strictly as the peak.
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(ds[i] * c.scale, d[i], 1e-9 * d[i]) << i;
    }
}

// A long grid is shared out in blocks; every point must still get exactly the density
// it gets alone, the last, short block and the block edges included.
TEST(StatsKde, LongGridEqualsEachPointAlone)
{
    const std::vector<double> x = sample(300);
    std::vector<double> w;
    for (int i = 0; i < 300; ++i)
        w.push_back(1.0 + i % 4);
    // Runs the same checks without and with weights. The two estimates are temporaries of the
    // list, which lives until the loop is done.
    for (const stats::GaussianKDE &k : {stats::GaussianKDE(x), stats::GaussianKDE(x, Value(), w)}) {
        // The length is five runs of 4096 points and 123 left over, 20603 in all.
        const std::vector<double> grid = stats::linspace(-5, 5, 4096 * 5 + 123);
        const std::vector<double> all = k.evaluate(grid);
        ASSERT_EQ(all.size(), grid.size());
        // The indices sit on both sides of multiples of 4096. The size less 124 is 20479, the last
        // point of the fifth run, and the size less 1 is 20602, the end of the short remainder.
        // The comparison below has no tolerance, so the terms of a point must be summed in the
        // same way wherever it stands in the grid.
        for (size_t j : {size_t(0), size_t(4095), size_t(4096), size_t(4097), size_t(8191), size_t(12345), size_t(16384),
                         grid.size() - 124, grid.size() - 1})
            EXPECT_EQ(all[j], k.evaluate(std::vector<double>{grid[j]})[0]) << j;
        // The Gaussian tails stay above zero over the whole grid, so a zero here would mark a
        // point whose density was not filled in.
        size_t zeros = 0;
        for (double v : all)
            zeros += v == 0;
        EXPECT_EQ(zeros, 0u);
    }
}

TEST(StatsKde, TwoDimensionalMatchesScipy)
{
    // The outer list holds the dimensions and the inner ones the observations: two dimensions of
    // 50 values each.
    stats::GaussianKDE k(std::vector<std::vector<double>>{sample(50), skewed(50)});
    // In d dimensions Scott's factor is n^(-1/(d + 4)), here 50^(-1/6) = 0.5210.
    EXPECT_NEAR(k.factor(), 0.5210007309586914, 1e-14);
    // The matrix comes as four numbers, the variances at indices 0 and 3. It is the kernel's
    // covariance, that is the data's covariance times the squared factor, not that of the data
    // alone.
    expectAll(k.covariance(), {1.5072739095481162, -0.03151065562354945, -0.03151065562354944, 0.5411136693770342}, 1e-12);
    // The points are laid out by dimension like the data, so these are the three points (0, 1),
    // (1, 2) and (-2, 1.5).
    expectAll(k.evaluate({{0.0, 1.0, -2.0}, {1.0, 2.0, 1.5}}), {0.03639256276685623, 0.022547967703183087, 0.018306044220188278},
              1e-12);
}

TEST(StatsKde, DataItCannotTakeAreValueErrors)
{
    // A single value has no sample variance, as the divisor n - 1 would be zero.
    EXPECT_THROW(stats::GaussianKDE(std::vector<double>{1.0}), ValueError);
    EXPECT_THROW(stats::GaussianKDE(std::vector<double>{2.0, 2.0, 2.0}), ValueError);        // singular
    EXPECT_THROW(stats::GaussianKDE(std::vector<double>{1.0, kNaN, 3.0}), ValueError);       // missing value
    EXPECT_THROW(stats::GaussianKDE(sample(10), QStringLiteral("wide")), ValueError);
    // Two observations in three dimensions lie on one line, so their covariance matrix cannot be
    // inverted.
    EXPECT_THROW(stats::GaussianKDE(std::vector<std::vector<double>>{{1.0, 2.0}, {3.0, 4.0}, {5.0, 7.0}}), ValueError);
}

TEST(StatsBox, BoxStatisticsMatchMatplotlib)
{
    // Three far values join the 40 regular ones. Of these, 9.0 is the telling one: it ends the
    // whisker under the widest rule and is a flier under the two others.
    std::vector<double> data = sample(40);
    data.insert(data.end(), {9.0, -8.0, 12.0});
    struct Case {
        // Either a multiple of the interquartile range or a pair of percentiles.
        Value whis;
        double whislo, whishi;
        std::vector<double> fliers;
    };
    // The interquartile range is 3.6391 + 0.2655 = 3.9046. With 1.5 the upper fence is 3.6391 +
    // 5.857 = 9.496, and the whisker stops at the largest value inside it, 9.0; with 0.5 the fence
    // is 5.591 and the whisker ends at 5.5718. For the percentiles the 5th is about -2.08 and the
    // whisker stops at the next value inward, -1.9775. Whiskers thus end on data, not on the
    // limits.
    const Case cases[] = {
        {1.5, -2.877357837872998, 9.0, {-8.0, 12.0}},
        {0.5, -2.08908727991501, 5.571822067084612, {-8.0, -2.877357837872998, 9.0, 12.0}},
        {List{5, 95}, -1.9775331874539523, 4.683796724264845,
         {-8.0, -2.877357837872998, -2.08908727991501, 5.571822067084612, 9.0, 12.0}},
    };
    for (const Case &c : cases) {
        stats::BoxStats s = stats::boxplot_stats(data, c.whis);
        EXPECT_NEAR(s.mean, 1.7315933783469994, 1e-13);
        EXPECT_NEAR(s.med, 1.88086914166341, 1e-13);
        EXPECT_NEAR(s.q1, -0.26547872034531633, 1e-13);
        EXPECT_NEAR(s.q3, 3.6391330665579438, 1e-13);
        // The notch reaches 1.57 * IQR / sqrt(n) from the median: 1.57 * 3.9046 / sqrt(43) =
        // 0.9349, so 1.8809 - 0.9349 = 0.9460. It does not depend on whis, nor do the mean, the
        // median and the quartiles, which is why they are the same for the three cases.
        EXPECT_NEAR(s.cilo, 0.9460162287890731, 1e-13);
        EXPECT_NEAR(s.cihi, 2.815722054537747, 1e-13);
        EXPECT_NEAR(s.whislo, c.whislo, 1e-13);
        EXPECT_NEAR(s.whishi, c.whishi, 1e-13);
        // Sorted so that the test does not fix the order in which the fliers are reported.
        std::sort(s.fliers.begin(), s.fliers.end());
        expectAll(s.fliers, c.fliers);
    }
    // A string is not a whisker rule and is refused.
    EXPECT_THROW(stats::boxplot_stats(data, QStringLiteral("far")), ValueError);
    // A bootstrap interval lies around the median and inside the data.
    const stats::BoxStats b = stats::boxplot_stats(data, 1.5, 500);
    EXPECT_LT(b.cilo, b.med);
    EXPECT_GT(b.cihi, b.med);
    // No data: every statistic NaN, no fliers.
    const stats::BoxStats e = stats::boxplot_stats({});
    EXPECT_TRUE(std::isnan(e.med) && std::isnan(e.whishi) && e.fliers.empty());
}

TEST(StatsRegression, PolyfitAndBootstrapBand)
{
    std::vector<double> x, y;
    for (int i = 0; i < 30; ++i) {
        x.push_back(i * 0.5);
        // A gentle parabola with a small wobble, so a straight line fits it imperfectly and the
        // resampled fits differ from each other.
        y.push_back(2.0 - 0.75 * x.back() + 0.1 * x.back() * x.back() + std::sin(i * 2.1) * 0.3);
    }
    // A noiseless quadratic comes back exactly.
    std::vector<double> yq;
    for (double v : x)
        yq.push_back(1.5 - 2 * v + 0.25 * v * v);
    // Coefficients come highest power first, so 1.5 - 2v + 0.25v^2 is returned as {0.25, -2, 1.5}.
    expectAll(stats::polyfit(x, yq, 2), {0.25, -2.0, 1.5}, 1e-9);
    // The grid spans exactly the x values, 0 to 29 * 0.5 = 14.5, so its first and last points are
    // the ends of the data.
    const std::vector<double> grid = stats::linspace(0, 14.5, 20);
    // The arguments after the grid are the width of the band in percent, the number of resamples
    // and the seed.
    const stats::RegressionFit f = stats::regression(x, y, 1, grid, 95, 300, 7);
    ASSERT_EQ(f.lo.size(), grid.size());
    for (size_t i = 0; i < grid.size(); ++i) {
        EXPECT_LE(f.lo[i], f.yhat[i]);
        EXPECT_GE(f.hi[i], f.yhat[i]);
    }
    // The band is widest at the ends of the data, narrowest near its middle.
    EXPECT_GT(f.hi.front() - f.lo.front(), f.hi[10] - f.lo[10]);
    // Same seed, same band.
    EXPECT_EQ(stats::regression(x, y, 1, grid, 95, 300, 7).lo, f.lo);
    // A band of 0 percent means no band: lo stays empty instead of holding a copy of the fit.
    EXPECT_TRUE(stats::regression(x, y, 1, grid, 0, 300, 7).lo.empty());
    EXPECT_THROW(stats::regression({1.0}, {2.0}, 1, grid, 95, 10, 1), ValueError);
    // The band is seaborn's for the same seed (section bootstrap).
    const std::vector<size_t> at{0, 10, 19};
    const std::vector<double> lo{-2.9864858713512348, 3.210843820204722, 7.089119499570209};
    const std::vector<double> hi{-0.30603946264342846, 4.513838858538363, 9.927874180773713};
    for (size_t k = 0; k < at.size(); ++k) {
        EXPECT_NEAR(f.lo[at[k]], lo[k], 1e-9);
        EXPECT_NEAR(f.hi[at[k]], hi[k], 1e-9);
    }
}

TEST(StatsRandom, DrawsAsNumpysDefaultGenerator)
{
    // default_rng(seed).integers(0, n, size): 32-bit draws below 2^32, 64-bit above.
    struct Case {
        // The second seed, 2^40 + 5, needs more than one 32-bit word, so it also checks that the
        // upper half of the seed is used.
        std::uint64_t seed;
        std::int64_t n;
        std::vector<std::int64_t> want;
    };
    // The bound 30 takes the 32-bit path. 5000000000 lies above 2^32 = 4294967296 and takes the
    // 64-bit one.
    const Case cases[] = {
        {7, 30, {28, 18, 20, 26, 17, 23, 25, 6, 1, 9}},
        {(1ULL << 40) + 5, 5000000000LL, {23697296, 1862922912, 2936147133, 756998243}},
    };
    for (const Case &c : cases) {
        stats::Pcg64 gen(c.seed);
        EXPECT_EQ(gen.integers(c.n, c.want.size()), c.want) << c.seed;
    }
    stats::Pcg64 gen(1);
    // The upper bound is excluded: with n = 1 the draw can be nothing but 0, and with n = 0 there
    // is nothing to draw, hence the error on the next line.
    EXPECT_EQ(gen.integer(1), 0);
    EXPECT_THROW(gen.integer(0), ValueError);
}

TEST(StatsEcdf, ProportionsCountsAndComplement)
{
    const stats::Ecdf e = stats::ecdf({3.0, 1.0, kNaN, 2.0, 2.0});
    // NaN is dropped and does not count towards the total, so each of the four values left adds
    // 1/4. The repeated 2 keeps two entries, at 0.5 and 0.75.
    expectAll(e.x, {1, 2, 2, 3});
    expectAll(e.y, {0.25, 0.5, 0.75, 1.0});
    // The weights are sorted along with their values: 1.0 carries 3 and 3.0 carries 1, so the
    // running sums are 3 and then 3 + 1 = 4.
    expectAll(stats::ecdf({3.0, 1.0}, {1.0, 3.0}, QStringLiteral("count")).y, {3, 4});
    // The complement gives the share above each value: 100 - 50 = 50 at the smaller one and 0 at
    // the largest.
    expectAll(stats::ecdf({3.0, 1.0}, {}, QStringLiteral("percent"), true).y, {50, 0});
    EXPECT_THROW(stats::ecdf({1.0}, {}, QStringLiteral("density")), ValueError);
}

// ---------------------------------------------------------------------------
// Artists

TEST(Boxplot, PartsLimitsAndTicksMatchMatplotlib)
{
    std::vector<double> data = sample(40);
    data.insert(data.end(), {9.0, -8.0, 12.0});
    Figure fig;
    Axes *ax = fig.add_subplot();
    // With patch_artist the boxes are filled patches rather than lines, which the cast below
    // relies on.
    const BoxplotResult r = ax->boxplot({data, skewed(30)}, {{"notch", true}, {"showmeans", true}, {"patch_artist", true}});
    ASSERT_EQ(r.boxes.size(), 2u);
    // Whiskers and caps come in pairs, the lower one first, while the other parts come once per
    // data set. So r.caps[1] is the upper cap of the first box, and r.medians[1] belongs to the
    // second data set.
    EXPECT_EQ(r.whiskers.size(), 4u);
    EXPECT_EQ(r.caps.size(), 4u);
    EXPECT_EQ(r.medians.size(), 2u);
    EXPECT_EQ(r.fliers.size(), 2u);
    EXPECT_EQ(r.means.size(), 2u);
    EXPECT_EQ(r[QStringLiteral("boxes")].size(), 2u);
    EXPECT_THROW(r[QStringLiteral("notches")], KeyError);
    auto *box = dynamic_cast<PathPatch *>(r.boxes[0]);
    ASSERT_NE(box, nullptr);
    // The outline starts at the lower left corner and goes up the right side, then down the left:
    // first quartile, lower notch end, median, upper notch end, third quartile. The box is 0.15
    // wide around position 1, and at the median the notch narrows it to half that, 0.9625 to
    // 1.0375.
    const std::vector<double> want{0.925, -0.26547872034531633, 1.075, -0.26547872034531633, 1.075, 0.9460162287890731,
                                   1.0375, 1.88086914166341, 1.075, 2.815722054537747, 1.075, 3.6391330665579438,
                                   0.925, 3.6391330665579438, 0.925, 2.815722054537747, 0.9625, 1.88086914166341,
                                   0.925, 0.9460162287890731, 0.925, -0.26547872034531633};
    std::vector<double> got;
    const Path boxPath = box->get_path();
    for (const Point &p : boxPath.vertices())
        got.insert(got.end(), {p.x, p.y});
    got.resize(want.size());   // the closing vertex
    expectAll(got, want, 1e-12);
    // Caps are half as wide as the box: 0.075, centred on 1.
    expectAll(r.caps[1]->get_xdata(), {0.9625, 1.0375});
    EXPECT_EQ(r.caps[1]->get_ydata()[0], 9.0);
    // The second box stands at position 2, and its median line spans the notch rather than the
    // full box width.
    expectAll(r.medians[1]->get_xdata(), {1.9625, 2.0375});
    EXPECT_EQ(box->get_facecolor(), to_rgba(QStringLiteral("C0")));
    EXPECT_EQ(r.medians[0]->get_color().asString(), QStringLiteral("C1"));
    // The position axis ends half a unit beyond the outer positions, 1 - 0.5 and 2 + 0.5. The
    // value axis has a 5% margin over the data with the fliers: they run from -8 to 12, and 0.05 *
    // 20 = 1 gives -9 and 13.
    const auto xl = ax->get_xlim(), yl = ax->get_ylim();
    EXPECT_DOUBLE_EQ(xl.first, 0.5);
    EXPECT_DOUBLE_EQ(xl.second, 2.5);
    EXPECT_DOUBLE_EQ(yl.first, -9.0);
    EXPECT_DOUBLE_EQ(yl.second, 13.0);
    QStringList labels;
    for (Text *t : ax->get_xticklabels())
        labels << t->get_text();
    EXPECT_EQ(labels, (QStringList{"1", "2"}));

    Figure f2;
    Axes *h = f2.add_subplot();
    // Whiskers from the 0th to the 100th percentile reach both extremes, so nothing is left for
    // the fliers; their artist still exists but holds no points. With vert false the values lie
    // along x and the positions along y, so the limits change places.
    const BoxplotResult hr = h->boxplot({data}, {{"vert", false}, {"whis", List{0, 100}}, {"labels", QStringList{"a"}}});
    EXPECT_TRUE(hr.fliers[0]->get_xdata().empty());
    EXPECT_DOUBLE_EQ(h->get_xlim().first, -9.0);
    EXPECT_DOUBLE_EQ(h->get_xlim().second, 13.0);
    EXPECT_DOUBLE_EQ(h->get_ylim().first, 0.5);
    EXPECT_DOUBLE_EQ(h->get_ylim().second, 1.5);
    EXPECT_EQ(h->get_yticklabels()[0]->get_text(), QStringLiteral("a"));
}

TEST(Boxplot, OptionsAndErrors)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    // An empty sym turns the fliers off. In usermedians an empty Value keeps the computed median,
    // so just the second one is replaced by 1.25.
    const BoxplotResult r = ax->boxplot({sample(20), sample(25), sample(30)},
                                        {{"showcaps", false}, {"showbox", false}, {"sym", ""},
                                         {"positions", List{2, 4, 6}}, {"usermedians", List{Value(), 1.25, Value()}},
                                         {"medianprops", Record{{"color", "red"}, {"lw", 3}}}});
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_TRUE(r.caps.empty());
    EXPECT_TRUE(r.fliers.empty());
    EXPECT_EQ(r.medians[1]->get_ydata()[0], 1.25);
    EXPECT_EQ(r.medians[1]->get_linewidth(), 3.0);
    // Widths follow the spread of the positions: 0.15 * 4, capped at 0.5.
    expectAll(r.medians[0]->get_xdata(), {1.75, 2.25});
    // Positions and labels must match the number of data sets. An option name that is not known is
    // a TypeError instead, as for a wrong keyword argument in Python.
    EXPECT_THROW(ax->boxplot({sample(5)}, {{"positions", List{1, 2}}}), ValueError);
    EXPECT_THROW(ax->boxplot({sample(5)}, {{"labels", QStringList{"a", "b"}}}), ValueError);
    EXPECT_THROW(ax->boxplot({sample(5)}, {{"colour", "k"}}), TypeError);
}

TEST(Violinplot, BodiesAndLinesMatchMatplotlib)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    // Quantiles are given as one list per data set, and the lists may differ in length: two for
    // the first violin, one for the second.
    const ViolinResult r = ax->violinplot({sample(30), skewed(30)}, {{"showmeans", true}, {"showmedians", true},
                                                                    {"quantiles", List{List{0.25, 0.75}, List{0.1}}}});
    ASSERT_EQ(r.bodies.size(), 2u);
    // Half widths at the first and 50th of the 100 evaluation points.
    const stats::ViolinStats s = stats::violin_stats(sample(30), Value(), 100);
    // The densities are scaled so that the widest point reaches 0.25 to either side, half of the
    // body's width of 0.5. A left edge is therefore 1 - 0.25 * density / vmax.
    const double vmax = *std::max_element(s.vals.begin(), s.vals.end());
    EXPECT_NEAR(1 - 0.25 * s.vals[0] / vmax, 0.9111627283663588, 1e-12);
    EXPECT_NEAR(1 - 0.25 * s.vals[49] / vmax, 0.7828937710874315, 1e-12);
    EXPECT_NEAR(s.coords[49], 1.3045594888231933, 1e-12);
    // Looks for the left edge point anywhere in the outline, so the test does not depend on where
    // the path starts or which way it runs.
    bool found = false;
    for (const Point &p : r.bodies[0]->get_paths()[0].vertices())
        found |= std::abs(p.x - 0.7828937710874315) < 1e-12 && std::abs(p.y - 1.3045594888231933) < 1e-12;
    EXPECT_TRUE(found);
    // The cross strokes are half as long as the body is wide, so they run 0.125 to each side of
    // the positions 1 and 2.
    expectAll(segmentsFlat(r.cmeans), {0.875, 1.4485017077742375, 1.125, 1.4485017077742375, 1.875, 1.8251794912531045,
                                       2.125, 1.8251794912531045});
    // The bars run vertically at the positions, from the smallest to the largest value of each
    // data set.
    expectAll(segmentsFlat(r.cbars), {1.0, -2.877357837872998, 1.0, 5.571822067084612, 2.0, 0.5236344351966427, 2.0,
                                      4.571907350998883});
    expectAll(segmentsFlat(r.cmedians), {0.875, 1.705112105950261, 1.125, 1.705112105950261, 1.875, 1.2502871605094201,
                                         2.125, 1.2502871605094201});
    // Three strokes: the 0.25 and 0.75 quantiles of the first set and the 0.1 quantile of the
    // second.
    expectAll(segmentsFlat(r.cquantiles),
              {0.875, -0.40199033184351823, 1.125, -0.40199033184351823, 0.875, 3.4332112643251342, 1.125,
               3.4332112643251342, 1.875, 0.5469180796703473, 2.125, 0.5469180796703473});
    // The extremes are drawn although no option asked for them.
    ASSERT_NE(r.cmins, nullptr);
    // The widest points lie at 1 - 0.25 and 2 + 0.25; the 5% margin on that span of 1.5 is 0.075,
    // which gives 0.675 and 2.325.
    EXPECT_DOUBLE_EQ(ax->get_xlim().first, 0.675);
    EXPECT_DOUBLE_EQ(ax->get_xlim().second, 2.325);
    EXPECT_NEAR(ax->get_ylim().first, -3.299816833120879, 1e-12);
    EXPECT_NEAR(ax->get_ylim().second, 5.994281062332492, 1e-12);
    // Two positions for one data set are refused.
    EXPECT_THROW(ax->violinplot({sample(5)}, {{"positions", List{1, 2}}}), ValueError);
    // One distinct value draws a spike instead of failing.
    EXPECT_NO_THROW(ax->violinplot({{2.0, 2.0, 2.0}}));
}

TEST(Eventplot, RowsOffsetsAndLimitsMatchMatplotlib)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    // A list holds a setting per row, while a single number such as the line length of 0.5 serves
    // both rows.
    const auto ev = ax->eventplot({{1, 2, 5}, {0.5, 3}}, {{"lineoffsets", List{1, 3}}, {"linelengths", 0.5},
                                                         {"colors", List{"C1", "k"}}});
    ASSERT_EQ(ev.size(), 2u);
    // Each event is a stroke centred on its row's offset: 3 + 0.25 down to 3 - 0.25, with the
    // upper end first.
    expectAll(segmentsFlat(ev[1]), {0.5, 3.25, 0.5, 2.75, 3.0, 3.25, 3.0, 2.75});
    EXPECT_EQ(ev[1]->get_color(), to_rgba(QStringLiteral("k")));
    // The events span 0.5 to 5, and 5% of 4.5 is 0.225, which gives 0.275 and 5.225.
    EXPECT_DOUBLE_EQ(ax->get_xlim().first, 0.275);
    EXPECT_DOUBLE_EQ(ax->get_xlim().second, 5.225);
    // The limits allow for the full line length on both sides of an offset, not the half that is
    // drawn: 1 - 0.5 to 3 + 0.5 is a span of 3, and the 5% margin of 0.15 gives 0.35 and 3.65.
    EXPECT_DOUBLE_EQ(ax->get_ylim().first, 0.35);
    EXPECT_DOUBLE_EQ(ax->get_ylim().second, 3.65);

    Figure f2;
    Axes *v = f2.add_subplot();
    // Without offsets the rows stand at 0, 1 and 2. With the default length of 1 the x range is -1
    // to 3, and the margin of 0.2 gives -1.2 and 3.2. The events themselves now lie along y.
    const auto ve = v->eventplot({{1, 2, 5}, {0.5, 3}, {2}}, {{"orientation", "vertical"}});
    EXPECT_EQ(ve[2]->get_lineoffset(), 2.0);
    EXPECT_FALSE(ve[0]->is_horizontal());
    EXPECT_DOUBLE_EQ(v->get_xlim().first, -1.2);
    EXPECT_DOUBLE_EQ(v->get_xlim().second, 3.2);
    EXPECT_DOUBLE_EQ(v->get_ylim().first, 0.275);
    EXPECT_THROW(v->eventplot({{1}}, {{"orientation", "diagonal"}}), ValueError);
    // Three offsets for two rows are refused.
    EXPECT_THROW(v->eventplot({{1}, {2}}, {{"lineoffsets", List{1, 2, 3}}}), ValueError);
    // Missing values reach the collection unchanged.
    const auto nan = v->eventplot({{1.0, kNaN}});
    EXPECT_EQ(nan[0]->get_positions().size(), 2u);
}

TEST(BarLabel, EdgeAndCenterLabelsMatchMatplotlib)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    // The error bars matter to the edge labels: those must clear the end of the error bar, not
    // just the end of the bar.
    BarContainer *bc = ax->bar({0, 1, 2}, {3.25, -1.5, 2.0}, 0.8, Value(), {{"yerr", List{0.5, 0.25, 0.0}}});
    const auto t = ax->bar_label(bc, {}, {{"padding", 3}});
    ASSERT_EQ(t.size(), 3u);
    struct Want {
        const char *text;
        double x, y;
        const char *va;
    };
    // The anchors are 3.25 + 0.5 = 3.75 and, downwards for the negative bar, -1.5 - 0.25 = -1.75.
    // The default format drops trailing zeros, so 2.0 is written as 2.
    const Want want[] = {{"3.25", 0.0, 3.75, "bottom"}, {"-1.5", 1.0, -1.75, "top"}, {"2", 2.0, 2.0, "bottom"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i]->get_text(), QString::fromLatin1(want[i].text));
        EXPECT_DOUBLE_EQ(t[i]->get_xy().x, want[i].x);
        EXPECT_DOUBLE_EQ(t[i]->get_xy().y, want[i].y);
        EXPECT_EQ(t[i]->get_va(), QString::fromLatin1(want[i].va));
        // The padding points away from the bar, so its sign turns for the negative one at index 1.
        EXPECT_EQ(t[i]->get_xyann().y, i == 1 ? -3.0 : 3.0);
    }
    const auto c = ax->bar_label(bc, {}, {{"fmt", "%.1f"}, {"label_type", "center"}, {"color", "w"}});
    EXPECT_EQ(c[1]->get_text(), QStringLiteral("-1.5"));
    // A centred label sits halfway along the bar, 3.25 / 2, and takes no account of the error bar.
    EXPECT_DOUBLE_EQ(c[0]->get_xy().y, 1.625);
    EXPECT_EQ(c[0]->get_ha(), QStringLiteral("center"));
    // A format with braces is taken in the manner of Python's str.format, one with a percent sign
    // in the manner of the % operator.
    EXPECT_EQ(ax->bar_label(bc, {}, {{"fmt", "{:.2f}"}})[0]->get_text(), QStringLiteral("3.25"));
    // Labels given by the caller replace the formatted values, and there may be fewer of them than
    // bars.
    EXPECT_EQ(ax->bar_label(bc, {"a", "b"})[1]->get_text(), QStringLiteral("b"));
    EXPECT_THROW(ax->bar_label(bc, {}, {{"label_type", "inside"}}), ValueError);
    // A percent format that converts nothing is its text, as matplotlib 3.6 writes
    // fmt % value for NumPy numbers; a lone percent sign stays an error.
    EXPECT_EQ(ax->bar_label(bc, {}, {{"fmt", "100%%"}})[1]->get_text(), QStringLiteral("100%"));
    // %d cuts 3.25 down to 3, and the doubled sign then gives one literal percent sign.
    EXPECT_EQ(ax->bar_label(bc, {}, {{"fmt", "%d%%"}})[0]->get_text(), QStringLiteral("3%"));
    EXPECT_THROW(ax->bar_label(bc, {}, {{"fmt", "100%"}}), ValueError);
}

// On an inverted value axis the edge labels still stand beyond the bars' ends, away
// from the base (matplotlib 3.6's bar_label, stats_reference.py).
TEST(BarLabel, EdgeLabelsOnAnInvertedValueAxisStandBeyondTheBars)
{
    // The offset is the one along the value axis; across it the offset has to be zero.
    struct Want {
        const char *text;
        double x, y, offset;
        const char *ha, *va;
    };
    // On an inverted axis a positive bar grows down, or to the left, on the screen. Away from its
    // base is then the negative direction, so 3.25 gets -3 and is aligned by its top or right
    // side, while -1.5 gets +3 and the opposite side. The anchors are still the bars' data values.
    const struct {
        bool vertical;
        Want want[3];
    } cases[] = {
        {true, {{"3.25", 0.0, 3.25, -3, "center", "top"}, {"-1.5", 1.0, -1.5, 3, "center", "bottom"}, {"2", 2.0, 2.0, -3, "center", "top"}}},
        {false, {{"3.25", 3.25, 0.0, -3, "right", "center"}, {"-1.5", -1.5, 1.0, 3, "left", "center"}, {"2", 2.0, 2.0, -3, "right", "center"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        Figure fig;
        Axes *ax = fig.add_subplot();
        BarContainer *bc = c.vertical ? ax->bar({0, 1, 2}, {3.25, -1.5, 2.0}) : ax->barh({0, 1, 2}, {3.25, -1.5, 2.0});
        // The axis is turned before the labels are made, so that bar_label already finds it
        // inverted when it picks the side.
        if (c.vertical) ax->invert_yaxis();
        else ax->invert_xaxis();
        const auto t = ax->bar_label(bc, {}, {{"padding", 3}});
        ASSERT_EQ(t.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Want &w = c.want[i];
            EXPECT_EQ(t[i]->get_text(), QString::fromLatin1(w.text));
            EXPECT_DOUBLE_EQ(t[i]->get_xy().x, w.x);
            EXPECT_DOUBLE_EQ(t[i]->get_xy().y, w.y);
            EXPECT_EQ(c.vertical ? t[i]->get_xyann().y : t[i]->get_xyann().x, w.offset);
            EXPECT_EQ(c.vertical ? t[i]->get_xyann().x : t[i]->get_xyann().y, 0.0);
            EXPECT_EQ(t[i]->get_ha(), QString::fromLatin1(w.ha));
            EXPECT_EQ(t[i]->get_va(), QString::fromLatin1(w.va));
        }
    }
}

TEST(Pie, ShadowsLieDarkBehindTheWedges)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot();
    const auto wedges = ax->pie({1, 2, 3}, {{"shadow", true}});
    ASSERT_EQ(wedges.size(), 3u);
    std::vector<Shadow *> shadows;
    // Shadows are kept among the patches of the axes together with the wedges, and their type
    // tells them apart.
    for (Patch *p : ax->get_patches())
        if (auto *s = dynamic_cast<Shadow *>(p))
            shadows.push_back(s);
    ASSERT_EQ(shadows.size(), 3u);
    const Rgba c0 = to_rgba(QStringLiteral("C0"));
    const Rgba f = shadows[0]->get_facecolor();
    // A shadow has its wedge's colour darkened to 0.3 of each channel, at half opacity.
    EXPECT_NEAR(f.r, 0.3 * c0.r, 1e-12);
    EXPECT_NEAR(f.a, 0.5, 1e-12);
    EXPECT_LT(shadows[0]->get_zorder(), wedges[0]->get_zorder());
    // Just below the pie, inside the shadow's offset disc: grey, not the white background.
    const QImage img = QImage::fromData(fig.print_to_bytes(QStringLiteral("png")), "PNG");
    const Point d = ax->transData()->transform(Point{0.0, -1.012});
    // The transform counts pixels from the bottom, while QImage counts its rows from the top,
    // hence the height minus y.
    const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
    // Over white, a half-opaque colour with red of at most 0.3 comes to at most 0.5 + 0.15 = 0.65,
    // or about 166 of 255. The bound of 200 leaves room for that and still rules out the
    // background.
    EXPECT_LT(px.red(), 200);
}

// A wedge of no size covers nothing, as in matplotlib: the zero of {3, 1, 0, 2} was
// drawn as a whole disc (and its shadow as a whole shadow) over the wedges before it.
TEST(Pie, AWedgeOfNoSizeDrawsNothing)
{
    for (const bool shadow : {false, true}) {
        SCOPED_TRACE(shadow ? "with shadows" : "without shadows");
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot();
        // The sizes sum to 6, so the wedges span 0 to 180, 180 to 240, 240 to 240 and 240 to 360
        // degrees. The empty one comes third: a disc drawn for it would cover the two wedges
        // before it.
        const auto wedges = ax->pie({3, 1, 0, 2}, {{"shadow", shadow}});
        ASSERT_EQ(wedges.size(), 4u);
        EXPECT_EQ(wedges[2]->theta1, wedges[2]->theta2);
        const QImage img = QImage::fromData(fig.print_to_bytes(QStringLiteral("png")), "PNG");
        // Halfway out along the middle of each sized wedge: its own colour.
        for (const size_t k : {size_t(0), size_t(1), size_t(3)}) {
            // The angles are in degrees, counted anticlockwise from the x axis; the middles tested
            // are 90, 210 and 300 degrees.
            const double mid = (wedges[k]->theta1 + wedges[k]->theta2) / 2 * M_PI / 180;
            const Point d = ax->transData()->transform(Point{0.5 * std::cos(mid), 0.5 * std::sin(mid)});
            const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
            const Rgba want = wedges[k]->get_facecolor();
            // 0.02 is about five of the 255 levels of a channel, enough for the rounding to 8
            // bits.
            EXPECT_NEAR(px.redF(), want.r, 0.02) << "wedge " << k;
            EXPECT_NEAR(px.greenF(), want.g, 0.02) << "wedge " << k;
            EXPECT_NEAR(px.blueF(), want.b, 0.02) << "wedge " << k;
        }
    }
}

TEST(Pie, SharesAreMatplotlibsFloat32Shares)
{
    // matplotlib divides float32 sizes by their float32 sum: 0.3 of 0.6 is one half
    // exactly, written 50% through "%d"; thirds end a little past 120 degrees.
    Figure fig;
    Axes *ax = fig.add_subplot();
    std::vector<Text *> texts, autotexts;
    ax->pie({0.1, 0.2, 0.3}, {{"autopct", "%d%%"}}, &texts, &autotexts);
    ASSERT_EQ(autotexts.size(), 3u);
    // %d cuts instead of rounding: 16.67 becomes 16 and 33.3 becomes 33. In doubles 0.1 + 0.2 +
    // 0.3 is slightly more than 0.6, so the last share would fall just below one half and be
    // written as 49%.
    EXPECT_EQ(autotexts[0]->get_text(), QStringLiteral("16%"));
    EXPECT_EQ(autotexts[1]->get_text(), QStringLiteral("33%"));
    EXPECT_EQ(autotexts[2]->get_text(), QStringLiteral("50%"));
    const auto thirds = ax->pie({3, 3, 3});
    // One third as a float32 is 0.3333333432674408, and times 360 that gives 120.00000357627869.
    // The angles add up without correction, so the third wedge ends as far past 360 as three such
    // shares do.
    EXPECT_DOUBLE_EQ(thirds[0]->theta2, 120.00000357627869);
    EXPECT_DOUBLE_EQ(thirds[2]->theta2, 360.00001072883606);
}

TEST(Pie, APercentageFormatThatConvertsNothingIsWrittenAsItStands)
{
    // matplotlib 3.6, ax.pie([0.1, 0.2, 0.3], autopct=fmt): the text of each wedge, or
    // the error raised.
    struct Case {
        // One of text and error is null in each case: a null error means the format must be
        // accepted, a null text that it must be refused.
        const char *fmt, *text, *error;
    };
    const Case cases[] = {
        {"", "", nullptr},
        {"abc", "abc", nullptr},
        {"%%", "%", nullptr},
        {"n/a %%", "n/a %", nullptr},
        {"%d%%", "16%", nullptr},
        {"abc%", nullptr, "incomplete format"},
        {"%x", nullptr, "%x format: an integer is required, not float"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fmt);
        Figure fig;
        Axes *ax = fig.add_subplot();
        std::vector<Text *> texts, autotexts;
        try {
            ax->pie({0.1, 0.2, 0.3}, {{"autopct", QString::fromLatin1(c.fmt)}}, &texts, &autotexts);
            // Fails when no error came although one was wanted, and keeps the null text from being
            // compared below.
            ASSERT_TRUE(c.text) << "no error";
            ASSERT_EQ(autotexts.size(), 3u);
            EXPECT_EQ(autotexts[0]->get_text(), QString::fromLatin1(c.text));
        } catch (const Error &e) {
            // Caught through the base class, so the kind of error is left open and the message
            // decides. If no error was wanted, the message is printed with the failure.
            ASSERT_TRUE(c.error) << e.what();
            EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
        }
    }
}

TEST(Pie, UnnormalisedSizesMustNotPassAWhole)
{
    // matplotlib: a part of a circle for sizes below a whole, refused beyond it.
    Figure fig;
    Axes *ax = fig.add_subplot();
    // Without normalizing, the sizes are taken as shares of the circle as they are: 0.25 + 0.25
    // ends at half of 360 degrees.
    const auto part = ax->pie({0.25, 0.25}, {{"normalize", false}});
    ASSERT_EQ(part.size(), 2u);
    EXPECT_DOUBLE_EQ(part[1]->theta2, 180.0);
    try {
        ax->pie({1, 2, 3}, {{"normalize", false}});
        ADD_FAILURE() << "no error";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot plot an unnormalized pie with sum(x) > 1"));
    }
}

TEST(Pie, LabelDistanceNoneDrawsNoLabelsButNamesTheWedges)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    std::vector<Text *> texts, autotexts;
    // The empty Value stands for Python's None, which is not the same as a distance of 0.
    const auto wedges = ax->pie({1, 2}, {{"labels", QStringList{"a", "b"}}, {"labeldistance", Value()}, {"autopct", "%.0f%%"}},
                                &texts, &autotexts);
    EXPECT_TRUE(texts.empty());
    ASSERT_EQ(autotexts.size(), 2u);
    ASSERT_EQ(ax->get_texts().size(), 2u);   // the percentages only: no label piled up at the centre
    // The label still reaches the wedge itself, where a legend can find it.
    EXPECT_EQ(wedges[1]->get_label(), QStringLiteral("b"));
}

TEST(StatsBins, TheLargestValueStaysInTheLastBin)
{
    // first + (last - first) rounds away from last for these ranges; the edges are
    // numpy.linspace's, which end on the maximum itself, so it is counted.
    struct Case {
        std::vector<double> data;
        int bins;
        std::vector<double> edges, counts;
    };
    const Case cases[] = {
        {{0.2, 0.9}, 3, {0.2, 0.43333333333333335, 0.6666666666666666, 0.9}, {1, 0, 1}},
        {{-1.7, 0.35, 0.35}, 7,
         {-1.7, -1.407142857142857, -1.1142857142857143, -0.8214285714285715, -0.5285714285714287,
          -0.235714285714286, 0.05714285714285694, 0.35},
         {1, 0, 0, 0, 0, 0, 2}},
        {{-0.3, 0.0, 0.9}, 5, {-0.3, -0.06, 0.18, 0.42, 0.6599999999999999, 0.9}, {1, 1, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        const std::vector<double> e = stats::histogram_bin_edges(c.data, c.bins);
        // Compared exactly on purpose: a last edge one rounding step below 0.9 would leave the
        // value 0.9 outside the histogram.
        EXPECT_EQ(e, c.edges);
        EXPECT_EQ(stats::histogram(c.data, e), c.counts);
        Figure fig;
        // The axes' own histogram must agree with the two functions called one after the other. n
        // holds one list of counts per data set, here a single one.
        EXPECT_EQ(fig.add_subplot()->hist(c.data, c.bins).n.front(), c.counts);
    }
    // Several data sets share the edges of all their values.
    Figure fig;
    // The shared edges are 0.2, 0.433, 0.667 and 0.9, taken from both sets together. The second
    // set alone would start at 0.5; here its 0.5 falls into the middle bin.
    const HistResult h = fig.add_subplot()->hist(std::vector<std::vector<double>>{{0.2, 0.9}, {0.5, 0.9}}, 3);
    EXPECT_EQ(h.n, (std::vector<std::vector<double>>{{1, 0, 1}, {0, 1, 1}}));
}

TEST(StatsBins, AxesHistTakesTheStoneRule)
{
    Figure fig;
    const HistResult h = fig.add_subplot()->hist(sample(200), QStringLiteral("stone"));
    // Six bins, as the table of rules above has for the same data.
    EXPECT_EQ(h.bins.size() - 1, 6u);
    EXPECT_DOUBLE_EQ(h.bins.front(), -2.877357837872998);
}

TEST(Boxplot, MissingValuesAreLeftOut)
{
    // A column padded with NaN (a shorter sheet column) keeps the box of its values.
    std::vector<double> padded = sample(30);
    // The padding goes in at the end, but the statistics must be those of the 30 real values, with
    // n = 30 and not 32.
    padded.insert(padded.end(), {kNaN, kNaN});
    const stats::BoxStats a = stats::boxplot_stats(padded), b = stats::boxplot_stats(sample(30));
    EXPECT_DOUBLE_EQ(a.med, b.med);
    EXPECT_DOUBLE_EQ(a.q3, b.q3);
    EXPECT_DOUBLE_EQ(a.whishi, b.whishi);
    EXPECT_EQ(a.fliers.size(), b.fliers.size());
    Figure fig;
    Axes *ax = fig.add_subplot();
    const ViolinResult v = ax->violinplot({padded});
    ASSERT_EQ(v.bodies.size(), 1u);
    // A NaN that reached the density estimate would spread to the whole outline, so the vertices
    // are tested for being finite.
    for (const Point &p : v.bodies[0]->get_paths()[0].vertices())
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // With nothing but missing values there is no density to draw, and the violin is refused;
    // boxplot_stats of no data returns NaN statistics instead.
    EXPECT_THROW(ax->violinplot({{kNaN}}), ValueError);
}

// Long data refit their resamples on several threads: the band is still seaborn's
// (seed 0, 1000 resamples of 4000 points; fit_fast for a line, fit_poly for order 2).
TEST(StatsRegression, BandOfLongDataIsSeabornsWhateverTheThreads)
{
    std::vector<double> x = sample(4000), y = skewed(4000);
    // Gives y a slope of about 0.5 in x, so the band rises from near 0 to near 23 over the grid.
    for (size_t i = 0; i < y.size(); ++i)
        y[i] += 0.5 * x[i];
    // The grid covers the range of x, which the drift in sample carries to a little above 40.
    const std::vector<double> grid = stats::linspace(-3, 42, 5);
    const struct {
        int order;
        std::vector<double> lo, hi;
    } cases[] = {
        {1,
         {0.2468150120590626, 5.904534279619281, 11.54457914637104, 17.158989334736777, 22.751640885386912},
         {0.4474790227228251, 6.0362199736264595, 11.642242543986958, 17.282616949513844, 22.93921198537764}},
        {2,
         {0.15460910636264438, 5.903214381905569, 11.528296850067251, 17.158075165561172, 22.710102824551985},
         {0.5382445875748189, 6.038993707607421, 11.66321201639783, 17.288066633124117, 22.99185804431625}},
    };
    // The resamples must be drawn and combined in an order that does not depend on how the work is
    // split, or the bounds would differ from one run to the next.
    for (const auto &c : cases) {
        const stats::RegressionFit f = stats::regression(x, y, c.order, grid, 95, 1000, 0);
        expectAll(f.lo, c.lo, 1e-9);
        expectAll(f.hi, c.hi, 1e-9);
    }
}

// A set stop flag ends the long loops with Interrupted; an unset one changes nothing.
TEST(StatsInterrupt, AStopFlagEndsLongEstimatesAndBootstraps)
{
    // Large enough to make the evaluation a long loop with many chances to look at the flag.
    const std::vector<double> x = sample(70000);
    const std::vector<double> grid = stats::linspace(-5, 5, 200);
    // Built before the scope is opened, so that the refusals below come from evaluate and not from
    // the constructor.
    const stats::GaussianKDE k(x);
    const std::vector<double> free = k.evaluate(grid);
    // The scope is handed the address of this flag, so the flag has to outlive it.
    std::atomic<bool> stop{false};
    {
        const stats::InterruptScope scope(&stop);
        // An exact comparison: looking at the flag must not change how the sums are formed.
        EXPECT_EQ(k.evaluate(grid), free);
        stop = true;
        EXPECT_THROW(k.evaluate(grid), stats::Interrupted);
        // The other long computations obey the same flag without receiving it as an argument, even
        // on small data. It is already set when they start, so they have to look at it at least
        // once.
        EXPECT_THROW(stats::regression(sample(50), skewed(50), 1, {0.0, 1.0}, 95, 100, 0), stats::Interrupted);
        EXPECT_THROW(stats::GaussianKDE(std::vector<std::vector<double>>{sample(50), skewed(50)}).evaluate(std::vector<std::vector<double>>{{0.0}, {1.0}}),
                     stats::Interrupted);
    }
    // Outside the scope the flag is not looked at.
    EXPECT_EQ(k.evaluate(grid), free);
    // The flag is still set here; it is the end of the scope that makes it count for nothing.
    EXPECT_NO_THROW(stats::regression(sample(50), skewed(50), 1, {0.0, 1.0}, 95, 100, 0));
}

// Resamples of a few points often repeat one point, where the fit has many solutions:
// the band takes numpy's least-norm one, as seaborn's (seed 0, 1000 resamples).
TEST(StatsRegression, BandOfAFewPointsTakesTheLeastNormFits)
{
    // Three points can be drawn in 27 ways. In 3 of them one point comes three times, which leaves
    // even a line undetermined, and in 21 at least one point is repeated, which leaves a parabola
    // undetermined. Such fits are thus a large part of the 1000 resamples, and the choice among
    // their solutions moves the band.
    const std::vector<double> x{0.3, -1.2, 0.9}, y{0.5, -2.0, 2.2};
    const std::vector<double> grid = stats::linspace(-1.2, 0.9, 5);
    const struct {
        int order;
        std::vector<double> lo, hi;
    } cases[] = {
        {1,
         {-3.7500000000000027, -2.2625000000000015, -0.9672131147540985, -0.45081967213114754, 0.06557377049180313},
         {0.2935779816513763, 0.4770718232044199, 1.0513812154696134, 1.625690607734807, 2.200000000000001}},
        {2,
         {-2.0000000000000018, -1.4093749999999994, -0.7604166666666671, -0.5234375000000002, -0.541666666666667},
         {2.166666666666666, 0.6354166666666665, 0.6314814814814818, 1.2379104127579745, 2.200000000000002}},
    };
    for (const auto &c : cases) {
        const stats::RegressionFit f = stats::regression(x, y, c.order, grid, 95, 1000, 0);
        expectAll(f.lo, c.lo, 1e-9);
        expectAll(f.hi, c.hi, 1e-9);
    }
    // All x equal: every fit is one of least norm.
    const stats::RegressionFit flat = stats::regression({1, 1, 1, 1}, {0.5, 2, -1, 3}, 1, {1.0}, 95, 1000, 0);
    // Where all x are 1, a least-squares fit returns the mean of y there, 4.5 / 4 = 1.125, however
    // it divides that between slope and intercept. The band is thus that of the resampled means:
    // -0.25 is the mean of -1, -1, 0.5 and 0.5, and 2.5 that of 2, 2, 3 and 3.
    EXPECT_NEAR(flat.yhat[0], 1.125, 1e-12);
    EXPECT_NEAR(flat.lo[0], -0.25, 1e-12);
    EXPECT_NEAR(flat.hi[0], 2.5, 1e-12);
}
