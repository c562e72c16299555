#pragma once
// Signal pre-processing of the event analysis: the conditioning a detector applies
// to its copy of a trace before it looks for steps.
//
// Up to three stages run in a fixed order, each on the previous one's output:
// wavelet denoising (db4, the two finest detail levels removed), a fifth-order
// Butterworth low-pass (one forward pass from rest, cut-off chosen by name from
// cutofffreq()), and Savitzky-Golay smoothing. The caller's trace is never changed;
// the result is a new array of the trace's length, the only one of that length the
// stages make: the stages work through the trace a stretch at a time (ConditionedStream),
// the wavelet stage making and undoing the two finest levels block by block. Every
// value is the one the whole-trace transforms give. Errors: TypeError for a record
// that lacks an entry, holds an unknown one or gives a low-pass parameter that is not
// an integer; KeyError for a cut-off name the table lacks; ValueError from the filters
// (a cut-off at or above half the sampling rate, a Savitzky-Golay window longer than
// the trace or not above the degree). Pure functions, any thread.
#include "core/record.h"
#include "velmora/widget/daravevevidazod/sampleview.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora::stepreply {

// The cut-off choices of the low-pass stage, text to hertz, in the order of the
// analysis dialog's list: "100 Hz", "500 Hz", "1k Hz", "3k Hz", "5k Hz".
const std::vector<std::pair<QString, int>> &cutofffreq();
// The cut-off of a choice; KeyError naming it when the table lacks it.
int cutoffFrequency(const QString &name);

// The pre-processing record ("prepareParm") read into its seven settings.
struct PrepareOptions {
    bool waveletChecked = false;
    bool filterChecked = false;
    QString filterNum;
    Value fs;                  // must be an int when the low-pass stage runs
    bool savgolfilterchecked = false;
    Value window_length;       // ints when the Savitzky-Golay stage runs
    Value polyorder;

    // The record's entries, which must be exactly the seven names (TypeError otherwise).
    // fs, when given, is the sampling rate passed beside the record, which then must
    // not hold an "fs" entry of its own. waveletChecked and filterChecked switch their
    // stage on only as the boolean true; savgolfilterchecked by its truth value.
    static PrepareOptions fromRecord(const Record &prepareparm, const Value *fs = nullptr);
};

// The conditioned copy of data (the record's entries as the settings), float32 or
// float64 samples read in place.
std::vector<double> predenoise(SampleView data, const Record &prepareparm);
std::vector<double> predenoise(SampleView data, const PrepareOptions &options);

// The wavelet stage alone: PyWavelets' wavedec/waverec with "db4", symmetric
// extension and the deepest level, the last two coefficient arrays multiplied by 0.
// May be one sample longer than data (odd lengths of at least 14 samples). Beside the
// result it holds about half the trace's length at a time.
std::vector<double> wavelet_denoising(SampleView data);

// The low-pass stage alone: Butterworth of degree order at cutoff / (fs / 2), one
// forward pass from a zero state (SciPy butter, run as its second-order sections by
// sosfilt where lfilter ran one polynomial). cutoff, fs and order must
// be ints (TypeError naming the argument otherwise).
std::vector<double> butter_lowpass_filter(std::span<const double> data, const Value &cutoff, const Value &fs,
                                          const Value &order = Value(5));
std::vector<double> butter_lowpass_filter(std::span<const double> data, qint64 cutoff, qint64 fs, qint64 order = 5);

// The conditioned trace a stretch at a time, in order, for a trace too long to be
// held twice: next() gives the samples after those it gave before, the values
// predenoise() gives, bit for bit. Besides a few stretches of about a million samples
// it holds the wavelet stage's rebuilt coarse levels (a quarter of the trace's length,
// made by the constructor). Traces too short for the blocks of the stages (and
// Savitzky-Golay settings the filter refuses) are conditioned whole by the constructor
// and given as one stretch. The samples must outlive the stream. Errors: those of
// predenoise for the settings, from the constructor; RunStopped from next() when the
// run is asked to stop (runstop.h).
class ConditionedStream {
public:
    ConditionedStream(SampleView data, const PrepareOptions &options);
    ~ConditionedStream();
    ConditionedStream(const ConditionedStream &) = delete;
    ConditionedStream &operator=(const ConditionedStream &) = delete;

    std::size_t size() const;       // samples of the trace
    std::size_t position() const;   // samples given so far
    // The next stretch, empty at the end; valid until the next call.
    std::span<const double> next();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A copy of a long trace as doubles, made on the worker threads.
std::vector<double> copyTrace(SampleView data);

namespace detail {
// For tests: the output pairs of one block of the wavelet stage (16384) and the
// samples of one block of the filters (65536); each returns the size it replaces.
// Not to be changed while a run goes on.
std::size_t setWaveletBlock(std::size_t pairs);
std::size_t setFilterBlock(std::size_t samples);
// The samples a stretch of ConditionedStream aims at (2^20).
std::size_t setStreamStretch(std::size_t samples);
} // namespace detail

} // namespace velmora::stepreply
