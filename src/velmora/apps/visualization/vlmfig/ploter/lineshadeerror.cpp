#include "velmora/apps/visualization/vlmfig/ploter/lineshadeerror.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

namespace velmora::vlmfig {

LineshadeError::LineshadeError(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/lineerror_blue.svg"), QStringLiteral("LineshadeError1ax"), true,
           QStringLiteral("Linefillerr"));
}

void LineshadeError::_plot(const BuilderData &data)
{
    // Each pair moves into its line (every pair holds its own copy of a shared X).
    std::vector<XYPair> pairs = xyPairs(data, true);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i)
        creatartist(ax, makeBandLine(QStringLiteral("errfill%1").arg(i), std::move(pairs[i]), ax));
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
