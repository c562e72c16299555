// bench_eventviewer [rows] [events]: the event viewer on fit data of `rows` rows (default
// 2 * 10^7, at 100 kHz) with `events` events (default 5000): the overview drawn, the median
// of 30 pans of the whole overview by a tenth, the merged view of every event and the
// step (Right) that leaves it. Run with QT_QPA_PLATFORM=offscreen.
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/widget/vlmdatawidget/samplerecordsignalview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <qcustomplot.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmora;

// Synthesizes a three-column trace and an evenly spaced event table, hands both to one viewer
// window and times four operations on it in turn. The same window and timer serve throughout, so
// each step starts from the state the previous one left. Every timing ends after a replot, so
// drawing is included.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const size_t rows = argc > 1 ? size_t(std::atoll(argv[1])) : 20'000'000;
    const size_t events = argc > 2 ? size_t(std::atoll(argv[2])) : 5000;
    const double fs = 100'000;
    std::vector<double> v(3 * rows);
    for (size_t k = 0; k < rows; ++k) {
        // Rows come in blocks of 1000 (10 ms), and block 3 of every 20 is low: rows 3000 to 3999,
        // then 23000 to 23999.
        const bool in = (k / 1000) % 20 == 3;
        v[3 * k] = double(k) * 1000.0 / fs;
        // The multiplier scatters k over 0 to 999, giving repeatable offsets from -5 to 4.99
        // without a random generator.
        v[3 * k + 1] = (in ? 60 : 100) + double((k * 2654435761u) % 1000) / 100.0 - 5;
        v[3 * k + 2] = in ? 60 : 100;
    }
    std::vector<double> start, duration, current;
    const double span = double(rows) * 1000.0 / fs;
    for (size_t e = 0; e < events; ++e) {
        // The half step centres each event in its slot: with the defaults, 200000 ms over 5000
        // events puts them at 20, 60, 100 ms.
        start.push_back(span * (double(e) + 0.5) / double(events));
        duration.push_back(1.0);
        current.push_back(60);
    }
    VlmArray sheet(frame::DataFrame::fromColumns({{frame::Scalar("A"), frame::ColumnInput(start)},
                                                  {frame::Scalar("B"), frame::ColumnInput(duration)},
                                                  {frame::Scalar("C"), frame::ColumnInput(current)}}));
    sheet.setNames({"InitialTime", "Time", "Current"});
    sheet.setAttrinfo(Record{{"model", "singleStepOriginal"}, {"Range", List{Value(0.0), Value(span / 1000)}}, {"fs", fs}});
    Cavas2DSignalview w(NdArray::fromVector(std::move(v), {rows, 3}), sheet);
    w.resize(1200, 700);
    w.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    w._initplot();
    w.pw->replot();
    std::printf("overview drawn, %zu rows: %.3f s\n", rows, t.nsecsElapsed() / 1e9);
    std::vector<double> pans;
    for (int i = 0; i < 30; ++i) {
        t.restart();
        // Odd passes undo even ones, so the 30 pans end at the starting range.
        w.pw->xAxis->moveRange((i % 2 ? -1 : 1) * span / 10);
        w.pw->replot();
        pans.push_back(t.nsecsElapsed() / 1e6);
    }
    // Only index 15 needs its sorted place, the upper of the two middle values.
    std::nth_element(pans.begin(), pans.begin() + 15, pans.end());
    std::printf("pan redraw of the overview, median: %.1f ms\n", pans[15]);
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        // sendEvent returns after delivery, so the stack event stays valid and the replot follows
        // the key handling.
        QApplication::sendEvent(&w, &press);
    };
    t.restart();
    key(Qt::Key_A);
    w.pw->replot();
    std::printf("merged view of %zu events: %.3f s\n", events, t.nsecsElapsed() / 1e9);
    t.restart();
    key(Qt::Key_Right);
    w.pw->replot();
    std::printf("step after the merged view: %.3f s\n", t.nsecsElapsed() / 1e9);
    return 0;
}
