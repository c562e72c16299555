/*
 * Merges bounding boxes, composes affine matrices and builds paths, kept as a vertex list plus a
 * code list that is either empty or equally long. The closed-form shapes are made at unit size
 * around the origin, and transformed() places them. Point tests and polygon extraction go through
 * to_qpath, while extents and interpolated walk the vertices themselves. These loops share two
 * rules that must change together: the vertex stored with CLOSEPOLY is not a position of its own,
 * and, wherever segments are drawn, a path without codes is one open polyline.
 */
#include "plot/geometry.h"

#include <algorithm>

namespace velmora::plot {

Bbox Bbox::null()
{
    return {kInf, kInf, -kInf, -kInf};
}

bool Bbox::is_null() const
{
    // A single infinite or NaN side makes the whole box null, so united() drops such a box instead
    // of spreading the bad value.
    return !(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1));
}

bool Bbox::contains(double x, double y) const
{
    return x >= xmin() && x <= xmax() && y >= ymin() && y <= ymax();
}

bool Bbox::overlaps(const Bbox &o) const
{
    // The comparisons are strict, so boxes that only share an edge or a corner count as
    // overlapping.
    return !(o.xmax() < xmin() || o.xmin() > xmax() || o.ymax() < ymin() || o.ymin() > ymax());
}

Bbox Bbox::united(const Bbox &a, const Bbox &b)
{
    if (a.is_null())
        return b;
    if (b.is_null())
        return a;
    return {std::min(a.xmin(), b.xmin()), std::min(a.ymin(), b.ymin()), std::max(a.xmax(), b.xmax()),
            std::max(a.ymax(), b.ymax())};
}

Bbox Bbox::united(const std::vector<Bbox> &boxes)
{
    // Null is the neutral start for the merge: the first non-null box replaces it, and an empty
    // list gives null.
    Bbox r = null();
    for (const Bbox &b : boxes)
        r = united(r, b);
    return r;
}

Affine2D &Affine2D::translate(double tx, double ty)
{
    // Moves the result of what the matrix already does, so the order of calls matters:
    // translate(10, 0) then scale(2, 2) maps x to 2x + 20, the reverse order to 2x + 10.
    e += tx;
    f += ty;
    return *this;
}

Affine2D &Affine2D::scale(double sx, double sy)
{
    // The offsets e and f are scaled too, because the scaling applies after any earlier
    // translation.
    a *= sx; c *= sx; e *= sx;
    b *= sy; d *= sy; f *= sy;
    return *this;
}

Affine2D &Affine2D::rotate(double t)
{
    // The angle is in radians; a quarter turn takes (1, 0) to (0, 1), counterclockwise with y up.
    const double co = std::cos(t), si = std::sin(t);
    const Affine2D r(co, si, -si, co, 0, 0);
    *this = then(r);
    return *this;
}

Affine2D &Affine2D::skew_deg(double xdeg, double ydeg)
{
    // Angles are in degrees here, unlike in rotate(). An xdeg of 45 shifts x by the full y, taking
    // (0, 1) to (1, 1).
    const Affine2D s(1, std::tan(ydeg * M_PI / 180.0), std::tan(xdeg * M_PI / 180.0), 1, 0, 0);
    *this = then(s);
    return *this;
}

// Applies this matrix first and o second, and returns the product without changing either;
// rotate() and skew_deg() rely on that order to act after the earlier steps.
Affine2D Affine2D::then(const Affine2D &o) const
{
    // o * this
    return {o.a * a + o.c * b, o.b * a + o.d * b, o.a * c + o.c * d, o.b * c + o.d * d,
            o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

Affine2D Affine2D::inverted() const
{
    const double det = a * d - b * c;
    // A matrix with zero determinant has no inverse; the default matrix comes back with no error,
    // so a caller who must know has to check beforehand.
    if (det == 0.0)
        return {};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new offset is the inverted linear part applied to the negated old one: x to 2x + 10
    // inverts to 0.5x - 5.
    return {ia, ib, ic, id, -(ia * e + ic * f), -(ib * e + id * f)};
}

Path::Path(std::vector<Point> vertices, std::vector<uint8_t> codes)
    : vertices_(std::move(vertices)), codes_(std::move(codes))
{
    // Codes of the wrong length are dropped, leaving a plain polyline. Other methods index codes_
    // by vertex after checking only that it is not empty, so this rule must hold.
    if (!codes_.empty() && codes_.size() != vertices_.size())
        codes_.clear();
}

Path Path::polygon(std::vector<Point> pts, bool closed)
{
    std::vector<Point> v = std::move(pts);
    // Closing needs one code more than there are points: three points give MOVETO, LINETO, LINETO,
    // CLOSEPOLY. An empty list stays empty.
    std::vector<uint8_t> c(v.size() + (closed && !v.empty()), LINETO);
    if (!c.empty())
        c[0] = MOVETO;
    if (closed && !v.empty()) {
        // The repeated first point keeps the vertex count equal to the code count; without it the
        // constructor would discard the codes.
        v.push_back(v.front());
        c.back() = CLOSEPOLY;
    }
    return Path(std::move(v), std::move(c));
}

Path Path::unit_rectangle()
{
    return polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

Path Path::unit_circle()
{
    // Eight cubic Bézier arcs; the control distance for a 45° arc.
    const double magic = 0.2652031;
    const double sqrthalf = std::sqrt(0.5);
    const double magic45 = sqrthalf * magic;
    // Starts at the bottom and runs counterclockwise: one start point, eight arcs of three points
    // each and one closing vertex, 26 in all.
    std::vector<Point> v = {
        {0.0, -1.0}, {magic, -1.0}, {sqrthalf - magic45, -sqrthalf - magic45}, {sqrthalf, -sqrthalf},
        {sqrthalf + magic45, -sqrthalf + magic45}, {1.0, -magic}, {1.0, 0.0},
        {1.0, magic}, {sqrthalf + magic45, sqrthalf - magic45}, {sqrthalf, sqrthalf},
        {sqrthalf - magic45, sqrthalf + magic45}, {magic, 1.0}, {0.0, 1.0},
        {-magic, 1.0}, {-sqrthalf + magic45, sqrthalf + magic45}, {-sqrthalf, sqrthalf},
        {-sqrthalf - magic45, sqrthalf - magic45}, {-1.0, magic}, {-1.0, 0.0},
        {-1.0, -magic}, {-sqrthalf - magic45, -sqrthalf + magic45}, {-sqrthalf, -sqrthalf},
        {-sqrthalf + magic45, -sqrthalf - magic45}, {-magic, -1.0}, {0.0, -1.0},
        {0.0, -1.0}};
    std::vector<uint8_t> c(v.size(), CURVE4);
    c[0] = MOVETO;
    c.back() = CLOSEPOLY;
    return Path(std::move(v), std::move(c));
}

Path Path::circle(Point ctr, double r)
{
    // Scaling must come before translating, or the centre would be multiplied by r as well.
    return unit_circle().transformed(Affine2D().scale(r).translate(ctr.x, ctr.y));
}

Path Path::unit_regular_polygon(int n)
{
    std::vector<Point> v;
    for (int i = 0; i < n; ++i) {
        // The quarter turn added puts the first corner at the top, so n = 4 gives a diamond, not
        // an upright square.
        const double t = 2 * M_PI / n * i + M_PI / 2;
        v.push_back({std::cos(t), std::sin(t)});
    }
    return polygon(v);
}

Path Path::unit_regular_star(int n, double inner)
{
    std::vector<Point> v;
    for (int i = 0; i < 2 * n; ++i) {
        const double t = 2 * M_PI / (2 * n) * i + M_PI / 2;
        // Even corners lie on the unit circle and odd ones at the inner radius; n = 5 gives ten
        // corners 36° apart, the first tip at the top.
        const double r = (i % 2) ? inner : 1.0;
        v.push_back({r * std::cos(t), r * std::sin(t)});
    }
    return polygon(v);
}

Path Path::arc(double theta1, double theta2)
{
    // Cubic Bézier approximation in segments of at most 90°.
    double t1 = theta1, t2 = theta2;
    // The angles are put in ascending order, so arc(270, 90) is the same path as arc(90, 270), and
    // a sweep beyond a full turn is cut to 360°.
    if (t2 < t1) std::swap(t1, t2);
    if (t2 - t1 > 360) t2 = t1 + 360;
    // The small subtraction keeps rounding noise just above a multiple of 90° from adding a
    // segment. A 100° sweep gives two segments of 50°, and a zero sweep still gives one.
    const int n = std::max(1, int(std::ceil((t2 - t1) / 90.0 - 1e-9)));
    const double step = (t2 - t1) / n * M_PI / 180.0;
    // Length of the control handles along the tangents for a unit radius, about 0.5523 for a 90°
    // segment.
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    std::vector<Point> v;
    std::vector<uint8_t> c;
    double a0 = t1 * M_PI / 180.0;
    v.push_back({std::cos(a0), std::sin(a0)});
    c.push_back(MOVETO);
    for (int i = 0; i < n; ++i) {
        const double a1 = a0 + step;
        v.push_back({std::cos(a0) - k * std::sin(a0), std::sin(a0) + k * std::cos(a0)});
        v.push_back({std::cos(a1) + k * std::sin(a1), std::sin(a1) - k * std::cos(a1)});
        v.push_back({std::cos(a1), std::sin(a1)});
        c.insert(c.end(), 3, CURVE4);
        a0 = a1;
    }
    return Path(std::move(v), std::move(c));
}

Path Path::wedge(double theta1, double theta2)
{
    Path a = arc(theta1, theta2);
    std::vector<Point> v = {{0, 0}};
    std::vector<uint8_t> c = {MOVETO};
    for (size_t i = 0; i < a.size(); ++i) {
        v.push_back(a.vertices_[i]);
        // The arc's opening MOVETO becomes a LINETO, which draws the first straight side from the
        // centre and keeps the wedge one sub-path.
        c.push_back(i == 0 ? uint8_t(LINETO) : a.codes_[i]);
    }
    v.push_back({0, 0});
    c.push_back(LINETO);
    v.push_back({0, 0});
    c.push_back(CLOSEPOLY);
    return Path(std::move(v), std::move(c));
}

Path Path::unit_circle_half(double angle_deg)
{
    // The half disc lies opposite angle_deg: 0 spans 90° to 270°, the left half. Closing the path
    // draws the diameter.
    Path a = arc(angle_deg + 90, angle_deg + 270);
    std::vector<Point> v = a.vertices_;
    std::vector<uint8_t> c = a.codes_;
    v.push_back(v.front());
    c.push_back(CLOSEPOLY);
    return Path(std::move(v), std::move(c));
}

Path Path::transformed(const Affine2D &t) const
{
    std::vector<Point> v(vertices_.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = t.apply(vertices_[i]);
    return Path(std::move(v), codes_);
}

Path Path::interpolated(int steps) const
{
    // Only straight segments can be subdivided, so a path with any curve is returned unchanged.
    if (steps < 2 || vertices_.size() < 2 || !is_polyline())
        return *this;
    std::vector<Point> v;
    std::vector<uint8_t> c;
    v.reserve(vertices_.size() * size_t(steps));
    c.reserve(vertices_.size() * size_t(steps));
    Point start{}, pen{};
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const uint8_t code = codes_.empty() ? uint8_t(i == 0 ? MOVETO : LINETO) : codes_[i];
        if (code == STOP)
            break;
        // A closing segment runs back to the start of its sub-path.
        const Point to = code == CLOSEPOLY ? start : vertices_[i];
        // Adds steps - 1 points between the ends: with 4 steps, (0, 0) to (4, 0) gains x = 1, 2
        // and 3 before the original vertex follows.
        if (i > 0 && (code == LINETO || code == CLOSEPOLY))
            for (int k = 1; k < steps; ++k) {
                const double t = double(k) / steps;
                v.push_back({pen.x + t * (to.x - pen.x), pen.y + t * (to.y - pen.y)});
                c.push_back(LINETO);
            }
        v.push_back(vertices_[i]);
        c.push_back(code);
        if (code == MOVETO)
            start = vertices_[i];
        // Takes the target rather than the stored vertex, since after CLOSEPOLY the pen is at the
        // sub-path's start, whatever that vertex holds.
        pen = to;
    }
    return Path(std::move(v), std::move(c));
}

Bbox Path::extents() const
{
    // Control points count like any vertex, so the box may exceed the curve: arc(45, 135) reaches
    // y = 1 but reports about 1.098.
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        if (!codes_.empty() && codes_[i] == CLOSEPOLY)
            continue;
        const Point &p = vertices_[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    // Still inverted when no usable vertex was found.
    if (x0 > x1)
        return Bbox::null();
    return {x0, y0, x1, y1};
}

bool Path::is_polyline() const
{
    for (uint8_t c : codes_)
        if (c == CURVE3 || c == CURVE4)
            return false;
    return true;
}

QPainterPath Path::to_qpath(double flip_height) const
{
    return to_qpath(Affine2D(), flip_height);
}

QPainterPath Path::to_qpath(const Affine2D &t, double h) const
{
    QPainterPath qp;
    // A negative h leaves y as it is; otherwise y is mirrored after the transform, so with h = 100
    // a y of 30 becomes 70.
    const bool flip = h >= 0;
    auto map = [&](const Point &p) {
        const Point q = t.apply(p);
        return QPointF(q.x, flip ? h - q.y : q.y);
    };
    const size_t n = vertices_.size();
    bool needMove = true;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t code = codes_.empty() ? uint8_t(i == 0 ? MOVETO : LINETO) : codes_[i];
        const Point &p = vertices_[i];
        if (code == CLOSEPOLY) {
            qp.closeSubpath();
            needMove = true;
            continue;
        }
        if (code == STOP)
            break;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            // A non-finite vertex breaks the line: (0, 0), NaN, (2, 0), (3, 0) draws only the
            // piece from 2 to 3.
            needMove = true;
            if (code == CURVE4) i += 2; else if (code == CURVE3) i += 1;
            continue;
        }
        if (code == MOVETO || needMove) {
            qp.moveTo(map(p));
            needMove = false;
        } else if (code == LINETO) {
            qp.lineTo(map(p));
        } else if (code == CURVE3 && i + 1 < n) {
            qp.quadTo(map(p), map(vertices_[i + 1]));
            ++i;
        } else if (code == CURVE4 && i + 2 < n) {
            // The curve takes this vertex and the next two, so the index skips them; a group cut
            // short by the end of the list draws no curve.
            qp.cubicTo(map(p), map(vertices_[i + 1]), map(vertices_[i + 2]));
            i += 2;
        }
    }
    return qp;
}

bool Path::contains_point(Point p) const
{
    QPainterPath qp = to_qpath(-1);
    // Qt's default odd-even rule would count a point inside two overlapping loops of the same
    // direction as outside.
    qp.setFillRule(Qt::WindingFill);
    return qp.contains(QPointF(p.x, p.y));
}

std::vector<std::vector<Point>> Path::to_polygons() const
{
    std::vector<std::vector<Point>> out;
    // Curves come out as line segments, and each gap left by a non-finite vertex starts a new
    // polygon.
    const QList<QPolygonF> polys = to_qpath(-1).toSubpathPolygons();
    for (const QPolygonF &poly : polys) {
        std::vector<Point> v;
        v.reserve(size_t(poly.size()));
        for (const QPointF &q : poly)
            v.push_back({q.x(), q.y()});
        out.push_back(std::move(v));
    }
    return out;
}

std::pair<double, double> nonsingular(double vmin, double vmax, double expander, double tiny, bool increasing)
{
    if (!std::isfinite(vmin) || !std::isfinite(vmax))
        return {-expander, expander};
    bool swapped = false;
    if (vmax < vmin) {
        std::swap(vmin, vmax);
        swapped = true;
    }
    const double maxabs = std::max(std::fabs(vmin), std::fabs(vmax));
    // matplotlib widens every interval of values below about 1e-287 as if it were
    // empty; here only subnormal values, or a tiny interval too narrow to resolve, are,
    // so that data such as the densities of a histogram over +-1e300 are shown.
    if (maxabs < std::numeric_limits<double>::min() || (maxabs < (1e6 / tiny) * std::numeric_limits<double>::min() && vmax - vmin <= maxabs * tiny)) {
        // Also takes the interval 0 to 0, where widening in proportion to the ends would add
        // nothing.
        vmin = -expander;
        vmax = expander;
    } else if (vmax - vmin <= maxabs * tiny) {
        if (vmax == 0 && vmin == 0) {
            vmin = -expander;
            vmax = expander;
        } else {
            // Widens relative to each end's size: with an expander of 0.05, 10 to 10 becomes 9.5
            // to 10.5.
            vmin -= expander * std::fabs(vmin);
            vmax += expander * std::fabs(vmax);
        }
    }
    // A reversed interval is handed back reversed unless increasing is set: 5 to 1 stays 5 to 1,
    // or becomes 1 to 5.
    if (swapped && !increasing)
        std::swap(vmin, vmax);
    return {vmin, vmax};
}

} // namespace velmora::plot
