#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"

#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "core/errors.h"
#include "plot/axes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace velmora::vlmfig {

namespace {

// (v - smallest) / (largest - smallest) over the values that are numbers; missing
// values stay missing, a constant column becomes 0.
std::vector<double> normlization(const std::vector<double> &v, double *range)
{
    double lo = INFINITY, hi = -INFINITY;
    for (double d : v)
        if (std::isfinite(d)) {
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    std::vector<double> out(v.size());
    const double span = hi - lo;
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = !std::isfinite(v[i]) ? NAN : span > 0 ? (v[i] - lo) / span : 0.0;
    *range = span > 0 ? 1.0 : 0.0;
    return out;
}

double nanmean(const std::vector<double> &v)
{
    double s = 0;
    size_t n = 0;
    for (double d : v)
        if (std::isfinite(d)) {
            s += d;
            ++n;
        }
    return n ? s / double(n) : NAN;
}

} // namespace

LineYoffsetplot::LineYoffsetplot(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/line_blue.svg"), QStringLiteral("LineYoffset"), false, QStringLiteral("LineYoffset"));
}

void LineYoffsetplot::_plot(const BuilderData &data)
{
    std::vector<XYPair> pairs = xyPairs(data);
    std::vector<std::vector<double>> scaled;
    double largest = 0;
    for (const XYPair &p : pairs) {
        double range = 0;
        scaled.push_back(normlization(p.y, &range));
        if (std::none_of(p.y.begin(), p.y.end(), [](double d) { return std::isfinite(d); }))
            throw ValueError(QCoreApplication::translate("PlotBuilder", "The Y column \"%1\" has no values to draw.")
                                 .arg(p.yname));
        largest = std::max(largest, range);
    }
    const double offset = largest > 0 ? 2 * largest : 2.0;
    plot::Axes *ax = creatax();
    std::vector<double> ticks;
    QStringList labels;
    for (size_t k = 0; k < pairs.size(); ++k) {
        // The pair moves into its line with its lifted column in place of its own
        // (every pair holds its own copy of a shared X); the tick is read first.
        XYPair p = std::move(pairs[k]);
        for (double &d : scaled[k]) d += double(k) * offset;
        p.y = std::move(scaled[k]);
        ticks.push_back(nanmean(p.y));
        labels << p.yname;
        creatartist(ax, makeLine(QStringLiteral("line%1").arg(k), std::move(p), ax));
    }
    ax->margins(0.0, 0.05);
    ax->set_yticks(ticks, labels);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
