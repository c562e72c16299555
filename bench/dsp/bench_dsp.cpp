// Signal-kit timings on a 10^7-sample trace, side by side with SciPy and PyWavelets
// timed inside Debian's python3 in the same run. Prints seconds (best of three) and
// the ratio SciPy / Velmora (above 1: Velmora is faster).
//     bench_dsp [samples]
#include "dsp/iir.h"
#include "dsp/lfilter.h"
#include "dsp/medfilt.h"
#include "dsp/parallel.h"
#include "dsp/savgol.h"
#include "dsp/wavelets.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace velmora::dsp;

namespace {

double bestOf3(const std::function<void()> &f)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

const char *kPython = R"(
import sys, time
import numpy as np, scipy.signal as sg, pywt
n = int(sys.argv[1])
x = np.random.RandomState(1).randn(n) + np.sin(np.arange(n) * 1e-3)
def best(f):
    b = 1e300
    for _ in range(3):
        t = time.perf_counter(); f(); b = min(b, time.perf_counter() - t)
    return b
sos = sg.butter(8, 0.05, output='sos')
print('filtfilt', best(lambda: sg.sosfiltfilt(sos, x)))
print('savgol', best(lambda: sg.savgol_filter(x, 51, 3)))
print('medfilt', best(lambda: sg.medfilt(x, 11)))
print('wavedec', best(lambda: pywt.wavedec(x, 'db4', mode='symmetric', level=6)))
c = pywt.wavedec(x, 'db4', mode='symmetric', level=6)
print('waverec', best(lambda: pywt.waverec(c, 'db4', mode='symmetric')))
)";

std::map<std::string, double> pythonTimes(std::size_t n)
{
    std::map<std::string, double> out;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), QString::number(n)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "python reference failed: %s\n", p.readAllStandardError().constData());
        return out;
    }
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2)
            out[parts[0].toStdString()] = parts[1].toDouble();
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t n = argc > 1 ? std::stoul(argv[1]) : 10000000;
    std::mt19937_64 gen(1);
    std::normal_distribution<double> g;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = g(gen) + std::sin(double(i) * 1e-3);

    std::map<std::string, double> ours;
    const double wn[] = {0.05};
    const Sos sos = butter(8, wn);
    ours["filtfilt"] = bestOf3([&] { volatile double s = sosfiltfilt(sos, x)[n / 2]; (void)s; });
    ours["savgol"] = bestOf3([&] { volatile double s = savgol_filter(x, 51, 3)[n / 2]; (void)s; });
    ours["medfilt"] = bestOf3([&] { volatile double s = medfilt(x, 11)[n / 2]; (void)s; });
    const Wavelet &db4 = wavelet("db4");
    ours["wavedec"] = bestOf3([&] { volatile std::size_t s = wavedec(x, db4, ExtensionMode::Symmetric, 6).size(); (void)s; });
    const auto coeffs = wavedec(x, db4, ExtensionMode::Symmetric, 6);
    ours["waverec"] = bestOf3([&] { volatile double s = waverec(coeffs, db4, ExtensionMode::Symmetric)[n / 2]; (void)s; });

    const std::map<std::string, double> py = pythonTimes(n);
    std::printf("signal kit on %zu samples, %d worker threads\n", n, workerCount());
    std::printf("%-34s %12s %12s %8s\n", "operation", "velmora [s]", "python [s]", "ratio");
    const std::pair<const char *, const char *> rows[] = {
        {"filtfilt", "sosfiltfilt, Butterworth order 8"},
        {"savgol", "savgol_filter, window 51, order 3"},
        {"medfilt", "medfilt, kernel 11"},
        {"wavedec", "wavedec, db4, level 6"},
        {"waverec", "waverec, db4, level 6"},
    };
    for (const auto &[key, label] : rows) {
        const auto it = py.find(key);
        const double ref = it == py.end() ? std::nan("") : it->second;
        std::printf("%-34s %12.4f %12.4f %8.2f\n", label, ours[key], ref, ref / ours[key]);
    }
    return 0;
}
