/*
 * Draws each Y column as a line with a sideways histogram of the same values beside it, one grid
 * row per column. The grid is built on the figure directly because its two columns differ in
 * width. In each row the line axes comes first, since the histogram axes is created sharing its y
 * axis.
 */
#include "velmora/apps/visualization/vlmfig/ploter/linewithhstg.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "plot/axes.h"
#include "plot/figure.h"

namespace velmora::vlmfig {

LineWithHstg::LineWithHstg(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/lineerror_blue.svg"), QStringLiteral("LineWithHstg"), true, QStringLiteral("LineSharedX"));
}

void LineWithHstg::_plot(const BuilderData &data)
{
    // Const, so makeBandLine copies the pair and its y values are still there for the histogram.
    const std::vector<XYPair> pairs = xyPairs(data, true);
    const int n = int(pairs.size());
    setupio().setGridspec(fig()->add_gridspec(n, 2, Record{{QStringLiteral("width_ratios"), List{5, 2}}}));
    for (int i = 0; i < n; ++i) {
        // Rows count from the top: with n = 3, column 0 goes to row 2, in "ax20" and "ax21".
        const int r = n - 1 - i;
        plot::Axes *lineax = fig()->add_subplot((*setupio().gridspecs())(r, 0));
        plot::Axes *histax = fig()->add_subplot((*setupio().gridspecs())(r, 1), {}, nullptr, lineax);
        addaxs(lineax, QStringLiteral("ax") + QString::number(r) + u'0', std::nullopt,
               Record{{QStringLiteral("row"), List{r, r}}, {QStringLiteral("col"), List{0, 0}}});
        addaxs(histax, QStringLiteral("ax") + QString::number(r) + u'1', std::nullopt,
               Record{{QStringLiteral("row"), List{r, r}}, {QStringLiteral("col"), List{1, 1}}});
        creatartist(lineax, makeBandLine(QStringLiteral("line%1").arg(i), pairs[i], lineax));
        auto hist = std::make_shared<VlmHistPatch>(QStringLiteral("histmesh%1").arg(i), pairs[i].y, histax,
                                                   pairs[i].yname, pairs[i].yunit, Record(), QStringLiteral("horizontal"));
        hist->create();
        creatartist(histax, hist);
        hideticklabels(histax, QStringLiteral("y"));
        // Both records keep their y axis (shared, so of the same limits): the
        // histogram's own y label is there again when the figure is read back.
        setupio().addaxparm(lineax);
        setupio().addaxparm(histax);
    }
    getfigureparam();
}

} // namespace velmora::vlmfig
