// The interactive canvas: coalesced redraws, event order (pick before press),
// event coordinates, picking, dragging a legend, pan and zoom with the view
// history, key names.
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/legend.h"
#include "plot/polar.h"

#include "core/errors.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::plot;

namespace {

struct Window {
    Figure fig{Record{{"figsize", List{4, 3}}, {"dpi", 100}}};
    Axes *ax;
    FigureCanvas canvas{&fig};
    Window()
    {
        ax = fig.add_subplot();
        ax->plot({0, 10}, {0, 10}, {}, {{"label", "diag"}});
        canvas.resize(400, 300);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }
    // Widget position of a data point.
    QPoint at(double x, double y)
    {
        const Point d = ax->transData()->transform(Point{x, y});
        return canvas.to_widget({d.x, d.y}).toPoint();
    }
};

} // namespace

TEST(Canvas, DrawIdleCoalescesAndFollowsTheWidgetSize)
{
    Window w;
    w.canvas.draw();
    const int n = w.canvas.draw_count();
    for (int i = 0; i < 10; ++i)
        w.fig.draw_idle();
    EXPECT_EQ(w.canvas.draw_count(), n);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.canvas.draw_count(), n + 1);
    w.canvas.resize(500, 250);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(w.fig.get_figwidth(), 5.0);
    EXPECT_DOUBLE_EQ(w.fig.get_figheight(), 2.5);
}

TEST(Canvas, PickComesBeforeThePressAndCarriesTheArtist)
{
    Window w;
    Line2D *ref = w.ax->axvline(5.0, 0, 1, {{"picker", true}});
    ref->attrs().insert("vlmlabel", "infline0");
    w.canvas.draw();
    QStringList order;
    Artist *picked = nullptr;
    CanvasEvent press;
    w.canvas.mpl_connect("pick_event", [&](const CanvasEvent &e) {
        order << "pick";
        picked = e.artist;
        ASSERT_TRUE(e.mouseevent);
        EXPECT_EQ(e.mouseevent->button, 1);
    });
    w.canvas.mpl_connect("button_press_event", [&](const CanvasEvent &e) {
        order << "press";
        press = e;
    });
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, w.at(5.0, 3.0));
    EXPECT_EQ(order, (QStringList{"pick", "press"}));
    EXPECT_EQ(picked, ref);
    EXPECT_TRUE(picked->hasattr("vlmlabel"));
    EXPECT_EQ(press.inaxes, w.ax);
    ASSERT_TRUE(press.xdata.has_value());
    EXPECT_NEAR(*press.xdata, 5.0, 0.05);
    EXPECT_NEAR(*press.ydata, 3.0, 0.05);
    EXPECT_FALSE(press.dblclick);
    // A plain line without a picker is never picked.
    picked = nullptr;
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, w.at(2.0, 2.0));
    EXPECT_EQ(picked, nullptr);
    // Right button and double click reach the press handler.
    QTest::mousePress(&w.canvas, Qt::RightButton, Qt::NoModifier, w.at(1.0, 1.0));
    EXPECT_EQ(press.button, 3);
    QTest::mouseDClick(&w.canvas, Qt::LeftButton, Qt::NoModifier, w.at(1.0, 1.0));
    EXPECT_TRUE(press.dblclick);
    // Outside the axes there are no data coordinates.
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(press.inaxes, nullptr);
    EXPECT_FALSE(press.xdata.has_value());
}

TEST(Canvas, DraggingALegendLeavesItsLocationAsAPair)
{
    Window w;
    Legend *lg = w.ax->legend({{"loc", "upper left"}});
    lg->set_draggable(true);
    w.canvas.draw();
    const Bbox b0 = lg->get_window_extent();
    Artist *picked = nullptr;
    w.canvas.mpl_connect("pick_event", [&](const CanvasEvent &e) { picked = e.artist; });
    const QPoint start = w.canvas.to_widget({(b0.x0 + b0.x1) / 2, (b0.y0 + b0.y1) / 2}).toPoint();
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(picked, lg);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(40, 30), w.canvas.mapToGlobal(start + QPoint(40, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.canvas, &move);
    QTest::mouseRelease(&w.canvas, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
    const Bbox b1 = lg->get_window_extent();
    EXPECT_NEAR(b1.x0 - b0.x0, 40, 1e-6);
    EXPECT_NEAR(b1.y0 - b0.y0, -30, 1e-6);   // widget y grows downwards
    EXPECT_TRUE(lg->loc_value().isList());
}

TEST(Canvas, PanZoomAndViewHistory)
{
    Window w;
    w.canvas.draw();
    const auto x0 = w.ax->get_xlim();
    w.canvas.set_mode(FigureCanvas::Mode::Zoom);
    const QPoint a = w.at(2, 2), b = w.at(4, 6);
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, a);
    QMouseEvent move(QEvent::MouseMove, b, w.canvas.mapToGlobal(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.canvas, &move);
    QTest::mouseRelease(&w.canvas, Qt::LeftButton, Qt::NoModifier, b);
    EXPECT_NEAR(w.ax->get_xlim().first, 2.0, 0.1);
    EXPECT_NEAR(w.ax->get_xlim().second, 4.0, 0.1);
    EXPECT_NEAR(w.ax->get_ylim().first, 2.0, 0.1);
    EXPECT_NEAR(w.ax->get_ylim().second, 6.0, 0.1);
    w.canvas.back();
    EXPECT_NEAR(w.ax->get_xlim().first, x0.first, 1e-9);
    w.canvas.forward();
    EXPECT_NEAR(w.ax->get_xlim().first, 2.0, 0.1);
    // Pan: the data under the pointer follows it.
    w.canvas.set_mode(FigureCanvas::Mode::Pan);
    const auto before = w.ax->get_xlim();
    const QPoint p = w.at(3, 4);
    QTest::mousePress(&w.canvas, Qt::LeftButton, Qt::NoModifier, p);
    QMouseEvent pm(QEvent::MouseMove, p + QPoint(50, 0), w.canvas.mapToGlobal(p + QPoint(50, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w.canvas, &pm);
    QTest::mouseRelease(&w.canvas, Qt::LeftButton, Qt::NoModifier, p + QPoint(50, 0));
    const double dataPerPixel = (before.second - before.first) / w.ax->bbox().width();
    EXPECT_NEAR(w.ax->get_xlim().first, before.first - 50 * dataPerPixel, 1e-6);
    w.canvas.home();
    EXPECT_NEAR(w.ax->get_xlim().first, x0.first, 1e-9);

    NavigationToolbar bar(&w.canvas);
    ASSERT_TRUE(bar.action("Zoom"));
    bar.action("Zoom")->trigger();
    EXPECT_EQ(w.canvas.mode(), FigureCanvas::Mode::Zoom);
    bar.action("Zoom")->trigger();
    EXPECT_EQ(w.canvas.mode(), FigureCanvas::Mode::None);
}

// Pan changes the radius of polar axes and leaves their angles: a sector stays the
// sector it is. The zoom rectangle leaves polar axes alone, as matplotlib's does.
TEST(Canvas, NavigationKeepsThePolarAngles)
{
    Figure fig{Record{{"figsize", List{4, 4}}, {"dpi", 100}}};
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({0.2, 1.0}, {1, 3});
    ax->set_thetamax(90);
    FigureCanvas canvas(&fig);
    canvas.resize(400, 400);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.draw();
    const auto theta = ax->get_xlim();
    const auto r = ax->get_ylim();
    auto widget = [&](double t, double rr) {
        const Point d = ax->polar_to_display(t, rr);
        return canvas.to_widget({d.x, d.y}).toPoint();
    };
    auto drag = [&](Qt::MouseButton b, QPoint from, QPoint to) {
        QTest::mousePress(&canvas, b, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, canvas.mapToGlobal(to), Qt::NoButton, b, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &move);
        QTest::mouseRelease(&canvas, b, Qt::NoModifier, to);
    };
    canvas.set_mode(FigureCanvas::Mode::Zoom);
    drag(Qt::LeftButton, widget(0.3, 1), widget(0.7, 2.5));
    EXPECT_EQ(ax->get_xlim(), theta);
    EXPECT_EQ(ax->get_ylim(), r);
    canvas.set_mode(FigureCanvas::Mode::Pan);
    drag(Qt::RightButton, widget(0.5, 1), widget(0.5, 2));
    drag(Qt::LeftButton, widget(0.5, 1), widget(0.8, 1.5));
    EXPECT_EQ(ax->get_xlim(), theta);
    canvas.home();
    EXPECT_EQ(ax->get_ylim(), r);
}

// Panning polar axes against matplotlib's start_pan/drag_pan (same figure and data):
// the right button scales the radial maximum by the ratio of the radii at the press
// and under the pointer; the left button turns the radial labels when pressed within
// 4 degrees of their angle and does nothing elsewhere; the zoom rectangle does
// nothing. The flat pan shifted the radial limits by the vertical distance dragged
// and the rectangle set them from its corners, inverted for a rectangle below and
// left of the centre.
TEST(Canvas, PolarAxesPanAsMatplotlibPansThem)
{
    Figure fig{Record{{"figsize", List{4, 4}}, {"dpi", 100}}};
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({0.2, 1.0}, {1, 3});
    FigureCanvas canvas(&fig);
    canvas.resize(400, 400);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    canvas.draw();
    const auto theta = ax->get_xlim();
    ASSERT_NEAR(ax->get_ylim().second, 3.1, 1e-12);
    auto widget = [&](double t, double rr) {
        const Point d = ax->polar_to_display(t, rr);
        return canvas.to_widget({d.x, d.y}).toPoint();
    };
    // A drag in small steps, as a user makes it.
    auto drag = [&](Qt::MouseButton b, std::pair<double, double> from, std::pair<double, double> to) {
        const QPoint p0 = widget(from.first, from.second), p1 = widget(to.first, to.second);
        QTest::mousePress(&canvas, b, Qt::NoModifier, p0);
        for (int i = 1; i <= 5; ++i) {
            const QPoint at = p0 + (p1 - p0) * i / 5;
            QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, b, Qt::NoModifier);
            QCoreApplication::sendEvent(&canvas, &move);
        }
        QTest::mouseRelease(&canvas, b, Qt::NoModifier, p1);
        canvas.draw();
    };
    const double deg = M_PI / 180;
    canvas.set_mode(FigureCanvas::Mode::Zoom);
    drag(Qt::LeftButton, {3.6, 2.5}, {4.2, 0.6});
    EXPECT_NEAR(ax->get_ylim().first, 0.0, 1e-12);
    EXPECT_NEAR(ax->get_ylim().second, 3.1, 1e-12);
    canvas.set_mode(FigureCanvas::Mode::Pan);
    drag(Qt::RightButton, {0.5, 1}, {0.5, 2});
    EXPECT_NEAR(ax->get_ylim().first, 0.0, 1e-12);
    EXPECT_NEAR(ax->get_ylim().second, 1.55, 0.02);   // the pointer lands on whole pixels
    EXPECT_EQ(ax->get_xlim(), theta);
    ax->set_ylim(0.0, 3.1);
    canvas.draw();
    drag(Qt::LeftButton, {1.5, 1}, {2.5, 2});
    EXPECT_NEAR(ax->get_ylim().second, 3.1, 1e-12);
    EXPECT_EQ(ax->get_rlabel_position(), 22.5);
    drag(Qt::LeftButton, {24 * deg, 1.5}, {70 * deg, 2});
    EXPECT_NEAR(ax->get_rlabel_position(), 68.5, 0.5);
    EXPECT_NEAR(ax->get_ylim().second, 3.1, 1e-12);
    EXPECT_EQ(ax->get_xlim(), theta);
}

TEST(Canvas, KeysAndConnections)
{
    Window w;
    QStringList keys;
    const int cid = w.canvas.mpl_connect("key_press_event", [&](const CanvasEvent &e) { keys << e.key; });
    w.canvas.setFocus();
    QTest::keyClick(&w.canvas, Qt::Key_Delete);
    QTest::keyClick(&w.canvas, Qt::Key_A);
    QTest::keyClick(&w.canvas, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&w.canvas, Qt::Key_Escape);
    // The modifier alone is a key press of its own, as in matplotlib.
    EXPECT_EQ(keys, (QStringList{"delete", "a", "control", "ctrl+s", "escape"}));
    w.canvas.mpl_disconnect(cid);
    QTest::keyClick(&w.canvas, Qt::Key_B);
    EXPECT_EQ(keys.size(), 5);
    EXPECT_THROW(w.canvas.mpl_connect("button_click_event", [](const CanvasEvent &) {}), ValueError);
    // A failing callback does not stop the others.
    int after = 0;
    w.canvas.mpl_connect("key_press_event", [](const CanvasEvent &) { throw ValueError("boom"); });
    w.canvas.mpl_connect("key_press_event", [&](const CanvasEvent &) { ++after; });
    QTest::keyClick(&w.canvas, Qt::Key_C);
    EXPECT_EQ(after, 1);
}

namespace {

// An artist that notes the cursor shape each time it is drawn.
class CursorProbe : public Artist {
public:
    explicit CursorProbe(std::shared_ptr<std::vector<int>> seen) : seen_(std::move(seen)) {}
    QString class_name() const override { return QStringLiteral("CursorProbe"); }
    void draw(Renderer &) override
    {
        const QCursor *c = QApplication::overrideCursor();
        seen_->push_back(c ? int(c->shape()) : -1);
    }

private:
    std::shared_ptr<std::vector<int>> seen_;
};

} // namespace

// The toolbar's Save writes the file chosen under the wait cursor (an image at a high
// resolution takes seconds), and gives the arrow back after it, also after a failure.
TEST(Canvas, TheToolbarsSaveWritesUnderTheWaitCursor)
{
    QTemporaryDir dir;
    Figure fig({{"figsize", List{2, 2}}});
    fig.add_subplot();
    auto seen = std::make_shared<std::vector<int>>();
    fig.add_artist(std::make_unique<CursorProbe>(seen));
    for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("b.svg"), QStringLiteral("c.nosuchformat")}) {
        SCOPED_TRACE(name.toStdString());
        seen->clear();
        const QString path = dir.filePath(name);
        QTimer::singleShot(0, [path] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible()) {
                    d->selectFile(path);
                    static_cast<QDialog *>(d)->accept();
                    break;
                }
            // The failure's message box is closed once it shows.
            QTimer::singleShot(0, [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) box->close();
            });
        });
        NavigationToolbar::save_figure(nullptr, &fig);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (name.endsWith(u"nosuchformat")) {
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        EXPECT_TRUE(QFile::exists(path));
        ASSERT_FALSE(seen->empty());
        EXPECT_EQ(seen->back(), int(Qt::WaitCursor));
    }
}
