#pragma once
// The power spectral density of sampled signals (figure type "psdplot"): for each
// pair of a time column (X) and its samples (Y), Welch's averaged periodogram (Hann
// segments of 256 samples, half overlapping, mean removed per segment) drawn as the
// line "line<i>" on the one axes "ax0" with a logarithmic density axis. The sampling
// rate is that of the time column.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class PsdChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit PsdChart(QWidget *parent = nullptr);
    // ValueError noXYMessage() without a time or a sample column, and before anything
    // is drawn when the times do not rise evenly enough to give a sampling rate or
    // fewer than two samples are given.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
