/*
 * Hands the form's texts to the translator, which reads source as UTF-8.
 */
#include "velmora/ui/frequencyapps/vlmpsd.h"

#include <QCoreApplication>

namespace velmora {

QString vlmpsd::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora
