/*
 * Gets marker paths by drawing each marker once and reading them back from the scatter, then
 * answers lookups by scanning the cached list.
 */
#include "velmora/apps/visualization/vlmfig/base/drawmarkpaths.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/markers.h"

namespace velmora::vlmfig {

MarkerPathTable mplmarkspath()
{
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot();
    const std::vector<double> x{1}, y{1};
    MarkerPathTable table;
    for (const auto &[code, name] : plot::MarkerStyle::markers()) {
        plot::PathCollection *sc = ax->scatter(x, y, Value(), Value(), Record{{QStringLiteral("marker"), code}});
        // The linear search keeps table order: a later code with a known name replaces the paths
        // but not the position.
        auto it = std::find_if(table.begin(), table.end(), [&](const auto &e) { return e.first == name; });
        if (it == table.end())
            table.emplace_back(name, sc->get_paths());
        else
            it->second = sc->get_paths();
    }
    return table;
}

const MarkerPathTable &mplpaths()
{
    // Concurrent first calls wait for one initialisation; if it throws, the next call tries again.
    static const MarkerPathTable table = mplmarkspath();
    return table;
}

const std::vector<plot::Path> *markerPaths(const QString &name)
{
    // The pointer aims into the static table, so callers must not delete it.
    for (const auto &e : mplpaths())
        if (e.first == name) return &e.second;
    return nullptr;
}

} // namespace velmora::vlmfig
