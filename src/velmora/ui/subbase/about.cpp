/*
 * Looks up the about box's texts in their own context, apart from "Dialog".
 */
#include "velmora/ui/subbase/about.h"

#include <QCoreApplication>

namespace velmora::about {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("DialogAbout", source, disambiguation);
}

} // namespace velmora::about
