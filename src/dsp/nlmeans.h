#pragma once
// Non-local-means denoising of (multi-channel) sampled traces. The trace is cut into
// blocks; within a block every clip (a short window of clip_size samples over all
// channels, taken every half clip) is replaced by the average of all clips of the
// block weighted by their similarity, exp(-|f_i - f_j|^2 / (2 K s^2)), computed on
// whitened features f with s = sigma * sigma_scale_factor. The whitening is that of
// the noise, estimated from differences of non-overlapping clips (levels and events
// cancel there): the leading principal components holding `whitening_pctvar`
// percent of the noise variance, scaled to unit noise variance (K of them). Each clip is first compared with an
// evenly spread set of reference clips; a clip whose weight sum stays below
// `denom_threshold` (a rare shape, such as an event) is compared with every clip of
// its block. The denoised clips are overlap-added with a raised-sine taper.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace velmora::dsp {

struct NlmOptions {
    std::size_t block_size = 300000;          // samples per block (at least clip_size)
    std::size_t clip_size = 30;               // samples per clip
    std::optional<double> sigma;              // noise scale in whitened units; none: 1
    double sigma_scale_factor = 1.0;
    bool whitening = true;                    // false: features are the clips over their rms
    double whitening_pctvar = 90.0;           // percent of variance kept by the whitening
    double denom_threshold = 30.0;
    std::size_t reference_clips = 1000;       // references per block for the first comparison
};

struct NlmInfo {
    std::size_t blocks = 0;
    std::size_t clips = 0;
    std::size_t rare_clips = 0;               // clips compared with their whole block
    std::size_t feature_dims = 0;             // largest whitened dimension of a block
};

// x holds `channels` rows of equal length one after the other (channel-major). The
// result has the same layout and length. ValueError for bad options or a length
// that is not a multiple of the channel count. Traces shorter than one clip, and
// blocks without variance, come back unchanged.
std::vector<double> nlmeans(std::span<const double> x, std::size_t channels, const NlmOptions &opts,
                            NlmInfo *info = nullptr);

} // namespace velmora::dsp
