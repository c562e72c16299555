#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"

namespace velmora::vlmfig {

ConfidenceellipseChart::ConfidenceellipseChart(QWidget *parent) : PlotBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/corrplot_blue.svg"), QStringLiteral("ConfidenceEllipse"), false, QStringLiteral("Correlation"));
}

void ConfidenceellipseChart::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    // every pair is checked before anything is drawn
    for (const XYPair &p : pairs) confidenceEllipse(p.x, p.y, 2);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i) {
        const XYPair &p = pairs[i];
        auto el = std::make_shared<VlmEllipse>(QStringLiteral("ellipse%1").arg(i), makeXYData(p.x, p.y), ax,
                                               QStringList{p.xname, p.yname}, QStringList{p.xunit, p.yunit});
        el->create();
        creatartist(ax, el);
    }
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
