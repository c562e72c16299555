/*
 * Maintains one plot area of a figure: it maps data to display pixels, tracks the range of its
 * data, fits the view limits to that range and draws the children in z-order. The transforms are
 * built once over callbacks that read the scales, viewLim_ and position_, so a later change of
 * those needs no rebuilding. Adding a line, patch or collection widens dataLim_;
 * request_autoscale_view marks the view stale, and the next limit getter or draw runs the fit
 * through unstale_viewLim. Axes that share x or y are found through groups cached in the figure,
 * and limits, scales and ticks are carried to the whole group. draw settles the limits, then the
 * aspect, then the titles, because each step reads what the one before has set.
 */
#include "plot/axes.h"
#include "plot/stats.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/gridspec.h"
#include "plot/legend.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

VELMORA_LOGGER("velmora.plot.axes")

namespace velmora::plot {

// ---------------------------------------------------------------------------
// Spine

Spine::Spine(Axes *ax, const QString &side) : Patch(&ax->rc()), ax_(ax), side_(side)
{
    // Both pointers are needed before the first transform is made: get_spine_transform takes the
    // figure from figure_ to turn an outward offset from points into pixels.
    axes_ = ax;
    figure_ = ax->get_figure();
    const RcParams &r = ax->rc();
    zorder_ = 2.5;
    // Outward by 0 points means on the edge of the axes box; get_spine_transform returns its
    // unshifted base for it.
    position_ = List{QStringLiteral("outward"), 0.0};
    set_linewidth(r.number(QStringLiteral("axes.linewidth")));
    set_edgecolor(r.get(QStringLiteral("axes.edgecolor")));
    set_facecolor(QStringLiteral("none"));
    fill_ = false;
    // A square cap carries the line half its width past its end, so two spines that meet at a
    // corner close it without a notch.
    cap_ = Qt::SquareCap;
    join_ = Qt::MiterJoin;
    set_visible(r.flag(QStringLiteral("axes.spines.") + side));
    // The line is centred on the edge of the axes box, so clipping to that box would cut away the
    // outer half of its width.
    clip_on_ = false;
}

// Needs transAxes and transData of the axes, so Axes::init calls it after setup_transforms and
// once the four spine pointers are in place.
void Spine::attach()
{
    set_transform(get_spine_transform());
}

bool Spine::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("position")) {
        set_position(v);
        return true;
    }
    if (k == QLatin1String("bounds")) {
        // Two numbers become the low and high bound. A value with another count is still reported
        // as handled but leaves the bounds as they are.
        const std::vector<double> b = value_to_array(v);
        if (b.size() == 2)
            set_bounds(b[0], b[1]);
        return true;
    }
    return Patch::set_property(k, v);
}

// Accepts "center", "zero" or a pair such as ("outward", 10), ("axes", 0.25) or ("data", 3). The
// checks come before position_ is touched, so a ValueError leaves the spine where it was.
void Spine::set_position(const Value &pos)
{
    if (pos.isText()) {
        const QString s = pos.toString();
        if (s != QLatin1String("center") && s != QLatin1String("zero"))
            throw ValueError(QStringLiteral("position[0] should be one of 'outward', 'axes', or 'data' "));
    } else {
        const List l = pos.isList() ? pos.toList() : List{};
        if (l.size() != 2)
            throw ValueError(QStringLiteral("position should be 'center' or 2-tuple"));
        const QString kind = l[0].asString();
        if (kind != QLatin1String("outward") && kind != QLatin1String("axes") && kind != QLatin1String("data"))
            throw ValueError(QStringLiteral("position[0] should be one of 'outward', 'axes', or 'data' "));
        // The number is not kept here; get_spine_transform reads the amount again from position_.
        value_number(l[1], QStringLiteral("position[1]"));
    }
    // Has to be stored before the next line, because get_spine_transform works from position_ and
    // not from an argument.
    position_ = pos;
    set_transform(get_spine_transform());
    // The ticks of the axis on this side go with the spine, as matplotlib's
    // set_position resets them: ticks drawn before kept the former transform, and
    // a spine moved outward left its tick marks and labels behind at the axes' edge.
    Axis *axis = (side_ == QLatin1String("left") || side_ == QLatin1String("right")) ? ax_->yaxis.get() : ax_->xaxis.get();
    if (axis) axis->update_tick_transforms();
    stale();
}

// An empty optional frees that end again: get_path then takes it from the current view limit, so
// the spine follows zooming on that side.
void Spine::set_bounds(std::optional<double> low, std::optional<double> high)
{
    low_ = low;
    high_ = high;
    stale();
}

// Builds the mapping for the two-point line of get_path. Along the spine the coordinate is a data
// value; across it, it is an axes fraction of 0 or 1, which the chosen position either shifts in
// pixels or replaces altogether.
TransformPtr Spine::get_spine_transform() const
{
    const bool vertical = side_ == QLatin1String("left") || side_ == QLatin1String("right");
    TransformPtr base = vertical ? blended(ax_->transAxes(), ax_->transData())
                                 : blended(ax_->transData(), ax_->transAxes());
    QString kind;
    double amount = 0;
    if (position_.isText()) {
        // The two words are short for pairs: "center" is ("axes", 0.5) and "zero" is ("data", 0).
        if (position_.toString() == QLatin1String("center")) {
            kind = QStringLiteral("axes");
            amount = 0.5;
        } else {
            kind = QStringLiteral("data");
            amount = 0;
        }
    } else {
        kind = position_.toList()[0].asString();
        amount = position_.toList()[1].asDouble();
    }
    if (kind == QLatin1String("outward")) {
        if (amount == 0)
            return base;
        double ox = 0, oy = 0;
        if (side_ == QLatin1String("left")) ox = -1;
        else if (side_ == QLatin1String("right")) ox = 1;
        else if (side_ == QLatin1String("bottom")) oy = -1;
        else oy = 1;
        // The pointer is copied into a local so that the callback holds the figure and not this
        // spine. The dpi is read when the callback runs, so the offset follows a change of
        // resolution: 10 points are 10 pixels at 72 dpi and 20 at 144. The figure must outlive the
        // transform.
        Figure *fig = figure_;
        return compose(base, dynamic_affine([=]() {
            const double d = amount / 72.0 * fig->get_dpi();
            return Affine2D().translate(ox * d, oy * d);
        }));
    }
    // The matrix has a zero factor across the spine, so the 0 or 1 from get_path drops out and
    // just the shift remains. A left and a right spine both set to ("axes", 0.25) therefore stand
    // at the same place, a quarter of the width in.
    if (kind == QLatin1String("axes")) {
        // The line's axes coordinate (0 or 1) becomes amount.
        const TransformPtr fix = affine_transform(vertical ? Affine2D(0, 0, 0, 1, amount, 0) : Affine2D(1, 0, 0, 0, 0, amount));
        return compose(fix, base);
    }
    // data
    if (vertical)
        return blended(compose(affine_transform(Affine2D(0, 0, 0, 1, amount, 0)), ax_->transData()), ax_->transData());
    // The fixed coordinate is replaced by amount before transData is applied, so the spine passes
    // through the axis scale and moves with the limits. With ("data", 0) and linear x limits of -1
    // to 3, a left spine stands a quarter of the way across the box.
    return blended(ax_->transData(), compose(affine_transform(Affine2D(1, 0, 0, 0, 0, amount)), ax_->transData()));
}

Path Spine::get_path() const
{
    const bool vertical = side_ == QLatin1String("left") || side_ == QLatin1String("right");
    // Reads the stored limits directly, since the viewLim() getter may start an autoscale and is
    // not const. Axes::draw settles the limits before it draws the spines.
    const Bbox v = ax_->viewLim_;
    double lo = vertical ? v.y0 : v.x0, hi = vertical ? v.y1 : v.x1;
    if (low_) lo = *low_;
    if (high_) hi = *high_;
    // Left and bottom lie at axes fraction 0, right and top at 1. This is the value that an "axes"
    // or "data" position later overrides in the transform.
    const double fixed = (side_ == QLatin1String("left") || side_ == QLatin1String("bottom")) ? 0.0 : 1.0;
    if (vertical)
        return Path({{fixed, lo}, {fixed, hi}});
    return Path({{lo, fixed}, {hi, fixed}});
}

void Spine::draw(Renderer &r)
{
    if (!visible_)
        return;
    Patch::draw(r);
}

// Returns the box of the line, widened by the tick marks that sit on it. One major and one minor
// tick stand for the rest of their kind, so the cost does not grow with the number of ticks beyond
// the update_ticks call.
Bbox Spine::get_window_extent(Renderer *r)
{
    const Path dp = get_display_path();
    Bbox bb = dp.extents();
    Axis *axis = (side_ == QLatin1String("left") || side_ == QLatin1String("right")) ? ax_->yaxis.get() : ax_->xaxis.get();
    if (!axis || !axis->get_visible())
        return bb;
    std::vector<Bbox> boxes = {bb};
    const std::vector<Tick *> drawn = axis->update_ticks();
    const Tick *major = nullptr, *minor = nullptr;
    for (const Tick *t : drawn) {
        if (t->is_major() && !major) major = t;
        if (!t->is_major() && !minor) minor = t;
    }
    const double dpi = r ? r->dpi() : figure_->get_dpi();
    for (const Tick *t : {major, minor}) {
        if (!t)
            continue;
        Bbox b0 = bb;
        const double tickl = t->get_size();
        // Shares of the tick length outside and inside the axes box: all outside by default, all
        // inside for "in", half and half for "inout". The length is in points, so a 3.5 point tick
        // pointing outwards at 144 dpi gives 3.5 / 72 * 144 = 7 pixels outside.
        double padout = 1, padin = 0;
        if (t->tickdir() == QLatin1String("in")) { padout = 0; padin = 1; }
        else if (t->tickdir() == QLatin1String("inout")) { padout = 0.5; padin = 0.5; }
        padout = padout * tickl / 72 * dpi;
        padin = padin * tickl / 72 * dpi;
        // tick1line is the mark on the left or bottom side and tick2line the one on the right or
        // top, so a hidden mark adds nothing to the box of its spine.
        if (t->tick1line->get_visible()) {
            if (side_ == QLatin1String("left")) { b0.x0 -= padout; b0.x1 += padin; }
            else if (side_ == QLatin1String("bottom")) { b0.y0 -= padout; b0.y1 += padin; }
        }
        if (t->tick2line->get_visible()) {
            if (side_ == QLatin1String("right")) { b0.x1 += padout; b0.x0 -= padin; }
            else if (side_ == QLatin1String("top")) { b0.y1 += padout; b0.y0 -= padout; }
        }
        boxes.push_back(b0);
    }
    return Bbox::united(boxes);
}

Spine *Spines::operator[](const QString &side) const
{
    if (side == QLatin1String("left")) return left;
    if (side == QLatin1String("right")) return right;
    if (side == QLatin1String("bottom")) return bottom;
    if (side == QLatin1String("top")) return top;
    throw KeyError(QStringLiteral("'%1'").arg(side));
}

// ---------------------------------------------------------------------------
// Axes: construction

Axes::Axes(Figure *fig, const Bbox &position, const Record &kwargs) : Artist(nullptr)
{
    // Must be set before init, which hands the figure on to the spines, the background patch and
    // the titles.
    figure_ = fig;
    // The position is in fractions of the figure. position_ is the box in use, while
    // originalPosition_ is kept as the starting point for apply_aspect.
    position_ = originalPosition_ = position;
    init(kwargs);
}

Axes::Axes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs) : Artist(nullptr), spec_(std::move(spec))
{
    figure_ = fig;
    // The parameter was moved into the member by the initialiser list, so the member has to be
    // used from here on; spec is null by now.
    position_ = originalPosition_ = spec_->get_position(fig);
    init(kwargs);
}

Axes::~Axes()
{
    // Children refer to the axes; drop them before the axes' parts.
    children_.clear();
    legend_.reset();
}

bool Axes::isinstance(const QString &name) const
{
    return name == QLatin1String("Axes") || name == QLatin1String("_AxesBase") || Artist::isinstance(name);
}

// Chains data to pixels in three steps: the axis scales, then the view limits to 0..1, then the
// axes box. The callbacks look up xaxis, yaxis and viewLim_ when they run and not when they are
// made. That is why init can call this before the axis objects exist, and why clear can replace
// those objects without building the transforms again.
void Axes::setup_transforms()
{
    transAxes_ = bbox_transform_to([this]() { return bbox(); });
    // x and y are mapped independently here. The inverse functions are given as well, since a
    // mapping such as a logarithm cannot be undone by inverting a matrix.
    transScale_ = separable([this](double x) { return xaxis->scale().forward(x); },
                            [this](double y) { return yaxis->scale().forward(y); },
                            [this](double x) { return xaxis->scale().inverse(x); },
                            [this](double y) { return yaxis->scale().inverse(y); },
                            [this]() {
                                // Bit 1 stands for a linear x scale and bit 2 for a linear y
                                // scale, so 3 means that both are linear and 0 that neither is.
                                return (xaxis->scale().name() == "linear" ? 1 : 0) | (yaxis->scale().name() == "linear" ? 2 : 0);
                            });
    // Takes the scaled view limits to 0 and 1. For x limits of 10 to 20 on a linear scale the
    // factor is 0.1 and the shift -1, so 15 lands on 0.5. Reversed limits give a negative factor,
    // which is all an inverted axis needs.
    transLimits_ = dynamic_affine([this]() {
        const double x0 = xaxis->scale().forward(viewLim_.x0), x1 = xaxis->scale().forward(viewLim_.x1);
        const double y0 = yaxis->scale().forward(viewLim_.y0), y1 = yaxis->scale().forward(viewLim_.y1);
        // Limits near the largest doubles: a span that overflows is taken through its
        // half (matplotlib's limits become infinite there and draw nothing).
        const auto scale = [](double lo, double hi) {
            const double span = hi - lo;
            // With limits of -1e308 and 1e308 the span overflows to infinity, but its half, 1e308,
            // does not; 0.5 divided by that half is the factor wanted. Limits that are infinite
            // themselves do not take this branch.
            if (std::isinf(span) && std::isfinite(lo) && std::isfinite(hi))
                return 0.5 / (hi * 0.5 - lo * 0.5);
            // Equal limits would divide by zero; a factor of 1 keeps the matrix finite and
            // invertible.
            return span != 0 ? 1.0 / span : 1.0;
        };
        const double sx = scale(x0, x1), sy = scale(y0, y1);
        return Affine2D(sx, 0, 0, sy, -x0 * sx, -y0 * sy);
    });
    transData_ = compose(transScale_, compose(transLimits_, transAxes_));
}

// Builds the parts in order of need: transforms, axis objects, spines, background, titles, and the
// keyword arguments last, because their setters reach into the parts made before.
void Axes::init(const Record &kwargs)
{
    const RcParams &r = rc();
    zorder_ = 0;
    // Comes before the spines, the patch and the titles, which each take a copy of the transform
    // pointers when they are set up.
    setup_transforms();
    xaxis = std::make_unique<Axis>(this, true);
    yaxis = std::make_unique<Axis>(this, false);
    for (const char *side : {"left", "right", "bottom", "top"}) {
        auto s = std::make_unique<Spine>(this, QLatin1String(side));
        if (QLatin1String(side) == QLatin1String("left")) spines.left = s.get();
        else if (QLatin1String(side) == QLatin1String("right")) spines.right = s.get();
        else if (QLatin1String(side) == QLatin1String("bottom")) spines.bottom = s.get();
        else spines.top = s.get();
        spineObjs_.push_back(std::move(s));
    }
    for (auto &s : spineObjs_)
        s->attach();
    facecolor_ = r.get(QStringLiteral("axes.facecolor"));
    // A unit square in axes coordinates: under transAxes_ it fills the axes box whatever the
    // position, so it never has to be resized.
    patch_ = std::make_unique<Rectangle>(Point{0, 0}, 1, 1, 0.0, &r);
    patch_->set_figure(figure_);
    patch_->set_axes(this);
    patch_->set_transform(transAxes_);
    patch_->set_facecolor(facecolor_);
    patch_->set_edgecolor(QStringLiteral("none"));
    patch_->set_linewidth(0);
    patch_->set_clip_on(false);
    xmargin_ = r.number(QStringLiteral("axes.xmargin"));
    ymargin_ = r.number(QStringLiteral("axes.ymargin"));
    axisbelow_ = r.get(QStringLiteral("axes.axisbelow"));
    cycle_ = r.color_cycle();
    titleOffset_ = r.number(QStringLiteral("axes.titlepad"));
    // Builds one of the three titles at the top edge of the box; they differ in their x fraction
    // and horizontal alignment.
    auto mkTitle = [&](double x, const char *ha) {
        auto t = std::make_unique<Text>(x, 1.0, QString(), &r);
        t->set_figure(figure_);
        t->set_axes(this);
        t->set_fontsize(r.get(QStringLiteral("axes.titlesize")));
        t->set_fontweight(r.get(QStringLiteral("axes.titleweight")));
        t->set_va(QStringLiteral("baseline"));
        t->set_ha(QLatin1String(ha));
        const Value tc = r.get(QStringLiteral("axes.titlecolor"));
        // "auto" is not a colour. It leaves the title in the colour that the Text was constructed
        // with.
        if (!(tc.isText() && tc.toString() == QLatin1String("auto")))
            t->set_color(tc);
        t->set_clip_on(false);
        // The pad is added after transAxes_, in pixels, so it does not scale with the height of
        // the axes. titleOffset_ is read when the callback runs, so a new pad from set_title moves
        // titles that exist already: 6 points are 12 pixels at 144 dpi.
        t->set_transform(compose(transAxes_, dynamic_affine([this]() {
                                     return Affine2D().translate(0, titleOffset_ * figure_->get_dpi() / 72.0);
                                 })));
        return t;
    };
    title_ = mkTitle(0.5, "center");
    leftTitle_ = mkTitle(0.0, "left");
    rightTitle_ = mkTitle(1.0, "right");
    const Value ty = r.get(QStringLiteral("axes.titley"));
    if (!ty.isNull()) {
        // A height given by the settings is final: with this flag set, update_title_position
        // returns at once and does not lift the titles clear of the ticks.
        titleYSet_ = true;
        for (Text *t : {title_.get(), leftTitle_.get(), rightTitle_.get()})
            t->set_y(ty.asDouble());
    }

    // keyword arguments
    for (const auto &e : kwargs) {
        // Arguments take effect in the order in which the record yields them, and that order can
        // matter. Limits are checked against the scale in force at that moment, so a log xscale
        // placed before xlim makes a limit of 0 fall back to the current one.
        const QString &k = e.first;
        const Value &v = e.second;
        if (k == QLatin1String("facecolor") || k == QLatin1String("fc"))
            set_facecolor(v);
        else if (k == QLatin1String("frameon"))
            set_frame_on(value_bool(v));
        else if (k == QLatin1String("xscale"))
            set_xscale(v.asString());
        else if (k == QLatin1String("yscale"))
            set_yscale(v.asString());
        else if (k == QLatin1String("xlim") || k == QLatin1String("ylim")) {
            const std::vector<double> l = value_to_array(v);
            if (l.size() != 2)
                throw ValueError(QStringLiteral("%1 must be a pair").arg(k));
            if (k == QLatin1String("xlim"))
                set_xlim(l[0], l[1]);
            else
                set_ylim(l[0], l[1]);
        } else if (k == QLatin1String("xlabel"))
            set_xlabel(v.asString());
        else if (k == QLatin1String("ylabel"))
            set_ylabel(v.asString());
        else if (k == QLatin1String("title"))
            set_title(v.asString());
        else if (k == QLatin1String("aspect"))
            set_aspect(v);
        else if (k == QLatin1String("adjustable"))
            set_adjustable(v.asString());
        else if (k == QLatin1String("anchor"))
            set_anchor(v.asString());
        else if (k == QLatin1String("xticks"))
            set_xticks(value_to_array(v));
        else if (k == QLatin1String("yticks"))
            set_yticks(value_to_array(v));
        else if (k == QLatin1String("xmargin"))
            set_xmargin(v.asDouble());
        else if (k == QLatin1String("ymargin"))
            set_ymargin(v.asDouble());
        else if (k == QLatin1String("navigate"))
            navigate_ = value_bool(v);
        else if (k == QLatin1String("axisbelow"))
            set_axisbelow(v);
        else if (k == QLatin1String("projection") || k == QLatin1String("polar")) {
            // A boolean comes from polar=...: true reads as "polar" and is refused below, while
            // false becomes an empty name, which passes like "rectilinear".
            const QString p = v.isBool() ? (v.toBool() ? QStringLiteral("polar") : QString()) : v.asString();
            if (!p.isEmpty() && p != QLatin1String("rectilinear") && p != QLatin1String("None"))
                throw NotImplementedError(QStringLiteral("projection '%1' is not available in this figure engine").arg(p));
        } else if (!Artist::set_property(k, v))
            throw AttributeError(QStringLiteral("Axes.set() got an unexpected keyword argument '%1'").arg(k));
    }
}

// ---------------------------------------------------------------------------
// Geometry

Bbox Axes::get_position(bool original) const
{
    return original ? originalPosition_ : position_;
}

// "original" and "active" name the two stored boxes and "both" sets them together. A change to the
// active box alone lasts until the next apply_aspect, which works the box out again from the
// original position or the locator.
void Axes::set_position(const Bbox &pos, const QString &which)
{
    if (which == QLatin1String("both") || which == QLatin1String("original"))
        originalPosition_ = pos;
    if (which == QLatin1String("both") || which == QLatin1String("active"))
        position_ = pos;
    // An explicit position takes the axes out of its grid cell. If the spec stayed, the next
    // update_position_from_spec would overwrite the box given here.
    if (which == QLatin1String("both"))
        spec_.reset();
    stale();
}

void Axes::set_subplotspec(std::shared_ptr<SubplotSpec> s)
{
    spec_ = std::move(s);
    update_position_from_spec();
}

void Axes::update_position_from_spec()
{
    if (!spec_)
        return;
    // Both boxes are reset, so an aspect applied earlier is dropped until apply_aspect runs again.
    position_ = originalPosition_ = spec_->get_position(figure_);
    stale();
}

// Turns the fractions of position_ into pixels of the figure: an x0 of 0.125 in a figure 800
// pixels wide that starts at 0 gives 100. transAxes_ calls this, so a moved or resized figure is
// picked up there.
Bbox Axes::bbox() const
{
    const Bbox fb = figure_->bbox();
    return {fb.x0 + position_.x0 * fb.width(), fb.y0 + position_.y0 * fb.height(), fb.x0 + position_.x1 * fb.width(),
            fb.y0 + position_.y1 * fb.height()};
}

// For "tick1" and "tick2" this is the transform of the bottom or top spine, so ticks travel with a
// spine that was moved. Any other value gives the plain blend: x in data units, y as an axes
// fraction.
TransformPtr Axes::get_xaxis_transform(const QString &which) const
{
    if (which == QLatin1String("tick1"))
        return spines.bottom->get_spine_transform();
    if (which == QLatin1String("tick2"))
        return spines.top->get_spine_transform();
    return blended(transData_, transAxes_);
}

TransformPtr Axes::get_yaxis_transform(const QString &which) const
{
    if (which == QLatin1String("tick1"))
        return spines.left->get_spine_transform();
    if (which == QLatin1String("tick2"))
        return spines.right->get_spine_transform();
    return blended(transAxes_, transData_);
}

bool Axes::contains_point(Point p) const
{
    return bbox().contains(p.x, p.y);
}

// ---------------------------------------------------------------------------
// Limits

Bbox Axes::viewLim()
{
    // Runs a pending autoscale first. Code that reads viewLim_ directly skips this step and may
    // see limits from before the last request.
    unstale_viewLim();
    return viewLim_;
}

std::pair<double, double> Axes::get_xlim()
{
    unstale_viewLim();
    return {viewLim_.x0, viewLim_.x1};
}

std::pair<double, double> Axes::get_ylim()
{
    unstale_viewLim();
    return {viewLim_.y0, viewLim_.y1};
}

// Turns the requested ends into limits that the axis can show: a missing end comes from the
// present view, a non-positive end on a log axis is replaced, identical ends are spread apart, and
// a reversed order is kept.
std::pair<double, double> Axes::validate_limits(bool isX, std::optional<double> lo, std::optional<double> hi)
{
    const QString name = isX ? QStringLiteral("x") : QStringLiteral("y");
    // Checked before anything else, so a bad value throws without starting an autoscale or
    // changing any limit.
    if ((lo && !std::isfinite(*lo)) || (hi && !std::isfinite(*hi)))
        throw ValueError(QStringLiteral("Axis limits cannot be NaN or Inf"));
    double v0, v1;
    if (!lo || !hi) {
        // The present view matters when an end is missing, so a pending fit is settled here first;
        // with both ends given this step is skipped.
        unstale_viewLim();
        const double o0 = isX ? viewLim_.x0 : viewLim_.y0, o1 = isX ? viewLim_.x1 : viewLim_.y1;
        v0 = lo ? *lo : o0;
        v1 = hi ? *hi : o1;
    } else {
        v0 = *lo;
        v1 = *hi;
    }
    Axis &axis = isX ? *xaxis : *yaxis;
    // A log scale has no place for zero or below, so such an end keeps its present limit: asking
    // for 0 to 100 while the view is 1 to 10 gives 1 to 100. Each end is treated by itself.
    if (axis.get_scale_name() == QLatin1String("log") && (v0 <= 0 || v1 <= 0)) {
        const double o0 = isX ? viewLim_.x0 : viewLim_.y0, o1 = isX ? viewLim_.x1 : viewLim_.y1;
        if (v0 <= 0) {
            qCWarning(logger).noquote() << QStringLiteral("Attempt to set non-positive %1lim on a log-scaled axis will be ignored.").arg(name);
            v0 = o0;
        }
        if (v1 <= 0) {
            qCWarning(logger).noquote() << QStringLiteral("Attempt to set non-positive %1lim on a log-scaled axis will be ignored.").arg(name);
            v1 = o1;
        }
    }
    if (v0 == v1)
        qCWarning(logger).noquote() << QStringLiteral("Attempting to set identical low and high %1lims makes transformation "
                                                      "singular; automatically expanding.").arg(name);
    // The result is put in ascending order below, so the direction asked for is noted now and
    // restored at the end. Without this, a request for 5 to 2 would come back as 2 to 5 and the
    // axis would not be inverted.
    const bool reverse = v0 > v1;
    auto ns = axis.get_major_locator()->nonsingular(v0, v1);
    auto lim = axis.scale().limit_range_for_scale(ns.first, ns.second, axis.get_minpos());
    v0 = std::min(lim.first, lim.second);
    v1 = std::max(lim.first, lim.second);
    if (reverse)
        std::swap(v0, v1);
    return {v0, v1};
}

// Writes the limits of this axes alone, with no callback and no update of siblings. Unless ignore
// is set, an upright view is only widened: 0 to 10 given 2 to 15 becomes 0 to 15.
void Axes::set_view_interval(bool isX, double v0, double v1, bool ignore)
{
    if (!ignore) {
        const double o0 = isX ? viewLim_.x0 : viewLim_.y0, o1 = isX ? viewLim_.x1 : viewLim_.y1;
        if (o0 <= o1) {
            v0 = std::min(v0, std::min(o0, o1));
            v1 = std::max(v1, std::max(o0, o1));
        }
    }
    if (isX) {
        viewLim_.x0 = v0;
        viewLim_.x1 = v1;
    } else {
        viewLim_.y0 = v0;
        viewLim_.y1 = v1;
    }
    (isX ? xaxis : yaxis)->invalidate();
    stale();
}

// Stores checked limits here and, when notify is set, in the x siblings too. An empty autoscale
// leaves the autoscale switch alone, as the fit itself needs; false pins the limits against later
// fits. The returned pair is what was really set, which can differ from the request.
std::pair<double, double> Axes::set_xlim(std::optional<double> left, std::optional<double> right, bool notify,
                                         std::optional<bool> autoscale)
{
    const auto lim = validate_limits(true, left, right);
    viewLim_.x0 = lim.first;
    viewLim_.x1 = lim.second;
    // Records that the limits were chosen at some point. autoscale_axis then leaves them alone
    // when there is no finite data to fit.
    viewMutatedX_ = true;
    // A pending request has to be dropped here, or the next getter would autoscale over the limits
    // just set.
    staleViewX_ = false;
    if (autoscale)
        autoscaleX_ = *autoscale;
    xaxis->invalidate();
    if (notify) {
        if (on_xlim_changed)
            on_xlim_changed(this);
        for (Axes *o : shared_x_siblings()) {
            if (o == this)
                continue;
            // Siblings are written to directly. Going through their own set_xlim with notify on
            // would come back to this axes and never end. Their callback runs after their limits
            // and flags are in place, so it can query them.
            o->viewLim_.x0 = lim.first;
            o->viewLim_.x1 = lim.second;
            o->viewMutatedX_ = true;
            o->staleViewX_ = false;
            if (autoscale)
                o->autoscaleX_ = *autoscale;
            o->xaxis->invalidate();
            if (o->on_xlim_changed)
                o->on_xlim_changed(o);
            o->stale();
        }
    }
    stale();
    return lim;
}

// The y counterpart of set_xlim: same checks and flags, with the limits passed on to the y
// siblings.
std::pair<double, double> Axes::set_ylim(std::optional<double> bottom, std::optional<double> top, bool notify,
                                         std::optional<bool> autoscale)
{
    const auto lim = validate_limits(false, bottom, top);
    viewLim_.y0 = lim.first;
    viewLim_.y1 = lim.second;
    viewMutatedY_ = true;
    staleViewY_ = false;
    if (autoscale)
        autoscaleY_ = *autoscale;
    yaxis->invalidate();
    if (notify) {
        if (on_ylim_changed)
            on_ylim_changed(this);
        for (Axes *o : shared_y_siblings()) {
            if (o == this)
                continue;
            o->viewLim_.y0 = lim.first;
            o->viewLim_.y1 = lim.second;
            o->viewMutatedY_ = true;
            o->staleViewY_ = false;
            if (autoscale)
                o->autoscaleY_ = *autoscale;
            o->yaxis->invalidate();
            if (o->on_ylim_changed)
                o->on_ylim_changed(o);
            o->stale();
        }
    }
    stale();
    return lim;
}

// The limits in ascending order whichever way the axis runs; get_xlim keeps the direction.
std::pair<double, double> Axes::get_xbound()
{
    const auto [a, b] = get_xlim();
    return {std::min(a, b), std::max(a, b)};
}

std::pair<double, double> Axes::get_ybound()
{
    const auto [a, b] = get_ylim();
    return {std::min(a, b), std::max(a, b)};
}

// Sets the range but keeps the direction of the axis: on a view of 10 to 0, bounds of 2 and 8
// become set_xlim(8, 2). The autoscale switch is left untouched, so autoscale_axis can store its
// result through here and still be on for the next fit.
void Axes::set_xbound(std::optional<double> lower, std::optional<double> upper)
{
    const auto [ol, ou] = get_xbound();
    const double lo = lower ? *lower : ol, hi = upper ? *upper : ou;
    const bool inv = xaxis_inverted();
    set_xlim(inv ? std::max(lo, hi) : std::min(lo, hi), inv ? std::min(lo, hi) : std::max(lo, hi), true, std::nullopt);
}

void Axes::set_ybound(std::optional<double> lower, std::optional<double> upper)
{
    const auto [ol, ou] = get_ybound();
    const double lo = lower ? *lower : ol, hi = upper ? *upper : ou;
    const bool inv = yaxis_inverted();
    set_ylim(inv ? std::max(lo, hi) : std::min(lo, hi), inv ? std::min(lo, hi) : std::max(lo, hi), true, std::nullopt);
}

// Swaps the two ends. The inversion outlasts later autoscaling, because a fit stores its limits
// through set_xbound, which respects the direction.
void Axes::invert_xaxis()
{
    const auto [a, b] = get_xlim();
    set_xlim(b, a, true, std::nullopt);
}

void Axes::invert_yaxis()
{
    const auto [a, b] = get_ylim();
    set_ylim(b, a, true, std::nullopt);
}

bool Axes::xaxis_inverted()
{
    const auto [a, b] = get_xlim();
    return b < a;
}

bool Axes::yaxis_inverted()
{
    const auto [a, b] = get_ylim();
    return b < a;
}

// Puts the scale on the whole group before the one fit that follows. Limits are shared, so fitting
// while some siblings still had the former scale would hand them limits worked out for another
// one.
void Axes::set_xscale(const QString &name, const Record &kwargs)
{
    for (Axes *a : shared_x_siblings()) {
        a->xaxis->set_scale(name, kwargs);
        a->request_autoscale_view(true, false);
    }
    autoscale_view(std::nullopt, true, false);
    stale();
}

void Axes::set_yscale(const QString &name, const Record &kwargs)
{
    for (Axes *a : shared_y_siblings()) {
        a->yaxis->set_scale(name, kwargs);
        a->request_autoscale_view(false, true);
    }
    autoscale_view(std::nullopt, false, true);
    stale();
}

void Axes::margins(std::optional<double> x, std::optional<double> y, std::optional<bool> tight)
{
    // As matplotlib: tight (unless null) becomes the axes' setting for autoscaling.
    if (tight)
        tight_ = *tight;
    if (x)
        set_xmargin(*x);
    if (y)
        set_ymargin(*y);
}

// The margin is the share of the scaled data span added at each end: 0.05 on data from 0 to 10
// gives -0.5 to 10.5. Negative values cut into the data, and at -0.5 both ends would meet in the
// middle, hence the bound.
void Axes::set_xmargin(double m)
{
    if (m <= -0.5)
        throw ValueError(QStringLiteral("margin must be greater than -0.5"));
    xmargin_ = m;
    request_autoscale_view(true, false);
    stale();
}

void Axes::set_ymargin(double m)
{
    if (m <= -0.5)
        throw ValueError(QStringLiteral("margin must be greater than -0.5"));
    ymargin_ = m;
    request_autoscale_view(false, true);
    stale();
}

void Axes::autoscale(std::optional<bool> enable, const QString &axis, std::optional<bool> tight)
{
    // As matplotlib: only the named axes are switched and rescaled, and only a true
    // tight zeroes their margins (tight=false zeroed both axes' margins, and
    // autoscale of x alone with tight=true the y margin too).
    bool sx = true, sy = true;
    // Without enable the switches stay as they are and both axes get a request. With it, just the
    // named axes are switched, and of those only the ones now on are rescaled.
    if (enable) {
        const bool onX = axis == QLatin1String("x") || axis == QLatin1String("both");
        const bool onY = axis == QLatin1String("y") || axis == QLatin1String("both");
        if (onX)
            autoscaleX_ = *enable;
        if (onY)
            autoscaleY_ = *enable;
        sx = onX && autoscaleX_;
        sy = onY && autoscaleY_;
    }
    const bool isTight = tight && *tight;
    if (isTight && sx)
        xmargin_ = 0;
    if (isTight && sy)
        ymargin_ = 0;
    if (sx)
        request_autoscale_view(true, false);
    if (sy)
        request_autoscale_view(false, true);
    // The tight setting is stored when at least one axis takes part, so switching autoscaling off
    // does not change it.
    if (tight && (sx || sy)) {
        tight_ = *tight;
        tightSet_ = true;
    }
}

// Only sets flags; the fit waits for the next limit getter or draw. Adding a hundred artists with
// a request after each therefore need not cost a hundred fits.
void Axes::request_autoscale_view(bool x, bool y)
{
    if (x)
        staleViewX_ = true;
    if (y)
        staleViewY_ = true;
    stale();
}

// Runs the postponed fit if any axes of the x or y group asked for one. One fit serves the group,
// since autoscale_axis pools the data limits of the siblings and passes the result back to them.
void Axes::unstale_viewLim()
{
    bool nx = false, ny = false;
    for (Axes *a : shared_x_siblings())
        nx = nx || a->staleViewX_;
    for (Axes *a : shared_y_siblings())
        ny = ny || a->staleViewY_;
    if (!nx && !ny)
        return;
    // Cleared in the whole group before the fit starts. The fit ends in set_xbound, whose getters
    // come back to this method; with a flag still set they would start another fit and recurse
    // without end.
    for (Axes *a : shared_x_siblings())
        a->staleViewX_ = false;
    for (Axes *a : shared_y_siblings())
        a->staleViewY_ = false;
    autoscale_view(std::nullopt, nx, ny);
}

// Collects the values at which margins must stop, from the visible children and the axis of each
// sibling. Duplicates may remain; they do no harm to the search that uses the list.
std::vector<double> Axes::sticky_edges(bool isX) const
{
    std::vector<double> out;
    const std::vector<Axes *> sib = isX ? shared_x_siblings() : shared_y_siblings();
    for (Axes *a : sib) {
        for (const auto &c : a->children_) {
            if (!c->get_visible())
                continue;
            const auto &s = isX ? c->sticky_x() : c->sticky_y();
            out.insert(out.end(), s.begin(), s.end());
        }
        // The axes' own axis counts among its children, as in matplotlib (a polar
        // axes' radial axis holds 0, hidden or not).
        const auto &s = isX ? a->xaxis->sticky_x() : a->yaxis->sticky_y();
        out.insert(out.end(), s.begin(), s.end());
    }
    // autoscale_axis searches this list with lower_bound, which needs ascending order.
    std::sort(out.begin(), out.end());
    const Axis &axis = isX ? *xaxis : *yaxis;
    // On a log axis zero and negative values have no position; the test written as not greater
    // than zero also drops NaN.
    if (axis.get_scale_name() == QLatin1String("log"))
        out.erase(std::remove_if(out.begin(), out.end(), [](double v) { return !(v > 0); }), out.end());
    return out;
}

// Fits one direction: pool the finite data limits of the group, let the locator widen an empty
// range, add the margin in scaled units, stop at sticky edges, and let the locator round the ends
// unless tight is on. It does nothing when autoscaling is off for that direction.
void Axes::autoscale_axis(bool isX, std::optional<bool> tight)
{
    Axis &axis = isX ? *xaxis : *yaxis;
    if (!(isX ? autoscaleX_ : autoscaleY_))
        return;
    const std::vector<Axes *> shared = isX ? shared_x_siblings() : shared_y_siblings();
    double x0 = kInf, x1 = -kInf;
    bool any = false;
    double minpos = kInf;
    for (Axes *a : shared) {
        const Bbox &d = a->dataLim_;
        for (double v : {isX ? d.x0 : d.y0, isX ? d.x1 : d.y1}) {
            // Ends that are not finite are passed over one by one, so a sibling without data does
            // not spoil the range of the others.
            if (std::isfinite(v)) {
                x0 = std::min(x0, v);
                x1 = std::max(x1, v);
                any = true;
            }
        }
        minpos = std::min(minpos, isX ? a->minposX_ : a->minposY_);
    }
    // With nothing to fit, limits that were set before stay. Otherwise the infinite range is
    // handed on and the locator chooses the default view.
    if (!any) {
        if (isX ? viewMutatedX_ : viewMutatedY_)
            return;
        x0 = -kInf;
        x1 = kInf;
    }
    const auto ns = axis.get_major_locator()->nonsingular(x0, x1);
    x0 = ns.first;
    x1 = ns.second;
    const double margin = isX ? xmargin_ : ymargin_;
    std::vector<double> stickies;
    if (use_sticky_edges && margin != 0)
        stickies = sticky_edges(isX);
    // A data end counts as lying on a sticky edge when it is within this distance, which absorbs
    // rounding in the data. For data from 0 to 10 it is 1e-4.
    const double tol = 1e-5 * std::max({std::fabs(x0), std::fabs(x1), std::fabs(x1 - x0)});
    std::optional<double> x0bound, x1bound;
    // Picks the last sticky value not above the low end and the first one not below the high end,
    // within tol. For data from 0 to 10 with a sticky 0, the low search finds 0 and the high
    // search nothing. A margin of 0.05 then gives 0 to 10.5: the bars keep standing on the axis
    // and get room above.
    if (!stickies.empty()) {
        // searchsorted(x0 + tol) - 1 and searchsorted(x1 - tol)
        auto i0 = std::lower_bound(stickies.begin(), stickies.end(), x0 + tol) - stickies.begin() - 1;
        if (i0 != -1)
            x0bound = stickies[size_t(i0)];
        auto i1 = std::lower_bound(stickies.begin(), stickies.end(), x1 - tol) - stickies.begin();
        if (size_t(i1) != stickies.size())
            x1bound = stickies[size_t(i1)];
    }
    const auto lim = axis.scale().limit_range_for_scale(x0, x1, minpos);
    x0 = lim.first;
    x1 = lim.second;
    // The margin is taken in scaled space so that it looks equal at both ends. On a log axis, data
    // from 1 to 100 with a margin of 0.05 becomes about 0.794 to 125.9: the same factor of 1.259
    // at either end.
    const double x0t = axis.scale().forward(x0), x1t = axis.scale().forward(x1);
    double delta = (x1t - x0t) * margin;
    // An infinite or NaN span would spoil both ends, so the margin is then left out.
    if (!std::isfinite(delta))
        delta = 0;
    // A margin that would take an end past the largest double (data reaching near
    // it, such as a histogram's range) leaves that end at the data: matplotlib's
    // limit becomes infinite there and the axes cannot be drawn.
    const double m0 = axis.scale().inverse(x0t - delta), m1 = axis.scale().inverse(x1t + delta);
    x0 = std::isfinite(m0) || !std::isfinite(x0) ? m0 : x0;
    x1 = std::isfinite(m1) || !std::isfinite(x1) ? m1 : x1;
    // The margin may reach a sticky edge but not pass it; a bound that was not found leaves its
    // end free.
    if (x0bound)
        x0 = std::max(x0, *x0bound);
    if (x1bound)
        x1 = std::min(x1, *x1bound);
    const bool isTight = tight ? *tight : tight_;
    // View limits from the locator can lie further out than the data and its margin; a tight fit
    // skips this step and ends right there.
    if (!isTight) {
        const auto vl = axis.get_major_locator()->view_limits(x0, x1);
        x0 = vl.first;
        x1 = vl.second;
    }
    // Passes the result on to the siblings and keeps an inverted axis inverted.
    if (isX)
        set_xbound(x0, x1);
    else
        set_ybound(x0, x1);
}

void Axes::autoscale_view(std::optional<bool> tight, bool scalex, bool scaley)
{
    // A given value is stored and so holds for later fits as well, since the calls below pass no
    // tight of their own and fall back on tight_.
    if (tight) {
        tight_ = *tight;
        tightSet_ = true;
    }
    // Autoscaling must not recurse through the limit getters.
    staleViewX_ = staleViewX_ && !scalex;
    staleViewY_ = staleViewY_ && !scaley;
    if (scalex)
        autoscale_axis(true, std::nullopt);
    if (scaley)
        autoscale_axis(false, std::nullopt);
}

namespace {

// Extent of the finite values and the smallest positive one, in one pass.
struct Extent {
    // lo starts at plus and hi at minus infinity, so the first finite value sets both. If none
    // turns up, lo stays above hi and any stays false. scan may be called several times and goes
    // on from the range so far.
    double lo = kInf, hi = -kInf, minpos = kInf;
    bool any = false;
    void scan(const double *v, size_t n, size_t stride)
    {
        double a = lo, b = hi, m = minpos;
        for (size_t i = 0; i < n; ++i) {
            const double x = v[i * stride];
            if (!std::isfinite(x))
                continue;
            a = x < a ? x : a;
            b = x > b ? x : b;
            if (x > 0 && x < m)
                m = x;
        }
        lo = a;
        hi = b;
        minpos = m;
        any = any || a <= b;
    }
};

} // namespace

void Axes::update_datalim(const std::vector<Point> &xys, bool ux, bool uy)
{
    Extent ex, ey;
    if (!xys.empty()) {
        // Reads the points in place as one run of doubles, x and y in turn, which is why the
        // stride is 2. It relies on Point holding just these two doubles next to each other.
        ex.scan(&xys[0].x, xys.size(), 2);
        ey.scan(&xys[0].y, xys.size(), 2);
    }
    // One direction with finite values is enough to go on. The other then carries plus and minus
    // infinity, which do not change a range when they are merged by min and max.
    update_datalim_extent(ex.any || ey.any, ex.lo, ex.hi, ex.minpos, ey.lo, ey.hi, ey.minpos, ux, uy);
}

void Axes::update_datalim(const double *x, const double *y, size_t n, bool ux, bool uy)
{
    Extent ex, ey;
    ex.scan(x, n, 1);
    ey.scan(y, n, 1);
    update_datalim_extent(ex.any || ey.any, ex.lo, ex.hi, ex.minpos, ey.lo, ey.hi, ey.minpos, ux, uy);
}

void Axes::update_datalim_extent(bool anyFinite, double x0, double x1, double mx, double y0, double y1, double my,
                                 bool ux, bool uy)
{
    // Returns before the flag at the end is cleared, so after a reset an update without finite
    // data leaves the next one to start the range.
    if (!anyFinite)
        return;
    // The first data after relim or clear replaces the stored range; later updates can only widen
    // it. This keeps a former or placeholder range from being merged with the new data.
    if (ignoreDatalim_) {
        if (ux) {
            dataLim_.x0 = x0;
            dataLim_.x1 = x1;
            minposX_ = mx;
        }
        if (uy) {
            dataLim_.y0 = y0;
            dataLim_.y1 = y1;
            minposY_ = my;
        }
    } else {
        if (ux) {
            dataLim_.x0 = std::min(dataLim_.x0, x0);
            dataLim_.x1 = std::max(dataLim_.x1, x1);
            minposX_ = std::min(minposX_, mx);
        }
        if (uy) {
            dataLim_.y0 = std::min(dataLim_.y0, y0);
            dataLim_.y1 = std::max(dataLim_.y1, y1);
            minposY_ = std::min(minposY_, my);
        }
    }
    ignoreDatalim_ = false;
}

void Axes::update_datalim_bbox(const Bbox &b, bool ux, bool uy)
{
    if (b.is_null())
        return;
    // Two opposite corners are enough, as update_datalim takes the smallest and largest value of
    // each coordinate.
    update_datalim({{b.x0, b.y0}, {b.x1, b.y1}}, ux, uy);
}

static std::pair<bool, bool> dataCoords(const Artist *a)
{
    // Tells whether x and y of the artist are data values, from its free attributes "_datax" and
    // "_datay". A missing attribute counts as true, so an artist takes part in autoscaling unless
    // it is marked otherwise, for example one whose y is given in axes fractions.
    return {a->attrs().value(QStringLiteral("_datax"), true).truthy(), a->attrs().value(QStringLiteral("_datay"), true).truthy()};
}

void Axes::update_line_limits(Line2D *l)
{
    const auto [ux, uy] = dataCoords(l);
    if (!ux && !uy)
        return;
    const auto &x = l->get_xdata();
    const auto &y = l->get_ydata();
    // Arrays of different length count up to the end of the shorter one, so no x is paired with a
    // missing y.
    const size_t n = std::min(x.size(), y.size());
    if (n == 0)
        return;
    // A point with a NaN or an infinite coordinate is left out whole, as matplotlib's
    // path extents leave it: an empty x cell beside a y value does not widen the y
    // limits, nor an infinite y the x limits.
    Extent ex, ey;
    double x0 = ex.lo, x1 = ex.hi, mx = ex.minpos, y0 = ey.lo, y1 = ey.hi, my = ey.minpos;
    for (size_t i = 0; i < n; ++i) {
        const double a = x[i], b = y[i];
        if (!(std::isfinite(a) && std::isfinite(b)))
            continue;
        x0 = a < x0 ? a : x0;
        x1 = a > x1 ? a : x1;
        if (a > 0 && a < mx)
            mx = a;
        y0 = b < y0 ? b : y0;
        y1 = b > y1 ? b : y1;
        if (b > 0 && b < my)
            my = b;
    }
    // Without a single complete point x0 is still plus infinity and x1 minus infinity, so the
    // comparison is false and the data limits stay as they were.
    update_datalim_extent(x0 <= x1, x0, x1, mx, y0, y1, my, ux, uy);
}

// The points of a path that bound it: every end point and, on each Bézier segment,
// the points where the curve turns in x or in y, as matplotlib's patch limits take
// them. Qt's flattening of the curves (used before) judges flatness in the path's own
// units, so the wedges of a pie of radius 1 came out as a few chords, and a reopened
// pie (its limits fitted again) was fitted to -0.96 where its circle reaches -1: off
// centre, its labels cut.
static std::vector<Point> bounding_points(const Path &path)
{
    const std::vector<Point> &v = path.vertices();
    const std::vector<uint8_t> &codes = path.codes();
    std::vector<Point> out;
    // A path without codes is a plain polyline, and its vertices are the very points that bound
    // it.
    if (codes.empty())
        return v;
    auto roots = [](double a, double b, double c, std::vector<double> &ts) {
        // a t^2 + b t + c = 0 on (0, 1).
        auto keep = [&ts](double t) {
            if (t > 0 && t < 1)
                ts.push_back(t);
        };
        // Without cancellation: an arc symmetric about its middle has a of rounding
        // size, where (-b + r) / 2a lost every digit.
        const double d = b * b - 4 * a * c;
        if (d < 0)
            return;
        // q takes the sign that adds to b, so two nearly equal numbers are never subtracted; the
        // two roots are then c / q and q / a. With a equal to 0, q becomes -b and c / q is the one
        // root of the linear equation.
        const double q = -0.5 * (b + std::copysign(std::sqrt(d), b));
        if (q != 0)
            keep(c / q);
        if (a != 0 && q != 0)
            keep(q / a);
        else if (a != 0)
            keep(0.0);
    };
    // NaN stands for no current point yet. A curve that begins without one adds just its end
    // point, as its turning points cannot be worked out.
    Point cur{kNaN, kNaN};
    for (size_t i = 0; i < v.size() && i < codes.size();) {
        const uint8_t code = codes[i];
        // A cubic segment takes three entries: two control points and the end; it starts at the
        // current point. The control points themselves are not added, as the curve usually does
        // not reach them: with x values 0, 4, 4, 0 it turns at t = 0.5, where x is 3 and not 4.
        if (code == Path::CURVE4 && i + 2 < v.size()) {
            const Point p0 = cur, p1 = v[i], p2 = v[i + 1], p3 = v[i + 2];
            out.push_back(p3);
            if (std::isfinite(p0.x) && std::isfinite(p0.y)) {
                std::vector<double> ts;
                // Turning points are sought in x and in y separately, since the curve reaches its
                // outermost x and its outermost y at different places.
                for (int axis = 0; axis < 2; ++axis) {
                    const double a0 = axis ? p0.y : p0.x, a1 = axis ? p1.y : p1.x, a2 = axis ? p2.y : p2.x,
                                 a3 = axis ? p3.y : p3.x;
                    // The derivative's coefficients, over 3.
                    roots(-a0 + 3 * a1 - 3 * a2 + a3, 2 * (a0 - 2 * a1 + a2), a1 - a0, ts);
                }
                for (double t : ts) {
                    const double u = 1 - t;
                    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
                    out.push_back({b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
                }
            }
            cur = p3;
            i += 3;
        } else if (code == Path::CURVE3 && i + 1 < v.size()) {
            const Point p0 = cur, p1 = v[i], p2 = v[i + 1];
            out.push_back(p2);
            if (std::isfinite(p0.x) && std::isfinite(p0.y))
                for (int axis = 0; axis < 2; ++axis) {
                    const double a0 = axis ? p0.y : p0.x, a1 = axis ? p1.y : p1.x, a2 = axis ? p2.y : p2.x;
                    // The derivative of a quadratic curve is linear, so there is at most one turn
                    // per coordinate, at (a0 - a1) / den: for 0, 2, 0 that is -2 / -4 = 0.5, where
                    // the value is 1. A den near zero means that the coordinate runs evenly and
                    // has no turn.
                    const double den = a0 - 2 * a1 + a2;
                    if (std::fabs(den) < 1e-300)
                        continue;
                    const double t = (a0 - a1) / den;
                    if (t > 0 && t < 1) {
                        const double u = 1 - t;
                        out.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
                    }
                }
            cur = p2;
            i += 2;
        } else {
            // The vertices stored with CLOSEPOLY and STOP are fillers, often 0, 0. Counting them
            // would draw the limits towards the origin.
            if (code != Path::CLOSEPOLY && code != Path::STOP) {
                out.push_back(v[i]);
                cur = v[i];
            }
            ++i;
        }
    }
    return out;
}

void Axes::update_patch_limits(Patch *p)
{
    // A rectangle without width and height shows nothing and must not pull the limits to its
    // corner. One with a single zero side, such as a bar of height 0, still counts.
    if (auto *r = dynamic_cast<Rectangle *>(p))
        if (r->get_width() == 0 && r->get_height() == 0)
            return;
    const auto [ux, uy] = dataCoords(p);
    if (!ux && !uy)
        return;
    // As matplotlib: the turning points are found on the patch's own path and then
    // carried by its transform (a rotated ellipse counts with the ends of its axes).
    const Path path = p->get_path();
    std::vector<Point> pts = bounding_points(path);
    if (pts.empty())
        pts = path.vertices();
    const Affine2D t = p->get_patch_transform();
    for (Point &q : pts)
        q = t.apply(q);
    update_datalim(pts, ux, uy);
}

// Rebuilds the data limits from the children present now, for use after data were changed or
// removed. It does not request a fit, so the view stays until the caller asks for autoscaling.
void Axes::relim(bool visible_only)
{
    dataLim_ = Bbox::null();
    minposX_ = minposY_ = kInf;
    // Makes the first child that has data start the range, so nothing of the former one is left in
    // it.
    ignoreDatalim_ = true;
    for (const auto &c : children_) {
        if (visible_only && !c->get_visible())
            continue;
        if (auto *l = dynamic_cast<Line2D *>(c.get()))
            update_line_limits(l);
        else if (auto *p = dynamic_cast<Patch *>(c.get()))
            update_patch_limits(p);
        else if (auto *col = dynamic_cast<Collection *>(c.get())) {
            const auto [ux, uy] = dataCoords(col);
            if (ux || uy)
                update_datalim_bbox(col->get_datalim(), ux, uy);
        } else if (auto *im = dynamic_cast<AxesImage *>(c.get())) {
            // As matplotlib's relim: an image counts with its extent. Left out, an axes
            // showing one was fitted to nothing and kept the limits set before.
            const std::vector<double> e = im->get_extent();
            // The extent runs left, right, bottom, top, so entries 0 and 2 form one corner and 1
            // and 3 the opposite one.
            update_datalim({{e[0], e[2]}, {e[1], e[3]}});
        } else if (auto *cs = dynamic_cast<ContourSet *>(c.get())) {
            // A contour set counts with the box of its grid, as when it was drawn.
            const Bbox e = cs->data_extent();
            if (!e.is_null())
                update_datalim({{e.x0, e.y0}, {e.x1, e.y1}});
        }
    }
}

// ---------------------------------------------------------------------------
// Aspect

void Axes::set_aspect(const Value &aspect, const QString &adjustable, const QString &anchor)
{
    if (aspect.isText()) {
        const QString s = aspect.toString();
        // aspect_ holds either the text "auto" or a number, and apply_aspect tells them apart by
        // isText. The number is the length of one y unit on screen over that of one x unit, so
        // "equal" is 1 and 2 draws a y unit twice as long.
        if (s == QLatin1String("equal"))
            aspect_ = 1.0;
        else if (s == QLatin1String("auto"))
            aspect_ = QStringLiteral("auto");
        else {
            bool ok = false;
            const double d = s.toDouble(&ok);
            if (!ok)
                throw ValueError(QStringLiteral("aspect must be finite and positive "));
            aspect_ = d;
        }
    } else {
        const double d = value_number(aspect, QStringLiteral("aspect"));
        if (!(d > 0) || !std::isfinite(d))
            throw ValueError(QStringLiteral("aspect must be finite and positive "));
        aspect_ = d;
    }
    if (!adjustable.isEmpty())
        set_adjustable(adjustable);
    if (!anchor.isEmpty())
        set_anchor(anchor);
    stale();
}

void Axes::set_adjustable(const QString &a)
{
    if (a != QLatin1String("box") && a != QLatin1String("datalim"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for adjustable; supported values are 'box', 'datalim'").arg(a));
    adjustable_ = a;
    stale();
}

// Height over width of the view in scaled units, so a log axis counts by its decades. Limits of 0
// to 10 in x and 0 to 5 in y on linear scales give 0.5. The floor of 1e-30 keeps the division
// defined for an empty range.
double Axes::get_data_ratio()
{
    const auto [x0, x1] = get_xbound();
    const auto [y0, y1] = get_ybound();
    const double xs = std::max(std::fabs(xaxis->scale().forward(x1) - xaxis->scale().forward(x0)), 1e-30);
    const double ys = std::max(std::fabs(yaxis->scale().forward(y1) - yaxis->scale().forward(y0)), 1e-30);
    return ys / xs;
}

void Axes::set_box_aspect(std::optional<double> aspect)
{
    if (aspect && !(*aspect > 0 && std::isfinite(*aspect)))
        throw ValueError(QStringLiteral("box aspect must be a positive number"));
    boxAspect_ = aspect;
    stale();
}

// Works out the box from the original position on each call and not from the last result, so
// repeated draws do not shrink the axes step by step. With "box" the box is made smaller; with
// "datalim" the box stays and one pair of limits changes.
void Axes::apply_aspect()
{
    const Bbox position = locator_ ? locator_(this) : originalPosition_;
    if (aspect_.isText() && !boxAspect_) {
        position_ = position;
        return;
    }
    const double aspect = aspect_.isText() ? 1.0 : aspect_.toDouble();
    const Bbox fb = figure_->bbox();
    const double figAspect = fb.height() / fb.width();
    if (boxAspect_ || adjustable_ == QLatin1String("box")) {
        const double boxAspect = boxAspect_ ? *boxAspect_ : aspect * get_data_ratio();
        const double w = position.width(), h = position.height();
        // Sizes are figure fractions, so the pixel ratio is divided by that of the figure. In a
        // figure of 800 by 400 with a position of 0.8 by 0.8 and a box aspect of 1, H would be
        // 1.6. That is too tall, so H becomes 0.8 and W 0.4, which is 320 by 320 pixels.
        double H = w * boxAspect / figAspect, W = w;
        if (H > h) {
            W = h * figAspect / boxAspect;
            H = h;
        }
        // The anchor is read by its letters and places the smaller box in the space left over: "C"
        // has none of them and stays centred, "NW" gives 0 and 1, the upper left corner.
        double cx = 0.5, cy = 0.5;
        const QString &a = anchor_;
        if (a.contains(QLatin1Char('W'))) cx = 0;
        if (a.contains(QLatin1Char('E'))) cx = 1;
        if (a.contains(QLatin1Char('S'))) cy = 0;
        if (a.contains(QLatin1Char('N'))) cy = 1;
        const double l = position.x0 + cx * (w - W), b = position.y0 + cy * (h - H);
        position_ = {l, b, l + W, b + H};
        return;
    }
    // datalim: change the limits so the data fill the box at the aspect.
    position_ = position;
    const Scale &xs = xaxis->scale(), &ys = yaxis->scale();
    const auto [bx0, bx1] = get_xbound();
    const auto [by0, by1] = get_ybound();
    const double xmin = xs.forward(bx0), xmax = xs.forward(bx1), ymin = ys.forward(by0), ymax = ys.forward(by1);
    const double xsize = std::max(std::fabs(xmax - xmin), 1e-30), ysize = std::max(std::fabs(ymax - ymin), 1e-30);
    const double boxAspect = figAspect * (position.height() / position.width());
    const double dataRatio = boxAspect / aspect;
    // The share by which the y range would have to grow for the aspect to hold. With dataRatio
    // 0.5, an x range of 10 and a y range of 4 it is 5 / 4 - 1 = 0.25. Below half a percent the
    // limits are left alone, so rounding does not move them at each draw.
    const double yExpander = dataRatio * xsize / ysize - 1;
    if (std::fabs(yExpander) < 0.005)
        return;
    const double dx0 = xs.forward(dataLim_.x0), dx1 = xs.forward(dataLim_.x1);
    const double dy0 = ys.forward(dataLim_.y0), dy1 = ys.forward(dataLim_.y1);
    // The data range with five percent to spare. xmarg and ymarg tell how far the present view
    // exceeds it, and Xmarg and Ymarg how far the view would if that direction were the one
    // changed. A negative value means that data would be cut off.
    const double xr = 1.05 * (dx1 - dx0), yr = 1.05 * (dy1 - dy0);
    const double xmarg = xsize - xr, ymarg = ysize - yr;
    const double Ysize = dataRatio * xsize, Xsize = ysize / dataRatio;
    const double Xmarg = Xsize - xr, Ymarg = Ysize - yr;
    const bool sharedX = shared_x_siblings().size() > 1, sharedY = shared_y_siblings().size() > 1;
    bool adjustY;
    // A shared direction is spared where possible, as a change would spread to the siblings:
    // shared y means that x is changed, shared x that y is. When both are shared, y is tested
    // first and x is changed.
    if (sharedY)
        adjustY = false;
    else {
        bool adjy;
        // When the view exceeds the data both ways, one range may shrink: y does if the data still
        // fit afterwards, and it grows instead if shrinking x would cut data off. In the other
        // case a range is only widened: y when it is the short one, otherwise x.
        if (xmarg > 0 && ymarg > 0)
            adjy = (Ymarg > 0 && yExpander < 0) || (Xmarg < 0 && yExpander > 0);
        else
            adjy = yExpander > 0;
        adjustY = sharedX || adjy;
    }
    if (adjustY) {
        // The middle is taken in scaled units and the new ends go back through the inverse, so on
        // a log axis the view grows evenly in decades on both sides.
        const double yc = 0.5 * (ymin + ymax);
        set_ybound(ys.inverse(yc - Ysize / 2), ys.inverse(yc + Ysize / 2));
    } else {
        const double xc = 0.5 * (xmin + xmax);
        set_xbound(xs.inverse(xc - Xsize / 2), xs.inverse(xc + Xsize / 2));
    }
}

std::vector<double> Axes::axis(const QString &arg)
{
    if (!arg.isEmpty()) {
        const QString s = arg.toLower();
        if (s == QLatin1String("on"))
            set_axis_on();
        else if (s == QLatin1String("off"))
            set_axis_off();
        else if (s == QLatin1String("equal") || s == QLatin1String("tight") || s == QLatin1String("scaled")
                 || s == QLatin1String("auto") || s == QLatin1String("image") || s == QLatin1String("square")) {
            // These modes start from a common state: autoscaling on, aspect "auto" and a fit that
            // is not tight. The result therefore does not depend on which mode was active before.
            autoscale(true, QStringLiteral("both"), std::nullopt);
            set_aspect(QStringLiteral("auto"));
            autoscale_view(false);
            if (s == QLatin1String("equal")) {
                set_aspect(QStringLiteral("equal"), QStringLiteral("datalim"));
            } else if (s == QLatin1String("scaled")) {
                set_aspect(QStringLiteral("equal"), QStringLiteral("box"), QStringLiteral("C"));
                set_autoscale_on(false);
            } else if (s == QLatin1String("tight")) {
                // The fit has to come before autoscaling is switched off, since autoscale_axis
                // returns at once when it is off.
                autoscale_view(true);
                set_autoscale_on(false);
            } else if (s == QLatin1String("image")) {
                autoscale_view(true);
                set_autoscale_on(false);
                set_aspect(QStringLiteral("equal"), QStringLiteral("box"), QStringLiteral("C"));
            } else if (s == QLatin1String("square")) {
                set_aspect(QStringLiteral("equal"), QStringLiteral("box"), QStringLiteral("C"));
                set_autoscale_on(false);
                const auto [x0, x1] = get_xbound();
                const auto [y0, y1] = get_ybound();
                // The longer range sets both: 0 to 10 in x and 0 to 4 in y become 0 to 10 each.
                // Along with the equal aspect this makes the box square.
                const double edge = std::max(x1 - x0, y1 - y0);
                set_xlim(x0, x0 + edge, true, false);
                set_ylim(y0, y0 + edge, true, false);
            }
        } else {
            throw ValueError(QStringLiteral("Unrecognized string '%1' to axis; try 'on' or 'off'").arg(arg));
        }
    }
    // An empty argument arrives here directly, which makes the call a plain query of the limits.
    const auto [a, b] = get_xlim();
    const auto [c, d] = get_ylim();
    return {a, b, c, d};
}

std::vector<double> Axes::axis(const std::vector<double> &lim)
{
    // Checked before the first limit is set, so a list of the wrong length changes nothing.
    if (lim.size() != 4)
        throw TypeError(QStringLiteral("the first argument to axis() must be an iterable of the form [xmin, xmax, ymin, ymax]"));
    set_xlim(lim[0], lim[1], true, false);
    set_ylim(lim[2], lim[3], true, false);
    return lim;
}

void Axes::set_facecolor(const Value &c)
{
    // The converted colour is dropped. The call stands first so that an exception from the
    // conversion leaves both facecolor_ and the patch with the former colour.
    rgba(c);
    facecolor_ = c;
    patch_->set_facecolor(c);
    stale();
}

Rgba Axes::get_facecolor() const
{
    return patch_->get_facecolor();
}

void Axes::set_axisbelow(const Value &b)
{
    if (b.isText() && b.toString() != QLatin1String("line"))
        throw ValueError(QStringLiteral("axisbelow must be a bool or 'line'"));
    axisbelow_ = b;
    stale();
}

// ---------------------------------------------------------------------------
// Decoration

Text *Axes::title_text(const QString &loc) const
{
    const QString l = loc.toLower();
    if (l == QLatin1String("left"))
        return leftTitle_.get();
    if (l == QLatin1String("right"))
        return rightTitle_.get();
    if (l == QLatin1String("center"))
        return title_.get();
    throw ValueError(QStringLiteral("'%1' is not a valid value for loc; supported values are 'left', 'center', 'right'").arg(loc));
}

Text *Axes::set_title(const QString &label, const Record &fontdict, const QString &loc, std::optional<double> pad,
                      std::optional<double> y, const Record &kwargs)
{
    const RcParams &r = rc();
    const QString l = loc.isEmpty() ? r.text(QStringLiteral("axes.titlelocation")) : loc.toLower();
    Text *t = title_text(l);
    // A given y is final and turns off the automatic placing for all three titles, as they share
    // the flag.
    if (y) {
        titleYSet_ = true;
        t->set_y(*y);
    }
    // The three titles share one pad, so setting any of them without a pad puts the default back
    // for the others too.
    titleOffset_ = pad ? *pad : r.number(QStringLiteral("axes.titlepad"));
    t->set_text(label);
    t->set_fontsize(r.get(QStringLiteral("axes.titlesize")));
    t->set_fontweight(r.get(QStringLiteral("axes.titleweight")));
    t->set_va(QStringLiteral("baseline"));
    t->set_ha(l);
    const Value tc = r.get(QStringLiteral("axes.titlecolor"));
    if (!(tc.isText() && tc.toString() == QLatin1String("auto")))
        t->set_color(tc);
    if (!fontdict.empty())
        t->set(fontdict);
    // Applied last, so these win over fontdict, which in turn wins over the defaults set above.
    t->set(kwargs);
    stale();
    return t;
}

QString Axes::get_title(const QString &loc) const
{
    return title_text(loc)->get_text();
}

Text *Axes::set_xlabel(const QString &label, const Record &fontdict, std::optional<double> labelpad,
                       const QString &loc, const Record &kwargs)
{
    if (labelpad)
        xaxis->labelpad = *labelpad;
    Record kw = kwargs;
    // An x or an alignment given directly takes the place of loc. The two say the same thing, so
    // giving both is refused and neither overrides the other unnoticed.
    const bool protectedKw = kw.contains(QStringLiteral("x")) || kw.contains(QStringLiteral("ha"))
                             || kw.contains(QStringLiteral("horizontalalignment"));
    if (protectedKw) {
        if (!loc.isEmpty())
            throw TypeError(QStringLiteral("Specifying 'loc' is disallowed when any of its corresponding low level "
                                           "keyword arguments ('x', 'horizontalalignment', 'ha') are also supplied"));
    } else {
        const QString l = loc.isEmpty() ? QStringLiteral("center") : loc;
        if (l != QLatin1String("left") && l != QLatin1String("center") && l != QLatin1String("right"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for loc; supported values are 'left', 'center', 'right'").arg(l));
        // loc turns into an axes fraction and the matching alignment: "right" gives x = 1.0 with
        // the right end of the text there, so the label ends flush with the box.
        kw.insert(QStringLiteral("x"), l == QLatin1String("left") ? 0.0 : l == QLatin1String("right") ? 1.0 : 0.5);
        kw.insert(QStringLiteral("horizontalalignment"), l);
    }
    xaxis->set_label_text(label, fontdict, kw);
    return xaxis->get_label();
}

Text *Axes::set_ylabel(const QString &label, const Record &fontdict, std::optional<double> labelpad,
                       const QString &loc, const Record &kwargs)
{
    if (labelpad)
        yaxis->labelpad = *labelpad;
    Record kw = kwargs;
    const bool protectedKw = kw.contains(QStringLiteral("y")) || kw.contains(QStringLiteral("ha"))
                             || kw.contains(QStringLiteral("horizontalalignment"));
    if (protectedKw) {
        if (!loc.isEmpty())
            throw TypeError(QStringLiteral("Specifying 'loc' is disallowed when any of its corresponding low level "
                                           "keyword arguments ('y', 'horizontalalignment', 'ha') are also supplied"));
    } else {
        QString l = loc.isEmpty() ? QStringLiteral("center") : loc;
        if (l != QLatin1String("bottom") && l != QLatin1String("center") && l != QLatin1String("top"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for loc; supported values are 'bottom', 'center', 'top'").arg(l));
        // For a label that runs upwards, horizontal alignment acts along the vertical. "bottom"
        // therefore pairs with "left", the start of the text, and "top" with "right", its end.
        kw.insert(QStringLiteral("y"), l == QLatin1String("bottom") ? 0.0 : l == QLatin1String("top") ? 1.0 : 0.5);
        kw.insert(QStringLiteral("horizontalalignment"),
                  l == QLatin1String("bottom") ? QStringLiteral("left") : l == QLatin1String("top") ? QStringLiteral("right") : QStringLiteral("center"));
    }
    yaxis->set_label_text(label, fontdict, kw);
    return yaxis->get_label();
}

QString Axes::get_xlabel() const
{
    return xaxis->get_label()->get_text();
}

QString Axes::get_ylabel() const
{
    return yaxis->get_label()->get_text();
}

void Axes::grid(std::optional<bool> visible, const QString &which, const QString &axis, const Record &kwargs)
{
    if (axis != QLatin1String("x") && axis != QLatin1String("y") && axis != QLatin1String("both"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for axis; supported values are 'both', 'x', 'y'").arg(axis));
    if (axis == QLatin1String("x") || axis == QLatin1String("both"))
        xaxis->grid(visible, which, kwargs);
    if (axis == QLatin1String("y") || axis == QLatin1String("both"))
        yaxis->grid(visible, which, kwargs);
}

void Axes::tick_params(const QString &axis, const Record &kwargs)
{
    if (axis != QLatin1String("x") && axis != QLatin1String("y") && axis != QLatin1String("both"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for axis; supported values are 'x', 'y', 'both'").arg(axis));
    Record kw = kwargs;
    // take removes the two control entries from the copy, so what remains are tick options alone.
    // Without a "which" just the major ticks are changed.
    const QString which = kw.take(QStringLiteral("which"), QStringLiteral("major")).asString();
    const bool reset = kw.take(QStringLiteral("reset"), false).truthy();
    if (axis == QLatin1String("x") || axis == QLatin1String("both")) {
        Record xk = kw;
        // Options for the sides of the other axis are dropped, so one call for "both" can carry
        // top and left together and each axis receives the ones that concern it.
        for (const char *k : {"left", "right", "labelleft", "labelright"})
            xk.remove(QLatin1String(k));
        xaxis->set_tick_params(which, xk, reset);
    }
    if (axis == QLatin1String("y") || axis == QLatin1String("both")) {
        Record yk = kw;
        for (const char *k : {"top", "bottom", "labeltop", "labelbottom"})
            yk.remove(QLatin1String(k));
        yaxis->set_tick_params(which, yk, reset);
    }
}

void Axes::set_xticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels, bool minor,
                      const Record &kwargs)
{
    // Ticks belong to the whole group: the siblings show the same limits and would otherwise mark
    // them differently.
    for (Axes *a : shared_x_siblings())
        a->xaxis->set_ticks(ticks, labels, minor, kwargs);
}

void Axes::set_yticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels, bool minor,
                      const Record &kwargs)
{
    for (Axes *a : shared_y_siblings())
        a->yaxis->set_ticks(ticks, labels, minor, kwargs);
}

std::vector<double> Axes::get_xticks(bool minor) const
{
    return minor ? xaxis->get_minorticklocs() : xaxis->get_majorticklocs();
}

std::vector<double> Axes::get_yticks(bool minor) const
{
    return minor ? yaxis->get_minorticklocs() : yaxis->get_majorticklocs();
}

void Axes::set_xticklabels(const QStringList &labels, const Record &fontdict, bool minor, const Record &kwargs)
{
    Record kw = fontdict;
    // Entries in kwargs replace those of the same name from fontdict.
    kw.update(kwargs);
    xaxis->set_ticklabels(labels, minor, kw);
}

void Axes::set_yticklabels(const QStringList &labels, const Record &fontdict, bool minor, const Record &kwargs)
{
    Record kw = fontdict;
    kw.update(kwargs);
    yaxis->set_ticklabels(labels, minor, kw);
}

std::vector<Text *> Axes::get_xticklabels(bool minor, const QString &which)
{
    return xaxis->get_ticklabels(minor, which);
}

std::vector<Text *> Axes::get_yticklabels(bool minor, const QString &which)
{
    return yaxis->get_ticklabels(minor, which);
}

void Axes::minorticks_on()
{
    xaxis->minorticks_on();
    yaxis->minorticks_on();
}

void Axes::minorticks_off()
{
    xaxis->minorticks_off();
    yaxis->minorticks_off();
}

void Axes::ticklabel_format(const Record &kw)
{
    const QString axis = kw.value(QStringLiteral("axis"), QStringLiteral("both")).asString();
    const QString style = kw.value(QStringLiteral("style"), QString()).asString();
    for (Axis *a : {xaxis.get(), yaxis.get()}) {
        if (axis != QLatin1String("both") && axis != QString::fromStdString(a->axis_name()))
            continue;
        // The options below exist on a ScalarFormatter, so an axis with another formatter raises
        // an error. An axis that was not named is skipped before this check and may have any
        // formatter.
        auto *sf = dynamic_cast<ScalarFormatter *>(a->get_major_formatter());
        if (!sf)
            throw AttributeError(QStringLiteral("This method only works with the ScalarFormatter"));
        if (style == QLatin1String("sci") || style == QLatin1String("scientific"))
            sf->set_scientific(true);
        else if (style == QLatin1String("plain"))
            sf->set_scientific(false);
        if (kw.contains(QStringLiteral("scilimits"))) {
            const std::vector<double> l = value_to_array(kw.value(QStringLiteral("scilimits")));
            if (l.size() == 2)
                sf->set_powerlimits({int(l[0]), int(l[1])});
        }
        if (kw.contains(QStringLiteral("useOffset")))
            sf->set_useOffset(kw.value(QStringLiteral("useOffset")));
        if (kw.contains(QStringLiteral("useMathText")))
            sf->set_useMathText(kw.value(QStringLiteral("useMathText")).truthy());
        if (kw.contains(QStringLiteral("useLocale")))
            sf->set_useLocale(kw.value(QStringLiteral("useLocale")).truthy());
    }
    stale();
}

// ---------------------------------------------------------------------------
// Children

void Axes::add_child(std::unique_ptr<Artist> a)
{
    // Kept because the unique_ptr is emptied when it moves into the list. The axes owns the artist
    // from then on, and callers hold a plain pointer.
    Artist *raw = a.get();
    raw->set_axes(this);
    raw->set_figure(figure_);
    // Lets Artist::remove find its way back to the list that owns the artist. The callback holds
    // this axes, so it must not outlive it; remove_children clears it for artists that it has
    // taken out.
    raw->set_remove_method([this](Artist *x) { remove_child(x); });
    children_.push_back(std::move(a));
    stale();
}

Line2D *Axes::add_line(std::unique_ptr<Line2D> line)
{
    Line2D *l = line.get();
    // A transform set by the caller is kept, so a line can be placed in axes fractions, for
    // example.
    if (!l->is_transform_set())
        l->set_transform(transData_);
    l->set_clip_to_axes(true);
    // Named by the number of children before this one joins, so the first unnamed child is
    // "_child0". The count has to be read before add_child raises it.
    if (l->get_label().isEmpty())
        l->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(line));
    // Widens the data limits but requests no fit; a caller who wants the view to follow calls
    // request_autoscale_view.
    update_line_limits(l);
    return l;
}

Patch *Axes::add_patch(std::unique_ptr<Patch> p)
{
    Patch *raw = p.get();
    if (!raw->is_transform_set())
        raw->set_transform(transData_);
    raw->set_clip_to_axes(true);
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(p));
    update_patch_limits(raw);
    return raw;
}

Collection *Axes::add_collection(std::unique_ptr<Collection> c, bool autolim)
{
    Collection *raw = c.get();
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    if (!raw->is_transform_set())
        raw->set_transform(transData_);
    raw->set_clip_to_axes(true);
    add_child(std::move(c));
    if (autolim) {
        // A pending fit is settled before the extent of the collection is asked for, so that an
        // extent that depends on the view does not come from outdated limits.
        unstale_viewLim();
        const auto [ux, uy] = dataCoords(raw);
        if (ux || uy)
            update_datalim_bbox(raw->get_datalim(), ux, uy);
    }
    return raw;
}

// For artists that are just placed: unlike a line or a patch, this one does not touch the data
// limits and is not set to clip to the axes box.
Artist *Axes::add_artist(std::unique_ptr<Artist> a)
{
    Artist *raw = a.get();
    if (!raw->is_transform_set())
        raw->set_transform(transData_);
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(a));
    return raw;
}

Text *Axes::add_text(std::unique_ptr<Text> t)
{
    Text *raw = t.get();
    if (!raw->is_transform_set())
        raw->set_transform(transData_);
    if (raw->get_label().isEmpty())
        raw->set_label(QStringLiteral("_child%1").arg(children_.size()));
    add_child(std::move(t));
    return raw;
}

void Axes::remove_child(Artist *a)
{
    // The legend is held apart from children_, so it is handled before the search, which would not
    // find it.
    if (legend_ && legend_.get() == a) {
        legend_.reset();
        stale();
        return;
    }
    auto it = std::find_if(children_.begin(), children_.end(), [a](const auto &p) { return p.get() == a; });
    if (it == children_.end())
        throw ValueError(QStringLiteral("list.remove(x): x not in list"));
    // Legends refer to their handles: drop a legend entry pointing at the artist.
    if (legend_)
        legend_->forget_handle(a);
    // Keeps the artist alive until the method returns, so the bar containers drop their pointer to
    // it while it still exists.
    std::unique_ptr<Artist> keep = std::move(*it);
    children_.erase(it);
    for (auto &bc : barContainers_)
        bc->patches.erase(std::remove(bc->patches.begin(), bc->patches.end(), a), bc->patches.end());
    stale();
}

void Axes::remove_children(const std::vector<Artist *> &artists)
{
    // One pass over the children: taken off one by one, each was searched for among
    // all of them, so the cell texts of a large heat map or a set of many bars took
    // seconds to minutes to go.
    std::unordered_set<const Artist *> wanted(artists.begin(), artists.end());
    // Null entries match nothing, and the legend is not among the children; it is left to its own
    // remove call further down.
    wanted.erase(nullptr);
    if (legend_)
        wanted.erase(legend_.get());
    std::vector<std::unique_ptr<Artist>> gone;
    std::unordered_set<const Artist *> found;
    // Marks where the next kept child goes. Kept children move forward over the gaps in their old
    // order, which matters because it decides who is drawn on top at equal z-order.
    auto kept = children_.begin();
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (wanted.count(it->get())) {
            found.insert(it->get());
            gone.push_back(std::move(*it));
        } else {
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
    }
    children_.erase(kept, children_.end());
    for (const auto &a : gone) {
        // These are out of children_ already, so the callback would end in remove_child looking
        // for an artist that is no longer listed.
        a->set_remove_method(nullptr);
        if (legend_)
            legend_->forget_handle(a.get());
    }
    // The bar containers are searched once for the whole set, with a lookup per bar in place of a
    // pass over the list per artist.
    if (!found.empty())
        for (auto &bc : barContainers_)
            std::erase_if(bc->patches, [&found](const Rectangle *r) { return found.count(r) > 0; });
    if (!gone.empty())
        stale();
    // What was not found among the children, such as the legend or an artist of another container,
    // goes through its own remove method.
    for (Artist *a : artists)
        if (a && !found.count(a))
            a->remove();
    // Deleted last first, the reverse of the order they were made in.
    while (!gone.empty())
        gone.pop_back();
}

// Changes the order of drawing among artists of equal z-order, as draw sorts stably from the order
// of this list. With children A, B, C, D, moving D before B gives A, D, B, C.
void Axes::move_children_before(const std::vector<Artist *> &artists, const std::vector<Artist *> &anchors)
{
    const std::unordered_set<const Artist *> moved(artists.begin(), artists.end()), at(anchors.begin(), anchors.end());
    // The first anchor that is not itself being moved marks the place; if there is none, the order
    // stays.
    auto anchor = std::find_if(children_.begin(), children_.end(),
                               [&](const std::unique_ptr<Artist> &c) { return at.count(c.get()) && !moved.count(c.get()); });
    if (anchor == children_.end())
        return;
    // The moved ones after the anchor come forward in their order; those before it stay.
    const auto first = std::stable_partition(anchor, children_.end(),
                                             [&](const std::unique_ptr<Artist> &c) { return moved.count(c.get()) > 0; });
    // The partition point equals the anchor when no listed artist stood behind it, and then
    // nothing has to be redrawn.
    if (first != anchor)
        stale();
}

void Axes::remove_legend()
{
    legend_.reset();
    stale();
}

// Lists the decorations along with the added artists, whether visible or not. The pointers stay
// owned by the axes.
std::vector<Artist *> Axes::get_children() const
{
    std::vector<Artist *> out;
    for (const auto &c : children_)
        out.push_back(c.get());
    for (const auto &s : spineObjs_)
        out.push_back(s.get());
    out.push_back(xaxis.get());
    out.push_back(yaxis.get());
    out.push_back(title_.get());
    out.push_back(leftTitle_.get());
    out.push_back(rightTitle_.get());
    if (legend_)
        out.push_back(legend_.get());
    out.push_back(patch_.get());
    return out;
}

// Matches by dynamic_cast, so classes derived from T are included; the order is that in which the
// children are held.
template <class T>
static std::vector<T *> childrenOf(const std::vector<std::unique_ptr<Artist>> &c)
{
    std::vector<T *> out;
    for (const auto &a : c)
        if (auto *t = dynamic_cast<T *>(a.get()))
            out.push_back(t);
    return out;
}

std::vector<Line2D *> Axes::get_lines() const { return childrenOf<Line2D>(children_); }
std::vector<Patch *> Axes::get_patches() const { return childrenOf<Patch>(children_); }
std::vector<Collection *> Axes::get_collections() const { return childrenOf<Collection>(children_); }
std::vector<Text *> Axes::get_texts() const { return childrenOf<Text>(children_); }

void Axes::clear_children()
{
    legend_.reset();
    children_.clear();
    // The bar containers point at patches that have just been deleted, so they must not outlast
    // them.
    barContainers_.clear();
    errContainers_.clear();
    stemContainers_.clear();
}

// Returns the limits, flags, colour cycles and axis objects to a fresh state. The titles are
// emptied but stay the same objects.
void Axes::clear()
{
    clear_children();
    dataLim_ = Bbox::null();
    minposX_ = minposY_ = kInf;
    // The next data start a new range and are not merged with the reset one.
    ignoreDatalim_ = true;
    viewLim_ = {0, 0, 1, 1};
    viewMutatedX_ = viewMutatedY_ = false;
    staleViewX_ = staleViewY_ = false;
    autoscaleX_ = autoscaleY_ = true;
    cycleIndex_ = 0;
    patchCycleIndex_ = 0;
    // The transforms look these members up on each use, so they work with the new axis objects at
    // once. Pointers to the former ones that were kept elsewhere are invalid from here on.
    xaxis = std::make_unique<Axis>(this, true);
    yaxis = std::make_unique<Axis>(this, false);
    for (Text *t : {title_.get(), leftTitle_.get(), rightTitle_.get()})
        t->set_text(QString());
    stale();
}

QString Axes::next_color()
{
    if (cycle_.isEmpty())
        return QStringLiteral("C0");
    // The index keeps counting and the remainder wraps it: with a cycle of 10 colours, the
    // eleventh call gives the first colour again.
    const QString c = cycle_[cycleIndex_ % cycle_.size()];
    ++cycleIndex_;
    return c;
}

// Patches count separately from next_color, so a bar series drawn after three lines still begins
// with the first colour of the cycle.
QString Axes::next_patch_color()
{
    if (cycle_.isEmpty())
        return QStringLiteral("C0");
    const QString c = cycle_[patchCycleIndex_ % cycle_.size()];
    ++patchCycleIndex_;
    return c;
}

void Axes::set_prop_cycle(const QStringList &colors)
{
    cycle_ = colors;
    cycleIndex_ = 0;
    patchCycleIndex_ = 0;
}

// Passes the values to the axis of each sibling, so the categories reach the whole group, and
// returns the positions that the last one gives.
std::vector<double> Axes::categories_to_positions(bool isX, const QStringList &values)
{
    std::vector<double> pos;
    for (Axes *a : isX ? shared_x_siblings() : shared_y_siblings())
        pos = (isX ? a->xaxis : a->yaxis)->convert_categories(values);
    return pos;
}

TransformPtr Axes::transform_from_value(const Value &v) const
{
    const QString s = v.asString();
    if (s == QLatin1String("data"))
        return transData_;
    if (s == QLatin1String("axes"))
        return transAxes_;
    if (s == QLatin1String("figure"))
        return figure_->transFigure();
    if (s == QLatin1String("xaxis"))
        return get_xaxis_transform();
    if (s == QLatin1String("yaxis"))
        return get_yaxis_transform();
    if (s == QLatin1String("display") || s == QLatin1String("identity"))
        return identity_transform();
    throw ValueError(QStringLiteral("unknown transform '%1'").arg(s));
}

// ---------------------------------------------------------------------------
// Sharing and twins

static Axes *rootOf(Axes *a, bool isX)
{
    // Remembers the axes passed on the way, so a ring of sharing links ends the walk and does not
    // loop for ever.
    std::set<Axes *> seen;
    while (a && seen.insert(a).second) {
        Axes *n = isX ? a->shared_x() : a->shared_y();
        if (!n)
            break;
        a = n;
    }
    return a;
}

// A cache of the sharing groups, once for x and once for y. byAxes and byRoot point at the same
// vector for a group, so an axes appended through one is seen through the other. It exists because
// the siblings are asked for on nearly every limit change and draw.
struct Figure::ShareGroups {
    struct Side {
        std::unordered_map<const Axes *, std::shared_ptr<std::vector<Axes *>>> byAxes;
        std::unordered_map<Axes *, std::shared_ptr<std::vector<Axes *>>> byRoot;
    };
    Side x, y;
};

void Axes::enter_share_groups(Figure &figure, Axes *a)
{
    // Without a cache there is nothing to keep up to date; shared_siblings builds it from the
    // whole figure when it is first needed.
    if (!figure.shareGroups_)
        return;
    for (bool isX : {true, false}) {
        auto &side = isX ? figure.shareGroups_->x : figure.shareGroups_->y;
        auto &g = side.byRoot[rootOf(a, isX)];
        if (!g)
            g = std::make_shared<std::vector<Axes *>>();
        g->push_back(a);
        side.byAxes[a] = g;
    }
}

// Returns the axes that share a direction with this one, itself included. The result is a copy, so
// a caller can loop over it while callbacks change the groups.
std::vector<Axes *> Axes::shared_siblings(bool isX) const
{
    Axes *me = const_cast<Axes *>(this);
    Figure *figure = figure_;
    if (!figure)
        return {me};
    // Built on first use and again after regroup_shared has thrown it away.
    if (!figure->shareGroups_) {
        figure->shareGroups_ = std::make_shared<Figure::ShareGroups>();
        for (Axes *a : figure->get_axes())
            enter_share_groups(*figure, a);
    }
    const auto &side = isX ? figure->shareGroups_->x : figure->shareGroups_->y;
    if (auto it = side.byAxes.find(this); it != side.byAxes.end())
        return *it->second;
    // An axes the figure does not hold (yet): the figure's axes of its group, then itself.
    std::vector<Axes *> out;
    if (auto it = side.byRoot.find(rootOf(me, isX)); it != side.byRoot.end())
        out = *it->second;
    out.push_back(me);
    return out;
}

// After this axes took up sharing: an axes the figure does not hold yet is in no group;
// the figure's newest axes, alone in its group, moves to the end of its new group (the
// figure's order); any other change finds the groups anew.
void Axes::regroup_shared(bool isX)
{
    if (!figure_ || !figure_->shareGroups_)
        return;
    auto &side = isX ? figure_->shareGroups_->x : figure_->shareGroups_->y;
    const auto it = side.byAxes.find(this);
    if (it == side.byAxes.end())
        return;
    const auto &all = figure_->axes_;
    const bool newest = !all.empty() && all.back().get() == this;
    const auto own = side.byRoot.find(this);
    // The cheap update holds just for an axes that is last in the figure and was alone in a group
    // of its own. Otherwise the order within the group or the links of other members could come
    // out wrong, so the cache is dropped and rebuilt on the next query.
    if (!newest || it->second->size() != 1 || own == side.byRoot.end() || own->second != it->second) {
        figure_->shareGroups_.reset();
        return;
    }
    side.byRoot.erase(own);
    // rootOf follows the new link here, so sharex and sharey have to set their pointer before they
    // call this.
    auto &g = side.byRoot[rootOf(this, isX)];
    if (!g)
        g = std::make_shared<std::vector<Axes *>>();
    g->push_back(this);
    // Without this, byAxes would still lead to the former group, in which this axes was alone.
    it->second = g;
}

std::vector<Axes *> Axes::shared_x_siblings() const { return shared_siblings(true); }

std::vector<Axes *> Axes::shared_y_siblings() const { return shared_siblings(false); }

void Axes::sharex(Axes *other)
{
    if (!other || other == this)
        throw ValueError(QStringLiteral("x-axis can only be shared with another Axes"));
    // Sharing with the same axes again is allowed; a change to another one is refused.
    if (sharex_ && sharex_ != other)
        throw ValueError(QStringLiteral("x-axis is already shared"));
    sharex_ = other;
    regroup_shared(true);
    // The scale is made anew from its name and a locator set by hand is cloned, so each axis has
    // objects of its own and neither depends on how long the other lives.
    xaxis->scale_ = make_scale(other->get_xscale());
    xaxis->apply_default_locators();
    if (!other->xaxis->major_locator_is_default())
        xaxis->set_major_locator(other->xaxis->get_major_locator()->clone());
    // Goes through the getter, so a fit pending on the other axes is finished before its limits
    // are copied.
    const auto [a, b] = other->get_xlim();
    viewLim_.x0 = a;
    viewLim_.x1 = b;
    autoscaleX_ = other->autoscaleX_;
    // Counts the copied limits as chosen, so a fit that finds no data in the group leaves them in
    // place of the default view.
    viewMutatedX_ = true;
}

// Does for y what sharex does for x, down to the order of the steps.
void Axes::sharey(Axes *other)
{
    if (!other || other == this)
        throw ValueError(QStringLiteral("y-axis can only be shared with another Axes"));
    if (sharey_ && sharey_ != other)
        throw ValueError(QStringLiteral("y-axis is already shared"));
    sharey_ = other;
    regroup_shared(false);
    yaxis->scale_ = make_scale(other->get_yscale());
    yaxis->apply_default_locators();
    if (!other->yaxis->major_locator_is_default())
        yaxis->set_major_locator(other->yaxis->get_major_locator()->clone());
    const auto [a, b] = other->get_ylim();
    viewLim_.y0 = a;
    viewLim_.y1 = b;
    autoscaleY_ = other->autoscaleY_;
    viewMutatedY_ = true;
}

std::vector<Axes *> Axes::twinned_siblings() const
{
    Axes *self = const_cast<Axes *>(this);
    // No axes is twinned to one that never took part in a twinning, and it is twinned to
    // none: every draw and layout of a grid of thousands of axes asked each of them for
    // its siblings by a pass over all of them (a pair figure of 80 columns spent seconds).
    if (!hasTwins_ || !figure_)
        return {self};
    // Twins of twins form a chain of links; axes belong together when their chains end at the same
    // axes.
    Axes *root = self;
    while (root->twinOf_)
        root = root->twinOf_;
    std::vector<Axes *> out;
    for (Axes *a : figure_->get_axes()) {
        Axes *r = a;
        while (r->twinOf_)
            r = r->twinOf_;
        if (r == root)
            out.push_back(a);
    }
    return out;
}

Axes *Axes::twinx()
{
    // With "box", each twin would shrink the common box by its own data ratio and the two would
    // come apart. With "datalim" the box stays and the limits give way.
    if (adjustable_ == QLatin1String("box") && !aspect_.isText())
        set_adjustable(QStringLiteral("datalim"));
    // The twin takes the same grid cell, or the original position when there is none, and so
    // covers this axes exactly.
    Axes *tw = spec_ ? figure_->add_subplot(spec_, Record{}) : figure_->add_axes(originalPosition_, Record{});
    tw->twinOf_ = this;
    tw->hasTwins_ = hasTwins_ = true;
    tw->set_adjustable(adjustable_);
    tw->sharex(this);
    tw->yaxis->set_ticks_position(QStringLiteral("right"));
    tw->yaxis->set_label_position(QStringLiteral("right"));
    tw->yaxis->get_offset_text()->set_x(1.0);
    tw->yaxis->get_offset_text()->set_ha(QStringLiteral("right"));
    tw->set_autoscalex_on(get_autoscalex_on());
    yaxis->set_ticks_position(QStringLiteral("left"));
    // The shared x axis is drawn by the first axes already. The background has to be hidden too,
    // because the twin is laid over this axes and would paint over its data.
    tw->xaxis->set_visible(false);
    tw->patch_->set_visible(false);
    tw->cycle_ = cycle_;
    return tw;
}

// Mirrors twinx with the directions swapped: y is shared and the new x axis goes to the top.
Axes *Axes::twiny()
{
    if (adjustable_ == QLatin1String("box") && !aspect_.isText())
        set_adjustable(QStringLiteral("datalim"));
    Axes *tw = spec_ ? figure_->add_subplot(spec_, Record{}) : figure_->add_axes(originalPosition_, Record{});
    tw->twinOf_ = this;
    tw->hasTwins_ = hasTwins_ = true;
    tw->set_adjustable(adjustable_);
    tw->sharey(this);
    tw->xaxis->set_ticks_position(QStringLiteral("top"));
    tw->xaxis->set_label_position(QStringLiteral("top"));
    tw->set_autoscaley_on(get_autoscaley_on());
    xaxis->set_ticks_position(QStringLiteral("bottom"));
    tw->yaxis->set_visible(false);
    tw->patch_->set_visible(false);
    tw->cycle_ = cycle_;
    return tw;
}

void Axes::set_label_outer()
{
    if (!spec_)
        return;
    // In a grid that shares its axes, inner plots need no labels: x labels stay in the last row
    // and y labels in the first column. An axes outside a grid is left alone.
    if (!spec_->is_last_row()) {
        xaxis->set_tick_params(QStringLiteral("both"), {{"labelbottom", false}});
        xaxis->get_offset_text()->set_visible(false);
        xaxis->get_label()->set_visible(false);
    }
    if (!spec_->is_first_col()) {
        yaxis->set_tick_params(QStringLiteral("both"), {{"labelleft", false}});
        yaxis->get_offset_text()->set_visible(false);
        yaxis->get_label()->set_visible(false);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void Axes::update_title_position(Renderer *r)
{
    if (titleYSet_)
        return;
    const double dpi = r ? r->dpi() : figure_->get_dpi();
    std::vector<Text *> titles = {title_.get(), leftTitle_.get(), rightTitle_.get()};
    for (Text *t : titles) {
        const double x = t->get_position().x;
        // Starts again from the top edge each time, so a title lifted for tall tick labels comes
        // back down when they are gone.
        t->set_position({x, 1.0});
        double top = -kInf;
        // Twins cover the same box, and the x axis of any of them may have its ticks on top, so
        // the title has to clear the highest.
        for (Axes *ax : twinned_siblings()) {
            Bbox bb = Bbox::null();
            const QString tp = ax->xaxis->get_ticks_position();
            if (ax->xaxis->get_visible() && (tp == QLatin1String("top") || tp == QLatin1String("unknown")
                                             || ax->xaxis->get_label_position() == QLatin1String("top")))
                bb = ax->xaxis->get_tightbbox(r);
            if (bb.is_null())
                bb = ax->bbox();
            top = std::max(top, bb.ymax());
            if (!t->get_text().isEmpty() && ax->yaxis->get_visible()) {
                ax->yaxis->update_ticks();
                Text *ot = ax->yaxis->get_offset_text();
                if (!ot->get_text().isEmpty()) {
                    ax->yaxis->update_label_position(r);
                    const Bbox ob = ot->window_extent(dpi);
                    // The offset text of a y axis, such as a power of ten, stands at the top
                    // corner and can meet a title there; the title is then raised above it.
                    if (ob.overlaps(t->window_extent(dpi)))
                        top = ob.ymax();
                }
            }
        }
        if (top < 0)
            continue;
        Bbox tb = t->window_extent(dpi);
        if (tb.ymin() < top) {
            const double y = transAxes_->inverted()->transform(Point{0, top}).y;
            t->set_position({x, y});
            tb = t->window_extent(dpi);
            if (tb.ymin() < top) {
                // The first move set the baseline, but letters that reach below it can still
                // overlap. The shortfall is added once: with top at 500 and the text starting at
                // 497, the target is 2 * 500 - 497 = 503.
                const double y2 = transAxes_->inverted()->transform(Point{0, 2 * top - tb.ymin()}).y;
                t->set_position({x, y2});
            }
        }
    }
    // The three titles end at one common height, that of the highest.
    double ymax = -kInf;
    for (Text *t : titles)
        ymax = std::max(ymax, t->get_position().y);
    for (Text *t : titles)
        t->set_position({t->get_position().x, ymax});
}

void Axes::draw(Renderer &r)
{
    if (!visible_)
        return;
    // The order matters: the fit sets the limits, the aspect reads them and sets the box, and the
    // titles are placed against that box.
    unstale_viewLim();
    apply_aspect();
    update_title_position(&r);
    std::vector<Artist *> artists;
    for (const auto &c : children_)
        artists.push_back(c.get());
    if (axison_ && frameon_)
        for (const auto &s : spineObjs_)
            artists.push_back(s.get());
    // True puts ticks and grid at 0.5, beneath an artist of the default z-order 1.0; false puts
    // them at 2.5, and "line" keeps the 1.5 between the two.
    double axisZ = 1.5;
    if (axisbelow_.isBool())
        axisZ = axisbelow_.toBool() ? 0.5 : 2.5;
    xaxis->set_zorder(axisZ);
    yaxis->set_zorder(axisZ);
    if (axison_) {
        artists.push_back(xaxis.get());
        artists.push_back(yaxis.get());
    }
    artists.push_back(title_.get());
    artists.push_back(leftTitle_.get());
    artists.push_back(rightTitle_.get());
    if (legend_)
        artists.push_back(legend_.get());
    // On screen, animated artists are left for whoever animates them to draw; in a saved file they
    // would be missing, so there they stay in the list.
    if (!figure_->is_saving())
        artists.erase(std::remove_if(artists.begin(), artists.end(), [](Artist *a) { return a->get_animated(); }),
                      artists.end());
    // A stable sort keeps artists of equal z-order in the order they were added, so later ones lie
    // on top.
    std::stable_sort(artists.begin(), artists.end(),
                     [](Artist *a, Artist *b) { return a->get_zorder() < b->get_zorder(); });
    // Drawn ahead of the sorted list, so the background stays beneath an artist with a negative
    // z-order too.
    if (axison_ && frameon_)
        patch_->draw(r);
    // A rendering on a thread with a stop flag (a long copy at a high resolution) stops
    // between artists once it is set.
    const std::atomic<bool> *stop = stats::InterruptScope::current();
    for (Artist *a : artists) {
        stats::check_interrupt(stop);
        a->draw(r);
    }
}

Bbox Axes::get_tightbbox(Renderer *r)
{
    return tightbbox(r, false);
}

Bbox Axes::tightbbox(Renderer *r, bool forLayout)
{
    if (!visible_)
        return Bbox::null();
    // The box has to have its final size before ticks, labels and titles are measured against it.
    apply_aspect();
    const double dpi = r ? r->dpi() : figure_->get_dpi();
    std::vector<Bbox> bb;
    if (axison_) {
        for (Axis *axis : {xaxis.get(), yaxis.get()}) {
            if (!axis->get_visible())
                continue;
            Bbox ba = axis->get_tightbbox(r);
            // Layout ignores the label's length along the axis.
            Text *lab = axis->get_label();
            if (lab->get_visible() && !lab->get_text().isEmpty()) {
                std::vector<Bbox> b1, b2;
                // The box of the axis is put together again from the tick labels, the axis label
                // and the offset text, so that the label can be narrowed for layout; the box from
                // the axis itself would hold it at full length.
                axis->tick_label_boxes(r, b1, b2);
                std::vector<Bbox> parts = b1;
                parts.insert(parts.end(), b2.begin(), b2.end());
                Bbox lb = lab->window_extent(dpi);
                if (!forLayout) {
                } else if (axis->is_x() && lb.width() > 0) {
                    // For layout the label counts as one pixel wide at its middle: 300 to 500
                    // becomes 399.5 to 400.5. Its height still claims room, but a label longer
                    // than the axes does not make the layout squeeze the plot.
                    lb.x0 = (lb.x0 + lb.x1) / 2 - 0.5;
                    lb.x1 = lb.x0 + 1.0;
                } else if (!axis->is_x() && lb.height() > 0) {
                    lb.y0 = (lb.y0 + lb.y1) / 2 - 0.5;
                    lb.y1 = lb.y0 + 1.0;
                }
                parts.push_back(lb);
                Text *ot = axis->get_offset_text();
                if (ot->get_visible() && !ot->get_text().isEmpty())
                    parts.push_back(ot->window_extent(dpi));
                ba = Bbox::united(parts);
            }
            if (!ba.is_null())
                bb.push_back(ba);
        }
    }
    update_title_position(r);
    bb.push_back(bbox());
    for (Text *t : {title_.get(), leftTitle_.get(), rightTitle_.get()}) {
        if (!t->get_visible() || t->get_text().isEmpty())
            continue;
        Bbox bt = t->window_extent(dpi);
        // A long title is treated like an axis label: layout sees its height but just one pixel of
        // its width.
        if (forLayout && bt.width() > 0) {
            bt.x0 = (bt.x0 + bt.x1) / 2 - 0.5;
            bt.x1 = bt.x0 + 1.0;
        }
        bb.push_back(bt);
    }
    std::vector<Artist *> extra;
    for (const auto &c : children_)
        extra.push_back(c.get());
    if (axison_ && frameon_)
        for (const auto &s : spineObjs_)
            extra.push_back(s.get());
    if (legend_)
        extra.push_back(legend_.get());
    for (Artist *a : extra) {
        if (!a->get_visible() || !a->get_in_layout())
            continue;
        // Such an artist cannot show outside the axes box, which is in the list already, so
        // measuring it would cost time and change nothing.
        if (a->get_clip_on() && a->clip_to_axes())
            continue;
        const Bbox b = a->get_tightbbox(r);
        // Boxes that are empty or not finite are left out; a single infinite one would make the
        // whole union useless.
        if (!b.is_null() && b.width() > 0 && b.height() > 0 && std::isfinite(b.width()) && std::isfinite(b.height()))
            bb.push_back(b);
    }
    std::vector<Bbox> keep;
    for (const Bbox &b : bb)
        if (!b.is_null() && (b.width() != 0 || b.height() != 0))
            keep.push_back(b);
    return Bbox::united(keep);
}

QString Axes::format_xdata(double x) const
{
    return xaxis->get_major_formatter()->format_data_short(x);
}

QString Axes::format_ydata(double y) const
{
    return yaxis->get_major_formatter()->format_data_short(y);
}

QString Axes::format_coord(double x, double y) const
{
    return QStringLiteral("x=%1 y=%2").arg(format_xdata(x), format_ydata(y));
}

} // namespace velmora::plot
