/*
 * Looks a form text up at each call, so a newly installed translator affects only later calls.
 */
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawnormedit.h"

#include <QCoreApplication>

namespace velmora::drawnormedit {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::drawnormedit
