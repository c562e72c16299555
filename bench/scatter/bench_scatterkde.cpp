// A density scatter of n points (default 5 x 10^4): the Gaussian kernel density at
// every point computed, the points drawn coloured by it with their colour bar, and one
// frame drawn on the canvas of a figure window. In the same run, Debian's python3
// times scipy.stats.gaussian_kde evaluated at the same points plus matplotlib's
// scatter (c = the densities, jet_r) and one Agg draw of a figure of the same size,
// and the two sets of densities are compared.
//
//     bench_scatterkde [points] [runs]
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

// Times our density scatter on one fixed set of points, then hands the same points to a Python
// child and compares speed and densities. Each run opens a fresh window, times the bare density
// call, then times the scatter element until the canvas has drawn a new frame. Points go to
// Python, and densities come back, as raw doubles in a temporary folder; the child's two times
// come back on its standard output.
int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    std::mt19937_64 rng(11);
    std::normal_distribution<double> g(0, 1);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Every third point is shifted by 4 in x, and y follows at half of x, so the cloud has two
        // overlapping clusters, centred at (0, 0) and (4, 2).
        x[size_t(i)] = g(rng) * 2 + (i % 3 == 0 ? 4 : 0);
        y[size_t(i)] = 0.5 * x[size_t(i)] + g(rng);
    }
    vlmfig::registerscatterkinds();
    std::printf("density scatter of %d points (offscreen, figure window 800 x 600)\n", n);
    // The two minima are kept independently, so the best density and the best figure may come from
    // different runs.
    double best = 1e30, bestDensity = 1e30;
    std::vector<double> ours;
    for (int r = 0; r < runs; ++r) {
        auto *w = new vlmfig::Fig2DCore;
        w->setgrid(1, 1);
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
        w->resize(800, 600);
        w->show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        ours = vlmfig::kdeAtPoints(x, y);
        const double density = t.nsecsElapsed() * 1e-9;
        auto el = std::make_shared<vlmfig::VlmScatterKDE>(QStringLiteral("sckde0"), vlmfig::makeScatterKDEData(x, y), ax);
        el->create();
        w->addartist(ax, el);
        // Read before the redraw is requested, so that the loop below ends only on a frame drawn
        // after the element was added.
        const int before = w->canvas()->draw_count();
        w->canvas()->draw_idle();
        while (w->canvas()->draw_count() == before) QApplication::processEvents(QEventLoop::AllEvents, 5);
        // The timer is never restarted, so this includes the bare density call: with density 0.4 s
        // and total 1.0 s, the figure is counted as 0.6 s.
        const double total = t.nsecsElapsed() * 1e-9;
        std::printf("run %d: density %.3f s, density + scatter + colour bar + frame %.3f s\n", r + 1, density,
                    total - density);
        // the element computes the density itself: the density alone is timed apart
        best = std::min(best, total - density);
        bestDensity = std::min(bestDensity, density);
        w->closewithoutconfirm = true;
        w->close();
        delete w;
    }

    QTemporaryDir dir;
    QFile pts(dir.filePath(QStringLiteral("points.bin")));
    pts.open(QIODevice::WriteOnly);
    // All x values, then all y values, with no header; the script relies on this order when it
    // splits the array at n.
    pts.write(reinterpret_cast<const char *>(x.data()), qint64(x.size() * sizeof(double)));
    pts.write(reinterpret_cast<const char *>(y.data()), qint64(y.size() * sizeof(double)));
    // Closing flushes the buffered bytes, which the child process needs to find in the file.
    pts.close();
    // The imports and the file read stay outside the measured time. The scatter draws points in
    // ascending density, so the densest end up on top, but d is saved unsorted, which keeps index
    // i the same point on both sides.
    const QString script = QStringLiteral(
        "import sys, time, numpy as np, matplotlib\n"
        "matplotlib.use('Agg')\n"
        "import matplotlib.pyplot as plt\n"
        "from scipy.stats import gaussian_kde\n"
        "n = %1\n"
        "a = np.fromfile(sys.argv[1], dtype=np.float64)\n"
        "x, y = a[:n], a[n:]\n"
        "t = time.perf_counter()\n"
        "xy = np.vstack([x, y])\n"
        "d = gaussian_kde(xy)(xy)\n"
        "td = time.perf_counter() - t\n"
        "fig = plt.figure(figsize=(8, 6), dpi=100)\n"
        "ax = fig.add_subplot(111)\n"
        "o = d.argsort()\n"
        "sc = ax.scatter(x[o], y[o], c=d[o], s=3, cmap='jet_r')\n"
        "fig.colorbar(sc, ax=ax)\n"
        "fig.canvas.draw()\n"
        "print(time.perf_counter() - t, td)\n"
        "d.tofile(sys.argv[2])\n")
        .arg(n);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, pts.fileName(), dir.filePath(QStringLiteral("d.bin"))});
    py.waitForFinished(-1);
    // The output is "total density" and a newline, so the second part needs trimming before it is
    // converted.
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (out.size() < 2) {
        std::printf("python3 with scipy and matplotlib is not there: %s\n", py.readAllStandardError().constData());
        return 0;
    }
    const double ref = out[0].toDouble(), refDensity = out[1].trimmed().toDouble();
    QFile dens(dir.filePath(QStringLiteral("d.bin")));
    dens.open(QIODevice::ReadOnly);
    const QByteArray raw = dens.readAll();
    // Points into raw's buffer, so raw has to outlive it unchanged.
    const auto *d = reinterpret_cast<const double *>(raw.constData());
    double worst = 0;
    // The difference is relative to scipy's value: 0.0101 against 0.0100 gives 0.01. Every run
    // uses the same points, so the densities left from the last run serve.
    for (int i = 0; i < n && i < int(raw.size() / 8); ++i) worst = std::max(worst, std::fabs(ours[size_t(i)] - d[i]) / d[i]);
    std::printf("best: density %.3f s, whole figure %.3f s\n", bestDensity, best);
    std::printf("scipy gaussian_kde %.3f s, with matplotlib scatter, colour bar and Agg draw %.3f s\n", refDensity, ref);
    // Both times cover density plus drawing, so they compare like with like: 3.0 s against 0.5 s
    // prints 6.0.
    std::printf("ratio (reference / ours, whole figure) %.1f; largest relative difference of the densities %.2e\n", ref / best,
                worst);
    return 0;
}
