#pragma once
// The statistical violin figure (velmora.apps.visualization.snsfig.ploter.statviolinchart),
// figure type "SNS_Violin": the statistics layer's violin plot of a table sheet on one
// axes of the settings' size, with the options of its settings dialog
// (StatViolinEditor), asked once; a figure file draws it again from the sheet and the
// stored options. Columns are offered and drawn under their display names (the long
// name, or the letter when it is empty), as the distribution figure does.
// GUI thread only.
#include "velmora/apps/visualization/snsfig/figbase/statfigurecore.h"

#include "plot/seaborn.h"

namespace velmora::snsfig {

class StatViolinChart : public Fig2DCoreSNS {
    Q_OBJECT
public:
    explicit StatViolinChart(const Record &figkwargs = {});

    VlmArray data;
    std::shared_ptr<plot::GridSpec> gs;
    plot::Axes *ax = nullptr;
    plot::sns::ViolinPlot violins;

    // [display names + "None", column keys + null] of the sheet.
    List datalistparm() const;
    void loaddata(const VlmArray &sheet);
    void prepareax();
    void _plot(const vlmfig::BuilderData &data) override;

    // How the options are asked; the default runs the settings dialog, tests replace it.
    using Ask = std::function<std::optional<Record>(QWidget *parent, const List &violinconfig)>;
    static Ask &askOptions();

protected:
    const VlmArray &storedsheet() const override { return data; }

private:
    std::unique_ptr<plot::Figure> pending_;   // made by prepareax, handed to buildui
};

} // namespace velmora::snsfig
