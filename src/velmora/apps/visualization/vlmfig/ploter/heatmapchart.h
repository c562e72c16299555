#pragma once
// The heat-map figure ("Heatmap"): the selected columns of a sheet drawn as one
// VlmHeatmap "qm1" on the axes "ax0", after the element's "Heatmap Init" question
// (Cancel draws nothing and says "Cancel plot"); labels and margins are the element's.
// data: a sheet of the selected columns (ValueError "no data selected" for anything
// else; a column that is not numbers is named).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class HeatmapChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit HeatmapChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
