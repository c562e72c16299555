// The window's tools in the main window: every kind of edit (a denoise applied, ranges
// dropped, a trend removed, a channel recomputed from an expression, sweeps joined)
// marks the project unsaved and comes back exactly from the saved project file; the
// cursor range sent to a table becomes a Table item of the folder.
#include "../app/apptest.h"
#include "signalwin.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::Window;
using test::whenModal;

void ok(QDialogButtonBox *box) { QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton); }

std::shared_ptr<VlmSamData> samItem(const Window &w, const QString &name)
{
    return std::dynamic_pointer_cast<VlmSamData>(w->vlmmodel->project.at("Folder1").Data.at(name));
}

SampleRecordViewer *openViewer(Window &w, const QString &name)
{
    const ItemPath path{"Folder1", "Data", name, std::nullopt};
    EXPECT_TRUE(w->openItemWindow(path));
    auto *v = dynamic_cast<SampleRecordViewer *>(w->windows().window(path));
    if (v)
        test::waitTrace(*v);
    return v;
}

// Every sweep, channel and sample of two files, element types included.
void expectSameSamples(const VlmSamData &a, const VlmSamData &b)
{
    ASSERT_EQ(a.sweeps(), b.sweeps());
    for (const QString &s : a.sweeps()) {
        ASSERT_EQ(a[s].channels(), b[s].channels());
        for (const QString &c : a[s].channels())
            EXPECT_TRUE(a[s][c].data().identical(b[s][c].data())) << s.toStdString() << "/" << c.toStdString();
    }
}

TEST(SignalToolsInMain, EveryEditSurvivesASaveAndReopen)
{
    Window w;
    test::TempDir dir;
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(5000))});
    const QString name = test::items(*w, "Folder1", "Data").value(0);
    const QString path = dir.file("p.vlm");
    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_FALSE(w->unsaved);
    w->window()->show();
    SampleRecordViewer *v = openViewer(w, name);
    ASSERT_TRUE(v);
    auto item = samItem(w, name);
    const double fs = v->model->fs();
    auto saveAndReopen = [&] {
        EXPECT_TRUE(w->unsaved);
        w->actionContainer.value("actionSave")->trigger();
        EXPECT_FALSE(w->unsaved);
        Window again;
        again->loadproject(path);
        expectSameSamples(*samItem(again, name), *item);
    };

    // A median filter of the whole trace, applied from the dialog.
    v->actioncontainer["actiondenoise"]->trigger();
    auto *denoise = qobject_cast<Denoise *>(v->signaltools->dialog());
    ASSERT_TRUE(denoise);
    denoise->comboBox_method->setCurrentText("medfilt");
    denoise->spinBox_kernelsize->setValue(5);
    denoise->radioButton_2->setChecked(true);
    ok(denoise->buttonBox);
    v->signaltools->waitForTool();
    EXPECT_EQ((*item)["Group1"]["Current"].data().dtype(), DType::Float64);

    // Samples 1000 to 1999 dropped from both channels.
    v->actioncontainer["actiondropdata"]->trigger();
    v->signaltools->dropDialog()->pushButton->click();
    v->signaltools->setDeleteRegion(0, 1000 / fs, 2000 / fs);
    ok(v->signaltools->dropDialog()->buttonBox);
    EXPECT_EQ((*item)["Group1"]["Voltage"].size(), 4000);

    // The drawn trend removed.
    v->actioncontainer["actionDetrend"]->trigger();
    ASSERT_TRUE(v->signaltools->detrendDialog());
    v->signaltools->detrendDialog()->accept();
    saveAndReopen();

    // A channel recomputed from an expression over the sweep.
    const double current = (*item)["Group1"]["Current"].data().at(10);
    const double voltage = (*item)["Group1"]["Voltage"].data().at(10);
    whenModal([](QDialog *d) {
        auto *eval = static_cast<DataEvalDia *>(d);
        eval->lineEdit_expr->setText("Current * 2 + Voltage");
        eval->radioButton_fulltrace->setChecked(true);
        ok(eval->buttonBox);
    });
    v->actioncontainer["actioneval"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_DOUBLE_EQ((*item)["Group1"]["Current"].data().at(10), current * 2 + voltage);
    saveAndReopen();

    // Reset undoes them all, and that is saved too.
    v->actioncontainer["actionreset"]->trigger();
    EXPECT_EQ((*item)["Group1"]["Voltage"].size(), 5000);
    saveAndReopen();
}

TEST(SignalToolsInMain, JoinedSweepsSurviveASaveAndReopen)
{
    Window w;
    test::TempDir dir;
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(3000))});
    const QString name = test::items(*w, "Folder1", "Data").value(0);
    auto item = samItem(w, name);
    // A second sweep: a copy of the first with other samples.
    VlmDataSweep second = (*item)["Group1"].deepcopy();
    for (auto &[chname, ch] : second.channelmap())
        ch.setData(ch.data().astype(DType::Float64));
    item->insert("Group2", std::move(second));
    const QString path = dir.file("p.vlm");
    w.dialogs->files.push_back(path);
    w->window()->show();
    SampleRecordViewer *v = openViewer(w, name);
    ASSERT_TRUE(v);
    whenModal([](QDialog *d) { ok(static_cast<DataSelect *>(d)->buttonBox); });
    v->actioncontainer["actionconcat"]->trigger();
    v->signaltransfer->waitForRun();
    ASSERT_EQ(item->sweeps(), QStringList{"sweepAll"});
    EXPECT_EQ((*item)["sweepAll"]["Current"].size(), 6000);
    EXPECT_TRUE(w->unsaved);
    w->actionContainer.value("actionSave")->trigger();
    Window again;
    again->loadproject(path);
    expectSameSamples(*samItem(again, name), *item);
}

// A recording of 4000 samples imported and opened in its window, the cursors on the
// samples from and to.
SampleRecordViewer *openRecordingBetween(Window &w, const test::TempDir &dir, int from, int to)
{
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(4000))});
    w->window()->show();
    SampleRecordViewer *v = openViewer(w, test::items(*w, "Folder1", "Data").value(0));
    if (v) {
        v->cv1->setPos(from / v->model->fs());
        v->cv2->setPos(to / v->model->fs());
    }
    return v;
}

TEST(SignalToolsInMain, TheCursorRangeSentToATableBecomesATableItem)
{
    Window w;
    test::TempDir dir;
    SampleRecordViewer *v = openRecordingBetween(w, dir, 100, 350);
    ASSERT_TRUE(v);
    v->actioncontainer["actiontranstotb"]->trigger();
    const QStringList tables = test::items(*w, "Folder1", "Table");
    ASSERT_EQ(tables.size(), 1);
    std::shared_ptr<VlmTbModel> book = w->vlmmodel->project.at("Folder1").Table.at(tables[0]);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->at("result").rowcount(), 250);
    EXPECT_TRUE(w->windows().window(ItemPath{"Folder1", "Table", tables[0], std::nullopt}));
    EXPECT_TRUE(w->unsaved);
}

// "I-V" on a recording of two sweeps files the line chart "{item}_IV" as a Figure item
// and the workbook as the Table item "IV{item}" of the folder, without opening it; a
// second run gets the model's unique variant of that name.
TEST(SignalToolsInMain, TheIvCurveBecomesAFigureAndAnUnopenedTableNamedIV)
{
    Window w;
    test::TempDir dir;
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(3000))});
    const QString name = test::items(*w, "Folder1", "Data").value(0);
    auto item = samItem(w, name);
    item->insert("Group2", (*item)["Group1"].deepcopy());
    w->window()->show();
    SampleRecordViewer *v = openViewer(w, name);
    ASSERT_TRUE(v);
    for (int run = 0; run < 2; ++run) {
        whenModal([](QDialog *d) { ok(d->findChild<QDialogButtonBox *>("buttonBox")); });
        v->actioncontainer["actionIVcurve"]->trigger();
        v->signaltransfer->waitForRun();
    }
    const QStringList tables = test::items(*w, "Folder1", "Table");
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[0], "IV" + name);
    EXPECT_NE(tables[1], tables[0]);
    EXPECT_TRUE(tables[1].startsWith("IV" + name));
    for (const QString &t : tables) {
        EXPECT_EQ(w->vlmmodel->project.at("Folder1").Table.at(t)->keys(), QStringList{"IV"});
        EXPECT_FALSE(w->windows().window(ItemPath{"Folder1", "Table", t, std::nullopt})) << t.toStdString();
    }
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").contains(name + "_IV"));
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

// An analysis result of a kind the main window does not know files nothing.
TEST(SignalToolsInMain, AnAnalysisResultOfAnotherKindChangesNothing)
{
    Window w;
    auto *figure = new vlmfig::Fig2DCore;
    figure->setWindowTitle("a_allhist");
    VisualAnalysis result;
    result.name = "allpointhistogram";
    result.content.widgetID = figure;
    result.content.figtype = "Histfitline1ax";
    const bool unsaved = w->unsaved;
    const QStringList tables = test::items(*w, "Folder1", "Table");
    w->analyzeapply(result);
    EXPECT_TRUE(test::items(*w, "Folder1", "Figure").isEmpty());
    EXPECT_EQ(test::items(*w, "Folder1", "Table"), tables);
    EXPECT_EQ(w->unsaved, unsaved);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_FALSE(w->windows().subWindowOf(figure));
    delete figure;
}

// "Hist" files the all-point histogram of the cursor range as a Figure item named after
// the data item, with its window in the document area.
TEST(SignalToolsInMain, TheAllPointHistogramBecomesAFigureItem)
{
    Window w;
    test::TempDir dir;
    SampleRecordViewer *v = openRecordingBetween(w, dir, 100, 3000);
    ASSERT_TRUE(v);
    const QString name = v->info.item;
    v->actioncontainer["actionallhist"]->trigger();
    v->signaltransfer->waitForRun();
    EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{name + "_allhist"});
    auto *figure = dynamic_cast<QWidget *>(w->windows().window(ItemPath{"Folder1", "Figure", name + "_allhist", std::nullopt}));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->windowTitle(), name + "_allhist");
    // A second one drawn under the same title is filed under the model's unique
    // variant, which its window and sub-window then carry.
    v->actioncontainer["actionallhist"]->trigger();
    v->signaltransfer->waitForRun();
    const QStringList figures = test::items(*w, "Folder1", "Figure");
    ASSERT_EQ(figures.size(), 2);
    EXPECT_NE(figures[1], figures[0]);
    auto *second = dynamic_cast<QWidget *>(w->windows().window(ItemPath{"Folder1", "Figure", figures[1], std::nullopt}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->windowTitle(), figures[1]);
    EXPECT_EQ(w->windows().subWindowOf(dynamic_cast<DocumentWindow *>(second))->windowTitle(), figures[1]);
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

// "PSD" files the spectrum's line chart as "<folder>Figurepsd", a second one under the
// project's next free name; "superlets" files the time-frequency map "{item}_timefreq".
TEST(SignalToolsInMain, TheSpectrumAndTheSuperletMapBecomeFigureItems)
{
    Window w;
    test::TempDir dir;
    SampleRecordViewer *v = openRecordingBetween(w, dir, 100, 2100);
    ASSERT_TRUE(v);
    const QString name = v->info.item;
    v->actioncontainer["actionPSD"]->trigger();
    v->signaltransfer->waitForRun();
    v->actioncontainer["actionPSD"]->trigger();
    v->signaltransfer->waitForRun();
    const QStringList figures = test::items(*w, "Folder1", "Figure");
    ASSERT_EQ(figures.size(), 2);
    EXPECT_EQ(figures[0], "Folder1Figurepsd");
    EXPECT_NE(figures[1], figures[0]);
    for (const QString &f : figures) {
        auto *figure = dynamic_cast<QWidget *>(w->windows().window(ItemPath{"Folder1", "Figure", f, std::nullopt}));
        ASSERT_TRUE(figure) << f.toStdString();
        EXPECT_EQ(figure->windowTitle(), f);
    }
    v->actioncontainer["actionsuperfreq"]->trigger();
    v->signaltransfer->waitForRun();
    auto *map = dynamic_cast<QWidget *>(w->windows().window(ItemPath{"Folder1", "Figure", name + "_timefreq", std::nullopt}));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->windowTitle(), name + "_timefreq");
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w.dialogs->boxes().empty());
}

// Each analysis run from the window's tool bar as a user runs it: one figure window
// appears in the document area, titled, shown at 800 x 600, and the item table lists it
// with its type in the folder's Figure group; the window the analysis drew is the one
// placed (its message reached the main window), and the I-V workbook is listed in the
// Table group.
TEST(SignalToolsInMain, EachAnalysisShowsItsFigureWindowAndListsIt)
{
    const struct {
        const char *action;
        const char *suffix;   // the title after the item's name; nullptr: "<folder>Figurepsd"
        const char *figtype;
        bool iv;              // asks its dialog, sends the figure under "fig" and a workbook
    } cases[] = {
        {"actionallhist", "_allhist", "Histfitline1ax", false},
        {"actionIVcurve", "_IV", "LineChart1ax", true},
        {"actionsuperfreq", "_timefreq", "TimeFreq", false},
        {"actionPSD", nullptr, "LineChart1ax", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Window w;
        test::TempDir dir;
        w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(4000))});
        const QString name = test::items(*w, "Folder1", "Data").value(0);
        auto item = samItem(w, name);
        item->insert("Group2", (*item)["Group1"].deepcopy());
        w->window()->show();
        SampleRecordViewer *v = openViewer(w, name);
        ASSERT_TRUE(v);
        v->cv1->setPos(100 / v->model->fs());
        v->cv2->setPos(2100 / v->model->fs());
        QSignalSpy results(v, &SampleRecordPanel::sigVisualanalysis);
        QSignalSpy spectra(v, &SampleRecordPanel::psdsignal);
        const QList<QMdiSubWindow *> before = w->mdiMain->subWindowList();
        if (c.iv)
            whenModal([](QDialog *d) { ok(d->findChild<QDialogButtonBox *>("buttonBox")); });
        v->actioncontainer[c.action]->trigger();
        v->signaltransfer->waitForRun();
        const QString title = c.suffix ? name + c.suffix : QStringLiteral("Folder1Figurepsd");

        QList<QMdiSubWindow *> added = w->mdiMain->subWindowList();
        for (QMdiSubWindow *s : before)
            added.removeAll(s);
        ASSERT_EQ(added.size(), 1);
        QMdiSubWindow *sub = added[0];
        auto *fig = qobject_cast<vlmfig::Fig2DCore *>(sub->widget());
        ASSERT_TRUE(fig);
        EXPECT_EQ(fig->windowTitle(), title);
        EXPECT_EQ(sub->windowTitle(), title);
        EXPECT_EQ(sub->size(), QSize(800, 600));
        EXPECT_EQ(sub->windowIcon().cacheKey(), fig->windowIcon().cacheKey());
        EXPECT_TRUE(fig->isVisible());
        EXPECT_EQ(fig->tag.value("figtype").asString(), c.figtype);
        EXPECT_EQ(dynamic_cast<vlmfig::Fig2DCore *>(w->windows().window(ItemPath{"Folder1", "Figure", title, std::nullopt})), fig);
        if (c.suffix) {
            ASSERT_EQ(results.count(), 1);
            const auto result = results[0][0].value<VisualAnalysis>();
            EXPECT_EQ((c.iv ? result.fig : result.content).widgetID.data(), fig);
        } else {
            EXPECT_EQ(spectra.count(), 1);
            EXPECT_EQ(results.count(), 0);
        }

        test::selectTree(*w, "Folder1", "Figure");
        const QAbstractItemModel *listed = w->tableWidget_PE->model();
        ASSERT_EQ(listed->rowCount(), 1);
        EXPECT_EQ(listed->index(0, 1).data().toString(), title);
        EXPECT_EQ(listed->index(0, 2).data().toString(), c.figtype);
        test::selectTree(*w, "Folder1", "Table");
        ASSERT_EQ(listed->rowCount(), c.iv ? 1 : 0);
        if (c.iv) {
            EXPECT_EQ(listed->index(0, 1).data().toString(), "IV" + name);
        }
        EXPECT_TRUE(w->unsaved);
        EXPECT_TRUE(w.dialogs->boxes().empty());
    }
}

// With no folder on view (a click beside the tree's nodes) the figure of an analysis goes
// to the signal window's folder, whose Figure group the tree then shows.
TEST(SignalToolsInMain, WithNoFolderOnViewAnAnalysisFigureGoesToTheWindowsFolder)
{
    struct Case {
        const char *action;
        const char *figure;   // after the data item's name; the folder's name before "Figurepsd"
    };
    const Case cases[] = {{"actionallhist", "_allhist"}, {"actionPSD", "psd"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        Window w;
        test::TempDir dir;
        SampleRecordViewer *v = openRecordingBetween(w, dir, 100, 3000);
        ASSERT_TRUE(v);
        test::clearTree(*w);
        ASSERT_FALSE(w->vlmmodel->rootitem());
        w.dialogs->clear();
        v->actioncontainer[c.action]->trigger();
        v->signaltransfer->waitForRun();
        const QString name = QString(c.figure) == "psd" ? QString("Folder1Figurepsd") : v->info.item + c.figure;
        EXPECT_EQ(test::items(*w, "Folder1", "Figure"), QStringList{name});
        EXPECT_TRUE(w->windows().window(ItemPath{"Folder1", "Figure", name, std::nullopt}));
        EXPECT_EQ(w->treeWidget_PE->currentItem(), w->treeRoot.value("Folder1").subtree.value("Figure"));
        EXPECT_TRUE(w->unsaved);
        EXPECT_TRUE(w.dialogs->boxes().empty());
    }
}
} // namespace
} // namespace velmora
