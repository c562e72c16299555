#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "plot/axes.h"
#include "plot/rcparams.h"

namespace velmora::vlmfig {

StemChart::StemChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/stemchart_blue.svg"), QStringLiteral("StemChart1ax"), true, QStringLiteral("StemChart"));
}

void StemChart::_plot(const BuilderData &data)
{
    // Each pair moves into its stems (every pair holds its own copy of a shared X).
    std::vector<XYPair> pairs = xyPairs(data);
    plot::Axes *ax = creatax();
    // The i-th colour of the cycle, which starts again after its last colour: a format
    // string names a cycle colour by one digit only, so "C10-" and beyond were refused
    // (the figure of eleven or more Y columns failed as matplotlib's fails).
    const qsizetype cycle = ax->rc().color_cycle().size();
    for (size_t i = 0; i < pairs.size(); ++i) {
        size_t k = cycle > 0 ? i % size_t(cycle) : i;
        if (k > 9) k = i % 10;
        creatartist(ax, makeStem(QStringLiteral("stem%1").arg(i), std::move(pairs[i]), ax, QStringLiteral("C%1-").arg(k)));
    }
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
