#pragma once
// Legend: a box of handle/label entries in columns, placed by a location code
// ("best", "upper right", ... or 0..10), a point in the anchor box or an anchor
// box (bbox_to_anchor), with matplotlib's paddings, frame and handles.
#include "plot/artist.h"
#include "plot/font.h"

#include <memory>
#include <vector>

namespace velmora::plot {

class Axes;
class Figure;
class FancyBboxPatch;
class Text;
struct BarContainer;
struct ErrorbarContainer;
struct StemContainer;

// What a legend entry stands for: an artist or one of the containers.
struct LegendHandle {
    Artist *artist = nullptr;
    const BarContainer *bar = nullptr;
    const ErrorbarContainer *errorbar = nullptr;
    const StemContainer *stem = nullptr;
};

class Legend : public Artist {
public:
    // parent: the axes (or nullptr with fig for a figure legend).
    Legend(Axes *parent, Figure *fig, std::vector<LegendHandle> handles, QStringList labels, const Record &kwargs);
    ~Legend() override;
    QString class_name() const override { return QStringLiteral("Legend"); }

    void draw(Renderer &r) override;
    Bbox get_window_extent(Renderer *r = nullptr) override;
    Bbox get_tightbbox(Renderer *r = nullptr) override { return get_window_extent(r); }
    bool contains(const MouseEventInfo &e) override;
    bool set_property(const QString &name, const Value &v) override;

    // The location as given: an int code, or [x, y] in the anchor box after a drag.
    Value get_loc() const { return loc_; }
    int loc_code() const { return locCode_; }
    void set_loc(const Value &loc);
    // The location matplotlib keeps (code or the pair).
    Value loc_value() const;
    std::vector<Text *> get_texts() const;
    Text *get_title() const { return title_.get(); }
    void set_title(const QString &t, const Record &prop = {});
    FancyBboxPatch *get_frame() const { return frame_.get(); }
    bool get_frame_on() const;
    void set_frame_on(bool b);
    int get_ncols() const { return ncols_; }
    double get_markerscale() const { return markerscale_; }
    const FontProperties &prop() const { return prop_; }
    double fontsize() const { return prop_.size; }
    void set_bbox_to_anchor(const std::optional<Bbox> &b, bool inAxesCoords = true);
    Bbox get_bbox_to_anchor() const;
    const std::vector<LegendHandle> &handles() const { return handles_; }
    // The stand-in artists drawn in the legend, one list per entry.
    std::vector<Artist *> legend_handles(size_t entry) const;

    // Dragging with the mouse (the canvas moves draggable legends).
    // A draggable legend is pickable, so that the canvas can report and move it.
    void set_draggable(bool d)
    {
        draggable_ = d;
        if (d)
            set_picker(true);
    }
    bool get_draggable() const { return draggable_; }
    // Moves the legend so its lower left corner is at the display point (the new
    // location becomes a pair in the anchor box).
    void move_to(Point displayLowerLeft);
    // Lower left corner of the legend box in display pixels (after the last layout).
    Point display_offset(double dpi);

    // The entry of an artist that is removed disappears from the legend.
    void forget_handle(Artist *a);
    // Makes the entries again from handles and labels (their texts, label colours and
    // handle stand-ins as the handles look now); location, frame, font, columns and
    // title stay as they are.
    void set_entries(std::vector<LegendHandle> handles, const QStringList &labels);
    // Whether the legend was made from every labelled artist of its axes
    // (Axes::legend without handles), so that its entries follow that rule again.
    bool auto_entries() const { return autoEntries_; }
    void set_auto_entries(bool b) { autoEntries_ = b; }

    // Location names and codes.
    static int loc_code_of(const Value &loc, bool isAxes, bool *isPair = nullptr);

private:
    struct Entry {
        LegendHandle handle;
        std::unique_ptr<Text> text;
        std::vector<std::unique_ptr<Artist>> artists;   // stand-ins in handle-box points
    };
    struct Layout {
        double w = 0, h = 0;                   // legend box (pixels)
        std::vector<Point> handleOrigins;      // lower left of each handle box, relative to the box
        std::vector<Point> textOrigins;        // baseline start of each label
        Point titleOrigin;
    };
    Layout compute_layout(double dpi);
    Point find_offset(double w, double h, double dpi);
    Point find_best(double w, double h, double dpi);
    void build_handle(Entry &e);
    void make_entries(const QStringList &labels);
    double px(double pt, double dpi) const { return pt * dpi / 72.0; }

    Axes *parentAxes_;
    std::vector<LegendHandle> handles_;
    std::vector<Entry> entries_;
    FontProperties prop_;
    Value loc_;
    int locCode_ = 0;
    bool locIsPair_ = false;
    Point locPair_;
    int ncols_ = 1;
    double markerscale_ = 1.0;
    bool markerfirst_ = true;
    int numpoints_ = 1, scatterpoints_ = 1;
    std::vector<double> scatteryoffsets_;
    double borderpad_, labelspacing_, handlelength_, handleheight_, handletextpad_, borderaxespad_, columnspacing_;
    bool expand_ = false;
    bool shadow_ = false;
    std::unique_ptr<FancyBboxPatch> frame_;
    std::unique_ptr<Text> title_;
    QString alignment_ = QStringLiteral("center");
    std::optional<Bbox> anchor_;
    bool anchorInAxes_ = true;
    bool draggable_ = false;
    bool autoEntries_ = false;
    Value labelcolor_;   // as given (or the rc default), applied to every new entry
    Point lastOffset_{0, 0};
};

} // namespace velmora::plot
