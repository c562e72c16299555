// Two-state ADEPT fits of many event windows against lmfit fitting the same windows
// in the same run.
//
// Makes `events` synthetic windows of 500 samples (open level 80..220, depth 20..80,
// RC constants of 1 to 5 samples, edges at fractional samples, noise of 0.5 to 4),
// fits them with adepttwostate::fit_adept2 on one thread and on every core (best of
// three each), writes them to a temporary file, and has Debian's python3 fit the first
// `python events` of them with lmfit exactly as the fit does (the same model,
// parameters, tolerances and evaluation limit), one after the other. Prints the fits
// per second, the ratio lmfit time / Velmora time per fit, and how closely the two
// agree.
//     bench_adeptfits [events=10000] [python events=events]
#include "velmora/apps/signalExtraction/adepttwostate.h"

#include "dsp/parallel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

std::vector<Window> makeWindows(int count)
{
    std::vector<Window> ws(static_cast<std::size_t>(count));
    Lcg g(12345);
    std::vector<double> t(kSamples);
    for (int i = 0; i < kSamples; ++i)
        t[i] = i * kDt;
    for (Window &w : ws) {
        const double b = 80 + 140 * g.uniform(), a = 20 + 60 * g.uniform();
        const double mu1 = 100 + g.uniform(), mu2 = 250 + 150 * g.uniform();
        const double tau1 = kDt * (1 + 4 * g.uniform()), tau2 = kDt * (1 + 4 * g.uniform());
        const double amp = 0.5 + 3.5 * g.uniform();
        w.x = adepttwostate::stepReplyFunc(t, tau1, tau2, mu1 * kDt, mu2 * kDt, a, b);
        for (double &v : w.x)
            v += amp * g.noise();
        double base = 0, inner = 0;
        for (int i = 0; i < 100; ++i)
            base += w.x[i];
        for (int i = 120; i < int(mu2) - 10; ++i)
            inner += w.x[i];
        w.i0 = base / 100;
        w.deltaI = w.i0 - inner / (int(mu2) - 130);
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

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int pyEvents = std::min(events, argc > 2 ? std::atoi(argv[2]) : events);
    const std::vector<Window> ws = makeWindows(events);
    std::vector<adepttwostate::TwoStateFit> fits(ws.size());
    const auto fitRange = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            fits[k] = adepttwostate::fit_adept2(ws[k].x, kDt, ws[k].i0, ws[k].estart, ws[k].eend, ws[k].deltaI, 0.0);
    };
    double one = 1e300, all = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        one = std::min(one, seconds([&] { fitRange(0, std::min<std::size_t>(ws.size(), 2000)); }) /
                                double(std::min<std::size_t>(ws.size(), 2000)));
        all = std::min(all, seconds([&] { dsp::parallelFor(ws.size(), 16, fitRange); }) / double(ws.size()));
    }
    long evals = 0;
    for (const auto &f : fits)
        evals += f.solver.nfev;
    std::printf("two-state ADEPT fits of %d windows of %d samples (%.0f residual evaluations per fit)\n", events,
                kSamples, double(evals) / double(events));
    std::printf("  Velmora, 1 thread      : %8.3f ms per fit  (%9.0f fits/s)\n", one * 1e3, 1.0 / one);
    std::printf("  Velmora, %2d threads    : %8.4f ms per fit  (%9.0f fits/s)\n", dsp::workerCount(), all * 1e3,
                1.0 / all);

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
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kPython), in,
                                                   QString::number(pyEvents), out});
    if (!py.waitForFinished(-1) || py.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const double pyPerFit = QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble() / pyEvents;
    std::printf("  lmfit (Debian python3) : %8.3f ms per fit  (%9.0f fits/s), %d windows\n", pyPerFit * 1e3,
                1.0 / pyPerFit, pyEvents);
    std::printf("  ratio lmfit / Velmora  : %.1f x on 1 thread, %.1f x on all threads\n", pyPerFit / one,
                pyPerFit / all);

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
    return 0;
}
