#include "velmora/ui/stylesheet/mplresource/mplcmap.h"

namespace velmora {

void initcmap()
{
    // Building the name table once here keeps that work out of the first figure.
    (void)plot::colormap_names();
}

plot::Colormap get_cmap(const QString &name, std::optional<int> lut) { return plot::get_cmap(name, lut); }

} // namespace velmora
