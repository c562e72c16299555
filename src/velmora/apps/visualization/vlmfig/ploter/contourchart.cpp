/*
 * Draws the numeric columns of a sheet as one contour element, either lines or filled.
 * ContourChart::_plot() runs the whole path from sheet to registered element and calls the virtual
 * makeContour() for the one step in which the two figures differ.
 */
#include "velmora/apps/visualization/vlmfig/ploter/contourchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

ContourChart::ContourChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("ContourChart"), false, QStringLiteral("contour"));
}

std::shared_ptr<VlmContour> ContourChart::makeContour(Matrix z, plot::Axes *ax) const
{
    return std::make_shared<VlmContour>(QStringLiteral("qcs1"), std::move(z), ax);
}

void ContourChart::_plot(const BuilderData &data)
{
    const SheetColumns s = sheetColumns(data, false, QStringLiteral("Z"));
    plot::Axes *ax = creatax();
    const std::shared_ptr<VlmContour> el = makeContour(gridparm::rowsOf(s.values), ax);
    el->create();
    creatartist(ax, el);
    // Set after create(), so these labels replace any the element wrote while drawing.
    ax->set_xlabel(QStringLiteral("X"));
    ax->set_ylabel(QStringLiteral("Y"));
    ax->margins(0.0, 0.0);
    setupio().addaxparm(ax);
    getfigureparam();
}

ContourShadeChart::ContourShadeChart(QWidget *parent) : ContourChart(parent)
{
    // The ContourChart constructor has already set its own tag by now; this later call gives the
    // filled figure its type.
    settag(QStringLiteral(":/blue/hist2d_blue.svg"), QStringLiteral("ContourShadeChart"), false, QStringLiteral("contourf"));
}

std::shared_ptr<VlmContour> ContourShadeChart::makeContour(Matrix z, plot::Axes *ax) const
{
    return std::make_shared<VlmContourShade>(QStringLiteral("qscf1"), std::move(z), ax);
}

} // namespace velmora::vlmfig
