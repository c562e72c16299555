/*
 * Draws arrays as pictures, either as an image stretched over a rectangle or as a mesh of
 * four-cornered cells. AxesImage::draw() clips the image's box to the page and hands the inverse
 * transform to resample(), which finds the source cells under the output pixels, weighs them and
 * maps the result to colours. The colour limits come from the whole array through extremes that
 * set_data() resets, and NaN marks a missing value. QuadMesh::draw() chooses between
 * corner-interpolated triangles, a single picture for a straight grid, and one polygon per cell.
 * For vector output, images and interpolated meshes are rendered at a higher magnification and
 * their coordinates divided back when placed.
 */
#include "plot/image.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/largebuffer.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/ticker.h"

#include <QPainterPath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace velmora::plot {

// ---------------------------------------------------------------------------
// Grid2D

Grid2D::Grid2D(int r, int c, std::vector<double> d, int ch) : rows(r), cols(c), channels(ch), data(std::move(d))
{
    // Signs are tested first and the product is formed in size_t, so a negative dimension cannot
    // pass as a large size and large shapes do not overflow int.
    if (r < 0 || c < 0 || ch < 1 || data.size() != size_t(r) * size_t(c) * size_t(ch))
        throw ValueError(QStringLiteral("cannot reshape array of size %1 into shape (%2, %3)").arg(data.size()).arg(r).arg(c));
}

Grid2D::Grid2D(const std::vector<std::vector<double>> &nested)
{
    rows = int(nested.size());
    // The first row sets the column count, and a row of another length throws. No rows at all give
    // a 0 x 0 array.
    cols = nested.empty() ? 0 : int(nested[0].size());
    data = large_vector<double>(size_t(rows) * size_t(cols));
    for (const auto &row : nested) {
        if (int(row.size()) != cols)
            throw ValueError(QStringLiteral("setting an array element with a sequence. The requested array has an "
                                            "inhomogeneous shape after 1 dimensions."));
        data.insert(data.end(), row.begin(), row.end());
    }
}

Grid2D Grid2D::transposed() const
{
    Grid2D t;
    t.rows = cols;
    t.cols = rows;
    t.channels = channels;
    t.data.resize(data.size());
    // The channels of a cell stay together while rows and columns swap. In a 2 x 3 array with one
    // channel, cell (0, 2) moves from index 2 to index 4.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int k = 0; k < channels; ++k)
                t.data[(size_t(c) * rows + r) * channels + k] = data[(size_t(r) * cols + c) * channels + k];
    return t;
}

std::pair<double, double> Grid2D::finite_range() const
{
    double lo = kInf, hi = -kInf;
    for (double v : data)
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // The bounds still cross only if no finite value was met; NaN then stands for "no range".
    if (lo > hi)
        return {kNaN, kNaN};
    return {lo, hi};
}

// ---------------------------------------------------------------------------
// AxesImage

namespace {

// The magnification of a picture embedded in vector output over box (output units):
// the renderer's (the dpi asked over 72), lowered where the part of the picture on the
// page would pass 2^26 pixels (256 MB), which a page at thousands of dpi asks for.
double vectorImageMagnification(const Renderer &r, const Bbox &box)
{
    const double mag = r.image_magnification();
    // Only the part of the box on the page counts towards the limit. A box wholly off the page
    // gives 0, not a negative size.
    const double w = std::max(0.0, std::min(box.xmax(), r.width()) - std::max(box.xmin(), 0.0));
    const double h = std::max(0.0, std::min(box.ymax(), r.height()) - std::max(box.ymin(), 0.0));
    constexpr double kMaxPixels = double(1 << 26);
    const double pixels = w * h * mag * mag;
    // Pixel counts grow with the square of the magnification, hence the root: at 2^28 pixels the
    // factor is 0.5, which brings the count to 2^26.
    return pixels > kMaxPixels ? mag * std::sqrt(kMaxPixels / pixels) : mag;
}

// The smallest and largest finite value and the smallest positive one, in that
// order (empty when no value is finite). Every norm scales by these alone: the
// range, or for LogNorm the range of the positive values.
std::vector<double> valueExtremes(const double *v, size_t n, bool *infinite = nullptr)
{
    double lo = kInf, hi = -kInf, minpos = kInf;
    bool anyInf = false;
    size_t i = 0;
#if defined(__SSE2__)
    {
        const __m128d zero = _mm_setzero_pd(), inf = _mm_set1_pd(kInf), ninf = _mm_set1_pd(-kInf);
        __m128d vlo = inf, vhi = ninf, vpos = inf, vinf = zero;
        // Takes two values per step. An odd last value is left for the scalar loop, which carries
        // on from the same i.
        for (; i + 2 <= n; i += 2) {
            const __m128d x = _mm_loadu_pd(v + i);
            // A finite x minus itself is 0; an infinity or NaN gives NaN, which equals nothing.
            const __m128d fin = _mm_cmpeq_pd(_mm_sub_pd(x, x), zero);   // NaN and infinities fail
            const __m128d pos = _mm_and_pd(fin, _mm_cmpgt_pd(x, zero));
            // SSE2 has no blend instruction, so the mask picks x or a neutral value: a lane that
            // is not finite becomes +inf, which cannot lower the minimum. The next two lines do
            // the same for the maximum and the smallest positive value.
            vlo = _mm_min_pd(_mm_or_pd(_mm_and_pd(fin, x), _mm_andnot_pd(fin, inf)), vlo);
            vhi = _mm_max_pd(_mm_or_pd(_mm_and_pd(fin, x), _mm_andnot_pd(fin, ninf)), vhi);
            vpos = _mm_min_pd(_mm_or_pd(_mm_and_pd(pos, x), _mm_andnot_pd(pos, inf)), vpos);
            vinf = _mm_or_pd(vinf, _mm_andnot_pd(fin, _mm_cmpeq_pd(x, x)));   // a number, not finite
        }
        double l[2], h[2], p[2];
        _mm_storeu_pd(l, vlo);
        _mm_storeu_pd(h, vhi);
        _mm_storeu_pd(p, vpos);
        lo = std::min(l[0], l[1]);
        hi = std::max(h[0], h[1]);
        minpos = std::min(p[0], p[1]);
        anyInf = _mm_movemask_pd(vinf) != 0;
    }
#endif
    // Finishes the remainder, or does the whole array where SSE2 is absent.
    for (; i < n; ++i) {
        if (std::isinf(v[i]))
            anyInf = true;
        if (!std::isfinite(v[i]))
            continue;
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
        if (v[i] > 0)
            minpos = std::min(minpos, v[i]);
    }
    if (infinite)
        *infinite = anyInf;
    if (!(lo <= hi))
        return {};
    std::vector<double> out{lo, hi};
    // The third entry is present only if some value is positive: -2, 0, 3 and NaN give {-2, 3, 3},
    // while -1 and 0 give {-1, 0}.
    if (minpos < kInf)
        out.push_back(minpos);
    return out;
}

} // namespace

void maskInfinite(std::vector<double> &values)
{
    // NaN is the one marker for a missing cell that resample() looks for, so infinities are turned
    // into it.
    for (double &v : values)
        if (std::isinf(v)) v = kNaN;
}

AxesImage::AxesImage(const RcParams *rc) : Artist(rc)
{
    zorder_ = 0;
    // These defaults come from the rc parameters. No extent is set, so get_extent() derives one
    // from the array's shape.
    origin_ = this->rc().get(QStringLiteral("image.origin")).asString();
    interpolation_ = this->rc().get(QStringLiteral("image.interpolation")).asString();
    set_cmap(this->rc().get(QStringLiteral("image.cmap")));
}

void AxesImage::autoscale_None()
{
    // A norm that already has limits keeps them, and arrays with 3 or 4 channels are colours
    // already, so neither needs a scan.
    if (norm_->scaled() || A_.channels != 1)
        return;
    // The scan result is kept until set_data() clears the flag, so repeated draws do not read the
    // whole array again. The norm receives two or three numbers in place of the full data.
    if (!extremesKnown_) {
        extremes_ = valueExtremes(A_.data.data(), A_.data.size());
        extremesKnown_ = true;
    }
    norm_->autoscale_None(extremes_);
}

bool AxesImage::isinstance(const QString &name) const
{
    return name == QLatin1String("AxesImage") || name == QLatin1String("ScalarMappable") || Artist::isinstance(name);
}

void AxesImage::set_data(const Grid2D &A)
{
    if (A.empty())
        throw TypeError(QStringLiteral("Invalid shape (%1, %2) for image data").arg(A.rows).arg(A.cols));
    if (A.channels != 1 && A.channels != 3 && A.channels != 4)
        throw TypeError(QStringLiteral("Invalid shape (%1, %2, %3) for image data").arg(A.rows).arg(A.cols).arg(A.channels));
    // Extremes of the old array must not outlive it; autoscale_None() would otherwise set colour
    // limits from them.
    extremesKnown_ = false;
    bool infinite = false;
    if (A.channels == 1 && A.data.size() >= (size_t(1) << 20)) {
        // A large array is scanned for its extremes while it is copied: the two
        // passes over memory overlap.
        std::vector<double> ext;
        {
            // The thread reads the source A, not A_, which is being written meanwhile. The jthread
            // joins at the end of this block, so ext and infinite may be read only after it.
            std::jthread scan([&] { ext = valueExtremes(A.data.data(), A.data.size(), &infinite); });
            A_ = A;
        }
        // The extremes stay right although infinite cells are masked afterwards, because
        // valueExtremes() leaves infinities out just as it does NaN.
        extremes_ = std::move(ext);
        extremesKnown_ = true;
    } else {
        A_ = A;
        // Smaller arrays are only tested for infinities here; their extremes wait until
        // autoscale_None() needs them. Colour arrays are not masked.
        if (A_.channels == 1)
            infinite = std::any_of(A_.data.begin(), A_.data.end(), [](double v) { return std::isinf(v); });
    }
    // As matplotlib masks invalid values of the data it is given, infinite cells are
    // missing ones (drawn in the bad colour), not the ends of the colour map.
    if (infinite) maskInfinite(A_.data);
    stale();
}

void AxesImage::set_extent(const std::vector<double> &extent)
{
    if (extent.size() != 4)
        throw ValueError(QStringLiteral("extent must be (left, right, bottom, top), not %1 values").arg(extent.size()));
    for (double v : extent)
        if (!std::isfinite(v))
            throw ValueError(QStringLiteral("extent must be finite"));
    extent_ = extent;
    stale();
}

std::vector<double> AxesImage::get_extent() const
{
    // An extent that was set wins; otherwise it follows the array's shape and the origin.
    if (!extent_.empty())
        return extent_;
    const double c = A_.cols, r = A_.rows;
    // Cell centres fall on whole numbers, so the edges lie half a cell out. For 3 rows and 4
    // columns "upper" gives {-0.5, 3.5, 2.5, -0.5}: bottom is greater than top, so y grows
    // downwards and row 0 is at the top.
    if (origin_ == QLatin1String("upper"))
        return {-0.5, c - 0.5, r - 0.5, -0.5};
    return {-0.5, c - 0.5, -0.5, r - 0.5};
}

void AxesImage::set_origin(const QString &origin)
{
    if (origin != QLatin1String("upper") && origin != QLatin1String("lower"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for origin; supported values are 'upper', 'lower'").arg(origin));
    origin_ = origin;
    stale();
}

void AxesImage::set_interpolation(const QString &name)
{
    static const QStringList known = {QStringLiteral("antialiased"), QStringLiteral("nearest"), QStringLiteral("none"),
                                      QStringLiteral("bilinear")};
    // An empty name means the rc default. Names are compared in lower case, and the default has to
    // pass the same test.
    const QString n = name.isEmpty() ? rc().get(QStringLiteral("image.interpolation")).asString() : name.toLower();
    if (!known.contains(n))
        throw ValueError(QStringLiteral("'%1' is not a valid value for interpolation; supported values are %2")
                             .arg(name, QStringLiteral("'antialiased', 'nearest', 'none', 'bilinear'")));
    interpolation_ = n;
    stale();
}

bool AxesImage::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("cmap"))
        set_cmap(v);
    else if (k == QLatin1String("norm"))
        set_norm(v);
    else if (k == QLatin1String("interpolation"))
        set_interpolation(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("origin"))
        set_origin(v.isNull() ? rc().get(QStringLiteral("image.origin")).asString() : v.asString());
    else if (k == QLatin1String("extent"))
        set_extent(value_to_array(v));
    else if (k == QLatin1String("filternorm") || k == QLatin1String("filterrad") || k == QLatin1String("resample")
             || k == QLatin1String("interpolation_stage"))
        ;   // the resampling here has no such options
    else
        return Artist::set_property(k, v);
    return true;
}

Value AxesImage::get_property(const QString &k) const
{
    if (k == QLatin1String("origin"))
        return origin_;
    if (k == QLatin1String("interpolation"))
        return interpolation_;
    // Reports the derived extent when none was set, so the result has four numbers either way.
    if (k == QLatin1String("extent"))
        return NumArray(get_extent());
    if (k == QLatin1String("cmap"))
        return cmap_.name();
    return Artist::get_property(k);
}

Bbox AxesImage::get_window_extent(Renderer *)
{
    if (A_.empty() || !axes_)
        return Bbox::null();
    const std::vector<double> e = get_extent();
    const TransformPtr t = get_transform();
    // Two opposite corners are enough as long as x and y are transformed independently. Their
    // minima and maxima are taken because an inverted axis or extent swaps them, and callers rely
    // on x0 <= x1 and y0 <= y1.
    const Point a = t->transform(e[0], e[2]), b = t->transform(e[1], e[3]);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool AxesImage::contains(const MouseEventInfo &e)
{
    const Bbox b = get_window_extent();
    return !b.is_null() && e.x >= b.x0 && e.x <= b.x1 && e.y >= b.y0 && e.y <= b.y1;
}

double AxesImage::get_cursor_data(double x, double y) const
{
    if (A_.empty())
        return kNaN;
    const std::vector<double> e = get_extent();
    // Fractions across the extent; the signed differences make an inverted extent work unchanged.
    // With 3 rows, origin "upper" and the default extent, y = 0 gives v = 2.5 / 3, so fr = 0.5 and
    // the row is 0.
    const double u = (x - e[0]) / (e[1] - e[0]), v = (y - e[2]) / (e[3] - e[2]);
    const double fr = origin_ == QLatin1String("upper") ? (1 - v) * A_.rows : v * A_.rows;
    const int c = int(std::floor(u * A_.cols)), r = int(std::floor(fr));
    if (c < 0 || c >= A_.cols || r < 0 || r >= A_.rows)
        return kNaN;
    return A_(r, c);
}

QString AxesImage::format_cursor_data(double x, double y)
{
    if (A_.empty())
        return {};
    const std::vector<double> e = get_extent();
    const double u = (x - e[0]) / (e[1] - e[0]), v = (y - e[2]) / (e[3] - e[2]);
    const double fr = origin_ == QLatin1String("upper") ? (1 - v) * A_.rows : v * A_.rows;
    // Converting NaN or infinity to int is undefined, so such positions are turned away before the
    // floor below.
    if (!std::isfinite(u) || !std::isfinite(fr))
        return {};
    const int c = int(std::floor(u * A_.cols)), r = int(std::floor(fr));
    // Outside the image the text is empty, whereas a missing cell inside it shows as "[]".
    if (c < 0 || c >= A_.cols || r < 0 || r >= A_.rows)
        return {};
    if (A_.channels != 1) {
        // A colour: each channel with three significant digits.
        QStringList parts;
        for (int ch = 0; ch < A_.channels; ++ch)
            parts << python_percent(QStringLiteral("%.3g"), A_.at(r, c, ch));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    const double value = A_(r, c);
    if (std::isnan(value))
        return QStringLiteral("[]");
    // As many digits as tell the value from the edges of its step of the colour map.
    Normalize &norm = get_norm();
    const double normed = norm(value);
    // Used as it stands when the norm gives no finite position for the value.
    int digits = 3;
    if (std::isfinite(normed)) {
        double delta = 0.0;
        if (const auto *bn = dynamic_cast<const BoundaryNorm *>(&norm)) {
            // Not invertible: the widest of the bins about the nearest boundary.
            const std::vector<double> &b = bn->boundaries();
            // Finds the boundary nearest to the value, then takes the wider of the bins on its two
            // sides. With boundaries 0, 1, 5 and value 1.2 the nearest is 1, the bins are 1 and 4
            // wide, and delta is 4.
            size_t cur = 0;
            for (size_t i = 1; i < b.size(); ++i)
                if (std::abs(b[i] - value) < std::abs(b[cur] - value))
                    cur = i;
            for (size_t i = cur > 0 ? cur - 1 : 0; i + 1 < b.size() && i <= cur; ++i)
                delta = std::max(delta, b[i + 1] - b[i]);
        } else {
            // The value lies in one of N colour steps; both ends of that step are mapped back to
            // data and the farther one gives delta. For a linear norm over 0..1 with 256 colours,
            // 0.5 is in step 128, whose ends are 0.5 and 0.50390625, so delta is about 0.0039.
            const int n = get_cmap().N();
            const double step = std::trunc(normed * n);
            for (double k : {0.0, 1.0})
                delta = std::max(delta, std::abs(norm.inverse((step + k) / n) - value));
        }
        digits = g_sig_digits(value, delta);
    }
    // The # flag keeps trailing zeros, so 0.5 at three digits reads 0.500.
    return QLatin1Char('[') + python_percent(QStringLiteral("%#.%1g").arg(digits), value) + QLatin1Char(']');
}

namespace {

// Source cells covering one output pixel along an axis, with their weights.
struct Taps {
    // Holds one more entry than there are pixels: those of pixel i run from start[i] up to, not
    // including, start[i + 1]. Equal bounds mean the pixel is outside the image.
    std::vector<int> start;       // per output pixel: first entry in idx/w
    std::vector<int> idx;
    // Weights need not add up to 1; resample() divides by the sum of those it used.
    std::vector<float> w;
};

// Nearest takes one cell per axis, Bilinear two, and Area all the cells a pixel overlaps, weighted
// by the overlap.
enum class Sampling { Nearest, Bilinear, Area };

// frac0/frac1: the pixel's edges in array cells (fractional), per output pixel.
Taps makeTaps(const std::vector<double> &lo, const std::vector<double> &hi, int n, Sampling s)
{
    Taps t;
    const size_t m = lo.size();
    t.start.resize(m + 1);
    for (size_t i = 0; i < m; ++i) {
        t.start[i] = int(t.idx.size());
        // Along an inverted axis lo is greater than hi, so the edges are put in order first.
        const double a = std::min(lo[i], hi[i]), b = std::max(lo[i], hi[i]);
        const double c = 0.5 * (a + b);
        // The pixel's centre decides whether it belongs to the image. Written as a negation, the
        // test also drops a NaN centre, which fails both comparisons.
        if (!(c >= 0 && c < n))
            continue;   // outside the image: transparent
        if (s == Sampling::Nearest) {
            t.idx.push_back(std::clamp(int(std::floor(c)), 0, n - 1));
            t.w.push_back(1.f);
        } else if (s == Sampling::Bilinear) {
            // Cell k has its centre at k + 0.5. A centre of 2.75 gives p = 2.25, so cells 2 and 3
            // get 0.75 and 0.25. In the outer half of a border cell both indices clamp to that
            // cell, and its value simply continues to the edge.
            const double p = c - 0.5;
            const int i0 = int(std::floor(p));
            const double f = p - i0;
            t.idx.push_back(std::clamp(i0, 0, n - 1));
            t.w.push_back(float(1 - f));
            t.idx.push_back(std::clamp(i0 + 1, 0, n - 1));
            t.w.push_back(float(f));
        } else {
            // The pixel is cut to the array before overlaps are measured. Edges 1.5 and 4 give
            // cells 1, 2 and 3 the weights 0.5, 1 and 1; cell 4 is only touched, so ceil(4) - 1
            // leaves it out.
            const double aa = std::max(a, 0.0), bb = std::min(b, double(n));
            const int k0 = int(std::floor(aa)), k1 = std::min(n - 1, int(std::ceil(bb)) - 1);
            for (int k = k0; k <= k1; ++k) {
                const double ov = std::min(bb, double(k + 1)) - std::max(aa, double(k));
                if (ov > 0) {
                    t.idx.push_back(k);
                    t.w.push_back(float(ov));
                }
            }
            // A pixel of zero width overlaps nothing, yet its centre is inside. It takes the cell
            // there, since an empty entry would read as outside.
            if (int(t.idx.size()) == t.start[i]) {
                t.idx.push_back(std::clamp(int(std::floor(c)), 0, n - 1));
                t.w.push_back(1.f);
            }
        }
    }
    // Closing bound, so start[i + 1] is valid for the last pixel too.
    t.start[m] = int(t.idx.size());
    return t;
}

} // namespace

QImage AxesImage::resample(const Transform &inv, int x0, int y0, int w, int h, double dispW, double dispH)
{
    QImage out(w, h, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (A_.empty() || w <= 0 || h <= 0)
        return out;
    const std::vector<double> e = get_extent();
    const bool upper = origin_ == QLatin1String("upper");
    // Pixel edges in array cells.
    std::vector<double> clo(w), chi(w), rlo(h), rhi(h);
    // The data x of one pixel centre serves for all the rows, as the y of one serves for all the
    // columns. This relies on a transform that handles x and y independently.
    const Point base = inv.transform(x0 + 0.5, y0 + 0.5);
    for (int i = 0; i < w; ++i) {
        // Both edges of the pixel go through the inverse transform, not a fixed step, so unevenly
        // spaced scales such as logarithmic ones get the right cells.
        const double xa = inv.transform(x0 + i, y0 + 0.5).x, xb = inv.transform(x0 + i + 1, y0 + 0.5).x;
        clo[i] = (xa - e[0]) / (e[1] - e[0]) * A_.cols;
        chi[i] = (xb - e[0]) / (e[1] - e[0]) * A_.cols;
    }
    for (int j = 0; j < h; ++j) {
        // QImage row j is display y from the top of the box down.
        const double ya = inv.transform(base.x, y0 + h - j).y, yb = inv.transform(base.x, y0 + h - j - 1).y;
        const double va = (ya - e[2]) / (e[3] - e[2]), vb = (yb - e[2]) / (e[3] - e[2]);
        // Array row 0 is at the top of the extent for "upper" and at the bottom for "lower", hence
        // the flipped fraction.
        rlo[j] = upper ? (1 - va) * A_.rows : va * A_.rows;
        rhi[j] = upper ? (1 - vb) * A_.rows : vb * A_.rows;
    }
    Sampling s = Sampling::Nearest;
    if (interpolation_ == QLatin1String("bilinear"))
        s = Sampling::Bilinear;
    else if (interpolation_ == QLatin1String("antialiased")) {
        // "antialiased" keeps Nearest where cells map evenly or are large: a size equal to the
        // cell count, twice it, or more than three times it. For 100 columns, 100, 200 and 301
        // pixels qualify, 250 leads to Bilinear and 60 to Area. The size is that of the full
        // image, not of the visible part, so clipping does not change the choice.
        auto plain = [](double disp, int n) { return disp > 3.0 * n || disp == n || disp == 2.0 * n; };
        if (!(plain(std::round(dispW), A_.cols) && plain(std::round(dispH), A_.rows)))
            s = (dispW < A_.cols || dispH < A_.rows) ? Sampling::Area : Sampling::Bilinear;
    }
    // Weights are worked out per axis and multiplied later, so the tables grow with w + h and not
    // with w * h.
    const Taps tc = makeTaps(clo, chi, A_.cols, s), tr = makeTaps(rlo, rhi, A_.rows, s);
    const int nch = A_.channels;
    const double alpha = alpha_.value_or(1.0);
    std::vector<double> vals(size_t(w) * h * nch, kNaN);
    // Tells a pixel outside the image, which stays transparent, from one over missing data, which
    // is NaN in vals and still gets a colour. With one byte per pixel, threads never write to the
    // same element.
    std::vector<uint8_t> inside(size_t(w) * h, 0);
    auto rowsOf = [&](int ja, int jb) {
    for (int j = ja; j < jb; ++j) {
        const int r0 = tr.start[j], r1 = tr.start[j + 1];
        if (r0 == r1)
            continue;
        for (int i = 0; i < w; ++i) {
            const int c0 = tc.start[i], c1 = tc.start[i + 1];
            if (c0 == c1)
                continue;
            inside[size_t(j) * w + i] = 1;
            for (int ch = 0; ch < nch; ++ch) {
                // ws adds up only the weights of cells that have a value. An Area pixel over 2,
                // NaN and 4 with equal weights gives 6 / 3 parts over 2 parts, that is 3; Bilinear
                // gives NaN for it.
                double sum = 0, ws = 0;
                bool nan = false;
                for (int a = r0; a < r1; ++a) {
                    const size_t rowOff = size_t(tr.idx[a]) * A_.cols;
                    for (int b = c0; b < c1; ++b) {
                        const double wt = double(tr.w[a]) * tc.w[b];
                        // A cell without a share must not count, or a NaN neighbour of weight 0
                        // would blank a Bilinear pixel lying exactly on a cell's centre.
                        if (wt == 0)
                            continue;
                        const double v = A_.data[(rowOff + tc.idx[b]) * nch + ch];
                        if (std::isnan(v)) {
                            nan = true;
                            continue;
                        }
                        sum += wt * v;
                        ws += wt;
                    }
                }
                // Missing cells stay missing unless the pixel averages over others.
                vals[(size_t(j) * w + i) * nch + ch] = (ws > 0 && !(nan && s != Sampling::Area)) ? sum / ws : kNaN;
            }
        }
    }
    };
    // Bands of rows on a few threads when there is much to average.
    // Work: one product per pair of row and column taps.
    const size_t work = tr.idx.size() * tc.idx.size();
    // hardware_concurrency() may return 0 when unknown, so at least one thread is assumed.
    const int nth = (work > 200000 && h >= 64) ? int(std::min<unsigned>(4, std::max(1u, std::thread::hardware_concurrency()))) : 1;
    if (nth <= 1) {
        rowsOf(0, h);
    } else {
        std::vector<std::thread> th;
        for (int t = 0; t < nth; ++t)
            th.emplace_back(rowsOf, h * t / nth, h * (t + 1) / nth);
        for (auto &t : th)
            t.join();
    }
    if (nch == 1) {
        // The limits are set from the whole array before the visible pixels are mapped, so they do
        // not depend on which part is in view.
        autoscale_None();
        const std::vector<Rgba> c = to_rgba(vals, alpha_);
        for (int j = 0; j < h; ++j) {
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(j));
            for (int i = 0; i < w; ++i) {
                const size_t k = size_t(j) * w + i;
                if (!inside[k])
                    continue;
                const Rgba &q = c[k];
                // Adding 0.5 before the cut to int rounds to the nearest level: 0.5 becomes 128.
                line[i] = qRgba(int(q.r * 255 + 0.5), int(q.g * 255 + 0.5), int(q.b * 255 + 0.5), int(q.a * 255 + 0.5));
            }
        }
    } else {
        // Channel values come straight from the data and may leave 0..1, so they are clamped
        // before scaling.
        auto byte = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
        for (int j = 0; j < h; ++j) {
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(j));
            for (int i = 0; i < w; ++i) {
                const size_t k = size_t(j) * w + i;
                if (!inside[k])
                    continue;
                const double *p = &vals[k * nch];
                if (std::isnan(p[0]))
                    continue;
                // The array's own alpha and the artist's multiply: 0.5 and 0.5 give 0.25.
                // Three-channel data counts as opaque.
                const double a = (nch == 4 ? p[3] : 1.0) * alpha;
                line[i] = qRgba(byte(p[0]), byte(p[1]), byte(p[2]), byte(a));
            }
        }
    }
    return out;
}

void AxesImage::draw(Renderer &r)
{
    if (!visible_ || A_.empty())
        return;
    const Bbox ext = get_window_extent(&r);
    if (ext.is_null() || ext.width() <= 0 || ext.height() <= 0)
        return;
    GraphicsContext gc;
    set_gc_clip(gc);
    // Only what is inside both the clip rectangle and the page is resampled, so a deep zoom costs
    // no more than the visible pixels.
    Bbox vis = ext;
    if (gc.clip_rect)
        vis = Bbox{std::max(ext.x0, gc.clip_rect->x0), std::max(ext.y0, gc.clip_rect->y0),
                   std::min(ext.x1, gc.clip_rect->x1), std::min(ext.y1, gc.clip_rect->y1)};
    vis = Bbox{std::max(vis.x0, 0.0), std::max(vis.y0, 0.0), std::min(vis.x1, r.width()), std::min(vis.y1, r.height())};
    if (vis.x1 <= vis.x0 || vis.y1 <= vis.y0)
        return;
    // Vector output embeds the picture at the dpi asked (the figure's when none is), as
    // matplotlib does; it had been 72 dpi whatever was asked: a spectrogram saved as SVG
    // or PDF at 300 dpi lost three quarters of its rows and columns.
    const double mag = r.is_vector() ? vectorImageMagnification(r, ext) : 1.0;
    // Rounds outwards to whole pixels, so pixels the image covers only in part are included.
    const int x0 = int(std::floor(vis.x0 * mag)), y0 = int(std::floor(vis.y0 * mag));
    const int x1 = int(std::ceil(vis.x1 * mag)), y1 = int(std::ceil(vis.y1 * mag));
    // The scale is applied after the data transform, so the inverse leads from magnified pixels
    // back to data, the direction resample() needs.
    const TransformPtr t = compose(get_transform(), affine_transform(Affine2D().scale(mag)));
    const TransformPtr inv = t->inverted();
    const QImage img = resample(*inv, x0, y0, x1 - x0, y1 - y0, ext.width() * mag, ext.height() * mag);
    // Divides the whole-pixel box back to output units. With mag 4, an edge at 10.3 becomes pixel
    // 41 and is placed at 10.25, so the picture keeps its alignment with the pixel grid it was
    // sampled on.
    r.draw_image(img, x0 / mag, y0 / mag, (x1 - x0) / mag, (y1 - y0) / mag, gc, false);
}

// ---------------------------------------------------------------------------
// QuadMesh

QuadMesh::QuadMesh(int rows, int cols, std::vector<Point> corners, const RcParams *rc)
    : Collection(rc), rows_(rows), cols_(cols), corners_(std::move(corners))
{
    // Cells share corners, so each direction has one more corner than cells: 2 x 3 cells need 12.
    if (rows < 1 || cols < 1 || corners_.size() != size_t(rows + 1) * size_t(cols + 1))
        throw ValueError(QStringLiteral("a mesh of %1 x %2 cells needs %3 corners, not %4")
                             .arg(rows).arg(cols).arg(size_t(rows + 1) * size_t(cols + 1)).arg(corners_.size()));
    // With smooth edges, neighbouring cells would let the background show through as thin seams.
    antialiased_ = false;
    // The mesh is a straight grid if each corner repeats the x of its column in the first row and
    // the y of its row in the first column. A NaN corner fails this, since NaN differs even from
    // itself; infinities can pass.
    rectilinear_ = true;
    for (int i = 0; i <= rows_ && rectilinear_; ++i)
        for (int j = 0; j <= cols_; ++j) {
            const Point &p = corners_[size_t(i) * (cols_ + 1) + j];
            if (p.x != corners_[j].x || p.y != corners_[size_t(i) * (cols_ + 1)].y) {
                rectilinear_ = false;
                break;
            }
        }
}

bool QuadMesh::isinstance(const QString &name) const
{
    return name == QLatin1String("QuadMesh") || Collection::isinstance(name);
}

Rgba QuadMesh::default_facecolor() const
{
    return rgba(rc().get(QStringLiteral("patch.facecolor")));
}

Bbox QuadMesh::get_datalim() const
{
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    // On a straight grid one row and one column of corners hold all the coordinates: 2002 values
    // for 1000 x 1000 cells instead of about a million corners.
    if (rectilinear_) {
        // The corners are every pair of a column's x and a row's y: the finite ones
        // reach the finite edges, once both directions have one.
        for (int j = 0; j <= cols_; ++j)
            if (std::isfinite(corners_[j].x)) {
                x0 = std::min(x0, corners_[j].x);
                x1 = std::max(x1, corners_[j].x);
            }
        for (int i = 0; i <= rows_; ++i) {
            const double y = corners_[size_t(i) * (cols_ + 1)].y;
            if (std::isfinite(y)) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        // The two directions were scanned apart, so either may lack a finite value and both must
        // be tested.
        return x0 <= x1 && y0 <= y1 ? Bbox{x0, y0, x1, y1} : Bbox::null();
    }
    for (const Point &p : corners_) {
        // A corner counts only if both coordinates are finite; x and y are therefore updated
        // together, and the test of x at the end is enough for both.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return x0 <= x1 ? Bbox{x0, y0, x1, y1} : Bbox::null();
}

namespace {

QRgb pixelOf(const Rgba &q)
{
    // Rounds to the nearest of 256 levels without clamping, so the channels must already lie in
    // 0..1, give or take rounding.
    return qRgba(int(q.r * 255 + 0.5), int(q.g * 255 + 0.5), int(q.b * 255 + 0.5), int(q.a * 255 + 0.5));
}

// Runs work() on `threads` threads (the first is the caller's); the first exception
// thrown is rethrown once all have finished.
void onThreads(int threads, const std::function<void()> &work)
{
    std::exception_ptr failure;
    std::mutex m;
    // An exception leaving a std::thread would end the program, so it is caught here and kept for
    // the caller. The lock makes sure one failure is stored when several threads throw.
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread does a share itself; with threads at 1 no thread is
    // created.
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(guarded);
    guarded();
    for (std::thread &t : pool)
        t.join();
    // All threads have been joined, so failure can be read without the lock.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

std::vector<QRgb> QuadMesh::cell_pixels()
{
    constexpr size_t band = size_t(1) << 16;
    // Plain colours, per-cell alphas and arrays below 131072 values take the direct way. Its
    // result may hold fewer colours than there are cells, so callers index it modulo its size.
    if (!face_is_mapped() || !alphas_.empty() || array_.size() < 2 * band) {
        std::vector<Rgba> fcs = get_facecolors();
        // One transparent entry keeps that modulo from dividing by zero.
        if (fcs.empty())
            fcs = {Rgba{0, 0, 0, 0}};
        std::vector<QRgb> out(fcs.size());
        std::transform(fcs.begin(), fcs.end(), out.begin(), pixelOf);
        return out;
    }
    // As get_facecolors() maps them, a band of cells at a time: the limits are taken
    // from all the cells first, then each thread maps its bands through a copy of the
    // normalisation. The first band runs before the threads start, so a normalisation
    // that cannot map throws as it would for the whole.
    norm_->autoscale_None(array_);
    // Rounds up so that a partial last band counts: 200000 values make 4 bands, the last with
    // 3392.
    const size_t n = array_.size(), bands = (n + band - 1) / band;
    std::vector<QRgb> out = large_vector<QRgb>(n, 0);
    const auto mapBand = [&](Normalize &norm, size_t b) {
        const size_t first = b * band, last = std::min(n, first + band);
        const std::vector<double> v = norm(std::vector<double>(array_.begin() + long(first), array_.begin() + long(last)));
        // Some norms return positions in the colour table rather than fractions of 0..1, and the
        // two need different lookups.
        const std::vector<Rgba> c = norm.returns_indices() ? cmap_.from_indices(v, alpha_) : cmap_(v, alpha_);
        // Bands cover separate ranges of out, which already has its full size, so threads can
        // write without a lock.
        std::transform(c.begin(), c.end(), out.begin() + long(first), pixelOf);
    };
    mapBand(*norm_, 0);
    // Band 0 is done already, so the counter starts at 1. Its atomic increment hands out each
    // later band once, and a thread that finishes early simply takes the next.
    std::atomic<size_t> next{1};
    // At most four threads, and no more than there are bands left or processors. This branch has
    // at least two bands, so the count is never 0.
    onThreads(int(std::min<size_t>({4, bands - 1, std::max(1u, std::thread::hardware_concurrency())})), [&] {
        const std::unique_ptr<Normalize> norm = norm_->clone();
        for (size_t b = next++; b < bands; b = next++)
            mapBand(*norm, b);
    });
    return out;
}

bool QuadMesh::draw_as_image(Renderer &r)
{
    const TransformPtr t = get_transform();
    // A false result below tells draw() to paint polygons instead; nothing has been drawn by then.
    std::vector<double> xs(cols_ + 1), ys(rows_ + 1);
    for (int j = 0; j <= cols_; ++j)
        xs[j] = t->transform(corners_[j].x, corners_[0].y).x;
    for (int i = 0; i <= rows_; ++i)
        ys[i] = t->transform(corners_[0].x, corners_[size_t(i) * (cols_ + 1)].y).y;
    // Separable only: a corner elsewhere must land where the edges say.
    const Point check = t->transform(corners_.back());
    // The tolerance grows with the coordinate to absorb rounding. NaN passes this comparison but
    // is caught by the finiteness tests that follow.
    if (std::fabs(check.x - xs.back()) > 1e-6 * (1 + std::fabs(check.x)) || std::fabs(check.y - ys.back()) > 1e-6 * (1 + std::fabs(check.y)))
        return false;
    for (double v : xs)
        if (!std::isfinite(v))
            return false;
    for (double v : ys)
        if (!std::isfinite(v))
            return false;
    // Edges may run either way, as on an inverted axis, but the binary search below needs them in
    // order. Equal neighbours are allowed and give a cell that covers no pixel.
    const bool xinc = xs.back() >= xs.front(), yinc = ys.back() >= ys.front();
    if (!std::is_sorted(xs.begin(), xs.end(), [&](double a, double b) { return xinc ? a < b : a > b; })
        || !std::is_sorted(ys.begin(), ys.end(), [&](double a, double b) { return yinc ? a < b : a > b; }))
        return false;
    GraphicsContext gc;
    set_gc_clip(gc);
    Bbox vis{std::min(xs.front(), xs.back()), std::min(ys.front(), ys.back()), std::max(xs.front(), xs.back()),
             std::max(ys.front(), ys.back())};
    if (gc.clip_rect)
        vis = Bbox{std::max(vis.x0, gc.clip_rect->x0), std::max(vis.y0, gc.clip_rect->y0),
                   std::min(vis.x1, gc.clip_rect->x1), std::min(vis.y1, gc.clip_rect->y1)};
    vis = Bbox{std::max(vis.x0, 0.0), std::max(vis.y0, 0.0), std::min(vis.x1, r.width()), std::min(vis.y1, r.height())};
    const int px0 = int(std::floor(vis.x0)), py0 = int(std::floor(vis.y0));
    const int px1 = int(std::ceil(vis.x1)), py1 = int(std::ceil(vis.y1));
    const int w = px1 - px0, h = py1 - py0;
    // Colours are mapped before the visibility test, so the norm gets its limits, or throws if it
    // cannot map, even when no part of the mesh is in view.
    const std::vector<QRgb> lut = cell_pixels();
    if (w <= 0 || h <= 0)
        return true;
    // The cell under each pixel centre, per column and per row (-1: none).
    auto cellsOf = [](const std::vector<double> &edges, bool inc, int p0, int n) {
        std::vector<int> out(n, -1);
        const int m = int(edges.size()) - 1;
        for (int k = 0; k < n; ++k) {
            // With edges 0, 10 and 20, pixel 9 has its centre at 9.5 and falls in cell 0, and
            // pixel 10 in cell 1. A centre at 20.5 gives index 2, which is no cell, so the entry
            // stays -1.
            const double c = p0 + k + 0.5;
            int idx;
            if (inc)
                idx = int(std::upper_bound(edges.begin(), edges.end(), c) - edges.begin()) - 1;
            else
                idx = int(std::upper_bound(edges.begin(), edges.end(), c, [](double a, double b) { return a > b; }) - edges.begin()) - 1;
            if (idx >= 0 && idx < m)
                out[k] = idx;
        }
        return out;
    };
    const std::vector<int> colOf = cellsOf(xs, xinc, px0, w);
    std::vector<int> rowOf = cellsOf(ys, yinc, py0, h);
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int j = 0; j < h; ++j) {
        // Image rows run from the top down while rowOf counts up from py0, so the lookup is
        // reversed.
        const int row = rowOf[h - 1 - j];
        if (row < 0)
            continue;
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(j));
        for (int i = 0; i < w; ++i) {
            const int col = colOf[i];
            if (col < 0)
                continue;
            line[i] = lut[(size_t(row) * cols_ + col) % lut.size()];
        }
    }
    r.draw_image(img, px0, py0, w, h, gc, false);
    return true;
}

void QuadMesh::draw_gouraud(Renderer &r)
{
    const std::vector<Rgba> fcs = get_facecolors();
    if (fcs.empty())
        return;
    const size_t stride = size_t(cols_) + 1, points = corners_.size();
    // A value per corner when colour-mapped; a plain face colour for all of them otherwise.
    const auto colourOf = [&](size_t k) { return fcs[fcs.size() == points ? k : k % fcs.size()]; };
    // Only with one array value per corner can a NaN there be traced to its corner and its cells
    // left out.
    const bool mapped = face_is_mapped() && array_.size() == points;
    GraphicsContext gc;
    set_gc_clip(gc);
    // Vector output embeds the picture at the dpi asked, as for images.
    const double mag = r.is_vector() ? vectorImageMagnification(r, get_window_extent(&r)) : 1.0;
    const TransformPtr t = compose(get_transform(), affine_transform(Affine2D().scale(mag)));
    std::vector<double> xs(points), ys(points);
    for (size_t k = 0; k < points; ++k) {
        xs[k] = corners_[k].x;
        ys[k] = corners_[k].y;
    }
    // Transforms all the corners in place, straight to magnified pixels; the clip rectangle and
    // page size below are multiplied by mag to match.
    t->transform_many(xs.data(), ys.data(), points);
    // The box grows from the first finite corner, so corners that cannot be placed do not spoil
    // it.
    Bbox vis = Bbox::null();
    for (size_t k = 0; k < points; ++k)
        if (std::isfinite(xs[k]) && std::isfinite(ys[k]))
            vis = vis.is_null() ? Bbox{xs[k], ys[k], xs[k], ys[k]}
                                : Bbox{std::min(vis.x0, xs[k]), std::min(vis.y0, ys[k]), std::max(vis.x1, xs[k]),
                                       std::max(vis.y1, ys[k])};
    if (vis.is_null())
        return;
    if (gc.clip_rect)
        vis = Bbox{std::max(vis.x0, gc.clip_rect->x0 * mag), std::max(vis.y0, gc.clip_rect->y0 * mag),
                   std::min(vis.x1, gc.clip_rect->x1 * mag), std::min(vis.y1, gc.clip_rect->y1 * mag)};
    vis = Bbox{std::max(vis.x0, 0.0), std::max(vis.y0, 0.0), std::min(vis.x1, r.width() * mag),
               std::min(vis.y1, r.height() * mag)};
    const int px0 = int(std::floor(vis.x0)), py0 = int(std::floor(vis.y0));
    const int w = int(std::ceil(vis.x1)) - px0, h = int(std::ceil(vis.y1)) - py0;
    if (w <= 0 || h <= 0)
        return;
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    struct Vertex {
        double x, y;
        Rgba c;
    };
    // One triangle: each pixel whose centre lies in it takes the colour interpolated
    // between its points (their weights by area); image row 0 is the top of the box.
    const auto triangle = [&](const Vertex &a, const Vertex &b, const Vertex &c) {
        // Twice the signed area. Dividing by it cancels the sign in the weights, so corners may go
        // round either way; a triangle with almost no area, or a NaN one, is skipped.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (!(std::fabs(area) > 1e-12))
            return;
        // Pixel i has its centre at px0 + i + 0.5, hence the shift by 0.5. With px0 = 10 and a
        // leftmost point at 12.2 the scan starts at pixel 1. The range is rounded outwards, and
        // the weights decide which pixels are inside.
        const int i0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}) - px0 - 0.5)));
        const int i1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}) - px0 - 0.5)));
        const int k0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}) - py0 - 0.5)));
        const int k1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}) - py0 - 0.5)));
        // A slightly negative weight still counts as inside, so a centre on a shared edge is not
        // lost to rounding by both triangles. If both claim it, the later one overwrites the
        // earlier.
        constexpr double kEdge = -1e-9;
        for (int k = k0; k <= k1; ++k) {
            const double y = py0 + k + 0.5;
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(h - 1 - k));
            for (int i = i0; i <= i1; ++i) {
                const double x = px0 + i + 0.5;
                // The weight of a is the area of the triangle from the pixel to b and c, as a
                // share of the whole; at a itself it is 1.
                const double wa = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
                const double wb = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
                const double wc = 1.0 - wa - wb;
                if (wa < kEdge || wb < kEdge || wc < kEdge)
                    continue;
                line[i] = pixelOf(Rgba{wa * a.c.r + wb * b.c.r + wc * c.c.r, wa * a.c.g + wb * b.c.g + wc * c.c.g,
                                       wa * a.c.b + wb * b.c.b + wc * c.c.b, wa * a.c.a + wb * b.c.a + wc * c.c.a});
            }
        }
    };
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) {
            // The corners go round the cell, so consecutive ones share a side and each side forms
            // a triangle with the centre.
            const size_t ids[4] = {size_t(i) * stride + j, size_t(i) * stride + j + 1, size_t(i + 1) * stride + j + 1,
                                   size_t(i + 1) * stride + j};
            Vertex v[4];
            bool ok = true;
            // Mean of the four corners in position and colour. Splitting the cell around it avoids
            // having to choose one of the two diagonals, which would show in the shading.
            Vertex centre{0, 0, Rgba{0, 0, 0, 0}};
            for (int q = 0; q < 4 && ok; ++q) {
                const size_t k = ids[q];
                ok = std::isfinite(xs[k]) && std::isfinite(ys[k]) && !(mapped && std::isnan(array_[k]));
                v[q] = {xs[k], ys[k], colourOf(k)};
                centre.x += v[q].x / 4;
                centre.y += v[q].y / 4;
                centre.c = Rgba{centre.c.r + v[q].c.r / 4, centre.c.g + v[q].c.g / 4, centre.c.b + v[q].c.b / 4,
                                centre.c.a + v[q].c.a / 4};
            }
            if (!ok)
                continue;   // a cell with a missing corner is left out
            for (int q = 0; q < 4; ++q)
                triangle(v[q], v[(q + 1) % 4], centre);
        }
    r.draw_image(img, px0 / mag, py0 / mag, w / mag, h / mag, gc, false);
}

void QuadMesh::draw(Renderer &r)
{
    if (!visible_)
        return;
    if (gouraud_) {
        draw_gouraud(r);
        return;
    }
    const std::vector<Rgba> ecs = get_edgecolors();
    const std::vector<double> lws = get_linewidths();
    // Edges count only if some colour is visible and some width is above zero.
    const bool edges = !ecs.empty() && std::any_of(ecs.begin(), ecs.end(), [](const Rgba &c) { return c.a > 0; })
                       && std::any_of(lws.begin(), lws.end(), [](double w) { return w > 0; });
    // draw_as_image() comes last in the condition because it draws when it succeeds; the cheaper
    // tests must have passed first.
    if (!r.is_vector() && rectilinear_ && !edges && hatch_.isEmpty() && draw_as_image(r))
        return;
    std::vector<Rgba> fcs = get_facecolors();
    if (fcs.empty())
        fcs = {Rgba{0, 0, 0, 0}};
    GraphicsContext base;
    set_gc_clip(base);
    base.antialiased = antialiased_;
    const TransformPtr t = get_transform();
    std::vector<Point> disp = corners_;
    {
        std::vector<double> xs(disp.size()), ys(disp.size());
        for (size_t k = 0; k < disp.size(); ++k) {
            xs[k] = disp[k].x;
            ys[k] = disp[k].y;
        }
        // Corners are shared by up to four cells, so they are transformed once in bulk rather than
        // cell by cell.
        t->transform_many(xs.data(), ys.data(), xs.size());
        for (size_t k = 0; k < disp.size(); ++k)
            disp[k] = {xs[k], ys[k]};
    }
    const size_t stride = size_t(cols_) + 1;
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < cols_; ++j) {
            const size_t k = size_t(i) * cols_ + j;
            // A list shorter than the number of cells repeats, so a single colour serves for the
            // whole mesh.
            const Rgba fc = fcs[k % fcs.size()];
            const Rgba ec = ecs.empty() ? Rgba{0, 0, 0, 0} : ecs[k % ecs.size()];
            if (fc.a <= 0 && (!edges || ec.a <= 0))
                continue;
            // The corners are taken in order round the cell; swapping c and d would make the
            // outline cross itself.
            const Point a = disp[i * stride + j], b = disp[i * stride + j + 1], c = disp[(i + 1) * stride + j + 1],
                        d = disp[(i + 1) * stride + j];
            QPainterPath qp;
            qp.moveTo(r.to_qt(a.x, a.y));
            qp.lineTo(r.to_qt(b.x, b.y));
            qp.lineTo(r.to_qt(c.x, c.y));
            qp.lineTo(r.to_qt(d.x, d.y));
            qp.closeSubpath();
            GraphicsContext gc = base;
            gc.linewidth = edges ? lws[k % lws.size()] : 0.0;
            gc.color = ec.toQColor();
            const QColor face = fc.toQColor();
            // A null face leaves the cell unfilled, so a transparent cell can still show its edge.
            r.draw_path(qp, gc, fc.a > 0 ? &face : nullptr);
        }
}

} // namespace velmora::plot
