/*
 * Turns a recording and its option record into a denoised recording plus a record of run figures.
 * Both ways of building a recording end in the same consistency check, so the denoiser can take
 * channel count, rate and sample layout as consistent. The denoiser refuses bad options first,
 * translates the rest into the signal kit's options, and makes one call over the whole trace. The
 * kit's output becomes a new recording that owns its samples, and the counts the kit reports go
 * into the record.
 */
#include "velmora/apps/signalfrequency/ephys_nlm.h"

#include "core/errors.h"
#include "core/logging.h"
#include "dsp/nlmeans.h"

#include <QElapsedTimer>

#include <cmath>

VELMORA_LOGGER("velmora.apps.signalfrequency.ephys_nlm")

namespace velmora {

NumpyRecordingExtractor::NumpyRecordingExtractor(std::span<const double> timeseries, int channels,
                                                 double sampling_frequency, std::vector<std::array<double, 2>> geom)
    : data_(timeseries), channels_(channels), fs_(sampling_frequency), geom_(std::move(geom))
{
    check();
}

// The samples sit behind a shared pointer so that copies of the recording share one buffer. The
// view copied along with it then stays valid; with a plain vector member, a copy's view would
// still point into the source object.
NumpyRecordingExtractor::NumpyRecordingExtractor(std::vector<double> timeseries, int channels,
                                                 double sampling_frequency, std::vector<std::array<double, 2>> geom)
    : owned_(std::make_shared<const std::vector<double>>(std::move(timeseries))), channels_(channels),
      fs_(sampling_frequency), geom_(std::move(geom))
{
    data_ = *owned_;
    check();
}

void NumpyRecordingExtractor::check() const
{
    // Tested first because the next test divides by the channel count. An empty recording passes
    // that one (0 samples leave no remainder) and has 0 frames; 10 samples on 3 channels are
    // refused.
    if (channels_ < 1)
        throw ValueError("a recording needs at least one channel");
    if (data_.size() % std::size_t(channels_) != 0)
        throw ValueError("the sample count is not a multiple of the channel count");
    // The negated comparison also catches NaN, for which every ordering test is false.
    if (!(fs_ > 0.0) || !std::isfinite(fs_))
        throw ValueError("sampling_frequency must be a positive number");
    // An empty geom means no positions were given and is accepted.
    if (!geom_.empty() && geom_.size() != std::size_t(channels_))
        throw ValueError("geom must give one position per channel");
}

std::pair<NumpyRecordingExtractor, Record> ephys_nlm_v1(const NumpyRecordingExtractor &recording,
                                                        const ephys_nlm_v1_opts &opts, const QString &device,
                                                        int verbose)
{
    if (device != QLatin1String("cpu") && device != QLatin1String("cuda"))
        throw ValueError(QStringLiteral("unknown device '%1'; expected 'cpu' or 'cuda'").arg(device));
    if (opts.multi_neighborhood)
        throw NotImplementedError("multi_neighborhood denoising is not available");
    if (!recording.is_filtered)
        throw ValueError("the recording must be filtered before denoising (is_filtered is false)");
    if (!(opts.block_size_sec > 0.0) || !std::isfinite(opts.block_size_sec))
        throw ValueError("block_size_sec must be a positive number");
    // Must come before the cast to an unsigned size below, where a negative length would wrap to a
    // huge one.
    if (opts.clip_size < 1)
        throw ValueError("clip_size must be at least 1");

    dsp::NlmOptions o;
    o.clip_size = std::size_t(opts.clip_size);
    const double blockSamples = std::round(opts.block_size_sec * recording.get_sampling_frequency());
    // The bound is tested while the value is still a double: converting one beyond the integer's
    // range is undefined. It also stops a product that overflowed to infinity.
    if (blockSamples > 1e12)
        throw ValueError("block_size_sec is too large");
    // A block holds at least one clip: 0.0005 s at 30000 Hz gives 15 samples, which a clip_size of
    // 30 raises to 30.
    o.block_size = std::max<std::size_t>(std::size_t(blockSamples), o.clip_size);
    // "auto" leaves o.sigma unset, while a number overrides it.
    if (opts.sigma.isText()) {
        if (opts.sigma.toString() != QLatin1String("auto"))
            throw ValueError(QStringLiteral("sigma must be 'auto' or a number, not '%1'").arg(opts.sigma.toString()));
    } else if (opts.sigma.isNumber()) {
        o.sigma = opts.sigma.toDouble();
    } else {
        throw TypeError(QStringLiteral("sigma must be 'auto' or a number, not %1").arg(opts.sigma.typeName()));
    }
    o.sigma_scale_factor = opts.sigma_scale_factor;
    // Whitening has no numeric or plain true form: true falls through to the last branch and is
    // refused, while null and false both switch it off.
    if (opts.whitening.isText()) {
        if (opts.whitening.toString() != QLatin1String("auto"))
            throw ValueError(QStringLiteral("whitening must be 'auto' or false, not '%1'").arg(opts.whitening.toString()));
        o.whitening = true;
    } else if (opts.whitening.isNull() || (opts.whitening.isBool() && !opts.whitening.toBool())) {
        o.whitening = false;
    } else {
        throw ValueError(QStringLiteral("whitening must be 'auto' or false, not %1").arg(opts.whitening.repr()));
    }
    o.whitening_pctvar = opts.whitening_pctvar;
    o.denom_threshold = opts.denom_threshold;

    QElapsedTimer timer;
    timer.start();
    if (verbose >= 1)
        qCInfo(logger).noquote() << QStringLiteral("Denoising %1 samples of %2 channel(s) at %3 Hz")
                                        .arg(recording.get_num_frames())
                                        .arg(recording.get_num_channels())
                                        .arg(recording.get_sampling_frequency());
    dsp::NlmInfo info;
    std::vector<double> out = dsp::nlmeans(recording.traces(), std::size_t(recording.get_num_channels()), o, &info);
    const double elapsed = double(timer.nsecsElapsed()) * 1e-9;
    if (verbose >= 1)
        qCInfo(logger).noquote() << QStringLiteral("Denoised %1 blocks (%2 clips, %3 compared with their whole block) in %4 s")
                                        .arg(info.blocks)
                                        .arg(info.clips)
                                        .arg(info.rare_clips)
                                        .arg(elapsed, 0, 'f', 3);

    // Moving the vector picks the owning constructor, so the result outlives this function's local
    // buffer; its check also runs on the kit's output.
    NumpyRecordingExtractor denoised(std::move(out), recording.get_num_channels(), recording.get_sampling_frequency(),
                                     recording.get_channel_locations());
    // A new recording starts as unfiltered, and this function would refuse it as input without the
    // mark.
    denoised.is_filtered = true;
    Record runtime;
    runtime.insert(QStringLiteral("blocks"), qint64(info.blocks));
    runtime.insert(QStringLiteral("clips"), qint64(info.clips));
    runtime.insert(QStringLiteral("rare_clips"), qint64(info.rare_clips));
    runtime.insert(QStringLiteral("whitening_dims"), qint64(info.feature_dims));
    // Under "auto" there is no number to report, so 1.0 is recorded.
    runtime.insert(QStringLiteral("sigma"), o.sigma ? *o.sigma : 1.0);
    runtime.insert(QStringLiteral("device"), QStringLiteral("cpu"));
    runtime.insert(QStringLiteral("elapsed_sec"), elapsed);
    return {std::move(denoised), std::move(runtime)};
}

} // namespace velmora
