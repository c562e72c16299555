// The grid figures on large selections, the way the table window hands them over, to
// the first frame painted (offscreen, default figure size):
// - a 2-D histogram of n x-y pairs (two columns of a sheet, the figure drawn and its
//   bins set to 500 x 500, density), against numpy.histogram2d drawn by matplotlib's
//   pcolormesh with a colour bar and one Agg draw;
// - a colour mesh of k x k cells (a sheet of k columns of k rows), against
//   matplotlib's pcolormesh of the same values with a colour bar and one Agg draw.
// Best of `runs`; ratios, and the peak memory of both sides.
//
//     bench_gridfig [runs] [max-points] [max-cells-per-side]
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"

#include "../figurebench.h"
#include "frame/dataframe.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace velmora;

namespace {

// Column 0 is X, the others Y.
QString xThenY(int c) { return c == 0 ? QStringLiteral("X") : QStringLiteral("Y"); }

void row(const char *what, qint64 n, double ours, double oursMiB, std::pair<double, double> py)
{
    std::printf("%-8s %12lld %10.3f %10.3f %8.1f %10.0f %10.0f\n", what, static_cast<long long>(n), ours, py.first,
                py.first / ours, oursMiB, py.second);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int maxPoints = argc > 2 ? std::atoi(argv[2]) : 10000000;
    const int maxSide = argc > 3 ? std::atoi(argv[3]) : 2000;
    vlmfig::registerDataElements();
    vlmfig::VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"trs", false}});
    };
    std::mt19937_64 rng(7);
    std::printf("grid figures from the sheet to the first frame (offscreen), best of %d\n", runs);
    std::printf("%-8s %12s %10s %10s %8s %10s %10s\n", "figure", "values", "ours s", "python s", "ratio", "ours MiB",
                "python MiB");
    for (int n = 100000; n <= maxPoints; n *= 10) {
        const VlmArray sheet = bench::normalSheet(2, n, rng, xThenY);
        const QStringList letters = sheet.columns();
        const double ours = bench::bestFirstFrame(runs, [&] {
            vlmfig::RoleData data{{QStringLiteral("X"), {sheet.getcolitem(letters[0])}},
                                  {QStringLiteral("Y"), {sheet.getcolitem(letters[1])}}};
            auto *w = new vlmfig::Hist2dChart;
            w->_plot(data);
            auto el = std::dynamic_pointer_cast<vlmfig::VlmHist2d>(w->element(QStringLiteral("ax0"), QStringLiteral("histmesh0")));
            Record p = el->plotparm();
            p.insert(QStringLiteral("bins"), List{500, 500});
            p.insert(QStringLiteral("range"), Value());
            el->parmsetter(p);
            return w;
        });
        const auto py = bench::figurePeer(QStringLiteral("df = pd.DataFrame({'C0': rng.normal(size=%1), 'C1': rng.normal(size=%1)})\n"
                                              "best = 1e9\nfor _ in range(%2):\n"
                                              "    t = time.perf_counter()\n"
                                              "    x = df['C0'].to_numpy(); y = df['C1'].to_numpy()\n"
                                              "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                              "    ax = fig.add_subplot(111)\n"
                                              "    h, xe, ye, qm = ax.hist2d(x, y, bins=[500, 500], density=True, cmap='jet')\n"
                                              "    fig.colorbar(qm, ax=ax, label='Density', pad=0.05, fraction=0.1, aspect=20)\n"
                                              "    fig.canvas.draw()\n"
                                              "    best = min(best, time.perf_counter() - t)\n"
                                              "    plt.close(fig)\n")
                                   .arg(n)
                                   .arg(runs));
        row("hist2d", n, ours, bench::peakMiB(), py);
    }
    for (int k = 500; k <= maxSide; k *= 2) {
        const VlmArray whole = bench::normalSheet(k, k, rng, xThenY);
        const QStringList letters = whole.columns();
        const double ours = bench::bestFirstFrame(runs, [&] {
            auto *w = new vlmfig::PcolormeshChart;
            w->_plot(whole.getitem(letters));
            return w;
        });
        const auto py = bench::figurePeer(QStringLiteral("df = pd.DataFrame(rng.normal(size=(%1, %1)))\n"
                                              "best = 1e9\nfor _ in range(%2):\n"
                                              "    t = time.perf_counter()\n"
                                              "    sel = df[list(df.columns)]\n"
                                              "    z = sel.to_numpy()\n"
                                              "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                              "    ax = fig.add_subplot(111)\n"
                                              "    qm = ax.pcolormesh(np.arange(z.shape[1]), np.arange(z.shape[0]), z, cmap='jet', shading='auto')\n"
                                              "    fig.colorbar(qm, ax=ax, label='Value', pad=0.05, fraction=0.1, aspect=20)\n"
                                              "    fig.canvas.draw()\n"
                                              "    best = min(best, time.perf_counter() - t)\n"
                                              "    plt.close(fig)\n")
                                   .arg(k)
                                   .arg(runs));
        row("mesh", qint64(k) * k, ours, bench::peakMiB(), py);
    }
    return 0;
}
