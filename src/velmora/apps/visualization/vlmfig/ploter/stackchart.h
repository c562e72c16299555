#pragma once
// Stacked areas (figure type "StackChart"): one X column and two or more Y columns,
// one layer per Y column in selection order, the first at the bottom.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class StackChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit StackChart(QWidget *parent = nullptr);
    // ValueError "one X and more than two Y column must be selected at least!" without
    // an X column or with fewer than two Y columns, "Only one X column is supported
    // for this plot!" with several X columns; both before anything is drawn.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
