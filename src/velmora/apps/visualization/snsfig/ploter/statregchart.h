#pragma once
// The regression figure (velmora.apps.visualization.snsfig.ploter.statregchart), figure
// type "SNS_regplot": one regression layer of the statistics layer (points, fitted
// line, 95 % bootstrap band) per pair of an X and a Y column, all on one axes of the
// settings' size. X columns are paired with Y columns by position, the last X column
// repeated while there are fewer X than Y columns; surplus X columns are not drawn.
// The axis labels are those of the last pair. There are no options (drawparm stays
// null). No catalogue row makes this figure, so no figure file draws it again; what
// a file keeps of it is an empty sheet. GUI thread only.
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "plot/seaborn.h"

namespace velmora::snsfig {

class StatRegChart : public Fig2DCoreSNS {
    Q_OBJECT
public:
    explicit StatRegChart(const Record &figkwargs = {});

    vlmfig::RoleData data;
    std::vector<VlmSeriers> xdata, ydata;
    std::shared_ptr<plot::GridSpec> gs;
    plot::Axes *ax = nullptr;
    std::vector<plot::sns::RegPlot> layers;

    // Takes the X and Y columns; ValueError "one X and Y must be selected at least!"
    // when either is missing.
    void loaddata(const vlmfig::BuilderData &data);
    void prepareax();
    void _plot(const vlmfig::BuilderData &data) override;

protected:
    const VlmArray &storedsheet() const override { return sheet_; }

private:
    VlmArray sheet_;
    std::unique_ptr<plot::Figure> pending_;
};

} // namespace velmora::snsfig
