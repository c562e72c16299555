#pragma once
// Geometry of the figure engine: points, boxes, affine matrices and paths.
//
// Display coordinates are pixels with the origin at the bottom left of the figure
// and y growing upwards, as in matplotlib; the renderer flips to Qt's top-left
// origin only when it hands shapes to QPainter.
#include <QPainterPath>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace velmora::plot {

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// An axis-aligned box given by two corners. x0 > x1 (or y0 > y1) is allowed and
// means an inverted interval, as matplotlib's view limits can be.
struct Bbox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;

    static Bbox from_bounds(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }
    static Bbox from_extents(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }
    static Bbox unit() { return {0.0, 0.0, 1.0, 1.0}; }
    // The "null" box: contains nothing; union with it gives the other box.
    static Bbox null();

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    double xmin() const { return std::min(x0, x1); }
    double xmax() const { return std::max(x0, x1); }
    double ymin() const { return std::min(y0, y1); }
    double ymax() const { return std::max(y0, y1); }
    bool is_null() const;
    bool contains(double x, double y) const;
    bool overlaps(const Bbox &o) const;
    // Corners moved out by p (in by -p), as matplotlib's Bbox.padded: an empty
    // box padded inwards comes out inverted.
    Bbox padded(double p) const { return {x0 - p, y0 - p, x1 + p, y1 + p}; }
    Bbox translated(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    // Union of two boxes (null boxes are ignored).
    static Bbox united(const Bbox &a, const Bbox &b);
    static Bbox united(const std::vector<Bbox> &boxes);
    bool operator==(const Bbox &o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

// 2-D affine matrix [[a c e] [b d f] [0 0 1]]: x' = a x + c y + e, y' = b x + d y + f.
// The builder methods apply their operation after the existing one (matplotlib's
// Affine2D().translate(...).scale(...) order).
class Affine2D {
public:
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Affine2D() = default;
    Affine2D(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_) {}

    Affine2D &translate(double tx, double ty);
    Affine2D &scale(double sx, double sy);
    Affine2D &scale(double s) { return scale(s, s); }
    Affine2D &rotate(double radians);
    Affine2D &rotate_deg(double degrees) { return rotate(degrees * M_PI / 180.0); }
    Affine2D &skew_deg(double xdeg, double ydeg);
    // this, then other.
    Affine2D then(const Affine2D &other) const;
    Affine2D inverted() const;
    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Point apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
};

// A path of vertices and codes, as matplotlib's Path: MOVETO starts a sub-path,
// LINETO draws a straight segment, CURVE3/CURVE4 take one/two control points then
// the end point (each vertex carries the code), CLOSEPOLY closes the sub-path (its
// vertex is ignored). An empty code list means MOVETO then LINETO for every vertex.
class Path {
public:
    enum Code : uint8_t { STOP = 0, MOVETO = 1, LINETO = 2, CURVE3 = 3, CURVE4 = 4, CLOSEPOLY = 79 };

    Path() = default;
    Path(std::vector<Point> vertices, std::vector<uint8_t> codes = {});

    const std::vector<Point> &vertices() const { return vertices_; }
    const std::vector<uint8_t> &codes() const { return codes_; }
    bool empty() const { return vertices_.empty(); }
    size_t size() const { return vertices_.size(); }

    // A closed polygon through the points.
    static Path polygon(std::vector<Point> pts, bool closed = true);
    static Path unit_rectangle();
    static Path unit_circle();                      // radius 1 at the origin, Bézier arcs
    static Path circle(Point c, double r);
    static Path unit_regular_polygon(int n);        // first vertex at the top
    static Path unit_regular_star(int n, double inner);
    static Path arc(double theta1, double theta2);  // degrees, on the unit circle
    static Path wedge(double theta1, double theta2);
    static Path unit_circle_half(double angle_deg); // the half of the unit circle left of the direction

    Path transformed(const Affine2D &t) const;
    // Each straight segment cut into steps equal pieces (matplotlib's
    // Path.interpolated); a path with curves, or steps below 2, is returned as it is.
    Path interpolated(int steps) const;
    // Extents of the vertices (control points included), ignoring NaN.
    Bbox extents() const;
    // True when every code is MOVETO/LINETO/CLOSEPOLY.
    bool is_polyline() const;
    // QPainterPath in the coordinates of the path; flip_height > 0 maps y to h - y.
    QPainterPath to_qpath(double flip_height = -1.0) const;
    // Same, with an affine applied first.
    QPainterPath to_qpath(const Affine2D &t, double flip_height) const;
    // Is the point inside the (closed) path?
    bool contains_point(Point p) const;
    // Polygons of the path (curves flattened).
    std::vector<std::vector<Point>> to_polygons() const;

private:
    std::vector<Point> vertices_;
    std::vector<uint8_t> codes_;
};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Widens an empty or degenerate interval, as matplotlib's transforms.nonsingular.
std::pair<double, double> nonsingular(double vmin, double vmax, double expander = 0.001,
                                      double tiny = 1e-15, bool increasing = true);

} // namespace velmora::plot
