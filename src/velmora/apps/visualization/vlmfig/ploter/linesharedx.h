#pragma once
// Stacked lines on one x axis (figure type "LineSharedX"): one axes per Y column in a
// single grid column without space between the rows, all sharing the x axis of the
// bottom one ("ax<n-1>", registered first), which alone shows x tick labels. The
// first Y column is drawn in the bottom axes, the last in the top "ax0"; each line
// "errfill<k>" with its y-error band where "yerr" columns are selected (checked as in
// the shaded error line builder).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class LineSharedX : public PlotBuilder {
    Q_OBJECT
public:
    explicit LineSharedX(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
