#pragma once
// Non-local-means denoising of electrophysiology recordings: the options record
// `ephys_nlm_v1_opts`, the recording it works on, and `ephys_nlm_v1`, which returns
// the denoised recording with a record of run-time figures. The method itself is
// the signal kit's (dsp/nlmeans.h): clips of `clip_size` samples within blocks of
// `block_size_sec` seconds, compared on noise-whitened features, averaged by
// similarity and overlap-added.
#include "core/record.h"

#include <QString>

#include <array>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace velmora {

// Samples of one or more channels (channels by samples, row-major) with their
// sampling rate and channel positions, in the manner of spikeextractors' recording
// of a NumPy array. Built on a view, it reads the caller's samples without copying
// them (the caller keeps them alive and unchanged meanwhile); built on a vector, it
// owns them.
class NumpyRecordingExtractor {
public:
    NumpyRecordingExtractor(std::span<const double> timeseries, int channels, double sampling_frequency,
                            std::vector<std::array<double, 2>> geom = {});
    NumpyRecordingExtractor(std::vector<double> timeseries, int channels, double sampling_frequency,
                            std::vector<std::array<double, 2>> geom = {});

    int get_num_channels() const { return channels_; }
    std::size_t get_num_frames() const { return channels_ ? data_.size() / std::size_t(channels_) : 0; }
    double get_sampling_frequency() const { return fs_; }
    const std::vector<std::array<double, 2>> &get_channel_locations() const { return geom_; }
    // A copy of the traces, channels by samples (row-major).
    std::vector<double> get_traces() const { return {data_.begin(), data_.end()}; }
    // The traces without copying.
    std::span<const double> traces() const { return data_; }

    bool is_filtered = false;

private:
    void check() const;
    std::shared_ptr<const std::vector<double>> owned_;
    std::span<const double> data_;
    int channels_;
    double fs_;
    std::vector<std::array<double, 2>> geom_;
};

struct ephys_nlm_v1_opts {
    bool multi_neighborhood = false;       // neighbourhoods by channel position: not available
    double block_size_sec = 30.0;          // seconds per block
    int clip_size = 30;                    // samples per clip
    Value sigma = QStringLiteral("auto");  // "auto" or a positive number (noise units)
    double sigma_scale_factor = 1.0;
    Value whitening = QStringLiteral("auto");   // "auto", or false/none for no whitening
    double whitening_pctvar = 90.0;        // percent of the noise variance kept
    double denom_threshold = 30.0;         // weight sum below which a clip is compared with its whole block
};

// Denoises the recording. device "cpu" or "cuda" (both run on the processor's
// threads; there is no GPU code); verbose 1 logs a line at start and end. The input
// recording must be marked filtered. Returns the denoised recording (owning its
// samples, same shape and rate) and a record with "blocks", "clips", "rare_clips",
// "whitening_dims", "sigma", "device" and "elapsed_sec". ValueError for bad options,
// NotImplementedError for multi_neighborhood.
std::pair<NumpyRecordingExtractor, Record> ephys_nlm_v1(const NumpyRecordingExtractor &recording,
                                                        const ephys_nlm_v1_opts &opts,
                                                        const QString &device = QStringLiteral("cpu"),
                                                        int verbose = 0);

} // namespace velmora
