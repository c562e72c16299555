// Times the Whittaker-family fits on a 10^6-sample trace (goal: well under a second
// each) and a few other methods for comparison. Run by hand:
//   bench_baseline [--sse2] [samples [method...]]
// --sse2: the weighting passes two points at a time even where AVX2 is available.
//   bench_baseline --scipy [samples...]
// --scipy: asls at lam 1e9 (10^5, 10^6 and 10^7 samples; traces of three seeds, one
// at 10^7) next
// to the same iteration run by Debian's python3 on SciPy's banded Cholesky solve
// (solveh_banded) on the same trace: iterations, median seconds of three fits, the
// ratio and the peak memory of each side (each fit in a process of its own).
//   bench_baseline --loess [segments]
// --loess: loess with the dialog's values (fraction 0.2) on the 10^6-sample trace in one
// go and on its first `segments` (default 5) segments of 10^4 samples, as the Baseline
// Fit runs it in segments: seconds and a hash of the baseline's bits.
#include "baseline/baseline.h"
#include "baseline/weigh.h"

#include "../benchsupport.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace velmora;
using namespace velmora::baseline;

namespace {

// The benchmark trace: a decaying baseline, noise and an event every 20000 samples.
NumArray makeTrace(size_t n, unsigned seed)
{
    // Equal n and seed give the same trace within one build. The --scipy mode relies on this: the
    // parent writes the trace to a file for python3, while the --one child makes it again from the
    // two numbers.
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.05);
    NumArray y(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        double v = 1.0 + 3.0 * std::exp(-3.0 * t) + noise(rng);
        // The remainder runs from 0 to 19999, so each event peaks in the middle of its period with
        // height 2 and a standard deviation of 300 samples. At i = 30000 the remainder is 10000, d
        // is 0 and the full 2.0 is added.
        const double d = double(i % 20000) - 10000.0;
        v += 2.0 * std::exp(-0.5 * d * d / (300.0 * 300.0));
        y[i] = v;
    }
    return y;
}

// Takes the trace file, lam and the number of fits, and prints one line in the layout of runOne:
// iterations, the seconds of each fit, peak KiB. The value of p is fixed here and has to match the
// one runOne passes to asls, or the two sides time different problems. The history gains one entry
// per solve, at most 51, including the solve that meets the tolerance.
const char *kPython = R"(
import sys, time, resource
import numpy as np
from scipy.linalg import solveh_banded
y = np.fromfile(sys.argv[1], dtype='<f8'); lam = float(sys.argv[2]); fits = int(sys.argv[3])
p, max_iter, tol = 0.01, 50, 1e-3
n = len(y)
d0 = np.full(n, 6.0); d0[0] = d0[-1] = 1.0; d0[1] = d0[-2] = 5.0
d1 = np.full(n, -4.0); d1[0] = d1[-2] = -2.0; d1[-1] = 0.0
d2 = np.ones(n); d2[-2:] = 0.0
def asls():
    # pybaselines' asls on lam D'D + W in lower banded form
    w = np.ones(n); hist = []
    for i in range(max_iter + 1):
        ab = np.vstack([lam * d0 + w, lam * d1, lam * d2])
        z = solveh_banded(ab, w * y, lower=True, overwrite_ab=True, overwrite_b=True, check_finite=False)
        nw = np.where(y > z, p, 1 - p)
        diff = np.linalg.norm(w - nw) / max(np.linalg.norm(w), np.finfo(float).eps)
        hist.append(diff)
        if diff < tol:
            break
        w = nw
    return len(hist)
times = []
for _ in range(fits):
    t = time.perf_counter(); it = asls(); times.append(time.perf_counter() - t)
print(it, ' '.join(repr(t) for t in times), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

// One asls fit `fits` times in this process: iterations, seconds of each, peak KiB.
int runOne(size_t n, unsigned seed, int fits)
{
    // Making the trace stays outside the timed part but counts towards the peak memory reported
    // below, just as reading the file does on the Python side.
    const NumArray y = makeTrace(n, seed);
    size_t iterations = 0;
    std::vector<double> times;
    for (int i = 0; i < fits; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const Result r = whittaker::asls(y, XArg(), Record{{"lam", 1e9}, {"p", 0.01}});
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // One history entry per iteration, the same count as len(hist) in the script. Each fit
        // overwrites it, so the last one's count is printed.
        iterations = r.details.value("tol_history").toArray().size();
    }
    // collect() reads this line by position: iterations first, peak last, and whatever stands
    // between as times. A change of order has to be made there and in the Python script too.
    std::printf("%zu", iterations);
    for (double t : times) std::printf(" %.9g", t);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf(" %ld\n", u.ru_maxrss);
    return 0;
}

// The defaults mark a failed run: iterations of -1 and no times, for which median() gives NaN. The
// table then shows a row with -1 and nan, and the remaining sizes still run.
struct Run {
    long iterations = -1;
    std::vector<double> times;
    long peakKib = 0;
};

// Runs one side to its end and parses its single output line. It blocks, so the two sides of a row
// never compete for the cores.
Run collect(const QString &program, const QStringList &args)
{
    Run r;
    QProcess p;
    p.start(program, args);
    // The limit is one hour. The exit status is tested as well as the code because the code means
    // nothing after a crash.
    if (!p.waitForFinished(3600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return r;
    }
    // simplified() drops the trailing newline and joins runs of blanks, so no empty fields arise.
    // "12 0.5 0.4 0.6 204800" gives 12 iterations, three times and a peak of 204800 KiB.
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() < 3) return r;
    r.iterations = parts.first().toLong();
    // The bound i + 1 < size leaves out the last field, which is the peak and not a time.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) r.times.push_back(parts[i].toDouble());
    r.peakKib = parts.last().toLong();
    return r;
}

double median(std::vector<double> v)
{
    // Without this an empty list would reach v[m - 1] with m = 0, which wraps around and reads out
    // of bounds.
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// argc and argv arrive already moved past the program name and --scipy, so every entry is a sample
// count.
int compareWithScipy(const char *self, int argc, char **argv)
{
    std::vector<size_t> sizes;
    for (int a = 0; a < argc; ++a) sizes.push_back(size_t(std::strtoull(argv[a], nullptr, 10)));
    if (sizes.empty()) sizes = {100000, 1000000, 10000000};
    QTemporaryDir dir;
    if (!dir.isValid()) { std::fprintf(stderr, "no temporary directory\n"); return 1; }
    // The link leads to the running binary itself, so the child is the same build even when
    // argv[0] is a bare name found through PATH. argv[0] serves only where the link cannot be
    // read.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).isEmpty()
                            ? QString::fromLocal8Bit(self) : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    constexpr int kFits = 3;
    std::printf("asls, lam 1e9, p 0.01; SciPy: the same iteration on solveh_banded; medians of %d fits\n", kFits);
    std::printf("%9s %5s %11s %11s %11s %11s %7s %10s %10s\n", "samples", "seed", "iterations", "(scipy)",
                "velmora [s]", "scipy [s]", "ratio", "velmora MB", "scipy MB");
    for (size_t n : sizes) {
        const std::vector<unsigned> seeds = n <= 1000000 ? std::vector<unsigned>{1, 12, 23} : std::vector<unsigned>{1};
        for (unsigned seed : seeds) {
            const NumArray y = makeTrace(n, seed);
            const QString path = dir.filePath(QStringLiteral("trace.f8"));
            QFile f(path);
            // The same file name serves every row; opening with WriteOnly truncates it, so a
            // shorter trace leaves no tail of a longer one.
            if (!f.open(QIODevice::WriteOnly)
                || f.write(reinterpret_cast<const char *>(y.data()), qint64(y.size() * sizeof(double)))
                       != qint64(y.size() * sizeof(double))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            // Closing flushes QFile's buffer. Python opens the file by name and could otherwise
            // find it incomplete.
            f.close();
            const Run ours = collect(exe, {QStringLiteral("--one"), QString::number(n), QString::number(seed),
                                           QString::number(kFits)});
            const Run py = collect(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"), QString::fromUtf8(kPython), path, QStringLiteral("1e9"),
                                    QString::number(kFits)});
            // The ratio printed is b / a, SciPy's time over ours, so 4.00 means ours took a
            // quarter of the time. A NaN from a failed side carries through to it.
            const double a = median(ours.times), b = median(py.times);
            std::printf("%9zu %5u %11ld %11ld %11.3f %11.3f %7.2f %10.0f %10.0f\n", n, seed, ours.iterations,
                        py.iterations, a, b, b / a, double(ours.peakKib) / 1024.0, double(py.peakKib) / 1024.0);
            std::fflush(stdout);
        }
    }
    return 0;
}

// FNV-1a over the bits of the values: equal hashes, identical results.
unsigned long long bitHash(const NumArray &v)
{
    // Hashing bits is stricter than comparing values: 0.0 and -0.0 give different hashes.
    velmora::bench::Fingerprint f;
    f.add(std::span<const double>(v.data(), v.size()));
    return f.value();
}

int timeLoess(int segments)
{
    // The trace holds 100 segments, so `segments` may be at most 100; the last, number 99, covers
    // samples 990000 to 999999.
    constexpr size_t n = 1000000, seg = 10000;
    NumArray x(n);
    for (size_t i = 0; i < n; ++i) x[i] = double(i) * 1e-5;
    const NumArray y = makeTrace(n, 1);
    const Record kwargs{{"fraction", 0.2}, {"scale", 3.0}, {"use_original", false}};
    auto one = [&](size_t start, size_t count, const char *label) {
        // Views into the shared arrays, without a copy. A segment keeps its place on the x axis:
        // segment 2 starts at sample 20000, where x is 0.2 and not 0.
        const std::span<const double> ys(y.data() + start, count), xs(x.data() + start, count);
        const auto t0 = std::chrono::steady_clock::now();
        const Result r = polynomial::loess(ys, XArg(xs), kwargs);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Counting and hashing come after the clock is read, so neither adds to the seconds shown.
        const size_t iterations = r.details.value("tol_history").toArray().size();
        std::printf("%-22s %8.3f s  (%zu iterations)  bits %016llx\n", label, s, iterations, bitHash(r.baseline));
        std::fflush(stdout);
    };
    one(0, n, "loess, 10^6 samples");
    for (int k = 0; k < segments; ++k) {
        // The array needs a name of its own because `one` receives only a pointer into it.
        const QByteArray label = QStringLiteral("loess, segment %1").arg(k).toUtf8();
        one(size_t(k) * seg, seg, label.constData());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The child mode that compareWithScipy starts: sample count, seed and number of fits, hence
    // exactly five arguments.
    if (argc == 5 && std::strcmp(argv[1], "--one") == 0)
        return runOne(size_t(std::strtoull(argv[2], nullptr, 10)), unsigned(std::strtoul(argv[3], nullptr, 10)),
                      std::atoi(argv[4]));
    if (argc > 1 && std::strcmp(argv[1], "--scipy") == 0)
        return compareWithScipy(argv[0], argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "--loess") == 0)
        return timeLoess(argc > 2 ? std::atoi(argv[2]) : 5);
    // The cap is set before any fit runs. Dropping the option then puts the sample count back at
    // argv[1]: "--sse2 100000 asls" is read below as "100000 asls".
    if (argc > 1 && std::strcmp(argv[1], "--sse2") == 0) {
        baseline::detail::setMaxIsa(baseline::detail::Isa::Sse2);
        --argc;
        ++argv;
    }
    // The first argument is read as the count, so method names can be given only after one.
    const size_t n = argc > 1 ? size_t(std::strtoull(argv[1], nullptr, 10)) : 1000000;
    NumArray x(n);
    for (size_t i = 0; i < n; ++i) x[i] = double(i) * 1e-5;
    const NumArray y = makeTrace(n, 1);
    struct Case { const char *name; Function f; Record kwargs; };
    const Case cases[] = {
        {"asls", whittaker::asls, {{"lam", 1e9}, {"p", 0.01}}},
        {"iasls", whittaker::iasls, {{"lam", 1e9}}},
        {"airpls", whittaker::airpls, {{"lam", 1e9}}},
        {"arpls", whittaker::arpls, {{"lam", 1e9}}},
        {"drpls", whittaker::drpls, {{"lam", 1e9}}},
        {"iarpls", whittaker::iarpls, {{"lam", 1e9}}},
        {"aspls", whittaker::aspls, {{"lam", 1e9}}},
        {"psalsa", whittaker::psalsa, {{"lam", 1e9}}},
        {"derpsalsa", whittaker::derpsalsa, {{"lam", 1e9}}},
        {"pspline_asls", spline::pspline_asls, {{"lam", 1e3}}},
        {"rolling_ball", morphological::rolling_ball, {{"half_window", 2000}}},
        {"snip", smooth::snip, {{"max_half_window", 200}}},
    };
    std::printf("%zu samples, weighting passes %s\n", n,
                baseline::detail::activeIsa() == baseline::detail::Isa::Avx2 ? "AVX2" : "SSE2");
    for (const Case &c : cases) {
        // With no names after the count every case runs; otherwise only exact matches do, and an
        // unknown name selects nothing.
        bool wanted = argc <= 2;
        for (int a = 2; a < argc; ++a) wanted = wanted || std::strcmp(argv[a], c.name) == 0;
        if (!wanted) continue;
        const auto t0 = std::chrono::steady_clock::now();
        const Result r = c.f(y, XArg(x), c.kwargs);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const Value history = r.details.value("tol_history");
        // A method that reports no tol_history shows 0 iterations, which means no count is
        // available and not that no work was done.
        const size_t iterations = history.isArray() ? history.toArray().size() : 0;
        std::printf("%-14s %8.3f s  (%zu iterations)\n", c.name, s, iterations);
    }
    return 0;
}
