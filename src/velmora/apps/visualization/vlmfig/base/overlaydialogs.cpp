/*
 * Starts a record with an empty model and the clicked point as a two-number list, lends it to the
 * text dialog, and returns it only on confirmation.
 */
#include "velmora/apps/visualization/vlmfig/base/overlaydialogs.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"

namespace velmora::vlmfig {

std::optional<Record> askText(QWidget *parent, std::pair<double, double> point)
{
    Record textparm{{QStringLiteral("model"), Value()}, {QStringLiteral("eventsite"), List{point.first, point.second}}};
    figureeditwidget::MpltextEditer dialog(textparm, parent);
    if (!dialog.getValue()) return std::nullopt;
    return textparm;
}

} // namespace velmora::vlmfig
