#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/parallel.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(logger, "velmora.widget.vlmdatawidget.samplerecordviewer")

// Thrown from the progress report of a cancelled run; unwinds the engine.
struct RunCancelled {};

} // namespace

WorkerExtraction::WorkerExtraction(Record record) : parm(std::move(record))
{
    qRegisterMetaType<TableResult>("velmora::TableResult");
}

QString WorkerExtraction::cancelledText()
{
    return QCoreApplication::translate("SampleRecordViewer", "Signal extraction cancelled.");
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

void WorkerExtraction::run()
{
    bool ok = false;
    QString message;
    TableResult book;
    try {
        if (cancelRequested())
            throw RunCancelled{};
        stepreply::SignalExtraction engine(parm);
        engine.setProgressCallback([this](int percent) {
            if (cancelRequested())
                throw RunCancelled{};
            updateprogress(percent);
        });
        stepreply::AnalysisResult r = engine.runanalysis();
        if (cancelRequested())
            throw RunCancelled{};
        VlmArray sheet(r.result, r.header, Value(Record()));
        book = std::make_shared<VlmTbModel>();
        book->insert(QStringLiteral("result"), std::move(sheet));
        book->currentdataindex = QStringLiteral("result");
        ok = true;
        message = QStringLiteral("Success");
    } catch (const RunCancelled &) {
        message = cancelledText();
        qCInfo(logger).noquote() << "signal extraction cancelled";
    } catch (const std::exception &e) {
        message = errorText(e);
        qCCritical(logger).noquote() << message;
    }
    // The samples are no longer needed; free them before the result travels.
    parm.remove(QStringLiteral("data"));
    emit _triger(ok, message, book);
}

WorkerCutsignal::WorkerCutsignal(Record record, bool save) : parm(std::move(record)), savesignal(save) {}

void WorkerCutsignal::run()
{
    bool ok = false;
    QStringList written;
    QString message;
    try {
        Record prepare = parm.at("prepareParm").toRecord();
        prepare.insert("fs", parm.at("fs"));
        const stepreply::CutResult r = stepreply::cutsignal(
            parm.at("path").toString(), parm.at("initialTime").toDouble(), parm.at("data").toArray(),
            parm.at("stepThrehold").toDouble(), parm.at("baseLine").toDouble(), parm.at("fluctuation").toDouble(),
            parm.at("fs").toInt(), parm.at("is_up").toBool(), &prepare, savesignal);
        ok = r.ok;
        written = r.written;
        signalindex = r.signalindex;
        if (!r.message.isEmpty())
            message = r.message;
        else
            message = QCoreApplication::translate("SampleRecordViewer", "%n event(s) written to %1.", nullptr,
                                                  int(r.written.size()))
                          .arg(parm.at("path").toString());
    } catch (const std::exception &e) {
        message = errorText(e);
        qCCritical(logger).noquote() << message;
    }
    if (savesignal)
        parm.remove(QStringLiteral("data"));
    emit _triger(ok, written, message);
}

} // namespace velmora
