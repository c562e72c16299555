/*
 * Computes the numbers behind statistical plots: percentiles, histogram edges and counts, box and
 * violin summaries, Gaussian density estimates, cumulative distributions and polynomial fits with
 * bootstrap bands. Plain vectors go in and vectors or small result structs come out, so nothing
 * here touches axes or drawing. The density object is built in a fixed sequence, weights, then
 * effective sample size, then bandwidth, then covariance, and its evaluation relies on the inverse
 * and norm left by the last step. The regression refits polynomials over resampled points and
 * takes percentiles of the refitted curves. The long loops poll a per-thread stop flag, read once
 * on the calling thread and handed to any worker threads, and the caller throws once those have
 * been joined.
 */
#include "plot/stats.h"

#include "plot/pcg64.h"

#include "core/errors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numeric>
#include <random>
#include <thread>

namespace velmora::plot::stats {

namespace {

// Each thread has its own pointer, so a scope opened on one thread is not seen by threads started
// from it; code that starts threads has to read the pointer first and pass it on.
thread_local const std::atomic<bool> *scopedStop = nullptr;

} // namespace

// The former flag is kept in the object so that scopes can nest: the inner flag replaces the outer
// one until the inner scope ends. This relies on scopes ending in reverse order of creation and on
// the thread that made them.
InterruptScope::InterruptScope(const std::atomic<bool> *stop) : previous_(scopedStop) { scopedStop = stop; }

InterruptScope::~InterruptScope() { scopedStop = previous_; }

const std::atomic<bool> *InterruptScope::current() { return scopedStop; }

// Turns the polled flag into an exception, which unwinds the calculation. Inside worker threads
// the flag is polled without this call, as an exception that left a thread's function would end
// the program.
void check_interrupt(const std::atomic<bool> *stop)
{
    if (interrupted(stop)) throw Interrupted();
}

namespace {

// Percentile of sorted values (NumPy's "linear" method).
double sortedPercentile(const std::vector<double> &v, double q)
{
    // The values must already be in ascending order and q must lie in 0..100. For {1, 2, 3, 4} and
    // q = 25, pos is 0.75, so lo is 0, hi is 1 and frac is 0.75, and the result is 2 - 1 * 0.25 =
    // 1.75.
    if (v.empty())
        return std::nan("");
    const double pos = q / 100.0 * double(v.size() - 1);
    const size_t lo = size_t(std::floor(pos));
    // At q = 100 lo is already the last index, and the clamp keeps hi from running past the end.
    const size_t hi = std::min(v.size() - 1, lo + 1);
    const double frac = pos - double(lo);
    // NumPy's lerp: a + (b - a) * t, taken from the upper end when t >= 0.5.
    const double a = v[lo], b = v[hi];
    return frac >= 0.5 ? b - (b - a) * (1.0 - frac) : a + (b - a) * frac;
}

bool hasNaN(const std::vector<double> &v)
{
    return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}

double ndtr(double x)
{
    // The normal distribution function through erfc, which keeps its precision far out in the
    // lower tail, where 1 + erf would cancel to zero.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Inverse and determinant of a small symmetric positive definite matrix by
// Cholesky; false when it is not positive definite.
bool invertSpd(const std::vector<double> &a, size_t d, std::vector<double> &inv, double &det)
{
    // L is the lower triangular factor with a = L L^T, stored row by row. Only the lower half of a
    // is read, so the caller must pass a symmetric matrix.
    std::vector<double> L(d * d, 0.0);
    for (size_t i = 0; i < d; ++i)
        for (size_t j = 0; j <= i; ++j) {
            double s = a[i * d + j];
            for (size_t k = 0; k < j; ++k)
                s -= L[i * d + k] * L[j * d + k];
            if (i == j) {
                // Written as a negated comparison so that a NaN pivot fails too. On this return
                // inv and det keep whatever the caller had in them.
                if (!(s > 0) || !std::isfinite(s))
                    return false;
                L[i * d + i] = std::sqrt(s);
            } else {
                L[i * d + j] = s / L[j * d + j];
            }
        }
    // The determinant of L L^T is the squared product of L's diagonal.
    det = 1;
    for (size_t i = 0; i < d; ++i)
        det *= L[i * d + i] * L[i * d + i];
    // inv = L^-T L^-1
    std::vector<double> Li(d * d, 0.0);
    // Forward substitution for the inverse of L, row by row: row i needs the rows above it, which
    // are finished by then.
    for (size_t i = 0; i < d; ++i) {
        Li[i * d + i] = 1.0 / L[i * d + i];
        for (size_t j = 0; j < i; ++j) {
            double s = 0;
            for (size_t k = j; k < i; ++k)
                s -= L[i * d + k] * Li[k * d + j];
            Li[i * d + j] = s / L[i * d + i];
        }
    }
    inv.assign(d * d, 0.0);
    for (size_t i = 0; i < d; ++i)
        for (size_t j = 0; j < d; ++j) {
            double s = 0;
            // Li is lower triangular, so the terms below max(i, j) are zero and the sum can start
            // there.
            for (size_t k = std::max(i, j); k < d; ++k)
                s += Li[k * d + i] * Li[k * d + j];
            inv[i * d + j] = s;
        }
    return true;
}

// The least-squares solution of least norm of an m x n column-major system, by the
// singular values of A (one-sided Jacobi): singular values at or below rcond times
// the largest count as zero, as numpy's pinv and lstsq take them.
std::vector<double> minimumNormSolve(std::vector<double> A, size_t m, size_t n, const std::vector<double> &b, double rcond)
{
    // V starts as the identity and receives the same column rotations as A, so the original A
    // times V equals the current A throughout. That relation is what lets the solution be mapped
    // back to the original unknowns.
    std::vector<double> V(n * n, 0.0);
    for (size_t j = 0; j < n; ++j)
        V[j * n + j] = 1.0;
    // Each sweep visits every pair of columns and rotates it until the two are orthogonal. A sweep
    // without a rotation ends the loop; 60 is the ceiling if rounding keeps some pair moving.
    for (int sweep = 0; sweep < 60; ++sweep) {
        bool rotated = false;
        for (size_t p = 0; p + 1 < n; ++p)
            for (size_t q = p + 1; q < n; ++q) {
                double alpha = 0, beta = 0, gamma = 0;
                for (size_t i = 0; i < m; ++i) {
                    alpha += A[p * m + i] * A[p * m + i];
                    beta += A[q * m + i] * A[q * m + i];
                    gamma += A[p * m + i] * A[q * m + i];
                }
                // The pair counts as orthogonal once the dot product is at rounding level relative
                // to the column lengths. The separate test for zero also guards the division by
                // gamma below and covers zero columns.
                if (gamma == 0 || std::fabs(gamma) <= 1e-15 * std::sqrt(alpha * beta))
                    continue;
                rotated = true;
                const double zeta = (beta - alpha) / (2 * gamma);
                // The smaller root of t^2 + 2 zeta t - 1 = 0, which keeps the rotation within 45
                // degrees and helps the sweeps converge. For A = [1 1], alpha, beta and gamma are
                // all 1, so zeta is 0, t is 1, and the columns become 0 and sqrt(2).
                const double t = (zeta >= 0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
                const double c = 1 / std::sqrt(1 + t * t), sn = c * t;
                for (size_t i = 0; i < m; ++i) {
                    const double ap = A[p * m + i], aq = A[q * m + i];
                    A[p * m + i] = c * ap - sn * aq;
                    A[q * m + i] = sn * ap + c * aq;
                }
                for (size_t i = 0; i < n; ++i) {
                    const double vp = V[p * n + i], vq = V[q * n + i];
                    V[p * n + i] = c * vp - sn * vq;
                    V[q * n + i] = sn * vp + c * vq;
                }
            }
        if (!rotated)
            break;
    }
    // With the columns orthogonal, their lengths are the singular values; the squares are kept
    // because the solution divides by them.
    std::vector<double> sigma2(n, 0.0);
    double largest = 0;
    for (size_t j = 0; j < n; ++j) {
        for (size_t i = 0; i < m; ++i)
            sigma2[j] += A[j * m + i] * A[j * m + i];
        largest = std::max(largest, std::sqrt(sigma2[j]));
    }
    std::vector<double> x(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        // Directions with a negligible singular value contribute nothing, which is what makes the
        // result the least-norm one. If the whole matrix is zero, the strict comparison skips
        // every column and x stays zero.
        if (!(std::sqrt(sigma2[j]) > rcond * largest))
            continue;
        // The left singular vector is the column over its length, so dividing once by the squared
        // length does the work of two divisions. Continuing A = [1 1] with b = 2: the kept column
        // gives ub = 2 sqrt(2), sigma2 is 2 and the column of V is (0.707, 0.707), so x = (1, 1),
        // the shortest solution of x1 + x2 = 2.
        double ub = 0;
        for (size_t i = 0; i < m; ++i)
            ub += A[j * m + i] * b[i];
        for (size_t k = 0; k < n; ++k)
            x[k] += V[j * n + k] * ub / sigma2[j];
    }
    return x;
}

// Least squares of an m x n column-major system by Householder QR.
std::vector<double> leastSquares(std::vector<double> A, size_t m, size_t n, std::vector<double> b)
{
    // With fewer rows than columns the triangular factor would have no full diagonal to solve
    // from.
    if (m < n)
        throw ValueError(QStringLiteral("too few points for the fit"));
    for (size_t k = 0; k < n; ++k) {
        double norm = 0;
        for (size_t i = k; i < m; ++i)
            norm += A[k * m + i] * A[k * m + i];
        norm = std::sqrt(norm);
        // A column that is already zero from row k down needs no reflection; its pivot stays zero
        // and the back substitution deals with it.
        if (norm == 0)
            continue;
        // The target takes the sign opposite to the diagonal entry, so that the subtraction from
        // v[0] adds magnitudes instead of cancelling digits.
        const double alpha = A[k * m + k] > 0 ? -norm : norm;
        std::vector<double> v(m - k);
        for (size_t i = k; i < m; ++i)
            v[i - k] = A[k * m + i];
        v[0] -= alpha;
        double vn = 0;
        for (double x : v)
            vn += x * x;
        if (vn == 0)
            continue;
        // Applies the reflection I - 2 v v^T / (v^T v) to the remaining columns. Columns before k
        // are left alone, as they are zero below their diagonal in exact arithmetic and are not
        // read there again.
        for (size_t j = k; j < n; ++j) {
            double s = 0;
            for (size_t i = k; i < m; ++i)
                s += v[i - k] * A[j * m + i];
            s = 2 * s / vn;
            for (size_t i = k; i < m; ++i)
                A[j * m + i] -= s * v[i - k];
        }
        // The right-hand side gets the same reflection at once, so Q is never stored; at the end
        // the first n entries of b are the right-hand side of the triangular system.
        double s = 0;
        for (size_t i = k; i < m; ++i)
            s += v[i - k] * b[i];
        s = 2 * s / vn;
        for (size_t i = k; i < m; ++i)
            b[i] -= s * v[i - k];
    }
    std::vector<double> x(n, 0.0);
    // Back substitution from the last unknown. The decrement inside the condition lets the
    // unsigned index reach 0 and stop without wrapping round.
    for (size_t kk = n; kk-- > 0;) {
        double s = b[kk];
        for (size_t j = kk + 1; j < n; ++j)
            s -= A[j * m + kk] * x[j];
        const double r = A[kk * m + kk];
        x[kk] = std::fabs(r) > 1e-300 ? s / r : 0.0;   // a rank-deficient column gets 0, as lstsq's minimum norm
    }
    return x;
}

} // namespace

double percentile(std::vector<double> v, double q)
{
    // Empty data and data with a NaN give NaN, as numpy's percentile does for NaN; callers that
    // want missing values ignored filter them first, as the box statistics do.
    if (v.empty() || hasNaN(v))
        return std::nan("");
    std::sort(v.begin(), v.end());
    return sortedPercentile(v, q);
}

// Sorts once and reads all the percentiles from the same sorted copy. The result has one entry for
// each q, in the order of qs, even when the data are unusable and each entry is NaN.
std::vector<double> percentiles(std::vector<double> v, const std::vector<double> &qs)
{
    std::vector<double> out;
    const bool bad = v.empty() || hasNaN(v);
    std::sort(v.begin(), v.end());
    for (double q : qs)
        out.push_back(bad ? std::nan("") : sortedPercentile(v, q));
    return out;
}

double mean(const std::vector<double> &v)
{
    if (v.empty())
        return std::nan("");
    return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

double stddev(const std::vector<double> &v, int ddof)
{
    // At least ddof + 1 values are needed, otherwise the divisor would be zero or the unsigned
    // subtraction below would wrap. One value with ddof 1 therefore gives NaN, and with ddof 0
    // gives 0.
    if (v.size() <= size_t(ddof))
        return std::nan("");
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return std::sqrt(s / double(v.size() - size_t(ddof)));
}

// Drops infinities as well as NaN and keeps the order. Positions shift, so the result no longer
// lines up with a parallel vector such as weights.
std::vector<double> finite_only(const std::vector<double> &v)
{
    std::vector<double> out;
    out.reserve(v.size());
    for (double x : v)
        if (std::isfinite(x))
            out.push_back(x);
    return out;
}

std::vector<double> linspace(double a, double b, size_t n)
{
    std::vector<double> out(n);
    // A single point would divide by n - 1 = 0 below, so it returns the start of the interval.
    if (n == 1) {
        out[0] = a;
        return out;
    }
    // numpy.linspace: i * step + a, the last value b itself; a step that
    // underflows to zero goes through the span instead.
    const double delta = b - a;
    // For a = 0, b = 1 and n = 5 the step is 0.25 and the points are 0, 0.25, 0.5, 0.75 and 1. The
    // last one is overwritten with b itself, so rounding cannot leave the final point short of b.
    const double step = delta / double(n - 1);
    for (size_t i = 0; i < n; ++i)
        out[i] = (step == 0 ? double(i) / double(n - 1) * delta : double(i) * step) + a;
    if (n > 1)
        out[n - 1] = b;
    return out;
}

// ---------------------------------------------------------------------------
// Histograms

std::vector<double> histogram_bin_edges(const std::vector<double> &data, const Value &bins,
                                        std::optional<std::pair<double, double>> range, const std::vector<double> *weights)
{
    // The weights do not affect the edges: their length is checked here, and their presence rules
    // out the named estimators below.
    if (weights && weights->size() != data.size())
        throw ValueError(QStringLiteral("weights should have the same shape as a."));
    // Infinities and NaN take no part in finding the limits. An explicit range wins over the data,
    // and without either the limits are 0 and 1.
    std::vector<double> finite = finite_only(data);
    double first, last;
    if (range) {
        first = range->first;
        last = range->second;
        if (first > last)
            throw ValueError(QStringLiteral("max must be larger than min in range parameter."));
        if (!std::isfinite(first) || !std::isfinite(last))
            throw ValueError(QStringLiteral("supplied range of [%1, %2] is not finite").arg(first).arg(last));
    } else if (finite.empty()) {
        first = 0;
        last = 1;
    } else {
        first = *std::min_element(finite.begin(), finite.end());
        last = *std::max_element(finite.begin(), finite.end());
    }
    // Limits that coincide would give bins of zero width, so they are widened by half a unit each
    // way: data that are all 3 are binned over 2.5 to 3.5.
    if (first == last) {
        first -= 0.5;
        last += 0.5;
    }
    // Explicit edges are returned as given, regardless of the limits worked out above. Equal
    // neighbours pass the check; a decrease is refused because the counting does a binary search
    // over the edges.
    if (bins.isList() || bins.isArray()) {
        std::vector<double> e;
        if (bins.isArray())
            e = bins.toArray();
        else
            for (const Value &v : bins.toList())
                e.push_back(v.asDouble());
        for (size_t i = 1; i < e.size(); ++i)
            if (e[i] < e[i - 1])
                throw ValueError(QStringLiteral("`bins` must increase monotonically, when an array"));
        return e;
    }
    long nb = 10;
    if (bins.isText()) {
        const QString m = bins.toString();
        static const QStringList rules = {QStringLiteral("auto"), QStringLiteral("fd"), QStringLiteral("doane"),
                                          QStringLiteral("scott"), QStringLiteral("stone"), QStringLiteral("rice"),
                                          QStringLiteral("sturges"), QStringLiteral("sqrt")};
        if (!rules.contains(m))
            throw ValueError(QStringLiteral("'%1' is not a valid estimator for `bins`").arg(m));
        if (weights)
            throw TypeError(QStringLiteral("Automated estimation of the number of bins is not supported for weighted data"));
        // The rules see just the values inside the limits, sorted because the quartiles and the
        // spread are read by position.
        std::vector<double> in;
        for (double v : finite)
            if (v >= first && v <= last)
                in.push_back(v);
        std::sort(in.begin(), in.end());
        const double n = double(in.size());
        const double ptp = in.empty() ? 0.0 : in.back() - in.front();
        // Each rule yields a bin width rather than a count. For 0, 1, ..., 7 ptp is 7 and log2(8)
        // + 1 is 4, so the width is 1.75 and the count taken later is 7 / 1.75 = 4.
        auto sturges = [&]() { return ptp / (std::log2(n) + 1.0); };
        auto fd = [&]() { return 2.0 * (sortedPercentile(in, 75) - sortedPercentile(in, 25)) * std::pow(n, -1.0 / 3.0); };
        double width = 0;
        if (n == 0) {
            width = 0;
        } else if (m == QLatin1String("sturges")) {
            width = sturges();
        } else if (m == QLatin1String("fd")) {
            width = fd();
        } else if (m == QLatin1String("auto")) {
            const double f = fd(), s = sturges();
            // When the middle half of the data is one repeated value the interquartile range is
            // zero and so is the fd width; taking the minimum would then collapse to zero, so the
            // sturges width is used alone.
            width = f > 0 ? std::min(f, s) : s;
        } else if (m == QLatin1String("sqrt")) {
            width = ptp / std::sqrt(n);
        } else if (m == QLatin1String("rice")) {
            width = ptp / (2.0 * std::pow(n, 1.0 / 3.0));
        } else if (m == QLatin1String("scott")) {
            width = std::pow(24.0 * std::sqrt(M_PI) / n, 1.0 / 3.0) * stddev(in);
        } else if (m == QLatin1String("doane")) {
            // The skewness correction divides by its standard error sg1, which is zero at n = 2.
            // With too few values or no spread the width stays 0 and ends as one bin.
            if (n > 2) {
                const double sg1 = std::sqrt(6.0 * (n - 2) / ((n + 1.0) * (n + 3)));
                const double sigma = stddev(in);
                if (sigma > 0) {
                    const double mu = mean(in);
                    double g1 = 0;
                    for (double v : in)
                        g1 += std::pow((v - mu) / sigma, 3);
                    g1 /= n;
                    width = ptp / (1.0 + std::log2(n) + std::log2(1.0 + std::fabs(g1) / sg1));
                }
            }
        } else if (m == QLatin1String("stone")) {
            // Minimises the cross-validation risk estimate over 1..max(100, sqrt(n)) bins.
            if (n > 1 && ptp > 0) {
                const long upper = std::max(100L, long(std::sqrt(n)));
                double best = 0;
                long bestBins = 1;
                for (long k = 1; k <= upper; ++k) {
                    // Every candidate count is tried by really binning the values, so this rule
                    // costs one full histogram for each k.
                    const std::vector<double> e = linspace(first, last, size_t(k) + 1);
                    const std::vector<double> c = histogram(in, e);
                    double pp = 0;
                    for (double v : c)
                        pp += (v / n) * (v / n);
                    // pp is the sum of the squared bin fractions. The estimate falls as the data
                    // concentrate in some bins and rises as the bins get narrower, and the lowest
                    // value wins.
                    const double j = (2.0 - (n + 1) * pp) / (ptp / double(k));
                    // k = 1 seeds the search, as an estimate may be negative and the initial 0 is
                    // no bound. The strict comparison keeps the smaller count on a tie.
                    if (k == 1 || j < best) {
                        best = j;
                        bestBins = k;
                    }
                }
                width = ptp / double(bestBins);
            }
        }
        // Rounding up makes the actual bins at most as wide as the rule asked. A zero width, from
        // empty or constant data, means a single bin.
        nb = width > 0 ? long(std::ceil((last - first) / width)) : 1;
        if (nb < 1)
            nb = 1;
    } else {
        if (!bins.isNull() && !bins.isNumber())
            throw TypeError(QStringLiteral("`bins` must be an integer, a string, or an array"));
        // A null bins value passes the type check and takes the default of 10.
        nb = long(bins.asInt(10));
        if (nb < 1)
            throw ValueError(QStringLiteral("`bins` must be positive, when an integer"));
    }
    // The cap comes before the edges are allocated, so a tiny width over a wide range ends in an
    // error instead of a huge vector.
    if (nb > 100000000)
        throw ValueError(QStringLiteral("Too many bins for data range. Cannot create %1 finite-sized bins.").arg(nb));
    // The edges as numpy.linspace lays them, ending on the range's own maximum: a
    // value there stays in the last bin however first + span rounds.
    return linspace(first, last, size_t(nb) + 1);
}

std::vector<double> histogram(const std::vector<double> &x, const std::vector<double> &edges, const std::vector<double> *w)
{
    // Fewer than two edges bound no bin, so the result is empty.
    const size_t nb = edges.size() < 2 ? 0 : edges.size() - 1;
    std::vector<double> counts(nb, 0.0);
    if (nb == 0)
        return counts;
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = x[i];
        // Values outside the edges are dropped, not counted in the end bins, so the counts may sum
        // to less than the number of values.
        if (!std::isfinite(v) || v < edges.front() || v > edges.back())
            continue;
        // Finds the first edge above v and steps back one, which makes bins closed on the left and
        // open on the right. With edges {0, 1, 2}, v = 1 gives index 2 and so bin 1; v = 2 gives
        // index 3 and so 2, which the clamp below returns to bin 1, making the last bin closed at
        // both ends.
        size_t k = size_t(std::upper_bound(edges.begin(), edges.end(), v) - edges.begin());
        k = k == 0 ? 0 : k - 1;
        if (k >= nb)
            k = nb - 1;
        // The weight is looked up at the value's own position, so w needs at least as many entries
        // as x.
        counts[k] += w ? (*w)[i] : 1.0;
    }
    return counts;
}

// ---------------------------------------------------------------------------
// Box statistics

BoxStats boxplot_stats(const std::vector<double> &xIn, const Value &whis, int bootstrap, bool autorange)
{
    // Missing values are left out: a sheet column padded with NaN keeps its box.
    std::vector<double> x;
    x.reserve(xIn.size());
    for (double v : xIn)
        if (!std::isnan(v))
            x.push_back(v);
    BoxStats s;
    const double nan = std::nan("");
    // Without values every statistic is NaN and there are no fliers.
    if (x.empty()) {
        s.mean = s.med = s.q1 = s.q3 = s.iqr = s.cilo = s.cihi = s.whislo = s.whishi = nan;
        return s;
    }
    s.mean = mean(x);
    const std::vector<double> q = percentiles(x, {25, 50, 75});
    s.q1 = q[0];
    s.med = q[1];
    s.q3 = q[2];
    s.iqr = s.q3 - s.q1;
    Value w = whis;
    // A zero interquartile range would shrink the whisker reach to nothing and turn every other
    // value into a flier. Percentiles 0 and 100 stretch the whiskers to the minimum and maximum
    // instead.
    if (s.iqr == 0 && autorange)
        w = List{0.0, 100.0};
    const double N = double(x.size());
    if (bootstrap > 0) {
        // The constant seed makes the notches the same on each call with the same data. Each
        // resample draws as many values as x has, with replacement, and the notch spans the middle
        // 95 percent of the resampled medians.
        std::mt19937 gen(5489u);
        std::uniform_int_distribution<size_t> pick(0, x.size() - 1);
        std::vector<double> est(static_cast<size_t>(bootstrap));
        std::vector<double> sample(x.size());
        for (int b = 0; b < bootstrap; ++b) {
            for (double &v : sample)
                v = x[pick(gen)];
            est[size_t(b)] = percentile(sample, 50);
        }
        const std::vector<double> ci = percentiles(est, {2.5, 97.5});
        s.cilo = ci[0];
        s.cihi = ci[1];
    } else {
        s.cilo = s.med - 1.57 * s.iqr / std::sqrt(N);
        s.cihi = s.med + 1.57 * s.iqr / std::sqrt(N);
    }
    double loval, hival;
    // A pair is read as percentiles of the data, a single number as a multiple of the
    // interquartile range beyond the quartiles.
    if (w.isList() || w.isArray()) {
        std::vector<double> p;
        if (w.isArray())
            p = w.toArray();
        else
            for (const Value &v : w.toList())
                p.push_back(v.asDouble());
        if (p.size() != 2)
            throw ValueError(QStringLiteral("whis must be a float or list of percentiles"));
        const std::vector<double> lh = percentiles(x, p);
        loval = lh[0];
        hival = lh[1];
    } else if (w.isNumber()) {
        loval = s.q1 - w.asDouble() * s.iqr;
        hival = s.q3 + w.asDouble() * s.iqr;
    } else {
        throw ValueError(QStringLiteral("whis must be a float or list of percentiles"));
    }
    // loval and hival are limits of reach, while the whiskers end on actual values. For {1, 2, 3,
    // 4, 10} with whis 1.5 the quartiles are 2 and 4, the limits -1 and 7, the whiskers end at 1
    // and 4, and 10 is a flier.
    bool anyHi = false, anyLo = false;
    double hi = -INFINITY, lo = INFINITY;
    for (double v : x) {
        if (v <= hival) {
            anyHi = true;
            hi = std::max(hi, v);
        }
        if (v >= loval) {
            anyLo = true;
            lo = std::min(lo, v);
        }
    }
    // If no value is within reach, or the furthest one lies inside the box, the whisker falls back
    // to the quartile and has zero length, so it never points into the box.
    s.whishi = (!anyHi || hi < s.q3) ? s.q3 : hi;
    s.whislo = (!anyLo || lo > s.q1) ? s.q1 : lo;
    // Fliers below come first and then those above, each group in the order of the data.
    for (double v : x)
        if (v < s.whislo)
            s.fliers.push_back(v);
    for (double v : x)
        if (v > s.whishi)
            s.fliers.push_back(v);
    return s;
}

// ---------------------------------------------------------------------------
// Gaussian kernel-density estimate

GaussianKDE::GaussianKDE(const std::vector<double> &data, const Value &bw_method, std::vector<double> weights)
    : GaussianKDE(std::vector<std::vector<double>>{data}, bw_method, std::move(weights))
{
}

// The dataset holds one row per dimension and one column per point. The one-dimensional
// constructor delegates here with a single row, so these checks cover both.
GaussianKDE::GaussianKDE(std::vector<std::vector<double>> dataset, const Value &bw_method, std::vector<double> weights)
    : data_(std::move(dataset))
{
    if (data_.empty() || data_[0].size() * data_.size() <= 1)
        throw ValueError(QStringLiteral("`dataset` input should have multiple elements."));
    n_ = data_[0].size();
    for (const auto &row : data_) {
        if (row.size() != n_)
            throw ValueError(QStringLiteral("every coordinate of the dataset needs the same number of points"));
        for (double v : row)
            if (!std::isfinite(v))
                throw ValueError(QStringLiteral("array must not contain infs or NaNs"));
    }
    if (d() > n_)
        throw ValueError(QStringLiteral("Number of dimensions is greater than number of samples. This results in a singular "
                                        "data covariance matrix, which cannot be treated using the algorithms implemented "
                                        "in `gaussian_kde`. Note that `gaussian_kde` interprets each *column* of `dataset` "
                                        "to be a point; consider transposing the input to `dataset`."));
    // The weights are scaled to sum to 1; the covariance, the density and the box integral all use
    // them without dividing by a total again.
    if (!weights.empty()) {
        if (weights.size() != n_)
            throw ValueError(QStringLiteral("`weights` input should be of length n"));
        const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
        for (double &v : weights)
            v /= sum;
        w_ = std::move(weights);
    } else {
        w_.assign(n_, 1.0 / double(n_));
    }
    double s2 = 0;
    for (double v : w_)
        s2 += v * v;
    // The effective sample size: n for equal weights, and less when a few points dominate. Weights
    // 0.5, 0.25 and 0.25 give 1 / 0.375, about 2.67 points instead of 3.
    neff_ = 1.0 / s2;
    // This comes last because the rule-based factors need the effective size and the covariance
    // needs the normalised weights.
    set_bandwidth(bw_method);
}

double GaussianKDE::scotts_factor() const
{
    // The factor is a multiplier on the spread of the data, not a width in data units. In one
    // dimension 32 equally weighted points give 32^(-1/5) = 0.5.
    return std::pow(neff_, -1.0 / double(d() + 4));
}

double GaussianKDE::silverman_factor() const
{
    // For the same 32 points in one dimension this is (32 * 3 / 4)^(-1/5), about 0.53.
    return std::pow(neff_ * double(d() + 2) / 4.0, -1.0 / double(d() + 4));
}

void GaussianKDE::set_bandwidth(const Value &bw)
{
    // A number is taken as the factor itself, so 0.5 means kernels half as wide as the standard
    // deviation of the data. Whichever way the factor is set, the covariance must be recomputed,
    // since the inverse and the norm depend on it.
    if (bw.isNull() || (bw.isText() && bw.toString() == QLatin1String("scott")))
        factor_ = scotts_factor();
    else if (bw.isText() && bw.toString() == QLatin1String("silverman"))
        factor_ = silverman_factor();
    else if (bw.isNumber())
        factor_ = bw.asDouble();
    else
        throw ValueError(QStringLiteral("`bw_method` should be 'scott', 'silverman', a scalar or a callable."));
    compute_covariance();
}

void GaussianKDE::compute_covariance()
{
    const size_t D = d();
    // The covariance of the data does not depend on the bandwidth, so it is worked out once and
    // kept; a later change of bandwidth just rescales it.
    if (dataCov_.empty()) {
        std::vector<double> avg(D, 0.0);
        for (size_t k = 0; k < D; ++k)
            for (size_t i = 0; i < n_; ++i)
                avg[k] += w_[i] * data_[k][i];
        double s2 = 0;
        for (double v : w_)
            s2 += v * v;
        // The unbiased correction for weights that sum to 1, equal to 1 - 1/n for equal weights.
        // For the values 0 and 2 the weighted sum of squares is 1 and the factor 0.5, giving 2,
        // the usual sample variance.
        const double fact = 1.0 - s2;
        dataCov_.assign(D * D, 0.0);
        for (size_t a = 0; a < D; ++a)
            for (size_t b = a; b < D; ++b) {
                double s = 0;
                for (size_t i = 0; i < n_; ++i)
                    s += w_[i] * (data_[a][i] - avg[a]) * (data_[b][i] - avg[b]);
                dataCov_[a * D + b] = dataCov_[b * D + a] = s / fact;
            }
    }
    cov_ = dataCov_;
    // A covariance is quadratic in scale, so the kernel width enters squared.
    for (double &v : cov_)
        v *= factor_ * factor_;
    // Values whose squares pass the doubles (spread about 1e154 apart and more) have no
    // finite covariance, and values spread below about 1e-154 a covariance whose inverse
    // overflows, which drew a flat curve at zero (or of NaN); neither holds values all
    // equal, which the singular-matrix message had asked about.
    const bool allEqual = std::all_of(data_.begin(), data_.end(), [](const std::vector<double> &row) {
        return std::all_of(row.begin(), row.end(), [&row](double v) { return v == row.front(); });
    });
    if (!allEqual && std::any_of(cov_.begin(), cov_.end(), [](double v) { return !std::isfinite(v); }))
        throw ValueError(QStringLiteral("The values are spread too far for a Gaussian kernel-density estimate: "
                                        "their variance passes the largest double."));
    double det = 0;
    const bool inverted = invertSpd(cov_, D, inv_, det);
    if (inverted && std::all_of(inv_.begin(), inv_.end(), [](double v) { return std::isfinite(v); }) && det > 0
        && std::isfinite(det)) {
        // The constant that makes the weighted sum of kernels integrate to 1. Being finite and
        // positive here is what allows evaluation to divide by it unchecked.
        norm_ = std::sqrt(std::pow(2 * M_PI, double(D)) * det);
        return;
    }
    // Inverted, but to an overflowing inverse or a determinant of zero: underflow.
    if (!allEqual && (inverted || std::none_of(cov_.begin(), cov_.end(), [](double v) { return std::fabs(v) > 1e-290; })))
        throw ValueError(QStringLiteral("The values are spread too little for a Gaussian kernel-density estimate: "
                                        "their variance falls below the smallest double."));
    // Reached by data whose coordinates are each constant, and by points of larger spread whose
    // matrix cannot be factored, such as points along one straight line in two dimensions.
    throw ValueError(QStringLiteral("The data covariance matrix is singular (are all values equal?); "
                                    "no Gaussian kernel-density estimate can be made."));
}

std::vector<double> GaussianKDE::evaluate(const std::vector<double> &x) const
{
    if (d() != 1)
        throw ValueError(QStringLiteral("points have dimension 1, dataset has dimension %1").arg(d()));
    std::vector<double> out(x.size(), 0.0);
    // In one dimension the inverse covariance is a single number, so the exponent needs no matrix
    // product.
    const double ic = inv_[0];
    const std::vector<double> &xs = data_[0];
    // Threads started here have no scope of their own: they stop on the caller's flag
    // and the caller throws.
    const std::atomic<bool> *stop = InterruptScope::current();
    auto range = [&](size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) {
            // With long data a single grid point is already costly, so the flag is polled at each
            // one; with shorter data the range runs through and the flag is checked after it. An
            // early return leaves zeros in out, but the check that follows throws before they can
            // be returned.
            if (n_ >= 65536 && interrupted(stop)) return;
            double s = 0;
            for (size_t i = 0; i < n_; ++i) {
                const double dv = x[j] - xs[i];
                s += w_[i] * std::exp(-0.5 * dv * dv * ic);
            }
            out[j] = s / norm_;
        }
    };
    // A long grid (a violin of 10^6 points), or a short one over long data (the 200
    // points of a density curve of 10^6 values), in blocks on several threads; each
    // point sums the data in the same order, so the densities do not depend on the
    // split.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const unsigned lanes = std::min<unsigned>(hw, 8u);
    // Aims at about four blocks per thread, so that a slow thread does not hold up the rest, with
    // at most 4096 points in a block. For 200 points and 8 lanes the block is 7 points and there
    // are 29 blocks; an empty grid gives no blocks and takes the serial path.
    const size_t kBlock = std::clamp<size_t>((x.size() + 4 * lanes - 1) / (4 * lanes), 1, 4096);
    const size_t blocks = (x.size() + kBlock - 1) / kBlock;
    // Below about four million kernel evaluations, or without a second core or block, starting
    // threads is not worth it.
    if (hw < 2 || blocks < 2 || double(x.size()) * double(n_) < 4e6) {
        range(0, x.size());
        check_interrupt(stop);
        return out;
    }
    // The atomic counter hands each block to exactly one thread, and blocks cover separate parts
    // of out, so the writes need no lock.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t b; (b = next.fetch_add(1)) < blocks;)
            range(b * kBlock, std::min(x.size(), (b + 1) * kBlock));
    };
    std::vector<std::thread> threads;
    // The calling thread works too, so one thread fewer than the lanes is started, and no more
    // than there are blocks.
    for (unsigned t = 1; t < lanes && t < blocks; ++t)
        threads.emplace_back(worker);
    worker();
    // The joins must come before the interrupt check: the threads use local variables by
    // reference, and destroying a thread that is still joinable ends the program.
    for (std::thread &t : threads)
        t.join();
    check_interrupt(stop);
    return out;
}

std::vector<double> GaussianKDE::evaluate(const std::vector<std::vector<double>> &pts) const
{
    const size_t D = d();
    if (pts.size() != D)
        throw ValueError(QStringLiteral("points have dimension %1, dataset has dimension %2").arg(pts.size()).arg(D));
    // One-dimensional points go to the other overload, which has the cheaper exponent and the
    // threading.
    if (D == 1)
        return evaluate(pts[0]);
    const size_t m = pts[0].size();
    std::vector<double> out(m, 0.0), diff(D);
    const std::atomic<bool> *stop = InterruptScope::current();
    for (size_t j = 0; j < m; ++j) {
        // This loop runs on the calling thread, so it may throw directly; polling every 64 points
        // keeps the cost of the check small.
        if (j % 64 == 0) check_interrupt(stop);
        double s = 0;
        for (size_t i = 0; i < n_; ++i) {
            for (size_t k = 0; k < D; ++k)
                diff[k] = pts[k][j] - data_[k][i];
            // Builds the quadratic form diff^T inv diff, the squared distance from the data point
            // measured in kernel widths.
            double e = 0;
            for (size_t a = 0; a < D; ++a) {
                double r = 0;
                for (size_t b = 0; b < D; ++b)
                    r += inv_[a * D + b] * diff[b];
                e += diff[a] * r;
            }
            s += w_[i] * std::exp(-0.5 * e);
        }
        out[j] = s / norm_;
    }
    return out;
}

double GaussianKDE::integrate_box_1d(double a, double b) const
{
    if (d() != 1)
        throw ValueError(QStringLiteral("integrate_box_1d() only handles 1D pdfs"));
    // cov_ already includes the bandwidth factor, so its root is the width of each kernel. The
    // integral is exact, a weighted sum of normal distribution differences rather than a numerical
    // quadrature; swapping a and b flips its sign.
    const double sd = std::sqrt(cov_[0]);
    double s = 0;
    for (size_t i = 0; i < n_; ++i)
        s += w_[i] * (ndtr((b - data_[0][i]) / sd) - ndtr((a - data_[0][i]) / sd));
    return s;
}

ViolinStats violin_stats(const std::vector<double> &x, const Value &bw_method, int points,
                         const std::vector<double> &quantiles)
{
    ViolinStats s;
    if (x.empty())
        throw ValueError(QStringLiteral("zero-size array to reduction operation minimum which has no identity"));
    s.min = *std::min_element(x.begin(), x.end());
    s.max = *std::max_element(x.begin(), x.end());
    // Quantiles are given as fractions of 1 and turned into percents.
    for (double q : quantiles)
        s.quantiles.push_back(percentile(x, 100.0 * q));
    // The curve runs from the minimum to the maximum without going beyond them. A points value
    // below 1 is treated as 1, which leaves a single coordinate at the minimum.
    s.coords = linspace(s.min, s.max, size_t(std::max(points, 1)));
    // This throws for a single value, for values that are all equal and for any that are not
    // finite, so such data must be sorted out by the caller.
    GaussianKDE kde(x, bw_method);
    s.vals = kde.evaluate(s.coords);
    s.mean = mean(x);
    s.median = percentile(x, 50);
    return s;
}

// ---------------------------------------------------------------------------
// ECDF and regression

Ecdf ecdf(const std::vector<double> &x, const std::vector<double> &weights, const QString &stat, bool complementary)
{
    if (stat != QLatin1String("proportion") && stat != QLatin1String("count") && stat != QLatin1String("percent"))
        throw ValueError(QStringLiteral("`stat` must be one of 'proportion', 'count', 'percent', not '%1'").arg(stat));
    if (!weights.empty() && weights.size() != x.size())
        throw ValueError(QStringLiteral("weights should have the same length as the data"));
    // Positions are sorted rather than values, so each value keeps its own weight. NaN entries are
    // left out here, and their weights therefore do not count in the total either.
    std::vector<size_t> idx;
    for (size_t i = 0; i < x.size(); ++i)
        if (!std::isnan(x[i]))
            idx.push_back(i);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    Ecdf e;
    double total = 0;
    for (size_t i : idx)
        total += weights.empty() ? 1.0 : weights[i];
    double cum = 0;
    // Equal values each get a point of their own, so ties show as several heights at one x.
    for (size_t i : idx) {
        cum += weights.empty() ? 1.0 : weights[i];
        e.x.push_back(x[i]);
        e.y.push_back(cum);
    }
    // For 3, 1, 2 as percent the sorted x is 1, 2, 3 and y is 33.3, 66.7, 100; the complementary
    // form is 66.7, 33.3, 0. The subtraction comes after the scaling, from the full height in the
    // same unit.
    for (double &y : e.y) {
        if (stat == QLatin1String("proportion"))
            y /= total;
        else if (stat == QLatin1String("percent"))
            y = y / total * 100.0;
        if (complementary)
            y = (stat == QLatin1String("count") ? total : stat == QLatin1String("percent") ? 100.0 : 1.0) - y;
    }
    return e;
}

std::vector<double> polyfit(const std::vector<double> &x, const std::vector<double> &y, int order)
{
    if (order < 0)
        throw ValueError(QStringLiteral("expected deg >= 0"));
    if (x.size() != y.size())
        throw TypeError(QStringLiteral("expected x and y to have same length"));
    // Coefficients run from the highest power down to the constant: column j holds x to the power
    // order - j. polyval reads them in this order.
    const size_t m = x.size(), n = size_t(order) + 1;
    // Columns scaled to unit norm, as numpy.polyfit does, for conditioning.
    std::vector<double> A(m * n), scale(n, 1.0);
    for (size_t j = 0; j < n; ++j) {
        double nn = 0;
        // Powers 1 and 0 are exact without pow (which took most of a line's refit).
        const int power = order - int(j);
        for (size_t i = 0; i < m; ++i) {
            A[j * m + i] = power == 1 ? x[i] : power == 0 ? 1.0 : std::pow(x[i], double(power));
            nn += A[j * m + i] * A[j * m + i];
        }
        // A column of zeros, as when every x is 0, keeps a scale of 1 to avoid dividing by zero.
        scale[j] = nn > 0 ? std::sqrt(nn) : 1.0;
        for (size_t i = 0; i < m; ++i)
            A[j * m + i] /= scale[j];
    }
    // Fewer distinct points than coefficients: the system has many solutions, and
    // numpy's lstsq gives the one of least norm (the triangular solve divided by
    // pivots of rounding noise, so a bootstrap band of a few points ran far off).
    // Only whether n distinct values exist matters: the scan stops at the n-th (a sort
    // of every bootstrap resample took most of a long regression's time).
    std::vector<double> distinct;
    for (size_t i = 0; i < m && distinct.size() < n; ++i)
        if (std::find(distinct.begin(), distinct.end(), x[i]) == distinct.end()) distinct.push_back(x[i]);
    const bool deficient = distinct.size() < n;
    // The cutoff is the number of points times the double's machine epsilon. The deficient case
    // also takes in fewer points than coefficients, which leastSquares would refuse.
    std::vector<double> c = deficient ? minimumNormSolve(std::move(A), m, n, y, double(m) * 2.220446049250313e-16)
                                      : leastSquares(std::move(A), m, n, y);
    // The solver worked on scaled columns, so each coefficient is divided by its column's scale to
    // apply to the plain powers of x.
    for (size_t j = 0; j < n; ++j)
        c[j] /= scale[j];
    return c;
}

double polyval(const std::vector<double> &coef, double x)
{
    // Horner's scheme, highest power first: {2, 3, 1} at x = 2 goes 2, then 2 * 2 + 3 = 7, then 7
    // * 2 + 1 = 15. No coefficients give 0.
    double r = 0;
    for (double c : coef)
        r = r * x + c;
    return r;
}

RegressionFit regression(const std::vector<double> &xIn, const std::vector<double> &yIn, int order,
                         const std::vector<double> &grid, double ci, int n_boot, unsigned seed)
{
    std::vector<double> x, y;
    // Points are dropped as pairs, so x and y stay matched; entries beyond the shorter vector are
    // ignored.
    for (size_t i = 0; i < std::min(xIn.size(), yIn.size()); ++i)
        if (std::isfinite(xIn[i]) && std::isfinite(yIn[i])) {
            x.push_back(xIn[i]);
            y.push_back(yIn[i]);
        }
    if (x.size() < size_t(order) + 1)
        throw ValueError(QStringLiteral("a regression of order %1 needs at least %2 points").arg(order).arg(order + 1));
    RegressionFit f;
    f.grid = grid;
    const std::vector<double> c = polyfit(x, y, order);
    for (double g : grid)
        f.yhat.push_back(polyval(c, g));
    // Without a confidence level or refits lo and hi stay empty, which tells the caller that there
    // is no band.
    if (ci <= 0 || n_boot <= 0)
        return f;
    // seaborn's bootstrap: numpy's default_rng(seed).integers(0, n, n) per refit.
    Pcg64 gen(seed);
    const size_t m = x.size();
    // One refit of a resample: its coefficients.
    auto refit = [&](const std::vector<double> &bx, const std::vector<double> &by) {
        // A line of a resample of one point is seaborn's pseudo-inverse of [1, x]
        // (unscaled), the least-norm intercept and slope.
        const bool onePoint = order == 1 && std::all_of(bx.begin(), bx.end(), [&](double v) { return v == bx[0]; });
        if (!onePoint) return polyfit(bx, by, order);
        // Slope column first and then the ones, so the result has the same order as polyfit's. If
        // every point is (2, 5), the shortest solution of 2a + b = 5 is a = 2, b = 1.
        std::vector<double> A(2 * bx.size());
        for (size_t i = 0; i < bx.size(); ++i) {
            A[i] = bx[i];
            A[bx.size() + i] = 1.0;
        }
        return minimumNormSolve(std::move(A), bx.size(), 2, by, 1e-15);
    };
    // The resamples are drawn in their order from the one generator; a batch of them
    // is refitted on several threads (each refit is the same alone), so long data
    // (10^5 points, 1000 refits) do not take seconds a line.
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    // Small jobs stay on one lane, where the batch is a single refit without threads. The number
    // of lanes affects speed but not the samples drawn.
    const size_t lanes = double(m) * double(n_boot) >= 2e6 ? std::min<size_t>(std::min(hw, 8u), size_t(n_boot)) : 1;
    std::vector<std::vector<double>> bxs(lanes, std::vector<double>(m)), bys(lanes, std::vector<double>(m)), coefs(lanes);
    // Indexed by grid point first, so that the refitted values at one grid point form one vector
    // for the percentiles.
    std::vector<std::vector<double>> boots(grid.size(), std::vector<double>(size_t(n_boot)));
    const std::atomic<bool> *stop = InterruptScope::current();
    for (int b0 = 0; b0 < n_boot; b0 += int(lanes)) {
        check_interrupt(stop);
        // The last batch may be short: 1000 refits in 6 lanes end with a batch of 4.
        const size_t batch = std::min<size_t>(lanes, size_t(n_boot - b0));
        // All draws of a batch are made here on the calling thread before any refit starts. Moving
        // them into the threads would make the samples depend on timing and share the generator
        // without a lock.
        for (size_t l = 0; l < batch; ++l)
            for (size_t i = 0; i < m; ++i) {
                const size_t k = size_t(gen.integer(std::int64_t(m)));
                bxs[l][i] = x[k];
                bys[l][i] = y[k];
            }
        if (batch == 1) {
            coefs[0] = refit(bxs[0], bys[0]);
        } else {
            // An exception that left a thread's function would end the program, so each lane
            // stores its own here and writes to no slot but its own.
            std::vector<std::exception_ptr> failed(batch);
            std::vector<std::thread> threads;
            for (size_t l = 1; l < batch; ++l)
                threads.emplace_back([&, l] {
                    try {
                        coefs[l] = refit(bxs[l], bys[l]);
                    } catch (...) {
                        failed[l] = std::current_exception();
                    }
                });
            // The calling thread's own refit is caught as well, so that the other threads are
            // joined before anything propagates.
            try {
                coefs[0] = refit(bxs[0], bys[0]);
            } catch (...) {
                failed[0] = std::current_exception();
            }
            for (std::thread &t : threads)
                t.join();
            // Of several failures the one from the lowest lane is thrown, and the rest are
            // dropped.
            for (const std::exception_ptr &e : failed)
                if (e) std::rethrow_exception(e);
        }
        for (size_t l = 0; l < batch; ++l)
            for (size_t g = 0; g < grid.size(); ++g)
                boots[g][size_t(b0) + l] = polyval(coefs[l], grid[g]);
    }
    for (auto &col : boots) {
        // The band cuts equal tails: ci = 95 takes the percentiles 2.5 and 97.5. lo and hi get one
        // entry per grid point, in the order of grid.
        const std::vector<double> p = percentiles(col, {50 - ci / 2, 50 + ci / 2});
        f.lo.push_back(p[0]);
        f.hi.push_back(p[1]);
    }
    return f;
}

} // namespace velmora::plot::stats
