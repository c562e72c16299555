#pragma once
// Cutting events out of a trace (cutsignal): the same pre-processing and candidate
// search as the detectors, then for every falling candidate either a MATLAB file
// "data<k>.mat" in a folder (one variable "d0": rows of [time in ms from the first
// sample, raw current], the event with 100 samples of margin each side, clipped to
// the trace) or, without files, its first and last sample.
//
// The folder is created when missing. A file of the same name is replaced; nothing
// else in the folder is touched (files "data<k>.mat" of an earlier run with more
// events stay). Each file is written under a temporary name and renamed into place. Rising events are not cut: the result says so.
// Errors: ValueError for a threshold or fluctuation the cutting cannot take (NaN,
// infinite, a negative fluctuation), fs <= 0, an empty trace or one shorter than the
// Savitzky-Golay window, or an empty folder name with files on; TypeError
// for a missing or bad pre-processing record; IOError when the folder or a file
// cannot be written (files already written stay). Runs on the caller's thread; under a
// StopScope a stop asked for ends the pre-processing with RunStopped, and the writing of
// the files before the next file (stopped, the files written so far kept).
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

namespace velmora::stepreply {

struct CutResult {
    bool ok = true;
    // Without files: [first sample, last sample] of each group, in order.
    std::vector<std::pair<qint64, qint64>> signalindex;
    // With files: the files written, in group order.
    QStringList written;
    // Why nothing was cut, when nothing was (no candidate, or rising events); empty otherwise.
    QString message;
    // A stop was asked for (StopScope, runstop.h) while the files were written: the
    // files of `written` are whole, the later events were not written.
    bool stopped = false;
};

CutResult cutsignal(const QString &path, double initialTime, std::span<const double> data, double stepThrehold,
                    double baseLine, double fluctuation = 100.0, double fs = 100000, bool is_up = false,
                    const Record *prepareparm = nullptr, bool savesignal = true);

// One MAT-file (Level 5, uncompressed) holding the rows x 2 double matrix "d0"
// (row-major input, stored column by column). IOError when it cannot be written.
void writeMatrixMat(const QString &file, const char *name, std::span<const double> rowMajor, std::size_t rows,
                    std::size_t cols);

} // namespace velmora::stepreply
