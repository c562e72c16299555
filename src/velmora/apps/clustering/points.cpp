#include "velmora/apps/clustering/points.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora::clustering {

QString engineText(const char *source) { return QCoreApplication::translate("VLMCluster", source); }

namespace {

// Four doubles side by side, and the masks of their comparisons (GCC's vector types:
// AVX2 registers where the build allows, pairs of SSE2 ones otherwise).
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

// (The vectors of these helpers never cross a call: the warning about their ABI is moot.)
#pragma GCC diagnostic ignored "-Wpsabi"

// An unaligned load of four values, and their magnitudes, as expressions rather than
// functions, so that no vector crosses a call in the clones built without AVX.
#define load4(p) \
    ({ \
        V4 v4_; \
        std::memcpy(&v4_, (p), sizeof v4_); \
        v4_; \
    })
#define abs4(v) \
    ({ \
        const V4 a4_ = (v); \
        M4 b4_; \
        std::memcpy(&b4_, &a4_, sizeof b4_); \
        b4_ &= M4{} + 0x7fffffffffffffffLL; \
        V4 r4_; \
        std::memcpy(&r4_, &b4_, sizeof r4_); \
        r4_; \
    })

// Whether every value is a finite number, four at a time with no branch per value
// (|v| <= DBL_MAX fails for NaN and the infinities).
__attribute__((target_clones("avx2", "default"))) bool allFiniteOf(const double *v, std::size_t n)
{
    constexpr double big = std::numeric_limits<double>::max();
    std::size_t i = 0;
    M4 ok = M4{} - 1;
    for (; i + 8 <= n; i += 8) {
        ok &= abs4(load4(v + i)) <= big;
        ok &= abs4(load4(v + i + 4)) <= big;
        if (i % 4096 == 0 && !(ok[0] & ok[1] & ok[2] & ok[3])) return false;
    }
    bool all = ok[0] & ok[1] & ok[2] & ok[3];
    for (; i < n; ++i) all = all && std::abs(v[i]) <= big;
    return all;
}

bool allFinite(std::span<const double> values) { return allFiniteOf(values.data(), values.size()); }

// The largest magnitude of each column (every value finite) into largest (d values, 0
// on the call). (Plain pointers: a clone that made a vector left clang's build without
// the vector's functions.)
__attribute__((target_clones("avx2", "default"))) void columnLargestInto(const double *v, std::size_t n, std::size_t d,
                                                                         double *largest)
{
    std::size_t i = 0;
    if (d == 1 || d == 2 || d == 4) {
        // Lane l of the four holds column l % d (the maximum takes any order).
        V4 m{};
        for (; i + 4 <= n * d; i += 4) {
            const V4 a = abs4(load4(v + i));
            m = a > m ? a : m;
        }
        for (std::size_t l = 0; l < 4; ++l) largest[l % d] = std::max(largest[l % d], m[l]);
    }
    for (; i < n * d; ++i) largest[i % d] = std::max(largest[i % d], std::abs(v[i]));
}

std::vector<double> columnLargest(const Points &points)
{
    std::vector<double> largest(points.cols, 0.0);
    columnLargestInto(points.values.data(), points.rows(), points.cols, largest.data());
    return largest;
}

// out = (v - mean) / scale for rows of two columns, four values at a time: the same
// subtraction and division of every value as one at a time.
__attribute__((target_clones("avx2", "default"))) void scaleRows2(const double *v, std::size_t n, double mean0,
                                                                  double scale0, double mean1, double scale1,
                                                                  double *out)
{
    const V4 mean = V4{mean0, mean1, mean0, mean1}, scale = V4{scale0, scale1, scale0, scale1};
    std::size_t i = 0;
    for (; i + 4 <= 2 * n; i += 4) {
        const V4 r = (load4(v + i) - mean) / scale;
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < 2 * n; i += 2) {
        out[i] = (v[i] - mean0) / scale0;
        out[i + 1] = (v[i + 1] - mean1) / scale1;
    }
}

} // namespace

namespace {

__attribute__((target_clones("avx2", "default"))) double largestMagnitudeOf(const double *v, std::size_t n)
{
    V4 m{};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const V4 a = abs4(load4(v + i));
        m = a > m ? a : m;   // a NaN compares false and is left out
    }
    double largest = std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
    for (; i < n; ++i) largest = std::max(largest, std::abs(v[i]));
    return largest;
}

} // namespace

double largestMagnitude(std::span<const double> values) { return largestMagnitudeOf(values.data(), values.size()); }

#undef load4
#undef abs4

void checkPoints(const Points &points, std::size_t least, const char *method)
{
    if (points.cols == 0 || points.values.size() % points.cols != 0)
        throw ValueError(engineText("The points to cluster need at least one column."));
    if (!allFinite(points.values))
        throw ValueError(engineText("The points to cluster hold a missing or infinite value."));
    if (points.rows() < least)
        throw ValueError(engineText("%1 needs at least %2 rows to cluster; there are %3.")
                             .arg(QString::fromLatin1(method))
                             .arg(least)
                             .arg(points.rows()));
}

std::vector<double> standardize(const Points &points)
{
    std::vector<double> out(points.values.size());
    standardizeInto(points, out.data());
    return out;
}

void standardizeInto(const Points &points, double *out)
{
    checkPoints(points, 1, "StandardScaler");
    const std::size_t n = points.rows(), d = points.cols;
    // Every value of every column is written below.
    const std::vector<double> largest = columnLargest(points);
    constexpr double eps = std::numeric_limits<double>::epsilon();
    // Two columns (what the window gives) go through each pass together: each column's
    // sums are still added in row order, one running sum per column as before, but the
    // two chains of additions run side by side instead of one after the other.
    if (d == 2 && largest[0] <= 0x1p480 && largest[0] >= 0x1p-480 && largest[1] <= 0x1p480 && largest[1] >= 0x1p-480) {
        const double *v = points.values.data();
        double sum0 = 0, sum1 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum0 += v[2 * i];
            sum1 += v[2 * i + 1];
        }
        const double mean0 = sum0 / double(n), mean1 = sum1 / double(n);
        double correction0 = 0, squares0 = 0, correction1 = 0, squares1 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t0 = v[2 * i] - mean0, t1 = v[2 * i + 1] - mean1;
            correction0 += t0;
            squares0 += t0 * t0;
            correction1 += t1;
            squares1 += t1 * t1;
        }
        const double var0 = (squares0 - correction0 * correction0 / double(n)) / double(n);
        const double var1 = (squares1 - correction1 * correction1 / double(n)) / double(n);
        const double bound0 = double(n) * eps * var0 + (double(n) * mean0 * eps) * (double(n) * mean0 * eps);
        const double bound1 = double(n) * eps * var1 + (double(n) * mean1 * eps) * (double(n) * mean1 * eps);
        if (var0 > bound0 && var1 > bound1) {
            scaleRows2(v, n, mean0, std::sqrt(var0), mean1, std::sqrt(var1), out);
            return;
        }
    }
    for (std::size_t k = 0; k < d; ++k) {
        // A column of large values (beyond 2^480) is taken in units of a power of two
        // near its largest magnitude: its sum and squares would overflow, and the
        // standardised values would come out as NaN, though every value is finite.
        // So is a column of tiny values (below 2^-480), whose squares would vanish and
        // make it look constant. Scaling by a power of two is exact, so a varying
        // column comes out as it would without overflow or underflow.
        int exponent = 0;
        if (largest[k] > 0x1p480 || largest[k] < 0x1p-480) std::frexp(largest[k], &exponent);
        auto value = [&](std::size_t i) { return exponent ? std::ldexp(points.row(i)[k], -exponent) : points.row(i)[k]; };
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += value(i);
        const double mean = sum / double(n);
        // The two-pass variance with the rounding correction of the first pass.
        double correction = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = value(i) - mean;
            correction += t;
            squares += t * t;
        }
        const double var = (squares - correction * correction / double(n)) / double(n);
        const double bound = double(n) * eps * var + (double(n) * mean * eps) * (double(n) * mean * eps);
        if (var <= bound) {
            // A column constant to within rounding is only centred, and its deviations
            // stay in the column's own units: taken in the units of the power of two
            // they shrank to about 2^-exponent of their size beside the other columns.
            for (std::size_t i = 0; i < n; ++i) out[i * d + k] = std::ldexp(value(i) - mean, exponent);
            continue;
        }
        // Any other column is divided by its deviation, however small: a column of
        // values near 1e-20 is standardised as one near 1 (it was only centred below a
        // deviation of 10 eps, and so left out of the distances).
        const double scale = std::sqrt(var);
        for (std::size_t i = 0; i < n; ++i) out[i * d + k] = (value(i) - mean) / scale;
    }
}

void forChunks(std::size_t n, std::size_t chunk, const std::function<void(std::size_t, std::size_t, std::size_t)> &body)
{
    const std::size_t chunks = chunkCount(n, chunk);
    if (chunks <= 1) {
        if (n) body(0, 0, n);
        return;
    }
    // With the pool held to one thread the chunks run here, in order: the pool's start
    // on a process's first loop took longer than a pass over 10^5 rows.
    if (dsp::allowedWorkers() <= 1) {
        for (std::size_t c = 0; c < chunks; ++c) body(c, c * chunk, std::min(n, (c + 1) * chunk));
        return;
    }
    dsp::parallelFor(chunks, 1, [&](std::size_t c0, std::size_t c1) {
        for (std::size_t c = c0; c < c1; ++c) body(c, c * chunk, std::min(n, (c + 1) * chunk));
    });
}

} // namespace velmora::clustering
