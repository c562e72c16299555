#pragma once
// Helpers of the sampled-signal window tests: small measurement files built in memory
// and a window bound to one, with its trace built.
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <functional>
#include <memory>
#include <vector>

class QDialog;

namespace velmora::test {

// A channel of the given samples at rate fs.
VlmChannel channel(const QString &name, std::vector<float> samples, double fs, const QString &unit = "pA");
// Sweeps of channels, in order; file information filename and fileformat.
std::shared_ptr<VlmSamData> samData(std::vector<std::pair<QString, std::vector<VlmChannel>>> sweeps);
// Lets events arrive until the trace of the window is built and drawn.
void waitTrace(SampleRecordPanel &w);

// Runs act on the next modal dialog as soon as it is shown (it must close it). Call it
// before the action that opens the dialog.
void whenModal(std::function<void(QDialog *)> act);

// A viewer of a free-standing window (no main window), bound to data and shown.
struct Viewer {
    explicit Viewer(std::shared_ptr<VlmSamData> data, QSize size = QSize(900, 500));
    ~Viewer();
    std::shared_ptr<VlmSamData> data;
    SampleRecordViewer *w;
    SampleRecordViewer *operator->() const { return w; }
    // The plot pixel of a time, a quarter down the axis rect (away from the level lines).
    QPoint pixelOf(double t) const;
};

} // namespace velmora::test
