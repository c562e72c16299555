#include "velmora/apps/visualization/vlmfig/ploter/stemchart.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

namespace velmora::vlmfig {

StemChart::StemChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/stemchart_blue.svg"), QStringLiteral("StemChart1ax"), true, QStringLiteral("StemChart"));
}

void StemChart::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i)
        creatartist(ax, makeStem(QStringLiteral("stem%1").arg(i), pairs[i], ax, QStringLiteral("C%1-").arg(i)));
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
