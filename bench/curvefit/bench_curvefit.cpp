// Curve fits against lmfit in the same run.
//
// Two problems, each at several sizes, fitted here with fit() and by Debian's python3
// with lmfit 1.1 on the same data (the same formula, the same start values, the same
// method and evaluation limit): a 5-parameter Gaussian on a sloping line, and the sum
// of two Gaussians (6 parameters and their derived widths and heights). Each size runs
// `rounds` paired rounds (3 unless VELMORA_BENCH_ROUNDS says otherwise): the best of
// three fits here, then the best of three in lmfit, with the load before the round.
// Prints per round its number, the load, the times, the ratio lmfit time / Velmora time,
// how much of the fit went to the model's evaluations, how closely the best values
// agree, and the peak resident memory of each process; per size the best and median of
// the paired ratios and the ratio the fit would reach if its evaluations cost nothing
// (lmfit time / the rest of the fit): the solver's own work bounds what faster
// evaluations can give.
//     bench_curvefit [method=least_squares]
#include "../benchsupport.h"
#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"
#include "velmora/apps/curveFitting/funcmodel/vlmfitmodel.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <atomic>
#include <cstdint>
#include <thread>

#include <x86intrin.h>

using namespace velmora;
using namespace velmora::curvefit;

namespace {

struct Problem {
    const char *name;
    std::vector<long> sizes;
};

// x on [-5, 5], y = the model at known parameters + 0.02 sin(12.3 i).
void data(bool sum, long n, std::vector<double> &x, std::vector<double> &y)
{
    x.resize(size_t(n));
    y.resize(size_t(n));
    for (long i = 0; i < n; ++i) {
        const double t = -5 + 10.0 * double(i) / double(n - 1);
        x[size_t(i)] = t;
        const double g1 = 3.0 / (0.8 * std::sqrt(2 * M_PI)) * std::exp(-(t - 0.5) * (t - 0.5) / (2 * 0.8 * 0.8));
        const double other = sum ? 1.0 / (0.4 * std::sqrt(2 * M_PI)) * std::exp(-(t + 2) * (t + 2) / (2 * 0.4 * 0.4))
                                 : 0.05 * t + 0.2;
        y[size_t(i)] = g1 + other + 0.02 * std::sin(12.3 * double(i));
    }
}

ModelPtr model(bool sum)
{
    ModelArgs a;
    a.prefix = QStringLiteral("g1_");
    const ModelPtr g1 = modelFactory(QStringLiteral("Gaussian"))(a);
    a.prefix = sum ? QStringLiteral("g2_") : QStringLiteral("l_");
    return g1 + modelFactory(sum ? QStringLiteral("Gaussian") : QStringLiteral("Linear"))(a);
}

Parameters start(const ModelPtr &m, bool sum)
{
    Parameters p = m->make_params();
    p[QStringLiteral("g1_amplitude")].setValue(2.5);
    p[QStringLiteral("g1_center")].setValue(0.3);
    p[QStringLiteral("g1_sigma")].setValue(1.0);
    if (sum) {
        p[QStringLiteral("g2_amplitude")].setValue(0.8);
        p[QStringLiteral("g2_center")].setValue(-1.8);
        p[QStringLiteral("g2_sigma")].setValue(0.5);
    } else {
        p[QStringLiteral("l_slope")].setValue(0.0);
        p[QStringLiteral("l_intercept")].setValue(0.1);
    }
    p.update_constraints();
    return p;
}

const char *kPython = R"PY(
import sys, time, resource, numpy as np, lmfit
from lmfit.models import GaussianModel, LinearModel
summ, n, method = sys.argv[1] == "sum", int(sys.argv[2]), sys.argv[3]
i = np.arange(n)
x = -5 + 10.0 * i / (n - 1)
g1 = 3.0 / (0.8 * np.sqrt(2 * np.pi)) * np.exp(-(x - 0.5)**2 / (2 * 0.8**2))
other = (1.0 / (0.4 * np.sqrt(2 * np.pi)) * np.exp(-(x + 2)**2 / (2 * 0.4**2))) if summ else 0.05 * x + 0.2
y = g1 + other + 0.02 * np.sin(12.3 * i)
m = GaussianModel(prefix="g1_", nan_policy="propagate") + (GaussianModel(prefix="g2_", nan_policy="propagate") if summ else LinearModel(prefix="l_", nan_policy="propagate"))
p = m.make_params()
p["g1_amplitude"].set(value=2.5); p["g1_center"].set(value=0.3); p["g1_sigma"].set(value=1.0)
if summ:
    p["g2_amplitude"].set(value=0.8); p["g2_center"].set(value=-1.8); p["g2_sigma"].set(value=0.5)
else:
    p["l_slope"].set(value=0.0); p["l_intercept"].set(value=0.1)
best = 1e30
for _ in range(3):
    t = time.perf_counter()
    r = m.fit(y, p, x=x, method=method, max_nfev=50000)
    best = min(best, time.perf_counter() - t)
print(best, r.params["g1_center"].value, r.params["g1_sigma"].value, r.nfev,
      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0)
)PY";

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A model that passes every evaluation on to another and adds up the wall time during
// which at least one evaluation runs (evaluations may run side by side).
class TimedModel : public Model {
public:
    explicit TimedModel(ModelPtr inner)
        : Model(inner->name(), inner->prefix(), inner->nanPolicy()), inner_(std::move(inner)) {}
    QStringList param_names() const override { return inner_->param_names(); }
    void eval(const Parameters &params, std::span<const double> x, std::span<double> out) const override
    {
        timed([&] { inner_->eval(params, x, out); });
    }
    void evalRemembering(const Parameters &params, std::span<const double> x, std::span<double> out,
                         EvalMemo *memo) const override
    {
        timed([&] { inner_->evalRemembering(params, x, out, memo); });
    }
    void evalResidual(const Parameters &params, std::span<const double> x, const double *data, std::span<double> out,
                      EvalMemo *memo) const override
    {
        timed([&] { inner_->evalResidual(params, x, data, out, memo); });
    }
    Parameters make_params() const override { return inner_->make_params(); }
    QString reprstring(bool longForm) const override { return inner_->reprstring(longForm); }
    bool plansDifferences() const override { return inner_->plansDifferences(); }
    // A column's rows, timed as the evaluations are.
    std::unique_ptr<ColumnRows> planDifference(const Parameters &params, std::span<const double> x, const double *data,
                                               const double *f0, double s, EvalMemo *memo) const override
    {
        std::unique_ptr<ColumnRows> inner = inner_->planDifference(params, x, data, f0, s, memo);
        if (!inner) return nullptr;
        class Timed final : public ColumnRows {
        public:
            Timed(std::unique_ptr<ColumnRows> rows, const TimedModel *model) : rows_(std::move(rows)), model_(model) {}
            void run(std::size_t begin, std::size_t end, double *out) const override
            {
                model_->timed([&] { rows_->run(begin, end, out); });
            }

        private:
            std::unique_ptr<ColumnRows> rows_;
            const TimedModel *model_;
        };
        return std::make_unique<Timed>(std::move(inner), this);
    }
    // The busy time so far, and back to zero.
    double take() const
    {
        const std::uint64_t t = busy_.exchange(0, std::memory_order_relaxed);
        return double(t) * secondsPerTick();
    }

private:
    // Time-stamp counter ticks: a few cycles to read, where a clock's read and a lock
    // each took as long as the shortest evaluations timed here (the rows of one of a
    // Jacobian's columns, a block at a time).
    static std::uint64_t ticks() { return __rdtsc(); }
    static double secondsPerTick()
    {
        static const double s = [] {
            const double t0 = now();
            const std::uint64_t c0 = ticks();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return (now() - t0) / double(ticks() - c0);
        }();
        return s;
    }
    template <class F> void timed(F &&evaluate) const
    {
        if (inflight_.fetch_add(1, std::memory_order_relaxed) == 0) since_.store(ticks(), std::memory_order_relaxed);
        evaluate();
        if (inflight_.fetch_sub(1, std::memory_order_relaxed) == 1)
            busy_.fetch_add(ticks() - since_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

    ModelPtr inner_;
    mutable std::atomic<int> inflight_{0};
    mutable std::atomic<std::uint64_t> since_{0}, busy_{0};
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString method = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("least_squares");
    const int rounds = std::getenv("VELMORA_BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("VELMORA_BENCH_ROUNDS"))) : 3;
    const Problem problems[] = {{"5 parameters: Gaussian + line", {1000, 10000, 100000}},
                                {"sum of two Gaussians", {10000, 100000, 1000000}}};
    std::printf("method %s; times are the best of three fits; %d paired rounds\n", qPrintable(method), rounds);
    for (int k = 0; k < 2; ++k) {
        const bool sum = k == 1;
        std::printf("\n%s\n%9s %5s %5s %12s %8s %12s %8s %13s %9s %11s %11s\n", problems[k].name, "points", "round", "load",
                    "velmora", "evals", "lmfit", "ratio", "center diff", "nfev", "peak MiB", "lmfit MiB");
        for (long n : problems[k].sizes) {
            if (const char *only = std::getenv("VELMORA_BENCH_N"); only && std::atol(only) != n) continue;
            std::vector<double> x, y;
            data(sum, n, x, y);
            const auto timed = std::make_shared<TimedModel>(model(sum));
            const ModelPtr m = timed;
            const Parameters p = start(m, sum);
            FitOptions o;
            o.method = method;
            o.max_nfev = 50000;
            std::vector<double> ratios, bounds;
            for (int round = 0; round < rounds; ++round) {
                const double load = bench::loadAverage();
                double best = 1e30, bestEvals = 0;
                ModelResult r;
                for (int rep = 0; rep < 3; ++rep) {
                    timed->take();
                    const double t0 = now();
                    r = fit(m, y, p, x, o);
                    const double t = now() - t0, evals = timed->take();
                    if (t < best) {
                        best = t;
                        bestEvals = evals;
                    }
                }
                if (std::getenv("VELMORA_BENCH_NOPY")) {
                    // The fit's best values, errors and evaluations, which a change of
                    // speed must leave as they are.
                    bench::Fingerprint fp;
                    for (const Parameter &q : r.params.items()) {
                        fp.add(q.value);
                        fp.add(q.stderror.value_or(-1.0));
                    }
                    fp.add(std::uint64_t(r.nfev));
                    std::printf("%9ld %5d %5.1f %10.2f ms %7.0f%%  fit %016llx, peak %.1f MiB\n", n, round + 1, load, best * 1e3,
                                100 * bestEvals / best, (unsigned long long)fp.value(), peakMiB());
                    continue;
                }
                QProcess py;
                py.start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"), QString::fromLatin1(kPython), sum ? QStringLiteral("sum") : QStringLiteral("line"),
                          QString::number(n), method});
                py.waitForFinished(-1);
                const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (out.size() < 5) {
                    std::printf("%9ld python failed: %s\n", n, py.readAllStandardError().constData());
                    break;
                }
                const double pyTime = out[0].toDouble();
                const double diff = std::abs(r.params.value(QStringLiteral("g1_center")) / out[1].toDouble() - 1);
                ratios.push_back(pyTime / best);
                bounds.push_back(pyTime / (best - bestEvals));
                std::printf("%9ld %5d %5.1f %10.2f ms %7.0f%% %10.2f ms %7.1fx %13.2e %4ld/%-4s %11.1f %11.1f\n", n, round + 1, load,
                            best * 1e3, 100 * bestEvals / best, pyTime * 1e3, pyTime / best, diff, r.nfev,
                            qPrintable(out[3]), peakMiB(), out[4].trimmed().toDouble());
            }
            if (!ratios.empty())
                std::printf("%9ld paired ratio best %.1fx, median %.1fx; with evaluations free at most %.1fx (median)\n",
                            n, *std::max_element(ratios.begin(), ratios.end()), median(ratios), median(bounds));
        }
    }
    return 0;
}
