/*
 * Turns a rectangle or a line laid over an image into pixel values and their wavelengths. A
 * region's geometry is held in one RoiState: handle places, outline and bounding box are computed
 * from it on demand, and edits build a changed copy and pass it to setState, which signals the
 * change. cutRegion and backgroundSpectrum choose the path by kind: a rectangle goes through
 * getArraySlice and readBlock, a line through lineTouchesImage and resampleRegion. Both paths
 * refuse a region off the image before reading pixels.
 */
#include "velmora/widget/vlmspewidget/specregion.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/utils/vlmbase/vlmspe.h"

#include <QCoreApplication>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace velmora {

namespace {

// Slack in pixels for rounding in the trigonometry: a right edge computed as 10.0000000001 still
// ends at column 10 instead of taking in one more.
constexpr double kEdge = 1e-9;

// Unit vectors of the region's own axes in image coordinates. Rows grow downwards, so at 90
// degrees axisX is (0, 1), down the image, and axisY is (-1, 0).
QPointF axisX(double angle) { const double a = qDegreesToRadians(angle); return {std::cos(a), std::sin(a)}; }
QPointF axisY(double angle) { const double a = qDegreesToRadians(angle); return {-std::sin(a), std::cos(a)}; }
double dot(const QPointF &a, const QPointF &b) { return a.x() * b.x() + a.y() * b.y(); }
double norm(const QPointF &a) { return std::hypot(a.x(), a.y()); }

// The delta that keeps a rectangle inside bounds along one axis (none when it cannot).
double clampShift(double shift, double lo, double hi)
{
    // Happens when the rectangle is larger than the bounds: 0..12 in 0..10 gives lo 0 and hi -2, a
    // pair for which std::clamp is undefined.
    if (lo > hi) return 0;
    return std::clamp(shift, lo, hi);
}

// Calls f with a typed pointer to the array's first element.
template <class F> void withElements(const NdArray &array, F &&f)
{
    // The tag only carries the element type; its value is not used.
    visitDType(array.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        f(array.data<T>());
    });
}

void checkImage(const NdArray &array)
{
    if (array.ndim() != 2)
        throw ValueError(QStringLiteral("a region image has two dimensions, not %1").arg(array.ndim()));
}

} // namespace

// ---- regions -------------------------------------------------------------------------

RegionOfInterest::RegionOfInterest(Kind kind, RoiState state, QString name, QObject *parent)
    : QObject(parent), kind_(kind), state_(state), name_(std::move(name))
{
}

// An equal state ends here without a signal, so a slot that writes the same state back does not
// loop. Qt compares points and sizes approximately, so a change of rounding size counts as none.
void RegionOfInterest::setState(const RoiState &state, bool update)
{
    if (state == state_) return;
    state_ = state;
    if (update) emit sigRegionChanged();
}

void RegionOfInterest::moveBy(double dx, double dy)
{
    RoiState s = state_;
    s.pos += QPointF(dx, dy);
    setState(s);
}

// The region turns about its position, not its middle: with pos (10, 20) and angle 90, local (5,
// 0) lands on (10, 25).
QPointF RegionOfInterest::mapToImage(const QPointF &local) const
{
    return state_.pos + local.x() * axisX(state_.angle) + local.y() * axisY(state_.angle);
}

QPointF RegionOfInterest::handlePos(int index) const
{
    // at() throws std::out_of_range for a bad index, a negative one included, since it becomes a
    // huge size_t.
    const RoiHandle &h = handles_.at(size_t(index));
    return mapToImage({h.position.x() * state_.size.width(), h.position.y() * state_.size.height()});
}

QPolygonF RegionOfInterest::outline() const
{
    const double w = state_.size.width(), h = state_.size.height();
    return QPolygonF({mapToImage({0, 0}), mapToImage({w, 0}), mapToImage({w, h}), mapToImage({0, h})});
}

// For a tilted region this is the upright box around it, larger than the region: a 10 x 10 square
// at 45 degrees gives about 14.1 x 14.1.
QRectF RegionOfInterest::boundingRect() const { return outline().boundingRect(); }

// The same test serves every handle, so the index is ignored. A NaN coordinate fails the
// comparisons and is refused.
bool RegionOfInterest::checkPointMove(int, const QPointF &point) const
{
    if (!viewbound) return false;
    // Edges count as inside (QRectF::contains excludes none of them for a point).
    const QRectF &b = *viewbound;
    return point.x() >= b.left() && point.x() <= b.right() && point.y() >= b.top() && point.y() <= b.bottom();
}

// Works on a copy of the state and commits it once at the end, so a refusal on the way leaves the
// region untouched and a drag signals at most once.
bool RegionOfInterest::moveHandle(int index, const QPointF &point)
{
    if (index < 0 || size_t(index) >= handles_.size() || !checkPointMove(index, point)) return false;
    const RoiHandle &h = handles_[size_t(index)];
    const double w = state_.size.width(), hgt = state_.size.height();
    if (h.kind == HandleKind::Translate) {
        // The step is measured from where the handle is now. translate() may shorten it to stay in
        // bounds, and the drag still counts as accepted.
        const QPointF delta = point - handlePos(index);
        translate(delta);
        return true;
    }
    // Scale and ScaleRotate handles must have been added with a centre; only Translate, which has
    // returned by now, goes without.
    const QPointF c = *h.centre;
    const QPointF centre = mapToImage({c.x() * w, c.y() * hgt});
    RoiState s = state_;
    if (h.kind == HandleKind::Scale) {
        const QPointF rel = point - centre;
        // Signed distance from centre to handle as a fraction of the size; dividing the dragged
        // distance by it gives the full size. A corner handle at (0, 0) about (1, 1) has du = dv =
        // -1, so a point at (-30, -20) from the centre gives 30 x 20. A zero fraction leaves that
        // dimension as it was.
        const double du = h.position.x() - c.x(), dv = h.position.y() - c.y();
        double nw = w, nh = hgt;
        if (du != 0) nw = dot(rel, axisX(s.angle)) / du;
        if (dv != 0) nh = dot(rel, axisY(s.angle)) / dv;
        // Also catches a handle dragged across its centre, which gives a negative size.
        if (nw < 1 || nh < 1) return false;
        s.size = QSizeF(nw, nh);
        // Places the corner anew so that the centre stays where it was under the new size.
        s.pos = centre - (c.x() * nw * axisX(s.angle) + c.y() * nh * axisY(s.angle));
        // Trimming by intersection works on upright rectangles only, hence the angle test.
        if (maxBounds && s.angle == 0) {
            const QRectF r = QRectF(s.pos, s.size).intersected(*maxBounds);
            if (r.width() < 1 || r.height() < 1) return false;
            s.pos = r.topLeft();
            s.size = r.size();
        }
    } else {   // scale-rotate: the centre stays, the handle goes to the point
        const QPointF rel = point - centre;
        // Only the u fractions count here, so the handle and its centre must share the same v, as
        // the line's two end handles do at 0.5.
        const double du = h.position.x() - c.x();
        const double len = norm(rel);
        if (len < 1 || du == 0) return false;
        // The x axis has to keep running from start to end. The start handle (du = -1) dragged to
        // (-10, 0) from the centre therefore gives the direction (1, 0) and angle 0, not 180.
        const QPointF ex = (du > 0 ? 1.0 : -1.0) * rel / len;
        s.angle = qRadiansToDegrees(std::atan2(ex.y(), ex.x()));
        const double nw = len / std::abs(du);
        s.size = QSizeF(nw, hgt);
        s.pos = centre - (c.x() * nw * axisX(s.angle) + c.y() * hgt * axisY(s.angle));
    }
    setState(s);
    return true;
}

void RegionOfInterest::translate(const QPointF &delta)
{
    double dx = delta.x(), dy = delta.y();
    if (maxBounds) {
        const QRectF br = boundingRect();
        // The limits are the room left on each side. In bounds 0..100 a region at 90..98 may move
        // by -90 to 2, so a step of 5 becomes 2; one that starts outside is pulled back in.
        dx = clampShift(dx, maxBounds->left() - br.left(), maxBounds->right() - br.right());
        dy = clampShift(dy, maxBounds->top() - br.top(), maxBounds->bottom() - br.bottom());
    }
    moveBy(dx, dy);
}

void RegionOfInterest::addHandle(HandleKind kind, QPointF position, std::optional<QPointF> centre, const QString &suffix)
{
    // A region without a name prefixes its handles with "None", as it always has.
    const QString prefix = name_.isNull() ? QStringLiteral("None") : name_;
    handles_.push_back(RoiHandle{kind, position, centre, prefix + suffix});
}

QuadROI::QuadROI(QPointF pos, QSizeF size, bool, bool, const QString &name, QObject *parent)
    : RegionOfInterest(Kind::Rect, RoiState{pos, size, 0}, name, parent)
{
    // Each corner handle scales about the opposite corner, which stays fixed.
    addHandle(HandleKind::Scale, {0, 0}, QPointF(1, 1), QStringLiteral("_h1"));
    addHandle(HandleKind::Scale, {1, 0}, QPointF(0, 1), QStringLiteral("_h2"));
    addHandle(HandleKind::Scale, {0, 1}, QPointF(1, 0), QStringLiteral("_h3"));
    addHandle(HandleKind::Scale, {1, 1}, QPointF(0, 0), QStringLiteral("_h4"));
    addHandle(HandleKind::Translate, {0.5, 0}, std::nullopt, QStringLiteral("_h5"));
    // With the centre in the middle, only the height changes and both horizontal edges move.
    addHandle(HandleKind::Scale, {0.5, 1}, QPointF(0.5, 0.5), QStringLiteral("_h6"));
    // These indexes repeat the order of the addHandle calls above; a handle inserted earlier would
    // shift them.
    hdict = {{QStringLiteral("h1"), 0}, {QStringLiteral("h2"), 1}, {QStringLiteral("h3"), 2}, {QStringLiteral("h4"), 3}};
}

void QuadROI::reset()
{
    if (oldpos.size() < 4)
        throw AttributeError(QStringLiteral("'QuadROI' object has no attribute 'oldpos'"));
    // Only the first four points count, and their order does not matter to the rectangle they
    // span.
    QRectF r = QPolygonF(QList<QPointF>(oldpos.begin(), oldpos.begin() + 4)).boundingRect();
    setState(RoiState{r.topLeft(), r.size(), 0});
}

bool QuadROI::checkpos(const QPointF &pos) const
{
    logging::printLine(QStringLiteral("checkpos (%1, %2)").arg(pos.x()).arg(pos.y()));
    // dim is (rows, columns), so x is held against second: with dim (100, 1024), x may reach 1024
    // and y 100. Written as a negation so that NaN is refused.
    if (!(pos.x() >= 0 && pos.x() <= double(dim.second))) return false;
    return pos.y() >= 0 && pos.y() <= double(dim.first);
}

namespace {
// The given points are the middles of the band's ends, while a state starts at a corner, so the
// start moves half a width back across the line. From (0, 5) to (10, 5) at width 4 gives pos (0,
// 3) and size 10 x 4.
RoiState lineState(QPointF pos1, QPointF pos2, double width)
{
    const QPointF d = pos2 - pos1;
    const double ra = std::atan2(d.y(), d.x());
    const QPointF c(width / 2 * std::sin(ra), -width / 2 * std::cos(ra));
    return RoiState{pos1 + c, QSizeF(norm(d), width), qRadiansToDegrees(ra)};
}
} // namespace

LineROI::LineROI(QPointF pos1, QPointF pos2, double width, const QString &name, QObject *parent)
    : RegionOfInterest(Kind::Line, lineState(pos1, pos2, width), name, parent)
{
    handleSize = 6;
    // The two end handles must come first, since pos1() and pos2() read handles 0 and 1.
    addHandle(HandleKind::ScaleRotate, {0, 0.5}, QPointF(1, 0.5), QStringLiteral("_h1"));
    addHandle(HandleKind::ScaleRotate, {1, 0.5}, QPointF(0, 0.5), QStringLiteral("_h2"));
    // Scales across the line about its middle, so a change of width leaves both ends in place.
    addHandle(HandleKind::Scale, {0.5, 1}, QPointF(0.5, 0.5), QStringLiteral("_r1"));
}

QPointF LineROI::pos1() const { return handlePos(0); }
QPointF LineROI::pos2() const { return handlePos(1); }

// ---- pixels --------------------------------------------------------------------------

ArraySlice getArraySlice(const RegionOfInterest &roi, qint64 rows, qint64 cols)
{
    const QRectF br = roi.boundingRect();
    ArraySlice s;
    // Partly covered pixels are taken whole: a box from 2.3 to 5.1 gives columns 2 to 5, so col1
    // is 6.
    s.col0 = std::clamp<qint64>(qint64(std::floor(br.left() + kEdge)), 0, cols);
    // Starting the range at col0 keeps the count from going negative: a box at 12..15 over 10
    // columns gives 10 and 10, an empty slice.
    s.col1 = std::clamp<qint64>(qint64(std::ceil(br.right() - kEdge)), s.col0, cols);
    s.row0 = std::clamp<qint64>(qint64(std::floor(br.top() + kEdge)), 0, rows);
    s.row1 = std::clamp<qint64>(qint64(std::ceil(br.bottom() - kEdge)), s.row0, rows);
    return s;
}

// Does not check the slice against the array; it must already be clipped, as getArraySlice does.
PixelBlock readBlock(const NdArray &array, const ArraySlice &slice)
{
    checkImage(array);
    const qint64 ncols = qint64(array.shape()[1]);
    PixelBlock out;
    out.rows = slice.rows();
    out.cols = slice.cols();
    out.values.resize(size_t(out.rows * out.cols));
    withElements(array, [&](const auto *p) {
        double *dst = out.values.data();
        for (qint64 r = slice.row0; r < slice.row1; ++r) {
            const auto *row = p + r * ncols;
            for (qint64 c = slice.col0; c < slice.col1; ++c) *dst++ = double(row[c]);
        }
    });
    return out;
}

PixelBlock resampleRegion(const RegionOfInterest &roi, const NdArray &array)
{
    checkImage(array);
    const qint64 rows = qint64(array.shape()[0]), cols = qint64(array.shape()[1]);
    const RoiState &s = roi.state();
    // At least one sample each way, so a band 0.3 wide still yields a row. lineTouchesImage and
    // sampleColumns repeat this rounding and must stay in step, or values and wavelengths differ
    // in number.
    const qint64 L = std::max<qint64>(1, qint64(std::lround(s.size.width())));
    const qint64 W = std::max<qint64>(1, qint64(std::lround(s.size.height())));
    PixelBlock out;
    out.rows = W;
    out.cols = L;
    out.values.resize(size_t(W * L));
    // Leaves the block at zeros; below, a clamp up to -1 would be undefined and there is no pixel
    // to read.
    if (rows == 0 || cols == 0) return out;
    const QPointF ex = axisX(s.angle), ey = axisY(s.angle);
    withElements(array, [&](const auto *p) {
        auto pixel = [&](qint64 r, qint64 c) { return double(p[r * cols + c]); };
        for (qint64 j = 0; j < W; ++j) {
            for (qint64 i = 0; i < L; ++i) {
                // Steps start at the corner itself, so an upright region at a whole-numbered
                // position reads pixels exactly, without blending.
                const QPointF q = s.pos + double(i) * ex + double(j) * ey;
                const double x = std::clamp(q.x(), 0.0, double(cols - 1));
                const double y = std::clamp(q.y(), 0.0, double(rows - 1));
                const qint64 c0 = qint64(std::floor(x)), r0 = qint64(std::floor(y));
                const qint64 c1 = std::min(c0 + 1, cols - 1), r1 = std::min(r0 + 1, rows - 1);
                const double fx = x - double(c0), fy = y - double(r0);
                // Weights by distance: x = 2.25 takes 0.75 of column 2 and 0.25 of column 3. A
                // neighbour of zero weight is skipped, because a NaN there would spoil the sum
                // even when multiplied by 0.
                const double top = pixel(r0, c0) * (1 - fx) + (fx > 0 ? pixel(r0, c1) * fx : 0);
                const double bottom = fy > 0 ? pixel(r1, c0) * (1 - fx) + (fx > 0 ? pixel(r1, c1) * fx : 0) : 0;
                out.values[size_t(j * L + i)] = top * (1 - fy) + bottom * fy;
            }
        }
    });
    return out;
}

namespace {
// Whether a sample of the line lies on a pixel of the image (pixel c covers [c, c + 1)).
bool lineTouchesImage(const RegionOfInterest &roi, qint64 rows, qint64 cols)
{
    // Walks the same sample points as resampleRegion, before they are clamped to the edge, and
    // stops at the first one on the image.
    const RoiState &s = roi.state();
    const qint64 L = std::max<qint64>(1, qint64(std::lround(s.size.width())));
    const qint64 W = std::max<qint64>(1, qint64(std::lround(s.size.height())));
    const QPointF ex = axisX(s.angle), ey = axisY(s.angle);
    for (qint64 j = 0; j < W; ++j)
        for (qint64 i = 0; i < L; ++i) {
            const QPointF q = s.pos + double(i) * ex + double(j) * ey;
            if (q.x() > -kEdge && q.x() < double(cols) && q.y() > -kEdge && q.y() < double(rows)) return true;
        }
    return false;
}
} // namespace

std::vector<double> sampleColumns(const RegionOfInterest &roi)
{
    const RoiState &s = roi.state();
    const qint64 L = std::max<qint64>(1, qint64(std::lround(s.size.width())));
    const qint64 W = std::max<qint64>(1, qint64(std::lround(s.size.height())));
    // The mean column of the W samples across the line at each step along it.
    std::vector<double> xs(static_cast<size_t>(L));
    // Positions change linearly across the line, so the mean of the W samples is the point halfway
    // between the first and the last: step 1 for W = 3, 1.5 for W = 4.
    for (qint64 i = 0; i < L; ++i) xs[size_t(i)] = roi.mapToImage({double(i), double(W - 1) / 2}).x();
    return xs;
}

// Rows holding 1, 2 and 3 in a column give 2 as mean and 6 as sum. The mean needs at least one
// row, which the callers here ensure.
std::vector<double> reduceRows(const PixelBlock &block, bool mean)
{
    std::vector<double> out(size_t(block.cols), 0.0);
    for (qint64 r = 0; r < block.rows; ++r) {
        const double *row = block.values.data() + r * block.cols;
        for (qint64 c = 0; c < block.cols; ++c) out[size_t(c)] += row[c];
    }
    if (mean)
        for (double &v : out) v /= double(block.rows);
    return out;
}

double interpolateAt(const std::vector<double> &table, double index)
{
    // Must come first: size() - 1 would wrap around on an empty table.
    if (table.empty()) return std::nan("");
    const double x = std::clamp(index, 0.0, double(table.size() - 1));
    const size_t i0 = size_t(std::floor(x));
    const size_t i1 = std::min(i0 + 1, table.size() - 1);
    const double f = x - double(i0);
    // A whole index returns its entry untouched, so a NaN neighbour cannot leak in. For {500,
    // 502}, index 0.25 gives 500.5.
    return f == 0 ? table[i0] : table[i0] * (1 - f) + table[i1] * f;
}

namespace {
// The wavelength at a column position, held at the image's edge. A column beyond the
// wavelength table (a region wider than its calibration) has none: NaN, as the whole
// image gives it, where the table's last wavelength named every such column alike.
double columnWavelength(const std::vector<double> &table, double col, qint64 cols)
{
    // Same clamp as for the pixels, so a sample past the edge gets the wavelength of the edge
    // column it reads.
    const double x = std::clamp(col, 0.0, double(std::max<qint64>(cols, 1) - 1));
    // Tested before interpolateAt, which would hold the last entry: with 10 columns and 8
    // wavelengths, column 7.5 gives NaN.
    if (table.empty() || x > double(table.size() - 1)) return std::nan("");
    return interpolateAt(table, x);
}
} // namespace

RegionValues cutRegion(const RegionOfInterest &roi, const VlmROI &data)
{
    const NdArray &array = data.data();
    checkImage(array);
    const std::vector<double> wavelength = data.wavelength().toDoubleVector();
    RegionValues out;
    if (roi.kind() == RegionOfInterest::Kind::Rect) {
        const ArraySlice s = getArraySlice(roi, qint64(array.shape()[0]), qint64(array.shape()[1]));
        if (s.rows() == 0 || s.cols() == 0) throw ValueError(QCoreApplication::translate("Imageview", "The region lies outside the image."));
        out.values = readBlock(array, s);
        const qint64 cols = qint64(array.shape()[1]);
        // One x per column of the slice, matching the block's columns.
        for (qint64 c = s.col0; c < s.col1; ++c) out.x.push_back(columnWavelength(wavelength, double(c), cols));
        return out;
    }
    // A line's samples are paired with the wavelengths of the columns they lie on: the
    // first columns of its bounding rectangle, in their order, are other columns than
    // a tilted line's samples cross, and named them with wavelengths they do not have.
    // A line none of whose samples lies on the image (another frame, smaller than the
    // one it was drawn on) is off it, like such a rectangle: its samples, held at the
    // edge, gave the edge pixels as its spectrum.
    if (!lineTouchesImage(roi, qint64(array.shape()[0]), qint64(array.shape()[1])))
        throw ValueError(QCoreApplication::translate("Imageview", "The region lies outside the image."));
    // Reached only after the test above, because resampling yields edge values even for a line
    // wholly outside.
    out.values = resampleRegion(roi, array);
    const qint64 cols = qint64(array.shape()[1]);
    for (double col : sampleColumns(roi)) out.x.push_back(columnWavelength(wavelength, col, cols));
    return out;
}

// Takes the same two paths as cutRegion but returns no wavelengths; the length follows from rf
// alone, so a caller combining it with another region's values has to match the columns.
std::vector<double> backgroundSpectrum(const RegionOfInterest &rf, const VlmROI &data, bool mean)
{
    const NdArray &array = data.data();
    checkImage(array);
    if (rf.kind() == RegionOfInterest::Kind::Rect) {
        const ArraySlice s = getArraySlice(rf, qint64(array.shape()[0]), qint64(array.shape()[1]));
        if (s.rows() == 0 || s.cols() == 0)
            throw ValueError(QCoreApplication::translate("Imageview", "The background region lies outside the image."));
        return reduceRows(readBlock(array, s), mean);
    }
    // A line off the image has no background to give: its samples, held at the image's
    // edge, read the edge row (or column) and named it the background.
    if (!lineTouchesImage(rf, qint64(array.shape()[0]), qint64(array.shape()[1])))
        throw ValueError(QCoreApplication::translate("Imageview", "The background region lies outside the image."));
    return reduceRows(resampleRegion(rf, array), mean);
}

} // namespace velmora
