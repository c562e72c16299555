#pragma once
// Spectral estimates as scipy.signal computes them: detrend, periodogram, Welch's
// averaged periodogram, the short-time Fourier transform, and Fourier resampling.
// Transforms run on FFTW.
#include "dsp/parallel.h"

#include <algorithm>
#include <complex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::dsp {

enum class Detrend { None, Constant, Linear };
// "constant", "linear", or "none"/"false"/"" for none; ValueError otherwise.
Detrend parseDetrend(std::string_view name);
enum class Scaling { Density, Spectrum };
// "density" ("psd" too) or "spectrum"; ValueError otherwise.
Scaling parseScaling(std::string_view name);
enum class Average { Mean, Median };

// Removes the mean (constant) or the least-squares line (linear).
std::vector<double> detrend(std::span<const double> x, Detrend type = Detrend::Linear);

struct Spectrum {
    std::vector<double> f;     // frequencies
    std::vector<double> pxx;   // power spectral density or power spectrum
};

// One segment over the whole trace (nfft cuts or zero-pads it), windowed by name.
Spectrum periodogram(std::span<const double> x, double fs = 1.0, std::string_view window = "boxcar",
                     std::optional<std::size_t> nfft = {}, Detrend detrend = Detrend::Constant,
                     bool return_onesided = true, Scaling scaling = Scaling::Density);

// Averaged modified periodograms of overlapping segments (nperseg default 256, cut
// to the trace length; noverlap default nperseg / 2).
Spectrum welch(std::span<const double> x, double fs = 1.0, std::string_view window = "hann",
               std::optional<std::size_t> nperseg = {}, std::optional<std::size_t> noverlap = {},
               std::optional<std::size_t> nfft = {}, Detrend detrend = Detrend::Constant,
               bool return_onesided = true, Scaling scaling = Scaling::Density,
               Average average = Average::Mean);
// The same with an explicit window (its length is the segment length).
Spectrum welch(std::span<const double> x, double fs, std::span<const double> window,
               std::optional<std::size_t> noverlap = {}, std::optional<std::size_t> nfft = {},
               Detrend detrend = Detrend::Constant, bool return_onesided = true,
               Scaling scaling = Scaling::Density, Average average = Average::Mean);

// Boundary extension of the STFT: "zeros" (default), "even", "odd", "constant", or
// none (empty text or "none").
// The allocator of a transform's result: its pages are faulted in on the worker threads
// (as newArray's are) and a resize leaves the values for the transform to write, so a
// long map costs no pass of zeros on the calling thread.
template <class T>
struct PreparedAllocator {
    using value_type = T;
    PreparedAllocator() = default;
    template <class U>
    PreparedAllocator(const PreparedAllocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(detail::allocatePrepared(std::max<std::size_t>(n, 1) * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { detail::releasePrepared(p); }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        if constexpr (sizeof...(Args) > 0)
            ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PreparedAllocator &, const PreparedAllocator &) noexcept { return true; }
};
using ComplexArray = std::vector<std::complex<double>, PreparedAllocator<std::complex<double>>>;

struct StftResult {
    std::vector<double> f;                    // frequencies (rows of z)
    std::vector<double> t;                    // segment times (columns of z)
    ComplexArray z;                           // row-major, f.size() x t.size()
    std::complex<double> at(std::size_t fi, std::size_t ti) const { return z[fi * t.size() + ti]; }
};
StftResult stft(std::span<const double> x, double fs = 1.0, std::string_view window = "hann",
                std::size_t nperseg = 256, std::optional<std::size_t> noverlap = {},
                std::optional<std::size_t> nfft = {}, Detrend detrend = Detrend::None,
                bool return_onesided = true, std::string_view boundary = "zeros", bool padded = true,
                Scaling scaling = Scaling::Spectrum);

// Fourier-method resampling to num samples (scipy.signal.resample).
std::vector<double> resample(std::span<const double> x, std::size_t num);

} // namespace velmora::dsp
