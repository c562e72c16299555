#pragma once
// HDBSCAN: hierarchical density-based clusters (Campello, Moulavi and Sander, 2013)
// with the excess-of-mass selection.
//
// 1. The core distance of a point is the distance to its minSamples-th nearest point,
//    the point itself the first; the mutual reachability of two points is the largest
//    of their distance and their two core distances.
// 2. The minimum spanning tree of the mutual reachability graph, its edges taken in
//    ascending order (ties by their lower point, then their upper), is the
//    single-linkage hierarchy.
// 3. The hierarchy is condensed at minClusterSize: going down from the root at
//    lambda = 1 / distance, a split into two parts of at least minClusterSize makes two
//    new clusters; a smaller part falls out of its cluster point by point, and the
//    cluster goes on as the larger part (or ends when both parts are small).
// 4. The stability of a cluster is the sum over its points of the lambda at which
//    they left it less the lambda at which it was born. Leaves up, a cluster is
//    selected when its stability is at least that of its selected descendants; the
//    root is never selected.
// 5. A point takes the label of the selected cluster it falls out of, or of the
//    selected cluster above the one it falls out of; otherwise it is noise (-1).
//    Labels number the selected clusters in the order of their place in the condensed
//    tree.
//
// Errors: ValueError for minClusterSize < 2 or minSamples < 1; Cancelled when stopped.
#include "velmora/apps/clustering/points.h"

#include <cstdint>
#include <vector>

namespace velmora::clustering {

struct CondensedEdge {
    std::int64_t parent, child;   // clusters numbered from rows(); a child below rows() is a point
    double lambda;
    std::int64_t size;
};

struct HdbscanFit {
    std::vector<std::int32_t> labels;
    std::vector<CondensedEdge> condensed;
    std::vector<std::int64_t> selected;   // the selected clusters, ascending
};

// How the spanning tree is found: on the k-d tree (Boruvka's rounds), or over all pairs
// of points (Prim's, quadratic in the rows). Both give the same tree, so the same labels.
enum class HdbscanTree { KdTree, AllPairs };

HdbscanFit hdbscan(const Points &points, std::size_t minClusterSize, std::size_t minSamples, StopFlag stop = {},
                   HdbscanTree tree = HdbscanTree::KdTree);

} // namespace velmora::clustering
