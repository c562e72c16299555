#pragma once
// Event rasters (figure type "Event"): the selected columns of a sheet, one row of
// event marks per column, all in one element "ev1" on the axes "ax0". The element
// asks for the orientation while it is drawn.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class EventChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit EventChart(QWidget *parent = nullptr);
    // data: a sheet of the selected columns (ValueError "no data selected" for
    // anything else or a sheet without columns).
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
