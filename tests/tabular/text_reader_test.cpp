// The text reader against its former character-by-character implementation: texts made
// to put quoted fields, line ends, multi-byte characters, missing values and mixed
// columns on the edges of the threads' shares, read with tiny shares so that every
// text is split many times.
#include "tabular/table.h"

#include "core/errors.h"
#include "core/mappedfile.h"
#include "testutil.h"
#include "text_reference.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cstring>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::tabular;
using frame::DataFrame;

namespace {

// Everything a reader's result shows: names, types and every cell's repr (-0.0 and
// nan included), or the error's text.
std::string describe(const std::function<DataFrame()> &read)
{
    try {
        const DataFrame df = read();
        QStringList out{df.columns().toStringList().join(u'|'), df.dtypes().join(u'|')};
        for (std::int64_t j = 0; j < df.cols(); ++j) {
            QStringList col;
            for (std::int64_t i = 0; i < df.rows(); ++i)
                col << df.iat(i, j).repr();
            out << col.join(u'|');
        }
        return out.join(u'\n').toStdString();
    } catch (const ValueError &e) {
        return std::string("ValueError: ") + e.what();
    }
}

std::string ours(const QString &text, const TextOptions &o, std::size_t chunk, bool own = false)
{
    const QByteArray utf8 = text.toUtf8();
    return describe([&] { return tabular::detail::parseUtf8(utf8, o, chunk, own); });
}

std::string former(const QString &text, const TextOptions &o)
{
    return describe([&] { return reference::referenceParseText(text, o); });
}

// A line "<key>: <n> kB" of /proc/self/status, in bytes (-1 when there is none).
qint64 statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).replace("kB", "").trimmed().toLongLong() * 1024;
    return -1;
}

// The most resident memory `run` added to what the process held before it, or -1 where
// the system cannot tell (its high-water mark cannot be reset).
qint64 addedPeak(const std::function<void()> &run)
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    const bool fresh = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
    reset.close();
    const qint64 before = statusBytes("VmRSS:");
    run();
    const qint64 peak = statusBytes("VmHWM:");
    return fresh && before >= 0 && peak >= 0 ? peak - before : -1;
}

} // namespace

TEST(TextReader, ShareEdgesInsideRowsAndCharacters)
{
    // Reference values: pandas 1.5 read_csv of the same texts.
    struct Case {
        const char *what;
        QString text;
        QStringList expected;   // names, dtypes, then each column's cells
    };
    const std::vector<Case> cases = {
        {"quoted field with line ends across shares",
         "a,b\n1,\"x\ny\nz,\"\"q\"\"\"\n2,\"\n\n\n\"\n3,w\n",
         {"a|b", "int64|object", "1|2|3", "'x\\ny\\nz,\"q\"'|'\\n\\n\\n'|'w'"}},
        {"CRLF line ends", "a,b\r\n1,2.5\r\n3,\r\n\r\n5,6\r\n",
         {"a|b", "int64|float64", "1|3|5", "2.5|nan|6.0"}},
        {"multi-byte characters", QString::fromUtf8("µ,中文\n1,中\n2,文字\n3,\xF0\x9F\x98\x80\n"),
         {QString::fromUtf8("µ|中文"), "int64|object", "1|2|3", QString::fromUtf8("'中'|'文字'|'\xF0\x9F\x98\x80'")}},
        {"missing values and mixed columns", "a,b,c,d\nNA,1,True,x\n,2,False,1\nnan,,True,2.5\n",
         {"a|b|c|d", "float64|float64|bool|object", "nan|nan|nan", "1.0|2.0|nan", "True|False|True", "'x'|'1'|'2.5'"}},
        {"-0 after a float is a float", "a\n1.5\n2\n3\n4\n5\n6\n7\n-0\n",
         {"a", "float64", "1.5|2.0|3.0|4.0|5.0|6.0|7.0|-0.0"}},
        {"-0 among integers is an integer", "a\n-0\n1\n2\n3\n4\n5\n6\n7\n",
         {"a", "int64", "0|1|2|3|4|5|6|7"}},
        {"-0 before a float is a float", "a\n-0\n1\n2\n3\n4\n5\n6\n-00\n1.5\n",
         {"a", "float64", "-0.0|1.0|2.0|3.0|4.0|5.0|6.0|-0.0|1.5"}},
        {"-0 among integers and missing values", "a\n-0\n1\nNA\n",
         {"a", "float64", "0.0|1.0|nan"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = c.expected.join(u'\n').toStdString();
        EXPECT_EQ(former(c.text, {}), expected);
        for (std::size_t chunk : {1, 2, 3, 5, 8, 13, 64, 1 << 20})
            EXPECT_EQ(ours(c.text, {}, chunk), expected) << "shares of " << chunk << " bytes";
    }
}

TEST(TextReader, SameAsFormerReaderOnRandomTexts)
{
    // Pieces that matter to the tokenizer and to the typing, joined at random.
    const QStringList pieces = {
        "1", "-2", "0", "-0", "+7", "007", "1.5", "-1e3", "2.", ".5", "1e400", "99999999999999999999", "inf", " 3 ",
        "NA", "", "nan", "NULL", "#N/A", "True", "false", "x", "a b", QString::fromUtf8("µ"), QString::fromUtf8("中文"),
        QString::fromUtf8("\xF0\x9F\x98\x80"), "\"q\"", "\"a,b\"", "\"line\nend\"", "\"x\"\"y\"", "\"\"", "ab\"c",
        "\"open", "#note", "%", "::", ";", "\t", "  ",
    };
    const QStringList rowEnds = {"\n", "\r\n", "\r", "\n\n", ";"};
    QRandomGenerator rng(20261219);
    for (int round = 0; round < 800; ++round) {
        TextOptions o;
        switch (rng.bounded(5)) {
        case 0: o.columnSeparator = TextOptions::ColumnSeparator::Tab; break;
        case 1: o.columnSeparator = TextOptions::ColumnSeparator::Whitespace; break;
        case 2: o.otherColumn = "::"; break;
        case 3: o.otherColumn = QString::fromUtf8("µ"); break;
        default: break;
        }
        if (rng.bounded(6) == 0) {
            o.rowEndOfLine = false;
            o.otherRow = rng.bounded(2) ? ";" : ";;";
        }
        o.skipRows = int(rng.bounded(3));
        o.skipFooter = int(rng.bounded(2));
        if (rng.bounded(4) == 0)
            o.header = std::nullopt;
        else
            o.header = int(rng.bounded(2));
        if (rng.bounded(3) == 0)
            o.comment = rng.bounded(2) ? "%" : "";
        const QString sep = o.columnSeparator == TextOptions::ColumnSeparator::Tab          ? "\t"
                            : o.columnSeparator == TextOptions::ColumnSeparator::Whitespace ? " "
                                                                                           : o.otherColumn;
        // Columns of one kind now and then, so numeric typing is reached too.
        const int width = 1 + int(rng.bounded(4));
        const int rows = 1 + int(rng.bounded(12));
        const bool numeric = rng.bounded(2);
        QString text;
        for (int r = 0; r < rows; ++r) {
            QStringList fields;
            const int w = rng.bounded(8) == 0 ? width + 1 - int(rng.bounded(3)) : width;
            for (int j = 0; j < w; ++j)
                fields << (numeric && rng.bounded(8) ? pieces[int(rng.bounded(12))] : pieces[int(rng.bounded(pieces.size()))]);
            text += fields.join(sep) + rowEnds[int(rng.bounded(rowEnds.size()))];
        }
        if (rng.bounded(4) == 0)
            text.chop(1);
        const std::string expected = former(text, o);
        for (std::size_t chunk : {1, 4, 16}) {
            ASSERT_EQ(ours(text, o, chunk), expected) << "round " << round << ", shares of " << chunk << " bytes, text:\n"
                                                      << text.toStdString();
        }
        // As a file's bytes are read: given back as the rows are read, put back when a
        // column is read again.
        ASSERT_EQ(ours(text, o, 4, true), expected) << "round " << round << ", the reader's own bytes, text:\n"
                                                    << text.toStdString();
    }
}

TEST(TextReader, QuotedRowsWithLineFeedsSameAsFormerReader)
{
    // Texts whose rows are split by the quote-aware line scan: '\n' line ends only, a
    // one-byte separator, quotes everywhere (opening fields, inside fields, doubled,
    // left open, holding line ends and separators), blank and quoted-empty rows.
    const QStringList pieces = {"1", "x", "", "\"\"", "\"a,b\"", "\"l\nm\"", "\"\n\"", "\"x\"\"y\"", "ab\"c", "\"q\"r",
                                "\"\"\"\"", "\"", " \"s\"", "\"open", "2.5", "True"};
    QRandomGenerator rng(20261228);
    for (int round = 0; round < 600; ++round) {
        TextOptions o;
        o.comment.clear();
        if (rng.bounded(3) == 0)
            o.columnSeparator = TextOptions::ColumnSeparator::Tab;
        o.header = rng.bounded(3) ? std::optional<int>(0) : std::nullopt;
        const QString sep = o.columnSeparator == TextOptions::ColumnSeparator::Tab ? "\t" : ",";
        const int width = 1 + int(rng.bounded(3));
        QString text;
        for (int r = 0, rows = 1 + int(rng.bounded(10)); r < rows; ++r) {
            QStringList fields;
            for (int j = 0, w = rng.bounded(6) ? width : 1; j < w; ++j)
                fields << pieces[int(rng.bounded(pieces.size()))];
            text += fields.join(sep) + (rng.bounded(6) ? "\n" : "\n\n");
        }
        if (rng.bounded(4) == 0)
            text.chop(1);
        const std::string expected = former(text, o);
        for (std::size_t chunk : {1, 3, 8, 64})
            ASSERT_EQ(ours(text, o, chunk), expected) << "round " << round << ", shares of " << chunk << " bytes, text:\n"
                                                      << text.toStdString();
    }
}

TEST(TextReader, LongTextColumnsSameAsFormerReader)
{
    // Thousands of rows: texts that repeat (shared among their cells), texts that first
    // are all distinct and then repeat, quoted texts with and without quotes inside,
    // and booleans, some quoted.
    QString text = "few,distinct,quoted,flag\n";
    for (int r = 0; r < 12000; ++r) {
        const QString distinct = r < 6000 ? QStringLiteral("d%1").arg(r) : QStringLiteral("d%1").arg(r % 7);
        const QString quoted = r % 3 ? QStringLiteral("\"p %1, q\"").arg(r % 50) : QStringLiteral("\"say \"\"%1\"\"\"").arg(r % 4);
        const QString flag = r % 5 ? (r % 2 ? "True" : "false") : "\"TRUE\"";
        text += QStringLiteral("t%1,%2,%3,%4\n").arg(r % 13).arg(distinct, quoted, flag);
    }
    const std::string expected = former(text, {});
    for (std::size_t chunk : {std::size_t(4096), std::size_t(1) << 20})
        EXPECT_EQ(ours(text, {}, chunk), expected) << "shares of " << chunk << " bytes";
}

TEST(TextReader, LargeFileReadAsItsTextWithCompactTexts)
{
    // Megabytes of rows, so that the rows already read are let go while later ones are
    // read; the texts come out as compact text columns with the values of the text.
    const test::TempDir dir;
    QByteArray bytes = "n,name,note,flag\n";
    for (int r = 0; r < 90000; ++r)
        bytes += QByteArray::number(r) + ",k" + QByteArray::number(r % 37) + ",\"say \"\"" + QByteArray::number(r) +
                 "\"\", again, and again\"," + (r % 3 ? "True" : "False") + (r < 2000 && r % 500 == 499 ? "\r\n" : "\n");
    const QString path = dir.file("large.csv");
    test::writeBytes(path, bytes);
    const DataFrame df = readTextFile(path, {});
    ASSERT_EQ(df.rows(), 90000);
    EXPECT_NE(df.columnAt(1)->textStore(), nullptr);
    EXPECT_NE(df.columnAt(2)->textStore(), nullptr);
    EXPECT_EQ(describe([&] { return df; }), ours(QString::fromUtf8(bytes), {}, std::size_t(1) << 20));
    EXPECT_EQ(df.iat(89999, 2).toText(), u"say \"89999\", again, and again");
}

TEST(TextReader, FilesDecodedAsBefore)
{
    const test::TempDir dir;
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"UTF-8", "a,b\n1,\xC2\xB5\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "a,b\n1,\xC2\xB5\n"},
        {"UTF-8 with two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "a,b\n1,2\n"},
        {"UTF-8 mark, then bytes that are no UTF-8", "\xEF\xBB\xBF" "a,b\n1,\xB5\n"},
        {"Latin-1", "a,b\n1,\xB5\n"},
        {"cut inside a character at the end", "a,b\n1,x\xC2"},
        {"UTF-16LE", QByteArray("\xFF\xFE" "a\0,\0b\0\n\0" "1\0,\0\xB5\0", 16)},
        {"UTF-16BE", QByteArray("\xFE\xFF\0a\0,\0b\0\n\0" "1\0,\0\xB5", 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file("t.csv");
        test::writeBytes(path, c.bytes);
        EXPECT_EQ(describe([&] { return readTextFile(path, {}); }),
                  describe([&] { return reference::referenceParseText(decodeText(c.bytes), {}); }));
    }
    EXPECT_THROW(readTextFile(dir.file("none.csv"), {}), IOError);
}

// A file's rows come to the pass over the cells in windows of the file: rows longer
// than a window (a quoted text of 100 kB with line ends and quotes inside), rows that
// end where a window ends, blank lines and CRLF between them, on many threads and on
// one; the same as the bytes read in memory.
TEST(TextReader, RowsLongerThanTheReadWindowComeWhole)
{
    const test::TempDir dir;
    QByteArray bytes = "n,text,x\n";
    for (int r = 0; r < 3000; ++r) {
        QByteArray text = "t" + QByteArray::number(r % 17);
        if (r % 500 == 7)
            text = '"' + QByteArray(100000 + r, 'a').replace(0, 20, "line\nend \"\"q\"\"\r\n") + '"';
        else if (r % 97 == 3)
            text = QByteArray(65536 - 12, 'b');   // about a window's length
        bytes += QByteArray::number(r) + ',' + text + ',' + QByteArray::number(r * 0.5) + (r % 7 ? "\n" : "\r\n");
        if (r % 211 == 0)
            bytes += "\n";
    }
    const QString path = dir.file("long.csv");
    test::writeBytes(path, bytes);
    const std::string expected = ours(QString::fromUtf8(bytes), {}, std::size_t(1) << 30);
    ASSERT_EQ(expected.rfind("ValueError", 0), std::string::npos) << expected.substr(0, 200);
    for (std::size_t chunk : {std::size_t(4096), std::size_t(200000), std::size_t(1) << 30}) {
        SCOPED_TRACE(chunk);
        EXPECT_EQ(describe([&] { return tabular::detail::readTextFile(path, {}, chunk, {}); }), expected);
    }
}

// A file's rows are given back as they are read, and the bytes come back from the file
// for the columns read a second time: one of numbers that turns out to hold a text near
// its end, truth values followed by a missing value or by a number, integers with a
// "-0" after a float further up (read again as floats), beside columns made in the one
// pass. Megabytes of rows, so that many ranges of whole pages go before the second
// reading; the same as the bytes read without giving anything back.
TEST(TextReader, ColumnsReadAgainAfterTheRowsWereGivenBack)
{
    const test::TempDir dir;
    const int rows = 60000;
    const struct {
        const char *what;
        std::function<QByteArray(int)> cell;
    } columns[] = {
        {"numbers, then a text", [&](int r) { return r == rows - 3 ? QByteArray("late") : QByteArray::number(r * 7); }},
        {"truth values, then a missing one", [&](int r) { return r == rows - 2 ? QByteArray() : QByteArray(r % 2 ? "True" : "False"); }},
        {"truth values, then a number", [&](int r) { return r == rows / 2 ? QByteArray("1") : QByteArray(r % 3 ? "True" : "False"); }},
        {"integers, a float, then -0", [&](int r) { return r == 10 ? QByteArray("2.5") : r == rows - 5 ? QByteArray("-0") : QByteArray::number(r); }},
        {"texts", [&](int r) { return "\"item " + QByteArray::number(r % 911) + ", kept\""; }},
        {"floats", [&](int r) { return QByteArray::number(r * 0.25); }},
    };
    for (const auto &late : {0, 1, 2, 3}) {
        SCOPED_TRACE(columns[late].what);
        QByteArray bytes = QByteArray(columns[late].what).replace(',', ';') + ",texts,floats\n";
        for (int r = 0; r < rows; ++r)
            bytes += columns[late].cell(r) + ',' + columns[4].cell(r) + ',' + columns[5].cell(r) + '\n';
        const QString path = dir.file("again.csv");
        test::writeBytes(path, bytes);
        const std::string expected = ours(QString::fromUtf8(bytes), {}, std::size_t(256) << 10);
        EXPECT_EQ(describe([&] { return readTextFile(path, {}); }), expected);
        EXPECT_EQ(ours(QString::fromUtf8(bytes), {}, 4096, true), expected);
        EXPECT_EQ(test::readBytes(path), bytes);
    }
}

// Another program cuts the file short, empties it, writes other rows over it, writes
// it anew or extends it while it is read: right after it is mapped, once its rows are
// found (every later reading starts from a row start found in the old bytes), or once
// its numbers are read (a column is then read again and the texts are still to come).
// Each such read ends in the error that says so, within a few times the file's memory:
// never in a table, in another error (a row with more fields than the header), in rows
// read from their start to the end of the mapping (gigabytes of texts of zeros), or in
// a signal.
TEST(TextReader, AFileChangedWhileItIsReadSaysSo)
{
    const test::TempDir dir;
    const QString path = dir.file("changing.csv");
    const int rows = 6000;
    QByteArray bytes = "id,value,name,flag,note,late\n";
    for (int r = 0; r < rows; ++r)
        bytes += QByteArray::number(r * 37 - 1000) + ',' + (r % 20 ? QByteArray::number(r * 0.125) : QByteArray()) +
                 ",sample_" + QByteArray::number(r % 500) + ',' + (r % 3 ? "True" : "False") + ",\"note " +
                 QByteArray::number(r) + ", again\"," + (r == rows - 3 ? QByteArray("late") : QByteArray::number(r)) + '\n';
    QByteArray other = "a\n";   // one column, then rows of eight fields
    while (other.size() < bytes.size())
        other += "1,2,3,4,5,6,7,8\n";
    other.truncate(bytes.size());
    const auto writeOver = [](QFile &f, QIODevice::OpenMode mode, const QByteArray &b) {
        ASSERT_TRUE(f.open(mode));
        ASSERT_EQ(f.write(b), b.size());
        f.close();
    };
    const struct {
        const char *what;
        std::function<void(QFile &)> change;   // empty: left alone
    } changes[] = {
        {"left alone", {}},
        {"cut short", [&](QFile &f) { ASSERT_TRUE(f.resize(bytes.size() / 2)); }},
        {"emptied", [&](QFile &f) { ASSERT_TRUE(f.resize(0)); }},
        {"written over with other rows", [&](QFile &f) { writeOver(f, QIODevice::ReadWrite, other); }},
        {"written anew, shorter", [&](QFile &f) { writeOver(f, QIODevice::WriteOnly | QIODevice::Truncate, other.left(other.size() / 3)); }},
        {"extended", [&](QFile &f) { writeOver(f, QIODevice::Append, bytes.mid(bytes.indexOf('\n') + 1)); }},
    };
    const std::string table = ours(QString::fromUtf8(bytes), {}, 4096);
    const std::string error = QStringLiteral("IOError: cannot read %1: another program changed %1 (cut it short, wrote "
                                             "to it or extended it) while it was read").arg(path).toStdString();
    enum class When { Mapped, RowsFound, NumbersRead };
    const char *const whenNames[] = {"right after it was mapped", "once its rows were found", "once its numbers were read"};
    for (const When when : {When::Mapped, When::RowsFound, When::NumbersRead}) {
        qint64 unchanged = 0;   // bytes the read of the file left alone added
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(c.what) + ", " + whenNames[int(when)]);
            test::writeBytes(path, bytes);
            {
                // An hour old, so that a write in place shows in its time.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            }
            int changed = 0;
            const auto change = [&] {
                if (!c.change || changed++)
                    return;
                QFile f(path);
                c.change(f);
            };
            velmora::detail::setAfterMapping([&](const QString &) {
                if (when == When::Mapped)
                    change();
            });
            std::string got;
            const qint64 added = addedPeak([&] {
                try {
                    const DataFrame df = tabular::detail::readTextFile(path, {}, 4096, [&](tabular::detail::ReadStep step) {
                        using tabular::detail::ReadStep;
                        if ((when == When::RowsFound && step == ReadStep::RowsFound) ||
                            (when == When::NumbersRead && step == ReadStep::NumbersRead))
                            change();
                    });
                    got = describe([&] { return df; });
                } catch (const IOError &e) {
                    got = std::string("IOError: ") + e.what();
                } catch (const std::exception &e) {
                    got = std::string("other: ") + e.what();
                }
            });
            velmora::detail::setAfterMapping({});
            EXPECT_EQ(changed, c.change ? 1 : 0);
            EXPECT_EQ(got, c.change ? error : table);
            // A changed read takes no more memory than the read of the file left alone
            // (the first case), give or take a few times the file (-1: the system cannot
            // tell).
            if (!c.change)
                unchanged = added;
            else
                EXPECT_LT(added, unchanged + 8 * bytes.size()) << "bytes added to the resident memory by the read";
        }
    }
}
