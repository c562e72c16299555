#pragma once
// Median filter as scipy.signal.medfilt computes it on one-dimensional data: each
// output is the median of the `kernel_size` samples centred on it, with zeros
// beyond both ends. NaN counts as larger than every number (the order NumPy sorts in).
#include <span>
#include <vector>

namespace velmora::dsp {

// kernel_size must be odd, positive and at most 1000001 (ValueError otherwise); a
// kernel longer than the signal is allowed (more zero padding).
std::vector<double> medfilt(std::span<const double> x, int kernel_size = 3);
std::vector<double> medfilt(std::span<const float> x, int kernel_size = 3);

} // namespace velmora::dsp
