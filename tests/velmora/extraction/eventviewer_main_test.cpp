// The event viewer opened from the main window: an analysed recording's Table item
// carries its fitted traces, "View fitted Signal" asks for the sheet and opens the
// viewer, which steps through the events; the traces come back from a saved project.
#include "../app/apptest.h"
#include "../signalwindow/signalwin.h"
#include "extractionfixture.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"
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
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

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
    test::writeFile(dir, "r.dat",
                    QByteArray(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 4)));
    w->loadfile(dir.file("r.dat"));
    const QString data = test::items(*w, "Folder1", "Data").value(0);
    w->window()->show();
    ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Data", data, std::nullopt}));
    auto *v = dynamic_cast<SampleRecordViewer *>(w->windows().window(ItemPath{"Folder1", "Data", data, std::nullopt}));
    ASSERT_TRUE(v);
    test::waitTrace(*v);

    test::answerParamDialog([&](ParamInput &d) {
        test::chooseModel(d, "singleStepOriginal");
        d.doubleSpinBox_baseline->setValue(120);
        d.doubleSpinBox_Threhold->setValue(100);
        d.doubleSpinBox_fluctuation->setValue(5);
        d.radioButton_fulltrace->setChecked(true);
    });
    v->actioncontainer["actionnanoporeanalysis"]->trigger();
    ASSERT_TRUE(test::waitFor([&] { return !v->signalextraction; }));
    test::settle();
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
    EXPECT_EQ(w->windows().subWindowOf(viewer)->size(), QSize(800, 600));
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

} // namespace
} // namespace velmora
