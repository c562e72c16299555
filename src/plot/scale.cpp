/*
 * Maps axis values to scale coordinates and back for logarithmic and symmetric-log axes, and
 * builds a scale from its name and keyword record. The constructors reject parameters the formulas
 * cannot use and precompute the logarithm of the base, so the const mapping methods only read
 * stored state. Each inverse undoes its forward branch by branch, so a change to one formula needs
 * the matching change in the other.
 */
#include "plot/scale.h"

#include "core/errors.h"

#include <cmath>
#include <limits>

namespace velmora::plot {

LogScale::LogScale(double base, bool clip, std::vector<double> subs)
    : base_(base), logbase_(std::log(base)), clip_(clip), subs_(std::move(subs))
{
    // Written as a negation so that a NaN base is refused too; base 1 would make logbase_ zero,
    // the divisor in forward().
    if (!(base > 0) || base == 1)
        throw ValueError(QStringLiteral("The log base cannot be <= 0 or == 1"));
}

double LogScale::forward(double v) const
{
    // The clip value is finite, so a line to such a point still has a direction; NaN input fails
    // this test and comes out as NaN.
    if (v <= 0)
        return clip_ ? -1000.0 : std::numeric_limits<double>::quiet_NaN();
    // The dedicated functions avoid the rounding of a quotient of logarithms: log(1000) / log(10)
    // falls just short of 3.
    if (base_ == 10.0)
        return std::log10(v);
    if (base_ == 2.0)
        return std::log2(v);
    return std::log(v) / logbase_;
}

double LogScale::inverse(double v) const
{
    if (base_ == 10.0)
        return std::pow(10.0, v);
    return std::pow(base_, v);
}

std::pair<double, double> LogScale::limit_range_for_scale(double vmin, double vmax, double minpos) const
{
    if (!std::isfinite(minpos))
        minpos = 1e-300;
    // Limits -5 and 100 with minpos 0.1 become 0.1 and 100; if neither is positive, both become
    // minpos.
    return {vmin <= 0 ? minpos : vmin, vmax <= 0 ? minpos : vmax};
}

ScaleInfo LogScale::info() const
{
    ScaleInfo s;
    s.name = "log";
    s.base = base_;
    return s;
}

SymLogScale::SymLogScale(double base, double linthresh, double linscale)
    : base_(base), linthresh_(linthresh), linscale_(linscale)
{
    if (base <= 1.0)
        throw ValueError(QStringLiteral("'base' must be larger than 1"));
    if (linthresh <= 0.0)
        throw ValueError(QStringLiteral("'linthresh' must be positive"));
    if (linscale <= 0.0)
        throw ValueError(QStringLiteral("'linscale' must be positive"));
    // With base 10, linthresh 2 and linscale 1 this is 1.111, so forward(2) is 2.222 and
    // forward(20) is 4.222: each decade beyond the threshold adds linthresh.
    linscale_adj_ = linscale / (1.0 - 1.0 / base);
    logbase_ = std::log(base);
}

double SymLogScale::forward(double a) const
{
    const double abs_a = std::fabs(a);
    // At the threshold the logarithm below is zero, so both branches agree and the curve has no
    // jump.
    if (abs_a <= linthresh_)
        return a * linscale_adj_;
    const double s = a < 0 ? -1.0 : 1.0;
    return s * linthresh_ * (linscale_adj_ + std::log(abs_a / linthresh_) / logbase_);
}

double SymLogScale::inverse(double a) const
{
    // The branch is chosen in scale coordinates, so the threshold is mapped first.
    const double invlinthresh = forward(linthresh_);
    const double abs_a = std::fabs(a);
    if (abs_a <= invlinthresh)
        return a / linscale_adj_;
    const double s = a < 0 ? -1.0 : 1.0;
    return s * linthresh_ * std::pow(base_, abs_a / linthresh_ - linscale_adj_);
}

ScaleInfo SymLogScale::info() const
{
    ScaleInfo s;
    s.name = "symlog";
    s.base = base_;
    s.linthresh = linthresh_;
    s.linscale = linscale_;
    return s;
}

std::unique_ptr<Scale> make_scale(const QString &name, const Record &kw)
{
    if (name == QLatin1String("linear"))
        return std::make_unique<LinearScale>();
    if (name == QLatin1String("log")) {
        const QString np = kw.value(QStringLiteral("nonpositive"), QStringLiteral("clip")).asString();
        if (np != QLatin1String("clip") && np != QLatin1String("mask"))
            throw ValueError(QStringLiteral("nonpositive must be 'clip' or 'mask', not '%1'").arg(np));
        std::vector<double> subs;
        const Value sv = kw.value(QStringLiteral("subs"));
        if (sv.isArray())
            subs = sv.toArray();
        else if (sv.isList())
            for (const Value &v : sv.toList())
                subs.push_back(v.asDouble());
        return std::make_unique<LogScale>(kw.value(QStringLiteral("base"), 10.0).asDouble(10.0),
                                          np == QLatin1String("clip"), subs);
    }
    if (name == QLatin1String("symlog"))
        return std::make_unique<SymLogScale>(kw.value(QStringLiteral("base"), 10.0).asDouble(10.0),
                                             kw.value(QStringLiteral("linthresh"), 2.0).asDouble(2.0),
                                             kw.value(QStringLiteral("linscale"), 1.0).asDouble(1.0));
    throw ValueError(QStringLiteral("'%1' is not a valid value for scale; supported values are 'linear', 'log', 'symlog'")
                         .arg(name));
}

} // namespace velmora::plot
