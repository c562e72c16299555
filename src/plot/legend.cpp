#include "plot/legend.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/text.h"

#include <cmath>

VELMORA_LOGGER("velmora.plot.legend")

namespace velmora::plot {

namespace {

// The number of a name is also its index into the anchor table of anchoredCorner, so the two
// tables must stay in step. loc_code_of lists the names in this order in its error message.
const std::vector<std::pair<const char *, int>> &codes()
{
    static const std::vector<std::pair<const char *, int>> c = {
        {"best", 0}, {"upper right", 1}, {"upper left", 2}, {"lower left", 3}, {"lower right", 4}, {"right", 5},
        {"center left", 6}, {"center right", 7}, {"lower center", 8}, {"upper center", 9}, {"center", 10}};
    return c;
}

// Anchor of a code inside the container box: coefficients of the legend's corner.
Point anchoredCorner(int code, double w, double h, const Bbox &container)
{
    // Entry 0 is null because "best" has no fixed corner: find_offset settles code 0 before it
    // comes here, so callers pass 1 to 10. "right" (5) and "center right" (7) share the anchor E.
    static const char *anchors[] = {nullptr, "NE", "NW", "SW", "SE", "E", "W", "E", "S", "N", "C"};
    const QString c = QLatin1String(anchors[code]);
    // These starting values are the result for "C", which has no branch below.
    double cx = 0.5, cy = 0.5;
    if (c == QLatin1String("SW")) { cx = 0; cy = 0; }
    else if (c == QLatin1String("S")) { cx = 0.5; cy = 0; }
    else if (c == QLatin1String("SE")) { cx = 1; cy = 0; }
    else if (c == QLatin1String("E")) { cx = 1; cy = 0.5; }
    else if (c == QLatin1String("NE")) { cx = 1; cy = 1; }
    else if (c == QLatin1String("N")) { cx = 0.5; cy = 1; }
    else if (c == QLatin1String("NW")) { cx = 0; cy = 1; }
    else if (c == QLatin1String("W")) { cx = 0; cy = 0.5; }
    const double l = container.x0, b = container.y0, cw = container.width(), ch = container.height();
    // The coefficients share out the free space, not the container's size, so the matching edges
    // meet. With a container from 10 to 110 and w = 30, cx = 1 gives 10 + 70 = 80, and the
    // legend's right edge falls on 110.
    return {l + cx * (cw - w), b + cy * (ch - h)};
}

// The comparisons are strict, so points on the border do not count. A point with a NaN coordinate
// fails them too, which lets gaps in a line pass through without a test of their own.
int countContains(const Bbox &b, const std::vector<Point> &pts)
{
    int n = 0;
    for (const Point &p : pts)
        if (b.x0 < p.x && p.x < b.x1 && b.y0 < p.y && p.y < b.y1)
            ++n;
    return n;
}

// True if either end lies strictly inside the box or the segment crosses one of its four sides.
// The side test is what finds a long segment that passes right through with both ends outside.
bool segmentIntersectsBox(Point a, Point c, const Bbox &b)
{
    auto inside = [&](Point p) { return p.x > b.x0 && p.x < b.x1 && p.y > b.y0 && p.y < b.y1; };
    if (inside(a) || inside(c))
        return true;
    // Two segments cross when the ends of each lie on strictly opposite sides of the other, read
    // from the signs of four cross products. A zero product, meaning a touch or a shared line,
    // does not count as crossing.
    auto cross = [](Point p, Point q, Point r, Point s) {
        auto orient = [](Point u, Point v, Point w) { return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x); };
        const double d1 = orient(r, s, p), d2 = orient(r, s, q), d3 = orient(p, q, r), d4 = orient(p, q, s);
        return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
    };
    const Point c00{b.x0, b.y0}, c10{b.x1, b.y0}, c11{b.x1, b.y1}, c01{b.x0, b.y1};
    return cross(a, c, c00, c10) || cross(a, c, c10, c11) || cross(a, c, c11, c01) || cross(a, c, c01, c00);
}

} // namespace

// Turns a location value into a code from 0 to 10, or returns -1 and sets *isPair for a coordinate
// pair. isPair may be null. Anything else throws ValueError, so a caller that gets a result can
// use it as it is.
int Legend::loc_code_of(const Value &loc, bool isAxes, bool *isPair)
{
    if (isPair)
        *isPair = false;
    // Without a location an axes gets 0 ("best") and a figure gets 1 ("upper right"), since the
    // search for the best place needs the children of an axes.
    if (loc.isNull())
        return isAxes ? 0 : 1;
    if (loc.isText()) {
        const QString s = loc.toString();
        for (const auto &c : codes())
            if (s == QLatin1String(c.first)) {
                if (!isAxes && c.second == 0)
                    throw ValueError(QStringLiteral("'best' is not a valid value for loc of a figure legend"));
                return c.second;
            }
        QStringList names;
        for (const auto &c : codes())
            names << QStringLiteral("'%1'").arg(QLatin1String(c.first));
        throw ValueError(QStringLiteral("'%1' is not a valid value for loc; supported values are %2").arg(s, names.join(QStringLiteral(", "))));
    }
    // A double with a whole value counts as a code, so 2.0 means 2, while 2.5 goes on to the pair
    // test below.
    if (loc.isInt() || (loc.isDouble() && loc.toDouble() == std::floor(loc.toDouble()))) {
        const qint64 c = loc.asInt();
        if (c < 0 || c > 10)
            throw ValueError(QStringLiteral("loc must be string, coordinate tuple, or an integer 0-10, not %1").arg(c));
        return int(c);
    }
    const std::vector<double> p = value_to_array(loc);
    if (p.size() != 2)
        throw ValueError(QStringLiteral("loc must be string, coordinate tuple, or an integer 0-10, not %1").arg(loc.repr()));
    if (isPair)
        *isPair = true;
    return -1;
}

Legend::Legend(Axes *parent, Figure *fig, std::vector<LegendHandle> handles, QStringList labels, const Record &kwargsIn)
    : Artist(nullptr), parentAxes_(parent), handles_(std::move(handles))
{
    figure_ = fig;
    axes_ = parent;
    zorder_ = 5;
    const RcParams &r = rc();
    Record kw = kwargsIn;
    auto take = [&](const char *k, const Value &def) { return kw.take(QLatin1String(k), def); };
    // A keyword that is absent or null falls back to the rc setting; any other value is converted,
    // with the keyword's name passed along.
    auto num = [&](const char *k, const char *rcKey) {
        const Value v = kw.take(QLatin1String(k));
        return v.isNull() ? r.number(QLatin1String(rcKey)) : value_number(v, QLatin1String(k));
    };
    // font
    prop_ = FontProperties::from_rc(r);
    prop_.size = r.font_size(QStringLiteral("legend.fontsize"));
    const Value propV = take("prop", Value());
    const Value fontsizeV = take("fontsize", Value());
    if (propV.isRecord())
        prop_.update(propV.toRecord(), r);
    // A size inside prop wins over fontsize: prop with size 8 and fontsize 12 gives 8. fontsize
    // applies when prop is not a record or names no size. The resulting prop_.size is the unit for
    // nearly every spacing below.
    if (!fontsizeV.isNull() && !propV.isRecord())
        prop_.set_size(fontsizeV, r);
    else if (!fontsizeV.isNull() && propV.isRecord() && !propV.toRecord().contains(QStringLiteral("size")))
        prop_.set_size(fontsizeV, r);

    numpoints_ = int(num("numpoints", "legend.numpoints"));
    markerscale_ = num("markerscale", "legend.markerscale");
    markerfirst_ = take("markerfirst", true).truthy();
    scatterpoints_ = int(num("scatterpoints", "legend.scatterpoints"));
    const Value sy = take("scatteryoffsets", Value());
    std::vector<double> so = sy.isNull() ? std::vector<double>{3.0 / 8, 4.0 / 8, 2.5 / 8} : value_to_array(sy);
    // The offsets are repeated or cut to exactly scatterpoints_ values. Five points with the
    // default three offsets get 3/8, 4/8, 2.5/8, 3/8, 4/8.
    for (int i = 0; i < scatterpoints_; ++i)
        scatteryoffsets_.push_back(so[size_t(i) % so.size()]);
    borderpad_ = num("borderpad", "legend.borderpad");
    labelspacing_ = num("labelspacing", "legend.labelspacing");
    handlelength_ = num("handlelength", "legend.handlelength");
    handleheight_ = num("handleheight", "legend.handleheight");
    handletextpad_ = num("handletextpad", "legend.handletextpad");
    borderaxespad_ = num("borderaxespad", "legend.borderaxespad");
    columnspacing_ = num("columnspacing", "legend.columnspacing");
    const Value ncol = take("ncol", Value());
    const Value ncols = take("ncols", Value());
    // ncols wins over its alias ncol, and without either there is one column. Values below 1 are
    // raised to 1, while the upper limit is applied in compute_layout, where the number of entries
    // is known.
    ncols_ = int((ncols.isNull() ? (ncol.isNull() ? Value(1) : ncol) : ncols).asInt(1));
    if (ncols_ < 1)
        ncols_ = 1;
    const Value mode = take("mode", Value());
    if (!mode.isNull() && mode.asString() != QLatin1String("expand"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for mode; supported values are 'expand', None").arg(mode.asString()));
    // The one accepted mode is 'expand', so any value that got past the check turns stretching on.
    expand_ = !mode.isNull();
    const Value fancybox = take("fancybox", r.get(QStringLiteral("legend.fancybox")));
    shadow_ = take("shadow", r.get(QStringLiteral("legend.shadow"))).truthy();
    const Value title = take("title", Value());
    const Value titleFs = take("title_fontsize", Value());
    const Value titleFp = take("title_fontproperties", Value());
    const Value framealpha = take("framealpha", Value());
    Value edgecolor = take("edgecolor", r.get(QStringLiteral("legend.edgecolor")));
    Value facecolor = take("facecolor", r.get(QStringLiteral("legend.facecolor")));
    const Value frameon = take("frameon", r.get(QStringLiteral("legend.frameon")));
    const Value labelcolor = take("labelcolor", Value());
    const Value bboxToAnchor = take("bbox_to_anchor", Value());
    const Value bboxTransform = take("bbox_transform", Value());
    alignment_ = take("alignment", QStringLiteral("center")).asString();
    const bool draggable = take("draggable", false).truthy();
    const Value loc = take("loc", Value());
    // handler_map is accepted but has no effect; it is removed here so that it does not count as
    // an unknown keyword.
    kw.remove(QStringLiteral("handler_map"));
    if (!kw.empty())
        throw TypeError(QStringLiteral("Legend.__init__() got an unexpected keyword argument '%1'").arg(kw.entryAt(0).first));

    // The rc location is used only with an axes: it may be "best", which loc_code_of refuses by
    // name for a figure legend.
    set_loc(loc.isNull() ? (parent ? r.get(QStringLiteral("legend.loc")) : Value(QStringLiteral("upper right"))) : loc);
    if (!bboxToAnchor.isNull()) {
        const std::vector<double> b = value_to_array(bboxToAnchor);
        // The anchor is in axes fractions unless bbox_transform names something other than "axes".
        // Two numbers then make a box of no size, a point to hang the legend on, and four make a
        // box given by corner, width and height.
        const bool inAxes = bboxTransform.isNull() || bboxTransform.asString() == QLatin1String("axes");
        if (b.size() == 2)
            set_bbox_to_anchor(Bbox::from_bounds(b[0], b[1], 0, 0), inAxes);
        else if (b.size() == 4)
            set_bbox_to_anchor(Bbox::from_bounds(b[0], b[1], b[2], b[3]), inAxes);
        else
            throw ValueError(QStringLiteral("Invalid bbox: %1").arg(bboxToAnchor.repr()));
        if (!bboxTransform.isNull() && bboxTransform.asString() == QLatin1String("figure"))
            anchorInAxes_ = false;
    }
    set_draggable(draggable);

    // Frame
    if (facecolor.isText() && facecolor.toString() == QLatin1String("inherit"))
        facecolor = r.get(QStringLiteral("axes.facecolor"));
    if (edgecolor.isText() && edgecolor.toString() == QLatin1String("inherit"))
        edgecolor = r.get(QStringLiteral("axes.edgecolor"));
    // Position and size are placeholders, replaced by draw through set_bounds. The style has pad=0
    // because compute_layout already adds borderpad to the size; a pad here would be counted
    // twice.
    frame_ = std::make_unique<FancyBboxPatch>(Point{0, 0}, 1, 1,
                                              fancybox.truthy() ? QStringLiteral("round,pad=0,rounding_size=0.2")
                                                                : QStringLiteral("square,pad=0"),
                                              prop_.size, &r);
    frame_->set_figure(fig);
    frame_->set_facecolor(facecolor);
    frame_->set_edgecolor(edgecolor);
    // An explicit framealpha wins. Without it a shadow makes the frame opaque, so that the shadow
    // does not show through, and otherwise the rc value applies.
    frame_->set_alpha(framealpha.isNull() ? (shadow_ ? 1.0 : r.number(QStringLiteral("legend.framealpha")))
                                          : framealpha.asDouble());
    // With neither an rc value nor an argument the alpha set just above is taken back, shadow or
    // not, and the frame has no alpha of its own.
    if (r.get(QStringLiteral("legend.framealpha")).isNull() && framealpha.isNull())
        frame_->set_alpha(std::nullopt);
    // The bounds handed over by draw are already pixels, so no transform may act on them.
    frame_->set_transform(identity_transform());
    frame_->set_visible(frameon.truthy());
    frame_->set_clip_on(false);

    // Entries
    labelcolor_ = labelcolor.isNull() ? r.get(QStringLiteral("legend.labelcolor")) : labelcolor;
    // Must come after the font, the point counts, the handle sizes, markerscale_ and labelcolor_
    // are set, since build_handle and the colour rules read them now and not at draw time.
    make_entries(labels);
    // Title
    title_ = std::make_unique<Text>(0, 0, QString(), &r);
    // The title object exists even without a title, with empty text. compute_layout and draw test
    // the text, and set_title can fill it in later.
    title_->set_figure(fig);
    title_->set_transform(identity_transform());
    title_->set_va(QStringLiteral("baseline"));
    title_->set_ha(QStringLiteral("left"));
    title_->set_clip_on(false);
    // The title has its own font (the rc default, not the entries'), sized by
    // title_fontsize or legend.title_fontsize.
    FontProperties tfp = FontProperties::from_rc(r);
    if (titleFp.isRecord())
        tfp.update(titleFp.toRecord(), r);
    // title_fontsize beats a size in title_fontproperties, and the rc title size is used when
    // neither gives one.
    if (!titleFs.isNull())
        tfp.set_size(titleFs, r);
    else if (!titleFp.isRecord() || !titleFp.toRecord().contains(QStringLiteral("size")))
        tfp.set_size(r.get(QStringLiteral("legend.title_fontsize")), r);
    title_->set_fontproperties(tfp);
    if (!title.isNull())
        title_->set_text(title.asString());
}

Legend::~Legend() = default;

// Builds the entries from handles_ and the labels, dropping what was there. Pointers from
// get_texts and legend_handles do not outlive this call.
void Legend::make_entries(const QStringList &labels)
{
    const RcParams &r = rc();
    Figure *fig = figure_;
    entries_.clear();
    // The shorter list decides: 3 handles with 2 labels make 2 entries. handles_ is cut to the
    // same length so that index i means the same entry in both lists, which forget_handle relies
    // on.
    const size_t n = std::min(handles_.size(), size_t(labels.size()));
    handles_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Entry e;
        e.handle = handles_[i];
        e.text = std::make_unique<Text>(0, 0, labels[int(i)], &r);
        e.text->set_figure(fig);
        e.text->set_fontproperties(prop_);
        e.text->set_va(QStringLiteral("baseline"));
        e.text->set_ha(QStringLiteral("left"));
        e.text->set_transform(identity_transform());
        e.text->set_clip_on(false);
        build_handle(e);
        entries_.push_back(std::move(e));
    }
    // Label colours
    const Value &lc = labelcolor_;
    // A text value is either a rule that copies a colour from the entry's artist or a plain colour
    // for every label. "none", in any case, leaves the texts in their default colour.
    if (lc.isText()) {
        const QString s = lc.toString();
        static const QStringList getters = {"linecolor", "markerfacecolor", "mfc", "markeredgecolor", "mec"};
        if (getters.contains(s)) {
            for (Entry &e : entries_) {
                Artist *a = e.handle.artist;
                if (auto *l = dynamic_cast<Line2D *>(a)) {
                    if (s == QLatin1String("linecolor")) e.text->set_color(l->get_color());
                    else if (s == QLatin1String("markerfacecolor") || s == QLatin1String("mfc")) e.text->set_color(l->get_markerfacecolor());
                    else e.text->set_color(l->get_markeredgecolor());
                } else if (auto *c = dynamic_cast<Collection *>(a)) {
                    // With an array set, the collection's colours stand for data values and no
                    // single one describes it, so the label keeps its colour.
                    if (c->has_array())
                        continue;
                    // Edge names read edge colours and face names read face colours. "linecolor"
                    // depends on the kind: a LineCollection gives its edge colours, and other
                    // collections their face colours, chosen two lines down.
                    const std::vector<Rgba> cols = s == QLatin1String("linecolor") || s.startsWith(QLatin1String("markere")) || s == QLatin1String("mec")
                                                       ? c->get_edgecolors() : c->get_facecolors();
                    const std::vector<Rgba> face = c->get_facecolors();
                    const std::vector<Rgba> &use = (s == QLatin1String("linecolor") && dynamic_cast<LineCollection *>(c) == nullptr) ? face : cols;
                    if (!use.empty()) {
                        // A label takes the colour only if all elements agree. One element that
                        // differs leaves the text as it was.
                        bool same = true;
                        for (const Rgba &x : use) same = same && x == use[0];
                        if (same)
                            e.text->set_color(List{use[0].r, use[0].g, use[0].b, use[0].a});
                    }
                } else if (auto *p = dynamic_cast<Patch *>(a)) {
                    // A patch has no line in this sense, so "linecolor" means its face colour
                    // here.
                    const Rgba c2 = s == QLatin1String("linecolor") || s == QLatin1String("markerfacecolor") || s == QLatin1String("mfc")
                                        ? p->get_facecolor() : p->get_edgecolor();
                    e.text->set_color(List{c2.r, c2.g, c2.b, c2.a});
                }
            }
        } else if (s.toLower() != QLatin1String("none")) {
            for (Entry &e : entries_)
                e.text->set_color(lc);
        }
    } else if (lc.isList()) {
        const std::vector<Rgba> cols = to_rgba_array(lc, std::nullopt, r.color_cycle());
        // Colours are reused in turn, so with two colours the third label gets the first again. An
        // empty list changes nothing.
        for (size_t i = 0; i < entries_.size() && !cols.empty(); ++i) {
            const Rgba &c = cols[i % cols.size()];
            entries_[i].text->set_color(List{c.r, c.g, c.b, c.a});
        }
    }
}

void Legend::set_entries(std::vector<LegendHandle> handles, const QStringList &labels)
{
    // Location, frame, font, columns, title and the label colour rule stay; the
    // entries (texts and handle stand-ins) are made again from the handles as they
    // look now.
    handles_ = std::move(handles);
    make_entries(labels);
    stale();
}


// Stores either a code or a pair, and locIsPair_ says which of locCode_ and locPair_ counts; the
// other keeps its old value and must not be read. A bad value throws in loc_code_of, before any
// member has changed.
void Legend::set_loc(const Value &loc)
{
    bool pair = false;
    const int code = loc_code_of(loc, parentAxes_ != nullptr, &pair);
    locIsPair_ = pair;
    if (pair) {
        const std::vector<double> p = value_to_array(loc);
        locPair_ = {p[0], p[1]};
        loc_ = List{p[0], p[1]};
    } else {
        locCode_ = code;
        loc_ = code;
    }
    stale();
}

// Gives the code even if the location was set by name: "upper left" comes back as 2.
Value Legend::loc_value() const
{
    return locIsPair_ ? Value(List{locPair_.x, locPair_.y}) : Value(locCode_);
}

// The texts stay owned by the entries, and the order is that of the entries. The pointers end with
// the entry, when it is forgotten or the entries are made again.
std::vector<Text *> Legend::get_texts() const
{
    std::vector<Text *> out;
    for (const Entry &e : entries_)
        out.push_back(e.text.get());
    return out;
}

// prop is applied on top of the title's present font, not the rc default, so an earlier choice
// stays unless prop replaces it. An empty prop leaves the font alone.
void Legend::set_title(const QString &t, const Record &prop)
{
    title_->set_text(t);
    if (!prop.empty()) {
        FontProperties fp = title_->get_fontproperties();
        fp.update(prop, rc());
        title_->set_fontproperties(fp);
    }
    stale();
}

bool Legend::get_frame_on() const
{
    return frame_->get_visible();
}

// Hiding the frame does not change the layout: compute_layout adds the border padding either way,
// so the entries do not move.
void Legend::set_frame_on(bool b)
{
    frame_->set_visible(b);
    stale();
}

// An empty b goes back to the whole parent box. The box is kept in fractions and turned into
// pixels on each request, so it follows a resized axes or figure.
void Legend::set_bbox_to_anchor(const std::optional<Bbox> &b, bool inAxes)
{
    anchor_ = b;
    anchorInAxes_ = inAxes;
    stale();
}

// The box, in pixels, in which the legend is placed: the anchor if there is one, else the whole
// axes, or the figure for a legend without axes.
Bbox Legend::get_bbox_to_anchor() const
{
    const Bbox parent = parentAxes_ ? parentAxes_->bbox() : figure_->bbox();
    if (!anchor_)
        return parent;
    // Without an axes the figure's transform is used whatever anchorInAxes_ says. For an axes from
    // 100 to 500 pixels, an anchor with x0 = 0.5 and width 0.5 runs from 300 to 500.
    const TransformPtr t = anchorInAxes_ && parentAxes_ ? parentAxes_->transAxes() : figure_->transFigure();
    const Point p0 = t->transform(Point{anchor_->x0, anchor_->y0});
    const Point p1 = t->transform(Point{anchor_->x1, anchor_->y1});
    return {p0.x, p0.y, p1.x, p1.y};
}

bool Legend::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("loc"))
        set_loc(v);
    else if (k == QLatin1String("frame_on") || k == QLatin1String("frameon"))
        set_frame_on(value_bool(v));
    else if (k == QLatin1String("draggable"))
        set_draggable(value_bool(v));
    else if (k == QLatin1String("title"))
        set_title(v.asString());
    else
        return Artist::set_property(k, v);
    return true;
}

// Drops the first entry whose artist is a. The artist is compared by address and never read, so it
// does not matter what state it is in. Nothing happens if no entry matches.
void Legend::forget_handle(Artist *a)
{
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].handle.artist == a) {
            // Both lists lose the same index so that they stay parallel; the next layout closes
            // the gap.
            entries_.erase(entries_.begin() + long(i));
            handles_.erase(handles_.begin() + long(i));
            stale();
            return;
        }
    }
}

void Legend::build_handle(Entry &e)
{
    // Stand-ins in handle-box points: width handlelength * fs, height handleheight * fs.
    const double fs = prop_.size;
    const double width = handlelength_ * fs;
    // With a 10 point font and handleheight 1.7 the descent is 3.5 and the height 13.5; at 0.7
    // they are 0 and 7. compute_layout and draw work out the same descent again, so the formula
    // must change in all three places.
    const double descent = 0.35 * fs * (handleheight_ - 0.7);
    const double height = fs * handleheight_ - descent;
    const double xdescent = 0, ydescent = descent;
    const RcParams *rcp = &rc();
    // Fills xd, the points of the line, and xm, the places of the markers. For a 10 point font and
    // width 20, two points give 3 and 17 in both lists. One point gives a line over the full
    // width, 0 to 20, with its marker in the middle at 10.
    auto xdata = [&](int numpoints, std::vector<double> &xd, std::vector<double> &xm) {
        if (numpoints > 1) {
            const double pad = 0.3 * fs;
            xd.clear();
            for (int i = 0; i < numpoints; ++i)
                xd.push_back(-xdescent + pad + (width - 2 * pad) * (numpoints > 1 ? double(i) / (numpoints - 1) : 0.0));
            xm = xd;
        } else {
            xd = {-xdescent, -xdescent + width};
            xm = {-xdescent + 0.5 * width};
        }
    };
    // Copies the style of the original onto new data. Figure and clipping are set after
    // update_from, so that nothing it copies can replace them; a copy clipped to the axes would
    // vanish in a legend placed outside.
    auto lineFrom = [&](const Line2D &orig, std::vector<double> x, std::vector<double> y) {
        auto l = std::make_unique<Line2D>(std::move(x), std::move(y), rcp);
        l->update_from(orig);
        l->set_figure(figure_);
        l->set_clip_on(false);
        return l;
    };
    const double ymid = (height - ydescent) / 2;
    // Bars are added first, then caps, then line and markers, so that the markers end up on top.
    if (e.handle.errorbar) {
        const ErrorbarContainer &ec = *e.handle.errorbar;
        std::vector<double> xd, xm;
        xdata(numpoints_, xd, xm);
        // Half the length of a bar: with a 10 point font the sample bars are 10 points long,
        // whatever the real errors are.
        const double xerr = 0.5 * fs, yerr = xerr;
        if (!ec.barlinecols.empty()) {
            // The first bar collection sets colour and width for both directions.
            LineCollection *bl = ec.barlinecols[0];
            auto addLines = [&](std::vector<std::vector<Point>> segs) {
                auto lc = std::make_unique<LineCollection>(segs, rcp);
                lc->set_figure(figure_);
                const Rgba c = bl->get_color();
                lc->set_color(List{c.r, c.g, c.b, c.a});
                lc->set_linewidths(bl->get_linewidths());
                lc->set_clip_on(false);
                e.artists.push_back(std::move(lc));
            };
            if (ec.has_xerr) {
                std::vector<std::vector<Point>> s;
                for (double x : xm) s.push_back({{x - xerr, ymid}, {x + xerr, ymid}});
                addLines(s);
            }
            if (ec.has_yerr) {
                std::vector<std::vector<Point>> s;
                for (double x : xm) s.push_back({{x, ymid - yerr}, {x, ymid + yerr}});
                addLines(s);
            }
        }
        if (!ec.caplines.empty()) {
            // The first cap line lends its style to every cap, and only the marker is chosen by
            // direction: "|" ends a horizontal bar and "_" a vertical one. One marker with both
            // directions gets four caps.
            const Line2D &cap = *ec.caplines[0];
            for (double x : xm) {
                if (ec.has_xerr) {
                    for (double dx : {-xerr, xerr}) {
                        auto l = lineFrom(cap, {x + dx}, {ymid});
                        l->set_marker(QStringLiteral("|"));
                        e.artists.push_back(std::move(l));
                    }
                }
                if (ec.has_yerr) {
                    for (double dy : {-yerr, yerr}) {
                        auto l = lineFrom(cap, {x}, {ymid + dy});
                        l->set_marker(QStringLiteral("_"));
                        e.artists.push_back(std::move(l));
                    }
                }
            }
        }
        // Line and markers are two artists because they need different x values: with a single
        // point the line has two ends but the marker sits in the middle. Each copy has the other's
        // part switched off.
        if (ec.data_line) {
            auto line = lineFrom(*ec.data_line, xd, std::vector<double>(xd.size(), ymid));
            line->set_drawstyle(QStringLiteral("default"));
            line->set_marker(QStringLiteral("None"));
            auto mk = lineFrom(*ec.data_line, xm, std::vector<double>(xm.size(), ymid));
            mk->set_linestyle(QStringLiteral("None"));
            if (markerscale_ != 1)
                mk->set_markersize(mk->get_markersize() * markerscale_);
            e.artists.push_back(std::move(line));
            e.artists.push_back(std::move(mk));
        }
        return;
    }
    if (e.handle.stem) {
        const StemContainer &sc = *e.handle.stem;
        std::vector<double> xd, xm;
        xdata(numpoints_, xd, xm);
        std::vector<double> yd;
        // Stem heads lie in the upper part of the box, as the offset is halved and lifted by one
        // half. An offset of 3/8 gives 0.6875 of the height, about 4.8 of 7 points.
        for (size_t i = 0; i < xm.size(); ++i)
            yd.push_back(height * (0.5 * scatteryoffsets_[i % scatteryoffsets_.size()] + 0.5));
        const double bottom = 0.0;
        if (sc.stemlines) {
            for (size_t i = 0; i < xm.size(); ++i) {
                auto l = std::make_unique<Line2D>(std::vector<double>{xm[i], xm[i]}, std::vector<double>{bottom, yd[i]}, rcp);
                l->set_figure(figure_);
                const Rgba c = sc.stemlines->get_color();
                l->set_color(List{c.r, c.g, c.b, c.a});
                const auto lw = sc.stemlines->get_linewidths();
                l->set_linewidth(lw.empty() ? 1.5 : lw[0]);
                l->set_marker(QStringLiteral("None"));
                l->set_clip_on(false);
                e.artists.push_back(std::move(l));
            }
        }
        if (sc.baseline) {
            // The baseline spans the line points: the whole box for one stem, and from the first
            // stem to the last for several.
            auto b = lineFrom(*sc.baseline, {*std::min_element(xd.begin(), xd.end()), *std::max_element(xd.begin(), xd.end())}, {bottom, bottom});
            e.artists.push_back(std::move(b));
        }
        if (sc.markerline) {
            auto m = lineFrom(*sc.markerline, xm, std::vector<double>(yd.begin(), yd.begin() + long(xm.size())));
            if (markerscale_ != 1)
                m->set_markersize(m->get_markersize() * markerscale_);
            e.artists.push_back(std::move(m));
        }
        return;
    }
    // A bar container shows the look of its first patch, and that goes before the handle's own
    // artist. An empty container falls back to the artist.
    const Patch *patchSource = nullptr;
    if (e.handle.bar && !e.handle.bar->patches.empty())
        patchSource = e.handle.bar->patches.front();
    Artist *a = e.handle.artist;
    if (!patchSource)
        patchSource = dynamic_cast<const Patch *>(a);
    if (patchSource) {
        auto r = std::make_unique<Rectangle>(Point{-xdescent, -ydescent}, width, height, 0.0, rcp);
        r->update_style_from(*patchSource);
        r->set_figure(figure_);
        r->set_clip_on(false);
        e.artists.push_back(std::move(r));
        return;
    }
    if (auto *l = dynamic_cast<Line2D *>(a)) {
        std::vector<double> xd, xm;
        // Split into a line and a marker artist for the same reason as the data line of an error
        // bar.
        xdata(numpoints_, xd, xm);
        auto line = lineFrom(*l, xd, std::vector<double>(xd.size(), ymid));
        line->set_drawstyle(QStringLiteral("default"));
        line->set_marker(QStringLiteral("None"));
        auto mk = lineFrom(*l, xm, std::vector<double>(xm.size(), ymid));
        mk->set_linestyle(QStringLiteral("None"));
        if (markerscale_ != 1)
            mk->set_markersize(mk->get_markersize() * markerscale_);
        e.artists.push_back(std::move(line));
        e.artists.push_back(std::move(mk));
        return;
    }
    if (auto *pc = dynamic_cast<PathCollection *>(a)) {
        std::vector<double> xd, xm;
        // Scatter samples have their own count, scatterpoints_, and take just the marker places;
        // xd goes unused.
        xdata(scatterpoints_, xd, xm);
        std::vector<Point> offs;
        for (size_t i = 0; i < xm.size(); ++i)
            offs.push_back({xm[i], height * scatteryoffsets_[i % scatteryoffsets_.size()]});
        std::vector<double> sizes = pc->get_sizes();
        if (sizes.empty())
            sizes = {1};
        // Sizes are areas, so the scale goes in squared: a markerscale of 2 makes the area four
        // times and the width twice as large.
        const double smax = *std::max_element(sizes.begin(), sizes.end()) * markerscale_ * markerscale_;
        const double smin = *std::min_element(sizes.begin(), sizes.end()) * markerscale_ * markerscale_;
        std::vector<double> hs;
        const int np = int(offs.size());
        // Up to three samples show the mean of the extremes, the largest and the smallest, in that
        // order: sizes from 20 to 80 give 50, 80, 20, and a single sample gets 50. Four or more
        // rise evenly from smallest to largest, such as 20, 40, 60, 80.
        if (np < 4) {
            const double cand[3] = {0.5 * (smax + smin), smax, smin};
            for (int i = 0; i < np; ++i)
                hs.push_back(cand[i]);
        } else {
            for (int i = 0; i < np; ++i)
                hs.push_back((smax - smin) * double(i) / (np - 1) + smin);
        }
        // The first path and the first colours stand for the whole collection. An empty colour
        // list becomes "none", so that an unfilled marker is not given a default fill.
        auto col = std::make_unique<PathCollection>(std::vector<Path>{pc->get_paths().empty() ? Path() : pc->get_paths()[0]}, hs, rcp);
        col->set_figure(figure_);
        col->set_offsets(offs);
        const std::vector<Rgba> fc = pc->get_facecolors(), ec = pc->get_edgecolors();
        if (!fc.empty())
            col->set_facecolor(List{fc[0].r, fc[0].g, fc[0].b, fc[0].a});
        else
            col->set_facecolor(QStringLiteral("none"));
        if (!ec.empty())
            col->set_edgecolor(List{ec[0].r, ec[0].g, ec[0].b, ec[0].a});
        else
            col->set_edgecolor(QStringLiteral("none"));
        col->set_linewidths(pc->get_linewidths());
        col->set_hatch(pc->get_hatch());
        col->set_clip_on(false);
        e.artists.push_back(std::move(col));
        return;
    }
    // The whole collection is shown as one line with its first width and its first dash pattern.
    if (auto *lc = dynamic_cast<LineCollection *>(a)) {
        std::vector<double> xd, xm;
        xdata(numpoints_, xd, xm);
        auto l = std::make_unique<Line2D>(xd, std::vector<double>(xd.size(), ymid), rcp);
        l->set_figure(figure_);
        const Rgba c = lc->get_color();
        l->set_color(List{c.r, c.g, c.b, c.a});
        const auto lw = lc->get_linewidths();
        l->set_linewidth(lw.empty() ? 1.5 : lw[0]);
        // A dash style is passed on only if there is a real pattern; otherwise the new line keeps
        // its default style.
        if (!lc->get_dashes().empty() && !lc->get_dashes()[0].none && !lc->get_dashes()[0].pattern.empty()) {
            NumArray pat(lc->get_dashes()[0].pattern);
            l->set_linestyle(List{lc->get_dashes()[0].offset, pat});
        }
        l->set_marker(QStringLiteral("None"));
        l->set_clip_on(false);
        e.artists.push_back(std::move(l));
        return;
    }
    // Any other collection becomes a filled box in its first face and edge colours. This test has
    // to follow the two above, which it would otherwise swallow.
    if (auto *pc = dynamic_cast<Collection *>(a)) {
        auto r = std::make_unique<Rectangle>(Point{-xdescent, -ydescent}, width, height, 0.0, rcp);
        r->set_figure(figure_);
        const std::vector<Rgba> fc = pc->get_facecolors(), ec = pc->get_edgecolors();
        r->set_facecolor(fc.empty() ? Value(QStringLiteral("none")) : Value(List{fc[0].r, fc[0].g, fc[0].b, fc[0].a}));
        r->set_edgecolor(ec.empty() ? Value(QStringLiteral("none")) : Value(List{ec[0].r, ec[0].g, ec[0].b, ec[0].a}));
        const auto lw = pc->get_linewidths();
        r->set_linewidth(lw.empty() ? 1.0 : lw[0]);
        r->set_hatch(pc->get_hatch());
        r->set_clip_on(false);
        e.artists.push_back(std::move(r));
        return;
    }
}

// An index past the end gives an empty list. The artists stay owned by the entry and are gone once
// the entries are made again.
std::vector<Artist *> Legend::legend_handles(size_t entry) const
{
    std::vector<Artist *> out;
    if (entry < entries_.size())
        for (const auto &a : entries_[entry].artists)
            out.push_back(a.get());
    return out;
}

// Works out the legend's size and the place of title, handles and texts, in pixels from the lower
// left corner with y upwards. Nothing is kept between calls, so it always fits the current entries
// and dpi.
Legend::Layout Legend::compute_layout(double dpi)
{
    Layout L;
    const double fs = prop_.size;
    // Pixels per point: 2 at 144 dpi, so a handle of length 2 with a 10 point font is 40 pixels
    // wide.
    const double k = dpi / 72.0;
    // Handle box (pixels).
    const double descent = 0.35 * fs * (handleheight_ - 0.7);
    const double hbW = handlelength_ * fs * k, hbH = (fs * handleheight_ - descent) * k, hbD = descent * k;
    const double sepItem = handletextpad_ * fs * k;
    const double sepRow = labelspacing_ * fs * k;
    const double sepCol = columnspacing_ * fs * k;
    const double pad = borderpad_ * fs * k;
    // The ascent of "lp" is the least ascent of a row, so that labels such as "a" and "b" get rows
    // of equal height.
    const LineMetrics lp = text_line_metrics(QStringLiteral("lp"), prop_, rc(), dpi, false);
    struct Item {
        double w, h, d;         // extent and descent below the baseline
        double handleX, textX;  // relative to the item's left
    };
    std::vector<Item> items;
    for (Entry &e : entries_) {
        const Text::Layout &tl = e.text->layout(dpi);
        const double tw = e.text->get_text().isEmpty() ? 0 : tl.box.width();
        double th = tl.box.height();
        const double yd = tl.descent;
        const double hd = std::max(lp.h - lp.d, th - yd);
        th = hd + yd;
        // Baseline alignment of handle (height hbH, descent hbD) and text.
        const double heightDescent = std::max(hbH - hbD, th - yd);
        const double d = std::max(hbD, yd);
        Item it;
        // The row takes the larger ascent and the larger descent of handle and text. A handle of
        // height 14 with no descent beside a text with ascent 15 and descent 4 makes a row of 19
        // whose baseline is 4 above its bottom.
        it.h = heightDescent + d;
        it.d = d;
        if (markerfirst_) {
            it.handleX = 0;
            it.textX = hbW + sepItem;
        } else {
            it.textX = 0;
            it.handleX = tw + sepItem;
        }
        it.w = hbW + sepItem + tw;
        items.push_back(it);
    }
    // Columns as numpy.array_split does.
    const size_t n = items.size();
    // No more columns than entries, and at least one, which also keeps the division below defined
    // when there are no entries.
    const size_t ncol = std::max<size_t>(1, std::min<size_t>(size_t(ncols_), std::max<size_t>(n, 1)));
    std::vector<size_t> colStart, colCount;
    {
        // The first columns take the remainder: 7 entries in 3 columns are split 3, 2, 2.
        const size_t base = n / ncol, extra = n % ncol;
        size_t s = 0;
        for (size_t c = 0; c < ncol; ++c) {
            const size_t cnt = base + (c < extra ? 1 : 0);
            // Happens only with no entries at all; colStart then stays empty and the box has no
            // rows.
            if (cnt == 0)
                continue;
            colStart.push_back(s);
            colCount.push_back(cnt);
            s += cnt;
        }
    }
    std::vector<double> colW, colH;
    for (size_t c = 0; c < colStart.size(); ++c) {
        double w = 0, h = 0;
        for (size_t i = 0; i < colCount[c]; ++i) {
            const Item &it = items[colStart[c] + i];
            w = std::max(w, markerfirst_ ? it.w : it.w);
            // Row spacing goes between rows, so the first row of a column adds none.
            h += it.h + (i > 0 ? sepRow : 0);
        }
        colW.push_back(w);
        colH.push_back(h);
    }
    double boxW = 0;
    for (size_t c = 0; c < colW.size(); ++c)
        boxW += colW[c] + (c > 0 ? sepCol : 0);
    double boxH = colH.empty() ? 0 : *std::max_element(colH.begin(), colH.end());
    double colSep = sepCol;
    if (expand_) {
        const Bbox anchor = get_bbox_to_anchor();
        // Stretches to the anchor's width less both paddings on each side. The spare width goes
        // between the columns: a total of 400 with columns of 100 and 120 leaves a gap of 180. A
        // single column has no gap and only the box grows.
        const double total = anchor.width() - 2 * (borderaxespad_ + borderpad_) * fs * k;
        double sumW = 0;
        for (double w : colW) sumW += w;
        colSep = colW.size() > 1 ? (total - sumW) / double(colW.size() - 1) : 0;
        boxW = std::max(total, sumW);
    }
    // Title
    double titleW = 0, titleH = 0, titleD = 0;
    const bool hasTitle = !title_->get_text().isEmpty();
    if (hasTitle) {
        const Text::Layout &tl = title_->layout(dpi);
        const LineMetrics tlp = text_line_metrics(QStringLiteral("lp"), title_->get_fontproperties(), rc(), dpi, false);
        titleW = tl.box.width();
        titleD = tl.descent;
        // The same least ascent as for the labels, but measured in the title's own font.
        titleH = std::max(tlp.h - tlp.d, tl.box.height() - titleD) + titleD;
    }
    const double innerW = std::max(boxW, titleW);
    // The gap below the title is the ordinary row spacing.
    const double innerH = boxH + (hasTitle ? titleH + sepRow : 0);
    L.w = innerW + 2 * pad;
    L.h = innerH + 2 * pad;
    // Positions relative to the legend's lower left corner.
    auto alignX = [&](double w) {
        // Any value other than "left" or "right" centres. With innerW = 200, pad = 8 and a block
        // 140 wide, the centred block starts at 38. Title and entries are placed separately by
        // this rule.
        if (alignment_ == QLatin1String("left")) return pad;
        if (alignment_ == QLatin1String("right")) return pad + innerW - w;
        return pad + (innerW - w) / 2;
    };
    if (hasTitle)
        L.titleOrigin = {alignX(titleW), L.h - pad - titleH + titleD};
    const double handlesTop = L.h - pad - (hasTitle ? titleH + sepRow : 0);
    const double handlesLeft = alignX(boxW);
    L.handleOrigins.assign(n, {0, 0});
    L.textOrigins.assign(n, {0, 0});
    double x = handlesLeft;
    for (size_t c = 0; c < colStart.size(); ++c) {
        double y = handlesTop;
        for (size_t i = 0; i < colCount[c]; ++i) {
            const size_t idx = colStart[c] + i;
            const Item &it = items[idx];
            const double baseline = y - (it.h - it.d);
            // With the text first, rows are pushed to the right edge of their column so that the
            // handles line up there, although the labels differ in length.
            const double xOff = markerfirst_ ? 0.0 : colW[c] - it.w;
            L.handleOrigins[idx] = {x + xOff + it.handleX, baseline - hbD};
            L.textOrigins[idx] = {x + xOff + it.textX, baseline};
            y -= it.h + sepRow;
        }
        x += colW[c] + colSep;
    }
    return L;
}

// Tries the ten fixed places and takes the one that covers the least. All obstacles are gathered
// first, in pixels, so that they compare directly with the candidate boxes.
Point Legend::find_best(double w, double h, double dpi)
{
    std::vector<Bbox> bboxes;
    std::vector<std::vector<Point>> lines;
    std::vector<Point> offsets;
    if (parentAxes_) {
        for (Artist *a : parentAxes_->get_children()) {
            // The legend itself, the spines, the axis objects and the background patch are not
            // data. The background in particular would overlap every candidate alike.
            if (a == this || dynamic_cast<Spine *>(a) || dynamic_cast<Axis *>(a) || a == parentAxes_->patch())
                continue;
            if (auto *l = dynamic_cast<Line2D *>(a)) {
                std::vector<double> xs, ys;
                l->display_points(xs, ys, true);
                std::vector<Point> pts(xs.size());
                for (size_t i = 0; i < xs.size(); ++i)
                    pts[i] = {xs[i], ys[i]};
                lines.push_back(std::move(pts));
            } else if (auto *p = dynamic_cast<Patch *>(a)) {
                // A patch counts by its bounding box, not by its outline.
                bboxes.push_back(p->get_window_extent());
            } else if (auto *c = dynamic_cast<Collection *>(a)) {
                // Collections count through the positions of their markers; one without offsets
                // has no weight in the choice.
                if (c->has_offsets()) {
                    const TransformPtr t = c->get_offset_transform();
                    for (const Point &o : c->get_offsets())
                        offsets.push_back(t->transform(o));
                }
            }
        }
    }
    const Bbox anchor = get_bbox_to_anchor();
    const Bbox container = anchor.padded(-borderaxespad_ * prop_.size * dpi / 72.0);
    int bestBad = -1;
    Point best;
    for (int code = 1; code < 11; ++code) {
        const Point ll = anchoredCorner(code, w, h, container);
        const Bbox box{ll.x, ll.y, ll.x + w, ll.y + h};
        // The score adds covered line points, covered markers, overlapped patch boxes and lines
        // that run through the box. A line with three points inside thus counts 3 and one more for
        // passing through.
        int bad = 0;
        for (const auto &line : lines)
            bad += countContains(box, line);
        bad += countContains(box, offsets);
        // Boxes that merely share an edge do not overlap, since the comparisons allow equality.
        for (const Bbox &b : bboxes)
            if (!(b.xmax() <= box.x0 || box.x1 <= b.xmin() || b.ymax() <= box.y0 || box.y1 <= b.ymin()))
                ++bad;
        // Catches lines whose points all lie outside the box. Each line adds at most 1, hence the
        // break, and segments with an end that is not finite are gaps and are skipped.
        for (const auto &line : lines)
            for (size_t i = 0; i + 1 < line.size(); ++i)
                if (std::isfinite(line[i].x) && std::isfinite(line[i + 1].x) && std::isfinite(line[i].y)
                    && std::isfinite(line[i + 1].y) && segmentIntersectsBox(line[i], line[i + 1], box)) {
                    ++bad;
                    break;
                }
        // Nothing can beat a score of 0, so the search ends here and the order of the codes
        // decides between free places: upper right is tried first.
        if (bad == 0)
            return ll;
        // The comparison is strict, so on a tie the lower code stays: scores of 4, 2, 2 choose the
        // second place. bestBad = -1 means no candidate has been kept yet.
        if (bestBad < 0 || bad < bestBad) {
            bestBad = bad;
            best = ll;
        }
    }
    return best;
}

// Gives the lower left corner, in pixels, for a legend of size w by h.
Point Legend::find_offset(double w, double h, double dpi)
{
    if (locIsPair_) {
        // A pair is a fraction of the anchor box and sets the lower left corner directly, without
        // border padding or regard to the legend's size. With an anchor 400 wide from 100, x =
        // 0.25 gives 200.
        const Bbox b = get_bbox_to_anchor();
        return {b.x0 + b.width() * locPair_.x, b.y0 + b.height() * locPair_.y};
    }
    if (locCode_ == 0) {
        // The integer 0 is accepted for a figure legend although the name "best" is not. With no
        // axes to search, it is placed at the upper right.
        if (!parentAxes_)
            return anchoredCorner(1, w, h, get_bbox_to_anchor().padded(-borderaxespad_ * prop_.size * dpi / 72.0));
        return find_best(w, h, dpi);
    }
    const Bbox container = get_bbox_to_anchor().padded(-borderaxespad_ * prop_.size * dpi / 72.0);
    return anchoredCorner(locCode_, w, h, container);
}

// Also records the corner in lastOffset_, as draw does; get_window_extent leaves that member
// alone.
Point Legend::display_offset(double dpi)
{
    const Layout L = compute_layout(dpi);
    lastOffset_ = find_offset(L.w, L.h, dpi);
    return lastOffset_;
}

// Puts the lower left corner at a given pixel position by storing it as a fraction of the anchor,
// the reverse of the pair case in find_offset. With an anchor 400 wide from 100, x = 200 is stored
// as 0.25, so the legend keeps its relative place when the axes changes size.
void Legend::move_to(Point ll)
{
    const Bbox b = get_bbox_to_anchor();
    // An anchor given by two numbers has no size and would mean a division by zero below. It is
    // dropped, and the fraction is taken of the whole parent box.
    if (b.width() == 0 || b.height() == 0)
        anchor_.reset();
    const Bbox a = get_bbox_to_anchor();
    locIsPair_ = true;
    locPair_ = {(ll.x - a.x0) / a.width(), (ll.y - a.y0) / a.height()};
    loc_ = List{locPair_.x, locPair_.y};
    stale();
}

// Paints from back to front: shadow, frame, title, then the handles and text of each entry. Layout
// and position are worked out anew, so changes to the axes or the dpi show without further calls.
void Legend::draw(Renderer &r)
{
    if (!visible_)
        return;
    const double dpi = r.dpi();
    const Layout L = compute_layout(dpi);
    const Point o = find_offset(L.w, L.h, dpi);
    lastOffset_ = o;
    frame_->set_bounds(o.x, o.y, L.w, L.h);
    frame_->set_mutation_scale(prop_.size * dpi / 72.0);
    if (shadow_) {
        // The shadow is a temporary box of the same shape, moved 2 points right and down, which is
        // 4 pixels at 144 dpi. It needs its own mutation scale in pixels so that its rounded
        // corners match the frame's.
        FancyBboxPatch sh(Point{o.x + 2 * dpi / 72.0, o.y - 2 * dpi / 72.0}, L.w, L.h, frame_->get_boxstyle().to_string(),
                          prop_.size * dpi / 72.0, &rc());
        sh.set_figure(figure_);
        sh.set_transform(identity_transform());
        sh.set_facecolor(List{0.0, 0.0, 0.0, 0.5});
        sh.set_edgecolor(QStringLiteral("none"));
        sh.draw(r);
    }
    frame_->draw(r);
    if (!title_->get_text().isEmpty()) {
        title_->set_position({o.x + L.titleOrigin.x, o.y + L.titleOrigin.y});
        title_->draw(r);
    }
    const double k = dpi / 72.0;
    // The origins in L are indexed by entry, so entries_ must not change between compute_layout
    // and this loop.
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry &e = entries_[i];
        const Point ho{o.x + L.handleOrigins[i].x, o.y + L.handleOrigins[i].y};
        const double descent = 0.35 * prop_.size * (handleheight_ - 0.7);
        // The lift by the descent comes before the scaling because it is in points, while ho is in
        // pixels and comes last. With a descent of 3.5, a swatch bottom at -3.5 goes to 0 and then
        // to ho.y.
        const TransformPtr t = affine_transform(Affine2D().translate(0, descent).scale(k).translate(ho.x, ho.y));
        for (auto &a : e.artists) {
            if (auto *c = dynamic_cast<Collection *>(a.get())) {
                // For a collection with offsets the transform belongs to the marker positions. The
                // marker shapes get the identity, or they would be moved and scaled a second time.
                if (c->has_offsets()) {
                    c->set_offset_transform(t);
                    c->set_transform(identity_transform());
                } else
                    c->set_transform(t);
            } else
                a->set_transform(t);
            a->draw(r);
        }
        e.text->set_position({o.x + L.textOrigins[i].x, o.y + L.textOrigins[i].y});
        e.text->draw(r);
    }
}

// The legend's box in pixels, from a fresh layout, so it can be asked for before the first draw.
// Without a renderer the figure's dpi is used, and 100 if there is no figure.
Bbox Legend::get_window_extent(Renderer *r)
{
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    const Layout L = compute_layout(dpi);
    const Point o = find_offset(L.w, L.h, dpi);
    return {o.x, o.y, o.x + L.w, o.y + L.h};
}

// The whole box counts as a hit, gaps and padding included, even with the frame hidden. A hidden
// legend is never hit.
bool Legend::contains(const MouseEventInfo &e)
{
    if (!visible_)
        return false;
    return get_window_extent().contains(e.x, e.y);
}

// ---------------------------------------------------------------------------
// Axes and figure entry points

// Whether a child can stand in a legend: matplotlib's handlers take lines, patches and
// the line, path and polygon collections; a colour mesh (QuadMesh) has none, so a
// labelled colour mesh or heat map is never an entry (it was one, a swatch of no
// colour of the mesh's own).
static bool hasLegendHandler(const Artist *a)
{
    return dynamic_cast<const Line2D *>(a) || dynamic_cast<const Patch *>(a)
           || (dynamic_cast<const Collection *>(a) && !dynamic_cast<const QuadMesh *>(a));
}

// Looks at the children alone; labels held by bar, error bar and stem containers come in through
// collectHandles. An empty label, or one that starts with an underscore, keeps an artist out.
void Axes::get_legend_handles_labels(std::vector<Artist *> &handles, QStringList &labels) const
{
    handles.clear();
    labels.clear();
    for (const auto &c : children_) {
        if (!hasLegendHandler(c.get()))
            continue;
        const QString l = c->get_label();
        if (l.isEmpty() || l.startsWith(QLatin1Char('_')))
            continue;
        handles.push_back(c.get());
        labels << l;
    }
}

// Returns handles and appends one label for each, so the two lists stay parallel; the caller
// clears labels first. The order is children, then bars, error bars and stems, whatever the order
// of plotting.
static std::vector<LegendHandle> collectHandles(const std::vector<std::unique_ptr<Artist>> &children,
                                                const std::vector<std::unique_ptr<BarContainer>> &bars,
                                                const std::vector<std::unique_ptr<ErrorbarContainer>> &errs,
                                                const std::vector<std::unique_ptr<StemContainer>> &stems,
                                                QStringList &labels)
{
    std::vector<LegendHandle> out;
    for (const auto &c : children) {
        if (!hasLegendHandler(c.get()))
            continue;
        const QString l = c->get_label();
        if (l.isEmpty() || l.startsWith(QLatin1Char('_')))
            continue;
        LegendHandle h;
        h.artist = c.get();
        out.push_back(h);
        labels << l;
    }
    for (const auto &b : bars)
        if (!b->label.isEmpty() && !b->label.startsWith(QLatin1Char('_'))) {
            LegendHandle h;
            // Only the container is set, as build_handle takes the look from its first patch.
            h.bar = b.get();
            out.push_back(h);
            labels << b->label;
        }
    for (const auto &e : errs)
        if (!e->label.isEmpty() && !e->label.startsWith(QLatin1Char('_'))) {
            LegendHandle h;
            h.errorbar = e.get();
            // The line is stored beside the container so that the label colour rules and
            // forget_handle can work with it. It may be null for error bars without a data line.
            h.artist = e->data_line;
            out.push_back(h);
            labels << e->label;
        }
    for (const auto &s : stems)
        if (!s->label.isEmpty() && !s->label.startsWith(QLatin1Char('_'))) {
            LegendHandle h;
            h.stem = s.get();
            h.artist = s->markerline;
            out.push_back(h);
            labels << s->label;
        }
    return out;
}

Legend *Axes::legend(const Record &kwargs)
{
    QStringList labels;
    std::vector<LegendHandle> handles = legend_entries(labels);
    // Only a warning: an empty legend is still made and returned.
    if (handles.empty())
        qCWarning(logger).noquote() << QStringLiteral("No artists with labels found to put in legend.  Note that artists "
                                                      "whose label start with an underscore are ignored when legend() is "
                                                      "called with no argument.");
    // The new legend is complete before it replaces the old one, so if an argument makes the
    // constructor throw, the present legend stays.
    legend_ = std::make_unique<Legend>(this, figure_, handles, labels, kwargs);
    // Marks a legend whose entries were collected from the axes; the overload that is given its
    // handles does not set it.
    legend_->set_auto_entries(true);
    // The axes owns the legend through legend_, so removing it means clearing that pointer.
    legend_->set_remove_method([this](Artist *) { legend_.reset(); stale(); });
    stale();
    return legend_.get();
}

// Handles and labels come back in the parallel form that the Legend constructor and set_entries
// take, so the entries of an existing legend can be renewed without losing its settings.
std::vector<LegendHandle> Axes::legend_entries(QStringList &labels) const
{
    labels.clear();
    return collectHandles(children_, barContainers_, errContainers_, stemContainers_, labels);
}

Legend *Axes::legend(const std::vector<Artist *> &handlesIn, const QStringList &labels, const Record &kwargs)
{
    std::vector<LegendHandle> handles;
    for (Artist *a : handlesIn) {
        LegendHandle h;
        h.artist = a;
        // The first patch of a bar container stands for the whole container, so the handle is
        // linked back to it.
        for (const auto &b : barContainers_)
            if (!b->patches.empty() && a == b->patches.front())
                h.bar = b.get();
        handles.push_back(h);
    }
    QStringList l = labels;
    // Without labels the artists' own are used unfiltered, so an explicitly listed artist is kept
    // even if its label is empty or starts with an underscore. A label list that is shorter than
    // the handles is not filled up; make_entries drops the surplus handles.
    if (l.isEmpty())
        for (Artist *a : handlesIn)
            l << a->get_label();
    legend_ = std::make_unique<Legend>(this, figure_, handles, l, kwargs);
    legend_->set_remove_method([this](Artist *) { legend_.reset(); stale(); });
    stale();
    return legend_.get();
}

} // namespace velmora::plot
