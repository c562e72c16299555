#pragma once
// The contour figures: the selected columns of a sheet as one matrix (a row per sheet
// row, a column per selected column, missing cells kept), drawn on the axes "ax0"
// labelled "X" and "Y" without margins:
// - ContourChart ("ContourChart"): contour lines, the element VlmContour "qcs1";
// - ContourShadeChart ("ContourShadeChart"): filled contours, VlmContourShade "qscf1".
// data: a sheet of the selected columns (ValueError "no data selected" for anything
// else; a column that is not numbers is named).
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <memory>

namespace velmora::vlmfig {

class VlmContour;

class ContourChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit ContourChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;

protected:
    // The element of the figure, undrawn.
    virtual std::shared_ptr<VlmContour> makeContour(Matrix z, plot::Axes *ax) const;
};

class ContourShadeChart : public ContourChart {
    Q_OBJECT
public:
    explicit ContourShadeChart(QWidget *parent = nullptr);

protected:
    std::shared_ptr<VlmContour> makeContour(Matrix z, plot::Axes *ax) const override;
};

} // namespace velmora::vlmfig
