// The clustering entrance of the main window: the tool opens on the current sheet of
// the active table window only, and an applied result becomes a sheet of that
// window's workbook as one undo step, or nothing once the window is closed.
#include "../app/apptest.h"

#include "velmora/apps/clustering/vlmclusterentry.h"
#include "velmora/widget/mainpanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include <QHeaderView>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace velmora {
namespace {

using test::Window;

VlmTablePanel *importAndOpen(Window &w, test::TempDir &dir)
{
    QString csv = QStringLiteral("dwell,depth\n");
    for (int i = 0; i < 40; ++i)
        csv += QStringLiteral("%1,%2\n").arg((i % 2) * 10 + std::sin(i * 0.7)).arg((i % 2) * 50 + std::cos(i * 1.3));
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("events.csv"), csv.toUtf8()));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    auto *table = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    if (table) w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    return table;
}

void triggerCluster(Window &w) { w->actionContainer.value(QStringLiteral("actioncluster"))->trigger(); }

// Fits k-means on the tool's first two columns and records the labels.
void fitAndRecord(Clustering &tool)
{
    QSignalSpy ended(&tool, &Clustering::fitEnded);
    QTest::mouseClick(tool.pbt_fit, Qt::LeftButton);
    ASSERT_TRUE(ended.count() || ended.wait(20000));
    QTest::mouseClick(tool.pbt_record, Qt::LeftButton);
}

} // namespace

TEST(ClusterEntrance, OpensOnTheActiveTableWindowAndAddsTheAppliedSheetAsOneUndoStep)
{
    Window w;
    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    const QString item = table->itemPath().item;
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->lineEdit_datasource->text(), "Folder1_Table_" + item);
    EXPECT_EQ(tool->info.value("sheetname"), Value(*table->workbook().currentdataindex));
    tool->drawNumber = [] { return 42; };
    fitAndRecord(*tool);
    const QStringList before = table->workbook().datalist();
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    EXPECT_EQ(table->workbook().datalist(), before + QStringList{"cluster_kmeans_42"});
    EXPECT_EQ(*table->workbook().currentdataindex, "cluster_kmeans_42");
    EXPECT_EQ(table->workbook()["cluster_kmeans_42"].names(), (QStringList{"dwell", "depth", "label"}));
    EXPECT_EQ(table->undoStack->undoText(), "add cluster sheet");
    table->undoStack->undo();
    EXPECT_EQ(table->workbook().datalist(), before);
    // A second sheet from the same window takes its own name; one the workbook holds
    // already gives way to the next free "Sheet<n>".
    table->undoStack->redo();
    fitAndRecord(*tool);
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    const QStringList names = table->workbook().datalist();
    EXPECT_EQ(names.size(), before.size() + 2);
    EXPECT_TRUE(names.last().startsWith("Sheet")) << names.last().toStdString();
    tool->close();
}

TEST(ClusterEntrance, DoesNothingWithoutATableWindowAndAddsNothingToAClosedOne)
{
    Window w;
    triggerCluster(w);
    EXPECT_FALSE(w->clusterobj);
    EXPECT_TRUE(w.dialogs->boxes().empty());

    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    const ItemPath path = table->itemPath();
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    tool->drawNumber = [] { return 7; };
    QStringList asked;
    tool->ask = [&](QWidget *, const QString &, const QString &text) {
        asked << text;
        return false;
    };
    fitAndRecord(*tool);
    test::LogCapture log;
    w->windows().close(path, true);
    test::settle();
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    EXPECT_TRUE(log.contains("was not added: no table window shows")) << log.lines().join('\n').toStdString();
    // Said in a box, and the sheet is still pending: closing asks, and No keeps it.
    ASSERT_FALSE(w.dialogs->boxes().empty());
    EXPECT_TRUE(w.dialogs->boxes().back().text.contains("cluster_kmeans_7 was not added"))
        << w.dialogs->boxes().back().text.toStdString();
    tool->close();
    QTest::keyClick(tool, Qt::Key_Escape);
    test::settle();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->isVisible());
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].contains("cluster_kmeans_7 has not been applied")) << asked[0].toStdString();
    // The item's workbook is as it was.
    w->openItemWindow(path);
    auto *again = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_TRUE(again);
    for (const QString &name : again->workbook().datalist()) EXPECT_FALSE(name.startsWith("cluster_"));
    // Applied again with the table open, it is added, and closing asks nothing.
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    EXPECT_TRUE(again->workbook().datalist().contains("cluster_kmeans_7"));
    tool->close();
    test::settle();
    EXPECT_FALSE(tool);
    EXPECT_EQ(asked.size(), 2);
}

// The tool's table deleted and another table renamed to its name: the result goes to
// no window of that other table (it went there, a sheet of a table the tool never saw).
TEST(ClusterEntrance, AddsNothingToAnotherTableThatTookTheNameOfItsTable)
{
    Window w;
    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    const ItemPath path = table->itemPath();
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    fitAndRecord(*tool);
    w->importResult(test::writeFile(dir, QStringLiteral("other.csv"), QByteArrayLiteral("a,b\n1,2\n")));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 2);
    w->vlmmodel->dropitemwithname(path.folder, path.group, path.item);
    w->vlmmodel->currentviewupdate();
    test::settle();
    const int row = int(w->vlmmodel->vieweditemnames().indexOf(tables[1]));
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(row, 1), path.item, Qt::EditRole));
    w->openItemWindow(path);
    auto *other = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_TRUE(other);
    const QStringList before = other->workbook().datalist();
    test::LogCapture log;
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    EXPECT_EQ(other->workbook().datalist(), before);
    EXPECT_TRUE(log.contains("was not added")) << log.lines().join('\n').toStdString();
    tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
    tool->close();
}

// Closing the program with a recorded sheet not applied asks the tool's own question
// first; No keeps the program, the tool and its sheet. The sheet used to go with the
// main window without a question.
TEST(ClusterEntrance, ClosingTheProgramAsksForASheetNotAppliedFirst)
{
    struct Case {
        const char *what;
        bool recorded;        // a fit was recorded and not applied
        bool toolAnswer;      // the tool's answer: lose the sheet
        bool projectUnsaved;
        bool closes;
        size_t toolQuestions;
    };
    const Case cases[] = {
        {"nothing recorded", false, true, false, true, 0},
        {"recorded, No", true, false, false, false, 1},
        {"recorded, Yes", true, true, false, true, 1},
        {"recorded, Yes, unsaved project asked too", true, true, true, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        test::TempDir dir;
        VlmTablePanel *table = importAndOpen(w, dir);
        ASSERT_TRUE(table);
        w->window()->show();
        triggerCluster(w);
        QPointer<Clustering> tool = w->clusterobj;
        ASSERT_TRUE(tool);
        tool->drawNumber = [] { return 3; };
        QStringList asked;
        tool->ask = [&](QWidget *, const QString &, const QString &text) {
            asked << text;
            return c.toolAnswer;
        };
        if (c.recorded) fitAndRecord(*tool);
        w->unsaved = c.projectUnsaved;
        w.dialogs->clear();
        w.dialogs->buttons.push_back(QMessageBox::Ok);
        EXPECT_EQ(w->window()->close(), c.closes);
        ASSERT_EQ(size_t(asked.size()), c.toolQuestions);
        if (c.toolQuestions) {
            EXPECT_TRUE(asked[0].contains("cluster_kmeans_3 has not been applied")) << asked[0].toStdString();
        }
        EXPECT_EQ(w.dialogs->boxes().size(), c.projectUnsaved && c.closes ? 1u : 0u);
        EXPECT_EQ(w.exits, c.closes ? std::vector<int>{1} : std::vector<int>{});
        if (!c.closes) {
            // Kept open: the tool and its sheet are there, Apply still adds it.
            ASSERT_TRUE(tool);
            EXPECT_TRUE(tool->isVisible());
            EXPECT_TRUE(tool->pbt_apply->isEnabled());
            QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
            EXPECT_TRUE(table->workbook().datalist().contains("cluster_kmeans_3"));
        }
        if (tool) tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
    }
}

// The table sorted before the fit or between the fit and Record: the recorded sheet pairs
// every row's X and Y with the label the fit gave that row. The fit took the columns as
// they were when they were chosen, and Record the rows the sheet held when it was
// pressed, so the labels of one group alternated along the sorted rows.
TEST(ClusterEntrance, ASortedTableKeepsEveryRowWithItsOwnLabel)
{
    for (const bool sortFirst : {true, false}) {
        SCOPED_TRACE(sortFirst ? "sorted before the fit" : "sorted between the fit and Record");
        Window w;
        test::TempDir dir;
        VlmTablePanel *table = importAndOpen(w, dir);
        ASSERT_TRUE(table);
        const std::vector<double> original = table->currentsheet().data().icolumn(0).values().toDoubles();
        triggerCluster(w);
        QPointer<Clustering> tool = w->clusterobj;
        ASSERT_TRUE(tool);
        tool->drawNumber = [] { return 5; };
        auto sortByDwell = [&] {
            QHeaderView *header = table->htview->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
            table->sortbycolumn(false);
        };
        if (sortFirst) sortByDwell();
        const std::vector<double> sorted = [&] {
            std::vector<double> v = original;
            std::sort(v.begin(), v.end(), std::greater<>());
            return v;
        }();
        QSignalSpy ended(tool.data(), &Clustering::fitEnded);
        QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
        ASSERT_TRUE(ended.count() || ended.wait(20000));
        if (!sortFirst) sortByDwell();
        ASSERT_EQ(table->currentsheet().data().icolumn(0).values().toDoubles(), sorted);
        QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
        QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
        ASSERT_TRUE(table->workbook().datalist().contains("cluster_kmeans_5"));
        const VlmArray &result = table->workbook()["cluster_kmeans_5"];
        const std::vector<double> x = result.data().icolumn(0).values().toDoubles();
        const std::vector<double> labels = result.data().icolumn(2).values().toDoubles();
        // The rows the fit clustered: the sorted ones when sorted first, else the rows
        // as they were.
        EXPECT_EQ(x, sortFirst ? sorted : original);
        ASSERT_EQ(labels.size(), x.size());
        // Two groups far apart (dwell near 0 and near 10): one label each.
        std::set<double> low, high;
        for (size_t i = 0; i < x.size(); ++i) (x[i] > 5 ? high : low).insert(labels[i]);
        EXPECT_EQ(low.size(), 1u);
        EXPECT_EQ(high.size(), 1u);
        EXPECT_NE(low, high);
        tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
        tool->close();
    }
}

// A column deleted from the table after the window listed it: Fit names it, where the
// fit ran on the column as it was when chosen (and the figure then showed nothing).
TEST(ClusterEntrance, FitNamesAColumnDeletedFromTheTable)
{
    Window w;
    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    QStringList warnings;
    tool->warn = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
    QHeaderView *header = table->htview->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    table->deleteColumns();
    ASSERT_EQ(table->currentsheet().colcount(), 1);
    ASSERT_EQ(tool->comboBox_ydata->currentText(), u"B");
    QSignalSpy ended(tool.data(), &Clustering::fitEnded);
    QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
    EXPECT_EQ(ended.count(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], u"The sheet has no column B any more.");
    EXPECT_FALSE(tool->pbt_record->isEnabled());
    tool->close();
}

// Columns sharing a name: once a column is inserted before the chosen one, its name
// cannot tell which column its letter names now, and Fit says so (it clustered whichever
// column had come to the letter).
TEST(ClusterEntrance, FitSaysSoWhereANameSharedByColumnsCannotTellThemApart)
{
    Window w;
    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    table->currentsheet().setNames(QStringList{"dwell", "dwell"});
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    QStringList warnings;
    tool->warn = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
    QHeaderView *header = table->htview->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    table->insertColumn();
    table->currentsheet().setNames(QStringList{"dwell", "dwell", "dwell"});
    QSignalSpy ended(tool.data(), &Clustering::fitEnded);
    QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
    EXPECT_EQ(ended.count(), 0);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Columns were inserted or deleted in the sheet, and column A cannot be told from "
                                       u"the others by its name."))
        << warnings[0].toStdString();
    EXPECT_FALSE(tool->pbt_record->isEnabled());
    tool->close();
}

// The table edited while the fit runs (a cell changed, a row deleted): the figure drawn
// when it ends shows the rows the fit read, each with its own label. Drawn beside the
// sheet's rows of now, the labels of one group fell on points of the other.
TEST(ClusterEntrance, TheFigureAfterAFitShowsTheRowsTheFitRead)
{
    const std::vector<std::pair<const char *, std::function<void(VlmTablePanel &)>>> edits{
        {"a cell changed",
         [](VlmTablePanel &table) {
             const double old = table.currentsheet().data().icolumn(0).values().toDoubles()[0];
             table.edittablevalue(CellEdit{old, 10.0, 0, 0, QStringLiteral("data")});
         }},
        {"a row deleted",
         [](VlmTablePanel &table) {
             table.tb->selectRow(0);
             table.actioncontainer.value(QStringLiteral("actionDelRows"))->trigger();
         }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        Window w;
        test::TempDir dir;
        VlmTablePanel *table = importAndOpen(w, dir);
        ASSERT_TRUE(table);
        const std::vector<double> dwell = table->currentsheet().data().icolumn(0).values().toDoubles();
        const std::vector<double> depth = table->currentsheet().data().icolumn(1).values().toDoubles();
        triggerCluster(w);
        QPointer<Clustering> tool = w->clusterobj;
        ASSERT_TRUE(tool);
        QStringList warnings;
        tool->warn = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
        QSignalSpy ended(tool.data(), &Clustering::fitEnded);
        QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
        edit(*table);
        ASSERT_NE(table->currentsheet().data().icolumn(0).values().toDoubles(), dwell);
        ASSERT_TRUE(ended.count() || ended.wait(20000));
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        ASSERT_TRUE(tool->pbt_record->isEnabled());
        const vlmfig::RoleData &shown = tool->currentdata;
        ASSERT_EQ(shown[0].second.size(), 1u);
        ASSERT_EQ(shown[2].second.size(), 1u);
        const std::vector<double> x = shown[0].second[0].data().values().toDoubles();
        const std::vector<double> labels = shown[2].second[0].data().values().toDoubles();
        EXPECT_EQ(x, dwell);
        EXPECT_EQ(shown[1].second[0].data().values().toDoubles(), depth);
        ASSERT_EQ(labels.size(), x.size());
        std::set<double> low, high;
        for (size_t i = 0; i < x.size(); ++i) (x[i] > 5 ? high : low).insert(labels[i]);
        EXPECT_EQ(low.size(), 1u);
        EXPECT_EQ(high.size(), 1u);
        tool->ask = [](QWidget *, const QString &, const QString &) { return true; };
        tool->close();
    }
}

// The table renamed while the window is open: the data-source line names it as it is
// called now (it kept the old name, while Apply went to the renamed table).
TEST(ClusterEntrance, TheDataSourceLineFollowsTheTableRenamed)
{
    Window w;
    test::TempDir dir;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_TRUE(table);
    triggerCluster(w);
    QPointer<Clustering> tool = w->clusterobj;
    ASSERT_TRUE(tool);
    const int row = int(w->vlmmodel->vieweditemnames().indexOf(table->itemPath().item));
    ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(row, 1), QStringLiteral("renamed"), Qt::EditRole));
    ASSERT_EQ(table->itemPath().item, u"renamed");
    EXPECT_EQ(tool->lineEdit_datasource->text(), "Folder1_Table_renamed");
    tool->drawNumber = [] { return 3; };
    fitAndRecord(*tool);
    QTest::mouseClick(tool->pbt_apply, Qt::LeftButton);
    EXPECT_TRUE(table->workbook().datalist().contains("cluster_kmeans_3"));
    tool->close();
}

// The table letters its columns anew when one is inserted or deleted. A fit on a letter
// that now names another column is refused, and Record heads the fit's columns with their
// own names: taken at the lists' positions when pressed, another column's name went over
// the values the fit read.
TEST(ClusterEntrance, ColumnsInsertedOrDeletedInTheTableMoveNoLabelToAnotherColumn)
{
    for (const int edit : {0, 1, 2}) {
        SCOPED_TRACE(edit == 0 ? "column A deleted before the fit"
                     : edit == 1 ? "a column inserted between the fit and Record"
                                 : "columns renamed before the fit and between it and Record");
        const bool beforeFit = edit == 0;
        Window w;
        test::TempDir dir;
        VlmTablePanel *table = importAndOpen(w, dir);
        ASSERT_TRUE(table);
        triggerCluster(w);
        QPointer<Clustering> tool = w->clusterobj;
        ASSERT_TRUE(tool);
        QStringList warnings;
        tool->warn = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
        QHeaderView *header = table->htview->horizontalHeader();
        const auto selectFirstColumn = [&] {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        };
        if (beforeFit) {
            table->insertColumn();
            selectFirstColumn();
            table->deleteColumns();
            ASSERT_EQ(table->currentsheet().names().value(0), u"depth");
            QSignalSpy ended(tool.data(), &Clustering::fitEnded);
            QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
            EXPECT_EQ(ended.count(), 0);
            ASSERT_EQ(warnings.size(), 1);
            EXPECT_TRUE(warnings[0].startsWith(u"Column A of the sheet is another column now (\"depth\", listed as \"dwell\")"))
                << warnings[0].toStdString();
            EXPECT_FALSE(tool->pbt_record->isEnabled());
        } else if (edit == 2) {
            // A column renamed in its place is still the one chosen, and Record gives it
            // its name of now.
            tool->data.setNames(QStringList{"dwell time", "depth"});
            QSignalSpy ended(tool.data(), &Clustering::fitEnded);
            QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(ended.count() || ended.wait(20000)) << warnings.join(u'\n').toStdString();
            tool->data.setNames(QStringList{"dwell time", "depth at peak"});
            QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
            ASSERT_TRUE(tool->record);
            EXPECT_EQ(tool->record->sheet->names(), (QStringList{"dwell time", "depth at peak", "label"}));
            tool->record.reset();
        } else {
            QSignalSpy ended(tool.data(), &Clustering::fitEnded);
            QTest::mouseClick(tool->pbt_fit, Qt::LeftButton);
            ASSERT_TRUE(ended.count() || ended.wait(20000));
            selectFirstColumn();
            table->insertColumn();
            ASSERT_EQ(table->currentsheet().names().value(1), u"dwell");
            QTest::mouseClick(tool->pbt_record, Qt::LeftButton);
            ASSERT_TRUE(tool->record);
            EXPECT_EQ(tool->record->sheet->names(), (QStringList{"dwell", "depth", "label"}));
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
            tool->record.reset();
        }
        tool->fitresult.reset();
        tool->close();
    }
}

} // namespace velmora
