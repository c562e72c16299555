/*
 * Scales a width and height pair by 2.54 one way or the other, so 10 by 5 inches gives 25.4 by
 * 12.7 cm; the span overloads take two elements and call the pair overloads.
 */
#include "velmora/apps/tools/sizetranslator.h"

#include "core/errors.h"

namespace velmora {

namespace {

constexpr double kCmPerInch = 2.54;

SizePair firstTwo(std::span<const double> size)
{
    if (size.size() < 2) throw IndexError("a size needs a width and a height");
    return {size[0], size[1]};
}

} // namespace

SizePair inchtocm(const SizePair &size) { return {size.first * kCmPerInch, size.second * kCmPerInch}; }
SizePair inchtocm(std::span<const double> size) { return inchtocm(firstTwo(size)); }
SizePair cmtoinch(const SizePair &size) { return {size.first / kCmPerInch, size.second / kCmPerInch}; }
SizePair cmtoinch(std::span<const double> size) { return cmtoinch(firstTwo(size)); }

} // namespace velmora
