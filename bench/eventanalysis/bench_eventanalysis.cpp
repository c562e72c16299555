// Event-analysis timings.
//  1. The single-step analysis (singleStepOriginal and singleStepReduced, no
//     pre-processing stage) of a trace of 10^8 samples (or the size given) holding an
//     event every 10^4 samples: samples per second, best of three.
//  2. The pre-processing front end (wavelet, 1k Hz low-pass at 100 kHz, Savitzky-Golay
//     51/3) at 10^7 samples against the same SciPy and PyWavelets calls timed inside
//     Debian's python3 in the same run: medians of three calls each, ratio Python /
//     Velmora (above 1: Velmora is faster).
//     bench_eventanalysis [samples] [front-end samples]
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "dsp/parallel.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

double seconds(const std::function<void()> &f)
{
    const auto t = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Baseline 100 pA with noise 1 pA and a slow drift; falling events of 50..449
// samples and 30..60 pA every 10^4 samples. Made on the worker threads.
std::vector<double> trace(std::size_t n, std::size_t *events)
{
    std::vector<double> x(n);
    const std::size_t chunk = 1 << 20;
    dsp::parallelFor((n + chunk - 1) / chunk, 1, [&](std::size_t a, std::size_t b) {
        for (std::size_t c = a; c < b; ++c) {
            std::mt19937_64 rng(c + 1);
            std::normal_distribution<double> g(0.0, 1.0);
            for (std::size_t i = c * chunk; i < std::min(n, (c + 1) * chunk); ++i)
                x[i] = 100.0 + 2.0 * double(i) / double(n) + g(rng);
        }
    });
    std::size_t k = 0;
    for (std::size_t s = 5000; s + 1000 < n; s += 10000, ++k)
        for (std::size_t i = s; i < s + 50 + (k * 37) % 400; ++i)
            x[i] -= 30.0 + double((k * 7) % 31);
    *events = k;
    return x;
}

const char *kPython = R"(
import sys, time
import numpy as np, pywt
from scipy import signal
n = int(sys.argv[1])
x = 100.0 + np.random.RandomState(1).randn(n)
def front():
    c = pywt.wavedec(x, 'db4'); c[-1] *= 0; c[-2] *= 0
    y = pywt.waverec(c, 'db4')[:n]
    b, a = signal.butter(5, 1000 / (0.5 * 100000), btype='low', analog=False)
    y = signal.lfilter(b, a, y)[:n]
    return signal.savgol_filter(y, 51, 3)[:n]
front()
ts = []
for _ in range(3):
    t = time.perf_counter(); front(); ts.append(time.perf_counter() - t)
print(sorted(ts)[1])
)";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::size_t n = argc > 1 ? std::size_t(std::atoll(argv[1])) : 100'000'000;
    const std::size_t nf = argc > 2 ? std::size_t(std::atoll(argv[2])) : 10'000'000;
    std::printf("worker threads: %d\n", dsp::workerCount());

    std::size_t planted = 0;
    const std::vector<double> x = trace(n, &planted);
    Record prep{{"waveletChecked", false}, {"filterChecked", false}, {"filterNum", "1k Hz"}, {"fs", 100000},
                {"savgolfilterchecked", false}, {"window_length", 51}, {"polyorder", 3}};
    Record parm{{"model", "singleStepOriginal"}, {"initialTime", 0.0}, {"data", NumArray{}}, {"stepThrehold", 80.0},
                {"baseLine", 100.0}, {"fluctuation", 20.0}, {"fluctuation2", 20.0}, {"fs", 100000},
                {"end_th", 2.0}, {"base_num", 500}, {"end_num", 50}, {"is_up", false}, {"clusterNum", 2},
                {"kernelSize", 51}, {"sigma", 3}, {"prepareParm", prep}, {"timethrehold", 10.0}, {"unit", "pA"}};
    SignalExtraction engine(parm);
    for (int reduced = 0; reduced < 2; ++reduced) {
        std::vector<double> t;
        std::size_t rows = 0;
        for (int r = 0; r < 3; ++r)
            t.push_back(seconds([&] {
                const DetectorResult d = reduced ? engine.singleStepReduced(0.0, x, 80.0, 100.0, 20.0, 100000, false, prep)
                                                 : engine.singleStepOriginal(0.0, x, 80.0, 100.0, 20.0, 100000, false, prep);
                rows = d.table.rows();
            }));
        const double best = *std::min_element(t.begin(), t.end());
        std::printf("%s: %zu samples, %zu events planted, %zu found: best %.3f s (median %.3f s), %.1f million "
                    "samples/s\n",
                    reduced ? "singleStepReduced" : "singleStepOriginal", n, planted, rows, best, median(t),
                    double(n) / best / 1e6);
    }
    {
        const std::vector<double> s(x.begin(), x.begin() + std::ptrdiff_t(std::min(n, nf)));
        std::printf("candidate search alone (%zu samples): %.3f s\n", s.size(), seconds([&] {
                        const Extremes e = find_extreme(s);
                        const auto g = findsignalGroup(find_suspectSignallabel(e, 20.0), 80.0, false);
                        (void)g;
                    }));
    }

    // Front end against SciPy / PyWavelets.
    std::vector<double> y(nf);
    std::mt19937_64 rng(1);
    std::normal_distribution<double> g;
    for (double &v : y)
        v = 100.0 + g(rng);
    Record all = prep;
    all.insert("waveletChecked", true);
    all.insert("filterChecked", true);
    all.insert("savgolfilterchecked", true);
    volatile double sink = predenoise(y, all)[nf / 2];   // warm-up
    std::vector<double> ours;
    for (int r = 0; r < 3; ++r)
        ours.push_back(seconds([&] { sink = predenoise(y, all)[nf / 2]; }));
    (void)sink;
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(nf)});
    py.waitForFinished(-1);
    const double theirs = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble();
    std::printf("front end (wavelet + low-pass + Savitzky-Golay), %zu samples: Velmora %.3f s, Python %.3f s, "
                "ratio %.2f\n",
                nf, median(ours), theirs, theirs / median(ours));
    return 0;
}
