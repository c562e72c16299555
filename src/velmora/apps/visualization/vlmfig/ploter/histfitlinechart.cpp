/*
 * Draws two elements of different kinds on one axes: bars from the first X and Y columns, then a
 * line from the second ones. All four columns are converted to numbers before the axes is made,
 * and addaxparm() is called once, after both elements are registered.
 */
#include "velmora/apps/visualization/vlmfig/ploter/histfitlinechart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "core/errors.h"
#include "plot/axes.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

HistFitLineChart::HistFitLineChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/bar_blue.svg"), QStringLiteral("Histfitline1ax"), true, QStringLiteral("Histfit"));
}

void HistFitLineChart::_plot(const BuilderData &data)
{
    // A role the record lacks is the lookup error naming it, before the axes is made.
    const std::vector<VlmSeriers> *xs = &rolelist(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = &rolelist(data, QStringLiteral("Y"));
    // Each role needs two columns by itself: three X columns with one Y column are refused too, as
    // (*ys)[1] is read below.
    if (xs->size() < 2 || ys->size() < 2)
        throw ValueError(QCoreApplication::translate("PlotBuilder", "A histogram with its fit line needs two X and two Y columns: the bars, then the line."));
    BarData bars;
    bars.x = columnValues((*xs)[0], QStringLiteral("X"));
    // A single series, so the element gets one Y name and one X name below.
    bars.y = {columnValues((*ys)[0], QStringLiteral("Y"))};
    XYDataPtr line = makeXYData(columnValues((*xs)[1], QStringLiteral("X")), columnValues((*ys)[1], QStringLiteral("Y")));
    plot::Axes *ax = creatax();
    auto hist = std::make_shared<VlmBarpatch>(QStringLiteral("barpatch1"), std::move(bars), ax, false, QStringLiteral("vertical"),
                                              QStringList{(*ys)[0].longname()}, QStringList{(*xs)[0].longname()});
    hist->create();
    creatartist(ax, hist);
    auto fit = std::make_shared<VlmLine2d>(QStringLiteral("line1"), line, ax, QStringList{(*xs)[1].longname(), (*ys)[1].longname()},
                                           QStringList{(*xs)[1].unit(), (*ys)[1].unit()});
    // Created after the bars, so the labels of the line are the ones that stay on the axes.
    fit->create();
    creatartist(ax, fit);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
