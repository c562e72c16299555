// Table readers: text tables with the wizard's options, worksheet cells as pandas'
// read_excel types them, .xlsx parts written by hand, a small .xls made with xlwt,
// .npy and .npz arrays built byte by byte.
#include "tabular/excel.h"
#include "tabular/npy.h"
#include "tabular/table.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>
#include <QRandomGenerator>

#include <functional>

#include <zip.h>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::tabular;
using frame::DataFrame;
using frame::Scalar;

namespace {

QStringList names(const DataFrame &df) { return df.columns().toStringList(); }

// Column j from top to bottom, each cell as its repr. The quotes and decimals of repr carry the
// type into the comparison: the text '1', the integer 1 and the float 1.0 stay three different
// strings, which str() would blur.
QStringList cells(const DataFrame &df, std::int64_t j)
{
    QStringList out;
    for (std::int64_t i = 0; i < df.rows(); ++i)
        out << df.iat(i, j).repr();
    return out;
}

QByteArray makeZip(const std::vector<std::pair<QString, QByteArray>> &entries, bool deflate = true)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, &err);
    // zip_open_from_source takes over the source, and zip_close drops that reference. The extra
    // one taken here keeps the written bytes readable afterwards; zip_source_free below gives it
    // back.
    zip_source_keep(src);
    zip_t *z = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // libzip reads the entry buffers when the archive is closed, not when they are added. This
    // vector holds the byte arrays until then; when it grows, the QByteArray objects move but the
    // data they point to stays where it is.
    std::vector<QByteArray> keep;
    for (const auto &[name, data] : entries) {
        keep.push_back(data);
        // The last argument 0 leaves the buffer in the caller's hands, so libzip will not try to
        // free memory that belongs to a QByteArray.
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t idx = zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(idx), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // The compression and the writing happen here, so whatever the entries point to has to live up
    // to this line.
    zip_close(z);
    zip_source_open(src);
    // The size is learnt by seeking to the end and asking for the position; the read then starts
    // from the beginning again.
    zip_source_seek(src, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    QByteArray out(qsizetype(size), '\0');
    zip_source_read(src, out.data(), zip_uint64_t(size));
    zip_source_close(src);
    zip_source_free(src);
    return out;
}

// Wraps row markup in the smallest worksheet. The text goes in as it stands, without escaping, so
// a caller can leave out row numbers and cell references or write ones that a reader must refuse.
QByteArray sheetXml(const QString &rows)
{
    return QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheetData>%1</sheetData></worksheet>")
        .arg(rows)
        .toUtf8();
}

// A workbook of the given worksheets, with shared strings and a style table whose
// xf 1 is a date format and xf 2 a time-of-day format.
// Sheets whose name starts with "chart:" are chart sheets (the rest of the name is
// theirs).
QByteArray workbook(const std::vector<std::pair<QString, QByteArray>> &sheets, const QStringList &shared, bool date1904 = false,
                    bool deflate = true)
{
    // date1904 is written as 0 or 1 in the workbook properties and moves the day from which date
    // serials count.
    QString wb = QStringLiteral("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<workbookPr date1904=\"%1\"/><sheets>")
                     .arg(date1904 ? 1 : 0);
    QString rels = QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    std::vector<std::pair<QString, QByteArray>> entries;
    // The number i + 1 ties three places together: the r:id in the workbook, the Id of the
    // relationship and the name of the part. The first worksheet gets rId1, the target
    // worksheets/sheet1.xml (relative to xl/) and the entry xl/worksheets/sheet1.xml. A change to
    // one of them has to reach the others.
    for (size_t i = 0; i < sheets.size(); ++i) {
        // The prefix is a marker for this helper alone. Its six characters are cut from the name
        // written to the workbook, so "chart:Chart" is listed as "Chart".
        const bool chart = sheets[i].first.startsWith(QLatin1String("chart:"));
        const QString kind = chart ? QStringLiteral("chartsheet") : QStringLiteral("worksheet");
        wb += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(sheets[i].first.mid(chart ? 6 : 0)).arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships/%2\" Target=\"%2s/sheet%1.xml\"/>")
                    .arg(i + 1)
                    .arg(kind);
        entries.emplace_back(QStringLiteral("xl/%1s/sheet%2.xml").arg(kind).arg(i + 1), sheets[i].second);
    }
    wb += QStringLiteral("</sheets></workbook>");
    rels += QStringLiteral("</Relationships>");
    QString sst = QStringLiteral("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString &s : shared)
        sst += QStringLiteral("<si><t>%1</t></si>").arg(s);
    // One rich text follows the given strings, at index shared.size(): with {"name", "when"} it is
    // string 2. A reader has to join its two runs to "rich text" and leave out the "x" of the
    // phonetic run.
    sst += QStringLiteral("<si><r><t>rich </t></r><r><t>text</t></r><rPh><t>x</t></rPh></si></sst>");
    // Format 164 is defined in numFmts, while 21 has no entry there, so a reader must know the
    // built-in formats to see a time in xf 2. A cell picks its xf by position with s="1" or s="2".
    const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"21\"/></cellXfs></styleSheet>";
    entries.emplace_back("xl/workbook.xml", wb.toUtf8());
    entries.emplace_back("xl/_rels/workbook.xml.rels", rels.toUtf8());
    entries.emplace_back("xl/sharedStrings.xml", sst.toUtf8());
    entries.emplace_back("xl/styles.xml", styles);
    return makeZip(entries, deflate);
}

// Writes a .npy file from its pieces. The type, the shape and the data are put together without a
// check that they agree, which lets the tests build arrays with too few bytes, overflowing shapes
// or an expression where the shape belongs.
QByteArray npy(const QString &descr, const QString &shape, const QByteArray &data, bool fortran = false, int version = 1)
{
    QByteArray header = QStringLiteral("{'descr': '%1', 'fortran_order': %2, 'shape': %3, }")
                            .arg(descr, fortran ? "True" : "False", shape)
                            .toLatin1();
    // Bytes before the header text: six of magic, two of version, and a length field of two bytes
    // in version 1 or four in version 2.
    const int pre = version == 1 ? 10 : 12;
    // Pads with blanks until prefix, header and closing newline fill a multiple of 64. For '<f8'
    // and (3,) the header text has 57 characters: 10 + 57 + 1 = 68, so 60 blanks follow, the
    // stored length is 118 and the data starts at byte 128.
    while ((pre + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    QByteArray out("\x93NUMPY", 6);
    out += char(version);
    out += char(0);
    if (version == 1) {
        // The length is little-endian, low byte first, and counts the padding and the newline. Two
        // bytes limit a version 1 header to 65535.
        out += char(header.size() & 0xFF);
        out += char(header.size() >> 8);
    } else {
        // The four bytes are copied as they lie in memory, which is the little-endian order of the
        // format on a little-endian host.
        const quint32 n = quint32(header.size());
        out.append(reinterpret_cast<const char *>(&n), 4);
    }
    return out + header + data;
}

// The bytes of the values as they lie in memory, or reversed value by value for a '>' type. On a
// little-endian host the 32-bit -5 gives FB FF FF FF, and FF FF FF FB with big set. T must have
// the width that the type text names, as nothing compares the two.
template <class T> QByteArray raw(std::initializer_list<T> v, bool big = false)
{
    QByteArray out;
    for (T x : v) {
        char b[sizeof(T)];
        std::memcpy(b, &x, sizeof(T));
        if (big)
            std::reverse(b, b + sizeof(T));
        out.append(b, sizeof(T));
    }
    return out;
}

// The span views the bytes of b without copying them, so b has to live through the call.
NpyArray readNpyBytes(const QByteArray &b) { return readNpyBuffer(std::as_bytes(std::span(b.constData(), size_t(b.size())))); }

// Where a member of an archive made by makeZip sits, from its central directory
// entry: its data, its compressed size, and the offsets of its two CRC-32 fields.
struct MemberSpan {
    // Stays -1 in the span that memberSpan returns when no entry has the name.
    qsizetype data = -1;
    qsizetype size = 0;
    qsizetype localCrc = 0;
    qsizetype centralCrc = 0;
};

// Reads an unsigned little-endian number of up to four bytes, starting from its highest byte: 2E
// 01 gives 1, then 1 * 256 + 46 = 302. The cast to quint8 keeps a byte above 7F from being taken
// as negative. The caller makes sure that at + bytes lies within the array.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int k = bytes; k-- > 0;)
        v = v << 8 | quint8(b[at + k]);
    return v;
}

// Goes from one central directory signature to the next. The four signature bytes may also turn up
// inside packed data; comparing the name that follows at offset 46 passes over such a place.
MemberSpan memberSpan(const QByteArray &zip, const QByteArray &name)
{
    for (qsizetype c = zip.indexOf("PK\x01\x02"); c >= 0; c = zip.indexOf("PK\x01\x02", c + 4)) {
        if (zip.mid(c + 46, le(zip, c + 28, 2)) != name)
            continue;
        // The central entry gives the offset of the local header. The data follows that header's
        // 30 fixed bytes, its name and its extra field; both lengths are taken from the local
        // header because its extra field may differ from the central one. A header at 0 with the
        // name x.npy and no extra field puts the data at 35.
        const qsizetype local = le(zip, c + 42, 4);
        return {local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2), qsizetype(le(zip, c + 20, 4)), local + 14,
                c + 16};
    }
    ADD_FAILURE() << "no member " << name.constData();
    return {};
}

// The archive of `changed` written under the CRC-32 the member had in `original`:
// bytes that changed while their old CRC stayed.
QByteArray underOldCrc(const QByteArray &original, QByteArray changed, const QByteArray &name)
{
    // The member is looked up in each archive on its own, because deflating different contents can
    // give different sizes and so move the fields that come after.
    const MemberSpan was = memberSpan(original, name), now = memberSpan(changed, name);
    // Both copies of the CRC are set, so the two headers still agree with each other and the one
    // thing wrong is the content. Four bytes replace four, which keeps the second offset valid.
    changed.replace(now.localCrc, 4, original.mid(was.localCrc, 4));
    changed.replace(now.centralCrc, 4, original.mid(was.centralCrc, 4));
    return changed;
}

} // namespace

// ---- text ----------------------------------------------------------------------------

TEST(TextTable, TypesNamesAndMissingValues)
{
    // The header's trailing comma makes a sixth, unnamed column, numbered from 0 as "Unnamed: 5".
    // A missing value turns a column of integers into float64, so the 2 in "b" prints as 2.0, and
    // a column with no values at all is float64 too. The doubled quote inside the quoted field
    // stands for one quote.
    const DataFrame df = parseText("a,b,c,d,a,\n1,1.5,x,True,7,\n2,NA,\"y,z\",False,8,\n3,2,\"q\"\"r\",True,,\n", {});
    EXPECT_EQ(names(df), QStringList({"a", "b", "c", "d", "a.1", "Unnamed: 5"}));
    EXPECT_EQ(df.dtypes(), QStringList({"int64", "float64", "object", "bool", "float64", "float64"}));
    EXPECT_EQ(cells(df, 1), QStringList({"1.5", "nan", "2.0"}));
    EXPECT_EQ(cells(df, 2), QStringList({"'x'", "'y,z'", "'q\"r'"}));
    // Truth values among missing ones are objects: truth values and NaN, as pandas 1.5
    // read_csv gives them ("a" [True, nan, False, nan], "b" stays texts).
    const DataFrame gaps = parseText("a,b\nTrue,True\n,x\nfalse,\nNA,false\n", {});
    // Column "b" holds "x", which is no truth value, so its other fields stay texts in the
    // spelling of the file: 'True' and 'false'. In "a" the lower-case false is read as False.
    EXPECT_EQ(gaps.dtypes(), QStringList({"object", "object"}));
    EXPECT_EQ(cells(gaps, 0), QStringList({"True", "nan", "False", "nan"}));
    EXPECT_EQ(cells(gaps, 1), QStringList({"'True'", "'x'", "nan", "'false'"}));
    // A sign after a '+' is no number (pandas 1.5 read_csv keeps these texts).
    const DataFrame signs = parseText("a,b\n+-1,1.5\n2.5,+-inf\n", {});
    // A single field that is no number keeps its whole column as texts, so 2.5 comes back as '2.5'
    // and not as a float.
    EXPECT_EQ(signs.dtypes(), QStringList({"object", "object"}));
    EXPECT_EQ(cells(signs, 0), QStringList({"'+-1'", "'2.5'"}));
    EXPECT_EQ(cells(signs, 1), QStringList({"'1.5'", "'+-inf'"}));
    // Columns without rows are objects, as pandas 1.5 read_csv gives them: a header
    // alone, rows all comments, the only row skipped at the end.
    const std::pair<QString, int> headerOnly[] = {{"a,b\n", 0}, {"a,b\n# c\n", 0}, {"a,b\n1,2\n", 1}};
    // The second text relies on '#' starting a comment under the default options. In the third,
    // the footer count of 1 removes the only data row.
    for (const auto &[text, footer] : headerOnly) {
        TextOptions o;
        o.skipFooter = footer;
        const DataFrame empty = parseText(text, o);
        EXPECT_EQ(empty.rows(), 0) << text.toStdString();
        EXPECT_EQ(empty.dtypes(), QStringList({"object", "object"})) << text.toStdString();
    }
}

// For "a,a,a,a.1,a.2" the second "a" would become a.1 and then a.2, but the header holds both, so
// it becomes a.3 and the third a.4. In the same way the empty first name of ",,a,Unnamed: 0" gives
// way to the given "Unnamed: 0" and becomes "Unnamed: 0.1".
TEST(TextTable, RepeatedHeaderNames)
{
    // Reference: pandas 1.5 read_csv (and read_excel, same parser) of these headers.
    // A generated name never takes one the header already holds, and empty names are
    // numbered after the given ones.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"a,a,a.1", {"a", "a.2", "a.1"}},
        {"a,a.1,a", {"a", "a.1", "a.2"}},
        {"a,a,a,a.1,a.2", {"a", "a.3", "a.4", "a.1", "a.2"}},
        {"a.1,a,a", {"a.1", "a", "a.2"}},
        {",,a,Unnamed: 0", {"Unnamed: 0.1", "Unnamed: 1", "a", "Unnamed: 0"}},
        {"b,,b,", {"b", "Unnamed: 1", "b.1", "Unnamed: 3"}},
    };
    for (const auto &[header, expected] : cases) {
        // One data row of ones, as wide as the header: a header with two commas gets "1,1,1".
        const QString row = QStringList(QVector<QString>(header.count(',') + 1, "1")).join(',');
        EXPECT_EQ(names(parseText(header + "\n" + row + "\n", {})), expected) << header.toStdString();
    }
    // The same rule has to hold for headers that come as worksheet cells and not as text.
    EXPECT_EQ(names(sheetFrame({{Scalar("a"), Scalar("a"), Scalar("a.1")}, {Scalar(std::int64_t(1)), Scalar(std::int64_t(2)), Scalar(std::int64_t(3))}})),
              QStringList({"a", "a.2", "a.1"}));
}

// Each case compares the column names and the first column. The expected values are repr texts, so
// "1" without quotes also shows that the column was read as integers.
TEST(TextTable, WizardOptions)
{
    struct Case {
        const char *what;
        QString text;
        TextOptions options;
        QStringList names;
        QStringList firstColumn;
    };
    TextOptions tab;
    tab.columnSeparator = TextOptions::ColumnSeparator::Tab;
    TextOptions ws;
    ws.columnSeparator = TextOptions::ColumnSeparator::Whitespace;
    TextOptions other;
    // The separator choice stays at its default here, and otherColumn alone changes what splits
    // the fields. It is taken literally, and more than one character may make it up.
    other.otherColumn = "::";
    TextOptions rows;
    // With line ends switched off, the rows of the case below are split at semicolons.
    rows.rowEndOfLine = false;
    TextOptions skips;
    // The skipped rows are taken off before the header is looked for, and the footer after it: of
    // the six lines in the case, "x,y" gives the names and "total" is dropped.
    skips.skipRows = 2;
    skips.skipFooter = 1;
    TextOptions header;
    // The header line counts from 0, so 1 makes "x,y" the names and leaves out the title above it.
    header.header = 1;
    TextOptions noHeader;
    // Without a header the first line is data and the columns are named by their position, "0" and
    // "1".
    noHeader.header = std::nullopt;
    TextOptions comment;
    comment.comment = "%";
    const std::vector<Case> cases = {
        {"tab", "x\ty\n1\t2\n", tab, {"x", "y"}, {"1"}},
        {"whitespace runs", "  x   y\n 1 \t 2\n", ws, {"x", "y"}, {"1"}},
        {"literal separator", "x::y\n1::2\n", other, {"x", "y"}, {"1"}},
        {"row separator", "x,y;1,2;3,4", rows, {"x", "y"}, {"1", "3"}},
        {"CR and CRLF line ends", "x,y\r1,2\r\n3,4\r\n", {}, {"x", "y"}, {"1", "3"}},
        {"skip rows and footer", "junk\nmore junk\nx,y\n1,2\n3,4\ntotal\n", skips, {"x", "y"}, {"1", "3"}},
        {"header line", "title\nx,y\n1,2\n", header, {"x", "y"}, {"1"}},
        {"no header", "1,2\n3,4\n", noHeader, {"0", "1"}, {"1", "3"}},
        {"comments and blank lines", "x,y\n\n1,2 % note\n%all comment\n3,4\n", comment, {"x", "y"}, {"1", "3"}},
        {"short rows padded", "x,y,z\n1\n2,3\n", {}, {"x", "y", "z"}, {"1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DataFrame df = parseText(c.text, c.options);
        EXPECT_EQ(names(df), c.names);
        EXPECT_EQ(cells(df, 0), c.firstColumn);
    }
}

TEST(TextTable, BlankLinesAndOpenQuotesAsPandasReadsThem)
{
    // Reference: pandas 1.5 read_csv(comment="#") of the same texts (C parser).
    struct Case {
        const char *what;
        QString text;
        QStringList dtypes;
        QStringList firstColumn;
    };
    // A line of blanks is skipped as empty, but blanks before a comment are a field of their own,
    // and that text makes the column object. A quoted empty field is a row as well, with NaN in it
    // and in the columns it does not reach, so integers beside it become floats.
    const std::vector<Case> cases = {
        {"a line of blanks at the end", "a,b\n1,2\n3,4\n   \n", {"int64", "int64"}, {"1", "3"}},
        {"a line of blanks and a tab", "a,b\n1,2\n \t \n3,4\n", {"int64", "int64"}, {"1", "3"}},
        {"a line of blanks before a comment", "a\n1\n   # c\n3\n", {"object"}, {"'1'", "'   '", "'3'"}},
        {"a line of blanks in a tab-separated text", "a\tb\n1\t2\n  \n3\t4\n", {"int64", "int64"}, {"1", "3"}},
        {"a quoted empty field alone", "a\n1\n\"\"\n3\n", {"float64"}, {"1.0", "nan", "3.0"}},
        {"a quoted empty field alone in a wider table", "a,b\n1,2\n\"\"\n3,4\n", {"float64", "float64"}, {"1.0", "nan", "3.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextOptions o;
        // Only the text whose header is tab-separated gets the tab option. The case with a tab
        // among the blanks contains one too and has to be read with commas, or it would test
        // something else.
        if (c.text.contains(u'\t') && c.text.startsWith(QStringLiteral("a\tb")))
            o.columnSeparator = TextOptions::ColumnSeparator::Tab;
        const DataFrame df = parseText(c.text, o);
        EXPECT_EQ(df.dtypes(), c.dtypes);
        EXPECT_EQ(cells(df, 0), c.firstColumn);
    }

    // A quote left open would take every row after it into one cell.
    const std::vector<std::pair<QString, QString>> open = {
        {"a,b\n\"x,2\n3,4\n", "Error tokenizing data. EOF inside string starting at row 1"},
        {"a,b\n1,2\n\n\n5,\"6", "Error tokenizing data. EOF inside string starting at row 4"},
        {"a,b\n1,\"2\"\"\n", "Error tokenizing data. EOF inside string starting at row 1"},
        {"a,b\n1,2\n3,\"", "Error tokenizing data. EOF inside string starting at row 2"},
    };
    for (const auto &[text, message] : open) {
        SCOPED_TRACE(text.toStdString());
        // Written out in place of EXPECT_THROW because the text of the error is compared too.
        try {
            parseText(text, {});
            ADD_FAILURE() << "read without an error";
        } catch (const ValueError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), message);
        }
    }
    // A quote in a comment opens nothing; one in a line skipped at the start takes the
    // whole table with it.
    EXPECT_EQ(cells(parseText("a,b\n1,2\n#\"c\n", {}), 0), QStringList({"1"}));
    TextOptions skip;
    skip.skipRows = 1;
    EXPECT_THROW(parseText("\"skip\na,b\n1,2\n", skip), ValueError);

    // A one-column table with a missing value comes back from its CSV whole (the
    // writer gives the lone empty field as "").
    frame::CsvOptions noIndex;
    // With an index column the missing value would not stand alone on its line, and the case would
    // not arise.
    noIndex.index = false;
    const QByteArray csv = frame::DataFrame::fromColumns(
        {{Scalar("a"), frame::ColumnInput(frame::Column::float64({1.5, std::numeric_limits<double>::quiet_NaN(), 2.5}))}})
        .to_csv(noIndex);
    // Checked before reading back: were the middle line blank and not "", the reader would skip it
    // and the table would lose a row.
    ASSERT_EQ(csv, "a\n1.5\n\"\"\n2.5\n");
    const DataFrame back = parseText(QString::fromUtf8(csv), {});
    EXPECT_EQ(cells(back, 0), QStringList({"1.5", "nan", "2.5"}));
}

TEST(TextTable, TransposeAndErrors)
{
    // The data rows become columns, named "0" and "1" by their position, so column 1 holds the
    // second row, 3 and 4.
    TextOptions t;
    t.transpose = true;
    const DataFrame df = parseText("x,y\n1,2\n3,4\n", t);
    EXPECT_EQ(names(df), QStringList({"0", "1"}));
    EXPECT_EQ(cells(df, 1), QStringList({"3", "4"}));
    EXPECT_EQ(df.dtypes(), QStringList({"int64", "int64"}));
    // The row holds an integer and a text, which have no common type but object.
    const DataFrame mixed = parseText("x,y\n1,a\n", t);
    EXPECT_EQ(mixed.dtypes(), QStringList({"object"}));
    // Types as DataFrame.T gives them (checked with pandas 1.5): numbers of different
    // types widen to float64, other mixes are objects.
    const struct {
        const char *text;
        QStringList dtypes;
        QStringList firstColumn;
    } widened[] = {
        {"x,y\n1,2.5\n3,4.5\n", {"float64", "float64"}, {"1.0", "2.5"}},
        {"x,y\n1,\n", {"float64"}, {"1.0", "nan"}},
        {"x,y\n1,True\n3,False\n", {"object", "object"}, {"1", "True"}},
        {"x,y\nTrue,False\n", {"bool"}, {"True", "False"}},
    };
    // In the second text the empty field makes "y" a float64 column holding NaN, so the integer 1
    // beside it becomes 1.0. A truth value next to a number does not become 1: both keep their own
    // type in an object column.
    for (const auto &c : widened) {
        const DataFrame w = parseText(QString::fromUtf8(c.text), t);
        EXPECT_EQ(w.dtypes(), c.dtypes) << c.text;
        EXPECT_EQ(cells(w, 0), c.firstColumn) << c.text;
    }

    // A row longer than the header is an error, while a shorter one is padded, as WizardOptions
    // shows.
    EXPECT_THROW(parseText("x,y\n1,2,3\n", {}), ValueError);
    EXPECT_THROW(parseText("", {}), ValueError);
    TextOptions bad;
    bad.otherColumn.clear();
    EXPECT_THROW(parseText("x\n", bad), ValueError);
    // Back to the defaults before each further setting, so that a throw comes from the one value
    // under test. The error from the empty separator would otherwise hide the others.
    bad = {};
    bad.skipRows = -1;
    EXPECT_THROW(parseText("x\n", bad), ValueError);
    bad = {};
    bad.header = 5;
    EXPECT_THROW(parseText("x\n1\n", bad), ValueError);
    // A header with no data rows is a table without cells, not an error.
    EXPECT_EQ(parseText("x,y\n", {}).shape(), (std::pair<std::int64_t, std::int64_t>(0, 2)));
}

TEST(TextTable, Encodings)
{
    // The byte order mark is removed and does not become part of the first column's name; C2 B5
    // after it is the micro sign in UTF-8.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF\xC2\xB5"), QString::fromUtf8("\u00b5"));
    // The lengths are given because UTF-16 text holds zero bytes, at which a plain C string would
    // end. The mark FF FE announces low bytes first, FE FF high bytes first.
    EXPECT_EQ(decodeText(QByteArray("\xFF\xFEx\0y\0", 6)), "xy");
    EXPECT_EQ(decodeText(QByteArray("\xFE\xFF\0x", 4)), "x");
    EXPECT_EQ(decodeText("\xB5"), QString::fromUtf8("\u00b5"));   // not UTF-8: Latin-1
}

// ---- worksheet cells -------------------------------------------------------------------

TEST(SheetFrame, TypesAsReadExcelGivesThem)
{
    // Reference: pandas 1.5 read_excel(na_filter=False, keep_default_na=False) of the
    // same cells written with openpyxl.
    const Scalar E = Scalar();   // an empty cell
    const Scalar ts = Scalar::timestamp(1577934245000000000LL);   // 2020-01-02 03:04:05
    // The first row gives the names: the number 5 becomes "5", and the empty cell is named by its
    // position. The empty row at the end adds no row to the frame, which has three.
    CellRows rows = {
        {Scalar("a"), Scalar(std::int64_t(5)), Scalar("c"), Scalar("d"), E, Scalar("f"), Scalar("g"), Scalar("a"), Scalar("t"), Scalar(1.5)},
        {Scalar(std::int64_t(1)), Scalar(1.5), Scalar("012"), Scalar(true), E, ts, Scalar::nan(), Scalar(std::int64_t(3)), Scalar("1"), Scalar(true)},
        {Scalar(std::int64_t(2)), Scalar(std::int64_t(2)), Scalar("x"), Scalar(false), E, ts, Scalar("NA"), Scalar(std::int64_t(4)), Scalar("2"), Scalar(std::int64_t(1))},
        {E, Scalar(std::int64_t(3)), Scalar("7"), Scalar(true), E, E, E, E, Scalar(" 3"), Scalar(2.5)},
        {},
    };
    const DataFrame df = sheetFrame(rows);
    EXPECT_EQ(names(df), QStringList({"a", "5", "c", "d", "Unnamed: 4", "f", "g", "a.1", "t", "1.5"}));
    // Empty cells count as empty texts, not as NaN, so "a" with 1, 2 and an empty cell is object,
    // while the same gap in a column of dates becomes NaT. Texts that are all numbers are
    // converted, " 3" with its blank included. In the last column the truth value joins the
    // numbers as 1.0.
    EXPECT_EQ(df.dtypes(), QStringList({"object", "float64", "object", "bool", "object", "datetime64[ns]", "object",
                                        "object", "int64", "float64"}));
    EXPECT_EQ(cells(df, 0), QStringList({"1", "2", "''"}));
    EXPECT_EQ(cells(df, 6), QStringList({"nan", "'NA'", "''"}));
    EXPECT_EQ(df.iat(2, 5).str(), "NaT");
    EXPECT_EQ(cells(df, 9), QStringList({"1.0", "1.0", "2.5"}));
    // A numeric text "-0" in a column of floats keeps its sign.
    const DataFrame z = sheetFrame({{Scalar("n")}, {Scalar("-0")}, {Scalar("2.5")}, {Scalar(std::int64_t(0))}});
    // Reading the text as an integer first would lose the sign, as an integer has no negative
    // zero.
    EXPECT_EQ(cells(z, 0), QStringList({"-0.0", "2.5", "0.0"}));
}

TEST(SheetFrame, EmptyAndHeaderOnly)
{
    // No rows, or rows of empty cells alone, give a frame without columns, whereas a single row
    // with names gives two columns and no rows.
    EXPECT_EQ(sheetFrame({}).shape(), (std::pair<std::int64_t, std::int64_t>(0, 0)));
    EXPECT_EQ(sheetFrame({{Scalar(), Scalar()}, {}}).shape(), (std::pair<std::int64_t, std::int64_t>(0, 0)));
    const DataFrame h = sheetFrame({{Scalar("x"), Scalar("y")}});
    EXPECT_EQ(h.shape(), (std::pair<std::int64_t, std::int64_t>(0, 2)));
    // Blank rows before and between the cells stay rows (read_excel reads with
    // skip_blank_lines off), also in a sheet of one column: pandas 1.5 of the same
    // cells written with openpyxl.
    const DataFrame lead = sheetFrame({{}, {Scalar("x")}, {Scalar(std::int64_t(1))}});
    // The blank first row is the header row, so the column is named by its position and "x" moves
    // down into the data.
    EXPECT_EQ(names(lead), QStringList({"Unnamed: 0"}));
    EXPECT_EQ(cells(lead, 0), QStringList({"'x'", "1"}));
    const DataFrame gaps = sheetFrame({{Scalar("x")}, {Scalar(std::int64_t(1))}, {}, {Scalar(" ")}, {Scalar(std::int64_t(2))}});
    // The blank row becomes an empty text and the cell with one blank stays as it is. Either makes
    // the column object, in which 1 and 2 remain integers.
    EXPECT_EQ(cells(gaps, 0), QStringList({"1", "''", "' '", "2"}));
    EXPECT_EQ(gaps.dtypes(), QStringList({"object"}));
    // A cell far below the others: every row up to it, padded to the widest row.
    CellRows far(60001);
    // Row 0 is the header, so sheet row 60000 becomes frame row 59999. That row holds four cells,
    // which widens the others to four columns.
    far[0] = {Scalar("a")};
    far[1] = {Scalar(std::int64_t(1))};
    far[60000] = {Scalar(), Scalar(), Scalar(), Scalar(std::int64_t(7))};
    const DataFrame spread = sheetFrame(std::move(far));
    EXPECT_EQ(spread.shape(), (std::pair<std::int64_t, std::int64_t>(60000, 4)));
    EXPECT_EQ(names(spread), QStringList({"a", "Unnamed: 1", "Unnamed: 2", "Unnamed: 3"}));
    EXPECT_EQ(spread.dtypes(), QStringList(4, "object"));
    // Four corners in one string: 1 at the top left, an empty text at the top right, 7 at the
    // bottom right and an empty text at the bottom left.
    EXPECT_EQ(spread.iat(0, 0).repr() + spread.iat(0, 3).repr() + spread.iat(59999, 3).repr() + spread.iat(59999, 0).repr(),
              "1''7''");
}

// ---- .xlsx -----------------------------------------------------------------------------

TEST(Xlsx, CellKindsStylesAndSheets)
{
    // The shared string numbers 0 and 1 are "name" and "when", and 2 is the rich text that
    // workbook() appends. Formula cells are not computed but read from their stored value: A4 says
    // 1+1 and stores 2.5, and 2.5 is expected. Row 3 is left out of the markup on purpose for the
    // check of rows[2].
    const QByteArray s1 = sheetXml(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>1</v></c><c r=\"E1\" t=\"s\"><v>1</v></c>"
        "<c r=\"F1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"b\"><v>1</v></c><c r=\"C2\" t=\"str\"><f>A1</f><v>formula</v></c>"
        "<c r=\"D2\" s=\"1\"><v>43832.5</v></c><c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"F2\" s=\"2\"><v>0.5</v></c></row>"
        "<row r=\"4\"><c r=\"A4\"><f>1+1</f><v>2.5</v></c><c><v>0</v></c></row>");
    // Neither the row nor the cell says where it is, so both are placed by counting from the start
    // of the sheet. 1E3 is a whole number and is expected as the integer 1000.
    const QByteArray s2 = sheetXml("<row><c><v>1E3</v></c></row>");
    velmora::test::TempDir dir;
    QFile f(dir.file("book.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(workbook({{"First", s1}, {"Second", s2}}, {"name", "when"}));
    // Closing writes out what QFile still holds in its buffer; the workbook is opened by its path
    // right after.
    f.close();
    const auto book = openWorkbook(dir.file("book.xlsx"));
    EXPECT_EQ(book->sheetNames(), QStringList({"First", "Second"}));
    const CellRows rows = book->sheet(0);
    // An assertion, since the lines below index into the rows and would run past the end of a
    // shorter sheet.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].repr(), "'name'");
    EXPECT_EQ(rows[0][1].repr(), "'inline'");
    EXPECT_EQ(rows[0][2].repr(), "'rich text'");
    EXPECT_EQ(rows[1][0].repr(), "1");
    EXPECT_EQ(rows[1][1].repr(), "True");
    EXPECT_EQ(rows[1][2].repr(), "'formula'");
    EXPECT_EQ(rows[1][3].repr(), "Timestamp('2020-01-02 12:00:00')");
    // The error value #DIV/0! is read as NaN, whose comparison with itself fails, hence isnan.
    EXPECT_TRUE(std::isnan(rows[1][4].toDouble()));
    // The number format alone decides what a number means: 0.5 in a time-of-day format is half a
    // day, given as text, and the .5 of 43832.5 in a date format is noon.
    EXPECT_EQ(rows[1][5].repr(), "'12:00:00'");
    // The row missing from the markup is kept as an empty one, so an index into the rows remains
    // the row number less one.
    EXPECT_TRUE(rows[2].empty());
    EXPECT_EQ(rows[3][0].repr(), "2.5");
    EXPECT_EQ(rows[3][1].repr(), "0");   // no reference: the column after the last one
    EXPECT_EQ(book->sheet(1).at(0).at(0).repr(), "1000");
}

TEST(Xlsx, DatesBeyondTheYearsOfTimestamps)
{
    // Reference: openpyxl's dates of the same cells, which pandas 1.5 hands over as
    // datetime objects beyond the years of its timestamps (1677 to 2262).
    const struct {
        const char *cell;
        const char *expected;
    } cases[] = {
        {"<c r=\"A1\" s=\"1\"><v>2958465.99</v></c>", "'9999-12-31 23:45:36'"},
        {"<c r=\"A1\" s=\"1\"><v>2958465</v></c>", "'9999-12-31 00:00:00'"},
        {"<c r=\"A1\" s=\"1\"><v>109575</v></c>", "Timestamp('2200-01-01 00:00:00')"},
        {"<c r=\"A1\" s=\"1\"><v>2958466.5</v></c>", "2958466.5"},   // past 9999: no date
        {"<c r=\"A1\" t=\"d\"><v>9999-12-31T23:45:36</v></c>", "'9999-12-31 23:45:36'"},
        {"<c r=\"A1\" t=\"d\"><v>2262-04-12T00:00:00.5</v></c>", "'2262-04-12 00:00:00.500000'"},
        {"<c r=\"A1\" t=\"d\"><v>2020-01-02T03:04:05</v></c>", "Timestamp('2020-01-02 03:04:05')"},
    };
    // The fraction is a share of the day: 0.99 * 86400 = 85536 seconds, or 23:45:36. Dates within
    // the range come back as timestamps and later ones as text. The cells with t="d" carry an ISO
    // date and need no style.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const auto book = openXlsxBuffer(workbook({{"S", sheetXml(QByteArray("<row r=\"1\">") + c.cell + "</row>")}}, {}));
        EXPECT_EQ(book->sheet(0).at(0).at(0).repr().toStdString(), c.expected);
    }
}

TEST(Xlsx, ChartSheetsAreNoWorksheets)
{
    // openpyxl's worksheets of the workbook, which pandas 1.5 lists, leave chart sheets out.
    const QByteArray chart = "<?xml version=\"1.0\"?><chartsheet xmlns=\"http://schemas.openxmlformats.org/"
                             "spreadsheetml/2006/main\"><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
                             "</chartsheet>";
    // The chart sheet stands between the worksheets, so a reader that numbers it along would
    // return it, and not "More", for sheet 1.
    const auto book = openXlsxBuffer(workbook({{"Data", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
                                               {"chart:Chart", chart},
                                               {"More", sheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")}},
                                              {}));
    EXPECT_EQ(book->sheetNames(), QStringList({"Data", "More"}));
    EXPECT_EQ(book->sheet(1).at(0).at(0).repr(), "2");
}

TEST(Xlsx, Date1904AndBrokenWorkbooks)
{
    const QByteArray s = sheetXml("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>1</v></c></row>");
    const auto book = openXlsxBuffer(workbook({{"S", s}}, {}, true));
    // In this date system serial 0 is 1904-01-01, so 1 is the day after.
    EXPECT_EQ(book->sheet(0)[0][1].repr(), "Timestamp('1904-01-02 00:00:00')");

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // The string table of a workbook built with no texts holds just the rich text, so 99 is out of
    // range. ZZZZ would be column 475254, while the last one, XFD, is 16384. The two cells spread
    // thin would ask for 1000000 * 16384, over 16 thousand million cells, if the rows between were
    // filled in.
    const std::vector<Case> cases = {
        {"not a zip", "hello"},
        {"no workbook part", makeZip({{"x.xml", "<a/>"}})},
        {"broken XML", workbook({{"S", "<worksheet><sheetData><row><c><v>1</v></row>"}}, {})},
        {"shared string out of range", workbook({{"S", sheetXml("<row><c t=\"s\"><v>99</v></c></row>")}}, {})},
        {"reference past the last column", workbook({{"S", sheetXml("<row><c r=\"ZZZZ1\"><v>1</v></c></row>")}}, {})},
        {"cells spread thin", workbook({{"S", sheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                                       "<row r=\"1000000\"><c r=\"XFD1000000\"><v>1</v></c></row>")}},
                                       {})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Some of these faults show when the workbook is opened and others when a sheet is read,
        // so both steps stand in one statement and the common base class of the errors is
        // accepted.
        EXPECT_THROW(
            {
                const auto b = openXlsxBuffer(c.bytes);
                for (int i = 0; i < b->sheetNames().size(); ++i)
                    b->sheet(i);
            },
            Error);
    }
}

// ---- .xls ------------------------------------------------------------------------------

TEST(Xls, SmallWorkbookMadeWithXlwt)
{
    const auto book = openWorkbook(QStringLiteral(VELMORA_SOURCE_DIR "/tests/tabular/data/small.xls"));
    EXPECT_EQ(book->sheetNames(), QStringList({"First", "Second"}));
    // The reader delivers plain cells; names and column types come from sheetFrame, as for .xlsx.
    const DataFrame df = sheetFrame(book->sheet(0));
    EXPECT_EQ(names(df), QStringList({"name", "n", "x", "when"}));
    EXPECT_EQ(df.dtypes(), QStringList({"object", "int64", "float64", "datetime64[ns]"}));
    EXPECT_EQ(cells(df, 2), QStringList({"1.5", "2.5"}));
    EXPECT_EQ(cells(df, 3), QStringList({"Timestamp('2020-01-02 00:00:00')", "Timestamp('2021-03-04 00:00:00')"}));
    EXPECT_EQ(cells(sheetFrame(book->sheet(1)), 0), QStringList({"7", "8"}));
    velmora::test::TempDir dir;
    QFile f(dir.file("bad.xls"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
    f.close();
    // The type of the error tells a file with broken content (FormatError) from one that cannot be
    // opened (IOError).
    EXPECT_THROW(openWorkbook(dir.file("bad.xls")), FormatError);
    EXPECT_THROW(openWorkbook(dir.file("missing.xls")), IOError);
}

// ---- .npy and .npz -------------------------------------------------------------------------

TEST(Npy, TypesOrdersAndLayouts)
{
    // dtype is the type named in the file, while frameType is the column type the values are kept
    // in: int32 and uint8 widen to int64, and float16 to float32.
    struct Case {
        const char *what;
        QByteArray bytes;
        QString dtype;
        std::vector<std::int64_t> shape;
        QString frameType;
        QStringList values;
    };
    // Values are expected row by row whatever the file's order: the Fortran case stores the
    // columns (1,4), (2,5), (3,6) and reads as 1 to 6. A '<U2' text takes two units of four bytes,
    // and zeros at the end of a text are dropped. "bytes24" counts bits, 3 * 8. A 0-d array has an
    // empty shape and still one value.
    const std::vector<Case> cases = {
        {"float64", npy("<f8", "(3,)", raw<double>({1.5, -2, 3})), "float64", {3}, "float64", {"1.5", "-2.0", "3.0"}},
        {"big-endian int32", npy(">i4", "(2,)", raw<std::int32_t>({-5, 7}, true)), "int32", {2}, "int64", {"-5", "7"}},
        {"uint8", npy("|u1", "(2,)", QByteArray("\xff\x01", 2)), "uint8", {2}, "int64", {"255", "1"}},
        {"float16", npy("<f2", "(2,)", raw<std::uint16_t>({0x3C00, 0xC000})), "float16", {2}, "float32", {"1.0", "-2.0"}},
        {"bool", npy("|b1", "(2,)", QByteArray("\x01\x00", 2)), "bool", {2}, "bool", {"True", "False"}},
        {"fortran order", npy("<i8", "(2, 3)", raw<std::int64_t>({1, 4, 2, 5, 3, 6}), true), "int64", {2, 3}, "int64",
         {"1", "2", "3", "4", "5", "6"}},
        {"unicode text", npy("<U2", "(2,)", raw<std::uint32_t>({'a', 'b', 0xB5, 0})), "str64", {2}, "object", {"'ab'", "'\u00b5'"}},
        {"bytes", npy("|S3", "(1,)", QByteArray("hi\0", 3)), "bytes24", {1}, "object", {"'hi'"}},
        {"datetime64[s]", npy("<M8[s]", "(1,)", raw<std::int64_t>({86400})), "datetime64[s]", {1}, "datetime64[ns]",
         {"Timestamp('1970-01-02 00:00:00')"}},
        {"version 2 header", npy("<f4", "(1,)", raw<float>({0.5f}), false, 2), "float32", {1}, "float32", {"0.5"}},
        {"empty", npy("<f8", "(0, 4)", {}), "float64", {0, 4}, "float64", {}},
        {"0-d", npy("<f8", "()", raw<double>({2})), "float64", {}, "float64", {"2.0"}},
    };
    // The values come as one flat run; the shape is kept beside them, so it also survives in the
    // array without elements.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const NpyArray a = readNpyBytes(c.bytes);
        EXPECT_EQ(a.dtypeName, c.dtype);
        EXPECT_EQ(a.shape, c.shape);
        EXPECT_EQ(a.values.dtypeName(), c.frameType);
        QStringList got;
        for (std::int64_t i = 0; i < a.values.size(); ++i)
            got << a.values.at(i).repr();
        EXPECT_EQ(got, c.values);
    }
}

// uint64 values: int64 while all are below 2^63, else the nearest doubles, those that
// change counted (NumPy keeps them exact; reference values from NumPy's astype(float64)).
TEST(Npy, UnsignedValuesBeyondInt64BecomeDoublesAndTheChangedOnesAreCounted)
{
    // A double holds 53 significant bits. top (2^64 - 1) rounds to 2^64 and exact + 1 lies halfway
    // between two doubles and goes to the even one, 2^53, so both count as changed. half is a
    // power of two and is kept.
    const std::uint64_t top = ~std::uint64_t(0), half = std::uint64_t(1) << 63, exact = std::uint64_t(1) << 53;
    struct Case {
        const char *what;
        QByteArray bytes;
        QString frameType;
        QStringList values;
        std::size_t changed;
    };
    // One value from 2^63 on turns the whole column into doubles, so the 5 beside it prints as
    // 5.0. Between 2^63 and 2^64 doubles lie 2048 apart; top - 2047 is 2^64 - 2048 and falls on
    // one, which is why that case counts no change.
    const std::vector<Case> cases = {
        {"below 2^63", npy("<u8", "(2,)", raw<std::uint64_t>({5, half - 1})), "int64", {"5", "9223372036854775807"}, 0},
        {"beyond, some changed", npy("<u8", "(4,)", raw<std::uint64_t>({top, half, exact + 1, 5})), "float64",
         {"1.8446744073709552e+19", "9.223372036854776e+18", "9007199254740992.0", "5.0"}, 2},
        {"beyond, big-endian", npy(">u8", "(2, 1)", raw<std::uint64_t>({top, 7}, true)), "float64",
         {"1.8446744073709552e+19", "7.0"}, 1},
        {"beyond, every one a double", npy("<u8", "(2,)", raw<std::uint64_t>({half, top - 2047})), "float64",
         {"9.223372036854776e+18", "1.844674407370955e+19"}, 0},
        {"uint32 never", npy("<u4", "(1,)", raw<std::uint32_t>({4294967295u})), "int64", {"4294967295"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const NpyArray a = readNpyBytes(c.bytes);
        EXPECT_EQ(a.values.dtypeName(), c.frameType);
        QStringList got;
        for (std::int64_t i = 0; i < a.values.size(); ++i)
            got << a.values.at(i).repr();
        EXPECT_EQ(got, c.values);
        EXPECT_EQ(a.changedValues, c.changed);
    }
}

TEST(Npy, RefusedArrays)
{
    // The overflowing shape has 2^68 elements, a product that wraps to 0 in 64 bits and would then
    // match the empty data. "Too few bytes" needs 3 * 8 = 24 and has 8. The header past the end
    // announces 32767 bytes, of which one follows.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"object", npy("|O", "(1,)", QByteArray(8, '\0'))},
        {"structured", QByteArray("\x93NUMPY\x01\x00", 8) + QByteArray("\x3c\x00", 2) +
                           "{'descr': [('a', '<f8')], 'fortran_order': False, 'shape': (1,), }    \n" + QByteArray(8, '\0')},
        {"complex", npy("<c16", "(1,)", QByteArray(16, '\0'))},
        {"too few bytes", npy("<f8", "(3,)", raw<double>({1}))},
        {"shape overflowing", npy("<f8", "(4294967296, 4294967296, 16)", {})},
        // No elements, but a frame of millions of columns (or rows) from a few bytes.
        {"empty, columns beyond the file", npy("<f8", "(0, 100000000)", {})},
        {"empty, rows beyond the file", npy("<f8", "(4611686018427387904, 0)", {})},
        {"no magic", QByteArray("NUMPY....")},
        {"header past the end", QByteArray("\x93NUMPY\x01\x00\xff\x7f{", 11)},
        {"expression in the header", npy("<f8", "__import__('os')", {})},
        {"missing key", QByteArray("\x93NUMPY\x01\x00\x16\x00{'descr': '<f8', }    \n", 32)},
    };
    for (const auto &[what, bytes] : cases)
        EXPECT_THROW(readNpyBytes(bytes), ValueError) << what;
    // Each proper prefix has to be refused, from no bytes at all up to the array short of its last
    // byte. The header ends at byte 128 and the data takes 6 more, so the cuts fall in the magic,
    // the length, the header text and the values.
    const QByteArray good = npy("<i2", "(3,)", raw<std::int16_t>({1, 2, 3}));
    for (int cut = 0; cut < good.size(); ++cut)
        EXPECT_THROW(readNpyBytes(good.left(cut)), ValueError) << cut;
}

TEST(Npz, MembersInOrderStoredOrDeflated)
{
    // The ending .npy is taken off a member's name, and a name without it stays as it is. Stored
    // and deflated archives have to give the same members.
    for (bool deflate : {false, true}) {
        const QByteArray z = makeZip({{"x.npy", npy("<f8", "(2,)", raw<double>({1, 2}))},
                                      {"y.npy", npy("<i8", "(1, 2)", raw<std::int64_t>({3, 4}))},
                                      {"noext", npy("|b1", "(1,)", QByteArray("\x01", 1))}},
                                     deflate);
        const auto members = readNpzBuffer(z);
        ASSERT_EQ(members.size(), 3u);
        EXPECT_EQ(members[0].first, "x");
        EXPECT_EQ(members[1].first, "y");
        EXPECT_EQ(members[2].first, "noext");
        EXPECT_EQ(members[1].second.shape, (std::vector<std::int64_t>{1, 2}));
    }
    EXPECT_TRUE(readNpzBuffer(makeZip({})).empty());
    EXPECT_THROW(readNpzBuffer("not a zip"), ValueError);
    EXPECT_THROW(readNpzBuffer(makeZip({{"a.npy", "plain text"}})), ValueError);
    EXPECT_THROW(readNpzBuffer(makeZip({{"o.npy", npy("|O", "(1,)", QByteArray(8, '\0'))}})), ValueError);
    // A refused member is named beside the reason.
    const std::pair<const char *, QByteArray> refused[] = {
        {"archive member note.txt: the file is not a NumPy array (no magic text)", "hello"},
        {"archive member dir/o.npy: data type '|O' not understood", npy("|O", "(1,)", QByteArray(8, '\0'))},
    };
    for (const auto &[message, bytes] : refused) {
        // The member's name is taken from the expected message: its third word less the colon,
        // "note.txt:" becoming "note.txt". Names in this table therefore cannot contain blanks.
        const QString entry = QString::fromLatin1(message).section(u' ', 2, 2).chopped(1);
        try {
            // An intact member goes first, so the message has to name the one that failed and not
            // simply the first.
            readNpzBuffer(makeZip({{"x.npy", npy("<f8", "(1,)", raw<double>({1}))}, {entry, bytes}}));
            ADD_FAILURE() << message;
        } catch (const ValueError &e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(message));
        }
    }
    velmora::test::TempDir dir;
    QFile f(dir.file("a.npz"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeZip({{"a.npy", npy("<f8", "(1,)", raw<double>({5}))}}));
    f.close();
    EXPECT_EQ(readNpz(dir.file("a.npz")).at(0).second.values.at(0).repr(), "5.0");
    EXPECT_THROW(readNpz(dir.file("missing.npz")), IOError);
}

// ---- damaged archive members -------------------------------------------------------------

namespace {

// Every cell of every worksheet of a workbook, as text.
QStringList xlsxCells(const QByteArray &bytes)
{
    // Opening and reading both happen in here, so an error from either leaves through this one
    // call.
    QStringList out;
    const auto book = openXlsxBuffer(bytes);
    for (int i = 0; i < book->sheetNames().size(); ++i)
        for (const auto &row : book->sheet(i))
            for (const auto &cell : row)
                out << cell.repr();
    return out;
}

// Each value with the name of its member, such as x=1.5, so a value that turned up under another
// member would show as a difference.
QStringList npzValues(const QByteArray &bytes)
{
    QStringList out;
    for (const auto &[name, a] : readNpzBuffer(bytes))
        for (std::int64_t i = 0; i < a.values.size(); ++i)
            out << name + u'=' + a.values.at(i).repr();
    return out;
}

// An archive of one kind whose member `member` holds the given content, stored or
// deflated, and how the values are loaded from it.
struct ArchiveKind {
    const char *what;
    std::function<QByteArray(bool deflate, const QByteArray &content)> build;
    QByteArray member;
    // The two differ in one value and are both well formed, so that nothing but the checksum can
    // tell that one was put in the other's place.
    QByteArray content, changed;   // the member's intact and its changed content
    // Expected to throw an Error for a refused archive; outcome turns that into text.
    std::function<QStringList(const QByteArray &)> load;
};

std::vector<ArchiveKind> archiveKinds()
{
    // The intact w.npy comes first, which makes an error that names x.npy a statement about the
    // damaged member.
    const auto npz = [](bool deflate, const QByteArray &x) {
        return makeZip({{"w.npy", npy("<i8", "(1,)", raw<std::int64_t>({9}))}, {"x.npy", x}}, deflate);
    };
    // The single shared string is what the t="s" cell of the sheet contents refers to.
    const auto xlsx = [](bool deflate, const QByteArray &sheet) { return workbook({{"S", sheet}}, {"name"}, false, deflate); };
    // The kinds have to keep their order, since the test of files on disk takes the first one as
    // the .npz kind.
    return {
        {"npz", npz, "x.npy", npy("<f8", "(3,)", raw<double>({1.5, 2.5, 3.5})),
         npy("<f8", "(3,)", raw<double>({1.5, 2.5, -3.5})), npzValues},
        {"xlsx", xlsx, "xl/worksheets/sheet1.xml", sheetXml("<row><c t=\"s\"><v>0</v></c></row><row><c><v>15</v></c></row>"),
         sheetXml("<row><c t=\"s\"><v>0</v></c></row><row><c><v>14</v></c></row>"), xlsxCells},
    };
}

// The values loaded, or the error's text.
QString outcome(const ArchiveKind &k, const QByteArray &bytes)
{
    // Loaded values start with "w=" for the .npz kind and with a quote for the .xlsx kind, so the
    // prefix "error" cannot be mistaken for a value.
    try {
        return k.load(bytes).join(u' ');
    } catch (const Error &e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(ArchiveMembers, ChangedUnderTheirOldCrcAreRefusedNamingThem)
{
    for (const ArchiveKind &k : archiveKinds())
        for (bool deflate : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (deflate ? " deflated" : " stored"));
            const QByteArray intact = k.build(deflate, k.content);
            const QByteArray changed = k.build(deflate, k.changed);
            EXPECT_FALSE(outcome(k, intact).startsWith("error")) << outcome(k, intact).toStdString();
            // If both contents loaded alike, the refusal below would say nothing about values that
            // are wrong.
            ASSERT_NE(outcome(k, intact), outcome(k, changed));   // the change shows in the values
            // The bytes are those of the changed archive, which just loaded without an error when
            // its CRC matched. The refusal must therefore come from the CRC comparison, and the
            // message has to say so.
            const QString got = outcome(k, underOldCrc(intact, changed, k.member));
            EXPECT_TRUE(got.startsWith("error") && got.contains(QString::fromUtf8(k.member)) && got.contains("CRC-32"))
                << got.toStdString();
        }
}

// Damages one bit at a time and loads the whole archive again. Some flips leave well-formed
// content with another value: bit 0 turns the 5 of "15" into a 4. Any result other than the intact
// values has to be an error that names the member.
TEST(ArchiveMembers, EveryFlippedBitOfAMemberIsRefusedOrChangesNothing)
{
    for (const ArchiveKind &k : archiveKinds())
        for (bool deflate : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (deflate ? " deflated" : " stored"));
            const QByteArray intact = k.build(deflate, k.content);
            const QString good = outcome(k, intact);
            const MemberSpan m = memberSpan(intact, k.member);
            // An empty span would run the loops below zero times, and the test would pass without
            // having tried anything.
            ASSERT_GT(m.size, 0);
            int refused = 0;
            for (qsizetype at = m.data; at < m.data + m.size; ++at)
                for (int bit : {0, 5}) {
                    QByteArray damaged = intact;
                    // Exclusive or flips just this bit; the operands are promoted to int, hence
                    // the cast back to char.
                    damaged[at] = char(damaged[at] ^ (1 << bit));
                    const QString got = outcome(k, damaged);
                    // Deflate's padding bits after the last block carry nothing: such a
                    // flip may load, but only with the intact values.
                    if (got == good)
                        continue;
                    ++refused;
                    // A flip that loads with other values ends up here as well and fails, since
                    // its text does not start with "error".
                    EXPECT_TRUE(got.startsWith("error") && got.contains(QString::fromUtf8(k.member)))
                        << "byte " << at - m.data << " bit " << bit << ": " << got.toStdString();
                }
            if (!deflate) {   // a stored member has no byte without meaning
                // Two flips for each byte, all of them refused: the stored x.npy has 128 + 24 =
                // 152 bytes, which makes 304.
                EXPECT_EQ(refused, 2 * m.size);
            }
        }
}

TEST(ArchiveMembers, DamagedMemberOfAnArchiveFileOnDisk)
{
    // The first kind is the .npz one. It is copied out of the vector, which is gone after this
    // statement.
    const ArchiveKind k = archiveKinds().front();
    velmora::test::TempDir dir;
    // Stored, not deflated, so that the last byte of the member is the last byte of its last
    // value.
    const QByteArray intact = k.build(false, k.content);
    QByteArray damaged = intact;
    const MemberSpan m = memberSpan(intact, k.member);
    // In a little-endian double the last byte carries the sign in its top bit, so 3.5 becomes
    // -3.5. The array stays well formed and the CRC alone gives the damage away.
    damaged[m.data + m.size - 1] = char(damaged[m.data + m.size - 1] ^ 0x80);   // the last value's sign
    velmora::test::writeBytes(dir.file("good.npz"), intact);
    velmora::test::writeBytes(dir.file("bad.npz"), damaged);
    // The intact file is read the same way first: member 1 is x.npy, after w.npy, and its value 2
    // is the one damaged in the other file.
    EXPECT_EQ(readNpz(dir.file("good.npz")).at(1).second.values.at(2).repr(), "3.5");
    try {
        readNpz(dir.file("bad.npz"));
        ADD_FAILURE() << "a damaged member was read";
    } catch (const ValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("x.npy")) << e.what();
    }
}

TEST(Xls, SharedStringsAcrossRecordsUnicodeBooleansDates)
{
    // Made with xlwt: 300 rows of long labels (the shared strings run over several
    // records), booleans, halves, date-times and texts with a non-Latin-1 letter.
    const auto book = openWorkbook(QStringLiteral(VELMORA_SOURCE_DIR "/tests/tabular/data/mixed.xls"));
    const DataFrame df = sheetFrame(book->sheet(0));
    EXPECT_EQ(names(df), QStringList({"label", "flag", "value", "when", "text"}));
    EXPECT_EQ(df.dtypes(), QStringList({"object", "bool", "float64", "datetime64[ns]", "object"}));
    // An assertion, because row 299 is read below.
    ASSERT_EQ(df.rows(), 300);
    EXPECT_EQ(df.iat(299, 0).str(), "row 300 with a longer label");
    EXPECT_EQ(df.iat(0, 1).repr(), "False");
    EXPECT_EQ(df.iat(1, 2).repr(), "1.0");
    EXPECT_EQ(df.iat(0, 3).repr(), "Timestamp('2020-01-02 12:30:00')");
    EXPECT_EQ(df.iat(299, 4).str(), QString::fromUtf8("\u00b5A 300"));
}

TEST(Xls, BrokenContainersAreRefused)
{
    QFile f(QStringLiteral(VELMORA_SOURCE_DIR "/tests/tabular/data/small.xls"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    // Goes through opening, reading and typing each sheet, so damage that shows late is reached
    // too.
    auto readAll = [](const QByteArray &b) {
        const auto book = openXlsBuffer(b);
        for (int i = 0; i < book->sheetNames().size(); ++i)
            sheetFrame(book->sheet(i));
    };
    // A shortened file may still read, so no error is demanded; but if there is one it has to be a
    // FormatError, since anything else leaves the try block and fails the test. The step of 7
    // keeps the number of cuts down while they still fall at varying places within records.
    for (qsizetype cut = 0; cut < good.size(); cut += 7)
        try {
            readAll(good.left(cut));
        } catch (const FormatError &) {
        }
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    QRandomGenerator rng(3);
    for (int i = 0; i < 400; ++i) {
        QByteArray b = good;
        // Up to four bytes change: two draws may hit the same place, and a draw may give the value
        // already there. Reading without an error is therefore allowed here too.
        for (int k = 0; k < 4; ++k)
            b[qsizetype(rng.bounded(quint32(b.size())))] = char(rng.bounded(256));
        try {
            readAll(b);
        } catch (const Error &) {
        }
    }
    QByteArray loop = good;
    std::memset(loop.data() + 0x4C, 0, 4);   // the FAT in sector 0: chains run through it
    // Unlike the random damage above, this has one required result: the reader must stop and
    // report the format error, not follow the chain without end.
    EXPECT_THROW(readAll(loop), FormatError);
}
