#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/idms.h"
#include "velmora/widget/daravevevidazod/runstop.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

namespace velmora::toolwithworker {

namespace {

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
// int(InitialTime / 1000 * fs) and int((InitialTime + Time) / 1000 * fs).
std::pair<qint64, qint64> eventSpan(double initialTime, double time, double fs)
{
    return {qint64(std::trunc(initialTime / 1000.0 * fs)), qint64(std::trunc((initialTime + time) / 1000.0 * fs))};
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

} // namespace

std::vector<std::pair<QString, SignalArray>> signalsOfResult(const QString &model, const frame::DataFrame &table,
                                                             double fs)
{
    std::vector<std::pair<QString, SignalArray>> out;
    if (singleStepFamily().contains(model)) {
        for (std::int64_t r = 0; r < table.rows(); ++r) {
            const qint64 label = table.index().at(r).toInt();
            const auto [start, stop] = eventSpan(cellAt(table, r, "InitialTime"), cellAt(table, r, "Time"), fs);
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
            const auto [start, stop] = eventSpan(cellAt(signal, 0, "InitialTime"), cellAt(signal, 0, "Time"), fs);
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
        if (fitdata)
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
        if (fitdata)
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

// ---- the runner -----------------------------------------------------------------------

RunBatch::RunBatch(std::shared_ptr<nanoporestore::SignalModel> model, Record record)
    : QObject(nullptr), signalmodel(std::move(model)), parm(std::move(record))
{
    qRegisterMetaType<std::shared_ptr<const BatchOutcome>>("std::shared_ptr<const velmora::toolwithworker::BatchOutcome>");
    if (!signalmodel)
        return;
    if (signalmodel->rawdata())
        trace_ = *signalmodel->rawdata();
    fs_ = signalmodel->fs().value_or(0);
    unit_ = signalmodel->unit;
    baseindex_ = signalmodel->baseindex;
    for (const QString &key : signalmodel->datalist()) {
        const SignalArray s = signalmodel->at(key);
        spans_.push_back({key, s.startindex(), s.stopindex()});
    }
}

QString RunBatch::stoppedText() { return QCoreApplication::translate("RunBatch", "The run was stopped."); }

std::vector<double> RunBatch::traceDoubles() const
{
    if (trace_.empty() && trace_.ndim() == 0)
        throw ValueError(QCoreApplication::translate("RunBatch", "The toolbox holds no trace."));
    return trace_.toDoubleVector();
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
        run.insert(QStringLiteral("data"), Value(traceDoubles()));
        run.insert(QStringLiteral("fs"), rateValue(fs_));
        run.insert(QStringLiteral("unit"), unit_);
        run.insert(QStringLiteral("initialTime"), 0.0);
        stepreply::SignalExtraction engine(run);
        engine.setStopCheck([this] { return stopRequested(); });
        connect(&engine, &stepreply::SignalExtraction::_progresssignal, this, &RunBatch::updateprogress,
                Qt::DirectConnection);
        stepreply::AnalysisResult r = engine.runanalysis();
        if (stopRequested())
            throw stepreply::RunStopped{};
        result.fitmode = run.at(QStringLiteral("model")).toString();
        result.resulttable = r.result;
        if (r.fitdata)
            result.fitdata = *r.fitdata;
        else
            result.fitdata = trace_.copy();
        result.htinfo = r.header;
        result.signallist = signalsOfResult(result.fitmode, r.result, fs_);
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
        const std::vector<double> data = traceDoubles();
        const stepreply::StopScope stop([this] { return stopRequested(); });
        const stepreply::CutResult cut = stepreply::cutsignal(
            QString(), 0.0, data, parm.at(QStringLiteral("stepThrehold")).toDouble(),
            parm.at(QStringLiteral("baseLine")).toDouble(), parm.at(QStringLiteral("fluctuation")).toDouble(),
            qint64(std::llround(fs_)), parm.at(QStringLiteral("is_up")).truthy(), &prepare, false);
        if (stopRequested())
            throw stepreply::RunStopped{};
        qint64 i = 0;
        for (const auto &[first, last] : cut.signalindex) {
            result.signallist.emplace_back(QStringLiteral("signal%1").arg(i), newSignal(first, last, i, std::nullopt));
            ++i;
        }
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
        std::vector<double> fit = traceDoubles();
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
                std::copy(r.fitdata.begin(), r.fitdata.end(), fit.begin() + a);
                // Result tables hold 64-bit floats, as every other table of the toolbox.
                result.tables.emplace_back(s.key, r.result.astype(frame::DType::Float64));
            } catch (const stepreply::RunStopped &) {
                throw;
            } catch (const std::exception &e) {
                // A signal the analysis cannot take keeps what it had.
                qCInfo(logger).noquote() << QStringLiteral("IDMS of %1: %2").arg(s.key, errorMessage(e));
            }
        }
        result.fitdata = NdArray::fromVector(std::move(fit));
        result.flag = true;
        result.message = QStringLiteral("Success");
        emit _trigger(100);
    });
}

} // namespace velmora::toolwithworker
