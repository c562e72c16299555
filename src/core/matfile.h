#pragma once
// A check of the level-5 MAT-files the MATLAB writers leave. matio reports no failed
// write (a full disk gives a file cut short, with every call returning success), so a
// writer checks its file before putting it in place.
#include <QString>

namespace velmora {

// True when the file at path is a level-5 MAT-file that ends exactly where its last
// element ends and holds variables top-level elements (compressed or not).
bool isWholeMatFile(const QString &path, qsizetype variables);

// Why a MAT-file at path came out cut short, for the message: the system's words for
// error (errno after the writing, cleared before it) when it is one a write gives, else
// for a full file system when the folder has no room left, else that it is incomplete.
QString matWriteFailure(const QString &path, int error);

} // namespace velmora
