#pragma once
// The custom grid figure (velmora.apps.visualization.specialfig.customdrawfigure): an
// ordinary figure window whose empty axes the user lays out in the axes wizard before
// anything is drawn: any number of axes, each over a rectangle of grid cells, each
// plain, 3-D or polar, on a figure sized in centimetres. The user fills and edits the
// axes afterwards with the window's ordinary tools.
//
// _plot runs the wizard (its data is not used); a cancelled wizard, or one finished
// without a preview of a complete grid, is ValueError "Cancel plot" before any axes
// exist. A saved figure of the type "customplot" is reopened by the figure window's
// own reader, without the wizard. GUI thread only.
#include "velmora/apps/visualization/specialfig/customwidget/axesassembler.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <functional>

namespace velmora::specialfig {

class CustomPlot : public vlmfig::PlotBuilder {
    Q_OBJECT
public:
    explicit CustomPlot(QWidget *parent = nullptr);

    void _plot(const vlmfig::BuilderData &data = {}) override;
    // The axes of a layout: a grid of gridspec (rows, columns); per entry of axdict, in
    // order, an axes over its cells of the type axtype[i] ("3d" and "polar" projected,
    // any other word plain), registered under the entry's name with its type and its
    // extent as grid index; the figure figsize centimetres, the canvas as many pixels
    // per inch of that as the figure has dots (100 at the settings' default). flag is not read. An extent pair of equal values is that one row or
    // column; others are cut to the grid like slices. IndexError for an extent that
    // leaves no cell, or an entry without a type.
    void buildfig(bool flag, const AxesInfo &axdict, const QStringList &axtype, std::pair<int, int> gridspec,
                  std::pair<double, double> figsize);

    // How the layout is asked, as the wizard's getValue answers; the default runs the
    // axes wizard as a hidden child of the window, tests replace it.
    using LayoutAsk = std::function<std::pair<bool, std::optional<AxesLayout>>(QWidget *parent)>;
    static LayoutAsk &askLayout();
};

} // namespace velmora::specialfig
