#pragma once
// Figure: the top-level container of axes and figure-level artists, with its
// size in inches, resolution, colours, subplot layout, tight layout, figure
// texts and output (savefig).
//
// A figure holds its own rc parameters (a copy given at construction, or the
// defaults), so figures with different styles live side by side; nothing in the
// engine reads process-wide settings. Rendering is a pure function of the figure:
// any thread may draw a figure it owns.
#include "plot/artist.h"
#include "plot/gridspec.h"
#include "plot/rcparams.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::plot {

class Axes;
class Colorbar;
class Legend;
class ScalarMappable;
class Patch;
class Rectangle;
class Text;

class Figure : public Artist {
public:
    // kwargs: figsize ([w, h] inches), dpi, facecolor, edgecolor, linewidth,
    // frameon, tight_layout (bool). Unset values come from the rc parameters.
    // rc: the figure's own parameters; by default a copy of the process-wide ones.
    explicit Figure(const Record &kwargs = {}, const RcParams &rc = RcParams::global());
    ~Figure() override;
    QString class_name() const override { return QStringLiteral("Figure"); }

    const RcParams &rc() const { return rcParams_; }
    RcParams &rcParams() { return rcParams_; }

    // --- size and resolution
    std::pair<double, double> get_size_inches() const { return {width_, height_}; }
    void set_size_inches(double w, double h);
    double get_figwidth() const { return width_; }
    double get_figheight() const { return height_; }
    double get_dpi() const { return dpi_; }
    void set_dpi(double dpi);
    Bbox bbox() const { return {0, 0, width_ * dpi_, height_ * dpi_}; }
    TransformPtr transFigure() const { return transFigure_; }
    TransformPtr dpi_scale_trans() const { return dpiScaleTrans_; }

    // --- colours and frame
    void set_facecolor(const Value &c);
    void set_edgecolor(const Value &c);
    Rgba get_facecolor() const;
    Rgba get_edgecolor() const;
    void set_linewidth(double lw);
    double get_linewidth() const;
    void set_frameon(bool b);
    bool get_frameon() const;
    Rectangle *patch() const { return patch_.get(); }

    // --- axes
    // One axes filling the subplot area: add_subplot(1, 1, 1).
    Axes *add_subplot();
    Axes *add_subplot(int nrows, int ncols, int index = 1, const Record &kwargs = {});
    // Three-digit form, as matplotlib reads a single integer: add_subplot(221).
    Axes *add_subplot(int pos, const Record &kwargs = {});
    Axes *add_subplot(std::shared_ptr<SubplotSpec> spec, const Record &kwargs = {});
    // With axes to share the x and/or y axis with.
    Axes *add_subplot(std::shared_ptr<SubplotSpec> spec, const Record &kwargs, Axes *sharex, Axes *sharey);
    // rect: left, bottom, width, height in figure fraction.
    Axes *add_axes(const Bbox &rect, const Record &kwargs = {});
    Axes *add_axes(const std::vector<double> &rect, const Record &kwargs = {});
    std::shared_ptr<GridSpec> add_gridspec(int nrows = 1, int ncols = 1, const Record &kwargs = {});
    // A grid of axes, row major. sharex/sharey: "none", "all", "row", "col" (or bools).
    std::vector<Axes *> subplots(int nrows = 1, int ncols = 1, const Value &sharex = false, const Value &sharey = false,
                                 const Record &subplot_kw = {}, const Record &gridspec_kw = {});
    std::vector<Axes *> get_axes() const;
    Axes *gca();
    void sca(Axes *ax) { current_ = ax; }
    void delaxes(Axes *ax);
    // Removes every axes and figure artist (clf).
    void clear();
    void clf() { clear(); }

    // --- colour bars (colorbar.cpp)
    // A colour bar for the mappable (an image, a mesh, a colour-mapped collection or
    // a contour set): in cax when given, else in an axes taken from ax (default: the
    // mappable's axes). kwargs: location, orientation, fraction, pad, shrink,
    // aspect, anchor, panchor, use_gridspec, and the Colorbar's (extend, label,
    // ticks, format, spacing, ...). The bar belongs to its axes.
    Colorbar *colorbar(ScalarMappable *mappable, Axes *ax = nullptr, const Record &kwargs = {}, Axes *cax = nullptr);

    // --- layout
    const SubplotParams &subplotpars() const { return subplotpars_; }
    void subplots_adjust(const Record &kwargs);
    void subplots_adjust(std::optional<double> left, std::optional<double> bottom, std::optional<double> right,
                         std::optional<double> top, std::optional<double> wspace = std::nullopt,
                         std::optional<double> hspace = std::nullopt);
    // Adjusts the subplot parameters so that labels fit (pad, h_pad, w_pad in
    // fractions of the font size; rect in figure fraction). Returns false (and
    // leaves the layout) when it cannot fit, as matplotlib warns.
    bool tight_layout(double pad = 1.08, std::optional<double> h_pad = std::nullopt,
                      std::optional<double> w_pad = std::nullopt, std::optional<Bbox> rect = std::nullopt);
    // Tight layout at every draw.
    void set_tight_layout(bool b) { autoTight_ = b; stale(); }
    bool get_tight_layout() const { return autoTight_; }
    // The rectangle (figure fraction) every tight layout asked without one keeps to,
    // as matplotlib's set_tight_layout({"rect": ...}) gives it: a grid keeps the room
    // of a legend it placed beside its axes through later layouts.
    void set_tight_layout_rect(std::optional<Bbox> rect) { tightRect_ = rect; stale(); }
    std::optional<Bbox> get_tight_layout_rect() const { return tightRect_; }
    // Lines up the x (y) labels of axes in the same row (column).
    void align_xlabels();
    void align_ylabels();
    void align_labels() { align_xlabels(); align_ylabels(); }
    // The axes whose x (y) labels are aligned with ax's (ax included).
    std::vector<Axes *> label_align_group(const Axes *ax, bool xlabels) const;

    // --- figure texts
    Text *suptitle(const QString &t, const Record &kwargs = {});
    Text *supxlabel(const QString &t, const Record &kwargs = {});
    Text *supylabel(const QString &t, const Record &kwargs = {});
    Text *get_suptitle() const { return suptitle_.get(); }
    Text *get_supxlabel() const { return supxlabel_.get(); }
    Text *get_supylabel() const { return supylabel_.get(); }
    Text *text(double x, double y, const QString &s, const Record &kwargs = {});
    // A figure legend from the given handles (or every labelled artist of the axes).
    Legend *legend(const std::vector<Artist *> &handles = {}, const QStringList &labels = {}, const Record &kwargs = {});
    std::vector<Text *> texts() const;
    std::vector<Legend *> legends() const;
    Artist *add_artist(std::unique_ptr<Artist> a);
    void remove_child(Artist *a);
    std::vector<Artist *> get_children() const;

    // --- drawing and output
    void draw(Renderer &r) override;
    // Box of everything drawn, in inches (for bbox_inches="tight").
    Bbox get_tightbbox_inches(Renderer *r = nullptr);
    Bbox get_tightbbox(Renderer *r = nullptr) override;   // pixels
    // Renders to an image at a resolution (0: the figure's), with the face colour
    // or transparent. Safe on any thread.
    QImage render_image(double dpi = 0, bool transparent = false, const Record &kwargs = {});
    // savefig(fname, dpi, format, transparent, facecolor, edgecolor, bbox_inches,
    // pad_inches, metadata, bit_depth (16 for TIFF)). The format follows the
    // extension when not given: png, jpg/jpeg, tif/tiff, webp, bmp, svg, pdf, eps, ps.
    // A name with neither gets the extension of savefig.format appended.
    void savefig(const QString &fname, const Record &kwargs = {});
    // The same into memory.
    QByteArray print_to_bytes(const QString &format, const Record &kwargs = {});
    static QStringList supported_formats();

    // --- canvas hooks
    bool is_stale() const { return stale_; }
    void set_stale(bool s);
    // Called when something changed (the canvas asks for a coalesced redraw).
    void set_stale_callback(std::function<void()> cb) { staleCallback_ = std::move(cb); }
    // Asks the attached canvas for a redraw (no-op without a canvas).
    void draw_idle();
    void set_draw_idle_callback(std::function<void()> cb) { drawIdleCallback_ = std::move(cb); }
    // A canvas object attached to the figure (not owned; may be null).
    void *canvas() const { return canvas_; }
    void set_canvas(void *c) { canvas_ = c; }
    // True while savefig runs (animated artists are drawn then).
    bool is_saving() const { return saving_; }

private:
    friend class Axes;
    Axes *register_axes(std::unique_ptr<Axes> ax);
    Text *make_suptext(std::unique_ptr<Text> &slot, const QString &t, const Record &kwargs, const char *kind);
    void render_to(Renderer &r);

    RcParams rcParams_;
    double width_, height_, dpi_;
    std::unique_ptr<Rectangle> patch_;
    SubplotParams subplotpars_;
    bool autoTight_ = false;
    std::optional<Bbox> tightRect_;
    TransformPtr transFigure_, dpiScaleTrans_;
    std::vector<std::unique_ptr<Axes>> axes_;
    // The axes' sharing groups (each axes to the axes sharing its x or y, in the figure's
    // order), found once after the axes or their sharing last changed: finding them
    // anew for every call took a pass over all the axes, which grids of thousands of
    // axes made at every autoscale. Made and used by Axes; a new axes joins its group,
    // other changes drop them.
    struct ShareGroups;
    std::shared_ptr<ShareGroups> shareGroups_;
    Axes *current_ = nullptr;
    std::vector<std::unique_ptr<Artist>> artists_;
    std::unique_ptr<Text> suptitle_, supxlabel_, supylabel_;
    bool stale_ = true;
    bool saving_ = false;
    std::function<void()> staleCallback_, drawIdleCallback_;
    std::vector<std::vector<Axes *>> alignX_, alignY_;
    void *canvas_ = nullptr;
};

} // namespace velmora::plot
