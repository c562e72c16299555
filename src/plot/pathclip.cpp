#include "plot/pathclip.h"

#include <algorithm>
#include <cmath>

namespace velmora::plot {

namespace {

// Where the line through p and q, whose ends lie on either side of the line v = c
// (v the x of points where alongX, else their y), crosses it. Worked out from the end
// nearer to it, so that an end far away costs no precision near the rectangle;
// halves keep the differences of the largest doubles finite.
QPointF crossing(const QPointF &p, const QPointF &q, double c, bool alongX)
{
    const double pa = alongX ? p.x() : p.y(), qa = alongX ? q.x() : q.y();
    const double pb = alongX ? p.y() : p.x(), qb = alongX ? q.y() : q.x();
    const bool fromP = std::fabs(pa * 0.5 - c * 0.5) <= std::fabs(qa * 0.5 - c * 0.5);
    const double na = fromP ? pa : qa, fa = fromP ? qa : pa;
    const double nb = fromP ? pb : qb, fb = fromP ? qb : pb;
    const double span = fa * 0.5 - na * 0.5;
    const double t = span != 0 ? (c * 0.5 - na * 0.5) / span : 0.0;
    const double half = fb * 0.5 - nb * 0.5;
    const double b = (nb + t * half) + t * half;
    return alongX ? QPointF(c, b) : QPointF(b, c);
}

// One edge of the rectangle: the side of it kept.
struct Side {
    double c;
    bool alongX, keepAbove;
    bool inside(const QPointF &p) const
    {
        const double v = alongX ? p.x() : p.y();
        return keepAbove ? v >= c : v <= c;
    }
};

// The closed polygon in `in` cut to one side, into `out`.
void clipToSide(const std::vector<QPointF> &in, std::vector<QPointF> &out, const Side &side)
{
    out.clear();
    if (in.empty())
        return;
    QPointF prev = in.back();
    bool prevIn = side.inside(prev);
    for (const QPointF &cur : in) {
        const bool curIn = side.inside(cur);
        if (curIn != prevIn)
            out.push_back(crossing(prev, cur, side.c, side.alongX));
        if (curIn)
            out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
}

enum : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int outcode(const QPointF &p, const QRectF &r)
{
    int code = 0;
    if (p.x() < r.left())
        code |= kLeft;
    else if (p.x() > r.right())
        code |= kRight;
    if (p.y() < r.top())
        code |= kTop;
    else if (p.y() > r.bottom())
        code |= kBottom;
    return code;
}

// The segment a-b cut to the rectangle (Cohen-Sutherland); false where nothing of it
// is inside. movedA, movedB: which ends were moved onto the rectangle's edge.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r, bool &movedA, bool &movedB)
{
    int ca = outcode(a, r), cb = outcode(b, r);
    movedA = ca != 0;
    movedB = cb != 0;
    // Each step puts one end exactly on an edge; rounding may leave it a hair past
    // another, so a few steps more end it on the rectangle.
    for (int step = 0; step < 12; ++step) {
        if (!(ca | cb))
            return true;
        if (ca & cb)
            return false;
        const bool moveA = ca != 0;
        QPointF &p = moveA ? a : b;
        const QPointF &other = moveA ? b : a;
        const int code = moveA ? ca : cb;
        if (code & kLeft)
            p = crossing(p, other, r.left(), true);
        else if (code & kRight)
            p = crossing(p, other, r.right(), true);
        else if (code & kTop)
            p = crossing(p, other, r.top(), false);
        else
            p = crossing(p, other, r.bottom(), false);
        (moveA ? ca : cb) = outcode(p, r);
    }
    const auto clamp = [&](QPointF &p) {
        p = QPointF(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
    };
    clamp(a);
    clamp(b);
    return true;
}

// The midpoint, without overflow for points near the largest doubles.
QPointF mid(const QPointF &a, const QPointF &b)
{
    return {a.x() * 0.5 + b.x() * 0.5, a.y() * 0.5 + b.y() * 0.5};
}

// Whether the inner control points of a cubic lie within a quarter of a pixel of the
// line through its ends.
bool flat(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3)
{
    const double dx = p3.x() - p0.x(), dy = p3.y() - p0.y();
    const double len = std::hypot(dx, dy);
    const auto off = [&](const QPointF &q) {
        if (len == 0)
            return std::hypot(q.x() - p0.x(), q.y() - p0.y());
        return std::fabs(dx * (q.y() - p0.y()) - dy * (q.x() - p0.x())) / len;
    };
    const double d = std::max(off(p1), off(p2));
    return std::isfinite(d) && d <= 0.25;
}

// The cubic from p0 (already in out) to p3 as straight pieces: finely where its
// control points reach into `keep`, as one chord where they all lie outside it (the
// chord lies within them, so outside too). A curve of 1e9 pixels through the view
// costs a few dozen pieces.
void flattenCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3, const QRectF &keep,
                  std::vector<QPointF> &out, int depth)
{
    const double left = std::min({p0.x(), p1.x(), p2.x(), p3.x()}), right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    const double top = std::min({p0.y(), p1.y(), p2.y(), p3.y()}), bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    const bool meets = left <= keep.right() && right >= keep.left() && top <= keep.bottom() && bottom >= keep.top();
    if (!meets || depth >= 60 || flat(p0, p1, p2, p3)) {
        out.push_back(p3);
        return;
    }
    const QPointF a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const QPointF d = mid(a, b), e = mid(b, c), m = mid(d, e);
    flattenCubic(p0, a, d, m, keep, out, depth + 1);
    flattenCubic(m, e, c, p3, keep, out, depth + 1);
}

// The sub-paths of a path as polylines, its curves flattened finely near `keep`.
std::vector<std::vector<QPointF>> subpaths(const QPainterPath &path, const QRectF &keep)
{
    std::vector<std::vector<QPointF>> out;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement || out.empty()) {
            out.emplace_back();
            out.back().push_back(QPointF(e.x, e.y));
            if (e.type == QPainterPath::MoveToElement)
                continue;
        }
        if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            flattenCubic(out.back().back(), QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(end.x, end.y), keep, out.back(), 0);
            i += 2;
        } else {
            out.back().push_back(QPointF(e.x, e.y));
        }
    }
    return out;
}

} // namespace

bool boxes_meet(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool box_within(const QRectF &box, const QRectF &rect)
{
    return box.left() >= rect.left() && box.right() <= rect.right() && box.top() >= rect.top() &&
           box.bottom() <= rect.bottom();
}

void clip_polygon(const QPointF *corners, int n, const QRectF &rect, std::vector<QPointF> &out)
{
    out.clear();
    if (n < 3)
        return;
    std::vector<QPointF> a(corners, corners + n), b;
    b.reserve(size_t(n) + 8);
    const Side sides[] = {{rect.left(), true, true},
                          {rect.right(), true, false},
                          {rect.top(), false, true},
                          {rect.bottom(), false, false}};
    for (const Side &s : sides) {
        clipToSide(a, b, s);
        a.swap(b);
        if (a.empty())
            return;
    }
    out.reserve(a.size());
    for (const QPointF &p : a)
        if (out.empty() || p != out.back())
            out.push_back(p);
    while (out.size() > 1 && out.back() == out.front())
        out.pop_back();
    if (out.size() < 3)
        out.clear();
}

void clip_polyline(const QPointF *points, int n, const QRectF &rect, bool closed, std::vector<QPointF> &out,
                   std::vector<int> &starts)
{
    if (n < 2)
        return;
    const size_t firstOut = out.size(), firstStart = starts.size();
    const int segments = closed ? n : n - 1;
    bool open = false;             // the last piece ends on the last segment's end
    bool firstWhole = false;       // the first piece starts on the first point
    for (int k = 0; k < segments; ++k) {
        QPointF a = points[k], b = points[(k + 1) % n];
        bool movedA = false, movedB = false;
        if (!clipSegment(a, b, rect, movedA, movedB)) {
            open = false;
            continue;
        }
        if (!open || movedA) {
            if (k == 0 && !movedA)
                firstWhole = true;
            starts.push_back(int(out.size()));
            out.push_back(a);
        }
        out.push_back(b);
        open = !movedB;
    }
    // A closed line cut somewhere: the piece that ends on its first point goes on
    // into the piece that starts there.
    const size_t pieces = starts.size() - firstStart;
    if (closed && open && firstWhole && pieces > 1) {
        const size_t lastStart = size_t(starts.back());
        const size_t firstEnd = size_t(starts[firstStart + 1]);
        std::vector<QPointF> joined(out.begin() + qsizetype(lastStart), out.end());
        joined.insert(joined.end(), out.begin() + qsizetype(firstOut) + 1, out.begin() + qsizetype(firstEnd));
        std::vector<QPointF> middle(out.begin() + qsizetype(firstEnd), out.begin() + qsizetype(lastStart));
        std::vector<int> middleStarts(starts.begin() + qsizetype(firstStart) + 1, starts.end() - 1);
        out.resize(firstOut);
        starts.resize(firstStart);
        starts.push_back(int(out.size()));
        out.insert(out.end(), joined.begin(), joined.end());
        const int shift = int(out.size()) - int(firstEnd);
        for (int s : middleStarts)
            starts.push_back(s + shift);
        out.insert(out.end(), middle.begin(), middle.end());
    }
}

QPainterPath clip_path_for_fill(const QPainterPath &path, const QRectF &rect)
{
    QPainterPath cut;
    cut.setFillRule(path.fillRule());
    std::vector<QPointF> poly;
    for (const std::vector<QPointF> &sub : subpaths(path, rect)) {
        clip_polygon(sub.data(), int(sub.size()), rect, poly);
        if (poly.empty())
            continue;
        cut.moveTo(poly[0]);
        for (size_t i = 1; i < poly.size(); ++i)
            cut.lineTo(poly[i]);
        cut.closeSubpath();
    }
    return cut;
}

QPainterPath clip_path_for_stroke(const QPainterPath &path, const QRectF &rect)
{
    QPainterPath cut;
    std::vector<QPointF> pts;
    std::vector<int> starts;
    for (const std::vector<QPointF> &sub : subpaths(path, rect)) {
        const bool closed = sub.size() > 2 && sub.front() == sub.back();
        clip_polyline(sub.data(), int(sub.size()) - (closed ? 1 : 0), rect, closed, pts, starts);
    }
    for (size_t s = 0; s < starts.size(); ++s) {
        const size_t b = size_t(starts[s]), e = s + 1 < starts.size() ? size_t(starts[s + 1]) : pts.size();
        cut.moveTo(pts[b]);
        for (size_t i = b + 1; i < e; ++i)
            cut.lineTo(pts[i]);
    }
    return cut;
}

} // namespace velmora::plot
