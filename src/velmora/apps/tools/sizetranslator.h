#pragma once
// Figure sizes between inches and centimetres (velmora.apps.tools.sizetranslator):
// (width, height) times or divided by 2.54, nothing rounded. Only the first two
// elements of a size are read; a shorter one raises IndexError.
#include <span>
#include <utility>

namespace velmora {

using SizePair = std::pair<double, double>;

SizePair inchtocm(const SizePair &size);
SizePair inchtocm(std::span<const double> size);
SizePair cmtoinch(const SizePair &size);
SizePair cmtoinch(std::span<const double> size);

} // namespace velmora
