/*
 * Turns the selected columns of a sheet into a single event element: each column becomes one entry
 * of z, and the sheet's names go with them.
 */
#include "velmora/apps/visualization/vlmfig/ploter/eventchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"

#include "core/errors.h"
#include "plot/axes.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

EventChart::EventChart(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/eventchart_blue.svg"), QStringLiteral("Event"), false, QStringLiteral("EventChart"));
}

void EventChart::_plot(const BuilderData &data)
{
    const VlmArray *sheet = std::get_if<VlmArray>(&data);
    // get_if gives null when data holds something other than a sheet, so that test must stand
    // first; the other two call through the pointer.
    if (!sheet || !sheet->hasData() || sheet->colcount() == 0)
        throw ValueError(QCoreApplication::translate("PlotBuilder", "no data selected"));
    Columns z;
    const QStringList letters = sheet->columns();
    for (const QString &letter : letters) {
        const std::optional<VlmSeriers> col = (*sheet)[letter];
        // z follows the order of columns(). An exception over a column's values ends the plot
        // here, before creatax().
        z.push_back(columnValues(*col, QStringLiteral("Y")));
    }
    const QStringList names = sheet->names();
    plot::Axes *ax = creatax();
    auto element = std::make_shared<VlmEvent>(QStringLiteral("ev1"), std::move(z), ax, names);
    element->create();
    creatartist(ax, element);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
