#pragma once
// Confidence ellipses (figure type "ConfidenceEllipse"): one ellipse element
// "ellipse<i>" per X/Y pair, all on the one axes "ax0".
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class ConfidenceellipseChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit ConfidenceellipseChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
