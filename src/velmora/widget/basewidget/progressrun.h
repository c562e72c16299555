#pragma once
// Work too long for a window's thread (the table window's copy of millions of cells or
// correlation matrix of long columns, the spectrum window's backup of a large item), run
// on a thread of its own under a modal progress dialog with Cancel. The dialog is
// application-modal: nothing edits what the work reads meanwhile.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace velmora {

struct ProgressRun {
    QString objectName;   // the dialog's
    QString title;
    QString label;
    std::int64_t total = 0;   // the steps `done` counts to (the work may set it anew)
};

// Runs work(stop, progress) on a thread of its own. The work stores how many of the
// run's total steps it has done in `progress.done` (and may set `progress.total` once it
// knows it), and looks at `stop` between its steps: once the
// user cancels (Cancel, Escape) stop is true and the work may end as it likes, by
// returning or throwing. The dialog shows from the start. Returns false when the user
// cancelled (the thread has ended by then, whatever it threw is dropped); otherwise
// true, or what the work threw is thrown again.
struct RunProgress {
    std::atomic<std::int64_t> done{0};
    std::atomic<std::int64_t> total{0};
};
bool runUnderProgress(QWidget *parent, const ProgressRun &run,
                      const std::function<void(const std::atomic<bool> &stop, RunProgress &progress)> &work);

} // namespace velmora
