/*
 * Draws regression layers for paired X and Y columns on one shared axes. loaddata checks and pairs
 * the columns, then has prepareax make a fresh figure, which pending_ owns until _plot hands it to
 * showdrawn.
 */
#include "velmora/apps/visualization/snsfig/ploter/statregchart.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"

#include <algorithm>

namespace velmora::snsfig {

StatRegChart::StatRegChart(const Record &figkwargs) : Fig2DCoreSNS(figkwargs)
{
    settag(QStringLiteral("SNS_regplot"), QStringLiteral("Regplot"));
}

void StatRegChart::loaddata(const vlmfig::BuilderData &d)
{
    const auto *roles = std::get_if<vlmfig::RoleData>(&d);
    data = roles ? *roles : vlmfig::RoleData{};
    // A role the record lacks is the lookup error naming it.
    xdata = vlmfig::rolelist(d, QStringLiteral("X"));
    ydata = vlmfig::rolelist(d, QStringLiteral("Y"));
    // This check also protects the padding below, since back() on an empty vector is undefined.
    // With X [a, b] and Y [p, q, r], X becomes [a, b, b].
    if (xdata.empty() || ydata.empty()) throw ValueError(QStringLiteral("one X and Y must be selected at least!"));
    while (xdata.size() < ydata.size())
        xdata.push_back(xdata.back());
    prepareax();
}

void StatRegChart::prepareax()
{
    pending_ = createfig();
    gs = pending_->add_gridspec(1, 1);
    ax = pending_->add_subplot((*gs)(0, 0));
    ax->set_gid(QStringLiteral("ax0"));
}

void StatRegChart::_plot(const vlmfig::BuilderData &d)
{
    loaddata(d);
    layers.clear();
    qint64 rows = 0;
    // The longest Y column alone measures the work; the lengths of the X columns are not counted.
    for (const VlmSeriers &y : ydata)
        rows = std::max<qint64>(rows, qint64(vlmfig::columnValues(y, QStringLiteral("Y")).size()));
    std::vector<plot::sns::RegPlot> drawn;
    // The fits and their bootstrap bands: off the GUI thread for long columns.
    drawOffThread(rows, [&] {
        for (size_t i = 0; i < ydata.size(); ++i) {
            const VlmSeriers &x = xdata[i], &y = ydata[i];
            drawn.push_back(plot::sns::regplot(ax, vlmfig::columnValues(x, QStringLiteral("X")),
                                               vlmfig::columnValues(y, QStringLiteral("Y")),
                                               {{QStringLiteral("label"), y.longname()}}));
            ax->set_xlabel(x.label());
            ax->set_ylabel(y.label());
        }
        // The layout waits until the loop has set the last axis labels.
        layoutdrawn(*pending_, std::nullopt);
    });
    layers = std::move(drawn);
    // Moving pending_ passes on ownership without moving the figure itself, so ax keeps its
    // address. pending_ is null afterwards, which is why each drawing has to go through prepareax
    // again.
    showdrawn(std::move(pending_), std::nullopt, true);
}

} // namespace velmora::snsfig
