#pragma once
// Labelled scatters (figure type "Scatternlabel"): one axes per X/Y pair ("ax0",
// "ax1", ... row by row on a grid whose column count the user chooses when there is
// more than one pair). A pair with a label column is split into one series per
// distinct label value, "label_<value>" (values in order of first appearance; missing
// values make no series), without a legend; a pair without one is one series
// "sc<i>" with a legend. The clustering window embeds it and calls clear() and
// _plot() again on every update.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class ScatterNlabel : public PlotBuilder {
    Q_OBJECT
public:
    explicit ScatterNlabel(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
