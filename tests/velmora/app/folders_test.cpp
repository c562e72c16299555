// Folders, the item view and the document windows it shows, the context menus, the
// deletions and the merge and export questions.
#include "apptest.h"

#include "core/errors.h"
#include "velmora/utils/vlmbase/vlmdata.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>

#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::Window;

namespace {

// A document of a kind in a folder and group, as document windows describe themselves.
// A null kind is a sub-window the registry does not know.
QMdiSubWindow *document(Velmora &w, const char *kind, const char *folder, const char *group)
{
    // The title also serves as the item name in the ItemPath below, so a Table document in
    // Folder1's Table group is named "Table Folder1 Table". Two calls with the same arguments give
    // two windows of the same name.
    const QString title = QStringLiteral("%1 %2 %3").arg(kind ? kind : "none", folder, group);
    if (!kind) {
        // A bare QWidget put straight into mdiMain goes round windows(), so widgetinfo has no
        // kind, folder or group to give for it and throws AttributeError.
        auto *doc = new QWidget;
        doc->setWindowTitle(title);
        QMdiSubWindow *sub = w.mdiMain->addSubWindow(doc);
        sub->show();
        return sub;
    }
    auto *doc = new DocumentWidget(QString::fromLatin1(kind),
                                   ItemPath{QString::fromLatin1(folder), QString::fromLatin1(group), title, std::nullopt});
    // Opened through windows(), unlike the plain widget above; this is what lets widgetinfo report
    // the kind and the folder later on.
    return w.windows().open(doc, doc);
}

// Builds a fresh table item on each call, so that no two items share fit data. The flag for fit
// data counts only when there is a result table to hold it: with result false the fitted argument
// is ignored. The fit value itself is a filler, as the tests ask no more than whether fitdata is
// null.
std::shared_ptr<VlmTbModel> book(bool fitted = false, bool result = true)
{
    auto b = std::make_shared<VlmTbModel>();
    b->newtable(QStringLiteral("Sheet1"));
    if (result) {
        b->newtable(QStringLiteral("result"));
        if (fitted)
            b->at(QStringLiteral("result")).fitdata = Value(List{Value(NumArray{1.0, 2.0})});
    }
    return b;
}

} // namespace

// Takes folders through adding, emptying, deleting with a group node selected, and deleting with
// nothing selected, first by direct calls and then through the actions. The two routes differ when
// no folder is selected: the method throws, while the action shows a notice.
TEST(MainFolders, NewAndDeleted)
{
    Window w;
    test::LogCapture log;
    // The window starts out with Folder1, so the first folder added gets the number 2.
    EXPECT_EQ(w->addnewFolder(), "Folder2");
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2"}));
    ASSERT_NE(w->treeRoot.value("Folder2").id, nullptr);
    w->addloadfolder("Folder1");   // an existing name is emptied in its place
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2"}));

    // With a group node selected the whole folder goes.
    test::selectTree(*w, "Folder2", "Table");
    // The table goes into Folder2's Table group, but the Data group is the one selected when the
    // folder is deleted. The folder must go with the contents of its other groups, not just with
    // the group picked.
    w->vlmmodel->addnewTable();
    test::selectTree(*w, "Folder2", "Data");
    w->deleteFolder();
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1"}));
    EXPECT_TRUE(log.contains("Delete Folder2"));

    // Nothing selected: the model refuses before changing anything; the action says
    // what it needs.
    test::clearTree(*w);
    // Called directly, deleteFolder throws and shows no box. The single box counted below
    // therefore comes from the action, which has to look for a selected folder before it calls on.
    EXPECT_THROW(w->deleteFolder(), KeyError);
    w->actionContainer.value("actionDeleteFolder")->trigger();
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1"}));
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "Select the folder to delete first.");

    // Folder2 is gone by now, yet the next folder is Folder3: the number of a deleted folder is
    // not given out again.
    w->actionContainer.value("actionNewFolder")->trigger();
    EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder3"}));
}

// DeleteFolder deletes the folder its question named, though the tree turned to another
// folder while the question was up (as a toolbox's result filed meanwhile turns it): that
// other folder went with all it held.
TEST(MainFolders, DeleteFolderDeletesTheFolderItsQuestionNamed)
{
    // Runs a callback at the moment the question would be on screen, then hands over to
    // ScriptedDialogs, which records the box and returns the queued button. The view is thus
    // changed after the action has worded its question and before it gets the answer.
    struct TurningDialogs : test::ScriptedDialogs {
        std::function<void()> whileAsked;
        QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::information(parent, title, text, buttons, defaultButton);
        }
    };
    Window w;
    auto turning = std::make_unique<TurningDialogs>();
    // The plain pointer is taken before the move, since the window owns the dialogs afterwards.
    // w.dialogs is then set to the same object, so that what the test reads and what the window
    // uses stay one and the same.
    TurningDialogs *dialogs = turning.get();
    w->setDialogs(std::move(turning));
    w.dialogs = dialogs;
    const QString other = w->addnewFolder();
    // Table numbers run on across folders: Folder1 gets Table1 and the other folder Table2. The
    // name left at the end therefore tells which folder's table survived.
    for (const QString &folder : {QStringLiteral("Folder1"), other}) {
        test::selectTree(*w, folder, "Table");
        w->vlmmodel->addnewTable();
    }
    test::selectTree(*w, "Folder1", "Table");
    // The callback holds w and other by reference; both outlive the trigger below, which is where
    // it runs.
    dialogs->whileAsked = [&w, &other] { test::selectTree(*w, other, "Table"); };
    dialogs->buttons.push_back(QMessageBox::Yes);
    w->actionContainer.value("actionDeleteFolder")->trigger();
    test::settle();
    EXPECT_EQ(test::folders(*w), QStringList{other});
    EXPECT_EQ(test::items(*w, other, "Table"), QStringList{"Table2"});
}

// The item model has to take both its folder and its group from the tree node selected, and to
// drop the group when a folder node is picked.
TEST(MainFolders, TheItemTableFollowsTheTree)
{
    Window w;
    // Added before anything is selected in the test, the table still lands in Folder1's Table
    // group, as the row count of 1 below shows.
    w->vlmmodel->addnewTable();
    w->addnewFolder();
    test::selectTree(*w, "Folder1", "Table");
    EXPECT_EQ(w->vlmmodel->rowCount(), 1);
    test::selectTree(*w, "Folder2", "Table");
    EXPECT_EQ(w->vlmmodel->rowCount(), 0);
    EXPECT_EQ(w->vlmmodel->rootitem(), std::optional<QString>("Folder2"));
    test::selectTree(*w, "Folder1");
    EXPECT_EQ(w->vlmmodel->rootitem(), std::optional<QString>("Folder1"));
    // A folder node names no group, so childitem is empty rather than holding on to "Table" from
    // the selection before.
    EXPECT_EQ(w->vlmmodel->childitem(), std::nullopt);
}

// Checks which document windows are on view for each kind of tree node. Under a folder node the
// folder alone decides; under a group node the kind of the document decides as well, whatever
// group the document itself names.
TEST(MainFolders, DocumentWindowsShownBySelection)
{
    Window w;
    w->addnewFolder();
    struct Doc {
        const char *kind;
        const char *folder;
        const char *group;
    };
    // The order matters, as the flags in the cases below match these entries by index. "figure"
    // and "Figure" are two different kinds here: the first is shown under the Table and the Figure
    // group, the second under its folder node but under neither group.
    const Doc docs[] = {
        {"RawDataFigure", "Folder1", "Data"},  {"SpeDataFigure", "Folder1", "Data"}, {"Table", "Folder1", "Table"},
        {"figure", "Folder1", "Figure"},       {"SignalFigure", "Folder1", "Table"}, {"Figure", "Folder1", "Figure"},
        {"RawDataFigure", "Folder2", "Data"},  {"Table", "Folder2", "Table"},
    };
    std::vector<QMdiSubWindow *> subs;
    for (const Doc &d : docs)
        subs.push_back(document(*w, d.kind, d.folder, d.group));

    struct Case {
        const char *what;
        std::optional<QString> folder;
        std::optional<QString> group;
        std::vector<bool> shown;
    };
    // Reading one row: for the Table group the flags 0,0,1,1,1,0,0,0 show entries 2 to 4, which
    // are the Table, the "figure" and the SignalFigure of Folder1. Entry 7, a Table too, stays
    // hidden because it belongs to Folder2.
    const Case cases[] = {
        {"nothing selected", std::nullopt, std::nullopt, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"folder node", QString("Folder1"), std::nullopt, {1, 1, 1, 1, 1, 1, 0, 0}},
        {"Data group", QString("Folder1"), QString("Data"), {1, 1, 0, 0, 0, 0, 0, 0}},
        {"Table group", QString("Folder1"), QString("Table"), {0, 0, 1, 1, 1, 0, 0, 0}},
        {"Figure group", QString("Folder1"), QString("Figure"), {0, 0, 0, 1, 0, 0, 0, 0}},
        {"other folder", QString("Folder2"), std::nullopt, {0, 0, 0, 0, 0, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The tree is put on Folder2 first so that clearing it is a real change of selection, and
        // the windows have something to react to.
        if (!c.folder) {
            test::selectTree(*w, "Folder2");
            test::clearTree(*w);
        }
        else
            test::selectTree(*w, *c.folder, c.group.value_or(QString()));
        // isHidden tells whether the sub-window itself was hidden. isVisible would also depend on
        // its parents being on screen, which this test does not arrange.
        for (size_t i = 0; i < subs.size(); ++i)
            EXPECT_EQ(!subs[i]->isHidden(), c.shown[i]) << docs[i].kind << " " << docs[i].folder << " " << docs[i].group;
    }

    // A group outside the three leaves every window as it was.
    test::selectTree(*w, "Folder1");
    // The rule is called directly with a made-up group name, since the tree has no such node to
    // select. The loop stops at 6 because the first six documents are Folder1's, the ones the
    // folder node has just shown.
    w->updateshowedwidgets(Record{{"rootitem", "Folder1"}, {"childitem", "Other"}});
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FALSE(subs[i]->isHidden());
}

// The unknown window is placed between two known ones, to show how far the rule gets before it
// throws: the windows ahead of it are already changed and those after it are left alone.
TEST(MainFolders, ASubWindowOutsideTheRegistryStopsTheRule)
{
    Window w;
    QMdiSubWindow *first = document(*w, "Table", "Folder1", "Table");
    QMdiSubWindow *odd = document(*w, nullptr, "Folder1", "Table");
    QMdiSubWindow *last = document(*w, "Table", "Folder1", "Table");
    EXPECT_THROW(w->widgetinfo(odd), AttributeError);
    EXPECT_EQ(w->widgetinfo(first).widgettype, "Table");
    EXPECT_EQ(w->widgetinfo(first).rootitem, "Folder1");
    // Null folder and null group mean that nothing is selected, so each window would be hidden.
    // The first one is, then the unknown one throws, and the last keeps its shown state.
    EXPECT_THROW(w->updateshowedwidgets(Record{{"rootitem", Value()}, {"childitem", Value()}}), AttributeError);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(last->isHidden());
}

// ---- context menus ----

TEST(MainContextMenus, ItemTableMenuByGroupRowAndFitData)
{
    Window w;
    const QStringList deletes{"actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"};
    test::selectTree(*w, "Folder1", "Table");
    // The three items become rows 0, 1 and 2, which the selections below count on: a result with
    // fit data, a result without, and no result table at all.
    w->vlmmodel->addTableItem(book(true), QStringLiteral("fitted"));
    w->vlmmodel->addTableItem(book(false), QStringLiteral("plain"));
    w->vlmmodel->addTableItem(book(false, false), QStringLiteral("noresult"));

    const QStringList table{"actionOpenDataTable", "actionNewTable", "actionImportTable", "actionMergeresult"};
    w->tableWidget_PE->selectRow(0);
    const QStringList fittedRow = table + QStringList{"actionViewfittedSignal", "actionDropfittedSignal", "Export Result"} + deletes;
    // The two fitted-signal entries depend on the row selected, so the menu is built anew after
    // each change of selection instead of being kept.
    EXPECT_EQ(test::actionNames(w->buildTableMenu()), fittedRow);
    ASSERT_NE(w->tablemenuexport, nullptr);
    EXPECT_EQ(test::actionNames(w->tablemenuexport),
              QStringList({"actionToCSV", "actionToMatlabfile", "actionToExcel", "actionToVlmTable"}));
    EXPECT_EQ(w->tablemenuexport->title(), "Export Result");
    // Row 2 has no result table, so the look for fit data must cope with its absence and give the
    // same menu as row 1, whose result has no fit.
    for (int row : {1, 2}) {
        w->tableWidget_PE->selectRow(row);
        const QStringList plainRow = table + QStringList{"Export Result"} + deletes;
        EXPECT_EQ(test::actionNames(w->buildTableMenu()), plainRow);
    }
    w->tableWidget_PE->clearSelection();
    EXPECT_EQ(test::actionNames(w->buildTableMenu()), QStringList({"actionNewTable", "actionImportTable"}));

    // A folder node: only the deletions with a row, nothing without.
    w->tableWidget_PE->selectRow(0);
    // With its signals blocked the tree moves to the folder node while the model goes on listing
    // Folder1's tables and row 0 stays selected. The deletions alone are then offered, so the menu
    // goes by the tree's node and not by the group the model lists. The signals have to be let
    // through again for the group changes further down.
    w->treeWidget_PE->blockSignals(true);   // the table keeps its rows
    test::selectTree(*w, "Folder1");
    w->treeWidget_PE->blockSignals(false);
    EXPECT_EQ(test::actionNames(w->buildTableMenu()), deletes);
    w->tableWidget_PE->clearSelection();
    EXPECT_TRUE(w->buildTableMenu()->actions().isEmpty());

    test::selectTree(*w, "Folder1", "Data");
    EXPECT_EQ(test::actionNames(w->buildTableMenu()), QStringList{"actionimportfile"});
    test::selectTree(*w, "Folder1", "Figure");
    EXPECT_EQ(test::actionNames(w->buildTableMenu()), QStringList({"actionImportVLMfig", "actionImportVLMfigfolder"}));
}

// Complements the empty Data and Figure groups above with a selected row in each. The Data row
// comes from a real file read by DataLoad, the Figure row from a plain figure.
TEST(MainContextMenus, DataAndFigureRows)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Data");
    const LoadResult loaded = DataLoad(test::writeFile(dir, "a.tdms", test::tdmsFile())).read();
    // Stops here when the file could not be read; otherwise a bad load would show up further down
    // as a puzzling difference in the menu.
    ASSERT_TRUE(loaded.flag);
    w->vlmmodel->addDataItem(loaded.data);
    w->tableWidget_PE->selectRow(0);
    EXPECT_EQ(test::actionNames(w->buildTableMenu()),
              QStringList({"actionOpenDataTable", "actionimportfile", "actionOpenDataFig", "actionMergedata",
                           "actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"}));

    test::selectTree(*w, "Folder1", "Figure");
    test::addPlainFigure(*w, QStringLiteral("plot"));
    w->tableWidget_PE->selectRow(0);
    // With a figure selected, the folder import offered for the empty group gives way to the
    // export and the deletions, while the import of a single figure stays.
    EXPECT_EQ(test::actionNames(w->buildTableMenu()),
              QStringList({"actionImportVLMfig", "actionExportFigure", "actionDeleteCurrent", "actionDeleteChecked",
                           "actionDeleteAll"}));
}

// Each group node adds one export entry of its own after the common ones. The empty group name
// selects the folder node, which adds nothing.
TEST(MainContextMenus, FolderTreeMenu)
{
    Window w;
    const QStringList common{"actionNewFolder", "actionDeleteFolder", "actionDeleteAllFolder", "actionExpandAall",
                             "actionCollapseAll"};
    const struct {
        const char *group;
        const char *extra;
    } cases[] = {{"Table", "actionExportTableFolder"}, {"Figure", "actionExportFigureFolder"},
                 {"Data", "actionTovlmdata"}, {"", nullptr}};
    for (const auto &c : cases) {
        test::selectTree(*w, "Folder1", c.group);
        const QStringList expected = c.extra ? common + QStringList{c.extra} : common;
        EXPECT_EQ(test::actionNames(w->buildTreeMenu()), expected) << c.group;
    }
    // With nothing selected the menu is still the common one, actionDeleteFolder included. That is
    // why the action itself has to deal with there being no folder to delete.
    test::clearTree(*w);
    EXPECT_EQ(test::actionNames(w->buildTreeMenu()), common);
}

// Opens the tree's menu twice, and expects the first menu object to be gone and the second to be
// kept in treemenu.
TEST(MainContextMenus, ARightClickRunsTheMenuAndOnlyTheLatestStays)
{
    Window w;
    w->window()->show();
    // A QPointer turns null by itself when its object is destroyed, so the first menu can be asked
    // about after its deletion without touching freed memory.
    QPointer<VLMMenu> first;
    for (int i = 0; i < 2; ++i) {
        // The timer is set before the signal is sent, because the menu runs inside the emit and
        // has to be closed from within it. Set afterwards, it would come too late to let the emit
        // return.
        QTimer::singleShot(50, [&w] {
            if (w->treemenu)
                w->treemenu->close();
        });
        emit w->treeWidget_PE->customContextMenuRequested(QPoint(3, 3));
        if (i == 0)
            first = w->treemenu;
    }
    // Pending events are given a chance to run before the check, as the old menu may be destroyed
    // by a deferred deletion and not at once.
    test::settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(w->treemenu, nullptr);
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

// ---- deletion and merges ----

TEST(MainDeletion, SelectedCheckedAndAll)
{
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    for (int i = 0; i < 5; ++i)
        w->vlmmodel->addnewTable();
    // Rows count from 0, so row 1 is Table2.
    w->tableWidget_PE->selectRow(1);
    w->deletedata();
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList({"Table1", "Table3", "Table4", "Table5"}));
    // The rows are those left after the first deletion: Table1, Table3, Table4, Table5. Checking
    // rows 0 and 2 marks Table1 and Table4, which leaves Table3 and Table5.
    w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    w->vlmmodel->setData(w->vlmmodel->index(2, 0), Qt::Checked, Qt::CheckStateRole);
    w->deletecheckeddata();
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList({"Table3", "Table5"}));
    w->deletealldata();
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
    w->deletealldata();   // an empty group: nothing to remove
    // Called directly, the three methods show no box. The question belongs to the menu's actions,
    // which the next test triggers.
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

// Runs each deletion entry with each kind of answer, and then with nothing to delete. An answer
// other than Yes must leave all three tables, and the question must name the group and each item
// that would go.
TEST(MainDeletion, TheItemTableMenuAsksBeforeItemsGo)
{
    // The menu's entries took a recording or a result table, all of a group's with
    // DeleteAll, at one click without a question.
    struct Case {
        const char *what;
        const char *action;
        // Escape stands for a box closed without a choice, which has to count as No.
        QMessageBox::StandardButton answer;
        QStringList left;        // the Table items after the answer
        const char *names;       // a word the question holds
    };
    const QStringList all{"Table1", "Table2", "Table3"};
    const Case cases[] = {
        {"current, no", "actionDeleteCurrent", QMessageBox::No, all, "Table2"},
        {"current, box left", "actionDeleteCurrent", QMessageBox::Escape, all, "Table2"},
        {"current, yes", "actionDeleteCurrent", QMessageBox::Yes, {"Table1", "Table3"}, "Table2"},
        {"checked, no", "actionDeleteChecked", QMessageBox::No, all, "Table1, Table3"},
        {"checked, yes", "actionDeleteChecked", QMessageBox::Yes, {"Table2"}, "Table1, Table3"},
        {"all, no", "actionDeleteAll", QMessageBox::No, all, "Table1, Table2, Table3"},
        {"all, yes", "actionDeleteAll", QMessageBox::Yes, {}, "Table1, Table2, Table3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A window of its own for each case, so that the tables are again Table1 to Table3 and no
        // check mark is carried over.
        Window w;
        test::selectTree(*w, "Folder1", "Table");
        for (int i = 0; i < 3; ++i)
            w->vlmmodel->addnewTable();
        // The checked rows 0 and 2 and the selected row 1 have nothing in common. An entry that
        // took the wrong set would leave other tables behind: Current must leave Table1 and
        // Table3, Checked must leave Table2.
        w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        w->vlmmodel->setData(w->vlmmodel->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        w->tableWidget_PE->selectRow(1);
        w.dialogs->clear();
        w.dialogs->buttons.push_back(c.answer);
        QAction *entry = nullptr;
        // The action is looked up in the menu just built and not in actionContainer, so the case
        // also proves that the menu offers it.
        for (QAction *a : w->buildTableMenu()->actions())
            if (a->objectName() == QLatin1String(c.action)) entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        test::settle();
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, entry->text());
        EXPECT_TRUE(boxes[0].text.contains("Folder1/Table")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains(c.names)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so that pressing Enter without reading keeps the items.
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), c.left);
    }
    // Nothing to delete asks nothing.
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    w.dialogs->clear();
    for (const char *name : {"actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"})
        w->actionContainer.value(QString::fromLatin1(name))->trigger();
    w->vlmmodel->addnewTable();
    w->tableWidget_PE->clearSelection();
    // Clearing the selection leaves Qt's current index where it was, and that could still point
    // the action to Table1. The index is reset too, so that there is truly no current row.
    w->tableWidget_PE->setCurrentIndex(QModelIndex());
    w->actionContainer.value("actionDeleteCurrent")->trigger();
    w->actionContainer.value("actionDeleteChecked")->trigger();
    test::clearTree(*w);   // no group on view: nothing to remove either
    for (const char *name : {"actionDeleteCurrent", "actionDeleteChecked", "actionDeleteAll"})
        w->actionContainer.value(QString::fromLatin1(name))->trigger();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"Table1"});
}

// The items confirmed go from the group the question named, though the view turned to
// another folder's group while the question was up (as a toolbox's result filed meanwhile
// turns it): the row, the checked rows or all the items of that other group went.
TEST(MainDeletion, TheItemsConfirmedGoThoughTheViewTurnedWhileAsked)
{
    // The same turning of the view as for the folder question, here for the questions of the three
    // item deletions.
    struct TurningDialogs : test::ScriptedDialogs {
        std::function<void()> whileAsked;
        QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::information(parent, title, text, buttons, defaultButton);
        }
    };
    const struct {
        const char *action;
        QStringList left;   // Folder1's tables after the Yes
    } cases[] = {
        {"actionDeleteCurrent", {"Table1", "Table3"}},
        {"actionDeleteChecked", {"Table2"}},
        {"actionDeleteAll", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Window w;
        auto turning = std::make_unique<TurningDialogs>();
        TurningDialogs *dialogs = turning.get();
        w->setDialogs(std::move(turning));
        w.dialogs = dialogs;
        const QString other = w->addnewFolder();
        // Folder1 gets Table1 to Table3 and the other folder Table4 to Table6. No name occurs
        // twice, so the lists at the end show exactly which folder lost what.
        for (const QString &folder : {QStringLiteral("Folder1"), other}) {
            test::selectTree(*w, folder, "Table");
            for (int i = 0; i < 3; ++i)
                w->vlmmodel->addnewTable();
        }
        test::selectTree(*w, "Folder1", "Table");
        w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        w->vlmmodel->setData(w->vlmmodel->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        w->tableWidget_PE->selectRow(1);
        QAction *entry = nullptr;
        for (QAction *a : w->buildTableMenu()->actions())
            if (a->objectName() == QLatin1String(c.action)) entry = a;
        ASSERT_NE(entry, nullptr);
        // While the question is up the view turns to the other folder's tables, its
        // first row checked and its second picked.
        dialogs->whileAsked = [&w, &other] {
            // This makes a late look at the view visible. Read after the answer, the current row
            // would be Table5, the checked row Table4 and the whole group Table4 to Table6, so any
            // of these missing shows that the action did not hold on to what it asked about.
            test::selectTree(*w, other, "Table");
            w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
            w->tableWidget_PE->selectRow(1);
        };
        dialogs->buttons.push_back(QMessageBox::Yes);
        entry->trigger();
        test::settle();
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), c.left);
        EXPECT_EQ(test::items(*w, other, "Table"), (QStringList{"Table4", "Table5", "Table6"}));
        // The table the user looks at lists the other folder's tables still.
        EXPECT_EQ(w->vlmmodel->vieweditemnames(), (QStringList{"Table4", "Table5", "Table6"}));
    }
}

// Dropping the fit changes the inside of an item, so the test looks at the item's fitdata and not
// just at the list of names. The item has to stay in the group under each answer.
TEST(MainDeletion, DroppingAFittedSignalAsksFirst)
{
    // The entry took the fit data of a result table at one click, without a question.
    struct Case {
        const char *what;
        QMessageBox::StandardButton answer;
        bool kept;
    };
    const Case cases[] = {
        {"no", QMessageBox::No, true},
        {"box left", QMessageBox::Escape, true},
        {"yes", QMessageBox::Yes, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        test::selectTree(*w, "Folder1", "Table");
        w->vlmmodel->addTableItem(book(true), QStringLiteral("fitted"));
        w->tableWidget_PE->selectRow(0);
        w.dialogs->clear();
        w.dialogs->buttons.push_back(c.answer);
        QAction *entry = nullptr;
        for (QAction *a : w->buildTableMenu()->actions())
            if (a->objectName() == QLatin1String("actionDropfittedSignal")) entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        test::settle();
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, entry->text());
        EXPECT_TRUE(boxes[0].text.contains("fitted")) << boxes[0].text.toStdString();
        EXPECT_TRUE(boxes[0].text.contains("Folder1/Table")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
        const ProjectItem item = w->vlmmodel->getcurrentitem(0);
        const auto *b = std::get_if<std::shared_ptr<VlmTbModel>>(&item);
        // Two things are checked before the pointer is used: that the item at row 0 is a table at
        // all, and that its shared pointer is not empty.
        ASSERT_TRUE(b && *b);
        EXPECT_EQ(!(*b)->at(QStringLiteral("result")).fitdata.isNull(), c.kept);
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"fitted"});
    }
}

// The fit dropped is that of the item the question named, though the view turned to
// another folder's tables while it was up: the fit of the item at that row there, of the
// same name as another of the first folder, went instead.
TEST(MainDeletion, TheFitDroppedIsTheOneAskedAboutThoughTheViewTurned)
{
    struct TurningDialogs : test::ScriptedDialogs {
        std::function<void()> whileAsked;
        QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::information(parent, title, text, buttons, defaultButton);
        }
    };
    Window w;
    auto turning = std::make_unique<TurningDialogs>();
    TurningDialogs *dialogs = turning.get();
    w->setDialogs(std::move(turning));
    w.dialogs = dialogs;
    const QString other = w->addnewFolder();
    // The same two names stand in opposite order: row 1 is "b" in Folder1 and "a" in the other
    // folder. A lookup by row in the turned view would drop the other folder's "a", and a lookup
    // by name there its "b". Both mistakes are caught by the four checks at the end.
    const struct {
        QString folder;
        QStringList names;
    } folders[] = {{QStringLiteral("Folder1"), {"a", "b"}}, {other, {"b", "a"}}};
    for (const auto &f : folders) {
        test::selectTree(*w, f.folder, "Table");
        for (const QString &name : f.names)
            w->vlmmodel->addTableItem(book(true), name);
    }
    test::selectTree(*w, "Folder1", "Table");
    w->tableWidget_PE->selectRow(1);
    dialogs->whileAsked = [&w, &other] {
        test::selectTree(*w, other, "Table");
        w->tableWidget_PE->selectRow(1);
    };
    dialogs->buttons.push_back(QMessageBox::Yes);
    w->actionContainer.value("actionDropfittedSignal")->trigger();
    test::settle();
    // Looks the fit up by folder and name in the project itself, so the answer does not depend on
    // the folder the view has ended up on.
    const auto fitted = [&w](const QString &folder, const QString &name) {
        return !w->vlmmodel->project.at(folder).Table.at(name)->at(QStringLiteral("result")).fitdata.isNull();
    };
    EXPECT_TRUE(fitted("Folder1", "a"));
    EXPECT_FALSE(fitted("Folder1", "b"));
    EXPECT_TRUE(fitted(other, "a"));
    EXPECT_TRUE(fitted(other, "b"));
}

// With nothing checked the two merges behave differently: the one for tables shows a notice, the
// one for data returns without a word. Neither may add an item.
TEST(MainMerges, NothingChecked)
{
    Window w;
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addnewTable();
    w->mergeresult();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
    EXPECT_EQ(w.dialogs->boxes()[0].text, "Please set checked the Table needed merge!");
    w.dialogs->clear();
    test::selectTree(*w, "Folder1", "Data");
    w->mergedata();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
}

// ---- export questions ----

TEST(MainExports, FolderExportsProposeFolderAndGroupAndStopOnCancel)
{
    Window w;
    // The export methods are kept as member pointers so that both loops can run the same three:
    // first with a folder selected, then with none.
    const struct {
        const char *group;
        void (Velmora::*op)();
        const char *caption;
        const char *name;
        const char *filter;
    } cases[] = {
        {"Data", &Velmora::exportDatafolder, "Save Data", "Folder1_Data.vlmdat", "Velmora Data File (*.vlmdat)"},
        {"Table", &Velmora::exporttablefolder, "Save Table Folder", "Folder1_Table.vlmtbz",
         "Velmora Tabel Folder File (*.vlmtbz)"},
        {"Figure", &Velmora::exportFigureFolder, "Save Figure Folder", "Folder1_Figure.vlmfigz",
         "Velmora Figure Folder File (*.vlmfigz)"},
    };
    for (const auto &c : cases) {
        w.dialogs->clear();
        test::selectTree(*w, "Folder1", c.group);
        ((*w).*c.op)();
        // No file name was queued, so the save dialog counts as cancelled. A single entry in asked
        // means that the export stopped there, with no notice after it.
        ASSERT_EQ(w.dialogs->asked.size(), 1u);
        const test::Asked &a = w.dialogs->asked[0];
        EXPECT_EQ(a.kind, "save");
        EXPECT_EQ(a.title, c.caption);
        // The proposed path is the defaults folder with folder, group and extension joined, such
        // as "Folder1_Data.vlmdat" for the Data group.
        EXPECT_EQ(a.text, w->defaultsPath + "/" + c.name);
        EXPECT_EQ(a.filter, c.filter);
    }
    // With no folder on view nothing can be exported: the user is asked for a folder
    // before the file dialog (which proposed "None_None.vlmdat" and then said
    // "KeyError: None").
    test::clearTree(*w);
    for (const auto &c : cases) {
        w.dialogs->clear();
        ((*w).*c.op)();
        ASSERT_EQ(w.dialogs->asked.size(), 1u) << c.group;
        EXPECT_EQ(w.dialogs->asked[0].kind, "information") << c.group;
        EXPECT_EQ(w.dialogs->asked[0].text, "Select the folder to export first.") << c.group;
    }
}

// A folder export writes the folder its file is named after, though the view turned to
// another folder while the save dialog was up (as a toolbox's result filed meanwhile
// turns it): that folder's tables were written under this one's name.
TEST(MainExports, AFolderExportWritesTheFolderItsFileIsNamedAfter)
{
    // The turning happens in the save dialog this time, the point between the proposal of the file
    // name and the writing.
    struct TurningDialogs : test::ScriptedDialogs {
        std::function<void()> whileAsked;
        QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::getSaveFileName(parent, caption, dir, filter);
        }
    };
    Window w;
    auto turning = std::make_unique<TurningDialogs>();
    TurningDialogs *dialogs = turning.get();
    w->setDialogs(std::move(turning));
    w.dialogs = dialogs;
    test::TempDir dir;
    const QString other = w->addnewFolder();
    // The other folder gets one table and Folder1 two, so the number of tables in the file is
    // enough to tell which folder was written.
    test::selectTree(*w, other, "Table");
    w->importResult(test::writeFile(dir, "other.csv", "a\n9\n"));
    test::selectTree(*w, "Folder1", "Table");
    w->importResult(test::writeFile(dir, "one.csv", "a\n1\n"));
    w->importResult(test::writeFile(dir, "two.csv", "a\n2\n"));
    ASSERT_EQ(test::items(*w, "Folder1", "Table").size(), 2);
    dialogs->whileAsked = [&w, &other] { test::selectTree(*w, other, "Table"); };
    const QString file = dir.file("exported.vlmtbz");
    dialogs->files.push_back(file);
    w->exporttablefolder();
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The proposal names Folder1, as it is made before the view turns. Together with the two
    // tables read back below, it shows that name and contents belong to the same folder.
    EXPECT_EQ(dialogs->asked.front().text, w->defaultsPath + "/Folder1_Table.vlmtbz");

    // The file is read into a second window, whose Folder1 has no tables yet, so the count of 2
    // can come from nowhere but the file.
    Window back;
    test::selectTree(*back, "Folder1", "Table");
    back->vlmmodel->loadtablefolder(file);
    EXPECT_EQ(test::items(*back, "Folder1", "Table").size(), 2);
}

// The item exports write the items checked as their dialog opened, though the view
// turned to another folder's group while it was up (as a toolbox's result filed meanwhile
// turns it, unchecking every row): the export said "Please set checked ..." or wrote the
// items checked in that other group.
TEST(MainExports, AnItemExportWritesTheItemsCheckedAsItsDialogOpened)
{
    // Two dialogs are overridden because the exports in the cases do not share one: tables ask for
    // a folder, figures use the figure export dialog.
    struct TurningDialogs : test::ScriptedDialogs {
        std::function<void()> whileAsked;
        QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::getExistingDirectory(parent, caption, dir);
        }
        std::optional<Record> figureExport(const QString &path) override
        {
            if (whileAsked) whileAsked();
            return ScriptedDialogs::figureExport(path);
        }
    };
    const struct {
        const char *action;
        const char *group;
        QStringList written;
    } cases[] = {
        {"actionToExcel", "Table", {"two.xlsx"}},
        {"actionToMatlabfile", "Table", {"two.mat"}},
        {"actionToVlmTable", "Table", {"two.vlmtb"}},
        {"actionExportFigure", "Figure", {"two.png"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Window w;
        auto turning = std::make_unique<TurningDialogs>();
        TurningDialogs *dialogs = turning.get();
        w->setDialogs(std::move(turning));
        w.dialogs = dialogs;
        test::TempDir out;
        // Another folder whose Table group holds an item of its own.
        const QString other = w->addnewFolder();
        test::selectTree(*w, other, "Table");
        w->vlmmodel->addTableItem(book(), QStringLiteral("other"));
        // Two items of Folder1's group, the second checked.
        test::selectTree(*w, "Folder1", c.group);
        for (const char *name : {"one", "two"}) {
            if (QString::fromLatin1(c.group) == u"Table") {
                w->vlmmodel->addTableItem(book(), QString::fromLatin1(name));
            } else {
                const QString item = w->vlmmodel->addFigureItem(std::make_shared<FigureItem>(), QString::fromLatin1(name));
                ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Figure", item, std::nullopt}));
            }
        }
        // Confirms the row order before row 1 is checked, as the files expected below all rest on
        // that row being "two".
        ASSERT_EQ(w->vlmmodel->vieweditemnames(), (QStringList{"one", "two"}));
        w->vlmmodel->setData(w->vlmmodel->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        // While the dialog is up the view turns to the other folder, where "other" is checked.
        dialogs->whileAsked = [&w, &other] {
            // The other folder's Table group is shown in the Figure case as well. An export that
            // read the check marks after its dialog would find "other" there, and "two" no longer
            // on view.
            test::selectTree(*w, other, "Table");
            w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        };
        // Both kinds of answer are queued for each case; the export takes the one that its own
        // dialog asks for.
        dialogs->files.push_back(out.path());
        dialogs->figureExports.push_back(
            Record{{"path", out.path()}, {"fname", ""}, {"format", ".png"}, {"dpi", 50}, {"transparent", false}});
        w->actionContainer.value(c.action)->trigger();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), c.written);
        ASSERT_EQ(dialogs->boxes().size(), 1u);
        EXPECT_EQ(dialogs->boxes()[0].text, "Result Export Success!");
    }
}

// Fixes the order of the steps in an item export: the target is asked for, then the check marks
// are looked at, then the target folder is tested. A cancel at the first step ends the export
// without any message.
TEST(MainExports, ItemExportsAskForTheTargetThenSayNothingIsCheckedThenCheckTheFolder)
{
    Window w;
    test::TempDir target;
    // Nothing checked: the target is asked for first; a cancel ends it silently, an
    // answer gets the notice.
    const struct {
        const char *action;
        const char *group;
        const char *dialog;
        const char *text;
    } unchecked[] = {
        {"actionExportResult", "Table", "folder", "Please set checked the result needed export!"},
        {"actionToCSV", "Table", "folder", "Please set checked the result needed export!"},
        {"actionExportFigure", "Figure", "figureexport", "Please set checked the figure needed export!"},
    };
    for (const auto &c : unchecked) {
        SCOPED_TRACE(c.action);
        test::selectTree(*w, "Folder1", c.group);
        w.dialogs->clear();
        // The first trigger has no answer queued and so counts as cancelled: the dialog is all
        // that appears. The second gets a valid target, and the notice follows the dialog as the
        // second entry.
        w->actionContainer.value(c.action)->trigger();
        ASSERT_EQ(w.dialogs->asked.size(), 1u);
        EXPECT_EQ(w.dialogs->asked[0].kind, c.dialog);
        w.dialogs->clear();
        if (QString::fromLatin1(c.dialog) == u"folder")
            w.dialogs->files.push_back(target.path());
        else
            w.dialogs->figureExports.push_back(Record{{"path", target.path()}, {"fname", ""}, {"format", ".png"}, {"dpi", 100}, {"transparent", false}});
        w->actionContainer.value(c.action)->trigger();
        ASSERT_EQ(w.dialogs->asked.size(), 2u);
        EXPECT_EQ(w.dialogs->asked[1].kind, "information");
        EXPECT_EQ(w.dialogs->asked[1].title, "Notice");
        EXPECT_EQ(w.dialogs->asked[1].text, c.text);
    }

    EXPECT_EQ(Velmora::exportFormat("actionToCSV"), ".csv");
    EXPECT_EQ(Velmora::exportFormat("actionToMatlabfile"), ".mat");
    EXPECT_EQ(Velmora::exportFormat("actionToExcel"), ".xlsx");
    EXPECT_EQ(Velmora::exportFormat("actionToVlmTable"), ".vlmtb");
    // The general export action shares ".xlsx" with actionToExcel; it has no format of its own in
    // its name.
    EXPECT_EQ(Velmora::exportFormat("actionExportResult"), ".xlsx");

    // A checked table and a cancelled folder dialog: nothing at all.
    test::selectTree(*w, "Folder1", "Table");
    w->vlmmodel->addTableItem(book());
    w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    w.dialogs->clear();
    // The table is checked but no folder is queued, so the one entry recorded is the folder
    // dialog, with no notice and no success message.
    w->exportResult(".csv");
    ASSERT_EQ(w.dialogs->asked.size(), 1u);
    EXPECT_EQ(w.dialogs->asked[0].kind, "folder");

    // A checked figure and the figure dialog: cancelled, then a folder that is not
    // there, then none.
    test::selectTree(*w, "Folder1", "Figure");
    test::addPlainFigure(*w, QStringLiteral("plot"));
    w->vlmmodel->setData(w->vlmmodel->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    w.dialogs->clear();
    // The three answers are used up one per call of exportFigure, in this order: cancelled, a
    // folder that does not exist, an empty path. The loop below counts on the last two still being
    // queued after its clear.
    w.dialogs->figureExports.push_back(std::nullopt);
    // Path and format are enough here, since the export has to refuse the folder before the other
    // settings matter.
    w.dialogs->figureExports.push_back(Record{{"path", "/no/such/folder"}, {"format", ".png"}});
    w.dialogs->figureExports.push_back(Record{{"path", ""}, {"format", ".png"}});
    w->exportFigure();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(w.dialogs->asked[0].text, w->defaultsPath);
    for (int i = 0; i < 2; ++i) {
        w.dialogs->clear();
        w->exportFigure();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
        EXPECT_EQ(w.dialogs->boxes()[0].text, "Path not exist");
    }
}

// Runs the same export twice, once to its end and once with Cancel pressed during the first table.
// A cancel takes effect between tables, so a file already begun is completed and counted as
// written.
TEST(MainExports, CheckedTablesAreWrittenWhileTheWindowGoesOnAndACancelStopsAfterTheTableBeingWritten)
{
    // A table long enough to take a while in an ".xlsx" file, written first, then two
    // small ones; Cancel pressed as soon as the window handles events again.
    enum class Run { Whole, Cancelled };
    for (const Run run : {Run::Whole, Run::Cancelled}) {
        SCOPED_TRACE(run == Run::Whole ? "whole" : "cancelled");
        Window w;
        w->window()->show();
        test::TempDir dir, out;
        QString csv = QStringLiteral("a,b,c\n");
        // The first column counts from 0 to 149999, so the last value read back tells whether the
        // table was written to its end.
        for (int i = 0; i < 150000; ++i) csv += QStringLiteral("%1,1.5,2.25\n").arg(i);
        test::selectTree(*w, "Folder1", "Table");
        w->importResult(test::writeFile(dir, "long.csv", csv.toUtf8()));
        w->vlmmodel->addTableItem(book(), QStringLiteral("second"));
        w->vlmmodel->addTableItem(book(), QStringLiteral("third"));
        // The name given to the imported table is taken from the model, and the file names and
        // dialog texts expected below are put together from it.
        const QStringList names = w->vlmmodel->vieweditemnames();
        ASSERT_EQ(names.size(), 3);
        for (int row = 0; row < 3; ++row)
            w->vlmmodel->setData(w->vlmmodel->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        // Without a delay the progress dialog comes up at once, so that the timer below can find
        // it while the first table is being written.
        w->exportProgressDelay = 0;

        bool handledMeanwhile = false;
        QString label, afterCancel;
        QTimer user;
        // The trigger further down does not return before the export is over, and the flag is
        // checked right after it. The timer can therefore have fired only if events were handled
        // during the writing.
        QObject::connect(&user, &QTimer::timeout, [&] {
            handledMeanwhile = true;
            if (run != Run::Cancelled) return;
            // Cancel once the dialog names the table being written.
            auto *dialog = w->window()->findChild<QProgressDialog *>(QStringLiteral("tableExportProgress"));
            // Too early a tick just returns; the next one, 5 ms later, tries again until the
            // dialog is there and has a text.
            if (!dialog || dialog->labelText().isEmpty()) return;
            // Read before the click, because the click replaces the text by the "Cancelling after"
            // one that is read next.
            label = dialog->labelText();
            if (auto *button = dialog->findChild<QPushButton *>()) button->click();
            // It stays up until the table being written is done, and says so.
            afterCancel = dialog->isVisible() ? dialog->labelText() : QString();
            // Stops the timer so that Cancel is pressed once and a later tick cannot overwrite the
            // label noted before the click.
            user.stop();
        });
        user.start(5);
        w.dialogs->clear();
        w.dialogs->files.push_back(out.path());
        w->actionContainer.value("actionToExcel")->trigger();
        // The files were written while the window went on handling its events.
        EXPECT_TRUE(handledMeanwhile);
        QStringList written = QDir(out.path()).entryList(QDir::Files);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        if (run == Run::Whole) {
            // Both lists are sorted the same way before they are compared, as the directory
            // listing may follow another order than the list written here.
            QStringList expected{names[0] + ".xlsx", "second.xlsx", "third.xlsx"};
            expected.sort();
            written.sort();
            EXPECT_EQ(written, expected);
            EXPECT_EQ(w.dialogs->boxes()[0].text, "Result Export Success!");
            EXPECT_EQ(w->window()->statusBar()->currentMessage(), "Result Export Success!");
            // Read back: every row is there.
            w->importResult(out.file(names[0] + ".xlsx"));
            // The file read back is added after the three tables, so it is the fourth name, at
            // index 3.
            const QStringList now = w->vlmmodel->vieweditemnames();
            ASSERT_EQ(now.size(), 4);
            const VlmTbModel &back = *w->vlmmodel->project.at("Folder1").Table.at(now[3]);
            const std::vector<double> a = back.at(back.datalist().value(0)).data().icolumn(0).values().toDoubles();
            ASSERT_EQ(a.size(), 150000u);
            // The column starts at 0, so the last of its 150000 values is 149999.
            EXPECT_EQ(a.back(), 149999.0);
        } else {
            EXPECT_EQ(label, "Exporting " + names[0] + " ...");
            EXPECT_EQ(afterCancel, "Cancelling after " + names[0] + " ...");
            // The table being written is finished; the two after it are not written.
            EXPECT_EQ(written, QStringList{names[0] + ".xlsx"});
            EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
            // The count is 1 and not 0, because the table being written when Cancel was pressed is
            // finished first and counts among those written.
            EXPECT_EQ(w.dialogs->boxes()[0].text, "The export was cancelled: 1 of 3 tables were written.");
            EXPECT_EQ(w->window()->statusBar()->currentMessage(), "Result Export cancelled!");
        }
    }
}
