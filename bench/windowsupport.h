#pragma once
// What the window benchmarks share: counting a window's paints and letting the event
// loop run for a while.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

namespace velmora::bench {

// Counts the paints of the widgets it is installed on.
class PaintCount : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs the event loop for `ms` milliseconds.
inline void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace velmora::bench
