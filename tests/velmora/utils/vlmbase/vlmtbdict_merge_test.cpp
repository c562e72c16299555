// The workbook's sheet merge. Expected values come from pandas 1.5
// (tests/frame/reference/merge_reference.py, the workbook section).
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using frame::DataFrame;
using frame::Scalar;

namespace {

// Sheet1: A = [1.0, 2.0, 3.0], B = [10, 20, 30] named Time and Current; Sheet2:
// A = [2.0, 3.0, 4.0], B = ["x", "y", "z"], C = [True, False, True] named Time, Current
// and Flag.
VlmTbModel mergeBook()
{
    // The Time values overlap in 2.0 and 3.0 only; 1.0 is on the left alone and 4.0 on the right
    // alone. An inner merge therefore gives two rows and an outer one four. Sheet2 is added last
    // and is thus current.
    VlmTbModel book;
    VlmArray s1(DataFrame::fromColumns(
        {{Scalar("A"), std::vector<double>{1, 2, 3}}, {Scalar("B"), std::vector<std::int64_t>{10, 20, 30}}}));
    s1.setNames(QStringList{"Time", "Current"});
    VlmArray s2(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{2, 3, 4}},
                                        {Scalar("B"), QStringList{"x", "y", "z"}},
                                        {Scalar("C"), frame::Column::boolean({1, 0, 1})}}));
    s2.setNames(QStringList{"Time", "Current", "Flag"});
    book.addsheet(QStringLiteral("Sheet1"), std::move(s1));
    book.addsheet(QStringLiteral("Sheet2"), std::move(s2));
    return book;
}

// The record the merge dialog builds.
Record mergeParm(const QString &colindex, const QString &how, const QStringList &on, bool indicator = false)
{
    // Left and right keys are null because "on" names the key for both sheets; tests that use
    // other keys replace the entries. The suffixes have no separator, so an overlapping Current
    // becomes CurrentSheet1.
    return Record{{"left", "Sheet1"},
                  {"right", "Sheet2"},
                  {"colindex", colindex},
                  {"how", how},
                  {"on", on},
                  {"left_on", Value()},
                  {"right_on", Value()},
                  {"left_index", false},
                  {"right_index", false},
                  {"sort", false},
                  {"indicator", indicator},
                  {"suffixes", QStringList{"Sheet1", "Sheet2"}}};
}

// Every cell of a column in its repr form, joined by " ".
std::string cells(const VlmArray &sheet, int column)
{
    // The repr form shows types as well as values: 1.0 differs from 1, and the text 'x' from a
    // missing nan.
    QStringList out;
    for (std::int64_t i = 0; i < sheet.data().rows(); ++i) out << sheet.data().iat(i, column).repr();
    return out.join(u' ').toStdString();
}

// The visible separator keeps empty entries countable: four empty units give three bars.
std::string joined(const QStringList &l) { return l.join(QStringLiteral(" | ")).toStdString(); }

} // namespace

// With colindex "Name" the long names serve as column labels for the merge, so the key is given as
// Time rather than A.
TEST(SheetMerge, ByLongNames)
{
    VlmTbModel book = mergeBook();
    const Record parm = mergeParm("Name", "inner", {"Time"});
    const SheetName r = book.mergetable(parm);
    EXPECT_EQ(r, (SheetName{true, QStringLiteral("mergeded_Sheet1_Sheet2")}));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("mergeded_Sheet1_Sheet2"));
    const VlmArray &s = book.viewdf();
    EXPECT_EQ(s.sheetname(), QStringLiteral("mergeded_Sheet1_Sheet2"));
    // The result gets fresh letters, while the merged labels move to its long names. Only Current
    // occurs in both sheets without being the key, so it alone is suffixed.
    EXPECT_EQ(joined(s.columns()), "A | B | C | D");
    EXPECT_EQ(joined(s.names()), "Time | CurrentSheet1 | CurrentSheet2 | Flag");
    EXPECT_EQ(joined(s.xylabel()), "None | None | None | None");
    EXPECT_EQ(joined(s.units()), " |  |  | ");
    EXPECT_EQ(joined(s.dtypes()), "float64 | int64 | object | bool");
    EXPECT_EQ(cells(s, 0), "2.0 3.0");
    EXPECT_EQ(cells(s, 1), "20 30");
    EXPECT_EQ(cells(s, 2), "'x' 'y'");
    EXPECT_EQ(cells(s, 3), "True False");
    // The two rows are numbered from 0, not by their positions in the sources.
    EXPECT_EQ(s.dataindex(), (std::vector<Scalar>{Scalar(0), Scalar(1)}));
    EXPECT_EQ(s.attrinfo().at(QStringLiteral("model")), Value(QStringLiteral("customized")));
    EXPECT_TRUE(s.fitdata.isNull());
    // The sources and the record are unchanged.
    EXPECT_EQ(joined(book[QStringLiteral("Sheet1")].columns()), "A | B");
    EXPECT_EQ(joined(book[QStringLiteral("Sheet2")].names()), "Time | Current | Flag");
    EXPECT_EQ(book[QStringLiteral("Sheet1")].data().rows(), 3);
    EXPECT_TRUE(parm.identical(mergeParm("Name", "inner", {"Time"})));
    // The merged sheet's cells are its own: writing them in place (values their types
    // hold) leaves the sources alone.
    DataFrame merged = s.data();
    // The frame taken from the sheet is a handle to the same values, so these writes reach the
    // merged sheet itself; a column still shared with a source would change there too.
    merged.setIat(0, 0, Scalar(99.0));
    merged.setIat(0, 1, Scalar(99));
    merged.setIat(0, 2, Scalar(QStringLiteral("written")));
    merged.setIat(0, 3, Scalar(false));
    EXPECT_EQ(joined(merged.dtypes()), "float64 | int64 | object | bool");
    EXPECT_EQ(cells(book[QStringLiteral("Sheet1")], 0), "1.0 2.0 3.0");
    EXPECT_EQ(cells(book[QStringLiteral("Sheet1")], 1), "10 20 30");
    EXPECT_EQ(cells(book[QStringLiteral("Sheet2")], 1), "'x' 'y' 'z'");
    EXPECT_EQ(cells(book[QStringLiteral("Sheet2")], 2), "True False True");
}

// With colindex "Header" the letters are the labels, and they become the long names of the result.
TEST(SheetMerge, ByLettersWithIndicatorAndRowNumbers)
{
    VlmTbModel book = mergeBook();
    book.mergetable(mergeParm("Header", "outer", {"A"}));
    // Counted before the second merge, because viewdf() follows the current sheet and the next
    // call moves it.
    const qint64 without = book.viewdf().colcount();
    book.mergetable(mergeParm("Header", "outer", {"A"}, true));
    const VlmArray &s = book.viewdf();
    // One more column than without the indicator, typed category; the second merge
    // under the taken name gets the next generated one.
    EXPECT_EQ(s.colcount(), without + 1);
    EXPECT_EQ(book.currentdataindex, QStringLiteral("Sheet3"));
    EXPECT_EQ(joined(s.names()), "A | BSheet1 | BSheet2 | C | _merge");
    // Unmatched rows change types: key 4.0 has no left partner, so the int64 column turns to
    // float64 to hold nan, and the bool column turns to object for key 1.0.
    EXPECT_EQ(joined(s.dtypes()), "float64 | float64 | object | object | category");
    EXPECT_EQ(cells(s, 0), "1.0 2.0 3.0 4.0");
    EXPECT_EQ(cells(s, 1), "10.0 20.0 30.0 nan");
    EXPECT_EQ(cells(s, 2), "nan 'x' 'y' 'z'");
    EXPECT_EQ(cells(s, 3), "nan True False True");
    EXPECT_EQ(cells(s, 4), "'left_only' 'both' 'both' 'right_only'");

    // The row numbers as keys, through the index flags of the record.
    book.addsheet(QStringLiteral("Short"), book[QStringLiteral("Sheet2")].deepcopy());
    // Removing the first row renumbers the rest from 0. Row 0 of Short then holds 3.0 and meets
    // 1.0 of Sheet1; had the old labels stayed, 3.0 would meet 2.0.
    book[QStringLiteral("Short")].removeRows({Scalar(0)});
    Record parm = mergeParm("Header", "inner", {});
    parm.insert("right", "Short");
    // The key entry must be null here, as pandas does not accept key columns together with the
    // index flags.
    parm.insert("on", Value());
    parm.insert("left_index", true);
    parm.insert("right_index", true);
    parm.insert("suffixes", QStringList{"_l", "_r"});
    EXPECT_EQ(book.mergetable(parm).payload, QStringLiteral("mergeded_Sheet1_Short"));
    const VlmArray &byRow = book.viewdf();
    // No column is a key now, so A overlaps as well as B and both get suffixes; C exists on one
    // side only and keeps its name.
    EXPECT_EQ(joined(byRow.names()), "A_l | B_l | A_r | B_r | C");
    EXPECT_EQ(cells(byRow, 0), "1.0 2.0");
    EXPECT_EQ(cells(byRow, 2), "3.0 4.0");
    EXPECT_EQ(cells(byRow, 4), "False True");
}

// A redo can only find its sheet again if the merge depends on nothing but the record and the
// sources.
TEST(SheetMerge, TheSameRecordAgainGivesTheSameSheet)
{
    // Redo after undo: the command deletes the added sheet and applies its record again.
    VlmTbModel book = mergeBook();
    const Record parm = mergeParm("Name", "left", {"Time"}, true);
    const QString first = *book.mergetable(parm).payload;
    // Real copies, so that the comparison does not lean on frames of the sheet deleted next.
    const DataFrame values = book[first].data().copy();
    const DataFrame header = book[first].htinfo().copy();
    book.deletesheet(first);
    const QString again = *book.mergetable(parm).payload;
    // Deleting the sheet frees its name, so the same proposal is accepted instead of a generated
    // name.
    EXPECT_EQ(again, first);
    EXPECT_TRUE(book[again].data().equals(values));
    EXPECT_TRUE(book[again].htinfo().equals(header));
}

TEST(SheetMerge, LongLabelsAreCutInTheHeader)
{
    VlmTbModel book = mergeBook();
    Record parm = mergeParm("Name", "inner", {"Time"});
    parm.insert("suffixes", QStringList{"_averyveryverylongsheet", "_b"});
    book.mergetable(parm);
    // Seven characters of Current and the first thirteen of the suffix make up the limit of 20.
    EXPECT_EQ(book.viewdf().names().at(1), QStringLiteral("Current_averyveryver"));
}

TEST(SheetMerge, FailuresLeaveTheWorkbookAsItWas)
{
    VlmTbModel book = mergeBook();
    // Each case takes a valid record, spoils one aspect of it and says whether a KeyError or a
    // ValueError must follow.
    struct Case {
        const char *what;
        std::function<void(Record &)> change;
        bool keyError;
    };
    const Case cases[] = {
        {"no left sheet name", [](Record &p) { p.remove("left"); }, true},
        {"no colindex", [](Record &p) { p.remove("colindex"); }, true},
        {"an unknown sheet", [](Record &p) { p.insert("right", "Nope"); }, true},
        {"a key column the sheets lack", [](Record &p) { p.insert("on", QStringList{"Q"}); }, true},
        {"letters where long names are used", [](Record &p) { p.insert("on", QStringList{"A"}); }, true},
        {"an unknown merge type", [](Record &p) { p.insert("how", "sideways"); }, false},
        {"no suffixes for overlapping names", [](Record &p) { p.insert("suffixes", List{Value(), Value()}); }, false},
        {"texts merged with numbers", [](Record &p) { p.insert("on", Value()), p.insert("left_on", QStringList{"Time"}),
                                                      p.insert("right_on", QStringList{"Current"}); }, false},
    };
    // The workbook is shared by all cases, so a sheet left behind by one failure would also be
    // seen in the cases after it. The record is built anew each time.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Record parm = mergeParm("Name", "inner", {"Time"});
        c.change(parm);
        // EXPECT_THROW needs the exception type at compile time, hence two branches instead of a
        // type stored in the case.
        if (c.keyError) EXPECT_THROW(book.mergetable(parm), KeyError);
        else EXPECT_THROW(book.mergetable(parm), ValueError);
        EXPECT_EQ(book.datalist(), (QStringList{"Sheet1", "Sheet2"}));
        EXPECT_EQ(book.currentdataindex, QStringLiteral("Sheet2"));
    }
    // A keyword the merge does not take.
    Record parm = mergeParm("Name", "inner", {"Time"});
    // An entry outside the known arguments is refused as a TypeError, the way Python treats an
    // unexpected keyword, and is not silently dropped.
    parm.insert("validate", "1:1");
    EXPECT_THROW(book.mergetable(parm), TypeError);
    EXPECT_EQ(book.datalist().size(), 2);
}
