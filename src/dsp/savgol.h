#pragma once
// Savitzky-Golay smoothing and differentiation as scipy.signal.savgol_coeffs and
// savgol_filter compute them: a least-squares polynomial of degree `polyorder`
// fitted over a sliding window of `window_length` samples, applied as one
// convolution; the edges handled by extension ("mirror", "constant", "nearest",
// "wrap") or, in "interp" mode (the default), by the polynomial fitted to the first
// and last whole windows.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

enum class SavgolMode { Mirror, Constant, Nearest, Wrap, Interp };
// "mirror", "constant", "nearest", "wrap", "interp"; ValueError otherwise.
SavgolMode parseSavgolMode(std::string_view name);

// Filter coefficients. pos is the evaluation point within the window (default the
// centre); use "conv" gives them in convolution order, "dot" in window order.
std::vector<double> savgol_coeffs(int window_length, int polyorder, int deriv = 0, double delta = 1.0,
                                  std::optional<double> pos = {}, std::string_view use = "conv");

// The filtered signal (same length). ValueError for polyorder >= window_length, a
// window below 1 or above 10^6, a negative derivative order, and in "interp" mode a
// window longer than the signal.
std::vector<double> savgol_filter(std::span<const double> x, int window_length, int polyorder,
                                  int deriv = 0, double delta = 1.0, SavgolMode mode = SavgolMode::Interp,
                                  double cval = 0.0);
std::vector<double> savgol_filter(std::span<const float> x, int window_length, int polyorder,
                                  int deriv = 0, double delta = 1.0, SavgolMode mode = SavgolMode::Interp,
                                  double cval = 0.0);

// savgol_filter's values where the window lies inside the signal: out[k] = the sum over
// j < coeffs.size() of coeffs[j] * x[k + j] for k < count (x holds count +
// coeffs.size() - 1 values), coeffs from savgol_coeffs(..., "dot"), each sum from 0
// with the taps in order, as the filter sums them.
void savgol_dot(const double *x, std::size_t count, std::span<const double> coeffs, double *out);

} // namespace velmora::dsp
