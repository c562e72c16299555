// What the toolbox writes and reads: the model file round trip, refused model files,
// the result table to the application and to files, raw data, marked stages, two-state
// files and the marker statistics.
#include "toolboxfixture.h"

#include "../extraction/extractionfixture.h"
#include "core/errors.h"
#include "h5/h5.h"
#include "testutil.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/daravevevidazod/nptbdialog/toolwindows.h"
#include "velmora/widget/daravevevidazod/toolwithworker.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <QDir>

#include <matio.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora {
namespace {

using test::Toolbox;

// A toolbox over a planted trace whose three signals have confirmed steps, one marked
// stage and the record of an analysis.
struct Worked : Toolbox {
    Worked()
    {
        std::vector<std::pair<qint64, qint64>> events;
        const std::vector<float> samples = test::plantedSamples(16000, 5000, &events);
        w->initdata(test::traceRecord(samples, 100000, events));
        for (int s = 0; s < 3; ++s)
            test::confirmSteps(*w, s, {200, 300, 500});
        w->selectRow(1);
        w->tableView->selectRow(2);
        w->marksignal();
        w->signalmodel->setFitparm(Record{{"model", "manual"}, {"fluctuation", 5.0},
                                          {"timethrehold", -std::numeric_limits<double>::infinity()},
                                          {"prepareParm", Record{{"filterNum", "1k Hz"}}}});
    }
};

void expectSameModel(const nanoporestore::SignalModel &a, const nanoporestore::SignalModel &b)
{
    EXPECT_EQ(a.datalist(), b.datalist());
    EXPECT_EQ(a.fs(), b.fs());
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.fitmode(), b.fitmode());
    EXPECT_EQ(a.filename, b.filename);
    EXPECT_EQ(a.attrinfo, b.attrinfo);
    EXPECT_EQ(a.fitparm(), b.fitparm());
    ASSERT_TRUE(a.htinfo && b.htinfo);
    EXPECT_TRUE(a.htinfo->equals(*b.htinfo));
    EXPECT_EQ(a.rawdata()->toDoubleVector(), b.rawdata()->toDoubleVector());
    EXPECT_EQ(a.fitdata()->toDoubleVector(), b.fitdata()->toDoubleVector());
    for (const QString &key : a.datalist()) {
        const nanoporestore::SignalArray x = a.at(key), y = b.at(key);
        EXPECT_EQ(x.startindex(), y.startindex()) << key.toStdString();
        EXPECT_EQ(x.stopindex(), y.stopindex()) << key.toStdString();
        EXPECT_EQ(x.name(), y.name()) << key.toStdString();
        ASSERT_EQ(bool(x.signal()), bool(y.signal())) << key.toStdString();
        if (x.signal()) {
            EXPECT_TRUE(x.signal()->equals(*y.signal())) << key.toStdString() << "\n"
                                                         << x.signal()->toString().toStdString() << "\n"
                                                         << y.signal()->toString().toStdString();
        }
    }
}

TEST(ToolboxModelFile, SavedAndReopenedExactly)
{
    Worked t;
    test::TempDir dir;
    const QString path = dir.file("work.vlmmd");
    // A signal without results, and one whose name is not its position.
    t->signalmodel->pop("signal0");
    t->signalmodel->set("signal7", nanoporestore::SignalArray(std::make_shared<nanoporestore::SignalRecord>(
                                       nanoporestore::SignalRecord{100, 400, 7, std::nullopt})));
    t.dialogs->files.push_back(path);
    t->actioncontainer["actionsavemodel"]->trigger();
    EXPECT_TRUE(t.dialogs->showed("Model save finished!"));
    EXPECT_EQ(t->windowTitle(), "Daraveve Vidazod    " + path);
    Toolbox other(std::nullopt);
    other.dialogs->files.push_back(path);
    other->actioncontainer["actionloadmodel"]->trigger();
    EXPECT_TRUE(other.dialogs->showed("Model Load succeed!"));
    ASSERT_TRUE(other->signalmodel);
    expectSameModel(*t->signalmodel, *other->signalmodel);
    EXPECT_EQ(other->workfolder, dir.path());
    EXPECT_EQ(other->lineEdit_sigstatus->text(), "3");
    EXPECT_EQ(*other->signalmodel->currentindex(), "signal1");
    // The next save proposes the file; a cancelled save forgets it.
    t->actioncontainer["actionsavemodel"]->trigger();
    EXPECT_FALSE(t->savefilename);
}

// An IDMS run that ends while the model file is written puts its tables into the signals
// the writer is reading: the file is the model as it was when Save was chosen, and the
// writer never reads a table the run is replacing (the records used to be shared with
// the window's model, so the writer read them while they were rewritten).
TEST(ToolboxModelFile, ARunEndingDuringASaveStaysOutOfTheFile)
{
    Worked t;
    test::TempDir dir;
    const QString path = dir.file("during.vlmmd");
    const frame::DataFrame before = *t->signalmodel->at("signal1").signal();
    // The writer makes the fit trace first; it waits there until the run's tables are in.
    std::atomic<bool> applied{false};
    const NdArray trace = *t->signalmodel->rawdata();
    t->signalmodel->setFitdataLater(std::make_shared<nanoporestore::LaterFitdata>(std::function<NdArray()>([&] {
        for (int i = 0; i < 500 && QThread::currentThread() != qApp->thread() && !applied.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return trace.copy();
    })));
    toolwithworker::BatchOutcome idms;
    idms.kind = toolwithworker::BatchOutcome::Kind::Idms;
    idms.flag = true;
    idms.fitmode = "IDMS";
    idms.htinfo = toolwithworker::idmsHeaderTable("pA");
    idms.tables = {{"signal1", frame::DataFrame::fromColumns({{frame::Scalar("Baseline"), frame::ColumnInput(std::vector<double>{1.0})}})}};
    QTimer::singleShot(0, t.w, [&] {
        idms.applyTo(*t->signalmodel);
        applied.store(true);
    });
    t.dialogs->files.push_back(path);
    t->actioncontainer["actionsavemodel"]->trigger();
    ASSERT_TRUE(applied.load());
    EXPECT_TRUE(t.dialogs->showed("Model save finished!"));
    EXPECT_EQ(t->signalmodel->at("signal1").signal()->cols(), 1);
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    ASSERT_TRUE(read.model->at("signal1").signal());
    EXPECT_TRUE(read.model->at("signal1").signal()->equals(before)) << read.model->at("signal1").signal()->toString().toStdString();
}

// The ADEPT and k-means models' fit trace has two columns; its file opens again with
// them (it used to be refused as a fit trace twice the trace's length).
// The window takes edits and a run's results while a model file is read: a model that
// changed meanwhile is asked about again before the file's takes its place (it was
// replaced without a question, and with it the results of a run that ended meanwhile).
TEST(ToolboxModelFile, AModelChangedWhileTheFileIsReadIsAskedAboutAgain)
{
    test::TempDir dir;
    const QString path = dir.file("big.vlmmd");
    nanoporestore::initdata(test::traceRecord(test::plantedSamples(3000000, 5000), 100000))->savemodelv2(path);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Toolbox t;
        std::vector<std::pair<qint64, qint64>> events;
        const std::vector<float> samples = test::plantedSamples(30000, 5000, &events);
        t->initdata(test::traceRecord(samples, 100000, events));
        const qint64 before = t->signalmodel->size();
        bool changed = false;
        QTimer::singleShot(0, t.w, [&] {
            t->deletesignal();
            changed = true;
        });
        t.dialogs->answers = {true, yes};   // delete, then open the file
        t.dialogs->files.push_back(path);
        t->actioncontainer["actionloadmodel"]->trigger();
        ASSERT_TRUE(changed);
        ASSERT_EQ(t.dialogs->questions.size(), 2u);
        EXPECT_EQ(t.dialogs->questions[1].title, "Open Model");
        EXPECT_EQ(t->signalmodel->datasize(), yes ? 3000000 : 30000);
        if (!yes) {
            EXPECT_EQ(t->signalmodel->size(), before - 1);
        }
        EXPECT_EQ(t.dialogs->showed("Model Load succeed!"), yes);
    }
}

// A run still going when a model file is opened: the load asks first, also over a model
// that has not changed (the run's results went with the replaced model without a
// question). No keeps the model and the run going; Yes loads the file and stops the run,
// so nothing of it comes back to a model it was not made for. A run ending during the read
// still says its results went with the model replaced.
TEST(ToolboxModelFile, ALoadDuringARunAsksFirstAndStopsTheRun)
{
    test::TempDir dir;
    const QString path = dir.file("small.vlmmd");
    nanoporestore::initdata(test::traceRecord(test::plantedSamples(20000, 5000), 100000))->savemodelv2(path);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Toolbox t;
        t->initdata(test::traceRecord(test::plantedSamples(3000000, 5000), 100000));
        test::answerParamDialog([](ParamInput &d) {
            test::chooseModel(d, "multistepsvlm");
            d.doubleSpinBox_baseline->setValue(120);
            d.doubleSpinBox_Threhold->setValue(100);
            d.doubleSpinBox_fluctuation->setValue(5);
        });
        t->actioncontainer["actionSigExtraction"]->trigger();
        ASSERT_TRUE(t->batchRunning());
        t.dialogs->answers = {yes};
        t.dialogs->files.push_back(path);
        t->actioncontainer["actionloadmodel"]->trigger();
        ASSERT_FALSE(t.dialogs->questions.empty());
        EXPECT_EQ(t.dialogs->questions[0].title, "Open Model");
        EXPECT_TRUE(t.dialogs->questions[0].text.startsWith(
            "A run is still going on: opening a model file stops it, and its results are lost."))
            << t.dialogs->questions[0].text.toStdString();
        EXPECT_EQ(t.dialogs->showed("Model Load succeed!"), yes);
        if (!yes) {
            EXPECT_EQ(t->signalmodel->datasize(), 3000000);
            EXPECT_TRUE(t->batchRunning());
            t->stopbatch();
        }
        ASSERT_TRUE(test::waitForBatch(*t.w));
        QCoreApplication::processEvents();
        EXPECT_EQ(t->signalmodel->datasize(), yes ? 20000 : 3000000);
        if (yes) {
            EXPECT_EQ(t->signalmodel->fitmode(), "manual");
            // Stopped at the load (had it ended during the read, the load would have asked
            // again and the outcome said where its results went).
            if (t.dialogs->questions.size() == 1) {
                EXPECT_FALSE(t.dialogs->showed("Finished"));
            } else {
                ASSERT_FALSE(t.dialogs->boxes.empty());
                EXPECT_TRUE(t.dialogs->boxes.back().text.contains("the results of the run went with the model it replaced"))
                    << t.dialogs->boxes.back().text.toStdString();
            }
        }
    }
}

TEST(ToolboxModelFile, ATwoColumnFitTraceComesBack)
{
    auto model = nanoporestore::initdata(test::traceRecord(test::plantedSamples(12000, 5000), 100000, {{2000, 2300}}));
    std::vector<double> rows(2 * 12000);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = i % 2 ? double(i % 7) : 100.0 + double(i) * 1e-3;
    const NdArray fit = NdArray::fromVector(std::move(rows), {12000, 2});
    model->setFitdata(fit);
    model->setFitmode("multistepKmeans");
    test::TempDir dir;
    const QString path = dir.file("kmeans.vlmmd");
    ASSERT_TRUE(model->savemodelv2(path));
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    ASSERT_TRUE(read.model->fitdata());
    EXPECT_TRUE(read.model->fitdata()->identical(fit));
    EXPECT_EQ(read.model->fitmode(), "multistepKmeans");
}

TEST(ToolboxModelFile, ARunsHeaderAndOwnColumnsComeBack)
{
    // After an IDMS run some tables have the ten IDMS columns; a signal the run could not
    // analyse keeps its confirmed steps.
    Worked t;
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "IDMS");
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    t->actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_TRUE(test::waitForBatch(*t.w));
    ASSERT_EQ(t->signalmodel->fitmode(), "IDMS");
    test::TempDir dir;
    const QString path = dir.file("idms.vlmmd");
    t->signalmodel->savemodelv2(path);
    Toolbox other(std::nullopt);
    other->loadmodelfile(path);
    ASSERT_TRUE(other->signalmodel);
    expectSameModel(*t->signalmodel, *other->signalmodel);
}

TEST(ToolboxModelFile, RefusedOrDamagedFilesChangeNothingOpen)
{
    Worked t;
    test::TempDir dir;
    const QString good = dir.file("good.vlmmd");
    t->signalmodel->savemodelv2(good);
    const auto before = t->signalmodel;
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        const char *says;
        const char *title;   // a file of a version before 2.3.0 is a notice, not an alert
    };
    const std::vector<Case> cases{
        {"old", [&](const QString &p) {
             QFile::copy(good, p);
             h5::File f = h5::File::open(p, h5::File::Mode::ReadWrite);
             f.group("rawdata").attrs().remove("version");
         }, "Model version < 2.3.0. Pleause use the previous toolbox. ", "Notice"},
        {"text", [](const QString &p) { test::writeBytes(p, "not a model"); }, "cannot be read", "Alert"},
        {"cut", [&](const QString &p) {
             const QByteArray b = test::readBytes(good);
             test::writeBytes(p, b.left(b.size() / 2));
         }, "cannot be read", "Alert"},
        {"foreign", [](const QString &p) {
             h5::File f = h5::File::create(p);
             f.root().createGroup("rawdata").attrs().writeText("version", "3.1.0");
         }, "cannot be read", "Alert"},
        // A signal of the older layout named with a path: its files were written outside
        // the folder chosen for them (the number that ends the name let it through).
        {"pathname", [](const QString &p) {
             auto m = nanoporestore::initdata(test::traceRecord(test::plantedSamples(6000, 3000), 10000, {{2100, 2400}}));
             auto r = std::make_shared<nanoporestore::SignalRecord>();
             r->name = 7;
             r->startindex = 3000;
             r->stopindex = 3500;
             m->set("../../7", nanoporestore::SignalArray(r));
             m->savemodel(p);
         }, "the signal record '../../7' is named with a path, not a name", "Alert"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + ".vlmmd");
        c.make(path);
        t.dialogs->clear();
        t.dialogs->files.push_back(path);
        t->actioncontainer["actionloadmodel"]->trigger();
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        EXPECT_TRUE(t.dialogs->boxes[0].text.contains(QString::fromLatin1(c.says)))
            << t.dialogs->boxes[0].text.toStdString();
        EXPECT_EQ(t.dialogs->boxes[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(t->signalmodel, before);
        EXPECT_EQ(t->signalmodel->size(), 3);
        EXPECT_EQ(t->listView->model()->rowCount(), 3);
        EXPECT_FALSE(t->savefilename);
    }
}

TEST(ToolboxResultTable, ToTheApplicationAsAOneSheetWorkbook)
{
    Worked t;
    std::vector<std::tuple<std::shared_ptr<VlmTbModel>, QString, Record>> got;
    QObject::connect(t.w, &DaraveveVidaZodUi::applytable,
                     [&](std::shared_ptr<VlmTbModel> b, const QString &uuid, const Record &info) {
                         got.emplace_back(b, uuid, info);
                     });
    test::answerDialog<nptbdialog::ExportTableDialog>([](nptbdialog::ExportTableDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Export Result Table");
        EXPECT_TRUE(d.radioButton->isChecked());
    });
    t->actioncontainer["actionResult"]->trigger();
    ASSERT_EQ(got.size(), 1u);
    const auto &[book, uuid, info] = got[0];
    EXPECT_TRUE(uuid.startsWith("trace1_")) << uuid.toStdString();
    EXPECT_EQ(uuid.size(), QString("trace1_").size() + 6);
    EXPECT_EQ(info.at("rootitem").toString(), "Folder1");
    ASSERT_EQ(book->size(), 1);
    const VlmArray &sheet = book->at("result");
    EXPECT_EQ(sheet.data().rows(), 9);
    EXPECT_EQ(test::columnNames(sheet), nanoporestore::head());
    EXPECT_EQ(sheet.attrinfo().at("model").toString(), "manual");
    EXPECT_EQ(sheet.attrinfo().at("fs").toDouble(), 100000.0);
    EXPECT_EQ(sheet.attrinfo().at("filename").toString(), "a.tdms");
    EXPECT_EQ(t->statusbar->currentMessage(), "export Table Result Finished!");
}

// A mark on a k-means table adds its "marker" column, which the run's header lacks: the
// sheet handed to the project kept the header's units only while nothing was marked (a
// header shorter than the table gave way to one of names alone).
TEST(ToolboxResultTable, AMarkedKmeansTableKeepsTheUnitsOfItsHeader)
{
    Toolbox t;
    t->initdata(test::traceRecord(test::plantedSamples(30000, 5000), 100000));
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "multistepKmeans");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    t->actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_TRUE(test::waitForBatch(*t.w));
    ASSERT_GT(t->signalmodel->size(), 1);
    std::shared_ptr<VlmTbModel> book;
    QObject::connect(t.w, &DaraveveVidaZodUi::applytable,
                     [&](std::shared_ptr<VlmTbModel> b, const QString &, const Record &) { book = b; });
    auto headerRow = [&](qint64 row) {
        t->tableapply();
        QStringList cells;
        const frame::DataFrame &h = book->at("result").htinfo();
        for (qint64 c = 0; c < h.cols(); ++c)
            cells << h.iat(row, c).toText();
        return cells;
    };
    const QStringList names = headerRow(0), units = headerRow(2);
    ASSERT_FALSE(names.contains("marker"));
    ASSERT_TRUE(units.contains("pA"));
    t->selectRow(1);
    t->tableView->selectRow(0);
    t->marksignal();
    EXPECT_EQ(headerRow(0), names + QStringList{"marker"});
    EXPECT_EQ(headerRow(1).last(), "None");
    EXPECT_EQ(headerRow(2), units + QStringList{""});
    EXPECT_EQ(book->at("result").data().cols(), names.size() + 1);
}

// A column beyond the header takes its name cut at 20 characters: a name of characters
// beyond U+FFFF (two UTF-16 units each) kept only 10 of them, or half of one.
TEST(ToolboxResultTable, ANameBeyondTheHeaderIsCutAtTwentyCharacters)
{
    Worked t;
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Case {
        QString name, cut;
    };
    const std::vector<Case> cases{{smile.repeated(25), smile.repeated(20)},
                                  {QString("a") + smile.repeated(20), QString("a") + smile.repeated(19)},
                                  {QString("x").repeated(25), QString("x").repeated(20)},
                                  {QString::fromUtf8("é") + smile, QString::fromUtf8("é") + smile}};
    std::shared_ptr<VlmTbModel> book;
    QObject::connect(t.w, &DaraveveVidaZodUi::applytable,
                     [&](std::shared_ptr<VlmTbModel> b, const QString &, const Record &) { book = b; });
    const QString key = t->signalmodel->keyAt(0);
    const frame::DataFrame original = *t->signalmodel->at(key).signal();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        frame::DataFrame table = original;
        table.set(frame::Scalar(c.name), frame::ColumnInput(std::vector<double>(size_t(table.rows()), 1.0)));
        t->signalmodel->at(key).setSignal(table);
        t->tableapply();
        ASSERT_TRUE(book);
        const frame::DataFrame &h = book->at("result").htinfo();
        ASSERT_EQ(h.rows(), 4);
        ASSERT_EQ(h.cols(), table.cols());
        EXPECT_EQ(h.iat(0, h.cols() - 1).toText(), c.cut);
        EXPECT_EQ(h.iat(1, h.cols() - 1).toText(), "None");
    }
}

TEST(ToolboxResultTable, SummaryFigureOfEverySignalsEvents)
{
    Worked t;
    t->actioncontainer["actionInfoFig"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 1);
    const QString name = t->linecontainer.keys().front();
    const QPointer<QWidget> window = t->linecontainer.value(name);
    EXPECT_TRUE(name.startsWith("infofig_")) << name.toStdString();
    auto *fig = qobject_cast<vlmfig::FigureDocument *>(window.data());
    ASSERT_NE(fig, nullptr);
    EXPECT_EQ(fig->windowTitle(), name);
    EXPECT_EQ(fig->info, Record({{"itemname", name}}));
    EXPECT_EQ(fig->tag.at("figtype").toString(), "verovudavuvo");
    EXPECT_TRUE(fig->isVisible());
    // A second figure gets its own number; closing one drops only its entry.
    t->actioncontainer["actionInfoFig"]->trigger();
    ASSERT_EQ(t->linecontainer.size(), 2);
    fig->closewithoutconfirm = true;
    fig->close();
    ASSERT_EQ(t->linecontainer.size(), 1);
    EXPECT_NE(t->linecontainer.keys().front(), name);
    for (const QPointer<QWidget> &w : t->linecontainer.values()) {
        auto *other = qobject_cast<vlmfig::FigureDocument *>(w.data());
        other->closewithoutconfirm = true;
        other->close();
    }
    EXPECT_TRUE(t->linecontainer.empty());
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

// The all-point histogram counts the current signal in signal mode and the whole trace
// in the other modes; its element is "hist0" on "ax0", "current" in the trace's unit.
TEST(ToolboxResultTable, AllPointHistogramOfTheSignalOrOfTheWholeTrace)
{
    Worked t;
    ASSERT_TRUE(t->actioncontainer["actionHistFig"]->isEnabled());
    // The window the action adds to linecontainer.
    auto histogram = [&]() -> vlmfig::Fig2DCore * {
        const QStringList before = t->linecontainer.keys();
        t->actioncontainer["actionHistFig"]->trigger();
        for (const auto &[name, w] : t->linecontainer.asKeyValueRange()) {
            if (before.contains(name))
                continue;
            auto *fig = qobject_cast<vlmfig::Fig2DCore *>(w.data());
            EXPECT_TRUE(name.startsWith("infofig_")) << name.toStdString();
            EXPECT_EQ(fig ? fig->tag.at("figtype").toString() : QString(), "1DHist");
            EXPECT_EQ(w->windowTitle(), name);
            EXPECT_TRUE(w->isVisible());
            if (fig) {
                EXPECT_EQ(fig->info, Record({{"itemname", name}}));
            }
            return fig;
        }
        return nullptr;
    };
    vlmfig::Fig2DCore *ofSignal = histogram();
    ASSERT_NE(ofSignal, nullptr);
    auto hist = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(ofSignal->element("ax0", "hist0"));
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->ydata(), t->signalmodel->currentrawdata().toDoubleVector());
    EXPECT_EQ(hist->ylabel(), "current/pA");
    t->actioncontainer["actionplotrawdata"]->trigger();
    vlmfig::Fig2DCore *ofTrace = histogram();
    ASSERT_NE(ofTrace, nullptr);
    hist = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(ofTrace->element("ax0", "hist0"));
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->ydata().size(), 16000u);
    for (QWidget *w : {static_cast<QWidget *>(ofSignal), static_cast<QWidget *>(ofTrace)}) {
        static_cast<vlmfig::Fig2DCore *>(w)->closewithoutconfirm = true;
        w->close();
    }
    EXPECT_TRUE(t->linecontainer.empty());
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

TEST(ToolboxResultTable, SummaryFigureWithoutResultsSaysSo)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    t->initdata(test::traceRecord(test::plantedSamples(16000, 5000, &events), 100000, events));
    t->actioncontainer["actionInfoFig"]->trigger();
    EXPECT_TRUE(t->linecontainer.empty());
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_TRUE(t.dialogs->boxes[0].text.startsWith("No signal has a result table yet")) << t.dialogs->boxes[0].text.toStdString();
}

// The summary draws the events' "Current" against their "Time": the tables of k-means
// name their levels "Current0", "Current1", ..., and the figure was refused with the
// bare "'Current'".
TEST(ToolboxResultTable, SummaryFigureOfTablesWithoutItsColumnsSaysWhy)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    t->initdata(test::traceRecord(test::plantedSamples(16000, 5000, &events), 100000, events));
    t->signalmodel->setFitmode("multistepKmeans");
    for (const QString &key : t->signalmodel->datalist())
        t->signalmodel->at(key).setSignal(frame::DataFrame::fromColumns(
            {{"baseline", std::vector<double>{120}}, {"Current0", std::vector<double>{80}}, {"Time", std::vector<double>{3}}}));
    t->actioncontainer["actionInfoFig"]->trigger();
    EXPECT_TRUE(t->linecontainer.empty());
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    const QString text = t.dialogs->boxes[0].text;
    EXPECT_TRUE(text.contains("\"Current\"") && text.contains("multistepKmeans")) << text.toStdString();
}

// Signals whose analysis found no event give a summary of empty histograms beside an
// empty scatter, where it was refused with "The column "Current" has no values to count."
TEST(ToolboxResultTable, SummaryFigureOfNoEventsOpens)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    t->initdata(test::traceRecord(test::plantedSamples(16000, 5000, &events), 100000, events));
    for (const QString &key : t->signalmodel->datalist())
        t->signalmodel->at(key).setSignal(frame::DataFrame::fromColumns(
            {{"baseline", std::vector<double>{}}, {"Current", std::vector<double>{}}, {"Time", std::vector<double>{}}}));
    t->actioncontainer["actionInfoFig"]->trigger();
    EXPECT_TRUE(t.dialogs->boxes.empty()) << t.dialogs->boxes[0].text.toStdString();
    ASSERT_EQ(t->linecontainer.size(), 1);
    auto *fig = qobject_cast<vlmfig::FigureDocument *>(t->linecontainer.values().front().data());
    ASSERT_NE(fig, nullptr);
    EXPECT_TRUE(fig->isVisible());
    fig->closewithoutconfirm = true;
    fig->close();
}

TEST(ToolboxResultTable, ToFilesAndWhatTheExportCannotWrite)
{
    Worked t;
    test::TempDir dir;
    for (const char *name : {"r.csv", "r.mat", "r.npy", "r.xlsx"}) {
        const QString path = dir.file(name);
        test::answerDialog<nptbdialog::ExportTableDialog>([&](nptbdialog::ExportTableDialog &d) {
            d.radioButton_2->setChecked(true);
            d.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return path; };
            d.getpath();
        });
        t->actioncontainer["actionResult"]->trigger();
        EXPECT_TRUE(QFileInfo::exists(path)) << name;
    }
    const QStringList lines = QString::fromUtf8(test::readBytes(dir.file("r.csv"))).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith("Baseline,Baseline_std,Current"));
    // The dialog checks nothing: a folder that is not there or a type no writer knows
    // reaches the export, which says why it wrote nothing.
    struct Case {
        QString path;
        const char *said;
    };
    for (const Case &c : {Case{dir.file("missing/r.csv"), "missing"}, Case{dir.file("r.doc"), ".doc"}}) {
        SCOPED_TRACE(c.path.toStdString());
        t.dialogs->boxes.clear();
        t->statusbar->clearMessage();
        bool accepted = false;
        test::answerDialog<nptbdialog::ExportTableDialog>([&](nptbdialog::ExportTableDialog &d) {
            d.radioButton_2->setChecked(true);
            d.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return c.path; };
            d.getpath();
            accepted = true;
        });
        t->actioncontainer["actionResult"]->trigger();
        EXPECT_TRUE(accepted);
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        EXPECT_TRUE(t.dialogs->boxes[0].text.contains(c.said)) << t.dialogs->boxes[0].text.toStdString();
        EXPECT_NE(t->statusbar->currentMessage(), "export Table Result Finished!");
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

// The table of many result rows is written behind the busy dialog: a Cancel before the
// file takes the old one's place writes no file, and the old file stays as it was.
TEST(ToolboxResultTable, ALongExportRunsBehindADialogWhoseCancelStopsIt)
{
    Worked t;
    const size_t rows = 100000;
    std::vector<double> baseline(rows), current(rows);
    for (size_t i = 0; i < rows; ++i) {
        baseline[i] = 120.0 + double(i % 11) / 8.0;
        current[i] = 80.0 - double(i % 13) / 4.0;
    }
    t->signalmodel->at("signal0").setSignal(frame::DataFrame::fromColumns(
        {{frame::Scalar("Baseline"), frame::ColumnInput(baseline)}, {frame::Scalar("Current"), frame::ColumnInput(current)}}));
    test::TempDir dir;
    const QString path = dir.file("r.xlsx");
    test::writeBytes(path, "old");
    test::answerDialog<nptbdialog::ExportTableDialog>([&](nptbdialog::ExportTableDialog &d) {
        d.radioButton_2->setChecked(true);
        d.saveFileName = [&](QWidget *, const QString &, const QString &, const QString &) { return path; };
        d.getpath();
    });
    QString label;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *busy = qobject_cast<QProgressDialog *>(w); busy && busy->isVisible() && label.isEmpty()) {
                label = busy->labelText();
                if (auto *button = busy->findChild<QPushButton *>())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    cancel.start(5);
    t->actioncontainer["actionResult"]->trigger();
    cancel.stop();
    EXPECT_EQ(label, "Exporting the result table...");
    EXPECT_EQ(t->statusbar->currentMessage(), "The result table export was stopped. No file was written.");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.xlsx"});
    EXPECT_EQ(test::readBytes(path), "old");
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

TEST(ToolboxResultTable, TheSuffixOfAPath)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"/a/results.xlsx", ".xlsx"}, {"/a/run.2.npy", ".npy"}, {"/a/results", ""},
        {"/a/data.old/results", ""},  {"/a/.csv", ""},          {"/a/R.CSV", ".CSV"}};
    for (const auto &[path, suffix] : cases)
        EXPECT_EQ(nptbdialog::pathSuffix(path), suffix) << path.toStdString();
    EXPECT_EQ(nptbdialog::joinFolder("/tmp/", "untitled.csv"), "/tmp/untitled.csv");
}

TEST(ToolboxExports, RawDataOfTheMarkedSignalsInOneFile)
{
    Worked t;
    test::TempDir dir;
    test::answerDialog<nptbdialog::ExportRawdataDialog>([&](nptbdialog::ExportRawdataDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Export Rawdata");
        d.checkBox->setChecked(true);
        d.radioButton_2->setChecked(true);
        d.radioButton_s3->setChecked(true);
        d.lineEdit->setText(dir.path());
        d.comboBox->setCurrentIndex(d.comboBox->findText(".csv"));
    });
    t->actioncontainer["actionExportRawData"]->trigger();
    EXPECT_EQ(t->statusbar->currentMessage(), "exportRawData Finished!");
    EXPECT_TRUE(QFileInfo::exists(dir.file("signal1.csv")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("signal0.csv")));
    const QString text = QString::fromUtf8(test::readBytes(dir.file("signal1.csv")));
    EXPECT_TRUE(text.startsWith("Time/s,Data/pA")) << text.left(40).toStdString();
    // A folder that is not there goes through the dialog; the export says it cannot write.
    t.dialogs->boxes.clear();
    t->statusbar->clearMessage();
    test::answerDialog<nptbdialog::ExportRawdataDialog>(
        [&](nptbdialog::ExportRawdataDialog &d) { d.lineEdit->setText(dir.file("missing")); });
    t->actioncontainer["actionExportRawData"]->trigger();
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_TRUE(t.dialogs->boxes[0].text.contains("missing")) << t.dialogs->boxes[0].text.toStdString();
    EXPECT_NE(t->statusbar->currentMessage(), "exportRawData Finished!");
}

// The windows of long signals are gathered and written behind the busy dialog: its Cancel
// ends the export before the next file, and what it says was written is in the folder,
// each file whole.
TEST(ToolboxExports, ALongRawDataExportRunsBehindADialogWhoseCancelStopsIt)
{
    Toolbox t;
    std::vector<float> samples(3'000'000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 100.0f + float(i % 7);
    t->initdata(test::traceRecord(samples, 100000, {{0, 1'000'000}, {1'000'000, 2'000'000}, {2'000'000, 3'000'000}}));
    test::TempDir dir;
    test::answerDialog<nptbdialog::ExportRawdataDialog>([&](nptbdialog::ExportRawdataDialog &d) {
        d.checkBox->setChecked(true);
        d.radioButton_2->setChecked(true);
        d.radioButton_s1->setChecked(true);
        d.lineEdit->setText(dir.path());
        d.comboBox->setCurrentIndex(d.comboBox->findText(".csv"));
    });
    QString label;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *busy = qobject_cast<QProgressDialog *>(w); busy && busy->isVisible() && label.isEmpty()) {
                label = busy->labelText();
                if (auto *button = busy->findChild<QPushButton *>())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    cancel.start(5);
    t->actioncontainer["actionExportRawData"]->trigger();
    cancel.stop();
    EXPECT_EQ(label, "Exporting the raw data...");
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LT(files.size(), 3);
    EXPECT_EQ(t->statusbar->currentMessage(),
              QStringLiteral("The raw data export was stopped. %1 file(s) were written.").arg(files.size()));
    for (const QString &f : files) {
        EXPECT_TRUE(f.endsWith(".csv")) << f.toStdString();
        const QByteArray text = test::readBytes(dir.file(f));
        EXPECT_GT(text.count('\n'), 1'000'000) << f.toStdString();
        EXPECT_TRUE(text.endsWith('\n')) << f.toStdString();
    }
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

// The variable of a MAT file as a matrix (rows x cols, row-major).
std::vector<double> readMat(const QString &path, const char *name, size_t *rows = nullptr, size_t *cols = nullptr)
{
    mat_t *mat = Mat_Open(path.toLocal8Bit().constData(), MAT_ACC_RDONLY);
    if (!mat)
        return {};
    matvar_t *v = Mat_VarRead(mat, name);
    std::vector<double> out;
    if (v && v->rank == 2) {
        const size_t r = v->dims[0], c = v->dims[1];
        const auto *p = static_cast<const double *>(v->data);
        for (size_t i = 0; i < r; ++i)
            for (size_t j = 0; j < c; ++j)
                out.push_back(p[j * r + i]);
        if (rows)
            *rows = r;
        if (cols)
            *cols = c;
    }
    Mat_VarFree(v);
    Mat_Close(mat);
    return out;
}

TEST(ToolboxExports, MarkedStagesAndTwoStateFiles)
{
    Worked t;
    test::TempDir dir;
    t->workfolder = dir.path();
    t->actioncontainer["actionexportmarkerSinal"]->trigger();
    EXPECT_TRUE(t.dialogs->showed("Export markersignal finished!"));
    // Signal 1's second stage (rows 300 to 500 of its window): 200 samples and its ends.
    size_t rows = 0, cols = 0;
    const std::vector<double> f = readMat(dir.file("markersignal1_stage1.mat"), "f", &rows, &cols);
    EXPECT_EQ(rows, 1u);
    EXPECT_NEAR(double(cols), 201, 1);
    EXPECT_NEAR(f[cols / 2], 80.0, 5.0);
    t->exportRTstate();
    // Signal 1 is the second signal with a table; its stages are unmarked, marked.
    EXPECT_TRUE(QFileInfo::exists(dir.file("Rstate_sig1_s0.mat")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Tstate_sig1_s1.mat")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("Tstate_sig0_s1.mat")));
    const std::vector<double> d0 = readMat(dir.file("Tstate_sig1_s1.mat"), "d0", &rows, &cols);
    EXPECT_EQ(cols, 2u);
    EXPECT_NEAR(double(rows), 180, 2);   // 10 samples off each end
    EXPECT_DOUBLE_EQ(d0[0], t->signalmodel->timeAt(qint64(std::llround(d0[0] * 100000))));
}

// Thousands of marked stages are written behind the busy dialog (each file is flushed to
// the disk): its Cancel ends the export before the next file, and what it says was
// written is in the folder.
TEST(ToolboxExports, ALongMarkedStageExportRunsBehindADialogWhoseCancelStopsIt)
{
    Worked t;
    const int stages = 20000;
    std::vector<double> time(stages + 1, 0.01), initial(stages + 1, 0.0), marker(stages + 1, 1.0);
    time[0] = 0.01 * stages;
    nanoporestore::SignalArray s = t->signalmodel->at("signal0");
    s.setSignal(frame::DataFrame::fromColumns({{frame::Scalar("Time"), frame::ColumnInput(time)},
                                               {frame::Scalar("InitialTime"), frame::ColumnInput(initial)},
                                               {frame::Scalar("marker"), frame::ColumnInput(marker)}}));
    test::TempDir dir;
    t->workfolder = dir.path();
    t.dialogs->clear();
    QString label;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *busy = qobject_cast<QProgressDialog *>(w); busy && busy->isVisible() && label.isEmpty()) {
                label = busy->labelText();
                if (auto *button = busy->findChild<QPushButton *>())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    cancel.start(5);
    t->actioncontainer["actionexportmarkerSinal"]->trigger();
    cancel.stop();
    EXPECT_EQ(label, "Exporting the marked stages...");
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_LT(files.size(), stages);
    EXPECT_EQ(t->statusbar->currentMessage(),
              QStringLiteral("The marked stage export was stopped. %1 file(s) were written.").arg(files.size()));
    for (const QString &f : files)
        EXPECT_TRUE(f.startsWith("markersignal") && f.endsWith(".mat")) << f.toStdString();
    EXPECT_FALSE(t.dialogs->showed("Export markersignal finished!"));
}

// Marks on a table that had no "marker" column (k-means) leave NaN in the rows not
// marked, and such a table may carry no column at all: NaN is no mark and no column no
// marks, for the two-state files and for the marker statistics alike.
TEST(ToolboxExports, MarksBesideNaNOrNoMarkerColumnAtAll)
{
    Worked t;
    test::TempDir dir;
    t->workfolder = dir.path();
    const QString marked = t->signalmodel->datalist().at(1), bare = t->signalmodel->datalist().at(2);
    nanoporestore::SignalArray s = t->signalmodel->at(marked);
    frame::DataFrame table = *s.signal();
    ASSERT_EQ(table[frame::Scalar("marker")].column()->toDoubles(), std::vector<double>({0, 0, 1}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    table.set(frame::Scalar("marker"), frame::ColumnInput(std::vector<double>{nan, nan, 1}));
    s.setSignal(table);
    nanoporestore::SignalArray b = t->signalmodel->at(bare);
    frame::DataFrame unmarked = *b.signal();
    unmarked = unmarked.drop({frame::Scalar("marker")}, frame::Axis::Columns);
    b.setSignal(unmarked);

    t->exportRTstate();
    EXPECT_TRUE(QFileInfo::exists(dir.file("Rstate_sig1_s0.mat")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Tstate_sig1_s1.mat")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("Tstate_sig1_s0.mat")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    const MarkInfo info = DaraveveVidaZod::getOneSignalInfo(table);
    EXPECT_EQ(info.num_mksignal, 1);
    EXPECT_FALSE(info.mkSigINstart);
    EXPECT_TRUE(info.mkSigINend);
    EXPECT_EQ(DaraveveVidaZod::getOneSignalInfo(unmarked).unmkSigTimeSum, test::cellOf(unmarked, 0, "Time"));
    std::unique_ptr<VlmArray> sheet = t->createstaticssheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->data().rows(), 3);
    EXPECT_EQ(test::cell(*sheet, 1, "num_mksignal"), 1.0);
    EXPECT_EQ(test::cell(*sheet, 2, "num_mksignal"), 0.0);
    t->statistics();
    EXPECT_GT(QFileInfo(dir.file("mkNum.tif")).size(), 0);
}

TEST(ToolboxExports, AMarkedSingleStepRowIsExported)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    const std::vector<float> samples = test::plantedSamples(16000, 5000, &events);
    t->initdata(test::traceRecord(samples, 100000, events));
    // Signal 1 gets one level (one row) and the user marks that row.
    test::confirmSteps(*t.w, 1, {200, 500});
    ASSERT_EQ(t->tbmodel->rowCount(), 1);
    t->tableView->selectRow(0);
    t->marksignal();
    test::TempDir dir;
    t->workfolder = dir.path();
    t->actioncontainer["actionexportmarkerSinal"]->trigger();
    EXPECT_TRUE(t.dialogs->showed("Export markersignal finished!"));
    EXPECT_FALSE(t.dialogs->showed("No stage is marked: nothing was exported."));
    // The event's level, from its start to the end of its "Time": 300 samples at 80 pA.
    size_t rows = 0, cols = 0;
    const std::vector<double> f = readMat(dir.file("markersignal1_stage0.mat"), "f", &rows, &cols);
    EXPECT_EQ(rows, 1u);
    EXPECT_NEAR(double(cols), 301, 1);
    ASSERT_FALSE(f.empty());
    EXPECT_NEAR(f[cols / 2], 80.0, 5.0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"markersignal1_stage0.mat"});
}

// The tables of IDMS give no start time ("InitialTime"): their marked stages cannot be
// placed on the trace, and the export says so (it said "'InitialTime'") and writes nothing.
TEST(ToolboxExports, MarkedIdmsStagesAreRefusedSayingWhy)
{
    Worked t;
    test::answerParamDialog([](ParamInput &d) {
        test::chooseModel(d, "IDMS");
        d.doubleSpinBox_fluctuation->setValue(5);
    });
    t->actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_TRUE(test::waitForBatch(*t.w));
    ASSERT_EQ(t->signalmodel->fitmode(), "IDMS");
    ASSERT_FALSE(t->signalmodel->at("signal0").signal()->contains(frame::Scalar("InitialTime")));
    t->markByQuery("stageindex >= 0");
    test::TempDir dir;
    t->workfolder = dir.path();
    t.dialogs->clear();
    t->actioncontainer["actionexportmarkerSinal"]->trigger();
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_EQ(t.dialogs->boxes[0].title, "Alert");
    EXPECT_EQ(t.dialogs->boxes[0].text,
              "The result table of signal0 gives no start time (\"InitialTime\"), as the tables of IDMS do not: its marked "
              "stages cannot be cut from the trace. Nothing was exported.");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A marked stage is placed by its signal's "InitialTime" and the "Time" of the stages up
// to it: where one of these is NaN the stage lies nowhere known, and the export says so
// and writes nothing (it wrote the rest of the trace, or an empty file). A length past
// the trace's end, however large, takes the trace to its end.
TEST(ToolboxExports, AMarkedStageThatCannotBePlacedIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *column;
        qint64 row;
        double value;
        bool refused;
    };
    std::optional<size_t> toTheEnd;
    for (const Case &c : {Case{"Time", 1, nan, true}, Case{"Time", 2, nan, true}, Case{"InitialTime", 2, nan, true},
                          Case{"Time", 2, 1e9, false}, Case{"Time", 2, 1e300, false},
                          Case{"Time", 2, std::numeric_limits<double>::infinity(), false}}) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.row) + " " + std::to_string(c.value));
        Worked t;
        nanoporestore::SignalArray s = t->signalmodel->at("signal1");
        frame::DataFrame table = s.signal()->copy();
        table.setIat(c.row, table.columnPosition(frame::Scalar(c.column)), frame::Scalar(c.value));
        s.setSignal(table);
        test::TempDir dir;
        t->workfolder = dir.path();
        t.dialogs->clear();
        t->actioncontainer["actionexportmarkerSinal"]->trigger();
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        if (c.refused) {
            EXPECT_EQ(t.dialogs->boxes[0].title, "Alert");
            EXPECT_EQ(t.dialogs->boxes[0].text,
                      "The marked stage 1 of signal1 cannot be placed on the trace: a start (\"InitialTime\") or a length "
                      "(\"Time\") that places it is not a number. Nothing was exported.");
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
            continue;
        }
        EXPECT_EQ(t.dialogs->boxes[0].text, "Export markersignal finished!");
        size_t rows = 0, cols = 0;
        readMat(dir.file("markersignal1_stage1.mat"), "f", &rows, &cols);
        EXPECT_GT(cols, 5000u);
        if (!toTheEnd)
            toTheEnd = cols;
        EXPECT_EQ(cols, *toTheEnd);
    }
}

TEST(ToolboxMarkInfo, TheSummaryOfOneTable)
{
    const auto table = [](std::vector<double> time, std::vector<double> marks) {
        return frame::DataFrame::fromColumns({{frame::Scalar("Time"), frame::ColumnInput(std::move(time))},
                                              {frame::Scalar("marker"), frame::ColumnInput(std::move(marks))}});
    };
    const MarkInfo a = DaraveveVidaZod::getOneSignalInfo(table({10, 2, 3, 5}, {0, 1, 0, 1}));
    EXPECT_EQ(a.num_mksignal, 2);
    EXPECT_EQ(a.timeratio, std::vector<double>({0.2, 0.5}));
    EXPECT_EQ(a.starttimeratio, std::vector<double>({0.0, 0.5}));
    EXPECT_TRUE(a.mkSigINstart && a.mkSigINend && a.bothstrtandend);
    EXPECT_EQ(a.mkSigTimeSum, 7);
    EXPECT_EQ(a.unmkSigTimeSum, 3);
    EXPECT_DOUBLE_EQ(a.mkSigTimeratio, 0.7);
    const MarkInfo b = DaraveveVidaZod::getOneSignalInfo(table({10, 2, 3, 5}, {0, 0, 0, 0}));
    EXPECT_FALSE(b.marked);
    EXPECT_EQ(b.unmkSigTimeSum, 10);
    const MarkInfo c = DaraveveVidaZod::getOneSignalInfo(table({10, 2, 3, 5}, {1, 0, 0, 0}));
    EXPECT_EQ(c.mkSigTimeSum, 10);
    EXPECT_EQ(c.unmkSigTimeSum, 0);
}

TEST(ToolboxMarkInfo, TheStatisticsSheetAndTheBarChart)
{
    Worked t;
    std::unique_ptr<VlmArray> sheet = t->createstaticssheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->data().rows(), 3);
    EXPECT_EQ(test::columnNames(*sheet), QStringList({"signalindex", "num_mksignal", "mkSigINstart", "mkSigINend",
                                                      "bothstrtandend", "mkSigTimeSum", "unmkSigTimeSum",
                                                      "mkSigTimeRatio"}));
    EXPECT_EQ(sheet->attrinfo().at("model").toString(), "customed");
    EXPECT_EQ(test::cell(*sheet, 1, "num_mksignal"), 1.0);
    t->signalmodel->setFitmode("faradayStep");
    EXPECT_FALSE(t->createstaticssheet());
    test::TempDir dir;
    t->workfolder = dir.path();
    t->statistics();
    EXPECT_GT(QFileInfo(dir.file("mkNum.tif")).size(), 0);
}

// How a toolbox is told to go while work behind its busy dialog runs: closed from code (as
// QWindow::close does, which its modality does not hold back) or deleted later.
enum class Goes { Closed, DeletedLater };

void tellToGo(DaraveveVidaZod *w, Goes how)
{
    if (how == Goes::Closed)
        w->close();
    else
        w->deleteLater();
}

std::string goesName(const ::testing::TestParamInfo<Goes> &info)
{
    return info.param == Goes::Closed ? "Closed" : "DeletedLater";
}

// A toolbox told to go while its model file is written or read: it goes once the work has
// ended, the file written whole and the loaded model shown first. The window (and the busy
// dialog on the caller's stack with it) was deleted under the dialog's event loop, and the
// save or load went on in freed memory.
class ToolboxGoingDuringModelFileWork : public ::testing::TestWithParam<Goes> {};

TEST_P(ToolboxGoingDuringModelFileWork, ASaveEndsWithItsFileWholeBeforeTheWindowGoes)
{
    test::TempDir dir;
    const QString path = dir.file("closing.vlmmd");
    auto t = std::make_unique<Worked>();
    // The writer makes the fit trace first; it waits there until the window was told to go.
    std::atomic<bool> told{false};
    const NdArray trace = *(*t)->signalmodel->rawdata();
    (*t)->signalmodel->setFitdataLater(std::make_shared<nanoporestore::LaterFitdata>(std::function<NdArray()>([&] {
        for (int i = 0; i < 500 && QThread::currentThread() != qApp->thread() && !told.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return trace.copy();
    })));
    const nanoporestore::SignalModel before = *(*t)->signalmodel;
    QTimer::singleShot(0, t->w, [&] {
        tellToGo(t->w, GetParam());
        told.store(true);
    });
    t->dialogs->files.push_back(path);
    (*t)->actioncontainer["actionsavemodel"]->trigger();
    ASSERT_TRUE(told.load());
    ASSERT_FALSE(t->w.isNull());
    EXPECT_TRUE(t->dialogs->showed("Model save finished!"));
    QTRY_VERIFY_WITH_TIMEOUT(t->w.isNull(), 5000);
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    expectSameModel(before, *read.model);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"closing.vlmmd"});
}

TEST_P(ToolboxGoingDuringModelFileWork, ALoadEndsWithItsModelShownBeforeTheWindowGoes)
{
    test::TempDir dir;
    const QString path = dir.file("big.vlmmd");
    nanoporestore::initdata(test::traceRecord(test::plantedSamples(3000000, 5000), 100000))->savemodelv2(path);
    Toolbox t;
    bool told = false;
    QTimer::singleShot(0, t.w, [&] {
        tellToGo(t.w, GetParam());
        told = true;
    });
    t.dialogs->files.push_back(path);
    t->actioncontainer["actionloadmodel"]->trigger();
    ASSERT_TRUE(told);
    ASSERT_FALSE(t.w.isNull());
    EXPECT_TRUE(t.dialogs->showed("Model Load succeed!"));
    EXPECT_EQ(t->signalmodel->datasize(), 3000000);
    QTRY_VERIFY_WITH_TIMEOUT(t.w.isNull(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Toolbox, ToolboxGoingDuringModelFileWork, ::testing::Values(Goes::Closed, Goes::DeletedLater), goesName);

// A close asked for while a changed model is written still asks once the file is written
// when the model changed again meanwhile: No keeps the window, its model and the file.
TEST(ToolboxModelFile, ACloseDuringASaveAsksAboutChangesMadeMeanwhile)
{
    test::TempDir dir;
    const QString path = dir.file("changed.vlmmd");
    Worked t;
    std::atomic<bool> told{false};
    const NdArray trace = *t->signalmodel->rawdata();
    t->signalmodel->setFitdataLater(std::make_shared<nanoporestore::LaterFitdata>(std::function<NdArray()>([&] {
        for (int i = 0; i < 500 && QThread::currentThread() != qApp->thread() && !told.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return trace.copy();
    })));
    QTimer::singleShot(0, t.w, [&] {
        t->close();
        told.store(true);
        t->deletesignal();   // a change the file does not hold
    });
    t.dialogs->answers = {true, false};   // delete the signal, then keep the window
    t.dialogs->files.push_back(path);
    t->actioncontainer["actionsavemodel"]->trigger();
    ASSERT_TRUE(told.load());
    QTRY_COMPARE_WITH_TIMEOUT(t.dialogs->questions.size(), size_t(2), 5000);
    EXPECT_EQ(t.dialogs->questions[1].title, "Close");
    QTest::qWait(50);
    ASSERT_FALSE(t.w.isNull());
    EXPECT_EQ(t->signalmodel->size(), 2);
    const nanoporestore::ModelFileResult read = nanoporestore::readModelFile(path);
    ASSERT_TRUE(read.model) << read.message.toStdString();
    EXPECT_EQ(read.model->size(), 3);
}

} // namespace
} // namespace velmora


