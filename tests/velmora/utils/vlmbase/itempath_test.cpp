// Item paths: locator records and sheet texts converted at the edge, and the encoded
// form a drag carries, which keeps names with commas whole.
#include "velmora/utils/vlmbase/itempath.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(ItemPath, LocatorsConvertBothWays)
{
    // widgetID is not part of a path: it is dropped on conversion, which is why the locator made
    // from the path has three entries and not four.
    const Record locator{{QStringLiteral("rootitem"), QStringLiteral("Folder1")},
                         {QStringLiteral("childitem"), QStringLiteral("Table")},
                         {QStringLiteral("itemname"), QStringLiteral("T")},
                         {QStringLiteral("widgetID"), 7}};
    const ItemPath path = ItemPath::fromLocator(locator);
    EXPECT_EQ(path, (ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T"), std::nullopt}));
    EXPECT_EQ(path.toLocator().size(), 3);
    EXPECT_EQ(ItemPath::fromLocator(path.toLocator()), path);
    // A missing key and a key whose value is not text are told apart: KeyError here, TypeError for
    // the null item name below.
    EXPECT_THROW(ItemPath::fromLocator(Record{{QStringLiteral("rootitem"), QStringLiteral("F")}}), KeyError);
    Record noText = locator;
    noText.insert(QStringLiteral("itemname"), Value());
    EXPECT_THROW(ItemPath::fromLocator(noText), TypeError);
}

TEST(ItemPath, SheetTextsNeedExactlyFourParts)
{
    const ItemPath path = ItemPath::fromSheetSource(QStringLiteral("Folder1,Table,T,Sheet1"));
    EXPECT_EQ(path.sheet, QStringLiteral("Sheet1"));
    EXPECT_EQ(path.sheetSource(), QStringLiteral("Folder1,Table,T,Sheet1"));
    // Parts are taken literally, so the leading space stays in the folder name.
    EXPECT_EQ(ItemPath::fromSheetSource(QStringLiteral(" Folder1,Table,T,Sheet1")).folder, QStringLiteral(" Folder1"));
    // Three parts, five parts and an empty text.
    for (const char *text : {"Folder1,Table,T", "Folder1,Table,T,Sheet1,x", ""})
        EXPECT_THROW(ItemPath::fromSheetSource(QString::fromUtf8(text)), ValueError) << text;
}

TEST(ItemPath, TheEncodedFormKeepsCommasAndTheSheet)
{
    // Joined with commas, these four names read as seven parts: F, 1, Table, a, b, s and 1.
    const ItemPath withComma{QStringLiteral("F,1"), QStringLiteral("Table"), QStringLiteral("a,b"), QStringLiteral("s,1")};
    // The comma text of such a path cannot be read back; its encoded form can.
    EXPECT_THROW(ItemPath::fromSheetSource(withComma.sheetSource()), ValueError);
    EXPECT_EQ(ItemPath::decode(withComma.encode()), withComma);
    const ItemPath item{QStringLiteral("F"), QStringLiteral("Data"), QStringLiteral("d"), std::nullopt};
    EXPECT_EQ(ItemPath::decode(item.encode()), item);
    // The sheet takes part in the hash, so a path and its item-only form stay distinct keys.
    EXPECT_NE(qHash(withComma), qHash(withComma.itemOnly()));
    // Rejected are empty input, arrays of zero, two or five entries, an entry that is a number,
    // and an object instead of an array.
    for (const char *bytes : {"", "[]", "[\"a\",\"b\"]", "[\"a\",\"b\",1]", "{\"a\":1}", "[\"a\",\"b\",\"c\",\"d\",\"e\"]"})
        EXPECT_THROW(ItemPath::decode(QByteArray(bytes)), FormatError) << bytes;
}
