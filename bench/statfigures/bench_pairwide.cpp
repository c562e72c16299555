// bench_pairwide [columns] [rows]: the pair figure of a wide sheet (80 columns of 100
// normal values unless given; 6400 axes) with the dialog's first offer, timed from the
// request until the window's first frame, with the longest time the window's thread went
// without handling its events (a 10 ms timer's largest gap) meanwhile. Run with
// QT_QPA_PLATFORM=offscreen (set when missing).
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"

#include "../figurebench.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int columns = argc > 1 ? std::atoi(argv[1]) : 80;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 100;
    std::mt19937_64 rng(7);
    const VlmArray sheet = bench::normalSheet(columns, rows, rng, [](int) { return QStringLiteral("X"); });
    snsfig::SheetGridChart::askOptions() = [](QWidget *, const Record &) {
        return std::optional<Record>(Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()},
                                            {"palette", "tab10"}, {"kind", "scatter"}, {"diag_kind", "auto"},
                                            {"height", 2.5}, {"aspect", 1.0}, {"corner", false}, {"dropna", false}});
    };
    QElapsedTimer clock, gap;
    qint64 longest = 0;
    bool done = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.elapsed());
        gap.restart();
    });
    snsfig::Pairplot *w = nullptr;
    double drawn = 0;
    QTimer::singleShot(0, [&] {
        tick.start(10);
        clock.start();
        gap.start();
        w = new snsfig::Pairplot;
        w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
        drawn = double(clock.elapsed()) / 1000;
        bench::showFirstFrame({w, w->canvas});
        done = true;
    });
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double whole = double(clock.elapsed()) / 1000;
    longest = std::max(longest, gap.elapsed());
    tick.stop();
    std::printf("pair figure of %d columns x %d rows: %.2f s until the first frame (%.2f s drawing the figure), the "
                "window's thread held at most %.2f s\n",
                columns, rows, whole, drawn, double(longest) / 1000);
    std::fflush(stdout);
    bench::closeFigure(w);
    return 0;
}
