// The toolbox's frequency analyses and their figure windows: the set-up dialog, then
// the current signal at once or a batch of signals on the worker thread.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "core/errors.h"
#include "dsp/stop.h"
#include "velmora/apps/signalfrequency/superlets.h"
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
    const std::optional<Record> parm = askFrequency(dialog, &toolwithworker::RunBatch::runpsd);
    if (!parm)
        return;
    // Behind a busy dialog with Cancel: a long signal with a long nfft, and its table,
    // took seconds to minutes (10^7 samples to a ".csv" 6 s, an nfft of 10^8 50 s) and
    // froze the window. A Cancel stops the run before its transform's next step and
    // before its file; a run whose file was written by then counts as finished.
    nanoporestore::SignalModel::PsdResult r;
    const nanoporestore::SignalModel &model = *signalmodel;
    if (runBehindDialog(QCoreApplication::translate("DaraveveVidaZod", "Computing the spectral density..."), true,
                        [&](const std::atomic<bool> &stop) {
                            const dsp::StopScope scope(&stop);
                            r = model.psdanalysis(*parm);
                        })
            == RunEnd::Cancelled
        && r.report.written.isEmpty()) {
        statusbar->showMessage(QCoreApplication::translate("DaraveveVidaZod", "The spectral density was stopped."));
        return;
    }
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
    const std::optional<Record> parm = askFrequency(dialog, &toolwithworker::RunBatch::runstft);
    if (!parm)
        return;
    // A signal shorter than nperseg is transformed with segments of its own length, as
    // SciPy's stft does (it used to be refused); only a window without samples is, said
    // as such (it was said to be shorter than nperseg, which no nperseg could mend).
    if (signalmodel->currentrawdata().size() == 0)
        throw ValueError(QCoreApplication::translate("DaraveveVidaZod", "The signal window holds no samples."));
    // Behind a busy dialog with Cancel, as the spectral density: a map of 10^7 samples
    // took 1.5 to 2 s, 10^8 some 20 s, with the window frozen. A Cancel stops the map
    // before its next stretch of segments and before its file; a run whose file was
    // written by then counts as finished.
    nanoporestore::SignalModel::StftResult r;
    const nanoporestore::SignalModel &model = *signalmodel;
    if (runBehindDialog(QCoreApplication::translate("DaraveveVidaZod", "Computing the STFT map..."), true,
                        [&](const std::atomic<bool> &stop) {
                            const dsp::StopScope scope(&stop);
                            r = model.stftanalysis(*parm);
                        })
            == RunEnd::Cancelled
        && r.report.written.isEmpty()) {
        statusbar->showMessage(QCoreApplication::translate("DaraveveVidaZod", "The STFT map was stopped."));
        return;
    }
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
    const std::optional<Record> parm = askFrequency(dialog, &toolwithworker::RunBatch::runRecurrencePlot);
    if (!parm)
        return;
    // Behind a busy dialog: a long signal takes seconds. The window waits for a run it
    // lets go, which reads the model shown (one image, then its files). A Cancel once
    // the image is done writes no file (the files were written and the run said to be
    // stopped); a run whose files were written by then counts as finished.
    nanoporestore::SignalModel::RcplotResult r;
    const nanoporestore::SignalModel &model = *signalmodel;
    if (runBehindDialog(QCoreApplication::translate("DaraveveVidaZod", "Computing the recurrence plot..."), true,
                        [&](const std::atomic<bool> &stop) {
                            const dsp::StopScope scope(&stop);
                            r = model.rcplot(*parm);
                        })
            == RunEnd::Cancelled
        && r.report.written.isEmpty()) {
        statusbar->showMessage(QCoreApplication::translate("DaraveveVidaZod", "The recurrence plot was stopped."));
        return;
    }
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
    window->resize(640, 640);
    // Every plot opens a window of its own: a second plot of the same signal, which has
    // the same title, is kept beside the first instead of taking its place.
    QString entry = name;
    for (int n = 2; linecontainer.value(entry); ++n)
        entry = name + QStringLiteral("#%1").arg(n);
    keepFigure(window.release(), name, entry);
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
    vlmfig::Fig2DCore *shown = window.release();
    connect(shown, &vlmfig::Fig2DCore::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    keepFigure(shown, name);
}

void DaraveveVidaZod::addstftplot(const QString &, const NdArray &data, const std::vector<double> &f,
                                  const std::vector<double> &amp, std::size_t segments)
{
    if (f.empty() || segments == 0)
        return;
    std::vector<std::vector<double>> rows;
    for (size_t r = 0; r < f.size(); ++r)
        rows.emplace_back(amp.begin() + qsizetype(r * segments), amp.begin() + qsizetype((r + 1) * segments));
    std::array<double, 4> extent{0.0, double(data.size()) / fs(), f.front(), f.back()};
    // Segments of one sample give one frequency (0 Hz), which spans no height from its
    // first to its last frequency, and the map was drawn as nothing: its row is a band of
    // the frequencies' spacing (fs for a segment of one sample) about it, as the superlet
    // map of one frequency is.
    if (f.size() == 1) {
        const double half = fs() / 2;
        extent[2] = f.front() - half;
        extent[3] = f.front() + half;
    }
    addtimefreqplot(std::move(rows), extent);
}

void DaraveveVidaZod::superletsanalysis()
{
    if (!signalmodel || signalmodel->size() == 0 || batchRunning())
        return;
    nptbdialog::SuperletsparamEditerDialog dialog(this, workfolder);
    const std::optional<Record> parm = askFrequency(dialog, &toolwithworker::RunBatch::runsuperlets);
    if (!parm)
        return;
    // The current signal, its mean removed; always a figure, never a file.
    const std::vector<double> samples = signalmodel->detrendsignal(signalmodel->currentindex().value_or(QString()));
    const Record settings = parm->at(QStringLiteral("superletsparm")).toRecord();
    checkSuperletSettings(fs(), settings, samples.size());
    // Behind a busy dialog with Cancel: a map of 10^5 samples takes many seconds, which
    // froze the window. A Cancel stops the map at its next frequency.
    SuperletMap m;
    const double rate = fs();
    if (runBehindDialog(QCoreApplication::translate("DaraveveVidaZod", "Computing the superlet map..."), true,
                        [&](const std::atomic<bool> &stop) { m = superletsrun(samples, rate, settings, &stop); })
        == RunEnd::Cancelled) {
        statusbar->showMessage(QCoreApplication::translate("DaraveveVidaZod", "The superlet map was stopped."));
        return;
    }
    addtimefreqplot(m.rows(), m.extent);
}

void DaraveveVidaZod::addtimefreqplot(std::vector<std::vector<double>> ampls, const std::array<double, 4> &extent)
{
    vlmfig::TimeFreqData map;
    map.ampls = std::move(ampls);
    map.extent = extent;
    map.fs = fs();
    map.y = signalmodel->currentrawdata().toDoubleVector();
    auto window = std::make_unique<vlmfig::TimeFreqChart>();
    Record item = info.value_or(Record());
    item.insert(QStringLiteral("childitem"), QStringLiteral("Figure"));
    const QString itemname = signalmodel->currentindex().value_or(QString()) + QStringLiteral("_timefreq");
    item.insert(QStringLiteral("itemname"), itemname);
    window->info = item;
    window->plotMap(std::move(map));
    const QString name = itemname + QString::number(visualization::figureNumber(window.get()));
    vlmfig::Fig2DCore *shown = window.release();
    connect(shown, &vlmfig::Fig2DCore::closeSignal, this, [this](const Record &, const QString &title) { deletefig(title); });
    keepFigure(shown, name);
}

std::optional<Record> DaraveveVidaZod::askFrequency(nptbdialog::FrequencySetupDialog &dialog,
                                                    void (toolwithworker::RunBatch::*run)())
{
    const std::optional<Record> parm = dialog.getValue();
    if (!parm)
        return std::nullopt;
    if (parm->at(QStringLiteral("input")).toInt() != 0) {
        launch(*parm, run, false);
        return std::nullopt;
    }
    // "Current Signal" needs one.
    requireCurrentSignal();
    return parm;
}

void DaraveveVidaZod::keepFigure(QWidget *window, const QString &name, QString key)
{
    if (key.isEmpty())
        key = name;
    window->setWindowTitle(name);
    window->show();
    connect(window, &QObject::destroyed, this, [this, key, window] {
        if (linecontainer.value(key) == window)
            linecontainer.remove(key);
    });
    if (QPointer<QWidget> old = linecontainer.value(key))
        old->deleteLater();
    linecontainer.insert(key, window);
}

void DaraveveVidaZod::deletefig(const QString &title)
{
    if (QPointer<QWidget> w = linecontainer.take(title))
        w->deleteLater();
}

void DaraveveVidaZod::batchfilesreport(const QStringList &written, const QString &problem)
{
    if (toolwithworker::RunBatch::isStopReport(problem)) {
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
