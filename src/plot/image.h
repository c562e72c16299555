#pragma once
// Images and meshes: AxesImage (imshow) and QuadMesh (pcolormesh, hist2d), with
// the 2-D array type they take.
//
// An AxesImage is a regular array of values (colour-mapped through a norm and a
// colour map) or of RGB(A) colours, stretched over its extent in data coordinates
// and resampled at draw time to the pixels it covers: "nearest" takes the cell
// under each pixel centre, "bilinear" interpolates between cell centres and
// "antialiased" (the default) averages the cells under a pixel when the image is
// shrunk or enlarged less than three times, else behaves as "nearest". Only the
// part inside the axes is resampled, so a large array costs what the pixels cost.
//
// A QuadMesh is a grid of quadrilaterals given by the (rows + 1) x (cols + 1)
// corner coordinates, one value per cell; a NaN value leaves its cell empty (the
// colour map's bad colour). On images, a rectilinear mesh is drawn as one image.
#include "plot/artist.h"
#include "plot/collections.h"

#include <QImage>

#include <vector>

namespace velmora::plot {

// A row-major 2-D array of numbers, or with channels 3 or 4, of RGB(A) colours
// (rows x cols x channels). NaN is a missing value.
struct Grid2D {
    int rows = 0, cols = 0, channels = 1;
    std::vector<double> data;

    Grid2D() = default;
    Grid2D(int rows, int cols, std::vector<double> data, int channels = 1);
    // Rows of equal length; ValueError when they differ.
    Grid2D(const std::vector<std::vector<double>> &nested);
    Grid2D(std::initializer_list<std::vector<double>> nested) : Grid2D(std::vector<std::vector<double>>(nested)) {}
    bool empty() const { return rows == 0 || cols == 0; }
    size_t size() const { return size_t(rows) * size_t(cols); }
    double operator()(int r, int c) const { return data[(size_t(r) * cols + c) * channels]; }
    double &operator()(int r, int c) { return data[(size_t(r) * cols + c) * channels]; }
    double at(int r, int c, int ch) const { return data[(size_t(r) * cols + c) * channels + ch]; }
    Grid2D transposed() const;
    // Smallest and largest finite value (NaN, NaN when there is none).
    std::pair<double, double> finite_range() const;
};

// Infinite values made missing (NaN), as matplotlib's images and meshes mask the
// invalid values of the data they are given.
void maskInfinite(std::vector<double> &values);

class AxesImage : public Artist, public ScalarMappable {
public:
    explicit AxesImage(const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("AxesImage"); }
    bool isinstance(const QString &name) const override;

    // Values (channels 1) or colours in [0, 1] (channels 3 or 4). ValueError for an
    // empty array or another channel count.
    void set_data(const Grid2D &A);
    // The norm's missing limits from the data.
    void autoscale_None() override;
    const Grid2D &get_data() const { return A_; }
    // left, right, bottom, top in data coordinates.
    void set_extent(const std::vector<double> &extent);
    std::vector<double> get_extent() const;
    // "upper" (row 0 at the top) or "lower".
    void set_origin(const QString &origin);
    QString get_origin() const { return origin_; }
    // "nearest", "none", "bilinear", "antialiased"; ValueError for anything else.
    void set_interpolation(const QString &name);
    QString get_interpolation() const { return interpolation_; }

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool contains(const MouseEventInfo &e) override;
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;
    // The value (first channel) of the cell under a data point, NaN outside.
    double get_cursor_data(double x, double y) const;
    // What the pointer at a data point over the image reads, as matplotlib's toolbar
    // adds it below the coordinates: "[0.500]", the value with the digits a step of
    // the colour map resolves ("[]" for a missing one), or "[0.5, 0.2, 0.1]" for a
    // colour; empty outside the image.
    QString format_cursor_data(double x, double y);

    // The image as drawn over a box of display pixels (x0, y0 lower left, w x h
    // pixels), through display-to-data transform inv. Exposed for the tests.
    QImage resample(const Transform &inv, int x0, int y0, int w, int h, double dispW, double dispH);

private:
    Grid2D A_;
    // What the norms scale by: the smallest and largest finite value and the
    // smallest positive one (empty: none is finite), once known.
    std::vector<double> extremes_;
    bool extremesKnown_ = false;
    std::vector<double> extent_;   // empty: the default for the array and origin
    QString origin_;
    QString interpolation_;
};

class QuadMesh : public Collection {
public:
    // Corners: (rows + 1) x (cols + 1) points, row-major; C: rows x cols values.
    QuadMesh(int rows, int cols, std::vector<Point> corners, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("QuadMesh"); }
    bool isinstance(const QString &name) const override;
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    const std::vector<Point> &get_coordinates() const { return corners_; }
    // Whether columns share x and rows share y (a rectilinear grid).
    bool rectilinear() const { return rectilinear_; }
    // Gouraud shading: the array holds a value per corner ((rows + 1) x (cols + 1)),
    // and each cell is four triangles about its centre (the mean of its corners'
    // colours), their colours interpolated between their points, drawn as one picture
    // (embedded at the figure's resolution in vector output). No edges are drawn.
    void set_gouraud(bool gouraud) { gouraud_ = gouraud; }
    bool gouraud() const { return gouraud_; }

    void draw(Renderer &r) override;
    Bbox get_datalim() const;

protected:
    Rgba default_facecolor() const override;
    Value default_edgecolor() const override { return QStringLiteral("none"); }

private:
    // Rectilinear cells drawn as one image of their face colours (false: not
    // separable on the renderer).
    bool draw_as_image(Renderer &r);
    // The face colours as ARGB32 pixels (one per cell when colour-mapped, cycling
    // otherwise).
    std::vector<QRgb> cell_pixels();
    void draw_gouraud(Renderer &r);

    int rows_, cols_;
    std::vector<Point> corners_;
    bool rectilinear_ = false;
    bool gouraud_ = false;
};

} // namespace velmora::plot
