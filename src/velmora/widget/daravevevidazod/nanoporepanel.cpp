#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/parallel.h"
#include "dsp/stop.h"
#include "frame/ndarray.h"
#include "trace/minmaxpyramid.h"
#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/specialfig/nanoporecatalogfigure.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QThread>
#include <QTime>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(logger, "velmora.widget.daravevevidazod.nanoporepanel")

const char *const kContext = "DaraveveVidaZod";


const char *const kModelFilter = "Velmora Nanopore Model (*.vlmmd)";

} // namespace

DaraveveVidaZod::RunEnd DaraveveVidaZod::runBehindDialog(const QString &label, bool waitAfterCancel,
                                                         std::function<void(const std::atomic<bool> &stop)> work)
{
    QWidget *const parent = this;
    // The window is not closed or deleted under the dialog's loop: a close (the window
    // closed from code, QWindow::close) or a deleteLater that arrived there deleted the
    // window, the dialog on this stack with it, and the work's caller went on in freed
    // memory. Both wait until the work has ended; the save writes its file whole first.
    ++busyRuns_;
    const auto done = qScopeGuard([this] {
        if (--busyRuns_ > 0)
            return;
        if (deleteAfterWork_)
            deleteLater();
        else if (closeAfterWork_)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        closeAfterWork_ = false;
    });
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto error = std::make_shared<std::exception_ptr>();
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QProgressDialog dialog(label, DaraveveVidaZodUi::translate("DaraveveVidaZod", "Cancel"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("modelFileProgress"));
    dialog.setWindowTitle(parent->windowTitle());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(360);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&] {
        stop->store(true);
        loop.quit();
    });
    watcher.setFuture(QtConcurrent::run([stop, error, work = std::move(work)] {
        try {
            work(*stop);
        } catch (...) {
            *error = std::current_exception();
        }
    }));
    if (!watcher.isFinished()) {
        dialog.show();
        loop.exec();
    }
    if (stop->load()) {
        if (waitAfterCancel) {
            dialog.setLabelText(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Stopping..."));
            dialog.setCancelButton(nullptr);
            watcher.waitForFinished();
        }
        return RunEnd::Cancelled;
    }
    watcher.waitForFinished();
    if (*error)
        std::rethrow_exception(*error);
    return RunEnd::Finished;
}


// ---- construction -------------------------------------------------------------------------

DaraveveVidaZod::DaraveveVidaZod(QWidget *parent, std::optional<Record> infoRecord)
    : DaraveveVidaZodUi(parent, std::move(infoRecord))
{
    createtoolbaraction();
    analysisparm.reset();
    tbmodel = new nanoporestore::ManualTableStore;
    tbmodel->setParent(this);
    tableView->setModel(tbmodel);

    connect(pbt_confirm, &QPushButton::clicked, this, [this] { guard(QStringLiteral("generatesteps"), [this] { generatesteps(); }); });
    pbt_confirm->setShortcut(QKeySequence(QStringLiteral("Return")));
    connect(pbt_del, &QPushButton::clicked, this, [this] { guard(QStringLiteral("deletesignal"), [this] { deletesignal(); }); });
    pbt_del->setShortcut(QKeySequence(QStringLiteral("Del")));
    connect(pbt_reset, &QPushButton::clicked, this, [this] { guard(QStringLiteral("resetsignal"), [this] { resetsignal(); }); });
    connect(pbt_autofind, &QPushButton::clicked, this, [this](bool checked) { autostep(checked); });
    pbt_autofind->setShortcut(QKeySequence(QStringLiteral("L")));
    pbt_autofind->setEnabled(false);

    dockWidget->hide();
    dockWidget->setWindowTitle(QStringLiteral("IPYConsole"));
    connect(ipythonrestart, &QPushButton::clicked, this, [this] { restartipython(); });
    connect(ipythonrunfile, &QPushButton::clicked, this, [this] { guard(QStringLiteral("runpythonscript"), [this] { runpythonscript(); }); });
    connect(ipy_cwd, &QToolButton::clicked, this, [this] { getipyfile(); });

    // Hand edits of steps are undone and redone within the window.
    // The stack's own actions keep the prefix they were made with; these name themselves
    // anew on a switch of the language.
    QAction *undo = undoAction = new QAction(this);
    undo->setObjectName(QStringLiteral("actionUndo"));
    undo->setShortcut(QKeySequence::Undo);
    connect(undo, &QAction::triggered, &undoStack, &QUndoStack::undo);
    addAction(undo);
    QAction *redo = redoAction = new QAction(this);
    redo->setObjectName(QStringLiteral("actionRedo"));
    connect(redo, &QAction::triggered, &undoStack, &QUndoStack::redo);
    // Both keys spelled out: the platform's Redo binding already holds Ctrl+Shift+Z on
    // Linux, and the same key twice on one action is an ambiguous shortcut that never
    // fires.
    redo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    addAction(redo);
    connect(&undoStack, &QUndoStack::indexChanged, this, [this] { updateUndoActions(); });
    connect(&undoStack, &QUndoStack::cleanChanged, this, [this] { updateUndoActions(); });
    updateUndoActions();

    // A run can be stopped from beside its progress bar.
    stopButton = new QPushButton(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Cancel"), statusbar);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    stopButton->setMaximumHeight(25);
    stopButton->hide();
    statusbar->hbox->addWidget(stopButton);
    connect(stopButton, &QPushButton::clicked, this, [this] { stopbatch(); });

    connect(pbt_editermode, &QPushButton::toggled, this,
            [this] { guard(QStringLiteral("updatesteplines"), [this] { updatesteplines(); }); });

    connect(pw, &ToolboxPlot::pointDoubleClicked, this,
            [this](int index) { guard(QStringLiteral("pointdbclicked"), [this, index] { pointdbclicked(index); }); });
    connect(pw, &ToolboxPlot::lineDragStarted, this, [this](TraceLine *line) {
        for (const auto *lines : {&signaltimeline, &signalstepline})
            for (const QPointer<TraceLine> &l : *lines)
                if (l == line && signalmodel && hasCurrentSignal())
                    dragBefore_ = std::make_unique<StepState>(captureSteps());
    });
    connect(pw, &ToolboxPlot::lineDragFinished, this, [this](TraceLine *) {
        if (!dragBefore_)
            return;
        StepState before = std::move(*dragBefore_);
        dragBefore_.reset();
        pushStepEdit(QT_TRANSLATE_NOOP("DaraveveVidaZod", "Move step line"), std::move(before));
    });
}

void DaraveveVidaZod::changeEvent(QEvent *event)
{
    DaraveveVidaZodUi::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateEdits();
        // Made once with the window: named again, as the shell's own texts are.
        if (stopButton)
            stopButton->setText(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Cancel"));
        retranslateplot();
    }
}

DaraveveVidaZod::~DaraveveVidaZod()
{
    // The figure windows the toolbox opened go with it (taken out first: a window that
    // goes drops its own entry).
    const QList<QPointer<QWidget>> figures = linecontainer.values();
    linecontainer.clear();
    for (const QPointer<QWidget> &w : figures)
        delete w.data();
    // A run still going is abandoned and waited for; nothing of it comes back. A batch
    // of files drops the signals under way too (their files unwritten): finishing them
    // all first froze the application for as long as they took.
    if (pt1) {
        disconnect(pt1, nullptr, this, nullptr);
        pt1->abandon();
    }
    if (thread) {
        thread->quit();
        thread->wait();
    }
    undoStack.clear();
    clearplot();
    // The trace, its fit and the plot's data are gone once this window and its children
    // are: what malloc keeps of them is handed back to the system then, so a closed
    // toolbox does not go on holding its trace's memory.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { dsp::releaseFreeMemory(); }, Qt::QueuedConnection);
}

std::optional<std::function<void()>> DaraveveVidaZod::operation(const QString &name)
{
    auto bind = [this, &name](void (DaraveveVidaZod::*fn)()) -> std::function<void()> {
        return [this, fn, action = name] { guard(action, [this, fn] { (this->*fn)(); }); };
    };
    static const std::vector<std::pair<const char *, void (DaraveveVidaZod::*)()>> ops{
        {"loadmodel", &DaraveveVidaZod::loadmodel},
        {"savemodel", &DaraveveVidaZod::savemodel},
        {"plotrawdata", &DaraveveVidaZod::plotrawdata},
        {"plotrawdatawithfitdata", &DaraveveVidaZod::plotrawdatawithfitdata},
        {"alysisDialog", &DaraveveVidaZod::alysisDialog},
        {"entrymanualsplit", &DaraveveVidaZod::entrymanualsplit},
        {"addsignal", &DaraveveVidaZod::addsignal},
        {"resetallsignal", &DaraveveVidaZod::resetallsignal},
        {"deleteallsignal", &DaraveveVidaZod::deleteallsignal},
        {"querymarksignal", &DaraveveVidaZod::querymarksignal},
        {"unmarksignalall", &DaraveveVidaZod::unmarksignalall},
        {"exportTableResult", &DaraveveVidaZod::exportTableResult},
        {"exportmarkersignal", &DaraveveVidaZod::exportmarkersignal},
        {"exportRawData", &DaraveveVidaZod::exportRawData},
        {"deletesignal", &DaraveveVidaZod::deletesignal},
        {"startipythgon", &DaraveveVidaZod::startipythgon},
        {"buildstaticsFigure", &DaraveveVidaZod::buildstaticsFigure},
        {"allpointhist", &DaraveveVidaZod::allpointhist},
        {"signalPSD", &DaraveveVidaZod::signalPSD},
        {"stftallsignal", &DaraveveVidaZod::stftallsignal},
        {"rcplotallsignal", &DaraveveVidaZod::rcplotallsignal},
        {"superletsanalysis", &DaraveveVidaZod::superletsanalysis},
    };
    for (const auto &[opname, fn] : ops)
        if (name == QLatin1String(opname))
            return bind(fn);
    return DaraveveVidaZodUi::operation(name);
}

bool DaraveveVidaZod::guard(const QString &action, const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        const QString message = errorMessage(e);
        qCWarning(logger).noquote() << QStringLiteral("%1 failed: %2").arg(action, message);
        alert(message);
        return false;
    }
}

bool DaraveveVidaZod::confirm(const QString &title, const QString &text)
{
    return dialogs().question(this, title, text);
}

bool DaraveveVidaZod::mayDropChanges()
{
    const QString title = DaraveveVidaZodUi::translate("DaraveveVidaZod", "Close");
    const QString answers = DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes closes the toolbox without saving; No keeps it open.");
    // A close stops a run still going, and what it would have handed back is lost: that
    // is asked too, also over a model that has not changed (the run went without a word).
    if (batchRunning()) {
        QString text = DaraveveVidaZodUi::translate("DaraveveVidaZod", "A run is still going on: closing stops it, and its results are lost.");
        if (signalmodel && modelChanged())
            text += QStringLiteral("\n\n") + DaraveveVidaZodUi::translate("DaraveveVidaZod", "The model has changed since it was last saved or loaded.");
        return confirm(title, text + QStringLiteral("\n\n") + answers);
    }
    return mayDropChanges(title, answers);
}

bool DaraveveVidaZod::mayDropChanges(const QString &title, const QString &answers)
{
    // Work that was never saved is not dropped without a question.
    return !(signalmodel && modelChanged()) ||
           confirm(title, DaraveveVidaZodUi::translate("DaraveveVidaZod", "The model has changed since it was last saved or loaded.") +
                              QStringLiteral("\n\n") + answers);
}

void DaraveveVidaZod::closeEvent(QCloseEvent *event)
{
    if (busyRuns_ > 0) {
        // Closed once the work behind the busy dialog has ended (runBehindDialog).
        closeAfterWork_ = true;
        event->ignore();
        return;
    }
    if (!mayDropChanges()) {
        event->ignore();
        return;
    }
    DaraveveVidaZodUi::closeEvent(event);
}

bool DaraveveVidaZod::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete && busyRuns_ > 0) {
        // Deleted once the work behind the busy dialog has ended (runBehindDialog).
        deleteAfterWork_ = true;
        return true;
    }
    return DaraveveVidaZodUi::event(event);
}

void DaraveveVidaZod::alert(const QString &text) { dialogs().information(this, DaraveveVidaZodUi::translate("DaraveveVidaZod", "Alert"), text); }

void DaraveveVidaZod::notice(const QString &text) { dialogs().information(this, DaraveveVidaZodUi::translate("DaraveveVidaZod", "Notice"), text); }

// ---- accessors ------------------------------------------------------------------------------

const nanoporestore::SignalModel &DaraveveVidaZod::model() const
{
    if (!signalmodel)
        throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The toolbox holds no trace yet: open one from a sampled signal or load a model file."));
    return *signalmodel;
}

double DaraveveVidaZod::fs() const { return signalmodel ? signalmodel->fs().value_or(0) : 0; }

qint64 DaraveveVidaZod::traceSize() const
{
    return signalmodel && signalmodel->rawdata() ? qint64(signalmodel->rawdata()->size()) : 0;
}

double DaraveveVidaZod::traceTime(qint64 k) const { return model().timeAt(k); }

double DaraveveVidaZod::traceValue(qint64 k) const { return model().rawdata()->at(size_t(k)); }

nanoporestore::SignalArray DaraveveVidaZod::currentsignal() const
{
    requireCurrentSignal();
    return model().currentsignal();
}

bool DaraveveVidaZod::hasCurrentSignal() const
{
    return signalmodel && signalmodel->currentindex() && signalmodel->contains(*signalmodel->currentindex());
}

void DaraveveVidaZod::requireCurrentSignal() const
{
    model();
    // The model's own refusal names only the missing key ("None", "'signal0'"), which tells
    // the user nothing of what to do.
    if (!hasCurrentSignal())
        throw ValueError(signalmodel->size() == 0
                             ? DaraveveVidaZodUi::translate("DaraveveVidaZod", "There is no signal: cut one first (\"Manual\" or the model \"cutsignal\").")
                             : DaraveveVidaZodUi::translate("DaraveveVidaZod", "No signal is selected: select one in the signal list first."));
}

// ---- taking over a trace ---------------------------------------------------------------------

void DaraveveVidaZod::initdata(Record signalinfo)
{
    // The manual road of the sampled-signal window sends no file name: the item's own
    // name stands for it.
    if (!signalinfo.contains(QStringLiteral("filename")) && info && info->value(QStringLiteral("itemname")).isText())
        signalinfo.insert(QStringLiteral("filename"), info->at(QStringLiteral("itemname")));
    const QString filename = signalinfo.value(QStringLiteral("filename"), QString()).asString();
    showModel(nanoporestore::initdata(std::move(signalinfo)));
    // What was handed over is still held by the window it came from.
    savedRevision_ = revision_;
    setWindowTitle(QStringLiteral("Daraveve Vidazod    ") + filename);
}

void DaraveveVidaZod::showModel(std::shared_ptr<nanoporestore::SignalModel> m)
{
    // Manual cutting ends with the model it was cutting: its region, marks and disabled
    // list stayed over the new one.
    leaveManualMode();
    undoStack.clear();
    dragBefore_.reset();
    clearplot();
    pyramid_.reset();
    pyramidTrace_ = NdArray();
    signalmodel = std::move(m);
    auto list = std::make_unique<nanoporestore::ManualListModel>(signalmodel.get());
    listView->setModel(list.get());
    datalistmodel = std::move(list);
    connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { guard(QStringLiteral("signalviewupdate"), [this] { signalviewupdate(); }); });
    tbmodel->updatedata(std::nullopt);
    listView->setCurrentIndex(datalistmodel->index(0));
    updatestatus();
}

void DaraveveVidaZod::updatestatus()
{
    const nanoporestore::SignalModel &m = model();
    // The field is as wide as the whole model name (the shell keeps it so); shown from its
    // first letter: a field scrolled to its end shows a cut name.
    lineEdit_model->setText(m.fitmode());
    lineEdit_model->setCursorPosition(0);
    lineEdit_datasize->setText(m.dataduration());
    lineEdit_sigstatus->setText(QString::number(m.size()));
}

void DaraveveVidaZod::refreshTable()
{
    tbmodel->updatedata(hasCurrentSignal() ? signalmodel->currentTable() : std::nullopt);
}

// ---- analysis runs ------------------------------------------------------------------------------

QStringList DaraveveVidaZod::offeredModels()
{
    QStringList out;
    for (const QString &name : analysisModelNames())
        if (name == u"IDMS" || name == u"cutsignal" || stepreply::findModel(name))
            out << name;
    out.removeDuplicates();
    return out;
}

bool DaraveveVidaZod::batchRunning() const { return thread && thread->isRunning(); }

void DaraveveVidaZod::alysisDialog()
{
    if (batchRunning())
        return;
    const nanoporestore::SignalModel &m = model();
    ParamInput dialog(this, analysisparm, initlevel(), offeredModels());
    auto [accepted, parm] = dialog.getValue();
    analysisparm = parm;
    if (!accepted || !parm)
        return;
    const QString name = parm->at(QStringLiteral("model")).toString();
    // Every run replaces the results shown (an IDMS run the tables of the signals, the
    // others the signals too), and with them the hand edits and their undo steps: work
    // not saved is not dropped without the question closing the window asks. The
    // parameters just chosen stay for the next dialog.
    if (!(name == u"IDMS" && m.size() == 0) &&
        !mayDropChanges(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Analysis"),
                        DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes runs it without saving, and its results replace the ones shown; No keeps them.")))
        return;
    statusbar->progressbar->show();
    // What the runner adds to the record for its run (the trace is not kept here).
    if (name == u"cutsignal") {
        analysisparm->at(QStringLiteral("prepareParm")).record().insert(QStringLiteral("fs"), m.fs().value_or(0));
        launch(*parm, &toolwithworker::RunBatch::runcutsignal, true);
    } else if (name == u"IDMS") {
        if (m.size() == 0) {
            statusbar->progressbar->hide();
            alert(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Before IDMS, need run cutsignal first!"));
            return;
        }
        releaseFitTrace();
        launch(*parm, &toolwithworker::RunBatch::runidms, false);
    } else {
        signalmodel->setFitparm(*parm);
        analysisparm->insert(QStringLiteral("fs"), m.fs().value_or(0));
        analysisparm->insert(QStringLiteral("unit"), m.unit);
        analysisparm->insert(QStringLiteral("initialTime"), 0.0);
        releaseFitTrace();
        launch(*parm, &toolwithworker::RunBatch::runnanoporeanalysis, true);
    }
}

void DaraveveVidaZod::releaseFitTrace()
{
    // A run that replaces the fit trace does not hold its own beside the one of the
    // results it replaces: that one is let go when it can be made again (a run's, not
    // written by hand) and is made anew when it is next read, so a run that fails or is
    // stopped still leaves the results whole.
    if (const std::shared_ptr<nanoporestore::LaterFitdata> &later = signalmodel->laterFitdata())
        later->release();
}

void DaraveveVidaZod::launch(Record parm, void (toolwithworker::RunBatch::*run)(), bool outcomeReported)
{
    statusbar->progressbar->setValue(0);
    statusbar->progressbar->show();
    runRevision_ = revision_;
    auto *runner = new toolwithworker::RunBatch(signalmodel, std::move(parm));
    pt1 = runner;
    connect(runner, &toolwithworker::RunBatch::_trigger, this, &DaraveveVidaZodUi::updateprogress);
    connect(runner, &toolwithworker::RunBatch::outcome, this,
            [this](std::shared_ptr<const toolwithworker::BatchOutcome> result) { applyOutcome(result); });
    connect(runner, &toolwithworker::RunBatch::filesreport, this, &DaraveveVidaZod::batchfilesreport);
    connect(runner, &toolwithworker::RunBatch::finished, this, &DaraveveVidaZod::batchfinshed);
    if (outcomeReported)
        connect(runner, &toolwithworker::RunBatch::nanoporetriger, this, &DaraveveVidaZod::extractionCallback);
    auto *worker = new QThread;
    thread = worker;
    runner->moveToThread(worker);
    connect(worker, &QThread::started, runner, run);
    connect(worker, &QThread::finished, runner, &QObject::deleteLater);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    forbidbatchaction();
    stopButton->show();
}

void DaraveveVidaZod::applyOutcome(const std::shared_ptr<const toolwithworker::BatchOutcome> &result)
{
    auto *runner = qobject_cast<toolwithworker::RunBatch *>(sender());
    const std::shared_ptr<nanoporestore::SignalModel> target = runner ? runner->signalmodel : signalmodel;
    if (!result || !target)
        return;
    lastNotes_ = result->notes;
    // A run that found no signal (nothing detected, or a model whose results give no
    // signals) would leave an empty list in place of the signals held: the model is
    // kept as it is and the outcome says so.
    const bool replacesList = result->kind != toolwithworker::BatchOutcome::Kind::Idms;
    if (result->flag && !result->stopped && replacesList && result->signallist.empty()) {
        lastNotes_ << DaraveveVidaZodUi::translate("DaraveveVidaZod", "The run gave no signals: the signal list was kept as it was.");
        return;
    }
    // The window stays open to edits while a run goes on; a run's results used to take
    // the place of edits made meanwhile (steps confirmed or dragged, marks, signals
    // added or deleted) without a word. They are asked about, as before the run, once the
    // run has ended: a question's own event loop here would take the run's later signals
    // (its outcome box, its end) before the results were applied or dropped.
    if (result->flag && !result->stopped && target == signalmodel && revision_ != runRevision_) {
        pendingRun_ = PendingRun{result, target, std::nullopt};
        return;
    }
    applyResult(result, target);
}

void DaraveveVidaZod::applyResult(const std::shared_ptr<const toolwithworker::BatchOutcome> &result,
                                  const std::shared_ptr<nanoporestore::SignalModel> &target)
{
    result->applyTo(*target);
    // An IDMS run reports no outcome of its own (no nanoporetriger): its stop or failure
    // is said here, or Cancel ended it without a word.
    if (result->kind == toolwithworker::BatchOutcome::Kind::Idms && target == signalmodel) {
        if (result->stopped)
            statusbar->showMessage(result->message);
        else if (!result->flag)
            alert(result->message);
    }
    // A model file loaded while the run went on took the place of the model the run was
    // made for: its outcome said "Finished" with no result to be seen.
    if (result->flag && !result->stopped && target != signalmodel) {
        const QString gone = DaraveveVidaZodUi::translate("DaraveveVidaZod", "A model file was loaded while the run went on: the results of the run went with the model it replaced.");
        lastNotes_ << gone;
        if (result->kind == toolwithworker::BatchOutcome::Kind::Idms)
            statusbar->showMessage(gone);
    }
    if (!result->flag || result->stopped || target != signalmodel)
        return;
    ++revision_;
    // The tables and the fit trace the hand edits knew of are gone.
    undoStack.clear();
    if (result->kind == toolwithworker::BatchOutcome::Kind::Idms)
        guard(QStringLiteral("batchresult"), [this] {
            updatestatus();
            datalistmodel->resetmodel();
            const int row = signalmodel->currentindex() ? int(signalmodel->datalist().indexOf(*signalmodel->currentindex())) : 0;
            showSignalsAgain(std::max(row, 0));
        });
    emit batchApplied();
}

void DaraveveVidaZod::extractionCallback(bool flag, const QString &msg)
{
    if (pendingRun_) {
        pendingRun_->callback = std::make_pair(flag, msg);
        return;
    }
    statusbar->progressbar->hide();
    const bool stopped = msg == toolwithworker::RunBatch::stoppedText();
    if (stopped) {
        statusbar->showMessage(msg);
    } else if (flag) {
        // "Finished", then what the engine says beyond its tables (nothing found, events
        // left out, fits that did not converge), under the title the outcome of every run
        // has.
        alert((QStringList{DaraveveVidaZodUi::translate("DaraveveVidaZod", "Finished")} + lastNotes_).join(u'\n'));
    } else {
        alert(QCoreApplication::translate(kContext, msg.toUtf8().constData()));
    }
    if (!signalmodel)
        return;
    updatestatus();
    datalistmodel->resetmodel();
    showSignalsAgain(0);
    // Showing the first signal writes its own line in the status bar: a stop is said
    // after it, or the stop of a run over signals with results went unsaid.
    if (stopped)
        statusbar->showMessage(msg);
}

void DaraveveVidaZod::batchfinshed(bool)
{
    try {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    } catch (const std::exception &e) {
        logging::printLine(errorMessage(e));
    }
    statusbar->progressbar->hide();
    stopButton->hide();
    allowbatchaction();
    if (!pendingRun_)
        return;
    const PendingRun pending = std::move(*pendingRun_);
    pendingRun_.reset();
    if (pending.target != signalmodel ||
        confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Analysis"),
                DaraveveVidaZodUi::translate("DaraveveVidaZod", "The model was changed while the run went on.") + QStringLiteral("\n\n") +
                    DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes puts the results of the run in place of those changes; No keeps them and drops the results of the run."))) {
        applyResult(pending.result, pending.target);
    } else {
        const QString kept = DaraveveVidaZodUi::translate("DaraveveVidaZod", "The results of the run were not applied: the changes made while it ran were kept.");
        lastNotes_ << kept;
        if (pending.result->kind == toolwithworker::BatchOutcome::Kind::Idms)
            statusbar->showMessage(kept);
    }
    if (pending.callback)
        extractionCallback(pending.callback->first, pending.callback->second);
}

void DaraveveVidaZod::forbidbatchaction()
{
    for (const QString &name : batchaction)
        if (QAction *a = actioncontainer.value(name))
            a->setEnabled(false);
}

void DaraveveVidaZod::allowbatchaction()
{
    // Actions whose operation is not offered yet stay disabled.
    for (const QString &name : batchaction)
        if (QAction *a = actioncontainer.value(name)) {
            const auto row = std::find_if(toolboxActionTable().begin(), toolboxActionTable().end(),
                                           [&](const ToolboxAction &r) { return name == QLatin1String(r.obname); });
            const std::optional<std::function<void()>> fn =
                row != toolboxActionTable().end() ? operation(QLatin1String(row->operation)) : std::nullopt;
            a->setEnabled(fn && *fn);
        }
}

void DaraveveVidaZod::stopbatch()
{
    if (pt1)
        pt1->requestStop();
}

// ---- result table and exports ---------------------------------------------------------------

frame::DataFrame DaraveveVidaZod::builtresult() const
{
    if (model().resultsize() == 0)
        throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod", "No signal has a result table yet: analyse the trace or confirm the steps of a signal first."));
    return signalmodel->builtresult();
}

std::pair<frame::DataFrame, frame::DataFrame> DaraveveVidaZod::getresultsheet() const
{
    return {builtresult(), model().htinfo.value_or(frame::DataFrame())};
}

void DaraveveVidaZod::tableapply()
{
    const nanoporestore::SignalModel &m = model();
    const QString uuid = m.filename + u'_' + QTime::currentTime().toString(QStringLiteral("HHmmss"));
    auto workbook = std::make_shared<VlmTbModel>();
    const frame::DataFrame table = builtresult();
    std::optional<frame::DataFrame> header = m.htinfo;
    // A mark on a table without a "marker" column (the k-means results) adds one at its
    // end, which the header lacks: a header shorter than the table gave way to one of the
    // names alone, and the sheet lost every unit. The header takes a column for each
    // column the table has beyond it (name, "None", no unit, its type) where its own
    // columns name the table's first ones.
    if (header && header->rows() == 4 && table.cols() > header->cols()) {
        bool prefix = true;
        for (qint64 j = 0; j < header->cols() && prefix; ++j)
            prefix = header->iat(0, j).toText() == table.columns().at(j).toText();
        if (prefix) {
            const QStringList letters = nanoporestore::iter_all_strings(table.cols());
            const QStringList types = table.dtypes();
            std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
            for (qint64 j = 0; j < header->cols(); ++j)
                cols.emplace_back(header->columns().at(j), frame::ColumnInput(header->columnAt(j)));
            for (qint64 j = header->cols(); j < table.cols(); ++j)
                cols.emplace_back(frame::Scalar(letters[j]),
                                  frame::ColumnInput(QStringList{frame::NDArray::cutText(table.columns().at(j).toText(), 20),
                                                                 QStringLiteral("None"), QString(),
                                                                 frame::NDArray::cutText(types.value(j), 20)}));   // 20 code points
            header = frame::DataFrame::fromColumns(cols);
        }
    }
    VlmArray sheet(table, header ? frame::FrameInput(*header) : frame::FrameInput());
    sheet.setAttrinfo(Record{{QStringLiteral("model"), m.fitmode()},
                             {QStringLiteral("fs"), fs()},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("Range"), List{Value(0), Value(-1)}},
                             {QStringLiteral("comments"), QStringLiteral("manual analysis result")}});
    sheet.attrinfo().update(m.attrinfo);
    workbook->addsheet(QStringLiteral("result"), std::move(sheet));
    emit applytable(workbook, uuid, info.value_or(Record()));
}

void DaraveveVidaZod::buildstaticsFigure()
{
    if (!signalmodel || signalmodel->size() == 0)
        return;
    const frame::DataFrame table = builtresult();
    // The summary draws the events' "Current" against their "Time"; the tables of
    // k-means name their levels "Current0", "Current1", ..., and the figure was refused
    // with the bare "'Current'".
    for (const char *column : {"Current", "Time"})
        if (!table.contains(frame::Scalar(column)))
            throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod",
                                                          "The summary figure draws the columns \"Current\" and \"Time\" of the result tables, and the tables of %1 have no \"%2\": nothing was drawn.")
                                 .arg(signalmodel->fitmode(), QLatin1String(column)));
    // A drawing that fails leaves no window.
    auto window = std::make_unique<specialfig::VerovudaVuvo>();
    window->plotTable(table);
    const QString name = QStringLiteral("infofig_%1").arg(visualization::figureNumber(window.get()));
    window->info = Record{{QStringLiteral("itemname"), name}};
    connect(window.get(), &vlmfig::FigureDocument::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    keepFigure(window.release(), name);
}

void DaraveveVidaZod::allpointhist()
{
    // Without a trace there are no samples: said as the other actions say it (the
    // action did nothing visible).
    (void)model();
    // The current signal in signal mode, the whole trace in the other modes.
    if (workmodel == u"signalmode")
        requireCurrentSignal();
    const std::optional<NdArray> &trace = signalmodel->rawdata();
    const std::optional<NdArray> source = workmodel == u"signalmode" ? std::optional(signalmodel->currentrawdata()) : trace;
    // The samples are gathered as doubles behind a busy dialog with Cancel, a stretch at a
    // time: the copy of 10^8 samples held the window for 0.7 s, and a second copy into the
    // figure (the samples were handed over by value) for 0.5 s more. The figure is made on
    // the window's thread from the samples gathered, moved into it.
    std::vector<double> samples;
    if (source) {
        const NdArray &values = *source;
        const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Computing the histogram..."), true,
                                           [&](const std::atomic<bool> &stop) {
                                               if (values.ndim() != 1) {
                                                   samples = values.toDoubleVector();
                                                   return;
                                               }
                                               constexpr long long kStretch = 1LL << 20;
                                               const auto n = static_cast<long long>(values.size());
                                               samples.reserve(size_t(n));
                                               for (long long at = 0; at < n && !stop.load(); at += kStretch) {
                                                   const std::vector<double> part =
                                                       values.slice(at, std::min(n, at + kStretch)).toDoubleVector();
                                                   samples.insert(samples.end(), part.begin(), part.end());
                                               }
                                           });
        if (end == RunEnd::Cancelled) {
            statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The histogram was stopped."));
            return;
        }
    }
    std::unique_ptr<vlmfig::FigureDocument> made = visualization::figattrsnew().make(QStringLiteral("1DHist"));
    auto *hist = dynamic_cast<vlmfig::HistoChart *>(made.get());
    if (!hist)
        throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The histogram figure is not available."));
    hist->plotsingle(std::move(samples), QStringLiteral("current"), signalmodel->unit, QStringLiteral("#1f77b4ff"));
    const QString name = QStringLiteral("infofig_%1").arg(visualization::figureNumber(hist));
    hist->info = Record{{QStringLiteral("itemname"), name}};
    connect(hist, &vlmfig::FigureDocument::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    made.release();
    keepFigure(hist, name);
}

void DaraveveVidaZod::exportTableResult()
{
    if (!signalmodel)
        return;
    nptbdialog::ExportTableDialog dialog(this, workfolder);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return;
    if (parm->at(QStringLiteral("target")).toString() == u"app") {
        tableapply();
    } else {
        // Behind a busy dialog with Cancel: the table of 10^5 result rows took 2.5 s to
        // an ".xlsx" with the window frozen. A Cancel before the file takes the old one's
        // place writes no file; one that came after counts as finished.
        nanoporestore::WriteReport report;
        const nanoporestore::SignalModel &model = *signalmodel;
        const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Exporting the result table..."), true,
                                           [&](const std::atomic<bool> &stop) {
                                               const dsp::StopScope scope(&stop);
                                               report = model.exportTable(*parm);
                                           });
        if (end == RunEnd::Cancelled && report.written.isEmpty()) {
            statusbar->showMessage(
                DaraveveVidaZodUi::translate("DaraveveVidaZod", "The result table export was stopped. No file was written."));
            return;
        }
        // An export that wrote nothing says why, not that it finished.
        if (report.written.isEmpty()) {
            statusbar->showMessage(report.message);
            alert(report.message);
            return;
        }
    }
    statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "export Table Result Finished!"));
}

void DaraveveVidaZod::exportRawData()
{
    if (!signalmodel)
        return;
    nptbdialog::ExportRawdataDialog dialog(this, workfolder);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return;
    // Behind a busy dialog with Cancel: the windows of long signals took seconds to
    // gather and write (10^7 samples to a ".csv" 4.4 s) with the window frozen. A Cancel
    // ends the export before its next file, the files written kept whole.
    nanoporestore::WriteReport report;
    const nanoporestore::SignalModel &model = *signalmodel;
    const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Exporting the raw data..."), true,
                                       [&](const std::atomic<bool> &stop) {
                                           const dsp::StopScope scope(&stop);
                                           report = model.exportRawdata(*parm);
                                       });
    if (report.stopped || (end == RunEnd::Cancelled && report.written.isEmpty())) {
        statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The raw data export was stopped. %1 file(s) were written.")
                                   .arg(report.written.size()));
        return;
    }
    // An export that wrote nothing says why, not that it finished.
    if (report.written.isEmpty()) {
        statusbar->showMessage(report.message);
        alert(report.message);
        return;
    }
    statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "exportRawData Finished!"));
}

// ---- signal list editing -------------------------------------------------------------------------

void DaraveveVidaZod::selectRow(int row)
{
    if (!datalistmodel || datalistmodel->rowCount() == 0) {
        clearplot();
        tbmodel->updatedata(std::nullopt);
        return;
    }
    row = std::clamp(row, 0, datalistmodel->rowCount() - 1);
    {
        const QSignalBlocker quiet(listView->selectionModel());
        listView->setCurrentIndex(datalistmodel->index(row));
    }
    listView->viewport()->update();
    signalviewupdate();
}

std::pair<double, double> DaraveveVidaZod::getmask() const
{
    if (!lr)
        throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod", "There is no region to cut: switch on \"Manual\" first."));
    return lr->getRegion();
}

void DaraveveVidaZod::addsignal()
{
    model();
    const auto [lower, upper] = getmask();
    auto record = std::make_shared<nanoporestore::SignalRecord>();
    record->startindex = qint64(std::trunc(lower * fs()));
    record->stopindex = qint64(std::trunc(upper * fs()));
    record->name = 0;
    const QString key = signalmodel->addsignal(record);
    ++revision_;
    datalistmodel->resetmodel();
    updatestatus();
    // Outside manual cutting there are no marks to add to.
    if (s1)
        addsigmarker(key, lr->getRegion());
}

void DaraveveVidaZod::deletesignal()
{
    model();
    if (!hasCurrentSignal()) {
        statusbar->showMessage(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Select a signal to delete."));
        return;
    }
    const QString key = *signalmodel->currentindex();
    if (!confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "del signal"),
                 DaraveveVidaZodUi::translate("DaraveveVidaZod", "Deleting removes the signal %1 and its result table. This cannot be undone.").arg(key) +
                     QStringLiteral("\n\n") +
                     DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes deletes it; No keeps it.")))
        return;
    const int row = int(signalmodel->datalist().indexOf(key));
    signalmodel->deletesignal();
    ++revision_;
    undoStack.clear();
    datalistmodel->resetmodel();
    updatestatus();
    // The next signal (or the one before the last) is shown, not the deleted one; in the
    // other views the result table no longer shows the deleted signal's table.
    if (workmodel == u"signalmode")
        selectRow(row);
    else
        refreshTable();
    // While cutting by hand the deleted signal's mark goes from the trace (it stayed).
    redrawSignalMarks();
}

void DaraveveVidaZod::resetsignal()
{
    const nanoporestore::SignalModel &m = model();
    if (!hasCurrentSignal())
        return;
    // A reset cannot be undone, so it asks first as ResetAll and deleting do; nothing is
    // asked when there is nothing to lose (no table, or results the reset leaves alone).
    const QString key = *m.currentindex();
    if (m.currentsignal().signal() && m.fitmode() != u"singleStepAdept2" &&
        !confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Reset"),
                 DaraveveVidaZodUi::translate("DaraveveVidaZod", "Reset clears the result table of the signal %1 and its fit. This cannot be undone.").arg(key) +
                     QStringLiteral("\n\n") +
                     DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes clears them; No keeps them.")))
        return;
    // No pyramid may read the fit trace while it is written.
    clearplot();
    signalmodel->resetsignal();
    ++revision_;
    undoStack.clear();
    const int row = int(signalmodel->datalist().indexOf(*signalmodel->currentindex()));
    datalistmodel->resetmodel();
    selectRow(row);
    updatestatus();
}

void DaraveveVidaZod::resetallsignal()
{
    const nanoporestore::SignalModel &m = model();
    const QStringList keys = m.datalist();
    const bool results = std::any_of(keys.begin(), keys.end(), [&m](const QString &k) { return bool(m.at(k).signal()); });
    if (results &&
        !confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "ResetAll"),
                 DaraveveVidaZodUi::translate("DaraveveVidaZod", "ResetAll clears the result table of every signal and the fit. This cannot be undone.") +
                     QStringLiteral("\n\n") +
                     DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes clears them; No keeps them.")))
        return;
    clearplot();
    signalmodel->resetyallsignal();
    ++revision_;
    undoStack.clear();
    const int row = hasCurrentSignal() ? int(signalmodel->datalist().indexOf(*signalmodel->currentindex())) : 0;
    datalistmodel->resetmodel();
    selectRow(row);
    updatestatus();
}

void DaraveveVidaZod::deleteallsignal()
{
    if (model().size() > 0 &&
        !confirm(DaraveveVidaZodUi::translate("DaraveveVidaZod", "ClearAll"),
                 DaraveveVidaZodUi::translate("DaraveveVidaZod", "ClearAll removes every signal and its result table. This cannot be undone.") +
                     QStringLiteral("\n\n") +
                     DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes removes them; No keeps them.")))
        return;
    const std::optional<std::pair<double, double>> region =
        workmodel == u"manualmode" && lr ? std::optional(lr->getRegion()) : std::nullopt;
    clearplot();
    signalmodel->clear();
    ++revision_;
    signalmodel->resetfitdata();
    undoStack.clear();
    datalistmodel->resetmodel();
    tbmodel->updatedata(std::nullopt);
    updatestatus();
    // While cutting by hand the trace and its region stay on view: the plot was left empty
    // with "Manual" on, and signals were still cut from the region no longer drawn.
    if (region)
        drawManualView(region);
}

// ---- the model file --------------------------------------------------------------------------------

void DaraveveVidaZod::savemodel()
{
    // Without a trace there is nothing to save, and that is said as the other actions
    // say it, before any file dialog: the action did nothing visible.
    (void)model();
    const QString chosen = dialogs().getSaveFileName(this, translate("ManualAnalysis", "Save Model"),
                                                     savefilename.value_or(QString()), QString::fromLatin1(kModelFilter));
    savefilename = chosen;
    if (chosen.isEmpty()) {
        savefilename.reset();
        return;
    }
    // The writer reads a copy (its arrays shared, not copied), so a run's result applied
    // meanwhile cannot change what it reads; the dialog blocks the window's own edits,
    // and a Cancel waits for the writer to stop. The copy holds records of its own: an
    // IDMS run's tables go into the signals' records, which the writer used to read while
    // they were replaced.
    bool written = false;
    const quint64 revision = revision_;
    auto copy = std::make_shared<nanoporestore::SignalModel>(*signalmodel);
    for (const QString &key : copy->datalist())
        copy->set(key, nanoporestore::SignalArray(std::make_shared<nanoporestore::SignalRecord>(*copy->at(key).data())));
    const std::shared_ptr<const nanoporestore::SignalModel> model = std::move(copy);
    const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Saving the model file..."), true,
                                       [model, chosen, &written](const std::atomic<bool> &stop) { written = model->savemodelv2(chosen, &stop); });
    if (end == RunEnd::Cancelled || !written) {
        qCInfo(logger).noquote() << QStringLiteral("the save of the model file %1 was cancelled; the file was not written").arg(chosen);
        return;
    }
    // What changed while the file was written (a run's result) is not in it.
    savedRevision_ = revision;
    notice(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Model save finished!"));
    updatewindowTitle();
}

void DaraveveVidaZod::loadmodel()
{
    logging::printLine(QStringLiteral("Loading"));
    const QString path = dialogs().getOpenFileName(this, translate("Nanopore Analysis", "Open Model"), QString(),
                                                   QString::fromLatin1(kModelFilter));
    if (path.isEmpty())
        return;
    // The file's model takes the place of the open one: work not saved is not dropped
    // without the question closing the window asks.
    const QString title = DaraveveVidaZodUi::translate("DaraveveVidaZod", "Open Model");
    const QString answers = DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes opens the file without saving; No keeps the model as it is.");
    if (batchRunning()) {
        // A run still going works on the model the file's takes the place of, and what it
        // would hand back is lost: asked too over a model that has not changed (its
        // results went with the replaced model without a question).
        QString text = DaraveveVidaZodUi::translate("DaraveveVidaZod", "A run is still going on: opening a model file stops it, and its results are lost.");
        if (signalmodel && modelChanged())
            text += QStringLiteral("\n\n") + DaraveveVidaZodUi::translate("DaraveveVidaZod", "The model has changed since it was last saved or loaded.");
        if (!confirm(title, text + QStringLiteral("\n\n") + answers))
            return;
    } else if (!mayDropChanges(title, answers)) {
        return;
    }
    loadmodelfile(path);
}

void DaraveveVidaZod::loadmodelfile(const QString &path)
{
    // The file is read aside, off the GUI thread: a refused or damaged file, or a Cancel,
    // leaves the open model as it was (a cancelled read runs out and is dropped).
    auto result = std::make_shared<nanoporestore::ModelFileResult>();
    const quint64 revision = revision_;
    const RunEnd end = runBehindDialog(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Loading the model file..."), false,
                                       [result, path](const std::atomic<bool> &) { *result = nanoporestore::readModelFile(path); });
    if (end == RunEnd::Cancelled) {
        qCInfo(logger).noquote() << QStringLiteral("the load of the model file %1 was cancelled").arg(path);
        return;
    }
    const nanoporestore::ModelFileResult read = *result;
    if (!read.model) {
        if (read.noVersion) {
            logging::printLine(QStringLiteral("old model"));
            notice(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Model version < 2.3.0. Pleause use the previous toolbox. "));
        } else {
            alert(read.message);
        }
        qCWarning(logger).noquote() << QStringLiteral("the model file %1 was not loaded: %2").arg(path, read.message);
        return;
    }
    // The window stays open to edits and to a run's results while the file is read: a
    // model changed meanwhile is asked about again, as before the read (the results of a
    // run that ended during the read were dropped without a word).
    if (revision_ != revision &&
        !mayDropChanges(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Open Model"),
                        DaraveveVidaZodUi::translate("DaraveveVidaZod", "Yes opens the file without saving; No keeps the model as it is.")))
        return;
    logging::printLine(QStringLiteral("Modle version:") + read.version);
    // A run still going worked for the model replaced now: it is stopped (the question
    // said so), only once the file's model is there to take its place, so that a
    // cancelled or refused read leaves the run going.
    if (batchRunning())
        stopbatch();
    showModel(read.model);
    savedRevision_ = revision_;
    savefilename = path;
    workfolder = QFileInfo(path).absolutePath();
    updatewindowTitle();
    notice(DaraveveVidaZodUi::translate("DaraveveVidaZod", "Model Load succeed!"));
}

// ---- the pyramid of the whole trace ----------------------------------------------------------------

std::shared_ptr<trace::MinMaxPyramid> DaraveveVidaZod::tracePyramid()
{
    const nanoporestore::SignalModel &m = model();
    if (!m.rawdata())
        throw ValueError(DaraveveVidaZodUi::translate("DaraveveVidaZod", "The toolbox holds no trace yet: open one from a sampled signal or load a model file."));
    if (!pyramid_ || !pyramidTrace_.sharesStorageWith(*m.rawdata())) {
        pyramidTrace_ = *m.rawdata();
        pyramid_ = std::make_shared<trace::MinMaxPyramid>(pyramidTrace_);
        pyramid_->build();
    }
    return pyramid_;
}

// ---- the module's extraction and cutting threads ---------------------------------------------

namespace nanoporepanel {

WorkerExtraction::WorkerExtraction(Record record) : parm(std::move(record))
{
    qRegisterMetaType<std::shared_ptr<const stepreply::AnalysisResult>>(
        "std::shared_ptr<const velmora::stepreply::AnalysisResult>");
}

void WorkerExtraction::run()
{
    bool flag = false;
    QString message;
    std::shared_ptr<const stepreply::AnalysisResult> result;
    try {
        stepreply::SignalExtraction engine(parm);
        engine.setProgressCallback([this](int index) { updateprogress(index); });
        result = std::make_shared<const stepreply::AnalysisResult>(engine.runanalysis());
        message = QStringLiteral("Success");
        flag = true;
    } catch (const std::exception &e) {
        message = errorMessage(e);
        qCWarning(logger).noquote() << message;
    }
    emit _triger(flag, message, result);
}

WorkerCutsignal::WorkerCutsignal(Record parmZip, bool save) : savesignal(save)
{
    path = parmZip.at(QStringLiteral("path")).toString();
    initialTime = parmZip.at(QStringLiteral("initialTime")).toDouble();
    data = parmZip.at(QStringLiteral("data"));
    stepThrehold = parmZip.at(QStringLiteral("stepThrehold")).toDouble();
    baseLine = parmZip.at(QStringLiteral("baseLine")).toDouble();
    fluctuation = parmZip.at(QStringLiteral("fluctuation")).toDouble();
    fs = parmZip.at(QStringLiteral("fs")).toDouble();
    is_up = parmZip.at(QStringLiteral("is_up")).truthy();
    prepareparm = parmZip.at(QStringLiteral("prepareParm")).toRecord();
    prepareparm.insert(QStringLiteral("fs"), fs);
}

void WorkerCutsignal::run()
{
    List outcome;
    try {
        const NumArray &samples = data.toArray();
        const stepreply::CutResult cut = stepreply::cutsignal(path, initialTime, samples, stepThrehold, baseLine,
                                                              fluctuation, qint64(std::llround(fs)), is_up,
                                                              &prepareparm, savesignal);
        List pairs;
        for (const auto &[first, last] : cut.signalindex)
            pairs.push_back(List{Value(first), Value(last)});
        outcome = List{Value(cut.ok), Value(pairs), Value(QStringLiteral("Success"))};
    } catch (const std::exception &e) {
        const QString message = errorMessage(e);
        logging::printLine(message);
        qCWarning(logger).noquote() << message;
        outcome = List{Value(false), Value(), Value(message)};
    }
    emit _triger(outcome);
}

} // namespace nanoporepanel

} // namespace velmora
