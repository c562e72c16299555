// Table items open in table windows from the main window: a double-click on the item's
// row (or Open Table) opens the window once and brings it forward after that; the
// project's rename and deletion reach the window through the registry; the item table
// follows the edits made in the window.
#include "../app/apptest.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/tableui/tabletabkit.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Window;

std::shared_ptr<VlmTbModel> workbook(const QStringList &sheets)
{
    auto book = std::make_shared<VlmTbModel>();
    for (const QString &name : sheets) book->addnewsheet(name, 2, 700);
    return book;
}

void doubleClickRow(Velmora &w, int row)
{
    QTableView *items = w.tableWidget_PE;
    items->selectRow(row);
    const QRect cell = items->visualRect(items->model()->index(row, 1));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

TEST(TableItems, DoubleClickOpensTheWindowOnceAndThenActivatesIt)
{
    Window w;
    w->window()->show();
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addTableItem(workbook({QStringLiteral("S1"), QStringLiteral("S2")}), QStringLiteral("first"));
    w->vlmmodel->addTableItem(workbook({QStringLiteral("T1")}), QStringLiteral("second"));
    test::selectTree(*w, "Folder1", "Table");
    const int row = w->vlmmodel->viewitem[0].front() == Value(QStringLiteral("first")) ? 0 : 1;

    doubleClickRow(*w, row);
    const ItemPath first{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("first"), std::nullopt};
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(first));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("first"));
    EXPECT_EQ(panel->sheetlistview->datalist(), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
    EXPECT_EQ(panel->tbmodel->groups(), 2);
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 1);

    w->mdiMain->activeSubWindow()->showMinimized();
    doubleClickRow(*w, row);
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 1);
    EXPECT_FALSE(w->windows().subWindowOf(panel)->isMinimized());

    // Open Table on the other row opens its own window.
    w->tableWidget_PE->selectRow(1 - row);
    w->alldatatableEntrance();
    EXPECT_EQ(w->mdiMain->subWindowList().size(), 2);

    // Sheets are copied between the two windows through the project.
    const ItemPath second{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("second"), std::nullopt};
    auto *other = dynamic_cast<VlmTablePanel *>(w->windows().window(second));
    ASSERT_NE(other, nullptr);
    other->dragdropsheet(ItemPath{first.folder, first.group, first.item, QStringLiteral("S2")});
    EXPECT_EQ(other->sheetlistview->datalist(), (QStringList{QStringLiteral("T1"), QStringLiteral("S2")}));

    // Closing the window leaves the registry; the next double-click builds a new one.
    w->windows().close(first);
    QApplication::processEvents();
    EXPECT_EQ(w->windows().window(first), nullptr);
    doubleClickRow(*w, row);
    EXPECT_NE(w->windows().window(first), nullptr);
}

// The Events column of a Table item counts the rows of its first sheet while its window
// deletes rows and takes the deletion back.
TEST(TableItems, EventsCountFollowsRowsDeletedInTheWindow)
{
    Window w;
    w->window()->show();
    auto book = std::make_shared<VlmTbModel>();
    book->addnewsheet(QStringLiteral("S1"), 3, 10000);
    book->addnewsheet(QStringLiteral("S2"), 2, 40);
    book->updateViewsheet(QStringLiteral("S1"));
    w->vlmmodel->addTableItem(book, QStringLiteral("events"));
    test::selectTree(*w, "Folder1", "Table");
    const QModelIndex events = w->tableWidget_PE->model()->index(0, 3);
    ASSERT_EQ(events.data().toString(), QStringLiteral("10000"));
    w->vlmmodel->setData(w->tableWidget_PE->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    doubleClickRow(*w, 0);
    auto *panel = dynamic_cast<VlmTablePanel *>(
        w->windows().window(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("events"), std::nullopt}));
    ASSERT_NE(panel, nullptr);

    // Rows 1 to 3 picked from their first to their last cell, then DelRows (the tool
    // bar's button or its overflow entry).
    QAbstractItemView *cells = panel->tb;
    auto at = [&](int row, int col) { return cells->visualRect(cells->model()->index(row, col)).center(); };
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, at(1, 0));
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(3, 2));
    panel->actioncontainer.value(QStringLiteral("actionDelRows"))->trigger();
    ASSERT_EQ(book->at(QStringLiteral("S1")).rowcount(), 9997);
    EXPECT_EQ(events.data().toString(), QStringLiteral("9997"));
    EXPECT_EQ(events.siblingAtColumn(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QTest::mouseClick(panel->tabtool->redotolbar->widgetForAction(panel->undoAction), Qt::LeftButton);
    EXPECT_EQ(events.data().toString(), QStringLiteral("10000"));
    // Deleting the first sheet makes the second one first.
    panel->sheetlistview->setviewsheet(QStringLiteral("S1"));
    panel->actioncontainer.value(QStringLiteral("actionDelSheet"))->trigger();
    EXPECT_EQ(events.data().toString(), QStringLiteral("40"));
}

// A value typed into a cell and not yet confirmed when the table's window is closed (its
// close button, Ctrl+F4 or the Window menu's close) is stored as a cell edit first: the
// window went with its editor and the value typed was gone without a word.
TEST(TableItems, AValueBeingTypedIsKeptWhenTheWindowCloses)
{
    struct Case {
        const char *name;
        std::function<void(QMdiSubWindow *)> close;
    };
    const Case cases[] = {
        {"closeButton", [](QMdiSubWindow *sub) { sub->close(); }},
        {"ctrlF4", [](QMdiSubWindow *sub) { QTest::keyClick(sub, Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        auto book = workbook({QStringLiteral("S1")});
        w->vlmmodel->addTableItem(book, QStringLiteral("typed"));
        test::selectTree(*w, "Folder1", "Table");
        doubleClickRow(*w, 0);
        const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("typed"), std::nullopt};
        auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
        ASSERT_NE(panel, nullptr);
        QMdiSubWindow *sub = w->windows().subWindowOf(panel);
        ASSERT_NE(sub, nullptr);
        QApplication::processEvents();

        QAbstractItemView *cells = panel->tb;
        const QModelIndex index = cells->model()->index(3, 1);
        const QPoint at = cells->visualRect(index).center();
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(cells->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("-2.5"));

        c.close(sub);
        QApplication::processEvents();
        EXPECT_EQ(w->windows().window(path), nullptr);   // the window closed all the same
        EXPECT_EQ(book->at(QStringLiteral("S1")).data().iat(3, 1).toDouble(), -2.5);
    }
}

// The window's resetdataSignal reaches the main window's refresh of the item's sheets,
// once however often the window was brought forward.
TEST(TableItems, ResetDataSignalReplacesTheItemsSheets)
{
    Window w;
    w->window()->show();
    auto book = workbook({QStringLiteral("S1"), QStringLiteral("S2")});
    book->updateViewsheet(QStringLiteral("S1"));
    w->vlmmodel->addTableItem(book, QStringLiteral("result"));
    test::selectTree(*w, "Folder1", "Table");
    doubleClickRow(*w, 0);
    doubleClickRow(*w, 0);
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("result"), std::nullopt};
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_NE(panel, nullptr);

    VlmTbModel donor;
    donor.addnewsheet(QStringLiteral("S1"), 3, 5);
    auto sheets = std::make_shared<NamedSheets>();
    sheets->emplace_back(QStringLiteral("S1"), std::move(donor.at(QStringLiteral("S1"))));
    emit panel->resetdataSignal(path.toLocator(), sheets);
    EXPECT_EQ(book->datalist(), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(book->at(QStringLiteral("S1")).rowcount(), 5);
}

// Answers the next modal dialog: types into its line edit and accepts it, or presses Yes
// in a message box.
void answerModal(const QString &text)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(QMessageBox::Yes)->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            if (auto *line = dialog->findChild<QLineEdit *>()) line->setText(text);
            dialog->accept();
        }
    });
    timer->start();
}

struct LogStep {
    const char *name;
    const char *action;   // the window's action that changes the log
    bool dialog;          // it asks first (the note's text, the question before clearing)
};

class LogChange : public ::testing::TestWithParam<LogStep> {};

// The analysis log is saved with the workbook and its changes are no undo steps: an
// entry or a clear made in the window after a save marks the project changed, so that
// closing asks before the log is dropped (the change reached no mark, and closing
// dropped it without a question).
TEST_P(LogChange, MarksTheProjectChanged)
{
    const LogStep step = GetParam();
    Window w;
    w->window()->show();
    auto book = workbook({QStringLiteral("S1")});
    book->updateViewsheet(QStringLiteral("S1"));
    book->appendlog(QStringLiteral("an entry made before"));
    w->vlmmodel->addTableItem(book, QStringLiteral("logged"));
    test::TempDir dir;
    w.dialogs->files.push_back(dir.file(QStringLiteral("p.vlm")));
    ASSERT_TRUE(w->saveproject());
    w.dialogs->clear();
    test::selectTree(*w, "Folder1", "Table");
    doubleClickRow(*w, 0);
    auto *panel = dynamic_cast<VlmTablePanel *>(
        w->windows().window(ItemPath{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("logged"), std::nullopt}));
    ASSERT_NE(panel, nullptr);
    panel->showlog();   // showing it changes nothing
    ASSERT_FALSE(w->unsaved);

    const QString before = book->vlmlog;
    if (step.dialog) answerModal(QStringLiteral("a note"));
    panel->actioncontainer.value(QString::fromLatin1(step.action))->trigger();
    ASSERT_NE(book->vlmlog, before);
    EXPECT_TRUE(w->unsaved);
    w.dialogs->buttons.push_back(QMessageBox::Cancel);
    EXPECT_FALSE(w->maybeSave(QStringLiteral("Close")));   // asked, and Cancel keeps the project
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Window, LogChange,
                         ::testing::Values(LogStep{"describe", "actiondestribe", false},
                                           LogStep{"note", "actionmanualaddlog", true},
                                           LogStep{"clear", "actionclearlog", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
