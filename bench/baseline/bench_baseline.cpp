// Times the Whittaker-family fits on a 10^6-sample trace (goal: well under a second
// each) and a few other methods for comparison. Run by hand:
//   bench_baseline [--sse2] [samples [method...]]
// --sse2: the weighting passes two points at a time even where AVX2 is available.
#include "baseline/baseline.h"
#include "baseline/weigh.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace velmora;
using namespace velmora::baseline;

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--sse2") == 0) {
        baseline::detail::setMaxIsa(baseline::detail::Isa::Sse2);
        --argc;
        ++argv;
    }
    const size_t n = argc > 1 ? size_t(std::strtoull(argv[1], nullptr, 10)) : 1000000;
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 0.05);
    NumArray x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        x[i] = double(i) * 1e-5;
        double v = 1.0 + 3.0 * std::exp(-3.0 * t) + noise(rng);
        // an event every 20000 samples
        const double d = double(i % 20000) - 10000.0;
        v += 2.0 * std::exp(-0.5 * d * d / (300.0 * 300.0));
        y[i] = v;
    }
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
        bool wanted = argc <= 2;
        for (int a = 2; a < argc; ++a) wanted = wanted || std::strcmp(argv[a], c.name) == 0;
        if (!wanted) continue;
        const auto t0 = std::chrono::steady_clock::now();
        const Result r = c.f(y, XArg(x), c.kwargs);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const Value history = r.details.value("tol_history");
        const size_t iterations = history.isArray() ? history.toArray().size() : 0;
        std::printf("%-14s %8.3f s  (%zu iterations)\n", c.name, s, iterations);
    }
    return 0;
}
