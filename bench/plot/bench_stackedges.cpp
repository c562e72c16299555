// bench_stackedges: a stacked area of three series of n points (10^6 by default) with
// edges 2 points wide, rendered to a 640 x 480 image at 100 dpi, beside the same figure
// drawn by matplotlib's Agg (Debian's python3) in the same run: a smooth stack (slow
// waves with a ripple of 0.02) and a noisy one (a ripple of 0.3, many pixels each
// way at every point). Prints the best time of each and a fingerprint of our image, so
// that a change of speed can be seen to paint the same pixels.
//
//     bench_stackedges [repeats] [points] [--ours-only]
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/figure.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

using namespace velmora;
using namespace velmora::plot;

namespace {

std::vector<std::vector<double>> stackData(size_t n, double ripple)
{
    std::vector<std::vector<double>> ys(3, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k)
            ys[k][i] = 2 + std::sin(double(i) * 1e-5 * double(k + 1)) + ripple * std::sin(double(i) * 0.37 + double(k));
    return ys;
}

const char *kPython = R"PY(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
repeats, n = int(sys.argv[1]), int(sys.argv[2])
i = np.arange(n, dtype=float)
for name, ripple in (('smooth', 0.02), ('noisy', 0.3)):
    ys = [2 + np.sin(i * 1e-5 * (k + 1)) + ripple * np.sin(i * 0.37 + k) for k in range(3)]
    best = 1e9
    for _ in range(repeats):
        fig = plt.figure(figsize=(6.4, 4.8), dpi=100)
        ax = fig.add_subplot()
        for p in ax.stackplot(i, ys, alpha=0.8):
            p.set_linewidth(2)
            p.set_edgecolor('k')
        t = time.perf_counter()
        fig.canvas.draw()
        best = min(best, time.perf_counter() - t)
        plt.close(fig)
    print(name, best)
)PY";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 1;
    size_t points = 1000000;
    bool oursOnly = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--ours-only")
            oursOnly = true;
        else if (positional++ == 0)
            repeats = std::max(1, std::atoi(argv[i]));
        else
            points = size_t(std::max(2, std::atoi(argv[i])));
    }
    std::vector<double> x(points);
    for (size_t i = 0; i < points; ++i)
        x[i] = double(i);
    std::printf("stacked area of 3 x %zu points, edges 2 points wide, 640 x 480 at 100 dpi, best of %d\n", points, repeats);
    std::vector<double> ours;
    for (const auto &[name, ripple] : {std::pair{"smooth", 0.02}, std::pair{"noisy", 0.3}}) {
        const auto ys = stackData(points, ripple);
        double best = INFINITY;
        std::uint64_t print = 1469598103934665603ull;
        for (int r = 0; r < repeats; ++r) {
            Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
            Axes *ax = fig.add_subplot(1, 1, 1);
            for (PolyCollection *pc : ax->stackplot(x, ys, {}, {{"alpha", 0.8}}))
                pc->set({{"linewidth", 2.0}, {"edgecolor", "k"}});
            QElapsedTimer t;
            t.start();
            const QImage img = fig.render_image();
            best = std::min(best, t.nsecsElapsed() / 1e9);
            print = 1469598103934665603ull;
            for (int y = 0; y < img.height(); ++y) {
                const uchar *row = img.constScanLine(y);
                for (qsizetype b = 0; b < img.bytesPerLine(); ++b)
                    print = (print ^ row[b]) * 1099511628211ull;
            }
        }
        ours.push_back(best);
        std::printf("velmora    %-7s %9.3f s  image %016" PRIx64 "\n", name, best, print);
        std::fflush(stdout);
    }
    if (oursOnly)
        return 0;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(repeats), QString::number(points)});
    if (!py.waitForFinished(-1) || py.exitCode() != 0) {
        std::fprintf(stderr, "matplotlib side failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    size_t k = 0;
    for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char(' '));
        if (p.size() == 2 && k < ours.size()) {
            std::printf("matplotlib %-7s %9.3f s  ratio %.2f\n", qPrintable(p[0]), p[1].toDouble(), p[1].toDouble() / ours[k]);
            ++k;
        }
    }
    return 0;
}
