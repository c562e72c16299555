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
// The same of float samples, read in place (each sample taken as a double).
Spectrum periodogram(std::span<const float> x, double fs = 1.0, std::string_view window = "boxcar",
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
// The values of an STFT map, in memory whose pages the worker threads fault in; each
// value is written once, by the thread that computes it.
class StftValues {
public:
    StftValues() = default;
    explicit StftValues(std::size_t n) : values_(preparedArray<std::complex<double>>(n)), n_(n) {}
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    std::complex<double> *data() { return values_.get(); }
    const std::complex<double> *data() const { return values_.get(); }
    std::complex<double> &operator[](std::size_t i) { return values_[i]; }
    const std::complex<double> &operator[](std::size_t i) const { return values_[i]; }
    const std::complex<double> *begin() const { return data(); }
    const std::complex<double> *end() const { return data() + n_; }
    const std::complex<double> &back() const { return values_[n_ - 1]; }

private:
    PreparedArray<std::complex<double>> values_;
    std::size_t n_ = 0;
};

struct StftResult {
    std::vector<double> f;                    // frequencies (rows of z)
    std::vector<double> t;                    // segment times (columns of z)
    StftValues z;                             // row-major, f.size() x t.size()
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
