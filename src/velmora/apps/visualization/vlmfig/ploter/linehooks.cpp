/*
 * Builds the line, band and stem elements from an XYPair, calls create() on each and returns it;
 * registering it with the figure is left to the caller. Two templates carry the shared work: one
 * copies the pair's columns, the other moves them out. Overload resolution picks between them, so
 * a const or named pair is copied and only std::move(pair) empties it.
 */
#include "velmora/apps/visualization/vlmfig/ploter/linehooks.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

namespace velmora::vlmfig {

namespace {

// E is the element type and `more` its constructor arguments after the units. Without withErrors,
// the pair's yerr is ignored even when present.
template <class E, class... More>
VlmArtistPtr made(const QString &name, const XYPair &pair, plot::Axes *ax, bool withErrors, More &&...more)
{
    auto e = std::make_shared<E>(name, makeXYData(pair.x, pair.y, withErrors ? pair.yerr : std::nullopt), ax,
                                 QStringList{pair.xname, pair.yname}, QStringList{pair.xunit, pair.yunit},
                                 std::forward<More>(more)...);
    e->create();
    return e;
}

// The same element taking the pair's columns (the names are only read).
template <class E, class... More>
VlmArtistPtr madeFrom(const QString &name, XYPair &&pair, plot::Axes *ax, bool withErrors, More &&...more)
{
    std::optional<std::vector<double>> yerr;
    // Left in the pair when no errors are wanted.
    if (withErrors) yerr = std::move(pair.yerr);
    auto e = std::make_shared<E>(name, makeXYData(std::move(pair.x), std::move(pair.y), std::move(yerr)), ax,
                                 QStringList{pair.xname, pair.yname}, QStringList{pair.xunit, pair.yunit},
                                 std::forward<More>(more)...);
    e->create();
    return e;
}

} // namespace

VlmArtistPtr makeLine(const QString &name, const XYPair &pair, plot::Axes *ax)
{
    return made<VlmLine2d>(name, pair, ax, false);
}

VlmArtistPtr makeLine(const QString &name, XYPair &&pair, plot::Axes *ax)
{
    // Only x and y are moved, so the names and units can be read in the same call whatever order
    // the arguments are evaluated in.
    auto e = std::make_shared<VlmLine2d>(name, makeXYData(std::move(pair.x), std::move(pair.y)), ax,
                                         QStringList{pair.xname, pair.yname}, QStringList{pair.xunit, pair.yunit});
    e->create();
    return e;
}

VlmArtistPtr makeBandLine(const QString &name, const XYPair &pair, plot::Axes *ax)
{
    return made<VlmLine2dfill>(name, pair, ax, true);
}

VlmArtistPtr makeBandLine(const QString &name, XYPair &&pair, plot::Axes *ax)
{
    return madeFrom<VlmLine2dfill>(name, std::move(pair), ax, true);
}

VlmArtistPtr makeStem(const QString &name, const XYPair &pair, plot::Axes *ax, const QString &linefmt)
{
    // The nullopt and the format follow the units in VlmStem's constructor; stems take no errors.
    return made<VlmStem>(name, pair, ax, false, std::nullopt, std::optional<QString>(linefmt));
}

VlmArtistPtr makeStem(const QString &name, XYPair &&pair, plot::Axes *ax, const QString &linefmt)
{
    return madeFrom<VlmStem>(name, std::move(pair), ax, false, std::nullopt, std::optional<QString>(linefmt));
}

} // namespace velmora::vlmfig
