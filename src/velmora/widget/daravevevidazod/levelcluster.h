#pragma once
// Level clustering of the event analysis.
//
// signal_cluster finds the current levels of one event: the current column of a
// (time, current) table is median-filtered (on a copy: the caller's table is left
// as it is), the rows are clustered by k-means (k-means++ seeding from a fixed seed,
// ten starts, so the same table always gives the same levels and numbering), levels
// closer than th / 2 are merged, and the result is a table of clusterNum rows
// (level, duration in ms) from the highest level down, padded with (0, 0) rows, with
// the cluster number of every row. No result when the clustering fails (fewer rows
// than clusters, a non-finite value) or a level or duration is exactly 0.
// dbscan_cluster labels the rows of a table by density after standardising its
// columns (-1: noise). Errors: ValueError for an even kernel or an fs of 0.
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace velmora::stepreply {

struct ClusterLevels {
    std::vector<std::array<double, 2>> levels;   // (level, duration ms), highest first
    std::vector<int> labels;                     // k-means cluster number of every row
};

// rows: row-major, two columns (time, current).
std::optional<ClusterLevels> signal_cluster(std::span<const double> rows, qint64 fs = 100000, qint64 clusterNum = 2,
                                            qint64 kernel_size = 51, double th = 5.0);

// rows: row-major with `cols` columns.
std::vector<int> dbscan_cluster(std::span<const double> rows, std::size_t cols, double eps = 0.2, qint64 min_sam = 10);

// k-means of row-major points (Lloyd from k-means++ seeds, n_init starts, the lowest
// inertia kept); empty when it cannot run (k < 1, fewer points than k, non-finite
// values). centres: k rows of `cols`.
struct KMeansFit {
    std::vector<int> labels;
    std::vector<double> centres;
};
std::optional<KMeansFit> kmeans(std::span<const double> rows, std::size_t cols, int k, unsigned seed = 0,
                                int n_init = 10, int max_iter = 300, double tol = 1e-4);

} // namespace velmora::stepreply
