// The event extraction road against the bare engine (QT_QPA_PLATFORM=offscreen):
//   bench_extraction [samples]
// A float32 recording (1 pA noise, slow drift, a falling event every 10^4 samples) is a
// Data item of the main window with its sampled-signal window open. Timed from the
// accepted dialog (runsignalExtraction with the dialog's record, whole trace) until
// the Table item is in the project, against SignalExtraction::runanalysis on the same
// samples as doubles with the same record; best of three each. The result's fitted
// traces are made when first read: that is timed apart, after the road.
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/toolwidget/paraminput.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include "dsp/parallel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace velmora;

namespace {

std::vector<float> plantedTrace(std::size_t n, std::size_t *events)
{
    std::vector<float> x(n);
    const std::size_t chunk = 1 << 20;
    dsp::parallelFor((n + chunk - 1) / chunk, 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t c = a; c < b; ++c) {
            std::mt19937_64 rng(c + 1);
            std::normal_distribution<double> g(0.0, 1.0);
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i)
                x[i] = float(100.0 + 2.0 * double(i) / double(n) + g(rng));
        }
    });
    std::size_t k = 0;
    for (std::size_t s = 5000; s + 1000 < n; s += 10000, ++k)
        for (std::size_t i = s; i < s + 50 + (k * 37) % 400; ++i)
            x[i] -= float(30.0 + double((k * 7) % 31));
    *events = k;
    return x;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::size_t n = argc > 1 ? std::size_t(std::atoll(argv[1])) : 100'000'000;
    std::size_t planted = 0;
    std::vector<float> samples = plantedTrace(n, &planted);

    // The dialog's record: the level values, no pre-processing, the whole trace.
    ParamInput dialog(nullptr, std::nullopt, std::make_pair(100.0, 80.0));
    dialog.radioButton_fulltrace->setChecked(true);
    dialog.doubleSpinBox_fluctuation->setValue(20);
    dialog.checkBox_wavelets->setChecked(false);
    dialog.checkBox_issavgolfilter->setChecked(false);
    const Record parm = dialog.getInput();

    // Bare engine: the same record with the samples as doubles.
    Record run = parm;
    run.insert("initialTime", 0.0);
    run.insert("fs", 100000);
    run.insert("unit", "pA");
    run.insert("data", NumArray(samples.begin(), samples.end()));
    std::vector<double> bare;
    qint64 engineRows = 0;
    auto bareRun = [&] {
        Record copy = run;
        stepreply::SignalExtraction engine(copy);
        const double t0 = now();
        const stepreply::AnalysisResult result = engine.runanalysis();
        bare.push_back(now() - t0);
        engineRows = result.result.rows();
    };

    Velmora w;
    w.endProgram = [](int) {};
    w.holdNotices(true);
    ChannelMap channels;
    const NdArray channel = NdArray::fromVector(std::move(samples));
    channels.insert("Current", VlmChannel(channel,
                                          Record{{"channelname", "Current"}, {"unit", "pA"}, {"fs", 100000}}));
    std::vector<std::pair<QString, VlmDataSweep>> sweeps;
    sweeps.emplace_back("sweep0", VlmDataSweep(std::move(channels), "sweep0"));
    auto item = std::make_shared<VlmSamData>(std::move(sweeps));
    item->fileinfo() = Record{{"filename", "bench.dat"}, {"fileformat", "dat"}};
    w.vlmmodel->addDataItem(item, QStringLiteral("rec"));
    const ItemPath path{"Folder1", "Data", "rec", std::nullopt};
    w.openItemWindow(path);
    auto *v = dynamic_cast<SampleRecordViewer *>(w.windows().window(path));
    if (!v) {
        std::fprintf(stderr, "the window did not open\n");
        return 1;
    }
    QElapsedTimer settle;
    settle.start();
    while (v->tracePending() && settle.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    std::vector<double> road;
    qint64 roadRows = 0;
    // The two take turns, so that both meet the machine and the memory of the process
    // (the results the road keeps in the project) alike.
    for (int r = 0; r < 3; ++r) {
        bareRun();
        const int before = int(w.vlmmodel->project.at("Folder1").Table.size());
        const double t0 = now();
        v->runsignalExtraction(true, parm);
        while (int(w.vlmmodel->project.at("Folder1").Table.size()) == before)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        road.push_back(now() - t0);
        const auto &tables = w.vlmmodel->project.at("Folder1").Table;
        roadRows = tables.at(tables.keys().back())->at("result").rowcount();
        QApplication::processEvents();
    }
    // Of the road, the window's own copy of the samples as doubles, which the bare
    // engine is handed ready.
    std::vector<double> copies;
    for (int r = 0; r < 3; ++r) {
        const double t0 = now();
        const std::vector<double> own = ownSamples(channel);
        copies.push_back(now() - t0);
    }
    // The fitted traces are made by their first reader (the viewer, a merge): that
    // cost, once per result, apart from the road.
    std::vector<double> firstRead;
    for (const auto &[name, book] : w.vlmmodel->project.at("Folder1").Table) {
        const FitData &fit = book->at("result").fitdata;
        if (!fit.isMatrix() || fit.isMade())
            continue;
        const double t0 = now();
        fit.make();
        firstRead.push_back(now() - t0);
    }
    const double b = *std::min_element(bare.begin(), bare.end()), o = *std::min_element(road.begin(), road.end());
    std::printf("%zu samples, %zu events planted; engine found %lld, the window's table holds %lld\n", n, planted,
                (long long)engineRows, (long long)roadRows);
    std::printf("bare engine: best %.3f s; OK to Table item: best %.3f s; ratio %.2f (target <= 1.3)\n", b, o, o / b);
    std::printf("of the road, the copy of the samples: best %.3f s\n", *std::min_element(copies.begin(), copies.end()));
    if (!firstRead.empty())
        std::printf("first read of a result's fitted traces: best %.3f s\n",
                    *std::min_element(firstRead.begin(), firstRead.end()));
    return 0;
}
