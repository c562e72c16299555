#include "velmora/apps/visualization/vlmfig/ploter/linechart.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

namespace velmora::vlmfig {

LineChart::LineChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/line_blue.svg"), QStringLiteral("LineChart1ax"), true, QStringLiteral("LineChart"));
}

void LineChart::_plot(const BuilderData &data)
{
    // Each pair moves into its line: copied, a line of 3 x 10^7 points took 0.48 GB more
    // while it was made.
    std::vector<XYPair> pairs = xyPairs(data);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i)
        creatartist(ax, makeLine(QStringLiteral("line%1").arg(i), std::move(pairs[i]), ax));
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
