#include "core/errors.h"
#include "ini/configobj.h"
#include "testutil.h"

#include <QFile>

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
    EXPECT_TRUE(g.at("none").isList() && g.at("none").toList().empty());
    EXPECT_TRUE(g.at("nothing").isList() && g.at("nothing").toList().empty());
    EXPECT_EQ(g.at("empty").toString(), "");
    EXPECT_EQ(g.at("multi").toString(), "first\nsecond");
    EXPECT_EQ(g.at("inner").toRecord().at("deep").toString(), "yes");
    EXPECT_EQ(r.at("Other").toRecord().at("k").toString(), "v");
}

TEST(ConfigObj, BrokenFilesRaiseFormatErrorNamingTheLine)
{
    const char *broken[] = {
        "[General]\nno equals sign here\n",
        "[General\nk = v\n",
        "[General]\nk = 1\nk = 2\n",
        "[A]\n[A]\n",
        "[A]\nk = \"unterminated\n",
        "[A]\nk = '''never closed\n",
        "[[too deep]]\n",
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
    EXPECT_EQ(back.root().at("S").toRecord().at("n").toString(), "3");
    EXPECT_EQ(back.root().at("S").toRecord().at("items").asStringList(), (QStringList{"a", "b"}));
    ConfigObj nowhere;
    EXPECT_NO_THROW(nowhere.write());
}
