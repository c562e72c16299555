#pragma once
// Relative extrema as scipy.signal.argrelmax / argrelmin find them: positions whose
// value is strictly above (below) each of its `order` neighbours on both sides.
// mode "clip" clamps neighbours at the ends (so the end samples never count),
// "wrap" treats the signal as periodic.
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

std::vector<std::size_t> argrelmax(std::span<const double> data, int order = 1, std::string_view mode = "clip");
std::vector<std::size_t> argrelmin(std::span<const double> data, int order = 1, std::string_view mode = "clip");

} // namespace velmora::dsp
