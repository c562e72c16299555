#pragma once
// The statistical pair figure (velmora.apps.visualization.snsfig.ploter.statpairchart),
// figure type "SNS_PAIR": the statistics layer's pair grid of a table sheet, with the
// options of the pair settings dialog (StatPairEditor), asked once; a figure file
// draws it again from the sheet and the stored options. The figure has the grid's own
// size. Columns are offered and drawn under their display names (the long name, or
// the letter when it is empty).
//
// SheetGridChart is what the pair and the joint figures (statjointchart) share: the
// settings record, the dialog, the renaming of the sheet and the steps after drawing;
// each draws its own grid. GUI thread only.
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "plot/seaborn.h"

namespace velmora::snsfig {

class SheetGridChart : public Fig2DCoreSNS {
    Q_OBJECT
public:
    VlmArray data;
    Record pairplotsetting;
    plot::sns::FacetGrid fg;
    std::vector<plot::Axes *> axs;

    // [display names + "None", column keys + null] of the sheet.
    List datalistparm() const;
    void prepareparm();
    void _plot(const vlmfig::BuilderData &data) override;

    // How the options are asked (the pair and the joint figure alike); the default
    // runs the settings dialog, tests replace it.
    using Ask = std::function<std::optional<Record>(QWidget *parent, const Record &pairsetting)>;
    static Ask &askOptions();

protected:
    SheetGridChart(const Record &figkwargs, const QString &figtype, const QString &figlabel);
    // Draws the grid on a new figure from the sheet's table and the options.
    virtual plot::sns::FacetGrid drawgrid(plot::Figure &fig, const plot::sns::DataTable &table, const Record &options) = 0;
    // How many axes the grid takes at most, from the options and the sheet's columns
    // (whether it is drawn off the GUI thread); 1 unless a grid says otherwise.
    virtual qint64 gridAxes(const Record &options, qint64 columns) const;
    const VlmArray &storedsheet() const override { return data; }
};

class Pairplot : public SheetGridChart {
    Q_OBJECT
public:
    explicit Pairplot(const Record &figkwargs = {});

protected:
    plot::sns::FacetGrid drawgrid(plot::Figure &fig, const plot::sns::DataTable &table, const Record &options) override;
    // One axes a cell: x_vars by y_vars ("vars" for both when given), a side not given
    // counting every column.
    qint64 gridAxes(const Record &options, qint64 columns) const override;
};

} // namespace velmora::snsfig
