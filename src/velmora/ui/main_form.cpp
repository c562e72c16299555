/*
 * Looks up the main window's texts, which come back as source when untranslated.
 */
#include "velmora/ui/main_form.h"

#include <QCoreApplication>

namespace velmora::mainform {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("MainWindow", source, disambiguation);
}

} // namespace velmora::mainform
