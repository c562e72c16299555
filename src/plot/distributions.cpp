// Containers of the distribution plots and the event collection.
#include "plot/distributions.h"

#include "core/errors.h"
#include "plot/figure.h"

namespace velmora::plot {

// ---------------------------------------------------------------------------
// Containers and the event collection

std::vector<Artist *> BoxplotResult::operator[](const QString &part) const
{
    // A vector of Line2D pointers does not convert to a vector of Artist pointers, so the elements
    // are converted one by one into a new list. The caller gets a copy of the pointers and can't
    // change the result's own lists through it.
    auto lines = [](const std::vector<Line2D *> &v) { return std::vector<Artist *>(v.begin(), v.end()); };
    if (part == QLatin1String("boxes"))
        return boxes;
    if (part == QLatin1String("whiskers"))
        return lines(whiskers);
    if (part == QLatin1String("caps"))
        return lines(caps);
    if (part == QLatin1String("medians"))
        return lines(medians);
    if (part == QLatin1String("fliers"))
        return lines(fliers);
    if (part == QLatin1String("means"))
        return lines(means);
    throw KeyError(QStringLiteral("'%1'").arg(part));
}

// The base class starts without segments. The positions, offset and length are initialized before
// the body runs, because set_orientation checks the name and then builds the segments from them. A
// bad orientation makes the constructor throw.
EventCollection::EventCollection(std::vector<double> positions, const QString &orientation, double lineoffset,
                                 double linelength, const RcParams *rc)
    : LineCollection({}, rc), positions_(std::move(positions)), lineoffset_(lineoffset), linelength_(linelength)
{
    set_orientation(orientation);
}

bool EventCollection::isinstance(const QString &name) const
{
    return name == QLatin1String("EventCollection") || name == QLatin1String("LineCollection") || Collection::isinstance(name);
}

// The segments are derived data: each setter here stores its value and then calls this to replace
// them all. Code that changes positions_, orientation_, lineoffset_ or linelength_ directly must
// do the same, or the old lines stay.
void EventCollection::rebuild()
{
    std::vector<std::vector<Point>> segs;
    segs.reserve(positions_.size());
    // The line is centred on the offset: lineoffset 1 and linelength 0.5 give ends at 1.25 and
    // 0.75. A position of 3 then runs from (3, 1.25) to (3, 0.75) in a horizontal row, and from
    // (1.25, 3) to (0.75, 3) in a vertical one.
    const double a = lineoffset_ + linelength_ / 2, b = lineoffset_ - linelength_ / 2;
    for (double p : positions_)
        segs.push_back(is_horizontal() ? std::vector<Point>{{p, a}, {p, b}} : std::vector<Point>{{a, p}, {b, p}});
    set_segments(segs);
}

void EventCollection::set_positions(std::vector<double> p)
{
    positions_ = std::move(p);
    rebuild();
}

void EventCollection::add_positions(const std::vector<double> &p)
{
    positions_.insert(positions_.end(), p.begin(), p.end());
    rebuild();
}

void EventCollection::set_orientation(const QString &o)
{
    const QString v = o.isEmpty() || o == QLatin1String("none") ? QStringLiteral("horizontal") : o.toLower();
    // Checked before orientation_ is assigned, so a refused name leaves the collection as it was.
    // The message quotes the name as the caller wrote it.
    if (v != QLatin1String("horizontal") && v != QLatin1String("vertical"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for orientation; supported values are 'horizontal', "
                                        "'vertical'").arg(o));
    orientation_ = v;
    rebuild();
}

void EventCollection::switch_orientation()
{
    set_orientation(is_horizontal() ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
}

void EventCollection::set_lineoffset(double o)
{
    lineoffset_ = o;
    rebuild();
}

void EventCollection::set_linelength(double l)
{
    linelength_ = l;
    rebuild();
}

// The four own properties go through their setters, so that the segments are rebuilt; other names
// are left to LineCollection, whose answer is returned.
bool EventCollection::set_property(const QString &name, const Value &v)
{
    if (name == QLatin1String("positions"))
        set_positions(value_to_array(v));
    else if (name == QLatin1String("orientation"))
        set_orientation(v.asString());
    else if (name == QLatin1String("lineoffset"))
        set_lineoffset(value_number(v, name));
    else if (name == QLatin1String("linelength"))
        set_linelength(value_number(v, name));
    else
        return LineCollection::set_property(name, v);
    return true;
}

Value EventCollection::get_property(const QString &name) const
{
    if (name == QLatin1String("positions"))
        return Value(NumArray(positions_));
    if (name == QLatin1String("orientation"))
        return orientation_;
    if (name == QLatin1String("lineoffset"))
        return lineoffset_;
    if (name == QLatin1String("linelength"))
        return linelength_;
    return LineCollection::get_property(name);
}

// Colours, line width, z order and clipping are read from the patch once, here, while its path and
// transform are asked for at each call. A patch that moves later takes its shadow along, but one
// that is recoloured does not. The patch is not owned and must outlive the shadow.
Shadow::Shadow(Patch *patch, double ox, double oy, const RcParams *rc) : Patch(rc), patch_(patch), ox_(ox), oy_(oy)
{
    const Rgba f = patch->get_facecolor();
    // Each channel is cut to 30 percent: (1.0, 0.5, 0.0) becomes (0.3, 0.15, 0.0).
    const Value dark = List{0.3 * f.r, 0.3 * f.g, 0.3 * f.b};
    set_facecolor(dark);
    set_edgecolor(dark);
    set_alpha(0.5);
    set_linewidth(patch->get_linewidth());
    // Directly behind the patch it shades.
    set_zorder(std::nextafter(patch->get_zorder(), -INFINITY));
    set_label(QStringLiteral("_nolegend_"));
    set_clip_on(patch->get_clip_on());
}

Path Shadow::get_path() const
{
    return patch_->get_path();
}

Affine2D Shadow::get_patch_transform() const
{
    // The offset is in points before the data transform, as matplotlib's shadow
    // applies it: points at the figure's resolution.
    const double dpi = figure() ? figure()->get_dpi() : 100.0;
    // This is a copy, so the translation leaves the patch's own transform alone. An offset of 2
    // points at 144 dpi moves the shadow by 4 pixels.
    Affine2D t = patch_->get_patch_transform();
    t.translate(ox_ * dpi / 72.0, oy_ * dpi / 72.0);
    return t;
}

} // namespace velmora::plot
