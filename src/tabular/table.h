#pragma once
// Tables from text and from worksheet cells, as frames.
//
// Text tables follow the import wizard's options: a column separator (tab, runs of
// white space, or a literal text), a row separator (end of line in any of its three
// forms, or a literal text), lines to skip at the start and at the end, the header
// line, a comment character and transposition. Fields may be quoted with '"' (a
// doubled quote inside stands for one). Columns are typed as pandas' read_csv types
// them: int64, float64 (also when a number column has missing entries), bool, and
// object texts otherwise; pandas' default missing-value texts ("", "NA", "NaN",
// "null", "#N/A", ...) are missing values.
//
// Worksheet cells become a frame as pandas' read_excel makes one with na_filter
// and keep_default_na off: the first row gives the column names (blank rows before
// and between the cells are rows like the others; trailing ones go), empty cells are
// empty texts, a column of numbers (numeric texts included) is int64 or
// float64, a column of booleans (or their texts) bool, a column of dates
// datetime64[ns], and anything mixed an object column of the cells as they are.
#include "frame/dataframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::tabular {

struct TextOptions {
    enum class ColumnSeparator { Tab, Whitespace, Other };
    ColumnSeparator columnSeparator = ColumnSeparator::Other;
    QString otherColumn = QStringLiteral(",");
    bool rowEndOfLine = true;                  // false: otherRow ends a row
    QString otherRow = QStringLiteral(";");
    int skipRows = 0;                          // lines dropped at the start
    int skipFooter = 0;                        // lines dropped at the end
    std::optional<int> header = 0;             // the header line among the remaining ones; none: no header
    QString comment = QStringLiteral("#");     // empty: no comments
    bool transpose = false;
};

// Text of a file's bytes: UTF-8 or UTF-16 by their byte-order mark, else UTF-8 when
// the bytes are valid UTF-8, else Latin-1.
QString decodeText(const QByteArray &bytes);

// The table of a text. ValueError for options that make no sense (an empty
// separator, negative counts) and for a line with more fields than the header.
// Column names are always texts (numbered "0", "1", ... without a header).
frame::DataFrame parseText(const QString &text, const TextOptions &options);
// The same from a file (IOError when it cannot be read).
frame::DataFrame readTextFile(const QString &path, const TextOptions &options);

namespace detail {
// parseText of UTF-8 bytes, each thread given at least `chunkBytes` of them (tests
// use small shares to put share edges where they want them). With `own` the bytes
// are read from a copy of the reader's own, whose pages it gives back as it goes and
// has put back when it reads a column again, as it does with a file's bytes.
frame::DataFrame parseUtf8(QByteArrayView utf8, const TextOptions &options, std::size_t chunkBytes, bool own = false);
// Where a read of a file has come when readTextFile calls `at` (tests change the file
// there): every row found; the pass over the numbers done (the columns read again and
// the texts still to come).
enum class ReadStep { RowsFound, NumbersRead };
// readTextFile with shares of at least `chunkBytes`, calling `at` (may be empty).
frame::DataFrame readTextFile(const QString &path, const TextOptions &options, std::size_t chunkBytes,
                              const std::function<void(ReadStep)> &at);
} // namespace detail
// readTextFile calling `at` at the steps of the read (a caller on another thread stops
// the read there by throwing).
frame::DataFrame readTextFile(const QString &path, const TextOptions &options,
                              const std::function<void(detail::ReadStep)> &at);

// One worksheet's cells, row by row: None for an empty cell, numbers, texts,
// booleans, timestamps, and NaN for an error cell.
using CellRows = std::vector<std::vector<frame::Scalar>>;
frame::DataFrame sheetFrame(CellRows rows);

// pandas' names for header cells: "Unnamed: i" for empty ones, "name.1", "name.2"
// for repeats, skipping names the header already holds ("a", "a", "a.1" give "a",
// "a.2", "a.1"); the given names are numbered before the unnamed ones.
std::vector<frame::Scalar> dedupNames(std::vector<frame::Scalar> names);

} // namespace velmora::tabular
