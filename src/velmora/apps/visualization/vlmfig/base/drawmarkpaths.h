#pragma once
// Marker paths by marker name (velmora.apps.visualization.vlmfig.base.drawmarkpaths):
// for every name of the engine's marker table (MarkerStyle::markers()), the paths a
// one-point scatter drawn with a code of that name carries, in the form its point
// collection's set_paths takes. Codes that share a name share one entry, made from
// the last of them in table order. Users translate a marker code to its name through
// MarkerStyle::markers() first: the table is keyed by name.
//
// mplpaths() is built once, on first use, from scatters on a figure of its own that
// is dropped again; afterwards it never changes and may be read from any thread.
#include "plot/geometry.h"

#include <QString>

#include <utility>
#include <vector>

namespace velmora::vlmfig {

using MarkerPathTable = std::vector<std::pair<QString, std::vector<plot::Path>>>;

// A new table, in the order of first appearance of each name.
MarkerPathTable mplmarkspath();
// The table built once for the process.
const MarkerPathTable &mplpaths();
// The entry of a name; nullptr when the table has none.
const std::vector<plot::Path> *markerPaths(const QString &name);

} // namespace velmora::vlmfig
