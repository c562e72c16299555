/*
 * Checks nlmeans on a synthetic trace whose noiseless form is known. Fixture builds the clean and
 * noisy traces side by side, and rms measures the error before and after filtering. A second test
 * covers inputs returned unchanged, the row layout of two channels and the options refused with
 * ValueError.
 */
#include "dsp/nlmeans.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velmora::dsp {
namespace {

// The range is half open and must hold at least one sample, since the sum is divided by its
// length.
double rms(const std::vector<double> &a, const std::vector<double> &b, std::size_t from, std::size_t to)
{
    double s = 0.0;
    for (std::size_t i = from; i < to; ++i)
        s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s / double(to - from));
}

// A two-level trace with short rare pulses, plus Gaussian noise.
struct Fixture {
    std::vector<double> clean, noisy;
    explicit Fixture(std::size_t n, double noise = 0.3)
    {
        std::mt19937 gen(7);
        std::normal_distribution<double> g(0.0, noise);
        for (std::size_t i = 0; i < n; ++i) {
            // The level flips every 2000 samples, and a half-sine pulse of 20 samples starts at
            // 1500 in each 3000. Sample 1510 lies on level 0 and gets 3 sin(pi / 2), so the first
            // pulse peaks at 3.0.
            double v = (i / 2000) % 2 ? 1.0 : 0.0;
            if (i % 3000 >= 1500 && i % 3000 < 1520)
                v += 3.0 * std::sin(M_PI * double(i % 3000 - 1500) / 20.0);
            clean.push_back(v);
            noisy.push_back(v + g(gen));
        }
    }
};

TEST(NonLocalMeans, ReducesNoiseAndKeepsRareEvents)
{
    const Fixture f(20000);
    NlmOptions o;
    o.block_size = 10000;
    o.clip_size = 20;
    o.reference_clips = 300;
    NlmInfo info;
    const std::vector<double> y = nlmeans(f.noisy, 1, o, &info);
    ASSERT_EQ(y.size(), f.noisy.size());
    EXPECT_EQ(info.blocks, 2u);
    EXPECT_GT(info.rare_clips, 0u);
    EXPECT_GT(info.feature_dims, 0u);
    const double before = rms(f.noisy, f.clean, 0, f.clean.size());
    const double after = rms(y, f.clean, 0, f.clean.size());
    EXPECT_LT(after, 0.6 * before);
    // The pulse at 1500..1520 keeps its height.
    double peak = 0.0;
    for (std::size_t i = 1500; i < 1520; ++i)
        peak = std::max(peak, y[i]);
    EXPECT_GT(peak, 2.0);
}

TEST(NonLocalMeans, LayoutEdgesAndOptions)
{
    NlmOptions o;
    o.clip_size = 30;
    // Shorter than a clip, or flat: unchanged.
    const std::vector<double> shortTrace{1.0, 2.0, 3.0};
    EXPECT_EQ(nlmeans(shortTrace, 1, o), shortTrace);
    const std::vector<double> flat(500, 2.0);
    EXPECT_EQ(nlmeans(flat, 1, o), flat);
    // Two channels keep their rows.
    Fixture f(3000);
    std::vector<double> two = f.noisy;
    for (double v : f.noisy)
        two.push_back(-v);
    o.whitening = false;
    const std::vector<double> y = nlmeans(two, 2, o);
    ASSERT_EQ(y.size(), two.size());
    // Rows are stored one after the other, so 3000 + i is the same instant in the negated channel.
    for (std::size_t i = 0; i < 3000; i += 311)
        EXPECT_NEAR(y[i], -y[3000 + i], 1e-9);
    EXPECT_THROW(nlmeans(std::vector<double>(5, 0.0), 2, o), ValueError);
    NlmOptions bad;
    bad.whitening_pctvar = 0.0;
    EXPECT_THROW(nlmeans(f.noisy, 1, bad), ValueError);
    // Start from the defaults again, so that the next refusal comes from one bad setting alone.
    bad = NlmOptions();
    bad.sigma = -1.0;
    EXPECT_THROW(nlmeans(f.noisy, 1, bad), ValueError);
    bad = NlmOptions();
    bad.clip_size = 0;
    EXPECT_THROW(nlmeans(f.noisy, 1, bad), ValueError);
    // The trace has only 3000 samples, yet this clip is refused rather than answered with the
    // unchanged trace.
    bad.clip_size = 5000;   // a clip covariance of 5000 x 5000 is refused
    EXPECT_THROW(nlmeans(f.noisy, 1, bad), ValueError);
}

} // namespace
} // namespace velmora::dsp
