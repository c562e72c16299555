#include "dsp/lfilter.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace velmora::dsp {
namespace {

using test::allClose;

Sos sosFromFlat(const std::vector<double> &flat)
{
    Sos s;
    for (std::size_t i = 0; i + 5 < flat.size(); i += 6)
        s.push_back({flat[i], flat[i + 1], flat[i + 2], flat[i + 3], flat[i + 4], flat[i + 5]});
    return s;
}

const Ba kEllipBa{ref::kEllipBaB, ref::kEllipBaA};
const Ba kButter5{ref::kButter5B, ref::kButter5A};

TEST(Lfilter, TransferFunctionAndSectionsMatchScipy)
{
    EXPECT_TRUE(allClose(lfilter(kButter5, ref::kSignal), ref::kLfilterButter5));
    const std::vector<double> zi = lfilter_zi(kButter5);
    EXPECT_TRUE(allClose(zi, ref::kLfilterZiButter5));
    std::vector<double> scaled(zi);
    for (double &v : scaled)
        v *= ref::kSignal[0];
    std::vector<double> zf;
    EXPECT_TRUE(allClose(lfilter(kButter5, ref::kSignal, scaled, &zf), ref::kLfilterButter5Zi));
    EXPECT_EQ(zf.size(), 5u);

    const Sos sos8 = sosFromFlat(ref::kButterLow8);
    EXPECT_TRUE(allClose(test::flattenRows(sosfilt_zi(sos8)), ref::kSosfiltZiButter8));
    EXPECT_TRUE(allClose(sosfilt(sos8, ref::kSignal), ref::kSosfiltButter8));
}

TEST(Lfilter, FiltfiltWithEachPadding)
{
    const Sos sos8 = sosFromFlat(ref::kButterLow8);
    struct Case {
        PadType pad;
        const std::vector<double> *ba;
        const std::vector<double> *sos;
    };
    const Case cases[] = {
        {PadType::Odd, &ref::kFiltfiltEllip_odd, &ref::kSosfiltfiltButter8_odd},
        {PadType::Even, &ref::kFiltfiltEllip_even, &ref::kSosfiltfiltButter8_even},
        {PadType::Constant, &ref::kFiltfiltEllip_constant, &ref::kSosfiltfiltButter8_constant},
        {PadType::None, &ref::kFiltfiltEllip_None, &ref::kSosfiltfiltButter8_None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.pad));
        EXPECT_TRUE(allClose(filtfilt(kEllipBa, ref::kSignal, c.pad), *c.ba, 1e-9));
        EXPECT_TRUE(allClose(sosfiltfilt(sos8, ref::kSignal, c.pad), *c.sos, 1e-10));
    }
    EXPECT_TRUE(allClose(filtfilt(kEllipBa, ref::kSignal, PadType::Odd, 10), ref::kFiltfiltEllipPad10, 1e-9));
    EXPECT_TRUE(allClose(sosfiltfilt(sos8, ref::kSignal, PadType::Even, 5), ref::kSosfiltfiltButter8Pad5Even));
    EXPECT_TRUE(allClose(filtfilt(kButter5, ref::kSignal), ref::kFiltfiltButter5));

    // Float input is filtered in double precision.
    std::vector<float> xf(ref::kSignal.begin(), ref::kSignal.end());
    std::vector<double> xd(xf.begin(), xf.end());
    EXPECT_TRUE(allClose(sosfiltfilt(sos8, xf), sosfiltfilt(sos8, xd), 1e-15));
}

TEST(Lfilter, PaddingLongerThanSignalIsRefused)
{
    const Sos sos8 = sosFromFlat(ref::kButterLow8);
    const std::vector<double> x(27, 1.0);   // default padlen is 3 * 9 = 27
    EXPECT_THROW(sosfiltfilt(sos8, x), ValueError);
    EXPECT_NO_THROW(sosfiltfilt(sos8, x, PadType::None));
    EXPECT_THROW(filtfilt(kEllipBa, std::vector<double>(15, 0.0)), ValueError);
    EXPECT_THROW(parsePadType("mirror"), ValueError);
    EXPECT_EQ(parsePadType("None"), PadType::None);
    Sos bad = sos8;
    bad[0][3] = 2.0;
    EXPECT_THROW(sosfilt(bad, ref::kSignal), ValueError);
    EXPECT_THROW(lfilter(Ba{{1.0}, {0.0, 1.0}}, ref::kSignal), ValueError);
}

TEST(Lfilter, ZeroPhaseFilteringKeepsConstantsAndLongTracesStable)
{
    // A step response from the steady state: a constant passes unchanged.
    const double wn[] = {0.001};
    const Sos sos = butter(8, wn);
    std::vector<double> c(5000, 3.5);
    for (double v : sosfiltfilt(sos, c))
        EXPECT_NEAR(v, 3.5, 1e-9);
    // An order-16 low-pass far below Nyquist on a long sine stays bounded.
    const double wl[] = {0.002};
    const Sos s16 = butter(16, wl);
    std::vector<double> x(200000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.0005 * double(i));
    const std::vector<double> y = sosfiltfilt(s16, x);
    for (std::size_t i = 20000; i < y.size() - 20000; i += 997)
        EXPECT_NEAR(y[i], x[i], 1e-3);
}

} // namespace
} // namespace velmora::dsp

namespace velmora::dsp {
namespace {

TEST(Lfilter, BlockParallelLongTracesEqualTheSequentialFilter)
{
    // Long traces are filtered block-wise in parallel; feeding pieces one after the
    // other with the carried state is the sequential definition.
    std::vector<double> x(3000000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 100.0 + 1e-5 * double(i) + std::sin(0.002 * double(i)) + 0.3 * std::sin(0.9 * double(i))
               + (i % 100000 == 0 ? 4.0 : 0.0);
    // Slow filters too: a high-pass at 0.05 Hz and at 1 Hz on a 250 kHz recording (poles
    // within 1e-6 of 1), where the block-start states carried in double precision were
    // wrong by the size of the signal from the second block on.
    struct Case { int order; double cut; BandType band; double tol; };
    for (const Case c : {Case{8, 0.05, BandType::Lowpass, 1e-10}, Case{8, 0.002, BandType::Lowpass, 1e-10},
                         Case{2, 0.05 / 125000, BandType::Highpass, 1e-7},
                         Case{4, 1.0 / 125000, BandType::Highpass, 1e-7}}) {
        SCOPED_TRACE(c.cut);
        const double wn[] = {c.cut};
        const Sos sos = butter(c.order, wn, c.band);
        std::vector<SectionState> zf;
        const std::vector<double> y = sosfilt(sos, x, nullptr, &zf);
        std::vector<SectionState> z(sos.size(), SectionState{0.0, 0.0});
        std::vector<double> seq;
        for (std::size_t a = 0; a < x.size(); a += 100000) {
            std::vector<SectionState> next;
            const std::span<const double> piece(x.data() + a, std::min<std::size_t>(100000, x.size() - a));
            const std::vector<double> part = sosfilt(sos, piece, &z, &next);
            seq.insert(seq.end(), part.begin(), part.end());
            z = next;
        }
        // Equal to rounding: slow filters amplify rounding differences (the sequential
        // filter itself is exact to a few 1e-8 only for the slow high-passes).
        EXPECT_TRUE(test::allClose(y, seq, c.tol));
        EXPECT_TRUE(test::allClose(test::flattenRows(zf), test::flattenRows(z), c.tol));
    }
}

} // namespace
} // namespace velmora::dsp

namespace velmora::dsp {
namespace {

TEST(Lfilter, NonFiniteSampleInLongTraceReachesEveryLaterOutput)
{
    // A NaN or infinite sample makes the filter's state non-finite from there on, as
    // in SciPy; the blocks filtered in parallel after it must not come out finite.
    const double wn[] = {0.1};
    const Sos sos = butter(4, wn);
    const std::size_t n = 3000000, at = n / 3;
    for (double bad : {std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = std::sin(0.01 * double(i));
        x[at] = bad;
        const std::vector<double> y = sosfilt(sos, x);
        std::size_t finiteAfter = 0;
        for (std::size_t i = at; i < n; ++i)
            finiteAfter += std::isfinite(y[i]) ? 1 : 0;
        EXPECT_EQ(finiteAfter, 0u);
        EXPECT_TRUE(std::isfinite(y[at - 1]));
        const std::vector<double> z = sosfiltfilt(sos, x);
        EXPECT_EQ(std::count_if(z.begin(), z.end(), [](double v) { return std::isfinite(v); }), 0);
    }
}

} // namespace
} // namespace velmora::dsp
