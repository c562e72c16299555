#pragma once
// The program's colour maps, as the figure windows ask for them: the figure engine's
// built-in maps by name.
#include "plot/cm.h"

#include <optional>

namespace velmora {

// Readies the colour maps before any figure exists (the start calls it once).
void initcmap();

// The map of that name, resampled to lut entries when lut is given (ValueError for
// an unknown name).
plot::Colormap get_cmap(const QString &name = QString(), std::optional<int> lut = std::nullopt);

} // namespace velmora
