/*
 * Checks writing frames to .xlsx workbooks: several sheets in one file, refused sheet names and
 * aliases, paths that cannot be written, and the column limit. Each to_excel() call adds a sheet
 * to an open ExcelWriter, and close() ends the writer's use. The files go into a temporary folder
 * made for each test.
 */
#include "frame/dataframe.h"
#include "frame/excel.h"

#include "core/errors.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::frame;

namespace {
DataFrame small() { return DataFrame::fromColumns({{"a", std::vector<double>{1, 2}}, {"b", QStringList{"x", "y"}}}); }

// Gives an empty array when the file cannot be opened, so a missing workbook fails the comparison.
// An .xlsx file is a ZIP archive, which begins with "PK".
QByteArray head(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
}
} // namespace

TEST(Excel, WritesAWorkbookOfSeveralSheets)
{
    test::TempDir dir;
    const QString path = dir.file("two.xlsx");
    ExcelWriter w(path);
    ExcelOptions first;
    small().to_excel(w, first);
    ExcelOptions second;
    second.sheetName = "Other";
    second.index = false;
    small().to_excel(w, second);
    EXPECT_EQ(w.sheetNames(), (QStringList{"Sheet1", "Other"}));
    w.close();
    EXPECT_FALSE(w.isOpen());
    EXPECT_EQ(head(path), QByteArray("PK"));
    EXPECT_THROW(small().to_excel(w, second), ValueError);
}

TEST(Excel, RefusesBadSheetsAndReportsUnwritablePaths)
{
    test::TempDir dir;
    ExcelWriter w(dir.file("bad.xlsx"));
    small().to_excel(w);
    ExcelOptions again;
    // The default name "Sheet1" is already taken in this workbook.
    EXPECT_THROW(small().to_excel(w, again), ValueError);
    ExcelOptions longName;
    // Excel allows at most 31 characters in a sheet name.
    longName.sheetName = QString(40, u'n');
    EXPECT_THROW(small().to_excel(w, longName), ValueError);
    ExcelOptions badChars;
    badChars.sheetName = "a/b";
    EXPECT_THROW(small().to_excel(w, badChars), ValueError);
    ExcelOptions aliases;
    aliases.sheetName = "S";
    aliases.names = QStringList{"only"};
    EXPECT_THROW(small().to_excel(w, aliases), ValueError);
    EXPECT_EQ(w.sheetNames(), QStringList{"Sheet1"});

    ExcelWriter nowhere(dir.file("no/such/folder/x.xlsx"));
    // Adding the sheet succeeds even though the folder does not exist; the error surfaces at
    // close().
    small().to_excel(nowhere);
    EXPECT_THROW(nowhere.close(), IOError);
}

TEST(Excel, SheetSizeLimit)
{
    test::TempDir dir;
    ExcelWriter w(dir.file("wide.xlsx"));
    std::vector<std::pair<Scalar, ColumnInput>> cols;
    for (int j = 0; j < 16384; ++j) cols.emplace_back(j, ColumnInput(std::vector<double>{1}));
    EXPECT_THROW(DataFrame::fromColumns(cols).to_excel(w), ValueError);   // with the index column: one too many
    ExcelOptions noIndex;
    noIndex.index = false;
    EXPECT_NO_THROW(DataFrame::fromColumns(cols).to_excel(w, noIndex));
}
