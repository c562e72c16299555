// bench_contourlines: the contour lines of a noisy n x n grid (2000 by default: some
// 10^5 short lines over the default levels) with their labels ("%g", 10 points,
// black), drawn to a 12 x 10 cm image at 100 dpi, beside matplotlib's contour, clabel
// and one Agg draw of the same grid (Debian's python3) in the same run. Prints the
// best time of each step and a fingerprint of our image, so that a change of speed can
// be seen to paint the same pixels.
//
//     bench_contourlines [repeats] [n] [--ours-only]
#include "plot/axes.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"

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

// A noise of the grid's indices alone, the same on both sides.
double noise(int i, int j)
{
    const double v = std::sin(double(i) * 12.9898 + double(j) * 78.233) * 43758.5453;
    return v - std::floor(v);
}

const char *kPython = R"PY(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
repeats, n = int(sys.argv[1]), int(sys.argv[2])
i, j = np.meshgrid(np.arange(n, dtype=float), np.arange(n, dtype=float), indexing='ij')
v = np.sin(i * 12.9898 + j * 78.233) * 43758.5453
z = v - np.floor(v)
best = [1e9, 1e9, 1e9]
for _ in range(repeats):
    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)
    ax = fig.add_subplot()
    t0 = time.perf_counter()
    cs = ax.contour(z)
    t1 = time.perf_counter()
    ax.clabel(cs, fmt='%g', fontsize=10, colors='k', inline=False)
    t2 = time.perf_counter()
    fig.canvas.draw()
    t3 = time.perf_counter()
    best = [min(best[0], t1 - t0), min(best[1], t2 - t1), min(best[2], t3 - t2)]
    plt.close(fig)
print(*best)
)PY";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 1, n = 2000, positional = 0;
    bool oursOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--ours-only")
            oursOnly = true;
        else if (positional++ == 0)
            repeats = std::max(1, std::atoi(argv[i]));
        else
            n = std::max(2, std::atoi(argv[i]));
    }
    std::vector<double> values(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            values[size_t(i) * size_t(n) + size_t(j)] = noise(i, j);
    const Grid2D z(n, n, values);
    double best[3] = {INFINITY, INFINITY, INFINITY};
    std::uint64_t print = 0;
    size_t lines = 0;
    for (int r = 0; r < repeats; ++r) {
        Figure fig({{"figsize", List{12 / 2.54, 10 / 2.54}}, {"dpi", 100}});
        Axes *ax = fig.add_subplot(1, 1, 1);
        QElapsedTimer t;
        t.start();
        ContourSet *cs = ax->contour(z);
        best[0] = std::min(best[0], t.nsecsElapsed() / 1e9);
        t.restart();
        lines = cs->clabel({}, {{"fmt", "%g"}, {"fontsize", 10}, {"colors", "k"}, {"inline", false}}).size();
        best[1] = std::min(best[1], t.nsecsElapsed() / 1e9);
        t.restart();
        const QImage img = fig.render_image();
        best[2] = std::min(best[2], t.nsecsElapsed() / 1e9);
        print = 1469598103934665603ull;
        for (int y = 0; y < img.height(); ++y) {
            const uchar *row = img.constScanLine(y);
            for (qsizetype b = 0; b < img.bytesPerLine(); ++b)
                print = (print ^ row[b]) * 1099511628211ull;
        }
    }
    std::printf("contour lines of a noisy %d x %d grid with %zu labels, best of %d\n", n, n, lines, repeats);
    std::printf("velmora    contour %7.3f s  clabel %7.3f s  draw %7.3f s  image %016" PRIx64 "\n", best[0], best[1], best[2],
                print);
    std::fflush(stdout);
    if (oursOnly)
        return 0;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(repeats), QString::number(n)});
    if (!py.waitForFinished(-1) || py.exitCode() != 0) {
        std::fprintf(stderr, "matplotlib side failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const QStringList p = QString::fromUtf8(py.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (p.size() == 3)
        std::printf("matplotlib contour %7.3f s  clabel %7.3f s  draw %7.3f s\n", p[0].toDouble(), p[1].toDouble(),
                    p[2].toDouble());
    return 0;
}
