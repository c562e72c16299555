// bench_toolbox [samples] [signals] [--work-only] [--model NAME] [--whole-shown]: the nanopore toolbox on
// a long trace (default 10^8 samples of float64 with 10^4 signals of 300 samples, one every
// 10^4 samples).
//
// First a user's work on the trace, in one window, with the peak resident memory of each
// step beside the trace's size:
// - open: the record the sampled-signal window hands over made and taken over by
//   initdata (the samples are not copied), the window shown, the first signal drawn;
// - browse: the whole trace drawn, signals switched through the list;
// - analyse: "Analysis" answered with singleStepOriginal, or the model --model names
//   (levels 120 / 100, fluctuation 5, the dialog's pre-processing and its other fields),
//   run in the background and applied; IDMS runs on the signals "cutsignal" cut first;
// - browse again: the trace with its fit, signals switched (with --whole-shown the whole
//   trace with its fit drawn again after them, so that the next step starts from it);
// - analyse again with other settings (fluctuation 4) over the results of the first,
//   and browse them;
// - save: the model file written through "Save".
// The fingerprints of the signals, the result table, the trace and the fit trace, of the
// model and of the saved file read back, and of the fit curves drawn with the whole trace,
// show that a change for memory leaves the results as they were.
//
// Then the times (skipped with --work-only):
// - the opening: initdata, the window shown and the first signal drawn (target: under 1 s);
// - switching the shown signal: a signal chosen in the list, its plot redrawn at once
//   (target: under 16 ms, a screen frame);
// - scrolling the signal list and the result table (a signal with 2000 stage rows) by a
//   page and repainting them (target: under 16 ms a page).
// Run with QT_QPA_PLATFORM=offscreen; the figures are medians and the worst of the runs.
#include "../benchsupport.h"
#include "toolboxrecord.h"
#include "trace/minmaxpyramid.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/toolwidget/paraminput.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

class QuietDialogs : public ToolboxDialogs {
public:
    QString saveAs;
    void information(QWidget *, const QString &, const QString &) override {}
    QString getSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return saveAs; }
};

struct Figures {
    double median = 0, worst = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(const char *what, const Figures &f, double target)
{
    std::printf("%-46s median %8.3f ms  worst %8.3f ms  (target %.0f ms) %s\n", what, f.median, f.worst, target,
                f.worst < target ? "ok" : "over");
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::uint64_t fingerprint(const frame::DataFrame &table)
{
    bench::Fingerprint f;
    f.add(std::uint64_t(table.rows()));
    for (std::int64_t j = 0; j < table.cols(); ++j) {
        const std::vector<double> v = table.icolumn(j).column()->toDoubles();
        f.add(std::span<const double>(v));
    }
    return f.value();
}

std::uint64_t fingerprint(const NdArray &a)
{
    bench::Fingerprint f;
    f.add(std::uint64_t(a.size()));
    const NdArray d = a.astype(DType::Float64, false);
    f.add(std::span<const double>(d.data<double>(), d.size()));
    return f.value();
}

// The signals (key, span, table), the result table, the trace and the fit trace.
QByteArray modelFingerprints(const nanoporestore::SignalModel &m)
{
    bench::Fingerprint spans;
    for (const QString &key : m.datalist()) {
        const nanoporestore::SignalArray s = m.at(key);
        spans.add(std::uint64_t(qHash(key)));
        spans.add(std::uint64_t(s.startindex()));
        spans.add(std::uint64_t(s.stopindex()));
        spans.add(s.signal() ? fingerprint(*s.signal()) : 0);
    }
    return QStringLiteral("%1 signals %2, result table %3, trace %4, fit trace %5")
        .arg(m.size())
        .arg(spans.value(), 16, 16, QChar('0'))
        .arg(m.resulttable ? fingerprint(*m.resulttable) : 0, 16, 16, QChar('0'))
        .arg(m.rawdata() ? fingerprint(*m.rawdata()) : 0, 16, 16, QChar('0'))
        .arg(m.fitdata() ? fingerprint(*m.fitdata()) : 0, 16, 16, QChar('0'))
        .toUtf8();
}

// One step of the work: the peak resident memory while it ran, what the process held
// after it, its time.
struct Step {
    const char *what;
    double peak, after, seconds;
};

void switchSignals(DaraveveVidaZod &w, qint64 events, int count)
{
    for (int i = 0; i < count; ++i) {
        w.listView->setCurrentIndex(w.datalistmodel->index(int((qint64(i) * 4799) % events)));
        w.pw->replot(QCustomPlot::rpImmediateRefresh);
    }
}

// Answers the next "Analysis" dialog with the model and fluctuation.
void answerAnalysis(const QString &model, double fluctuation)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, model, fluctuation] {
        auto *d = qobject_cast<ParamInput *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        d->comboBox_model->setCurrentIndex(d->comboBox_model->findText(model));
        d->doubleSpinBox_baseline->setValue(120);
        d->doubleSpinBox_Threhold->setValue(100);
        d->doubleSpinBox_fluctuation->setValue(fluctuation);
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    timer->start();
}

void userWork(qint64 samples, qint64 events, const QString &model, bool wholeShown)
{
    const double traceMiB = double(samples) * sizeof(double) / (1024.0 * 1024.0);
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("bench.vlmmd"));
    std::vector<Step> steps;
    auto *w = new DaraveveVidaZod(nullptr, Record{{"rootitem", "Folder1"}});
    auto dialogs = std::make_unique<QuietDialogs>();
    dialogs->saveAs = file;
    w->setDialogs(std::move(dialogs));
    const double before = bench::residentMiB();
    auto step = [&](const char *what, const std::function<void()> &body) {
        bench::resetPeakMemory();
        QElapsedTimer t;
        t.start();
        body();
        steps.push_back({what, bench::peakMiB(), bench::residentMiB(), double(t.nsecsElapsed()) / 1e9});
    };
    step("open (record made, taken over, shown)", [&] {
        w->initdata(bench::makeRecord(samples, events));
        w->show();
        QApplication::processEvents();
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
    });
    step("browse (whole trace, 200 signals)", [&] {
        w->actioncontainer["actionplotrawdata"]->trigger();
        waitFor([] { return false; }, 300);   // the pyramid is built meanwhile
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        switchSignals(*w, events, 200);
    });
    // One analysis through the dialog, run and applied (a cut first for IDMS).
    auto analyse = [&](const QString &name, double fluctuation) {
        bool applied = false;
        const auto connection =
            QObject::connect(w, &DaraveveVidaZod::batchApplied, w, [&applied] { applied = true; });
        answerAnalysis(name, fluctuation);
        w->actioncontainer["actionSigExtraction"]->trigger();
        const bool done = waitFor([&] { return applied && !w->batchRunning() && !w->pt1; }, 3600000);
        QObject::disconnect(connection);
        QApplication::processEvents();
        if (!done)
            std::printf("the analysis (%s) did not end\n", qPrintable(name));
        // The IDMS run reports no outcome of its own: it is done when the runner is.
        waitFor([&] { return !w->batchRunning() && !w->pt1; }, 3600000);
    };
    // What the whole trace with its fit draws: each fit curve's polyline over the whole
    // trace, a tenth of it and a few thousand samples (from the top level, a middle one
    // and the samples themselves).
    bench::Fingerprint drawn;
    auto browseFit = [&] {
        w->actioncontainer["actionplotfitdata"]->trigger();
        waitFor([] { return false; }, 300);
        for (size_t i = 0; i < w->pw->pyramidCurves().size(); ++i) {
            const trace::MinMaxPyramid &p = *w->pw->curvePyramid(i);
            waitFor([&p] { return p.ready(); }, 600000);
            const double n = double(p.size());
            std::vector<double> pos, val;
            for (auto [first, last] : {std::pair{0.0, n}, {n / 3, n / 3 + n / 10}, {n / 2, n / 2 + 3000}}) {
                p.envelope(first, last, 1600, pos, val);
                drawn.add(std::span<const double>(pos));
                drawn.add(std::span<const double>(val));
            }
        }
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        switchSignals(*w, w->signalmodel->size(), 200);
        if (wholeShown) {
            w->actioncontainer["actionplotfitdata"]->trigger();
            waitFor([] { return false; }, 300);
            for (size_t i = 0; i < w->pw->pyramidCurves().size(); ++i)
                waitFor([&] { return w->pw->curvePyramid(i)->ready(); }, 600000);
        }
    };
    const bool idms = model == u"IDMS";
    if (idms)
        step("cut (cutsignal, applied)", [&] { analyse(QStringLiteral("cutsignal"), 5); });
    const QByteArray first = QStringLiteral("analyse (%1, applied)").arg(model).toUtf8();
    step(first.constData(), [&] { analyse(model, 5); });
    step("browse (trace with its fit, 200 signals)", browseFit);
    const QByteArray second = QStringLiteral("analyse again (%1, fluctuation 4)").arg(model).toUtf8();
    step(second.constData(), [&] { analyse(model, 4); });
    step("browse (trace with the new fit)", browseFit);
    step("save (the model file)", [&] {
        w->actioncontainer["actionsavemodel"]->trigger();
        QApplication::processEvents();
    });
    std::printf("model %s; %lld samples (trace %.0f MiB as float64), %lld signals; the process held %.0f MiB before\n",
                qPrintable(model), static_cast<long long>(samples), traceMiB, static_cast<long long>(events), before);
    std::printf("%-42s %10s %8s %10s %8s\n", "step", "peak MiB", "x trace", "after MiB", "s");
    double worst = 0;
    for (const Step &s : steps) {
        worst = std::max(worst, s.peak);
        std::printf("%-42s %10.0f %8.2f %10.0f %8.2f\n", s.what, s.peak, s.peak / traceMiB, s.after, s.seconds);
    }
    std::printf("peak of the work: %.0f MiB = %.2f x the trace (%.2f x above the process before it)\n", worst,
                worst / traceMiB, (worst - before) / traceMiB);
    std::printf("fingerprints of the model: %s\n", modelFingerprints(*w->signalmodel).constData());
    std::printf("fingerprint of the fit drawn with the whole trace: %016llx\n",
                static_cast<unsigned long long>(drawn.value()));
    delete w;
    // The file read back (its bytes carry the times HDF5 stamps its objects with).
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(file);
    std::printf("fingerprints of the file:  %s\n",
                read.model ? modelFingerprints(*read.model).constData() : read.message.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    const bool workOnly = args.removeAll(QStringLiteral("--work-only")) > 0;
    const bool wholeShown = args.removeAll(QStringLiteral("--whole-shown")) > 0;
    QString model = QStringLiteral("singleStepOriginal");
    if (const qsizetype at = args.indexOf(QStringLiteral("--model")); at >= 0 && at + 1 < args.size()) {
        model = args[at + 1];
        args.remove(at, 2);
    }
    const qint64 samples = args.size() > 0 ? args[0].toLongLong() : 100'000'000;
    const qint64 events = args.size() > 1 ? args[1].toLongLong() : 10'000;

    userWork(samples, events, model, wholeShown);
    if (workOnly)
        return 0;

    // The signal model alone: the trace taken over, the fit trace, the signals.
    std::vector<double> models;
    for (int run = 0; run < 3; ++run) {
        Record record = bench::makeRecord(samples, events);
        QElapsedTimer t;
        t.start();
        auto model = nanoporestore::initdata(std::move(record));
        models.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::vector<double> opens;
    DaraveveVidaZod *w = nullptr;
    for (int run = 0; run < 3; ++run) {
        delete w;
        w = new DaraveveVidaZod(nullptr, Record{{"rootitem", "Folder1"}});
        w->setDialogs(std::make_unique<QuietDialogs>());
        Record record = bench::makeRecord(samples, events);   // initdata takes the samples over
        QElapsedTimer t;
        t.start();
        w->initdata(std::move(record));
        w->show();
        QApplication::processEvents();
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("%lld samples, %lld signals\n", static_cast<long long>(samples), static_cast<long long>(events));
    report("open (initdata, shown, first signal drawn)", figures(opens), 1000);
    report("  of which the signal model", figures(models), 1000);

    // Switching signals through the list.
    std::vector<double> switches;
    for (int i = 0; i < 200; ++i) {
        const int row = int((qint64(i) * 4799) % events);
        QElapsedTimer t;
        t.start();
        w->listView->setCurrentIndex(w->datalistmodel->index(row));
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        switches.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("switch the shown signal (selected, redrawn)", figures(switches), 16);

    // Scrolling the signal list a page at a time.
    std::vector<double> listPages;
    QScrollBar *bar = w->listView->verticalScrollBar();
    bar->setValue(0);
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        w->listView->viewport()->repaint();
        listPages.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("scroll the signal list a page", figures(listPages), 16);

    // A signal with 2000 stage rows, its table scrolled a page at a time.
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (const QString &name : nanoporestore::head()) {
        std::vector<double> v(2000);
        for (size_t r = 0; r < v.size(); ++r)
            v[r] = double(r) * 0.5;
        cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::move(v)));
    }
    w->signalmodel->currentsignal().setSignal(frame::DataFrame::fromColumns(cols));
    w->signalviewupdate();
    std::vector<double> tablePages;
    QScrollBar *tbar = w->tableView->verticalScrollBar();
    tbar->setValue(0);
    for (int i = 0; i < 200 && tbar->value() < tbar->maximum(); ++i) {
        QElapsedTimer t;
        t.start();
        tbar->setValue(tbar->value() + tbar->pageStep());
        w->tableView->viewport()->repaint();
        tablePages.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("scroll the result table a page", figures(tablePages), 16);
    delete w;
    return 0;
}
