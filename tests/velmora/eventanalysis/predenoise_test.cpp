#include "velmora/widget/daravevevidazod/predenoise.h"

#include "core/errors.h"
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"
#include "preprocess_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

std::vector<double> referenceTrace(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = 50.0 * std::sin(0.05 * i) + 10.0 * std::cos(1.3 * i) + (i >= 20 && i < 30 ? 80.0 : 0.0);
    return x;
}

Record record(Value wavelet, Value filter, Value savgol, const char *cutoff = "1k Hz", Value fs = Value(10000))
{
    return Record{{"waveletChecked", wavelet}, {"filterChecked", filter}, {"filterNum", cutoff},
                  {"fs", fs},                  {"savgolfilterchecked", savgol}, {"window_length", 11},
                  {"polyorder", 3}};
}

void expectNear(const std::vector<double> &got, const std::vector<double> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1.0 + std::abs(want[i]))) << "sample " << i;
}

} // namespace

TEST(Predenoise, StagesMatchPyWaveletsAndSciPy)
{
    const auto x64 = referenceTrace(64);
    expectNear(wavelet_denoising(x64), reference::kWavelet64);
    expectNear(wavelet_denoising(referenceTrace(37)), reference::kWavelet37);   // N + 1 samples
    expectNear(butter_lowpass_filter(x64, 1000, 10000), reference::kButter64);
    expectNear(predenoise(x64, record(false, false, true)), reference::kSavgol64);
    expectNear(predenoise(x64, record(true, true, true)), reference::kPredenoise64);
}

TEST(Predenoise, StageSwitchesAndLengths)
{
    const auto x = referenceTrace(37);
    // Nothing on: an equal, separate copy.
    std::vector<double> same = predenoise(x, record(false, false, false, "no such cut-off"));
    EXPECT_EQ(same, x);
    EXPECT_NE(same.data(), x.data());
    // The number 1 is not the boolean true for the wavelet and low-pass stages...
    EXPECT_EQ(predenoise(x, record(1, 1, false)), x);
    // ...but it is for the Savitzky-Golay stage.
    EXPECT_NE(predenoise(x, record(false, false, 1)), x);
    // The wavelet stage is cut back to the trace's length.
    EXPECT_EQ(predenoise(x, record(true, false, false)).size(), x.size());
    // Fewer than 28 samples: level 0 or 1, everything zeroed.
    for (int n : {0, 5, 13, 14, 27}) {
        const auto r = predenoise(referenceTrace(n), record(true, false, false));
        ASSERT_EQ(r.size(), std::size_t(n));
        for (double v : r)
            EXPECT_EQ(v, 0.0) << n;
    }
    const auto r28 = predenoise(referenceTrace(28), record(true, false, false));
    EXPECT_NE(r28[10], 0.0);
}

TEST(Predenoise, LowPassStartsFromRestAndHasUnitGain)
{
    std::vector<double> c(4000, 7.0);
    const auto y = butter_lowpass_filter(c, 1000, 10000);
    EXPECT_NEAR(y[0], reference::kButterB[0] * 7.0, 1e-12);
    EXPECT_LT(y[0], 0.1);
    EXPECT_NEAR(y.back(), 7.0, 1e-9);
}

// At a cutoff far below the sampling rate the filter's transfer-function polynomial
// loses its poles to rounding: its recursion on a constant of 100 swung to -5000 at
// 1 MHz and 100 Hz and settled at 99.59 at 250 kHz. The step response of the same
// filter, from SciPy's butter and sosfilt.
TEST(Predenoise, LowPassFarBelowTheSamplingRateKeepsItsStepResponse)
{
    struct Case {
        qint64 fs, cutoff;
        std::size_t at;
        double want;
    };
    const Case cases[] = {
        {1000000, 100, 999, 0.05753164959823},        {1000000, 100, 4999, 37.46732689061635},
        {1000000, 100, 19999, 101.4934577486219},     {10000000, 100, 19999, 1.2813892098082755},
        {250000, 100, 999, 18.682058975143118},       {250000, 100, 19999, 99.99998751120877},
        {100000, 1000, 4999, 100.00000000000182},
    };
    const std::vector<double> c(20000, 100.0);
    for (const Case &k : cases) {
        const auto y = butter_lowpass_filter(c, k.cutoff, k.fs);
        EXPECT_NEAR(y[k.at], k.want, 1e-9 * std::max(1.0, std::abs(k.want))) << k.fs << " " << k.cutoff << " " << k.at;
        EXPECT_LT(*std::max_element(y.begin(), y.end()), 112.8) << k.fs << " " << k.cutoff;
        EXPECT_GE(*std::min_element(y.begin(), y.end()), 0.0) << k.fs << " " << k.cutoff;
    }
}

TEST(Predenoise, RefusesBadRecordsAndSettings)
{
    const auto x = referenceTrace(64);
    Record missing = record(false, false, false);
    missing.remove("polyorder");
    EXPECT_THROW(predenoise(x, missing), TypeError);
    Record extra = record(false, false, false);
    extra.insert("dataspan", 3);
    EXPECT_THROW(predenoise(x, extra), TypeError);
    EXPECT_THROW(predenoise(x, record(false, true, false, "2k Hz")), KeyError);
    try {
        predenoise(x, record(false, true, false, "1k Hz", Value(10000.0)));
        FAIL();
    } catch (const TypeError &e) {
        EXPECT_EQ(e.message(), "Argument 'fs' has incorrect type (expected int, got float)");
    }
    EXPECT_THROW(butter_lowpass_filter(x, Value(1000.0), Value(10000)), TypeError);
    EXPECT_THROW(predenoise(x, record(false, true, false, "5k Hz", Value(10000))), ValueError);   // at Nyquist
    EXPECT_THROW(predenoise(x, record(false, true, false, "1k Hz", Value(0))), ValueError);
    Record longWindow = record(false, false, true);
    longWindow.insert("window_length", 101);
    EXPECT_THROW(predenoise(x, longWindow), ValueError);
    Record highDegree = record(false, false, true);
    highDegree.insert("polyorder", 11);
    EXPECT_THROW(predenoise(x, highDegree), ValueError);
    // fs beside the record (as the IDMS analysis passes it) must not be in it too.
    const Value fs(10000);
    EXPECT_THROW(PrepareOptions::fromRecord(record(false, false, false), &fs), TypeError);
}

// A cutoff at or above half the sampling rate is refused with both rates named, where
// the user read the filter design's own "critical frequencies must be 0 < Wn < 1".
TEST(Predenoise, ACutoffNotBelowHalfTheRateIsRefusedWithBothRates)
{
    const auto x = referenceTrace(64);
    struct Case {
        const char *cutoff;
        qint64 fs;
        const char *message;   // empty: the filter runs
    };
    const Case cases[] = {
        {"5k Hz", 10000, "The low-pass cutoff of 5000 Hz is not below half the sampling rate of 10000 Hz: choose a "
                         "lower cutoff or switch the low-pass filter off."},
        {"3k Hz", 6000, "The low-pass cutoff of 3000 Hz is not below half the sampling rate of 6000 Hz: choose a "
                        "lower cutoff or switch the low-pass filter off."},
        {"1k Hz", 1500, "The low-pass cutoff of 1000 Hz is not below half the sampling rate of 1500 Hz: choose a "
                        "lower cutoff or switch the low-pass filter off."},
        {"3k Hz", 6001, ""},
        {"5k Hz", 100000, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cutoff);
        SCOPED_TRACE(c.fs);
        try {
            const std::vector<double> y = predenoise(x, record(false, true, false, c.cutoff, Value(c.fs)));
            EXPECT_STREQ(c.message, "");
            EXPECT_EQ(y.size(), x.size());
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
    try {
        butter_lowpass_filter(x, 5000, 10000);
        ADD_FAILURE() << "a cutoff at half the rate was taken";
    } catch (const ValueError &e) {
        EXPECT_TRUE(e.message().startsWith("The low-pass cutoff of 5000 Hz")) << e.message().toStdString();
    }
}

namespace {

// The stages as whole-trace transforms, to which the block-wise stages must be equal
// bit for bit.
std::vector<double> wholeWavelet(const std::vector<double> &x)
{
    const dsp::Wavelet &w = dsp::wavelet("db4");
    auto coeffs = dsp::wavedec(x, w, dsp::ExtensionMode::Symmetric);
    for (std::size_t k = coeffs.size() - 2; k < coeffs.size(); ++k)
        for (double &v : coeffs[k])
            v *= 0.0;
    return dsp::waverec(coeffs, w, dsp::ExtensionMode::Symmetric);
}

std::vector<double> wholeLowpass(const std::vector<double> &x)
{
    dsp::IirDesign d;
    d.order = 5;
    d.wn = {1000.0 / 5000.0};
    d.btype = dsp::BandType::Lowpass;
    d.kind = dsp::FilterKind::Butter;
    return dsp::sosfilt(dsp::iirfilter_sos(d), x);
}

// A noisy trace with steps, long enough for many blocks.
std::vector<double> noisyTrace(std::size_t n)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 100.0 + 3.0 * std::sin(0.37 * double(i * i % 1013)) + ((i / 700) % 3 == 1 ? -40.0 : 0.0);
    return x;
}

// Equal bit for bit, a NaN equal to any NaN.
void expectSameBits(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    std::size_t differ = 0, first = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same = std::isnan(got[i]) ? std::isnan(want[i]) : std::memcmp(&got[i], &want[i], 8) == 0;
        if (!same && differ++ == 0)
            first = i;
    }
    EXPECT_EQ(differ, 0u) << what << ": first at " << first << " (" << got[first] << " vs " << want[first] << ")";
}

// Restores a block size when a test ends.
struct BlockSizes {
    std::size_t wavelet, filter;
    BlockSizes(std::size_t w, std::size_t f)
        : wavelet(stepreply::detail::setWaveletBlock(w)), filter(stepreply::detail::setFilterBlock(f)) {}
    ~BlockSizes()
    {
        stepreply::detail::setWaveletBlock(wavelet);
        stepreply::detail::setFilterBlock(filter);
    }
};

} // namespace

TEST(Predenoise, BlocksGiveTheWholeTraceValues)
{
    // Lengths of both parities, with and without the level-1 reconstruction one longer
    // than the approximation it replaces, from the shortest with three levels up.
    const std::size_t lengths[] = {56, 57, 63, 200, 1001, 4096, 10007, 30001};
    const std::size_t waveletBlocks[] = {1, 3, 64, 16384};
    for (std::size_t n : lengths) {
        const std::vector<double> x = noisyTrace(n);
        const std::vector<double> want = wholeWavelet(x);
        for (std::size_t b : waveletBlocks) {
            const BlockSizes sizes(b, 65536);
            expectSameBits(wavelet_denoising(x), want, "wavelet, n " + std::to_string(n) + ", block " + std::to_string(b));
        }
    }
    // The filters in place, blocks of several sizes against the window (odd and even
    // windows, a trace that ends in a short last block).
    const std::vector<double> x = noisyTrace(20011);
    Record r = record(false, true, true);
    for (const auto &[window, order] : {std::pair{11, 3}, {10, 2}, {21, 3}, {5, 0}}) {
        r.insert("window_length", window);
        r.insert("polyorder", order);
        const std::vector<double> want =
            dsp::savgol_filter(wholeLowpass(x), window, order, 0, 1.0, dsp::SavgolMode::Interp);
        for (std::size_t b : {std::size_t(7), std::size_t(50), std::size_t(997)}) {
            const BlockSizes sizes(16384, b);
            expectSameBits(predenoise(x, r), want, "filters, window " + std::to_string(window) + ", block " + std::to_string(b));
        }
    }
    // All three stages, and a sample that is not finite, which the wavelet stage
    // spreads over the whole trace.
    std::vector<double> bad = noisyTrace(5003);
    bad[2500] = std::nan("");
    r.insert("waveletChecked", true);
    r.insert("window_length", 11);
    r.insert("polyorder", 3);
    for (const std::vector<double> &t : {noisyTrace(5003), bad}) {
        std::vector<double> wave = wholeWavelet(t);
        wave.resize(t.size());
        const std::vector<double> want = dsp::savgol_filter(wholeLowpass(wave), 11, 3, 0, 1.0, dsp::SavgolMode::Interp);
        const BlockSizes sizes(5, 64);
        expectSameBits(predenoise(t, r), want, std::isnan(t[2500]) ? "all stages, NaN" : "all stages");
    }
}

// The trace handed out a stretch at a time: the stretches follow one another and
// together are the whole-trace transforms, bit for bit, for stretches of one sample
// up, every stage alone and all three (a NaN sample too); a trace too short for the
// blocks comes as one stretch.
TEST(Predenoise, StreamedStretchesAreTheWholeTrace)
{
    std::vector<double> bad = noisyTrace(9001);
    bad[4500] = std::nan("");
    const std::vector<double> plain = noisyTrace(9001);
    auto whole = [](const std::vector<double> &x, bool wavelet, bool lowpass, int window) {
        std::vector<double> y = x;
        if (wavelet) {
            y = wholeWavelet(x);
            y.resize(x.size());
        }
        if (lowpass)
            y = wholeLowpass(y);
        if (window > 0)
            y = dsp::savgol_filter(y, window, 3, 0, 1.0, dsp::SavgolMode::Interp);
        return y;
    };
    struct Case {
        const char *name;
        bool wavelet, lowpass;
        int window;   // 0: no Savitzky-Golay stage
        const std::vector<double> *trace;
    };
    const Case cases[] = {{"none", false, false, 0, &plain},         {"wavelet", true, false, 0, &plain},
                          {"low-pass", false, true, 0, &plain},      {"Savitzky-Golay", false, false, 11, &plain},
                          {"even window", false, false, 10, &plain}, {"all", true, true, 21, &plain},
                          {"all, NaN", true, true, 21, &bad}};
    for (const Case &c : cases) {
        Record r = record(c.wavelet, c.lowpass, c.window > 0);
        r.insert("window_length", c.window > 0 ? c.window : 11);
        const std::vector<double> want = whole(*c.trace, c.wavelet, c.lowpass, c.window);
        for (const std::size_t stretch : {std::size_t(1), std::size_t(7), std::size_t(300), std::size_t(1) << 20}) {
            const BlockSizes sizes(5, 64);
            const std::size_t before = stepreply::detail::setStreamStretch(stretch);
            ConditionedStream s(*c.trace, PrepareOptions::fromRecord(r));
            EXPECT_EQ(s.size(), c.trace->size());
            std::vector<double> got;
            std::size_t stretches = 0;
            for (std::span<const double> part = s.next(); !part.empty(); part = s.next(), ++stretches) {
                got.insert(got.end(), part.begin(), part.end());
                EXPECT_EQ(s.position(), got.size());
            }
            stepreply::detail::setStreamStretch(before);
            EXPECT_GT(stretches, stretch < 1000 ? 10u : 0u) << c.name;
            expectSameBits(got, want, std::string(c.name) + ", stretch " + std::to_string(stretch));
        }
    }
    // Too short for two Savitzky-Golay blocks: one stretch, the whole filter's.
    const std::vector<double> shortTrace = noisyTrace(100);
    ConditionedStream s(shortTrace, PrepareOptions::fromRecord(record(false, false, true)));
    EXPECT_EQ(s.next().size(), 100u);
    EXPECT_TRUE(s.next().empty());
    EXPECT_EQ(s.position(), 100u);
}

// A long float32 trace, whose stretches the wavelet stage takes as doubles while its
// transforms run blocks on every thread: the values of the same samples as doubles,
// each time.
TEST(Predenoise, LongFloatTracesGiveTheValuesOfTheirDoubles)
{
    const std::size_t n = std::size_t(1) << 21;
    std::vector<float> f(n);
    for (std::size_t i = 0; i < n; ++i)
        f[i] = float(100.0 + 3.0 * std::sin(0.37 * double(i * i % 1013)) + ((i / 7000) % 3 == 1 ? -40.0 : 0.0));
    const std::vector<double> d(f.begin(), f.end());
    const Record r = record(true, false, true);
    const std::vector<double> want = predenoise(d, r);
    for (int run = 0; run < 3; ++run)
        expectSameBits(predenoise(std::span<const float>(f), r), want, "run " + std::to_string(run));
}
