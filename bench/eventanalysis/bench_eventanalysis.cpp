// Event-analysis timings.
//  1. The single-step analysis (singleStepOriginal and singleStepReduced, no
//     pre-processing stage) of a trace of 10^8 samples (or the size given) holding an
//     event every 10^4 samples: samples per second, best of three.
//  2. The pre-processing front end (wavelet, 1k Hz low-pass at 100 kHz, Savitzky-Golay
//     51/3) at 10^7 samples against the same SciPy and PyWavelets calls timed inside
//     Debian's python3 in the same run: medians of three calls each, ratio Python /
//     Velmora (above 1: Velmora is faster).
//     bench_eventanalysis [samples] [front-end samples]
//  3. With --candidates: the candidate pass of the event search (every extreme, the
//     extremes next to a jump, the groups under the threshold) at 10^5, 10^6 and 10^7
//     samples (or the sizes given) on one thread and on 8, beside the same whole-array
//     NumPy code timed inside Debian's python3 in the same run: five rounds, each of
//     three calls of ours on one thread, three on 8 and three in a python3 process
//     right after; the paired ratios (NumPy / ours on one thread) give best and median.
//     The same run copies the trace on 8 threads to show the machine's memory
//     bandwidth, and the bound it sets on the pass (bytes it moves per sample).
//     bench_eventanalysis --candidates [samples...]
#include "velmora/widget/daravevevidazod/candidates.h"
#include "velmora/widget/daravevevidazod/predenoise.h"
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include "dsp/parallel.h"

#include "../benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <tbb/global_control.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
    sos = signal.butter(5, 1000 / (0.5 * 100000), btype='low', analog=False, output='sos')
    y = signal.sosfilt(sos, y)[:n]
    return signal.savgol_filter(y, 51, 3)[:n]
front()
ts = []
for _ in range(3):
    t = time.perf_counter(); front(); ts.append(time.perf_counter() - t)
print(sorted(ts)[1])
)";

const char *kCandidatePython = R"(
import sys, time, itertools, resource
import numpy as np
n, calls = int(sys.argv[1]), int(sys.argv[2])
x = 100.0 + 2.0 * np.arange(n) / n + np.random.RandomState(1).randn(n)
k = 0
for s in range(5000, n - 1000, 10000):
    x[s:s + 50 + (k * 37) % 400] -= 30.0 + (k * 7) % 31
    k += 1
t = np.arange(n)
def find_extreme(time, current):
    a, b, c = current[:-2], current[1:-1], current[2:]
    temp1 = ((a <= b) & (b >= c)) | ((a >= b) & (b <= c))
    return time[1:-1][temp1], b[temp1]
def find_suspectSignallabel(pt, pc, f):
    a, b, c = pc[:-2], pc[1:-1], pc[2:]
    temp2 = (np.abs(b - a) >= f) | (np.abs(b - c) >= f)
    return pt[1:-1][temp2], b[temp2]
def findsignalGroup(rt, rc, th, up):
    key = lambda a: (1 if a[1] > th else 0) if up else (0 if a[1] > th else 1)
    d = [[a, b] for a, b in zip(rt, rc)]
    return [list(v) for m, v in itertools.groupby(d, key) if m == 1]
def run():
    pt, pc = find_extreme(t, x)
    rt, rc = find_suspectSignallabel(pt, pc, 20.0)
    return findsignalGroup(rt, rc, 80.0, False)
run()
ts = []
for _ in range(calls):
    t0 = time.perf_counter(); g = run(); ts.append(time.perf_counter() - t0)
print(' '.join(repr(v) for v in ts), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, len(g))
)";

// FNV-1a over the candidate groups' points: what the pass finds, which a change of
// speed must leave as it is.
std::uint64_t groupFingerprint(const std::vector<Group> &groups, std::size_t extremes)
{
    bench::Fingerprint f;
    f.add(std::uint64_t(extremes));
    for (const Group &g : groups) {
        f.add(std::uint64_t(g.size()));
        for (const Point &p : g) {
            f.add(std::uint64_t(p.time));
            f.add(p.current);
        }
    }
    return f.value();
}

int benchCandidates(std::vector<std::size_t> sizes)
{
    if (sizes.empty())
        sizes = {100000, 1000000, 10000000};
    constexpr int kRounds = 5, kCalls = 3, kThreads = 8;
    std::printf("candidate pass (extremes, jumps of 20, groups under 80); medians of %d calls per round, %d rounds\n",
                kCalls, kRounds);
    std::printf("%9s %5s %10s %10s %10s %9s %9s %9s %7s %7s %9s %9s %18s\n", "samples", "load", "ours 1 [s]",
                "ours 8 [s]", "numpy [s]", "1: MS/s", "8: MS/s", "np: MS/s", "best", "median", "ours MB", "numpy MB",
                "fingerprint");
    for (std::size_t n : sizes) {
        const double load = bench::loadAverage();
        std::size_t planted = 0;
        const std::vector<double> x = trace(n, &planted);
        std::uint64_t fp = 0;
        auto pass = [&] {
            const ExtremeBuffer peaks = findExtremeBuffer(x);
            const Extremes retained = find_suspectSignallabel(peaks.times(), peaks.currents(), 20.0);
            const std::vector<Group> groups = findsignalGroup(retained, 80.0, false);
            fp = groupFingerprint(groups, peaks.count);
        };
        auto timed = [&](int threads) {
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
            pass();   // warm-up
            std::vector<double> t;
            for (int c = 0; c < kCalls; ++c)
                t.push_back(seconds(pass));
            return median(t);
        };
        std::vector<double> one, eight, np, paired;
        long npKib = 0;
        for (int r = 0; r < kRounds; ++r) {
            one.push_back(timed(1));
            eight.push_back(timed(kThreads));
            QProcess py;
            py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kCandidatePython),
                                                          QString::number(n), QString::number(kCalls)});
            py.waitForFinished(-1);
            const QStringList parts = QString::fromUtf8(py.readAllStandardOutput()).simplified().split(' ');
            if (parts.size() < kCalls + 2) {
                std::fprintf(stderr, "python3 failed: %s\n", py.readAllStandardError().constData());
                return 1;
            }
            std::vector<double> t;
            for (int c = 0; c < kCalls; ++c)
                t.push_back(parts[c].toDouble());
            np.push_back(median(t));
            npKib = std::max(npKib, parts[kCalls].toLong());
            paired.push_back(np.back() / one.back());
        }
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double a = median(one), b = median(eight), c = median(np);
        std::printf("%9zu %5.1f %10.4f %10.4f %10.4f %9.0f %9.0f %9.0f %7.2f %7.2f %9.0f %9.0f %18llx\n", n, load, a,
                    b, c, double(n) / a / 1e6, double(n) / b / 1e6, double(n) / c / 1e6,
                    *std::max_element(paired.begin(), paired.end()), median(paired), double(u.ru_maxrss) / 1024.0,
                    double(npKib) / 1024.0, (unsigned long long)fp);
        std::fflush(stdout);
        if (n == sizes.back()) {
            // The machine's limit: a copy of the trace on 8 threads reads and writes 16
            // bytes per sample. The pass reads the trace twice (test, then fill), writes
            // 16 bytes for each extreme into fresh pages that the system clears first
            // (16 more), and the jump test reads the extremes' currents (8).
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(kThreads));
            std::unique_ptr<double[]> y(new double[n]);
            auto copy = [&] {
                dsp::parallelFor(n, 1 << 16, [&](std::size_t lo, std::size_t hi) {
                    std::memcpy(y.get() + lo, x.data() + lo, (hi - lo) * sizeof(double));
                });
            };
            copy();
            std::vector<double> t;
            for (int k = 0; k < 5; ++k)
                t.push_back(seconds(copy));
            const double bw = 16.0 * double(n) / *std::min_element(t.begin(), t.end());
            const ExtremeBuffer peaks = findExtremeBuffer(x);
            const double share = double(peaks.count) / double(n);
            const double bytes = 16.0 + 40.0 * share;
            std::printf("machine: copy on %d threads %.1f GB/s; the pass moves %.1f bytes per sample (%.2f of them "
                        "extremes), so at most %.0f MS/s\n",
                        kThreads, bw / 1e9, bytes, share, bw / bytes / 1e6);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--candidates") == 0) {
        std::vector<std::size_t> sizes;
        for (int a = 2; a < argc; ++a)
            sizes.push_back(std::size_t(std::atoll(argv[a])));
        return benchCandidates(sizes);
    }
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
