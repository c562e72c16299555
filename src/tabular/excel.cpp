/*
 * Reads Excel workbooks into rows of scalars and converts their dates and numbers. openWorkbook
 * picks a reader by a file's first bytes. The .xlsx reader opens the zip archive in memory and,
 * during construction, follows the relationship parts to the sheet list, date system, shared
 * strings and cell styles. A request for a sheet then parses that sheet's XML afresh and uses
 * those tables to turn cells into text, numbers, truth values, dates or durations. Serial dates
 * and ISO date texts meet in dateCell, which decides between a timestamp and text.
 */
#include "tabular/excel.h"
#include "tabular/xlscells.h"
#include "tabular/zipmember.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "frame/datetime.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <limits>
#include <map>

namespace velmora::tabular {

// Declared ahead because readCell needs it for cells of type d, while the definition follows after
// the class.
frame::Scalar isoDate(const QString &text);

namespace {

using frame::Scalar;

constexpr std::int64_t kNsPerDay = 86400LL * 1000000000LL;
// Days from 1899-12-30 (the 1900 date system's day 0) to 1970-01-01.
constexpr std::int64_t kDays1900 = 25569;
// Days from 1904-01-01 to 1970-01-01.
constexpr std::int64_t kDays1904 = 24107;
// Excel's limits of a worksheet.
constexpr std::int64_t kMaxRows = 1048576;
constexpr std::int64_t kMaxCols = 16384;

// The archive is opened read-only, so zip_discard closes it without trying to write anything back.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};

// "AB12" -> (row 11, column 27 - 1); false for another form.
bool parseRef(QStringView r, std::int64_t &row, std::int64_t &col)
{
    // For AB12, A makes c 1 and B makes it 1 * 26 + 2 = 28, so col becomes 27, and 12 makes row
    // 11. Both outputs are written only on success.
    qsizetype i = 0;
    std::int64_t c = 0;
    while (i < r.size() && r[i].isLetter() && r[i].unicode() < 128) {
        c = c * 26 + (r[i].toUpper().unicode() - 'A' + 1);
        // Checked inside the loop so that a long run of letters cannot overflow c.
        if (c > kMaxCols)
            return false;
        ++i;
    }
    if (i == 0 || i == r.size())
        return false;
    bool ok = false;
    const std::int64_t rr = r.mid(i).toLongLong(&ok);
    if (!ok || rr < 1 || rr > kMaxRows)
        return false;
    row = rr - 1;
    col = c - 1;
    return true;
}

// The constructor fills all tables and nothing changes them later, so sheet() can be called
// repeatedly and in any order. names_ and paths_ run in parallel: one index serves both.
class XlsxBook final : public Workbook {
public:
    explicit XlsxBook(const QByteArray &bytes) : buffer_(bytes)
    {
        zip_error_t err;
        zip_error_init(&err);
        // The 0 tells libzip not to free the bytes. It reads straight from buffer_, which must
        // stay unchanged while the archive is open.
        zip_source_t *src = zip_source_buffer_create(buffer_.constData(), zip_uint64_t(buffer_.size()), 0, &err);
        if (!src)
            throw FormatError(QStringLiteral("cannot read the workbook"));
        zip_.reset(zip_open_from_source(src, ZIP_RDONLY, &err));
        if (!zip_) {
            // A successful open takes over src, but after a failed one it still belongs to the
            // caller.
            zip_source_free(src);
            zip_error_fini(&err);
            throw FormatError(QStringLiteral("File is not a zip file"));
        }
        zip_error_fini(&err);
        load();
    }

    QStringList sheetNames() const override { return names_; }

    CellRows sheet(int index) const override
    {
        if (index < 0 || index >= paths_.size())
            throw IndexError(QStringLiteral("worksheet index %1 out of range").arg(index));
        return readSheet(paths_[index]);
    }

private:
    // A whole entry, or nothing when the archive has no such entry.
    std::optional<QByteArray> entry(const QString &name) const
    {
        // Case is ignored, so a part stored as xl/SharedStrings.xml is found under
        // xl/sharedStrings.xml as well.
        const zip_int64_t idx = zip_name_locate(zip_.get(), name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0)
            return std::nullopt;
        return readIndex(zip_uint64_t(idx), name);
    }

    QByteArray readIndex(zip_uint64_t idx, const QString &name) const
    {
        return readZipMember(zip_.get(), idx, name, QStringLiteral("workbook part"), true);
    }

    static QString resolve(const QString &base, const QString &target)
    {
        QString t = target;
        if (t.startsWith(QLatin1Char('/')))
            return t.mid(1);
        QStringList parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &p : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (p == QLatin1String(".."))
            {
                if (!parts.isEmpty())
                    parts.removeLast();
            } else if (p != QLatin1String(".")) {
                parts << p;
            }
        }
        return parts.join(QLatin1Char('/'));
    }

    // Relationship id -> (type, target) of a .rels part.
    static QHash<QString, std::pair<QString, QString>> relations(const QByteArray &xml)
    {
        QHash<QString, std::pair<QString, QString>> out;
        QXmlStreamReader r(xml);
        // atEnd() is also true after a parse error, so the loop ends on broken XML and hasError()
        // has to be asked afterwards. The other parsing loops here rely on the same.
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
                const auto a = r.attributes();
                out.insert(a.value(QLatin1String("Id")).toString(),
                           {a.value(QLatin1String("Type")).toString(), a.value(QLatin1String("Target")).toString()});
            }
        }
        if (r.hasError())
            throw FormatError(QStringLiteral("broken workbook relationships: %1").arg(r.errorString()));
        return out;
    }

    void load()
    {
        QString workbookPath = QStringLiteral("xl/workbook.xml");
        if (auto rootRels = entry(QStringLiteral("_rels/.rels"))) {
            // Iterating a QHash gives its values, here the (type, target) pairs. Types are
            // compared by their ending because the URI in front differs between the strict and
            // transitional forms of the format.
            for (const auto &[type, target] : relations(*rootRels))
                if (type.endsWith(QLatin1String("/officeDocument")))
                    workbookPath = resolve(QString(), target);
        }
        const auto wb = entry(workbookPath);
        if (!wb)
            throw FormatError(QStringLiteral("the workbook has no %1").arg(workbookPath));
        // xl/workbook.xml gives the directory xl and the relationships part
        // xl/_rels/workbook.xml.rels. A workbook at the archive's root has an empty directory, and
        // its path must then start with _rels/ and no slash.
        const QString dir = workbookPath.section(QLatin1Char('/'), 0, -2);
        const QString relsPath = (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") +
                                 workbookPath.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
        QHash<QString, std::pair<QString, QString>> rels;
        if (auto r = entry(relsPath))
            rels = relations(*r);

        QXmlStreamReader r(*wb);
        QStringList ids;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("workbookPr")) {
                const auto v = a.value(QLatin1String("date1904"));
                date1904_ = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (r.name() == QLatin1String("sheet")) {
                names_ << a.value(QLatin1String("name")).toString();
                QString id;
                // name() is the attribute's local name, so r:id is found whatever its prefix, and
                // sheetId is not mistaken for it. A sheet without one still adds an empty id,
                // which keeps ids parallel to names_.
                for (const auto &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        id = attr.value().toString();
                ids << id;
            }
        }
        if (r.hasError())
            throw FormatError(QStringLiteral("broken workbook part: %1").arg(r.errorString()));
        // Chart sheets hold no cells and are no worksheets of the workbook, as openpyxl
        // lists them (one used to come in as an empty worksheet, which ends an import
        // with nothing).
        QStringList worksheets;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto it = rels.constFind(ids[i]);
            if (it != rels.constEnd() && it->first.endsWith(QLatin1String("/chartsheet")))
                continue;
            worksheets << names_[i];
            // A sheet without a relationship stays listed with an empty path. Opening the workbook
            // still succeeds, and readSheet throws once that sheet is asked for.
            paths_ << (it == rels.constEnd() ? QString() : resolve(dir, it->second));
        }
        names_ = worksheets;
        QString sharedPath = resolve(dir, QStringLiteral("sharedStrings.xml"));
        QString stylesPath = resolve(dir, QStringLiteral("styles.xml"));
        // The relationships override the usual names set above. Either part may be missing: a
        // workbook without text cells, for one, needs no shared strings.
        for (const auto &[type, target] : rels) {
            if (type.endsWith(QLatin1String("/sharedStrings")))
                sharedPath = resolve(dir, target);
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = resolve(dir, target);
        }
        if (auto s = entry(sharedPath))
            readSharedStrings(*s);
        if (auto s = entry(stylesPath))
            readStyles(*s);
    }

    // The text of an <si> or <is> element: its <t> parts, phonetic runs left out.
    static QString richText(QXmlStreamReader &r)
    {
        // The reader stands on the opening <si> or <is>, and its name tells where to stop. Two
        // runs with the texts ab and cd give abcd, while a <t> within <rPh> adds nothing. On
        // return the closing tag has been consumed.
        QString out;
        const QString end = r.name().toString();
        int phonetic = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (r.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (r.name() == QLatin1String("t") && !phonetic)
                    out += r.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (r.isEndElement()) {
                if (r.name() == QLatin1String("rPh"))
                    --phonetic;
                else if (r.name() == end)
                    break;
            }
        }
        return out;
    }

    void readSharedStrings(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            // Cells refer to these strings by position, so an empty <si> must be appended too, or
            // later indexes would shift.
            if (r.isStartElement() && r.name() == QLatin1String("si"))
                shared_ << richText(r);
        }
        if (r.hasError())
            throw FormatError(QStringLiteral("broken shared strings: %1").arg(r.errorString()));
    }

    void readStyles(const QByteArray &xml)
    {
        QHash<int, QString> custom;
        QXmlStreamReader r(xml);
        // <xf> elements also occur in cellStyleXfs. A cell's s attribute counts only those within
        // cellXfs, so the others must not add entries.
        bool inCellXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                const auto a = r.attributes();
                if (r.name() == QLatin1String("numFmt")) {
                    custom.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                } else if (r.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && r.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    // A format defined in the workbook goes before a built-in one of the same id.
                    // This lookup relies on the numFmt elements preceding cellXfs, as the format's
                    // schema orders them. An unknown id gives an empty code and so a plain number.
                    // Both vectors grow together and share the style index.
                    const QString code = custom.contains(id) ? custom.value(id) : builtinFormat(id);
                    xfDate_.push_back(!code.isEmpty() && isDateFormat(code));
                    xfTimedelta_.push_back(!code.isEmpty() && isTimedeltaFormat(code));
                }
            } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        if (r.hasError())
            throw FormatError(QStringLiteral("broken styles: %1").arg(r.errorString()));
    }

    CellRows readSheet(const QString &path) const
    {
        if (path.isEmpty())
            throw FormatError(QStringLiteral("worksheet without a part"));
        const zip_int64_t idx = zip_name_locate(zip_.get(), path.toUtf8().constData(), ZIP_FL_NOCASE);
        if (idx < 0)
            throw FormatError(QStringLiteral("the workbook has no %1").arg(path));
        const QByteArray xml = readIndex(zip_uint64_t(idx), path);
        // Cells are gathered sparsely first, because their extent is known only at the end and
        // references may come in any order. A later cell with the same reference replaces the
        // earlier one.
        std::map<std::int64_t, std::map<std::int64_t, Scalar>> cells;
        std::int64_t cellCount = 0, maxRow = -1, maxCol = -1;
        QXmlStreamReader r(xml);
        std::int64_t row = -1, col = -1;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("row")) {
                const auto rv = r.attributes().value(QLatin1String("r"));
                bool ok = false;
                const std::int64_t n = rv.toLongLong(&ok);
                // A row without a usable number follows the one before it; the first then gets
                // index 0, as row starts at -1.
                row = ok && n >= 1 && n <= kMaxRows ? n - 1 : row + 1;
                if (row >= kMaxRows)
                    throw FormatError(QStringLiteral("worksheet row beyond Excel's last row"));
                col = -1;
            } else if (r.name() == QLatin1String("c")) {
                const auto a = r.attributes();
                // Without a reference a cell sits right of the previous one, so after C5 comes D5.
                // parseRef overwrites both values when there is a reference.
                std::int64_t cr = row < 0 ? 0 : row, cc = col + 1;
                const auto ref = a.value(QLatin1String("r"));
                if (!ref.isEmpty() && !parseRef(ref, cr, cc))
                    throw FormatError(QStringLiteral("bad cell reference %1").arg(ref.toString()));
                if (cc >= kMaxCols)
                    throw FormatError(QStringLiteral("worksheet column beyond Excel's last column"));
                row = std::max(row, cr);
                col = cc;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).toInt();
                Scalar v = readCell(r, type, style);
                // Empty cells, such as those with formatting only, still advance col but do not
                // widen the sheet.
                if (v.isNone())
                    continue;
                cells[cr][cc] = std::move(v);
                ++cellCount;
                maxRow = std::max(maxRow, cr);
                maxCol = std::max(maxCol, cc);
            }
        }
        if (r.hasError())
            throw FormatError(QStringLiteral("broken worksheet: %1").arg(r.errorString()));
        // Bounds the dense result before it is allocated. One cell in XFD1048576 would span
        // 1048576 * 16384, over 17 billion cells, against a limit of 100 * 1 + 1000000. A sheet
        // without cells gives a grid of 0 and an empty result.
        const std::int64_t grid = (maxRow + 1) * (maxCol + 1);
        if (grid > 100 * cellCount + 1000000)
            throw FormatError(QStringLiteral("worksheet cells spread over %1 x %2 cells").arg(maxRow + 1).arg(maxCol + 1));
        CellRows out(size_t(maxRow + 1));
        for (auto &[rr, rowCells] : cells) {
            auto &line = out[size_t(rr)];
            // Each row is only as wide as its own last cell. Cells in A1 and C3 give three rows of
            // widths 1, 0 and 3, so callers must not expect equal lengths.
            line.resize(size_t(rowCells.rbegin()->first + 1));
            for (auto &[cc, v] : rowCells)
                line[size_t(cc)] = std::move(v);
        }
        return out;
    }

    Scalar readCell(QXmlStreamReader &r, const QString &type, int style) const
    {
        QString value;
        bool haveValue = false;
        QString inlineText;
        bool haveInline = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (r.name() == QLatin1String("v")) {
                    value = r.readElementText();
                    haveValue = true;
                } else if (r.name() == QLatin1String("is")) {
                    inlineText = richText(r);
                    haveInline = true;
                } else {
                    // Skips the formula in <f>, among others; the cell's value is the stored
                    // result in <v>. Elements nested in a skipped one are never looked at.
                    r.skipCurrentElement();
                }
            } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
                break;
            }
        }
        if (type == QLatin1String("inlineStr"))
            return haveInline ? Scalar(inlineText) : Scalar();
        if (!haveValue)
            return Scalar();
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qsizetype i = value.toLongLong(&ok);
            // The index comes from the file, so it is checked before it reaches the list.
            if (!ok || i < 0 || i >= shared_.size())
                throw FormatError(QStringLiteral("shared string %1 does not exist").arg(value));
            return Scalar(shared_[i]);
        }
        if (type == QLatin1String("str"))
            return Scalar(value);
        if (type == QLatin1String("b"))
            return Scalar(value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true"));
        if (type == QLatin1String("e"))
            return Scalar::nan();
        if (type == QLatin1String("d"))
            return isoDate(value.trimmed());
        bool ok = false;
        const double d = parsePyFloat(value, &ok);
        if (!ok)
            return Scalar(value);
        // Serial dates are stored as plain numbers, and only the style tells them apart. A cell
        // without an s attribute has style 0, the first entry; a style beyond the table leaves a
        // number. The check on xfDate_ covers xfTimedelta_, which has the same length.
        if (style >= 0 && size_t(style) < xfDate_.size() && xfDate_[size_t(style)])
            return serialDate(d, date1904_, xfTimedelta_[size_t(style)]);
        return numberScalar(d);
    }

    // Must stay declared before zip_: members are destroyed in reverse order, so the archive
    // closes while its bytes still exist.
    QByteArray buffer_;
    std::unique_ptr<zip_t, ZipCloser> zip_;
    QStringList names_, paths_, shared_;
    std::vector<bool> xfDate_, xfTimedelta_;
    bool date1904_ = false;
};

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw openError(path);
    return f.readAll();
}

} // namespace

// Whether a number format shows dates or times (the first section, quoted literals
// and bracketed codes other than elapsed hours, minutes and seconds removed).
bool isDateFormat(const QString &code)
{
    // Without the removal, the d of [Red]0.00 would make a plain number a date. The lookahead
    // spares [h], [mm], [ss] and the like, which do mean time. The second pattern wants a
    // character other than a backslash before the letter, so an escaped \d is no day.
    static const QRegularExpression strip(QStringLiteral("\".*?\"|\\[(?!hh?\\]|mm?\\]|ss?\\])[^\\]]*\\]"));
    static const QRegularExpression date(QStringLiteral("[^\\\\][dmhysDMHYS]"));
    QString f = code.section(QLatin1Char(';'), 0, 0);
    f.remove(strip);
    return date.match(f).hasMatch();
}

bool isTimedeltaFormat(const QString &code)
{
    // A bracketed h, m or s anywhere in the first section is enough, as the rest of each
    // alternative is optional: [h]:mm:ss is a duration, h:mm:ss is not.
    static const QRegularExpression td(QStringLiteral("\\[hh?\\](:mm(:ss(\\.0*)?)?)?|\\[mm?\\](:ss(\\.0*)?)?|\\[ss?\\](\\.0*)?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return td.match(code.section(QLatin1Char(';'), 0, 0)).hasMatch();
}

QString builtinFormat(int id)
{
    // Workbooks use these ids without spelling out a format code. Only date and time formats are
    // listed; another id gives an empty string, which readStyles takes for no date.
    static const QHash<int, QString> formats = {
        {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"}, {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {45, "mm:ss"},
        {46, "[h]:mm:ss"}, {47, "mmss.0"}};
    return formats.value(id);
}

QString timeText(std::int64_t ms)
{
    // 3723004 ms gives 3723 s and a rest of 4, hence 01:02:03.004000. The fraction has six digits,
    // as Python prints microseconds, and is left out when zero. Hours do not wrap at 24.
    const std::int64_t s = ms / 1000, rest = ms % 1000;
    QString t = QStringLiteral("%1:%2:%3")
                    .arg(s / 3600, 2, 10, QLatin1Char('0'))
                    .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(s % 60, 2, 10, QLatin1Char('0'));
    if (rest)
        t += QStringLiteral(".%1").arg(rest * 1000, 6, 10, QLatin1Char('0'));
    return t;
}

// A date and time of day as a cell read_excel hands over: a timestamp, or, beyond the
// years a timestamp holds (1677 to 2262), the text Python's str() gives the date
// (pandas leaves such a date a datetime object, which no frame column holds; a
// timestamp of it used to wrap around, 9999-12-31 reading 1816-03-30); none past the
// year 9999, which Python's dates do not reach.
static std::optional<Scalar> dateCell(std::int64_t epochDays, std::int64_t msOfDay)
{
    // Rounding in serialDate can yield a full 86400000 ms, which has to count as midnight of the
    // next day.
    epochDays += msOfDay / 86400000;
    msOfDay %= 86400000;
    std::int64_t ns;
    // 9999-12-31 is day 2932896, about 2.5e20 ns and far past 64 bits, so the multiplication
    // reports overflow and the date becomes text. NaT is excluded because that value marks a
    // missing time.
    if (!__builtin_mul_overflow(epochDays, kNsPerDay, &ns) && !__builtin_add_overflow(ns, msOfDay * 1000000, &ns) &&
        ns != frame::NaT)
        return Scalar::timestamp(ns);
    int y, m, d;
    frame::civilFromDays(epochDays, y, m, d);
    if (y < 1 || y > 9999)
        return std::nullopt;
    return Scalar(QStringLiteral("%1-%2-%3 %4")
                      .arg(y, 4, 10, QLatin1Char('0'))
                      .arg(m, 2, 10, QLatin1Char('0'))
                      .arg(d, 2, 10, QLatin1Char('0'))
                      .arg(timeText(msOfDay)));
}

// A serial date as the cell value read_excel hands over.
Scalar serialDate(double value, bool date1904, bool timedelta)
{
    // The bound also keeps the conversions below in range: 3.0e6 days are about 2.6e14 ms, which
    // fits 64 bits easily.
    if (!std::isfinite(value) || std::abs(value) > 3.0e6)
        return Scalar(value);   // no date: keep the number
    // Elapsed time as a duration's text (kept: pandas 1.5 over xlrd, and over openpyxl
    // 3.0's read-only sheets, takes it for a date counted from 1900, so 30 hours read
    // 1900-01-01 06:00:00).
    if (timedelta) {
        // 1.25 gives 108000000 ms, so one day and 21600000 ms remain: 1 day, 06:00:00. Below one
        // day only the time is written.
        const std::int64_t ms = std::llround(value * 86400000.0);
        const std::int64_t days = ms / 86400000;
        const QString t = timeText(ms % 86400000);
        return Scalar(days ? QStringLiteral("%1 day%2, %3").arg(days).arg(std::abs(days) == 1 ? "" : "s", t) : t);
    }
    // Whole days and the fraction as openpyxl splits them, in .xls files too (kept: xlrd
    // counts a negative serial of the 1900 system from 1899-12-31, a day later; Excel
    // shows no date for one).
    double day = std::floor(value);
    const double fraction = value - day;
    const std::int64_t ms = std::llround(fraction * 86400000.0);
    // A serial below 1 is a time of day without a date: 0.5 reads 12:00:00. One that rounds up to
    // a full day goes on as a date.
    if (value >= 0 && value < 1 && ms < 86400000)
        return Scalar(timeText(ms));
    // Serial 59 becomes day 60, and 60 - 25569 = -25509 is 1900-02-28. Serial 61 needs no shift
    // and gives 1900-03-01.
    if (!date1904 && value > 0 && value < 60)
        day += 1;   // the 1900 system counts a 29 February 1900 that never was
    const std::int64_t epochDays = std::int64_t(day) - (date1904 ? kDays1904 : kDays1900);
    return dateCell(epochDays, ms).value_or(Scalar(value));
}

Scalar isoDate(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        return Scalar(text);
    // Keeps the date and clock reading and only relabels them as UTC, so 12:00+02:00 stays 12:00.
    // Otherwise a text without an offset would be read in the machine's own time zone.
    dt.setTimeZone(QTimeZone::utc());
    const std::int64_t ms = dt.toMSecsSinceEpoch();
    // Rounds down for times before 1970 as well: -1 ms gives day -1 and 86399999 ms, where plain
    // division would give day 0 and a negative time of day.
    const std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86400000 - 1) / 86400000);
    return dateCell(days, ms - days * 86400000).value_or(Scalar(text));
}

// A number as pandas gets it: integral values as integers.
Scalar numberScalar(double v)
{
    // The bound stays under the largest 64-bit integer, about 9.22e18, since casting a larger
    // double would be undefined. 3.0 becomes 3, while 2.5, NaN and infinities stay floating point.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9.2e18)
        return Scalar(std::int64_t(v));
    return Scalar(v);
}


std::unique_ptr<Workbook> openXlsxBuffer(const QByteArray &bytes) { return std::make_unique<XlsxBook>(bytes); }

std::unique_ptr<Workbook> openXlsx(const QString &path) { return openXlsxBuffer(readWhole(path)); }

std::unique_ptr<Workbook> openWorkbook(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw openError(path);
    // The content decides, not the file name, so an .xlsx workbook named .xls still opens. An
    // empty or very short file matches neither signature and ends in the error below.
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK"))
        return openXlsx(path);
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return openXls(path);
    throw FormatError(QStringLiteral("Excel file format cannot be determined, you must specify an engine manually."));
}

} // namespace velmora::tabular
