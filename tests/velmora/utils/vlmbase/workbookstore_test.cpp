// The workbook stores: the frame encoding, the single-workbook file and the folder
// table store, written and read back; the layout as h5py sees it; broken stores.
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using frame::Column;
using frame::DataFrame;
using frame::Index;
using frame::NDArray;
using frame::Scalar;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Labels compared kind by kind (1, 1.0, True and "1" are different labels here).
void expectSameLabels(const Index &a, const Index &b, const char *what)
{
    // A range that came back as a plain list of integers would hold equal labels, so the form of
    // the index is compared as well as its contents.
    EXPECT_EQ(a.isRange(), b.isRange()) << what;
    EXPECT_EQ(a.nlevels(), b.nlevels()) << what;
    EXPECT_EQ(a.dtypeName(), b.dtypeName()) << what;
    EXPECT_EQ(a.name().repr(), b.name().repr()) << what;
    // A failed ASSERT leaves only this helper and the calling test goes on. Here it keeps the loop
    // from asking b for labels it does not have.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::int64_t i = 0; i < a.size(); ++i) {
        const auto ta = a.tupleAt(i), tb = b.tupleAt(i);
        ASSERT_EQ(ta.size(), tb.size()) << what;
        // The labels are compared as printed text because NaN is not equal to itself: a NaN label
        // that came back intact would fail a plain comparison of doubles.
        for (size_t k = 0; k < ta.size(); ++k) EXPECT_EQ(ta[k].repr(), tb[k].repr()) << what << " label " << i;
    }
}

// Same labels, dtypes and cells, missing values of the same kind (None is not NaN).
void expectSameFrame(const DataFrame &a, const DataFrame &b)
{
    // The cell loop below indexes b with the bounds of a, so frames of different shape have to
    // stop here.
    ASSERT_EQ(a.shape(), b.shape());
    EXPECT_EQ(a.dtypes(), b.dtypes());
    expectSameLabels(a.index(), b.index(), "index");
    expectSameLabels(a.columns(), b.columns(), "columns");
    EXPECT_TRUE(a.equals(b));
    for (std::int64_t j = 0; j < a.cols(); ++j)
        for (std::int64_t i = 0; i < a.rows(); ++i)
            EXPECT_EQ(a.iat(i, j).repr(), b.iat(i, j).repr()) << "cell " << i << "," << j;
}

// A frame with a column of every type, missing values of each kind, text row labels
// with a name and the column labels of mixed kinds.
DataFrame everyType()
{
    // The last column holds positions in this list, with -1 for a missing cell: its codes 0, -1,
    // 1, 0 read low, missing, high, low.
    auto cats = std::make_shared<frame::Categories>();
    cats->values = {Scalar("low"), Scalar("high")};
    cats->ordered = true;
    // The order and number of these columns matter to the tests: they use position 0 for the
    // floats with -0.0, c4 for "obj", position 7 for "cat", and the count of 8 in the damaged
    // attributes. Put a new column at the end and adjust those counts.
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{
        {Scalar("f8"), Column::float64({1.5, kNaN, -0.0, std::numeric_limits<double>::infinity()})},
        {Scalar(7), Column::float32({0.1f, std::numeric_limits<float>::quiet_NaN(), 3.0f, -1e30f})},
        {Scalar(2.5), Column::int64({1, -2, std::numeric_limits<std::int64_t>::max(), 0})},
        {Scalar(true), Column::boolean({1, 0, 0, 1})},
        {Scalar("obj"), Column::object({Scalar(), Scalar(kNaN), Scalar(QString::fromUtf8("µ-\"x\"")), Scalar(3)})},
        {Scalar("mixed"), Column::object({Scalar(true), Scalar(1.25), Scalar(QString()), Scalar::timestamp(86400000000000)})},
        {Scalar("when"), Column::datetime({0, frame::NaT, 1700000000123456789, -5})},
        {Scalar("cat"), Column::category({0, -1, 1, 0}, cats)},
    };
    // There is one label for each of the four cells in every column above; a longer or shorter
    // column list needs a matching change here.
    Index rows(std::vector<Scalar>{Scalar("r0"), Scalar("r1"), Scalar("r2"), Scalar("r3")});
    rows.setName(Scalar("event"));
    return DataFrame::fromColumns(cols, rows);
}

// Writes the frame under a nested key, closes the file and reads it back through a second handle,
// so the result comes from what was stored and not from the writer's state. The key "a/b" also
// makes the writer provide the group "a" on the way. The returned frame outlives the file it was
// read from.
DataFrame roundTrip(const DataFrame &df, const test::TempDir &dir, const QString &file)
{
    const QString path = dir.file(file);
    {
        h5::File f = h5::File::create(path);
        writeframe(f.root(), QStringLiteral("a/b"), df);
        f.close();
    }
    h5::File f = h5::File::open(path);
    return readframe(f.root(), QStringLiteral("a/b"));
}

// Builds a sheet of a single float column. An empty list of values gives a sheet with one column
// and no rows, which sampleBook uses for Sheet2.
VlmArray sheetWith(std::vector<double> values, const QString &name)
{
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{{Scalar(name), std::move(values)}};
    return VlmArray(DataFrame::fromColumns(cols));
}

// A workbook of three sheets added in the order Sheet3, Sheet1, Sheet2: values with a
// text column, units and labels, attributes, fit data on two sheets.
VlmTbModel sampleBook()
{
    VlmTbModel book;
    // The log gains two newlines before the added text, so it reads "\n\n# run\nfit done"
    // afterwards; the h5py test expects exactly that.
    book.appendlog(QStringLiteral("# run\nfit done"));
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{
        {Scalar("t"), std::vector<double>{0.0, 0.5, 1.0}},
        {Scalar("label"), QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}},
        {Scalar("n"), std::vector<std::int64_t>{3, 4, 5}}};
    VlmArray s3(DataFrame::fromColumns(cols));
    // Units and labels have one entry per column, three here, and include an empty unit and the
    // text "None" to show that both survive as written.
    s3.setUnits(QStringList{QStringLiteral("s"), QString(), QStringLiteral("1")});
    s3.setXylabel(QStringList{QStringLiteral("X"), QStringLiteral("None"), QStringLiteral("Y")});
    s3.setAttrinfo(Record{{QStringLiteral("model"), QStringLiteral("stepfit")},
                          {QStringLiteral("range"), List{Value(0), Value(100)}},
                          {QStringLiteral("threshold"), kNaN}});
    // Three rows of two numbers, with a NaN in the last place, so the reading test compares this
    // value by its printed form.
    s3.fitdata = Value(List{Value(NumArray{1, 2}), Value(NumArray{3, 4}), Value(NumArray{5, kNaN})});
    // Sheet3 goes in first so that the insertion order differs from the order of the names; a
    // store that listed its sheets by name would be caught.
    book.addsheet(QStringLiteral("Sheet3"), std::move(s3));
    book.addsheet(QStringLiteral("Sheet1"), sheetWith({1, 2}, QStringLiteral("x")));
    VlmArray s2 = sheetWith({}, QStringLiteral("empty"));
    // The length of the fit data is independent of the sheet, which has no rows at all.
    s2.fitdata = Value(NumArray{7, 8, 9});   // one-dimensional
    book.addsheet(QStringLiteral("Sheet2"), std::move(s2));
    return book;
}

// Compares the data, the header frame and the attributes, but not the fit data, whose form may
// change on the way: [7, 8, 9] comes back as [[7], [8], [9]]. Tests that care about it check it
// themselves.
void expectSameSheet(const VlmArray &a, const VlmArray &b)
{
    expectSameFrame(a.data(), b.data());
    expectSameFrame(a.htinfo(), b.htinfo());
    // Keys in the same order with the same values (NaN included).
    EXPECT_EQ(a.attrinfo().repr(), b.attrinfo().repr());
}

} // namespace

// ---- the frame encoding -----------------------------------------------------------------

TEST(FrameEncoding, EveryTypeAndMissingValueComesBack)
{
    test::TempDir dir;
    const DataFrame df = everyType();
    const DataFrame back = roundTrip(df, dir, QStringLiteral("every.h5"));
    expectSameFrame(df, back);
    // Column 7 is "cat". Its category list and the ordered flag belong to the column and not to a
    // single cell, so they are checked directly.
    EXPECT_TRUE(back.columnAt(7)->cat().categories->ordered);
    EXPECT_EQ(back.columnAt(7)->cat().categories->values, df.columnAt(7)->cat().categories->values);
    // -0.0 == 0.0 is true, so a comparison by value would not notice a lost sign; signbit does.
    EXPECT_TRUE(std::signbit(back.iat(2, 0).toDouble()));   // -0.0 kept
}

TEST(FrameEncoding, LabelForms)
{
    test::TempDir dir;
    struct Case {
        const char *what;
        Index rows;
    };
    // The stop is left out, so this range is 10, 8, 6. Every case needs exactly three labels,
    // since the column "v" below has three values.
    Index named = Index::range(10, 4, -2);
    // The name is the integer 0, which must stay distinct both from having no name and from the
    // text "0".
    named.setName(Scalar(0));
    const Case cases[] = {
        {"default range", Index::range(3)},
        {"stepped range with a name", named},
        {"integer labels", Index(Column::int64({5, 5, -1}))},
        {"float labels", Index(Column::float64({0.5, kNaN, 2.0}))},
        {"mixed labels", Index(std::vector<Scalar>{Scalar(1), Scalar("1"), Scalar(true)})},
        {"two levels", Index::fromTuples({{Scalar("a"), Scalar(1)}, {Scalar("a"), Scalar(2)}, {Scalar("b"), Scalar(3)}})},
    };
    for (const Case &c : cases) {
        // The checks sit in shared helpers and would report only the helper's line; the trace adds
        // which case failed.
        SCOPED_TRACE(c.what);
        DataFrame df = DataFrame::fromColumns({{Scalar("v"), std::vector<double>{1, 2, 3}}}, c.rows);
        // A single tuple of two parts gives the one column a two-level label, so each case also
        // stores multi-level column labels beside its row labels.
        df.setColumns(Index::fromTuples({{Scalar("I"), Scalar("mean")}}));
        expectSameFrame(df, roundTrip(df, dir, QString::fromUtf8(c.what).replace(u' ', u'_') + QStringLiteral(".h5")));
    }
}

TEST(FrameEncoding, EmptyFrames)
{
    test::TempDir dir;
    const DataFrame none;
    expectSameFrame(none, roundTrip(none, dir, QStringLiteral("none.h5")));
    // Rows without columns, columns without rows.
    const DataFrame rowsOnly = DataFrame::fromColumns({}, Index::range(5));
    // With no columns there is nothing to count rows from, so the 5 has to come back from the
    // stored shape or index.
    expectSameFrame(rowsOnly, roundTrip(rowsOnly, dir, QStringLiteral("rows.h5")));
    // Taking no rows keeps all eight columns, and the comparison still requires their types
    // although there is no cell to infer them from.
    const DataFrame colsOnly = everyType().take({});
    expectSameFrame(colsOnly, roundTrip(colsOnly, dir, QStringLiteral("cols.h5")));
}

TEST(FrameEncoding, DamagedFramesAreFormatErrors)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("damaged.h5"));
    {
        h5::File f = h5::File::create(path);
        // The undamaged frame is the control: it must still read after the edits, which ties the
        // failures of the others to their own damage.
        writeframe(f.root(), QStringLiteral("ok"), everyType());
        writeframe(f.root(), QStringLiteral("short"), everyType());
        writeframe(f.root(), QStringLiteral("kind"), everyType());
        writeframe(f.root(), QStringLiteral("type"), everyType());
        writeframe(f.root(), QStringLiteral("shape"), everyType());
        f.root().createGroup(QStringLiteral("plain"));
        f.close();
        // The file is closed after writing and opened again for editing. HDF5 does not create an
        // object under a name in use, so each array is removed before its replacement is made.
        h5::File w = h5::File::open(path, h5::File::Mode::ReadWrite);
        // A column shorter than the frame.
        w.group(QStringLiteral("short")).remove(QStringLiteral("c0"));
        const std::vector<double> two{1, 2};
        w.group(QStringLiteral("short")).createArray(QStringLiteral("c0"), two);
        // An unknown cell kind in an object column.
        const h5::Group obj = w.group(QStringLiteral("kind/c4"));
        obj.remove(QStringLiteral("kind"));
        // There is one kind for each of the four rows, so the length is right and the 9 in the
        // third row is the unknown one.
        const std::vector<std::uint8_t> kinds{0, 3, 9, 2};
        obj.createArray(QStringLiteral("kind"), kinds);
        // An unknown type name, and a shape that claims more rows than are stored.
        w.group(QStringLiteral("type")).attrs().writeTexts(
            QStringLiteral("dtypes"), QStringList(8, QStringLiteral("complex128")));
        // The column count of 8 stays correct and only the rows are false. The reader has to
        // answer with a FormatError, not with a failed attempt to allocate a billion rows.
        w.group(QStringLiteral("shape")).attrs().writeArray<std::int64_t>(QStringLiteral("shape"),
                                                                           std::vector<std::int64_t>{1000000000, 8});
        w.close();
    }
    h5::File f = h5::File::open(path);
    EXPECT_NO_THROW(readframe(f.root(), QStringLiteral("ok")));
    // "plain" is an existing group that never held a frame, and it counts as damaged too.
    for (const char *key : {"short", "kind", "type", "shape", "plain"})
        EXPECT_THROW(readframe(f.root(), QString::fromUtf8(key)), FormatError) << key;
    // A group that does not exist is a different error from one that cannot be decoded, so callers
    // can tell the two apart.
    EXPECT_THROW(readframe(f.root(), QStringLiteral("missing")), IOError);
}

// ---- the single-workbook file -----------------------------------------------------------

TEST(WorkbookFile, WritesAndReadsBackEverySheet)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("book.vlmtb"));
    const VlmTbModel book = sampleBook();
    EXPECT_EQ(book.savevlmtable(path), path);

    h5::File f = h5::File::open(path);
    const auto a = f.attrs();
    EXPECT_EQ(a.readText(QStringLiteral("vlmlog")), book.vlmlog);
    EXPECT_EQ(a.readText(QStringLiteral("version")), book.version);
    // The order of the sheets is taken from this attribute, not from the order in which the groups
    // are listed.
    const QStringList sheets = a.readTexts(QStringLiteral("sheetlist"));
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("Sheet3"), QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
    EXPECT_EQ(f.root().childNames(h5::NodeKind::Group).size(), 3);
    // A sheet without fit data gets no such member at all, and its absence reads back as a null
    // value, checked at the end.
    EXPECT_FALSE(f.exists(QStringLiteral("Sheet1/fitdata")));
    for (const QString &name : sheets) {
        const VlmArray back = readstoredsheet(f.group(name));
        expectSameSheet(book[name], back);
    }
    const VlmArray s3 = readstoredsheet(f.group(QStringLiteral("Sheet3")));
    EXPECT_EQ(s3.fitdata.repr(), book[QStringLiteral("Sheet3")].fitdata.repr());
    // One-dimensional fit data comes back as one column.
    EXPECT_EQ(readstoredsheet(f.group(QStringLiteral("Sheet2"))).fitdata,
              Value(List{Value(NumArray{7}), Value(NumArray{8}), Value(NumArray{9})}));
    EXPECT_TRUE(readstoredsheet(f.group(QStringLiteral("Sheet1"))).fitdata.isNull());
}

TEST(WorkbookFile, ReplacesAnExistingFileAndStoresEmptyWorkbooks)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("book.vlmtb"));
    sampleBook().savevlmtable(path);
    // The second workbook has no sheets, so any group found afterwards would be left over from the
    // first one.
    VlmTbModel empty;
    empty.savevlmtable(path);
    h5::File f = h5::File::open(path);
    EXPECT_TRUE(f.root().children().empty());
    EXPECT_TRUE(f.attrs().readTexts(QStringLiteral("sheetlist")).isEmpty());
    // An empty log is still written, as empty text, and the check of the names below requires all
    // three attributes even for an empty workbook.
    EXPECT_EQ(f.attrs().readText(QStringLiteral("vlmlog")), QString());
    EXPECT_EQ(f.attrs().names(),
              (QStringList{QStringLiteral("sheetlist"), QStringLiteral("version"), QStringLiteral("vlmlog")}));
}

TEST(WorkbookFile, SheetsWithoutHeaderOrWithBadFitData)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("noheader.vlmtb"));
    VlmTbModel book;
    book.addsheet(QStringLiteral("S"), sheetWith({1, 2, 3}, QStringLiteral("x")));
    book.savevlmtable(path);
    {
        h5::File w = h5::File::open(path, h5::File::Mode::ReadWrite);
        // Without the header member the sheet still reads: the data keeps its shape of 3 by 1, and
        // the label falls back to "None", once per column.
        w.group(QStringLiteral("S")).remove(QStringLiteral("dfinfo"));
        w.close();
    }
    h5::File f = h5::File::open(path);
    const VlmArray back = readstoredsheet(f.group(QStringLiteral("S")));
    EXPECT_EQ(back.shape(), (std::pair<qint64, qint64>{3, 1}));
    EXPECT_EQ(back.xylabel(), QStringList{QStringLiteral("None")});
    f.close();

    // Fit data that is not numbers is refused before the sheet's members are written.
    VlmTbModel bad;
    bad.addsheet(QStringLiteral("S"), sheetWith({1}, QStringLiteral("x")));
    bad[QStringLiteral("S")].fitdata = Value(QStringLiteral("text"));
    EXPECT_THROW(bad.savevlmtable(dir.file(QStringLiteral("bad.vlmtb"))), TypeError);
    // Rows of two and one numbers are all numeric but form no matrix, hence a ValueError where the
    // text above gives a TypeError.
    bad[QStringLiteral("S")].fitdata = Value(List{Value(NumArray{1, 2}), Value(NumArray{3})});
    EXPECT_THROW(bad.savevlmtable(dir.file(QStringLiteral("bad.vlmtb"))), ValueError);
}

TEST(WorkbookFile, IllegalSheetNamesNeverReachTheFile)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("names.vlmtb"));
    VlmTbModel book;
    // The legal sheet comes first, so a store that checked names one by one while writing would
    // already have made the file when it met the second. HDF5 takes the slash in "a/b" as a path
    // separator.
    book.addsheet(QStringLiteral("ok"), sheetWith({1}, QStringLiteral("x")));
    // The mapping itself takes any key; the store refuses before it writes anything.
    book.insert(QStringLiteral("a/b"), sheetWith({2}, QStringLiteral("y")));
    EXPECT_THROW(book.savevlmtable(path), ValueError);
    EXPECT_FALSE(QFile::exists(path));
}

// ---- the folder table store -------------------------------------------------------------

TEST(FolderTableStore, WorkbooksKeepTheirSheetsApart)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Table.vlmtbz"));
    VlmTbModel first;
    first.appendlog(QStringLiteral("first"));
    first.addsheet(QStringLiteral("Sheet1"), sheetWith({1, 2}, QStringLiteral("a")));
    VlmTbModel second;
    second.addsheet(QStringLiteral("Sheet1"), sheetWith({3}, QStringLiteral("b")));
    second.addsheet(QStringLiteral("more"), sheetWith({4}, QStringLiteral("c")));
    VlmTbModel none;
    {
        h5::File store = h5::File::create(path);
        // The store is handed back by reference and stays open, so several workbooks can be
        // written one after another; closing it is up to the caller.
        EXPECT_EQ(&first.savefolderstore(store, QStringLiteral("Table1")), &store);
        // Spaces and dots within a table name are allowed. Both workbooks have a "Sheet1", with
        // values 1, 2 and 3, so a mix-up between the groups would show.
        second.savefolderstore(store, QStringLiteral("run 2.tdms_120000"));
        none.savefolderstore(store, QStringLiteral("Table3"));
        EXPECT_TRUE(store.isOpen());
        store.close();
    }
    h5::File f = h5::File::open(path);
    const h5::Group t1 = f.group(QStringLiteral("Table1"));
    EXPECT_EQ(t1.attrs().readText(QStringLiteral("vlmlog")), QStringLiteral("\n\nfirst"));
    EXPECT_EQ(t1.attrs().readTexts(QStringLiteral("sheetlist")), QStringList{QStringLiteral("Sheet1")});
    // In contrast to the single-workbook file, the table's group carries no version.
    EXPECT_FALSE(t1.attrs().contains(QStringLiteral("version")));
    expectSameSheet(first[QStringLiteral("Sheet1")], readstoredsheet(t1.group(QStringLiteral("Sheet1"))));
    const h5::Group t2 = f.group(QStringLiteral("run 2.tdms_120000"));
    EXPECT_EQ(t2.attrs().readTexts(QStringLiteral("sheetlist")),
              (QStringList{QStringLiteral("Sheet1"), QStringLiteral("more")}));
    expectSameSheet(second[QStringLiteral("Sheet1")], readstoredsheet(t2.group(QStringLiteral("Sheet1"))));
    const h5::Group t3 = f.group(QStringLiteral("Table3"));
    EXPECT_TRUE(t3.attrs().readTexts(QStringLiteral("sheetlist")).isEmpty());
    // A workbook without sheets still gets its group, with an empty sheet list and no members.
    EXPECT_TRUE(t3.children().empty());
}

TEST(FolderTableStore, TableNamesThatCannotNameAGroup)
{
    test::TempDir dir;
    h5::File store = h5::File::create(dir.file(QStringLiteral("Table.vlmtbz")));
    VlmTbModel book;
    book.addsheet(QStringLiteral("S"), sheetWith({1}, QStringLiteral("x")));
    // None of these can name one child group: in HDF5 a slash separates path parts and "." means
    // the current group.
    for (const char *bad : {"", "a/b", ".", ".."})
        EXPECT_THROW(book.savefolderstore(store, QString::fromUtf8(bad)), ValueError) << bad;
    // The name is checked before anything is created, so the refused calls leave the open store
    // empty.
    EXPECT_TRUE(store.root().children().empty());
}

// ---- outside reader ---------------------------------------------------------------------

TEST(WorkbookFile, LayoutAsH5pySeesIt)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("book.vlmtb"));
    sampleBook().savevlmtable(path);
    // The script prints one JSON object, and the checks below look for pieces of that text. Keys
    // are sorted in the script, so these checks do not depend on group order, while the sheet list
    // keeps its stored order.
    const QString out = test::runPython(QStringLiteral(R"(
import sys, json, h5py
f = h5py.File(sys.argv[1], "r")
a = f.attrs
print(json.dumps({
  "vlmlog": a["vlmlog"], "sheetlist": [str(s) for s in a["sheetlist"]],
  "groups": sorted(f.keys()), "sheet3": sorted(f["Sheet3"].keys()), "sheet1": sorted(f["Sheet1"].keys()),
  "metadata": json.loads(f["Sheet3/df"].attrs["metadata"]),
  "t": [float(x) for x in f["Sheet3/df/c0"][()]],
  "filters": list(f["Sheet3/df/c0"]._filters.keys()),
}))
)"), {path});
    // If the script printed nothing, every check below would fail with no useful hint, so the test
    // stops here.
    ASSERT_FALSE(out.isEmpty());
    // JSON writes a newline as a backslash and an n, so the C++ literal needs a doubled backslash
    // to match it.
    EXPECT_TRUE(out.contains(QStringLiteral("\"vlmlog\": \"\\n\\n# run\\nfit done\"")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"sheetlist\": [\"Sheet3\", \"Sheet1\", \"Sheet2\"]")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"groups\": [\"Sheet1\", \"Sheet2\", \"Sheet3\"]")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"sheet3\": [\"df\", \"dfinfo\", \"fitdata\"]")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"sheet1\": [\"df\", \"dfinfo\"]")));
    // The sheet's attributes are stored as JSON text in the "metadata" attribute of its "df"
    // group, where an outside reader can parse them.
    EXPECT_TRUE(out.contains(QStringLiteral("\"model\": \"stepfit\"")));
    EXPECT_TRUE(out.contains(QStringLiteral("\"t\": [0.0, 0.5, 1.0]")));
    // The closing bracket is part of the match, so this must be the only filter on the column; a
    // second one would fail the check.
    EXPECT_TRUE(out.contains(QStringLiteral("\"filters\": [\"32001\"]"))) << out.toStdString();
}
