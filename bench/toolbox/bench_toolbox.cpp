// bench_toolbox [samples] [signals]: the nanopore toolbox on a long trace (default 10^8
// samples of float64 with 10^4 signals of 300 samples, one every 10^4 samples). Times
// - the opening: initdata of the record the sampled-signal window hands over, the
//   window shown and the first signal drawn (target: under 1 s);
// - switching the shown signal: a signal chosen in the list, its plot redrawn at once
//   (target: under 16 ms, a screen frame);
// - scrolling the signal list and the result table (a signal with 2000 stage rows) by a
//   page and repainting them (target: under 16 ms a page).
// Run with QT_QPA_PLATFORM=offscreen; the figures are medians and the worst of the runs.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

class QuietDialogs : public ToolboxDialogs {
public:
    void information(QWidget *, const QString &, const QString &) override {}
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 samples = argc > 1 ? std::atoll(argv[1]) : 100'000'000;
    const qint64 events = argc > 2 ? std::atoll(argv[2]) : 10'000;
    const qint64 spacing = samples / events;

    // The record as the sampled-signal window hands it over (not timed).
    NumArray trace(static_cast<size_t>(samples));
    for (qint64 i = 0; i < samples; ++i)
        trace[size_t(i)] = 120.0 + double((i * 7919) % 13) * 0.1 - ((i % spacing) >= 1000 && (i % spacing) < 1300 ? 40.0 : 0.0);
    List pairs;
    for (qint64 s = 0; s < events; ++s)
        pairs.push_back(List{Value(s * spacing + 1000), Value(s * spacing + 1300)});
    Record record{{"rawdata", std::move(trace)}, {"fs", 100000.0}, {"filename", "bench"}, {"unit", "pA"},
                  {"attrinfo", Record{{"filename", "bench.dat"}, {"comments", ""}, {"Range", List{Value(0), Value(-1)}}}},
                  {"signal", std::move(pairs)}};

    std::vector<double> opens;
    DaraveveVidaZod *w = nullptr;
    for (int run = 0; run < 3; ++run) {
        delete w;
        w = new DaraveveVidaZod(nullptr, Record{{"rootitem", "Folder1"}});
        w->setDialogs(std::make_unique<QuietDialogs>());
        Record copy = record;   // initdata takes the samples over
        QElapsedTimer t;
        t.start();
        w->initdata(std::move(copy));
        w->show();
        QApplication::processEvents();
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // Of which the signal model: the trace taken over, the fit trace copied, the signals.
    std::vector<double> models;
    for (int run = 0; run < 3; ++run) {
        Record copy = record;
        QElapsedTimer t;
        t.start();
        auto model = nanoporestore::initdata(std::move(copy));
        models.push_back(double(t.nsecsElapsed()) / 1e6);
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
