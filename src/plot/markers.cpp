/*
 * Turns a marker code, an integer or a vertex list into outlines in marker units around the
 * origin. The constructor checks the fill style, replaces a null marker and runs build(), which
 * resets the derived fields and fills them from the first branch that matches. Filled shapes go
 * through a shared step that keeps the whole outline or has half() split it into a fill side and
 * its opposite; circles and triangles split themselves. Drawing code then reads the two paths with
 * the join, cap and fill flags.
 */
#include "plot/markers.h"

#include "core/errors.h"
#include "plot/mathtext.h"

#include <QPainterPath>

namespace velmora::plot {

namespace {

// Multiplies the points by scale before closing them, so a shape can be written in whole numbers:
// the "P" outline runs from -3 to 3 and a scale of 1/6 brings it to -0.5 to 0.5.
Path closedPoly(std::initializer_list<Point> pts, double scale = 1.0)
{
    std::vector<Point> v;
    for (const Point &p : pts)
        v.push_back({p.x * scale, p.y * scale});
    return Path::polygon(v);
}

Path segments(std::initializer_list<Point> pts)
{
    // Pairs of points: separate strokes.
    std::vector<Point> v(pts);
    // The codes alternate, so the number of points must be even; an odd one would leave a last
    // MOVETO with no stroke.
    std::vector<uint8_t> c(v.size());
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = (i % 2 == 0) ? Path::MOVETO : Path::LINETO;
    return Path(std::move(v), std::move(c));
}

Path openPath(std::initializer_list<Point> pts)
{
    return Path(std::vector<Point>(pts));
}

// Flattens curves into line segments and rebuilds the path subpath by subpath, so a clip that
// falls apart into several pieces keeps them all.
Path fromQ(const QPainterPath &qp)
{
    std::vector<Point> v;
    std::vector<uint8_t> c;
    for (const QPolygonF &poly : qp.toSubpathPolygons()) {
        for (int i = 0; i < poly.size(); ++i) {
            v.push_back({poly[i].x(), poly[i].y()});
            c.push_back(i == 0 ? Path::MOVETO : Path::LINETO);
        }
        // The closing entry carries a copy of the first point because vertices and codes must stay
        // the same length. An empty polygon has no point to copy.
        if (!poly.isEmpty()) {
            v.push_back({poly[0].x(), poly[0].y()});
            c.push_back(Path::CLOSEPOLY);
        }
    }
    return Path(std::move(v), std::move(c));
}

// The part of a closed path on one side of the line through the origin: side
// "top" keeps y >= 0, "bottom" y <= 0, "left" x <= 0, "right" x >= 0.
Path clipHalf(const Path &p, const QString &side)
{
    QPainterPath shape = p.to_qpath(-1);
    // With the winding rule a self-crossing outline, such as a five-pointed star given as a vertex
    // list, keeps its middle; the odd-even rule would cut a hole there.
    shape.setFillRule(Qt::WindingFill);
    QRectF r;
    const double big = 10;
    if (side == QLatin1String("top")) r = QRectF(-big, 0, 2 * big, big);
    else if (side == QLatin1String("bottom")) r = QRectF(-big, -big, 2 * big, big);
    else if (side == QLatin1String("left")) r = QRectF(-big, -big, big, 2 * big);
    else r = QRectF(0, -big, big, 2 * big);
    QPainterPath half;
    half.addRect(r);
    return fromQ(shape.intersected(half));
}

// Falls through to "left" for "right", so it expects one of the four sides. half() meets that
// because build() calls it for neither "full" nor "none".
QString opposite(const QString &side)
{
    if (side == QLatin1String("top")) return QStringLiteral("bottom");
    if (side == QLatin1String("bottom")) return QStringLiteral("top");
    if (side == QLatin1String("left")) return QStringLiteral("right");
    return QStringLiteral("left");
}

} // namespace

// Kept as a vector because a map would lose the order. Integer and text keys are different
// markers: 4 is a left caret, "4" is "tri_right". The names are labels; build() goes by the code.
const std::vector<std::pair<Value, QString>> &MarkerStyle::markers()
{
    static const std::vector<std::pair<Value, QString>> m = {
        {".", "point"}, {",", "pixel"}, {"o", "circle"}, {"v", "triangle_down"}, {"^", "triangle_up"},
        {"<", "triangle_left"}, {">", "triangle_right"}, {"1", "tri_down"}, {"2", "tri_up"},
        {"3", "tri_left"}, {"4", "tri_right"}, {"8", "octagon"}, {"s", "square"}, {"p", "pentagon"},
        {"*", "star"}, {"h", "hexagon1"}, {"H", "hexagon2"}, {"+", "plus"}, {"x", "x"}, {"D", "diamond"},
        {"d", "thin_diamond"}, {"|", "vline"}, {"_", "hline"}, {"P", "plus_filled"}, {"X", "x_filled"},
        {0, "tickleft"}, {1, "tickright"}, {2, "tickup"}, {3, "tickdown"}, {4, "caretleft"},
        {5, "caretright"}, {6, "caretup"}, {7, "caretdown"}, {8, "caretleftbase"}, {9, "caretrightbase"},
        {10, "caretupbase"}, {11, "caretdownbase"}, {"None", "nothing"}, {"none", "nothing"},
        {" ", "nothing"}, {"", "nothing"}};
    return m;
}

// build() does not consult this list but sets filled_ branch by branch, so a new filled shape
// needs attention in both.
QStringList MarkerStyle::filled_markers()
{
    return {"o", "v", "^", "<", ">", "8", "s", "p", "*", "h", "H", "D", "d", "P", "X"};
}

QStringList MarkerStyle::fillstyles()
{
    return {"full", "left", "right", "bottom", "top", "none"};
}

MarkerStyle::MarkerStyle(const Value &marker, const QString &fillstyle) : marker_(marker), fillstyle_(fillstyle)
{
    if (!fillstyles().contains(fillstyle))
        throw ValueError(QStringLiteral("'%1' is not a valid value for fillstyle; supported values are 'full', "
                                        "'left', 'right', 'bottom', 'top', 'none'").arg(fillstyle));
    // This has to come before build(), which reads whatever is not a list, an array or a number as
    // text.
    if (marker_.isNull())
        marker_ = QStringLiteral("None");
    build();
}

void MarkerStyle::half(const Path &full)
{
    // Half-filled: the face half (toward the fill side) and the other half.
    path_ = clipHalf(full, fillstyle_);
    alt_path_ = clipHalf(full, opposite(fillstyle_));
    alt_transform_ = transform_;
}

void MarkerStyle::build()
{
    // Starting from the defaults lets a branch set just what differs. transform_ stays the
    // identity, because scale and rotation are worked into the paths themselves.
    transform_ = Affine2D();
    alt_transform_ = Affine2D();
    path_ = Path();
    alt_path_ = Path();
    join_ = Qt::RoundJoin;
    cap_ = Qt::FlatCap;
    filled_ = true;
    pixel_ = false;
    mathtext_.clear();

    const bool halfFill = fillstyle_ != QLatin1String("full") && fillstyle_ != QLatin1String("none");
    // A filled shape in unit coordinates (already scaled to marker units).
    auto filledShape = [&](const Path &unit, Qt::PenJoinStyle join) {
        join_ = join;
        if (halfFill)
            half(unit);
        else
            path_ = unit;
    };

    if (marker_.isList() || marker_.isArray()) {
        // Vertices: scaled so the largest extent is 0.5 marker units.
        std::vector<Point> v;
        if (marker_.isList()) {
            for (const Value &p : marker_.toList()) {
                const List &xy = p.toList();
                if (xy.size() != 2)
                    throw ValueError(QStringLiteral("Unrecognized marker style %1").arg(marker_.repr()));
                v.push_back({xy[0].asDouble(), xy[1].asDouble()});
            }
        } else {
            const NumArray &a = marker_.toArray();
            for (size_t i = 0; i + 1 < a.size(); i += 2)
                v.push_back({a[i], a[i + 1]});
        }
        // Scaling by the largest absolute coordinate keeps the proportions and the origin. For
        // (0,0), (2,0), (2,4) rmax is 4, s is 0.125 and the last vertex becomes (0.25, 0.5). With
        // no vertices, or all of them at the origin, the factor stays 1 instead of dividing by
        // zero.
        double rmax = 0;
        for (const Point &p : v)
            rmax = std::max({rmax, std::fabs(p.x), std::fabs(p.y)});
        const double s = rmax > 0 ? 0.5 / rmax : 1.0;
        for (Point &p : v)
            p = {p.x * s, p.y * s};
        filledShape(Path::polygon(v), Qt::RoundJoin);
        return;
    }

    // Integer markers are open strokes, so a side fill style has no effect on them and alt_path_
    // stays empty.
    if (marker_.isNumber()) {
        const int code = int(marker_.toInt());
        filled_ = false;
        switch (code) {
        case 0: path_ = segments({{0, 0}, {-1, 0}}); break;          // tickleft
        case 1: path_ = segments({{0, 0}, {1, 0}}); break;           // tickright
        case 2: path_ = segments({{0, 0}, {0, 1}}); break;           // tickup
        case 3: path_ = segments({{0, 0}, {0, -1}}); break;          // tickdown
        case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: {
            // An open V, unfilled as matplotlib's: a line still fills the triangle it
            // spans with its face colour, but edges only the two arms.
            const bool base = code >= 8;
            join_ = Qt::MiterJoin;
            const Affine2D byHalf = Affine2D().scale(0.5);
            // With base the open side of the V lies on the origin and the tip points away; without
            // it the tip touches the origin. Halving makes the V 1 unit wide and 0.75 deep.
            const Path caret = base ? openPath({{-1.0, 0.0}, {0.0, -1.5}, {1.0, 0.0}}).transformed(byHalf)
                                    : openPath({{-1.0, 1.5}, {0.0, 0.0}, {1.0, 1.5}}).transformed(byHalf);
            // caretdown points down; the others are rotations of it.
            double rot = 0;
            // The remainder pairs a caret with its base form: 4 and 8 both give 0 and turn by 270
            // degrees, which takes a tip pointing down to the left.
            switch (code % 4) {
            case 0: rot = 270; break;   // left
            case 1: rot = 90; break;    // right
            case 2: rot = 180; break;   // up
            case 3: rot = 0; break;     // down
            }
            path_ = caret.transformed(Affine2D().rotate_deg(rot));
            break;
        }
        default:
            throw ValueError(QStringLiteral("Unrecognized marker style %1").arg(code));
        }
        cap_ = Qt::FlatCap;
        if (fillstyle_ == QLatin1String("none"))
            filled_ = false;
        return;
    }

    const QString m = marker_.asString();
    // The path and the math text both stay empty here, which is what is_none() tests. A math
    // marker leaves the path empty too, but its stored text keeps is_none() false.
    if (m == QLatin1String("None") || m == QLatin1String("none") || m == QLatin1String(" ") || m.isEmpty()) {
        filled_ = false;
        return;
    }
    if (m.size() >= 2 && is_math_text(m)) {
        mathtext_ = m;
        filled_ = true;
        return;
    }
    const double s = 0.5;
    if (m == QLatin1String(".") || m == QLatin1String("o")) {
        const double r = m == QLatin1String(".") ? 0.25 : 0.5;
        const Path c = Path::unit_circle().transformed(Affine2D().scale(r));
        if (halfFill) {
            // Half circles: the arc on the fill side closed by the diameter.
            double a0 = 0;
            if (fillstyle_ == QLatin1String("top")) a0 = 0;
            else if (fillstyle_ == QLatin1String("bottom")) a0 = 180;
            else if (fillstyle_ == QLatin1String("left")) a0 = 90;
            else a0 = 270;
            // Closing back to the arc's first point adds the diameter as a straight edge. For
            // "top" the face half spans 0 to 180 degrees and the other half 180 to 360.
            auto halfc = [&](double a) {
                Path arc = Path::arc(a, a + 180).transformed(Affine2D().scale(r));
                std::vector<Point> v = arc.vertices();
                std::vector<uint8_t> cc = arc.codes();
                v.push_back(v.front());
                cc.push_back(Path::CLOSEPOLY);
                return Path(std::move(v), std::move(cc));
            };
            path_ = halfc(a0);
            alt_path_ = halfc(a0 + 180);
        } else {
            path_ = c;
        }
    } else if (m == QLatin1String(",")) {
        pixel_ = true;
        path_ = Path::unit_rectangle().transformed(Affine2D().translate(-0.49999, -0.49999));
    } else if (m == QLatin1String("^") || m == QLatin1String("v") || m == QLatin1String("<") || m == QLatin1String(">")) {
        double rot = 0;
        if (m == QLatin1String("v")) rot = 180;
        else if (m == QLatin1String("<")) rot = 90;
        else if (m == QLatin1String(">")) rot = 270;
        join_ = Qt::MiterJoin;
        const Affine2D t = Affine2D().scale(s).rotate_deg(rot);
        const Path tri = closedPoly({{0, 1}, {-1, -1}, {1, -1}}).transformed(t);
        if (halfFill) {
            // The triangle's own halves: apex part and base band, or left and right.
            // Fill sides are relative to the figure, so undo the rotation to pick.
            const Path up = closedPoly({{0, 1}, {-3.0 / 5, -1.0 / 5}, {3.0 / 5, -1.0 / 5}});
            // Both pieces share the cut at y = -0.2, where the triangle's sides are (1 + 0.2) / 2
            // = 0.6 from its axis.
            const Path down = closedPoly({{-3.0 / 5, -1.0 / 5}, {3.0 / 5, -1.0 / 5}, {1, -1}, {-1, -1}});
            const Path left = closedPoly({{0, 1}, {0, -1}, {-1, -1}});
            const Path right = closedPoly({{0, 1}, {0, -1}, {1, -1}});
            // In the unrotated frame the fill side is rotated back.
            static const QStringList order = {"top", "left", "bottom", "right"};   // counter-clockwise
            // A turn of 90 degrees moves the marker's own sides one place along the list. For "<"
            // (one step) and "top", idx is 0 and (0 - 1 + 8) % 4 is 3, so local is "right": the
            // unrotated right half ends up on top. Adding 8 keeps the remainder from going
            // negative.
            int idx = int(order.indexOf(fillstyle_));
            const int steps = int(rot / 90);
            const QString local = order[(idx - steps + 8) % 4];
            Path a, b;
            if (local == QLatin1String("top")) { a = up; b = down; }
            else if (local == QLatin1String("bottom")) { a = down; b = up; }
            else if (local == QLatin1String("left")) { a = left; b = right; }
            else { a = right; b = left; }
            path_ = a.transformed(t);
            alt_path_ = b.transformed(t);
        } else {
            path_ = tri;
        }
    } else if (m == QLatin1String("1") || m == QLatin1String("2") || m == QLatin1String("3") || m == QLatin1String("4")) {
        double rot = 0;
        if (m == QLatin1String("2")) rot = 180;
        else if (m == QLatin1String("3")) rot = 270;
        else if (m == QLatin1String("4")) rot = 90;
        filled_ = false;
        path_ = Path({{0, 0}, {0, -1}, {0, 0}, {0.8, 0.5}, {0, 0}, {-0.8, 0.5}},
                     {Path::MOVETO, Path::LINETO, Path::MOVETO, Path::LINETO, Path::MOVETO, Path::LINETO})
                    .transformed(Affine2D().scale(s).rotate_deg(rot));
        join_ = Qt::MiterJoin;
    } else if (m == QLatin1String("8")) {
        // 22.5 degrees is half the 45 between neighbouring corners, so edges come to lie where the
        // corners were. The 30 degrees of "H" do the same for the hexagon.
        filledShape(Path::unit_regular_polygon(8).transformed(Affine2D().scale(s).rotate_deg(22.5)), Qt::MiterJoin);
    } else if (m == QLatin1String("s")) {
        filledShape(Path::unit_rectangle().transformed(Affine2D().translate(-0.5, -0.5)), Qt::MiterJoin);
    } else if (m == QLatin1String("p")) {
        filledShape(Path::unit_regular_polygon(5).transformed(Affine2D().scale(s)), Qt::MiterJoin);
    } else if (m == QLatin1String("*")) {
        // The star's tips are sharp, and a miter join could draw them out into spikes; the bevel
        // cuts them short.
        filledShape(Path::unit_regular_star(5, 0.381966).transformed(Affine2D().scale(s)), Qt::BevelJoin);
    } else if (m == QLatin1String("h")) {
        filledShape(Path::unit_regular_polygon(6).transformed(Affine2D().scale(s)), Qt::MiterJoin);
    } else if (m == QLatin1String("H")) {
        filledShape(Path::unit_regular_polygon(6).transformed(Affine2D().scale(s).rotate_deg(30)), Qt::MiterJoin);
    } else if (m == QLatin1String("+")) {
        filled_ = false;
        path_ = segments({{-1, 0}, {1, 0}, {0, -1}, {0, 1}}).transformed(Affine2D().scale(s));
    } else if (m == QLatin1String("x")) {
        filled_ = false;
        path_ = segments({{-1, -1}, {1, 1}, {-1, 1}, {1, -1}}).transformed(Affine2D().scale(s));
    } else if (m == QLatin1String("D") || m == QLatin1String("d")) {
        Affine2D t = Affine2D().translate(-0.5, -0.5).rotate_deg(45);
        // The squeeze follows the rotation, so it narrows the finished diamond to 0.6 of its
        // width; applied first, it would turn a rectangle.
        if (m == QLatin1String("d"))
            t.scale(0.6, 1.0);
        filledShape(Path::unit_rectangle().transformed(t), Qt::MiterJoin);
    } else if (m == QLatin1String("|")) {
        filled_ = false;
        path_ = openPath({{0, -1}, {0, 1}}).transformed(Affine2D().scale(s));
    } else if (m == QLatin1String("_")) {
        filled_ = false;
        path_ = openPath({{0, -1}, {0, 1}}).transformed(Affine2D().scale(s).rotate_deg(90));
    } else if (m == QLatin1String("P")) {
        filledShape(closedPoly({{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1},
                                {-3, 1}, {-3, -1}, {-1, -1}}, 1.0 / 6.0),
                    Qt::MiterJoin);
    } else if (m == QLatin1String("X")) {
        filledShape(closedPoly({{-1, -2}, {0, -1}, {1, -2}, {2, -1}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {-1, 2},
                                {-2, 1}, {-1, 0}, {-2, -1}}, 1.0 / 4.0),
                    Qt::MiterJoin);
    } else {
        throw ValueError(QStringLiteral("Unrecognized marker style '%1'").arg(m));
    }
    // Shapes that get this far keep their outline under "none" and just report themselves as
    // unfilled.
    if (fillstyle_ == QLatin1String("none"))
        filled_ = false;
}

} // namespace velmora::plot
