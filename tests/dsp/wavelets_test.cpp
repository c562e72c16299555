/*
 * Checks the wavelet transforms in three ways: against stored reference arrays, against their own
 * inverse, and against slower routes to the same numbers. Names and mode strings are first turned
 * into filters and modes by wavelet() and parseExtensionMode(), then passed to wavedec() and
 * waverec(), or to the single-level dwt() and idwt(). Coefficient lists run from the coarsest
 * approximation, through the details, to the finest detail at the end, and the index arithmetic in
 * the tests relies on that order. Tolerances carry meaning: 0.0 or EXPECT_EQ demands identical
 * values, small ones allow for rounding. Some tests repeat calls on purpose, because the
 * transforms keep buffers between calls.
 */
#include "dsp/wavelets.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

namespace velmora::dsp {
namespace {

using test::allClose;
using test::flatten;

// Gives the band sizes as doubles so that allClose can compare them with a stored list; sizes of
// this order are exact in a double, so a tolerance of 0.0 is fair.
std::vector<double> lengths(const std::vector<std::vector<double>> &c)
{
    std::vector<double> out;
    for (const auto &v : c)
        out.push_back(double(v.size()));
    return out;
}

TEST(Wavelets, TableHoldsPyWaveletsDiscreteFamilies)
{
    const auto &names = wavelist();
    EXPECT_EQ(names.size(), 106u);
    EXPECT_EQ(names.front(), "bior1.1");
    EXPECT_EQ(names.back(), "sym20");
    EXPECT_NE(std::find(names.begin(), names.end(), "db4"), names.end());
    EXPECT_EQ(extension_modes().size(), 9u);
    EXPECT_EQ(extension_modes()[2], "symmetric");
    // Every low-pass sums to sqrt(2); orthogonal filters have unit energy.
    for (const std::string &n : names) {
        const Wavelet &w = wavelet(n);
        SCOPED_TRACE(n);
        EXPECT_NEAR(std::accumulate(w.dec_lo.begin(), w.dec_lo.end(), 0.0), std::sqrt(2.0), 1e-7);
        EXPECT_NEAR(std::accumulate(w.rec_lo.begin(), w.rec_lo.end(), 0.0), std::sqrt(2.0), 1e-7);
        // Biorthogonal filters are left out as well, since their energy need not be 1; the sum of
        // sqrt(2) above holds for them too.
        if (w.orthogonal && n != "dmey") {   // dmey is an FIR approximation
            EXPECT_NEAR(std::inner_product(w.dec_lo.begin(), w.dec_lo.end(), w.dec_lo.begin(), 0.0), 1.0, 1e-7);
        }
    }
    const Wavelet &db38 = wavelet("db38");
    // Both ends of the 76 taps are compared, so a table that is cut short, shifted or reversed
    // shows up without storing the whole filter.
    EXPECT_TRUE(allClose(std::vector<double>{db38.dec_lo[0], db38.dec_lo[1], db38.dec_lo[74], db38.dec_lo[75]},
                         ref::kDb38DecLoEnds, 0.0));
    const Wavelet &coif17 = wavelet("coif17");
    EXPECT_TRUE(allClose(std::vector<double>{coif17.dec_lo[0], coif17.dec_lo[50], coif17.dec_lo[101]},
                         ref::kCoif17DecLoEnds, 0.0));
    EXPECT_TRUE(allClose(wavelet("bior6.8").rec_lo, ref::kBior68RecLo, 0.0));
    EXPECT_TRUE(allClose(wavelet("dmey").dec_hi, ref::kDmeyDecHi, 0.0));
    // A continuous wavelet has no filter bank, so its name must be refused rather than answered
    // with an empty filter.
    EXPECT_THROW(wavelet("morl"), ValueError);
    EXPECT_THROW(parseExtensionMode("mirror"), ValueError);
}

TEST(Wavelets, WavedecMatchesPyWaveletsForWaveletsAndModes)
{
    // An empty level leaves the depth to wavedec. The pointers refer to arrays that must outlive
    // the table, which is why the shortened signal is declared before it.
    struct Case {
        const char *wavelet;
        const char *mode;
        std::optional<int> level;
        const std::vector<double> *signal;
        const std::vector<double> *want;
        const std::vector<double> *lens;
    };
    // 37 is odd, so halving has to round: with periodization the bands shrink 37, 19, 10, and with
    // symmetric and the 6 taps of db3 they go 37, 21, 13.
    const std::vector<double> odd(ref::kSignal.begin(), ref::kSignal.begin() + 37);
    const Case cases[] = {
        {"db4", "symmetric", {}, &ref::kSignal, &ref::kWavedecDb4Sym, &ref::kWavedecDb4Sym_lens},
        {"haar", "zero", 3, &ref::kSignal, &ref::kWavedecHaarZero, &ref::kWavedecHaarZero_lens},
        {"db2", "periodization", 2, &ref::kSignal, &ref::kWavedecDb2Per, &ref::kWavedecDb2Per_lens},
        {"sym5", "smooth", 2, &ref::kSignal, &ref::kWavedecSym5Smooth, &ref::kWavedecSym5Smooth_lens},
        {"coif1", "antireflect", 2, &ref::kSignal, &ref::kWavedecCoif1Antireflect, &ref::kWavedecCoif1Antireflect_lens},
        {"bior2.2", "reflect", 2, &ref::kSignal, &ref::kWavedecBior22Reflect, &ref::kWavedecBior22Reflect_lens},
        {"rbio3.1", "antisymmetric", 1, &ref::kSignal, &ref::kWavedecRbio31Antisym, &ref::kWavedecRbio31Antisym_lens},
        {"db8", "periodic", 1, &ref::kSignal, &ref::kWavedecDb8Periodic, &ref::kWavedecDb8Periodic_lens},
        {"dmey", "constant", 1, &ref::kSignal, &ref::kWavedecDmeyConstant, &ref::kWavedecDmeyConstant_lens},
        {"db3", "periodization", 2, &odd, &ref::kWavedecDb3PerOdd, &ref::kWavedecDb3PerOdd_lens},
        {"db3", "symmetric", 2, &odd, &ref::kWavedecDb3SymOdd, &ref::kWavedecDb3SymOdd_lens},
        // Filters longer than the signal: the extension repeats over several periods.
        {"db8", "symmetric", 2, &ref::kShort, &ref::kWavedecDb8ShortSym, &ref::kWavedecDb8ShortSym_lens},
        {"db8", "antireflect", 1, &ref::kShort, &ref::kWavedecDb8ShortAntireflect, &ref::kWavedecDb8ShortAntireflect_lens},
        {"db8", "smooth", 1, &ref::kShort, &ref::kWavedecDb8ShortSmooth, &ref::kWavedecDb8ShortSmooth_lens},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wavelet) + " " + c.mode);
        const auto coeffs = wavedec(*c.signal, wavelet(c.wavelet), parseExtensionMode(c.mode), c.level);
        // The values are compared as one flat list, which would look the same if a coefficient
        // moved over a band boundary; the lengths catch that.
        EXPECT_TRUE(allClose(lengths(coeffs), *c.lens, 0.0));
        EXPECT_TRUE(allClose(flatten(coeffs), *c.want, 1e-11));
    }
}

TEST(Wavelets, ReconstructionIsExactAndCutsOddLengths)
{
    const std::vector<double> odd(ref::kSignal.begin(), ref::kSignal.begin() + 37);
    for (const char *name : {"db4", "sym7", "coif3", "bior3.5", "rbio2.4", "haar", "db20"}) {
        for (const std::string &m : extension_modes()) {
            SCOPED_TRACE(std::string(name) + " " + m);
            const Wavelet &w = wavelet(name);
            const ExtensionMode mode = parseExtensionMode(m);
            const auto c = wavedec(odd, w, mode, 2);
            std::vector<double> rec = waverec(c, w, mode);
            // This must hold before the resize below, which would otherwise pad a short result
            // with zeros.
            ASSERT_GE(rec.size(), odd.size());
            // One extra sample is legitimate, because a band length does not tell whether its
            // input was odd or even. For db4 and symmetric, 37 samples give 22 coefficients, and
            // those rebuild 2 * 22 - 8 + 2 = 38 samples.
            EXPECT_LE(rec.size(), odd.size() + 1);
            rec.resize(odd.size());
            EXPECT_TRUE(allClose(rec, odd, 1e-9));
        }
    }
    // The denoising recipe: the two finest detail bands zeroed, then rebuilt.
    auto c = wavedec(ref::kSignal, wavelet("db4"), ExtensionMode::Symmetric);
    // The finest band is last and the next finer one just before it. The list needs at least three
    // entries here, or the second fill would wipe the approximation.
    std::fill(c[c.size() - 1].begin(), c[c.size() - 1].end(), 0.0);
    std::fill(c[c.size() - 2].begin(), c[c.size() - 2].end(), 0.0);
    std::vector<double> rec = waverec(c, wavelet("db4"), ExtensionMode::Symmetric);
    rec.resize(ref::kSignal.size());
    EXPECT_TRUE(allClose(rec, ref::kWaveletDenoiseDb4, 1e-11));

    // Here the rebuilt trace is compared without cutting it, so the reference includes the extra
    // sample: 19 coefficients give 38 samples.
    auto p = wavedec(odd, wavelet("sym4"), ExtensionMode::Periodization, 2);
    std::fill(p.back().begin(), p.back().end(), 0.0);
    EXPECT_TRUE(allClose(waverec(p, wavelet("sym4"), ExtensionMode::Periodization), ref::kWaverecSym4PerOdd, 1e-11));
}

TEST(Wavelets, LevelsAndLengths)
{
    // The depth is floor(log2(n / (taps - 1))). With 8 taps, 64 / 7 is about 9.1 and gives 3,
    // while 13 and 14 sit on either side of the first level and 28 / 7 = 4 gives exactly 2.
    EXPECT_EQ(dwt_max_level(64, 8), 3);
    EXPECT_EQ(dwt_max_level(13, 8), 0);
    EXPECT_EQ(dwt_max_level(14, 8), 1);
    EXPECT_EQ(dwt_max_level(28, 8), 2);
    // Non-periodized modes keep the border coefficients, (37 + 8 - 1) / 2 = 22; periodization
    // keeps just half the length rounded up, 19.
    EXPECT_EQ(dwt_coeff_len(37, 8, ExtensionMode::Symmetric), 22u);
    EXPECT_EQ(dwt_coeff_len(37, 8, ExtensionMode::Periodization), 19u);
    // Level 0 gives the signal itself; waverec of one array returns it.
    const auto c0 = wavedec(ref::kShort, wavelet("db4"), ExtensionMode::Symmetric);
    // The default depth is 0 for so short a signal, so the list holds the approximation alone.
    ASSERT_EQ(c0.size(), 1u);
    EXPECT_TRUE(allClose(waverec(c0, wavelet("db4")), ref::kShort, 0.0));
    EXPECT_THROW(wavedec(ref::kShort, wavelet("db4"), ExtensionMode::Symmetric, -1), ValueError);
    EXPECT_THROW(wavedec(std::vector<double>{}, wavelet("db4")), ValueError);
    // An approximation may be longer than its detail by one sample, which is dropped; 3 against 1
    // is a real mismatch.
    EXPECT_THROW(waverec({{1.0, 2.0, 3.0}, {1.0}}, wavelet("haar")), ValueError);
    // One coefficient with 8 taps would rebuild 2 * 1 - 8 + 2 = -4 samples, so there is no valid
    // output length.
    EXPECT_THROW(idwt(std::vector<double>{1.0}, std::vector<double>{1.0}, wavelet("db4")), ValueError);
    // One sample with reflect-type modes terminates (a single sample reflects onto itself).
    const std::vector<double> one{2.0};
    for (const char *m : {"reflect", "antireflect"}) {
        const DwtBands b = dwt(one, wavelet("db2"), parseExtensionMode(m));
        // The length rule still applies to a single sample: (1 + 4 - 1) / 2 = 2 for the 4 taps of
        // db2.
        EXPECT_EQ(b.cA.size(), 2u);
    }
}

TEST(Wavelets, LongTraceParallelPathMatchesShortPath)
{
    std::vector<double> x(200001);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.01 * double(i)) + 0.2 * std::sin(1.3 * double(i));
    const Wavelet &w = wavelet("db4");
    const DwtBands b = dwt(x, w);
    // Interior coefficient by the definition.
    for (std::size_t o : {3ul, 50000ul, 99000ul}) {
        // The chosen positions need no extension at either end: for o = 3 the sum reads x[7] down
        // to x[0], and for o = 99000 it ends at x[198001], inside the trace.
        double s = 0.0;
        for (int j = 0; j < 8; ++j)
            s += w.dec_lo[std::size_t(j)] * x[1 + 2 * o - std::size_t(j)];
        EXPECT_NEAR(b.cA[o], s, 1e-12);
    }
    auto c = wavedec(x, w, ExtensionMode::Symmetric, 6);
    std::vector<double> rec = waverec(c, w, ExtensionMode::Symmetric);
    rec.resize(x.size());
    EXPECT_TRUE(allClose(rec, x, 1e-10));
}

TEST(Wavelets, WavedecEqualsItsChainOfDwtsCallAfterCall)
{
    // the approximations between the levels are kept from call to call: a shorter
    // trace after a longer one, and another mode, give what single dwts give
    const Wavelet &w = wavelet("sym5");
    // Long, short, long: the second length meets buffers larger than it needs, the third must grow
    // into them again. The phase n % 7 is 2 for 300001 and 6 for 100001, so values left over from
    // the other length would not match by chance.
    for (std::size_t n : {std::size_t(300001), std::size_t(100001), std::size_t(300001)})
        for (ExtensionMode mode : {ExtensionMode::Symmetric, ExtensionMode::Periodization}) {
            SCOPED_TRACE(testing::Message() << n << " " << int(mode));
            std::vector<double> x(n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = std::sin(0.003 * double(i) + double(n % 7)) + 0.1 * std::cos(2.1 * double(i));
            const auto c = wavedec(x, w, mode, 5);
            ASSERT_EQ(c.size(), 6u);
            std::vector<double> a = x;
            for (int level = 1; level <= 5; ++level) {
                DwtBands b = dwt(a, w, mode);
                // Level 1 is the finest and sits at index 5, level 5 at index 1. Equality is
                // exact, since both routes should do the same arithmetic.
                EXPECT_EQ(c[std::size_t(6 - level)], b.cD) << level;
                // The approximation feeds the next level; after the loop it is what c[0] must
                // hold.
                a = std::move(b.cA);
            }
            EXPECT_EQ(c[0], a);
        }
}

TEST(Wavelets, WaverecEqualsItsChainOfIdwtsCallAfterCall)
{
    // waverec keeps its level buffers from call to call too: a periodic mode (which
    // adds the two bands into zeros) after a longer non-periodic call must not see
    // the values left there
    const Wavelet &w = wavelet("db3");
    for (std::size_t n : {std::size_t(300001), std::size_t(1001), std::size_t(100001)})
        for (ExtensionMode mode : {ExtensionMode::Symmetric, ExtensionMode::Periodization}) {
            SCOPED_TRACE(testing::Message() << n << " " << int(mode));
            std::vector<double> x(n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = std::cos(0.002 * double(i)) + 0.3 * std::sin(0.9 * double(i) + double(n % 5));
            const auto c = wavedec(x, w, mode, 4);
            std::vector<double> a = c[0];
            for (std::size_t i = 1; i < c.size(); ++i) {
                // idwt needs bands of equal length, so the sample gained by rounding is dropped
                // before each step. With 1001 samples and periodization the bands are 501, 251,
                // 126 and 63 long; 63 gives 126, which fits, but 126 gives 252 against 251.
                if (a.size() == c[i].size() + 1)
                    a.pop_back();
                a = idwt(a, c[i], w, mode);
            }
            // Neither side is cut to n, so the extra sample at the end is compared too.
            EXPECT_EQ(waverec(c, w, mode), a);
        }
}

TEST(Wavelets, LongTraceResultsStayBitForBit)
{
    // The fast kernels sum every tap in the same order as the plain convolution, so
    // their results do not move by a single bit from one version of the kit to the
    // next: fingerprints of long traces (parallel paths) and of a short one, for
    // filters of 2 to 62 taps, a periodic and a non-periodic mode.
    struct Case {
        // dec is the fingerprint of the coefficients and rec that of the uncut reconstruction, so
        // a failure tells which direction moved.
        const char *wavelet;
        const char *mode;
        std::size_t n;
        std::uint64_t dec, rec;
    };
    const Case cases[] = {
        {"haar", "symmetric", 300001, 0xbe43db939049f0a5ull, 0x785a0c8633c2b9b3ull},
        {"db4", "symmetric", 300001, 0x6a335be50d3d3c40ull, 0x52cf3a29261886a2ull},
        {"db4", "periodization", 300001, 0xd511f440883f0a78ull, 0x3e17ce279eafd70bull},
        {"sym5", "reflect", 300001, 0xc94cb883876ed51full, 0xfc6b6b73e5578ed7ull},
        {"coif3", "zero", 300001, 0x76cecbcf4a2f7e97ull, 0x8c7c94ca972bc6c6ull},
        {"bior3.5", "symmetric", 300001, 0x379f148cd7dc998aull, 0x4619601d7eb8f0eaull},
        {"dmey", "smooth", 300001, 0x1e893b36f53beaa8ull, 0xa527731ca2c44f7bull},
        {"db4", "symmetric", 1001, 0x282915256dc50244ull, 0x72eef241a78159b8ull},
    };
    // every kernel width the processor has, the widest last (as it is chosen at start)
    for (int lanes : {2, 4, 8}) {
        // A different return value means that this width cannot be used here, and it is skipped
        // instead of failing. The selection is not reset after the loop, so the order of the
        // widths matters to whatever runs later.
        if (detail::useWaveletKernels(lanes) != lanes)
            continue;
        // The same constants serve all widths, so the kernels must agree with each other to the
        // bit, not just each with itself.
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.wavelet) + " " + c.mode + " " + std::to_string(c.n) + " lanes "
                         + std::to_string(lanes));
            // The formula of the signal is part of the expected values: changing a factor in it
            // changes the fingerprints even when the transform is untouched.
            std::vector<double> x(c.n);
            for (std::size_t i = 0; i < c.n; ++i)
                x[i] = std::sin(0.0037 * double(i)) + 0.25 * std::cos(1.7 * double(i)) + 1e-3 * double(i % 13);
            const Wavelet &w = wavelet(c.wavelet);
            const ExtensionMode mode = parseExtensionMode(c.mode);
            const auto coeffs = wavedec(x, w, mode, 6);
            const std::vector<double> rec = waverec(coeffs, w, mode);
            EXPECT_EQ(test::fingerprint(coeffs), c.dec);
            EXPECT_EQ(test::fingerprint({rec}), c.rec);
        }
    }
    // float samples are read as doubles
    std::vector<float> xf(300001);
    // Narrowing to float happens before the transform, so this fingerprint belongs to the rounded
    // samples and would not match a double trace of the same formula.
    for (std::size_t i = 0; i < xf.size(); ++i)
        xf[i] = float(std::sin(0.0037 * double(i)) + 0.25 * std::cos(1.7 * double(i)));
    EXPECT_EQ(test::fingerprint(wavedec(xf, wavelet("sym4"), ExtensionMode::Symmetric, 6)), 0xe28a81ed11683812ull);
}

TEST(Wavelets, ThresholdModes)
{
    // With a threshold of 1, soft turns 2 into 1 and garrote turns it into 2 - 1 / 2 = 1.5.
    // Garrote divides, hence its small tolerance, while the others are compared exactly. The 0.25
    // is the value put in place of rejected samples, so a substitute that is ignored would show.
    EXPECT_TRUE(allClose(threshold(ref::kThresholdIn, 1.0, ThresholdMode::Soft), ref::kThreshold_soft, 0.0));
    EXPECT_TRUE(allClose(threshold(ref::kThresholdIn, 1.0, ThresholdMode::Hard, 0.25), ref::kThreshold_hard, 0.0));
    EXPECT_TRUE(allClose(threshold(ref::kThresholdIn, 1.0, ThresholdMode::Garrote), ref::kThreshold_garrote, 1e-15));
    EXPECT_TRUE(allClose(threshold(ref::kThresholdIn, 1.0, ThresholdMode::Greater), ref::kThreshold_greater, 0.0));
    EXPECT_TRUE(allClose(threshold(ref::kThresholdIn, 1.0, ThresholdMode::Less, 0.25), ref::kThreshold_less, 0.0));
    EXPECT_THROW(parseThresholdMode("medium"), ValueError);
}

} // namespace
} // namespace velmora::dsp
