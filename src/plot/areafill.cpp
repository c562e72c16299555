// Polygons filled by the exact area they cover of each pixel: every edge adds, to
// each row it crosses, the signed area it leaves to its right in the pixels it
// passes and the whole of its height to every pixel beyond; a running sum along the
// row then gives each pixel's covered area, folded by the even-odd rule.
#include "plot/areafill.h"

#include <algorithm>
#include <cmath>

namespace velmora::plot {

namespace {

// x * a / 255 per channel, as the raster engine rounds it.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// What the part of an edge within one row, from xa to xb (in the row's columns, in
// either order) and of height d (signed by its direction), adds to the row.
[[gnu::always_inline]] inline void addToRow(float *row, float xa, float xb, float d)
{
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    const int x0 = int(lo);
    if (hi <= float(x0 + 1)) {
        // Within one pixel: it keeps the area right of its middle, the rest goes on.
        const float mid = 0.5f * (lo + hi) - float(x0);
        row[x0] += d - d * mid;
        row[x0 + 1] += d * mid;
        return;
    }
    const int x1 = int(hi) + (float(int(hi)) < hi); // the column after the last one it enters
    const float from = lo - float(x0);
    // Across several pixels: the triangle it cuts from the first, equal strips from
    // the middle ones, the rest of the last, and what is left goes on.
    const float s = 1.0f / (hi - lo);
    const float first = 0.5f * s * (1 - from) * (1 - from);
    const float to = hi - float(x1) + 1;
    const float last = 0.5f * s * to * to;
    row[x0] += d * first;
    if (x1 == x0 + 2) {
        row[x0 + 1] += d * (1 - first - last);
    } else {
        const float second = s * (1.5f - from);
        row[x0 + 1] += d * (second - first);
        for (int x = x0 + 2; x < x1 - 1; ++x)
            row[x] += d * s;
        const float before = second + float(x1 - x0 - 3) * s;
        row[x1 - 1] += d * (1 - before - last);
    }
    row[x1] += d * last;
}

} // namespace

AreaFiller::AreaFiller(uchar *bits, qsizetype bytesPerLine, QRect clip, QPointF offset)
    : bits_(bits), bytesPerLine_(bytesPerLine), clip_(clip), offset_(offset), top_(clip.top()),
      bottom_(clip.top() + clip.height())
{
}

void AreaFiller::limitRows(int top, int bottom)
{
    top_ = std::max(top, clip_.top());
    bottom_ = std::min(bottom, clip_.top() + clip_.height());
}

QRect AreaFiller::deviceClip(const QRectF &clip, QPointF translation, QSize image)
{
    const auto edge = [](double v) { return int(std::clamp(std::round(v), -1e9, 1e9)); };
    const int x1 = edge(clip.left() + translation.x()), x2 = edge(clip.left() + clip.width() + translation.x());
    const int y1 = edge(clip.top() + translation.y()), y2 = edge(clip.top() + clip.height() + translation.y());
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(QRect(QPoint(0, 0), image));
}

void AreaFiller::fill(const QPointF *corners, int count, const QRectF &bounds, QRgb premultiplied)
{
    const double left = bounds.left() + offset_.x(), right = bounds.right() + offset_.x();
    const double top = bounds.top() + offset_.y(), bottom = bounds.bottom() + offset_.y();
    const double clipRight = clip_.left() + clip_.width();
    if (count < 3 || !(right > clip_.left()) || !(left < clipRight) || !(bottom > top_) || !(top < bottom_))
        return;
    const int x0 = int(std::max<double>(clip_.left(), std::floor(left)));
    const int x1 = int(std::min<double>(clipRight, std::ceil(right)));
    const int y0 = int(std::max<double>(top_, std::floor(top)));
    const int y1 = int(std::min<double>(bottom_, std::ceil(bottom)));
    if (x0 >= x1 || y0 >= y1)
        return;
    left_ = x0;
    width_ = x1 - x0 + 2;
    first_ = y0;
    height_ = y1 - y0;
    const size_t cells = size_t(width_) * size_t(height_);
    if (area_.size() < cells)
        area_.resize(cells, 0.0f);
    for (int k = 0, prev = count - 1; k < count; prev = k++)
        edge(corners[prev].x() + offset_.x(), corners[prev].y() + offset_.y(), corners[k].x() + offset_.x(),
             corners[k].y() + offset_.y());
    blend(premultiplied);
}

// An edge in device coordinates, cut to the polygon's columns: what lies left of them
// stands as a vertical edge at their left (it covers each column right of it as
// before), what lies right of them adds nothing to them.
void AreaFiller::edge(double x0, double y0, double x1, double y1)
{
    if (y0 == y1)
        return;
    float direction = 1;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        direction = -1;
    }
    if (y1 <= first_ || y0 >= first_ + height_)
        return;
    const double xl = left_, xr = left_ + width_ - 2;
    if (x0 >= xr && x1 >= xr)
        return;
    if (x0 <= xl && x1 <= xl) {
        rows(xl, y0, xl, y1, direction);
        return;
    }
    if (x0 < xl || x1 < xl) {
        const double y = y0 + (xl - x0) * (y1 - y0) / (x1 - x0);
        if (x0 < xl) {
            rows(xl, y0, xl, y, direction);
            x0 = xl;
            y0 = y;
        } else {
            rows(xl, y, xl, y1, direction);
            x1 = xl;
            y1 = y;
        }
    }
    if (x0 > xr || x1 > xr) {
        const double y = y0 + (xr - x0) * (y1 - y0) / (x1 - x0);
        if (x0 > xr) {
            x0 = xr;
            y0 = y;
        } else {
            x1 = xr;
            y1 = y;
        }
    }
    rows(x0, y0, x1, y1, direction);
}

// The rows an edge (y0 below y1, x within the columns) crosses, each from the edge's
// own ends: the x where the edge meets a row's top is always x0 + slope * (row - y0),
// so a row comes out the same in any band.
void AreaFiller::rows(double x0, double y0, double x1, double y1, float direction)
{
    if (!(y0 < y1))
        return;
    const double slope = (x1 - x0) / (y1 - y0);
    const double top = first_, bottom = first_ + height_;
    const int from = int(std::clamp(std::floor(y0), top, bottom));
    const int to = int(std::clamp(std::ceil(y1), top, bottom));
    if (from >= to)
        return;
    const double base = left_, most = width_ - 2;
    // Within the columns (an end interpolated may round past them).
    const auto column = [&](double x) {
        double v = x - base;
        v = v < most ? v : most;
        return float(v > 0.0 ? v : 0.0);
    };
    float *row = area_.data() + size_t(from - first_) * size_t(width_);
    int y = from;
    double xa = y0 >= y ? x0 : x0 + slope * (y - y0);
    float ca = column(xa);
    // A first row the edge starts inside.
    if (y0 > y) {
        const bool ends = y1 <= y + 1;
        const float cb = column(ends ? x1 : x0 + slope * (y + 1 - y0));
        addToRow(row, ca, cb, float((ends ? y1 : y + 1) - y0) * direction);
        if (ends)
            return;
        ca = cb;
        row += width_;
        ++y;
    }
    // The rows it crosses whole.
    const int whole = int(std::min<double>(to, std::floor(y1)));
    for (; y < whole; ++y, row += width_) {
        const float cb = column(x0 + slope * (y + 1 - y0));
        addToRow(row, ca, cb, direction);
        ca = cb;
    }
    // A last row it ends inside.
    if (y < to && y1 > y)
        addToRow(row, ca, column(x1), float(y1 - y) * direction);
}

// Sums each row into coverages, blends the colour by them and leaves the rows zero.
void AreaFiller::blend(QRgb colour)
{
    const bool opaque = qAlpha(colour) == 255;
    const int pixels = width_ - 2;
    for (int y = 0; y < height_; ++y) {
        float *row = area_.data() + size_t(y) * size_t(width_);
        auto *dst = reinterpret_cast<uint32_t *>(bits_ + (first_ + y) * bytesPerLine_) + left_;
        float sum = 0;
        for (int x = 0; x < pixels; ++x) {
            sum += row[x];
            row[x] = 0;
            int coverage = int(std::fabs(sum) * 256.0f + 0.5f) & 511; // even-odd: twice covered is none
            if (coverage > 256)
                coverage = 512 - coverage;
            if (coverage == 0)
                continue;
            if (coverage >= 255 && opaque) {
                dst[x] = colour;
                continue;
            }
            const uint32_t c = byteMul(colour, uint32_t(std::min(coverage, 255)));
            dst[x] = c + byteMul(dst[x], 255 - qAlpha(c));
        }
        row[pixels] = row[pixels + 1] = 0;
    }
}

} // namespace velmora::plot
