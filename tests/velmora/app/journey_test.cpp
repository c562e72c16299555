// A scientist's day through the real windows: a table imported and edited with undo,
// a curve fitted and applied to it, its clusters applied, a figure made from a
// selection and one of its elements edited, the items renamed, the project saved,
// closed and opened again; every window's data, result and edit is looked for in the
// project opened again.
#include "apptest.h"
#include "tableroad.h"

#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/apps/curveFitting/curvefitentry.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/tablewidget/derivedcommand.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTimer>
#include <QTableView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>
#include <algorithm>
#include <QMessageBox>

using namespace velmora;
using velmora::test::Window;

namespace {

// The folder is fixed to Folder1, so this suits tests whose project keeps that folder. The last
// member is left empty: the path names a whole item.
ItemPath path(const QString &group, const QString &name) { return ItemPath{"Folder1", group, name, std::nullopt}; }

// Looks among the item names the model has on view and gives -1 for a name not there. Callers
// therefore pick the group in the tree first, with test::selectTree, before they use the row for a
// rename, a check box or a selection.
int rowOf(Velmora &w, const QString &name) { return int(w.vlmmodel->vieweditemnames().indexOf(name)); }

// Takes the column by its position, counted from 0, and gives the numbers back as a vector of
// their own, so a result can still be compared after the sheet or its window is gone.
std::vector<double> column(const VlmArray &sheet, int c) { return sheet.data().icolumn(c).values().toDoubles(); }

} // namespace

// One long chain in which later steps rest on earlier ones: the edited value decides the expected
// slope, the first sheet's name gives the fit sheet's name, and the names noted before saving are
// what the reopened project is searched for. A step added in the middle must leave the first
// sheet's data and the count of figures as they are.
TEST(Journey, ATableFitClusterAndFigureComeBackFromTheSavedProject)
{
    // The dialogs of this wrapper stand in for the real ones: a test queues file names and buttons
    // as answers beforehand and reads the boxes that were shown afterwards.
    Window w;
    w->window()->show();
    // The cell editor is found further down through the application's focus widget, which needs a
    // window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv",
                                                    "x,y\n0,1.1\n1,2.9\n2,5.2\n3,6.8\n4,9.1\n5,11.0\n20,40.2\n21,43.1\n");
    ASSERT_TRUE(table);
    // Both names are noted now. The item name is needed to find the row for the rename, and the
    // sheet name to return to this sheet after the tools have added others.
    const QString tableItem = table->itemPath().item;
    const QString first = *table->workbook().currentdataindex;

    // An edit and its undo and redo.
    QTableView *view = table->tb;
    // Row 0, column 1 is the y of the first point, read from the file as 1.1.
    const QModelIndex cell = view->model()->index(0, 1);
    view->setCurrentIndex(cell);
    view->setFocus();
    view->edit(cell);
    test::settle();
    // The view gives no direct access to its editor, so it is taken from the focus. If editing did
    // not start, the focus widget is something else and the cast gives null, which stops the test
    // here.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1.0"));
    // Return commits the text to the model and closes the editor. The tests further down that
    // leave this key out keep the value pending on purpose.
    QTest::keyClick(editor, Qt::Key_Return);
    test::settle();
    EXPECT_EQ(column(table->workbook()[first], 1)[0], 1.0);
    table->undoStack->undo();
    EXPECT_EQ(column(table->workbook()[first], 1)[0], 1.1);
    // The redo is also preparation: the fit below expects y[0] to be 1.0, and with 1.1 its slope
    // would be 1.98095, off by 0.0014 against a tolerance of 0.000001.
    table->undoStack->redo();
    EXPECT_EQ(column(table->workbook()[first], 1)[0], 1.0);

    // A straight line fitted and applied: numpy's polyfit of the same points.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value("actioncurvefit")->trigger();
    test::settle();
    // A QPointer turns null when the tool window is deleted, so a tool that went away shows up as
    // a failed check instead of a dangling pointer.
    QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
    ASSERT_TRUE(fit);
    // The tool puts its questions through this function. Answering yes here keeps a modal box from
    // halting the test when the window is closed.
    fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
    fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
    {
        // The spy must exist before the click, or a fit that ends quickly would go unrecorded.
        QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        // wait() looks for a further emission, so it would run into its 20 seconds and fail if the
        // fit had already ended. Asking fitting() first covers that case.
        ASSERT_TRUE(!fit->fitting() || done.wait(20000));
    }
    ASSERT_TRUE(fit->parms);
    // numpy.polyfit(x, y, 1) with y[0] = 1.0
    EXPECT_NEAR(fit->parms->value("slope"), 1.98234126984127, 1e-6);
    // This follows from the means: x averages 7 and y averages 14.9125, so the intercept is
    // 14.9125 - 7 * 1.98234127 = 1.03611111.
    EXPECT_NEAR(fit->parms->value("intercept"), 1.03611111111111, 1e-6);
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    // Apply files its result as a new sheet of the same workbook, named after the sheet that was
    // fitted with _fit0 added.
    const QString fitSheet = first + QStringLiteral("_fit0");
    ASSERT_TRUE(table->workbook().datalist().contains(fitSheet));
    // Kept as plain numbers now, to be compared with the same column once the project has been
    // saved and loaded again.
    const std::vector<double> fitted = column(table->workbook()[fitSheet], 3);
    fit->close();
    test::settle();

    // Clusters of the first sheet applied.
    table->workbook().currentdataindex = first;
    table->followWorkbook(false);
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value("actioncluster")->trigger();
    test::settle();
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    // The drawn number becomes part of the sheet's name, as cluster_kmeans_42 in the tests below.
    // It does not fix the clusters themselves, since k-means still chooses its own seeds.
    tool->drawNumber = [] { return 42; };
    {
        QSignalSpy ended(tool.data(), &Clustering::fitEnded);
        QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
        // The signal may have come during the click already. The count is looked at first because
        // wait() would not see an emission that is past.
        ASSERT_TRUE(ended.count() || ended.wait(20000));
    }
    QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
    // The list is taken after Record and before Apply, so the difference below holds just what
    // Apply added.
    const QStringList before = table->workbook().datalist();
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    test::settle();
    QStringList added = table->workbook().datalist();
    // Removing the earlier names leaves the new ones. The size is checked before added[0] is read,
    // as an empty list has no first entry.
    for (const QString &s : before) added.removeAll(s);
    ASSERT_EQ(added.size(), 1);
    const QString clusterSheet = added[0];
    tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
    tool->close();
    test::settle();

    // A line figure of x and y, its line made thicker.
    table->workbook().currentdataindex = first;
    table->followWorkbook(false);
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    // The roles say which column is x and which is y; the selection says which columns go into the
    // figure. Both have to be set before the chart action runs.
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1}, "Y");
    test::selectColumns(*table, {0, 1});
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    ASSERT_EQ(test::figureWindows(*w).size(), 1u);
    vlmfig::Fig2DCore *figure = test::figureWindows(*w)[0];
    const QString figureItem = figure->itemPath().item;
    const auto &[axname, ax] = figure->setupio().axs().front();
    const QStringList elements = figure->setupio().ax_artistlist(axname);
    ASSERT_FALSE(elements.isEmpty());
    // The settings are read as a whole record, one key is changed and the record is handed back,
    // so the line's other settings stay as they were. The check for the key comes first because
    // insert() would otherwise add a new entry and the test would no longer show that an existing
    // setting was edited.
    auto line = figure->setupio().getartist(axname, elements[0]);
    Record parm = line->plotparm();
    ASSERT_TRUE(parm.contains("linewidth")) << Value(parm).repr().toStdString();
    parm.insert("linewidth", 4.5);
    line->setPlotparm(parm);
    EXPECT_EQ(line->plotparm().value("linewidth"), Value(4.5));

    // Both items renamed: their windows follow.
    test::selectTree(*w, "Folder1", "Table");
    // Column 1 of the item list holds the name, and writing it with the edit role is how a user's
    // rename arrives. The row is looked up by the name the item had until now.
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, tableItem), 1), QStringLiteral("runs"), Qt::EditRole));
    EXPECT_EQ(table->itemPath().item, "runs");
    EXPECT_TRUE(w->windows().subWindowOf(table)->windowTitle().contains("runs"));
    test::selectTree(*w, "Folder1", "Figure");
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, figureItem), 1), QStringLiteral("thick"), Qt::EditRole));
    EXPECT_EQ(figure->itemPath().item, "thick");
    EXPECT_TRUE(figure->windowTitle().contains("thick"));

    // Deep copies in the order of the workbook's keys. They must not share data with the table,
    // whose window is closed before the comparison, and their order is compared as well.
    std::vector<std::pair<QString, VlmArray>> kept;
    for (const QString &s : table->workbook().keys()) kept.emplace_back(s, table->workbook().at(s).deepcopy());
    const QString file = dir.file("day.vlm");
    // The project has no file yet, so saving asks for one; this is the answer to that question.
    w.dialogs->files.push_back(file);
    ASSERT_TRUE(w->saveproject());
    EXPECT_FALSE(w->unsaved);
    // Cleared so that the check after close() sees the boxes of the closing alone. With nothing
    // unsaved, closing has nothing to ask.
    w.dialogs->clear();
    EXPECT_TRUE(w->window()->close());
    EXPECT_TRUE(w.dialogs->boxes().empty());

    // A second main window loads the file, so what is found in it below came through the file and
    // not from the objects of the first window.
    Window again;
    again->loadproject(file);
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*again, "Folder1", "Table"), QStringList{"runs"});
    EXPECT_EQ(test::items(*again, "Folder1", "Figure"), QStringList{"thick"});
    // A reference into the second window's project, so it is good only as long as that window and
    // its project stay as they are.
    const VlmTbModel &book = *again->vlmmodel->project.at("Folder1").Table.at("runs");
    QStringList keptNames;
    for (const auto &[s, sheet] : kept) keptNames << s;
    // This stops the test on a difference, because the lookups by name that follow rely on the
    // same names being there. It also shows that the order of the sheets survived.
    ASSERT_EQ(book.keys(), keptNames);
    for (const auto &[s, sheet] : kept) EXPECT_TRUE(book.at(s).data().equals(sheet.data())) << s.toStdString();
    EXPECT_EQ(column(book.at(first), 1)[0], 1.0);
    // An exact comparison of doubles: the file has to keep the full precision, not a rounded text.
    EXPECT_EQ(column(book.at(fitSheet), 3), fitted);
    EXPECT_TRUE(book.keys().contains(clusterSheet));
    // Applying the fit also wrote a report to the log of the table item, and the log has to travel
    // with the saved project.
    EXPECT_TRUE(book.vlmlog.contains(u"## Fitting Report (col:A_B)"));
    const auto figs = test::figureWindows(*again);
    ASSERT_EQ(figs.size(), 1u);
    EXPECT_EQ(figs[0]->itemPath().item, "thick");
    const auto &[axback, axp] = figs[0]->setupio().axs().front();
    const QStringList back = figs[0]->setupio().ax_artistlist(axback);
    // Same elements in the same order, which is what makes back[0] below the line that was made
    // thicker.
    ASSERT_EQ(back, elements);
    EXPECT_EQ(figs[0]->setupio().getartist(axback, back[0])->plotparm().value("linewidth"), Value(4.5));
}

// Tools hold results for windows that can disappear beneath them. The table goes while a fit of it
// is waiting to be applied, then the measurement goes with its signal window, and pointers that
// turn null on deletion show that the windows are destroyed and not just hidden.
TEST(Journey, DeletedItemsTakeTheirWindowsAndTheirToolsSaySo)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n2,5\n3,7.5\n");
    ASSERT_TRUE(table);
    const QString tableItem = table->itemPath().item;
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(2000))});
    test::selectTree(*w, "Folder1", "Data");
    // value(0) gives an empty name when the import filed nothing, and the opening below then fails
    // its check, where an index operator would have read past the end.
    const QString dataItem = test::items(*w, "Folder1", "Data").value(0);
    ASSERT_TRUE(w->openItemWindow(path("Data", dataItem)));
    test::settle();
    // The window list hands out its own interface type, so a dynamic_cast crosses over to the
    // QObject side. The QPointer can then report the deletion at the end of the test.
    QPointer<QObject> signal = dynamic_cast<QObject *>(w->windows().window(path("Data", dataItem)));
    ASSERT_TRUE(signal);

    // A fit on the table, whose item is then deleted: its window goes, and Apply says
    // that no window takes the result.
    test::selectTree(*w, "Folder1", "Table");
    test::settle();
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value("actioncurvefit")->trigger();
    test::settle();
    QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
    ASSERT_TRUE(fit);
    fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
    fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
    {
        QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        ASSERT_TRUE(!fit->fitting() || done.wait(20000));
    }
    // Set up while the window still exists. The raw pointer in table must not be used any more
    // once the item has been deleted.
    QPointer<VlmTablePanel> tableWindow = table;
    // Copied before the deletion, because the workbook is gone by the time the expected message is
    // put together.
    const QString first = *table->workbook().currentdataindex;
    test::selectTree(*w, "Folder1", "Table");
    // deletedata() acts on the row selected in the item list, so the group is put on view and the
    // row selected first.
    w->tableWidget_PE->selectRow(rowOf(*w, tableItem));
    w.dialogs->clear();
    w->deletedata();
    test::settle();
    // Qt holds back objects passed to deleteLater() until control returns to a suitable event
    // loop, which does not happen inside a test body. Sending these events by hand makes the
    // deletion happen before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tableWindow);
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
    // The deletion may have shown boxes of its own; clearing them leaves Apply's notice as the
    // single one to count.
    w.dialogs->clear();
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    // The table is gone for good: no advice to open it.
    EXPECT_EQ(w.dialogs->boxes()[0].text,
              "The result sheet " + first + "_fit0 was not added: its table was deleted from the project.");
    // The refused Apply must not have brought the table back under its name or filed a new one.
    EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
    fit->close();

    // The measurement deleted: its signal window goes.
    test::selectTree(*w, "Folder1", "Data");
    w->tableWidget_PE->selectRow(rowOf(*w, dataItem));
    w->deletedata();
    test::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(signal);
    // Both item windows were opened in this test and both items are deleted, so nothing may remain
    // in the list of windows.
    EXPECT_TRUE(w->windows().windows().empty());
}

// The same tool as for a table, but opened on a figure: Apply then files new items, one figure and
// one table, instead of adding a sheet. The first window stays open after the save so that its
// figures can be compared directly with those of the reopened project.
TEST(Journey, AFitOfAFigureGivesAFigureAndATableThatComeBackFromTheSavedProject)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3.1\n2,4.9\n3,7.2\n4,9\n");
    ASSERT_TRUE(table);
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1}, "Y");
    test::selectColumns(*table, {0, 1});
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    ASSERT_EQ(test::figureWindows(*w).size(), 1u);
    vlmfig::Fig2DCore *figure = test::figureWindows(*w)[0];
    // The active window decides what the tool works on. With the table in front, this would become
    // a fit of a sheet and Apply would not make a figure.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(figure));
    w->actionContainer.value("actioncurvefit")->trigger();
    test::settle();
    QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
    ASSERT_TRUE(fit);
    fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
    fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
    {
        QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        ASSERT_TRUE(!fit->fitting() || done.wait(20000));
    }
    // numpy.polyfit(x, y, 1)
    EXPECT_NEAR(fit->parms->value("slope"), 2.01, 1e-9);
    // x averages 2 and y averages 5.04, so with the slope 20.1 / 10 = 2.01 the intercept is 5.04 -
    // 4.02 = 1.02.
    EXPECT_NEAR(fit->parms->value("intercept"), 1.02, 1e-9);
    // Counted before Apply, so the check below asks for one table more than there was, however
    // many the import left.
    const QStringList tablesBefore = test::items(*w, "Folder1", "Table");
    w.dialogs->clear();
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    const QStringList figures = test::items(*w, "Folder1", "Figure");
    const QStringList tables = test::items(*w, "Folder1", "Table");
    // The line chart and the figure of the fit.
    EXPECT_EQ(figures.size(), 2);
    EXPECT_EQ(tables.size(), tablesBefore.size() + 1);
    fit->close();
    test::settle();

    w.dialogs->files.push_back(dir.file("fits.vlm"));
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(dir.file("fits.vlm"));
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty());
    EXPECT_EQ(test::items(*again, "Folder1", "Figure"), figures);
    EXPECT_EQ(test::items(*again, "Folder1", "Table"), tables);
    EXPECT_EQ(test::figureWindows(*again).size(), 2u);
    // figuresOf() gives the figure windows' records as one text, so a difference in any recorded
    // setting fails here and the message shows both sides.
    EXPECT_EQ(test::figuresOf(*again), test::figuresOf(*w));
}

// Three states of the tool are passed through: refused with a notice when no folder is on view,
// still holding its result and asking before it closes, and finally applied into a folder chosen
// later, after which it closes without a question.
TEST(Journey, AFitOfAFigureWhoseFolderWentIsKeptUntilAFolderIsSelected)
{
    // The figure's folder deleted while its fit stays open, with no folder on view
    // afterwards: as the only folder, and beside another folder the tree does not select.
    for (const bool otherFolder : {false, true}) {
        SCOPED_TRACE(otherFolder ? "another folder left" : "no folder left");
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        test::TempDir dir;
        VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3.1\n2,4.9\n3,7.2\n4,9\n");
        ASSERT_TRUE(table);
        test::setRole(*table, {0}, "X");
        test::setRole(*table, {1}, "Y");
        test::selectColumns(*table, {0, 1});
        w->actionContainer.value("actionLineChart")->trigger();
        test::settle();
        ASSERT_EQ(test::figureWindows(*w).size(), 1u);
        vlmfig::Fig2DCore *figure = test::figureWindows(*w)[0];
        // The figure would otherwise put up its own question when the folder deletion closes it,
        // and nothing here would answer it.
        figure->closewithoutconfirm = true;
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(figure));
        w->actionContainer.value("actioncurvefit")->trigger();
        test::settle();
        QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
        ASSERT_TRUE(fit);
        int closeQuestions = 0;
        // Counts the questions and answers no. A refused close then shows that the tool still
        // holds its result, and an unchanged count later shows that it no longer does.
        fit->ask = [&closeQuestions](QWidget *, const QString &, const QString &) { ++closeQuestions; return false; };
        fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
        {
            QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
            QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(!fit->fitting() || done.wait(20000));
        }
        // The second folder has to exist before the deletion, so that the project does not run
        // empty in that round.
        if (otherFolder) w->actionContainer.value("actionNewFolder")->trigger();
        test::selectTree(*w, "Folder1");
        // Answers the confirmation of the folder deletion. It is queued before the action is
        // triggered, since the question comes up while trigger() is still running.
        w.dialogs->buttons.push_back(QMessageBox::Yes);
        w->actionContainer.value("actionDeleteFolder")->trigger();
        test::settle();
        ASSERT_FALSE(test::folders(*w).contains("Folder1"));
        // A click beside the tree's nodes: no folder on view.
        if (otherFolder) test::selectTree(*w, test::folders(*w).value(0));
        // The other folder is selected first and the selection then cleared, so this round goes
        // from a folder on view to none, as a click on empty space would do.
        test::clearTree(*w);
        test::settle();
        // The premise of the whole test: with a folder still on view, Apply would have a place for
        // its result and no notice would be due.
        ASSERT_FALSE(w->vlmmodel->rootitem());

        w.dialogs->clear();
        QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].title, "Notice");
        EXPECT_EQ(w.dialogs->boxes()[0].text,
                  "The fit result was not added: the folder of its figure was deleted. "
                  "Select the folder that is to hold it and press Apply again.");
        EXPECT_TRUE(test::figureWindows(*w).empty());
        // Still not applied: closing the window asks before the result goes.
        EXPECT_FALSE(fit->close());
        EXPECT_EQ(closeQuestions, 1);

        // A folder selected, Apply again: the figure and the table are filed there.
        if (!otherFolder) w->actionContainer.value("actionNewFolder")->trigger();
        const QString into = test::folders(*w).value(0);
        test::selectTree(*w, into, "Table");
        w.dialogs->clear();
        QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
        test::settle();
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(test::items(*w, into, "Figure").size(), 1);
        EXPECT_EQ(test::items(*w, into, "Table").size(), 1);
        EXPECT_EQ(test::figureWindows(*w).size(), 1u);
        // The answer to a question would still be no, so close() can succeed here only because
        // none is asked.
        EXPECT_TRUE(fit->close());
        EXPECT_EQ(closeQuestions, 1);
    }
}

// Two figures are made from one table, x with y and x with z, so the element that is copied
// carries data the receiving figure did not have. Their records are compared as text after the
// paste and again after loading.
TEST(Journey, AnElementCopiedIntoAnotherFigureComesBackFromTheSavedProject)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y,z\n0,1,2\n1,3,1\n2,5,0\n3,7.5,-1\n");
    ASSERT_TRUE(table);
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1, 2}, "Y");
    test::selectColumns(*table, {0, 1});
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    // Opening the first figure brought another window to the front. The table has to be active
    // again before the second chart is made from its columns.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    test::selectColumns(*table, {0, 2});
    w->actionContainer.value("actionScattering")->trigger();
    test::settle();
    auto figs = test::figureWindows(*w);
    ASSERT_EQ(figs.size(), 2u) << test::figuresOf(*w);
    vlmfig::Fig2DCore *a = figs[0], *b = figs[1];
    const QString axa = a->setupio().axs().front().first, axb = b->setupio().axs().front().first;
    const QString el = a->setupio().ax_artistlist(axa)[0];
    w.dialogs->files.push_back(dir.file("c.vlm"));
    // This save comes before the paste so that the unsaved mark seen afterwards can be put down to
    // the paste alone.
    ASSERT_TRUE(w->saveproject());
    // The source names axes and element, while the target names axes only, as the element is
    // created there by the paste.
    a->copyartist(vlmfig::TreeSelection{axa, el});
    b->pasteartist(vlmfig::TreeSelection{axb, std::nullopt});
    test::settle();
    EXPECT_TRUE(w->unsaved);
    // Taken after the paste, so the loaded project has to show the pasted element too.
    const std::string before = test::figuresOf(*w);
    // No file name is queued this time: the project keeps the file of the first save and writes to
    // it again.
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(dir.file("c.vlm"));
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty());
    EXPECT_EQ(test::figuresOf(*again), before);
}

// One folder deletion closes a table, a figure and a signal window together while a clustering
// result is still waiting. The tool outlives them, and it must tell its user the same thing
// whether or not a new folder has been made since.
TEST(Journey, AClusteringWhoseFolderWentSaysItsTableIsGoneAndTheOtherWindowsClose)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n2,5\n3,7.5\n10,20\n11,22\n");
    ASSERT_TRUE(table);
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1}, "Y");
    test::selectColumns(*table, {0, 1});
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    w->actionContainer.value("actioncluster")->trigger();
    test::settle();
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
    tool->drawNumber = [] { return 42; };
    {
        QSignalSpy ended(tool.data(), &Clustering::fitEnded);
        QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
        ASSERT_TRUE(ended.count() || ended.wait(20000));
    }
    QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(2000))});
    test::selectTree(*w, "Folder1", "Data");
    ASSERT_TRUE(w->openItemWindow(path("Data", test::items(*w, "Folder1", "Data").value(0))));
    test::settle();
    // The table, the line figure and the signal window of the measurement; the clustering tool is
    // not counted among them.
    ASSERT_EQ(w->windows().windows().size(), 3u);

    // The folder deleted (the figure window asks in a box of its own).
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    test::selectTree(*w, "Folder1");
    // The figure's question is a real modal box, so trigger() does not return until it is
    // answered. The timer keeps firing in the box's own event loop and presses Yes there every 20
    // ms, which is why it must be started before the action.
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout, [] {
        // The box is not known by name, so the visible top-level message boxes are searched for
        // one that offers Yes.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
    });
    yes.start(20);
    w->actionContainer.value("actionDeleteFolder")->trigger();
    test::settle();
    yes.stop();
    // Carries out the pending deletions of the closed windows before the lists are checked and the
    // tool is used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->windows().windows().empty());
    EXPECT_TRUE(w->mdiMain->subWindowList().isEmpty());

    // Apply, before and after a new folder is made, names the table as gone.
    for (bool again : {false, true}) {
        SCOPED_TRACE(again);
        if (again) w->addnewFolder();
        w.dialogs->clear();
        // Checked in both rounds, as neither the folder deletion nor a refused Apply may take the
        // tool with it.
        ASSERT_TRUE(tool);
        QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_EQ(w.dialogs->boxes()[0].text,
                  "The result sheet cluster_kmeans_42 was not added: its table was deleted from the project.");
    }
    tool->close();
}

TEST(Journey, AValueStillBeingTypedReachesTheFitAndTheClusteringOpenedFromTheMenu)
{
    // A menu or a shortcut leaves the cell's editor open: the curve-fit and clustering
    // windows took the sheet without the value typed, which the table showed a moment
    // later.
    for (const char *action : {"actioncurvefit", "actioncluster"}) {
        SCOPED_TRACE(action);
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        test::TempDir dir;
        VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n2,5\n3,7.5\n");
        ASSERT_TRUE(table);
        QTableView *view = table->tb;
        const QModelIndex cell = view->model()->index(0, 1);
        view->setCurrentIndex(cell);
        view->setFocus();
        view->edit(cell);
        test::settle();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        // Typed without Return, so at this moment 42 stands in the editor and the sheet still
        // holds 1.
        QTest::keyClicks(editor, QStringLiteral("42"));
        // Triggering the action leaves the focus where it is, as a shortcut does. A click on
        // another widget would close the editor and commit the value by itself.
        w->actionContainer.value(QLatin1String(action))->trigger();
        test::settle();
        EXPECT_EQ(column(table->currentsheet(), 1)[0], 42.0);
        // The kind of tool window found decides the branch. If the curve fit did not open in its
        // round, the else branch is entered and its check for a clustering tool fails.
        if (QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data())) {
            fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
            fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
            QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
            QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(!fit->fitting() || done.wait(20000));
            // numpy.polyfit([0, 1, 2, 3], [42, 3, 5, 7.5], 1)
            EXPECT_NEAR(fit->parms->value("slope"), -10.15, 1e-9);
            EXPECT_NEAR(fit->parms->value("intercept"), 29.6, 1e-9);
            fit->close();
        } else {
            QPointer<Clustering> tool = w->clusterobj;
            ASSERT_TRUE(tool);
            tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
            tool->drawNumber = [] { return 42; };
            QSignalSpy ended(tool.data(), &Clustering::fitEnded);
            QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(ended.count() || ended.wait(20000));
            QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
            QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
            test::settle();
            ASSERT_TRUE(table->workbook().datalist().contains("cluster_kmeans_42"));
            // Column 1 of the result sheet repeats the y values the clustering was given, which
            // shows that the tool itself received 42 and not just the table.
            EXPECT_EQ(column(table->workbook()["cluster_kmeans_42"], 1)[0], 42.0);
            tool->close();
        }
    }
}

TEST(Journey, AValueStillBeingTypedIsDrawnByThePlotOfTheColumnsChosen)
{
    // A menu or a shortcut leaves the cell's editor open: the figure was drawn without
    // the value typed; handing it over must keep the columns chosen for the plot.
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n2,5\n3,7.5\n");
    ASSERT_TRUE(table);
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1}, "Y");
    // This selection has to survive until the chart action, even though a cell is edited in
    // between.
    test::selectColumns(*table, {0, 1});
    QTableView *view = table->tb;
    // The editor is opened without setCurrentIndex(), which also selects the cell and could
    // replace the two chosen columns.
    view->edit(view->model()->index(0, 1));
    test::settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42"));
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_EQ(column(table->currentsheet(), 1)[0], 42.0);
    ASSERT_EQ(test::figureWindows(*w).size(), 1u);
    // The figure is asked for the numbers it has drawn, since the sheet alone would not show
    // whether the value was committed before or after the drawing.
    const auto records = test::figureWindows(*w)[0]->getfittingdata();
    ASSERT_EQ(records.size(), 1u);
    const auto &columns = records.begin()->second;
    ASSERT_EQ(columns.size(), 2u);
    // Both columns are checked for data before they are dereferenced below.
    ASSERT_TRUE(columns[0].data && columns[1].data);
    EXPECT_EQ(*columns[0].data, (std::vector<double>{0, 1, 2, 3}));
    // The typed 42 stands in place of the 1 from the file and the other values are untouched. Two
    // full columns also show that the selection was not reduced to the edited cell.
    EXPECT_EQ(*columns[1].data, (std::vector<double>{42, 3, 5, 7.5}));
}

// Two exports follow one another, each started with an editor open on a different cell. The last
// comparison therefore needs both values, the first committed by the CSV export and the second by
// the export of the folder.
TEST(Journey, AValueStillBeingTypedReachesTheExportedFiles)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3\n");
    ASSERT_TRUE(table);
    const QString item = table->itemPath().item;
    test::selectTree(*w, "Folder1", "Table");
    // Column 0 of the item list holds the check box that marks the item for the action.
    w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, item), 0), Qt::Checked, Qt::CheckStateRole);
    QTableView *view = table->tb;
    view->setFocus();
    view->edit(view->model()->index(0, 1));
    test::settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42"));
    // A directory of its own, apart from the one holding run.csv, so that the single file found in
    // it must be the export.
    test::TempDir out;
    // The answer to the export's question for a place is a directory here; the second export below
    // is given a file name.
    w.dialogs->files.push_back(out.path());
    w->actionContainer.value("actionToCSV")->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->showed("Notice", "Result Export Success!"));
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile csv(out.file(files[0]));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file held only 0, 1 and 3, so the text 42 can come from nowhere but the editor.
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(u"42")) << files[0].toStdString();

    // The store of the folder's tables, read back in another window.
    view->setFocus();
    view->edit(view->model()->index(1, 1));
    test::settle();
    // The editor of the first edit is finished with, so the new one has to be fetched again from
    // the focus.
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("43"));
    w.dialogs->files.push_back(out.file("tables.vlmtbz"));
    w->actionContainer.value("actionExportTableFolder")->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->showed("Notice", "Data folder export succeed!"));
    Window other;
    test::selectTree(*other, "Folder1", "Table");
    other->dragloadfilewntrance({out.file("tables.vlmtbz")});
    // The imported table is looked up by the name the item had in the exporting window, so the
    // name has to come through the store as well.
    const VlmTbModel &back = *other->vlmmodel->project.at("Folder1").Table.at(item);
    EXPECT_EQ(column(back.at(back.keys()[0]), 1), (std::vector<double>{42, 43}));
}

// The merge of result tables from the menu takes a value still being typed into one of
// them (the menu leaves the cell's editor open).
TEST(Journey, AValueStillBeingTypedReachesTheMergedResults)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::selectTree(*w, "Folder1", "Table");
    // Two result tables that differ in their range, 0 to 10 and 10 to 20, and agree in model, file
    // name and rate. The end of the first is the start of the second, so the row for 10 occurs in
    // both.
    for (const auto &[name, from, to] : {std::tuple{"r1", 0.0, 10.0}, std::tuple{"r2", 10.0, 20.0}}) {
        auto book = std::make_shared<VlmTbModel>();
        const Record attrs{{"model", "stepfit"}, {"filename", "f.tdms"}, {"comments", "events"},
                           {"Range", Value(List{Value(from), Value(to)})}, {"fs", Value(100000)}};
        book->addsheet(QStringLiteral("result"),
                       VlmArray(frame::FrameInput::Rows{{frame::Scalar(from), frame::Scalar(1.0)}, {frame::Scalar(to), frame::Scalar(2.0)}},
                                {}, Value(attrs)));
        // The fit data repeats the two rows of the sheet as arrays: for r1 these are (0, 1) and
        // (10, 2).
        book->at(QStringLiteral("result")).fitdata = Value(List{Value(NumArray{from, 1.0}), Value(NumArray{to, 2.0})});
        w->vlmmodel->addTableItem(book, QString::fromLatin1(name));
    }
    // Within this test the local variable hides the path() function from the top of the file.
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), QStringLiteral("r1"), std::nullopt};
    w->openItemWindow(path);
    auto *table = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_TRUE(table);
    for (const char *name : {"r1", "r2"})
        w->vlmmodel->setData(w->vlmmodel->index(rowOf(*w, name), 0), Qt::Checked, Qt::CheckStateRole);
    QTableView *view = table->tb;
    view->setFocus();
    // The value being replaced is the 1.0 in the first row of r1.
    view->edit(view->model()->index(0, 1));
    test::settle();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42"));
    w->actionContainer.value("actionMergeresult")->trigger();
    test::settle();
    const QStringList tables = test::items(*w, "Folder1", "Table");
    // The two sources stay and the merged table is added after them, so tables.back() is the
    // result.
    ASSERT_EQ(tables.size(), 3);
    const VlmArray &merged = w->vlmmodel->project.at("Folder1").Table.at(tables.back())->at("result");
    // r1 gives 42 and 2, then r2 gives 1 and 2, with the shared row for 10 kept from both. Without
    // the pending value the first number would be 1.
    EXPECT_EQ(column(merged, 1), (std::vector<double>{42, 2, 1, 2}));
}

// Nine rounds, three kinds of result against three ways to lose the project. Each checks the
// wording of the refusal, that the project now open is unchanged, and that the tool still treats
// its result as not applied.
TEST(Journey, AResultNotAppliedWhenItsProjectWasReplacedOrEmptiedIsRefusedWithWordsAndKept)
{
    // A curve fit of a table, a curve fit of a figure and a clustering of a table, each
    // with a result not yet applied, when the project is replaced by New Project, by
    // Open Project of the same file (the same folder, table and figure names again, the
    // table opened again) or emptied by DeleteAllFolder.
    enum class Source { TableFit, FigureFit, Clustering };
    struct Case {
        Source source;
        // Plain text, also shown in the trace of a failing round.
        const char *replace;   // "new", "open" or "deleteall"
    };
    for (const Case &c : {Case{Source::TableFit, "new"}, Case{Source::TableFit, "open"}, Case{Source::TableFit, "deleteall"},
                          Case{Source::FigureFit, "new"}, Case{Source::FigureFit, "open"}, Case{Source::FigureFit, "deleteall"},
                          Case{Source::Clustering, "new"}, Case{Source::Clustering, "open"},
                          Case{Source::Clustering, "deleteall"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.source)).arg(c.replace).toStdString());
        Window w;
        w->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
        test::TempDir dir;
        VlmTablePanel *table = test::importAndOpenTable(*w, dir, "run.csv", "x,y\n0,1\n1,3.1\n2,4.9\n3,7.2\n10,20\n11,22\n");
        ASSERT_TRUE(table);
        const QString tableItem = table->itemPath().item;
        const QString first = *table->workbook().currentdataindex;
        // The window the tool will be opened on, held by its common base type: the table, unless
        // the round is about a figure.
        DocumentWindow *on = table;
        if (c.source == Source::FigureFit) {
            test::setRole(*table, {0}, "X");
            test::setRole(*table, {1}, "Y");
            test::selectColumns(*table, {0, 1});
            w->actionContainer.value("actionLineChart")->trigger();
            test::settle();
            ASSERT_EQ(test::figureWindows(*w).size(), 1u);
            on = test::figureWindows(*w)[0];
            test::figureWindows(*w)[0]->closewithoutconfirm = true;
        }
        // Saved before the tool is opened. The open rounds read this file back, and the item names
        // noted below are those it contains.
        w.dialogs->files.push_back(dir.file("p.vlm"));
        ASSERT_TRUE(w->saveproject());
        const QStringList figures = test::items(*w, "Folder1", "Figure");
        const QStringList tables = test::items(*w, "Folder1", "Table");

        int closeQuestions = 0;
        // One function serves both tools. It answers no, so close() is refused as long as a result
        // is pending, and it counts how often it was asked.
        auto asked = [&closeQuestions](QWidget *, const QString &, const QString &) { ++closeQuestions; return false; };
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(on));
        QPointer<NonlinearFitting> fit;
        QPointer<Clustering> tool;
        // Points to the Apply button of whichever tool the round opens, so the steps after the
        // replacement need not tell the tools apart.
        QPushButton *apply = nullptr;
        if (c.source == Source::Clustering) {
            w->actionContainer.value("actioncluster")->trigger();
            test::settle();
            tool = w->clusterobj;
            ASSERT_TRUE(tool);
            tool->ask = asked;
            tool->drawNumber = [] { return 42; };
            QSignalSpy ended(tool.data(), &Clustering::fitEnded);
            QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(ended.count() || ended.wait(20000));
            QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
            apply = tool->pbt_apply;
        } else {
            w->actionContainer.value("actioncurvefit")->trigger();
            test::settle();
            fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
            ASSERT_TRUE(fit);
            fit->ask = asked;
            fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
            QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
            QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(!fit->fitting() || done.wait(20000));
            apply = fit->pbt_apply;
        }

        w.dialogs->clear();
        // Turned into a QByteArray so that the text is compared; == between two const char
        // pointers would compare addresses.
        if (QByteArray(c.replace) == "new") {
            w->actionContainer.value("actionnewpj")->trigger();
        } else if (QByteArray(c.replace) == "deleteall") {
            w.dialogs->buttons.push_back(QMessageBox::Yes);
            w->actionContainer.value("actionDeleteAllFolder")->trigger();
        } else {
            w.dialogs->files.push_back(dir.file("p.vlm"));
            w->actionContainer.value("actionopenpj")->trigger();
            test::settle();
            // The table of the same name opened again in the project now open.
            test::selectTree(*w, "Folder1", "Table");
            // A table window with the same folder, item and sheet names is the hard case: a tool
            // that looked for its target by name would file the old result here.
            ASSERT_TRUE(w->openItemWindow(path("Table", tableItem)));
        }
        test::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The tool window has to outlive the project it was opened from, or there would be no
        // result left to refuse.
        ASSERT_TRUE(c.source == Source::Clustering ? bool(tool) : bool(fit));
        const std::string before = test::figuresOf(*w);
        // Null in the new and deleteall rounds, where no window has this path; the sheet list is
        // then left empty.
        auto *reopened = dynamic_cast<VlmTablePanel *>(w->windows().window(path("Table", tableItem)));
        const QStringList sheets = reopened ? reopened->workbook().datalist() : QStringList();
        // The state before Apply is compared with the state after it, so it does not matter which
        // value the replacement itself left.
        const bool unsavedBefore = w->unsaved;

        w.dialogs->clear();
        QTest::mouseClick(apply, Qt::LeftButton);
        test::settle();
        EXPECT_EQ(w.dialogs->boxes().size(), 1u);
        // The count above is an EXPECT and lets the test go on, so the text is read only if there
        // is a box. The expected wording depends on the source: a figure's fit is not named, while
        // a table's result is named by its sheet, cluster_kmeans_42 or the fitted sheet with
        // _fit0.
        EXPECT_EQ(w.dialogs->boxes().empty() ? std::string() : w.dialogs->boxes()[0].text.toStdString(),
                  (c.source == Source::FigureFit
                      ? QStringLiteral("The fit result was not added: the figure it came from went with its project, "
                                       "which was replaced or emptied since (New Project, Open Project, DeleteAllFolder).")
                      : QStringLiteral("The result sheet %1 was not added: its table went with its project, which was "
                                       "replaced or emptied since (New Project, Open Project, DeleteAllFolder).")
                            .arg(c.source == Source::Clustering ? QStringLiteral("cluster_kmeans_42")
                                                                : first + QStringLiteral("_fit0")))
                      .toStdString());
        // Nothing went into the project now open.
        EXPECT_EQ(test::figuresOf(*w), before);
        EXPECT_EQ(w->unsaved, unsavedBefore);
        if (QByteArray(c.replace) == "open") {
            EXPECT_EQ(test::items(*w, "Folder1", "Figure"), figures);
            EXPECT_EQ(test::items(*w, "Folder1", "Table"), tables);
            ASSERT_TRUE(reopened);
            // The reopened table has the same sheets as before Apply, so the result was not added
            // under the matching name.
            EXPECT_EQ(reopened->workbook().datalist(), sheets);
        } else {
            EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
            EXPECT_TRUE(test::items(*w, "Folder1", "Table").isEmpty());
        }
        // The result is still not applied: closing its window asks before it goes.
        closeQuestions = 0;
        // Just one of the two pointers is set in a round, so one question is expected in all.
        if (fit) {
            EXPECT_FALSE(fit->close());
        }
        if (tool) {
            EXPECT_FALSE(tool->close());
        }
        EXPECT_EQ(closeQuestions, 1);
        // The counting function would refuse the close again, so it is replaced by one that agrees
        // before the windows are closed for good.
        if (fit) fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
        if (tool) tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
        if (fit) fit->close();
        if (tool) tool->close();
    }
}

namespace {

// What the day below leaves in the project opened again.
struct TableDay {
    // Kept in the order of the workbook, so two days can be compared sheet by sheet.
    std::vector<std::pair<QString, QString>> sheets;   // name, text of the data and the header
    double slope = 0, intercept = 0;
    Value linewidth;
    QString log;
    std::string figures;   // the figure windows' records
};

// A table day in the table window, the tools and a figure: a column sorted (undone and
// redone), a pivot of it, a line fitted, clusters applied, a line figure of a selection
// with its line made thicker, the project saved, closed and opened again. With
// `switched`, the interface turns Chinese and dark once the table is open and back to
// English and light before the save.
enum class Switch { None, AndBack, AndSavedSo };
// Returns a value, so the checks inside are EXPECTs: gtest's ASSERT macros need a function
// returning void. Where going on would use a null pointer, the function returns what it has so
// far, and the caller then sees the difference as well.
TableDay tableDay(Switch how)
{
    const bool switched = how != Switch::None;
    TableDay out;
    Window w;
    w->window()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::TempDir dir;
    VlmTablePanel *table = test::importAndOpenTable(
        *w, dir, "day.csv", "x,y,g\n0,1.1,a\n1,2.9,b\n2,5.2,a\n3,6.8,b\n4,9.1,a\n5,11.0,b\n20,40.2,a\n21,43.1,b\n");
    EXPECT_TRUE(table);
    if (!table) return out;
    const QString first = *table->workbook().currentdataindex;
    // The themes are picked by position, 0 for light and 2 for dark, because the texts in the menu
    // change with the language.
    const QList<QAction *> themes = w->menuContainer.value(QStringLiteral("menuAppearance"))->actions();
    if (switched) {
        w->actionContainer.value("actionChinese")->trigger();
        themes.at(2)->trigger();
        test::settle();
    }
    // The pivot and the applied results add sheets, so this goes back to the imported one before
    // each tool and before the figure.
    auto activate = [&] {
        table->workbook().currentdataindex = first;
        table->followWorkbook(false);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    };

    test::selectColumns(*table, {1});
    table->sortbycolumn(false);
    table->undoStack->undo();
    // After sort, undo and redo the sort is in force once. The order of the rows has no influence
    // on a least-squares line.
    table->undoStack->redo();
    // Adds up y for each value of g: 1.1 + 5.2 + 9.1 + 40.2 = 55.6 for a, and 2.9 + 6.8 + 11.0 +
    // 43.1 = 63.8 for b.
    table->pushCommand(new Pivotcommand(table, PivotInfo{{QStringLiteral("g")}, {}, {QStringLiteral("y")}, QStringLiteral("sum")}));
    test::settle();

    activate();
    w->actionContainer.value("actioncurvefit")->trigger();
    test::settle();
    QPointer<NonlinearFitting> fit = qobject_cast<NonlinearFitting *>(w->fitobj.data());
    EXPECT_TRUE(fit);
    if (!fit) return out;
    fit->ask = [](QWidget *, const QString &, const QString &) { return true; };
    fit->comboBox_model->setCurrentText(QStringLiteral("Linear"));
    {
        QSignalSpy done(fit.data(), &NonlinearFitting::fitFinished);
        QTest::mouseClick(fit->pbt_fit, Qt::LeftButton);
        EXPECT_TRUE(!fit->fitting() || done.wait(20000));
    }
    EXPECT_TRUE(fit->parms);
    if (!fit->parms) return out;
    // Taken before the tool is closed, as the parameters belong to it.
    out.slope = fit->parms->value("slope");
    out.intercept = fit->parms->value("intercept");
    QTest::mouseClick(fit->pbt_apply, Qt::LeftButton);
    test::settle();
    fit->close();
    test::settle();

    activate();
    w->actionContainer.value("actioncluster")->trigger();
    test::settle();
    QPointer<Clustering> tool = w->clusterobj;
    EXPECT_TRUE(tool);
    if (!tool) return out;
    tool->drawNumber = [] { return 42; };
    {
        QSignalSpy ended(tool.data(), &Clustering::fitEnded);
        QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
        EXPECT_TRUE(ended.count() || ended.wait(20000));
    }
    QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    test::settle();
    tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
    tool->close();
    test::settle();

    activate();
    test::setRole(*table, {0}, "X");
    test::setRole(*table, {1}, "Y");
    test::selectColumns(*table, {0, 1});
    w->actionContainer.value("actionLineChart")->trigger();
    test::settle();
    const auto figures = test::figureWindows(*w);
    EXPECT_EQ(figures.size(), 1u);
    if (figures.size() != 1) return out;
    const QString axname = figures[0]->setupio().axs().front().first;
    auto line = figures[0]->setupio().getartist(axname, figures[0]->setupio().ax_artistlist(axname).value(0));
    Record parm = line->plotparm();
    parm.insert("linewidth", 4.5);
    line->setPlotparm(parm);

    // With AndSavedSo this step is left out, so the save and the loading below both happen in
    // Chinese and dark.
    if (how == Switch::AndBack) {
        w->actionContainer.value("actionEnglish")->trigger();
        themes.at(0)->trigger();
        test::settle();
    }
    const QString file = dir.file("day.vlm");
    w.dialogs->files.push_back(file);
    EXPECT_TRUE(w->saveproject());
    EXPECT_TRUE(w->window()->close());

    Window again;
    again->loadproject(file);
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty());
    const QString item = test::items(*again, "Folder1", "Table").value(0);
    const VlmTbModel &book = *again->vlmmodel->project.at("Folder1").Table.at(item);
    for (const QString &s : book.keys()) {
        const VlmArray &sheet = book.at(s);
        QString text = sheet.htinfo().toString();
        // The other sheets are compared word for word, data first and header after it. The
        // clustering sheet needs the treatment below because its labels may differ between runs.
        if (!s.startsWith(u"cluster_")) {
            out.sheets.emplace_back(s, sheet.data().toString() + u'\n' + text);
            continue;
        }
        // k-means draws its seeds afresh each time: the clusters may be numbered
        // otherwise, the rows they gather are the same.
        const int last = int(sheet.data().cols()) - 1;
        for (int c = 0; c < last; ++c)
            for (double v : column(sheet, c)) text += u' ' + QString::number(v);
        const std::vector<double> labels = column(sheet, last);
        // Each label is replaced by the first row that carries it. The labels 2 2 0 1 become 0 0 2
        // 3, and so do 1 1 2 0, so two runs that group the rows alike give the same text whatever
        // the numbers of their clusters.
        for (size_t r = 0; r < labels.size(); ++r)
            text += u' ' + QString::number(std::find(labels.begin(), labels.end(), labels[r]) - labels.begin());
        out.sheets.emplace_back(s, text);
    }
    out.log = book.vlmlog;
    // Read before the language and theme are put back, so with AndSavedSo the records are those of
    // a project loaded in Chinese and dark.
    out.figures = test::figuresOf(*again);
    // Puts English and light back, which the save step left switched in this case, before the next
    // day is run.
    if (how == Switch::AndSavedSo) {
        again->actionContainer.value("actionEnglish")->trigger();
        again->menuContainer.value(QStringLiteral("menuAppearance"))->actions().at(0)->trigger();
    }
    const auto back = test::figureWindows(*again);
    EXPECT_EQ(back.size(), 1u);
    if (back.size() == 1) {
        const QString ax = back[0]->setupio().axs().front().first;
        out.linewidth = back[0]->setupio().getartist(ax, back[0]->setupio().ax_artistlist(ax).value(0))->plotparm().value("linewidth");
    }
    return out;
}

} // namespace

// The plain day is run once as the reference and each switched day is compared with it in full.
// The numbers of the plain day are also checked on their own, or two days that were wrong in the
// same way would pass.
TEST(Journey, ALanguageAndThemeSwitchedMidwayLeaveTheTablesTheFitAndTheFigureAsTheyWere)
{
    const TableDay plain = tableDay(Switch::None);
  for (Switch how : {Switch::AndBack, Switch::AndSavedSo}) {
    SCOPED_TRACE(how == Switch::AndBack ? "switched back before the save" : "saved in Chinese and dark");
    const TableDay switched = tableDay(how);
    // numpy.polyfit(x, y, 1) of the points (the sort leaves them as they are)
    EXPECT_NEAR(plain.slope, 1.98095238095238, 1e-6);
    EXPECT_NEAR(plain.intercept, 1.05833333333333, 1e-6);
    EXPECT_EQ(plain.linewidth, Value(4.5));
    ASSERT_FALSE(plain.sheets.empty());
    // The loop indexes both lists together, so the test stops here when their sizes differ.
    ASSERT_EQ(switched.sheets.size(), plain.sheets.size());
    for (size_t i = 0; i < plain.sheets.size(); ++i) {
        EXPECT_EQ(switched.sheets[i].first, plain.sheets[i].first);
        EXPECT_EQ(switched.sheets[i].second.toStdString(), plain.sheets[i].second.toStdString());
    }
    // Compared without a tolerance: the same points go through the same fit, and neither language
    // nor theme may touch a single digit.
    EXPECT_EQ(switched.slope, plain.slope);
    EXPECT_EQ(switched.intercept, plain.intercept);
    EXPECT_EQ(switched.linewidth, plain.linewidth);
    // The log must not depend on the language either, although the report of the fit was written
    // while the interface was in Chinese.
    EXPECT_EQ(switched.log, plain.log);
    EXPECT_EQ(switched.figures, plain.figures);
  }
}
