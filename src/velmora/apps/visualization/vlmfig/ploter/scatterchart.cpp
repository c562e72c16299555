/*
 * Turns X/Y column pairs into marker series that share a single axes. The constructor registers
 * the scatter kinds and tags the figure; _plot extracts the pairs, draws them in order, and
 * records the axes and figure parameters last.
 */
#include "velmora/apps/visualization/vlmfig/ploter/scatterchart.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

namespace velmora::vlmfig {

Scattering::Scattering(QWidget *parent) : PlotBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/scatter_blue.svg"), QStringLiteral("2DScattering1ax"), false, QStringLiteral("Scatter"));
}

void Scattering::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    plot::Axes *ax = creatax();
    for (const XYPair &p : pairs) {
        auto sc = std::make_shared<VlmScatter>(QStringLiteral("sc0"), makeXYData(p.x, p.y), ax,
                                               QStringList{p.xname, p.yname}, QStringList{p.xunit, p.yunit});
        sc->create();
        creatartist(ax, sc);
    }
    // Outside the loop because the pairs share ax, so one record covers them.
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
