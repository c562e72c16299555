/*
 * Turns the selected columns into a row-by-row matrix and draws it as one image on a single axes.
 * The columns are read before the axes is made, so an exception over the data adds none.
 */
#include "velmora/apps/visualization/vlmfig/ploter/imshowchart.h"

#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

ImshowChart::ImshowChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("Imshow"), false, QStringLiteral("imageshow"));
}

void ImshowChart::_plot(const BuilderData &data)
{
    const SheetColumns s = sheetColumns(data, false, QStringLiteral("Z"));
    plot::Axes *ax = creatax();
    // The element takes rows, while the sheet is held by column; rowsOf converts between them.
    auto el = std::make_shared<VlmImshow>(QStringLiteral("image1"), gridparm::rowsOf(s.values), ax);
    el->create();
    creatartist(ax, el);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
