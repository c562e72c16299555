// Convolutions of the smoothing steps: direct for short kernels, through FFTW for long
// ones (the mollifier of derpsalsa spans N/100 points and is applied 16 times).
#include "baseline/detail.h"
#include "dsp/fftwlock.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <mutex>

namespace velmora::baseline::detail {

namespace {

// FFTW's planner is not thread-safe, and the signal kit plans on other threads at the
// same time (spectra, superlets): one lock for every plan made or destroyed in the
// process, the kit's.
std::mutex &plannerMutex() { return dsp::detail::fftwPlanMutex(); }

size_t goodSize(size_t n)
{
    // smallest 2^a 3^b 5^c >= n
    size_t best = 1;
    while (best < n) best <<= 1;
    for (size_t p5 = 1; p5 < best; p5 *= 5)
        for (size_t p3 = p5; p3 < best; p3 *= 3) {
            size_t v = p3;
            while (v < n) v <<= 1;
            if (v < best) best = v;
        }
    return best;
}

// Linear convolution of y with `times` copies of kernel (odd length, centred), the
// 'same' part. The input is taken as zero outside.
Vec fftConvolve(Span y, Span kernel, int times, size_t reach)
{
    const size_t n = y.size();
    const size_t h = kernel.size() / 2;
    // total: the half support of the repeated kernel that is kept apart from wrapping
    const size_t total = std::min(h * size_t(times), reach);
    const size_t len = goodSize(n + 2 * total + 1);
    const size_t nc = len / 2 + 1;

    double *in = fftw_alloc_real(len);
    fftw_complex *spectrum = fftw_alloc_complex(nc);
    fftw_complex *kernelSpectrum = fftw_alloc_complex(nc);
    fftw_plan fwd, fwdK, inv;
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        fwd = fftw_plan_dft_r2c_1d(int(len), in, spectrum, FFTW_ESTIMATE);
        fwdK = fftw_plan_dft_r2c_1d(int(len), in, kernelSpectrum, FFTW_ESTIMATE);
        inv = fftw_plan_dft_c2r_1d(int(len), spectrum, in, FFTW_ESTIMATE);
    }
    std::fill(in, in + len, 0.0);
    for (size_t i = 0; i < kernel.size(); ++i) in[i] = kernel[i];
    fftw_execute(fwdK);
    std::fill(in, in + len, 0.0);
    for (size_t i = 0; i < n; ++i) in[i] = y[i];
    fftw_execute(fwd);
    for (size_t i = 0; i < nc; ++i) {
        std::complex<double> k(kernelSpectrum[i][0], kernelSpectrum[i][1]);
        std::complex<double> kp = std::pow(k, times);
        std::complex<double> s(spectrum[i][0], spectrum[i][1]);
        s *= kp;
        spectrum[i][0] = s.real();
        spectrum[i][1] = s.imag();
    }
    fftw_execute(inv);
    Vec out(n);
    const double scale = 1.0 / double(len);
    // the centre of the repeated kernel sits at h * times (taken round the circle)
    const size_t centre = (h * size_t(times)) % len;
    for (size_t i = 0; i < n; ++i) out[i] = in[(i + centre) % len] * scale;
    {
        std::lock_guard<std::mutex> lock(plannerMutex());
        fftw_destroy_plan(fwd);
        fftw_destroy_plan(fwdK);
        fftw_destroy_plan(inv);
    }
    fftw_free(in);
    fftw_free(spectrum);
    fftw_free(kernelSpectrum);
    return out;
}

Vec directConvolve(Span y, Span kernel)
{
    const size_t n = y.size();
    const std::ptrdiff_t h = std::ptrdiff_t(kernel.size() / 2);
    Vec out(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::ptrdiff_t k = -h; k <= h; ++k) {
            const std::ptrdiff_t j = std::ptrdiff_t(i) - k;
            if (j >= 0 && j < std::ptrdiff_t(n)) s += kernel[size_t(k + h)] * y[size_t(j)];
        }
        out[i] = s;
    }
    return out;
}

} // namespace

Vec convolveSame(Span y, Span kernel)
{
    if (kernel.size() <= kDirectConvolution || y.size() <= kDirectConvolution)
        return directConvolve(y, kernel);
    return fftConvolve(y, kernel, 1, kernel.size() / 2);
}

Vec convolveRepeated(Span y, Span kernel, int times)
{
    if (times <= 0 || y.empty()) return Vec(y.begin(), y.end());
    const size_t h = kernel.size() / 2;
    if (kernel.size() <= kDirectConvolution && times <= 4) {
        // extend by edge values so that each pass sees no zeros
        const size_t ext = h * size_t(times);
        Vec e(y.size() + 2 * ext);
        for (size_t i = 0; i < ext; ++i) { e[i] = y.front(); e[e.size() - 1 - i] = y.back(); }
        std::copy(y.begin(), y.end(), e.begin() + std::ptrdiff_t(ext));
        for (int t = 0; t < times; ++t) e = directConvolve(e, kernel);
        return Vec(e.begin() + std::ptrdiff_t(ext), e.begin() + std::ptrdiff_t(ext + y.size()));
    }
    // The repeated kernel spreads like a Gaussian of sqrt(times) times its width; past
    // a few of those widths (or a few trace lengths) its weight is nil, which bounds the
    // extension however many times the kernel is applied.
    size_t ext = std::min(h * size_t(times), size_t(double(h) * (1.0 + 3.0 * std::sqrt(double(times)))));
    ext = std::min(ext, 4 * y.size() + h);
    Vec e(y.size() + 2 * ext);
    for (size_t i = 0; i < ext; ++i) { e[i] = y.front(); e[e.size() - 1 - i] = y.back(); }
    std::copy(y.begin(), y.end(), e.begin() + std::ptrdiff_t(ext));
    const Vec c = fftConvolve(e, kernel, times, ext);
    return Vec(c.begin() + std::ptrdiff_t(ext), c.begin() + std::ptrdiff_t(ext + y.size()));
}

} // namespace velmora::baseline::detail
