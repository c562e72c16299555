// The event viewer opened from the main window: an analysed recording's Table item
// carries its fitted traces, "View fitted Signal" asks for the sheet and opens the
// viewer, which steps through the events; the traces come back from a saved project.
#include "../app/apptest.h"
#include "../signalwindow/signalwin.h"
#include "extractionfixture.h"
#include "../eventanalysis/stretches.h"
#include "mainroad.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/toolwidget/listchoosers.h"
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace velmora {
namespace {

using test::Window;

// The next sheet picker that opens: records its names, picks `sheet` and clicks OK, or
// clicks Cancel for an empty sheet. Found by polling: call before the action.
struct PickerAnswer {
    QStringList offered;
    QString title;
    bool shown = false;
    bool withdrawn = false;   // set when no picker is expected any more
};
std::shared_ptr<PickerAnswer> answerPicker(const QString &sheet)
{
    auto answer = std::make_shared<PickerAnswer>();
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, sheet] {
        auto *d = qobject_cast<ListChooser *>(QApplication::activeModalWidget());
        if (answer->withdrawn || !d) {
            if (answer->withdrawn || ++*tries > 400) {
                timer->stop();
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        answer->shown = true;
        answer->title = d->windowTitle();
        for (int i = 0; i < d->comboBox_2->count(); ++i) answer->offered << d->comboBox_2->itemText(i);
        if (!sheet.isEmpty()) d->comboBox_2->setCurrentIndex(d->comboBox_2->findText(sheet));
        QTest::mouseClick(d->buttonBox->button(sheet.isEmpty() ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    timer->start();
    return answer;
}

// Selects the item in the item table of its folder's Table group.
void selectTable(Velmora &w, const QString &folder, const QString &name)
{
    test::selectTree(w, folder, "Table");
    for (size_t row = 0; row < w.vlmmodel->viewitem.size(); ++row)
        if (w.vlmmodel->viewitem[row].front() == Value(name)) {
            w.tableWidget_PE->setCurrentIndex(w.vlmmodel->index(int(row), 0));
            return;
        }
    ADD_FAILURE() << "no table " << name.toStdString();
}

Cavas2DSignalview *viewerOf(Velmora &w, const QString &folder, const QString &name)
{
    return dynamic_cast<Cavas2DSignalview *>(
        w.windows().sheetWindow(Velmora::eventViewerPath(ItemPath{folder, "Table", name, std::nullopt})));
}

int viewersOpen(Velmora &w)
{
    int n = 0;
    for (DocumentWindow *doc : w.windows().windows()) n += doc->widgettype() == u"SignalFigure";
    return n;
}

void viewFitted(Velmora &w) { w.actionContainer.value("actionViewfittedSignal")->trigger(); }

void press(Cavas2DSignalview *v, Qt::Key key) { QTest::keyClick(v, key); }

TEST(EventViewerInMain, AnAnalysedRecordingOpensInTheViewerStepsThroughItsEventsAndComesBackFromTheProject)
{
    Window w;
    test::TempDir dir;
    int events = 0;
    const std::vector<float> samples = test::plantedTrace(60000, 5000, &events);
    ASSERT_GT(events, 3);
    SampleRecordViewer *v = test::openRecording(w, dir, samples).window;
    ASSERT_TRUE(v);

    test::runModel(w, *v, "Folder1", "singleStepOriginal");
    test::takeNotices();
    const QString name = test::items(*w, "Folder1", "Table").value(0);
    ASSERT_FALSE(name.isEmpty());

    // The result sheet carries what the viewer reads: the model, the rate and the fitted
    // traces, one row per sample (time in ms, the sample, the fitted level).
    const VlmArray &result = w->vlmmodel->project.at("Folder1").Table.at(name)->at("result");
    EXPECT_EQ(result.attrinfo().at("model"), Value("singleStepOriginal"));
    const double fs = result.attrinfo().at("fs").toDouble();
    EXPECT_EQ(fs, 500000);
    ASSERT_TRUE(result.fitdata.isMatrix());
    const NdArray fit = result.fitdata.matrix();
    ASSERT_EQ(fit.shape(), (NdArray::Shape{samples.size(), 3}));
    const double *f = fit.data<double>();
    EXPECT_DOUBLE_EQ(f[3 * 1000], 1000 * 1000.0 / fs);
    EXPECT_DOUBLE_EQ(f[3 * 1000 + 1], double(samples[1000]));
    EXPECT_NEAR(f[3 * 2150 + 2], 80, 3);   // inside the first event: its level
    EXPECT_NEAR(f[3 * 1000 + 2], 120, 3);

    // The item table's menu offers the viewer; the picker offers the workbook's sheets,
    // and the viewer opens on the chosen one.
    selectTable(*w, "Folder1", name);
    EXPECT_TRUE(test::actionNames(w->buildTableMenu()).contains("actionViewfittedSignal"));
    auto picker = answerPicker("result");
    viewFitted(*w);
    EXPECT_TRUE(picker->shown);
    EXPECT_EQ(picker->title, "Set Reference");
    EXPECT_EQ(picker->offered, w->vlmmodel->project.at("Folder1").Table.at(name)->keys());
    Cavas2DSignalview *viewer = viewerOf(*w, "Folder1", name);
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), "SignalView_" + name);
    EXPECT_EQ(w->windows().subWindowOf(viewer)->windowTitle(), "SignalView_" + name);
    EXPECT_EQ(w->mdiMain->activeSubWindow(), w->windows().subWindowOf(viewer));
    // It opens at its own size, not resized to the table window's 800 x 600.
    EXPECT_NE(w->windows().subWindowOf(viewer)->size(), QSize(800, 600));
    EXPECT_GE(w->windows().subWindowOf(viewer)->width(), 400);
    EXPECT_EQ(viewer->rowcount, events);
    EXPECT_EQ(viewer->plotTitle(), "Overall Preview");

    // Stepping: Return the first event, Right and Left with wrapping; each view covers
    // its event with the margins.
    press(viewer, Qt::Key_Return);
    EXPECT_EQ(viewer->plotTitle(), "signal index 0");
    const auto [start, end] = viewer->eventRows(0);
    EXPECT_NEAR(double(start), 2000 - 100, 15);
    EXPECT_NEAR(double(end), 2300 + 100, 15);
    press(viewer, Qt::Key_Right);
    EXPECT_EQ(viewer->plotTitle(), "signal index 1");
    const std::pair<qint64, qint64> rows1 = viewer->eventRows(1);
    press(viewer, Qt::Key_Left);
    press(viewer, Qt::Key_Left);
    EXPECT_EQ(viewer->plotTitle(), QString("signal index %1").arg(events - 1));

    // Asked again: the open viewer comes forward, no picker, no second viewer.
    auto second = answerPicker("result");
    QMdiSubWindow *viewerSub = w->windows().subWindowOf(viewer);
    viewerSub->showMinimized();
    viewFitted(*w);
    test::settle();
    EXPECT_FALSE(second->shown);
    second->withdrawn = true;
    EXPECT_EQ(viewersOpen(*w), 1);
    EXPECT_FALSE(viewerSub->isMinimized());
    EXPECT_EQ(w->mdiMain->activeSubWindow(), viewerSub);

    // The viewer is not the item's window: opening the item gives its table window.
    const ItemPath tablePath{"Folder1", "Table", name, std::nullopt};
    ASSERT_TRUE(w->openItemWindow(tablePath));
    auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(tablePath));
    ASSERT_TRUE(panel);
    EXPECT_NE(w->windows().subWindowOf(panel), viewerSub);
    // Closing the viewer leaves the table window and the project as they were.
    const bool unsaved = w->unsaved;
    viewerSub->close();
    test::settle();
    EXPECT_FALSE(viewerOf(*w, "Folder1", name));
    EXPECT_EQ(w->windows().window(tablePath), panel);
    EXPECT_EQ(w->unsaved, unsaved);

    // Saved and opened again: the fitted traces come back as one array, and the viewer
    // opens on them; a cancelled picker means the sheet "result".
    const QString project = dir.file("p.vlm");
    w.dialogs->files.push_back(project);
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_FALSE(w->unsaved);
    Window again;
    again->loadproject(project);
    const VlmArray &back = again->vlmmodel->project.at("Folder1").Table.at(name)->at("result");
    ASSERT_TRUE(back.fitdata.isMatrix());
    EXPECT_TRUE(back.fitdata.matrix().identical(fit));
    EXPECT_EQ(back.attrinfo().at("model"), Value("singleStepOriginal"));
    again->window()->show();
    selectTable(*again, "Folder1", name);
    auto cancelled = answerPicker(QString());
    viewFitted(*again);
    EXPECT_TRUE(cancelled->shown);
    Cavas2DSignalview *reopened = viewerOf(*again, "Folder1", name);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->rowcount, events);
    press(reopened, Qt::Key_Return);
    press(reopened, Qt::Key_Right);
    EXPECT_EQ(reopened->plotTitle(), "signal index 1");
    EXPECT_EQ(reopened->eventRows(1), rows1);
}

// The rows a run of the dialog's record on these samples gives, made here from the
// engine's own fit trace.
NdArray expectedTraces(const Record &dialogRecord, const std::vector<float> &samples, double fs)
{
    Record run = dialogRecord;
    run.insert("initialTime", 0.0);
    run.insert("fs", qint64(fs));
    run.insert("unit", "pA");
    run.insert("data", NumArray(samples.begin(), samples.end()));
    stepreply::SignalExtraction engine(run);
    const stepreply::AnalysisResult r = engine.runanalysis();
    EXPECT_TRUE(r.fitdata);
    return *fittedTraces(0, fs, run.at("data").toArray(), *r.fitdata);
}

TEST(EventViewerInMain, TheFittedTracesAreMadeByTheirFirstReaderAndEveryReaderSeesTheRowsOfTheRun)
{
    Window w;
    test::TempDir dir;
    int events = 0;
    const std::vector<float> samples = test::plantedTrace(60000, 5000, &events);
    SampleRecordViewer *v = test::openRecording(w, dir, samples).window;
    ASSERT_TRUE(v);
    // One run of singleStepOriginal on the whole trace: the name of its Table item.
    auto analyse = [&]() -> QString {
        const QStringList added = test::runModel(w, *v, "Folder1", "singleStepOriginal");
        test::takeNotices();
        if (added.isEmpty())
            ADD_FAILURE() << "no new Table item";
        return added.value(0);
    };
    auto resultOf = [&](Velmora &in, const QString &name) -> const VlmArray & {
        return in.vlmmodel->project.at("Folder1").Table.at(name)->at("result");
    };
    std::optional<NdArray> expected;

    struct Reader {
        const char *what;
        std::function<NdArray(const QString &name)> read;
    };
    const std::vector<Reader> readers{
        {"the event viewer",
         [&](const QString &name) {
             selectTable(*w, "Folder1", name);
             auto picker = answerPicker("result");
             viewFitted(*w);
             Cavas2DSignalview *viewer = viewerOf(*w, "Folder1", name);
             EXPECT_TRUE(viewer && viewer->fitdata);
             if (!viewer || !viewer->fitdata) return NdArray();
             EXPECT_EQ(viewer->rowcount, events);
             const NdArray shown = *viewer->fitdata;
             w->windows().subWindowOf(viewer)->close();
             test::settle();
             return shown;
         }},
        {"the saved and opened project",
         [&](const QString &name) {
             const QString project = dir.file(name + ".vlm");
             w.dialogs->files.push_back(project);
             w->actionContainer.value("actionSaveas")->trigger();
             EXPECT_FALSE(w->unsaved);
             // The store reads the columns: saving makes no array.
             EXPECT_FALSE(resultOf(*w, name).fitdata.isMade());
             Window again;
             again->loadproject(project);
             return resultOf(*again, name).fitdata.toMatrix();
         }},
        {"the merge of results",
         [&](const QString &name) {
             test::selectTree(*w, "Folder1", "Table");
             w->vlmmodel->checklist.assign(w->vlmmodel->viewitem.size(), false);
             for (size_t row = 0; row < w->vlmmodel->viewitem.size(); ++row)
                 w->vlmmodel->checklist[row] = w->vlmmodel->viewitem[row].front() == Value(name);
             w->vlmmodel->mergeresult(true);
             const QString merged = test::items(*w, "Folder1", "Table").constLast();
             EXPECT_TRUE(merged.startsWith("Rofmerged_"));
             return resultOf(*w, merged).fitdata.toMatrix();
         }},
        {"a copy in the table window, and the sheet its deletion's undo brings back",
         [&](const QString &name) {
             const ItemPath tablePath{"Folder1", "Table", name, std::nullopt};
             EXPECT_TRUE(w->openItemWindow(tablePath));
             auto *panel = dynamic_cast<VlmTablePanel *>(w->windows().window(tablePath));
             if (!panel) return NdArray();
             VlmTbModel &book = *w->vlmmodel->project.at("Folder1").Table.at(name);
             panel->actioncontainer.value("actioncopysheet")->trigger();
             EXPECT_EQ(book.size(), 2);
             const QString copy = book.datalist().value(1);
             panel->sheetlistview->setviewsheet("result");
             panel->actioncontainer.value("actionDelSheet")->trigger();
             EXPECT_EQ(book.datalist(), QStringList{copy});
             panel->undoStack->undo();
             EXPECT_EQ(book.datalist(), (QStringList{"result", copy}));
             // Still one array to make, shared by both sheets.
             EXPECT_FALSE(book.at(copy).fitdata.isMade());
             const NdArray copied = book.at(copy).fitdata.toMatrix();
             EXPECT_TRUE(book.at("result").fitdata.isMade());
             EXPECT_EQ(book.at("result").fitdata.matrix().data<double>(), copied.data<double>());
             return copied;
         }},
    };
    for (const Reader &r : readers) {
        SCOPED_TRACE(r.what);
        const QString name = analyse();
        ASSERT_FALSE(name.isEmpty());
        const VlmArray &result = resultOf(*w, name);
        const double fs = result.attrinfo().at("fs").toDouble();
        if (!expected) expected = expectedTraces(*v->tempparm, samples, fs);
        // The road leaves the rows unmade; the item table's menu asks without making them.
        ASSERT_TRUE(result.fitdata.isMatrix());
        EXPECT_FALSE(result.fitdata.isMade());
        EXPECT_EQ(result.fitdata.matrixShape(), (std::pair<std::size_t, std::size_t>{samples.size(), 3}));
        selectTable(*w, "Folder1", name);
        EXPECT_TRUE(test::actionNames(w->buildTableMenu()).contains("actionViewfittedSignal"));
        EXPECT_FALSE(result.fitdata.isMade());

        const NdArray seen = r.read(name);
        EXPECT_TRUE(seen.identical(*expected));
        EXPECT_TRUE(resultOf(*w, name).fitdata.matrix().identical(*expected));
    }
}

TEST(EventViewerInMain, LongTracesAreMadeOffTheGuiThreadBehindAProgressDialogWithCancel)
{
    Window w;
    w->window()->show();
    const std::size_t n = fittedTracesDialogRows + 1000;
    // The fill waits while the gate is shut (for 3 s at most), so the dialog is seen
    // while it runs.
    std::atomic<bool> open{false};
    std::mutex m;
    std::set<std::thread::id> fillers;
    // A Table item of an analysis whose traces are to be made; their handle (shared).
    auto addLong = [&](const QString &name) {
        auto book = std::make_shared<VlmTbModel>();
        VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2, 3}));
        sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"Range", List{Value(0), Value(-1)}}, {"fs", 100000}});
        sheet.fitdata = FitData::later(n, 3, [&](std::size_t a, std::size_t b, double *out) {
            for (int waited = 0; !open && waited < 3000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            {
                const std::lock_guard<std::mutex> lock(m);
                fillers.insert(std::this_thread::get_id());
            }
            for (std::size_t k = a; k < b; ++k, out += 3) {
                out[0] = double(k) / 100;
                out[1] = 100 + double(k % 7);
                out[2] = 100;
            }
        });
        book->insert("result", std::move(sheet));
        book->currentdataindex = "result";
        w->vlmmodel->addTableItem(book, name);
        return w->vlmmodel->project.at("Folder1").Table.at(name)->at("result").fitdata;
    };
    const FitData fit = addLong("long");

    // Finds the progress dialog, then cancels it or not (or does `meanwhile`), and opens
    // the gate.
    auto answerProgress = [&](bool cancel, std::function<void()> meanwhile = {}) {
        auto seen = std::make_shared<QString>();
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, seen, cancel, meanwhile, &open] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(top);
                if (!d || d->objectName() != "fittedTracesProgress" || !d->isVisible()) continue;
                timer->stop();
                timer->deleteLater();
                *seen = d->windowTitle() + ": " + d->labelText();
                if (cancel) QTest::mouseClick(d->findChild<QPushButton *>(), Qt::LeftButton);
                if (meanwhile) meanwhile();
                open = true;
                return;
            }
        });
        timer->start();
        return seen;
    };

    selectTable(*w, "Folder1", "long");
    auto picker = answerPicker("result");
    auto cancelled = answerProgress(true);
    viewFitted(*w);
    EXPECT_TRUE(picker->shown);
    EXPECT_EQ(*cancelled, "View fitted Signal: Making the fitted traces...");
    EXPECT_EQ(viewersOpen(*w), 0);
    EXPECT_FALSE(fit.isMade());

    // The item removed while its traces are made: no viewer, and the action says why.
    open = false;
    const FitData gone = addLong("gone");
    selectTable(*w, "Folder1", "gone");
    w.dialogs->clear();
    picker = answerPicker("result");
    auto removed = answerProgress(false, [&] { w->vlmmodel->project.at("Folder1").Table.remove("gone"); });
    viewFitted(*w);
    EXPECT_FALSE(removed->isEmpty());
    EXPECT_EQ(viewersOpen(*w), 0);
    ASSERT_FALSE(w.dialogs->boxes().empty());
    EXPECT_EQ(w.dialogs->boxes().back().title, "Alert");
    EXPECT_TRUE(gone.isMade());
    selectTable(*w, "Folder1", "long");

    open = false;
    picker = answerPicker("result");
    auto shown = answerProgress(false);
    viewFitted(*w);
    EXPECT_FALSE(shown->isEmpty());
    Cavas2DSignalview *viewer = viewerOf(*w, "Folder1", "long");
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(fit.isMade());
    EXPECT_FALSE(fillers.count(std::this_thread::get_id()));
    ASSERT_TRUE(viewer->fitdata);
    ASSERT_EQ(viewer->fitdata->shape(), (NdArray::Shape{n, 3}));
    const double *v = viewer->fitdata->data<double>();
    EXPECT_EQ(v[3 * (n - 1)], double(n - 1) / 100);
    EXPECT_EQ(v[3 * 1234 + 1], 100 + double(1234 % 7));
}

TEST(EventViewerInMain, WhatCannotBeViewedIsSaidAndOpensNothing)
{
    Window w;
    auto plain = std::make_shared<VlmTbModel>();
    plain->insert("result", VlmArray(frame::FrameInput(std::vector<double>{1, 2, 3})));
    w->vlmmodel->addTableItem(plain, "plain");
    struct Case {
        const char *what;
        std::function<void()> select;
        QString text;
    };
    const std::vector<Case> cases{
        {"no selection", [&] { test::selectTree(*w, "Folder1", "Table"); w->tableWidget_PE->setCurrentIndex({}); },
         "Select the table of an event analysis in the Table group of a folder first."},
        {"a table without fitted traces", [&] { selectTable(*w, "Folder1", "plain"); },
         "The table plain holds no fitted traces of an event analysis."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w.dialogs->clear();
        c.select();
        auto picker = answerPicker("result");
        viewFitted(*w);
        test::settle();
        EXPECT_FALSE(picker->shown);
        picker->withdrawn = true;
        EXPECT_TRUE(w.dialogs->showed("View fitted Signal", c.text));
        EXPECT_EQ(viewersOpen(*w), 0);
    }
}

// A sheet picked that is no event table (none of the analysis's model and range) is
// said in words, where the viewer's "KeyError: 'Range'" stood.
TEST(EventViewerInMain, APickedSheetThatIsNoEventTableIsSaid)
{
    Window w;
    auto book = std::make_shared<VlmTbModel>();
    VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2, 3}));
    sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"fs", 1000.0}, {"Range", List{Value(0), Value(-1)}}});
    sheet.fitdata = FitData(NdArray::fromVector(std::vector<double>(30, 1.0), {10, 3}));
    book->addsheet("result", std::move(sheet));
    book->addsheet("notes", VlmArray(frame::FrameInput(std::vector<double>{4, 5})));
    w->vlmmodel->addTableItem(book, "events");
    selectTable(*w, "Folder1", "events");
    auto picker = answerPicker("notes");
    viewFitted(*w);
    test::settle();
    EXPECT_TRUE(picker->shown);
    EXPECT_EQ(viewersOpen(*w), 0);
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(w.dialogs->showed("View fitted Signal", "The sheet notes of the table events holds no events of an event analysis."))
        << w.dialogs->boxes()[0].text.toStdString();
}

TEST(EventViewerInMain, TheViewerOpensInsideASmallDocumentArea)
{
    Window w;
    w->window()->resize(640, 420);
    w->window()->show();
    test::settle();
    auto book = std::make_shared<VlmTbModel>();
    VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2, 3}));
    sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"fs", 1000.0}, {"Range", List{Value(0), Value(-1)}}});
    std::vector<double> rows;
    for (int i = 0; i < 20; ++i)
        rows.insert(rows.end(), {double(i), 100.0 - (i > 5 && i < 10) * 20, 100.0 - (i > 5 && i < 10) * 20});
    sheet.fitdata = FitData(NdArray::fromVector(rows, {20, 3}));
    book->addsheet("result", std::move(sheet));
    w->vlmmodel->addTableItem(book, "events");
    selectTable(*w, "Folder1", "events");
    auto picker = answerPicker("result");
    viewFitted(*w);
    test::settle();
    EXPECT_TRUE(picker->shown);
    Cavas2DSignalview *viewer = viewerOf(*w, "Folder1", "events");
    ASSERT_TRUE(viewer);
    QMdiSubWindow *sub = w->windows().subWindowOf(viewer);
    ASSERT_TRUE(sub);
    const QRect area = w->mdiMain->viewport()->rect();
    ASSERT_LT(area.width(), 800);
    EXPECT_TRUE(area.contains(sub->geometry())) << sub->geometry().width() << " x " << sub->geometry().height() << " at " << sub->x() << ", " << sub->y();
}

// An event table of 20 fitted rows at `level`, with one event.
std::shared_ptr<VlmTbModel> fittedBook(double level)
{
    auto book = std::make_shared<VlmTbModel>();
    VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2, 3}));
    sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"fs", 1000.0}, {"Range", List{Value(0), Value(-1)}}});
    std::vector<double> rows;
    for (int i = 0; i < 20; ++i)
        rows.insert(rows.end(), {double(i), level - (i > 5 && i < 10) * 20, level - (i > 5 && i < 10) * 20});
    sheet.fitdata = FitData(NdArray::fromVector(rows, {20, 3}));
    book->addsheet("result", std::move(sheet));
    return book;
}

// The viewer of a table that was renamed follows the new name, and the viewer of a
// table renamed or deleted is never taken for the viewer of a later table of the old
// name: "View fitted Signal" on that table brought the old viewer forward, showing the
// events of another table.
TEST(EventViewerInMain, AViewerIsNeverTakenForTheViewerOfALaterTableOfItsOldName)
{
    struct Case {
        const char *what;
        bool deleted;   // the viewer's table deleted, else renamed "renamed"
    };
    for (const Case &c : {Case{"renamed", false}, Case{"deleted", true}}) {
        SCOPED_TRACE(c.what);
        Window w;
        w->vlmmodel->addTableItem(fittedBook(100), "events");
        selectTable(*w, "Folder1", "events");
        auto first = answerPicker("result");
        viewFitted(*w);
        test::settle();
        ASSERT_TRUE(first->shown);
        QPointer<Cavas2DSignalview> viewer = viewerOf(*w, "Folder1", "events");
        ASSERT_TRUE(viewer);
        const int row = int(w->vlmmodel->vieweditemnames().indexOf("events"));
        if (c.deleted) {
            selectTable(*w, "Folder1", "events");
            w->deletedata();
        } else {
            ASSERT_TRUE(w->vlmmodel->setData(w->vlmmodel->index(row, 1), "renamed", Qt::EditRole));
        }
        test::settle();
        // The viewer stays open; a renamed table's viewer takes its new name and is
        // the one its table brings forward.
        ASSERT_TRUE(viewer);
        if (!c.deleted) {
            EXPECT_EQ(viewer->windowTitle(), "SignalView_renamed");
            EXPECT_EQ(w->windows().subWindowOf(viewer)->windowTitle(), "SignalView_renamed");
            EXPECT_EQ(viewerOf(*w, "Folder1", "renamed"), viewer.data());
            selectTable(*w, "Folder1", "renamed");
            auto none = answerPicker("result");
            viewFitted(*w);
            test::settle();
            EXPECT_FALSE(none->shown);
            none->withdrawn = true;
            EXPECT_EQ(viewersOpen(*w), 1);
        }
        // Another table of the old name gets a viewer of its own.
        w->vlmmodel->addTableItem(fittedBook(500), "events");
        selectTable(*w, "Folder1", "events");
        auto second = answerPicker("result");
        viewFitted(*w);
        test::settle();
        EXPECT_TRUE(second->shown);
        second->withdrawn = true;
        Cavas2DSignalview *other = viewerOf(*w, "Folder1", "events");
        ASSERT_TRUE(other);
        EXPECT_NE(other, viewer.data());
        EXPECT_EQ(viewersOpen(*w), 2);
        EXPECT_EQ(w->mdiMain->activeSubWindow(), w->windows().subWindowOf(other));
    }
}

TEST(ResultFitData, AnArrayOfFittedTracesIsStoredAsItIsAndReadsLikeItsRows)
{
    // The fitted traces of a run: time, sample and one or two fitted levels per sample.
    const std::vector<double> x{1, 2, 3};
    const NdArray one = NdArray::fromVector(std::vector<double>{7, 8, 9});
    const std::optional<NdArray> m = fittedTraces(250.0, 1000, x, one);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->identical(NdArray::fromVector(std::vector<double>{250, 1, 7, 251, 2, 8, 252, 3, 9}, {3, 3})));
    const NdArray two = NdArray::fromVector(std::vector<double>{7, 70, 8, 80, 9, 90}, {3, 2});
    EXPECT_EQ(fittedTraces(0, 1000, x, two)->shape(), (NdArray::Shape{3, 4}));
    EXPECT_FALSE(fittedTraces(0, 1000, x, NdArray::fromVector(std::vector<double>{1, 2})));
    EXPECT_FALSE(fittedTraces(0, 0, x, one));

    FitData fit(*m);
    EXPECT_FALSE(fit.isNull());
    EXPECT_TRUE(fit.truthy());
    EXPECT_EQ(fit, Value(List{Value(NumArray{250, 1, 7}), Value(NumArray{251, 2, 8}), Value(NumArray{252, 3, 9})}));
    EXPECT_EQ(fitdataRows(fit).back(), (std::vector<double>{252, 3, 9}));
    EXPECT_THROW(FitData(NdArray::fromVector(std::vector<double>{1, 2})), ValueError);
    // Rows given as a list read as the same array; assigning a value drops the array.
    EXPECT_TRUE(FitData(fit.asValue()).toMatrix().identical(*m));
    fit = Value();
    EXPECT_TRUE(fit.isNull());
    EXPECT_FALSE(fit.isMatrix());

    // Stored in a workbook file and read back: the same array.
    test::TempDir dir;
    VlmTbModel book;
    VlmArray sheet(frame::FrameInput(std::vector<double>{1, 2}));
    sheet.fitdata = FitData(*m);
    book.addsheet("result", std::move(sheet));
    const QString path = dir.file("fit.vlmtb");
    book.savevlmtable(path);
    const h5::File f = h5::File::open(path);
    const VlmArray read = readstoredsheet(f.group("result"));
    ASSERT_TRUE(read.fitdata.isMatrix());
    EXPECT_TRUE(read.fitdata.matrix().identical(*m));
}

TEST(ResultFitData, TheRunsTracesAreMadeWhenFirstReadAsTheRowsOfItsSamplesAndFit)
{
    // Long enough for every core and every slice of the making; one and two fitted levels.
    const std::size_t n = 300'001;
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k) x[k] = std::sin(double(k)) * 50 + 100;
    for (const std::size_t fits : {std::size_t(1), std::size_t(2)}) {
        SCOPED_TRACE(fits);
        std::vector<double> levels(n * fits);
        for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = double(i % 977) - 3.5;
        const NdArray fit = fits == 1 ? NdArray::fromVector(levels) : NdArray::fromVector(levels, {n, 2});
        const double t0 = 12.5, fs = 250000;
        std::optional<FitData> later = laterFittedTraces(t0, fs, x, fit);
        ASSERT_TRUE(later);
        EXPECT_FALSE(later->isMade());
        EXPECT_EQ(later->matrixShape(), (std::pair<std::size_t, std::size_t>{n, 2 + fits}));
        const NdArray m = later->matrix();
        ASSERT_EQ(m.shape(), (NdArray::Shape{n, 2 + fits}));
        const double *v = m.data<double>();
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const double *row = v + k * (2 + fits);
            wrong += row[0] != t0 + double(k) * (1000.0 / fs) || row[1] != x[k];
            for (std::size_t j = 0; j < fits; ++j) wrong += row[2 + j] != levels[k * fits + j];
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_TRUE(m.identical(*fittedTraces(t0, fs, x, fit)));
    }
    // What does not fit gives nothing, as for the traces made at once.
    EXPECT_FALSE(laterFittedTraces(0, 1000, {1, 2, 3}, NdArray::fromVector(std::vector<double>{1, 2})));
    EXPECT_FALSE(laterFittedTraces(0, 0, {1, 2, 3}, NdArray::fromVector(std::vector<double>{1, 2, 3})));
}

// A two-column fit trace made later: the conditioned samples in both columns (or one
// value in the second), the levels over the first and the windows over both in the
// order they were made, the second column's own levels last, all clamped to the trace;
// the fitted traces have both columns.
TEST(ResultFitData, ATwoColumnFitTraceMadeLaterWritesInOrder)
{
    const std::size_t n = 50'000;
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k) x[k] = float(std::cos(double(k) * 0.003) * 10 + 100 + (k % 5));
    NdArray samples = NdArray::fromVector(x);
    samples.freeze();
    const Record prepare{{"waveletChecked", true}, {"filterChecked", false}, {"filterNum", "1k Hz"}, {"fs", 100000},
                         {"savgolfilterchecked", false}, {"window_length", 21}, {"polyorder", 3}};
    const std::vector<double> smooth = stepreply::predenoise(std::span<const float>(x), prepare);
    for (const bool labels : {false, true}) {
        stepreply::FitRecipe r{stepreply::PrepareOptions::fromRecord(prepare), {}, 2, {}, {}, {}};
        r.paints = {{-3, 20, 7.0}, {30, 40, 8.0}, {37, 60, 9.0}};
        // the first window after the first two levels (over part of the second, and the
        // third written over part of it), the second after all three (over the third),
        // one past the trace's end
        r.windows = {{35, {1, 2, 3, 4}, {11, 12, 13, 14}, 2}, {50, {5, 6}, {15, 16}, 3},
                     {qint64(n) - 1, {21, 22}, {31, 32}, 3}};
        if (labels) {
            r.secondBase = -1.0;
            r.secondPaints = {{10, 12, 0.0}, {36, 36, 1.0}};
        }
        std::vector<double> want(2 * n);
        for (std::size_t k = 0; k < n; ++k) {
            want[2 * k] = smooth[k];
            want[2 * k + 1] = labels ? -1.0 : smooth[k];
        }
        auto first = [&](std::size_t a, std::size_t b, double v) { for (std::size_t k = a; k <= b; ++k) want[2 * k] = v; };
        first(0, 20, 7.0);
        first(30, 40, 8.0);
        for (std::size_t k = 0; k < 4; ++k) { want[2 * (35 + k)] = 1.0 + double(k); want[2 * (35 + k) + 1] = 11.0 + double(k); }
        first(37, 60, 9.0);
        want[100] = 5; want[101] = 15; want[102] = 6; want[103] = 16;
        want[2 * (n - 1)] = 21; want[2 * (n - 1) + 1] = 31;
        if (labels) {
            for (std::size_t k = 10; k <= 12; ++k) want[2 * k + 1] = 0.0;
            want[2 * 36 + 1] = 1.0;
        }
        auto recipe = std::make_shared<const stepreply::LaterFitTrace>(samples, r);
        const NdArray made = recipe->make();
        EXPECT_TRUE(made.identical(NdArray::fromVector(want, {n, 2}))) << labels;
        std::optional<FitData> later = laterFittedTraces(2.0, 100000, recipe);
        ASSERT_TRUE(later);
        EXPECT_EQ(later->matrixShape(), (std::pair<std::size_t, std::size_t>{n, 4}));
        const NdArray expected = *fittedTraces(2.0, 100000, std::vector<double>(x.begin(), x.end()), made);
        EXPECT_TRUE(later->matrix().identical(expected)) << labels;
    }
}

// A two-column fit trace held compact (its first column, the second made in blocks) reads,
// column by column and block by block, as the N x 2 trace make() makes, bit for bit: for the
// ADEPT detectors' recipe (levels outside the windows hide conditioned samples the second
// column shows, kept aside, also across the conditioning's stretches; windows over levels,
// at both ends of the trace) and for k-means' (the level numbers over -1, nothing kept).
TEST(ResultFitData, ACompactTwoColumnFitTraceReadsAsTheArrayMakeMakes)
{
    const std::size_t n = 20'011;
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k) x[k] = float(std::sin(double(k) * 0.002) * 15 + 100 + (k % 3));
    NdArray samples = NdArray::fromVector(x);
    samples.freeze();
    const Record prepare{{"waveletChecked", true}, {"filterChecked", false}, {"filterNum", "1k Hz"}, {"fs", 100000},
                         {"savgolfilterchecked", true}, {"window_length", 21}, {"polyorder", 3}};
    const stepreply::test::SmallStretches stretches(4096, 1024, 512);
    const qint64 end = qint64(n);
    std::vector<double> long1(50), long2(50);
    for (std::size_t k = 0; k < 50; ++k) { long1[k] = 500.0 + double(k); long2[k] = 600.0 + double(k); }
    for (const bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "k-means" : "ADEPT");
        stepreply::FitRecipe r{stepreply::PrepareOptions::fromRecord(prepare), {}, 2, {}, {}, {}};
        r.paints = {{-3, 20, 7.0}, {30, 40, 8.0}, {37, 60, 9.0}, {4000, 4300, 3.0}, {end - 10, end + 5, 2.0}};
        r.windows = {{-2, {1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}, 0}, {35, {1, 2, 3, 4}, {11, 12, 13, 14}, 2},
                     {50, {5, 6}, {15, 16}, 3}, {4100, long1, long2, 4}, {end - 3, {21, 22, 23, 24, 25}, {31, 32, 33, 34, 35}, 5}};
        std::vector<bool> hidden(n, false), shown(n, false);
        for (const auto &p : r.paints)
            for (qint64 k = std::max<qint64>(p.from, 0); k <= std::min(p.to, end - 1); ++k) hidden[std::size_t(k)] = true;
        for (const auto &w : r.windows)
            for (qint64 k = std::max<qint64>(w.from, 0); k < std::min(w.from + qint64(w.first.size()), end); ++k)
                shown[std::size_t(k)] = true;
        if (labels) {
            r.secondBase = -1.0;
            r.secondPaints = {{10, 12, 0.0}, {36, 36, 1.0}, {4200, 4250, 3.0}, {end - 2, end + 3, 2.0}};
        }
        auto recipe = std::make_shared<const stepreply::LaterFitTrace>(samples, r);
        const NdArray made = recipe->make();
        const stepreply::CompactFitTrace compact(recipe);
        ASSERT_EQ(compact.size(), n);
        std::size_t kept = 0;
        for (std::size_t k = 0; k < n; ++k) kept += !labels && hidden[k] && !shown[k];
        EXPECT_EQ(compact.keptSamples(), kept);
        if (!labels) {
            EXPECT_GT(kept, 300u);
        }   // the levels outside the windows
        std::mt19937 rng(7);
        std::vector<std::pair<std::size_t, std::size_t>> blocks{{0, n}, {0, 1}, {19, 3}, {4090, 20}, {4095, 2},
                                                                {4099, 60}, {4299, 3}, {n - 4, 4}, {n, 0}};
        for (int i = 0; i < 200; ++i) {
            const std::size_t from = rng() % n;
            blocks.emplace_back(from, rng() % (n - from + 1));
        }
        const double *rows = made.data<double>();
        for (std::size_t c = 0; c < 2; ++c)
            for (auto [from, count] : blocks) {
                std::vector<double> got(count), want(count);
                compact.readColumn(c, from, count, got.data());
                for (std::size_t k = 0; k < count; ++k) want[k] = rows[2 * (from + k) + c];
                EXPECT_TRUE(count == 0 || std::memcmp(got.data(), want.data(), count * sizeof(double)) == 0)
                    << "column " << c << " rows " << from << " + " << count;
            }
        double one;
        EXPECT_THROW(compact.readColumn(2, 0, 1, &one), IndexError);
        EXPECT_THROW(compact.readColumn(0, n - 1, 2, &one), IndexError);
    }
    auto single = std::make_shared<const stepreply::LaterFitTrace>(samples, stepreply::FitRecipe{});
    EXPECT_THROW(stepreply::CompactFitTrace{single}, ValueError);
}

// A fit trace left to be made from the samples: made once, before the first rows
// (also when the columns are read without making the array), with the levels over the
// conditioned samples (clamped to the trace), and the rows are those of that trace.
TEST(ResultFitData, AFitTraceMadeLaterIsMadeOnceBeforeTheRows)
{
    const std::size_t n = 200'003;
    std::vector<float> x(n);
    for (std::size_t k = 0; k < n; ++k) x[k] = float(std::sin(double(k) * 0.01) * 20 + 100 + (k % 7));
    NdArray samples = NdArray::fromVector(x);
    samples.freeze();
    const Record prepare{{"waveletChecked", true}, {"filterChecked", false}, {"filterNum", "1k Hz"}, {"fs", 100000},
                         {"savgolfilterchecked", true}, {"window_length", 21}, {"polyorder", 3}};
    const std::vector<stepreply::LevelPaint> paints = {{-3, 2, 7.0}, {100, 5000, 55.5}, {qint64(n) - 2, qint64(n) + 9, 1.0}};
    auto recipe = std::make_shared<const stepreply::LaterFitTrace>(
        samples, stepreply::FitRecipe{stepreply::PrepareOptions::fromRecord(prepare), paints, 1, {}, std::nullopt, {}});
    std::vector<double> want = stepreply::predenoise(std::span<const float>(x), prepare);
    for (std::size_t k = 0; k <= 2; ++k) want[k] = 7.0;
    for (std::size_t k = 100; k <= 5000; ++k) want[k] = 55.5;
    want[n - 2] = want[n - 1] = 1.0;
    const NdArray made = recipe->make();
    EXPECT_TRUE(made.identical(NdArray::fromVector(want)));

    std::optional<FitData> later = laterFittedTraces(2.0, 100000, recipe);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->matrixShape(), (std::pair<std::size_t, std::size_t>{n, 3}));
    const std::vector<std::vector<double>> columns = later->columns();
    EXPECT_FALSE(later->isMade());
    EXPECT_EQ(columns[2], want);
    const NdArray expected = *fittedTraces(2.0, 100000, std::vector<double>(x.begin(), x.end()), made);
    EXPECT_TRUE(later->matrix().identical(expected));
    EXPECT_FALSE(laterFittedTraces(0, 0, recipe));

    // The preparation runs once, on the first reader, whichever way it reads.
    int prepared = 0;
    const FitData counted = FitData::later(
        1000, 1, [&](std::size_t a, std::size_t b, double *out) {
            for (std::size_t k = a; k < b; ++k) out[k - a] = double(k) + 1000.0 * prepared;
        },
        [&] { ++prepared; });
    EXPECT_EQ(counted.columns()[0][5], 1005.0);
    counted.columns();
    EXPECT_EQ(counted.matrix().data<double>()[7], 1007.0);
    EXPECT_EQ(prepared, 1);
}

} // namespace
} // namespace velmora
