// The sampled-signal window on its own: construction, tool bars, the tree of sweeps
// and channels, drawing from the pyramid, the view range, cursors dragged with the
// mouse, wheel zoom, level lines, playback, reversal and reset.
#include "signalwin.h"

#include "core/errors.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QMdiArea>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

namespace velmora {
namespace {

using test::channel;
using test::samData;
using test::Viewer;

std::vector<float> ramp(size_t n, float scale = 1, float offset = 0)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = offset + scale * float(i);
    return v;
}

// Two sweeps with equally named channels; 10 s at 1 kHz.
std::shared_ptr<VlmSamData> twoSweeps()
{
    return samData({{"sweep1", {channel("Current", ramp(10'000, 0.01f, 100), 1000), channel("Voltage", ramp(10'000, 0, 5), 1000, "mV")}},
                    {"sweep2", {channel("Current", ramp(10'000, -0.01f, 300), 1000), channel("Voltage", ramp(10'000, 0, 7), 1000, "mV")}}});
}

// A drag with the left button through the given points, as the mouse sends it.
void drag(QWidget *w, std::vector<QPoint> points)
{
    auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (size_t i = 1; i < points.size(); ++i)
        send(QEvent::MouseMove, points[i], Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << a->objectName();
    return out;
}

TEST(SampleWindow, ConstructionToolBarsAndActions)
{
    SampleRecordViewer w(ItemPath{"F", "Data", "D", std::nullopt});
    EXPECT_EQ(w.size(), QSize(600, 420));
    EXPECT_EQ(w.skinstyle, "blue");
    EXPECT_EQ(w.widgettype(), "RawDataFigure");
    EXPECT_EQ(w.speed_Combox->currentText(), "1x");
    EXPECT_EQ(w.speed_base[size_t(w.speed_Combox->currentIndex())], 0.2);
    EXPECT_TRUE(w.statusbar->progressbar->isHidden());
    EXPECT_TRUE(w.statusbar->valuelabe->text().isEmpty());
    EXPECT_EQ(w.toolBarAnalysis->objectName(), "Analysis");
    EXPECT_EQ(w.toolBarArea(w.toolBarAnalysis), Qt::RightToolBarArea);

    const QStringList top = texts(w.toolBar->actions()), right = texts(w.toolBarAnalysis->actions());
    ASSERT_EQ(top.size(), 15);
    ASSERT_EQ(right.size(), 8);
    EXPECT_EQ(top.front(), "actionreset");
    EXPECT_EQ(top.back(), "actionautoscale");
    EXPECT_EQ(right.front(), "actionnanoporeanalysis");
    EXPECT_EQ(right.back(), "actiontomusic");
    EXPECT_EQ(w.actioncontainer.size(), 23);
    EXPECT_EQ(w.actioncontainer["actiontomanul"]->text(), "daravevevidazod ");
    EXPECT_EQ(w.actioncontainer["actionbringcursors"]->shortcut(), QKeySequence("Ctrl+L"));
    // Every icon resolves in the skin; what the window offers is enabled.
    QStringList offered{"actionreset", "actionreverse", "actionextendcursors", "actionbringcursors",
                        "actionbringcursor1", "actionbringcursor2", "actionautoscale"};
    // The conditioning tools.
    offered << "actiondenoise" << "actiondfilter" << "actionfitbaseline" << "actiondropdata" << "actionDetrend";
    // Expressions, joined sweeps and the table, MATLAB and sound transfers.
    offered << "actioneval" << "actionconcat" << "actiontranstotb" << "actiontomat" << "actiontomusic"
            << "actionIVcurve" << "actionallhist";
    // The frequency analyses.
    offered << "actionPSD" << "actionsuperfreq";
    // The event extraction ("Nanopore").
    const QStringList extraction{"actionnanoporeanalysis"};
    for (QAction *a : w.actioncontainer) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_FALSE(a->icon().isNull());
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull());
        EXPECT_EQ(a->toolTip(), a->text());
        EXPECT_EQ(a->isEnabled(), offered.contains(a->objectName()) || extraction.contains(a->objectName()));
    }
    // The hand-off to the toolbox is offered while something takes it.
    const QMetaObject::Connection taken = QObject::connect(&w, &SampleRecordViewer::manualSignal, [] {});
    EXPECT_TRUE(w.actioncontainer["actiontomanul"]->isEnabled());
    QObject::disconnect(taken);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.actioncontainer["actiontomanul"]->isEnabled());

    SampleRecordViewer gray(ItemPath{"F", "Data", "D", std::nullopt}, nullptr, "gray");
    EXPECT_FALSE(gray.actioncontainer["actiondfilter"]->icon().pixmap(16, 16).isNull());
}

// At the smallest size the window takes, an action its tool bar has no room for is
// one click away: the bar's extension button lays the rest out.
TEST(SampleWindow, EveryActionStaysReachableWhenTheWindowIsSmall)
{
    Viewer v(samData({{"s", {channel("Current", ramp(1000), 1000)}}}), QSize(100, 100));
    for (QToolBar *bar : {v->toolBar, v->toolBarAnalysis}) {
        SCOPED_TRACE(bar->objectName().toStdString());
        auto shown = [bar] {
            int n = 0;
            for (QAction *a : bar->actions())
                n += bar->widgetForAction(a)->isVisible();
            return n;
        };
        ASSERT_LT(shown(), bar->actions().size());   // the window is small enough to cut the bar
        auto *more = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
        ASSERT_TRUE(more);
        EXPECT_TRUE(more->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == bar->actions().size(); }, 5000));
        QTest::mouseClick(more, Qt::LeftButton);
    }
}

TEST(SampleWindow, TreeListsSweepsAndChannelsAndSelectionRedraws)
{
    Viewer v(twoSweeps());
    QTreeWidget *tree = v->treeWidget;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "sweep1");
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "Voltage");
    EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());
    EXPECT_EQ(tree->toolTip(), "filename : a.tdms\nfileformat : tdms");
    EXPECT_TRUE(tree->topLevelItem(0)->child(0)->toolTip(0).contains("channelname : Current"));
    EXPECT_EQ(v->currentview, std::make_pair(std::optional<QString>("sweep1"), std::optional<QString>("Current")));
    EXPECT_EQ(v->pw->yAxis->label(), "Current (pA)");
    EXPECT_EQ(v->pw->xAxis->label(), "Time (s)");
    EXPECT_EQ(v->statusbar->currentMessage(), "idle");
    // Auto-ranged: the whole time span and the samples' range.
    EXPECT_NEAR(v->xaxisrange().first, 0, 1e-9);
    EXPECT_NEAR(v->xaxisrange().second, 9.999, 1e-9);
    EXPECT_LT(v->yaxisrange().first, 100);
    EXPECT_GT(v->yaxisrange().second, 199.9);

    // The same channel name in the other sweep, chosen with the mouse.
    QTreeWidgetItem *other = tree->topLevelItem(1)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(other).center());
    test::waitTrace(*v.w);
    EXPECT_EQ(v->currentview.first, "sweep2");
    EXPECT_EQ(*v->model->currentviewsweep, "sweep2");
    EXPECT_GT(v->yaxisrange().second, 299.9);
    // A sweep entry keeps the channel drawn.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(v->currentview.first, "sweep2");
    EXPECT_EQ(v->getcurrentTreeSelected(), std::make_pair(std::optional<QString>("sweep1"), std::optional<QString>()));
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->pw->yAxis->label(), "Voltage (mV)");
}

TEST(SampleWindow, TheCurveGetsAPointPairPerPixelColumnAndKeepsSpikes)
{
    std::vector<float> s(2'000'000, 1.f);
    s[1'500'000] = 50.f;
    Viewer v(samData({{"s", {channel("Current", s, 100'000)}}}));
    const int columns = v->pw->axisRect()->width();
    EXPECT_EQ(v->pw->drawnPoints(), 2 * columns);
    double top = -INFINITY;
    for (const QCPGraphData &p : *v->pw->curve()->data())
        top = std::max(top, p.value);
    EXPECT_EQ(top, 50.0);
}

// A one-sample spike at either end of the recording is drawn with the view resting on
// that end, at every zoom: the view limits put the last sample on the right edge, and
// the last column left it out.
TEST(SampleWindow, SpikesOnTheFirstAndLastSampleAreDrawnAtTheEnds)
{
    std::vector<float> s(3'000'001, 1.f);
    s.front() = 40.f;
    s.back() = -30.f;
    Viewer v(samData({{"s", {channel("Current", s, 50'000)}}}));
    const double end = 60.0;   // the last sample's time
    for (double width : {60.0, 5.06, 0.06, 0.01}) {
        SCOPED_TRACE(width);
        for (bool atEnd : {false, true}) {
            // Asked for beyond the end, the view stops at it.
            atEnd ? v->pw->setXRange(end - width / 2, end + width / 2) : v->pw->setXRange(-width / 2, width / 2);
            QCoreApplication::processEvents();
            double lo = INFINITY, hi = -INFINITY;
            for (const QCPGraphData &p : *v->pw->curve()->data()) {
                lo = std::min(lo, p.value);
                hi = std::max(hi, p.value);
            }
            EXPECT_EQ(atEnd ? lo : hi, atEnd ? -30.0 : 40.0) << (atEnd ? "at the end" : "at the start");
        }
    }
}

// A float64 channel of noise far from zero draws its own extremes and is ranged to
// them: rounded to float32 near 1e8 they came in steps of 8, the curve flat.
TEST(SampleWindow, AFloat64TraceFarFromZeroDrawsItsOwnExtremes)
{
    std::vector<double> s(2'000'000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 1e8 + double(i % 7) * 0.25 - 0.75;   // 1e8 - 0.75 ... 1e8 + 0.75
    Viewer v(samData({{"s", {VlmChannel(NdArray::fromVector(s), Record{{"channelname", "V"}, {"unit", "uV"}, {"fs", 100'000}})}}}));
    double lo = INFINITY, hi = -INFINITY;
    for (const QCPGraphData &p : *v->pw->curve()->data()) {
        lo = std::min(lo, p.value);
        hi = std::max(hi, p.value);
    }
    EXPECT_EQ(lo, 1e8 - 0.75);
    EXPECT_EQ(hi, 1e8 + 0.75);
    const QCPRange y = v->pw->yAxis->range();
    EXPECT_LE(y.lower, 1e8 - 0.75);
    EXPECT_GE(y.upper, 1e8 + 0.75);
    EXPECT_LT(y.size(), 4.0);
}

// Pixels of the plot in the curve's colour, as the window shows them.
int curvePixels(TracePlot &plot)
{
    plot.replot();
    const QImage image = plot.grab().toImage();
    const QColor pen = plot.curve()->pen().color();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - pen.red()) + std::abs(c.green() - pen.green()) + std::abs(c.blue() - pen.blue()) < 60)
                ++count;
        }
    return count;
}

TEST(SampleWindow, SamplesThatAreNotFiniteAreLeftOutAndTold)
{
    // Two million samples of a slow sine around 100, ten NaN and one +Inf among them.
    std::vector<float> s(2'000'000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 100.f + 10.f * std::sin(float(i) * 1e-5f);
    for (size_t k = 0; k < 10; ++k)
        s[123'457 + k * 150'001] = NAN;
    s[1'234'567] = INFINITY;
    Viewer v(samData({{"s", {channel("Current", s, 100'000), channel("Clean", std::vector<float>(1000, 5.f), 100'000)}}}),
             QSize(600, 420));
    auto finite = [](double x) { return std::isfinite(x); };
    for (bool autoscaled : {false, true}) {
        SCOPED_TRACE(autoscaled ? "after autoscale" : "as opened");
        if (autoscaled) {
            v->actioncontainer["actionautoscale"]->trigger();
            QCoreApplication::processEvents();
        }
        // The curve: a point pair per column, none of them infinite, and on screen.
        int drawn = 0;
        for (const QCPGraphData &p : *v->pw->curve()->data()) {
            EXPECT_FALSE(std::isinf(p.value));
            drawn += finite(p.value);
        }
        EXPECT_GE(drawn, v->pw->axisRect()->width());
        EXPECT_GT(curvePixels(*v->pw), v->pw->axisRect()->width() / 2);
        // Ranges and level lines finite, within the finite samples.
        EXPECT_TRUE(finite(v->pw->yRange().lower) && finite(v->pw->yRange().upper));
        EXPECT_LT(v->pw->yRange().upper, 111);
        ASSERT_TRUE(v->baselinecurose && v->levelcurose);
        EXPECT_NEAR(v->baselinecurose->value(), 100, 10);
        EXPECT_TRUE(finite(v->levelcurose->value()));
        EXPECT_TRUE(finite(v->baselinecurose->bounds().second));
        EXPECT_LE(v->baselinecurose->bounds().second, 110.0);
    }
    // The status bar says so, in a line that is whole at the window's opening size.
    EXPECT_EQ(v->statusbar->currentMessage(), "11 sample(s) are NaN or infinite and left out");
    EXPECT_LE(v->statusbar->fontMetrics().horizontalAdvance(v->statusbar->currentMessage()),
              v->statusbar->corwidget->x() - 8);
    // A channel of finite samples shows "idle" again.
    v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(1));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->statusbar->currentMessage(), "idle");
}

// Zoomed in to a few samples per pixel column, a spike right after a NaN sample (a gap)
// is drawn: the plot's own sampling, on behind the pyramid's envelope, took a pixel whose
// first point was NaN for a gap and dropped its other points, the spike among them.
class SpikeAfterAGap : public testing::TestWithParam<double> {};

TEST_P(SpikeAfterAGap, IsDrawnAtAFewSamplesPerColumn)
{
    const double perColumn = GetParam();
    std::vector<float> s(100'000, 1.f);
    std::vector<int> spikes;
    for (int p = 20'000; p < 22'400; p += 97) {
        s[size_t(p)] = NAN;
        s[size_t(p) + 1] = 50.f;
        spikes.push_back(p + 1);
    }
    Viewer v(samData({{"s", {channel("Current", s, 100'000)}}}));
    TracePlot &plot = *v->pw;
    plot.setXRange(0.2, 0.2 + perColumn * plot.axisRect()->width() / 100'000.0);
    plot.setYRange(0, 60);
    QCoreApplication::processEvents();
    plot.replot();
    const QImage image = plot.grab().toImage();
    const double dpr = image.devicePixelRatio();
    // The curve's blue, antialiased or not, at 45 pA within 3 pixels of the spike.
    auto inked = [&](double t) {
        const int y = int(plot.yAxis->coordToPixel(45) * dpr);
        const int x = int(plot.xAxis->coordToPixel(t) * dpr);
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor c = image.pixelColor(x + dx, y);
            if (c.blue() - c.red() > 30)
                return true;
        }
        return false;
    };
    int shown = 0;
    for (int p : spikes) {
        const double t = p / 100'000.0;
        if (t >= plot.xAxis->range().upper)
            continue;
        ++shown;
        EXPECT_TRUE(inked(t)) << "spike at sample " << p;
    }
    EXPECT_GT(shown, 10);
}

INSTANTIATE_TEST_SUITE_P(SampleWindow, SpikeAfterAGap, testing::Values(1.5, 2.5, 3.0, 3.5));

TEST(SampleWindow, WheelZoomsAndDragPansInsideTheRecording)
{
    Viewer v(twoSweeps());
    const double before = v->viewdx();
    const QPoint at = v.pixelOf(5.0);
    QWheelEvent wheel(at, v->pw->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->pw, &wheel);
    EXPECT_LT(v->viewdx(), before * 0.95);
    EXPECT_LT(v->xaxisrange().first, 5.0);
    EXPECT_GT(v->xaxisrange().second, 5.0);
    // A drag far to the right stops at the start of the recording.
    const double width = v->viewdx();
    const QPoint from = v.pixelOf(v->xaxisrange().first + width * 0.1);
    drag(v->pw, {from, from + QPoint(200, 0), from + QPoint(2000, 0)});
    EXPECT_NEAR(v->xaxisrange().first, 0.0, 1e-9);
    EXPECT_NEAR(v->viewdx(), width, 1e-9);
    // Zooming out stops at the whole span.
    v->pw->setXRange(-50, 80);
    EXPECT_NEAR(v->xaxisrange().first, 0, 1e-9);
    EXPECT_NEAR(v->xaxisrange().second, 9.999, 1e-9);
}

TEST(SampleWindow, CursorsStartInTheViewAndAreDraggedWithinTheChannel)
{
    Viewer v(twoSweeps());
    // Start positions at a third and two thirds of the view; labels and mask follow.
    EXPECT_NEAR(v->cv1->value(), 9.999 / 3, 1e-9);
    EXPECT_NEAR(v->cv2->value(), 9.999 / 3 * 2, 1e-9);
    EXPECT_EQ(v->model->mask.first, 3333);
    EXPECT_EQ(v->model->mask.second, 6666);
    EXPECT_EQ(v->cv1->labelText(), "tag1\n" + pyfixed(9.999 / 3, 2));

    // Drag cursor 2 with the mouse to 8 s.
    const QPoint grab = v.pixelOf(v->cv2->value());
    drag(v->pw, {grab, v.pixelOf(7.0), v.pixelOf(8.0)});
    EXPECT_NEAR(v->cv2->value(), 8.0, 0.05);
    EXPECT_NEAR(v->viewdx(), 9.999, 1e-9);   // the drag moved the cursor, not the view
    EXPECT_EQ(v->model->mask.second, qint64(std::trunc(v->cv2->value() * 1000)));
    EXPECT_TRUE(v->cv2->labelText().startsWith("tag2\n\u0394 "));
    EXPECT_TRUE(v->cv2->labelText().endsWith(" s"));

    // Dragged past the end it stops at the last sample.
    drag(v->pw, {v.pixelOf(v->cv2->value()), v->pw->rect().topRight() + QPoint(-2, 40),
                 v->pw->rect().topRight() + QPoint(400, 40)});
    EXPECT_EQ(v->cv2->value(), 9.999);
    EXPECT_EQ(v->model->mask.second, 9999);
}

// Channels of other lengths: the cursors take the bounds of the channel shown, so the
// whole of a longer one can be selected and played, and none stays beyond a shorter one.
TEST(SampleWindow, CursorsAreBoundedToTheChannelShown)
{
    Viewer v(samData({{"short", {channel("Current", std::vector<float>(1000, 1.f), 1000)}},
                      {"long", {channel("Current", std::vector<float>(20'000, 2.f), 2000)}}}));
    QTreeWidget *tree = v->treeWidget;
    EXPECT_EQ(v->cv2->bounds().second, 0.999);
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->cv1->bounds().second, 9.9995);
    EXPECT_EQ(v->cv2->bounds().second, 9.9995);
    v->extendcursor();
    EXPECT_EQ(v->cv1->value(), 0.0);
    EXPECT_EQ(v->cv2->value(), 9.9995);
    EXPECT_EQ(v->model->mask, (std::pair<std::optional<qint64>, std::optional<qint64>>(0, 19'999)));
    // Back on the short one a cursor past its end moves onto it, and the mask follows.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->cv2->bounds().second, 0.999);
    EXPECT_EQ(v->cv2->value(), 0.999);
    EXPECT_EQ(v->model->mask, (std::pair<std::optional<qint64>, std::optional<qint64>>(0, 999)));
    EXPECT_TRUE(v->cv2->labelText().endsWith("999.00 ms"));
}

TEST(SampleWindow, MaskRunsFromTheFirstCursorAndIsKeptInTheChannel)
{
    Viewer v(twoSweeps());
    // Cursor 2 left of cursor 1: the mask keeps the cursors' order and selects nothing.
    v->cv1->setPos(6.0);
    v->cv2->setPos(2.5);
    EXPECT_EQ(v->model->mask, std::make_pair(std::optional<qint64>(6000), std::optional<qint64>(2500)));
    EXPECT_EQ(v->model->maskdata().size(), 0u);
    EXPECT_TRUE(v->model->masktime().empty());
    EXPECT_EQ(v->model->gettempmask(1.0, 0.5), std::make_pair(qint64(1000), qint64(500)));
    EXPECT_EQ(v->cv2->labelText(), "tag2\n\u0394 -3500.00 ms");
    // Times outside the channel never name samples outside it.
    EXPECT_EQ(v->model->gettempmask(-3, 1e6), std::make_pair(qint64(0), qint64(10'000)));
    v->model->updatemask(20, 30);
    EXPECT_EQ(v->model->maskdata().size(), 0u);
    EXPECT_TRUE(v->model->masktime().empty());
    v->model->updatemask(9.5, 12);
    EXPECT_EQ(v->model->masktime().size(), 500u);
    EXPECT_DOUBLE_EQ(v->model->masktime().front(), 9.5);
}

TEST(SampleWindow, CursorReadoutsAndActions)
{
    Viewer v(twoSweeps());
    struct Case { double t1, t2; const char *gap; };
    for (Case c : {Case{0.5, 0.75, "\u0394 250.00 ms"}, {0.5, 2.0, "\u0394 1.50 s"}, {0.5, 1.5, "\u0394 1000.00 ms"}}) {
        v->cv2->setPos(c.t2);
        v->cv1->setPos(c.t1);
        EXPECT_EQ(v->cv2->labelText(), QStringLiteral("tag2\n") + c.gap);
    }
    v->cv1->setPos(3.14159);
    EXPECT_EQ(v->cv1->labelText(), "tag1\n3.14");
    // The value label reads every channel of the sweep at cursor 1.
    EXPECT_EQ(v->statusbar->valuelabe->text(), "Current: 131.41 pA Voltage: 5.00 mV");
    const QString before = v->statusbar->valuelabe->text();
    v->cv2->setPos(7);
    EXPECT_EQ(v->statusbar->valuelabe->text(), before);

    v->pw->setXRange(2, 5);
    v->actioncontainer["actionbringcursors"]->trigger();
    EXPECT_NEAR(v->cv1->value(), 3, 1e-9);
    EXPECT_NEAR(v->cv2->value(), 4, 1e-9);
    v->actioncontainer["actionextendcursors"]->trigger();
    EXPECT_NEAR(v->cv1->value(), 2, 1e-9);
    EXPECT_NEAR(v->cv2->value(), 5, 1e-9);
    v->actioncontainer["actionbringcursor1"]->trigger();
    v->actioncontainer["actionbringcursor2"]->trigger();
    EXPECT_EQ(v->cv1->value(), v->cv2->value());
    EXPECT_EQ(v->model->maskdata().size(), 0u);
    v->actioncontainer["actionautoscale"]->trigger();
    EXPECT_NEAR(v->viewdx(), 9.999, 1e-9);
    // Ctrl+L reaches the window also with the tool bar hidden.
    v->toolBar->hide();
    v->pw->setXRange(0, 3);
    v->activateWindow();
    QTest::keyClick(v.w, Qt::Key_L, Qt::ControlModifier);
    EXPECT_NEAR(v->cv1->value(), 1, 1e-9);
}

TEST(SampleWindow, LevelLinesStandAtTheMeanAndTwoThirdsOfIt)
{
    Viewer v(samData({{"s", {channel("A", std::vector<float>(1000, 300.f), 100), channel("B", {-90.f, -90.f, -90.f, -90.f}, 100),
                             channel("C", {1.f, NAN, 3.f, NAN}, 100)}}}));
    ASSERT_TRUE(v->baselinecurose);
    // Constant channel: the bounds are (300, 300), so the threshold ends at 300 too.
    EXPECT_EQ(v->baselinecurose->value(), 300);
    EXPECT_EQ(v->levelcurose->value(), 300);
    EXPECT_EQ(v->baselinecurose->labelText(), "baseline 300.00pA");
    v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(1));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->baselinecurose->value(), -90);
    EXPECT_EQ(v->levelcurose->value(), -90);
    EXPECT_EQ(v->baselinecurose->labelText(), "baseline -90.00 pA");
    // NaN samples are skipped: mean 2, bounds 1..3.
    v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(2));
    test::waitTrace(*v.w);
    EXPECT_EQ(v->baselinecurose->value(), 2);
    EXPECT_NEAR(v->levelcurose->value(), 2 - 2.0 / 3, 1e-9);
    EXPECT_EQ(v->baselinecurose->bounds(), std::make_pair(1.0, 3.0));
}

// A level line that stays where it was on another channel still names that channel's
// unit (it kept the unit of the channel shown before).
TEST(SampleWindow, LevelLinesNameTheUnitOfTheChannelShownAlsoWhereTheyStay)
{
    Viewer v(samData({{"s", {channel("Current", {0, 0, 0, 0}, 100), channel("Voltage", {0, 0, 0, 0}, 100, "mV"),
                             channel("Aux", {3, 3}, 100, "V")}}}));
    EXPECT_EQ(v->baselinecurose->labelText(), "baseline 0.00pA");
    const struct {
        int channel;
        const char *baseline, *threshold;
    } cases[] = {{1, "baseline 0.00 mV", "threshold 0.00 mV"}, {0, "baseline 0.00 pA", "threshold 0.00 pA"},
                 {2, "baseline 3.00 V", "threshold 3.00 V"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(c.channel));
        test::waitTrace(*v.w);
        EXPECT_EQ(v->baselinecurose->labelText(), c.baseline);
        EXPECT_EQ(v->levelcurose->labelText(), c.threshold);
    }
}

// A channel without a finite sample has no levels: the lines of the channel drawn before
// are hidden there (they stood on it with that channel's values and unit), and show the
// levels of the next channel that has samples.
TEST(SampleWindow, LevelLinesHideOnAChannelWithoutAFiniteSample)
{
    Viewer v(samData({{"s", {channel("A", std::vector<float>(1000, 300.f), 100), channel("Empty", {}, 100),
                             channel("Gaps", {NAN, NAN, NAN}, 100), channel("B", {-90.f, -90.f}, 100, "mV")}}}));
    ASSERT_TRUE(v->baselinecurose);
    EXPECT_TRUE(v->baselinecurose->isVisible());
    const struct {
        int channel;
        bool shown;
        double baseline;
    } cases[] = {{1, false, 0}, {0, true, 300}, {2, false, 0}, {3, true, -90}, {1, false, 0}, {3, true, -90}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.channel);
        v->treeWidget->setCurrentItem(v->treeWidget->topLevelItem(0)->child(c.channel));
        test::waitTrace(*v.w);
        EXPECT_EQ(v->baselinecurose->isVisible(), c.shown);
        EXPECT_EQ(v->levelcurose->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(v->baselinecurose->value(), c.baseline);
            EXPECT_EQ(v->levelcurose->value(), c.baseline);
        }
    }
}

// A channel's or a file's information with a huge value (a TDMS property of 300 KB, on
// one line or on many) gives a tool tip of readable size: that value is cut with "…"
// (a long line in its middle, keeping its start and its end, many lines after the
// fifth), the other entries stay whole.
TEST(SampleWindow, ToolTipsCutOverlongInformationLinesAndKeepTheRest)
{
    auto data = samData({{"s", {channel("A", {1, 2, 3}, 100)}}});
    const QString huge(300'000, u'x');
    (*data)["s"]["A"].info().insert("description", huge);
    (*data)["s"]["A"].info().insert("gain", 2.5);
    QStringList many;
    for (int i = 0; i < 20'000; ++i)
        many << QStringLiteral("line %1").arg(i);
    (*data)["s"]["A"].info().insert("notes", many.join(u'\n'));
    (*data)["s"]["A"].info().insert("short notes", "one\ntwo");
    data->fileinfo().insert("comment", huge);
    const QString deep = "/data/" + QString(30, u'd') + "/" + QString(60, u'e') + "/" + QString(40, u'f') + "/run 7.tdms";
    data->fileinfo().insert("filepath", deep);
    Viewer v(data);
    const struct {
        const char *where;
        QString tip;
        QStringList whole;
        QString cut;
    } cases[] = {
        {"channel", v->treeWidget->topLevelItem(0)->child(0)->toolTip(0),
         {"channelname : A", "unit : pA", "fs : 100.0", "gain : 2.5", "notes : line 0", "line 1", "line 2", "line 3",
          "line 4\u2026", "short notes : one", "two"},
         "description : "},
        {"file", v->treeWidget->toolTip(), {"filename : a.tdms", "fileformat : tdms"}, "comment : "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        const QStringList lines = c.tip.split(u'\n');
        for (const QString &line : c.whole)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(c.cut); });
        ASSERT_NE(it, lines.end());
        EXPECT_TRUE(it->contains(QChar(0x2026)));
        EXPECT_TRUE(it->startsWith(c.cut + "xxxx"));
        EXPECT_TRUE(it->endsWith("xxxx"));
        EXPECT_LT(QFontMetrics(QToolTip::font()).horizontalAdvance(*it), 1500);
        EXPECT_LT(lines.size(), 20);
    }
    const QStringList fileLines = v->treeWidget->toolTip().split(u'\n');
    const auto path = std::find_if(fileLines.begin(), fileLines.end(), [](const QString &l) { return l.startsWith("filepath : /data/ddd"); });
    ASSERT_NE(path, fileLines.end());
    EXPECT_TRUE(path->endsWith("/run 7.tdms"));
    EXPECT_TRUE(path->contains(QChar(0x2026)));
}

// The values of a sweep of many channels at cursor 1 fill the status bar and are cut at
// its edge, the whole line in the tool tip: the window stays as narrow as it is made
// (64 channels made it at least 8900 pixels wide).
TEST(SampleWindow, TheValuesOfManyChannelsLeaveTheWindowItsWidth)
{
    std::vector<VlmChannel> channels;
    for (int i = 0; i < 64; ++i)
        channels.push_back(channel(QStringLiteral("Channel%1").arg(i), std::vector<float>(1000, 123.456f), 1000));
    Viewer v(samData({{"s", channels}}));
    v->bringcursor1();
    const QString values = v->statusbar->valuelabe->text();
    EXPECT_TRUE(values.startsWith("Channel0: 123.46 pA Channel1: 123.46 pA"));
    EXPECT_TRUE(values.endsWith("Channel63: 123.46 pA"));
    EXPECT_EQ(v->statusbar->valuelabe->toolTip(), values);
    v->resize(600, 420);
    QTest::qWait(50);
    EXPECT_EQ(v->width(), 600);
    EXPECT_GT(v->statusbar->valuelabe->width(), 200);   // the first values stay in view
    EXPECT_TRUE(v->ratebutton->isVisible());
    EXPECT_LE(v->ratebutton->geometry().right(), v->statusbar->width());
}

TEST(SampleWindow, PlaybackMovesTheViewAndStopsAtTheEndWithAStatusMessage)
{
    Viewer v(twoSweeps());
    v->pw->setXRange(0, 1);
    v->speed_Combox->setCurrentIndex(4);
    QTest::mouseClick(v->btn_start, Qt::LeftButton);
    EXPECT_TRUE(v->timer.isActive());
    EXPECT_EQ(v->timer.interval(), 10);
    EXPECT_FALSE(v->btn_start->isEnabled());
    v->update_view_range();
    EXPECT_NEAR(v->xaxisrange().first, 0.1, 1e-9);
    EXPECT_NEAR(v->viewdx(), 1.0, 1e-9);
    EXPECT_NEAR(v->ptr, 0.1, 1e-9);
    QTest::mouseClick(v->btn_pause, Qt::LeftButton);
    EXPECT_FALSE(v->timer.isActive());
    EXPECT_TRUE(v->btn_start->isEnabled());

    // Running: the view travels on and rests against the end.
    QTest::mouseClick(v->btn_start, Qt::LeftButton);
    QTest::qWait(400);
    EXPECT_GT(v->xaxisrange().first, 1.0);
    QTest::mouseClick(v->btn_pause, Qt::LeftButton);

    // The slider jumps the view; past the end playback stops and says so on the console.
    v->slider->setValue(3);
    v->slider_changed(3);
    EXPECT_NEAR(v->xaxisrange().first, 3.1, 1e-9);
    QTest::mouseClick(v->btn_start, Qt::LeftButton);
    v->cv1->setBounds(0, 2);   // the end of the data for playback
    testing::internal::CaptureStdout();
    v->update_view_range();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "exceed the data range!\n");
    EXPECT_FALSE(v->timer.isActive());
    EXPECT_TRUE(v->btn_start->isEnabled());
}

// Played up to the end of the recording, the view rests on its last sample and playback
// stops there by itself: the view limits kept the view's start short of the end, and the
// timer ran on with "Play" disabled.
TEST(SampleWindow, PlaybackStopsOnceTheViewReachesTheLastSample)
{
    Viewer v(twoSweeps());
    v->pw->setXRange(7, 9);
    v->speed_Combox->setCurrentIndex(4);
    testing::internal::CaptureStdout();
    QTest::mouseClick(v->btn_start, Qt::LeftButton);
    for (int i = 0; i < 300 && v->timer.isActive(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "exceed the data range!\n");
    EXPECT_FALSE(v->timer.isActive());
    EXPECT_TRUE(v->btn_start->isEnabled());
    EXPECT_NEAR(v->xaxisrange().second, 9.999, 1e-9);
    EXPECT_NEAR(v->viewdx(), 2.0, 1e-9);
}

TEST(SampleWindow, ReverseChangesTheItemAndResetWritesTheBackupBackIntoIt)
{
    auto data = twoSweeps();
    Viewer v(data);
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    const float first = (*data)["sweep1"]["Current"].data().data<float>()[10];
    v->actioncontainer["actionreverse"]->trigger();
    test::waitTrace(*v.w);
    EXPECT_EQ((*data)["sweep1"]["Current"].data().data<float>()[10], -first);   // the project item itself
    EXPECT_EQ((*data)["sweep2"]["Current"].data().data<float>()[10], 299.9f);   // other channels untouched
    EXPECT_EQ((*v->backup())["sweep1"]["Current"].data().data<float>()[10], first);
    EXPECT_LT(v->yaxisrange().second, 0);
    EXPECT_EQ(edited.count(), 1);

    v->actioncontainer["actionreset"]->trigger();
    test::waitTrace(*v.w);
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ((*data)["sweep1"]["Current"].data().data<float>()[10], first);
    EXPECT_EQ(v->model->model, data);
    // Edits after the reset still reach the project item.
    v->actioncontainer["actionreverse"]->trigger();
    EXPECT_EQ((*data)["sweep1"]["Current"].data().data<float>()[10], -first);
    v->actioncontainer["actionreverse"]->trigger();
    EXPECT_EQ((*data)["sweep1"]["Current"].data().data<float>()[10], first);
    EXPECT_FALSE((*data)["sweep1"]["Current"].data().sharesStorageWith((*v->backup())["sweep1"]["Current"].data()));
}

// A channel of whole numbers is negated exactly: in its own type where every negative
// fits, as float64 where one does not (an unsigned channel's counts, a signed one's
// smallest value, a bool channel's true), so no sample wraps round or stays as it was. Reversing twice gives the values back.
TEST(SampleWindow, ReverseOfWholeNumbersNeverWrapsRound)
{
    const struct {
        const char *name;
        NdArray samples;
        DType reversed;
        std::vector<double> expected;
    } cases[] = {
        {"int16 without its smallest value", NdArray::fromVector(std::vector<qint16>{-32767, -1, 0, 5, 32767}), DType::Int16,
         {32767, 1, 0, -5, -32767}},
        {"int16 with its smallest value", NdArray::fromVector(std::vector<qint16>{-32768, -1, 0, 5, 32767}), DType::Float64,
         {32768, 1, 0, -5, -32767}},
        {"uint16 counts", NdArray::fromVector(std::vector<quint16>{0, 1, 1000, 65535, 7}), DType::Float64,
         {0, -1, -1000, -65535, -7}},
        {"uint8 of zeros", NdArray::fromVector(std::vector<quint8>{0, 0, 0}), DType::UInt8, {0, 0, 0}},
        {"int64 with its smallest value", NdArray::fromVector(std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), 3}),
         DType::Float64, {9223372036854775808.0, -3}},
        {"bool", NdArray::fromVector(std::vector<quint8>{1, 0, 1}).astype(DType::Bool), DType::Float64, {-1, 0, -1}},
        {"bool of false only", NdArray::fromVector(std::vector<quint8>{0, 0}).astype(DType::Bool), DType::Bool, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto data = samData({{"s1", {VlmChannel(c.samples, Record{{"channelname", "Current"}, {"unit", "pA"}, {"fs", 1000.0}})}}});
        Viewer v(data);
        const std::vector<double> original = c.samples.toDoubleVector();
        v->actioncontainer["actionreverse"]->trigger();
        test::waitTrace(*v.w);
        const NdArray &out = (*data)["s1"]["Current"].data();
        EXPECT_EQ(out.dtype(), c.reversed);
        EXPECT_EQ(out.toDoubleVector(), c.expected);
        v->actioncontainer["actionreverse"]->trigger();
        test::waitTrace(*v.w);
        EXPECT_EQ((*data)["s1"]["Current"].data().toDoubleVector(), original);
    }
}

// The same bytes: NaN and the sign of zero count.
bool sameBytes(const NdArray &a, const NdArray &b)
{
    return a.dtype() == b.dtype() && a.nbytes() == b.nbytes() && std::memcmp(a.rawData(), b.rawData(), a.nbytes()) == 0;
}

// The backup shares the bound samples instead of copying them; whatever writes into the
// item's samples afterwards (an edit, a write in place through the channel) leaves the
// bound storage as it was, and Reset gives back those very samples.
TEST(SampleWindow, TheBackupSharesTheBoundSamplesAndResetGivesThemBackBitForBit)
{
    auto data = twoSweeps();
    {
        float *p = (*data)["sweep1"]["Current"].data().mutableData<float>();
        p[3] = std::nanf("");
        p[4] = -0.0f;
    }
    const NdArray bound = (*data)["sweep1"]["Current"].data();
    const NdArray original = bound.copy();
    Viewer v(data);
    test::waitTrace(*v.w);
    for (const auto &[sweepname, sweep] : *data)
        for (const auto &[chname, ch] : sweep.channelmap())
            EXPECT_TRUE(ch.data().sharesStorageWith((*v->backup())[sweepname][chname].data())) << (sweepname + u' ' + chname).toStdString();
    EXPECT_TRUE(bound.sharesStorageWith((*v->backup())["sweep1"]["Current"].data()));

    const struct {
        const char *name;
        std::function<void()> edit;
    } edits[] = {
        {"write in place through the channel", [&] { (*data)["sweep1"]["Current"].data().mutableData<float>()[4] = 7.0f; }},
        {"reverse", [&] { v->actioncontainer["actionreverse"]->trigger(); }},
        {"reverse, then write in place", [&] {
             v->actioncontainer["actionreverse"]->trigger();
             (*data)["sweep1"]["Current"].data().mutableData<float>()[5] = 9.0f;
         }},
    };
    for (const auto &c : edits) {
        SCOPED_TRACE(c.name);
        c.edit();
        test::waitTrace(*v.w);
        EXPECT_FALSE(sameBytes((*data)["sweep1"]["Current"].data(), original));
        EXPECT_TRUE(sameBytes(bound, original));
        EXPECT_TRUE(bound.sharesStorageWith((*v->backup())["sweep1"]["Current"].data()));
        v->actioncontainer["actionreset"]->trigger();
        test::waitTrace(*v.w);
        EXPECT_TRUE(sameBytes((*data)["sweep1"]["Current"].data(), original));
        EXPECT_EQ(v->model->model, data);
    }
}

// The rate of a recording read at a rate that was not its own is corrected in the
// window: the channels sampled at that rate take the new one, the cursors keep their
// samples, and Reset undoes it like any edit.
TEST(SampleWindow, TheRecordingsRateIsCorrectedAndResetUndoesIt)
{
    Viewer v(samData({{"sweep1", {channel("Current", ramp(10'000), 500'000), channel("Voltage", ramp(10'000), 500'000, "mV"),
                                  channel("Aux", ramp(100), 1000, "V")}},
                      {"sweep2", {channel("Current", ramp(10'000), 500'000)}}}));
    QSignalSpy edited(v.w, &SampleRecordPanel::edited);
    ASSERT_TRUE(v->ratebutton->isVisible());
    EXPECT_EQ(v->ratebutton->text(), "Sampling rate: 500000 Hz");
    v->cv1->setPos(2000 / 500'000.0);
    v->cv2->setPos(6000 / 500'000.0);
    const auto mask = v->model->mask;

    auto answer = [&](std::optional<double> rate) {
        test::whenModal([rate](QDialog *d) {
            auto *spin = d->findChild<QDoubleSpinBox *>("doubleSpinBox_rate");
            EXPECT_EQ(spin->value(), 500'000);   // the rate in use
            if (!rate) {
                QTest::keyClick(d, Qt::Key_Escape);
                return;
            }
            spin->setValue(*rate);
            QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(v->ratebutton, Qt::LeftButton);
        test::waitTrace(*v.w);
    };
    answer(std::nullopt);
    EXPECT_EQ(v->model->fs(), 500'000);
    EXPECT_EQ(edited.count(), 0);

    answer(10'000);
    EXPECT_EQ(edited.count(), 1);
    const VlmSamData &item = *v.data;
    EXPECT_EQ(item["sweep1"]["Current"].fs(), 10'000);
    EXPECT_EQ(item["sweep1"]["Voltage"].fs(), 10'000);
    EXPECT_EQ(item["sweep2"]["Current"].fs(), 10'000);
    EXPECT_EQ(item["sweep1"]["Aux"].fs(), 1000);   // sampled at a rate of its own
    EXPECT_EQ(v->ratebutton->text(), "Sampling rate: 10000 Hz");
    // The tree's tool tips show the channels' rates as they are now.
    auto tip = [&](int sweep, int channel) { return v->treeWidget->topLevelItem(sweep)->child(channel)->toolTip(0); };
    EXPECT_TRUE(tip(0, 0).contains("fs : 10000.0")) << tip(0, 0).toStdString();
    EXPECT_TRUE(tip(1, 0).contains("fs : 10000.0")) << tip(1, 0).toStdString();
    EXPECT_TRUE(tip(0, 2).contains("fs : 1000.0")) << tip(0, 2).toStdString();
    EXPECT_EQ(v->model->mask, mask);               // the cursors keep their samples
    EXPECT_DOUBLE_EQ(v->cv1->value(), 0.2);
    EXPECT_DOUBLE_EQ(v->model->masktime().front(), 0.2);
    EXPECT_DOUBLE_EQ(v->pw->xLimits().second, 9999 / 10'000.0);
    EXPECT_DOUBLE_EQ(v->cv2->bounds().second, 9999 / 10'000.0);

    v->actioncontainer["actionreset"]->trigger();
    test::waitTrace(*v.w);
    EXPECT_EQ(item["sweep1"]["Current"].fs(), 500'000);
    EXPECT_EQ(v->ratebutton->text(), "Sampling rate: 500000 Hz");
    EXPECT_TRUE(tip(0, 0).contains("fs : 500000.0")) << tip(0, 0).toStdString();
    EXPECT_DOUBLE_EQ(v->cv2->bounds().second, 9999 / 500'000.0);
    EXPECT_THROW(v->setsamplingrate(0), ValueError);
}

// An item without channels shows an empty plot without cursors: the cursor actions do
// nothing there (they reached for the cursors that were never made and ended the
// program), and the window closes as usual.
TEST(SampleWindow, TheCursorActionsOfAWindowWithoutChannelsDoNothing)
{
    for (auto data : {samData({}), samData({{"sweep1", {}}})}) {
        Viewer v(data);
        ASSERT_EQ(v->cv1, nullptr);
        for (const char *name : {"actionextendcursors", "actionbringcursors", "actionbringcursor1", "actionbringcursor2",
                                 "actionautoscale", "actionreverse"})
            v->actioncontainer[name]->trigger();
        EXPECT_EQ(v->cv1, nullptr);
        EXPECT_FALSE(v->model->currentviewchannel);
    }
}

// The slider spans the recording in whole seconds: a corrected rate shortens or lengthens
// it, and Reset gives it the span of the restored recording back (it kept the corrected
// span, so the second half of the restored trace was beyond its reach).
TEST(SampleWindow, TheSliderFollowsACorrectedRateAndItsReset)
{
    Viewer v(samData({{"sweep1", {channel("Current", ramp(10'000), 1000)}}}));
    EXPECT_EQ(v->slider->maximum(), 9);
    for (const double rate : {2000.0, 250.0}) {
        SCOPED_TRACE(rate);
        v->setsamplingrate(rate);
        test::waitTrace(*v.w);
        EXPECT_EQ(v->slider->maximum(), int(9999 / rate));
        v->actioncontainer["actionreset"]->trigger();
        test::waitTrace(*v.w);
        EXPECT_EQ(v->slider->maximum(), 9);
        v->pw->setXRange(0, 1);
        v->slider->setValue(7);
        v->slider_changed(7);
        EXPECT_NEAR(v->xaxisrange().first, 7.1, 1e-9);
    }
}

// A rate the field cannot show as it is (more decimals than it holds, or beyond its
// range) stays the recording's rate when OK is pressed on the field as shown: it became
// the rounded rate, every channel's, with the project marked as edited.
TEST(SampleWindow, OkOnTheRateAsShownKeepsARateTheFieldRounds)
{
    for (const double rate : {1e6 / 30, 0.0004, 2.5e12}) {
        SCOPED_TRACE(rate);
        Viewer v(samData({{"sweep1", {channel("Current", ramp(1000), rate)}}}));
        QSignalSpy edited(v.w, &SampleRecordPanel::edited);
        test::whenModal([](QDialog *d) {
            QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(v->ratebutton, Qt::LeftButton);
        test::waitTrace(*v.w);
        EXPECT_EQ(v->model->fs(), rate);
        EXPECT_EQ(edited.count(), 0);
        // A value typed into the field is taken as typed.
        test::whenModal([](QDialog *d) {
            d->findChild<QDoubleSpinBox *>("doubleSpinBox_rate")->setValue(25000.125);
            QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(v->ratebutton, Qt::LeftButton);
        test::waitTrace(*v.w);
        EXPECT_EQ(v->model->fs(), 25000.125);
        EXPECT_EQ(edited.count(), 1);
    }
}

// A right-click on the plot offers the window's actions, in the order of the action
// table, and an action taken there runs as from the tool bar.
TEST(SampleWindow, ThePlotsContextMenuOffersEveryAction)
{
    Viewer v(twoSweeps());
    const QPoint at = v.pixelOf(5.0);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, v->pw->mapToGlobal(at));
    QApplication::sendEvent(v->pw, &click);
    auto *menu = v->findChild<QMenu *>("plotContextMenu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    QStringList shown, table;
    for (const QAction *a : menu->actions())
        shown << a->objectName();
    for (const SampleAction &row : sampleActionTable())
        table << QString::fromLatin1(row.obname);
    EXPECT_EQ(shown, table);
    EXPECT_EQ(menu->actions().at(int(table.indexOf("actionreverse"))), v->actioncontainer["actionreverse"]);

    const double before = v->model->viewdata().data().at(10);
    menu->actions().at(int(table.indexOf("actionreverse")))->trigger();
    menu->close();
    EXPECT_EQ(v->model->viewdata().data().at(10), -before);
}

TEST(SampleWindow, CloseReportsTheItemOnce)
{
    auto *w = new SampleRecordViewer(ItemPath{"F", "Data", "D1", std::nullopt});
    w->setmodel(twoSweeps());
    QSignalSpy closed(w, &SampleRecordPanel::closeSignal);
    QSignalSpy destroyed(w, &QObject::destroyed);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].value<Record>().at("itemname"), Value("D1"));
    EXPECT_EQ(closed[0][1].toString(), "D1");
    EXPECT_EQ(destroyed.count(), 1);
}

TEST(SampleWindow, AFileWithoutChannelsShowsAnEmptyPlot)
{
    Viewer v(samData({{"empty", {}}}));
    EXPECT_EQ(v->treeWidget->topLevelItemCount(), 1);
    EXPECT_FALSE(v->cv1);
    EXPECT_EQ(v->getcurrentTreeSelected().second, std::nullopt);
    v->actioncontainer["actionreverse"]->trigger();   // nothing to reverse
}


// Samples near the largest doubles are ranged within what the plot's axis can hold, so
// the curve is seen: asked for a range beyond it, the axis kept its empty one from
// before binding and the window showed no trace.
TEST(SampleWindow, SamplesNearTheLargestDoublesAreDrawnInTheView)
{
    const std::vector<std::vector<double>> cases = {
        {1e300, -1e300, 5, 1e300, -3, 0}, {-1.7e308, 1.7e308, 0, 2, -1.7e308}, {-1e300, 2, 1, 3, 0, -1e300}};
    for (const std::vector<double> &s : cases) {
        SCOPED_TRACE(s.front());
        Viewer v(samData({{"s", {VlmChannel(NdArray::fromVector(s), Record{{"channelname", "V"}, {"unit", "uV"}, {"fs", 10}})}}}));
        const QCPRange y = v->pw->yAxis->range();
        EXPECT_LT(y.lower, 0.0);
        EXPECT_GT(y.upper, 5.0);
        EXPECT_GT(curvePixels(*v->pw), 0);
        EXPECT_TRUE(std::isfinite(v->viewdy()));
    }
}

} // namespace
} // namespace velmora
