// Two-state ADEPT fits of many event windows against lmfit fitting the same windows
// in the same run.
//
// For each kind of window (RC edges of 1 to 5 samples; sharp edges without an RC
// constant; short events of 20 to 60 samples with RC edges) makes `events` synthetic
// windows of 500 samples (open level 80..220, depth 20..80, edges at fractional
// samples, noise of 0.5 to 4), fits them with adepttwostate::fit_adept2 on one thread
// and on 8 (best of three each), writes them to a temporary file, and has Debian's
// python3 fit the first `python events` of them with lmfit exactly as the fit does
// (the same model, parameters, tolerances and evaluation limit), one after the other.
// Three rounds per kind pair a timing of ours on one thread with a python3 run over the
// same windows right after it; prints the fits per second, the best and median of the
// paired ratios lmfit time / Velmora time per fit, the load average, how closely the
// two agree, and a fingerprint of our fitted values (which a change of speed keeps).
//     bench_adeptfits [events=10000] [python events=300]
#include "velmora/apps/signalExtraction/adepttwostate.h"

#include "dsp/parallel.h"

#include "../benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace velmora;

namespace {

constexpr int kSamples = 500;
constexpr double kDt = 1e-5;

struct Window {
    std::vector<double> x;
    double i0, estart, eend, deltaI;
};

class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : x_(seed) {}
    double uniform()
    {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(x_ >> 11) * (1.0 / 9007199254740992.0);
    }
    double noise() { return ((uniform() + uniform() + uniform()) - 1.5) * 2.0; }

private:
    std::uint64_t x_;
};

enum class Kind { RcEdges, SharpEdges, ShortEvents };

std::vector<Window> makeWindows(int count, Kind kind)
{
    std::vector<Window> ws(static_cast<std::size_t>(count));
    Lcg g(12345);
    std::vector<double> t(kSamples);
    for (int i = 0; i < kSamples; ++i)
        t[i] = i * kDt;
    for (Window &w : ws) {
        const double b = 80 + 140 * g.uniform(), a = 20 + 60 * g.uniform();
        const double mu1 = 100 + g.uniform();
        const double mu2 = kind == Kind::ShortEvents ? mu1 + 20 + 40 * g.uniform() : 250 + 150 * g.uniform();
        const double rc = kind == Kind::SharpEdges ? 1e-3 : 1.0;   // a thousandth of a sample: no RC edge
        const double tau1 = kDt * rc * (1 + 4 * g.uniform()), tau2 = kDt * rc * (1 + 4 * g.uniform());
        const double amp = 0.5 + 3.5 * g.uniform();
        w.x = adepttwostate::stepReplyFunc(t, tau1, tau2, mu1 * kDt, mu2 * kDt, a, b);
        for (double &v : w.x)
            v += amp * g.noise();
        double base = 0, inner = 0;
        for (int i = 0; i < 100; ++i)
            base += w.x[i];
        const int innerEnd = std::max(int(mu2) - 5, 110);
        for (int i = 105; i < innerEnd; ++i)
            inner += w.x[i];
        w.i0 = base / 100;
        w.deltaI = w.i0 - inner / (innerEnd - 105);
        w.estart = 100;
        w.eend = kSamples - 100 - std::floor(mu2);
    }
    return ws;
}

double seconds(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char *kPython = R"(
import sys, time
import numpy as np
from lmfit import Minimizer, Parameters
path, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
raw = np.fromfile(path, dtype=np.float64).reshape(-1, 504)[:count]
dt = 1e-5
def heaviside(x):
    out = np.array(x, dtype=float, copy=True)
    out[x < 0] = 0.0; out[x == 0] = 0.5; out[x > 0] = 1.0
    return out
def step_reply(t, tau1, tau2, mu1, mu2, a, b):
    t1 = (np.exp((mu1 - t) / tau1) - 1) * heaviside(t - mu1)
    t2 = (1 - np.exp((mu2 - t) / tau2)) * heaviside(t - mu2)
    t1[np.isnan(t1)] = 0; t2[np.isnan(t2)] = 0
    return a * (t1 + t2) + b
def objfunc(params, t, data):
    v = params.valuesdict()
    return step_reply(t, v["tau1"], v["tau2"], v["mu1"], v["mu2"], v["a"], v["b"]) - data
np.seterr(invalid="ignore", over="ignore", under="ignore")
res = np.zeros((len(raw), 6))
t0 = time.perf_counter()
for k, row in enumerate(raw):
    data, (i0, estart, eend, deltaI) = row[:500], row[500:]
    edat = np.sign(np.mean(data)) * data
    n = len(edat)
    ts = np.array([i * dt for i in range(n)], dtype=np.float64)
    p = Parameters()
    p.add("mu1", value=estart * dt); p.add("mu2", value=(n - estart - eend) * dt)
    p.add("a", value=deltaI); p.add("b", value=i0)
    p.add("tau1", value=dt); p.add("tau2", value=dt)
    m = Minimizer(objfunc, p, fcn_args=(ts, edat), nan_policy="propagate")
    m.prepare_fit()
    r = m.leastsq(xtol=1e-7, ftol=1e-7, max_nfev=50000)
    res[k] = [r.params[x].value for x in ("mu1", "mu2", "a", "b", "tau1", "tau2")]
elapsed = time.perf_counter() - t0
res.tofile(out)
print(elapsed)
)";

// FNV-1a over the bits of every fitted value.
std::uint64_t fingerprint(const std::vector<adepttwostate::TwoStateFit> &fits)
{
    bench::Fingerprint h;
    for (const auto &f : fits)
        h.add(std::span<const double>(f.solver.params.values()));
    return h.value();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

int benchKind(Kind kind, const char *label, int events, int pyEvents)
{
    const double load = bench::loadAverage();
    const std::vector<Window> ws = makeWindows(events, kind);
    std::vector<adepttwostate::TwoStateFit> fits(ws.size());
    const auto fitRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            fits[k] = adepttwostate::fit_adept2(ws[k].x, kDt, ws[k].i0, ws[k].estart, ws[k].eend, ws[k].deltaI, 0.0);
    };

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("windows.f64")), out = dir.filePath(QStringLiteral("fits.f64"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const Window &w : ws) {
            f.write(reinterpret_cast<const char *>(w.x.data()), qint64(w.x.size() * sizeof(double)));
            const double extra[4] = {w.i0, w.estart, w.eend, w.deltaI};
            f.write(reinterpret_cast<const char *>(extra), sizeof extra);
        }
    }
    // Rounds: ours on one thread over the python windows, then lmfit over the same.
    const std::size_t paired = std::size_t(pyEvents);
    std::vector<double> ratios, ours, theirs;
    for (int round = 0; round < 3; ++round) {
        double one = 1e300;
        {
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
            for (int rep = 0; rep < 3; ++rep)
                one = std::min(one, seconds([&] { fitRange(0, paired); }) / double(paired));
        }
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), in,
                                                       QString::number(pyEvents), out});
        if (!py.waitForFinished(-1) || py.exitCode() != 0) {
            std::fprintf(stderr, "python3 failed: %s\n", py.readAllStandardError().constData());
            return 1;
        }
        const double pyPerFit = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble() / pyEvents;
        ours.push_back(one);
        theirs.push_back(pyPerFit);
        ratios.push_back(pyPerFit / one);
    }
    double all = 1e300;
    {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
        for (int rep = 0; rep < 3; ++rep)
            all = std::min(all, seconds([&] { dsp::parallelFor(ws.size(), 16, fitRange); }) / double(ws.size()));
    }
    long evals = 0;
    for (const auto &f : fits)
        evals += f.solver.nfev;
    std::printf("%s: %d windows of %d samples (%.0f residual evaluations per fit), load %.1f\n", label, events,
                kSamples, double(evals) / double(events), load);
    std::printf("  Velmora, 1 thread      : %8.3f ms per fit  (%9.0f fits/s), median of 3 rounds\n",
                median(ours) * 1e3, 1.0 / median(ours));
    std::printf("  Velmora, 8 threads     : %8.4f ms per fit  (%9.0f fits/s)\n", all * 1e3, 1.0 / all);
    std::printf("  lmfit (Debian python3) : %8.3f ms per fit  (%9.0f fits/s), %d windows, median of 3 rounds\n",
                median(theirs) * 1e3, 1.0 / median(theirs), pyEvents);
    std::printf("  ratio lmfit / Velmora  : best %.1f x, median %.1f x on 1 thread (paired rounds); %.1f x on 8 "
                "threads\n",
                *std::max_element(ratios.begin(), ratios.end()), median(ratios), median(theirs) / all);

    QFile r(out);
    if (!r.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = r.readAll();
    const double *py6 = reinterpret_cast<const double *>(bytes.constData());
    int agree = 0;
    double worst = 0;
    for (int k = 0; k < pyEvents; ++k) {
        const std::vector<double> v = fits[std::size_t(k)].solver.params.values();
        const double dOpen = std::abs(v[3] - py6[6 * k + 3]) / std::abs(py6[6 * k + 3]);
        const double dEdges = std::max(std::abs(v[0] - py6[6 * k]), std::abs(v[1] - py6[6 * k + 1])) / kDt;
        worst = std::max(worst, dOpen);
        agree += dOpen < 1e-3 && dEdges < 0.05;
    }
    std::printf("  agreement              : %d of %d fits within 0.1%% of lmfit's open level and 0.05 samples of "
                "its edges (largest open-level difference %.2g)\n",
                agree, pyEvents, worst);
    std::printf("  fingerprint of our fits: %016llx\n", (unsigned long long)fingerprint(fits));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int pyEvents = std::min(events, argc > 2 ? std::atoi(argv[2]) : 300);
    const std::pair<Kind, const char *> kinds[] = {{Kind::RcEdges, "RC edges of 1 to 5 samples"},
                                                   {Kind::SharpEdges, "sharp edges, no RC constant"},
                                                   {Kind::ShortEvents, "short events of 20 to 60 samples"}};
    for (const auto &[kind, label] : kinds)
        if (int rc = benchKind(kind, label, events, pyEvents))
            return rc;
    return 0;
}
