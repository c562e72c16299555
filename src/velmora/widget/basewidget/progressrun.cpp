/*
 * Runs a piece of work on its own thread while an application-modal progress dialog keeps the
 * interface responsive. The worker reports through atomic counters that a timer reads, and a local
 * event loop holds the caller until the thread finishes or the user cancels. It returns true on
 * completion and false on cancel, and rethrows the work's exception in the caller's thread.
 */
#include "velmora/widget/basewidget/progressrun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace velmora {

bool runUnderProgress(QWidget *parent, const ProgressRun &run,
                      const std::function<void(const std::atomic<bool> &stop, RunProgress &progress)> &work)
{
    std::atomic<bool> cancelled{false};
    RunProgress progress;
    progress.total.store(run.total);
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(cancelled, progress);
        } catch (...) {
            // An exception must not leave the thread function; it is read only after wait(), so it
            // needs no lock.
            failure = std::current_exception();
        }
    }));
    QProgressDialog dialog(run.label, QCoreApplication::translate("VlmTablePanel", "Cancel"), 0, 1000, parent);
    dialog.setObjectName(run.objectName);
    dialog.setWindowTitle(run.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    // Reaching 1000 must not hide or reset the dialog while the worker still runs.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // Cancel hides the dialog: the worker is waited for (the rest of its step) before
    // the window takes input again. Escape rejects the dialog without its canceled
    // signal, and cancels too.
    const auto cancel = [&] {
        cancelled.store(true);
        worker->wait();
        loop.quit();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(&dialog, &QDialog::rejected, &loop, cancel);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        // A total of 0 counts as 1, avoiding division by zero; 100 done of 400 shows 250.
        const std::int64_t total = std::max<std::int64_t>(progress.total.load(), 1);
        dialog.setValue(int(std::min(progress.done.load(), total) * 1000 / total));
    });
    worker->start();
    dialog.show();
    tick.start(100);
    if (!worker->isFinished()) loop.exec();
    tick.stop();
    worker->wait();
    dialog.hide();
    // Cancel wins over a failure, which is then dropped.
    if (cancelled.load()) return false;
    if (failure) std::rethrow_exception(failure);
    return true;
}

} // namespace velmora
