/*
 * Orders the points by reachability and cuts that ordering into clusters. opticsGraph first finds
 * the core distances in parallel through a KdTree, then grows the ordering serially, scanning all
 * unprocessed points at each step, so its time is quadratic in the number of points.
 * opticsDbscanLabels needs only the finished graph, so one graph can be cut at several eps.
 */
#include "velmora/apps/clustering/optics.h"

#include "core/errors.h"
#include "velmora/apps/clustering/neighbors.h"

#include <cmath>

namespace velmora::clustering {

namespace {

// NumPy's round to 15 decimals: scale, round half to even, scale back, in the units
// of the distances 2^unit. A distance so large that the scaling overflows has no
// decimals to round (NumPy would make it infinite).
double round15(double v, int unit)
{
    if (!std::isfinite(v)) return v;
    constexpr double f = 1e15;
    // The product drops noise in the last digits: 0.30000000000000004 becomes 3e14 after rounding
    // and returns as 0.3.
    const double scaled = (unit ? std::ldexp(v, unit) : v) * f;
    if (!std::isfinite(scaled)) return v;
    const double rounded = std::nearbyint(scaled) / f;
    return unit ? std::ldexp(rounded, -unit) : rounded;
}

} // namespace

OpticsGraph opticsGraph(const Points &points, std::size_t minSamples, double maxEps, StopFlag stop, int unit)
{
    checkPoints(points, 1, "OPTICS");
    const std::size_t n = points.rows(), d = points.cols;
    if (minSamples < 2) throw ValueError(engineText("min_samples must be a whole number of at least 2; got %1.").arg(minSamples));
    if (minSamples > n)
        throw ValueError(engineText("min_samples must be no greater than the number of rows (%1); got %2.")
                             .arg(n)
                             .arg(minSamples));
    // Written as a negation so that NaN is refused too.
    if (!(maxEps > 0)) throw ValueError(engineText("max_eps must be a number above 0."));
    OpticsGraph g;
    g.coreDistances.resize(n);
    {
        const KdTree tree(points);
        forChunks(n, 256, [&](std::size_t, std::size_t begin, std::size_t end) {
            std::vector<double> dist;
            for (std::size_t i = begin; i < end; ++i) {
                tree.nearest(points.row(i), minSamples, dist);
                // The point itself is among the neighbours at distance 0, so minSamples = 2 gives
                // the distance to the nearest other point. The checks above ensure that dist holds
                // minSamples values.
                const double c = dist.back();
                // The limit is compared with the unrounded distance. Each chunk writes only its
                // own slots, so no lock is needed.
                g.coreDistances[i] = c > maxEps ? std::numeric_limits<double>::infinity() : round15(c, unit);
            }
        });
    }
    stop.check();
    g.reachability.assign(n, std::numeric_limits<double>::infinity());
    g.predecessor.assign(n, -1);
    g.ordering.reserve(n);
    // The unprocessed points, in index order; each step updates them and finds the next.
    std::vector<std::uint32_t> open(n);
    for (std::size_t i = 0; i < n; ++i) open[i] = std::uint32_t(i);
    std::size_t point = 0;
    const double maxEps2 = std::isfinite(maxEps) ? maxEps * maxEps : std::numeric_limits<double>::infinity();
    while (true) {
        g.ordering.push_back(std::int64_t(point));
        // Leaving before the scan ensures that at least one unprocessed point remains for next.
        if (g.ordering.size() == n) break;
        if (g.ordering.size() % 256 == 0) stop.check();
        const double core = g.coreDistances[point];
        const double *p = points.row(point);
        std::size_t w = 0, next = 0;
        double least = std::numeric_limits<double>::infinity();
        bool found = false;
        for (std::size_t r = 0; r < open.size(); ++r) {
            const std::uint32_t q = open[r];
            if (q == point) continue;
            // Compacts the list in place while reading it. As w never passes r, no unread entry is
            // overwritten, and index order is kept.
            open[w++] = q;
            double &reach = g.reachability[q];
            if (std::isfinite(core)) {
                const double d2 = sqdist(p, points.row(q), d);
                if (d2 <= maxEps2) {
                    // With a core distance of 2, a neighbour at 1.5 gets 2 and one at 3 gets 3.
                    const double rd = round15(std::max(std::sqrt(d2), core), unit);
                    // On a tie the earlier predecessor stays.
                    if (rd < reach) {
                        reach = rd;
                        g.predecessor[q] = std::int64_t(point);
                    }
                }
            }
            // The strict comparison keeps the lowest index among ties, and found lets an infinite
            // reachability be chosen when no finite one is left.
            if (!found || reach < least) {
                least = reach;
                next = q;
                found = true;
            }
        }
        open.resize(w);
        point = next;
    }
    return g;
}

std::vector<std::int32_t> opticsDbscanLabels(const OpticsGraph &g, double eps)
{
    if (!(eps >= 0)) throw ValueError(engineText("eps must be a number of at least 0; got %1.").arg(eps));
    const std::size_t n = g.coreDistances.size();
    std::vector<std::int32_t> labels(n, 0);
    std::int32_t cluster = -1;
    for (std::int64_t i : g.ordering) {
        const bool far = g.reachability[std::size_t(i)] > eps, near = g.coreDistances[std::size_t(i)] <= eps;
        // For eps = 1, reachabilities inf, 0.5, 3, 3 with core distances 0.4, 2, 5, 0.6 give
        // labels 0, 0, -1, 1.
        if (far && near) ++cluster;
        labels[std::size_t(i)] = far && !near ? -1 : cluster;
    }
    return labels;
}

} // namespace velmora::clustering
