#pragma once
// Readers of the entries of an element record, for the distribution elements: each
// raises KeyError for a missing entry and TypeError or ValueError naming the entry for
// a value the drawing cannot take, so a record from a damaged figure file or an
// editor fails before it reaches the engine. Sizes (widths, font sizes, paddings) are
// held to 0..1000 points so that a crafted file cannot make drawing crawl.
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::vlmfig::recordkit {

const Record &part(const Record &r, const QString &key);
double number(const Record &r, const QString &key);
double size(const Record &r, const QString &key);
QString text(const Record &r, const QString &key);
bool flag(const Record &r, const QString &key);
// A colour the engine takes (any of its forms); the value itself.
const Value &color(const Record &r, const QString &key);
// A list of colours; at least `count` of them.
List colors(const Record &r, const QString &key, size_t count);
// A list of texts; at least `count` of them.
QStringList texts(const Record &r, const QString &key, size_t count);
// A list of numbers; at least `count` of them.
std::vector<double> numbers(const Record &r, const QString &key, size_t count);
// A printf number format the engine can apply ("%g", "%.2f"); refuses the others.
QString format(const Record &r, const QString &key);

// Whether two values are the same, kinds included (1 and 1.0 differ, a list and an
// array differ), records compared key by key whatever their order.
bool same(const Value &a, const Value &b);

// The colour as the records write it: "#rrggbbaa".
QString hex(const Value &color);

} // namespace velmora::vlmfig::recordkit
