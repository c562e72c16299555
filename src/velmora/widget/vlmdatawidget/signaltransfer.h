#pragma once
// The sampled-signal window's edits by expression and joining, and what it sends out of
// itself: the cursor range to a Table item, to a MATLAB file or to a sound.
//
// - dataeval(): "Data Eval" asks for an expression over the channels of the sweep on
//   view; its value replaces the channel on screen, over the cursor range (a single
//   value fills the range) or whole. An expression the language refuses, or a value of
//   another length than the samples it replaces, is shown in an "Alert" box and
//   nothing changes.
// - concatsweep(): with two sweeps or more, "whole sweeps or the cursor range?", then
//   every sweep is joined into the one sweep "sweepAll". An empty cursor range is
//   refused before anything changes.
// - transtotable(): the times and samples of the cursor range as a workbook of one
//   sheet "result", sent through the window's transdatasignal.
// - exportdata(): the same range as the n x 2 matrix "d0" of a MATLAB file.
//   An empty cursor range gives a sheet without rows and a 0 x 2 matrix.
// - tomusic(): the range resampled to 44100 Hz as a 16-bit WAV file (scaled to its
//   peak; an all-zero range is silence), then a player opened on it.
// - ivcurve(): with two sweeps or more and two channels or more in the sweep on view,
//   "IV Curve" asks for the voltage and current channels and the range; every sweep's
//   mean voltage and mean current over it become a row of the workbook's sheet "IV";
//   its line chart "{item}_IV" and the workbook (filed as "IV{item}", no window
//   opened) go together through the window's sigVisualanalysis as "ivcurve".
// - allpointhist(): the all-point histogram of the cursor range: 120 bins of equal
//   width over its samples (NumPy's rule; a range of one value spans it +- 0.5),
//   as densities, drawn as the bars-and-line figure "{item}_allhist" (right bin edges
//   "Current" against "Density") and sent through sigVisualanalysis ("allpointhist");
//   counted on the worker thread (Cancel drops it).
// - signalpsd(): the periodogram of the cursor range (Hann window, the mean removed,
//   one-sided densities), computed on the worker thread (Cancel drops it), sent through
//   the window's psdsignal with its item record; the
//   main window draws the line chart "<folder>Figurepsd" ("Frequency" in Hz against
//   "psd" in "$<unit>^2/Hz$").
// - superlesTimeFreq(): the superlet map of the cursor range (1000 frequencies up to
//   5000 Hz, each row divided by its mean; adaptive orders 1 to 30, c_1 5), computed on
//   the worker thread (Cancel drops it), then drawn as the time-frequency figure
//   "{item}_timefreq" and sent through sigVisualanalysis ("timefreq").
// The histogram, the IV curve and the superlet map draw and title their figure window
// through the figure entrance on the GUI thread and hand it over, not shown yet, held
// by the window until the main window places it; a drawing that fails is told in an
// "Alert" box and nothing is sent.
// The histogram and the superlet map refuse, in an "Alert" box, a range without
// samples; the three, one holding samples that are not finite numbers.
// Edits wait for the window's backup, report edited() and survive a save; Reset undoes
// them. Every failure is told to the user (a box or the status bar) and leaves the
// samples and the files as they were.
//
// The expression, the join, the MATLAB file and the sound run on a worker thread, one
// at a time, on their own share of the samples: the status bar's progress bar is busy
// and its Cancel button live meanwhile, and the window stays responsive. The result is
// written on the GUI thread in one step once the run is over, so the trace is never
// left half changed; a file is written aside and renamed over its name only then. A
// request while a run goes is refused in the status bar. Cancel, and closing the
// window, drop the run: nothing is written and no file is left. A run whose channel or
// sweeps changed meanwhile writes nothing either.
//
// GUI thread only (the runs hold copies and touch nothing of the window).
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/apps/signalfrequency/superlets.h"
#include "velmora/utils/vlmbase/vlmivcurve.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class QToolButton;

namespace velmora {

class AtomicFile;
class MusicPlayer;
class VlmSamData;
class SampleRecordPanel;

class SignalTransfer : public QObject {
    Q_OBJECT
public:
    explicit SignalTransfer(SampleRecordPanel *window);
    ~SignalTransfer() override;

    void dataeval();
    void concatsweep();
    // What the two do with an accepted answer ({"index", "expr"}; the cursor range).
    void applyExpression(const Record &answer);
    void joinSweeps(bool incursor);
    void transtotable();
    void exportdata();
    void tomusic();
    void ivcurve();
    // What ivcurve does with an accepted answer ({"vch", "Ich", "dataspan"}).
    void applyIvCurve(const Record &answer);
    void allpointhist();
    void signalpsd();
    void superlesTimeFreq();

    // The all-point histogram's sheet of 120 rows: "A" the right edge of each bin
    // ("Current", in unit), "B" its density ("Density"). Non-finite samples are left
    // out; ValueError when none is finite.
    static VlmArray histogramSheet(const NdArray &samples, const QString &unit);
    // The spectrum's sheet of n / 2 + 1 rows (none for no samples): "A" the frequencies
    // ("Frequency", "Hz"), "B" the densities ("psd", "$<unit>^2/Hz$"). ValueError for a
    // rate that is not a positive number.
    static VlmArray psdSheet(const NdArray &samples, double fs, const QString &unit);

    // The save-file question (caption, proposed name, filter) -> the chosen path, empty
    // when declined; QFileDialog::getSaveFileName unless replaced (tests).
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFileName;
    // The last player opened (null once it was closed).
    QPointer<MusicPlayer> musicplayer;

    // A run is going (the expression, the join, the MATLAB file or the sound).
    bool running() const { return running_; }
    // Drops the running run: its result is thrown away when it ends.
    void cancel();
    // A run is going whose result is still wanted (not cancelled).
    bool runWanted() const;
    // While held, a run's end waits (a question about it is open); released, it is
    // handed on, or dropped when the run was cancelled meanwhile.
    void holdResult(bool hold);
    // The status bar's Cancel button of the runs (made with the first run).
    QToolButton *cancelButton() const { return cancelButton_; }
    // Waits for the running run and delivers its result (tests, benchmarks).
    void waitForRun();
    // The texts of its status bar button, in the language now installed.
    void retranslate();

    // The workbook of the transfer: sheet "result" with "Time" (s) and "Current" (the
    // channel's unit, cut to 20 characters) over the given times and samples.
    static std::shared_ptr<VlmTbModel> transferWorkbook(const std::vector<double> &times, const NdArray &samples,
                                                        const QString &unit);
    // The 16-bit sound of n samples at fs Hz: int(n / (fs / 44100)) values by Fourier
    // resampling, scaled so the peak is 32767 (truncated toward zero). Samples that are
    // not finite count as 0; a range without a peak above 0 gives silence. A sound of
    // more than maxWavSamples is refused (ValueError): a WAV file cannot hold it; so is
    // one whose making needs more memory than memoryFree bytes (0: what the system has
    // free now).
    static std::vector<std::int16_t> soundOf(const NdArray &samples, double fs, size_t memoryFree = 0);
    // The most 16-bit mono samples a WAV file holds: its RIFF length (36 + data bytes)
    // is 32 bits.
    static constexpr size_t maxWavSamples = (0xFFFFFFFFu - 36) / 2;
    // A MAT-file (level 5, uncompressed) of one n x 2 double matrix: first and second as
    // its columns; written aside and renamed over the path. IOError when it cannot be
    // written.
    static void writeColumnsMat(const QString &path, const char *name, const std::vector<double> &first,
                                const NdArray &second);
    // A RIFF WAVE file, PCM, one channel, 16-bit, at rate Hz; written aside and renamed
    // over the path. IOError when it cannot be written.
    static void writeWav(const QString &path, std::span<const std::int16_t> samples, int rate = 44100);

signals:
    // A workbook for the main window's table items: (the item's locator, workbook).
    void transdatasignal(const velmora::Record &info, std::shared_ptr<velmora::VlmTbModel> workbook);

private:
    enum class Kind { Eval, Join, Mat, Sound, IV, TimeFreq, Psd, Hist };
    struct Outcome {
        bool ok = false;
        QString error;
        NdArray samples;                      // Eval: the channel's new samples
        std::shared_ptr<VlmSamData> joined;   // Join: the file with its one sweep
        bool tooShort = false;                // Sound: no sample at 44100 Hz
        std::shared_ptr<VlmTbModel> table;    // IV: the workbook of the curve
        FigureData figure;                    // IV: the curve's plot data; Psd, Hist: the spectrum's, the histogram's
        SuperletMap map;                      // TimeFreq: the superlet map
        std::vector<double> values;           // TimeFreq: the samples it was made from
    };
    struct RunState;
    using Work = std::function<Outcome(RunState &)>;

    // Refuses (in the status bar) while a run goes.
    bool idle();
    // aside: the working file the run writes, put in place of its target when the run
    // ends well and removed otherwise.
    void run(Kind kind, Work work, std::shared_ptr<AtomicFile> aside = {});
    void finished();
    void setBusy(bool busy);
    // The samples of every channel of the item, in order (what a join reads).
    std::vector<NdArray> allSamples() const;
    bool sameChannel() const;

    bool ready() const;
    // The record of a figure named "{item}<suffix>" in the window's folder.
    Record figureInfo(const QString &suffix) const;
    // The cursor range holds samples; else an "Alert" box says so.
    bool holdsSamples();
    // The cursor range holds finite samples only (the range holds some); else an "Alert"
    // box says so.
    bool holdsFiniteSamples();
    void alert(const QString &text);
    QString askFile(const QString &caption, const QString &proposed, const QString &filter);

    SampleRecordPanel *w_;

    QFutureWatcher<Outcome> watcher_;
    std::shared_ptr<RunState> state_;
    bool running_ = false;
    bool held_ = false, endHeld_ = false;
    Kind kind_ = Kind::Eval;
    std::shared_ptr<AtomicFile> aside_;   // the file written aside, for its target
    QString sweep_, channel_;             // what the run read
    NdArray samples_;
    std::vector<NdArray> all_;
    quint64 edits_ = 0;                   // the window's edit count when the run started
    QToolButton *cancelButton_ = nullptr;
};

} // namespace velmora
