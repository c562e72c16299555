#include "velmora/widget/vlmdatawidget/signaltools.h"

#include "core/errors.h"
#include "velmora/apps/preprocessing/baseline.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <exception>

namespace velmora {

namespace {

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

SignalTools::SignalTools(SampleRecordPanel *window)
    : QObject(window), w_(window)
{
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &SignalTools::finished);
}

SignalTools::~SignalTools()
{
    // The job holds its own channel and record; nothing of this object is read there.
    watcher_.disconnect();
    watcher_.waitForFinished();
}

void SignalTools::denoise()
{
    openDialog(new Denoise(w_), [](const VlmChannel &ch, const Record &r, const Section &s) {
        return ch.rundenoise(r, s);
    });
}

void SignalTools::filter()
{
    auto *dialog = new DataFilter(w_);
    if (w_->model && w_->model->currentviewchannel)
        dialog->setNyquist(w_->model->viewdata().fs() / 2);
    openDialog(dialog, [](const VlmChannel &ch, const Record &r, const Section &s) { return ch.runfilter(r, s); });
}

void SignalTools::fitbaseline()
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
        // One tool at a time: the open one withdraws its preview first.
        dialog_->reject();
    }
    kept_.reset();
    compute_ = std::move(compute);
    baseline_ = baseline;
    dialog_ = dialog;
    dialog->setWindowIcon(w_->windowIcon());
    connect(dialog, &ToolDialog::applysignal, this, &SignalTools::report);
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
        if (running_)
            dropResult_ = true;
        removePreview();
        kept_.reset();
        return;
    }
    if (running_ || !record || !w_->model || !w_->model->currentviewchannel)
        return;
    if (code == 1) {
        removePreview();
        if (kept_ && kept_->first == *record) {
            std::vector<double> samples = std::move(kept_->second);
            kept_.reset();
            write(*record, std::move(samples));
            return;
        }
    }
    start(code, *record);
}

void SignalTools::start(int code, const Record &record)
{
    const VlmChannel channel = w_->model->viewdata();   // shares the samples
    jobCode_ = code;
    jobRecord_ = record;
    jobSection_ = section();
    jobSweep_ = *w_->model->currentviewsweep;
    jobChannel_ = *w_->model->currentviewchannel;
    jobSamples_ = channel.data();
    dropResult_ = false;
    running_ = true;
    if (code == 1 && dialog_)
        dialog_->hold();
    setBusy(true);
    watcher_.setFuture(QtConcurrent::run([compute = compute_, channel, record, sec = jobSection_]() {
        Outcome out;
        try {
            out.samples = compute(channel, record, sec);
            out.ok = true;
        } catch (...) {
            out.error = messageOf(std::current_exception());
        }
        return out;
    }));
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
    Outcome out = watcher_.result();
    const bool same = sameSource();
    jobSamples_ = NdArray();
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
    if (jobCode_ == -1) {
        showPreview(jobRecord_, out.samples);
        kept_.emplace(jobRecord_, std::move(out.samples));
        return;
    }
    write(jobRecord_, std::move(out.samples));
    if (dialog_)
        dialog_->finish();
}

bool SignalTools::sameSource() const
{
    const auto &m = w_->model;
    if (!m || !m->currentviewsweep || !m->currentviewchannel || *m->currentviewsweep != jobSweep_ ||
        *m->currentviewchannel != jobChannel_)
        return false;
    // The samples and the cursor range the job read are still those of the view.
    return m->viewdata().data().sharesStorageWith(jobSamples_) && section() == jobSection_;
}

void SignalTools::setBusy(bool busy)
{
    QProgressBar *bar = w_->statusbar->progressbar;
    if (busy) {
        bar->setRange(0, 0);
        bar->show();
        w_->statusbar->showMessage(tr("Working…"));
    } else {
        bar->setRange(0, 100);
        bar->hide();
        w_->statusbar->clearMessage();
    }
    if (dialog_ && !busy && dialog_->busy())
        dialog_->setBusy(false);
    else if (dialog_ && busy)
        dialog_->setBusy(true);
}

void SignalTools::showPreview(const Record &record, const std::vector<double> &samples)
{
    const VlmChannel &ch = w_->model->viewdata();
    const double fs = ch.fs();
    const qint64 first = record.at(QStringLiteral("index")).truthy() && jobSection_ ? jobSection_->first : 0;
    QVector<double> t(qsizetype(samples.size())), y(samples.begin(), samples.end());
    for (qsizetype i = 0; i < t.size(); ++i)
        t[i] = double(first + i) / fs;
    if (!preview_) {
        preview_ = w_->pw->addGraph();
        preview_->setPen(QPen(Qt::red, baseline_ ? 5 : 1));
        preview_->setName(QStringLiteral("preview"));
    }
    preview_->setData(t, y, true);
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

void SignalTools::removePreview()
{
    if (!preview_)
        return;
    w_->pw->removeGraph(preview_);
    preview_ = nullptr;
    w_->pw->replot(QCustomPlot::rpQueuedReplot);
}

void SignalTools::write(const Record &record, std::vector<double> samples)
{
    w_->prepareEdit();
    VlmChannel &ch = w_->model->viewdata();
    const bool inSection = record.at(QStringLiteral("index")).truthy();
    const Section sec = section();
    if (baseline_ && applyremove_) {
        // The samples less their baseline.
        const qint64 start = inSection && sec ? sec->first : 0;
        const NdArray &a = ch.data();
        for (size_t i = 0; i < samples.size() && qint64(i) + start < qint64(a.size()); ++i)
            samples[i] = a.at(size_t(start) + i) - samples[i];
    }
    if (inSection) {
        NdArray a = ch.data();
        const qint64 start = sec ? sec->first : 0;
        const qint64 n = std::min<qint64>(qint64(samples.size()), qint64(a.size()) - start);
        visitDType(a.dtype(), [&](auto *tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            T *p = a.template mutableData<T>() + start;
            for (qint64 i = 0; i < n; ++i)
                p[i] = static_cast<T>(samples[size_t(i)]);
        });
        ch.setData(std::move(a));
    } else {
        ch.setData(NdArray::fromVector(std::move(samples)));
    }
    w_->updateplot(false);
    emit w_->edited();
}

} // namespace velmora
