#pragma once
// The colour-mesh figure ("PcolormeshChart"): the selected columns of a sheet drawn as
// one VlmColormesh "mesh1" on the axes "ax0", labelled "column" and "row index", after
// the mesh's "Colormesh Init" question (Cancel draws nothing and says "Cancel plot").
// data: a sheet of the selected columns (ValueError "no data selected" for anything
// else; a column that is not numbers is named).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

struct MeshSheet;

// The sheet as the colour mesh reads it: numbers, letters, long names and row labels.
// textLabels: a first column of texts is kept as row labels (refused only when the
// answers take it as cells), as matplotlib places text labels of a colour mesh.
MeshSheet meshSheet(const BuilderData &data, bool textLabels = false);

class PcolormeshChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit PcolormeshChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
