/*
 * Cuts falling events out of a trace in one pass: the trace is conditioned, its extremes are found
 * and filtered by jump size, and the survivors are grouped on the event side of the threshold. The
 * conditioned copy serves only this search; the values saved come from the raw trace. Each group
 * then becomes either a sample pair in the result or one MAT-file, written by a helper that turns
 * the rows into columns and puts the file in place only after checking it. Arguments are checked
 * before the search, and the folder is made after it.
 */
#include "velmora/widget/daravevevidazod/cutsignal.h"

#include "core/atomicfile.h"
#include "core/matfile.h"
#include "core/errors.h"
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/parameterrules.h"
#include "velmora/widget/daravevevidazod/predenoise.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <matio.h>

#include <algorithm>
#include <cerrno>

namespace velmora::stepreply {


// rowMajor must hold at least rows * cols values, as no length is checked here.
void writeMatrixMat(const QString &file, const char *name, std::span<const double> rowMajor, std::size_t rows,
                    std::size_t cols)
{
    std::vector<double> colMajor(rows * cols);
    // MAT-files store a matrix column by column: the rows [t0, i0], [t1, i1] arrive as t0, i0, t1,
    // i1 and leave as t0, t1, i0, i1.
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            colMajor[c * rows + r] = rowMajor[r * cols + c];
    // Written aside and renamed over the old file in one step.
    AtomicFile out(file);
    const QByteArray local = QFile::encodeName(out.path());
    // Cleared so that a value left by an earlier call is not reported as the cause of a failure
    // here.
    errno = 0;
    mat_t *mat = Mat_CreateVer(local.constData(), nullptr, MAT_FT_MAT5);
    if (!mat)
        throw IOError(QStringLiteral("cannot write the MAT-file %1").arg(file));
    size_t dims[2] = {rows, cols};
    // With MAT_F_DONT_COPY_DATA the variable only borrows the buffer of colMajor, which must stay
    // alive and unresized until the variable is freed.
    matvar_t *var = Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, colMajor.data(), MAT_F_DONT_COPY_DATA);
    const int rc = var ? Mat_VarWrite(mat, var, MAT_COMPRESSION_NONE) : 1;
    if (var)
        Mat_VarFree(var);
    // Closed before the check below, since output may still be buffered until then.
    Mat_Close(mat);
    // Saved at once, because the file check that follows can change errno.
    const int error = errno;
    // matio reports no failed write: the file is checked before it takes the old one's place.
    if (rc != 0 || !isWholeMatFile(out.path(), 1))
        throw IOError(QStringLiteral("cannot write the MAT-file %1: %2").arg(file, matWriteFailure(out.path(), error)));
    out.commit();
}

CutResult cutsignal(const QString &path, double initialTime, std::span<const double> data, double stepThrehold,
                    double baseLine, double fluctuation, double fs, bool is_up, const Record *prepareparm,
                    bool savesignal)
{
    Q_UNUSED(initialTime);
    Q_UNUSED(baseLine);
    const Value threshold(stepThrehold), jump(fluctuation), rate(fs);
    checkParameters(QStringLiteral("cutsignal"), [&](const QString &key) {
        return key == u"stepThrehold" ? &threshold : key == u"fluctuation" ? &jump : key == u"fs" ? &rate : nullptr;
    });
    // The header defaults this argument to null, so a call that leaves it out ends here.
    if (!prepareparm)
        throw TypeError(QStringLiteral("the pre-processing record must be a mapping, not None"));
    if (const QString p = traceProblem(data.size(), prepareparm); !p.isEmpty())
        throw ValueError(p);
    if (savesignal && path.isEmpty())
        throw ValueError(QStringLiteral("no folder given for the event files"));
    const std::size_t N = data.size();
    const std::vector<double> smoothdata = predenoise(data, *prepareparm);
    // Without a time array the extremes carry sample indices, which is why they can index data
    // further down.
    const Extremes peaks = find_extreme(smoothdata);
    const Extremes retained = find_suspectSignallabel(peaks, fluctuation);
    const std::vector<Group> signalgroup = findsignalGroup(retained, stepThrehold, is_up);

    CutResult out;
    QDir dir(path);
    if (savesignal && !QDir().mkpath(path))
        throw IOError(QStringLiteral("cannot create the folder %1").arg(path));
    if (is_up) {
        out.message = QCoreApplication::translate("cutsignal", "Rising events are not cut: only falling events "
                                                               "are cut out of a trace.");
        return out;
    }
    // The guard avoids 0 / 0 for a trace of one sample.
    const double step = N > 1 ? (double(N - 1) / double(fs)) / double(N - 1) : 0.0;
    // The last sample's time is taken directly from N - 1, so rounding in step cannot shift it. At
    // fs = 100000, sample 250 lies at 2.5 ms.
    auto timeMs = [&](std::size_t k) {
        return (k + 1 == N && N > 1 ? double(N - 1) / double(fs) : double(k) * step) * 1000.0;
    };
    for (std::size_t index = 0; index < signalgroup.size(); ++index) {
        const Group &value = signalgroup[index];
        const qint64 s_index = peaks.time[extremePosition(peaks.time, value.front().time)];
        const qint64 endpoint = peaks.time[extremePosition(peaks.time, value.back().time)];
        if (!savesignal) {
            out.signalindex.emplace_back(s_index, endpoint);
            continue;
        }
        const std::size_t lo = std::size_t(std::max<qint64>(s_index - 100, 0));
        // hi is exclusive: in a long trace an event from sample 50 to 400 gives lo = 0 and hi =
        // 500, so samples 0 to 499 are written.
        const std::size_t hi = std::size_t(std::min<qint64>(endpoint + 100, qint64(N)));
        std::vector<double> rows;
        rows.reserve(2 * (hi - lo));
        for (std::size_t k = lo; k < hi; ++k) {
            rows.push_back(timeMs(k));
            rows.push_back(data[k]);
        }
        // Each file is flushed to the disk, so ten thousand events take minutes: a stop
        // asked for ends the cut between two files.
        if (stopRequested()) {
            out.stopped = true;
            return out;
        }
        const QString file = dir.filePath(QStringLiteral("data%1.mat").arg(index));
        writeMatrixMat(file, "d0", rows, hi - lo, 2);
        out.written << file;
    }
    // Files of the folder that this run does not write stay as they were, also
    // data<k>.mat files beyond this run's events: they may be the user's own (they
    // used to be removed, and a cut that found nothing removed every data<k>.mat).
    if (signalgroup.empty())
        out.message = QCoreApplication::translate("cutsignal", "No falling event was found to cut.");
    return out;
}

} // namespace velmora::stepreply
