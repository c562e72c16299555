#pragma once
// The walks that bound one downward event of the multi-level detectors, from the
// group of retained extremes that makes the event.
//
// Back: from the extreme before the group's first, towards the trace start, while
// the extreme lies more than tol below baseLine; the event starts at the extreme
// where that stops. The walk never passes the first extreme: when every extreme
// before the group is below the baseline there is no start (hasStart false).
// Baseline window: samples max(start - 100, previous end) .. start (empty when the
// previous event ends after the start: hasBaseline false).
// Forward: from the extreme after the group's last, extremes below stepThrehold join
// the event (values appended), those between stepThrehold and baseLine still more
// than tol from the baseline level are passed over, any other ends it; the event's
// virtual end is that extreme's sample, or the last extreme's when the walk runs off
// the end (ranToEnd).
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace velmora::stepreply {

struct EventWalk {
    std::size_t p0 = 0;              // position of the group's first extreme
    bool hasStart = false;
    qint64 startpoint = 0;
    bool hasBaseline = false;
    qint64 baseusedvalue = 0;
    double temp_base = 0.0, temp_base_std = 0.0;
    qint64 endpoint = 0;             // last extreme below stepThrehold
    qint64 vartualendpoint = 0;      // where the event counts as over
    bool ranToEnd = false;
    std::vector<double> values;      // the event's extreme values (E)
};

// Samples from..to (both included) of x, clamped to x; empty when to < from.
inline std::span<const double> samples(std::span<const double> x, qint64 from, qint64 to)
{
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, static_cast<qint64>(x.size()) - 1);
    if (to < from)
        return {};
    return x.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from + 1));
}

// Writes v over samples from..to (both included) of x, clamped to x.
inline void paint(std::vector<double> &x, qint64 from, qint64 to, double v)
{
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, static_cast<qint64>(x.size()) - 1);
    for (qint64 i = from; i <= to; ++i)
        x[static_cast<std::size_t>(i)] = v;
}

inline EventWalk walkEvent(const Extremes &peaks, const Group &group, std::span<const double> current,
                           double baseLine, double tol, double stepThrehold, qint64 previousEnd)
{
    const std::vector<qint64> &pt = peaks.time;
    const std::vector<double> &pc = peaks.current;
    EventWalk w;
    w.p0 = extremePosition(pt, group.front().time);
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(w.p0) - 1;
    while (i >= 0 && std::abs(pc[i] - baseLine) > tol && pc[i] < baseLine)
        --i;
    w.hasStart = i >= 0;
    w.temp_base = baseLine;   // for the forward walk of an event without a baseline
    if (w.hasStart) {
        w.startpoint = pt[i];
        w.baseusedvalue = w.startpoint - 100 > previousEnd ? w.startpoint - 100 : previousEnd;
        const std::span<const double> base = samples(current, w.baseusedvalue, w.startpoint);
        w.hasBaseline = !base.empty() && w.baseusedvalue <= w.startpoint;
        if (w.hasBaseline) {
            w.temp_base = mean(base);
            w.temp_base_std = pstd(base);
        }
    }
    std::size_t q = extremePosition(pt, group.back().time);
    w.endpoint = pt[q];
    w.values.assign(pc.begin() + static_cast<std::ptrdiff_t>(w.p0), pc.begin() + static_cast<std::ptrdiff_t>(q) + 1);
    ++q;
    w.ranToEnd = true;
    while (q < pt.size()) {
        const double x = pc[q];
        if (x < stepThrehold) {
            w.endpoint = pt[q];
            w.values.push_back(x);
            ++q;
        } else if (x > stepThrehold && x < baseLine && std::abs(x - w.temp_base) > tol) {
            ++q;
        } else {
            w.ranToEnd = false;
            break;
        }
    }
    w.vartualendpoint = w.ranToEnd ? pt.back() : pt[q];
    return w;
}

// Counts an event the walks leave without a baseline; true when it is measured.
inline bool keepEvent(const EventWalk &w, SkippedEvents &skipped, qint64 &previousEnd)
{
    if (!w.hasStart || !w.hasBaseline) {
        if (!w.hasStart)
            ++skipped.noBaselineBefore;
        else
            ++skipped.overlapsPrevious;
        previousEnd = std::max(previousEnd, w.vartualendpoint);
        return false;
    }
    previousEnd = w.vartualendpoint;
    if (w.ranToEnd)
        ++skipped.runsToTraceEnd;
    return true;
}

// The fit trace of the ADEPT detectors: n rows of (fitted curve, idealised levels).
inline NdArray twoColumns(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> v(2 * a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        v[2 * i] = a[i];
        v[2 * i + 1] = b[i];
    }
    return NdArray::fromVector(std::move(v), {a.size(), 2});
}

inline void refuseUpward(bool is_up, const char *model)
{
    if (is_up)
        throw ValueError(QCoreApplication::translate("SignalExtraction", "model %1 takes downward events only")
                             .arg(QLatin1String(model)));
}

inline void requirePositiveRate(qint64 fs)
{
    if (fs <= 0)
        throw ValueError(QCoreApplication::translate("SignalExtraction", "the sampling rate must be positive, not %1")
                             .arg(fs));
}

}  // namespace velmora::stepreply
