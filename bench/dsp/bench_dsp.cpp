// Signal-kit timings side by side with SciPy and PyWavelets timed inside Debian's
// python3 in the same run, at 10^5, 10^6 and 10^7 samples (or the sizes given).
// Every measurement runs in a process of its own (this program with --one, or
// python3), so that each reports its own peak memory; each process makes one untimed
// call first, the two sides take turns for three rounds of three timed calls, and
// the medians of the nine calls are compared. Each round pairs a process of ours
// with the Python one run right after it: the best and the median of the three
// paired ratios are printed too, with the load average when the row started.
// Prints seconds, the ratio Python / Velmora (above 1: Velmora is faster), the
// peak resident memory of each side (the input trace included) and a fingerprint of
// our result (FNV-1a of its bits), which must not change when only speed does.
// Velmora's side runs on at most 8 worker threads (--threads N to change).
//     bench_dsp [--only op,op] [--threads N] [samples...]
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/medfilt.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/spectral.h"
#include "dsp/superlet.h"
#include "dsp/wavelets.h"

#include "../benchsupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <tbb/global_control.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace velmora::dsp;

namespace {

constexpr int kRounds = 3;
constexpr int kCalls = 3;

const char *kPython = R"(
import sys, time, resource
import numpy as np, scipy.signal as sg, pywt
op, n, calls = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def superlet(x, fs=10000.0, omin=1, omax=5, c1=3.0):
    # The toolbox's superlet formulas in plain NumPy (tests/velmora/toolbox/superlet_reference.py).
    n = len(x); L = 1
    while L < 2 * n: L *= 2
    X = np.fft.fft(x, L); v = np.fft.fftfreq(L, 1.0 / fs)
    freqs = 50.0 * np.arange(1, 101); out = np.empty((len(freqs), n))
    for k, f in enumerate(freqs):
        order = omin + int(np.round((omax - omin) * k / (len(freqs) - 1)))
        logsum = np.zeros(n)
        for i in range(1, order + 1):
            s = 1.0 / (2.0 * np.pi * (c1 * i / (5.0 * f)))
            logsum += np.log(np.abs(np.fft.ifft(X * 2.0 * np.exp(-(v - f) ** 2 / (2.0 * s * s)))[:n]))
        out[k] = np.exp(logsum / order)
    return out
x = np.random.RandomState(1).randn(n) + np.sin(np.arange(n) * 1e-3)
sos = sg.butter(8, 0.05, output='sos')
c = pywt.wavedec(x, 'db4', mode='symmetric', level=6) if op == 'waverec' else None
x32 = x.astype(np.float32) if op == 'psdwhole' else None
f = {'filtfilt': lambda: sg.sosfiltfilt(sos, x),
     'savgol': lambda: sg.savgol_filter(x, 51, 3),
     'medfilt': lambda: sg.medfilt(x, 11),
     'wavedec': lambda: pywt.wavedec(x, 'db4', mode='symmetric', level=6),
     'waverec': lambda: pywt.waverec(c, 'db4', mode='symmetric'),
     'welch': lambda: sg.welch(x, nperseg=4096),
     'stft': lambda: sg.stft(x, nperseg=256),
     'psdbatch': lambda: [sg.periodogram(s, window='hann') for s in np.array_split(x, 1000)],
     'psdwhole': lambda: sg.periodogram(x32, window='hann'),
     'superlet': lambda: superlet(x)}[op]
f()   # warm-up, not timed
times = []
for _ in range(calls):
    t = time.perf_counter(); f(); times.append(time.perf_counter() - t)
print(' '.join(repr(t) for t in times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, 0)
)";

std::uint64_t fingerprintOf(std::span<const double> v)
{
    velmora::bench::Fingerprint f;
    f.add(v);
    return f.value();
}

// One operation `calls` times in this process; prints the times, the peak memory
// (KiB) and the fingerprint of the last result.
int runOne(const std::string &op, std::size_t n, int calls, int threads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
    std::mt19937_64 gen(1);
    std::normal_distribution<double> g;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = g(gen) + std::sin(double(i) * 1e-3);
    const double wn[] = {0.05};
    const Sos sos = butter(8, wn);
    const Wavelet &db4 = wavelet("db4");
    std::vector<std::vector<double>> coeffs;
    if (op == "waverec")
        coeffs = wavedec(x, db4, ExtensionMode::Symmetric, 6);
    std::vector<float> xf;
    if (op == "psdwhole")
        xf.assign(x.begin(), x.end());
    std::vector<double> last;
    std::function<void()> f;
    if (op == "filtfilt") f = [&] { last = sosfiltfilt(sos, x); };
    else if (op == "savgol") f = [&] { last = savgol_filter(x, 51, 3); };
    else if (op == "medfilt") f = [&] { last = medfilt(x, 11); };
    else if (op == "wavedec") f = [&] { last = wavedec(x, db4, ExtensionMode::Symmetric, 6).back(); };
    else if (op == "waverec") f = [&] { last = waverec(coeffs, db4, ExtensionMode::Symmetric); };
    else if (op == "welch") f = [&] { last = welch(x, 1.0, "hann", 4096).pxx; };
    else if (op == "stft") f = [&] {
        const StftResult r = stft(x, 1.0, "hann", 256);
        last.assign(1, std::abs(r.z.back()));
    };
    else if (op == "psdbatch") f = [&] {
        // 1000 signals, one task each, as the toolbox's PSD batch computes them.
        std::vector<Spectrum> out(1000);
        parallelFor(out.size(), 1, [&](std::size_t b, std::size_t e) {
            for (std::size_t k = b; k < e; ++k) {
                // numpy.array_split: the first n % 1000 parts one sample longer.
                const std::size_t q = n / 1000, r = n % 1000;
                const std::size_t start = k * q + std::min(k, r), len = q + (k < r ? 1 : 0);
                out[k] = periodogram(std::span<const double>(x).subspan(start, len), 1.0, "hann");
            }
        });
        last = out.back().pxx;
    };
    else if (op == "psdwhole") f = [&] { last = periodogram(std::span<const float>(xf), 1.0, "hann").pxx; };
    else if (op == "superlet") f = [&] {
        std::vector<double> freqs;
        for (int k = 1; k <= 100; ++k)
            freqs.push_back(50.0 * k);
        last = superlet(x, 10000.0, freqs, SuperletOrders{1, 5, 3, true});
        last.resize(1000);
    };
    else return 2;
    f();   // warm-up (the worker threads start, the allocator settles), not timed
    for (int i = 0; i < calls; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        std::printf("%.9g ", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%ld %llu\n", u.ru_maxrss, (unsigned long long)fingerprintOf(last));
    return 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Sample {
    std::vector<double> times;
    std::vector<double> roundMedians;
    long peakKib = 0;
    unsigned long long fingerprint = 0;
};

// Runs a child and adds its times and peak memory to s; false when it failed.
bool collect(const QString &program, const QStringList &args, Sample &s)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() < 3)
        return false;
    std::vector<double> round;
    for (qsizetype i = 0; i + 2 < parts.size(); ++i)
        round.push_back(parts[i].toDouble());
    s.times.insert(s.times.end(), round.begin(), round.end());
    s.roundMedians.push_back(median(round));
    s.peakKib = std::max(s.peakKib, parts[parts.size() - 2].toLong());
    s.fingerprint = parts.last().toULongLong();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--one") == 0)
        return runOne(argv[2], std::stoul(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]));
    std::vector<std::size_t> sizes;
    QStringList only;
    int threads = 8;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--only") == 0 && a + 1 < argc)
            only = QString::fromUtf8(argv[++a]).split(',');
        else if (std::strcmp(argv[a], "--threads") == 0 && a + 1 < argc)
            threads = std::max(1, std::atoi(argv[++a]));
        else
            sizes.push_back(std::stoul(argv[a]));
    }
    if (sizes.empty())
        sizes = {100000, 1000000, 10000000};
    const QString self = QStringLiteral("/proc/self/exe");
    const QString exe = QFile::symLinkTarget(self).isEmpty() ? QString::fromLocal8Bit(argv[0]) : QFile::symLinkTarget(self);
    const std::pair<const char *, const char *> rows[] = {
        {"filtfilt", "sosfiltfilt, Butterworth order 8"},
        {"savgol", "savgol_filter, window 51, order 3"},
        {"medfilt", "medfilt, kernel 11"},
        {"wavedec", "wavedec, db4, level 6"},
        {"waverec", "waverec, db4, level 6"},
        {"welch", "welch, hann, nperseg 4096"},
        {"stft", "stft, hann, nperseg 256"},
        {"psdbatch", "periodogram of 1000 signals"},
        {"psdwhole", "periodogram, hann, one float32 trace"},
        {"superlet", "superlet, 100 frequencies, order 1-5"},
    };
    std::printf("signal kit, %d of %d worker threads; medians of %d calls, paired ratios of %d rounds, peak "
                "resident memory\n",
                std::min(threads, workerCount()), workerCount(), kRounds * kCalls, kRounds);
    std::printf("%-34s %9s %5s %11s %11s %7s %7s %7s %10s %10s %18s\n", "operation", "samples", "load",
                "velmora [s]", "python [s]", "ratio", "best", "median", "velmora MB", "python MB", "fingerprint");
    for (std::size_t n : sizes) {
        for (const auto &[key, label] : rows) {
            if (!only.isEmpty() && !only.contains(QString::fromUtf8(key)))
                continue;
            const double load = velmora::bench::loadAverage();
            Sample ours, py;
            const QString sn = QString::number(n), sc = QString::number(kCalls);
            std::vector<double> paired;
            for (int r = 0; r < kRounds; ++r) {
                const bool a = collect(exe, {QStringLiteral("--one"), QString::fromUtf8(key), sn, sc,
                                             QString::number(threads)}, ours);
                const bool b = collect(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"),
                                       QString::fromUtf8(kPython), QString::fromUtf8(key), sn, sc}, py);
                if (a && b)
                    paired.push_back(py.roundMedians.back() / ours.roundMedians.back());
            }
            const double a = median(ours.times), b = median(py.times);
            const double best = paired.empty() ? std::nan("") : *std::max_element(paired.begin(), paired.end());
            std::printf("%-34s %9zu %5.1f %11.4f %11.4f %7.2f %7.2f %7.2f %10.0f %10.0f %18llx\n", label, n, load, a,
                        b, b / a, best, median(paired), double(ours.peakKib) / 1024.0, double(py.peakKib) / 1024.0,
                        ours.fingerprint);
            std::fflush(stdout);
        }
    }
    return 0;
}
