/*
 * Holds a polyline's data points with its line and marker look, and turns them into display pixels
 * for painting, extents and hit tests. The colour and dash setters evaluate a value before storing
 * it and then mark the artist stale. display_points is the shared route from data to pixels: it
 * trims, steps, subdivides and transforms. draw paints the line first and the markers over it, and
 * hands a plain line to the renderer together with its transform instead. Marker colours may be
 * stored as "auto", which is resolved against the line colour only when they are read.
 */
#include "plot/lines.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/text.h"

#include <cmath>

namespace velmora::plot {

// Expands points into the corner points of a stair line. For (0,1),(2,3), steps-mid gives
// (0,1),(1,1),(1,3),(2,3), steps-post gives (0,1),(2,1),(2,3), and any other name gives the
// steps-pre result (0,1),(0,3),(2,3). The outputs are cleared before the inputs are read, so they
// must not be the same vectors as the inputs.
void steps_convert(const QString &ds, const std::vector<double> &x, const std::vector<double> &y,
                   std::vector<double> &ox, std::vector<double> &oy)
{
    const size_t n = std::min(x.size(), y.size());
    ox.clear();
    oy.clear();
    // Empty input has to leave here: x[0] is read below, and 2 * n - 1 would wrap around for an
    // unsigned zero.
    if (n == 0)
        return;
    if (ds == QLatin1String("steps-mid")) {
        // Two points per gap plus the first and last point make exactly 2n.
        ox.reserve(2 * n);
        oy.reserve(2 * n);
        ox.push_back(x[0]);
        oy.push_back(y[0]);
        for (size_t i = 0; i + 1 < n; ++i) {
            const double m = (x[i] + x[i + 1]) / 2;
            ox.push_back(m); oy.push_back(y[i]);
            ox.push_back(m); oy.push_back(y[i + 1]);
        }
        ox.push_back(x[n - 1]);
        oy.push_back(y[n - 1]);
        return;
    }
    const bool post = ds == QLatin1String("steps-post");
    ox.reserve(2 * n - 1);
    oy.reserve(2 * n - 1);
    ox.push_back(x[0]);
    oy.push_back(y[0]);
    for (size_t i = 1; i < n; ++i) {
        if (post) {
            ox.push_back(x[i]); oy.push_back(y[i - 1]);
        } else {
            ox.push_back(x[i - 1]); oy.push_back(y[i]);
        }
        ox.push_back(x[i]);
        oy.push_back(y[i]);
    }
}

// The style comes from the artist's own rc set, read through rc() once the Artist base exists. The
// marker built from the defaults in the initializer list is a placeholder that the body replaces.
Line2D::Line2D(std::vector<double> x, std::vector<double> y, const RcParams *rcp)
    : Artist(rcp), x_(std::move(x)), y_(std::move(y)),
      marker_(RcParams::defaults().get(QStringLiteral("lines.marker")))
{
    const RcParams &r = rc();
    zorder_ = 2;
    color_ = r.get(QStringLiteral("lines.color"));
    lw_ = r.number(QStringLiteral("lines.linewidth"));
    ls_ = r.get(QStringLiteral("lines.linestyle"));
    // The dash pattern is a parsed copy of ls_, so the two must be set together, as set_linestyle
    // does too.
    dash_ = parse_linestyle(ls_, r);
    marker_ = MarkerStyle(r.get(QStringLiteral("lines.marker")), r.text(QStringLiteral("markers.fillstyle")));
    ms_ = r.number(QStringLiteral("lines.markersize"));
    mew_ = r.number(QStringLiteral("lines.markeredgewidth"));
    mec_ = r.get(QStringLiteral("lines.markeredgecolor"));
    mfc_ = r.get(QStringLiteral("lines.markerfacecolor"));
    aa_ = r.flag(QStringLiteral("lines.antialiased"));
    solid_cap_ = parse_capstyle(r.text(QStringLiteral("lines.solid_capstyle")));
    dash_cap_ = parse_capstyle(r.text(QStringLiteral("lines.dash_capstyle")));
    solid_join_ = parse_joinstyle(r.text(QStringLiteral("lines.solid_joinstyle")));
    dash_join_ = parse_joinstyle(r.text(QStringLiteral("lines.dash_joinstyle")));
}

// The two vectors may differ in length; the reading methods use only the first min(x, y) points.
void Line2D::set_data(std::vector<double> x, std::vector<double> y)
{
    x_ = std::move(x);
    y_ = std::move(y);
    stale();
}

void Line2D::set_color(const Value &c)
{
    // The result is dropped: the call is here so that a colour that fails to convert throws before
    // color_ is touched.
    rgba(c);
    color_ = c;
    stale();
}

void Line2D::set_linewidth(double lw)
{
    lw_ = lw;
    stale();
}

void Line2D::set_linestyle(const Value &ls)
{
    // Parsing comes first, so a style that throws leaves both dash_ and ls_ as they were.
    dash_ = parse_linestyle(ls, rc());
    ls_ = ls;
    stale();
}

// Takes an on/off sequence without an offset: [4, 2] is passed on as [0, [4, 2]]. Null or an empty
// sequence means a solid line.
void Line2D::set_dashes(const Value &seq)
{
    if (seq.isNull() || (seq.isList() && seq.toList().empty()) || (seq.isArray() && seq.toArray().empty()))
        set_linestyle(QStringLiteral("-"));
    else
        set_linestyle(List{0, seq});
}

// Only these exact, case-sensitive names are accepted; anything else throws and keeps the old
// style. "steps" is stored as given and turned into "steps-pre" when the points are stepped.
void Line2D::set_drawstyle(const QString &ds)
{
    static const QStringList ok = {"default", "steps-mid", "steps-pre", "steps-post", "steps"};
    if (!ok.contains(ds))
        throw ValueError(QStringLiteral("'%1' is not a valid value for drawstyle; supported values are 'default', "
                                        "'steps-mid', 'steps-pre', 'steps-post', 'steps'").arg(ds));
    drawstyle_ = ds;
    stale();
}

// The marker is rebuilt as a whole, so the current fill style is carried over; set_fillstyle does
// the reverse and keeps the marker.
void Line2D::set_marker(const Value &m)
{
    marker_ = MarkerStyle(m, marker_.get_fillstyle());
    stale();
}

void Line2D::set_fillstyle(const QString &fs)
{
    marker_ = MarkerStyle(marker_.get_marker(), fs);
    stale();
}

// Null is stored as "auto". That word is not a colour, so it skips the rgba check, and the getter
// replaces it with the line colour at the time of reading, which lets the edge follow later
// set_color calls.
void Line2D::set_markeredgecolor(const Value &c)
{
    Value v = c.isNull() ? Value(QStringLiteral("auto")) : c;
    if (!(v.isText() && v.toString() == QLatin1String("auto")))
        rgba(v);
    mec_ = v;
    stale();
}

void Line2D::set_markerfacecolor(const Value &c)
{
    Value v = c.isNull() ? Value(QStringLiteral("auto")) : c;
    if (!(v.isText() && v.toString() == QLatin1String("auto")))
        rgba(v);
    mfc_ = v;
    stale();
}

void Line2D::set_markerfacecoloralt(const Value &c)
{
    Value v = c.isNull() ? Value(QStringLiteral("auto")) : c;
    if (!(v.isText() && v.toString() == QLatin1String("auto")))
        rgba(v);
    mfcalt_ = v;
    stale();
}

// Matches the exact lower-case word, unlike isNone, which ignores case.
static bool isAuto(const Value &v)
{
    return v.isText() && v.toString() == QLatin1String("auto");
}

static bool isNone(const Value &v)
{
    return v.isText() && v.toString().toLower() == QLatin1String("none");
}

Value Line2D::get_markeredgecolor() const
{
    return isAuto(mec_) ? color_ : mec_;
}

// A fill style of "none" wins over any stored face colour, but the stored colour stays and shows
// again when the fill style changes.
Value Line2D::get_markerfacecolor(bool alt) const
{
    if (marker_.get_fillstyle() == QLatin1String("none"))
        return QStringLiteral("none");
    const Value &fc = alt ? mfcalt_ : mfc_;
    return isAuto(fc) ? color_ : fc;
}

// Copies the look only: the points, markevery_, pickradius_ and interpSteps_ of this line are left
// alone here.
void Line2D::update_from(const Line2D &o)
{
    Artist::update_from(o);
    color_ = o.color_;
    lw_ = o.lw_;
    ls_ = o.ls_;
    dash_ = o.dash_;
    marker_ = o.marker_;
    ms_ = o.ms_;
    mew_ = o.mew_;
    mec_ = o.mec_;
    mfc_ = o.mfc_;
    mfcalt_ = o.mfcalt_;
    aa_ = o.aa_;
    solid_cap_ = o.solid_cap_;
    dash_cap_ = o.dash_cap_;
    solid_join_ = o.solid_join_;
    dash_join_ = o.dash_join_;
    drawstyle_ = o.drawstyle_;
}

// Writes display coordinates into xs and ys, replacing their content. With applyDrawstyle false
// there is exactly one output per data point, in order, which markers rely on; with true the
// result may hold extra corner and in-between points.
void Line2D::display_points(std::vector<double> &xs, std::vector<double> &ys, bool applyDrawstyle) const
{
    const size_t n = std::min(x_.size(), y_.size());
    if (applyDrawstyle && drawstyle_ != QLatin1String("default")) {
        std::vector<double> xx(x_.begin(), x_.begin() + long(n)), yy(y_.begin(), y_.begin() + long(n));
        steps_convert(drawstyle_ == QLatin1String("steps") ? QStringLiteral("steps-pre") : drawstyle_, xx, yy, xs, ys);
    } else {
        xs.assign(x_.begin(), x_.begin() + long(n));
        ys.assign(y_.begin(), y_.begin() + long(n));
    }
    const TransformPtr t = get_transform();
    // Subdividing happens in data space, before the transform, because a straight data segment may
    // become a curve on the display. The added points then land on that curve.
    if (applyDrawstyle && interpSteps_ > 1 && xs.size() > 1 && bends_straight_lines(*t)) {
        std::vector<double> ix, iy;
        // Three points with interpSteps_ 4 give (3 - 1) * 4 + 1 = 9 points.
        ix.reserve((xs.size() - 1) * size_t(interpSteps_) + 1);
        iy.reserve(ix.capacity());
        for (size_t i = 0; i + 1 < xs.size(); ++i)
            for (int k = 0; k < interpSteps_; ++k) {
                // f runs from 0 up to but not including 1, so a segment never emits its end point;
                // the next segment does, and the very last point is added after the loop.
                const double f = double(k) / interpSteps_;
                ix.push_back(xs[i] + f * (xs[i + 1] - xs[i]));
                iy.push_back(ys[i] + f * (ys[i + 1] - ys[i]));
            }
        ix.push_back(xs.back());
        iy.push_back(ys.back());
        xs.swap(ix);
        ys.swap(iy);
    }
    t->transform_many(xs.data(), ys.data(), xs.size());
}

void Line2D::set_interpolation_steps(int n)
{
    // One step means no subdivision, and the clamp keeps the division by interpSteps_ valid.
    interpSteps_ = std::max(1, n);
    stale();
}

// Picks which points get a marker according to the type of markevery_. dx and dy must be display
// coordinates of equal length, since the fractional form measures distances in pixels. The order
// of the type tests matters: true and false are settled before numbers are looked at.
std::vector<size_t> Line2D::marker_indices(const std::vector<double> &dx, const std::vector<double> &dy) const
{
    const size_t n = dx.size();
    std::vector<size_t> idx;
    const Value &me = markevery_;
    if (me.isNull() || (me.isBool() && me.toBool())) {
        idx.resize(n);
        for (size_t i = 0; i < n; ++i)
            idx[i] = i;
        return idx;
    }
    if (me.isBool())
        return idx;
    if (me.isInt()) {
        // A step of 3 over 8 points picks 0, 3 and 6. The clamp to 1 keeps zero or a negative step
        // from looping forever.
        const qint64 step = std::max<qint64>(1, me.toInt());
        for (size_t i = 0; i < n; i += size_t(step))
            idx.push_back(i);
        return idx;
    }
    if (me.isDouble()) {
        // Evenly spaced along the line, a fraction of the axes diagonal apart.
        double diag = 1.0;
        if (axes_) {
            const Bbox b = axes_->bbox();
            diag = std::hypot(b.width(), b.height());
        }
        // With a 300 by 400 pixel axes the diagonal is 500, so 0.1 asks for a marker every 50
        // pixels of line length.
        const double step = me.toDouble() * diag;
        double acc = 0, next = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0)
                acc += std::hypot(dx[i] - dx[i - 1], dy[i] - dy[i - 1]);
            // Existing points are picked, none are inserted. With points 20 pixels apart and a
            // step of 50, the picks are index 0, index 3 (60 reached 50) and index 5 (100 reached
            // 100). The small slack absorbs rounding in the summed length.
            if (acc >= next - 1e-9) {
                idx.push_back(i);
                // The target advances from the previous target, not from the point picked, so
                // overshoot does not add up.
                next += step;
            }
        }
        return idx;
    }
    if (me.isList() || me.isArray()) {
        const std::vector<double> a = value_to_array(me);
        const List *l = me.isList() ? &me.toList() : nullptr;
        // A list that starts with a bool is a mask; entries beyond the shorter of mask and points
        // are ignored.
        if (l && !l->empty() && (*l)[0].isBool()) {
            for (size_t i = 0; i < l->size() && i < n; ++i)
                if ((*l)[i].truthy())
                    idx.push_back(i);
            return idx;
        }
        // A list of exactly two ints is start and step, not two indices: [1, 3] over 8 points
        // picks 1, 4 and 7. An array of two numbers does not come here and is read as indices.
        if (l && l->size() == 2 && (*l)[0].isInt() && (*l)[1].isInt()) {
            const qint64 start = (*l)[0].toInt(), step = std::max<qint64>(1, (*l)[1].toInt());
            for (qint64 i = start; i < qint64(n); i += step)
                idx.push_back(size_t(i));
            return idx;
        }
        for (double d : a) {
            // Fractions are cut off toward zero and indices outside the points are skipped. Order
            // and duplicates are kept, so a repeated index draws its marker twice.
            const qint64 i = qint64(d);
            if (i >= 0 && i < qint64(n))
                idx.push_back(size_t(i));
        }
        return idx;
    }
    throw ValueError(QStringLiteral("markevery=%1 is not a recognized value").arg(me.repr()));
}

// Strokes the points as given, without applying the draw style. When t is passed, xs and ys are
// data coordinates that the renderer maps itself; the callers that leave it out pass display
// points.
void Line2D::draw_line_only(Renderer &r, const double *xs, const double *ys, size_t n, const Transform *t)
{
    if (dash_.none || lw_ <= 0 || n < 2)
        return;
    GraphicsContext gc;
    gc.color = rgba(color_, alpha_).toQColor();
    gc.linewidth = lw_;
    gc.antialiased = aa_;
    // Decides between the dashed and the solid cap and join styles.
    const bool dashed = !dash_.pattern.empty();
    // Scaling works on a copy, so dash_ stays unscaled and repeated draws do not scale it again.
    DashSpec d = dash_;
    scale_dashes(d, lw_, rc());
    gc.dashes = d.pattern;
    gc.dash_offset = d.offset;
    gc.capstyle = dashed ? dash_cap_ : solid_cap_;
    gc.joinstyle = dashed ? dash_join_ : solid_join_;
    set_gc_clip(gc);
    r.draw_polyline(xs, ys, n, t, gc);
}

// Draws points that are already in display coordinates, bypassing display_points. An empty draw
// style counts as "default" here.
void Line2D::draw_styled_line(Renderer &r, const std::vector<double> &xs, const std::vector<double> &ys)
{
    const size_t n = std::min(xs.size(), ys.size());
    if (drawstyle_ == QLatin1String("default") || drawstyle_.isEmpty()) {
        draw_line_only(r, xs.data(), ys.data(), n);
        return;
    }
    // The map to the display keeps upright and level lines so, and midpoints: stepping
    // the display points steps the points themselves.
    std::vector<double> sx, sy;
    steps_convert(drawstyle_ == QLatin1String("steps") ? QStringLiteral("steps-pre") : drawstyle_, xs, ys, sx, sy);
    draw_line_only(r, sx.data(), sy.data(), sx.size());
}

// Draws the marker at n display positions. sizeScale changes the marker size but not its edge
// width.
void Line2D::draw_markers_at(Renderer &r, const double *xs, const double *ys, size_t n, double sizeScale)
{
    if (marker_.is_none() || ms_ <= 0 || n == 0)
        return;
    GraphicsContext gc;
    set_gc_clip(gc);
    gc.linewidth = mew_;
    gc.antialiased = aa_;
    Rgba ec = rgba(get_markeredgecolor(), alpha_);
    const Value fcv = get_markerfacecolor(false);
    const Rgba fc = rgba(fcv, alpha_);
    const Rgba fcalt = rgba(get_markerfacecolor(true), alpha_);
    // An automatic edge takes the face's opacity, so a half-transparent face gets an equally faint
    // edge. A "none" face is left out, since its zero alpha would hide the edge as well.
    if (isAuto(mec_) && !isNone(fcv))
        ec.a = fc.a;
    gc.color = ec.toQColor();
    gc.joinstyle = marker_.get_joinstyle();
    gc.capstyle = marker_.get_capstyle();
    const double w = r.points_to_pixels(ms_ * sizeScale);

    if (!marker_.mathtext().isEmpty()) {
        // Math-text marker: the glyph outlines, centred, their larger ink side as
        // long as the marker size, filled with the face colour and edged.
        FontProperties fp = FontProperties::from_rc(rc());
        // The font size only sets the scale of the outlines, as they are resized to the marker
        // size below.
        fp.size = 72.0;
        const LineMetrics m = text_line_metrics(marker_.mathtext(), fp, rc(), 72.0);
        QPainterPath qp;
        for (const MathGlyph &g : m.layout.glyphs)
            qp.addPath(text_path(g.text, g.font, QPointF(g.x, -g.y)));
        const QRectF br = qp.boundingRect();
        const double maxDim = std::max(br.width(), br.height());
        // Glyphs without ink have no extent; stopping here avoids dividing by zero in the scale.
        if (maxDim <= 0)
            return;
        QTransform qt;
        // An outline of 40 by 60 with w = 12 is scaled by 0.2 to 8 by 12. The negative y factor
        // flips Qt's downward y axis. Qt applies the operation added last first, so points are
        // centred on the origin and then scaled.
        qt.scale(w / maxDim, -w / maxDim);
        qt.translate(-br.center().x(), -br.center().y());
        std::vector<Point> v;
        std::vector<uint8_t> codes;
        for (const QPolygonF &poly : qt.map(qp).toSubpathPolygons()) {
            for (int i = 0; i < poly.size(); ++i) {
                v.push_back({poly[i].x(), poly[i].y()});
                codes.push_back(i == 0 ? Path::MOVETO : Path::LINETO);
            }
            if (!poly.isEmpty()) {
                // CLOSEPOLY needs a vertex of its own to keep the vertex and code lists equally
                // long; the last point is repeated for it.
                v.push_back(v.back());
                codes.push_back(Path::CLOSEPOLY);
            }
        }
        const Path mp(std::move(v), std::move(codes));
        const QColor face = fc.toQColor();
        r.draw_markers(mp, gc, fc.a > 0 ? &face : nullptr, xs, ys, n);
        return;
    }

    Affine2D t = marker_.get_transform();
    // The pixel marker keeps its own size and gets no edge width, so markersize does not enlarge
    // it.
    if (marker_.is_pixel())
        gc.linewidth = 0;
    else
        t.scale(w);
    const Path mp = marker_.get_path().transformed(t);
    // As matplotlib's lines, the face colour goes with every marker ('none' when the
    // fill style is): the unfilled ones are strokes of no area, except the carets,
    // whose open V is filled as the triangle it spans.
    const QColor face = fc.toQColor();
    r.draw_markers(mp, gc, fc.a > 0 ? &face : nullptr, xs, ys, n);
    // The second half of a two-part fill style is a path of its own, drawn with the alternate face
    // colour and the same edge.
    if (!marker_.get_alt_path().empty()) {
        Affine2D at = marker_.get_alt_transform();
        at.scale(w);
        const Path ap = marker_.get_alt_path().transformed(at);
        const QColor alt = fcalt.toQColor();
        r.draw_markers(ap, gc, fcalt.a > 0 ? &alt : nullptr, xs, ys, n);
    }
}

void Line2D::draw(Renderer &r)
{
    if (!visible_)
        return;
    std::vector<double> xs, ys;
    if (!dash_.none && lw_ > 0) {
        // Stepped lines and lines that a bending transform would curve need extra points, so they
        // go through display_points; all others skip that copy.
        if (drawstyle_ == QLatin1String("default") && !(interpSteps_ > 1 && bends_straight_lines(*get_transform()))) {
            // Straight from the data through the transform.
            const TransformPtr t = get_transform();
            draw_line_only(r, x_.data(), y_.data(), std::min(x_.size(), y_.size()), t.get());
        } else {
            display_points(xs, ys, true);
            draw_line_only(r, xs.data(), ys.data(), xs.size());
        }
    }
    if (!marker_.is_none() && ms_ > 0) {
        // Overwrites the line's points with the plain data points, so markers sit on the data and
        // not on step corners or subdivisions.
        display_points(xs, ys, false);
        if (markevery_.isNull()) {
            draw_markers_at(r, xs.data(), ys.data(), xs.size());
        } else {
            const std::vector<size_t> idx = marker_indices(xs, ys);
            std::vector<double> mx, my;
            for (size_t i : idx) {
                mx.push_back(xs[i]);
                my.push_back(ys[i]);
            }
            draw_markers_at(r, mx.data(), my.data(), mx.size());
        }
    }
}

// Box around the finite data points in display pixels, grown by half a marker; a null box when no
// point is finite.
Bbox Line2D::get_window_extent(Renderer *r)
{
    std::vector<double> xs, ys;
    display_points(xs, ys, false);
    // Starting inverted makes the first finite point set all four sides, and x0 > x1 afterwards
    // means that none was found.
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            continue;
        x0 = std::min(x0, xs[i]); x1 = std::max(x1, xs[i]);
        y0 = std::min(y0, ys[i]); y1 = std::max(y1, ys[i]);
    }
    if (x0 > x1)
        return Bbox::null();
    Bbox b{x0, y0, x1, y1};
    if (!marker_.is_none()) {
        const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
        // A marker size of 6 points at 100 dpi adds 6 / 72 * 100 / 2, about 4.2 pixels, on each
        // side.
        b = b.padded(ms_ / 72.0 * dpi * 0.5);
    }
    return b;
}

// True when the mouse is within pickradius_ points of a vertex or, if the line style is not
// "none", of a segment. It tests the stepped and subdivided points, so the hit area follows the
// drawn shape.
bool Line2D::contains(const MouseEventInfo &e)
{
    if (!visible_)
        return false;
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    // The radius is in points: 5 at 144 dpi is 10 pixels.
    const double tol = dpi / 72.0 * pickradius_;
    std::vector<double> xs, ys;
    display_points(xs, ys, true);
    const size_t n = xs.size();
    for (size_t i = 0; i < n; ++i)
        if (std::hypot(xs[i] - e.x, ys[i] - e.y) <= tol)
            return true;
    if (dash_.none)
        return false;
    for (size_t i = 0; i + 1 < n; ++i) {
        const double ax = xs[i], ay = ys[i], bx = xs[i + 1], by = ys[i + 1];
        // A non-finite end breaks the line, so there is nothing to hit between it and its
        // neighbours.
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
            continue;
        const double dx = bx - ax, dy = by - ay;
        const double l2 = dx * dx + dy * dy;
        // Position of the mouse's projection along the segment. From (0,0) to (10,0), a mouse at
        // (4,3) gives t = 0.4 and a distance of 3; at (14,3) t is clamped from 1.4 to 1, so the
        // distance is 5, to the end point. Coincident ends use t = 0 to avoid dividing by zero.
        double t = l2 > 0 ? ((e.x - ax) * dx + (e.y - ay) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(ax + t * dx - e.x, ay + t * dy - e.y) <= tol)
            return true;
    }
    return false;
}

// Accepts long and short names, and passes unknown ones to Artist, whose answer is returned. Null
// restores the rc value for widths, marker size, line style and fill style, while marker colours
// turn null into "auto" in their setters.
bool Line2D::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("color") || k == QLatin1String("c"))
        set_color(v);
    else if (k == QLatin1String("linewidth") || k == QLatin1String("lw"))
        set_linewidth(v.isNull() ? rc().number(QStringLiteral("lines.linewidth")) : value_number(v, k));
    else if (k == QLatin1String("linestyle") || k == QLatin1String("ls"))
        set_linestyle(v.isNull() ? rc().get(QStringLiteral("lines.linestyle")) : v);
    else if (k == QLatin1String("dashes"))
        set_dashes(v);
    else if (k == QLatin1String("drawstyle") || k == QLatin1String("ds"))
        set_drawstyle(v.isNull() ? QStringLiteral("default") : v.asString());
    else if (k == QLatin1String("marker"))
        set_marker(v);
    else if (k == QLatin1String("markersize") || k == QLatin1String("ms"))
        set_markersize(v.isNull() ? rc().number(QStringLiteral("lines.markersize")) : value_number(v, k));
    else if (k == QLatin1String("markeredgewidth") || k == QLatin1String("mew"))
        set_markeredgewidth(v.isNull() ? rc().number(QStringLiteral("lines.markeredgewidth")) : value_number(v, k));
    else if (k == QLatin1String("markeredgecolor") || k == QLatin1String("mec"))
        set_markeredgecolor(v);
    else if (k == QLatin1String("markerfacecolor") || k == QLatin1String("mfc"))
        set_markerfacecolor(v);
    else if (k == QLatin1String("markerfacecoloralt") || k == QLatin1String("mfcalt"))
        set_markerfacecoloralt(v);
    else if (k == QLatin1String("fillstyle"))
        set_fillstyle(v.isNull() ? rc().text(QStringLiteral("markers.fillstyle")) : v.asString());
    else if (k == QLatin1String("markevery"))
        set_markevery(v);
    else if (k == QLatin1String("antialiased") || k == QLatin1String("aa"))
        aa_ = value_bool(v);
    else if (k == QLatin1String("solid_capstyle"))
        solid_cap_ = parse_capstyle(v.asString());
    else if (k == QLatin1String("dash_capstyle"))
        dash_cap_ = parse_capstyle(v.asString());
    else if (k == QLatin1String("solid_joinstyle"))
        solid_join_ = parse_joinstyle(v.asString());
    else if (k == QLatin1String("dash_joinstyle"))
        dash_join_ = parse_joinstyle(v.asString());
    else if (k == QLatin1String("pickradius"))
        pickradius_ = value_number(v, k);
    else if (k == QLatin1String("xdata"))
        set_xdata(value_to_array(v));
    else if (k == QLatin1String("ydata"))
        set_ydata(value_to_array(v));
    else
        return Artist::set_property(k, v);
    return true;
}

// Marker colours are reported resolved, so a stored "auto" reads back as the line colour. xdata
// and ydata give the stored data in full, neither transformed nor trimmed to a common length.
Value Line2D::get_property(const QString &k) const
{
    if (k == QLatin1String("color") || k == QLatin1String("c"))
        return color_;
    if (k == QLatin1String("linewidth") || k == QLatin1String("lw"))
        return lw_;
    if (k == QLatin1String("linestyle") || k == QLatin1String("ls"))
        return get_linestyle();
    if (k == QLatin1String("drawstyle") || k == QLatin1String("ds"))
        return drawstyle_;
    if (k == QLatin1String("marker"))
        return marker_.get_marker();
    if (k == QLatin1String("markersize") || k == QLatin1String("ms"))
        return ms_;
    if (k == QLatin1String("markeredgewidth") || k == QLatin1String("mew"))
        return mew_;
    if (k == QLatin1String("markeredgecolor") || k == QLatin1String("mec"))
        return get_markeredgecolor();
    if (k == QLatin1String("markerfacecolor") || k == QLatin1String("mfc"))
        return get_markerfacecolor();
    if (k == QLatin1String("fillstyle"))
        return get_fillstyle();
    if (k == QLatin1String("xdata"))
        return NumArray(x_);
    if (k == QLatin1String("ydata"))
        return NumArray(y_);
    return Artist::get_property(k);
}

} // namespace velmora::plot
