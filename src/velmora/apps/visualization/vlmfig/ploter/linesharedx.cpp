#include "velmora/apps/visualization/vlmfig/ploter/linesharedx.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "plot/axes.h"
#include "plot/figure.h"

namespace velmora::vlmfig {

LineSharedX::LineSharedX(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/lineerror_blue.svg"), QStringLiteral("LineSharedX"), true, QStringLiteral("LineSharedX"));
}

void LineSharedX::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data, true);
    const int rows = int(pairs.size());
    setgrid(rows, 1);
    plot::Axes *bottom = cellax(QStringLiteral("ax%1").arg(rows - 1), rows - 1, 0);
    for (int r = rows - 2; r >= 0; --r) cellax(QStringLiteral("ax%1").arg(r), r, 0, bottom);
    fig()->subplots_adjust(Record{{QStringLiteral("hspace"), 0.0}});
    const auto axs = setupio().axs();   // bottom first, top last
    for (size_t k = 0; k < pairs.size(); ++k) {
        plot::Axes *ax = axs[k].second;
        creatartist(ax, makeBandLine(QStringLiteral("errfill%1").arg(k), pairs[k], ax));
        ax->margins(0.0, 0.0);
        if (k > 0) hideticklabels(ax, QStringLiteral("x"));
        // The record keeps the x axis too (its limits are the bottom axes'), so that
        // the axes' own x label is there again when the figure is read back.
        setupio().addaxparm(ax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
