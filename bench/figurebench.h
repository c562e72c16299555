#pragma once
// What the figure benchmarks share: the best time of a figure from the sheet to its
// first frame, and their Python peer run with matplotlib on Agg.
#include "benchsupport.h"
#include "frame/dataframe.h"
#include "plot/figurecanvas.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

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

// Best seconds of `runs` figure windows made by draw() (the window and its canvas),
// from the sheet to the first frame.
inline double bestFirstFrameOf(int runs, const std::function<std::pair<vlmfig::FigureDocument *, plot::FigureCanvas *>()> &draw)
{
    double best = INFINITY;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto [w, canvas] = draw();
        const int before = canvas->draw_count();
        w->show();
        while (canvas->draw_count() == before)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        w->closewithoutconfirm = true;
        w->close();
        QApplication::processEvents();
    }
    return best;
}

// The same for a figure builder of the 2-D figure window.
inline double bestFirstFrame(int runs, const std::function<vlmfig::PlotBuilder *()> &draw)
{
    return bestFirstFrameOf(runs, [&draw] {
        vlmfig::PlotBuilder *w = draw();
        return std::pair<vlmfig::FigureDocument *, plot::FigureCanvas *>(w, w->canvas());
    });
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
