// The event extraction road against the bare engine (QT_QPA_PLATFORM=offscreen):
//   bench_extraction [samples] [rounds] [--bare] [--model NAME]
// A float32 recording (1 pA noise, slow drift, a falling event every 10^4 samples,
// 5·10^7 samples unless given) is a Data item of the main window with its
// sampled-signal window open. Timed from the accepted dialog (runsignalExtraction with
// the dialog's record, whole trace) until the Table item is in the project, against
// SignalExtraction::runanalysis on the same samples as doubles with the same record.
// The pre-processing is the dialog's default (wavelets and Savitzky-Golay on), or none
// with --bare; the model is the dialog's first (singleStepOriginal) unless --model names
// another, with the dialog's defaults for its other fields. The two take turns, `rounds` times (3 unless given),
// the engine first in odd rounds and the road in even ones; each round prints
// the load, both times and their ratio, and the peak resident size during each run
// beside the size of the trace (float32). The result's fitted traces are made when
// first read: that is timed apart, after each road. Each round also runs the engine
// alone on the float32 samples in place, as the road hands them. Fingerprints of the
// engine's fit trace and result table show that all runs give the same results. Last, the parts of
// the road's peak ("floor"): the recording, the process before the road, and the
// pre-processing streamed alone over the recording's samples as the road reads them
// (float32, in place), beside it made whole.
#include "../benchsupport.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/velmoragui.h"
#include "velmora/widget/daravevevidazod/predenoise.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"
#include "velmora/widget/toolwidget/paraminput.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/workerextraction.h"

#include "dsp/parallel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// Resident sizes of this process in bytes: "VmRSS" now, "VmHWM" its peak since start
// or since the last resetPeak().
double statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nan("");
    const QByteArray k = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(k))
            return line.mid(k.size()).trimmed().split(' ').front().toDouble() * 1024.0;
    return std::nan("");
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Runs fn and returns the peak resident size during it above the size before it
// (which goes to *before when given).
template <class Fn> double peakAbove(Fn &&fn, double *peak, double *before = nullptr)
{
    resetPeak();
    const double start = statusBytes("VmRSS");
    if (before)
        *before = start;
    fn();
    *peak = statusBytes("VmHWM");
    return *peak - start;
}

std::uint64_t fingerprint(const frame::DataFrame &table)
{
    bench::Fingerprint f;
    for (qint64 i = 0; i < table.rows(); ++i)
        for (qint64 j = 0; j < table.cols(); ++j)
            f.add(table.iat(i, j).toDouble());
    return f.value();
}

std::uint64_t fingerprint(const NdArray &fit)
{
    const NdArray d = fit.astype(DType::Float64, false);
    bench::Fingerprint f;
    f.add(std::span<const double>(d.data<double>(), d.size()));
    return f.value();
}

// The fitted columns (2 on) of fitted traces, row by row: the fingerprint of the
// engine's fit trace (N values, or N rows of two).
std::uint64_t fittedColumnFingerprint(const FitData &fit)
{
    const NdArray &m = fit.matrix();
    const std::size_t rows = m.shape()[0], cols = m.shape()[1];
    const double *d = m.data<double>();
    bench::Fingerprint f;
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 2; j < cols; ++j)
            f.add(d[i * cols + j]);
    return f.value();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<QString> args;
    bool bare = false;
    QString model;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare") == 0)
            bare = true;
        else if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc)
            model = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(QString::fromLocal8Bit(argv[i]));
    }
    const std::size_t n = args.size() > 0 ? std::size_t(args[0].toLongLong()) : 50'000'000;
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    std::size_t planted = 0;
    std::vector<float> samples = plantedTrace(n, &planted);
    const double traceBytes = double(n) * sizeof(float);

    // The dialog's record: the level values, the whole trace, the default
    // pre-processing (or none).
    ParamInput dialog(nullptr, std::nullopt, std::make_pair(100.0, 80.0));
    dialog.radioButton_fulltrace->setChecked(true);
    dialog.doubleSpinBox_fluctuation->setValue(20);
    if (!model.isEmpty()) {
        const int at = dialog.comboBox_model->findText(model);
        if (at < 0) {
            std::fprintf(stderr, "no model %s in the dialog\n", qPrintable(model));
            return 1;
        }
        dialog.comboBox_model->setCurrentIndex(at);
    }
    if (bare) {
        dialog.checkBox_wavelets->setChecked(false);
        dialog.checkBox_issavgolfilter->setChecked(false);
    }
    const Record parm = dialog.getInput();
    const Record prep = parm.at("prepareParm").toRecord();
    std::printf("model %s\n", qPrintable(parm.at("model").toString()));
    std::printf("%zu samples (trace %.0f MB as float32), %zu events planted; pre-processing: wavelets %s, "
                "low-pass %s, Savitzky-Golay %s (window %lld, order %lld)\n",
                n, traceBytes / 1e6, planted, prep.at("waveletChecked").toBool() ? "on" : "off",
                prep.at("filterChecked").toBool() ? "on" : "off",
                prep.at("savgolfilterchecked").toBool() ? "on" : "off", (long long)prep.at("window_length").toInt(),
                (long long)prep.at("polyorder").toInt());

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
    std::printf("process with the recording and its window: %.0f MB resident\n", statusBytes("VmRSS") / 1e6);

    const double processBefore = statusBytes("VmRSS");
    std::vector<double> bareTimes, roadTimes, ratios, bareExtra, roadExtra, roadPeak, roadBefore, reads;
    std::vector<double> inPlaceTimes, inPlaceExtra;
    std::uint64_t bareFit = 0, bareTable = 0;
    bool same = true;
    qint64 engineRows = 0, roadRows = 0;
    // The two take turns, so that both meet the machine alike: the engine first in odd
    // rounds, the road first in even ones (a side always run second would always meet
    // the caches, the heap and the page pool as the other left them), one right after
    // the other (on a machine whose load changes from second to second). The road's
    // result is read and dropped at the end of each round, so every round starts from
    // the same process.
    for (int r = 0; r < rounds; ++r) {
        const double load = bench::loadAverage();
        double bareTime = 0.0, peak = 0.0;
        const auto engineRun = [&] {
            // Bare engine: the same record with the samples as doubles, made before the
            // clock starts.
            Record run = parm;
            run.insert("initialTime", 0.0);
            run.insert("fs", 100000);
            run.insert("unit", "pA");
            run.insert("data", ownSamples(channel));
            bareExtra.push_back(peakAbove(
                [&] {
                    stepreply::SignalExtraction engine(run);
                    const double t0 = now();
                    const stepreply::AnalysisResult result = engine.runanalysis();
                    bareTime = now() - t0;
                    engineRows = result.result.rows();
                    const std::uint64_t fit = fingerprint(*result.fitTrace()), table = fingerprint(result.result);
                    if (bareFit == 0 && bareTable == 0) {
                        bareFit = fit;
                        bareTable = table;
                    }
                    same = same && fit == bareFit && table == bareTable;
                },
                &peak));
        };
        double inPlaceTime = 0.0;
        std::uint64_t inPlaceFit = 0, inPlaceTable = 0;
        const auto inPlaceRun = [&] {
            // The engine alone on the recording's float32 samples in place, as the road
            // hands them: the same results, its own time and peak.
            Record run = parm;
            run.insert("initialTime", 0.0);
            run.insert("fs", 100000);
            run.insert("unit", "pA");
            inPlaceExtra.push_back(peakAbove(
                [&] {
                    stepreply::SignalExtraction engine(run, channel);
                    const double t0 = now();
                    const stepreply::AnalysisResult result = engine.runanalysis();
                    inPlaceTime = now() - t0;
                    inPlaceFit = fingerprint(*result.fitTrace());
                    inPlaceTable = fingerprint(result.result);
                },
                &peak));
        };
        double roadTime = 0.0, residentBefore = 0.0;
        const auto roadRun = [&] {
            roadExtra.push_back(peakAbove(
                [&] {
                    // The GUI thread waits in its event loop, as the program's does, until
                    // the table is filed (the main window's handler of extrateSignal runs
                    // before this one).
                    QEventLoop filed;
                    const QMetaObject::Connection c =
                        QObject::connect(v, &SampleRecordViewer::extrateSignal, &filed, [&filed] { filed.quit(); });
                    const double t0 = now();
                    v->runsignalExtraction(true, parm);
                    filed.exec();
                    roadTime = now() - t0;
                    QObject::disconnect(c);
                },
                &peak, &residentBefore));
            roadPeak.push_back(peak);
            roadBefore.push_back(residentBefore);
        };
        // The two sides of the ratio run next to each other, the engine on the float32
        // samples after them.
        const bool engineFirst = r % 2 == 0;
        if (engineFirst) {
            engineRun();
            roadRun();
        } else {
            roadRun();
            engineRun();
        }
        inPlaceRun();
        inPlaceTimes.push_back(inPlaceTime);
        same = same && inPlaceFit == bareFit && inPlaceTable == bareTable;
        const auto &tables = w.vlmmodel->project.at("Folder1").Table;
        const QString name = tables.keys().back();
        const VlmArray &sheet = tables.at(name)->at("result");
        roadRows = sheet.rowcount();
        same = same && fingerprint(sheet.data()) == bareTable;
        // The fitted traces, made by their first reader (the viewer, a merge): that
        // cost, once per result, apart from the road.
        if (sheet.fitdata.isMatrix() && !sheet.fitdata.isMade()) {
            const double t0 = now();
            sheet.fitdata.make();
            reads.push_back(now() - t0);
        }
        if (sheet.fitdata.isMatrix())
            same = same && fittedColumnFingerprint(sheet.fitdata) == bareFit;
        w.vlmmodel->dropitemwithname("Folder1", "Table", name);
        QApplication::processEvents();

        bareTimes.push_back(bareTime);
        roadTimes.push_back(roadTime);
        ratios.push_back(roadTime / bareTime);
        std::printf("round %d, load %.1f, %s first: engine %.3f s (peak +%.2f× the trace), OK to Table item %.3f s "
                    "(peak +%.2f× the trace above the process at %.2f×, process %.2f×), ratio %.2f\n",
                    r + 1, load, engineFirst ? "engine" : "road", bareTime, bareExtra.back() / traceBytes, roadTime,
                    roadExtra.back() / traceBytes, residentBefore / traceBytes, roadPeak.back() / traceBytes,
                    ratios.back());
    }
    // What the road's peak is made of: the pre-processing streamed alone over the
    // recording's own samples, as the road reads them, and made whole (as a fit trace
    // is made when first read).
    double streamed = 0.0, whole = 0.0, streamTime = 0.0, wholeTime = 0.0, peak = 0.0;
    {
        Record stages = prep;
        stages.insert("fs", 100000);
        const stepreply::PrepareOptions options = stepreply::PrepareOptions::fromRecord(stages);
        streamed = peakAbove(
            [&] {
                const double t0 = now();
                stepreply::ConditionedStream stream(stepreply::SampleView::of(channel), options);
                while (!stream.next().empty()) {
                }
                streamTime = now() - t0;
            },
            &peak);
        whole = peakAbove(
            [&] {
                const double t0 = now();
                stepreply::predenoise(stepreply::SampleView::of(channel), options);
                wholeTime = now() - t0;
            },
            &peak);
    }
    std::printf("engine found %lld rows, the window's table holds %lld; fit trace %016llx, table %016llx, "
                "road %s\n",
                (long long)engineRows, (long long)roadRows, (unsigned long long)bareFit, (unsigned long long)bareTable,
                same ? "the same" : "DIFFERENT");
    std::printf("bare engine: best %.3f s; OK to Table item: best %.3f s; paired ratio best %.2f, median %.2f "
                "(target <= 1.3)\n",
                *std::min_element(bareTimes.begin(), bareTimes.end()),
                *std::min_element(roadTimes.begin(), roadTimes.end()),
                *std::min_element(ratios.begin(), ratios.end()), median(ratios));
    std::printf("the engine alone on the float32 samples in place: best %.3f s, median %.3f s (on doubles: median "
                "%.3f s), peak +%.2f× the trace (least)\n",
                *std::min_element(inPlaceTimes.begin(), inPlaceTimes.end()), median(inPlaceTimes), median(bareTimes),
                *std::min_element(inPlaceExtra.begin(), inPlaceExtra.end()) / traceBytes);
    std::printf("peak resident during the road: +%.2f× the trace above the process before it (least), "
                "the process %.2f× the trace (least; target <= 3); the engine alone +%.2f×\n",
                *std::min_element(roadExtra.begin(), roadExtra.end()) / traceBytes,
                *std::min_element(roadPeak.begin(), roadPeak.end()) / traceBytes,
                *std::min_element(bareExtra.begin(), bareExtra.end()) / traceBytes);
    std::printf("floor, in multiples of the trace: the recording 1.00, the rest of the process before the road "
                "%.2f (window, program; %.2f at the start), the pre-processing streamed %+.2f (%.3f s; made whole "
                "%+.2f, %.3f s)\n",
                *std::min_element(roadBefore.begin(), roadBefore.end()) / traceBytes - 1.0,
                processBefore / traceBytes - 1.0, streamed / traceBytes, streamTime, whole / traceBytes, wholeTime);
    if (!reads.empty())
        std::printf("first read of a result's fitted traces: best %.3f s\n",
                    *std::min_element(reads.begin(), reads.end()));
    return same ? 0 : 2;
}
