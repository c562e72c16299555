/*
 * Looks up the calculator's texts under "CaclNanopore"; translations are matched by this exact
 * spelling of the context.
 */
#include "velmora/ui/extensions/poreestimate_form.h"

#include <QCoreApplication>

namespace velmora {

QString poreestimate_form::formText(const char *source, const char *disambiguation)
{
    return QCoreApplication::translate("CaclNanopore", source, disambiguation);
}

} // namespace velmora
