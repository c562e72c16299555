// bench_signaltransfer: the sampled-signal window's expression, joining and export
// tools on 10^7-sample float32 channels against the library calls they stand on
// (target: at most 1.2 times). A tool is timed from the accepted answer (the dialog
// closed) until the samples or the file are written, its run on the worker thread
// included; the library call does the same work alone.
#include "dsp/spectral.h"
#include "frame/expr.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/widget/daravevevidazod/cutsignal.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltransfer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

// Each channel holds 40 MB of float32, and the MAT case's matrix of doubles takes 160 MB, so
// raising this count raises the memory needed steeply.
constexpr size_t kSamples = 10'000'000;

// A sine of amplitude 10 around 100 plus a step pattern from 0 to 12, so values stay between 90
// and 122. The pattern repeats every 13 samples: 7919 % 13 is 2, so i = 1 adds 2, i = 6 adds 12
// and i = 7 adds 1. The same phase gives the same samples in every run.
VlmChannel channelOf(const QString &name, double phase)
{
    std::vector<float> v(kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        v[i] = float(100 + 10 * std::sin(double(i) * 1e-3 + phase) + double((i * 7919) % 13));
    // The rate of 100000 Hz is written out again in the MAT and music cases, so a change here must
    // be made there too.
    return VlmChannel(NdArray::fromVector(std::move(v)),
                      Record{{"channelname", name}, {"unit", "pA"}, {"offset", 0.0}, {"fs", 100000.0}});
}

// Builds new data on each call, so no run works on what an earlier one left behind. The cases look
// up "sweep1", "Current" and "Voltage" by these names. The phases s and s + 0.5 make the channels
// differ.
std::shared_ptr<VlmSamData> recording(int sweeps = 1)
{
    std::vector<std::pair<QString, VlmDataSweep>> entries;
    for (int s = 0; s < sweeps; ++s) {
        ChannelMap channels;
        channels.insert(QStringLiteral("Current"), channelOf("Current", s));
        channels.insert(QStringLiteral("Voltage"), channelOf("Voltage", s + 0.5));
        const QString name = QStringLiteral("sweep%1").arg(s + 1);
        entries.emplace_back(name, VlmDataSweep(std::move(channels), name));
    }
    auto data = std::make_shared<VlmSamData>(std::move(entries));
    data->fileinfo() = Record{{"filename", "a.raw"}, {"fileformat", "raw"}};
    return data;
}

// The best times of the library call and of the tool, taken in turn so that a change
// of the machine's load meets both alike.
std::pair<double, double> best(int runs, const std::function<double()> &library, const std::function<double()> &tool)
{
    // Starts above any real time, so the first run always replaces it.
    double lib = 1e300, t = 1e300;
    for (int i = 0; i < runs; ++i) {
        lib = std::min(lib, library());
        t = std::min(t, tool());
    }
    return {lib, t};
}

double seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// A window bound to data, its trace built, cursors over everything.
struct Bound {
    explicit Bound(std::shared_ptr<VlmSamData> data) : w(ItemPath{"F", "Data", "D", std::nullopt})
    {
        w.resize(1200, 600);
        w.show();
        w.setmodel(std::move(data));
        // main never enters the application's event loop, so events are handled here until the
        // trace is no longer pending. This happens before a case starts its clock.
        while (w.tracePending())
            QCoreApplication::processEvents();
        w.cv1->setPos(0);
        // Far past the end, whether counted in seconds (100) or in samples (10^7).
        w.cv2->setPos(1e9);
    }
    SampleRecordViewer w;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString expr = QStringLiteral("Current * 2 + Voltage");
    struct Case {
        const char *name;
        std::function<double()> library, tool;
    };
    // The lambdas hold dir and expr by reference, so both must outlive this list. Each call
    // prepares its own input, then times one run.
    const std::vector<Case> cases{
        {"eval \"Current * 2 + Voltage\", whole trace",
         [&] {
             auto data = recording();
             const VlmDataSweep &s = (*data)["sweep1"];
             QElapsedTimer t;
             t.start();
             NdArray r = frame::evaluate(expr, {{"Current", s["Current"].data()}, {"Voltage", s["Voltage"].data()}});
             // The time is taken before r and data are destroyed, so freeing them is not counted.
             return seconds(t);
         },
         [&] {
             Bound b(recording());
             QElapsedTimer t;
             t.start();
             b.w.signaltransfer->applyExpression(Record{{"index", false}, {"expr", expr}});
             // Without this wait the clock would stop while the worker may still be computing.
             b.w.signaltransfer->waitForRun();
             return seconds(t);
         }},
        {"concat, 3 sweeps whole",
         [&] {
             auto data = recording(3);
             QElapsedTimer t;
             t.start();
             data->concatsweep(std::nullopt);
             return seconds(t);
         },
         [&] {
             Bound b(recording(3));
             QElapsedTimer t;
             t.start();
             b.w.signaltransfer->joinSweeps(false);
             b.w.signaltransfer->waitForRun();
             return seconds(t);
         }},
        {"ToMatFile, 10^7 rows",
         [&] {
             auto data = recording();
             const NdArray &a = (*data)["sweep1"]["Current"].data();
             // Row by row, time then sample: i = 100000 puts 1.0 s at index 200000 and its sample
             // at 200001. Filled before the clock starts, so only the writing is timed.
             std::vector<double> rows(2 * kSamples);
             for (size_t i = 0; i < kSamples; ++i) {
                 rows[2 * i] = double(i) / 100000.0;
                 rows[2 * i + 1] = a.at(i);
             }
             QElapsedTimer t;
             t.start();
             // The writer given the matrix ready (it stores it column by column).
             stepreply::writeMatrixMat(dir.filePath("lib.mat"), "d0", rows, kSamples, 2);
             return seconds(t);
         },
         [&] {
             Bound b(recording());
             // Answers the file dialog at once, so the export runs unattended; each run gives the
             // same path.
             b.w.signaltransfer->askSaveFileName = [&](const QString &, const QString &, const QString &) {
                 return dir.filePath("tool.mat");
             };
             QElapsedTimer t;
             t.start();
             b.w.signaltransfer->exportdata();
             b.w.signaltransfer->waitForRun();
             return seconds(t);
         }},
        {"ToMusic, 10^7 samples to 44100 Hz",
         [&] {
             auto data = recording();
             const std::vector<double> x = (*data)["sweep1"]["Current"].data().toDoubleVector();
             QElapsedTimer t;
             t.start();
             // Asks for about 4.41 million samples (10^7 / 2.2676). Storing the size in a volatile
             // keeps the result in use, so the call cannot be optimised away.
             volatile size_t n = dsp::resample(x, size_t(double(kSamples) / (100000.0 / 44100))).size();
             (void)n;
             return seconds(t);
         },
         [&] {
             // No window or worker here: both steps are called directly, and the clock covers
             // making the sound and writing the file.
             auto data = recording();
             QElapsedTimer t;
             t.start();
             const auto sound = SignalTransfer::soundOf((*data)["sweep1"]["Current"].data(), 100000.0);
             SignalTransfer::writeWav(dir.filePath("tool.wav"), sound);
             return seconds(t);
         }},
    };
    for (const Case &c : cases) {
        // Seven alternating pairs; the smallest time of each side counts, so 0.100 s against 0.115
        // s prints a ratio of 1.15.
        const auto [lib, tool] = best(7, c.library, c.tool);
        std::printf("%-44s library %.3f s, tool %.3f s, ratio %.2f\n", c.name, lib, tool, tool / lib);
        std::fflush(stdout);
    }
    // The ratios are only printed: the exit code is 0 even when one is over the target.
    return 0;
}
