/*
 * Adapts the 3-D point element to scatter style through a handful of overrides. Reading, applying
 * and checking a style record are each passed straight to a scatter record function, and the rest
 * of the behaviour is left to VlmPoints3d.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

#include "plot/lines.h"

#include <QLoggingCategory>

namespace velmora::vlmfig {

namespace {
Q_LOGGING_CATEGORY(scatter3dlog, "velmora.apps.visualization.vlmfig.artist.vlmscatter3d")
} // namespace

VlmScatter3d::VlmScatter3d(QString name, XYZDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                           std::optional<Record> plotparm)
    : VlmPoints3d(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm))
{
}

std::shared_ptr<VlmPoints3d> VlmScatter3d::make(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                                std::optional<Record> plotparm) const
{
    // The null pointer is the data argument: make() is handed no points, so the new element starts
    // without them.
    return std::make_shared<VlmScatter3d>(std::move(name), nullptr, ax, std::move(longnames), std::move(units),
                                          std::move(plotparm));
}

Record VlmScatter3d::readstyle(const plot::Line2D &line) const { return getscatterparm(line); }
void VlmScatter3d::applystyle(plot::Line2D &line, const Record &parm) const { setscatterparm(line, parm); }
void VlmScatter3d::checkstyle(const Record &parm) const { checkscatterparm(parm); }

// Both settings are needed: a Line2D joins its points by default, and without a marker nothing
// would show once the line is "none".
void VlmScatter3d::firststyle(plot::Line2D &line) const
{
    line.set_linestyle(QStringLiteral("none"));
    line.set_marker(QStringLiteral("."));
}

const QLoggingCategory &VlmScatter3d::log() const { return scatter3dlog(); }

} // namespace velmora::vlmfig
