/*
 * Looks up the wait box's texts at each call, so a translator installed later affects only later
 * calls.
 */
#include "velmora/ui/extensions/waitforevent.h"

#include <QCoreApplication>

namespace velmora::waitforevent {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::waitforevent
