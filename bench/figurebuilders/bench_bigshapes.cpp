// Figures of one large shape, from the selected columns to the first frame painted
// (offscreen), against the same figure built and drawn by the Python peer on a canvas
// of the same size:
// - the stem figure of one Y column of n rows (matplotlib's stem);
// - the error band figure of one Y column with its error (a line and fill_between);
// - the statistical violin figure of one column of m rows with a KDE grid of g points
//   (seaborn's violinplot(gridsize=g));
// - "levels": the violin figure of one column of m distinct numbers as x, y and hue
//   (the violin dialog's first choices), one violin and hue level per value.
// Each prints the best of `runs` and the fingerprint of the first frame, so that a
// change of speed can be seen to paint the same pixels.
//
//     bench_bigshapes [runs] [rows] [violin-rows] [gridsize] [stem|band|violin|levels]
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/apps/visualization/vlmfig/ploter/lineshadeerror.h"
#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"

#include "../figurebench.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// A sheet of "A" (X, i 10^-5), "B" (Y, a noisy sine) and "C" (yerr, 0.05 to 0.15).
VlmArray xySheet(int rows)
{
    // The seed is fixed, so the same row count gives the same numbers on each start. The printed
    // frame fingerprints can be compared between two builds only because of this.
    std::mt19937_64 rng(7);
    std::normal_distribution<double> g(0, 1);
    const size_t n = size_t(rows);
    std::vector<double> x(n), y(n), e(n);
    // The sine repeats every 2π / 1e-4, about 62,832 rows, so a million rows hold about 16 waves.
    // The error repeats ten times as often.
    for (size_t i = 0; i < n; ++i) {
        x[i] = double(i) * 1e-5;
        y[i] = std::sin(double(i) * 1e-4) + 0.1 * g(rng);
        e[i] = 0.1 + 0.05 * std::cos(double(i) * 1e-3);
    }
    // The labels A, B and C are the keys roles() looks the columns up by, so a change here needs
    // the same change there. The vectors are moved in and must not be read afterwards.
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar(QStringLiteral("A")), std::move(x));
    cols.emplace_back(frame::Scalar(QStringLiteral("B")), std::move(y));
    cols.emplace_back(frame::Scalar(QStringLiteral("C")), std::move(e));
    // Each inner list is one header row (names, roles, units, types) and has one cell per column,
    // in the order of cols. A further column needs a cell in all four.
    std::vector<std::vector<frame::Scalar>> header{{QStringLiteral("time"), QStringLiteral("current"), QStringLiteral("err")},
                                                   {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("yerr")},
                                                   {QStringLiteral("s"), QStringLiteral("pA"), QStringLiteral("pA")},
                                                   {QStringLiteral("float64"), QStringLiteral("float64"), QStringLiteral("float64")}};
    return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)), frame::FrameInput(frame::DataFrame::fromRows(header)));
}

// Each role carries a list holding a single column. Without the error the yerr entry is left out
// altogether, rather than added with an empty list.
vlmfig::RoleData roles(const VlmArray &sheet, bool withError)
{
    vlmfig::RoleData d;
    d.emplace_back(QStringLiteral("X"), std::vector<VlmSeriers>{sheet.getcolitem(QStringLiteral("A"))});
    d.emplace_back(QStringLiteral("Y"), std::vector<VlmSeriers>{sheet.getcolitem(QStringLiteral("B"))});
    if (withError) d.emplace_back(QStringLiteral("yerr"), std::vector<VlmSeriers>{sheet.getcolitem(QStringLiteral("C"))});
    return d;
}

// These are the formulas of xySheet() in NumPy, with %1 standing for the row count. The noise
// comes from NumPy's generator, so the curve has the same shape and length but not the same
// values.
const char *xyPy = "rows = %1\n"
                   "x = np.arange(rows) * 1e-5\n"
                   "y = np.sin(np.arange(rows) * 1e-4) + 0.1 * rng.normal(size=rows)\n"
                   "e = 0.1 + 0.05 * np.cos(np.arange(rows) * 1e-3)\n";

// Builds the Python side: `data` runs once, before the clock starts, and `draw` goes into the body
// of the timed loop. Its lines must therefore be indented by four spaces and end in a newline. The
// figure is closed after the time is taken, so closing is not counted.
std::pair<double, double> peer(const QString &data, const QString &draw, int runs, QSize px)
{
    // The arg() calls bind to the middle literal only, so `data` and `draw` must arrive with their
    // own marks already filled in. Dividing the pixels by 100 at 100 dpi gives back the same
    // canvas: 640 px is 6.4 inches, and 6.4 * 100 is 640.
    return bench::figurePeer(data + QStringLiteral("best = 1e9\nfor _ in range(%1):\n"
                                                   "    t = time.perf_counter()\n"
                                                   "    fig = plt.figure(figsize=(%2 / 100, %3 / 100), dpi=100)\n"
                                                   "    ax = fig.add_subplot()\n")
                                        .arg(runs)
                                        .arg(px.width())
                                        .arg(px.height()) +
                                 draw +
                                 QStringLiteral("    fig.canvas.draw()\n"
                                                "    best = min(best, time.perf_counter() - t)\n"
                                                "    plt.close(fig)\n"),
                             QStringLiteral("import seaborn as sns\n"));
}

// The ratio is Python's time over ours, so a value above 1 means ours is faster: 0.5 s against 2 s
// prints 4.00.
void report(const char *what, double ours, std::uint64_t print, QSize px, std::pair<double, double> py)
{
    std::printf("%-8s ours %8.3f s  python %8.3f s  ratio %6.2f  canvas %dx%d  frame %016" PRIx64 "\n", what, ours, py.first,
                py.first / ours, px.width(), px.height(), print);
    // Flushed so that a finished row shows at once when the output is piped, and not only after
    // the next figure.
    std::fflush(stdout);
}

// Chart must be default constructible, take RoleData in _plot() and derive from PlotBuilder. The
// figure is drawn `runs` times for the time and once more for the fingerprint, so hashing the
// pixels does not touch the timing.
template <class Chart>
void xyFigure(const char *what, int runs, const VlmArray &sheet, bool withError, const QString &pyDraw)
{
    // roles() is called inside the callback, so each figure gets column objects of its own. The
    // return type is spelled out because `w` is a Chart pointer while the callback hands out the
    // base class.
    const auto draw = [&]() -> vlmfig::PlotBuilder * {
        auto *w = new Chart;
        w->_plot(roles(sheet, withError));
        return w;
    };
    const double best = bench::bestFirstFrame(runs, draw);
    QSize px;
    // The canvas size is noted while the builder is at hand. It has to be known before peer() runs
    // below, since Python makes its figure the same size.
    const std::uint64_t print = bench::firstFramePrint([&] {
        vlmfig::PlotBuilder *w = draw();
        px = w->canvas()->size();
        return w;
    });
    report(what, best, print, px, peer(QString::fromLatin1(xyPy).arg(sheet.shape().first), pyDraw, runs, px));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first. A platform already set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int violinRows = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int gridsize = argc > 4 ? std::atoi(argv[4]) : 1000000;
    const QString only = argc > 5 ? QString::fromLatin1(argv[5]) : QString();
    std::printf("from the selection to the first frame (offscreen), best of %d\n", runs);
    if (only.isEmpty() || only == u"stem" || only == u"band") {
        // One sheet serves both the stem and the band figure. It is built outside the timings and
        // released at the end of this block, before the violin data is made.
        const VlmArray sheet = xySheet(rows);
        if (only.isEmpty() || only == u"stem")
            xyFigure<vlmfig::StemChart>("stem", runs, sheet, false, QStringLiteral("    ax.stem(x, y)\n"));
        if (only.isEmpty() || only == u"band")
            xyFigure<vlmfig::LineshadeError>("band", runs, sheet, true,
                                             QStringLiteral("    ax.plot(x, y)\n"
                                                            "    ax.fill_between(x, y - e, y + e, alpha=0.3)\n"));
    }
    if (only.isEmpty() || only == u"violin") {
        std::mt19937_64 rng(7);
        const VlmArray sheet = bench::normalSheet(1, violinRows, rng, [](int) { return QStringLiteral("Y"); });
        // Replaces the question to the user with a function that answers at once, so the run does
        // not wait for input. It must be in place before the first _plot(). Only y names a column
        // here; x and hue stay empty, which leaves a single violin.
        snsfig::StatViolinChart::askOptions() = [gridsize](QWidget *, const List &) {
            return std::optional<Record>(Record{{"x", Value()},        {"y", "v0"},          {"hue", Value()},
                                                {"bw", "scott"},       {"cut", 2.0},         {"scale", "area"},
                                                {"scale_hue", true},   {"gridsize", gridsize}, {"width", 0.8},
                                                {"inner", "box"},      {"split", false},     {"dodge", true},
                                                {"color", "#1f77b4ff"}, {"palette", "tab10"}, {"saturation", 0.75}});
        };
        QSize px;
        // Each figure starts from its own deep copy of the sheet, so no run can see what an
        // earlier one did to the data.
        const auto draw = [&] {
            auto *w = new snsfig::StatViolinChart;
            w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
            px = w->canvas->size();
            return bench::FigureWindow(w, w->canvas);
        };
        const double best = bench::bestFirstFrameOf(runs, draw);
        // One more figure, outside the timing, is kept open for its pixels. The order matters:
        // show it, read its size, grab it, and only then close it. The size read here replaces the
        // one noted before the window was shown.
        const bench::FigureWindow window = draw();
        bench::showFirstFrame(window);
        px = window.second->size();
        // Converting to a fixed format of 4 bytes per pixel makes the bytes hashed below
        // independent of the format grab() returns. A row 640 pixels wide adds 2560 bytes.
        const QImage img = window.second->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        bench::closeFigure(window.first);
        bench::Fingerprint f;
        for (int y = 0; y < img.height(); ++y)
            f.add(std::as_bytes(std::span(img.constScanLine(y), size_t(img.width()) * 4)));
        report("violin", best, f.value(), px,
               peer(QStringLiteral("v0 = rng.normal(size=%1)\n").arg(violinRows),
                    QStringLiteral("    sns.violinplot(y=v0, gridsize=%1, ax=ax)\n").arg(gridsize), runs, px));
    }
    // Runs only when asked for by name, never as part of the default set. The gridsize argument
    // has no effect here, as the options below fix it at 100.
    if (only == u"levels") {
        std::mt19937_64 rng(7);
        const VlmArray sheet = bench::normalSheet(1, violinRows, rng, [](int) { return QStringLiteral("Y"); });
        // The same column serves as x, y and hue, so each distinct number becomes a category of
        // its own. With the default 1000 rows the cost lies in the number of violins, not in the
        // size of one.
        snsfig::StatViolinChart::askOptions() = [](QWidget *, const List &) {
            return std::optional<Record>(Record{{"x", "v0"},           {"y", "v0"},          {"hue", "v0"},
                                                {"bw", "scott"},       {"cut", 2.0},         {"scale", "area"},
                                                {"scale_hue", true},   {"gridsize", 100},    {"width", 0.8},
                                                {"inner", "box"},      {"split", false},     {"dodge", true},
                                                {"color", "#1f77b4ff"}, {"palette", "tab10"}, {"saturation", 0.75}});
        };
        QSize px;
        const auto draw = [&] {
            auto *w = new snsfig::StatViolinChart;
            w->_plot(vlmfig::BuilderData(sheet.deepcopy()));
            px = w->canvas->size();
            return bench::FigureWindow(w, w->canvas);
        };
        const double best = bench::bestFirstFrameOf(runs, draw);
        const bench::FigureWindow window = draw();
        bench::showFirstFrame(window);
        px = window.second->size();
        bench::closeFigure(window.first);
        report("levels", best, 0, px,
               peer(QStringLiteral("v0 = rng.normal(size=%1)\n").arg(violinRows),
                    QStringLiteral("    sns.violinplot(x=v0, y=v0, hue=v0, ax=ax)\n"), runs, px));
    }
    return 0;
}
