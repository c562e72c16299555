#pragma once
// The conditioning tools of the sampled-signal window: a non-modal tool dialog beside
// the window, its previews drawn over the trace, withdrawn or written into the channel.
//
// - Preview (-1) computes the tool over the cursor range or the whole channel and draws
//   the result as a red curve; the channel is not touched. The record and result are
//   kept, so an apply with an equal record writes the kept result without computing
//   again; any other apply computes anew.
// - Apply (1) writes the result into the samples of the cursor range, or replaces the
//   whole channel, redraws without auto-scaling and reports the edit (edited()).
// - Cancel (0) withdraws the preview; the trace is exactly as before.
// - The tool runs on a worker thread with the status bar's progress bar busy; the
//   dialog waits meanwhile (Cancel stays live and drops the result when it arrives).
//   A tool that fails, or a channel that changed while it ran, writes nothing and the
//   dialog shows why.
// - A baseline fit compares and computes its record without "applyremove", which
//   only decides whether the baseline is subtracted or kept when applied.
//
// GUI thread only.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCPGraph;

namespace velmora {

class SampleRecordPanel;

class SignalTools : public QObject {
    Q_OBJECT
public:
    using Section = std::optional<std::pair<qint64, qint64>>;
    // A tool: the new samples of the channel (the section when "index" is true).
    using Compute = std::function<std::vector<double>(const VlmChannel &, const Record &, const Section &)>;

    explicit SignalTools(SampleRecordPanel *window);
    ~SignalTools() override;

    // Opens the denoise dialog (a new one each time).
    void denoise();
    // Opens the filter dialog (a new one each time; a closed one stays a child).
    void filter();
    // Opens the baseline-fit dialog: the fitted baseline is previewed, then subtracted
    // from the samples or put in their place.
    void fitbaseline();

    // The dialog of the tool open now, if any.
    ToolDialog *dialog() const { return dialog_; }
    QCPGraph *previewCurve() const { return preview_; }
    bool running() const { return running_; }
    // Waits for a running tool and delivers its result (tests).
    void waitForTool();

    // The handler of the dialog's reports.
    void report(int code, const std::optional<Record> &record);

private:
    struct Outcome {
        bool ok = false;
        std::vector<double> samples;
        QString error;
    };
    void openDialog(ToolDialog *dialog, Compute compute, bool baseline = false);
    void start(int code, const Record &record);
    void finished();
    void showPreview(const Record &record, const std::vector<double> &samples);
    void write(const Record &record, std::vector<double> samples);
    void removePreview();
    Section section() const;
    bool sameSource() const;
    void setBusy(bool busy);

    SampleRecordPanel *w_;
    QPointer<ToolDialog> dialog_;
    Compute compute_;
    bool baseline_ = false;      // the tool gives a baseline
    bool applyremove_ = true;    // a baseline is subtracted (else it replaces the samples)
    QCPGraph *preview_ = nullptr;
    std::optional<std::pair<Record, std::vector<double>>> kept_;

    QFutureWatcher<Outcome> watcher_;
    bool running_ = false;
    bool dropResult_ = false;
    int jobCode_ = 0;
    Record jobRecord_;
    Section jobSection_;
    QString jobSweep_, jobChannel_;
    NdArray jobSamples_;
};

} // namespace velmora
