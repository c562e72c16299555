#pragma once
// Scaling of numeric arrays (velmora.apps.preprocessing.normalization).
//
// Both functions work over all elements of an array of any shape and element type and
// return a new array of the same shape: float32 for a float32 array, float64 for every
// other type. Nothing is caught: a constant array (divisor zero) gives NaN everywhere,
// a NaN element makes every result NaN, an empty array raises ValueError (min/max of
// nothing) in normlization and gives an empty result in standardization.
#include "core/ndarray.h"

#include <vector>

namespace velmora {

// Min-max scaling: (data - min) / (max - min).
NdArray normlization(const NdArray &data);
std::vector<double> normlization(const std::vector<double> &data);

// z-scores: (data - mean) / std, the population standard deviation (divisor n).
NdArray standardization(const NdArray &data);
std::vector<double> standardization(const std::vector<double> &data);

} // namespace velmora
