#include "velmora/apps/clustering/dbscan.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace velmora::clustering {

namespace {

// The squared distance of two rows of D columns (0: cols), summed as sqdist sums it.
template <std::size_t D>
inline double distance2(const double *a, const double *b, std::size_t cols)
{
    return sqdist(a, b, D ? D : cols);
}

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

// The joins of core points within eps of each other, node against node. Everything is
// kept by tree position (the points of a node are consecutive), so the walks read
// memory in order. A narrow node (no wider than eps) holds points that are all
// neighbours of each other: its core points are one set from the start, and rep is one
// of them (-1 where it has none).
template <std::size_t D>
class CoreJoins {
public:
    CoreJoins(const KdTree &tree, double eps2, const std::vector<char> &core, const std::vector<char> &narrow,
              const std::vector<std::int64_t> &rep, ConcurrentSets &sets)
        : tree_(tree), eps2_(eps2), core_(core), narrow_(narrow), rep_(rep), sets_(sets)
    {
    }

    // Every pair of core points within eps inside a node.
    void within(std::size_t id) const
    {
        if (narrow_[id] || rep_[id] < 0) return;
        const auto [left, right] = tree_.children(id);
        if (left < 0) {
            const auto [begin, end] = tree_.nodeRange(id);
            for (std::uint32_t p = begin; p < end; ++p) {
                if (!core_[p]) continue;
                for (std::uint32_t q = begin; q < p; ++q)
                    if (core_[q] && distance2<D>(tree_.pointAt(p), tree_.pointAt(q), tree_.cols()) <= eps2_) sets_.unite(p, q);
            }
            return;
        }
        within(std::size_t(left));
        within(std::size_t(right));
        across(std::size_t(left), std::size_t(right));
    }

    // Every pair of core points within eps, one in each of two disjoint nodes.
    void across(std::size_t a, std::size_t b) const
    {
        if (rep_[a] < 0 || rep_[b] < 0) return;
        if (tree_.boxGap(a, b) > eps2_) return;
        const bool whole = narrow_[a] && narrow_[b];
        if (whole && sets_.find(std::uint32_t(rep_[a])) == sets_.find(std::uint32_t(rep_[b]))) return;
        if (tree_.boxReach(a, b) <= eps2_) {
            // All of a within eps of all of b: their core points are one set.
            const std::uint32_t r = std::uint32_t(rep_[b]);
            uniteAll(a, r);
            uniteAll(b, r);
            return;
        }
        const auto [al, ar] = tree_.children(a);
        const auto [bl, br] = tree_.children(b);
        if (al < 0 && bl < 0) {
            leaves(a, b);
            return;
        }
        // The wider of the two is split (a leaf never).
        if (bl < 0 || (al >= 0 && tree_.spread(a) >= tree_.spread(b))) {
            across(std::size_t(al), b);
            across(std::size_t(ar), b);
        } else {
            across(a, std::size_t(bl));
            across(a, std::size_t(br));
        }
    }

private:
    // Every core point of a node joins r's set.
    void uniteAll(std::size_t id, std::uint32_t r) const
    {
        if (rep_[id] < 0) return;
        if (narrow_[id]) {
            sets_.unite(std::uint32_t(rep_[id]), r);
            return;
        }
        const auto [left, right] = tree_.children(id);
        if (left < 0) {
            const auto [begin, end] = tree_.nodeRange(id);
            for (std::uint32_t p = begin; p < end; ++p)
                if (core_[p]) sets_.unite(p, r);
            return;
        }
        uniteAll(std::size_t(left), r);
        uniteAll(std::size_t(right), r);
    }

    void leaves(std::size_t a, std::size_t b) const
    {
        // The core points of a narrow leaf are one set: one neighbour there is enough.
        if (narrow_[b] && !narrow_[a]) std::swap(a, b);
        const bool oneSet = narrow_[a];
        const auto [ab, ae] = tree_.nodeRange(a);
        const auto [bb, be] = tree_.nodeRange(b);
        const std::size_t d = tree_.cols();
        for (std::uint32_t q = bb; q < be; ++q) {
            if (!core_[q]) continue;
            if (oneSet && sets_.find(q) == sets_.find(std::uint32_t(rep_[a]))) continue;
            const double *x = tree_.pointAt(q);
            for (std::uint32_t p = ab; p < ae; ++p) {
                if (!core_[p] || distance2<D>(x, tree_.pointAt(p), d) > eps2_) continue;
                sets_.unite(p, q);
                if (oneSet) break;
            }
        }
    }

    const KdTree &tree_;
    const double eps2_;
    const std::vector<char> &core_, &narrow_;
    const std::vector<std::int64_t> &rep_;
    ConcurrentSets &sets_;
};

// Walks the nodes near a leaf: whole(node) for a node whose points are all within eps
// of all of the leaf's, part(node) for a leaf whose points only may be.
template <class Whole, class Part>
void nearLeaf(const KdTree &tree, std::size_t leaf, double eps2, std::vector<std::size_t> &stack, Whole whole, Part part)
{
    stack.assign(1, 0);
    while (!stack.empty()) {
        const std::size_t id = stack.back();
        stack.pop_back();
        if (tree.boxGap(leaf, id) > eps2) continue;
        if (tree.boxReach(leaf, id) <= eps2) {
            whole(id);
            continue;
        }
        const auto [left, right] = tree.children(id);
        if (left < 0) {
            part(id);
            continue;
        }
        stack.push_back(std::size_t(right));
        stack.push_back(std::size_t(left));
    }
}

// DBSCAN on a tree of points of D columns (0: any number).
template <std::size_t D>
std::vector<std::int32_t> dbscanOf(const KdTree &tree, double eps, std::size_t minSamples, StopFlag stop)
{
    const std::size_t n = tree.size();
    // Everything below is kept by tree position; labels go back to the rows at the end.
    const std::size_t nodes = tree.nodeCount();
    const double eps2 = eps * eps;
    std::vector<char> narrow(nodes);
    for (std::size_t id = 0; id < nodes; ++id) narrow[id] = tree.spread(id) <= eps2;
    // Core points have min_samples points within eps, themselves included. The points
    // of a narrow node of at least min_samples points are all core at once.
    std::vector<char> core(n, 0);
    {
        std::vector<std::size_t> todo{0};
        while (!todo.empty()) {
            const std::size_t id = todo.back();
            todo.pop_back();
            const auto [begin, end] = tree.nodeRange(id);
            if (narrow[id] && end - begin >= minSamples) {
                std::fill(core.begin() + begin, core.begin() + end, 1);
                continue;
            }
            const auto [left, right] = tree.children(id);
            if (left >= 0) todo.insert(todo.end(), {std::size_t(left), std::size_t(right)});
        }
    }
    // The others count their neighbours a leaf at a time: the nodes near the leaf are
    // found once for all its points.
    std::vector<std::size_t> leaves;
    for (std::size_t id = 0; id < nodes; ++id)
        if (tree.children(id).first < 0) leaves.push_back(id);
    const std::size_t d = tree.cols();
    forChunks(leaves.size(), 32, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::size_t> stack, parts;
        for (std::size_t l = begin; l < end && !stop.raised(); ++l) {
            const std::size_t leaf = leaves[l];
            const auto [from, to] = tree.nodeRange(leaf);
            if (std::all_of(core.begin() + from, core.begin() + to, [](char c) { return c != 0; })) continue;
            std::size_t whole = 0;
            parts.clear();
            nearLeaf(
                tree, leaf, eps2, stack, [&](std::size_t id) { whole += tree.nodeRange(id).second - tree.nodeRange(id).first; },
                [&](std::size_t id) { parts.push_back(id); });
            for (std::uint32_t p = from; p < to; ++p) {
                if (core[p]) continue;
                std::size_t count = whole;
                const double *x = tree.pointAt(p);
                for (std::size_t i = 0; i < parts.size() && count < minSamples; ++i) {
                    const std::size_t id = parts[i];
                    if (tree.boxDistance(id, x) > eps2) continue;
                    const auto [qb, qe] = tree.nodeRange(id);
                    if (tree.boxFarDistance(id, x) <= eps2) {
                        count += qe - qb;
                        continue;
                    }
                    for (std::uint32_t q = qb; q < qe; ++q) count += distance2<D>(x, tree.pointAt(q), d) <= eps2;
                }
                core[p] = count >= minSamples;
            }
        }
    });
    stop.check();
    // A core point of every node (children come after their parent).
    std::vector<std::int64_t> rep(nodes, -1);
    for (std::size_t id = nodes; id-- > 0;) {
        const auto [left, right] = tree.children(id);
        if (left >= 0) {
            rep[id] = rep[std::size_t(left)] >= 0 ? rep[std::size_t(left)] : rep[std::size_t(right)];
            continue;
        }
        const auto [begin, end] = tree.nodeRange(id);
        for (std::uint32_t p = begin; p < end && rep[id] < 0; ++p)
            if (core[p]) rep[id] = std::int64_t(p);
    }
    // Core points within eps share a set: the core points of each narrow node first,
    // then node against node. The work is cut into the joins within and across the
    // nodes near the root, taken up by the workers.
    ConcurrentSets sets(n);
    struct Join {
        std::size_t a, b;   // a == b: within a
    };
    std::vector<Join> joins;
    {
        std::vector<std::pair<std::size_t, int>> todo{{0, 0}};
        while (!todo.empty()) {
            const auto [id, depth] = todo.back();
            todo.pop_back();
            const auto [left, right] = tree.children(id);
            if (narrow[id] || left < 0 || depth >= 8) {
                joins.push_back({id, id});
                continue;
            }
            joins.push_back({std::size_t(left), std::size_t(right)});
            todo.push_back({std::size_t(left), depth + 1});
            todo.push_back({std::size_t(right), depth + 1});
        }
    }
    // The narrow nodes near the root hold the core points that form one set at once.
    forChunks(joins.size(), 16, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::size_t> todo;
        for (std::size_t j = begin; j < end; ++j) {
            if (joins[j].a != joins[j].b) continue;
            todo.assign(1, joins[j].a);
            while (!todo.empty()) {
                const std::size_t id = todo.back();
                todo.pop_back();
                if (rep[id] < 0) continue;
                if (narrow[id]) {
                    const auto [from, to] = tree.nodeRange(id);
                    for (std::uint32_t p = from; p < to; ++p)
                        if (core[p]) sets.unite(std::uint32_t(rep[id]), p);
                    continue;
                }
                const auto [left, right] = tree.children(id);
                if (left >= 0) todo.insert(todo.end(), {std::size_t(left), std::size_t(right)});
            }
        }
    });
    stop.check();
    const CoreJoins<D> join(tree, eps2, core, narrow, rep, sets);
    forChunks(joins.size(), 1, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end && !stop.raised(); ++j) {
            if (joins[j].a == joins[j].b) join.within(joins[j].a);
            else join.across(joins[j].a, joins[j].b);
        }
    });
    stop.check();
    // Clusters numbered in the order of their lowest core point.
    std::vector<std::int32_t> clusterOfRoot(n, -1), label(n, -1);   // label by tree position
    std::vector<std::uint32_t> position(n);
    for (std::uint32_t p = 0; p < n; ++p) position[tree.indexAt(p)] = p;
    std::int32_t clusters = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = position[i];
        if (!core[p]) continue;
        const std::uint32_t root = sets.find(p);
        if (clusterOfRoot[root] < 0) clusterOfRoot[root] = clusters++;
        label[p] = clusterOfRoot[root];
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
        for (std::uint32_t p = begin; p < end; ++p) earliest[id] = earlier(earliest[id], label[p]);
    }
    forChunks(leaves.size(), 32, [&](std::size_t, std::size_t begin, std::size_t end) {
        std::vector<std::size_t> stack, parts;
        for (std::size_t l = begin; l < end; ++l) {
            const std::size_t leaf = leaves[l];
            const auto [from, to] = tree.nodeRange(leaf);
            if (std::all_of(core.begin() + from, core.begin() + to, [](char c) { return c != 0; })) continue;
            std::int32_t whole = -1;
            parts.clear();
            nearLeaf(
                tree, leaf, eps2, stack, [&](std::size_t id) { whole = earlier(whole, earliest[id]); },
                [&](std::size_t id) {
                    if (earliest[id] >= 0) parts.push_back(id);
                });
            for (std::uint32_t p = from; p < to; ++p) {
                if (core[p]) continue;
                std::int32_t best = whole;
                const double *x = tree.pointAt(p);
                for (const std::size_t id : parts) {
                    if ((best >= 0 && earliest[id] >= best) || tree.boxDistance(id, x) > eps2) continue;
                    const auto [qb, qe] = tree.nodeRange(id);
                    for (std::uint32_t q = qb; q < qe; ++q)
                        if (core[q] && distance2<D>(x, tree.pointAt(q), d) <= eps2) best = earlier(best, label[q]);
                }
                label[p] = best;
            }
        }
    });
    std::vector<std::int32_t> labels(n);
    for (std::size_t i = 0; i < n; ++i) labels[i] = label[position[i]];
    return labels;
}


// ---- the grid of one to three columns ----------------------------------------------------

// The points sorted into cells of side eps / sqrt(D), so that no two points of a cell
// lie farther apart than about eps, and two points within eps of each other lie at
// most two cells apart along every axis. Each cell keeps the box of its points, and
// every decision is taken on the points and those boxes, never on the cells' nominal
// bounds: the labels are those of the tree, exactly.
template <std::size_t D>
class Grid {
public:
    // False where the cells along an axis would be too many to number.
    bool build(const Points &points, double eps)
    {
        const std::size_t n = points.rows();
        double low[D], high[D];
        for (std::size_t k = 0; k < D; ++k) low[k] = high[k] = points.row(0)[k];
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t k = 0; k < D; ++k) {
                low[k] = std::min(low[k], points.row(i)[k]);
                high[k] = std::max(high[k], points.row(i)[k]);
            }
        const double side = eps / std::sqrt(double(D));
        constexpr unsigned bits = 63 / D;
        for (std::size_t k = 0; k < D; ++k)
            if (!((high[k] - low[k]) / side < double(std::uint64_t(1) << (bits - 1)))) return false;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t key = 0;
            for (std::size_t k = 0; k < D; ++k) key = (key << bits) | std::uint64_t((points.row(i)[k] - low[k]) / side);
            keyed[i] = {key, std::uint32_t(i)};
        }
        std::sort(keyed.begin(), keyed.end());
        order.resize(n);
        pts.resize(n * D);
        for (std::size_t p = 0; p < n; ++p) {
            order[p] = keyed[p].second;
            std::copy_n(points.row(keyed[p].second), D, pts.data() + p * D);
            if (p == 0 || keyed[p].first != keyed[p - 1].first) {
                start.push_back(std::uint32_t(p));
                keys.push_back(keyed[p].first);
            }
        }
        start.push_back(std::uint32_t(n));
        const std::size_t cells = keys.size();
        lo.resize(cells * D);
        hi.resize(cells * D);
        for (std::size_t c = 0; c < cells; ++c) {
            double *l = lo.data() + c * D, *h = hi.data() + c * D;
            std::copy_n(point(start[c]), D, l);
            std::copy_n(point(start[c]), D, h);
            for (std::uint32_t p = start[c] + 1; p < start[c + 1]; ++p)
                for (std::size_t k = 0; k < D; ++k) {
                    l[k] = std::min(l[k], point(p)[k]);
                    h[k] = std::max(h[k], point(p)[k]);
                }
        }
        // The neighbours of a cell: the cells up to two along every axis whose boxes
        // come within eps of its box. Along the last axis they are consecutive keys,
        // and for each step along the others (5^(D-1) of them) the first such key only
        // grows from cell to cell: one cursor each sweeps the keys once.
        const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
        const double eps2 = eps * eps;
        constexpr std::size_t steps = D == 1 ? 1 : D == 2 ? 5 : 25;
        std::size_t cursor[steps] = {};
        neighbourStart.reserve(cells + 1);
        for (std::size_t c = 0; c < cells; ++c) {
            neighbourStart.push_back(std::uint32_t(neighbours.size()));
            std::int64_t at[D];
            for (std::size_t k = 0; k < D; ++k) at[k] = std::int64_t((keys[c] >> (bits * (D - 1 - k))) & mask);
            const std::int64_t last = at[D - 1];
            for (std::size_t step = 0; step < steps; ++step) {
                std::uint64_t base = 0;
                bool inside = true;
                std::size_t rest = step;
                for (std::size_t k = 0; k + 1 < D; ++k) {
                    const std::int64_t v = at[k] + std::int64_t(rest % 5) - 2;
                    rest /= 5;
                    if (v < 0 || v > std::int64_t(mask)) inside = false;
                    base = (base << bits) | std::uint64_t(v & std::int64_t(mask));
                }
                if (!inside) continue;
                const std::uint64_t from = (base << bits) | std::uint64_t(std::max<std::int64_t>(0, last - 2));
                const std::uint64_t to = (base << bits) | std::uint64_t(std::min<std::int64_t>(std::int64_t(mask), last + 2));
                std::size_t &at0 = cursor[step];
                while (at0 < cells && keys[at0] < from) ++at0;
                for (std::size_t other = at0; other < cells && keys[other] <= to; ++other)
                    if (other != c && gap(c, other) <= eps2) neighbours.push_back(std::uint32_t(other));
            }
        }
        neighbourStart.push_back(std::uint32_t(neighbours.size()));
        return true;
    }

    std::size_t cells() const { return keys.size(); }
    const double *point(std::uint32_t p) const { return pts.data() + std::size_t(p) * D; }
    double spread(std::size_t c) const
    {
        double s = 0;
        for (std::size_t k = 0; k < D; ++k) s += (hi[c * D + k] - lo[c * D + k]) * (hi[c * D + k] - lo[c * D + k]);
        return s;
    }
    // Squared distances between two boxes, and from a point to a box: as KdTree's.
    double gap(std::size_t a, std::size_t b) const
    {
        double s = 0;
        for (std::size_t k = 0; k < D; ++k) {
            const double la = lo[a * D + k], ha = hi[a * D + k], lb = lo[b * D + k], hb = hi[b * D + k];
            const double d = lb > ha ? lb - ha : (la > hb ? la - hb : 0.0);
            s += d * d;
        }
        return s;
    }
    double reach(std::size_t a, std::size_t b) const
    {
        double s = 0;
        for (std::size_t k = 0; k < D; ++k) {
            const double u = hi[a * D + k] - lo[b * D + k], v = hi[b * D + k] - lo[a * D + k];
            const double d = u > v ? u : v;
            s += d * d;
        }
        return s;
    }
    double near(std::size_t c, const double *q) const
    {
        double s = 0;
        for (std::size_t k = 0; k < D; ++k) {
            const double l = lo[c * D + k], h = hi[c * D + k];
            const double d = q[k] < l ? l - q[k] : (q[k] > h ? q[k] - h : 0.0);
            s += d * d;
        }
        return s;
    }
    double far(std::size_t c, const double *q) const
    {
        double s = 0;
        for (std::size_t k = 0; k < D; ++k) {
            const double a = q[k] - lo[c * D + k], b = hi[c * D + k] - q[k];
            const double d = a > b ? a : b;
            s += d * d;
        }
        return s;
    }

    std::vector<std::uint32_t> order;   // point index of each position
    std::vector<double> pts;            // the points by position
    std::vector<std::uint64_t> keys;    // of each cell, ascending
    std::vector<std::uint32_t> start;   // cell c holds positions start[c] to start[c + 1]
    std::vector<double> lo, hi;         // the boxes of the cells
    std::vector<std::uint32_t> neighbourStart, neighbours;
};

template <std::size_t D>
std::vector<std::int32_t> dbscanOnGrid(const Grid<D> &g, double eps, std::size_t minSamples, StopFlag stop)
{
    const std::size_t n = g.order.size(), cells = g.cells();
    const double eps2 = eps * eps;
    auto size = [&](std::size_t c) { return std::size_t(g.start[c + 1] - g.start[c]); };
    auto around = [&](std::size_t c) {
        return std::pair(g.neighbours.begin() + g.neighbourStart[c], g.neighbours.begin() + g.neighbourStart[c + 1]);
    };
    std::vector<char> narrow(cells), core(n, 0);
    for (std::size_t c = 0; c < cells; ++c) narrow[c] = g.spread(c) <= eps2;
    // Core points: all of a narrow cell of at least min_samples points, else counted.
    forChunks(cells, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end && !stop.raised(); ++c) {
            const std::uint32_t from = g.start[c], to = g.start[c + 1];
            if (narrow[c] && size(c) >= minSamples) {
                std::fill(core.begin() + from, core.begin() + to, 1);
                continue;
            }
            const auto [nb, ne] = around(c);
            for (std::uint32_t p = from; p < to; ++p) {
                const double *x = g.point(p);
                std::size_t count = 0;
                if (narrow[c]) count = size(c);
                else
                    for (std::uint32_t q = from; q < to; ++q) count += distance2<D>(x, g.point(q), D) <= eps2;
                for (auto it = nb; it != ne && count < minSamples; ++it) {
                    const std::size_t o = *it;
                    if (g.near(o, x) > eps2) continue;
                    if (g.far(o, x) <= eps2) {
                        count += size(o);
                        continue;
                    }
                    for (std::uint32_t q = g.start[o]; q < g.start[o + 1]; ++q) count += distance2<D>(x, g.point(q), D) <= eps2;
                }
                core[p] = count >= minSamples;
            }
        }
    });
    stop.check();
    std::vector<std::int64_t> rep(cells, -1);
    for (std::size_t c = 0; c < cells; ++c)
        for (std::uint32_t p = g.start[c]; p < g.start[c + 1] && rep[c] < 0; ++p)
            if (core[p]) rep[c] = p;
    // The core points of a cell, then of neighbouring cells, within eps share a set.
    ConcurrentSets sets(n);
    forChunks(cells, 256, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            if (rep[c] < 0) continue;
            const std::uint32_t from = g.start[c], to = g.start[c + 1];
            for (std::uint32_t p = from; p < to; ++p) {
                if (!core[p]) continue;
                if (narrow[c]) sets.unite(std::uint32_t(rep[c]), p);
                else
                    for (std::uint32_t q = from; q < p; ++q)
                        if (core[q] && distance2<D>(g.point(p), g.point(q), D) <= eps2) sets.unite(p, q);
            }
        }
    });
    forChunks(cells, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end && !stop.raised(); ++c) {
            if (rep[c] < 0) continue;
            const auto [nb, ne] = around(c);
            for (auto it = nb; it != ne; ++it) {
                std::size_t a = c, b = *it;
                if (b < a || rep[b] < 0) continue;   // each pair once
                if (narrow[a] && narrow[b]) {
                    if (sets.find(std::uint32_t(rep[a])) == sets.find(std::uint32_t(rep[b]))) continue;
                    if (g.reach(a, b) <= eps2) {
                        sets.unite(std::uint32_t(rep[a]), std::uint32_t(rep[b]));
                        continue;
                    }
                }
                // The core points of a narrow cell are one set: one neighbour there is enough.
                if (narrow[b] && !narrow[a]) std::swap(a, b);
                const bool oneSet = narrow[a];
                for (std::uint32_t q = g.start[b]; q < g.start[b + 1]; ++q) {
                    if (!core[q]) continue;
                    if (oneSet && sets.find(q) == sets.find(std::uint32_t(rep[a]))) continue;
                    const double *x = g.point(q);
                    if (g.near(a, x) > eps2) continue;
                    for (std::uint32_t p = g.start[a]; p < g.start[a + 1]; ++p) {
                        if (!core[p] || distance2<D>(x, g.point(p), D) > eps2) continue;
                        sets.unite(p, q);
                        if (oneSet) break;
                    }
                }
            }
        }
    });
    stop.check();
    // Clusters numbered in the order of their lowest core point.
    std::vector<std::int32_t> clusterOfRoot(n, -1), label(n, -1);   // label by position
    std::vector<std::uint32_t> position(n);
    for (std::uint32_t p = 0; p < n; ++p) position[g.order[p]] = p;
    std::int32_t clusters = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t p = position[i];
        if (!core[p]) continue;
        const std::uint32_t root = sets.find(p);
        if (clusterOfRoot[root] < 0) clusterOfRoot[root] = clusters++;
        label[p] = clusterOfRoot[root];
    }
    // A border point joins the earliest cluster among its core neighbours.
    auto earlier = [](std::int32_t a, std::int32_t b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); };
    std::vector<std::int32_t> earliest(cells, -1);
    for (std::size_t c = 0; c < cells; ++c)
        for (std::uint32_t p = g.start[c]; p < g.start[c + 1]; ++p) earliest[c] = earlier(earliest[c], label[p]);
    forChunks(cells, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t c = begin; c < end; ++c) {
            const auto [nb, ne] = around(c);
            for (std::uint32_t p = g.start[c]; p < g.start[c + 1]; ++p) {
                if (core[p]) continue;
                const double *x = g.point(p);
                std::int32_t best = -1;
                auto scan = [&](std::size_t o) {
                    if (earliest[o] < 0 || (best >= 0 && earliest[o] >= best) || g.near(o, x) > eps2) return;
                    for (std::uint32_t q = g.start[o]; q < g.start[o + 1]; ++q)
                        if (core[q] && distance2<D>(x, g.point(q), D) <= eps2) best = earlier(best, label[q]);
                };
                scan(c);
                for (auto it = nb; it != ne; ++it) scan(*it);
                label[p] = best;
            }
        }
    });
    std::vector<std::int32_t> labels(n);
    for (std::size_t i = 0; i < n; ++i) labels[i] = label[position[i]];
    return labels;
}

} // namespace

std::vector<std::int32_t> dbscan(const Points &points, double eps, std::size_t minSamples, StopFlag stop, DbscanIndex index)
{
    checkPoints(points, 1, "DBSCAN");
    if (!(eps > 0) || !std::isfinite(eps)) throw ValueError(engineText("eps must be a number above 0; got %1.").arg(eps));
    if (minSamples < 1) throw ValueError(engineText("min_samples must be a whole number of at least 1; got %1.").arg(minSamples));
    if (index == DbscanIndex::Best) {
        switch (points.cols) {
        case 1:
            if (Grid<1> g; g.build(points, eps)) return dbscanOnGrid(g, eps, minSamples, stop);
            break;
        case 2:
            if (Grid<2> g; g.build(points, eps)) return dbscanOnGrid(g, eps, minSamples, stop);
            break;
        case 3:
            if (Grid<3> g; g.build(points, eps)) return dbscanOnGrid(g, eps, minSamples, stop);
            break;
        default:
            break;
        }
        stop.check();
    }
    const KdTree tree(points);
    stop.check();
    switch (points.cols) {
    case 1:
        return dbscanOf<1>(tree, eps, minSamples, stop);
    case 2:
        return dbscanOf<2>(tree, eps, minSamples, stop);
    case 3:
        return dbscanOf<3>(tree, eps, minSamples, stop);
    default:
        return dbscanOf<0>(tree, eps, minSamples, stop);
    }
}

} // namespace velmora::clustering
