#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmmodel.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"
#include "velmora/widget/windowregistry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

// ---- event extraction ----
#include "core/logging.h"
#include "core/pyformat.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/toolwidget/paraminput.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>
#include <QFileDialog>
#include <QMessageBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace velmora {

namespace {

// Whether a channel of whole numbers holds a sample whose negative its type cannot hold:
// any sample above zero of an unsigned type or of a bool channel (true, read as 1), the
// smallest value of a signed one.
bool negationWraps(const NdArray &a)
{
    bool wraps = false;
    visitDType(a.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (std::is_integral_v<T>) {
            const T *p = a.template data<T>();
            const size_t n = a.size();
            for (size_t k = 0; k < n && !wraps; ++k)
                wraps = std::is_unsigned_v<T> ? p[k] != 0 : p[k] == std::numeric_limits<T>::min();
        }
    });
    return wraps;
}

// The negated samples in a new array of the same element type; empty when stopped.
// Whole numbers whose negatives their type cannot hold become float64 first, as a
// tool's result makes them: negated in their own type, raw counts of an unsigned
// channel wrapped round (1 became 65535), a signed channel's smallest value stayed
// as it was, and a bool channel kept every sample while the item was marked changed.
NdArray negated(const NdArray &a, const std::function<bool()> &stopped)
{
    NdArray out = negationWraps(a) ? a.astype(DType::Float64) : a.copy();
    bool whole = true;
    visitDType(out.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (!std::is_same_v<T, bool>) {
            T *p = out.template mutableData<T>();
            constexpr size_t step = size_t(1) << 20;
            for (size_t i = 0, n = out.size(); i < n && whole; i += step) {
                if (stopped()) {
                    whole = false;
                    break;
                }
                for (size_t k = i, e = std::min(n, i + step); k < e; ++k)
                    p[k] = T(-p[k]);
            }
        }
    });
    return whole ? out : NdArray();
}

} // namespace

SampleRecordViewer::SampleRecordViewer(const ItemPath &path, QWidget *parent, const QString &skin)
    : SampleRecordPanel(parent, skin)
{
    info = path;
    setWindowTitle(path.item);
    signaltools = new SignalTools(this);
    signaltransfer = new SignalTransfer(this);
    createtoolbaraction();
    custommenuaction();
    followManualReceiver();
}

void SampleRecordViewer::custommenuaction()
{
    // A right-click on the plot showed nothing: the actions were on the tool bars only.
    pw->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pw, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("plotContextMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const SampleAction *row : actions)
            if (QAction *a = actioncontainer.value(QString::fromLatin1(row->obname)))
                menu->addAction(a);
        menu->popup(pw->mapToGlobal(at));
    });
}

void SampleRecordViewer::followManualReceiver()
{
    // The hand-off to the toolbox is offered while something takes it.
    if (QAction *a = actioncontainer.value(QStringLiteral("actiontomanul")))
        a->setEnabled(manualReceived());
}

void SampleRecordViewer::connectNotify(const QMetaMethod &signal)
{
    SampleRecordPanel::connectNotify(signal);
    if (signal == QMetaMethod::fromSignal(&SampleRecordViewer::manualSignal))
        followManualReceiver();
}

void SampleRecordViewer::disconnectNotify(const QMetaMethod &signal)
{
    SampleRecordPanel::disconnectNotify(signal);
    // A receiver that goes away disconnects with an invalid method.
    if (!signal.isValid() || signal == QMetaMethod::fromSignal(&SampleRecordViewer::manualSignal))
        QMetaObject::invokeMethod(this, [this] { followManualReceiver(); }, Qt::QueuedConnection);
}

SampleRecordViewer *SampleRecordViewer::open(WindowRegistry &registry, VLMModel &project, const ItemPath &path,
                                             QWidget *parent, const QString &skin, std::function<void()> changed)
{
    const ProjectItem item = project.getitem(path.toLocator());
    const auto *data = std::get_if<std::shared_ptr<VlmDataItem>>(&item);
    auto samples = data ? std::dynamic_pointer_cast<VlmSamData>(*data) : nullptr;
    if (!samples)
        throw TypeError(QStringLiteral("%1 is not a sampled-signal file").arg(describe(path)));
    auto *window = new SampleRecordViewer(path, parent, skin);
    if (changed)
        connect(window, &SampleRecordPanel::edited, window, [changed = std::move(changed)] { changed(); });
    QMdiSubWindow *sub = registry.open(window, window);
    sub->setWindowIcon(window->windowIcon());
    sub->resize(window->size());
    try {
        window->setmodel(std::move(samples));
    } catch (...) {
        // No half-bound window stays behind; the caller reports the error.
        closeWindowNow(window);
        throw;
    }
    return window;
}

std::optional<std::function<void()>> SampleRecordViewer::operation(const QString &name)
{
    if (name == u"signalreverse")
        return [this] { signalreverse(); };
    // Conditioning tools.
    if (name == u"denoise")
        return [this] { signaltools->denoise(); };
    if (name == u"filter")
        return [this] { signaltools->filter(); };
    if (name == u"fitbaseline")
        return [this] { signaltools->fitbaseline(); };
    if (name == u"dropdatamultirange")
        return [this] { signaltools->dropdatamultirange(); };
    if (name == u"datadetrend")
        return [this] { signaltools->datadetrend(); };
    // Expressions, joined sweeps and what leaves the window.
    if (name == u"dataeval")
        return [this] { signaltransfer->dataeval(); };
    if (name == u"concatsweep")
        return [this] { signaltransfer->concatsweep(); };
    if (name == u"transtotable")
        return [this] { signaltransfer->transtotable(); };
    if (name == u"exportdata")
        return [this] { signaltransfer->exportdata(); };
    if (name == u"tomusic")
        return [this] { signaltransfer->tomusic(); };
    if (name == u"ivcurve")
        return [this] { signaltransfer->ivcurve(); };
    if (name == u"allpointhist")
        return [this] { signaltransfer->allpointhist(); };
    if (name == u"signalpsd")
        return [this] { signaltransfer->signalpsd(); };
    if (name == u"superlesTimeFreq")
        return [this] { signaltransfer->superlesTimeFreq(); };
    if (name == u"transtomanual")
        return [this] { transtomanual(); };
    if (name == u"openParmDialog")
        return [this] { openParmDialog(); };
    if (name == u"transtomanual")
        return [this] { transtomanual(); };
    return SampleRecordPanel::operation(name);
}

void SampleRecordViewer::signalreverse()
{
    if (!model || !model->currentviewchannel)
        return;
    VlmChannel &ch = model->viewdata();
    const NdArray samples = ch.data();   // shared, read on the work's thread
    NdArray out;
    if (!runEdit(qint64(samples.size()), QCoreApplication::translate("SampleRecordPanel", "Reverse"),
                 QCoreApplication::translate("SampleRecordViewer", "Reversing the sign of the samples..."),
                 [&](const std::function<bool()> &stopped) { out = negated(samples, stopped); }))
        return;
    prepareEdit();
    ch.setData(std::move(out));
    updateplot();
    emit edited();
}

// ---- event extraction ----

namespace {
QString trv(const char *text) { return QCoreApplication::translate("SampleRecordViewer", text); }
} // namespace

SampleRecordViewer::~SampleRecordViewer()
{
    // A run still going ends on its own and deletes its worker; nothing of it comes back.
    if (signalextraction) {
        disconnect(signalextraction, nullptr, this, nullptr);
        signalextraction->cancel();
    }
    // A cut into files goes on (its files are its result); the events of a "manual" cut
    // would reach nobody, so it stops.
    if (signalcutting) {
        disconnect(signalcutting, nullptr, this, nullptr);
        if (!signalcutting->savesignal)
            signalcutting->cancel();
    }
}

QStringList SampleRecordViewer::runnableModels()
{
    QStringList out;
    for (const QString &name : analysisModelNames())
        if (stepreply::findModel(name))
            out << name;
    out << QStringLiteral("cutsignal");
    return out;
}

void SampleRecordViewer::openParmDialog()
{
    if (!model || !model->currentviewchannel)
        return;
    if (signalextraction || signalcutting) {
        statusbar->showMessage(trv("A signal extraction is running; cancel it or wait for its result."));
        return;
    }
    std::optional<std::pair<double, double>> levels;
    // Hidden lines (a channel without a finite sample) hold no level of this channel.
    if (baselinecurose && levelcurose && baselinecurose->isVisible())
        levels = std::make_pair(baselinecurose->value(), levelcurose->value());
    QStringList offered = runnableModels();
    if (manualReceived())
        offered << QStringLiteral("manual");
    ParamInput dialog(this, tempparm, levels, offered);
    auto [flag, parm] = dialog.getValue();
    runsignalExtraction(flag, std::move(parm));
}

void SampleRecordViewer::runsignalExtraction(bool flag, std::optional<Record> parm)
{
    tempparm = parm;
    if (!flag || !parm || !model || !model->currentviewchannel)
        return;
    Record run = *parm;
    const bool incursor = run.at("dataspan").toBool();
    NdArray samples;
    if (incursor && cv1 && cv2) {
        model->updatemask(cv1->value(), cv2->value());
        range = {Value(cv1->value()), Value(cv2->value())};
        run.insert("initialTime", cv1->value() * 1000.0);
        samples = model->maskdata();
    } else {
        range = {Value(0), Value(-1)};
        run.insert("initialTime", 0.0);
        samples = model->viewdata().data();
    }
    // The engine takes the rate as a whole number of hertz.
    const double fs = model->fs();
    if (fs == std::floor(fs))
        run.insert("fs", qint64(fs));
    else
        run.insert("fs", fs);
    run.insert("unit", model->viewdata().unit());
    const bool cuts = run.at("model").toString() == u"manual" || run.at("model").toString() == u"cutsignal";
    // The worker's own copy for the cutting routines; an extraction reads the samples
    // in place, their storage read-only from now on. Later edits of the channel do not
    // reach the run either way.
    if (cuts)
        run.insert("data", ownSamples(samples));

    if (run.at("model").toString() == u"manual") {
        run.insert("path", QString());
        auto *cutter = new WorkerCutsignal(std::move(run), false);
        signalcutting = cutter;
        connect(cutter, &WorkerCutsignal::_triger, this, &SampleRecordViewer::manualcallback, Qt::QueuedConnection);
        startCutting(cutter);
        return;
    }
    if (run.at("model").toString() == u"cutsignal") {
        const QString folder = chooseCutFolder ? chooseCutFolder() : QFileDialog::getExistingDirectory(this);
        if (folder.isEmpty())
            return;
        run.insert("path", folder);
        auto *cutter = new WorkerCutsignal(std::move(run), true);
        signalcutting = cutter;
        connect(cutter, &WorkerCutsignal::_triger, this, &SampleRecordViewer::cutcallback, Qt::QueuedConnection);
        startCutting(cutter);
        return;
    }
    // Samples that are not finite are spread over the whole trace by the pre-processing:
    // the user hears of them, and where they are, before the run and may stop there.
    // The run reads the float32 and float64 samples scanned here, and takes this scan.
    std::optional<stepreply::TraceScan> scan;
    if (samples.dtype() == DType::Float32)
        scan = stepreply::scanTrace(samples.span<float>());
    else if (samples.dtype() == DType::Float64)
        scan = stepreply::scanTrace(samples.span<double>());
    if (scan && scan->nonFinite > 0) {
        auto *box = new QMessageBox(
            QMessageBox::Question, trv("Notice"),
            stepreply::nonFiniteSamplesText(*scan, fs, run.at("initialTime").toDouble()) + u'\n'
                + trv("The pre-processing spreads them over the trace, so events may not be found. Analyse the "
                      "trace all the same?"),
            QMessageBox::Yes | QMessageBox::No, this);
        box->setObjectName("nonFiniteQuestion");
        box->setAttribute(Qt::WA_DeleteOnClose);
        auto pending = std::make_shared<std::pair<Record, NdArray>>(std::move(run), runSamples(samples));
        connect(box, &QMessageBox::finished, this, [this, box, pending, scan] {
            if (box->standardButton(box->clickedButton()) == QMessageBox::Yes)
                startExtraction(std::move(pending->first), std::move(pending->second), scan);
        });
        box->open();
        return;
    }
    startExtraction(std::move(run), runSamples(samples), std::move(scan));
}

void SampleRecordViewer::startCutting(WorkerCutsignal *cutter)
{
    connect(cutter, &QThread::finished, cutter, &QObject::deleteLater);
    // The program does not end under a running cut: it stops before its next file (it
    // waited for every file, minutes for a long trace of many events).
    connect(qApp, &QCoreApplication::aboutToQuit, cutter, [cutter] {
        cutter->cancel();
        cutter->wait();
    });
    // A cut shows no progress bar, but it can be cancelled: it had no Cancel, while
    // "Nanopore" asked to cancel it.
    showCancelButton();
    cutter->start();
    statusbar->showMessage(trv("In progress ..."));
}

void SampleRecordViewer::showCancelButton()
{
    if (!cancelbutton) {
        cancelbutton = new QToolButton(statusbar);
        cancelbutton->setObjectName("cancelbutton");
        cancelbutton->setText(trv("Cancel"));
        cancelbutton->setToolTip(trv("Stop the signal extraction"));
        statusbar->addPermanentWidget(cancelbutton);
        connect(cancelbutton, &QToolButton::clicked, this, &SampleRecordViewer::cancelExtraction);
    }
    cancelbutton->show();
}

void SampleRecordViewer::startExtraction(Record run, NdArray samples, std::optional<stepreply::TraceScan> scan)
{
    auto *worker = new WorkerExtraction(std::move(run), std::move(samples));
    worker->scan = std::move(scan);
    signalextraction = worker;
    connect(worker, &WorkerExtraction::_progress, this, &SampleRecordViewer::updateprogress, Qt::QueuedConnection);
    connect(worker, &WorkerExtraction::_triger, this, &SampleRecordViewer::extractionCallback, Qt::QueuedConnection);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The program does not end under a running engine.
    connect(qApp, &QCoreApplication::aboutToQuit, worker, [worker] {
        worker->cancel();
        worker->wait();
    });
    // A new run's bar starts empty: left at the last run's end it would read as done.
    statusbar->progressbar->setValue(0);
    statusbar->progressbar->show();
    showCancelButton();
    worker->start();
    statusbar->showMessage(trv("In progress ..."));
}

void SampleRecordViewer::updateprogress(int index) { statusbar->updateprogress(index); }

void SampleRecordViewer::retranslate()
{
    SampleRecordPanel::retranslate();
    if (cancelbutton) {
        cancelbutton->setText(trv("Cancel"));
        cancelbutton->setToolTip(trv("Stop the signal extraction"));
    }
    signaltools->retranslate();
    signaltransfer->retranslate();
}

void SampleRecordViewer::cancelExtraction()
{
    if (signalextraction) {
        signalextraction->cancel();
        statusbar->showMessage(trv("Cancelling the signal extraction ..."));
    }
    if (signalcutting) {
        signalcutting->cancel();
        statusbar->showMessage(trv("Cancelling the signal cutting ..."));
    }
}

void SampleRecordViewer::showNotice(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setObjectName("extractionNotice");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SampleRecordViewer::extractionCallback(bool flag, const QString &msg, TableResult results)
{
    if (sender() && sender() != signalextraction.data())
        return;
    // Cancel pressed after the worker had sent its result (still queued here): the run
    // ends as a cancelled one, as the status bar said it would.
    const bool cancelled = signalextraction && signalextraction->cancelRequested();
    signalextraction = nullptr;
    endProgress();
    if (cancelbutton)
        cancelbutton->hide();
    auto notice = [this](const QString &title, const QString &text) { showNotice(title, text); };
    if (flag && results && !cancelled) {
        const QString uuid = QStringLiteral("Rof%1_%2").arg(windowTitle(), QTime::currentTime().toString("HHmmss"));
        const QString filename = model ? model->model->fileinfo().value("filename").asString() : QString();
        const QString comments = QStringLiteral("%1_Sweep%2_Channel%3_Range%4-%5 s")
                                     .arg(filename, model ? model->currentviewsweep.value_or(QString()) : QString(),
                                          model ? model->currentviewchannel.value_or(QString()) : QString(),
                                          range.first.repr(), range.second.repr());
        Record label{{"filename", filename}, {"comments", comments}, {"Range", List{range.first, range.second}}};
        results->at(QStringLiteral("result")).setAttrinfo(label);
        const bool found = results->at(QStringLiteral("result")).rowcount() > 0;
        emit extrateSignal(uuid, results, info.folder);
        // The worker's text is translated already: "Success" and what the run says
        // beyond its table, or why it found nothing.
        notice(trv("Notice"), msg);
        statusbar->showMessage(found ? trv("Signal extraction finished!..Idle...")
                                     : trv("Signal extraction found no events!..Idle..."));
    } else if (cancelled || msg == WorkerExtraction::cancelledText()) {
        statusbar->showMessage(WorkerExtraction::cancelledText());
    } else {
        notice(trv("Alert"), msg);
        statusbar->showMessage(trv("Signal extraction failed!..Idle..."));
    }
}

void SampleRecordViewer::cutcallback(bool flag, const QStringList &, const QString &msg)
{
    if (sender() && sender() != signalcutting.data())
        return;
    signalcutting = nullptr;
    if (cancelbutton)
        cancelbutton->hide();
    // A cancelled cut ends in the status bar alone, as a cancelled extraction does; the
    // files written before it stay.
    if (!flag && msg == WorkerCutsignal::cancelledText()) {
        statusbar->showMessage(msg);
        return;
    }
    showNotice(flag ? trv("Notice") : trv("Alert"), msg);
    statusbar->showMessage(flag ? trv("Signal Cutting finished!..Idle...") : trv("Signal Cutting failed!..Idle..."));
}

bool SampleRecordViewer::manualReceived() const
{
    static const QMetaMethod manual = QMetaMethod::fromSignal(&SampleRecordViewer::manualSignal);
    return isSignalConnected(manual);
}

void SampleRecordViewer::transtomanual()
{
    if (!model || !model->currentviewchannel || !cv1 || !cv2)
        return;
    model->updatemask(cv1->value(), cv2->value());
    const QString filename = model->model->fileinfo().value("filename").asString();
    const QString sweep = model->currentviewsweep.value_or(QString());
    const QString channel = model->currentviewchannel.value_or(QString());
    Record source{{"filename", filename},
                  {"comments", QStringLiteral("%1_%2_%3_Range%4-%5 s")
                                   .arg(filename, sweep, channel, formatPyFixed(cv1->value(), 3),
                                        formatPyFixed(cv2->value(), 3))},
                  {"Range", List{Value(cv1->value()), Value(cv2->value())}}};
    Record signal{{"signal", List{}},
                  {"rawdata", Value()},
                  {"unit", model->viewdata().unit()},
                  {"fs", model->fs()},
                  {"attrinfo", source},
                  {"filename", QStringLiteral("%1_%2_%3").arg(info.item, currentview.first.value_or(QString()),
                                                              currentview.second.value_or(QString()))}};
    // Moved in: an entry of a braced list is copied, which held the window for a copy of
    // every sample of the range more (0.15 s for 5·10^7).
    signal.insert(QStringLiteral("rawdata"), Value(ownSamples(model->maskdata())));
    emit manualSignal(signal, info.toLocator());
}

void SampleRecordViewer::manualcallback(bool flag, const QStringList &, const QString &msg)
{
    auto *cutter = qobject_cast<WorkerCutsignal *>(sender());
    if (cutter && cutter != signalcutting.data())
        return;
    signalcutting = nullptr;
    if (cancelbutton)
        cancelbutton->hide();
    // A cancel that came after the cut had sent its events hands nothing over either.
    if ((!flag && msg == WorkerCutsignal::cancelledText()) || (cutter && cutter->cancelRequested())) {
        statusbar->showMessage(WorkerCutsignal::cancelledText());
        return;
    }
    if (!flag || !cutter || !model || !model->currentviewchannel) {
        statusbar->showMessage(trv("Signal Cutting failed!..Idle..."));
        return;
    }
    List events;
    for (const auto &[first, last] : cutter->signalindex)
        events.push_back(List{Value(first), Value(last)});
    // The samples go with the rate and unit of the channel they were cut from, which the
    // run kept: read from the channel on screen when the result arrives, they took those
    // of a channel the user had switched to meanwhile (another rate put every event of the
    // toolbox at other times).
    Record signal{{"signal", events},
                  {"rawdata", Value()},
                  {"unit", cutter->parm.value("unit", model->viewdata().unit())},
                  {"fs", Value(cutter->parm.value("fs", model->fs()).toDouble())}};
    // The run's samples are moved over (nothing reads them once its result is in): read
    // out and listed in a braced list, they were copied twice on the window's thread.
    signal.insert(QStringLiteral("rawdata"), cutter->parm.take(QStringLiteral("data")));
    emit manualSignal(signal, info.toLocator());
    statusbar->showMessage(trv("Start manual analysis!..Idle..."));
    // The events about samples that are no numbers are not cut: the hand-over went on
    // without a word over a list that missed them.
    if (!cutter->nonFiniteNote.isEmpty())
        showNotice(trv("Notice"), cutter->nonFiniteNote);
}

void SampleRecordViewer::setItemPath(const ItemPath &path)
{
    info = path.itemOnly();
    retitleWindow(this, info);
}

void SampleRecordViewer::activateWindow() { raiseWindow(this); }

void SampleRecordViewer::closeWindow(bool)
{
    // The item or the project goes: the run goes with the window without a question here
    // (New, Open and the program's end ask before, mayStopRun).
    QPointer<SampleRecordViewer> self(this);
    closingByProject_ = true;
    closeWindowNow(this);
    if (self)
        closingByProject_ = false;
}

bool SampleRecordViewer::extractionLostByClose() const
{
    return signalextraction && !signalextraction->cancelRequested();
}

bool SampleRecordViewer::cuttingLostByClose(bool quitting) const
{
    return signalcutting && !signalcutting->cancelRequested() && (quitting || !signalcutting->savesignal);
}

bool SampleRecordViewer::runLostByClose(bool quitting) const
{
    if (extractionLostByClose() || cuttingLostByClose(quitting))
        return true;
    // So are a transfer's run and a tool's Apply: they take seconds over a long recording
    // (a spectrum or a sound of 10^8 samples 7 to 9 s, a LOWESS denoise far longer).
    return (signaltransfer && signaltransfer->runWanted()) || (signaltools && signaltools->applyRunning());
}

std::optional<int> SampleRecordViewer::progressStillShown() const
{
    if (signalextraction)
        return 100;
    if ((signaltransfer && signaltransfer->running()) || (signaltools && signaltools->running()))
        return 0;
    return std::nullopt;
}

bool SampleRecordViewer::mayStopRun(bool quitting)
{
    if (!runLostByClose(quitting))
        return true;
    // As the toolbox asks when it is closed under a run: the window's close dropped the
    // run without a word, its result lost.
    const bool extracting = extractionLostByClose();
    const bool cutting = cuttingLostByClose(quitting);
    QString text;
    if (extracting)
        text = trv("A signal extraction is still going on: closing stops it, and its results are lost.");
    else if (cutting && signalcutting->savesignal)
        text = trv("A signal cutting is still going on: closing stops it before its next file; the files written "
                   "stay.");
    else if (cutting)
        text = trv("A signal cutting is still going on: closing stops it, and its results are lost.");
    else
        text = trv("A computation of this window is still going on: closing stops it, and its result is lost.");
    text += QStringLiteral("\n\n") + trv("Yes stops the run and closes the window; No keeps it open.");
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    QMessageBox box(QMessageBox::Question, trv("Close"), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("closeRunQuestion"));
    box.setDefaultButton(QMessageBox::No);
    QPointer<SampleRecordViewer> self(this);
    // A transfer's result waits for the answer: Yes drops it with the run, as the
    // question says, where a short run's figure or file came while the window closed.
    if (signaltransfer)
        signaltransfer->holdResult(true);
    const int answer = box.exec();
    if (!self)
        return false;
    if (answer != QMessageBox::Yes) {
        if (signaltransfer)
            signaltransfer->holdResult(false);
        return false;
    }
    // Stopped as Cancel stops it: the run ends within moments and reports nothing but
    // its end, and the program waits for that when it quits.
    if (signalextraction)
        signalextraction->cancel();
    if (signalcutting && (quitting || !signalcutting->savesignal))
        signalcutting->cancel();
    if (signaltransfer) {
        signaltransfer->cancel();
        signaltransfer->holdResult(false);
    }
    if (signaltools && signaltools->applyRunning())
        signaltools->stopRun();
    if (extracting || cutting)
        statusbar->showMessage(trv("Cancelling the signal extraction ..."));
    return true;
}

void SampleRecordViewer::closeEvent(QCloseEvent *event)
{
    if (!closingByProject_ && !mayStopRun()) {
        event->ignore();
        return;
    }
    SampleRecordPanel::closeEvent(event);
}

} // namespace velmora
