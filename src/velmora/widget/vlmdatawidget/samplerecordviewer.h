#pragma once
// The sampled-signal document window (velmora.widget.vlmdatawidget.samplerecordviewer):
// SampleRecordPanel with the window's own operations, as a document window of the
// main window's document area.
//
// - open() makes the window of a "sampleData" item, puts it into the document area
//   through the window registry and binds the project item itself.
// - Sign reversal is an operation of its own; the conditioning tools, the expressions,
//   the analyses (the IV curve, the spectrum, the all-point histogram, the superlet
//   map, sent through psdsignal and sigVisualanalysis) and the transfers are
//   SignalTools' and SignalTransfer's; the hand-off to the toolbox is enabled while
//   something receives manualSignal.
// - Event extraction ("Nanopore", docs/extraction.md): the parameter dialog, then a
//   worker thread on a copy of the samples; the event table goes out through
//   extrateSignal, cut events to a folder or through manualSignal.
//
// GUI thread only.
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include <functional>

// ---- event extraction ----
#include "velmora/widget/vlmdatawidget/workerextraction.h"
#include <QPointer>
class QToolButton;

namespace velmora {

class SignalTools;
class SignalTransfer;
class VLMModel;
class WindowRegistry;

class SampleRecordViewer : public SampleRecordPanel, public DocumentWindow {
    Q_OBJECT
public:
    SampleRecordViewer(const ItemPath &path, QWidget *parent = nullptr, const QString &skin = QString());

    // Opens the window of the sampled-signal item at path in registry's area; changed
    // runs after every edit the window makes to the item. TypeError when the item is
    // not a sampled-signal file, KeyError when there is none, ValueError when a channel
    // has no valid sampling rate (no window stays open then).
    static SampleRecordViewer *open(WindowRegistry &registry, VLMModel &project, const ItemPath &path, QWidget *parent,
                                    const QString &skin, std::function<void()> changed);

    // The analysis parameters of the last extraction (none yet).
    std::optional<Record> tempparm;
    bool deleting_mode = false;

    // Negates every sample of the channel on screen and redraws.
    void signalreverse();
    // Offers every action of the action table, in its order, in the plot's context menu.
    void custommenuaction();

    // ---- DocumentWindow ----
    QString widgettype() const override { return widgettypeName(); }
    ItemPath itemPath() const override { return info; }
    void setItemPath(const ItemPath &path) override;
    void activateWindow() override;
    void closeWindow(bool withoutConfirm = false) override;

    // ---- conditioning tools (denoise, filter, baseline fit, dropped ranges, detrend) ----
    SignalTools *signaltools = nullptr;

    // ---- expressions, joined sweeps, table / MATLAB / sound transfer ----
    SignalTransfer *signaltransfer = nullptr;

    // ---- event extraction ----
    ~SampleRecordViewer() override;
    // The time range of the latest run in seconds: the cursors, or (0, -1) for the
    // whole trace.
    std::pair<Value, Value> range{Value(0), Value(-1)};
    // The latest extraction run (null when none runs or it has ended).
    QPointer<WorkerExtraction> signalextraction;
    // Stops the running extraction or cut; shown beside the progress bar while an
    // extraction runs, alone while a cut runs.
    QToolButton *cancelbutton = nullptr;
    // "Nanopore": the parameter dialog, then the run it asks for.
    void openParmDialog();
    void runsignalExtraction(bool flag, std::optional<Record> parm);
    // Starts the engine on a complete run record (samples, rate, unit included).
    void startExtraction(Record run, NdArray samples, std::optional<stepreply::TraceScan> scan);
    void updateprogress(int index);
    void extractionCallback(bool flag, const QString &msg, velmora::TableResult results);
    void cancelExtraction();
    // An information box of the runs ("extractionNotice"), opened beside the window.
    void showNotice(const QString &title, const QString &text);
    // The models the window runs: those of the engine's model table, then "cutsignal".
    static QStringList runnableModels();
    // "cutsignal": the latest cutting run, its folder question (the folder dialog; a
    // test stands in for it) and its result.
    QPointer<WorkerCutsignal> signalcutting;
    std::function<QString()> chooseCutFolder;
    void cutcallback(bool flag, const QStringList &written, const QString &msg);
    // Starts a cutting worker whose result slot is connected, with the Cancel button.
    void startCutting(WorkerCutsignal *cutter);
    // Hand-off to the nanopore toolbox through manualSignal: the samples between the
    // cursors with no event marked, or ("manual") with the events cut from them. The
    // model "manual" is offered only while something receives manualSignal.
    void transtomanual();
    void manualcallback(bool flag, const QStringList &written, const QString &msg);
    bool manualReceived() const;
    // Whether closing the window (quitting: ending the program) would lose a run still
    // going: an extraction, a "manual" cut, and when quitting a cut into files too (a
    // window's close leaves that one to go on); a transfer's run, a tool's Apply.
    bool runLostByClose(bool quitting = false) const;
    // Asks first while such a run goes on ("closeRunQuestion"): No keeps the window and
    // its run, false; Yes stops the run (nothing of it comes back), true.
    bool mayStopRun(bool quitting = false);

signals:
    // (result name, workbook, project folder of the item shown), on the GUI thread.
    void extrateSignal(const QString &uuid, velmora::TableResult results, const QString &folder);
    // (signal record, the item's locator), on the GUI thread.
    void manualSignal(const velmora::Record &signal, const velmora::Record &info);

protected:
    std::optional<std::function<void()>> operation(const QString &name) override;
    void retranslate() override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    void closeEvent(QCloseEvent *event) override;
    std::optional<int> progressStillShown() const override;

private:
    // Set while the project closes the window (its item or the project goes): the caller
    // asked already where a run would be lost.
    bool closingByProject_ = false;
    // The parts of runLostByClose: an extraction, a cut (into files only when quitting).
    bool extractionLostByClose() const;
    bool cuttingLostByClose(bool quitting) const;
    // Enables "daravevevidazod " exactly while something receives manualSignal.
    void followManualReceiver();
    void showCancelButton();
};

} // namespace velmora
