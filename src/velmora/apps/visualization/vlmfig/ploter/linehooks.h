#pragma once
// The line-kind elements the builders draw, made, drawn and labelled in one call:
// a plain line, a line with its y-error band (a band only where the pair has
// "yerr"), and stems. Each sets its axes' x and y labels from the pair's names and
// units ("name/unit", or the name alone without a unit).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

VlmArtistPtr makeLine(const QString &name, const XYPair &pair, plot::Axes *ax);
// Each also takes a pair it may empty: its columns move into the element, where a copy
// of them would be thrown away.
VlmArtistPtr makeLine(const QString &name, XYPair &&pair, plot::Axes *ax);
VlmArtistPtr makeBandLine(const QString &name, const XYPair &pair, plot::Axes *ax);
VlmArtistPtr makeBandLine(const QString &name, XYPair &&pair, plot::Axes *ax);
VlmArtistPtr makeStem(const QString &name, const XYPair &pair, plot::Axes *ax, const QString &linefmt);
VlmArtistPtr makeStem(const QString &name, XYPair &&pair, plot::Axes *ax, const QString &linefmt);

} // namespace velmora::vlmfig
