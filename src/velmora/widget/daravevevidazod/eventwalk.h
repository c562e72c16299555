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
// the end (ranToEnd). An event without a baseline window has no baseline level (it is
// not a number), so its walk passes no extreme over: it ends at the first extreme not
// below stepThrehold.
//
// The detectors read the conditioned trace once, a stretch at a time (frontEnd: its
// extremes and candidate groups), and the samples through ClippedSamples, so none
// holds the conditioned trace or a copy of the samples whole.
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"
#include "velmora/widget/daravevevidazod/sampleview.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <cmath>
#include <functional>
#include <limits>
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

// Where the last walk back began and where it stopped, for the next walk of the same
// detector call (same extremes, baseLine and tol): a walk that reaches the extreme the
// last one began at goes on exactly as that one did, so it stops where that one
// stopped. Walked afresh, the groups of a long flickering blockade (thousands of groups
// inside one event, each walking back to its start) took time growing with the square
// of the event: 19 s for 1.6 * 10^6 samples, minutes for 10^7, where no stop is asked for.
struct WalkBack {
    std::ptrdiff_t from = -1, stop = -1;
};

// The walks over the extremes (times pt, currents pc), the baseline window read
// through window(from, to), which gives samples from..to (both included) clamped to
// the trace.
template <class Window>
EventWalk walkEvent(std::span<const qint64> pt, std::span<const double> pc, const Group &group, Window &&window,
                    double baseLine, double tol, double stepThrehold, qint64 previousEnd, WalkBack *last = nullptr)
{
    EventWalk w;
    w.p0 = extremePosition(pt, group.front().time);
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(w.p0) - 1;
    const std::ptrdiff_t from = i;
    while (i >= 0 && std::abs(pc[i] - baseLine) > tol && pc[i] < baseLine) {
        if (last && i == last->from) {
            i = last->stop;
            break;
        }
        --i;
    }
    if (last)
        *last = {from, i};
    w.hasStart = i >= 0;
    // Without a baseline window the level is not a number, and the forward walk's
    // test of the distance to it never holds.
    w.temp_base = std::numeric_limits<double>::quiet_NaN();
    if (w.hasStart) {
        w.startpoint = pt[i];
        w.baseusedvalue = w.startpoint - 100 > previousEnd ? w.startpoint - 100 : previousEnd;
        const std::span<const double> base = window(w.baseusedvalue, w.startpoint);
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

inline EventWalk walkEvent(const Extremes &peaks, const Group &group, std::span<const double> current,
                           double baseLine, double tol, double stepThrehold, qint64 previousEnd)
{
    return walkEvent(
        std::span<const qint64>(peaks.time), std::span<const double>(peaks.current), group,
        [current](qint64 from, qint64 to) { return samples(current, from, to); }, baseLine, tol, stepThrehold,
        previousEnd);
}

// The samples of a trace as the measured events leave them, without a copy of the
// trace: a measured event clips the samples of its charge window down to its baseline
// level, and a later read of those samples (a fit window reaching back, the event's
// own level) sees them clipped. The clips are kept (a few bytes an event) and made
// on each read, so every value is the one a clipped copy of the trace would hold.
class ClippedSamples {
public:
    explicit ClippedSamples(SampleView data) : data_(data) {}
    qint64 size() const { return static_cast<qint64>(data_.size()); }

    // Samples from..to (both included) clamped to the trace, clipped as far as the
    // events measured so far clip them; empty when to < from. Valid until the next read.
    std::span<const double> read(qint64 from, qint64 to)
    {
        from = std::max<qint64>(from, 0);
        to = std::min<qint64>(to, size() - 1);
        if (to < from)
            return {};
        const std::size_t count = static_cast<std::size_t>(to - from + 1);
        auto first = clips_.begin();
        if (ordered_)
            first = std::lower_bound(clips_.begin(), clips_.end(), from,
                                     [](const Clip &c, qint64 at) { return c.to < at; });
        if (!data_.isFloat32() && (first == clips_.end() || (ordered_ && first->from > to)))
            return data_.read(static_cast<std::size_t>(from), count, buffer_);
        std::span<const double> raw = data_.read(static_cast<std::size_t>(from), count, buffer_);
        if (raw.data() != buffer_.data())
            buffer_.assign(raw.begin(), raw.end());
        for (auto c = first; c != clips_.end(); ++c) {
            if (ordered_ && c->from > to)
                break;
            const qint64 a = std::max(c->from, from), b = std::min(c->to, to);
            for (qint64 k = a; k <= b; ++k) {
                double &s = buffer_[static_cast<std::size_t>(k - from)];
                if (s > c->level)
                    s = c->level;
            }
        }
        return buffer_;
    }

    // Clips samples from..to (clamped to the trace) that lie above temp_base down to
    // it and returns the charge deficit over them (current unit x s).
    double clipAndCharge(qint64 from, qint64 to, double temp_base, double fs)
    {
        const std::span<const double> s = read(from, to);
        double sum = 0.0;
        for (double v : s) {
            if (v > temp_base)
                v = temp_base;
            sum += temp_base - v;
        }
        from = std::max<qint64>(from, 0);
        to = std::min<qint64>(to, size() - 1);
        if (to >= from) {
            if (!clips_.empty() && from <= clips_.back().to)
                ordered_ = false;
            clips_.push_back({from, to, temp_base});
        }
        return sum / fs;
    }

private:
    struct Clip {
        qint64 from, to;
        double level;
    };
    SampleView data_;
    std::vector<Clip> clips_;   // in the order they were made
    bool ordered_ = true;       // each clip after the one before it
    std::vector<double> buffer_;
};

// Counts an event the walks leave without a baseline; true when it is measured. Such an
// event is left out rather than measured: its open-pore current would be the mean of an
// empty window (NaN), giving rows of NaN the engine drops afterwards and a fit trace
// painted with NaN; its walk back past the first extreme would read before the samples.
inline bool keepEvent(const EventWalk &w, SkippedEvents &skipped, qint64 &previousEnd)
{
    if (!w.hasStart || !w.hasBaseline) {
        if (!w.hasStart)
            ++skipped.noBaselineBefore;
        else
            ++skipped.overlapsPrevious;
        // An event that starts before the previous one ends lies inside it, and its walk
        // may end before that one's end: the end stays where it was, so that the next
        // event's baseline window does not reach back into the previous event.
        previousEnd = std::max(previousEnd, w.vartualendpoint);
        return false;
    }
    previousEnd = w.vartualendpoint;
    if (w.ranToEnd)
        ++skipped.runsToTraceEnd;
    return true;
}

// The conditioned trace read once, a stretch at a time (each stretch handed to
// onStretch, when given, at its position), and what the detectors take from it: every
// extreme and the candidate groups. The trace itself is not kept.
struct FrontEnd {
    FillBuffer<qint64> time;
    FillBuffer<double> current;
    std::vector<Group> groups;
    std::span<const qint64> pt() const { return {time.data(), time.size()}; }
    std::span<const double> pc() const { return {current.data(), current.size()}; }
};

using StretchFn = std::function<void(std::span<const double> stretch, std::size_t at)>;

// The extremes alone (no groups).
inline FrontEnd conditionedExtremes(SampleView data, const PrepareOptions &options, const StretchFn &onStretch = {})
{
    FrontEnd f;
    ConditionedStream stream(data, options);
    StretchExtremes extremes;
    for (std::span<const double> s = stream.next(); !s.empty(); s = stream.next()) {
        if (onStretch)
            onStretch(s, stream.position() - s.size());
        extremes.add(s, f.time, f.current);
    }
    return f;
}

inline FrontEnd frontEnd(SampleView data, const PrepareOptions &options, double stepThrehold, double fluctuation,
                  bool is_up, const StretchFn &onStretch)
{
    FrontEnd f = conditionedExtremes(data, options, onStretch);
    f.groups = findsignalGroup(find_suspectSignallabel(f.pt(), f.pc(), fluctuation), stepThrehold, is_up);
    return f;
}

// The conditioned trace's stretches copied into the fit trace: into `one` (N values),
// or into both columns of `two` (N rows of two).
inline StretchFn copyInto(std::vector<double> &one)
{
    return [&one](std::span<const double> s, std::size_t at) {
        dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
            std::copy(s.begin() + std::ptrdiff_t(a), s.begin() + std::ptrdiff_t(b), one.begin() + std::ptrdiff_t(at + a));
        });
    };
}
inline StretchFn copyIntoBoth(std::vector<double> &two)
{
    return [&two](std::span<const double> s, std::size_t at) {
        dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i)
                two[2 * (at + i)] = two[2 * (at + i) + 1] = s[i];
        });
    };
}

// The stretches into the first column of `two` (N rows of two), the second column
// set to `second`.
inline StretchFn copyIntoFirst(std::vector<double> &two, double second)
{
    return [&two, second](std::span<const double> s, std::size_t at) {
        dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i) {
                two[2 * (at + i)] = s[i];
                two[2 * (at + i) + 1] = second;
            }
        });
    };
}

// Writes v over samples from..to (both included, clamped) of one column of an N x 2
// fit trace.
inline void paintColumn(std::vector<double> &two, std::size_t column, qint64 from, qint64 to, double v)
{
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, qint64(two.size() / 2) - 1);
    for (qint64 i = from; i <= to; ++i)
        two[2 * std::size_t(i) + column] = v;
}

// The N x 2 fit trace of the ADEPT detectors (the fitted curve and the idealised
// levels), both columns starting as the conditioned trace: filled from its stretches
// and written over as the events are measured, or, left to be made later, the levels
// and fitted windows kept in a recipe (16 bytes a sample of the fit windows).
class TwoColumnFit {
public:
    TwoColumnFit(std::size_t n, bool later) : n_(n), later_(later)
    {
        if (!later_)
            rows_ = dsp::newArray(2 * n);
    }
    // What frontEnd hands the stretches to.
    StretchFn filler() { return later_ ? StretchFn() : copyIntoBoth(rows_); }
    // Writes v over samples from..to (both included, clamped) of the first column.
    void paint(qint64 from, qint64 to, double v)
    {
        if (later_)
            paints_.push_back({from, to, v});
        else
            paintColumn(rows_, 0, from, to, v);
    }
    // Writes first[k], second[k] over row from + k of both columns, k < count.
    void write(qint64 from, std::size_t count, const std::vector<double> &first, const std::vector<double> &second)
    {
        if (later_) {
            windows_.push_back({from, std::vector<double>(first.begin(), first.begin() + std::ptrdiff_t(count)),
                                std::vector<double>(second.begin(), second.begin() + std::ptrdiff_t(count)),
                                paints_.size()});
            return;
        }
        for (std::size_t k = 0; k < count; ++k) {
            rows_[2 * (std::size_t(from) + k)] = first[k];
            rows_[2 * (std::size_t(from) + k) + 1] = second[k];
        }
    }
    // The fit trace, or its recipe, into the detector's result.
    void finish(DetectorResult &out, const PrepareOptions &options)
    {
        if (later_)
            out.fitLater = FitRecipe{options, std::move(paints_), 2, std::move(windows_), std::nullopt, {}};
        else
            out.fitdata = NdArray::fromVector(std::move(rows_), {n_, 2});
    }

private:
    std::size_t n_;
    bool later_;
    std::vector<double> rows_;
    std::vector<LevelPaint> paints_;
    std::vector<FitWindow> windows_;
};

// Detectors that do not analyse upward events refuse them by name (singleStepAdept2):
// given nothing, or an empty result, the run would end without saying why.
inline void refuseUpward(bool is_up, const char *model)
{
    if (is_up)
        throw ValueError(QCoreApplication::translate("SignalExtraction", "model %1 takes downward events only")
                             .arg(QLatin1String(model)));
}

// The result of a detector that gives nothing for upward events (multistepsvlm,
// multistepsadept, multistepKmeans). The engine reads a result from every detector, so
// such a run fails; it is refused naming the model, where reading the missing result
// failed without saying why.
template <class Result>
Result downwardOnly(std::optional<Result> result, const char *model)
{
    if (!result)
        refuseUpward(true, model);
    return std::move(*result);
}

// A rate of 0 divides every time and duration by zero (rows of infinities reported as
// a result), a negative one turns them round.
inline void requirePositiveRate(qint64 fs)
{
    if (fs <= 0)
        throw ValueError(QCoreApplication::translate("SignalExtraction", "the sampling rate must be positive, not %1")
                             .arg(fs));
}

}  // namespace velmora::stepreply
