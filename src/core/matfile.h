#pragma once
// A check of the level-5 MAT-files the MATLAB writers leave. matio reports no failed
// write (a full disk gives a file cut short, with every call returning success), so a
// writer checks its file before putting it in place.
#include <QString>

namespace velmora {

// True when the file at path is a level-5 MAT-file that ends exactly where its last
// element ends and holds variables top-level elements (compressed or not).
bool isWholeMatFile(const QString &path, qsizetype variables);

} // namespace velmora
