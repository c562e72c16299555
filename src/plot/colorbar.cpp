/*
 * Makes a colour bar out of a mappable's norm and colour map, and finds the axes it is drawn in.
 * Figure::colorbar takes a strip from the parent axes, through nested grid specs or by splitting
 * its position box, and hands the rest of the keywords to Colorbar. There process_values turns
 * norm, boundaries and values into cells, reset_scale fits the long axis to them, and update
 * refreshes limits and cell edges, which draw does first. The bar shares the mappable's norm
 * rather than copying it, so limits it fills in or widens also reach the plot. The mappable may be
 * deleted before the bar, so it is reached through mappable(), which checks a lifetime token.
 */
#include "plot/colorbar.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/cm.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/image.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/scale.h"
#include "plot/ticker.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::plot {

namespace {

// A scale from a pair of functions (matplotlib's "function" scale).
class FunctionScale : public Scale {
public:
    // The two functions must undo each other, as ticks and limits go through both. They are kept
    // for as long as the axis keeps the scale, so whatever they capture has to last that long.
    FunctionScale(std::function<double(double)> f, std::function<double(double)> inv)
        : f_(std::move(f)), inv_(std::move(inv)) {}
    std::string name() const override { return "function"; }
    double forward(double v) const override { return f_(v); }
    double inverse(double v) const override { return inv_(v); }
    ScaleInfo info() const override
    {
        // Carries the name alone: the pair of functions has no form in this record, so the scale
        // cannot be rebuilt from it.
        ScaleInfo s;
        s.name = "function";
        return s;
    }

private:
    std::function<double(double)> f_, inv_;
};

// Piecewise linear lookup, held at the end values outside the table; xp must be increasing and
// neither table empty. reset_scale swaps xp and fp to get the inverse.
double interp(double x, const std::vector<double> &xp, const std::vector<double> &fp)
{
    if (std::isnan(x))
        return kNaN;
    if (x <= xp.front())
        return fp.front();
    if (x >= xp.back())
        return fp.back();
    // The two returns above leave x strictly inside, so k lies between 1 and the last index and
    // xp[k] > x >= xp[k - 1]: the divisor is positive even where xp holds duplicates. With xp {0,
    // 1, 10}, fp {0, 0.5, 1} and x = 5.5, k is 2, f is 0.5 and the result 0.75.
    const size_t k = size_t(std::upper_bound(xp.begin(), xp.end(), x) - xp.begin());
    const double f = (x - xp[k - 1]) / (xp[k] - xp[k - 1]);
    return fp[k - 1] + f * (fp[k] - fp[k - 1]);
}

// Evenly spaced from 0 to 1, both ends included: n = 5 gives 0, 0.25, 0.5, 0.75, 1. A single point
// is 0, which avoids dividing by n - 1 = 0.
std::vector<double> linspace01(size_t n)
{
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = n > 1 ? double(k) / double(n - 1) : 0.0;
    return v;
}

// matplotlib's transforms.nonsingular with expander 0.1, increasing: a range given the
// wrong way round comes back sorted (a norm whose vmin lies above its data's maximum, as
// a map drawn from vmin 0 whose values are all below 0). Swapped back, every such bar
// failed to draw, and with it the figure.
std::pair<double, double> nonsingularCb(double vmin, double vmax, double expander = 0.1, double tiny = 1e-15)
{
    // Infinite or NaN limits cannot span an axis, so they become (-0.1, 0.1) with the default
    // expander.
    if (!std::isfinite(vmin) || !std::isfinite(vmax))
        return {-expander, expander};
    if (vmax < vmin)
        std::swap(vmin, vmax);
    const double maxabs = std::max(std::fabs(vmin), std::fabs(vmax));
    // Both ends so close to zero that their difference cannot be trusted count as zero, and the
    // range becomes (-0.1, 0.1).
    if (maxabs < (1e6 / tiny) * std::numeric_limits<double>::min()) {
        vmin = -expander;
        vmax = expander;
    } else if (vmax - vmin <= maxabs * tiny) {
        if (vmax == 0 && vmin == 0) {
            vmin = -expander;
            vmax = expander;
        } else {
            // Equal or nearly equal ends move apart by a tenth of their own size: (5, 5) becomes
            // (4.5, 5.5). Without it the norm would divide by a zero range.
            vmin -= expander * std::fabs(vmin);
            vmax += expander * std::fabs(vmax);
        }
    }
    return {vmin, vmax};
}

// Gives the compass name of an anchor: text passes through unchecked, null takes the default, and
// a pair of fractions is rounded to the nearest of nine places.
QString anchorName(const Value &v, const QString &dflt)
{
    if (v.isNull())
        return dflt;
    if (v.isText())
        return v.toString();
    const std::vector<double> a = value_to_array(v);
    if (a.size() != 2)
        throw ValueError(QStringLiteral("anchor must be a pair of numbers or one of 'C', 'SW', 'S', 'SE', 'E', 'NE', 'N', 'NW', 'W'"));
    // The vertical letter goes first, so that corners read 'SW' or 'NE'. (0, 0.5) gives 'W', (0.5,
    // 1) gives 'N', and (0.5, 0.5) adds no letter and ends as 'C'.
    QString s;
    if (a[1] <= 0.25)
        s += QLatin1Char('S');
    else if (a[1] >= 0.75)
        s += QLatin1Char('N');
    if (a[0] <= 0.25)
        s += QLatin1Char('W');
    else if (a[0] >= 0.75)
        s += QLatin1Char('E');
    return s.isEmpty() ? QStringLiteral("C") : s;
}

// Defaults that follow from the side the bar is on: (ax, ay) anchors the bar in its strip, (px,
// py) anchors the parent in the room it keeps, and pad is the gap as a fraction of the parent.
struct LocSettings {
    QString location, orientation;
    double ax, ay, px, py, pad;
};

// Works out the side and the orientation from either one. Orientation alone picks the bottom or
// the right, and with neither the bar goes on the right. Empty text counts as not given.
LocSettings locationSettings(const Value &locationV, const Value &orientationV)
{
    QString location = locationV.isNull() ? QString() : locationV.asString();
    const QString orientation = orientationV.isNull() ? QString() : orientationV.asString();
    if (!orientation.isEmpty() && orientation != QLatin1String("vertical") && orientation != QLatin1String("horizontal"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'vertical', 'horizontal'").arg(orientation));
    if (location.isEmpty())
        location = orientation == QLatin1String("horizontal") ? QStringLiteral("bottom") : QStringLiteral("right");
    // The anchors make bar and parent face each other. For 'right' the bar holds to the west edge
    // of its strip and the parent to the east edge of its own, so an aspect that narrows either
    // box does not widen the gap.
    LocSettings s;
    if (location == QLatin1String("left"))
        s = {location, QStringLiteral("vertical"), 1.0, 0.5, 0.0, 0.5, 0.10};
    else if (location == QLatin1String("right"))
        s = {location, QStringLiteral("vertical"), 0.0, 0.5, 1.0, 0.5, 0.05};
    else if (location == QLatin1String("top"))
        s = {location, QStringLiteral("horizontal"), 0.5, 0.0, 0.5, 1.0, 0.05};
    else if (location == QLatin1String("bottom"))
        s = {location, QStringLiteral("horizontal"), 0.5, 1.0, 0.5, 0.0, 0.15};
    else
        throw ValueError(QStringLiteral("'%1' is not a valid value for location; supported values are 'left', 'right', 'top', 'bottom'").arg(location));
    // Both may be given as long as they agree: 'left' with 'vertical' passes, 'left' with
    // 'horizontal' throws.
    if (!orientation.isEmpty() && orientation != s.orientation)
        throw TypeError(QStringLiteral("location and orientation are mutually exclusive"));
    return s;
}

// The anchor as numbers, for sharing out the room that shrink leaves. A compass name yields the
// side's default pair here, so a name acts through set_anchor alone.
std::pair<double, double> anchorPair(const Value &v, double dx, double dy)
{
    if (v.isNull() || v.isText())
        return {dx, dy};
    const std::vector<double> a = value_to_array(v);
    if (a.size() != 2)
        throw ValueError(QStringLiteral("anchor must be a pair of numbers"));
    return {a[0], a[1]};
}

} // namespace

// ---------------------------------------------------------------------------
// Figure::colorbar: the axes taken from the parent

Colorbar *Figure::colorbar(ScalarMappable *mappable, Axes *ax, const Record &kwargs, Axes *cax)
{
    if (!mappable)
        throw ValueError(QStringLiteral("colorbar needs a mappable (an image, a collection or a contour set)"));
    // A working copy: keywords about placing are taken out below, and what remains goes to the
    // Colorbar constructor, which throws on names it does not know. With cax given nothing is
    // taken out, so 'fraction' or 'shrink' is refused there.
    Record kw = kwargs;
    if (!cax) {
        if (!ax) {
            if (auto *a = dynamic_cast<Artist *>(mappable))
                ax = a->axes();
        }
        if (!ax)
            throw ValueError(QStringLiteral("Unable to determine Axes to steal space for Colorbar. Either provide the "
                                            "*cax* argument to use as the Axes for the Colorbar, provide the *ax* "
                                            "argument to steal space from it, or add *mappable* to an Axes."));
        // Orientation is read but left in place, then removed and later put back in its resolved
        // form, so the constructor gets a definite value even when only a location was given.
        const LocSettings ls = locationSettings(kw.take(QStringLiteral("location")), kw.value(QStringLiteral("orientation")));
        kw.remove(QStringLiteral("orientation"));
        const double fraction = kw.take(QStringLiteral("fraction"), 0.15).asDouble();
        const double shrink = kw.take(QStringLiteral("shrink"), 1.0).asDouble();
        double aspect = kw.take(QStringLiteral("aspect"), 20.0).asDouble();
        const double pad = kw.take(QStringLiteral("pad"), ls.pad).asDouble();
        const Value anchorV = kw.take(QStringLiteral("anchor")), panchorV = kw.take(QStringLiteral("panchor"));
        // The grid way needs a parent that sits in a grid. An axes placed by a free rectangle goes
        // to the other branch, whatever use_gridspec says.
        const bool useGridspec = kw.take(QStringLiteral("use_gridspec"), true).truthy() && ax->get_subplotspec();
        // Written as negated conditions so that NaN fails them too. A fraction of 0.15 with a pad
        // of 0.05 leaves 0.8 for the parent.
        if (!(fraction > 0 && fraction < 1) || !(shrink > 0 && shrink <= 1) || !(aspect > 0) || !(pad >= 0 && fraction + pad < 1))
            throw ValueError(QStringLiteral("colorbar: fraction and pad must leave room for the axes (0 < fraction, "
                                            "fraction + pad < 1), 0 < shrink <= 1 and aspect > 0"));
        const auto [ax_, ay_] = anchorPair(anchorV, ls.ax, ls.ay);
        const QString anchor = anchorName(anchorV, anchorName(List{ls.ax, ls.ay}, QStringLiteral("C")));
        // False means the parent's anchor stays as it is. True is treated like no value and takes
        // the side's default.
        const bool panchorOff = panchorV.isBool() && !panchorV.toBool();
        const QString panchor = anchorName(panchorV.isBool() ? Value() : panchorV, anchorName(List{ls.px, ls.py}, QStringLiteral("C")));
        const bool vertical = ls.orientation == QLatin1String("vertical");
        if (useGridspec) {
            // Cell spacing counts in mean cell widths. The two ratios add up to 1 - pad, so the
            // mean is (1 - pad) / 2, and a gap of pad is 2 * pad / (1 - pad) of it: about 0.105
            // for a pad of 0.05.
            const double whSpace = 2 * pad / (1 - pad);
            std::shared_ptr<SubplotSpec> ssMain, ssCb;
            auto spec = ax->get_subplotspec();
            if (vertical) {
                // Rows run from the top, so the share above the bar is 1 - ay_ and the share below
                // is ay_. With shrink 0.8 and ay_ 0.5 the rows are 0.1, 0.8 and 0.1, and the bar
                // takes the middle one, cell(1).
                const std::vector<double> hr = {(1 - ay_) * (1 - shrink), shrink, ay_ * (1 - shrink)};
                const bool left = ls.location == QLatin1String("left");
                auto gs = spec->subgridspec(1, 2, Record{{QStringLiteral("wspace"), whSpace},
                                                         {QStringLiteral("width_ratios"),
                                                          left ? List{fraction, 1 - fraction - pad} : List{1 - fraction - pad, fraction}}});
                ssMain = gs->cell(left ? 1 : 0);
                ssCb = gs->cell(left ? 0 : 1)->subgridspec(3, 1, Record{{QStringLiteral("hspace"), 0.0},
                                                                          {QStringLiteral("height_ratios"), List{hr[0], hr[1], hr[2]}}})->cell(1);
            } else {
                // Columns run from the left, so here the share before the bar is ax_ itself, the
                // mirror of the row order used for a vertical bar.
                const std::vector<double> wr = {ax_ * (1 - shrink), shrink, (1 - ax_) * (1 - shrink)};
                const bool bottom = ls.location == QLatin1String("bottom");
                auto gs = spec->subgridspec(2, 1, Record{{QStringLiteral("hspace"), whSpace},
                                                         {QStringLiteral("height_ratios"),
                                                          bottom ? List{1 - fraction - pad, fraction} : List{fraction, 1 - fraction - pad}}});
                ssMain = gs->cell(bottom ? 0 : 1);
                ssCb = gs->cell(bottom ? 1 : 0)->subgridspec(1, 3, Record{{QStringLiteral("wspace"), 0.0},
                                                                            {QStringLiteral("width_ratios"), List{wr[0], wr[1], wr[2]}}})->cell(1);
                // The aspect keyword is long side over short side, while a box aspect is height
                // over width. A horizontal bar therefore needs the inverse: 20 becomes 0.05.
                aspect = 1.0 / aspect;
            }
            // The parent moves into its smaller cell; the new axes then take the strip that this
            // frees.
            ax->set_subplotspec(ssMain);
            if (!panchorOff)
                ax->set_anchor(panchor);
            cax = add_subplot(ssCb);
        } else {
            // Splits the parent's rectangle by hand. With x from 0.1 to 0.9, fraction 0.15 and pad
            // 0.05 on the right, the parent ends at 0.74 and the bar starts at 0.78, a gap of 0.04
            // or pad times the width.
            const Bbox pb = ax->get_position(true);
            Bbox pbcb, pb1;
            const double W = pb.width(), H = pb.height();
            if (vertical) {
                if (ls.location == QLatin1String("left")) {
                    pbcb = {pb.x0, pb.y0, pb.x0 + fraction * W, pb.y1};
                    pb1 = {pb.x0 + (fraction + pad) * W, pb.y0, pb.x1, pb.y1};
                } else {
                    pb1 = {pb.x0, pb.y0, pb.x0 + (1 - fraction - pad) * W, pb.y1};
                    pbcb = {pb.x0 + (1 - fraction) * W, pb.y0, pb.x1, pb.y1};
                }
                // Shrinks the strip along the bar and lets ay_ share out the spare length: 0 puts
                // the bar at the bottom, 1 at the top, 0.5 in the middle.
                const double h = pbcb.height() * shrink;
                const double y0 = pbcb.y0 + ay_ * (pbcb.height() - h);
                pbcb = {pbcb.x0, y0, pbcb.x1, y0 + h};
            } else {
                if (ls.location == QLatin1String("bottom")) {
                    pbcb = {pb.x0, pb.y0, pb.x1, pb.y0 + fraction * H};
                    pb1 = {pb.x0, pb.y0 + (fraction + pad) * H, pb.x1, pb.y1};
                } else {
                    pb1 = {pb.x0, pb.y0, pb.x1, pb.y0 + (1 - fraction - pad) * H};
                    pbcb = {pb.x0, pb.y0 + (1 - fraction) * H, pb.x1, pb.y1};
                }
                const double w = pbcb.width() * shrink;
                const double x0 = pbcb.x0 + ax_ * (pbcb.width() - w);
                pbcb = {x0, pbcb.y0, x0 + w, pbcb.y1};
                aspect = 1.0 / aspect;
            }
            ax->set_position(pb1);
            if (!panchorOff)
                ax->set_anchor(panchor);
            cax = add_axes(pbcb);
        }
        cax->set_anchor(anchor);
        cax->set_box_aspect(aspect);
        cax->set_aspect(QStringLiteral("auto"));
        // The bar needs the unshrunk aspect as well, because its axes locator rescales it when
        // extensions take part of the length.
        kw.insert(QStringLiteral("_box_aspect"), aspect);
        kw.insert(QStringLiteral("orientation"), ls.orientation);
        // Ticks go on the side away from the parent, unless the caller chose a side.
        if (!kw.contains(QStringLiteral("ticklocation")))
            kw.insert(QStringLiteral("ticklocation"), ls.location);
    }
    auto cb = std::make_unique<Colorbar>(cax, mappable, kw);
    // The axes take ownership of the bar; the returned pointer is for use only and ends with them.
    return cax->add(std::move(cb));
}

// ---------------------------------------------------------------------------
// Colorbar

Colorbar::Colorbar(Axes *cax, ScalarMappable *mappable, const Record &kwargs)
    : Artist(&cax->rc()), cax_(cax), mappable_(mappable)
{
    if (!cax || !mappable)
        throw ValueError(QStringLiteral("a colour bar needs its axes and a mappable"));
    // The norm's missing limits from the mappable's values, as matplotlib's bar takes
    // them: a norm set after the values were given (an element's record) is not
    // scaled yet, and the bar would otherwise span 0 to 1 and the drawing with it.
    mappable->autoscale_None();
    set_figure(cax->get_figure());
    set_axes(cax);
    // Taken together with the raw pointer: the token expires when the mappable is deleted, and
    // that is how mappable() knows to return null.
    alive_ = mappable->lifetime_token();
    // Each known keyword is taken out of this copy, so anything still in it afterwards is unknown
    // and throws. A new keyword has to be taken before that check.
    Record kw = kwargs;
    orientation_ = kw.take(QStringLiteral("orientation"), QStringLiteral("vertical")).asString();
    if (orientation_ != QLatin1String("vertical") && orientation_ != QLatin1String("horizontal"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'vertical', 'horizontal'").arg(orientation_));
    const Value tl = kw.take(QStringLiteral("ticklocation"), QStringLiteral("auto"));
    ticklocation_ = tl.asString();
    if (ticklocation_ == QLatin1String("auto"))
        ticklocation_ = orientation_ == QLatin1String("vertical") ? QStringLiteral("right") : QStringLiteral("bottom");
    spacing_ = kw.take(QStringLiteral("spacing"), QStringLiteral("uniform")).asString();
    if (spacing_ != QLatin1String("uniform") && spacing_ != QLatin1String("proportional"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for spacing; supported values are 'uniform', 'proportional'").arg(spacing_));
    // Kept as given. proportional_y checks it, and only when the bar has an extension, so a bad
    // value on a plain bar goes unnoticed.
    extendfrac_ = kw.take(QStringLiteral("extendfrac"));
    extendrect_ = kw.take(QStringLiteral("extendrect"), false).truthy();
    drawedges_ = kw.take(QStringLiteral("drawedges"), false).truthy();
    const Value bV = kw.take(QStringLiteral("boundaries")), vV = kw.take(QStringLiteral("values"));
    if (!bV.isNull())
        userBoundaries_ = value_to_array(bV);
    if (!vV.isNull())
        userValues_ = value_to_array(vV);
    Value extendV = kw.take(QStringLiteral("extend"));
    const Value ticks = kw.take(QStringLiteral("ticks"));
    const Value format = kw.take(QStringLiteral("format"));
    const Value label = kw.take(QStringLiteral("label"));
    const Value alpha = kw.take(QStringLiteral("alpha"));
    if (!alpha.isNull())
        alphaSet_ = alpha.asDouble();
    const Value boxAspect = kw.take(QStringLiteral("_box_aspect"));
    // These two are accepted and dropped: whether a bar is filled comes from the contour set, and
    // the mappable is an argument of its own.
    kw.remove(QStringLiteral("filled"));
    kw.remove(QStringLiteral("mappable"));
    if (!kw.empty())
        throw TypeError(QStringLiteral("Colorbar.__init__() got an unexpected keyword argument '%1'").arg(kw.begin()->first));

    // A contour set brings its own cells: its extended levels and colour values replace any
    // 'boundaries' and 'values' passed in. An 'extend' from the caller still wins over that of the
    // set.
    if (auto *cs = dynamic_cast<ContourSet *>(mappable)) {
        isContour_ = true;
        contourFilled_ = cs->filled();
        userBoundaries_ = cs->extended_levels();
        userValues_ = cs->cvalues();
        if (extendV.isNull())
            extendV = cs->extend();
    }
    // Next in line is the extend of a boundary norm; with none of these sources the bar has no
    // extensions.
    if (extendV.isNull()) {
        const Normalize &n = mappable->get_norm();
        if (const auto *bn = dynamic_cast<const BoundaryNorm *>(&n))
            extendV = bn->extend();
    }
    extend_ = extendV.isNull() ? QStringLiteral("neither") : extendV.asString();
    if (!QStringList{"neither", "both", "min", "max"}.contains(extend_))
        throw ValueError(QStringLiteral("'%1' is not a valid value for extend; supported values are 'neither', 'both', 'min', 'max'").arg(extend_));
    // With values alone, process_values extrapolates the outer boundaries from two inner
    // midpoints, and two midpoints take three values.
    if (!userValues_.empty() && userBoundaries_.empty() && userValues_.size() < 3)
        throw ValueError(QStringLiteral("colorbar values need at least three entries when no boundaries are given"));

    // The bar draws its own outline.
    for (Spine *s : cax_->spines.all())
        s->set_visible(false);
    zorder_ = 0.5;
    // The extensions lie outside the axes box, at axes fractions below 0 and above 1, where
    // clipping to that box would cut them off.
    set_clip_on(false);
    // The axis across the bar carries no meaning, so its major and its minor ticks are both
    // emptied.
    short_axis()->set_ticks({});
    short_axis()->set_ticks({}, std::nullopt, true);
    long_axis()->set_ticks_position(ticklocation_);
    long_axis()->set_label_position(ticklocation_);
    cax_->set_navigate(false);
    // Has to come before ticks and format are applied: it installs a scale and locators of its own
    // and clears the flags that mark the user's.
    reset_scale();
    if (isContour_ && ticks.isNull()) {
        // Ticks sit on the contour's plain levels, not on userBoundaries_, which holds the
        // extended ones.
        long_axis()->set_major_locator(std::make_unique<FixedLocator>(dynamic_cast<ContourSet *>(mappable)->levels(), 10));
        userLocator_ = true;
    }
    if (!ticks.isNull())
        set_ticks(value_to_array(ticks));
    if (!format.isNull()) {
        long_axis()->set_major_formatter(format.asString());
        userFormatter_ = true;
    }
    if (!label.isNull())
        set_label(label.asString());
    // Extensions are drawn inside the room the bar was given: the box shrinks along
    // the long axis by their length (and keeps its aspect over the whole bar).
    if (!boxAspect.isNull())
        baseAspect_ = boxAspect.asDouble();
    // The axes keep the locator below and may call it after the bar is gone. The weak token lets
    // it find that out without touching the bar.
    std::weak_ptr<const int> self = selfToken_;
    cax_->set_axes_locator([this, self](Axes *a) {
        const Bbox pos = a->get_position(true);
        // The token is tested first, so the short circuit keeps extend_ from being read through a
        // dead this.
        if (self.expired() || extend_ == QLatin1String("neither"))
            return pos;
        const std::vector<double> ext = proportional_y().second;
        const double lo = extend_lower() ? ext[0] : 0.0, hi = extend_upper() ? ext[1] : 0.0;
        // The parts add up to len in units of the bar's body. With 0.05 at both ends len is 1.1,
        // the body gets about 0.909 of the length and starts about 0.045 along it, leaving room
        // for each tip.
        const double len = lo + hi + 1, shrink = 1 / len, offset = lo / len;
        if (orientation_ == QLatin1String("vertical")) {
            // Height over width falls with the shorter height, so the aspect is multiplied: 20
            // becomes about 18.2 and the bar keeps its thickness. Setting it only when it differs
            // spares repeated calls during drawing.
            if (baseAspect_ && a->get_box_aspect() != *baseAspect_ * shrink)
                a->set_box_aspect(*baseAspect_ * shrink);
            const double h = pos.height() * shrink, y0 = pos.y0 + offset * pos.height();
            return Bbox{pos.x0, y0, pos.x1, y0 + h};
        }
        // Here the width shrinks, so height over width grows and the aspect is divided: 0.05
        // becomes 0.055 for a shrink of 1 / 1.1.
        if (baseAspect_ && a->get_box_aspect() != *baseAspect_ / shrink)
            a->set_box_aspect(*baseAspect_ / shrink);
        const double w = pos.width() * shrink, x0 = pos.x0 + offset * pos.width();
        return Bbox{x0, pos.y0, x0 + w, pos.y1};
    });
    update();
}

Colorbar::~Colorbar() = default;

// Null once the mappable has been deleted. Go through this rather than mappable_, which keeps its
// old address and may dangle.
ScalarMappable *Colorbar::mappable() const
{
    return alive_.expired() ? nullptr : mappable_;
}

Axis *Colorbar::long_axis() const
{
    return orientation_ == QLatin1String("vertical") ? cax_->yaxis.get() : cax_->xaxis.get();
}

Axis *Colorbar::short_axis() const
{
    return orientation_ == QLatin1String("vertical") ? cax_->xaxis.get() : cax_->yaxis.get();
}

// The mappable's live norm, so changes made through the result alter the plot too. Without a
// mappable it is the bar's own linear norm, made on first use as 0 to 1 unless update has already
// made one from the last limits.
Normalize &Colorbar::norm()
{
    if (ScalarMappable *m = mappable())
        return m->get_norm();
    if (!normCopy_)
        normCopy_ = std::make_unique<Normalize>(0.0, 1.0);
    return *normCopy_;
}

const Colormap &Colorbar::cmap() const
{
    if (ScalarMappable *m = mappable())
        return m->get_cmap();
    if (cmapCopy_)
        return *cmapCopy_;
    // Returned by reference, so it has to outlive the call; a static does, and the default map is
    // looked up just once.
    static const Colormap dflt = get_cmap();
    return dflt;
}

bool Colorbar::extend_lower() const
{
    return extend_ == QLatin1String("both") || extend_ == QLatin1String("min");
}

bool Colorbar::extend_upper() const
{
    return extend_ == QLatin1String("both") || extend_ == QLatin1String("max");
}

// Rebuilds boundaries_ and values_, where cell k lies between boundaries k and k + 1. inside0_ and
// inside1_ tell how many cells at each end belong to extensions; the other methods use them to
// trim to the body. It may also set limits on the shared norm.
void Colorbar::process_values()
{
    Normalize &n = norm();
    const auto *bn = dynamic_cast<const BoundaryNorm *>(&n);
    inside0_ = extend_lower() ? 1 : 0;
    inside1_ = extend_upper() ? 1 : 0;
    if (!userValues_.empty()) {
        values_ = userValues_;
        if (userBoundaries_.empty()) {
            std::vector<double> b(values_.size() + 1);
            // Inner boundaries lie midway between neighbouring values, and each end repeats the
            // width of its neighbour cell. Values 1, 2, 4 give 1.5 and 3 inside, then 2 * 1.5 - 3
            // = 0 and 2 * 3 - 1.5 = 4.5 at the ends.
            for (size_t k = 1; k + 1 < b.size(); ++k)
                b[k] = std::midpoint(values_[k - 1], values_[k]);
            b[0] = 2.0 * b[1] - b[2];
            b.back() = 2.0 * b[b.size() - 2] - b[b.size() - 3];
            boundaries_ = b;
        } else {
            boundaries_ = userBoundaries_;
        }
    } else {
        // A boundary norm's own boundaries come before the user's. With neither, one cell per
        // colour of the map is laid out in norm fractions from 0 to 1, to be turned into data
        // values further down.
        std::vector<double> b;
        if (bn)
            b = bn->boundaries();
        else if (!userBoundaries_.empty())
            b = userBoundaries_;
        else
            b = linspace01(size_t(cmap().N()) + 1);
        // An extension is an extra cell one unit past the end. For fractions that is -1 to 0 with
        // a lower one and 1 to 2 with an upper one, so its midpoint falls outside the norm's range
        // and picks up the under or over colour.
        if (extend_lower())
            b.insert(b.begin(), b.front() - 1);
        if (extend_upper())
            b.push_back(b.back() + 1);
        if (!n.scaled()) {
            n.set_vmin(0.0);
            n.set_vmax(1.0);
        }
        auto [lo, hi] = nonsingularCb(*n.vmin(), *n.vmax());
        // A range the wrong way round: matplotlib sets vmin first, while vmax still
        // holds the smaller end, and its bar, told of the change, widens that empty
        // range before vmax is set, so its lower end lies a tenth lower ((0, -0.5)
        // gives (-0.55, 0)).
        if (*n.vmax() < *n.vmin())
            lo = nonsingularCb(lo, lo).first;
        // Written back to the norm itself, so that bar and plot agree on the widened range: equal
        // limits of 5 and 5 become 4.5 and 5.5 for both.
        n.set_vmin(lo);
        n.set_vmax(hi);
        // Only now, with limits in place, can the fractions become data values. Boundaries from a
        // boundary norm or the user are data values already and must not be converted.
        if (!bn && userBoundaries_.empty())
            b = n.inverse(b);
        boundaries_ = b;
        values_.resize(b.size() - 1);
        // Each cell takes the colour of its midpoint: boundaries 0, 1, 3 give values 0.5 and 2.
        for (size_t k = 0; k + 1 < b.size(); ++k)
            values_[k] = std::midpoint(b[k], b[k + 1]);
    }
    // Two inner boundaries make one cell, the least the bar can show. The indexing below and the
    // trimming in proportional_y and reset_scale rely on this.
    if (boundaries_.size() < inside0_ + inside1_ + 2)
        throw ValueError(QStringLiteral("a colour bar needs at least two boundaries inside its range"));
    // Ends of the body without the extension cells. Boundaries -1, 0, 5, 10, 11 with both
    // extensions give 0 and 10, which become the axis limits.
    vmin_ = boundaries_[inside0_];
    vmax_ = boundaries_[boundaries_.size() - 1 - inside1_];
}

// Returns the body's boundaries as fractions from 0 to 1, and the lengths of the lower and upper
// extensions in units of the body. Both lengths are filled as soon as one end is extended, so
// callers check extend_lower and extend_upper before using either.
std::pair<std::vector<double>, std::vector<double>> Colorbar::proportional_y() const
{
    Normalize &n = const_cast<Colorbar *>(this)->norm();
    const bool boundaryLike = dynamic_cast<const BoundaryNorm *>(&n) || !userBoundaries_.empty();
    const size_t nb = boundaries_.size();
    std::vector<double> y(nb), ys(nb);
    if (boundaryLike) {
        const double b0 = boundaries_[inside0_], b1 = boundaries_[nb - 1 - inside1_];
        const std::vector<double> lin = linspace01(nb);
        for (size_t k = 0; k < nb; ++k) {
            y[k] = span_fraction(boundaries_[k], b0, b1);
            // y stays proportional to the data, while ys follows the spacing along the axis and
            // serves only the automatic extension lengths. For boundaries 0, 1, 10, uniform
            // spacing gives ys 0, 0.5, 1 and proportional spacing 0, 0.1, 1.
            ys[k] = spacing_ == QLatin1String("uniform") ? interp(boundaries_[k], boundaries_, lin) : y[k];
        }
    } else {
        // Called without clipping, so that boundaries beyond the norm's limits keep their distance
        // instead of piling up at 0 or 1.
        y = n(boundaries_, false);
        ys = y;
    }
    std::vector<double> yi(y.begin() + long(inside0_), y.end() - long(inside1_));
    std::vector<double> ysi(ys.begin() + long(inside0_), ys.end() - long(inside1_));
    auto renorm = [](std::vector<double> &v) {
        const double a = v.front(), b = v.back();
        for (double &x : v)
            x = (x - a) / (b - a);
    };
    // Boundaries derived from user values can reach past the norm's limits, so the fractions are
    // stretched to run from exactly 0 to 1 over the body.
    renorm(yi);
    renorm(ysi);
    std::vector<double> ext = {0, 0};
    if (extend_lower() || extend_upper()) {
        const double automin = ysi[1] - ysi[0], automax = ysi.back() - ysi[ysi.size() - 2];
        // Each extension is 0.05 of the body by default. 'auto' copies the end cells, so
        // boundaries 0, 1, 10 give 0.5 and 0.5 with uniform spacing but 0.1 and 0.9 with
        // proportional. One number serves both ends; a pair is lower, then upper.
        ext = {0.05, 0.05};
        if (extendfrac_.isText()) {
            if (extendfrac_.toString().toLower() != QLatin1String("auto"))
                throw ValueError(QStringLiteral("'%1' is not a valid value for extendfrac; supported values are 'auto'").arg(extendfrac_.toString()));
            ext = {automin, automax};
        } else if (!extendfrac_.isNull()) {
            const std::vector<double> f = value_to_array(extendfrac_);
            if (f.size() == 1)
                ext = {f[0], f[0]};
            else if (f.size() == 2)
                ext = f;
            else
                throw ValueError(QStringLiteral("invalid value for extendfrac"));
            if (std::isnan(ext[0]) || std::isnan(ext[1]))
                throw ValueError(QStringLiteral("invalid value for extendfrac"));
        }
    }
    return {yi, ext};
}

// Fits the long axis to the kind of norm and cells. It replaces the scale and some of the
// locators, so it runs at construction and in update_normal, while a plain draw calls update
// alone.
void Colorbar::reset_scale()
{
    process_values();
    Normalize &n = norm();
    normClass_ = n.class_name();
    const auto *bn = dynamic_cast<const BoundaryNorm *>(&n);
    std::unique_ptr<Scale> sc;
    // Tested before the boundary case, since a contour set fills userBoundaries_ too and would
    // otherwise lose its logarithmic axis.
    if (isContour_ && normClass_ == QLatin1String("LogNorm"))
        sc = make_scale(QStringLiteral("log"));
    else if (bn || !userBoundaries_.empty()) {
        if (spacing_ == QLatin1String("uniform")) {
            const std::vector<double> b = boundaries_;
            const std::vector<double> lin = linspace01(b.size());
            // A little slack, so that limits which miss an end by rounding still map to 0 or 1 and
            // not to the outside marks.
            const double eps = (b.back() - b.front()) * 1e-6;
            // Gives every cell the same length, whatever its span of data: with boundaries 0, 1,
            // 10 the value 1 sits at 0.5. Values outside go to -1 or 2, off the bar, where interp
            // alone would pile them up at its ends. The tables are captured by copy, so a later
            // process_values does not alter the scale.
            sc = std::make_unique<FunctionScale>(
                [b, lin, eps](double x) {
                    if (x < b.front() - eps)
                        return -1.0;
                    if (x > b.back() + eps)
                        return 2.0;
                    return interp(x, b, lin);
                },
                [b, lin](double x) { return interp(x, lin, b); });
        } else {
            sc = make_scale(QStringLiteral("linear"));
        }
    } else if (normClass_ == QLatin1String("LogNorm")) {
        sc = make_scale(QStringLiteral("log"));
    } else if (const auto *sl = dynamic_cast<const SymLogNorm *>(&n)) {
        sc = make_scale(QStringLiteral("symlog"), Record{{QStringLiteral("base"), sl->base()},
                                                         {QStringLiteral("linthresh"), sl->linthresh()},
                                                         {QStringLiteral("linscale"), sl->linscale()}});
    } else if (normClass_ == QLatin1String("Normalize")) {
        sc = make_scale(QStringLiteral("linear"));
    } else {
        // Other norms serve as the scale themselves, so that data values sit where their colours
        // are. A norm without limits cannot be inverted, so its values then pass through
        // unchanged.
        Normalize *np = &n;
        sc = std::make_unique<FunctionScale>([np](double x) { return (*np)(x, false); },
                                             [np](double x) { return np->scaled() ? np->inverse(x) : x; });
    }
    long_axis()->set_scale(std::move(sc));
    // Marks everything as the bar's own again; callers that apply user ticks or formats do so
    // after this and set the flags anew.
    userLocator_ = userMinor_ = userFormatter_ = false;
    if (bn) {
        long_axis()->set_major_locator(std::make_unique<FixedLocator>(bn->boundaries(), 10));
        long_axis()->set_minor_locator(std::make_unique<FixedLocator>(bn->boundaries()));
    } else if (!userBoundaries_.empty()) {
        // The body's boundaries only: the made-up outer edge of an extension cell is no value to
        // label.
        std::vector<double> b(boundaries_.begin() + long(inside0_), boundaries_.end() - long(inside1_));
        long_axis()->set_major_locator(std::make_unique<FixedLocator>(b, 10));
        long_axis()->set_minor_locator(std::make_unique<NullLocator>());
    } else if (long_axis()->get_scale_name() == QLatin1String("linear") || long_axis()->get_scale_name() == QLatin1String("function")) {
        // Logarithmic scales keep the minor ticks that came with them; these two start without
        // any.
        long_axis()->set_minor_locator(std::make_unique<NullLocator>());
    }
    // The setting follows the long axis: y for a vertical bar, x for a horizontal one.
    const QString minorKey = orientation_ == QLatin1String("vertical") ? QStringLiteral("ytick.minor.visible")
                                                                         : QStringLiteral("xtick.minor.visible");
    if (rc().get(minorKey).truthy())
        minorticks_on();
}

// Brings limits, cell edges and data limits in line with the norm as it is now. Since draw and
// get_ticks call it every time, it leaves the scale and the locators alone.
void Colorbar::update()
{
    if (!mappable() && !normCopy_) {
        // The mappable is gone: keep drawing with what it had.
        normCopy_ = std::make_unique<Normalize>(vmin_, vmax_);
    }
    // Run again because the norm's limits may have changed since the last call.
    process_values();
    // Only real changes touch the axes: a draw must not mark the figure stale again.
    auto setX = [&](double a, double b) {
        const auto cur = cax_->get_xlim();
        if (cur.first != a || cur.second != b)
            cax_->set_xlim(a, b);
    };
    auto setY = [&](double a, double b) {
        const auto cur = cax_->get_ylim();
        if (cur.first != a || cur.second != b)
            cax_->set_ylim(a, b);
    };
    if (orientation_ == QLatin1String("vertical")) {
        setX(0.0, 1.0);
        setY(vmin_, vmax_);
    } else {
        setY(0.0, 1.0);
        setX(vmin_, vmax_);
    }
    auto [y, ext] = proportional_y();
    Normalize &n = norm();
    const bool boundaryLike = dynamic_cast<const BoundaryNorm *>(&n) || !userBoundaries_.empty();
    if (boundaryLike) {
        // Turns fractions back into data values, reversing the step in proportional_y that made
        // them. Boundary cells were scaled linearly, so 0, 0.1, 1 over limits 0 and 10 become 0,
        // 1, 10; the others went through the norm and return by its inverse.
        for (double &v : y)
            v = span_value(v, vmin_, vmax_);
    } else {
        y = n.inverse(y);
    }
    y_ = y;
    // The bar's cells in its axes' data limits, where a mesh of them would put them
    // (0 to 1 across, the boundaries along): a locator of either axis finds their
    // smallest positive value there (a log locator on the short axis 1, as for
    // matplotlib's bar; it found none and refused to draw).
    std::vector<double> across, along;
    for (double v : y_)
        for (double u : {0.0, 1.0}) {
            across.push_back(u);
            along.push_back(v);
        }
    if (orientation_ == QLatin1String("vertical"))
        cax_->update_datalim(across.data(), along.data(), across.size());
    else
        cax_->update_datalim(along.data(), across.data(), across.size());
}

// One colour per value, extension cells included. The bar's own alpha comes first, then that of
// the mappable if it is an artist.
std::vector<Rgba> Colorbar::colors_of(const std::vector<double> &vals)
{
    std::optional<double> alpha = alphaSet_;
    if (!alpha)
        if (auto *a = dynamic_cast<Artist *>(mappable()))
            alpha = a->get_alpha();
    if (isContour_) {
        if (auto *cs = dynamic_cast<ContourSet *>(mappable())) {
            // A contour set already holds its colours, one per cell, so vals is not consulted, and
            // their alpha changes only when the bar has one of its own.
            std::vector<Rgba> c = cs->tcolors();
            if (alphaSet_)
                for (Rgba &q : c)
                    q.a = *alphaSet_;
            return c;
        }
    }
    Normalize &n = norm();
    const std::vector<double> nv = n(vals);
    // Such a norm yields positions in the map's table rather than fractions, and the two need
    // different lookups: an index of 1 is the second colour, a fraction of 1 the last.
    if (n.returns_indices())
        return cmap().from_indices(nv, alpha);
    return cmap()(nv, alpha);
}

// Call after the mappable's norm or map was replaced, or with another mappable to switch to it.
// Null keeps the present one and just refreshes. The scale is chosen first, then update sets
// limits on it.
void Colorbar::update_normal(ScalarMappable *m)
{
    if (m && m != mappable_) {
        mappable_ = m;
        alive_ = m->lifetime_token();
    }
    reset_scale();
    update();
    stale();
}

void Colorbar::set_label(const QString &label, const QString &loc, const Record &kwargs)
{
    if (orientation_ == QLatin1String("vertical"))
        cax_->set_ylabel(label, {}, std::nullopt, loc, kwargs);
    else
        cax_->set_xlabel(label, {}, std::nullopt, loc, kwargs);
}

void Colorbar::set_ticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels, bool minor)
{
    // The flag notes that these ticks are the user's. reset_scale clears it, so it must be set
    // after that call, as the constructor does.
    long_axis()->set_ticks(ticks, labels, minor);
    (minor ? userMinor_ : userLocator_) = true;
}

void Colorbar::set_ticklabels(const QStringList &labels)
{
    long_axis()->set_ticklabels(labels);
    userFormatter_ = true;
}

std::vector<double> Colorbar::get_ticks(bool minor)
{
    // Refreshed first, so that the ticks match the norm's present limits and not those of the last
    // draw.
    update();
    return minor ? long_axis()->get_minorticklocs() : long_axis()->get_majorticklocs();
}

void Colorbar::set_locator(std::unique_ptr<Locator> l)
{
    long_axis()->set_major_locator(std::move(l));
    userLocator_ = true;
}

void Colorbar::set_minor_locator(std::unique_ptr<Locator> l)
{
    long_axis()->set_minor_locator(std::move(l));
    userMinor_ = true;
}

void Colorbar::set_formatter(std::unique_ptr<Formatter> f)
{
    long_axis()->set_major_formatter(std::move(f));
    userFormatter_ = true;
}

// Logarithmic axes use their own minor ticks and the rest get automatic subdivisions. Bars made of
// boundaries are left as they are, since positions between two boundaries all share one colour.
void Colorbar::minorticks_on()
{
    const QString s = long_axis()->get_scale_name();
    if (s == QLatin1String("log") || s == QLatin1String("symlog")) {
        long_axis()->minorticks_on();
        return;
    }
    if (!userBoundaries_.empty() || dynamic_cast<const BoundaryNorm *>(&norm()))
        return;
    long_axis()->set_minor_locator(std::make_unique<AutoMinorLocator>());
}

void Colorbar::minorticks_off()
{
    long_axis()->set_minor_locator(std::make_unique<NullLocator>());
}

// Paints in layers: cells, extensions or contour lines first, then the dividing edges, and the
// outline last so that it covers the borders of the cells.
void Colorbar::draw(Renderer &r)
{
    if (!visible_)
        return;
    update();
    const bool vertical = orientation_ == QLatin1String("vertical");
    const TransformPtr ta = cax_->transAxes();
    auto [yfrac, ext] = proportional_y();
    // Tips in axes fractions: extensions of 0.05 reach from -0.05 to 1.05. Without one the tip
    // falls on the end itself, which lets the outline below use a single list of points.
    const double bot = extend_lower() ? -ext[0] : 0.0, top = extend_upper() ? 1 + ext[1] : 1.0;
    // Shapes are written as (across, along) and swapped here for a horizontal bar, so each is
    // described once.
    auto axesPoint = [&](double u, double v) { return vertical ? ta->transform(u, v) : ta->transform(v, u); };
    auto polygon = [&](const std::vector<std::pair<double, double>> &pts, bool close) {
        QPainterPath qp;
        for (size_t k = 0; k < pts.size(); ++k) {
            const Point p = axesPoint(pts[k].first, pts[k].second);
            if (k == 0)
                qp.moveTo(r.to_qt(p.x, p.y));
            else
                qp.lineTo(r.to_qt(p.x, p.y));
        }
        if (close)
            qp.closeSubpath();
        return qp;
    };
    const bool filled = !isContour_ || contourFilled_;
    if (filled) {
        // The inner values (without the extensions) as a mesh along the long axis.
        std::vector<double> inner(values_.begin() + long(inside0_), values_.end() - long(inside1_));
        std::vector<Rgba> all = colors_of(values_);
        // Fewer colours than cells: the last one is repeated, so the lookups below stay in range.
        if (all.size() < values_.size())
            all.resize(values_.size(), all.empty() ? Rgba{} : all.back());
        const size_t nb = y_.size() - 1;
        std::vector<Point> corners;
        corners.reserve(2 * y_.size());
        // Corners go row by row: a vertical bar is nb rows of one cell, a horizontal one a single
        // row of nb cells. Either way there are 2 * (nb + 1) corners, in the order the mesh's row
        // and column counts imply.
        if (vertical) {
            for (double v : y_) {
                corners.push_back({0.0, v});
                corners.push_back({1.0, v});
            }
        } else {
            for (int row = 0; row < 2; ++row)
                for (double v : y_)
                    corners.push_back({v, double(row)});
        }
        if (nb >= 1) {
            // Built afresh for this draw and not linked to the figure, so that
            // setting it up marks nothing stale.
            solids_ = std::make_unique<QuadMesh>(vertical ? int(nb) : 1, vertical ? 1 : int(nb), corners, &rc());
            List fc;
            for (size_t k = 0; k < nb; ++k) {
                // Skips the under colour: with a lower extension the first cell of the body takes
                // all[1].
                const Rgba &c = all[std::min(inside0_ + k, all.size() - 1)];
                fc.push_back(List{c.r, c.g, c.b, c.a});
            }
            solids_->set_facecolor(fc);
            solids_->set_transform(cax_->transData());
            solids_->set_clip_box(cax_->bbox());
            solids_->draw(r);
        }
        // The extensions in the under and over colours.
        GraphicsContext gc;
        // Smoothed edges would blend with the background and leave a faint seam where a tip meets
        // the cells.
        gc.antialiased = false;
        gc.linewidth = 0;
        if (extend_lower() && !all.empty()) {
            const Rgba c = all.front();
            const QColor q = c.toQColor();
            // A box or a triangle standing on the end of the bar, with its point at half the
            // width.
            const QPainterPath p = extendrect_ ? polygon({{0, 0}, {0, bot}, {1, bot}, {1, 0}}, true)
                                               : polygon({{0, 0}, {0.5, bot}, {1, 0}}, true);
            r.draw_path(p, gc, &q);
        }
        if (extend_upper() && !all.empty()) {
            const Rgba c = all.back();
            const QColor q = c.toQColor();
            // The same shape mirrored at the upper end, in the last colour of the list.
            const QPainterPath p = extendrect_ ? polygon({{0, 1}, {0, top}, {1, top}, {1, 1}}, true)
                                               : polygon({{0, 1}, {0.5, top}, {1, 1}}, true);
            r.draw_path(p, gc, &q);
        }
    } else if (auto *cs = dynamic_cast<ContourSet *>(mappable())) {
        // Line contours: a line across the bar at each level.
        const std::vector<Rgba> cols = cs->tcolors();
        const TransformPtr td = cax_->transData();
        const std::vector<double> &lv = cs->levels();
        for (size_t k = 0; k < lv.size(); ++k) {
            // Levels outside the body would be drawn off the bar. min and max keep the test right
            // for a range that runs downwards.
            if (lv[k] < std::min(vmin_, vmax_) || lv[k] > std::max(vmin_, vmax_))
                continue;
            GraphicsContext gc;
            gc.color = cols[std::min(k, cols.size() - 1)].toQColor();
            gc.linewidth = rc().number(QStringLiteral("lines.linewidth"));
            const Point a = vertical ? td->transform(0, lv[k]) : td->transform(lv[k], 0);
            const Point b = vertical ? td->transform(1, lv[k]) : td->transform(lv[k], 1);
            // The place along the bar comes from the data, but the line's ends come from the axes
            // box, so it crosses the full width whatever the limits of the short axis are.
            const Point a2 = vertical ? Point{ta->transform(0, 0).x, a.y} : Point{a.x, ta->transform(0, 0).y};
            const Point b2 = vertical ? Point{ta->transform(1, 1).x, b.y} : Point{b.x, ta->transform(1, 1).y};
            const double xs[2] = {a2.x, b2.x}, ys[2] = {a2.y, b2.y};
            r.draw_polyline(xs, ys, 2, gc);
        }
    }
    const Rgba edge = rgba(rc().get(QStringLiteral("axes.edgecolor")));
    const double alw = rc().number(QStringLiteral("axes.linewidth"));
    if (drawedges_) {
        GraphicsContext gc;
        gc.color = edge.toQColor();
        gc.linewidth = 0.5 * alw;
        for (size_t k = 1; k + 1 < yfrac.size(); ++k) {
            const QPainterPath p = polygon({{0, yfrac[k]}, {1, yfrac[k]}}, false);
            r.draw_path(p, gc, nullptr);
        }
        // With an extension the outline goes round the tip and leaves the border with the body
        // open, so that border gets a line of its own.
        if (extend_lower())
            r.draw_path(polygon({{0, 0}, {1, 0}}, false), gc, nullptr);
        if (extend_upper())
            r.draw_path(polygon({{0, 1}, {1, 1}}, false), gc, nullptr);
    }
    // The outline, with the tips of the extensions.
    GraphicsContext gc;
    gc.color = edge.toQColor();
    gc.linewidth = alw;
    gc.joinstyle = Qt::MiterJoin;
    gc.capstyle = Qt::SquareCap;
    // One closed path round body and tips. Without extensions bot is 0 and top is 1, the middle
    // points fall on the end edges, and the path is a plain rectangle.
    const QPainterPath outline = extendrect_
                                     ? polygon({{0, 0}, {0, bot}, {1, bot}, {1, 0}, {1, 1}, {1, top}, {0, top}, {0, 1}}, true)
                                     : polygon({{0, 0}, {0.5, bot}, {1, 0}, {1, 1}, {0.5, top}, {0, 1}}, true);
    r.draw_path(outline, gc, nullptr);
}

} // namespace velmora::plot
