// Times the non-local-means denoiser on a noisy two-level trace with short pulses, with
// and without one NaN sample, for a few block sizes (samples). Prints seconds, the
// rare-clip count, the NaN count of the result and a fingerprint of its bits (FNV-1a),
// which must not change when only speed does. Run by hand:
//     bench_nlmeans [samples [clip_size [block...]]]
#include "dsp/nlmeans.h"

#include "../benchsupport.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace velmora::dsp;

namespace {

unsigned long long fingerprint(const std::vector<double> &v)
{
    velmora::bench::Fingerprint f;
    f.add(std::span<const double>(v));
    return f.value();
}

} // namespace

int main(int argc, char **argv)
{
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::size_t clip = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 30;
    std::vector<std::size_t> blocks;
    for (int a = 3; a < argc; ++a)
        blocks.push_back(std::strtoull(argv[a], nullptr, 10));
    if (blocks.empty())
        blocks = {100, 1000, 300000};
    std::mt19937 gen(7);
    std::normal_distribution<double> g(0.0, 0.3);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = (i / 2000) % 2 ? 1.0 : 0.0;
        if (i % 3000 >= 1500 && i % 3000 < 1520)
            v += 3.0 * std::sin(M_PI * double(i % 3000 - 1500) / 20.0);
        x[i] = v + g(gen);
    }
    std::printf("%zu samples, clip %zu\n", n, clip);
    std::printf("%10s %6s %10s %8s %8s %18s\n", "block", "NaN", "seconds", "rare", "NaN out", "fingerprint");
    for (std::size_t b : blocks) {
        for (const bool withNan : {false, true}) {
            std::vector<double> in = x;
            if (withNan)
                in[n / 2 + 7] = std::nan("");
            NlmOptions o;
            o.block_size = b;
            o.clip_size = clip;
            NlmInfo info;
            const auto t0 = std::chrono::steady_clock::now();
            const std::vector<double> y = nlmeans(in, 1, o, &info);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::size_t nans = 0;
            for (double v : y)
                nans += std::isnan(v) ? 1 : 0;
            std::printf("%10zu %6s %10.3f %8zu %8zu %18llx\n", b, withNan ? "one" : "none", s, info.rare_clips, nans,
                        fingerprint(y));
            std::fflush(stdout);
        }
    }
    return 0;
}
