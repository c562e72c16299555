#pragma once
// Labelled scatters (figure type "Scatternlabel"): one axes per X/Y pair ("ax0",
// "ax1", ... row by row on a grid whose column count the user chooses when there is
// more than one pair). A pair with a label column is split into one series per
// distinct label value, "label_<value>" (values in order of first appearance; missing
// values make no series), without a legend; a pair without one is one series
// "sc<i>" with a legend. The clustering window embeds it and calls clear() and
// _plot() again on every update.
// kLabelDialogSeries series or more (a label column whose values are nearly all
// different) are built behind a window-modal progress dialog, whose Cancel ends the
// drawing with Cancelled; the figure entrance then leaves no window behind.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

inline constexpr size_t kLabelDialogSeries = 5000;

class ScatterNlabel : public PlotBuilder {
    Q_OBJECT
public:
    explicit ScatterNlabel(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
    // False: no progress dialog and no Cancel (the clustering window, which draws its
    // groups itself on every update and has no way to end one half-way).
    bool cancellable = true;
};

} // namespace velmora::vlmfig
