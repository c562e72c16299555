#pragma once
// Neighbour searches of the clustering families: a k-d tree over row-major points.
//
// The tree splits the points at the median of their widest coordinate until a node
// holds at most leafSize points, keeps each node's bounding box, point count and
// coordinate sums, and a copy of the points in tree order. Searches compare squared
// distances (sum of squared differences in column order) with the squared radius,
// the radius included, so "within r" means distance <= r. Whole nodes that lie inside
// the ball are taken at once where only their count or sum is asked for.
//
// Built once, then read-only: any number of threads may search at the same time.
#include "velmora/apps/clustering/points.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::clustering {

class KdTree {
public:
    explicit KdTree(const Points &points, std::size_t leafSize = 16);

    std::size_t size() const { return order_.size(); }
    std::size_t cols() const { return cols_; }

    // Calls visit(index, squaredDistance) for every point within r of q, in tree order.
    template <class Visit>
    void within(const double *q, double r, Visit &&visit) const;
    // The number of points within r of q, counted up to `limit` (the count stops there).
    std::size_t countWithin(const double *q, double r, std::size_t limit) const;
    // The coordinate sums (cols values into sum) and the number of the points within r.
    std::size_t sumWithin(const double *q, double r, double *sum) const;
    // The distances of the k nearest points to q, nearest first (fewer when the tree
    // holds fewer points); a point at q itself counts, at distance 0.
    void nearest(const double *q, std::size_t k, std::vector<double> &distances) const;
    // The index of the point nearest to q (the lowest index among equally near ones).
    std::size_t nearestIndex(const double *q) const;

    // What a walk does after a node that lies inside the ball.
    enum class Walk { Stop, Next, Into };
    // Walks the nodes that meet the ball of radius r around q: whole(node) for a node
    // inside it (Next goes on with the next node, Into looks at its children or its
    // points one by one), point(tree position, squared distance) for each point within
    // r of a node looked into, returning false to stop.
    template <class Whole, class Point>
    void ball(const double *q, double r, Whole whole, Point point) const;

    // The nodes, for callers that keep something per node. Node 0 is the root; a leaf
    // has no children (-1).
    std::size_t nodeCount() const { return nodes_.size(); }
    std::pair<std::uint32_t, std::uint32_t> nodeRange(std::size_t node) const { return {nodes_[node].begin, nodes_[node].end}; }
    std::pair<std::int32_t, std::int32_t> children(std::size_t node) const { return {nodes_[node].left, nodes_[node].right}; }
    std::size_t indexAt(std::uint32_t position) const { return order_[position]; }
    // The coordinates of the point at a tree position.
    const double *pointAt(std::uint32_t position) const { return pts_.data() + std::size_t(position) * cols_; }
    // The squared diagonal of a node's box: no two of its points are farther apart.
    double spread(std::size_t node) const;
    // The squared distance from q to a node's box: no point of the node is nearer.
    double boxDistance(std::size_t node, const double *q) const { return minDist(node, q); }
    // The squared distance from q to the farthest corner of a node's box: no point of
    // the node is farther.
    double boxFarDistance(std::size_t node, const double *q) const { return maxDist(node, q); }
    // The squared distances between the boxes of two nodes: no point of one is nearer to
    // a point of the other than the first, nor farther than the second (as the squared
    // distance of the two points is computed: rounding keeps the order of the terms).
    double boxGap(std::size_t a, std::size_t b) const
    {
        const double *la = lo(a), *ha = hi(a), *lb = lo(b), *hb = hi(b);
        double s = 0;
        for (std::size_t k = 0; k < cols_; ++k) {
            const double d = lb[k] > ha[k] ? lb[k] - ha[k] : (la[k] > hb[k] ? la[k] - hb[k] : 0.0);
            s += d * d;
        }
        return s;
    }
    double boxReach(std::size_t a, std::size_t b) const
    {
        const double *la = lo(a), *ha = hi(a), *lb = lo(b), *hb = hi(b);
        double s = 0;
        for (std::size_t k = 0; k < cols_; ++k) {
            const double u = ha[k] - lb[k], v = hb[k] - la[k];
            const double d = u > v ? u : v;
            s += d * d;
        }
        return s;
    }

private:
    struct Node {
        std::uint32_t begin, end;   // range in order_
        std::int32_t left = -1, right = -1;
    };
    std::int32_t build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t> &idx,
                       const Points &points, std::size_t leafSize);
    // The same tree from rows that carry their coordinates (D of them) and index, so
    // that every pass over a node reads memory in order.
    template <class Row>
    std::int32_t buildRows(std::uint32_t begin, std::uint32_t end, std::vector<Row> &rows, std::size_t leafSize);
    template <std::size_t D>
    void buildFrom(const Points &points, std::size_t leafSize);
    const double *lo(std::size_t node) const { return boxes_.data() + node * 2 * cols_; }
    const double *hi(std::size_t node) const { return boxes_.data() + node * 2 * cols_ + cols_; }
    // Squared distances from q to the nearest and to the farthest point of a node's box.
    double minDist(std::size_t node, const double *q) const
    {
        const double *l = lo(node), *h = hi(node);
        double s = 0;
        for (std::size_t k = 0; k < cols_; ++k) {
            const double d = q[k] < l[k] ? l[k] - q[k] : (q[k] > h[k] ? q[k] - h[k] : 0.0);
            s += d * d;
        }
        return s;
    }
    double maxDist(std::size_t node, const double *q) const
    {
        const double *l = lo(node), *h = hi(node);
        double s = 0;
        for (std::size_t k = 0; k < cols_; ++k) {
            const double a = q[k] - l[k], b = h[k] - q[k];
            const double d = a > b ? a : b;
            s += d * d;
        }
        return s;
    }
    // Walks the tree from the root, the nearer child first: skip(squared distance to a
    // node) prunes the node, leaf(index, squared distance) takes each point of a leaf.
    template <class Skip, class Leaf>
    void nearestFirst(const double *q, Skip skip, Leaf leaf) const;

    std::size_t cols_ = 0;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> order_;   // point index of each tree position
    std::vector<double> pts_;            // the points in tree order
    std::vector<double> boxes_;          // lo then hi of every node
    std::vector<double> sums_;           // coordinate sums of every node
};

template <class Visit>
void KdTree::within(const double *q, double r, Visit &&visit) const
{
    ball(
        q, r,
        [](std::size_t) { return Walk::Into; },
        [&](std::uint32_t p, double d2) {
            visit(std::size_t(order_[p]), d2);
            return true;
        });
}

template <class Whole, class Point>
void KdTree::ball(const double *q, double r, Whole whole, Point point) const
{
    if (nodes_.empty()) return;
    const double r2 = r * r;
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        if (minDist(id, q) > r2) continue;
        if (maxDist(id, q) <= r2) {
            const Walk w = whole(id);
            if (w == Walk::Stop) return;
            if (w == Walk::Next) continue;
        }
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) {
                const double d2 = sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_);
                if (d2 <= r2 && !point(p, d2)) return;
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
}

} // namespace velmora::clustering
