// bench_toolbox_close [samples]: the memory a nanopore toolbox holds while it is open and
// after it is closed (QT_QPA_PLATFORM=offscreen). The main window opens a toolbox on a
// float64 trace (4·10^7 samples unless given, 10^3 signals) as the sampled-signal window
// hands it over; the whole trace is drawn, the all-point histogram and the console
// opened; then the
// toolbox is closed. Prints the resident size before the opening, with the toolbox open
// and after it closed, beside the trace's size.
#include "../windowsupport.h"
#include "../benchsupport.h"
#include "toolboxrecord.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <cstdio>

using namespace velmora;

namespace {

class QuietDialogs : public ToolboxDialogs {
public:
    void information(QWidget *, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return true; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 samples = argc > 1 ? std::atoll(argv[1]) : 40'000'000;
    const qint64 events = 1000;
    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    bench::settle(200);
    const double before = bench::residentMiB();
    {
        const Record record = bench::makeRecord(samples, events);
        w.nanoporeanalysis(record, Record{{"rootitem", "Folder1"}});
    }
    if (w.nptbContain.size() != 1) {
        std::fprintf(stderr, "no toolbox opened\n");
        return 1;
    }
    auto *toolbox = qobject_cast<DaraveveVidaZod *>(w.nptbContain.values().front().data());
    toolbox->setDialogs(std::make_unique<QuietDialogs>());
    toolbox->actioncontainer["actionplotrawdata"]->trigger();
    bench::settle(1000);   // the pyramid is built meanwhile
    toolbox->actioncontainer["actionHistFig"]->trigger();
    toolbox->actioncontainer["actionShowIPY"]->trigger();   // the console, with the toolbox's names
    bench::settle(200);
    const double open = bench::residentMiB();
    toolbox->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::settle(500);
    const double closed = bench::residentMiB();
    const double traceMiB = double(samples) * sizeof(double) / (1024.0 * 1024.0);
    std::printf("%lld samples (trace %.0f MiB as float64): resident before %.0f MiB, open %.0f MiB (+%.2f x the trace), "
                "closed %.0f MiB (+%.2f x the trace); toolboxes registered %lld\n",
                static_cast<long long>(samples), traceMiB, before, open, (open - before) / traceMiB, closed,
                (closed - before) / traceMiB, static_cast<long long>(w.nptbContain.size()));
    return 0;
}
