#pragma once
// 3-D axes after mplot3d: a view from elevation and azimuth angles (and roll)
// through a perspective or orthographic projection of the data box, panes, 3-D
// axis lines, grids, ticks and tick labels, x/y/z labels; lines (plot3D),
// scatters with depth shading (scatter3D), surfaces with depth sorting and
// shading (plot_surface), wireframes; mouse rotation on the canvas.
//
// The x and y limits are the axes' own (get_xlim/set_xlim), with the x and y axis
// objects giving their locators and formatters; z has its own limits, locator and
// formatter. The 2-D view of the axes is mplot3d's fixed window of projected
// coordinates.
#include "plot/axes.h"

#include <array>

namespace velmora::plot {

class Axes3D;
class FigureCanvas;

// A 4 x 4 matrix, row-major.
using Mat4 = std::array<double, 16>;

// Projected point: x and y in the projection window, z the depth.
struct Proj3 {
    double x, y, z;
};

// The map from the projection window to display coordinates of 3-D axes, taken
// once for many points.
struct WindowToDisplay {
    Bbox box;
    double x0, x1, y0, y1;   // the window
    Point operator()(double px, double py) const
    {
        return {box.x0 + (px - x0) / (x1 - x0) * box.width(), box.y0 + (py - y0) / (y1 - y0) * box.height()};
    }
};

// An artist drawn through the projection of its 3-D axes. depth() is what the
// axes sorts by (the smallest projected depth; drawn first when largest).
class Artist3D {
public:
    virtual ~Artist3D() = default;
    virtual double do_3d_projection(const Axes3D &ax) = 0;
};

// plot3D: a line through 3-D points.
class Line3D : public Line2D, public Artist3D {
public:
    Line3D(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Line3D"); }
    bool isinstance(const QString &name) const override;
    void draw(Renderer &r) override;
    double do_3d_projection(const Axes3D &ax) override;
    void set_data_3d(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs);
    const std::vector<double> &get_zdata() const { return zs_; }

private:
    std::vector<double> xs_, ys_, zs_;
};

// scatter3D: markers at 3-D points, far ones drawn first and (depthshade) fainter.
class Path3DCollection : public PathCollection, public Artist3D {
public:
    Path3DCollection(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, Path marker,
                     std::vector<double> sizes, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Path3DCollection"); }
    bool isinstance(const QString &name) const override;
    void draw(Renderer &r) override;
    double do_3d_projection(const Axes3D &ax) override;
    bool set_property(const QString &name, const Value &v) override;
    bool get_depthshade() const { return depthshade_; }
    void set_depthshade(bool b) { depthshade_ = b; stale(); }
    const std::vector<double> &get_zdata() const { return zs_; }

private:
    std::vector<double> xs_, ys_, zs_;
    bool depthshade_ = true;
    std::vector<Proj3> proj_;
    std::vector<size_t> order_;
};

// plot_surface: polygons in 3-D, drawn far to near (zsort "average", "min" or
// "max"); colours from the colour map of their mean z, or one colour shaded by the
// angle of each face to the light.
class Poly3DCollection : public PolyCollection, public Artist3D {
public:
    explicit Poly3DCollection(std::vector<std::vector<std::array<double, 3>>> polys, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Poly3DCollection"); }
    bool isinstance(const QString &name) const override;
    void draw(Renderer &r) override;
    double do_3d_projection(const Axes3D &ax) override;
    bool set_property(const QString &name, const Value &v) override;
    const std::vector<std::vector<std::array<double, 3>>> &get_polys() const { return polys3d_; }
    void set_zsort(const QString &z);
    // Per-face colours that override the colour map (shaded colours, facecolors).
    void set_face_colors(std::vector<Rgba> c) { faceColors_ = std::move(c); stale(); }
    const std::vector<Rgba> &face_colors() const { return faceColors_; }
    // The drawing order of the last projection (indices of faces, far first). A face
    // with a corner that is not finite, in the data or projected, is left out.
    const std::vector<size_t> &draw_order() const { return order_; }

private:
    std::vector<std::vector<std::array<double, 3>>> polys3d_;
    std::vector<Rgba> faceColors_;
    QString zsort_ = QStringLiteral("average");
    std::vector<std::vector<Proj3>> proj_;
    std::vector<size_t> order_;
};

// plot_wireframe: polylines in 3-D.
class Line3DCollection : public LineCollection, public Artist3D {
public:
    explicit Line3DCollection(std::vector<std::vector<std::array<double, 3>>> lines, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Line3DCollection"); }
    bool isinstance(const QString &name) const override;
    void draw(Renderer &r) override;
    double do_3d_projection(const Axes3D &ax) override;
    const std::vector<std::vector<std::array<double, 3>>> &get_lines3d() const { return lines3d_; }

private:
    std::vector<std::vector<std::array<double, 3>>> lines3d_;
    std::vector<std::vector<Proj3>> proj_;
};

// The z axis of 3-D axes: its view is the axes' z limits, and it holds the z
// locator, formatter, label and tick parameters. The 3-D axes draw it themselves
// (it is not a child of the axes) and take the ticks, labels and label from it.
class ZAxis : public Axis {
public:
    explicit ZAxis(Axes3D *ax);
    QString class_name() const override { return QStringLiteral("ZAxis"); }
    std::string axis_name() const override { return "z"; }
    std::pair<double, double> get_view_interval() const override;
    std::pair<double, double> get_data_interval() const override;
    double get_minpos() const override;
    // The sides of mplot3d's axes: "lower", "upper", "both", "default" or "none";
    // ValueError for any other. Kept for the record; the drawing does not use it.
    QString get_ticks_position() const { return ticksPosition_; }
    void set_ticks_position(const QString &pos);

private:
    Axes3D *ax3d_;
    QString ticksPosition_ = QStringLiteral("default");
};

class Axes3D : public Axes {
public:
    // kwargs: elev (30), azim (-60), roll (0), proj_type ("persp" or "ortho"),
    // focal_length, box_aspect ([4, 4, 3]), computed_zorder (true), and those of Axes.
    Axes3D(Figure *fig, const Bbox &position, const Record &kwargs = {});
    Axes3D(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs = {});
    ~Axes3D() override;
    QString class_name() const override { return QStringLiteral("Axes3D"); }
    bool isinstance(const QString &name) const override;

    // --- view
    void view_init(std::optional<double> elev = std::nullopt, std::optional<double> azim = std::nullopt,
                   std::optional<double> roll = std::nullopt);
    double elev() const { return elev_; }
    double azim() const { return azim_; }
    double roll() const { return roll_; }
    void set_proj_type(const QString &type, std::optional<double> focal_length = std::nullopt);
    QString get_proj_type() const { return std::isinf(focal_) ? QStringLiteral("ortho") : QStringLiteral("persp"); }
    // Ratio of the axis lengths on screen (null: 4:4:3), and a zoom factor.
    void set_box_aspect(const std::vector<double> &aspect = {}, double zoom = 1.0);
    std::array<double, 3> get_box_aspect() const { return boxAspect_; }
    // The projection matrix of the current view and limits.
    Mat4 get_proj() const;
    Proj3 project(double x, double y, double z) const;
    // Projected window coordinates to display pixels.
    Point window_to_display(double px, double py) const { return window_map()(px, py); }
    WindowToDisplay window_map() const;
    // The dragging of the mouse on the axes: rotates by 180 degrees per axes width.
    void rotate_by_drag(double dxPixels, double dyPixels);
    // The dragging with the right button: moving up by a fraction f of the axes
    // height widens each of the x, y and z limits by f of its span on both sides
    // (zooms out); moving down narrows them (zooms in), as mplot3d does.
    void zoom_by_drag(double dyPixels);

    // --- z axis and 3-D limits
    std::pair<double, double> get_zlim();
    std::pair<double, double> set_zlim(std::optional<double> bottom, std::optional<double> top = std::nullopt);
    std::pair<double, double> get_zbound() { return get_zlim(); }
    void set_zmargin(double m);
    double get_zmargin() const { return zmargin_; }
    // Three margins; margins(m) alone sets all three, as on matplotlib's 3-D axes.
    void margins3d(std::optional<double> x, std::optional<double> y, std::optional<double> z);
    // The z axis object (never null).
    std::unique_ptr<ZAxis> zaxis;
    void margins(std::optional<double> x, std::optional<double> y = std::nullopt, std::optional<double> z = std::nullopt)
    {
        if (!y && !z)
            margins3d(x, x, x);
        else
            margins3d(x, y, z);
    }
    Text *set_zlabel(const QString &label, const Record &fontdict = {}, std::optional<double> labelpad = std::nullopt,
                     const Record &kwargs = {});
    QString get_zlabel() const;
    Text *zlabel_text() const;
    void set_zticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt);
    std::vector<double> get_zticks();
    // The z tick label objects of the ticks in the view (the z axis' major labels).
    std::vector<Text *> get_zticklabels();
    // Resets what clear() of 2-D axes resets and the z axis: its data range, limits,
    // locator, formatter and label. The view angles stay.
    void clear() override;
    void invert_zaxis();
    bool zaxis_inverted();
    // Extends the data box and autoscales; on axes that held no data before, the data
    // given replaces the box (a line of no finite point leaves it empty).
    void auto_scale_xyz(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
                        bool hadData = true);
    // The same for the grids of plot_surface and plot_wireframe, X and Y possibly broadcast.
    void auto_scale_grids(const std::vector<std::vector<double>> &X, const std::vector<std::vector<double>> &Y,
                          const std::vector<std::vector<double>> &Z, bool hadData = true);
    // Whether a line, collection, patch or image is on the axes.
    bool has_data() const;
    void autoscale_view3d();
    // Whether the z limits follow the data (set_zlim turns it off).
    bool get_autoscalez_on() const { return autoscaleZ_; }
    void set_autoscalez_on(bool b) { autoscaleZ_ = b; }
    // Panes, grid and axis lines drawn (axis off: only the artists).
    void set_axis3d(bool on) { axis3don_ = on; stale(); }
    void set_pane_color(int axis, const Value &color);
    Rgba pane_color(int axis) const { return paneColor_[size_t(axis)]; }
    void grid3d(bool on) { drawGrid_ = on; stale(); }

    // --- plotting
    Line3D *plot3D(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
                   const QString &fmt = QString(), const Record &kwargs = {});
    // s in points² (null: rc lines.markersize²), c colour(s) or values for a cmap.
    Path3DCollection *scatter3D(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
                                const Value &s = Value(), const Value &c = Value(), const Record &kwargs = {});
    // X, Y, Z: row-major grids of rows x cols; X and Y may also be one row (the same
    // down every row) or one column (the same along every row), as NumPy broadcasts
    // them. kwargs: rstride,
    // cstride, rcount, ccount, color, cmap, norm, vmin, vmax, shade, facecolors,
    // alpha, linewidth, edgecolor, antialiased, label, zsort.
    Poly3DCollection *plot_surface(const std::vector<std::vector<double>> &X, const std::vector<std::vector<double>> &Y,
                                   const std::vector<std::vector<double>> &Z, const Record &kwargs = {});
    Line3DCollection *plot_wireframe(const std::vector<std::vector<double>> &X, const std::vector<std::vector<double>> &Y,
                                     const std::vector<std::vector<double>> &Z, const Record &kwargs = {});
    Text *text3D(double x, double y, double z, const QString &s, const Record &kwargs = {});

    void draw(Renderer &r) override;
    Bbox get_tightbbox(Renderer *r = nullptr) override;
    // The cursor read-out of 3-D axes: the view angles.
    QString format_coord(double x, double y) const override;

private:
    friend class ZAxis;
    void init3d(const Record &kwargs);
    static Record strip3d(const Record &kwargs, Record &own);

public:
    // The kwargs without the 3-D ones (those go to own).
    static Record strip3d_public(const Record &kwargs, Record &own);

private:
    struct CoordInfo {
        std::array<double, 3> mins, maxs, centers, deltas;
        std::array<Proj3, 8> tc;
        std::array<bool, 3> highs;
    };
    CoordInfo coord_info() const;
    void draw_pane(Renderer &r, int index, const CoordInfo &ci);
    void draw_axis(Renderer &r, int index, const CoordInfo &ci);
    // The ticks in the view and their labels; offset (when given) takes the text of
    // the offset or multiplier the labels are written with.
    std::vector<double> ticks_for(int index, QStringList &labels, QString *offset = nullptr);
    std::pair<double, double> lim(int index);

    double elev_ = 30, azim_ = -60, roll_ = 0;
    double dist_ = 10;
    double focal_ = 1;
    std::array<double, 3> boxAspect_{};
    bool computedZorder_ = true;
    bool axis3don_ = true;
    bool drawGrid_ = true;
    std::pair<double, double> zlim_{0, 1};
    double zDataMin_ = 0, zDataMax_ = 1; // the unit box until data replaces it
    bool begin_data();
    void replace_datalim(bool ux, bool uy, bool uz);
    bool autoscaleZ_ = true;
    double zmargin_ = 0.05;
    std::array<Rgba, 3> paneColor_;
    std::vector<std::unique_ptr<Text>> tickTexts_;
    std::vector<Bbox> drawnTextBoxes_;
    Mat4 M_{};
};

// Rotation of 3-D axes by dragging with the left button on a canvas, and zoom by
// dragging with the right one. The canvas connects it when made; nothing else
// needs to call it.
void connect_axes3d_rotation(FigureCanvas *canvas);

} // namespace velmora::plot
