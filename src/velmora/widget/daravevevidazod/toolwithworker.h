#pragma once
// The nanopore toolbox's batch runner (velmora.widget.daravevevidazod.toolwithworker):
// the long analyses of a toolbox, one RunBatch per run on a QThread of its own.
//
// - RunBatch(signalmodel, parm) takes, on the thread that makes it (the GUI thread), what
//   a run reads: the trace (shared, never written), its rate, unit and margin, and the
//   span of every signal. The run method then works on that snapshot only and never
//   touches the model: its result travels back as one BatchOutcome (signal `outcome`),
//   which the caller applies to the model in one step on its own thread
//   (BatchOutcome::applyTo). So the GUI thread may read and redraw the model while a
//   run goes on, and a run ends without ever writing the model under a reader.
// - runnanoporeanalysis: the event-analysis engine over the whole trace; the signal list
//   is rebuilt from the events found (one signal per result row, or per signal label for
//   "multistepsvlm"). The engine leaves its fit trace to be made later: the outcome
//   hands the model the way to make it, so neither the run nor the results it hands
//   over hold an array of the trace's length beside the model's fit trace of the results
//   they replace. runcutsignal: the trace cut into signals without files. runidms:
//   the IDMS analysis of every signal. Each emits its progress (_trigger), then `outcome`,
//   then (analysis and cutting) nanoporetriger(flag, message), then finished(true); the
//   runner always ends with finished, also after an error or a stop.
// - requestStop() may be called from any thread: the analysis stops at the engine's next
//   stop check, the cutting at its next pre-processing stage, the IDMS run before the
//   next signal; a stopped run hands back nothing ("The run was stopped.").
//
// - The per-signal runs (runpsd, runstft) take the signals the record's "input" selects
//   (signalSelected) and compute them one task per signal on the worker threads, each
//   signal's files written aside and moved into the record's folder only when all of
//   them are complete, so a stopped or failed run leaves no half-written file. The
//   record is checked first (rate, folder, the transform's values, a window longer than
//   a signal): a bad value fails the run with a message naming it and nothing is
//   computed. A stop takes effect before the next signal: the signals already begun
//   are finished, the others are not begun and none of their files are written, and
//   the problem says how many signals were written (stoppedReport). Progress follows
//   each signal done (below 100); filesreport(written, problem) then finished(true)
//   end the run.
//
// The per-signal rule (signalSelected, loopProgress) lives here too.
#include "core/ndarray.h"
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"

#include <QMetaType>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::toolwithworker {

// What a run found, applied to the model on the caller's thread.
struct BatchOutcome {
    enum class Kind { Analysis, Cutting, Idms };
    Kind kind = Kind::Analysis;
    bool flag = false;       // the run reached its end
    bool stopped = false;    // asked to stop: nothing to apply
    QString message;         // "Success", or why it failed

    // Analysis and cutting: the new signal list replaces the old one.
    std::vector<std::pair<QString, nanoporestore::SignalArray>> signallist;
    // Analysis: the whole-record results and the model's name.
    std::optional<frame::DataFrame> resulttable;
    std::optional<NdArray> fitdata;
    // Analysis and IDMS: the fit trace as the way to make it (the run's levels or the
    // signals' fits over the trace), in place of fitdata; made when the model's fit trace
    // is first read.
    std::shared_ptr<nanoporestore::LaterFitdata> laterFit;
    QString fitmode;
    std::optional<frame::DataFrame> htinfo;
    // IDMS: each analysed signal's table, by key.
    std::vector<std::pair<QString, frame::DataFrame>> tables;
    // What the engine says beyond its tables (translated), one sentence each.
    QStringList notes;

    // Writes the outcome into the model (nothing for a failed or stopped run). IDMS
    // tables go to the signals of those keys that the model still holds.
    void applyTo(nanoporestore::SignalModel &model) const;
};

// The header table of an IDMS run: 4 rows (names, "None", units, "float64") of the ten
// IDMS columns, columns A to J, cells of at most 20 characters.
frame::DataFrame idmsHeaderTable(const QString &unit);

// The signals of an analysis's result table: for the single-step family one per row
// (key "signal<label>", its table that row labelled 0), for "multistepsvlm" one per
// signal label (ascending; all its rows, labelled from 0), for other models none. A
// span runs from int(InitialTime / 1000 * fs) to int((InitialTime + Time) / 1000 * fs),
// cut to a trace of `samples` samples when given (start within 0 .. samples, end within
// start .. samples).
std::vector<std::pair<QString, nanoporestore::SignalArray>> signalsOfResult(const QString &model,
                                                                            const frame::DataFrame &table, double fs,
                                                                            std::optional<qint64> samples = std::nullopt);

// The stand-alone STFT program's reading of a model file: the signal records in the order
// of their numbers, the rate, the whole trace and the folder of the file ("" for a path
// that names none). A file of the older layout is read as such (its /signal records; no
// version is asked for); one of the current layout, which has no /signal group, through
// the model reader (readModelFile), its signals in their order. Errors reach the caller,
// with the file's message for one the model reader refuses.
struct LoadedModel {
    std::vector<nanoporestore::SignalRecord> datalist;
    double fs = 0;
    NdArray rawdata;
    QString folder;
};
LoadedModel loadmodel(const QString &savefilename);

// The program's work: one item per signal record with a result table, in their order: its
// samples from startindex up to stopindex (the end of the trace at most; none when the
// start is not before the stop), copied.
struct StftItem {
    double fs = 0;
    std::vector<double> rawdata;
    QString name;     // the signal's number as text
    QString folder;
};
std::vector<StftItem> splitdata(double fs, const NdArray &rawdata, const std::vector<nanoporestore::SignalRecord> &datalist,
                                const QString &folder);
// One item's STFT (Hann, nperseg 1024, amp = 10 ln |Z|): "signal<name>_stft.tif" (300
// dpi), "signal<name>_rawdata.npy" (N x 2: time, sample) and "signal<name>_result.npy"
// (row 0: 0 then t, column 0: f, then amp), all float64, moved into the folder together
// once complete. Errors reach the caller; nothing of a failed item is left.
void runstftitem(const StftItem &item);

// The per-signal rule of the batches that go signal by signal: input 1 every signal, 2
// those with a result table, 3 those whose table marks a row with 1; 0 and any other
// value none.
bool signalSelected(qint64 input, const std::optional<frame::DataFrame> &table);
// The progress after signal i of n: the integer part of i / n * 100.
int loopProgress(qint64 i, qint64 n);

// How many signals of a per-signal run go side by side: as many as the cores (cores),
// but no more than the memory a run may use (budget) holds of the largest signal's
// working memory (each), and always one.
int signalsSideBySide(double each, double budget, int cores);
// The working memory of one signal's superlet map of n samples at ds frequencies: the
// map and what its figure and data file make of it, some five doubles a cell.
double superletBytes(qint64 n, qint64 ds);
// The working memory of one signal's spectral density of n samples with a transform of
// nfft points: its transform buffers and table, some 24 bytes a point.
double psdBytes(qint64 n, qint64 nfft);

class RunBatch : public QObject {
    Q_OBJECT
public:
    // Takes the snapshot of the model a run reads and the run's record (a copy).
    RunBatch(std::shared_ptr<nanoporestore::SignalModel> signalmodel, Record parm);

    std::shared_ptr<nanoporestore::SignalModel> signalmodel;   // the model the outcome is for
    Record parm;

    void requestStop() { stopsignal.store(true); }
    bool stopRequested() const { return stopsignal.load(); }
    // A stop for a caller that goes away (the toolbox being closed): besides the stop,
    // the per-signal runs drop the signals under way at their transform's next step,
    // their files unwritten, so that the caller's wait for the run is short.
    void abandon()
    {
        abandonsignal.store(true);
        stopsignal.store(true);
    }
    // The message of a stopped run.
    static QString stoppedText();
    // The problem a stopped per-signal run reports: stoppedText() and how many
    // signals' files were written; isStopReport tells it from the other problems.
    static QString stoppedReport(qsizetype written);
    static bool isStopReport(const QString &problem);

    void runnanoporeanalysis();
    void runcutsignal();
    void runidms();
    // The PSD (periodogram) of each selected signal: "<key><suffix>" (frequency, PSD) and
    // "<key>_psd.tif".
    void runpsd();
    // The STFT map of each selected signal: "<key>_stft.tif", "<key>_stft.svg" and, with
    // "tofile", "<key>.mat" or "<key>.npy.npz" (t, f, amp, rawdata).
    void runstft();
    // The superlet map of each selected signal (settings "superletsparm"):
    // "<key>_superlets.tif" and ".svg" and, with "tofile", "<key>.mat" or
    // "<key>.npy.npz" (extent, amp, rawdata).
    void runsuperlets();
    // The recurrence plot of each selected signal (the "pixel" side, 0 its n samples):
    // "<key>_replot.tif" and ".svg" and, with "tofile", "<key>.mat" or "<key>.npy.npz"
    // ("img", uint8 in the archive). Signals run side by side only while their n x n
    // distances fit in memory together.
    void runRecurrencePlot();
    void updateprogress(int progress) { emit _trigger(progress); }

    std::atomic<bool> stopsignal{false};
    std::atomic<bool> abandonsignal{false};

signals:
    void resultsignal(bool flag, const velmora::Record &result);
    void _trigger(int progress);
    void finished(bool done);
    void nanoporetriger(bool flag, const QString &message);
    void outcome(std::shared_ptr<const velmora::toolwithworker::BatchOutcome> result);
    // The end of a per-signal run: the files it wrote, and why it ended early (empty
    // when it went through; stoppedReport after a stop).
    void filesreport(const QStringList &written, const QString &problem);

private:
    // The snapshot: the trace and what the runs read of the model.
    struct Span {
        QString key;
        qint64 startindex, stopindex;
        bool selected;   // by the record's "input"
    };
    NdArray trace_;
    double fs_ = 0;
    QString unit_;
    qint64 baseindex_ = 200;
    std::vector<Span> spans_;

    // The trace as doubles (a copy made on the worker).
    std::vector<double> traceDoubles() const;
    // The trace the engine reads: float32 and float64 samples as they are (no copy),
    // those of other types as doubles.
    NdArray engineTrace() const;
    void finish(std::shared_ptr<BatchOutcome> result, bool report);
    // Runs body into a new outcome: a stop or an error ends it there and is put in the
    // outcome; the outcome is handed back, reported (report) and the run ends.
    void guardedRun(BatchOutcome::Kind kind, const char *what, bool report,
                    const std::function<void(BatchOutcome &)> &body);
    // A per-signal run: check() throws for a record that cannot be used; step(span,
    // stage) writes one signal's files into the folder stage; threads signals at a time
    // (0: as many as the cores).
    void perSignalRun(const char *what, const std::function<void()> &check,
                      const std::function<void(const Span &, const QString &stage)> &step, int threads = 0);
    // The samples of a signal's range widened by the margin, within the trace.
    std::vector<double> samplesOf(const Span &s) const;
    // Where those samples lie in the trace, [first, second).
    std::pair<qint64, qint64> samplesRange(const Span &s) const;
    QString folder() const;
};

// The STFT maps of the selected signals on a pool of their own, one task per signal:
// - Thread: one signal's samples (its own copy), rate, name and the run's record; run()
//   writes "<name>_stft.tif" and ".svg" and, with "tofile", "<name>.mat" or
//   "<name>.npy.npz" into the record's folder, staged and moved in once complete. A
//   failure ends that signal only (logged); none of its files are left.
// - Task: start() takes the signals the record's "input" selects (signalSelected) with
//   their samples (getrawdata of the signal's range), checks the record (rate, folder,
//   the STFT values, nperseg against every signal) and, when it holds, queues one Thread
//   per signal on its pool of at most 10 threads, emitting _trigger(i / n * 100) (i the
//   signal's place among all n) as each is queued; then waits for all of them. A record
//   it refuses queues nothing and leaves its message in `error`. requestStop() (any
//   thread) skips the tasks of the batch that have not begun, also when asked before
//   start() got to run; the request is cleared when start() returns.
// - WorkerSTFT: a QThread whose run() is task.start(); its _trigger relays the task's,
//   and QThread::finished marks the end of the batch. Destroying it stops the tasks not
//   begun and waits for the thread.
class Thread : public QRunnable {
public:
    Thread(std::vector<double> rawdata, double fs, QString name, std::shared_ptr<const Record> parm,
           std::shared_ptr<const std::atomic<bool>> stop = nullptr);
    void run() override;
    void runstft();

    const double fs;
    const std::vector<double> rawdata;
    const QString name;
    const std::shared_ptr<const Record> parm;

private:
    std::shared_ptr<const std::atomic<bool>> stop;
};

class Task : public QObject {
    Q_OBJECT
public:
    Task(std::shared_ptr<const nanoporestore::SignalModel> signalmodel, Record parm);
    void start();
    void requestStop() { stop_->store(true); }

    const std::shared_ptr<const Record> parm;
    const std::shared_ptr<const nanoporestore::SignalModel> signalmodel;
    QThreadPool pool;
    QString error;   // why the last start queued nothing (empty when it ran)

signals:
    void _trigger(int progress);

private:
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
};

class WorkerSTFT : public QThread {
    Q_OBJECT
public:
    WorkerSTFT(std::shared_ptr<const nanoporestore::SignalModel> signalmodel, Record parm);
    ~WorkerSTFT() override;
    void updateprogress(int value) { emit _trigger(value); }

    Task task;

signals:
    void _trigger(int progress);

protected:
    void run() override;
};

} // namespace velmora::toolwithworker

Q_DECLARE_METATYPE(std::shared_ptr<const velmora::toolwithworker::BatchOutcome>)
