#pragma once
// Mean shift with a flat kernel, seeded at every point.
//
// From each point a mean moves to the mean of the points within bandwidth of it until
// it moves less than bandwidth / 1000 or maxIter moves were made. The means that had
// points around them are ordered by the number of those points (most first, then by
// their coordinates, the larger first), a mean within bandwidth of one kept before it
// is dropped, and every point is labelled with its nearest kept mean. This is
// scikit-learn's MeanShift with cluster_all on and no bin seeding. A bandwidth of 0
// (estimated so where most points coincide, as on constant data) groups the points
// that are equal, as the same steps do in exact arithmetic.
//
// estimateBandwidth is scikit-learn's estimate_bandwidth over all points: the mean
// over the points of the distance to their k-th nearest point (itself the first),
// k = quantile * rows (at least 1).
//
// Errors: ValueError for a bandwidth < 0, maxIter < 0, or when no mean had a point
// within bandwidth; Cancelled when stopped.
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <vector>

namespace velmora::clustering {

struct MeanShiftFit {
    std::vector<std::int32_t> labels;
    std::vector<double> centres;   // the kept means, rows x cols, in label order
    int nIter = 0;                 // the most moves any mean made
};

MeanShiftFit meanShift(const Points &points, double bandwidth, int maxIter = 300, StopFlag stop = {});

double estimateBandwidth(const Points &points, double quantile = 0.3, StopFlag stop = {});

} // namespace velmora::clustering
