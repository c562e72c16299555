// The road of an event analysis in the main window: a recording with planted events is
// imported, its window opened, the parameter dialog answered, and each run's event
// table arrives as a Table item of the recording's folder, opens in a table window and
// comes back from the saved project.
#include "../app/apptest.h"
#include "../signalwindow/signalwin.h"
#include "extractionfixture.h"
#include "mainroad.h"

#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/tablewidget/framemodel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QAction>
#include <QTest>
#include <QMessageBox>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Window;

std::shared_ptr<VlmTbModel> tableItem(const Window &w, const QString &folder, const QString &name)
{
    return w->vlmmodel->project.at(folder).Table.at(name);
}

// Runs model in the window through its action and waits for the new Table item.
QString runModel(Window &w, SampleRecordViewer *v, const QString &folder, const QString &model)
{
    const QStringList added = test::runModel(w, *v, folder, model);
    EXPECT_EQ(added.size(), 1) << model.toStdString();
    EXPECT_EQ(test::takeNotices(), QStringList{"Notice: Success"});
    return added.value(0);
}

TEST(ExtractionInMain, EventTablesArriveAsTableItemsOpenAndSurviveSaveAndOpen)
{
    Window w;
    test::TempDir dir;
    int events = 0;
    const std::vector<float> samples = test::plantedTrace(400000, 5000, &events);
    const auto [data, v] = test::openRecording(w, dir, samples);
    ASSERT_TRUE(v);

    // Another group in view meanwhile: the result still goes to the window's folder.
    test::selectTree(*w, "Folder1", "Data");
    const QString single = runModel(w, v, "Folder1", "singleStepOriginal");
    ASSERT_FALSE(single.isEmpty());
    EXPECT_TRUE(single.startsWith("Rof" + data + "_")) << single.toStdString();
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Table"));
    EXPECT_TRUE(w->unsaved);
    const QString multi = runModel(w, v, "Folder1", "multistepsvlm");
    ASSERT_FALSE(multi.isEmpty());

    const std::pair<QString, qint64> expected[] = {{single, 17}, {multi, 17}};
    for (const auto &[name, columns] : expected) {
        SCOPED_TRACE(name.toStdString());
        const VlmArray &sheet = tableItem(w, "Folder1", name)->at("result");
        EXPECT_EQ(sheet.sheetname(), "result");
        EXPECT_EQ(tableItem(w, "Folder1", name)->currentdataindex, "result");
        EXPECT_EQ(sheet.rowcount(), events);
        EXPECT_EQ(sheet.colcount(), columns);
        // Opened in the table window: one row per event, the event columns named in the
        // header table above them.
        const ItemPath path{"Folder1", "Table", name, std::nullopt};
        ASSERT_TRUE(w->openItemWindow(path));
        auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
        ASSERT_TRUE(panel);
        ASSERT_TRUE(panel->tbmodel);
        EXPECT_EQ(panel->tbmodel->rowCount(), events);
        EXPECT_EQ(panel->tbmodel->columnCount(), columns);
        QStringList names;
        for (int c = 0; c < panel->htview->model()->columnCount(); ++c)
            names << panel->htview->model()->index(0, c).data().toString();
        EXPECT_EQ(names, test::columnNames(sheet));
        EXPECT_TRUE(names.contains("DeltaI")) << names.join(' ').toStdString();
    }

    const QString path = dir.file("p.vlm");
    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_FALSE(w->unsaved);
    Window again;
    again->loadproject(path);
    for (const QString &name : {single, multi}) {
        SCOPED_TRACE(name.toStdString());
        const VlmArray &sheet = tableItem(again, "Folder1", name)->at("result");
        const VlmArray &before = tableItem(w, "Folder1", name)->at("result");
        EXPECT_EQ(sheet.sheetname(), before.sheetname());
        EXPECT_EQ(sheet.rowcount(), events);
        EXPECT_TRUE(sheet.attrinfo().at("comments").toString().endsWith("_Range0--1 s"));
        EXPECT_EQ(test::cell(sheet, 0, "DeltaI"), test::cell(tableItem(w, "Folder1", name)->at("result"), 0, "DeltaI"));
    }
}

TEST(ExtractionInMain, AResultWhoseFolderWentAwayIsKeptInTheFolderOnView)
{
    Window w;
    auto book = std::make_shared<VlmTbModel>();
    book->insert("result", VlmArray(frame::FrameInput(std::vector<double>{1, 2, 3})));
    w->signalextracted("Rof<gone>_101010", book, "NoSuchFolder");
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"Rof_gone__101010"});
}

// A result whose folder was deleted while the run went on (a toolbox outlives the
// folder it came from) goes to the folder on view, or to a new folder when none is
// left; the tree shows it there and a box says where it went.
TEST(ExtractionInMain, AResultWhoseFolderWasDeletedMeanwhileIsStoredElsewhereAndSaidWhere)
{
    struct Case {
        const char *name;
        bool another;   // a second folder stays
        bool toolbox;   // the toolbox's "To Velmora" rather than the signal window's run
        bool noFolder = false;   // the toolbox named no folder (none is deleted)
    };
    const Case cases[] = {
        {"signal window, another folder on view", true, false},
        {"signal window, no folder left", false, false},
        {"toolbox, another folder on view", true, true},
        // A toolbox opened from the menu with no folder selected names none.
        {"toolbox of no folder", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        if (c.another) w->addnewFolder();
        const QString from = c.another ? "Folder2" : "Folder1";
        if (c.noFolder) {
            test::selectTree(*w, from, "Data");
        } else {
            test::selectTree(*w, from);
            w->actionContainer.value("actionDeleteFolder")->trigger();
            ASSERT_FALSE(test::folders(*w).contains(from));
        }
        w.dialogs->clear();
        auto book = std::make_shared<VlmTbModel>();
        book->insert("result", VlmArray(frame::FrameInput(std::vector<double>{1, 2, 3})));
        ASSERT_TRUE(w->guard("result", [&] {
            if (c.toolbox)
                w->manualanalysisresult(book, "run<1>_101010",
                                        Record{{"rootitem", c.noFolder ? Value() : Value(from)}, {"childitem", "Data"}, {"itemname", "a"}});
            else
                w->signalextracted("run<1>_101010", book, from);
        }));
        const QStringList left = test::folders(*w);
        ASSERT_EQ(left.size(), 1);
        const QString into = left[0];
        EXPECT_EQ(test::items(*w, into, "Table"), QStringList{"run_1__101010"});
        EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value(into).subtree.value("Table"));
        EXPECT_EQ(w->vlmmodel->rootitem(), into);
        EXPECT_TRUE(w->unsaved);
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Notice");
        if (c.noFolder)
            EXPECT_EQ(boxes[0].text,
                      QString("The result run_1__101010 came from no folder: it was stored in the Table group of the folder %1.").arg(into));
        else
            EXPECT_EQ(boxes[0].text, QString("The folder %1 is gone: the result run_1__101010 was stored in the Table group of the folder %2.")
                                         .arg(from, into));
    }
}

// New Project, Open Project and the end of the program close the sampled-signal windows:
// one whose event extraction is still going on asks first, as the toolbox asks when the
// program ends under its run. No keeps the project, the window and its run; Yes stops
// the run, nothing of it comes back, and the road goes on. The run went without a
// question, its result lost.
TEST(ExtractionInMain, NewOpenAndQuitAskBeforeAWindowsRunIsStopped)
{
    test::TempDir dir;
    const QString project = dir.file("other.vlm");
    {
        Window other;
        other->actionContainer.value("actionNewTable")->trigger();
        other.dialogs->files.push_back(project);
        other->actionContainer.value("actionSave")->trigger();
        ASSERT_TRUE(QFileInfo::exists(project));
    }
    enum Road { New, Open, Quit };
    struct Case {
        const char *name;
        Road road;
        bool yes;
    };
    const Case cases[] = {
        {"New Project, kept", New, false},   {"New Project, stopped", New, true},
        {"Open Project, kept", Open, false}, {"Open Project, stopped", Open, true},
        {"quit, kept", Quit, false},         {"quit, stopped", Quit, true},
    };
    const std::vector<float> samples = test::plantedTrace(8000000, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        const auto [data, opened] = test::openRecording(w, dir, samples);
        ASSERT_TRUE(opened);
        QPointer<SampleRecordViewer> v = opened;
        Record parm = test::plantedSettings("multistepsvlm");
        v->runsignalExtraction(true, parm);
        QPointer<WorkerExtraction> worker = v->signalextraction;
        ASSERT_TRUE(worker);
        QString asked;
        test::whenModal([&](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box) return d->reject();
            asked = box->text();
            QTest::mouseClick(box->button(c.yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        });
        w.dialogs->clear();
        // The project's own question: its changes are dropped (quitting: Ok).
        w.dialogs->buttons.push_back(c.road == Quit ? QMessageBox::Ok : QMessageBox::Discard);
        if (c.road == Open)
            w.dialogs->files.push_back(project);
        if (c.road == New)
            w->actionContainer.value("actionnewpj")->trigger();
        else if (c.road == Open)
            w->actionContainer.value("actionopenpj")->trigger();
        else
            w->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(asked.startsWith("A signal extraction is still going on")) << asked.toStdString();
        if (!c.yes) {
            ASSERT_TRUE(v);
            EXPECT_TRUE(v->isVisible());
            ASSERT_TRUE(worker);
            EXPECT_TRUE(worker->isRunning());
            EXPECT_FALSE(worker->cancelRequested());
            EXPECT_EQ(test::items(*w, "Folder1", "Data"), QStringList{data});
            EXPECT_TRUE(w.exits.empty());
            v->cancelExtraction();
            ASSERT_TRUE(test::waitFor([&] { return !worker; }));
            continue;
        }
        ASSERT_TRUE(test::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !worker || worker->isFinished();
        }, 5000));
        test::settle();
        if (c.road == Quit) {
            EXPECT_EQ(w.exits, std::vector<int>{1});
        } else {
            EXPECT_FALSE(v);
            EXPECT_TRUE(test::items(*w, "Folder1", "Data").isEmpty());
        }
        // Nothing of the stopped run came back.
        for (const QString &folder : test::folders(*w))
            for (const QString &table : test::items(*w, folder, "Table"))
                EXPECT_FALSE(table.startsWith("Rof")) << table.toStdString();
        EXPECT_TRUE(test::takeNotices().isEmpty());
    }
}

} // namespace
} // namespace velmora
