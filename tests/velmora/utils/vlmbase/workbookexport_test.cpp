// The workbook exports, read back with the tools users have: openpyxl for Excel,
// pandas for CSV, SciPy's loadmat for MATLAB files.
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace velmora;
using frame::Column;
using frame::DataFrame;
using frame::Scalar;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

VlmArray sheetOf(std::vector<std::pair<Scalar, frame::ColumnInput>> cols, const QStringList &names)
{
    VlmArray sheet(DataFrame::fromColumns(cols));
    sheet.setNames(names);
    return sheet;
}

// Sheets added in the order "zeta", "Sheet1", "alpha" (not alphabetical): floats with a
// missing value, integers and truth values, and a mixed sheet with texts.
VlmTbModel exportBook()
{
    VlmTbModel book;
    book.addsheet(QStringLiteral("zeta"),
                  sheetOf({{Scalar("A"), std::vector<double>{0.5, kNaN, 2.0}}, {Scalar("B"), std::vector<double>{1, 2, 3}}},
                          {QStringLiteral("Time"), QStringLiteral("Current")}));
    book.addsheet(QStringLiteral("Sheet1"),
                  sheetOf({{Scalar("A"), std::vector<std::int64_t>{1, -2}}, {Scalar("B"), std::vector<std::int64_t>{3, 4}}},
                          {QStringLiteral("n"), QStringLiteral("m")}));
    book.addsheet(QStringLiteral("alpha"),
                  sheetOf({{Scalar("A"), QStringList{QString::fromUtf8("µA"), QStringLiteral("b")}},
                           {Scalar("B"), std::vector<double>{1.5, kNaN}}},
                          {QStringLiteral("label"), QStringLiteral("value")}));
    return book;
}

} // namespace

TEST(WorkbookExport, ExcelOneWorksheetPerSheetInOrder)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.xlsx"));
    {
        frame::ExcelWriter writer(path);
        exportBook().to_excel(writer);
        writer.close();
    }
    const QString out = test::runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print(ws.title, [[c.value for c in row] for row in ws.iter_rows()])
)"), {path});
    EXPECT_EQ(out.toStdString(), std::string("zeta [['Time', 'Current'], [0.5, 1], [None, 2], [2, 3]]\n"
                                     "Sheet1 [['n', 'm'], [1, 3], [-2, 4]]\n"
                                     "alpha [['label', 'value'], ['µA', 1.5], ['b', None]]\n"));
}

TEST(WorkbookExport, ExcelTextsWithCharactersXmlCannotHold)
{
    // A NUL used to cut the cell (and a long name) short; U+FFFE and U+FFFF left a
    // worksheet no reader could parse. Each is written as Excel's escape of it.
    const QString nul(QChar(0)), fffe(QChar(0xFFFE)), ffff(QChar(0xFFFF));
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.xlsx"));
    VlmTbModel book;
    book.addsheet(QStringLiteral("S"), sheetOf({{Scalar("A"), QStringList{"a" + nul + "b", "c" + ffff, fffe + "d", "\x01"}}},
                                               {"n" + nul + "m"}));
    // Escapes count against the cell's limit of 32767 characters: a long text of them is
    // cut to fit instead of failing the export.
    book.addsheet(QStringLiteral("L"), sheetOf({{Scalar("A"), QStringList{QString(40000, QChar(0))}}}, {QStringLiteral("n")}));
    {
        frame::ExcelWriter writer(path);
        book.to_excel(writer);
        writer.close();
    }
    const QString out = test::runPython(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print([[c.value for c in row] for row in wb["S"].iter_rows()])
long = wb["L"]["A2"].value
print(len(long), long == "_x0000_" * (len(long) // 7))
)"), {path});
    EXPECT_EQ(out.toStdString(), "[['n_x0000_m'], ['a_x0000_b'], ['c_xFFFF_'], ['_xFFFE_d'], ['_x0001_']]\n32767 True\n");
}

TEST(WorkbookExport, CsvOneFilePerSheet)
{
    test::TempDir dir;
    const QString base = dir.file(QStringLiteral("T"));
    exportBook().to_csv(base);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("T_Sheet1.csv"), QStringLiteral("T_alpha.csv"), QStringLiteral("T_zeta.csv")}));
    const QString out = test::runPython(QStringLiteral(R"(
import sys, pandas as pd
for name in ("zeta", "Sheet1", "alpha"):
    df = pd.read_csv(sys.argv[1] + "_" + name + ".csv")
    print(name, list(df.columns), [str(t) for t in df.dtypes], df.isna().sum().sum(), df.iloc[0].tolist())
)"), {base});
    EXPECT_EQ(out.toStdString(), std::string("zeta ['Time', 'Current'] ['float64', 'float64'] 1 [0.5, 1.0]\n"
                                     "Sheet1 ['n', 'm'] ['int64', 'int64'] 0 [1, 3]\n"
                                     "alpha ['label', 'value'] ['object', 'float64'] 1 ['µA', 1.5]\n"));
    // With the row labels a first column of them is written.
    exportBook().to_csv(dir.file(QStringLiteral("I")), true);
    QFile f(dir.file(QStringLiteral("I_Sheet1.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(",n,m\n0,1,3\n1,-2,4\n"));
}

TEST(WorkbookExport, CsvSheetsWhoseFilesAreOneFileAreRefused)
{
    // Sheets "Sheet1" and "sheet1" in a folder that does not tell case apart: both file
    // names lead to one file (here a link stands for that). The second sheet replaced
    // the first one's file and the export said nothing; now it is refused and the first
    // sheet's file stays.
    test::TempDir dir;
    const QString base = dir.file(QStringLiteral("T"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("T_Sheet1.csv")), dir.file(QStringLiteral("T_sheet1.csv"))));
    VlmTbModel book;
    book.addsheet(QStringLiteral("Sheet1"), sheetOf({{Scalar("A"), std::vector<std::int64_t>{1}}}, {QStringLiteral("upper")}));
    book.addsheet(QStringLiteral("sheet1"), sheetOf({{Scalar("A"), std::vector<std::int64_t>{2}}}, {QStringLiteral("lower")}));
    try {
        book.to_csv(base);
        ADD_FAILURE() << "the export of two sheets into one file succeeded";
    } catch (const IOError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("the file of sheet 'Sheet1'"))) << e.message().toStdString();
    }
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("T_Sheet1.csv"))), QByteArray("upper\n1\n"));
}

TEST(WorkbookExport, MatlabOneVariablePerSheet)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.mat"));
    VlmTbModel book = exportBook();
    book.addsheet(QStringLiteral("flags"),
                  sheetOf({{Scalar("A"), Column::boolean({1, 0, 1})}}, {QStringLiteral("ok")}));
    book.addsheet(QStringLiteral("none"), sheetOf({{Scalar("A"), std::vector<double>{}}}, {QStringLiteral("x")}));
    // A sheet without columns: an empty double, as SciPy writes pandas' values of such a
    // frame (it was an empty cell array).
    book.addsheet(QStringLiteral("blank"), VlmArray(DataFrame::fromColumns({})));
    book.to_mat(path);
    const QString out = test::runPython(QStringLiteral(R"(
import sys, numpy as np, scipy.io as sio
m = sio.loadmat(sys.argv[1])
names = sorted(k for k in m if not k.startswith("__"))
print(names)
for k in names:
    v = m[k]
    if v.dtype == object:
        print(k, v.shape, [[c.tolist() for c in row] for row in v])
    else:
        print(k, v.dtype, v.shape, np.array2string(v, separator=",").replace("\n", ""))
)"), {path});
    EXPECT_EQ(out.toStdString(), std::string("['Sheet1', 'alpha', 'blank', 'flags', 'none', 'zeta']\n"
                                     "Sheet1 int64 (2, 2) [[ 1, 3], [-2, 4]]\n"
                                     "alpha (2, 2) [[['µA'], [[1.5]]], [['b'], [[nan]]]]\n"
                                     "blank float64 (0, 0) []\n"
                                     "flags uint8 (3, 1) [[1], [0], [1]]\n"
                                     "none float64 (0, 1) []\n"
                                     "zeta float64 (3, 2) [[0.5,1. ], [nan,2. ], [2. ,3. ]]\n"));
    // Compressed: the variables are zlib-packed elements (type 15).
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_GT(bytes.size(), 136);
    EXPECT_EQ(quint8(bytes.at(128)), 15);
}

TEST(WorkbookExport, MatlabIntegersOfAMixedSheetStayIntegers)
{
    // The cells of a sheet of texts and integers: each integer an int64, as SciPy writes
    // the sheet's values (they were doubles, and 2^62 + 1 came back as 2^62).
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.mat"));
    VlmTbModel book;
    book.addsheet(QStringLiteral("mixed"),
                  sheetOf({{Scalar("A"), QStringList{QStringLiteral("x"), QStringLiteral("y")}},
                           {Scalar("B"), std::vector<std::int64_t>{(std::int64_t(1) << 62) + 1, -3}}},
                          {QStringLiteral("label"), QStringLiteral("count")}));
    book.to_mat(path);
    const QString out = test::runPython(QStringLiteral(R"(
import sys, scipy.io as sio
v = sio.loadmat(sys.argv[1])["mixed"]
print([[(str(c.dtype), c.tolist()) for c in row] for row in v])
)"), {path});
    EXPECT_EQ(out.toStdString(), "[[('<U1', ['x']), ('int64', [[4611686018427387905]])], "
                                 "[('<U1', ['y']), ('int64', [[-3]])]]\n");
}

TEST(WorkbookExport, MatlabStatesOfAMarkovGroupingAreNumbers)
{
    // The state column beside the levels: a double matrix, as SciPy writes the sheet's
    // values (it was a cell array of one number per cell).
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("T.mat"));
    VlmArray sheet = sheetOf({{Scalar("A"), std::vector<double>{0.5, kNaN, 7.0}}}, {QStringLiteral("level")});
    std::vector<double> cuts{2};
    ASSERT_TRUE(sheet.markovchaingroupby(QStringLiteral("A"), cuts).ok);
    VlmTbModel book;
    book.addsheet(QStringLiteral("states"), std::move(sheet));
    book.to_mat(path);
    const QString out = test::runPython(QStringLiteral(R"(
import sys, scipy.io as sio
v = sio.loadmat(sys.argv[1])["states"]
print(v.dtype, v.shape, v.tolist())
)"), {path});
    EXPECT_EQ(out.toStdString(), "float64 (3, 2) [[0.5, 0.0], [nan, nan], [7.0, 1.0]]\n");
}

TEST(WorkbookExport, MatlabTextsBeyondAscii)
{
    // Texts whose UTF-8 bytes outrun their characters: each sheet exports, holding the
    // texts as written (scipy's loadmat reads them back whole).
    const char *texts[] = {"µ中文😀", "µA µA µA", "Größe", "5 µm", "ascii"};
    for (const char *text : texts) {
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("T.mat"));
        VlmTbModel book;
        book.addsheet(QStringLiteral("words"),
                      sheetOf({{Scalar("A"), QStringList{QString::fromUtf8(text), QStringLiteral("x")}},
                               {Scalar("B"), std::vector<double>{1.5, kNaN}}},
                              {QStringLiteral("label"), QStringLiteral("value")}));
        book.addsheet(QStringLiteral("numbers"), sheetOf({{Scalar("A"), std::vector<double>{1, 2}}}, {QStringLiteral("n")}));
        EXPECT_NO_THROW(book.to_mat(path)) << text;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << text;
        const QByteArray bytes = f.readAll();
        if (QByteArray(text) != "ascii") {
            EXPECT_TRUE(bytes.contains(QByteArray(text))) << text;
        }
    }
}

TEST(WorkbookExport, IllegalSheetNamesAndUnwritablePaths)
{
    test::TempDir dir;
    VlmTbModel book = exportBook();
    book.insert(QStringLiteral("../up"), sheetOf({{Scalar("A"), std::vector<double>{1}}}, {QStringLiteral("x")}));
    EXPECT_THROW(book.to_csv(dir.file(QStringLiteral("T"))), ValueError);
    EXPECT_THROW(book.to_mat(dir.file(QStringLiteral("T.mat"))), ValueError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_THROW(exportBook().to_mat(dir.file(QStringLiteral("missing/T.mat"))), IOError);
    EXPECT_THROW(exportBook().to_csv(dir.file(QStringLiteral("missing/T"))), IOError);
}

TEST(WorkbookExport, WorksheetNamesExcelAccepts)
{
    struct Case {
        QStringList sheets, worksheets;
    };
    const Case cases[] = {
        {{"Sheet1", "result"}, {"Sheet1", "result"}},
        {{"concatedSheet1_Sheet2_Sheet3_Sheet4", "concatedSheet1_Sheet2_Sheet3_Sheet5"},
         {"concatedSheet1_Sheet2_Sheet3_Sh", "concatedSheet1_Sheet2_Sheet3_~1"}},
        {{"a", "A", "a~1"}, {"a", "A~1", "a~1~1"}},
        {{"x[1]:y", "'quoted'", "history"}, {"x_1__y", "_quoted_", "history_"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(excelSheetNames(c.sheets), c.worksheets) << c.sheets.join(", ").toStdString();

    // A workbook whose derived sheet names pass Excel's limit still exports.
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("long.xlsx"));
    VlmTbModel book;
    for (const char *name : {"concatedSheet1_Sheet2_Sheet3_Sheet4", "concatedSheet1_Sheet2_Sheet3_Sheet5"})
        book.addsheet(QString::fromLatin1(name), sheetOf({{Scalar("A"), std::vector<double>{1}}}, {QStringLiteral("x")}));
    {
        frame::ExcelWriter writer(path);
        book.to_excel(writer);
        writer.close();
    }
    EXPECT_EQ(test::runPython(QStringLiteral("import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).sheetnames)"), {path}),
              QStringLiteral("['concatedSheet1_Sheet2_Sheet3_Sh', 'concatedSheet1_Sheet2_Sheet3_~1']\n"));
}
