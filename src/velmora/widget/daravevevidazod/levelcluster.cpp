/*
 * Turns the samples of one event into a few current levels by k-means, and labels table rows by
 * density. signal_cluster smooths the current column, passes the table to kmeans, then merges
 * centres that lie close together and rewrites the row labels to match. kmeans reports input it
 * cannot use as an empty result, which signal_cluster passes on, while wrong table shapes and
 * kernels throw. dbscan_cluster stands apart and shares no code with the other two. No state is
 * kept between calls.
 */
#include "velmora/widget/daravevevidazod/levelcluster.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include "core/errors.h"
#include "dsp/medfilt.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace velmora::stepreply {

// Runs n_init independent starts, each seeding its centres, moving them until they settle and
// assigning the points once more; the start with the smallest sum of squared distances wins.
// Labels and centres in the result come from the same start, so label j refers to row j of
// centres.
std::optional<KMeansFit> kmeans(std::span<const double> rows, std::size_t cols, int k, unsigned seed, int n_init,
                                int max_iter, double tol)
{
    if (cols == 0 || k < 1)
        return std::nullopt;
    const std::size_t n = rows.size() / cols;
    if (n < std::size_t(k))
        return std::nullopt;
    // One NaN would make every distance to its point compare false and spread into the means, so
    // the whole input is refused.
    for (double v : rows)
        if (!std::isfinite(v))
            return std::nullopt;
    auto dist2 = [&](std::size_t i, const double *c) {
        double s = 0.0;
        for (std::size_t d = 0; d < cols; ++d) {
            const double e = rows[i * cols + d] - c[d];
            s += e * e;
        }
        return s;
    };
    // Tolerance relative to the mean variance of the columns, as scikit-learn does.
    double var = 0.0;
    for (std::size_t d = 0; d < cols; ++d) {
        double m = 0.0, s = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            m += rows[i * cols + d];
        m /= double(n);
        for (std::size_t i = 0; i < n; ++i)
            s += (rows[i * cols + d] - m) * (rows[i * cols + d] - m);
        var += s / double(n);
    }
    // With identical points the variance and this tolerance are both 0; the <= in the stopping
    // test still ends the loop then, as the centres do not move.
    const double tolAbs = tol * var / double(cols);
    // One generator serves all starts: each start draws different seeds, yet the whole sequence
    // repeats for the same seed argument.
    std::mt19937_64 rng(seed);
    std::optional<KMeansFit> best;
    double bestInertia = std::numeric_limits<double>::infinity();
    for (int run = 0; run < n_init; ++run) {
        std::vector<double> c(std::size_t(k) * cols);
        // Squared distance from each point to the nearest centre chosen so far; it is the weight
        // of that point in the next draw.
        std::vector<double> closest(n, std::numeric_limits<double>::infinity());
        std::size_t first = std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        for (int j = 0; j < k; ++j) {
            std::size_t pick = first;
            if (j > 0) {
                const double total = std::accumulate(closest.begin(), closest.end(), 0.0);
                // A total of 0 means every point already coincides with a centre; pick then stays
                // at the first point and the centre is a duplicate.
                if (total > 0) {
                    // Weighted draw by running subtraction: with weights 0, 1, 3 and r = 2.5, r
                    // goes 2.5, 1.5, -1.5 and point 2 is picked. The last point is the fallback if
                    // rounding leaves r above 0 to the end.
                    double r = std::uniform_real_distribution<double>(0.0, total)(rng);
                    pick = n - 1;
                    for (std::size_t i = 0; i < n; ++i) {
                        r -= closest[i];
                        if (r <= 0) {
                            pick = i;
                            break;
                        }
                    }
                }
            }
            std::copy_n(rows.data() + pick * cols, cols, c.data() + std::size_t(j) * cols);
            for (std::size_t i = 0; i < n; ++i)
                closest[i] = std::min(closest[i], dist2(i, c.data() + std::size_t(j) * cols));
        }
        std::vector<int> labels(n, 0);
        // Each point to its nearest centre; the sum of the squared distances.
        auto assign = [&] {
            double inertia = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                double bd = std::numeric_limits<double>::infinity();
                for (int j = 0; j < k; ++j) {
                    const double d = dist2(i, c.data() + std::size_t(j) * cols);
                    // The strict comparison gives a tie to the lower centre number, so of two
                    // equal centres the later one gets no points.
                    if (d < bd) {
                        bd = d;
                        labels[i] = j;
                    }
                }
                inertia += bd;
            }
            return inertia;
        };
        for (int it = 0; it < max_iter; ++it) {
            throwIfStopped();
            assign();
            std::vector<double> next(c.size(), 0.0);
            std::vector<std::size_t> count(std::size_t(k), 0);
            for (std::size_t i = 0; i < n; ++i) {
                ++count[std::size_t(labels[i])];
                for (std::size_t d = 0; d < cols; ++d)
                    next[std::size_t(labels[i]) * cols + d] += rows[i * cols + d];
            }
            double shift = 0.0;
            for (int j = 0; j < k; ++j)
                for (std::size_t d = 0; d < cols; ++d) {
                    double &v = next[std::size_t(j) * cols + d];
                    // A centre without points stays where it was, which avoids dividing by 0 and
                    // adds nothing to the shift.
                    v = count[std::size_t(j)] ? v / double(count[std::size_t(j)]) : c[std::size_t(j) * cols + d];
                    shift += (v - c[std::size_t(j) * cols + d]) * (v - c[std::size_t(j) * cols + d]);
                }
            c = std::move(next);
            if (shift <= tolAbs)
                break;
        }
        // The labels and the inertia of the final centres: the last step moved the
        // centres after the points were assigned, and a point near a border could be
        // left with a centre that is no longer its nearest.
        const double inertia = assign();
        // Equal inertia keeps the earlier start. With n_init below 1, or no finite inertia, best
        // stays empty.
        if (inertia < bestInertia) {
            bestInertia = inertia;
            best = KMeansFit{std::move(labels), std::move(c)};
        }
    }
    return best;
}

// Bad table shapes and kernels throw before any work, while a failed clustering returns nothing.
// The labels keep the k-means numbers, not the positions in the sorted levels, so callers must not
// use a label as an index into levels.
std::optional<ClusterLevels> signal_cluster(std::span<const double> rows, qint64 fs, qint64 clusterNum,
                                            qint64 kernel_size, double th)
{
    if (rows.size() % 2 != 0)
        throw ValueError(QStringLiteral("signal_cluster needs a table of two columns"));
    const std::size_t n = rows.size() / 2;
    if (kernel_size % 2 == 0 || kernel_size < 1)
        throw ValueError(QStringLiteral("Each element of kernel_size should be odd."));
    std::vector<double> current(n);
    for (std::size_t i = 0; i < n; ++i)
        current[i] = rows[2 * i + 1];
    const std::vector<double> filtered = dsp::medfilt(current, int(kernel_size));
    std::vector<double> table(rows.begin(), rows.end());   // the caller's table is not changed
    for (std::size_t i = 0; i < n; ++i)
        table[2 * i + 1] = filtered[i];
    // The range is checked before clusterNum is narrowed to int for kmeans.
    if (clusterNum < 1 || clusterNum > std::numeric_limits<int>::max())
        return std::nullopt;
    std::optional<KMeansFit> fit = kmeans(table, 2, int(clusterNum));
    if (!fit)
        return std::nullopt;
    // Tested only after the clustering, so a table that cannot be clustered returns nothing even
    // when fs is 0.
    if (fs == 0)
        throw ValueError(QStringLiteral("float division by zero: the sampling rate is 0"));
    struct Row {
        double level, duration;
        int number;
    };
    std::vector<Row> t1;
    for (int i = 0; i < int(clusterNum); ++i) {
        const auto count = std::count(fit->labels.begin(), fit->labels.end(), i);
        // The centre's second coordinate is its current. The duration counts samples wherever they
        // lie in the event: 250 samples at 100000 per second give 250 * 0.01 = 2.5 ms.
        t1.push_back({fit->centres[std::size_t(i) * 2 + 1], double(count) * (1.0 / double(fs) * 1000.0), i});
    }
    // In ascending order the closest levels are neighbours, so the merge below compares only
    // adjacent rows.
    std::stable_sort(t1.begin(), t1.end(), [](const Row &a, const Row &b) { return a.level < b.level; });
    std::vector<int> labels = fit->labels;
    for (;;) {
        std::size_t k = 0;
        // Finds the lowest adjacent pair closer than half of th. With th = 5 and levels 10, 11,
        // 20, the gap of 1 is below 2.5, so the first two become 10.5; the next gap of 9.5 ends
        // the merging.
        while (k + 1 < t1.size() && !(std::abs(t1[k].level - t1[k + 1].level) < th * 0.5))
            ++k;
        if (k + 1 >= t1.size())
            break;
        t1[k].level = (t1[k].level + t1[k + 1].level) / 2.0;
        // Rows of the absorbed cluster take the surviving number, so the numbers in use can have
        // gaps after a merge.
        for (int &l : labels)
            if (l == t1[k + 1].number)
                l = t1[k].number;
        // Each pass removes one row, so the loop ends; the search restarts because the raised
        // level may now be close to the one above it.
        t1.erase(t1.begin() + std::ptrdiff_t(k) + 1);
    }
    ClusterLevels out;
    for (const Row &r : t1) {
        if (r.level == 0.0 || r.duration == 0.0)
            return std::nullopt;
        out.levels.push_back({r.level, r.duration});
    }
    // Merging leaves fewer rows than asked for; the padding keeps the table at clusterNum rows.
    // Three clusters merged to 10.5 and 20 end as 20, 10.5, 0.
    while (out.levels.size() < std::size_t(clusterNum))
        out.levels.push_back({0.0, 0.0});
    std::stable_sort(out.levels.begin(), out.levels.end(), [](const auto &a, const auto &b) { return a[0] < b[0]; });
    std::reverse(out.levels.begin(), out.levels.end());
    out.labels = std::move(labels);
    return out;
}

// Grows each cluster from an unlabelled core point through the neighbours of its core points.
// Cluster numbers count up from 0 in the order of their first core row.
std::vector<int> dbscan_cluster(std::span<const double> rows, std::size_t cols, double eps, qint64 min_sam)
{
    if (cols == 0 || rows.empty() || rows.size() % cols != 0)
        throw ValueError(QStringLiteral("dbscan_cluster needs a non-empty table"));
    const std::size_t n = rows.size() / cols;
    std::vector<double> z(rows.begin(), rows.end());
    for (std::size_t d = 0; d < cols; ++d) {
        double m = 0.0, s = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            m += z[i * cols + d];
        m /= double(n);
        for (std::size_t i = 0; i < n; ++i)
            s += (z[i * cols + d] - m) * (z[i * cols + d] - m);
        double sd = std::sqrt(s / double(n));
        // A constant column would give 0 / 0; dividing by 1 leaves it at 0, so it adds nothing to
        // any distance.
        if (sd == 0.0)
            sd = 1.0;
        for (std::size_t i = 0; i < n; ++i)
            z[i * cols + d] = (z[i * cols + d] - m) / sd;
    }
    // Compares against every row, so the whole labelling takes time growing with the square of n.
    // The row itself is in its list and counts towards min_sam: with 10, nine others are needed.
    auto neighbours = [&](std::size_t i) {
        std::vector<std::size_t> out;
        for (std::size_t j = 0; j < n; ++j) {
            double s = 0.0;
            for (std::size_t d = 0; d < cols; ++d) {
                const double e = z[i * cols + d] - z[j * cols + d];
                s += e * e;
            }
            if (s <= eps * eps)
                out.push_back(j);
        }
        return out;
    };
    std::vector<std::vector<std::size_t>> nb(n);
    std::vector<bool> core(n);
    for (std::size_t i = 0; i < n; ++i) {
        nb[i] = neighbours(i);
        core[i] = qint64(nb[i].size()) >= min_sam;
    }
    std::vector<int> labels(n, -1);
    int next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (labels[i] != -1 || !core[i])
            continue;
        std::vector<std::size_t> stack = {i};
        labels[i] = next;
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            if (!core[p])
                continue;
            for (std::size_t q : nb[p])
                if (labels[q] == -1) {
                    // Labelled when first reached, so no row is stacked twice. A non-core row
                    // joins the cluster but is not expanded, and it stays with the first cluster
                    // that reaches it.
                    labels[q] = next;
                    if (core[q])
                        stack.push_back(q);
                }
        }
        ++next;
    }
    return labels;
}

} // namespace velmora::stepreply
