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
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora::stepreply {

namespace {

enum class Level { Original, Reduced };

DetectorResult detectSingleStep(SignalExtraction &engine, Level level, double initialTime, SampleView data,
                                double stepThrehold, double baseLine,
                                double fluctuation, qint64 fs, bool is_up, const Record &prepareparm)
{
    if (fs <= 0)
        throw ValueError(QStringLiteral("the sampling rate must be positive, not %1").arg(fs));
    std::vector<double> smoothdata = predenoise(data, prepareparm);
    const ExtremeBuffer peaks = findExtremeBuffer(smoothdata);
    const Extremes retained = find_suspectSignallabel(peaks.times(), peaks.currents(), fluctuation);
    const std::vector<Group> signalgroup = findsignalGroup(retained, stepThrehold, is_up);
    // The fit trace starts as the conditioned trace, which is not needed apart from it.
    std::vector<double> data1 = std::move(smoothdata);

    const std::span<const qint64> pt = peaks.times();
    const std::span<const double> pc = peaks.currents();
    const std::ptrdiff_t M = std::ptrdiff_t(peaks.count);
    const double tol = fluctuation / 3.0;
    const double dfs = double(fs);
    auto beyond = [is_up](double x, double l) { return is_up ? x > l : x < l; };
    auto shortOf = [is_up](double x, double l) { return is_up ? x < l : x > l; };
    auto paint = [&data1](qint64 from, qint64 to, double v) {   // both ends included
        for (qint64 i = std::max<qint64>(from, 0); i <= to && i < qint64(data1.size()); ++i)
            data1[std::size_t(i)] = v;
    };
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

    DetectorResult out;
    out.table.columns = StandardColumns;
    qint64 vartualendpoint = 0;
    double prevInitial = 0.0, prevTime = 0.0;
    bool first = true;
    const std::size_t ngroups = signalgroup.size();
    for (std::size_t progressindex = 0; progressindex < ngroups; ++progressindex) {
        const Group &value = signalgroup[progressindex];
        engine.reportProgress(int(double(progressindex) / double(ngroups) * 100.0));

        clipped.clear();
        const std::size_t valuestart = extremePosition(pt, value.front().time);
        // Walk back to the nearest extreme at (or across) the baseline.
        std::ptrdiff_t startindex = std::ptrdiff_t(valuestart) - 1;
        while (startindex >= 0 && std::abs(pc[std::size_t(startindex)] - baseLine) > tol &&
               beyond(pc[std::size_t(startindex)], baseLine))
            --startindex;
        const bool hasStart = startindex >= 0;
        const qint64 startpoint = hasStart ? pt[std::size_t(startindex)] : -1;

        qint64 baseusedvalue = 0;
        bool hasBaseline = false;
        double temp_base = baseLine, temp_base_std = 0.0;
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
        std::ptrdiff_t endindex = std::ptrdiff_t(extremePosition(pt, value.back().time));
        qint64 endpoint = pt[std::size_t(endindex)];
        const bool movesEnd = is_up || level == Level::Reduced;
        ++endindex;
        bool ranToEnd = true;
        while (endindex < M) {
            const double x = pc[std::size_t(endindex)];
            if (beyond(x, stepThrehold)) {
                if (movesEnd)
                    endpoint = pt[std::size_t(endindex)];
                ++endindex;
            } else if (shortOf(x, stepThrehold) && beyond(x, baseLine) && std::abs(x - temp_base) > tol) {
                ++endindex;
            } else {
                ranToEnd = false;
                break;
            }
        }
        if (ranToEnd)
            endindex = M - 1;
        const qint64 eventEnd = pt[std::size_t(endindex)];

        if (!hasStart || !hasBaseline) {
            if (!hasStart)
                ++out.skipped.noBaselineBefore;
            else
                ++out.skipped.overlapsPrevious;
            vartualendpoint = std::max(vartualendpoint, eventEnd);
            continue;
        }
        vartualendpoint = eventEnd;
        if (ranToEnd)
            ++out.skipped.runsToTraceEnd;

        const qint64 levelStart = pt[valuestart];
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
        row[ColSignalLabel] = double(progressindex);
        row[ColStageCount] = 1.0;
        row[ColStageIndex] = -1.0;
        row[ColMarker] = 0.0;
        out.table.appendRow(row);
        prevInitial = initial;
        prevTime = timeMs;
        first = false;
    }
    out.fitdata = NdArray::fromVector(std::move(data1));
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
