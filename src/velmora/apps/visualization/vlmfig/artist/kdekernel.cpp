#include "velmora/apps/visualization/vlmfig/artist/kdekernel.h"

#include <cmath>

namespace velmora::vlmfig {

double kernelSum(const double *u, const double *v, std::size_t m, double ui, double vi)
{
    double sum = 0;
// clang cannot vectorise this reduction; gcc does (with -fopenmp-simd).
#ifndef __clang__
#pragma omp simd reduction(+ : sum)
#endif
    for (std::size_t j = 0; j < m; ++j) {
        const double du = u[j] - ui, dv = v[j] - vi;
        sum += std::exp(-0.5 * (du * du + dv * dv));
    }
    return sum;
}

} // namespace velmora::vlmfig
