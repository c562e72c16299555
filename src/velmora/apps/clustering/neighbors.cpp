#include "velmora/apps/clustering/neighbors.h"

#include "core/errors.h"

#include <cmath>
#include <limits>
#include <queue>

namespace velmora::clustering {

KdTree::KdTree(const Points &points, std::size_t leafSize) : cols_(points.cols)
{
    const std::size_t n = points.rows();
    if (n >= std::numeric_limits<std::uint32_t>::max()) throw ValueError(engineText("Too many points to cluster."));
    std::vector<std::uint32_t> idx(n);
    for (std::size_t i = 0; i < n; ++i) idx[i] = std::uint32_t(i);
    if (n == 0) return;
    nodes_.reserve(2 * (n / std::max<std::size_t>(leafSize, 1) + 1));
    build(0, std::uint32_t(n), idx, points, std::max<std::size_t>(leafSize, 1));
    order_ = std::move(idx);
    pts_.resize(n * cols_);
    for (std::size_t p = 0; p < n; ++p)
        std::copy_n(points.row(order_[p]), cols_, pts_.data() + p * cols_);
}

std::int32_t KdTree::build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t> &idx,
                           const Points &points, std::size_t leafSize)
{
    const std::int32_t id = std::int32_t(nodes_.size());
    nodes_.push_back(Node{begin, end});
    boxes_.resize(nodes_.size() * 2 * cols_);
    sums_.resize(nodes_.size() * cols_);
    double *lo = boxes_.data() + std::size_t(id) * 2 * cols_, *hi = lo + cols_;
    double *sum = sums_.data() + std::size_t(id) * cols_;
    for (std::size_t k = 0; k < cols_; ++k) {
        lo[k] = std::numeric_limits<double>::infinity();
        hi[k] = -lo[k];
        sum[k] = 0;
    }
    for (std::uint32_t p = begin; p < end; ++p) {
        const double *x = points.row(idx[p]);
        for (std::size_t k = 0; k < cols_; ++k) {
            lo[k] = std::min(lo[k], x[k]);
            hi[k] = std::max(hi[k], x[k]);
            sum[k] += x[k];
        }
    }
    if (end - begin <= leafSize) return id;
    std::size_t axis = 0;
    double widest = -1;
    for (std::size_t k = 0; k < cols_; ++k)
        if (hi[k] - lo[k] > widest) widest = hi[k] - lo[k], axis = k;
    if (widest <= 0) return id;   // all points equal: one leaf
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(idx.begin() + begin, idx.begin() + mid, idx.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) { return points.row(a)[axis] < points.row(b)[axis]; });
    const std::int32_t left = build(begin, mid, idx, points, leafSize);
    const std::int32_t right = build(mid, end, idx, points, leafSize);
    nodes_[std::size_t(id)].left = left;
    nodes_[std::size_t(id)].right = right;
    return id;
}

double KdTree::minDist(std::size_t node, const double *q) const
{
    const double *l = lo(node), *h = hi(node);
    double s = 0;
    for (std::size_t k = 0; k < cols_; ++k) {
        const double d = q[k] < l[k] ? l[k] - q[k] : (q[k] > h[k] ? q[k] - h[k] : 0.0);
        s += d * d;
    }
    return s;
}

double KdTree::maxDist(std::size_t node, const double *q) const
{
    const double *l = lo(node), *h = hi(node);
    double s = 0;
    for (std::size_t k = 0; k < cols_; ++k) {
        const double d = std::max(std::abs(q[k] - l[k]), std::abs(h[k] - q[k]));
        s += d * d;
    }
    return s;
}

std::size_t KdTree::countWithin(const double *q, double r, std::size_t limit) const
{
    if (nodes_.empty() || limit == 0) return 0;
    const double r2 = r * r;
    std::size_t count = 0;
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top && count < limit) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        if (minDist(id, q) > r2) continue;
        if (maxDist(id, q) <= r2) {
            count += n.end - n.begin;
            continue;
        }
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end && count < limit; ++p)
                if (sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_) <= r2) ++count;
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
    return std::min(count, limit);
}

std::size_t KdTree::sumWithin(const double *q, double r, double *sum) const
{
    std::fill_n(sum, cols_, 0.0);
    if (nodes_.empty()) return 0;
    const double r2 = r * r;
    std::size_t count = 0;
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        if (minDist(id, q) > r2) continue;
        if (maxDist(id, q) <= r2) {
            const double *s = sums_.data() + id * cols_;
            for (std::size_t k = 0; k < cols_; ++k) sum[k] += s[k];
            count += n.end - n.begin;
            continue;
        }
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) {
                const double *x = pts_.data() + std::size_t(p) * cols_;
                if (sqdist(q, x, cols_) <= r2) {
                    for (std::size_t k = 0; k < cols_; ++k) sum[k] += x[k];
                    ++count;
                }
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
    return count;
}

void KdTree::nearest(const double *q, std::size_t k, std::vector<double> &distances) const
{
    distances.clear();
    if (nodes_.empty() || k == 0) return;
    std::priority_queue<double> best;   // squared distances, the farthest on top
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        if (best.size() == k && minDist(id, q) > best.top()) continue;
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) {
                const double d2 = sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_);
                if (best.size() < k) best.push(d2);
                else if (d2 < best.top()) {
                    best.pop();
                    best.push(d2);
                }
            }
            continue;
        }
        // The nearer child is searched first, so the farther one is pruned more often.
        const double dl = minDist(std::size_t(n.left), q), dr = minDist(std::size_t(n.right), q);
        if (dl <= dr) {
            stack[top++] = n.right;
            stack[top++] = n.left;
        } else {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    distances.resize(best.size());
    for (std::size_t i = distances.size(); i-- > 0;) {
        distances[i] = std::sqrt(best.top());
        best.pop();
    }
}

std::size_t KdTree::nearestIndex(const double *q) const
{
    if (nodes_.empty()) throw ValueError(engineText("There is no point to search."));
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestIndex = 0;
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        if (minDist(id, q) > best) continue;
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) {
                const double d2 = sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_);
                if (d2 < best || (d2 == best && order_[p] < bestIndex)) best = d2, bestIndex = order_[p];
            }
            continue;
        }
        const double dl = minDist(std::size_t(n.left), q), dr = minDist(std::size_t(n.right), q);
        if (dl <= dr) {
            stack[top++] = n.right;
            stack[top++] = n.left;
        } else {
            stack[top++] = n.left;
            stack[top++] = n.right;
        }
    }
    return bestIndex;
}

} // namespace velmora::clustering
