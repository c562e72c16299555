#pragma once
// Discrete wavelet transform as PyWavelets computes it: the built-in discrete
// wavelets (haar, db1-db38, sym2-sym20, coif1-coif17, bior/rbio, dmey) with their
// filter banks, the nine signal-extension modes, single-level dwt/idwt, multilevel
// wavedec/waverec with PyWavelets' coefficient lengths, and coefficient thresholding.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dsp {

struct Wavelet {
    std::string name;           // "db4"
    std::string family;         // short family name: "db"
    bool orthogonal = false;
    std::vector<double> dec_lo, dec_hi, rec_lo, rec_hi;
    int dec_len() const { return int(dec_lo.size()); }
    int rec_len() const { return int(rec_lo.size()); }
};

// The wavelet of that name; ValueError for a name that is not a built-in discrete
// wavelet (continuous wavelets have no filter bank).
const Wavelet &wavelet(std::string_view name);
// Every discrete wavelet name, in PyWavelets' order (wavelist(kind="discrete")).
const std::vector<std::string> &wavelist();

enum class ExtensionMode { Zero, Constant, Symmetric, Periodic, Smooth, Periodization, Reflect,
                           Antisymmetric, Antireflect };
// The mode names in PyWavelets' order (Modes.modes).
const std::vector<std::string> &extension_modes();
// Name to mode; ValueError otherwise.
ExtensionMode parseExtensionMode(std::string_view name);

// Deepest useful level: floor(log2(data_len / (filter_len - 1))), 0 for short data.
int dwt_max_level(std::size_t data_len, int filter_len);
// Coefficients per band of one level: ceil(n/2) for periodization, else
// floor((n + filter_len - 1) / 2).
std::size_t dwt_coeff_len(std::size_t data_len, int filter_len, ExtensionMode mode);

struct DwtBands {
    std::vector<double> cA, cD;
};
DwtBands dwt(std::span<const double> x, const Wavelet &w, ExtensionMode mode = ExtensionMode::Symmetric);
DwtBands dwt(std::span<const float> x, const Wavelet &w, ExtensionMode mode = ExtensionMode::Symmetric);
// Single-level reconstruction; an empty band stands for zeros (not both). Both bands
// must have one length. Result length 2n - filter_len + 2 (2n for periodization).
std::vector<double> idwt(std::span<const double> cA, std::span<const double> cD, const Wavelet &w,
                         ExtensionMode mode = ExtensionMode::Symmetric);

// dwt and idwt into the caller's arrays, which must have the bands' length
// (dwt_coeff_len) and the reconstruction's (idwt_len), ValueError otherwise: the same
// values, with no array made (and none zeroed) for them.
void dwt_into(std::span<const double> x, const Wavelet &w, ExtensionMode mode, std::span<double> cA,
              std::span<double> cD);
void dwt_into(std::span<const float> x, const Wavelet &w, ExtensionMode mode, std::span<double> cA,
              std::span<double> cD);
std::size_t idwt_len(std::span<const double> cA, std::span<const double> cD, const Wavelet &w,
                     ExtensionMode mode = ExtensionMode::Symmetric);
void idwt_into(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode,
               std::span<double> out);

// [cA_level, cD_level, ..., cD_1]. level none: dwt_max_level. A negative level is a
// ValueError; a level above the maximum is allowed (every band then feels the
// boundary), up to 1000.
std::vector<std::vector<double>> wavedec(std::span<const double> x, const Wavelet &w,
                                         ExtensionMode mode = ExtensionMode::Symmetric,
                                         std::optional<int> level = {});
std::vector<std::vector<double>> wavedec(std::span<const float> x, const Wavelet &w,
                                         ExtensionMode mode = ExtensionMode::Symmetric,
                                         std::optional<int> level = {});
// Inverse of wavedec; an approximation one longer than the next detail is cut.
std::vector<double> waverec(const std::vector<std::vector<double>> &coeffs, const Wavelet &w,
                            ExtensionMode mode = ExtensionMode::Symmetric);

enum class ThresholdMode { Soft, Hard, Garrote, Greater, Less };
// "soft", "hard", "garrote", "greater", "less"; ValueError otherwise.
ThresholdMode parseThresholdMode(std::string_view name);
// pywt.threshold: values below the threshold (in magnitude for soft/hard/garrote)
// become `substitute`; soft shrinks the rest toward 0 by `value`, garrote by value^2/x.
std::vector<double> threshold(std::span<const double> data, double value,
                              ThresholdMode mode = ThresholdMode::Soft, double substitute = 0.0);

namespace detail {
// For tests: run the filter kernels with vectors of 2 (SSE2), 4 (AVX2) or 8 (AVX-512)
// lanes, or the widest below that the processor has; returns the lanes in use. The
// widest the processor has is chosen at start.
int useWaveletKernels(int lanes);
} // namespace detail

} // namespace velmora::dsp
