#pragma once
// Axis: the ticks, tick labels, grid lines, label and offset text of one axis of
// an Axes, with its scale, locators and formatters. XAxis and YAxis differ in
// where things go; both answer the tick machinery through AxisInfo.
#include "plot/artist.h"
#include "plot/axisinfo.h"
#include "plot/category.h"
#include "plot/lines.h"
#include "plot/scale.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <memory>

namespace velmora::plot {

class Axes;

// One tick: its two tick marks (markers on the spines), its grid line and its two
// labels. Created from the rc defaults and then from the axis' tick_params.
class Tick {
public:
    Tick(Axes *ax, bool isX, bool major);
    double loc = 0.0;
    std::unique_ptr<Line2D> tick1line, tick2line, gridline;
    std::unique_ptr<Text> label1, label2;
    QString tickdir() const { return tickdir_; }
    double get_pad() const { return pad_; }       // base pad (points)
    double get_tick_padding() const;              // tick length outside the axes
    double get_size() const { return size_; }
    // Applies translated tick parameters (size, width, color, tickdir, pad,
    // labelsize, labelcolor, labelrotation, zorder, gridOn, tick1On, tick2On,
    // label1On, label2On, grid_*).
    void apply_params(const Record &kw);
    void set_loc(double loc);
    void set_label(const QString &s);
    bool is_major() const { return major_; }
    void copy_props_from(const Tick &o);

private:
    friend class Axis;
    void apply_tickdir(const QString &dir);
    void update_transforms();

    Axes *ax_;
    bool isX_, major_;
    QString tickdir_ = QStringLiteral("out");
    double pad_ = 3.5;
    double size_ = 3.5;
};

class Axis : public Artist, public AxisInfo {
public:
    Axis(Axes *ax, bool isX);
    ~Axis() override;
    QString class_name() const override { return isX_ ? QStringLiteral("XAxis") : QStringLiteral("YAxis"); }
    bool is_x() const { return isX_; }

    // AxisInfo
    std::string axis_name() const override { return isX_ ? "x" : "y"; }
    std::pair<double, double> get_view_interval() const override;
    std::pair<double, double> get_data_interval() const override;
    double get_minpos() const override;
    int get_tick_space() const override;
    std::vector<double> get_majorticklocs() const override;
    ScaleInfo get_scale() const override { return scale_->info(); }
    Value rc(const QString &key) const override;
    std::optional<double> pixel_step(double value) const override;
    using Artist::rc;

    std::vector<double> get_minorticklocs() const;
    const Scale &scale() const { return *scale_; }
    QString get_scale_name() const { return QString::fromStdString(scale_->name()); }
    // Sets the scale and its default locators and formatters.
    void set_scale(const QString &name, const Record &kwargs = {});
    // A scale object made elsewhere (a colour bar's function scale), with the
    // default locators and formatters of its name.
    void set_scale(std::unique_ptr<Scale> scale);

    Locator *get_major_locator() const { return majorLocator_.get(); }
    Locator *get_minor_locator() const { return minorLocator_.get(); }
    Formatter *get_major_formatter() const { return majorFormatter_.get(); }
    Formatter *get_minor_formatter() const { return minorFormatter_.get(); }
    void set_major_locator(std::unique_ptr<Locator> l);
    void set_minor_locator(std::unique_ptr<Locator> l);
    void set_major_formatter(std::unique_ptr<Formatter> f);
    void set_minor_formatter(std::unique_ptr<Formatter> f);
    // A format text sets a StrMethodFormatter ("{x}" present) or a
    // FormatStrFormatter; a function a FuncFormatter.
    void set_major_formatter(const QString &fmt);
    void set_major_formatter(FuncFormatter::Func f);
    bool major_locator_is_default() const { return defaultMajorLocator_; }

    // Fixed ticks (FixedLocator) and optionally labels (FixedFormatter).
    void set_ticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt,
                   bool minor = false, const Record &kwargs = {});
    void set_ticklabels(const QStringList &labels, bool minor = false, const Record &kwargs = {});
    void minorticks_on();
    void minorticks_off();

    // Ticks with current positions and labels (creates them as needed).
    std::vector<Tick *> get_major_ticks(std::optional<size_t> n = std::nullopt);
    std::vector<Tick *> get_minor_ticks(std::optional<size_t> n = std::nullopt);
    std::vector<Text *> get_ticklabels(bool minor = false, const QString &which = QString());
    std::vector<Text *> get_majorticklabels() { return get_ticklabels(false); }
    std::vector<Text *> get_minorticklabels() { return get_ticklabels(true); }
    std::vector<Line2D *> get_majorticklines();
    std::vector<Line2D *> get_minorticklines();
    std::vector<Line2D *> get_gridlines();
    std::vector<QString> get_ticks_direction(bool minor = false);
    // "bottom", "top", "default" or "unknown" (x); "left", "right", ... (y).
    QString get_ticks_position();
    void set_ticks_position(const QString &pos);
    QString get_label_position() const { return labelPosition_; }
    void set_label_position(const QString &pos);
    void tick_top() { set_ticks_position(QStringLiteral("top")); }
    void tick_bottom() { set_ticks_position(QStringLiteral("bottom")); }

    // matplotlib's tick_params for this axis ("major", "minor" or "both");
    // ValueError for an unknown keyword.
    void set_tick_params(const QString &which, const Record &kwargs, bool reset = false);
    // The tick parameters every new tick gets (translated names).
    const Record &major_tick_kw() const { return majorKw_; }
    const Record &minor_tick_kw() const { return minorKw_; }
    static Record translate_tick_params(const Record &kw);
    void grid(std::optional<bool> visible, const QString &which, const Record &kwargs);

    Text *get_label() { return label_.get(); }
    const Text *get_label() const { return label_.get(); }
    Text *get_offset_text() { return offsetText_.get(); }
    double labelpad = 4.0;
    void set_label_text(const QString &text, const Record &fontdict = {}, const Record &kwargs = {});
    // Puts the label at a fixed place in axes coordinates (null: automatic).
    void set_label_coords(double x, double y);
    bool label_coords_set() const { return labelCoordsSet_; }

    // Positions and labels of the ticks to draw (within the view), updating the
    // tick objects.
    std::vector<Tick *> update_ticks();
    void draw(Renderer &r) override;
    Bbox get_tightbbox(Renderer *r = nullptr) override;
    Bbox get_window_extent(Renderer *r = nullptr) override { return get_tightbbox(r); }
    // Boxes of the tick labels on side 1 and side 2 (display pixels).
    void tick_label_boxes(Renderer *r, std::vector<Bbox> &b1, std::vector<Bbox> &b2);
    void update_label_position(Renderer *r);
    void update_offset_text_position(Renderer *r, const std::vector<Bbox> &b1, const std::vector<Bbox> &b2);

    // Category units of this axis (set on first use of text values).
    std::vector<double> convert_categories(const QStringList &values);
    bool is_category() const { return bool(categories_); }
    const QStringList category_names() const { return categories_ ? categories_->names : QStringList(); }

    // Called by the Axes when the view changes (clears cached tick locations).
    void invalidate() { ticksValid_ = false; }
    // Properties copied from the first tick onto new ones (fonts set on labels).
    void reset_ticks();
    // The ticks made so far take the transforms of the spines as they now stand (a
    // spine moved): their marks and labels go with the spine.
    void update_tick_transforms();

private:
    friend class Axes;
    std::vector<double> filter_to_view(const std::vector<double> &locs) const;
    void apply_default_locators();
    // The same axis of the axes sharing it (this one left out): they share the tick
    // locators and formatters, as matplotlib's shared axes share their tickers.
    std::vector<Axis *> shared_siblings() const;
    enum class Ticker { MajorLocator, MinorLocator, MajorFormatter, MinorFormatter };
    void share_ticker(Ticker which);
    void ensure_ticks(std::vector<std::unique_ptr<Tick>> &ticks, size_t n, bool major);
    // The ticks in view with their positions and labels from the locators and formatters.
    std::vector<Tick *> place_ticks();
    // Keeps tick labels from running together: fewer ticks where the locator asks
    // for the tick space, else every k-th label.
    std::vector<Tick *> separate_labels(std::vector<Tick *> shown);

    Axes *ax_;
    bool isX_;
    std::unique_ptr<Scale> scale_;
    std::unique_ptr<Locator> majorLocator_, minorLocator_;
    std::unique_ptr<Formatter> majorFormatter_, minorFormatter_;
    bool defaultMajorLocator_ = true;
    std::vector<std::unique_ptr<Tick>> majorTicks_, minorTicks_;
    Record majorKw_, minorKw_;
    std::unique_ptr<Text> label_;
    std::unique_ptr<Text> offsetText_;
    QString labelPosition_;
    bool labelCoordsSet_ = false;
    bool ticksValid_ = false;
    int tickSpaceCap_ = 0;   // 0: the tick space of the axis length alone
    size_t nMajorShown_ = 0, nMinorShown_ = 0;
    std::shared_ptr<CategoryMap> categories_;
};

} // namespace velmora::plot
