#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include "velmora/widget/vlmdatawidget/releaseaside.h"

#include "core/atomicfile.h"
#include "core/meminfo.h"
#include "core/matfile.h"
#include "core/errors.h"
#include "dsp/spectral.h"
#include "dsp/stop.h"
#include "frame/dataframe.h"
#include "frame/ndarray.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmivcurve.h"
#include "velmora/widget/toolwidget/musicplayer.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QThreadPool>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <matio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <atomic>
#include <limits>
#include <type_traits>
#include <mutex>

namespace velmora {

namespace {

QString trv(const char *text) { return QCoreApplication::translate("SampleRecordViewer", text); }

// A sheet of two columns "A" and "B" with their names and units.
VlmArray twoColumns(std::vector<double> a, std::vector<double> b, const QStringList &names, const QStringList &units)
{
    using frame::Scalar;
    VlmArray sheet(frame::DataFrame::fromColumns(
        {{Scalar("A"), frame::ColumnInput(std::move(a))}, {Scalar("B"), frame::ColumnInput(std::move(b))}}));
    sheet.setNames(names);
    sheet.setUnits(units);
    return sheet;
}

// The figure data of the builders by role, in the record's order.
visualization::FigureData byRole(const FigureData &data)
{
    vlmfig::RoleData roles;
    for (const auto &[role, columns] : data)
        roles.emplace_back(role, columns);
    return roles;
}

// The figure window of the type for the figure's item record info, built and drawn
// through the figure entrance and titled with the figure's name ("itemname"). Until
// the main window places it in its document area, owner holds it, hidden, so a window
// nobody takes goes with the signal window. An entry without a window when it was not
// drawn: alert has been told why (a drawing the user cancelled says nothing).
FigureEntry drawFigure(QWidget *owner, const Record &info, const QString &figtype, visualization::FigureData data,
                       const std::function<void(const QString &)> &alert)
{
    visualization::DrawResult drawn;
    try {
        visualization::Visual2D entrance(info, figtype);
        entrance.loaddata(std::move(data));
        drawn = entrance.draw();
    } catch (const Error &e) {
        alert(e.message());
        return {};
    }
    if (!drawn.ok) {
        if (!drawn.cancelled)
            alert(drawn.error);
        return {};
    }
    vlmfig::FigureDocument *window = drawn.window;
    window->setWindowTitle(info.value(QStringLiteral("itemname")).asString());
    window->setParent(owner, window->windowFlags() | Qt::Window);
    window->hide();
    FigureEntry entry;
    entry.widgetID = window;
    entry.figtype = figtype;
    return entry;
}

// The times of samples [a, b) of a channel of n samples at rate Hz, as the window's
// cursor range gives them (numpy's linspace from 0 to (n - 1) / rate).
void fillTimes(double *out, qint64 a, qint64 b, qint64 n, double rate)
{
    const double step = n < 2 ? 0.0 : (double(n - 1) / rate) / double(n - 1);
    for (qint64 k = a; k < b; ++k)
        out[k - a] = double(k) * step;
}

// The n x 2 double matrix name of the columns first(out) and second, MAT level 5 and
// uncompressed, written to file itself (the working file of shown, which the messages
// name). IOError when it cannot be written.
void writeMatFile(const QString &file, const QString &shown, const char *name, size_t n,
                  const std::function<void(double *)> &first, const NdArray &second)
{
    if (second.size() != n)
        throw ValueError(QStringLiteral("the columns of %1 differ in length").arg(QString::fromLatin1(name)));
    // Column-major, as the file stores it: the first column, then the second.
    std::vector<double> columns(n * 2);
    first(columns.data());
    visitDType(second.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = second.template data<T>();
        double *out = columns.data() + n;
        for (size_t i = 0; i < n; ++i)
            out[i] = double(p[i]);
    });
    QFile::remove(file);
    const QByteArray local = QFile::encodeName(file);
    errno = 0;
    mat_t *mat = Mat_CreateVer(local.constData(), nullptr, MAT_FT_MAT5);
    if (!mat)
        throw IOError(QStringLiteral("cannot write the MAT-file %1: %2").arg(shown, qt_error_string(errno)));
    size_t dims[2] = {n, 2};
    matvar_t *var = Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, columns.data(), MAT_F_DONT_COPY_DATA);
    const int rc = var ? Mat_VarWrite(mat, var, MAT_COMPRESSION_NONE) : 1;
    if (var)
        Mat_VarFree(var);
    Mat_Close(mat);
    const int error = errno;
    // matio reports no failed write (a full disk): the file is checked before it is
    // put in place, and the cause told (it was not: "cannot write the MAT-file x.mat").
    if (rc != 0 || !isWholeMatFile(file, 1)) {
        const QString why = matWriteFailure(file, error);
        QFile::remove(file);
        throw IOError(QStringLiteral("cannot write the MAT-file %1: %2").arg(shown, why));
    }
}

// ValueError when a WAV file cannot hold n samples.
void checkWavLength(size_t n)
{
    if (n > SignalTransfer::maxWavSamples)
        throw ValueError(QStringLiteral("a WAV file holds at most %1 samples, not %2")
                             .arg(SignalTransfer::maxWavSamples)
                             .arg(n));
}

// A RIFF WAVE file (PCM, mono, 16-bit) written to file itself (the working file of
// shown, which the messages name). IOError when it cannot.
void writeWavFile(const QString &file, const QString &shown, std::span<const std::int16_t> samples, int rate)
{
    checkWavLength(samples.size());
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray bytes(qsizetype(44) + qsizetype(dataBytes), Qt::Uninitialized);
    char *p = bytes.data();
    auto tag = [&](const char *four) {
        std::memcpy(p, four, 4);
        p += 4;
    };
    auto u32 = [&](quint32 v) {
        qToLittleEndian(v, p);
        p += 4;
    };
    auto u16 = [&](quint16 v) {
        qToLittleEndian(v, p);
        p += 2;
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);                 // PCM
    u16(1);                 // one channel
    u32(quint32(rate));
    u32(quint32(rate) * 2); // bytes per second
    u16(2);                 // bytes per frame
    u16(16);                // bits per sample
    tag("data");
    u32(dataBytes);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), p);
    // Written straight to the file, so that a failed write is told with its cause (a
    // full disk said "Unknown error" through QFile).
    if (const int error = writeWholeFile(file, bytes)) {
        QFile::remove(file);
        throw IOError(QStringLiteral("cannot write the sound file %1: %2").arg(shown, qt_error_string(error)));
    }
}

bool isFloat(DType t) { return t == DType::Float32 || t == DType::Float64; }

// Writes values (one value or as many as the range) into a[start, start + n).
void writeRange(NdArray &a, qint64 start, qint64 n, const NdArray &values)
{
    const bool single = values.size() == 1;
    visitDType(a.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T *p = a.template mutableData<T>() + start;
        for (qint64 i = 0; i < n; ++i)
            p[i] = static_cast<T>(values.at(single ? 0 : size_t(i)));
    });
}

// Whether every value lies within the range of the whole-number type t.
bool fitsWholeType(DType t, const NdArray &values)
{
    bool fits = true;
    visitDType(t, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            const double lo = double(std::numeric_limits<T>::lowest()), hi = double(std::numeric_limits<T>::max());
            for (size_t i = 0, n = values.size(); i < n && fits; ++i) {
                const double v = values.at(i);
                fits = v >= lo && v <= hi;
            }
        }
    });
    return fits;
}

} // namespace

// What a run shares with the window: whether it was dropped, and whether its outcome
// (with the file written aside) went to the window, which then owns that file.
struct SignalTransfer::RunState {
    std::mutex mutex;
    bool cancelled = false;
    // Raised with cancelled, for the stages that poll a flag (the superlet map).
    std::atomic<bool> stop{false};
    bool handedOver = false;
    std::shared_ptr<AtomicFile> aside;
    bool isCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }
};

SignalTransfer::SignalTransfer(SampleRecordPanel *window)
    : QObject(window), w_(window)
{
    connect(&watcher_, &QFutureWatcher<Outcome>::finished, this, &SignalTransfer::finished);
    // A window closed during a run drops it (its result no longer has a window to go to).
    connect(window, &SampleRecordPanel::closeSignal, this, [this] {
        watcher_.disconnect(this);
        if (running_)
            cancel();
        running_ = false;
    });
}

SignalTransfer::~SignalTransfer()
{
    // The run holds its own share of the samples and ends on its own; nothing comes back.
    watcher_.disconnect();
    if (state_) {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        state_->stop = true;
        if (state_->handedOver && state_->aside)
            state_->aside->discard();
    }
}

bool SignalTransfer::ready() const
{
    if (!w_->model || !w_->model->currentviewchannel)
        return false;
    if (w_->cv1 && w_->cv2)
        w_->model->updatemask(w_->cv1->value(), w_->cv2->value());
    return true;
}

void SignalTransfer::alert(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, trv("Alert"), text, QMessageBox::Ok, w_);
    box->setObjectName(QStringLiteral("transferAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString SignalTransfer::askFile(const QString &caption, const QString &proposed, const QString &filter)
{
    if (askSaveFileName)
        return askSaveFileName(caption, proposed, filter);
    return QFileDialog::getSaveFileName(w_, caption, proposed, filter);
}

// ---- the runs ----------------------------------------------------------------------------

bool SignalTransfer::idle()
{
    if (!running_)
        return true;
    w_->statusbar->showMessage(trv("The window is still working on the last request: cancel it or wait for its result."));
    return false;
}

// Evaluating, joining, the IV means and the file writes pass over every sample of the
// item, which for a long recording takes seconds: they run on a worker thread, with the
// status bar's busy bar and Cancel, so the window does not freeze meanwhile.
void SignalTransfer::run(Kind kind, Work work, std::shared_ptr<AtomicFile> aside)
{
    auto state = std::make_shared<RunState>();
    state->aside = aside;
    state_ = state;
    kind_ = kind;
    edits_ = w_->editcount();
    // The run reads its share of the samples on the worker while the window stays live:
    // made read-only, an edit meanwhile (a tool writes the cursor range in place) copies
    // them first, and the run keeps reading the samples as they were.
    if (w_->model && w_->model->model)
        for (auto &[sweepname, sweep] : *w_->model->model)
            for (auto &[chname, ch] : sweep.channelmap())
                if (!ch.data().isReadOnly())
                    ch.data().freeze();
    aside_ = std::move(aside);
    running_ = true;
    setBusy(true);
    watcher_.setFuture(QtConcurrent::run([work = std::move(work), state]() {
        Outcome out;
        // A Cancel stops the long transforms (the spectral density, the sound's
        // resampling) between their steps, where they ran to their end (seconds for 10^8
        // samples) while the window refused every other request.
        const dsp::StopScope scope(&state->stop);
        try {
            out = work(*state);
        } catch (...) {
            out = Outcome();
            out.error = whatOf(std::current_exception());
        }
        std::lock_guard lock(state->mutex);
        if (state->cancelled) {
            if (state->aside)
                state->aside->discard();
            return Outcome();
        }
        state->handedOver = true;
        return out;
    }));
}

void SignalTransfer::cancel()
{
    if (!running_ || !state_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
        state_->stop = true;
    }
    if (cancelButton_)
        cancelButton_->setEnabled(false);
    w_->statusbar->showMessage(trv("Cancelling…"));
}

bool SignalTransfer::runWanted() const
{
    return running_ && state_ && !state_->isCancelled();
}

void SignalTransfer::holdResult(bool hold)
{
    held_ = hold;
    if (!hold && std::exchange(endHeld_, false))
        finished();
}

void SignalTransfer::waitForRun()
{
    if (!running_)
        return;
    watcher_.waitForFinished();
    if (running_)
        finished();
}

void SignalTransfer::retranslate()
{
    if (!cancelButton_)
        return;
    cancelButton_->setText(trv("Cancel"));
    cancelButton_->setToolTip(trv("Stop the computation; nothing is written"));
}

void SignalTransfer::setBusy(bool busy)
{
    QProgressBar *bar = w_->statusbar->progressbar;
    if (busy) {
        if (!cancelButton_) {
            cancelButton_ = new QToolButton(w_->statusbar);
            cancelButton_->setObjectName(QStringLiteral("transferCancel"));
            retranslate();
            w_->statusbar->addPermanentWidget(cancelButton_);
            connect(cancelButton_, &QToolButton::clicked, this, &SignalTransfer::cancel);
        }
        cancelButton_->setEnabled(true);
        cancelButton_->show();
        bar->setRange(0, 0);
        bar->show();
        w_->statusbar->showMessage(trv("Working…"));
    } else {
        if (cancelButton_)
            cancelButton_->hide();
        w_->endProgress();
        w_->statusbar->clearMessage();
    }
}

std::vector<NdArray> SignalTransfer::allSamples() const
{
    std::vector<NdArray> out;
    for (const auto &[sweepname, sweep] : *w_->model->model)
        for (const auto &[name, ch] : sweep.channelmap())
            out.push_back(ch.data());
    return out;
}

bool SignalTransfer::sameChannel() const
{
    const auto &m = w_->model;
    // The edit count too: a tool writes its result into the cursor range in place, and
    // the samples then keep their storage.
    return m && m->currentviewsweep && m->currentviewchannel && *m->currentviewsweep == sweep_ &&
           *m->currentviewchannel == channel_ && m->viewdata().data().sharesStorageWith(samples_) &&
           w_->editcount() == edits_;
}

void SignalTransfer::finished()
{
    if (!running_)
        return;
    if (held_) {
        endHeld_ = true;
        return;
    }
    running_ = false;
    setBusy(false);
    Outcome out = watcher_.future().takeResult();
    const bool cancelled = state_ && state_->isCancelled();
    state_.reset();
    NdArray read = std::exchange(samples_, NdArray());
    std::vector<NdArray> readAll = std::exchange(all_, {});
    const std::shared_ptr<AtomicFile> aside = std::exchange(aside_, nullptr);
    const QString path = aside ? aside->target() : QString();
    if (cancelled) {
        if (aside)
            aside->discard();
        w_->statusbar->showMessage(trv("Cancelled: nothing was written."));
        return;
    }
    if (!out.ok) {
        if (aside)
            aside->discard();
        switch (kind_) {
        case Kind::Mat:
            alert(trv("The MATLAB file could not be written: %1").arg(out.error));
            break;
        case Kind::Sound:
            alert(out.tooShort ? trv("The cursor range is too short for a sound at 44100 Hz: place the cursors further apart.")
                               : out.error);
            break;
        default:
            alert(out.error);
        }
        return;
    }
    const QString changed = trv("The samples changed while the computation ran; nothing was written.");
    switch (kind_) {
    case Kind::Eval: {
        samples_ = read;
        const bool same = sameChannel();
        samples_ = NdArray();
        if (!same) {
            w_->statusbar->showMessage(changed);
            releaseAside(std::move(read));
            return;
        }
        w_->prepareEdit();
        VlmChannel &ch = w_->model->viewdata();
        NdArray old = ch.data();
        ch.setData(std::move(out.samples));
        w_->updateplot();
        w_->autoscale();
        emit w_->edited();
        // After the redraw has its memory: unmapping holds the process's memory map.
        releaseAside(std::make_pair(std::move(old), std::move(read)));
        return;
    }
    case Kind::Join: {
        const std::vector<NdArray> now = allSamples();
        const bool same = w_->editcount() == edits_ && now.size() == readAll.size() &&
                          std::equal(now.begin(), now.end(), readAll.begin(),
                                     [](const NdArray &a, const NdArray &b) { return a.sharesStorageWith(b); });
        if (!same) {
            w_->statusbar->showMessage(changed);
            releaseAside(std::move(readAll));
            return;
        }
        w_->prepareEdit();
        auto &sweeps = static_cast<NamedMap<VlmDataSweep> &>(*w_->model->model);
        NamedMap<VlmDataSweep> old = std::move(sweeps);
        sweeps = std::move(static_cast<NamedMap<VlmDataSweep> &>(*out.joined));
        releaseAside(std::make_pair(std::move(old), std::move(readAll)));
        w_->buildtree();
        w_->updatecurosebound();
        emit w_->edited();
        return;
    }
    case Kind::Mat:
        try {
            aside->commit();
        } catch (const std::exception &e) {
            alert(trv("The MATLAB file could not be written: %1").arg(QString::fromUtf8(e.what())));
            return;
        }
        w_->statusbar->showMessage(trv("Saved %1").arg(QDir::toNativeSeparators(path)));
        return;
    case Kind::IV: {
        // The line chart of current over voltage, drawn here; the workbook goes with it.
        VisualAnalysis result;
        result.name = QStringLiteral("ivcurve");
        result.fig = drawFigure(w_, figureInfo(QStringLiteral("_IV")), QStringLiteral("LineChart1ax"),
                                byRole(out.figure), [this](const QString &text) { alert(text); });
        if (!result.fig.widgetID)
            return;
        result.info = w_->info.toLocator();
        result.table = std::move(out.table);
        emit w_->sigVisualanalysis(result);
        return;
    }
    case Kind::Psd:
        emit w_->psdsignal(w_->info.toLocator(), out.figure);
        return;
    case Kind::Hist: {
        VisualAnalysis result;
        result.name = QStringLiteral("allpointhist");
        result.content = drawFigure(w_, figureInfo(QStringLiteral("_allhist")), QStringLiteral("Histfitline1ax"),
                                    byRole(out.figure), [this](const QString &text) { alert(text); });
        if (!result.content.widgetID)
            return;
        emit w_->sigVisualanalysis(result);
        return;
    }
    case Kind::TimeFreq: {
        vlmfig::TimeFreqData data;
        data.ampls = out.map.rows();
        data.extent = out.map.extent;
        data.y = std::move(out.values);
        data.fs = w_->model->fs();
        VisualAnalysis result;
        result.name = QStringLiteral("timefreq");
        result.content = drawFigure(w_, figureInfo(QStringLiteral("_timefreq")), QStringLiteral("TimeFreq"),
                                    std::move(data), [this](const QString &text) { alert(text); });
        if (!result.content.widgetID)
            return;
        emit w_->sigVisualanalysis(result);
        return;
    }
    case Kind::Sound: {
        try {
            aside->commit();
        } catch (const std::exception &e) {
            alert(QString::fromUtf8(e.what()));
            return;
        }
        auto *player = new MusicPlayer(path, w_);
        musicplayer = player;
        player->show();
        return;
    }
    }
}

// ---- expression ---------------------------------------------------------------------------

void SignalTransfer::dataeval()
{
    if (!w_->model || !w_->model->currentviewchannel || !idle())
        return;
    DataEvalDia dialog(w_, w_->windowIcon(), w_->model->viewsweep().channels());
    if (const std::optional<Record> answer = dialog.getValue())
        applyExpression(*answer);
}

void SignalTransfer::applyExpression(const Record &answer)
{
    if (!ready() || !idle())
        return;
    SampleRecordModel &m = *w_->model;
    std::optional<std::pair<qint64, qint64>> range;
    if (answer.at(QStringLiteral("index")).truthy())
        range = std::pair<qint64, qint64>{m.mask.first.value_or(0), m.mask.second.value_or(m.viewdata().size())};
    if (range && range->first >= range->second) {
        w_->statusbar->showMessage(trv("The cursor range holds no sample: nothing was computed."));
        return;
    }
    const VlmDataSweep sweep = m.viewsweep();   // shares the samples
    const QString expr = answer.at(QStringLiteral("expr")).asString();
    sweep_ = *m.currentviewsweep;
    channel_ = *m.currentviewchannel;
    samples_ = m.viewdata().data();
    const qint64 total = m.viewdata().size();
    run(Kind::Eval, [sweep, range, expr, name = channel_, total](RunState &state) {
        Outcome out;
        EvalResult r = sweep.rundataeval(range, expr);
        if (!r.ok) {
            out.error = r.message;
            return out;
        }
        NdArray result = std::move(r.result);
        if (result.dtype() == DType::Bool)
            result = result.astype(DType::Float64);
        const qint64 n = range ? range->second - range->first : total;
        if (result.size() != 1 && qint64(result.size()) != n) {
            out.error = trv("The expression gives %1 values for %2 samples: nothing was written.").arg(result.size()).arg(n);
            return out;
        }
        if (state.isCancelled())
            return out;
        if (range) {
            // The new samples are a copy with the range written; the channel's own stay
            // untouched until the window takes the copy.
            const NdArray &now = sweep[name].data();
            // Whole-number samples that would take fractions become float64 first; so do
            // those that would take whole numbers beyond their type's range (cast into it,
            // 200 * 1000 became 3392 in an int16 channel).
            const bool widen = !isFloat(now.dtype()) && (isFloat(result.dtype()) || !fitsWholeType(now.dtype(), result));
            NdArray a = widen ? now.astype(DType::Float64) : now.copy();
            writeRange(a, range->first, n, result);
            out.samples = std::move(a);
        } else {
            NdArray whole = result.size() == 1 && n != 1
                                ? NdArray::fromVector(std::vector<double>(size_t(n), result.at(0))).astype(result.dtype())
                                : result.reshaped({size_t(n)});
            // The channel keeps samples of its own, never those of another channel.
            for (const auto &[other, ch] : sweep.channelmap())
                if (whole.sharesStorageWith(ch.data()))
                    whole = whole.copy();
            out.samples = std::move(whole);
        }
        out.ok = true;
        return out;
    });
}

// ---- joining sweeps -------------------------------------------------------------------

void SignalTransfer::concatsweep()
{
    if (!w_->model || w_->model->model->sweepcounts() < 2 || !idle())
        return;
    DataSelect dialog(w_);
    if (const std::optional<bool> incursor = dialog.getValue())
        joinSweeps(*incursor);
}

void SignalTransfer::joinSweeps(bool incursor)
{
    if (!ready() || w_->model->model->sweepcounts() < 2 || !idle())
        return;
    std::optional<SampleRange> index;
    if (incursor) {
        const auto &mask = w_->model->mask;
        index = SampleRange{mask.first.value_or(0), mask.second.value_or(w_->model->viewdata().size())};
        if (*index->first >= *index->second) {
            // A join of no samples would replace every sweep by one of empty channels.
            w_->statusbar->showMessage(trv("The cursor range holds no sample: the sweeps were not joined."));
            return;
        }
    }
    // The run joins a file of its own that shares the samples; the window takes its sweeps.
    auto copy = std::make_shared<VlmSamData>(copySamData(*w_->model->model, false));
    all_ = allSamples();
    run(Kind::Join, [copy, index](RunState &) {
        Outcome out;
        copy->concatsweep(index);
        out.joined = copy;
        out.ok = true;
        return out;
    });
}

// ---- table, MATLAB file, sound ---------------------------------------------------------

std::shared_ptr<VlmTbModel> SignalTransfer::transferWorkbook(const std::vector<double> &times, const NdArray &samples,
                                                             const QString &unit)
{
    using frame::Scalar;
    frame::FrameInput::Mapping mapping;
    mapping.emplace_back(Scalar(QStringLiteral("A")), frame::ColumnInput(std::vector<double>(times)));
    mapping.emplace_back(Scalar(QStringLiteral("B")), frame::ColumnInput(samples.toDoubleVector()));
    const frame::DataFrame values = frame::DataFrame::fromColumns(std::move(mapping));
    constexpr int width = 20;
    const std::vector<std::vector<Scalar>> header{
        {Scalar(QStringLiteral("Time")), Scalar(QStringLiteral("Current"))},
        {Scalar(QStringLiteral("X")), Scalar(QStringLiteral("Y"))},
        {Scalar(QStringLiteral("s")), Scalar(unit.left(width))},
        {Scalar(QStringLiteral("float64")), Scalar(QStringLiteral("float64"))},
    };
    VlmArray sheet(values, frame::NDArray::textRows(header, width));
    sheet.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("customized")},
                             {QStringLiteral("filename"), QString()},
                             {QStringLiteral("comments"), QString()},
                             {QStringLiteral("range"), 0}});
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("result"), std::move(sheet));
    return book;
}

bool SignalTransfer::holdsSamples()
{
    if (w_->model->maskdata().size() > 0)
        return true;
    alert(trv("The cursor range holds no sample: place the cursors apart."));
    return false;
}

bool SignalTransfer::holdsFiniteSamples()
{
    if (!holdsSamples())
        return false;
    // Read where the samples lie: a copy as doubles first held the GUI thread for a
    // second and 0.8 GB at 10^8 float32 samples. Integer samples are always finite.
    const NdArray samples = w_->model->maskdata();
    const auto finite = [](auto span) { return std::all_of(span.begin(), span.end(), [](auto v) { return std::isfinite(v); }); };
    bool ok = true;
    if (samples.dtype() == DType::Float32)
        ok = finite(samples.span<float>());
    else if (samples.dtype() == DType::Float64)
        ok = finite(samples.span<double>());
    samples.checkSource();
    if (ok)
        return true;
    alert(trv("The cursor range holds samples that are not finite numbers (NaN or infinite): nothing was computed."));
    return false;
}

void SignalTransfer::transtotable()
{
    // An empty cursor range is sent as a sheet without rows.
    if (!ready())
        return;
    const SampleRecordModel &m = *w_->model;
    // The sheet of a long range is made on a thread of its own (5 * 10^7 rows held the
    // window for a second); a Cancel sends nothing.
    const NdArray samples = m.maskdata();   // shares the samples
    const QString unit = m.viewdata().unit();
    const auto [a, b] = m.maskRange();
    const qint64 n = m.viewdata().size();
    const double rate = m.fs();
    std::shared_ptr<VlmTbModel> book;
    if (!w_->runEdit(qint64(samples.size()), QCoreApplication::translate("SampleRecordPanel", "to Table"),
                     trv("Making the table of the cursor range..."), [&](const std::function<bool()> &stopped) {
                         std::vector<double> times = SampleRecordModel::rangeTimes(a, b, n, rate);
                         if (stopped())
                             return;
                         book = transferWorkbook(times, samples, unit);
                     }) || !book)
        return;
    emit transdatasignal(w_->info.toLocator(), std::move(book));
}

void SignalTransfer::writeColumnsMat(const QString &path, const char *name, const std::vector<double> &first,
                                     const NdArray &second)
{
    AtomicFile aside(path);
    writeMatFile(aside.path(), path, name, first.size(), [&](double *out) { std::copy(first.begin(), first.end(), out); }, second);
    aside.commit();
}

void SignalTransfer::exportdata()
{
    // An empty cursor range is written as a matrix of 0 rows and 2 columns.
    if (!ready() || !idle())
        return;
    QString path = askFile(trv("Export data in curose"), QString(), QStringLiteral("matlab v7.0 File (*.mat)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".mat"), Qt::CaseInsensitive))
        path += QStringLiteral(".mat");
    const SampleRecordModel &m = *w_->model;
    const NdArray samples = m.maskdata();   // shares the samples
    const qint64 n = m.viewdata().size();
    const double rate = m.fs();
    // The cursor range as maskdata() takes it.
    const qint64 a = std::clamp<qint64>(m.mask.first.value_or(0), 0, n);
    const qint64 b = std::clamp<qint64>(m.mask.second.value_or(n), a, n);
    // Written aside under a working name of its own: a fixed "<name>.part" wrote over
    // and then deleted a file of the user's of that name, and made a name of 251 bytes
    // and more too long to be saved.
    std::shared_ptr<AtomicFile> aside;
    try {
        aside = std::make_shared<AtomicFile>(path);
    } catch (const IOError &e) {
        alert(trv("The MATLAB file could not be written: %1").arg(e.message()));
        return;
    }
    const QString part = aside->path();
    run(Kind::Mat, [part, path, samples, a, b, n, rate](RunState &) {
        Outcome out;
        writeMatFile(part, path, "d0", size_t(b - a), [&](double *times) { fillTimes(times, a, b, n, rate); }, samples);
        // On the disk here, so that putting it in place on the GUI thread is quick.
        syncFile(part);
        out.ok = true;
        return out;
    }, std::move(aside));
}

std::vector<std::int16_t> SignalTransfer::soundOf(const NdArray &samples, double fs, size_t memoryFree)
{
    const size_t n = samples.size();
    if (n == 0 || !(fs > 0))
        return {};
    const double m = std::trunc(double(n) / (fs / 44100.0));
    if (!(m >= 1))
        return {};
    // A WAV file counts its bytes in 32 bits: a longer sound (a low sampling rate
    // makes many sound samples of few samples) is refused before anything is made,
    // where it was written with a wrapped length over the end of its buffer.
    if (m > double(maxWavSamples))
        throw ValueError(QCoreApplication::translate("SampleRecordViewer",
                                                     "The sound would have %1 samples at 44100 Hz, more than a WAV "
                                                     "file holds (%2): select a shorter range or check the sampling "
                                                     "rate (%3 Hz).")
                             .arg(m, 0, 'f', 0)
                             .arg(maxWavSamples)
                             .arg(fs));
    // The transform holds about 32 bytes per sound sample at once, beside the samples
    // twice: where that is more than the system has free the sound is refused, where it
    // used to take the memory until the system ended the program with the project.
    const double need = 32 * m + 16 * double(n);
    const double free = memoryFree ? double(memoryFree) : availableMemory();
    if (free >= 0 && need > free) {
        const QLocale c = QLocale::c();
        throw ValueError(QCoreApplication::translate("SampleRecordViewer",
                                                     "The sound would have %1 samples at 44100 Hz, which need %2 of "
                                                     "memory to make, and %3 are free: select a shorter range or check "
                                                     "the sampling rate (%4 Hz).")
                             .arg(m, 0, 'f', 0)
                             .arg(c.formattedDataSize(qint64(need), 1, QLocale::DataSizeSIFormat))
                             .arg(c.formattedDataSize(qint64(free), 1, QLocale::DataSizeSIFormat))
                             .arg(fs));
    }
    // As doubles, samples that are not finite counted as 0.
    std::vector<double> x(n);
    double top = 0;
    visitDType(samples.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = samples.template data<T>();
        for (size_t i = 0; i < n; ++i) {
            const double v = double(p[i]);
            x[i] = std::isfinite(v) ? v : 0.0;
            top = std::max(top, std::abs(x[i]));
        }
    });
    // Far from 1, brought to a peak of 1 first, which the scaling to 16 bits below
    // undoes: samples near the largest double overflowed the transform to infinities and
    // gave silence, and tiny ones lost their digits in it.
    if (top > 0 && (top > 1e100 || top < 1e-100))
        for (double &v : x)
            v /= top;
    const std::vector<double> r = dsp::resample(x, size_t(m));
    double peak = 0;
    for (double v : r)
        peak = std::max(peak, std::abs(v));
    std::vector<std::int16_t> out(r.size(), 0);
    if (!(peak > 0) || !std::isfinite(peak))
        return out;   // silence
    for (size_t i = 0; i < r.size(); ++i)
        out[i] = std::int16_t(std::trunc(r[i] / peak * 32767.0));
    return out;
}

void SignalTransfer::writeWav(const QString &path, std::span<const std::int16_t> samples, int rate)
{
    checkWavLength(samples.size());   // refused before anything is made
    AtomicFile aside(path);
    writeWavFile(aside.path(), path, samples, rate);
    aside.commit();
}

void SignalTransfer::tomusic()
{
    if (!ready() || !idle())
        return;
    const QString path =
        askFile(trv("Save music file"), w_->windowTitle() + QStringLiteral(".wav"), QStringLiteral("wav file(*.wav)"));
    if (path.isEmpty())
        return;
    const NdArray samples = w_->model->maskdata();   // shares the samples
    const double fs = w_->model->fs();
    std::shared_ptr<AtomicFile> aside;
    try {
        aside = std::make_shared<AtomicFile>(path);
    } catch (const IOError &e) {
        alert(e.message());
        return;
    }
    const QString part = aside->path();
    run(Kind::Sound, [part, path, samples, fs](RunState &state) {
        Outcome out;
        const std::vector<std::int16_t> sound = soundOf(samples, fs);
        if (sound.empty()) {
            out.tooShort = true;
            return out;
        }
        if (state.isCancelled())
            return out;
        writeWavFile(part, path, sound, 44100);
        syncFile(part);
        out.ok = true;
        return out;
    }, std::move(aside));
}

// ---- IV curve ------------------------------------------------------------------------------

void SignalTransfer::ivcurve()
{
    // Offered for a file of several sweeps whose sweep on view has two channels or more.
    if (!w_->model || !w_->model->currentviewsweep || w_->model->model->sweepcounts() < 2 ||
        w_->model->viewsweep().chcounts() < 2 || !idle())
        return;
    IvCurve dialog(w_, w_->model->viewsweep().channels());
    if (const std::optional<Record> answer = dialog.getValue())
        applyIvCurve(*answer);
}

void SignalTransfer::applyIvCurve(const Record &answer)
{
    if (!ready() || !idle())
        return;
    // The cursors' samples as they stand, first cursor first (reversed cursors select
    // nothing, and every mean is then NaN); the whole sweeps otherwise.
    SampleRange index;
    if (answer.at(QStringLiteral("dataspan")).truthy() && w_->cv1 && w_->cv2) {
        const double fs = w_->model->fs();
        index = {qint64(std::trunc(w_->cv1->value() * fs)), qint64(std::trunc(w_->cv2->value() * fs))};
    }
    const QString vch = answer.at(QStringLiteral("vch")).asString(), ich = answer.at(QStringLiteral("Ich")).asString();
    // Every sweep gives a point of both channels: a sweep that lacks one is named, where
    // the box showed the bare name of the channel that the lookup missed.
    for (const auto &[sweepname, sweep] : *w_->model->model)
        for (const QString &name : {vch, ich})
            if (!sweep.channelmap().contains(name)) {
                alert(trv("The IV curve takes the channels \"%1\" and \"%2\" of every sweep, and sweep \"%3\" has no "
                          "channel \"%4\".")
                          .arg(vch, ich, sweepname, name));
                return;
            }
    // The run reads a file of its own that shares the samples.
    auto copy = std::make_shared<VlmSamData>(copySamData(*w_->model->model, false));
    run(Kind::IV, [copy, vch, ich, index](RunState &) {
        Outcome out;
        IVCurve iv = velmora::ivcurve(*copy, vch, ich, index);
        out.table = std::make_shared<VlmTbModel>(std::move(iv.workbook));
        out.figure = std::move(iv.figure);
        out.ok = true;
        return out;
    });
}

// ---- all-point histogram ------------------------------------------------------------------

Record SignalTransfer::figureInfo(const QString &suffix) const
{
    Record info = w_->info.toLocator();
    info.insert(QStringLiteral("childitem"), QStringLiteral("Figure"));
    info.insert(QStringLiteral("itemname"), w_->info.item + suffix);
    return info;
}

VlmArray SignalTransfer::histogramSheet(const NdArray &samples, const QString &unit)
{
    constexpr int bins = 120;
    std::vector<double> values = samples.toDoubleVector();
    std::erase_if(values, [](double v) { return !std::isfinite(v); });
    if (values.empty())
        throw ValueError(trv("The cursor range holds no finite sample to count."));
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    double lo = *lowest, hi = *highest;
    if (lo == hi) {
        lo -= 0.5;
        hi += 0.5;
    }
    // NumPy's rule: equal bins over [lo, hi], each half-open but the last. The edges are
    // NumPy's own (linspace: lo + i * step, the last one hi): edges rounded otherwise
    // put samples that lie on an edge, as quantised recordings' do, into the bin beside.
    std::vector<double> edges(bins + 1);
    const double step = (hi - lo) / bins;
    for (int i = 0; i < bins; ++i)
        edges[size_t(i)] = double(i) * step + lo;
    edges[bins] = hi;
    std::vector<double> counts(bins, 0.0);
    const double scale = bins / (hi - lo);
    for (double v : values) {
        int k = std::min(int((v - lo) * scale), bins - 1);
        // The computed bin is mended where rounding put v beside its edges.
        if (k > 0 && v < edges[size_t(k)])
            --k;
        else if (k < bins - 1 && v >= edges[size_t(k) + 1])
            ++k;
        counts[size_t(k)] += 1;
    }
    const double width = (hi - lo) / bins;
    std::vector<double> right(edges.begin() + 1, edges.end()), density(bins);
    for (int i = 0; i < bins; ++i)
        density[size_t(i)] = counts[size_t(i)] / (double(values.size()) * width);

    return twoColumns(std::move(right), std::move(density), {QStringLiteral("Current"), QStringLiteral("Density")},
                      {unit, QString()});
}

void SignalTransfer::allpointhist()
{
    // A range without samples has no span to count over, and a sample that is not finite
    // makes the span not finite: no figure then.
    if (!ready() || !idle() || !holdsFiniteSamples())
        return;
    const SampleRecordModel &m = *w_->model;
    // Counted on a worker like the other runs, drawn here once counted: on the GUI thread
    // 10^8 samples froze the window for 3 s.
    run(Kind::Hist, [samples = m.maskdata(), unit = m.viewdata().unit()](RunState &) {
        Outcome out;
        const VlmArray sheet = histogramSheet(samples, unit);
        const VlmSeriers x = *sheet[QStringLiteral("A")], y = *sheet[QStringLiteral("B")];
        // The bars and the line over them show the same points.
        out.figure.insert(QStringLiteral("X"), {x, x});
        out.figure.insert(QStringLiteral("Y"), {y, y});
        out.ok = true;
        return out;
    });
}

// ---- frequency analyses -----------------------------------------------------------------

VlmArray SignalTransfer::psdSheet(const NdArray &samples, double fs, const QString &unit)
{
    if (!(fs > 0) || !std::isfinite(fs))
        throw ValueError(trv("The sampling rate must be a positive number, not %1.").arg(fs));
    std::vector<double> f, pxx;
    if (samples.size() > 0) {
        // Float and double samples are read where they lie: a copy of a long float trace
        // in doubles was twice the recording.
        dsp::Spectrum sp;
        if (samples.dtype() == DType::Float32)
            sp = dsp::periodogram(samples.span<float>(), fs, "hann");
        else if (samples.dtype() == DType::Float64)
            sp = dsp::periodogram(samples.span<double>(), fs, "hann");
        else
            sp = dsp::periodogram(samples.toDoubleVector(), fs, "hann");
        samples.checkSource();
        f = std::move(sp.f);
        pxx = std::move(sp.pxx);
    }
    return twoColumns(std::move(f), std::move(pxx), {QStringLiteral("Frequency"), QStringLiteral("psd")},
                      {QStringLiteral("Hz"), QStringLiteral("$") + unit + QStringLiteral("^2/Hz$")});
}

void SignalTransfer::signalpsd()
{
    if (!ready() || !idle())
        return;
    // An empty range gives the sheet without rows. A sample that is not finite would
    // make every density NaN and the figure a blank one, without a word: refused.
    if (w_->model->maskdata().size() > 0 && !holdsFiniteSamples())
        return;
    const SampleRecordModel &m = *w_->model;
    const double fs = m.fs();
    if (!(fs > 0) || !std::isfinite(fs)) {
        alert(trv("The sampling rate must be a positive number, not %1.").arg(fs));
        return;
    }
    // The spectrum is computed on a worker like the other runs (the busy bar and Cancel):
    // on the GUI thread 10^8 samples froze the window for 28 s.
    run(Kind::Psd, [samples = m.maskdata(), fs, unit = m.viewdata().unit()](RunState &) {
        Outcome out;
        const VlmArray sheet = psdSheet(samples, fs, unit);
        out.figure.insert(QStringLiteral("X"), {*sheet[QStringLiteral("A")]});
        out.figure.insert(QStringLiteral("Y"), {*sheet[QStringLiteral("B")]});
        out.ok = true;
        return out;
    });
}

void SignalTransfer::superlesTimeFreq()
{
    if (!ready() || !idle() || !holdsFiniteSamples())
        return;
    const SampleRecordModel &m = *w_->model;
    const double fs = m.fs();
    // The orders are the toolbox dialog's first settings.
    const Record settings{{QStringLiteral("ds"), 1000},        {QStringLiteral("endfs"), 5000},
                          {QStringLiteral("basenorm"), true},  {QStringLiteral("adaptive"), true},
                          {QStringLiteral("order_max"), 30},   {QStringLiteral("order_min"), 1},
                          {QStringLiteral("c_1"), 5}};
    // The settings are checked against the number of samples before the samples are
    // copied: a range too long for the map (above 134217 samples) was first copied as
    // doubles on the GUI thread, 0.8 GB and most of a second for 10^8 samples, only to be
    // refused.
    try {
        checkSuperletSettings(fs, settings, m.maskdata().size());
    } catch (const Error &e) {
        alert(trv("The superlet map cannot be computed: %1").arg(e.message()));
        return;
    }
    std::vector<double> values = m.maskdata().toDoubleVector();
    run(Kind::TimeFreq, [values = std::move(values), fs, settings](RunState &state) mutable {
        Outcome out;
        // Cancel stops the map before its next frequency: it went on to the last one (half
        // a minute for the largest map, the window busy and refusing every other request,
        // closing it left the cores working).
        out.map = superletsrun(values, fs, settings, &state.stop);
        if (state.stop)
            return Outcome();
        out.values = std::move(values);
        out.ok = true;
        return out;
    });
}

} // namespace velmora
