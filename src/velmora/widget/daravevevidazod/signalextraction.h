#pragma once
// The event-analysis engine (velmora.widget.daravevevidazod.stepreply): one
// SignalExtraction per analysis run.
//
// Built from the toolbox's parameter dictionary (the trace under "data", its
// sampling rate "fs" and unit "unit" among the keys the constructor reads), it keeps
// that dictionary itself, not a copy, and adds "fs" to its pre-processing record
// "prepareParm" in place. runanalysis() runs the detector named by "model" from the
// model table (models.cpp) with the engine's attributes as named arguments and turns
// its event table into the result table (one row per event, float64 columns named
// by the header; rows holding a value that is not finite dropped and counted, the
// others keep their positions as labels) and the 4-row header table (names, labels,
// units, types). Before the detector runs, the parameters the model reads are
// checked (parameterrules.h) and the trace is scanned for samples that are not
// finite, which are logged; after it, what the run has to say beyond its table (no
// events and why, one event over the whole trace, events left out, fits that did not
// converge) is logged and handed back as notes.
//
// Threads: everything runs synchronously on the caller's thread (the batch runner's
// worker); no locks. Progress (an integer percentage of the candidates taken up) goes
// out through the _progresssignal signal and the progress callback, on that thread.
// The caller must not change the dictionary during a run.
//
// Errors: KeyError naming a key the dictionary lacks; TypeError for a pre-processing
// record that is not a mapping or a unit that is not a text, ValueError for an empty
// unit; runanalysis: ValueError naming an unknown model, a parameter the model cannot
// take (NaN, infinite, 0 where it needs more) or a trace it cannot analyse (empty,
// shorter than the Savitzky-Golay window), RunStopped for a run asked to stop, and
// whatever the detector raises (TypeError for an integer parameter given as a real
// number). The texts that reach the user are translated (context "SignalExtraction").
#include "core/ndarray.h"
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/widget/daravevevidazod/arguments.h"
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora::stepreply {

// One column of a result header: its name and unit (empty: no unit).
struct HeaderColumn {
    QString name;
    QString unit;
    bool operator==(const HeaderColumn &o) const = default;
};

// A detector's rows: `columns` doubles per event, row-major.
struct EventTable {
    std::size_t columns = 17;
    std::vector<double> values;

    std::size_t rows() const { return columns ? values.size() / columns : 0; }
    double at(std::size_t row, std::size_t column) const { return values[row * columns + column]; }
    void appendRow(std::span<const double> row);
};

// Candidates a detector measured only in part or left out, and why. Each is also
// written to the module's log when it is not zero.
struct SkippedEvents {
    // The trace starts inside the event: no extreme before it lies at the baseline,
    // so it has no baseline of its own. Left out.
    qint64 noBaselineBefore = 0;
    // The event starts before the end of the previous one: its baseline window is
    // empty. Left out (no NaN row).
    qint64 overlapsPrevious = 0;
    // The current had not come back when the trace ended: measured up to the last
    // extreme of the trace (kept, its duration is a lower bound).
    qint64 runsToTraceEnd = 0;
    // The event's fit could not be made or gave no record (the fitting detectors).
    // Left out.
    qint64 fitFailed = 0;
    // Rows of the result holding a value that is not finite (NaN or infinite):
    // dropped from the result table.
    qint64 nonFiniteRows = 0;

    qint64 leftOut() const { return noBaselineBefore + overlapsPrevious + fitFailed; }
    bool operator==(const SkippedEvents &o) const = default;
};

// How the least-squares fit of one event ended (the ADEPT detectors): whether the
// solver converged, its code and message, and the residual evaluations it spent. The
// rows of an event whose fit did not converge (stopped by its evaluation limit, for
// one) hold 1 in "marker".
struct FitStatus {
    qint64 event = 0;       // the event's "signalLabel"
    bool converged = false;
    int info = 0;
    long nfev = 0;
    QString message;
    bool operator==(const FitStatus &o) const = default;
};

// One level of a fit trace: samples from .. to (both included, clamped to the trace)
// take the value.
struct LevelPaint {
    qint64 from = 0, to = 0;
    double value = 0.0;
    bool operator==(const LevelPaint &o) const = default;
};
// Writes the levels over the trace, in order.
void applyPaints(std::span<double> trace, std::span<const LevelPaint> paints);

// Values written over both columns of a two-column fit trace from sample `from` on
// (first.size() rows, as many as second), after the first `afterPaints` levels.
struct FitWindow {
    qint64 from = 0;
    std::vector<double> first, second;
    std::size_t afterPaints = 0;
    bool operator==(const FitWindow &o) const = default;
};

// A fit trace described rather than made: the analysed samples conditioned by
// `prepare`, with the levels written over them in order. A two-column one (N rows) has
// the conditioned trace in its first column and, in its second, the conditioned trace
// too or, with secondBase, that value at every sample; the levels are written over the
// first column and the windows over both, each window after the levels it names; last,
// secondPaints over the second column. (The ADEPT detectors' fitted curve and idealised
// levels: levels and windows; multistepKmeans's levels and level numbers: levels, and
// level numbers over -1.)
struct FitRecipe {
    PrepareOptions prepare;
    std::vector<LevelPaint> paints;
    std::size_t columns = 1;   // 1 or 2
    std::vector<FitWindow> windows;
    std::optional<double> secondBase;
    std::vector<LevelPaint> secondPaints;
};
// Writes the levels and windows of a two-column recipe over an N x 2 trace (row-major).
void applyTwoColumnRecipe(std::span<double> rows, const FitRecipe &recipe);

// A fit trace made when it is needed (N values, or N rows of two),
// from the samples it shares, which must not change (read-only storage; a mapped file
// is checked to be unchanged after each making). Holds the samples and the levels,
// a few dozen bytes an event, instead of 8 bytes a sample.
class LaterFitTrace {
public:
    LaterFitTrace(NdArray samples, FitRecipe recipe);
    std::size_t size() const { return samples_.size(); }
    std::size_t columns() const { return recipe_.columns; }
    const NdArray &samples() const { return samples_; }
    const FitRecipe &recipe() const { return recipe_; }
    // The fit trace, float64 (N values, or N x 2), made anew by each call (IOError for a
    // mapped file that changed, RunStopped for a run asked to stop).
    NdArray make() const;

private:
    NdArray samples_;
    FitRecipe recipe_;
};

// A two-column fit trace held compact: its first column whole, made as
// LaterFitTrace::make makes it, and its second made in blocks when read, from the recipe
// and the first column (the conditioned samples where nothing was written over either),
// with the conditioned samples kept aside, exact, where levels were written over the first
// column and nothing over the second. Column by column it is make()'s N x 2 trace, bit
// for bit, in 8 bytes a sample instead of 16 (and the few kept). Read from any thread.
class CompactFitTrace {
public:
    // Made from a two-column recipe (ValueError for another; IOError, RunStopped as make()).
    explicit CompactFitTrace(std::shared_ptr<const LaterFitTrace> source);
    std::size_t size() const { return first_.size(); }
    std::span<const double> first() const { return first_; }
    // Rows [from, from + count) of column 0 or 1 into out (IndexError outside the trace).
    void readColumn(std::size_t column, std::size_t from, std::size_t count, double *out) const;
    // Conditioned samples kept for the second column.
    std::size_t keptSamples() const { return kept_.size(); }

private:
    // One write over the second column, clamped to the trace: a window's second values
    // (window >= 0) or one value (a level of secondPaints).
    struct SecondWrite {
        qint64 from = 0, to = 0;   // both included
        qint64 window = -1;
        double value = 0.0;
    };
    void readSecond(std::size_t from, std::size_t count, double *out) const;

    std::shared_ptr<const LaterFitTrace> source_;
    std::vector<double> first_;
    std::vector<SecondWrite> writes_;           // in the order they are written
    std::vector<std::size_t> byStart_;          // writes_ by `from`
    std::vector<qint64> reach_;                 // the largest `to` of byStart_[0..k]
    std::vector<std::pair<qint64, qint64>> keptRuns_;   // both ends included, increasing
    std::vector<std::size_t> keptAt_;           // where each run starts in kept_
    std::vector<double> kept_;
};

// What a detector returns: its event table and its fit trace (N values, or N rows of
// two), what it left out, and the status of every fit it made, in event order. A
// detector the engine lets leave its fit trace to be made later gives the recipe in
// `fitLater` instead of `fitdata`.
struct DetectorResult {
    EventTable table;
    NdArray fitdata;
    std::optional<FitRecipe> fitLater;
    SkippedEvents skipped;
    std::vector<FitStatus> fits;
};

// The samples of a trace that are not finite (NaN or infinite): how many and the
// first few positions; and the range of the finite ones (NaN when there are none).
struct TraceScan {
    static constexpr std::size_t kPositions = 5;
    qint64 samples = 0;
    qint64 nonFinite = 0;
    std::vector<qint64> firstNonFinite;   // increasing, at most kPositions
    double minimum = std::numeric_limits<double>::quiet_NaN();
    double maximum = std::numeric_limits<double>::quiet_NaN();
};
// One pass over the trace, on the worker threads.
TraceScan scanTrace(std::span<const double> data);
TraceScan scanTrace(std::span<const float> data);
// "The trace holds N sample(s) that are not finite …, at sample k (t ms), …" for a
// scan that found some; fs in hertz (0: positions only), initialTime in ms.
QString nonFiniteSamplesText(const TraceScan &scan, double fs, double initialTime);

enum class HeaderKind { Standard, KMeans, Idms };

class SignalExtraction;
// A detector called by model name: the named arguments come from the engine's
// attributes (model table) or from runIDMS.
using DetectorFn = DetectorResult (*)(SignalExtraction &engine, const DetectorArgs &args);

// One named argument of a model row: the detector's parameter and the engine
// attribute that gives its value (null: the attribute of the same name).
struct ModelParameter {
    const char *parameter;
    const char *attribute = nullptr;
};

struct ModelEntry {
    const char *name;
    DetectorFn run;
    std::vector<ModelParameter> parameters;
    HeaderKind header;
};

// The dispatch table, in order (models.cpp). Names compare exactly, case included.
const std::vector<ModelEntry> &modelTable();
// The row of a model, or null.
const ModelEntry *findModel(const QString &name);

// The first num spreadsheet column labels: "A" .. "Z", "AA", "AB", ... (none for num <= 0).
QStringList iter_all_strings(qint64 num);
// The first 20 characters (code points) of a text, as a header table cell holds it.
QString headerCell(const QString &text);

// The 17 (name, unit) pairs of the standard event table for a current unit.
std::vector<HeaderColumn> standardHeader(const QString &unit);
// The k-means header for k stages: 6k + 5 columns.
std::vector<HeaderColumn> kmeansHeader(const QString &unit, qint64 k);
// The IDMS table's 8 columns: Baseline, Current, I_I0, DeltaI, DeltaI_I0, Time,
// stageCount, stageindex.
std::vector<HeaderColumn> idmsHeader(const QString &unit);

// The result table of a run: one float64 column per header column, the rows of
// `table` whose values are all finite (an infinite value, not only a NaN, would stand in
// every mean and histogram of the table), labelled by their positions in `table`;
// `dropped`, when given, gets the number of rows left out. ValueError when the rows
// do not have one value per column.
frame::DataFrame buildResultTable(const EventTable &table, const std::vector<HeaderColumn> &header,
                                  qint64 *dropped = nullptr);
// The header table: rows 0..3 the names, "None", the units and `dtypes`, each cut to
// 20 characters; columns labelled A, B, ...
frame::DataFrame buildHeaderTable(const std::vector<HeaderColumn> &header, const QStringList &dtypes);

struct AnalysisResult {
    frame::DataFrame result;            // float64 columns named by the header
    frame::DataFrame header;            // 4 rows (names, "None", units, types), columns A, B, ...
    std::optional<NdArray> fitdata;     // the detector's fit trace, unless made later:
    std::shared_ptr<const LaterFitTrace> laterFit;
    Record *parm = nullptr;             // the engine's parameter dictionary itself
    SkippedEvents skipped;
    std::vector<FitStatus> fits;        // every fit the detector made, in event order
    TraceScan trace;                    // the analysed trace's non-finite samples
    qint64 events = 0;                  // events in the result table
    // What the run says beyond its table, translated, one sentence each: the trace's
    // non-finite samples, why nothing was found, an event spanning the whole trace,
    // what was left out or dropped, fits that did not converge. Empty for a run with
    // nothing to say. Each is also written to the module's log.
    QStringList notes;

    // The fit trace, made now when it was left to be made later.
    std::optional<NdArray> fitTrace() const;
};

// runIDMS's outcome: on success the 8-column table, the fit trace and the 4 x 8 grid
// of header texts (rows: names, labels, units, types); on failure only ok = false.
struct IdmsRunResult {
    bool ok = false;
    std::optional<frame::DataFrame> result;
    std::optional<NdArray> fitdata;
    std::optional<std::array<QStringList, 4>> htinfo;
};

class SignalExtraction : public QObject {
    Q_OBJECT
public:
    // Reads the keys of the parameter table in order; parmZip must outlive the engine.
    explicit SignalExtraction(Record &parmZip);
    // The same with the trace handed beside the dictionary, float32 or float64 samples
    // read in place (no copy in doubles; TypeError for another element type). The
    // dictionary's "data" is then not read and may be absent; the samples must not
    // change during a run (a run over samples of a mapped file that changed meanwhile
    // ends with the IOError naming the file).
    SignalExtraction(Record &parmZip, NdArray trace);

    Record &parm() { return parm_; }
    // An attribute by its name: model, initialTime, data, stepThrehold, baseLine,
    // fluctuation, fluctuation2, fs, end_th, base_num, end_num, is_up, clusterNum,
    // kernel_size, sigma, prepareparm, timethrehold, unit. KeyError for another name.
    const Value &attribute(const QString &name) const;
    // The pre-processing record, the caller's own (it now holds "fs").
    Record &prepareparm();
    const std::vector<HeaderColumn> &head() const { return head_; }
    QString unit() const;

    // Also called with every progress value (besides the signal).
    void setProgressCallback(std::function<void(int)> callback) { progressCallback_ = std::move(callback); }
    // Asked, on the running thread, whether the run should stop (runstop.h); a run
    // asked to stop ends with RunStopped. Any thread may make the check true.
    void setStopCheck(std::function<bool()> check) { stopCheck_ = std::move(check); }
    // Emits the progress and calls the callback; RunStopped first when a stop was asked.
    void reportProgress(int percent);

    // Lets the detectors leave their fit trace to be made when first needed
    // (AnalysisResult::laterFit), which they do for samples handed beside the
    // dictionary in read-only storage: a run then holds no array of the trace's length
    // (all but faradayStep and extremejump).
    void setFitTraceLater(bool later) { fitLater_ = later; }
    bool makesFitTraceLater() const;
    // The scan of the trace handed beside the dictionary, made by the caller before the
    // run (the sampled-signal window scans it to ask about samples that are not
    // finite): the run takes it instead of reading the whole trace once more. A scan of
    // another number of samples is not taken.
    void setTraceScan(TraceScan scan) { knownScan_ = std::move(scan); }

    // Runs the model named by "model".
    AnalysisResult runanalysis();
    // The IDMS detector of the model table on the given arguments; any error is
    // written to standard output and gives {ok = false}. signallabel and
    // initialTime are accepted and not used.
    IdmsRunResult runIDMS(const Value &data, const Value &fluctuation, const Value &fs, const Value &prepareparm,
                          const Value &signallabel = Value(0), const QString &unit = QStringLiteral("pA"),
                          const Value &initialTime = Value(0));

    // Single-step detectors: one row of the standard header per event (singlestep.cpp).
    // fs must be positive (ValueError otherwise).
    DetectorResult singleStepOriginal(double initialTime, SampleView data, double stepThrehold,
                                      double baseLine, double fluctuation = 100.0, qint64 fs = 100000,
                                      bool is_up = false, const Record &prepareparm = Record());
    DetectorResult singleStepReduced(double initialTime, SampleView data, double stepThrehold,
                                     double baseLine, double fluctuation = 100.0, qint64 fs = 100000,
                                     bool is_up = false, const Record &prepareparm = Record());

signals:
    void _progresssignal(int percent);

private:
    SignalExtraction(Record &parmZip, std::optional<NdArray> trace);
    // The trace the detectors read: the one handed beside the dictionary, else the
    // dictionary's array of doubles (none when "data" holds no array).
    std::optional<SampleView> samples() const;

    Record &parm_;
    std::optional<NdArray> trace_;
    std::vector<std::pair<QString, Value>> attributes_;
    std::vector<HeaderColumn> head_;
    std::function<void(int)> progressCallback_;
    std::function<bool()> stopCheck_;
    bool fitLater_ = false;
    std::optional<TraceScan> knownScan_;
};

// The 17 values of one standard event row, in header order.
enum StandardColumn {
    ColBaseline, ColBaselineStd, ColCurrent, ColIOverI0, ColDeltaI, ColDeltaIOverI0, ColTime, ColCharge, ColStd,
    ColInitialTime, ColTimediff, ColTau1, ColTau2, ColSignalLabel, ColStageCount, ColStageIndex, ColMarker,
    StandardColumns
};

} // namespace velmora::stepreply
