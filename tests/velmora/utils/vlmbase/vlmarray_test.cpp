/*
 * Checks the behaviour of the sheet class VlmArray, its column object VlmSeriers, the name
 * generators and the lazily made FitData, pinning results, exception types and the state left
 * behind after a failure. A sheet pairs a data frame, lettered A, B, C, with a header table of
 * four rows (Name, Label, Unit, dtype), and many tests watch whether an edit reaches both. Other
 * tests establish which calls share storage and which hand out copies, by writing through one
 * object and reading through the other. Small helpers build the sheets and read a column by its
 * letter. The last tests fill an array on first read, from several threads and with a stop
 * halfway.
 */
#include "velmora/utils/vlmbase/vlmarray.h"

#include "core/errors.h"
#include "frame/excel.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace velmora;
using frame::DataFrame;
using frame::NDArray;
using frame::Scalar;

namespace {

// A sheet from columns (each a list of values), with the given long names.
VlmArray sheetOf(const std::vector<std::vector<Scalar>> &columns, const QStringList &names = {})
{
    // The mapping keys become frame labels, which must be distinct for a lookup by label; without
    // names they are c0, c1 and so on, so a test can tell them from the col0, col1 a sheet makes
    // up itself.
    frame::FrameInput::Mapping m;
    for (size_t j = 0; j < columns.size(); ++j)
        m.emplace_back(Scalar(names.isEmpty() ? QStringLiteral("c%1").arg(j) : names[qsizetype(j)]),
                       frame::ColumnInput(columns[j]));
    // The frame is built first and then handed to the sheet, because a sheet takes its long names
    // from a frame's labels. The same mapping given to the sheet directly ends up with the names
    // col0, col1.
    return VlmArray(DataFrame::construct(m));
}

// The cell in row i and column j holds i * cols + j, so a value tells where it came from: in
// grid(2, 3) column B holds 1 and 4. With rows 0 the sheet has columns but no cells.
VlmArray grid(int rows, int cols)
{
    std::vector<double> v;
    for (int i = 0; i < rows * cols; ++i) v.push_back(i);
    return VlmArray(NDArray::matrix(rows, cols, v));
}

// Reads the data frame itself, not the header, so a test using it sees the stored values whatever
// the dtype cell of the header says.
std::vector<double> doubles(const VlmArray &s, const QString &letter)
{
    return s.data()[Scalar(letter)].values().toDoubles();
}

// Turns labels into text, so that integer row labels and the text labels of the header can be
// compared against one list of strings.
QStringList numbers(const std::vector<Scalar> &l)
{
    QStringList out;
    for (const Scalar &s : l) out << s.str();
    return out;
}

// Does not compare equal to itself, so the tests look for it with isnan or isMissing and not with
// EXPECT_EQ.
const double NaN = std::nan("");

} // namespace

// ---- names ------------------------------------------------------------------------

TEST(ColumnLetters, CountsAndLandmarks)
{
    // The tail holds the last names of a sequence of num names. The landmarks are where the names
    // grow longer: 26 of one letter, 26 + 676 = 702 up to ZZ, and 702 + 17576 = 18278 up to ZZZ.
    struct Case { qint64 num; QStringList tail; };
    const Case cases[] = {
        {0, {}}, {-3, {}}, {1, {"A"}}, {26, {"Y", "Z"}}, {28, {"Z", "AA", "AB"}}, {52, {"AZ"}}, {53, {"BA"}},
        {702, {"ZZ"}}, {703, {"ZZ", "AAA"}}, {18278, {"ZZZ"}}, {18279, {"ZZZ", "AAAA"}},
    };
    for (const Case &c : cases) {
        const QStringList all = iter_all_strings(c.num).toList();
        // A negative count gives an empty list, just as zero does, hence the clamp at 0 in the
        // expected size.
        EXPECT_EQ(all.size(), std::max<qint64>(c.num, 0)) << c.num;
        EXPECT_EQ(all.mid(all.size() - c.tail.size()), c.tail) << c.num;
    }
}

// The sequence carries its own position: the range loop uses up the object itself, and next() then
// stays empty however often it is asked. toList() after a next() gives what is left, so of two
// names only B remains.
TEST(ColumnLetters, LazyAndEndsForGood)
{
    iter_all_strings seq(703);
    QStringList taken;
    for (const QString &s : seq) taken << s;
    EXPECT_EQ(taken.size(), 703);
    EXPECT_EQ(taken.first(), "A");
    EXPECT_FALSE(seq.next().has_value());
    EXPECT_FALSE(seq.next().has_value());
    iter_all_strings two(2);
    EXPECT_EQ(two.next(), QString("A"));
    EXPECT_EQ(two.toList(), QStringList{"B"});
}

TEST(NumberedNames, StemsAndIndependentSequences)
{
    // Without a stem the names start with Folder. The number belongs to the object, not to the
    // stem, so a second Sheet sequence starts at 1 again.
    geneItem folders;
    EXPECT_EQ(folders.next(), "Folder1");
    EXPECT_EQ(folders.next(), "Folder2");
    geneItem sheets(QStringLiteral("Sheet"));
    geneItem sheets2(QStringLiteral("Sheet"));
    EXPECT_EQ(sheets.next(), "Sheet1");
    EXPECT_EQ(sheets.next(), "Sheet2");
    EXPECT_EQ(sheets2.next(), "Sheet1");
    geneItem bare(QString{});
    EXPECT_EQ(bare.next(), "1");
    // The stem is turned to text and the number set behind it without a separator, so the stem 7
    // with the number 1 reads 71.
    geneItem number(Value(7));
    EXPECT_EQ(number.next(), "71");
    int n = 0;
    // No count was given to this sequence, so the loop leaves by its own break at the third name.
    for (const QString &s : geneItem(QStringLiteral("F"))) {
        if (++n == 3) { EXPECT_EQ(s, "F3"); break; }
    }
}

// ---- construction -------------------------------------------------------------------

TEST(SheetConstruction, EmptySheet)
{
    // A sheet without data still has its name and three default attributes, but asking for data()
    // throws; hasData() is the question to ask first.
    VlmArray s;
    EXPECT_EQ(s.sheetname(), "Sheet1");
    EXPECT_EQ(s.attrinfo().keys(), (QStringList{"filename", "model", "comments"}));
    EXPECT_EQ(s.attrinfo().at("model").toString(), "customized");
    EXPECT_TRUE(s.fitdata.isNull());
    EXPECT_FALSE(s.hasData());
    EXPECT_FALSE(s.hasHtinfo());
    EXPECT_THROW(s.data(), AttributeError);
    // A header given without data is dropped, although it has the right four rows: there are no
    // columns for it to describe.
    VlmArray onlyHeader({}, frame::FrameInput::Rows{{"a"}, {"b"}, {"c"}, {"d"}});
    EXPECT_FALSE(onlyHeader.hasHtinfo());
}

// A bare array carries no labels, so the sheet supplies all of them: letters for the columns, row
// numbers from 0 and the long names col0, col1. The header table must carry the same letters as
// the data.
TEST(SheetConstruction, ArrayGetsLettersRowsAndColNames)
{
    VlmArray s = grid(10, 4);
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(numbers(s.dataindex()), (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(s.names(), (QStringList{"col0", "col1", "col2", "col3"}));
    EXPECT_EQ(s.dtypes(), QStringList(4, "float64"));
    EXPECT_EQ(s.htinfo().columns().toStringList(), s.columns());
}

// The labels move into the Name row and the sheet letters its own columns and numbers its own
// rows. The frame passed in must keep time, current and the row labels 5, 7, 9, since the caller
// may go on using it.
TEST(SheetConstruction, FrameKeepsItsLabelsAsNamesAndIsNotRelettered)
{
    DataFrame df = DataFrame::fromColumns({{"time", std::vector<double>{1, 2, 3}}, {"current", std::vector<double>{4, 5, 6}}},
                                          frame::Index(std::vector<Scalar>{5, 7, 9}));
    VlmArray s(df);
    EXPECT_EQ(s.names(), (QStringList{"time", "current"}));
    EXPECT_EQ(s.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(numbers(s.dataindex()), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(s.colcount(), 2);
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"time", "current"}));
    EXPECT_EQ(numbers(df.index().toList()), (QStringList{"5", "7", "9"}));
}

// Here the caller's frame does change: the levels of each label are joined with an underscore, so
// (I, mean) becomes I_mean, and the caller sees the joined labels too. The letters still go to the
// sheet alone.
TEST(SheetConstruction, MultiLevelLabelsAreFlattenedInTheCallersFrame)
{
    DataFrame df = DataFrame::fromColumns({{"x", std::vector<double>{1}}, {"y", std::vector<double>{2}}});
    df.setColumns(frame::Index::fromTuples({{"I", "mean"}, {"I", "std"}}));
    VlmArray s(df);
    EXPECT_EQ(s.names(), (QStringList{"I_mean", "I_std"}));
    EXPECT_EQ(df.columns().toStringList(), (QStringList{"I_mean", "I_std"}));

    // A level that is a number and not text is refused with TypeError, and the labels must then be
    // as they were before the call.
    DataFrame bad = DataFrame::fromColumns({{"x", std::vector<double>{1}}});
    bad.setColumns(frame::Index::fromTuples({{"I", 1}}));
    const QStringList before = bad.columns().toStringList();
    EXPECT_THROW(VlmArray{bad}, TypeError);
    EXPECT_EQ(bad.columns().toStringList(), before);
}

TEST(SheetConstruction, OtherInputs)
{
    // The keys a and b do not survive as long names here, unlike the labels of a ready frame.
    VlmArray mapping(frame::FrameInput::Mapping{{"a", std::vector<double>{1, 2}}, {"b", std::vector<double>{3, 4}}});
    EXPECT_EQ(mapping.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(mapping.names(), (QStringList{"col0", "col1"}));
    VlmArray rows(frame::FrameInput::Rows{{1, "a"}, {2, "b"}});
    EXPECT_EQ(rows.dtypes(), (QStringList{"int64", "object"}));
    // A plain list of three numbers makes one column of three rows. A scalar has no shape to build
    // from, and an array of three dimensions fits no table, so both throw ValueError.
    VlmArray vec(std::vector<double>{1, 2, 3});
    EXPECT_EQ(vec.shape(), (std::pair<qint64, qint64>{3, 1}));
    EXPECT_THROW(VlmArray(frame::FrameInput::scalar(5)), ValueError);
    EXPECT_THROW(VlmArray(NDArray({2, 2, 2}, frame::Column::float64(std::vector<double>(8)))), ValueError);
}

// A header is taken over if it has four rows and one cell for each data column. Otherwise the
// sheet builds its own header and neither throws nor keeps part of the one given: three cells for
// four columns fail, and so do three rows.
TEST(SheetConstruction, HeaderSourceUsedOrReplacedSilently)
{
    const NDArray block = NDArray::matrix(2, 2, {1, 2, 3, 4});
    VlmArray fits(block, frame::FrameInput::Rows{{"t", "I"}, {"X", "Y"}, {"s", "pA"}, {"float64", "float64"}});
    EXPECT_EQ(fits.names(), (QStringList{"t", "I"}));
    EXPECT_EQ(fits.units(), (QStringList{"s", "pA"}));
    VlmArray narrow(NDArray::matrix(1, 4, {1, 2, 3, 4}), frame::FrameInput::Rows{{"a", "b", "c"}, {"", "", ""}, {"", "", ""}, {"", "", ""}});
    EXPECT_EQ(narrow.names(), (QStringList{"col0", "col1", "col2", "col3"}));
    EXPECT_EQ(narrow.xylabel(), QStringList(4, "None"));
    VlmArray threeRows(block, frame::FrameInput::Rows{{"a", "b"}, {"", ""}, {"", ""}});
    EXPECT_EQ(threeRows.names(), (QStringList{"col0", "col1"}));
}

// Given attributes are laid over the three defaults: model keeps its second place and takes the
// new value, range is appended. Something that is no record, such as the number 5, leaves just the
// defaults.
TEST(SheetConstruction, Attributes)
{
    Record given{{"model", "IDMS"}, {"range", List{1, 2}}};
    VlmArray s(grid(1, 1).data(), {}, given);
    EXPECT_EQ(s.attrinfo().keys(), (QStringList{"filename", "model", "comments", "range"}));
    EXPECT_EQ(s.attrinfo().at("model").toString(), "IDMS");
    VlmArray ignored(grid(1, 1).data(), {}, Value(5));
    EXPECT_EQ(ignored.attrinfo().size(), 3);
    // Two default sheets must not share one attribute record, or an entry made in one would turn
    // up in the other.
    VlmArray a, b;
    a.attrinfo().insert("x", 1);
    EXPECT_FALSE(b.attrinfo().contains("x"));
    s.setSheetname("any name at all");
    EXPECT_EQ(s.sheetname(), "any name at all");
    s.fitdata = Record{{"slope", 2.0}};
    s.resetfitdata();
    EXPECT_TRUE(s.fitdata.isNull());
}

// ---- header table -----------------------------------------------------------------

TEST(HeaderTable, EmptyBuiltContents)
{
    // The three columns differ in type to show that the dtype row is read from the data, while the
    // header's own columns are all of object type since they hold text.
    DataFrame df = DataFrame::fromColumns({{"time", std::vector<double>{1}}, {"current", std::vector<std::int64_t>{2}},
                                           {"voltage", QStringList{"x"}}});
    VlmArray s(df);
    EXPECT_EQ(s.names(), (QStringList{"time", "current", "voltage"}));
    // The label starts as the text None, the unit as an empty text; the two defaults are not
    // interchangeable.
    EXPECT_EQ(s.xylabel(), QStringList(3, "None"));
    EXPECT_EQ(s.units(), QStringList(3, ""));
    EXPECT_EQ(s.dtypes(), (QStringList{"float64", "int64", "object"}));
    EXPECT_EQ(s.htinfo().index().toStringList(), (QStringList{"Name", "Label", "Unit", "dtype"}));
    EXPECT_EQ(s.htinfo().dtypes(), QStringList(3, "object"));

    // Long names are cut to 20 characters when the header is built, and a label that is a number
    // becomes text.
    DataFrame names = DataFrame::fromColumns({{QString(25, u'n'), std::vector<double>{1}}, {5, std::vector<double>{1}}});
    VlmArray cut(names);
    EXPECT_EQ(cut.names(), (QStringList{QString(20, u'n'), "5"}));
    // One name for two columns is refused, and the header in place before the call is kept.
    EXPECT_THROW(cut.buildemptyht(std::vector<Scalar>{"only one"}), ValueError);
    EXPECT_EQ(cut.names()[1], "5");
}

// A frame without columns still gets a header of four rows and no columns, and the check of the
// header accepts it.
TEST(HeaderTable, NoColumnsIsLegal)
{
    VlmArray s(DataFrame::construct(frame::FrameInput::Mapping{}));
    EXPECT_EQ(s.colcount(), 0);
    EXPECT_EQ(s.htinfo().rows(), 4);
    EXPECT_NO_THROW(s.islegalht());
}

// A single value is written to every column of the row, while a list must hold one entry for each
// column. A list of the wrong length throws before anything is written, so the units stay pA.
TEST(HeaderTable, RowWrites)
{
    VlmArray s = grid(2, 3);
    s.setUnits(Scalar("pA"));
    EXPECT_EQ(s.units(), QStringList(3, "pA"));
    EXPECT_THROW(s.setUnits(QStringList{"a", "b"}), ValueError);
    EXPECT_EQ(s.units(), QStringList(3, "pA"));
    s.setNames(QStringList{"x", "y", "z"});
    s.setXylabel(QStringList{"X", "Y", "None"});
    EXPECT_EQ(s.names(), (QStringList{"x", "y", "z"}));
    EXPECT_EQ(s.xylabel(), (QStringList{"X", "Y", "None"}));
    // The list handed out is a copy: changing it leaves the header alone, so names have to be
    // written back with setNames.
    QStringList got = s.names();
    got[0] = "changed";
    EXPECT_EQ(s.names()[0], "x");
}

// The sheet keeps the very table it is given, so a later write to that table shows in the sheet:
// row 2, column 1 is the unit of B. The copy made first keeps the old header out of this.
TEST(HeaderTable, HtinfoWriteSharesAndChecksRows)
{
    VlmArray s = grid(2, 2);
    DataFrame table = s.htinfo().copy(true);
    table.setIat(0, 0, "renamed");
    s.setHtinfo(table);
    EXPECT_TRUE(s.htinfo().isSameObject(table));
    table.setIat(2, 1, "mV");
    EXPECT_EQ(s.units()[1], "mV");
    // Three rows cannot hold the four header entries; the table is refused and the one in use
    // stays.
    DataFrame three = DataFrame::fromRows({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    EXPECT_THROW(s.setHtinfo(three), ValueError);
    EXPECT_EQ(s.names()[0], "renamed");
}

// The letters have to go on past Z into AA and must be set in the data and in the header alike, as
// other calls find a column's header by the same letter.
TEST(HeaderTable, ResetColumnsLettersBothFrames)
{
    VlmArray s = grid(1, 28);
    // All 28 columns get the same label x, so the letters that follow can come from the positions
    // alone and not from what the labels were.
    s.setColumns(QStringList(28, "q").replaceInStrings("q", "x"));
    s.resetcolumns();
    const QStringList letters = s.columns();
    EXPECT_EQ(letters.mid(24), (QStringList{"Y", "Z", "AA", "AB"}));
    EXPECT_EQ(s.htinfo().columns().toStringList(), letters);

    VlmArray m = grid(2, 2);
    // The copy gets a third column while the header still has two. The data frame is lettered
    // first and reads A, B, C by the time the header's count is found not to match and ValueError
    // is thrown; the header keeps A, B.
    DataFrame wider = m.data().copy();
    wider.set("extra", 1.0);
    m.setData(wider);
    EXPECT_THROW(m.resetcolumns(), ValueError);
    EXPECT_EQ(m.columns(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(m.htinfo().columns().toStringList(), (QStringList{"A", "B"}));
    // An edit answers with a flag and an optional payload; resetindex has nothing to hand back, so
    // the payload is empty.
    EXPECT_EQ(m.resetindex(), (Done{true, std::nullopt}));
}

// ---- properties -------------------------------------------------------------------

TEST(SheetProperties, ShapeAndLabels)
{
    VlmArray s = grid(3, 2);
    EXPECT_EQ(s.shape(), (std::pair<qint64, qint64>{3, 2}));
    EXPECT_EQ(s.rowcount(), 3);
    EXPECT_EQ(s.colcount(), 2);
    // index() puts the four header rows before the row labels, while dataindex() and rowcount()
    // leave them out. A sheet without rows therefore still lists four labels.
    EXPECT_EQ(numbers(s.index()), (QStringList{"Name", "Label", "Unit", "dtype", "0", "1", "2"}));
    VlmArray none = grid(0, 2);
    EXPECT_EQ(none.rowcount(), 0);
    EXPECT_EQ(numbers(none.index()), (QStringList{"Name", "Label", "Unit", "dtype"}));
    const NDArray v = s.values();
    EXPECT_EQ(v.shape(), (std::vector<std::int64_t>{3, 2}));
    // Row 2, column 1 of a sheet two columns wide: 2 * 2 + 1 = 5.
    EXPECT_EQ(v.at(2, 1).toDouble(), 5.0);
}

TEST(SheetProperties, ValuesTakeTheTypeOfCategoriesAsPandasDoes)
{
    // A category column counts as the type of its categories, as in pandas' to_numpy:
    // the state column of a Markov grouping beside numbers gave an object array (a cell
    // array in the MATLAB export) where pandas gives float64. Expected types and cells
    // from pandas 1.5 (DataFrame.values).
    auto cat = [](const std::vector<Scalar> &categories, std::vector<std::int32_t> codes) {
        // Each call makes a table of its own, so two columns described as having one category
        // table hold tables with equal contents, not the same object. A code is a position in the
        // table, and -1 stands for a missing cell.
        auto table = std::make_shared<frame::Categories>();
        table->values = categories;
        return frame::ColumnInput(frame::Column::category(std::move(codes), std::move(table)));
    };
    const std::vector<Scalar> ints{Scalar(0), Scalar(1), Scalar(2)};
    const frame::ColumnInput floats(std::vector<double>{1.5, 2.5, 3.5});
    const frame::ColumnInput whole(std::vector<std::int64_t>{1, 2, 3});
    const frame::ColumnInput truths(frame::Column::boolean({1, 0, 1}));
    struct Case {
        const char *what;
        std::vector<frame::ColumnInput> columns;
        const char *dtype;
        const char *cells;   // row by row
    };
    // A gap turns integer categories into float64, as an integer array cannot hold nan. Beside a
    // float column integer categories stay float64; beside truth values or text the whole array
    // becomes object and each cell keeps its own kind.
    const Case cases[] = {
        {"int categories alone", {cat(ints, {0, 1, 2})}, "int64", "0, 1, 2"},
        {"int categories with a gap", {cat(ints, {0, -1, 2})}, "float64", "0.0, nan, 2.0"},
        {"texts alone", {cat({Scalar("a"), Scalar("b")}, {0, 1, 0})}, "object", "'a', 'b', 'a'"},
        {"floats and int categories", {floats, cat(ints, {0, 1, 2})}, "float64", "1.5, 0.0, 2.5, 1.0, 3.5, 2.0"},
        {"floats and int categories with a gap", {floats, cat(ints, {0, -1, 2})}, "float64",
         "1.5, 0.0, 2.5, nan, 3.5, 2.0"},
        {"ints and int categories", {whole, cat(ints, {0, 1, 2})}, "int64", "1, 0, 2, 1, 3, 2"},
        // pandas writes the gap as the smallest integer; its cells are kept instead.
        {"ints and int categories with a gap", {whole, cat(ints, {0, -1, 2})}, "object", "1, 0, 2, nan, 3, 2"},
        {"two columns of one category table", {cat(ints, {0, 1, 2}), cat(ints, {2, 1, 0})}, "object",
         "0, 2, 1, 1, 2, 0"},
        {"floats and text categories", {floats, cat({Scalar("a")}, {0, 0, 0})}, "object",
         "1.5, 'a', 2.5, 'a', 3.5, 'a'"},
        {"truth values and int categories", {truths, cat(ints, {0, 1, 2})}, "object",
         "True, 0, False, 1, True, 2"},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<Scalar, frame::ColumnInput>> columns;
        for (size_t j = 0; j < c.columns.size(); ++j) columns.emplace_back(Scalar(std::int64_t(j)), c.columns[j]);
        const NDArray v = VlmArray(DataFrame::fromColumns(columns)).values();
        EXPECT_EQ(frame::dtypeName(v.dtype()).toStdString(), c.dtype) << c.what;
        QStringList cells;
        // The flat cells run row by row, so floats 1.5, 2.5, 3.5 beside codes 0, 1, 2 read 1.5,
        // 0.0, 2.5, 1.0, 3.5, 2.0. The repr tells 0 from 0.0 and so checks the kind of each cell,
        // which comparing numbers would not.
        for (std::int64_t i = 0; i < v.flat().size(); ++i) cells << v.flat().at(i).repr();
        EXPECT_EQ(cells.join(", ").toStdString(), c.cells) << c.what;
    }
}

// setData replaces the data frame alone. The names and units stay, and the sheet goes on using the
// frame it was given, so a write through s.data() shows in the caller's frame.
TEST(SheetProperties, DataWriteKeepsHeaderAndShares)
{
    VlmArray s = grid(2, 2);
    s.setNames(QStringList{"t", "I"});
    s.setUnits(QStringList{"s", "pA"});
    DataFrame longer = grid(5, 2).data();
    s.setData(longer);
    EXPECT_EQ(s.names(), (QStringList{"t", "I"}));
    EXPECT_EQ(s.units(), (QStringList{"s", "pA"}));
    EXPECT_EQ(s.rowcount(), 5);
    s.data().setIat(0, 0, 42.0);
    EXPECT_EQ(longer.iat(0, 0).toDouble(), 42.0);

    // Three columns are accepted beside a header of two. The two frames then differ in width until
    // the header is replaced as well; code that walks both by position has to allow for this.
    s.setData(grid(2, 3).data());
    EXPECT_EQ(s.names().size(), 2);
    EXPECT_EQ(s.columns().size(), 3);
}

// Writing attributes merges: the new comments are added while filename and model keep their
// values. Columns are checked for length before either frame is touched, so after a failure both
// still read A, B.
TEST(SheetProperties, AttrinfoMergesAndColumnsWriteChecksLength)
{
    VlmArray s = grid(1, 2);
    s.attrinfo().insert("filename", "a.dat");
    s.setAttrinfo(Record{{"comments", "note"}});
    EXPECT_EQ(s.attrinfo().at("comments").toString(), "note");
    EXPECT_EQ(s.attrinfo().at("filename").toString(), "a.dat");
    EXPECT_EQ(s.attrinfo().at("model").toString(), "customized");
    EXPECT_THROW(s.setColumns(QStringList{"P"}), ValueError);
    EXPECT_EQ(s.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(s.htinfo().columns().toStringList(), (QStringList{"A", "B"}));
    s.setColumns(QStringList{"P", "Q"});
    EXPECT_EQ(s.htinfo().columns().toStringList(), (QStringList{"P", "Q"}));
}

// ---- lookup and access ------------------------------------------------------------

TEST(ColumnLookup, PositionsLettersAndNames)
{
    VlmArray s = grid(1, 4);
    // The name t occurs twice on purpose: looking up a name gives the first column that bears it,
    // here A, whereas letters are unique and C still leads back to t.
    s.setNames(QStringList{"t", "I", "t", "V"});
    EXPECT_EQ(s.mapcoltoindex("C"), 2);
    EXPECT_EQ(s.mapindextocol(0), "A");
    // Positions count from the end when negative, so -1 is the last of four columns, while 4 is
    // out of range. An unknown letter or name throws ValueError, not the IndexError of a bad
    // position.
    EXPECT_EQ(s.mapindextocol(-1), "D");
    EXPECT_THROW(s.mapindextocol(4), IndexError);
    EXPECT_THROW(s.mapcoltoindex("Q"), ValueError);
    EXPECT_EQ(s.mapnamettocol("t"), "A");
    EXPECT_EQ(s.mapcoltoname("C"), "t");
    EXPECT_THROW(s.mapnamettocol("nope"), ValueError);
    EXPECT_EQ(s.mapindextoname(1), "I");
    EXPECT_EQ(s.mapindextotype(3), "float64");
}

// The bracket operator answers an unknown letter with an empty optional, whereas subscript throws
// and names the letter. Callers of the operator must test the result before using it.
TEST(ColumnLookup, Subscript)
{
    VlmArray s = grid(2, 4);
    EXPECT_FALSE(s["E"].has_value());
    try {
        s.subscript({"A", "E"});
        FAIL();
    } catch (const IndexError &e) {
        EXPECT_EQ(e.message(), "E is not existed!");
    }
    s.setNames(QStringList{"a", "b", "c", "d"});
    // The columns come in the order asked for and keep their old letters D, B, in the header too.
    // They are not lettered anew, so A is no column of this sheet.
    VlmArray sub = s.subscript({"D", "B"});
    EXPECT_EQ(sub.columns(), (QStringList{"D", "B"}));
    EXPECT_EQ(sub.names(), (QStringList{"d", "b"}));
    EXPECT_EQ(sub.htinfo().columns().toStringList(), (QStringList{"D", "B"}));
    // The attribute record is the same object in both sheets, unlike the cell values, which are
    // copied.
    EXPECT_EQ(sub.attrinfoPtr(), s.attrinfoPtr());
    sub.data().setIat(0, 0, 99.0);   // values are copies
    EXPECT_NE(s.data().iat(0, 3).toDouble(), 99.0);
}

// By default the new sheet gets attributes of its own; false as the second argument makes it share
// the record, and an entry added there then shows in the source sheet.
TEST(ColumnLookup, GetitemCopiesOrSharesAttributes)
{
    VlmArray s = grid(3, 2);
    VlmArray shared = s.getitem(QStringList{"B"}, false);
    shared.attrinfo().insert("k", 1);
    EXPECT_TRUE(s.attrinfo().contains("k"));
    VlmArray own = s.getitem(QStringList{"B"});
    own.attrinfo().insert("j", 1);
    EXPECT_FALSE(s.attrinfo().contains("j"));
    // Asking for no columns is legal and keeps the row count, giving three rows by none.
    VlmArray none = s.getitem(QStringList{});
    EXPECT_EQ(none.shape(), (std::pair<qint64, qint64>{3, 0}));
    VlmArray letter = s.getitem(QStringLiteral("A"));
    EXPECT_EQ(letter.columns(), QStringList{"A"});
    EXPECT_THROW(s.getitem(QStringLiteral("AQ")), IndexError);
}

// The second argument asks for a copy, the third for dropping missing cells, and both are on by
// default. The rows that are left keep their labels, here 0 and 2, so they can still be matched to
// the sheet. Dropping must not shorten the sheet's column even when no copy was asked for.
TEST(ColumnLookup, GetcolitemDropsMissingWithoutTouchingTheSheet)
{
    VlmArray s = sheetOf({{1.0, 2.0, 3.0}, {1.0, NaN, 3.0}});
    VlmSeriers b = s.getcolitem("B");
    EXPECT_EQ(b.shape(), 2);
    EXPECT_EQ(b.values().toDoubles(), (std::vector<double>{1, 3}));
    EXPECT_EQ(numbers(b.data().index().toList()), (QStringList{"0", "2"}));
    EXPECT_EQ(s.rowcount(), 3);
    VlmSeriers noCopy = s.getcolitem("B", false, true);
    EXPECT_EQ(noCopy.shape(), 2);
    EXPECT_EQ(s.data()[Scalar("B")].size(), 3);
    EXPECT_EQ(s.getcolitem("B", true, false).shape(), 3);
    try {
        s.getcolitem("Z");
        FAIL();
    } catch (const IndexError &e) {
        EXPECT_EQ(e.message(), "Z is not existed!");
    }
}

// With nothing missing there is no row to drop, yet the column must still be independent: writes
// to its values and its label stay out of the sheet. The row labels 7 and 9 are unlike positions,
// so a column numbered anew would be noticed.
TEST(ColumnLookup, GetcolitemWithoutMissingIsItsOwnCopyWithTheSheetsRowLabels)
{
    VlmArray s = sheetOf({{1.0, 3.0}, {4.0, 6.0}});
    s.data().setIndex(frame::Index(std::vector<Scalar>{Scalar(7), Scalar(9)}));
    for (bool dropna : {true, false}) {
        VlmSeriers b = s.getcolitem("B", true, dropna);
        EXPECT_EQ(b.values().toDoubles(), (std::vector<double>{4, 6}));
        EXPECT_EQ(numbers(b.data().index().toList()), (QStringList{"7", "9"}));
        b.data().setIat(0, 99.0);
        b.setXylabel("Z");
        EXPECT_EQ(doubles(s, "B"), (std::vector<double>{4, 6}));
        EXPECT_EQ(s.xylabel()[1], "None");
    }
}

TEST(ColumnLookup, WideGetitemKeepsTheOrderGivenAndNamesTheFirstUnknownLetter)
{
    VlmArray s = grid(2, 40);
    const QStringList all = s.columns();
    // Nine of forty columns, neither sorted nor adjacent, so a result in sheet order would fail
    // the comparison.
    QStringList picked{all[30], all[2], all[17], all[0], all[39], all[8], all[21], all[11], all[5]};
    VlmArray sub = s.getitem(picked);
    EXPECT_EQ(sub.columns(), picked);
    EXPECT_EQ(sub.names()[0], s.names()[30]);
    EXPECT_EQ(doubles(sub, all[17]), doubles(s, all[17]));
    sub.data().setIat(0, 0, -1.0);
    EXPECT_EQ(s.data().iat(0, 30).toDouble(), 30.0);
    try {
        // Both added letters are unknown, and ZZ comes first in the request though it sorts after
        // ZY. The message has to follow the request.
        s.getitem(picked + QStringList{"ZZ", "ZY"});
        FAIL();
    } catch (const IndexError &e) {
        EXPECT_EQ(e.message(), "ZZ is not existed!");
    }
}

// A column taken with the bracket operator is a view: its label, unit and values are those of the
// sheet. One taken with getcolitem is a copy, so its label X does not reach the sheet.
TEST(ColumnLookup, SubscriptColumnSharesTheHeaderColumn)
{
    VlmArray s = grid(2, 2);
    s["B"]->setXylabel("Y");
    EXPECT_EQ(s.xylabel(), (QStringList{"None", "Y"}));
    s["B"]->setUnit("mV");
    EXPECT_EQ(s.units()[1], "mV");
    s.getcolitem("B").setXylabel("X");
    EXPECT_EQ(s.xylabel()[1], "Y");
    VlmSeriers view = *s["A"];
    view.data().setIat(1, 50.0);
    EXPECT_EQ(s.data().iat(1, 0).toDouble(), 50.0);
    EXPECT_EQ(view.htinfo().flat().at(0).str(), "col0");
}

// One text goes to every letter given, while a list is paired with the letters until the shorter
// of the two runs out. Two labels for three letters leave C at Y, and the spare yerr is ignored.
TEST(ColumnLookup, SetxylabelPairsAndFailures)
{
    VlmArray s = grid(1, 3);
    s.setxylabel({"A", "C"}, QStringLiteral("Y"));
    EXPECT_EQ(s.xylabel(), (QStringList{"Y", "None", "Y"}));
    s.setxylabel({"A", "B", "C"}, QStringList{"X", "Z"});
    EXPECT_EQ(s.xylabel(), (QStringList{"X", "Z", "Y"}));
    s.setxylabel({"A"}, QStringList{"xerr", "yerr"});
    EXPECT_EQ(s.xylabel()[0], "xerr");
    // The letters are handled in order, so A has already changed from xerr to X when the unknown Q
    // throws; B comes after it and keeps Z.
    EXPECT_THROW(s.setxylabel({"A", "Q", "B"}, QStringLiteral("X")), AttributeError);
    EXPECT_EQ(s.xylabel(), (QStringList{"X", "Z", "Y"}));
}

// Missing cells are passed over while any number is there; if all are missing, so is the result. A
// sheet without rows throws ValueError, and numbers beside text cannot be ordered and throw
// TypeError.
TEST(ColumnLookup, SheetExtremesIgnoreMissing)
{
    EXPECT_EQ(sheetOf({{1.0, NaN, 7.0}}).max().toDouble(), 7.0);
    EXPECT_EQ(sheetOf({{1.0, NaN, 7.0}, {-2.0, 0.0, 1.0}}).min().toDouble(), -2.0);
    EXPECT_TRUE(sheetOf({{NaN, NaN}}).max().isMissing());
    EXPECT_THROW(grid(0, 2).max(), ValueError);
    EXPECT_THROW(sheetOf({{1.0}, {Scalar("a")}}).max(), TypeError);
    EXPECT_TRUE(grid(2, 2).repr().startsWith("{'data': "));
}

// ---- column object ----------------------------------------------------------------

TEST(ColumnObject, HeaderAndValues)
{
    // The four header texts stand in the order of the header rows: name, label, unit, dtype.
    VlmSeriers c(std::vector<double>{1.0, 2.0}, QStringList{"Current", "Y", "pA", "float64"});
    EXPECT_EQ(c.shape(), 2);
    EXPECT_EQ(c.values().toDoubles(), (std::vector<double>{1, 2}));
    EXPECT_EQ(c.longname(), "Current");
    EXPECT_EQ(c.xylabel(), "Y");
    EXPECT_EQ(c.unit(), "pA");
    EXPECT_EQ(c.label(), "Current/pA");
    EXPECT_EQ(c.dtype(), "float64");
    // An empty unit leaves the slash out of the label, but a missing one is written as the text
    // None. To clear a unit, set an empty text.
    c.setUnit(QString());
    EXPECT_EQ(c.label(), "Current");
    c.setUnit(Scalar());
    EXPECT_EQ(c.label(), "Current/None");
    EXPECT_EQ(VlmSeriers(QStringList{"a", "b"}).dtype(), "object");
}

TEST(ColumnObject, CategoryValuesAreTheirCategoriesAsPandasGivesThem)
{
    // The states of a Markov grouping handed to a figure or a fit: numbers, as pandas'
    // to_numpy gives them (the category array went out, "does not hold numbers").
    VlmArray s = sheetOf({{0.5, NaN, 7.0, 3.0}}, {"level"});
    // One cut at 2 makes two states: 0.5 falls in state 0, 7 and 3 in state 1, and the missing
    // cell gets none. The states are added to the sheet as column B.
    std::vector<double> cuts{2};
    s.markovchaingroupby("A", cuts);
    const NDArray states = s.getcolitem("B").values();
    EXPECT_EQ(frame::dtypeName(states.dtype()).toStdString(), "int64");
    // The missing state is dropped by default, which leaves three integers. With the row kept, as
    // in the gap case below, the array has to become float64 to hold nan. The column's dtype()
    // says category in spite of the type of its values.
    EXPECT_EQ(states.toDoubles(), (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(s.getcolitem("B").dtype().toStdString(), "category");
    const NDArray gap = s.getcolitem("B", true, false).values();
    EXPECT_EQ(frame::dtypeName(gap.dtype()).toStdString(), "float64");
    EXPECT_TRUE(std::isnan(gap.toDoubles()[1]));

    auto table = std::make_shared<frame::Categories>();
    table->values = {Scalar("lo"), Scalar("hi")};
    // The codes 1, -1, 0 read hi, missing, lo: text categories give an object array, and the gap
    // stays a missing cell in it.
    const VlmSeriers words(frame::ColumnInput(frame::Column::category({1, -1, 0}, table)));
    const NDArray texts = words.values();
    EXPECT_EQ(frame::dtypeName(texts.dtype()).toStdString(), "object");
    EXPECT_EQ(texts.flat().at(0).repr().toStdString(), "'hi'");
    EXPECT_TRUE(texts.flat().at(1).isMissing());
}

// An empty column has no header cells either, so reading its name or writing its label throws
// IndexError, while its maximum throws ValueError.
TEST(ColumnObject, EmptyAndMissing)
{
    VlmSeriers empty;
    EXPECT_EQ(empty.shape(), 0);
    EXPECT_EQ(empty.values().size(), 0);
    EXPECT_THROW(empty.longname(), IndexError);
    EXPECT_THROW(empty.setXylabel("X"), IndexError);
    EXPECT_THROW(empty.max(), ValueError);

    VlmSeriers c(std::vector<double>{1.0, NaN, 3.0}, QStringList{"a", "None", "", "float64"});
    // A single missing cell makes the maximum of a column missing, unlike the maximum of a sheet,
    // which passes over it. After dropna, which works on the column in place, it is 3.
    EXPECT_TRUE(c.max().isMissing());
    c.dropna();
    EXPECT_EQ(c.max().toDouble(), 3.0);
    EXPECT_EQ(c.shape(), 2);
    EXPECT_EQ(numbers(c.data().index().toList()), (QStringList{"0", "2"}));
}

// New values may differ in number from the old ones: the rows are numbered from 0 again, while the
// name B and all four header cells stay.
TEST(ColumnObject, SetDataKeepsNameAndHeader)
{
    VlmArray s = grid(5, 2);
    VlmSeriers b = s.getcolitem("B");
    b.setData(std::vector<double>{7, 8, 9});
    EXPECT_EQ(b.data().name().str(), "B");
    EXPECT_EQ(numbers(b.data().index().toList()), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(b.longname(), "col1");
    EXPECT_EQ(b.htinfo().flat().at(3).str(), "float64");
}

// ---- row and column edits ---------------------------------------------------------

TEST(RowEdits, RemoveRowsAndMissingRows)
{
    VlmArray s = sheetOf({{0.0, 1.0, 2.0, 3.0, 4.0}});
    // Rows 1 and 3 go and the rest is numbered anew, so the labels are 0, 1, 2 afterwards. A
    // caller that removes rows in several calls has to work out the later ones from the new
    // labels; 7 is then unknown and changes nothing.
    EXPECT_EQ(s.removeRows({1, 3}), (Done{true, std::nullopt}));
    EXPECT_EQ(doubles(s, "A"), (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(numbers(s.dataindex()), (QStringList{"0", "1", "2"}));
    EXPECT_THROW(s.removeRows({7}), KeyError);
    EXPECT_EQ(s.rowcount(), 3);

    // One missing cell in any column removes the whole row: the 2 in column A goes because B has
    // nothing beside it.
    VlmArray t = sheetOf({{1.0, 2.0, 3.0}, {Scalar("a"), Scalar(), Scalar("c")}});
    EXPECT_TRUE(t.deletenanrows().ok);
    EXPECT_EQ(doubles(t, "A"), (std::vector<double>{1, 3}));
    EXPECT_EQ(numbers(t.dataindex()), (QStringList{"0", "1"}));

    // Nothing missing: the values stay, the rows are numbered anew all the same.
    VlmArray u = sheetOf({{5.0, 6.0}, {Scalar("a"), Scalar("b")}});
    u.data().setIndex(frame::Index(std::vector<Scalar>{Scalar(3), Scalar(1)}));
    EXPECT_TRUE(u.deletenanrows().ok);
    EXPECT_EQ(doubles(u, "A"), (std::vector<double>{5, 6}));
    EXPECT_EQ(numbers(u.dataindex()), (QStringList{"0", "1"}));
}

// The second column holds the original row number and so shows where each row went. Rows with
// equal keys keep their order in both directions, 0 before 3, and the missing key comes last both
// ways. The header does not take part in the sorting.
TEST(RowEdits, SortIsStableWithMissingLast)
{
    VlmArray s = sheetOf({{2.0, NaN, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0, 3.0, 4.0}});
    s.setNames(QStringList{"key", "order"});
    EXPECT_TRUE(s.sort("A", false).ok);
    EXPECT_EQ(doubles(s, "B"), (std::vector<double>{4, 0, 3, 2, 1}));
    EXPECT_EQ(numbers(s.dataindex()), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(s.names(), (QStringList{"key", "order"}));
    s.sort("A", true);
    EXPECT_EQ(doubles(s, "B"), (std::vector<double>{2, 0, 3, 4, 1}));
    // With two keys the second settles the ties of the first: both rows with key 2 are now ordered
    // by B, descending, so 3 comes before 0.
    s.sort(QStringList{"A", "B"}, false);
    EXPECT_EQ(doubles(s, "B"), (std::vector<double>{4, 3, 0, 2, 1}));
    EXPECT_THROW(s.sort("Q", true), KeyError);
    EXPECT_EQ(doubles(s, "B"), (std::vector<double>{4, 3, 0, 2, 1}));
}

// Positions are given, not letters. The data and header columns go together and the rest is
// lettered anew, so the old C with its name and unit is now B.
TEST(ColumnEdits, RemoveColumns)
{
    VlmArray s = grid(2, 3);
    s.setNames(QStringList{"a", "b", "c"});
    s.setUnits(QStringList{"", "", "mV"});
    EXPECT_EQ(s.removeColumns({1}), (Done{true, std::nullopt}));
    EXPECT_EQ(s.columns(), (QStringList{"A", "B"}));
    EXPECT_EQ(s.names(), (QStringList{"a", "c"}));
    EXPECT_EQ(s.units()[1], "mV");
    EXPECT_EQ(doubles(s, "B"), (std::vector<double>{2, 5}));

    // Asking for all columns answers ok and leaves the sheet as it was, with three columns; a
    // caller cannot tell this from the flag. -1 removes the last column.
    VlmArray all = grid(2, 3);
    EXPECT_TRUE(all.removeColumns({0, 1, 2}).ok);
    EXPECT_EQ(all.colcount(), 3);
    EXPECT_THROW(all.removeColumns({5}), IndexError);
    EXPECT_EQ(all.colcount(), 3);
    EXPECT_TRUE(all.removeColumns({-1}).ok);
    EXPECT_EQ(all.names(), (QStringList{"col0", "col1"}));
}

TEST(ColumnEdits, InsertColumn)
{
    VlmArray s = grid(2, 3);
    // newCol1 and newCol2 are taken in advance, so the name made up for the inserted column has to
    // move on to newCol3.
    s.setNames(QStringList{"newCol1", "newCol2", "x"});
    // The payload is the position of the new column. The columns behind it move on by one letter,
    // so the old B with 1 and 4 is found under C. Without values the new column is filled with
    // nan.
    EXPECT_EQ(s.insertColumn(1), (SheetResult<int>{true, 1}));
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(s.names(), (QStringList{"newCol1", "newCol3", "newCol2", "x"}));
    EXPECT_EQ(s.xylabel()[1], "None");
    EXPECT_EQ(s.units()[1], "");
    EXPECT_EQ(s.dtypes()[1], "float64");
    EXPECT_TRUE(std::isnan(doubles(s, "B")[0]));
    EXPECT_EQ(doubles(s, "C"), (std::vector<double>{1, 4}));

    // A position equal to the column count appends. A name given by the caller is used as it is,
    // even if it is already there, and a single value fills all rows.
    EXPECT_EQ(s.insertColumn(4, QStringLiteral("x"), 5.0), (SheetResult<int>{true, 4}));
    EXPECT_EQ(s.names().last(), "x");
    EXPECT_EQ(doubles(s, "E"), (std::vector<double>{5, 5}));
    EXPECT_EQ(s.insertColumn(0, QStringLiteral("B"), QStringList{"p", "q"}).payload, 0);
    EXPECT_EQ(s.names()[0], "B");
    // The header cell reads float64 although the inserted texts are stored as object: the two can
    // differ, so ask the data frame for the stored type.
    EXPECT_EQ(s.dtypes()[0], "float64");
    EXPECT_EQ(s.data().dtypeAt(0), frame::DType::Object);

    const QStringList before = s.names();
    // A position past the end and values of the wrong length both throw, and neither the data nor
    // the header may have gained a column by then.
    EXPECT_THROW(s.insertColumn(9), IndexError);
    EXPECT_THROW(s.insertColumn(0, std::nullopt, std::vector<double>{1, 2, 3}), ValueError);
    EXPECT_EQ(s.names(), before);
    EXPECT_EQ(s.htinfo().cols(), s.colcount());
}

// The list names the old letters in their new order; the columns are then lettered anew, so the
// old C with its value 2 becomes A. Each letter must be known and occur once, and a refused list
// leaves the order alone.
TEST(ColumnEdits, Columndrag)
{
    VlmArray s = grid(1, 3);
    s.setNames(QStringList{"a", "b", "c"});
    EXPECT_TRUE(s.columndrag({"C", "A", "B"}).ok);
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(s.names(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(doubles(s, "A"), std::vector<double>{2});
    EXPECT_THROW(s.columndrag({"A", "Q", "B"}), KeyError);
    EXPECT_THROW(s.columndrag({"A", "A", "B"}), ValueError);
    EXPECT_EQ(s.names(), (QStringList{"c", "a", "b"}));
}

// ---- types and names --------------------------------------------------------------

TEST(ColumnTypes, UpdatetypeConversions)
{
    VlmArray s = sheetOf({{"1", "2", "3"}, {1.7, -1.7, 0.0}, {"1.5", "abc", "2"}, {"2020-01-01", "x", "2021-06-01 12:00"}});
    EXPECT_EQ(s.updatetype("A", "int64"), (Done{true, std::nullopt}));
    EXPECT_EQ(s.data().dtypeAt(0), frame::DType::Int64);
    EXPECT_EQ(s.dtypes()[0], "int64");
    // Floats are cut towards zero when they become integers: 1.7 gives 1 and -1.7 gives -1.
    EXPECT_TRUE(s.updatetype("B", "int64").ok);
    EXPECT_EQ(s.data()[Scalar("B")].values().i64(), (std::vector<std::int64_t>{1, -1, 0}));
    EXPECT_TRUE(s.updatetype("C", "float64").ok);
    // The data holds Float32 while the header cell carries the text that was asked for, float64.
    EXPECT_EQ(s.data().dtypeAt(2), frame::DType::Float32);
    EXPECT_EQ(s.dtypes()[2], "float64");
    const auto c = doubles(s, "C");
    EXPECT_EQ(c[0], 1.5);
    // Text that is no number becomes missing and the conversion still succeeds; integers are
    // stricter. Dates are treated in the same way, so x becomes a missing time.
    EXPECT_TRUE(std::isnan(c[1]));
    EXPECT_TRUE(s.updatetype("D", "datetime64").ok);
    EXPECT_EQ(s.data().dtypeAt(3), frame::DType::Datetime);
    EXPECT_TRUE(s.data().iat(1, 3).isMissing());
    EXPECT_EQ(s.data().iat(2, 3).str(), "2021-06-01 12:00:00");
    EXPECT_EQ(s.dtypes()[3], "datetime64");
    EXPECT_TRUE(s.updatetype("A", "object").ok);
    EXPECT_EQ(s.data().dtypeAt(0), frame::DType::Object);
}

TEST(ColumnTypes, UpdatetypeFailuresAreReportedAndChangeNothing)
{
    VlmArray s = sheetOf({{1.0, NaN}, {"1.5", "2"}, {1e20, 2.0}});
    // The capture has to exist before the first conversion, since the messages are looked for in
    // it afterwards.
    test::LogCapture log;
    // A conversion that fails reports false and logs the reason instead of throwing. An integer
    // column has no place for the missing cell, the text 1.5 is no whole number, and complex512 is
    // no known type.
    EXPECT_EQ(s.updatetype("A", "int64"), (Done{false, std::nullopt}));
    EXPECT_EQ(s.updatetype("B", "int64"), (Done{false, std::nullopt}));
    EXPECT_EQ(s.updatetype("B", "complex512"), (Done{false, std::nullopt}));
    // A number beyond int64 is refused: it became -9223372036854775808.
    EXPECT_EQ(s.updatetype("C", "int64"), (Done{false, std::nullopt}));
    EXPECT_EQ(doubles(s, "C"), (std::vector<double>{1e20, 2.0}));
    // Header and data are both compared, because a failure must not leave the new type in one of
    // them.
    EXPECT_EQ(s.dtypes(), (QStringList{"float64", "object", "float64"}));
    EXPECT_EQ(s.data().dtypes(), (QStringList{"float64", "object", "float64"}));
    EXPECT_TRUE(log.contains("[ERROR]"));
    EXPECT_TRUE(log.contains("Cannot convert non-finite values (NA or inf) to integer"));
    EXPECT_TRUE(log.contains("invalid literal for int() with base 10: '1.5'"));
    EXPECT_TRUE(log.contains("data type 'complex512' not understood"));
    EXPECT_TRUE(log.contains("Cannot convert 1e+20 to int64: it lies outside -2**63 to 2**63"));
    const int lines = int(log.lines().size());
    // An unknown letter is a different kind of failure: it throws KeyError and adds no line to the
    // log.
    EXPECT_THROW(s.updatetype("Q", "int64"), KeyError);
    EXPECT_EQ(log.lines().size(), lines);
}

// Columns found by their letters past "Z" and near the end of a wide sheet, and letters
// the sheet lacks (one past the last, lower case, with a digit, empty) refused as before.
TEST(ColumnLookup, LettersOfAWideSheetFindTheirColumns)
{
    VlmArray s = grid(2, 730);   // A .. ABB
    const QStringList letters = iter_all_strings(730).toList();
    // These positions lie where the letters change length or the sheet ends: 25 is Z, 26 is AA,
    // 701 is ZZ, 702 is AAA and 729 is ABB.
    for (const int j : {0, 25, 26, 27, 701, 702, 729}) {
        SCOPED_TRACE(letters[j].toStdString());
        EXPECT_EQ(s.getcolitem(letters[j]).data().values().toDoubles(), (std::vector<double>{double(j), double(730 + j)}));
        EXPECT_EQ(s.getcolitem(letters[j]).longname(), QStringLiteral("col%1").arg(j));
        ASSERT_TRUE(s.updatetype(letters[j], "object").ok);
        EXPECT_EQ(s.dtypes()[j], "object");
        EXPECT_EQ(s.data().dtypeAt(j), frame::DType::Object);
        // Turning a column to object keeps its numbers as numbers and does not make text of them.
        EXPECT_EQ(s.data().iat(1, j), Scalar(double(730 + j)));
    }
    // One object column for each position visited: no conversion reached a neighbouring column.
    EXPECT_EQ(s.dtypes().count(QStringLiteral("object")), 7);
    // The run of thirteen Z would stand for a column number of about 2.6e18, far more than 32 bits
    // hold, so it must be refused and not wrap round to a real column.
    for (const char *absent : {"ABC", "a", "A1", "", "ZZZZZZZZZZZZZ"}) {
        SCOPED_TRACE(absent);
        EXPECT_THROW(s.getcolitem(absent), IndexError);
        EXPECT_THROW(s.updatetype(absent, "object"), KeyError);
    }
}

// Prefix, number or letter, and suffix are joined with underscores, and an empty part takes its
// underscore with it: an empty prefix with the suffix s gives 1_s, not _1_s. Without arguments the
// names are newCol_1 and so on.
TEST(ColumnNames, Renamefields)
{
    struct Case { QString index, prefix, suffix; QStringList names; };
    const Case cases[] = {
        {"number", "newCol", "", {"newCol_1", "newCol_2", "newCol_3"}},
        {"number", "", "", {"1", "2", "3"}},
        {"number", "", "s", {"1_s", "2_s", "3_s"}},
        {"number", "p", "s", {"p_1_s", "p_2_s", "p_3_s"}},
        {"letter", "", "", {"A", "B", "C"}},
        {"letter", "p", "", {"p_A", "p_B", "p_C"}},
        {"letter", "p", "s", {"p_A_s", "p_B_s", "p_C_s"}},
        {"letter", "", "s", {"A_s", "B_s", "C_s"}},
    };
    for (const Case &c : cases) {
        VlmArray s = grid(1, 3);
        EXPECT_TRUE(s.renamefields(c.index, c.prefix, c.suffix).ok);
        EXPECT_EQ(s.names(), c.names) << c.index.toStdString() << c.prefix.toStdString() << c.suffix.toStdString();
    }
    VlmArray d = grid(1, 3);
    d.renamefields();
    EXPECT_EQ(d.names(), (QStringList{"newCol_1", "newCol_2", "newCol_3"}));
    // Names made from letters go on past Z the same way the column letters do.
    VlmArray wide = grid(1, 28);
    wide.renamefields("letter", "p", "s");
    EXPECT_EQ(wide.names().mid(25), (QStringList{"p_Z_s", "p_AA_s", "p_AB_s"}));
}

// A name is free only if it is neither a long name nor a column letter, and case counts. A taken
// name gets a number behind it, and each further try adds to the last one: x is taken, x_0 is
// taken, so the result is x_0_1.
TEST(ColumnNames, Yeildname)
{
    VlmArray s = grid(1, 3);
    s.setNames(QStringList{"x", "x_0", "y"});
    EXPECT_EQ(s.yeildname("free"), "free");
    EXPECT_EQ(s.yeildname("A"), "A_0");
    EXPECT_EQ(s.yeildname("x"), "x_0_1");
    EXPECT_EQ(s.yeildname("X"), "X");
    // A name holding a placeholder sign keeps it.
    s.setNames(QStringList{"run%1", "run%1_0", "y"});
    // QString::arg would put the number in place of the sign inside the name; the number has to be
    // added behind the name instead.
    EXPECT_EQ(s.yeildname("run%1"), "run%1_0_1");
}

// ---- fill, replace and export -----------------------------------------------------

TEST(FillReplace, BlocksReplaceWholeColumns)
{
    VlmArray s = grid(10, 4);
    s.setNames(QStringList{"a", "b", "c", "d"});
    VlmArray before = s.deepcopy();
    // Without a block there is nothing to fill in: the call reports false and leaves the data as
    // it was.
    EXPECT_EQ(s.autofilldate({"B"}, std::nullopt), (Done{false, std::nullopt}));
    EXPECT_TRUE(s.data().equals(before.data()));
    std::vector<double> block;
    // The matrix is laid out row by row, so the two values of a row are pushed together. Column B
    // then holds 100 + i and D holds 200 + i, which makes row 3 of B 103 and row 9 of D 209.
    for (int i = 0; i < 10; ++i) { block.push_back(100 + i); block.push_back(200 + i); }
    EXPECT_EQ(s.autofilldate({"B", "D"}, NDArray::matrix(10, 2, block)), (Done{true, std::nullopt}));
    EXPECT_EQ(doubles(s, "B")[3], 103);
    EXPECT_EQ(doubles(s, "D")[9], 209);
    EXPECT_EQ(doubles(s, "A"), doubles(before, "A"));
    EXPECT_EQ(s.names(), before.names());
    EXPECT_TRUE(s.replacedata({}, NDArray::matrix(10, 2, block)).ok);

    std::vector<std::int64_t> ints(10, 7);
    s.replacedata({"C"}, NDArray({10, 1}, frame::Column::int64(ints)));
    // The column takes the type of the new values, while its header cell keeps the old text.
    EXPECT_EQ(s.data().dtypeAt(2), frame::DType::Int64);
    EXPECT_EQ(s.dtypes()[2], "float64");
    EXPECT_THROW(s.replacedata({"A"}, NDArray::matrix(5, 1, std::vector<double>(5))), ValueError);
    // Three letters need three columns in the block, and this one has two.
    EXPECT_THROW(s.replacedata({"A", "B", "C"}, NDArray::matrix(10, 2, block)), IndexError);
    const DataFrame kept = s.data().copy();
    // A is known and Q is not. The letters must be checked before the first write, or A would
    // already be replaced; nor may Q be added as a new column.
    EXPECT_THROW(s.replacedata({"A", "Q"}, NDArray::matrix(10, 2, block)), KeyError);
    EXPECT_TRUE(s.data().equals(kept));
    EXPECT_EQ(s.colcount(), 4);
}

TEST(Export, CsvWithLongNamesAndRowLabels)
{
    test::TempDir dir;
    VlmArray s = sheetOf({{1.0, 2.5, NaN}, {"x", "", "a,b"}}, {"t", ""});
    s.to_csv(dir.file("plain.csv"));
    s.to_csv(dir.file("index.csv"), true);
    QFile plain(dir.file("plain.csv")), index(dir.file("index.csv"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The first line holds the long names, not the letters. Whole floats keep their .0, missing
    // cells and empty texts both come out empty, and a comma inside a text puts it in quotes. Row
    // labels add an empty cell in front of the names.
    EXPECT_EQ(plain.readAll(), QByteArray("t,\n1.0,x\n2.5,\n,\"a,b\"\n"));
    EXPECT_EQ(index.readAll(), QByteArray(",t,\n0,1.0,x\n1,2.5,\n2,,\"a,b\"\n"));
    // The writer does not create missing folders; it throws IOError.
    EXPECT_THROW(s.to_csv(dir.file("missing/dir/x.csv")), IOError);
}

// Written by our writer, read back by openpyxl: the workbook of two sheets as pandas
// lays it out.
TEST(Export, ExcelWorkbookReadBackByOpenpyxl)
{
    test::TempDir dir;
    const QString path = dir.file("book.xlsx");
    VlmArray first = sheetOf({{1.0, NaN, 3.5}, {"a", "b", ""}}, {"a", "b"});
    first.setNames(QStringList{"a", ""});
    VlmArray second = sheetOf({{1, 2}, {true, false}}, {"n", "flag"});
    second.setNames(QStringList{"n", "flag"});
    second.setSheetname("Second");
    second.updatetype("A", "int64");
    DataFrame times = second.data();
    // The number counts nanoseconds since 1970 and is the start of 2020; NaT is the missing time,
    // which the workbook shows as an empty cell.
    times.set("C", frame::ColumnInput(frame::Column::datetime({1577836800000000000LL, frame::NaT})));
    second.setData(times);
    // The data has just gained a third column, so the header is replaced by one of three columns;
    // without it the new column would have no long name to write.
    second.setHtinfo(DataFrame::fromColumns({{"A", QStringList{"n", "None", "", "int64"}},
                                             {"B", QStringList{"flag", "None", "", "bool"}},
                                             {"C", QStringList{"when", "None", "", "datetime64[ns]"}}}));
    {
        frame::ExcelWriter writer(path);
        first.to_excel(writer);
        // The second argument writes the row labels too, which puts an empty corner cell before
        // the names.
        second.to_excel(writer, true);
        // The workbook has to be closed before the script opens it, as the file is read from disk
        // by another process.
        writer.close();
    }
    // Times are turned to text because JSON has no type for them. The bold flag is read from the
    // first cell only: a name on the first sheet, the empty corner on the second.
    const QString script = QStringLiteral(R"(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in wb.worksheets:
    rows = []
    for row in ws.iter_rows(values_only=True):
        rows.append([v.isoformat() if isinstance(v, datetime.datetime) else v for v in row])
    out[ws.title] = {"rows": rows, "bold": bool(ws.cell(1, 1).font.b)}
print(json.dumps(out, separators=(",", ":")))
)");
    const std::string got = test::runPython(script, {path}).trimmed().toStdString();
    // The script prints without spaces so that its output can be compared as one text. The empty
    // long name and the missing number both come back as null.
    EXPECT_EQ(got, R"({"Sheet1":{"rows":[["a",null],[1,"a"],[null,"b"],[3.5,null]],"bold":true},)"
                   R"("Second":{"rows":[[null,"n","flag","when"],[0,1,true,"2020-01-01T00:00:00"],[1,2,false,null]],"bold":false}})");
}

// ---- fit data made when first read ------------------------------------------------------

namespace {

// Fit data of rows x 2 whose row k is (k, -k), counting how often each row is filled.
struct CountedFit {
    std::size_t rows;
    // Shared, since the fill holds it as well and may outlive this object; atomic, since rows may
    // be filled from several threads at once.
    std::shared_ptr<std::vector<std::atomic<int>>> fills;
    FitData fit;

    // held: something the fill holds, let go once the array is made
    explicit CountedFit(std::size_t n, std::shared_ptr<int> held = nullptr)
        : rows(n), fills(std::make_shared<std::vector<std::atomic<int>>>(n)),
          fit(FitData::later(n, 2, [f = fills, held](std::size_t a, std::size_t b, double *out) {
              // The fill is asked for rows a up to but not including b, and out points at the
              // first cell of row a, not of the whole array. Rows 3 to 5 are thus written from
              // out[0] on, two cells each.
              for (std::size_t k = a; k < b; ++k, out += 2) {
                  out[0] = double(k);
                  out[1] = -double(k);
                  ++(*f)[k];
              }
          }))
    {
    }
    bool eachRowOnce() const
    {
        // Catches rows left out as well as rows filled twice. Ask only once no thread is filling
        // any more.
        return std::all_of(fills->begin(), fills->end(), [](const std::atomic<int> &c) { return c.load() == 1; });
    }
};

} // namespace

// Type, shape and truth are known from the sizes alone, so asking for them must not run the fill.
// Each isMade() check stands just before or after a read that could set it off, so the order of
// the lines matters here.
TEST(LaterFitData, AnswersWithoutBeingMadeAndReadsAsItsRows)
{
    CountedFit c(3);
    const FitData &fit = c.fit;
    EXPECT_TRUE(fit.isMatrix());
    EXPECT_FALSE(fit.isMade());
    EXPECT_FALSE(fit.isNull());
    EXPECT_TRUE(fit.truthy());
    EXPECT_STREQ(fit.typeName(), "array");
    EXPECT_EQ(fit.matrixShape(), (std::pair<std::size_t, std::size_t>{3, 2}));
    FitData copy = fit;
    EXPECT_EQ(copy, fit);   // one array shared: equal without making it
    const std::vector<std::vector<double>> columns{{0, 1, 2}, {-0.0, -1, -2}};
    EXPECT_EQ(fit.columns(), columns);   // read by columns: still not made
    EXPECT_FALSE(fit.isMade());

    // Read through any member: the rows as a plain array holds them.
    const FitData plain(NdArray::fromVector(std::vector<double>{0, -0.0, 1, -1, 2, -2}, {3, 2}));
    // Comparing with another array needs the rows and so makes them. The copy is made by the same
    // read, as both refer to one array.
    EXPECT_EQ(fit, plain);
    EXPECT_TRUE(fit.isMade());
    EXPECT_TRUE(copy.isMade());
    EXPECT_TRUE(copy.toMatrix().identical(plain.matrix()));
    EXPECT_EQ(copy.repr(), plain.repr());
    EXPECT_EQ(copy.columns(), columns);
    EXPECT_EQ(plain.columns(), columns);
    EXPECT_THROW(FitData(Value(3)).columns(), TypeError);

    // A value assigned replaces it; no rows and no columns.
    copy = Value();
    EXPECT_TRUE(copy.isNull());
    EXPECT_FALSE(copy.isMatrix());
    // With no rows there is nothing to fill, and the fill fails the test if it is called at all.
    // No columns are refused outright.
    const FitData none = FitData::later(0, 3, [](std::size_t, std::size_t, double *) { FAIL(); });
    EXPECT_FALSE(none.truthy());
    EXPECT_EQ(none.matrix().shape(), (NdArray::Shape{0, 3}));
    EXPECT_THROW(FitData::later(5, 0, {}), ValueError);
}

TEST(LaterFitData, MadeOnceForAllCopiesAndReadersThenTheFillIsLetGo)
{
    const std::size_t n = 700'000;   // several chunks on every core
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    // Moving the pointer in leaves the fill as its sole owner once the constructor has returned,
    // so the weak pointer expires exactly when the fill is let go.
    CountedFit c(n, std::move(held));
    const FitData fit = c.fit;
    // Drops the reference held here; the array lives on through the constant copy taken just
    // before.
    c.fit = Value();
    VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2}));
    sheet.fitdata = fit;
    const VlmArray copied = sheet.deepcopy();

    std::vector<std::thread> readers;
    std::vector<const double *> seen(8);
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&, t] {
            // Half of the threads read through the sheet and half through its deep copy, so the
            // first read may come from either side.
            const FitData &mine = t % 2 ? copied.fitdata : sheet.fitdata;
            seen[t] = mine.matrix().data<double>();
        });
    for (std::thread &r : readers) r.join();
    // Equal addresses show that all readers got one array, the deep copy included. The next line
    // shows that the race did not fill a row twice.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const double *p) { return p == seen[0]; }));
    EXPECT_TRUE(c.eachRowOnce());
    // Checked while fit, sheet and its copy are still alive: the fill goes as soon as the array is
    // made, not with its last user.
    EXPECT_TRUE(watch.expired());
    const double *v = fit.matrix().data<double>();
    // Row k begins at cell 2 * k, and its second cell holds -k.
    EXPECT_EQ(v[2 * 123456], 123456.0);
    EXPECT_EQ(v[2 * (n - 1) + 1], -double(n - 1));
}

// make() hands its progress to the callback and stops when that returns false. It then reports
// false and the data counts as not made, so a later call starts over.
TEST(LaterFitData, AStoppedMakingLeavesItUnmadeForTheNextReader)
{
    CountedFit c(100'000);
    std::vector<int> reported;
    EXPECT_FALSE(c.fit.make([&](int p) {
        reported.push_back(p);
        return p < 40;
    }));
    EXPECT_FALSE(c.fit.isMade());
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front(), 0);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    // The callback refuses from 40 on, so the last number reported is at least 40, and a making
    // that was stopped never gets to 100.
    EXPECT_GE(reported.back(), 40);
    EXPECT_LT(reported.back(), 100);

    reported.clear();
    EXPECT_TRUE(c.fit.make([&](int p) {
        reported.push_back(p);
        return true;
    }));
    // Fifty reports for 100'000 rows come to one for every 2'000 rows on average; a changed step
    // size shows up here.
    EXPECT_EQ(reported.size(), 50u);
    EXPECT_TRUE(c.fit.isMade());
    // Once the data is made, a further call has nothing to do and answers true.
    EXPECT_TRUE(c.fit.make());
    EXPECT_EQ(c.fit.matrix().data<double>()[2 * 99'999], 99'999.0);
}
