/*
 * Draws one two-dimensional histogram per X/Y pair, each in its own cell of a grid. _plot() takes
 * the size of the grid from setaxesgrid(), passes it to setgrid() and makes every axes before the
 * first element is drawn.
 */
#include "velmora/apps/visualization/vlmfig/ploter/hist2dchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"

#include "plot/axes.h"

#include <cmath>

namespace velmora::vlmfig {

Hist2dChart::Hist2dChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("Hist2d"), false, QStringLiteral("Hist2d"));
}

std::pair<int, int> Hist2dChart::setaxesgrid(int nums)
{
    int cols = nums <= 1 ? 1 : 2;
    if (nums >= 4) {
        // Without a hook to ask, the answer counts as 2; an empty answer becomes 2 below.
        const std::optional<int> asked = askGridColumns() ? askGridColumns()(this, nums) : std::optional<int>(2);
        // Zero columns cannot hold a panel: the default takes its place.
        cols = asked && *asked >= 1 ? *asked : 2;
    }
    // Divided as double and rounded up, since integer division would lose the last row: 5 panels
    // in 2 columns give 2.5, so 3 rows.
    return {int(std::ceil(double(nums) / cols)), cols};
}

void Hist2dChart::_plot(const BuilderData &data)
{
    std::vector<XYPair> pairs = xyPairs(data);
    const auto [rows, cols] = setaxesgrid(int(pairs.size()));
    setgrid(rows, cols);
    std::vector<plot::Axes *> axes;
    // With 3 columns, i = 4 lands in row 1, column 1. rows * cols is at least the number of pairs,
    // so each pair finds its axes; cells left over get no element.
    for (int i = 0; i < rows * cols; ++i) axes.push_back(cellax(QStringLiteral("ax%1").arg(i), i / cols, i % cols));
    for (size_t i = 0; i < pairs.size(); ++i) {
        plot::Axes *ax = axes[i];
        auto el = std::make_shared<VlmHist2d>(QStringLiteral("histmesh%1").arg(i), std::move(pairs[i].x), std::move(pairs[i].y), ax, Record(),
                                              QStringList{pairs[i].xname, pairs[i].yname});
        el->create();
        creatartist(ax, el);
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
