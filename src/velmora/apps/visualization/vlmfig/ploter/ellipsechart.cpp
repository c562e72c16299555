#include "velmora/apps/visualization/vlmfig/ploter/ellipsechart.h"

#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"

#include "core/errors.h"

#include <QCoreApplication>

#include <cmath>

namespace velmora::vlmfig {

namespace {

// A value that is not finite (or a spread whose square overflows) makes the mean and
// the covariance NaN or inf: the points were drawn and the ellipse left out without a
// word. Such a pair is refused, naming its columns, before anything is drawn.
void requireDrawableEllipse(const XYPair &p)
{
    const size_t n = std::min(p.x.size(), p.y.size());
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i]))
            throw ValueError(QCoreApplication::translate("PlotBuilder",
                                                         "The confidence ellipse of \"%1\" and \"%2\" cannot be drawn: "
                                                         "point %3 of %4 is not finite (x = %5, y = %6).")
                                 .arg(p.xname, p.yname)
                                 .arg(i + 1)
                                 .arg(n)
                                 .arg(p.x[i])
                                 .arg(p.y[i]));
    const ConfidenceEllipse e = confidenceEllipse(p.x, p.y, 2);
    if (!std::isfinite(e.cx) || !std::isfinite(e.cy) || !std::isfinite(e.width) || !std::isfinite(e.height)
        || !std::isfinite(e.angle))
        throw ValueError(QCoreApplication::translate("PlotBuilder",
                                                     "The confidence ellipse of \"%1\" and \"%2\" cannot be drawn: "
                                                     "the spread of the points is too large.")
                             .arg(p.xname, p.yname));
}

} // namespace

ConfidenceellipseChart::ConfidenceellipseChart(QWidget *parent) : PlotBuilder(parent)
{
    registerscatterkinds();
    settag(QStringLiteral(":/blue/corrplot_blue.svg"), QStringLiteral("ConfidenceEllipse"), false, QStringLiteral("Correlation"));
}

void ConfidenceellipseChart::_plot(const BuilderData &data)
{
    const std::vector<XYPair> pairs = xyPairs(data);
    // every pair is checked before anything is drawn
    for (const XYPair &p : pairs) requireDrawableEllipse(p);
    plot::Axes *ax = creatax();
    for (size_t i = 0; i < pairs.size(); ++i) {
        const XYPair &p = pairs[i];
        auto el = std::make_shared<VlmEllipse>(QStringLiteral("ellipse%1").arg(i), makeXYData(p.x, p.y), ax,
                                               QStringList{p.xname, p.yname}, QStringList{p.xunit, p.yunit});
        el->create();
        creatartist(ax, el);
    }
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
