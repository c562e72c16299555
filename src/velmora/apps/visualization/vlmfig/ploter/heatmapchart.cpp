/*
 * Draws the selected columns of a sheet as one heat map, from the sheet that meshSheet() reads
 * before the axes is made.
 */
#include "velmora/apps/visualization/vlmfig/ploter/heatmapchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/ploter/pcolormeshchart.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

HeatmapChart::HeatmapChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("Heatmap"), false, QStringLiteral("colormesh"));
}

void HeatmapChart::_plot(const BuilderData &data)
{
    MeshSheet sheet = meshSheet(data, true);
    plot::Axes *ax = creatax();
    auto el = std::make_shared<VlmHeatmap>(QStringLiteral("qm1"), std::move(sheet), ax);
    // The element asks its question in here, when the axes already exists; an exception skips
    // creatartist() and the element stays unregistered.
    el->create();
    creatartist(ax, el);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
