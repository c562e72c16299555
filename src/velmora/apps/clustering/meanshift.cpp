/*
 * Finds cluster centres by letting a mean climb from each point towards denser ground, then merges
 * the means that end close together and labels the points by the nearest survivor. meanShift
 * checks its settings, hands a bandwidth of 0 to equalPoints, and otherwise runs the climbs in
 * parallel and the merging on one thread. Workers write only the slots of their own rows, so the
 * move counter is the one value they contend for. estimateBandwidth runs separately, and its
 * result, which may be 0, can serve as the bandwidth.
 */
#include "velmora/apps/clustering/meanshift.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>

namespace velmora::clustering {

namespace {

// Mean shift with a bandwidth of 0 (what estimateBandwidth gives where most points
// coincide, constant data among them): a mean only has the points equal to its seed
// around it and stays there, so the clusters are the distinct points, the most
// frequent first (then the larger coordinates), each point in its own. Computed
// exactly: a mean of equal values taken by sums may move by a rounding error, and
// then nothing is within 0 of it.
MeanShiftFit equalPoints(const Points &points, StopFlag stop)
{
    const std::size_t n = points.rows(), d = points.cols;
    std::map<std::vector<double>, std::size_t> count;
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 4096 == 0) stop.check();
        // Keys compare by value, so 0.0 and -0.0 fall into one group, which keeps the coordinates
        // met first.
        ++count[std::vector<double>(points.row(i), points.row(i) + d)];
    }
    std::vector<std::pair<std::vector<double>, std::size_t>> sorted(count.begin(), count.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first > b.first;
    });
    std::map<std::vector<double>, std::int32_t> label;
    MeanShiftFit fit;
    for (std::size_t c = 0; c < sorted.size(); ++c) {
        // The position in sorted is both the label and the centre's row: points 5, 5, 2 give
        // centres 5, 2 and labels 0, 0, 1.
        label[sorted[c].first] = std::int32_t(c);
        fit.centres.insert(fit.centres.end(), sorted[c].first.begin(), sorted[c].first.end());
    }
    fit.labels.resize(n);
    for (std::size_t i = 0; i < n; ++i) fit.labels[i] = label.at(std::vector<double>(points.row(i), points.row(i) + d));
    return fit;
}

} // namespace

MeanShiftFit meanShift(const Points &points, double bandwidth, int maxIter, StopFlag stop)
{
    checkPoints(points, 1, "MeanShift");
    // Written as a negated test so that NaN is rejected too.
    if (!(bandwidth >= 0) || !std::isfinite(bandwidth))
        throw ValueError(engineText("bandwidth must be a number of at least 0; got %1.").arg(bandwidth));
    if (maxIter < 0) throw ValueError(engineText("max_iter must be a whole number of at least 0; got %1.").arg(maxIter));
    const std::size_t n = points.rows(), d = points.cols;
    // Must precede the climb: stopShift would be 0, and no shift is less than that.
    if (bandwidth == 0) return equalPoints(points, stop);
    const KdTree tree(points);
    const double stopShift = 1e-3 * bandwidth;
    // Each seed's final mean and the number of points within bandwidth of it.
    std::vector<double> means(n * d);
    std::vector<std::size_t> within(n);
    std::atomic<int> most{0};
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<double> sum(d), mean(d), old(d);
        for (std::size_t s = begin; s < end; ++s) {
            if (stop.raised()) return;
            std::copy_n(points.row(s), d, mean.data());
            int moves = 0;
            std::size_t count = 0;
            for (;;) {
                count = tree.sumWithin(mean.data(), bandwidth, sum.data());
                // An empty window leaves nothing to divide by; the count of 0 later excludes this
                // seed.
                if (count == 0) break;
                old = mean;
                for (std::size_t k = 0; k < d; ++k) mean[k] = sum[k] / double(count);
                // The mean is updated before this test, so the last update is kept but not
                // counted: with maxIter 0 a mean is still averaged once and reports 0 moves.
                if (std::sqrt(sqdist(mean.data(), old.data(), d)) < stopShift || moves == maxIter) break;
                ++moves;
            }
            std::copy(mean.begin(), mean.end(), means.begin() + std::ptrdiff_t(s * d));
            within[s] = count;
            int seen = most.load();
            // A failed exchange reloads seen, so the loop ends once the stored maximum is at least
            // moves.
            while (moves > seen && !most.compare_exchange_weak(seen, moves)) {
            }
        }
    });
    // Stopped workers leave slots unfilled, so this must come before means and within are read.
    stop.check();
    // Equal means are one; the most populated first, then the larger coordinates.
    std::map<std::vector<double>, std::size_t> intensity;
    // Assigns rather than adds: three seeds ending on the same mean with 40 points count as 40,
    // not 120.
    for (std::size_t s = 0; s < n; ++s)
        if (within[s]) intensity[std::vector<double>(means.begin() + std::ptrdiff_t(s * d), means.begin() + std::ptrdiff_t((s + 1) * d))] = within[s];
    if (intensity.empty())
        throw ValueError(engineText("No point was within bandwidth=%1 of any seed. Try a larger bandwidth.").arg(bandwidth));
    std::vector<std::pair<std::vector<double>, std::size_t>> sorted(intensity.begin(), intensity.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first > b.first;
    });
    std::vector<double> ordered;
    for (const auto &e : sorted) ordered.insert(ordered.end(), e.first.begin(), e.first.end());
    const Points candidates(ordered, d);
    const KdTree near(candidates);
    std::vector<char> unique(sorted.size(), 1);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (!unique[i]) continue;
        // The search also finds candidate i itself, hence the reset below. Dropped means suppress
        // nothing: with bandwidth 2 and means ordered 0, 1.5, 3, the 0 drops 1.5 and 3 stays.
        near.within(candidates.row(i), bandwidth, [&](std::size_t j, double) { unique[j] = 0; });
        unique[i] = 1;
    }
    MeanShiftFit fit;
    fit.nIter = most.load();
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (unique[i]) fit.centres.insert(fit.centres.end(), candidates.row(i), candidates.row(i) + d);
    const Points kept(fit.centres, d);
    const KdTree keptTree(kept);
    fit.labels.resize(n);
    forChunks(n, 1024, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fit.labels[i] = std::int32_t(keptTree.nearestIndex(points.row(i)));
    });
    return fit;
}

double estimateBandwidth(const Points &points, double quantile, StopFlag stop)
{
    checkPoints(points, 1, "estimate_bandwidth");
    if (!(quantile >= 0 && quantile <= 1)) throw ValueError(engineText("quantile must lie between 0 and 1."));
    const std::size_t n = points.rows();
    // The product is truncated: 10 rows at 0.25 give k = 2. A quantile of 0 gives k = 1.
    const std::size_t k = std::max<std::size_t>(1, std::size_t(double(n) * quantile));
    const KdTree tree(points);
    std::vector<double> farthest(n);
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<double> dist;
        for (std::size_t i = begin; i < end; ++i) {
            if (stop.raised()) return;
            tree.nearest(points.row(i), k, dist);
            farthest[i] = dist.back();
        }
    });
    stop.check();
    // Summing in row order after the parallel part keeps the rounding independent of thread
    // timing.
    return std::accumulate(farthest.begin(), farthest.end(), 0.0) / double(n);
}

} // namespace velmora::clustering
