#pragma once
// DBSCAN: density-based clusters of the points within eps of one another.
//
// A point with at least minSamples points within eps (itself included) is a core
// point; core points within eps of each other share a cluster; a point that is not a
// core point joins the cluster of a core point within eps of it, the cluster found
// first when the clusters are numbered in the order of their lowest core point; any
// other point is noise (-1). These are scikit-learn's labels, numbering included.
//
// The neighbours are found on a grid of cells about eps wide for one to three columns,
// on a k-d tree otherwise (or where the grid would have too many cells along an axis);
// both give the same labels, which DbscanIndex::KdTree asks for.
//
// Errors: ValueError for eps <= 0 or minSamples < 1; Cancelled when stopped.
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <vector>

namespace velmora::clustering {

enum class DbscanIndex { Best, KdTree };

std::vector<std::int32_t> dbscan(const Points &points, double eps, std::size_t minSamples, StopFlag stop = {},
                                 DbscanIndex index = DbscanIndex::Best);

} // namespace velmora::clustering
