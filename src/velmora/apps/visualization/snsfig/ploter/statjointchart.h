#pragma once
// The statistical joint figure (velmora.apps.visualization.snsfig.ploter.statjointchart),
// figure type "SNS_JOINT": the pair figure's settings and flow, drawn as the statistics
// layer's joint grid. Of the pair options the joint grid takes x (the first column of
// x_vars, else of vars), y (the first of y_vars, else the next of vars), hue (one
// column), kind, palette, height and dropna; without x or y it draws the first
// numeric columns left. The options are kept and stored whole. No catalogue row makes
// this figure. GUI thread only.
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"

namespace velmora::snsfig {

class JointPlot : public SheetGridChart {
    Q_OBJECT
public:
    explicit JointPlot(const Record &figkwargs = {});

    // The joint grid's keywords of a pair options record; ValueError for several hue
    // columns.
    static Record jointkwargs(const Record &options);

protected:
    plot::sns::FacetGrid drawgrid(plot::Figure &fig, const plot::sns::DataTable &table, const Record &options) override;
};

} // namespace velmora::snsfig
