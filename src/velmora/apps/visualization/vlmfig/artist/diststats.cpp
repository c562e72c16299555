#include "velmora/apps/visualization/vlmfig/artist/diststats.h"

#include "frame/stats.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "plot/stats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numbers>
#include <thread>

namespace velmora::vlmfig::diststats {

unsigned threadsFor(size_t values) { return values < (size_t(1) << 18) ? 1u : 0u; }

void parallelFor(size_t n, const std::function<void(size_t)> &fn, unsigned threads)
{
    // The count of processors is read once (each reading asks the system).
    static const unsigned processors = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    if (threads == 0) threads = processors;
    threads = unsigned(std::min<size_t>(threads, n));
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex m;
    auto work = [&] {
        for (size_t i = next++; i < n; i = next++) {
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m);
                if (!failure) failure = std::current_exception();
                next = n;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread &t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

std::vector<double> finite(const std::vector<double> &v, size_t *dropped)
{
    std::vector<double> out;
    out.reserve(v.size());
    for (double x : v)
        if (std::isfinite(x)) out.push_back(x);
    if (dropped) *dropped = v.size() - out.size();
    return out;
}

namespace {

// NumPy's linear interpolation between two neighbouring order statistics.
double lerp(double a, double b, double t)
{
    const double d = b - a;
    return t >= 0.5 ? b - d * (1 - t) : a + d * t;
}

} // namespace

// NumPy's sum (a total from zero; starting from the first value and adding the rest
// came out a unit in the last place off NumPy's for most sets of more than eight values).
double pairwiseSum(const double *v, size_t n) { return frame::numpyPairwiseSum(v, n); }

double mean(const std::vector<double> &v)
{
    if (v.empty()) return std::nan("");
    return pairwiseSum(v.data(), v.size()) / double(v.size());
}

double stddev(const std::vector<double> &v, int ddof)
{
    if (v.size() <= size_t(ddof)) return std::nan("");
    const double m = mean(v);
    std::vector<double> sq(v.size());
    for (size_t i = 0; i < v.size(); ++i) sq[i] = (v[i] - m) * (v[i] - m);
    return std::sqrt(pairwiseSum(sq.data(), sq.size()) / double(v.size() - size_t(ddof)));
}

std::vector<double> linspace(double start, double stop, size_t num)
{
    std::vector<double> out(num);
    if (num == 0) return out;
    const double div = double(num - 1);
    const double delta = stop - start;
    if (!std::isfinite(delta) && std::isfinite(start) && std::isfinite(stop)) {
        // Ends near the largest doubles: their difference overflows, the step does not.
        // Half a step on half the start: no partial sum runs past the largest double.
        const double half = num > 1 ? (stop / div - start / div) / 2 : 0.0;
        for (size_t i = 0; i < num; ++i) out[i] = (start / 2 + double(i) * half) * 2;
        if (num > 1) out[num - 1] = stop;
        return out;
    }
    const double step = num > 1 ? delta / div : delta;
    for (size_t i = 0; i < num; ++i) out[i] = step == 0 ? double(i) / div * delta + start : double(i) * step + start;
    if (num > 1) out[num - 1] = stop;
    return out;
}

namespace {

std::vector<double> orderStatsIn(const std::vector<double> &v, const std::vector<size_t> &ranks, double mn, double mx)
{
    const size_t n = v.size();
    std::vector<double> out(ranks.size(), std::nan(""));
    if (n == 0) return out;
    // Few enough buckets for their counts to stay in the fastest cache.
    const size_t buckets = std::clamp<size_t>(n / 256, 16, 4096);
    const double span = mx - mn, scale = double(buckets) / span;
    if (n < 4096 || !(span > 0) || !std::isfinite(span) || !std::isfinite(scale)) {
        // Few or equal values, or a range too narrow or too wide to be divided: a copy
        // ordered at the ranks.
        std::vector<double> c = v;
        std::vector<size_t> sorted = ranks;
        std::sort(sorted.begin(), sorted.end());
        // Each rank is selected among the values above the one before it.
        size_t from = 0;
        for (size_t r : sorted) {
            if (r < from) continue;
            std::nth_element(c.begin() + long(from), c.begin() + long(r), c.end());
            from = r + 1;
        }
        for (size_t i = 0; i < ranks.size(); ++i) out[i] = c[ranks[i]];
        return out;
    }
    // Values lie in mn..mx, so the product lies in 0..buckets (a signed conversion is
    // the fast one).
    const auto last = int32_t(buckets - 1);
    const auto bucketOf = [&](double x) { return size_t(std::min(last, int32_t((x - mn) * scale))); };
    std::vector<size_t> count(buckets, 0);
    std::vector<uint32_t> counted(buckets);
    for (size_t from = 0; from < n; from += UINT32_MAX) {
        std::fill(counted.begin(), counted.end(), 0);
        const size_t to = std::min(n, from + size_t(UINT32_MAX));
        for (size_t i = from; i < to; ++i) ++counted[bucketOf(v[i])];
        for (size_t b = 0; b < buckets; ++b) count[b] += counted[b];
    }
    // The bucket of each rank and the rank within it.
    std::vector<size_t> start(buckets + 1, 0);
    for (size_t b = 0; b < buckets; ++b) start[b + 1] = start[b] + count[b];
    std::vector<size_t> bucketOfRank(ranks.size());
    std::vector<char> wanted(buckets, 0);
    for (size_t i = 0; i < ranks.size(); ++i) {
        const size_t b = size_t(std::upper_bound(start.begin(), start.end(), ranks[i]) - start.begin()) - 1;
        bucketOfRank[i] = b;
        wanted[b] = 1;
    }
    std::vector<std::vector<double>> held(buckets);
    for (size_t b = 0; b < buckets; ++b)
        if (wanted[b]) held[b].reserve(count[b]);
    for (double x : v) {
        const size_t b = bucketOf(x);
        if (wanted[b]) held[b].push_back(x);
    }
    for (size_t i = 0; i < ranks.size(); ++i) {
        std::vector<double> &h = held[bucketOfRank[i]];
        const size_t k = ranks[i] - start[bucketOfRank[i]];
        std::nth_element(h.begin(), h.begin() + long(k), h.end());
        out[i] = h[k];
    }
    return out;
}

// NumPy's linear percentiles from the order statistics.
std::vector<double> percentilesIn(const std::vector<double> &v, const std::vector<double> &qs, double mn, double mx)
{
    std::vector<double> out(qs.size(), std::nan(""));
    const size_t n = v.size();
    if (n == 0) return out;
    std::vector<size_t> ranks;
    std::vector<double> vi(qs.size()), prev(qs.size());
    for (size_t i = 0; i < qs.size(); ++i) {
        vi[i] = double(n - 1) * (qs[i] / 100.0);
        prev[i] = std::clamp(std::floor(vi[i]), 0.0, double(n - 1));
        ranks.push_back(size_t(prev[i]));
        ranks.push_back(std::min(n - 1, size_t(prev[i]) + 1));
    }
    const std::vector<double> at = orderStatsIn(v, ranks, mn, mx);
    for (size_t i = 0; i < qs.size(); ++i)
        out[i] = vi[i] >= double(n - 1) ? at[2 * i] : lerp(at[2 * i], at[2 * i + 1], vi[i] - prev[i]);
    return out;
}

// The pairwise sum with the smallest and largest value, in one pass.
struct SumRange {
    double sum = 0, mn = INFINITY, mx = -INFINITY;
};
double pairwiseRange(const double *a, size_t n, SumRange &r)
{
    if (n <= 128) {
        for (size_t i = 0; i < n; ++i) {
            r.mn = std::min(r.mn, a[i]);
            r.mx = std::max(r.mx, a[i]);
        }
        return frame::numpyPairwiseSum(a, n);
    }
    size_t n2 = n / 2;
    n2 -= n2 % 8;
    return pairwiseRange(a, n2, r) + pairwiseRange(a + n2, n - n2, r);
}

} // namespace

std::vector<double> orderStats(const std::vector<double> &v, const std::vector<size_t> &ranks)
{
    if (v.empty()) return std::vector<double>(ranks.size(), std::nan(""));
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    return orderStatsIn(v, ranks, *mn, *mx);
}

std::vector<double> percentiles(const std::vector<double> &v, const std::vector<double> &qs)
{
    if (v.empty()) return std::vector<double>(qs.size(), std::nan(""));
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    return percentilesIn(v, qs, *mn, *mx);
}

double percentile(const std::vector<double> &v, double q) { return percentiles(v, {q}).front(); }

// ---- histograms ------------------------------------------------------------------

namespace {

// std::minmax_element's values (the first smallest, the last largest), over stretches on
// all cores for long data: the pass over 10^8 values took 0.2 s on one. Data holding a
// NaN, whose place decides what minmax_element gives, is read in one pass as it is.
std::pair<double, double> minMax(const std::vector<double> &a)
{
    const auto serial = [&] {
        const auto [mn, mx] = std::minmax_element(a.begin(), a.end());
        return std::make_pair(*mn, *mx);
    };
    if (threadsFor(a.size()) == 1) return serial();
    constexpr size_t kParts = 64;
    const size_t step = (a.size() + kParts - 1) / kParts;
    std::vector<double> lo(kParts), hi(kParts);
    std::vector<char> used(kParts, 0), nan(kParts, 0);
    parallelFor(kParts, [&](size_t p) {
        const size_t from = p * step, to = std::min(a.size(), from + step);
        if (from >= to) return;
        double l = a[from], h = a[from];
        bool gap = std::isnan(l);
        for (size_t i = from + 1; i < to; ++i) {
            const double x = a[i];
            gap = gap || std::isnan(x);
            if (x < l) l = x;
            if (!(x < h)) h = x;
        }
        lo[p] = l;
        hi[p] = h;
        used[p] = 1;
        nan[p] = gap ? 1 : 0;
    });
    if (std::find(nan.begin(), nan.end(), 1) != nan.end()) return serial();
    double first = lo[0], last = hi[0];
    for (size_t p = 1; p < kParts && used[p]; ++p) {
        if (lo[p] < first) first = lo[p];
        if (!(hi[p] < last)) last = hi[p];
    }
    return {first, last};
}

std::pair<double, double> outerEdges(const std::vector<double> &a, std::optional<std::pair<double, double>> range)
{
    double first, last;
    if (range) {
        std::tie(first, last) = *range;
        if (first > last) throw ValueError(QStringLiteral("max must be larger than min in range parameter."));
        if (!std::isfinite(first) || !std::isfinite(last))
            throw ValueError(QStringLiteral("supplied range of [%1, %2] is not finite").arg(formatPyFloat(first), formatPyFloat(last)));
    } else if (a.empty()) {
        first = 0;
        last = 1;
    } else {
        std::tie(first, last) = minMax(a);
    }
    if (first == last) {
        first -= 0.5;
        last += 0.5;
    }
    return {first, last};
}

// Half the distance from lo to hi: finite for every pair of finite values, where the
// distance itself overflows beyond the largest double.
double halfSpan(double lo, double hi) { return hi / 2 - lo / 2; }

// A width of span / divisor, worked out from the half span when the span overflows.
double spanOver(double lo, double hi, double divisor)
{
    const double d = hi - lo;
    return std::isfinite(d) ? d / divisor : halfSpan(lo, hi) / divisor * 2;
}

// The bin width of a rule, as NumPy's _hist_bin_* selectors.
double ruleWidth(const QString &rule, const std::vector<double> &x, std::pair<double, double> edges)
{
    const double n = double(x.size());
    const auto [mn, mx] = minMax(x);
    const auto sturges = [&] { return spanOver(mn, mx, std::log2(n) + 1.0); };
    const auto fd = [&] {
        const std::vector<double> q = percentiles(x, {75, 25});
        return 2.0 * (q[0] - q[1]) * std::pow(n, -1.0 / 3.0);
    };
    if (rule == u"sqrt") return spanOver(mn, mx, std::sqrt(n));
    if (rule == u"sturges") return sturges();
    if (rule == u"rice") return spanOver(mn, mx, 2.0 * std::pow(n, 1.0 / 3));
    if (rule == u"scott") return std::pow(24.0 * std::sqrt(std::numbers::pi) / n, 1.0 / 3.0) * stddev(x);
    if (rule == u"fd") return fd();
    if (rule == u"auto") {
        const double f = fd(), s = sturges();
        return f != 0 ? std::min(f, s) : s;
    }
    if (rule == u"doane") {
        if (x.size() <= 2) return 0.0;
        const double sg1 = std::sqrt(6.0 * (n - 2) / ((n + 1.0) * (n + 3)));
        const double sigma = stddev(x);
        if (!(sigma > 0.0)) return 0.0;
        const double m = mean(x);
        std::vector<double> t(x.size());
        for (size_t i = 0; i < x.size(); ++i) t[i] = std::pow((x[i] - m) / sigma, 3);
        const double g1 = mean(t);
        return spanOver(mn, mx, 1.0 + std::log2(n) + std::log2(1.0 + std::fabs(g1) / sg1));
    }
    // "stone": the engine's search over bin counts.
    const std::vector<double> e = plot::stats::histogram_bin_edges(x, rule, edges);
    return (edges.second - edges.first) / double(e.size() - 1);
}

constexpr size_t kBlock = 65536;   // NumPy sums weights block by block
constexpr size_t kCountParts = 16;  // stretches of blocks an unweighted count is kept in
constexpr double kMaxBins = 1e7;

} // namespace

std::vector<double> binEdges(const std::vector<double> &data, const Value &bins,
                             std::optional<std::pair<double, double>> range, bool weighted)
{
    if (bins.isList() || bins.isArray()) {
        std::vector<double> e;
        if (bins.isArray()) e = bins.toArray();
        else
            for (const Value &v : bins.toList()) {
                if (!v.isNumber()) throw TypeError(QStringLiteral("`bins` must be an integer, a string, or an array"));
                e.push_back(v.toDouble());
            }
        for (size_t i = 1; i < e.size(); ++i)
            if (!(e[i - 1] <= e[i])) throw ValueError(QStringLiteral("`bins` must increase monotonically, when an array"));
        if (e.empty()) throw ValueError(QStringLiteral("`bins` must have at least one edge, when an array"));
        return e;
    }
    double nb = 0;
    std::pair<double, double> edges;
    if (bins.isText()) {
        static const QStringList rules{QStringLiteral("auto"), QStringLiteral("fd"),   QStringLiteral("doane"),
                                       QStringLiteral("scott"), QStringLiteral("stone"), QStringLiteral("rice"),
                                       QStringLiteral("sturges"), QStringLiteral("sqrt")};
        const QString rule = bins.toString();
        if (!rules.contains(rule)) throw ValueError(QStringLiteral("%1 is not a valid estimator for `bins`").arg(pyQuote(rule)));
        if (weighted)
            throw TypeError(QStringLiteral("Automated estimation of the number of bins is not supported for weighted data"));
        edges = outerEdges(data, range);
        std::vector<double> kept;
        const std::vector<double> *a = &data;
        if (range) {
            kept.reserve(data.size());
            for (double v : data)
                if (v >= edges.first && v <= edges.second) kept.push_back(v);
            if (kept.size() != data.size()) a = &kept;
        }
        if (a->empty()) nb = 1;
        else {
            const double width = ruleWidth(rule, *a, edges);
            // Halves on both sides: the range of data near the largest doubles overflows.
            nb = width != 0 && std::isfinite(width) ? std::ceil(halfSpan(edges.first, edges.second) / (width / 2)) : 1;
        }
    } else {
        if (!bins.isInt()) throw TypeError(QStringLiteral("`bins` must be an integer, a string, or an array"));
        nb = double(bins.toInt());
        if (nb < 1) throw ValueError(QStringLiteral("`bins` must be positive, when an integer"));
        edges = outerEdges(data, range);
    }
    if (nb > kMaxBins)
        // The count as a whole number however large (NumPy's is a Python integer): a
        // count past the 64-bit integers used to be said wrapped around, negative.
        throw ValueError(QStringLiteral("Too many bins for data range. Cannot create %1 finite-sized bins.")
                             .arg(QString::number(nb, 'f', 0)));
    return linspace(edges.first, edges.second, size_t(nb) + 1);
}

namespace {

// The bin of v over edges (NumPy's rule: [e_i, e_i+1), the last bin closed), or -1.
long searchBin(const std::vector<double> &edges, double v)
{
    const size_t nb = edges.size() - 1;
    if (!(v >= edges.front() && v <= edges.back())) return -1;
    size_t k = size_t(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin());
    k = k == 0 ? 0 : k - 1;
    return long(std::min(k, nb - 1));
}

bool uniform(const std::vector<double> &e)
{
    const size_t nb = e.size() - 1;
    const std::vector<double> lin = linspace(e.front(), e.back(), nb + 1);
    return lin == e;
}

} // namespace

std::vector<double> binCounts(const std::vector<double> &data, const std::vector<double> &edges,
                              const std::vector<double> *weights)
{
    if (weights && weights->size() != data.size())
        throw ValueError(QStringLiteral("weights should have the same shape as a."));
    if (edges.size() < 2) return {};
    const size_t nb = edges.size() - 1;
    const bool lin = uniform(edges);
    const double first = edges.front(), last = edges.back();
    const double numer = double(nb);
    // Data near the largest doubles: distances are taken as halves, which do not overflow.
    const bool halved = !std::isfinite(last - first);
    const double denom = halved ? halfSpan(first, last) : last - first;
    // Weights are summed block by block, as NumPy sums them; counts of ones are whole
    // numbers whatever the order, so they are kept per stretch of blocks, one stretch per
    // core: a count of its own per block of 10^8 values was 1526 counts of 10^4 bins
    // (122 MB) made and summed, 0.3 s of a histogram's 0.6 s. The counts are the same.
    const size_t blocks = (data.size() + kBlock - 1) / kBlock;
    const size_t perPart = weights ? 1 : (blocks + kCountParts - 1) / std::max<size_t>(1, kCountParts);
    const size_t parts = blocks == 0 ? 0 : (blocks + perPart - 1) / perPart;
    std::vector<std::vector<double>> part(parts, std::vector<double>(nb, 0.0));
    parallelFor(parts, [&](size_t b) {
        std::vector<double> &c = part[b];
        const size_t end = std::min(data.size(), (b + 1) * perPart * kBlock);
        for (size_t i = b * perPart * kBlock; i < end; ++i) {
            const double v = data[i];
            long k;
            if (lin && denom == 0) {
                // Edges of no width (one value too large for NumPy's half a unit
                // either side to widen them): every value on them is in the last
                // bin, as NumPy counts it; the division gave NaN and an index far
                // outside the bins.
                if (v != first) continue;
                k = long(nb) - 1;
            } else if (lin) {
                if (!(v >= first && v <= last)) continue;
                k = long((halved ? halfSpan(first, v) : v - first) / denom * numer);
                if (k == long(nb)) --k;
                if (v < edges[size_t(k)]) --k;
                else if (k != long(nb) - 1 && v >= edges[size_t(k) + 1]) ++k;
            } else {
                k = searchBin(edges, v);
                if (k < 0) continue;
            }
            c[size_t(k)] += weights ? (*weights)[i] : 1.0;
        }
    });
    std::vector<double> out(nb, 0.0);
    for (const std::vector<double> &c : part)
        for (size_t k = 0; k < nb; ++k) out[k] += c[k];
    return out;
}

std::vector<double> densities(const std::vector<double> &counts, const std::vector<double> &edges)
{
    const double total = pairwiseSum(counts.data(), counts.size());
    std::vector<double> out(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
        const double width = edges[k + 1] - edges[k];
        out[k] = std::isfinite(width) ? counts[k] / width / total : counts[k] / halfSpan(edges[k], edges[k + 1]) / total / 2;
    }
    return out;
}

// ---- box statistics ----------------------------------------------------------------

BoxStats boxStats(const std::vector<double> &x, double whis)
{
    if (x.empty()) throw ValueError(QStringLiteral("no values to draw a box of"));
    BoxStats s;
    s.count = x.size();
    // One pass for the mean and the range, the quartiles by counting, one pass for the
    // whiskers and the fliers.
    SumRange range;
    double sum = 0;   // NumPy's mean: runs of 8192 values, each summed pairwise, from zero
    for (size_t b = 0; b < x.size(); b += 8192) sum += pairwiseRange(x.data() + b, std::min<size_t>(8192, x.size() - b), range);
    s.mean = sum / double(x.size());
    const std::vector<double> q = percentilesIn(x, {25, 50, 75}, range.mn, range.mx);
    s.q1 = q[0];
    s.med = q[1];
    s.q3 = q[2];
    s.iqr = s.q3 - s.q1;
    const double half = 1.57 * s.iqr / std::sqrt(double(x.size()));
    s.cilo = s.med - half;
    s.cihi = s.med + half;
    const double loval = s.q1 - whis * s.iqr, hival = s.q3 + whis * s.iqr;
    // The whisker ends are the extreme values within the fences, so the fliers are
    // the values outside them.
    double hi = -INFINITY, lo = INFINITY;
    std::vector<double> high;
    for (double v : x) {
        if (v < loval) s.fliers.push_back(v);
        else lo = std::min(lo, v);
        if (v > hival) high.push_back(v);
        else hi = std::max(hi, v);
    }
    s.whishi = hi < s.q3 ? s.q3 : hi;
    s.whislo = lo > s.q1 ? s.q1 : lo;
    s.fliers.insert(s.fliers.end(), high.begin(), high.end());
    return s;
}

// ---- kernel density ----------------------------------------------------------------

namespace {

constexpr int kTerms = 28;         // terms of the expansion around a cell's centre
constexpr double kReach = 7.5;     // cells further (in kernel units) add less than 1e-20
constexpr size_t kDenseCells = 1 << 16;
constexpr size_t kDirectProducts = 1 << 16; // at most this many kernels are summed directly

} // namespace

Kde1d::Kde1d(std::vector<double> data, const Value &bw) : data_(std::move(data))
{
    const size_t n = data_.size();
    if (n < 2) throw ValueError(QStringLiteral("`dataset` input should have multiple elements."));
    // SciPy: weights 1/n, the effective count 1/sum(w^2), numpy.cov with those weights.
    const double w = 1.0 / double(n);
    std::vector<double> tmp(n, w * w);
    const double neff = 1.0 / pairwiseSum(tmp.data(), n);
    if (bw.isNull() || (bw.isText() && bw.toString() == u"scott")) factor_ = std::pow(neff, -1.0 / 5.0);
    else if (bw.isText() && bw.toString() == u"silverman") factor_ = std::pow(neff * 3.0 / 4.0, -1.0 / 5.0);
    else if (bw.isNumber()) factor_ = bw.toDouble();
    else throw ValueError(QStringLiteral("`bw_method` should be 'scott', 'silverman', a scalar or a callable."));
    for (size_t i = 0; i < n; ++i) tmp[i] = data_[i] * w;
    const double avg = pairwiseSum(tmp.data(), n);   // the weights sum to one
    for (size_t i = 0; i < n; ++i) tmp[i] = (data_[i] - avg) * (data_[i] - avg) * w;
    const double fact = 1.0 - double(n) * w * w;
    const double cov = pairwiseSum(tmp.data(), n) / fact * factor_ * factor_;
    // Values that differ but whose spread the squares take beyond the doubles (about
    // 1e154 apart and more, or below 1e-154) are refused as SciPy refuses them, with what
    // went wrong: they are not all equal.
    if (!std::isfinite(cov)) throw SpreadError(QStringLiteral("the spread of the values overflows: they have no density"));
    if (!(cov > 0)) {
        const auto [mn, mx] = std::minmax_element(data_.begin(), data_.end());
        if (*mn != *mx) throw SpreadError(QStringLiteral("the spread of the values underflows: they have no density"));
        throw ValueError(QStringLiteral("the values are all equal: they have no density"));
    }
    sigma_ = std::sqrt(cov);
}

std::vector<double> Kde1d::direct(const std::vector<double> &points) const
{
    const double w = 1.0 / double(data_.size());
    const double norm = 1.0 / (std::sqrt(2 * std::numbers::pi) * sigma_);
    std::vector<double> out(points.size());
    for (size_t j = 0; j < points.size(); ++j) {
        const double y = points[j] / sigma_;
        double sum = 0;
        for (double x : data_) {
            const double d = x / sigma_ - y;
            sum += w * std::exp(-d * d / 2);
        }
        out[j] = sum * norm;
    }
    return out;
}

std::vector<double> Kde1d::evaluate(const std::vector<double> &points) const
{
    const size_t n = data_.size();
    // The expansion costs about three kernels a value and a few hundred products a
    // point; the direct sum a kernel for every value and point. The violins' 100 points
    // over 10^4 values took 20 times longer summed directly (the two agree to 1e-13).
    if (points.size() <= 4 || n * points.size() <= kDirectProducts) return direct(points);
    // In units of sqrt(2) sigma the kernel is exp(-(t - u)^2). Points are gathered in
    // cells of width one; a cell's kernels are expanded around its centre c:
    // exp(-(t - u)^2) = exp(-d^2) sum_j (2 d)^j / j! exp(-D^2) D^j, d = t - c, D = u - c.
    const double s = sigma_ * std::numbers::sqrt2;
    const auto [mn, mx] = std::minmax_element(data_.begin(), data_.end());
    const double umin = *mn / s, span = *mx / s - umin;
    struct Cell {
        double centre;
        double m[kTerms];
    };
    std::vector<Cell> cells;
    const auto accumulate = [](Cell &c, double u) {
        const double D = u - c.centre;
        double p = std::exp(-D * D);
        for (int j = 0; j < kTerms; ++j) {
            c.m[j] += p;
            p *= D;
        }
    };
    if (span + 1 <= double(kDenseCells)) {
        cells.resize(size_t(span) + 1);
        for (size_t k = 0; k < cells.size(); ++k) {
            cells[k].centre = umin + double(k) + 0.5;
            std::fill(std::begin(cells[k].m), std::end(cells[k].m), 0.0);
        }
        for (double x : data_) {
            const double u = x / s;
            accumulate(cells[std::min(cells.size() - 1, size_t(u - umin))], u);
        }
    } else {
        // Widely spread values: only the occupied cells, in order.
        std::vector<double> u(n);
        for (size_t i = 0; i < n; ++i) u[i] = data_[i] / s;
        std::sort(u.begin(), u.end());
        double current = -1;
        for (double v : u) {
            const double k = std::floor(v - umin);
            if (cells.empty() || k != current) {
                current = k;
                Cell c{umin + k + 0.5, {}};
                cells.push_back(c);
            }
            accumulate(cells.back(), v);
        }
    }
    const double w = 1.0 / double(n);
    const double norm = 1.0 / (std::sqrt(2 * std::numbers::pi) * sigma_);
    std::vector<double> out(points.size());
    for (size_t j = 0; j < points.size(); ++j) {
        const double t = points[j] / s;
        const auto from = std::lower_bound(cells.begin(), cells.end(), t - kReach,
                                           [](const Cell &c, double v) { return c.centre < v; });
        double sum = 0;
        for (auto c = from; c != cells.end() && c->centre <= t + kReach; ++c) {
            const double d = t - c->centre;
            double coef = 1, part = 0;
            for (int k = 0; k < kTerms; ++k) {
                part += coef * c->m[k];
                coef *= 2 * d / double(k + 1);
            }
            sum += std::exp(-d * d) * part;
        }
        out[j] = sum * w * norm;
    }
    return out;
}

} // namespace velmora::vlmfig::diststats
