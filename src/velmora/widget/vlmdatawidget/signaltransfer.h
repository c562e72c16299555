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
// - tomusic(): the range resampled to 44100 Hz as a 16-bit WAV file (scaled to its
//   peak; an all-zero range is silence), then a player opened on it.
// Edits wait for the window's backup, report edited() and survive a save; Reset undoes
// them. Every failure is told to the user (a box or the status bar) and leaves the
// samples and the files as they were.
//
// GUI thread only.
#include "core/ndarray.h"
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace velmora {

class MusicPlayer;
class SampleRecordPanel;

class SignalTransfer : public QObject {
    Q_OBJECT
public:
    explicit SignalTransfer(SampleRecordPanel *window);

    void dataeval();
    void concatsweep();
    // What the two do with an accepted answer ({"index", "expr"}; the cursor range).
    void applyExpression(const Record &answer);
    void joinSweeps(bool incursor);
    void transtotable();
    void exportdata();
    void tomusic();

    // The save-file question (caption, proposed name, filter) -> the chosen path, empty
    // when declined; QFileDialog::getSaveFileName unless replaced (tests).
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFileName;
    // The last player opened (null once it was closed).
    QPointer<MusicPlayer> musicplayer;

    // The workbook of the transfer: sheet "result" with "Time" (s) and "Current" (the
    // channel's unit, cut to 20 characters) over the given times and samples.
    static std::shared_ptr<VlmTbModel> transferWorkbook(const std::vector<double> &times, const NdArray &samples,
                                                        const QString &unit);
    // The 16-bit sound of n samples at fs Hz: int(n / (fs / 44100)) values by Fourier
    // resampling, scaled so the peak is 32767 (truncated toward zero). Samples that are
    // not finite count as 0; a range without a peak above 0 gives silence.
    static std::vector<std::int16_t> soundOf(const NdArray &samples, double fs);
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
    bool ready() const;
    void alert(const QString &text);
    QString askFile(const QString &caption, const QString &proposed, const QString &filter);

    SampleRecordPanel *w_;
};

} // namespace velmora
