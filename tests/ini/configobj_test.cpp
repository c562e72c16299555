/*
 * Checks the INI reader and writer both ways: documents built in memory are compared with their
 * exact text, and texts are parsed into nested records. The quoting cases are also parsed back,
 * which ties the two directions together. Malformed texts must end in a FormatError that gives a
 * line. The last tests work on files in a temporary directory and cover loading, writing and the
 * choice between rewriting a file and leaving it alone.
 */
#include "core/errors.h"
#include "ini/configobj.h"
#include "testutil.h"

#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::ini::ConfigObj;

TEST(ConfigObj, WritesSectionsInOrderWithIndentedKeys)
{
    ConfigObj doc;
    doc.root().insert("General", Record{{"version", "0.1.0"}, {"theme", "lightblue"}});
    doc.root().insert("matplotlib", Record{{"figwidth", 12}, {"ratio", 0.5}});
    EXPECT_EQ(doc.serialize(),
              "[General]\n    version = 0.1.0\n    theme = lightblue\n[matplotlib]\n    figwidth = 12\n    ratio = 0.5\n");
}

TEST(ConfigObj, QuotesWhatReadingWouldOtherwiseChange)
{
    // The choice of quotes depends on the content: a value with double quotes goes into single
    // ones, and one with both kinds, or with a line break, into triple double quotes. Backslashes
    // are no escapes and need no quoting. A value ending in a double quote yields four in a row,
    // so the reader must take the last three as the closing mark.
    const struct { const char *value; const char *written; } cases[] = {
        {"#1f77b4ff", "\"#1f77b4ff\""},
        {"plain", "plain"},
        {"", "\"\""},
        {"a, b", "\"a, b\""},
        {" padded", "\" padded\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"C:\\path\\x", "C:\\path\\x"},
        {"two\nlines", "\"\"\"two\nlines\"\"\""},
        // Triple-quoted values that end in the quote character itself.
        {"it's \"x\"", "\"\"\"it's \"x\"\"\"\""},
        {"two\nlines \"", "\"\"\"two\nlines \"\"\"\""},
        // Blanks that end the first of several lines.
        {"first \nsecond", "\"\"\"first \nsecond\"\"\""},
        {"\t\n", "\"\"\"\t\n\"\"\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ini::quoteValue(QString::fromUtf8(c.value)).toStdString(), c.written) << c.value;
        // And every value reads back unchanged.
        ConfigObj doc;
        doc.root().insert("s", Record{{"k", QString::fromUtf8(c.value)}});
        const Record back = ConfigObj::parse(doc.serialize());
        EXPECT_EQ(back.at("s").toRecord().at("k").toString().toStdString(), c.value);
    }
}

TEST(ConfigObj, ReadsCommentsListsQuotesAndNesting)
{
    // A trailing comma makes a list: "x," has one element and a lone "," none, while "empty =" is
    // an empty text. [Other] follows [[inner]] directly, so a single bracket must lead back to the
    // top level.
    const QByteArray text =
        "# leading comment\n"
        "top = 1\n"
        "[General]\n"
        "  color = \"#DAA520\"   # inline comment\n"
        "  bare = value # comment\n"
        "  list = a, 'b c', d\n"
        "  one = x,\n"
        "  none = ,\n"
        "  nothing = ,   # comment\n"
        "  empty =\n"
        "  multi = '''first\n"
        "second'''\n"
        "  [[inner]]\n"
        "    deep = yes\n"
        "[Other]\n"
        "k = v\n";
    const Record r = ConfigObj::parse(text);
    EXPECT_EQ(r.keys(), (QStringList{"top", "General", "Other"}));
    const Record &g = r.at("General").toRecord();
    EXPECT_EQ(g.at("color").toString(), "#DAA520");
    EXPECT_EQ(g.at("bare").toString(), "value");
    EXPECT_EQ(g.at("list").asStringList(), (QStringList{"a", "b c", "d"}));
    EXPECT_EQ(g.at("one").asStringList(), (QStringList{"x"}));
    // The isList check tells an empty list from an empty text.
    EXPECT_TRUE(g.at("none").isList() && g.at("none").toList().empty());
    EXPECT_TRUE(g.at("nothing").isList() && g.at("nothing").toList().empty());
    EXPECT_EQ(g.at("empty").toString(), "");
    EXPECT_EQ(g.at("multi").toString(), "first\nsecond");
    EXPECT_EQ(g.at("inner").toRecord().at("deep").toString(), "yes");
    EXPECT_EQ(r.at("Other").toRecord().at("k").toString(), "v");
}

TEST(ConfigObj, BrokenFilesRaiseFormatErrorNamingTheLine)
{
    // Repeated keys and sections are refused rather than merged, and [[too deep]] fails because no
    // section encloses it.
    const char *broken[] = {
        "[General]\nno equals sign here\n",
        "[General\nk = v\n",
        "[General]\nk = 1\nk = 2\n",
        "[A]\n[A]\n",
        "[A]\nk = \"unterminated\n",
        "[A]\nk = '''never closed\n",
        "[[too deep]]\n",
        "[A]\nk = v\nnote = caf\xe9 cr\xe8me\n",   // Latin-1, not UTF-8
    };
    for (const char *text : broken) {
        try {
            ConfigObj::parse(QByteArray(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const FormatError &e) {
            EXPECT_TRUE(e.message().contains("at line")) << e.what();
        }
    }
}

TEST(ConfigObj, FileRoundTripAndAbsentFile)
{
    test::TempDir dir;
    const QString path = dir.file("a.ini");
    ConfigObj missing(path);
    EXPECT_TRUE(missing.root().empty());
    EXPECT_FALSE(QFile::exists(path));
    missing.root().insert("S", Record{{"colour", "#ff0000"}, {"n", 3}, {"items", List{"a", "b"}}});
    missing.write();
    ConfigObj back(path);
    EXPECT_EQ(back.root().at("S").toRecord().at("colour").toString(), "#ff0000");
    // Numbers come back as text, since the file holds no types.
    EXPECT_EQ(back.root().at("S").toRecord().at("n").toString(), "3");
    EXPECT_EQ(back.root().at("S").toRecord().at("items").asStringList(), (QStringList{"a", "b"}));
    ConfigObj nowhere;
    // A document without a filename has nowhere to go, and its write does nothing.
    EXPECT_NO_THROW(nowhere.write());
}

// A second write of the same document finds the file as written and leaves it; a
// file changed, removed or replaced since then gets the document again.
TEST(ConfigObj, RewritesOnlyWhatTheFileNoLongerHolds)
{
    test::TempDir dir;
    const QString path = dir.file("a.ini");
    ConfigObj doc(path);
    doc.root().insert("S", Record{{"n", 3}});
    doc.write();
    const QByteArray text = doc.serialize();
    // A file that can't be opened reads as empty bytes, which never equal the document's text.
    const auto readBack = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The QFile closes on return, so the bytes are on disk before the next write looks at them.
    const auto overwrite = [&path](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };

    // A write replaces the file by a new one (a rename), so the same file is still there.
    const auto fileId = [&path] {
        // A failed stat gives 0, so equal ids alone don't prove the file exists; the content check
        // after them does.
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = fileId();
    doc.write();
    EXPECT_EQ(fileId(), before);
    EXPECT_EQ(readBack(), text);

    overwrite("[S]\nn = 4\n");
    doc.write();
    EXPECT_EQ(readBack(), text);
    // The final line break becomes "0", turning "n = 3" into "n = 30" at the same length, so
    // comparing sizes alone would miss the change.
    overwrite(text.left(text.size() - 1) + "0");
    doc.write();
    EXPECT_EQ(readBack(), text);
    QFile::remove(path);
    doc.write();
    EXPECT_EQ(readBack(), text);

    // A copy written to another file writes it.
    ConfigObj other = doc;
    // The copy holds the text already written to a.ini, so the decision to skip a write must
    // depend on the path too.
    other.setFilename(dir.file("b.ini"));
    other.write();
    EXPECT_TRUE(QFile::exists(dir.file("b.ini")));
}
