#pragma once
// Lines with histograms (figure type "LineWithHstg"): each Y column in a grid row of
// its own, the line "line<i>" in the wide left axes "ax<r>0" and the horizontal
// histogram "histmesh<i>" of its values in the narrow right axes "ax<r>1" (widths
// 5 : 2), which shares the line axes' y axis and hides its y tick labels. The first
// Y column is in the bottom row (r = n - 1 - i). Error columns as in the shaded error
// line builder.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class LineWithHstg : public PlotBuilder {
    Q_OBJECT
public:
    explicit LineWithHstg(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
