// Analysing, correcting and marking in the toolbox window, driven as a user drives it:
// the analysis dialog and its run, step lines dragged with the mouse and undone, steps
// confirmed from double-clicked points, marks by hand and by query.
#include "toolboxfixture.h"

#include "../extraction/extractionfixture.h"
#include "core/errors.h"
#include "testutil.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"

#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::Toolbox;

// A toolbox over a planted trace (events of 300 samples, 40 pA deep, every 5000).
struct Planted : Toolbox {
    std::vector<std::pair<qint64, qint64>> events;
    explicit Planted(int n = 30000, bool cut = false)
    {
        const std::vector<float> samples = test::plantedSamples(n, 5000, &events);
        std::vector<std::pair<qint64, qint64>> spans;
        if (cut)
            spans = events;
        w->initdata(test::traceRecord(samples, 100000, spans));
    }
};

void analyse(DaraveveVidaZod &w, const QString &model)
{
    test::answerParamDialog([&](ParamInput &d) {
        test::chooseModel(d, model);
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    w.actioncontainer["actionSigExtraction"]->trigger();
}

TEST(ToolboxAnalysis, ARunInTheBackgroundRebuildsTheSignalList)
{
    Planted t;
    DaraveveVidaZod &w = *t.w;
    analyse(w, "singleStepOriginal");
    // While it runs: the batch actions are off, the others on, the bar and Cancel shown.
    EXPECT_FALSE(w.actioncontainer["actionSigExtraction"]->isEnabled());
    EXPECT_TRUE(w.actioncontainer["actionsavemodel"]->isEnabled());
    EXPECT_TRUE(w.actioncontainer["actionManualAdd"]->isEnabled());
    EXPECT_FALSE(w.statusbar->progressbar->isHidden());
    EXPECT_FALSE(w.stopButton->isHidden());
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_TRUE(w.actioncontainer["actionSigExtraction"]->isEnabled());
    EXPECT_TRUE(w.statusbar->progressbar->isHidden());
    EXPECT_TRUE(w.stopButton->isHidden());
    ASSERT_FALSE(t.dialogs->boxes.empty());
    EXPECT_EQ(t.dialogs->boxes.back().text.section('\n', 0, 0), "Finished");
    EXPECT_EQ(t.dialogs->boxes.back().title, "Alert");
    EXPECT_EQ(w.lineEdit_model->text(), "singleStepOriginal");
    EXPECT_EQ(w.signalmodel->size(), qint64(t.events.size()));
    EXPECT_EQ(w.lineEdit_sigstatus->text(), QString::number(t.events.size()));
    EXPECT_EQ(w.listView->model()->rowCount(), int(t.events.size()));
    // The first signal is shown with its one result row.
    EXPECT_EQ(w.currentsignalindex(), 0);
    EXPECT_EQ(w.tbmodel->rowCount(), 1);
    EXPECT_NE(w.fitplotitem, nullptr);
    // The record keeps what the run added; the model keeps the record of the run.
    EXPECT_EQ(w.analysisparm->at("fs").toDouble(), 100000.0);
    EXPECT_EQ(w.signalmodel->fitparm()->at("model").toString(), "singleStepOriginal");
    // The next dialog starts from that record.
    test::answerParamDialog([](ParamInput &d) { EXPECT_EQ(d.comboBox_model->currentText(), "singleStepOriginal"); }, false);
    w.actioncontainer["actionSigExtraction"]->trigger();
    EXPECT_FALSE(w.analysisparm);
}

TEST(ToolboxAnalysis, ARunThatGivesNoSignalKeepsTheList)
{
    struct Case {
        QString model;
        double baseline, threshold;   // the first dialog offers 0 and 0
    };
    for (const Case &c : std::vector<Case>{{"singleStepOriginal", 0, 0}, {"multistepsadept", 120, 100}}) {
        SCOPED_TRACE(c.model.toStdString());
        Planted t(30000, true);
        DaraveveVidaZod &w = *t.w;
        const int cut = int(t.events.size());
        ASSERT_EQ(w.listView->model()->rowCount(), cut);
        test::answerParamDialog([&](ParamInput &d) {
            test::chooseModel(d, c.model);
            d.doubleSpinBox_baseline->setValue(c.baseline);
            d.doubleSpinBox_Threhold->setValue(c.threshold);
            d.doubleSpinBox_fluctuation->setValue(5);
        });
        w.actioncontainer["actionSigExtraction"]->trigger();
        ASSERT_TRUE(test::waitForBatch(w));
        ASSERT_FALSE(t.dialogs->boxes.empty());
        const QString said = t.dialogs->boxes.back().text;
        EXPECT_TRUE(said.startsWith("Finished")) << said.toStdString();
        EXPECT_TRUE(said.endsWith("The run gave no signals: the signal list was kept as it was.")) << said.toStdString();
        // The cut signals are all still there, listed and counted, the first one shown.
        EXPECT_EQ(w.listView->model()->rowCount(), cut);
        EXPECT_EQ(w.lineEdit_sigstatus->text(), QString::number(cut));
        EXPECT_EQ(w.lineEdit_model->text(), "manual");
        EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
        EXPECT_FALSE(w.modelChanged());
    }
}

TEST(ToolboxAnalysis, CuttingThenIdmsAndIdmsWithoutSignals)
{
    Planted t;
    DaraveveVidaZod &w = *t.w;
    analyse(w, "IDMS");
    EXPECT_TRUE(t.dialogs->showed("Before IDMS, need run cutsignal first!"));
    EXPECT_TRUE(w.statusbar->progressbar->isHidden());
    EXPECT_FALSE(w.batchRunning());
    analyse(w, "cutsignal");
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_EQ(w.signalmodel->size(), qint64(t.events.size()));
    EXPECT_EQ(w.lineEdit_model->text(), "manual");
    t.dialogs->clear();
    analyse(w, "IDMS");
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_TRUE(t.dialogs->showed("finished!"));
    EXPECT_EQ(w.lineEdit_model->text(), "IDMS");
    EXPECT_TRUE(w.signalmodel->at("signal0").signal());
    EXPECT_GT(w.tbmodel->rowCount(), 0);
}

// A run's result while cutting by hand keeps the cutting view, a mark at the start of each
// signal it left: the first signal took the view's place with "Manual" still on, the list
// disabled and the region that "addsignal" cuts from off the plot.
TEST(ToolboxAnalysis, ARunWhileCuttingByHandKeepsTheCuttingView)
{
    Planted t;
    DaraveveVidaZod &w = *t.w;
    QAction *manual = w.actioncontainer["actionManualAdd"];
    manual->trigger();
    w.lr->setRegion(0.1, 0.12);
    for (const char *model : {"cutsignal", "IDMS"}) {
        SCOPED_TRACE(model);
        analyse(w, model);
        ASSERT_TRUE(test::waitForBatch(w));
        ASSERT_EQ(w.signalmodel->size(), qint64(t.events.size()));
        EXPECT_TRUE(manual->isChecked());
        EXPECT_EQ(w.workmodel, "manualmode");
        EXPECT_FALSE(w.listView->isEnabled());
        ASSERT_TRUE(w.lr);
        EXPECT_TRUE(w.lr->onPlot());
        EXPECT_EQ(w.lr->getRegion(), std::make_pair(0.1, 0.12));
        ASSERT_NE(w.s1, nullptr);
        ASSERT_EQ(w.s1->dataCount(), w.signalmodel->size());
        const QStringList keys = w.signalmodel->datalist();
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_NEAR(w.s1->data()->at(i)->key, w.signalmodel->timeAt(w.signalmodel->at(keys[i]).startindex()), 1.5e-5);
    }
    w.actioncontainer["actionaddsignal"]->trigger();
    EXPECT_EQ(w.s1->dataCount(), w.signalmodel->size());
    EXPECT_EQ(w.signalmodel->at(w.signalmodel->datalist().last()).startindex(), 10000);
    // Leaving the cutting shows the first signal with its table.
    manual->trigger();
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal0");
    EXPECT_GT(w.tbmodel->rowCount(), 0);
}

TEST(ToolboxAnalysis, CancelStopsTheRunAndNothingChanges)
{
    Planted t(3000000);
    DaraveveVidaZod &w = *t.w;
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(w.batchRunning());
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_EQ(w.statusbar->currentMessage(), toolwithworker::RunBatch::stoppedText());
    EXPECT_EQ(w.signalmodel->size(), 0);
    EXPECT_EQ(w.signalmodel->fitmode(), "manual");
}

// Closing while a run goes on would stop it and lose what it found: it asks first, also
// when nothing was changed before; No keeps the window and the run, whose results come.
TEST(ToolboxAnalysis, ClosingWhileARunGoesOnAsksFirst)
{
    Planted t(3000000);
    DaraveveVidaZod &w = *t.w;
    w.show();
    ASSERT_FALSE(w.modelChanged());
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(w.batchRunning());
    t.dialogs->answers = {false};
    EXPECT_FALSE(w.close());
    ASSERT_EQ(t.dialogs->questions.size(), 1u);
    EXPECT_EQ(t.dialogs->questions[0].title, "Close");
    EXPECT_TRUE(t.dialogs->questions[0].text.contains("run")) << t.dialogs->questions[0].text.toStdString();
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_GT(w.signalmodel->size(), 0);
    // Yes stops the run and closes the window.
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(w.batchRunning());
    const size_t before = t.dialogs->questions.size();
    t.dialogs->answers = {true};
    EXPECT_TRUE(w.close());
    ASSERT_EQ(t.dialogs->questions.size(), before + 1);
    EXPECT_EQ(t.dialogs->questions.back().title, "Close");
}

// Cancel during an IDMS run: the tables and the fit stay as they were, and the stop is
// said (the run reports no outcome of its own, and ended without a word).
TEST(ToolboxAnalysis, CancelStopsAnIdmsRunAndSaysSo)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    t->initdata(test::traceRecord(test::plantedSamples(400000, 1000, &events), 100000, events));
    DaraveveVidaZod &w = *t.w;
    analyse(w, "IDMS");
    ASSERT_TRUE(w.batchRunning());
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_EQ(w.statusbar->currentMessage(), toolwithworker::RunBatch::stoppedText());
    EXPECT_FALSE(t.dialogs->showed("finished!"));
    EXPECT_EQ(w.signalmodel->fitmode(), "manual");
    EXPECT_FALSE(w.signalmodel->at("signal0").signal());
}

// A second analysis cancelled over the results of a first: the list, the table and the
// fitted curve the user sees are those of the first, and Save writes their fit trace.
TEST(ToolboxAnalysis, ACancelledSecondRunKeepsTheFirstResultsShownAndSaved)
{
    Planted t(3000000);
    DaraveveVidaZod &w = *t.w;
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(test::waitForBatch(w));
    const int listed = w.listView->model()->rowCount();
    ASSERT_GT(listed, 0);
    const frame::DataFrame table = *w.signalmodel->resulttable;
    const NdArray fit = w.signalmodel->fitdata()->copy();
    t.dialogs->clear();

    analyse(w, "multistepsvlm");
    ASSERT_TRUE(w.batchRunning());
    // The run does not hold its fit trace beside the first one's, which is let go and
    // made again when it is next read.
    ASSERT_TRUE(w.signalmodel->laterFitdata());
    EXPECT_FALSE(w.signalmodel->laterFitdata()->isMade());
    QTest::mouseClick(w.stopButton, Qt::LeftButton);
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_EQ(w.statusbar->currentMessage(), toolwithworker::RunBatch::stoppedText());
    EXPECT_EQ(w.listView->model()->rowCount(), listed);
    EXPECT_EQ(w.lineEdit_model->text(), "singleStepOriginal");
    EXPECT_TRUE(w.signalmodel->resulttable->equals(table));
    // The signal the user picks shows its result row and the first run's fitted curve.
    w.listView->setCurrentIndex(w.listView->model()->index(listed / 2, 0));
    EXPECT_EQ(w.currentsignalindex(), listed / 2);
    EXPECT_EQ(w.tbmodel->rowCount(), 1);
    ASSERT_NE(w.fitplotitem, nullptr);
    const nanoporestore::Window win = w.signalmodel->currentWindow();
    const std::vector<double> expected = fit.slice(win.start, win.stop).toDoubleVector();
    ASSERT_EQ(w.fitplotitem->data()->size(), int(expected.size()));
    for (int i = 0; i < w.fitplotitem->data()->size(); ++i)
        ASSERT_EQ(w.fitplotitem->data()->at(i)->value, expected[size_t(i)]) << i;

    test::TempDir dir;
    const QString path = dir.file("first.vlmmd");
    t.dialogs->files.push_back(path);
    w.actioncontainer["actionsavemodel"]->trigger();
    EXPECT_TRUE(t.dialogs->showed("Model save finished!"));
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    EXPECT_EQ(read.model->size(), qint64(listed));
    ASSERT_TRUE(read.model->fitdata());
    EXPECT_TRUE(read.model->fitdata()->identical(fit));
}

// The road: analysed results, a step line dragged by hand in edit mode, then
// another run. Each kind of run replaces the results and the hand edit with them, so it
// asks the question closing asks; No keeps the edit, its undo and the chosen parameters;
// once the work is saved nothing is asked.
TEST(ToolboxAnalysis, ARunOverHandEditsAsksFirstAndNoKeepsThem)
{
    Planted t;
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    QTest::mouseClick(w.pbt_editermode, Qt::LeftButton);
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(test::waitForBatch(w));
    ASSERT_EQ(w.signalstepline.size(), 2u);
    const double analysed = test::cellOf(*w.signalmodel->currentTable(), 0, "Current");
    w.pw->replot();
    TraceLine *c1 = w.signalstepline[1];
    const QPoint from(w.pw->axisRect()->center().x(), int(std::lround(w.pw->yAxis->coordToPixel(c1->value()))));
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(0, 10));
    QTest::mouseMove(w.pw, from + QPoint(0, 20));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, from + QPoint(0, 20));
    const double edited = test::cellOf(*w.signalmodel->currentTable(), 0, "Current");
    ASSERT_LT(edited, analysed - 0.5);
    ASSERT_TRUE(w.undoStack.canUndo());
    t.dialogs->clear();

    for (const char *model : {"singleStepOriginal", "cutsignal", "IDMS"}) {
        SCOPED_TRACE(model);
        t.dialogs->questions.clear();
        t.dialogs->answers = {false};
        analyse(w, model);
        ASSERT_EQ(t.dialogs->questions.size(), 1u);
        EXPECT_EQ(t.dialogs->questions[0].title, "Analysis");
        EXPECT_TRUE(t.dialogs->questions[0].text.startsWith("The model has changed since it was last saved or loaded."));
        EXPECT_FALSE(w.batchRunning());
        EXPECT_TRUE(w.statusbar->progressbar->isHidden());
        EXPECT_EQ(test::cellOf(*w.signalmodel->currentTable(), 0, "Current"), edited);
        EXPECT_EQ(w.signalmodel->size(), qint64(t.events.size()));
        EXPECT_TRUE(w.undoStack.canUndo());
        // The parameters chosen are offered again.
        ASSERT_TRUE(w.analysisparm);
        EXPECT_EQ(w.analysisparm->at("model").toString(), model);
    }
    EXPECT_TRUE(t.dialogs->boxes.empty());

    // Yes runs it: the run's results take the place of the edit.
    t.dialogs->questions.clear();
    t.dialogs->answers = {true};
    analyse(w, "singleStepOriginal");
    ASSERT_EQ(t.dialogs->questions.size(), 1u);
    ASSERT_TRUE(test::waitForBatch(w));
    EXPECT_EQ(test::cellOf(*w.signalmodel->currentTable(), 0, "Current"), analysed);

    // Saved, a run replaces nothing that would be lost: nothing is asked.
    test::TempDir dir;
    t.dialogs->files.push_back(dir.file("saved.vlmmd"));
    w.actioncontainer["actionsavemodel"]->trigger();
    ASSERT_TRUE(t.dialogs->showed("Model save finished!"));
    t.dialogs->questions.clear();
    analyse(w, "singleStepOriginal");
    EXPECT_TRUE(t.dialogs->questions.empty());
    ASSERT_TRUE(test::waitForBatch(w));
}

// The window takes edits while a run goes on: when the run ends, its results do not take
// their place without the question asked before a run (they used to, without a word).
TEST(ToolboxAnalysis, EditsMadeWhileARunGoesOnAreAskedAboutWhenItEnds)
{
    for (const char *model : {"singleStepOriginal", "IDMS"})
        for (const bool apply : {false, true}) {
            SCOPED_TRACE(std::string(model) + (apply ? " Yes" : " No"));
            const bool idms = model == std::string("IDMS");
            Planted t(30000, true);
            DaraveveVidaZod &w = *t.w;
            analyse(w, model);
            ASSERT_TRUE(w.batchRunning());
            EXPECT_TRUE(t.dialogs->questions.empty());   // nothing to lose when it began
            // Steps confirmed by hand on the fourth signal while the run goes on.
            test::confirmSteps(w, 3, {200, 300, 500});
            const frame::DataFrame edited = w.signalmodel->currentTable()->copy();
            ASSERT_EQ(edited.rows(), 3);
            t.dialogs->answers = {apply};
            // The question's event loop delivers what the run sends after its results.
            std::size_t boxesAsked = 0, boxesWhileAsked = 0;
            bool runningWhileAsked = true;
            t.dialogs->whileAsked = [&] {
                runningWhileAsked = w.batchRunning();
                boxesAsked = t.dialogs->boxes.size();
                QTest::qWait(100);
                boxesWhileAsked = t.dialogs->boxes.size();
            };
            ASSERT_TRUE(test::waitForBatch(w));
            ASSERT_EQ(t.dialogs->questions.size(), 1u);
            EXPECT_EQ(t.dialogs->questions[0].title, "Analysis");
            EXPECT_TRUE(t.dialogs->questions[0].text.startsWith("The model was changed while the run went on."));
            // Asked once the run has ended; its outcome box follows the answer.
            EXPECT_FALSE(runningWhileAsked);
            EXPECT_EQ(boxesWhileAsked, boxesAsked);
            const QString kept = "The results of the run were not applied: the changes made while it ran were kept.";
            if (idms) {
                EXPECT_EQ(w.statusbar->currentMessage() == kept, !apply);
            } else {
                ASSERT_EQ(t.dialogs->boxes.size(), boxesAsked + 1);
                EXPECT_EQ(t.dialogs->boxes.back().text.contains(kept), !apply);
            }
            EXPECT_EQ(w.lineEdit_model->text(), !apply ? "manual" : model);
            w.selectRow(3);
            const std::optional<frame::DataFrame> table = w.signalmodel->currentTable();
            ASSERT_TRUE(table);
            if (apply) {
                EXPECT_FALSE(table->equals(edited));   // the run's own table
            } else {
                EXPECT_TRUE(table->equals(edited));
                EXPECT_TRUE(w.undoStack.canUndo());
            }
        }
}

// A toolbox whose first signal has confirmed single-step results, shown in edit mode.
struct Edited : Planted {
    Edited() : Planted(16000, true)
    {
        w->pbt_editermode->click();
        // Rows of the window: the signal starts 200 samples in and lasts 300.
        w->pointdbclicked(200);
        w->pointdbclicked(500);
        w->generatesteps();
    }
    const frame::DataFrame table() const { return *w->signalmodel->currentTable(); }
    std::vector<double> fit() const { return w->signalmodel->currentfitdata().toDoubleVector(); }
};

TEST(ToolboxEditing, ConfirmedPointsGiveTheTableTheFitAndTheLines)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    const frame::DataFrame table = t.table();
    ASSERT_EQ(table.rows(), 1);
    EXPECT_EQ(table.columns().toStringList(), nanoporestore::head());
    EXPECT_DOUBLE_EQ(test::cellOf(table, 0, "Time"), 3.0);   // 300 samples at 100 kHz
    EXPECT_EQ(test::cellOf(table, 0, "stageCount"), 1.0);
    EXPECT_EQ(test::cellOf(table, 0, "stageindex"), -1.0);
    EXPECT_EQ(test::cellOf(table, 0, "marker"), 0.0);
    EXPECT_NEAR(test::cellOf(table, 0, "Current"), 80.0, 0.5);
    EXPECT_DOUBLE_EQ(test::cellOf(table, 0, "InitialTime"), w.signalmodel->timeAt(t.events[0].first) * 1000);
    // The charge deficit over the 301 rows, a fraction of a unit, as it is (about
    // 40 x 301 / 100 kHz).
    const NdArray raw = w.signalmodel->currentrawdata();
    double deficit = 0;
    for (size_t i = 200; i <= 500; ++i)
        deficit += test::cellOf(table, 0, "Baseline") - raw.at(i);
    EXPECT_NEAR(test::cellOf(table, 0, "Charge"), deficit / 100000, 1e-12);
    EXPECT_GT(test::cellOf(table, 0, "Charge"), 0.01);
    // The fit holds the level over the event and the trace elsewhere.
    const std::vector<double> fit = t.fit();
    EXPECT_DOUBLE_EQ(fit[350], test::cellOf(table, 0, "Current"));
    EXPECT_EQ(fit[10], w.signalmodel->currentrawdata().at(10));
    // Extracted in edit mode: four handles.
    ASSERT_EQ(w.signaltimeline.size(), 2u);
    ASSERT_EQ(w.signalstepline.size(), 2u);
    EXPECT_EQ(w.statusbar->currentMessage(), "Signalsignal0,extracted!");
    // Confirm again does nothing; marked from right to left gives the same start.
    EXPECT_TRUE(w.undoStack.canUndo());
}

// A signal of many blocks of rows: its points and fit curve pair each sample and fit value
// with its own time, and the undo of a confirmation puts back the rows it wrote, the rest
// of the window as it was.
TEST(ToolboxEditing, ALongSignalIsDrawnSampleBySampleAndItsConfirmationUndoes)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    const std::vector<float> samples = test::plantedSamples(200001, 5000);
    w.initdata(test::traceRecord(samples, 100000, {{300, 199700}}));
    const nanoporestore::Window win = w.signalmodel->currentWindow();
    ASSERT_GT(win.stop - win.start, 3 * 65536);
    const NdArray raw = w.signalmodel->currentrawdata();
    const auto expectPairs = [&](const QCPGraph *g, const std::vector<double> &values) {
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(qint64(g->dataCount()), win.stop - win.start);
        ASSERT_EQ(values.size(), size_t(win.stop - win.start));
        for (int i = 0; i < g->dataCount(); ++i) {
            const auto p = g->data()->at(i);
            ASSERT_EQ(p->key, w.signalmodel->timeAt(win.start + i)) << i;
            ASSERT_EQ(p->value, values[size_t(i)]) << i;
        }
    };
    expectPairs(w.scatteritem, raw.toDoubleVector());
    const std::vector<double> fitBefore = w.signalmodel->currentfitdata().toDoubleVector();
    w.pbt_editermode->click();
    w.pointdbclicked(70000);
    w.pointdbclicked(140000);
    w.generatesteps();
    ASSERT_TRUE(w.signalmodel->currentTable());
    const std::vector<double> fitAfter = w.signalmodel->currentfitdata().toDoubleVector();
    EXPECT_NE(fitAfter, fitBefore);
    expectPairs(w.scatteritem, raw.toDoubleVector());
    expectPairs(w.fitplotitem, fitAfter);
    const double level = test::cellOf(*w.signalmodel->currentTable(), 0, "Current");
    for (size_t i = 0; i < fitAfter.size(); ++i)
        ASSERT_EQ(fitAfter[i], i >= 70000 && i <= 140000 ? level : fitBefore[i]) << i;
    w.undoStack.undo();
    EXPECT_FALSE(w.signalmodel->currentTable());
    EXPECT_EQ(w.signalmodel->currentfitdata().toDoubleVector(), fitBefore);
    w.undoStack.redo();
    EXPECT_EQ(w.signalmodel->currentfitdata().toDoubleVector(), fitAfter);
    expectPairs(w.fitplotitem, fitAfter);
}

TEST(ToolboxEditing, DraggingAStepLineRewritesTableAndFitAndUndoes)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    w.pw->replot();
    const frame::DataFrame before = t.table().copy();
    const std::vector<double> fitBefore = t.fit();
    TraceLine *t1 = w.signaltimeline[1];
    const int y = w.pw->axisRect()->center().y();
    const QPoint from(int(std::lround(w.pw->xAxis->coordToPixel(t1->value()))), y);
    const QPoint to = from + QPoint(40, 0);
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(20, 0));
    QTest::mouseMove(w.pw, to);
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, to);
    const frame::DataFrame after = t.table();
    const double t0 = w.signaltimeline[0]->value(), t1v = w.signaltimeline[1]->value();
    ASSERT_GT(t1v, test::cellOf(before, 0, "Time") / 1000 + t0);
    EXPECT_NEAR(test::cellOf(after, 0, "Time"), (t1v - t0) * 1000, 1e-9);
    EXPECT_EQ(test::cellOf(after, 0, "InitialTime"), t0 * 1000);
    // The fit's level now reaches the new end.
    const std::vector<double> fitAfter = t.fit();
    const auto masks = w.signalmodel->stepslice();
    ASSERT_TRUE(masks);
    for (size_t i = 0; i < fitAfter.size(); ++i) {
        if ((*masks)[1][i]) {
            ASSERT_EQ(fitAfter[i], test::cellOf(after, 0, "Current")) << i;
        }
    }
    EXPECT_NE(fitAfter, fitBefore);
    // Ctrl+Z brings the table and the fit back; Ctrl+Shift+Z makes the edit again.
    test::typeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(t.table().equals(before));
    EXPECT_EQ(t.fit(), fitBefore);
    test::typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(test::cellOf(t.table(), 0, "Time"), (t1v - t0) * 1000, 1e-9);
    EXPECT_EQ(t.fit(), fitAfter);
    // Undoing the confirmation leaves the signal unextracted again.
    test::typeKey(Qt::Key_Z, Qt::ControlModifier);
    test::typeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(w.signalmodel->currentTable());
    EXPECT_EQ(t.fit(), w.signalmodel->currentrawdata().toDoubleVector());
    EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
}

TEST(ToolboxEditing, RedoComesBackFromEitherOfItsKeys)
{
    {
        // The same two keys on every platform, each once: the platform's own Redo binding
        // is Ctrl+Shift+Z alone on X11, where that key bound a second time was ambiguous
        // and redid nothing, and Ctrl+Y was not bound at all.
        Toolbox t;
        const QAction *redo = t->findChild<QAction *>("actionRedo");
        ASSERT_NE(redo, nullptr);
        EXPECT_EQ(redo->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    }
    for (const Qt::KeyboardModifiers redoModifiers : {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        const Qt::Key redoKey = redoModifiers & Qt::ShiftModifier ? Qt::Key_Z : Qt::Key_Y;
        SCOPED_TRACE(redoKey == Qt::Key_Z ? "Ctrl+Shift+Z" : "Ctrl+Y");
        Edited t;
        DaraveveVidaZod &w = *t.w;
        ASSERT_TRUE(test::activate(t.w));
        ASSERT_EQ(w.tbmodel->rowCount(), 1);
        // Ctrl+Z takes the confirmed steps back, the redo key brings them again.
        test::typeKey(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.tbmodel->rowCount(), 0);
        EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
        test::typeKey(redoKey, redoModifiers);
        EXPECT_EQ(w.tbmodel->rowCount(), 1);
        EXPECT_EQ(w.statusbar->currentMessage(), "Signalsignal0,extracted!");
        EXPECT_EQ(w.signaltimeline.size(), 2u);
    }
}

// An undo while cutting by hand puts the table and the fit back and leaves the cutting's
// view as it is: it used to wipe it (or put the signal in its place) with "Manual" on.
TEST(ToolboxEditing, UndoWhileCuttingByHandKeepsTheCuttingView)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    const std::vector<double> raw = w.signalmodel->currentrawdata().toDoubleVector();
    w.actioncontainer["actionManualAdd"]->trigger();
    ASSERT_EQ(w.workmodel, "manualmode");
    w.lr->setRegion(0.03, 0.04);
    ASSERT_TRUE(test::activate(t.w));
    test::typeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(w.signalmodel->at("signal0").signal());
    EXPECT_EQ(t.fit(), raw);
    EXPECT_EQ(w.workmodel, "manualmode");
    EXPECT_NE(w.plotDataitem, nullptr);
    ASSERT_NE(w.s1, nullptr);
    EXPECT_EQ(w.s1->dataCount(), w.signalmodel->size());
    ASSERT_TRUE(w.lr);
    EXPECT_TRUE(w.lr->onPlot());
    EXPECT_EQ(w.lr->getRegion(), std::make_pair(0.03, 0.04));
    // Leaving the cutting shows the signal as the undo left it.
    w.actioncontainer["actionManualAdd"]->trigger();
    EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
}

// A drag of a step line that a switch of the signal ends (a key in the list while the mouse
// is held) is one undo step of its own signal: it had none, and an undo and redo of the
// confirmation before it lost the drag for good.
TEST(ToolboxEditing, ADragEndedByASwitchOfTheSignalIsAnUndoStepOfItsOwn)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    w.pw->replot();
    const frame::DataFrame confirmed = t.table().copy();
    const int y = w.pw->axisRect()->center().y();
    const QPoint from(int(std::lround(w.pw->xAxis->coordToPixel(w.signaltimeline[1]->value()))), y);
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(20, 0));
    QTest::mouseMove(w.pw, from + QPoint(40, 0));
    const frame::DataFrame dragged = t.table().copy();
    ASSERT_FALSE(dragged.equals(confirmed));
    w.listView->setFocus();
    QTest::keyClick(w.listView, Qt::Key_Down);
    ASSERT_EQ(*w.signalmodel->currentindex(), "signal1");
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_EQ(w.undoStack.count(), 2);
    EXPECT_EQ(w.undoAction->text(), "Undo Move step line");
    w.undoAction->trigger();
    EXPECT_TRUE(w.signalmodel->at("signal0").signal()->equals(confirmed));
    w.undoAction->trigger();
    EXPECT_FALSE(w.signalmodel->at("signal0").signal());
    w.redoAction->trigger();
    w.redoAction->trigger();
    EXPECT_TRUE(w.signalmodel->at("signal0").signal()->equals(dragged));
    // A level line dragged later makes no step edit.
    w.actioncontainer["actionplotrawdata"]->trigger();
    w.pw->replot();
    const QPoint level(w.pw->axisRect()->center().x(), int(std::lround(w.pw->yAxis->coordToPixel(w.baselinecurose->value()))));
    QTest::mousePress(w.pw, Qt::LeftButton, {}, level);
    QTest::mouseMove(w.pw, level + QPoint(0, 10));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, level + QPoint(0, 10));
    EXPECT_EQ(w.undoStack.count(), 2);
}

// An undo or redo while the whole trace is shown keeps that view: "FitPlot" drawn again
// with the fit as the undo left it, "RawPlot" with its level lines where they were. The
// signal edited took the view's place, and the level lines went; with another signal shown
// since the edit, "FitPlot"'s view was left empty.
TEST(ToolboxEditing, UndoWhileTheWholeTraceIsShownKeepsThatView)
{
    Planted t;
    DaraveveVidaZod &w = *t.w;
    analyse(w, "singleStepOriginal");
    ASSERT_TRUE(test::waitForBatch(w));
    ASSERT_GT(w.signalmodel->size(), 1);
    ASSERT_TRUE(test::activate(t.w));
    w.pbt_editermode->click();
    w.selectRow(0);
    ASSERT_EQ(w.signalstepline.size(), 2u);
    const frame::DataFrame analysed = w.signalmodel->currentTable()->copy();
    w.pw->replot();
    const QPoint from(w.pw->axisRect()->center().x(), int(std::lround(w.pw->yAxis->coordToPixel(w.signalstepline[1]->value()))));
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(0, -10));
    QTest::mouseMove(w.pw, from + QPoint(0, -20));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, from + QPoint(0, -20));
    const frame::DataFrame edited = w.signalmodel->at("signal0").signal()->copy();
    ASSERT_FALSE(edited.equals(analysed));
    ASSERT_EQ(w.undoStack.count(), 1);
    w.selectRow(1);

    w.actioncontainer["actionplotfitdata"]->trigger();
    ASSERT_EQ(w.pw->pyramidCurves().size(), 1u);
    w.pw->setXRange(0.01, 0.03);
    test::typeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.signalmodel->at("signal0").signal()->equals(analysed));
    EXPECT_EQ(w.workmodel, "rawdatamode");
    EXPECT_NE(w.plotDataitem, nullptr);
    EXPECT_EQ(w.pw->xRange(), QCPRange(0.01, 0.03));
    ASSERT_EQ(w.pw->pyramidCurves().size(), 1u);
    // The fit curve is drawn from the fit trace as the undo left it.
    const auto win = w.signalmodel->at("signal0");
    const qint64 mid = (win.startindex() + win.stopindex()) / 2;
    const auto [lo, hi] = w.pw->curvePyramid(0)->range(size_t(mid), size_t(mid + 1));
    EXPECT_DOUBLE_EQ(lo, test::cellOf(analysed, 0, "Current"));
    EXPECT_DOUBLE_EQ(hi, test::cellOf(analysed, 0, "Current"));

    w.actioncontainer["actionplotrawdata"]->trigger();
    w.baselinecurose->setPos(118);
    test::typeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.signalmodel->at("signal0").signal()->equals(edited));
    EXPECT_EQ(w.workmodel, "rawdatamode");
    ASSERT_TRUE(w.initlevel());
    EXPECT_EQ(w.initlevel()->first, 118);
    EXPECT_NE(w.plotDataitem, nullptr);
}

// Zoomed in on the signal shown to place a line: an undo or redo of the drag keeps that
// view (the redraw put the whole window back), while the lines and the fit follow the
// table the step brings back.
TEST(ToolboxEditing, UndoAndRedoKeepTheViewZoomedToOnTheSignalShown)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    const QCPRange x(0.0195, 0.0215), y(70, 130);
    w.pw->setXRange(x.lower, x.upper);
    w.pw->setYRange(y.lower, y.upper);
    w.pw->replot();
    const frame::DataFrame before = t.table().copy();
    const QPoint from(w.pw->axisRect()->center().x(), int(std::lround(w.pw->yAxis->coordToPixel(w.signalstepline[1]->value()))));
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(0, 10));
    QTest::mouseMove(w.pw, from + QPoint(0, 20));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, from + QPoint(0, 20));
    const double dragged = test::cellOf(t.table(), 0, "Current");
    ASSERT_NE(dragged, test::cellOf(before, 0, "Current"));
    for (const Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        test::typeKey(Qt::Key_Z, keys);
        EXPECT_EQ(w.pw->xRange(), x);
        EXPECT_EQ(w.pw->yRange(), y);
        const double level = test::cellOf(t.table(), 0, "Current");
        EXPECT_EQ(level, keys & Qt::ShiftModifier ? dragged : test::cellOf(before, 0, "Current"));
        ASSERT_EQ(w.signalstepline.size(), 2u);
        EXPECT_EQ(w.signalstepline[1]->value(), level);
    }
}

// An undo of an edit of one signal while a neighbour whose window shares rows with it is
// shown draws the neighbour's fit curve again from the fit as the undo left it: the curve
// kept the undone levels over the shared rows.
TEST(ToolboxEditing, UndoRedrawsTheFitCurveOfANeighbourShown)
{
    Toolbox t;
    // Two events 200 samples apart: their windows (200 samples on each side) share rows.
    t->initdata(test::traceRecord(test::plantedSamples(16000, 5000), 100000, {{2000, 2300}, {2500, 2800}}));
    DaraveveVidaZod &w = *t.w;
    test::confirmSteps(w, 1, {200, 500});
    test::confirmSteps(w, 0, {200, 650});   // to sample 2450, inside the window of signal1
    w.selectRow(1);
    ASSERT_NE(w.fitplotitem, nullptr);
    const qint64 first = w.signalmodel->currentWindow().start;
    auto curveAt = [&](qint64 sample) { return w.fitplotitem->data()->at(int(sample - first))->value; };
    const double level = test::cellOf(*w.signalmodel->at("signal0").signal(), 0, "Current");
    ASSERT_EQ(curveAt(2400), level);
    w.undoAction->trigger();
    ASSERT_FALSE(w.signalmodel->at("signal0").signal());
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal1");
    for (qint64 k : {2300, 2400, 2450})
        EXPECT_EQ(curveAt(k), w.signalmodel->rawdata()->at(size_t(k))) << k;
    w.redoAction->trigger();
    EXPECT_EQ(curveAt(2400), level);
}

TEST(ToolboxEditing, UndoAndRedoNameTheEditInTheLanguageOfTheMoment)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    QAction *undo = w.findChild<QAction *>("actionUndo");
    QAction *redo = w.findChild<QAction *>("actionRedo");
    ASSERT_TRUE(undo && redo);
    EXPECT_EQ(undo->text(), "Undo Confirm steps");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(redo->text(), "Redo");
    EXPECT_FALSE(redo->isEnabled());

    // The language switched while the window is open: the edit made before is named anew.
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    QCoreApplication::processEvents();   // the windows hear of the switch
    EXPECT_EQ(undo->text(), QString::fromUtf8("撤销 确认台阶"));
    EXPECT_EQ(redo->text(), QString::fromUtf8("重做"));
    undo->trigger();
    EXPECT_EQ(w.tbmodel->rowCount(), 0);
    EXPECT_EQ(redo->text(), QString::fromUtf8("重做 确认台阶"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(undo->isEnabled());

    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::processEvents();   // the windows hear of the switch
    EXPECT_EQ(redo->text(), "Redo Confirm steps");
    EXPECT_EQ(undo->text(), "Undo");
    redo->trigger();
    EXPECT_EQ(w.tbmodel->rowCount(), 1);
}

// The mode button draws the step lines of the signal shown at once, and takes them off
// again, leaving the view and the fit curve as they are.
TEST(ToolboxEditing, TheModeButtonDrawsAndTakesOffTheStepLinesOfTheSignalShown)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    test::confirmSteps(w, 0, {200, 300, 500});
    ASSERT_TRUE(w.signalmodel->currentTable());
    ASSERT_TRUE(w.signaltimeline.empty());
    const double t0 = test::cellOf(*w.signalmodel->currentTable(), 0, "InitialTime") / 1000;
    w.pw->setXRange(t0 - 0.001, t0 + 0.002);
    const QCPRange view = w.pw->xRange();
    QCPGraph *fit = w.fitplotitem;
    ASSERT_NE(fit, nullptr);

    QTest::mouseClick(w.pbt_editermode, Qt::LeftButton);
    ASSERT_TRUE(w.editermode());
    ASSERT_EQ(w.signaltimeline.size(), 3u);
    ASSERT_EQ(w.signalstepline.size(), 3u);
    EXPECT_EQ(w.pw->lines().size(), 6u);
    EXPECT_DOUBLE_EQ(w.signaltimeline[0]->value(), t0);
    EXPECT_EQ(w.pw->xRange(), view);
    EXPECT_EQ(w.fitplotitem, fit);
    // The lines drawn are the live ones: a drag of t1 rewrites the table.
    w.pw->replot();
    const double before = test::cellOf(*w.signalmodel->currentTable(), 1, "Time");
    const int y = w.pw->axisRect()->center().y();
    const QPoint from(int(std::lround(w.pw->xAxis->coordToPixel(w.signaltimeline[1]->value()))), y);
    QTest::mousePress(w.pw, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.pw, from + QPoint(10, 0));
    QTest::mouseMove(w.pw, from + QPoint(20, 0));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, from + QPoint(20, 0));
    EXPECT_GT(test::cellOf(*w.signalmodel->currentTable(), 1, "Time"), before);

    QTest::mouseClick(w.pbt_editermode, Qt::LeftButton);
    ASSERT_FALSE(w.editermode());
    EXPECT_TRUE(w.signaltimeline.empty());
    EXPECT_TRUE(w.signalstepline.empty());
    EXPECT_TRUE(w.pw->lines().empty());
    EXPECT_EQ(w.pw->xRange(), view);
    EXPECT_EQ(w.fitplotitem, fit);

    // An unextracted signal has no lines; its picked points stay through the switch.
    w.selectRow(1);
    w.pointdbclicked(200);
    QTest::mouseClick(w.pbt_editermode, Qt::LeftButton);
    EXPECT_TRUE(w.pw->lines().empty());
    EXPECT_EQ(w.temppoint.size(), 1u);
    EXPECT_EQ(w.pw->markedCount(), 1);
}

TEST(ToolboxEditing, CurrentLinesSetTheLevelColumns)
{
    Edited t;
    DaraveveVidaZod &w = *t.w;
    w.signalstepline[0]->setPos(100);
    w.signalstepline[1]->setPos(80);
    const frame::DataFrame table = t.table();
    EXPECT_EQ(test::cellOf(table, 0, "Baseline"), 100.0);
    EXPECT_EQ(test::cellOf(table, 0, "Current"), 80.0);
    EXPECT_DOUBLE_EQ(test::cellOf(table, 0, "I_I0"), 0.8);
    EXPECT_DOUBLE_EQ(test::cellOf(table, 0, "DeltaI"), 20.0);
    EXPECT_DOUBLE_EQ(test::cellOf(table, 0, "DeltaI_I0"), 0.2);
    // The view shows the new values.
    EXPECT_EQ(w.tbmodel->data(w.tbmodel->index(0, 0), Qt::DisplayRole).toString(), "100.0000");
}

TEST(ToolboxEditing, MultiStepTimesKeepTheirSumsWhenALineMoves)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    w.pbt_editermode->click();
    for (int row : {200, 300, 400, 500})
        w.pointdbclicked(row);
    w.generatesteps();
    frame::DataFrame table = *w.signalmodel->currentTable();
    ASSERT_EQ(table.rows(), 4);
    EXPECT_EQ(test::cellOf(table, 0, "stageCount"), 3.0);
    EXPECT_EQ(test::cellOf(table, 3, "stageindex"), 2.0);
    EXPECT_EQ(test::cellOf(table, 2, "Charge"), -1.0);
    ASSERT_EQ(w.signaltimeline.size(), 4u);
    w.signaltimeline[2]->setPos(w.signaltimeline[2]->value() + 0.0002);
    table = *w.signalmodel->currentTable();
    EXPECT_NEAR(test::cellOf(table, 0, "Time"),
                test::cellOf(table, 1, "Time") + test::cellOf(table, 2, "Time") + test::cellOf(table, 3, "Time"), 1e-9);
    EXPECT_NEAR(test::cellOf(table, 0, "std"),
                (test::cellOf(table, 1, "std") + test::cellOf(table, 2, "std") + test::cellOf(table, 3, "std")) / 3, 1e-9);
    EXPECT_NEAR(test::cellOf(table, 2, "Time"), 1.2, 1e-9);
    // A stage dragged empty stops the run without an error box.
    t.dialogs->clear();
    w.signaltimeline[2]->setPos(w.signaltimeline[3]->value() + 0.001);
    EXPECT_TRUE(t.dialogs->boxes.empty());
    EXPECT_FALSE(w.statusbar->currentMessage().isEmpty());
}

// A time line dragged past its neighbour empties a stage: the status bar says so while it
// is empty, and the note goes once the line is moved back and the table is whole again.
TEST(ToolboxEditing, TheNoteOfAnEmptyStageGoesOnceItsLineIsMovedBack)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    w.pbt_editermode->click();
    test::confirmSteps(w, 0, {200, 300, 400, 500});
    ASSERT_EQ(w.signaltimeline.size(), 4u);
    const double t2 = w.signaltimeline[2]->value();
    w.signaltimeline[2]->setPos(w.signaltimeline[3]->value() + 0.001);
    EXPECT_EQ(w.statusbar->currentMessage(), "A stage holds no samples; move its time line back.");
    w.signaltimeline[2]->setPos(t2);
    EXPECT_TRUE(w.statusbar->currentMessage().isEmpty());
    const frame::DataFrame table = *w.signalmodel->currentTable();
    EXPECT_NEAR(test::cellOf(table, 2, "Time"), 1.0, 1e-9);
    EXPECT_NEAR(test::cellOf(table, 0, "Time"), 3.0, 1e-9);
}

// The numbers of a confirmation follow their definitions (numpy's mean and population
// std, SciPy's argrelmax / argrelmin for the spread), whatever the samples' type, the
// order of the marks, a baseline window cut short by the window's start, a point marked
// twice and a fit trace of two columns; only the event's fit rows change.
TEST(ToolboxEditing, ConfirmedNumbersFollowTheirDefinitions)
{
    auto meanOf = [](const std::vector<double> &v) {
        double s = 0;
        for (double x : v)
            s += x;
        return s / double(v.size());
    };
    auto pstdOf = [&meanOf](const std::vector<double> &v) {
        const double m = meanOf(v);
        double s = 0;
        for (double x : v)
            s += (x - m) * (x - m);
        return std::sqrt(s / double(v.size()));
    };
    auto rowsOf = [](const std::vector<double> &x, qint64 a, qint64 b) {
        return std::vector<double>(x.begin() + a, x.begin() + b + 1);
    };
    auto spreadOf = [&pstdOf](const std::vector<double> &d) {
        std::vector<double> picked{d.back()};
        for (size_t j = 1; j + 1 < d.size(); ++j)
            if ((d[j] > d[j - 1] && d[j] > d[j + 1]) || (d[j] < d[j - 1] && d[j] < d[j + 1]))
                picked.push_back(d[j]);
        return pstdOf(picked);
    };
    const struct {
        const char *name;
        std::vector<int> marks;
        DType dtype;
        bool twoColumns;
    } cases[] = {
        {"two marks", {200, 500}, DType::Float64, false},
        {"four marks", {200, 300, 400, 500}, DType::Float64, false},
        {"right to left", {500, 400, 300, 200}, DType::Float64, false},
        {"baseline cut short", {40, 250, 520}, DType::Float64, false},
        {"a point marked twice", {300, 300, 450}, DType::Float64, false},
        {"float32 samples", {200, 300, 400, 500}, DType::Float32, false},
        {"int16 samples", {60, 210, 480}, DType::Int16, false},
        {"two-column fit", {200, 350, 500}, DType::Float64, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Planted t(16000, true);
        DaraveveVidaZod &w = *t.w;
        nanoporestore::SignalModel &m = *w.signalmodel;
        if (c.dtype != m.rawdata()->dtype())
            m.setRawdata(m.rawdata()->astype(c.dtype));
        if (c.twoColumns) {
            const qint64 n = qint64(m.rawdata()->size());
            std::vector<double> fit;
            for (qint64 k = 0; k < n; ++k) {
                fit.push_back(100.0 + double(k % 5));
                fit.push_back(double(k % 3));
            }
            m.setFitdata(NdArray::fromVector(std::move(fit), {size_t(n), 2}));
        }
        w.updateplot();
        const std::vector<double> x = m.currentrawdata().toDoubleVector();
        std::vector<std::vector<double>> fitBefore;
        const nanoporestore::Window win = m.currentWindow();
        for (std::size_t col = 0; col < m.fitColumnCount(); ++col)
            fitBefore.push_back(m.fitColumn(0, qint64(m.rawdata()->size()), col));
        for (int row : c.marks)
            w.pointdbclicked(row);
        w.generatesteps();
        ASSERT_TRUE(m.currentTable());
        const frame::DataFrame table = *m.currentTable();

        std::vector<qint64> P(c.marks.begin(), c.marks.end());
        std::sort(P.begin(), P.end());
        P.erase(std::unique(P.begin(), P.end()), P.end());
        const size_t n = P.size();
        const std::vector<double> base = rowsOf(x, std::max<qint64>(0, P[0] - 100), P[0]);
        const double b = meanOf(base);
        const std::vector<double> event = rowsOf(x, P[0], P[n - 1]);
        double charge = 0;
        for (double v : event)
            charge += b - v;
        std::vector<std::vector<double>> stretches{event};
        if (c.marks.size() >= 3)
            for (size_t i = 0; i + 1 < n; ++i)
                stretches.push_back(rowsOf(x, P[i], P[i + 1]));
        ASSERT_EQ(table.rows(), qint64(stretches.size()));
        for (size_t r = 0; r < stretches.size(); ++r) {
            SCOPED_TRACE(r);
            const qint64 a = r ? P[r - 1] : P[0], z = r ? P[r] : P[n - 1];
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "Baseline"), b);
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "Baseline_std"), pstdOf(base));
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "Current"), meanOf(stretches[r]));
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "std"), spreadOf(stretches[r]));
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "Time"), double(z - a) / 100000 * 1000);
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "Charge"), r ? -1.0 : charge / 100000);
            EXPECT_DOUBLE_EQ(test::cellOf(table, qint64(r), "InitialTime"), m.timeAt(win.start + P[0]) * 1000);
        }
        // The event's rows hold its level, then each stage's in turn; every other row of
        // every column is as it was.
        for (std::size_t col = 0; col < m.fitColumnCount(); ++col) {
            std::vector<double> expected = fitBefore[col];
            for (size_t r = 0; r < stretches.size(); ++r) {
                const qint64 a = r ? P[r - 1] : P[0], z = r ? P[r] : P[n - 1];
                std::fill(expected.begin() + win.start + a, expected.begin() + win.start + z + 1, meanOf(stretches[r]));
            }
            EXPECT_EQ(m.fitColumn(0, qint64(m.rawdata()->size()), col), expected) << col;
        }
    }
}

TEST(ToolboxEditing, DoubleClickedPointsThenConfirm)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    w.pw->replot();
    const std::vector<double> time = w.signalmodel->currentrawtime();
    const NdArray y = w.signalmodel->currentrawdata();
    // Right to left: the table starts at the earliest point all the same.
    for (int row : {500, 200}) {
        const QPoint at = test::plotPoint(*w.pw, time[size_t(row)], y.at(size_t(row)));
        QTest::mouseDClick(w.pw, Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(w.temppoint.size(), 2u);
    EXPECT_NEAR(w.temppoint[0].second.index, 500, 3);
    EXPECT_NEAR(w.temppoint[1].second.index, 200, 3);
    EXPECT_EQ(w.pw->markedCount(), 2);
    test::typeKey(Qt::Key_Return);
    ASSERT_TRUE(w.signalmodel->currentTable());
    const frame::DataFrame table = *w.signalmodel->currentTable();
    EXPECT_NEAR(test::cellOf(table, 0, "InitialTime"), time[200] * 1000, 0.05);
    EXPECT_TRUE(w.temppoint.empty());
}

TEST(ToolboxEditing, SingleStepModelsTakeTwoPoints)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    w.signalmodel->setFitmode("singleStepOriginal");
    w.updateplot();
    for (int row : {200, 300, 400})
        w.pointdbclicked(row);
    EXPECT_EQ(w.temppoint.size(), 2u);
    EXPECT_TRUE(t.dialogs->showed("In single step model only 2 boundary point needed!"));
    EXPECT_EQ(w.pw->markedCount(), 2);
}

TEST(ToolboxEditing, PointsPickedGoWithThePlotTheyWereMarkedOn)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    w.pointdbclicked(200);
    w.pointdbclicked(500);
    w.actioncontainer["actionplotrawdata"]->trigger();
    EXPECT_TRUE(w.temppoint.empty());
    w.generatesteps();
    EXPECT_TRUE(t.dialogs->showed("only one boundary!"));
    EXPECT_FALSE(w.signalmodel->currentTable());
}

TEST(ToolboxEditing, ClusterColoursAndNoPicksForKmeansResults)
{
    Planted t(16000, true);
    DaraveveVidaZod &w = *t.w;
    // A two-column fit trace: level and cluster label (0, 1, 2 in turn).
    const qint64 n = qint64(w.signalmodel->rawdata()->size());
    std::vector<double> fit;
    for (qint64 k = 0; k < n; ++k) {
        fit.push_back(100.0);
        fit.push_back(double(k % 3));
    }
    w.signalmodel->setFitdata(NdArray::fromVector(std::move(fit), {size_t(n), 2}));
    w.signalmodel->setFitmode("multistepKmeans");
    w.pbt_editermode->click();
    w.updateplot();
    EXPECT_EQ(w.pw->pointGroups().size(), 3u);
    EXPECT_FALSE(w.pw->pickable());
    w.signalmodel->currentsignal().setSignal(
        frame::DataFrame::fromColumns({{frame::Scalar("InitialTime"), frame::ColumnInput(std::vector<double>{20.0})}}));
    w.updateplot();
    EXPECT_EQ(w.pw->pointGroups().size(), 3u);
    EXPECT_TRUE(w.signaltimeline.empty());
    EXPECT_EQ(w.fitplotitem, nullptr);
}

// The two-column fit trace an ADEPT or k-means analysis leaves stays through a cutting
// run: steps confirmed and edited by hand on the cut signals write their levels into its
// rows as into those of a one-column one, and the fit curve shows them (the fit trace and
// the curve kept the analysis's levels, whatever the table and the lines said).
class TwoColumnFitEditing : public ::testing::TestWithParam<const char *> {};

TEST_P(TwoColumnFitEditing, HandEditsReachTheFitTraceAndItsCurve)
{
    Planted t(30000);
    DaraveveVidaZod &w = *t.w;
    analyse(w, GetParam());
    ASSERT_TRUE(test::waitForBatch(w));
    analyse(w, "cutsignal");
    ASSERT_TRUE(test::waitForBatch(w));
    ASSERT_EQ(w.signalmodel->fitmode(), "manual");
    ASSERT_EQ(w.signalmodel->fitColumnCount(), 2u);
    w.pbt_editermode->click();
    w.selectRow(0);
    const nanoporestore::Window win = w.signalmodel->currentWindow();
    auto column = [&](std::size_t c) { return w.signalmodel->fitColumn(win.start, win.stop, c); };
    const std::vector<double> before0 = column(0), before1 = column(1);
    // Boundaries at rows 200, 350 and 500 of the window: the event and two stages.
    test::confirmSteps(w, 0, {200, 350, 500});
    ASSERT_TRUE(w.signalmodel->currentTable());
    auto current = [&](qint64 row) { return test::cellOf(*w.signalmodel->currentTable(), row, "Current"); };
    auto curveAt = [&](int row) { return w.fitplotitem->data()->at(row)->value; };
    ASSERT_TRUE(w.fitplotitem);
    for (std::size_t c : {0u, 1u}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(column(c)[250], current(1));
        EXPECT_EQ(column(c)[450], current(2));
    }
    // Rows outside the event are not touched.
    EXPECT_EQ(column(0)[100], before0[100]);
    EXPECT_EQ(column(1)[100], before1[100]);
    EXPECT_EQ(curveAt(250), current(1));
    // The second stage's line dragged down: the fit and its curve follow.
    ASSERT_EQ(w.signalstepline.size(), 3u);
    w.signalstepline[2]->setPos(55.0);
    EXPECT_EQ(current(2), 55.0);
    EXPECT_EQ(column(0)[450], 55.0);
    EXPECT_EQ(column(1)[450], 55.0);
    EXPECT_EQ(curveAt(450), 55.0);
    EXPECT_EQ(column(0)[20], w.signalmodel->currentrawdata().at(20));
    // Undoing the confirmation brings both columns back as they were.
    w.undoStack.undo();
    EXPECT_FALSE(w.signalmodel->currentTable());
    EXPECT_EQ(column(0), before0);
    EXPECT_EQ(column(1), before1);
}

INSTANTIATE_TEST_SUITE_P(AnalysedThenCut, TwoColumnFitEditing, ::testing::Values("multistepKmeans", "singleStepAdept2"));

// A NaN sample in a stretch makes its level NaN. Its line cannot be drawn there: it reads
// NaN until it is given a number, so dragging another line leaves the level as it is
// (dragging only c0 wrote a level of 0 and I_I0 0 where the table held NaN).
TEST(ToolboxEditing, ALevelThatIsNoNumberStaysSoUntilItsLineIsMoved)
{
    std::vector<float> samples = test::plantedSamples(16000, 5000);
    samples[2250] = std::numeric_limits<float>::quiet_NaN();   // row 450 of the window
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.initdata(test::traceRecord(samples, 100000, {{2000, 2300}}));
    w.pbt_editermode->click();
    auto cell = [&](qint64 row, const char *name) { return test::cellOf(*w.signalmodel->currentTable(), row, name); };
    for (const bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multi-step" : "single-step");
        if (w.signalmodel->currentTable())
            w.undoStack.undo();
        ASSERT_FALSE(w.signalmodel->currentTable());
        // Window rows 200 to 500; the NaN lies at row 450.
        test::confirmSteps(w, 0, multi ? std::vector<int>{200, 400, 500} : std::vector<int>{200, 500});
        const qint64 stage = multi ? 2 : 0;
        ASSERT_TRUE(std::isnan(cell(stage, "Current")));
        const double baseline = cell(0, "Baseline");
        // Only c0 dragged: the NaN level stays, and so do its ratios.
        w.signalstepline[0]->setPos(baseline + 1);
        EXPECT_EQ(cell(0, "Baseline"), baseline + 1);
        EXPECT_TRUE(std::isnan(cell(stage, "Current")));
        EXPECT_TRUE(std::isnan(cell(stage, "I_I0")));
        EXPECT_TRUE(std::isnan(cell(stage, "DeltaI")));
        if (multi) {
            EXPECT_FALSE(std::isnan(cell(1, "Current")));
            // A time line moved: the stage over the NaN keeps its NaN level.
            w.signaltimeline[1]->setPos(w.signaltimeline[1]->value() + 0.0001);
            EXPECT_TRUE(std::isnan(cell(2, "Current")));
            EXPECT_FALSE(std::isnan(cell(1, "Current")));
        }
        // Its own line moved gives it that level.
        w.signalstepline[size_t(multi ? 2 : 1)]->setPos(70.0);
        EXPECT_EQ(cell(stage, "Current"), 70.0);
        EXPECT_DOUBLE_EQ(cell(stage, "I_I0"), 70.0 / (baseline + 1));
    }
}

TEST(ToolboxEditing, FindStepLevelIsTheMeanSpreadOverTurningPoints)
{
    const auto [level, spread] = DaraveveVidaZod::findstep({1, 3, 2, 4, 1});
    EXPECT_DOUBLE_EQ(level, 2.2);
    EXPECT_NEAR(spread, 1.1180339887498949, 1e-12);
    EXPECT_EQ(DaraveveVidaZod::findstep({5, 5, 5}), std::make_pair(5.0, 0.0));
    EXPECT_THROW(DaraveveVidaZod::findstep({}), IndexError);
}

// ---- marks --------------------------------------------------------------------------------------

// Three signals with confirmed multi-step tables.
struct Marked : Planted {
    Marked() : Planted(16000, true)
    {
        for (int s = 0; s < 3; ++s)
            test::confirmSteps(*w, s, {200, 300, 500});
        w->selectRow(0);
    }
    std::vector<double> marks(const char *key) const
    {
        return (*w->signalmodel->at(key).signal())[frame::Scalar("marker")].column()->toDoubles();
    }
};

// The tables of a run without a "marker" column (multistepKmeans) take marks as the
// others do: marking one adds the column, NaN in the rows not marked, as pandas' setting
// with enlargement does; marking used to fail with "'marker'" and mark nothing.
TEST(ToolboxMarks, TablesWithoutAMarkerColumnTakeMarks)
{
    Planted t(30000, true);
    DaraveveVidaZod &w = *t.w;
    analyse(w, "multistepKmeans");
    ASSERT_TRUE(test::waitForBatch(w));
    ASSERT_GE(w.signalmodel->size(), 3);
    const QStringList keys = w.signalmodel->datalist();
    for (const QString &key : keys)
        ASSERT_FALSE(w.signalmodel->at(key).signal()->contains(frame::Scalar("marker")));
    t.dialogs->clear();
    auto marks = [&](const QString &key) {
        const frame::DataFrame table = *w.signalmodel->at(key).signal();
        EXPECT_EQ(table.columns().at(table.cols() - 1).str(), "marker");
        return table[frame::Scalar("marker")].column()->toDoubles();
    };
    w.selectRow(0);
    const qint64 columns = w.signalmodel->currentTable()->cols();
    w.tableView->selectRow(0);
    w.marksignal();
    EXPECT_TRUE(t.dialogs->boxes.empty());
    EXPECT_EQ(w.signalmodel->currentTable()->cols(), columns + 1);
    EXPECT_EQ(marks(keys[0]), std::vector<double>({1}));
    EXPECT_EQ(w.tbmodel->data(w.tbmodel->index(0, 0), Qt::BackgroundRole).value<QColor>(), nanoporestore::highlightColor());
    // A query marks every table, those without the column as well.
    w.markByQuery("Time > 0");
    EXPECT_EQ(marks(keys[1]), std::vector<double>({1}));
    EXPECT_EQ(marks(keys[2]), std::vector<double>({1}));
    // The marked signals are the ones the raw-data export takes.
    test::TempDir dir;
    const nanoporestore::WriteReport report = w.signalmodel->exportRawdata(
        Record{{"datasource", List{Value(1)}}, {"savetype", "m"}, {"folder", dir.path()}, {"filename", ""},
               {"sel", "radioButton_s3"}, {"suffix", ".npy"}});
    EXPECT_EQ(report.written.size(), keys.size());
    // Saved and opened again with their marks.
    ASSERT_TRUE(w.signalmodel->savemodelv2(dir.file("marked.vlmmd")));
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(dir.file("marked.vlmmd"));
    ASSERT_TRUE(read.model) << read.message.toStdString();
    for (const QString &key : keys)
        EXPECT_TRUE(read.model->at(key).signal()->equals(*w.signalmodel->at(key).signal())) << key.toStdString();
    w.unmarksignal();
    EXPECT_EQ(marks(keys[0]), std::vector<double>({0}));
}

TEST(ToolboxMarks, SelectedRowsByHandAndClearingThem)
{
    Marked t;
    DaraveveVidaZod &w = *t.w;
    w.marksignal();   // nothing selected: nothing marked
    EXPECT_EQ(t.marks("signal0"), std::vector<double>({0, 0, 0}));
    w.tableView->selectRow(1);
    w.marksignal();
    EXPECT_EQ(t.marks("signal0"), std::vector<double>({0, 1, 0}));
    // The marked row is tinted.
    EXPECT_EQ(w.tbmodel->data(w.tbmodel->index(1, 0), Qt::BackgroundRole).value<QColor>(),
              nanoporestore::highlightColor());
    w.tableView->selectRow(2);
    w.unmarksignal();
    EXPECT_EQ(t.marks("signal0"), std::vector<double>({0, 0, 0}));
}

// "UnMark Signal" and "Unmark" clear marks that cannot be brought back, so they ask first
// (Yes / No) when there is a mark to clear: No keeps every mark. They cleared them at once.
TEST(ToolboxMarks, UnmarkingAsksFirstWhenThereAreMarks)
{
    Marked t;
    DaraveveVidaZod &w = *t.w;
    // Nothing marked: nothing is asked.
    w.unmarksignal();
    w.actioncontainer["actionunmarksig"]->trigger();
    EXPECT_TRUE(t.dialogs->questions.empty());
    w.markByQuery("stageindex >= 0");
    const std::vector<double> marked{0, 1, 1};
    struct Case {
        const char *action;   // nullptr: "UnMark Signal" of the result table's menu
        QString title;
        std::vector<double> signal0, signal1;   // after Yes
    };
    for (const Case &c : {Case{nullptr, "UnMark Signal", {0, 0, 0}, marked}, Case{"actionunmarksig", "Unmark", {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.title.toStdString());
        w.markByQuery("stageindex >= 0");
        t.dialogs->questions.clear();
        for (const bool yes : {false, true}) {
            t.dialogs->answers.push_back(yes);
            if (c.action)
                w.actioncontainer[c.action]->trigger();
            else
                w.unmarksignal();
            ASSERT_EQ(t.dialogs->questions.size(), yes ? 2u : 1u);
            EXPECT_EQ(t.dialogs->questions.back().title, c.title);
            EXPECT_EQ(t.marks("signal0"), yes ? c.signal0 : marked);
            EXPECT_EQ(t.marks("signal1"), yes ? c.signal1 : marked);
        }
    }
}

// A table whose row labels repeat (as a table of an older model file may) has the rows
// the query matches marked, not the first row of each matching label.
TEST(ToolboxMarks, AQueryMarksTheMatchingRowsWhereLabelsRepeat)
{
    Marked t;
    DaraveveVidaZod &w = *t.w;
    struct Case {
        std::vector<std::int64_t> labels;
        QString query;
        std::vector<double> marks;
    };
    // Row 0 is the whole signal; rows 1 and 2 are its stages 0 and 1.
    for (const Case &c : {Case{{0, 0, 1}, "stageindex == 0", {0, 1, 0}}, Case{{1, 1, 0}, "stageindex >= 0", {0, 1, 1}},
                          Case{{5, 5, 5}, "stageindex >= 0", {0, 1, 1}}, Case{{3, 3, 2}, "Time > 0 and stageindex == 0", {0, 1, 0}}}) {
        SCOPED_TRACE(c.query.toStdString());
        nanoporestore::SignalArray s = w.signalmodel->at("signal0");
        frame::DataFrame table = s.signal()->copy();
        table.set(frame::Scalar("marker"), frame::ColumnInput(0.0));
        table.setIndex(frame::Index(frame::Column::int64(std::vector<std::int64_t>(c.labels))));
        s.setSignal(table);
        w.markByQuery(c.query);
        EXPECT_EQ(t.marks("signal0"), c.marks);
    }
}

TEST(ToolboxMarks, AQueryMarksEveryTableAndABadOneNone)
{
    Marked t;
    DaraveveVidaZod &w = *t.w;
    test::answerDialog<nptbdialog::DataLookupdailog>([](nptbdialog::DataLookupdailog &d) {
        EXPECT_EQ(d.windowTitle(), "Data Query");
        d.lineEdit->setText("stageindex == 1");
    });
    w.actioncontainer["actionquerymarksig"]->trigger();
    for (const char *key : {"signal0", "signal1", "signal2"})
        EXPECT_EQ(t.marks(key), std::vector<double>({0, 0, 1})) << key;
    // The dialog returns a text the grammar does not read as it stands; the query then
    // ends in an alert with the parser's words and marks nothing.
    t.dialogs->boxes.clear();
    test::answerDialog<nptbdialog::DataLookupdailog>(
        [&](nptbdialog::DataLookupdailog &d) { d.lineEdit->setText("stageindex == "); });
    w.actioncontainer["actionquerymarksig"]->trigger();
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_TRUE(t.dialogs->boxes[0].text.contains("position")) << t.dialogs->boxes[0].text.toStdString();
    EXPECT_EQ(t.marks("signal0"), std::vector<double>({0, 0, 1}));
    // A condition one table refuses marks nothing, not even in the tables before it.
    frame::DataFrame first = *w.signalmodel->at("signal0").signal();
    first.set(frame::Scalar("extra"), frame::ColumnInput(1.0));
    EXPECT_THROW(w.markByQuery("extra > 0"), ValueError);
    EXPECT_EQ(t.marks("signal0"), std::vector<double>({0, 0, 1}));
    EXPECT_EQ(t.marks("signal1"), std::vector<double>({0, 0, 1}));
    w.actioncontainer["actionunmarksig"]->trigger();
    for (const char *key : {"signal0", "signal1", "signal2"})
        EXPECT_EQ(t.marks(key), std::vector<double>({0, 0, 0})) << key;
}

// The query dialog's menus put their entry in at the cursor, over a selection; the
// completer offers the functions that hold the typed text; Return accepts; OK on an empty
// line gives the empty text and Cancel nothing.
TEST(ToolboxMarks, TheQueryDialogsMenusCompleterAndAnswers)
{
    nptbdialog::DataLookupdailog d(nullptr, "Data Query");
    EXPECT_EQ(d.windowTitle(), "Data Query");
    EXPECT_EQ(d.lineEdit->objectName(), "querylineEdit");
    auto choose = [](QMenu *menu, const char *name) {
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(name)) {
                a->trigger();
                return true;
            }
        return false;
    };
    struct Case {
        const char *line;
        int cursor, selected;   // the selection from the cursor on
        QMenu *nptbdialog::DataLookupdailog::*menu;
        const char *entry, *after;
    };
    const Case cases[] = {
        {"Current>0", 0, 0, &nptbdialog::DataLookupdailog::funmenu, "log10", "log10()Current>0"},
        {"Current>0", 0, 7, &nptbdialog::DataLookupdailog::funmenu, "log10", "log10()>0"},
        {"Time", 4, 0, &nptbdialog::DataLookupdailog::opmenu, " /", "Time /"},
        {"", 0, 0, &nptbdialog::DataLookupdailog::varmenu, "stageCount", "stageCount"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after);
        d.lineEdit->setText(c.line);
        d.lineEdit->setCursorPosition(c.cursor);
        if (c.selected)
            d.lineEdit->setSelection(c.cursor, c.selected);
        EXPECT_TRUE(choose(d.*c.menu, c.entry));
        EXPECT_EQ(d.lineEdit->text(), c.after);
    }
    EXPECT_EQ(d.lineEdit->cursorPosition(), 10);
    EXPECT_EQ(d.funmenu->actions().size(), 19);
    EXPECT_EQ(d.opmenu->actions().size(), 19);
    EXPECT_EQ(d.varmenu->actions().size(), 10);
    const auto offered = [&](const QString &typed) {
        d.linecompleter->setCompletionPrefix(typed);
        QStringList out;
        for (int r = 0; d.linecompleter->setCurrentRow(r); ++r)
            out << d.linecompleter->currentCompletion();
        return out;
    };
    EXPECT_EQ(offered("co"), (QStringList{"cos", "cosh", "arccos", "arccosh"}));
    EXPECT_EQ(offered("tan"), (QStringList{"tanh", "arctan", "arctanh", "arctan2"}));
    EXPECT_TRUE(offered("Cos").isEmpty());
    // Return in the line accepts with the text as it stands, unparsed.
    QTimer::singleShot(0, [&] {
        d.lineEdit->setText("Time >");
        QTest::keyClick(d.lineEdit, Qt::Key_Return);
    });
    EXPECT_EQ(d.getValue(), std::optional<QString>("Time >"));
    for (const bool ok : {true, false}) {
        QTimer::singleShot(0, [&] {
            d.lineEdit->clear();
            QTest::mouseClick(d.buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        EXPECT_EQ(d.getValue(), ok ? std::optional<QString>(QString()) : std::nullopt);
    }
}

// Return on a function the completer offers puts it in and leaves the dialog open, so the
// expression can be finished; Return in the line then accepts it. Return went on to the
// line and accepted the dialog at once, running the bare name as the query.
TEST(ToolboxMarks, ReturnOnACompletionPutsItInWithoutClosingTheQuery)
{
    nptbdialog::DataLookupdailog d(nullptr, "Data Query");
    bool openAfterCompletion = false;
    QString lineAfterCompletion;
    QTimer::singleShot(0, [&] {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.lineEdit->setFocus();
        QTest::keyClicks(d.lineEdit, "co");
        QWidget *offered = d.linecompleter->popup();
        ASSERT_TRUE(offered->isVisible());
        QTest::keyClick(offered, Qt::Key_Down);
        QTest::keyClick(offered, Qt::Key_Return);
        QCoreApplication::processEvents();
        openAfterCompletion = d.isVisible();
        lineAfterCompletion = d.lineEdit->text();
        if (!d.isVisible())
            return;
        QTest::keyClicks(d.lineEdit, "(Current) > 0");
        QTest::keyClick(d.lineEdit, Qt::Key_Return);
    });
    EXPECT_EQ(d.getValue(), std::optional<QString>("cos(Current) > 0"));
    EXPECT_TRUE(openAfterCompletion);
    EXPECT_EQ(lineAfterCompletion, "cos");
}

// Every entry of the query dialog's menus shows its text, the "&" of the operators
// included (a menu reads a lone "&" as a shortcut mark and showed an empty row), and
// choosing it puts in that text.
TEST(ToolboxMarks, EveryQueryMenuEntryShowsWhatItPutsIn)
{
    nptbdialog::DataLookupdailog d(nullptr, "Data Query");
    for (QMenu *menu : {d.funmenu, d.opmenu, d.varmenu}) {
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage shown = menu->grab().toImage();
        const QRgb background = shown.pixel(shown.width() / 2, 1);
        for (QAction *a : menu->actions()) {
            SCOPED_TRACE(a->objectName().toStdString());
            // The row inside the menu's frame.
            const QRect row = menu->actionGeometry(a).adjusted(4, 1, -4, -1).intersected(shown.rect());
            int inked = 0;
            for (int y = row.top(); y <= row.bottom(); ++y)
                for (int x = row.left(); x <= row.right(); ++x)
                    inked += qGray(shown.pixel(x, y)) < qGray(background) - 60;
            EXPECT_GT(inked, 3);
            d.lineEdit->clear();
            a->trigger();
            const QString entry = a->objectName();
            EXPECT_EQ(d.lineEdit->text(), menu == d.funmenu ? entry + QStringLiteral("()") : entry);
            EXPECT_EQ(a->toolTip(), d.lineEdit->text());
        }
        menu->hide();
    }
}

} // namespace
} // namespace velmora
