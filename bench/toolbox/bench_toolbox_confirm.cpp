// bench_toolbox_confirm [samples] [marks] [span]: "Confirm" of points marked by hand on one
// unextracted signal spanning a whole trace (default 2 x 10^7 samples of float64, 4 marks
// spread over the signal, or over the fraction span of it from its start), pressed as the user does, with the longest time the window's
// thread went without handling its events (a 10 ms timer's largest gap) beside the whole
// time until the table is shown (the wait of the replot that follows is in the former). A
// fingerprint of the confirmed table shows that a change for speed leaves the numbers as
// they were. Run with QT_QPA_PLATFORM=offscreen.
#include "velmora/widget/daravevevidazod/nanoporepanel.h"

#include "toolboxrecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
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
    const qint64 samples = args.size() > 0 ? args[0].toLongLong() : 20'000'000;
    const int marks = args.size() > 1 ? std::max(2, args[1].toInt()) : 4;
    const double span = args.size() > 2 ? std::clamp(args[2].toDouble(), 0.0, 1.0) : 1.0;
    DaraveveVidaZod w(nullptr, Record{{"rootitem", "Folder1"}});
    w.setDialogs(std::make_unique<QuietDialogs>());
    w.initdata(bench::wholeSignalRecord(samples));
    w.show();
    QApplication::processEvents();
    for (int run = 0; run < 3; ++run) {
        if (w.signalmodel->currentsignal().signal()) {
            w.signalmodel->currentsignal().setSignal(std::nullopt);
            w.updateplot();
        }
        const qint64 count = qint64(double(w.scatteritem->dataCount()) * span);
        for (int k = 0; k < marks; ++k)
            w.pointdbclicked(int(150 + (count - 300) * k / (marks - 1)));
        QApplication::processEvents();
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
        w.pbt_confirm->click();
        while (!w.signalmodel->currentsignal().signal() && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 whole = clock.elapsed();
        // The queued replot of the redrawn view follows: its wait counts too.
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        longest = std::max(longest, gap.elapsed());
        tick.stop();
        const std::optional<frame::DataFrame> table = w.signalmodel->currentTable();
        double sum = 0;
        if (table)
            for (const char *name : {"Baseline", "Baseline_std", "Current", "std", "Charge", "Time"})
                for (qint64 r = 0; r < table->rows(); ++r)
                    sum += table->iat(r, table->columnPosition(frame::Scalar(QString::fromLatin1(name)))).toDouble() * double(r + 1);
        std::printf("Confirm of %d marks over %g of %lld samples: %6lld ms until the table is shown, the window's thread held at "
                    "most %6lld ms; %lld rows, fingerprint %.12g\n",
                    marks, span, static_cast<long long>(samples), static_cast<long long>(whole), static_cast<long long>(longest),
                    static_cast<long long>(table ? table->rows() : 0), sum);
    }
    return 0;
}
