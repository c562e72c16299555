/*
 * Holds the state and default behaviour that drawable objects share, then the helpers that turn
 * loosely typed values into numbers, dash patterns and Qt pen styles. Properties arrive by name
 * through set(), which hands each entry to set_property(); that converts the value and calls the
 * matching setter. Parameters come from the artist itself, then its figure, then the defaults, so
 * an artist is usable before it is attached to anything. A change reaches the figure through
 * stale(), which marks the figure only if one is set. Line styles take two steps:
 * parse_linestyle() gives a pattern in unscaled units and scale_dashes() then fits it to a line
 * width.
 */
#include "plot/artist.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <cmath>

namespace velmora::plot {

Artist::Artist(const RcParams *rc) : rc_(rc) {}

Artist::~Artist() = default;

// Matches only the root name and the object's own class name; a class between the two is not
// recognised here.
bool Artist::isinstance(const QString &name) const
{
    return name == QLatin1String("Artist") || name == class_name();
}

const RcParams &Artist::rc() const
{
    // An artist's own parameters win even after it joins a figure that has different ones.
    if (rc_)
        return *rc_;
    if (figure_)
        return figure_->rc();
    return RcParams::defaults();
}

Bbox Artist::get_window_extent(Renderer *)
{
    return Bbox::null();
}

Bbox Artist::get_tightbbox(Renderer *r)
{
    return get_window_extent(r);
}

bool Artist::contains(const MouseEventInfo &)
{
    return false;
}

// Entries are applied one by one, so when a name is unknown or a value is rejected, the entries
// before it stay applied.
void Artist::set(const Record &kwargs)
{
    for (const auto &e : kwargs) {
        if (!set_property(e.first, e.second))
            throw AttributeError(QStringLiteral("%1.set() got an unexpected keyword argument '%2'")
                                     .arg(class_name(), e.first));
    }
}

// Returns false for an unknown name and leaves the error to the caller; a known name with a bad
// value throws from the conversion or the setter. A null clears alpha, and turns label, gid and
// url into empty texts.
bool Artist::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("zorder"))
        set_zorder(value_number(v, k));
    else if (k == QLatin1String("visible"))
        set_visible(value_bool(v));
    else if (k == QLatin1String("alpha"))
        set_alpha(v.isNull() ? std::nullopt : std::optional<double>(value_number(v, k)));
    else if (k == QLatin1String("label"))
        set_label(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("gid"))
        set_gid(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("url"))
        set_url(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("clip_on"))
        set_clip_on(value_bool(v));
    else if (k == QLatin1String("animated"))
        set_animated(value_bool(v));
    else if (k == QLatin1String("in_layout"))
        set_in_layout(value_bool(v));
    else if (k == QLatin1String("rasterized"))
        set_rasterized(value_bool(v));
    else if (k == QLatin1String("picker"))
        set_picker(v);
    else if (k == QLatin1String("snap") || k == QLatin1String("agg_filter") || k == QLatin1String("path_effects")
             || k == QLatin1String("sketch_params"))
        ;   // accepted, no effect in this engine
    else
        return false;
    return true;
}

// Null stands both for an unset value and for a name not handled here, so it cannot be used to
// test whether a property exists. An empty gid reads back as null, while an empty label reads back
// as an empty text.
Value Artist::get_property(const QString &k) const
{
    if (k == QLatin1String("zorder"))
        return zorder_;
    if (k == QLatin1String("visible"))
        return visible_;
    if (k == QLatin1String("alpha"))
        return alpha_ ? Value(*alpha_) : Value();
    if (k == QLatin1String("label"))
        return label_;
    if (k == QLatin1String("gid"))
        return gid_.isEmpty() ? Value() : Value(gid_);
    if (k == QLatin1String("clip_on"))
        return clip_on_;
    if (k == QLatin1String("picker"))
        return picker_;
    return Value();
}

void Artist::set_alpha(std::optional<double> a)
{
    // The check comes before the assignment, so a rejected alpha leaves the old one in place. No
    // alpha at all passes.
    if (a && (*a < 0 || *a > 1))
        throw ValueError(QStringLiteral("alpha (%1) is outside 0-1 range").arg(*a));
    alpha_ = a;
    stale();
}

bool Artist::pickable() const
{
    if (picker_.isNull())
        return false;
    if (picker_.isBool())
        return picker_.toBool();
    // Any other picker counts, even the number 0, which makes the artist pickable with a radius of
    // 0.
    return true;
}

double Artist::pick_radius() const
{
    if (picker_.isNumber())
        return picker_.toDouble();
    return 5.0;
}

TransformPtr Artist::get_transform() const
{
    if (transform_)
        return transform_;
    return identity_transform();
}

void Artist::set_transform(TransformPtr t)
{
    transform_ = std::move(t);
    // Set even when the transform given is null, in which case get_transform() still answers with
    // the identity.
    transform_set_ = true;
    stale();
}

void Artist::set_axes(Axes *ax)
{
    axes_ = ax;
    // A figure already set is kept, and passing null axes detaches the axes but not the figure.
    if (ax && !figure_)
        figure_ = ax->get_figure();
}

void Artist::set_figure(Figure *f)
{
    figure_ = f;
}

void Artist::remove()
{
    if (!remove_method_)
        throw ValueError(QStringLiteral("cannot remove artist"));
    // The callback is copied out and cleared before it runs: it may destroy this artist, so no
    // member is touched after the call. A second remove() throws, because the callback is gone.
    auto f = remove_method_;
    remove_method_ = nullptr;
    f(this);
}

void Artist::stale()
{
    if (figure_)
        figure_->set_stale(true);
}

// With clipping off, the context keeps whatever clip it already had. An explicit clip box takes
// precedence over the axes, and then the axes' outline is not applied either.
void Artist::set_gc_clip(GraphicsContext &gc) const
{
    if (!clip_on_)
        return;
    if (clip_box_) {
        gc.clip_rect = *clip_box_;
        return;
    }
    if (clip_to_axes_ && axes_) {
        gc.clip_rect = axes_->bbox();
        if (const QPainterPath *outline = axes_->clip_outline())
            gc.clip_path = *outline;
    }
}

Rgba Artist::rgba(const Value &c, std::optional<double> alpha) const
{
    // The cycle is taken from the parameters only for a colour that names an entry of
    // it: made for every colour, its list took a fifth of the drawing of a bar chart
    // of 3·10^5 bars.
    if (!is_nth_color(c)) return to_rgba(c, alpha);
    return to_rgba(c, alpha, rc().color_cycle());
}

QColor Artist::qcolor(const Value &c, std::optional<double> alpha) const
{
    return rgba(c, alpha).toQColor();
}

// Copies appearance only: figure, axes, transform, clipping and picker stay as they were. The
// fields are assigned directly, so the figure is not marked stale by this.
void Artist::update_from(const Artist &o)
{
    zorder_ = o.zorder_;
    visible_ = o.visible_;
    alpha_ = o.alpha_;
    label_ = o.label_;
    rc_ = o.rc_;
}

// Text is accepted when it parses whole as a number, so "2.5" gives 2.5 and an empty text throws.
// The second argument serves only the error message.
double value_number(const Value &v, const QString &what)
{
    if (v.isNumber())
        return v.toDouble();
    if (v.isBool())
        return v.toBool() ? 1.0 : 0.0;
    if (v.isText()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(what, QString::fromLatin1(v.typeName())));
}

bool value_bool(const Value &v)
{
    return v.truthy();
}

// A solid line comes back with an empty pattern, and no line at all with the none flag set.
DashSpec parse_linestyle(const Value &ls, const RcParams &rc)
{
    DashSpec d;
    if (ls.isText()) {
        QString s = ls.toString();
        if (s == QLatin1String(" ") || s.isEmpty() || s == QLatin1String("none") || s == QLatin1String("None")) {
            d.name = QStringLiteral("None");
            d.none = true;
            return d;
        }
        if (s == QLatin1String("solid")) s = QStringLiteral("-");
        else if (s == QLatin1String("dashed")) s = QStringLiteral("--");
        else if (s == QLatin1String("dashdot")) s = QStringLiteral("-.");
        else if (s == QLatin1String("dotted")) s = QStringLiteral(":");
        d.name = s;
        if (s == QLatin1String("-"))
            return d;
        QString key;
        if (s == QLatin1String("--")) key = QStringLiteral("lines.dashed_pattern");
        else if (s == QLatin1String("-.")) key = QStringLiteral("lines.dashdot_pattern");
        else if (s == QLatin1String(":")) key = QStringLiteral("lines.dotted_pattern");
        else
            throw ValueError(QStringLiteral("'%1' is not a valid value for ls; supported values are '-', '--', '-.', "
                                            "':', 'None', ' ', '', 'solid', 'dashed', 'dashdot', 'dotted'").arg(s));
        for (const Value &x : rc.get(key).toList())
            d.pattern.push_back(x.asDouble());
        return d;
    }
    if (ls.isList()) {
        const List &l = ls.toList();
        // The list form is a pair of offset and pattern; the offset is required, while a null
        // pattern means solid.
        if (l.size() != 2 || l[0].isNull())
            throw ValueError(QStringLiteral("Unrecognized linestyle: %1").arg(ls.repr()));
        d.name = QStringLiteral("--");
        d.offset = value_number(l[0], QStringLiteral("dash offset"));
        if (!l[1].isNull()) {
            d.pattern = value_to_array(l[1]);
            double sum = 0;
            for (double x : d.pattern) {
                if (x < 0)
                    throw ValueError(QStringLiteral("All values in the dash list must be non-negative"));
                sum += x;
            }
            if (!d.pattern.empty() && sum == 0)
                throw ValueError(QStringLiteral("At least one value in the dash list must be positive"));
            // Brings the offset within one period: offset 13 with pattern 4, 2 has period 6 and
            // becomes 1. A negative offset keeps its sign. The test on the sum also keeps an empty
            // pattern from dividing by zero.
            if (sum > 0)
                d.offset = std::fmod(d.offset, sum);
        } else {
            d.name = QStringLiteral("-");
        }
        return d;
    }
    throw ValueError(QStringLiteral("Unrecognized linestyle: %1").arg(ls.repr()));
}

// Works in place, so calling it twice on one spec scales twice. With width 2, pattern 4, 2 and
// offset 1 become 8, 4 and 2; scaling both alike keeps the phase.
void scale_dashes(DashSpec &d, double lw, const RcParams &rc)
{
    if (!rc.flag(QStringLiteral("lines.scale_dashes")))
        return;
    d.offset *= lw;
    for (double &x : d.pattern)
        x *= lw;
}

Qt::PenCapStyle parse_capstyle(const QString &s)
{
    if (s == QLatin1String("butt"))
        return Qt::FlatCap;
    if (s == QLatin1String("projecting"))
        return Qt::SquareCap;
    if (s == QLatin1String("round"))
        return Qt::RoundCap;
    throw ValueError(QStringLiteral("'%1' is not a valid value for CapStyle; supported values are 'butt', 'projecting', 'round'").arg(s));
}

Qt::PenJoinStyle parse_joinstyle(const QString &s)
{
    if (s == QLatin1String("miter"))
        return Qt::MiterJoin;
    if (s == QLatin1String("round"))
        return Qt::RoundJoin;
    if (s == QLatin1String("bevel"))
        return Qt::BevelJoin;
    throw ValueError(QStringLiteral("'%1' is not a valid value for JoinStyle; supported values are 'miter', 'round', 'bevel'").arg(s));
}

QString capstyle_name(Qt::PenCapStyle c)
{
    switch (c) {
    case Qt::SquareCap: return QStringLiteral("projecting");
    case Qt::RoundCap: return QStringLiteral("round");
    // Flat caps arrive here, so the three names parse_capstyle() accepts survive a round trip.
    default: return QStringLiteral("butt");
    }
}

QString joinstyle_name(Qt::PenJoinStyle j)
{
    switch (j) {
    // Both miter variants share one name, so an SVG miter parsed back from it becomes a plain
    // miter join.
    case Qt::MiterJoin: case Qt::SvgMiterJoin: return QStringLiteral("miter");
    case Qt::BevelJoin: return QStringLiteral("bevel");
    default: return QStringLiteral("round");
    }
}

std::vector<double> value_to_array(const Value &v)
{
    if (v.isArray())
        return v.toArray();
    std::vector<double> out;
    if (v.isList()) {
        out.reserve(v.toList().size());
        // Null entries become NaN instead of being dropped, so positions and length match the
        // list.
        for (const Value &x : v.toList())
            out.push_back(x.isNull() ? kNaN : x.asDouble(kNaN));
        return out;
    }
    if (v.isNumber())
        out.push_back(v.toDouble());
    // A single number gives one element; a value that is neither array, list nor number gives an
    // empty result, not an error.
    return out;
}

} // namespace velmora::plot
