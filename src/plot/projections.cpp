/*
 * Turns the projection keywords of a subplot call into an axes object of the matching class, owned
 * by the caller. The projection and polar entries are used up here; the remaining keywords go on
 * to the constructor unchanged.
 */
#include "plot/projections.h"

#include "core/errors.h"
#include "plot/axes3d.h"
#include "plot/polar.h"

namespace velmora::plot {

std::unique_ptr<Axes> make_projection_axes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Bbox &rect,
                                           const Record &kwargs)
{
    QString name;
    Record rest;
    for (const auto &e : kwargs) {
        if (e.first == QLatin1String("projection")) {
            name = e.second.isNull() ? QString() : e.second.asString();
        } else if (e.first == QLatin1String("polar")) {
            // A true polar replaces a projection read before it, and a projection read later
            // replaces polar; a false one leaves the name alone.
            if (e.second.truthy())
                name = QStringLiteral("polar");
        } else {
            rest.insert(e.first, e.second);
        }
    }
    if (name == QLatin1String("3d")) {
        if (spec)
            return std::make_unique<Axes3D>(fig, spec, rest);
        return std::make_unique<Axes3D>(fig, rect, rest);
    }
    if (name == QLatin1String("polar")) {
        if (spec)
            return std::make_unique<PolarAxes>(fig, spec, rest);
        return std::make_unique<PolarAxes>(fig, rect, rest);
    }
    // An empty name, as from a null projection, means plain axes.
    if (!name.isEmpty() && name != QLatin1String("rectilinear") && name != QLatin1String("None"))
        throw NotImplementedError(QStringLiteral("projection '%1' is not available in this figure engine").arg(name));
    if (spec)
        return std::make_unique<Axes>(fig, spec, rest);
    return std::make_unique<Axes>(fig, rect, rest);
}

} // namespace velmora::plot
