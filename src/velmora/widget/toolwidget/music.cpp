/*
 * Looks up the form's texts, giving back the source text where no translation is found.
 */
#include "velmora/widget/toolwidget/music.h"

#include <QCoreApplication>

namespace velmora::music {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::music
