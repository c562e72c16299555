#pragma once
// The nanopore summary figure (velmora.apps.visualization.specialfig.nanoporecatalogfigure):
// an ordinary figure window that sums up the events of a nanopore analysis in one row
// of three axes: a scatter of the event current (horizontal, "pA") against the dwell
// time (vertical, "ms"), and the histograms of the currents and of the dwell times.
// The units are the figure's own; the table's header units are not read.
//
// The toolbox draws it from its event result table (_plot with the joined result
// tables, columns "Current" and "Time" found by column label or long name); a saved
// figure of the type "verovudavuvo" is reopened by the figure window's own reader,
// without _plot. The figure is 7.8 x 2.8 inches on a canvas of 780 x 300 pixels in a
// window of 1024 x 400. GUI thread only.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "frame/dataframe.h"

namespace velmora::specialfig {

class VerovudaVuvo : public vlmfig::PlotBuilder {
    Q_OBJECT
public:
    explicit VerovudaVuvo(QWidget *parent = nullptr);

    // A sheet holding "Current" and "Time" columns; KeyError naming the column that is
    // missing, ValueError for one that holds no numbers. What was drawn before an
    // error stays on the window.
    void _plot(const vlmfig::BuilderData &data) override;
    // The toolbox's result table.
    void plotTable(const frame::DataFrame &table);
};

} // namespace velmora::specialfig
