// Single-step event detection: singleStepOriginal and singleStepReduced.
//
// An event is a stretch in which the current leaves the baseline in one direction,
// stays at one level and comes back. Both models share the candidate search, the
// walk back to the event start, the baseline window and the end search; Original
// takes the level as the mean of the event's samples, Reduced as the baseline moved
// by the charge over the duration.
//
// Every index walk stays inside the trace: the walk back stops at the first extreme,
// and an event whose walk finds no extreme at the baseline before it (the trace
// starts inside it) is left out and counted, as is one whose baseline window would be
// empty because it starts before the previous event ends. An event still under way
// when the trace ends is measured up to the last extreme and counted.
//
// The conditioned trace is never held whole: it is read a stretch at a time, and the
// extremes are kept only from the earliest one a walk may still read, so a run holds
// the samples, the pre-processing's coarse levels and a few stretches. The groups are
// measured as the trace goes by and taken up in order at the end, one progress value
// each.
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include "dsp/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace velmora::stepreply {

namespace {

enum class Level { Original, Reduced };

// The extremes of the conditioned trace as it streams by (find_extreme's, in order),
// by their position among all extremes, and which of them find_suspectSignallabel
// retains. Those before dropBefore() are let go, so a run holds only the extremes
// between the ones it still looks at and the farthest one it has read.
class StreamedExtremes {
public:
    using StretchFn = std::function<void(std::span<const double> stretch, std::size_t at)>;
    StreamedExtremes(ConditionedStream &trace, StretchFn onStretch, double fluctuation)
        : trace_(trace), onStretch_(std::move(onStretch)), fluctuation_(fluctuation)
    {
    }

    // True when extreme k exists: reads on through the trace until it is found or the
    // trace ends.
    bool has(std::size_t k)
    {
        while (k >= count() && pull()) {
        }
        return k < count();
    }
    // Extreme k, which must be held.
    qint64 time(std::size_t k) const { return time_[k - first_]; }
    double current(std::size_t k) const { return current_[k - first_]; }
    // The extremes read so far (all of them once has() has answered false), and the
    // first one held.
    std::size_t count() const { return first_ + time_.size(); }
    std::size_t first() const { return first_; }
    // The next retained extreme not yet taken, in order, among those read so far.
    bool nextRetained(std::size_t &k)
    {
        if (taken_ == retained_.size()) {
            retained_.clear();
            taken_ = 0;
            return false;
        }
        k = std::size_t(retained_[taken_++]);
        return true;
    }
    // The first extreme the retained test still reads (its neighbour before).
    std::size_t stillRead() const { return tested_ - 1; }
    // Whether letting go of the extremes before k is worth it (they are many).
    bool worthDropping(std::size_t k) const { return k >= first_ + 4096 && 2 * (k - first_) >= time_.size(); }
    void dropBefore(std::size_t k)
    {
        const std::size_t drop = k - first_;
        time_.erase(time_.begin(), time_.begin() + qsizetype(drop));
        current_.erase(current_.begin(), current_.begin() + qsizetype(drop));
        first_ = k;
    }
    // Reads the next stretch of the trace; false at its end.
    bool pull()
    {
        if (ended_)
            return false;
        const std::span<const double> s = trace_.next();
        if (s.empty()) {
            ended_ = true;
            return false;
        }
        const std::size_t at = read_;
        if (onStretch_)
            onStretch_(s, at);
        seam_.add(s, time_, current_);
        read_ += s.size();
        // The retained test of the extremes whose neighbours are both read now.
        if (count() > tested_ + 1) {
            const std::size_t from = tested_ - 1;
            appendJumps(std::span<const double>(current_).subspan(from - first_, count() - from), qint64(from),
                        fluctuation_, retained_);
            tested_ = count() - 1;
        }
        return true;
    }

private:
    ConditionedStream &trace_;
    StretchFn onStretch_;
    double fluctuation_;
    FillBuffer<qint64> time_;
    FillBuffer<double> current_;
    std::size_t first_ = 0;    // position of time_[0] among all extremes
    std::size_t tested_ = 1;   // the next extreme the retained test takes
    std::vector<qint64> retained_;
    std::size_t taken_ = 0;
    std::size_t read_ = 0;     // samples read
    StretchExtremes seam_;     // the extremes of each stretch and of the joints between them
    bool ended_ = false;
};

// A candidate group whose extremes have been seen: the positions of its first and last
// extremes, and the walk back from its first extreme to the nearest one at (or across)
// the baseline, which the scan knows when it meets the group.
struct SeenGroup {
    std::size_t label = 0;           // the group's index among all groups
    std::size_t back = 0;            // position of its last extreme
    qint64 frontTime = 0, backTime = 0;
    bool hasStart = false;
    qint64 startpoint = -1;
};

DetectorResult detectSingleStep(SignalExtraction &engine, Level level, double initialTime, SampleView data,
                                double stepThrehold, double baseLine,
                                double fluctuation, qint64 fs, bool is_up, const Record &prepareparm)
{
    if (fs <= 0)
        throw ValueError(QStringLiteral("the sampling rate must be positive, not %1").arg(fs));
    // The conditioned trace is read once, a stretch at a time: its extremes are found and
    // the groups of candidates measured as it goes by. The fit trace is the conditioned
    // trace with the measured levels written over it; it is made here only when the
    // engine does not leave it to be made later from the samples.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    ConditionedStream stream(data, options);
    const bool later = engine.makesFitTraceLater();
    std::vector<double> data1;
    StreamedExtremes::StretchFn keep;
    if (!later) {
        data1 = dsp::newArray(stream.size());
        keep = [&data1](std::span<const double> s, std::size_t at) {
            dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
                std::copy(s.begin() + qsizetype(a), s.begin() + qsizetype(b), data1.begin() + qsizetype(at + a));
            });
        };
    }
    StreamedExtremes ex(stream, std::move(keep), fluctuation);

    const double tol = fluctuation / 3.0;
    const double dfs = double(fs);
    auto beyond = [is_up](double x, double l) { return is_up ? x > l : x < l; };
    auto shortOf = [is_up](double x, double l) { return is_up ? x < l : x > l; };
    std::vector<LevelPaint> paints;
    auto paint = [&paints](qint64 from, qint64 to, double v) { paints.push_back({from, to, v}); };   // both ends included
    // The samples are read from the caller's trace (float32 ones as doubles, through
    // `scratch`). The charge clips the samples of an event short of its baseline; the
    // clipped copy of the event's samples lives in `clipped` (an event's windows never
    // reach samples an earlier event clipped: a baseline window starts at or after the
    // previous event's end, and an event that would start before it is left out).
    std::vector<double> clipped, scratch;
    qint64 clippedFrom = 0;
    auto window = [&](qint64 from, qint64 to) {                   // both ends included
        if (to < from)
            return std::span<const double>();
        if (!clipped.empty() && from >= clippedFrom && to < clippedFrom + qint64(clipped.size()))
            return std::span<const double>(clipped.data() + (from - clippedFrom), std::size_t(to - from + 1));
        return data.read(std::size_t(from), std::size_t(to - from + 1), scratch);
    };

    SkippedEvents skipped;
    EventTable measured;
    measured.columns = StandardColumns;
    qint64 vartualendpoint = 0;
    double prevInitial = 0.0, prevTime = 0.0;
    bool first = true;
    auto measure = [&](const SeenGroup &value) {
        clipped.clear();
        const bool hasStart = value.hasStart;
        const qint64 startpoint = value.startpoint;

        qint64 baseusedvalue = 0;
        bool hasBaseline = false;
        // Without a baseline window the level is not a number, so the end search passes no
        // extreme over as "not yet back at the baseline".
        double temp_base = std::nan(""), temp_base_std = 0.0;
        if (hasStart) {
            baseusedvalue = startpoint - 100 > vartualendpoint ? startpoint - 100 : vartualendpoint;
            hasBaseline = baseusedvalue <= startpoint;
            if (hasBaseline) {
                const std::span<const double> w = window(baseusedvalue, startpoint);
                temp_base = rms(w);
                temp_base_std = pstd(w);
                paint(baseusedvalue, startpoint, temp_base);
            }
        }

        // End search: extremes beyond the threshold belong to the level, those not yet
        // back near the baseline to the event; the first other one ends it.
        std::size_t endindex = value.back;
        qint64 endpoint = value.backTime;
        const bool movesEnd = is_up || level == Level::Reduced;
        ++endindex;
        bool ranToEnd = true;
        while (ex.has(endindex)) {
            const double x = ex.current(endindex);
            if (beyond(x, stepThrehold)) {
                if (movesEnd)
                    endpoint = ex.time(endindex);
                ++endindex;
            } else if (shortOf(x, stepThrehold) && beyond(x, baseLine) && std::abs(x - temp_base) > tol) {
                ++endindex;
            } else {
                ranToEnd = false;
                break;
            }
        }
        if (ranToEnd)
            endindex = ex.count() - 1;
        const qint64 eventEnd = ex.time(endindex);

        if (!hasStart || !hasBaseline) {
            if (!hasStart) {
                ++skipped.noBaselineBefore;
            } else {
                ++skipped.overlapsPrevious;
                // The event gives no row (its row of NaN was dropped by the dispatcher), but
                // it was measured last: the next row's gap is counted from its start and
                // duration.
                prevInitial = double(startpoint) / dfs * 1000.0 + initialTime;
                prevTime = double((level == Level::Original ? eventEnd : endpoint) - startpoint) / dfs * 1000.0;
                first = false;
            }
            vartualendpoint = std::max(vartualendpoint, eventEnd);
            return;
        }
        vartualendpoint = eventEnd;
        if (ranToEnd)
            ++skipped.runsToTraceEnd;

        const qint64 levelStart = value.frontTime;
        const qint64 integralEnd = vartualendpoint - 1;   // charge over startpoint .. vartualendpoint - 1
        double signalRMS = std::nan("");
        if (!is_up || level == Level::Reduced)
            signalRMS = pstd(window(levelStart, endpoint));
        // The event's samples from its start to the later of its end and its level's
        // end; those of the charge window (startpoint .. vartualendpoint - 1) clipped.
        double sum = 0.0;
        const std::span<const double> event =
            data.read(std::size_t(startpoint), std::size_t(std::max(integralEnd, endpoint) + 1 - startpoint), scratch);
        clipped.assign(event.begin(), event.end());
        clippedFrom = startpoint;
        for (qint64 i = startpoint; i <= integralEnd; ++i) {
            double &s = clipped[std::size_t(i - startpoint)];
            if (shortOf(s, temp_base))
                s = temp_base;
            sum += is_up ? s - temp_base : temp_base - s;
        }
        const double charge = sum / dfs;

        double realcurrent, deltaI, timeMs;
        if (level == Level::Original) {
            const double vartualtime = double(vartualendpoint - startpoint) / dfs;
            realcurrent = rms(window(levelStart, endpoint));
            if (is_up)
                signalRMS = pstd(window(levelStart, endpoint));
            deltaI = is_up ? realcurrent - temp_base : temp_base - realcurrent;
            paint(startpoint + 1, vartualendpoint - 1, realcurrent);
            timeMs = vartualtime * 1000.0;
        } else {
            const double realtime = double(endpoint - startpoint) / dfs;
            deltaI = charge / realtime;
            realcurrent = is_up ? temp_base + deltaI : temp_base - deltaI;
            paint(startpoint + 1, endpoint, realcurrent);
            paint(endpoint + 1, vartualendpoint - 1, temp_base);
            timeMs = realtime * 1000.0;
        }

        const double initial = double(startpoint) / dfs * 1000.0 + initialTime;
        const double timediff = first ? 0.0 : initial - prevInitial - prevTime;
        std::array<double, StandardColumns> row = {};
        row[ColBaseline] = temp_base;
        row[ColBaselineStd] = temp_base_std;
        row[ColCurrent] = realcurrent;
        row[ColIOverI0] = realcurrent / temp_base;
        row[ColDeltaI] = deltaI;
        row[ColDeltaIOverI0] = deltaI / temp_base;
        row[ColTime] = timeMs;
        row[ColCharge] = charge;
        row[ColStd] = signalRMS;
        row[ColInitialTime] = initial;
        row[ColTimediff] = timediff;
        row[ColTau1] = -1.0;
        row[ColTau2] = -1.0;
        row[ColSignalLabel] = double(value.label);
        row[ColStageCount] = 1.0;
        row[ColStageIndex] = -1.0;
        row[ColMarker] = 0.0;
        measured.appendRow(row);
        prevInitial = initial;
        prevTime = timeMs;
        first = false;
    };

    // The scan over the retained extremes (those next to a jump of at least
    // `fluctuation`): runs of them on the event side of the threshold are the candidate
    // groups, each measured once the run has ended. The walk back from a group's first
    // extreme ends at the last extreme before it that lies at (or across) the baseline;
    // for the extremes let go, the scan remembers the last such one.
    auto key = [&](double c) { return is_up ? c > stepThrehold : !(c > stepThrehold); };
    auto atBaseline = [&](double c) { return !(std::abs(c - baseLine) > tol && beyond(c, baseLine)); };
    bool droppedStop = false;
    qint64 droppedStopTime = -1;
    auto walkBack = [&](std::size_t k, SeenGroup &g) {
        for (std::size_t i = k; i-- > ex.first();)
            if (atBaseline(ex.current(i))) {
                g.hasStart = true;
                g.startpoint = ex.time(i);
                return;
            }
        g.hasStart = droppedStop;
        g.startpoint = droppedStop ? droppedStopTime : -1;
    };
    std::optional<SeenGroup> group;
    std::size_t groups = 0;
    do {
        for (std::size_t k = 0; ex.nextRetained(k);) {
            const double c = ex.current(k);
            if (key(c)) {
                if (!group) {
                    group = SeenGroup{groups++, k, ex.time(k), ex.time(k)};
                    walkBack(k, *group);
                }
                group->back = k;
                group->backTime = ex.time(k);
            } else if (group) {
                measure(*group);
                group.reset();
            }
        }
        const std::size_t keep = group ? std::min(group->back + 1, ex.stillRead()) : ex.stillRead();
        if (ex.worthDropping(keep)) {
            for (std::size_t i = keep; i-- > ex.first();)
                if (atBaseline(ex.current(i))) {
                    droppedStop = true;
                    droppedStopTime = ex.time(i);
                    break;
                }
            ex.dropBefore(keep);
        }
    } while (ex.pull());
    if (group)
        measure(*group);

    // The groups are taken up in order, one progress value each (before its row).
    DetectorResult out;
    for (std::size_t i = 0; i < groups; ++i)
        engine.reportProgress(int(double(i) / double(groups) * 100.0));
    out.table = std::move(measured);
    out.skipped = skipped;
    if (later) {
        out.fitLater = FitRecipe{options, std::move(paints), 1, {}, std::nullopt, {}};
    } else {
        applyPaints(data1, paints);
        out.fitdata = NdArray::fromVector(std::move(data1));
    }
    return out;
}

} // namespace

DetectorResult SignalExtraction::singleStepOriginal(double initialTime, SampleView data,
                                                    double stepThrehold, double baseLine, double fluctuation,
                                                    qint64 fs, bool is_up, const Record &prepareparm)
{
    return detectSingleStep(*this, Level::Original, initialTime, data, stepThrehold, baseLine, fluctuation, fs,
                            is_up, prepareparm);
}

DetectorResult SignalExtraction::singleStepReduced(double initialTime, SampleView data,
                                                   double stepThrehold, double baseLine, double fluctuation,
                                                   qint64 fs, bool is_up, const Record &prepareparm)
{
    return detectSingleStep(*this, Level::Reduced, initialTime, data, stepThrehold, baseLine, fluctuation, fs,
                            is_up, prepareparm);
}

} // namespace velmora::stepreply
