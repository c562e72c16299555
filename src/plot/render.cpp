#include "plot/render.h"

#include <QPaintDevice>
#include <QPainterPathStroker>

#include <cmath>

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
    if (gc.hatch.isEmpty()) {
        p_.setPen(pen);
        p_.setBrush(doFill ? QBrush(*fill) : QBrush(Qt::NoBrush));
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

void simplify_polyline(const double *xs, const double *ys, size_t n, double threshold, std::vector<QPointF> &out,
                       std::vector<int> &starts, double H, const Bbox *cull)
{
    out.clear();
    starts.clear();
    const double thr2 = threshold * threshold;
    const bool simplify = threshold > 0;

    // State of the run being merged.
    bool haveStart = false;        // a sub-path is open
    bool haveDir = false;
    double lastx = 0, lasty = 0;
    double origdx = 0, origdy = 0, origdNorm2 = 0;
    double fwdMax = 0, backMax = 0;
    bool lastFwd = false, lastBack = false;
    double startx = 0, starty = 0, nextx = 0, nexty = 0, nextbx = 0, nextby = 0;

    auto put = [&](double x, double y) { out.emplace_back(x, H - y); };
    auto flush = [&]() {
        if (!haveDir)
            return;
        if (backMax > 0.0) {
            if (lastFwd) {
                put(nextbx, nextby);
                put(nextx, nexty);
            } else {
                put(nextx, nexty);
                put(nextbx, nextby);
            }
        } else {
            put(nextx, nexty);
        }
        if (!lastFwd && !lastBack)
            put(lastx, lasty);
        haveDir = false;
    };
    auto startSub = [&](double x, double y) {
        flush();
        starts.push_back(int(out.size()));
        put(x, y);
        haveStart = true;
        haveDir = false;
        lastx = x;
        lasty = y;
    };

    double px = kNaN, py = kNaN;
    for (size_t i = 0; i < n; ++i) {
        const double x = xs[i], y = ys[i];
        if (!std::isfinite(x) || !std::isfinite(y)) {
            flush();
            haveStart = false;
            px = py = kNaN;
            continue;
        }
        if (cull && std::isfinite(px)) {
            // A segment wholly on the outer side of the box is invisible: break there.
            if ((px < cull->x0 && x < cull->x0) || (px > cull->x1 && x > cull->x1) || (py < cull->y0 && y < cull->y0)
                || (py > cull->y1 && y > cull->y1)) {
                flush();
                haveStart = false;
                px = x;
                py = y;
                continue;
            }
        }
        if (!haveStart) {
            if (cull && std::isfinite(px))
                startSub(px, py);
            else {
                startSub(x, y);
                px = x;
                py = y;
                continue;
            }
        }
        px = x;
        py = y;
        if (!simplify) {
            put(x, y);
            lastx = x;
            lasty = y;
            continue;
        }
        if (!haveDir) {
            origdx = x - lastx;
            origdy = y - lasty;
            origdNorm2 = origdx * origdx + origdy * origdy;
            if (origdNorm2 == 0.0)
                continue;
            fwdMax = origdNorm2;
            backMax = 0.0;
            lastFwd = true;
            lastBack = false;
            startx = lastx;
            starty = lasty;
            nextx = lastx = x;
            nexty = lasty = y;
            haveDir = true;
            continue;
        }
        const double totdx = x - startx, totdy = y - starty;
        const double totdot = origdx * totdx + origdy * totdy;
        const double paradx = totdot * origdx / origdNorm2, parady = totdot * origdy / origdNorm2;
        const double perpdx = totdx - paradx, perpdy = totdy - parady;
        const double perp2 = perpdx * perpdx + perpdy * perpdy;
        if (perp2 < thr2) {
            const double para2 = paradx * paradx + parady * parady;
            lastFwd = false;
            lastBack = false;
            if (totdot > 0.0) {
                if (para2 > fwdMax) {
                    lastFwd = true;
                    fwdMax = para2;
                    nextx = x;
                    nexty = y;
                }
            } else if (para2 > backMax) {
                lastBack = true;
                backMax = para2;
                nextbx = x;
                nextby = y;
            }
            lastx = x;
            lasty = y;
            continue;
        }
        // Direction changed: emit the run and start a new one from the last point.
        flush();
        origdx = x - lastx;
        origdy = y - lasty;
        origdNorm2 = origdx * origdx + origdy * origdy;
        fwdMax = origdNorm2;
        lastFwd = true;
        startx = lastx;
        starty = lasty;
        lastx = nextx = x;
        lasty = nexty = y;
        backMax = 0.0;
        lastBack = false;
        haveDir = origdNorm2 > 0.0;
    }
    flush();
}

void Renderer::draw_polyline(const double *x, const double *y, size_t n, const GraphicsContext &gc)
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
    simplify_polyline(x, y, n, thr, pts, starts, height_, &cull);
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
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
    // Qt strokes one long polyline as one polygon, whose cost grows with the
    // square of its length: long solid lines go in short runs (thin opaque ones as
    // plain segments), where a missing join cannot be seen.
    const bool solid = gc.dashes.empty();
    const bool opaque = gc.color.alpha() == 255;
    const bool raster = kind_ == OutputKind::Raster;
    std::vector<QLineF> segs;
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
        } else if (m == 1 && gc.capstyle != Qt::FlatCap) {
            p_.drawPoint(pts[size_t(b)]);
        }
    }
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
        QString key;
        key.reserve(64);
        for (const Point &v : marker.vertices())
            key += QString::number(v.x, 'g', 6) + QLatin1Char(',') + QString::number(v.y, 'g', 6) + QLatin1Char(';');
        for (uint8_t c : marker.codes())
            key += QChar(c + 32);
        key += QStringLiteral("|%1|%2|%3|%4|%5|%6")
                   .arg(doFill ? fill->rgba64() : 0)
                   .arg(gc.color.rgba64())
                   .arg(pen.style() == Qt::NoPen ? 0.0 : pen.widthF())
                   .arg(int(gc.joinstyle))
                   .arg(int(gc.capstyle))
                   .arg(gc.antialiased);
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
            it = sprites_.insert(key, {sprite, ink});
        }
        const QImage &sprite = it->first;
        const QRect ink = it->second;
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
            const uint32_t *src = reinterpret_cast<const uint32_t *>(sprite.constBits());
            const int sstride = int(sprite.bytesPerLine() / 4);
            for (size_t i = 0; i < n; ++i) {
                const double x = xs[i], y = ys[i];
                if (!std::isfinite(x) || !std::isfinite(y) || x < cx0 || x > cx1 || y < cy0 || y > cy1)
                    continue;
                const int ox = int(std::floor(x + 0.5)) - half + tx, oy = int(std::floor(height_ - y + 0.5)) - half + ty;
                const int x0 = std::max(ox + ink.left(), bounds.left()), x1 = std::min(ox + ink.right(), bounds.right());
                const int y0 = std::max(oy + ink.top(), bounds.top()), y1 = std::min(oy + ink.bottom(), bounds.bottom());
                for (int yy = y0; yy <= y1; ++yy) {
                    const uint32_t *s = src + size_t(yy - oy) * size_t(sstride) + (x0 - ox);
                    uint32_t *d = dst + size_t(yy) * size_t(stride) + x0;
                    for (int xx = x0; xx <= x1; ++xx, ++s, ++d) {
                        const uint32_t sp = *s;
                        const uint32_t ia = 255 - (sp >> 24);
                        // Premultiplied source over: d = s + d * (255 - sa) / 255, all four
                        // channels at once in 16-bit lanes.
                        uint64_t dp = *d;
                        dp = (dp | (dp << 24)) & 0x00ff00ff00ff00ffull;
                        dp = dp * ia + 0x0080008000800080ull;
                        dp = ((dp + ((dp >> 8) & 0x00ff00ff00ff00ffull)) >> 8) & 0x00ff00ff00ff00ffull;
                        *d = sp + uint32_t(dp | (dp >> 24));
                    }
                }
            }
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

    p_.setRenderHint(QPainter::Antialiasing, gc.antialiased);
    p_.setPen(pen);
    p_.setBrush(doFill ? QBrush(*fill) : QBrush(Qt::NoBrush));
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
