/*
 * Translates anew at each call, so a text fetched earlier keeps its language.
 */
#include "velmora/apps/clustering/classifier.h"

#include <QCoreApplication>

namespace velmora::classifier {

QString formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("Dialog", source, disambiguation);
}

} // namespace velmora::classifier
