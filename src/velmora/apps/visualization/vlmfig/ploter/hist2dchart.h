#pragma once
// The two-dimensional histogram figure ("Hist2d"): one panel per X and Y column pair
// (one X serves every Y when fewer are given), each a VlmHist2d "histmesh<i>" on the
// axes "ax<i>" of a grid filled row by row: one column for one panel, two for two or
// three, and from four panels up the count asked ("Set columns", 2 when cancelled).
// data: the role record (ValueError "one X and Y must be selected at least!" without
// an X or a Y column).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class Hist2dChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit Hist2dChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
    // (rows, columns) of the grid for nums panels.
    std::pair<int, int> setaxesgrid(int nums);
};

} // namespace velmora::vlmfig
