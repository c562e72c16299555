/*
 * Translates one form text per call, giving back the source when no translator knows it.
 */
#include "velmora/apps/visualization/figureeditwidget/ui/mpltools/drawpsd.h"

#include <QCoreApplication>

namespace velmora::drawpsd {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::drawpsd
