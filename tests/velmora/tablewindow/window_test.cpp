// The table window driven as a user drives it: cell and header edits with undo, sheet
// tabs, drags between windows, paging, sheet management, the analysis log, the tool
// strip in every theme and a switch of the interface language.
#include "tablefixture.h"
#include "testutil.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framecommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tabledelegator.h"
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"
#include "velmora/widget/tablewidget/tabletool/markdowneditor/previewsheet.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCommonStyle>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <clocale>

namespace velmora {
namespace {

using test::bookOf;
using test::numberSheet;
using test::TableWindow;

// Opens the editor of a cell with a double-click, replaces its text and commits it.
void typeInto(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no line editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

double cell(VlmTbModel &book, const QString &sheet, qint64 row, int col)
{
    return book.at(sheet).data().iat(row, col).toDouble();
}

struct EditCase {
    int page;
    int pageRow;
};

class DataCellEdit : public ::testing::TestWithParam<EditCase> {};

// First, middle and the last partial page of a 1234-row sheet.
TEST_P(DataCellEdit, WritesTheSheetRowOfThePageWithUndoAndRedo)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1234));
    const EditCase c = GetParam();
    w->tbmodel->currentgroup = c.page;
    w->resetview();
    const qint64 row = qint64(c.page) * 500 + c.pageRow;
    typeInto(w->tb, w->tbmodel->index(c.pageRow, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), row, 1), -2.5);
    const qint64 neighbour = row == 0 ? 1 : row - 1;
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), neighbour, 1), double(neighbour * 10 + 1));
    EXPECT_EQ(w->tbmodel->data(w->tbmodel->index(c.pageRow, 1)).toString(), QStringLiteral("-2.5000"));
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo Edit Cell"));

    w->tbmodel->currentgroup = 0;   // the user moved on; undo shows the edit's page again
    w->resetview();
    w->undoStack->undo();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), row, 1), double(row * 10 + 1));
    EXPECT_EQ(w->tbmodel->page(), c.page);
    w->undoStack->redo();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), row, 1), -2.5);
}

INSTANTIATE_TEST_SUITE_P(Pages, DataCellEdit,
                         ::testing::Values(EditCase{0, 0}, EditCase{1, 250}, EditCase{2, 233}));

// Turning back a page leaves the bar at the bottom of the page now shown; an edit made
// there, its undo and its redo show that page at the bottom again. Put back while the bar
// turned pages, the bottom showed the next page.
TEST(TableWindow, AnEditAtTheBottomOfAPageStaysOnItsPage)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1500));
    QScrollBar *bar = w->verticalScrollBar;
    bar->setValue(bar->maximum());   // page 1 from its top
    bar->setValue(bar->maximum());   // page 2 from its top
    bar->setValue(5);
    bar->setValue(0);                // back on page 1, at its bottom
    ASSERT_EQ(w->tbmodel->page(), 1);
    ASSERT_EQ(bar->value(), bar->maximum());
    const int bottom = bar->value();
    typeInto(w->tb, w->tbmodel->index(499, 1), QStringLiteral("-2.5"));
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 999, 1), -2.5);
    const std::function<void()> steps[] = {[&] {}, [&] { w->undoStack->undo(); }, [&] { w->undoStack->redo(); }};
    for (const auto &step : steps) {
        step();
        EXPECT_EQ(w->tbmodel->page(), 1);
        EXPECT_EQ(bar->value(), bottom);
    }
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 999, 1), -2.5);
    bar->setValue(bar->maximum() - 1);
    bar->setValue(bar->maximum());   // the bar still turns pages
    EXPECT_EQ(w->tbmodel->page(), 2);
}

// Opens the editor of a cell with a double-click and types into it, without confirming.
QLineEdit *startTyping(QAbstractItemView *view, const QModelIndex &index, const QString &text)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!editor) return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

// A value typed into a cell and not yet confirmed, when a page turn (the wheel or the
// bar reaching the bottom of the page) or a step from a button or a shortcut (which take
// no focus) refreshed the views: the refresh closed the editor and the value was gone.
// It is now a cell edit of its own, before the page turns or the step runs.
TEST(TableWindow, AValueBeingTypedIsTakenBeforeAPageTurnOrAStep)
{
    struct Case {
        const char *name;
        bool header;      // the Name cell of column B in the header table, else a data cell
        int startPage;    // the page shown (from its top, then scrolled a little) while typing
        std::function<void(TableWindow &)> act;
        int turnsTo;      // the page shown afterwards, -1 for a step (which shows page 0)
    };
    auto bar = [](TableWindow &w) { return w->verticalScrollBar; };
    const Case cases[] = {
        {"downToTheNextPage", false, 0, [bar](TableWindow &w) { bar(w)->setValue(bar(w)->maximum()); }, 1},
        {"upToThePageBefore", false, 1, [bar](TableWindow &w) { bar(w)->setValue(0); }, 0},
        {"newColumnButton", false, 0, [](TableWindow &w) { w->actioncontainer.value(QStringLiteral("actioninsertcol"))->trigger(); }, -1},
        {"headerNameThenNewColumn", true, 0,
         [](TableWindow &w) { w->actioncontainer.value(QStringLiteral("actioninsertcol"))->trigger(); }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow w(bookOf({QStringLiteral("A")}, 1200));
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.panel.get()));
        if (c.startPage == 1) bar(w)->setValue(bar(w)->maximum());   // page 1 from its top
        ASSERT_EQ(w->tbmodel->page(), c.startPage);
        bar(w)->setValue(60);
        VlmArray &sheet = w.book->at(QStringLiteral("A"));
        const QString nameBefore = sheet.names().at(1);
        QAbstractItemView *view = c.header ? static_cast<QAbstractItemView *>(w->htview) : w->tb;
        const QModelIndex index = c.header ? w->htview->model()->index(0, 1)
                                           : w->tbmodel->index(w->tb->indexAt(QPoint(5, 40)).row(), 1);
        ASSERT_TRUE(index.isValid());
        const qint64 row = qint64(c.startPage) * 500 + index.row();
        ASSERT_NE(startTyping(view, index, c.header ? QStringLiteral("speed") : QStringLiteral("-2.5")), nullptr);
        c.act(w);
        QApplication::processEvents();
        if (c.header) {
            EXPECT_EQ(sheet.names().at(1), QStringLiteral("speed"));
        } else {
            EXPECT_EQ(cell(*w.book, QStringLiteral("A"), row, 1), -2.5);
        }
        ASSERT_EQ(w->undoStack->count(), c.turnsTo < 0 ? 2 : 1);
        EXPECT_EQ(w->undoStack->text(0), QStringLiteral("Edit Cell"));
        if (c.turnsTo >= 0) {
            EXPECT_EQ(w->tbmodel->page(), c.turnsTo);   // the page turned all the same
        } else {
            EXPECT_EQ(w->undoStack->text(1), QStringLiteral("Insert columns"));
            EXPECT_EQ(sheet.colcount(), 4);
        }
        while (w->undoStack->canUndo()) w->undoStack->undo();
        EXPECT_EQ(sheet.colcount(), 3);
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), row, 1), double(row * 10 + 1));
        EXPECT_EQ(sheet.names().at(1), nameBefore);
    }
}

class DeleteRowsOnPage : public ::testing::TestWithParam<EditCase> {};

// The rows selected on a page are the sheet's rows of that page.
TEST_P(DeleteRowsOnPage, DeletesTheSelectedSheetRowsWithUndo)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1234));
    const EditCase c = GetParam();
    w->tbmodel->currentgroup = c.page;
    w->resetview();
    w->tb->selectRow(c.pageRow);
    const qint64 row = qint64(c.page) * 500 + c.pageRow;
    const frame::DataFrame before = w.book->viewdf().data().copy();
    w->actioncontainer.value(QStringLiteral("actionDelRows"))->trigger();
    EXPECT_EQ(w.book->viewdf().rowcount(), 1233);
    const qint64 next = row == 1233 ? row - 1 : row;   // the row now at that position
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), next, 0), double((row == 1233 ? row - 1 : row + 1) * 10));
    EXPECT_LE(w->tbmodel->page(), w->tbmodel->groups() - 1);
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().rowcount(), 1234);
    EXPECT_TRUE(w.book->viewdf().data().equals(before));   // values, types and row labels come back
}

INSTANTIATE_TEST_SUITE_P(Pages, DeleteRowsOnPage,
                         ::testing::Values(EditCase{0, 0}, EditCase{1, 250}, EditCase{2, 233}));

// What a cell of each column type shows: a float64 column in the table's fixed four
// decimals (whatever the number's size); a float32 number by its own shortest text, in
// exponent form where it is very large or very small, as any float of a column without
// a format of its own. A float32 cell showed the text of the double it widens to.
TEST(TableWindow, CellsShowTheirValuesByColumnType)
{
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("F64"), frame::ColumnInput(std::vector<double>{2.5, 1e300, 1e-300}));
    cols.emplace_back(frame::Scalar("F32"), frame::ColumnInput(frame::Column::float32(std::vector<float>{0.1234567f, 1e20f, 1e-7f})));
    cols.emplace_back(frame::Scalar("O"), frame::ColumnInput(frame::Column::object({frame::Scalar(1e300), frame::Scalar(1e-300), frame::Scalar("x")})));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    TableWindow w(book);
    // Every integer digit of the double, as "{:.4f}" writes it.
    const QString huge = QString::asprintf("%.4f", 1e300);
    struct Case {
        int row, col;
        QString text;
    };
    const Case cases[] = {
        {0, 0, "2.5000"}, {1, 0, huge}, {2, 0, "0.0000"},
        {0, 1, "0.1234567"}, {1, 1, "1e+20"}, {2, 1, "1e-07"},
        {0, 2, "1e+300"}, {1, 2, "1e-300"}, {2, 2, "x"},
    };
    auto *delegate = qobject_cast<EditDelegate *>(w->tb->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (const Case &c : cases) {
        const QModelIndex index = w->tb->model()->index(c.row, c.col);
        EXPECT_EQ(index.data().toString(), c.text) << c.row << "," << c.col;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), c.text) << c.row << "," << c.col;
        const QString type = w.book->at(QStringLiteral("S")).htinfo().iat(3, c.col).str();
        EXPECT_EQ(EditDelegate::paintText(w->tbmodel->cellValue(c.row, c.col), type), c.text) << c.row << "," << c.col;
    }
}

// numpy writes a float32 in positional notation from 1e-4 up only: float32(1e-4), just
// below it, is "1e-04", where the shortest digits alone would read 0.0001.
TEST(TableWindow, Float32CellsAreWrittenAsNumpyWritesThem)
{
    const std::vector<float> values{1e-4f, -1e-4f, std::nextafter(1e-4f, 1.0f), std::nextafter(1e-4f, 0.0f), 1e-5f, 1e16f, 0.0f};
    const QStringList expected{"1e-04", "-1e-04", "0.000100000005", "9.999999e-05", "1e-05", "1e+16", "0.0"};
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("F32"), frame::ColumnInput(frame::Column::float32(std::vector<float>(values))));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    TableWindow w(book);
    for (int r = 0; r < int(values.size()); ++r) {
        EXPECT_EQ(w->tb->model()->index(r, 0).data().toString(), expected[r]) << r;
        EXPECT_EQ(EditDelegate::paintText(w->tbmodel->cellValue(r, 0), QStringLiteral("float32")), expected[r]) << r;
    }
}

TEST(TableWindow, ColumnActionsWorkOnTheHeaderSelectionWithUndo)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 4));
    w->htview->selectColumn(1);
    w->actioncontainer.value(QStringLiteral("actionDescending"))->trigger();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 0, 1), 31.0);
    w->undoStack->undo();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 0, 1), 1.0);

    w->htview->selectColumn(1);
    w->actioncontainer.value(QStringLiteral("actioninsertcol"))->trigger();
    EXPECT_EQ(w.book->viewdf().colcount(), 4);
    w->htview->selectColumn(0);
    w->actioncontainer.value(QStringLiteral("actionDelCols"))->trigger();
    EXPECT_EQ(w.book->viewdf().colcount(), 3);
    w->undoStack->undo();
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().colcount(), 3);
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 2, 2), 22.0);

    test::acceptExpression(QStringLiteral("%1 = %2 * 2").arg(w.book->viewdf().names()[2], w.book->viewdf().names()[0]));
    w->actioncontainer.value(QStringLiteral("actionEval"))->trigger();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 3, 2), 60.0);
    // An expression that fails shows no box and leaves no undo step: undo still takes
    // back the last good one.
    const int steps = w->undoStack->count();
    test::acceptExpression(QStringLiteral("nosuch * 2 +"));
    w->actioncontainer.value(QStringLiteral("actionEval"))->trigger();
    EXPECT_EQ(w->undoStack->count(), steps);
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo Data Eval"));
    w->undoStack->undo();
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 3, 2), 32.0);
}

QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) out << (a->menu() ? a->menu()->objectName() : a->objectName());
    return out;
}

TEST(TableWindow, ContextMenusAndColumnRolesAndTypes)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    std::unique_ptr<QMenu> tabs(w->listviewmenu());
    EXPECT_EQ(entries(tabs.get()), (QStringList{"actionAddSheet", "actioncopysheet", "actionsynthesizedata"}));
    w->addsheet();
    tabs.reset(w->listviewmenu());
    EXPECT_EQ(entries(tabs.get()),
              (QStringList{"actionAddSheet", "actionDelSheet", "actioncopysheet", "actionsynthesizedata"}));
    w->sheetlistview->setselect(0);

    std::unique_ptr<QMenu> header(w->allmenu(true));
    EXPECT_EQ(entries(header.get()),
              (QStringList{"menuSetlabel", "menuSettype", "actionAscending", "actionDescending", "actioninsertcol",
                           "actionDelCols", "actionCopydata", "actionAutoFill", "actionrenamefields", "actionDelRows",
                           "actionDropNanRows", "actionPastedata", "actiontranscope"}));
    QMenu *roles = header->actions()[0]->menu();
    ASSERT_EQ(roles->actions().size(), 9);
    std::unique_ptr<QMenu> data(w->allmenu(false));
    EXPECT_EQ(entries(data.get()), (QStringList{"actionCopydata", "actionDelRows", "actionDropNanRows",
                                                "actionPastedata", "actiontranscope"}));

    w->htview->selectColumn(1);
    roles->actions()[3]->trigger();   // yerr
    EXPECT_EQ(w.book->viewdf().xylabel()[1], QStringLiteral("yerr"));
    EXPECT_EQ(w->htview->htmodel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B [yerr]"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().xylabel()[1], QStringLiteral("None"));

    w->htview->selectColumn(2);
    header->actions()[1]->menu()->actions()[1]->trigger();   // int64
    EXPECT_EQ(w.book->viewdf().dtypes()[2], QStringLiteral("int64"));
    EXPECT_EQ(w->tbmodel->data(w->tbmodel->index(1, 2)).toLongLong(), 12);
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().dtypes()[2], QStringLiteral("float64"));
}

TEST(TableWindow, FigureDataFromTheSelectedColumnsByRole)
{
    auto book = bookOf({QStringLiteral("A")}, 4);
    VlmArray &sheet = book->viewdf();
    sheet.setXylabel(QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("yerr")});
    sheet.data().setIat(1, 1, frame::Scalar::nan());
    TableWindow w(book);
    const VlmTbModel &b = *w.book;

    EXPECT_THROW(w->getplotdata({QStringLiteral("1DHist"), {}}), ValueError);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(w->getplotdata({QStringLiteral("Line"), {"X", "Y"}})));
    const PlotData copy = w->getplotdata({QStringLiteral("SNS_PAIR"), {}});
    ASSERT_TRUE(std::holds_alternative<VlmArray>(copy));
    EXPECT_EQ(std::get<VlmArray>(copy).rowcount(), 4);

    // Selected C then A; only the figure's roles are taken, rows with a missing value go.
    w->htview->selectionModel()->select(w->htview->htmodel->index(0, 2), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    w->htview->selectionModel()->select(w->htview->htmodel->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    w->htview->selectionModel()->select(w->htview->htmodel->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
    const PlotData byRole = w->getplotdata({QStringLiteral("Line"), {"X", "Y"}});
    ASSERT_TRUE(std::holds_alternative<RoleData>(byRole));
    const RoleData &roles = std::get<RoleData>(byRole);
    ASSERT_EQ(roles.size(), 2u);
    EXPECT_EQ(roles[0].first, QStringLiteral("X"));
    EXPECT_EQ(roles[0].second[0].shape(), 3);
    EXPECT_EQ(roles[1].first, QStringLiteral("Y"));
    // The columns handed over are their own: writing one leaves the sheet as it was.
    const double first = b.at(QStringLiteral("A")).data().iat(0, 0).toDouble();
    roles[0].second[0].data().setIat(0, first + 99.0);
    EXPECT_EQ(b.at(QStringLiteral("A")).data().iat(0, 0).toDouble(), first);

    const PlotData hist = w->getplotdata({QStringLiteral("1DHist"), {}});
    const RoleData &ys = std::get<RoleData>(hist);
    ASSERT_EQ(ys.size(), 1u);
    EXPECT_EQ(ys[0].second.size(), 3u);
    const PlotData mesh = w->getplotdata({QStringLiteral("Heatmap"), {}});
    EXPECT_EQ(std::get<VlmArray>(mesh).colcount(), 3);
    EXPECT_EQ(b.at(QStringLiteral("A")).rowcount(), 4);   // the sheet itself is untouched
}

// Typed into an int64 cell: a group separator is refused as it is typed, like a letter
// or a point, so what shows in the editor is what is stored. "1,000" closed the editor
// and the edit was dropped.
TEST(TableWindow, IntegerCellTakesWhatItsEditorShows)
{
    struct Case {
        const char *typed;
        qint64 stored;
    };
    for (const Case c : {Case{"1,000", 1000}, Case{"-2,5", -25}, Case{"+7", 7}}) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        cols.emplace_back(frame::Scalar("I"), frame::ColumnInput(frame::Column::int64(std::vector<std::int64_t>{1, 2})));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
        TableWindow w(book);
        typeInto(w->tb, w->tbmodel->index(0, 0), QString::fromLatin1(c.typed));
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(c.stored)) << c.typed;
        EXPECT_EQ(w->tbmodel->index(0, 0).data().toLongLong(), c.stored) << c.typed;
        ASSERT_EQ(w->undoStack->count(), 1) << c.typed;
        w->undoStack->undo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(qint64(1)));
        w->undoStack->redo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(c.stored));
    }
}

// A column of floats whose header type is "int64" (a paste that extends the sheet leaves
// an int64 column's type as it was while its new cells are missing numbers) shows each
// number as Python's int() writes it: cut toward zero, and every digit kept beyond the
// 64-bit range, where 1e19 showed -9223372036854775808; an infinite value, which int()
// refuses, leaves the cell undrawn (the model gives its own text, as for any value the
// header's type does not describe) and its editor opens on 0.
TEST(TableWindow, FloatsOfAnIntegerColumnShowAsPythonsInt)
{
    struct Case {
        double value;
        std::optional<QString> shown;   // the model's and the painted text; none: refused by int()
        QString edited;                 // the editor's text
    };
    const Case cases[] = {
        {2.7, QStringLiteral("2"), QStringLiteral("2")},
        {-2.7, QStringLiteral("-2"), QStringLiteral("-2")},
        {1e19, QStringLiteral("10000000000000000000"), QStringLiteral("10000000000000000000")},
        {-1e19, QStringLiteral("-10000000000000000000"), QStringLiteral("-10000000000000000000")},
        {9.223372036854776e18, QStringLiteral("9223372036854775808"), QStringLiteral("9223372036854775808")},
        {-9.223372036854776e18, QStringLiteral("-9223372036854775808"), QStringLiteral("-9223372036854775808")},
        {9.223372036854775e18, QStringLiteral("9223372036854774784"), QStringLiteral("9223372036854774784")},
        {INFINITY, std::nullopt, QStringLiteral("0")},
        {-INFINITY, std::nullopt, QStringLiteral("0")},
    };
    std::vector<double> values;
    for (const Case &c : cases) values.push_back(c.value);
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("A"), frame::ColumnInput(std::move(values)));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    book->viewdf().htinfo().setIat(3, 0, frame::Scalar(QStringLiteral("int64")));
    TableWindow w(book);
    auto *delegate = qobject_cast<EditDelegate *>(w->tb->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const Case &c = cases[r];
        const QModelIndex index = w->tbmodel->index(r, 0);
        const QVariant data = index.data();
        if (c.shown) {
            EXPECT_EQ(data.toString(), *c.shown) << c.value;
            EXPECT_EQ(EditDelegate::paintText(w->tbmodel->cellValue(r, 0), QStringLiteral("int64")), c.shown) << c.value;
        } else {
            EXPECT_EQ(data.toString(), QString::fromLatin1(c.value > 0 ? "inf" : "-inf")) << c.value;
            EXPECT_THROW(EditDelegate::paintText(w->tbmodel->cellValue(r, 0), QStringLiteral("int64")), std::exception) << c.value;
        }
        QWidget *editor = delegate->createEditor(w->tb->viewport(), QStyleOptionViewItem(), index);
        delegate->setEditorData(editor, index);
        EXPECT_EQ(qobject_cast<QLineEdit *>(editor)->text(), c.edited) << c.value;
        delete editor;
    }
    // A number within the range is still handed over as a number.
    EXPECT_EQ(w->tbmodel->index(0, 0).data().typeId(), QMetaType::LongLong);
}

// Types text key by key, characters outside ASCII too (QTest's key clicks take Latin-1).
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        const Qt::Key key = ch.unicode() < 128 ? Qt::Key(QChar(ch).toUpper().unicode()) : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &release);
    }
}

// Typed into an int64 cell, in the interface's locale: what the editor shows when Return
// closes it is what is stored, over the whole 64-bit range of the column. Numbers beyond
// the 32-bit range were held as unfinished (Return did nothing, leaving the cell dropped
// the value); the minus sign U+2212 and, in their locales, Arabic-Indic or Persian digits
// were taken as typed, the editor closed and the edit was dropped without a word.
struct IntTyping {
    const char *locale;
    const char *typed;   // UTF-8
    const char *shown;
    qint64 stored;
};

void PrintTo(const IntTyping &c, std::ostream *os) { *os << c.locale << " \"" << c.typed << "\""; }

class IntegerCellTyping : public ::testing::TestWithParam<IntTyping> {};

TEST_P(IntegerCellTyping, StoresWhatTheEditorShows)
{
    const IntTyping c = GetParam();
    const QLocale before;
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("I"), frame::ColumnInput(frame::Column::int64(std::vector<std::int64_t>{-5000000000LL, 2})));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    TableWindow w(book);
    const QModelIndex index = w->tbmodel->index(0, 0);
    w->tb->edit(index);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("-5000000000"));
    editor->clear();
    typeKeys(editor, QString::fromUtf8(c.typed));
    EXPECT_EQ(editor->text(), QString::fromUtf8(c.shown));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(c.stored));
    EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("int64"));
    ASSERT_EQ(w->undoStack->count(), 1);
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(qint64(-5000000000LL)));
}

INSTANTIATE_TEST_SUITE_P(Typed, IntegerCellTyping,
                         ::testing::Values(IntTyping{"C", "3000000000", "3000000000", 3000000000LL},
                                           IntTyping{"C", "-5000000001", "-5000000001", -5000000001LL},
                                           IntTyping{"C", "9223372036854775807", "9223372036854775807", INT64_MAX},
                                           IntTyping{"C", "-9223372036854775808", "-9223372036854775808", INT64_MIN},
                                           IntTyping{"C", "92233720368547758070", "9223372036854775807", INT64_MAX},
                                           IntTyping{"C", "\xe2\x88\x92" "7", "7", 7},
                                           IntTyping{"en_US", "+12", "+12", 12},
                                           IntTyping{"ar_EG", "\xd9\xa3\xd9\xa4" "5", "5", 5},
                                           IntTyping{"fa_IR", "\xdb\xb3\xdb\xb4" "6", "6", 6},
                                           IntTyping{"de_DE", "1.000", "1000", 1000}));

// A text longer than a line edit's default limit of 32767 characters opens whole in its
// editor, and committing it unchanged (Return, or leaving the cell) keeps it whole: a data
// cell, a column name and a unit. They were written back cut to 32767 characters.
struct LongTextCell {
    int header;   // -1 a data cell, else the header table row
    bool byReturn;
};

class LongTextEdit : public ::testing::TestWithParam<LongTextCell> {};

TEST_P(LongTextEdit, KeepsTheWholeText)
{
    const LongTextCell c = GetParam();
    QString text(100000, u'G');
    text += QStringLiteral("end");
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    cols.emplace_back(frame::Scalar("T"), frame::ColumnInput(frame::Column::object({frame::Scalar(text), frame::Scalar("b")})));
    cols.emplace_back(frame::Scalar("U"), frame::ColumnInput(std::vector<double>{1.0, 2.0}));
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
    frame::DataFrame ht = book->at(QStringLiteral("S")).htinfo();
    ht.setIat(0, 0, frame::Scalar(text + QStringLiteral("name")));
    ht.setIat(2, 0, frame::Scalar(text + QStringLiteral("unit")));
    TableWindow w(book);
    const auto read = [&] {
        const VlmArray &sheet = w.book->viewdf();
        return c.header < 0 ? sheet.data().iat(0, 0).toText() : c.header == 0 ? sheet.names()[0] : sheet.units()[0];
    };
    const QString before = read();
    QAbstractItemView *view = c.header < 0 ? static_cast<QAbstractItemView *>(w->tb) : w->htview;
    const QModelIndex index = view->model()->index(std::max(c.header, 0), 0);
    view->setCurrentIndex(index);
    view->edit(index);
    QApplication::processEvents();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->text() == before) << editor->text().size() << " of " << before.size() << " characters";
    if (c.byReturn)
        QTest::keyClick(editor, Qt::Key_Return);
    else
        w->sheetlistview->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    EXPECT_TRUE(read() == before) << read().size() << " of " << before.size() << " characters";
}

INSTANTIATE_TEST_SUITE_P(Cells, LongTextEdit,
                         ::testing::Values(LongTextCell{-1, true}, LongTextCell{-1, false}, LongTextCell{0, true},
                                           LongTextCell{1, true}, LongTextCell{1, false}));

// A float typed with a trailing point reads as that number, committed with Return or by
// clicking another cell; it was left unfinished, so Return kept the editor open and
// leaving the cell dropped the value.
TEST(TableWindow, FloatWithATrailingPointIsStoredOnReturnAndOnLeavingTheCell)
{
    for (const bool byReturn : {true, false}) {
        TableWindow w(bookOf({QStringLiteral("A")}));
        const QModelIndex index = w->tbmodel->index(1, 0);
        w->tb->edit(index);
        QApplication::processEvents();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12."));
        if (byReturn)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::mouseClick(w->tb->viewport(), Qt::LeftButton, {}, w->tb->visualRect(w->tbmodel->index(2, 1)).center());
        QApplication::processEvents();
        EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << byReturn;
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 1, 0), 12.0) << byReturn;
        EXPECT_EQ(index.data().toString(), QStringLiteral("12.0000")) << byReturn;
        ASSERT_EQ(w->undoStack->count(), 1) << byReturn;
        w->undoStack->undo();
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 1, 0), 10.0);
    }
}

// What is typed into a float cell reads with a point before the decimals whatever the
// system's locale: under a German one "1.5" was stored as 1 (the C library's reading
// stopped at the point).
TEST(TableWindow, FloatCellReadsAPointWhateverTheSystemLocale)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray locpath = qgetenv("LOCPATH");
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_NUMERIC, "C");
        if (locpath.isNull()) qunsetenv("LOCPATH"); else qputenv("LOCPATH", locpath);
    });
    const std::optional<QString> locale = test::commaDecimalLocale(folder.path());
    if (!locale) GTEST_SKIP() << "no locale with a decimal comma";
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    struct Case {
        const char *typed;
        double stored;
    };
    for (const Case c : {Case{"1.5", 1.5}, Case{"-2.25e3", -2250.0}, Case{"0.1", 0.1}, Case{"12.", 12.0}, Case{".5e-2", 0.005},
                         Case{"1.5e400", INFINITY}}) {
        TableWindow w(bookOf({QStringLiteral("A")}));
        typeInto(w->tb, w->tbmodel->index(1, 0), QString::fromLatin1(c.typed));
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 1, 0), c.stored) << c.typed << " in " << locale->toStdString();
    }
}

TEST(TableWindow, ValueOfAWiderTypeReplacesTheColumnAndUndoPutsItBack)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const frame::ColumnPtr before = w.book->viewdf().data().columnAt(0);
    w->edittablevalue(CellEdit{0.0, frame::Scalar("text"), 0, 0, QStringLiteral("data")});
    EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar("text"));
    EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("object"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().data().columnAt(0), before);
    EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("float64"));
}

// A date cell opens in the text editor; what is committed there is read as a date, as a
// datetime column takes a text, so the column stays a datetime column: a date in another
// form, the unchanged text, "nan" or nothing (NaT). Only a text that is no date makes the
// column an object column. Committing the unchanged text turned the column into texts.
TEST(TableWindow, DateCellEditsKeepTheDatetimeColumn)
{
    const std::int64_t day = 86400LL * 1000000000LL;
    struct Case {
        QString typed;
        frame::Scalar stored;
        QString type;
    };
    const Case cases[] = {
        {QString(), frame::Scalar::timestamp(18262 * day), QStringLiteral("datetime64[ns]")},   // unchanged
        {QStringLiteral("2020-01-05"), frame::Scalar::timestamp(18266 * day), QStringLiteral("datetime64[ns]")},
        {QStringLiteral("01/05/2020 10:30"), frame::Scalar::timestamp(18266 * day + 37800LL * 1000000000LL), QStringLiteral("datetime64[ns]")},
        {QStringLiteral("nan"), frame::Scalar::nat(), QStringLiteral("datetime64[ns]")},
        {QStringLiteral("\\clear"), frame::Scalar::nat(), QStringLiteral("datetime64[ns]")},
        {QStringLiteral("soon"), frame::Scalar("soon"), QStringLiteral("object")},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        cols.emplace_back(frame::Scalar("D"), frame::ColumnInput(frame::Column::datetime(std::vector<std::int64_t>{18262 * day, 18263 * day})));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
        TableWindow w(book);
        const frame::ColumnPtr before = w.book->viewdf().data().columnAt(0);
        const QModelIndex index = w->tbmodel->index(0, 0);
        if (c.typed.isEmpty() || c.typed == u"\\clear") {
            w->tb->edit(index);
            QApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), QStringLiteral("2020-01-01 00:00:00"));
            if (!c.typed.isEmpty()) editor->clear();
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        } else {
            typeInto(w->tb, index, c.typed);
        }
        const VlmArray &sheet = w.book->viewdf();
        EXPECT_EQ(sheet.data().columnAt(0)->dtypeName().toStdString(), c.type.toStdString()) << c.typed.toStdString();
        EXPECT_EQ(sheet.dtypes()[0].toStdString(), c.type.toStdString()) << c.typed.toStdString();
        EXPECT_EQ(sheet.data().iat(0, 0).repr().toStdString(), c.stored.repr().toStdString()) << c.typed.toStdString();
        EXPECT_EQ(sheet.data().iat(1, 0), frame::Scalar::timestamp(18263 * day));
        ASSERT_EQ(w->undoStack->count(), 1) << c.typed.toStdString();
        w->undoStack->undo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar::timestamp(18262 * day));
        EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("datetime64[ns]"));
        if (c.type == u"object") {
            EXPECT_EQ(w.book->viewdf().data().columnAt(0), before);
        }
        w->undoStack->redo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0).repr().toStdString(), c.stored.repr().toStdString()) << c.typed.toStdString();
    }
}

// A float32 cell edits as text too (its type has no editor of its own): what is committed
// into a float32 column is read as a number, the float32 nearest it, so the column stays
// a float32 column and an unchanged commit stores the very value. It was stored as the
// text, and Return on a cell left as it was made the column an object column, its other
// numbers then shown by the texts of the doubles they widen to.
TEST(TableWindow, Float32CellEditsKeepTheFloat32Column)
{
    struct Case {
        QString typed;   // empty: committed as it opened; "\\clear": emptied
        frame::Scalar stored;
        QString type;
    };
    const Case cases[] = {
        {QString(), frame::Scalar(double(0.1f)), QStringLiteral("float32")},   // unchanged
        {QStringLiteral("0.25"), frame::Scalar(0.25), QStringLiteral("float32")},
        {QStringLiteral("-1.5e-3"), frame::Scalar(double(-1.5e-3f)), QStringLiteral("float32")},
        {QStringLiteral("nan"), frame::Scalar::nan(), QStringLiteral("float32")},
        {QStringLiteral("-inf"), frame::Scalar(-INFINITY), QStringLiteral("float32")},
        {QStringLiteral("\\clear"), frame::Scalar::nan(), QStringLiteral("float32")},
        // Beyond the float32 range: kept as typed, the column widens to float64.
        {QStringLiteral("1e39"), frame::Scalar(1e39), QStringLiteral("float64")},
        {QStringLiteral("soon"), frame::Scalar("soon"), QStringLiteral("object")},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        cols.emplace_back(frame::Scalar("F"), frame::ColumnInput(frame::Column::float32(std::vector<float>{0.1f, 1e20f})));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(cols)));
        TableWindow w(book);
        const frame::ColumnPtr before = w.book->viewdf().data().columnAt(0);
        const QModelIndex index = w->tbmodel->index(0, 0);
        if (c.typed.isEmpty() || c.typed == u"\\clear") {
            w->tb->edit(index);
            QApplication::processEvents();
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), QStringLiteral("0.1"));
            if (!c.typed.isEmpty()) editor->clear();
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        } else {
            typeInto(w->tb, index, c.typed);
        }
        const std::string what = c.typed.toStdString();
        const VlmArray &sheet = w.book->viewdf();
        EXPECT_EQ(sheet.data().columnAt(0)->dtypeName().toStdString(), c.type.toStdString()) << what;
        EXPECT_EQ(sheet.dtypes()[0].toStdString(), c.type.toStdString()) << what;
        EXPECT_EQ(sheet.data().iat(0, 0).repr().toStdString(), c.stored.repr().toStdString()) << what;
        EXPECT_EQ(sheet.data().iat(1, 0), frame::Scalar(double(1e20f))) << what;
        if (c.type == u"float32") {
            EXPECT_EQ(w->tbmodel->index(1, 0).data().toString(), QStringLiteral("1e+20")) << what;
        }
        ASSERT_EQ(w->undoStack->count(), 1) << what;
        w->undoStack->undo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0), frame::Scalar(double(0.1f))) << what;
        EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("float32")) << what;
        if (c.type != u"float32") {
            EXPECT_EQ(w.book->viewdf().data().columnAt(0), before) << what;
        }
        w->undoStack->redo();
        EXPECT_EQ(w.book->viewdf().data().iat(0, 0).repr().toStdString(), c.stored.repr().toStdString()) << what;
    }
}

TEST(TableWindow, HeaderCellsEditWithUndoAndRefusalsAreLogged)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const QStringList names = w.book->viewdf().names();
    typeInto(w->htview, w->htview->htmodel->index(0, 0), QStringLiteral("current"));
    EXPECT_EQ(w.book->viewdf().names()[0], QStringLiteral("current"));
    EXPECT_EQ(w->htview->htmodel->data(w->htview->htmodel->index(0, 0)).toString(), QStringLiteral("current"));
    typeInto(w->htview, w->htview->htmodel->index(1, 2), QStringLiteral("pA"));
    EXPECT_EQ(w.book->viewdf().units()[2], QStringLiteral("pA"));
    EXPECT_EQ(w->undoStack->count(), 2);

    // Another column's name and a reserved character are refused: each is a warning in
    // the log, and no box is shown.
    const test::LogCapture log;
    typeInto(w->htview, w->htview->htmodel->index(0, 1), QStringLiteral("current"));
    typeInto(w->htview, w->htview->htmodel->index(1, 1), QStringLiteral("n,A"));
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("This name is already existed")));
    EXPECT_TRUE(log.contains(QStringLiteral("',' or '+' is Internally reserved symbols of Unit and name!")));
    EXPECT_EQ(w.book->viewdf().names()[1], names[1]);
    EXPECT_EQ(w->undoStack->count(), 2);

    w->undoStack->undo();
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().names(), names);
    EXPECT_EQ(w.book->viewdf().units()[2], QString());
}

TEST(TableWindow, TypeRowChangesTheColumnTypeWithoutCopyingTheOthers)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const frame::ColumnPtr untouched = w.book->viewdf().data().columnAt(1);
    w->updatetype(0, QStringLiteral("float64"), QStringLiteral("int64"));
    EXPECT_EQ(w.book->viewdf().data().columnAt(0)->dtypeName(), QStringLiteral("int64"));
    EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("int64"));
    EXPECT_EQ(w.book->viewdf().data().columnAt(1), untouched);
    w->undoStack->undo();
    EXPECT_EQ(w.book->viewdf().dtypes()[0], QStringLiteral("float64"));
    EXPECT_EQ(w.book->viewdf().data().columnAt(1), untouched);
}

// The Type row's choice box offers six type names; a float32 column opens it on "object",
// and committing the box so converts the column to object, one step that undo takes back.
// A float64 column's box committed unchanged takes no step.
TEST(TableWindow, TypeRowOpensOnObjectForATypeItDoesNotOffer)
{
    for (const bool float32 : {true, false}) {
        SCOPED_TRACE(float32);
        TableWindow w(bookOf({QStringLiteral("A")}));
        if (float32) {
            w->htview->selectionModel()->select(w->htview->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Columns);
            w->settypeas(QStringLiteral("float32"));
        }
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.panel.get()));
        const QString before = w.book->viewdf().dtypes()[0];
        const int steps = w->undoStack->count();
        const QModelIndex cell = w->htview->model()->index(2, 0);
        w->htview->setCurrentIndex(cell);
        w->htview->edit(cell);
        QApplication::processEvents();
        auto *box = w->htview->viewport()->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr) << "no type box opened";
        EXPECT_EQ(box->currentText(), float32 ? QStringLiteral("object") : QStringLiteral("float64"));
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(w.book->viewdf().dtypes()[0], float32 ? QStringLiteral("object") : before);
        EXPECT_EQ(w->undoStack->count(), steps + (float32 ? 1 : 0));
        if (float32) {
            w->undoStack->undo();
            EXPECT_EQ(w.book->viewdf().dtypes()[0], before);
        }
    }
}

// A type change of a long column, chosen in the header table's Type row or by "Set Type
// As" over selected columns, is made on a worker under a progress dialog (a column of
// 10^7 numbers took 13 s to become a category column with the window frozen); the
// columns are those the sheet's own conversion gives, Cancel and Escape leave the sheet
// and the undo steps as they were, and a short sheet shows no dialog.
struct LongTypeCase {
    const char *name;
    bool typeRow;          // the Type row's choice box, else "Set Type As" over columns 0 and 2
    const char *newtype;
    bool cancels;          // cancelled as well (a conversion long enough to be caught under way)
};

class LongTypeChange : public ::testing::TestWithParam<LongTypeCase> {};

TEST_P(LongTypeChange, RunsUnderAProgressDialogThatCancels)
{
    const LongTypeCase c = GetParam();
    const QString newtype = QString::fromLatin1(c.newtype);
    const std::vector<int> columns = c.typeRow ? std::vector<int>{1} : std::vector<int>{0, 2};
    for (const qint64 rows : {qint64(1) << 20, qint64(1000)}) {
        const bool large = rows >= (qint64(1) << 20);
        TableWindow w(bookOf({QStringLiteral("A")}, rows));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.panel.get()));
        VlmArray &sheet = w.book->at(QStringLiteral("A"));
        VlmArray expected = sheet.deepcopy();
        for (int col : columns) ASSERT_TRUE(expected.updatetype(expected.mapindextocol(col), newtype).ok);
        std::vector<frame::ColumnPtr> before;
        for (qint64 j = 0; j < sheet.data().cols(); ++j) before.push_back(sheet.data().columnAt(j));
        const auto change = [&] {
            if (c.typeRow) {
                const QModelIndex cell = w->htview->model()->index(2, columns.front());
                w->htview->setCurrentIndex(cell);
                w->htview->edit(cell);
                QApplication::processEvents();
                auto *box = w->htview->viewport()->findChild<QComboBox *>();
                ASSERT_NE(box, nullptr) << "no type box opened";
                box->setCurrentText(newtype);
                QTest::keyClick(box, Qt::Key_Return);
                QApplication::processEvents();
            } else {
                w->htview->clearSelection();
                for (int col : columns) w->htview->selectionModel()->select(w->htview->model()->index(0, col), QItemSelectionModel::Select | QItemSelectionModel::Columns);
                w->settypeas(newtype);
            }
        };
        test::ShowSpy spy(QStringLiteral("typeProgress"));
        qApp->installEventFilter(&spy);
        change();
        qApp->removeEventFilter(&spy);
        EXPECT_EQ(spy.shown, large) << rows;
        ASSERT_EQ(w->undoStack->count(), 1) << rows;
        for (qint64 j = 0; j < sheet.data().cols(); ++j) {
            EXPECT_TRUE(sheet.data().columnAt(j)->equals(*expected.data().columnAt(j))) << rows << " column " << j;
            EXPECT_EQ(sheet.dtypes()[j], expected.dtypes()[j]) << rows << " column " << j;
        }
        w->undoStack->undo();
        for (qint64 j = 0; j < sheet.data().cols(); ++j) EXPECT_EQ(sheet.data().columnAt(j), before[size_t(j)]) << j;
        // A redo converts again, a long column on a worker under the dialog as at first
        // (it converted on the window's thread, the window frozen without a word).
        test::ShowSpy again(QStringLiteral("typeProgress"));
        qApp->installEventFilter(&again);
        w->undoStack->redo();
        qApp->removeEventFilter(&again);
        EXPECT_EQ(again.shown, large) << rows;
        for (int col : columns) EXPECT_TRUE(sheet.data().columnAt(col)->equals(*expected.data().columnAt(col))) << col;
        EXPECT_TRUE(w.dialogs->warnings.empty());
        if (!large || !c.cancels) continue;

        w->undoStack->undo();
        const std::function<void(QProgressDialog *)> cancels[] = {
            [](QProgressDialog *d) { QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton); },
            [](QProgressDialog *d) { QTest::keyClick(d, Qt::Key_Escape); },
        };
        for (const auto &cancel : cancels) {
            test::whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QStringLiteral("typeProgress"));
                cancel(d);
            });
            change();
            for (qint64 j = 0; j < sheet.data().cols(); ++j) EXPECT_EQ(sheet.data().columnAt(j), before[size_t(j)]) << j;
            EXPECT_EQ(sheet.dtypes(), QStringList(3, QStringLiteral("float64")));
            // The undone step is still there to redo: the cancelled one took nothing away.
            EXPECT_EQ(w->undoStack->count(), 1);
            EXPECT_EQ(w->undoStack->index(), 0);
        }
        // A cancelled redo changes nothing and leaves the step to redo.
        for (const auto &cancel : cancels) {
            test::whenModal([&](QWidget *progress) {
                auto *d = qobject_cast<QProgressDialog *>(progress);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->objectName(), QStringLiteral("typeProgress"));
                cancel(d);
            });
            w->undoStack->redo();
            QApplication::processEvents();
            for (qint64 j = 0; j < sheet.data().cols(); ++j) EXPECT_EQ(sheet.data().columnAt(j), before[size_t(j)]) << j;
            EXPECT_EQ(sheet.dtypes(), QStringList(3, QStringLiteral("float64")));
            EXPECT_EQ(w->undoStack->count(), 1);
            EXPECT_EQ(w->undoStack->index(), 0);
            EXPECT_TRUE(w->redoAction->isEnabled());
        }
        w->undoStack->redo();
        for (int col : columns) EXPECT_TRUE(sheet.data().columnAt(col)->equals(*expected.data().columnAt(col))) << col;
        EXPECT_EQ(w->undoStack->index(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, LongTypeChange,
                         ::testing::Values(LongTypeCase{"typeRowInt", true, "int64", false},
                                           LongTypeCase{"typeRowCategory", true, "category", true},
                                           LongTypeCase{"setTypeAsBool", false, "bool", false},
                                           LongTypeCase{"setTypeAsObject", false, "object", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TableWindow, SheetTabRenamesInPlaceWithUndo)
{
    TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    MyListview *tabs = w->sheetlistview;
    typeInto(tabs, tabs->listmodel->index(1), QStringLiteral("Renamed"));
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("Renamed"), QStringLiteral("C")}));
    EXPECT_EQ(w.book->at(QStringLiteral("Renamed")).sheetname(), QStringLiteral("Renamed"));
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo sheet rename"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("B"));

    // The editor takes no space or slash; a name that reaches the model otherwise is
    // refused, logged (no box) and makes no undo step.
    typeInto(tabs, tabs->listmodel->index(1), QStringLiteral("my/sheet x"));
    EXPECT_EQ(w.book->datalist()[1], QStringLiteral("mysheetx"));
    w->undoStack->undo();
    EXPECT_FALSE(tabs->listmodel->setData(tabs->listmodel->index(1), QStringLiteral("my sheet")));
    EXPECT_TRUE(w.dialogs->warnings.empty());
    EXPECT_EQ(w.book->datalist()[1], QStringLiteral("B"));
}

TEST(TableWindow, RefusedRenameLeavesNoUndoStep)
{
    auto book = bookOf({QStringLiteral("A")});
    VlmArray result = numberSheet(3, 2);
    result.attrinfo().insert(QStringLiteral("model"), QStringLiteral("adept"));
    book->addsheet(QStringLiteral("result"), std::move(result));
    TableWindow w(book);
    w->editsheetname(QStringLiteral("result"), QStringLiteral("other"));
    EXPECT_EQ(w->undoStack->count(), 0);
    EXPECT_TRUE(w.book->contains(QStringLiteral("result")));
    EXPECT_TRUE(w.dialogs->warnings.empty());
}

// A step that fails, taken through the window's own entrance: no box is shown, no undo
// step is left (undo still names the last good one) and every sheet is as it was. Why
// it failed goes to the error output as a warning of the log with the step's undo text;
// a concatenation or merge prints it alone on standard output, with no log line; a step
// that fails before its command is pushed writes it to the error stream.
TEST(TableWindow, AFailedStepShowsNoBoxAndWritesWhyToTheErrorOutput)
{
    const auto withResult = [] {
        auto book = bookOf({QStringLiteral("A")});
        VlmArray result = numberSheet(3, 2);
        result.attrinfo().insert(QStringLiteral("model"), QStringLiteral("adept"));
        book->addsheet(QStringLiteral("result"), std::move(result));
        return book;
    };
    const auto withText = [] {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
        columns.emplace_back(frame::Scalar("A"), frame::ColumnInput(QStringList{"ab", "cb"}));
        columns.emplace_back(frame::Scalar("B"), frame::ColumnInput(std::vector<double>{1, 11}));
        auto book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("S"), VlmArray(frame::DataFrame::fromColumns(columns)));
        book->updateViewsheet(QStringLiteral("S"));
        return book;
    };
    const auto trigger = [](TableWindow &w, const char *action) {
        w->actioncontainer.value(QString::fromLatin1(action))->trigger();
    };
    const auto selectColumns = [](TableWindow &w, std::initializer_list<int> cols) {
        for (int col : cols)
            w->htview->selectionModel()->select(w->htview->htmodel->index(0, col),
                                                QItemSelectionModel::Select | QItemSelectionModel::Columns);
    };
    // Where the reason is written.
    enum class To { Log, Stdout, Stderr };
    const struct Case {
        const char *name;
        std::function<std::shared_ptr<VlmTbModel>()> book;
        std::function<void(TableWindow &)> step;
        const char *undoText, *reason;
        To to = To::Log;
    } cases[] = {
        {"a query the grammar refuses", [] { return bookOf({QStringLiteral("Sheet1")}); },
         [&](TableWindow &w) {
             test::acceptExpression(QStringLiteral("A >"));
             trigger(w, "actiondatalookup");
         },
         "Date query", "A >"},
        {"an expression that cannot be evaluated", [] { return bookOf({QStringLiteral("Sheet1")}); },
         [&](TableWindow &w) {
             test::acceptExpression(QStringLiteral("nosuch * 2 +"));
             trigger(w, "actionEval");
         },
         "Data Eval", "nosuch * 2 +"},
        {"a merge with a sheet that is not there", [] { return bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}); },
         [](TableWindow &w) {
             Record bad{{"left", Value("Sheet1")}, {"right", Value("Nowhere")}, {"colindex", Value("Header")}};
             w->pushCommand(new Mergecommand(w.panel.get(), bad));
         },
         "Merge", "Nowhere", To::Stdout},
        {"a concatenation of a sheet that is not there", [] { return bookOf({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}); },
         [](TableWindow &w) {
             Record bad{{"sheetlist", List{Value("Sheet1"), Value("Nowhere")}}, {"axis", Value(0)},
                        {"join", Value("outer")}, {"ignore_index", Value(false)}, {"keys", Value()},
                        {"colindex", Value("Header")}};
             w->pushCommand(new Concatcommand(w.panel.get(), bad));
         },
         "Concat", "Nowhere", To::Stdout},
        {"a time sum with no sheet shown", [] { return std::make_shared<VlmTbModel>(); },
         [&](TableWindow &w) {
             test::whenModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
             trigger(w, "actiontimesum");
         },
         "timesum", "No sheet is shown.", To::Stderr},
        {"a sheet dragged in that cannot be fetched", [] { return bookOf({QStringLiteral("Sheet1")}); },
         [](TableWindow &w) {
             w->getpj = [](const ItemPath &) -> VlmArray & { throw KeyError(QStringLiteral("'Gone'")); };
             w->dragdropsheet(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("T2"),
                                       QStringLiteral("Gone")});
         },
         "", "could not be copied", To::Stderr},
        {"a rename of an analysis's result sheet", withResult,
         [](TableWindow &w) { w->editsheetname(QStringLiteral("result"), QStringLiteral("other")); },
         "sheet rename", "keeps its name"},
        {"a normalisation of a text column", withText,
         [&](TableWindow &w) {
             selectColumns(w, {0, 1});
             test::whenModal([](QWidget *dialog) {
                 QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
             });
             trigger(w, "actionstandard");
         },
         "Normalization", "column A holds no numbers"},
        {"an empty sheet of more cells than a generated one may hold", [] { return bookOf({QStringLiteral("Sheet1")}); },
         [](TableWindow &w) {
             w.dialogs->generated.push_back(GenerateParm{QStringLiteral("empty"), 10, 1000000000, std::nullopt});
             w->generatesheet();
         },
         "", "1000000000 rows x 10 columns is too large", To::Stderr},
        {"a copy with no sheet shown", [] { return std::make_shared<VlmTbModel>(); },
         [](TableWindow &w) { w->copysheet(); }, "copy sheet", "No sheet is shown."},
    };
    const auto sheets = [](VlmTbModel &book) {
        QStringList text;
        for (const QString &name : book.datalist())
            text << name + u':' + QString::fromUtf8(book.at(name).data().to_csv(frame::CsvOptions()));
        return text;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableWindow w(c.book());
        if (const std::optional<QString> shown = w.book->currentdataindex) {
            w->addsheet();   // a good step before the failed one
            w->sheetlistview->setviewsheet(*shown);
        }
        const QStringList before = sheets(*w.book);
        const int steps = w->undoStack->count();
        const QString undo = w->undoAction->text();
        const test::LogCapture log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.step(w);
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(w.dialogs->warnings.empty()) << w.dialogs->warnings.front().toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(w->undoStack->count(), steps);
        EXPECT_EQ(w->undoAction->text(), undo);
        EXPECT_EQ(sheets(*w.book), before);
        const QString reason = QString::fromUtf8(c.reason);
        const QStringList failedLines = log.lines().filter(QStringLiteral(" failed:"));
        if (c.to == To::Log) {
            const QStringList lines = failedLines.filter(QStringLiteral("%1 failed:").arg(QString::fromLatin1(c.undoText)));
            EXPECT_EQ(lines.size(), 1) << log.lines().join(u'\n').toStdString();
            EXPECT_TRUE(lines.join(u'\n').contains(reason)) << lines.join(u'\n').toStdString();
        } else {
            // Not a line of the log: only the reason, on its own stream.
            EXPECT_TRUE(failedLines.isEmpty()) << failedLines.join(u'\n').toStdString();
            const QString &printed = c.to == To::Stdout ? out : err;
            EXPECT_TRUE(printed.contains(reason)) << "stdout: " << out.toStdString() << "\nstderr: " << err.toStdString();
            EXPECT_FALSE((c.to == To::Stdout ? err : out).contains(reason));
        }
    }
}

TEST(TableWindow, SheetDraggedIntoAnotherWindowIsCopiedEvenWithCommasInNames)
{
    auto source = bookOf({QStringLiteral("A"), QStringLiteral("B")});
    TableWindow from(source, QStringLiteral("T,1"));
    TableWindow to(bookOf({QStringLiteral("X")}), QStringLiteral("T2"));
    std::vector<ItemPath> asked;
    to->getpj = [&](const ItemPath &path) -> VlmArray & {
        asked.push_back(path);
        return source->at(*path.sheet);
    };
    from->sheetlistview->setselect(1);
    std::unique_ptr<QMimeData> mime(from->sheetlistview->dragData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), QStringLiteral("Folder1,Table,T,1,B"));

    // A drop from the strip itself or from another widget does nothing.
    to->sheetlistview->takeDrop(mime.get(), to->sheetlistview);
    to->sheetlistview->takeDrop(mime.get(), to->tb);
    EXPECT_TRUE(asked.empty());

    to->sheetlistview->takeDrop(mime.get(), from->sheetlistview);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].item, QStringLiteral("T,1"));
    EXPECT_EQ(to.book->datalist(), (QStringList{QStringLiteral("X"), QStringLiteral("B")}));
    EXPECT_EQ(*to.book->currentdataindex, QStringLiteral("B"));
    // A copy: editing it leaves the source as it was.
    to.book->at(QStringLiteral("B")).data().setIat(0, 0, 99.0);
    EXPECT_EQ(source->at(QStringLiteral("B")).data().iat(0, 0).toDouble(), 0.0);
    to->undoStack->undo();
    EXPECT_EQ(to.book->datalist(), QStringList{QStringLiteral("X")});
    to->undoStack->redo();
    EXPECT_EQ(to.book->at(QStringLiteral("B")).data().iat(0, 0).toDouble(), 99.0);
}

TEST(TableWindow, PagesThroughALongSheet)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1234));
    QScrollBar *bar = w->verticalScrollBar;
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(w->tbmodel->page(), 1);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(w->tbmodel->page(), 1);
    bar->setValue(0);
    EXPECT_EQ(w->tbmodel->page(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    QTest::mouseClick(w->tb->floating_button_down, Qt::LeftButton);
    EXPECT_EQ(w->tbmodel->page(), 2);
    EXPECT_EQ(w->tbmodel->rowCount(), 234);
    EXPECT_EQ(w->tbmodel->headerData(233, Qt::Vertical).toString(), QStringLiteral("1233"));
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::mouseClick(w->tb->floating_button_up, Qt::LeftButton);
    EXPECT_EQ(w->tbmodel->page(), 0);

    // Choosing another sheet shows it from its first page.
    w.book->addsheet(QStringLiteral("B"), numberSheet(10, 2));
    w->reset();
    w->scrolltobottom();
    w->sheetlistview->setviewsheet(QStringLiteral("B"));
    EXPECT_EQ(w->tbmodel->page(), 0);
    EXPECT_EQ(w->tabtool->sheetinfolabel->text(), QStringLiteral("Rows: 10, Columns:2"));
}

// A last page of a few rows fits in the view and has nothing to scroll: the jump to the
// last row shows it and stays there, also once the view has laid itself out.
TEST(TableWindow, JumpToTheLastRowShowsAShortLastPage)
{
    struct Case {
        qint64 rows;
        int page, pageRows;
    };
    for (const Case c : {Case{501, 1, 1}, Case{1001, 2, 1}, Case{1010, 2, 10}, Case{1234, 2, 234}, Case{1500, 2, 500}}) {
        TableWindow w(bookOf({QStringLiteral("A")}, c.rows));
        QScrollBar *bar = w->verticalScrollBar;
        bar->setValue(bar->maximum());   // page 1 from its top, where it has one
        QApplication::processEvents();
        QTest::mouseClick(w->tb->floating_button_down, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(w->tbmodel->page(), c.page) << c.rows;
        EXPECT_EQ(w->tbmodel->rowCount(), c.pageRows) << c.rows;
        EXPECT_EQ(w->tbmodel->headerData(c.pageRows - 1, Qt::Vertical).toString(), QString::number(c.rows - 1)) << c.rows;
        EXPECT_EQ(bar->value(), bar->maximum()) << c.rows;
        const QModelIndex last = w->tbmodel->index(c.pageRows - 1, 0);
        EXPECT_TRUE(w->tb->viewport()->rect().intersects(w->tb->visualRect(last))) << c.rows;
    }
}

namespace {

// One notch of the mouse wheel over the cells (down for a negative delta).
void wheelOver(QAbstractScrollArea *view, int delta)
{
    const QPointF at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
}

} // namespace

// A page turn keeps the cell cursor on the page shown, so the keys move on from it; they
// took the first row of the page (and with it the bar to the top, turning back a page).
TEST(TableWindow, KeysMoveOnFromTheCellCursorAfterAPageTurn)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1234));
    QScrollBar *bar = w->verticalScrollBar;
    w->tb->setFocus();
    w->tb->setCurrentIndex(w->tbmodel->index(3, 1));

    // Wheeled past the bottom of the first page: the next page from its top.
    bar->setValue(bar->maximum() - 1);
    wheelOver(w->tb, -120);
    QApplication::processEvents();
    ASSERT_EQ(w->tbmodel->page(), 1);
    ASSERT_EQ(bar->value(), 0);
    EXPECT_EQ(w->tb->currentIndex(), w->tbmodel->index(0, 1));

    struct Step {
        Qt::Key key;
        int page, row;
    };
    for (const Step s : {Step{Qt::Key_Down, 1, 1}, Step{Qt::Key_Down, 1, 2}, Step{Qt::Key_Right, 1, 2},
                         Step{Qt::Key_Up, 1, 1}, Step{Qt::Key_Up, 1, 0}}) {
        QTest::keyClick(w->tb, s.key);
        QApplication::processEvents();
        EXPECT_EQ(w->tbmodel->page(), s.page) << s.key;
        EXPECT_EQ(w->tb->currentIndex().row(), s.row) << s.key;
    }
    // The cursor on the first row at the top: the bar stood at 0 and the page is turned
    // back at its next move; the cursor keeps to the rows shown, the last of the page before.
    bar->setValue(1);
    bar->setValue(0);
    ASSERT_EQ(w->tbmodel->page(), 0);
    EXPECT_EQ(w->tb->currentIndex(), w->tbmodel->index(499, 2));
    for (const Step s : {Step{Qt::Key_Up, 0, 498}, Step{Qt::Key_PageUp, 0, -1}}) {
        QTest::keyClick(w->tb, s.key);
        QApplication::processEvents();
        EXPECT_EQ(w->tbmodel->page(), s.page) << s.key;
        if (s.row >= 0) EXPECT_EQ(w->tb->currentIndex().row(), s.row) << s.key;
        else EXPECT_GT(w->tb->currentIndex().row(), 400) << s.key;
        EXPECT_TRUE(w->tb->viewport()->rect().intersects(w->tb->visualRect(w->tb->currentIndex()))) << s.key;
    }

    // Page Down to the bottom of the page turns to the next one, and the keys go on there.
    for (int i = 0; i < 40 && w->tbmodel->page() == 0; ++i) QTest::keyClick(w->tb, Qt::Key_PageDown);
    ASSERT_EQ(w->tbmodel->page(), 1);
    EXPECT_EQ(w->tb->currentIndex().row(), 0);
    QTest::keyClick(w->tb, Qt::Key_Down);
    EXPECT_EQ(w->tbmodel->page(), 1);
    EXPECT_EQ(w->tb->currentIndex().row(), 1);

    // After the jump to the last row the keys go on from it, and after the jump to the
    // first row from that.
    QTest::mouseClick(w->tb->floating_button_down, Qt::LeftButton);
    w->tb->setFocus();
    QTest::keyClick(w->tb, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(w->tbmodel->page(), 2);
    EXPECT_EQ(w->tb->currentIndex().row(), 232);
    QTest::mouseClick(w->tb->floating_button_up, Qt::LeftButton);
    w->tb->setFocus();
    QTest::keyClick(w->tb, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(w->tbmodel->page(), 0);
    EXPECT_EQ(w->tb->currentIndex().row(), 1);
}

// The arrow and page keys go on over the page before from the first row of a page and
// over the next from its last row; the bar alone could not take them there from a page
// shown from its top.
TEST(TableWindow, KeysGoOnOverThePagesBeforeAndAfter)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 1234));
    QScrollBar *bar = w->verticalScrollBar;
    w->tb->setFocus();
    QTest::keyClick(w->tb, Qt::Key_Up);   // the first row of the first page: nowhere to go
    EXPECT_EQ(w->tbmodel->page(), 0);
    bar->setValue(bar->maximum());
    ASSERT_EQ(w->tbmodel->page(), 1);
    w->tb->setCurrentIndex(w->tbmodel->index(1, 2));

    struct Step {
        Qt::Key key;
        int page, row;
    };
    for (const Step s : {Step{Qt::Key_Up, 1, 0}, Step{Qt::Key_Up, 0, 499}, Step{Qt::Key_Down, 1, 0},
                         Step{Qt::Key_Down, 1, 1}, Step{Qt::Key_Up, 1, 0}, Step{Qt::Key_PageUp, 0, 499},
                         Step{Qt::Key_PageDown, 1, 0}, Step{Qt::Key_Up, 0, 499}, Step{Qt::Key_Up, 0, 498}}) {
        QTest::keyClick(w->tb, s.key);
        QApplication::processEvents();
        EXPECT_EQ(w->tbmodel->page(), s.page) << s.key;
        EXPECT_EQ(w->tb->currentIndex(), w->tbmodel->index(s.row, 2)) << s.key;
        EXPECT_TRUE(w->tb->viewport()->rect().contains(w->tb->visualRect(w->tb->currentIndex()))) << s.key;
        EXPECT_EQ(w->tb->selectionModel()->selectedIndexes(), QModelIndexList{w->tb->currentIndex()}) << s.key;
    }
    // The last row of the last page: nowhere to go.
    QTest::mouseClick(w->tb->floating_button_down, Qt::LeftButton);
    w->tb->setFocus();
    w->tb->setCurrentIndex(w->tbmodel->index(233, 0));
    QTest::keyClick(w->tb, Qt::Key_Down);
    EXPECT_EQ(w->tbmodel->page(), 2);
    EXPECT_EQ(w->tb->currentIndex().row(), 233);
}

TEST(TableWindow, AddsEmptyAndGeneratedSheetsAndDeletesWithUndo)
{
    TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    w->actioncontainer.value(QStringLiteral("actionAddSheet"))->trigger();
    ASSERT_EQ(w.book->size(), 4);
    const QString added = w.book->datalist().last();
    EXPECT_EQ(*w.book->currentdataindex, added);
    EXPECT_EQ(w.book->at(added).shape(), std::make_pair(qint64(50), qint64(2)));
    EXPECT_EQ(w->sheetlistview->currentIndex().row(), 3);

    SynthesizeData dialog;
    dialog.spinBox_rows->setValue(7);
    dialog.spinBox_cols->setValue(3);
    dialog.radioButton_line->setChecked(true);
    w.dialogs->generated.push_back(dialog.result());
    w->actioncontainer.value(QStringLiteral("actionsynthesizedata"))->trigger();
    ASSERT_EQ(w.book->size(), 5);
    EXPECT_EQ(w->currentsheet().shape(), std::make_pair(qint64(7), qint64(3)));
    EXPECT_EQ(w->currentsheet().data().iat(6, 2).toDouble(), 6.0);

    w->undoStack->undo();
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Delete B (current); A becomes current. Undo puts the same sheet back at its place.
    w->sheetlistview->setviewsheet(QStringLiteral("B"));
    const frame::DataFrame values = w.book->at(QStringLiteral("B")).data();
    w->actioncontainer.value(QStringLiteral("actionDelSheet"))->trigger();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("A"));
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo delete sheet"));
    w->undoStack->undo();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(*w.book->currentdataindex, QStringLiteral("B"));
    EXPECT_TRUE(w.book->at(QStringLiteral("B")).data().isSameObject(values));
    EXPECT_EQ(w->sheetlistview->currentIndex().row(), 1);
    w->undoStack->redo();
    EXPECT_EQ(w.book->datalist(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

    // The last sheet is never deleted.
    w->deletesheet();
    w->deletesheet();
    EXPECT_EQ(w.book->size(), 1);
}

// The whole-sheet steps: the tab selections each makes (every one shows its sheet from
// the first page), and the sheet current after its undo when the user had picked
// another tab before it.
struct WholeSheetCase {
    const char *name;
    std::function<void(TableWindow &)> step;
    int selections;
    const char *pickedBeforeUndo;   // null: none picked
    const char *currentAfterUndo;
    int undoSelections;
    const char *markedAfter;       // the tab marked after the step ("": none)
    const char *markedAfterUndo;   // and after its undo
};

std::vector<WholeSheetCase> wholeSheetCases()
{
    return {
        {"NewSheet", [](TableWindow &w) { w->addsheet(); }, 1, "B", "B", 0, "Sheet1", ""},
        {"DataSheet",
         [](TableWindow &w) {
             SynthesizeData dialog;
             dialog.spinBox_rows->setValue(4);
             dialog.radioButton_line->setChecked(true);
             w.dialogs->generated.push_back(dialog.result());
             w->generatesheet();
         },
         0, "B", "B", 0, "", ""},
        {"Dropped",
         [](TableWindow &w) { w->pushCommand(new Addsheetwithallinfocommand(w.panel.get(), QStringLiteral("X"), numberSheet(3, 2))); },
         0, "B", "B", 0, "", ""},
        // The copy of the current sheet C, its tab selected first; the copy was current,
        // so undo leaves the first sheet current.
        {"CopySheet", [](TableWindow &w) { w->copysheet(); }, 1, nullptr, "A", 0, "", ""},
        {"Rename", [](TableWindow &w) { w->editsheetname(QStringLiteral("C"), QStringLiteral("D")); }, 0, nullptr, "C", 0, "", ""},
        {"Delete", [](TableWindow &w) { w->deletesheet(); }, 1, nullptr, "C", 1, "A", "C"},
    };
}

class WholeSheetTabs : public ::testing::TestWithParam<WholeSheetCase> {};

TEST_P(WholeSheetTabs, SelectOnlyTheTabsTheirStepsName)
{
    const WholeSheetCase &c = GetParam();
    TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    w->sheetlistview->setviewsheet(QStringLiteral("C"));
    test::TabSelections selections(w->sheetlistview);
    c.step(w);
    ASSERT_TRUE(w.dialogs->warnings.empty()) << w.dialogs->warnings[0].toStdString();
    ASSERT_EQ(w->undoStack->count(), 1);
    EXPECT_EQ(selections.count(), c.selections);
    // A refresh of the strip marks no tab: only a step that selects one leaves it marked.
    EXPECT_EQ(w->sheetlistview->currentIndex().data().toString(), QString::fromLatin1(c.markedAfter));

    if (c.pickedBeforeUndo) w->sheetlistview->setviewsheet(QString::fromLatin1(c.pickedBeforeUndo));
    selections.clear();
    w->undoStack->undo();
    EXPECT_EQ(*w.book->currentdataindex, QString::fromLatin1(c.currentAfterUndo));
    EXPECT_EQ(w->sheetlistview->currentIndex().data().toString(), QString::fromLatin1(c.markedAfterUndo));
    EXPECT_EQ(selections.count(), c.undoSelections);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, WholeSheetTabs, ::testing::ValuesIn(wholeSheetCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TableWindow, FuncRowAssignsToTheColumnByItsLetter)
{
    auto book = bookOf({QStringLiteral("A"), QStringLiteral("B")}, 4);
    book->at(QStringLiteral("B")).setNames(QStringList{QStringLiteral("time"), QStringLiteral("level"), QStringLiteral("gain")});
    TableWindow w(book);
    w->sheetlistview->setviewsheet(QStringLiteral("B"));
    // The third column's Func cell: C = A * 2 whatever the columns are called.
    typeInto(w->htview, w->htview->htmodel->index(3, 2), QStringLiteral("A*2"));
    const VlmArray &sheet = w.book->at(QStringLiteral("B"));
    ASSERT_TRUE(w.dialogs->warnings.empty()) << w.dialogs->warnings[0].toStdString();
    EXPECT_EQ(sheet.colcount(), 3);
    EXPECT_EQ(sheet.names()[2], QStringLiteral("gain"));
    EXPECT_DOUBLE_EQ(sheet.data().iat(3, 2).toDouble(), 60.0);
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Data Eval"));
    const auto *step = dynamic_cast<const Dataevalcommand *>(w->undoStack->command(0));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->exper, QStringLiteral("C=A*2"));
    EXPECT_EQ(step->sheetindex, 1);
    w->undoStack->undo();
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("B")).data().iat(3, 2).toDouble(), 32.0);
}

// A rename of the tab (or a query, a time sum, a handed-over sheet) leaves the strip
// with no tab marked; the sheet shown is still the one a formula and Eval work on.
TEST(TableWindow, FuncAndEvalWorkOnTheSheetShownWhenNoTabIsMarked)
{
    TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B")}, 4));
    MyListview *tabs = w->sheetlistview;
    w->sheetlistview->setviewsheet(QStringLiteral("B"));
    typeInto(tabs, tabs->listmodel->index(1), QStringLiteral("Renamed"));
    ASSERT_EQ(*w.book->currentdataindex, QStringLiteral("Renamed"));
    ASSERT_FALSE(tabs->currentIndex().isValid());

    typeInto(w->htview, w->htview->htmodel->index(3, 2), QStringLiteral("A*2"));
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("Renamed")).data().iat(3, 2).toDouble(), 60.0);
    EXPECT_EQ(w->undoStack->undoText(), QStringLiteral("Data Eval"));

    w->undoStack->undo();
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("Renamed")).data().iat(3, 2).toDouble(), 32.0);

    typeInto(tabs, tabs->listmodel->index(1), QStringLiteral("Again"));
    ASSERT_FALSE(tabs->currentIndex().isValid());
    test::acceptExpression(QStringLiteral("B = A * 3"));
    w->dataeval();
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("Again")).data().iat(3, 1).toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("A")).data().iat(3, 1).toDouble(), 31.0);
    w->undoStack->undo();
    EXPECT_DOUBLE_EQ(w.book->at(QStringLiteral("Again")).data().iat(3, 1).toDouble(), 31.0);
}

TEST(TableWindow, AddOneActionBuildsAnActionByTheCatalogueRules)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    VLMAction *loose = w->addoneAction(QStringLiteral("actionloose"), QStringLiteral("Loose"), nullptr);
    EXPECT_TRUE(loose->associatedObjects().isEmpty());
    loose->trigger();   // runs nothing
    EXPECT_EQ(w->undoStack->count(), 0);

    QToolBar bar;
    VLMAction *add = w->addoneAction(QStringLiteral("actionadd"), QStringLiteral("Add"), &bar, true, &VlmTablePanel::addsheet);
    EXPECT_EQ(add->objectName(), QStringLiteral("actionadd"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add"));
    EXPECT_TRUE(add->isCheckable());
    EXPECT_TRUE(bar.actions().contains(add));
    add->trigger();
    EXPECT_EQ(w.book->size(), 2);
    EXPECT_FALSE(w->actioncontainer.contains(QStringLiteral("actionadd")));
}

// A base style that records where it is asked to draw.
class RecordingStyle : public QCommonStyle {
public:
    mutable std::vector<QRect> drawn;
    void drawPrimitive(PrimitiveElement, const QStyleOption *option, QPainter *, const QWidget *) const override
    {
        drawn.push_back(option->rect);
    }
};

TEST(TableViews, ProxyStyleDrawsTheDropIndicatorAcrossTheView)
{
    auto *base = new RecordingStyle;
    MyStyle style(base);   // owns the base
    QWidget view;
    view.resize(240, 100);
    QImage canvas(4, 4, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QStyleOption option;
    option.rect = QRect(30, 40, 50, 2);
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, &view);
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter);
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &view);
    option.rect = QRect();
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &option, &painter, &view);
    ASSERT_EQ(base->drawn.size(), 4u);
    EXPECT_EQ(base->drawn[0], QRect(QPoint(0, 40), QPoint(240, 41)));
    EXPECT_EQ(base->drawn[1], QRect(QPoint(0, 40), QPoint(79, 41)));   // no widget: the right edge stays
    EXPECT_EQ(base->drawn[2], QRect(30, 40, 50, 2));                    // other elements as they come
    EXPECT_TRUE(base->drawn[3].isNull());
}

TEST(TableWindow, WorkbookWithoutSheetsOpensAndTakesANewOne)
{
    TableWindow w(std::make_shared<VlmTbModel>());
    EXPECT_EQ(w->tbmodel->rowCount(), 0);
    EXPECT_EQ(w->htview->htmodel->columnCount(), 0);
    w->copysheet();   // nothing to copy: a failed step, no box, no step
    EXPECT_EQ(w->undoStack->count(), 0);
    EXPECT_TRUE(w.dialogs->warnings.empty());
    w->addsheet();
    EXPECT_EQ(w->tbmodel->rowCount(), 50);
    EXPECT_EQ(w->sheetlistview->currentIndex().row(), 0);
}

TEST(ToolStrip, CornersPagesHeightsAndSizeLabel)
{
    ToolTabwidget strip;
    EXPECT_EQ(strip.minimumHeight(), 25);
    EXPECT_EQ(strip.maximumHeight(), 95);
    EXPECT_EQ(strip.tabBar()->height(), 25);
    EXPECT_EQ(strip.cornerWidget(Qt::TopRightCorner), strip.cornertoolbar);
    EXPECT_EQ(strip.cornerWidget(Qt::TopLeftCorner), strip.redotolbar);
    EXPECT_EQ(strip.cornertoolbar->minimumHeight(), 30);
    EXPECT_EQ(strip.cornertoolbar->maximumHeight(), 30);
    EXPECT_EQ(strip.cornlayout->count(), 3);
    EXPECT_EQ(strip.cornlayout->itemAt(0)->widget(), strip.sheetinfolabel);
    EXPECT_EQ(strip.cornlayout->itemAt(1)->widget(), strip.tabtoolbar);
    EXPECT_EQ(strip.cornlayout->itemAt(2)->widget(), strip.foldbutton);
    EXPECT_EQ(strip.foldbutton->minimumSize(), QSize(25, 25));
    EXPECT_EQ(strip.foldbutton->maximumSize(), QSize(25, 25));
    EXPECT_EQ(strip.foldbutton->text(), QStringLiteral("\u2191"));
    EXPECT_TRUE(strip.sheetinfolabel->text().isEmpty());
    for (const char *name : {"Data", "Eval", "Data"}) strip.addtoolbar(new QToolBar, QString::fromLatin1(name));
    ASSERT_EQ(strip.count(), 3);
    for (int i = 0; i < 3; ++i) {
        QWidget *page = strip.widget(i);
        EXPECT_EQ(page->objectName(), strip.tabText(i));
        ASSERT_NE(page->layout(), nullptr);
        EXPECT_EQ(page->layout()->objectName(), QStringLiteral("verticalLayout") + strip.tabText(i));
    }
    strip.updatelabel(12, 3);
    EXPECT_EQ(strip.sheetinfolabel->text(), QStringLiteral("Rows: 12, Columns:3"));
    strip.updatelabel(0, 0);
    EXPECT_EQ(strip.sheetinfolabel->text(), QStringLiteral("Rows: 0, Columns:0"));
    ToolTabBar bar;
    EXPECT_EQ(bar.minimumHeight(), 30);
    EXPECT_EQ(bar.maximumHeight(), 30);
}

TEST(TableWindow, ToolStripFoldsAndTablesScrollTogether)
{
    auto book = std::make_shared<VlmTbModel>();
    book->addsheet(QStringLiteral("Wide"), numberSheet(30, 40));
    TableWindow w(book);
    ToolTabwidget *strip = w->tabtool;
    const int open = strip->height();
    ASSERT_GT(open, 25);
    QTest::mouseClick(strip->foldbutton, Qt::LeftButton);
    QTest::qWait(250);
    EXPECT_EQ(strip->maximumHeight(), 25);
    EXPECT_EQ(strip->foldbutton->text(), QStringLiteral("\u2193"));
    QTest::mouseClick(strip->foldbutton, Qt::LeftButton);
    QTest::qWait(250);
    EXPECT_GE(strip->maximumHeight(), open);

    // The bottom bar moves both tables; the header table moves the bottom bar.
    w->horizontalScrollBar->setValue(250);
    EXPECT_EQ(w->htview->horizontalScrollBar()->value(), 250);
    EXPECT_EQ(w->tb->horizontalScrollBar()->value(), 250);
    w->htview->horizontalScrollBar()->setValue(120);
    EXPECT_EQ(w->horizontalScrollBar->value(), 120);
    // Selecting in one table clears the other.
    w->tb->selectRow(2);
    w->htview->selectColumn(1);
    EXPECT_FALSE(w->tb->selectionModel()->hasSelection());
    w->tb->selectRow(2);
    EXPECT_FALSE(w->htview->selectionModel()->hasSelection());
}

TEST(TableWindow, CopiedSheetIsIndependentAndNamedBySeries)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    w->actioncontainer.value(QStringLiteral("actioncopysheet"))->trigger();
    ASSERT_EQ(w.book->size(), 2);
    const QString copy = w.book->datalist()[1];
    EXPECT_TRUE(copy.startsWith(QStringLiteral("Sheet")));
    w.book->at(QStringLiteral("A")).data().setIat(0, 0, 5.0);
    EXPECT_EQ(w.book->at(copy).data().iat(0, 0).toDouble(), 0.0);
}

TEST(TableWindow, UndoKeepsTenSteps)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 20));
    for (int i = 0; i < 11; ++i)
        w->edittablevalue(CellEdit{double(i * 10), double(-i), i, 0, QStringLiteral("data")});
    int undone = 0;
    while (w->undoStack->canUndo()) {
        w->undoStack->undo();
        ++undone;
    }
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 0, 0), 0.0);
    EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 1, 0), 10.0);
}

// A step that fails leaves the undo history as it was: at the limit of ten it pushed the
// oldest step out, and after an undo it dropped the step that could be redone.
TEST(TableWindow, AFailedStepKeepsTheStepsToUndoAndToRedo)
{
    struct Case {
        const char *what;
        int edits;
        int undone;
    };
    const Case cases[] = {{"a full stack", 10, 0}, {"a step undone", 3, 1}};
    for (const Case &c : cases) {
        TableWindow w(bookOf({QStringLiteral("A")}, 20));
        for (int i = 0; i < c.edits; ++i)
            w->edittablevalue(CellEdit{double(i * 10), double(-i - 1), i, 0, QStringLiteral("data")});
        for (int i = 0; i < c.undone; ++i) w->undoStack->undo();
        const int count = w->undoStack->count();
        const int index = w->undoStack->index();
        w->htview->selectColumn(0);
        w.dialogs->texts.push_back(QStringLiteral(";"));   // found in no cell: the split fails
        w->splitColumn();
        EXPECT_EQ(w->currentsheet().colcount(), 3) << c.what;
        EXPECT_EQ(w->undoStack->count(), count) << c.what;
        EXPECT_EQ(w->undoStack->index(), index) << c.what;
        EXPECT_EQ(w->redoAction->isEnabled(), c.undone > 0) << c.what;
        while (w->undoStack->canUndo()) w->undoStack->undo();
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 0, 0), 0.0) << c.what;   // the first edit still undoes
        if (c.undone > 0) {
            w->undoStack->redo();
            EXPECT_EQ(cell(*w.book, QStringLiteral("A"), 0, 0), -1.0) << c.what;
        }
    }
}

TEST(TableWindow, AnalysisLogAppendsShowsAndExports)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    EXPECT_TRUE(w->frame->isHidden());
    const QString heading = QStringLiteral("## <center>Analysis report</center>\n");
    EXPECT_EQ(w.book->vlmlog, heading);
    w->updatelog(QStringLiteral("B"), QStringLiteral("A"));
    EXPECT_EQ(w.book->vlmlog, heading + QStringLiteral("\n\nA\n\nB"));
    EXPECT_FALSE(w->frame->isHidden());
    const int renders = w->preview->fullRenders();
    for (int i = 0; i < 50; ++i) w->updatelog(QStringLiteral("entry %1").arg(i));
    EXPECT_EQ(w->preview->fullRenders(), renders);   // appends render only the new entries
    EXPECT_TRUE(w->preview->toPlainText().contains(QStringLiteral("entry 49")));

    w.dialogs->texts.push_back(QStringLiteral("typed note"));
    w->actioncontainer.value(QStringLiteral("actionmanualaddlog"))->trigger();
    EXPECT_TRUE(w.book->vlmlog.endsWith(QStringLiteral("\n\ntyped note")));
    w.dialogs->texts.push_back(QString());
    w->manualaddlog();
    EXPECT_TRUE(w.book->vlmlog.endsWith(QStringLiteral("typed note")));

    test::TempDir dir;
    w.dialogs->files.push_back(dir.file(QStringLiteral("log.md")));
    w->actioncontainer.value(QStringLiteral("actionexportlog"))->trigger();
    EXPECT_EQ(QString::fromUtf8(test::readBytes(dir.file(QStringLiteral("log.md")))), w.book->vlmlog);

    w->actioncontainer.value(QStringLiteral("actionshowlog"))->trigger();
    EXPECT_TRUE(w->frame->isHidden());
    // Clearing asks first: No keeps every entry; the log was dropped without a word.
    const QString kept = w.book->vlmlog;
    w.dialogs->answers = {false, true};
    w->actioncontainer.value(QStringLiteral("actionclearlog"))->trigger();
    EXPECT_EQ(w.book->vlmlog, kept);
    EXPECT_TRUE(w->preview->toPlainText().contains(QStringLiteral("entry 49")));
    ASSERT_EQ(w.dialogs->questions.size(), 1u);
    w->actioncontainer.value(QStringLiteral("actionclearlog"))->trigger();
    EXPECT_EQ(w.book->vlmlog, heading);
    w->clearlog();   // nothing to lose: no question
    EXPECT_EQ(w.dialogs->questions.size(), 2u);
    EXPECT_FALSE(w->frame->isHidden());
    EXPECT_FALSE(w->preview->toPlainText().contains(QStringLiteral("entry")));
}

// The export proposes "<title>_log" in the documents folder, and the name alone when the
// window has none (it proposed "./Table1_log").
TEST(TableWindow, LogExportProposesTheTitleInTheDocumentsFolder)
{
    TableWindow w(bookOf({QStringLiteral("A")}));
    const QString title = w->windowTitle();
    const std::pair<QString, QString> cases[] = {
        {QString(), title + QStringLiteral("_log")},
        {QStringLiteral("/home/user/Documents"), QStringLiteral("/home/user/Documents/") + title + QStringLiteral("_log")},
    };
    for (const auto &[folder, proposed] : cases) {
        w->defaultsPath = folder;
        w->exportvlmlog();   // cancelled: nothing written
        ASSERT_FALSE(w.dialogs->proposedFiles.empty());
        EXPECT_EQ(w.dialogs->proposedFiles.back(), proposed) << folder.toStdString();
    }
}

struct ShowLog {
    const char *name;
    std::function<void(TableWindow &)> show;
};

class LogPaneDraggedShut : public ::testing::TestWithParam<ShowLog> {};

// The log pane dragged shut by the splitter's handle counts as shown at a width of 0:
// showing the log showed nothing, and no button brought the pane back. It opens at a
// width again; a pane left open keeps the width the user gave it.
TEST_P(LogPaneDraggedShut, OpensAgainWhenTheLogIsShown)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.panel.get()));
    w->updatelog(QStringLiteral("entry one"));
    QApplication::processEvents();
    ASSERT_GE(w->splitter->sizes().at(1), 100);
    QSplitterHandle *handle = w->splitter->handle(1);
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(w->width(), 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(w->width(), 0));
    QApplication::processEvents();
    ASSERT_EQ(w->splitter->sizes().at(1), 0);

    GetParam().show(w);
    QApplication::processEvents();
    EXPECT_TRUE(w->frame->isVisible());
    EXPECT_GE(w->splitter->sizes().at(1), 100);
    EXPECT_GE(w->preview->width(), 100);

    // Left open at the user's width, the pane keeps it through a hide, a show and an entry.
    const int total = w->splitter->sizes().at(0) + w->splitter->sizes().at(1);
    w->splitter->setSizes({total - 300, 300});
    QApplication::processEvents();
    w->actioncontainer.value(QStringLiteral("actionshowlog"))->trigger();
    w->actioncontainer.value(QStringLiteral("actionshowlog"))->trigger();
    w->updatelog(QStringLiteral("entry two"));
    QApplication::processEvents();
    EXPECT_EQ(w->splitter->sizes().at(1), 300);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogPaneDraggedShut,
    ::testing::Values(ShowLog{"showlogTwice",
                              [](TableWindow &w) {
                                  w->actioncontainer.value(QStringLiteral("actionshowlog"))->trigger();
                                  QApplication::processEvents();
                                  w->actioncontainer.value(QStringLiteral("actionshowlog"))->trigger();
                              }},
                      ShowLog{"anEntry", [](TableWindow &w) { w->actioncontainer.value(QStringLiteral("actiondestribe"))->trigger(); }},
                      ShowLog{"aNote",
                              [](TableWindow &w) {
                                  w.dialogs->texts.push_back(QStringLiteral("a note"));
                                  w->actioncontainer.value(QStringLiteral("actionmanualaddlog"))->trigger();
                              }},
                      ShowLog{"aClear", [](TableWindow &w) { w->actioncontainer.value(QStringLiteral("actionclearlog"))->trigger(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Ctrl+C with text selected in the log copies that text; it copied the table's selected
// cells, as the window's copy shortcut took the key from the read-only preview. Without
// a selection in the log, and from the table, the key copies the cells.
TEST(TableWindow, CtrlCInTheLogCopiesTheSelectedLogText)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.panel.get()));
    w->updatelog(QStringLiteral("mean of B is 4.5"));
    w->tb->selectRow(2);
    const QString cells = QStringLiteral("20.0\t21.0\t22.0");
    auto copyFrom = [](QWidget *focus) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        focus->setFocus();
        QApplication::processEvents();
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        QApplication::processEvents();
        return QApplication::clipboard()->text();
    };
    EXPECT_TRUE(copyFrom(w->preview).startsWith(cells));   // nothing selected in the log
    w->preview->setFocus();
    QTest::keyClick(w->preview, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(w->preview->textCursor().hasSelection());
    const QString copied = copyFrom(w->preview);
    EXPECT_TRUE(copied.contains(QStringLiteral("mean of B is 4.5"))) << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("Analysis report"))) << copied.toStdString();
    EXPECT_FALSE(copied.contains(QStringLiteral("21.0"))) << copied.toStdString();
    EXPECT_TRUE(copyFrom(w->tb).startsWith(cells));   // the table's Ctrl+C as before
}

TEST(PreviewSheet, LongLogRenderedInPiecesKeepsEveryEntryAndCodeBlock)
{
    PreviewSheet preview;
    QString log = QStringLiteral("## <center>Analysis report</center>\n");
    for (int i = 0; i < 400; ++i) log += QStringLiteral("\n\n### entry %1\n\n| a | b |\n|---|---|\n| %1 | x |\n").arg(i);
    log += QStringLiteral("\n\n```\nfirst line\n\nafter a blank line\n```\n");
    preview.setLog(log);
    const QString text = preview.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("entry 0")));
    EXPECT_TRUE(text.contains(QStringLiteral("entry 399")));
    EXPECT_TRUE(text.contains(QStringLiteral("first line\n\nafter a blank line")));
    EXPECT_FALSE(text.contains(QStringLiteral("```")));
}

TEST(PreviewSheet, OpensOnlyClickedWebAndFileLinks)
{
    PreviewSheet preview;
    std::vector<QUrl> opened;
    preview.openUrl = [&](const QUrl &url) { opened.push_back(url); };
    preview.setLog(QStringLiteral("[site](https://example.org) [doc](file:///tmp/a.md) [run](javascript:alert(1)) "
                                  "![img](file:///etc/passwd)"));
    EXPECT_TRUE(opened.empty());
    for (const char *url : {"https://example.org", "file:///tmp/a.md", "javascript:alert(1)", "qrc:/x", "ftp://h/f"})
        emit preview.anchorClicked(QUrl(QString::fromLatin1(url)));
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://example.org")), QUrl(QStringLiteral("file:///tmp/a.md"))}));
}

// ---- keyboard ----

// Gives the window the keyboard, as a click on its title does.
void activate(QWidget *window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A key typed where the keyboard focus is.
void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    QApplication::processEvents();
}

struct CommitCase {
    const char *what;
    QAbstractItemView *(*view)(VlmTablePanel &);
    int row, col;
    const char *typed;
};

// An edit committed with Enter leaves the keyboard where undo and redo reach it.
TEST(TableWindow, UndoAndRedoKeysRightAfterAnEditCommittedWithEnter)
{
    const CommitCase cases[] = {
        {"data cell", [](VlmTablePanel &p) -> QAbstractItemView * { return p.tb; }, 2, 1, "-7"},
        {"header name", [](VlmTablePanel &p) -> QAbstractItemView * { return p.htview; }, 0, 0, "current"},
        {"header unit", [](VlmTablePanel &p) -> QAbstractItemView * { return p.htview; }, 1, 2, "pA"},
        {"sheet tab", [](VlmTablePanel &p) -> QAbstractItemView * { return p.sheetlistview; }, 1, 0, "Renamed"},
    };
    for (const CommitCase &c : cases) {
        SCOPED_TRACE(c.what);
        TableWindow w(bookOf({QStringLiteral("A"), QStringLiteral("B")}, 20));
        activate(w.panel.get());
        QAbstractItemView *view = c.view(*w.panel);
        auto shown = [&] { return view->model()->index(c.row, c.col).data().toString(); };
        const QString before = shown();
        typeInto(view, view->model()->index(c.row, c.col), QString::fromLatin1(c.typed));
        const QString after = shown();
        ASSERT_NE(after, before);
        typeKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), before);
        typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(shown(), after);
    }
}

TEST(TableWindow, UndoAndRedoKeysActWhereverTheWindowHasTheFocus)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 20));
    activate(w.panel.get());
    w->showlog();
    const QList<QWidget *> places{w->tb, w->htview, w->sheetlistview, w->tabtool->foldbutton, w->preview};
    for (int i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(places[i]->metaObject()->className());
        w->edittablevalue(CellEdit{double(i * 10), -1.0, i, 0, QStringLiteral("data")});
        places[i]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), places[i]);
        typeKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), i, 0), double(i * 10));
        typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(cell(*w.book, QStringLiteral("A"), i, 0), -1.0);
    }
}

// Undo or redo, from its button or its keys, while a cell's editor holds a value not yet
// confirmed: the value is taken as its own step first, as before any of the window's
// steps, and it is that step which undo takes back (redo brings it again); the step made
// before stays. The undo of the step before ran under the open editor, whose refresh
// closed it, and the value typed was gone. A line editor takes Ctrl+Z itself, on its own
// text; a choice box (a bool cell, the Type row) leaves the keys to the window.
struct TypingCase {
    const char *what;
    bool header;       // the Name cell of column B, else a data cell
    bool boolColumn;   // the cell is in a bool column (its editor a choice box)
    bool byKeys;       // Ctrl+Z and Ctrl+Shift+Z where the focus is, else the buttons
};

class UndoWhileTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(UndoWhileTyping, TakesTheValueFirst)
{
    const TypingCase c = GetParam();
    auto book = bookOf({QStringLiteral("A")}, 20);
    if (c.boolColumn) {
        std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
        cols.emplace_back(frame::Scalar("F"), frame::ColumnInput(std::vector<double>{1.0, 2.0, 3.0}));
        cols.emplace_back(frame::Scalar("B"), frame::ColumnInput(frame::Column::boolean(std::vector<std::uint8_t>{0, 0, 1})));
        book = std::make_shared<VlmTbModel>();
        book->addsheet(QStringLiteral("A"), VlmArray(frame::DataFrame::fromColumns(cols)));
    }
    TableWindow w(book);
    activate(w.panel.get());
    VlmArray &sheet = w.book->at(QStringLiteral("A"));
    w->edittablevalue(CellEdit{sheet.data().iat(2, 0), frame::Scalar(-1.0), 2, 0, QStringLiteral("data")});   // the step before
    ASSERT_EQ(w->undoStack->count(), 1);
    QAbstractItemView *view = c.header ? static_cast<QAbstractItemView *>(w->htview) : w->tb;
    const QModelIndex index = view->model()->index(0, 1);
    const auto value = [&] {
        return (c.header ? frame::Scalar(sheet.names().at(1)) : sheet.data().iat(0, 1)).repr().toStdString();
    };
    const std::string before = value();
    std::string typed;
    if (c.boolColumn) {
        view->setCurrentIndex(index);
        view->edit(index);
        QApplication::processEvents();
        auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(1);
        typed = frame::Scalar(true).repr().toStdString();
    } else {
        ASSERT_NE(startTyping(view, index, c.header ? QStringLiteral("speed") : QStringLiteral("-2.5")), nullptr);
        typed = (c.header ? frame::Scalar("speed") : frame::Scalar(-2.5)).repr().toStdString();
    }
    if (c.byKeys)
        typeKey(Qt::Key_Z, Qt::ControlModifier);
    else
        w->undoAction->trigger();
    QApplication::processEvents();
    EXPECT_EQ(value(), before);
    EXPECT_EQ(sheet.data().iat(2, 0), frame::Scalar(-1.0));   // the step before stays
    ASSERT_EQ(w->undoStack->count(), 2);
    EXPECT_EQ(w->undoStack->index(), 1);
    EXPECT_EQ(w->redoAction->text(), QStringLiteral("Redo Edit Cell"));
    if (c.byKeys)
        typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
        w->redoAction->trigger();
    EXPECT_EQ(value(), typed);
}

INSTANTIATE_TEST_SUITE_P(Editors, UndoWhileTyping,
                         ::testing::Values(TypingCase{"numberCellUndoButton", false, false, false},
                                           TypingCase{"headerNameUndoButton", true, false, false},
                                           TypingCase{"boolCellUndoButton", false, true, false},
                                           TypingCase{"boolCellUndoKeys", false, true, true}),
                         [](const ::testing::TestParamInfo<TypingCase> &info) { return std::string(info.param.what); });

// ---- the tool strip in the themes ----

// A table window inside a host that carries a theme's style sheet, as the main window's
// document area does.
struct ThemedWindow {
    explicit ThemedWindow(const ThemeEntry &theme, int width)
    {
        initResources();
        host.setStyleSheet(CommonHelper::readQss(theme.qssfile));
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new VlmTablePanel(bookOf({QStringLiteral("A")}, 30),
                                  ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("Table1"), std::nullopt},
                                  nullptr, QString(), theme.icostyle);
        layout->addWidget(panel);
        host.resize(width, 600);
        host.show();
        panel->showlog();   // the log pane narrows the tables and the strip
        QApplication::processEvents();
    }
    QWidget host;
    VlmTablePanel *panel;
};

// Relative luminance of a colour, as for contrast ratios.
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most common colour of an image: its ground.
QColor ground(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int seen = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > seen) std::tie(most, seen) = std::make_pair(it.key(), it.value());
    return QColor(most);
}

// The pixels that stand out from the image's ground (contrast ratio 2 or more): what a
// user sees drawn on it.
int markedPixels(const QImage &image)
{
    const QColor base = ground(image);
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (contrast(QColor(image.pixel(x, y)), base) >= 2.0) ++marked;
    return marked;
}

// With the log pane open, narrow or wide: every action of the three tool tabs is a
// button inside its bar or an entry of the bar's overflow menu, whose button is drawn.
TEST(TableWindow, EveryToolActionStaysReachableAtAnyWidth)
{
    int overflowed = 0;
    for (int width : {640, 900, 1400}) {
        ThemedWindow w(*findTheme(QStringLiteral("dark")), width);
        VlmTablePanel *panel = w.panel;
        const QList<TableToolBar *> bars{panel->toolbar, panel->toolbar_eval, panel->toolbar_sheet};
        for (int tab = 0; tab < bars.size(); ++tab) {
            SCOPED_TRACE(QStringLiteral("width %1, tab %2").arg(width).arg(tab).toStdString());
            panel->tabtool->setCurrentIndex(tab);
            QApplication::processEvents();
            TableToolBar *bar = bars[tab];
            auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
            ASSERT_NE(more, nullptr);
            QStringList hidden;
            for (QAction *action : bar->actions()) {
                QWidget *button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                if (button->isVisible()) {
                    EXPECT_TRUE(bar->rect().contains(button->geometry())) << action->objectName().toStdString();
                } else {
                    hidden << action->objectName();
                    ASSERT_NE(more->menu(), nullptr);
                    EXPECT_TRUE(more->menu()->actions().contains(action)) << action->objectName().toStdString();
                }
            }
            if (hidden.isEmpty()) continue;
            ++overflowed;
            EXPECT_TRUE(more->isVisible());
            EXPECT_TRUE(bar->rect().contains(more->geometry()));
            EXPECT_GE(markedPixels(more->grab().toImage()), 6) << "the overflow button shows nothing";
        }
    }
    EXPECT_GT(overflowed, 0);   // the narrow window needs the overflow
}

// The log actions beside the tabs show their icons at full size in every theme, so the
// light strokes of the dark themes' icons are seen.
TEST(TableWindow, CornerIconsAreDrawnWholeInEveryTheme)
{
    for (const ThemeEntry &theme : stylelist()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemedWindow w(theme, 1000);
        QToolBar *corner = w.panel->tabtool->tabtoolbar;
        const QImage shown = corner->grab().toImage();
        const QColor ground = shown.pixelColor(0, 0);
        // The same icons drawn by themselves at their size on the same ground.
        int expected = 0;
        for (QAction *action : corner->actions()) {
            ASSERT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
            QImage alone(corner->iconSize(), QImage::Format_RGB32);
            alone.fill(ground);
            QPainter painter(&alone);
            action->icon().paint(&painter, alone.rect());
            painter.end();
            QImage framed(alone.width() + 4, alone.height() + 4, QImage::Format_RGB32);
            framed.fill(ground);
            QPainter(&framed).drawImage(2, 2, alone);
            expected += markedPixels(framed);
        }
        EXPECT_GE(markedPixels(shown), expected * 8 / 10);
    }
}

// On a narrow window the tabs keep their full width: the sheet size and the undo and redo
// texts beside them give way, cut short with their whole text in a tool tip.
TEST(TableWindow, ToolTabsStayReadableOnANarrowWindow)
{
    for (bool withLog : {false, true})
        for (int width : {300, 500, 800}) {
            SCOPED_TRACE(QStringLiteral("width %1, log %2").arg(width).arg(withLog).toStdString());
            ThemedWindow w(*findTheme(QStringLiteral("dark")), width);
            VlmTablePanel *panel = w.panel;
            if (!withLog) panel->frame->hide();
            panel->htview->selectColumn(0);
            panel->setaslabel(QStringLiteral("yerr"));   // a step to undo, its text beside the tabs
            QTest::qWait(20);
            QApplication::processEvents();
            QTabBar *tabs = panel->tabtool->tabBar();
            EXPECT_GE(tabs->width(), tabs->sizeHint().width());
            for (int i = 0; i < tabs->count(); ++i) {
                EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << i;
            }
            ToolTabwidget *strip = panel->tabtool;
            EXPECT_TRUE(strip->sheetinfolabel->text().startsWith(QStringLiteral("Rows: 30")));
            if (strip->sheetinfolabel->width() < strip->sheetinfolabel->sizeHint().width()) {
                EXPECT_EQ(strip->sheetinfolabel->toolTip(), strip->sheetinfolabel->text());
            }
            auto *undo = qobject_cast<QToolButton *>(strip->redotolbar->widgetForAction(panel->undoAction));
            ASSERT_NE(undo, nullptr);
            EXPECT_TRUE(undo->isVisible());
            EXPECT_EQ(undo->toolTip(), panel->undoAction->text());
            // The corners and the tabs do not overlap.
            const QRect left = strip->cornerWidget(Qt::TopLeftCorner)->geometry();
            const QRect right = strip->cornerWidget(Qt::TopRightCorner)->geometry();
            const QRect bar = tabs->geometry();
            EXPECT_LE(left.right(), bar.left());
            EXPECT_LE(bar.right(), right.left());
        }
}

// The log's links stand out from the preview's ground in every theme, also those of an
// entry appended later.
TEST(PreviewSheet, LinksStandOutInEveryTheme)
{
    for (const ThemeEntry &theme : stylelist()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemedWindow w(theme, 900);
        w.panel->updatelog(QStringLiteral("See [the guide](https://example.org/guide)."));
        w.panel->updatelog(QStringLiteral("And [the notes](file:///tmp/notes.md)."));
        PreviewSheet *preview = w.panel->preview;
        const QColor base = ground(preview->viewport()->grab().toImage());
        int links = 0;
        for (QTextBlock block = preview->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    ++links;
                    EXPECT_GE(contrast(it.fragment().charFormat().foreground().color(), base), 3.0)
                        << it.fragment().text().toStdString();
                }
        EXPECT_EQ(links, 2);
    }
}

// ---- language ----

TEST(TableWindow, OpenWindowFollowsASwitchOfLanguage)
{
    TableWindow w(bookOf({QStringLiteral("A")}, 3));
    w->edittablevalue(CellEdit{0.0, 5.0, 0, 0, QStringLiteral("data")});
    QAction *ascending = w->actioncontainer.value(QStringLiteral("actionAscending"));
    auto tabs = [&] {
        QStringList out;
        for (int i = 0; i < w->tabtool->count(); ++i) out << w->tabtool->tabText(i);
        return out;
    };
    auto rowLabels = [&] {
        QStringList out;
        for (int r = 0; r < 4; ++r) out << w->htview->htmodel->headerData(r, Qt::Vertical).toString();
        return out;
    };
    {
        test::ChineseInterface chinese;
        EXPECT_EQ(tabs(), (QStringList{"数据", "计算", "工作表"}));
        EXPECT_EQ(ascending->text(), QStringLiteral("升序"));
        EXPECT_EQ(ascending->toolTip(), QStringLiteral("升序"));
        // The step made in English reads in Chinese too.
        EXPECT_EQ(w->undoAction->text(), QStringLiteral("撤销 编辑单元格"));
        EXPECT_EQ(w->redoAction->text(), QStringLiteral("重做"));
        EXPECT_EQ(w->tabtool->sheetinfolabel->text(), QStringLiteral("行：3，列：3"));
        EXPECT_EQ(rowLabels(), (QStringList{"名称", "单位", "类型", "函数"}));
        // The row keys stay.
        EXPECT_EQ(w->htview->htmodel->rowindex, (QStringList{"Name", "Unit", "Type", "Func"}));
    }
    EXPECT_EQ(tabs(), (QStringList{"Data", "Eval", "Sheet"}));
    EXPECT_EQ(ascending->text(), QStringLiteral("Ascending"));
    EXPECT_EQ(w->undoAction->text(), QStringLiteral("Undo Edit Cell"));
    EXPECT_EQ(w->tabtool->sheetinfolabel->text(), QStringLiteral("Rows: 3, Columns:3"));
    EXPECT_EQ(rowLabels(), (QStringList{"Name", "Unit", "Type", "Func"}));
}


} // namespace
} // namespace velmora
