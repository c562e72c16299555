// Items and their windows as a user meets them with several at once: edits in a
// table window and the unsaved mark, a figure window kept open when its item was
// removed, renamed items saved and opened again.
#include "apptest.h"
#include "tableroad.h"

#include "velmora/apps/clustering/vlmclusterentry.h"

#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

ItemPath path(const QString &group, const QString &name) { return ItemPath{"Folder1", group, name, std::nullopt}; }

ItemPath newTable(Window &w)
{
    w->actionContainer.value("actionNewTable")->trigger();
    test::settle();
    return path("Table", test::items(*w, "Folder1", "Table").back());
}

VlmTablePanel *tableWindow(Window &w, const ItemPath &p) { return dynamic_cast<VlmTablePanel *>(w->windows().window(p)); }

// Answers the next message box with button.
void answerNextBox(QMessageBox::StandardButton button)
{
    QTimer::singleShot(0, [button] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                box->button(button)->click();
                return;
            }
    });
}

int rowOf(Velmora &w, const QString &name) { return int(w.vlmmodel->vieweditemnames().indexOf(name)); }

} // namespace

TEST(HuntItems, ATableEditMarksTheProject)
{
    Window w;
    test::TempDir dir;
    const ItemPath t = newTable(w);
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    ASSERT_FALSE(w->unsaved);
    VlmTablePanel *panel = tableWindow(w, t);
    ASSERT_NE(panel, nullptr);
    const auto columns = panel->workbook().viewdf().names().size();
    panel->htview->selectColumn(0);
    panel->actioncontainer.value(QStringLiteral("actioninsertcol"))->trigger();
    test::settle();
    ASSERT_EQ(panel->workbook().viewdf().names().size(), columns + 1);
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith('*'));
    // New Project asks before the edit is dropped.
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Cancel);
    w->actionContainer.value("actionnewpj")->trigger();
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{t.item});
}

namespace {

// A Figure item of the current folder shown in a figure window that asks before it closes.
vlmfig::FigureDocument *figureWindow(Window &w, const QString &name)
{
    auto fig = std::make_shared<FigureItem>();
    fig->figtype = "Figure";
    fig->figDM = "2D";
    const QString item = w->vlmmodel->addFigureItem(fig, name);
    w->openItemWindow(path("Figure", item));
    test::settle();
    return dynamic_cast<vlmfig::FigureDocument *>(w->windows().window(path("Figure", item)));
}

} // namespace

TEST(HuntItems, AFigureWindowKeptOpenWhenItsItemWentNamesNoLaterItem)
{
    Window w;
    test::selectTree(*w, "Folder1", "Figure");
    QPointer<vlmfig::FigureDocument> kept = figureWindow(w, "A");
    QPointer<vlmfig::FigureDocument> other = figureWindow(w, "B");
    ASSERT_TRUE(kept && other);
    // The user deletes A and keeps its window.
    w->tableWidget_PE->selectRow(rowOf(*w, "A"));
    answerNextBox(QMessageBox::No);
    w->deletedata();
    test::settle();
    ASSERT_TRUE(kept);
    EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{"B"});
    // B takes the name A.
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, "B"), 1), QStringLiteral("A"), Qt::EditRole));
    EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{"A"});
    EXPECT_EQ(w->windows().window(path("Figure", "A")), static_cast<DocumentWindow *>(other.data()));
    // Closing the kept window leaves the item A, whose window is the other one.
    answerNextBox(QMessageBox::Yes);
    kept->closeWindow();
    test::settle();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(other);
    EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{"A"});
}

TEST(HuntItems, RenamedItemsWithOddNamesComeBackFromTheFile)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Figure");
    // ":", "*" and the like are cleaned from new figures' names only, not from names typed.
    const QStringList names{"a,b", "x y", "über", "a.b", " ", "a:b", "x*y?"};
    for (int i = 0; i < names.size(); ++i) {
        figureWindow(w, QStringLiteral("F%1").arg(i));
        ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, QStringLiteral("F%1").arg(i)), 1), names[i], Qt::EditRole))
            << names[i].toStdString();
    }
    test::selectTree(*w, "Folder1", "Table");
    const ItemPath t = newTable(w);
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, t.item), 1), QStringLiteral("Renamed"), Qt::EditRole));
    EXPECT_EQ(w->windows().window(path("Table", "Renamed"))->itemPath().item, "Renamed");
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    w->loadproject(dir.file("p.vlm"));
    test::settle();
    QStringList figs = test::items(*w, "Folder1", "Figure");
    QStringList want = names;
    figs.sort();
    want.sort();
    EXPECT_EQ(figs, want);
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"Renamed"});
    for (const QString &n : names) EXPECT_NE(w->windows().window(path("Figure", n)), nullptr) << n.toStdString();
    EXPECT_FALSE(w->unsaved);
}

TEST(HuntItems, AFigureWindowKeptOpenThroughNewProjectNamesNoItemOfTheNewProject)
{
    Window w;
    test::selectTree(*w, "Folder1", "Figure");
    QPointer<vlmfig::FigureDocument> kept = figureWindow(w, "A");
    ASSERT_TRUE(kept);
    // New Project: the changes are discarded, the figure window is kept.
    w.dialogs->buttons.push_back(QMessageBox::Discard);
    answerNextBox(QMessageBox::No);
    w->actionContainer.value("actionnewpj")->trigger();
    test::settle();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
    EXPECT_EQ(w->windows().window(path("Figure", "A")), nullptr);
    // The new project's own figure A is found as its item's window and outlives the kept one.
    test::selectTree(*w, "Folder1", "Figure");
    QPointer<vlmfig::FigureDocument> fresh = figureWindow(w, "A");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(w->windows().window(path("Figure", "A")), static_cast<DocumentWindow *>(fresh.data()));
    answerNextBox(QMessageBox::Yes);
    kept->closeWindow();
    test::settle();
    EXPECT_TRUE(fresh);
    EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{"A"});
}

TEST(HuntItems, ACellStillBeingTypedInIsTakenBeforeNewOpenSaveAndClose)
{
    // A value typed into a cell and not yet confirmed reached the workbook only when
    // its editor lost the focus: New and Open checked the unsaved mark before, found
    // the saved project unchanged, and dropped the value without a question; Save wrote
    // the file without it, and closing lost it.
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    const ItemPath t = newTable(w);
    VlmTablePanel *panel = tableWindow(w, t);
    ASSERT_NE(panel, nullptr);
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    QTableView *view = panel->tb;
    const auto typeInto = [&](int row, const char *text) {
        const QModelIndex cell = view->model()->index(row, 0);
        view->setCurrentIndex(cell);
        view->setFocus();
        view->edit(cell);
        test::settle();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QLatin1String(text));
        ASSERT_FALSE(w->unsaved);
    };
    const auto cell = [&](int row) { return panel->workbook().viewdf().data().iat(row, 0).repr(); };

    for (const auto &[action, typed] : {std::pair{"actionnewpj", "42"}, {"actionopenpj", "43"}}) {
        SCOPED_TRACE(action);
        typeInto(0, typed);
        w.dialogs->clear();
        w.dialogs->buttons.push_back(QMessageBox::Cancel);
        w->actionContainer.value(QLatin1String(action))->trigger();
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{t.item});
        EXPECT_EQ(cell(0), QLatin1String(typed) + ".0");
        ASSERT_TRUE(w->saveproject());
        ASSERT_FALSE(w->unsaved);
    }

    // Save writes what was typed.
    typeInto(1, "7.5");
    ASSERT_TRUE(w->saveproject());
    EXPECT_FALSE(w->unsaved);
    VLMModel back(w->vlmmodel->version);
    back.projectInit();
    back.loadproject(dir.file("p.vlm"));
    EXPECT_EQ(back.project["Folder1"].Table.at(t.item)->at("Sheet1").data().iat(1, 0).repr(), "7.5");

    // Closing asks.
    typeInto(2, "3");
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::No);
    EXPECT_FALSE(w->window()->close());
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(w.exits.empty());
}

TEST(HuntItems, TheTableWindowsKeysStillActAfterASave)
{
    // Save took the focus off the table (to have a value still being typed taken) and
    // left it nowhere, so Ctrl+Z and Ctrl+Shift+Z right after Ctrl+S did nothing until the
    // table was clicked again. Edit, save, undo, save again: the file holds what was
    // last shown, and the table opened again from it has no step to undo.
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    const ItemPath t = newTable(w);
    VlmTablePanel *panel = tableWindow(w, t);
    ASSERT_NE(panel, nullptr);
    QTableView *view = panel->tb;
    const auto cell = [&] { return panel->workbook().viewdf().data().iat(0, 0).repr(); };
    const auto keys = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : w->window(), key, mods);
        test::settle();
    };
    const QModelIndex at = view->model()->index(0, 0);
    view->setCurrentIndex(at);
    view->setFocus();
    view->edit(at);
    test::settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    test::settle();
    const QString typed = cell();
    w.dialogs->files.push_back(dir.file("p.vlm"));

    keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(w->unsaved);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(cell(), typed);
    const QString before = cell();
    EXPECT_TRUE(w->unsaved);
    keys(Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(w->unsaved);
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(cell(), typed);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(), before);

    // A value still being typed when Ctrl+S is pressed is saved, and Ctrl+Z takes it back.
    view->setCurrentIndex(at);
    view->edit(at);
    test::settle();
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("43"));
    keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(cell(), "43.0");
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(), before);
    keys(Qt::Key_S, Qt::ControlModifier);

    w.dialogs->clear();
    w.dialogs->files.push_back(dir.file("p.vlm"));
    w->actionContainer.value("actionopenpj")->trigger();
    test::settle();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    test::selectTree(*w, "Folder1", "Table");
    ASSERT_TRUE(w->openItemWindow(t));
    VlmTablePanel *again = tableWindow(w, t);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->workbook().viewdf().data().iat(0, 0).repr(), before);
    EXPECT_FALSE(again->undoAction->isEnabled());
    EXPECT_FALSE(again->redoAction->isEnabled());
}

TEST(HuntItems, AnItemOrSheetDraggedOntoTheFolderTreeIsNoFileToOpen)
{
    // An item row of the item table, or a sheet tab of a table window, let go over the
    // folder tree (as to move it to another folder) was taken for a file: its text
    // "folder,group,item" went to the table import, which said that no such file exists.
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    const ItemPath t = newTable(w);
    test::selectTree(*w, "Folder1", "Table");
    const QString status = w->statusbar->currentMessage();
    QWidget *viewport = w->treeWidget_PE->viewport();
    const struct {
        const char *what;
        ItemPath path;
    } cases[] = {{"item", t}, {"sheet", ItemPath{"Folder1", "Table", t.item, QStringLiteral("Sheet1")}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        mime.setText(c.path.sheet ? QStringList{c.path.folder, c.path.group, c.path.item, *c.path.sheet}.join(u',')
                                  : QStringList{c.path.folder, c.path.group, c.path.item}.join(u','));
        mime.setData(ItemPath::mimeType(), c.path.encode());
        const QPoint at(5, 5);
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        test::settle();
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(w->statusbar->currentMessage(), status);
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{t.item});
    }
}

TEST(HuntItems, FigureFilesDroppedWithNoFolderSelectedAskForOne)
{
    // Figure files go to the folder selected in the tree, as table files do. With none
    // selected (a click beside the tree's nodes) the drop ended in "KeyError: None"
    // before any file was read, and the files after them were not read either.
    Window w;
    test::TempDir dir;
    const QStringList files{test::writeFile(dir, "a.vlmfig", "x"), test::writeFile(dir, "b.vlmfigz", "x"),
                            test::writeFile(dir, "c.csv", "a,b\n1,2\n")};
    test::clearTree(*w);
    w->dragloadfilewntrance(files);
    test::settle();
    const auto boxes = w.dialogs->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Notice");
    for (const char *name : {"a.vlmfig", "b.vlmfigz", "c.csv"})
        EXPECT_TRUE(boxes[0].text.contains(QLatin1String(name))) << name;
    EXPECT_EQ(w->statusbar->currentMessage(), "File load Failed!");
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
}

TEST(HuntItems, ANewFolderKeepsTheNodeWhoseItemsAreOnView)
{
    // The tree is built anew when a folder comes; its selection went with it while the
    // item table still showed the rows of the node that had been selected. Those rows
    // could not be opened, and "DeleteCurrent" on them failed with a KeyError.
    Window w;
    const ItemPath first = newTable(w);
    newTable(w);
    QTreeWidgetItem *tableNode = w->treeRoot.value("Folder1").subtree.value("Table");
    ASSERT_EQ(w->treeWidget_PE->currentItem(), tableNode);
    w->actionContainer.value("actionNewFolder")->trigger();
    test::settle();
    ASSERT_EQ(test::folders(*w), (QStringList{"Folder1", "Folder2"}));
    tableNode = w->treeRoot.value("Folder1").subtree.value("Table");
    EXPECT_EQ(w->treeWidget_PE->currentItem(), tableNode);
    EXPECT_TRUE(tableNode->isSelected());

    w->tableWidget_PE->selectRow(rowOf(*w, first.item));
    w.dialogs->buttons.push_back(QMessageBox::Yes);   // the question before the item goes
    w->actionContainer.value("actionDeleteCurrent")->trigger();
    test::settle();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(w.dialogs->boxes()[0].text.contains(first.item));
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    EXPECT_FALSE(test::items(*w, "Folder1", "Table").contains(first.item));
}

TEST(HuntItems, ATableWindowTheFolderViewHidAnswersNoActionOfTheAnalysisAndPlotMenus)
{
    // Selecting another folder hides the table window of Folder1, which stayed the
    // document area's current window: the plot actions drew from it and filed the
    // figure in the folder on view, and the curve-fit and clustering windows opened on
    // a table the user could not see.
    struct Case {
        const char *action;
        bool errorBox;   // the 2-D plot actions say where their data come from
    };
    for (const Case &c : {Case{"actionLineChart", true}, Case{"action3dLine", false}, Case{"actioncurvefit", false},
                          Case{"actioncluster", false}}) {
        SCOPED_TRACE(c.action);
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        test::TempDir dir;
        VlmTablePanel *table = test::importAndOpenTable(*w, dir, "xy.csv", "x,y,z\n1,2,3\n2,4,5\n3,5,8\n4,7,9\n");
        ASSERT_TRUE(table);
        test::setRole(*table, {0}, "X");
        test::setRole(*table, {1}, "Y");
        test::setRole(*table, {2}, "Z");
        test::selectColumns(*table, {0, 1, 2});
        QMdiSubWindow *sub = w->windows().subWindowOf(table);
        ASSERT_EQ(w->mdiMain->currentSubWindow(), sub);
        const QString other = w->addnewFolder();
        test::selectTree(*w, other, "Table");
        test::settle();
        ASSERT_FALSE(sub->isVisible());
        w.dialogs->clear();
        w->actionContainer.value(QLatin1String(c.action))->trigger();
        test::settle();
        EXPECT_FALSE(w->fitobj);
        EXPECT_FALSE(w->clusterobj);
        EXPECT_TRUE(test::figureWindows(*w).empty());
        EXPECT_TRUE(test::items(*w, other, "Figure").isEmpty());
        EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
        EXPECT_FALSE(sub->isVisible());
        if (c.errorBox) {
            EXPECT_EQ(w.dialogs->boxes().size(), 1u);
            EXPECT_TRUE(w.dialogs->showed("Error", "Select the columns to plot in a table window first."));
        } else {
            EXPECT_TRUE(w.dialogs->boxes().empty());
        }
        // Hidden by another group of its own folder, it answers them, as it always did.
        test::selectTree(*w, "Folder1", "Data");
        test::settle();
        ASSERT_FALSE(sub->isVisible());
        w.dialogs->clear();
        w->actionContainer.value(QLatin1String(c.action))->trigger();
        test::settle();
        EXPECT_TRUE(w->fitobj || w->clusterobj || !test::figureWindows(*w).empty());
        if (w->fitobj) w->fitobj->close();
        if (w->clusterobj) w->clusterobj->close();
        for (vlmfig::Fig2DCore *fig : test::figureWindows(*w)) fig->closeWindow(true);
        test::settle();
        // Shown again, the same window answers them.
        test::selectTree(*w, "Folder1", "Table");
        test::settle();
        ASSERT_TRUE(sub->isVisible());
        w->mdiMain->setActiveSubWindow(sub);
        test::selectColumns(*table, {0, 1, 2});
        w.dialogs->clear();
        w->actionContainer.value(QLatin1String(c.action))->trigger();
        test::settle();
        EXPECT_TRUE(w->fitobj || w->clusterobj || !test::figureWindows(*w).empty());
        if (w->fitobj) w->fitobj->close();
        if (w->clusterobj) w->clusterobj->close();
    }
}
