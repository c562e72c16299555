#pragma once
// Stems (figure type "StemChart1ax"): one stem element "stem<i>" per X/Y pair on "ax0",
// each in the next colour of the colour cycle ("C<i>-").
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class StemChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit StemChart(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
