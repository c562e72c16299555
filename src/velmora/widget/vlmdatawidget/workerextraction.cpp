#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/parallel.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/runstop.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QProgressDialog>
#include <QTimer>

#include <cmath>
#include <exception>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(logger, "velmora.widget.vlmdatawidget.samplerecordviewer")

} // namespace

WorkerExtraction::WorkerExtraction(Record record, NdArray analysed) : parm(std::move(record)), samples(std::move(analysed))
{
    qRegisterMetaType<TableResult>("velmora::TableResult");
}

QString WorkerExtraction::cancelledText()
{
    return QCoreApplication::translate("SampleRecordViewer", "Signal extraction cancelled.");
}

QString WorkerExtraction::resultText(qint64 events, const QStringList &notes)
{
    QStringList lines;
    if (events > 0)
        lines << QCoreApplication::translate("SampleRecordViewer", "Success");
    lines << notes;
    return lines.join(u'\n');
}

std::vector<double> ownSamples(const NdArray &samples)
{
    const std::size_t n = samples.size();
    std::vector<double> out = dsp::newArray(n);
    visitDType(samples.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (std::is_same_v<T, bool>) {
            out = samples.toDoubleVector();
        } else {
            const T *src = samples.template data<T>();
            dsp::parallelFor(n, 1 << 18, [&](std::size_t a, std::size_t b) {
                for (std::size_t i = a; i < b; ++i)
                    out[i] = double(src[i]);
            });
        }
    });
    return out;
}

NdArray runSamples(const NdArray &samples)
{
    if (samples.dtype() != DType::Float32 && samples.dtype() != DType::Float64) {
        NdArray own = NdArray::fromVector(ownSamples(samples));
        own.freeze();
        return own;
    }
    NdArray shared = samples;
    shared.freeze();
    return shared;
}

namespace {

// The number of fitted levels of a fit trace that has one value (or one row of two)
// per sample, else 0.
std::size_t fittedLevels(std::size_t samples, double fs, const NdArray &fit)
{
    const std::size_t fits = fit.ndim() == 1 ? 1 : fit.ndim() == 2 ? fit.shape()[1] : 0;
    if (fits == 0 || fits > 2 || fit.shape()[0] != samples || !(fs > 0))
        return 0;
    return fits;
}

// Rows [a, b) of the fitted traces: time in ms, the sample, the fitted levels (those of
// row k at fv[(k - fvFrom) * fits]).
template <class T>
void fillTraceRows(double initialTime, double fs, const T *samples, const double *fv, std::size_t fits,
                   std::size_t a, std::size_t b, double *out, std::size_t fvFrom = 0)
{
    const std::size_t cols = 2 + fits;
    const double step = 1000.0 / fs;
    for (std::size_t k = a; k < b; ++k) {
        double *row = out + (k - a) * cols;
        row[0] = initialTime + double(k) * step;
        row[1] = samples[k];
        for (std::size_t j = 0; j < fits; ++j)
            row[2 + j] = fv[(k - fvFrom) * fits + j];
    }
}

} // namespace

std::optional<FitData> laterFittedTraces(double initialTime, double fs, const NdArray &samples, const NdArray &fit)
{
    const std::size_t n = samples.size();
    const std::size_t fits = fittedLevels(n, fs, fit);
    if (fits == 0)
        return std::nullopt;
    // What the rows are made of, shared by the fill and freed with it.
    struct Source {
        NdArray samples;
        NdArray fit;
    };
    const bool own = samples.dtype() == DType::Float32 || samples.dtype() == DType::Float64;
    auto source = std::make_shared<const Source>(
        Source{own ? samples : NdArray::fromVector(ownSamples(samples)), fit.astype(DType::Float64, false)});
    return FitData::later(n, 2 + fits, [source, initialTime, fs, fits](std::size_t a, std::size_t b, double *out) {
        const double *fv = source->fit.data<double>();
        if (source->samples.dtype() == DType::Float32)
            fillTraceRows(initialTime, fs, source->samples.data<float>(), fv, fits, a, b, out);
        else
            fillTraceRows(initialTime, fs, source->samples.data<double>(), fv, fits, a, b, out);
        source->samples.checkSource();
    });
}

std::optional<FitData> laterFittedTraces(double initialTime, double fs,
                                         std::shared_ptr<const stepreply::LaterFitTrace> fit)
{
    if (!fit || !(fs > 0))
        return std::nullopt;
    if (fit->columns() == 2) {
        // Two columns are made compact (the first whole, the second a block of rows at a
        // time), never as the N x 2 array, before the first rows are filled.
        struct Compact {
            std::shared_ptr<const stepreply::LaterFitTrace> recipe;
            std::optional<stepreply::CompactFitTrace> fit;
        };
        auto source = std::make_shared<Compact>();
        source->recipe = std::move(fit);
        const std::size_t n = source->recipe->size();
        return FitData::later(
            n, 4,
            [source, initialTime, fs](std::size_t a, std::size_t b, double *out) {
                const NdArray &samples = source->recipe->samples();
                std::vector<double> rows(2 * (b - a)), column(b - a);
                for (std::size_t c = 0; c < 2; ++c) {
                    source->fit->readColumn(c, a, b - a, column.data());
                    for (std::size_t i = 0; i < b - a; ++i)
                        rows[2 * i + c] = column[i];
                }
                if (samples.dtype() == DType::Float32)
                    fillTraceRows(initialTime, fs, samples.data<float>(), rows.data(), 2, a, b, out, a);
                else
                    fillTraceRows(initialTime, fs, samples.data<double>(), rows.data(), 2, a, b, out, a);
                samples.checkSource();
            },
            [source] { source->fit.emplace(source->recipe); });
    }
    // The fit trace is made before the first rows are filled, and goes with the fill.
    struct Source {
        std::shared_ptr<const stepreply::LaterFitTrace> recipe;
        NdArray fit;
    };
    auto source = std::make_shared<Source>();
    source->recipe = std::move(fit);
    const std::size_t n = source->recipe->size();
    const std::size_t fits = source->recipe->columns();
    return FitData::later(
        n, 2 + fits,
        [source, initialTime, fs, fits](std::size_t a, std::size_t b, double *out) {
            const NdArray &samples = source->recipe->samples();
            const double *fv = source->fit.data<double>();
            if (samples.dtype() == DType::Float32)
                fillTraceRows(initialTime, fs, samples.data<float>(), fv, fits, a, b, out);
            else
                fillTraceRows(initialTime, fs, samples.data<double>(), fv, fits, a, b, out);
            samples.checkSource();
        },
        [source] { source->fit = source->recipe->make(); });
}

std::optional<FitData> laterFittedTraces(double initialTime, double fs, std::vector<double> samples, const NdArray &fit)
{
    return laterFittedTraces(initialTime, fs, NdArray::fromVector(std::move(samples)), fit);
}

std::optional<NdArray> fittedTraces(double initialTime, double fs, std::span<const double> samples, const NdArray &fit)
{
    const std::size_t n = samples.size();
    const std::size_t fits = fittedLevels(n, fs, fit);
    if (fits == 0)
        return std::nullopt;
    const NdArray f = fit.astype(DType::Float64, false);
    const FitData made = FitData::later(n, 2 + fits, [&](std::size_t a, std::size_t b, double *out) {
        fillTraceRows(initialTime, fs, samples.data(), f.data<double>(), fits, a, b, out);
    });
    return made.matrix();
}

bool makeFittedTraces(const FitData &fit, QWidget *parent)
{
    if (fit.isMade())
        return true;
    if (fit.matrixShape().first < fittedTracesDialogRows)
        return fit.make();
    std::atomic<int> percent{0};
    std::atomic<bool> stop{false};
    bool made = false;
    std::exception_ptr error;
    QEventLoop loop;
    QProgressDialog dialog(QCoreApplication::translate("Velmora", "Making the fitted traces..."),
                           QCoreApplication::translate("Velmora", "Cancel"), 0, 100, parent);
    dialog.setObjectName(QStringLiteral("fittedTracesProgress"));
    dialog.setWindowTitle(QCoreApplication::translate("Velmora", "View fitted Signal"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumWidth(360);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, [&stop, &loop] {
        stop = true;
        loop.quit();
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&percent, &dialog] { dialog.setValue(percent.load()); });
    // The worker reads its own handle on the traces (the sheet may go while the dialog
    // is up), percent and stop, all alive until it has finished.
    const FitData held = fit;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            made = held.make([&](int p) {
                percent = p;
                return !stop.load();
            });
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    dialog.show();
    tick.start(100);
    if (!worker->isFinished())
        loop.exec();
    tick.stop();
    dialog.hide();
    // a cancelled making stops at its next slice of rows
    worker->wait();
    if (error)
        std::rethrow_exception(error);
    return made && !stop;
}

void WorkerExtraction::run()
{
    bool ok = false;
    QString message;
    TableResult book;
    try {
        if (cancelRequested())
            throw stepreply::RunStopped{};
        stepreply::SignalExtraction engine(parm, samples);
        engine.setFitTraceLater(true);
        if (scan)
            engine.setTraceScan(*scan);
        engine.setStopCheck([this] { return cancelRequested(); });
        // A value goes to the window only when it changes: the single-step detectors
        // report once per candidate group (10^4 and more on a long trace), nearly all
        // the same percent, and each report sent on was a queued event the window's
        // thread woke for while the run waited to post it.
        engine.setProgressCallback([this, last = -1](int percent) mutable {
            if (percent == last)
                return;
            last = percent;
            updateprogress(percent);
        });
        stepreply::AnalysisResult r = engine.runanalysis();
        if (cancelRequested())
            throw stepreply::RunStopped{};
        VlmArray sheet(r.result, r.header,
                       Value(Record{{QStringLiteral("model"), parm.at(QStringLiteral("model"))},
                                    {QStringLiteral("fs"), parm.at(QStringLiteral("fs"))}}));
        // The traces are made when first read, from the samples analysed (shared, and
        // read-only) and the engine's fit trace, or the way to make it.
        const double initialTime = parm.at(QStringLiteral("initialTime")).toDouble();
        const double fs = parm.at(QStringLiteral("fs")).toDouble();
        if (r.laterFit) {
            if (std::optional<FitData> fit = laterFittedTraces(initialTime, fs, r.laterFit))
                sheet.fitdata = std::move(*fit);
        } else if (r.fitdata) {
            if (std::optional<FitData> fit = laterFittedTraces(initialTime, fs, samples, *r.fitdata))
                sheet.fitdata = std::move(*fit);
            else
                qCWarning(logger).noquote() << QStringLiteral("model %1: the fit trace does not cover the analysed "
                                                              "samples; the result has no fitted traces")
                                                   .arg(parm.at(QStringLiteral("model")).asString());
        }
        // Added by its name, so that the sheet is called "result" as its key is (it was
        // "Sheet1" until the project was saved and opened again).
        book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("result"), std::move(sheet));
        ok = true;
        message = resultText(r.events, r.notes);
    } catch (const stepreply::RunStopped &) {
        message = cancelledText();
        qCInfo(logger).noquote() << "signal extraction cancelled";
    } catch (const std::exception &e) {
        message = errorText(e);
        qCCritical(logger).noquote() << message;
    }
    // The samples are no longer needed here; let them go before the result travels.
    samples = NdArray();
    emit _triger(ok, message, book);
}

WorkerCutsignal::WorkerCutsignal(Record record, bool save) : parm(std::move(record)), savesignal(save) {}

QString WorkerCutsignal::cancelledText()
{
    return QCoreApplication::translate("SampleRecordViewer", "Signal Cutting cancelled.");
}

void WorkerCutsignal::run()
{
    bool ok = false;
    QStringList written;
    QString message;
    // A cut had no way to stop: ten thousand events (each file flushed to the disk) took
    // minutes, and quitting the program waited for them.
    const stepreply::StopScope stop([this] { return cancelRequested(); });
    try {
        if (cancelRequested())
            throw stepreply::RunStopped{};
        // The rate of a recording need not be a whole number of hertz (an ABF file sampled
        // every 30 us is at 33333.33 Hz): the event times take it as it is, the
        // pre-processing's filter design, which takes whole hertz, the nearest whole rate,
        // as the toolbox's own cut does. Read as a whole number, such a rate failed every
        // cut with a type error.
        const double fs = parm.at("fs").toDouble();
        Record prepare = parm.at("prepareParm").toRecord();
        prepare.insert("fs", std::isfinite(fs) ? Value(qint64(std::llround(fs))) : parm.at("fs"));
        const stepreply::CutResult r = stepreply::cutsignal(
            parm.at("path").toString(), parm.at("initialTime").toDouble(), parm.at("data").toArray(),
            parm.at("stepThrehold").toDouble(), parm.at("baseLine").toDouble(), parm.at("fluctuation").toDouble(),
            fs, parm.at("is_up").toBool(), &prepare, savesignal);
        // The search for events has no stop of its own: a cut without files that was
        // cancelled meanwhile gives nothing (its events went on to the toolbox).
        if (!savesignal && cancelRequested())
            throw stepreply::RunStopped{};
        if (r.stopped) {
            qCInfo(logger).noquote() << QStringLiteral("cutsignal: cancelled, %1 event(s) written to %2")
                                            .arg(QString::number(r.written.size()), parm.at("path").toString());
            if (savesignal)
                parm.remove(QStringLiteral("data"));
            emit _triger(false, r.written, cancelledText());
            return;
        }
        ok = r.ok;
        written = r.written;
        signalindex = r.signalindex;
        // A cut that gave nothing says why (no falling event, rising events) instead
        // of "Success", which read as if events had been written.
        message = r.message.isEmpty() ? QCoreApplication::translate("SampleRecordViewer", "Success") : r.message;
        // A sample that is no number is spread by the pre-processing over its
        // neighbourhood, and the events about it are not cut: the box said "Success"
        // alone over files that missed them. Said as the extraction says it.
        if (const stepreply::TraceScan scan = stepreply::scanTrace(parm.at("data").toArray()); scan.nonFinite > 0) {
            nonFiniteNote = stepreply::nonFiniteSamplesText(scan, fs, parm.at("initialTime").toDouble());
            message += u'\n' + nonFiniteNote;
            qCInfo(logger).noquote() << "cutsignal:" << nonFiniteNote;
        }
        // What the cut gave goes to the log (the window's Log page).
        if (!r.message.isEmpty())
            qCInfo(logger).noquote() << "cutsignal:" << r.message;
        else if (savesignal)
            qCInfo(logger).noquote() << QStringLiteral("cutsignal: %1 event(s) written to %2")
                                            .arg(r.written.size())
                                            .arg(parm.at("path").toString());
        else
            qCInfo(logger).noquote() << QStringLiteral("cutsignal: %1 event(s) cut").arg(r.signalindex.size());
    } catch (const stepreply::RunStopped &) {
        message = cancelledText();
        qCInfo(logger).noquote() << "cutsignal: cancelled, nothing written";
    } catch (const std::exception &e) {
        logging::printLine(errorMessage(e));
        qCCritical(logger).noquote() << errorMessage(e);
        message = errorText(e);
    }
    if (savesignal)
        parm.remove(QStringLiteral("data"));
    emit _triger(ok, written, message);
}

} // namespace velmora
