/*
 * Looks up the picker's texts under "Dialog", a context other forms share, so disambiguation
 * separates equal source texts.
 */
#include "velmora/ui/extensions/listchooser.h"

#include <QCoreApplication>

namespace velmora::listchooser {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::listchooser
