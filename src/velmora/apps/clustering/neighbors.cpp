/*
 * Builds a k-d tree by recursive median splits and answers ball and nearest-neighbour queries over
 * it. The constructor sends points of one to three columns through buildFrom and buildRows, which
 * move whole rows, and wider points through build, which moves only indices. Both paths fill the
 * same node, box, sum, order and point arrays. The searches then only read those arrays: the
 * counting and summing ones run on ball, the nearest ones on nearestFirst, each passing lambdas
 * that decide what to take and when to prune.
 */
#include "velmora/apps/clustering/neighbors.h"

#include "core/errors.h"

#include <cmath>
#include <limits>
#include <queue>

namespace velmora::clustering {

namespace {

// A point's coordinates travel with its original index, so partitioning the rows also yields the
// tree order. buildRows reads the column count from the size of x, so x must stay a plain array of
// double.
template <std::size_t D>
struct Row {
    double x[D];
    std::uint32_t index;
};

} // namespace

KdTree::KdTree(const Points &points, std::size_t leafSize) : cols_(points.cols)
{
    const std::size_t n = points.rows();
    // Point indices and node ranges are stored in 32 bits, so the count must fit. An empty set
    // leaves no nodes at all, which the searches test for.
    if (n >= std::numeric_limits<std::uint32_t>::max()) throw ValueError(engineText("Too many points to cluster."));
    if (n == 0) return;
    // A leaf size of 0 would divide by zero in the next statement.
    leafSize = std::max<std::size_t>(leafSize, 1);
    // Only a reservation, so a wrong guess costs time and not correctness. For 1000 points and
    // leaves of 16 it is 4 * (62 + 1) = 252 nodes, while halving down to 15 or 16 points makes at
    // most 127.
    const std::size_t expected = 4 * (n / leafSize + 1);
    nodes_.reserve(expected);
    boxes_.reserve(expected * 2 * cols_);
    sums_.reserve(expected * cols_);
    switch (cols_) {
    case 1:
        buildFrom<1>(points, leafSize);
        return;
    case 2:
        buildFrom<2>(points, leafSize);
        return;
    case 3:
        buildFrom<3>(points, leafSize);
        return;
    default:
        break;
    }
    std::vector<std::uint32_t> idx(n);
    for (std::size_t i = 0; i < n; ++i) idx[i] = std::uint32_t(i);
    build(0, std::uint32_t(n), idx, points, leafSize);
    // The recursion has permuted idx into tree order. The coordinates are copied in that order
    // afterwards, so a leaf's points lie side by side in pts_.
    order_ = std::move(idx);
    pts_.resize(n * cols_);
    for (std::size_t p = 0; p < n; ++p)
        std::copy_n(points.row(order_[p]), cols_, pts_.data() + p * cols_);
}

template <std::size_t D>
void KdTree::buildFrom(const Points &points, std::size_t leafSize)
{
    const std::size_t n = points.rows();
    std::vector<Row<D>> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(points.row(i), D, rows[i].x);
        rows[i].index = std::uint32_t(i);
    }
    buildRows(0, std::uint32_t(n), rows, leafSize);
    order_.resize(n);
    pts_.resize(n * D);
    for (std::size_t p = 0; p < n; ++p) {
        order_[p] = rows[p].index;
        std::copy_n(rows[p].x, D, pts_.data() + p * D);
    }
}

// As build: the same boxes, sums (added in the same order) and splits. nth_element
// moves the rows as it moved the indices, as it sees the same comparisons.
template <class Row>
std::int32_t KdTree::buildRows(std::uint32_t begin, std::uint32_t end, std::vector<Row> &rows, std::size_t leafSize)
{
    constexpr std::size_t D = sizeof(Row::x) / sizeof(double);
    // The id is fixed before the children are added, so a parent always precedes them and the root
    // is node 0.
    const std::int32_t id = std::int32_t(nodes_.size());
    nodes_.push_back(Node{begin, end});
    boxes_.resize(nodes_.size() * 2 * D);
    sums_.resize(nodes_.size() * D);
    double lo[D], hi[D], sum[D];
    for (std::size_t k = 0; k < D; ++k) {
        lo[k] = std::numeric_limits<double>::infinity();
        hi[k] = -lo[k];
        sum[k] = 0;
    }
    for (std::uint32_t p = begin; p < end; ++p) {
        const double *x = rows[p].x;
        for (std::size_t k = 0; k < D; ++k) {
            lo[k] = std::min(lo[k], x[k]);
            hi[k] = std::max(hi[k], x[k]);
            sum[k] += x[k];
        }
    }
    // Each node owns 2 * D box values, lo first. With two columns node 3 starts at 12: lo at 12
    // and 13, hi at 14 and 15.
    std::copy_n(lo, D, boxes_.data() + std::size_t(id) * 2 * D);
    std::copy_n(hi, D, boxes_.data() + std::size_t(id) * 2 * D + D);
    std::copy_n(sum, D, sums_.data() + std::size_t(id) * D);
    if (end - begin <= leafSize) return id;
    std::size_t axis = 0;
    double widest = -1;
    for (std::size_t k = 0; k < D; ++k)
        if (hi[k] - lo[k] > widest) widest = hi[k] - lo[k], axis = k;
    if (widest <= 0) return id;   // all points equal: one leaf
    // The range holds at least two points here, so neither half is empty and the recursion ends.
    // Positions 16 to 33 (17 points) split at 24 into 8 and 9.
    const std::uint32_t mid = begin + (end - begin) / 2;
    // This partitions around the median without sorting. Points equal to it on the axis may fall
    // on either side, which does no harm because each child computes its box from its own points.
    std::nth_element(rows.begin() + begin, rows.begin() + mid, rows.begin() + end,
                     [axis](const Row &a, const Row &b) { return a.x[axis] < b.x[axis]; });
    const std::int32_t left = buildRows(begin, mid, rows, leafSize);
    const std::int32_t right = buildRows(mid, end, rows, leafSize);
    // The node is looked up again by id, since the recursive calls grow nodes_ and may move it. A
    // reference taken before them would dangle.
    nodes_[std::size_t(id)].left = left;
    nodes_[std::size_t(id)].right = right;
    return id;
}

// The version for any number of columns: only idx is permuted, and every coordinate is read
// through it from points. It must keep the same splits and order of additions as buildRows.
std::int32_t KdTree::build(std::uint32_t begin, std::uint32_t end, std::vector<std::uint32_t> &idx,
                           const Points &points, std::size_t leafSize)
{
    const std::int32_t id = std::int32_t(nodes_.size());
    nodes_.push_back(Node{begin, end});
    boxes_.resize(nodes_.size() * 2 * cols_);
    sums_.resize(nodes_.size() * cols_);
    // These pointers hold only until the recursive calls below resize the arrays, so they must not
    // be used after that.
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

double KdTree::spread(std::size_t node) const
{
    const double *l = lo(node), *h = hi(node);
    double s = 0;
    for (std::size_t k = 0; k < cols_; ++k) s += (h[k] - l[k]) * (h[k] - l[k]);
    return s;
}

template <class Skip, class Leaf>
void KdTree::nearestFirst(const double *q, Skip skip, Leaf leaf) const
{
    if (nodes_.empty()) return;
    // Visiting an inner node takes one entry off and puts two on, so the stack grows by at most
    // one per level. Halving a 32-bit count gives at most 32 levels, hence 33 entries.
    std::int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top) {
        const std::size_t id = std::size_t(stack[--top]);
        const Node &n = nodes_[id];
        // The test is made when a node is popped, not when it is pushed, so a farther child is
        // judged by the bound its nearer sibling has already tightened.
        if (skip(minDist(id, q))) continue;
        if (n.left < 0) {
            for (std::uint32_t p = n.begin; p < n.end; ++p) leaf(order_[p], sqdist(q, pts_.data() + std::size_t(p) * cols_, cols_));
            continue;
        }
        // The nearer child is searched first, so the farther one is pruned more often.
        const bool leftFirst = minDist(std::size_t(n.left), q) <= minDist(std::size_t(n.right), q);
        // The child pushed last is popped first, so the farther one goes on first.
        stack[top++] = leftFirst ? n.right : n.left;
        stack[top++] = leftFirst ? n.left : n.right;
    }
}

std::size_t KdTree::countWithin(const double *q, double r, std::size_t limit) const
{
    std::size_t count = 0;
    if (limit == 0) return 0;
    ball(
        q, r,
        [&](std::size_t id) {
            // A whole node can carry the count past the limit, which the final min cuts back: 7
            // plus a node of 16 is 23, returned as 10 for a limit of 10.
            count += nodes_[id].end - nodes_[id].begin;
            return count < limit ? Walk::Next : Walk::Stop;
        },
        [&](std::uint32_t, double) { return ++count < limit; });
    return std::min(count, limit);
}

std::size_t KdTree::sumWithin(const double *q, double r, double *sum) const
{
    // The caller's buffer needs room for cols_ values. It is cleared first, so a ball without
    // points gives zeros and a count of 0.
    std::fill_n(sum, cols_, 0.0);
    std::size_t count = 0;
    ball(
        q, r,
        [&](std::size_t id) {
            const double *s = sums_.data() + id * cols_;
            for (std::size_t k = 0; k < cols_; ++k) sum[k] += s[k];
            count += nodes_[id].end - nodes_[id].begin;
            return Walk::Next;
        },
        [&](std::uint32_t p, double) {
            const double *x = pts_.data() + std::size_t(p) * cols_;
            for (std::size_t k = 0; k < cols_; ++k) sum[k] += x[k];
            ++count;
            return true;
        });
    return count;
}

void KdTree::nearest(const double *q, std::size_t k, std::vector<double> &distances) const
{
    distances.clear();
    if (k == 0) return;
    // The heap keeps the k smallest squared distances seen, and nothing is pruned until it is
    // full. With k = 2 and squared distances 9, 4, 1, the 1 replaces the 9 and the result is 1, 2.
    std::priority_queue<double> best;   // squared distances, the farthest on top
    nearestFirst(
        q, [&](double d2) { return best.size() == k && d2 > best.top(); },
        [&](std::uint32_t, double d2) {
            if (best.size() < k) best.push(d2);
            else if (d2 < best.top()) {
                best.pop();
                best.push(d2);
            }
        });
    distances.resize(best.size());
    // The heap yields the farthest first, so filling from the back leaves the distances ascending.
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
    // A node exactly as far as the best is still searched, since it may hold an equally near point
    // of lower index. If point 7 is found first and point 3 ties with it, 3 wins.
    nearestFirst(
        q, [&](double d2) { return d2 > best; },
        [&](std::uint32_t index, double d2) {
            if (d2 < best || (d2 == best && index < bestIndex)) best = d2, bestIndex = index;
        });
    return bestIndex;
}

} // namespace velmora::clustering
