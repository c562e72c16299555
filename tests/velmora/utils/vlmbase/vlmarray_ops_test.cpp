// Sheet operations: paste and split, evaluation and query, find and replace, value
// counts, pivots and transpose, covariance and correlation, Markov grouping, time merge
// and the least-squares fit. Expected values from pandas/statsmodels where noted
// (tests/frame/reference/sheetops_reference.py).
#include "velmora/utils/vlmbase/vlmarray.h"

#include "core/errors.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using frame::DataFrame;
using frame::Scalar;

namespace {

// NaN equals nothing, itself included, so the expectations below compare cells by their text,
// "nan", instead of by value.
const double NaN = std::nan("");

// Builds a sheet from columns, not rows. The sheet addresses its columns by the letters A, B, C
// and so on, and the names given here end up in the header's Name row. Without names they are c0,
// c1 and so on; a list that is given must have an entry for each column, since it is indexed by
// position. Column types follow from the values: {1, 2} gives int64 and {1.5, 2.5} gives float64.
VlmArray sheetOf(const std::vector<std::vector<Scalar>> &columns, const QStringList &names = {})
{
    frame::FrameInput::Mapping m;
    for (size_t j = 0; j < columns.size(); ++j)
        m.emplace_back(Scalar(names.isEmpty() ? QStringLiteral("c%1").arg(j) : names[qsizetype(j)]),
                       frame::ColumnInput(columns[j]));
    return VlmArray(DataFrame::construct(m));
}

// The text form shows the type as well as the value: a whole number reads "1" from an integer
// column and "1.0" from a float one. Missing cells read "nan", "None" or "NaT" depending on how
// the column holds them.
QStringList cells(const VlmArray &s, const QString &letter)
{
    QStringList out;
    const frame::Series c = s.data()[Scalar(letter)];
    for (std::int64_t i = 0; i < c.size(); ++i) out << c.iat(i).str();
    return out;
}

// The header entries of one column from top to bottom: name, XY label, unit and type. A column
// without label or unit reads, for example, {"D", "None", "", "int64"}.
QStringList headerColumn(const VlmArray &s, const QString &letter)
{
    QStringList out;
    const frame::Series h = s.htinfo()[Scalar(letter)];
    for (std::int64_t i = 0; i < h.size(); ++i) out << h.iat(i).str();
    return out;
}

// The sheet's frames as text, to tell that a failed operation changed nothing.
QString snapshot(const VlmArray &s) { return s.data().toString() + s.data().dtypes().join(u',') + s.htinfo().toString(); }

// The rule that ties a sheet's two frames together: data and header have the same columns in the
// same order, lettered from A without gaps, and the header keeps its four rows even when no column
// is left. An operation that adds, moves or removes columns has to update both frames.
void expectWhole(const VlmArray &s)
{
    EXPECT_EQ(s.data().cols(), s.htinfo().cols());
    EXPECT_EQ(s.columns(), iter_all_strings(s.colcount()).toList());
    EXPECT_EQ(s.htinfo().columns().toStringList(), s.columns());
    EXPECT_EQ(s.htinfo().rows(), 4);
}

// The "case" key is left out when no value is given, so a condition that says nothing about case
// differs from one that says false.
Record cond(const char *name, const Value &value, const Value &caseSensitive = Value())
{
    Record r{{"cond", name}, {"value", value}};
    if (!caseSensitive.isNull()) r.insert("case", caseSensitive);
    return r;
}

// "cond2" and "bool" enter the record just when they are given. A second condition without "bool"
// therefore tests how the sheet joins two conditions by default.
Record replaceRecord(const QStringList &cols, const char *type, const Record &c1, const Value &newvalue,
                     const std::optional<Record> &c2 = std::nullopt, const char *boolean = nullptr)
{
    Record r{{"cols", Value(cols)}, {"type", type}, {"cond1", c1}, {"newvalue", newvalue}, {"replacetype", "cell"}};
    if (c2) r.insert("cond2", *c2);
    if (boolean) r.insert("bool", boolean);
    return r;
}

} // namespace

// ---- paste, update and split --------------------------------------------------------

TEST(Paste, BlockInsideTheSheetReplacesExactlyItsCells)
{
    std::vector<std::vector<Scalar>> cols(3);
    // Cell i of column j holds 10 * j + i, so B runs from 10 to 19 and C from 20 to 29, and a cell
    // written to the wrong place shows by its number.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 3; ++j) cols[size_t(j)].emplace_back(double(10 * j + i));
    // The flag decides what happens to cells outside the sheet. This block lies inside it, so both
    // settings must give the same result.
    for (bool combine : {false, true}) {
        VlmArray s = sheetOf(cols);
        // The block's index and column labels say where it goes: labels 2 and 3 are the third and
        // fourth row, under B and C.
        const DataFrame block = DataFrame::fromColumns({{Scalar("B"), frame::ColumnInput(std::vector<double>{-1, -2})},
                                                        {Scalar("C"), frame::ColumnInput(std::vector<double>{-3, NaN})}},
                                                       frame::Index(std::vector<Scalar>{2, 3}));
        EXPECT_EQ(s.pastedata(block, combine), Done({true, std::nullopt}));
        EXPECT_EQ(s.shape(), std::make_pair(qint64(10), qint64(3)));
        // Rows 1 to 4 of B: the pasted -1 and -2 with the untouched neighbours 11 and 14 on either
        // side.
        EXPECT_EQ(cells(s, "B").mid(1, 4), (QStringList{"11.0", "-1.0", "-2.0", "14.0"}));
        EXPECT_EQ(cells(s, "C").mid(2, 2), (QStringList{"-3.0", "23.0"}));   // a missing block cell keeps the sheet's
        expectWhole(s);
    }
}

TEST(Paste, ExtendingAddsRowsAndColumnsWithHeaderEntries)
{
    // Two rows and three columns. The block's rows 2 and 3 lie below them; its column C continues
    // one the sheet has, and D is new, so the result is four by four.
    VlmArray s = sheetOf({{1, 2}, {1.5, 2.5}, {"a", "b"}});
    const DataFrame block = DataFrame::fromColumns({{Scalar("C"), frame::ColumnInput(frame::Column::object({"c", "d"}))},
                                                    {Scalar("D"), frame::ColumnInput(std::vector<std::int64_t>{7, 8})}},
                                                   frame::Index(std::vector<Scalar>{2, 3}));
    s.pastedata(block, true);
    EXPECT_EQ(s.shape(), std::make_pair(qint64(4), qint64(4)));
    // A new column is named by its letter and gets no label and no unit; the type entry is the one
    // its column has in the block.
    EXPECT_EQ(headerColumn(s, "D"), (QStringList{"D", "None", "", "int64"}));
    // A gets no cells from the block, so its two new rows are missing, and the integers 1 and 2
    // become floats to make room for them.
    EXPECT_EQ(cells(s, "A"), (QStringList{"1.0", "2.0", "nan", "nan"}));
    EXPECT_EQ(cells(s, "C"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(cells(s, "D"), (QStringList{"nan", "nan", "7.0", "8.0"}));   // missing cells make it float64
    expectWhole(s);
    // Integers pasted below an integer column keep it an integer column, as its header says.
    VlmArray n = sheetOf({{1, 2}});
    // Rows 2 and 3 follow directly on rows 0 and 1 and the block fills both, so no cell of A is
    // missing and nothing forces it to float64.
    n.pastedata(DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(std::vector<std::int64_t>{7, 8})}},
                                       frame::Index(std::vector<Scalar>{2, 3})),
                true);
    EXPECT_EQ(cells(n, "A"), (QStringList{"1", "2", "7", "8"}));
    EXPECT_EQ(n.data().dtypes(), QStringList{"int64"});
    EXPECT_EQ(n.dtypes(), QStringList{"int64"});
    // Without extending, a block column outside the sheet is refused and nothing changes.
    VlmArray t = sheetOf({{1, 2}});
    const QString before = snapshot(t);
    EXPECT_THROW(t.pastedata(block, false), ValueError);
    EXPECT_EQ(snapshot(t), before);
}

// A wide block (a transposed series pasted whole): the columns it adds get their header
// entries in the block's order after the sheet's, beside the type change of a column the
// sheet has, and every cell lands under its letter.
TEST(Paste, AWideBlockAddsItsColumnsInOrder)
{
    VlmArray s = sheetOf({{1, 2}, {"a", "b"}}, {"first", "second"});
    // 26 single letters and 26 * 26 double ones make 702.
    const QStringList letters = iter_all_strings(702).toList();   // A .. ZZ
    std::vector<std::pair<Scalar, frame::ColumnInput>> columns;
    columns.emplace_back(Scalar("A"), frame::ColumnInput(std::vector<double>{0.5}));
    // Starting at 2 leaves B out of the block, so B must keep its cells and header entry while
    // columns are changed and added around it. The other columns hold their own letter or their
    // own position, which makes a cell under the wrong letter visible: position 26 (AA) holds the
    // number 26, position 27 (AB) the text "AB".
    for (qsizetype j = 2; j < letters.size(); ++j) {
        if (j % 3 == 0) columns.emplace_back(Scalar(letters[j]), frame::ColumnInput(frame::Column::object({Scalar(letters[j])})));
        else columns.emplace_back(Scalar(letters[j]), frame::ColumnInput(std::vector<std::int64_t>{std::int64_t(j)}));
    }
    // The block's single row is labelled 1, the sheet's second, so the sheet keeps two rows and
    // the added columns have nothing in the first.
    s.pastedata(DataFrame::fromColumns(columns, frame::Index(std::vector<Scalar>{1})), true);
    EXPECT_EQ(s.shape(), std::make_pair(qint64(2), qint64(702)));
    expectWhole(s);
    // The name given at the start survives; just the type entry follows the column from int64 to
    // float64.
    EXPECT_EQ(headerColumn(s, "A"), (QStringList{"first", "None", "", "float64"}));
    EXPECT_EQ(cells(s, "A"), (QStringList{"1.0", "0.5"}));
    EXPECT_EQ(headerColumn(s, "B"), (QStringList{"second", "None", "", "object"}));
    // The first added columns (2 and 3), the step from one letter to two (26 and 27), one from the
    // middle and the last. Positions 3 and 27 are divisible by 3 and hold text, the others
    // integers.
    for (const qsizetype j : {2, 3, 26, 27, 400, 701}) {
        const QString type = j % 3 == 0 ? QStringLiteral("object") : QStringLiteral("int64");
        EXPECT_EQ(headerColumn(s, letters[j]), (QStringList{letters[j], "None", "", type})) << letters[j].toStdString();
        // The empty first row makes the integer columns float, so position 26 reads "26.0", while
        // the object columns keep their letter as text.
        EXPECT_EQ(cells(s, letters[j]).last(), j % 3 == 0 ? letters[j] : QString::number(j) + ".0") << letters[j].toStdString();
        EXPECT_EQ(cells(s, letters[j]).first(), "nan") << letters[j].toStdString();
    }
}

TEST(Paste, ColumnTypesFollowTheBlock)
{
    // One sheet column, the block column pasted over its first cell, then the type and the cells
    // the sheet must end up with.
    struct Case { std::vector<Scalar> sheet; frame::ColumnPtr block; const char *dtype; QStringList values; };
    // The resulting type depends on the cells that stay as well as on the new one. A float column
    // of whole numbers follows an integer block to int64, but with a missing cell, which int64
    // cannot hold, it becomes object. The large integer is 2^53 + 1, the first whole number a
    // double cannot represent: as a float it would turn into 9007199254740992, so the column
    // becomes object to keep it exact.
    const Case cases[] = {
        {{1, 2, 3}, frame::Column::float64({0.5}), "float64", {"0.5", "2.0", "3.0"}},
        {{"x", "y", "z"}, frame::Column::float64({0.5}), "object", {"0.5", "y", "z"}},
        {{1.0, NaN, 3.0}, frame::Column::int64({5}), "object", {"5", "nan", "3.0"}},
        // Fractions are not cut to fit an integer block: the float column keeps them and
        // takes the whole numbers (it became an object column, whose numbers the
        // statistics refused), as long as they stay the same numbers as floats.
        {{1.5, 2.0, 3.0}, frame::Column::int64({5}), "float64", {"5.0", "2.0", "3.0"}},
        {{1.5, 2.0, 3.0}, frame::Column::int64({(std::int64_t(1) << 53) + 1}), "object", {"9007199254740993", "2.0", "3.0"}},
        {{1.0, 2.0, 3.0}, frame::Column::int64({5}), "int64", {"5", "2", "3"}},
        // Texts are not turned into truth values either.
        {{"z", "2.5", "x"}, frame::Column::boolean({1}), "object", {"True", "2.5", "x"}},
    };
    for (const Case &c : cases) {
        VlmArray s = sheetOf({c.sheet});
        // No index is given, so the block's row is numbered 0 and lands on the first cell.
        s.pastedata(DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(c.block)}}), false);
        // The type is kept twice, by the data frame and by the header's type row, and a paste has
        // to bring both to the same value.
        EXPECT_EQ(s.data().dtypes().first(), c.dtype);
        EXPECT_EQ(s.dtypes().first(), c.dtype);
        EXPECT_EQ(cells(s, "A"), c.values);
    }
}

// An object column holding numbers (as a paste of whole numbers into a column of
// fractions leaves it) is not cut to fit a later block of whole numbers or truth values:
// it stays an object column with its values. It became an int64 column, 0.25 turned 0.
TEST(Paste, AnObjectColumnOfNumbersKeepsItsFractions)
{
    struct Case { frame::ColumnPtr block; QStringList values; };
    const Case cases[] = {
        {frame::Column::int64({5}), {"5", "0.25", "7.5"}},
        {frame::Column::boolean({1}), {"True", "0.25", "7.5"}},
        {frame::Column::float64({0.5}), {"0.5", "0.25", "7.5"}},
    };
    for (const Case &c : cases) {
        // The column is built as object outright. Had its type been inferred from 1, 0.25 and 7.5,
        // the case of numbers inside an object column would not be certain to arise.
        VlmArray s{DataFrame::fromColumns(
            {{Scalar("A"), frame::ColumnInput(frame::Column::object({Scalar(std::int64_t(1)), Scalar(0.25), Scalar(7.5)}))}})};
        s.pastedata(DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(c.block)}}), false);
        // The first cell comes from the block and keeps its own form, "5", "True" or "0.5"; the
        // fractions 0.25 and 7.5 below it must read as before.
        EXPECT_EQ(cells(s, "A"), c.values) << c.block->dtypeName().toStdString();
        EXPECT_EQ(s.data().dtypes().first(), s.dtypes().first());
    }
}

TEST(Paste, DatesAndCategoriesAreNotTurnedIntoNumbersOrTruthValues)
{
    // 2020-01-01, NaT, 2020-01-02; the categories lo, hi and a missing one.
    const std::int64_t day = 1577836800000000000LL;
    // Datetime columns count nanoseconds since 1970, so one day is 86400 * 10^9. The NaT in the
    // middle checks that a missing date stays a missing date when the column changes its type.
    const auto dates = [&] { return frame::Column::datetime(std::vector<std::int64_t>{day, frame::NaT, day + 86400000000000LL}); };
    // A category column stores codes that point into its list of values: 0 is lo, 1 is hi, and -1
    // marks a missing cell.
    const auto categories = [] {
        auto cats = std::make_shared<frame::Categories>();
        cats->values = {Scalar("lo"), Scalar("hi")};
        return frame::Column::category(std::vector<std::int32_t>{0, 1, -1}, cats);
    };
    struct Case { frame::ColumnPtr sheet; frame::ColumnPtr block; QStringList values; };
    // Neither a date nor a category can share a typed column with these blocks, so the column
    // becomes object and the cells that were not pasted over keep their own kind: the date still
    // prints as a date, hi as hi.
    const Case cases[] = {
        {dates(), frame::Column::int64({5}), {"5", "NaT", "2020-01-02 00:00:00"}},
        {dates(), frame::Column::boolean({0}), {"False", "NaT", "2020-01-02 00:00:00"}},
        {dates(), frame::Column::float64({0.5}), {"0.5", "NaT", "2020-01-02 00:00:00"}},
        {categories(), frame::Column::boolean({0}), {"False", "hi", "nan"}},
    };
    for (const Case &c : cases) {
        VlmArray s{DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(c.sheet)}})};
        s.pastedata(DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(c.block)}}), false);
        EXPECT_EQ(s.data().dtypes().first(), "object");
        EXPECT_EQ(s.dtypes().first(), "object");
        EXPECT_EQ(cells(s, "A"), c.values);
    }
}

TEST(Split, PiecesBecomeColumnsAfterTheSource)
{
    // The longest text, "3;4;5", has three pieces, so three columns are made. Shorter texts and
    // the missing cell are filled up with None.
    VlmArray s = sheetOf({{1, 2, 3}, {"1;2", "3;4;5", Scalar()}, {7, 8, 9}}, {"n", "pair", "tail"});
    const auto r = s.splitcolumn(1, ";");
    ASSERT_TRUE(r.ok);
    // The payload lists the positions of the new columns. They stand right after the source at
    // position 1, which moves "tail" from C to F.
    EXPECT_EQ(*r.payload, (std::vector<int>{2, 3, 4}));
    // The new names are the source's name with the number of the piece, counted from 0.
    EXPECT_EQ(s.names(), (QStringList{"n", "pair", "pair0", "pair1", "pair2", "tail"}));
    EXPECT_EQ(s.dtypes().mid(2, 3), (QStringList{"object", "object", "object"}));
    EXPECT_EQ(s.xylabel().mid(2, 3), (QStringList{"None", "None", "None"}));
    // E holds the third pieces: "1;2" has none, "3;4;5" gives 5, and the missing cell stays empty.
    EXPECT_EQ(cells(s, "E"), (QStringList{"None", "5", "None"}));
    EXPECT_EQ(cells(s, "F"), (QStringList{"7", "8", "9"}));
    expectWhole(s);
}

TEST(Split, LiteralOrPatternAndFailures)
{
    VlmArray s = sheetOf({{"a.b", "c d"}});
    // A single character is taken literally. As a pattern the dot would match each character, and
    // "c d" would be cut up too; here it stays in one piece and has None in C.
    EXPECT_EQ(*s.splitcolumn(0, ".").payload, (std::vector<int>{1, 2}));
    EXPECT_EQ(cells(s, "C"), (QStringList{"b", "None"}));
    VlmArray w = sheetOf({{"a  b", "c\td"}});
    // A longer separator is a regular expression: the two spaces count as one separator, as the
    // tab does.
    EXPECT_EQ(*w.splitcolumn(0, "\\s+").payload, (std::vector<int>{1, 2}));
    EXPECT_EQ(cells(w, "C"), (QStringList{"b", "d"}));

    VlmArray none = sheetOf({{"ab", "cd"}});
    QString before = snapshot(none);
    // When no cell contains the separator there is nothing to add, and the call reports failure
    // without a payload and without throwing.
    EXPECT_EQ(none.splitcolumn(0, ";"), (SheetResult<std::vector<int>>{false, std::nullopt}));
    EXPECT_EQ(snapshot(none), before);
    VlmArray numbers = sheetOf({{1.5, 2.5}});
    before = snapshot(numbers);
    {
        // The capture has its own block so that it ends before the checks that follow.
        test::LogCapture log;
        EXPECT_FALSE(numbers.splitcolumn(0, ";").ok);
        EXPECT_TRUE(log.contains("Can only use .str accessor with string values!"));
    }
    EXPECT_EQ(snapshot(numbers), before);
    // A position past the last column is an error of the caller and throws, unlike a column whose
    // content cannot be split.
    EXPECT_THROW(numbers.splitcolumn(3, ";"), IndexError);
    // An empty frame gives the update no cells to write, so the sheet stays as it was.
    numbers.updatedata(DataFrame(), Value(5));
    EXPECT_EQ(snapshot(numbers), before);
}

TEST(Split, TextColumnSetToCategory)
{
    // pandas' .str takes a category column by its texts: it splits and is searched as
    // the object column was (it failed, "Can only use .str accessor with string values!").
    VlmArray s = sheetOf({{"a;b", "c", Scalar(), "a;b"}}, {"pair"});
    ASSERT_TRUE(s.updatetype("A", "category").ok);
    EXPECT_EQ(*s.splitcolumn(0, ";").payload, (std::vector<int>{1, 2}));
    // B holds the first pieces in row order, with the repeated "a;b" split both times: splitting
    // goes cell by cell, not once per category.
    EXPECT_EQ(cells(s, "B"), (QStringList{"a", "c", "nan", "a"}));
    // Row 2 is left out of the text comparison, because what matters there is that the cell is
    // missing, not which form of missing it has; the check for that follows separately.
    const QStringList second = cells(s, "C");
    EXPECT_EQ((QStringList{second[0], second[1], second[3]}), (QStringList{"b", "None", "b"}));
    EXPECT_TRUE(s.data()[Scalar("C")].iat(2).isMissing());

    VlmArray t = sheetOf({{"abc", "xyz", "abd"}});
    ASSERT_TRUE(t.updatetype("A", "category").ok);
    // The new value must be one of the categories, as in pandas.
    const Record parm{{"cols", QStringList{"A"}}, {"type", "str"}, {"cond1", Record{{"cond", "startwith"}, {"value", "ab"}}},
                      {"newvalue", "xyz"}};
    // "abc" and "abd" both start with "ab" and take the value "xyz", which the column has as a
    // category already.
    EXPECT_TRUE(t.seekandswap(parm));
    EXPECT_EQ(cells(t, "A"), (QStringList{"xyz", "xyz", "xyz"}));

    // "=" renames the category as pandas' replace does; a new value that is a category
    // already takes the old one's cells (it failed: the value was no category).
    for (const auto &[newvalue, expected, categories] :
         {std::tuple{"Q", QStringList{"Q", "xyz", "abd", "Q"}, QStringList{"Q", "abd", "xyz"}},
          std::tuple{"xyz", QStringList{"xyz", "xyz", "abd", "xyz"}, QStringList{"abd", "xyz"}}}) {
        // The categories start out sorted as abc, abd, xyz. With "Q" the first is renamed in its
        // place, giving Q, abd, xyz; with "xyz" its cells join the existing category and abc
        // disappears from the list.
        VlmArray r = sheetOf({{"abc", "xyz", "abd", "abc"}});
        ASSERT_TRUE(r.updatetype("A", "category").ok);
        EXPECT_TRUE(r.seekandswap(Record{{"cols", QStringList{"A"}}, {"type", "str"},
                                         {"cond1", Record{{"cond", "="}, {"value", "abc"}}}, {"newvalue", newvalue}}));
        EXPECT_EQ(cells(r, "A"), expected) << newvalue;
        QStringList held;
        // The list of categories is read as well as the cells, because a category left over
        // without cells would not show in the column's text.
        for (const Scalar &c : r.data()[Scalar("A")].values().cat().categories->values) held << c.str();
        EXPECT_EQ(held, categories) << newvalue;
    }

    // "regex" writes each changed cell as pandas does: a text that is a category takes
    // its place; a new text is refused, so the step fails and changes nothing (the
    // column was passed over and the step reported success).
    VlmArray rx = sheetOf({{"abc", "xyz", "abd", "abc"}});
    ASSERT_TRUE(rx.updatetype("A", "category").ok);
    auto regex = [](const char *pattern, const char *newvalue) {
        return Record{{"cols", QStringList{"A"}}, {"type", "str"}, {"cond1", Record{{"cond", "regex"}, {"value", pattern}}},
                      {"newvalue", newvalue}};
    };
    // Replacing b in "abc" gives "aZc", which is no category. The failure has to leave the other
    // cells alone too, as the next line checks.
    EXPECT_FALSE(rx.seekandswap(regex("b", "Z")));
    EXPECT_EQ(cells(rx, "A"), (QStringList{"abc", "xyz", "abd", "abc"}));
    // The anchors limit the match to the whole text "abc", and the result "abd" is a category, so
    // the step succeeds and the column keeps its type.
    EXPECT_TRUE(rx.seekandswap(regex("^abc$", "abd")));
    EXPECT_EQ(cells(rx, "A"), (QStringList{"abd", "xyz", "abd", "abd"}));
    EXPECT_EQ(rx.dtypes(), QStringList{"category"});

    // Categories that are numbers are no texts, as in pandas.
    VlmArray n = sheetOf({{1.0, 2.0}});
    // The categories are the numbers 1.0 and 2.0; changing the type to category does not turn them
    // into text.
    ASSERT_TRUE(n.updatetype("A", "category").ok);
    EXPECT_FALSE(n.splitcolumn(0, ";").ok);
}

// ---- evaluation and query -----------------------------------------------------------

TEST(DataEval, NewColumnsGetHeaderEntries)
{
    VlmArray s = sheetOf({{1.0, 2.0}, {10.0, 20.0}});
    // "total" is no column letter, so the result goes to the next free letter, C, and the assigned
    // name is written to the header's Name row.
    EXPECT_EQ(s.dataeval(QStringLiteral("total = A + B")), Done({true, std::nullopt}));
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(headerColumn(s, "C"), (QStringList{"total", "None", "", "float64"}));
    EXPECT_EQ(cells(s, "C"), (QStringList{"11.0", "22.0"}));
    VlmArray c = sheetOf({{1.0, 2.0}, {10.0, 20.0}});
    // Here the assigned name is itself the next free letter, so letter and name are the same.
    EXPECT_TRUE(c.dataeval(QStringLiteral("C = A + B")).ok);
    EXPECT_EQ(c.names().last(), "C");
    // Several lines add one header entry each.
    EXPECT_TRUE(s.dataeval(QStringLiteral("x = A > 1\ny = x & (B > 0)")).ok);
    EXPECT_EQ(s.names().mid(3), (QStringList{"x", "y"}));
    EXPECT_EQ(s.dtypes().mid(3), (QStringList{"bool", "bool"}));
    expectWhole(s);
}

TEST(DataEval, OverwrittenColumnsKeepTheirHeaderButTheirType)
{
    VlmArray s = sheetOf({{1, 2, 3}}, {"count"});
    s.setUnits(QStringList{"n"});
    // The same assignment with and without spaces around its signs; both must be recognised as
    // overwriting A, not as adding a column. Division gives floats even from integers, so the type
    // entry changes while name and unit stay.
    for (const char *e : {"A = A / 2", "A=A/2"}) {
        // Each expression works on its own copy, so the second one starts from the integer column
        // again.
        VlmArray t = s.deepcopy();
        EXPECT_TRUE(t.dataeval(QString::fromUtf8(e)).ok) << e;
        EXPECT_EQ(t.colcount(), 1);
        EXPECT_EQ(headerColumn(t, "A"), (QStringList{"count", "None", "n", "float64"}));
    }
    // Doubling integers gives integers, so this time the type entry stays int64.
    EXPECT_TRUE(s.dataeval(QStringLiteral("A = A * 2")).ok);
    EXPECT_EQ(s.dtypes(), QStringList{"int64"});
    EXPECT_EQ(cells(s, "A"), (QStringList{"2", "4", "6"}));
}

TEST(DataEval, FailuresChangeNothingAndAreReported)
{
    VlmArray s = sheetOf({{1.0, 2.0}, {3.0, 4.0}});
    const QString before = snapshot(s);
    // In turn: no assignment, an incomplete expression, an unknown name, a good first line
    // followed by a bad one, and a function call. The fourth shows that the lines take effect
    // together or not at all: Z must not remain when the line after it fails.
    for (const char *e : {"A > 0", "A +", "A + Q", "Z = A\nA + Q", "x = __import__('os')"}) {
        test::LogCapture log;
        EXPECT_EQ(s.dataeval(QString::fromUtf8(e)), Done({false, std::nullopt})) << e;
        EXPECT_EQ(snapshot(s), before) << e;
        EXPECT_FALSE(log.lines().isEmpty()) << e;
    }
    test::LogCapture log;
    s.dataeval(QStringLiteral("Z = A + Q"));
    // The position counts from 0 within the line: in "Z = A + Q" the Q is character 8.
    EXPECT_TRUE(log.contains("name 'Q' is not defined at position 8 of 'Z = A + Q'"));
    // An expression that is not text throws, where a faulty text is reported through the result.
    EXPECT_THROW(s.dataeval(Value(5)), TypeError);
    EXPECT_EQ(snapshot(s), before);
}

TEST(DataLookup, MatchingRowsAsAnIndependentSheet)
{
    VlmArray s = sheetOf({{3, 7, 9}, {"p", "q", Scalar()}}, {"v", "tag"});
    s.attrinfo().insert("filename", "run1.dat");
    test::LogCapture log;
    auto r = s.datalookup(QStringLiteral("A > 5"));
    ASSERT_TRUE(r.ok);
    VlmArray &q = *r.payload;
    // The matching rows were 1 and 2 of the source; the new sheet numbers them from 0 again.
    EXPECT_EQ(q.dataindex(), (std::vector<Scalar>{0, 1}));
    EXPECT_EQ(q.columns(), s.columns());
    EXPECT_EQ(q.names(), s.names());
    EXPECT_EQ(cells(q, "A"), (QStringList{"7", "9"}));
    EXPECT_EQ(q.attrinfo().value("filename").toString(), "run1.dat");
    EXPECT_EQ(s.rowcount(), 3);
    EXPECT_TRUE(log.contains("Data query:[A > 5]"));
    // Cells and names of the result are changed to show that it shares neither with the sheet it
    // was taken from.
    q.data().setIat(0, 0, Scalar(100));
    q.setNames(Scalar("changed"));
    EXPECT_EQ(cells(s, "A"), (QStringList{"3", "7", "9"}));
    EXPECT_EQ(s.names(), (QStringList{"v", "tag"}));
    // A missing cell counts as different from 'p', so its row is selected too.
    EXPECT_EQ(cells(*s.datalookup(QStringLiteral("B != 'p'")).payload, "B"), (QStringList{"q", "None"}));
    // No match is a success: the result keeps both columns and has no rows.
    const auto empty = s.datalookup(QStringLiteral("A > 50"));
    EXPECT_EQ(empty.payload->rowcount(), 0);
    EXPECT_EQ(empty.payload->colcount(), 2);
    // An unknown name, a query that is not text and an expression that gives numbers instead of
    // truth values are reported through the result and do not throw.
    EXPECT_FALSE(s.datalookup(QStringLiteral("Q > 1")).ok);
    EXPECT_FALSE(s.datalookup(Value(5)).ok);
    EXPECT_FALSE(s.datalookup(QStringLiteral("A + 1")).ok);
}

// ---- find and replace ---------------------------------------------------------------

TEST(FindReplace, NumberConditions)
{
    struct Case { Record c1; std::optional<Record> c2; const char *boolean; std::vector<Scalar> a; QStringList want; };
    // The "and" case can select nothing, as no number is below 2 and above 8; the same pair
    // without a joining word gives the result of "or". A missing cell counts as unequal to 5 and
    // is replaced under "!=", but under "<" it is not selected and stays nan.
    const Case cases[] = {
        {cond(">", 5), {}, nullptr, {3, 7, 9}, {"3", "0", "0"}},
        {cond("<", 2), cond(">", 8), "or", {1, 5, 9}, {"0", "5", "0"}},
        {cond("<", 2), cond(">", 8), "and", {1, 5, 9}, {"1", "5", "9"}},
        {cond("<", 2), cond(">", 8), nullptr, {1, 5, 9}, {"0", "5", "0"}},
        {cond("!=", 5), {}, nullptr, {1.0, NaN, 5.0}, {"0.0", "0.0", "5.0"}},
        {cond("<", 5), {}, nullptr, {1.0, NaN, 5.0}, {"0.0", "nan", "5.0"}},
        {cond("~", 5), {}, nullptr, {1, 5, 9}, {"1", "0", "9"}},
    };
    for (const Case &c : cases) {
        VlmArray s = sheetOf({c.a, {8, 8, 8}});
        const QString header = s.htinfo().toString();
        const Record parm = replaceRecord({"A"}, "int", c.c1, 0, c.c2, c.boolean);
        // The columns made beforehand (off the window's thread for a long sheet) are the
        // ones the pass makes, and leave the sheet as it was until they are put in.
        const QStringList was = cells(s, "A");
        const auto made = s.seekandswapcolumns(parm);
        ASSERT_TRUE(made);
        EXPECT_EQ(cells(s, "A"), was);
        VlmArray p = sheetOf({c.a, {8, 8, 8}});
        // The columns were computed from s and are put into p, an equal sheet, while s then runs
        // the whole pass itself. Both must end with the same cells.
        EXPECT_TRUE(p.seekandswap(parm, &*made));
        EXPECT_EQ(cells(p, "A"), c.want);
        EXPECT_TRUE(s.seekandswap(parm));
        EXPECT_EQ(cells(s, "A"), c.want);
        // B holds 8, which "> 5" would select, but it is not named in "cols" and must stay.
        EXPECT_EQ(cells(s, "B"), (QStringList{"8", "8", "8"}));
        EXPECT_EQ(s.htinfo().toString(), header);
    }
    // A new value the column's type cannot hold widens the column, and its header type
    // with it.
    for (bool beforehand : {false, true}) {
        VlmArray w = sheetOf({{1, 7}, {8, 8}});
        const Record parm = replaceRecord({"A"}, "int", cond(">", 5), 2.5);
        // Without the step beforehand the optional is empty and a null pointer is passed, so the
        // pass computes the columns itself; either way the header's type entry must follow.
        const auto made = beforehand ? w.seekandswapcolumns(parm) : std::nullopt;
        EXPECT_TRUE(w.seekandswap(parm, made ? &*made : nullptr));
        // 7 becomes 2.5, which an integer column cannot hold, so 1 turns into 1.0 as well; B was
        // not searched and stays int64.
        EXPECT_EQ(cells(w, "A"), (QStringList{"1.0", "2.5"}));
        EXPECT_EQ(w.dtypes(), (QStringList{"float64", "int64"}));
    }
    // A comparison the values do not support reaches the caller; nothing changed.
    VlmArray t = sheetOf({{"x", "y"}});
    EXPECT_THROW(t.seekandswap(replaceRecord({"A"}, "int", cond(">", 5), 0)), Error);
    // An unknown column throws KeyError before the condition matters.
    EXPECT_THROW(t.seekandswap(replaceRecord({"Q"}, "int", cond(">", 5), 0)), KeyError);
    EXPECT_EQ(cells(t, "A"), (QStringList{"x", "y"}));
}

TEST(FindReplace, TextConditions)
{
    struct Case { Record c1; std::optional<Record> c2; const char *boolean; std::vector<Scalar> a; Value newvalue; QStringList want; };
    const std::vector<Scalar> words{"abc", "ab", "cab", "xyz"};
    // "regex" replaces just the matching part: in "baaad" the run of a becomes "-", and \1 in a
    // new value stands for the first group, so "abc" gives "<a>c". "startwith", "contain" and
    // "endwith" replace the whole cell. "=" compares the whole text with its case, so "abcd" and
    // "ABC" stay. A number among the texts, such as the 5, is passed over by a pattern.
    const Case cases[] = {
        {cond("regex", "a+"), {}, nullptr, {"baaad", "xyz", 5}, "-", {"b-d", "xyz", "5"}},
        {cond("regex", "(\\w)b"), {}, nullptr, {"abc"}, "<\\1>", {"<a>c"}},
        {cond("=", "abc"), {}, nullptr, {"abc", "abcd", "ABC"}, "X", {"X", "abcd", "ABC"}},
        // An empty pattern is no regular expression: only empty cells are replaced, and
        // the new value is taken as it stands.
        {cond("regex", ""), {}, nullptr, {"abc", "", 5}, "X", {"abc", "X", "5"}},
        {cond("regex", ""), {}, nullptr, {"ab", ""}, "\\1-", {"ab", "\\1-"}},
        {cond("!=", "ab"), {}, nullptr, {"abc", "cab", "xyz"}, "X", {"Xc", "cab", "xyz"}},
        {cond("startwith", "ab"), {}, nullptr, words, "X", {"X", "X", "cab", "xyz"}},
        {cond("not startwith", "ab"), {}, nullptr, words, "X", {"abc", "ab", "X", "X"}},
        {cond("contain", "B", true), {}, nullptr, {"abc"}, "X", {"abc"}},
        {cond("contain", "B", false), {}, nullptr, {"abc"}, "X", {"X"}},
        {cond("not contain", "b", true), {}, nullptr, words, "X", {"abc", "ab", "cab", "X"}},
        {cond("endwith", "z"), {}, nullptr, {"abc", "xyz"}, "X", {"abc", "X"}},
        {cond("not endwith", "z"), {}, nullptr, {"abc", "xyz"}, "X", {"X", "xyz"}},
        {cond("startwith", "a"), cond("endwith", "z"), "and", {"abz", "abc", "xyz", "xyc"}, "X", {"X", "abc", "xyz", "xyc"}},
        {cond("startwith", "a"), cond("endwith", "z"), "or", {"abz", "abc", "xyz", "xyc"}, "X", {"X", "X", "X", "xyc"}},
        {cond("startwith", "a"), cond("!=", "abc"), "and", {"ab", "axe", "abc"}, "X", {"X", "X", "abc"}},
        // Two tests of a column with a missing cell: that cell is selected by neither,
        // the others as the tests say (pandas' & and | of the masks).
        {cond("startwith", "a"), cond("endwith", "z"), "or", {"abz", Scalar(), "xyz", "abc"}, "X", {"X", "None", "X", "X"}},
        {cond("startwith", "a"), cond("endwith", "z"), "and", {"abz", Scalar(), "xyz", "abc"}, "X", {"X", "None", "xyz", "abc"}},
        {cond("startwith", "a"), cond("!=", "abc"), "or", {"ab", Scalar(), "abc", "x"}, "X", {"X", "None", "X", "X"}},
    };
    for (const Case &c : cases) {
        VlmArray s = sheetOf({c.a});
        s.attrinfo().insert("model", "m");
        // Replacing cells must touch neither the header nor the sheet's attributes, so both are
        // kept here for comparison afterwards.
        const QString header = s.htinfo().toString();
        const Record attrs = s.attrinfo();
        EXPECT_TRUE(s.seekandswap(replaceRecord({"A"}, "str", c.c1, c.newvalue, c.c2, c.boolean)))
            << c.c1.repr().toStdString();
        EXPECT_EQ(cells(s, "A"), c.want) << c.c1.repr().toStdString();
        EXPECT_EQ(s.htinfo().toString(), header);
        EXPECT_TRUE(s.attrinfo().identical(attrs));
    }
}

TEST(FindReplace, TextFailures)
{
    // A second condition without a mask fails before any cell changes.
    for (const char *second : {"=", "regex"}) {
        VlmArray s = sheetOf({{"abc", "ab"}});
        // "=" and "regex" write their replacement directly instead of selecting cells, so they
        // cannot be joined with another test.
        EXPECT_THROW(s.seekandswap(replaceRecord({"A"}, "str", cond("startwith", "a"), "X", cond(second, "ab"), "and")), Error);
        EXPECT_EQ(cells(s, "A"), (QStringList{"abc", "ab"}));
    }
    // The per-column pass: A passes, then B's missing cell makes the test fail, and
    // A keeps its cells too.
    VlmArray s = sheetOf({{"ab", "cd"}, {"ab", Scalar()}});
    // A single text test refuses a column with a missing cell, while two tests joined by "and" or
    // "or" pass over that cell.
    EXPECT_THROW(s.seekandswap(replaceRecord({"A", "B"}, "str", cond("startwith", "a"), "X")), ValueError);
    EXPECT_EQ(cells(s, "A"), (QStringList{"ab", "cd"}));
    EXPECT_EQ(cells(s, "B"), (QStringList{"ab", "None"}));
    // Guarded steps report False and leave the columns as they were.
    VlmArray r = sheetOf({{"abc"}});
    // In turn: a pattern that cannot be compiled, a new value that refers to a third group the
    // pattern does not have, and a "regex" condition without its value.
    EXPECT_FALSE(r.seekandswap(replaceRecord({"A"}, "str", cond("regex", "(["), "X")));
    EXPECT_FALSE(r.seekandswap(replaceRecord({"A"}, "str", cond("regex", "a"), "\\3")));
    EXPECT_FALSE(r.seekandswap(replaceRecord({"A"}, "str", Record{{"cond", "regex"}}, "X")));
    EXPECT_EQ(cells(r, "A"), QStringList{"abc"});
    // The other conditions read their value outside the guarded step, so a missing "value" reaches
    // the caller.
    EXPECT_THROW(r.seekandswap(replaceRecord({"A"}, "str", Record{{"cond", "startwith"}}, "X")), KeyError);
}

// ---- counts, pivots and transpose ---------------------------------------------------

TEST(ValueCountsSheet, CountsWithHeader)
{
    // The first column holds zeros alone, so a count taken from the wrong column would show at
    // once.
    VlmArray s = sheetOf({{0, 0, 0, 0}, {1.0, 1.0, 2.0, NaN}});
    s.attrinfo().insert("model", "events");
    const auto r = s.valuecounts(1);
    ASSERT_TRUE(r.ok);
    const VlmArray &v = *r.payload;
    // The most frequent value comes first: 1.0 twice, 2.0 once. The missing cell is not counted.
    EXPECT_EQ(cells(v, "A"), (QStringList{"1.0", "2.0"}));
    EXPECT_EQ(cells(v, "B"), (QStringList{"2", "1"}));
    EXPECT_EQ(v.names(), (QStringList{"value", "counts"}));
    EXPECT_EQ(v.xylabel(), (QStringList{"None", "None"}));
    EXPECT_EQ(v.units(), (QStringList{"", ""}));
    EXPECT_EQ(v.dtypes(), (QStringList{"float64", "int64"}));
    EXPECT_EQ(v.attrinfo().value("model").toString(), "events");
    // A negative position counts from the end, so -1 is the same column as 1 here.
    EXPECT_EQ(cells(*s.valuecounts(-1).payload, "A"), cells(v, "A"));
    // A position past the last column is reported through the result and does not throw.
    EXPECT_FALSE(s.valuecounts(5).ok);
}

// The value column as pandas' value_counts().reset_index() types the values of an
// object column: numbers by value_counts, truth values by reset_index.
TEST(ValueCountsSheet, ObjectValuesTypedAsPandasTypesThem)
{
    struct Case { std::vector<Scalar> cells; const char *dtype; };
    // The objects are typed by what they hold: truth values alone give bool, whole numbers int64,
    // a fraction among them float64. A truth value next to a text has no common type and stays
    // object.
    const Case cases[] = {{{true, true, false}, "bool"}, {{2, 1, 2}, "int64"}, {{2, 2.5}, "float64"}, {{true, "a"}, "object"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dtype);
        // Built as object on purpose, so that the type in the result comes from the counting and
        // not from the way the sheet was made.
        VlmArray s(DataFrame::fromColumns({{Scalar("A"), frame::ColumnInput(frame::Column::object(c.cells))}}));
        const auto r = s.valuecounts(0);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.payload->dtypes().value(0), QString::fromLatin1(c.dtype));
        EXPECT_EQ(r.payload->data().dtypes().value(0), QString::fromLatin1(c.dtype));
    }
}

TEST(PivotSheet, FlattenedLabelsAndLettersKept)
{
    VlmArray s = sheetOf({{"x", "y", "x", "y", "z", "x", Scalar()},
                          {"a", "b", "b", "a", "a", "a", "a"},
                          {1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 8.0},
                          {1, 2, 3, 4, 5, 6, 7}},
                         {"label", "state", "current", "n"});
    const QString before = snapshot(s);
    // Fields are given by the names in the header, not by column letters. For x and a the values
    // are 1 and 7, mean 4; x and b has 3 alone. The row with a missing label forms no group.
    auto r = s.pivottable({"current"}, {"label"}, {"state"}, frame::Agg::Mean);
    ASSERT_TRUE(r.ok);
    // A flattened name joins the field and the state with an underscore. The label column has no
    // state, so its name ends in the bare underscore.
    EXPECT_EQ(r.payload->names(), (QStringList{"label_", "current_a", "current_b"}));
    EXPECT_EQ(cells(*r.payload, "B"), (QStringList{"4.0", "4.0", "5.0"}));
    // There is no row with z and b, so that cell is missing.
    EXPECT_EQ(cells(*r.payload, "C"), (QStringList{"3.0", "2.0", "nan"}));
    EXPECT_EQ(r.payload->dtypes(), (QStringList{"object", "float64", "float64"}));
    // Without a columns field there is nothing to flatten, and the names stay as they are.
    r = s.pivottable({"current"}, {"label"}, {}, frame::Agg::Mean);
    EXPECT_EQ(r.payload->names(), (QStringList{"label", "current"}));
    // A columns field of numbers cannot be flattened: no sheet, letters kept.
    EXPECT_FALSE(s.pivottable({"current"}, {"label"}, {"n"}, frame::Agg::Mean).ok);
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_FALSE(s.pivottable({"nope"}, {"label"}, {}, frame::Agg::Mean).ok);
    EXPECT_EQ(snapshot(s), before);
    // Long labels are cut to 20 characters in the Name row.
    VlmArray l = sheetOf({{"k", "k"}, {1.0, 2.0}});
    l.setNames(QStringList{"key", "a_rather_long_field_name"});
    EXPECT_EQ(l.pivottable({"a_rather_long_field_name"}, {"key"}, {}, frame::Agg::Sum).payload->names().last(),
              "a_rather_long_field_");
}

TEST(UnpivotSheet, RowsPerValueField)
{
    VlmArray s = sheetOf({{0.0, 0.1, 0.2}, {1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}}, {"time", "I1", "I2"});
    const auto r = s.unpivottable(QStringList{"time"}, QStringList{"I1", "I2"});
    ASSERT_TRUE(r.ok);
    // Three rows times two value fields make six, with the rows of I1 before those of I2.
    EXPECT_EQ(r.payload->rowcount(), 6);
    EXPECT_EQ(r.payload->names(), (QStringList{"time", "variable", "value"}));
    EXPECT_EQ(cells(*r.payload, "B"), (QStringList{"I1", "I1", "I1", "I2", "I2", "I2"}));
    // The third argument names the column that holds the field names, "variable" by default.
    EXPECT_EQ(s.unpivottable(QStringList{"time"}, std::nullopt, QStringLiteral("which")).payload->names()[1], "which");
    EXPECT_FALSE(s.unpivottable(QStringList{"q"}).ok);
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C"}));
}

TEST(Transpose, SheetWithNewHeader)
{
    VlmArray s = sheetOf({{1, 2, 3}, {0.5, 1.5, 2.5}}, {"a", "b"});
    s.setUnits(QStringList{"pA", "mV"});
    EXPECT_EQ(s.transcope(), Done({true, std::nullopt}));
    EXPECT_EQ(s.shape(), std::make_pair(qint64(2), qint64(3)));
    EXPECT_EQ(s.columns(), (QStringList{"A", "B", "C"}));
    // The old names do not become cells: the header is made anew, with one numbered name for each
    // former row.
    EXPECT_EQ(s.names(), (QStringList{"col0", "col1", "col2"}));
    EXPECT_EQ(s.units(), (QStringList{"", "", ""}));
    EXPECT_EQ(s.xylabel(), (QStringList{"None", "None", "None"}));
    // Each new column mixes an integer from the first old column with a fraction from the second,
    // so the three become float64.
    EXPECT_EQ(s.dtypes(), (QStringList{"float64", "float64", "float64"}));
    EXPECT_EQ(s.dataindex(), (std::vector<Scalar>{0, 1}));
    s.transcope();
    // The second transpose brings the cells back, but as floats, and the old names and units are
    // gone for good.
    EXPECT_EQ(cells(s, "A"), (QStringList{"1.0", "2.0", "3.0"}));
    EXPECT_EQ(s.names(), (QStringList{"col0", "col1"}));
    // Two columns without rows turn into no columns at all; the header must keep its four rows
    // even then.
    VlmArray empty = sheetOf({std::vector<Scalar>{}, std::vector<Scalar>{}});
    empty.transcope();
    EXPECT_EQ(empty.colcount(), 0);
    EXPECT_EQ(empty.htinfo().rows(), 4);
    expectWhole(empty);

    // The states of a Markov grouping count as numbers, as in pandas' transpose (they
    // made every new column object).
    VlmArray grouped = sheetOf({{0.5, 7.0}}, {"level"});
    // One cut point at 2 gives 0.5 the state 0 and 7.0 the state 1, so the second row, transposed,
    // reads 7.0 and 1.0.
    std::vector<double> cuts{2};
    grouped.markovchaingroupby("A", cuts);
    grouped.transcope();
    EXPECT_EQ(grouped.dtypes(), (QStringList{"float64", "float64"}));
    EXPECT_EQ(cells(grouped, "B"), (QStringList{"7.0", "1.0"}));
}

TEST(GroupBySheet, GroupsByLetters)
{
    VlmArray s = sheetOf({{"a", "b", "a"}, {1, 2, 3}});
    EXPECT_EQ(s.groupby(QStringList{"A"}).ngroups(), 2);
    // Grouping needs at least one key; an unknown letter is a different error.
    EXPECT_THROW(s.groupby(), TypeError);
    EXPECT_THROW(s.groupby(QStringList{"Q"}), KeyError);
}

// ---- statistics ---------------------------------------------------------------------

TEST(Statistics, CovarianceAndCorrelationSheets)
{
    VlmArray s = sheetOf({{1.0, 2.0, 3.0, 4.0}, {2.0, 4.0, 5.0, 9.0}, {"x", "y", "z", "w"}});
    s.setNames(QStringList{"current", "a_name_longer_than_twenty", "tag"});
    s.setSheetname("Sheet3");
    // Labels are set on the source to show that the result does not take them over but starts with
    // "None".
    s.setXylabel(QStringList{"X", "Y", "None"});
    const QString before = snapshot(s);
    const auto c = s.covariance();
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.payload->name, "Sheet3_cov");
    const VlmArray &m = c.payload->sheet;
    // The text column is left out. Two numeric columns give two rows, and three columns with the
    // one that names the rows.
    EXPECT_EQ(m.shape(), std::make_pair(qint64(2), qint64(3)));
    // Names are cut to 20 characters in the header, while the cells of the index column keep the
    // full name.
    EXPECT_EQ(m.names(), (QStringList{"index", "current", "a_name_longer_than_t"}));
    EXPECT_EQ(cells(m, "A"), (QStringList{"current", "a_name_longer_than_twenty"}));
    EXPECT_EQ(m.xylabel(), (QStringList{"None", "None", "None"}));
    EXPECT_EQ(m.dtypes(), (QStringList{"object", "float64", "float64"}));
    // The sample variance of 1, 2, 3, 4: the squared distances from 2.5 add up to 5, divided by n
    // - 1 = 3.
    EXPECT_NEAR(m.data().iat(0, 1).toDouble(), 1.6666666666666667, 1e-12);
    const auto r = s.correlation("spearman");
    EXPECT_EQ(r.payload->name, "Sheet3_corr");
    // Spearman compares ranks. Both columns rise from row to row, so their ranks agree and the
    // result is 1 although the values do not lie on a line.
    EXPECT_NEAR(r.payload->sheet.data().iat(0, 2).toDouble(), 1.0, 1e-12);
    EXPECT_THROW(s.correlation("distance"), ValueError);
    EXPECT_EQ(snapshot(s), before);
    VlmArray one = sheetOf({{1.0, 3.0}}, {"v"});
    EXPECT_EQ(one.covariance().payload->sheet.shape(), std::make_pair(qint64(1), qint64(2)));
    // The variance of 1 and 3 is (1 + 1) / 1 = 2; a single column still gives a whole sheet.
    EXPECT_EQ(one.covariance().payload->sheet.data().iat(0, 1).toDouble(), 2.0);
}

// ---- Markov grouping and time merge -------------------------------------------------

TEST(Markov, StatesFromCutPoints)
{
    VlmArray s = sheetOf({{0.0, 1.0, 2.0, 3.0, 5.0, 6.0, 10.0, NaN}}, {"level"});
    std::vector<double> cuts{5, 2};
    const auto r = s.markovchaingroupby("A", cuts);
    EXPECT_EQ(r, (SheetResult<std::vector<int>>{true, std::vector<int>{1}}));
    // The caller's list is changed: sorted, with the minimum less 1 in front and the maximum plus
    // 1 at the end, here 0 - 1 and 10 + 1.
    EXPECT_EQ(cuts, (std::vector<double>{-1, 2, 5, 11}));
    // An interval includes its upper edge and not its lower one: 2 still has state 0 and 5 has
    // state 1, while 6 lies in the last interval. A missing level gets no state.
    EXPECT_EQ(cells(s, "B"), (QStringList{"0", "0", "0", "1", "1", "2", "2", "nan"}));
    EXPECT_EQ(headerColumn(s, "B"), (QStringList{"group1", "None", "", "category"}));
    std::vector<double> again{4};
    s.markovchaingroupby("A", again);
    // The number goes up because group1 is already among the names.
    EXPECT_EQ(s.names().last(), "group2");
    s.setNames(QStringList{"level", "group1", "group2"});
    // A cut point far above the largest level, 10, is accepted.
    std::vector<double> third{3, 100};
    EXPECT_EQ(*s.markovchaingroupby("A", third).payload, std::vector<int>{3});
    EXPECT_EQ(s.names().last(), "group3");
    EXPECT_EQ(s.removeColumns({3}), Done({true, std::nullopt}));
    EXPECT_EQ(s.names(), (QStringList{"level", "group1", "group2"}));
    expectWhole(s);
}

TEST(Markov, RefusedInputsChangeNothing)
{
    VlmArray s = sheetOf({{1.0, 2.0}, {"a", "b"}});
    const QString before = snapshot(s);
    // Cut points have to differ, since two equal ones would enclose an empty interval.
    std::vector<double> twice{1.5, 1.5};
    EXPECT_THROW(s.markovchaingroupby("A", twice), ValueError);
    std::vector<double> edge{0.0};   // equal to the minimum less 1
    EXPECT_THROW(s.markovchaingroupby("A", edge), ValueError);
    std::vector<double> text{1};
    // A column of text has no order of numbers to cut, so it is refused by type; an unknown letter
    // is refused by key.
    EXPECT_THROW(s.markovchaingroupby("B", text), TypeError);
    EXPECT_THROW(s.markovchaingroupby("Q", text), KeyError);
    EXPECT_EQ(snapshot(s), before);
}

TEST(MergeTime, SumsPerSignalAfterTheFirstRow)
{
    VlmArray s = sheetOf({{1, 1, 1, 2, 2, 3, 3, 3, 3},
                          {20.0, 15.0, 5.0, 30.0, 30.0, 1.0, 2.0, 50.0, 3.0},
                          {100.0, 1.0, 2.0, 7.0, 7.0, 10.0, 20.0, 30.0, 40.0},
                          {"p", "q", "r", "s", "t", "u", "v", "w", "x"}});
    s.setNames(QStringList{"signalLabel", "Current", "Time", "a_column_name_of_25_chars"});
    s.setSheetname("steps");
    // 10 is the limit on Current that splits the times in two sums. For label 1 the rows after the
    // first have currents 15 and 5, so time 1 goes to Tsum and 2 to Rsum. For label 3 the current
    // 50 gives Tsum 30, and 2 and 3 give Rsum 20 + 40 = 60.
    const auto r = s.mergetime(10);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.payload->name, "steps_timesum");
    const VlmArray &m = r.payload->sheet;
    EXPECT_EQ(m.rowcount(), 2);   // label 2 has only two rows
    EXPECT_EQ(m.names(), (QStringList{"signalLabel", "Current", "Time", "a_column_name_of_25_", "Tsum", "Rsum"}));
    EXPECT_EQ(cells(m, "A"), (QStringList{"1", "3"}));
    EXPECT_EQ(cells(m, "C"), (QStringList{"100.0", "10.0"}));   // the first row's time enters no sum
    EXPECT_EQ(cells(m, "E"), (QStringList{"1.0", "30.0"}));
    EXPECT_EQ(cells(m, "F"), (QStringList{"2.0", "60.0"}));
    // No current exceeds 1000, so Tsum is 0 and not missing.
    EXPECT_EQ(cells(s.mergetime(1000).payload->sheet, "E"), (QStringList{"0.0", "0.0"}));
    VlmArray few = sheetOf({{1, 1}, {1.0, 2.0}, {1.0, 1.0}}, {"signalLabel", "Current", "Time"});
    // The single label has two rows, too few to be kept, and with no label left the call throws
    // instead of returning an empty sheet.
    EXPECT_THROW(few.mergetime(), ValueError);
    VlmArray missing = sheetOf({{1}, {1.0}}, {"signalLabel", "Current"});
    // The sheet has no Time column.
    EXPECT_THROW(missing.mergetime(), KeyError);
}

// ---- least-squares fit --------------------------------------------------------------

TEST(OlsFit, ThreeColumnsAndTheReport)
{
    const std::vector<Scalar> x{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
    const std::vector<Scalar> y{1.2, 1.9, 3.2, 3.8, 5.1, 6.3, 6.8, 8.1, 9.2, 9.7};
    VlmArray s = sheetOf({x, y});
    const auto r = s.olsfit({"A", "B"});
    ASSERT_TRUE(r.ok);
    // The positions are listed from the last column back. Removing them one by one in that order
    // does not shift those still to be removed.
    EXPECT_EQ(r.payload->positions, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(s.names().mid(2), (QStringList{"olsfit_B", "fitlower", "fitupper"}));
    EXPECT_EQ(s.dtypes().mid(2), (QStringList{"float64", "float64", "float64"}));
    EXPECT_TRUE(r.payload->report.contains("OLS Regression Results"));
    // statsmodels' fitted values and prediction band (its t quantile is 7e-11 off).
    EXPECT_NEAR(s.data().iat(0, 2).toDouble(), 1.103636363636364, 1e-12);
    EXPECT_NEAR(s.data().iat(0, 3).toDouble(), 0.5215102042401816, 1e-9);
    EXPECT_NEAR(s.data().iat(9, 4).toDouble(), 10.53848979575982, 1e-9);
    // The band must enclose the fitted value in each row.
    for (std::int64_t i = 0; i < 10; ++i) {
        EXPECT_LT(s.data().iat(i, 3).toDouble(), s.data().iat(i, 2).toDouble());
        EXPECT_GT(s.data().iat(i, 4).toDouble(), s.data().iat(i, 2).toDouble());
    }
    s.olsfit({"A", "B"});
    s.olsfit({"A", "B"});
    // The number goes to the fitted column alone; the names of the two limits repeat, so a fit's
    // columns are told apart by position and not by name.
    EXPECT_EQ(s.names().mid(5), (QStringList{"olsfit_B2", "fitlower", "fitupper", "olsfit_B3", "fitlower", "fitupper"}));
    // Undo of the second fit removes its three columns only.
    s.removeColumns({7, 6, 5});
    // The third fit moves up to position 5 and keeps its number.
    EXPECT_EQ(s.names().mid(5), (QStringList{"olsfit_B3", "fitlower", "fitupper"}));
    expectWhole(s);
}

TEST(OlsFit, RefusedInputsChangeNothing)
{
    VlmArray s = sheetOf({{1.0, NaN, 3.0}, {1.0, 2.0, 3.0}, {"a", "b", "c"}});
    const QString before = snapshot(s);
    // In turn: a missing value in x, text in place of numbers, one column where x and y are
    // needed, and an unknown letter.
    EXPECT_THROW(s.olsfit({"A", "B"}), ValueError);
    EXPECT_THROW(s.olsfit({"C", "B"}), TypeError);
    EXPECT_THROW(s.olsfit({"B"}), ValueError);
    EXPECT_THROW(s.olsfit({"B", "Q"}), KeyError);
    EXPECT_EQ(snapshot(s), before);
}
