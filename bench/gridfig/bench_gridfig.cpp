// The grid figures on large selections, the way the table window hands them over, to
// the first frame painted (offscreen, default figure size):
// - a 2-D histogram of n x-y pairs (two columns of a sheet, the figure drawn and its
//   bins set to 500 x 500, density), against matplotlib's hist2d with a colour bar and
//   one Agg draw;
// - a colour mesh of k x k cells (a sheet of k columns of k rows), against
//   matplotlib's pcolormesh of the same values with a colour bar and one Agg draw.
// The machine is shared, so each size runs `rounds` paired rounds, ours then
// matplotlib's (best of two each), printing every round (load, both times, ratio) and
// per size the best and median times, the best and median ratio and the peak memory
// of both sides (ours counted afresh for each size). Each size also prints the
// fingerprints of the first frame's pixels and of the element's record, which a change
// of speed must leave as they are.
//
//     bench_gridfig [rounds] [max-points] [max-cells-per-side]
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"

#include "../figurebench.h"
#include "core/json.h"
#include "frame/dataframe.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

using namespace velmora;

namespace {

constexpr int kRuns = 2;

// Column 0 is X, the others Y.
QString xThenY(int c) { return c == 0 ? QStringLiteral("X") : QStringLiteral("Y"); }

std::uint64_t recordPrint(const Record &r)
{
    const QByteArray text = json::write(Value(r));
    bench::Fingerprint f;
    f.add(std::as_bytes(std::span(text.constData(), size_t(text.size()))));
    return f.value();
}

// The size's rounds, its summary row and the fingerprints of one more figure made by
// draw(), which leaves the element's record in `record`.
void sizeRow(int rounds, const char *figure, const QString &size, const std::function<vlmfig::PlotBuilder *()> &draw,
             const Record &record, const std::function<std::pair<double, double>()> &peer)
{
    bench::resetPeakMemory();
    const bench::PairedRounds p = bench::pairedRounds(rounds, figure, [&] { return bench::bestFirstFrame(kRuns, draw); }, peer);
    const std::uint64_t pixels = bench::firstFramePrint(draw);
    std::printf("%-8s %11s %8.3f %8.3f %8.3f %7.2f %8.2f %8.0f %8.0f   pixels %016llx record %016llx\n", figure,
                qPrintable(size), p.oursBest(), bench::median(p.ours), bench::median(p.python), p.bestRatio(),
                bench::median(p.ratios), bench::peakMiB(), p.pythonMiB, static_cast<unsigned long long>(pixels),
                static_cast<unsigned long long>(recordPrint(record)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const int maxPoints = argc > 2 ? std::atoi(argv[2]) : 10000000;
    const int maxSide = argc > 3 ? std::atoi(argv[3]) : 2000;
    vlmfig::registerDataElements();
    vlmfig::VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "None"}, {"ylabel", "RowIndex"}, {"trs", false}});
    };
    std::mt19937_64 rng(7);
    std::printf("grid figures from the sheet to the first frame (offscreen), %d paired rounds of best of %d\n", rounds,
                kRuns);
    std::printf("%-8s %11s %8s %8s %8s %7s %8s %8s %8s\n", "figure", "values", "ours s", "ours med", "py med",
                "best x", "median x", "ours MiB", "py MiB");
    for (int n = 100000; n <= maxPoints; n *= 10) {
        const VlmArray sheet = bench::normalSheet(2, n, rng, xThenY);
        const QStringList letters = sheet.columns();
        Record record;
        const auto draw = [&]() -> vlmfig::PlotBuilder * {
            vlmfig::RoleData data{{QStringLiteral("X"), {sheet.getcolitem(letters[0])}},
                                  {QStringLiteral("Y"), {sheet.getcolitem(letters[1])}}};
            auto *w = new vlmfig::Hist2dChart;
            w->_plot(data);
            auto el = std::dynamic_pointer_cast<vlmfig::VlmHist2d>(w->element(QStringLiteral("ax0"), QStringLiteral("histmesh0")));
            Record p = el->plotparm();
            p.insert(QStringLiteral("bins"), List{500, 500});
            p.insert(QStringLiteral("range"), Value());
            el->parmsetter(p);
            record = el->plotparm();
            return w;
        };
        const QString peer = QStringLiteral("df = pd.DataFrame({'C0': rng.normal(size=%1), 'C1': rng.normal(size=%1)})\n"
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
                                 .arg(kRuns);
        sizeRow(rounds, "hist2d", QString::number(n), draw, record, [&] { return bench::figurePeer(peer); });
    }
    for (int k = 500; k <= maxSide; k *= 2) {
        const VlmArray whole = bench::normalSheet(k, k, rng, xThenY);
        const QStringList letters = whole.columns();
        Record record;
        const auto draw = [&]() -> vlmfig::PlotBuilder * {
            auto *w = new vlmfig::PcolormeshChart;
            w->_plot(whole.getitem(letters));
            record = w->element(QStringLiteral("ax0"), QStringLiteral("mesh1"))->plotparm();
            return w;
        };
        const QString peer = QStringLiteral("df = pd.DataFrame(rng.normal(size=(%1, %1)))\n"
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
                                 .arg(kRuns);
        sizeRow(rounds, "mesh", QStringLiteral("%1 x %1").arg(k), draw, record, [&] { return bench::figurePeer(peer); });
    }
    return 0;
}
