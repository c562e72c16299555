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
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += points.row(i)[k];
        const double mean = sum / double(n);
        // The two-pass variance with the rounding correction of the first pass.
        double correction = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = points.row(i)[k] - mean;
            correction += t;
            squares += t * t;
        }
        const double var = (squares - correction * correction / double(n)) / double(n);
        const double bound = double(n) * eps * var + (double(n) * mean * eps) * (double(n) * mean * eps);
        double scale = std::sqrt(var);
        if (var <= bound || scale < 10 * eps) scale = 1.0;
        for (std::size_t i = 0; i < n; ++i) {
            double &v = out[i * d + k];
            v = (v - mean) / scale;
        }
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
