#pragma once
// The regions of interest of the spectrum window's image view and the pixels under
// them (velmora.widget.vlmspewidget.specdatapanel, the region half; no widgets).
//
// Coordinates are those of the image: x counts the columns of a region array (pixel c
// covers [c, c + 1)), y its rows, row 0 at the top. A region is a rectangle given by
// its position (its (0, 0) corner), its size along its own axes and its angle in
// degrees; handles sit at fractions (u, v) of that size.
//
// - QuadROI: an axis-parallel rectangle with four corner scale handles, a translate
//   handle and an edge scale handle.
// - LineROI: a band of a width laid along a segment pos1 -> pos2, with a scale-rotate
//   handle on each end and a width handle.
// - Every handle drag is accepted only while the requested point lies inside
//   viewbound (edges included); a region dragged by its body stays inside maxBounds.
//
// The pixel readers take region arrays in their stored orientation (rows x columns,
// columns spectral) and give values in the same orientation, spectral axis last:
// - a rectangle reads its bounding rectangle's rows and columns, clipped to the array;
// - a line is resampled on its own axes, one sample per pixel of its length (L) and of
//   its width (W), bilinear between pixels and held at the image's edge. Its x values
//   are the wavelengths at the columns its samples lie on, so a tilted line gets the
//   wavelengths it crosses and a vertical one the same wavelength throughout.
#include "core/ndarray.h"

#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class VlmROI;

struct RoiState {
    QPointF pos;
    QSizeF size;
    double angle = 0;   // degrees, counter-clockwise in image coordinates
    friend bool operator==(const RoiState &, const RoiState &) = default;
};

enum class HandleKind { Scale, Translate, ScaleRotate };

struct RoiHandle {
    HandleKind kind = HandleKind::Scale;
    QPointF position;                 // (u, v) fraction of the size
    std::optional<QPointF> centre;    // the point the handle scales or turns about
    QString name;
};

class RegionOfInterest : public QObject {
    Q_OBJECT
public:
    enum class Kind { Rect, Line };
    RegionOfInterest(Kind kind, RoiState state, QString name, QObject *parent = nullptr);

    Kind kind() const { return kind_; }
    const QString &name() const { return name_; }
    const RoiState &state() const { return state_; }
    // Takes position, size and angle; emits sigRegionChanged when they changed and
    // update is set.
    void setState(const RoiState &state, bool update = true);
    // Moves the region by (dx, dy) (no bound applied).
    void moveBy(double dx, double dy);

    const std::vector<RoiHandle> &handles() const { return handles_; }
    // The handle's place in image coordinates.
    QPointF handlePos(int index) const;
    // A point given along the region's own axes (in pixels) in image coordinates.
    QPointF mapToImage(const QPointF &local) const;
    // The four corners, from the position on, counter-clockwise in region axes.
    QPolygonF outline() const;
    QRectF boundingRect() const;

    // The drag hooks: whether a handle may go to point (inside viewbound, edges
    // included; never without a viewbound).
    bool checkPointMove(int handle, const QPointF &point) const;
    // Moves a handle to point as a user's drag does; false (nothing changed) when the
    // point is refused.
    bool moveHandle(int handle, const QPointF &point);
    // Moves the whole region by delta, held inside maxBounds when there is one.
    void translate(const QPointF &delta);

    std::optional<QRectF> maxBounds;
    std::optional<QRectF> viewbound;
    // The (rows, columns) of the image the region was last fitted to; (0, 0) when new.
    std::pair<qint64, qint64> dim{0, 0};
    QPen pen;
    // Handle size in pixels on screen.
    int handleSize = 8;

signals:
    void sigRegionChanged();

protected:
    void addHandle(HandleKind kind, QPointF position, std::optional<QPointF> centre, const QString &suffix);

private:
    Kind kind_;
    RoiState state_;
    QString name_;
    std::vector<RoiHandle> handles_;
};

class QuadROI : public RegionOfInterest {
    Q_OBJECT
public:
    // centered and sideScalers are accepted and change nothing.
    QuadROI(QPointF pos, QSizeF size, bool centered = false, bool sideScalers = false, const QString &name = QString(),
            QObject *parent = nullptr);
    // The four corner handles by "h1" ... "h4" (their indexes).
    std::map<QString, int> hdict;
    // The positions reset() gives the corner handles, in hdict's order.
    std::vector<QPointF> oldpos;
    // Puts the region back so that its corners sit at oldpos (the rectangle they span);
    // AttributeError while oldpos holds fewer than four points.
    void reset();
    // Whether 0 <= x <= columns and 0 <= y <= rows of dim; the point is traced on
    // standard output.
    bool checkpos(const QPointF &pos) const;
};

class LineROI : public RegionOfInterest {
    Q_OBJECT
public:
    LineROI(QPointF pos1, QPointF pos2, double width, const QString &name = QString(), QObject *parent = nullptr);
    // The segment's ends (the middles of the start and the end edge).
    QPointF pos1() const;
    QPointF pos2() const;
};

// A block of values in stored orientation (rows x columns), row-major.
struct PixelBlock {
    qint64 rows = 0, cols = 0;
    std::vector<double> values;
    double at(qint64 r, qint64 c) const { return values[size_t(r * cols + c)]; }
};

// Half-open index ranges of a region's bounding rectangle, clipped to an array of
// rows x cols (empty ranges when it lies outside).
struct ArraySlice {
    qint64 col0 = 0, col1 = 0, row0 = 0, row1 = 0;
    qint64 cols() const { return col1 - col0; }
    qint64 rows() const { return row1 - row0; }
};
ArraySlice getArraySlice(const RegionOfInterest &roi, qint64 rows, qint64 cols);

// The values of a 2-D array inside a slice.
PixelBlock readBlock(const NdArray &array, const ArraySlice &slice);
// The region resampled on its own axes: W rows (across) x L columns (along); bilinear,
// held at the array's edge.
PixelBlock resampleRegion(const RegionOfInterest &roi, const NdArray &array);
// The column of each of a line region's L steps along it (the mean over its W samples
// across).
std::vector<double> sampleColumns(const RegionOfInterest &roi);

// Mean (or sum) over the rows of a block: one value per column.
std::vector<double> reduceRows(const PixelBlock &block, bool mean);

// The region's x values (wavelengths) and values (k x n, spectral last) on one region
// of interest's data. ValueError when the region covers no pixel of it.
struct RegionValues {
    std::vector<double> x;
    PixelBlock values;
};
RegionValues cutRegion(const RegionOfInterest &roi, const VlmROI &data);
// The background spectrum under a reference region: its values reduced over the rows
// (mean or sum), one per column it covers.
std::vector<double> backgroundSpectrum(const RegionOfInterest &rf, const VlmROI &data, bool mean);

// Linear interpolation of a table at a fractional index, held at the ends.
double interpolateAt(const std::vector<double> &table, double index);

} // namespace velmora
