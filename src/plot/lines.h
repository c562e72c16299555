#pragma once
// Line2D: a polyline with markers, with matplotlib's properties and defaults.
#include "plot/artist.h"
#include "plot/markers.h"

#include <optional>
#include <vector>

namespace velmora::plot {

class Line2D : public Artist {
public:
    Line2D(std::vector<double> x = {}, std::vector<double> y = {}, const RcParams *rc = nullptr);
    QString class_name() const override { return QStringLiteral("Line2D"); }

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool contains(const MouseEventInfo &e) override;
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;

    const std::vector<double> &get_xdata() const { return x_; }
    const std::vector<double> &get_ydata() const { return y_; }
    void set_xdata(std::vector<double> x) { x_ = std::move(x); stale(); }
    void set_ydata(std::vector<double> y) { y_ = std::move(y); stale(); }
    void set_data(std::vector<double> x, std::vector<double> y);

    // Colours as given ("C0", "#1f77b4", "red", a tuple...).
    const Value &get_color() const { return color_; }
    void set_color(const Value &c);
    double get_linewidth() const { return lw_; }
    void set_linewidth(double lw);
    QString get_linestyle() const { return dash_.name; }
    const Value &get_linestyle_value() const { return ls_; }
    void set_linestyle(const Value &ls);
    void set_dashes(const Value &seq);
    QString get_drawstyle() const { return drawstyle_; }
    void set_drawstyle(const QString &ds);
    const Value &get_marker() const { return marker_.get_marker(); }
    const MarkerStyle &get_markerstyle() const { return marker_; }
    void set_marker(const Value &m);
    double get_markersize() const { return ms_; }
    void set_markersize(double s) { ms_ = s; stale(); }
    double get_markeredgewidth() const { return mew_; }
    void set_markeredgewidth(double w) { mew_ = w; stale(); }
    // The marker colours as set ("auto" unless given) and as drawn.
    const Value &get_markeredgecolor_value() const { return mec_; }
    const Value &get_markerfacecolor_value() const { return mfc_; }
    Value get_markeredgecolor() const;
    Value get_markerfacecolor(bool alt = false) const;
    const Value &get_markerfacecoloralt() const { return mfcalt_; }
    void set_markeredgecolor(const Value &c);
    void set_markerfacecolor(const Value &c);
    void set_markerfacecoloralt(const Value &c);
    QString get_fillstyle() const { return marker_.get_fillstyle(); }
    void set_fillstyle(const QString &fs);
    const Value &get_markevery() const { return markevery_; }
    void set_markevery(const Value &m) { markevery_ = m; stale(); }
    bool get_antialiased() const { return aa_; }
    Qt::PenCapStyle get_solid_capstyle() const { return solid_cap_; }
    Qt::PenCapStyle get_dash_capstyle() const { return dash_cap_; }
    Qt::PenJoinStyle get_solid_joinstyle() const { return solid_join_; }
    Qt::PenJoinStyle get_dash_joinstyle() const { return dash_join_; }
    double get_pickradius() const { return pickradius_; }
    void set_pickradius(double r) { pickradius_ = r; }

    // Copies the visual properties (for legend handles).
    void update_from(const Line2D &o);
    // Segments of the line are cut into this many pieces before a transform that
    // bends them (polar axes): a reference line at a radius comes out as a circle.
    // Markers stay at the data points.
    int get_interpolation_steps() const { return interpSteps_; }
    void set_interpolation_steps(int n);
    // The data as display points (after the draw style, and cut into the
    // interpolation steps if the transform bends the segments: the line as drawn).
    void display_points(std::vector<double> &xs, std::vector<double> &ys, bool applyDrawstyle = true) const;
    // Indices of the points that get markers (markevery).
    std::vector<size_t> marker_indices(const std::vector<double> &dx, const std::vector<double> &dy) const;
    // Drawing helpers shared with legend handles.
    // The line through points in display coordinates, or through t if given.
    void draw_line_only(Renderer &r, const double *xs, const double *ys, size_t n, const Transform *t = nullptr);
    // The line through points in display coordinates, stepped between them by the draw
    // style (lines whose points are found at drawing: 3-D lines, infinite lines).
    void draw_styled_line(Renderer &r, const std::vector<double> &xs, const std::vector<double> &ys);
    void draw_markers_at(Renderer &r, const double *xs, const double *ys, size_t n, double sizeScale = 1.0);

private:
    std::vector<double> x_, y_;
    Value color_;
    double lw_;
    Value ls_;
    DashSpec dash_;
    QString drawstyle_ = QStringLiteral("default");
    MarkerStyle marker_;
    double ms_, mew_;
    Value mec_, mfc_, mfcalt_ = QStringLiteral("none");
    Value markevery_;
    bool aa_ = true;
    Qt::PenCapStyle solid_cap_, dash_cap_;
    Qt::PenJoinStyle solid_join_, dash_join_;
    double pickradius_ = 5.0;
    int interpSteps_ = 1;
};

class Axes;

// An infinite line through a point and a second point or a slope (Axes::axline), cut
// to the axes' box when drawn. Its points, and a slope, are in the coordinates of its
// points transform: the data unless another one (the axes fraction) was given.
class AxLine : public Line2D {
public:
    AxLine(Axes *ax, Point xy1, std::optional<Point> xy2, std::optional<double> slope, TransformPtr points = nullptr);
    QString class_name() const override { return QStringLiteral("_AxLine"); }
    bool isinstance(const QString &n) const override { return n == QLatin1String("Line2D") || Line2D::isinstance(n); }
    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool contains(const MouseEventInfo &e) override;
    Point get_xy1() const { return p1_; }
    std::optional<Point> get_xy2() const { return p2_; }
    std::optional<double> get_slope() const { return slope_; }
    // Moves the first point: a line with a slope keeps it, a line through two points
    // turns about the second.
    void set_xy1(Point p);

private:
    void endpoints(std::vector<double> &xs, std::vector<double> &ys) const;
    Axes *ax_;
    Point p1_;
    std::optional<Point> p2_;
    std::optional<double> slope_;
    TransformPtr points_;
};

// Step conversion of a draw style ("steps-pre", "steps-mid", "steps-post").
void steps_convert(const QString &drawstyle, const std::vector<double> &x, const std::vector<double> &y,
                   std::vector<double> &ox, std::vector<double> &oy);

} // namespace velmora::plot
