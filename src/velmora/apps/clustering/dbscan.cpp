#include "velmora/apps/clustering/dbscan.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <atomic>
#include <cmath>

namespace velmora::clustering {

namespace {

constexpr std::size_t kChunk = 512;

// Union-find over core points that several threads unite at once: a root is the lowest
// index of its set, since a root is only ever linked under a lower one.
class ConcurrentSets {
public:
    explicit ConcurrentSets(std::size_t n) : parent_(n)
    {
        for (std::size_t i = 0; i < n; ++i) parent_[i].store(std::uint32_t(i), std::memory_order_relaxed);
    }
    std::uint32_t find(std::uint32_t x)
    {
        for (;;) {
            std::uint32_t p = parent_[x].load(std::memory_order_relaxed);
            if (p == x) return x;
            const std::uint32_t g = parent_[p].load(std::memory_order_relaxed);
            if (g != p) parent_[x].compare_exchange_weak(p, g, std::memory_order_relaxed);
            x = g;
        }
    }
    void unite(std::uint32_t a, std::uint32_t b)
    {
        for (;;) {
            a = find(a);
            b = find(b);
            if (a == b) return;
            if (a < b) std::swap(a, b);   // a, the higher root, goes under b
            std::uint32_t expected = a;
            if (parent_[a].compare_exchange_strong(expected, b, std::memory_order_relaxed)) return;
        }
    }

private:
    std::vector<std::atomic<std::uint32_t>> parent_;
};

} // namespace

std::vector<std::int32_t> dbscan(const Points &points, double eps, std::size_t minSamples, StopFlag stop)
{
    checkPoints(points, 1, "DBSCAN");
    if (!(eps > 0) || !std::isfinite(eps)) throw ValueError(engineText("eps must be a number above 0; got %1.").arg(eps));
    if (minSamples < 1) throw ValueError(engineText("min_samples must be a whole number of at least 1; got %1.").arg(minSamples));
    const std::size_t n = points.rows();
    const KdTree tree(points);
    stop.check();
    std::vector<char> core(n);
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        if (stop.raised()) return;
        for (std::size_t i = begin; i < end; ++i) core[i] = tree.countWithin(points.row(i), eps, minSamples) >= minSamples;
    });
    stop.check();
    ConcurrentSets sets(n);
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        if (stop.raised()) return;
        for (std::size_t i = begin; i < end; ++i) {
            if (!core[i]) continue;
            const std::uint32_t self = std::uint32_t(i);
            tree.within(points.row(i), eps, [&](std::size_t j, double) {
                if (j < i && core[j]) sets.unite(self, std::uint32_t(j));
            });
        }
    });
    stop.check();
    // Clusters numbered in the order of their lowest core point.
    std::vector<std::int32_t> clusterOfRoot(n, -1), labels(n, -1);
    std::int32_t clusters = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (core[i]) {
            const std::uint32_t root = sets.find(std::uint32_t(i));
            if (clusterOfRoot[root] < 0) clusterOfRoot[root] = clusters++;
            labels[i] = clusterOfRoot[root];
        }
    // A border point joins the earliest cluster among its core neighbours.
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (core[i]) continue;
            std::int32_t best = -1;
            tree.within(points.row(i), eps, [&](std::size_t j, double) {
                if (core[j] && (best < 0 || labels[j] < best)) best = labels[j];
            });
            labels[i] = best;
        }
    });
    return labels;
}

} // namespace velmora::clustering
