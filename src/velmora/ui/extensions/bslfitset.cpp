/*
 * Forwards the form's texts to the translator, which returns the source text when no translation
 * is installed.
 */
#include "velmora/ui/extensions/bslfitset.h"

#include <QCoreApplication>

namespace velmora::bslfitset {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::bslfitset
