// Signal-kit timings side by side with SciPy and PyWavelets timed inside Debian's
// python3 in the same run, at 10^5, 10^6 and 10^7 samples (or the sizes given).
// Every measurement runs in a process of its own (this program with --one, or
// python3), so that each reports its own peak memory; each process makes one untimed
// call first, the two sides take turns for three rounds of three timed calls, and
// the medians of the nine calls are compared.
// Prints seconds, the ratio Python / Velmora (above 1: Velmora is faster) and the
// peak resident memory of each side (the input trace included).
//     bench_dsp [samples...]
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/medfilt.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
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
x = np.random.RandomState(1).randn(n) + np.sin(np.arange(n) * 1e-3)
sos = sg.butter(8, 0.05, output='sos')
c = pywt.wavedec(x, 'db4', mode='symmetric', level=6) if op == 'waverec' else None
f = {'filtfilt': lambda: sg.sosfiltfilt(sos, x),
     'savgol': lambda: sg.savgol_filter(x, 51, 3),
     'medfilt': lambda: sg.medfilt(x, 11),
     'wavedec': lambda: pywt.wavedec(x, 'db4', mode='symmetric', level=6),
     'waverec': lambda: pywt.waverec(c, 'db4', mode='symmetric')}[op]
f()   # warm-up, not timed
times = []
for _ in range(calls):
    t = time.perf_counter(); f(); times.append(time.perf_counter() - t)
print(' '.join(repr(t) for t in times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

// One operation `calls` times in this process; prints the times and the peak memory (KiB).
int runOne(const std::string &op, std::size_t n, int calls)
{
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
    std::function<void()> f;
    if (op == "filtfilt") f = [&] { volatile double s = sosfiltfilt(sos, x)[n / 2]; (void)s; };
    else if (op == "savgol") f = [&] { volatile double s = savgol_filter(x, 51, 3)[n / 2]; (void)s; };
    else if (op == "medfilt") f = [&] { volatile double s = medfilt(x, 11)[n / 2]; (void)s; };
    else if (op == "wavedec") f = [&] { volatile std::size_t s = wavedec(x, db4, ExtensionMode::Symmetric, 6).size(); (void)s; };
    else if (op == "waverec") f = [&] { volatile double s = waverec(coeffs, db4, ExtensionMode::Symmetric)[n / 2]; (void)s; };
    else return 2;
    f();   // warm-up (the worker threads start, the allocator settles), not timed
    for (int i = 0; i < calls; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        std::printf("%.9g ", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%ld\n", u.ru_maxrss);
    return 0;
}

struct Sample {
    std::vector<double> times;
    long peakKib = 0;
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
    if (parts.size() < 2)
        return false;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        s.times.push_back(parts[i].toDouble());
    s.peakKib = std::max(s.peakKib, parts.last().toLong());
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return runOne(argv[2], std::stoul(argv[3]), std::stoi(argv[4]));
    std::vector<std::size_t> sizes;
    for (int a = 1; a < argc; ++a)
        sizes.push_back(std::stoul(argv[a]));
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
    };
    std::printf("signal kit, %d worker threads; medians of %d calls, peak resident memory\n", workerCount(),
                kRounds * kCalls);
    std::printf("%-34s %9s %11s %11s %7s %10s %10s\n", "operation", "samples", "velmora [s]", "python [s]", "ratio",
                "velmora MB", "python MB");
    for (std::size_t n : sizes) {
        for (const auto &[key, label] : rows) {
            Sample ours, py;
            const QString sn = QString::number(n), sc = QString::number(kCalls);
            for (int r = 0; r < kRounds; ++r) {
                collect(exe, {QStringLiteral("--one"), QString::fromUtf8(key), sn, sc}, ours);
                collect(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython),
                                                             QString::fromUtf8(key), sn, sc}, py);
            }
            const double a = median(ours.times), b = median(py.times);
            std::printf("%-34s %9zu %11.4f %11.4f %7.2f %10.0f %10.0f\n", label, n, a, b, b / a,
                        double(ours.peakKib) / 1024.0, double(py.peakKib) / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}
