#pragma once
// The Gaussian kernel density of 2-D points evaluated at the points themselves, as
// scipy.stats.gaussian_kde(vstack([x, y]))(vstack([x, y])) gives it (Scott's
// bandwidth, n^(-1/6), which in two dimensions equals Silverman's).
//
// Exact to double precision and fast: kernels are summed in the whitened space over
// the neighbouring cells of a grid only, leaving out the terms below 1e-20 of the
// point's own kernel, which cannot change a sum of at least 1 by more than n * 1e-20;
// the points are split over up to four threads.
#include <vector>

namespace velmora::vlmfig {

// ValueError for x and y of unequal length, fewer than 3 points or points whose
// covariance is singular (all on one line).
std::vector<double> kdeAtPoints(const std::vector<double> &x, const std::vector<double> &y);

} // namespace velmora::vlmfig
