#pragma once
// The histogram with its fit line (figure type "Histfitline1ax", drawn for the
// all-point histogram and for curve-fit results): the first X and Y columns as bars
// ("barpatch1"), the second X and Y columns as a line over them ("line1"), on the axes
// "ax0"; the axes carry the line's labels. Columns after the second are not drawn.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class HistFitLineChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit HistFitLineChart(QWidget *parent = nullptr);
    // ValueError when there are not two X and two Y columns.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
