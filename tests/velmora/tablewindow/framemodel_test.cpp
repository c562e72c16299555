// The paged sheet model, the sheet-name list model and the header table model.
#include "tablefixture.h"
#include "velmora/widget/itemtable.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/itemtablestore.h"

#include <QTableView>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::bookOf;
using test::numberSheet;

// Builds a workbook whose only sheet is "S". The models take the bare pointer from get(), so a
// test must hold the returned shared_ptr for as long as its model lives. The paging test relies on
// column 1 of sheet row r holding r * 10 + 1.
std::shared_ptr<VlmTbModel> oneSheet(qint64 rows, int cols = 3)
{
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), numberSheet(rows, cols));
    return book;
}

struct PageCase {
    qint64 rows;
    int page;
    // The row count divided by 500 and rounded up: 0 rows give 0 pages, 500 give 1 and 501 give 2.
    int groups;
    int rowCount;
    qint64 firstRow;   // sheet row of page row 0
};

class FrameModelPaging : public ::testing::TestWithParam<PageCase> {};

TEST_P(FrameModelPaging, ShowsOnePageAndMapsPageRowsToSheetRows)
{
    const PageCase c = GetParam();
    auto book = oneSheet(c.rows);
    FrameModel model(book.get());
    // The page is assigned straight to the field, with no reset afterwards, so the calls below
    // have to clamp it themselves. With 1234 rows, page 7 reads as page 2: 234 rows starting at
    // sheet row 1000.
    model.currentgroup = c.page;
    EXPECT_EQ(model.groups(), c.groups);
    EXPECT_EQ(model.rowCount(), c.rowCount);
    // The mapping is a plain offset and is not cut off at the end of the page. Page 1 of 501 rows
    // holds a single row, yet page row 10 still maps to 510. The column passes through unchanged.
    EXPECT_EQ(model.realindex(10, 2), std::make_pair(c.firstRow + 10, 2));
    // An empty sheet has no first row to ask for, and its last row would come out as -1.
    if (c.rowCount > 0) {
        // The vertical header shows the sheet's own row labels; the last page row is the
        // sheet's row firstRow + rowCount - 1.
        EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QString::number(c.firstRow));
        const int last = c.rowCount - 1;
        // Ties the last page row to the sheet's data. For 1234 rows on page 2, last is 233, the
        // sheet row is 1233 and the cell reads 12331.0000.
        EXPECT_EQ(model.data(model.index(last, 1)).toString(),
                  QStringLiteral("%1.0000").arg((c.firstRow + last) * 10 + 1));
    }
}

// The cases sit on the page boundary: 500 rows still fit one page, while row 501 opens a second
// page holding just that row. The final case shows the clamp falling back to page 0 when there is
// only one page.
INSTANTIATE_TEST_SUITE_P(Pages, FrameModelPaging,
                         ::testing::Values(PageCase{0, 0, 0, 0, 0}, PageCase{500, 0, 1, 500, 0},
                                           PageCase{501, 0, 2, 500, 0}, PageCase{501, 1, 2, 1, 500},
                                           PageCase{1234, 1, 3, 500, 500}, PageCase{1234, 2, 3, 234, 1000},
                                           // A page past the last one is clamped to it.
                                           PageCase{1234, 7, 3, 234, 1000}, PageCase{20, 3, 1, 20, 0}));

TEST(FrameModel, CellTextsFollowTheHeaderTypes)
{
    auto book = std::make_shared<VlmTbModel>();
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{2.5, std::nan("")}));
    cols.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<std::int64_t>{7, 8}));
    // A null string and a missing value are different cells here: the first shows as empty text,
    // the second as "Nan".
    cols.emplace_back(frame::Scalar("C"), frame::ColumnInput(std::vector<frame::Scalar>{frame::Scalar(QString()), frame::Scalar()}));
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    FrameModel model(book.get());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("2.5000"));
    // A missing float gives the same text in all three roles, so the editor and the tooltip agree
    // with the cell.
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
        EXPECT_EQ(model.data(model.index(1, 0), role).toString(), QStringLiteral("Nan"));
    // Integers leave the model as numbers, not as formatted text, unlike the floats with their
    // four decimals.
    EXPECT_EQ(model.data(model.index(0, 1)).typeId(), QMetaType::LongLong);
    EXPECT_EQ(model.data(model.index(0, 1)).toLongLong(), 7);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QString());
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("Nan"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsDragEnabled));
    EXPECT_FALSE(model.setData(model.index(0, 0), 3.0));
}

TEST(FrameModel, EmptyLogGetsTheHeadingAndResetsTellTheSheet)
{
    auto book = oneSheet(3);
    // The constructor writes its heading only into an empty log. Clearing the log first makes sure
    // the heading checked below comes from this construction.
    book->vlmlog.clear();
    FrameModel model(book.get());
    EXPECT_EQ(book->vlmlog, QStringLiteral("## <center>Analysis report</center>\n"));
    book->vlmlog = QStringLiteral("kept");
    // A second model on the same workbook must not overwrite a log that already has text.
    FrameModel again(book.get());
    EXPECT_EQ(book->vlmlog, QStringLiteral("kept"));
    // The spy is attached after construction, so it counts only the two calls that follow.
    QSignalSpy spy(&model, &FrameModel::viewdatachanged);
    model.reset();
    model.resetview();
    ASSERT_EQ(spy.count(), 2);
    // Both calls send the sheet's name; the flag tells them apart, true for reset and false for
    // resetview.
    EXPECT_EQ(spy[0], (QVariantList{QStringLiteral("S"), true}));
    EXPECT_EQ(spy[1], (QVariantList{QStringLiteral("S"), false}));
}

// ---- sheet names ----

struct NameCase {
    const char *name;
    bool accepted;
};

class SheetRename : public ::testing::TestWithParam<NameCase> {};

TEST_P(SheetRename, AcceptsOnlyFreeIdentifierNames)
{
    auto book = bookOf({QStringLiteral("A"), QStringLiteral("B")});
    ListModel model(book.get());
    QSignalSpy edits(&model, &ListModel::editsignal);
    QSignalSpy refusals(&model, &ListModel::refused);
    // Row 1 is the sheet "B", so the candidate name is judged against both its own present name
    // and the other sheet "A".
    const bool ok = model.setData(model.index(1), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(ok, GetParam().accepted);
    EXPECT_EQ(edits.count(), GetParam().accepted ? 1 : 0);
    EXPECT_EQ(refusals.count(), GetParam().accepted ? 0 : 1);
    if (ok) {
        EXPECT_EQ(edits[0], (QVariantList{QStringLiteral("B"), QString::fromUtf8(GetParam().name)}));
    }
    // The workbook keeps its names even when the new one is accepted. The model only announces the
    // old and new name through editsignal, and the rename itself is left to the receiver.
    EXPECT_EQ(book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// "a" is accepted beside an existing "A", so names are compared with case. "B" is refused although
// it is the row's own name, whereas the header table accepts a column's unchanged name.
INSTANTIATE_TEST_SUITE_P(Names, SheetRename,
                         ::testing::Values(NameCase{"C", true}, NameCase{"a", true}, NameCase{"_1", true},
                                           NameCase{"B", false}, NameCase{"A", false}, NameCase{"", false},
                                           NameCase{"1x", false}, NameCase{"my sheet", false},
                                           NameCase{"a/b", false}, NameCase{" lead", false},
                                           NameCase{"na\xc3\xafve", false}));

// A name whose first character is any digit, of whatever script, superscript and
// circled ones included, is refused as beginning with a number; a letter of another
// script is refused by the identifier rule.
TEST(ListModel, NamesBeginningWithAnyDigitAreRefusedAsNumbered)
{
    auto book = bookOf({QStringLiteral("A")});
    ListModel model(book.get());
    QSignalSpy refusals(&model, &ListModel::refused);
    // The message is compared whole, so rewording it in the model means changing it here too.
    const QString numbered = QStringLiteral("(None, empty, preffix with number) string is not supporting!");
    // The flag says which message is expected, not whether the name is refused: all seven names
    // are refused.
    const std::pair<const char *, bool> cases[] = {
        {"7x", true}, {"\xc2\xb2x", true}, {"\xe2\x91\xa0x", true}, {"\xd9\xa3x", true},
        {"\xf0\x9d\x9f\x8fx", true}, {"\xc2\xbdx", false}, {"\xc3\xa9x", false},
    };
    for (const auto &[name, digit] : cases) {
        // Without clearing, the first recorded refusal would still belong to the previous name.
        refusals.clear();
        EXPECT_FALSE(model.setData(model.index(0), QString::fromUtf8(name)));
        // This stops the test when no refusal came, since the next line reads the first one.
        ASSERT_EQ(refusals.count(), 1) << name;
        EXPECT_EQ(refusals[0][0].toString() == numbered, digit) << name << ": " << refusals[0][0].toString().toStdString();
    }
}

TEST(ListModel, ShowsNamesInWorkbookOrder)
{
    auto book = bookOf({QStringLiteral("A"), QStringLiteral("B")});
    ListModel model(book.get());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::ToolTipRole).toString(), QStringLiteral("B"));
    EXPECT_FALSE(model.data(model.index(1), Qt::EditRole).isValid());
    EXPECT_FALSE(model.data(model.index(2), Qt::DisplayRole).isValid());
}

// The strip reads the names where they stand in the workbook, after each change the
// steps make: a sheet added last, one put back at its place, a rename kept in place, the
// first and the last removed.
TEST(ListModel, FollowsTheWorkbookAtEveryRow)
{
    // The steps build on each other, so their order matters: A B C D, then A E B C D, A E F C D, E
    // F C D and finally E F C.
    auto book = bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ListModel model(book.get());
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"added", [&] { book->addsheet(QStringLiteral("D"), numberSheet(2, 1)); }},
        {"put back at 1", [&] { book->insertAt(1, QStringLiteral("E"), numberSheet(2, 1)); }},
        {"renamed in place", [&] {
             // Rename and move form one step: F has to end at place 2, where B stood once E had
             // gone in before it.
             book->updatesheetname(QStringLiteral("B"), QStringLiteral("F"));
             book->moveTo(QStringLiteral("F"), 2);
         }},
        {"first removed", [&] { book->deletesheet(QStringLiteral("A")); }},
        {"last removed", [&] { book->deletesheet(QStringLiteral("D")); }},
    };
    for (const auto &[what, change] : changes) {
        change();
        // The workbook is changed directly, not through the model, so the model is reset before
        // its rows are read again.
        model.reset();
        const QStringList names = book->datalist();
        ASSERT_EQ(model.rowCount(), names.size()) << what;
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row) shown << model.data(model.index(row), Qt::DisplayRole).toString();
        EXPECT_EQ(shown, names) << what;
    }
}

// ---- header table ----

TEST(HeadeTBModel, ShowsNameUnitTypeAndRolesInTheHeading)
{
    // With 28 columns the labels run past Z: column 25 is Z, 26 is AA and 27 is AB.
    auto book = oneSheet(2, 28);
    // This must stay a reference: the units set on it have to reach the workbook's own sheet,
    // which the model reads.
    VlmArray &sheet = book->viewdf();
    sheet.setUnits(QStringLiteral("nA"));
    // Although held by value, this frame shares its cells with the sheet's header table: the role
    // written to it appears in the heading of column B.
    frame::DataFrame ht = sheet.htinfo();
    ht.setIat(1, 1, QStringLiteral("yerr"));
    HeadeTBModel model(book.get());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 28);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("B [yerr]"));
    EXPECT_EQ(model.headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("Func"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("nA"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("float64"));
    // The Func cell has no text here but still carries its own background colour.
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QString());
    EXPECT_EQ(model.data(model.index(3, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor("#caa0ff"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
}

TEST(HeadeTBModel, RefusesReservedCharactersAndTakenNames)
{
    auto book = oneSheet(2, 3);
    HeadeTBModel model(book.get());
    QSignalSpy edits(&model, &HeadeTBModel::datachanged);
    QSignalSpy refusals(&model, &HeadeTBModel::refused);
    const QString other = model.data(model.index(0, 1)).toString();
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("n,A")));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("+x")));
    EXPECT_FALSE(model.setData(model.index(0, 0), other));
    EXPECT_EQ(refusals.count(), 3);
    // Writing back the unchanged name succeeds, although that name is taken by the column itself,
    // and it sends no datachanged, as the zero count below confirms.
    EXPECT_TRUE(model.setData(model.index(0, 0), model.data(model.index(0, 0)).toString()));
    // Only the edit role writes; the same value under the display role is turned away.
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("pA"), Qt::DisplayRole));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_TRUE(model.setData(model.index(1, 2), QStringLiteral("pA")));
    ASSERT_EQ(edits.count(), 1);
    // The signal carries one list: table row, column and new value.
    EXPECT_EQ(edits[0][0].toList(), (QVariantList{1, 2, QStringLiteral("pA")}));
}

// ---- the plain frame model and the checkable item model ----

TEST(Testmodel, ShowsAnyFrameAsTextUnderItsLabels)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::vector<double>{0.1, 7.0}));
    cols.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<std::int64_t>{7, 8}));
    frame::DataFrame df = frame::DataFrame::fromColumns(cols);
    Testmodel model(df);
    // Floats appear in their short form here, not with the four decimals of the paged model.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("0.1"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::ToolTipRole).toString(), QStringLiteral("7"));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toLongLong(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("B"));
    // Editing through the model is refused; the frame changes only through its owner, as the next
    // step does.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("9")));
    df.setIat(0, 0, 2.5);   // the model shows the caller's frame
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("2.5"));
}

// Each value as the frame library writes it on its own (str of the cell pandas gives).
TEST(Testmodel, CellsReadAsTheFrameLibraryWritesThem)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    // The float32 value has to print with the digits of its own width; widened to double first, it
    // would show a longer tail.
    cols.emplace_back(frame::Scalar("F32"), frame::ColumnInput(frame::Column::float32(std::vector<float>{0.1234567f, 1e-5f, NAN})));
    cols.emplace_back(frame::Scalar("F64"), frame::ColumnInput(std::vector<double>{0.1, 1e16, NAN}));
    cols.emplace_back(frame::Scalar("O"), frame::ColumnInput(frame::Column::object({frame::Scalar("x"), frame::Scalar(true), frame::Scalar()})));
    // The integers are nanoseconds since 1970, so 1 prints with nine decimals while 0 prints with
    // no fraction.
    cols.emplace_back(frame::Scalar("D"), frame::ColumnInput(frame::Column::datetime(std::vector<std::int64_t>{0, 1, frame::NaT})));
    const frame::DataFrame df = frame::DataFrame::fromColumns(cols);
    Testmodel model(df);
    // Indexed by column first, then row. The last entry of each list is the missing value, whose
    // text depends on the column type: nan, None or NaT.
    const QStringList expected[] = {
        {"0.1234567", "1e-05", "nan"},
        {"0.1", "1e+16", "nan"},
        {"x", "True", "None"},
        {"1970-01-01 00:00:00", "1970-01-01 00:00:00.000000001", "NaT"},
    };
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(model.data(model.index(r, c)).toString(), expected[c][r]) << r << "," << c;
}

TEST(ItemModel, RowsCheckOneByOneOrAllFromTheHeader)
{
    QTableView view;
    // The rows differ in length on purpose: the model reports four columns although the second row
    // has only two values.
    ItemModel model({{Value(1), Value(2), Value(3), Value(4)}, {Value(5), Value(6)}});
    view.setModel(&model);
    // The view is the header's parent and deletes it, so the test does not.
    auto *header = new CheckBoxHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    QObject::connect(header, &CheckBoxHeader::checksignal, &model, &ItemModel::headerClick);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 4);
    // This cell lies beyond the second row's two values; its text is made from the position,
    // counted from 1.
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("Row 2, Column 3"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.setData(model.index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(model.checkList[1]);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Title 2"));
    // Column 2 exists but has no title, so its heading is an invalid value.
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // Stands in for a click on the header's box. The slot runs within the emit, so checkList can
    // be read on the next line.
    emit header->checksignal(false);
    EXPECT_EQ(model.checkList, (std::vector<bool>{false, false}));
    // New rows start checked again: the state left by the header does not carry over, and the list
    // shrinks to the single new row.
    model.update({{Value(1)}});
    EXPECT_EQ(model.checkList, std::vector<bool>{true});
}

} // namespace
} // namespace velmora
