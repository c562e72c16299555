// Detectors that measure levels without fitting: individualMultistep ("IDMS"),
// faradayStep and extremejump.
#include "velmora/widget/daravevevidazod/multistep.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/eventwalk.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

VELMORA_LOGGER("velmora.widget.daravevevidazod.stepreply")

namespace velmora::stepreply {

namespace {

using Row = std::array<double, StandardColumns>;

void progress(SignalExtraction &engine, std::size_t index, std::size_t count)
{
    engine.reportProgress(int(double(index) / double(count) * 100.0));
}

// Trapezoidal integral of x over the samples from .. to - 1 (clamped) at spacing dx.
double trapezoid(std::span<const double> x, qint64 from, qint64 to, double dx)
{
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, qint64(x.size()));
    double s = 0.0;
    for (qint64 i = from; i + 1 < to; ++i)
        s += (x[std::size_t(i)] + x[std::size_t(i + 1)]) / 2.0;
    return s * dx;
}

// The running sums of a trace's samples, a NaN or an infinity adding 0 and counted
// apart, at any position without an array of them: the sums are kept every 4096
// samples and summed on from there in the order of the whole pass, so each is the very
// value the pass gives. A cursor moving forward (as the detectors' windows do) sums only
// the samples it passes. Infinities are counted rather than summed: summed, one of them
// made every later running sum infinite, and each later window's sum the difference of
// two infinities (not a number), so an infinite sample anywhere ended the end scan of
// every event after it at its first window.
class RunningSums {
public:
    explicit RunningSums(SampleView x) : x_(x)
    {
        Cursor c;
        marks_.push_back(c);
        for (std::size_t i = 0; i < x.size(); ++i) {
            add(c, x[i]);
            if ((i + 1) % kEvery == 0)
                marks_.push_back(c);
        }
    }
    struct Cursor {
        std::size_t at = 0;   // the sums are of the samples before it
        double sum = 0.0;
        qint64 nans = 0;
        qint64 positiveInf = 0, negativeInf = 0;
    };
    // c moved to position i (0 .. size).
    void move(Cursor &c, std::size_t i) const
    {
        if (i < c.at || i - c.at > kEvery)
            c = marks_[i / kEvery];
        for (; c.at < i; )
            add(c, x_[c.at]);
    }

private:
    static constexpr std::size_t kEvery = 4096;
    static void add(Cursor &c, double v)
    {
        const bool isNan = std::isnan(v), isInf = std::isinf(v);
        c.sum = c.sum + (isNan || isInf ? 0.0 : v);
        c.nans += isNan ? 1 : 0;
        c.positiveInf += isInf && v > 0 ? 1 : 0;
        c.negativeInf += isInf && v < 0 ? 1 : 0;
        ++c.at;
    }
    SampleView x_;
    std::vector<Cursor> marks_;
};

// The positions of the extremes of a trace's samples (find_extreme's), found a block
// at a time: 4 bytes each while the trace has fewer than 2^32 samples, 8 beyond.
class ExtremePositions {
public:
    explicit ExtremePositions(SampleView data) : wide_(data.size() > std::numeric_limits<std::uint32_t>::max())
    {
        StretchExtremes scan;
        std::vector<double> block;
        FillBuffer<qint64> time;
        FillBuffer<double> current;
        const std::size_t stretch = std::size_t(1) << 20;
        for (std::size_t at = 0; at < data.size(); at += stretch) {
            time.clear();
            current.clear();
            scan.add(data.read(at, std::min(stretch, data.size() - at), block), time, current);
            if (wide_)
                large_.insert(large_.end(), time.begin(), time.end());
            else
                for (qint64 t : time)
                    small_.push_back(std::uint32_t(t));
        }
    }
    std::size_t size() const { return wide_ ? large_.size() : small_.size(); }
    qint64 operator[](std::size_t k) const { return wide_ ? large_[k] : qint64(small_[k]); }

private:
    bool wide_;
    std::vector<std::uint32_t> small_;
    std::vector<qint64> large_;
};

// The removal mask of the thinning passes: close[i] for i <= m - 3, false for m - 2,
// close[m - 2] for m - 1.
template <class... Lists>
bool removeMasked(const std::vector<bool> &close, Lists &...lists)
{
    const std::size_t m = close.size() + 1;
    std::vector<bool> mask(m, false);
    for (std::size_t i = 0; i + 2 < m; ++i)
        mask[i] = close[i];
    mask[m - 1] = close[m - 2];
    bool any = false;
    for (bool b : mask)
        any = any || b;
    const auto apply = [&](auto &list) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!mask[i])
                list[k++] = list[i];
        list.resize(k);
    };
    (apply(lists), ...);
    return any;
}

std::vector<bool> closeFlags(const std::vector<double> &v, double fluctuation)
{
    std::vector<bool> c(v.size() > 1 ? v.size() - 1 : 0);
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        c[i] = std::abs(v[i] - v[i + 1]) < fluctuation;
    return c;
}

bool anyOf(const std::vector<bool> &c)
{
    for (bool b : c)
        if (b)
            return true;
    return false;
}

Row standardRow()
{
    Row r{};
    r[ColTau1] = -1.0;
    r[ColTau2] = -1.0;
    r[ColStageCount] = 1.0;
    r[ColStageIndex] = -1.0;
    r[ColMarker] = 0.0;
    return r;
}

const Record &emptyRecord()
{
    static const Record empty;
    return empty;
}

} // namespace

void thinCloseNeighbours(std::vector<qint64> &times, std::vector<double> &values, double fluctuation)
{
    for (std::vector<bool> c = closeFlags(values, fluctuation); anyOf(c); c = closeFlags(values, fluctuation))
        removeMasked(c, times, values);
}

// ------------------------------------------------------------------------ IDMS

DetectorResult individualMultistep(SampleView data, double fluctuation, qint64 fs,
                                   const Record &prepareparm, bool fitLater)
{
    requirePositiveRate(fs);
    // The conditioned trace is read a stretch at a time for its extremes; the samples
    // are read in place.
    const FrontEnd peaks = conditionedExtremes(data, PrepareOptions::fromRecord(prepareparm));
    Extremes cand = find_suspectSignallabel(peaks.pt(), peaks.pc(), fluctuation);
    thinCloseNeighbours(cand.time, cand.current, fluctuation);
    std::vector<qint64> pt = cand.time;
    const std::size_t m0 = pt.size();
    // segments of the extreme list, closed by each kept candidate
    std::vector<std::size_t> w(m0);
    std::vector<double> L(m0);
    std::size_t start = 0;
    for (std::size_t j = 0; j < m0; ++j) {
        const std::size_t end = extremePosition(peaks.pt(), pt[j]) + 1;
        w[j] = end - start;
        L[j] = mean(peaks.pc().subspan(start, end - start));
        start = end;
    }
    // neighbouring levels closer than fluctuation merge into the later one, weighted
    // by their segments' extreme counts
    for (std::vector<bool> c = closeFlags(L, fluctuation); anyOf(c); c = closeFlags(L, fluctuation)) {
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i])
                L[i + 1] = (L[i] * double(w[i]) + L[i + 1] * double(w[i + 1])) / double(w[i] + w[i + 1]);
        removeMasked(c, L, pt);
    }
    const std::size_t m = L.size();
    if (m < 2)
        throw ValueError(QCoreApplication::translate("SignalExtraction",
                                                     "IDMS: the trace shows %n level(s) with jumps of at least %1; it "
                                                     "needs two",
                                                     nullptr, int(m))
                             .arg(fluctuation));
    const qint64 n = qint64(data.size());
    // The fit trace is levels from the first sample to the last: made here, or left to
    // be made later over the samples, which the levels then cover whole.
    std::vector<LevelPaint> paints;
    qint64 from = 0;
    for (std::size_t j = 0; j < m; ++j) {
        paints.push_back({from, pt[j], L[j]});
        from = pt[j] + 1;
    }
    {
        ClippedSamples x(data);
        L[m - 1] = mean(x.read(pt[m - 1] + 1, n - 1));
    }
    paints.push_back({pt[m - 2] + 1, n - 1, L[m - 1]});

    const double dfs = double(fs);
    std::vector<double> D(m);
    D[0] = double(pt[0]) * 1000.0 / dfs;
    for (std::size_t j = 1; j < m; ++j)
        D[j] = double(pt[j] - pt[j - 1]) * 1000.0 / dfs;
    const std::size_t k = m - 2;
    double total = 0.0, meanCurrent = 0.0;
    for (std::size_t s = 1; s <= k; ++s) {
        total += D[s];
        meanCurrent += L[s];
    }
    meanCurrent = k ? meanCurrent / double(k) : std::nan("");
    const double I0 = L[0];
    DetectorResult out;
    out.table.columns = 8;
    const std::array<double, 8> summary = {I0, meanCurrent, 1.0, I0 - meanCurrent, (I0 - meanCurrent) / I0,
                                           total, double(k), -1.0};
    out.table.appendRow(summary);
    for (std::size_t s = 1; s <= k; ++s) {
        const std::array<double, 8> row = {I0, L[s], L[s] / I0, I0 - L[s], (I0 - L[s]) / I0, D[s], double(k),
                                           double(s - 1)};
        out.table.appendRow(row);
    }
    if (fitLater) {
        out.fitLater = FitRecipe{PrepareOptions(), std::move(paints), 1, {}, std::nullopt, {}};
    } else {
        std::vector<double> fit(data.size(), 0.0);
        applyPaints(fit, paints);
        out.fitdata = NdArray::fromVector(std::move(fit));
    }
    return out;
}

// ----------------------------------------------------------------- faradayStep

DetectorResult faradayStep(SignalExtraction &engine, SampleView data, double fluctuation, qint64 fs,
                           double stepThrehold, double end_th, qint64 base_num, qint64 end_num, bool is_up,
                           double initialtime, const Record &prepareparm)
{
    requirePositiveRate(fs);
    // No baseline window or no end window: every baseline, or every mean of the end
    // scan, would be the NaN of an empty window.
    if (base_num <= 0 || end_num <= 0)
        throw ValueError(
            QCoreApplication::translate("SignalExtraction",
                                        "faradayStep: base_num and end_num must be positive, not %1 and %2")
                .arg(base_num)
                .arg(end_num));
    // The conditioned trace is read a stretch at a time for its extremes; its copy, the
    // fit trace with the levels written over it, is made from the stretches or left to
    // be made later. The samples are read in place.
    const PrepareOptions options = PrepareOptions::fromRecord(prepareparm);
    const bool later = engine.makesFitTraceLater();
    std::vector<double> data1;
    if (!later)
        data1 = dsp::newArray(data.size());
    Extremes reduced;
    {
        const FrontEnd peaks = conditionedExtremes(data, options, later ? StretchFn() : copyInto(data1));
        reduced = find_suspectSignallabel(peaks.pt(), peaks.pc(), fluctuation);
    }
    thinCloseNeighbours(reduced.time, reduced.current, fluctuation);
    std::vector<std::size_t> t1;
    for (std::size_t k = 0; k < reduced.size(); ++k)
        if (is_up ? reduced.current[k] > stepThrehold : reduced.current[k] < stepThrehold)
            t1.push_back(k);

    const qint64 n = qint64(data.size());
    const double dfs = double(fs);
    ClippedSamples cur(data);   // read only: this detector clips nothing
    std::vector<LevelPaint> paints;
    // the mean of [j, j + end_num), cut at the trace end; NaN past it
    const RunningSums sums(data);
    RunningSums::Cursor lo, up;
    const auto windowMean = [&](qint64 j) {
        const qint64 hi = std::min(j + end_num, n);
        if (j >= n)
            return std::nan("");
        sums.move(lo, std::size_t(j));
        sums.move(up, std::size_t(hi));
        if (up.nans - lo.nans > 0)
            return std::nan("");
        // the window's own infinities give its mean as NumPy's mean gives it
        const bool positive = up.positiveInf - lo.positiveInf > 0, negative = up.negativeInf - lo.negativeInf > 0;
        if (positive && negative)
            return std::nan("");
        if (positive || negative)
            return positive ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        return (up.sum - lo.sum) / double(hi - j);
    };

    DetectorResult out;
    out.table.columns = StandardColumns;
    qint64 spanStart = 0, spanEnd = 0;
    bool first = true;
    double prevInitial = 0.0, prevTime = 0.0;
    for (std::size_t i = 0; i < t1.size(); ++i) {
        progress(engine, i, t1.size());
        qint64 j = reduced.time[t1[i]];
        if (spanStart < j && j < spanEnd)
            continue;
        if (t1[i] == 0) {   // no extreme before the candidate to start from
            ++out.skipped.noBaselineBefore;
            continue;
        }
        const qint64 p = reduced.time[t1[i] - 1];
        // The baseline window ends at the onset and reaches back base_num samples, but not
        // before the end of the event examined last (as every other detector's baseline
        // window): reaching into it, an event 100 samples after another took that one's
        // level into its baseline, 82 pA for 100 and a depth of 13 pA for 30, and drew its
        // baseline over that one's level. An onset before that end keeps the whole window.
        const qint64 baseFrom = spanEnd < p ? std::max(p - base_num, spanEnd) : p - base_num;
        const std::span<const double> base = cur.read(baseFrom, p - 1);
        if (base.empty()) {
            ++out.skipped.noBaselineBefore;
            continue;
        }
        const double b = mean(base), s = pstd(base);
        for (double m = windowMean(j); std::abs(m - b) > end_th && (is_up ? m > b : m < b); m = windowMean(j))
            ++j;
        qint64 e = j + end_num;
        for (qint64 k = j; k < std::min(j + end_num, n); ++k)
            if (is_up ? data[std::size_t(k)] < b : data[std::size_t(k)] > b) {
                e = k;
                break;
            }
        spanStart = p - base_num;
        spanEnd = e;
        if (e > n)
            ++out.skipped.runsToTraceEnd;
        const double temp_time = double(e - p) / dfs;
        const std::span<const double> level = cur.read(p, e - 1);
        // The extreme of the step: not a number when a sample of it is not one (the
        // comparisons skipped such a sample unless it came first, so the level depended
        // on where it lay), giving a row of NaN that the engine drops and the next gap
        // counts from.
        double v = std::nan("");
        if (!level.empty() && std::none_of(level.begin(), level.end(), [](double s) { return std::isnan(s); }))
            v = is_up ? *std::max_element(level.begin(), level.end()) : *std::min_element(level.begin(), level.end());
        if (is_up ? v < b : v > b)
            continue;
        paints.push_back({std::max<qint64>(baseFrom, 0), p - 1, b});
        // A level that is not a number is not drawn: it would leave a hole in the drawn fit.
        if (!std::isnan(v))
            paints.push_back({p, e - 1, v});
        // over samples p .. e - 1 (clamped): those of the level
        const double Q = trapezoid(level, 0, qint64(level.size()), 1.0 / dfs);
        const double charge = is_up ? Q - b * temp_time : b * temp_time - Q;
        Row row = standardRow();
        row[ColBaseline] = b;
        row[ColBaselineStd] = s;
        row[ColCurrent] = v;
        row[ColIOverI0] = v / b;
        row[ColDeltaI] = is_up ? v - b : b - v;
        row[ColDeltaIOverI0] = row[ColDeltaI] / b;
        row[ColTime] = 1000.0 * temp_time;
        row[ColCharge] = charge;
        row[ColStd] = pstd(level);
        row[ColInitialTime] = 1000.0 * double(p) / dfs + initialtime;
        row[ColTimediff] = first ? 0.0 : row[ColInitialTime] - prevInitial - prevTime;
        row[ColSignalLabel] = double(i);
        out.table.appendRow(row);
        prevInitial = row[ColInitialTime];
        prevTime = row[ColTime];
        first = false;
    }
    if (later) {
        out.fitLater = FitRecipe{options, std::move(paints), 1, {}, std::nullopt, {}};
    } else {
        applyPaints(data1, paints);
        out.fitdata = NdArray::fromVector(std::move(data1));
    }
    return out;
}

// ----------------------------------------------------------------- extremejump

FittedDetectorResult extremejump(SignalExtraction &engine, double initialTime, SampleView data,
                                 qint64 nsigma, qint64 fs, bool is_up)
{
    requirePositiveRate(fs);
    // The extremes of the samples themselves, found a block at a time and kept by their
    // positions alone (an extreme's value is its sample); the samples are read in place,
    // and the fit trace (the samples with the levels written over them) is made at the
    // end or left to be made later.
    const ExtremePositions P(data);
    const auto V = [&](std::size_t k) { return data[std::size_t(P[k])]; };
    const std::size_t M = P.size();
    ClippedSamples cur(data), around(data);   // read only: this detector clips nothing
    // The jumps between neighbouring extremes, D[k] = V(k + 1) - V(k), and their
    // deviation, summed in the order pstd() sums them. Only the finite jumps count: an
    // infinite sample is an extreme, its jumps are infinite and their spread (taken over
    // every jump) is not a number, which no jump exceeds, so one such sample anywhere
    // left the whole trace without an event. Without one, every jump counts as before.
    const auto D = [&](std::size_t k) { return V(k + 1) - V(k); };
    const std::size_t jumps = M > 0 ? M - 1 : 0;
    double deviation = std::nan("");
    double sum = 0.0;
    std::size_t finite = 0;
    for (std::size_t k = 0; k < jumps; ++k)
        if (std::isfinite(D(k))) {
            sum += D(k);
            ++finite;
        }
    if (finite > 0) {
        const double m = sum / double(finite);
        double squares = 0.0;
        for (std::size_t k = 0; k < jumps; ++k)
            if (std::isfinite(D(k)))
                squares += (D(k) - m) * (D(k) - m);
        deviation = std::sqrt(squares / double(finite));
    }
    const double sigma = double(nsigma) * deviation;
    // Upward events are not looked for: no jump, an empty table and the trace as its
    // fit; the engine's notes say why the run found nothing. A drop from an infinite
    // sample starts no event: its baseline would be infinite and its end scan, below an
    // infinite threshold, would take the rest of the trace (every later event with it).
    std::vector<std::size_t> t1;
    for (std::size_t k = 0; k < jumps && !is_up; ++k)
        if (std::abs(D(k)) > sigma && D(k) < 0 && std::isfinite(D(k)))
            t1.push_back(k);

    std::vector<LevelPaint> paints;
    const double dfs = double(fs);
    FittedDetectorResult out;
    out.detector.table.columns = StandardColumns;
    qint64 start_point = 0, end_point = 0;
    bool first = true;
    double prevInitial = 0.0, prevTime = 0.0;
    for (std::size_t i = 0; i < t1.size(); ++i) {
        progress(engine, i, t1.size());
        const qint64 p = P[t1[i]];
        if (start_point < p && p < end_point)
            continue;
        start_point = p;
        const qint64 lo = p - 100 > end_point ? p - 100 : end_point;
        const std::span<const double> base = cur.read(lo, p);
        const double b = mean(base), s = pstd(base);
        paints.push_back({lo, p, b});
        const double thr = b - sigma;
        std::size_t j = t1[i] + 1;
        const qint64 signal_start = P[j];
        qint64 signal_end = 0;
        bool stopped = false;
        while (j < M) {
            if (V(j) < thr) {
                ++j;
            } else if (V(j) > thr && std::abs(V(j) - b) > sigma / 3.0 && V(j) < b) {
                signal_end = P[j - 1];
                ++j;
            } else {
                signal_end = P[j - 1];
                stopped = true;
                break;
            }
        }
        if (!stopped)
            j = M - 1;
        const qint64 e = P[j];
        end_point = e;
        const double signal_time = double(e - p) / dfs;
        const std::span<const double> level = cur.read(signal_start, signal_end);
        // No extreme left to take the level from: no row and no level painted (a level of
        // NaN left a hole in the drawn fit trace).
        if (level.empty()) {
            ++out.fits.emptyLevel;
            // Still the event examined last: the next row's gap is counted from it.
            prevInitial = 1000.0 * double(p) / dfs + initialTime;
            prevTime = 1000.0 * signal_time;
            first = false;
            continue;
        }
        const double v = mean(level);
        paints.push_back({p + 1, e - 1, v});
        const std::span<const double> event = around.read(p, e - 1);   // p .. e - 1, clamped
        const double Q = trapezoid(event, 0, qint64(event.size()), 1.0 / dfs);
        Row row = standardRow();
        row[ColBaseline] = b;
        row[ColBaselineStd] = s;
        row[ColCurrent] = v;
        row[ColIOverI0] = v / b;
        row[ColDeltaI] = b - v;
        // The step over the baseline I0, as the column's name and every other detector
        // have it: divided by the level, 20 / 80 stood where 20 / 100 belongs.
        row[ColDeltaIOverI0] = (b - v) / b;
        row[ColTime] = 1000.0 * signal_time;
        row[ColCharge] = b * signal_time - Q;
        row[ColStd] = pstd(level);
        row[ColInitialTime] = 1000.0 * double(p) / dfs + initialTime;
        row[ColTimediff] = first ? 0.0 : row[ColInitialTime] - prevInitial - prevTime;
        row[ColSignalLabel] = double(i);
        out.detector.table.appendRow(row);
        // Counted with its row: an event left out above is no event measured up to the
        // trace end, and the run's notes said both of it.
        if (!stopped)
            ++out.detector.skipped.runsToTraceEnd;
        prevInitial = row[ColInitialTime];
        prevTime = row[ColTime];
        first = false;
    }
    if (engine.makesFitTraceLater()) {
        out.detector.fitLater = FitRecipe{PrepareOptions(), std::move(paints), 1, {}, std::nullopt, {}};   // no stages: the samples
    } else {
        std::vector<double> data1 = copyTrace(data);
        applyPaints(data1, paints);
        out.detector.fitdata = NdArray::fromVector(std::move(data1));
    }
    if (out.fits.emptyLevel)
        qCWarning(logger).noquote() << QStringLiteral("model extremejump: %1 events left out without a level")
                                           .arg(out.fits.emptyLevel);
    return out;
}

// ------------------------------------------------------------ model table rows

namespace {

DetectorResult runIdms(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"data", "fluctuation", "fs", "prepareparm"});
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    return individualMultistep(args.samples(QStringLiteral("data")), args.real(QStringLiteral("fluctuation"), 100.0),
                               fs, args.record(QStringLiteral("prepareparm"), &emptyRecord()),
                               engine.makesFitTraceLater());
}

DetectorResult runFaradayStep(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"data", "fluctuation", "fs", "stepThrehold", "end_th", "base_num", "end_num", "is_up",
                     "initialtime", "prepareparm"});
    const qint64 fs = args.integer(QStringLiteral("fs"));
    const qint64 base_num = args.integer(QStringLiteral("base_num"), 500);
    const qint64 end_num = args.integer(QStringLiteral("end_num"), 50);
    return faradayStep(engine, args.samples(QStringLiteral("data")), args.real(QStringLiteral("fluctuation")), fs,
                       args.real(QStringLiteral("stepThrehold")), args.real(QStringLiteral("end_th"), 2.0), base_num,
                       end_num, args.truth(QStringLiteral("is_up"), false),
                       args.real(QStringLiteral("initialtime"), 0.0),
                       args.record(QStringLiteral("prepareparm"), &emptyRecord()));
}

DetectorResult runExtremejump(SignalExtraction &engine, const DetectorArgs &args)
{
    args.checkNames({"initialTime", "data", "nsigma", "fs", "is_up"});
    const qint64 nsigma = args.integer(QStringLiteral("nsigma"), 3);
    const qint64 fs = args.integer(QStringLiteral("fs"), 100000);
    return extremejump(engine, args.real(QStringLiteral("initialTime")), args.samples(QStringLiteral("data")), nsigma,
                       fs, args.truth(QStringLiteral("is_up"), false))
        .reported();
}

} // namespace

ModelEntry idmsModel()
{
    return {"IDMS", &runIdms, {{"data"}, {"fluctuation"}, {"fs"}, {"prepareparm"}}, HeaderKind::Idms};
}

ModelEntry faradayStepModel()
{
    return {"faradayStep", &runFaradayStep,
            {{"data"}, {"fluctuation"}, {"fs"}, {"stepThrehold"}, {"end_th"}, {"base_num"}, {"end_num"}, {"is_up"},
             {"prepareparm"}},
            HeaderKind::Standard};
}

ModelEntry extremejumpModel()
{
    return {"extremejump", &runExtremejump,
            {{"initialTime"}, {"data"}, {"nsigma", "sigma"}, {"fs"}, {"is_up"}}, HeaderKind::Standard};
}

} // namespace velmora::stepreply
