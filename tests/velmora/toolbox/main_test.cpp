// The toolbox from the main window: opened from a Data item's window (its cursor range,
// or the events its "manual" model cuts) and from the menu, at most five at a time, and
// its result table handed back to the project.
#include "../app/apptest.h"
#include "../extraction/extractionfixture.h"
#include "../extraction/mainroad.h"
#include "toolboxfixture.h"
#include "../signalwindow/signalwin.h"

#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace velmora {
namespace {

DaraveveVidaZod *toolboxAt(const test::Window &w, int i)
{
    QList<QPointer<QWidget>> open = w->nptbContain.values();
    return i < open.size() ? qobject_cast<DaraveveVidaZod *>(open[i].data()) : nullptr;
}

TEST(ToolboxFromTheMainWindow, ACursorRangeOpensAToolboxWhoseResultComesBackAsATable)
{
    test::Window w;
    test::TempDir dir;
    int events = 0;
    const test::OpenedRecording rec = test::openRecording(w, dir, test::plantedTrace(200000, 5000, &events));
    ASSERT_NE(rec.window, nullptr);
    QAction *handOff = rec.window->actioncontainer["actiontomanul"];
    ASSERT_TRUE(handOff->isEnabled());
    rec.window->cv1->setPos(0.0);
    rec.window->cv2->setPos(0.1);
    handOff->trigger();
    ASSERT_EQ(w->nptbContain.size(), 1);
    DaraveveVidaZod *toolbox = toolboxAt(w, 0);
    ASSERT_NE(toolbox, nullptr);
    auto recorded = std::make_unique<test::RecordingDialogs>();
    test::RecordingDialogs *dialogs = recorded.get();
    toolbox->setDialogs(std::move(recorded));
    EXPECT_TRUE(toolbox->isVisible());
    EXPECT_EQ(toolbox->parent(), nullptr);
    EXPECT_EQ(toolbox->info->at("rootitem").toString(), "Folder1");
    EXPECT_EQ(toolbox->signalmodel->size(), 0);
    EXPECT_EQ(toolbox->windowTitle(), "Daraveve Vidazod    " + rec.item + "_sweep0_Current");
    // Cut by hand, confirm the steps of the signal, hand the table to the project.
    toolbox->actioncontainer["actionManualAdd"]->trigger();
    toolbox->lr->setRegion(0.019, 0.024);
    toolbox->actioncontainer["actionaddsignal"]->trigger();
    toolbox->actioncontainer["actionManualAdd"]->trigger();
    ASSERT_EQ(toolbox->signalmodel->size(), 1);
    toolbox->pointdbclicked(200);
    toolbox->pointdbclicked(500);
    toolbox->generatesteps();
    const QStringList before = test::items(*w, "Folder1", "Table");
    test::answerDialog<nptbdialog::ExportTableDialog>(nullptr);
    toolbox->actioncontainer["actionResult"]->trigger();
    QStringList added = test::items(*w, "Folder1", "Table");
    for (const QString &name : before)
        added.removeOne(name);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added[0].startsWith(rec.item + "_sweep0_Current_")) << added[0].toStdString();
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(dialogs->boxes.empty());
    // Closing the toolbox frees its place.
    toolbox->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->nptbContain.size(), 0);
}

// The toolbox takes the record handed over as it stands (its own copy: the record stays
// with the window that sent it), long or short, and one it cannot take is refused as
// before with no toolbox left open.
TEST(ToolboxFromTheMainWindow, TheToolboxTakesTheRecordAsHandedOver)
{
    test::Window w;
    for (const int n : {3000, 1200000}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<qint64, qint64>> spans;
        const std::vector<float> samples = test::plantedSamples(n, 1000, &spans);
        const Record record = test::traceRecord(samples, 100000, spans);
        w->nanoporeanalysis(record, Record{{"rootitem", "Folder1"}});
        ASSERT_EQ(w->nptbContain.size(), 1);
        DaraveveVidaZod *toolbox = toolboxAt(w, 0);
        ASSERT_NE(toolbox, nullptr);
        const nanoporestore::SignalModel &m = *toolbox->signalmodel;
        ASSERT_TRUE(m.rawdata());
        EXPECT_EQ(m.rawdata()->toDoubleVector(), std::vector<double>(samples.begin(), samples.end()));
        EXPECT_EQ(record.at("rawdata").toArray(), std::vector<double>(samples.begin(), samples.end()));
        EXPECT_EQ(m.fs(), std::optional<double>(100000));
        EXPECT_EQ(m.unit, "pA");
        EXPECT_EQ(m.size(), qsizetype(spans.size()));
        EXPECT_EQ(m.attrinfo.value("comments").asString(), "a.tdms_Sweep1_Ch1_Range0.000-1.000 s");
        EXPECT_EQ(toolbox->windowTitle(), "Daraveve Vidazod    trace1");
        toolbox->setDialogs(std::make_unique<test::RecordingDialogs>());
        EXPECT_TRUE(toolbox->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(w->nptbContain.size(), 0);
    }
    Record bad = test::traceRecord(std::vector<float>(100, 1.f), 1000);
    bad.insert("rawdata", Value("not samples"));
    EXPECT_THROW(w->nanoporeanalysis(bad, Record{{"rootitem", "Folder1"}}), TypeError);
    EXPECT_EQ(w->nptbContain.size(), 0);
}

// A closed toolbox lets go of all it held: the window, its signal model (the trace and
// its fit), the figure windows it opened, its console's names and its undo steps.
TEST(ToolboxFromTheMainWindow, ClosingAToolboxFreesItsModelAndItsFigures)
{
    test::Window w;
    std::vector<std::pair<qint64, qint64>> spans;
    const std::vector<float> samples = test::plantedSamples(40000, 5000, &spans);
    w->nanoporeanalysis(test::traceRecord(samples, 100000, spans), Record{{"rootitem", "Folder1"}});
    ASSERT_EQ(w->nptbContain.size(), 1);
    const QPointer<DaraveveVidaZod> toolbox = toolboxAt(w, 0);
    ASSERT_NE(toolbox, nullptr);
    toolbox->setDialogs(std::make_unique<test::RecordingDialogs>());   // closing asks: yes
    const std::weak_ptr<nanoporestore::SignalModel> model = toolbox->signalmodel;
    toolbox->actioncontainer["actionHistFig"]->trigger();
    ASSERT_EQ(toolbox->linecontainer.size(), 1);
    const QPointer<QWidget> figure = toolbox->linecontainer.values().front();
    ASSERT_NE(figure, nullptr);
    toolbox->actioncontainer["actionShowIPY"]->trigger();
    ASSERT_FALSE(toolbox->ipythonqt.isNull());
    test::confirmSteps(*toolbox, 1, {200, 300, 500});
    EXPECT_EQ(toolbox->undoStack.count(), 1);
    EXPECT_TRUE(toolbox->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->nptbContain.size(), 0);
    EXPECT_TRUE(toolbox.isNull());
    EXPECT_TRUE(figure.isNull());
    EXPECT_TRUE(model.expired());
}

TEST(ToolboxFromTheMainWindow, TheManualModelSendsTheCutEvents)
{
    test::Window w;
    test::TempDir dir;
    int events = 0;
    const test::OpenedRecording rec = test::openRecording(w, dir, test::plantedTrace(200000, 5000, &events));
    ASSERT_NE(rec.window, nullptr);
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "manual");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
        d.radioButton_fulltrace->setChecked(true);
    });
    rec.window->actioncontainer["actionnanoporeanalysis"]->trigger();
    ASSERT_TRUE(test::waitFor([&] { return w->nptbContain.size() == 1; }));
    DaraveveVidaZod *toolbox = toolboxAt(w, 0);
    ASSERT_NE(toolbox, nullptr);
    EXPECT_EQ(toolbox->signalmodel->size(), events);
    EXPECT_EQ(toolbox->windowTitle(), "Daraveve Vidazod    " + rec.item);
}

TEST(ToolboxFromTheMainWindow, AtMostFiveAtATime)
{
    test::Window w;
    QAction *open = nullptr;
    for (QAction *a : w->window()->findChildren<QAction *>())
        if (a->objectName() == "actiondaravevevidazod")
            open = a;
    ASSERT_NE(open, nullptr);
    for (int i = 0; i < 5; ++i)
        open->trigger();
    EXPECT_EQ(w->nptbContain.size(), 5);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    open->trigger();
    EXPECT_EQ(w->nptbContain.size(), 5);
    EXPECT_TRUE(w.dialogs->showed("Alert", "Only no more than 5 instance of nanopore toolbox is supported"));
    // An empty toolbox is tied to the item selected in the item table.
    DaraveveVidaZod *first = toolboxAt(w, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->info->at("itemname"), Value(-1));
    EXPECT_FALSE(first->signalmodel);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->nptbContain.size(), 4);
    open->trigger();
    EXPECT_EQ(w->nptbContain.size(), 5);
}

TEST(ToolboxFromTheMainWindow, ClosingTheProgramAsksEveryToolboxWithUnsavedWorkFirst)
{
    struct Case {
        const char *what;
        bool changed;                   // the second toolbox's steps were confirmed
        bool toolboxAnswer;             // its answer to the close question
        bool projectUnsaved;
        QMessageBox::StandardButton projectAnswer;
        bool closes;
        size_t projectBoxes;
    };
    const Case cases[] = {
        {"nothing changed", false, true, false, QMessageBox::Ok, true, 0},
        {"changed, No", true, false, true, QMessageBox::Ok, false, 0},
        {"changed, Yes", true, true, false, QMessageBox::Ok, true, 0},
        {"changed, Yes, unsaved project, Ok", true, true, true, QMessageBox::Ok, true, 1},
        {"changed, Yes, unsaved project, No", true, true, true, QMessageBox::No, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::Window w;
        w->unsaved = c.projectUnsaved;
        w.dialogs->buttons.push_back(c.projectAnswer);
        w->window()->show();
        std::vector<std::pair<qint64, qint64>> events;
        const std::vector<float> samples = test::plantedSamples(16000, 4000, &events);
        std::vector<test::RecordingDialogs *> asked;
        for (int i = 0; i < 2; ++i) {
            w->nanoporeanalysis(test::traceRecord(samples, 10000, events),
                                Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
            ASSERT_EQ(w->nptbContain.size(), i + 1);
        }
        std::vector<DaraveveVidaZod *> toolboxes{toolboxAt(w, 0), toolboxAt(w, 1)};
        for (DaraveveVidaZod *t : toolboxes) {
            ASSERT_NE(t, nullptr);
            auto recorded = std::make_unique<test::RecordingDialogs>();
            asked.push_back(recorded.get());
            t->setDialogs(std::move(recorded));
        }
        if (c.changed)
            test::confirmSteps(*toolboxes[1], 0, {200, 500});
        asked[1]->answers = {c.toolboxAnswer};
        EXPECT_EQ(w->window()->close(), c.closes);
        // Only the toolbox with changes is asked, with its own close question.
        EXPECT_TRUE(asked[0]->questions.empty());
        ASSERT_EQ(asked[1]->questions.size(), c.changed ? 1u : 0u);
        if (c.changed) {
            EXPECT_EQ(asked[1]->questions[0].title, "Close");
            EXPECT_TRUE(asked[1]->questions[0].text.startsWith("The model has changed since it was last saved or loaded."));
        }
        // The project's question follows the toolbox's Yes.
        EXPECT_EQ(w.dialogs->boxes().size(), c.projectBoxes);
        // A close that goes through ends the program with status 1.
        EXPECT_EQ(w.exits, c.closes ? std::vector<int>{1} : std::vector<int>{});
        // Kept open, the program keeps both toolboxes and their work.
        if (!c.closes) {
            EXPECT_TRUE(w->window()->isVisible());
            EXPECT_EQ(w->nptbContain.size(), 2);
            EXPECT_TRUE(toolboxes[0]->isVisible() && toolboxes[1]->isVisible());
            EXPECT_TRUE(toolboxes[1]->modelChanged());
        }
    }
}

// A toolbox whose run still goes on asks before the program closes, though its model
// has not changed yet: the run went with the program without a word.
TEST(ToolboxFromTheMainWindow, ClosingTheProgramAsksAToolboxWhoseRunGoesOn)
{
    test::Window w;
    w->window()->show();
    w->nanoporeanalysis(test::traceRecord(test::plantedSamples(3000000, 5000), 100000),
                        Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
    DaraveveVidaZod *t = toolboxAt(w, 0);
    ASSERT_NE(t, nullptr);
    auto recorded = std::make_unique<test::RecordingDialogs>();
    test::RecordingDialogs *asked = recorded.get();
    t->setDialogs(std::move(recorded));
    test::answerParamDialog([&](ParamInput &d) {
        test::chooseModel(d, "singleStepOriginal");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    t->actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_TRUE(t->batchRunning());
    ASSERT_FALSE(t->modelChanged());
    asked->answers = {false};
    EXPECT_FALSE(w->window()->close());
    ASSERT_EQ(asked->questions.size(), 1u);
    EXPECT_EQ(asked->questions[0].title, "Close");
    EXPECT_TRUE(w.exits.empty());
    EXPECT_EQ(w->nptbContain.size(), 1);
    ASSERT_TRUE(test::waitForBatch(*t));
    EXPECT_GT(t->signalmodel->size(), 0);
}

// A folder deleted while a toolbox opened from it works, and made again under its name
// (a folder made under a stored name), is another folder: the toolbox's result
// goes to the folder on view, as for a folder deleted and not made again, and a box says
// so; it went into the new folder of the old name without a word.
TEST(ToolboxFromTheMainWindow, AResultWhoseFolderWasDeletedAndMadeAgainIsSaidWhereItWent)
{
    for (const bool madeAgain : {true, false}) {
        SCOPED_TRACE(madeAgain);
        test::Window w;
        ASSERT_EQ(w->vlmmodel->addfolder().second, "Folder2");
        std::vector<std::pair<qint64, qint64>> spans;
        const std::vector<float> samples = test::plantedSamples(16000, 4000, &spans);
        w->nanoporeanalysis(test::traceRecord(samples, 10000, spans),
                            Record{{"rootitem", "Folder2"}, {"childitem", "Data"}, {"itemname", "Data1"}});
        DaraveveVidaZod *toolbox = toolboxAt(w, 0);
        ASSERT_NE(toolbox, nullptr);
        toolbox->setDialogs(std::make_unique<test::RecordingDialogs>());
        w->vlmmodel->deletefolder("Folder2");
        if (madeAgain)
            w->addloadfolder("Folder2");   // a folder made under a stored name
        w->vlmmodel->updateviewfolder(Record{{"rootitem", "Folder1"}, {"childitem", "Data"}});
        w.dialogs->clear();
        auto book = std::make_shared<VlmTbModel>();
        book->insert("result", VlmArray(frame::FrameInput(std::vector<double>{1, 2, 3})));
        emit toolbox->applytable(book, "run_101010", *toolbox->info);
        EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"run_101010"});
        if (madeAgain) {
            EXPECT_TRUE(test::items(*w, "Folder2", "Table").isEmpty());
        }
        const auto boxes = w.dialogs->boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Notice");
        EXPECT_EQ(boxes[0].text,
                  madeAgain ? QString("The folder Folder2 the result came from was deleted while the work went on; the folder "
                                      "Folder2 now open is another one. The result run_101010 was stored in the Table group "
                                      "of the folder Folder1.")
                            : QString("The folder Folder2 is gone: the result run_101010 was stored in the Table group of "
                                      "the folder Folder1."));
    }
}

// A sitting whose language and theme are switched while the trace's window and its
// toolbox are open: the language and the theme switched once the trace's window is
// open, the trace median-filtered and a stretch of it dropped there, the cursor range
// handed to a toolbox and analysed, the language and theme switched back before the
// table is handed to the project and the project saved and opened again. The samples
// and the event table are those of the same sitting without a switch.
struct Sitting {
    std::vector<double> samples;
    VlmArray result;
};

Sitting conditionAndAnalyse(bool switchMidway)
{
    test::Window w;
    test::TempDir dir;
    Sitting out;
    const test::OpenedRecording rec = test::openRecording(w, dir, test::plantedTrace(60000, 5000));
    if (!rec.window)
        return out;
    SampleRecordViewer *v = rec.window;
    auto ok = [](QDialogButtonBox *box) { QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton); };
    QList<QAction *> themes = w->menuContainer.value(QStringLiteral("menuAppearance"))->actions();
    if (switchMidway) {
        w->actionContainer.value("actionChinese")->trigger();
        themes.at(2)->trigger();
        test::settle();
    }
    v->actioncontainer["actiondenoise"]->trigger();
    auto *denoise = qobject_cast<Denoise *>(v->signaltools->dialog());
    EXPECT_TRUE(denoise);
    if (!denoise)
        return out;
    denoise->comboBox_method->setCurrentText("medfilt");
    denoise->spinBox_kernelsize->setValue(5);
    denoise->radioButton_2->setChecked(true);
    ok(denoise->buttonBox);
    v->signaltools->waitForTool();
    const double fs = v->model->fs();
    v->actioncontainer["actiondropdata"]->trigger();
    v->signaltools->dropDialog()->pushButton->click();
    v->signaltools->setDeleteRegion(0, 500 / fs, 1500 / fs);
    ok(v->signaltools->dropDialog()->buttonBox);
    v->cv1->setPos(0.0);
    v->cv2->setPos(59000 / fs);
    v->actioncontainer["actiontomanul"]->trigger();
    EXPECT_EQ(w->nptbContain.size(), 1);
    DaraveveVidaZod *toolbox = toolboxAt(w, 0);
    if (!toolbox)
        return out;
    toolbox->setDialogs(std::make_unique<test::RecordingDialogs>());
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "singleStepOriginal");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    toolbox->actioncontainer["actionSigExtraction"]->trigger();
    EXPECT_TRUE(test::waitForBatch(*toolbox));
    if (switchMidway) {
        w->actionContainer.value("actionEnglish")->trigger();
        themes.at(0)->trigger();
        test::settle();
    }
    test::answerDialog<nptbdialog::ExportTableDialog>(nullptr);
    toolbox->actioncontainer["actionResult"]->trigger();
    const QString table = test::items(*w, "Folder1", "Table").value(0);
    EXPECT_FALSE(table.isEmpty());
    if (table.isEmpty())
        return out;
    w.dialogs->files.push_back(dir.file("sitting.vlm"));
    EXPECT_TRUE(w->saveproject());
    test::Window again;
    again->loadproject(dir.file("sitting.vlm"));
    EXPECT_TRUE(again.dialogs->boxes().empty());
    const auto data = std::dynamic_pointer_cast<VlmSamData>(again->vlmmodel->project.at("Folder1").Data.at(rec.item));
    out.samples = (*data)[data->sweeps().value(0)]["Current"].data().toDoubleVector();
    out.result = again->vlmmodel->project.at("Folder1").Table.at(table)->at("result").deepcopy();
    EXPECT_TRUE(w->vlmmodel->project.at("Folder1").Table.at(table)->at("result").data().equals(out.result.data()));
    return out;
}

TEST(ToolboxFromTheMainWindow, ALanguageAndThemeSwitchMidwayLeaveTheTraceAndItsEventsAsTheyWere)
{
    const Sitting plain = conditionAndAnalyse(false);
    const Sitting switched = conditionAndAnalyse(true);
    ASSERT_EQ(plain.samples.size(), 59000u);
    ASSERT_GT(plain.result.rowcount(), 0);
    EXPECT_EQ(switched.samples, plain.samples);
    EXPECT_TRUE(switched.result.data().equals(plain.result.data()));
    EXPECT_TRUE(switched.result.htinfo().equals(plain.result.htinfo()));
    for (qint64 r = 0; r < plain.result.rowcount(); ++r)
        EXPECT_NEAR(test::cell(plain.result, r, "DeltaI"), 40.0, 1.0) << r;
}

// A scientist's sitting through the toolbox: the trace conditioned in its window (scaled
// by an expression), its cursor range handed to a toolbox, its events analysed there and
// the result table handed to the project; the toolbox's work saved as a model file, the
// toolbox closed, the file loaded into an empty toolbox from the menu and its table handed
// again; the project saved and opened again. Each table holds the events of the
// conditioned trace, the same in every hand-off and after the reopening.
TEST(ToolboxFromTheMainWindow, AConditionedTraceAnalysedSavedAndReloadedHandsTheSameTableBack)
{
    test::Window w;
    test::TempDir dir;
    int events = 0;
    const test::OpenedRecording rec = test::openRecording(w, dir, test::plantedTrace(200000, 5000, &events));
    ASSERT_NE(rec.window, nullptr);
    SampleRecordViewer *v = rec.window;
    test::whenModal([](QDialog *d) {
        auto *eval = static_cast<DataEvalDia *>(d);
        eval->lineEdit_expr->setText("Current * 2");
        eval->radioButton_fulltrace->setChecked(true);
        QTest::mouseClick(eval->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    v->actioncontainer["actioneval"]->trigger();
    v->signaltransfer->waitForRun();
    v->cv1->setPos(0.0);
    v->cv2->setPos(200000 / v->model->fs());
    v->actioncontainer["actiontomanul"]->trigger();
    ASSERT_EQ(w->nptbContain.size(), 1);
    DaraveveVidaZod *first = toolboxAt(w, 0);
    ASSERT_NE(first, nullptr);
    auto recorded = std::make_unique<test::RecordingDialogs>();
    test::RecordingDialogs *dialogs = recorded.get();
    first->setDialogs(std::move(recorded));
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "singleStepOriginal");
        d.doubleSpinBox_baseline->setValue(240);
        d.doubleSpinBox_Threhold->setValue(200);
        d.doubleSpinBox_fluctuation->setValue(10);
    });
    first->actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_TRUE(test::waitForBatch(*first));
    auto handOff = [&](DaraveveVidaZod &toolbox) {
        const QStringList before = test::items(*w, "Folder1", "Table");
        test::answerDialog<nptbdialog::ExportTableDialog>(nullptr);
        toolbox.actioncontainer["actionResult"]->trigger();
        QStringList added = test::items(*w, "Folder1", "Table");
        for (const QString &name : before)
            added.removeOne(name);
        EXPECT_EQ(added.size(), 1);
        return added.value(0);
    };
    const QString analysed = handOff(*first);
    ASSERT_FALSE(analysed.isEmpty());
    dialogs->files.push_back(dir.file("events.vlmmd"));
    first->actioncontainer["actionsavemodel"]->trigger();
    EXPECT_TRUE(dialogs->showed("Model save finished!"));
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w->nptbContain.size(), 0);

    w->openmanualsignalanalysiswidgetV2();
    ASSERT_EQ(w->nptbContain.size(), 1);
    DaraveveVidaZod *second = toolboxAt(w, 0);
    auto secondRecorded = std::make_unique<test::RecordingDialogs>();
    test::RecordingDialogs *secondDialogs = secondRecorded.get();
    second->setDialogs(std::move(secondRecorded));
    secondDialogs->files.push_back(dir.file("events.vlmmd"));
    second->actioncontainer["actionloadmodel"]->trigger();
    EXPECT_TRUE(secondDialogs->showed("Model Load succeed!"));
    const QString reloaded = handOff(*second);
    ASSERT_FALSE(reloaded.isEmpty());

    auto sheet = [](test::Window &win, const QString &name) -> const VlmArray & {
        return win->vlmmodel->project.at("Folder1").Table.at(name)->at("result");
    };
    // One row per planted event of the doubled trace: a 240 pA baseline, 80 pA deep.
    const VlmArray &result = sheet(w, analysed);
    ASSERT_EQ(result.rowcount(), events);
    for (qint64 r = 0; r < result.rowcount(); ++r) {
        EXPECT_NEAR(test::cell(result, r, "Baseline"), 240.0, 1.0) << r;
        EXPECT_NEAR(test::cell(result, r, "DeltaI"), 80.0, 1.0) << r;
    }
    EXPECT_TRUE(sheet(w, reloaded).data().equals(result.data()));
    EXPECT_TRUE(sheet(w, reloaded).htinfo().equals(result.htinfo()));

    w.dialogs->files.push_back(dir.file("sitting.vlm"));
    ASSERT_TRUE(w->saveproject());
    test::Window again;
    again->loadproject(dir.file("sitting.vlm"));
    EXPECT_TRUE(again.dialogs->boxes().empty());
    for (const QString &name : {analysed, reloaded}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(sheet(again, name).data().equals(result.data()));
        EXPECT_TRUE(sheet(again, name).htinfo().equals(result.htinfo()));
    }
}

struct ReplacedCase {
    const char *name;
    const char *action;   // how the project was replaced or emptied
};

class ToolboxResultAfterTheProjectWent : public ::testing::TestWithParam<ReplacedCase> {};

// A toolbox outlives the project of the folder it came from: New Project, Open Project
// and DeleteAllFolder leave it open. Its result then goes to the folder on view of the
// project now open, which may bear the same name ("Folder1"), and a box says where it
// went; it had been stored there without a word, as if the folder were its own.
TEST_P(ToolboxResultAfterTheProjectWent, IsStoredInTheFolderOnViewAndSaidWhere)
{
    const ReplacedCase c = GetParam();
    test::Window w;
    test::TempDir dir;
    const QString saved = dir.file("kept.vlm");
    if (QString(c.action) == "actionopenpj") {
        w.dialogs->files.push_back(saved);
        w->actionContainer.value("actionSave")->trigger();
        ASSERT_FALSE(w->unsaved);
    }
    std::vector<std::pair<qint64, qint64>> spans;
    const std::vector<float> samples = test::plantedSamples(16000, 4000, &spans);
    w->nanoporeanalysis(test::traceRecord(samples, 10000, spans),
                        Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
    DaraveveVidaZod *toolbox = toolboxAt(w, 0);
    ASSERT_NE(toolbox, nullptr);
    toolbox->setDialogs(std::make_unique<test::RecordingDialogs>());
    w.dialogs->buttons.push_back(QMessageBox::Discard);   // New Project asks about unsaved work
    w.dialogs->buttons.push_back(QMessageBox::Yes);
    w.dialogs->files.push_back(saved);
    w->actionContainer.value(c.action)->trigger();
    ASSERT_EQ(w->nptbContain.size(), 1);
    ASSERT_EQ(test::folders(*w), QStringList{"Folder1"});
    w.dialogs->clear();
    auto book = std::make_shared<VlmTbModel>();
    book->insert("result", VlmArray(frame::FrameInput(std::vector<double>{1, 2, 3})));
    emit toolbox->applytable(book, "run_101010", *toolbox->info);
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), QStringList{"run_101010"});
    EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Table"));
    const auto boxes = w.dialogs->boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Notice");
    EXPECT_EQ(boxes[0].text, "The folder Folder1 the result came from is gone: the project was replaced or emptied since "
                             "(New Project, Open Project, DeleteAllFolder). The result run_101010 was stored in the Table "
                             "group of the folder Folder1 of the project now open.");
    // A second toolbox opened in the project now open files its result without a box.
    w->nanoporeanalysis(test::traceRecord(samples, 10000, spans),
                        Record{{"rootitem", "Folder1"}, {"childitem", "Data"}, {"itemname", "Data1"}});
    ASSERT_EQ(w->nptbContain.size(), 2);
    DaraveveVidaZod *second = toolboxAt(w, 0) == toolbox ? toolboxAt(w, 1) : toolboxAt(w, 0);
    second->setDialogs(std::make_unique<test::RecordingDialogs>());
    w.dialogs->clear();
    emit second->applytable(book, "run_202020", *second->info);
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), (QStringList{"run_101010", "run_202020"}));
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Replaced, ToolboxResultAfterTheProjectWent,
                         ::testing::Values(ReplacedCase{"newProject", "actionnewpj"},
                                           ReplacedCase{"openProject", "actionopenpj"},
                                           ReplacedCase{"deleteAllFolders", "actionDeleteAllFolder"}),
                         [](const ::testing::TestParamInfo<ReplacedCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
