/*
 * Runs the one-channel denoiser on a made-up trace whose noise-free version is known and checks
 * that the error against it shrinks. noisyTrace() supplies the samples and options() a set of
 * settings that is accepted; the refusal test departs from those settings one case at a time. A
 * recording has to be marked as filtered before the denoiser takes it.
 */
#include "velmora/apps/signalfrequency/ephys_nlm.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velmora {
namespace {

// Noisy two-level trace with rare pulses.
std::vector<double> noisyTrace(std::size_t n, std::vector<double> *clean)
{
    std::mt19937 gen(11);
    std::normal_distribution<double> g(0.0, 0.25);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The level alternates between 0 and -1 in stretches of 1500 samples. A pulse of 15
        // samples begins at sample 1200 of each 2500, so 12000 samples hold five.
        double v = (i / 1500) % 2 ? -1.0 : 0.0;
        if (i % 2500 >= 1200 && i % 2500 < 1215)
            v += 2.5;
        // clean receives the value before noise is added; a null pointer leaves it out.
        if (clean)
            clean->push_back(v);
        x[i] = v + g(gen);
    }
    return x;
}

ephys_nlm_v1_opts options()
{
    // The values the channel's denoise passes, with the dialog's numbers.
    ephys_nlm_v1_opts o;
    o.multi_neighborhood = false;
    o.block_size_sec = 1.0;
    o.clip_size = 20;
    o.sigma = QStringLiteral("auto");
    o.sigma_scale_factor = 1;
    o.whitening = QStringLiteral("auto");
    o.whitening_pctvar = 90;
    o.denom_threshold = 30;
    return o;
}

TEST(EphysNlm, DenoisesOneChannelAndKeepsTheInput)
{
    std::vector<double> clean;
    const std::vector<double> x = noisyTrace(12000, &clean);
    const std::vector<double> copy = x;
    NumpyRecordingExtractor rec(std::span<const double>(x), 1, 5000.0, {{1.0, 0.0}});
    rec.is_filtered = true;
    const auto [denoised, info] = ephys_nlm_v1(rec, options(), QStringLiteral("cuda"), 1);
    EXPECT_EQ(x, copy);
    const std::vector<double> y = denoised.get_traces();
    ASSERT_EQ(y.size(), x.size());
    EXPECT_EQ(denoised.get_num_channels(), 1);
    EXPECT_DOUBLE_EQ(denoised.get_sampling_frequency(), 5000.0);
    // Squared error against the clean trace before and after. Passing the input through unchanged
    // would give e1 = e0 and fail the limit of 0.4.
    double e0 = 0.0, e1 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e0 += (x[i] - clean[i]) * (x[i] - clean[i]);
        e1 += (y[i] - clean[i]) * (y[i] - clean[i]);
    }
    EXPECT_LT(e1, 0.4 * e0);
    EXPECT_EQ(info.at("blocks").toInt(), 3);   // 12000 samples: two blocks of 5000 and the rest
    EXPECT_GT(info.at("clips").toInt(), 0);
    EXPECT_TRUE(info.contains("elapsed_sec"));
}

TEST(EphysNlm, RefusesWhatItCannotRun)
{
    const std::vector<double> x = noisyTrace(3000, nullptr);
    NumpyRecordingExtractor rec(std::span<const double>(x), 1, 5000.0);
    EXPECT_THROW(ephys_nlm_v1(rec, options()), ValueError);   // not marked filtered
    rec.is_filtered = true;
    EXPECT_THROW(ephys_nlm_v1(rec, options(), QStringLiteral("tpu")), ValueError);
    // The options are built anew before a case, so an earlier bad setting cannot be what throws.
    ephys_nlm_v1_opts o = options();
    o.multi_neighborhood = true;
    EXPECT_THROW(ephys_nlm_v1(rec, o), NotImplementedError);
    o = options();
    o.sigma = QStringLiteral("large");
    EXPECT_THROW(ephys_nlm_v1(rec, o), ValueError);
    o = options();
    o.whitening = true;
    EXPECT_THROW(ephys_nlm_v1(rec, o), ValueError);
    o = options();
    o.block_size_sec = 0;
    EXPECT_THROW(ephys_nlm_v1(rec, o), ValueError);
    o = options();
    o.whitening = false;
    o.sigma = 2.0;
    // The accepted counterpart: whitening off and a numeric sigma. The 3000 samples are fewer than
    // one block of 5000 and still come back in full.
    EXPECT_EQ(ephys_nlm_v1(rec, o).first.get_num_frames(), 3000u);
    // Five samples cannot be shared out evenly between two channels.
    EXPECT_THROW(NumpyRecordingExtractor(std::vector<double>(5, 0.0), 2, 100.0), ValueError);
}

} // namespace
} // namespace velmora
