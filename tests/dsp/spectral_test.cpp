#include "dsp/extrema.h"
#include "dsp/spectral.h"
#include "dsp/stop.h"
#include "dsp/windows.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace velmora::dsp {
namespace {

using test::allClose;

TEST(Windows, NamedWindowsMatchScipy)
{
    const std::map<std::string, std::pair<const std::vector<double> *, const std::vector<double> *>> cases = {
        {"boxcar", {&ref::kWin_boxcar_8, &ref::kWin_boxcar_7sym}},
        {"triang", {&ref::kWin_triang_8, &ref::kWin_triang_7sym}},
        {"parzen", {&ref::kWin_parzen_8, &ref::kWin_parzen_7sym}},
        {"bohman", {&ref::kWin_bohman_8, &ref::kWin_bohman_7sym}},
        {"blackman", {&ref::kWin_blackman_8, &ref::kWin_blackman_7sym}},
        {"nuttall", {&ref::kWin_nuttall_8, &ref::kWin_nuttall_7sym}},
        {"blackmanharris", {&ref::kWin_blackmanharris_8, &ref::kWin_blackmanharris_7sym}},
        {"flattop", {&ref::kWin_flattop_8, &ref::kWin_flattop_7sym}},
        {"bartlett", {&ref::kWin_bartlett_8, &ref::kWin_bartlett_7sym}},
        {"barthann", {&ref::kWin_barthann_8, &ref::kWin_barthann_7sym}},
        {"hamming", {&ref::kWin_hamming_8, &ref::kWin_hamming_7sym}},
        {"hann", {&ref::kWin_hann_8, &ref::kWin_hann_7sym}},
        {"cosine", {&ref::kWin_cosine_8, &ref::kWin_cosine_7sym}},
        {"exponential", {&ref::kWin_exponential_8, &ref::kWin_exponential_7sym}},
        {"tukey", {&ref::kWin_tukey_8, &ref::kWin_tukey_7sym}},
        {"taylor", {&ref::kWin_taylor_8, &ref::kWin_taylor_7sym}},
        {"lanczos", {&ref::kWin_lanczos_8, &ref::kWin_lanczos_7sym}},
    };
    ASSERT_EQ(cases.size(), window_names().size());
    // The names of scipy.signal.windows.__all__ (SciPy 1.10) that need no parameter and are
    // built here, in that list's order: the choice lists show them so.
    EXPECT_EQ(window_names(), (std::vector<std::string>{"boxcar", "triang", "parzen", "bohman", "blackman", "nuttall",
                                                         "blackmanharris", "flattop", "bartlett", "barthann", "hamming",
                                                         "cosine", "hann", "exponential", "tukey", "taylor",
                                                         "lanczos"}));
    for (const std::string &name : window_names()) {
        SCOPED_TRACE(name);
        const auto &c = cases.at(name);
        EXPECT_TRUE(allClose(get_window(name, 8), *c.first, 1e-14));
        EXPECT_TRUE(allClose(get_window(name, 7, false), *c.second, 1e-14));
    }
    const double beta[] = {8.6};
    EXPECT_TRUE(allClose(get_window("kaiser", beta, 9), ref::kWinKaiser, 1e-13));
    const double sd[] = {2.0};
    EXPECT_TRUE(allClose(get_window("gaussian", sd, 9, false), ref::kWinGaussian, 1e-14));
    const double gg[] = {1.5, 3.0};
    EXPECT_TRUE(allClose(get_window("general_gaussian", gg, 10), ref::kWinGeneralGaussian, 1e-14));
    const double tk[] = {0.3};
    EXPECT_TRUE(allClose(get_window("tukey", tk, 12), ref::kWinTukey03, 1e-14));
    // "hanning" is taken as the Hann window.
    EXPECT_TRUE(allClose(get_window("hanning", 8), ref::kWin_hann_8, 0.0));
    EXPECT_THROW(get_window("kaiser", 8), ValueError);
    EXPECT_THROW(get_window("nonesuch", 8), ValueError);
    EXPECT_EQ(get_window("hann", 1), std::vector<double>{1.0});
}

TEST(Spectral, PeriodogramAndWelchMatchScipy)
{
    EXPECT_TRUE(allClose(periodogram(ref::kSignal, 100.0, "hann").pxx, ref::kPeriodogramHann, 1e-12));
    EXPECT_TRUE(allClose(periodogram(ref::kSignal, 100.0, "boxcar", 32, Detrend::Linear, true, Scaling::Spectrum).pxx,
                         ref::kPeriodogramNfft32, 1e-12));
    const Spectrum p100 = periodogram(ref::kSignal, 100.0, "hann", 100);
    EXPECT_TRUE(allClose(p100.pxx, ref::kPeriodogramNfft100, 1e-12));
    EXPECT_EQ(p100.f.size(), 51u);
    EXPECT_DOUBLE_EQ(p100.f[1], 1.0);
    EXPECT_TRUE(allClose(periodogram(ref::kSignal, 2.0, "hamming", {}, Detrend::Constant, false).pxx,
                         ref::kPeriodogramTwosided, 1e-12));
    EXPECT_TRUE(allClose(welch(ref::kSignal, 100.0, "hann", 16).pxx, ref::kWelchHann16, 1e-12));
    EXPECT_TRUE(allClose(welch(ref::kSignal, 100.0, "hann", 16, 4, {}, Detrend::Linear, true, Scaling::Density,
                               Average::Median).pxx,
                         ref::kWelchMedian, 1e-12));
    EXPECT_TRUE(allClose(welch(ref::kSignal, 100.0, "hann", 15, {}, 20).pxx, ref::kWelchOdd, 1e-12));
    EXPECT_TRUE(periodogram(std::vector<double>{}, 1.0).pxx.empty());
    EXPECT_THROW(welch(ref::kSignal, 100.0, "hann", 16, 16), ValueError);
    EXPECT_THROW(periodogram(ref::kSignal, 0.0), ValueError);
    EXPECT_THROW(periodogram(ref::kSignal, 1.0, "boxcar", std::size_t(1) << 29), ValueError);
}

// One NaN sample makes the median of every bin NaN, as NumPy's median does: the
// segments holding it have NaN powers, which a sort cannot place.
TEST(Spectral, WelchMedianOfSegmentsWithANaNIsNaN)
{
    for (std::size_t at = 0; at < 40; at += 3) {
        std::vector<double> x(40);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.7 * double(i));
        x[at] = std::nan("");
        for (const Average average : {Average::Median, Average::Mean}) {
            const Spectrum s = welch(x, 1.0, "hann", 8, {}, {}, Detrend::Constant, true, Scaling::Density, average);
            ASSERT_EQ(s.pxx.size(), 5u);
            for (double v : s.pxx) EXPECT_TRUE(std::isnan(v)) << "NaN at " << at << ": " << v;
        }
    }
}

// A linear trend is not fitted through a NaN or an infinity: SciPy's detrend refuses
// them ("array must not contain infs or NaNs"), in a periodogram, a Welch spectrum and an
// STFT alike; the mean removal lets them through as NaN densities, as SciPy's does.
TEST(Spectral, ALinearTrendRefusesSamplesThatAreNotFinite)
{
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::vector<double> x(64);
        for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.3 * double(i)) + 0.01 * double(i);
        x[20] = bad;
        SCOPED_TRACE(bad);
        EXPECT_THROW(detrend(x, Detrend::Linear), ValueError);
        EXPECT_THROW(periodogram(x, 10.0, "hann", {}, Detrend::Linear), ValueError);
        EXPECT_THROW(welch(x, 10.0, "hann", 16, {}, {}, Detrend::Linear), ValueError);
        EXPECT_THROW(stft(x, 10.0, "hann", 16, {}, {}, Detrend::Linear), ValueError);
        // Outside every segment (the periodogram's first 16 samples) it does not count.
        EXPECT_NO_THROW(periodogram(x, 10.0, "hann", 16, Detrend::Linear));
        const Spectrum mean = periodogram(x, 10.0, "hann", {}, Detrend::Constant);
        EXPECT_TRUE(std::isnan(mean.pxx[3]));
    }
}

// A slow sine, a fast cosine and a small saw tooth: n samples for the fingerprints.
std::vector<double> longTrace(std::size_t n)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = std::sin(0.0037 * double(i)) + 0.25 * std::cos(1.7 * double(i)) + 1e-3 * double(i % 13);
    return x;
}

TEST(Spectral, LongTraceSpectraStayBitForBit)
{
    // Segments of long traces are transformed side by side and summed bin by bin in
    // segment order, so the spectra keep every bit of the one-segment-at-a-time sum:
    // fingerprints taken from the kit before it ran segments in parallel, for traces
    // of many blocks of segments, the median, two-sided and padded forms included.
    struct Case {
        std::size_t n, nperseg;
        std::optional<std::size_t> noverlap, nfft;
        Detrend detrend;
        bool onesided;
        Scaling scaling;
        Average average;
        std::uint64_t want;
    };
    const Case cases[] = {
        {2000001, 4096, {}, {}, Detrend::Constant, true, Scaling::Density, Average::Mean, 0x4bdb4dc7a7982f48ull},
        {2000001, 4096, {}, {}, Detrend::Constant, true, Scaling::Density, Average::Median, 0x25437e7291467e80ull},
        {300000, 256, 200, {}, Detrend::Linear, true, Scaling::Spectrum, Average::Mean, 0x4b1e71ea2762e698ull},
        {500000, 1000, {}, 1500, Detrend::None, false, Scaling::Density, Average::Mean, 0x9c0af85519676ac0ull},
        {500000, 999, 0, {}, Detrend::Constant, true, Scaling::Density, Average::Median, 0x8ecf17d959069baaull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " samples, nperseg " + std::to_string(c.nperseg));
        const std::vector<double> x = longTrace(c.n);
        const Spectrum s = welch(x, 1000.0, "hann", c.nperseg, c.noverlap, c.nfft, c.detrend, c.onesided, c.scaling,
                                 c.average);
        EXPECT_EQ(test::fingerprint({s.pxx}), c.want);
    }
    std::vector<double> x(1 << 20);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.011 * double(i)) + 1e-3 * double(i % 7);
    EXPECT_EQ(test::fingerprint({periodogram(x, 10.0, "hamming", 1 << 21).pxx}), 0x9e6a4def277f0557ull);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A line "<key> <n> kB" of /proc/self/status, in bytes (-1 when there is none).
long long statusBytes(const std::string &key)
{
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + key.size()) * 1024;
    return -1;
}

// The periodogram of a whole trace, as long as the recording, is worked in its two
// transform buffers: the most memory it adds is a few times the trace (before, 10^8
// float samples took 6.5 GB, 17 times the recording). Float samples are read in place,
// and the densities are those of the same samples in doubles, bit for bit.
TEST(Spectral, AWholeTracePeriodogramNeedsAFewTimesTheTrace)
{
    if (kSanitized)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const std::vector<double> warm = longTrace(1 << 18);
    periodogram(warm, 1.0, "hann");   // the worker threads and the small plans exist
    struct Case {
        const char *what;
        std::size_t n;
        bool asFloat;
        std::optional<std::size_t> nfft;
        Detrend detrend;
        bool onesided;
        // The most memory added, in bytes of the trace: the two transform buffers, 2 and
        // 2 for float samples (1 and 1 for doubles), and FFTW's tables, up to as much again.
        double times;
    };
    const Case cases[] = {
        {"double samples", std::size_t(1) << 22, false, {}, Detrend::Constant, true, 4.5},
        {"float samples, linear trend", std::size_t(1) << 23, true, {}, Detrend::Linear, true, 8.0},
        {"float samples, two-sided, zero-padded", std::size_t(1) << 22, true, std::size_t(5) << 20, Detrend::None,
         false, 10.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> x = longTrace(c.n);
        const std::vector<float> xf(x.begin(), x.end());
        const std::vector<double> widened(xf.begin(), xf.end());
        Spectrum s;
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = statusBytes("VmRSS:");
        if (c.asFloat)
            s = periodogram(std::span<const float>(xf), 1000.0, "hann", c.nfft, c.detrend, c.onesided);
        else
            s = periodogram(x, 1000.0, "hann", c.nfft, c.detrend, c.onesided);
        const long long peak = statusBytes("VmHWM:");
        if (before < 0 || peak < 0)
            GTEST_SKIP() << "the system does not tell the resident memory";
        const double traceBytes = double(c.n) * (c.asFloat ? sizeof(float) : sizeof(double));
        EXPECT_LT(double(peak - before), c.times * traceBytes);
        if (c.asFloat) {
            const Spectrum ref = periodogram(widened, 1000.0, "hann", c.nfft, c.detrend, c.onesided);
            EXPECT_EQ(s.f, ref.f);
            EXPECT_EQ(s.pxx, ref.pxx);
        }
    }
}

// The segments of a short-time transform are staged in blocks of at most 8 MB before
// they are written into the map, and the transform keeps no buffers besides those of the
// segment loop: a segment as long as the trace (10^7 samples, 80 MB) took 1.9 GB, of which
// 1.3 GB were a block of 16 segments for the 3 that there are.
TEST(Spectral, AnStftOfLongSegmentsNeedsAFewTimesItsMap)
{
    if (kSanitized)
        GTEST_SKIP() << "the address sanitizer keeps freed memory";
    const std::vector<double> warm = longTrace(1 << 18);
    stft(warm, 1.0, "hann", 1 << 10);
    const std::size_t n = std::size_t(1) << 22;
    const std::vector<double> x = longTrace(n);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = statusBytes("VmRSS:");
    const StftResult r = stft(x, 1000.0, "hann", n);
    const long long peak = statusBytes("VmHWM:");
    if (before < 0 || peak < 0)
        GTEST_SKIP() << "the system does not tell the resident memory";
    ASSERT_EQ(r.t.size(), 3u);
    // The map (3 segments of n / 2 + 1 complex values, 3 times the trace), the segment
    // loop's transform buffers, its segment and one staged segment (1 each), FFTW's
    // tables and planning buffers: about 9 times the trace, where it took 24.
    EXPECT_LT(double(peak - before), 14.0 * double(n * sizeof(double)));
}

TEST(Spectral, StftMatchesScipy)
{
    const StftResult z = stft(ref::kSignal, 100.0, "hann", 16);
    EXPECT_TRUE(allClose(z.t, ref::kStftT, 1e-14));
    EXPECT_TRUE(allClose(test::realParts(z.z), ref::kStftHann16_re, 1e-12));
    EXPECT_TRUE(allClose(test::imagParts(z.z), ref::kStftHann16_im, 1e-12));
    const StftResult z2 = stft(ref::kSignal, 100.0, "hamming", 20, {}, {}, Detrend::Constant, true, "", false);
    EXPECT_TRUE(allClose(z2.t, ref::kStftT2, 1e-14));
    EXPECT_TRUE(allClose(test::realParts(z2.z), ref::kStftHamming20_re, 1e-12));
    EXPECT_TRUE(allClose(test::imagParts(z2.z), ref::kStftHamming20_im, 1e-12));
    EXPECT_THROW(stft(ref::kSignal, 100.0, "nonesuch", 16), ValueError);
    EXPECT_THROW(stft(ref::kSignal, 100.0, "hann", 16, {}, {}, Detrend::None, true, "sideways"), ValueError);
}

// Every boundary extension, padded or not, against SciPy 1.10's stft (hann, nperseg 12,
// noverlap 7, fs 50) of x_i = sin(0.37 i) + 0.05 i, 41 samples: the map's shape, the sums
// of its real and imaginary parts and of its magnitude, and the last segment's time.
TEST(Spectral, StftBoundariesAndPaddingMatchScipy)
{
    std::vector<double> x(41);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.37 * double(i)) + 0.05 * double(i);
    struct Case {
        const char *boundary;
        bool padded;
        size_t segments;
        double re, im, abs, last;
    } cases[] = {
        {"even", true, 10, 6.085350907046661, -0.012538016532415944, 22.289834410361077, 0.9},
        {"even", false, 9, 5.266200439281614, 0.3771686987617612, 18.464535123752235, 0.8},
        {"odd", true, 10, 6.010793142930001, 0.43083125745745976, 24.0258266253072, 0.9},
        {"odd", false, 9, 4.971108899111502, 0.7381875590071117, 17.859429117464398, 0.8},
        {"constant", true, 10, 6.048072024988329, 0.20914662046252197, 22.960975708587064, 0.9},
        {"constant", false, 9, 5.118654669196556, 0.5576781288844366, 18.013199088466738, 0.8},
        {"zeros", true, 10, 4.65394599130067, -0.023207718485421063, 18.52534964126925, 0.9},
        {"zeros", false, 9, 4.653945991300669, 0.09296945098855057, 18.307442590092855, 0.8},
        {"", true, 7, 3.7603575799586375, 0.24843051423144474, 13.609561178121915, 0.72},
        {"", false, 6, 2.6148071656019587, 0.1159491521066528, 9.70959408422592, 0.62},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.boundary) + (c.padded ? " padded" : ""));
        const StftResult r = stft(x, 50.0, "hann", 12, 7, {}, Detrend::None, true, c.boundary, c.padded);
        ASSERT_EQ(r.f.size(), 7u);
        ASSERT_EQ(r.t.size(), c.segments);
        double re = 0, im = 0, abs = 0;
        for (const std::complex<double> &v : r.z) {
            re += v.real();
            im += v.imag();
            abs += std::abs(v);
        }
        EXPECT_NEAR(re, c.re, 1e-12);
        EXPECT_NEAR(im, c.im, 1e-12);
        EXPECT_NEAR(abs, c.abs, 1e-12);
        EXPECT_NEAR(r.t.back(), c.last, 1e-12);
    }
}

TEST(Spectral, StftMapsStayBitForBit)
{
    // Interior segments are read from the samples themselves and only the segments
    // that reach into the boundary extension or the zero padding are assembled, on
    // the worker threads: fingerprints of the maps (values and times) taken from the
    // kit when it transformed a full extended copy of the trace, for every boundary,
    // padded or not, one- and two-sided, and for traces shorter than a segment whose
    // segments reach into both ends at once.
    struct Case {
        std::size_t n, nperseg;
        std::optional<std::size_t> noverlap, nfft;
        Detrend detrend;
        bool onesided;
        const char *boundary;
        bool padded;
        std::uint64_t want;
    };
    const Case cases[] = {
        {1000003, 256, {}, {}, Detrend::None, true, "zeros", true, 0xd9975a56e9fdd5ffull},
        {300001, 255, 100, 300, Detrend::Linear, true, "even", true, 0x6683c9954bc08da9ull},
        {200000, 256, {}, {}, Detrend::Constant, true, "odd", false, 0x15e158164a5f12a1ull},
        {123457, 128, 0, {}, Detrend::None, false, "constant", true, 0x659c438a9e3365a3ull},
        {100000, 200, 150, 256, Detrend::None, true, "", true, 0x6fadb87b9ce92141ull},
        {40, 64, 7, {}, Detrend::Constant, true, "odd", true, 0x78a08f0cec69fc5dull},
        {41, 32, 30, 33, Detrend::None, false, "even", true, 0xe2e2fd8625a92b55ull},
        {3, 256, {}, {}, Detrend::None, true, "zeros", true, 0xc3fb8c8ec1a76855ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " samples, nperseg " + std::to_string(c.nperseg) + ", boundary '"
                     + c.boundary + "'");
        const std::vector<double> x = longTrace(c.n);
        const StftResult r = stft(x, 1000.0, "hann", c.nperseg, c.noverlap, c.nfft, c.detrend, c.onesided,
                                  c.boundary, c.padded);
        ASSERT_EQ(r.z.size(), r.f.size() * r.t.size());
        EXPECT_EQ(test::fingerprint({test::realParts(r.z), test::imagParts(r.z), r.t}), c.want);
    }
}

TEST(Spectral, ResampleDetrendAndExtrema)
{
    EXPECT_TRUE(allClose(resample(ref::kSignal, 40), ref::kResample40, 1e-12));
    EXPECT_TRUE(allClose(resample(ref::kSignal, 100), ref::kResample100, 1e-12));
    const std::vector<double> head(ref::kSignal.begin(), ref::kSignal.begin() + 37);
    EXPECT_TRUE(allClose(resample(head, 51), ref::kResample51, 1e-12));
    EXPECT_TRUE(allClose(detrend(ref::kSignal), ref::kDetrendLinear, 1e-12));

    auto asDouble = [](const std::vector<std::size_t> &v) { return std::vector<double>(v.begin(), v.end()); };
    EXPECT_TRUE(allClose(asDouble(argrelmax(ref::kSignal)), ref::kArgrelmax, 0.0));
    EXPECT_TRUE(allClose(asDouble(argrelmin(ref::kSignal, 2)), ref::kArgrelmin2, 0.0));
    EXPECT_TRUE(allClose(asDouble(argrelmax(ref::kSignal, 1, "wrap")), ref::kArgrelmaxWrap, 0.0));
    // Plateaus are no extremum; the ends never count in clip mode.
    EXPECT_TRUE(argrelmax(std::vector<double>{3, 1, 2, 2, 1, 3}).empty());
    EXPECT_THROW(argrelmax(ref::kSignal, 0), ValueError);
}

// A stop asked for on the calling thread is taken between the steps of the whole-trace
// periodogram and of the resampling (each transform of a long trace takes seconds); a
// flag not raised leaves their values as they are without one.
TEST(Spectral, AStopIsTakenBetweenTheStepsOfTheLongTransforms)
{
    const Spectrum plain = periodogram(ref::kSignal, 2.0, "hann");
    const std::vector<double> resampled = resample(ref::kSignal, 40);
    std::atomic<bool> flag{false};
    {
        const StopScope scope(&flag);
        EXPECT_EQ(periodogram(ref::kSignal, 2.0, "hann").pxx, plain.pxx);
        EXPECT_EQ(resample(ref::kSignal, 40), resampled);
        flag = true;
        EXPECT_THROW(periodogram(ref::kSignal, 2.0, "hann"), Stopped);
        EXPECT_THROW(resample(ref::kSignal, 40), Stopped);
    }
    EXPECT_EQ(resample(ref::kSignal, 40), resampled);
}

} // namespace
} // namespace velmora::dsp

#include "dsp/convolve.h"

namespace velmora::dsp {
namespace {

// A transform too long for the memory is an error, not the end of the program (FFTW's
// own allocator aborts). Run in a forked child whose address space is held to 400 MB more
// than it uses already: the resampling buffers of 2^24 points (128 MB each) and the two
// transform buffers of a periodogram of 2^25 points (256 MB each) do not all fit.
TEST(SpectralDeathTest, ATransformTooLongForTheMemoryIsAnError)
{
    // Forked without a new start of the program (whose set-up the child would not find);
    // both transforms run on the calling thread alone.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto attempt = [](auto run) {
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(400) << 20);
        const rlimit rl{limit, limit};
        setrlimit(RLIMIT_AS, &rl);
        try {
            run();
        } catch (const ValueError &e) {
            std::_Exit(std::string(e.what()).find("not enough memory") != std::string::npos ? 0 : 2);
        } catch (...) {
            std::_Exit(3);
        }
        std::_Exit(4);
    };
    const std::vector<double> x(1000, 1.0);
    const std::size_t n = std::size_t(1) << 24;
    EXPECT_EXIT(attempt([&] { periodogram(x, 1.0, "hann", 2 * n); }), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(attempt([&] { resample(x, n); }), ::testing::ExitedWithCode(0), "");
}

TEST(Convolve, ModesMatchNumpy)
{
    const std::vector<double> win(5, 0.2);
    EXPECT_TRUE(test::allClose(convolve(ref::kSignal, win, "full"), ref::kConvolve_full, 1e-14));
    EXPECT_TRUE(test::allClose(convolve(ref::kSignal, win, "same"), ref::kConvolve_same, 1e-14));
    EXPECT_TRUE(test::allClose(convolve(ref::kSignal, win, "valid"), ref::kConvolve_valid, 1e-14));
    // A window longer than the trace: the result has the window's length.
    EXPECT_TRUE(test::allClose(convolve(ref::kShort, std::vector<double>(8, 0.4), "same"), ref::kConvolveLongWindow, 1e-14));
    EXPECT_THROW(convolve(std::vector<double>{}, win), ValueError);
    EXPECT_THROW(convolve(ref::kShort, win, "circular"), ValueError);
}

} // namespace
} // namespace velmora::dsp
