// The toolbox window as a user meets it: built, given a trace, its list, status line,
// actions, keys, the whole-trace plots and manual cutting.
#include "toolboxfixture.h"

#include "core/errors.h"
#include "../extraction/extractionfixture.h"
#include "testutil.h"
#include "trace/minmaxpyramid.h"
#include "velmora/apps/tools/poreestimate.h"
#include "velmora/lang/lang_resources.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QRegion>
#include <QScopeGuard>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace velmora {
namespace {

using test::Toolbox;

QStringList toolBarNames(QToolBar *bar)
{
    QStringList names;
    for (QAction *a : bar->actions())
        names << a->objectName();
    return names;
}

TEST(ToolboxShell, ActionsToolBarsAndTitleBeforeAnyTrace)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    EXPECT_EQ(w.windowTitle(), "Daraveve Vidazod ID:" + w.windowIdText());
    EXPECT_TRUE(w.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w.size(), QSize(1024, 768));
    EXPECT_EQ(w.statusBar(), w.statusbar);
    EXPECT_TRUE(w.statusbar->progressbar->isHidden());
    EXPECT_EQ(w.actioncontainer.size(), 25);
    EXPECT_EQ(w.actioncontainer.keys().first(), "menuExport");
    EXPECT_EQ(toolBarNames(w.maintoolBar), maintoolBarActions());
    EXPECT_EQ(toolBarNames(w.toolBar_autosignal), autosignalToolBarActions());
    EXPECT_EQ(toolBarNames(w.toolBar_analysis), analysisToolBarActions() + QStringList{"actionPoreSize"});
    // Every name of the table binds to an operation and its action is enabled.
    for (const ToolboxAction &row : toolboxActionTable()) {
        const QString name = QString::fromLatin1(row.obname);
        ASSERT_TRUE(w.operation(QString::fromLatin1(row.operation))) << row.operation;
        EXPECT_TRUE(w.actioncontainer[name]->isEnabled()) << row.obname;
        EXPECT_EQ(w.actioncontainer[name]->toolTip(), w.actioncontainer[name]->text());
    }
    EXPECT_EQ(w.actioncontainer["actionloadmodel"]->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_TRUE(w.actioncontainer["actionManualAdd"]->isCheckable());
    QStringList exports;
    for (QAction *a : w.menuContainer["menuExport"]->actions())
        exports << a->objectName();
    EXPECT_EQ(exports, QStringList({"actionResult", "actionexportmarkerSinal", "actionExportRawData"}));
    EXPECT_FALSE(w.pbt_autofind->isEnabled());
    EXPECT_TRUE(w.dockWidget->isHidden());
    // Nothing to act on yet: the analysis says why.
    w.actioncontainer["actionSigExtraction"]->trigger();
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_EQ(t.dialogs->boxes[0].title, "Alert");
}

TEST(ToolboxShell, TheHistogramAndSaveSayThereIsNoTraceYet)
{
    const QString said = "The toolbox holds no trace yet: open one from a sampled signal or load a model file.";
    for (const char *action : {"actionHistFig", "actionsavemodel"}) {
        SCOPED_TRACE(action);
        Toolbox t(std::nullopt);
        ASSERT_FALSE(t->signalmodel);
        t->actioncontainer[action]->trigger();
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        EXPECT_EQ(t.dialogs->boxes[0].text, said);
        EXPECT_TRUE(t.dialogs->asked.isEmpty());
        EXPECT_TRUE(t->linecontainer.isEmpty());
    }
}

// The pore-size calculator opens from the last button of the analysis tool bar, one
// window at a time, and the button follows the language.
TEST(ToolboxShell, ThePoreSizeCalculatorOpensFromTheAnalysisToolBar)
{
    Toolbox t;
    t->show();
    QAction *action = t->toolBar_analysis->actions().last();
    ASSERT_EQ(action->objectName(), "actionPoreSize");
    EXPECT_EQ(action->toolTip(), "Pore Size");
    EXPECT_FALSE(action->icon().isNull());
    auto calculators = [&] { return t->findChildren<Cacl *>(); };
    QWidget *button = t->toolBar_analysis->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(calculators().size(), 1);
    Cacl *first = calculators()[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calculators(), QList<Cacl *>{first});
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calculators().isEmpty());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calculators().size(), 1);

    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(action->text(), QString::fromUtf8("孔径计算"));
    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::processEvents();
    EXPECT_EQ(action->text(), "Pore Size");
}

TEST(ToolboxShell, EscapeIsSwallowedAndClosingSaysWhichWindow)
{
    Toolbox t;
    QString closed;
    QObject::connect(t.w, &DaraveveVidaZodUi::closesignal, [&](const QString &id) { closed = id; });
    t->show();
    QTest::keyClick(t.w, Qt::Key_Escape);
    EXPECT_TRUE(t->isVisible());
    const QString id = t->windowIdText();
    t->close();
    EXPECT_EQ(closed, id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.w.isNull());
}

// The Model field shows every model's whole name at the window's opening size, with the
// padding of each theme's style sheet: it looks the same with its first and with its last
// letter brought into view ("singleStepOriginal" was cut after "Origin").
TEST(ToolboxShell, TheModelFieldShowsTheWholeNameOfEveryModel)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.initdata(test::traceRecord(std::vector<float>(2000, 1.f), 1000, {{100, 200}}));
    ASSERT_TRUE(test::activate(t.w));
    QStringList names = nanoporestore::analysismodel();
    names << "IDMS" << "manual";
    const QString before = vlmtheme().style;
    const auto restore = qScopeGuard([&] { vlmtheme().style = before; });
    for (const char *theme : {"lightblue", "dark", "lightgray", "darkblue"}) {
        vlmtheme().style = QString::fromLatin1(theme);
        w.setqss();
        for (const QString &name : names) {
            SCOPED_TRACE(theme + (" " + name.toStdString()));
            w.signalmodel->setFitmode(name);
            w.updatestatus();
            QLineEdit *field = w.lineEdit_model;
            ASSERT_EQ(field->text(), name);
            QTest::qWait(10);
            const QImage first = field->grab().toImage();
            field->setCursorPosition(int(name.size()));
            const QImage last = field->grab().toImage();
            EXPECT_TRUE(first == last) << field->width() << " px for " << field->fontMetrics().horizontalAdvance(name)
                                       << " px of text";
            // And the field is whole on screen, not cut by the pane it stands in.
            EXPECT_EQ(field->visibleRegion(), QRegion(field->rect()))
                << field->visibleRegion().boundingRect().width() << " of " << field->width() << " px";
        }
    }
}

TEST(ToolboxTrace, TakesOverARecordListsItsSignalsAndShowsTheFirst)
{
    struct Case {
        qint64 samples;
        double fs;
        std::vector<std::pair<qint64, qint64>> spans;
        QString duration;
    };
    for (const Case &c : std::vector<Case>{{48000, 100000, {{100, 500}, {800, 1200}}, "480.00 ms"},
                                           {250000, 100000, {}, "2.50 s"}}) {
        Toolbox t;
        std::vector<float> samples(size_t(c.samples), 120.f);
        t->initdata(test::traceRecord(samples, c.fs, c.spans, "T"));
        DaraveveVidaZod &w = *t.w;
        EXPECT_EQ(w.windowTitle(), "Daraveve Vidazod    T");
        EXPECT_EQ(w.lineEdit_model->text(), "manual");
        EXPECT_EQ(w.lineEdit_datasize->text(), c.duration);
        EXPECT_EQ(w.lineEdit_sigstatus->text(), QString::number(c.spans.size()));
        EXPECT_EQ(w.listView->model()->rowCount(), int(c.spans.size()));
        EXPECT_EQ(w.tbmodel->rowCount(), 0);
        if (c.spans.empty()) {
            EXPECT_EQ(w.currentsignalindex(), -1);
            EXPECT_EQ(w.scatteritem, nullptr);
            continue;
        }
        EXPECT_EQ(w.signalmodel->datalist(), QStringList({"signal0", "signal1"}));
        EXPECT_EQ(w.signalmodel->at("signal1").name(), 1);
        EXPECT_EQ(*w.signalmodel->currentindex(), "signal0");
        ASSERT_NE(w.scatteritem, nullptr);
        // The signal's samples widened by 200 on each side, cut at the trace's start.
        EXPECT_EQ(w.scatteritem->dataCount(), 700);
        EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
        // The fit trace is a copy: changing it leaves the trace.
        w.signalmodel->updatefitdata(0, 10, std::vector<double>{1.0});
        EXPECT_EQ(w.signalmodel->rawdata()->at(0), 120.0);
    }
}

TEST(ToolboxTrace, ARecordThatCannotBeTakenOverSaysWhy)
{
    Toolbox t;
    std::vector<float> samples(1000, 1.f);
    Record record = test::traceRecord(samples, 1000, {{100, 5000}});
    EXPECT_THROW(t->initdata(record), ValueError);
    EXPECT_EQ(t->signalmodel, nullptr);
}

TEST(ToolboxTrace, SelectingAnotherSignalShowsItAndKeysReachTheirButtons)
{
    Toolbox t;
    std::vector<std::pair<qint64, qint64>> events;
    const std::vector<float> samples = test::plantedSamples(16000, 4000, &events);
    t->initdata(test::traceRecord(samples, 10000, events));
    DaraveveVidaZod &w = *t.w;
    ASSERT_TRUE(test::activate(t.w));
    const QRect row1 = w.listView->visualRect(w.listView->model()->index(1, 0));
    QTest::mouseClick(w.listView->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal1");
    EXPECT_EQ(w.statusbar->currentMessage(), "signal1, unextracted");
    // "Del" deletes the current signal and the next one is shown.
    test::typeKey(Qt::Key_Delete);
    EXPECT_EQ(w.signalmodel->datalist(), QStringList({"signal0", "signal2", "signal3"}));
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal2");
    EXPECT_EQ(w.lineEdit_sigstatus->text(), "3");
    // "Return" confirms steps: with no boundary picked it says so.
    test::typeKey(Qt::Key_Return);
    EXPECT_TRUE(t.dialogs->showed("only one boundary!"));
    // "L" starts nothing.
    t.dialogs->clear();
    test::typeKey(Qt::Key_L);
    EXPECT_TRUE(t.dialogs->boxes.empty());
}

TEST(ToolboxTrace, TheWholeTraceWithLevelLinesAndWithTheFit)
{
    Toolbox t;
    std::vector<float> samples(9000, 90.f);
    samples[10] = 30.f;
    samples[20] = 150.f;
    t->initdata(test::traceRecord(samples, 1000, {{1000, 2000}}));
    DaraveveVidaZod &w = *t.w;
    EXPECT_FALSE(w.initlevel());
    w.actioncontainer["actionplotrawdata"]->trigger();
    EXPECT_EQ(w.workmodel, "rawdatamode");
    ASSERT_TRUE(w.initlevel());
    const double mean = (8998 * 90.0 + 30 + 150) / 9000;
    EXPECT_NEAR(w.initlevel()->first, mean, 1e-9);
    EXPECT_NEAR(w.initlevel()->second, mean - mean / 3, 1e-9);
    EXPECT_EQ(w.baselinecurose->labelText(), QString("baseline %1pA").arg(mean, 0, 'f', 2));
    w.baselinecurose->setPos(100);
    EXPECT_EQ(w.baselinecurose->labelText(), "baseline 100.00 pA");
    // Bounded by the trace.
    w.levelcurose->setPos(10);
    EXPECT_EQ(w.levelcurose->value(), 30.0);
    w.actioncontainer["actionplotfitdata"]->trigger();
    EXPECT_FALSE(w.initlevel());
    EXPECT_EQ(w.workmodel, "rawdatamode");
    // A signal drawn again forgets the lines.
    w.signalviewupdate();
    EXPECT_EQ(w.workmodel, "signalmode");
    EXPECT_FALSE(w.initlevel());
}

// The ADEPT models' fit trace has two columns: the signal shows the fitted curve (the
// first) and the idealised levels (the second) over its window.
TEST(ToolboxTrace, ATwoColumnFitShowsBothCurvesOfItsWindow)
{
    Toolbox t;
    t->initdata(test::traceRecord(std::vector<float>(9000, 90.f), 1000, {{1000, 2000}}));
    DaraveveVidaZod &w = *t.w;
    std::vector<double> rows(2 * 9000);
    for (size_t i = 0; i < 9000; ++i) {
        rows[2 * i] = 50.0 + double(i % 97);
        rows[2 * i + 1] = -double(i);
    }
    w.signalmodel->setFitdata(NdArray::fromVector(std::move(rows), {9000, 2}));
    w.signalmodel->setFitmode("singleStepAdept2");
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (const QString &name : nanoporestore::head())
        cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::vector<double>{1.0}));
    w.signalmodel->at("signal0").setSignal(frame::DataFrame::fromColumns(cols));
    w.signalviewupdate();
    ASSERT_NE(w.fitplotitem, nullptr);
    const int n = w.fitplotitem->data()->size();
    const nanoporestore::Window win = w.signalmodel->currentWindow();
    ASSERT_EQ(n, int(win.size()));
    QCPGraph *second = w.pw->graph(w.pw->graphCount() - 1);
    ASSERT_NE(second, w.fitplotitem);
    ASSERT_EQ(second->data()->size(), n);
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(win.start + i);
        ASSERT_EQ(w.fitplotitem->data()->at(i)->value, 50.0 + double(k % 97)) << i;
        ASSERT_EQ(second->data()->at(i)->value, -double(k)) << i;
    }
}

// The whole trace with a two-column fit: each drawn column is read from the fit trace in
// place (a copy of a column held one more trace's worth of doubles) and shows the column.
TEST(ToolboxTrace, TheWholeTraceWithATwoColumnFitReadsItsColumnsInPlace)
{
    struct Case {
        const char *mode;
        int columns;   // the columns drawn
    };
    for (const Case c : {Case{"singleStepAdept2", 2}, Case{"multistepKmeans", 1}}) {
        SCOPED_TRACE(c.mode);
        Toolbox t;
        t->initdata(test::traceRecord(std::vector<float>(9000, 90.f), 1000, {{1000, 2000}}));
        DaraveveVidaZod &w = *t.w;
        std::vector<double> rows(2 * 9000);
        for (size_t i = 0; i < 9000; ++i) {
            rows[2 * i] = 50.0 + double(i % 97);
            rows[2 * i + 1] = 10.0 + double(i % 89);
        }
        rows[2 * 3000] = 400;       // a spike in each column
        rows[2 * 4500 + 1] = -500;
        w.signalmodel->setFitdata(NdArray::fromVector(std::move(rows), {9000, 2}));
        w.signalmodel->setFitmode(c.mode);
        w.resize(900, 600);
        w.show();
        w.actioncontainer["actionplotfitdata"]->trigger();
        ASSERT_EQ(int(w.pw->pyramidCurves().size()), c.columns);
        const std::pair<double, double> shown[] = {{50.0, 400.0}, {-500.0, 98.0}};
        for (int k = 0; k < c.columns; ++k) {
            SCOPED_TRACE(k);
            const auto &p = w.pw->curvePyramid(size_t(k));
            EXPECT_TRUE(p->samples().sharesStorageWith(*w.signalmodel->fitdata()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return p->ready(); }, 10000));
            w.pw->replot(QCustomPlot::rpImmediateRefresh);
            QCPGraph *g = w.pw->pyramidCurves()[size_t(k)];
            ASSERT_GT(g->data()->size(), 0);
            double lo = INFINITY, hi = -INFINITY;
            for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
                lo = std::min(lo, it->value);
                hi = std::max(hi, it->value);
            }
            EXPECT_EQ(std::make_pair(lo, hi), shown[k]);
        }
    }
}

// A compact two-column fit trace over an N x 2 array (what a run's recipe makes), counting
// how often it is made.
class ArrayColumns : public nanoporestore::FitColumns {
public:
    explicit ArrayColumns(NdArray rows) : rows_(std::move(rows)) {}
    std::size_t rows() const override { return rows_.shape()[0]; }
    void readColumn(std::size_t column, std::size_t first, std::size_t count, double *out) const override
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = rows_.data<double>()[2 * (first + i) + column];
    }

private:
    NdArray rows_;
};

// A fit trace held compact is read without its N x 2 array: the signal's window shows both
// columns, and the whole trace with its fit is drawn from pyramids that read the columns in
// blocks, the pyramids of the columns in place bin for bin. Once the model lets the fit
// trace go (before a run) the drawn curves keep nothing of it; a zoomed-in view makes it again.
TEST(ToolboxTrace, ACompactTwoColumnFitIsShownAndDrawnWithoutBeingHeldByTheCurves)
{
    Toolbox t;
    const std::size_t n = 300'000;
    t->initdata(test::traceRecord(std::vector<float>(n, 90.f), 1000, {{1000, 2000}}));
    DaraveveVidaZod &w = *t.w;
    std::vector<double> values(2 * n);
    for (size_t i = 0; i < n; ++i) {
        values[2 * i] = 50.0 + double(i % 97);
        values[2 * i + 1] = 10.0 + double(i % 89);
    }
    values[2 * 3000] = 400;
    values[2 * 4500 + 1] = -500;
    const NdArray rows = NdArray::fromVector(std::move(values), {n, 2});
    int made = 0;
    auto later = std::make_shared<nanoporestore::LaterFitdata>(
        std::function<std::shared_ptr<const nanoporestore::FitColumns>()>([&] {
            ++made;
            return std::make_shared<const ArrayColumns>(rows);
        }));
    w.signalmodel->setFitdataLater(later);
    w.signalmodel->setFitmode("singleStepAdept2");
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> cols;
    for (const QString &name : nanoporestore::head())
        cols.emplace_back(frame::Scalar(name), frame::ColumnInput(std::vector<double>{1.0}));
    w.signalmodel->at("signal0").setSignal(frame::DataFrame::fromColumns(cols));
    w.signalviewupdate();
    ASSERT_NE(w.fitplotitem, nullptr);
    const nanoporestore::Window win = w.signalmodel->currentWindow();
    QCPGraph *second = w.pw->graph(w.pw->graphCount() - 1);
    ASSERT_EQ(w.fitplotitem->data()->size(), int(win.size()));
    ASSERT_EQ(second->data()->size(), int(win.size()));
    for (int i = 0; i < int(win.size()); ++i) {
        const size_t k = size_t(win.start + i);
        ASSERT_EQ(w.fitplotitem->data()->at(i)->value, rows.data<double>()[2 * k]) << i;
        ASSERT_EQ(second->data()->at(i)->value, rows.data<double>()[2 * k + 1]) << i;
    }
    EXPECT_EQ(made, 1);

    w.resize(900, 600);
    w.show();
    w.actioncontainer["actionplotfitdata"]->trigger();
    ASSERT_EQ(w.pw->pyramidCurves().size(), 2u);
    std::weak_ptr<const nanoporestore::FitColumns> held = later->columns();
    std::vector<double> pa, va, pb, vb;
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const std::shared_ptr<trace::MinMaxPyramid> &p = w.pw->curvePyramid(c);
        EXPECT_EQ(p->samples().size(), 0u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->ready(); }, 10000));
        p->wait();   // its build is over, and lets go of its reader
        trace::MinMaxPyramid inPlace(rows, c);
        inPlace.buildNow();
        EXPECT_EQ(*p->mean(), *inPlace.mean());
        for (auto [first, last, columns] : {std::tuple{0.0, double(n), 800}, {100.5, 2e5, 333}, {4400.0, 4600.0, 800}}) {
            p->envelope(first, last, columns, pa, va);
            inPlace.envelope(first, last, columns, pb, vb);
            EXPECT_EQ(pa, pb);
            EXPECT_EQ(va, vb);
        }
        EXPECT_EQ(p->range(7, n - 3), inPlace.range(7, n - 3));
    }
    EXPECT_EQ(made, 1);

    later->release();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(w.pw->pyramidCurves().size(), 2u);
    // Zoomed in: the samples, made again.
    w.pw->curvePyramid(1)->envelope(4490, 4510, 800, pa, va);
    EXPECT_EQ(made, 2);
    ASSERT_FALSE(va.empty());
    EXPECT_EQ(*std::min_element(va.begin(), va.end()), -500.0);
}

TEST(ToolboxTrace, TheLevelLinesCarryADownwardTriangleAtTheirStart)
{
    Toolbox t;
    std::vector<float> samples(9000, 90.f);
    samples[4500] = 150.f;
    t->initdata(test::traceRecord(samples, 1000, {{1000, 2000}}));
    DaraveveVidaZod &w = *t.w;
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.actioncontainer["actionplotrawdata"]->trigger();
    // Inside the view (the threshold stops at the trace's minimum).
    w.baselinecurose->setPos(96);
    w.levelcurose->setPos(84);
    w.pw->setYRange(80, 100);
    w.pw->replot();
    const QImage img = w.pw->toPixmap().toImage();
    const double dpr = w.pw->toPixmap().devicePixelRatio();
    for (TraceLine *line : {w.baselinecurose.data(), w.levelcurose.data()}) {
        SCOPED_TRACE(line->name().toStdString());
        // The red width of each row of the marker at the left end (the line's own rows
        // left out), from the top down.
        const int y = int(std::lround(w.pw->yAxis->coordToPixel(line->value()) * dpr));
        const int left = int(w.pw->axisRect()->left() * dpr);
        std::vector<int> widths;
        for (int py = y - int(10 * dpr); py <= y + int(10 * dpr); ++py) {
            if (std::abs(py - y) <= int(1 * dpr) || py < 0 || py >= img.height())
                continue;
            int red = 0;
            for (int px = left; px < left + int(24 * dpr); ++px) {
                const QColor c = img.pixelColor(px, py);
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
            if (red)
                widths.push_back(red);
        }
        // A triangle pointing down is widest on top and narrows to its tip.
        ASSERT_GE(widths.size(), 4u);
        const auto widest = std::max_element(widths.begin(), widths.end());
        EXPECT_LE(widest - widths.begin(), 2);
        EXPECT_GE(*widest, int(8 * dpr));
        EXPECT_LT(2 * widths.back(), widths.front());
    }
}

// What needs the current signal says what is missing when there is none: a trace
// handed over without signals, all of them cleared, or the one last shown deleted while
// cutting by hand (the list selects nothing then). The alerts read "None" and "'signal0'".
TEST(ToolboxShell, ActionsOnTheCurrentSignalSayWhenThereIsNone)
{
    const QString none = "There is no signal: cut one first (\"Manual\" or the model \"cutsignal\").";
    const QString unselected = "No signal is selected: select one in the signal list first.";
    struct Case {
        const char *state;
        std::vector<std::pair<qint64, qint64>> spans;
        std::function<void(DaraveveVidaZod &)> before;
        QString said;
        bool hist;   // the histogram takes the whole trace while cutting by hand
    };
    const std::vector<Case> cases{
        {"no signals", {}, [](DaraveveVidaZod &) {}, none, true},
        {"cleared", {{100, 400}, {900, 1200}}, [](DaraveveVidaZod &w) { w.actioncontainer["actionclearallsignal"]->trigger(); }, none, true},
        {"deleted while cutting", {{100, 400}, {900, 1200}},
         [](DaraveveVidaZod &w) {
             w.actioncontainer["actionManualAdd"]->trigger();
             w.actioncontainer["actiondelsignal"]->trigger();
         },
         unselected, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        Toolbox t;
        t->initdata(test::traceRecord(std::vector<float>(4000, 100.f), 10000, c.spans));
        DaraveveVidaZod &w = *t.w;
        c.before(w);
        t.dialogs->clear();
        w.actioncontainer["actionHistFig"]->trigger();
        if (c.hist) {
            ASSERT_EQ(t.dialogs->boxes.size(), 1u);
            EXPECT_EQ(t.dialogs->boxes[0].text, c.said);
            EXPECT_TRUE(w.linecontainer.isEmpty());
        } else {
            EXPECT_TRUE(t.dialogs->boxes.empty());
        }
        // "Current Signal" of the spectral density (the one launch open without signals).
        t.dialogs->clear();
        test::answerDialog<nptbdialog::PsdParamEditerDialog>([](nptbdialog::PsdParamEditerDialog &d) { d.comboBox_input->setCurrentIndex(0); });
        w.actioncontainer["actionPSD"]->trigger();
        ASSERT_EQ(t.dialogs->boxes.size(), 1u);
        EXPECT_EQ(t.dialogs->boxes[0].text, c.said);
        if (w.signalmodel->size() > 0) {
            t.dialogs->clear();
            test::answerDialog<nptbdialog::STFTparamEditerDialog>([](nptbdialog::STFTparamEditerDialog &d) {
                d.comboBox_input->setCurrentIndex(0);
                d.checkBox_2->setChecked(false);
            });
            w.actioncontainer["actionSTFT"]->trigger();
            ASSERT_EQ(t.dialogs->boxes.size(), 1u);
            EXPECT_EQ(t.dialogs->boxes[0].text, c.said);
        }
        EXPECT_FALSE(w.batchRunning());
    }
}

TEST(ToolboxManualCutting, ARegionOfTheWholeTraceBecomesASignal)
{
    Toolbox t;
    std::vector<float> samples(20000, 100.f);
    t->initdata(test::traceRecord(samples, 10000, {{2900, 3100}, {8000, 9000}}));
    DaraveveVidaZod &w = *t.w;
    QAction *manual = w.actioncontainer["actionManualAdd"];
    manual->trigger();
    EXPECT_EQ(w.workmodel, "manualmode");
    EXPECT_FALSE(w.listView->isEnabled());
    ASSERT_TRUE(w.lr);
    ASSERT_NE(w.s1, nullptr);
    EXPECT_EQ(w.s1->dataCount(), 2);
    w.lr->setRegion(1.23456, 1.5);
    w.actioncontainer["actionaddsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->datalist().last(), "signal2");
    EXPECT_EQ(w.signalmodel->at("signal2").startindex(), 12345);
    EXPECT_EQ(w.signalmodel->at("signal2").stopindex(), 15000);
    EXPECT_EQ(w.s1->dataCount(), 3);
    EXPECT_EQ(w.lineEdit_sigstatus->text(), "3");
    manual->trigger();
    EXPECT_EQ(w.workmodel, "signalmode");
    EXPECT_TRUE(w.listView->isEnabled());
    EXPECT_EQ(w.s1, nullptr);
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal0");
    ASSERT_NE(w.scatteritem, nullptr);
    // "ClearAll" empties the list and the plot; the next signal is signal0 again.
    w.actioncontainer["actionclearallsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->size(), 0);
    EXPECT_EQ(w.lineEdit_sigstatus->text(), "0");
    EXPECT_EQ(w.scatteritem, nullptr);
    manual->trigger();
    EXPECT_EQ(w.s1->dataCount(), 0);
    w.actioncontainer["actionaddsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->datalist(), QStringList{"signal0"});
}

// While "Manual" is on, deleting a signal takes its mark off the trace and "ClearAll" keeps
// the trace and the region on view; a model file loaded meanwhile ends the cutting, whose
// region lay over the trace before.
TEST(ToolboxManualCutting, EditsKeepTheCuttingViewAndALoadedModelEndsIt)
{
    test::TempDir dir;
    const QString path = dir.file("other.vlmmd");
    {
        Toolbox other;
        other->initdata(test::traceRecord(std::vector<float>(5000, 80.f), 10000, {{100, 400}}));
        other.dialogs->files.push_back(path);
        other->actioncontainer["actionsavemodel"]->trigger();
        ASSERT_TRUE(other.dialogs->showed("Model save finished!"));
    }
    Toolbox t;
    t->initdata(test::traceRecord(std::vector<float>(20000, 100.f), 10000, {{2900, 3100}, {8000, 9000}, {12000, 13000}}));
    DaraveveVidaZod &w = *t.w;
    QAction *manual = w.actioncontainer["actionManualAdd"];
    manual->trigger();
    ASSERT_EQ(w.s1->dataCount(), 3);
    const double second = w.s1->data()->at(1)->key, third = w.s1->data()->at(2)->key;
    w.lr->setRegion(1.5, 1.7);
    // The signal last shown (signal0) is deleted: its mark goes, the others stay.
    w.actioncontainer["actiondelsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->datalist(), QStringList({"signal1", "signal2"}));
    ASSERT_EQ(w.s1->dataCount(), 2);
    EXPECT_EQ(w.s1->data()->at(0)->key, second);
    EXPECT_EQ(w.s1->data()->at(1)->key, third);
    // ClearAll: the trace, the region where it was and no mark.
    w.actioncontainer["actionclearallsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->size(), 0);
    EXPECT_EQ(w.workmodel, "manualmode");
    EXPECT_NE(w.plotDataitem, nullptr);
    ASSERT_NE(w.s1, nullptr);
    EXPECT_EQ(w.s1->dataCount(), 0);
    ASSERT_TRUE(w.lr);
    EXPECT_TRUE(w.lr->onPlot());
    EXPECT_EQ(w.lr->getRegion(), std::make_pair(1.5, 1.7));
    w.actioncontainer["actionaddsignal"]->trigger();
    EXPECT_EQ(w.signalmodel->at("signal0").startindex(), 15000);
    EXPECT_EQ(w.s1->dataCount(), 1);
    // A model loaded meanwhile ends the cutting: no region of this trace is left to cut.
    t.dialogs->files.push_back(path);
    w.actioncontainer["actionloadmodel"]->trigger();
    ASSERT_TRUE(t.dialogs->showed("Model Load succeed!"));
    EXPECT_FALSE(manual->isChecked());
    EXPECT_TRUE(w.listView->isEnabled());
    EXPECT_EQ(w.workmodel, "signalmode");
    EXPECT_EQ(w.s1, nullptr);
    EXPECT_FALSE(w.lr);
    EXPECT_EQ(*w.signalmodel->currentindex(), "signal0");
    t.dialogs->clear();
    w.actioncontainer["actionaddsignal"]->trigger();
    EXPECT_TRUE(t.dialogs->showed("There is no region to cut: switch on \"Manual\" first."));
    EXPECT_EQ(w.signalmodel->size(), 1);
}

// The whole trace ("RawPlot", "FitPlot") drawn while cutting by hand ends the cutting as
// unchecking "Manual" does: "Manual" stayed checked with the list disabled, and neither the
// region that "addsignal" cut from nor the marks were on view. A signal deleted while
// cutting takes its table off the result view.
TEST(ToolboxManualCutting, TheWholeTraceEndsTheCuttingAndADeletedSignalItsTable)
{
    {
        Toolbox t;
        t->initdata(test::traceRecord(test::plantedSamples(16000, 5000), 100000, {{1800, 2700}, {6800, 7700}}));
        DaraveveVidaZod &w = *t.w;
        test::confirmSteps(w, 0, {200, 500});
        ASSERT_EQ(w.tbmodel->rowCount(), 1);
        w.actioncontainer["actionManualAdd"]->trigger();
        w.actioncontainer["actiondelsignal"]->trigger();
        EXPECT_EQ(w.signalmodel->datalist(), QStringList{"signal1"});
        EXPECT_EQ(w.tbmodel->rowCount(), 0);
        EXPECT_EQ(w.workmodel, "manualmode");
    }
    for (const QString plot : {"actionplotrawdata", "actionplotfitdata"}) {
        SCOPED_TRACE(plot.toStdString());
        Toolbox t;
        t->initdata(test::traceRecord(std::vector<float>(20000, 100.f), 10000, {{2900, 3100}}));
        DaraveveVidaZod &w = *t.w;
        QAction *manual = w.actioncontainer["actionManualAdd"];
        manual->trigger();
        w.lr->setRegion(1.5, 1.7);
        w.actioncontainer[plot]->trigger();
        EXPECT_FALSE(manual->isChecked());
        EXPECT_TRUE(w.listView->isEnabled());
        EXPECT_EQ(w.workmodel, "rawdatamode");
        EXPECT_EQ(w.s1, nullptr);
        EXPECT_NE(w.plotDataitem, nullptr);
        EXPECT_EQ(w.initlevel().has_value(), plot == "actionplotrawdata");
        // Cutting again: a region on view and the marks.
        manual->trigger();
        EXPECT_TRUE(manual->isChecked());
        ASSERT_TRUE(w.lr);
        EXPECT_TRUE(w.lr->onPlot());
        ASSERT_NE(w.s1, nullptr);
        EXPECT_EQ(w.s1->dataCount(), 1);
    }
}

TEST(ToolboxManualCutting, TheRegionIsDraggedByItsEdgeAndByItsBand)
{
    Toolbox t;
    std::vector<float> samples(20000, 100.f);
    t->initdata(test::traceRecord(samples, 10000));
    DaraveveVidaZod &w = *t.w;
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t.w));
    w.actioncontainer["actionManualAdd"]->trigger();
    QTest::qWait(20);
    w.lr->setRegion(0.5, 1.0);
    w.pw->replot();
    const int y = w.pw->axisRect()->center().y();
    auto px = [&](double x) { return int(std::lround(w.pw->xAxis->coordToPixel(x))); };
    QTest::mousePress(w.pw, Qt::LeftButton, {}, QPoint(px(0.5), y));
    QTest::mouseMove(w.pw, QPoint(px(0.3), y));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, QPoint(px(0.3), y));
    EXPECT_NEAR(w.lr->getRegion().first, 0.3, 0.01);
    EXPECT_NEAR(w.lr->getRegion().second, 1.0, 1e-9);
    QTest::mousePress(w.pw, Qt::LeftButton, {}, QPoint(px(0.6), y));
    QTest::mouseMove(w.pw, QPoint(px(0.8), y));
    QTest::mouseRelease(w.pw, Qt::LeftButton, {}, QPoint(px(0.8), y));
    EXPECT_NEAR(w.lr->getRegion().first, 0.5, 0.01);
    EXPECT_NEAR(w.lr->getRegion().second, 1.2, 0.01);
}

TEST(ToolboxShell, ViewRangesCursorsAndTheRegionWithinTheTrace)
{
    struct Case {
        double traceEnd;
        std::pair<double, double> band;
        double cv1, cv2;
    };
    for (const Case &c : std::vector<Case>{{100, {22, 34}, 20, 30}, {25, {22, 25}, 20, 25}}) {
        Toolbox t;
        // fs 1 Hz: sample k at k seconds.
        t->initdata(test::traceRecord(std::vector<float>(size_t(c.traceEnd) + 1, 1.f), 1.0));
        t->pw->setXLimits(-1000, 1000);
        t->pw->setXRange(10, 40);
        t->pw->setYRange(-5, 15);
        EXPECT_DOUBLE_EQ(t->viewdx(), 30);
        EXPECT_DOUBLE_EQ(t->viewdy(), 20);
        EXPECT_EQ(t->xaxisrange(), std::make_pair(10.0, 40.0));
        t->addselecter();
        EXPECT_EQ(t->lr->getRegion(), c.band);
        t->lr->setRegion(0, 1);
        t->bringcursors();
        EXPECT_EQ(t->lr->getRegion(), c.band);
        t->addcurose();
        EXPECT_EQ(t->cv1->value(), c.cv1);
        EXPECT_EQ(t->cv2->value(), c.cv2);
        t->bringcursor1();
        EXPECT_EQ(t->cv1->value(), 25);
    }
}

TEST(ToolboxShell, MarksProgressAndSelectedRows)
{
    Toolbox t;
    // A signal starting at sample 29 at 100 Hz: 29 / 100 * 100 lies just below 29.
    t->initdata(test::traceRecord(std::vector<float>(100, 1.f), 100.0, {{29, 40}}));
    DaraveveVidaZod &w = *t.w;
    w.actioncontainer["actionManualAdd"]->trigger();
    ASSERT_EQ(w.s1->dataCount(), 1);
    EXPECT_EQ(w.s1->data()->at(0)->key, w.traceTime(28));
    w.addsigmarker("signal0", {0.125, 0.9});
    ASSERT_EQ(w.s1->dataCount(), 2);
    EXPECT_EQ(w.s1->data()->at(0)->key, w.traceTime(12));   // the marks stand in time order
    EXPECT_THROW(w.addsigmarker("x", {5.0, 6.0}), IndexError);
    w.actioncontainer["actionManualAdd"]->trigger();
    EXPECT_THROW(w.addsigmarker("x", {0.1, 0.2}), ValueError);
    // Progress: the bar moves, and at 100 it goes with a notice.
    w.statusbar->progressbar->show();
    for (int v : {0, 37, 99})
        w.updateprogress(v);
    EXPECT_FALSE(w.statusbar->progressbar->isHidden());
    EXPECT_TRUE(t.dialogs->boxes.empty());
    w.updateprogress(100);
    EXPECT_TRUE(w.statusbar->progressbar->isHidden());
    ASSERT_EQ(t.dialogs->boxes.size(), 1u);
    EXPECT_EQ(t.dialogs->boxes[0].title, "Notice");
    EXPECT_EQ(t.dialogs->boxes[0].text, "finished!");
    // Selected rows count once each.
    w.tbmodel->updatedata(frame::DataFrame::fromColumns(
        {{frame::Scalar("a"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4, 5})},
         {frame::Scalar("b"), frame::ColumnInput(std::vector<double>{1, 2, 3, 4, 5})}}));
    EXPECT_TRUE(w.tbselrows().isEmpty());
    w.tableView->selectionModel()->select(w.tbmodel->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.tableView->selectionModel()->select(w.tbmodel->index(4, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QList<int> rows = w.tbselrows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, QList<int>({1, 4}));
}

// A toolbox over four planted events whose first signal has confirmed steps.
struct FourSignals : Toolbox {
    FourSignals()
    {
        std::vector<std::pair<qint64, qint64>> events;
        const std::vector<float> samples = test::plantedSamples(16000, 4000, &events);
        w->initdata(test::traceRecord(samples, 10000, events));
        test::confirmSteps(*w, 0, {200, 500});
        w->selectRow(0);
        dialogs->clear();
    }
};

TEST(ToolboxListEditing, ClearAllResetAllResetAndDeleteAskFirstAndNoKeepsEverything)
{
    struct Case {
        const char *action;   // the action, "Del" for the key, "Reset" for the button
        QString title;
        int signalsAfterYes;
    };
    for (const Case &c : std::vector<Case>{{"actionclearallsignal", "ClearAll", 0},
                                           {"actionresetallsignal", "ResetAll", 4},
                                           {"actiondelsignal", "del signal", 3},
                                           {"Del", "del signal", 3},
                                           {"Reset", "Reset", 4}}) {
        SCOPED_TRACE(c.action);
        FourSignals t;
        DaraveveVidaZod &w = *t.w;
        ASSERT_TRUE(test::activate(t.w));
        ASSERT_EQ(w.tbmodel->rowCount(), 1);
        auto act = [&] {
            if (c.action == QLatin1String("Del"))
                test::typeKey(Qt::Key_Delete);
            else if (c.action == QLatin1String("Reset"))
                QTest::mouseClick(w.pbt_reset, Qt::LeftButton);
            else
                w.actioncontainer[c.action]->trigger();
        };
        t.dialogs->answers = {false};
        act();
        ASSERT_EQ(t.dialogs->questions.size(), 1u);
        EXPECT_EQ(t.dialogs->questions[0].title, c.title);
        EXPECT_TRUE(t.dialogs->questions[0].text.contains("This cannot be undone."));
        // No: the list, the count and the shown table stay as they were.
        EXPECT_EQ(w.listView->model()->rowCount(), 4);
        EXPECT_EQ(w.lineEdit_sigstatus->text(), "4");
        EXPECT_EQ(w.tbmodel->rowCount(), 1);
        EXPECT_EQ(w.statusbar->currentMessage(), "Signalsignal0,extracted!");
        t.dialogs->answers = {true};
        act();
        EXPECT_EQ(t.dialogs->questions.size(), 2u);
        EXPECT_EQ(w.listView->model()->rowCount(), c.signalsAfterYes);
        EXPECT_EQ(w.lineEdit_sigstatus->text(), QString::number(c.signalsAfterYes));
        EXPECT_EQ(w.tbmodel->rowCount(), 0);
    }
    // With nothing to lose nothing is asked.
    Toolbox t;
    t->initdata(test::traceRecord(std::vector<float>(2000, 1.f), 1000, {{100, 200}}));
    t->selectRow(0);
    QTest::mouseClick(t->pbt_reset, Qt::LeftButton);
    t->actioncontainer["actionresetallsignal"]->trigger();
    t->actioncontainer["actionclearallsignal"]->trigger();
    t->actioncontainer["actionclearallsignal"]->trigger();
    ASSERT_EQ(t.dialogs->questions.size(), 1u);
    EXPECT_EQ(t.dialogs->questions[0].title, "ClearAll");
}

// A multistepKmeans signal is drawn in the colours of its clusters; once reset (Yes to
// the question) it has no results, and its points are drawn in one colour again.
TEST(ToolboxListEditing, AResetKmeansSignalLosesItsClusterColours)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.initdata(test::traceRecord(std::vector<float>(3000, 90.f), 1000, {{1000, 1100}}));
    std::vector<double> rows(2 * 3000);
    for (size_t i = 0; i < 3000; ++i) {
        rows[2 * i] = 60;
        rows[2 * i + 1] = i >= 1000 && i < 1100 ? double(i % 3) : -1.0;
    }
    w.signalmodel->setFitdata(NdArray::fromVector(std::move(rows), {3000, 2}));
    w.signalmodel->setFitmode("multistepKmeans");
    w.signalmodel->at("signal0").setSignal(frame::DataFrame::fromColumns(
        {{frame::Scalar("stageCount"), frame::ColumnInput(std::vector<double>{1})}}));
    ASSERT_TRUE(test::activate(t.w));
    w.selectRow(0);
    EXPECT_EQ(w.pw->pointGroups().size(), 4u);
    t.dialogs->answers = {true};
    QTest::mouseClick(w.pbt_reset, Qt::LeftButton);
    ASSERT_EQ(t.dialogs->questions.size(), 1u);
    EXPECT_EQ(t.dialogs->questions[0].title, "Reset");
    EXPECT_FALSE(w.signalmodel->at("signal0").signal());
    ASSERT_EQ(w.pw->pointGroups().size(), 1u);
    EXPECT_EQ(w.pw->pointGroups()[0]->scatterStyle().brush().color(), QColor("#1f77b4"));
    EXPECT_EQ(w.pw->pointGroups()[0]->dataCount(), 500);
    EXPECT_EQ(w.statusbar->currentMessage(), "signal0, unextracted");
}

// A multistepKmeans signal of many clusters draws a point set per cluster and keeps none
// of them in the plot's legend, which the toolbox never shows: an item per set made each
// switch of the signal close up the legend's grid once per set (a second for 1000 sets).
TEST(ToolboxListEditing, AKmeansSignalOfManyClustersKeepsTheLegendEmpty)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.initdata(test::traceRecord(std::vector<float>(3000, 90.f), 1000, {{1000, 1600}, {2000, 2100}}));
    std::vector<double> rows(2 * 3000);
    for (size_t i = 0; i < 3000; ++i) {
        rows[2 * i] = 60;
        rows[2 * i + 1] = double(i % 400);
    }
    w.signalmodel->setFitdata(NdArray::fromVector(std::move(rows), {3000, 2}));
    w.signalmodel->setFitmode("multistepKmeans");
    ASSERT_TRUE(test::activate(t.w));
    w.selectRow(0);
    EXPECT_EQ(w.pw->pointGroups().size(), 400u);
    EXPECT_EQ(w.pw->legend->itemCount(), 0);
    w.selectRow(1);
    EXPECT_EQ(w.pw->pointGroups().size(), 400u);
    EXPECT_EQ(w.pw->legend->itemCount(), 0);
}

// A view at rest draws nothing: once the whole trace (and its fit) or the signal is shown
// and its pyramids are built, no replot follows (each layout used to queue a refresh of
// the fit curves, whose replot laid out again, for as long as FitPlot was shown).
TEST(ToolboxTrace, AViewAtRestIsNotDrawnAgain)
{
    std::vector<float> samples(400000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 5000) % 2 ? 80.f : 120.f;
    for (const char *action : {"actionplotrawdata", "actionManualAdd", "actionplotfitdata", ""}) {
        SCOPED_TRACE(action);
        Toolbox t;
        DaraveveVidaZod &w = *t.w;
        w.initdata(test::traceRecord(samples, 10000, {{1000, 2000}, {30000, 31000}}));
        std::vector<double> fit(samples.begin(), samples.end());
        w.signalmodel->setFitdata(NdArray::fromVector(std::move(fit)));
        w.signalmodel->setFitmode("singleStepOriginal");
        w.resize(900, 600);
        ASSERT_TRUE(test::activate(t.w));
        if (*action)
            w.actioncontainer[action]->trigger();
        else
            w.selectRow(1);
        if (action == QLatin1String("actionplotfitdata")) {
            ASSERT_EQ(w.pw->pyramidCurves().size(), 1u);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (w.pw->pyramid() && !w.pw->pyramid()->ready())
                    return false;
                for (size_t i = 0; i < w.pw->pyramidCurves().size(); ++i)
                    if (!w.pw->curvePyramid(i)->ready())
                        return false;
                return true;
            },
            10000));
        QTest::qWait(300);
        int replots = 0;
        QObject::connect(w.pw, &QCustomPlot::afterReplot, [&replots] { ++replots; });
        QTest::qWait(400);
        EXPECT_EQ(replots, 0);
    }
}

TEST(ToolboxShell, ClosingAsksOnlyWhenTheModelChangedSinceItWasSavedOrLoaded)
{
    test::TempDir dir;
    const QString file = dir.file("m.vlmmd");
    {
        // Taken over and not changed: it closes without a question.
        Toolbox t;
        std::vector<std::pair<qint64, qint64>> events;
        t->initdata(test::traceRecord(test::plantedSamples(16000, 4000, &events), 10000, events));
        t->selectRow(2);
        t->show();
        t->close();
        EXPECT_TRUE(t.dialogs->questions.empty());
        EXPECT_FALSE(t->isVisible());
    }
    {
        // Its first signal's steps were confirmed: No keeps the window open and says
        // nothing of it.
        FourSignals t;
        t->show();
        QString closed;
        QObject::connect(t.w, &DaraveveVidaZodUi::closesignal, [&](const QString &id) { closed = id; });
        t.dialogs->answers = {false};
        EXPECT_FALSE(t->close());
        ASSERT_EQ(t.dialogs->questions.size(), 1u);
        EXPECT_EQ(t.dialogs->questions[0].title, "Close");
        EXPECT_TRUE(t->isVisible());
        EXPECT_TRUE(closed.isEmpty());
        // Saved: it closes without asking.
        t.dialogs->files = {file};
        t->actioncontainer["actionsavemodel"]->trigger();
        ASSERT_TRUE(t.dialogs->showed("Model save finished!"));
        EXPECT_TRUE(t->close());
        EXPECT_EQ(t.dialogs->questions.size(), 1u);
        EXPECT_FALSE(closed.isEmpty());
    }
    {
        // Changed after loading: it asks, and Yes closes it.
        Toolbox t;
        t.dialogs->files = {file};
        t->actioncontainer["actionloadmodel"]->trigger();
        ASSERT_TRUE(t.dialogs->showed("Model Load succeed!"));
        t->show();
        t->selectRow(0);
        t->tableView->selectRow(0);
        t->marksignal();
        t.dialogs->answers = {true};
        EXPECT_TRUE(t->close());
        EXPECT_EQ(t.dialogs->questions.size(), 1u);
    }
}

// Ctrl+O asks the question closing asks when the open model changed since it was taken
// over, saved or loaded: No keeps it, with nothing read; Yes loads the file.
TEST(ToolboxShell, LoadingAModelFileAsksAsClosingDoes)
{
    test::TempDir dir;
    const QString file = dir.file("m.vlmmd");
    {
        FourSignals t;
        t.dialogs->files = {file};
        t->actioncontainer["actionsavemodel"]->trigger();
        ASSERT_TRUE(t.dialogs->showed("Model save finished!"));
    }
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    std::vector<std::pair<qint64, qint64>> events;
    w.initdata(test::traceRecord(test::plantedSamples(30000, 5000, &events), 10000, events, "taken"));
    // Unchanged since it was taken over: loaded without a question.
    t.dialogs->files = {file};
    ASSERT_TRUE(test::activate(t.w));
    test::typeKey(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(t.dialogs->showed("Model Load succeed!"));
    EXPECT_TRUE(t.dialogs->questions.empty());
    ASSERT_EQ(w.signalmodel->size(), 4);

    // Changed: No keeps the model as it is.
    test::confirmSteps(w, 1, {200, 500});
    ASSERT_TRUE(w.modelChanged());
    const std::shared_ptr<nanoporestore::SignalModel> held = w.signalmodel;
    t.dialogs->clear();
    t.dialogs->files = {file};
    t.dialogs->answers = {false};
    ASSERT_TRUE(test::activate(t.w));   // the busy dialog of a load took the focus
    test::typeKey(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(t.dialogs->questions.size(), 1u);
    EXPECT_EQ(t.dialogs->questions[0].title, "Open Model");
    EXPECT_TRUE(t.dialogs->questions[0].text.startsWith("The model has changed since it was last saved or loaded."));
    EXPECT_TRUE(t.dialogs->boxes.empty());
    EXPECT_EQ(w.signalmodel, held);
    EXPECT_TRUE(w.signalmodel->at("signal1").signal());
    EXPECT_TRUE(w.modelChanged());
    EXPECT_TRUE(w.undoStack.canUndo());
    // Yes loads the file in its place.
    t.dialogs->files = {file};
    t.dialogs->answers = {true};
    ASSERT_TRUE(test::activate(t.w));
    test::typeKey(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(t.dialogs->questions.size(), 2u);
    EXPECT_TRUE(t.dialogs->showed("Model Load succeed!"));
    EXPECT_NE(w.signalmodel, held);
    EXPECT_FALSE(w.signalmodel->at("signal1").signal());
    EXPECT_FALSE(w.modelChanged());
}

// A switch of the language while the window is open names the plot's axes and level
// lines and the Cancel beside the progress bar at once.
TEST(ToolboxShell, ThePlotLabelsAndCancelFollowASwitchOfTheLanguage)
{
    Toolbox t;
    DaraveveVidaZod &w = *t.w;
    w.initdata(test::traceRecord(test::plantedSamples(16000, 4000), 10000, {{2000, 2300}}));
    w.actioncontainer["actionplotrawdata"]->trigger();
    ASSERT_TRUE(w.baselinecurose && w.levelcurose);
    struct Seen {
        QString x, y, baseline, threshold, cancel;
    };
    auto seen = [&w] {
        return Seen{w.pw->xAxis->label(), w.pw->yAxis->label(), w.baselinecurose->labelText(),
                    w.levelcurose->labelText(), w.stopButton->text()};
    };
    const Seen english = seen();
    EXPECT_EQ(english.x, "Time (s)");
    EXPECT_EQ(english.y, "Current (pA)");
    EXPECT_TRUE(english.baseline.startsWith("baseline ")) << english.baseline.toStdString();
    EXPECT_EQ(english.cancel, "Cancel");

    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    QCoreApplication::installTranslator(&chinese);
    QCoreApplication::processEvents();   // the windows hear of the switch
    const Seen zh = seen();
    EXPECT_EQ(zh.x, QString::fromUtf8("时间 (s)"));
    EXPECT_EQ(zh.y, QString::fromUtf8("电流 (pA)"));
    EXPECT_TRUE(zh.baseline.startsWith(QString::fromUtf8("基线 "))) << zh.baseline.toStdString();
    EXPECT_TRUE(zh.threshold.startsWith(QString::fromUtf8("阈值 "))) << zh.threshold.toStdString();
    EXPECT_EQ(zh.cancel, QString::fromUtf8("取消"));
    // The values on the level lines stay, and so does their form: a line not yet moved
    // has no blank before its unit.
    EXPECT_EQ(zh.baseline.section(u' ', 1), english.baseline.section(u' ', 1));
    EXPECT_EQ(zh.threshold.section(u' ', 1), english.threshold.section(u' ', 1));
    EXPECT_TRUE(english.baseline.endsWith("pA") && !english.baseline.endsWith(" pA")) << english.baseline.toStdString();

    QCoreApplication::removeTranslator(&chinese);
    QCoreApplication::processEvents();
    const Seen back = seen();
    EXPECT_EQ(back.x, english.x);
    EXPECT_EQ(back.y, english.y);
    EXPECT_EQ(back.cancel, english.cancel);
}

TEST(ToolboxTrace, TheWholeTraceIsDrawnAtOnceWithoutZooming)
{
    // Long enough that the trace's pyramid is still being built when the view is drawn.
    std::vector<float> samples(8000000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50000) % 2 ? 80.f : 120.f;
    samples[4000123] = 20.f;
    for (const char *action : {"actionplotrawdata", "actionManualAdd", "actionplotfitdata"}) {
        SCOPED_TRACE(action);
        Toolbox t;
        t->initdata(test::traceRecord(samples, 100000, {{1000, 2000}}));
        DaraveveVidaZod &w = *t.w;
        ASSERT_TRUE(test::activate(t.w));
        w.actioncontainer[action]->trigger();
        // No zoom, no autoscale: the curve gets the trace's values and the view its range.
        auto drawn = [&w] {
            const QCPGraph *curve = w.pw->curve();
            if (curve->dataCount() == 0)
                return false;
            for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
                if (!std::isfinite(it->value))
                    return false;
            const QCPRange y = w.pw->yAxis->range();
            return y.lower <= 20 && y.upper >= 120;
        };
        EXPECT_TRUE(test::waitFor(drawn, 10000));
        const QCPRange x = w.pw->xAxis->range();
        EXPECT_NEAR(x.lower, 0, 1e-9);
        EXPECT_NEAR(x.upper, w.traceTime(qint64(samples.size()) - 1), 1e-6);
        // The spike of one sample is in the envelope.
        double lowest = 1e9;
        for (auto it = w.pw->curve()->data()->constBegin(); it != w.pw->curve()->data()->constEnd(); ++it)
            lowest = std::min(lowest, it->value);
        EXPECT_EQ(lowest, 20.0);
    }
}

} // namespace
} // namespace velmora

// The toolbox's signal plot thins its points and fit curves to the screen; a spike right
// after a NaN sample (a gap) is drawn at every zoom: the plot library's own sampling took
// a pixel column whose first point was NaN for a gap whole and dropped the spike with it.
struct SpikeCase {
    bool points;        // the samples as points, else a fit curve
    double perColumn;   // samples per pixel column on screen
    int gap;            // NaN samples before each spike
};

class ToolboxSpikeAfterAGap : public testing::TestWithParam<SpikeCase> {};

TEST_P(ToolboxSpikeAfterAGap, IsDrawn)
{
    const SpikeCase c = GetParam();
    const double fs = 100'000;
    std::vector<double> x(60'000), y(60'000, 1.0);
    std::vector<int> spikes;
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = double(k) / fs;
    for (int p = 1000; p + c.gap + 3 < int(y.size()); p += 97 + 7 * c.gap) {
        for (int g = 0; g < c.gap; ++g)
            y[size_t(p + g)] = NAN;
        y[size_t(p + c.gap)] = 50;
        y[size_t(p + c.gap + 1)] = 50;
        spikes.push_back(p + c.gap);
    }
    velmora::ToolboxPlot plot;
    plot.resize(700, 400);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const QColor ink(0xd6, 0x27, 0x28);
    if (c.points)
        plot.addPoints(x, y, ink, 2);
    else
        plot.addCurve(x, y, QPen(ink, 1));
    plot.setXLimits(x.front(), x.back());
    plot.setXRange(0.005, 0.005 + c.perColumn * plot.axisRect()->width() / fs);
    plot.setYRange(0, 60);
    plot.replot();
    const QImage image = plot.grab().toImage();
    const double dpr = image.devicePixelRatio();
    // The red ink within 3 pixels of the spike, at its top (points) or on the way up.
    auto inked = [&](double t) {
        const int yp = int(plot.yAxis->coordToPixel(c.points ? 50 : 40) * dpr);
        const int xp = int(plot.xAxis->coordToPixel(t) * dpr);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const QColor q = image.pixelColor(xp + dx, yp + dy);
                if (q.red() - q.blue() > 60 && q.red() - q.green() > 60)
                    return true;
            }
        return false;
    };
    int shown = 0;
    for (int p : spikes) {
        const double t = p / fs;
        if (t <= plot.xAxis->range().lower || t >= plot.xAxis->range().upper)
            continue;
        ++shown;
        EXPECT_TRUE(inked(t)) << "spike at sample " << p;
    }
    EXPECT_GT(shown, 10);
}

INSTANTIATE_TEST_SUITE_P(ToolboxTrace, ToolboxSpikeAfterAGap,
                         testing::Values(SpikeCase{false, 2.5, 1}, SpikeCase{false, 3.5, 1}, SpikeCase{false, 20, 40},
                                         SpikeCase{true, 2.5, 1}, SpikeCase{true, 3.5, 1}, SpikeCase{true, 20, 40}));
