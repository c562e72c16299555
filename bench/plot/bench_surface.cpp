// bench_surface: a 100 x 100 plot_surface (colour-mapped, default strides)
// rendered to PNG at 100 dpi and to SVG, with the Velmora figure engine and with
// matplotlib's Agg (Debian's python3) in the same run; prints the median times and
// the ratios.
//
//     bench_surface [repeats] [--ours-only]
#include "plot/axes3d.h"
#include "plot/figure.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

using namespace velmora;
using namespace velmora::plot;

namespace {

// Times each call to f by itself and returns the middle value in ms. With 5 repeats that is the
// third smallest; with 4 it is index 2, the upper of the two middle ones. repeats must be at least
// 1, or t[0] is read from an empty vector; main clamps it.
double medianMs(int repeats, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Picks its median by the same len // 2 rule as medianMs. Imports and the grid stay outside the
// timed part. Each printed line must keep three space-separated fields, since main splits on them.
const char *kPython = R"PY(
import io, sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
repeats = int(sys.argv[1])
x = np.linspace(-3, 3, 100)
X, Y = np.meshgrid(x, x)
Z = np.sin(np.sqrt(X**2 + Y**2))
def run(fmt):
    fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
    ax = fig.add_subplot(projection='3d')
    ax.plot_surface(X, Y, Z, cmap='viridis')
    buf = io.BytesIO()
    fig.savefig(buf, format=fmt, dpi=100)
    plt.close(fig)
for fmt in ('png', 'svg'):
    times = []
    for _ in range(repeats):
        t0 = time.perf_counter(); run(fmt); times.append((time.perf_counter() - t0) * 1000)
    times.sort()
    print('surface', fmt, times[len(times) // 2])
)PY";

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which reads the variable when constructed. A platform
    // the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 5;
    bool oursOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--ours-only")
            oursOnly = true;
        else
            repeats = std::max(1, atoi(argv[i]));
    }
    std::vector<std::vector<double>> X, Y, Z;
    for (int i = 0; i < 100; ++i) {
        std::vector<double> a, b, c;
        for (int j = 0; j < 100; ++j) {
            // 6.0 * j is a double, so dividing by 99 keeps the fraction: j = 0 gives -3 and j = 99
            // gives 3. x varies along a row and y from row to row, as np.meshgrid lays them out.
            const double x = -3 + 6.0 * j / 99, y = -3 + 6.0 * i / 99;
            a.push_back(x);
            b.push_back(y);
            c.push_back(std::sin(std::sqrt(x * x + y * y)));
        }
        X.push_back(a);
        Y.push_back(b);
        Z.push_back(c);
    }
    std::map<QString, double> ours;
    for (const char *fmt : {"png", "svg"}) {
        size_t bytes = 0;
        const double ms = medianMs(repeats, [&]() {
            // Building and destroying the figure are timed too, matching plt.figure and plt.close
            // in the Python run().
            Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
            auto *ax = static_cast<Axes3D *>(fig.add_subplot(1, 1, 1, {{"projection", "3d"}}));
            ax->plot_surface(X, Y, Z, {{"cmap", "viridis"}});
            bytes = size_t(fig.print_to_bytes(QLatin1String(fmt), {{"dpi", 100}}).size());
        });
        ours[QStringLiteral("surface ") + QLatin1String(fmt)] = ms;
        std::printf("velmora     surface %-3s %9.1f ms  (%zu bytes)\n", fmt, ms, bytes);
        std::fflush(stdout);
    }
    if (oursOnly)
        return 0;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(repeats)});
    // Also false when python3 can't be started. The limit is 30 minutes in ms.
    if (!py.waitForFinished(1800000) || py.exitCode() != 0) {
        std::fprintf(stderr, "matplotlib side failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    std::printf("\n%-16s %12s %12s %8s\n", "case", "velmora ms", "mpl ms", "ratio");
    for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char(' '));
        if (p.size() != 3)
            continue;
        // Rebuilds the key stored above, such as "surface png".
        const QString key = p[0] + QLatin1Char(' ') + p[1];
        const double m = p[2].toDouble(), o = ours[key];
        // Above 1 means matplotlib took longer: 300 ms against 100 ms prints 3.0x. A key missing
        // from ours reads as 0 and prints 0.0x.
        std::printf("%-16s %12.1f %12.1f %7.1fx\n", qPrintable(key), o, m, o > 0 ? m / o : 0.0);
    }
    return 0;
}
