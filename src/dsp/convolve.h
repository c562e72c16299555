#pragma once
// Discrete linear convolution as numpy.convolve computes it: "full" (n + m - 1
// values), "same" (max(n, m) values, centred on the full result) and "valid"
// (max(n, m) - min(n, m) + 1 values, where the shorter sequence lies wholly inside).
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

// ValueError for an empty input or an unknown mode.
std::vector<double> convolve(std::span<const double> a, std::span<const double> v, std::string_view mode = "full");

} // namespace velmora::dsp
