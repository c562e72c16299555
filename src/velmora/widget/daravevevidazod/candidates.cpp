#include "velmora/widget/daravevevidazod/candidates.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace velmora::stepreply {

namespace {

inline bool isExtreme(double a, double b, double c)
{
    return (a <= b && b >= c) || (a >= b && b <= c);
}

inline bool isJump(double prev, double cur, double next, double f)
{
    return std::abs(cur - prev) >= f || std::abs(cur - next) >= f;
}

// Keeps the interior positions i (1 <= i <= n-2) for which keep(i) holds, in order:
// two passes over chunks on the worker threads, count then fill at each chunk's
// offset, so the result is in order without a merge. alloc(total) makes room and
// put(i, k) writes position i as the k-th result.
template <class Keep, class Alloc, class Put>
void selectInterior(std::size_t n, Keep keep, Alloc alloc, Put put)
{
    if (n < 3) {
        alloc(0);
        return;
    }
    const std::size_t interior = n - 2;
    const std::size_t chunk = std::size_t(1) << 18;
    const std::size_t chunks = (interior + chunk - 1) / chunk;
    std::vector<std::size_t> counts(chunks, 0);
    dsp::parallelFor(chunks, 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t c = a; c < b; ++c) {
            const std::size_t lo = 1 + c * chunk, hi = std::min(lo + chunk, n - 1);
            std::size_t k = 0;
            for (std::size_t i = lo; i < hi; ++i)
                k += keep(i) ? 1 : 0;
            counts[c] = k;
        }
    });
    std::vector<std::size_t> offsets(chunks + 1, 0);
    for (std::size_t c = 0; c < chunks; ++c)
        offsets[c + 1] = offsets[c] + counts[c];
    alloc(offsets[chunks]);
    dsp::parallelFor(chunks, 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t c = a; c < b; ++c) {
            const std::size_t lo = 1 + c * chunk, hi = std::min(lo + chunk, n - 1);
            std::size_t k = offsets[c];
            for (std::size_t i = lo; i < hi; ++i)
                if (keep(i))
                    put(i, k++);
        }
    });
}

} // namespace

Extremes find_extreme(std::span<const qint64> time, std::span<const double> current)
{
    if (time.size() != current.size())
        throw ValueError(QStringLiteral("time and current differ in length (%1 and %2)")
                             .arg(time.size())
                             .arg(current.size()));
    Extremes e;
    const double *c = current.data();
    selectInterior(
        current.size(), [c](std::size_t i) { return isExtreme(c[i - 1], c[i], c[i + 1]); },
        [&](std::size_t total) {
            e.time.resize(total);
            e.current.resize(total);
        },
        [&](std::size_t i, std::size_t k) {
            e.time[k] = time[i];
            e.current[k] = c[i];
        });
    return e;
}

Extremes find_extreme(std::span<const double> current)
{
    Extremes e;
    const double *c = current.data();
    selectInterior(
        current.size(), [c](std::size_t i) { return isExtreme(c[i - 1], c[i], c[i + 1]); },
        [&](std::size_t total) {
            e.time.resize(total);
            e.current.resize(total);
        },
        [&](std::size_t i, std::size_t k) {
            e.time[k] = qint64(i);
            e.current[k] = c[i];
        });
    return e;
}

ExtremeBuffer findExtremeBuffer(std::span<const double> current)
{
    ExtremeBuffer e;
    const double *c = current.data();
    selectInterior(
        current.size(), [c](std::size_t i) { return isExtreme(c[i - 1], c[i], c[i + 1]); },
        [&](std::size_t total) {
            // new T[n] leaves the values unset: the pages are first touched by the
            // threads that fill them.
            e.time.reset(new qint64[std::max<std::size_t>(total, 1)]);
            e.current.reset(new double[std::max<std::size_t>(total, 1)]);
            e.count = total;
        },
        [&](std::size_t i, std::size_t k) {
            e.time[k] = qint64(i);
            e.current[k] = c[i];
        });
    return e;
}

Extremes find_suspectSignallabel(const Extremes &peaks, double fluctuation)
{
    if (peaks.time.size() != peaks.current.size())
        throw ValueError(QStringLiteral("peak times and currents differ in length"));
    return find_suspectSignallabel(std::span<const qint64>(peaks.time), std::span<const double>(peaks.current),
                                   fluctuation);
}

Extremes find_suspectSignallabel(std::span<const qint64> peakTime, std::span<const double> peakCurrent,
                                 double fluctuation)
{
    if (peakTime.size() != peakCurrent.size())
        throw ValueError(QStringLiteral("peak times and currents differ in length"));
    Extremes r;
    const double *c = peakCurrent.data();
    const qint64 *t = peakTime.data();
    selectInterior(
        peakCurrent.size(), [c, fluctuation](std::size_t k) { return isJump(c[k - 1], c[k], c[k + 1], fluctuation); },
        [&](std::size_t total) {
            r.time.resize(total);
            r.current.resize(total);
        },
        [&](std::size_t k, std::size_t j) {
            r.time[j] = t[k];
            r.current[j] = c[k];
        });
    return r;
}

std::vector<Group> findsignalGroup(const Extremes &retained, double stepThrehold, bool is_up)
{
    auto key = [&](double current) {
        if (is_up)
            return current > stepThrehold;
        return !(current > stepThrehold);
    };
    std::vector<Group> groups;
    const std::size_t n = std::min(retained.time.size(), retained.current.size());
    bool inRun = false;
    for (std::size_t k = 0; k < n; ++k) {
        const double c = retained.current[k];
        if (key(c)) {
            if (!inRun)
                groups.emplace_back();
            groups.back().push_back({retained.time[k], c});
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return groups;
}

std::size_t extremePosition(std::span<const qint64> peakTime, qint64 t)
{
    auto it = std::lower_bound(peakTime.begin(), peakTime.end(), t);
    if (it == peakTime.end() || *it != t)
        throw ValueError(QStringLiteral("candidate at sample %1 is not an extreme of the trace").arg(t));
    return std::size_t(it - peakTime.begin());
}

double mean(std::span<const double> x)
{
    if (x.empty())
        return std::nan("");
    double s = 0.0;
    for (double v : x)
        s += v;
    return s / double(x.size());
}

double pstd(std::span<const double> x)
{
    if (x.empty())
        return std::nan("");
    const double m = mean(x);
    double s = 0.0;
    for (double v : x)
        s += (v - m) * (v - m);
    return std::sqrt(s / double(x.size()));
}

std::vector<double> find_peaks(std::span<const double> rows)
{
    if (rows.size() % 2 != 0)
        throw ValueError(QStringLiteral("find_peaks needs a table of two columns"));
    const std::size_t n = rows.size() / 2;
    std::vector<double> out;
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (isExtreme(rows[2 * (i - 1) + 1], rows[2 * i + 1], rows[2 * (i + 1) + 1])) {
            out.push_back(rows[2 * i]);
            out.push_back(rows[2 * i + 1]);
        }
    return out;
}

} // namespace velmora::stepreply
