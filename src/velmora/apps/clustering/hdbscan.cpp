/*
 * Groups points into density-based clusters by cutting a tree of merges. hdbscan() takes a core
 * distance per point from the k-d tree, builds the minimum spanning tree of the mutual
 * reachability graph with primTree or boruvkaTree, and frees the k-d tree. singleLinkage turns the
 * sorted edges into a binary merge tree, and condense keeps just the splits whose two sides are
 * both big enough. hdbscan() then scores the condensed clusters, picks a set in which none
 * contains another, and labels each point by its nearest picked ancestor. Node numbers carry
 * meaning throughout: values below n are points, values from n up are merges or condensed
 * clusters.
 */
#include "velmora/apps/clustering/hdbscan.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace velmora::clustering {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// An edge between two rows of the points, weighted by mutual reachability. Keeping a below b gives
// an edge the same form from whichever end it was found, which edgeBefore and the duplicate test
// in boruvkaTree rely on.
struct Edge {
    std::uint32_t a, b;   // a < b
    double weight;
};

// One step of the linkage. left and right are node numbers: a value below n is a single point, and
// n + i is the result of merge i. size counts the points under both sides.
struct Merge {
    std::int64_t left, right;
    double distance;
    std::int64_t size;
};

// The core distance of a point is the last of the k distances returned by the tree. The query is a
// row of the same points the tree was built on, so the point itself is among the candidates. The
// caller keeps k between 1 and n.
std::vector<double> coreDistances(const Points &x, const KdTree &tree, std::size_t k)
{
    const std::size_t n = x.rows();
    std::vector<double> core(n);
    forChunks(n, 256, [&](std::size_t, std::size_t begin, std::size_t end) {
        // The buffer belongs to one chunk, so it is reused from point to point without being
        // shared between threads.
        std::vector<double> dist;
        for (std::size_t i = begin; i < end; ++i) {
            tree.nearest(x.row(i), k, dist);
            core[i] = dist.back();
        }
    });
    return core;
}

// The spanning tree is the one of least weight under a strict order of the edges:
// weight, then lower point, then upper point. Ties of weight are common (a mutual
// reachability is often a core distance), and with a strict order the tree is unique,
// so Prim's and Boruvka's give the same edges. Among edges to one point q of equal
// weight, the one from the lower other point comes first.
bool edgeBefore(double w, std::uint32_t a, std::uint32_t b, double w2, std::uint32_t a2, std::uint32_t b2)
{
    if (w != w2) return w < w2;
    if (a != a2) return a < a2;
    return b < b2;
}

// Prim's algorithm on the complete mutual reachability graph: quadratic in the rows.
std::vector<Edge> primTree(const Points &x, const std::vector<double> &core, StopFlag stop)
{
    const std::size_t n = x.rows(), d = x.cols;
    // best[q] and from[q] hold the least known edge from the open point q into the tree. Point 0
    // starts the tree, so open begins with 1 to n - 1; the size n - 1 needs n to be at least 1,
    // and the caller returns early below 2.
    std::vector<double> best(n, kInf);
    std::vector<std::uint32_t> from(n, 0), open(n - 1);
    std::iota(open.begin(), open.end(), 1u);
    std::vector<Edge> edges;
    edges.reserve(n - 1);
    std::size_t current = 0;
    constexpr std::size_t kChunk = 4096;
    // Two different open points never stand for the same edge, so this order has no ties and the
    // pick does not depend on how the open points are split into chunks.
    auto before = [&](std::uint32_t u, std::uint32_t v) {
        return edgeBefore(best[u], std::min(from[u], u), std::max(from[u], u), best[v], std::min(from[v], v),
                          std::max(from[v], v));
    };
    while (!open.empty()) {
        if (edges.size() % 256 == 0) stop.check();
        const double *p = x.row(current);
        const double cc = core[current];
        // Lower the best weight of every open point, and find the least one per chunk.
        const std::size_t chunks = chunkCount(open.size(), kChunk);
        std::vector<std::size_t> least(chunks);
        // Each chunk writes best and from just for its own open points and least just at its own
        // slot, so the chunks need no locks.
        forChunks(open.size(), kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
            std::size_t arg = begin;
            for (std::size_t r = begin; r < end; ++r) {
                const std::uint32_t q = open[r];
                // Mutual reachability is the largest of the distance and both core distances: a
                // distance of 1 between points with core distances 3 and 2 weighs 3.
                const double w = std::max({std::sqrt(sqdist(p, x.row(q), d)), cc, core[q]});
                // On equal weight the lower tree point wins whatever the order of arrival: if
                // points 7 and 3 both reach q at weight 2, from[q] ends as 3.
                if (w < best[q] || (w == best[q] && current < from[q])) {
                    best[q] = w;
                    from[q] = std::uint32_t(current);
                }
                // This must follow the update above, since it compares the new best[q]. open[arg]
                // lies earlier in the chunk and is already up to date.
                if (before(q, open[arg])) arg = r;
            }
            least[c] = arg;
        });
        std::size_t pick = least[0];
        for (std::size_t c = 1; c < chunks; ++c)
            if (before(open[least[c]], open[pick])) pick = least[c];
        const std::uint32_t v = open[pick];
        edges.push_back(Edge{std::min(from[v], v), std::max(from[v], v), best[v]});
        open.erase(open.begin() + std::ptrdiff_t(pick));
        current = v;
    }
    return edges;
}

// Boruvka's rounds on the k-d tree (after McInnes and Healy, 2017): every component
// takes its least edge to another component, until one is left. A point's search
// walks the tree nearer child first and leaves out a node whose points all belong to
// the point's own component, or whose least possible weight (the distance to its box,
// the point's core distance and the least core distance in the node) exceeds the best
// edge the point or its component has found. On low-dimensional points a round costs
// about n log n, and there are at most log2 n rounds; the memory is linear.
std::vector<Edge> boruvkaTree(const Points &x, const KdTree &tree, const std::vector<double> &core, StopFlag stop)
{
    const std::size_t n = x.rows(), nodes = tree.nodeCount();
    // Per tree position: the point's index and core distance.
    std::vector<std::uint32_t> index(n);
    std::vector<double> corePos(n);
    // Copies in tree order let a leaf scan read neighbouring memory and spare a lookup through
    // indexAt.
    for (std::uint32_t p = 0; p < n; ++p) {
        index[p] = std::uint32_t(tree.indexAt(p));
        corePos[p] = core[index[p]];
    }
    // The least core distance in every node (children come after their parent).
    std::vector<double> nodeCore(nodes, kInf);
    for (std::size_t v = nodes; v-- > 0;) {
        const auto [l, r] = tree.children(v);
        if (l < 0) {
            const auto [b, e] = tree.nodeRange(v);
            for (std::uint32_t p = b; p < e; ++p) nodeCore[v] = std::min(nodeCore[v], corePos[p]);
        } else {
            nodeCore[v] = std::min(nodeCore[std::size_t(l)], nodeCore[std::size_t(r)]);
        }
    }
    // Components by point index (union-find), and per position and node.
    std::vector<std::uint32_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t v) {
        // Finds the root, then points every node on the path straight at it. This writes to
        // parent, so find is called outside the parallel search, which reads compPos instead.
        std::uint32_t r = v;
        while (parent[r] != r) r = parent[r];
        while (parent[v] != r) {
            const std::uint32_t next = parent[v];
            parent[v] = r;
            v = next;
        }
        return r;
    };
    std::vector<std::uint32_t> compPos(n);
    std::vector<std::int64_t> nodeComp(nodes);
    // bound[c] is the least edge weight found so far in this round by any point of component c. It
    // is shared between threads and only falls within a round.
    std::unique_ptr<std::atomic<double>[]> bound(new std::atomic<double>[n]);
    std::vector<double> foundW(n);
    std::vector<std::uint32_t> foundQ(n);
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<Edge> edges;
    edges.reserve(n - 1);
    std::size_t components = n;
    while (components > 1) {
        stop.check();
        // A component is named by its root, which is its lowest point index because unions keep
        // the smaller root.
        for (std::uint32_t p = 0; p < n; ++p) compPos[p] = find(index[p]);
        // A node gets the component number if all its points share one, else -1. Going backwards
        // has the children ready before their parent. A real component is never negative, so -1
        // cannot match in the search.
        for (std::size_t v = nodes; v-- > 0;) {
            const auto [l, r] = tree.children(v);
            if (l < 0) {
                const auto [b, e] = tree.nodeRange(v);
                std::int64_t c = std::int64_t(compPos[b]);
                for (std::uint32_t p = b + 1; p < e && c >= 0; ++p)
                    if (compPos[p] != compPos[b]) c = -1;
                nodeComp[v] = c;
            } else {
                nodeComp[v] = nodeComp[std::size_t(l)] == nodeComp[std::size_t(r)] ? nodeComp[std::size_t(l)] : -1;
            }
        }
        // Bounds start afresh each round: the weight kept from the last round belongs to an edge
        // that now lies inside a merged component, and would prune the heavier edges still needed.
        for (std::size_t i = 0; i < n; ++i) bound[i].store(kInf, std::memory_order_relaxed);
        forChunks(n, 1024, [&](std::size_t, std::size_t begin, std::size_t end) {
            if (stop.raised()) return;   // the round is dropped below
            std::int32_t stack[128];
            for (std::size_t p = begin; p < end; ++p) {
                const std::uint32_t c = compPos[p];
                const double cp = corePos[p];
                // Cleared before any early exit, so that a skipped point does not offer its edge
                // from the round before.
                foundQ[p] = kNone;
                std::atomic<double> &shared = bound[c];
                // Every edge of this point weighs at least its core distance, so it cannot beat
                // the bound. An equal one must still be searched, as it may win on the point
                // order.
                if (cp > shared.load(std::memory_order_relaxed)) continue;
                const double *q = tree.pointAt(std::uint32_t(p));
                double bestW = kInf;
                std::uint32_t bestQ = kNone;
                auto limit = [&] { return std::min(bestW, shared.load(std::memory_order_relaxed)); };
                int top = 0;
                stack[top++] = 0;
                while (top) {
                    const std::size_t v = std::size_t(stack[--top]);
                    if (nodeComp[v] == std::int64_t(c)) continue;
                    const double lb = std::max({std::sqrt(tree.boxDistance(v, q)), cp, nodeCore[v]});
                    // Strictly greater on purpose: a node whose bound equals the limit may hold an
                    // edge of the same weight with a lower point, and dropping it would make the
                    // tree depend on thread timing.
                    if (lb > limit()) continue;
                    const auto [l, r] = tree.children(v);
                    if (l < 0) {
                        const auto [b, e] = tree.nodeRange(v);
                        for (std::uint32_t o = b; o < e; ++o) {
                            if (compPos[o] == c) continue;
                            const double w = std::max({std::sqrt(sqdist(q, tree.pointAt(o), x.cols)), cp, corePos[o]});
                            // For a fixed point, the lower other index always gives the earlier
                            // edge in the strict order. From point 5, the candidates 2 and 8 make
                            // the edges (2, 5) and (5, 8), and (2, 5) comes first.
                            if (w < bestW || (w == bestW && index[o] < bestQ)) {
                                if (w > shared.load(std::memory_order_relaxed)) continue;
                                bestW = w;
                                bestQ = index[o];
                            }
                        }
                        continue;
                    }
                    // The nearer child is looked at first.
                    const double dl = tree.boxDistance(std::size_t(l), q), dr = tree.boxDistance(std::size_t(r), q);
                    if (dl <= dr) {
                        // The stack is last in, first out, so the farther child goes on first.
                        // Finding a close edge early tightens the limit for the rest of the walk.
                        stack[top++] = r;
                        stack[top++] = l;
                    } else {
                        stack[top++] = l;
                        stack[top++] = r;
                    }
                }
                if (bestQ == kNone) continue;
                foundW[p] = bestW;
                foundQ[p] = bestQ;
                // Lowers the shared bound to bestW unless another thread has gone lower; a failed
                // exchange reloads seen. Relaxed order is enough because the bound only prunes: a
                // stale value is too high and costs extra work, not a wrong edge.
                double seen = shared.load(std::memory_order_relaxed);
                while (bestW < seen && !shared.compare_exchange_weak(seen, bestW, std::memory_order_relaxed)) {
                }
            }
        });
        // This has to come before the results are read: chunks that returned early left foundW and
        // foundQ as they were in the round before.
        stop.check();
        // The least edge of every component, in the strict order.
        std::vector<Edge> least(n, Edge{kNone, kNone, kInf});
        // Choosing in one thread, by the strict order, makes the result independent of which point
        // lowered the bound first.
        for (std::uint32_t p = 0; p < n; ++p) {
            if (foundQ[p] == kNone) continue;
            const std::uint32_t a = std::min(index[p], foundQ[p]), b = std::max(index[p], foundQ[p]);
            Edge &e = least[compPos[p]];
            if (e.a == kNone || edgeBefore(foundW[p], a, b, e.weight, e.a, e.b)) e = Edge{a, b, foundW[p]};
        }
        for (const Edge &e : least) {
            if (e.a == kNone) continue;
            // Roots are looked up again because earlier unions in this loop may have changed them,
            // which compPos does not show.
            const std::uint32_t ra = find(e.a), rb = find(e.b);
            if (ra == rb) continue;   // the same edge, chosen from both sides
            parent[std::max(ra, rb)] = std::min(ra, rb);
            edges.push_back(e);
            --components;
        }
    }
    return edges;
}

// The single-linkage merges of the sorted edges: merge i makes node n + i.
std::vector<Merge> singleLinkage(std::vector<Edge> edges, std::size_t n)
{
    // The full order, not the weight alone, fixes the numbering of the merges when weights tie,
    // whichever algorithm supplied the edges.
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
    // The list is its own queue and grows during the loop, hence the index instead of an iterator.
    // A parent always stands before its parts, which condense needs.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] >= n) {
            const Merge &m = merges[std::size_t(out[i] - n)];
            out.push_back(m.left);
            out.push_back(m.right);
        }
    return out;
}

// Walks the merge tree from the root and gives out cluster numbers from n up. Take n = 5, minSize
// = 2 and merges 5 = {0, 1} at 1, 6 = {2, 3} at 1, 7 = {5, 6} at 4, 8 = {7, 4} at 10. Point 4
// leaves cluster 5 at lambda 0.1, cluster 5 splits into clusters 6 and 7 at 0.25, and points 0 to
// 3 leave those two at 1.
std::vector<CondensedEdge> condense(const std::vector<Merge> &merges, std::int64_t n, std::int64_t minSize)
{
    std::vector<CondensedEdge> rows;
    const std::int64_t root = n + std::int64_t(merges.size()) - 1;
    std::vector<std::int64_t> relabel(std::size_t(root + 1), 0);
    std::vector<char> ignore(std::size_t(root + 1), 0);
    relabel[std::size_t(root)] = n;
    std::int64_t next = n + 1;
    auto sizeOf = [&](std::int64_t node) { return node >= n ? merges[std::size_t(node - n)].size : std::int64_t(1); };
    // Records every point of the part as leaving the cluster at this lambda, and marks the whole
    // part so that the main loop does not visit its merges again.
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
        // A true split: both sides get new numbers, handed out in increasing order, so a child
        // cluster always has a higher number than its parent.
        if (leftSize >= minSize && rightSize >= minSize) {
            relabel[std::size_t(m.left)] = next++;
            rows.push_back(CondensedEdge{cluster, relabel[std::size_t(m.left)], lambda, leftSize});
            relabel[std::size_t(m.right)] = next++;
            rows.push_back(CondensedEdge{cluster, relabel[std::size_t(m.right)], lambda, rightSize});
        } else if (leftSize < minSize && rightSize < minSize) {
            fallOut(cluster, m.left, lambda);
            fallOut(cluster, m.right, lambda);
        } else if (leftSize < minSize) {
            // The larger side carries on as the same cluster; only the small side leaves it, so no
            // new number is used.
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
    // With a minimum of 1 a single point could count as a cluster side in condense and would then
    // get no row of its own, hence the lower limit of 2.
    if (minClusterSize < 2)
        throw ValueError(engineText("min_cluster_size must be a whole number of at least 2; got %1.").arg(minClusterSize));
    if (minSamples < 1) throw ValueError(engineText("min_samples must be a whole number of at least 1; got %1.").arg(minSamples));
    const std::size_t n = points.rows();
    HdbscanFit fit;
    fit.labels.assign(n, -1);
    if (n < 2) return fit;
    std::vector<Edge> edges;
    {
        // The block ends the life of the k-d tree and the core distances before the linkage
        // allocates its own arrays. Both algorithms need the tree, as the core distances come from
        // it.
        const KdTree kd(points);
        const std::vector<double> core = coreDistances(points, kd, std::min(minSamples, n));
        stop.check();
        edges = tree == HdbscanTree::AllPairs ? primTree(points, core, stop) : boruvkaTree(points, kd, core, stop);
    }
    const std::vector<Merge> merges = singleLinkage(std::move(edges), n);
    fit.condensed = condense(merges, std::int64_t(n), std::int64_t(minClusterSize));
    const std::int64_t rootCluster = std::int64_t(n);
    std::int64_t clusters = 1;
    for (const CondensedEdge &e : fit.condensed)
        if (e.child >= rootCluster) clusters = std::max(clusters, e.child - rootCluster + 1);
    // Births, stabilities and the parent of every cluster.
    std::vector<double> birth(std::size_t(clusters), 0.0), stability(std::size_t(clusters), 0.0);
    // From here clusters are counted from 0 by subtracting n; 0 is the root, which keeps birth 0
    // and parent -1.
    std::vector<std::int64_t> parentOf(std::size_t(clusters), -1);
    std::vector<std::vector<std::int64_t>> children;
    children.resize(std::size_t(clusters));
    for (const CondensedEdge &e : fit.condensed)
        if (e.child >= rootCluster) {
            birth[std::size_t(e.child - rootCluster)] = e.lambda;
            parentOf[std::size_t(e.child - rootCluster)] = e.parent - rootCluster;
            children[std::size_t(e.parent - rootCluster)].push_back(e.child - rootCluster);
        }
    // Stability sums, over what leaves a cluster, the lambda gained since its birth times the
    // points leaving. In the example at condense, clusters 1 and 2 are born at 0.25 and lose two
    // points each at 1, so each scores (1 - 0.25) * 2 = 1.5.
    for (const CondensedEdge &e : fit.condensed)
        stability[std::size_t(e.parent - rootCluster)] += (e.lambda - birth[std::size_t(e.parent - rootCluster)]) * double(e.size);
    // Excess of mass, leaves up; the root is left out.
    std::vector<char> selected(std::size_t(clusters), 0);
    // Children have higher numbers, so counting down settles them before their parent. Since the
    // root is never selected, data that never splits into two big enough sides is labelled -1
    // throughout.
    for (std::int64_t c = clusters - 1; c >= 1; --c) {
        double sub = 0;
        for (std::int64_t child : children[std::size_t(c)]) sub += stability[std::size_t(child)];
        if (sub > stability[std::size_t(c)]) {
            // Passing the sum up lets the ancestors compete with the best choice below, not with
            // this cluster's own score.
            stability[std::size_t(c)] = sub;
        } else {
            // A tie goes to the parent. Choosing it clears every descendant, so no selected
            // cluster lies inside another.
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
    // Labels follow the cluster numbers, and fit.selected lists the matching condensed numbers, so
    // label i belongs to fit.selected[i].
    for (std::int64_t c = 1; c < clusters; ++c)
        if (selected[std::size_t(c)]) {
            labelOf[std::size_t(c)] = next++;
            fit.selected.push_back(c + rootCluster);
        }
    for (const CondensedEdge &e : fit.condensed) {
        if (e.child >= rootCluster) continue;
        // Each point has exactly one row, under the cluster it left. Climbing from there finds the
        // selected cluster around it; reaching 0 means there is none, as for point 4 in the
        // example at condense, and the point is noise.
        std::int64_t c = e.parent - rootCluster;
        while (c > 0 && !selected[std::size_t(c)]) c = parentOf[std::size_t(c)];
        fit.labels[std::size_t(e.child)] = c > 0 ? labelOf[std::size_t(c)] : -1;
    }
    return fit;
}

} // namespace velmora::clustering
