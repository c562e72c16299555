// Antialiased filling of many small polygons, painted in order over a premultiplied
// ARGB32 image (the faces of a 3-D surface): each pixel takes the exact area of the
// polygon inside it (even-odd rule) and is blended source-over as Qt's raster engine
// blends a coverage. Each row of pixels is made from the polygon's geometry in that
// row alone, so a polygon filled in bands of rows on several threads gives the same
// pixels as filled whole. Qt's rasterizer works to 1/256 of a pixel; the coverages
// here differ from its own by a level or two of 255 along the edges.
//
// An AreaFiller is used by one thread; fillers on other threads may paint other rows
// of the same image at the same time.
#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace velmora::plot {

class AreaFiller
{
public:
    // Paints into the image at `bits` (rows `bytesPerLine` apart) the pixels inside
    // `clip` (device pixels, within the image), placing the corners given to fill() at
    // corner + `offset`.
    AreaFiller(uchar *bits, qsizetype bytesPerLine, QRect clip, QPointF offset);

    // Paints from now on only the rows top to bottom - 1 (a band) of the clip.
    void limitRows(int top, int bottom);

    // Fills the polygon of `count` finite corners with the premultiplied colour;
    // `bounds` is the corners' bounding box (before the offset).
    void fill(const QPointF *corners, int count, const QRectF &bounds, QRgb premultiplied);

    // The device rectangle a clip rectangle of the painter's covers in the raster
    // engine, given the translation of its transform: each edge rounded to a pixel.
    static QRect deviceClip(const QRectF &clip, QPointF translation, QSize image);

private:
    void edge(double x0, double y0, double x1, double y1);
    void rows(double x0, double y0, double x1, double y1, float direction);
    void steepRows(double x0, double y0, double slope, int from, int to, float direction);
    void ramp(int column, int first, int n, int64_t a, int64_t b);
    void once(int column, int row, float area);
    void blend(QRgb colour);

    uchar *bits_;
    qsizetype bytesPerLine_;
    QRect clip_;
    QPointF offset_;
    int top_, bottom_; // the rows painted, bottom excluded
    // The signed area each pixel's row gains from it rightwards, over the polygon's
    // columns (two more for what spills past the last), in units of 2^-32 of a pixel
    // and as second differences down each column (two rows more for the ends), kept
    // zero between fills; and the two running sums down each column.
    std::vector<int64_t> area_, down_;
    int left_ = 0, width_ = 0, first_ = 0, height_ = 0; // the columns and rows area_ spans
};

} // namespace velmora::plot
