#pragma once
// Text operations on columns (pandas' .str accessor and the regular-expression
// replacement of DataFrame.replace), with Python's regular expressions (module re) on
// QRegularExpression.
#include "frame/dataframe.h"

#include <QRegularExpression>
#include <QString>

namespace velmora::frame {

// A Python regular expression (re.compile(pattern, flags)) as a QRegularExpression:
// Unicode classes as Python has them, \Z read as Python's end of text.
// ValueError "invalid regular expression '<pattern>': <reason>" when it does not compile.
QRegularExpression pythonRegex(const QString &pattern, bool caseSensitive = true);

// re.sub(rx, repl, text): every match replaced by the template repl, where \1 .. \99,
// \g<1> and \g<name> stand for groups (a group that did not take part is empty) and
// \n, \t, \\ ... are Python's escapes. ValueError for an invalid group reference or a
// bad escape.
QString pythonSub(const QRegularExpression &rx, const QString &repl, const QString &text);

// Series.str.split(pat, expand=True): one column per piece (labelled 0, 1, ...), as many
// as the value with the most pieces yields; a one-character pattern is taken
// literally, a longer one as a regular expression (whose groups are pieces too, as in
// re.split). A value with fewer pieces is padded with None; a cell that holds no text
// gives NaN and then None. The pieces are object columns with the column's row labels.
// TypeError "Can only use .str accessor with string values!" for a column that is not
// of object type, ValueError for an empty or invalid pattern.
DataFrame str_split(const Series &s, const QString &pat);

// Series.str.startswith(pat), .endswith(pat), .contains(pat, case=caseSensitive,
// regex=True): one truth value per cell, NaN for a cell that holds no text (an object
// column then, else a bool column). TypeError as for str_split.
ColumnPtr str_startswith(const Column &c, const QString &pat);
ColumnPtr str_endswith(const Column &c, const QString &pat);
ColumnPtr str_contains(const Column &c, const QString &pat, bool caseSensitive);

// DataFrame.replace(to_replace=pattern, value=repl, regex=True) on one column: each text
// cell becomes pythonSub(rx, repl, cell); other cells and non-object columns stay.
ColumnPtr replace_regex(const ColumnPtr &c, const QRegularExpression &rx, const QString &repl);
// DataFrame.replace(to_replace, value) on one column: every cell equal to to_replace
// becomes value (upcasting the column when it cannot hold it).
ColumnPtr replace_value(const ColumnPtr &c, const Scalar &to_replace, const Scalar &value);

} // namespace velmora::frame
