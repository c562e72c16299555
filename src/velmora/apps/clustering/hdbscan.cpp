#include "velmora/apps/clustering/hdbscan.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace velmora::clustering {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Edge {
    std::uint32_t a, b;   // a < b
    double weight;
};

struct Merge {
    std::int64_t left, right;
    double distance;
    std::int64_t size;
};

std::vector<double> coreDistances(const Points &x, std::size_t k)
{
    const std::size_t n = x.rows();
    const KdTree tree(x);
    std::vector<double> core(n);
    forChunks(n, 256, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<double> dist;
        for (std::size_t i = begin; i < end; ++i) {
            tree.nearest(x.row(i), k, dist);
            core[i] = dist.back();
        }
    });
    return core;
}

// Prim's algorithm on the complete mutual reachability graph.
std::vector<Edge> spanningTree(const Points &x, const std::vector<double> &core, StopFlag stop)
{
    const std::size_t n = x.rows(), d = x.cols;
    std::vector<double> best(n, kInf);
    std::vector<std::uint32_t> from(n, 0), open(n - 1);
    std::iota(open.begin(), open.end(), 1u);
    std::vector<Edge> edges;
    edges.reserve(n - 1);
    std::size_t current = 0;
    constexpr std::size_t kChunk = 4096;
    while (!open.empty()) {
        if (edges.size() % 256 == 0) stop.check();
        const double *p = x.row(current);
        const double cc = core[current];
        // Lower the best weight of every open point, and find the least one per chunk.
        const std::size_t chunks = chunkCount(open.size(), kChunk);
        std::vector<std::size_t> least(chunks);
        forChunks(open.size(), kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
            std::size_t arg = begin;
            for (std::size_t r = begin; r < end; ++r) {
                const std::uint32_t q = open[r];
                const double w = std::max({std::sqrt(sqdist(p, x.row(q), d)), cc, core[q]});
                if (w < best[q]) {
                    best[q] = w;
                    from[q] = std::uint32_t(current);
                }
                if (best[q] < best[open[arg]]) arg = r;
            }
            least[c] = arg;
        });
        std::size_t pick = least[0];
        for (std::size_t c = 1; c < chunks; ++c)
            if (best[open[least[c]]] < best[open[pick]]) pick = least[c];
        const std::uint32_t v = open[pick];
        edges.push_back(Edge{std::min(from[v], v), std::max(from[v], v), best[v]});
        open.erase(open.begin() + std::ptrdiff_t(pick));
        current = v;
    }
    return edges;
}

// The single-linkage merges of the sorted edges: merge i makes node n + i.
std::vector<Merge> singleLinkage(std::vector<Edge> edges, std::size_t n)
{
    std::sort(edges.begin(), edges.end(), [](const Edge &e, const Edge &f) {
        if (e.weight != f.weight) return e.weight < f.weight;
        if (e.a != f.a) return e.a < f.a;
        return e.b < f.b;
    });
    std::vector<std::int64_t> parent(2 * n - 1), size(2 * n - 1, 1);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](std::int64_t v) {
        std::int64_t r = v;
        while (parent[std::size_t(r)] != r) r = parent[std::size_t(r)];
        while (parent[std::size_t(v)] != r) {
            const std::int64_t next = parent[std::size_t(v)];
            parent[std::size_t(v)] = r;
            v = next;
        }
        return r;
    };
    std::vector<Merge> merges;
    merges.reserve(edges.size());
    for (const Edge &e : edges) {
        const std::int64_t ra = find(e.a), rb = find(e.b);
        const std::int64_t node = std::int64_t(n + merges.size());
        merges.push_back(Merge{ra, rb, e.weight, size[std::size_t(ra)] + size[std::size_t(rb)]});
        parent[std::size_t(ra)] = parent[std::size_t(rb)] = node;
        size[std::size_t(node)] = size[std::size_t(ra)] + size[std::size_t(rb)];
    }
    return merges;
}

// The nodes below `top`, level by level, the left part before the right.
std::vector<std::int64_t> below(const std::vector<Merge> &merges, std::int64_t top, std::int64_t n)
{
    std::vector<std::int64_t> out{top};
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] >= n) {
            const Merge &m = merges[std::size_t(out[i] - n)];
            out.push_back(m.left);
            out.push_back(m.right);
        }
    return out;
}

std::vector<CondensedEdge> condense(const std::vector<Merge> &merges, std::int64_t n, std::int64_t minSize)
{
    std::vector<CondensedEdge> rows;
    const std::int64_t root = n + std::int64_t(merges.size()) - 1;
    std::vector<std::int64_t> relabel(std::size_t(root + 1), 0);
    std::vector<char> ignore(std::size_t(root + 1), 0);
    relabel[std::size_t(root)] = n;
    std::int64_t next = n + 1;
    auto sizeOf = [&](std::int64_t node) { return node >= n ? merges[std::size_t(node - n)].size : std::int64_t(1); };
    auto fallOut = [&](std::int64_t cluster, std::int64_t part, double lambda) {
        for (std::int64_t sub : below(merges, part, n)) {
            if (sub < n) rows.push_back(CondensedEdge{cluster, sub, lambda, 1});
            ignore[std::size_t(sub)] = 1;
        }
    };
    for (std::int64_t node : below(merges, root, n)) {
        if (node < n || ignore[std::size_t(node)]) continue;
        const Merge &m = merges[std::size_t(node - n)];
        const double lambda = m.distance > 0 ? 1.0 / m.distance : kInf;
        const std::int64_t cluster = relabel[std::size_t(node)];
        const std::int64_t leftSize = sizeOf(m.left), rightSize = sizeOf(m.right);
        if (leftSize >= minSize && rightSize >= minSize) {
            relabel[std::size_t(m.left)] = next++;
            rows.push_back(CondensedEdge{cluster, relabel[std::size_t(m.left)], lambda, leftSize});
            relabel[std::size_t(m.right)] = next++;
            rows.push_back(CondensedEdge{cluster, relabel[std::size_t(m.right)], lambda, rightSize});
        } else if (leftSize < minSize && rightSize < minSize) {
            fallOut(cluster, m.left, lambda);
            fallOut(cluster, m.right, lambda);
        } else if (leftSize < minSize) {
            relabel[std::size_t(m.right)] = cluster;
            fallOut(cluster, m.left, lambda);
        } else {
            relabel[std::size_t(m.left)] = cluster;
            fallOut(cluster, m.right, lambda);
        }
    }
    return rows;
}

} // namespace

HdbscanFit hdbscan(const Points &points, std::size_t minClusterSize, std::size_t minSamples, StopFlag stop,
                   HdbscanTree tree)
{
    checkPoints(points, 1, "HDBSCAN");
    if (minClusterSize < 2)
        throw ValueError(engineText("min_cluster_size must be a whole number of at least 2; got %1.").arg(minClusterSize));
    if (minSamples < 1) throw ValueError(engineText("min_samples must be a whole number of at least 1; got %1.").arg(minSamples));
    const std::size_t n = points.rows();
    HdbscanFit fit;
    fit.labels.assign(n, -1);
    if (n < 2) return fit;
    const std::vector<double> core = coreDistances(points, std::min(minSamples, n));
    stop.check();
    const std::vector<Merge> merges = singleLinkage(spanningTree(points, core, stop), n);
    fit.condensed = condense(merges, std::int64_t(n), std::int64_t(minClusterSize));
    const std::int64_t rootCluster = std::int64_t(n);
    std::int64_t clusters = 1;
    for (const CondensedEdge &e : fit.condensed)
        if (e.child >= rootCluster) clusters = std::max(clusters, e.child - rootCluster + 1);
    // Births, stabilities and the parent of every cluster.
    std::vector<double> birth(std::size_t(clusters), 0.0), stability(std::size_t(clusters), 0.0);
    std::vector<std::int64_t> parentOf(std::size_t(clusters), -1);
    std::vector<std::vector<std::int64_t>> children;
    children.resize(std::size_t(clusters));
    for (const CondensedEdge &e : fit.condensed)
        if (e.child >= rootCluster) {
            birth[std::size_t(e.child - rootCluster)] = e.lambda;
            parentOf[std::size_t(e.child - rootCluster)] = e.parent - rootCluster;
            children[std::size_t(e.parent - rootCluster)].push_back(e.child - rootCluster);
        }
    for (const CondensedEdge &e : fit.condensed)
        stability[std::size_t(e.parent - rootCluster)] += (e.lambda - birth[std::size_t(e.parent - rootCluster)]) * double(e.size);
    // Excess of mass, leaves up; the root is left out.
    std::vector<char> selected(std::size_t(clusters), 0);
    for (std::int64_t c = clusters - 1; c >= 1; --c) {
        double sub = 0;
        for (std::int64_t child : children[std::size_t(c)]) sub += stability[std::size_t(child)];
        if (sub > stability[std::size_t(c)]) {
            stability[std::size_t(c)] = sub;
        } else {
            selected[std::size_t(c)] = 1;
            std::vector<std::int64_t> todo = children[std::size_t(c)];
            while (!todo.empty()) {
                const std::int64_t t = todo.back();
                todo.pop_back();
                selected[std::size_t(t)] = 0;
                todo.insert(todo.end(), children[std::size_t(t)].begin(), children[std::size_t(t)].end());
            }
        }
    }
    std::vector<std::int32_t> labelOf(std::size_t(clusters), -1);
    std::int32_t next = 0;
    for (std::int64_t c = 1; c < clusters; ++c)
        if (selected[std::size_t(c)]) {
            labelOf[std::size_t(c)] = next++;
            fit.selected.push_back(c + rootCluster);
        }
    for (const CondensedEdge &e : fit.condensed) {
        if (e.child >= rootCluster) continue;
        std::int64_t c = e.parent - rootCluster;
        while (c > 0 && !selected[std::size_t(c)]) c = parentOf[std::size_t(c)];
        fit.labels[std::size_t(e.child)] = c > 0 ? labelOf[std::size_t(c)] : -1;
    }
    return fit;
}

} // namespace velmora::clustering
