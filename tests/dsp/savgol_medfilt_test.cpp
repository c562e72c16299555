/*
 * Compares the Savitzky-Golay and median filters with SciPy reference values, then with plain sums
 * and sorted windows worked out in the tests themselves. The reference cases cover the edge modes
 * and short signals. The long generated traces cover the interior, where the filters may split the
 * work or use vector registers. Settings that cannot be honoured must end in ValueError.
 */
#include "dsp/medfilt.h"
#include "dsp/savgol.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace velmora::dsp {
namespace {

using test::allClose;

TEST(Savgol, CoefficientsMatchScipy)
{
    EXPECT_TRUE(allClose(savgol_coeffs(5, 2), ref::kSavgolCoeffs52, 1e-13));
    EXPECT_TRUE(allClose(savgol_coeffs(6, 3, 1, 0.5), ref::kSavgolCoeffs631, 1e-12));
    EXPECT_TRUE(allClose(savgol_coeffs(7, 2, 0, 1.0, 1.0, "dot"), ref::kSavgolCoeffs72Pos1Dot, 1e-13));
    EXPECT_TRUE(allClose(savgol_coeffs(5, 2, 3), std::vector<double>(5, 0.0)));   // deriv > polyorder
}

TEST(Savgol, EachEdgeModeMatchesScipy)
{
    // The odd column is a smoothing with window 7 and order 2. The even one is a first derivative
    // with window 6, order 3 and spacing 0.5, so each mode is tried with both window parities.
    struct Case {
        const char *mode;
        const std::vector<double> *odd;
        const std::vector<double> *even;
    };
    const Case cases[] = {
        {"mirror", &ref::kSavgol72_mirror, &ref::kSavgol63d1_mirror},
        {"constant", &ref::kSavgol72_constant, &ref::kSavgol63d1_constant},
        {"nearest", &ref::kSavgol72_nearest, &ref::kSavgol63d1_nearest},
        {"wrap", &ref::kSavgol72_wrap, &ref::kSavgol63d1_wrap},
        {"interp", &ref::kSavgol72_interp, &ref::kSavgol63d1_interp},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const SavgolMode m = parseSavgolMode(c.mode);
        EXPECT_TRUE(allClose(savgol_filter(ref::kSignal, 7, 2, 0, 1.0, m), *c.odd));
        EXPECT_TRUE(allClose(savgol_filter(ref::kSignal, 6, 3, 1, 0.5, m), *c.even, 1e-9));
    }
    EXPECT_TRUE(allClose(savgol_filter(ref::kSignal, 5, 1, 0, 1.0, SavgolMode::Constant, 2.5), ref::kSavgol51Const));
    EXPECT_TRUE(allClose(savgol_filter(ref::kSignal, 11, 4, 2), ref::kSavgol114d2, 1e-9));
}

TEST(Savgol, WindowLongerThanSignalExtendsRepeatedly)
{
    // Interp has no row here because it cannot extend a signal shorter than its window; the
    // refusal is checked after the loop.
    const std::pair<const char *, const std::vector<double> *> cases[] = {
        {"mirror", &ref::kSavgolShort91_mirror}, {"constant", &ref::kSavgolShort91_constant},
        {"nearest", &ref::kSavgolShort91_nearest}, {"wrap", &ref::kSavgolShort91_wrap}};
    for (const auto &[mode, want] : cases) {
        SCOPED_TRACE(mode);
        EXPECT_TRUE(allClose(savgol_filter(ref::kShort, 9, 1, 0, 1.0, parseSavgolMode(mode)), *want));
    }
    EXPECT_THROW(savgol_filter(ref::kShort, 9, 1), ValueError);   // interp needs the whole window
}

TEST(Savgol, RefusesBadSettings)
{
    // The order must stay below the window length: 5 points do not leave room for order 5.
    EXPECT_THROW(savgol_filter(ref::kSignal, 5, 5), ValueError);
    EXPECT_THROW(savgol_filter(ref::kSignal, 0, 0), ValueError);
    EXPECT_THROW(savgol_filter(ref::kSignal, 5, 2, -1), ValueError);
    EXPECT_THROW(parseSavgolMode("reflect"), ValueError);
    // A derivative over a spacing of 0 divides by zero (SciPy's ZeroDivisionError), in
    // every mode; the smoothing itself does not use the spacing, nor a derivative above
    // the order (all zeros).
    for (SavgolMode mode : {SavgolMode::Interp, SavgolMode::Mirror})
        EXPECT_THROW(savgol_filter(ref::kSignal, 5, 2, 1, 0.0, mode), ValueError);
    // Compared with == and no tolerance: if the spacing entered the smoothing at all, the 0.0
    // would show.
    EXPECT_EQ(savgol_filter(ref::kSignal, 5, 2, 0, 0.0), savgol_filter(ref::kSignal, 5, 2, 0, 1.0));
    EXPECT_EQ(savgol_filter(ref::kSignal, 5, 2, 3, 0.0, SavgolMode::Mirror), std::vector<double>(ref::kSignal.size(), 0.0));
}

TEST(Savgol, LongTraceInteriorMatchesDirectSum)
{
    // The parallel interior must equal the plain formula everywhere.
    std::vector<float> x(300001);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(0.001 * double(i)) + 0.1 * std::cos(0.37 * double(i)));
    const std::vector<double> y = savgol_filter(x, 51, 3, 0, 1.0, SavgolMode::Nearest);
    // In "dot" order the taps line up with rising sample index, so the sum below pairs c[j] with
    // x[i - 25 + j] without reversing either.
    const std::vector<double> c = savgol_coeffs(51, 3, 0, 1.0, {}, "dot");
    // With 51 taps the half width is 25, so 25 and 299975 are the first and last outputs whose
    // whole window lies inside the 300001 samples. The edge mode plays no part in any of these.
    for (std::size_t i : {25ul, 70000ul, 150000ul, 299975ul}) {
        double s = 0.0;
        for (std::size_t j = 0; j < 51; ++j)
            s += c[j] * double(x[i - 25 + j]);
        EXPECT_NEAR(y[i], s, 1e-12);
    }
}

// The interior summed in vector registers (doubles, savgol_dot) gives the bits of the
// plain sum from 0 with the taps in order, which the float input still takes: windows
// of both parities and lengths that leave every remainder of the vector tiles.
TEST(Savgol, InteriorSumsInRegistersAreThePlainSumsBitForBit)
{
    // Comparing the bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal.
    auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    for (const auto &[window, order] : {std::pair{1, 0}, {2, 1}, {5, 2}, {10, 3}, {21, 3}, {51, 4}}) {
        const std::vector<double> c = savgol_coeffs(window, order, 0, 1.0, {}, "dot");
        // The shortest length leaves one full window, the next leaves 18, and 4099 gives a long
        // run.
        for (const std::size_t n : {std::size_t(window), std::size_t(window) + 17, std::size_t(4099)}) {
            std::vector<float> f(n);
            for (std::size_t i = 0; i < n; ++i)
                f[i] = float(100.0 + std::sin(0.37 * double(i * i % 1013)) - (i % 29 == 3 ? 40.0 : 0.0));
            // The doubles are widened from the floats, so both calls filter exactly the same
            // values. Generating them directly in double would give inputs that differ by
            // rounding.
            const std::vector<double> d(f.begin(), f.end());
            const std::vector<double> fromDoubles = savgol_filter(d, window, order, 0, 1.0, SavgolMode::Mirror);
            const std::vector<double> fromFloats =
                savgol_filter(std::span<const float>(f), window, order, 0, 1.0, SavgolMode::Mirror);
            // Output i reads samples from i - off on, and count outputs have a full window. For
            // window 10 and n = 27, off is 4 and count is 18: outputs 4 to 21 are interior, with 4
            // edge samples before them and 5 after.
            const std::size_t off = std::size_t(window - 1) / 2, count = n - std::size_t(window) + 1;
            std::vector<double> dot(count);
            savgol_dot(d.data(), count, c, dot.data());
            std::size_t differ = 0;
            for (std::size_t i = 0; i < n; ++i) {
                differ += bits(fromDoubles[i]) != bits(fromFloats[i]);
                // Edge samples have no full window to sum, so there only the double and float
                // results are compared.
                if (i < off || i - off >= count)
                    continue;
                // The sum must start at 0 and take the taps in this order, because another order
                // of additions can round differently and change the last bits.
                double s = 0.0;
                for (std::size_t j = 0; j < c.size(); ++j)
                    s += c[j] * d[i - off + j];
                differ += bits(fromDoubles[i]) != bits(s);
                differ += bits(dot[i - off]) != bits(s);
            }
            EXPECT_EQ(differ, 0u) << "window " << window << ", " << n << " samples";
        }
    }
}

TEST(Medfilt, MatchesScipyWithZeroPadding)
{
    // A tolerance of 0 is fair here: the median of an odd window is one of its own values, with no
    // arithmetic to round it.
    EXPECT_TRUE(allClose(medfilt(ref::kSignal, 5), ref::kMedfilt5, 0.0));
    EXPECT_TRUE(allClose(medfilt(ref::kSignal, 1), ref::kMedfilt1, 0.0));
    EXPECT_TRUE(allClose(medfilt(ref::kShort, 7), ref::kMedfiltShort7, 0.0));
    // The first (k - 1) / 2 outputs see the zero padding.
    EXPECT_EQ(medfilt(std::vector<double>(10, 1.0), 9)[0], 1.0);   // four zeros of nine
    // Each window holds all three ones and four padding zeros, so the middle of the seven is 0 at
    // every output.
    EXPECT_EQ(medfilt(std::vector<double>(3, 1.0), 7), std::vector<double>(3, 0.0));
}

TEST(Medfilt, EvenKernelRefusedAndNanOrdersLast)
{
    EXPECT_THROW(medfilt(ref::kSignal, 4), ValueError);
    EXPECT_THROW(medfilt(ref::kSignal, 0), ValueError);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x{1.0, nan, 3.0, 2.0, nan, nan, 5.0};
    const std::vector<double> y = medfilt(x, 3);
    EXPECT_EQ(y[0], 1.0);    // {0, 1, nan}
    EXPECT_EQ(y[1], 3.0);    // {1, nan, 3}
    EXPECT_EQ(y[2], 3.0);    // {nan, 3, 2}
    // The window is {2, nan, nan}; with NaN ordered last, the middle value is NaN.
    EXPECT_TRUE(std::isnan(y[4]));
}

TEST(Medfilt, ParallelChunksAgreeWithSortedWindows)
{
    std::vector<double> x(100003);
    // The fractional parts scatter the values over [-0.5, 0.5), and every thousandth sample is
    // raised by 5 as an outlier.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::fmod(double(i) * 0.618033988749895, 1.0) - 0.5 + (i % 1000 == 0 ? 5.0 : 0.0);
    const std::vector<double> y = medfilt(x, 11);
    // The windows of 0 and 3 reach into the padding on the left and that of 100002 on the right.
    // The pair 16383 and 16384 would show a mismatch between chunks that meet there.
    for (std::size_t i : {0ul, 3ul, 16383ul, 16384ul, 50000ul, 100002ul}) {
        std::vector<double> w;
        // The index is signed because i - 5 is negative near the start. Padding keeps the window
        // at 11 values, so w[5] is its middle.
        for (long j = long(i) - 5; j <= long(i) + 5; ++j)
            w.push_back(j < 0 || j >= long(x.size()) ? 0.0 : x[std::size_t(j)]);
        std::sort(w.begin(), w.end());
        EXPECT_EQ(y[i], w[5]) << i;
    }
}

} // namespace
} // namespace velmora::dsp

namespace velmora::dsp {
namespace {

TEST(SizeLimits, AbsurdWindowsAreRefusedBeforeAllocating)
{
    // The window is odd, above the order and used with Constant, so neither the parity, order nor
    // interp rule explains the refusal: the size itself does.
    EXPECT_THROW(savgol_filter(ref::kShort, 2000001, 2, 0, 1.0, SavgolMode::Constant), ValueError);
    EXPECT_THROW(medfilt(ref::kShort, 2000001), ValueError);
}

} // namespace
} // namespace velmora::dsp
