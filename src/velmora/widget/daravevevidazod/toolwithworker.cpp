#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include "core/atomicfile.h"
#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/signalfrequency/superlets.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/idms.h"
#include "velmora/widget/daravevevidazod/runstop.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "dsp/parallel.h"
#include "dsp/stop.h"
#include "dsp/windows.h"
#include "plot/axes.h"
#include "plot/colorbar.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/image.h"
#include "plot/ticker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

namespace velmora::toolwithworker {

namespace {

// The model's view of a compact two-column fit trace made from a run's recipe.
class RecipeColumns : public nanoporestore::FitColumns {
public:
    explicit RecipeColumns(std::shared_ptr<const stepreply::LaterFitTrace> recipe) : fit_(std::move(recipe)) {}
    std::size_t rows() const override { return fit_.size(); }
    void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const override
    {
        fit_.readColumn(column, first, count, out);
    }

private:
    stepreply::CompactFitTrace fit_;
};

Q_LOGGING_CATEGORY(logger, "velmora.widget.daravevevidazod.toolwithworker")

using nanoporestore::SignalArray;
using nanoporestore::SignalRecord;

const QStringList &singleStepFamily()
{
    static const QStringList names{"singleStepOriginal", "singleStepReduced", "singleStepAdept2",
                                   "extremejump",        "faradayStep",       "multistepKmeans"};
    return names;
}

// The first sample and the end of an event from its start and duration in ms:
// int(InitialTime / 1000 * fs) and int((InitialTime + Time) / 1000 * fs), cut to the
// trace of `samples` samples when that is known: the start to 0 .. samples, the end to
// start .. samples. The times can lie outside the trace (faradayStep's "Time" of an event
// still under way at the trace end reaches end_num samples past it; an ADEPT fit can
// start an event before the first sample, or end it before its start), and such a signal
// broke the model's rule that a signal lies in its trace: saved, its model file could not
// be opened again. The windows of the cut signal are those of the uncut one.
std::pair<qint64, qint64> eventSpan(double initialTime, double time, double fs, std::optional<qint64> samples)
{
    qint64 start = qint64(std::trunc(initialTime / 1000.0 * fs));
    qint64 stop = qint64(std::trunc((initialTime + time) / 1000.0 * fs));
    if (samples) {
        start = std::clamp<qint64>(start, 0, *samples);
        stop = std::clamp<qint64>(stop, start, *samples);
    }
    return {start, stop};
}

SignalArray newSignal(qint64 start, qint64 stop, qint64 name, std::optional<frame::DataFrame> table)
{
    auto rec = std::make_shared<SignalRecord>();
    rec->startindex = start;
    rec->stopindex = stop;
    rec->name = name;
    rec->signal = std::move(table);
    return SignalArray(rec);
}

// The rows of the result table at the given positions, labelled 0, 1, ... (a copy).
frame::DataFrame rowsOf(const frame::DataFrame &table, const std::vector<std::int64_t> &positions)
{
    return table.take(positions).reset_index(true).copy();
}

double cellAt(const frame::DataFrame &table, std::int64_t row, const char *column)
{
    const std::int64_t j = table.columnPosition(frame::Scalar(column));
    if (j < 0)
        throw KeyError(QStringLiteral("'%1'").arg(QLatin1String(column)));
    return table.iat(row, j).toDouble();
}


// ValueError naming the field for a window the signal kit does not know.
void checkWindow(const Record &p)
{
    const QString window = p.value(QStringLiteral("window"), QStringLiteral("hann")).toString();
    try {
        dsp::get_window(window.toStdString(), 8);
    } catch (const std::exception &e) {
        throw ValueError(QStringLiteral("window: %1").arg(errorMessage(e)));
    }
}

// One signal's files, written into a hidden folder beside their place and moved into
// the folder together once all are complete; a stage dropped uncommitted takes its
// files with it.
class StagedFiles {
public:
    explicit StagedFiles(const QString &folder)
        : folder_(folder), stage_(QDir(folder).filePath(QStringLiteral(".velmora-stage-XXXXXX")))
    {
        if (!stage_.isValid())
            throw IOError(QStringLiteral("cannot write into the folder \"%1\"").arg(folder));
    }
    QString path() const { return stage_.path(); }
    // Runs write(path()); an IOError it throws names the folder's file in place of the
    // stage's, the folder being what the user chose ("cannot write
    // \".velmora-stage-ldIPiN/signal1_stft.tif\"" named a folder they never saw).
    void write(const std::function<void(const QString &stage)> &write) const
    {
        try {
            write(path());
        } catch (const IOError &e) {
            QString text = e.message();
            text.replace(path() + u'/', QFileInfo(path()).path() + u'/');
            throw IOError(text);
        }
    }
    QStringList commit()
    {
        QStringList moved;
        const QDir stage(stage_.path());
        const QStringList names = stage.entryList(QDir::Files, QDir::Name);
        // A folder in the place of one of the files is found before any file is moved:
        // found as its turn came, it left the files moved before it, of a signal said
        // to have failed.
        for (const QString &name : names)
            if (const QFileInfo target(QDir(folder_).filePath(name)); target.isDir())
                throw IOError(QStringLiteral("cannot write \"%1\": Is a directory").arg(target.filePath()));
        for (const QString &name : names) {
            // Each one renamed over the file of its name, so that a file of an earlier
            // run stays whole until the new one takes its place.
            const QString target = QDir(folder_).filePath(name);
            replaceFile(stage.filePath(name), target);
            moved << target;
        }
        return moved;
    }

private:
    QString folder_;
    QTemporaryDir stage_;
};

// The two-panel figure of a signal's map: its samples as dots over 0 .. (n - 1) / fs
// above ("Origin Data"), the map (bottom(axes) draws it and returns its image for the
// colour bar, or null for none) below, saved as <stage>/<key><tag>.tif and .svg at 300 dpi.
void saveMapFigure(const std::vector<double> &data, double fs, const QString &key, const QString &tag,
                   const QString &stage, const QString &colorbarLabel,
                   const std::function<plot::ScalarMappable *(plot::Axes *)> &bottom, bool svg = true)
{
    plot::Figure fig;
    auto gs = fig.add_gridspec(2, 1, Record{{QStringLiteral("height_ratios"), List{Value(1), Value(3)}}});
    plot::Axes *top = fig.add_subplot((*gs)(0, 0));
    plot::Axes *ax = fig.add_subplot((*gs)(1, 0));
    std::vector<double> time(data.size());
    for (size_t i = 0; i < time.size(); ++i)
        time[i] = double(i) / fs;
    top->plot(time, data, QString(),
              Record{{QStringLiteral("linestyle"), QStringLiteral("none")}, {QStringLiteral("marker"), QStringLiteral(".")},
                     {QStringLiteral("markersize"), 1}});
    top->set_xlim(0.0, data.empty() ? 0.0 : double(data.size() - 1) / fs);
    top->set_xlabel(QStringLiteral("time (s)"));
    top->set_ylabel(QStringLiteral("Current (pA)"));
    top->set_title(QStringLiteral("Origin Data"));
    if (plot::ScalarMappable *image = bottom(ax); image && !colorbarLabel.isEmpty()) {
        // A horizontal bar above the map, a log locator on the bar's own y axis (its
        // short one, from 0 to 1: ticks at 0.1 and 1 on its side).
        plot::Colorbar *bar = fig.colorbar(image, ax,
                                           Record{{QStringLiteral("label"), colorbarLabel},
                                                  {QStringLiteral("location"), QStringLiteral("top")},
                                                  {QStringLiteral("pad"), 0.05},
                                                  {QStringLiteral("fraction"), 0.1},
                                                  {QStringLiteral("aspect"), 30}});
        bar->ax()->yaxis->set_major_locator(std::make_unique<plot::LogLocator>());
    }
    fig.tight_layout();
    const QDir dir(stage);
    const Record dpi{{QStringLiteral("dpi"), 300}};
    fig.savefig(dir.filePath(key + tag + QStringLiteral(".tif")), dpi);
    if (svg)
        fig.savefig(dir.filePath(key + tag + QStringLiteral(".svg")), dpi);
}

// The STFT map as the batches draw it: Gouraud shading over the segment times and the
// frequencies, "jet" from 0, 0 to 5000 Hz. A map of a single frequency or segment has
// nothing to shade between and is drawn in cells about its points instead (Gouraud
// shading refuses it, and the signal's files would be lost).
plot::ScalarMappable *drawStft(plot::Axes *ax, const nanoporestore::SignalModel::StftMap &m)
{
    const bool shaded = m.f.size() >= 2 && m.t.size() >= 2;
    plot::QuadMesh *mesh =
        ax->pcolormesh(m.t, m.f, plot::Grid2D(int(m.f.size()), int(m.t.size()), m.amp),
                       Record{{QStringLiteral("vmin"), 0},
                              {QStringLiteral("shading"), shaded ? QStringLiteral("gouraud") : QStringLiteral("nearest")},
                              {QStringLiteral("cmap"), QStringLiteral("jet")}});
    ax->set_ylim(0.0, 5000.0);
    ax->set_xlabel(QStringLiteral("Time (sec)"));
    ax->set_ylabel(QStringLiteral("Frequency (Hz)"));
    return mesh;
}


// The STFT record's values, checked on zeros before any signal is computed. A signal
// shorter than nperseg is transformed with segments of its own length, as SciPy's stft
// does (it used to refuse the whole batch); only a signal without samples is refused.
void checkStftRecord(const Record &p, double fs, const std::vector<std::pair<QString, qint64>> &lengths)
{
    const qint64 nperseg = p.value(QStringLiteral("nperseg"), 256).toInt();
    if (nperseg <= 0)
        throw ValueError(QCoreApplication::translate("RunBatch", "nperseg must be a positive whole number, not %1.").arg(nperseg));
    checkWindow(p);
    // Tried on a few zeros: every segment is cut to its signal's length, so a long
    // nperseg costs nothing there, where zeros of its own length asked for all of it
    // (an extra digit or two took all memory, or failed the run).
    nanoporestore::SignalModel::stftOf(std::vector<double>(size_t(std::min<qint64>(nperseg, 64)), 0.0), fs, p);
    // Said as what it is: any nperseg is cut to a window's length, so naming it (as the
    // window "longer than" the signal) sent the user to a field that cannot help.
    for (const auto &[key, n] : lengths)
        if (n == 0)
            throw ValueError(QCoreApplication::translate("RunBatch", "%1: the signal window holds no samples.").arg(key));
}

// One signal's STFT figure and, with tofile, its arrays, written into stage: t, f, amp
// and the samples ("rawdata"), which the thread-pool tasks leave out of a MATLAB file.
void writeStft(const std::vector<double> &data, double fs, const QString &key, const Record &p, bool tofile,
               const QString &suffix, const QString &stage, bool rawdataInMat = true)
{
    const nanoporestore::SignalModel::StftMap m = nanoporestore::SignalModel::stftOf(data, fs, p);
    saveMapFigure(data, fs, key, QStringLiteral("_stft"), stage, QStringLiteral("STFT Magnitude"),
                  [&](plot::Axes *ax) { return drawStft(ax, m); });
    if (!tofile)
        return;
    std::vector<nanoporestore::SignalModel::NamedArray> arrays{
        {"t", m.t, {m.t.size()}}, {"f", m.f, {m.f.size()}}, {"amp", m.amp, {m.f.size(), m.t.size()}}};
    if (rawdataInMat || suffix != u".mat")
        arrays.push_back({"rawdata", data, {data.size()}});
    nanoporestore::SignalModel::savearrays(suffix, QDir(stage).filePath(key + suffix), arrays);
}

} // namespace

std::vector<std::pair<QString, SignalArray>> signalsOfResult(const QString &model, const frame::DataFrame &table,
                                                             double fs, std::optional<qint64> samples)
{
    std::vector<std::pair<QString, SignalArray>> out;
    if (singleStepFamily().contains(model)) {
        for (std::int64_t r = 0; r < table.rows(); ++r) {
            const qint64 label = table.index().at(r).toInt();
            const auto [start, stop] = eventSpan(cellAt(table, r, "InitialTime"), cellAt(table, r, "Time"), fs, samples);
            out.emplace_back(QStringLiteral("signal%1").arg(label), newSignal(start, stop, label, rowsOf(table, {r})));
        }
    } else if (model == u"multistepsvlm") {
        std::map<double, std::vector<std::int64_t>> byLabel;   // ascending labels
        const std::int64_t j = table.columnPosition(frame::Scalar("signalLabel"));
        if (j < 0)
            throw KeyError(QStringLiteral("'signalLabel'"));
        for (std::int64_t r = 0; r < table.rows(); ++r)
            byLabel[table.iat(r, j).toDouble()].push_back(r);
        for (const auto &[label, rows] : byLabel) {
            const frame::DataFrame signal = rowsOf(table, rows);
            const auto [start, stop] = eventSpan(cellAt(signal, 0, "InitialTime"), cellAt(signal, 0, "Time"), fs, samples);
            const qint64 n = qint64(std::trunc(label));
            out.emplace_back(QStringLiteral("signal%1").arg(n), newSignal(start, stop, n, signal));
        }
    }
    return out;
}

namespace {

// The rate as the engine's integer parameters take it: a whole number when it is one.
Value rateValue(double fs)
{
    return std::floor(fs) == fs && std::abs(fs) < 9e15 ? Value(qint64(fs)) : Value(fs);
}


} // namespace

// ---- the outcome ----------------------------------------------------------------------

void BatchOutcome::applyTo(nanoporestore::SignalModel &model) const
{
    if (!flag || stopped)
        return;
    switch (kind) {
    case Kind::Analysis:
        model.clear();
        model.resulttable = resulttable;
        if (laterFit)
            model.setFitdataLater(laterFit);
        else if (fitdata)
            model.setFitdata(*fitdata);
        model.setFitmode(fitmode);
        if (htinfo)
            model.htinfo = *htinfo;
        for (const auto &[key, signal] : signallist)
            model.set(key, signal);
        break;
    case Kind::Cutting:
        model.setFitmode(QStringLiteral("manual"));
        model.htinfo = model.buildhtinfo();
        model.clear();
        for (const auto &[key, signal] : signallist)
            model.set(key, signal);
        break;
    case Kind::Idms:
        model.htinfo = htinfo;
        if (laterFit)
            model.setFitdataLater(laterFit);
        else if (fitdata)
            model.setFitdata(*fitdata);
        model.setFitmode(QStringLiteral("IDMS"));
        model.resulttable.reset();
        for (const auto &[key, table] : tables)
            if (model.contains(key))
                model.at(key).setSignal(table);
        break;
    }
}

frame::DataFrame idmsHeaderTable(const QString &unit)
{
    std::vector<stepreply::HeaderColumn> header;
    const QStringList &names = stepreply::idmsColumns();
    const QStringList withUnit{"Baseline", "Current", "DeltaI"};
    for (const QString &name : names)
        header.push_back({name, name == u"Time" ? QStringLiteral("ms") : withUnit.contains(name) ? unit : QString()});
    QStringList types;
    for (qsizetype i = 0; i < names.size(); ++i)
        types << QStringLiteral("float64");
    return stepreply::buildHeaderTable(header, types);
}

bool signalSelected(qint64 input, const std::optional<frame::DataFrame> &table)
{
    switch (input) {
    case 1: return true;
    case 2: return bool(table);
    case 3: {
        if (!table || !table->contains(frame::Scalar("marker")))
            return false;
        for (double v : (*table)[frame::Scalar("marker")].column()->toDoubles())
            if (v == 1)
                return true;
        return false;
    }
    default: return false;
    }
}

int loopProgress(qint64 i, qint64 n) { return n > 0 ? int(std::trunc(double(i) / double(n) * 100.0)) : 0; }

int signalsSideBySide(double each, double budget, int cores)
{
    const int most = std::max(cores, 1);
    if (!(each > 0))
        return most;
    return int(std::clamp(std::floor(budget / each), 1.0, double(most)));
}

double superletBytes(qint64 n, qint64 ds)
{
    // Measured: a map of 1000 frequencies over 4 x 10^4 samples (320 MB) peaked at
    // 1.43 GB above the run's own memory.
    return double(std::max<qint64>(n, 0)) * double(std::max<qint64>(ds, 0)) * 5 * sizeof(double);
}

double psdBytes(qint64 n, qint64 nfft)
{
    // Measured: a transform of 10^7 points peaked at 230 MB above the run's own memory.
    return double(std::max<qint64>(std::max(n, nfft), 0)) * 24;
}

// ---- the stand-alone STFT program ------------------------------------------------------------

LoadedModel loadmodel(const QString &savefilename)
{
    LoadedModel out;
    const qsizetype slash = savefilename.lastIndexOf(u'/');
    out.folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : savefilename.left(slash);
    if (std::optional<nanoporestore::OlderLayoutSignals> older = nanoporestore::readOlderLayoutSignals(savefilename)) {
        out.datalist = std::move(older->datalist);
        out.fs = older->fs;
        out.rawdata = std::move(older->rawdata);
        return out;
    }
    // The files this program writes today keep their signals in the current layout, which
    // has no /signal group; read that way alone, none of them could be read.
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(savefilename);
    if (!read.model)
        throw IOError(read.message);
    for (const SignalArray &s : read.model->values())
        out.datalist.push_back(*s.data());
    out.fs = read.model->fs().value_or(0);
    out.rawdata = *read.model->rawdata();
    return out;
}

std::vector<StftItem> splitdata(double fs, const NdArray &rawdata, const std::vector<SignalRecord> &datalist,
                                const QString &folder)
{
    std::vector<StftItem> items;
    const qint64 length = qint64(rawdata.size());
    for (const SignalRecord &s : datalist) {
        if (!s.signal)
            continue;
        const qint64 a = std::clamp<qint64>(s.startindex, 0, length);
        const qint64 b = std::clamp<qint64>(s.stopindex, a, length);
        items.push_back({fs, rawdata.slice(a, b).toDoubleVector(), QString::number(s.name), folder});
    }
    return items;
}

void runstftitem(const StftItem &item)
{
    using nanoporestore::SignalModel;
    const SignalModel::StftMap m = SignalModel::stftOf(
        item.rawdata, item.fs,
        Record{{QStringLiteral("window"), QStringLiteral("hann")}, {QStringLiteral("nperseg"), 1024}, {QStringLiteral("detrend"), false}});
    StagedFiles stage(item.folder);
    const QString key = QStringLiteral("signal") + item.name;
    stage.write([&](const QString &staged) {
        saveMapFigure(item.rawdata, item.fs, key, QStringLiteral("_stft"), staged, QStringLiteral("STFT Magnitude"),
                      [&](plot::Axes *ax) { return drawStft(ax, m); }, false);
        const size_t n = item.rawdata.size(), rows = m.f.size() + 1, cols = m.t.size() + 1;
        std::vector<double> raw(2 * n), table(rows * cols, 0.0);
        for (size_t i = 0; i < n; ++i) {
            raw[2 * i] = double(i) / item.fs;
            raw[2 * i + 1] = item.rawdata[i];
        }
        for (size_t j = 1; j < cols; ++j)
            table[j] = m.t[j - 1];
        for (size_t k = 1; k < rows; ++k) {
            table[k * cols] = m.f[k - 1];
            for (size_t j = 1; j < cols; ++j)
                table[k * cols + j] = m.amp[(k - 1) * m.t.size() + (j - 1)];
        }
        const QDir dir(staged);
        SignalModel::savedata(QStringLiteral(".npy"), raw, qint64(n), 2, dir.filePath(key + QStringLiteral("_rawdata.npy")), {});
        SignalModel::savedata(QStringLiteral(".npy"), table, qint64(rows), qint64(cols), dir.filePath(key + QStringLiteral("_result.npy")), {});
    });
    stage.commit();
}

// ---- the runner -----------------------------------------------------------------------

RunBatch::RunBatch(std::shared_ptr<nanoporestore::SignalModel> model, Record record)
    : QObject(nullptr), signalmodel(std::move(model)), parm(std::move(record))
{
    qRegisterMetaType<std::shared_ptr<const BatchOutcome>>("std::shared_ptr<const velmora::toolwithworker::BatchOutcome>");
    if (!signalmodel)
        return;
    if (signalmodel->rawdata()) {
        // Read on the run's thread: the storage is made read-only, so a write through
        // the model meanwhile copies the samples first and the run keeps its own.
        trace_ = *signalmodel->rawdata();
        if (!trace_.isReadOnly())
            trace_.freeze();
    }
    fs_ = signalmodel->fs().value_or(0);
    unit_ = signalmodel->unit;
    baseindex_ = signalmodel->baseindex;
    const qint64 input = parm.contains(QStringLiteral("input")) ? parm.at(QStringLiteral("input")).toInt() : 0;
    for (const QString &key : signalmodel->datalist()) {
        const SignalArray s = signalmodel->at(key);
        spans_.push_back({key, s.startindex(), s.stopindex(), signalSelected(input, s.signal())});
    }
}

QString RunBatch::stoppedText() { return QCoreApplication::translate("RunBatch", "The run was stopped."); }

QString RunBatch::stoppedReport(qsizetype written)
{
    // Joined as the language joins two sentences (Chinese without a space).
    return QCoreApplication::translate("RunBatch", "%1 %2", "two sentences of a message")
        .arg(stoppedText(),
             QCoreApplication::translate("RunBatch", "The files of %n signal(s) were written.", nullptr, int(written)));
}

bool RunBatch::isStopReport(const QString &problem) { return problem.startsWith(stoppedText()); }

std::vector<double> RunBatch::traceDoubles() const
{
    if (trace_.empty() && trace_.ndim() == 0)
        throw ValueError(QCoreApplication::translate("RunBatch", "The toolbox holds no trace."));
    return trace_.toDoubleVector();
}

NdArray RunBatch::engineTrace() const
{
    if (trace_.dtype() == DType::Float32 || trace_.dtype() == DType::Float64) {
        if (trace_.empty() && trace_.ndim() == 0)
            throw ValueError(QCoreApplication::translate("RunBatch", "The toolbox holds no trace."));
        return trace_;
    }
    // Read-only, so the engine may leave its fit trace to be made from it later.
    NdArray doubles = NdArray::fromVector(traceDoubles());
    doubles.freeze();
    return doubles;
}

void RunBatch::finish(std::shared_ptr<BatchOutcome> result, bool report)
{
    emit outcome(result);
    if (report)
        emit nanoporetriger(result->flag, result->message);
    emit finished(true);
}

void RunBatch::guardedRun(BatchOutcome::Kind kind, const char *what, bool report,
                          const std::function<void(BatchOutcome &)> &body)
{
    auto result = std::make_shared<BatchOutcome>();
    result->kind = kind;
    try {
        body(*result);
    } catch (const stepreply::RunStopped &) {
        result->stopped = true;
        result->flag = false;
        result->message = stoppedText();
    } catch (const std::exception &e) {
        result->flag = false;
        result->message = errorMessage(e);
        qCWarning(logger).noquote() << QStringLiteral("the %1 failed:").arg(QLatin1String(what)) << result->message;
    }
    finish(result, report);
}

void RunBatch::runnanoporeanalysis()
{
    guardedRun(BatchOutcome::Kind::Analysis, "analysis", true, [&](BatchOutcome &result) {
        if (!(fs_ > 0))
            throw ValueError(QCoreApplication::translate("RunBatch", "The toolbox holds no trace."));
        Record run = parm;
        run.remove(QStringLiteral("data"));
        run.insert(QStringLiteral("fs"), rateValue(fs_));
        run.insert(QStringLiteral("unit"), unit_);
        run.insert(QStringLiteral("initialTime"), 0.0);
        stepreply::SignalExtraction engine(run, engineTrace());
        engine.setStopCheck([this] { return stopRequested(); });
        // The fit trace is made from the run's levels when the model's is first read
        // (after these results have replaced the ones before, whose fit trace is then
        // gone), not here beside the fit trace the model still holds: a second analysis
        // of a long trace used to hold three arrays of its length at its peak.
        engine.setFitTraceLater(true);
        connect(&engine, &stepreply::SignalExtraction::_progresssignal, this, &RunBatch::updateprogress,
                Qt::DirectConnection);
        stepreply::AnalysisResult r = engine.runanalysis();
        if (stopRequested())
            throw stepreply::RunStopped{};
        result.fitmode = run.at(QStringLiteral("model")).toString();
        result.resulttable = r.result;
        // A fit trace of two columns is held compact (its first column, the second made
        // from it when read): as an N x 2 array it held twice the trace.
        if (r.laterFit && r.laterFit->columns() == 2)
            result.laterFit = std::make_shared<nanoporestore::LaterFitdata>(
                std::function<std::shared_ptr<const nanoporestore::FitColumns>()>(
                    [later = r.laterFit] { return std::make_shared<const RecipeColumns>(later); }));
        else if (r.laterFit)
            result.laterFit = std::make_shared<nanoporestore::LaterFitdata>(
                std::function<NdArray()>([later = r.laterFit] { return later->make(); }));
        else if (r.fitdata)
            result.fitdata = *r.fitdata;
        else
            result.fitdata = trace_;   // read-only: the model copies it before its first write
        result.htinfo = r.header;
        result.signallist = signalsOfResult(result.fitmode, r.result, fs_, qint64(trace_.size()));
        result.notes = r.notes;
        result.flag = true;
        result.message = QStringLiteral("Success");
    });
}

void RunBatch::runcutsignal()
{
    guardedRun(BatchOutcome::Kind::Cutting, "cutting", true, [&](BatchOutcome &result) {
        Record prepare = parm.at(QStringLiteral("prepareParm")).toRecord();
        prepare.insert(QStringLiteral("fs"), rateValue(fs_));
        // float64 samples are read in place (the trace is read-only here); others are
        // copied into doubles. The copy of a float64 trace was the cut's peak: the trace
        // three times over with the conditioned one.
        const bool inPlace = trace_.dtype() == DType::Float64 && trace_.ndim() == 1;
        const std::vector<double> copy = inPlace ? std::vector<double>() : traceDoubles();
        const std::span<const double> data = inPlace ? trace_.span<double>() : std::span<const double>(copy);
        const stepreply::StopScope stop([this] { return stopRequested(); });
        const stepreply::CutResult cut = stepreply::cutsignal(
            QString(), 0.0, data, parm.at(QStringLiteral("stepThrehold")).toDouble(),
            parm.at(QStringLiteral("baseLine")).toDouble(), parm.at(QStringLiteral("fluctuation")).toDouble(),
            qint64(std::llround(fs_)), parm.at(QStringLiteral("is_up")).truthy(), &prepare, false);
        if (inPlace)
            trace_.checkSource();
        if (stopRequested())
            throw stepreply::RunStopped{};
        qint64 i = 0;
        for (const auto &[first, last] : cut.signalindex) {
            result.signallist.emplace_back(QStringLiteral("signal%1").arg(i), newSignal(first, last, i, std::nullopt));
            ++i;
        }
        // A sample that is no number is spread by the pre-processing over its
        // neighbourhood, and the events about it are not cut: the run said "Finished"
        // alone over a list that missed most of the trace's events. Said as the event
        // analysis says it.
        if (const stepreply::TraceScan scan = stepreply::scanTrace(data); scan.nonFinite > 0)
            result.notes << stepreply::nonFiniteSamplesText(scan, fs_, 0.0);
        if (!cut.message.isEmpty())
            result.notes << cut.message;
        result.flag = cut.ok;
        result.message = QStringLiteral("Success");
    });
}

void RunBatch::runidms()
{
    guardedRun(BatchOutcome::Kind::Idms, "IDMS run", false, [&](BatchOutcome &result) {
        result.htinfo = idmsHeaderTable(unit_);
        if (trace_.empty() && trace_.ndim() == 0)
            throw ValueError(QCoreApplication::translate("RunBatch", "The toolbox holds no trace."));
        // The fit trace is the trace with each analysed window's fit written over it, in
        // signal order; it is made when the model's is first read, from the trace and the
        // windows' fits (a few hundred values a signal), not here beside the fit trace
        // the model still holds.
        struct Piece {
            qint64 from;
            std::vector<double> values;
        };
        auto pieces = std::make_shared<std::vector<Piece>>();
        // The engine passes the rate itself; a record that carries one would make every
        // signal fail.
        Record prepare = parm.at(QStringLiteral("prepareParm")).toRecord();
        prepare.remove(QStringLiteral("fs"));
        const Value fluctuation = parm.at(QStringLiteral("fluctuation"));
        const qint64 n = qint64(spans_.size());
        const qint64 length = qint64(trace_.size());
        for (qint64 p = 0; p < n; ++p) {
            if (stopRequested())
                throw stepreply::RunStopped{};
            emit _trigger(loopProgress(p, n));
            const Span &s = spans_[size_t(p)];
            const qint64 a = std::clamp<qint64>(s.startindex - baseindex_, 0, length);
            const qint64 b = std::clamp<qint64>(s.stopindex + baseindex_, a, length);
            const std::vector<double> data = trace_.slice(a, b).toDoubleVector();
            try {
                const stepreply::StopScope stop([this] { return stopRequested(); });
                stepreply::IdmsResult r = stepreply::idms(data, fluctuation, rateValue(fs_), unit_, p, Value(0), prepare);
                if (!r.ok || qint64(r.fitdata.size()) != b - a)
                    continue;
                pieces->push_back({a, std::move(r.fitdata)});
                // Result tables hold 64-bit floats, as every other table of the toolbox.
                result.tables.emplace_back(s.key, r.result.astype(frame::DType::Float64));
            } catch (const stepreply::RunStopped &) {
                throw;
            } catch (const std::exception &e) {
                // A signal the analysis cannot take keeps what it had.
                qCInfo(logger).noquote() << QStringLiteral("IDMS of %1: %2").arg(s.key, errorMessage(e));
            }
        }
        result.laterFit = std::make_shared<nanoporestore::LaterFitdata>(
            [trace = trace_, pieces = std::shared_ptr<const std::vector<Piece>>(std::move(pieces))] {
                std::vector<double> fit = trace.toDoubleVector();
                for (const Piece &p : *pieces)
                    std::copy(p.values.begin(), p.values.end(), fit.begin() + p.from);
                return NdArray::fromVector(std::move(fit));
            });
        result.flag = true;
        result.message = QStringLiteral("Success");
        emit _trigger(100);
    });
}

// ---- the per-signal runs -----------------------------------------------------------------

QString RunBatch::folder() const { return parm.at(QStringLiteral("folder")).toString(); }

std::pair<qint64, qint64> RunBatch::samplesRange(const Span &s) const
{
    const qint64 length = qint64(trace_.size());
    const qint64 a = std::clamp<qint64>(s.startindex - baseindex_, 0, length);
    return {a, std::clamp<qint64>(s.stopindex + baseindex_, a, length)};
}

std::vector<double> RunBatch::samplesOf(const Span &s) const
{
    const auto [a, b] = samplesRange(s);
    return trace_.slice(a, b).toDoubleVector();
}

void RunBatch::perSignalRun(const char *what, const std::function<void()> &check,
                            const std::function<void(const Span &, const QString &stage)> &step, int threads)
{
    QStringList written;
    QString problem;
    // The record is checked before any signal, and a signal whose figure or files cannot
    // be made ends the run with its name, its other files left out: a missing folder
    // used to compute every signal and write nothing, a failed drawing was dropped
    // without a word, and both ended as a run that had finished.
    try {
        if (!(fs_ > 0))
            throw ValueError(QCoreApplication::translate("RunBatch", "fs: the sampling rate must be a positive number."));
        if (!QFileInfo(folder()).isDir())
            throw ValueError(QCoreApplication::translate("RunBatch", "path: the folder \"%1\" does not exist.").arg(folder()));
        check();
    } catch (const std::exception &e) {
        problem = errorMessage(e);
    }
    std::vector<const Span *> chosen;
    for (const Span &s : spans_)
        if (s.selected)
            chosen.push_back(&s);
    if (problem.isEmpty()) {
        std::mutex lock;
        size_t done = 0;
        std::atomic<bool> failed{false};
        const auto body = [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                if (stopRequested() || failed.load())
                    return;
                const Span &s = *chosen[i];
                try {
                    // Abandoned (the caller going away), the transform under way stops at
                    // its next step and the signal's stage goes with its files: the
                    // signals begun were all finished first, which held the closing
                    // toolbox, and the whole application with it, until the last one
                    // was done (eight superlet maps of 10^5 samples: almost two minutes).
                    const dsp::StopScope abandoned(&abandonsignal);
                    StagedFiles stage(folder());
                    stage.write([&](const QString &staged) { step(s, staged); });
                    dsp::stopPoint();
                    const QStringList moved = stage.commit();
                    const std::lock_guard<std::mutex> hold(lock);
                    written << moved;
                    // The share of the selected signals done, not each listed signal's
                    // place: they run side by side and end in any order.
                    if (++done < chosen.size())
                        emit _trigger(loopProgress(qint64(done), qint64(chosen.size())));
                } catch (const dsp::Stopped &) {
                    // Abandoned: said by the stop's report below.
                } catch (const std::exception &e) {
                    const std::lock_guard<std::mutex> hold(lock);
                    if (!failed.exchange(true))
                        problem = QStringLiteral("%1: %2").arg(s.key, errorMessage(e));
                }
            }
        };
        // The tasks draw figures, so they run on Qt's threads (whose per-thread font and
        // paint state Qt sets up and tears down), as many as the machine has cores.
        QThreadPool pool;
        pool.setMaxThreadCount(threads > 0 ? threads : QThread::idealThreadCount());
        for (size_t i = 0; i < chosen.size(); ++i)
            pool.start([&body, i] { body(i, i + 1); });
        pool.waitForDone();
        // A stop says how many signals were written: those begun before it are
        // finished, the others are not begun.
        if (problem.isEmpty() && stopRequested())
            problem = stoppedReport(qsizetype(done));
    }
    written.sort();
    if (problem.isEmpty())
        qCInfo(logger).noquote() << QStringLiteral("the %1 wrote %2 files into %3").arg(QLatin1String(what)).arg(written.size()).arg(folder());
    else
        qCWarning(logger).noquote() << QStringLiteral("the %1 ended early:").arg(QLatin1String(what)) << problem;
    emit filesreport(written, problem);
    emit finished(true);
}

void RunBatch::runpsd()
{
    const Record &p = parm.at(QStringLiteral("psdparam")).toRecord();
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const bool tofile = parm.at(QStringLiteral("tofile")).toBool();
    const bool tofigure = parm.at(QStringLiteral("tofigure")).toBool();
    // Side by side only as many as their transforms fit in memory together: an nfft of
    // 10^8 (a few digits too many in its field) takes some 2.4 GB a signal, and a batch of
    // signals, one per core, ran out of memory and the program was killed.
    qint64 nfft = 0;
    try {
        nfft = p.value(QStringLiteral("nfft"), 0).toInt();
    } catch (const std::exception &) {
        // Refused, naming the field, by the run's check.
    }
    double most = 0;
    for (const Span &s : spans_)
        if (s.selected)
            most = std::max(most, psdBytes(s.stopindex - s.startindex + 2 * baseindex_, nfft));
    const int threads = signalsSideBySide(most, nanoporestore::SignalModel::rcplotLimit(), QThread::idealThreadCount());
    perSignalRun(
        "PSD run",
        [&] {
            checkWindow(p);
            // The record's values, tried on a few zeros before any signal is computed.
            nanoporestore::SignalModel::psdOf(std::vector<double>(8, 0.0), fs_, p);
            if (tofile && !QStringList{".mat", ".csv", ".npy", ".xlsx", ".txt"}.contains(suffix))
                throw ValueError(QCoreApplication::translate("RunBatch", "suffix: %1 is not one of .mat, .csv, .npy and .xlsx.").arg(suffix));
        },
        [&](const Span &s, const QString &stage) {
            // The window leaves out the trace's last sample, as the toolbox always has.
            const qint64 length = qint64(trace_.size());
            const qint64 start = std::max<qint64>(s.startindex - baseindex_, 0);
            qint64 stop = s.stopindex + baseindex_;
            if (stop >= length)
                stop = length - 1;
            stop = std::max(start, stop);
            const NdArray samples = trace_.slice(start, stop);
            const dsp::Spectrum sp = nanoporestore::SignalModel::psdOf(samples, fs_, p);
            const QString unit = nanoporestore::SignalModel::psdUnit(unit_, p.at(QStringLiteral("scaling")).toString());
            if (tofile) {
                std::vector<double> table;
                table.reserve(sp.f.size() * 2);
                for (size_t i = 0; i < sp.f.size(); ++i) {
                    table.push_back(sp.f[i]);
                    table.push_back(sp.pxx[i]);
                }
                nanoporestore::SignalModel::savedata(suffix, table, qint64(sp.f.size()), 2,
                                                     QDir(stage).filePath(s.key + suffix),
                                                     {QStringLiteral("Frequenct(Hz)"), QStringLiteral("PSD(") + unit + u')'});
            }
            if (tofigure) {
                const std::vector<double> data = samples.toDoubleVector();
                std::vector<double> time(data.size());
                for (size_t i = 0; i < time.size(); ++i)
                    time[i] = double(start + qint64(i)) / fs_;
                nanoporestore::SignalModel::linechartpsd(sp.f, sp.pxx, time, data, s.key, unit_, stage);
            }
        },
        threads);
}

void RunBatch::runstft()
{
    const Record &p = parm.at(QStringLiteral("stftparm")).toRecord();
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const bool tofile = parm.at(QStringLiteral("tofile")).toBool();
    perSignalRun(
        "STFT run",
        [&] {
            std::vector<std::pair<QString, qint64>> lengths;
            for (const Span &s : spans_)
                if (s.selected)
                    lengths.emplace_back(s.key, qint64(samplesOf(s).size()));
            checkStftRecord(p, fs_, lengths);
        },
        [&](const Span &s, const QString &stage) { writeStft(samplesOf(s), fs_, s.key, p, tofile, suffix, stage); });
}

void RunBatch::runRecurrencePlot()
{
    using nanoporestore::SignalModel;
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const bool tofile = parm.at(QStringLiteral("tofile")).toBool();
    // Side by side only while every task's distances fit in memory at once.
    double most = 0;
    for (const Span &s : spans_)
        if (s.selected)
            most = std::max(most, SignalModel::rcplotBytes(qint64(samplesOf(s).size())));
    const bool parallel = most * dsp::workerCount() < SignalModel::rcplotLimit();
    perSignalRun(
        "recurrence-plot run",
        [&] {
            const Value pixel = parm.at(QStringLiteral("plotparm")).toRecord().at(QStringLiteral("pixel"));
            for (const Span &s : spans_)
                if (s.selected) {
                    try {
                        SignalModel::rcplotSide(pixel, qint64(samplesOf(s).size()));
                    } catch (const std::exception &e) {
                        throw ValueError(QStringLiteral("pixel: %1: %2").arg(s.key, errorMessage(e)));
                    }
                }
        },
        [&](const Span &s, const QString &stage) {
            const std::vector<double> data = samplesOf(s);
            const qint64 side =
                SignalModel::rcplotSide(parm.at(QStringLiteral("plotparm")).toRecord().at(QStringLiteral("pixel")), qint64(data.size()));
            const std::vector<std::uint8_t> img = SignalModel::recurrenceImage(data, side);
            const std::vector<double> values(img.begin(), img.end());
            saveMapFigure(data, fs_, s.key, QStringLiteral("_replot"), stage, QString(),
                          [&](plot::Axes *ax) -> plot::ScalarMappable * {
                              ax->imshow(plot::Grid2D(int(side), int(side), values),
                                         Record{{QStringLiteral("origin"), QStringLiteral("lower")},
                                                {QStringLiteral("cmap"), QStringLiteral("binary")},
                                                {QStringLiteral("interpolation"), QStringLiteral("nearest")}});
                              ax->set_xlabel(QStringLiteral("time index"));
                              ax->set_ylabel(QStringLiteral("time index"));
                              return nullptr;
                          });
            if (tofile)
                SignalModel::savearrays(suffix, QDir(stage).filePath(s.key + suffix),
                                        {{"img", values, {size_t(side), size_t(side)}, img}});
        },
        parallel ? 0 : 1);
}

void RunBatch::runsuperlets()
{
    const Record &p = parm.at(QStringLiteral("superletsparm")).toRecord();
    const QString suffix = parm.at(QStringLiteral("suffix")).toString();
    const bool tofile = parm.at(QStringLiteral("tofile")).toBool();
    // Side by side only as many as their maps fit in memory together: each map of the
    // dialog's 1000 frequencies over a signal of 10^5 samples takes some 4 GB with its
    // figure and file, and a batch of such signals, one per core, ran out of memory and
    // the program was killed. The transform of one map already uses every core.
    double most = 0;
    qint64 ds = 0;
    try {
        ds = p.value(QStringLiteral("ds"), 0).toInt();
    } catch (const std::exception &) {
        // Refused, naming the setting, by the run's check.
    }
    for (const Span &s : spans_)
        if (s.selected) {
            const auto [a, b] = samplesRange(s);
            most = std::max(most, superletBytes(b - a, ds));
        }
    const int threads = signalsSideBySide(most, nanoporestore::SignalModel::rcplotLimit(), QThread::idealThreadCount());
    perSignalRun(
        "superlet run",
        [&] {
            // The dialog's ".csv" and ".xlsx" write no data file (the map has no table
            // form); the figures are written all the same.
            for (const Span &s : spans_)
                if (s.selected)
                    checkSuperletSettings(fs_, p, samplesOf(s).size());
        },
        [&](const Span &s, const QString &stage) {
            const std::vector<double> data = samplesOf(s);
            // The map stops at its next frequency once the run is abandoned (then dropped).
            const SuperletMap m = superletsrun(data, fs_, p, &abandonsignal);
            dsp::stopPoint();
            saveMapFigure(data, fs_, s.key, QStringLiteral("_superlets"), stage, QStringLiteral("Amp (a.u.)"),
                          [&](plot::Axes *ax) -> plot::ScalarMappable * {
                              plot::AxesImage *image = ax->imshow(
                                  plot::Grid2D(int(m.freqs.size()), int(m.columns), m.amp),
                                  Record{{QStringLiteral("cmap"), QStringLiteral("jet")},
                                         {QStringLiteral("origin"), QStringLiteral("lower")},
                                         {QStringLiteral("aspect"), QStringLiteral("auto")},
                                         {QStringLiteral("extent"), List{Value(m.extent[0]), Value(m.extent[1]),
                                                                         Value(m.extent[2]), Value(m.extent[3])}}});
                              ax->set_xlabel(QStringLiteral("time (s)"));
                              ax->set_ylabel(QStringLiteral("frequency (Hz)"));
                              return image;
                          });
            if (tofile)
                nanoporestore::SignalModel::savearrays(suffix, QDir(stage).filePath(s.key + suffix),
                                                       {{"extent", m.extent, {4}},
                                                        {"amp", m.amp, {m.freqs.size(), m.columns}},
                                                        {"rawdata", data, {data.size()}}});
        },
        threads);
}

// ---- the thread-pool STFT tasks -------------------------------------------------------------

Thread::Thread(std::vector<double> rawdata_, double fs_, QString name_, std::shared_ptr<const Record> parm_,
               std::shared_ptr<const std::atomic<bool>> stop_)
    : fs(fs_), rawdata(std::move(rawdata_)), name(std::move(name_)), parm(std::move(parm_)), stop(std::move(stop_))
{
    setAutoDelete(true);
}

void Thread::run()
{
    // The batch can be stopped between signals (its owner going away, or a caller's
    // Cancel): a task not begun by then writes nothing.
    if (stop && stop->load())
        return;
    try {
        runstft();
    } catch (const std::exception &e) {
        // One signal's failure ends that signal only; none of its files are left.
        qCWarning(logger).noquote() << QStringLiteral("the STFT of %1 failed: %2").arg(name, errorMessage(e));
    }
}

void Thread::runstft()
{
    const QString folder = parm->at(QStringLiteral("folder")).toString();
    StagedFiles stage(folder);
    stage.write([&](const QString &staged) {
        writeStft(rawdata, fs, name, parm->at(QStringLiteral("stftparm")).toRecord(), parm->at(QStringLiteral("tofile")).toBool(),
                  parm->at(QStringLiteral("suffix")).toString(), staged, false);
    });
    stage.commit();
}

Task::Task(std::shared_ptr<const nanoporestore::SignalModel> signalmodel_, Record parm_)
    : parm(std::make_shared<const Record>(std::move(parm_))), signalmodel(std::move(signalmodel_))
{
    pool.setMaxThreadCount(10);
}

void Task::start()
{
    error.clear();
    // A stop asked before the batch got here holds for it (the flag is cleared only once
    // the batch is over), so that no task of a stopped batch is begun.
    const auto over = qScopeGuard([this] { stop_->store(false); });
    try {
        const nanoporestore::SignalModel &m = *signalmodel;
        const double fs = m.fs().value_or(0);
        if (!(fs > 0))
            throw ValueError(QCoreApplication::translate("RunBatch", "fs: the sampling rate must be a positive number."));
        const QString folder = parm->at(QStringLiteral("folder")).toString();
        if (!QFileInfo(folder).isDir())
            throw ValueError(QCoreApplication::translate("RunBatch", "path: the folder \"%1\" does not exist.").arg(folder));
        const qint64 input = parm->at(QStringLiteral("input")).toInt();
        // The signals and their samples first, so a bad record queues nothing: failing
        // half-way, start() ended with tasks still queued and running, and the thread's
        // finished came before their files were written.
        std::vector<std::pair<QString, std::vector<double>>> chosen;
        std::vector<std::pair<QString, qint64>> lengths;
        std::vector<size_t> counters;
        size_t counter = 0;
        for (const QString &key : m.datalist()) {
            const nanoporestore::SignalArray signal = m.at(key);
            if (signalSelected(input, signal.signal())) {
                chosen.emplace_back(key, m.getrawdata(signal.startindex(), signal.stopindex()).toDoubleVector());
                lengths.emplace_back(key, qint64(chosen.back().second.size()));
                counters.push_back(counter);
            }
            ++counter;
        }
        checkStftRecord(parm->at(QStringLiteral("stftparm")).toRecord(), fs, lengths);
        for (size_t i = 0; i < chosen.size(); ++i) {
            pool.start(new Thread(std::move(chosen[i].second), fs, chosen[i].first, parm, stop_));
            emit _trigger(loopProgress(qint64(counters[i]), qint64(counter)));
        }
    } catch (const std::exception &e) {
        error = errorMessage(e);
        qCWarning(logger).noquote() << QStringLiteral("the STFT tasks were not started:") << error;
        return;
    }
    pool.waitForDone();
}

WorkerSTFT::WorkerSTFT(std::shared_ptr<const nanoporestore::SignalModel> signalmodel, Record parm)
    : task(std::move(signalmodel), std::move(parm))
{
    connect(&task, &Task::_trigger, this, &WorkerSTFT::updateprogress, Qt::DirectConnection);
}

WorkerSTFT::~WorkerSTFT()
{
    // A QThread destroyed while it runs ends the program: the tasks not begun are
    // skipped and the running ones are waited for, so going away mid-batch is safe.
    task.requestStop();
    wait();
}

void WorkerSTFT::run() { task.start(); }

} // namespace velmora::toolwithworker
