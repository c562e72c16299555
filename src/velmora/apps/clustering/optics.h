#pragma once
// OPTICS: the reachability ordering of the points, and the DBSCAN-like clusters it
// gives at a radius eps.
//
// The core distance of a point is the distance to its minSamples-th nearest point
// (itself the first), infinite beyond maxEps. From the first point on, the next point
// is the unprocessed one of least reachability (the lowest index among equal ones,
// infinite ones included); a processed core point lowers the reachability of the
// unprocessed points within maxEps to max(distance, its core distance). Distances are
// rounded to 15 decimals before they are compared, as scikit-learn rounds them, so
// equal reachabilities are ties there too; points given in units of 2^unit (a power of
// two the caller divided them by) are rounded in those units.
//
// Errors: ValueError for minSamples < 2 or above the number of points, maxEps <= 0,
// eps < 0; Cancelled when stopped.
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace velmora::clustering {

struct OpticsGraph {
    std::vector<std::int64_t> ordering;
    std::vector<double> coreDistances;
    std::vector<double> reachability;    // infinite for the first point of every run
    std::vector<std::int64_t> predecessor;   // -1 where none
};

OpticsGraph opticsGraph(const Points &points, std::size_t minSamples,
                        double maxEps = std::numeric_limits<double>::infinity(), StopFlag stop = {}, int unit = 0);

// The clusters at eps: a new cluster starts at every point in the ordering whose
// reachability exceeds eps and whose core distance does not; points beyond eps on both
// counts are noise (-1).
std::vector<std::int32_t> opticsDbscanLabels(const OpticsGraph &graph, double eps);

} // namespace velmora::clustering
