/*
 * Gives the VELMORA_VERSION string literal as a QString built at compile time.
 */
#include "velmora/_version.h"

namespace velmora {

QString get_versions() { return QStringLiteral(VELMORA_VERSION); }

} // namespace velmora
