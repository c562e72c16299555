#pragma once
// Small helpers for numbered names and spreadsheet-style column names
// (velmora.utils.func).
//
// - split_string_by_number("Sheet12") is ("Sheet", 12): the text before the trailing run
//   of decimal digits and its value; a text that ends in no digit comes back whole with
//   no number. Any Unicode decimal digit counts, and one final line feed after the
//   digits is passed over, as Python's "\d+$" does.
// - nextname("Sheet9") is "Sheet10": the trailing number plus one, or "0" appended to a
//   name that ends in no digit. It does not look at names in use.
// - iter_all_strings(num): the first num column letters A, B, ..., Z, AA, ... made
//   lazily; the data sheet's own sequence, shared here.
#include "velmora/utils/vlmbase/vlmarray.h"

#include <QString>

#include <optional>
#include <utility>

namespace velmora::func {

using velmora::iter_all_strings;

// (text before the trailing number, its value), or (text, nothing). ValueError when
// the number does not fit in 64 bits.
std::pair<QString, std::optional<qint64>> split_string_by_number(const QString &string);

// The next name of the numbered series name belongs to; works on the digits
// themselves, so numbers of any length count on.
QString nextname(const QString &name = QStringLiteral("test"));

} // namespace velmora::func
