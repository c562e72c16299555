// The detectors that look at the levels inside each event: multistepsvlm (levels
// from the extremes of the conditioned trace), multistepAdept (the multi-state or
// two-state ADEPT fit of every event) and singleStepAdept2 (the two-state fit of
// every single-step event). They share the candidate search and the walks of
// eventwalk.h.
#include "velmora/widget/daravevevidazod/multistep.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/signalExtraction/adept.h"
#include "velmora/apps/signalExtraction/adepttwostate.h"
#include "velmora/widget/daravevevidazod/adepttwostategrad.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/eventwalk.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include "dsp/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

VELMORA_LOGGER("velmora.widget.daravevevidazod.stepreply")

namespace velmora::stepreply {

namespace {

using Row = std::array<double, StandardColumns>;

void progress(SignalExtraction &engine, std::size_t index, std::size_t count)
{
    engine.reportProgress(int(double(index) / double(count) * 100.0));
}

void logFitFailures(const char *model, const FitFailures &fits)
{
    if (fits.total())
        qCWarning(logger).noquote() << QStringLiteral("model %1: %2 events left out because their fit failed, "
                                                      "%3 because the multi-state fit gave no record")
                                           .arg(QLatin1String(model))
                                           .arg(fits.failed)
                                           .arg(fits.noRecord);
}

const Record &emptyRecord()
{
    static const Record empty;
    return empty;
}

FitStatus fitStatus(qint64 event, const fit::Result &solver)
{
    return {event, solver.success, solver.info, solver.nfev, QString::fromStdString(solver.message)};
}

// The `eend` handed to a two-state fit of the window [winStart, winEnd) whose event
// starts `lead` samples into it and ends at sample `endpoint`. The fit starts its second
// edge at (window length - lead - eend) samples, which is the event's end only when the
// window holds as many samples after the virtual end as before the start: the virtual
// end less the end (vend - endpoint) gave it for a full window of 100 samples on either
// side, and the same value is given then. A window cut short in front (the trace start,
// or singleStepAdept2's baseline window after a close previous event) or behind (the
// trace end) put that edge up to 100 samples away from the event's end, and where the
// edge is sharp the fit cannot move it back: an event 30 samples after the previous one
// came out 70 samples too long and a third too shallow.
double secondEdgeOffset(qint64 winStart, qint64 winEnd, double lead, qint64 endpoint)
{
    return double(winEnd - winStart) - lead - double(endpoint - winStart);
}

// Where the event of candidate group `next` starts: the sample of the extreme its walk
// back stops at (walkEvent's walk, with a cache of its own in `last`), or -1 when the walk
// finds no extreme at the baseline before it.
qint64 eventStart(std::span<const qint64> pt, std::span<const double> pc, const Group &next, double baseLine,
                  double tol, WalkBack &last)
{
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(extremePosition(pt, next.front().time)) - 1;
    const std::ptrdiff_t from = i;
    while (i >= 0 && std::abs(pc[i] - baseLine) > tol && pc[i] < baseLine) {
        if (i == last.from) {
            i = last.stop;
            break;
        }
        --i;
    }
    last = {from, i};
    return i >= 0 ? pt[i] : -1;
}

// The end (exclusive) of an ADEPT fit window of the event whose virtual end is `vend`:
// 100 samples past it, within the trace, and not past the start of the next event
// (`nextStart`, -1 when there is none). The window used to run 100 samples past the end
// whatever followed, so an event followed within a millisecond by another was fitted
// with that one's drop in its window, which the model of a single event cannot follow:
// 20 samples apart, the open level came out 13 pA low and the depth 40 % short. A next
// event that starts before this one is over lies inside it and cuts nothing.
qint64 fitWindowEnd(qint64 vend, qint64 n, qint64 nextStart)
{
    qint64 end = std::min<qint64>(vend + 100, n);
    if (nextStart >= vend)
        end = std::min(end, nextStart + 1);
    return end;
}

} // namespace

// ---------------------------------------------------------------- multistepsvlm

std::optional<FittedDetectorResult> multistepsvlm(SignalExtraction &engine, double initialTime, SampleView data,
                                                  double stepThrehold, double baseLine, double fluctuation,
                                                  double fluctuation2, qint64 fs, bool is_up,
                                                  const Record &prepareparm, double timethrehold)
{
    requirePositiveRate(fs);
    // The fit trace is the conditioned trace with the measured levels written over it:
    // made from the stretches as they go by, or left to be made later from the samples.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    const bool later = engine.makesFitTraceLater();
    std::vector<double> data1;
    if (!later)
        data1 = dsp::newArray(data.size());
    const FrontEnd f =
        frontEnd(data, options, stepThrehold, fluctuation, is_up, later ? StretchFn() : copyInto(data1));
    // Downward events only: upward ones give nothing (the model's row refuses the run).
    if (is_up)
        return std::nullopt;
    if (fluctuation2 == 0.0)
        fluctuation2 = fluctuation;
    const double T = fluctuation / 3.0, F2 = fluctuation2, M = F2 / 2.0, dfs = double(fs);
    const std::span<const qint64> pt = f.pt();
    ClippedSamples current(data);
    const auto read = [&current](qint64 from, qint64 to) { return current.read(from, to); };
    std::vector<LevelPaint> paints;   // in order, both ends included
    const auto paint = [&paints](qint64 from, qint64 to, double v) { paints.push_back({from, to, v}); };

    FittedDetectorResult out;
    out.detector.table.columns = StandardColumns;
    qint64 vartualendpoint = 0, signallable = 0;
    double timderecord = 0.0, prevInitial = 0.0;
    bool first = true;
    WalkBack walkBack;
    for (std::size_t e = 0; e < f.groups.size(); ++e) {
        progress(engine, e, f.groups.size());
        ++signallable;
        const EventWalk w = walkEvent(pt, f.pc(), f.groups[e], read, baseLine, T, stepThrehold, vartualendpoint, &walkBack);
        if (!keepEvent(w, out.detector.skipped, vartualendpoint)) {
            if (w.hasStart) {
                // It gives no rows (they would hold NaN: its baseline window is empty) and
                // writes nothing over the fit trace (its levels would start inside the
                // previous event and its trailing baseline would be NaN), but it is the
                // event measured last: the next event's gap counts from it.
                prevInitial = double(w.startpoint) / dfs * 1000.0 + initialTime;
                timderecord = double(w.vartualendpoint - w.startpoint) / dfs * 1000.0;
                first = false;
            }
            continue;
        }
        const qint64 startpoint = w.startpoint, endpoint = w.endpoint, vend = w.vartualendpoint;
        const double temp_base = w.temp_base;
        paint(w.baseusedvalue, startpoint, temp_base);
        const std::vector<double> &v = w.values;
        const std::size_t L = v.size();
        std::vector<std::size_t> jumps;
        for (std::size_t m = 0; m + 1 < L; ++m)
            if (std::abs(v[m] - v[m + 1]) >= F2)
                jumps.push_back(m);
        const auto sampleAt = [&](std::size_t m) { return pt[std::min(w.p0 + m, pt.size() - 1)]; };
        const auto part = [&](std::size_t a, std::size_t b) {   // v[a .. b]
            return std::span<const double>(v).subspan(a, b - a + 1);
        };

        const double initial = double(startpoint) / dfs * 1000.0 + initialTime;
        const double timediff = first ? 0.0 : initial - prevInitial - timderecord;
        const double eventTime = double(vend - startpoint) / dfs * 1000.0;
        Row row{};
        row[ColBaseline] = temp_base;
        row[ColBaselineStd] = w.temp_base_std;
        row[ColTime] = eventTime;
        row[ColInitialTime] = initial;
        row[ColTimediff] = timediff;
        row[ColTau1] = -1.0;
        row[ColTau2] = -1.0;
        row[ColSignalLabel] = double(signallable);
        row[ColStageIndex] = -1.0;
        row[ColMarker] = 0.0;
        const auto setCurrent = [&](Row &r, double level) {
            r[ColCurrent] = level;
            r[ColIOverI0] = level / temp_base;
            r[ColDeltaI] = temp_base - level;
            r[ColDeltaIOverI0] = (temp_base - level) / temp_base;
        };

        if (!jumps.empty()) {
            std::vector<double> k_stage, k_time, k_std;
            // The values v[first .. last] of each stage; its deviation is taken once the stage
            // is complete (a merge replaced it before any read).
            std::vector<std::pair<std::size_t, std::size_t>> stageValues;
            // A merge recomputes the widened stage: its level is the sum of its values, summed
            // on from the stage's sum in their order (the very sum of summing them afresh), and
            // its painted samples replace the stage's paint, which they cover. Taken afresh at
            // each merge, a long event whose candidates keep merging (a pore blocked for the
            // rest of the trace, the default timethrehold, a fluctuation2 below the noise) took
            // time growing with its square: 65 s for 4 * 10^5 samples, hours for 10^7, where no
            // stop is asked for.
            const auto sumOf = [&](double s, std::size_t a, std::size_t b) {   // s + v[a] + ... + v[b]
                for (std::size_t i = a; i <= b; ++i)
                    s += v[i];
                return s;
            };
            const auto paintStage = [&](qint64 from, qint64 to, double level) {
                if (!paints.empty() && paints.back().from == from && paints.back().to <= to)
                    paints.back() = {from, to, level};
                else
                    paint(from, to, level);
            };
            // first stage
            const std::size_t b1 = jumps[0];
            qint64 E = sampleAt(b1);
            double stageSum = sumOf(0.0, 0, b1);
            k_stage.push_back(stageSum / double(b1 + 1));
            stageValues.push_back({0, b1});
            k_time.push_back(double(E - startpoint) / dfs);
            paint(startpoint + 1, E, k_stage.back());
            std::size_t pes = 0, j = b1 + 1;
            qint64 pss = startpoint, kss = E;
            const auto candidate = [&](std::size_t b, qint64 end) {
                const double candidateSum = sumOf(0.0, j, b);
                const double level = candidateSum / double(b - j + 1);
                const bool merge = std::abs(level - k_stage.back()) < M ||
                                   double(end - kss) / dfs * 1000.0 < timethrehold;
                if (merge) {
                    stageSum = sumOf(stageSum, j, b);
                    k_stage.back() = stageSum / double(b - pes + 1);
                    stageValues.back() = {pes, b};
                    k_time.back() = double(end - pss) / dfs;
                    paintStage(pss + 1, end, k_stage.back());
                } else {
                    stageSum = candidateSum;
                    k_stage.push_back(level);
                    stageValues.push_back({j, b});
                    k_time.push_back(double(end - kss) / dfs);
                    paintStage(kss + 1, end, level);
                    pes = j;
                    pss = kss;
                }
            };
            for (std::size_t k = 1; k < jumps.size(); ++k) {
                E = sampleAt(jumps[k]);
                candidate(jumps[k], E);
                j = jumps[k] + 1;
                kss = E;
            }
            candidate(L - 1, endpoint);
            for (const auto &[a, b] : stageValues)
                k_std.push_back(pstd(part(a, b)));
            paint(endpoint + 1, vend, temp_base);
            const double charge = current.clipAndCharge(startpoint, vend - 1, temp_base, dfs);

            double meanLevel = 0.0, meanStd = 0.0;
            for (std::size_t s = 0; s < k_stage.size(); ++s) {
                meanLevel += k_stage[s];
                meanStd += k_std[s];
            }
            meanLevel /= double(k_stage.size());
            meanStd /= double(k_stage.size());
            Row summary = row;
            setCurrent(summary, meanLevel);
            summary[ColCharge] = charge;
            summary[ColStd] = meanStd;
            summary[ColStageCount] = double(k_stage.size());
            out.detector.table.appendRow(summary);
            for (std::size_t s = 0; s < k_stage.size(); ++s) {
                Row stage = summary;
                setCurrent(stage, k_stage[s]);
                stage[ColTime] = k_time[s] * 1000.0;
                stage[ColCharge] = 0.0;
                stage[ColStd] = k_std[s];
                stage[ColStageIndex] = double(s);
                out.detector.table.appendRow(stage);
            }
        } else {
            const double charge = current.clipAndCharge(startpoint, vend - 1, temp_base, dfs);
            const std::span<const double> level = current.read(pt[w.p0], endpoint);
            const double signalRMS = rms(level);
            paint(startpoint + 1, vend - 1, signalRMS);
            Row single = row;
            setCurrent(single, signalRMS);
            single[ColCharge] = charge;
            single[ColStd] = pstd(level);
            single[ColStageCount] = 1.0;
            out.detector.table.appendRow(single);
        }
        timderecord = eventTime;
        prevInitial = initial;
        first = false;
    }
    if (later) {
        out.detector.fitLater = FitRecipe{options, std::move(paints), 1, {}, std::nullopt, {}};
    } else {
        applyPaints(data1, paints);
        out.detector.fitdata = NdArray::fromVector(std::move(data1));
    }
    return out;
}

// --------------------------------------------------------------- multistepAdept

std::optional<FittedDetectorResult> multistepAdept(SignalExtraction &engine, double initialTime, SampleView data,
                                                   double stepThrehold, double baseLine, double fluctuation,
                                                   double fluctuation2, qint64 fs, bool is_up,
                                                   const Record &prepareparm)
{
    requirePositiveRate(fs);
    // The fit trace (N rows of the fitted curve and the idealised levels) starts as the
    // conditioned trace in both columns: filled from its stretches as they go by, or
    // left to be made later from the samples.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    TwoColumnFit fit(data.size(), engine.makesFitTraceLater());
    const FrontEnd f = frontEnd(data, options, stepThrehold, fluctuation, is_up, fit.filler());
    // Downward events only: upward ones give nothing (the model's row refuses the run).
    if (is_up)
        return std::nullopt;
    // Guards a second fluctuation of 0 (the dialog's default): every pair of extremes
    // that differ at all would split a level, so each event became a fit of dozens of
    // states (minutes on a clean trace). It means the first one, as in multistepsvlm.
    if (fluctuation2 == 0.0)
        fluctuation2 = fluctuation;
    const double tol = fluctuation / 3.0, dfs = double(fs), dt = 1.0 / dfs;
    const std::span<const qint64> pt = f.pt();
    const qint64 n = qint64(data.size());
    ClippedSamples current(data);
    const auto read = [&current](qint64 from, qint64 to) { return current.read(from, to); };
    const auto paint = [&fit](qint64 from, qint64 to, double v) { fit.paint(from, to, v); };

    FittedDetectorResult out;
    out.detector.table.columns = StandardColumns;
    qint64 vartualendpoint = 0, signallable = 0;
    double prevInitial = 0.0, prevTime = 0.0;
    bool first = true;
    WalkBack walkBack, aheadWalk;
    for (std::size_t g = 0; g < f.groups.size(); ++g) {
        progress(engine, g, f.groups.size());
        ++signallable;
        const qint64 previousEnd = vartualendpoint;
        const EventWalk w = walkEvent(pt, f.pc(), f.groups[g], read, baseLine, tol, stepThrehold, vartualendpoint, &walkBack);
        if (!keepEvent(w, out.detector.skipped, vartualendpoint))
            continue;
        const qint64 startpoint = w.startpoint, endpoint = w.endpoint, vend = w.vartualendpoint;
        const double temp_base = w.temp_base;
        paint(w.baseusedvalue, startpoint, temp_base);
        const std::vector<double> &E = w.values;
        const std::size_t m = E.size();
        std::vector<std::size_t> K;
        for (std::size_t i = 0; i + 1 < m; ++i)
            if (std::abs(E[i] - E[i + 1]) > fluctuation2)
                K.push_back(i);
        // The window: 100 samples either side within the trace, not reaching back before
        // the previous event's end (as singleStepAdept2's, which starts at the baseline
        // window) nor on into the next event (fitWindowEnd). It used to start 100 samples
        // before the start whatever came before, so an event close after another was
        // fitted with that one's return in its window: 20 samples apart, its open level
        // came out 12 pA low.
        const qint64 winStart = std::max<qint64>(std::max<qint64>(startpoint - 100, previousEnd), 0);
        const qint64 nextStart = g + 1 < f.groups.size()
                                     ? eventStart(pt, f.pc(), f.groups[g + 1], baseLine, tol, aheadWalk)
                                     : -1;
        const qint64 winEnd = fitWindowEnd(vend, n, nextStart);   // exclusive
        const double lead = double(startpoint - winStart);       // samples before the start
        const double inittime = double(winStart) / dfs * 1000.0 + initialTime;
        const auto sampleAt = [&](std::size_t i) { return pt[std::min(w.p0 + i, pt.size() - 1)]; };
        // The fit window as the events measured so far (this one too, once clipped) leave it.
        const auto window = [&]() {
            const std::span<const double> w = current.read(winStart, winEnd - 1);
            return std::vector<double>(w.begin(), w.end());
        };
        const auto writeWindow = [&](const std::vector<double> &a, const std::vector<double> &b) {
            fit.write(winStart, std::size_t(winEnd - winStart), a, b);
        };
        std::vector<std::vector<double>> records;   // 13 values each
        FitStatus status;
        status.event = signallable;
        try {
            if (!K.empty()) {
                std::vector<double> levels{temp_base}, times, k_stage;
                std::size_t j = 0, pes = 0;
                qint64 kss = startpoint, pss = startpoint;
                // As in multistepsvlm, a merged piece's level is summed on from its level's
                // sum in the same order (the very sum of summing them afresh), and the widened
                // level's paint replaces the one it covers; the levels are drawn when the
                // split is done. Taken afresh at each merge, an event whose pieces keep
                // merging took time growing with its square.
                std::vector<LevelPaint> levelPaints;
                const auto paintLevel = [&levelPaints](qint64 from, qint64 to, double v) {
                    if (!levelPaints.empty() && levelPaints.back().from == from && levelPaints.back().to <= to)
                        levelPaints.back() = {from, to, v};
                    else
                        levelPaints.push_back({from, to, v});
                };
                const auto sumOf = [&E](double sum, std::size_t a, std::size_t b) {   // sum + E[a] + ... + E[b]
                    for (std::size_t i = a; i <= b; ++i)
                        sum += E[i];
                    return sum;
                };
                double levelSum = sumOf(0.0, 0, K[0]);
                const double level0 = levelSum / double(K[0] + 1);
                k_stage.push_back(level0);
                levels.push_back(level0);
                qint64 kse = sampleAt(K[0]);
                paintLevel(kss + 1, kse, level0);
                times.push_back(lead / dfs);
                pes = j;
                pss = kss;
                kss = kse;
                j = K[0] + 1;
                // The piece E[j .. b] ending at sample `end`: joins the level before it or starts one.
                const auto piece = [&](std::size_t b, qint64 end) {
                    const double pieceSum = sumOf(0.0, j, b);
                    const double cand = pieceSum / double(b - j + 1);
                    if (std::abs(cand - k_stage.back()) < fluctuation2) {
                        levelSum = sumOf(levelSum, j, b);
                        const double level = levelSum / double(b - pes + 1);
                        k_stage.back() = level;
                        levels.back() = level;
                        paintLevel(pss + 1, end, level);
                        return true;
                    }
                    levelSum = pieceSum;
                    k_stage.push_back(cand);
                    levels.push_back(cand);
                    paintLevel(kss + 1, end, cand);
                    times.push_back(double(kss - startpoint + qint64(lead)) / dfs);
                    return false;
                };
                for (std::size_t k = 1; k < K.size(); ++k) {
                    kse = sampleAt(K[k]);
                    if (!piece(K[k], kse)) {
                        pes = j;
                        pss = kss;
                    }
                    j = K[k] + 1;
                    kss = kse;
                }
                piece(m - 1, endpoint);
                for (const LevelPaint &l : levelPaints)
                    paint(l.from, l.to, l.value);
                paint(endpoint + 1, vend, temp_base);
                levels.push_back(temp_base);
                times.push_back(double(endpoint - startpoint + qint64(lead)) / dfs);
                adept::InitGuess guess;
                for (std::size_t i = 0; i + 1 < levels.size(); ++i)
                    guess.steps.push_back(levels[i + 1] - levels[i]);
                guess.times = times;
                adept::Adept model(window(), dt, temp_base, std::move(guess), inittime);
                const adept::EventRecord r = model.runfit();
                if (!r.ok) {
                    ++out.fits.noRecord;
                    continue;
                }
                status = fitStatus(signallable, *model.result());
                for (const std::vector<double> &row : r.rows) {
                    std::vector<double> rec = row;
                    rec.push_back(double(signallable));
                    records.push_back(std::move(rec));
                }
                writeWindow(r.fitted, r.data);
            } else {
                const double realtime = double(endpoint - startpoint) / dfs;
                const double charge = current.clipAndCharge(startpoint, vend - 1, temp_base, dfs);
                const double deltaI = charge / realtime;
                const adepttwostate::TwoStateFit fit = adepttwostate::fit_adept2(
                    window(), dt, temp_base, lead, secondEdgeOffset(winStart, winEnd, lead, endpoint), deltaI,
                    inittime);
                status = fitStatus(signallable, fit.solver);
                std::vector<double> rec = fit.record;
                rec.push_back(1.0);
                rec.push_back(-1.0);
                rec.push_back(double(signallable));
                records.push_back(std::move(rec));
                writeWindow(fit.fitted, fit.idealised);
            }
        } catch (const Error &err) {
            ++out.fits.failed;
            // Left out, so not measured up to the trace end either (keepEvent counted it so).
            if (w.ranToEnd)
                --out.detector.skipped.runsToTraceEnd;
            // The message goes to standard output; for a multi-state fit the log line
            // before it (on standard error) says where it failed.
            if (!K.empty())
                qCWarning(logger).noquote() << QStringLiteral("multistepsadept, event %1: %2")
                                                   .arg(signallable)
                                                   .arg(err.message());
            logging::printLine(err.message());
            continue;
        }
        // the records in the 17 standard columns
        const double initial = records.front()[9];
        const double timediff = first ? 0.0 : initial - prevInitial - prevTime;
        for (const std::vector<double> &rec : records) {
            Row row{};
            row[ColBaseline] = rec[0];
            row[ColBaselineStd] = w.temp_base_std;
            row[ColCurrent] = rec[1];
            row[ColIOverI0] = rec[2];
            row[ColDeltaI] = rec[3];
            row[ColDeltaIOverI0] = rec[4];
            row[ColTime] = rec[5];
            row[ColCharge] = rec[8];
            // the trace's deviation over the row's span, inside the event
            const double from = (rec[9] - initialTime) / 1000.0 * dfs, to = from + rec[5] / 1000.0 * dfs;
            const std::span<const double> span =
                std::isfinite(from) && std::isfinite(to)
                    ? current.read(std::max<qint64>(qint64(std::ceil(std::max(from, -1.0))), startpoint),
                              std::min<qint64>(qint64(std::min(to, double(n))), endpoint))
                    : std::span<const double>();
            row[ColStd] = span.empty() ? 0.0 : pstd(span);
            row[ColInitialTime] = rec[9];
            row[ColTimediff] = timediff;
            row[ColTau1] = rec[6];
            row[ColTau2] = rec[7];
            row[ColSignalLabel] = rec[12];
            row[ColStageCount] = rec[10];
            row[ColStageIndex] = rec[11];
            row[ColMarker] = status.converged ? 0.0 : 1.0;
            out.detector.table.appendRow(row);
        }
        out.detector.fits.push_back(std::move(status));
        prevInitial = initial;
        prevTime = records.front()[5];
        first = false;
    }
    fit.finish(out.detector, options);
    logFitFailures("multistepsadept", out.fits);
    return out;
}

// ------------------------------------------------------------- singleStepAdept2

FittedDetectorResult singleStepAdept2(SignalExtraction &engine, double initialTime, SampleView data,
                                      double stepThrehold, double baseLine, double fluctuation, qint64 fs,
                                      bool is_up, const Record &prepareparm)
{
    requirePositiveRate(fs);
    // The fit trace (N rows of the fitted curve and the idealised levels) starts as the
    // conditioned trace in both columns, filled from its stretches as they go by.
    // The fit trace as multistepAdept's.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    TwoColumnFit fitTrace(data.size(), engine.makesFitTraceLater());
    const FrontEnd f = frontEnd(data, options, stepThrehold, fluctuation, is_up, fitTrace.filler());
    refuseUpward(is_up, "singleStepAdept2");
    const double fl3 = fluctuation / 3.0, dfs = double(fs);
    const std::span<const qint64> pt = f.pt();
    const qint64 n = qint64(data.size());
    ClippedSamples current(data);
    const auto read = [&current](qint64 from, qint64 to) { return current.read(from, to); };
    std::vector<double> scratch;   // float32 samples read as doubles

    FittedDetectorResult out;
    out.detector.table.columns = StandardColumns;
    qint64 vartualendpoint = 0;
    double prevInitial = 0.0, prevTime = 0.0;
    bool first = true;
    WalkBack walkBack, aheadWalk;
    for (std::size_t progressindex = 0; progressindex < f.groups.size(); ++progressindex) {
        progress(engine, progressindex, f.groups.size());
        const qint64 previousEnd = vartualendpoint;
        const EventWalk w =
            walkEvent(pt, f.pc(), f.groups[progressindex], read, baseLine, fl3, stepThrehold, vartualendpoint, &walkBack);
        if (!keepEvent(w, out.detector.skipped, vartualendpoint))
            continue;
        const qint64 startpoint = w.startpoint, endpoint = w.endpoint, vend = w.vartualendpoint;
        const double temp_base = w.temp_base;
        fitTrace.paint(w.baseusedvalue, startpoint, temp_base);
        const qint64 fitdatabasenum = startpoint - 100 > previousEnd ? 100 : startpoint - previousEnd;
        const double realtime = double(endpoint - startpoint) / dfs;
        const double charge = current.clipAndCharge(startpoint, vend - 1, temp_base, dfs);
        const double deltaI = charge / realtime;
        const qint64 winStart = startpoint - fitdatabasenum;              // >= 0: the baseline window's start
        const qint64 nextStart = progressindex + 1 < f.groups.size()
                                     ? eventStart(pt, f.pc(), f.groups[progressindex + 1], baseLine, fl3, aheadWalk)
                                     : -1;
        const qint64 winEnd = fitWindowEnd(vend, n, nextStart);           // exclusive: not into the next event
        // The fit window as the events measured so far (this one too, once clipped) leave it.
        const std::span<const double> clippedWindow = current.read(winStart, winEnd - 1);
        const std::vector<double> window(clippedWindow.begin(), clippedWindow.end());
        const double inittime = double(winStart) / dfs * 1000.0 + initialTime;
        const qint64 levelFrom = std::max<qint64>(pt[w.p0], 0), levelTo = std::min<qint64>(endpoint, n - 1);
        const double signalRMS =
            pstd(levelTo < levelFrom ? std::span<const double>()
                                     : data.read(std::size_t(levelFrom), std::size_t(levelTo - levelFrom + 1), scratch));
        adepttwostategrad::GradFit fit;
        try {
            fit = adepttwostategrad::fit_adept2(window, 1.0 / dfs, temp_base, double(fitdatabasenum),
                                                secondEdgeOffset(winStart, winEnd, double(fitdatabasenum), endpoint),
                                                deltaI, inittime, signalRMS,
                                                w.temp_base_std, double(progressindex));
        } catch (const Error &err) {
            ++out.fits.failed;
            // Left out, so not measured up to the trace end either (keepEvent counted it so).
            if (w.ranToEnd)
                --out.detector.skipped.runsToTraceEnd;
            qCCritical(logger).noquote() << err.message();
            continue;
        }
        fitTrace.write(winStart, std::size_t(winEnd - winStart), fit.fitted, fit.idealised);
        Row row{};
        for (int k = 0; k < 10; ++k)
            row[k] = fit.row[std::size_t(k)];
        row[ColTimediff] = first ? 0.0 : fit.row[9] - prevInitial - prevTime;
        for (int k = 10; k < 16; ++k)
            row[std::size_t(k + 1)] = fit.row[std::size_t(k)];
        out.detector.fits.push_back(fitStatus(qint64(progressindex), fit.solver));
        if (!out.detector.fits.back().converged)
            row[ColMarker] = 1.0;
        out.detector.table.appendRow(row);
        prevInitial = fit.row[9];
        prevTime = fit.row[6];
        first = false;
    }
    fitTrace.finish(out.detector, options);
    logFitFailures("singleStepAdept2", out.fits);
    return out;
}

// ------------------------------------------------------------ model table rows

namespace {

DetectorResult runMultistepsvlm(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "stepThrehold", "baseLine", "fluctuation", "fluctuation2", "fs", "is_up",
                     "prepareparm", "timethrehold"});
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    return downwardOnly(multistepsvlm(engine, args.real(QStringLiteral("initialTime")), args.samples(QStringLiteral("data")),
                         args.real(QStringLiteral("stepThrehold")), args.real(QStringLiteral("baseLine")),
                         args.real(QStringLiteral("fluctuation"), 100.0),
                         args.real(QStringLiteral("fluctuation2"), 100.0), fs,
                         args.truth(QStringLiteral("is_up"), false),
                         args.record(QStringLiteral("prepareparm"), &emptyRecord()),
                         args.real(QStringLiteral("timethrehold"), 10.0)),
                        "multistepsvlm")
        .reported();
}

DetectorResult runMultistepAdept(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "stepThrehold", "baseLine", "fluctuation", "fluctuation2", "fs", "is_up",
                     "prepareparm"});
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    return downwardOnly(multistepAdept(engine, args.real(QStringLiteral("initialTime")), args.samples(QStringLiteral("data")),
                          args.real(QStringLiteral("stepThrehold")), args.real(QStringLiteral("baseLine")),
                          args.real(QStringLiteral("fluctuation"), 100.0),
                          args.real(QStringLiteral("fluctuation2"), 100.0), fs,
                          args.truth(QStringLiteral("is_up"), false),
                          args.record(QStringLiteral("prepareparm"), &emptyRecord())),
                        "multistepsadept")
        .reported();
}

DetectorResult runSingleStepAdept2(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "stepThrehold", "baseLine", "fluctuation", "fs", "is_up", "prepareparm"});
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    return singleStepAdept2(engine, args.real(QStringLiteral("initialTime")), args.samples(QStringLiteral("data")),
                            args.real(QStringLiteral("stepThrehold")), args.real(QStringLiteral("baseLine")),
                            args.real(QStringLiteral("fluctuation"), 100.0), fs,
                            args.truth(QStringLiteral("is_up"), false),
                            args.record(QStringLiteral("prepareparm"), &emptyRecord()))
        .reported();
}

} // namespace

ModelEntry multistepsvlmModel()
{
    return {"multistepsvlm", &runMultistepsvlm,
            {{"initialTime"}, {"data"}, {"stepThrehold"}, {"baseLine"}, {"fluctuation"}, {"fluctuation2"}, {"fs"},
             {"is_up"}, {"prepareparm"}, {"timethrehold"}},
            HeaderKind::Standard};
}

ModelEntry multistepsadeptModel()
{
    return {"multistepsadept", &runMultistepAdept,
            {{"initialTime"}, {"data"}, {"stepThrehold"}, {"baseLine"}, {"fluctuation"}, {"fluctuation2"}, {"fs"},
             {"is_up"}, {"prepareparm"}},
            HeaderKind::Standard};
}

ModelEntry singleStepAdept2Model()
{
    return {"singleStepAdept2", &runSingleStepAdept2,
            {{"initialTime"}, {"data"}, {"stepThrehold"}, {"baseLine"}, {"fluctuation"}, {"fs"}, {"is_up"},
             {"prepareparm"}},
            HeaderKind::Standard};
}

} // namespace velmora::stepreply
