// bench_plot_images: a 2000 x 2000 imshow with a colour bar, a 500 x 500 contourf
// with 20 levels and a 10^6-point hist2d, each rendered to PNG at 100 dpi and to
// SVG, with the Velmora figure engine and with matplotlib's Agg (Debian's python3)
// in the same run; prints the median times and the ratios, and for our side the
// median processor time of all its threads (steadier under load than the wall time).
//
//     bench_plot_images [repeats] [--ours-only] [--only imshow|contourf|hist2d]
//                       [--format png|svg] [--save DIR]
//
// --save writes each case's PNG from both engines into DIR (ours_*.png, mpl_*.png),
// and ours as SVG (ours_*.svg).
#include "plot/axes.h"
#include "plot/colorbar.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>

using namespace velmora;
using namespace velmora::plot;

namespace {

// The same data on both sides: deterministic formulas, no random generator.
Grid2D field(int n)
{
    Grid2D g(n, n, std::vector<double>(size_t(n) * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Both ends are included: column 0 gives x = -3 and column n - 1 gives 3, so n must be
            // at least 2. The leading 6.0 keeps the division in doubles. x follows the column and
            // y the row, as meshgrid(x, x) lays them out in kPython.
            const double x = -3 + 6.0 * j / (n - 1), y = -3 + 6.0 * i / (n - 1);
            g(i, j) = std::sin(x * 1.3) * std::cos(y * 0.9) + 0.3 * std::exp(-(x * x + y * y)) + 0.05 * x * y;
        }
    return g;
}

void pointData(size_t n, std::vector<double> &x, std::vector<double> &y)
{
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i);
        // The extra terms widen the cloud to at most 1.3 either way in x and 1.5 in y. px and py
        // in kPython are the same formulas, so both sides bin the same points.
        x[i] = std::sin(t * 0.731) * std::cos(t * 0.0013) + 0.3 * std::sin(t * 0.017);
        y[i] = std::cos(t * 0.577) * std::sin(t * 0.0021 + 1.0) * (1 + 0.5 * std::sin(t * 0.0007));
    }
}

// Processor time used so far by this process, in milliseconds: 2 s and 500,000,000 ns give 2500.
// The difference of two readings measures a run, and threads working in parallel add up, so it may
// exceed the wall time.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall time, and in cpuMs the median processor time of all the process's
// threads: steadier than the wall time when other work competes for the cores.
double medianMs(int repeats, const std::function<void()> &f, double *cpuMs = nullptr)
{
    std::vector<double> t, c;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        // Read before the wall timer starts, and again after the wall time is taken, so that these
        // clock calls stay out of the wall time.
        const double c0 = processCpuMs();
        timer.start();
        f();
        t.push_back(timer.nsecsElapsed() / 1e6);
        c.push_back(processCpuMs() - c0);
    }
    // Sorted apart, so the two medians may come from different runs. Index size / 2 takes the
    // third of 5 sorted runs and needs at least one run.
    std::sort(t.begin(), t.end());
    std::sort(c.begin(), c.end());
    if (cpuMs)
        *cpuMs = c[c.size() / 2];
    return t[t.size() / 2];
}

// Arguments from sys.argv[1]: repeats, case, format, folder; an empty string means no filter or no
// saving. The saved PNG is an extra run outside the timing. Lines such as "hist2d png 85.2" go
// back to main, which expects three words.
const char *kPython = R"PY(
import io, sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
repeats = int(sys.argv[1]); only = sys.argv[2]; onlyfmt = sys.argv[3]; save = sys.argv[4]
def field(n):
    x = -3 + 6.0 * np.arange(n) / (n - 1)
    X, Y = np.meshgrid(x, x)
    return np.sin(X * 1.3) * np.cos(Y * 0.9) + 0.3 * np.exp(-(X * X + Y * Y)) + 0.05 * X * Y
Zi, Zc = field(2000), field(500)
t = np.arange(1_000_000, dtype=float)
px = np.sin(t * 0.731) * np.cos(t * 0.0013) + 0.3 * np.sin(t * 0.017)
py = np.cos(t * 0.577) * np.sin(t * 0.0021 + 1.0) * (1 + 0.5 * np.sin(t * 0.0007))
def run(kind, fmt, out=None):
    fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    if kind == 'imshow':
        fig.colorbar(ax.imshow(Zi), ax=ax)
    elif kind == 'contourf':
        ax.contourf(Zc, 20)
    else:
        ax.hist2d(px, py, bins=100)
    buf = io.BytesIO() if out is None else out
    fig.savefig(buf, format=fmt, dpi=100)
    plt.close(fig)
for kind in ('imshow', 'contourf', 'hist2d'):
    if only and only != kind:
        continue
    if save:
        run(kind, 'png', save + '/mpl_' + kind + '.png')
    for fmt in ('png', 'svg'):
        if onlyfmt and onlyfmt != fmt:
            continue
        times = []
        for _ in range(repeats):
            t0 = time.perf_counter(); run(kind, fmt); times.append((time.perf_counter() - t0) * 1000)
        times.sort()
        print(kind, fmt, times[len(times) // 2], flush=True)
)PY";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 5;
    bool oursOnly = false;
    QByteArray only, onlyFormat;
    QString save;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--ours-only")
            oursOnly = true;
        else if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (QByteArray(argv[i]) == "--format" && i + 1 < argc)
            onlyFormat = argv[++i];
        else if (QByteArray(argv[i]) == "--save" && i + 1 < argc)
            save = QString::fromLocal8Bit(argv[++i]);
        else
            repeats = std::max(1, atoi(argv[i]));
    }
    // The folder must exist before either side writes to it, as savefig in kPython does not create
    // it. mkpath also makes missing parents.
    if (!save.isEmpty())
        QDir().mkpath(save);
    const Grid2D Zi = field(2000), Zc = field(500);
    std::vector<double> px, py;
    pointData(1000000, px, py);

    std::map<QString, double> ours;
    for (const char *kind : {"imshow", "contourf", "hist2d"}) {
        if (!only.isEmpty() && only != kind)
            continue;
        const QString k = QLatin1String(kind);
        // Shared by the saved and the timed figures, so the saved files show the same plots that
        // are measured. It captures by reference, so the lambda itself copies neither grids nor
        // points.
        auto build = [&](Figure &fig) {
            Axes *ax = fig.add_subplot();
            if (k == QLatin1String("imshow"))
                fig.colorbar(ax->imshow(Zi), ax);
            else if (k == QLatin1String("contourf"))
                ax->contourf(Zc, 20);
            else
                ax->hist2d(px, py, 100);
        };
        // Done once per case, outside the timing, and in both formats whatever --format says.
        if (!save.isEmpty()) {
            Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
            build(fig);
            fig.savefig(save + QStringLiteral("/ours_") + k + QStringLiteral(".png"));
            fig.savefig(save + QStringLiteral("/ours_") + k + QStringLiteral(".svg"));
        }
        for (const char *fmt : {"png", "svg"}) {
            if (!onlyFormat.isEmpty() && onlyFormat != fmt)
                continue;
            const QString f = QLatin1String(fmt);
            size_t bytes = 0;
            double cpu = 0;
            // Each run starts with a new figure and ends with its destruction, so no run reuses a
            // figure that was already drawn. bytes keeps the size from the last run.
            const double ms = medianMs(repeats, [&]() {
                Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
                build(fig);
                bytes = size_t(fig.print_to_bytes(f, {{"dpi", 100}}).size());
            }, &cpu);
            // The wall time alone goes into the ratio, since kPython reports no processor time.
            ours[k + QLatin1Char(' ') + f] = ms;
            std::printf("velmora     %-9s %-3s %9.1f ms  (cpu %.1f ms, %zu bytes)\n", kind, fmt, ms, cpu, bytes);
            std::fflush(stdout);
        }
    }

    if (oursOnly)
        return 0;
    QProcess proc;
    // kPython reads these by position; an unset option still travels as an empty argument, so save
    // remains sys.argv[4].
    proc.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(repeats),
                                                  QString::fromLatin1(only), QString::fromLatin1(onlyFormat), save});
    // Gives the other side up to an hour; on a timeout or a failed start the exit code is not
    // consulted.
    if (!proc.waitForFinished(3600000) || proc.exitCode() != 0) {
        std::fprintf(stderr, "matplotlib side failed: %s\n", proc.readAllStandardError().constData());
        return 1;
    }
    std::printf("\n%-16s %12s %12s %8s\n", "case", "velmora ms", "mpl ms", "ratio");
    for (const QString &line : QString::fromUtf8(proc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char(' '));
        // Skips any line that is not made of case, format and time.
        if (p.size() != 3)
            continue;
        const QString key = p[0] + QLatin1Char(' ') + p[1];
        const double m = p[2].toDouble();
        // Both sides apply the same case and format filters, so each key printed by kPython has
        // its time here.
        const double o = ours[key];
        std::printf("%-16s %12.1f %12.1f %7.1fx\n", qPrintable(key), o, m, o > 0 ? m / o : 0.0);
    }
    return 0;
}
