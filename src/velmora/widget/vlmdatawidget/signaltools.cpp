#include "velmora/widget/vlmdatawidget/signaltools.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "dsp/parallel.h"
#include "dsp/stop.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "velmora/widget/vlmdatawidget/releaseaside.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include "velmora/utils/vlmbase/waitDlg.h"

#include "core/logging.h"
#include "trace/minmaxpyramid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <exception>
#include <functional>
#include <utility>

VELMORA_LOGGER("velmora.widget.vlmdatawidget.signaltools")

namespace velmora {

namespace {

qint64 nonFiniteCount(const std::vector<double> &v)
{
    return std::count_if(v.begin(), v.end(), [](double x) { return !std::isfinite(x); });
}

// A preview's samples as the pyramid reads them, in place.
class PreviewBlocks : public trace::SampleBlocks {
public:
    explicit PreviewBlocks(std::shared_ptr<const std::vector<double>> samples) : samples_(std::move(samples)) {}
    size_t size() const override { return samples_->size(); }
    Reader reader() const override
    {
        return [samples = samples_](size_t first, size_t count, double *out) {
            std::copy_n(samples->data() + first, count, out);
        };
    }

private:
    std::shared_ptr<const std::vector<double>> samples_;
};

} // namespace

SignalTools::SignalTools(SampleRecordPanel *window)
    : QObject(window), w_(window), plotWidget_(window->pw)
{
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &SignalTools::finished);
    w_->pw->installEventFilter(this);
    // A preview is kept only for what it was computed from.
    connect(w_, &SampleRecordPanel::rangeChanged, this, &SignalTools::dropStalePreview);
    connect(w_, &SampleRecordPanel::edited, this, &SignalTools::dropStalePreview);
    // The preview curve is the envelope of what is in view, drawn anew as the view moves
    // or the plot takes another width.
    connect(w_->pw->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] { refreshPreview(); });
    connect(w_->pw, &QCustomPlot::afterLayout, this, [this] {
        if (preview_ && previewPyramid_ && preview_->data()->size() > 0 && previewColumns_ != w_->pw->axisRect()->width())
            QMetaObject::invokeMethod(this, [this] { refreshPreview(); }, Qt::QueuedConnection);
    });
}

SignalTools::~SignalTools()
{
    // The job holds its own channel and record; nothing of this object is read there.
    // It is stopped first: a tool may run for hours on a long trace, and the window
    // would not close before it ended.
    watcher_.disconnect();
    if (running_) {
        stop_->store(true);
        // A tool stops at its next step, within moments. A baseline fitted in one go has
        // no step to stop at and ends by itself, seconds later for a long trace: it is
        // left to end in the background (it holds only its own channel, record and flag,
        // and its result goes nowhere), where closing the window froze until its end.
        const QFuture<Outcome> job = watcher_.future();
        QDeadlineTimer deadline(250);
        while (!job.isFinished() && !deadline.hasExpired())
            QThread::msleep(2);
    }
}

// One tool dialog at a time. Asked again, the open dialog of that tool comes forward
// with its settings and its preview; another tool's dialog takes its place only when the
// user agrees, since closing it withdraws its preview and forgets its settings (a mend:
// both went without a word, also when the same tool was only asked for again).
void SignalTools::whenFree(const QMetaObject &kind, const std::function<void()> &open)
{
    if (question_) {
        question_->raise();
        return;
    }
    if (!dialog_ || !dialog_->isVisible()) {
        open();
        return;
    }
    if (dialog_->metaObject() == &kind) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    const QString text =
        tr("\"%1\" is open. Close it? Its settings and its preview are withdrawn.").arg(dialog_->windowTitle());
    const QString title = QCoreApplication::translate("SampleRecordViewer", "Notice");
    auto *box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, w_);
    box->setObjectName(QStringLiteral("closeToolQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    question_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, open] {
        question_.clear();   // answered: the box is only waiting to be deleted
        if (box->standardButton(box->clickedButton()) == QMessageBox::Yes)
            open();
    });
    box->open();
}

void SignalTools::denoise()
{
    whenFree(Denoise::staticMetaObject, [this] {
        openDialog(new Denoise(w_), [](const VlmChannel &ch, const Record &r, const Section &s) {
            return ch.rundenoise(r, s);
        });
    });
}

void SignalTools::filter()
{
    whenFree(DataFilter::staticMetaObject, [this] { openFilter(); });
}

void SignalTools::openFilter()
{
    auto *dialog = new DataFilter(w_);
    // The band edges are checked against the rate of the channel on screen: also when
    // another channel, or another rate, comes on screen while the dialog is open (the rate
    // it opened on refused edges the channel now shown takes, and let through ones it
    // cannot).
    const auto nyquist = [this, dialog] {
        try {
            if (w_->model && w_->model->currentviewchannel)
                dialog->setNyquist(w_->model->viewdata().fs() / 2);
        } catch (const Error &) {
            // no channel on screen for a moment (sweeps being replaced): the next change tells
        }
    };
    nyquist();
    if (w_->model)
        connect(w_->model.get(), &SampleRecordModel::viewchanged, dialog, nyquist);
    connect(w_, &SampleRecordPanel::edited, dialog, nyquist);
    openDialog(dialog, [](const VlmChannel &ch, const Record &r, const Section &s) { return ch.runfilter(r, s); });
}

void SignalTools::fitbaseline()
{
    whenFree(BaselineAdjust::staticMetaObject, [this] { openBaseline(); });
}

void SignalTools::openBaseline()
{
    openDialog(new BaselineAdjust(w_), [](const VlmChannel &ch, const Record &r, const Section &s) {
        auto parm = std::make_shared<Record>(r);
        std::unique_ptr<Vlmbaseline> estimator = ch.runbaselineadjust(parm, s);
        List result;
        QObject::connect(estimator.get(), &Vlmbaseline::resultsignal, estimator.get(),
                         [&result](const List &answer) { result = answer; }, Qt::DirectConnection);
        estimator->run();
        if (result.size() != 2)
            throw ValueError(QStringLiteral("the baseline fit gave no result"));
        if (!result[0].truthy())
            throw ValueError(result[1].asString());
        return std::move(result[1].array());
    }, true);
}

void SignalTools::openDialog(ToolDialog *dialog, Compute compute, bool baseline)
{
    if (dialog_ && dialog_->isVisible()) {
        // One tool at a time: the open one withdraws its preview first, whatever its
        // fields hold (a cancel of its own may have to wait for them).
        dialog_->withdraw();
    }
    kept_.reset();
    compute_ = std::move(compute);
    baseline_ = baseline;
    dialog_ = dialog;
    dialog->setWindowIcon(w_->windowIcon());
    connect(dialog, &ToolDialog::applysignal, this, &SignalTools::report);
    // The withdrawn tool's job may still run (its result is dropped when it arrives):
    // the new dialog waits for it, as an Apply reported meanwhile would close the dialog
    // having written nothing.
    if (running_)
        dialog->setBusy(true);
    dialog->show();
}

SignalTools::Section SignalTools::section() const
{
    const auto &mask = w_->model->mask;
    if (mask.first && mask.second)
        return std::pair<qint64, qint64>{*mask.first, *mask.second};
    return std::nullopt;
}

void SignalTools::report(int code, const std::optional<Record> &reported)
{
    std::optional<Record> record = reported;
    if (baseline_ && record)
        applyremove_ = record->take(QStringLiteral("applyremove"), Value(true)).truthy();
    if (code == 0) {
        // A withdrawn run stops (at its next step) instead of going on in the background,
        // where every later tool of the window waited for it.
        if (running_) {
            dropResult_ = true;
            stop_->store(true);
        }
        removePreview();
        kept_.reset();
        return;
    }
    if (running_ || !record || !w_->model || !w_->model->currentviewchannel)
        return;
    // A cursor range without samples (both cursors on one sample, or in reverse order)
    // has nothing to compute or write: the dialog says so and stays open. It gave the
    // libraries' errors, a refusal naming a negative count of samples, or an empty
    // result written as an edit, the dialog closing as if something had been applied.
    if (const Section sec = section(); record->at(QStringLiteral("index")).truthy() && sec && sec->second <= sec->first) {
        const QString text = tr("The cursor range holds no samples: nothing was computed or written.");
        w_->statusbar->showMessage(text);
        if (dialog_) {
            if (code == 1)
                dialog_->hold();   // the apply being reported stays open to show why
            dialog_->fail(text);
        }
        return;
    }
    if (code == 1) {
        removePreview();
        dropStalePreview();
        if (kept_ && kept_->record == *record) {
            // The curve, and with it the pyramid reading them, went just now: the kept
            // samples are this one's alone and move into the channel.
            std::vector<double> samples = kept_->samples.use_count() == 1 ? std::move(*kept_->samples) : *kept_->samples;
            kept_.reset();
            write(*record, std::move(samples));
            return;
        }
    }
    start(code, *record);
}

SignalTools::Source SignalTools::source() const
{
    const SampleRecordModel &m = *w_->model;
    return Source{*m.currentviewsweep, *m.currentviewchannel, m.viewdata().data(), w_->editcount(), section()};
}

bool SignalTools::shows(const Source &src) const
{
    const auto &m = w_->model;
    if (!m || !m->currentviewsweep || !m->currentviewchannel || *m->currentviewsweep != src.sweep ||
        *m->currentviewchannel != src.channel)
        return false;
    const NdArray &now = m->viewdata().data();
    return now.sharesStorageWith(src.samples) && now.size() == src.samples.size() && w_->editcount() == src.edits &&
           section() == src.section;
}

void SignalTools::dropStalePreview()
{
    if (!kept_ || shows(kept_->from))
        return;
    kept_.reset();
    removePreview();
}

// Denoising, filtering and baseline fits of a long trace take seconds (the non-local
// means much longer): every tool runs on a worker thread, with the busy bar and Cancel,
// so the window stays live meanwhile.
void SignalTools::start(int code, const Record &record)
{
    const VlmChannel channel = w_->model->viewdata();   // shares the samples
    jobCode_ = code;
    jobRecord_ = record;
    job_ = source();
    dropResult_ = false;
    running_ = true;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    if (code == 1 && dialog_)
        dialog_->hold();
    setBusy(true);
    watcher_.setFuture(QtConcurrent::run([compute = compute_, channel, record, sec = job_.section, stop = stop_,
                                          preview = code == -1]() {
        Outcome out;
        const dsp::StopScope scope(stop.get());
        try {
            out.samples = compute(channel, record, sec);
            out.ok = true;
            out.nonFinite = nonFiniteCount(out.samples);
            if (preview) {
                // Handed whole to the plot, a preview of 10^7 samples and more held the
                // window for a second and more (and every redraw after it for a tenth):
                // the curve takes the envelope of its visible samples instead.
                out.previewSamples = std::make_shared<std::vector<double>>(std::move(out.samples));
                out.pyramid = std::make_shared<trace::MinMaxPyramid>(std::make_shared<PreviewBlocks>(out.previewSamples));
                out.pyramid->buildNow();
            }
            const NdArray &a = channel.data();
            const bool inSection = record.at(QStringLiteral("index")).truthy() && sec;
            const qint64 n = qint64(a.size());
            const qint64 first = inSection ? std::clamp<qint64>(sec->first, 0, n) : 0;
            const qint64 last = inSection ? std::clamp<qint64>(sec->second, first, n) : n;
            visitDType(a.dtype(), [&](auto *tag) {
                using T = std::remove_pointer_t<decltype(tag)>;
                if constexpr (std::is_floating_point_v<T>) {
                    const T *p = a.template data<T>();
                    out.nonFiniteBefore = std::count_if(p + first, p + last, [](T v) { return !std::isfinite(v); });
                }
            });
        } catch (...) {
            out.error = whatOf(std::current_exception());
        }
        return out;
    }));
}

void SignalTools::stopRun()
{
    if (!running_)
        return;
    dropResult_ = true;
    stop_->store(true);
}

void SignalTools::waitForTool()
{
    if (!running_)
        return;
    watcher_.waitForFinished();
    if (running_)
        finished();
}

void SignalTools::finished()
{
    if (!running_)
        return;
    running_ = false;
    setBusy(false);
    Outcome out = watcher_.future().takeResult();
    const bool same = shows(job_);
    const Source from = std::exchange(job_, Source());
    if (dropResult_)
        return;
    if (!out.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(out.error));
        const QString text = tr("The tool could not run: %1").arg(out.error);
        w_->statusbar->showMessage(text);
        if (dialog_)
            dialog_->fail(text);
        return;
    }
    if (!same) {
        const QString text = tr("The channel changed while the tool ran; nothing was written.");
        w_->statusbar->showMessage(text);
        if (dialog_)
            dialog_->fail(text);
        return;
    }
    // One NaN sample spreads through a filter over the whole trace (through a smoothing
    // window over every sample it reaches): such a result would draw no curve and write a
    // trace of NaN without a word, so it is neither drawn nor written.
    if (out.nonFinite > out.nonFiniteBefore) {
        const QString text = tr("%1 samples of the result are NaN or infinite (%2 of those it replaces): nothing "
                                "was drawn or written.")
                                 .arg(out.nonFinite)
                                 .arg(out.nonFiniteBefore);
        if (jobCode_ == -1) {
            w_->statusbar->showMessage(text);
            if (dialog_)
                dialog_->fail(text);
        } else {
            refuse(text);
        }
        return;
    }
    if (jobCode_ == -1) {
        showPreview(jobRecord_, std::move(out.pyramid), from.section);
        kept_.emplace(Kept{jobRecord_, std::move(out.previewSamples), from});
        return;
    }
    if (write(jobRecord_, std::move(out.samples)) && dialog_)
        dialog_->finish();
}

void SignalTools::setBusy(bool busy)
{
    QProgressBar *bar = w_->statusbar->progressbar;
    if (busy) {
        bar->setRange(0, 0);
        bar->show();
        if (baseline_)
            w_->statusbar->showMessage(QCoreApplication::translate("SampleRecordViewer", "Runing baselineadjustting..."));
        else
            w_->statusbar->showMessage(tr("Working…"));
    } else {
        w_->endProgress();
        w_->statusbar->clearMessage();
    }
    // The trace cannot be worked on while a baseline is fitted to it. The job's own kind
    // decides: a tool opened meanwhile must neither keep the plot disabled nor enable it.
    if (busy)
        plotDisabled_ = baseline_;
    if (plotDisabled_)
        w_->centralwidget->setEnabled(!busy);
    if (!busy)
        plotDisabled_ = false;
    if (dialog_ && !busy && dialog_->busy())
        dialog_->setBusy(false);
    else if (dialog_ && busy)
        dialog_->setBusy(true);
}

void SignalTools::showPreview(const Record &record, std::shared_ptr<trace::MinMaxPyramid> pyramid, const Section &from)
{
    const VlmChannel &ch = w_->model->viewdata();
    previewFs_ = ch.fs() > 0 ? ch.fs() : 1;
    previewFirst_ = record.at(QStringLiteral("index")).truthy() && from ? from->first : 0;
    previewPyramid_ = std::move(pyramid);
    if (!preview_) {
        preview_ = w_->pw->addGraph();
        preview_->setPen(QPen(Qt::red, baseline_ ? 5 : 1));
        preview_->setName(QStringLiteral("preview"));
        // The envelope's points as they are: the plot's own sampling would take a pixel
        // whose first point is NaN for a gap and drop the rest of it (as for the trace).
        preview_->setAdaptiveSampling(false);
    }
    refreshPreview();
}

void SignalTools::refreshPreview()
{
    if (!preview_ || !previewPyramid_)
        return;
    const QCPRange r = w_->pw->xAxis->range();
    previewColumns_ = w_->pw->axisRect()->width();
    const double first = r.lower * previewFs_ - double(previewFirst_), last = r.upper * previewFs_ - double(previewFirst_);
    std::vector<double> pos, val;
    previewPyramid_->envelope(std::max(first, 0.0), std::max(last, 0.0), std::max(1, previewColumns_), pos, val);
    QVector<QCPGraphData> points(qsizetype(pos.size()));
    for (size_t i = 0; i < pos.size(); ++i)
        points[qsizetype(i)] = QCPGraphData((double(previewFirst_) + pos[i]) / previewFs_, val[i]);
    preview_->data()->set(points, true);
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

void SignalTools::removePreview()
{
    previewPyramid_.reset();
    if (!preview_)
        return;
    w_->pw->removeGraph(preview_);
    preview_ = nullptr;
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

void SignalTools::refuse(const QString &text)
{
    qCWarning(logger).noquote() << text;
    w_->statusbar->showMessage(text);
    if (dialog_) {
        dialog_->hold();   // an apply being reported stays open to show why
        dialog_->fail(text);
    }
}

bool SignalTools::write(const Record &record, std::vector<double> samples)
{
    VlmChannel &ch = w_->model->viewdata();
    const bool inSection = record.at(QStringLiteral("index")).truthy();
    const Section sec = section();
    const qint64 start = inSection && sec ? sec->first : 0;
    const qint64 count = inSection && sec ? sec->second - sec->first : qint64(ch.size());
    if (qint64(samples.size()) != count) {
        refuse(tr("The result holds %1 samples for the %2 it would replace; nothing was written.")
                   .arg(samples.size())
                   .arg(count));
        return false;
    }
    w_->prepareEdit();
    // Both loops run over all cores: on a long trace they would hold the GUI thread for
    // milliseconds each.
    constexpr size_t kGrain = 1 << 16;
    NdArray replaced;
    if (baseline_ && applyremove_) {
        // The samples less their baseline.
        const NdArray &a = ch.data();
        const size_t n = samples.size();
        visitDType(a.dtype(), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            const T *p = a.template data<T>() + start;
            dsp::parallelFor(n, kGrain, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i)
                    samples[i] = double(p[i]) - samples[i];
            });
        });
    }
    if (inSection) {
        NdArray a = ch.data();
        // Whole-number samples (raw ADC counts) take the result's fractions: the channel
        // becomes float64 first, as an expression's does. Cast into the channel's integers,
        // every result lost its fraction and a value beyond the type's range (a filter's
        // overshoot near full scale) came out wrapped or clipped.
        if (a.dtype() != DType::Float32 && a.dtype() != DType::Float64)
            a = a.astype(DType::Float64);
        visitDType(a.dtype(), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            T *p = a.template mutableData<T>() + start;
            dsp::parallelFor(samples.size(), kGrain, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i)
                    p[i] = static_cast<T>(samples[i]);
            });
        });
        ch.setData(std::move(a));
    } else {
        replaced = ch.data();
        ch.setData(NdArray::fromVector(std::move(samples)));
    }
    w_->updateplot(false);
    emit w_->edited();
    // Let go of the old samples, and of a result written into the channel, once the
    // redraw has its memory: unmapping them holds the process's memory map, and the
    // redraw's page faults would wait for it.
    releaseAside(std::make_pair(std::move(replaced), std::move(samples)));
    return true;
}

// ---- plot edits: dropped ranges and the trend line ----------------------------------

namespace {
constexpr double kGrabPixels = 8;
const QColor kRegionColor(0x2c, 0xa0, 0x2c);
} // namespace

std::pair<double, double> SignalTools::traceSpan() const
{
    const VlmChannel &ch = w_->model->viewdata();
    const qint64 n = ch.size();
    return {0.0, n < 2 ? 0.0 : double(n - 1) / ch.fs()};
}

void SignalTools::retranslate()
{
    if (dropDialog_)
        dropDialog_->setWindowTitle(tr("Wait Drop data"));
    if (auto *trend = qobject_cast<WaitDialog *>(detrendDialog_.data()))
        trend->label->setText(tr("Wait draw the trend line"));
}

void SignalTools::dropdatamultirange()
{
    if (!w_->model || !w_->model->currentviewchannel)
        return;
    if (deleting_) {
        // One delete mode at a time: the open box stays and is brought forward.
        if (dropDialog_)
            dropDialog_->raise();
        return;
    }
    deleting_ = true;
    auto *dialog = new WaitDropdata(tr("Wait Drop data"), w_);
    dropDialog_ = dialog;
    connect(dialog, &QDialog::accepted, this, &SignalTools::apply_deletion);
    connect(dialog, &QDialog::rejected, this, &SignalTools::exit_delete_mode);
    connect(dialog, &WaitDropdata::addsignal, this, [this] { add_delete_region(); });
    dialog->show();
}

void SignalTools::add_delete_region()
{
    if (!deleting_)
        return;
    const QCPRange view = w_->pw->xRange();
    Region r;
    r.lower = view.lower + view.size() / 5 * 2;
    r.upper = view.lower + view.size() / 5 * 4;
    r.lo = new QCPItemStraightLine(w_->pw);
    r.hi = new QCPItemStraightLine(w_->pw);
    r.fill = new QCPItemRect(w_->pw);
    for (QCPItemStraightLine *l : {r.lo, r.hi})
        l->setPen(QPen(kRegionColor, 5));
    QColor fill = kRegionColor;
    fill.setAlpha(50);
    r.fill->setPen(Qt::NoPen);
    r.fill->setBrush(fill);
    r.fill->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
    r.fill->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
    regions_.push_back(r);
    placeRegion(regions_.back());
}

void SignalTools::placeRegion(Region &r)
{
    const auto [t0, t1] = traceSpan();
    r.lower = std::clamp(r.lower, t0, t1);
    r.upper = std::clamp(r.upper, t0, t1);
    const double lo = std::min(r.lower, r.upper), hi = std::max(r.lower, r.upper);
    r.lo->point1->setCoords(lo, 0);
    r.lo->point2->setCoords(lo, 1);
    r.hi->point1->setCoords(hi, 0);
    r.hi->point2->setCoords(hi, 1);
    r.fill->topLeft->setCoords(lo, 0);
    r.fill->bottomRight->setCoords(hi, 1);
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<std::pair<double, double>> SignalTools::deleteRegions() const
{
    std::vector<std::pair<double, double>> out;
    for (const Region &r : regions_)
        out.emplace_back(std::min(r.lower, r.upper), std::max(r.lower, r.upper));
    return out;
}

void SignalTools::setDeleteRegion(int i, double lower, double upper)
{
    Region &r = regions_.at(size_t(i));
    r.lower = lower;
    r.upper = upper;
    placeRegion(r);
}

void SignalTools::apply_deletion()
{
    if (!deleting_)
        return;
    std::vector<std::pair<qint64, qint64>> index;
    for (const auto &[lo, hi] : deleteRegions())
        index.push_back(w_->model->gettempmask(lo, hi));
    VlmDataSweep &sweep = w_->model->viewsweep();
    // Every channel must take NaN marks, or none is cut (the sweep is never half cut). With
    // no region there is nothing to mark, and OK ends the operation as usual.
    for (const auto &[name, ch] : sweep.channelmap()) {
        const DType t = ch.data().dtype();
        if (!index.empty() && t != DType::Float32 && t != DType::Float64) {
            const QString text = tr("Ranges cannot be dropped: channel \"%1\" holds whole numbers.").arg(name);
            exit_delete_mode();
            w_->statusbar->showMessage(text);
            return;
        }
    }
    // Cut from a copy of the sweep that shares its samples; the sweep takes it once every
    // channel is cut, so a Cancel leaves the sweep as it was.
    VlmDataSweep cut = sweep;
    qint64 samples = 0;
    for (const auto &[name, ch] : sweep.channelmap())
        samples += ch.size();
    if (!w_->runEdit(samples, QCoreApplication::translate("SampleRecordPanel", "dropdata"), QCoreApplication::translate("SignalTools", "Dropping the ranges..."),
                     [&](const std::function<bool()> &) { cut.dropmanydata(index); })) {
        exit_delete_mode();
        return;
    }
    w_->prepareEdit();
    sweep = std::move(cut);
    exit_delete_mode();
    emit w_->edited();
}

void SignalTools::exit_delete_mode()
{
    deleting_ = false;
    dragged_ = -1;
    for (const Region &r : regions_)
        for (QCPAbstractItem *item : {static_cast<QCPAbstractItem *>(r.lo), static_cast<QCPAbstractItem *>(r.hi),
                                      static_cast<QCPAbstractItem *>(r.fill)})
            w_->pw->removeItem(item);
    regions_.clear();
    w_->updateplot();
    w_->updatecurosebound();
}

void SignalTools::datadetrend()
{
    if (!w_->model || !w_->model->currentviewchannel)
        return;
    if (detrendDialog_) {
        detrendDialog_->raise();
        return;
    }
    const VlmChannel &ch = w_->model->viewdata();
    if (ch.size() < 2) {
        w_->statusbar->showMessage(tr("A trend needs at least two samples."));
        return;
    }
    const auto [t0, t1] = traceSpan();
    // The line starts at the first sample and ends at the last; an end sample that is
    // NaN or infinite gives its vertex the value of the nearest finite sample (0 when
    // there is none): at a NaN sample the whole trend was NaN, no line was drawn and OK
    // turned every sample into NaN.
    const NdArray &samples = ch.data();
    const size_t n = samples.size();
    auto finiteFrom = [&](bool fromStart) {
        for (size_t k = 0; k < n; ++k) {
            const double y = samples.at(fromStart ? k : n - 1 - k);
            if (std::isfinite(y))
                return y;
        }
        return 0.0;
    };
    vertices_ = {QPointF(t0, finiteFrom(true)), QPointF(t1, finiteFrom(false))};
    trendline_ = w_->pw->addGraph();
    trendline_->setPen(QPen(QColor(Qt::red), 3));
    trendline_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, QColor(Qt::red), QColor(Qt::white), 9));
    redrawTrend();
    auto *dialog = new WaitDialog(tr("Wait draw the trend line"), w_);
    detrendDialog_ = dialog;
    connect(dialog, &WaitDialog::applysignal, this, &SignalTools::applydetrend);
    dialog->show();
}

void SignalTools::redrawTrend()
{
    if (!trendline_)
        return;
    QVector<double> x, y;
    for (const QPointF &p : vertices_) {
        x << p.x();
        y << p.y();
    }
    trendline_->setData(x, y, true);
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

namespace {

// The line through two vertices, y = m x + c.
std::pair<double, double> lineThrough(const QPointF &a, const QPointF &b)
{
    const double x0 = a.x(), x1 = b.x(), y0 = a.y(), y1 = b.y();
    double m, c;
    if (x0 != x1) {
        m = (y1 - y0) / (x1 - x0);
        c = y0 - m * x0;
    } else {
        // Both rows are (x, 1): the least-norm solution lies along (x, 1).
        const double k = (y0 + y1) / 2 / (x0 * x0 + 1);
        m = k * x0;
        c = k;
    }
    return {m, c};
}

void printLine(const std::pair<double, double> &line)
{
    logging::printLine(QStringLiteral("Line Solution is y = %1x + %2").arg(formatPyFloat(line.first), formatPyFloat(line.second)));
}

// The piecewise-linear trend at the samples' times, handed to `at` sample by sample with
// its time; the lines of the segments reached, in their order. Stops between blocks
// of samples once `stopped` says so (the lines then are not whole).
template <class At>
std::vector<std::pair<double, double>> walkTrend(const std::vector<QPointF> &v, double fs, size_t count, At at,
                                                 const std::function<bool()> &stopped = {})
{
    std::vector<std::pair<double, double>> lines{lineThrough(v[0], v[1])};
    size_t seg = 0;
    auto [m, c] = lines.back();
    constexpr size_t block = size_t(1) << 20;
    for (size_t k = 0; k < count; ++k) {
        if (stopped && k % block == 0 && stopped())
            return lines;
        const double t = double(k) / fs;
        // A sample on an inner vertex belongs to the segment on its left.
        while (seg + 2 < v.size() && t > v[seg + 1].x()) {
            ++seg;
            lines.push_back(lineThrough(v[seg], v[seg + 1]));
            std::tie(m, c) = lines.back();
        }
        at(k, m * t + c);
    }
    return lines;
}

} // namespace

std::pair<double, double> SignalTools::getlineequation(const QPointF &a, const QPointF &b)
{
    const auto line = lineThrough(a, b);
    printLine(line);
    return line;
}

std::vector<double> SignalTools::trendOf(const std::vector<QPointF> &v, double fs, size_t count)
{
    std::vector<double> trend(count);
    for (const auto &line : walkTrend(v, fs, count, [&](size_t k, double y) { trend[k] = y; }))
        printLine(line);
    return trend;
}

void SignalTools::applydetrend(bool confirmed)
{
    std::vector<QPointF> v = std::move(vertices_);
    vertices_.clear();
    dragged_ = -1;
    if (trendline_) {
        w_->pw->removeGraph(trendline_);
        trendline_ = nullptr;
        w_->pw->replot(QCustomPlot::rpQueuedReplot);
    }
    if (!confirmed || v.size() < 2)
        return;
    const auto [t0, t1] = traceSpan();
    v.front().setX(t0);
    v.back().setX(t1);
    VlmChannel &ch = w_->model->viewdata();
    const NdArray a = ch.data();   // shared, read on the work's thread
    const double fs = ch.fs();
    std::vector<double> out;
    std::vector<std::pair<double, double>> lines;
    bool whole = false;
    // The channel changes only once the whole trend is subtracted: a Cancel leaves it.
    if (!w_->runEdit(qint64(a.size()), QCoreApplication::translate("SampleRecordPanel", "Detrend"), QCoreApplication::translate("SignalTools", "Subtracting the trend..."), [&](const std::function<bool()> &stopped) {
            out.resize(a.size());
            lines = walkTrend(v, fs, a.size(), [&](size_t k, double y) { out[k] = a.at(k) - y; }, stopped);
            whole = !stopped();
        }) || !whole)
        return;
    for (const auto &line : lines)
        printLine(line);
    w_->prepareEdit();
    ch.setData(NdArray::fromVector(std::move(out)));
    w_->updateplot();
    emit w_->edited();
}

int SignalTools::handleAt(const QPointF &pixel) const
{
    int best = -1;
    double bestDistance = kGrabPixels;
    auto consider = [&](int handle, double d) {
        if (d <= bestDistance) {
            best = handle;
            bestDistance = d;
        }
    };
    for (size_t i = 0; i < regions_.size(); ++i) {
        consider(int(2 * i), std::abs(w_->pw->xAxis->coordToPixel(regions_[i].lower) - pixel.x()));
        consider(int(2 * i + 1), std::abs(w_->pw->xAxis->coordToPixel(regions_[i].upper) - pixel.x()));
    }
    const int first = int(2 * regions_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const QPointF at(w_->pw->xAxis->coordToPixel(vertices_[i].x()), w_->pw->yAxis->coordToPixel(vertices_[i].y()));
        consider(first + int(i), std::hypot(at.x() - pixel.x(), at.y() - pixel.y()));
    }
    return best;
}

void SignalTools::dragTo(int handle, const QPointF &pixel)
{
    const double x = w_->pw->xAxis->pixelToCoord(pixel.x()), y = w_->pw->yAxis->pixelToCoord(pixel.y());
    const int first = int(2 * regions_.size());
    if (handle < first) {
        Region &r = regions_[size_t(handle / 2)];
        (handle % 2 ? r.upper : r.lower) = x;
        placeRegion(r);
        return;
    }
    const size_t i = size_t(handle - first);
    const auto [t0, t1] = traceSpan();
    // Vertices keep their time order; the end vertices keep the ends of the trace.
    const double lo = i == 0 ? t0 : vertices_[i - 1].x();
    const double hi = i + 1 == vertices_.size() ? t1 : vertices_[i + 1].x();
    const bool end = i == 0 || i + 1 == vertices_.size();
    vertices_[i] = QPointF(end ? vertices_[i].x() : std::clamp(x, lo, hi), y);
    redrawTrend();
}

bool SignalTools::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != plotWidget_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        dragged_ = handleAt(e->position());
        return dragged_ >= 0;
    }
    case QEvent::MouseMove:
        if (dragged_ < 0)
            return false;
        dragTo(dragged_, static_cast<QMouseEvent *>(event)->position());
        return true;
    case QEvent::MouseButtonRelease:
        if (dragged_ < 0)
            return false;
        dragged_ = -1;
        return true;
    case QEvent::MouseButtonDblClick: {
        if (!trendline_)
            return false;
        auto *e = static_cast<QMouseEvent *>(event);
        const double x = w_->pw->xAxis->pixelToCoord(e->position().x());
        const double y = w_->pw->yAxis->pixelToCoord(e->position().y());
        const auto at = std::upper_bound(vertices_.begin(), vertices_.end(), x,
                                         [](double t, const QPointF &p) { return t < p.x(); });
        if (at == vertices_.begin() || at == vertices_.end())
            return true;
        vertices_.insert(at, QPointF(x, y));
        redrawTrend();
        return true;
    }
    default:
        return false;
    }
}

} // namespace velmora
