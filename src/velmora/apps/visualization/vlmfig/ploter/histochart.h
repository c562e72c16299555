#pragma once
// Histogram figures:
// - HistoChart (figure type "1DHist"): one histogram per Y column, each in its own
//   axes of a grid whose column count is asked ("Set columns", for two or more
//   columns), or, with 0 columns, all in one axes. On a grid of several axes each
//   histogram is opaque blue; in a figure of one axes they take the ten Tableau
//   colours in turn, half transparent ("7d").
// - HistoChartWeighted ("1DHistweighted"): the same grid; the k-th Y column is counted
//   with the absolute values of the k-th "weights" column (the Y columns beyond the
//   weight columns without weights), all in opaque blue.
// Elements "hist<k>" and "histmesh<k>"; the k-th column goes to the k-th axes, the
// further ones (one axes for all) to the last.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <optional>

namespace velmora::vlmfig {

class HistoChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit HistoChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
    // Draws and registers one histogram of values on ax.
    void creatartist(const QString &name, std::vector<double> values, plot::Axes *ax, const QString &longname,
                     const QString &unit, const QString &initcolor);
    // One histogram "hist0" of values in a single axes "ax0", its parameters read into
    // the setup model (the toolbox's all-point histogram).
    void plotsingle(std::vector<double> values, const QString &longname, const QString &unit, const QString &initcolor);
};

class HistoChartWeighted : public PlotBuilder {
    Q_OBJECT
public:
    explicit HistoChartWeighted(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
