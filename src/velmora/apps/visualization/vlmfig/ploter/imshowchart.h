#pragma once
// The image figure ("Imshow"): the selected columns of a sheet as one matrix (a row per
// sheet row, a column per selected column, missing cells kept, drawn without colour),
// drawn as one VlmImshow "image1" on the axes "ax0", which the element labels "xpixel"
// and "ypixel". data: a sheet of the selected columns (ValueError "no data selected"
// for anything else; a column that is not numbers is named).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class ImshowChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit ImshowChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
