#pragma once
// Time-frequency maps (figure type "TimeFreq"): the amplitude map of a sampled signal as
// the image "image1" in the tall lower axes "ax1" (heights 1 : 3), the samples as the
// trace "line0" over time from 0 in the upper axes "ax0", both on one time axis; the
// upper axes hides its x tick labels.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class TimeFreqChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit TimeFreqChart(QWidget *parent = nullptr);
    // data: a TimeFreqData; ValueError for anything else, and for a sampling rate that is
    // not a positive number, before anything is drawn.
    void _plot(const BuilderData &data) override;
    // The same figure from a map the caller hands over: its samples and amplitudes go
    // into the figure's elements as they are (a map of 10^7 samples was copied twice
    // more on the window's thread).
    void plotMap(TimeFreqData map);

private:
    // ValueError for a sampling rate that is not a positive number.
    static void requireRate(double fs);

};

} // namespace velmora::vlmfig
