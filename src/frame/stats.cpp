#include "frame/stats.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <gsl/gsl_cdf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>

namespace velmora::frame {

namespace {

using i64 = std::int64_t;

// The columns that take part in cov/corr (numbers and truth values) as doubles, with
// their labels.
struct NumericColumns {
    std::vector<Scalar> labels;
    std::vector<std::vector<double>> values;
};

NumericColumns numericColumns(const DataFrame &df)
{
    NumericColumns out;
    for (i64 j = 0; j < df.cols(); ++j) {
        const DType t = df.dtypeAt(j);
        if (!(isNumeric(t) || t == DType::Bool)) continue;
        out.labels.push_back(df.columns().at(j));
        out.values.push_back(df.columnAt(j)->toDoubles());
    }
    return out;
}

DataFrame squareFrame(const NumericColumns &nc, const std::vector<double> &m)
{
    const size_t k = nc.labels.size();
    std::vector<std::pair<Scalar, ColumnInput>> cols;
    for (size_t j = 0; j < k; ++j) {
        std::vector<double> v(k);
        for (size_t i = 0; i < k; ++i) v[i] = m[i * k + j];
        cols.emplace_back(nc.labels[j], ColumnInput(std::move(v)));
    }
    return DataFrame::fromColumns(cols, Index(nc.labels));
}

// Pairwise covariance or Pearson correlation over the rows where both are finite
// (Welford's updates, as pandas computes them).
double pairwise(const std::vector<double> &x, const std::vector<double> &y, bool covariance)
{
    double nobs = 0, meanx = 0, meany = 0, ssqx = 0, ssqy = 0, cxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double vx = x[i], vy = y[i];
        if (!std::isfinite(vx) || !std::isfinite(vy)) continue;
        nobs += 1;
        const double dx = vx - meanx, dy = vy - meany;
        meanx += dx / nobs;
        meany += dy / nobs;
        ssqx += (vx - meanx) * dx;
        ssqy += (vy - meany) * dy;
        cxy += (vx - meanx) * dy;
    }
    if (nobs < 1) return std::nan("");
    const double divisor = covariance ? nobs - 1.0 : std::sqrt(ssqx * ssqy);
    return divisor != 0 ? cxy / divisor : std::nan("");
}

double spearmanOfRanks(const std::vector<double> &rx, const std::vector<double> &ry);

double spearman(const std::vector<double> &x, const std::vector<double> &y)
{
    std::vector<double> px, py;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i])) {
            px.push_back(x[i]);
            py.push_back(y[i]);
        }
    if (px.empty()) return std::nan("");
    return spearmanOfRanks(rankAverage(px), rankAverage(py));
}

// The Pearson r of two average-rank vectors over the same rows.
double spearmanOfRanks(const std::vector<double> &rx, const std::vector<double> &ry)
{
    const double mean = (double(rx.size()) + 1) / 2.0;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < rx.size(); ++i) {
        const double vx = rx[i] - mean, vy = ry[i] - mean;
        sxy += vx * vy;
        sxx += vx * vx;
        syy += vy * vy;
    }
    const double divisor = std::sqrt(sxx * syy);
    return divisor != 0 ? sxy / divisor : std::nan("");
}

// The values with their positions in ascending order, equal values by position (the
// order of a stable sort of the positions by value), NaN left out when skipNaN. Sorting
// the pairs themselves reads the values in place: a stable sort of the positions
// fetched each value through its position, a cache miss per comparison, and took
// seconds for a column of 10^7 rows.
std::vector<std::pair<double, i64>> sortedPositions(const std::vector<double> &v, bool skipNaN)
{
    std::vector<std::pair<double, i64>> order;
    order.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (!skipNaN || !std::isnan(v[i])) order.emplace_back(v[i], i64(i));
    std::sort(order.begin(), order.end(), [](const std::pair<double, i64> &a, const std::pair<double, i64> &b) {
        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    });
    return order;
}

// Dense ranks from 1 in the order of `order` (equal values share a rank).
std::vector<i64> denseRanks(const std::vector<double> &v)
{
    const std::vector<std::pair<double, i64>> order = sortedPositions(v, false);
    std::vector<i64> rank(v.size());
    i64 r = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || order[k].first != order[k - 1].first) ++r;
        rank[size_t(order[k].second)] = r;
    }
    return rank;
}

// Pairs tied in one rank vector: sum of t (t - 1) / 2 over groups of t equal ranks.
i64 tiedPairs(const std::vector<i64> &ranks)
{
    std::vector<i64> cnt(ranks.size() + 2, 0);
    for (i64 r : ranks) ++cnt[size_t(r)];
    i64 s = 0;
    for (i64 c : cnt) s += c * (c - 1) / 2;
    return s;
}

} // namespace

std::vector<double> rankAverage(const std::vector<double> &x)
{
    const std::vector<std::pair<double, i64>> order = sortedPositions(x, true);
    std::vector<double> out(x.size(), std::nan(""));
    for (size_t k = 0; k < order.size();) {
        size_t e = k + 1;
        while (e < order.size() && order[e].first == order[k].first) ++e;
        const double avg = (double(k + 1) + double(e)) / 2.0;
        for (size_t q = k; q < e; ++q) out[size_t(order[q].second)] = avg;
        k = e;
    }
    return out;
}

namespace {

// Kendall's tau-b of two dense-rank vectors over the same rows (at least two); the
// sorted pairs and the tree hold R (32 bits while the rows allow: half the memory of
// each of the pairs a matrix works on at once).
template <class R> double kendallOfRanks(const std::vector<i64> &rx, const std::vector<i64> &ry)
{
    const i64 n = i64(rx.size());
    // Sort the (x rank, y rank) pairs; discordant pairs are then the strict inversions
    // of the y ranks between different x ranks, counted with a Fenwick tree. The pairs
    // are sorted themselves, not their positions through the ranks (a cache miss per
    // comparison, seconds for 10^7 rows).
    std::vector<std::pair<R, R>> order(static_cast<size_t>(n));
    for (size_t i = 0; i < order.size(); ++i) order[i] = {R(rx[i]), R(ry[i])};
    std::sort(order.begin(), order.end());
    const i64 sup = *std::max_element(ry.begin(), ry.end()) + 1;
    std::vector<R> tree(size_t(sup) + 1, 0);
    i64 dis = 0, inserted = 0;
    for (i64 i = 0; i < n;) {
        i64 k = i;
        while (k < n && order[size_t(k)].first == order[size_t(i)].first) {
            // earlier elements with a larger y rank
            i64 notGreater = 0;
            for (i64 idx = order[size_t(k)].second; idx > 0; idx -= idx & -idx) notGreater += tree[size_t(idx)];
            dis += inserted - notGreater;
            ++k;
        }
        for (; i < k; ++i) {
            for (i64 idx = order[size_t(i)].second; idx < sup; idx += idx & -idx) ++tree[size_t(idx)];
            ++inserted;
        }
    }
    // Pairs tied in both.
    i64 ntie = 0;
    for (i64 i = 0; i < n;) {
        i64 k = i + 1;
        while (k < n && order[size_t(k)] == order[size_t(i)]) ++k;
        ntie += (k - i) * (k - i - 1) / 2;
        i = k;
    }
    const i64 xtie = tiedPairs(rx), ytie = tiedPairs(ry);
    const i64 tot = n * (n - 1) / 2;
    if (xtie == tot || ytie == tot) return std::nan("");
    const double conMinusDis = double(tot - xtie - ytie + ntie - 2 * dis);
    const double tau = conMinusDis / std::sqrt(double(tot - xtie)) / std::sqrt(double(tot - ytie));
    return std::clamp(tau, -1.0, 1.0);
}

double kendallOfRanks(const std::vector<i64> &rx, const std::vector<i64> &ry)
{
    // Dense ranks are at most the row count.
    return rx.size() < size_t(std::numeric_limits<std::int32_t>::max()) ? kendallOfRanks<std::int32_t>(rx, ry)
                                                                         : kendallOfRanks<i64>(rx, ry);
}

} // namespace

double kendalltau(const std::vector<double> &xs, const std::vector<double> &ys)
{
    std::vector<double> x, y;
    for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
        if (!std::isnan(xs[i]) && !std::isnan(ys[i])) {
            x.push_back(xs[i]);
            y.push_back(ys[i]);
        }
    if (x.size() < 2) return std::nan("");
    return kendallOfRanks(denseRanks(x), denseRanks(y));
}

namespace {

// The pairs (i, j), j <= i, of k columns, in the order the matrices were filled.
std::vector<std::pair<size_t, size_t>> lowerPairs(size_t k)
{
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i < k; ++i)
        for (size_t j = 0; j <= i; ++j) pairs.emplace_back(i, j);
    return pairs;
}

// The progress of a cov or corr: its steps call step() (Stopped once asked to stop) and
// finish() after each pair.
struct Followed {
    const PairsProgress &p;
    Followed(const PairsProgress &progress, size_t pairs) : p(progress)
    {
        if (p.total) p.total->store(i64(pairs));
    }
    void step() const
    {
        if (p.stop && p.stop->load(std::memory_order_relaxed)) throw Stopped();
    }
    void finish() const
    {
        if (p.done) p.done->fetch_add(1, std::memory_order_relaxed);
    }
};

} // namespace

DataFrame cov(const DataFrame &df, const PairsProgress &progress)
{
    const NumericColumns nc = numericColumns(df);
    const size_t k = nc.labels.size();
    const Followed followed(progress, k * (k + 1) / 2);
    // pandas goes pairwise over the finite values only when a value is missing somewhere;
    // otherwise it takes NumPy's cov of all rows, where an infinite value makes every
    // covariance of its column NaN. Skipping the infinite rows there gave a finite
    // variance of the rest, as if the infinite values were not in the column.
    bool anyMissing = false;
    std::vector<bool> infinite(k, false);
    for (size_t j = 0; j < k; ++j)
        for (double v : nc.values[j]) {
            if (std::isnan(v)) anyMissing = true;
            else if (std::isinf(v)) infinite[j] = true;
        }
    std::vector<double> m(k * k);
    // The pairs on the pool's threads for long columns (each pair's sums as on one).
    const std::vector<std::pair<size_t, size_t>> pairs = lowerPairs(k);
    detail::forEachColumn(i64(pairs.size()), k ? i64(nc.values[0].size()) : 0, [&](i64 p) {
        followed.step();
        const auto [i, j] = pairs[size_t(p)];
        m[i * k + j] = m[j * k + i] =
            !anyMissing && (infinite[i] || infinite[j]) ? std::nan("") : pairwise(nc.values[i], nc.values[j], true);
        followed.finish();
    });
    return squareFrame(nc, m);
}

CorrMethod corrMethod(const QString &name)
{
    if (name == u"pearson") return CorrMethod::Pearson;
    if (name == u"kendall") return CorrMethod::Kendall;
    if (name == u"spearman") return CorrMethod::Spearman;
    throw ValueError(QStringLiteral("method must be either 'pearson', 'spearman', 'kendall', or a callable, '%1' was supplied")
                         .arg(name));
}

DataFrame corr(const DataFrame &df, CorrMethod method, const PairsProgress &progress)
{
    NumericColumns nc = numericColumns(df);
    const size_t k = nc.labels.size();
    const Followed followed(progress, k * (k + 1) / 2);
    std::vector<double> m(k * k);
    // With every value finite each pair's rows are all rows, so a column's ranks are the
    // same in every pair: they are taken once per column (as pandas does while nothing
    // is missing) and the pairs share them, on several threads for long columns. Ranked
    // anew for each pair, a Spearman matrix of 8 columns of 10^7 rows took five minutes
    // on the GUI thread, the window frozen all along. A column's values go once ranked.
    const i64 rows = k ? i64(nc.values[0].size()) : 0;
    bool allFinite = rows > 0 && method != CorrMethod::Pearson;
    for (size_t j = 0; j < k && allFinite; ++j)
        allFinite = std::all_of(nc.values[j].begin(), nc.values[j].end(), [](double v) { return std::isfinite(v); });
    const std::vector<std::pair<size_t, size_t>> pairs = lowerPairs(k);
    if (method == CorrMethod::Pearson) {
        // Pearson's pairs on the pool's threads too (8 columns of 10^7 rows took 3.6 s on
        // one); the other methods' pairs with missing values stay on this thread, each
        // of them holding copies and ranks of its rows.
        detail::forEachColumn(i64(pairs.size()), rows, [&](i64 p) {
            followed.step();
            const auto [i, j] = pairs[size_t(p)];
            m[i * k + j] = m[j * k + i] = pairwise(nc.values[i], nc.values[j], false);
            followed.finish();
        });
        return squareFrame(nc, m);
    }
    if (allFinite) {
        // Each column ranked once, its values let go, then every pair from the ranks.
        const auto fromRanks = [&](auto rankOf, auto ofRanks) {
            std::vector<decltype(rankOf(nc.values[0]))> ranks(k);
            detail::forEachColumn(i64(k), rows, [&](i64 j) {
                followed.step();
                ranks[size_t(j)] = rankOf(nc.values[size_t(j)]);
                std::vector<double>().swap(nc.values[size_t(j)]);
            });
            detail::forEachColumn(i64(pairs.size()), rows, [&](i64 p) {
                followed.step();
                const auto [i, j] = pairs[size_t(p)];
                m[i * k + j] = m[j * k + i] = ofRanks(i, j, ranks[i], ranks[j]);
                followed.finish();
            });
        };
        if (method == CorrMethod::Spearman)
            fromRanks(rankAverage, [](size_t, size_t, const auto &rx, const auto &ry) { return spearmanOfRanks(rx, ry); });
        else
            fromRanks(denseRanks, [&](size_t i, size_t j, const auto &rx, const auto &ry) {
                return i == j ? 1.0 : rows < 2 ? std::nan("") : kendallOfRanks(rx, ry);
            });
        return squareFrame(nc, m);
    }
    // With values missing, each pair is ranked over its own rows, holding copies and
    // ranks of them (some 72 bytes a row). The pairs go to a few lanes on the pool's
    // threads, each lane taking the next pair left, as many lanes as hold no more than
    // four times the columns' bytes at once (one pair after the other took 11-14 s for
    // 8 columns of 10^6 rows).
    const auto onePair = [&](i64 p) {
        followed.step();
        const auto [i, j] = pairs[size_t(p)];
        double r;
        if (method == CorrMethod::Spearman) {
            r = spearman(nc.values[i], nc.values[j]);
        } else {
            bool any = false;
            for (size_t q = 0; q < nc.values[i].size() && !any; ++q)
                any = std::isfinite(nc.values[i][q]) && std::isfinite(nc.values[j][q]);
            if (!any) r = std::nan("");
            else if (i == j) r = 1.0;
            else {
                std::vector<double> x = nc.values[i], y = nc.values[j];
                for (size_t q = 0; q < x.size(); ++q)
                    if (!std::isfinite(x[q]) || !std::isfinite(y[q])) x[q] = y[q] = std::nan("");
                r = kendalltau(x, y);
            }
        }
        m[i * k + j] = m[j * k + i] = r;
        followed.finish();
    };
    const i64 lanes = std::clamp<i64>(i64(4 * 8 * k) / 72, 1, 8);
    std::atomic<size_t> next{0};
    detail::forEachColumn(lanes, rows * i64(pairs.size()) / lanes, [&](i64) {
        for (size_t p; (p = next++) < pairs.size();) onePair(i64(p));
    });
    return squareFrame(nc, m);
}

double studentTQuantile(double p, double df)
{
    if (!(df > 0) || !(p > 0 && p < 1)) return std::nan("");
    return gsl_cdf_tdist_Pinv(p, df);
}

double studentTSf(double t, double df)
{
    if (!(df > 0) || std::isnan(t)) return std::nan("");
    return gsl_cdf_tdist_Q(t, df);
}

double fSf(double f, double df1, double df2)
{
    if (!(df1 > 0) || !(df2 > 0) || std::isnan(f)) return std::nan("");
    if (f <= 0) return 1.0;
    if (std::isinf(f)) return 0.0;
    return gsl_cdf_fdist_Q(f, df1, df2);
}

namespace {

double pairwiseBlock(const double *a, size_t n)
{
    if (n < 8) {
        double res = 0.;
        for (size_t i = 0; i < n; ++i) res += a[i];
        return res;
    }
    if (n <= 128) {
        double r[8];
        for (size_t j = 0; j < 8; ++j) r[j] = a[j];
        size_t i = 8;
        for (; i < n - (n % 8); i += 8)
            for (size_t j = 0; j < 8; ++j) r[j] += a[i + j];
        double res = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) res += a[i];
        return res;
    }
    size_t n2 = n / 2;
    n2 -= n2 % 8;
    return pairwiseBlock(a, n2) + pairwiseBlock(a + n2, n - n2);
}

} // namespace

double numpyPairwiseSum(const double *a, size_t n)
{
    // NumPy's reduction hands its loop the array in runs of its buffer size (8192
    // values) and adds each run's pairwise sum to a total that starts at zero.
    constexpr size_t kRun = 8192;
    double total = 0.;
    for (size_t b = 0; b < n; b += kRun) total += pairwiseBlock(a + b, std::min(kRun, n - b));
    return total;
}

MeanVar skipnaMeanVar(const std::vector<double> &v, int ddof)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> filled(v.size());
    std::int64_t n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const bool present = !std::isnan(v[i]);
        filled[i] = present ? v[i] : 0.0;
        n += present;
    }
    if (n == 0) return {nan, nan};
    const double m = numpyPairwiseSum(filled.data(), filled.size()) / double(n);
    if (n <= ddof) return {m, nan};
    for (size_t i = 0; i < v.size(); ++i) filled[i] = std::isnan(v[i]) ? 0.0 : (m - v[i]) * (m - v[i]);
    return {m, numpyPairwiseSum(filled.data(), filled.size()) / double(n - ddof)};
}

double sortedQuantile(const std::vector<double> &sorted, double q)
{
    if (sorted.empty()) return std::numeric_limits<double>::quiet_NaN();
    const size_t n = sorted.size();
    const double h = double(n - 1) * q;
    double a = sorted.back(), b = sorted.back(), t = h + 1.0;   // NumPy's previous index -1 there
    if (h < double(n - 1)) {
        const double k = std::floor(h);
        a = sorted[size_t(k)];
        b = sorted[size_t(k) + 1];
        t = h - k;
    }
    const double d = b - a;
    return t >= 0.5 ? b - d * (1.0 - t) : a + d * t;
}

} // namespace velmora::frame
