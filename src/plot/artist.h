#pragma once
// Artist: the base of everything drawn in a figure.
//
// Every artist has a z-order, visibility, alpha, label, gid, a clip setting, a
// picker (for the canvas' pick events), sticky edges (for autoscaling), free
// attributes (attrs: what the application attaches, such as an element name) and
// an owner pointer: the object that made the artist, found again when the artist
// is picked. Properties are set one by one through set_property(name, value), or
// many at once with set(kwargs) using matplotlib's names and aliases.
#include "core/record.h"
#include "plot/colors.h"
#include "plot/geometry.h"
#include "plot/transforms.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::plot {

class Axes;
class Figure;
class RcParams;
class Renderer;
struct GraphicsContext;

// A mouse position for hit tests, in display pixels.
struct MouseEventInfo {
    double x = 0, y = 0;
};

class Artist {
public:
    explicit Artist(const RcParams *rc = nullptr);
    virtual ~Artist();
    Artist(const Artist &) = delete;
    Artist &operator=(const Artist &) = delete;

    // matplotlib's class name ("Line2D", "Text", "Rectangle", ...).
    virtual QString class_name() const = 0;
    // True when this artist is (or derives from) the named class.
    virtual bool isinstance(const QString &name) const;

    virtual void draw(Renderer &r) = 0;
    // Box in display pixels (empty artists give a null box).
    virtual Bbox get_window_extent(Renderer *r = nullptr);
    // Box for tight layout and bbox_inches="tight"; defaults to the window extent.
    virtual Bbox get_tightbbox(Renderer *r = nullptr);
    // Does the display point hit the artist?
    virtual bool contains(const MouseEventInfo &e);

    // Sets properties by name (with matplotlib's aliases); AttributeError for a name
    // the artist does not have.
    void set(const Record &kwargs);
    virtual bool set_property(const QString &name, const Value &v);
    // The value of a property by name (what the get_<name>() getter returns); a null
    // Value for unknown names.
    virtual Value get_property(const QString &name) const;

    double get_zorder() const { return zorder_; }
    void set_zorder(double z) { zorder_ = z; stale(); }
    bool get_visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; stale(); }
    std::optional<double> get_alpha() const { return alpha_; }
    virtual void set_alpha(std::optional<double> a);
    QString get_label() const { return label_; }
    void set_label(const QString &l) { label_ = l; stale(); }
    QString get_gid() const { return gid_; }
    void set_gid(const QString &g) { gid_ = g; }
    QString get_url() const { return url_; }
    void set_url(const QString &u) { url_ = u; }
    bool get_clip_on() const { return clip_on_; }
    void set_clip_on(bool c) { clip_on_ = c; stale(); }
    void set_clip_box(std::optional<Bbox> b) { clip_box_ = b; }
    // Clip to the axes box (what matplotlib's set_clip_path(ax.patch) does for the
    // lines, patches and collections an axes adds).
    void set_clip_to_axes(bool c) { clip_to_axes_ = c; }
    bool clip_to_axes() const { return clip_to_axes_; }
    bool get_animated() const { return animated_; }
    void set_animated(bool a) { animated_ = a; }
    bool get_in_layout() const { return in_layout_; }
    void set_in_layout(bool b) { in_layout_ = b; }
    bool get_rasterized() const { return rasterized_; }
    void set_rasterized(bool b) { rasterized_ = b; }

    // Picker: null (not pickable), true, or a tolerance in points.
    const Value &get_picker() const { return picker_; }
    void set_picker(const Value &p) { picker_ = p; }
    bool pickable() const;
    double pick_radius() const;   // points

    TransformPtr get_transform() const;
    void set_transform(TransformPtr t);
    bool is_transform_set() const { return transform_set_; }

    Axes *axes() const { return axes_; }
    Figure *figure() const { return figure_; }
    virtual void set_axes(Axes *ax);
    virtual void set_figure(Figure *f);
    const RcParams &rc() const;

    // The object that made the artist (an application element), for picking.
    void *owner() const { return owner_; }
    void set_owner(void *o) { owner_ = o; }
    // Free attributes (an element name under "vlmlabel", say).
    Record &attrs() { return attrs_; }
    const Record &attrs() const { return attrs_; }
    bool hasattr(const QString &name) const { return attrs_.contains(name); }

    // Values autoscaling must not pass with margins (bars, images, hist).
    std::vector<double> &sticky_x() { return sticky_x_; }
    std::vector<double> &sticky_y() { return sticky_y_; }

    // Removes the artist from its axes or figure and deletes it. The pointer is
    // invalid afterwards. ValueError when it belongs to nobody.
    void remove();
    // Set by the container that owns the artist.
    void set_remove_method(std::function<void(Artist *)> f) { remove_method_ = std::move(f); }
    bool has_remove_method() const { return bool(remove_method_); }

    // Marks the figure as needing a redraw.
    void stale();

    // The axes clip box (if clipping applies) in display pixels, as the graphics
    // context wants it.
    void set_gc_clip(GraphicsContext &gc) const;
    QColor qcolor(const Value &c, std::optional<double> alpha) const;
    Rgba rgba(const Value &c, std::optional<double> alpha = std::nullopt) const;

protected:
    // Copies the common properties (for legend handles).
    void update_from(const Artist &o);

    const RcParams *rc_;
    double zorder_ = 1.0;
    bool visible_ = true;
    std::optional<double> alpha_;
    QString label_;
    QString gid_;
    QString url_;
    bool clip_on_ = true;
    std::optional<Bbox> clip_box_;
    bool clip_to_axes_ = false;
    bool animated_ = false;
    bool in_layout_ = true;
    bool rasterized_ = false;
    Value picker_;
    TransformPtr transform_;
    bool transform_set_ = false;
    Axes *axes_ = nullptr;
    Figure *figure_ = nullptr;
    void *owner_ = nullptr;
    Record attrs_;
    std::vector<double> sticky_x_, sticky_y_;
    std::function<void(Artist *)> remove_method_;
};

// Helpers for property values.
double value_number(const Value &v, const QString &what);
bool value_bool(const Value &v);
// A line style text or dash tuple ("-", "--", "dashed", (0, (3, 1)), ...) to its
// normalised name and unscaled dash pattern (offset, on/off in points). The name of
// a tuple is "--". ValueError for anything else.
struct DashSpec {
    QString name = QStringLiteral("-");
    double offset = 0;
    std::vector<double> pattern;
    bool none = false;
};
DashSpec parse_linestyle(const Value &ls, const RcParams &rc);
// Scales a dash pattern by the line width (lines.scale_dashes).
void scale_dashes(DashSpec &d, double lw, const RcParams &rc);
Qt::PenCapStyle parse_capstyle(const QString &s);
Qt::PenJoinStyle parse_joinstyle(const QString &s);
QString capstyle_name(Qt::PenCapStyle c);
QString joinstyle_name(Qt::PenJoinStyle j);

// Numbers from a Value: an array, a list of numbers or a single number.
std::vector<double> value_to_array(const Value &v);

} // namespace velmora::plot
