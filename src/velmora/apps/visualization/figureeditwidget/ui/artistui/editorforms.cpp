/*
 * Two text lookups that differ only in their translation context, so one source text can read
 * differently in each form.
 */
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/editorforms.h"

#include <QCoreApplication>

namespace velmora::piechartIniteditor {
QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}
} // namespace velmora::piechartIniteditor

namespace velmora::polygoneditorv2 {
QString formText(const char *source, const char *disambiguation)
{
    // A text with no translation comes back as its source.
    return QCoreApplication::translate("Form", source, disambiguation);
}
} // namespace velmora::polygoneditorv2
