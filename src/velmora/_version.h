#pragma once
#include <QString>

namespace velmora {

// The running program's version text, e.g. "0.1.0".
QString get_versions();

} // namespace velmora
