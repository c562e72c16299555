#pragma once
// The nanopore toolbox window (velmora.widget.daravevevidazod.nanoporepanel):
// DaraveveVidaZod, the controller on the window shell DaraveveVidaZodUi.
//
// It holds one trace and the signals (events) cut from it in a SignalModel, shows the
// signal list and the current signal's result table, draws the current signal (or the
// whole trace) on `pw`, and offers:
// - analysis runs in the batch runner (alysisDialog): an event analysis, a cutting run
//   or an IDMS run, on a worker thread while the batch actions are disabled; the run's
//   result is applied to the model in one step on the GUI thread; Cancel beside the
//   progress bar stops it;
// - manual cutting of signals from a region of the whole trace and editing of the
//   signal list (Part of the signal view: signalview.cpp);
// - hand editing of fitted steps: draggable time and current lines rewrite the result
//   table and the fit trace at once; generated steps from picked boundary points; every
//   hand edit of steps is undoable (Ctrl+Z) and redoable (Ctrl+Shift+Z);
// - marks of result rows (by hand, by a query parsed by the frame library's expression
//   engine) and the export of marked stages; marker statistics;
// - the result table handed to the main window (applytable) or written to a file, raw
//   data and two-state exports;
// - the toolbox model file ".vlmmd": saved whole; a file that is refused or cannot be
//   read gets a message and leaves everything that is open as it was.
//
// Every user action runs through guard(): an error ends that action, is logged and shown
// in an "Alert" box; the window stays as the action left it. GUI thread only.
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/widget/daravevevidazod/manualtablestore.h"
#include "velmora/widget/daravevevidazod/nanoporeform.h"
#include "velmora/widget/daravevevidazod/nanoporestore.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include <QPointer>
#include <QThread>
#include <QUndoStack>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class ConsoleWidget;
namespace nptbdialog {
class FrequencySetupDialog;
}

class VlmArray;

namespace trace {
class MinMaxPyramid;
}

// A boundary point picked on the shown signal (temppoint).
struct BoundaryPoint {
    double x = 0;      // its time, s
    double y = 0;      // its sample value
    int index = 0;     // its row among the shown signal's samples
};

// The summary of one signal's marks (getOneSignalInfo).
struct MarkInfo {
    double num_mksignal = 0;
    std::vector<double> timeratio;
    std::vector<double> starttimeratio;
    bool mkSigINstart = false;
    bool mkSigINend = false;
    bool bothstrtandend = false;
    double mkSigTimeSum = 0;
    double unmkSigTimeSum = 0;
    double mkSigTimeratio = 0;
    bool marked = false;   // the table carries marks (the first form of the record)
};

// One marked stage's samples (getmarkersignal).
struct MarkerSegment {
    std::vector<double> data;
    double fs = 0;
    QString name;
};

class DaraveveVidaZod : public DaraveveVidaZodUi {
    Q_OBJECT
public:
    explicit DaraveveVidaZod(QWidget *parent = nullptr, std::optional<Record> info = std::nullopt);
    ~DaraveveVidaZod() override;

    // ---- state -------------------------------------------------------------------------
    std::shared_ptr<nanoporestore::SignalModel> signalmodel;
    nanoporestore::ManualTableStore *tbmodel = nullptr;
    std::unique_ptr<nanoporestore::ManualListModel> datalistmodel;
    std::optional<Record> analysisparm;
    QPointer<TraceLine> baselinecurose, levelcurose;
    QPointer<QThread> thread;
    QPointer<toolwithworker::RunBatch> pt1;
    // The signal view.
    QCPGraph *scatteritem = nullptr;
    QCPGraph *fitplotitem = nullptr;
    QCPGraph *plotDataitem = nullptr;
    std::vector<QPointer<TraceLine>> signaltimeline;
    std::vector<QPointer<TraceLine>> signalstepline;
    // Step lines whose value is no number (a level over a NaN sample): a line cannot be
    // drawn there, so it stays where it was and reads NaN until it is given a number.
    std::vector<QPointer<TraceLine>> unplacedLines;
    std::vector<std::pair<QString, BoundaryPoint>> temppoint;   // in the order picked
    QUndoStack undoStack;
    QAction *undoAction = nullptr;   // "actionUndo", "actionRedo"
    QAction *redoAction = nullptr;
    QPushButton *stopButton = nullptr;   // beside the progress bar while a run goes on

    // ---- accessors ---------------------------------------------------------------------
    const nanoporestore::SignalModel &model() const;
    double fs() const override;
    qint64 traceSize() const override;
    double traceTime(qint64 k) const override;
    double traceValue(qint64 k) const override;
    nanoporestore::SignalArray currentsignal() const;

    // Runs one user action: an error is logged and shown in an "Alert" box (an action that
    // ended on an error without a word looked as if nothing had been asked); whether the
    // action ended normally.
    bool guard(const QString &action, const std::function<void()> &fn);

    // ---- taking over a trace ------------------------------------------------------------
    // The record the sampled-signal window hands over ("rawdata", "fs", "unit", "signal",
    // and "filename", "attrinfo" when it has them). The samples are taken over, not copied.
    void initdata(Record signalinfo);
    void updatestatus();

    // ---- analysis runs (runs) -------------------------------------------------------------
    void alysisDialog();
    void extractionCallback(bool flag, const QString &msg);
    void batchfinshed(bool index);
    void forbidbatchaction();
    void allowbatchaction();
    // Asks the running batch to stop.
    void stopbatch();
    bool batchRunning() const;
    // The models the analysis dialog offers.
    static QStringList offeredModels();

    // ---- result table and exports -------------------------------------------------------------
    frame::DataFrame builtresult() const;
    std::pair<frame::DataFrame, frame::DataFrame> getresultsheet() const;
    void tableapply();
    void exportTableResult();
    void exportRawData();
    void exportRTstate();

    // ---- figures ------------------------------------------------------------------------------
    // The summary figure of the events of every signal with a result table, a window
    // titled "infofig_<figure number>" kept in linecontainer until it closes (deletefig).
    void buildstaticsFigure();
    // The all-point histogram ("1DHist") of the current signal in signal mode, of the
    // whole trace otherwise, in a figure window "infofig_<number>".
    void allpointhist();

    // ---- signal list editing ------------------------------------------------------------------
    void entrymanualsplit();
    // Manual cutting's view: the whole trace, the region (where it was, when given) and a
    // mark at every signal's start.
    void drawManualView(std::optional<std::pair<double, double>> region = std::nullopt);
    // The marks of manual cutting drawn again from the signals the model holds.
    void redrawSignalMarks();
    // Manual cutting switched off without drawing (a new model or the whole trace takes
    // the view); dropRegion: the region goes too (a new model's trace).
    void leaveManualMode(bool dropRegion = true);
    // The view once the signals changed: the signal at row of the list, or, while cutting
    // by hand, the cutting view with the marks of the signals held now.
    void showSignalsAgain(int row);
    std::pair<double, double> getmask() const;
    void addsignal();
    void deletesignal();
    void resetsignal();
    void resetallsignal();
    void deleteallsignal();

    // ---- model file ---------------------------------------------------------------------------
    void savemodel();
    // Asks for a model file; when the open model changed since it was taken over, saved
    // or loaded, asks (as closing does) before the file takes its place.
    void loadmodel();
    // Loads a model file without asking (the open dialog's answer).
    void loadmodelfile(const QString &path);
    // Whether the signals, their tables or the fit changed since the model was taken
    // over, saved or loaded (closing the window asks first then).
    bool modelChanged() const { return revision_ != savedRevision_; }
    // The question closing the window asks when the model changed since then; true when
    // nothing would be lost or the user says Yes to losing it. The main window asks it
    // of every toolbox before the program ends.
    bool mayDropChanges();

    // ---- marks --------------------------------------------------------------------------------
    void marksignal() override;
    void unmarksignal() override;
    void unmarksignalall();
    void querymarksignal();
    // Marks the rows that match expression in every table; the first error stops it.
    void markByQuery(const QString &expression);
    std::vector<MarkerSegment> getmarkersignal() const;
    void exportmarkersignal();
    static MarkInfo getOneSignalInfo(const frame::DataFrame &data);
    // The statistics sheet of the marks (results of "multistepsvlm" or hand-cut signals
    // only; null for other fit modes).
    std::unique_ptr<VlmArray> createstaticssheet() const;
    void statistics();

    // ---- the signal view (signalview.cpp) -------------------------------------------------------
    void signalviewupdate();
    // Makes the row of the signal list current and shows its signal (also when the row
    // was current already); an empty list clears the view.
    void selectRow(int row);
    void updateplot();
    void clearplot();
    void plotrawdata();
    void plotrawdatawithfitdata();
    std::optional<std::pair<double, double>> initlevel() const;
    void addlevelline(double baseline, double signalstep);
    void updatelevelline(TraceLine *ev);
    std::vector<double> timeMapdata(double start, double stop) const;
    std::vector<std::uint8_t> timemaprawdataindex(double start, double stop) const;
    void buildSigLine();
    // Puts a step line at value (a NaN leaves it unplaced); its position as the editors
    // read it (NaN while unplaced).
    void placeLine(TraceLine *line, double value);
    double lineValue(const TraceLine *line) const;
    void forgetUnplaced(const TraceLine *line);
    // The step lines of the signal shown follow the mode button: drawn in edit mode, taken
    // off in view mode; the view, the points picked and the fit curve stay as they are.
    void updatesteplines();
    // The axis and level-line labels of the plot in the interface's current language.
    void retranslateplot();
    static QString cursortext(const QString &name);
    void updatetimesteps(TraceLine *ev);
    void updatecurrentsteps();
    void updatefitdata();
    void pointdbclicked(int index);
    void generatesteps();
    static std::pair<double, double> findstep(const std::vector<double> &data);
    void updatetimeline(const QString &name, double value);
    void autostep(bool checked);

    // ---- the embedded console (toolboxconsole.cpp) ------------------------------------------
    // The console in the dock, made on the first start with the names getrawdata,
    // getfitdata, getsignal, getsheet, fetchdatalist and fetchdatainfo; null before
    // and after closeipython.
    QPointer<ConsoleWidget> ipythonqt;
    // First start: makes the console and shows the dock; later starts toggle the dock.
    void startipythgon();
    void getipyfile();
    // Runs the script named in the path field (asked for when it is no .py or .pyw file).
    void runpythonscript();
    void restartipython();
    void closeipython();
    // The frequency analyses: the current signal on the GUI thread (its figure in a window
    // of the toolbox's own, its file when asked), any other choice a batch on the worker
    // thread that writes figures and files into the chosen folder.
    void signalPSD();
    void stftallsignal();
    void rcplotallsignal();
    void superletsanalysis();
    // The toolbox's own figure windows by title; each lives until it is closed.
    QHash<QString, QPointer<QWidget>> linecontainer;
    void addlinechart(const std::vector<double> &f, const std::vector<double> &pxx, const QString &psdunit);
    void addstftplot(const QString &key, const NdArray &data, const std::vector<double> &f,
                     const std::vector<double> &amp, std::size_t segments);
    // A time-frequency window of the current signal: its trace above the map (rows
    // along frequency, the first at the bottom) placed at extent [t0, t1, f0, f1].
    void addtimefreqplot(std::vector<std::vector<double>> ampls, const std::array<double, 4> &extent);
    // The signal's samples above its recurrence image, in a plain figure window.
    void addrcplot(const QString &key, const NdArray &data, const std::vector<std::uint8_t> &img, qint64 side);
    void deletefig(const QString &title);
    // The end of a batch that writes files: how many, or why it ended early.
    void batchfilesreport(const QStringList &written, const QString &problem);

    std::optional<std::function<void()>> operation(const QString &name) override;

signals:
    // A batch outcome was applied to the model (tests and the list wait for it).
    void batchApplied();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // How the user let work behind a progress dialog end.
    enum class RunEnd { Finished, Cancelled };
    // Runs work on the pool behind a window-modal busy dialog with Cancel, which raises the
    // stop flag. After a Cancel the dialog waits for work to end when it reads what the
    // window may change (waitAfterCancel); else it ends at once and work runs out alone, so
    // work must hold its own copies. An error of work is rethrown here.
    // A close or deletion asked for meanwhile waits until the dialog's loop has returned.
    RunEnd runBehindDialog(const QString &label, bool waitAfterCancel, std::function<void(const std::atomic<bool> &stop)> work);
    // Asks before something that cannot be taken back; true to go on.
    bool confirm(const QString &title, const QString &text);
    // The question of mayDropChanges() under another title, answers saying what Yes and
    // No do (loading a model file, a run over the results shown).
    bool mayDropChanges(const QString &title, const QString &answers);
    // Lets the model's fit trace go before a run that replaces it, when it can be made again.
    void releaseFitTrace();
    // A run of a batch: the runner on a new thread, its signals connected.
    void launch(Record parm, void (toolwithworker::RunBatch::*run)(), bool outcomeReported);
    // A frequency dialog's record for the current signal; a cancelled dialog gives
    // nothing, and any other choice starts the batch run and gives nothing.
    std::optional<Record> askFrequency(nptbdialog::FrequencySetupDialog &dialog, void (toolwithworker::RunBatch::*run)());
    // Shows a figure window under its title and keeps it in linecontainer until it goes,
    // under key (the title when none is given), in place of a window of that key.
    void keepFigure(QWidget *window, const QString &name, QString key = QString());
    void applyOutcome(const std::shared_ptr<const toolwithworker::BatchOutcome> &result);
    void applyResult(const std::shared_ptr<const toolwithworker::BatchOutcome> &result,
                     const std::shared_ptr<nanoporestore::SignalModel> &target);
    // A run's results held until the run has ended, to be asked about then (the model
    // shown was changed while it ran), with the outcome box it would have shown meanwhile.
    struct PendingRun {
        std::shared_ptr<const toolwithworker::BatchOutcome> result;
        std::shared_ptr<nanoporestore::SignalModel> target;
        std::optional<std::pair<bool, QString>> callback;
    };
    std::optional<PendingRun> pendingRun_;
    // A new model in place of the shown one: list, selection, first signal drawn.
    void showModel(std::shared_ptr<nanoporestore::SignalModel> model);
    // The result table view shows the current signal's table.
    void refreshTable();

    bool hasCurrentSignal() const;
    // Refuses, saying what is missing, when no signal of the list is the current one (none
    // selected, none left, or the one last shown deleted meanwhile).
    void requireCurrentSignal() const;
    // The pyramid of the whole trace, made once per trace.
    std::shared_ptr<trace::MinMaxPyramid> tracePyramid();
    void alert(const QString &text);
    void notice(const QString &text);

    // Undo of hand edits of steps: the state of one signal's steps.
    struct StepState {
        QString key;
        std::optional<frame::DataFrame> table;   // a copy of the signal's table
        qint64 start = 0;                        // the signal window's first sample
        std::vector<std::vector<double>> fit;    // each column of the fit trace over the window
    };
    StepState captureSteps() const;
    // text: the English text of the edit, shown translated.
    void pushStepEdit(const char *text, StepState before);
    // The undo and redo actions' texts and states, from the stack.
    void updateUndoActions();
    // The edits' texts and the actions' in the interface's current language.
    void retranslateEdits();
    void restoreSteps(const StepState &state);
    friend class StepEditCommand;
    std::unique_ptr<StepState> dragBefore_;

    QStringList lastNotes_;   // what the last run had to say beyond its tables
    // Counts the changes of the model; savedRevision_ is the count the model file (or the
    // window that handed the trace over) holds.
    quint64 revision_ = 0, savedRevision_ = 0;
    // Work behind a busy dialog going on (its nested event loop on the stack), and a close
    // or a deletion asked for meanwhile, done once it has ended.
    int busyRuns_ = 0;
    bool closeAfterWork_ = false, deleteAfterWork_ = false;
    quint64 runRevision_ = 0;   // revision_ when the last run was launched
    std::shared_ptr<trace::MinMaxPyramid> pyramid_;
    NdArray pyramidTrace_;
};

// The toolbox module's own extraction and cutting threads: one analysis or one cutting
// of a parameter record per start(); the outcome is emitted once at the end of run().
// The toolbox runs its analyses through the batch runner, not through these.
namespace nanoporepanel {

class WorkerExtraction : public QThread {
    Q_OBJECT
public:
    explicit WorkerExtraction(Record parm);
    Record parm;   // the analysis record, "data", "fs" and "unit" among its keys
    void updateprogress(int index) { emit _progress(index); }

signals:
    // Success, "Success" or the error's text, and the analysis (none on failure).
    void _triger(bool flag, const QString &message, std::shared_ptr<const velmora::stepreply::AnalysisResult> result);
    void _progress(int index);

protected:
    void run() override;
};

class WorkerCutsignal : public QThread {
    Q_OBJECT
public:
    // The record's "path", "initialTime", "data", "stepThrehold", "baseLine",
    // "fluctuation", "fs" and "is_up"; its "prepareParm" with "fs" added.
    explicit WorkerCutsignal(Record parmZip, bool savesignal = true);
    QString path;
    double initialTime = 0;
    Value data;
    double stepThrehold = 0, baseLine = 0, fluctuation = 0, fs = 0;
    bool is_up = false;
    Record prepareparm;
    bool savesignal = true;

signals:
    // [flag, the cut signals as [first, last] pairs (none on failure), message].
    void _triger(const velmora::List &outcome);

protected:
    void run() override;
};

} // namespace nanoporepanel

} // namespace velmora
