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

private:
    struct Node {
        std::uint32_t begin, end;   // range in order_
        std::int32_t left = -1, right = -1;
    };
    std::int32_t build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t> &idx,
                       const Points &points, std::size_t leafSize);
    const double *lo(std::size_t node) const { return boxes_.data() + node * 2 * cols_; }
    const double *hi(std::size_t node) const { return boxes_.data() + node * 2 * cols_ + cols_; }
    // Squared distances from q to the nearest and to the farthest point of a node's box.
    double minDist(std::size_t node, const double *q) const;
    double maxDist(std::size_t node, const double *q) const;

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
    if (nodes_.empty()) return;
    const double r2 = r * r;
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const Node &n = nodes_[std::size_t(stack[--top])];
        if (minDist(std::size_t(&n - nodes_.data()), q) > r2) continue;
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) {
                const double d2 = sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_);
                if (d2 <= r2) visit(std::size_t(order_[p]), d2);
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
}

} // namespace velmora::clustering
