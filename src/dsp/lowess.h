#pragma once
// LOWESS smoothing as statsmodels' lowess computes it: at each point a weighted
// straight-line fit over its frac * n nearest neighbours (tricube weights), followed
// by `it` robustifying passes with bisquare weights of the residuals scaled by six
// median absolute residuals. Points within `delta` of the last fitted point are
// interpolated linearly instead of fitted.
#include <span>
#include <vector>

namespace velmora::dsp {

struct LowessResult {
    std::vector<double> x;      // the independent values sorted ascending
    std::vector<double> y;      // fitted values at those x
};

// Fitted values for endog (dependent) against exog (independent), one per input
// sample in input order (statsmodels' return_sorted=False). Pairs with a NaN or an
// infinity are left out of the fits and get NaN. ValueError when the lengths differ or frac is
// not positive.
std::vector<double> lowess(std::span<const double> endog, std::span<const double> exog,
                           double frac = 2.0 / 3.0, int it = 3, double delta = 0.0);

// The sorted form (return_sorted=True): valid pairs sorted by x with their fits.
LowessResult lowess_sorted(std::span<const double> endog, std::span<const double> exog,
                           double frac = 2.0 / 3.0, int it = 3, double delta = 0.0);

} // namespace velmora::dsp
