// The extraction run of a free-standing sampled-signal window: the dialog's record and
// the samples it chooses, the workbook handed on with its label, the status bar, the
// worker's own copy of the samples, cancelling, failures and closing the window while a
// run goes on.
#include "../signalwindow/signalwin.h"
#include "extractionfixture.h"

#include "core/matfile.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include "testutil.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QComboBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cmath>
#include <functional>
#include <string_view>

namespace velmora {
namespace {

constexpr double kFs = 100000;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Run {
    QString uuid, folder;
    TableResult book;
};

// A window on one channel of planted events, recording what it hands on.
struct ExtractionWindow {
    explicit ExtractionWindow(int n = 200000, int spacing = 5000, double fs = kFs)
        : viewer(test::samData({{"Sweep1", {test::channel("Ch1", test::plantedTrace(n, spacing, &events), fs)}}}))
    {
        QObject::connect(viewer.w, &SampleRecordViewer::extrateSignal, viewer.w,
                         [this](const QString &uuid, TableResult book, const QString &folder) {
                             runs.push_back({uuid, folder, book});
                         });
    }
    // Opens the dialog through the action, answers it and waits for the run to end.
    void run(const QString &model, bool fullTrace = true)
    {
        test::answerParamDialog([&](ParamInput &d) {
            test::chooseModel(d, model);
            d.doubleSpinBox_baseline->setValue(120);
            d.doubleSpinBox_Threhold->setValue(100);
            d.doubleSpinBox_fluctuation->setValue(5);
            (fullTrace ? d.radioButton_fulltrace : d.radioButton_incursor)->setChecked(true);
        });
        viewer->actioncontainer["actionnanoporeanalysis"]->trigger();
        ASSERT_TRUE(test::waitFor([&] { return !viewer->signalextraction; }));
        settle();
    }
    // Runs a record as the dialog gives it and waits for the run to end.
    void runRecord(const Record &parm)
    {
        viewer->runsignalExtraction(true, parm);
        ASSERT_TRUE(test::waitFor([&] { return !viewer->signalextraction; }));
        settle();
    }
    const VlmArray &lastSheet() const { return runs.back().book->at("result"); }

    int events = 0;
    test::Viewer viewer;
    std::vector<Run> runs;
};


TEST(ExtractionRun, TheWholeTraceGivesOneRowPerEventAndALabelledResult)
{
    ExtractionWindow w;
    EXPECT_TRUE(w.viewer->actioncontainer["actionnanoporeanalysis"]->isEnabled());
    w.run("singleStepOriginal");
    ASSERT_EQ(w.runs.size(), 1u);
    const VlmArray &sheet = w.lastSheet();
    EXPECT_EQ(sheet.rowcount(), w.events);
    EXPECT_EQ(sheet.colcount(), 17);
    EXPECT_TRUE(test::columnNames(sheet).contains("DeltaI"));
    EXPECT_NEAR(test::cell(sheet, 0, "DeltaI"), 40.0, 1.0);
    EXPECT_EQ(sheet.attrinfo().at("filename").toString(), "a.tdms");
    EXPECT_EQ(sheet.attrinfo().at("comments").toString(), "a.tdms_SweepSweep1_ChannelCh1_Range0--1 s");
    EXPECT_EQ(sheet.attrinfo().at("Range"), Value(List{Value(0), Value(-1)}));
    EXPECT_TRUE(w.runs[0].uuid.startsWith("RofData1_"));
    EXPECT_EQ(w.runs[0].uuid.size(), QString("RofData1_093015").size());
    EXPECT_EQ(w.runs[0].folder, "Folder1");

    EXPECT_EQ(test::takeNotices(), QStringList{"Notice: Success"});
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal extraction finished!..Idle...");
    EXPECT_TRUE(w.viewer->statusbar->progressbar->isHidden());
    // The record kept for the next dialog holds only the dialog's keys.
    ASSERT_TRUE(w.viewer->tempparm);
    for (const char *key : {"initialTime", "fs", "data", "unit"})
        EXPECT_FALSE(w.viewer->tempparm->contains(key)) << key;
    EXPECT_EQ(w.viewer->tempparm->at("model").toString(), "singleStepOriginal");
}

TEST(ExtractionRun, TheCursorRangeIsAnalysedFromTheFirstCursorsTime)
{
    ExtractionWindow w;
    w.viewer->cv1->setPos(0.5);   // samples 50000 .. 100000: events at 52000 .. 97000
    w.viewer->cv2->setPos(1.0);
    w.run("singleStepOriginal", false);
    ASSERT_EQ(w.runs.size(), 1u);
    const VlmArray &sheet = w.lastSheet();
    EXPECT_EQ(sheet.rowcount(), 10);
    EXPECT_EQ(sheet.attrinfo().at("comments").toString(), "a.tdms_SweepSweep1_ChannelCh1_Range0.5-1.0 s");
    // Event times count from the start of the recording: the first is at 520 ms.
    EXPECT_NEAR(test::cell(sheet, 0, "InitialTime"), 520.0, 0.1);
    test::takeNotices();
}

TEST(ExtractionRun, TheEventViewerShowsTheEventsOfACursorRangeWhereTheyLie)
{
    // Samples 50000 .. 100000 (0.5 s to 1 s): the events at 52000, 57000, ... lie 2000,
    // 7000, ... rows into the range. faradayStep's table gives its event times from the
    // range's first sample, the others from the recording's start; the viewer shows each
    // event over its own rows either way.
    for (const char *model : {"singleStepOriginal", "faradayStep"}) {
        SCOPED_TRACE(model);
        ExtractionWindow w;
        w.viewer->cv1->setPos(0.5);
        w.viewer->cv2->setPos(1.0);
        w.run(model, false);
        test::takeNotices();
        ASSERT_EQ(w.runs.size(), 1u);
        const VlmArray &sheet = w.lastSheet();
        ASSERT_EQ(sheet.rowcount(), 10);
        Cavas2DSignalview viewer(sheet.fitdata.toMatrix(), sheet);
        viewer.show();
        viewer._initplot();
        for (qint64 i : {0, 3}) {
            SCOPED_TRACE(i);
            if (i == 0)
                QTest::keyClick(&viewer, Qt::Key_Return);
            else
                for (int k = 0; k < 3; ++k)
                    QTest::keyClick(&viewer, Qt::Key_Right);
            ASSERT_EQ(viewer.plotTitle(), QString("signal index %1").arg(i));
            const auto [start, end] = viewer.eventRows(i);
            EXPECT_NEAR(double(start), 2000 + 5000 * i - 100, 15);
            EXPECT_NEAR(double(end), 2300 + 5000 * i + 100, 15);
            // What is drawn: the event's stretch of the recording, its 80 pA level in it.
            ASSERT_GE(viewer.pw->graphCount(), 1);
            QCPGraphDataContainer &drawn = *viewer.pw->graph(0)->data();
            ASSERT_GT(drawn.size(), 300);
            EXPECT_NEAR(drawn.constBegin()->key, (52000.0 + 5000 * i - 100) * 1000 / kFs, 0.2);
            bool found = false;
            EXPECT_NEAR(drawn.valueRange(found).lower, 80, 5);
        }
    }
}

TEST(ExtractionRun, TheDialogOpensAsItWasLeftAndACancelForgetsIt)
{
    ExtractionWindow w;
    w.run("singleStepReduced");
    test::takeNotices();
    QString shown;
    test::answerParamDialog([&](ParamInput &d) { shown = d.comboBox_model->currentText(); }, false);
    w.viewer->openParmDialog();
    EXPECT_EQ(shown, "singleStepReduced");
    EXPECT_FALSE(w.viewer->tempparm);
    EXPECT_EQ(w.runs.size(), 1u);
    // Without a record the levels come from the level lines.
    double baseline = 0;
    test::answerParamDialog([&](ParamInput &d) { baseline = d.doubleSpinBox_baseline->value(); }, false);
    w.viewer->openParmDialog();
    EXPECT_NEAR(baseline, w.viewer->baselinecurose->value(), 1e-4);
}

TEST(ExtractionRun, OnlyTheEnginesModelsAreOffered)
{
    ExtractionWindow w;
    QStringList offered;
    test::answerParamDialog([&](ParamInput &d) { offered = d.modeltext; }, false);
    w.viewer->openParmDialog();
    EXPECT_FALSE(offered.contains("manual"));
    EXPECT_TRUE(offered.contains("cutsignal"));
    EXPECT_TRUE(offered.contains("multistepsvlm"));
    EXPECT_EQ(offered, SampleRecordViewer::runnableModels());
}

TEST(ExtractionRun, TheRunKeepsItsOwnSamplesWhenTheChannelChanges)
{
    // Reversed into a new array, or negated in place through an array sharing the
    // channel's samples (as conditioning a section writes them), the channel holds no
    // falling event any more; the run, which reads the samples in place, still sees them.
    const std::vector<std::pair<const char *, std::function<void(SampleRecordViewer &)>>> edits = {
        {"reversal", [](SampleRecordViewer &v) { v.signalreverse(); }},
        {"write in place",
         [](SampleRecordViewer &v) {
             VlmChannel &ch = v.model->viewdata();
             NdArray a = ch.data();
             float *p = a.mutableData<float>();
             for (std::size_t i = 0; i < a.size(); ++i)
                 p[i] = -p[i];
             ch.setData(std::move(a));
         }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        ExtractionWindow w(2000000, 5000);
        ASSERT_EQ(w.viewer->model->viewdata().data().dtype(), DType::Float32);
        const double before = w.viewer->model->viewdata().data().at(10);
        test::answerParamDialog([&](ParamInput &d) {
            d.doubleSpinBox_baseline->setValue(120);
            d.doubleSpinBox_Threhold->setValue(100);
            d.radioButton_fulltrace->setChecked(true);
        });
        w.viewer->openParmDialog();
        ASSERT_TRUE(w.viewer->signalextraction);
        EXPECT_EQ(w.viewer->statusbar->currentMessage(), "In progress ...");
        EXPECT_FALSE(w.viewer->statusbar->progressbar->isHidden());
        edit(*w.viewer.w);
        EXPECT_EQ(w.viewer->model->viewdata().data().at(10), -before);   // the edit is the channel's
        ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
        settle();
        ASSERT_EQ(w.runs.size(), 1u);
        EXPECT_EQ(w.lastSheet().rowcount(), w.events);
        // The fitted traces show the samples analysed, not the edited ones.
        const NdArray &rows = w.lastSheet().fitdata.matrix();
        EXPECT_EQ(rows.data<double>()[10 * rows.shape()[1] + 1], before);
        test::takeNotices();
    }
}

TEST(ExtractionRun, ASecondRunWaitsForTheFirst)
{
    ExtractionWindow w(2000000, 5000);
    test::answerParamDialog([](ParamInput &d) { d.radioButton_fulltrace->setChecked(true); });
    w.viewer->openParmDialog();
    ASSERT_TRUE(w.viewer->signalextraction);
    QPointer<WorkerExtraction> first = w.viewer->signalextraction;
    w.viewer->openParmDialog();   // refused at once, no dialog
    EXPECT_EQ(w.viewer->signalextraction, first);
    EXPECT_TRUE(w.viewer->statusbar->currentMessage().startsWith("A signal extraction is running"));
    w.viewer->cancelExtraction();
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
}

TEST(ExtractionRun, CancelEndsTheRunWithoutAResult)
{
    ExtractionWindow w(4000000, 2000);
    test::answerParamDialog([&](ParamInput &d) {
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.radioButton_fulltrace->setChecked(true);
    });
    w.viewer->openParmDialog();
    ASSERT_TRUE(w.viewer->cancelbutton);
    EXPECT_TRUE(w.viewer->cancelbutton->isVisible());
    QTest::mouseClick(w.viewer->cancelbutton, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
    settle();
    EXPECT_TRUE(w.runs.empty());
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal extraction cancelled.");
    EXPECT_TRUE(w.viewer->statusbar->progressbar->isHidden());
    EXPECT_FALSE(w.viewer->cancelbutton->isVisible());
    EXPECT_TRUE(test::takeNotices().isEmpty());
}

// Cancel is honoured up to the moment the result is taken up: a result that the
// worker had already sent when Cancel was pressed (the window said "Cancelling ...")
// was handed on all the same, a table added to the project, or a toolbox opened over a
// manual cut, whose search for events has no stop of its own.
TEST(ExtractionRun, ACancelPressedBeforeTheResultIsTakenUpDropsIt)
{
    for (const char *model : {"multistepsvlm", "manual"}) {
        SCOPED_TRACE(model);
        ExtractionWindow w;
        int handedOver = 0;
        QObject::connect(w.viewer.w, &SampleRecordViewer::manualSignal, w.viewer.w, [&] { ++handedOver; });
        w.viewer->runsignalExtraction(true, test::plantedSettings(model));
        const bool cut = QString(model) == "manual";
        QPointer<QThread> worker = cut ? static_cast<QThread *>(w.viewer->signalcutting.data())
                                       : static_cast<QThread *>(w.viewer->signalextraction.data());
        ASSERT_TRUE(worker);
        // The run has ended and sent its result, which waits in the window's queue.
        ASSERT_TRUE(worker->wait(30000));
        QTest::mouseClick(w.viewer->cancelbutton, Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalcutting && !w.viewer->signalextraction; }));
        settle();
        EXPECT_TRUE(w.runs.empty());
        EXPECT_EQ(handedOver, 0);
        EXPECT_EQ(w.viewer->statusbar->currentMessage(),
                  QString(cut ? "Signal Cutting cancelled." : "Signal extraction cancelled."));
        EXPECT_TRUE(test::takeNotices().isEmpty());
        EXPECT_FALSE(w.viewer->cancelbutton->isVisible());
    }
}

TEST(ExtractionRun, AnEngineErrorIsShownAndNothingIsHandedOn)
{
    ExtractionWindow w;
    Record parm = ParamInput().getInput();
    parm.insert("dataspan", false);
    parm.insert("model", "nosuchmodel");
    w.viewer->runsignalExtraction(true, parm);
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
    settle();
    EXPECT_TRUE(w.runs.empty());
    const QStringList notices = test::takeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith("Alert: ")) << notices[0].toStdString();
    EXPECT_TRUE(notices[0].contains("nosuchmodel")) << notices[0].toStdString();
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal extraction failed!..Idle...");
    EXPECT_TRUE(w.viewer->statusbar->progressbar->isHidden());
}

// The dialog's record for the whole trace with the window's levels and a threshold.
Record wholeTrace(double threshold)
{
    Record parm = ParamInput().getInput();
    parm.insert("dataspan", false);
    parm.insert("baseLine", 120.0);
    parm.insert("stepThrehold", threshold);
    parm.insert("fluctuation", 5.0);
    return parm;
}

TEST(ExtractionRun, ARunThatFindsNothingOrOneEventOverTheWholeTraceSaysSo)
{
    struct Case {
        double threshold;
        QStringList says;
        const char *status;
    };
    const std::vector<Case> cases = {
        {10.0, {"Notice: No events were found.", "The threshold 10 pA lies below every sample of the trace"},
         "Signal extraction found no events!..Idle..."},
        {200.0, {"Notice: Success", "One event spans the whole trace", "The threshold 200 pA lies above every sample"},
         "Signal extraction finished!..Idle..."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threshold);
        ExtractionWindow w;
        w.runRecord(wholeTrace(c.threshold));
        ASSERT_EQ(w.runs.size(), 1u);   // the table goes to the project all the same
        const QStringList notices = test::takeNotices();
        ASSERT_EQ(notices.size(), 1);
        for (const QString &part : c.says)
            EXPECT_TRUE(notices[0].contains(part)) << notices[0].toStdString();
        EXPECT_EQ(w.viewer->statusbar->currentMessage(), c.status);
    }
}

TEST(ExtractionRun, ARecordTheEngineCannotTakeOrAnEmptyRangeIsToldAndNothingRuns)
{
    struct Case {
        std::function<void(ExtractionWindow &, Record &)> set;
        const char *says;
        const char *status = "Signal extraction failed!..Idle...";
    };
    const std::vector<Case> cases = {
        {[](ExtractionWindow &, Record &r) { r.insert("stepThrehold", std::nan("")); },
         "\"Threhold\" (stepThrehold) is not a number"},
        {[](ExtractionWindow &, Record &r) {
             r.insert("model", "IDMS");
             r.insert("fluctuation", 0.0);
         },
         "\"fluctuation\" (fluctuation) is 0; the model IDMS needs it above 0"},
        // both cursors on one place: the engine finds nothing to analyse
        {[](ExtractionWindow &w, Record &r) {
             w.viewer->cv1->setPos(0.5);
             w.viewer->cv2->setPos(0.5);
             r.insert("dataspan", true);
         },
         "The trace to analyse holds no samples: its range is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        ExtractionWindow w;
        Record parm = wholeTrace(100.0);
        c.set(w, parm);
        w.runRecord(parm);
        EXPECT_TRUE(w.runs.empty());
        const QStringList notices = test::takeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].startsWith("Alert: ") && notices[0].contains(c.says)) << notices[0].toStdString();
        EXPECT_FALSE(notices[0].contains("interp")) << notices[0].toStdString();
        EXPECT_EQ(w.viewer->statusbar->currentMessage(), c.status);
    }
}

TEST(ExtractionRun, SamplesThatAreNotFiniteAreToldBeforeTheRunWhichGoesOnOnlyWhenAsked)
{
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "Yes" : "No");
        std::vector<float> trace = test::plantedTrace(200000, 5000);
        trace[1000] = std::nanf("");
        trace[1500] = INFINITY;
        test::Viewer viewer(test::samData({{"Sweep1", {test::channel("Ch1", trace, kFs)}}}));
        int runs = 0;
        QObject::connect(viewer.w, &SampleRecordViewer::extrateSignal, viewer.w,
                         [&](const QString &, TableResult, const QString &) { ++runs; });
        viewer->runsignalExtraction(true, wholeTrace(100.0));
        auto *box = viewer->findChild<QMessageBox *>("nonFiniteQuestion");
        ASSERT_TRUE(box && box->isVisible());
        EXPECT_TRUE(box->text().contains("not finite")) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains("at sample 1000 (10 ms), 1500 (15 ms)")) << box->text().toStdString();
        EXPECT_FALSE(viewer->signalextraction);   // nothing runs while the question is open
        box->button(goOn ? QMessageBox::Yes : QMessageBox::No)->click();
        ASSERT_TRUE(test::waitFor([&] { return !viewer->signalextraction; }));
        settle();
        EXPECT_EQ(runs, goOn ? 1 : 0);
        // The run's notes tell of them too, from the scan made before the run.
        const QStringList notices = test::takeNotices();
        if (goOn) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].contains("not finite") && notices[0].contains("1000") && notices[0].contains("1500"))
                << notices[0].toStdString();
        }
    }
}

TEST(ExtractionRun, ClosingTheWindowDuringARunLeavesTheWorkerToEndOnItsOwn)
{
    QPointer<WorkerExtraction> worker;
    {
        ExtractionWindow w(4000000, 2000);
        test::answerParamDialog([](ParamInput &d) { d.radioButton_fulltrace->setChecked(true); });
        w.viewer->openParmDialog();
        worker = w.viewer->signalextraction;
        ASSERT_TRUE(worker);
        // The close asks first (below); agreed to, the window goes at once.
        test::whenModal([](QDialog *d) {
            if (auto *box = qobject_cast<QMessageBox *>(d))
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
    }
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !worker;
    }));
}

// Closing the window while an extraction or a "manual" cut goes on asks first, as the
// toolbox does when it is closed under a run: No keeps the window and its run going, Yes
// stops the run and closes the window with nothing handed on. The run went without a
// question. A cut into files goes on after the window and is not asked about.
TEST(ExtractionRun, ClosingTheWindowDuringARunAsksFirst)
{
    struct Case {
        const char *name;
        const char *model;
        bool yes;
        const char *text;   // how the question begins; empty: no question
    };
    const Case cases[] = {
        {"extraction, kept", "multistepsvlm", false, "A signal extraction is still going on"},
        {"extraction, stopped", "multistepsvlm", true, "A signal extraction is still going on"},
        {"manual cut, kept", "manual", false, "A signal cutting is still going on: closing stops it, and its"},
        {"manual cut, stopped", "manual", true, "A signal cutting is still going on: closing stops it, and its"},
        {"cut into files", "cutsignal", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionWindow w(8000000, 200);
        test::TempDir dir;
        w.viewer->chooseCutFolder = [&] { return dir.file("events"); };
        bool manualArrived = false;
        QObject::connect(w.viewer.w, &SampleRecordViewer::manualSignal, w.viewer.w, [&] { manualArrived = true; });
        Record parm = test::plantedSettings(c.model);
        w.viewer->runsignalExtraction(true, parm);
        const bool cut = QString(c.model) != "multistepsvlm";
        QPointer<QThread> worker = cut ? static_cast<QThread *>(w.viewer->signalcutting.data())
                                       : static_cast<QThread *>(w.viewer->signalextraction.data());
        ASSERT_TRUE(worker);
        ASSERT_TRUE(worker->isRunning());
        QString asked;
        test::whenModal([&](QDialog *d) {
            auto *box = qobject_cast<QMessageBox *>(d);
            if (!box) return d->reject();
            asked = box->text();
            QTest::mouseClick(box->button(c.yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        });
        QPointer<SampleRecordViewer> window = w.viewer.w;
        const bool closed = window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool asks = *c.text != 0;
        if (asks) {
            EXPECT_TRUE(asked.startsWith(c.text)) << asked.toStdString();
            EXPECT_TRUE(asked.endsWith("Yes stops the run and closes the window; No keeps it open."));
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
            // The answer waiting for a question takes this one instead.
            QDialog probe;
            probe.exec();
        }
        EXPECT_EQ(closed, c.yes);
        if (!c.yes) {
            // Kept: the window and its run are as they were; the run is stopped here.
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            ASSERT_TRUE(worker);
            EXPECT_TRUE(worker->isRunning());
            EXPECT_EQ(window->statusbar->currentMessage(), "In progress ...");
            window->cancelExtraction();
            ASSERT_TRUE(test::waitFor([&] { return !worker; }));
            settle();
            EXPECT_TRUE(w.runs.empty());
            continue;
        }
        EXPECT_FALSE(window);
        w.viewer.w = nullptr;
        if (!asks) {
            // The cut goes on to write its files; stopped here not to outlive the test.
            ASSERT_TRUE(worker);
            EXPECT_FALSE(qobject_cast<WorkerCutsignal *>(worker.data())->cancelRequested());
            qobject_cast<WorkerCutsignal *>(worker.data())->cancel();
        }
        // Stopped: the run ends within moments and nothing of it comes back.
        ASSERT_TRUE(test::waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !worker;
        }, 5000));
        settle();
        EXPECT_TRUE(w.runs.empty());
        EXPECT_FALSE(manualArrived);
        EXPECT_TRUE(test::takeNotices().isEmpty());
    }
}

// Runs one after the other while the window edits its channel between and during them:
// the worker reads only its copy, results arrive on the GUI thread (a sanitizer build
// checks the hand-over).
TEST(ExtractionRun, RepeatedRunsWithEditsBetweenThemAllArrive)
{
    ExtractionWindow w(400000, 5000);
    for (int k = 0; k < 8; ++k) {
        Record parm = ParamInput().getInput();
        parm.insert("dataspan", false);
        parm.insert("baseLine", k % 2 ? -120.0 : 120.0);
        parm.insert("stepThrehold", k % 2 ? -100.0 : 100.0);
        parm.insert("fluctuation", 5.0);
        parm.insert("is_up", k % 2 == 1);
        w.viewer->runsignalExtraction(true, parm);
        w.viewer->signalreverse();   // the next run sees the reversed trace
        ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
        settle();
        ASSERT_EQ(w.runs.size(), std::size_t(k + 1));
        EXPECT_EQ(w.lastSheet().rowcount(), w.events) << k;
        test::takeNotices();
    }
}

TEST(CutSignal, TheEventsAreWrittenToTheChosenFolderAndTheBoxSaysWhat)
{
    ExtractionWindow w;
    test::TempDir dir;
    int asked = 0;
    QString answer;
    w.viewer->chooseCutFolder = [&] {
        ++asked;
        return answer;
    };
    Record parm = test::plantedSettings("cutsignal");

    // No folder chosen: nothing starts, the record is kept.
    w.viewer->runsignalExtraction(true, parm);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(w.viewer->signalcutting);
    EXPECT_TRUE(w.viewer->tempparm);

    // A cut that wrote events reports Success as a finished one, one that cut nothing
    // says so; the log says what came of it.
    auto cutLogging = [&](const QString &logged, const QString &notice) {
        test::LogCapture log;
        w.viewer->runsignalExtraction(true, parm);
        ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalcutting; }));
        settle();
        EXPECT_EQ(test::takeNotices(), QStringList{"Notice: " + notice});
        EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal Cutting finished!..Idle...");
        EXPECT_TRUE(log.contains(logged)) << log.lines().join(u'\n').toStdString();
    };
    answer = dir.file("events");
    cutLogging(QString("%1 event(s) written to %2").arg(w.events).arg(answer), "Success");
    EXPECT_TRUE(QFileInfo(answer + "/data0.mat").isFile());
    EXPECT_TRUE(QFileInfo(answer + QString("/data%1.mat").arg(w.events - 1)).isFile());
    EXPECT_TRUE(w.runs.empty());   // nothing goes to the project

    // A threshold no event crosses: nothing is cut, and the box and the log say why.
    parm.insert("stepThrehold", 10.0);
    cutLogging("No falling event was found to cut.", "No falling event was found to cut.");
    // Rising events are not cut: no Success either.
    parm.insert("stepThrehold", 100.0);
    parm.insert("is_up", true);
    cutLogging("Rising events are not cut", "Rising events are not cut: only falling events are cut out of a trace.");
}

// A sample that is no number is spread by the cutting's pre-processing over its
// neighbourhood and the events about it are not cut: the cut said "Success" alone (the
// hand-over to the toolbox nothing) over a list that missed them. The outcome says
// where such samples lie, at their time in the trace, as the extraction does.
TEST(CutSignal, SamplesThatAreNoNumbersAreSaidInTheOutcome)
{
    struct Case {
        const char *name;
        float value;
        qint64 at;   // -1: a clean trace
        bool inCursor;
        QString note;
    };
    const Case cases[] = {
        {"clean", 0, -1, false, {}},
        {"NaN in the baseline", std::nanf(""), 4000, false,
         "The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 4000 (40 ms)."},
        {"infinity in an event", INFINITY, 7100, false,
         "The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 7100 (71 ms)."},
        // Counted from the first cursor, timed in the trace.
        {"minus infinity in the cursor range", -INFINITY, 60000, true,
         "The trace holds 1 sample(s) that are not finite (NaN or infinite), at sample 10000 (600 ms)."},
    };
    for (const Case &c : cases) {
        for (const char *road : {"cutsignal", "manual"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + road);
            std::vector<float> trace = test::plantedTrace(200000, 5000);
            if (c.at >= 0)
                trace[size_t(c.at)] = c.value;
            test::Viewer viewer(test::samData({{"Sweep1", {test::channel("Ch1", trace, kFs)}}}));
            test::TempDir dir;
            viewer->chooseCutFolder = [&] { return dir.file("events"); };
            int handedOver = 0;
            QObject::connect(viewer.w, &SampleRecordViewer::manualSignal, viewer.w,
                             [&](const Record &, const Record &) { ++handedOver; });
            viewer->cv1->setPos(0.5);
            viewer->cv2->setPos(1.5);
            test::answerParamDialog([&](ParamInput &d) {
                test::chooseModel(d, road);
                d.doubleSpinBox_baseline->setValue(120);
                d.doubleSpinBox_Threhold->setValue(100);
                d.doubleSpinBox_fluctuation->setValue(5);
                (c.inCursor ? d.radioButton_incursor : d.radioButton_fulltrace)->setChecked(true);
            });
            viewer->openParmDialog();
            ASSERT_TRUE(test::waitFor([&] { return !viewer->signalcutting; }));
            settle();
            const QStringList notices = test::takeNotices();
            if (std::string_view(road) == "cutsignal") {
                EXPECT_EQ(notices, QStringList{"Notice: Success" + (c.note.isEmpty() ? QString() : "\n" + c.note)});
                EXPECT_EQ(viewer->statusbar->currentMessage(), "Signal Cutting finished!..Idle...");
            } else {
                EXPECT_EQ(handedOver, 1);
                EXPECT_EQ(notices, c.note.isEmpty() ? QStringList{} : QStringList{"Notice: " + c.note});
                EXPECT_EQ(viewer->statusbar->currentMessage(), "Start manual analysis!..Idle...");
            }
        }
    }
}

// A recording whose rate is not a whole number of hertz (an ABF file sampled every
// 30 us is at 33333.33 Hz) is cut as any other: the cut took the rate as a whole number
// and failed with a type error, for the files and the manual road alike.
TEST(CutSignal, ARateThatIsNotAWholeNumberIsCutAsAnyOther)
{
    ExtractionWindow w(200000, 5000, 100000.0 / 3);
    test::TempDir dir;
    w.viewer->chooseCutFolder = [&] { return dir.file("events"); };
    Record parm = test::plantedSettings("cutsignal");
    w.viewer->runsignalExtraction(true, parm);
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalcutting; }));
    settle();
    EXPECT_EQ(test::takeNotices(), QStringList{"Notice: Success"});
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal Cutting finished!..Idle...");
    EXPECT_TRUE(QFileInfo(dir.file("events") + QString("/data%1.mat").arg(w.events - 1)).isFile());
}

// Every event file is flushed to the disk, so a long trace of many events is cut for
// minutes (10^4 events of 10^7 samples: 80 s); the cut had no Cancel, while "Nanopore"
// said to cancel it, and quitting the program waited for it. Cancel stops it between two
// files: the files written stay whole, nothing is said in a box.
TEST(CutSignal, ALongCutIsCancelledBetweenItsFilesAndKeepsThoseWritten)
{
    ExtractionWindow w(1000000, 500);
    test::TempDir dir;
    const QString folder = dir.file("events");
    w.viewer->chooseCutFolder = [&] { return folder; };
    Record parm = test::plantedSettings("cutsignal");
    test::LogCapture log;
    w.viewer->runsignalExtraction(true, parm);
    auto *cancel = w.viewer->statusbar->findChild<QToolButton *>("cancelbutton");
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(w.viewer->statusbar->progressbar->isVisible());   // a cut shows no progress
    ASSERT_TRUE(test::waitFor([&] { return QFileInfo(folder + "/data2.mat").isFile(); }));
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalcutting; }, 5000));
    settle();
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Signal Cutting cancelled.");
    EXPECT_TRUE(test::takeNotices().isEmpty());
    EXPECT_FALSE(cancel->isVisible());
    const QStringList files = QDir(folder).entryList({"data*.mat"}, QDir::Files);
    EXPECT_GE(files.size(), 3);
    EXPECT_LT(files.size(), w.events);
    EXPECT_TRUE(log.contains(QString("cutsignal: cancelled, %1 event(s) written to %2").arg(files.size()).arg(folder)))
        << log.lines().join(u'\n').toStdString();
    for (qsizetype k = 0; k < files.size(); ++k)
        EXPECT_TRUE(isWholeMatFile(folder + QString("/data%1.mat").arg(k), 1)) << k;
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

struct Handoff {
    Record signal, info;
};

TEST(ManualHandoff, TheCursorRangeGoesOverWithNoEventMarked)
{
    ExtractionWindow w;
    std::vector<Handoff> got;
    QObject::connect(w.viewer.w, &SampleRecordViewer::manualSignal, w.viewer.w,
                     [&](const Record &s, const Record &i) { got.push_back({s, i}); });
    w.viewer->cv1->setPos(0.25);
    w.viewer->cv2->setPos(0.75);
    w.viewer->transtomanual();
    ASSERT_EQ(got.size(), 1u);
    const Record &s = got[0].signal;
    EXPECT_EQ(s.at("signal"), Value(List{}));
    EXPECT_EQ(s.keys(), (QStringList{"signal", "rawdata", "unit", "fs", "attrinfo", "filename"}));
    // The samples between the cursors, as the channel holds them.
    const std::vector<float> trace = test::plantedTrace(200000, 5000);
    EXPECT_EQ(s.at("rawdata").toArray(), std::vector<double>(trace.begin() + 25000, trace.begin() + 75000));
    EXPECT_EQ(s.at("unit").toString(), "pA");
    EXPECT_EQ(s.at("fs").toDouble(), kFs);
    EXPECT_EQ(s.at("filename").toString(), "Data1_Sweep1_Ch1");
    EXPECT_EQ(s.at("attrinfo").toRecord().at("comments").toString(), "a.tdms_Sweep1_Ch1_Range0.250-0.750 s");
    EXPECT_EQ(got[0].info.at("rootitem").toString(), "Folder1");
}

TEST(ManualHandoff, TheManualModelIsOfferedToAReceiverAndSendsTheCutEvents)
{
    ExtractionWindow w;
    QStringList offered;
    test::answerParamDialog([&](ParamInput &d) { offered = d.modeltext; }, false);
    w.viewer->openParmDialog();
    EXPECT_FALSE(offered.contains("manual"));

    std::vector<Handoff> got;
    QObject::connect(w.viewer.w, &SampleRecordViewer::manualSignal, w.viewer.w,
                     [&](const Record &s, const Record &i) { got.push_back({s, i}); });
    test::answerParamDialog([&](ParamInput &d) {
        offered = d.modeltext;
        test::chooseModel(d, "manual");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
        d.radioButton_fulltrace->setChecked(true);
    });
    w.viewer->openParmDialog();
    EXPECT_TRUE(offered.contains("manual"));
    ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalcutting; }));
    settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].signal.at("signal").toList().size(), std::size_t(w.events));
    EXPECT_EQ(got[0].signal.keys(), (QStringList{"signal", "rawdata", "unit", "fs"}));
    const std::vector<float> trace = test::plantedTrace(200000, 5000);
    EXPECT_EQ(got[0].signal.at("rawdata").toArray(), std::vector<double>(trace.begin(), trace.end()));
    EXPECT_EQ(w.viewer->statusbar->currentMessage(), "Start manual analysis!..Idle...");
    EXPECT_TRUE(test::takeNotices().isEmpty());
}


// The cut events go to the toolbox with the rate and unit of the channel they were cut
// from, also when the user looks at another channel of the sweep before the cut ends:
// they took the rate and unit of the channel on screen when the result arrived.
TEST(ManualHandoff, TheCutEventsKeepTheRateAndUnitOfTheChannelTheyWereCutFrom)
{
    int events = 0;
    test::Viewer v(test::samData({{"Sweep1",
                                   {test::channel("Ch1", test::plantedTrace(200000, 5000, &events), kFs, "pA"),
                                    test::channel("Volt", std::vector<float>(1000, 0.2f), 2000, "mV")}}}));
    std::vector<Handoff> got;
    QObject::connect(v.w, &SampleRecordViewer::manualSignal, v.w,
                     [&](const Record &s, const Record &i) { got.push_back({s, i}); });
    Record parm = test::plantedSettings("manual");
    v->runsignalExtraction(true, parm);
    ASSERT_TRUE(v->signalcutting);
    // The result is queued to this thread: the other channel is on screen before it comes.
    v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(1));
    ASSERT_EQ(v->model->currentviewchannel, std::optional<QString>("Volt"));
    ASSERT_TRUE(test::waitFor([&] { return !v->signalcutting; }));
    settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].signal.at("signal").toList().size(), std::size_t(events));
    EXPECT_EQ(got[0].signal.at("rawdata").toArray().size(), 200000u);
    EXPECT_EQ(got[0].signal.at("fs").toDouble(), kFs);
    EXPECT_EQ(got[0].signal.at("unit").toString(), "pA");
    EXPECT_EQ(v->statusbar->currentMessage(), "Start manual analysis!..Idle...");
}

// The status bar's progress bar serves the extraction and a transfer's run at once:
// the one that ended first hid it while the other went on, with no sign of that one
// but its Cancel.
TEST(ExtractionRun, TheProgressBarStaysWhileAnotherWorkOfTheWindowGoesOn)
{
    struct Case {
        const char *name;
        bool extractionEndsFirst;
    };
    for (const Case &c : {Case{"an extraction under a sound", true}, Case{"a Matlab file under an extraction", false}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ExtractionWindow w;
        SignalTransfer *tr = w.viewer->signaltransfer;
        tr->askSaveFileName = [&](const QString &, const QString &, const QString &filter) {
            return dir.file("out") + (filter.contains("wav") ? ".wav" : ".mat");
        };
        QProgressBar *bar = w.viewer->statusbar->progressbar;
        if (c.extractionEndsFirst) {
            w.viewer->actioncontainer["actiontomusic"]->trigger();
            ASSERT_TRUE(tr->running());
            tr->holdResult(true);   // the sound's end waits until the extraction's is seen
            w.viewer->runsignalExtraction(true, test::plantedSettings("multistepsvlm"));
            ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
            settle();
            ASSERT_EQ(w.runs.size(), 1u);
            EXPECT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->maximum(), 0);   // busy, as the sound's run shows it
            tr->holdResult(false);
            tr->waitForRun();
        } else {
            w.viewer->runsignalExtraction(true, test::plantedSettings("multistepsvlm"));
            w.viewer->cv1->setPos(0.5);
            w.viewer->cv2->setPos(0.6);
            w.viewer->actioncontainer["actiontomat"]->trigger();
            ASSERT_TRUE(tr->running());
            // The file is written; the extraction's end is not taken up yet.
            tr->waitForRun();
            ASSERT_TRUE(QFile::exists(dir.file("out.mat")));
            ASSERT_TRUE(w.viewer->signalextraction);
            EXPECT_TRUE(bar->isVisible());
            EXPECT_EQ(bar->maximum(), 100);
            ASSERT_TRUE(test::waitFor([&] { return !w.viewer->signalextraction; }));
            settle();
            ASSERT_EQ(w.runs.size(), 1u);
        }
        EXPECT_FALSE(tr->running());
        EXPECT_FALSE(bar->isVisible());
        test::takeNotices();
    }
}

} // namespace
} // namespace velmora
