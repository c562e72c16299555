// bench_signaltools: applying a conditioning tool of the sampled-signal window to a
// 10^7-sample float32 channel against the library call alone (target: at most 1.2
// times). The apply is timed from the dialog's Apply (no preview before it) until
// the samples are written; the library call is the same filter on the same samples.
#include "dsp/medfilt.h"
#include "dsp/savgol.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

constexpr size_t kSamples = 10'000'000;

std::shared_ptr<VlmSamData> recording()
{
    std::vector<float> v(kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        v[i] = float(100 + 10 * std::sin(double(i) * 1e-3) + double((i * 7919) % 13));
    ChannelMap channels;
    channels.insert(QStringLiteral("Current"), VlmChannel(NdArray::fromVector(std::move(v)),
                                                          Record{{"channelname", "Current"}, {"unit", "pA"}, {"fs", 100000.0}}));
    std::vector<std::pair<QString, VlmDataSweep>> entries;
    entries.emplace_back(QStringLiteral("sweep1"), VlmDataSweep(std::move(channels), QStringLiteral("sweep1")));
    auto data = std::make_shared<VlmSamData>(std::move(entries));
    data->fileinfo() = Record{{"filename", "a.raw"}, {"fileformat", "raw"}};
    return data;
}

constexpr int kRuns = 11;   // library and apply in turn, eleven times each

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    struct Case {
        const char *name;
        bool section;
        std::function<void(Denoise &)> set;
        std::function<std::vector<double>(std::span<const float>)> library;
    };
    const std::vector<Case> cases{
        {"savgol_filter 31/3, whole trace", false,
         [](Denoise &d) { d.comboBox_method->setCurrentText("savgol_filter"); d.spinBox_wl->setValue(31); },
         [](std::span<const float> x) { return dsp::savgol_filter(x, 31, 3); }},
        {"medfilt 5, between cursors (whole span)", true,
         [](Denoise &d) { d.comboBox_method->setCurrentText("medfilt"); d.spinBox_kernelsize->setValue(5); },
         [](std::span<const float> x) { return dsp::medfilt(x, 5); }},
    };
    for (const Case &c : cases) {
        const auto lib = [&] {
            auto data = recording();
            const NdArray &a = (*data)["sweep1"]["Current"].data();
            QElapsedTimer t;
            t.start();
            volatile size_t n = c.library(a.span<float>()).size();
            (void)n;
            return t.nsecsElapsed() / 1e9;
        };
        const auto tool = [&] {
            SampleRecordViewer w(ItemPath{"F", "Data", "D", std::nullopt});
            w.resize(1200, 600);
            w.show();
            w.setmodel(recording());
            while (w.tracePending())
                QCoreApplication::processEvents();
            w.cv1->setPos(0);
            w.cv2->setPos(1e9);
            w.actioncontainer.value("actiondenoise")->trigger();
            auto *d = qobject_cast<Denoise *>(w.signaltools->dialog());
            c.set(*d);
            (c.section ? d->radioButton : d->radioButton_2)->setChecked(true);
            QElapsedTimer t;
            t.start();
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
            w.signaltools->waitForTool();
            const double s = t.nsecsElapsed() / 1e9;
            w.close();
            return s;
        };
        // Turn about, so that a busy spell of the shared machine falls on both sides.
        // The best of each side, and the median of the ratios of the runs made one
        // after the other (steadier when the machine's speed drifts between runs).
        double bestLib = 1e300, bestTool = 1e300;
        std::vector<double> ratios;
        for (int r = 0; r < kRuns; ++r) {
            const double l = lib(), a = tool();
            bestLib = std::min(bestLib, l);
            bestTool = std::min(bestTool, a);
            ratios.push_back(a / l);
        }
        std::nth_element(ratios.begin(), ratios.begin() + kRuns / 2, ratios.end());
        std::printf("%-42s library %.3f s, apply %.3f s, ratio %.2f (median of pairs %.2f)\n", c.name, bestLib, bestTool,
                    bestTool / bestLib, ratios[kRuns / 2]);
    }
    return 0;
}
