#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

namespace velmora::vlmfig {

LineChart::LineChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/line_blue.svg"), QStringLiteral("LineChart1ax"), true, QStringLiteral("LineChart"));
}

void LineChart::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i) creatartist(ax, makeLine(QStringLiteral("line%1").arg(i), pairs[i], ax));
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
