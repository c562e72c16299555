// A line chart of 8 Y columns of 10^6 rows against one X column, the way the table
// window hands a selection to the line chart: the selected columns taken from the
// sheet, rows with a missing value dropped, one column object per column; then the
// builder draws, the window is shown and the first frame painted. Prints each step
// and, with Debian's python3, matplotlib's time for the same figure (8 plot calls and
// one Agg draw of a figure of the same size).
//
//     bench_figurebuilders [rows] [columns] [runs]
#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"

#include "frame/dataframe.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

namespace {

// Runs matplotlib once in a process of its own and returns the seconds it prints. The clock in the
// script starts after the imports and the data, so only plotting and drawing count. The figure of
// 12 by 10 cm at 100 dpi is about 472 by 394 pixels.
double matplotlibSeconds(int rows, int columns)
{
    const QString script = QStringLiteral(
        "import time, numpy as np, matplotlib\n"
        "matplotlib.use('Agg')\n"
        "import matplotlib.pyplot as plt\n"
        "rows, cols = %1, %2\n"
        "rng = np.random.default_rng(7)\n"
        "x = np.arange(rows) * 1e-5\n"
        "ys = [np.cumsum(rng.normal(size=rows)) for _ in range(cols)]\n"
        "t = time.perf_counter()\n"
        "fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
        "ax = fig.add_subplot(111)\n"
        "for y in ys: ax.plot(x, y)\n"
        "fig.canvas.draw()\n"
        "print(time.perf_counter() - t)\n")
                               .arg(rows)
                               .arg(columns);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    // Waits up to ten minutes. A missing interpreter, a timeout or a failing script gives NaN,
    // which then shows as nan in the last line while our own times stand.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return NAN;
    return p.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int columns = argc > 2 ? std::atoi(argv[2]) : 8;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    // One generator feeds the columns in turn, so the first three walks are the same whether 3 or
    // 8 columns are asked for.
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> x(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) x[size_t(i)] = i * 1e-5;
    cols.emplace_back(frame::Scalar(QStringLiteral("A")), x);
    // These lists run in parallel: index i means the same column in each. The X column comes
    // first, and the selection below relies on that.
    QStringList names{QStringLiteral("time")}, roles{QStringLiteral("X")}, letters{QStringLiteral("A")};
    for (int c = 0; c < columns; ++c) {
        std::vector<double> y(static_cast<size_t>(rows));
        double v = 0;
        // Assigns from right to left: v takes the step, then the cell takes the running sum. Steps
        // of 0.5 and -0.2 store 0.5 and 0.3.
        for (double &d : y) d = v += noise(gen);
        // Column 0 gets B, since A is the X column, and with the default 8 columns the last one
        // gets I.
        const QString letter = QString(QChar(u'B' + c));
        cols.emplace_back(frame::Scalar(letter), std::move(y));
        names << QStringLiteral("current%1").arg(c);
        roles << QStringLiteral("Y");
        letters << letter;
    }
    QStringList units(names.size(), QString()), types(names.size(), QStringLiteral("float64"));
    std::vector<std::vector<frame::Scalar>> header(4);
    // Turns the per-column lists into the four header rows: names, roles, units and types.
    for (int i = 0; i < names.size(); ++i) {
        header[0].push_back(names[i]);
        header[1].push_back(roles[i]);
        header[2].push_back(units[i]);
        header[3].push_back(types[i]);
    }
    const VlmArray sheet(frame::FrameInput(frame::DataFrame::fromColumns(cols)),
                         frame::FrameInput(frame::DataFrame::fromRows(header)));

    std::printf("line chart of %d columns of %d rows (offscreen, canvas of the default figure size)\n", columns, rows);
    std::printf("%8s %10s %10s %10s %10s\n", "run", "select s", "plot s", "frame s", "total s");
    double best = INFINITY;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The selection is a new array, so dropping rows leaves the sheet as it was for the next
        // run. The data has no missing values, so the step costs its scan but removes nothing.
        VlmArray part = sheet.getitem(letters);
        part.deletenanrows();
        vlmfig::RoleData data;
        std::vector<VlmSeriers> xs, ys;
        // The letters are read back from the selection; the first is X and the rest are Y.
        const QStringList partLetters = part.columns();
        xs.push_back(part.getcolitem(partLetters[0]));
        for (int c = 1; c < partLetters.size(); ++c) ys.push_back(part.getcolitem(partLetters[c]));
        data.emplace_back(QStringLiteral("X"), std::move(xs));
        data.emplace_back(QStringLiteral("Y"), std::move(ys));
        // All three readings come from one clock that is never restarted, so the steps are printed
        // as differences. Readings of 0.2, 0.5 and 0.9 s print as 0.2, 0.3 and 0.4, with a total
        // of 0.9.
        const double selected = t.nsecsElapsed() / 1e9;

        auto *w = new vlmfig::LineChart;
        w->_plot(data);
        const double plotted = t.nsecsElapsed() / 1e9;
        // Taken before show(), so that a frame painted inside show() already ends the wait below.
        // Read any later, that frame would be missed and the loop would go on waiting for another.
        const int before = w->canvas()->draw_count();
        w->show();
        while (w->canvas()->draw_count() == before) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double total = t.nsecsElapsed() / 1e9;
        std::printf("%8d %10.3f %10.3f %10.3f %10.3f\n", run + 1, selected, plotted - selected, total - plotted, total);
        best = std::min(best, total);
        // Set before close() so that no question holds up the run. The events left over are then
        // handled here and not in the next run's time.
        w->closewithoutconfirm = true;
        w->close();
        QApplication::processEvents();
    }
    const double mpl = matplotlibSeconds(rows, columns);
    // This ratio is ours over matplotlib's, so below 1 means ours is faster: 0.5 s against 2 s
    // prints 0.25.
    std::printf("best %.3f s; matplotlib (plot + Agg draw) %.3f s; ratio %.2f\n", best, mpl, best / mpl);
    return 0;
}
