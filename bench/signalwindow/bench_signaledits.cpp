// bench_signaledits: how long the sampled-signal window's own edits of a long channel
// (sign reversal, detrend, dropped ranges) and "to Table" hold its thread, on a float32
// channel of 10^8 samples (5 * 10^7 for "to Table"). Each is timed from the action until
// it returns with the trace asked to be redrawn; a progress dialog answered at once
// counts what it adds.
#include "../recordings.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

std::shared_ptr<VlmSamData> recording(size_t n)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = float(100 + 10 * std::sin(double(i) * 1e-3) + double((i * 7919) % 13));
    return bench::oneChannelRecording(std::move(v));
}

struct Bound {
    explicit Bound(size_t n) : w(ItemPath{"F", "Data", "D", std::nullopt})
    {
        w.resize(1200, 600);
        w.show();
        w.setmodel(recording(n));
        settle();
        w.cv1->setPos(0);
        w.cv2->setPos(1e9);
    }
    void settle()
    {
        while (w.tracePending())
            QCoreApplication::processEvents();
    }
    SampleRecordViewer w;
};

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

void report(const char *what, double s) { std::printf("%-34s %.3f s\n", what, s); }

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr size_t kSamples = 100'000'000;
    for (int round = 0; round < 2; ++round) {
        {
            Bound b(kSamples);
            QElapsedTimer t;
            t.start();
            b.w.signalreverse();
            report("reverse, 10^8", seconds(t));
        }
        {
            Bound b(kSamples);
            b.w.signaltools->datadetrend();
            QElapsedTimer t;
            t.start();
            b.w.signaltools->applydetrend(true);
            report("detrend apply, 10^8", seconds(t));
        }
        {
            Bound b(kSamples);
            b.w.signaltools->dropdatamultirange();
            b.w.signaltools->add_delete_region();
            QElapsedTimer t;
            t.start();
            b.w.signaltools->dropDialog()->buttonBox->button(QDialogButtonBox::Ok)->click();
            report("range deletion, 10^8", seconds(t));
        }
        {
            Bound b(kSamples / 2);
            QElapsedTimer t;
            t.start();
            b.w.signaltransfer->transtotable();
            report("to Table, 5*10^7", seconds(t));
        }
    }
    return 0;
}
