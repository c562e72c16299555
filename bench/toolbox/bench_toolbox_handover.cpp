// bench_toolbox_handover [samples]: the cursor range of the sampled-signal window (one
// float32 channel of 5·10^7 samples unless given, the cursors at its ends) handed to a
// nanopore toolbox through the main window by "daravevevidazod ", timed from the action
// until the toolbox has painted itself, with the longest time the window's thread went
// without handling its events (a 10 ms timer's largest gap) meanwhile. Run with
// QT_QPA_PLATFORM=offscreen.
#include "../recordings.h"
#include "../windowsupport.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QAction>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

std::shared_ptr<VlmSamData> recording(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(120.0 + double((i * 7919) % 13) * 0.1 - (i % 10000 < 300 ? 40.0 : 0.0));
    return bench::oneChannelRecording(std::move(v));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 samples = argc > 1 ? std::atoll(argv[1]) : 50'000'000;
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    SampleRecordViewer viewer(ItemPath{"Folder1", "Data", "D", std::nullopt});
    QObject::connect(&viewer, &SampleRecordViewer::manualSignal, &w,
                     [&w](const Record &signal, const Record &info) { w.nanoporeanalysis(signal, info); });
    viewer.resize(1200, 600);
    viewer.show();
    viewer.setmodel(recording(size_t(samples)));
    while (viewer.tracePending())
        QCoreApplication::processEvents();
    viewer.cv1->setPos(0);
    viewer.cv2->setPos(1e9);
    bench::settle(200);
    QElapsedTimer clock, gap;
    qint64 longest = 0, handed = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, gap.elapsed());
        gap.restart();
    });
    QTimer::singleShot(0, [&] {
        tick.start(10);
        clock.start();
        gap.start();
        viewer.actioncontainer["actiontomanul"]->trigger();
        handed = clock.elapsed();
    });
    while (handed < 0)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (w.nptbContain.size() != 1) {
        std::fprintf(stderr, "no toolbox opened\n");
        return 1;
    }
    QWidget *toolbox = w.nptbContain.values().front().data();
    bench::PaintCount painted;
    toolbox->installEventFilter(&painted);
    toolbox->repaint();
    bench::settle(300);
    const qint64 whole = clock.elapsed() - 300;
    longest = std::max(longest, gap.elapsed() > 300 ? gap.elapsed() : 0);
    tick.stop();
    std::printf("%lld samples handed over: %6lld ms until the toolbox is shown and painted (%lld ms in the action), the "
                "window's thread held at most %6lld ms\n",
                static_cast<long long>(samples), static_cast<long long>(whole), static_cast<long long>(handed),
                static_cast<long long>(longest));
    std::fflush(stdout);
    return 0;
}
