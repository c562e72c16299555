#include "velmora/apps/clustering/points.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::clustering {

QString engineText(const char *source) { return QCoreApplication::translate("VLMCluster", source); }

void checkPoints(const Points &points, std::size_t least, const char *method)
{
    if (points.cols == 0 || points.values.size() % points.cols != 0)
        throw ValueError(engineText("The points to cluster need at least one column."));
    for (double v : points.values)
        if (!std::isfinite(v))
            throw ValueError(engineText("The points to cluster hold a missing or infinite value."));
    if (points.rows() < least)
        throw ValueError(engineText("%1 needs at least %2 rows to cluster; there are %3.")
                             .arg(QString::fromLatin1(method))
                             .arg(least)
                             .arg(points.rows()));
}

std::vector<double> standardize(const Points &points)
{
    checkPoints(points, 1, "StandardScaler");
    const std::size_t n = points.rows(), d = points.cols;
    std::vector<double> out(points.values.begin(), points.values.end());
    constexpr double eps = std::numeric_limits<double>::epsilon();
    for (std::size_t k = 0; k < d; ++k) {
        // A column of large values (beyond 2^480) is taken in units of a power of two
        // near its largest magnitude: its sum and squares would overflow, and the
        // standardised values would come out as NaN, though every value is finite.
        // So is a column of tiny values (below 2^-480), whose squares would vanish and
        // make it look constant. Scaling by a power of two is exact, so a varying
        // column comes out as it would without overflow or underflow.
        double largest = 0;
        for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::abs(points.row(i)[k]));
        int exponent = 0;
        if (largest > 0x1p480 || largest < 0x1p-480) std::frexp(largest, &exponent);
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
    return out;
}

void forChunks(std::size_t n, std::size_t chunk, const std::function<void(std::size_t, std::size_t, std::size_t)> &body)
{
    const std::size_t chunks = chunkCount(n, chunk);
    if (chunks <= 1) {
        if (n) body(0, 0, n);
        return;
    }
    dsp::parallelFor(chunks, 1, [&](std::size_t c0, std::size_t c1) {
        for (std::size_t c = c0; c < c1; ++c) body(c, c * chunk, std::min(n, (c + 1) * chunk));
    });
}

} // namespace velmora::clustering
