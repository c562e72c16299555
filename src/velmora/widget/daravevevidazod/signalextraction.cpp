#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "core/errors.h"
#include "core/extremes.h"
#include "core/logging.h"
#include "dsp/parallel.h"
#include "frame/column.h"
#include "frame/index.h"
#include "velmora/widget/daravevevidazod/parameterrules.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <mutex>

VELMORA_LOGGER("velmora.widget.daravevevidazod.stepreply")

namespace velmora::stepreply {

namespace {

// The keys the constructor reads, in order, with the attribute each becomes.
struct KeyAttribute {
    const char *key;
    const char *attribute;
};
const KeyAttribute kKeys[] = {
    {"model", "model"},           {"initialTime", "initialTime"}, {"data", "data"},
    {"stepThrehold", "stepThrehold"}, {"baseLine", "baseLine"},   {"fluctuation", "fluctuation"},
    {"fluctuation2", "fluctuation2"}, {"fs", "fs"},               {"end_th", "end_th"},
    {"base_num", "base_num"},     {"end_num", "end_num"},         {"is_up", "is_up"},
    {"clusterNum", "clusterNum"}, {"kernelSize", "kernel_size"},  {"sigma", "sigma"},
};

frame::DataFrame textTable(const std::vector<QStringList> &rows, const QStringList &columnLabels)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (int j = 0; j < columnLabels.size(); ++j) {
        QStringList cells;
        for (const QStringList &r : rows)
            cells << r.at(j);
        cols.emplace_back(frame::Scalar(columnLabels.at(j)), frame::ColumnInput(cells));
    }
    return frame::DataFrame::fromColumns(cols, frame::Index::range(qint64(rows.size())));
}

template <class T> TraceScan scanSamples(std::span<const T> data)
{
    TraceScan out;
    out.samples = qint64(data.size());
    std::mutex m;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    dsp::parallelFor(data.size(), 1 << 20, [&](std::size_t a, std::size_t b) {
        double clo = std::numeric_limits<double>::infinity(), chi = -clo;
        const qint64 bad = qint64(finiteExtremes(data.data() + a, b - a, clo, chi));
        // Where the first ones of a piece are, looked for only in a piece that has some.
        std::vector<qint64> first;
        for (std::size_t i = a; i < b && bad > 0 && first.size() < TraceScan::kPositions; ++i)
            if (!std::isfinite(data[i]))
                first.push_back(qint64(i));
        const std::lock_guard<std::mutex> lock(m);
        lo = std::min(lo, clo);
        hi = std::max(hi, chi);
        out.nonFinite += bad;
        out.firstNonFinite.insert(out.firstNonFinite.end(), first.begin(), first.end());
    });
    std::sort(out.firstNonFinite.begin(), out.firstNonFinite.end());
    if (out.firstNonFinite.size() > TraceScan::kPositions)
        out.firstNonFinite.resize(TraceScan::kPositions);
    if (lo <= hi) {
        out.minimum = lo;
        out.maximum = hi;
    }
    return out;
}

} // namespace

TraceScan scanTrace(std::span<const double> data) { return scanSamples(data); }
TraceScan scanTrace(std::span<const float> data) { return scanSamples(data); }

void EventTable::appendRow(std::span<const double> row)
{
    if (row.size() != columns)
        throw ValueError(QStringLiteral("an event row of %1 values for %2 columns").arg(row.size()).arg(columns));
    values.insert(values.end(), row.begin(), row.end());
}

const ModelEntry *findModel(const QString &name)
{
    for (const ModelEntry &m : modelTable())
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

QStringList iter_all_strings(qint64 num)
{
    QStringList out;
    for (int length = 1; qint64(out.size()) < num; ++length) {
        std::vector<int> digits(std::size_t(length), 0);
        while (qint64(out.size()) < num) {
            QString s;
            for (int d : digits)
                s += QChar(u'A' + d);
            out << s;
            int k = length - 1;
            while (k >= 0 && ++digits[std::size_t(k)] == 26)
                digits[std::size_t(k--)] = 0;
            if (k < 0)
                break;
        }
    }
    return out;
}

QString headerCell(const QString &text)
{
    const QList<uint> ucs = text.toUcs4();
    if (ucs.size() <= 20)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs.constData()), 20);
}

std::vector<HeaderColumn> standardHeader(const QString &unit)
{
    const QString charge = unit.left(1) + u'C';
    return {{"Baseline", unit},   {"Baseline_std", unit}, {"Current", unit},    {"I_I0", ""},
            {"DeltaI", unit},     {"DeltaI_I0", ""},      {"Time", "ms"},       {"Charge", charge},
            {"std", unit},        {"InitialTime", "ms"},  {"timediff", "ms"},   {"tau1", "ms"},
            {"tau2", "ms"},       {"signalLabel", ""},    {"stageCount", ""},   {"stageindex", ""},
            {"marker", ""}};
}

std::vector<HeaderColumn> kmeansHeader(const QString &unit, qint64 k)
{
    std::vector<HeaderColumn> h = {{"baseline", unit}, {"baseline_std", unit}};
    for (qint64 i = 0; i < k; ++i) {
        const QString n = QString::number(i);
        h.push_back({"Current" + n, unit});
        h.push_back({"I_I0" + n, ""});
        h.push_back({"DeltaI" + n, unit});
        h.push_back({"DeltaI/I0" + n, ""});
        h.push_back({"Time" + n, "ms"});
        h.push_back({"std" + n, unit});
    }
    h.push_back({"Time", "ms"});
    h.push_back({"InitialTime", "ms"});
    h.push_back({"timediff", "ms"});
    return h;
}

std::vector<HeaderColumn> idmsHeader(const QString &unit)
{
    return {{"Baseline", unit}, {"Current", unit}, {"I_I0", ""},         {"DeltaI", unit},
            {"DeltaI_I0", ""},  {"Time", "ms"},    {"stageCount", ""},   {"stageindex", ""}};
}

SignalExtraction::SignalExtraction(Record &parmZip, NdArray trace)
    : SignalExtraction(parmZip, std::optional<NdArray>(std::move(trace)))
{
}

SignalExtraction::SignalExtraction(Record &parmZip) : SignalExtraction(parmZip, std::optional<NdArray>()) {}

SignalExtraction::SignalExtraction(Record &parmZip, std::optional<NdArray> trace)
    : QObject(nullptr), parm_(parmZip), trace_(std::move(trace))
{
    if (trace_)
        SampleView::of(*trace_);   // TypeError for samples that are not float32 or float64
    for (const KeyAttribute &k : kKeys) {
        const QString key = QLatin1String(k.key);
        const bool isData = key == QLatin1String("data");
        if (isData && trace_)
            continue;
        const Value &v = parm_.at(key);   // KeyError naming the key
        // The trace stays in the dictionary; attribute("data") reads it there.
        attributes_.emplace_back(QLatin1String(k.attribute), isData ? Value() : v);
    }
    Value &prep = parm_.at(QStringLiteral("prepareParm"));
    if (!prep.isRecord())
        throw TypeError(QCoreApplication::translate("SignalExtraction",
                                                    "the pre-processing record 'prepareParm' must be a mapping, not %1")
                            .arg(pythonTypeName(prep)));
    prep.record().insert(QStringLiteral("fs"), parm_.at(QStringLiteral("fs")));
    attributes_.emplace_back(QStringLiteral("timethrehold"), parm_.at(QStringLiteral("timethrehold")));
    const Value &unitValue = parm_.at(QStringLiteral("unit"));
    attributes_.emplace_back(QStringLiteral("unit"), unitValue);
    if (!unitValue.isText())
        throw TypeError(QCoreApplication::translate("SignalExtraction", "the current unit must be a text, not %1")
                            .arg(pythonTypeName(unitValue)));
    if (unitValue.toString().isEmpty())
        throw ValueError(QCoreApplication::translate("SignalExtraction", "the current unit is empty"));
    head_ = standardHeader(unitValue.toString());
}

const Value &SignalExtraction::attribute(const QString &name) const
{
    if (name == QLatin1String("data"))
        return parm_.at(QStringLiteral("data"));
    if (name == QLatin1String("prepareparm"))
        return parm_.at(QStringLiteral("prepareParm"));
    for (const auto &[n, v] : attributes_)
        if (n == name)
            return v;
    throw KeyError(QStringLiteral("the analysis engine has no attribute '%1'").arg(name));
}

std::optional<SampleView> SignalExtraction::samples() const
{
    if (trace_)
        return SampleView::of(*trace_);
    const Value &data = parm_.at(QStringLiteral("data"));
    if (!data.isArray())
        return std::nullopt;
    return SampleView(data.toArray());
}

Record &SignalExtraction::prepareparm()
{
    return parm_.at(QStringLiteral("prepareParm")).record();
}

QString SignalExtraction::unit() const
{
    return attribute(QStringLiteral("unit")).toString();
}

void SignalExtraction::reportProgress(int percent)
{
    throwIfStopped();
    emit _progresssignal(percent);
    if (progressCallback_)
        progressCallback_(percent);
}

frame::DataFrame buildResultTable(const EventTable &table, const std::vector<HeaderColumn> &header,
                                  qint64 *dropped)
{
    const std::size_t ncols = header.size();
    const std::size_t nrows = table.rows();
    if (nrows > 0 && table.columns != ncols)
        throw ValueError(QStringLiteral("rows of %1 values for a header of %2 columns").arg(table.columns).arg(ncols));
    std::vector<std::int64_t> keep;
    for (std::size_t i = 0; i < nrows; ++i) {
        bool ok = true;
        for (std::size_t j = 0; j < ncols && ok; ++j)
            ok = std::isfinite(table.at(i, j));
        if (ok)
            keep.push_back(std::int64_t(i));
    }
    if (dropped)
        *dropped = qint64(nrows - keep.size());
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (std::size_t j = 0; j < ncols; ++j) {
        std::vector<double> c;
        c.reserve(keep.size());
        for (std::int64_t i : keep)
            c.push_back(table.at(std::size_t(i), j));
        cols.emplace_back(frame::Scalar(header[j].name), frame::ColumnInput(std::move(c)));
    }
    return frame::DataFrame::fromColumns(cols, frame::Index(frame::Column::int64(std::move(keep))));
}

frame::DataFrame buildHeaderTable(const std::vector<HeaderColumn> &header, const QStringList &dtypes)
{
    QStringList names, labels, units, types;
    for (std::size_t j = 0; j < header.size(); ++j) {
        names << headerCell(header[j].name);
        labels << QStringLiteral("None");
        units << headerCell(header[j].unit);
        types << headerCell(dtypes.value(qsizetype(j)));
    }
    return textTable({names, labels, units, types}, iter_all_strings(qint64(header.size())));
}

namespace {

// What the notes of a run need to know of it besides its result.
struct RunContext {
    QString model;
    HeaderKind header = HeaderKind::Standard;
    std::optional<double> threshold;   // the models that cut events at a threshold
    bool is_up = false;
    double fs = 0.0;
    double initialTime = 0.0;
    QString unit;
    bool wavelet = false, lowpass = false;
};

bool isOn(const Record &prepare, const char *key)
{
    const QString k = QLatin1String(key);
    return prepare.contains(k) && prepare.at(k).isBool() && prepare.at(k).toBool();
}

double numberOr(const Value &v, double fallback) { return v.isNumber() ? v.toDouble() : fallback; }

QString number(double v) { return QString::number(v, 'g', 6); }

// The events of a result: its summary and single-level rows (stage index -1) for
// the standard header, every row of the k-means one, and the one event IDMS splits.
qint64 countEvents(const frame::DataFrame &result, HeaderKind header)
{
    if (header == HeaderKind::KMeans)
        return result.rows();
    if (header == HeaderKind::Idms)
        return result.rows() > 0 ? 1 : 0;
    qint64 n = 0;
    for (qint64 i = 0; i < result.rows(); ++i)
        n += result.iat(i, ColStageIndex).toDouble() == -1.0;
    return n;
}

// The duration (ms) of the only event of a result.
double onlyEventTime(const frame::DataFrame &result, HeaderKind header, qint64 clusters)
{
    if (header == HeaderKind::KMeans)
        return result.iat(0, qint64(6 * clusters + 2)).toDouble();
    for (qint64 i = 0; i < result.rows(); ++i)
        if (result.iat(i, ColStageIndex).toDouble() == -1.0)
            return result.iat(i, ColTime).toDouble();
    return 0.0;
}

QString nonFiniteNote(const TraceScan &scan, const RunContext &c)
{
    return nonFiniteSamplesText(scan, c.fs, c.initialTime);
}

// Where the threshold lies when it is beyond every sample, or an empty text.
QString thresholdNote(const TraceScan &scan, const RunContext &c)
{
    if (!c.threshold || !std::isfinite(scan.minimum))
        return {};
    const QString range = QStringLiteral("%1 %3 … %2 %3").arg(number(scan.minimum), number(scan.maximum), c.unit);
    if (*c.threshold < scan.minimum)
        return QCoreApplication::translate("SignalExtraction",
                                           "The threshold %1 %2 lies below every sample of the trace (%3).")
            .arg(number(*c.threshold), c.unit, range);
    if (*c.threshold > scan.maximum)
        return QCoreApplication::translate("SignalExtraction",
                                           "The threshold %1 %2 lies above every sample of the trace (%3).")
            .arg(number(*c.threshold), c.unit, range);
    return {};
}

QStringList runNotes(const AnalysisResult &r, const RunContext &c, qint64 clusters)
{
    QStringList notes;
    if (r.trace.nonFinite)
        notes << nonFiniteNote(r.trace, c);
    if (r.events == 0) {
        if (r.trace.nonFinite && c.wavelet)
            notes << QCoreApplication::translate(
                "SignalExtraction", "No events were found: the wavelet denoising spreads the samples that are not "
                                    "finite over the whole trace.");
        else if (r.trace.nonFinite && c.lowpass)
            notes << QCoreApplication::translate(
                "SignalExtraction", "No events were found: the low-pass filter spreads the samples that are not "
                                    "finite over the rest of the trace.");
        else
            notes << QCoreApplication::translate("SignalExtraction", "No events were found.");
        if (c.is_up && c.model == u"extremejump")
            notes << QCoreApplication::translate("SignalExtraction",
                                                 "model extremejump looks for downward events only: upward events "
                                                 "are not looked for.");
        if (const QString t = thresholdNote(r.trace, c); !t.isEmpty())
            notes << t;
    } else if (r.events == 1 && c.header != HeaderKind::Idms && c.fs > 0 && r.trace.samples > 1) {
        const double traceMs = double(r.trace.samples) / c.fs * 1000.0;
        const double eventMs = onlyEventTime(r.result, c.header, clusters);
        if (eventMs >= 0.9 * traceMs) {
            notes << QCoreApplication::translate("SignalExtraction",
                                                 "One event spans the whole trace (%1 of its %2 ms).")
                         .arg(number(eventMs), number(traceMs));
            if (const QString t = thresholdNote(r.trace, c); !t.isEmpty())
                notes << t;
        }
    }
    const SkippedEvents &s = r.skipped;
    const qint64 unconverged =
        qint64(std::count_if(r.fits.begin(), r.fits.end(), [](const FitStatus &f) { return !f.converged; }));
    const std::pair<qint64, const char *> counted[] = {
        {s.noBaselineBefore, QT_TRANSLATE_N_NOOP("SignalExtraction", "%n candidate(s) left out: the trace starts "
                                                                     "inside them, so they have no baseline before "
                                                                     "them.")},
        {s.overlapsPrevious, QT_TRANSLATE_N_NOOP("SignalExtraction", "%n candidate(s) left out: they start before the "
                                                                     "previous event ends.")},
        // extremejump fits nothing and multistepKmeans clusters: what left their events out
        // is said as such, where "their fit failed" sent the user to look for a fit.
        {s.fitFailed,
         c.model == u"extremejump"
             ? QT_TRANSLATE_N_NOOP("SignalExtraction", "%n event(s) left out: no extreme between the drop and the "
                                                       "return gives their level.")
             : c.model == u"multistepKmeans"
                   ? QT_TRANSLATE_N_NOOP("SignalExtraction", "%n event(s) left out: the clustering of their samples "
                                                             "gave no levels (see the log).")
                   : QT_TRANSLATE_N_NOOP("SignalExtraction", "%n event(s) left out: their fit failed (see the log).")},
        // faradayStep ends such an event end_num samples past its last end window, beyond the
        // trace: its "Time" counts samples the trace does not hold, not up to an extreme.
        {s.runsToTraceEnd,
         c.model == u"faradayStep"
             ? QT_TRANSLATE_N_NOOP("SignalExtraction", "%n event(s) still under way at the end of the trace: their "
                                                       "\"Time\" reaches up to end_num samples past its end.")
             : QT_TRANSLATE_N_NOOP("SignalExtraction", "%n event(s) still under way at the end of the trace, "
                                                       "measured up to its last extreme.")},
        {s.nonFiniteRows,
         QT_TRANSLATE_N_NOOP("SignalExtraction", "%n row(s) dropped: they hold values that are not finite.")},
        {unconverged,
         QT_TRANSLATE_N_NOOP("SignalExtraction", "%n fit(s) did not converge; their rows hold 1 in \"marker\".")},
    };
    for (const auto &[count, text] : counted)
        if (count)
            notes << QCoreApplication::translate("SignalExtraction", text, nullptr, int(count));
    return notes;
}

} // namespace

QString nonFiniteSamplesText(const TraceScan &scan, double fs, double initialTime)
{
    QStringList at;
    for (qint64 k : scan.firstNonFinite)
        at << (fs > 0 ? QStringLiteral("%1 (%2 ms)").arg(k).arg(QString::number(double(k) / fs * 1000.0 + initialTime, 'g', 6))
                      : QString::number(k));
    if (scan.nonFinite > qint64(scan.firstNonFinite.size()))
        at << QStringLiteral("…");
    return QCoreApplication::translate(
               "SignalExtraction", "The trace holds %n sample(s) that are not finite (NaN or infinite), at sample %1.",
               nullptr, int(scan.nonFinite))
        .arg(at.join(QStringLiteral(", ")));
}

void applyPaints(std::span<double> trace, std::span<const LevelPaint> paints)
{
    const qint64 n = qint64(trace.size());
    for (const LevelPaint &p : paints)
        for (qint64 i = std::max<qint64>(p.from, 0); i <= p.to && i < n; ++i)
            trace[std::size_t(i)] = p.value;
}

LaterFitTrace::LaterFitTrace(NdArray samples, FitRecipe recipe)
    : samples_(std::move(samples)), recipe_(std::move(recipe))
{
}

namespace {
// Writes the levels and windows of a two-column recipe over its first column (sample i at
// first[i * stride]) and, unless second is null, the windows and the second column's
// levels over the second (at second[i * stride]), in the order applyTwoColumnRecipe tells.
void writeRecipe(double *first, double *second, std::size_t stride, qint64 n, const FitRecipe &recipe)
{
    const auto paint = [&](double *column, const LevelPaint &p) {
        for (qint64 i = std::max<qint64>(p.from, 0); i <= p.to && i < n; ++i)
            column[stride * std::size_t(i)] = p.value;
    };
    std::size_t painted = 0;
    for (const FitWindow &w : recipe.windows) {
        for (; painted < w.afterPaints && painted < recipe.paints.size(); ++painted)
            paint(first, recipe.paints[painted]);
        const std::size_t count = std::min(w.first.size(), w.second.size());
        for (std::size_t k = 0; k < count; ++k) {
            const qint64 i = w.from + qint64(k);
            if (i < 0 || i >= n)
                continue;
            first[stride * std::size_t(i)] = w.first[k];
            if (second)
                second[stride * std::size_t(i)] = w.second[k];
        }
    }
    for (; painted < recipe.paints.size(); ++painted)
        paint(first, recipe.paints[painted]);
    if (second)
        for (const LevelPaint &p : recipe.secondPaints)
            paint(second, p);
}
} // namespace

void applyTwoColumnRecipe(std::span<double> rows, const FitRecipe &recipe)
{
    writeRecipe(rows.data(), rows.data() + 1, 2, qint64(rows.size() / 2), recipe);
}

namespace {
// The conditioning's stretches of a long trace, made and freed on every thread, go back
// to the system rather than staying with the process beside the fit trace made.
void releaseAfterMaking(std::size_t samples)
{
    if (samples >= (std::size_t(1) << 20))
        dsp::releaseFreeMemory();
}
} // namespace

NdArray LaterFitTrace::make() const
{
    if (recipe_.columns == 2) {
        const SampleView samples = SampleView::of(samples_);
        std::vector<double> rows = dsp::newArray(2 * samples.size());
        ConditionedStream stream(samples, recipe_.prepare);
        for (std::span<const double> s = stream.next(); !s.empty(); s = stream.next()) {
            const std::size_t at = stream.position() - s.size();
            dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
                for (std::size_t i = a; i < b; ++i) {
                    rows[2 * (at + i)] = s[i];
                    rows[2 * (at + i) + 1] = recipe_.secondBase ? *recipe_.secondBase : s[i];
                }
            });
        }
        applyTwoColumnRecipe(rows, recipe_);
        samples_.checkSource();
        releaseAfterMaking(samples.size());
        return NdArray::fromVector(std::move(rows), {samples.size(), 2});
    }
    std::vector<double> fit = predenoise(SampleView::of(samples_), recipe_.prepare);
    applyPaints(fit, recipe_.paints);
    samples_.checkSource();
    releaseAfterMaking(fit.size());
    return NdArray::fromVector(std::move(fit));
}

namespace {
using Run = std::pair<qint64, qint64>;   // both ends included

// The samples runs cover, as increasing runs that neither overlap nor touch.
std::vector<Run> unionOf(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end());
    std::vector<Run> out;
    for (const Run &r : runs) {
        if (!out.empty() && r.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

// The samples of `runs` that `covered` leaves out (both as unionOf makes them).
std::vector<Run> without(const std::vector<Run> &runs, const std::vector<Run> &covered)
{
    std::vector<Run> out;
    std::size_t c = 0;
    for (Run r : runs) {
        while (c < covered.size() && covered[c].second < r.first)
            ++c;
        for (std::size_t k = c; k < covered.size() && covered[k].first <= r.second && r.first <= r.second; ++k) {
            if (covered[k].first > r.first)
                out.push_back({r.first, covered[k].first - 1});
            r.first = std::max(r.first, covered[k].second + 1);
        }
        if (r.first <= r.second)
            out.push_back(r);
    }
    return out;
}
} // namespace

CompactFitTrace::CompactFitTrace(std::shared_ptr<const LaterFitTrace> source) : source_(std::move(source))
{
    if (!source_ || source_->columns() != 2)
        throw ValueError(QStringLiteral("a compact fit trace is made from a recipe of two columns"));
    const FitRecipe &recipe = source_->recipe();
    const SampleView samples = SampleView::of(source_->samples());
    const qint64 n = qint64(samples.size());
    const auto clamped = [n](qint64 from, qint64 to) { return Run{std::max<qint64>(from, 0), std::min(to, n - 1)}; };

    // What is written over the second column, in order: the windows, then its levels.
    for (std::size_t k = 0; k < recipe.windows.size(); ++k) {
        const FitWindow &w = recipe.windows[k];
        const qint64 count = qint64(std::min(w.first.size(), w.second.size()));
        if (const Run r = clamped(w.from, w.from + count - 1); count > 0 && r.first <= r.second)
            writes_.push_back({r.first, r.second, qint64(k), 0.0});
    }
    for (const LevelPaint &p : recipe.secondPaints)
        if (const Run r = clamped(p.from, p.to); r.first <= r.second)
            writes_.push_back({r.first, r.second, -1, p.value});
    byStart_.resize(writes_.size());
    for (std::size_t k = 0; k < byStart_.size(); ++k)
        byStart_[k] = k;
    std::stable_sort(byStart_.begin(), byStart_.end(),
                     [this](std::size_t a, std::size_t b) { return writes_[a].from < writes_[b].from; });
    reach_.resize(byStart_.size());
    for (std::size_t k = 0; k < byStart_.size(); ++k)
        reach_[k] = std::max(k ? reach_[k - 1] : qint64(-1), writes_[byStart_[k]].to);

    // The conditioned samples the second column shows where the first one's levels hide them.
    if (!recipe.secondBase) {
        std::vector<Run> painted, covered;
        for (const LevelPaint &p : recipe.paints)
            if (const Run r = clamped(p.from, p.to); r.first <= r.second)
                painted.push_back(r);
        for (const SecondWrite &w : writes_)
            covered.push_back({w.from, w.to});
        keptRuns_ = without(unionOf(std::move(painted)), unionOf(std::move(covered)));
        std::size_t total = 0;
        for (const Run &r : keptRuns_) {
            keptAt_.push_back(total);
            total += std::size_t(r.second - r.first + 1);
        }
        kept_.resize(total);
    }

    first_ = dsp::newArray(std::size_t(n));
    ConditionedStream stream(samples, recipe.prepare);
    std::size_t run = 0;
    for (std::span<const double> s = stream.next(); !s.empty(); s = stream.next()) {
        const std::size_t at = stream.position() - s.size();
        dsp::parallelFor(s.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
            std::copy(s.begin() + std::ptrdiff_t(a), s.begin() + std::ptrdiff_t(b), first_.begin() + std::ptrdiff_t(at + a));
        });
        const qint64 end = qint64(at + s.size());
        for (; run < keptRuns_.size() && keptRuns_[run].first < end; ++run) {
            const qint64 a = std::max(keptRuns_[run].first, qint64(at));
            const qint64 b = std::min(keptRuns_[run].second + 1, end);
            std::copy(s.begin() + std::ptrdiff_t(a - qint64(at)), s.begin() + std::ptrdiff_t(b - qint64(at)),
                      kept_.begin() + std::ptrdiff_t(keptAt_[run] + std::size_t(a - keptRuns_[run].first)));
            if (keptRuns_[run].second >= end)
                break;   // it goes on in the next stretch
        }
    }
    writeRecipe(first_.data(), nullptr, 1, n, recipe);
    source_->samples().checkSource();
    releaseAfterMaking(std::size_t(n));
}

void CompactFitTrace::readColumn(std::size_t column, std::size_t from, std::size_t count, double *out) const
{
    if (column > 1 || from > first_.size() || count > first_.size() - from)
        throw IndexError(QStringLiteral("rows %1 to %2 of column %3 lie outside a fit trace of %4 rows of two")
                             .arg(from).arg(from + count).arg(column).arg(first_.size()));
    if (column == 0)
        std::copy(first_.begin() + std::ptrdiff_t(from), first_.begin() + std::ptrdiff_t(from + count), out);
    else if (count > 0)
        readSecond(from, count, out);
}

void CompactFitTrace::readSecond(std::size_t from, std::size_t count, double *out) const
{
    const FitRecipe &recipe = source_->recipe();
    const qint64 a = qint64(from), b = qint64(from + count) - 1;
    if (recipe.secondBase) {
        std::fill(out, out + count, *recipe.secondBase);
    } else {
        std::copy(first_.begin() + std::ptrdiff_t(from), first_.begin() + std::ptrdiff_t(from + count), out);
        auto run = std::lower_bound(keptRuns_.begin(), keptRuns_.end(), a,
                                    [](const Run &r, qint64 v) { return r.second < v; });
        for (; run != keptRuns_.end() && run->first <= b; ++run) {
            const qint64 lo = std::max(run->first, a), hi = std::min(run->second, b);
            const std::size_t at = keptAt_[std::size_t(run - keptRuns_.begin())] + std::size_t(lo - run->first);
            std::copy(kept_.begin() + std::ptrdiff_t(at), kept_.begin() + std::ptrdiff_t(at + std::size_t(hi - lo + 1)),
                      out + (lo - a));
        }
    }
    // The writes that reach into the block, in the order they were written.
    std::vector<std::size_t> hits;
    const std::size_t starts = std::size_t(
        std::partition_point(byStart_.begin(), byStart_.end(), [&](std::size_t k) { return writes_[k].from <= b; }) -
        byStart_.begin());
    for (std::size_t k = starts; k-- > 0 && reach_[k] >= a;)
        if (writes_[byStart_[k]].to >= a)
            hits.push_back(byStart_[k]);
    std::sort(hits.begin(), hits.end());
    for (std::size_t h : hits) {
        const SecondWrite &w = writes_[h];
        const qint64 lo = std::max(w.from, a), hi = std::min(w.to, b);
        if (w.window < 0) {
            std::fill(out + (lo - a), out + (hi - a + 1), w.value);
            continue;
        }
        const FitWindow &window = recipe.windows[std::size_t(w.window)];
        std::copy(window.second.begin() + std::ptrdiff_t(lo - window.from),
                  window.second.begin() + std::ptrdiff_t(hi - window.from + 1), out + (lo - a));
    }
}

std::optional<NdArray> AnalysisResult::fitTrace() const
{
    if (laterFit)
        return laterFit->make();
    return fitdata;
}

bool SignalExtraction::makesFitTraceLater() const
{
    return fitLater_ && trace_ && trace_->isReadOnly();
}

AnalysisResult SignalExtraction::runanalysis()
{
    const Value &modelValue = attribute(QStringLiteral("model"));
    const QString model = modelValue.isText() ? modelValue.toString() : modelValue.repr();
    const ModelEntry *entry = findModel(model);
    // A model of no row is refused by name: an empty table for it read as a run that
    // found no events.
    if (!entry) {
        QStringList known;
        for (const ModelEntry &m : modelTable())
            known << QLatin1String(m.name);
        throw ValueError(
            QCoreApplication::translate("SignalExtraction", "unknown analysis model '%1' (known models: %2)")
                .arg(model, known.join(QStringLiteral(", "))));
    }
    checkParameters(model, [this](const QString &key) { return parm_.contains(key) ? &parm_.at(key) : nullptr; });
    bool prepares = false;
    for (const ModelParameter &p : entry->parameters)
        prepares = prepares || QLatin1String(p.parameter) == u"prepareparm";
    const std::optional<SampleView> trace = samples();
    AnalysisResult out;
    if (trace) {
        if (const QString p = traceProblem(trace->size(), prepares ? &prepareparm() : nullptr); !p.isEmpty())
            throw ValueError(p);
        if (trace_ && knownScan_ && knownScan_->samples == qint64(trace->size()))
            out.trace = *knownScan_;
        else
            out.trace = trace->visit([](auto samples) { return scanTrace(samples); });
    }

    RunContext context;
    context.model = model;
    context.header = entry->header;
    for (const ParameterNeed &n : parameterNeeds(model))
        if (QLatin1String(n.key) == u"stepThrehold")
            context.threshold = numberOr(attribute(QStringLiteral("stepThrehold")), 0.0);
    context.is_up = attribute(QStringLiteral("is_up")).truthy();
    context.fs = numberOr(attribute(QStringLiteral("fs")), 0.0);
    context.initialTime = numberOr(attribute(QStringLiteral("initialTime")), 0.0);
    context.unit = unit();
    context.wavelet = prepares && isOn(prepareparm(), "waveletChecked");
    context.lowpass = prepares && isOn(prepareparm(), "filterChecked");
    if (out.trace.nonFinite)
        qCWarning(logger).noquote() << QStringLiteral("model %1: %2").arg(model, nonFiniteNote(out.trace, context));

    DetectorArgs args(QLatin1String(entry->name));
    for (const ModelParameter &p : entry->parameters) {
        const QLatin1String name(p.parameter);
        if (trace_ && name == u"data")
            args.setSamples(name, *trace);
        else
            args.set(name, &attribute(QLatin1String(p.attribute ? p.attribute : p.parameter)));
    }
    DetectorResult r;
    {
        const StopScope stop(stopCheck_);
        r = entry->run(*this, args);
    }
    // The detector's working memory on a long trace (stretches of it, blocks made on
    // every thread) goes back to the system rather than staying with the process.
    if (trace && trace->size() >= (std::size_t(1) << 20))
        dsp::releaseFreeMemory();
    if (trace_)
        trace_->checkSource();

    std::vector<HeaderColumn> header;
    QStringList dtype;
    qint64 clusters = 0;
    switch (entry->header) {
    case HeaderKind::Standard:
        header = head_;
        for (std::size_t i = 0; i + 1 < header.size(); ++i)
            dtype << QStringLiteral("float64");
        dtype << QStringLiteral("bool");
        break;
    case HeaderKind::KMeans:
        clusters = requireInt(attribute(QStringLiteral("clusterNum")), QStringLiteral("clusterNum"));
        header = kmeansHeader(unit(), clusters);
        break;
    case HeaderKind::Idms:
        header = idmsHeader(unit());
        break;
    }
    while (dtype.size() < qsizetype(header.size()))
        dtype << QStringLiteral("float64");

    try {
        out.result = buildResultTable(r.table, header, &r.skipped.nonFiniteRows);
    } catch (const ValueError &e) {
        throw ValueError(QStringLiteral("model '%1': %2").arg(model, e.message()));
    }
    out.header = buildHeaderTable(header, dtype);
    if (r.fitLater && trace_)
        out.laterFit = std::make_shared<const LaterFitTrace>(*trace_, std::move(*r.fitLater));
    else
        out.fitdata = std::move(r.fitdata);
    out.parm = &parm_;
    out.skipped = r.skipped;
    out.fits = std::move(r.fits);
    out.events = countEvents(out.result, entry->header);
    out.notes = runNotes(out, context, clusters);
    for (qsizetype i = out.trace.nonFinite ? 1 : 0; i < out.notes.size(); ++i)
        qCWarning(logger).noquote() << QStringLiteral("model %1: %2").arg(model, out.notes.at(i));
    for (const FitStatus &f : out.fits)
        if (!f.converged)
            qCWarning(logger).noquote() << QStringLiteral("model %1, event %2: the fit did not converge after %3 "
                                                          "evaluations: %4")
                                               .arg(model)
                                               .arg(f.event)
                                               .arg(f.nfev)
                                               .arg(f.message);
    return out;
}

IdmsRunResult SignalExtraction::runIDMS(const Value &data, const Value &fluctuation, const Value &fs,
                                        const Value &prepareparm, const Value &signallabel, const QString &unit,
                                        const Value &initialTime)
{
    Q_UNUSED(signallabel);
    Q_UNUSED(initialTime);
    try {
        const ModelEntry *entry = findModel(QStringLiteral("IDMS"));
        if (!entry)
            throw NotImplementedError(QStringLiteral("the IDMS detector is not available"));
        checkParameters(QStringLiteral("IDMS"), [&](const QString &key) {
            return key == u"fluctuation" ? &fluctuation : key == u"fs" ? &fs : nullptr;
        });
        DetectorArgs args(QStringLiteral("individualMultistep"));
        args.set(QStringLiteral("data"), &data);
        args.set(QStringLiteral("fluctuation"), &fluctuation);
        args.set(QStringLiteral("fs"), &fs);
        args.set(QStringLiteral("prepareparm"), &prepareparm);
        DetectorResult r = entry->run(*this, args);
        const std::vector<HeaderColumn> header = idmsHeader(unit);
        if (r.table.rows() > 0 && r.table.columns != header.size())
            throw ValueError(QStringLiteral("the IDMS detector returned rows of %1 values for 8 columns")
                                 .arg(r.table.columns));
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        for (std::size_t j = 0; j < header.size(); ++j) {
            std::vector<double> c;
            for (std::size_t i = 0; i < r.table.rows(); ++i)
                c.push_back(r.table.at(i, j));
            cols.emplace_back(frame::Scalar(header[j].name), frame::ColumnInput(std::move(c)));
        }
        IdmsRunResult out;
        out.ok = true;
        out.result = frame::DataFrame::fromColumns(cols, frame::Index::range(qint64(r.table.rows())));
        out.fitdata = std::move(r.fitdata);
        std::array<QStringList, 4> grid;
        for (const HeaderColumn &h : header) {
            grid[0] << headerCell(h.name);
            grid[1] << QStringLiteral("None");
            grid[2] << headerCell(h.unit);
            grid[3] << QStringLiteral("float64");
        }
        out.htinfo = std::move(grid);
        return out;
    } catch (const std::exception &e) {
        logging::printLine(QString::fromStdString(e.what()));
        return {};
    }
}

} // namespace velmora::stepreply
