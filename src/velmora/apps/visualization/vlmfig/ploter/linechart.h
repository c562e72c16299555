#pragma once
// Lines (figure type "LineChart1ax"): one line "line<i>" per Y column on the one axes "ax0",
// each against its X column (one X column serves every Y column; surplus X columns
// are not drawn). The axis labels are those of the last line.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class LineChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit LineChart(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
