#pragma once
// Window functions by name, as scipy.signal.get_window builds them: periodic
// ("fftbins", the default, for spectral analysis) or symmetric (filter design).
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::dsp {

// Window of nx points. Names (SciPy's and their short forms): boxcar, triang,
// parzen, bohman, blackman, nuttall, blackmanharris, flattop, bartlett, barthann,
// hamming, hann ("hanning" too), cosine, exponential, tukey, taylor, lanczos; with
// parameters: kaiser (beta), gaussian (std), general_gaussian (p, sig),
// general_cosine (a0, a1, ...), general_hamming (alpha), and tukey (alpha),
// exponential (tau). ValueError for an unknown name, a missing parameter, or a
// window whose design is not available here (chebwin, dpss, kaiser_bessel_derived).
std::vector<double> get_window(std::string_view name, std::size_t nx, bool fftbins = true);
std::vector<double> get_window(std::string_view name, std::span<const double> params, std::size_t nx,
                               bool fftbins = true);
// The same window written into out (its length out.size()), for callers that hold
// the memory already.
void get_window_into(std::string_view name, std::span<const double> params, std::span<double> out,
                     bool fftbins = true);

// The window names that need no parameter, for choice lists.
const std::vector<std::string> &window_names();

// The modified Bessel function of the first kind, order 0 (numpy.i0).
double bessel_i0(double x);

} // namespace velmora::dsp
