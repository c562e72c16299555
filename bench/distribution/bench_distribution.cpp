// The distribution figures on long columns, the way the table window hands them over,
// to the first frame painted (offscreen, default figure size):
// - a histogram of n values (one column taken from the sheet, missing values dropped,
//   "sqrt" bins, density), against numpy.histogram plus matplotlib's hist of the same
//   bins and one Agg draw;
// - box plots (notched, with means) and violin plots of 10 columns of n rows (a sheet
//   of the selected columns), against matplotlib's boxplot and seaborn's violinplot and
//   one Agg draw.
// The machine is shared, so each size runs `rounds` paired rounds, ours then the
// peer's (best of `runs` each; the figure benchmarks' shared bench::pairedRounds),
// prints each round (load, both times, ratio) and then the best times, the best and
// median of the rounds' ratios, the load at the start of the row and the peak memory
// of both sides (this process' high-water mark after the size, and the peer's).
//
//     bench_distribution [runs] [max-rows] [rounds]
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/ploter/histochart.h"
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"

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

VlmArray sheetOf(int columns, int rows, std::mt19937_64 &rng)
{
    std::normal_distribution<double> g(0, 1);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    std::vector<std::vector<frame::Scalar>> header(4);
    for (int c = 0; c < columns; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (double &d : v) d = g(rng) * (1 + 0.1 * c) + c;
        const QString letter(QChar(u'A' + c));
        cols.emplace_back(frame::Scalar(letter), std::move(v));
        header[0].push_back(QStringLiteral("current%1").arg(c));
        header[1].push_back(QStringLiteral("Y"));
        header[2].push_back(QStringLiteral("pA"));
        header[3].push_back(QStringLiteral("float64"));
    }
    return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)), frame::FrameInput(frame::DataFrame::fromRows(header)));
}

// The peers import seaborn as well.
std::pair<double, double> python(const QString &body) { return bench::figurePeer(body, QStringLiteral("import seaborn as sns\n")); }

void row(const char *what, qint64 n, const bench::PairedRounds &p)
{
    std::printf("%-8s %10lld %8.3f %8.3f %8.2f %8.2f %6.1f %9.0f %9.0f\n", what, static_cast<long long>(n), p.oursBest(),
                *std::min_element(p.python.begin(), p.python.end()), p.bestRatio(), bench::median(p.ratios), p.loads.front(),
                bench::peakMiB(), p.pythonMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int maxRows = argc > 2 ? std::atoi(argv[2]) : 10000000;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 1);
    vlmfig::VlmBoxPatch::askInitparm() = [] {
        return std::optional<Record>(Record{{"notch", true}, {"showmeans", true}, {"vert", true}});
    };
    std::mt19937_64 rng(7);
    std::printf("distribution figures from the sheet to the first frame (offscreen), %d paired rounds of best of %d\n",
                rounds, runs);
    std::printf("%-8s %10s %8s %8s %8s %8s %6s %9s %9s\n", "figure", "values", "ours s", "python s", "best x", "median x",
                "load", "ours MiB", "py MiB");
    for (int n = 100000; n <= maxRows; n *= 10) {
        const VlmArray sheet = sheetOf(1, n, rng);
        const auto ours = [&] {
            return bench::bestFirstFrame(runs, [&] {
                vlmfig::RoleData data{{QStringLiteral("Y"), {sheet.getcolitem(QStringLiteral("A"))}}};
                auto *w = new vlmfig::HistoChart;
                w->_plot(data);
                return w;
            });
        };
        const QString peer = (QStringLiteral("x = rng.normal(size=%1)\nbest = 1e9\nfor _ in range(%2):\n"
                                              "    t = time.perf_counter()\n"
                                              "    n, edges = np.histogram(x, bins='sqrt', density=True)\n"
                                              "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                              "    ax = fig.add_subplot(111)\n"
                                              "    ax.hist(x, bins=edges, density=True, histtype='barstacked', rwidth=1)\n"
                                              "    fig.canvas.draw()\n"
                                              "    best = min(best, time.perf_counter() - t)\n"
                                              "    plt.close(fig)\n")
                                   .arg(n)
                                   .arg(runs));
        row("hist", n, bench::pairedRounds(rounds, "hist", ours, [&] { return python(peer); }));
    }
    for (int rows = 10000; rows * 10 <= maxRows; rows *= 10) {
        const VlmArray whole = sheetOf(10, rows, rng);
        const QStringList letters = whole.columns();
        // Both sides start from a sheet and take a copy of the selected columns, as the
        // table window hands them over.
        const QString columns = QStringLiteral("df = pd.DataFrame({chr(65 + c): rng.normal(size=%1) * (1 + 0.1 * c) + c "
                                               "for c in range(10)})\n")
                                    .arg(rows);
        const auto box = [&] {
            return bench::bestFirstFrame(runs, [&] {
                auto *w = new vlmfig::BoxChart;
                w->_plot(whole.getitem(letters));
                return w;
            });
        };
        const QString pybox = (columns + QStringLiteral("best = 1e9\nfor _ in range(%1):\n"
                                                           "    t = time.perf_counter()\n"
                                                           "    sel = df[list(df.columns)]\n"
                                                           "    cols = [sel[c].to_numpy() for c in sel.columns]\n"
                                                           "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                                           "    ax = fig.add_subplot(111)\n"
                                                           "    ax.boxplot(cols, patch_artist=True, notch=True, showmeans=True)\n"
                                                           "    fig.canvas.draw()\n"
                                                           "    best = min(best, time.perf_counter() - t)\n"
                                                           "    plt.close(fig)\n")
                                                .arg(runs));
        row("box", qint64(rows) * 10, bench::pairedRounds(rounds, "box", box, [&] { return python(pybox); }));
        const auto violin = [&] {
            return bench::bestFirstFrame(runs, [&] {
                auto *w = new vlmfig::ViolinChart;
                w->_plot(whole.getitem(letters));
                return w;
            });
        };
        const QString pyviolin = (columns + QStringLiteral("best = 1e9\nfor _ in range(%1):\n"
                                                              "    t = time.perf_counter()\n"
                                                              "    sel = df[list(df.columns)]\n"
                                                              "    fig = plt.figure(figsize=(12 / 2.54, 10 / 2.54), dpi=100)\n"
                                                              "    ax = fig.add_subplot(111)\n"
                                                              "    sns.violinplot(data=sel, inner='box', ax=ax)\n"
                                                              "    fig.canvas.draw()\n"
                                                              "    best = min(best, time.perf_counter() - t)\n"
                                                              "    plt.close(fig)\n")
                                                   .arg(runs));
        row("violin", qint64(rows) * 10, bench::pairedRounds(rounds, "violin", violin, [&] { return python(pyviolin); }));
    }
    return 0;
}
