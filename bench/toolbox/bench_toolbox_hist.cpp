// bench_toolbox_hist [samples]: the toolbox's "Hist" of one signal over a whole trace
// (default 10^8 samples of float64), triggered as the user does, with the longest time the
// window's thread went without handling its events (a 10 ms timer's largest gap) beside
// the whole time until the figure window is open. Run with QT_QPA_PLATFORM=offscreen.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "toolboxrecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace velmora;

namespace {

class QuietDialogs : public ToolboxDialogs {
public:
    void information(QWidget *, const QString &, const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    const qint64 samples = args.size() > 0 ? args[0].toLongLong() : 100'000'000;
    DaraveveVidaZod w(nullptr, Record{{"rootitem", "Folder1"}});
    w.setDialogs(std::make_unique<QuietDialogs>());
    w.initdata(bench::wholeSignalRecord(samples));
    w.show();
    QApplication::processEvents();
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock, gap;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.elapsed());
            gap.restart();
        });
        tick.start(10);
        clock.start();
        gap.start();
        w.actioncontainer["actionHistFig"]->trigger();
        const qint64 whole = clock.elapsed();
        longest = std::max(longest, gap.elapsed());
        tick.stop();
        std::printf("Hist of %lld samples: %6lld ms until the figure is open, the window's thread held at most %6lld ms\n",
                    static_cast<long long>(samples), static_cast<long long>(whole), static_cast<long long>(longest));
        for (const QPointer<QWidget> &fig : w.linecontainer.values())
            delete fig.data();
        QApplication::processEvents();
    }
    return 0;
}
