#pragma once
// The inner sum of the kernel density: sum over j of exp(-((u[j] - ui)² + (v[j] - vi)²) / 2).
// Built with vectorised exponentials; its terms agree with exp to a few units in the
// last place.
#include <cstddef>

namespace velmora::vlmfig {
double kernelSum(const double *u, const double *v, std::size_t m, double ui, double vi);
} // namespace velmora::vlmfig
