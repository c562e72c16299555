#pragma once
// Density scatters (figure type "Scatteringkde"): one density scatter "sckde0" per
// X/Y pair, each on an axes of its own ("ax0", "ax1", ... row by row) of a grid whose
// column count the user chooses when there is more than one pair. The i-th colour
// and size columns go to the i-th pair; a pair without a colour column is coloured
// by its density.
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include <functional>
#include <optional>

namespace velmora::vlmfig {

// The integer dialog "Set columns" (up to the number of pairs, 2 at first, no lower
// bound); none when cancelled. Tests replace it.
using ColumnAsk = std::function<std::optional<int>(QWidget *parent, int pairs)>;
ColumnAsk &askColumns();
// Rows and columns of the grid of n axes: no question for one axes; a cancelled
// question gives 2 columns, 0 one axes (1 x 1), a negative count a grid the figure
// refuses (ValueError when it is made).
std::pair<int, int> setaxesgrid(QWidget *parent, int n);

// The columns of a role, or none when the role is absent.
const std::vector<VlmSeriers> *roleOf(const BuilderData &data, const QString &role);

// preparedata of every input, in order. Densities of kDensityDialogPoints points or
// more are computed on a worker thread while a window-modal progress dialog counts
// them and the GUI thread keeps handling events; its Cancel button stops the work and
// gives Cancelled. Fewer points are computed here, with no dialog. The dialog is
// modal to the active window, else to parent.
inline constexpr size_t kDensityDialogPoints = 5000;
std::vector<ScatterKDEDataPtr> prepareDensities(QWidget *parent, const std::vector<ScatterKDEData> &inputs);

class Scatteringkde : public PlotBuilder {
    Q_OBJECT
public:
    explicit Scatteringkde(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is asked
    // or drawn; ValueError for points whose density cannot be estimated; Cancelled
    // when the density computation is cancelled, with nothing drawn.
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
