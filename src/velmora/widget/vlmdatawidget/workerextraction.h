#pragma once
// The extraction worker of the sampled-signal window
// (velmora.widget.vlmdatawidget.samplerecordviewer, WorkerExtraction): one event
// analysis on a thread of its own.
//
// The worker holds the analysed samples beside its run record: the channel's own
// float32 or float64 samples, read in place, whose storage the window has made
// read-only (NdArray::freeze), so the window may edit, reverse or close its channel
// while the run goes on and the run still reads the samples as they were; samples of
// other types as a copy in doubles (ownSamples). The engine
// is built and used on the worker thread only; progress (_progress) and the result
// (_triger: success, "Success" or the error text, the workbook whose sheet "result"
// holds one row per event, the attributes "model" and "fs", and as fit data the fitted
// traces of the analysed range, made when first read) reach the window as queued
// signals. The text of a run that found events is "Success", followed by what the
// engine has to say beyond its table (its notes: events left out, fits that did not
// converge, the trace's samples that are not finite); one that found none says why.
// cancel() stops the run within a fraction of a second wherever the engine is (a
// progress report, a pre-processing stage, a fit); the run then ends with the text
// "Signal extraction cancelled." and no workbook.
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <QMetaType>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace velmora {

namespace stepreply {
class LaterFitTrace;
} // namespace stepreply

using TableResult = std::shared_ptr<VlmTbModel>;

class WorkerExtraction : public QThread {
    Q_OBJECT
public:
    WorkerExtraction(Record parm, NdArray samples);

    Record parm;
    NdArray samples;
    // The window's scan of the samples, made before the run, which the engine then
    // takes instead of scanning them again (none: the engine scans them).
    std::optional<stepreply::TraceScan> scan;

    // Asks the run to stop; safe from any thread.
    void cancel() { cancelled_.store(true); }
    bool cancelRequested() const { return cancelled_.load(); }
    void updateprogress(int index) { emit _progress(index); }

    // The text a cancelled run reports.
    static QString cancelledText();
    // The text of a finished run: "Success" when it found events, then the engine's
    // notes, one a line (translated).
    static QString resultText(qint64 events, const QStringList &notes);

signals:
    void _triger(bool ok, const QString &message, velmora::TableResult results);
    void _progress(int index);

protected:
    void run() override;

private:
    std::atomic<bool> cancelled_{false};
};

// The cutting worker ("cutsignal"): cuts the falling events of the run record's own
// samples into MAT-files "data<k>.mat" of the folder under "path". _triger carries the
// success flag, the files written and the text: "Success", why nothing was cut when
// nothing was, or the error text. What was written (or why nothing was) goes to the log.
// cancel() stops the cut in its pre-processing or between two event files (each one is
// flushed to the disk, so a long trace of many events takes minutes); the run then ends
// with the text "Signal Cutting cancelled.", the flag false and the files written so far.
class WorkerCutsignal : public QThread {
    Q_OBJECT
public:
    explicit WorkerCutsignal(Record parm, bool savesignal = true);

    Record parm;
    bool savesignal;
    // Asks the cut to stop; safe from any thread.
    void cancel() { cancelled_.store(true); }
    bool cancelRequested() const { return cancelled_.load(); }
    // The text a cancelled cut reports.
    static QString cancelledText();
    // Without files: [first sample, last sample] of each cut event; the samples stay
    // under parm["data"]. Written before _triger, read after it.
    std::vector<std::pair<qint64, qint64>> signalindex;
    // Where the cut samples hold values that are no numbers (they keep the events about
    // them from being cut); empty for a trace of finite samples. Written before _triger.
    QString nonFiniteNote;

signals:
    void _triger(bool ok, const QStringList &written, const QString &message);

protected:
    void run() override;

private:
    std::atomic<bool> cancelled_{false};
};

// The fitted traces a result sheet carries for the event viewer: one row per analysed
// sample, the columns time in ms (initialTime + k · 1000 / fs), the sample, and the one
// or two fitted levels of the engine's fit trace (N values, or N rows of two). Nothing
// when the fit trace does not have one row per sample or the rate is not positive.
std::optional<NdArray> fittedTraces(double initialTime, double fs, std::span<const double> samples, const NdArray &fit);
// The same traces as fit data that is made when first read (FitData::later), on all
// cores; until then it holds the samples (float32 or float64, any other type as
// doubles) and the fit trace (both shared), not the rows.
std::optional<FitData> laterFittedTraces(double initialTime, double fs, const NdArray &samples, const NdArray &fit);
std::optional<FitData> laterFittedTraces(double initialTime, double fs, std::vector<double> samples, const NdArray &fit);
// The same from a fit trace that is itself made when first needed (by the first slice
// of rows): until then the traces hold the samples and the engine's levels only.
std::optional<FitData> laterFittedTraces(double initialTime, double fs,
                                         std::shared_ptr<const stepreply::LaterFitTrace> fit);

// Makes fit data that is made when first read ready to be read on the GUI thread.
// Traces of fewer than fittedTracesDialogRows rows are made at once; longer ones on a
// worker thread behind a window-modal progress dialog over parent ("View fitted
// Signal", with Cancel). False when the user cancelled: the traces stay unmade and are
// made by their next reader. An error of the making (out of memory) is thrown here.
inline constexpr std::size_t fittedTracesDialogRows = 1'000'000;
bool makeFittedTraces(const FitData &fit, QWidget *parent);

// The samples of a channel in a new array of doubles, converted on all cores (a
// recording of 10^8 samples is copied in a few tens of milliseconds).
std::vector<double> ownSamples(const NdArray &samples);
// The samples of a channel as a run reads them: float32 and float64 samples shared,
// their storage made read-only for every array sharing it (later writes copy first);
// those of other types in a new array of doubles.
NdArray runSamples(const NdArray &samples);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::TableResult)
