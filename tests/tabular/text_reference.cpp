// The text reader as it was before it tokenized the bytes in place: one character at a
// time over the decoded text. Kept here as the reference the faster reader is compared
// with on texts made to hit its chunk edges.
#include "text_reference.h"

#include "core/errors.h"
#include "core/pyformat.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::tabular::reference {

using frame::Column;
using frame::ColumnPtr;
using frame::Scalar;

namespace {

// pandas' default missing-value texts of read_csv.
const QSet<QString> &naTexts()
{
    // The lookup is exact, so case and surrounding blanks count: "NA" is missing, " NA" is not.
    static const QSet<QString> s = {QString(), "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan",
                                    "1.#IND", "1.#QNAN", "<NA>", "N/A", "NA", "NULL", "NaN", "n/a", "nan", "null"};
    return s;
}

// Blanks are not trimmed here, unlike in the number parsers below: " True" is text while " 1" is
// still an integer.
bool trueText(const QString &s) { return s == QLatin1String("True") || s == QLatin1String("TRUE") || s == QLatin1String("true"); }
bool falseText(const QString &s) { return s == QLatin1String("False") || s == QLatin1String("FALSE") || s == QLatin1String("false"); }

// A whole integer text (sign, digits, blanks around) in the int64 range.
bool parseInt(QStringView t, std::int64_t &out)
{
    t = t.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    // A sign with nothing after it is no number; without this test the digit loop would have
    // nothing to refuse.
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
    // The digits are already checked, so this conversion adds the range test.
    // "9223372036854775808" has digits alone but is one past the int64 maximum: it fails here and
    // the caller tries it as a float.
    bool ok = false;
    out = t.toLongLong(&ok);
    return ok;
}

// A decimal or scientific number, "inf", "-inf", "infinity"; never "nan" (a missing
// value where missing texts count, a text where they do not).
bool parseFloat(QStringView t, double &out)
{
    // A text with "nan" anywhere in it, in any case, is refused before the conversion, so a
    // spelling outside naTexts() such as "NAN" makes its column text.
    const QStringView s = t.trimmed();
    if (s.isEmpty() || s.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    out = parsePyFloat(s, &ok);
    return ok;
}

// ---- text tokenising --------------------------------------------------------------

struct Record {
    QStringList fields;
    // Counts the rows the tokenizer yields, so a quoted field that spans several line ends still
    // counts as one.
    int line = 0;   // 1-based number of the row in the file
    bool quoted = false;    // a field of the row was quoted
    bool comment = false;   // the row holds a comment
    bool open = false;      // the text ended inside a quoted field of the row
};

// Holds references to the text and the options, so both must outlive it. The work is one pass in
// rows(), with the state of the current row in local variables.
class Tokenizer {
public:
    Tokenizer(const QString &text, const TextOptions &o) : t_(text), o_(o) {}

    // Every row of the text, blank and comment-only rows included (as empty rows).
    std::vector<Record> rows()
    {
        std::vector<Record> out;
        const qsizetype n = t_.size();
        qsizetype i = 0;
        int line = 0;
        while (i < n) {
            Record r;
            r.line = ++line;
            QString field;
            bool quoted = false, inQuotes = false, fieldStarted = false, comment = false;
            // Closes the current field and resets the per-field state. The quoted flag goes into
            // the record first, since blank() needs it after the field itself is done.
            auto endField = [&] {
                r.quoted = r.quoted || quoted;
                r.fields << field;
                field.clear();
                quoted = false;
                fieldStarted = false;
            };
            bool rowEnded = false;
            while (i < n) {
                const QChar c = t_[i];
                // Quotes come before all other tests: inside them separators, row ends and comment
                // characters are plain data. A doubled quote stands for one, so "a""b" gives a"b.
                if (inQuotes) {
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && t_[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        // fieldStarted stays true after the closing quote, so what follows joins
                        // the same field: "a"b gives ab, and a further quote there is an ordinary
                        // character.
                        inQuotes = false;
                        ++i;
                        continue;
                    }
                    field += c;
                    ++i;
                    continue;
                }
                // Tested before the comment state, so that a comment stops at the end of its row
                // instead of swallowing the rest of the text.
                const qsizetype rowEnd = rowEndAt(i);
                if (rowEnd > 0) {
                    i += rowEnd;
                    rowEnded = true;
                    break;
                }
                if (comment) {
                    ++i;
                    continue;
                }
                if (!o_.comment.isEmpty() && c == o_.comment[0]) {
                    comment = r.comment = true;
                    ++i;
                    continue;
                }
                if (o_.columnSeparator == TextOptions::ColumnSeparator::Whitespace) {
                    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                        // A run of blanks and tabs is one separator. A field is closed only if one
                        // was begun, so leading blanks make no empty field, while a quoted empty
                        // field still counts.
                        while (i < n && (t_[i] == QLatin1Char(' ') || t_[i] == QLatin1Char('\t')))
                            ++i;
                        if (fieldStarted || quoted)
                            endField();
                        continue;
                    }
                } else {
                    const QString &sep = separator();
                    if (t_.mid(i, sep.size()) == sep) {
                        // Closes the field even when nothing was read for it: with a comma as
                        // separator, "a,,b" gives three fields, the middle one empty.
                        endField();
                        i += sep.size();
                        continue;
                    }
                }
                // A quote opens a quoted field only as its first character; in ab"c it is kept as
                // it stands.
                if (c == QLatin1Char('"') && !fieldStarted) {
                    inQuotes = true;
                    quoted = true;
                    fieldStarted = true;
                    ++i;
                    continue;
                }
                field += c;
                fieldStarted = true;
                ++i;
            }
            (void)rowEnded;
            // The inner loop leaves a row while outside quotes, or at the end of the text. So open
            // can be true for the last record alone, which is why the caller looks just at back().
            r.open = inQuotes;
            if (o_.columnSeparator == TextOptions::ColumnSeparator::Whitespace) {
                if (fieldStarted || quoted)
                    endField();
            } else if (fieldStarted || quoted || !r.fields.isEmpty()) {
                // The last field has no separator behind it. "a," ends with an empty second field
                // because the row already has one, whereas an empty line keeps no fields at all.
                endField();
            }
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    const QString &separator() const
    {
        static const QString tab = QStringLiteral("\t");
        return o_.columnSeparator == TextOptions::ColumnSeparator::Tab ? tab : o_.otherColumn;
    }
    // Length of the row separator at i, or 0.
    qsizetype rowEndAt(qsizetype i) const
    {
        if (o_.rowEndOfLine) {
            // CR LF counts as one row end of length 2; taken singly, the pair would add an empty
            // row after every line.
            if (t_[i] == QLatin1Char('\r'))
                return (i + 1 < t_.size() && t_[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            return t_[i] == QLatin1Char('\n') ? 1 : 0;
        }
        // A literal row separator; line ends then only end rows when they are the separator.
        return t_.mid(i, o_.otherRow.size()) == o_.otherRow ? o_.otherRow.size() : 0;
    }

    const QString &t_;
    const TextOptions &o_;
};

// pandas' C parser skips lines without a field and lines of blanks and tabs alone.
bool blank(const Record &r)
{
    if (r.fields.isEmpty())
        return true;
    // A row holding just "" is kept because it was quoted. A comment-only row without a field was
    // already dropped above, but blanks before a comment keep the row when they formed a field.
    if (r.fields.size() > 1 || r.quoted || r.comment)
        return false;
    for (const QChar c : r.fields[0])
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

// pandas' C parser typing of one text column.
ColumnPtr typeTextColumn(const std::vector<QString> &cells, const std::vector<bool> &present)
{
    const size_t n = cells.size();
    std::vector<bool> na(n);
    bool anyNa = false, allNa = true;
    for (size_t i = 0; i < n; ++i) {
        // A cell is missing when its row was too short to reach it or when its text is in the
        // list. Whether it was quoted is not known here, so a quoted "NA" is missing too.
        na[i] = !present[i] || naTexts().contains(cells[i]);
        anyNa = anyNa || na[i];
        allNa = allNa && na[i];
    }
    if (allNa && n == 0)   // as read_csv gives a header alone
        return Column::empty(frame::DType::Object);
    if (allNa)
        return Column::float64(std::vector<double>(n, std::numeric_limits<double>::quiet_NaN()));
    // The column starts as a candidate for all three types, and each non-missing cell can only
    // rule types out. The loop stops once none is left, and the column is then text.
    bool ints = true, floats = true, bools = true;
    std::vector<std::int64_t> iv(n);
    std::vector<double> fv(n, std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < n && (ints || floats || bools); ++i) {
        if (na[i])
            continue;
        std::int64_t x;
        double d;
        if (ints && parseInt(cells[i], x)) {
            // The float is stored along with the integer because a later cell may still end the
            // integer reading: for "1", "2.5" the second cell clears ints, and fv already holds
            // 1.0 for the first.
            iv[i] = x;
            // A column that is no integer column is read as floats: "-0" is -0.0.
            fv[i] = x == 0 && cells[i].contains(u'-') ? -0.0 : double(x);
        } else {
            ints = false;
            if (floats && parseFloat(cells[i], d))
                fv[i] = d;
            else
                floats = false;
        }
        if (bools && !trueText(cells[i]) && !falseText(cells[i]))
            bools = false;
    }
    if (ints && !anyNa)
        return Column::int64(std::move(iv));
    if (ints || floats) {
        // Overwrites the floats from the integers, which drops the sign of zero: "-0" beside a
        // missing cell becomes 0.0, while beside "2.5" it stays -0.0.
        if (ints)   // integers with missing entries
            for (size_t i = 0; i < n; ++i)
                if (!na[i])
                    fv[i] = double(iv[i]);
        return Column::float64(std::move(fv));
    }
    if (bools && !anyNa) {
        std::vector<std::uint8_t> bv(n);
        for (size_t i = 0; i < n; ++i)
            bv[i] = trueText(cells[i]);
        return Column::boolean(std::move(bv));
    }
    if (bools) {   // truth values among missing ones: objects
        std::vector<Scalar> ov(n);
        for (size_t i = 0; i < n; ++i)
            ov[i] = na[i] ? Scalar::nan() : Scalar(trueText(cells[i]));
        return Column::object(std::move(ov));
    }
    // Text cells keep their original characters, blanks included, and numbers among them stay
    // text: "1", "x" gives two strings.
    std::vector<Scalar> ov(n);
    for (size_t i = 0; i < n; ++i)
        ov[i] = na[i] ? Scalar::nan() : Scalar(cells[i]);
    return Column::object(std::move(ov));
}

// Row i becomes the column named by the number i, and the old column names become the index.
frame::DataFrame transposed(const frame::DataFrame &df)
{
    const std::int64_t rows = df.rows(), cols = df.cols();
    std::vector<frame::DType> types = {};
    // Cells pass through object columns; they are cast back only if all source columns share one
    // dtype. An int64 and a float64 column together therefore give object columns.
    bool same = cols > 0;
    for (std::int64_t j = 0; j < cols; ++j)
        same = same && df.dtypeAt(j) == df.dtypeAt(0);
    std::vector<std::pair<Scalar, frame::ColumnInput>> out;
    for (std::int64_t i = 0; i < rows; ++i) {
        std::vector<Scalar> cells;
        cells.reserve(size_t(cols));
        for (std::int64_t j = 0; j < cols; ++j)
            cells.push_back(df.iat(i, j));
        ColumnPtr c = Column::object(cells);
        if (same)
            c = c->astype(df.dtypeAt(0));
        out.emplace_back(Scalar(QString::number(i)), frame::ColumnInput(c));
    }
    return frame::DataFrame::fromColumns(out, frame::Index(df.columns().toList()));
}

} // namespace

frame::DataFrame referenceParseText(const QString &text, const TextOptions &o)
{
    // An empty separator would match at every position without advancing, and the tokenizer's loop
    // would not end.
    if (o.columnSeparator == TextOptions::ColumnSeparator::Other && o.otherColumn.isEmpty())
        throw ValueError(QStringLiteral("the column separator is empty"));
    if (!o.rowEndOfLine && o.otherRow.isEmpty())
        throw ValueError(QStringLiteral("the row separator is empty"));
    if (o.skipRows < 0 || o.skipFooter < 0 || (o.header && *o.header < 0))
        throw ValueError(QStringLiteral("skipRow, skipFooter and header must not be negative"));
    std::vector<Record> all = Tokenizer(text, o).rows();
    // An unclosed quote is an error only if its row survives skipRows. The row number in the
    // message counts from 0, unlike Record::line.
    if (all.size() > size_t(o.skipRows) && all.back().open)
        throw ValueError(QStringLiteral("Error tokenizing data. EOF inside string starting at row %1").arg(all.size() - 1));
    // Lines skipped at the start count every line; blank lines go afterwards.
    std::vector<Record> rows;
    // The start is clamped, so skipping more rows than there are leaves an empty list. Rows are
    // moved out, so all must not be read afterwards.
    for (size_t i = size_t(std::min<qsizetype>(o.skipRows, qsizetype(all.size()))); i < all.size(); ++i)
        if (!blank(all[i]))
            rows.push_back(std::move(all[i]));
    // The footer counts rows left after blank ones are gone; the min keeps the unsigned
    // subtraction from wrapping.
    rows.resize(rows.size() - std::min(rows.size(), size_t(o.skipFooter)));

    std::vector<Scalar> names;
    size_t first = 0;
    if (o.header) {
        // The header number indexes the remaining non-blank rows. With header 1, row 0 is dropped,
        // row 1 gives the names and data starts at row 2.
        if (size_t(*o.header) >= rows.size()) {
            if (rows.empty() && *o.header == 0)
                throw ValueError(QStringLiteral("No columns to parse from file"));
            throw ValueError(QStringLiteral("header line %1 is past the end of the table").arg(*o.header));
        }
        for (const QString &f : rows[size_t(*o.header)].fields)
            names.emplace_back(f);
        first = size_t(*o.header) + 1;
    } else {
        if (rows.empty())
            throw ValueError(QStringLiteral("No columns to parse from file"));
        // Without a header the first row fixes the width and is still read as data, since first
        // stays 0.
        for (qsizetype j = 0; j < rows[0].fields.size(); ++j)
            names.emplace_back(QString::number(j));
    }
    names = dedupNames(std::move(names));
    const size_t ncols = names.size();
    const size_t nrows = rows.size() - first;
    // Stored by column, because typing needs all cells of a column at once. Cells a short row does
    // not reach keep present false and end up missing.
    std::vector<std::vector<QString>> cells(ncols, std::vector<QString>(nrows));
    std::vector<std::vector<bool>> present(ncols, std::vector<bool>(nrows, false));
    for (size_t r = 0; r < nrows; ++r) {
        const Record &rec = rows[first + r];
        // A row longer than the names is an error. The line reported was set before skipping and
        // blank removal, so it still counts those rows.
        if (size_t(rec.fields.size()) > ncols)
            throw ValueError(QStringLiteral("Error tokenizing data. Expected %1 fields in line %2, saw %3")
                                 .arg(ncols).arg(rec.line).arg(rec.fields.size()));
        for (qsizetype j = 0; j < rec.fields.size(); ++j) {
            cells[size_t(j)][r] = rec.fields[j];
            present[size_t(j)][r] = true;
        }
    }
    std::vector<std::pair<Scalar, frame::ColumnInput>> columns;
    for (size_t j = 0; j < ncols; ++j)
        columns.emplace_back(Scalar(names[j].str()), frame::ColumnInput(typeTextColumn(cells[j], present[j])));
    frame::DataFrame df = frame::DataFrame::fromColumns(columns);
    // Done after typing, so types are decided on the columns as they stand in the text.
    if (o.transpose)
        df = transposed(df);
    return df;
}

} // namespace velmora::tabular::reference
