/*
 * Translates the form's texts at run time; a text without a translation comes back unchanged.
 */
#include "velmora/widget/daravevevidazod/nptbdialog/paramfetch.h"

#include <QCoreApplication>

namespace velmora::paramfetch {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::paramfetch
