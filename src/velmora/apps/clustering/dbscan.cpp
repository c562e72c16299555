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
    // The passes go through the points in tree order, neighbours after neighbours.
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        if (stop.raised()) return;
        for (std::size_t p = begin; p < end; ++p)
            core[tree.indexAt(std::uint32_t(p))] = tree.countWithin(tree.pointAt(std::uint32_t(p)), eps, minSamples) >= minSamples;
    });
    stop.check();
    // Nodes no wider than eps hold points that are all neighbours of each other: their
    // core points form one set at once, and a core point within eps of such a whole
    // node joins that set through one of them (rep).
    const std::size_t nodes = tree.nodeCount();
    const double eps2 = eps * eps;
    std::vector<char> narrow(nodes);
    std::vector<std::int64_t> rep(nodes, -1);
    for (std::size_t id = nodes; id-- > 0;) {
        narrow[id] = tree.spread(id) <= eps2;
        const auto [left, right] = tree.children(id);
        if (left >= 0) {
            rep[id] = rep[std::size_t(left)] >= 0 ? rep[std::size_t(left)] : rep[std::size_t(right)];
            continue;
        }
        const auto [begin, end] = tree.nodeRange(id);
        for (std::uint32_t p = begin; p < end && rep[id] < 0; ++p)
            if (core[tree.indexAt(p)]) rep[id] = std::int64_t(tree.indexAt(p));
    }
    ConcurrentSets sets(n);
    std::vector<std::size_t> widest;   // the narrow nodes whose parent is not narrow
    {
        std::vector<std::size_t> todo{0};
        while (!todo.empty()) {
            const std::size_t id = todo.back();
            todo.pop_back();
            if (narrow[id]) {
                widest.push_back(id);
                continue;
            }
            const auto [left, right] = tree.children(id);
            if (left >= 0) todo.insert(todo.end(), {std::size_t(left), std::size_t(right)});
        }
    }
    forChunks(widest.size(), 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t w = begin; w < end; ++w) {
            const std::size_t id = widest[w];
            if (rep[id] < 0) continue;
            const auto [from, to] = tree.nodeRange(id);
            for (std::uint32_t p = from; p < to; ++p)
                if (core[tree.indexAt(p)]) sets.unite(std::uint32_t(rep[id]), std::uint32_t(tree.indexAt(p)));
        }
    });
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        if (stop.raised()) return;
        for (std::size_t p = begin; p < end; ++p) {
            const std::size_t i = tree.indexAt(std::uint32_t(p));
            if (!core[i]) continue;
            const std::uint32_t self = std::uint32_t(i);
            tree.ball(
                tree.pointAt(std::uint32_t(p)), eps,
                [&](std::size_t id) {
                    if (!narrow[id]) return KdTree::Walk::Into;
                    if (rep[id] >= 0) sets.unite(self, std::uint32_t(rep[id]));
                    return KdTree::Walk::Next;
                },
                [&](std::uint32_t p, double) {
                    const std::size_t j = tree.indexAt(p);
                    if (j < i && core[j]) sets.unite(self, std::uint32_t(j));
                    return true;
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
    // A border point joins the earliest cluster among its core neighbours; a whole node
    // within eps gives its earliest cluster at once.
    std::vector<std::int32_t> earliest(nodes, -1);
    auto earlier = [](std::int32_t a, std::int32_t b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); };
    for (std::size_t id = nodes; id-- > 0;) {
        const auto [left, right] = tree.children(id);
        if (left >= 0) {
            earliest[id] = earlier(earliest[std::size_t(left)], earliest[std::size_t(right)]);
            continue;
        }
        const auto [begin, end] = tree.nodeRange(id);
        for (std::uint32_t p = begin; p < end; ++p) earliest[id] = earlier(earliest[id], labels[tree.indexAt(p)]);
    }
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const std::size_t i = tree.indexAt(std::uint32_t(p));
            if (core[i]) continue;
            std::int32_t best = -1;
            tree.ball(
                tree.pointAt(std::uint32_t(p)), eps,
                [&](std::size_t id) {
                    best = earlier(best, earliest[id]);
                    return KdTree::Walk::Next;
                },
                [&](std::uint32_t p, double) {
                    const std::size_t j = tree.indexAt(p);
                    if (core[j]) best = earlier(best, labels[j]);
                    return true;
                });
            labels[i] = best;
        }
    });
    return labels;
}

} // namespace velmora::clustering
