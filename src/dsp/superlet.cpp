/*
 * Turns a signal into a frequency-by-time map by filtering in the frequency domain. The signal is
 * checked, zero-padded and transformed once, and that spectrum is then read by the worker threads
 * without being changed. For a frequency, a thread multiplies the spectrum by one Gaussian after
 * another, transforms back and sums the logarithms of the magnitudes, whose mean gives the row.
 * Two plans serve all threads, while the buffers they run on belong to the thread's chunk.
 */
#include "dsp/superlet.h"

#include "core/errors.h"
#include "dsp/fftwlock.h"
#include "dsp/parallel.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <memory>

namespace velmora::dsp {

namespace {

// Buffers with FFTW's alignment. FFTW's own allocator ends the program when memory runs
// out; these throw a ValueError naming the length instead.
struct FreeBuffer {
    void operator()(fftw_complex *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<fftw_complex[], FreeBuffer>;
// Returns uninitialised memory, so callers must fill it before reading. The size is checked by
// division because the multiplication itself could wrap around, and a length of 0 still allocates
// one value.
Buffer buffer(std::size_t n)
{
    void *p = nullptr;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(fftw_complex) ||
        posix_memalign(&p, 64, std::max<std::size_t>(n, 1) * sizeof(fftw_complex)) != 0)
        throw ValueError(QStringLiteral("not enough memory for a transform buffer of %1 values").arg(n));
    return Buffer(static_cast<fftw_complex *>(p));
}

// One complex transform of length n in a direction, shared by the threads (each runs
// it on buffers of its own).
class ComplexPlan {
public:
    ComplexPlan(std::size_t n, int sign) : in_(buffer(n)), out_(buffer(n))
    {
        // FFTW's planner is not thread-safe, so creating and destroying plans takes the shared
        // mutex; executing a plan needs no lock.
        std::lock_guard<std::mutex> lock(detail::fftwPlanMutex());
        plan_ = fftw_plan_dft_1d(int(n), in_.get(), out_.get(), sign, FFTW_ESTIMATE);
    }
    ~ComplexPlan()
    {
        std::lock_guard<std::mutex> lock(detail::fftwPlanMutex());
        fftw_destroy_plan(plan_);
    }
    ComplexPlan(const ComplexPlan &) = delete;
    ComplexPlan &operator=(const ComplexPlan &) = delete;
    // FFTW requires arrays aligned like those the plan was made with, and in and out must be
    // distinct as they were there; arrays from buffer() meet the alignment.
    void run(fftw_complex *in, fftw_complex *out) const { fftw_execute_dft(plan_, in, out); }

private:
    Buffer in_, out_;
    fftw_plan plan_;
};

constexpr double kPi = 3.14159265358979323846;

} // namespace

int superletOrder(std::size_t k, std::size_t n, const SuperletOrders &o)
{
    // With fewer than two frequencies the division by n - 1 below would be by zero.
    if (!o.adaptive || n < 2)
        return o.order_max;
    // Orders 1 to 30 over 5 frequencies: k = 1 gives 1 + lround(7.25) = 8.
    return o.order_min + int(std::lround(double(o.order_max - o.order_min) * double(k) / double(n - 1)));
}

std::vector<double> superlet(std::span<const double> x, double fs, std::span<const double> freqs,
                             const SuperletOrders &orders, const std::atomic<bool> *stop)
{
    if (x.empty())
        throw ValueError("the signal holds no samples");
    // Written as a negated comparison so that NaN is rejected too.
    if (!(fs > 0))
        throw ValueError("the sampling rate must be positive");
    if (orders.order_min < 1 || orders.order_max < 1 || !(orders.c1 > 0))
        throw ValueError("the orders and c1 must be at least 1");
    for (double f : freqs)
        if (!(f > 0))
            throw ValueError("the frequencies must be positive");
    const std::size_t n = x.size();
    std::size_t L = 1;
    // 1000 samples give L = 2048; the padding keeps the circular convolution from wrapping one end
    // of the signal directly onto the other.
    while (L < 2 * n)
        L *= 2;
    // The samples' spectrum, once.
    const ComplexPlan forward(L, FFTW_FORWARD), backward(L, FFTW_BACKWARD);
    Buffer spectrum = buffer(L);
    {
        Buffer in = buffer(L);
        for (std::size_t i = 0; i < L; ++i) {
            in[i][0] = i < n ? x[i] : 0.0;
            in[i][1] = 0.0;
        }
        forward.run(in.get(), spectrum.get());
    }
    std::vector<double> out = newArray(freqs.size() * n);
    parallelFor(freqs.size(), 1, [&](std::size_t begin, std::size_t end) {
        Buffer product = buffer(L), response = buffer(L);
        std::vector<double> logsum(n);
        for (std::size_t k = begin; k < end; ++k) {
            if (stop && stop->load(std::memory_order_relaxed))
                return;
            const double f = freqs[k];
            const int order = superletOrder(k, freqs.size(), orders);
            std::fill(logsum.begin(), logsum.end(), 0.0);
            for (int i = 1; i <= order; ++i) {
                // With c1 = 5 and f = 10, i = 1 gives sd = 0.1 s and s = 1.59 Hz; i = 2 doubles sd
                // and halves s.
                const double sd = orders.c1 * double(i) / (5.0 * f);
                const double s = 1.0 / (2.0 * kPi * sd);
                // The window is 0 (below the smallest double) beyond e = 745, so only the
                // bins of the band f ± sqrt(1490) s are filled.
                std::fill_n(&product[0][0], 2 * L, 0.0);
                const double reach = std::sqrt(2.0 * 745.0) * s + fs / double(L);
                auto fill = [&](std::ptrdiff_t first, std::ptrdiff_t last) {
                    for (std::ptrdiff_t b = std::max<std::ptrdiff_t>(first, 0);
                         b <= std::min<std::ptrdiff_t>(last, std::ptrdiff_t(L) - 1); ++b) {
                        // NumPy's fftfreq: 0 .. L/2 - 1, then -L/2 .. -1, times fs / L.
                        const double v = (std::size_t(b) < L / 2 ? double(b) : double(b) - double(L)) * fs / double(L);
                        const double e = (v - f) * (v - f) / (2.0 * s * s);
                        // A real sine has half its amplitude at -f, which the Gaussian largely
                        // drops, hence the factor 2.
                        const double w = e > 745.0 ? 0.0 : 2.0 * std::exp(-e);
                        product[b][0] = spectrum[b][0] * w;
                        product[b][1] = spectrum[b][1] * w;
                    }
                };
                const double perBin = double(L) / fs;
                fill(std::ptrdiff_t(std::floor((f - reach) * perBin)), std::min<std::ptrdiff_t>(std::ptrdiff_t(std::ceil((f + reach) * perBin)), std::ptrdiff_t(L / 2) - 1));
                // With L = fs = 1024, f = 10 and s = 1.59, f - reach is about -52.4, so bins 971
                // to 1023 are filled. Should the two ranges overlap, fill assigns the same values
                // again.
                if (f - reach < 0)   // the band reaches the negative frequencies
                    fill(std::ptrdiff_t(L) + std::ptrdiff_t(std::floor((f - reach) * perBin)), std::ptrdiff_t(L) - 1);
                // FFTW's backward transform is unscaled, hence the division by L below. A response
                // of exactly 0 adds minus infinity, which makes that point of the row 0.
                backward.run(product.get(), response.get());
                for (std::size_t t = 0; t < n; ++t)
                    logsum[t] += std::log(std::hypot(response[t][0], response[t][1]) / double(L));
            }
            double *row = out.data() + k * n;
            for (std::size_t t = 0; t < n; ++t)
                row[t] = std::exp(logsum[t] / double(order));
        }
    });
    return out;
}

} // namespace velmora::dsp
