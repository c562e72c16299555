// The statistical figures of long sheets, the way the table window hands them over,
// to the first frame painted (offscreen):
// - the pair figure of a sheet of 6 columns of n rows with the dialog's first offer
//   (scatter off the diagonal, histograms on it), against seaborn's pairplot and one
//   Agg draw;
// - the joint figure of two of those columns with densities (kind "kde": contours of
//   the bivariate density, density curves in the margins), against seaborn's
//   jointplot(kind="kde") and one Agg draw;
// - up to 10^4 rows, the pair figure of kind "reg" (a regression line and its
//   bootstrap band in each of the 30 cells off the diagonal), against seaborn's
//   pairplot(kind="reg").
// At several sizes, best of `runs`; ratios, and the peak memory of both sides (this
// process' high-water mark after the size, and each Python run's).
//
//     bench_statfigures [runs] [max-rows]
#include "velmora/apps/visualization/snsfig/ploter/statjointchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"

#include "../figurebench.h"
#include "frame/dataframe.h"

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

namespace {

// Six correlated columns "c0" ... "c5" (long names; letters as keys).
VlmArray sheetOf(int rows, std::mt19937_64 &rng)
{
    std::normal_distribution<double> g(0, 1);
    std::vector<std::vector<double>> v(6, std::vector<double>(size_t(rows)));
    for (size_t i = 0; i < size_t(rows); ++i) {
        const double common = g(rng);
        for (size_t c = 0; c < 6; ++c)
            v[c][i] = 0.6 * common + g(rng) * (1 + 0.1 * double(c)) + double(c);
    }
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (size_t c = 0; c < 6; ++c)
        cols.emplace_back(frame::Scalar(QString(QChar(u'A' + int(c)))), std::move(v[c]));
    VlmArray s(frame::FrameInput(frame::DataFrame::fromColumns(cols)));
    s.setNames(QStringList{"c0", "c1", "c2", "c3", "c4", "c5"});
    return s;
}

const char *columnsPy = "common = rng.normal(size=%1)\n"
                        "df = pd.DataFrame({f'c{c}': 0.6 * common + rng.normal(size=%1) * (1 + 0.1 * c) + c "
                        "for c in range(6)})\n";

std::pair<double, double> python(int rows, const QString &draw, int runs)
{
    return bench::figurePeer(QString::fromLatin1(columnsPy).arg(rows) +
                                 QStringLiteral("best = 1e9\nfor _ in range(%1):\n"
                                                "    t = time.perf_counter()\n"
                                                "    sel = df.copy()\n")
                                     .arg(runs) +
                                 draw +
                                 QStringLiteral("    g.figure.canvas.draw()\n"
                                                "    best = min(best, time.perf_counter() - t)\n"
                                                "    plt.close(g.figure)\n"),
                             QStringLiteral("import seaborn as sns\n"));
}

void row(const char *what, qint64 n, double ours, double oursMiB, std::pair<double, double> py)
{
    std::printf("%-8s %10lld %10.3f %10.3f %8.1f %10.0f %10.0f\n", what, static_cast<long long>(n), ours, py.first,
                py.first / ours, oursMiB, py.second);
    std::fflush(stdout);
}

// The dialog's first offer, with the kind given.
Record offer(const char *kind)
{
    return Record{{"x_vars", Value()}, {"y_vars", Value()}, {"vars", Value()}, {"hue", Value()}, {"palette", "tab10"},
                  {"kind", kind},      {"diag_kind", "auto"}, {"height", 2.5}, {"aspect", 1.0}, {"corner", false},
                  {"dropna", false}};
}

template <class Chart>
double ours(int runs, const VlmArray &sheet, const char *kind)
{
    snsfig::SheetGridChart::askOptions() = [kind](QWidget *, const Record &) { return std::optional<Record>(offer(kind)); };
    return bench::bestFirstFrameOf(runs, [&] {
        auto *w = new Chart;
        w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
        return std::pair<vlmfig::FigureDocument *, plot::FigureCanvas *>(w, w->canvas);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 2;
    const int maxRows = argc > 2 ? std::atoi(argv[2]) : 100000;
    std::mt19937_64 rng(7);
    std::printf("statistical figures from the sheet to the first frame (offscreen), best of %d\n", runs);
    std::printf("%-8s %10s %10s %10s %8s %10s %10s\n", "figure", "rows", "ours s", "seaborn s", "ratio", "ours MiB",
                "python MiB");
    for (int n = 10000; n <= maxRows; n *= 10) {
        const VlmArray sheet = sheetOf(n, rng);
        const double pair = ours<snsfig::Pairplot>(runs, sheet, "scatter");
        row("pair", n, pair, bench::peakMiB(), python(n, QStringLiteral("    g = sns.pairplot(sel)\n"), runs));
        const double joint = ours<snsfig::JointPlot>(runs, sheet, "kde");
        row("joint", n, joint, bench::peakMiB(),
            python(n, QStringLiteral("    g = sns.jointplot(data=sel, x='c0', y='c1', kind='kde')\n"), runs));
        // Regressions with their bootstrap bands in every cell off the diagonal (drawn off
        // the window's thread under the progress dialog); seaborn takes minutes beyond.
        if (n <= 10000) {
            const double reg = ours<snsfig::Pairplot>(runs, sheet, "reg");
            row("pair reg", n, reg, bench::peakMiB(), python(n, QStringLiteral("    g = sns.pairplot(sel, kind='reg')\n"), runs));
        }
    }
    return 0;
}
