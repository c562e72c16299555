// bench_plot: a 10^5-point scatter, the same points each in a colour and size of
// its own ("colored"), a stem plot of 2·10^5 points ("stem", --stems n for another count) and a 10^6-point line rendered to PNG at 100 dpi and to SVG, with the Velmora figure engine and with matplotlib's Agg
// (Debian's python3) in the same run; prints the times and the ratios. --dpi draws at
// another resolution on both sides (600: a figure copied as a bitmap).
//
//     bench_plot [repeats] [--ours-only] [--only scatter|colored|stem|line] [--format png|svg] [--dpi d] [--stems n]
#include "plot/axes.h"
#include "plot/figure.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

using namespace velmora;
using namespace velmora::plot;

namespace {

// The same data on both sides: deterministic formulas, no random generator.
void lineData(size_t n, std::vector<double> &x, std::vector<double> &y)
{
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i);
        x[i] = t * 1e-3;
        // The first term is a slow wave of about 62,800 points a period, the other two a ripple of
        // a few points, so the million points zigzag many times within each pixel column. ly in
        // kPython repeats this formula and must change with it.
        y[i] = std::sin(t * 1e-4) + 0.3 * std::sin(t * 1.7) + 0.2 * std::sin(t * 0.37);
    }
}

void scatterData(size_t n, std::vector<double> &x, std::vector<double> &y)
{
    x.resize(n);
    y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i);
        // Products of two waves keep both coordinates within -1 and 1. sx and sy in kPython hold
        // the same formulas.
        x[i] = std::sin(t * 0.731) * std::cos(t * 0.0013);
        y[i] = std::cos(t * 0.577) * std::sin(t * 0.0021 + 1.0);
    }
}

// Wall time in milliseconds of the middle run after sorting; for an even count the upper of the
// two middle ones, so 4 runs give the third smallest. kPython picks by the same index. repeats
// must be at least 1, or there is no element to return.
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

// Run with python3 -c, so its arguments start at sys.argv[1]: repeats, dpi, case filter, stem
// count. It prints one line per case and format, such as "scatter png 41.5", which main reads
// back. It knows nothing of --format and times both formats.
const char *kPython = R"PY(
import io, sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
repeats = int(sys.argv[1])
dpi = float(sys.argv[2])
only = sys.argv[3]
t = np.arange(1_000_000, dtype=float)
lx, ly = t * 1e-3, np.sin(t * 1e-4) + 0.3 * np.sin(t * 1.7) + 0.2 * np.sin(t * 0.37)
s = np.arange(100_000, dtype=float)
sx, sy = np.sin(s * 0.731) * np.cos(s * 0.0013), np.cos(s * 0.577) * np.sin(s * 0.0021 + 1.0)
m = np.arange(int(sys.argv[4]), dtype=float)
mx, my = m * 1e-3, np.sin(m * 1e-4) + 0.3 * np.sin(m * 1.7)
def run(kind, fmt):
    fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    if kind == 'line':
        ax.plot(lx, ly, lw=1)
    elif kind == 'stem':
        ax.stem(mx, my)
    elif kind == 'colored':
        ax.scatter(sx, sy, s=1 + np.arange(len(sx)) % 5, c=np.arange(len(sx)) % 1000, cmap='jet_r')
    else:
        ax.scatter(sx, sy, s=4)
    buf = io.BytesIO()
    fig.savefig(buf, format=fmt, dpi=dpi)
    plt.close(fig)
for kind in ('scatter', 'colored', 'stem', 'line'):
    if only and only != kind:
        continue
    for fmt in ('png', 'svg'):
        times = []
        for _ in range(repeats):
            t0 = time.perf_counter(); run(kind, fmt); times.append((time.perf_counter() - t0) * 1000)
        times.sort()
        print(kind, fmt, times[len(times) // 2])
)PY";

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, whose constructor picks the platform plugin. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int repeats = 5;
    bool oursOnly = false;
    QByteArray only, onlyFormat;
    double dpi = 100;
    size_t stems = 200000;
    // Options that take a value consume the next argument through ++i. What no branch recognises
    // is read as the repeat count; atoi gives 0 for text, which becomes 1.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--ours-only")
            oursOnly = true;
        else if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (QByteArray(argv[i]) == "--format" && i + 1 < argc)
            onlyFormat = argv[++i];
        else if (QByteArray(argv[i]) == "--dpi" && i + 1 < argc)
            dpi = std::max(1.0, atof(argv[++i]));
        else if (QByteArray(argv[i]) == "--stems" && i + 1 < argc)
            stems = size_t(std::max(1, atoi(argv[++i])));
        else
            repeats = std::max(1, atoi(argv[i]));
    }
    std::vector<double> lx, ly, sx, sy;
    lineData(1000000, lx, ly);
    scatterData(100000, sx, sy);
    std::vector<double> mx(stems), my(stems);
    for (size_t i = 0; i < mx.size(); ++i) {
        const double t = double(i);
        mx[i] = t * 1e-3;
        my[i] = std::sin(t * 1e-4) + 0.3 * std::sin(t * 1.7);
    }

    // Median times keyed by case and format, such as "stem svg", the same two words that start
    // each line printed by kPython.
    std::map<QString, double> ours;
    std::vector<double> ss(sx.size()), sc(sx.size());
    // Sizes cycle through 1 to 5 and colour values through 0 to 999: point 1007 gets size 3 and
    // value 7.
    for (size_t i = 0; i < sx.size(); ++i) ss[i] = double(1 + i % 5), sc[i] = double(i % 1000);
    for (const char *kind : {"scatter", "colored", "stem", "line"}) {
        for (const char *fmt : {"png", "svg"}) {
            if ((!only.isEmpty() && only != kind) || (!onlyFormat.isEmpty() && onlyFormat != fmt))
                continue;
            const QString k = QLatin1String(kind), f = QLatin1String(fmt);
            size_t bytes = 0;
            // The timed body goes from an empty figure to the encoded bytes and includes
            // destroying the figure, as run() in kPython includes closing it. The coordinates are
            // computed beforehand on both sides.
            const double ms = medianMs(repeats, [&]() {
                Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
                Axes *ax = fig.add_subplot();
                if (k == QLatin1String("line"))
                    ax->plot(lx, ly, {}, {{"lw", 1}});
                else if (k == QLatin1String("stem"))
                    ax->stem(mx, my);
                else if (k == QLatin1String("colored"))
                    ax->scatter(sx, sy, NumArray(ss), NumArray(sc), {{"cmap", "jet_r"}});
                else
                    ax->scatter(sx, sy, 4.0);
                // The figure itself stays at 100 dpi; the resolution asked for applies to the
                // output, as savefig's dpi does on the other side.
                bytes = size_t(fig.print_to_bytes(f, {{"dpi", dpi}}).size());
            });
            ours[k + QLatin1Char(' ') + f] = ms;
            std::printf("velmora     %-7s %-3s %9.1f ms  (%zu bytes)\n", kind, fmt, ms, bytes);
            std::fflush(stdout);
        }
    }

    if (oursOnly)
        return 0;
    QProcess py;
    // The order must match sys.argv[1] to sys.argv[4] in kPython. Without --only an empty argument
    // is still passed, which holds its place.
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(repeats), QString::number(dpi),
                                                    QString::fromLatin1(only), QString::number(stems)});
    // Waits at most 30 minutes. A failed start or a timeout makes the wait return false, so the
    // exit code is looked at only after a finished run.
    if (!py.waitForFinished(1800000) || py.exitCode() != 0) {
        std::fprintf(stderr, "matplotlib side failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    std::printf("\n%-16s %12s %12s %8s\n", "case", "velmora ms", "mpl ms", "ratio");
    for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.split(QLatin1Char(' '));
        if (p.size() != 3)
            continue;
        const QString key = p[0] + QLatin1Char(' ') + p[1];
        // count leaves the map as it is, while ours[key] would add a zero entry for a missing key.
        if (!ours.count(key))
            continue;   // a format left out with --format
        const double m = p[2].toDouble();
        const double o = ours[key];
        // The ratio is matplotlib's time over ours: 50 ms against its 200 ms gives 4.0x, so above
        // 1 means ours is faster.
        std::printf("%-16s %12.1f %12.1f %7.1fx\n", qPrintable(key), o, m, o > 0 ? m / o : 0.0);
    }
    return 0;
}
