/*
 * Draws the selected columns of a sheet as one frame histogram element on one axes.
 */
#include "velmora/apps/visualization/vlmfig/ploter/framehstg.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

FrameHstg::FrameHstg(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("FrameHstg"), false, QStringLiteral("FrameHstg"));
}

void FrameHstg::_plot(const BuilderData &data)
{
    // Read before creatax(), so a selection refused here makes no axes.
    const SheetColumns s = sheetColumns(data, false, QStringLiteral("Z"));
    plot::Axes *ax = creatax();
    auto el = std::make_shared<VlmFrmeHist>(QStringLiteral("qm1"), gridparm::rowsOf(s.values), ax);
    // An exception from create() skips creatartist(), so an element that failed to draw is not
    // registered.
    el->create();
    creatartist(ax, el);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
