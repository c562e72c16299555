#pragma once
// The conditioning tools of the sampled-signal window: a non-modal tool dialog beside
// the window, its previews drawn over the trace, withdrawn or written into the channel.
//
// - Preview (-1) computes the tool over the cursor range or the whole channel and draws
//   the result as a red curve (the envelope of its visible samples, from a min/max
//   pyramid of the result); the channel is not touched. The record and result are
//   kept, so an apply with an equal record writes the kept result without computing
//   again; any other apply computes anew. A kept preview belongs to the channel, its
//   samples and the cursor range it was computed from: when any of them changes
//   (another sweep or channel, an edit, a cursor moved) it is dropped with its curve.
// - A result is written only when it has exactly as many samples as the range or the
//   channel it replaces; otherwise nothing changes and the dialog says why.
// - Apply (1) writes the result into the samples of the cursor range, or replaces the
//   whole channel, redraws without auto-scaling and reports the edit (edited()).
// - Cancel (0) withdraws the preview; the trace is exactly as before.
// - The tool runs on a worker thread with the status bar's progress bar busy; the
//   dialog waits meanwhile (Cancel stays live and drops the result when it arrives).
//   During a baseline fit the status reads "Runing baselineadjustting..." and the
//   window's central widget (the plot) is disabled.
//   A tool that fails, or a channel that changed while it ran, writes nothing and the
//   dialog shows why.
// - A baseline fit compares and computes its record without "applyremove", which
//   only decides whether the baseline is subtracted or kept when applied.
//
// Two plot edits work the same way, with a small box beside the window that ends them:
// - Dropping ranges: "Add Data Range" lays a green region (two edges dragged with the
//   mouse, bounded to the trace) over the view; OK cuts every region's samples out of
//   every channel of the sweep (all ranges against the positions before the cut),
//   Cancel removes the regions. A sweep with a channel that cannot hold NaN (whole
//   numbers) is refused before anything changes.
// - Detrend: a red polyline from the first to the last sample; its vertices are dragged
//   (never past their neighbours) and a double-click adds one. OK subtracts the
//   piecewise-linear trend from the channel; Cancel removes the line.
// Both report the edit (edited()) and redraw.
//
// GUI thread only.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QPointF>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCPGraph;
namespace velmora::trace {
class MinMaxPyramid;
}
class QCPItemRect;
class QCPItemStraightLine;
class QMessageBox;
class QMouseEvent;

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

    // Starts the delete mode: a WaitDropdata box, regions added on its request.
    void dropdatamultirange();
    void add_delete_region();
    void apply_deletion();
    void exit_delete_mode();
    bool deleting_mode() const { return deleting_; }
    // The regions' edges (lower, upper) in seconds, in the order of adding.
    std::vector<std::pair<double, double>> deleteRegions() const;
    void setDeleteRegion(int i, double lower, double upper);
    WaitDropdata *dropDialog() const { return dropDialog_; }

    // Lays the trend line over the trace and opens its box.
    void datadetrend();
    void applydetrend(bool confirmed);
    // The trend line's vertices (time, value), in time order; empty when none is drawn.
    const std::vector<QPointF> &trendVertices() const { return vertices_; }
    QCPGraph *trendline() const { return trendline_; }
    QDialog *detrendDialog() const { return detrendDialog_; }
    // The line y = m x + c through two vertices (least squares: equal times give the
    // solution of least norm); prints "Line Solution is y = {m}x + {c}".
    static std::pair<double, double> getlineequation(const QPointF &a, const QPointF &b);
    // The trend of vertices at the given sample times (times ascending).
    static std::vector<double> trendOf(const std::vector<QPointF> &vertices, double fs, size_t count);

    // The dialog of the tool open now, if any.
    ToolDialog *dialog() const { return dialog_; }
    QCPGraph *previewCurve() const { return preview_; }
    bool running() const { return running_; }
    // An Apply is running whose result is still to be written (not withdrawn).
    bool applyRunning() const { return running_ && !dropResult_ && jobCode_ == 1; }
    // Withdraws the running job as Cancel does: it stops at its next step, nothing is
    // written.
    void stopRun();
    // Waits for a running tool and delivers its result (tests).
    void waitForTool();

    // The texts of the boxes it opened, in the language now installed.
    void retranslate();

    // The handler of the dialog's reports.
    void report(int code, const std::optional<Record> &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Region {
        QCPItemStraightLine *lo, *hi;
        QCPItemRect *fill;
        double lower, upper;
    };
    void placeRegion(Region &r);
    void redrawTrend();
    // Index of the handle (region edge 2 i / 2 i + 1, or vertex) under a pixel, or -1.
    int handleAt(const QPointF &pixel) const;
    void dragTo(int handle, const QPointF &pixel);
    std::pair<double, double> traceSpan() const;

    struct Outcome {
        bool ok = false;
        std::vector<double> samples;
        // A preview's samples (moved out of samples) and their min/max pyramid, built on
        // the worker: the curve draws the envelope of its visible part, as the trace does.
        std::shared_ptr<std::vector<double>> previewSamples;
        std::shared_ptr<trace::MinMaxPyramid> pyramid;
        QString error;
        // Samples that are not finite in the result and in the samples it replaces.
        qint64 nonFinite = 0, nonFiniteBefore = 0;
    };
    // What a result was computed from: the channel on screen, its samples (and the
    // edits made to them since) and the cursor range.
    struct Source {
        QString sweep, channel;
        NdArray samples;
        quint64 edits = 0;
        Section section;
    };
    struct Kept {
        Record record;
        std::shared_ptr<std::vector<double>> samples;
        Source from;
    };

    // Runs open when no other tool's dialog is open, or once the user agreed to close it;
    // brings the open dialog forward when it is of kind.
    void whenFree(const QMetaObject &kind, const std::function<void()> &open);
    void openFilter();
    void openBaseline();
    void openDialog(ToolDialog *dialog, Compute compute, bool baseline = false);
    void start(int code, const Record &record);
    void finished();
    void showPreview(const Record &record, std::shared_ptr<trace::MinMaxPyramid> pyramid, const Section &from);
    // Draws the envelope of the preview's visible samples at the plot's pixel columns.
    void refreshPreview();
    // Writes samples into the channel; false (nothing written, the dialog told why) when
    // they are not as many as the samples they replace.
    bool write(const Record &record, std::vector<double> samples);
    void removePreview();
    Section section() const;
    Source source() const;
    // The view still shows the channel, samples and cursor range src was read from.
    bool shows(const Source &src) const;
    // Drops a kept preview, and its curve, that no longer belongs to the view.
    void dropStalePreview();
    void refuse(const QString &text);
    void setBusy(bool busy);

    SampleRecordPanel *w_;
    // The plot whose mouse events the filter takes; compared by address only, since
    // events still arrive while the window is being destroyed.
    const QObject *plotWidget_ = nullptr;
    QPointer<ToolDialog> dialog_;
    QPointer<QMessageBox> question_;   // whether to close the open tool's dialog
    Compute compute_;
    bool baseline_ = false;      // the tool gives a baseline
    bool plotDisabled_ = false;  // the running job (a baseline fit) disabled the plot
    bool applyremove_ = true;    // a baseline is subtracted (else it replaces the samples)
    QCPGraph *preview_ = nullptr;
    std::shared_ptr<trace::MinMaxPyramid> previewPyramid_;
    qint64 previewFirst_ = 0;    // the channel's sample of the preview's first sample
    double previewFs_ = 1;
    int previewColumns_ = 0;     // the plot's pixel columns when the curve was drawn
    std::optional<Kept> kept_;

    bool deleting_ = false;
    std::vector<Region> regions_;
    QPointer<WaitDropdata> dropDialog_;
    std::vector<QPointF> vertices_;
    QCPGraph *trendline_ = nullptr;
    QPointer<QDialog> detrendDialog_;
    int dragged_ = -1;

    QFutureWatcher<Outcome> watcher_;
    bool running_ = false;
    bool dropResult_ = false;
    // Set to stop the running job (withdrawn, or the window closing).
    std::shared_ptr<std::atomic<bool>> stop_;
    int jobCode_ = 0;
    Record jobRecord_;
    Source job_;
};

} // namespace velmora
