#pragma once
// Text and annotations.
//
// A Text is drawn at a position in the coordinates of its transform (data for
// ax.text, figure fraction for fig.text), aligned by ha/va, rotated, with several
// lines and math text ($...$) laid out as matplotlib lays them out, optionally
// inside a box (bbox). An Annotation adds the point it annotates (xy in xycoords),
// its own text coordinates and an arrow.
#include "plot/artist.h"
#include "plot/font.h"
#include "plot/mathtext.h"
#include "plot/patches.h"

#include <memory>

namespace velmora::plot {

// Extent of one line of text in pixels, as matplotlib's Agg renderer reports it:
// width, height (ascent + descent), descent. Math lines carry their layout.
struct LineMetrics {
    double w = 0, h = 0, d = 0;
    bool math = false;
    MathLayout layout;
};
LineMetrics text_line_metrics(const QString &line, const FontProperties &fp, const RcParams &rc, double dpi,
                              bool parse_math = true);

class Text : public Artist {
public:
    Text(double x = 0, double y = 0, const QString &text = QString(), const RcParams *rc = nullptr);
    ~Text() override;
    QString class_name() const override { return QStringLiteral("Text"); }
    bool isinstance(const QString &name) const override;

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    // Extent at a given dpi (the figure's when dpi <= 0).
    Bbox window_extent(double dpi);
    bool contains(const MouseEventInfo &e) override;
    bool set_property(const QString &name, const Value &v) override;
    Value get_property(const QString &name) const override;

    QString get_text() const { return text_; }
    void set_text(const QString &t);
    Point get_position() const { return {x_, y_}; }
    void set_position(Point p);
    void set_x(double x);
    void set_y(double y);
    const Value &get_color_value() const { return color_; }
    Rgba get_color() const;
    void set_color(const Value &c);

    const FontProperties &get_fontproperties() const { return font_; }
    void set_fontproperties(const FontProperties &f);
    QString get_fontname() const;
    QStringList get_fontfamily() const { return font_.family; }
    QString get_fontstyle() const { return font_.style; }
    Value get_fontweight() const { return font_.weight; }
    double get_fontsize() const { return font_.size; }
    void set_fontsize(const Value &s);
    void set_fontweight(const Value &w);
    void set_fontstyle(const QString &s);
    void set_fontname(const QString &f);
    void set_fontfamily(const Value &f);
    // A font dictionary (family, size, weight, style).
    void set_fontdict(const Record &fd);

    QString get_ha() const { return ha_; }
    QString get_va() const { return va_; }
    void set_ha(const QString &a);
    void set_va(const QString &a);
    QString get_multialignment() const { return ma_.isEmpty() ? ha_ : ma_; }
    void set_multialignment(const QString &a);
    double get_rotation() const { return rotation_; }
    void set_rotation(const Value &r);
    QString get_rotation_mode() const { return rotation_mode_; }
    void set_rotation_mode(const QString &m);
    double get_linespacing() const { return linespacing_; }
    void set_linespacing(double s) { linespacing_ = s; invalidate(); }
    bool get_parse_math() const { return parse_math_; }

    // The box behind the text (a FancyBboxPatch), created by set_bbox.
    void set_bbox(const Record &props);
    FancyBboxPatch *get_bbox_patch() const { return bbox_.get(); }
    void set_backgroundcolor(const Value &c);

    // The display point of the anchor.
    virtual Point xy_display() const;

    // Layout of the lines at a dpi: box (relative to the anchor) and per-line
    // positions (relative to the anchor, rotated), with metrics.
    struct LineLayout {
        QString text;
        double x = 0, y = 0;   // baseline start relative to the anchor, rotated
        LineMetrics m;
    };
    struct Layout {
        Bbox box;              // rotated box relative to the anchor
        std::vector<LineLayout> lines;
        double descent = 0;
        // unrotated text box relative to the anchor (for the bbox patch)
        double box_x = 0, box_y = 0, box_w = 0, box_h = 0;
    };
    const Layout &layout(double dpi) const;
    // Places the bbox patch for a resolution (drawing does this itself).
    void draw_bbox_for_test(double dpi) { update_bbox_position_size(dpi); }

    void set_figure(Figure *f) override;

protected:
    void invalidate() { cacheDpi_ = -1; stale(); }
    void update_bbox_position_size(double dpi);
    void draw_text_only(Renderer &r);
    double dpi_of_figure() const;

    double x_, y_;
    QString text_;
    Value color_;
    FontProperties font_;
    QString ha_ = QStringLiteral("left");
    QString va_ = QStringLiteral("baseline");
    QString ma_;
    double rotation_ = 0.0;
    QString rotation_mode_ = QStringLiteral("default");
    double linespacing_ = 1.2;
    bool parse_math_ = true;
    bool wrap_ = false;
    std::unique_ptr<FancyBboxPatch> bbox_;

    mutable double cacheDpi_ = -1;
    mutable Layout cache_;
};

// Coordinate systems of annotations: "data", "axes fraction", "figure fraction",
// "subfigure fraction", "axes pixels", "axes points", "figure pixels",
// "figure points", "offset points", "offset pixels", "offset fontsize".
class Annotation : public Text {
public:
    Annotation(const QString &text, Point xy, std::optional<Point> xytext = std::nullopt,
               const QString &xycoords = QStringLiteral("data"), const QString &textcoords = QString(),
               const Record &arrowprops = Record(), bool has_arrow = false, const RcParams *rc = nullptr);
    ~Annotation() override;
    QString class_name() const override { return QStringLiteral("Annotation"); }
    bool isinstance(const QString &name) const override;

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    Bbox get_tightbbox(Renderer *r = nullptr) override;
    bool set_property(const QString &name, const Value &v) override;

    Point get_xy() const { return xy_; }
    void set_xy(Point p) { xy_ = p; stale(); }
    // The text position (in textcoords).
    Point get_xyann() const { return get_position(); }
    void set_xyann(Point p) { set_position(p); }
    QString get_xycoords() const { return xycoords_; }
    QString get_textcoords() const { return textcoords_; }
    void set_xycoords(const QString &c);
    void set_textcoords(const QString &c);
    // Custom transforms in place of the named coordinate systems.
    void set_xycoords_transform(TransformPtr t) { xyTransform_ = std::move(t); }
    void set_textcoords_transform(TransformPtr t) { textTransform_ = std::move(t); }
    FancyArrowPatch *arrow_patch() const { return arrow_.get(); }
    // Whether the annotated point must be inside the axes for drawing
    // (annotation_clip; null: only for "data" coordinates).
    void set_annotation_clip(std::optional<bool> c) { annotation_clip_ = c; }

    Point xy_display() const override;
    Point annotated_point_display() const;
    // Dragging with the mouse moves the text (the canvas does it).
    void set_draggable(bool d)
    {
        draggable_ = d;
        if (d)
            set_picker(true);
    }
    bool get_draggable() const { return draggable_; }
    // Moves the text so that its anchor is at a display point (in its textcoords).
    void move_text_to_display(Point p);

private:
    Point coords_to_display(const QString &coords, const TransformPtr &custom, Point p, bool isText) const;
    void update_positions(double dpi);
    bool check_xy() const;

    Point xy_;
    QString xycoords_;
    QString textcoords_;
    TransformPtr xyTransform_, textTransform_;
    Record arrowprops_;
    std::unique_ptr<FancyArrowPatch> arrow_;
    std::optional<bool> annotation_clip_;
    Point arrowRelpos_{0.5, 0.5};
    bool draggable_ = false;
};

} // namespace velmora::plot
