#pragma once
// JSON text of Values. Writing keeps what JSON alone would lose:
// - a double always carries a decimal point or an exponent ("1.0"), an int never does,
//   so int versus double survives a round trip;
// - NaN and infinities are written NaN, Infinity, -Infinity (what Python's json module
//   writes and reads);
// - a numeric array is {"__ndarray__": [...]}; lists are arrays, records objects.
// Reading accepts exactly that, with a nesting limit; a malformed text raises
// FormatError naming the offset.
#include "core/record.h"

#include <QByteArray>
#include <QString>

namespace velmora::json {

QByteArray write(const Value &v);          // compact UTF-8
QString writeText(const Value &v);
Value read(const QByteArray &utf8);
Value read(const QString &text);
// Reads an object; FormatError when the text holds another kind of value.
Record readRecord(const QByteArray &utf8);

} // namespace velmora::json
