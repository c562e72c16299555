// bench_signalwindow: the sampled-signal window on a 10^8-sample float32 channel mapped
// from a raw file, with a plot about 1600 pixels wide.
//
//   QT_QPA_PLATFORM=offscreen bench_signalwindow [samples]     (default 100000000)
//
// Prints: the time from binding the item to the first trace with data on screen and
// to the whole trace; the median and 95th percentile of a redraw after a pan or a zoom
// step (envelope, curve data and an immediate repaint) at several zoom depths; the
// pyramid's memory against the samples'; the pyramid build rate on all cores and on one.
// The raw file is written into a temporary folder first and read from the page cache.
#include "trace/minmaxpyramid.h"
#include "velmora/fileio/datafileio/puredatarw.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSplitter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Noise around a slow baseline, with a one-sample spike every 10^7 samples.
bool writeRaw(const QString &path, size_t n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::vector<float> block(1 << 20);
    uint32_t state = 12345;
    for (size_t done = 0; done < n;) {
        const size_t count = std::min(block.size(), n - done);
        for (size_t i = 0; i < count; ++i) {
            state = state * 1664525u + 1013904223u;
            const size_t k = done + i;
            block[i] = 100.f + 10.f * std::sin(float(k) * 1e-6f) + float(state >> 8) * (4.f / 16777216.f);
            if (k % 10'000'000 == 5'000'000)
                block[i] = 400.f;
        }
        if (f.write(reinterpret_cast<const char *>(block.data()), qint64(count * 4)) != qint64(count * 4))
            return false;
        done += count;
    }
    return true;
}

bool traceHasData(const TracePlot *pw)
{
    for (const QCPGraphData &p : *pw->curve()->data())
        if (!std::isnan(p.value))
            return true;
    return false;
}

struct Stats {
    double median, p95;
};
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))]};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const size_t n = argc > 1 ? size_t(std::atoll(argv[1])) : size_t(100'000'000);
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.dat");
    std::printf("writing %zu float32 samples (%.0f MB) ...\n", n, double(n) * 4 / 1e6);
    if (!writeRaw(path, n)) {
        std::printf("could not write %s\n", qPrintable(path));
        return 1;
    }
    std::shared_ptr<VlmSamData> data = PureData_io(path, 500000).read();
    const NdArray samples = (*data)[data->sweeps().front()][(*data)[data->sweeps().front()].channels().front()].data();
    std::printf("mapped: %s, read-only %d\n", qPrintable(samples.dtypeName()), int(samples.isReadOnly()));
    // Warm the page cache as a recently written file is.
    {
        const trace::MinMaxPyramid warm(samples);
        const_cast<trace::MinMaxPyramid &>(warm).buildNow();
    }

    // ---- pyramid build rate ----
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned threads : {cores, 1u}) {
        double best = 1e300;
        for (int r = 0; r < 3; ++r) {
            trace::MinMaxPyramid p(samples);
            const auto t0 = Clock::now();
            p.buildNow(int(threads));
            best = std::min(best, since(t0));
        }
        std::printf("pyramid build, %2u thread(s): %.3f s, %.2f GB/s\n", threads, best, double(samples.nbytes()) / best / 1e9);
    }
    {
        trace::MinMaxPyramid p(samples);
        std::printf("pyramid memory: %.2f MB for %.0f MB of samples (%.2f %%), %d levels\n", double(p.memoryBytes()) / 1e6,
                    double(samples.nbytes()) / 1e6, 100.0 * double(p.memoryBytes()) / double(samples.nbytes()), p.levels());
    }

    // ---- the window: first trace ----
    // Once with the mapped channel, once with the samples in memory as the TDMS, ABF and
    // xdat readers give them (the window's backup shares both).
    auto openWindow = [&](std::shared_ptr<VlmSamData> item, const char *what) {
        auto *w = new SampleRecordViewer(ItemPath{"Folder1", "Data", "trace", std::nullopt});
        w->resize(1900, 700);
        w->show();
        app.processEvents();
        w->splitter->setSizes({120, 1780});
        app.processEvents();
        const auto t0 = Clock::now();
        w->setmodel(std::move(item));
        w->pw->replot(QCustomPlot::rpImmediateRefresh);
        const double bound = since(t0);
        double first = -1, full = -1;
        while (since(t0) < 30) {
            app.processEvents();
            if (first < 0 && traceHasData(w->pw)) {
                w->pw->replot(QCustomPlot::rpImmediateRefresh);
                first = since(t0);
            }
            if (w->pw->pyramid()->ready() && !w->pw->autoRangePending()) {
                w->pw->refreshTrace();
                w->pw->replot(QCustomPlot::rpImmediateRefresh);
                full = since(t0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::printf("%s: setmodel returned after %.3f s; first trace with data on screen %.3f s; whole trace %.3f s\n",
                    what, bound, first, full);
        return w;
    };
    {
        const QString sweep = data->sweeps().front();
        const QString ch = (*data)[sweep].channels().front();
        ChannelMap channels;
        channels.insert(ch, VlmChannel(samples.copy(), Record((*data)[sweep][ch].info())));
        auto inMemory = std::make_shared<VlmSamData>(std::vector<std::pair<QString, VlmDataSweep>>{
            {sweep, VlmDataSweep(std::move(channels), sweep)}});
        SampleRecordViewer *m = openWindow(inMemory, "samples in memory");
        m->close();
        app.processEvents();
    }
    SampleRecordViewer *w = openWindow(data, "mapped raw file");
    const int columns = w->pw->axisRect()->width();
    std::printf("plot: %d pixel columns, %d points drawn\n", columns, w->pw->drawnPoints());

    // ---- redraws ----
    const double tmax = double(n - 1) / 500000;
    for (double width : {tmax, tmax / 100, tmax / 10000, 0.002}) {
        std::vector<double> pan, zoom;
        w->pw->setXRange(tmax / 2 - width / 2, tmax / 2 + width / 2);
        for (int i = 0; i < 60; ++i) {
            auto s0 = Clock::now();
            w->pw->panBy((i % 20 < 10 ? 1 : -1) * width / 10);
            w->pw->replot(QCustomPlot::rpImmediateRefresh);
            pan.push_back(since(s0) * 1e3);
            const QCPRange r = w->pw->xRange();
            const double f = i % 2 ? 1.25 : 0.8;
            s0 = Clock::now();
            w->pw->setXRange(r.center() - r.size() * f / 2, r.center() + r.size() * f / 2);
            w->pw->replot(QCustomPlot::rpImmediateRefresh);
            zoom.push_back(since(s0) * 1e3);
        }
        const Stats p = stats(pan), z = stats(zoom);
        std::printf("view %10.4f s (%12.0f samples): pan median %.2f ms p95 %.2f ms | zoom median %.2f ms p95 %.2f ms\n",
                    width, width * 500000, p.median, p.p95, z.median, z.p95);
    }
    w->close();
    return 0;
}
