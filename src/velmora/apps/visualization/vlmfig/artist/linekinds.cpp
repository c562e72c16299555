/*
 * Ties the kind string of each line element to a factory for its class, and adds the error-bar
 * editor to the figure options' own table of editors.
 */
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/errorbarconfig.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

namespace velmora::vlmfig {

void registerlinekinds(Artistobj &registry)
{
    // The factories capture nothing, so they stay usable after this call returns, and each call of
    // one makes a new element that shares no object with earlier ones.
    registry.registerKind(QString::fromLatin1(VlmLine2d::kind), [] { return std::make_shared<VlmLine2d>(); });
    registry.registerKind(QString::fromLatin1(VlmLine2dfill::kind), [] { return std::make_shared<VlmLine2dfill>(); });
    registry.registerKind(QString::fromLatin1(VlmStem::kind), [] { return std::make_shared<VlmStem>(); });
    // One set of error bars is edited on its own page of the figure options.
    figureeditwidget::addArtistEditor(QStringLiteral("errorbar"),
                                      [](const Record &r, QWidget *p) { return new figureeditwidget::ErrorbarEditor(r, p); });
}

} // namespace velmora::vlmfig
