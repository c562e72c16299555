#pragma once
// Scatters with marginal histograms. Both lay out a 2 x 2 grid (widths 7 : 2, heights
// 2 : 7): the main axes "ax0" in cell (1, 0), the top axes "ax_twinx" (x shared) over
// it and the right axes "ax_twiny" (y shared) beside it, their shared tick labels
// hidden. The top axes holds histograms of the x values ("histx", vertical), the
// right axes of the y values ("histy", horizontal).
//
// ScatterHstg ("ScatterHstg"): one scatter "sc<i>" per X/Y pair on the main axes, the
// histograms of pair i in colour i of the colour cycle (wrapping round).
// Scatterkdehistochart ("Scatterkdehist"): one X/Y pair only, drawn as a density
// scatter "sckde0" (coloured by the first colour column, or by its density).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class MarginalBuilder : public PlotBuilder {
    Q_OBJECT
public:
    using PlotBuilder::PlotBuilder;
    // The stored figure, with the shared tick labels of the marginal axes hidden again
    // and the label of their shared side given back.
    QStringList loadfig(const h5::File &hf, const h5::Group &figgroup) override;

protected:
    struct Marginal {
        plot::Axes *main, *top, *right;
    };
    Marginal marginalAxes();
    void addHist(const QString &name, const std::vector<double> &v, plot::Axes *ax, const QString &longname,
                 const QString &unit, const QString &orientation, const QString &color);
    void recordAxes(const Marginal &m);
};

class ScatterHstg : public MarginalBuilder {
    Q_OBJECT
public:
    explicit ScatterHstg(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class Scatterkdehistochart : public MarginalBuilder {
    Q_OBJECT
public:
    explicit Scatterkdehistochart(QWidget *parent = nullptr);
    // ValueError for more than one X or Y column ("This scatter plot only support one
    // group of data!"), or a density that cannot be estimated, before anything is drawn;
    // Cancelled when the density computation is cancelled, with nothing drawn.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
