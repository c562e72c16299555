// The document windows of the main window as a user meets them: the table entries of
// the Data menu and the item table, the figure export of the File menu, windows opened
// while another is maximised, the title while windows are visited, and a double-click
// on an item's name.
#include "apptest.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/figureexport.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

ItemPath tablePath(const QString &name) { return ItemPath{"Folder1", "Table", name, std::nullopt}; }

QMdiSubWindow *subOf(Window &w, const ItemPath &path)
{
    DocumentWindow *doc = w->windows().window(path);
    return doc ? w->windows().subWindowOf(doc) : nullptr;
}

// The Data menu's "New Table", as a user picks it; the new table's path.
ItemPath newTable(Window &w)
{
    const QStringList before = test::items(*w, "Folder1", "Table");
    w->actionContainer.value("actionNewTable")->trigger();
    test::settle();
    const QStringList after = test::items(*w, "Folder1", "Table");
    EXPECT_EQ(after.size(), before.size() + 1);
    return tablePath(after.isEmpty() ? QString() : after.back());
}

void expectMaximisedInTheArea(Window &w, QMdiSubWindow *sub)
{
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->geometry(), w->mdiMain->viewport()->rect());
    EXPECT_EQ(w->mdiMain->activeSubWindow(), sub);
}

// Whether an editor is open in the view (the editors are children of its viewport).
bool editing(const QAbstractItemView *view)
{
    for (const QWidget *child : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            return true;
    return false;
}

void check(Velmora &w, int row) { w.vlmmodel->setData(w.vlmmodel->index(row, 0), Qt::Checked, Qt::CheckStateRole); }

} // namespace

// ---- table entries ----

TEST(MainTableEntries, NewTableIsListedOpenedAndMarksTheProjectChanged)
{
    Window w;
    test::TempDir dir;
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    w.dialogs->clear();
    // Picked while the Data group is on view: the table goes to the folder's tables
    // and opens; the tree and the item table stay on the Data group.
    test::selectTree(*w, "Folder1", "Data");
    const ItemPath path = newTable(w);
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Data"));
    EXPECT_TRUE(w->vlmmodel->vieweditemnames().isEmpty());
    const auto &book = w->vlmmodel->project.at("Folder1").Table.at(path.item);
    EXPECT_EQ(book->keys(), QStringList{"Sheet1"});
    QMdiSubWindow *sub = subOf(w, path);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isHidden());
    EXPECT_EQ(sub->size(), QSize(800, 600));
    EXPECT_EQ(sub->windowTitle(), path.item);
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith('*'));
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // With no folder on view there is nowhere to put it: said, nothing added.
    test::clearTree(*w);
    w->updateItemsView();
    w.dialogs->clear();
    w->actionContainer.value("actionNewTable")->trigger();
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "New Table");
}

TEST(MainTableEntries, DropFittedSignalDropsTheFitOfTheSelectedRow)
{
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    for (int i = 0; i < 2; ++i) {
        auto book = std::make_shared<VlmTbModel>();
        book->newtable(QStringLiteral("result"));
        book->at(QStringLiteral("result")).fitdata = Value(List{Value(NumArray{1.0, 2.0})});
        w->vlmmodel->addTableItem(book);
    }
    const QStringList names = test::items(*w, "Folder1", "Table");
    auto fit = [&w](const QString &name) { return w->vlmmodel->project.at("Folder1").Table.at(name)->at("result").fitdata; };
    QAction *drop = w->actionContainer.value("actionDropfittedSignal");

    // No row selected: nothing changes.
    w->tableWidget_PE->clearSelection();
    drop->trigger();
    EXPECT_FALSE(fit(names[0]).isNull());
    EXPECT_FALSE(fit(names[1]).isNull());

    EXPECT_TRUE(w.dialogs->boxes().empty());

    // A row selected: the drop asks first (MainDeletion), and Yes drops that row's fit.
    w->tableWidget_PE->selectRow(1);
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    drop->trigger();
    EXPECT_FALSE(fit(names[0]).isNull());
    EXPECT_TRUE(fit(names[1]).isNull());
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
}

// ---- figure export ----

TEST(MainFigureExport, TheFileMenuWritesTheCheckedFiguresThroughTheExportDialog)
{
    Window w;
    test::TempDir out;
    w->defaultsPath = out.path();
    test::selectTree(*w, "Folder1", "Figure");
    const QString item = w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QStringLiteral("plot"));
    ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Figure", item, std::nullopt}));
    check(*w, 0);

    w.dialogs->realFigureExport = true;
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<figureeditwidget::FigureExport *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = true;
            dialog->figformat->setCurrentIndex(int(dialog->format.indexOf(QStringLiteral(".png"))));
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
    });
    w->actionContainer.value("actionExportFigure")->trigger();

    EXPECT_TRUE(shown);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{item + ".png"});
    EXPECT_TRUE(w.dialogs->showed("Notice", "Result Export Success!"));
    EXPECT_EQ(w->window()->statusBar()->currentMessage(), "Figure Export Success!");
}

TEST(MainFigureExport, ACancelBetweenTheCheckedFiguresStopsTheExportThere)
{
    Window w;
    w->window()->show();
    test::TempDir out;
    test::selectTree(*w, "Folder1", "Figure");
    QStringList names;
    for (const char *name : {"p1", "p2", "p3"}) {
        names << w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QString::fromLatin1(name));
        ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Figure", names.last(), std::nullopt}));
    }
    for (int row = 0; row < 3; ++row)
        check(*w, row);
    w->exportProgressDelay = 0;
    const Record parm{{"path", out.path()}, {"fname", ""}, {"format", ".png"}, {"dpi", 50}, {"transparent", false}};

    // The user presses Cancel while the dialog names the second figure.
    QString label;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto *dialog = w->window()->findChild<QProgressDialog *>(QStringLiteral("figureExportProgress"));
        if (!dialog || !dialog->labelText().contains(names[1])) return;
        label = dialog->labelText();
        if (auto *button = dialog->findChild<QPushButton *>()) button->click();
        user.stop();
    });
    user.start(0);
    w.dialogs->figureExports.push_back(parm);
    w->actionContainer.value("actionExportFigure")->trigger();
    user.stop();
    EXPECT_EQ(label, "Exporting " + names[1] + " ...");
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{names[0] + ".png"});
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].text, "The export was cancelled: 1 of 3 figures were written.");
    EXPECT_EQ(w->window()->statusBar()->currentMessage(), "Figure Export cancelled!");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Not cancelled: every figure, as before.
    w.dialogs->clear();
    w.dialogs->figureExports.push_back(parm);
    w->actionContainer.value("actionExportFigure")->trigger();
    QStringList expected;
    for (const QString &n : names) expected << n + ".png";
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), expected);
    EXPECT_TRUE(w.dialogs->showed("Notice", "Result Export Success!"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- window states ----

TEST(MainDocumentArea, AWindowOpenedWhileAnotherIsMaximisedIsProperlyMaximised)
{
    Window w;
    w->window()->show();
    test::selectTree(*w, "Folder1", "Table");
    const ItemPath first = newTable(w);
    QMdiSubWindow *firstSub = subOf(w, first);
    ASSERT_NE(firstSub, nullptr);
    // Nothing maximised: a new window is a normal one of its own size.
    EXPECT_FALSE(firstSub->isMaximized());
    EXPECT_EQ(firstSub->size(), QSize(800, 600));

    firstSub->showMaximized();
    test::settle();
    // A table window and a figure window, each opened while the active one is maximised.
    const ItemPath second = newTable(w);
    QMdiSubWindow *secondSub = subOf(w, second);
    expectMaximisedInTheArea(w, secondSub);
    EXPECT_FALSE(firstSub->isMaximized());

    // (The Table group's view shows the folder's figure windows too.)
    const QString figure = w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QStringLiteral("plot"));
    const ItemPath figurePath{"Folder1", "Figure", figure, std::nullopt};
    ASSERT_TRUE(w->openItemWindow(figurePath));
    test::settle();
    expectMaximisedInTheArea(w, subOf(w, figurePath));
    EXPECT_FALSE(secondSub->isMaximized());

    // Restored, it has the size it was opened with and a title bar again.
    subOf(w, figurePath)->showNormal();
    test::settle();
    EXPECT_FALSE(subOf(w, figurePath)->isMaximized());
    EXPECT_LT(subOf(w, figurePath)->width(), w->mdiMain->viewport()->width());
}

TEST(MainDocumentArea, TheTitleShowsTheProjectAndTheActiveWindowOnly)
{
    Window w;
    w->window()->show();
    test::TempDir dir;
    const QString project = dir.file("p.vlm");
    w.dialogs->files.push_back(project);
    ASSERT_TRUE(w->saveproject());
    test::selectTree(*w, "Folder1", "Table");
    const ItemPath first = newTable(w);
    subOf(w, first)->showMaximized();
    test::settle();
    ItemPath last = first;
    for (int i = 0; i < 3; ++i) {
        last = newTable(w);
        test::settle();
    }
    // Visiting the windows again changes only the window named.
    for (const ItemPath &visit : {first, last}) {
        w->mdiMain->setActiveSubWindow(subOf(w, visit));
        test::settle();
        EXPECT_EQ(w->window()->windowTitle(), QStringLiteral("Velmora    %1* - [%2]").arg(project, visit.item));
    }
    // Saved, the change mark goes; restored, the window's name goes.
    w.dialogs->files.push_back(project);
    ASSERT_TRUE(w->saveproject());
    subOf(w, last)->showNormal();
    test::settle();
    EXPECT_EQ(w->window()->windowTitle(), QStringLiteral("Velmora    %1").arg(project));
}

// ---- the item table ----

TEST(MainItemTable, ADoubleClickOnANameOpensTheItemWithoutRenamingIt)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addnewTable();
    const QString name = test::items(*w, "Folder1", "Table").at(0);
    QAbstractItemView *table = w->tableWidget_PE;
    const QModelIndex nameCell = table->model()->index(0, 1);
    ASSERT_EQ(nameCell.data().toString(), name);

    const QPoint at = table->visualRect(nameCell).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    // Past the wait for a click on a selected name.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    test::settle();
    EXPECT_NE(w->windows().window(tablePath(name)), nullptr);
    EXPECT_FALSE(editing(table));
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{name});

    // Renaming is still at hand: the edit key on the selected name.
    table->setFocus();
    table->setCurrentIndex(nameCell);
    QTest::keyClick(table, Qt::Key_F2);
    EXPECT_TRUE(editing(table));
}

TEST(MainItemTable, ADoubleClickBringsAMinimisedTableOrFigureBackInItsNormalSize)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addnewTable();
    test::selectTree(*w, "Folder1", "Figure");
    const QString figure = w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QStringLiteral("plot"));
    ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Figure", figure, std::nullopt}));
    const struct {
        const char *group;
    } cases[] = {{"Table"}, {"Figure"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        test::selectTree(*w, "Folder1", c.group);
        const QString name = test::items(*w, "Folder1", c.group).at(0);
        const ItemPath path{"Folder1", c.group, name, std::nullopt};
        QAbstractItemView *table = w->tableWidget_PE;
        const QPoint at = table->visualRect(table->model()->index(0, 1)).center();
        auto doubleClick = [&] {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            test::settle();
        };
        doubleClick();
        QMdiSubWindow *sub = subOf(w, path);
        ASSERT_NE(sub, nullptr);
        const int windows = int(w->mdiMain->subWindowList().size());
        sub->showMinimized();
        test::settle();
        ASSERT_TRUE(sub->isMinimized());
        doubleClick();
        EXPECT_FALSE(sub->isMinimized());
        EXPECT_EQ(w->mdiMain->activeSubWindow(), sub);
        EXPECT_EQ(int(w->mdiMain->subWindowList().size()), windows);   // nothing built
    }
}
