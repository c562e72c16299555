#pragma once
// Patches: filled shapes with an edge (rectangles, polygons, ellipses, circles,
// wedges, paths, fancy boxes and arrows).
#include "plot/artist.h"

namespace velmora::plot {

class Patch : public Artist {
public:
    explicit Patch(const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Patch"); }
    bool isinstance(const QString &name) const override;

    // The outline in patch coordinates, and the patch's own transform to the
    // artist's coordinates (data, say).
    virtual Path get_path() const = 0;
    virtual Affine2D get_patch_transform() const { return {}; }
    // Patch transform followed by the artist transform.
    TransformPtr get_full_transform() const;
    // Straight edges are cut into this many pieces before an artist transform that
    // bends them (polar axes), so a bar or a span follows the circles there.
    int get_interpolation_steps() const { return interpSteps_; }
    void set_interpolation_steps(int n);
    // The outline in display pixels.
    Path get_display_path() const;
    // Vertices of the outline in display pixels (curves flattened).
    std::vector<Point> get_verts() const;
    // Extents of the outline in data coordinates (the artist's coordinates).
    Bbox get_data_extents() const;

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool contains(const MouseEventInfo &e) override;
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;

    Rgba get_facecolor() const;
    Rgba get_edgecolor() const;
    const Value &get_original_facecolor() const { return facecolor_; }
    const Value &get_original_edgecolor() const { return edgecolor_; }
    void set_facecolor(const Value &c);
    void set_edgecolor(const Value &c);
    void set_color(const Value &c);
    double get_linewidth() const;
    void set_linewidth(std::optional<double> lw);
    QString get_linestyle() const { return dash_.name; }
    void set_linestyle(const Value &ls);
    bool get_fill() const { return fill_; }
    void set_fill(bool f);
    QString get_hatch() const { return hatch_; }
    void set_hatch(const QString &h) { hatch_ = h; stale(); }
    Rgba get_hatch_color() const;
    Qt::PenJoinStyle get_joinstyle() const { return join_; }
    void set_joinstyle(Qt::PenJoinStyle j) { join_ = j; }
    Qt::PenCapStyle get_capstyle() const { return cap_; }
    void set_capstyle(Qt::PenCapStyle c) { cap_ = c; }
    bool get_antialiased() const { return antialiased_; }
    void set_alpha(std::optional<double> a) override;

    // Copies colours, widths, styles and hatch from another patch.
    void update_style_from(const Patch &o);

protected:
    // Patches whose edge is drawn by default (FancyBboxPatch, unfilled ones).
    bool edge_default_ = false;
    void draw_with(Renderer &r, const Path &displayPath);

    Value facecolor_;          // as given; null: rc patch.facecolor
    Value edgecolor_;          // as given; null: the default rule
    std::optional<double> linewidth_;
    Value linestyle_ = QStringLiteral("solid");
    DashSpec dash_;
    bool fill_ = true;
    QString hatch_;
    Qt::PenJoinStyle join_ = Qt::MiterJoin;
    Qt::PenCapStyle cap_ = Qt::FlatCap;
    bool antialiased_ = true;
    int interpSteps_ = 1;
};

class Rectangle : public Patch {
public:
    Rectangle(Point xy, double width, double height, double angle = 0.0, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Rectangle"); }
    Path get_path() const override { return Path::unit_rectangle(); }
    Affine2D get_patch_transform() const override;
    bool set_property(const QString &name, const Value &v) override;

    Point get_xy() const { return xy_; }
    void set_xy(Point p) { xy_ = p; stale(); }
    double get_x() const { return xy_.x; }
    double get_y() const { return xy_.y; }
    double get_width() const { return w_; }
    double get_height() const { return h_; }
    void set_x(double x) { xy_.x = x; stale(); }
    void set_y(double y) { xy_.y = y; stale(); }
    void set_width(double w) { w_ = w; stale(); }
    void set_height(double h) { h_ = h; stale(); }
    void set_bounds(double x, double y, double w, double h);
    double get_angle() const { return angle_; }
    void set_angle(double a) { angle_ = a; stale(); }
    Bbox get_bbox() const { return {xy_.x, xy_.y, xy_.x + w_, xy_.y + h_}; }

private:
    Point xy_;
    double w_, h_, angle_;
};

class Polygon : public Patch {
public:
    Polygon(std::vector<Point> xy, bool closed = true, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Polygon"); }
    Path get_path() const override;
    const std::vector<Point> &get_xy() const { return xy_; }
    void set_xy(std::vector<Point> xy);
    bool get_closed() const { return closed_; }
    void set_closed(bool c) { closed_ = c; }

private:
    std::vector<Point> xy_;
    bool closed_;
};

class Ellipse : public Patch {
public:
    Ellipse(Point xy, double width, double height, double angle = 0.0, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Ellipse"); }
    Path get_path() const override { return Path::unit_circle(); }
    Affine2D get_patch_transform() const override;
    Point get_center() const { return c_; }
    void set_center(Point c) { c_ = c; stale(); }
    double get_width() const { return w_; }
    double get_height() const { return h_; }
    void set_width(double w) { w_ = w; stale(); }
    void set_height(double h) { h_ = h; stale(); }
    double get_angle() const { return angle_; }
    void set_angle(double a) { angle_ = a; stale(); }
    bool set_property(const QString &name, const Value &v) override;

protected:
    Point c_;
    double w_, h_, angle_;
};

class Circle : public Ellipse {
public:
    Circle(Point xy, double radius = 5, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Circle"); }
    bool isinstance(const QString &name) const override { return name == QLatin1String("Ellipse") || Ellipse::isinstance(name); }
    double get_radius() const { return w_ / 2; }
    void set_radius(double r) { w_ = h_ = 2 * r; stale(); }
};

class Wedge : public Patch {
public:
    // A ring sector around center from theta1 to theta2 degrees; width: ring
    // thickness (null: a full pie slice).
    Wedge(Point center, double r, double theta1, double theta2, std::optional<double> width = std::nullopt,
          const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Wedge"); }
    Path get_path() const override;
    Point center;
    double r, theta1, theta2;
    std::optional<double> width;
};

class PathPatch : public Patch {
public:
    explicit PathPatch(Path path, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("PathPatch"); }
    Path get_path() const override { return path_; }
    void set_path(Path p) { path_ = std::move(p); stale(); }

private:
    Path path_;
};

// Box styles of FancyBboxPatch: "square", "round", "round4", "circle", "larrow",
// "rarrow", "darrow", "sawtooth", "roundtooth", with parameters as in
// "round,pad=0.3,rounding_size=0.2".
struct BoxStyle {
    QString name = QStringLiteral("square");
    double pad = 0.3;
    std::optional<double> rounding_size;
    std::optional<double> tooth_size;
    // Parses "name,key=value,..."; ValueError for an unknown style or key.
    static BoxStyle parse(const QString &spec);
    QString to_string() const;
    // The outline for a box (x0, y0, width, height) at a mutation size (pixels).
    Path path(double x0, double y0, double width, double height, double mutation_size) const;
};

class FancyBboxPatch : public Patch {
public:
    FancyBboxPatch(Point xy, double width, double height, const QString &boxstyle = QStringLiteral("round"),
                   double mutation_scale = 1.0, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("FancyBboxPatch"); }
    Path get_path() const override;
    bool set_property(const QString &name, const Value &v) override;

    void set_bounds(double x, double y, double w, double h);
    Bbox get_bbox() const { return {x_, y_, x_ + w_, y_ + h_}; }
    void set_boxstyle(const QString &spec) { style_ = BoxStyle::parse(spec); stale(); }
    const BoxStyle &get_boxstyle() const { return style_; }
    void set_mutation_scale(double s) { mutation_scale_ = s; }
    double get_mutation_scale() const { return mutation_scale_; }
    void set_mutation_aspect(double a) { mutation_aspect_ = a; }

private:
    double x_, y_, w_, h_;
    BoxStyle style_;
    double mutation_scale_;
    double mutation_aspect_ = 1.0;
};

// Arrow styles of FancyArrowPatch: "-", "->", "-|>", "<-", "<->", "<|-", "<|-|>",
// "]-", "-[", "]-[", "|-|", "]->", "<-[", "simple", "fancy", "wedge", with
// parameters (head_length, head_width, tail_width, widthA, widthB, ...).
struct ArrowStyle {
    QString name = QStringLiteral("-");
    double head_length = 0.4, head_width = 0.2, tail_width = 0.3;
    double widthA = 1.0, widthB = 1.0, lengthA = 0.2, lengthB = 0.2;
    double shrink_factor = 0.5;
    bool begin_arrow = false, end_arrow = false, fillbegin = false, fillend = false;
    bool begin_bracket = false, end_bracket = false, begin_bar = false, end_bar = false;
    static ArrowStyle parse(const QString &spec, const Record &kw = {});
    bool filled_body() const { return name == QLatin1String("simple") || name == QLatin1String("fancy") || name == QLatin1String("wedge"); }
};

// Connection styles: "arc3" (rad), "angle3" (angleA, angleB), "angle", "arc",
// "bar"; the curve between two display points.
struct ConnectionStyle {
    QString name = QStringLiteral("arc3");
    double rad = 0.0, angleA = 90, angleB = 0, armA = 0, armB = 0, fraction = 0.3;
    std::optional<double> angle;
    static ConnectionStyle parse(const QString &spec);
    Path connect(Point a, Point b) const;
};

class FancyArrowPatch : public Patch {
public:
    // Between two points in the coordinates of the artist transform.
    FancyArrowPatch(Point posA, Point posB, const QString &arrowstyle = QStringLiteral("simple"),
                    const QString &connectionstyle = QStringLiteral("arc3"), double mutation_scale = 1.0,
                    const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("FancyArrowPatch"); }
    Path get_path() const override;
    void draw(Renderer &r) override;
    bool set_property(const QString &name, const Value &v) override;

    void set_positions(Point a, Point b) { posA_ = a; posB_ = b; stale(); }
    void set_arrowstyle(const QString &spec, const Record &kw = {}) { style_ = ArrowStyle::parse(spec, kw); stale(); }
    const ArrowStyle &get_arrowstyle() const { return style_; }
    void set_connectionstyle(const QString &spec) { conn_ = ConnectionStyle::parse(spec); stale(); }
    void set_mutation_scale(double s) { mutation_scale_ = s; }
    double shrinkA = 2.0, shrinkB = 2.0;   // points
    // A display-space path that clips the start of the arrow (the text box).
    std::optional<QPainterPath> patchA;

    // The arrow outline(s) in display pixels and whether each is filled.
    std::vector<std::pair<Path, bool>> display_paths(double dpi) const;

private:
    Point posA_, posB_;
    ArrowStyle style_;
    ConnectionStyle conn_;
    double mutation_scale_;
};

} // namespace velmora::plot
