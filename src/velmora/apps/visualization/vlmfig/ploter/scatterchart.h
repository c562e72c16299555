#pragma once
// Scatter (figure type "2DScattering1ax"): one marker series per X/Y pair on the one
// axes "ax0", registered as sc0, sc1, ... in pair order (one X column serves every Y
// column; surplus X columns are not drawn). The axis labels are those of the last pair.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class Scattering : public PlotBuilder {
    Q_OBJECT
public:
    explicit Scattering(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
