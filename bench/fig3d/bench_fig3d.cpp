// The 3-D surface on a large selection, the way the table window hands it over, to the
// first frame painted (offscreen, default figure size): a sheet of k columns of k rows
// drawn as one surface with its colour bar, against matplotlib's plot_surface of the
// same values (the rows along X, "jet" with 256 entries, a colour bar, the labels and
// no margins) and one Agg draw. The machine is shared, so each size runs `rounds`
// paired rounds, ours then matplotlib's (best of three each), prints each round (load,
// both times, ratio) and then the best times, the best and median of the rounds'
// ratios, the load average at the start of the row and the peak memory of both sides.
//
//     bench_fig3d [rounds] [max-cells-per-side]
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/ploter/surface3Dchart.h"

#include "../figurebench.h"
#include "frame/dataframe.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const int maxSide = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int runs = 3;
    vlmfig::registerDataElements();
    vlmfig::VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"trs", false}});
    };
    std::mt19937_64 rng(7);
    std::printf("3-D surface from the sheet to the first frame (offscreen), %d paired rounds of best of %d\n", rounds,
                runs);
    std::printf("%-8s %12s %8s %8s %8s %8s %6s %9s %9s\n", "figure", "cells", "ours s", "python s", "best x",
                "median x", "load", "ours MiB", "py MiB");
    for (int k = 250; k <= maxSide; k *= 2) {
        const VlmArray whole = bench::normalSheet(k, k, rng, [](int) { return QStringLiteral("Z"); });
        const QStringList letters = whole.columns();
        const bench::PairedRounds p = bench::pairedRounds(
            rounds, "surface",
            [&] {
                return bench::bestFirstFrame(runs, [&] {
                    auto *w = new vlmfig::Surface3DChart;
                    w->_plot(whole.getitem(letters));
                    return w;
                });
            },
            [&] {
                return bench::figurePeer(
                    QStringLiteral("df = pd.DataFrame(rng.normal(size=(%1, %1)))\n"
                                   "best = 1e9\nfor _ in range(%2):\n"
                                   "    t = time.perf_counter()\n"
                                   "    sel = df[list(df.columns)]\n"
                                   "    z = sel.to_numpy()\n"
                                   "    X, Y = np.meshgrid(np.arange(z.shape[1]), sel.index.to_numpy())\n"
                                   "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                   "    ax = fig.add_subplot(111, projection='3d')\n"
                                   "    s = ax.plot_surface(Y, X, z, norm=Normalize(), cmap=plt.get_cmap('jet', 256), label='qm1')\n"
                                   "    fig.colorbar(s, ax=ax, label='Value', location='right', pad=0.05, fraction=0.1, aspect=20)\n"
                                   "    ax.set_xlabel('X'); ax.set_ylabel('Y'); ax.set_zlabel('Z'); ax.margins(0)\n"
                                   "    fig.canvas.draw()\n"
                                   "    best = min(best, time.perf_counter() - t)\n"
                                   "    plt.close(fig)\n")
                        .arg(k)
                        .arg(runs),
                    QStringLiteral("from matplotlib.colors import Normalize\n"));
            });
        std::printf("%-8s %5d x %-4d %8.3f %8.3f %8.2f %8.2f %6.1f %9.0f %9.0f\n", "surface", k, k, p.oursBest(),
                    *std::min_element(p.python.begin(), p.python.end()), p.bestRatio(), bench::median(p.ratios),
                    p.loads.front(), bench::peakMiB(), p.pythonMiB);
    }
    return 0;
}
