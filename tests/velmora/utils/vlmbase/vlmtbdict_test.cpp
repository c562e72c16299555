// The workbook: the current sheet, sheet naming and management, new sheets.
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "velmora/_version.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using frame::DataFrame;
using frame::NDArray;
using frame::Scalar;

namespace {

// Makes two float64 columns. The labels x and y end up as long names, while the sheet itself
// letters its columns A and B.
VlmArray sheetOf(std::vector<double> a, std::vector<double> b)
{
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{{Scalar("x"), std::move(a)}, {Scalar("y"), std::move(b)}};
    return VlmArray(DataFrame::fromColumns(cols));
}

VlmArray smallSheet() { return sheetOf({1, 2, 3}, {4, 5, 6}); }

// A workbook holding the named sheets in order, the last one current.
VlmTbModel bookOf(const QStringList &names)
{
    VlmTbModel book;
    for (const QString &n : names) {
        const SheetName r = book.addsheet(n, smallSheet());
        // The check holds only for legal names that don't repeat; otherwise addsheet() picks a
        // generated name and the test using this helper fails here.
        EXPECT_EQ(r.payload, n);
    }
    return book;
}

} // namespace

// ---- the workbook model -----------------------------------------------------------------

TEST(Workbook, NewWorkbookHasNoCurrentSheet)
{
    VlmTbModel book;
    EXPECT_TRUE(book.datalist().isEmpty());
    EXPECT_FALSE(book.currentdataindex.has_value());
    EXPECT_EQ(book.version, get_versions());
    EXPECT_TRUE(book.vlmlog.isEmpty());
    EXPECT_FALSE(book.viewed());
    EXPECT_EQ(book.widget(), nullptr);
    EXPECT_EQ(book.form(), nullptr);
    // Without a current sheet the accessors throw AttributeError. That is distinct from the
    // KeyError for a current name that has no sheet.
    EXPECT_THROW(book.viewdf(), AttributeError);
    EXPECT_THROW(book.columns(), AttributeError);
    EXPECT_THROW(book.nameinfo(), AttributeError);
    EXPECT_THROW(book.viewdatainfos(), AttributeError);
    // Name sequences are per workbook.
    VlmTbModel other;
    // Asking for a name draws a number even if no sheet is added. Both workbooks answer Sheet1, so
    // neither draw touched the other's sequence.
    EXPECT_EQ(book.newsheetname(), QStringLiteral("Sheet1"));
    EXPECT_EQ(other.newsheetname(), QStringLiteral("Sheet1"));
}

// The accessors hold nothing of their own: each reads the sheet that currentdataindex names at the
// time of the call.
TEST(Workbook, AccessorsFollowTheCurrentSheet)
{
    VlmTbModel book;
    book.addsheet(std::nullopt, smallSheet());
    book.addsheet(std::nullopt, sheetOf({7, 8, 9}, {1, 1, 1}));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
    // Comparing addresses shows that viewdf() refers to the stored sheet and does not hand out a
    // copy.
    EXPECT_EQ(&book.viewdf(), &book[QStringLiteral("Sheet2")]);
    EXPECT_EQ(book.header(), book.columns());
    EXPECT_EQ(book.columns(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(book.dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("float64")}));
    // The defaults differ: a missing label is the text "None", a missing unit is an empty text.
    EXPECT_EQ(book.xylabel(), (QStringList{QStringLiteral("None"), QStringLiteral("None")}));
    EXPECT_EQ(book.unitinfo(), (QStringList{QString(), QString()}));
    // The four header rows come first, followed by the row numbers; dataindex() gives the numbers
    // alone.
    EXPECT_EQ(book.indexs(), (std::vector<Scalar>{Scalar("Name"), Scalar("Label"), Scalar("Unit"), Scalar("dtype"),
                                                  Scalar(0), Scalar(1), Scalar(2)}));
    EXPECT_EQ(book.dataindex(), (std::vector<Scalar>{Scalar(0), Scalar(1), Scalar(2)}));
    EXPECT_TRUE(book.viewhtinfo().isSameObject(book.viewdatainfos()));

    // Lists are new; the values frame is the sheet's own.
    QStringList names = book.datalist();
    names.clear();
    EXPECT_EQ(book.datalist().size(), 2);
    // Copying a DataFrame copies a handle, so the write through this local variable reaches the
    // sheet. Code that wants its own values has to call copy().
    DataFrame values = book.viewdata();
    values.setIat(0, 0, Scalar(42.0));
    EXPECT_EQ(book.viewdf().data().iat(0, 0), Scalar(42.0));

    // Replacing the current sheet keeps its place.
    book.updateViewsheet(QStringLiteral("Sheet1"));
    // The name Sheet1 already exists, so its sheet is swapped in place and remains first, now with
    // one row.
    book.setViewdf(sheetOf({0}, {0}));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{1, 2}));

    // A current name without a sheet is a lookup error, not another sheet.
    book.updateViewsheet(QStringLiteral("gone"));
    // updateViewsheet() accepts a name without looking for its sheet, so the mistake shows only
    // when an accessor is used.
    EXPECT_THROW(book.viewdf(), KeyError);
    EXPECT_THROW(book.dtypes(), KeyError);
}

TEST(Workbook, SettingTheHeaderTableKeepsTheTable)
{
    VlmTbModel book = bookOf({QStringLiteral("S")});
    // The header table has one column per data column and four rows in fixed order: long name,
    // label, unit and dtype.
    DataFrame header = DataFrame::construct(
        NDArray::textRows({{Scalar("t"), Scalar("I")}, {Scalar("X"), Scalar("Y")}, {Scalar("s"), Scalar("pA")},
                           {Scalar("float64"), Scalar("float64")}},
                          20));
    book.setViewdatainfos(header);
    // The table is taken over as the same object, so later writes through either handle are seen
    // by both.
    EXPECT_TRUE(book.viewdatainfos().isSameObject(header));
    EXPECT_EQ(book.unitinfo(), (QStringList{QStringLiteral("s"), QStringLiteral("pA")}));
}

// ---- sheet naming -----------------------------------------------------------------------

TEST(SheetNames, LegalNames)
{
    // A legal name starts with an ASCII letter or an underscore and goes on with ASCII letters,
    // digits and underscores.
    for (const char *legal : {"a", "_", "Sheet1", "_x_9", "result"}) EXPECT_TRUE(isLegalName(QString::fromUtf8(legal))) << legal;
    // The whole text has to match. "Sheet1\n" is in the list because a pattern ending in $ can
    // accept a trailing line break.
    for (const char *illegal : {"", "1a", "a b", "a-b", "a/b", "..", "\xc3\xa9t\xc3\xa9", "a.b", "Sheet1\n", " a"})
        EXPECT_FALSE(isLegalName(QString::fromUtf8(illegal))) << illegal;
}

// A proposal is kept if it is legal and free; otherwise it gives way to the next generated name.
// Only generated names use up numbers, so "result" leaves the sequence at 1.
TEST(SheetNames, ProposalsAndGeneratedNames)
{
    VlmTbModel book;
    EXPECT_EQ(book.newsheetname(QStringLiteral("result")), QStringLiteral("result"));
    // Illegal proposals draw the next generated name; the rejected text leaves no trace.
    EXPECT_EQ(book.newsheetname(QStringLiteral("")), QStringLiteral("Sheet1"));
    EXPECT_EQ(book.newsheetname(QStringLiteral("1st")), QStringLiteral("Sheet2"));
    EXPECT_EQ(book.newsheetname(QStringLiteral("a b")), QStringLiteral("Sheet3"));
    EXPECT_EQ(book.newsheetname(QStringLiteral("a-b")), QStringLiteral("Sheet4"));
    EXPECT_EQ(book.newsheetname(QString::fromUtf8("\xc3\xa9")), QStringLiteral("Sheet5"));
    EXPECT_EQ(book.newsheetname(QStringLiteral("Sheet1\n")), QStringLiteral("Sheet6"));

    // Taken names: a legal proposal is replaced (not suffixed), generated names are
    // skipped, every skipped number consumed.
    VlmTbModel taken = bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2"), QStringLiteral("run")});
    // The legal name run is taken, so a number is drawn: 1 and 2 belong to existing sheets and 3
    // is free. The next call gives 4 although no Sheet3 was added.
    EXPECT_EQ(taken.newsheetname(QStringLiteral("run")), QStringLiteral("Sheet3"));
    EXPECT_EQ(taken.newsheetname(), QStringLiteral("Sheet4"));

    // Numbers are never reused, also after the sheet of a number left.
    VlmTbModel book2;
    book2.addsheet(std::nullopt, smallSheet());
    book2.addsheet(QStringLiteral("keep"), smallSheet());
    book2.deletesheet(QStringLiteral("Sheet1"));
    // Sheet1 is free again after the deletion, but its number was drawn before, so the sequence
    // goes on with 2. The name keep drew none.
    EXPECT_EQ(book2.addsheet(std::nullopt, smallSheet()).payload, QStringLiteral("Sheet2"));
}

// This naming scheme works from the proposal alone: it appends "_0" until the result is free and
// leaves the number sequence untouched.
TEST(SheetNames, YieldedNamesAppendZeros)
{
    VlmTbModel book;
    EXPECT_EQ(book.yeildsheetname(QStringLiteral("Sheet1")), QStringLiteral("Sheet1"));
    book.addsheet(QStringLiteral("Sheet1"), smallSheet());
    EXPECT_EQ(book.yeildsheetname(QStringLiteral("Sheet1")), QStringLiteral("Sheet1_0"));
    book.addsheet(QStringLiteral("Sheet1_0"), smallSheet());
    // The zeros pile up rather than count: Sheet1 is taken, Sheet1_0 is taken, so Sheet1_0_0
    // follows, not Sheet1_1.
    EXPECT_EQ(book.yeildsheetname(QStringLiteral("Sheet1")), QStringLiteral("Sheet1_0_0"));
    EXPECT_EQ(book.newsheetname(), QStringLiteral("Sheet2"));   // no draw was made
}

// ---- sheet management -------------------------------------------------------------------

TEST(SheetManagement, AddSetsNameOrderAndCurrent)
{
    VlmTbModel book;
    VlmArray sheet = smallSheet();
    // A sheet may arrive with a name from elsewhere; adding it must overwrite that name, or
    // sheetname() would disagree with the key it is stored under.
    sheet.setSheetname(QStringLiteral("stale"));
    const SheetName r = book.addsheet(std::nullopt, std::move(sheet));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, QStringLiteral("Sheet1"));
    EXPECT_EQ(book[QStringLiteral("Sheet1")].sheetname(), QStringLiteral("Sheet1"));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("Sheet1"));
    // An added sheet goes last in the order and becomes current, which many tests below rely on
    // when they read the result through the workbook.
    book.addsheet(QStringLiteral("second"), smallSheet());
    EXPECT_EQ(book.datalist().last(), QStringLiteral("second"));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("second"));
}

// The current name has to point at an existing sheet after a deletion, yet must not move when some
// other sheet goes.
TEST(SheetManagement, DeleteMovesTheCurrentSheetOnlyWhenItGoes)
{
    VlmTbModel book = bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    book.updateViewsheet(QStringLiteral("B"));
    EXPECT_TRUE(book.deletesheet(QStringLiteral("C")));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("B"));
    // C is gone already, so with the current B deleted only A is left to become current.
    EXPECT_TRUE(book.deletesheet(QStringLiteral("B")));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("A"));
    book.addsheet(QStringLiteral("D"), smallSheet());
    // Adding D made it current, so A is selected again to test deleting a current sheet that
    // stands first and has none before it.
    book.updateViewsheet(QStringLiteral("A"));
    book.deletesheet(QStringLiteral("A"));   // the first one, current
    EXPECT_EQ(book.currentdataindex, QStringLiteral("D"));
    // The failed deletion leaves the list as it was, which the next check confirms.
    EXPECT_THROW(book.deletesheet(QStringLiteral("nothere")), KeyError);
    EXPECT_EQ(book.datalist(), QStringList{QStringLiteral("D")});
    // The last sheet may go too: nothing is current then.
    book.deletesheet(QStringLiteral("D"));
    EXPECT_FALSE(book.currentdataindex.has_value());
}

// A rename takes the sheet out and stores it again under the new name, so it ends up last and
// current, even if another sheet was current before.
TEST(SheetManagement, RenameMovesToTheEnd)
{
    VlmTbModel book = bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // The pointer is read only before the rename; afterwards the sheet is looked up by its new
    // name.
    VlmArray *b = &book[QStringLiteral("B")];
    const frame::DataFrame bValues = b->data();
    // A is made current so that the check for D below shows the rename itself moving the current
    // sheet.
    book.updateViewsheet(QStringLiteral("A"));
    EXPECT_TRUE(book.updatesheetname(QStringLiteral("B"), QStringLiteral("D")));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("D"));
    EXPECT_EQ(book[QStringLiteral("D")].sheetname(), QStringLiteral("D"));
    // The sheet keeps its very frame object, so renaming copies no cell values and handles held
    // elsewhere stay connected.
    EXPECT_TRUE(book[QStringLiteral("D")].data().isSameObject(bValues));
    EXPECT_TRUE(book.updatesheetname(QStringLiteral("D"), QStringLiteral("B")));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    // Its own name: moved last, current.
    EXPECT_TRUE(book.updatesheetname(QStringLiteral("A"), QStringLiteral("A")));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
}

TEST(SheetManagement, RenameRefusals)
{
    VlmTbModel book = bookOf({QStringLiteral("result"), QStringLiteral("other")});
    // A sheet whose model is "stepfit" is not renamed. This refusal is a false return, unlike the
    // exceptions for bad names, and it leaves order and current sheet alone.
    book[QStringLiteral("result")].attrinfo().insert(QStringLiteral("model"), QStringLiteral("stepfit"));
    EXPECT_FALSE(book.updatesheetname(QStringLiteral("result"), QStringLiteral("renamed")));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("other"));
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("result"), QStringLiteral("other")}));
    // The model "customized", which new sheets carry by default, lifts the refusal.
    book[QStringLiteral("result")].attrinfo().insert(QStringLiteral("model"), QStringLiteral("customized"));
    EXPECT_TRUE(book.updatesheetname(QStringLiteral("result"), QStringLiteral("renamed")));

    // A sheet that does not exist is a lookup error, whereas an unusable new name is a ValueError.
    EXPECT_THROW(book.updatesheetname(QStringLiteral("missing"), QStringLiteral("x")), KeyError);
    // Names that would nest or break a store key, and names of other sheets, are refused
    // before anything changes.
    for (const char *bad : {"a/b", "..", "", "a b", "1x"})
        EXPECT_THROW(book.updatesheetname(QStringLiteral("other"), QString::fromUtf8(bad)), ValueError) << bad;
    // Here the name is legal but belongs to another sheet. No generated name steps in as it does
    // for addsheet(); the caller has to choose another one.
    EXPECT_THROW(book.updatesheetname(QStringLiteral("other"), QStringLiteral("renamed")), ValueError);
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("other"), QStringLiteral("renamed")}));

    // The model entry is required for the decision: without it the rename throws a KeyError and
    // the sheet keeps its name.
    VlmTbModel noModel = bookOf({QStringLiteral("result")});
    noModel[QStringLiteral("result")].attrinfo().remove(QStringLiteral("model"));
    EXPECT_THROW(noModel.updatesheetname(QStringLiteral("result"), QStringLiteral("x")), KeyError);
    EXPECT_EQ(noModel.datalist(), QStringList{QStringLiteral("result")});
}

TEST(SheetManagement, StoringUnderAnIllegalCurrentNameIsRefused)
{
    VlmTbModel book = bookOf({QStringLiteral("A")});
    // The illegal name is accepted as current and refused only when a sheet is to be stored under
    // it, so setViewdf() must check the name itself.
    book.updateViewsheet(QStringLiteral("x/y"));
    EXPECT_THROW(book.setViewdf(smallSheet()), ValueError);
    EXPECT_EQ(book.datalist(), QStringList{QStringLiteral("A")});
    book.updateViewsheet(QStringLiteral("B"));
    book.setViewdf(smallSheet());   // a legal new name goes last
    EXPECT_EQ(book.datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// ---- new sheets -------------------------------------------------------------------------

TEST(NewSheets, EmptySheets)
{
    // Without arguments a new sheet has 50 rows and 2 columns, filled with NaN and named newCol1,
    // newCol2 and so on.
    VlmTbModel book;
    EXPECT_EQ(book.newtable(), (SheetName{true, QStringLiteral("Sheet1")}));
    const VlmArray &s = book.viewdf();
    EXPECT_EQ(s.shape(), (std::pair<qint64, qint64>{50, 2}));
    EXPECT_EQ(s.names(), (QStringList{QStringLiteral("newCol1"), QStringLiteral("newCol2")}));
    EXPECT_EQ(s.xylabel(), (QStringList{QStringLiteral("None"), QStringLiteral("None")}));
    EXPECT_EQ(s.units(), (QStringList{QString(), QString()}));
    // The header table records a dtype text for each column, and the data frame knows its real
    // dtypes. Both are compared because they are held separately and have to agree.
    EXPECT_EQ(s.dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("float64")}));
    EXPECT_EQ(s.data().dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("float64")}));
    EXPECT_TRUE(std::isnan(s.data().iat(49, 1).toDouble()));
    EXPECT_EQ(s.attrinfo().at(QStringLiteral("model")), Value(QStringLiteral("customized")));

    // The proposal Sheet1 is taken by the sheet just made, so the next generated name is used.
    EXPECT_EQ(book.newtable(QStringLiteral("Sheet1")).payload, QStringLiteral("Sheet2"));
    // The column count comes before the row count, the reverse of shape(): 3 and 10 give a shape
    // of 10 rows by 3 columns.
    const SheetName r = book.addnewsheet(std::nullopt, 3, 10);
    EXPECT_EQ(r.payload, QStringLiteral("Sheet3"));
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{10, 3}));
    EXPECT_EQ(book.nameinfo().last(), QStringLiteral("newCol3"));
    // A negative column count is refused with an exception rather than treated as an empty sheet.
    EXPECT_THROW(book.addnewsheet(std::nullopt, -1, 3), ValueError);
}

// Raw values and a raw header are joined into a sheet, and the header is used only if its width
// fits the values.
TEST(NewSheets, SheetsFromData)
{
    VlmTbModel book;
    const NDArray values = NDArray::matrix(2, 2, {1, 2, 3, 4});
    const NDArray header = NDArray::textRows({{Scalar("t"), Scalar("I")}, {Scalar("X"), Scalar("Y")},
                                              {Scalar("s"), Scalar("pA")}, {Scalar("float64"), Scalar("float64")}},
                                             20);
    EXPECT_EQ(book.newsheetwithdata(values, header, QStringLiteral("given")).payload, QStringLiteral("given"));
    EXPECT_EQ(book.unitinfo(), (QStringList{QStringLiteral("s"), QStringLiteral("pA")}));
    // A header of the wrong width gives way to the default header; the sheet is added.
    const NDArray narrow = NDArray::textRows({{Scalar("t")}, {Scalar("X")}, {Scalar("s")}, {Scalar("float64")}}, 20);
    // The header has one column for two columns of values, so labels and units fall back to their
    // defaults. The earlier name "given" drew no number, hence Sheet1.
    EXPECT_EQ(book.newsheetwithdata(values, narrow).payload, QStringLiteral("Sheet1"));
    EXPECT_EQ(book.unitinfo(), (QStringList{QString(), QString()}));
    EXPECT_EQ(book.xylabel(), (QStringList{QStringLiteral("None"), QStringLiteral("None")}));
}

// ---- derived sheets ---------------------------------------------------------------------

namespace {

// Sheet1 with the long names x (numbers), g (groups) and v (values).
VlmTbModel derivedBook()
{
    // The columns are lettered A, B and C. Queries use the letters, pivots use the long names, and
    // counts use the column position.
    VlmTbModel book;
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{
        {Scalar("x"), std::vector<double>{1, 2, 2, 3}},
        {Scalar("g"), QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}},
        {Scalar("v"), std::vector<double>{10, 20, 30, 40}}};
    book.addsheet(QStringLiteral("Sheet1"), VlmArray(DataFrame::fromColumns(cols)));
    return book;
}

} // namespace

// Derived sheets report failure in two ways: a request the sheet cannot fulfil returns false
// without a name, while an argument of the wrong type throws.
TEST(DerivedSheets, QueriesAndCounts)
{
    VlmTbModel book = derivedBook();
    // A query holds blanks and operators: its proposal gives way to a generated name.
    const SheetName q = book.datalookup(Value(QStringLiteral("A > 1")));
    EXPECT_EQ(q, (SheetName{true, QStringLiteral("Sheet2")}));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("Sheet2"));
    // A holds 1, 2, 2 and 3, so three rows pass the condition, and the three columns are kept.
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{3, 3}));

    // A query the sheet cannot evaluate changes nothing, not even the name sequence.
    book.updateViewsheet(QStringLiteral("Sheet1"));
    // The source is selected again first, since a successful query makes its result the current
    // sheet.
    EXPECT_EQ(book.datalookup(Value(QStringLiteral("Q >"))), (SheetName{false, std::nullopt}));
    EXPECT_EQ(book.currentdataindex, QStringLiteral("Sheet1"));
    EXPECT_EQ(book.datalist().size(), 2);
    EXPECT_THROW(book.datalookup(Value(3)), TypeError);
    // The first query drew Sheet2. Had the failed queries drawn numbers too, this would be Sheet4
    // or later.
    EXPECT_EQ(book.newsheetname(), QStringLiteral("Sheet3"));

    // Columns count from 0, so 1 means column B, and the proposal joins the sheet name and that
    // letter into a legal name.
    const SheetName counts = book.valuecounts(1);
    EXPECT_EQ(counts, (SheetName{true, QStringLiteral("Sheet1_colB_counts")}));
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("value"), QStringLiteral("counts")}));
    book.updateViewsheet(QStringLiteral("Sheet1"));
    // The sheet has three columns, so position 7 is out of range and yields a false result instead
    // of an exception.
    EXPECT_EQ(book.valuecounts(7), (SheetName{false, std::nullopt}));
}

// A pivot reads the current sheet and then makes its result current, so repeating the same call
// does not repeat the same work unless the source is selected again.
TEST(DerivedSheets, PivotsFollowTheCurrentSheet)
{
    VlmTbModel book = derivedBook();
    const QStringList v{QStringLiteral("v")}, g{QStringLiteral("g")};
    EXPECT_EQ(book.pivottable(v, g, {}, frame::Agg::Sum), (SheetName{true, QStringLiteral("Sheet1_pivot")}));
    // Group a sums to 10 + 30 = 40 and group b to 20 + 40 = 60: two rows, with one column for g
    // and one for v.
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{2, 2}));
    // The result is current, so a second pivot works on it (it has the fields g and v)
    // and proposes the result's name joined with "pivot"; from the source again, the
    // proposal is taken and a generated name is used.
    EXPECT_EQ(book.pivottable(v, g, {}, frame::Agg::Sum), (SheetName{true, QStringLiteral("Sheet1_pivot_pivot")}));
    book.updateViewsheet(QStringLiteral("Sheet1"));
    EXPECT_EQ(book.pivottable(v, g, {}, frame::Agg::Sum).payload, QStringLiteral("Sheet2"));
    book.updateViewsheet(QStringLiteral("Sheet1"));
    // The unknown field gives a false result and leaves Sheet1 current, which the unpivot below
    // depends on.
    EXPECT_EQ(book.pivottable({QStringLiteral("nothere")}, g, {}, frame::Agg::Sum), (SheetName{false, std::nullopt}));

    EXPECT_EQ(book.unpivottable(), (SheetName{true, QStringLiteral("Sheet1_unpivot")}));
    // Unpivoting turns each cell into a row of its own: 4 rows times 3 columns make 12.
    EXPECT_EQ(book.viewdf().shape().first, 12);
}

// The proposal for the new sheet is built from the name of the current sheet, here events, rather
// than from a fixed Sheet1.
TEST(DerivedSheets, TimeMergeUsesTheSheetsOwnName)
{
    VlmTbModel book;
    std::vector<std::pair<Scalar, frame::ColumnInput>> cols{
        {Scalar("signalLabel"), std::vector<std::int64_t>{1, 1, 1, 2, 2, 2}},
        {Scalar("Current"), std::vector<double>{5, 20, 1, 5, 30, 40}},
        {Scalar("Time"), std::vector<double>{0.1, 0.2, 0.3, 0.1, 0.2, 0.4}}};
    book.addsheet(QStringLiteral("events"), VlmArray(DataFrame::fromColumns(cols)));
    EXPECT_EQ(book.mergetime(10), (SheetName{true, QStringLiteral("events_timesum")}));
    // The first three names belong to the source columns; mid(3) skips them to look at the two
    // that the merge of times adds.
    EXPECT_EQ(book.viewdf().names().mid(3), (QStringList{QStringLiteral("Tsum"), QStringLiteral("Rsum")}));
    // Its errors pass on; nothing is added.
    VlmTbModel plain = derivedBook();
    // This sheet has the long names x, g and v and none of the three used above. Unlike a failed
    // query or pivot, the error reaches the caller as an exception.
    EXPECT_THROW(plain.mergetime(10), KeyError);
    EXPECT_EQ(plain.datalist().size(), 1);
}

// ---- concatenation ----------------------------------------------------------------------

namespace {

// Sheet1: A = [1.0, 2.0], B = [3, 4] named Time and Current; Sheet2: A = [5.0], B = [6],
// C = ["x"] named Time, Current and Label. Expected values come from pandas 1.5.
VlmTbModel concatBook()
{
    // The sheets differ in two ways that the tests use: Sheet2 has an extra column, and it has one
    // row against two in Sheet1. Missing cells thus appear when joining along either axis.
    VlmTbModel book;
    VlmArray s1(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{1, 2}}, {Scalar("B"), std::vector<std::int64_t>{3, 4}}}));
    s1.setNames(QStringList{QStringLiteral("Time"), QStringLiteral("Current")});
    VlmArray s2(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{5}},
                                        {Scalar("B"), std::vector<std::int64_t>{6}},
                                        {Scalar("C"), QStringList{QStringLiteral("x")}}}));
    s2.setNames(QStringList{QStringLiteral("Time"), QStringLiteral("Current"), QStringLiteral("Label")});
    book.addsheet(QStringLiteral("Sheet1"), std::move(s1));
    book.addsheet(QStringLiteral("Sheet2"), std::move(s2));
    return book;
}

Record concatParm(const QString &colindex, int axis, const QString &join, bool ignore_index, const Value &keys = Value())
{
    // Axis 0 puts the sheets below each other and axis 1 side by side. A null "keys" entry asks
    // for no key column.
    return Record{{QStringLiteral("sheetlist"), QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}},
                  {QStringLiteral("colindex"), colindex},
                  {QStringLiteral("axis"), axis},
                  {QStringLiteral("join"), join},
                  {QStringLiteral("ignore_index"), ignore_index},
                  {QStringLiteral("keys"), keys}};
}

// Every cell of a column in its repr form ("nan" and "None" told apart).
QStringList cells(const VlmArray &sheet, int column)
{
    QStringList out;
    for (std::int64_t i = 0; i < sheet.data().rows(); ++i) out << sheet.data().iat(i, column).repr();
    return out;
}

} // namespace

// Along rows, columns are matched by their labels, here the long names, and an outer join fills
// what a sheet lacks with nan.
TEST(Concatenation, AlongRowsByLongName)
{
    VlmTbModel book = concatBook();
    const SheetName r = book.concattable(concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), false));
    // The proposal is "concated" followed by the sheet names joined with underscores, in the order
    // of the list.
    EXPECT_EQ(r, (SheetName{true, QStringLiteral("concatedSheet1_Sheet2")}));
    const VlmArray &s = book.viewdf();
    EXPECT_EQ(s.columns(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(s.names(), (QStringList{QStringLiteral("Time"), QStringLiteral("Current"), QStringLiteral("Label")}));
    EXPECT_EQ(s.xylabel(), (QStringList{QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None")}));
    EXPECT_EQ(s.units(), (QStringList{QString(), QString(), QString()}));
    // Current exists in both sheets, so nothing is missing there and it stays int64. Label lacks
    // two cells but is an object column already.
    EXPECT_EQ(s.dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("int64"), QStringLiteral("object")}));
    EXPECT_EQ(cells(s, 0), (QStringList{QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("5.0")}));
    EXPECT_EQ(cells(s, 2), (QStringList{QStringLiteral("nan"), QStringLiteral("nan"), QStringLiteral("'x'")}));
    // The rows are numbered afresh even though ignore_index is false; the source numbers would
    // have been 0, 1, 0.
    EXPECT_EQ(s.dataindex(), (std::vector<Scalar>{Scalar(0), Scalar(1), Scalar(2)}));
    EXPECT_EQ(s.attrinfo().at(QStringLiteral("model")), Value(QStringLiteral("customized")));
    // A second concatenation finds its name taken: the next free generated name.
    EXPECT_EQ(book.concattable(concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), false)).payload,
              QStringLiteral("Sheet3"));
    // The sources are unchanged.
    EXPECT_EQ(book[QStringLiteral("Sheet1")].columns(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(book[QStringLiteral("Sheet2")].names().last(), QStringLiteral("Label"));
}

// Matching by letter makes the letters the long names of the result, so Time and Current do not
// appear.
TEST(Concatenation, AlongRowsByLetterInnerAndKeyed)
{
    VlmTbModel book = concatBook();
    // The inner join keeps the labels both sheets have, A and B, and the rows add up to 2 + 1 = 3.
    book.concattable(concatParm(QStringLiteral("Header"), 0, QStringLiteral("inner"), true));
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{3, 2}));

    // The sources come from the record's sheet list, so it does not matter that the previous
    // result is current by now.
    book.concattable(concatParm(QStringLiteral("Header"), 0, QStringLiteral("outer"), false,
                                Value(QStringList{QStringLiteral("k"), QStringLiteral("l")})));
    // The key and the old row number form a two-level row index, which is turned into ordinary
    // columns placed first: level_0 holds the key and level_1 the number.
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("level_0"), QStringLiteral("level_1"), QStringLiteral("A"),
                                            QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(book.dtypes(), (QStringList{QStringLiteral("object"), QStringLiteral("int64"), QStringLiteral("float64"),
                                          QStringLiteral("int64"), QStringLiteral("object")}));
    // The key k stands for the two rows of Sheet1 and l for the single row of Sheet2; the old
    // numbers start again at 0 for the second sheet.
    EXPECT_EQ(cells(book.viewdf(), 0), (QStringList{QStringLiteral("'k'"), QStringLiteral("'k'"), QStringLiteral("'l'")}));
    EXPECT_EQ(cells(book.viewdf(), 1), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")}));

    // Keys with renumbered rows: the new numbers become a column "index".
    book.concattable(concatParm(QStringLiteral("Header"), 0, QStringLiteral("outer"), true,
                                Value(QStringList{QStringLiteral("k"), QStringLiteral("l")})));
    EXPECT_EQ(book.nameinfo().first(), QStringLiteral("index"));
    EXPECT_EQ(cells(book.viewdf(), 0), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
}

// Side by side, rows are matched by number. Each label is prefixed with its sheet's name, which
// keeps the two A columns apart.
TEST(Concatenation, SideBySide)
{
    VlmTbModel book = concatBook();
    book.concattable(concatParm(QStringLiteral("Header"), 1, QStringLiteral("outer"), false));
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("Sheet1_A"), QStringLiteral("Sheet1_B"), QStringLiteral("Sheet2_A"),
                                            QStringLiteral("Sheet2_B"), QStringLiteral("Sheet2_C")}));
    // Sheet2 has no row 1, so its B column needs a nan and turns from int64 to float64, while the
    // B column of Sheet1 is complete and stays int64.
    EXPECT_EQ(book.dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("int64"), QStringLiteral("float64"),
                                          QStringLiteral("float64"), QStringLiteral("object")}));
    EXPECT_EQ(cells(book.viewdf(), 3), (QStringList{QStringLiteral("6.0"), QStringLiteral("nan")}));
    EXPECT_EQ(cells(book.viewdf(), 4), (QStringList{QStringLiteral("'x'"), QStringLiteral("nan")}));

    book.updateViewsheet(QStringLiteral("Sheet1"));
    // The inner join keeps the row numbers both sheets have, which is row 0 alone, with all 2 + 3
    // columns.
    book.concattable(concatParm(QStringLiteral("Header"), 1, QStringLiteral("inner"), false));
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{1, 5}));
    // Renumbered rows: the keys are dropped and the columns numbered.
    book.concattable(concatParm(QStringLiteral("Header"), 1, QStringLiteral("outer"), true));
    EXPECT_EQ(book.nameinfo(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                            QStringLiteral("3"), QStringLiteral("4")}));

    // Joined labels longer than 20 characters are cut in the header.
    VlmTbModel longNames;
    longNames.addsheet(QStringLiteral("averyveryverylongsheet"), VlmArray(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{1}}})));
    longNames.addsheet(QStringLiteral("B"), VlmArray(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{2}}})));
    Record parm = concatParm(QStringLiteral("Header"), 1, QStringLiteral("outer"), false);
    parm.insert(QStringLiteral("sheetlist"), QStringList{QStringLiteral("averyveryverylongsheet"), QStringLiteral("B")});
    longNames.concattable(parm);
    // The full label would be averyveryverylongsheet_A. The sheet name alone exceeds the limit, so
    // the column letter is lost as well, while B_A fits.
    EXPECT_EQ(longNames.nameinfo(), (QStringList{QStringLiteral("averyveryverylongshe"), QStringLiteral("B_A")}));
}

TEST(Concatenation, StatesOfTwoMarkovGroupingsStayCategories)
{
    // Each sheet's grouping made its own table of the states 0, 1: equal categories, so
    // pandas keeps the column a category (it became an object column).
    VlmTbModel book;
    for (const char *name : {"Sheet1", "Sheet2"}) {
        VlmArray s(DataFrame::fromColumns({{Scalar("A"), std::vector<double>{0.5, 7.0}}}));
        // One cut at 2 splits the values into two states: 0.5 lies below it and becomes 0, 7.0
        // lies above it and becomes 1.
        std::vector<double> cuts{2};
        s.markovchaingroupby(QStringLiteral("A"), cuts);
        book.addsheet(QString::fromLatin1(name), std::move(s));
    }
    book.concattable(concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), true));
    // The state column remains a category after joining, with the states of both sheets following
    // each other as 0, 1, 0, 1.
    EXPECT_EQ(book.dtypes(), (QStringList{QStringLiteral("float64"), QStringLiteral("category")}));
    EXPECT_EQ(cells(book.viewdf(), 1), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
}

// The refusals share one workbook that must still hold its two sheets after them. A missing entry
// or sheet is a KeyError, an unusable value a ValueError.
TEST(Concatenation, Refusals)
{
    VlmTbModel book = concatBook();
    Record parm = concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), false);
    parm.remove(QStringLiteral("join"));
    EXPECT_THROW(book.concattable(parm), KeyError);
    // The record is rebuilt because the entry removed before would hide the case tested here.
    // "left" is a way to merge, but joining knows only inner and outer.
    parm = concatParm(QStringLiteral("Name"), 0, QStringLiteral("left"), false);
    EXPECT_THROW(book.concattable(parm), ValueError);
    // Restoring a valid join leaves the unknown sheet name as the sole reason for the next
    // failure.
    parm.insert(QStringLiteral("join"), QStringLiteral("outer"));
    parm.insert(QStringLiteral("sheetlist"), QStringList{QStringLiteral("Sheet1"), QStringLiteral("nope")});
    EXPECT_THROW(book.concattable(parm), KeyError);
    parm.insert(QStringLiteral("sheetlist"), QStringList{});
    EXPECT_THROW(book.concattable(parm), ValueError);
    // Fewer keys than sheets would drop the sheets without one.
    EXPECT_THROW(book.concattable(concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), false,
                                             Value(QStringList{QStringLiteral("k")}))),
                 ValueError);
    // Repeated long names can only be matched where the sheets agree.
    book[QStringLiteral("Sheet2")].setNames(QStringList{QStringLiteral("Time"), QStringLiteral("Time"), QStringLiteral("x")});
    // Sheet2 now has Time twice while Sheet1 has it once, so matching by long name cannot tell
    // which column belongs to which.
    EXPECT_THROW(book.concattable(concatParm(QStringLiteral("Name"), 0, QStringLiteral("outer"), false)), ValueError);
    EXPECT_EQ(book.datalist().size(), 2);
    // One sheet gives a copy of it.
    parm.insert(QStringLiteral("sheetlist"), QStringList{QStringLiteral("Sheet1")});
    // The record still carries the valid join set above, and its sheet list no longer includes the
    // sheet with repeated names. With a single name the proposal has no underscore.
    EXPECT_EQ(book.concattable(parm).payload, QStringLiteral("concatedSheet1"));
    EXPECT_EQ(book.viewdf().shape(), (std::pair<qint64, qint64>{2, 2}));
}
