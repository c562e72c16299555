// Pans and zooms a figure window holding one line of 10^6 points the way the
// navigation toolbar does it: mouse moves with the button held, at a given event rate,
// through the event loop. Prints the redraws made, the time of one redraw, the pointer
// events handled per redraw and the frame rate the view keeps up with.
//
//     bench_figurewindow [points] [moves] [event rate in Hz]
#include "randomwalk.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace velmora;

namespace {

struct Run {
    double seconds = 0;
    int draws = 0;
    int events = 0;
};

void send(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, {});
    QApplication::sendEvent(w, &e);
}

// Drags across the canvas with the left button in the current mode, one move every
// 1/rate s, letting the event loop run between moves (the coalesced redraws happen there).
Run dragAcross(plot::FigureCanvas *canvas, int moves, double rate)
{
    const QPoint from(canvas->width() / 3, canvas->height() / 2);
    const QPoint to(2 * canvas->width() / 3, canvas->height() / 3);
    const int before = canvas->draw_count();
    QElapsedTimer t;
    t.start();
    send(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const qint64 stepNs = qint64(1e9 / rate);
    for (int i = 1; i <= moves; ++i) {
        const QPoint p = from + (to - from) * (i % 50) / 50;
        send(canvas, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        while (t.nsecsElapsed() < i * stepNs) QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    send(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    return {t.nsecsElapsed() / 1e9, canvas->draw_count() - before, moves};
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int points = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int moves = argc > 2 ? std::atoi(argv[2]) : 300;
    const double rate = argc > 3 ? std::atof(argv[3]) : 120;

    auto *w = new vlmfig::Fig2DCore;
    w->setgrid(1, 1);
    plot::Axes *ax = w->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    const auto [x, y] = bench::randomWalk(points);
    ax->plot(x, y, {}, {});
    w->resize(1000, 700);
    w->show();
    plot::FigureCanvas *canvas = w->canvas();
    QApplication::processEvents();

    // One full redraw, measured alone.
    QElapsedTimer t;
    canvas->draw();
    t.start();
    const int reps = 5;
    for (int i = 0; i < reps; ++i) canvas->draw();
    const double drawMs = t.nsecsElapsed() / 1e6 / reps;

    std::printf("figure window, one line of %d points, canvas %d x %d px\n", points, canvas->width(), canvas->height());
    std::printf("  full redraw                 %8.2f ms  (%.0f frames/s)\n", drawMs, 1000.0 / drawMs);

    canvas->set_mode(plot::FigureCanvas::Mode::Pan);
    const Run pan = dragAcross(canvas, moves, rate);
    std::printf("  pan:  %d moves at %.0f Hz in %.2f s: %d redraws, %.1f moves per redraw, %.1f frames/s\n", pan.events,
                rate, pan.seconds, pan.draws, double(pan.events) / std::max(1, pan.draws), pan.draws / pan.seconds);

    canvas->home();
    QApplication::processEvents();
    canvas->set_mode(plot::FigureCanvas::Mode::Zoom);
    QElapsedTimer z;
    z.start();
    const int zooms = 20;
    const int zbefore = canvas->draw_count();
    for (int i = 0; i < zooms; ++i) {
        const QPoint a(canvas->width() / 4 + i, canvas->height() / 4), b(3 * canvas->width() / 4 - i, 3 * canvas->height() / 4);
        send(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        for (int k = 1; k <= 5; ++k) send(canvas, QEvent::MouseMove, a + (b - a) * k / 5, Qt::NoButton, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        canvas->draw();   // the frame the user sees after the zoom
    }
    const double zoomMs = z.nsecsElapsed() / 1e6 / zooms;
    std::printf("  zoom: %d rectangle zooms, %.2f ms each until drawn (%d redraws)\n", zooms, zoomMs,
                canvas->draw_count() - zbefore);

    w->closewithoutconfirm = true;
    w->close();
    QApplication::processEvents();
    return 0;
}
