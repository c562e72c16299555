#include "plot/render.h"

#include "plot/pathclip.h"
#include "plot/psdevice.h"
#include "plot/svgdevice.h"
#include "plot/transforms.h"

#include <QPaintDevice>
#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <climits>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::plot {

QPaintDevice *measuring_device()
{
    // 72 dpi: a point is a pixel. One image shared by every thread (read only).
    static QImage *img = [] {
        auto *i = new QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
        i->setDotsPerMeterX(2835);
        i->setDotsPerMeterY(2835);
        return i;
    }();
    return img;
}

Renderer::Renderer(QPainter &painter, double width, double height, double dpi, OutputKind kind)
    : p_(painter), width_(width), height_(height), dpi_(dpi), kind_(kind)
{
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The device's pixels mapped back through the painter's transform (a tight output
    // shifts the figure); the figure's own rectangle where that cannot be known.
    deviceView_ = QRectF(0, 0, width_, height_);
    if (QPaintDevice *dev = p_.device(); dev && dev->width() > 0 && dev->height() > 0) {
        bool invertible = false;
        const QTransform back = p_.combinedTransform().inverted(&invertible);
        if (invertible)
            deviceView_ = back.mapRect(QRectF(0, 0, dev->width(), dev->height()));
    }
}

bool Renderer::visible_rect(const GraphicsContext &gc, QRectF &rect) const
{
    double left = deviceView_.left(), right = deviceView_.right();
    double top = deviceView_.top(), bottom = deviceView_.bottom();
    if (gc.clip_rect) {
        const Bbox &b = *gc.clip_rect;
        left = std::max(left, b.xmin());
        right = std::min(right, b.xmax());
        top = std::max(top, height_ - b.ymax());
        bottom = std::min(bottom, height_ - b.ymin());
    }
    if (!(left <= right && top <= bottom))
        return false;
    rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    return true;
}

double Renderer::stroke_margin(const QPen &pen)
{
    if (pen.style() == Qt::NoPen)
        return 2;
    return 4 * std::max(1.0, pen.widthF()) + 2;
}

Renderer::~Renderer() = default;

QPen Renderer::make_pen(const GraphicsContext &gc) const
{
    const double w = points_to_pixels(gc.linewidth);
    if (!(w > 0) || gc.color.alpha() == 0)
        return QPen(Qt::NoPen);
    QPen pen(gc.color);
    pen.setWidthF(w);
    pen.setCapStyle(gc.capstyle);
    pen.setJoinStyle(gc.joinstyle);
    pen.setMiterLimit(4.0);
    if (!gc.dashes.empty()) {
        // Qt's dash lengths are in units of the pen width.
        QList<qreal> pat;
        double total = 0;
        for (double d : gc.dashes) {
            const double v = std::max(points_to_pixels(d) / w, 1e-3);
            pat << v;
            total += v;
        }
        if (pat.size() % 2)
            pat << pat.back();
        if (total > 0) {
            pen.setDashPattern(pat);
            pen.setDashOffset(points_to_pixels(gc.dash_offset) / w);
        }
    }
    return pen;
}

void Renderer::apply_clip(const GraphicsContext &gc)
{
    const bool want = gc.clip_rect.has_value() || gc.clip_path.has_value();
    if (!want) {
        if (clipSet_) {
            p_.setClipping(false);
            clipSet_ = false;
        }
        return;
    }
    if (clipSet_ && !clipHasPath_ && !gc.clip_path && gc.clip_rect && *gc.clip_rect == clipRect_)
        return;
    if (gc.clip_rect) {
        const Bbox &b = *gc.clip_rect;
        p_.setClipRect(QRectF(QPointF(b.xmin(), height_ - b.ymax()), QPointF(b.xmax(), height_ - b.ymin())),
                       Qt::ReplaceClip);
        if (gc.clip_path)
            p_.setClipPath(*gc.clip_path, Qt::IntersectClip);
    } else {
        p_.setClipPath(*gc.clip_path, Qt::ReplaceClip);
    }
    clipSet_ = true;
    clipHasPath_ = gc.clip_path.has_value();
    clipRect_ = gc.clip_rect ? *gc.clip_rect : Bbox();
}

namespace {

// Pixel snapping of rectilinear paths (raster output), as Agg's snapping does:
// vertices go to pixel corners, or pixel centres for odd stroke widths, so that
// bars tile without seams and thin axis-parallel lines stay crisp.
bool snapRectilinear(QPainterPath &p, double strokePx)
{
    const int n = p.elementCount();
    if (n < 2 || n > 4096)
        return false;
    QPointF prev;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement)
            return false;
        if (e.type == QPainterPath::LineToElement) {
            if (std::fabs(e.x - prev.x()) > 1e-4 && std::fabs(e.y - prev.y()) > 1e-4)
                return false;
        }
        prev = QPointF(e.x, e.y);
    }
    const double sv = (int(std::lround(strokePx)) % 2) ? 0.5 : 0.0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        p.setElementPositionAt(i, std::floor(e.x + 0.5) + sv, std::floor(e.y + 0.5) + sv);
    }
    return true;
}

// The machine's processors, asked of the system once: the library reads a file of
// the system for each ask, and a figure of many short lines (the contour lines of a
// noisy grid, 10^5 of them) asked at every line.
unsigned processorCount()
{
    static const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    return n;
}

// floor() as an int, without the library call.
inline int floorInt(double v)
{
    const int i = int(v);
    return v < double(i) ? i - 1 : i;
}

} // namespace

void Renderer::draw_path(const QPainterPath &qpathIn, const GraphicsContext &gc, const QColor *fill)
{
    QPainterPath snapped;
    const QPainterPath *use = &qpathIn;
    if (kind_ == OutputKind::Raster && gc.snap) {
        snapped = qpathIn;
        if (snapRectilinear(snapped, points_to_pixels(gc.linewidth)))
            use = &snapped;
    }
    const QPainterPath &qpath = *use;
    apply_clip(gc);
    p_.setRenderHint(QPainter::Antialiasing, gc.antialiased);
    const bool doFill = fill && fill->alpha() > 0;
    const QPen pen = make_pen(gc);
    // A path reaching far beyond what can be seen (a view zoomed far into it) is cut
    // to the view first: Qt's rasterizer would walk all the rows it spans.
    QRectF seen;
    const bool visible = visible_rect(gc, seen);
    if (!visible || !box_within(qpath.controlPointRect(), seen.adjusted(-kClipReach, -kClipReach, kClipReach, kClipReach))) {
        if (!visible)
            return;
        const double m = stroke_margin(pen);
        const QRectF cut = seen.adjusted(-m, -m, m, m);
        const QPainterPath area = doFill || !gc.hatch.isEmpty() ? clip_path_for_fill(qpath, cut) : QPainterPath();
        if (doFill && !area.isEmpty()) {
            p_.setPen(Qt::NoPen);
            p_.setBrush(*fill);
            p_.drawPath(area);
        }
        if (!gc.hatch.isEmpty() && !area.isEmpty())
            hatch_path(area, gc);
        if (pen.style() != Qt::NoPen) {
            const QPainterPath line = clip_path_for_stroke(qpath, cut);
            if (!line.isEmpty()) {
                p_.setPen(pen);
                p_.setBrush(Qt::NoBrush);
                p_.drawPath(line);
            }
        }
        return;
    }
    if (gc.hatch.isEmpty()) {
        // Qt fills, then strokes: a long outline's fill goes in tiles, and so does its
        // line where it can.
        const bool strokeTiled = pen.style() != Qt::NoPen && can_stroke_in_tiles(qpath, pen);
        const bool tiled = doFill && fill_path_in_tiles(qpath, *fill);
        if (strokeTiled) {
            if (doFill && !tiled) {
                p_.setPen(Qt::NoPen);
                p_.setBrush(*fill);
                p_.drawPath(qpath);
            }
            if (stroke_path_in_tiles(qpath, pen))
                return;
            p_.setPen(pen);
            p_.setBrush(Qt::NoBrush);
            p_.drawPath(qpath);
            return;
        }
        p_.setPen(pen);
        p_.setBrush(doFill && !tiled ? QBrush(*fill) : QBrush(Qt::NoBrush));
        if (!tiled || pen.style() != Qt::NoPen)
            p_.drawPath(qpath);
        return;
    }
    if (doFill) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(*fill);
        p_.drawPath(qpath);
    }
    hatch_path(qpath, gc);
    if (pen.style() != Qt::NoPen) {
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(qpath);
    }
}

void Renderer::hatch_path(const QPainterPath &qpath, const GraphicsContext &gc)
{
    const QString &h = gc.hatch;
    const int density = 6;
    auto count = [&](QStringView chars) {
        int n = 0;
        for (QChar c : h)
            if (chars.contains(c))
                ++n;
        return n;
    };
    const QRectF br = qpath.boundingRect();
    if (br.isEmpty() && br.width() <= 0 && br.height() <= 0)
        return;
    // The hatch cell is one inch, anchored at the display origin.
    const double cell = dpi_;
    const double dx0 = br.left(), dx1 = br.right();
    const double dy0 = height_ - br.bottom(), dy1 = height_ - br.top();   // display y range
    const int i0 = int(std::floor(dx0 / cell)) - 1, i1 = int(std::ceil(dx1 / cell)) + 1;
    const int j0 = int(std::floor(dy0 / cell)) - 1, j1 = int(std::ceil(dy1 / cell)) + 1;

    QPainterPath lines;
    const int nh = count(u"-+") * density;
    const int nv = count(u"|+") * density;
    const int nne = count(u"/xX") * density;
    const int nse = count(u"\\xX") * density;
    auto seg = [&](double x0, double y0, double x1, double y1) {
        lines.moveTo(x0, height_ - y0);
        lines.lineTo(x1, height_ - y1);
    };
    if (nh > 0)
        for (int j = j0; j <= j1; ++j)
            for (int k = 0; k < nh; ++k) {
                const double y = (j + double(k) / nh) * cell;
                seg(i0 * cell, y, (i1 + 1) * cell, y);
            }
    if (nv > 0)
        for (int i = i0; i <= i1; ++i)
            for (int k = 0; k < nv; ++k) {
                const double x = (i + double(k) / nv) * cell;
                seg(x, j0 * cell, x, (j1 + 1) * cell);
            }
    // Diagonals: y - x = c (north-east) and y + x = c (south-east), spaced 2/n cells
    // along the intercept, as in one cell of matplotlib's pattern.
    if (nne > 0) {
        const double step = 2.0 * cell / nne;
        const double cmin = j0 * cell - (i1 + 1) * cell, cmax = (j1 + 1) * cell - i0 * cell;
        for (double c = std::floor(cmin / step) * step; c <= cmax; c += step)
            seg(i0 * cell, i0 * cell + c, (i1 + 1) * cell, (i1 + 1) * cell + c);
    }
    if (nse > 0) {
        const double step = 2.0 * cell / nse;
        const double cmin = j0 * cell + i0 * cell, cmax = (j1 + 1) * cell + (i1 + 1) * cell;
        for (double c = std::floor(cmin / step) * step; c <= cmax; c += step)
            seg(i0 * cell, c - i0 * cell, (i1 + 1) * cell, c - (i1 + 1) * cell);
    }

    // Shapes: rings, filled dots, stars on staggered rows.
    QPainterPath rings, filled;
    struct ShapeKind { QChar ch; double size; bool fill; bool star; };
    const ShapeKind kinds[] = {{u'o', 0.2, false, false}, {u'O', 0.35, false, false},
                               {u'.', 0.1, true, false}, {u'*', 1.0 / 3.0, true, true}};
    for (const ShapeKind &k : kinds) {
        const int rows = count(QStringView(&k.ch, 1)) * density;
        if (rows <= 0)
            continue;
        const double offset = 1.0 / rows;
        const double r = offset * k.size * cell;
        const Path star = Path::unit_regular_star(5, 0.381966);
        for (int ci = i0; ci <= i1; ++ci)
            for (int cj = j0; cj <= j1; ++cj)
                for (int row = 0; row <= rows; ++row) {
                    const bool even = row % 2 == 0;
                    const int ncols = even ? rows + 1 : rows;
                    for (int col = 0; col < ncols; ++col) {
                        const double cx = even ? (ncols > 1 ? double(col) / (ncols - 1) : 0.0)
                                               : offset / 2 + (ncols > 1 ? col * (1 - offset) / (ncols - 1) : 0.0);
                        const double px = (ci + cx) * cell, py = (cj + row * offset) * cell;
                        const QPointF q(px, height_ - py);
                        if (!br.adjusted(-r, -r, r, r).contains(q))
                            continue;
                        if (k.star) {
                            filled.addPath(star.to_qpath(Affine2D().scale(r).translate(px, py), height_));
                        } else if (k.fill) {
                            filled.addEllipse(q, r, r);
                        } else {
                            rings.addEllipse(q, r, r);
                            rings.addEllipse(q, 0.9 * r, 0.9 * r);
                        }
                    }
                }
    }

    p_.save();
    p_.setClipPath(qpath, Qt::IntersectClip);
    GraphicsContext hg;
    hg.linewidth = gc.hatch_linewidth;
    hg.color = gc.hatch_color;
    hg.capstyle = Qt::FlatCap;
    hg.joinstyle = Qt::MiterJoin;
    const QPen pen = make_pen(hg);
    p_.setBrush(Qt::NoBrush);
    if (!lines.isEmpty()) {
        p_.setPen(pen);
        p_.drawPath(lines);
    }
    if (!rings.isEmpty()) {
        rings.setFillRule(Qt::OddEvenFill);
        p_.setPen(pen);
        p_.setBrush(gc.hatch_color);
        p_.drawPath(rings);
    }
    if (!filled.isEmpty()) {
        p_.setPen(pen);
        p_.setBrush(gc.hatch_color);
        p_.drawPath(filled);
    }
    p_.restore();
}

PolylineSimplifier::PolylineSimplifier(double threshold, double flip_height, const Bbox *cull,
                                       std::vector<QPointF> &out, std::vector<int> &starts)
    : out_(out), starts_(starts), thr2_(threshold * threshold), simplify_(threshold > 0), H_(flip_height),
      cullOn_(cull != nullptr), cull_(cull ? *cull : Bbox())
{
    out_.clear();
    starts_.clear();
}

void PolylineSimplifier::flush()
{
    if (!haveDir_)
        return;
    if (backMax_ > 0.0) {
        if (lastFwd_) {
            put(nextbx_, nextby_);
            put(nextx_, nexty_);
        } else {
            put(nextx_, nexty_);
            put(nextbx_, nextby_);
        }
    } else {
        put(nextx_, nexty_);
    }
    if (!lastFwd_ && !lastBack_)
        put(lastx_, lasty_);
    haveDir_ = false;
}

void PolylineSimplifier::startSub(double x, double y)
{
    flush();
    starts_.push_back(int(out_.size()));
    put(x, y);
    haveStart_ = true;
    haveDir_ = false;
    lastx_ = x;
    lasty_ = y;
}

void PolylineSimplifier::feed(const double *xs, const double *ys, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            flush();
            haveStart_ = false;
            px_ = py_ = kNaN;
            continue;
        }
        if (cullOn_ && std::isfinite(px_)) {
            // A segment wholly on the outer side of the box is invisible: break there.
            if ((px_ < cull_.x0 && x < cull_.x0) || (px_ > cull_.x1 && x > cull_.x1) || (py_ < cull_.y0 && y < cull_.y0)
                || (py_ > cull_.y1 && y > cull_.y1)) {
                flush();
                haveStart_ = false;
                px_ = x;
                py_ = y;
                continue;
            }
        }
        if (!haveStart_) {
            if (cullOn_ && std::isfinite(px_))
                startSub(px_, py_);
            else {
                startSub(x, y);
                px_ = x;
                py_ = y;
                continue;
            }
        }
        px_ = x;
        py_ = y;
        if (!simplify_) {
            put(x, y);
            lastx_ = x;
            lasty_ = y;
            continue;
        }
        if (!haveDir_) {
            origdx_ = x - lastx_;
            origdy_ = y - lasty_;
            origdNorm2_ = origdx_ * origdx_ + origdy_ * origdy_;
            if (origdNorm2_ == 0.0)
                continue;
            fwdMax_ = origdNorm2_;
            backMax_ = 0.0;
            lastFwd_ = true;
            lastBack_ = false;
            startx_ = lastx_;
            starty_ = lasty_;
            nextx_ = lastx_ = x;
            nexty_ = lasty_ = y;
            haveDir_ = true;
            continue;
        }
        const double totdx = x - startx_, totdy = y - starty_;
        const double totdot = origdx_ * totdx + origdy_ * totdy;
        const double paradx = totdot * origdx_ / origdNorm2_, parady = totdot * origdy_ / origdNorm2_;
        const double perpdx = totdx - paradx, perpdy = totdy - parady;
        const double perp2 = perpdx * perpdx + perpdy * perpdy;
        if (perp2 < thr2_) {
            const double para2 = paradx * paradx + parady * parady;
            lastFwd_ = false;
            lastBack_ = false;
            if (totdot > 0.0) {
                if (para2 > fwdMax_) {
                    lastFwd_ = true;
                    fwdMax_ = para2;
                    nextx_ = x;
                    nexty_ = y;
                }
            } else if (para2 > backMax_) {
                lastBack_ = true;
                backMax_ = para2;
                nextbx_ = x;
                nextby_ = y;
            }
            lastx_ = x;
            lasty_ = y;
            continue;
        }
        // Direction changed: emit the run and start a new one from the last point.
        flush();
        origdx_ = x - lastx_;
        origdy_ = y - lasty_;
        origdNorm2_ = origdx_ * origdx_ + origdy_ * origdy_;
        fwdMax_ = origdNorm2_;
        lastFwd_ = true;
        startx_ = lastx_;
        starty_ = lasty_;
        lastx_ = nextx_ = x;
        lasty_ = nexty_ = y;
        backMax_ = 0.0;
        lastBack_ = false;
        haveDir_ = origdNorm2_ > 0.0;
    }
}

void PolylineSimplifier::finish()
{
    flush();
}

void simplify_polyline(const double *xs, const double *ys, size_t n, double threshold, std::vector<QPointF> &out,
                       std::vector<int> &starts, double H, const Bbox *cull)
{
    PolylineSimplifier s(threshold, H, cull, out, starts);
    s.feed(xs, ys, n);
    s.finish();
}

void Renderer::draw_polyline(const double *x, const double *y, size_t n, const GraphicsContext &gc)
{
    draw_polyline(x, y, n, nullptr, gc);
}

void Renderer::draw_polyline(const double *x, const double *y, size_t n, const Transform *t, const GraphicsContext &gc)
{
    if (n < 2)
        return;
    const QPen pen = make_pen(gc);
    if (pen.style() == Qt::NoPen)
        return;
    apply_clip(gc);
    p_.setRenderHint(QPainter::Antialiasing, gc.antialiased);
    std::vector<QPointF> pts;
    std::vector<int> starts;
    const double lw = points_to_pixels(gc.linewidth);
    Bbox cull = gc.clip_rect ? gc.clip_rect->padded(lw + 2) : Bbox{-lw - 2, -lw - 2, width_ + lw + 2, height_ + lw + 2};
    cull = {cull.xmin(), cull.ymin(), cull.xmax(), cull.ymax()};
    // Dashed lines keep every vertex so that the dash pattern runs on.
    const double thr = (n > 64 && gc.dashes.empty()) ? simplify_ : 0.0;
    // Through the transform in blocks (no display copy of a long line), then the
    // simplification. Very long lines under an affine transform go in fixed
    // chunks (sharing their end points) on several threads; the chunking does not
    // depend on the machine, so neither does the result.
    constexpr size_t kBlock = 4096;
    constexpr size_t kChunk = size_t(1) << 17;
    const unsigned hw = processorCount();
    const bool affine = !t || t->is_affine();
    const Affine2D m = t && affine ? t->affine() : Affine2D();
    auto run = [&](size_t b, size_t e, std::vector<QPointF> &out, std::vector<int> &st) {
        PolylineSimplifier simp(thr, height_, &cull, out, st);
        double bx[kBlock], by[kBlock];
        for (size_t off = b; off < e; off += kBlock) {
            const size_t len = std::min(kBlock, e - off);
            const double *cx = x + off, *cy = y + off;
            if (t && affine) {
                for (size_t i = 0; i < len; ++i) {
                    bx[i] = m.a * cx[i] + m.c * cy[i] + m.e;
                    by[i] = m.b * cx[i] + m.d * cy[i] + m.f;
                }
                cx = bx;
                cy = by;
            } else if (t) {
                std::copy(cx, cx + len, bx);
                std::copy(cy, cy + len, by);
                t->transform_many(bx, by, len);
                cx = bx;
                cy = by;
            }
            simp.feed(cx, cy, len);
        }
        simp.finish();
    };
    if (affine && hw > 1 && n >= 2 * kChunk) {
        const size_t chunks = (n - 1 + kChunk - 1) / kChunk;
        std::vector<std::vector<QPointF>> parts(chunks);
        std::vector<std::vector<int>> partStarts(chunks);
        std::atomic<size_t> next{0};
        auto worker = [&]() {
            for (size_t c; (c = next.fetch_add(1)) < chunks;)
                run(c * kChunk, std::min(n, (c + 1) * kChunk + 1), parts[c], partStarts[c]);
        };
        std::vector<std::thread> threads;
        for (unsigned i = 1; i < std::min<unsigned>(hw, 4u); ++i)
            threads.emplace_back(worker);
        worker();
        for (std::thread &th : threads)
            th.join();
        pts.clear();
        starts.clear();
        for (size_t c = 0; c < chunks; ++c) {
            const std::vector<QPointF> &pp = parts[c];
            const std::vector<int> &ps = partStarts[c];
            if (pp.empty())
                continue;
            // A chunk that begins where the previous one ended carries its sub-path on.
            const bool carry = !pts.empty() && !ps.empty() && ps[0] == 0 && pp[0] == pts.back();
            const int offset = int(pts.size()) - (carry ? 1 : 0);
            pts.insert(pts.end(), pp.begin() + (carry ? 1 : 0), pp.end());
            for (size_t k = carry ? 1 : 0; k < ps.size(); ++k)
                starts.push_back(ps[k] + offset);
        }
    } else {
        run(0, n, pts, starts);
    }
    if (kind_ == OutputKind::Raster && gc.snap && pts.size() <= 4096) {
        bool rect = true;
        for (size_t s = 0; s < starts.size() && rect; ++s) {
            const size_t b = size_t(starts[s]), e = s + 1 < starts.size() ? size_t(starts[s + 1]) : pts.size();
            for (size_t i = b + 1; i < e; ++i)
                if (std::fabs(pts[i].x() - pts[i - 1].x()) > 1e-4 && std::fabs(pts[i].y() - pts[i - 1].y()) > 1e-4) {
                    rect = false;
                    break;
                }
        }
        if (rect) {
            const double sv = (int(std::lround(lw)) % 2) ? 0.5 : 0.0;
            for (QPointF &q : pts)
                q = QPointF(std::floor(q.x() + 0.5) + sv, std::floor(q.y() + 0.5) + sv);
        }
    }
    // A line reaching far beyond what can be seen is cut to it (with the pen's
    // margin) before Qt strokes it, as a path is in draw_path. A dashed one starts its
    // dashes afresh where it comes back into view, as Agg's do where matplotlib cuts
    // lines at the figure's edge.
    QRectF seen;
    if (!visible_rect(gc, seen))
        return;
    const QRectF reach = seen.adjusted(-kClipReach, -kClipReach, kClipReach, kClipReach);
    if (std::any_of(pts.begin(), pts.end(), [&](const QPointF &q) { return !reach.contains(q); })) {
        const double mg = stroke_margin(pen);
        const QRectF cut = seen.adjusted(-mg, -mg, mg, mg);
        std::vector<QPointF> cutPts;
        std::vector<int> cutStarts;
        for (size_t s = 0; s < starts.size(); ++s) {
            const int b = starts[s];
            const int e = s + 1 < starts.size() ? starts[s + 1] : int(pts.size());
            if (e - b == 1) {
                if (cut.contains(pts[size_t(b)])) {
                    cutStarts.push_back(int(cutPts.size()));
                    cutPts.push_back(pts[size_t(b)]);
                }
                continue;
            }
            clip_polyline(pts.data() + b, e - b, cut, false, cutPts, cutStarts);
        }
        pts.swap(cutPts);
        starts.swap(cutStarts);
    }
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    // Qt strokes one long polyline as one polygon, whose cost grows with the
    // square of its length: long solid lines go in short runs (thin opaque ones as
    // plain segments), where a missing join cannot be seen.
    const bool solid = gc.dashes.empty();
    const bool opaque = gc.color.alpha() == 255;
    const bool raster = kind_ == OutputKind::Raster;
    std::vector<QLineF> segs;
    if (raster && solid && opaque && lw <= 3.0 && pts.size() > 4096) {
        segs.reserve(pts.size());
        for (size_t s = 0; s < starts.size(); ++s) {
            const size_t b = size_t(starts[s]), e = s + 1 < starts.size() ? size_t(starts[s + 1]) : pts.size();
            for (size_t i = b; i + 1 < e; ++i)
                segs.emplace_back(pts[i], pts[i + 1]);
        }
        if (draw_lines_in_strips(segs, pen))
            return;
        segs.clear();
    }
    // Wider long solid lines (a long line copied at 600 dpi) go in the same short runs
    // as below, in strips: each strip draws the runs that reach into it, in their
    // order, so every pixel gets what a single painter gives it.
    if (raster && solid && opaque && lw > 3.0 && pts.size() > 4096) {
        std::vector<StripRun> runs;
        for (size_t s = 0; s < starts.size(); ++s) {
            const int b = starts[s];
            const int e = s + 1 < starts.size() ? starts[s + 1] : int(pts.size());
            const int m = e - b;
            if (m > 64) {
                for (int i = b; i + 1 < e; i += 32)
                    runs.push_back({i, std::min(33, e - i)});
            } else if (m >= 2) {
                runs.push_back({b, m});
            }
        }
        if (draw_runs_in_strips(pts, runs, pen))
            return;
    }
    for (size_t s = 0; s < starts.size(); ++s) {
        const int b = starts[s];
        const int e = s + 1 < starts.size() ? starts[s + 1] : int(pts.size());
        const int m = e - b;
        if (m >= 2) {
            if (raster && solid && opaque && m > 1024 && lw <= 3.0) {
                segs.clear();
                segs.reserve(size_t(m));
                for (int i = b; i + 1 < e; ++i)
                    segs.emplace_back(pts[size_t(i)], pts[size_t(i + 1)]);
                p_.drawLines(segs.data(), int(segs.size()));
            } else if (raster && solid && opaque && m > 64) {
                for (int i = b; i + 1 < e; i += 32)
                    p_.drawPolyline(pts.data() + i, std::min(33, e - i));
            } else {
                p_.drawPolyline(pts.data() + b, m);
            }
        }
        // A point alone between gaps (NaN on both sides) has no segment to stroke:
        // nothing is drawn there, whatever the cap, as in Agg.
    }
}

QImage *Renderer::shifted_image(int &tx, int &ty) const
{
    auto *img = dynamic_cast<QImage *>(p_.device());
    const QTransform wt = p_.worldTransform();
    if (!img || img->format() != QImage::Format_ARGB32_Premultiplied || wt.type() > QTransform::TxTranslate
        || wt.dx() != std::floor(wt.dx()) || wt.dy() != std::floor(wt.dy()))
        return nullptr;
    tx = int(wt.dx());
    ty = int(wt.dy());
    return img;
}

bool Renderer::plain_blend() const
{
    return p_.compositionMode() == QPainter::CompositionMode_SourceOver && p_.opacity() == 1.0;
}

std::optional<QRectF> Renderer::device_clip(int tx, int ty) const
{
    if (!clipSet_)
        return std::nullopt;
    return QRectF(QPointF(clipRect_.xmin(), height_ - clipRect_.ymax()), QPointF(clipRect_.xmax(), height_ - clipRect_.ymin()))
        .translated(tx, ty);
}

void Renderer::paint_in_strips(QImage &img, const QRect &area, int k, int tx, int ty, const QRectF &clip,
                               const std::function<void(QPainter &, double lo, double hi)> &paint) const
{
    constexpr int kMargin = 8;
    std::vector<QImage> bufs(static_cast<size_t>(k));
    std::vector<std::thread> threads;
    threads.reserve(size_t(k));
    const QPainter::RenderHints hints = p_.renderHints();
    for (int i = 0; i < k; ++i) {
        const int x0 = area.left() + area.width() * i / k;
        const int x1 = area.left() + area.width() * (i + 1) / k;   // exclusive
        threads.emplace_back([=, &img, &bufs, &paint]() {
            // A copy a little wider than the strip: the rasteriser treats pixels at
            // an image's edge differently, so the strip's own stay clear of it.
            const int bx0 = std::max(0, x0 - kMargin), bx1 = std::min(img.width(), x1 + kMargin);
            QImage &strip = bufs[size_t(i)];
            strip = img.copy(bx0, 0, bx1 - bx0, img.height());
            QPainter sp(&strip);
            sp.setRenderHints(hints);
            if (!clip.isNull())
                sp.setClipRect(clip.translated(-bx0, 0));
            sp.translate(tx - bx0, ty);
            paint(sp, x0 - tx, x1 - tx);   // the strip in painter coordinates
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < k; ++i) {
        const int x0 = area.left() + area.width() * i / k;
        const int x1 = area.left() + area.width() * (i + 1) / k;
        const int bx0 = std::max(0, x0 - kMargin);
        const QImage &strip = bufs[size_t(i)];
        for (int y = 0; y < img.height(); ++y)
            std::memcpy(img.scanLine(y) + size_t(x0) * 4, strip.constScanLine(y) + size_t(x0 - bx0) * 4, size_t(x1 - x0) * 4);
    }
}

bool Renderer::draw_lines_in_strips(const std::vector<QLineF> &segs, const QPen &pen)
{
    // Long lines on an image: the image cut into vertical strips, each drawn by
    // its own painter on its own thread with the segments that reach into it.
    // A pixel belongs to one strip, and each strip takes the segments in their
    // order, so the result is the one a single painter gives.
    int tx = 0, ty = 0;
    QImage *img = clipHasPath_ ? nullptr : shifted_image(tx, ty);
    if (!img)
        return false;
    const unsigned hw = processorCount();
    const std::optional<QRectF> clip = device_clip(tx, ty);
    QRect area = img->rect();
    if (clip)
        area &= clip->toAlignedRect();
    const int k = int(std::min<unsigned>({hw, 4u, unsigned(std::max(1, area.width() / 64))}));
    if (k < 2 || area.isEmpty())
        return false;
    const double pad = pen.widthF() / 2 + 2;
    constexpr size_t kGroup = 16;
    paint_in_strips(*img, area, k, tx, ty, clip.value_or(QRectF()), [&](QPainter &sp, double x0, double x1) {
        const double lo = x0 - pad, hi = x1 + pad;
        sp.setPen(pen);
        sp.setBrush(Qt::NoBrush);
        // Qt strokes lines in groups of 16 (one outline each): the same groups
        // here, those that reach into the strip.
        for (size_t b = 0; b < segs.size(); b += kGroup) {
            const size_t e = std::min(segs.size(), b + kGroup);
            double gx0 = segs[b].x1(), gx1 = gx0;
            for (size_t j = b; j < e; ++j) {
                gx0 = std::min({gx0, segs[j].x1(), segs[j].x2()});
                gx1 = std::max({gx1, segs[j].x1(), segs[j].x2()});
            }
            if (gx1 >= lo && gx0 <= hi)
                sp.drawLines(segs.data() + b, int(e - b));
        }
    });
    return true;
}

bool Renderer::draw_runs_in_strips(const std::vector<QPointF> &pts, const std::vector<StripRun> &runs, const QPen &pen)
{
    // As draw_lines_in_strips, with runs of a polyline (each one stroke of its own)
    // in place of groups of segments.
    int tx = 0, ty = 0;
    QImage *img = clipHasPath_ ? nullptr : shifted_image(tx, ty);
    if (!img || runs.empty())
        return false;
    const std::optional<QRectF> clip = device_clip(tx, ty);
    QRect area = img->rect();
    if (clip)
        area &= clip->toAlignedRect();
    const int k = int(std::min<unsigned>({processorCount(), 4u, unsigned(std::max(1, area.width() / 64))}));
    if (k < 2 || area.isEmpty())
        return false;
    std::vector<std::pair<double, double>> span(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        double lo = pts[size_t(runs[r].begin)].x(), hi = lo;
        for (int i = runs[r].begin; i < runs[r].begin + runs[r].count; ++i) {
            lo = std::min(lo, pts[size_t(i)].x());
            hi = std::max(hi, pts[size_t(i)].x());
        }
        span[r] = {lo, hi};
    }
    const double pad = stroke_margin(pen);
    paint_in_strips(*img, area, k, tx, ty, clip.value_or(QRectF()), [&](QPainter &sp, double x0, double x1) {
        const double lo = x0 - pad, hi = x1 + pad;
        sp.setPen(pen);
        sp.setBrush(Qt::NoBrush);
        for (size_t r = 0; r < runs.size(); ++r) {
            if (span[r].second < lo || span[r].first > hi)
                continue;
            sp.drawPolyline(pts.data() + runs[r].begin, runs[r].count);
        }
    });
    return true;
}

namespace {

// The corners of the sub-paths of `path` as they act on the pixels of the rectangle
// from (x0, y0) to (x1, y1): of each run of consecutive steps in one half-plane beside
// it (left, right, above or below) only the first step and the last corner are kept.
// The edges between them stay in that half-plane; beside, above or below the
// rectangle they give no pixel inside it anything, and on its left they pass on the
// same cover to each row as the run did (which depends on the heights of its ends
// alone). A step is an edge, or with `curves` a cubic curve, which lies in a
// half-plane when both its control points and its end do (the curve stays within
// their hull). false where the path has curves and `curves` is not set.
bool reducedOutline(const QPainterPath &path, double x0, double y0, double x1, double y1, QPainterPath &out,
                    bool curves = false)
{
    auto side = [&](double x, double y) { return x < x0 ? 1 : x > x1 ? 2 : y < y0 ? 3 : y > y1 ? 4 : 0; };
    const int n = path.elementCount();
    // The number of elements of the step at k (1 for an edge, 3 for a curve), 0 where
    // none can start there.
    auto stepLength = [&](int k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isLineTo())
            return 1;
        if (!curves || !e.isCurveTo() || k + 2 >= n || path.elementAt(k + 1).type != QPainterPath::CurveToDataElement
            || path.elementAt(k + 2).type != QPainterPath::CurveToDataElement)
            return 0;
        return 3;
    };
    auto stepSide = [&](int k, int len) {
        const QPainterPath::Element e = path.elementAt(k);
        const int s = side(e.x, e.y);
        for (int j = 1; j < len && s != 0; ++j) {
            const QPainterPath::Element f = path.elementAt(k + j);
            if (side(f.x, f.y) != s)
                return 0;
        }
        return s;
    };
    int i = 0;
    while (i < n) {
        const QPainterPath::Element start = path.elementAt(i);
        if (!start.isMoveTo())
            return false;
        out.moveTo(start.x, start.y);
        int k = i + 1;
        while (k < n && !path.elementAt(k).isMoveTo()) {
            const int len = stepLength(k);
            if (len == 0)
                return false;
            const QPainterPath::Element e = path.elementAt(k);
            if (len == 1) {
                out.lineTo(e.x, e.y);
            } else {
                const QPainterPath::Element c2 = path.elementAt(k + 1), end = path.elementAt(k + 2);
                out.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            }
            const int s = stepSide(k, len);
            int next = k + len, lastEnd = -1;
            if (s != 0)
                while (next < n && !path.elementAt(next).isMoveTo()) {
                    const int l = stepLength(next);
                    if (l == 0 || stepSide(next, l) != s)
                        break;
                    lastEnd = next + l - 1;
                    next += l;
                }
            if (lastEnd >= 0) {
                const QPainterPath::Element f = path.elementAt(lastEnd);
                out.lineTo(f.x, f.y);
            }
            k = next;
        }
        i = k;
    }
    return true;
}

// The sub-paths of `path` (straight edges only) as far as their line, stroked with a
// pen reaching less than two pixels short of the rectangle's margin, acts on the
// pixels of the rectangle from (x0, y0) to (x1, y1) (the margin already added): of
// each run of consecutive corners in one half-plane beside it only the first and the
// last are kept. Every corner outside the runs keeps its edges on both sides, so its
// stroke and joins are as before; what the stroker makes of a run lies in the run's
// half-plane, between the same two points of the outline as before, and acts on the
// rectangle as the run's own outline did (reducedOutline). false where the path has
// curves.
bool reducedPolyline(const QPainterPath &path, double x0, double y0, double x1, double y1, QPainterPath &out)
{
    auto side = [&](const QPainterPath::Element &e) {
        return e.x < x0 ? 1 : e.x > x1 ? 2 : e.y < y0 ? 3 : e.y > y1 ? 4 : 0;
    };
    const int n = path.elementCount();
    int i = 0;
    while (i < n) {
        if (!path.elementAt(i).isMoveTo())
            return false;
        int end = i + 1;   // the sub-path's elements [i, end)
        while (end < n && path.elementAt(end).isLineTo())
            ++end;
        if (end < n && !path.elementAt(end).isMoveTo())
            return false;
        const QPainterPath::Element first = path.elementAt(i);
        out.moveTo(first.x, first.y);
        int prevSide = side(first);
        for (int k = i + 1; k < end; ++k) {
            const QPainterPath::Element e = path.elementAt(k);
            const int s = side(e);
            // A corner inside a run (its neighbours on the same side) is left out.
            if (s != 0 && s == prevSide && k + 1 < end && side(path.elementAt(k + 1)) == s)
                continue;
            out.lineTo(e.x, e.y);
            prevSide = s;
        }
        i = end;
    }
    return true;
}

} // namespace

bool Renderer::fill_path_in_tiles(const QPainterPath &qpath, const QColor &fill, const QPen *stroke)
{
    // A fill of a long outline on an image (an error band or a violin of 10^6
    // points): Qt's rasteriser keeps a small store of the pixels the edges cross, and
    // an outline crossing more of them in a row than it holds is walked again and
    // again. The image is cut into tiles, each filled by its own painter on a copy a
    // little larger than the tile, with the outline reduced to what acts on the copy
    // (reducedOutline). Each pixel is of one tile, and takes there the coverage and
    // blend the whole fill gives it.
    //
    // With `stroke` the shape filled is the outline Qt's stroker makes of the path's
    // line with that pen (winding rule), as Qt fills it to stroke the line; each
    // column of tiles strokes the path reduced to what acts on it (reducedPolyline)
    // and its tiles take that column's outline.
    constexpr int kMinElements = 20000;
    if (kind_ != OutputKind::Raster || qpath.elementCount() < kMinElements || clipHasPath_ || !plain_blend())
        return false;
    const bool curves = stroke != nullptr;
    const double reach = stroke ? stroke_margin(*stroke) : 0.0;
    int tx = 0, ty = 0;
    QImage *img = shifted_image(tx, ty);
    if (!img)
        return false;
    const std::optional<QRectF> clipped = device_clip(tx, ty);
    const QRectF clip = clipped.value_or(QRectF());   // device pixels
    QRect area = img->rect()
        & qpath.controlPointRect().adjusted(-reach, -reach, reach, reach).translated(tx, ty).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (clipped)
        area &= clip.toAlignedRect();
    if (area.isEmpty())
        return true;
    constexpr int kTile = 64, kMargin = 8;
    std::vector<QRect> tiles;
    for (int y = area.top(); y <= area.bottom(); y += kTile)
        for (int x = area.left(); x <= area.right(); x += kTile)
            tiles.emplace_back(x, y, std::min(kTile, area.right() + 1 - x), std::min(kTile, area.bottom() + 1 - y));
    std::vector<QImage> bufs(tiles.size());
    std::vector<QRect> copies(tiles.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> curved{false};
    const QPainter::RenderHints hints = p_.renderHints();
    // A very long outline (the line of a stacked area of 10^6 points, as its stroke's
    // outline) is first reduced to what acts on each column of tiles, and each tile's
    // from its column's: what acts on a tile acts on its column, so the tiles get the
    // same outlines, without each walking the whole of it. A column's tiles are
    // painted by the thread that made its outline, which is let go after them (a
    // stroke's outlines of all columns at once held some 10^9 bytes more).
    const int columns = (area.width() + kTile - 1) / kTile;
    constexpr int kColumnElements = 200000;
    const bool byColumns = stroke || (columns > 1 && qpath.elementCount() >= kColumnElements);
    auto columnPath = [&](int c, QPainterPath &part) {
        const int x0 = std::max(img->rect().left(), area.left() + c * kTile - kMargin);
        const int x1 = std::min(img->rect().right(), area.left() + std::min(area.width(), (c + 1) * kTile) - 1 + kMargin);
        const int y0 = std::max(img->rect().top(), area.top() - kMargin);
        const int y1 = std::min(img->rect().bottom(), area.bottom() + kMargin);
        part.setFillRule(qpath.fillRule());
        const double rx0 = x0 - tx - 2.0, ry0 = y0 - ty - 2.0, rx1 = x1 + 1 - tx + 2.0, ry1 = y1 + 1 - ty + 2.0;
        if (!stroke)
            return reducedOutline(qpath, rx0, ry0, rx1, ry1, part);
        QPainterPath line;
        if (!reducedPolyline(qpath, rx0 - reach, ry0 - reach, rx1 + reach, ry1 + reach, line))
            return false;
        part = QPainterPathStroker(*stroke).createStroke(line);
        part.setFillRule(Qt::WindingFill);
        return true;
    };
    auto paintTile = [&](size_t k, const QPainterPath &from) {
        // A copy a little larger than the tile: the rasteriser treats pixels at an
        // image's edge differently, so the tile's own stay clear of it.
        const QRect cr = tiles[k].adjusted(-kMargin, -kMargin, kMargin, kMargin) & img->rect();
        copies[k] = cr;
        QPainterPath part;
        part.setFillRule(stroke ? Qt::WindingFill : qpath.fillRule());
        // The reach in painter coordinates, two pixels beyond the copy.
        if (!reducedOutline(from, cr.left() - tx - 2.0, cr.top() - ty - 2.0, cr.right() + 1 - tx + 2.0,
                            cr.bottom() + 1 - ty + 2.0, part, curves)) {
            curved = true;
            return;
        }
        QImage &buf = bufs[k];
        buf = img->copy(cr);
        QPainter sp(&buf);
        sp.setRenderHints(hints);
        if (!clip.isNull())
            sp.setClipRect(clip.translated(-cr.left(), -cr.top()));
        sp.translate(tx - cr.left(), ty - cr.top());
        sp.setPen(Qt::NoPen);
        sp.setBrush(fill);
        sp.drawPath(part);
    };
    auto worker = [&] {
        if (byColumns) {
            for (size_t c; (c = next.fetch_add(1)) < size_t(columns) && !curved;) {
                QPainterPath part;
                if (!columnPath(int(c), part)) {
                    curved = true;
                    return;
                }
                for (size_t k = c; k < tiles.size(); k += size_t(columns))
                    paintTile(k, part);
            }
            return;
        }
        for (size_t k; (k = next.fetch_add(1)) < tiles.size();)
            paintTile(k, qpath);
    };
    const unsigned hw = processorCount();
    const size_t jobs = byColumns ? size_t(columns) : tiles.size();
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < std::min<unsigned>(hw, 4u) && i < jobs; ++i)
        threads.emplace_back(worker);
    worker();
    for (std::thread &t : threads)
        t.join();
    if (curved)
        return false;
    for (size_t k = 0; k < tiles.size(); ++k) {
        const QRect &t = tiles[k], &cr = copies[k];
        for (int y = t.top(); y <= t.bottom(); ++y)
            std::memcpy(img->scanLine(y) + size_t(t.left()) * 4, bufs[k].constScanLine(y - cr.top()) + size_t(t.left() - cr.left()) * 4,
                        size_t(t.width()) * 4);
    }
    return true;
}

bool Renderer::can_stroke_in_tiles(const QPainterPath &qpath, const QPen &pen) const
{
    // Only where Qt fills the pen's outline as QPainterPathStroker makes it: a solid
    // pen wider than a pixel (a thinner one is drawn by Qt's line rasteriser, a dash
    // pattern is cut to the device before it is stroked), of one colour,
    // antialiased.
    constexpr int kMinElements = 20000;
    int tx = 0, ty = 0;
    return kind_ == OutputKind::Raster && qpath.elementCount() >= kMinElements && pen.style() == Qt::SolidLine
        && pen.widthF() > 1.0 && !pen.isCosmetic() && pen.brush().style() == Qt::SolidPattern
        && p_.testRenderHint(QPainter::Antialiasing) && !clipHasPath_ && plain_blend() && shifted_image(tx, ty);
}

bool Renderer::stroke_path_in_tiles(const QPainterPath &qpath, const QPen &pen)
{
    // The line of a long outline (a stacked area or an error band of 10^6 points with
    // an edge): Qt strokes it as one outline of twice its corners and more, filled as
    // one shape, which meets the same walks of the rasteriser as a long fill (a
    // stacked area of 10^6 points with edges 2 points wide took minutes). The outline
    // Qt would fill is made here (the same stroker, the same corners, winding rule)
    // and filled in tiles as a long fill is: the same pixels.
    if (!can_stroke_in_tiles(qpath, pen))
        return false;
    return fill_path_in_tiles(qpath, pen.color(), &pen);
}

namespace {

// Solid straight segments along a pixel axis, butt ended, snapped to whole pixels
// (the stems of a stem plot, vlines and hlines): what Qt's stroke of such a segment
// does to a pixel depends only on the pixel's place across the segment, the same in
// every pixel along it, and on each channel's value alone. Those changes are learnt
// once from Qt itself (a segment stroked across rows or columns of every channel
// value) and then applied to the pixels a segment covers, in place of stroking it.
// An odd rounded width snaps the ends to pixel centres: the pixels of the two end
// rows (or columns) are half covered, each end learnt on its own (a short segment
// for every channel value). Where a segment is not one of these, or comes near the
// clip box or the image's edge, it is stroked as before.
struct StemBlender {
    struct Seg {
        int c0 = 0, c1 = 0, r0 = 0, r1 = 0;   // pixels covered, Qt coordinates, ends exclusive
        int at = 0;                           // snapped column (vertical) or row (horizontal)
        signed char dir = -1;                 // 0 vertical, 1 horizontal, -1 not handled
    };
    using Table = std::vector<std::array<std::array<quint8, 256>, 4>>;
    std::vector<Seg> segs;
    int reach = 0;    // pixels either side of the snapped line that a stroke may change
    bool odd = false; // ends on pixel centres, one more pixel across (the centre's)
    // Per direction, per pixel across (2 * reach, one more when odd), per channel:
    // the value after one stroke; along the segment, the middle and (odd) its two ends.
    std::array<std::array<Table, 3>, 2> lut;
    std::array<std::array<std::vector<bool>, 3>, 2> identity;
    // Per table, two values a stroke leaves as they are (where strokes piled on a
    // white or a black ground end): a pixel already at one is passed over.
    std::array<std::array<std::vector<std::array<quint32, 2>>, 3>, 2> settled;
    std::array<std::array<std::vector<bool>, 3>, 2> skipSettled;   // false: none found

    int across() const { return 2 * reach + (odd ? 1 : 0); }
    bool usable(size_t j) const { return j < segs.size() && segs[j].dir >= 0; }
    bool same(size_t a, size_t b) const
    {
        const Seg &s = segs[a], &t = segs[b];
        return t.dir == s.dir && t.c0 == s.c0 && t.c1 == s.c1 && t.r0 == s.r0 && t.r1 == s.r1;
    }
    // Segment j drawn m times over the image buf (Qt coordinates shifted by dx, dy).
    bool blend(size_t j, size_t m, QImage &buf, int dx, int dy) const
    {
        const Seg &s = segs[j];
        // Columns beyond the image's strip belong to others (which draw them).
        const int c0 = std::max(s.c0 + dx, 0), c1 = std::min(s.c1 + dx, buf.width()), r0 = s.r0 + dy, r1 = s.r1 + dy;
        if (r0 < 0 || r1 > buf.height())
            return false;
        const size_t d = size_t(s.dir);
        const int base = s.at - reach;   // Qt coordinate of the first pixel across
        // Which table along: 0 the middle, 1 the first pixel, 2 the last (odd widths).
        const int a0 = d == 0 ? s.r0 : s.c0, a1 = (d == 0 ? s.r1 : s.c1) - 1;
        auto part = [&](int along) { return !odd ? size_t(0) : along == a0 ? size_t(1) : along == a1 ? size_t(2) : size_t(0); };
        auto apply = [m](quint32 &px, const std::array<std::array<quint8, 256>, 4> &t) {
            quint32 v = px;
            for (size_t q = 0; q < m; ++q) {
                const quint32 w = quint32(t[0][v & 0xff]) | quint32(t[1][(v >> 8) & 0xff]) << 8
                                  | quint32(t[2][(v >> 16) & 0xff]) << 16 | quint32(t[3][v >> 24]) << 24;
                if (w == v)
                    break;
                v = w;
            }
            px = v;
        };
        uchar *bits = buf.bits();   // (once: scanLine() asks whether to detach on every call)
        const qsizetype bpl = buf.bytesPerLine();
        for (int r = r0; r < r1; ++r) {
            auto *row = reinterpret_cast<quint32 *>(bits + bpl * r);
            if (d == 0) {
                const size_t k = part(r - dy);
                const Table &tab = lut[0][k];
                const std::vector<bool> &ident = identity[0][k];
                const auto &still = settled[0][k];
                const std::vector<bool> &skip = skipSettled[0][k];
                for (int c = c0; c < c1; ++c) {
                    const size_t o = size_t(c - dx - base);
                    if (!ident[o] && (!skip[o] || (row[c] != still[o][0] && row[c] != still[o][1])))
                        apply(row[c], tab[o]);
                }
                continue;
            }
            // Along a row: the middle's table for all but (odd widths) the two ends.
            const size_t o = size_t(r - dy - base);
            auto one = [&](quint32 &px, size_t k) {
                if (!identity[1][k][o] && (!skipSettled[1][k][o] || (px != settled[1][k][o][0] && px != settled[1][k][o][1])))
                    apply(px, lut[1][k][o]);
            };
            const int m0 = std::max(c0, odd ? a0 + 1 + dx : c0), m1 = std::min(c1, odd ? a1 + dx : c1);
            if (odd && a0 + dx >= c0 && a0 + dx < c1)
                one(row[a0 + dx], 1);
            if (!identity[1][0][o]) {
                const auto &tab = lut[1][0][o];
                const quint32 s0 = settled[1][0][o][0], s1 = settled[1][0][o][1];
                const bool skip = skipSettled[1][0][o];
                for (int c = m0; c < m1; ++c)
                    if (!skip || (row[c] != s0 && row[c] != s1))
                        apply(row[c], tab);
            }
            if (odd && a1 != a0 && a1 + dx >= c0 && a1 + dx < c1)
                one(row[a1 + dx], 2);
        }
        return true;
    }
};

// One segment stroked by Qt the way the drawing would stroke it, onto scratch.
void stroke_one(QImage &scratch, const GraphicsContext &gc, bool asPaths, const QColor *fill, double dpi, QPainter::RenderHints hints,
                const std::vector<std::array<double, 4>> &lines)
{
    QPainter sp(&scratch);
    sp.setRenderHints(hints);
    const int h = scratch.height();
    Renderer sr(sp, scratch.width(), h, dpi, OutputKind::Raster);
    GraphicsContext g = gc;
    g.clip_rect.reset();
    for (const std::array<double, 4> &l : lines) {
        // l: x0, y0, x1, y1 in Qt coordinates
        double px[2] = {l[0], l[2]}, py[2] = {h - l[1], h - l[3]};
        if (asPaths) {
            QPainterPath qp;
            qp.moveTo(px[0], h - py[0]);
            qp.lineTo(px[1], h - py[1]);
            qp.setFillRule(Qt::WindingFill);
            sr.draw_path(qp, g, fill);
        } else {
            sr.draw_polyline(px, py, 2, g);
        }
    }
}

StemBlender stem_blender(const std::vector<double> &x, const std::vector<double> &y, const std::vector<size_t> &starts,
                         const GraphicsContext &gc, bool asPaths, const QColor *fill, double height, double dpi, QPainter::RenderHints hints,
                         const QRect &inside)
{
    StemBlender sb;
    const double lw = gc.linewidth * dpi / 72.0;
    // Snapped to pixel corners (an even rounded width) the ends fall on pixel
    // edges; odd widths put them on pixel centres. Pens of a pixel or less are
    // Qt's line rasteriser's, not learnt here.
    if (!gc.snap || !gc.dashes.empty() || gc.capstyle != Qt::FlatCap || !gc.antialiased || gc.clip_path
        || !(lw > 0) || lw > 64)
        return sb;
    sb.odd = int(std::lround(lw)) % 2 != 0;
    if (sb.odd && !(lw > 1.0))
        return sb;
    sb.reach = int(std::ceil(lw / 2)) + 1;
    const int R = sb.reach, A = sb.across();
    // The clip box's pixels that are surely inside it, with a pixel to spare.
    int cl = INT_MIN / 2, cr = INT_MAX / 2, ct = INT_MIN / 2, cb = INT_MAX / 2;
    if (gc.clip_rect) {
        const Bbox &b = *gc.clip_rect;
        cl = int(std::ceil(b.xmin())) + 1;
        cr = int(std::floor(b.xmax())) - 1;
        ct = int(std::ceil(height - b.ymax())) + 1;
        cb = int(std::floor(height - b.ymin())) - 1;
    }
    const size_t n = starts.size();
    sb.segs.resize(n);
    bool want[2] = {false, false};
    for (size_t i = 0; i < n; ++i) {
        const size_t b = starts[i], e = i + 1 < n ? starts[i + 1] : x.size();
        if (e - b != 2)
            continue;
        const double xa = x[b], xb = x[b + 1], ya = height - y[b], yb = height - y[b + 1];
        if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb)
            || std::max({std::fabs(xa), std::fabs(xb), std::fabs(ya), std::fabs(yb)}) > 1e6)
            continue;
        if (std::fabs(xb - xa) > 1e-4 && std::fabs(yb - ya) > 1e-4)
            continue;   // slanted: not snapped
        const double sxa = std::floor(xa + 0.5), sxb = std::floor(xb + 0.5);
        const double sya = std::floor(ya + 0.5), syb = std::floor(yb + 0.5);
        // An odd width's ends on pixel centres half cover the pixels they lie in.
        const int endPx = sb.odd ? 1 : 0;
        StemBlender::Seg s;
        if (sxa == sxb && sya != syb) {
            s.dir = 0;
            s.at = int(sxa);
            s.c0 = s.at - R;
            s.c1 = s.c0 + A;
            s.r0 = int(std::min(sya, syb));
            s.r1 = int(std::max(sya, syb)) + endPx;
        } else if (sya == syb && sxa != sxb && !asPaths) {
            // (Qt strokes a horizontal path's ends a shade differently from a
            // polyline's, not the same in every row: such paths are stroked.)
            s.dir = 1;
            s.at = int(sya);
            s.r0 = s.at - R;
            s.r1 = s.r0 + A;
            s.c0 = int(std::min(sxa, sxb));
            s.c1 = int(std::max(sxa, sxb)) + endPx;
        } else {
            continue;
        }
        if (s.c0 < cl || s.c1 > cr || s.r0 < ct || s.r1 > cb || s.c0 < inside.left() || s.c1 > inside.right() + 1
            || s.r0 < inside.top() || s.r1 > inside.bottom() + 1)
            continue;
        sb.segs[i] = s;
        want[s.dir] = true;
    }
    // One stroke across every channel value, by Qt, for each direction in use.
    constexpr int kM = 8;
    auto pixel = [](const QImage &im, int d, int along, int acr) {
        return reinterpret_cast<const quint32 *>(im.constScanLine(d == 0 ? along : acr))[d == 0 ? acr : along];
    };
    for (int d = 0; d < 2; ++d) {
        if (!want[d])
            continue;
        for (int k = 0; k < 3; ++k) {
            sb.lut[size_t(d)][size_t(k)].assign(size_t(A), {});
            sb.identity[size_t(d)][size_t(k)].assign(size_t(A), true);
        }
        auto learn = [&](size_t k, int o, int v, quint32 p) {
            for (int ch = 0; ch < 4; ++ch) {
                const quint8 q = quint8(p >> (8 * ch));
                sb.lut[size_t(d)][k][size_t(o)][size_t(ch)][size_t(v)] = q;
                if (q != v)
                    sb.identity[size_t(d)][k][size_t(o)] = false;
            }
        };
        // scratch coordinates: `along` and `across` axes, mapped to columns and rows
        auto make = [&](int alongLen, int acrossLen, auto value) {
            QImage im(d == 0 ? acrossLen : alongLen, d == 0 ? alongLen : acrossLen, QImage::Format_ARGB32_Premultiplied);
            for (int r = 0; r < im.height(); ++r) {
                auto *row = reinterpret_cast<quint32 *>(im.scanLine(r));
                for (int c = 0; c < im.width(); ++c)
                    row[c] = quint32(value(d == 0 ? r : c, d == 0 ? c : r)) * 0x01010101u;
            }
            return im;
        };
        auto line = [&](double a0, double a1, double acr) {
            return d == 0 ? std::array<double, 4>{acr, a0, acr, a1} : std::array<double, 4>{a0, acr, a1, acr};
        };
        if (!sb.odd) {
            const int across = 2 * R + 2 * kM, along = 256 + 2 * kM;
            QImage scratch = make(along, across, [&](int a, int) { return std::clamp(a - kM, 0, 255); });
            // (down the column, along the row, as these tables were always taken)
            stroke_one(scratch, gc, asPaths, fill, dpi, hints, {d == 0 ? line(along - 2, 2, kM + R) : line(2, along - 2, kM + R)});
            for (int o = 0; o < A; ++o)
                for (int v = 0; v < 256; ++v)
                    learn(0, o, v, pixel(scratch, d, kM + v, kM + o));
            continue;
        }
        // Odd: a short segment for each value, side by side (each in a block of its
        // own, wide enough that no stroke reaches the next), covering the pixels
        // kM .. kM + 3 along: the first and last half, the two between whole.
        const int block = A + 2, across = 256 * block + 2 * kM, along = 4 + 2 * kM;
        auto valueAt = [&](int acr) { return std::clamp((acr - kM) / block, 0, 255); };
        QImage scratch = make(along, across, [&](int, int acr) { return valueAt(acr); });
        std::vector<std::array<double, 4>> lines;
        for (int v = 0; v < 256; ++v)
            lines.push_back(line(kM, kM + 3, kM + v * block + 1 + R));   // snapped to the pixels' centres
        stroke_one(scratch, gc, asPaths, fill, dpi, hints, lines);
        for (int v = 0; v < 256; ++v) {
            const int first = kM + v * block + 1;   // the pixel at offset 0 across
            for (int acr = kM + v * block; acr < kM + (v + 1) * block; ++acr) {
                const int o = acr - first;
                for (int a = 0; a < along; ++a) {
                    const quint32 p = pixel(scratch, d, a, acr);
                    const bool inside = o >= 0 && o < A && a >= kM && a <= kM + 3;
                    if (!inside) {
                        // A stroke reaching beyond the pixels it is taken to cover:
                        // these segments are stroked.
                        if (p != quint32(v) * 0x01010101u)
                            return StemBlender();
                        continue;
                    }
                    if (a == kM + 2 && p != pixel(scratch, d, kM + 1, acr))
                        return StemBlender();   // not the same along the middle
                    learn(a == kM ? 1 : a == kM + 3 ? 2 : 0, o, v, p);
                }
            }
        }
    }
    // The values where strokes piled on white and on black settle: ones a stroke
    // leaves unchanged.
    for (size_t d = 0; d < 2; ++d)
        for (size_t k = 0; k < 3; ++k) {
            sb.settled[d][k].resize(sb.lut[d][k].size());
            sb.skipSettled[d][k].assign(sb.lut[d][k].size(), true);
            for (size_t o = 0; o < sb.lut[d][k].size(); ++o) {
                const auto &t = sb.lut[d][k][o];
                auto f = [&t](quint32 v) {
                    return quint32(t[0][v & 0xff]) | quint32(t[1][(v >> 8) & 0xff]) << 8 | quint32(t[2][(v >> 16) & 0xff]) << 16
                           | quint32(t[3][v >> 24]) << 24;
                };
                std::array<quint32, 2> &st = sb.settled[d][k][o];
                bool found[2] = {false, false};
                for (size_t g = 0; g < 2; ++g) {
                    quint32 v = g == 0 ? 0xffffffffu : 0xff000000u;
                    for (int q = 0; q < 1024 && !found[g]; ++q) {
                        const quint32 w = f(v);
                        found[g] = w == v;
                        st[g] = v = w;
                    }
                }
                // One found serves for both; with none, no pixel is passed over.
                if (!found[0] || !found[1]) {
                    const quint32 v = found[0] ? st[0] : st[1];
                    st = {v, v};
                    sb.skipSettled[d][k][o] = found[0] || found[1];
                }
            }
        }
    return sb;
}

} // namespace

bool Renderer::draw_polylines(const std::vector<double> &x, const std::vector<double> &y, const std::vector<size_t> &starts,
                              const GraphicsContext &gc, bool asPaths, const QColor *fill)
{
    // Many short strokes (the stems of a stem plot of 10^6 points), each its own Qt
    // stroke blended over those before it: the image cut into vertical strips, each
    // drawn by its own painter and renderer on its own thread with the polylines
    // that reach into it, in their order, so that every pixel gets what a single
    // painter gives it.
    constexpr size_t kMinPolylines = 4096;
    if (starts.size() < kMinPolylines || x.size() != y.size() || kind_ != OutputKind::Raster || gc.clip_path || clipHasPath_
        || !plain_blend())
        return false;
    int tx = 0, ty = 0;
    QImage *img = shifted_image(tx, ty);
    if (!img)
        return false;
    const QPen pen = make_pen(gc);
    if (pen.style() == Qt::NoPen)
        return false;
    const QColor face = fill ? *fill : QColor();
    QRect area = img->rect();
    if (gc.clip_rect) {
        const Bbox &b = *gc.clip_rect;
        area &= QRectF(QPointF(b.xmin(), height_ - b.ymax()), QPointF(b.xmax(), height_ - b.ymin())).translated(tx, ty).toAlignedRect();
    }
    if (area.isEmpty())
        return false;
    const unsigned hw = processorCount();
    const int k = int(std::min<unsigned>({hw, 4u, unsigned(std::max(1, area.width() / 64))}));
    if (k < 2)
        return false;
    // The x extent of each polyline; one with a point that is not finite goes to every strip.
    const size_t n = starts.size();
    std::vector<std::pair<double, double>> span(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t b = starts[i], e = i + 1 < n ? starts[i + 1] : x.size();
        if (b > e || e > x.size())
            return false;
        double lo = INFINITY, hi = -INFINITY;
        if (asPaths && e == b)
            return false;
        for (size_t j = b; j < e; ++j) {
            if (!std::isfinite(x[j]) || !std::isfinite(y[j])) {
                if (asPaths)
                    return false;   // broken by to_qpath
                lo = -INFINITY;
                hi = INFINITY;
                break;
            }
            lo = std::min(lo, x[j]);
            hi = std::max(hi, x[j]);
        }
        span[i] = {lo, hi};
    }
    const double pad = stroke_margin(pen);
    const StemBlender stems = stem_blender(x, y, starts, gc, asPaths, fill ? &face : nullptr, height_, dpi_, p_.renderHints(), img->rect().adjusted(1, 1, -1, -1).translated(-tx, -ty));
    paint_in_strips(*img, area, k, tx, ty, QRectF(), [&](QPainter &sp, double x0, double x1) {
        const double lo = x0 - pad, hi = x1 + pad;
        Renderer sr(sp, width_, height_, dpi_, kind_);
        sr.simplify_ = simplify_;
        auto *buf = static_cast<QImage *>(sp.device());
        const int dx = int(sp.worldTransform().dx()), dy = int(sp.worldTransform().dy());
        for (size_t j = 0; j < n; ++j) {
            if (span[j].second < lo || span[j].first > hi)
                continue;
            const size_t b = starts[j], e = j + 1 < n ? starts[j + 1] : x.size();
            // Runs of the same segment blend as often as they are drawn, until another
            // draw would change no pixel.
            if (stems.usable(j)) {
                size_t m = 1;
                while (j + m < n && stems.same(j, j + m))
                    ++m;
                if (stems.blend(j, m, *buf, dx, dy)) {
                    j += m - 1;
                    continue;
                }
            }
            if (!asPaths) {
                sr.draw_polyline(x.data() + b, y.data() + b, e - b, gc);
                continue;
            }
            QPainterPath qp;
            qp.moveTo(x[b], height_ - y[b]);
            for (size_t q = b + 1; q < e; ++q)
                qp.lineTo(x[q], height_ - y[q]);
            qp.setFillRule(Qt::WindingFill);
            sr.draw_path(qp, gc, fill ? &face : nullptr);
        }
    });
    return true;
}

void Renderer::draw_markers(const Path &marker, const GraphicsContext &gc, const QColor *fill, const double *xs,
                            const double *ys, size_t n)
{
    if (n == 0 || marker.empty())
        return;
    apply_clip(gc);
    const QPainterPath mp = marker.to_qpath(Affine2D().scale(1, -1), -1);   // y down, around the origin
    const QPen pen = make_pen(gc);
    const bool doFill = fill && fill->alpha() > 0;
    if (pen.style() == Qt::NoPen && !doFill)
        return;

    if (kind_ == OutputKind::Raster && gc.hatch.isEmpty()) {
        // One sprite, blended at whole-pixel positions (as Agg places markers).
        // The sprite's key: the marker's vertices to single precision (about the six
        // digits the key once wrote out as text), its codes and the drawing style, as
        // raw bytes. Formatting the numbers as text took most of the time of a scatter
        // whose points differ in colour or size, each point drawn on its own: 12 s for
        // 10^6 points.
        QByteArray key;
        const std::vector<Point> &verts = marker.vertices();
        const std::vector<uint8_t> &codes = marker.codes();
        key.reserve(qsizetype(verts.size() * 2 * sizeof(float) + codes.size() + 48));
        auto put = [&key](const auto &v) { key.append(reinterpret_cast<const char *>(&v), qsizetype(sizeof(v))); };
        for (const Point &v : verts) {
            put(float(v.x));
            put(float(v.y));
        }
        key.append(reinterpret_cast<const char *>(codes.data()), qsizetype(codes.size()));
        put(quint32(verts.size()));
        put(doFill ? quint64(fill->rgba64()) : quint64(0));
        put(quint64(gc.color.rgba64()));
        put(pen.style() == Qt::NoPen ? 0.0 : pen.widthF());
        put(qint32(gc.joinstyle));
        put(qint32(gc.capstyle));
        put(qint8(gc.antialiased));
        auto it = sprites_.find(key);
        if (it == sprites_.end()) {
            const QRectF br = mp.boundingRect();
            const double ext = std::max({std::fabs(br.left()), std::fabs(br.right()), std::fabs(br.top()),
                                         std::fabs(br.bottom())}) + (pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2 + 0.5) + 1.5;
            const int half = int(std::ceil(ext));
            QImage sprite(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            {
                QPainter sp(&sprite);
                sp.setRenderHint(QPainter::Antialiasing, gc.antialiased);
                QPainterPath local = mp.translated(half, half);
                if (gc.snap)
                    snapRectilinear(local, pen.style() == Qt::NoPen ? 0.0 : pen.widthF());
                sp.setPen(pen);
                sp.setBrush(doFill ? QBrush(*fill) : QBrush(Qt::NoBrush));
                sp.drawPath(local);
            }
            if (sprites_.size() > 4096)
                sprites_.clear();
            // The part of the sprite that has ink (blending skips the rest).
            QRect ink;
            for (int yy = 0; yy < sprite.height(); ++yy) {
                const QRgb *row = reinterpret_cast<const QRgb *>(sprite.constScanLine(yy));
                for (int xx = 0; xx < sprite.width(); ++xx)
                    if (qAlpha(row[xx]))
                        ink |= QRect(xx, yy, 1, 1);
            }
            Sprite sp{sprite, ink, {}, 0};
            if (!ink.isEmpty()) {
                sp.pw = (ink.width() + 1) / 2 * 2;
                sp.packed.assign(size_t(sp.pw) * size_t(ink.height()), 0u);
                for (int yy = 0; yy < ink.height(); ++yy)
                    std::memcpy(sp.packed.data() + size_t(yy) * size_t(sp.pw),
                                sprite.constScanLine(ink.top() + yy) + size_t(ink.left()) * 4, size_t(ink.width()) * 4);
            }
            it = sprites_.insert(key, std::move(sp));
        }
        const QImage &sprite = it->image;
        const QRect ink = it->ink;
        const std::vector<uint32_t> &packed = it->packed;
        const int pw = it->pw;
        const int half = sprite.width() / 2;
        const double cx0 = clipSet_ ? clipRect_.xmin() - half : -half, cx1 = clipSet_ ? clipRect_.xmax() + half : width_ + half;
        const double cy0 = clipSet_ ? clipRect_.ymin() - half : -half, cy1 = clipSet_ ? clipRect_.ymax() + half : height_ + half;
        // Straight into the image's pixels when nothing but a translation and a
        // clip rectangle stands between (the common case), else through QPainter.
        auto *img = dynamic_cast<QImage *>(p_.device());
        const QTransform wt = p_.worldTransform();
        const bool direct = img && img->format() == QImage::Format_ARGB32_Premultiplied && wt.type() <= QTransform::TxTranslate
                            && !clipHasPath_ && sprite.format() == QImage::Format_ARGB32_Premultiplied;
        if (direct) {
            const int tx = int(std::lround(wt.dx())), ty = int(std::lround(wt.dy()));
            QRect bounds(0, 0, img->width(), img->height());
            if (clipSet_) {
                const QRect c(QPoint(int(std::floor(clipRect_.xmin())) + tx, int(std::floor(height_ - clipRect_.ymax())) + ty),
                              QPoint(int(std::ceil(clipRect_.xmax())) + tx - 1, int(std::ceil(height_ - clipRect_.ymin())) + ty - 1));
                bounds &= c;
            }
            if (ink.isEmpty())
                return;
            const int stride = int(img->bytesPerLine() / 4);
            uint32_t *dst = reinterpret_cast<uint32_t *>(img->bits());
            // The ink's top left corner of every marker that can show, in image pixels.
            std::vector<std::pair<int, int>> at;
            at.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                const double x = xs[i], y = ys[i];
                if (!std::isfinite(x) || !std::isfinite(y) || x < cx0 || x > cx1 || y < cy0 || y > cy1)
                    continue;
                const int ox = floorInt(x + 0.5) - half + tx + ink.left();
                const int oy = floorInt(height_ - y + 0.5) - half + ty + ink.top();
                if (ox > bounds.right() || oy > bounds.bottom() || ox + ink.width() <= bounds.left()
                    || oy + ink.height() <= bounds.top())
                    continue;
                at.emplace_back(ox, oy);
            }
            const int iw = ink.width(), ih = ink.height();
            // Rows band0..band1 (inclusive) of the image, the markers in their order.
            // Premultiplied source over: d = s + d * (255 - sa) / 255 per channel.
            auto blend = [&](int band0, int band1) {
                const int top = std::max(band0, bounds.top()), bottom = std::min(band1, bounds.bottom());
                for (const auto &[ox, oy] : at) {
                    const int y0 = std::max(oy, top), y1 = std::min(oy + ih - 1, bottom);
                    if (y0 > y1)
                        continue;
                    const bool whole = ox >= bounds.left() && ox + pw - 1 <= bounds.right();
                    for (int yy = y0; yy <= y1; ++yy) {
                        const uint32_t *s = packed.data() + size_t(yy - oy) * size_t(pw);
                        uint32_t *d = dst + size_t(yy) * size_t(stride) + ox;
#if defined(__SSE2__)
                        if (whole) {
                            const __m128i z = _mm_setzero_si128(), r = _mm_set1_epi16(0x80), ff = _mm_set1_epi16(255);
                            int xx = 0;
                            for (; xx + 4 <= pw; xx += 4) {
                                const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + xx));
                                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + xx));
                                const __m128i slo = _mm_unpacklo_epi8(sv, z), shi = _mm_unpackhi_epi8(sv, z);
                                const __m128i alo = _mm_sub_epi16(ff, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
                                const __m128i ahi = _mm_sub_epi16(ff, _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff));
                                __m128i mlo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, z), alo), r);
                                __m128i mhi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, z), ahi), r);
                                mlo = _mm_srli_epi16(_mm_add_epi16(mlo, _mm_srli_epi16(mlo, 8)), 8);
                                mhi = _mm_srli_epi16(_mm_add_epi16(mhi, _mm_srli_epi16(mhi, 8)), 8);
                                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + xx), _mm_add_epi8(_mm_packus_epi16(mlo, mhi), sv));
                            }
                            if (xx < pw) {   // two more
                                const __m128i sv = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + xx));
                                const __m128i dv = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(d + xx));
                                const __m128i slo = _mm_unpacklo_epi8(sv, z);
                                const __m128i alo = _mm_sub_epi16(ff, _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff));
                                __m128i mlo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, z), alo), r);
                                mlo = _mm_srli_epi16(_mm_add_epi16(mlo, _mm_srli_epi16(mlo, 8)), 8);
                                _mm_storel_epi64(reinterpret_cast<__m128i *>(d + xx), _mm_add_epi8(_mm_packus_epi16(mlo, z), sv));
                            }
                            continue;
                        }
#endif
                        const int x0 = std::max(ox, bounds.left()), x1 = std::min(ox + iw - 1, bounds.right());
                        for (int xx = x0; xx <= x1; ++xx) {
                            const uint32_t sp = s[xx - ox];
                            const uint32_t ia = 255 - (sp >> 24);
                            // All four channels at once in 16-bit lanes.
                            uint64_t dp = d[xx - ox];
                            dp = (dp | (dp << 24)) & 0x00ff00ff00ff00ffull;
                            dp = dp * ia + 0x0080008000800080ull;
                            dp = ((dp + ((dp >> 8) & 0x00ff00ff00ff00ffull)) >> 8) & 0x00ff00ff00ff00ffull;
                            d[xx - ox] = sp + uint32_t(dp | (dp >> 24));
                        }
                    }
                }
            };
            // Many markers: bands of rows on threads of their own (each pixel in one
            // band, the markers in their order: the same image).
            const double work = double(at.size()) * double(pw) * double(ih);
            const int rows = bounds.height();
            const int k = work > 4e5 ? int(std::min<unsigned>({processorCount(), 4u,
                                                                  unsigned(std::max(1, rows / 32))}))
                                     : 1;
            if (k < 2) {
                blend(bounds.top(), bounds.bottom());
                return;
            }
            std::vector<std::thread> threads;
            for (int b = 0; b < k; ++b) {
                const int r0 = bounds.top() + rows * b / k, r1 = bounds.top() + rows * (b + 1) / k - 1;
                threads.emplace_back([&blend, r0, r1]() { blend(r0, r1); });
            }
            for (std::thread &t : threads)
                t.join();
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            if (!std::isfinite(x) || !std::isfinite(y) || x < cx0 || x > cx1 || y < cy0 || y > cy1)
                continue;
            p_.drawImage(QPoint(int(std::floor(x + 0.5)) - half, int(std::floor(height_ - y + 0.5)) - half), sprite);
        }
        return;
    }

    const QBrush brush = doFill ? QBrush(*fill) : QBrush(Qt::NoBrush);
    if (kind_ == OutputKind::Svg && gc.hatch.isEmpty()) {
        // One definition, placed at every position.
        if (auto *svg = dynamic_cast<SvgDevice *>(p_.device()))
            if (svg->draw_markers(mp, pen, brush, xs, ys, n, height_))
                return;
    }
    if (kind_ == OutputKind::Ps && gc.hatch.isEmpty()) {
        // One procedure, called at every position.
        if (auto *ps = dynamic_cast<PsDevice *>(p_.device()))
            if (ps->draw_markers(mp, pen, brush, xs, ys, n, height_))
                return;
    }
    p_.setRenderHint(QPainter::Antialiasing, gc.antialiased);
    p_.setPen(pen);
    p_.setBrush(brush);
    for (size_t i = 0; i < n; ++i) {
        const double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPainterPath q = mp.translated(x, height_ - y);
        if (gc.hatch.isEmpty())
            p_.drawPath(q);
        else
            draw_path(q, gc, fill);
    }
}

void Renderer::draw_text(const QString &s, const QFont &font, const QColor &color, double x, double y, double angle,
                         const GraphicsContext &gc)
{
    if (s.isEmpty() || color.alpha() == 0)
        return;
    apply_clip(gc);
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.translate(x, height_ - y);
    if (angle != 0.0)
        p_.rotate(-angle);
    p_.setFont(font);
    p_.setPen(color);
    p_.drawText(QPointF(0, 0), s);
    p_.restore();
}

void Renderer::draw_image(const QImage &img, double x, double y, double w, double h, const GraphicsContext &gc,
                          bool smooth)
{
    if (img.isNull() || w <= 0 || h <= 0)
        return;
    apply_clip(gc);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p_.drawImage(QRectF(x, height_ - y - h, w, h), img);
}

} // namespace velmora::plot
