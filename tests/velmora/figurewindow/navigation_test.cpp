// The toolbar's navigation driven with the mouse: pan and zoom at the ends of what a
// double holds, on linear and log axes, and the view history after an axes is gone;
// the pointer's coordinates the toolbar reads out.
#include "figfixture.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"

#include "plot/axes3d.h"
#include "plot/colorbar.h"
#include "plot/image.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;

namespace {

// Press the button at from, move to to with it held, release there.
void buttonDrag(QWidget *canvas, Qt::MouseButton button, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, button, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, button, {});
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, button, {}, to);
}

} // namespace

TEST(FigureNavigation, ZoomingOutAgainAndAgainKeepsFiniteLimits)
{
    // Each step widens the view many times over; past the largest double a step is
    // not taken (it threw out of the mouse handler, which ended the program).
    struct Case {
        const char *what;
        const char *scale;
        const char *mode;
    };
    const Case cases[] = {
        {"pan mode, right button, linear", "linear", "Pan"},
        {"pan mode, right button, log", "log", "Pan"},
        {"zoom mode, right-button rectangle, linear", "linear", "Zoom"},
        {"zoom mode, right-button rectangle, log", "log", "Zoom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureGuard w(newFigure());
        plot::Axes *ax = w->setupio().axes("ax0");
        ax->set_xscale(c.scale);
        ax->set_yscale(c.scale);
        w->canvas()->draw();
        w->actioncontainer.value(c.mode)->trigger();
        for (int i = 0; i < 200; ++i) {
            const plot::Bbox b = ax->bbox();
            const plot::Point mid{(b.xmin() + b.xmax()) / 2, (b.ymin() + b.ymax()) / 2};
            if (std::string(c.mode) == "Pan")
                buttonDrag(w->canvas(), Qt::RightButton, at(*w, b.xmax() - 5, b.ymax() - 5),
                           at(*w, b.xmin() - 200, b.ymin() - 200));
            else
                buttonDrag(w->canvas(), Qt::RightButton, at(*w, mid.x, mid.y), at(*w, mid.x + 6, mid.y + 6));
        }
        w->actioncontainer.value(c.mode)->trigger();
        for (const auto &lim : {ax->get_xlim(), ax->get_ylim()}) {
            EXPECT_TRUE(std::isfinite(lim.first) && std::isfinite(lim.second)) << lim.first << " " << lim.second;
            EXPECT_LT(lim.first, lim.second);
            if (std::string(c.scale) == "log") {
                EXPECT_GT(lim.first, 0);
            }
        }
        // Far out, but well past where it started.
        EXPECT_GT(ax->get_ylim().second, 1e20);
        w->canvas()->draw();
    }
}

TEST(FigureNavigation, BackAndHomeLeaveTheOtherAxesOwnLimitsAfterAnAxesIsDeleted)
{
    FigureGuard w(newFigure());
    plot::Axes *ax0 = w->setupio().axes("ax0"), *ax1 = w->setupio().axes("ax1");
    ax1->set_ylim(100, 200, false, std::nullopt);
    w->canvas()->draw();
    w->actioncontainer.value("Pan")->trigger();
    drag(w->canvas(), atData(*w, ax0, 1, 1), atData(*w, ax0, 2, 2));
    w->actioncontainer.value("Pan")->trigger();
    ASSERT_NE(ax0->get_xlim().first, -0.15);

    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    w->figtree->setCurrentItem(w->mapobjtoitem("ax0"));
    w->actioncontainer.value("actiondeleteaxes")->trigger();
    ASSERT_EQ(w->setupio().axcount(), 1);
    // A twin made now may take the deleted axes' place in memory: it takes none of its
    // limits either.
    w->figtree->setCurrentItem(w->mapobjtoitem("ax1"));
    const auto twin = w->addtwinax("y");
    ASSERT_TRUE(twin);
    plot::Axes *tw = w->setupio().axes(*twin);
    tw->set_xlim(50, 60, false, std::nullopt);
    for (const char *step : {"Back", "Home", "Back", "Forward"}) {
        SCOPED_TRACE(step);
        w->actioncontainer.value(step)->trigger();
        EXPECT_DOUBLE_EQ(ax1->get_ylim().first, 100);
        EXPECT_DOUBLE_EQ(ax1->get_ylim().second, 200);
        EXPECT_DOUBLE_EQ(tw->get_xlim().first, 50);
        EXPECT_DOUBLE_EQ(tw->get_xlim().second, 60);
    }
}

TEST(FigureNavigation, ATwinAndItsPartnerPanAndZoomTogether)
{
    // Every axes under the pointer moves, as in matplotlib: the data on the partner's
    // scale stays aligned with the twin's, and the shared x is zoomed once. A drag from
    // a quarter to a half of the box gives, in matplotlib, these limits as fractions
    // of the limits before, alike for x, the partner's y and the twin's y.
    struct Case {
        const char *what;
        const char *mode;
        Qt::MouseButton button;
        std::pair<double, double> f;
    };
    const double alpha = std::pow(10.0, 0.25);
    const Case cases[] = {
        {"pan", "Pan", Qt::LeftButton, {-0.25, 0.75}},
        {"zoom with the right button of pan", "Pan", Qt::RightButton, {0.25 - 0.25 / alpha, 0.25 + 0.75 / alpha}},
        {"zoom to the rectangle", "Zoom", Qt::LeftButton, {0.25, 0.5}},
        {"zoom out of the rectangle", "Zoom", Qt::RightButton, {-1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureGuard w(newFigure());
        w->figtree->setCurrentItem(w->mapobjtoitem("ax0"));
        const auto name = w->addtwinax("x");
        ASSERT_TRUE(name);
        plot::Axes *ax0 = w->setupio().axes("ax0"), *tw = w->setupio().axes(*name);
        ax0->set_ylim(0, 10, false, std::nullopt);
        tw->set_ylim(100, 500, false, std::nullopt);
        w->canvas()->draw();
        const auto x = ax0->get_xlim();
        const plot::Bbox b = ax0->bbox();
        const QPoint from = at(*w, b.xmin() + b.width() / 4, b.ymin() + b.height() / 4);
        const QPoint to = at(*w, b.xmin() + b.width() / 2, b.ymin() + b.height() / 2);
        w->actioncontainer.value(c.mode)->trigger();
        buttonDrag(w->canvas(), c.button, from, to);
        w->actioncontainer.value(c.mode)->trigger();
        EXPECT_EQ(ax0->get_xlim(), tw->get_xlim());
        // Within the rounding of the points to whole pixels.
        const struct {
            const char *which;
            std::pair<double, double> before, after;
        } limits[] = {{"x", x, ax0->get_xlim()}, {"partner's y", {0, 10}, ax0->get_ylim()},
                      {"twin's y", {100, 500}, tw->get_ylim()}};
        for (const auto &l : limits) {
            SCOPED_TRACE(l.which);
            const double span = l.before.second - l.before.first;
            EXPECT_NEAR((l.after.first - l.before.first) / span, c.f.first, 0.03);
            EXPECT_NEAR((l.after.second - l.before.first) / span, c.f.second, 0.03);
        }
    }
}

// A twin added after a pan has no view of its own in the history before it: Back and
// Home put its partner's earlier limits back and the twin follows on the axis they
// share, as matplotlib's history has it (its set_xlim tells the shared axes). The twin
// kept the later limits, so its data on the shared axis stood against other values
// than the axis drawn showed. The twin's own axis stays where it is in those steps.
TEST(FigureNavigation, ATwinAddedAfterAPanFollowsItsPartnerBackAndHome)
{
    for (const QString &twin : {QStringLiteral("x"), QStringLiteral("y")}) {
        SCOPED_TRACE(twin.toStdString());
        const bool sharesX = twin == u"x";
        FigureGuard w(newFigure());
        plot::Axes *ax0 = w->setupio().axes("ax0");
        w->canvas()->draw();
        auto shared = [&](plot::Axes *a) { return sharesX ? a->get_xlim() : a->get_ylim(); };
        auto own = [&](plot::Axes *a) { return sharesX ? a->get_ylim() : a->get_xlim(); };
        const auto first = shared(ax0);
        w->actioncontainer.value("Pan")->trigger();
        drag(w->canvas(), atData(*w, ax0, 1, 1), atData(*w, ax0, 1.5, 3));
        w->actioncontainer.value("Pan")->trigger();
        const auto beforeTwin = shared(ax0);
        ASSERT_NE(beforeTwin, first);

        w->figtree->setCurrentItem(w->mapobjtoitem("ax0"));
        const auto name = w->addtwinax(twin);
        ASSERT_TRUE(name);
        plot::Axes *tw = w->setupio().axes(*name);
        w->canvas()->draw();
        w->actioncontainer.value("Pan")->trigger();
        drag(w->canvas(), atData(*w, ax0, 1, 1), atData(*w, ax0, 2, 5));
        w->actioncontainer.value("Pan")->trigger();
        ASSERT_EQ(shared(tw), shared(ax0));
        const auto twinOwn = own(tw);

        const struct {
            const char *step;
            std::pair<double, double> shared;
        } steps[] = {{"Back", beforeTwin}, {"Back", first}, {"Forward", beforeTwin}, {"Home", first}};
        for (const auto &st : steps) {
            SCOPED_TRACE(st.step);
            w->actioncontainer.value(st.step)->trigger();
            EXPECT_EQ(shared(ax0), st.shared);
            EXPECT_EQ(shared(tw), st.shared);
            EXPECT_EQ(own(tw), twinOwn);
        }
    }
}

TEST(FigureNavigation, AZoomRectangleLetGoPastTheAxesStopsAtItsEdge)
{
    // matplotlib cuts the rectangle to the axes' limits. Fractions of the limits before
    // for a rectangle from the middle of the box to past its top right corner.
    struct Case {
        const char *what;
        Qt::MouseButton button;
        std::pair<double, double> f;
    };
    const Case cases[] = {
        {"zoom in", Qt::LeftButton, {0.5, 1}},
        {"zoom out", Qt::RightButton, {-1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureGuard w(newFigure());
        plot::Axes *ax = w->setupio().axes("ax0");
        ax->set_xlim(0, 4, false, std::nullopt);
        ax->set_ylim(0, 10, false, std::nullopt);
        w->canvas()->draw();
        const plot::Bbox b = ax->bbox();
        w->actioncontainer.value("Zoom")->trigger();
        buttonDrag(w->canvas(), c.button, at(*w, b.xmin() + b.width() / 2, b.ymin() + b.height() / 2),
                   at(*w, b.xmax() + 40, b.ymax() + 30));
        w->actioncontainer.value("Zoom")->trigger();
        EXPECT_NEAR(ax->get_xlim().first / 4, c.f.first, 0.01);
        EXPECT_NEAR(ax->get_xlim().second / 4, c.f.second, 0.01);
        EXPECT_NEAR(ax->get_ylim().first / 10, c.f.first, 0.01);
        EXPECT_NEAR(ax->get_ylim().second / 10, c.f.second, 0.01);
    }
}

TEST(FigureNavigation, ADeletedColourBarLeavesNoLimitsForTheAxesMadeAfterIt)
{
    // A colour-mapped element removes its colour bar's axes itself (the element
    // deleted, or its bar switched off), without a word to the canvas. An axes made
    // later at the same address took the bar's limits at Back and Home.
    FigureGuard w(newFigure());
    plot::Axes *ax0 = w->setupio().axes("ax0"), *ax1 = w->setupio().axes("ax1");
    plot::AxesImage *img = ax0->imshow(plot::Grid2D{{1, 2}, {3, 40}});
    ax1->set_ylim(100, 200, false, std::nullopt);
    w->canvas()->draw();
    // Bars made, recorded in the history and deleted, with new axes after each, until
    // one of those stands where a bar stood, as happens by chance.
    plot::Axes *same = nullptr;
    for (int round = 0; round < 100 && !same; ++round) {
        plot::Axes *barAxes = w->fig()->colorbar(img, ax0)->ax();
        w->canvas()->draw();
        w->actioncontainer.value("Pan")->trigger();
        drag(w->canvas(), atData(*w, ax1, 1, 150), atData(*w, ax1, 1, 150 + round % 3));
        w->actioncontainer.value("Pan")->trigger();
        w->fig()->delaxes(barAxes);
        std::vector<plot::Axes *> others;
        for (int i = 0; i < 20 && !same; ++i) {
            plot::Axes *a = w->fig()->add_axes(std::vector<double>{0.4, 0.4, 0.2, 0.2});
            (a == barAxes ? same : others.emplace_back(a)) = a;
        }
        for (plot::Axes *a : others) w->fig()->delaxes(a);
    }
    if (!same) GTEST_SKIP() << "no axes was made at a colour bar's address";
    same->set_xlim(50, 60, false, std::nullopt);
    same->set_ylim(-5, 5, false, std::nullopt);
    for (const char *step : {"Back", "Home", "Back", "Forward"}) {
        SCOPED_TRACE(step);
        w->actioncontainer.value(step)->trigger();
        EXPECT_EQ(same->get_xlim(), (std::pair<double, double>(50, 60)));
        EXPECT_EQ(same->get_ylim(), (std::pair<double, double>(-5, 5)));
    }
    w->actioncontainer.value("Home")->trigger();
    EXPECT_EQ(ax1->get_ylim(), (std::pair<double, double>(100, 200)));
    w->canvas()->draw();
}

TEST(FigureNavigation, PanAndZoomLeaveA3DAxesAsMatplotlibDoes)
{
    // matplotlib's toolbar neither pans nor zooms 3-D axes (Axes3D.can_pan and
    // can_zoom are false), and mplot3d's own rotation keeps still in those modes. The
    // flat pan and zoom moved the x and y limits by what the pointer covered on the
    // projected picture: a zoom rectangle drawn over the view gave limits showing
    // something else.
    for (const char *mode : {"Pan", "Zoom"}) {
        SCOPED_TRACE(mode);
        auto *w = new Fig2DCore;
        auto gs = w->setgrid(1, 2);
        plot::Axes *ax = w->fig()->add_subplot(gs->span(0, 1, 0, 1), Record{{"projection", "3d"}});
        w->addaxs(ax, "ax0", QStringLiteral("3d"), Record{{"row", List{0, 0}}, {"col", List{0, 0}}});
        auto *a3 = dynamic_cast<plot::Axes3D *>(ax);
        ASSERT_TRUE(a3);
        a3->plot3D({0, 1, 2}, {0, 1, 4}, {0, 2, 3});
        plot::Axes *flat = w->addsubplot("ax1", 0, 1, 1, 2);
        flat->plot({0, 1, 2}, {0, 1, 4}, {}, {});
        w->resize(900, 600);
        w->show();
        FigureGuard g(w);
        w->canvas()->draw();
        const auto x = a3->get_xlim(), y = a3->get_ylim(), z = a3->get_zlim();
        const plot::Bbox b = a3->bbox();
        w->actioncontainer.value(mode)->trigger();
        drag(w->canvas(), at(*w, b.xmin() + b.width() * 0.3, b.ymin() + b.height() * 0.3),
             at(*w, b.xmin() + b.width() * 0.6, b.ymin() + b.height() * 0.7));
        EXPECT_EQ(a3->get_xlim(), x);
        EXPECT_EQ(a3->get_ylim(), y);
        EXPECT_EQ(a3->get_zlim(), z);
        EXPECT_EQ(a3->elev(), 30);
        EXPECT_EQ(a3->azim(), -60);
        // No zoom band is left standing over the view.
        for (const QWidget *band : w->canvas()->findChildren<QWidget *>()) EXPECT_FALSE(band->isVisible());
        // The flat axes beside it still navigates.
        const auto fx = flat->get_xlim();
        const plot::Bbox fb = flat->bbox();
        drag(w->canvas(), at(*w, fb.xmin() + fb.width() * 0.3, fb.ymin() + fb.height() * 0.3),
             at(*w, fb.xmin() + fb.width() * 0.6, fb.ymin() + fb.height() * 0.7));
        EXPECT_NE(flat->get_xlim(), fx);
        w->actioncontainer.value(mode)->trigger();
    }
}

TEST(FigureNavigation, BackAfterHomeReturnsToTheViewsBeforeItAsInMatplotlib)
{
    // matplotlib's Home puts the first view on top of the history up to the current
    // one: Back then returns to where the user was. Home dropped those views, and Back
    // stayed at the first view.
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    ax->set_ylim(0, 10);
    w->canvas()->draw();
    const plot::Bbox b = ax->bbox();
    const QPoint p0 = at(*w, b.xmin() + b.width() * 0.25, b.ymin() + b.height() * 0.25);
    const QPoint p1 = at(*w, b.xmin() + b.width() * 0.75, b.ymin() + b.height() * 0.75);
    using Lim = std::pair<double, double>;
    w->actioncontainer.value("Zoom")->trigger();
    drag(w->canvas(), p0, p1);
    w->actioncontainer.value("Zoom")->trigger();
    const Lim zoomed = ax->get_xlim();
    w->actioncontainer.value("Pan")->trigger();
    drag(w->canvas(), p0, p1);
    w->actioncontainer.value("Pan")->trigger();
    const Lim panned = ax->get_xlim();
    ASSERT_NE(zoomed, panned);
    // The history as matplotlib's Stack takes the same steps: first, zoomed, panned;
    // Home pushes the first on top.
    const struct {
        const char *step;
        Lim x;
    } steps[] = {{"Home", {0, 10}},  {"Back", panned}, {"Back", zoomed}, {"Forward", panned},
                 {"Back", zoomed},   {"Home", {0, 10}}, {"Back", zoomed}, {"Back", {0, 10}}};
    for (const auto &s : steps) {
        w->actioncontainer.value(s.step)->trigger();
        EXPECT_EQ(ax->get_xlim(), s.x) << s.step;
    }
}

TEST(FigureNavigation, ThePointersCoordinatesReadAsMatplotlibsToolbarShowsThem)
{
    // A twin over a linear axes beside a log-log axes. The readout carries the digits
    // one pixel resolves and no padding at its end; the texts are matplotlib 3.6's
    // for axes of the same place and limits. The twin, drawn over its partner, is
    // the one whose y the readout shows.
    auto *w0 = new Fig2DCore;
    w0->setWindowTitle("coordinates");
    w0->setgrid(1, 2);
    plot::Axes *a = w0->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    plot::Axes *b = w0->addsubplot(QStringLiteral("ax1"), 0, 1, 1, 2);
    w0->resize(900, 600);
    w0->show();
    FigureGuard w(w0);
    a->plot({0.001, 2.5, 7}, {-3, 40, 1e5}, {}, {});
    b->plot({1, 1000}, {0.5, 2e6}, {}, {});
    b->set_xscale("log");
    b->set_yscale("log");
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    plot::Axes *twin = w->setupio().axes(*w->addtwinax("x"));
    twin->plot({0, 7}, {0.123, 0.456}, {}, {});
    w->canvas()->draw();
    QLabel *readout = w->toolbar()->findChild<QLabel *>();
    ASSERT_TRUE(readout);
    struct Case {
        plot::Axes *ax;
        double fx, fy;   // the place in the axes' box, as fractions
        const char *shown;
    };
    const Case cases[] = {
        {a, 0.3, 0.4, "x=1.94 y=0.252"},
        {b, 0.3, 0.4, "x=6.82863      y=184.21"},
        {b, 0.77, 0.91, "x=241.543      y=968140"},
    };
    for (const Case &c : cases) {
        const plot::Bbox box = c.ax->bbox();
        pointTo(*w, at(*w, box.xmin() + box.width() * c.fx, box.ymin() + box.height() * c.fy));
        EXPECT_EQ(readout->text().toStdString(), c.shown);
    }
}

TEST(FigureNavigation, OverAnImageTheReadoutAddsTheValueUnderThePointer)
{
    // As matplotlib's toolbar: the value on a line below the coordinates, with the
    // digits a step of the colour map resolves; "[]" over a missing value; beside
    // the image the coordinates alone; over its colour bar nothing.
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax1");
    const double nan = std::nan("");
    ax->imshow(plot::Grid2D{{0.1, 0.2, 0.3}, {1.5, nan, 123.456}, {-2.0, 0.0, 7.25}});
    ax->set_xlim(-0.5, 4.5);
    w->canvas()->draw();
    QLabel *readout = w->toolbar()->findChild<QLabel *>();
    ASSERT_TRUE(readout);
    struct Case {
        double x, y;
        const char *value;   // the second line, none for a readout of one line
    };
    const Case cases[] = {{2, 1, "[123.5]"}, {1, 1, "[]"}, {0, 2, "[-2.0]"}, {4, 1, nullptr}};
    for (const Case &c : cases) {
        pointTo(*w, atData(*w, ax, c.x, c.y));
        const QStringList lines = readout->text().split(u'\n');
        ASSERT_EQ(lines.size(), c.value ? 2 : 1) << readout->text().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("x="))) << lines[0].toStdString();
        if (c.value) {
            EXPECT_EQ(lines[1].toStdString(), c.value);
        }
    }
    // Over the image's colour bar, whose axes do not navigate, nothing is read out.
    plot::Axes *bar = w->fig()->colorbar(ax->get_images().front(), ax)->ax();
    w->canvas()->draw();
    const plot::Bbox b = bar->bbox();
    pointTo(*w, at(*w, (b.xmin() + b.xmax()) / 2, (b.ymin() + b.ymax()) / 2));
    EXPECT_EQ(readout->text(), QString());
}

// A rectangle drawn in zoom mode shows what lay under it the way round it lay: an
// inverted axis stays inverted, as in matplotlib; the zoom turned it the right way up.
TEST(FigureNavigation, AZoomRectangleKeepsAnInvertedAxisInverted)
{
    struct Case {
        const char *what;
        const char *xscale, *yscale;
        bool invertX, invertY;
    };
    const Case cases[] = {
        {"upright", "linear", "linear", false, false},
        {"x inverted", "linear", "linear", true, false},
        {"y inverted, log", "linear", "log", false, true},
        {"both inverted, log x", "log", "linear", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureGuard w(newFigure());
        plot::Axes *ax = w->setupio().axes("ax0");
        ax->set_xscale(c.xscale);
        ax->set_yscale(c.yscale);
        ax->set_xlim(c.invertX ? 3.5 : 0.5, c.invertX ? 0.5 : 3.5);
        ax->set_ylim(c.invertY ? 12 : 0.2, c.invertY ? 0.2 : 12);
        w->canvas()->draw();
        const plot::Bbox b = ax->bbox();
        const QPoint from = at(*w, b.xmin() + 0.2 * b.width(), b.ymin() + 0.3 * b.height());
        const QPoint to = at(*w, b.xmin() + 0.7 * b.width(), b.ymin() + 0.8 * b.height());
        // The data under the rectangle's left-bottom and right-top corners.
        const QPointF d0 = w->canvas()->to_display(from), d1 = w->canvas()->to_display(to);
        const plot::TransformPtr inv = ax->transData()->inverted();
        const plot::Point lb = inv->transform(plot::Point{d0.x(), d0.y()});
        const plot::Point rt = inv->transform(plot::Point{d1.x(), d1.y()});
        w->actioncontainer.value("Zoom")->trigger();
        buttonDrag(w->canvas(), Qt::LeftButton, from, to);
        w->actioncontainer.value("Zoom")->trigger();
        EXPECT_EQ(ax->xaxis_inverted(), c.invertX);
        EXPECT_EQ(ax->yaxis_inverted(), c.invertY);
        EXPECT_NEAR(ax->get_xlim().first, lb.x, 1e-9 * std::abs(lb.x));
        EXPECT_NEAR(ax->get_xlim().second, rt.x, 1e-9 * std::abs(rt.x));
        EXPECT_NEAR(ax->get_ylim().first, lb.y, 1e-9 * std::abs(lb.y));
        EXPECT_NEAR(ax->get_ylim().second, rt.y, 1e-9 * std::abs(rt.y));
    }
}

// The right button in pan mode scales the view about the press point, ten times per
// axes size the pointer travels. An axes of fixed aspect (an image's, "equal") scales
// both ways by the mean of the two travels, as matplotlib's does, so its aspect holds;
// scaled apart, the limits lost the aspect and the drawing squeezed the axes' box to
// restore it.
TEST(FigureNavigation, TheRightButtonsPanScalesAnAxesOfFixedAspectAlikeBothWays)
{
    struct Case {
        const char *what;
        Value aspect;
    };
    const Case cases[] = {{"automatic aspect", QStringLiteral("auto")},
                          {"equal aspect", QStringLiteral("equal")},
                          {"aspect 2", 2.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureGuard w(newFigure());
        plot::Axes *ax = w->setupio().axes("ax0");
        ax->set_aspect(c.aspect);
        w->canvas()->draw();
        const plot::Bbox box = ax->bbox();
        const auto x0 = ax->get_xlim(), y0 = ax->get_ylim();
        const QPoint from = at(*w, box.xmin() + 0.3 * box.width(), box.ymin() + 0.4 * box.height());
        const QPoint to = at(*w, box.xmin() + 0.5 * box.width(), box.ymin() + 0.2 * box.height());
        const QPointF d0 = w->canvas()->to_display(from), d1 = w->canvas()->to_display(to);
        double fx = (d1.x() - d0.x()) / box.width(), fy = (d1.y() - d0.y()) / box.height();
        const bool fixed = c.aspect != Value(QStringLiteral("auto"));
        if (fixed) fx = fy = (fx + fy) / 2;
        w->actioncontainer.value("Pan")->trigger();
        buttonDrag(w->canvas(), Qt::RightButton, from, to);
        w->actioncontainer.value("Pan")->trigger();
        const auto x1 = ax->get_xlim(), y1 = ax->get_ylim();
        EXPECT_NEAR((x1.second - x1.first) / (x0.second - x0.first), std::pow(10.0, -fx), 1e-9);
        EXPECT_NEAR((y1.second - y1.first) / (y0.second - y0.first), std::pow(10.0, -fy), 1e-9);
    }
}
