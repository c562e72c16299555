#pragma once
// What the figure benchmarks share: the best time of a figure from the sheet to its
// first frame and the fingerprint of that frame, paired rounds beside their Python
// peer, and the peer run with matplotlib on Agg.
#include "benchsupport.h"
#include "frame/dataframe.h"
#include "plot/figurecanvas.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <span>
#include <vector>

namespace velmora::bench {

// A sheet of `columns` columns "C0", "C1", ... of `rows` normal values (column c shifted
// by 0.001 c), long names "v0", "v1", ..., unit "pA", the role of column c role(c).
inline VlmArray normalSheet(int columns, int rows, std::mt19937_64 &rng, const std::function<QString(int)> &role)
{
    std::normal_distribution<double> g(0, 1);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    std::vector<std::vector<frame::Scalar>> header(4);
    for (int c = 0; c < columns; ++c) {
        std::vector<double> v(static_cast<size_t>(rows));
        for (double &d : v) d = g(rng) + 0.001 * c;
        cols.emplace_back(frame::Scalar(QStringLiteral("C%1").arg(c)), std::move(v));
        header[0].push_back(QStringLiteral("v%1").arg(c));
        header[1].push_back(role(c));
        header[2].push_back(QStringLiteral("pA"));
        header[3].push_back(QStringLiteral("float64"));
    }
    return VlmArray(frame::FrameInput(frame::DataFrame::fromColumns(cols)), frame::FrameInput(frame::DataFrame::fromRows(header)));
}

using FigureWindow = std::pair<vlmfig::FigureDocument *, plot::FigureCanvas *>;

// Shows a figure window and waits for its canvas' first frame.
inline void showFirstFrame(const FigureWindow &window)
{
    const auto [w, canvas] = window;
    const int before = canvas->draw_count();
    w->show();
    while (canvas->draw_count() == before)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline void closeFigure(vlmfig::FigureDocument *w)
{
    w->closewithoutconfirm = true;
    w->close();
    QApplication::processEvents();
}

inline FigureWindow windowOf(vlmfig::PlotBuilder *w) { return {w, w->canvas()}; }

// Best seconds of `runs` figure windows made by draw() (the window and its canvas),
// from the sheet to the first frame.
inline double bestFirstFrameOf(int runs, const std::function<FigureWindow()> &draw)
{
    double best = INFINITY;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const FigureWindow window = draw();
        showFirstFrame(window);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        closeFigure(window.first);
    }
    return best;
}

// The same for a figure builder of the 2-D figure window.
inline double bestFirstFrame(int runs, const std::function<vlmfig::PlotBuilder *()> &draw)
{
    return bestFirstFrameOf(runs, [&draw] { return windowOf(draw()); });
}

// The fingerprint of the first frame a figure builder made by draw() shows, so that a
// change of speed can be seen to paint the same pixels.
inline std::uint64_t firstFramePrint(const std::function<vlmfig::PlotBuilder *()> &draw)
{
    const FigureWindow window = windowOf(draw());
    showFirstFrame(window);
    const QImage img = window.second->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    closeFigure(window.first);
    Fingerprint f;
    f.add(std::uint64_t(img.width()));
    f.add(std::uint64_t(img.height()));
    for (int y = 0; y < img.height(); ++y)
        f.add(std::as_bytes(std::span(img.constScanLine(y), size_t(img.width()) * 4)));
    return f.value();
}

// The paired rounds of one size: ours, then the peer's, in turns, so both meet the
// same load. Each round is printed with the load, both times and the ratio.
struct PairedRounds {
    std::vector<double> ours, python, ratios, loads;
    double pythonMiB = 0;
    double oursBest() const { return *std::min_element(ours.begin(), ours.end()); }
    double bestRatio() const { return *std::max_element(ratios.begin(), ratios.end()); }
};

// `ours` gives seconds, `peer` seconds and peak MiB (figurePeer).
inline PairedRounds pairedRounds(int rounds, const char *label, const std::function<double()> &ours,
                                 const std::function<std::pair<double, double>()> &peer)
{
    PairedRounds p;
    for (int round = 1; round <= rounds; ++round) {
        const double load = loadAverage();
        const double o = ours();
        const auto [py, pyMiB] = peer();
        p.loads.push_back(load);
        p.ours.push_back(o);
        p.python.push_back(py);
        p.ratios.push_back(py / o);
        p.pythonMiB = std::max(p.pythonMiB, pyMiB);
        std::printf("  %s round %d: load %5.1f  ours %8.3f s  python %8.3f s  ratio %6.2f\n", label, round, load, o, py,
                    py / o);
        std::fflush(stdout);
    }
    return p;
}

// Seconds and peak MiB of a matplotlib peer (NumPy, pandas and pyplot on Agg, a seeded
// generator `rng`, and the extra imports) that leaves its best seconds in `best`.
inline std::pair<double, double> figurePeer(const QString &body, const QString &imports = QString())
{
    return runPythonPeer(QStringLiteral("import time, numpy as np, pandas as pd, matplotlib\n"
                                        "matplotlib.use('Agg')\n"
                                        "import matplotlib.pyplot as plt\n") +
                             imports + QStringLiteral("rng = np.random.default_rng(7)\n"),
                         body);
}

} // namespace velmora::bench
