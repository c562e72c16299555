#pragma once
// Registers the line kinds ("Line2d", "Line2d_fill", "stem") with a registry of
// element kinds, so that figure files holding them are read back.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

namespace velmora::vlmfig {

void registerlinekinds(Artistobj &registry);

} // namespace velmora::vlmfig
