#pragma once
// Axes: a plotting area in a figure, with its x and y axis, spines, titles,
// legend and the artists drawn in it, and matplotlib's plotting methods.
//
// Keyword arguments are Records with matplotlib's names, so that
//     ax.plot(x, y, color="C1", lw=2)
// reads
//     ax->plot(x, y, {}, {{"color", "C1"}, {"lw", 2}});
// Artists are owned by the axes; the returned pointers stay valid until the
// artist is removed (artist->remove()) or the axes cleared.
#include "plot/artist.h"
#include "plot/axis.h"
#include "plot/collections.h"
#include "plot/distributions.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <map>
#include <memory>
#include <vector>

class QPainterPath;

namespace velmora::plot {

class AxesImage;
class ContourSet;
class Figure;
class GridSpec;
class QuadMesh;
struct Grid2D;
class Legend;
struct LegendHandle;
class SubplotSpec;

// A straight line of the axes' spine set: position ("outward", n points), ("axes",
// f), ("data", v), "center" or "zero"; bounds; colour and width.
class Spine : public Patch {
public:
    Spine(Axes *ax, const QString &side);
    QString class_name() const override { return QStringLiteral("Spine"); }
    Path get_path() const override;
    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    bool set_property(const QString &name, const Value &v) override;

    QString side() const { return side_; }
    // ("outward", 0.0) by default; "center" and "zero" are kept as given.
    Value get_position() const { return position_; }
    void set_position(const Value &pos);
    void set_bounds(std::optional<double> low, std::optional<double> high);
    std::pair<std::optional<double>, std::optional<double>> get_bounds() const { return {low_, high_}; }
    // The transform of the spine's line: a blend of axes and data coordinates
    // shifted by the position.
    TransformPtr get_spine_transform() const;
    // Sets the transform once the axes' transforms exist.
    void attach();

private:
    Axes *ax_;
    QString side_;
    Value position_;
    std::optional<double> low_, high_;
};

class Spines {
public:
    Spine *operator[](const QString &side) const;
    Spine *left = nullptr, *right = nullptr, *bottom = nullptr, *top = nullptr;
    std::vector<Spine *> all() const { return {left, right, bottom, top}; }
};

// Containers for what errorbar, bar and stem return.
struct ErrorbarContainer {
    Line2D *data_line = nullptr;
    std::vector<Line2D *> caplines;
    std::vector<LineCollection *> barlinecols;
    bool has_xerr = false, has_yerr = false;
    QString label;
};

struct BarContainer {
    std::vector<Rectangle *> patches;
    ErrorbarContainer *errorbar = nullptr;
    QString label;
    QString orientation;
};

struct StemContainer {
    Line2D *markerline = nullptr;
    LineCollection *stemlines = nullptr;
    Line2D *baseline = nullptr;
    QString label;
};

// What hist2d returns: the counts (x bins along rows), the edges and the mesh.
struct Hist2dResult {
    std::vector<std::vector<double>> h;
    std::vector<double> xedges, yedges;
    QuadMesh *mesh = nullptr;
};

struct HistResult {
    std::vector<std::vector<double>> n;   // counts (one row per data set)
    std::vector<double> bins;
    std::vector<std::vector<Patch *>> patches;
};

class Axes : public Artist {
public:
    // rect: [left, bottom, width, height] in figure fraction, or a subplot spec.
    Axes(Figure *fig, const Bbox &position, const Record &kwargs = {});
    Axes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs = {});
    ~Axes() override;
    QString class_name() const override { return QStringLiteral("Axes"); }
    bool isinstance(const QString &name) const override;

    Figure *get_figure() const { return figure_; }

    // --- geometry and transforms
    Bbox get_position(bool original = false) const;        // figure fraction
    void set_position(const Bbox &pos, const QString &which = QStringLiteral("both"));
    std::shared_ptr<SubplotSpec> get_subplotspec() const { return spec_; }
    void set_subplotspec(std::shared_ptr<SubplotSpec> s);
    // Recomputes the position from the subplot spec (after subplots_adjust).
    void update_position_from_spec();
    Bbox bbox() const;                                     // display pixels
    TransformPtr transData() const { return transData_; }
    TransformPtr transAxes() const { return transAxes_; }
    TransformPtr transScale() const { return transScale_; }
    // x in data, y in axes fraction ("grid", "tick1", "tick2"); and the y version.
    virtual TransformPtr get_xaxis_transform(const QString &which = QStringLiteral("grid")) const;
    virtual TransformPtr get_yaxis_transform(const QString &which = QStringLiteral("grid")) const;
    bool contains_point(Point display) const;
    Bbox get_window_extent(Renderer *r = nullptr) override { return bbox(); }
    Bbox get_tightbbox(Renderer *r = nullptr) override;
    virtual Bbox get_tightbbox_for_layout(Renderer *r) { return tightbbox(r, true); }
    // Everything the axes draws, in pixels; for layout, the axis labels and titles
    // count only across the axis (their length along it is ignored).
    Bbox tightbbox(Renderer *r, bool forLayout);

    // --- limits and autoscaling
    std::pair<double, double> get_xlim();
    std::pair<double, double> get_ylim();
    // Either limit may be left unchanged (nullopt). Returns the new limits.
    std::pair<double, double> set_xlim(std::optional<double> left, std::optional<double> right = std::nullopt,
                                       bool notify = true, std::optional<bool> autoscale = false);
    std::pair<double, double> set_ylim(std::optional<double> bottom, std::optional<double> top = std::nullopt,
                                       bool notify = true, std::optional<bool> autoscale = false);
    std::pair<double, double> get_xbound();
    std::pair<double, double> get_ybound();
    void set_xbound(std::optional<double> lower, std::optional<double> upper = std::nullopt);
    void set_ybound(std::optional<double> lower, std::optional<double> upper = std::nullopt);
    void invert_xaxis();
    void invert_yaxis();
    bool xaxis_inverted();
    bool yaxis_inverted();
    void set_xscale(const QString &name, const Record &kwargs = {});
    void set_yscale(const QString &name, const Record &kwargs = {});
    QString get_xscale() const { return xaxis->get_scale_name(); }
    QString get_yscale() const { return yaxis->get_scale_name(); }
    // x and y as matplotlib's keywords: margins(m) sets x alone; matplotlib's
    // one-value margins(m) is margins(m, m).
    void margins(std::optional<double> x, std::optional<double> y = std::nullopt, std::optional<bool> tight = true);
    std::pair<double, double> get_margins() const { return {xmargin_, ymargin_}; }
    void set_xmargin(double m);
    void set_ymargin(double m);
    void autoscale(std::optional<bool> enable = true, const QString &axis = QStringLiteral("both"),
                   std::optional<bool> tight = std::nullopt);
    void autoscale_view(std::optional<bool> tight = std::nullopt, bool scalex = true, bool scaley = true);
    bool get_autoscalex_on() const { return autoscaleX_; }
    bool get_autoscaley_on() const { return autoscaleY_; }
    void set_autoscalex_on(bool b) { autoscaleX_ = b; }
    void set_autoscaley_on(bool b) { autoscaleY_ = b; }
    bool get_autoscale_on() const { return autoscaleX_ && autoscaleY_; }
    void set_autoscale_on(bool b) { autoscaleX_ = autoscaleY_ = b; }
    bool use_sticky_edges = true;
    // Data limits: the union of what the artists cover (relim recomputes them).
    const Bbox &dataLim() const { return dataLim_; }
    Bbox viewLim();
    void relim(bool visible_only = false);
    void update_datalim(const std::vector<Point> &xys, bool updatex = true, bool updatey = true);
    void update_datalim(const double *x, const double *y, size_t n, bool updatex = true, bool updatey = true);
    void update_datalim_bbox(const Bbox &b, bool updatex = true, bool updatey = true);
    void request_autoscale_view(bool x = true, bool y = true);
    // Autoscales now if a request is pending.
    void unstale_viewLim();
    // Per-axis data extent and smallest positive values.
    double minposx() const { return minposX_; }
    double minposy() const { return minposY_; }

    // --- aspect and frame
    // "auto", "equal" or a number; adjustable "box" or "datalim".
    void set_aspect(const Value &aspect, const QString &adjustable = QString(), const QString &anchor = QString());
    // "auto" or the number (1.0 for "equal").
    Value get_aspect() const { return aspect_; }
    QString get_adjustable() const { return adjustable_; }
    void set_adjustable(const QString &a);
    void set_anchor(const QString &a) { anchor_ = a; }
    QString get_anchor() const { return anchor_; }
    void apply_aspect();
    // Box aspect (height / width of the axes box in display units), kept by
    // shrinking the box within its position around the anchor; nullopt: none.
    void set_box_aspect(std::optional<double> aspect);
    std::optional<double> get_box_aspect() const { return boxAspect_; }
    // A function that gives the position (figure fraction) at each layout in place
    // of the original one (matplotlib's axes locator); empty: none.
    void set_axes_locator(std::function<Bbox(Axes *)> f) { locator_ = std::move(f); stale(); }
    double get_data_ratio();
    // matplotlib's axis(): "on", "off", "equal", "scaled", "tight", "auto",
    // "image", "square"; returns (xmin, xmax, ymin, ymax).
    std::vector<double> axis(const QString &arg = QString());
    std::vector<double> axis(const std::vector<double> &limits);
    void set_axis_off() { axison_ = false; stale(); }
    void set_axis_on() { axison_ = true; stale(); }
    bool axison() const { return axison_; }
    void set_frame_on(bool b) { frameon_ = b; stale(); }
    bool get_frame_on() const { return frameon_; }
    void set_facecolor(const Value &c);
    const Value &get_facecolor_value() const { return facecolor_; }
    Rgba get_facecolor() const;
    Rectangle *patch() const { return patch_.get(); }
    // "line" (grid below lines, above patches), true (below all) or false (above all).
    void set_axisbelow(const Value &b);
    Value get_axisbelow() const { return axisbelow_; }

    // --- axes decoration
    Spines spines;
    std::unique_ptr<Axis> xaxis, yaxis;
    Text *set_title(const QString &label, const Record &fontdict = {}, const QString &loc = QString(),
                    std::optional<double> pad = std::nullopt, std::optional<double> y = std::nullopt,
                    const Record &kwargs = {});
    QString get_title(const QString &loc = QStringLiteral("center")) const;
    Text *title_text(const QString &loc = QStringLiteral("center")) const;
    Text *set_xlabel(const QString &label, const Record &fontdict = {}, std::optional<double> labelpad = std::nullopt,
                     const QString &loc = QString(), const Record &kwargs = {});
    Text *set_ylabel(const QString &label, const Record &fontdict = {}, std::optional<double> labelpad = std::nullopt,
                     const QString &loc = QString(), const Record &kwargs = {});
    QString get_xlabel() const;
    QString get_ylabel() const;
    void grid(std::optional<bool> visible = std::nullopt, const QString &which = QStringLiteral("major"),
              const QString &axis = QStringLiteral("both"), const Record &kwargs = {});
    void tick_params(const QString &axis = QStringLiteral("both"), const Record &kwargs = {});
    void set_xticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt,
                    bool minor = false, const Record &kwargs = {});
    void set_yticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels = std::nullopt,
                    bool minor = false, const Record &kwargs = {});
    std::vector<double> get_xticks(bool minor = false) const;
    std::vector<double> get_yticks(bool minor = false) const;
    void set_xticklabels(const QStringList &labels, const Record &fontdict = {}, bool minor = false,
                         const Record &kwargs = {});
    void set_yticklabels(const QStringList &labels, const Record &fontdict = {}, bool minor = false,
                         const Record &kwargs = {});
    std::vector<Text *> get_xticklabels(bool minor = false, const QString &which = QString());
    std::vector<Text *> get_yticklabels(bool minor = false, const QString &which = QString());
    void minorticks_on();
    void minorticks_off();
    void ticklabel_format(const Record &kwargs);

    // --- legend
    Legend *legend(const Record &kwargs = {});
    // With explicit handles and labels.
    Legend *legend(const std::vector<Artist *> &handles, const QStringList &labels, const Record &kwargs = {});
    Legend *get_legend() const { return legend_.get(); }
    // What legend() without handles lists: every line, patch and collection and every
    // bar, error bar and stem container with a label not starting with "_".
    std::vector<LegendHandle> legend_entries(QStringList &labels) const;
    void remove_legend();
    // The labelled artists and their labels (labels starting with "_" are skipped).
    void get_legend_handles_labels(std::vector<Artist *> &handles, QStringList &labels) const;

    // --- plotting
    // fmt: "[marker][line][color]" as in matplotlib ("ro", "--k", "C2.-").
    Line2D *plot(const std::vector<double> &x, const std::vector<double> &y, const QString &fmt = QString(),
                 const Record &kwargs = {});
    // y against 0, 1, 2, ...
    Line2D *plot(const std::vector<double> &y);
    Line2D *step(const std::vector<double> &x, const std::vector<double> &y, const QString &where = QStringLiteral("pre"),
                 const QString &fmt = QString(), const Record &kwargs = {});
    // s: size(s) in points² (null: rc lines.markersize²); c: colour(s) or values for
    // cmap/norm (null: the next cycle colour).
    PathCollection *scatter(const std::vector<double> &x, const std::vector<double> &y, const Value &s = Value(),
                            const Value &c = Value(), const Record &kwargs = {});
    BarContainer *bar(const std::vector<double> &x, const std::vector<double> &height, const Value &width = 0.8,
                      const Value &bottom = Value(), const Record &kwargs = {});
    BarContainer *barh(const std::vector<double> &y, const std::vector<double> &width, const Value &height = 0.8,
                       const Value &left = Value(), const Record &kwargs = {});
    // Bars at category positions 0, 1, ... with the categories as tick labels.
    BarContainer *bar_categories(const QStringList &categories, const std::vector<double> &height, const Value &width = 0.8,
                      const Value &bottom = Value(), const Record &kwargs = {});
    // yerr/xerr: null, a number, a list (symmetric) or a pair of lists (lower, upper).
    ErrorbarContainer *errorbar(const std::vector<double> &x, const std::vector<double> &y, const Value &yerr = Value(),
                                const Value &xerr = Value(), const QString &fmt = QString(), const Record &kwargs = {});
    PolyCollection *fill_between(const std::vector<double> &x, const Value &y1, const Value &y2 = 0.0,
                                 const Record &kwargs = {});
    PolyCollection *fill_betweenx(const std::vector<double> &y, const Value &x1, const Value &x2 = 0.0,
                                  const Record &kwargs = {});
    std::vector<PolyCollection *> stackplot(const std::vector<double> &x, const std::vector<std::vector<double>> &ys,
                                            const QStringList &labels = {}, const Record &kwargs = {});
    StemContainer *stem(const std::vector<double> &x, const std::vector<double> &y, const Record &kwargs = {});
    // Takes a stem container off the axes: its marker line, stem lines and base line
    // (what matplotlib's container.remove() does), and forgets the container.
    void remove_stem(StemContainer *sc);
    // bins: an int, a list of edges or a method name ("auto", "fd", "sturges", ...).
    HistResult hist(const std::vector<std::vector<double>> &x, const Value &bins = Value(), const Record &kwargs = {});
    HistResult hist(const std::vector<double> &x, const Value &bins = Value(), const Record &kwargs = {});
    std::vector<Polygon *> fill(const std::vector<double> &x, const std::vector<double> &y, const Record &kwargs = {});
    // Wedges and their label texts.
    std::vector<Wedge *> pie(const std::vector<double> &x, const Record &kwargs = {},
                             std::vector<Text *> *texts = nullptr, std::vector<Text *> *autotexts = nullptr);
    LineCollection *vlines(const std::vector<double> &x, const Value &ymin, const Value &ymax,
                           const Record &kwargs = {});
    LineCollection *hlines(const std::vector<double> &y, const Value &xmin, const Value &xmax,
                           const Record &kwargs = {});
    Text *text(double x, double y, const QString &s, const Record &kwargs = {});
    Annotation *annotate(const QString &text, Point xy, std::optional<Point> xytext = std::nullopt,
                         const Record &kwargs = {});
    Line2D *axhline(double y = 0, double xmin = 0, double xmax = 1, const Record &kwargs = {});
    Line2D *axvline(double x = 0, double ymin = 0, double ymax = 1, const Record &kwargs = {});
    // Infinite line through xy1 and xy2, or through xy1 with a slope.
    Line2D *axline(Point xy1, std::optional<Point> xy2, std::optional<double> slope = std::nullopt,
                   const Record &kwargs = {});
    Polygon *axhspan(double ymin, double ymax, double xmin = 0, double xmax = 1, const Record &kwargs = {});
    Polygon *axvspan(double xmin, double xmax, double ymin = 0, double ymax = 1, const Record &kwargs = {});

    // --- images, meshes and contours (axes_images.cpp)
    // imshow of values (colour-mapped) or of RGB(A) colours in [0, 1] (channels
    // 3 or 4): cmap, norm, vmin, vmax, aspect, interpolation, alpha, origin, extent.
    AxesImage *imshow(const Grid2D &X, const Record &kwargs = {});
    // C: rows x cols values; x, y: cell edges (cols + 1, rows + 1) or, with shading
    // "nearest", centres; X, Y: 2-D corner (or centre) coordinates of an irregular
    // grid. shading: "flat", "nearest", "auto" (the default: from the sizes), or
    // "gouraud": x, y (X, Y) are the points of the values (cols, rows), each cell's
    // colour running between those of its corners.
    QuadMesh *pcolormesh(const Grid2D &C, const Record &kwargs = {});
    QuadMesh *pcolormesh(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &C,
                         const Record &kwargs = {});
    QuadMesh *pcolormesh(const Grid2D &X, const Grid2D &Y, const Grid2D &C, const Record &kwargs = {});
    // The same as polygons; NaN cells are left out.
    PolyCollection *pcolor(const Grid2D &C, const Record &kwargs = {});
    PolyCollection *pcolor(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &C,
                           const Record &kwargs = {});
    PolyCollection *pcolor(const Grid2D &X, const Grid2D &Y, const Grid2D &C, const Record &kwargs = {});
    // bins: an int, [nx, ny], a list of edges or [xedges, yedges]; kwargs: range
    // ([[xmin, xmax], [ymin, ymax]]), density, weights, cmin, cmax and the mesh's.
    Hist2dResult hist2d(const std::vector<double> &x, const std::vector<double> &y, const Value &bins = 10,
                        const Record &kwargs = {});
    // C: null (counts) or one value per point reduced by reduce_C_function ("mean",
    // "sum", "max", "min", "median", "count"); gridsize, extent, mincnt, bins
    // (null, "log", an int or edges), cmap, norm, vmin, vmax, edgecolors, linewidths.
    PolyCollection *hexbin(const std::vector<double> &x, const std::vector<double> &y, const Value &C = Value(),
                           const Record &kwargs = {});
    // levels: null (7 automatic levels), an int or a list of levels.
    ContourSet *contour(const Grid2D &Z, const Value &levels = Value(), const Record &kwargs = {});
    ContourSet *contour(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &Z,
                        const Value &levels = Value(), const Record &kwargs = {});
    ContourSet *contour(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels = Value(),
                        const Record &kwargs = {});
    ContourSet *contourf(const Grid2D &Z, const Value &levels = Value(), const Record &kwargs = {});
    ContourSet *contourf(const std::vector<double> &x, const std::vector<double> &y, const Grid2D &Z,
                         const Value &levels = Value(), const Record &kwargs = {});
    ContourSet *contourf(const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels = Value(),
                         const Record &kwargs = {});
    std::vector<Text *> clabel(ContourSet *cs, const std::vector<double> &levels = {}, const Record &kwargs = {});
    std::vector<AxesImage *> get_images() const;
    // --- distribution plots (axes_distributions.cpp)
    // One box per data set; kwargs as matplotlib's boxplot (notch, sym, vert, whis,
    // positions, widths, patch_artist, bootstrap, usermedians, conf_intervals,
    // meanline, showmeans, showcaps, showbox, showfliers, boxprops, labels,
    // flierprops, medianprops, meanprops, capprops, whiskerprops, manage_ticks,
    // autorange, zorder, capwidths).
    BoxplotResult boxplot(const std::vector<std::vector<double>> &x, const Record &kwargs = {});
    // kwargs: positions, vert, widths, showmeans, showextrema, showmedians,
    // quantiles (one list per data set), points, bw_method.
    ViolinResult violinplot(const std::vector<std::vector<double>> &dataset, const Record &kwargs = {});
    // One event row per position list; kwargs: orientation, lineoffsets,
    // linelengths, linewidths, colors, linestyles and collection properties.
    std::vector<EventCollection *> eventplot(const std::vector<std::vector<double>> &positions,
                                             const Record &kwargs = {});
    // Labels at the bars of a container: labels (null: the values through fmt),
    // fmt ("%g", "{:.1f}"), label_type ("edge" or "center"), padding (points) and
    // text properties.
    std::vector<Annotation *> bar_label(BarContainer *container, const QStringList &labels = {},
                                        const Record &kwargs = {});

    // --- adding and removing artists (the axes takes ownership)
    Line2D *add_line(std::unique_ptr<Line2D> line);
    Patch *add_patch(std::unique_ptr<Patch> p);
    Collection *add_collection(std::unique_ptr<Collection> c, bool autolim = true);
    Artist *add_artist(std::unique_ptr<Artist> a);
    Text *add_text(std::unique_ptr<Text> t);
    template <class T>
    T *add(std::unique_ptr<T> a)
    {
        T *raw = a.get();
        add_child(std::move(a));
        return raw;
    }
    void add_child(std::unique_ptr<Artist> a);
    // Removes and deletes a child (what Artist::remove does for artists of this axes).
    void remove_child(Artist *a);
    // Removes and deletes many children as remove_child does each, in one pass over the
    // children; an artist that is no child of this axes goes by its own remove().
    void remove_children(const std::vector<Artist *> &artists);
    // Moves the children among artists, in their own order, to stand just before the
    // first child among anchors (which are not moved): what is drawn in place of other
    // artists keeps their place in the drawing order among artists of equal zorder, and
    // in the legend. Artists that are no children of this axes are passed over; without
    // an anchor among the children nothing moves.
    void move_children_before(const std::vector<Artist *> &artists, const std::vector<Artist *> &anchors);
    std::vector<Artist *> get_children() const;
    std::vector<Line2D *> get_lines() const;
    std::vector<Patch *> get_patches() const;
    std::vector<Collection *> get_collections() const;
    std::vector<Text *> get_texts() const;
    // Removes every artist and resets the axes (matplotlib's cla/clear).
    // Virtual so that axes of other kinds (3-D) reset what they add.
    virtual void clear();
    void cla() { clear(); }

    // --- colour cycle
    // The next colour of the line cycle (plot, errorbar, hist, stackplot) and of
    // the patch cycle (bar, scatter, fill, fill_between, pie); as in matplotlib,
    // the two cycles run independently.
    QString next_color();
    QString next_patch_color();
    void set_prop_cycle(const QStringList &colors);
    void reset_color_cycle() { cycleIndex_ = patchCycleIndex_ = 0; }
    // Category axes: positions of text values (new categories are appended).
    std::vector<double> categories_to_positions(bool isX, const QStringList &values);
    // A transform from a keyword value: "data", "axes", "figure", "xaxis"
    // (x data, y axes), "yaxis" (x axes, y data), "display".
    TransformPtr transform_from_value(const Value &v) const;

    // --- sharing and twins
    void sharex(Axes *other);
    void sharey(Axes *other);
    Axes *shared_x() const { return sharex_; }
    Axes *shared_y() const { return sharey_; }
    // All axes sharing x (or y) with this one, this one included.
    std::vector<Axes *> shared_x_siblings() const;
    std::vector<Axes *> shared_y_siblings() const;
    Axes *twinx();
    Axes *twiny();
    std::vector<Axes *> twinned_siblings() const;
    void set_label_outer();

    // --- drawing
    void draw(Renderer &r) override;
    // An outline that children clipped to the axes are also clipped to (display
    // pixels, Qt's top-left origin, valid during a draw), or null for the box alone.
    virtual const QPainterPath *clip_outline() const { return nullptr; }
    // Cursor read-out text "x=... y=...".
    virtual QString format_coord(double x, double y) const;
    QString format_xdata(double x) const;
    QString format_ydata(double y) const;
    // Called when limits change (shared axes, callbacks).
    std::function<void(Axes *)> on_xlim_changed, on_ylim_changed;
    // Navigation: whether pan/zoom acts on this axes.
    bool get_navigate() const { return navigate_; }
    void set_navigate(bool b) { navigate_ = b; }

    // Cached layout helpers
    void update_title_position(Renderer *r);
    Legend *legend_ptr() const { return legend_.get(); }

private:
    // shared_x_siblings / shared_y_siblings, from the figure's sharing groups.
    std::vector<Axes *> shared_siblings(bool isX) const;
    // Puts a (held by the figure, after the others) into the figure's sharing groups,
    // where the figure has found them.
    static void enter_share_groups(Figure &figure, Axes *a);
    void regroup_shared(bool isX);
    friend class Figure;
    friend class Axis;
    friend class Spine;
    friend class PolarAxes;   // replaces the data transform by the polar one
    friend class Axes3D;      // starts from a unit data box, replaced by a first plot
    void init(const Record &kwargs);
    void setup_transforms();
    void clear_children();
    void autoscale_axis(bool isX, std::optional<bool> tight);
    std::vector<double> sticky_edges(bool isX) const;
    void set_view_interval(bool isX, double v0, double v1, bool ignore = true);
    std::pair<double, double> validate_limits(bool isX, std::optional<double> lo, std::optional<double> hi);
    void update_line_limits(Line2D *l);
    void update_datalim_extent(bool any, double x0, double x1, double minposx, double y0, double y1, double minposy,
                               bool updatex, bool updatey);
    void update_patch_limits(Patch *p);
    void parse_fmt(const QString &fmt, Record &kw) const;
    void apply_kwargs_defaults(Record &kw, const char *colorKey = "color");
    ContourSet *contour_impl(bool filled, const Grid2D &X, const Grid2D &Y, const Grid2D &Z, const Value &levels,
                             const Record &kwargs);
    std::vector<std::vector<double>> hist_compute(const std::vector<std::vector<double>> &x, std::vector<double> &bins,
                                                  const Record &kw);

    std::shared_ptr<SubplotSpec> spec_;
    Bbox position_;          // figure fraction (active, after aspect)
    Bbox originalPosition_;  // figure fraction (as set)
    Bbox viewLim_{0, 0, 1, 1};
    Bbox dataLim_ = Bbox::null();
    double minposX_ = kInf, minposY_ = kInf;
    bool ignoreDatalim_ = true;
    bool viewMutatedX_ = false, viewMutatedY_ = false;
    bool staleViewX_ = false, staleViewY_ = false;
    bool autoscaleX_ = true, autoscaleY_ = true;
    bool tight_ = false;
    bool tightSet_ = false;
    double xmargin_ = 0.05, ymargin_ = 0.05;
    Value aspect_ = QStringLiteral("auto");
    QString adjustable_ = QStringLiteral("box");
    QString anchor_ = QStringLiteral("C");
    std::optional<double> boxAspect_;
    std::function<Bbox(Axes *)> locator_;
    bool axison_ = true;
    bool frameon_ = true;
    Value facecolor_;
    Value axisbelow_;
    bool navigate_ = true;

    TransformPtr transAxes_, transScale_, transLimits_, transData_;
    std::unique_ptr<Rectangle> patch_;
    std::vector<std::unique_ptr<Spine>> spineObjs_;
    std::unique_ptr<Text> title_, leftTitle_, rightTitle_;
    double titleOffset_ = 6.0;
    bool titleYSet_ = false;
    std::unique_ptr<Legend> legend_;
    std::vector<std::unique_ptr<Artist>> children_;
    std::vector<std::unique_ptr<BarContainer>> barContainers_;
    std::vector<std::unique_ptr<ErrorbarContainer>> errContainers_;
    std::vector<std::unique_ptr<StemContainer>> stemContainers_;
    QStringList cycle_;
    int cycleIndex_ = 0;
    int patchCycleIndex_ = 0;
    Axes *sharex_ = nullptr, *sharey_ = nullptr;
    Axes *twinOf_ = nullptr;
    // Made a twin of (twinx, twiny) or made as one; once set, it stays. An axes without it
    // is its own only twinned sibling, found without a pass over the figure's axes.
    bool hasTwins_ = false;
};

} // namespace velmora::plot
