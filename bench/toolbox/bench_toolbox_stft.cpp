// bench_toolbox_stft [samples] [nperseg]: "STFT" of the current signal from the toolbox
// (default one unextracted signal spanning a trace of 10^7 samples of float64, segments of
// 256), chosen in its set-up dialog as a user does with no file written, timed until its
// time-frequency window has painted itself, with the longest time the window's thread
// went without handling its events (a 10 ms timer's largest gap) meanwhile. Run with
// QT_QPA_PLATFORM=offscreen. One run a process keeps the figures alike; a second run
// in the same toolbox opens its map as the first (with the first window open, closed or
// for another signal), but closing a map's window asks "Delete the current figure!"
// first, which a repeated run here would have to answer.
#include "../windowsupport.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/daravevevidazod/nptbdialog/frequencydialogs.h"

#include "toolboxrecord.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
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
    const qint64 samples = args.size() > 0 ? args[0].toLongLong() : 10'000'000;
    const QString nperseg = args.size() > 1 ? args[1] : QStringLiteral("256");
    DaraveveVidaZod w(nullptr, Record{{"rootitem", "Folder1"}});
    w.setDialogs(std::make_unique<QuietDialogs>());
    w.initdata(bench::wholeSignalRecord(samples));
    w.show();
    QApplication::processEvents();
    {
        const QStringList before = w.linecontainer.keys();
        // The set-up dialog answered: the current signal, no file.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<nptbdialog::STFTparamEditerDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            answer.stop();
            d->checkBox_2->setChecked(false);
            d->lineEdit_nperseg->setText(nperseg);
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        answer.start();
        QElapsedTimer clock, gap;
        qint64 longest = 0, opened = -1;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.elapsed());
            gap.restart();
        });
        bench::PaintCount painted;
        QTimer::singleShot(0, [&] {
            tick.start(10);
            clock.start();
            gap.start();
            w.actioncontainer["actionSTFT"]->trigger();
            opened = clock.elapsed();
        });
        // The map's window is the one added (the windows are kept by name, in no order).
        QWidget *chart = nullptr;
        while (opened < 0 || !chart) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            for (const QString &key : w.linecontainer.keys())
                if (!before.contains(key))
                    chart = w.linecontainer.value(key);
        }
        for (QWidget *c : chart->findChildren<QWidget *>())
            c->installEventFilter(&painted);
        chart->installEventFilter(&painted);
        chart->repaint();
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 whole = clock.elapsed() - 300;
        longest = std::max(longest, gap.elapsed() > 300 ? gap.elapsed() : 0);
        tick.stop();
        std::printf("STFT of %lld samples, nperseg %s: %6lld ms until its window is shown and painted, the window's "
                    "thread held at most %6lld ms (%d paints)\n",
                    static_cast<long long>(samples), qPrintable(nperseg), static_cast<long long>(whole),
                    static_cast<long long>(longest), painted.paints);
        std::fflush(stdout);
    }
    return 0;
}
