#pragma once
// Lines with y-error bands (figure type "LineshadeError1ax"): as the line chart, the
// elements "errfill<i>" with a band from y - yerr to y + yerr where "yerr" columns are
// selected. Selected error columns are checked first: one per Y column, of its
// length, made of numbers (ValueError saying which otherwise).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class LineshadeError : public PlotBuilder {
    Q_OBJECT
public:
    explicit LineshadeError(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
