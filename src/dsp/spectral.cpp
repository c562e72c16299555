#include "dsp/spectral.h"

#include "core/errors.h"
#include "dsp/fftwlock.h"
#include "dsp/parallel.h"
#include "dsp/stop.h"
#include "dsp/windows.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velmora::dsp {

std::mutex &detail::fftwPlanMutex()
{
    static std::mutex m;
    return m;
}


namespace {

using Cplx = std::complex<double>;

// Transform buffers with FFTW's alignment. FFTW's own allocator (fftw_alloc_*) ends the
// program when memory runs out; these throw a ValueError naming the length instead, so a
// transform too long for the memory (an nfft of 10^8 and more) fails as an error the
// caller can show.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using FftBuffer = std::unique_ptr<T, FreeDeleter>;
template <class T> FftBuffer<T> fftBuffer(std::size_t n)
{
    void *p = nullptr;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T) ||
        posix_memalign(&p, 64, std::max<std::size_t>(n, 1) * sizeof(T)) != 0)
        throw ValueError(QStringLiteral("not enough memory for a transform buffer of %1 values").arg(n));
    return FftBuffer<T>(static_cast<T *>(p));
}

// Largest transform length a caller may ask for (2^28 points).
constexpr std::size_t kMaxFft = std::size_t(1) << 28;

// FFTW planning is not thread-safe; executing a plan is.
std::mutex &planMutex() { return detail::fftwPlanMutex(); }

// Real-to-complex transforms of one length, reusable for many segments.
// The r2c plan of length n, shared by every transform of that length: planning takes
// FFTW's planner lock and costs more than a short transform, so a batch of many short
// spectra plans once per length. Running a plan on other buffers of the same alignment
// (fftBuffer) is thread-safe. At most kMaxPlans lengths are kept; beyond that a plan
// is the caller's own.
constexpr std::size_t kMaxPlans = 64;
// Plans of longer transforms are not kept: FFTW's tables for a transform of 10^8 points
// would stay held after the call.
constexpr std::size_t kMaxKeptPlan = std::size_t(1) << 22;
// in and out, when given, are the caller's buffers (fftBuffer) to plan on, so that no
// other buffers of the length are made.
fftw_plan sharedPlan(std::size_t n, bool *owned, double *in = nullptr, fftw_complex *out = nullptr)
{
    static std::map<std::size_t, fftw_plan> plans;
    std::lock_guard<std::mutex> lock(planMutex());
    if (const auto it = plans.find(n); it != plans.end()) {
        *owned = false;
        return it->second;
    }
    fftw_plan plan;
    if (in && out) {
        plan = fftw_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
    } else {
        const FftBuffer<double> inBuf = fftBuffer<double>(n);
        const FftBuffer<fftw_complex> outBuf = fftBuffer<fftw_complex>(n / 2 + 1);
        plan = fftw_plan_dft_r2c_1d(int(n), inBuf.get(), outBuf.get(), FFTW_ESTIMATE);
    }
    *owned = plans.size() >= kMaxPlans || n > kMaxKeptPlan;
    if (!*owned)
        plans.emplace(n, plan);
    return plan;
}

// The plan of one length, with buffers of its own made only when input() or
// run(spec) needs them: the segment loops transform into buffers of their own, and two
// unused buffers of a segment's length doubled what a long segment took.
class RealFft {
public:
    explicit RealFft(std::size_t n) : n_(n), plan_(sharedPlan(n, &owned_)) {}
    ~RealFft()
    {
        if (owned_) {
            std::lock_guard<std::mutex> lock(planMutex());
            fftw_destroy_plan(plan_);
        }
    }
    RealFft(const RealFft &) = delete;
    RealFft &operator=(const RealFft &) = delete;
    double *input()
    {
        if (!in_)
            in_ = fftBuffer<double>(n_);
        return in_.get();
    }
    // Transforms in into out, buffers of the caller allocated by fftBuffer (the
    // plan is shared: running it is thread-safe, planning is not).
    void run(double *in, fftw_complex *out) const { fftw_execute_dft_r2c(plan_, in, out); }
    // Transforms input(); the n/2+1 bins of the one-sided spectrum.
    void run(std::vector<Cplx> &spec)
    {
        if (!out_)
            out_ = fftBuffer<fftw_complex>(n_ / 2 + 1);
        fftw_execute_dft_r2c(plan_, input(), out_.get());
        spec.resize(n_ / 2 + 1);
        const fftw_complex *out = out_.get();
        for (std::size_t k = 0; k < spec.size(); ++k)
            spec[k] = Cplx(out[k][0], out[k][1]);
    }
    // The full two-sided spectrum of the real input.
    void runFull(std::vector<Cplx> &spec)
    {
        std::vector<Cplx> half;
        run(half);
        spec.resize(n_);
        for (std::size_t k = 0; k < n_; ++k)
            spec[k] = k < half.size() ? half[k] : std::conj(half[n_ - k]);
    }

private:
    std::size_t n_;
    FftBuffer<double> in_;
    FftBuffer<fftw_complex> out_;
    bool owned_ = false;
    fftw_plan plan_;
};

// The trend that detrend takes out of n samples: their mean, and for a linear detrend
// the slope of the least-squares line against the centred sample index. The fit
// refuses samples that are not finite, as SciPy's (lstsq checks its input): a NaN or an
// infinity made every value of the line, and so every density of a spectrum, NaN
// without a word.
struct Trend {
    double mean = 0.0, slope = 0.0, tc = 0.0;
};

template <class T> Trend trendOf(const T *d, std::size_t n, Detrend type)
{
    Trend t;
    if (type == Detrend::None || n == 0)
        return t;
    for (std::size_t i = 0; i < n; ++i)
        t.mean += double(d[i]);
    t.mean /= double(n);
    if (type != Detrend::Linear)
        return t;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(double(d[i])))
            throw ValueError("array must not contain infs or NaNs");
    t.tc = (double(n) - 1.0) / 2.0;
    double stt = 0.0, sty = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double ti = double(i) - t.tc;
        stt += ti * ti;
        sty += ti * (double(d[i]) - t.mean);
    }
    t.slope = stt > 0.0 ? sty / stt : 0.0;
    return t;
}

void detrendInPlace(double *d, std::size_t n, Detrend type)
{
    const Trend t = trendOf(d, n, type);
    if (type == Detrend::Constant)
        for (std::size_t i = 0; i < n; ++i)
            d[i] -= t.mean;
    else if (type == Detrend::Linear)
        for (std::size_t i = 0; i < n; ++i)
            d[i] -= t.mean + t.slope * (double(i) - t.tc);
}

std::vector<double> fftfreq(std::size_t n, double fs, bool onesided)
{
    std::vector<double> f;
    f.reserve(onesided ? n / 2 + 1 : n);
    if (onesided) {
        for (std::size_t k = 0; k <= n / 2; ++k)
            f.push_back(double(k) * fs / double(n));
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            const long kk = k < (n + 1) / 2 ? long(k) : long(k) - long(n);
            f.push_back(double(kk) * fs / double(n));
        }
    }
    return f;
}

double medianBias(std::size_t n)
{
    double s = 1.0;
    for (std::size_t i = 1; i <= (n - 1) / 2; ++i) {
        const double ii = 2.0 * double(i);
        s += 1.0 / (ii + 1.0) - 1.0 / ii;
    }
    return s;
}

struct SegmentPlan {
    std::vector<double> win;
    std::size_t nperseg = 0, noverlap = 0, nfft = 0;
};

SegmentPlan segmentPlan(std::vector<double> win, std::optional<std::size_t> noverlap, std::optional<std::size_t> nfft)
{
    SegmentPlan s;
    s.nperseg = win.size();
    s.win = std::move(win);
    if (nfft) {
        if (*nfft < s.nperseg)
            throw ValueError("nfft must be greater than or equal to nperseg.");
        if (*nfft > kMaxFft)
            throw ValueError("nfft must not exceed 2**28.");
        s.nfft = *nfft;
    } else {
        s.nfft = s.nperseg;
    }
    s.noverlap = noverlap ? *noverlap : s.nperseg / 2;
    if (s.noverlap >= s.nperseg)
        throw ValueError("noverlap must be less than nperseg.");
    return s;
}

double windowScale(const std::vector<double> &win, double fs, Scaling scaling)
{
    double s1 = 0.0, s2 = 0.0;
    for (double w : win) {
        s1 += w;
        s2 += w * w;
    }
    return scaling == Scaling::Density ? 1.0 / (fs * s2) : 1.0 / (s1 * s1);
}

// Bins per segment row and how many segment rows one block of the Welch sum holds:
// a block's rows are computed side by side, then added into the sum in segment
// order, so the sum has the bits of the one-segment-at-a-time loop while the rows of
// the whole trace are never held at once.
constexpr std::size_t kBlockBytes = std::size_t(8) << 20;

// The scaled, folded power of segments [g0, g1) of x into rows of `bins` values
// (row g - g0 at rows + (g - g0) * bins), on the worker threads. All threads share
// one FFTW plan and run it on buffers of their own.
void segmentPowers(std::span<const double> x, const SegmentPlan &s, Detrend detrend, bool onesided, double scale,
                   std::size_t g0, std::size_t g1, double *rows, std::size_t bins, RealFft &shared)
{
    const std::size_t step = s.nperseg - s.noverlap;
    const std::size_t grain = std::max<std::size_t>(1, (std::size_t(1) << 16) / s.nfft);
    parallelFor(g1 - g0, grain, [&](std::size_t a, std::size_t b) {
        const FftBuffer<double> inBuf = fftBuffer<double>(s.nfft);
        const FftBuffer<fftw_complex> outBuf = fftBuffer<fftw_complex>(s.nfft / 2 + 1);
        double *in = inBuf.get();
        fftw_complex *out = outBuf.get();
        std::vector<double> seg(s.nperseg);
        const std::size_t half = s.nfft / 2 + 1;
        const std::size_t last = s.nfft % 2 ? half : half - 1;
        for (std::size_t j = a; j < b; ++j) {
            const std::size_t g = g0 + j;
            std::copy(x.begin() + long(g * step), x.begin() + long(g * step + s.nperseg), seg.begin());
            detrendInPlace(seg.data(), seg.size(), detrend);
            for (std::size_t i = 0; i < s.nfft; ++i)
                in[i] = i < s.nperseg ? seg[i] * s.win[i] : 0.0;
            shared.run(in, out);
            double *row = rows + j * bins;
            for (std::size_t k = 0; k < bins; ++k) {
                // bins past the half are the mirror images of the two-sided spectrum
                const std::size_t m = k < half ? k : s.nfft - k;
                row[k] = std::norm(Cplx(out[m][0], k < half ? out[m][1] : -out[m][1])) * scale;
            }
            if (onesided)
                for (std::size_t k = 1; k < last; ++k)
                    row[k] *= 2.0;
        }
    });
}

Spectrum welchCore(std::span<const double> x, double fs, std::vector<double> win, std::optional<std::size_t> noverlap,
                   std::optional<std::size_t> nfft, Detrend detrend, bool onesided, Scaling scaling, Average average)
{
    const SegmentPlan s = segmentPlan(std::move(win), noverlap, nfft);
    const double scale = windowScale(s.win, fs, scaling);
    Spectrum r;
    r.f = fftfreq(s.nfft, fs, onesided);
    const std::size_t nb = r.f.size();
    r.pxx.assign(nb, 0.0);
    if (x.size() < s.nperseg)
        return r;
    const std::size_t step = s.nperseg - s.noverlap;
    const std::size_t nseg = (x.size() - s.nperseg) / step + 1;
    RealFft fft(s.nfft);
    if (average == Average::Median && nseg > 1) {
        // The median needs every segment's row at once.
        std::vector<double> rows(nseg * nb);
        segmentPowers(x, s, detrend, onesided, scale, 0, nseg, rows.data(), nb, fft);
        const double bias = medianBias(nseg);
        parallelFor(nb, std::max<std::size_t>(1, (std::size_t(1) << 16) / nseg), [&](std::size_t a, std::size_t b) {
            std::vector<double> col(nseg);
            for (std::size_t k = a; k < b; ++k) {
                bool nan = false;
                for (std::size_t g = 0; g < nseg; ++g) {
                    col[g] = rows[g * nb + k];
                    nan = nan || std::isnan(col[g]);
                }
                // A NaN power makes the bin's median NaN, as NumPy's median gives it: a
                // sort cannot order NaN, and the median it left was a number of the
                // other segments'.
                if (nan) {
                    r.pxx[k] = std::numeric_limits<double>::quiet_NaN();
                    continue;
                }
                std::sort(col.begin(), col.end());
                const double med = nseg % 2 ? col[nseg / 2] : 0.5 * (col[nseg / 2 - 1] + col[nseg / 2]);
                r.pxx[k] = med / bias;
            }
        });
        return r;
    }
    const std::size_t block = std::clamp<std::size_t>(kBlockBytes / (nb * sizeof(double)), 1, nseg);
    std::vector<double> rows(block * nb);
    for (std::size_t g0 = 0; g0 < nseg; g0 += block) {
        const std::size_t g1 = std::min(nseg, g0 + block);
        segmentPowers(x, s, detrend, onesided, scale, g0, g1, rows.data(), nb, fft);
        parallelFor(nb, std::max<std::size_t>(64, (std::size_t(1) << 16) / (g1 - g0)), [&](std::size_t a, std::size_t b) {
            for (std::size_t j = 0; j < g1 - g0; ++j) {
                const double *row = rows.data() + j * nb;
                for (std::size_t k = a; k < b; ++k)
                    r.pxx[k] += row[k];
            }
        });
    }
    for (double &v : r.pxx)
        v /= double(nseg);
    return r;
}

void checkFs(double fs)
{
    if (!(fs > 0.0) || !std::isfinite(fs))
        throw ValueError("fs must be a positive finite number");
}

} // namespace

Detrend parseDetrend(std::string_view name)
{
    if (name == "constant") return Detrend::Constant;
    if (name == "linear") return Detrend::Linear;
    if (name.empty() || name == "none" || name == "None" || name == "false" || name == "False") return Detrend::None;
    throw ValueError("Trend type must be 'linear' or 'constant'.");
}

Scaling parseScaling(std::string_view name)
{
    if (name == "density" || name == "psd") return Scaling::Density;
    if (name == "spectrum") return Scaling::Spectrum;
    throw ValueError("Unknown scaling: '" + std::string(name) + "'");
}

std::vector<double> detrend(std::span<const double> x, Detrend type)
{
    std::vector<double> y(x.begin(), x.end());
    detrendInPlace(y.data(), y.size(), type);
    return y;
}

namespace {

// The one segment of a periodogram, as long as the trace (x holds its nperseg samples,
// nfft >= nperseg), worked in the two transform buffers alone: the window is written
// into the output buffer first, the detrended samples times the window into the input,
// and the input is let go before the powers are taken from the output. Each value is
// the one the Welch loop gives for a single segment, bit for bit, but the trace is
// never copied: a trace of 10^8 float samples (400 MB) is worked in about 2 GB, where
// the segment copy, the window and the transform buffers of both the shared plan and
// the segment loop took 6.5 GB.
template <class T>
Spectrum wholeTrace(std::span<const T> x, double fs, std::string_view window, std::size_t nfft, Detrend detrend,
                    bool onesided, Scaling scaling)
{
    if (nfft > kMaxFft)
        throw ValueError("nfft must not exceed 2**28.");
    const std::size_t n = x.size(), half = nfft / 2 + 1;
    FftBuffer<double> inBuf = fftBuffer<double>(nfft);
    FftBuffer<fftw_complex> outBuf = fftBuffer<fftw_complex>(half);
    double *in = inBuf.get();
    fftw_complex *out = outBuf.get();
    // Planned on these buffers, before any value is written; the plan of a long
    // transform is not kept.
    bool owned = false;
    const fftw_plan plan = sharedPlan(nfft, &owned, in, out);
    // The output holds 2 * half >= n + 1 doubles.
    double *win = reinterpret_cast<double *>(out);
    get_window_into(window, {}, std::span<double>(win, n));
    // A long trace takes seconds in each step: a stop asked for (stop.h) is taken
    // between them, as parallelFor takes it between its chunks; the transform itself
    // runs to its end.
    stopPoint();
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        s1 += win[i];
        s2 += win[i] * win[i];
    }
    const double scale = scaling == Scaling::Density ? 1.0 / (fs * s2) : 1.0 / (s1 * s1);
    // The trend as detrendInPlace takes it out of a copy of the samples.
    const Trend trend = trendOf(x.data(), n, detrend);
    const double mean = trend.mean, slope = trend.slope, tc = trend.tc;
    parallelFor(nfft, std::size_t(1) << 16, [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i) {
            if (i >= n) {
                in[i] = 0.0;
                continue;
            }
            double v = double(x[i]);
            if (detrend == Detrend::Constant)
                v -= mean;
            else if (detrend == Detrend::Linear)
                v -= mean + slope * (double(i) - tc);
            in[i] = v * win[i];
        }
    });
    fftw_execute_dft_r2c(plan, in, out);
    if (owned) {
        std::lock_guard<std::mutex> lock(planMutex());
        fftw_destroy_plan(plan);
    }
    inBuf.reset();
    stopPoint();
    Spectrum r;
    const std::size_t bins = onesided ? half : nfft;
    const std::size_t last = nfft % 2 ? half : half - 1;
    r.pxx = newArray(bins);
    parallelFor(bins, std::size_t(1) << 16, [&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k < b; ++k) {
            // bins past the half are the mirror images of the two-sided spectrum
            const std::size_t m = k < half ? k : nfft - k;
            double v = std::norm(Cplx(out[m][0], k < half ? out[m][1] : -out[m][1])) * scale;
            if (onesided && k >= 1 && k < last)
                v *= 2.0;
            r.pxx[k] = v;
        }
    });
    outBuf.reset();
    r.f = fftfreq(nfft, fs, onesided);
    return r;
}

template <class T>
Spectrum periodogramOf(std::span<const T> x, double fs, std::string_view window, std::optional<std::size_t> nfft,
                       Detrend detrend, bool return_onesided, Scaling scaling)
{
    checkFs(fs);
    if (x.empty())
        return {};
    // nfft below the length cuts the trace; above it, zero-pads each segment.
    std::size_t nperseg = x.size();
    std::size_t nfftUse = x.size();
    if (nfft) {
        if (*nfft == 0)
            throw ValueError("nfft must be a positive integer");
        if (*nfft < x.size()) {
            x = x.first(*nfft);
            nperseg = *nfft;
        }
        nfftUse = std::max(*nfft, nperseg);
    }
    return wholeTrace(x, fs, window.empty() ? "boxcar" : window, nfftUse, detrend, return_onesided, scaling);
}

} // namespace

Spectrum periodogram(std::span<const double> x, double fs, std::string_view window, std::optional<std::size_t> nfft,
                     Detrend detrend, bool return_onesided, Scaling scaling)
{
    return periodogramOf(x, fs, window, nfft, detrend, return_onesided, scaling);
}

Spectrum periodogram(std::span<const float> x, double fs, std::string_view window, std::optional<std::size_t> nfft,
                     Detrend detrend, bool return_onesided, Scaling scaling)
{
    return periodogramOf(x, fs, window, nfft, detrend, return_onesided, scaling);
}

Spectrum welch(std::span<const double> x, double fs, std::string_view window, std::optional<std::size_t> nperseg,
               std::optional<std::size_t> noverlap, std::optional<std::size_t> nfft, Detrend detrend,
               bool return_onesided, Scaling scaling, Average average)
{
    checkFs(fs);
    if (x.empty())
        return {};
    std::size_t n = nperseg ? *nperseg : 256;
    if (n < 1)
        throw ValueError("nperseg must be a positive integer");
    n = std::min(n, x.size());
    return welchCore(x, fs, get_window(window, n), noverlap, nfft, detrend, return_onesided, scaling, average);
}

Spectrum welch(std::span<const double> x, double fs, std::span<const double> window, std::optional<std::size_t> noverlap,
               std::optional<std::size_t> nfft, Detrend detrend, bool return_onesided, Scaling scaling, Average average)
{
    checkFs(fs);
    if (x.empty())
        return {};
    if (window.empty())
        throw ValueError("window must not be empty");
    if (window.size() > x.size())
        throw ValueError("window is longer than input signal");
    return welchCore(x, fs, std::vector<double>(window.begin(), window.end()), noverlap, nfft, detrend,
                     return_onesided, scaling, average);
}

namespace {

enum class Boundary { Zeros, Even, Odd, Constant };

// The boundary option, once checked (no extension is Zeros with no edge).
Boundary boundaryKind(std::string_view name)
{
    if (name == "even")
        return Boundary::Even;
    if (name == "odd")
        return Boundary::Odd;
    if (name == "constant")
        return Boundary::Constant;
    return Boundary::Zeros;
}

// The trace extended by `edge` values at each end, then followed by zeros, without
// a copy of the samples: index j of the extended trace is sample j - edge.
class ExtendedTrace {
public:
    ExtendedTrace(std::span<const double> x, std::size_t edge, Boundary kind) : x_(x), edge_(edge), kind_(kind) {}
    // Length with the extension, without the padding.
    std::size_t size() const { return x_.size() + 2 * edge_; }
    // The samples themselves when [start, start + count) lies inside the trace.
    const double *inside(std::size_t start, std::size_t count) const
    {
        return start >= edge_ && start + count <= edge_ + x_.size() ? x_.data() + (start - edge_) : nullptr;
    }
    // Values [start, start + out.size()), extension and padding included.
    void copy(std::size_t start, std::vector<double> &out) const
    {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = at(start + i);
    }

private:
    double at(std::size_t j) const
    {
        const std::size_t n = x_.size();
        if (j < edge_)
            return left(edge_ - j);
        if (j - edge_ < n)
            return x_[j - edge_];
        const std::size_t i = j - edge_ - n + 1;
        return i <= edge_ ? right(i) : 0.0;
    }
    // The i-th value (1 <= i <= edge) before the first sample and after the last.
    double left(std::size_t i) const
    {
        switch (kind_) {
        case Boundary::Even: return x_[i];
        case Boundary::Odd: return 2 * x_[0] - x_[i];
        case Boundary::Constant: return x_[0];
        case Boundary::Zeros: break;
        }
        return 0.0;
    }
    double right(std::size_t i) const
    {
        const std::size_t n = x_.size();
        switch (kind_) {
        case Boundary::Even: return x_[n - 1 - i];
        case Boundary::Odd: return 2 * x_[n - 1] - x_[n - 1 - i];
        case Boundary::Constant: return x_[n - 1];
        case Boundary::Zeros: break;
        }
        return 0.0;
    }

    std::span<const double> x_;
    std::size_t edge_;
    Boundary kind_;
};

} // namespace

StftResult stft(std::span<const double> x, double fs, std::string_view window, std::size_t nperseg,
                std::optional<std::size_t> noverlap, std::optional<std::size_t> nfft, Detrend detrend,
                bool return_onesided, std::string_view boundary, bool padded, Scaling scaling)
{
    checkFs(fs);
    if (nperseg < 1)
        throw ValueError("nperseg must be a positive integer");
    StftResult r;
    if (x.empty())
        return r;
    const std::size_t np = std::min(nperseg, x.size());
    const SegmentPlan s = segmentPlan(get_window(window, np), noverlap, nfft);
    const std::size_t step = s.nperseg - s.noverlap;
    // Boundary extension by half a segment, then zero padding to whole segments.
    const bool hasBoundary = !(boundary.empty() || boundary == "none" || boundary == "None");
    const std::size_t edge = hasBoundary ? s.nperseg / 2 : 0;
    if (hasBoundary && boundary != "zeros" && boundary != "even" && boundary != "odd" && boundary != "constant")
        throw ValueError("Unknown boundary option '" + std::string(boundary)
                         + "', must be one of: even, odd, constant, zeros, None");
    if (hasBoundary && boundary != "zeros" && edge >= x.size() && edge > 0)
        throw ValueError("The extension length (" + std::to_string(edge)
                         + ") is too big. It must not exceed x.shape[axis]-1.");
    const ExtendedTrace ext(x, edge, boundaryKind(boundary));
    std::size_t len = ext.size();
    if (padded) {
        const long nps = long(s.nperseg), st = long(step);
        long nadd = ((-(long(len) - nps)) % st + st) % st;
        nadd %= nps;
        len += std::size_t(nadd);
    }
    const double scale = std::sqrt(windowScale(s.win, fs, scaling));
    r.f = fftfreq(s.nfft, fs, return_onesided);
    const std::size_t nseg = len < s.nperseg ? 0 : (len - s.nperseg) / step + 1;
    for (std::size_t g = 0; g < nseg; ++g)
        r.t.push_back((double(s.nperseg) / 2.0 + double(g * step)) / fs - (hasBoundary ? (double(s.nperseg) / 2.0) / fs : 0.0));
    const std::size_t bins = r.f.size(), half = s.nfft / 2 + 1;
    r.z = StftValues(bins * nseg);
    // The segments side by side on the worker threads (one plan, buffers per chunk).
    // Segments inside the trace are read from the samples, the others assembled from
    // the extension. A block of segments is transformed into a buffer and then written
    // into its columns, a run of neighbouring values in every row.
    constexpr std::size_t kBlock = 16;
    const RealFft fft(s.nfft);
    parallelFor(nseg, 256, [&](std::size_t begin, std::size_t end) {
        const FftBuffer<double> inBuf = fftBuffer<double>(s.nfft);
        const FftBuffer<fftw_complex> outBuf = fftBuffer<fftw_complex>(half);
        double *in = inBuf.get();
        fftw_complex *out = outBuf.get();
        std::fill(in + s.nperseg, in + s.nfft, 0.0);
        std::vector<double> seg(s.nperseg);
        // At most the chunk's segments and 8 MB of them (one at least): 16 rows of a
        // segment of 10^7 points were 1.3 GB.
        const std::size_t rows = std::clamp<std::size_t>(kBlockBytes / (bins * sizeof(Cplx)), 1,
                                                         std::min(kBlock, end - begin));
        std::vector<Cplx> block(rows * bins);
        for (std::size_t g0 = begin; g0 < end; g0 += rows) {
            const std::size_t g1 = std::min(end, g0 + rows);
            for (std::size_t g = g0; g < g1; ++g) {
                const double *src = ext.inside(g * step, s.nperseg);
                if (!src || detrend != Detrend::None) {
                    ext.copy(g * step, seg);
                    detrendInPlace(seg.data(), seg.size(), detrend);
                    src = seg.data();
                }
                for (std::size_t i = 0; i < s.nperseg; ++i)
                    in[i] = src[i] * s.win[i];
                fft.run(in, out);
                Cplx *row = block.data() + (g - g0) * bins;
                for (std::size_t k = 0; k < half; ++k)
                    row[k] = Cplx(out[k][0], out[k][1]) * scale;
                // Two-sided: the negative frequencies mirror the positive ones.
                for (std::size_t k = half; k < bins; ++k)
                    row[k] = std::conj(Cplx(out[s.nfft - k][0], out[s.nfft - k][1])) * scale;
            }
            for (std::size_t k = 0; k < bins; ++k) {
                Cplx *dst = r.z.data() + k * nseg;
                for (std::size_t g = g0; g < g1; ++g)
                    dst[g] = block[(g - g0) * bins + k];
            }
        }
    });
    return r;
}

std::vector<double> resample(std::span<const double> x, std::size_t num)
{
    const std::size_t nx = x.size();
    if (nx == 0)
        throw ValueError("cannot resample an empty signal");
    if (num == 0)
        return {};
    std::vector<Cplx> X;
    {
        RealFft fft(nx);
        std::copy(x.begin(), x.end(), fft.input());
        fft.run(X);
    }
    // Between the two transforms of a long signal, each seconds long (stop.h).
    stopPoint();
    std::vector<Cplx> Y(num / 2 + 1, Cplx(0.0));
    const std::size_t n = std::min(num, nx);
    const std::size_t nyq = n / 2 + 1;
    for (std::size_t k = 0; k < nyq && k < Y.size() && k < X.size(); ++k)
        Y[k] = X[k];
    if (n % 2 == 0) {
        if (num < nx)
            Y[n / 2] *= 2.0;
        else if (nx < num)
            Y[n / 2] *= 0.5;
    }
    std::vector<double> y(num);
    {
        const FftBuffer<double> outBuf = fftBuffer<double>(num);
        const FftBuffer<fftw_complex> inBuf = fftBuffer<fftw_complex>(num / 2 + 1);
        double *out = outBuf.get();
        fftw_complex *in = inBuf.get();
        fftw_plan plan;
        {
            std::lock_guard<std::mutex> lock(planMutex());
            plan = fftw_plan_dft_c2r_1d(int(num), in, out, FFTW_ESTIMATE);
        }
        for (std::size_t k = 0; k < Y.size(); ++k) {
            in[k][0] = Y[k].real();
            in[k][1] = Y[k].imag();
        }
        fftw_execute(plan);
        // FFTW's inverse is unnormalised: divide by num, then scale by num / nx.
        for (std::size_t i = 0; i < num; ++i)
            y[i] = out[i] / double(nx);
        {
            std::lock_guard<std::mutex> lock(planMutex());
            fftw_destroy_plan(plan);
        }
    }
    return y;
}

} // namespace velmora::dsp
