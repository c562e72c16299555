/*
 * Builds three kinds of one-element figure from sheet columns by the same pattern: sheetColumns
 * turns the data into values and names, creatax supplies the axes, drawOne creates and registers
 * the element, and getfigureparam ends the drawing. The charts differ in the element they make and
 * in what they ask of sheetColumns.
 */
#include "velmora/apps/visualization/vlmfig/ploter/sheetcharts.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"

#include "plot/axes.h"

namespace velmora::vlmfig {

namespace {

// Draws the element on a new axes "ax0" and registers it with its axes' record.
template <class Element>
void drawOne(PlotBuilder &w, plot::Axes *ax, const std::shared_ptr<Element> &el)
{
    // The element was already built for this axes; create runs before it is registered, so an
    // element that throws there is never added.
    el->create();
    w.addartist(ax, el);
    w.setupio().addaxparm(ax);
}

} // namespace

KdeChart::KdeChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/histogram_blue.svg"), QStringLiteral("KdeChart"), false, QStringLiteral("kdechart"));
}

void KdeChart::_plot(const BuilderData &data)
{
    SheetColumns s = sheetColumns(data, false, QStringLiteral("Z"));
    plot::Axes *ax = creatax();
    // Moving s.values leaves s.names and s.units intact, since they are separate members, whatever
    // order the arguments are evaluated in.
    drawOne(*this, ax, std::make_shared<VlmKDEPolygons>(QStringLiteral("kde1"), ax, std::move(s.values), s.names, s.units));
    getfigureparam();
}

ViolinChart::ViolinChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/histogram_blue.svg"), QStringLiteral("Violin"), false, QStringLiteral("Violin"));
}

void ViolinChart::_plot(const BuilderData &data)
{
    SheetColumns s = sheetColumns(data);
    plot::Axes *ax = creatax();
    drawOne(*this, ax, std::make_shared<VlmViolin>(QStringLiteral("violin0"), std::move(s.values), ax, Record(), s.names));
    getfigureparam();
}

BoxChart::BoxChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/boxchart_blue.svg"), QStringLiteral("Box"), false, QStringLiteral("Box"));
}

void BoxChart::_plot(const BuilderData &data)
{
    SheetColumns s = sheetColumns(data);
    plot::Axes *ax = creatax();
    drawOne(*this, ax, std::make_shared<VlmBoxPatch>(QStringLiteral("box1"), std::move(s.values), ax, s.names));
    getfigureparam();
}

} // namespace velmora::vlmfig
