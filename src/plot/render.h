#pragma once
#include <cmath>
// The renderer: draws paths, polylines, markers, text and images in display
// coordinates (pixels, origin bottom left) onto a QPainter.
//
// One renderer serves every output: raster images (QImage), SVG and PostScript
// (the engine's own paint devices) and PDF (QPdfWriter). All of these
// devices are set up with a logical resolution of 72 dpi, so font point sizes are
// pixel sizes (see font.h).
#include "plot/geometry.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPaintDevice;

namespace velmora::plot {

class Transform;

// The 72 dpi device all text is measured against.
QPaintDevice *measuring_device();

enum class OutputKind { Raster, Svg, Pdf, Ps };

// How a stroke or fill is drawn. Lengths are in points, the clip box in display
// pixels.
struct GraphicsContext {
    double linewidth = 1.0;
    QColor color = Qt::black;
    std::vector<double> dashes;     // on/off lengths in points; empty: solid
    double dash_offset = 0.0;
    Qt::PenCapStyle capstyle = Qt::FlatCap;
    Qt::PenJoinStyle joinstyle = Qt::RoundJoin;
    bool antialiased = true;
    std::optional<Bbox> clip_rect;
    std::optional<QPainterPath> clip_path;   // Qt (top-left) coordinates
    QString hatch;
    QColor hatch_color = Qt::black;
    double hatch_linewidth = 1.0;
    // Snap rectilinear shapes to the pixel grid (raster output).
    bool snap = true;
};

class Renderer {
public:
    Renderer(QPainter &painter, double width, double height, double dpi, OutputKind kind);
    ~Renderer();

    QPainter &painter() { return p_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double dpi() const { return dpi_; }
    OutputKind kind() const { return kind_; }
    bool is_vector() const { return kind_ != OutputKind::Raster; }
    double points_to_pixels(double pt) const { return pt * dpi_ / 72.0; }
    QPointF to_qt(double x, double y) const { return {x, height_ - y}; }
    // Pixels of an embedded picture per unit of vector output (matplotlib's image
    // magnification: the dpi asked over 72); 1 for raster output.
    double image_magnification() const { return imageMag_; }
    void set_image_magnification(double m) { imageMag_ = m > 0 && std::isfinite(m) ? m : 1.0; }
    // Path simplification threshold (pixels) for long polylines; 0 disables.
    void set_simplify_threshold(double t) { simplify_ = t; }

    // A path already in Qt coordinates: filled with fill (if given and not fully
    // transparent), hatched, then stroked with the context (linewidth > 0).
    void draw_path(const QPainterPath &qpath, const GraphicsContext &gc, const QColor *fill = nullptr);
    // Draws many short polylines in order, each as draw_polyline draws it (or, with
    // asPaths, as draw_path draws it, with fill if given, as a path of straight edges,
    // winding rule): polyline i has the display points starts[i] to starts[i + 1]
    // (or the end) of x and y. false (nothing drawn) where it cannot, and the caller
    // draws them one by one.
    bool draw_polylines(const std::vector<double> &x, const std::vector<double> &y, const std::vector<size_t> &starts,
                        const GraphicsContext &gc, bool asPaths = false, const QColor *fill = nullptr);
    // A polyline in display coordinates; NaN breaks it. Long lines are simplified
    // as matplotlib does (near-collinear runs merged), which keeps every excursion.
    void draw_polyline(const double *x, const double *y, size_t n, const GraphicsContext &gc);
    // The same for points that t (if given) maps to display coordinates.
    void draw_polyline(const double *x, const double *y, size_t n, const Transform *t, const GraphicsContext &gc);
    // The same marker (a path in pixels around the origin, y up) at n display
    // positions. Raster output draws from a cached sprite.
    void draw_markers(const Path &marker, const GraphicsContext &gc, const QColor *fill, const double *x,
                      const double *y, size_t n);
    // Text at a baseline start point (display coordinates), rotated by angle
    // degrees counter-clockwise around it.
    void draw_text(const QString &s, const QFont &font, const QColor &color, double x, double y, double angle,
                   const GraphicsContext &gc);
    // An image with its lower left corner at (x, y) display, w by h pixels.
    void draw_image(const QImage &img, double x, double y, double w, double h, const GraphicsContext &gc,
                    bool smooth = true);

    // Clip state used by the draw calls (cached on the painter).
    void apply_clip(const GraphicsContext &gc);
    QPen make_pen(const GraphicsContext &gc) const;

    // What of the device can be seen, in Qt coordinates of this renderer, within the
    // clip box of gc; false where nothing can.
    bool visible_rect(const GraphicsContext &gc, QRectF &rect) const;
    // How far beyond a pen's line its stroke may reach (a miter join: 4 widths), and
    // an antialiased edge's pixel.
    static double stroke_margin(const QPen &pen);
    // Shapes reaching further than this beyond what can be seen (pixels) are cut to
    // it, with the margin of their pen, before Qt draws them (plot/pathclip.h); shapes
    // within it go to Qt as they are.
    static constexpr double kClipReach = 1024;

private:
    void hatch_path(const QPainterPath &qpath, const GraphicsContext &gc);
    bool draw_lines_in_strips(const std::vector<QLineF> &segs, const QPen &pen);
    // Runs of a polyline's points (each drawn as one polyline), in strips as
    // draw_lines_in_strips draws segments.
    struct StripRun {
        int begin, count;
    };
    bool draw_runs_in_strips(const std::vector<QPointF> &pts, const std::vector<StripRun> &runs, const QPen &pen);
    // The fill of a long outline in tiles; with `stroke` the fill of the outline of
    // its line that Qt's stroker makes with that pen.
    bool fill_path_in_tiles(const QPainterPath &qpath, const QColor &fill, const QPen *stroke = nullptr);
    // The line of a long outline, filled in tiles as the outline Qt's stroker makes of
    // it, where that gives the pixels Qt's stroke does (can_stroke_in_tiles).
    bool can_stroke_in_tiles(const QPainterPath &qpath, const QPen &pen) const;
    bool stroke_path_in_tiles(const QPainterPath &qpath, const QPen &pen);
    // The image under the painter where painters of its strips or tiles can stand in
    // for it (ARGB32 premultiplied, the painter shifted by whole pixels only; tx, ty
    // the shift), else nullptr.
    QImage *shifted_image(int &tx, int &ty) const;
    // Whether the painter blends plainly (source over, full opacity).
    bool plain_blend() const;
    // The clip box in device pixels of the image shifted by (tx, ty), if one is set.
    std::optional<QRectF> device_clip(int tx, int ty) const;
    // Paints `area` of img in k vertical strips, each on its own thread: paint draws
    // on a copy of img a little wider than the strip, with the painter's render hints,
    // clip (device pixels; none if null) and shift, given the strip's x range in
    // painter coordinates; each strip's own pixels are then copied back.
    void paint_in_strips(QImage &img, const QRect &area, int k, int tx, int ty, const QRectF &clip,
                         const std::function<void(QPainter &, double x0, double x1)> &paint) const;

    QPainter &p_;
    double width_, height_, dpi_;
    OutputKind kind_;
    QRectF deviceView_; // the device's rectangle in this renderer's coordinates
    double simplify_ = 1.0 / 9.0;
    double imageMag_ = 1.0;
    // current clip
    bool clipSet_ = false;
    Bbox clipRect_;
    bool clipHasPath_ = false;
    struct Sprite {
        QImage image;
        QRect ink;                      // the part of the image with ink
        std::vector<uint32_t> packed;   // the ink rows, each padded to a multiple of 4 pixels
        int pw = 0;                     // padded row width
    };
    QHash<QByteArray, Sprite> sprites_;
};

// simplify_polyline() fed in blocks: feed() any number of times, then finish().
class PolylineSimplifier {
public:
    PolylineSimplifier(double threshold, double flip_height, const Bbox *cull, std::vector<QPointF> &out,
                       std::vector<int> &starts);
    void feed(const double *x, const double *y, size_t n);
    void finish();

private:
    void put(double x, double y) { out_.emplace_back(x, H_ - y); }
    void flush();
    void startSub(double x, double y);

    std::vector<QPointF> &out_;
    std::vector<int> &starts_;
    double thr2_;
    bool simplify_;
    double H_;
    bool cullOn_;
    Bbox cull_;
    bool haveStart_ = false, haveDir_ = false;
    double lastx_ = 0, lasty_ = 0;
    double origdx_ = 0, origdy_ = 0, origdNorm2_ = 0;
    double fwdMax_ = 0, backMax_ = 0;
    bool lastFwd_ = false, lastBack_ = false;
    double startx_ = 0, starty_ = 0, nextx_ = 0, nexty_ = 0, nextbx_ = 0, nextby_ = 0;
    double px_ = kNaN, py_ = kNaN;
};

// Path simplification of a polyline in display coordinates (matplotlib's
// algorithm: runs of points whose perpendicular distance from the current
// direction stays below threshold collapse to their extreme points). NaN points
// start a new sub-path: the output marks those with NaN as well.
void simplify_polyline(const double *x, const double *y, size_t n, double threshold, std::vector<QPointF> &out,
                       std::vector<int> &starts, double flip_height, const Bbox *cull = nullptr);

} // namespace velmora::plot
