/*
 * Builds sampled signals in memory, shows them in a viewer and moves its events along by hand, as
 * no application event loop runs in a test. channel makes the channels that samData gathers into
 * named sweeps. Viewer binds such data and returns once waitTrace has seen the trace built.
 * whenModal is set up before a dialog blocks the test and acts from inside that dialog's event
 * loop.
 */
#include "signalwin.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velmora::test {

VlmChannel channel(const QString &name, std::vector<float> samples, double fs, const QString &unit)
{
    return VlmChannel(NdArray::fromVector(std::move(samples)),
                      Record{{"channelname", name}, {"unit", unit}, {"fs", fs}});
}

std::shared_ptr<VlmSamData> samData(std::vector<std::pair<QString, std::vector<VlmChannel>>> sweeps)
{
    std::vector<std::pair<QString, VlmDataSweep>> entries;
    for (auto &[name, channels] : sweeps) {
        ChannelMap map;
        for (VlmChannel &c : channels)
            map.insert(c.chname(), c);
        entries.emplace_back(name, VlmDataSweep(std::move(map), name));
    }
    auto data = std::make_shared<VlmSamData>(std::move(entries));
    data->fileinfo() = Record{{"filename", "a.tdms"}, {"fileformat", "tdms"}};
    return data;
}

void waitTrace(SampleRecordPanel &w)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents();
        if (!w.tracePending()) {
            // A little more time for the repaint that follows the finished trace.
            QTest::qWait(20);
            return;
        }
        QTest::qWait(5);
    }
    // After 10 seconds the test is marked failed but goes on, so a trace that never comes does not
    // hang the run.
    ADD_FAILURE() << "the trace was not built";
}

void whenModal(std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // Stopped before act runs: act may process events itself, and a further tick would call it
        // a second time.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

Viewer::Viewer(std::shared_ptr<VlmSamData> d, QSize size) : data(std::move(d))
{
    w = new SampleRecordViewer(ItemPath{"Folder1", "Data", "Data1", std::nullopt});
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    w->setmodel(data);
    waitTrace(*w);
}

Viewer::~Viewer()
{
    if (w) {
        // A run the close would lose is stopped: the question answered Yes, unless the
        // test answers it itself (its answer, polled more often, comes first).
        QTimer answer;
        answer.setInterval(50);
        QObject::connect(&answer, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box->objectName() == QLatin1String("closeRunQuestion"))
                box->button(QMessageBox::Yes)->click();
        });
        if (w->runLostByClose())
            answer.start();
        w->close();
        // Delivers the deletion posted by the close, so the window is gone before the next test
        // starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QPoint Viewer::pixelOf(double t) const
{
    const QRect r = w->pw->axisRect()->rect();
    // A rect with top 10 and height 400 gives y = 10 + 100 = 110.
    return QPoint(int(std::lround(w->pw->xAxis->coordToPixel(t))), r.top() + r.height() / 4);
}

} // namespace velmora::test
