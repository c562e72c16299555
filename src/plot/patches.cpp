/*
 * Turns shapes into filled and stroked outlines for a renderer. A shape supplies a path in its own
 * coordinates and a patch transform; the base composes that with the artist's transform, resolves
 * colours, widths and dashes against the rc parameters, and passes the result on. Box, arrow and
 * connection styles are parsed from short strings into parameter sets, which produce geometry
 * later, when a size or a pair of end points is known. The fancy arrow leaves the common route: it
 * lays out its pieces in display pixels and draws them in its own loop.
 */
#include "plot/patches.h"

#include "core/errors.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <QPainterPathStroker>

#include <cmath>

namespace velmora::plot {

// ---------------------------------------------------------------------------
// Patch

Patch::Patch(const RcParams *rc) : Artist(rc)
{
    // dash_ caches the parsed form of linestyle_, so the two must change together, as they do in
    // set_linestyle. The parameter rc hides the accessor of the same name, hence this->.
    dash_ = parse_linestyle(linestyle_, this->rc());
}

bool Patch::isinstance(const QString &name) const
{
    return name == QLatin1String("Patch") || Artist::isinstance(name);
}

TransformPtr Patch::get_full_transform() const
{
    // The patch transform comes first and places the shape in the artist's coordinates; the
    // artist's transform then takes it to display. Swapped, a rectangle's width would be applied
    // to values already in pixels.
    return compose(affine_transform(get_patch_transform()), get_transform());
}

Path Patch::get_display_path() const
{
    // A transform moves only the vertices, so under a bending transform a long edge would still be
    // drawn as one straight chord. Splitting each edge into interpSteps_ pieces beforehand lets it
    // follow the bend. Where straight lines stay straight the extra vertices would change nothing,
    // so they are not made.
    if (interpSteps_ > 1 && bends_straight_lines(*get_transform()))
        return get_full_transform()->transform_path(get_path().interpolated(interpSteps_));
    return get_full_transform()->transform_path(get_path());
}

void Patch::set_interpolation_steps(int n)
{
    // A count of 1 means no subdivision; zero and negative values are raised to it.
    interpSteps_ = std::max(1, n);
    stale();
}

std::vector<Point> Patch::get_verts() const
{
    // The polygons of all subpaths are joined end to end in display coordinates, so the result no
    // longer shows where one subpath stops and the next starts.
    std::vector<Point> out;
    for (const auto &poly : get_display_path().to_polygons())
        out.insert(out.end(), poly.begin(), poly.end());
    return out;
}

Bbox Patch::get_data_extents() const
{
    // Only the patch transform is applied, which leaves the box in the artist's coordinates rather
    // than in pixels.
    const Path p = get_path().transformed(get_patch_transform());
    // With straight segments the vertices alone bound the shape. A curve's control points can lie
    // outside the curve, so other paths are flattened first and measured along the points they
    // really pass through.
    if (p.is_polyline())
        return p.extents();
    // The null box is the neutral start for the unions, and it is also what a path without
    // polygons returns.
    Bbox b = Bbox::null();
    for (const auto &poly : p.to_polygons())
        for (const Point &q : poly)
            b = Bbox::united(b, {q.x, q.y, q.x, q.y});
    return b;
}

Rgba Patch::get_facecolor() const
{
    // -1 marks that no alpha was set, so the colour keeps its own. An unfilled patch gets 0
    // whatever alpha_ says: with fill off and alpha 0.5 the face is still fully transparent.
    const double a = fill_ ? (alpha_ ? *alpha_ : -1) : 0.0;
    const Value c = facecolor_.isNull() ? rc().get(QStringLiteral("patch.facecolor")) : facecolor_;
    if (a < 0)
        return rgba(c);
    return rgba(c, a);
}

Rgba Patch::get_edgecolor() const
{
    Value c = edgecolor_;
    // An explicit colour wins. Without one, a filled patch normally has no edge; the rc edge
    // colour steps in when the rc forces edges, when there is no fill and the shape would
    // otherwise vanish, or when a subclass has set edge_default_.
    if (c.isNull()) {
        if (rc().flag(QStringLiteral("patch.force_edgecolor")) || !fill_ || edge_default_)
            c = rc().get(QStringLiteral("patch.edgecolor"));
        else
            c = QStringLiteral("none");
    }
    return rgba(c, alpha_);
}

Rgba Patch::get_hatch_color() const
{
    // These are the same cases in which get_edgecolor yields a colour of its own rather than
    // "none". Keep the two conditions in step, or a hatch could take the colour of an edge that is
    // not drawn.
    const bool fromEdge = !edgecolor_.isNull() || rc().flag(QStringLiteral("patch.force_edgecolor")) || !fill_ || edge_default_;
    if (fromEdge)
        return get_edgecolor();
    return rgba(rc().get(QStringLiteral("hatch.color")));
}

void Patch::set_facecolor(const Value &c)
{
    // The check runs before the assignment, so a colour that makes rgba throw leaves the old one
    // in place. Null skips the check and means that get_facecolor looks up the rc default.
    if (!c.isNull())
        rgba(c);   // validates
    facecolor_ = c;
    stale();
}

void Patch::set_edgecolor(const Value &c)
{
    if (!c.isNull())
        rgba(c);
    edgecolor_ = c;
    stale();
}

void Patch::set_color(const Value &c)
{
    // Both setters check the same value, so a bad colour already fails in the first one and
    // neither field changes.
    set_facecolor(c);
    set_edgecolor(c);
}

double Patch::get_linewidth() const
{
    // While no width is set, the rc value is looked up at each call instead of being fixed at
    // construction.
    return linewidth_ ? *linewidth_ : rc().number(QStringLiteral("patch.linewidth"));
}

void Patch::set_linewidth(std::optional<double> lw)
{
    linewidth_ = lw;
    stale();
}

void Patch::set_linestyle(const Value &ls)
{
    // Parsing comes first so that a style that fails to parse leaves both fields as they were. A
    // null style draws solid, yet linestyle_ keeps the null, so get_property can still tell it
    // from an explicit "solid".
    dash_ = parse_linestyle(ls.isNull() ? Value(QStringLiteral("solid")) : ls, rc());
    linestyle_ = ls;
    stale();
}

void Patch::set_fill(bool f)
{
    fill_ = f;
    stale();
}

void Patch::set_alpha(std::optional<double> a)
{
    Artist::set_alpha(a);
}

void Patch::update_style_from(const Patch &o)
{
    // The raw fields are copied, not the resolved values: a colour or width left unset in the
    // source stays unset here and is resolved against this artist's own rc. dash_ travels with
    // linestyle_, which saves parsing it again.
    facecolor_ = o.facecolor_;
    edgecolor_ = o.edgecolor_;
    linewidth_ = o.linewidth_;
    linestyle_ = o.linestyle_;
    dash_ = o.dash_;
    fill_ = o.fill_;
    hatch_ = o.hatch_;
    join_ = o.join_;
    cap_ = o.cap_;
    alpha_ = o.alpha_;
    edge_default_ = o.edge_default_;
}

bool Patch::set_property(const QString &k, const Value &v)
{
    // Subclasses test their own keys first and then fall through to here, and unknown keys go on
    // to Artist. A key matched in this chain returns true. A null line width clears the setting
    // and brings back the rc default, and a null hatch becomes the empty string, meaning no hatch.
    if (k == QLatin1String("facecolor") || k == QLatin1String("fc"))
        set_facecolor(v);
    else if (k == QLatin1String("edgecolor") || k == QLatin1String("ec"))
        set_edgecolor(v);
    else if (k == QLatin1String("color"))
        set_color(v);
    else if (k == QLatin1String("linewidth") || k == QLatin1String("lw") || k == QLatin1String("linewidths"))
        set_linewidth(v.isNull() ? std::nullopt : std::optional<double>(value_number(v, k)));
    else if (k == QLatin1String("linestyle") || k == QLatin1String("ls"))
        set_linestyle(v);
    else if (k == QLatin1String("fill"))
        set_fill(value_bool(v));
    else if (k == QLatin1String("hatch"))
        set_hatch(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("joinstyle"))
        join_ = parse_joinstyle(v.asString());
    else if (k == QLatin1String("capstyle"))
        cap_ = parse_capstyle(v.asString());
    else if (k == QLatin1String("antialiased") || k == QLatin1String("aa"))
        antialiased_ = value_bool(v);
    else
        return Artist::set_property(k, v);
    return true;
}

Value Patch::get_property(const QString &k) const
{
    // Colours are reported as resolved, with rc defaults and alpha applied, in a list of red,
    // green, blue and alpha. The value originally set, such as a colour name, is not what comes
    // back.
    auto tuple = [](const Rgba &c) { return Value(List{c.r, c.g, c.b, c.a}); };
    if (k == QLatin1String("facecolor") || k == QLatin1String("fc"))
        return tuple(get_facecolor());
    if (k == QLatin1String("edgecolor") || k == QLatin1String("ec"))
        return tuple(get_edgecolor());
    if (k == QLatin1String("linewidth") || k == QLatin1String("lw"))
        return get_linewidth();
    if (k == QLatin1String("linestyle") || k == QLatin1String("ls"))
        return get_linestyle();
    if (k == QLatin1String("fill"))
        return fill_;
    if (k == QLatin1String("hatch"))
        return hatch_.isEmpty() ? Value() : Value(hatch_);
    return Artist::get_property(k);
}

void Patch::draw_with(Renderer &r, const Path &dp)
{
    GraphicsContext gc;
    const Rgba ec = get_edgecolor();
    double lw = get_linewidth();
    // An edge that cannot be seen gets width 0, so both a transparent colour and the "none" line
    // style suppress the stroke. This must precede the dash scaling, which takes the same width.
    if (ec.a == 0 || dash_.none)
        lw = 0;
    gc.linewidth = lw;
    gc.color = ec.toQColor();
    // A copy is scaled because scale_dashes changes its argument; scaling dash_ itself would let
    // the pattern grow or shrink further with each draw.
    DashSpec d = dash_;
    scale_dashes(d, lw, rc());
    gc.dashes = d.pattern;
    gc.dash_offset = d.offset;
    gc.capstyle = cap_;
    gc.joinstyle = join_;
    gc.antialiased = antialiased_;
    set_gc_clip(gc);
    if (!hatch_.isEmpty()) {
        gc.hatch = hatch_;
        gc.hatch_color = get_hatch_color().toQColor();
        gc.hatch_linewidth = rc().number(QStringLiteral("hatch.linewidth"));
    }
    const Rgba fc = get_facecolor();
    const QColor face = fc.toQColor();
    // The renderer's height goes into the conversion here, while extents and hit tests pass -1 and
    // stay in the display coordinates that the transforms produce.
    QPainterPath qp = dp.to_qpath(r.height());
    // Qt's default is the odd-even rule, which would leave holes where an outline overlaps itself.
    qp.setFillRule(Qt::WindingFill);
    // A face with zero alpha is passed as a null pointer, so the renderer is told that there is no
    // fill instead of being handed an invisible one.
    r.draw_path(qp, gc, fc.a > 0 ? &face : nullptr);
}

void Patch::draw(Renderer &r)
{
    if (!visible_)
        return;
    draw_with(r, get_display_path());
}

Bbox Patch::get_window_extent(Renderer *)
{
    const Path p = get_display_path();
    if (p.is_polyline())
        return p.extents();
    // boundingRect measures the curve itself, unlike Qt's controlPointRect. The top of a QRectF is
    // its smaller y, so the values come out in the order x0, y0, x1, y1. The line width is not
    // added.
    const QRectF br = p.to_qpath(-1).boundingRect();
    return {br.left(), br.top(), br.right(), br.bottom()};
}

bool Patch::contains(const MouseEventInfo &e)
{
    const Path p = get_display_path();
    QPainterPath qp = p.to_qpath(-1);
    // The interior is tested with the same fill rule as drawing uses, and it counts as a hit even
    // when the patch is unfilled.
    qp.setFillRule(Qt::WindingFill);
    if (qp.contains(QPointF(e.x, e.y)))
        return true;
    // Outside the interior, a band around the outline also counts. The stroker's width is the full
    // width centred on the path, so a pick radius of 5 needs a width of 10 to reach 5 to either
    // side.
    QPainterPathStroker st;
    st.setWidth(2 * pick_radius());
    return st.createStroke(qp).contains(QPointF(e.x, e.y));
}

// ---------------------------------------------------------------------------
// Rectangle

Rectangle::Rectangle(Point xy, double width, double height, double angle, const RcParams *rc)
    : Patch(rc), xy_(xy), w_(width), h_(height), angle_(angle)
{
}

Affine2D Rectangle::get_patch_transform() const
{
    // Maps the unit square onto the rectangle: with xy (2, 3), width 4 and height 5, the corner
    // (1, 1) lands on (6, 8). A negative width or height extends the rectangle to the other side
    // of xy.
    Affine2D t = Affine2D(w_, 0, 0, h_, xy_.x, xy_.y);
    // Scaling comes before the turn, or unequal sides would shear, and the move comes last, so the
    // turn is about xy and not the origin. With width 4, angle 90 and xy (1, 1), the corner (1, 0)
    // goes to (4, 0), (0, 4) and finally (1, 5).
    if (angle_ != 0.0)
        t = Affine2D(w_, 0, 0, h_, 0, 0).rotate_deg(angle_).translate(xy_.x, xy_.y);
    return t;
}

void Rectangle::set_bounds(double x, double y, double w, double h)
{
    xy_ = {x, y};
    w_ = w;
    h_ = h;
    stale();
}

bool Rectangle::set_property(const QString &k, const Value &v)
{
    // Own keys are handled before the base sees them; the remaining ones, such as colours and line
    // settings, are left to Patch.
    if (k == QLatin1String("width"))
        set_width(value_number(v, k));
    else if (k == QLatin1String("height"))
        set_height(value_number(v, k));
    else if (k == QLatin1String("x"))
        set_x(value_number(v, k));
    else if (k == QLatin1String("y"))
        set_y(value_number(v, k));
    else if (k == QLatin1String("angle"))
        set_angle(value_number(v, k));
    else
        return Patch::set_property(k, v);
    return true;
}

// ---------------------------------------------------------------------------
// Polygon

Polygon::Polygon(std::vector<Point> xy, bool closed, const RcParams *rc) : Patch(rc), xy_(std::move(xy)), closed_(closed) {}

Path Polygon::get_path() const
{
    std::vector<Point> v;
    std::vector<uint8_t> c;
    // pen tells whether a subpath is open. A point that is not finite ends the current one, and
    // the next finite point starts another: A, B, NaN, C, D in a closed polygon gives two closed
    // pieces, A-B and C-D. An empty list leaves pen false and yields an empty path.
    bool pen = false;
    for (const Point &p : xy_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            if (pen && closed_) {
                v.push_back(p);
                c.push_back(Path::CLOSEPOLY);
            }
            pen = false;
            continue;
        }
        v.push_back(p);
        c.push_back(pen ? Path::LINETO : Path::MOVETO);
        pen = true;
    }
    if (pen && closed_) {
        // Codes and vertices are parallel arrays, so the closing code needs a vertex of its own;
        // the last point is repeated to fill the slot.
        v.push_back(v.back());
        c.push_back(Path::CLOSEPOLY);
    }
    return Path(std::move(v), std::move(c));
}

void Polygon::set_xy(std::vector<Point> xy)
{
    xy_ = std::move(xy);
    stale();
}

// ---------------------------------------------------------------------------
// Ellipse, Circle, Wedge, PathPatch

Ellipse::Ellipse(Point xy, double width, double height, double angle, const RcParams *rc)
    : Patch(rc), c_(xy), w_(width), h_(height), angle_(angle)
{
}

Affine2D Ellipse::get_patch_transform() const
{
    // The unit circle has radius 1, so width and height are halved. Order matters as for the
    // rectangle, with the turn about the centre: width 6, angle 90 and centre (2, 2) take (1, 0)
    // to (3, 0), (0, 3) and (2, 5).
    return Affine2D().scale(w_ * 0.5, h_ * 0.5).rotate_deg(angle_).translate(c_.x, c_.y);
}

bool Ellipse::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("width"))
        set_width(value_number(v, k));
    else if (k == QLatin1String("height"))
        set_height(value_number(v, k));
    else if (k == QLatin1String("angle"))
        set_angle(value_number(v, k));
    else
        return Patch::set_property(k, v);
    return true;
}

// The base takes full widths, so the radius is doubled here and halved again in the transform.
Circle::Circle(Point xy, double radius, const RcParams *rc) : Ellipse(xy, 2 * radius, 2 * radius, 0.0, rc) {}

Wedge::Wedge(Point c, double r_, double t1, double t2, std::optional<double> w, const RcParams *rc)
    : Patch(rc), center(c), r(r_), theta1(t1), theta2(t2), width(w)
{
}

Path Wedge::get_path() const
{
    double t1 = theta1, t2 = theta2;
    // A full turn is recognised before the angles are reduced. From 30 to a hair above 390, the
    // reduction would bring theta2 to just above 30 and leave a sliver in place of the disc; the
    // tolerance absorbs that rounding.
    if (std::fabs((t2 - t1) - 360) <= 1e-12) {
        t1 = 0;
        t2 = 360;
    } else if (t2 != t1) {
        // Angles normalised as matplotlib does: theta2 within (theta1, theta1 + 360].
        t1 = std::fmod(t1, 360.0);
        // fmod keeps the sign of its argument, so -90 stays -90 and has to be lifted to 270.
        if (t1 < 0) t1 += 360;
        t2 = std::fmod(t2, 360.0);
        if (t2 < 0) t2 += 360;
        // Makes the arc run forward across zero: 270 to 90 becomes 270 to 450, and 350 to 370,
        // reduced to 350 and 10, becomes 350 to 370 again.
        if (t2 <= t1) t2 += 360;
    }
    // Equal angles span nothing, as matplotlib's arc keeps a range of 0: the wedge of a
    // pie's zero size was a whole disc over the wedges drawn before it.
    const Path arc = Path::arc(t1, t2);
    std::vector<Point> v;
    std::vector<uint8_t> c;
    // Appends the unit arc scaled to the radius and moved to the centre. The arc's own opening
    // MOVETO is kept only when it begins the outline; otherwise it becomes a LINETO, so the arc is
    // joined to what is already there and does not open a second subpath.
    auto addArc = [&](const Path &a, double rad, bool first, bool reverse) {
        std::vector<Point> av = a.vertices();
        std::vector<uint8_t> ac = a.codes();
        if (reverse) {
            std::reverse(av.begin(), av.end());
            // codes: MOVETO then CURVE4 triples stay valid when reversed
        }
        for (size_t i = 0; i < av.size(); ++i) {
            v.push_back({center.x + rad * av[i].x, center.y + rad * av[i].y});
            c.push_back(i == 0 ? (first ? uint8_t(Path::MOVETO) : uint8_t(Path::LINETO)) : ac[i]);
        }
    };
    if (width) {
        // The width is measured inward from r: radius 1 and width 0.3 put the inner arc at 0.7.
        // That arc is traversed backwards, so the joining line at theta2 is radial and the ring is
        // one simple outline instead of a crossed one.
        const double rin = r - *width;
        addArc(arc, r, true, false);
        addArc(arc, rin, false, true);
        v.push_back(v.front());
        c.push_back(Path::CLOSEPOLY);
    } else {
        // Without a width the outline starts at the centre, runs out to the arc, follows it and
        // returns to the centre.
        v.push_back(center);
        c.push_back(Path::MOVETO);
        addArc(arc, r, false, false);
        v.push_back(center);
        c.push_back(Path::LINETO);
        v.push_back(center);
        c.push_back(Path::CLOSEPOLY);
    }
    return Path(std::move(v), std::move(c));
}

PathPatch::PathPatch(Path path, const RcParams *rc) : Patch(rc), path_(std::move(path)) {}

// ---------------------------------------------------------------------------
// Box styles

BoxStyle BoxStyle::parse(const QString &spec)
{
    BoxStyle s;
    // The form is a name followed by comma separated key=value pairs, such as
    // "round,pad=0.5,rounding_size=0.2". The name is lower-cased before the lookup, the keys are
    // not.
    const QStringList parts = spec.split(QLatin1Char(','));
    s.name = parts.value(0).trimmed().toLower();
    static const QStringList names = {"square", "round", "round4", "circle", "larrow", "rarrow", "darrow",
                                      "sawtooth", "roundtooth"};
    if (!names.contains(s.name))
        throw ValueError(QStringLiteral("Unknown style: '%1'").arg(s.name));
    // These styles start from their own padding. It has to be set before the arguments are read,
    // so that an explicit pad replaces it.
    if (s.name == QLatin1String("larrow") || s.name == QLatin1String("rarrow") || s.name == QLatin1String("darrow")
        || s.name == QLatin1String("circle") || s.name == QLatin1String("sawtooth") || s.name == QLatin1String("roundtooth"))
        s.pad = 0.3;
    // An empty part, as left by a trailing comma, does not split into two and is rejected. Each
    // known key is accepted for any style name: a square with tooth_size parses, and its path
    // simply does not use the value.
    for (int i = 1; i < parts.size(); ++i) {
        const QStringList kv = parts[i].split(QLatin1Char('='));
        if (kv.size() != 2)
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        const QString key = kv[0].trimmed();
        bool ok = false;
        const double val = kv[1].trimmed().toDouble(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        if (key == QLatin1String("pad"))
            s.pad = val;
        else if (key == QLatin1String("rounding_size"))
            s.rounding_size = val;
        else if (key == QLatin1String("tooth_size"))
            s.tooth_size = val;
        else
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
    }
    return s;
}

QString BoxStyle::to_string() const
{
    QString s = name + QStringLiteral(",pad=%1").arg(pad);
    // Written only when set, so that an unset size is not turned into a fixed number and path can
    // still derive it from the padding.
    if (rounding_size)
        s += QStringLiteral(",rounding_size=%1").arg(*rounding_size);
    return s;
}

Path BoxStyle::path(double x0, double y0, double width, double height, double ms) const
{
    // Style sizes are multiples of the mutation scale: pad 0.3 at scale 10 adds 3 units on each
    // side. The local hides the member of the same name, hence this->.
    const double pad = ms * this->pad;
    if (name == QLatin1String("square")) {
        return Path::polygon({{x0 - pad, y0 - pad}, {x0 + width + pad, y0 - pad}, {x0 + width + pad, y0 + height + pad},
                              {x0 - pad, y0 + height + pad}});
    }
    if (name == QLatin1String("circle")) {
        const double w = width + 2 * pad, h = height + 2 * pad;
        // The circle is centred on the padded box and takes half its longer side as radius: a box
        // of 40 by 10 with a padding of 3 becomes 46 by 16, which gives a radius of 23.
        return Path::circle({x0 - pad + w / 2, y0 - pad + h / 2}, std::max(w, h) / 2);
    }
    if (name == QLatin1String("round")) {
        // Without a rounding size the corner radius equals the padding. Each corner is one
        // quadratic curve with the sharp corner as its control point. The vertex and code lists
        // run in parallel, 14 entries each, so an edit must change both.
        const double dr = rounding_size ? ms * *rounding_size : pad;
        const double w = width + 2 * pad, h = height + 2 * pad;
        const double X0 = x0 - pad, Y0 = y0 - pad, X1 = X0 + w, Y1 = Y0 + h;
        using P = Path;
        return Path({{X0 + dr, Y0}, {X1 - dr, Y0}, {X1, Y0}, {X1, Y0 + dr}, {X1, Y1 - dr}, {X1, Y1}, {X1 - dr, Y1},
                     {X0 + dr, Y1}, {X0, Y1}, {X0, Y1 - dr}, {X0, Y0 + dr}, {X0, Y0}, {X0 + dr, Y0}, {X0 + dr, Y0}},
                    {P::MOVETO, P::LINETO, P::CURVE3, P::CURVE3, P::LINETO, P::CURVE3, P::CURVE3, P::LINETO, P::CURVE3,
                     P::CURVE3, P::LINETO, P::CURVE3, P::CURVE3, P::CLOSEPOLY});
    }
    if (name == QLatin1String("round4")) {
        // Here the sides bulge instead of the corners being cut. The four corners sit dr inside
        // the padded box and the control points lie on its edges. Such a cubic reaches three
        // quarters of the way out: with padding 4 and dr 2, a side bulges by 1.5 and ends 0.5
        // short of the padded edge.
        const double dr = rounding_size ? ms * *rounding_size : pad / 2.0;
        const double w = width + 2 * pad - 2 * dr, h = height + 2 * pad - 2 * dr;
        const double X0 = x0 - pad + dr, Y0 = y0 - pad + dr, X1 = X0 + w, Y1 = Y0 + h;
        using P = Path;
        return Path({{X0, Y0}, {X0 + dr, Y0 - dr}, {X1 - dr, Y0 - dr}, {X1, Y0}, {X1 + dr, Y0 + dr}, {X1 + dr, Y1 - dr},
                     {X1, Y1}, {X1 - dr, Y1 + dr}, {X0 + dr, Y1 + dr}, {X0, Y1}, {X0 - dr, Y1 - dr}, {X0 - dr, Y0 + dr},
                     {X0, Y0}, {X0, Y0}},
                    {P::MOVETO, P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4,
                     P::CURVE4, P::CURVE4, P::CURVE4, P::CURVE4, P::CLOSEPOLY});
    }
    if (name == QLatin1String("larrow") || name == QLatin1String("rarrow") || name == QLatin1String("darrow")) {
        // The double arrow's width is not padded (its arrows pad it), as matplotlib's:
        // its right end stood two pads further out.
        const double w = name == QLatin1String("darrow") ? width : width + 2 * pad, h = height + 2 * pad;
        double X0 = x0 - pad, Y0 = y0 - pad;
        const double X1 = X0 + w, Y1 = Y0 + h;
        // The head is sized from the padded height. A height of 16 gives dx 8 and dxx 4: the
        // head's base overhangs the body by 4 above and below, and the tip lies 12 in front of
        // that base. Half the base is also 12, so the tip is a right angle.
        const double dx = (Y1 - Y0) / 2, dxx = dx / 2;
        // X1 was computed from the unshifted X0, so only the head end moves and the opposite end
        // of the box stays where it is.
        X0 = X0 + pad / 1.4;
        std::vector<Point> v;
        if (name == QLatin1String("darrow")) {
            v = {{X0 + dxx, Y0}, {X1, Y0}, {X1, Y0 - dxx}, {X1 + dx + dxx, Y0 + dx}, {X1, Y1 + dxx}, {X1, Y1},
                 {X0 + dxx, Y1}, {X0 + dxx, Y1 + dxx}, {X0 - dx, Y0 + dx}, {X0 + dxx, Y0 - dxx}, {X0 + dxx, Y0}};
        } else {
            v = {{X0 + dxx, Y0}, {X1, Y0}, {X1, Y1}, {X0 + dxx, Y1}, {X0 + dxx, Y1 + dxx}, {X0 - dx, Y0 + dx},
                 {X0 + dxx, Y0 - dxx}, {X0 + dxx, Y0}};
            if (name == QLatin1String("rarrow")) {
                // Mirror about the box centre.
                const double cx = x0 + width / 2.0;
                // Only x is reflected: with x0 0 and width 20 the centre is 10, so a tip at -8
                // moves to 28. This reverses the direction of the outline, which does not alter
                // how a single loop is filled.
                for (Point &p : v)
                    p.x = 2 * cx - p.x;
            }
        }
        return Path::polygon(v);
    }
    // sawtooth, roundtooth
    const double tooth = tooth_size ? *tooth_size * ms : this->pad * 0.5 * ms;
    const double t2 = tooth / 2;
    // The frame is reduced by one tooth and set in by half a tooth, so teeth that stick out by t2
    // end exactly on the edge of the padded box.
    const double w = width + 2 * pad - tooth, h = height + 2 * pad - tooth;
    // The count is forced to be even and at least 2, and the step is then stretched to fit the
    // side exactly. A run of 44 with tooth 5 gives 4.4, rounded to 4 and doubled to 8, so the step
    // is 5.5.
    const int nx = std::max(2, int(std::round((w - tooth) / (tooth * 2))) * 2);
    const double dsx = (w - tooth) / nx;
    const int ny = std::max(2, int(std::round((h - tooth) / (tooth * 2))) * 2);
    const double dsy = (h - tooth) / ny;
    const double X0 = x0 - pad + t2, Y0 = y0 - pad + t2, X1 = X0 + w, Y1 = Y0 + h;
    std::vector<Point> v;
    // Offsets from the side at successive half steps: out, on, in, on. One wave takes four half
    // steps, and the even nx and ny make each side a whole number of waves that ends on the frame
    // line. The signs in the loops below turn the first offset outward on each side.
    const double bumps[4] = {-t2, 0, t2, 0};
    v.push_back({X0, Y0});
    for (int i = 0; i < nx * 2; ++i) v.push_back({X0 + t2 + dsx * 0.5 * i, Y0 + bumps[i % 4]});
    v.push_back({X1 - t2, Y0 - t2});
    v.push_back({X1, Y0});
    for (int i = 0; i < ny * 2; ++i) v.push_back({X1 - bumps[i % 4], Y0 + t2 + dsy * 0.5 * i});
    v.push_back({X1 + t2, Y1 - t2});
    v.push_back({X1, Y1});
    for (int i = 0; i < nx * 2; ++i) v.push_back({X1 - t2 - dsx * 0.5 * i, Y1 - bumps[i % 4]});
    v.push_back({X0 + t2, Y1 + t2});
    v.push_back({X0, Y1});
    for (int i = 0; i < ny * 2; ++i) v.push_back({X0 + bumps[i % 4], Y1 - t2 - dsy * 0.5 * i});
    v.push_back({X0 - t2, Y0 + t2});
    v.push_back({X0, Y0});
    if (name == QLatin1String("sawtooth"))
        return Path::polygon(v);
    // The same points are reread as quadratic pairs: the peaks become control points and the
    // points on the frame line become curve ends, which rounds the teeth. With nx and ny at 2
    // there are 25 points, the start and 12 pairs.
    std::vector<uint8_t> c(v.size(), Path::CURVE3);
    c[0] = Path::MOVETO;
    if ((v.size() - 1) % 2)
        c.back() = Path::LINETO;
    v.push_back(v.front());
    c.push_back(Path::CLOSEPOLY);
    return Path(std::move(v), std::move(c));
}

// ---------------------------------------------------------------------------
// FancyBboxPatch

FancyBboxPatch::FancyBboxPatch(Point xy, double width, double height, const QString &boxstyle, double ms,
                               const RcParams *rc)
    : Patch(rc), x_(xy.x), y_(xy.y), w_(width), h_(height), style_(BoxStyle::parse(boxstyle)), mutation_scale_(ms)
{
    // A filled box would otherwise have no edge by default; the flag makes get_edgecolor use the
    // rc edge colour. It is a base member and so cannot go in the initialiser list.
    edge_default_ = true;
}

void FancyBboxPatch::set_bounds(double x, double y, double w, double h)
{
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
    stale();
}

Path FancyBboxPatch::get_path() const
{
    // The outline is built with y squeezed and then stretched back, so the box itself stays put
    // while padding and rounding scale in y only. With y 10, height 20, aspect 2 and a padding of
    // 3, the outline runs from 2 to 18 and then from 4 to 36: 6 of vertical padding against 3
    // horizontally. An aspect of zero or less is ignored.
    if (mutation_aspect_ != 1.0 && mutation_aspect_ > 0) {
        Path p = style_.path(x_, y_ / mutation_aspect_, w_, h_ / mutation_aspect_, mutation_scale_);
        return p.transformed(Affine2D().scale(1.0, mutation_aspect_));
    }
    return style_.path(x_, y_, w_, h_, mutation_scale_);
}

bool FancyBboxPatch::set_property(const QString &k, const Value &v)
{
    // Setting the style parses the whole string again, so parameters given in an earlier style
    // string do not carry over unless repeated. A null aspect goes back to 1.
    if (k == QLatin1String("boxstyle"))
        set_boxstyle(v.asString());
    else if (k == QLatin1String("mutation_scale"))
        mutation_scale_ = value_number(v, k);
    else if (k == QLatin1String("mutation_aspect"))
        mutation_aspect_ = v.isNull() ? 1.0 : value_number(v, k);
    else
        return Patch::set_property(k, v);
    return true;
}

// ---------------------------------------------------------------------------
// Arrows

ArrowStyle ArrowStyle::parse(const QString &spec, const Record &kw)
{
    ArrowStyle s;
    QStringList parts = spec.split(QLatin1Char(','));
    // Values are layered: defaults for the name first, then the arguments in the string, then the
    // entries of kw, each overriding the one before. Unlike box styles, the name keeps its case.
    s.name = parts.value(0).trimmed();
    static const QStringList names = {"-", "->", "-|>", "<-", "<->", "<|-", "<|-|>", "]-", "-[", "]-[", "|-|",
                                      "]->", "<-[", "simple", "fancy", "wedge"};
    if (!names.contains(s.name))
        throw ValueError(QStringLiteral("Unknown style: '%1'").arg(s.name));
    const QString &n = s.name;
    if (n == QLatin1String("simple")) {
        s.head_length = 0.5; s.head_width = 0.5; s.tail_width = 0.2;
    } else if (n == QLatin1String("fancy")) {
        s.head_length = 0.4; s.head_width = 0.4; s.tail_width = 0.4;
    } else if (n == QLatin1String("wedge")) {
        s.tail_width = 0.3; s.shrink_factor = 0.5;
    } else {
        s.head_length = 0.4; s.head_width = 0.2;
        // The symbol is cut at its dash and each half describes one end: "<|-|>" gives "<|" and
        // "|>", two filled heads, while "]->" gives a bracket at the start and an open head at the
        // end. Plain "-" leaves both halves empty, so neither end gets a decoration.
        const int bar = int(n.indexOf(QLatin1Char('-')));
        const QString left = n.left(bar), right = n.mid(bar + 1);
        s.begin_arrow = left.contains(QLatin1Char('<'));
        // A "|" means a filled head only next to an arrow sign; alone, as in "|-|", it means a
        // bar.
        s.fillbegin = left.contains(QLatin1Char('|')) && s.begin_arrow;
        s.begin_bracket = left == QLatin1String("]");
        s.begin_bar = left == QLatin1String("|");
        s.end_arrow = right.contains(QLatin1Char('>'));
        s.fillend = right.contains(QLatin1Char('|')) && s.end_arrow;
        s.end_bracket = right == QLatin1String("[");
        s.end_bar = right == QLatin1String("|");
        if (n == QLatin1String("|-|")) { s.widthA = s.widthB = 1.0; s.lengthA = s.lengthB = 0.0; }
    }
    // Shared by the string arguments and kw, so both accept the same keys. The angle and scale
    // keys are accepted without having any effect, while an unknown key throws.
    auto apply = [&](const QString &key, double val) {
        if (key == QLatin1String("head_length")) s.head_length = val;
        else if (key == QLatin1String("head_width")) s.head_width = val;
        else if (key == QLatin1String("tail_width")) s.tail_width = val;
        else if (key == QLatin1String("widthA")) s.widthA = val;
        else if (key == QLatin1String("widthB")) s.widthB = val;
        else if (key == QLatin1String("lengthA")) s.lengthA = val;
        else if (key == QLatin1String("lengthB")) s.lengthB = val;
        else if (key == QLatin1String("shrink_factor")) s.shrink_factor = val;
        else if (key == QLatin1String("angleA") || key == QLatin1String("angleB") || key == QLatin1String("scaleA")
                 || key == QLatin1String("scaleB"))
            ;
        else
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(key));
    };
    for (int i = 1; i < parts.size(); ++i) {
        const QStringList kv = parts[i].split(QLatin1Char('='));
        if (kv.size() != 2)
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        bool ok = false;
        const double val = kv[1].trimmed().toDouble(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        apply(kv[0].trimmed(), val);
    }
    for (const auto &e : kw)
        apply(e.first, value_number(e.second, e.first));
    return s;
}

ConnectionStyle ConnectionStyle::parse(const QString &spec)
{
    ConnectionStyle s;
    const QStringList parts = spec.split(QLatin1Char(','));
    s.name = parts.value(0).trimmed();
    static const QStringList names = {"arc3", "angle3", "angle", "arc", "bar"};
    if (!names.contains(s.name))
        throw ValueError(QStringLiteral("Unknown style: '%1'").arg(s.name));
    // Per-name defaults must be in place before the arguments are read. The names not listed here
    // keep the members' initial values.
    if (s.name == QLatin1String("angle")) { s.angleA = 90; s.angleB = 0; s.rad = 0.0; }
    if (s.name == QLatin1String("arc")) { s.angleA = 0; s.angleB = 0; s.armA = 0; s.armB = 0; s.rad = 0.0; }
    for (int i = 1; i < parts.size(); ++i) {
        const QStringList kv = parts[i].split(QLatin1Char('='));
        if (kv.size() != 2)
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        const QString key = kv[0].trimmed();
        const QString sval = kv[1].trimmed();
        bool ok = false;
        const double val = sval.toDouble(&ok);
        if (!ok && sval != QLatin1String("None"))
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
        if (key == QLatin1String("rad")) s.rad = val;
        else if (key == QLatin1String("angleA")) s.angleA = val;
        else if (key == QLatin1String("angleB")) s.angleB = val;
        else if (key == QLatin1String("armA")) s.armA = ok ? val : 0;
        else if (key == QLatin1String("armB")) s.armB = ok ? val : 0;
        else if (key == QLatin1String("fraction")) s.fraction = val;
        else if (key == QLatin1String("angle")) { if (ok) s.angle = val; }
        else
            throw ValueError(QStringLiteral("Incorrect style argument: '%1'").arg(spec));
    }
    return s;
}

Path ConnectionStyle::connect(Point a, Point b) const
{
    if (name == QLatin1String("arc3")) {
        const double xm = (a.x + b.x) / 2, ym = (a.y + b.y) / 2;
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The control point is the midpoint moved sideways by rad times the distance. From (0, 0)
        // to (10, 0) with rad 0.2 it is (5, -2), and the curve itself gets halfway there, to (5,
        // -1). A rad of 0 gives a straight line.
        const Point c{xm + rad * dy, ym - rad * dx};
        return Path({a, c, b}, {Path::MOVETO, Path::CURVE3, Path::CURVE3});
    }
    if (name == QLatin1String("angle3")) {
        const double ca = std::cos(angleA * M_PI / 180), sa = std::sin(angleA * M_PI / 180);
        const double cb = std::cos(angleB * M_PI / 180), sb = std::sin(angleB * M_PI / 180);
        // Intersection of the lines through a (angle A) and b (angle B).
        const double det = ca * sb - sa * cb;
        // The determinant is the sine of the angle between the two directions. Near zero the lines
        // are parallel and have no single crossing, so the ends are joined directly instead of
        // dividing by it.
        if (std::fabs(det) < 1e-12)
            return Path({a, b});
        const double t = ((b.x - a.x) * sb - (b.y - a.y) * cb) / det;
        // This crossing is the curve's control point, so the curve leaves a along angleA and meets
        // b along angleB. For a (0, 0), b (10, 5) and angles 90 and 0, det is -1 and t is 5, which
        // puts it at (0, 5).
        const Point c{a.x + t * ca, a.y + t * sa};
        return Path({a, c, b}, {Path::MOVETO, Path::CURVE3, Path::CURVE3});
    }
    if (name == QLatin1String("angle")) {
        const double ca = std::cos(angleA * M_PI / 180), sa = std::sin(angleA * M_PI / 180);
        const double cb = std::cos(angleB * M_PI / 180), sb = std::sin(angleB * M_PI / 180);
        const double det = ca * sb - sa * cb;
        if (std::fabs(det) < 1e-12)
            return Path({a, b});
        const double t = ((b.x - a.x) * sb - (b.y - a.y) * cb) / det;
        // The crossing is found as for angle3, but here it is the corner between two straight
        // legs.
        const Point c{a.x + t * ca, a.y + t * sa};
        // The corner is rounded by rad, as matplotlib's Angle rounds it (the rounding was
        // left out); a corner on one of the ends has nothing to round.
        const double d1 = std::hypot(a.x - c.x, a.y - c.y), d2 = std::hypot(b.x - c.x, b.y - c.y);
        if (rad == 0 || d1 == 0 || d2 == 0)
            return Path({a, c, b});
        // The fractions turn rad into a position on each leg, measured from the corner: rad 2 on a
        // leg of 10 starts the curve a fifth of the way towards that end.
        const double f1 = rad / d1, f2 = rad / d2;
        return Path({a, {c.x + (a.x - c.x) * f1, c.y + (a.y - c.y) * f1}, c, {c.x + (b.x - c.x) * f2, c.y + (b.y - c.y) * f2}, b},
                    {Path::MOVETO, Path::LINETO, Path::CURVE3, Path::CURVE3, Path::LINETO});
    }
    if (name == QLatin1String("bar")) {
        // matplotlib's Bar: the bar stands off to the right of the way from a to b (a
        // negative fraction to its left) by fraction of the distance plus the longer
        // arm; with an angle, the bar runs along that angle and the end arm takes up
        // the offset of b across it. The bar stood on the other side, and the angle
        // and arms were not read.
        const double dd = std::hypot(b.x - a.x, b.y - a.y);
        // Coincident ends give no direction to stand the bar off from, and the divisions below
        // would be by zero.
        if (dd == 0)
            return Path({a, b});
        Point c = b;
        double ddx = (b.x - a.x) / dd, ddy = (b.y - a.y) / dd;
        double armb = armB;
        if (angle) {
            const double theta0 = *angle * M_PI / 180;
            const double dtheta = std::atan2(b.y - a.y, b.x - a.x) - theta0;
            // Splits the way to b into a part along the chosen angle, dL, and one across it, dl.
            // For a (0, 0), b (10, 4) and angle 0 these are 10 and 4, so c is (10, 0) and the end
            // arm is shortened by 4.
            const double dl = dd * std::sin(dtheta), dL = dd * std::cos(dtheta);
            c = {a.x + dL * std::cos(theta0), a.y + dL * std::sin(theta0)};
            armb -= dl;
            const double dd2 = std::hypot(c.x - a.x, c.y - a.y);
            // This is the case where b lies exactly across the bar's angle, so the bar has no
            // length.
            if (dd2 == 0)
                return Path({a, b});
            ddx = (c.x - a.x) / dd2;
            ddy = (c.y - a.y) / dd2;
        }
        // The fraction applies to the full distance between the ends, even when an angle shortens
        // the bar's run. From (0, 0) to (10, 0), fraction 0.3 with both arms 0 gives 3, so the bar
        // lies at y -3.
        const double f = fraction * dd + std::max(armA, armb);
        return Path({a, {a.x + f * ddy, a.y - f * ddx}, {c.x + f * ddy, c.y - f * ddx}, b});
    }
    // arc: arms then a straight run
    const Point p1{a.x + armA * std::cos(angleA * M_PI / 180), a.y + armA * std::sin(angleA * M_PI / 180)};
    // An arm of length 0 leaves its point on the end itself.
    const Point p2{b.x + armB * std::cos(angleB * M_PI / 180), b.y + armB * std::sin(angleB * M_PI / 180)};
    // Each turn is rounded by rad, laid out as matplotlib's Arc lays it (the turns were
    // always sharp); a turn with no length to round keeps the plain polyline.
    std::vector<Point> v{a};
    std::vector<uint8_t> codes{Path::MOVETO};
    // Holds the turn being built: a point before the corner, the corner, and a point after it. The
    // third point depends on where the next leg leads, so a turn is written out only once that leg
    // is known.
    std::vector<Point> rounded;
    const auto toward = [](Point from, Point to, double d, double dd) {
        return Point{from.x + d * (to.x - from.x) / dd, from.y + d * (to.y - from.y) / dd};
    };
    const auto addRounded = [&] {
        v.insert(v.end(), rounded.begin(), rounded.end());
        // Three codes are added each time, so rounded must hold exactly three points here or the
        // two lists fall out of step.
        codes.insert(codes.end(), {Path::LINETO, Path::CURVE3, Path::CURVE3});
    };
    if (armA != 0) {
        const double ca = std::cos(angleA * M_PI / 180), sa = std::sin(angleA * M_PI / 180);
        rounded = {{a.x + (armA - rad) * ca, a.y + (armA - rad) * sa}, p1};
    }
    if (armB != 0) {
        // The next leg starts at the first arm's corner if there is one, and at a otherwise.
        const Point from = rounded.empty() ? v.back() : rounded.back();
        const double dd = std::hypot(p2.x - from.x, p2.y - from.y);
        if (dd == 0)
            return Path({a, p1, p2, b});
        if (!rounded.empty()) {
            rounded.push_back(toward(from, p2, rad, dd));
            addRounded();
        }
        // Starts the second turn rad before p2, after the first has been written out. Its last
        // point follows below from the leg to b.
        rounded = {toward(from, p2, dd - rad, dd), p2};
    }
    if (!rounded.empty()) {
        const Point from = rounded.back();
        const double dd = std::hypot(b.x - from.x, b.y - from.y);
        if (dd == 0)
            return Path({a, p1, p2, b});
        // Completes whichever turn is still pending. With a (0, 0), b (20, 10), angleA 0, armA 10,
        // no armB and rad 2, the turn is (8, 0), (10, 0) and about (11.4, 1.4). With both arms 0
        // nothing is pending and a straight line to b remains.
        rounded.push_back(toward(from, b, rad, dd));
        addRounded();
    }
    v.push_back(b);
    codes.push_back(Path::LINETO);
    return Path(v, codes);
}

FancyArrowPatch::FancyArrowPatch(Point a, Point b, const QString &arrowstyle, const QString &connectionstyle,
                                 double ms, const RcParams *rc)
    : Patch(rc), posA_(a), posB_(b), style_(ArrowStyle::parse(arrowstyle)), conn_(ConnectionStyle::parse(connectionstyle)),
      mutation_scale_(ms)
{
    // Arrows have an edge unless told otherwise.
    edge_default_ = true;
    // A round join keeps the narrow tip of a head from growing a long mitre beyond the end point.
    join_ = Qt::RoundJoin;
    cap_ = Qt::RoundCap;
}

bool FancyArrowPatch::set_property(const QString &k, const Value &v)
{
    // mutation_aspect, patchA and patchB are accepted as keys but do nothing, so passing them
    // neither reaches Patch nor changes the arrow.
    if (k == QLatin1String("arrowstyle"))
        set_arrowstyle(v.asString());
    else if (k == QLatin1String("connectionstyle"))
        set_connectionstyle(v.asString());
    else if (k == QLatin1String("mutation_scale"))
        mutation_scale_ = value_number(v, k);
    else if (k == QLatin1String("shrinkA"))
        shrinkA = value_number(v, k);
    else if (k == QLatin1String("shrinkB"))
        shrinkB = value_number(v, k);
    else if (k == QLatin1String("mutation_aspect") || k == QLatin1String("patchA") || k == QLatin1String("patchB"))
        ;
    else
        return Patch::set_property(k, v);
    return true;
}

// Starts from the untransformed end points and leaves out heads, clipping and shrinking;
// display_paths builds the curve afresh from the transformed ends.
Path FancyArrowPatch::get_path() const
{
    // The connecting curve in the artist's coordinates (for extents).
    return conn_.connect(posA_, posB_);
}

namespace {

// Points along a path (curves flattened) in display pixels.
std::vector<Point> flatten(const Path &p)
{
    std::vector<Point> out;
    for (const auto &poly : p.to_polygons())
        out.insert(out.end(), poly.begin(), poly.end());
    return out;
}

double polylineLength(const std::vector<Point> &v)
{
    double l = 0;
    for (size_t i = 1; i < v.size(); ++i)
        l += std::hypot(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
    return l;
}

// Cuts a length off the start (fromStart) or the end of a polyline.
void shrinkPolyline(std::vector<Point> &v, double amount, bool fromStart)
{
    if (amount <= 0 || v.size() < 2)
        return;
    // Turning the line round lets one loop serve both ends; it is turned back at the bottom.
    if (!fromStart)
        std::reverse(v.begin(), v.end());
    double left = amount;
    // Drops whole segments while they fit in the remaining length, then cuts the next one. Cutting
    // 5 off segments of 3 and 10 removes the first and shortens the second by 2. If the cut uses
    // up the whole line a single point is left, so callers must check the size afterwards.
    while (v.size() >= 2) {
        const double seg = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
        if (seg > left) {
            const double t = left / seg;
            v[0] = {v[0].x + t * (v[1].x - v[0].x), v[0].y + t * (v[1].y - v[0].y)};
            break;
        }
        left -= seg;
        v.erase(v.begin());
        if (v.size() < 2)
            break;
    }
    if (!fromStart)
        std::reverse(v.begin(), v.end());
}

} // namespace

// Builds the pieces to draw, each with a flag telling whether it is to be filled. All of it
// happens in display pixels, so heads keep their size whatever the scale of the data. The list is
// empty when clipping or shrinking leaves no line.
std::vector<std::pair<Path, bool>> FancyArrowPatch::display_paths(double dpi) const
{
    std::vector<std::pair<Path, bool>> out;
    const TransformPtr t = get_transform();
    // The ends are transformed before they are connected, so the curve's bend is measured on
    // screen and not distorted by the artist's transform.
    const Point a = t->transform(posA_), b = t->transform(posB_);
    std::vector<Point> line = flatten(conn_.connect(a, b));
    if (line.size() < 2)
        return out;
    // Clip the start at the text box, then shrink both ends.
    if (patchA && patchA->contains(QPointF(line.front().x, line.front().y))) {
        // Advances to the last point of the initial run inside the box. If the whole line lies
        // inside, no crossing exists and the line is left uncut.
        size_t i = 0;
        while (i + 1 < line.size() && patchA->contains(QPointF(line[i + 1].x, line[i + 1].y)))
            ++i;
        if (i + 1 < line.size()) {
            // bisect on segment i..i+1
            Point p = line[i], q = line[i + 1];
            // p stays inside and q outside while the gap is halved 30 times, which brings a
            // segment of 1000 pixels below a millionth of a pixel.
            for (int k = 0; k < 30; ++k) {
                const Point m{(p.x + q.x) / 2, (p.y + q.y) / 2};
                if (patchA->contains(QPointF(m.x, m.y)))
                    p = m;
                else
                    q = m;
            }
            // The points before the crossing segment go, and its inner end is replaced by q, the
            // point just outside the box.
            line.erase(line.begin(), line.begin() + long(i));
            line[0] = q;
        }
    }
    // Shrink lengths and the mutation scale are in points: at 144 dpi a shrink of 2 removes 4
    // pixels. Shrinking follows the clipping, so the gap is measured from the box's edge and not
    // from the hidden end point.
    const double ppx = dpi / 72.0;
    shrinkPolyline(line, shrinkA * ppx, true);
    shrinkPolyline(line, shrinkB * ppx, false);
    // The direction lookup below reads the neighbours of both ends, so it needs at least two
    // points.
    if (line.size() < 2 || polylineLength(line) <= 0)
        return out;
    const double ms = mutation_scale_ * ppx;
    auto dirAt = [&](bool atEnd) {
        const Point p = atEnd ? line[line.size() - 2] : line[1];
        const Point q = atEnd ? line.back() : line.front();
        const double dx = q.x - p.x, dy = q.y - p.y, l = std::hypot(dx, dy);
        return l > 0 ? Point{dx / l, dy / l} : Point{1, 0};
    };

    if (style_.filled_body()) {
        // Simple, fancy and wedge arrows: one filled outline along the line.
        const Point e = line.back();
        const Point d = dirAt(true);
        // The line's direction at the tip turned by a quarter; it spans the base of the head.
        const Point n{-d.y, d.x};
        const double hl = style_.head_length * ms, hw = style_.head_width * ms / 2.0;
        const double tw = style_.tail_width * ms / 2.0;
        std::vector<Point> body = line;
        // The body stops where the head begins. A wedge has no head and runs all the way to the
        // tip.
        if (style_.name != QLatin1String("wedge"))
            shrinkPolyline(body, hl, false);
        // When the head is longer than the line, no body remains. The start point is doubled, so
        // the loop still has two points to work with and the head grows out of the start.
        if (body.size() < 2)
            body = {line.front(), line.front()};
        std::vector<Point> left, right;
        const size_t nb = body.size();
        for (size_t i = 0; i < nb; ++i) {
            // The direction at a point is taken between its two neighbours, or from the point
            // itself at the ends, which keeps the sides smooth round a curve. If those points
            // coincide, the direction at the tip is used.
            const Point pa = body[i > 0 ? i - 1 : 0], pb = body[i + 1 < nb ? i + 1 : nb - 1];
            double dx = pb.x - pa.x, dy = pb.y - pa.y, l = std::hypot(dx, dy);
            if (l == 0) { dx = d.x; dy = d.y; l = 1; }
            const Point nn{-dy / l, dx / l};
            // The half width along the body: constant for "simple", growing from 30 percent to
            // full for "fancy", falling from full to nothing for "wedge". Midway along, fancy has
            // 65 percent and wedge 50.
            double w = tw;
            if (style_.name == QLatin1String("fancy"))
                w = tw * (0.3 + 0.7 * double(i) / std::max<size_t>(1, nb - 1));
            else if (style_.name == QLatin1String("wedge"))
                w = tw * (1.0 - double(i) / std::max<size_t>(1, nb - 1)) ;
            left.push_back({body[i].x + w * nn.x, body[i].y + w * nn.y});
            right.push_back({body[i].x - w * nn.x, body[i].y - w * nn.y});
        }
        // The outline goes up the left side, round the head and back down the right side, so the
        // right points are added in reverse to avoid a crossing.
        std::vector<Point> poly = left;
        if (style_.name == QLatin1String("wedge")) {
            poly.push_back(e);
        } else {
            const Point hb = body.back();
            poly.push_back({hb.x + hw * n.x, hb.y + hw * n.y});
            poly.push_back(e);
            poly.push_back({hb.x - hw * n.x, hb.y - hw * n.y});
        }
        for (auto it = right.rbegin(); it != right.rend(); ++it)
            poly.push_back(*it);
        out.emplace_back(Path::polygon(poly), true);
        return out;
    }

    // Line arrows: the stroked line, with heads, brackets or bars at the ends.
    std::vector<Point> shaft = line;
    const double hl = style_.head_length * ms, hw = style_.head_width * ms;
    // The shaft stops just inside a filled head. Run to the tip, its stroke would show around the
    // point.
    if (style_.fillend)
        shrinkPolyline(shaft, hl * 0.9, false);
    if (style_.fillbegin)
        shrinkPolyline(shaft, hl * 0.9, true);
    if (shaft.size() >= 2)
        out.emplace_back(Path(shaft), false);
    auto head = [&](bool atEnd, bool filled) {
        const Point tip = atEnd ? line.back() : line.front();
        Point d = dirAt(atEnd);
        if (!atEnd)
            d = {-d.x, -d.y};
        const Point n{-d.y, d.x};
        const Point base{tip.x - hl * d.x, tip.y - hl * d.y};
        const Point p1{base.x + hw * n.x, base.y + hw * n.y}, p2{base.x - hw * n.x, base.y - hw * n.y};
        // A filled head is a closed triangle, an open one just the two strokes that meet at the
        // tip. hw is not halved here as it is for the filled bodies: head_width 0.2 at a scale of
        // 10 pixels reaches 2 to each side, 4 in all.
        if (filled)
            out.emplace_back(Path::polygon({p1, tip, p2}), true);
        else
            out.emplace_back(Path({p1, tip, p2}), false);
    };
    auto bracket = [&](bool atEnd, double width, double length, bool bar) {
        const Point tip = atEnd ? line.back() : line.front();
        Point d = dirAt(atEnd);
        if (!atEnd)
            d = {-d.x, -d.y};
        const Point n{-d.y, d.x};
        const double w = width * ms / 2.0 + (bar ? 0 : 0), l = length * ms;
        const Point p1{tip.x + w * n.x, tip.y + w * n.y}, p2{tip.x - w * n.x, tip.y - w * n.y};
        // Without a length the side strokes would collapse onto the cross stroke, so that stroke
        // is drawn alone.
        if (bar || l == 0)
            out.emplace_back(Path({p1, p2}), false);
        else
            out.emplace_back(Path({{p1.x - l * d.x, p1.y - l * d.y}, p1, p2, {p2.x - l * d.x, p2.y - l * d.y}}), false);
    };
    // The end pieces are added after the shaft and so are painted over it.
    if (style_.end_arrow) head(true, style_.fillend);
    if (style_.begin_arrow) head(false, style_.fillbegin);
    if (style_.end_bracket) bracket(true, style_.widthB, style_.lengthB, false);
    if (style_.begin_bracket) bracket(false, style_.widthA, style_.lengthA, false);
    if (style_.end_bar) bracket(true, style_.widthB, 0, true);
    if (style_.begin_bar) bracket(false, style_.widthA, 0, true);
    return out;
}

void FancyArrowPatch::draw(Renderer &r)
{
    if (!visible_)
        return;
    // One graphics context serves all the pieces, so a dashed line style also applies to the
    // outlines of heads and brackets. An invisible edge gets width 0, as in draw_with.
    GraphicsContext gc;
    const Rgba ec = get_edgecolor();
    double lw = get_linewidth();
    if (ec.a == 0 || dash_.none)
        lw = 0;
    gc.linewidth = lw;
    gc.color = ec.toQColor();
    DashSpec d = dash_;
    scale_dashes(d, lw, rc());
    gc.dashes = d.pattern;
    gc.dash_offset = d.offset;
    gc.capstyle = cap_;
    gc.joinstyle = join_;
    set_gc_clip(gc);
    const Rgba fc = get_facecolor();
    const QColor face = fc.toQColor();
    for (const auto &pp : display_paths(r.dpi())) {
        QPainterPath qp = pp.first.to_qpath(r.height());
        // Shafts, open heads and brackets must not be filled even when the face colour is opaque,
        // or an open head would look like a filled one.
        const bool filled = pp.second && fc.a > 0;
        r.draw_path(qp, gc, filled ? &face : nullptr);
    }
}

} // namespace velmora::plot
