#pragma once
// The frame histogram figure ("FrameHstg"): the selected columns of a sheet as one
// matrix (each column a frame), drawn as one VlmFrmeHist "qm1" on the axes "ax0",
// which the element labels "Frame" and "hist". data: a sheet of the selected columns
// (ValueError "no data selected" for anything else; a column that is not numbers is
// named).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class FrameHstg : public PlotBuilder {
    Q_OBJECT
public:
    explicit FrameHstg(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
