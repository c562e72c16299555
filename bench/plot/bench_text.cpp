// bench_text: figures of many texts, each measured and laid out: a pie of distinct
// wedge labels and an annotated heat map of n x 3 cells (imshow, a text in every cell,
// the tight layout), built and rendered to an image at 100 dpi. With --matplotlib the
// same figures through matplotlib's Agg (Debian's python3) in the same run.
//
//     bench_text [n ...] [--matplotlib]       (n defaults to 1000 10000 100000)
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/image.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::plot;

namespace {

double oursMs(const char *kind, int n)
{
    QElapsedTimer t;
    t.start();
    Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot();
    if (QByteArray(kind) == "pie") {
        List labels;
        for (int i = 0; i < n; ++i)
            labels.push_back(QStringLiteral("label %1").arg(i));
        ax->pie(std::vector<double>(size_t(n), 1.0), {{"labels", labels}});
    } else {
        Grid2D g(n, 3, std::vector<double>(size_t(n) * 3));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 3; ++j)
                g(i, j) = i * 0.37 + j;
        ax->imshow(g, {{"aspect", "auto"}});
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < 3; ++j)
                ax->text(j, i, QString::number(g(i, j), 'f', 2), {{"ha", "center"}, {"va", "center"}});
        fig.tight_layout();
    }
    fig.render_image(100);
    return t.nsecsElapsed() / 1e6;
}

const char *kPython = R"PY(
import sys, time
import numpy as np
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
kind, n = sys.argv[1], int(sys.argv[2])
t0 = time.perf_counter()
fig, ax = plt.subplots(figsize=(6.4, 4.8), dpi=100)
if kind == 'pie':
    ax.pie(np.ones(n), labels=['label %d' % i for i in range(n)])
else:
    g = np.arange(n)[:, None] * 0.37 + np.arange(3)[None, :]
    ax.imshow(g, aspect='auto')
    for i in range(n):
        for j in range(3):
            ax.text(j, i, '%.2f' % g[i, j], ha='center', va='center')
    fig.tight_layout()
fig.canvas.draw()
print((time.perf_counter() - t0) * 1000)
)PY";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    bool mpl = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--matplotlib")
            mpl = true;
        else
            sizes.push_back(std::max(1, atoi(argv[i])));
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    std::printf("%-6s %8s %12s %12s\n", "case", "n", "velmora ms", "mpl ms");
    for (const char *kind : {"pie", "heat"})
        for (int n : sizes) {
            const double ours = oursMs(kind, n);
            double theirs = 0;
            if (mpl) {
                QProcess py;
                py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython),
                                                              QString::fromLatin1(kind), QString::number(n)});
                if (py.waitForFinished(3600000) && py.exitCode() == 0)
                    theirs = py.readAllStandardOutput().trimmed().toDouble();
            }
            std::printf("%-6s %8d %12.0f %12.0f\n", kind, n, ours, theirs);
            std::fflush(stdout);
        }
    return 0;
}
