#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::vlmfig {

void registerlinekinds(Artistobj &registry)
{
    registry.registerKind(QString::fromLatin1(VlmLine2d::kind), [] { return std::make_shared<VlmLine2d>(); });
}

} // namespace velmora::vlmfig
