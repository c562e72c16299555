// The main window driven through its shortcuts and menus as a user drives it: the
// questions before work is thrown away, failures that say so in a box, the log and the
// status bar, menu entries that explain why they do nothing, and the window's size and
// maximised state across starts.
#include "apptest.h"
#include "tableroad.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/utils/vlmbase/vlmdatastructure.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWheelEvent>
#include <QMessageBox>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::Window;

namespace {

// Gives the message on view at the moment of the call, so a test reads it right after the action
// it checks; a later action may have replaced the text.
QString status(const Window &w) { return w->window()->statusBar()->currentMessage(); }

// Shows the window and makes it the active one, so that its shortcuts reach it.
void showActive(Window &w)
{
    // The window is shown before it is activated, as a hidden window cannot become the active one.
    w->window()->show();
    w->window()->activateWindow();
    // A failed ASSERT leaves this helper, not the test that called it; the test then runs on and
    // fails at its own checks. ASSERT macros also need a function that returns void.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
}

// Sends the key to the main window with Ctrl unless told otherwise, so press(w, Qt::Key_N) is
// Ctrl+N. The window has to be active first, which showActive sees to.
void press(Window &w, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QTest::keyClick(w->window(), Qt::Key(key), modifiers);
    test::settle();
}

// A project file of one folder "Saved" holding one table.
QString savedProject(const test::TempDir &dir)
{
    // The file is made in a window of its own, so the dialogs, the log and the project of the
    // window under test hold no trace of making it.
    Window other;
    // "Saved" is added before "Folder1" is deleted, so the model has a folder at every step.
    other->vlmmodel->addfolderwithname(QStringLiteral("Saved"));
    other->vlmmodel->deletefolder(QStringLiteral("Folder1"));
    // addnewTable takes no folder, so the view has to be moved to the tables of "Saved" first.
    other->vlmmodel->updateviewfolder(Record{{"rootitem", "Saved"}, {"childitem", "Table"}});
    other->vlmmodel->addnewTable();
    const QString path = dir.file("saved.vlm");
    // saveproject takes no path either: the file name comes from the answers queued for the file
    // dialogs, so it must be pushed before the call.
    other.dialogs->files.push_back(path);
    EXPECT_TRUE(other->saveproject());
    return path;
}

// The triggerable entry of the latest folder-tree menu.
QAction *treeMenuEntry(Window &w, const QString &obname)
{
    // Builds the menu afresh on each call and compares object names rather than texts, so the
    // language of the window does not matter. Entries inside submenus are not searched.
    for (QAction *a : w->buildTreeMenu()->actions())
        if (a->objectName() == obname)
            return a;
    // Null when no entry of the menu's top level has that name.
    return nullptr;
}

} // namespace

// ---- work thrown away ----

TEST(MainUnsavedWork, NewAndOpenAskFirstAndGoOnOnlyAsAnswered)
{
    // SaveToFile and SaveOfAFailingMember press the same button and name a file in the same way;
    // they differ in what the project holds when it is saved.
    enum class Answer { Cancel, Discard, SaveToFile, SaveDialogCancelled, SaveOfAFailingMember };
    const struct Case {
        const char *what;
        int key;
        Answer answer;
        bool replaced;   // the project gave way to the new or opened one
    } cases[] = {
        {"new, cancel", Qt::Key_N, Answer::Cancel, false},
        {"new, discard", Qt::Key_N, Answer::Discard, true},
        {"new, save", Qt::Key_N, Answer::SaveToFile, true},
        {"new, save dialog cancelled", Qt::Key_N, Answer::SaveDialogCancelled, false},
        {"new, save with a member that fails", Qt::Key_N, Answer::SaveOfAFailingMember, false},
        {"open, cancel", Qt::Key_O, Answer::Cancel, false},
        {"open, discard", Qt::Key_O, Answer::Discard, true},
        {"open, save", Qt::Key_O, Answer::SaveToFile, true},
        {"open, save with a member that fails", Qt::Key_O, Answer::SaveOfAFailingMember, false},
    };
    test::TempDir dir;
    // One saved project serves all the cases, as they open it without writing to it. The window,
    // by contrast, is new for each case, so no answer or project is carried over.
    const QString other = savedProject(dir);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        showActive(w);
        w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile())});
        // The plain figure is what makes this save fail. It is added after the measurement, and
        // the tree is moved to the Figure group for it.
        if (c.answer == Answer::SaveOfAFailingMember) {
            test::selectTree(*w, "Folder1", "Figure");
            test::addPlainFigure(*w, QStringLiteral("plot"));
        }
        // The star marks unsaved work. Without it there would be nothing to ask about, and the
        // case would not test the question.
        ASSERT_TRUE(w->window()->windowTitle().endsWith('*'));
        // Drops what the import may have shown, so that boxes[0] below is the question asked by
        // the key press.
        w.dialogs->clear();

        // &c - cases is the index of the case, as c refers into the array: "new, save" is the
        // third row and gets work2.vlm. A name for each case keeps a file saved by one from
        // satisfying the exists check of another.
        const QString target = dir.file(QStringLiteral("work%1.vlm").arg(int(&c - cases)));
        // The answers have to be queued before the key is pressed, because the question and the
        // file dialogs take them while the key is being handled.
        switch (c.answer) {
        case Answer::Cancel: w.dialogs->buttons.push_back(QMessageBox::Cancel); break;
        case Answer::Discard: w.dialogs->buttons.push_back(QMessageBox::Discard); break;
        case Answer::SaveToFile:
        case Answer::SaveOfAFailingMember:
            w.dialogs->buttons.push_back(QMessageBox::Save);
            w.dialogs->files.push_back(target);
            break;
        case Answer::SaveDialogCancelled:
            w.dialogs->buttons.push_back(QMessageBox::Save);
            // An empty file name is how a cancelled file dialog answers.
            w.dialogs->files.push_back(QString());
            break;
        }
        // Pushed after the save target, since the save comes before the open: in "open, save" the
        // save takes work7.vlm and the open then takes saved.vlm. Swapped, the save would go to
        // the project that the other cases open.
        if (c.key == Qt::Key_O)
            w.dialogs->files.push_back(other);
        press(w, c.key);

        const auto boxes = w.dialogs->boxes();
        // At least one rather than exactly one, as a save that fails may add a box of its own
        // after the question.
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.key == Qt::Key_N ? "New Project" : "Open Project");
        EXPECT_TRUE(boxes[0].text.startsWith("Please confirm the file have saved!")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // With Cancel as the default, Enter pressed by habit throws nothing away.
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::Cancel);

        // A save with a member that fails writes nothing.
        EXPECT_EQ(QFile::exists(target), c.answer == Answer::SaveToFile);
        // Whether cancelled or stopped by a failed save, the old project must be whole: its one
        // measurement is still there and still counts as unsaved.
        if (!c.replaced) {
            EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
            EXPECT_TRUE(w->unsaved);
        } else if (c.key == Qt::Key_N) {
            // A new project has an empty "Folder1" and its title carries the star from the start,
            // although it holds nothing to lose.
            EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
            EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
            EXPECT_EQ(w->window()->windowTitle(), "Velmora    untitled.vlm*");
        } else {
            // savedProject deleted "Folder1" before it saved, so the one listed here is not from
            // the file: the open puts the file's folders after the "Folder1" of a new project.
            EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Saved"}));
            EXPECT_EQ(w->projectname, "saved.vlm");
        }
    }
}

// Covers two states in one window: a project without items, whose title may still carry the star,
// and one just read from its file. No button is queued, as no question is expected.
TEST(MainUnsavedWork, NothingToLoseAsksNothing)
{
    test::TempDir dir;
    const QString other = savedProject(dir);
    {   // a new project that holds nothing
        Window w;
        showActive(w);
        press(w, Qt::Key_N);
        // Queued after Ctrl+N and right before Ctrl+O, the one key press here that needs a file
        // name.
        w.dialogs->files.push_back(other);
        press(w, Qt::Key_O);
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Saved"}));
        // the project just opened is saved
        press(w, Qt::Key_N);
        // The list of boxes was not cleared in between, so this covers all the key presses of the
        // block.
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    }
}

// Runs the entry once per answer on a project with a measurement and a second folder, then once on
// an empty project. The answers No and Escape must leave the project as it was.
TEST(MainUnsavedWork, DeleteAllFolderAsksBeforeItEmptiesTheProject)
{
    const struct {
        const char *what;
        // Each row has to give an answer, since the loop reads the optional without testing it.
        std::optional<QMessageBox::StandardButton> answer;
        bool emptied;
    } cases[] = {
        {"no", QMessageBox::No, false},
        {"box left", QMessageBox::Escape, false},
        {"yes", QMessageBox::Yes, true},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w->window()->show();
        w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile())});
        // The second folder makes the outcomes differ in the folder list as well: "Folder1" and
        // "Folder2" when kept, "Folder1" alone when emptied.
        w->addnewFolder();
        w.dialogs->clear();
        w.dialogs->buttons.push_back(*c.answer);
        QAction *entry = treeMenuEntry(w, "actionDeleteAllFolder");
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Delete all folders");
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // As No is the default, Enter alone deletes nothing.
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
        if (c.emptied) {
            // The project is not left without a folder: after the deletion it has a "Folder1"
            // again, this time with no data.
            EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
            EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
        } else {
            EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2"}));
            EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
        }
    }
    // A project that holds nothing is emptied without a question.
    Window w;
    // The selection starts on the Data group so that the check of the current item below shows it
    // moved to the "Folder1" node itself.
    test::selectTree(*w, "Folder1", "Data");
    treeMenuEntry(w, "actionDeleteAllFolder")->trigger();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").id);
}

// A deletion the user confirmed takes the figure windows of what goes without asking
// again: the figure's own "Delete the current figure!" came after, and answered No it
// left the window open while its figure went from the project (and from its file at the
// next save). A figure that stays (another folder's) keeps its question.
TEST(MainUnsavedWork, AConfirmedDeletionClosesItsFigureWindowsWithoutAskingAgain)
{
    // fromTreeMenu tells which of the two context menus holds the entry. otherFigureStays is false
    // just for the deletion of all folders, which takes the second folder's figure too.
    const struct {
        const char *entry;
        bool fromTreeMenu;
        bool otherFigureStays;
    } cases[] = {
        {"actionDeleteCurrent", false, true},
        {"actionDeleteAll", false, true},
        {"actionDeleteFolder", true, true},
        {"actionDeleteAllFolder", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        test::TempDir dir;
        // Draws a line chart from the first two columns of a table: column 0 becomes X, column 1
        // becomes Y, then both are selected. The ASSERT inside leaves the lambda alone, so the
        // count of figure windows further down is what stops the test if a chart is missing.
        const auto drawFigure = [&w](VlmTablePanel *table) {
            ASSERT_TRUE(table);
            // The chart entry is not told which table to draw, so the table's window is made the
            // active one first. The second call needs this most, as the first table and its figure
            // are open by then.
            w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
            test::setRole(*table, {0}, "X");
            test::setRole(*table, {1}, "Y");
            test::selectColumns(*table, {0, 1});
            w->actionContainer.value("actionLineChart")->trigger();
            test::settle();
        };
        drawFigure(test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n2,5\n"));
        // A figure of another folder.
        const QString other = w->addnewFolder();
        test::selectTree(*w, other, "Table");
        w->importResult(test::writeFile(dir, "other.csv", "x,y\n0,2\n1,4\n"));
        // value(0) gives an empty name when the import brought no table, instead of reading past
        // the end; opening that path then fails at the assertion below.
        const ItemPath otherTable{other, "Table", test::items(*w, other, "Table").value(0), std::nullopt};
        ASSERT_TRUE(w->openItemWindow(otherTable));
        drawFigure(dynamic_cast<VlmTablePanel *>(w->windows().window(otherTable)));
        // Both figures must be open before the deletion. Otherwise "no figure window left" could
        // hold simply because none had been drawn.
        ASSERT_EQ(test::figureWindows(*w).size(), 2u);
        ASSERT_EQ(test::items(*w, "Folder1", "Figure").size(), 1);

        test::selectTree(*w, "Folder1", "Figure");
        // "actionDeleteCurrent" works on the selected row, so the figure of "Folder1" is selected
        // in the item table. The entries of the tree menu go by the folder selected just before.
        w->tableWidget_PE->selectRow(0);
        w.dialogs->clear();
        // A single Yes, for the question of the deletion itself.
        w.dialogs->buttons.push_back(QMessageBox::Yes);
        QStringList asked;   // the figure windows' own questions, answered No
        // The figure windows ask through a real QMessageBox, which would block the test until
        // somebody clicked. The timer also fires inside the event loop of such a box: it notes the
        // text and presses No, so an unwanted question ends up in asked instead of hanging the
        // run.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked << box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        watch.start(20);
        // Both sides are cast to QMenu so that the conditional has one type.
        QMenu *menu = c.fromTreeMenu ? static_cast<QMenu *>(w->buildTreeMenu()) : static_cast<QMenu *>(w->buildTableMenu());
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(c.entry)) entry = a;
        ASSERT_TRUE(entry);
        entry->trigger();
        test::settle();
        watch.stop();
        // Windows closed with deleteLater go when their deferred deletion is handled. Sending
        // those events now has them gone before the windows are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One box in all: the deletion's own question, with no second one or notice after it.
        EXPECT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(" / ").toStdString();
        const auto open = test::figureWindows(*w);
        ASSERT_EQ(open.size(), c.otherFigureStays ? 1u : 0u);
        if (c.otherFigureStays) {
            // It is not enough that one window is left; it must be the one from the folder that
            // was not touched.
            EXPECT_EQ(open[0]->itemPath().folder, other);
            // The figure that stays still asks before it goes.
            EXPECT_FALSE(open[0]->closewithoutconfirm);
        }
        // Deleting the folder takes "Folder1" away, and then there is no group to look into. After
        // the other three entries the folder is there and its figures must be gone.
        if (test::folders(*w).contains("Folder1")) {
            EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
        }
    }
}

// Checks the three ways to answer, then a folder without items, and last the entry with nothing
// selected in the tree.
TEST(MainUnsavedWork, DeleteFolderAsksBeforeAFolderGoesWithItsItems)
{
    const struct {
        const char *what;
        QMessageBox::StandardButton answer;
        bool deleted;
    } cases[] = {
        {"no", QMessageBox::No, false},
        {"box left", QMessageBox::Escape, false},
        {"yes", QMessageBox::Yes, true},
    };
    test::TempDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w->window()->show();
        w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile())});
        w->addnewFolder();
        // The Data group is selected, not the folder node, and the folder it belongs to is the one
        // the entry asks about and deletes.
        test::selectTree(*w, "Folder1", "Data");
        w.dialogs->clear();
        w.dialogs->buttons.push_back(c.answer);
        treeMenuEntry(w, "actionDeleteFolder")->trigger();
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Delete folder");
        EXPECT_TRUE(boxes[0].text.contains("Folder1")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
        if (c.deleted) {
            // The folder that is left keeps its name; "Folder2" does not become "Folder1".
            EXPECT_EQ(test::folders(*w), QStringList{"Folder2"});
        } else {
            EXPECT_EQ(test::folders(*w), QStringList({"Folder1", "Folder2"}));
            EXPECT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
        }
    }
    // A folder that holds nothing goes without a question.
    Window w;
    // Here the empty folder's own node is selected, unlike in the cases above.
    w->addnewFolder();
    test::selectTree(*w, "Folder2");
    w.dialogs->clear();
    treeMenuEntry(w, "actionDeleteFolder")->trigger();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    // Right after, the tree selects no node: the entry says what it needs (it said
    // "KeyError: None").
    ASSERT_EQ(w->treeWidget_PE->currentItem(), nullptr);
    treeMenuEntry(w, "actionDeleteFolder")->trigger();
    // The notice is a box without a question, and the folder list after it shows that no other
    // folder was taken instead.
    const auto boxes = w.dialogs->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Notice");
    EXPECT_EQ(boxes[0].text, "Select the folder to delete first.");
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
}

// ---- failures that say so ----

TEST(MainFailedImports, EachSaysSoWithTheFileNameInABoxTheLogAndTheStatusBar)
{
    test::TempDir dir;
    // A NumPy file of Python objects, which the table importer refuses.
    QByteArray header = "{'descr': '|O', 'fortran_order': False, 'shape': (2,), }";
    // An .npy file starts with 10 bytes (6 of magic, 2 of version, 2 of header length), and the
    // header is padded so that it ends with its newline on a multiple of 64. The text here has 56
    // characters: 10 + 56 + 1 = 67, so 61 spaces bring it to 128.
    while ((10 + header.size() + 1) % 64)
        header += ' ';
    header += '\n';
    // The length 8 is given because the version bytes hold a zero, at which a plain C string would
    // end. The header length is two bytes, low byte first: 118 and 0.
    const QString objects = test::writeFile(
        dir, "objects.npy", QByteArray("\x93NUMPY\x01\x00", 8) + char(header.size()) + char(0) + header + QByteArray(16, '\0'));
    const QString text = test::writeFile(dir, "table.txt", "a b\n1 2\n");

    const struct {
        const char *what;
        QString file;
        bool realWizard;   // OK pressed on the wizard after its preview failed
    } cases[] = {
        {"NumPy objects", objects, false},
        {"wizard whose preview failed", text, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        w->window()->show();
        // The measurement puts the tree on the Data group with one row and the status bar on
        // success, so the checks after the failed import can tell what changed and what did not.
        w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile())});
        ASSERT_EQ(status(w), "File load success!");
        w.dialogs->clear();
        bool previewFailed = false;
        if (c.realWizard) {
            // Without this callback the import opens the real wizard as a modal dialog, which the
            // timer below then operates.
            w->importWizard = nullptr;
            // Started before the import, because the import does not return while the wizard is
            // open; the timer fires in the wizard's own event loop.
            QTimer::singleShot(50, [&previewFailed] {
                QWidget *wizard = QApplication::activeModalWidget();
                // With no dialog on view previewFailed stays false, and the check after the import
                // reports it.
                if (!wizard)
                    return;
                // A word where a number of rows belongs makes the preview fail.
                wizard->findChild<QLineEdit *>("lineEdit_skiprow")->setText("two");
                QTest::mouseClick(wizard->findChild<QPushButton *>("pbt_next"), Qt::LeftButton);
                const auto *view = wizard->findChild<QAbstractItemView *>("tableView");
                // The preview reports its failure in the table itself, as a first column headed
                // "error"; reading the header proves that OK is pressed after a failed preview.
                previewFailed = view && view->model() && view->model()->headerData(0, Qt::Horizontal).toString() == "error";
                QTest::mouseClick(wizard->findChild<QPushButton *>("pbtOK"), Qt::LeftButton);
            });
        }
        // Starts after run.tdms was loaded, so the log lines found below come from the failing
        // file.
        test::LogCapture log;
        w->dragloadfilewntrance({c.file});
        if (c.realWizard) {
            EXPECT_TRUE(previewFailed);
        }
        const QString name = QFileInfo(c.file).fileName();
        EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Alert");
        EXPECT_TRUE(boxes[0].text.startsWith("These files could not be imported:\n\n" + name + ": "))
            << boxes[0].text.toStdString();
        EXPECT_FALSE(log.lines().filter(name).isEmpty());
        EXPECT_EQ(status(w), "File load Failed!");
        // The item table still lists what the tree shows.
        EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Data"));
        EXPECT_EQ(w->vlmmodel->childitem(), std::optional<QString>("Data"));
        // The single row is the measurement loaded at the start: the failed table import neither
        // added a row nor switched the list to the tables.
        EXPECT_EQ(w->vlmmodel->rowCount(), 1);
    }
}

// Table files dropped together that bring nothing in are named in one box, as those
// chosen together in Import Table; a measurement file between them keeps its own box,
// and the tables after it theirs.
TEST(MainFailedImports, TableFilesDroppedTogetherThatFailAreNamedInOneBox)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Table");
    const QString bad0 = test::writeFile(dir, "bad0.xlsx", "not a workbook");
    const QString bad1 = test::writeFile(dir, "bad1.xlsx", "not a workbook");
    const QString good = test::writeFile(dir, "good.csv", "a,b\n1,2\n");
    const QString bad2 = test::writeFile(dir, "bad2.npy", "not an array");
    const QString broken = test::writeFile(dir, "broken.tdms", "not tdms");
    const QString bad3 = test::writeFile(dir, "bad3.xlsx", "not a workbook");
    // The order matters. bad0, bad1 and bad2 share a box although good.csv, which loads, lies
    // between them; broken.tdms ends that run, so bad3 starts a new box.
    w->dragloadfilewntrance({bad0, bad1, good, bad2, broken, bad3});
    const auto boxes = w.dialogs->boxes();
    ASSERT_EQ(boxes.size(), 3u);
    // Reads the file names back from a box: in each line, what stands before the first ": ", so
    // "bad0.xlsx: reason" gives "bad0.xlsx". The heading ends in a colon with no space after it
    // and is passed over, as are lines that start with "error".
    const auto named = [](const test::Asked &box) {
        QStringList names;
        for (const QString &line : box.text.split(u'\n'))
            if (const qsizetype colon = line.indexOf(QStringLiteral(": ")); colon > 0 && !line.startsWith("error"))
                names << line.left(colon);
        return names;
    };
    EXPECT_EQ(boxes[0].title, "Alert");
    EXPECT_TRUE(boxes[0].text.startsWith("These files could not be imported:")) << boxes[0].text.toStdString();
    EXPECT_EQ(named(boxes[0]), (QStringList{"bad0.xlsx", "bad1.xlsx", "bad2.npy"}));
    EXPECT_EQ(boxes[1].title, "Notice");
    EXPECT_TRUE(boxes[1].text.contains("broken.tdms")) << boxes[1].text.toStdString();
    EXPECT_EQ(boxes[2].title, "Alert");
    EXPECT_EQ(named(boxes[2]), QStringList{"bad3.xlsx"});
    EXPECT_EQ(test::items(*w, "Folder1", "Table").size(), 1);
    // One table came in, yet the status bar tells of the failure.
    EXPECT_EQ(status(w), "File load Failed!");
}

TEST(MainFailedImports, ATdmsFileCutShortLoadsWhatIsThereAndSaysWhatIsMissing)
{
    test::TempDir dir;
    const QByteArray whole = test::tdmsFile(1000);
    // Half of the bytes is past the start of the samples but short of the end of the first
    // channel, which the sample count below depends on.
    const QString half = test::writeFile(dir, "half.tdms", whole.left(whole.size() / 2));
    Window w;
    w->window()->show();
    test::LogCapture log;
    w->dragloadfilewntrance({half});
    // What is there is loaded.
    ASSERT_EQ(test::items(*w, "Folder1", "Data").size(), 1);
    EXPECT_EQ(status(w), "File loaded incompletely!");
    const auto boxes = w.dialogs->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Notice");
    const QString expected = QStringLiteral("The file half.tdms was loaded incompletely:\n\nThe file ended early: it holds "
                                            "%1 of the %2 bytes its last segment announces. ")
                                 .arg(whole.size() / 2)
                                 .arg(whole.size());
    EXPECT_TRUE(boxes[0].text.startsWith(expected)) << boxes[0].text.toStdString();
    // The channels lie one after the other: the first is cut, the second never began.
    const qsizetype metadata = whole.size() - 28 - 2 * 1000 * 8;
    // Whole samples of the first channel within the half; the division drops a sample that was
    // cut. With 372 bytes of metadata the file would have 16400 bytes, the half 8200, and (8200 -
    // 28 - 372) / 8 = 975 samples.
    const qsizetype first = (whole.size() / 2 - 28 - metadata) / 8;
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("0 to %1 samples per channel were read.").arg(first)))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(log.lines().filter("half.tdms").filter("ended early").isEmpty());

    // A whole file says nothing more than it did.
    w.dialogs->clear();
    w->dragloadfilewntrance({test::writeFile(dir, "whole.tdms", whole)});
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(status(w), "File load success!");
}

// A box that names many files or items fits on a screen of 1366 x 768: Import Table with
// sixty files that hold no table, and the question before DeleteAll of four hundred
// items, each shown through the real boxes; a short text is shown as it is.
TEST(MainFailedImports, ABoxNamingManyFilesOrItemsFitsOnTheScreenWithTheWholeTextInItsDetails)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Table");
    QStringList files;
    for (int i = 0; i < 60; ++i)
        files << test::writeFile(dir, QStringLiteral("measured_run_%1.xlsx").arg(i), "not a workbook");
    // An empty path makes importResult ask for files, and the whole list is the answer to that one
    // dialog.
    w.dialogs->fileLists.push_back(files);
    w->importResult(QString());
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    // The text is kept as the window composed it, to be shown again further down through the real
    // dialog.
    const QString failed = w.dialogs->boxes()[0].text;
    for (int i = 0; i < 400; ++i)
        w->vlmmodel->addTableItem(std::make_shared<VlmTbModel>());
    test::selectTree(*w, "Folder1", "Table");
    w.dialogs->clear();
    // No, as just the wording of the question is wanted here.
    w.dialogs->buttons.push_back(QMessageBox::No);
    w->actionContainer.value("actionDeleteAll")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    const QString deletion = w.dialogs->boxes()[0].text;

    struct Case {
        const char *name;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton click;
        QString kept;   // a paragraph the box still shows
        bool cut;
    };
    const Case cases[] = {
        {"sixty failed files", failed, QMessageBox::Ok, QMessageBox::Ok, "These files could not be imported:", true},
        {"four hundred items", deletion, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         "Yes deletes them; No keeps them.", true},
        {"one file", "These files could not be imported:\n\nrun.xlsx: no table", QMessageBox::Ok, QMessageBox::Ok,
         "run.xlsx: no table", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int height = -1;
        QString shown, details;
        bool reachable = false;
        // information() blocks until the box is closed, so the box is measured and clicked from a
        // timer that fires while it is open. If no box is found, height stays -1 and would pass
        // its limit, but reachable stays false and fails the case.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            height = box->frameGeometry().height();
            shown = box->text();
            details = box->detailedText();
            QAbstractButton *button = box->button(c.click);
            // The lower edge of the button must lie within 700 pixels of the top of the box: on a
            // screen 768 high it can then still be clicked.
            reachable = button && button->isVisible()
                        && button->mapToGlobal(QPoint(0, button->height())).y() <= box->y() + 700;
            if (button) button->click();
        });
        // The class that shows real boxes, in place of the window's recording dialogs. Pressing
        // Yes on the deletion text deletes nothing, as nothing here acts on the answer.
        UserDialogs real;
        EXPECT_EQ(real.information(w->window(), "Alert", c.text, c.buttons, QMessageBox::NoButton), c.click);
        EXPECT_LE(height, 700);
        EXPECT_TRUE(reachable);
        EXPECT_TRUE(shown.contains(c.kept)) << shown.toStdString();
        // A shortened box has to say so in its last sentence and carry the full text in its
        // details; a short one has no details at all.
        if (c.cut) {
            EXPECT_EQ(details, c.text);
            EXPECT_TRUE(shown.endsWith("The whole text is in the details of this box.")) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.text);
            EXPECT_TRUE(details.isEmpty());
        }
    }
}

TEST(MainFailedSaves, TheStatusBarShowsTheOutcome)
{
    test::TempDir dir;
    {   // a save that raises
        Window w;
        showActive(w);
        // The folders of this path do not exist, so the file cannot be created.
        w.dialogs->files.push_back(dir.file("no/such/folder/p.vlm"));
        press(w, Qt::Key_S);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].title, "Alert");
        EXPECT_EQ(status(w), "Project saving failed!");
    }
    {   // a save that leaves a member out, and so writes no file
        Window w;
        showActive(w);
        // The path is a good one this time: it is the figure that stops the save.
        test::selectTree(*w, "Folder1", "Figure");
        test::addPlainFigure(*w, QStringLiteral("plot"));
        w.dialogs->files.push_back(dir.file("p.vlm"));
        press(w, Qt::Key_S);
        EXPECT_EQ(status(w), "Project saving failed!");
    }
    {   // an open of a file that is no project
        Window w;
        showActive(w);
        w.dialogs->files.push_back(test::writeFile(dir, "a.vlm", "plain text"));
        press(w, Qt::Key_O);
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(status(w), "Project open failed!");
    }
}

// ---- the Log page ----

TEST(MainLogPage, TheLogTabShowsThisRunsLogFileWithWhatTheWindowsLogged)
{
    // The log folder as the start keeps it: an older run's file, and this run's, which
    // the start writes every logged line to.
    const QString folder = QDir::homePath() + QStringLiteral("/.Velmora/log");
    ASSERT_TRUE(QDir().mkpath(folder));
    test::TempDir dir;
    {
        QFile older(folder + QStringLiteral("/Velmora010101.log"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("a line of another run\n");
    }
    const QString path = folder + QStringLiteral("/Velmora120000.log");
    auto file = std::make_shared<QFile>(path);
    ASSERT_TRUE(file->open(QIODevice::WriteOnly | QIODevice::Append));
    // The lambda holds a share of the file, so the file lives as long as the sink does. Each line
    // is flushed because the Log page reads the file while it is still open for writing.
    const int sink = logging::addSink([file](const QString &line) {
        file->write(line.toUtf8() + "\n");
        file->flush();
    });
    logging::setLogFilePath(path);
    // Undoes the process-wide log settings even when an ASSERT ends the test early, so later tests
    // do not write to this file. It is declared before the window and so destroyed after it: what
    // the window logs while closing still reaches the sink.
    struct RemoveSink {
        int id;
        ~RemoveSink()
        {
            logging::removeSink(id);
            logging::setLogFilePath(QString());
        }
    } removeSink{sink};

    Window w;
    showActive(w);
    QTabBar *tabs = w->tabTree->tabBar();
    auto click = [&tabs](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        test::settle();
    };
    // Logged before the Log tab is first clicked, so the page must take it from the file.
    w->dragloadfilewntrance({test::writeFile(dir, "broken.abf", "ABF2 but nothing else")});
    click(1);
    const QTextDocument *page = w->logtextBrowser->document();
    EXPECT_EQ(page->firstBlock().text(), path);
    EXPECT_TRUE(page->toPlainText().contains("File load Failed!")) << page->toPlainText().toStdString();
    EXPECT_TRUE(page->toPlainText().contains("broken.abf"));
    EXPECT_FALSE(page->toPlainText().contains("another run"));

    // Clicked again, the page holds what was logged since; the other tab leaves it.
    for (int i = 0; i < 60; ++i)
        w->dragloadfilewntrance({dir.file(QStringLiteral("missing%1.tdms").arg(i))});
    // Leaving the Log tab does not read the file again, so the last of the sixty names,
    // missing59.tdms, is not on the page yet.
    click(0);
    EXPECT_FALSE(page->toPlainText().contains("missing59.tdms"));
    click(1);
    EXPECT_EQ(page->firstBlock().text(), path);
    EXPECT_TRUE(page->toPlainText().contains("missing59.tdms"));

    // Its text is there to read and scroll.
    EXPECT_TRUE(w->logtextBrowser->isEnabled());
    EXPECT_TRUE(w->logtextBrowser->isReadOnly());
    QScrollBar *bar = w->logtextBrowser->verticalScrollBar();
    // The sixty failures also make the page longer than its view; without a range to scroll, the
    // wheel check below could not succeed.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QWidget *viewport = w->logtextBrowser->viewport();
    const QPointF centre = QRectF(viewport->rect()).center();
    // An angle of -120 is one notch of the wheel towards the user, which scrolls down; the bar was
    // set to the top so that there is room to move.
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), 0);
}

// ---- entries with nothing to do ----

TEST(MainMenuEntries, RecentProjectSaysWhyOpenTableAndViewDataDoNothingWithoutASelection)
{
    test::TempDir dir;
    Window w;
    w->window()->show();
    // Clears the recorded boxes first, so what it returns was shown by this entry alone.
    auto trigger = [&w](const char *obname) {
        w.dialogs->clear();
        w->actionContainer.value(obname)->trigger();
        return w.dialogs->boxes();
    };
    // Recent Project names no callback: a box says that no list is kept.
    const auto recent = trigger("actionopenRecent");
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].kind, "information");
    EXPECT_EQ(recent[0].title, "Recent Project");
    EXPECT_FALSE(recent[0].text.isEmpty());

    w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile())});
    const int windowsBefore = int(w->mdiMain->subWindowList().size());
    // No row selected: Open Table and View Data do nothing and say nothing.
    w->tableWidget_PE->clearSelection();
    // Clearing the selection leaves the current cell where it was, and currentRow follows that
    // cell. An invalid index is needed to bring it to -1.
    w->tableWidget_PE->setCurrentIndex(QModelIndex());
    ASSERT_EQ(w->tableWidget_PE->currentRow(), -1);
    for (const char *obname : {"actionOpenDataTable", "actionOpenDataFig"}) {
        SCOPED_TRACE(obname);
        EXPECT_TRUE(trigger(obname).empty());
        EXPECT_EQ(int(w->mdiMain->subWindowList().size()), windowsBefore);
    }
    // A Table group on view has no measurement to view: nothing, silently.
    test::selectTree(*w, "Folder1", "Table");
    EXPECT_TRUE(trigger("actionOpenDataFig").empty());
    EXPECT_EQ(int(w->mdiMain->subWindowList().size()), windowsBefore);
    // With a measurement selected there is something to open: its window.
    test::selectTree(*w, "Folder1", "Data");
    w->tableWidget_PE->selectRow(0);
    ASSERT_EQ(w->tableWidget_PE->currentRow(), 0);
    EXPECT_TRUE(trigger("actionOpenDataFig").empty());
    // One window more than before shows that the silence above came from the missing selection and
    // not from an entry that never works.
    EXPECT_EQ(int(w->mdiMain->subWindowList().size()), windowsBefore + 1);
}

// ---- the window across starts ----

TEST(MainWindowState, TheStartShowsTheStoredSizeAndMaximisedState)
{
    // Size and state are stored outside the window object, so what an earlier run left has to go
    // before the default can be tested.
    test::removeWindowState();
    {
        Window w;
        // Cleared so that the close below has no unsaved project to ask about.
        w->unsaved = false;
        w->showWindow();   // no stored state: the default size
        w->window()->resize(900, 640);
        // The closing is what stores the size for the next start, so it has to be accepted, not
        // just requested.
        EXPECT_TRUE(w->window()->close());
    }
    {
        Window again;
        again->showWindow();
        EXPECT_FALSE(again->window()->isMaximized());
        EXPECT_EQ(again->window()->width(), 900);
        // The width must return exactly, while the height may differ by up to 40 pixels.
        EXPECT_NEAR(again->window()->height(), 640, 40);
        again->window()->showMaximized();
        // The window system may maximise with a delay; closing before it is done could store the
        // old state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return again->window()->isMaximized(); }, 2000));
        again->unsaved = false;
        EXPECT_TRUE(again->window()->close());
    }
    Window third;
    third->showWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return third->window()->isMaximized(); }, 2000));
}
