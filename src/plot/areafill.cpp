// Polygons filled by the exact area they cover of each pixel: every edge adds, to
// each row it crosses, the signed area it leaves to its right in the pixels it
// passes and the whole of its height to every pixel beyond; a running sum along the
// row then gives each pixel's covered area, folded by the even-odd rule.
//
// The areas are kept in whole units of 2^-32 of a pixel, as second differences down
// each column of the polygon's box: a run of rows an edge crosses within one column
// of pixels adds a linear ramp to two columns, four cells each, whatever its length
// (the steep edges of small faces cross tens of rows each), and a row of any other
// part of an edge adds its cells once (three cells each). Two running sums down the
// columns give every row back exactly, so the rows come out the same in any band.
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

constexpr double kUnit = 4294967296.0; // 2^32 units to a pixel's area

// v rounded to a whole number, halves away from zero (|v| < 2^62).
inline int64_t rounded(double v) { return int64_t(v + (v < 0 ? -0.5 : 0.5)); }

// floor(v) for v in the range of int, after it is clamped to [lo, hi].
inline int floorWithin(double v, double lo, double hi)
{
    v = std::clamp(v, lo, hi);
    const int i = int(v);
    return i - (double(i) > v);
}

inline int ceilWithin(double v, double lo, double hi)
{
    v = std::clamp(v, lo, hi);
    const int i = int(v);
    return i + (double(i) < v);
}

// What the part of an edge within one row, from xa to xb (in the row's columns, in
// either order) and of height d (signed by its direction), adds to each cell of the
// row: add(column, area).
template <typename Add>
[[gnu::always_inline]] inline void addToRow(Add &&add, float xa, float xb, float d)
{
    const float lo = std::min(xa, xb), hi = std::max(xa, xb);
    const int x0 = int(lo);
    if (hi <= float(x0 + 1)) {
        // Within one pixel: it keeps the area right of its middle, the rest goes on.
        const float mid = 0.5f * (lo + hi) - float(x0);
        add(x0, d - d * mid);
        add(x0 + 1, d * mid);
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
    add(x0, d * first);
    if (x1 == x0 + 2) {
        add(x0 + 1, d * (1 - first - last));
    } else {
        const float second = s * (1.5f - from);
        add(x0 + 1, d * (second - first));
        for (int x = x0 + 2; x < x1 - 1; ++x)
            add(x, d * s);
        const float before = second + float(x1 - x0 - 3) * s;
        add(x1 - 1, d * (1 - before - last));
    }
    add(x1, d * last);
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
    // Two rows more for the ends of the ramps of the last row.
    const size_t cells = size_t(width_) * size_t(height_ + 2);
    if (area_.size() < cells)
        area_.resize(cells, 0);
    if (down_.size() < 2 * size_t(width_))
        down_.resize(2 * size_t(width_));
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

// Adds to `column` the values a + b k, in units, of the rows first + k, k < n (rows
// counted from the box's first).
inline void AreaFiller::ramp(int column, int first, int n, int64_t a, int64_t b)
{
    int64_t *cell = area_.data() + size_t(first) * size_t(width_) + size_t(column);
    const size_t w = size_t(width_);
    cell[0] += a;
    cell[w] += b - a;
    cell[size_t(n) * w] -= a + b * n;
    cell[size_t(n + 1) * w] += a + b * (n - 1);
}

inline void AreaFiller::once(int column, int row, float area)
{
    const int64_t v = rounded(double(area) * kUnit);
    int64_t *cell = area_.data() + size_t(row) * size_t(width_) + size_t(column);
    const size_t w = size_t(width_);
    cell[0] += v;
    cell[w] -= 2 * v;
    cell[2 * w] += v;
}

// The rows an edge (y0 below y1, x within the columns) crosses, each from the edge's
// own ends alone, so a row comes out the same in any band.
void AreaFiller::rows(double x0, double y0, double x1, double y1, float direction)
{
    if (!(y0 < y1))
        return;
    const double slope = (x1 - x0) / (y1 - y0);
    const double top = first_, bottom = first_ + height_;
    const int from = floorWithin(y0, top, bottom);
    const int to = ceilWithin(y1, top, bottom);
    if (from >= to)
        return;
    const double base = left_, most = width_ - 2;
    // Within the columns (an end interpolated may round past them).
    const auto column = [&](double x) {
        double v = x - base;
        v = v < most ? v : most;
        return float(v > 0.0 ? v : 0.0);
    };
    int y = from;
    const auto inRow = [&](int row) { return [this, row](int c, float area) { once(c, row - first_, area); }; };
    // A first row the edge starts inside.
    if (y0 > y) {
        const bool ends = y1 <= y + 1;
        addToRow(inRow(y), column(x0), column(ends ? x1 : x0 + slope * (y + 1 - y0)), float((ends ? y1 : y + 1) - y0) * direction);
        if (ends)
            return;
        ++y;
    }
    // The rows it crosses whole.
    const int whole = floorWithin(y1, top, to);
    if (y < whole) {
        const double lo = std::min(x0, x1) - base, hi = std::max(x0, x1) - base;
        // Rounded to units, the ends of a row stray from the edge by less than a unit
        // for every row from its start: a thousandth of a pixel keeps them off the box's
        // sides for the rows an edge of up to 10^5 rows has.
        if (lo >= 1e-3 && hi <= most - 1e-3 && std::fabs(slope) < 1 && hi < 1e6 && y1 - y0 < 1e5)
            steepRows(x0 - base, y0, slope, y, whole, direction);
        else
            for (; y < whole; ++y)
                addToRow(inRow(y), column(x0 + slope * (y - y0)), column(x0 + slope * (y + 1 - y0)), direction);
        y = whole;
    }
    // A last row it ends inside.
    if (y < to && y1 > y)
        addToRow(inRow(y), column(x0 + slope * (y - y0)), column(x1), float(y1 - y) * direction);
}

// The whole rows from - 1 < to of an edge well inside the columns (x at the top of row
// r is x0 + slope (r - y0), |slope| < 1), in units: where the edge meets the top of
// each row is a linear function of the row, fixed by the edge alone, and each run of
// rows whose parts lie within one column is a ramp of that column and the next.
void AreaFiller::steepRows(double x0, double y0, double slope, int from, int to, float direction)
{
    const int origin = floorWithin(y0, -2e9, 2e9);
    const int64_t b = rounded(slope * kUnit);
    const int64_t e0 = rounded((x0 + slope * (origin - y0)) * kUnit);
    const int64_t unit = int64_t(kUnit);
    const int64_t d = direction > 0 ? 1 : -1;
    int r = from;
    int64_t e = e0 + b * (int64_t(r) - origin); // at the top of row r
    while (r < to) {
        const int64_t next = e + b;
        const int64_t lo = std::min(e, next), hi = std::max(e, next);
        const int64_t c = lo / unit; // lo is positive
        if (hi > (c + 1) * unit) {
            // Across a side of a pixel: this row alone.
            addToRow([this, r](int col, float area) { once(col, r - first_, area); }, float(double(e) / kUnit),
                     float(double(next) / kUnit), direction);
            e = next;
            ++r;
            continue;
        }
        // The rows from r on that stay within column c: the ends move b a row.
        int n = to - r;
        if (b > 0)
            n = int(std::min<int64_t>(n, ((c + 1) * unit - e) / b));
        else if (b < 0)
            n = int(std::min<int64_t>(n, (e - c * unit) / -b));
        // Each row keeps the area right of its part's middle, the rest goes on.
        const int64_t mid = e + b / 2 - c * unit; // within the pixel, for row r
        ramp(int(c), r - first_, n, d * (unit - mid), -d * b);
        ramp(int(c) + 1, r - first_, n, d * mid, d * b);
        e += b * n;
        r += n;
    }
}

// Sums each column down and each row along into coverages, blends the colour by them
// and leaves the cells zero.
void AreaFiller::blend(QRgb colour)
{
    const bool opaque = qAlpha(colour) == 255;
    const int pixels = width_ - 2;
    const size_t w = size_t(width_);
    int64_t *change = down_.data(), *value = down_.data() + w; // each column's running sums
    std::fill(change, change + 2 * w, 0);
    for (int y = 0; y < height_; ++y) {
        int64_t *row = area_.data() + size_t(y) * w;
        auto *dst = reinterpret_cast<uint32_t *>(bits_ + (first_ + y) * bytesPerLine_) + left_;
        int64_t sum = 0;
        for (int x = 0; x < pixels; ++x) {
            change[x] += row[x];
            row[x] = 0;
            value[x] += change[x];
            sum += value[x];
            // Even-odd: twice covered is none.
            int coverage = int(((sum < 0 ? -sum : sum) * 256 + (int64_t(1) << 31)) >> 32) & 511;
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
    // The ends of the ramps below the last row.
    std::fill(area_.data() + size_t(height_) * w, area_.data() + size_t(height_ + 2) * w, 0);
}

} // namespace velmora::plot
