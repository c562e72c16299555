// The toolbox's frequency analyses and their figure windows: the set-up dialog, then
// the current signal at once or a batch of signals on the worker thread.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"
#include "plot/image.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/timefreqchart.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVBoxLayout>

namespace velmora {

namespace {

Q_LOGGING_CATEGORY(freqlog, "velmora.widget.daravevevidazod.nanoporepanel")

// A plain window of one figure, gone when it is closed.
class RecurrenceWindow : public QWidget {
public:
    RecurrenceWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new plot::FigureCanvas(&figure, this));
    }
    // The canvas goes before the figure it draws.
    ~RecurrenceWindow() override { qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)); }
    plot::Figure figure;
};


} // namespace

void DaraveveVidaZod::signalPSD()
{
    if (!signalmodel || batchRunning())
        return;
    nptbdialog::PsdParamEditerDialog dialog(this, workfolder);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return;
    if (parm->at(QStringLiteral("input")).toInt() != 0) {
        launch(*parm, &toolwithworker::RunBatch::runpsd, false);
        return;
    }
    const nanoporestore::SignalModel::PsdResult r = signalmodel->psdanalysis(*parm);
    if (!r.report.message.isEmpty())
        alert(r.report.message);
    if (r.chart)
        addlinechart(r.chart->first, r.chart->second,
                     nanoporestore::SignalModel::psdUnit(
                         signalmodel->unit, parm->at(QStringLiteral("psdparam")).toRecord().at(QStringLiteral("scaling")).toString()));
    statusbar->showMessage(QCoreApplication::translate("DaraveveVidaZod", "PSD analysis Finished!"));
}

void DaraveveVidaZod::stftallsignal()
{
    if (!signalmodel || signalmodel->size() == 0 || batchRunning())
        return;
    nptbdialog::STFTparamEditerDialog dialog(this, workfolder);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return;
    if (parm->at(QStringLiteral("input")).toInt() != 0) {
        launch(*parm, &toolwithworker::RunBatch::runstft, false);
        return;
    }
    const qint64 nperseg = parm->at(QStringLiteral("stftparm")).toRecord().at(QStringLiteral("nperseg")).toInt();
    if (qint64(signalmodel->currentrawdata().size()) < nperseg)
        throw ValueError(QCoreApplication::translate("DaraveveVidaZod", "nperseg: the window of %1 samples is longer than the signal (%2 samples).")
                             .arg(nperseg)
                             .arg(signalmodel->currentrawdata().size()));
    const nanoporestore::SignalModel::StftResult r = signalmodel->stftanalysis(*parm);
    if (!r.report.message.isEmpty())
        alert(r.report.message);
    if (!r.name.isEmpty())
        addstftplot(r.name, r.samples, r.f, r.amp, r.t.size());
}

void DaraveveVidaZod::rcplotallsignal()
{
    if (!signalmodel || signalmodel->size() == 0 || batchRunning())
        return;
    nptbdialog::RCplotparamEditerDialog dialog(this, workfolder);
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return;
    if (parm->at(QStringLiteral("input")).toInt() != 0) {
        launch(*parm, &toolwithworker::RunBatch::runRecurrencePlot, false);
        return;
    }
    const nanoporestore::SignalModel::RcplotResult r = signalmodel->rcplot(*parm);
    if (!r.report.message.isEmpty())
        alert(r.report.message);
    if (!r.name.isEmpty() && !r.img.empty())
        addrcplot(r.name, r.samples, r.img, r.side);
}

void DaraveveVidaZod::addrcplot(const QString &key, const NdArray &data, const std::vector<std::uint8_t> &img, qint64 side)
{
    auto window = std::make_unique<RecurrenceWindow>();
    plot::Figure &fig = window->figure;
    auto gs = fig.add_gridspec(2, 1, Record{{QStringLiteral("height_ratios"), List{Value(1), Value(3)}}});
    plot::Axes *top = fig.add_subplot((*gs)(0, 0));
    const std::vector<double> samples = data.toDoubleVector();
    std::vector<double> time(samples.size());
    for (size_t i = 0; i < time.size(); ++i)
        time[i] = double(i) / fs();
    top->plot(time, samples, QString(),
              Record{{QStringLiteral("linestyle"), QStringLiteral("none")}, {QStringLiteral("marker"), QStringLiteral(".")},
                     {QStringLiteral("markersize"), 1}});
    top->set_xlim(0.0, time.empty() ? 0.0 : time.back());
    top->set_xlabel(QStringLiteral("time (s)"));
    top->set_ylabel(QStringLiteral("Current (pA)"));
    top->set_title(QStringLiteral("Origin Data"));
    plot::Axes *bottom = fig.add_subplot((*gs)(1, 0));
    bottom->imshow(plot::Grid2D(int(side), int(side), std::vector<double>(img.begin(), img.end())),
                   Record{{QStringLiteral("origin"), QStringLiteral("lower")}, {QStringLiteral("cmap"), QStringLiteral("binary")},
                          {QStringLiteral("interpolation"), QStringLiteral("nearest")}});
    bottom->set_xlabel(QStringLiteral("time index"));
    bottom->set_ylabel(QStringLiteral("time index"));
    fig.tight_layout();
    const QString name = key + QStringLiteral("_replot");
    window->setWindowTitle(name);
    window->resize(640, 640);
    window->show();
    QWidget *shown = window.release();
    connect(shown, &QObject::destroyed, this, [this, name] { linecontainer.remove(name); });
    if (QPointer<QWidget> old = linecontainer.value(name))
        old->deleteLater();
    linecontainer.insert(name, shown);
}

void DaraveveVidaZod::addlinechart(const std::vector<double> &f, const std::vector<double> &pxx, const QString &psdunit)
{
    auto window = std::make_unique<vlmfig::LineChart>();
    const vlmfig::RoleData data{
        {QStringLiteral("X"),
         {VlmSeriers(frame::ColumnInput(f), frame::ColumnInput(QStringList{"Frequency", "X", "Hz", "float64"}))}},
        {QStringLiteral("Y"),
         {VlmSeriers(frame::ColumnInput(pxx), frame::ColumnInput(QStringList{"PSD", "Y", psdunit, "float64"}))}}};
    window->_plot(data);
    const QString name =
        signalmodel->currentindex().value_or(QString()) + QStringLiteral("_PSD") + QString::number(visualization::figureNumber(window.get()));
    window->setWindowTitle(name);
    window->show();
    vlmfig::Fig2DCore *shown = window.release();
    connect(shown, &vlmfig::Fig2DCore::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    if (QPointer<QWidget> old = linecontainer.value(name))
        old->deleteLater();
    linecontainer.insert(name, shown);
}

void DaraveveVidaZod::addstftplot(const QString &, const NdArray &data, const std::vector<double> &f,
                                  const std::vector<double> &amp, std::size_t segments)
{
    if (f.empty() || segments == 0)
        return;
    vlmfig::TimeFreqData map;
    map.fs = fs();
    map.extent = {0.0, double(data.size()) / map.fs, f.front(), f.back()};
    for (size_t r = 0; r < f.size(); ++r)
        map.ampls.emplace_back(amp.begin() + qsizetype(r * segments), amp.begin() + qsizetype((r + 1) * segments));
    map.y = signalmodel->currentrawdata().toDoubleVector();
    auto window = std::make_unique<vlmfig::TimeFreqChart>();
    Record item = info.value_or(Record());
    item.insert(QStringLiteral("childitem"), QStringLiteral("Figure"));
    const QString itemname = signalmodel->currentindex().value_or(QString()) + QStringLiteral("_timefreq");
    item.insert(QStringLiteral("itemname"), itemname);
    window->info = item;
    window->_plot(map);
    const QString name = itemname + QString::number(visualization::figureNumber(window.get()));
    window->setWindowTitle(name);
    window->show();
    vlmfig::Fig2DCore *shown = window.release();
    connect(shown, &vlmfig::Fig2DCore::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    if (QPointer<QWidget> old = linecontainer.value(name))
        old->deleteLater();
    linecontainer.insert(name, shown);
}

void DaraveveVidaZod::deletefig(const QString &title)
{
    if (QPointer<QWidget> w = linecontainer.take(title))
        w->deleteLater();
}

void DaraveveVidaZod::batchfilesreport(const QStringList &written, const QString &problem)
{
    if (problem == toolwithworker::RunBatch::stoppedText()) {
        statusbar->showMessage(problem);
        return;
    }
    if (!problem.isEmpty()) {
        alert(problem);
        return;
    }
    const QString text = written.isEmpty() ? QCoreApplication::translate("DaraveveVidaZod", "Finished: no signal matches the selection, nothing was written.")
                                           : QCoreApplication::translate("DaraveveVidaZod", "Finished: %1 files written.").arg(written.size());
    qCInfo(freqlog).noquote() << text;
    notice(text);
}

} // namespace velmora
