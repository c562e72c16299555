/*
 * Draws many shapes as one artist: one item per offset when offsets are set, otherwise one per
 * path. Item i takes its colours, width and dash from lists indexed modulo their length, so short
 * lists repeat. Colours come from stored colour values or from a number array sent through the
 * norm and then the colour map. draw(), the window extent and the hit test share the same split:
 * paths scaled and placed at transformed offsets, or paths transformed directly. The subclasses
 * change the defaults, the item scale and the way paths are built.
 */
#include "plot/collections.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <QPainterPathStroker>

#include <cmath>

namespace velmora::plot {

// ---------------------------------------------------------------------------
// ScalarMappable

ScalarMappable::ScalarMappable() : cmap_(::velmora::plot::get_cmap()), norm_(std::make_unique<Normalize>()) {}

ScalarMappable::~ScalarMappable() = default;

// hasArray_, not the array's length, is what the mapping checks test, so even an empty array turns
// colour mapping on.
void ScalarMappable::set_array(std::vector<double> a)
{
    array_ = std::move(a);
    hasArray_ = true;
}

// Null goes back to the default map. get_cmap() throws for an unknown name before the assignment
// happens, so the previous map then stays in place.
void ScalarMappable::set_cmap(const Value &cmap)
{
    cmap_ = cmap.isNull() ? ::velmora::plot::get_cmap() : ::velmora::plot::get_cmap(cmap.asString());
}

void ScalarMappable::set_cmap(const Colormap &cmap)
{
    cmap_ = cmap;
}

// Takes ownership of the norm. Null becomes a fresh Normalize because to_rgba(), set_clim() and
// get_clim() dereference norm_ without testing it.
void ScalarMappable::set_norm(std::unique_ptr<Normalize> norm)
{
    norm_ = norm ? std::move(norm) : std::make_unique<Normalize>();
}

// Accepts null, a class name, or a record holding the class name and its arguments. The limits
// live in the norm object, so replacing it also drops the limits set earlier through set_clim().
void ScalarMappable::set_norm(const Value &norm)
{
    if (norm.isNull())
        norm_ = std::make_unique<Normalize>();
    else if (norm.isRecord()) {
        Record r = norm.toRecord();
        // take() removes "class" from the record, so make_norm() receives only the remaining
        // entries as arguments. A record without "class" describes a plain Normalize.
        const QString cls = r.take(QStringLiteral("class"), QStringLiteral("Normalize")).asString();
        norm_ = make_norm(cls, r);
    } else
        norm_ = make_norm(norm.asString());
}

// An absent limit leaves the norm's current one alone, so a single end can be changed; passing
// nullopt does not clear a limit.
void ScalarMappable::set_clim(std::optional<double> vmin, std::optional<double> vmax)
{
    if (vmin)
        norm_->set_vmin(vmin);
    if (vmax)
        norm_->set_vmax(vmax);
}

std::pair<std::optional<double>, std::optional<double>> ScalarMappable::get_clim() const
{
    return {norm_->vmin(), norm_->vmax()};
}

void ScalarMappable::autoscale_None()
{
    if (hasArray_)
        norm_->autoscale_None(array_);
}

// Not const: the norm is given the chance to settle its limits from these values before it
// converts them, and limits settled here persist for later calls.
std::vector<Rgba> ScalarMappable::to_rgba(const std::vector<double> &values, std::optional<double> alpha)
{
    norm_->autoscale_None(values);
    const std::vector<double> n = (*norm_)(values);
    // Some norms yield table indices instead of positions in [0, 1]. The two must not be mixed up:
    // index 1 is the second table entry, while position 1.0 is the last.
    if (norm_->returns_indices())
        return cmap_.from_indices(n, alpha);
    return cmap_(n, alpha);
}

// ---------------------------------------------------------------------------
// Collection

Collection::Collection(const RcParams *rc) : Artist(rc)
{
    zorder_ = 1;
    // dashes_ must hold at least one entry, since draw() computes i % dashes_.size().
    dashes_ = {parse_linestyle(linestyle_, this->rc())};
    offsetTransform_ = nullptr;
}

bool Collection::isinstance(const QString &name) const
{
    return name == QLatin1String("Collection") || Artist::isinstance(name);
}

// Resolved at each call, not stored, so a collection without its own offset transform follows the
// axes it currently belongs to. With no axes the offsets are used as they are.
TransformPtr Collection::get_offset_transform() const
{
    if (offsetTransform_)
        return offsetTransform_;
    if (axes_)
        return axes_->transData();
    return identity_transform();
}

void Collection::set_facecolor(const Value &c)
{
    // The converted colours are discarded. The call comes before the assignment so that, if it
    // throws, the previous colour is kept; the value itself is stored unconverted and resolved in
    // get_facecolors().
    if (!c.isNull())
        to_rgba_array(c, std::nullopt, rc().color_cycle());
    facecolor_ = c;
    stale();
}

void Collection::set_edgecolor(const Value &c)
{
    // "face" is not a colour but a request to copy the face colours, which get_edgecolors()
    // resolves, so it skips the conversion.
    if (!c.isNull() && !(c.isText() && c.toString() == QLatin1String("face")))
        to_rgba_array(c, std::nullopt, rc().color_cycle());
    edgecolor_ = c;
    stale();
}

void Collection::set_color(const Value &c)
{
    set_facecolor(c);
    set_edgecolor(c);
}

void Collection::set_linestyle(const Value &ls)
{
    dashes_.clear();
    // Tells a list of styles from one style written as a list. ["-", "--"] starts with text and
    // gives two entries; [0, [4, 2]] starts with a number and goes to parse_linestyle() whole, as
    // one entry.
    if (ls.isList() && !ls.toList().empty() && (ls.toList()[0].isText() || ls.toList()[0].isList())
        && !(ls.toList().size() == 2 && ls.toList()[0].isNumber())) {
        for (const Value &v : ls.toList())
            dashes_.push_back(parse_linestyle(v, rc()));
    } else {
        dashes_.push_back(parse_linestyle(ls, rc()));
    }
    linestyle_ = ls;
    stale();
}

void Collection::set_alpha(std::optional<double> a)
{
    Artist::set_alpha(a);
}

Rgba Collection::default_facecolor() const
{
    return rgba(rc().get(QStringLiteral("patch.facecolor")));
}

// An unset edge is invisible unless edge_default_ or the patch.force_edgecolor setting asks for
// the patch edge colour.
Value Collection::default_edgecolor() const
{
    if (edge_default_ || rc().flag(QStringLiteral("patch.force_edgecolor")))
        return rc().get(QStringLiteral("patch.edgecolor"));
    return QStringLiteral("none");
}

double Collection::default_linewidth() const
{
    return rc().number(QStringLiteral("patch.linewidth"));
}

// Ignores the case of v only, so t has to be given in lower case.
static bool isText(const Value &v, const char *t)
{
    return v.isText() && v.toString().toLower() == QLatin1String(t);
}

bool Collection::face_is_mapped() const
{
    return hasArray_ && !isText(facecolor_, "none");
}

// The array colours the faces first. With visible faces the edges are mapped only if they copy the
// face; with faces set to "none" an unset edge takes the mapped colours instead, and an explicit
// edge colour always wins.
bool Collection::edge_is_mapped() const
{
    if (!hasArray_)
        return false;
    if (!isText(facecolor_, "none"))
        return isText(edgecolor_, "face");
    return edgecolor_.isNull();
}

// Per-item alphas overwrite whatever alpha the colours already carry, including the one from
// alpha_.
static void applyAlphas(std::vector<Rgba> &c, const std::vector<double> &alphas)
{
    if (alphas.empty() || c.empty())
        return;
    // A single colour is repeated so that each alpha gets its own item: one red with alphas 0.2,
    // 0.5 and 1 becomes three reds. Two or more colours keep their count, and the alphas cycle
    // over them.
    if (c.size() == 1 && alphas.size() > 1) {
        const Rgba one = c[0];
        c.assign(alphas.size(), one);
    }
    for (size_t i = 0; i < c.size(); ++i)
        c[i].a = alphas[i % alphas.size()];
}

std::vector<Rgba> Collection::get_facecolors()
{
    std::vector<Rgba> out;
    if (face_is_mapped()) {
        out = to_rgba(array_, alpha_);
    } else if (facecolor_.isNull()) {
        Rgba c = default_facecolor();
        if (alpha_)
            c.a = *alpha_;
        out = {c};
    } else {
        out = to_rgba_array(facecolor_, alpha_, rc().color_cycle());
    }
    applyAlphas(out, alphas_);
    return out;
}

std::vector<Rgba> Collection::get_edgecolors()
{
    std::vector<Rgba> out;
    // Returns at once because get_facecolors() has already applied the per-item alphas.
    if (isText(edgecolor_, "face"))
        return get_facecolors();
    if (edge_is_mapped()) {
        out = to_rgba(array_, alpha_);
    } else {
        const Value ec = edgecolor_.isNull() ? default_edgecolor() : edgecolor_;
        out = to_rgba_array(ec, alpha_, rc().color_cycle());
    }
    applyAlphas(out, alphas_);
    return out;
}

// The result has at least one element, which lets draw() take i % lws.size() without a check.
std::vector<double> Collection::get_linewidths() const
{
    if (linewidths_.empty())
        return {default_linewidth()};
    return linewidths_;
}

double Collection::item_scale(size_t, double) const
{
    return 1.0;
}

// Must agree with item_scale(). If this returns true, draw() uses the first item's scale for all
// of them, so a subclass whose scale depends on the index has to return false.
bool Collection::uniform_item_scale() const
{
    return true;
}

// With offsets, only the offset points count: the marker shapes are not sized in data units and
// add nothing.
Bbox Collection::get_datalim() const
{
    if (hasOffsets_) {
        double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
        for (const Point &p : offsets_) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        // The box starts inverted (x0 = inf, x1 = -inf), so x0 <= x1 holds only if at least one
        // finite point was seen.
        return x0 <= x1 ? Bbox{x0, y0, x1, y1} : Bbox::null();
    }
    Bbox b = Bbox::null();
    for (const Path &p : paths_)
        b = Bbox::united(b, p.extents());
    return b;
}

namespace {

// The look of one item, compared to find runs that can share a draw call. dash is an index into
// dashes_, so two equal patterns at different indices still count as different.
struct ItemStyle {
    Rgba fc, ec;
    double lw;
    size_t dash;
    bool operator==(const ItemStyle &o) const
    {
        return fc == o.fc && ec == o.ec && lw == o.lw && dash == o.dash;
    }
};

} // namespace

void Collection::draw(Renderer &r)
{
    if (!visible_)
        return;
    const size_t np = paths_.size();
    const size_t n = hasOffsets_ ? offsets_.size() : np;
    // Besides saving work, this keeps the i % np below from dividing by zero.
    if (np == 0 || n == 0)
        return;
    const std::vector<Rgba> fcs = get_facecolors();
    const std::vector<Rgba> ecs = get_edgecolors();
    const std::vector<double> lws = get_linewidths();
    const double dpi = r.dpi();

    GraphicsContext base;
    set_gc_clip(base);
    base.antialiased = antialiased_;
    base.capstyle = capstyle;
    base.joinstyle = joinstyle;
    if (!hatch_.isEmpty()) {
        base.hatch = hatch_;
        // The hatch follows the first edge colour when an edge colour was set, and the hatch.color
        // setting otherwise. One hatch colour serves the whole collection.
        base.hatch_color = (edgecolor_.isNull() ? rgba(rc().get(QStringLiteral("hatch.color"))) : (ecs.empty() ? Rgba{0, 0, 0, 1} : ecs[0])).toQColor();
        base.hatch_linewidth = rc().number(QStringLiteral("hatch.linewidth"));
    }

    auto styleOf = [&](size_t i) {
        ItemStyle s;
        // An empty colour list means fully transparent, and also avoids a modulo by zero.
        s.fc = fcs.empty() ? Rgba{0, 0, 0, 0} : fcs[i % fcs.size()];
        s.ec = ecs.empty() ? Rgba{0, 0, 0, 0} : ecs[i % ecs.size()];
        s.lw = lws[i % lws.size()];
        s.dash = i % dashes_.size();
        return s;
    };
    auto gcFor = [&](const ItemStyle &s) {
        GraphicsContext gc = base;
        const DashSpec &d0 = dashes_[s.dash];
        // A transparent edge or a "none" dash turns the stroke off through a zero width. The
        // dashes below are scaled from s.lw, not from this possibly zeroed width.
        gc.linewidth = (s.ec.a == 0 || d0.none) ? 0.0 : s.lw;
        gc.color = s.ec.toQColor();
        DashSpec d = d0;
        scale_dashes(d, s.lw, rc());
        gc.dashes = d.pattern;
        gc.dash_offset = d.offset;
        return gc;
    };

    if (hasOffsets_) {
        // Markers: paths in pixels placed at the offsets. Runs of items with the
        // same path, size and style go to the renderer in one call.
        const TransformPtr ot = get_offset_transform();
        std::vector<double> xs(n), ys(n);
        for (size_t i = 0; i < n; ++i) {
            xs[i] = offsets_[i].x;
            ys[i] = offsets_[i].y;
        }
        // All offsets are transformed in one call, and each run below then passes a pointer into
        // these arrays.
        ot->transform_many(xs.data(), ys.data(), n);
        const TransformPtr pt = get_transform();
        const bool pathAffine = pt->is_affine();
        const Affine2D pa = pt->affine();
        const bool uniform = np == 1 && fcs.size() <= 1 && ecs.size() <= 1 && lws.size() <= 1 && dashes_.size() <= 1
                             && uniform_item_scale();
        size_t i = 0;
        while (i < n) {
            const ItemStyle s = styleOf(i);
            const size_t pi = i % np;
            const double sc = item_scale(i, dpi);
            size_t j = i + 1;
            if (uniform)
                j = n;   // one path, one size, one style: a single run
            // Extends the run while size and style stay exactly equal. With one path and styles A,
            // A, B the first call draws items 0 and 1, the second draws item 2.
            while (j < n && j % np == pi % np && (np == 1 || pi == j % np) && item_scale(j, dpi) == sc && styleOf(j) == s)
                ++j;
            // With several paths, neighbouring items use different ones, so each item is drawn by
            // itself.
            if (np > 1)
                j = std::min(j, i + 1);
            // The item scale is applied before the collection's own transform. A transform that is
            // not affine is left out here, and the path is then only scaled.
            Path p = paths_[pi].transformed(Affine2D().scale(sc));
            if (pathAffine && !pa.is_identity())
                p = p.transformed(pa);
            const GraphicsContext gc = gcFor(s);
            const QColor face = s.fc.toQColor();
            // A null face tells the renderer there is nothing to fill.
            r.draw_markers(p, gc, s.fc.a > 0 ? &face : nullptr, xs.data() + i, ys.data() + i, j - i);
            i = j;
        }
        return;
    }

    const TransformPtr t = get_transform();
    // Many open polylines of one style (the stems of a stem plot): the renderer
    // draws them together, each as it would alone below.
    if (n >= 4096 && fcs.size() <= 1 && ecs.size() <= 1 && lws.size() <= 1 && dashes_.size() <= 1) {
        const ItemStyle s0 = styleOf(0);
        // Either all polylines (no codes, no face) or all paths of straight edges.
        std::vector<double> px, py;
        std::vector<size_t> starts;
        starts.reserve(n);
        bool all = true;
        int kind = -1;   // 0: polylines, 1: paths
        for (size_t i = 0; i < n && all; ++i) {
            const Path dp = t->transform_path(paths_[i]);
            if (dp.empty())
                continue;
            const auto &c = dp.codes();
            // Kind 0 needs a path without codes and an invisible face; anything else is kind 1.
            // The renderer gets one kind per call, so a mixture ends the attempt.
            const int k = c.empty() && s0.fc.a == 0 ? 0 : 1;
            // Only one MOVETO followed by LINETOs passes, which rules out curves, closed paths and
            // paths with several pieces.
            for (size_t q = 0; q < c.size() && all; ++q)
                all = c[q] == (q == 0 ? Path::MOVETO : Path::LINETO);
            all = all && (kind < 0 || kind == k);
            kind = k;
            // Records where this path begins in px and py. Paths of 2 and 3 points give starts {0,
            // 2} with 5 points in total; empty paths were skipped above and get no entry.
            starts.push_back(px.size());
            for (const Point &v : dp.vertices()) {
                px.push_back(v.x);
                py.push_back(v.y);
            }
        }
        const QColor face = s0.fc.toQColor();
        // kind is still -1 if every path was empty, in which case there is nothing to send.
        if (all && kind >= 0 && r.draw_polylines(px, py, starts, gcFor(s0), kind == 1, s0.fc.a > 0 ? &face : nullptr))
            return;
    }
    for (size_t i = 0; i < n; ++i) {
        const ItemStyle s = styleOf(i);
        const GraphicsContext gc = gcFor(s);
        const Path dp = t->transform_path(paths_[i]);
        if (dp.empty())
            continue;
        const QColor face = s.fc.toQColor();
        const bool closed = !dp.codes().empty() && dp.codes().back() == Path::CLOSEPOLY;
        if (!closed && s.fc.a == 0 && dp.is_polyline() && dp.codes().empty()) {
            // Open polylines (line collections) take the fast polyline path.
            std::vector<double> px(dp.size()), py(dp.size());
            for (size_t k = 0; k < dp.size(); ++k) {
                px[k] = dp.vertices()[k].x;
                py[k] = dp.vertices()[k].y;
            }
            r.draw_polyline(px.data(), py.data(), px.size(), gc);
            continue;
        }
        QPainterPath qp = dp.to_qpath(r.height());
        // With the winding rule, parts that overlap in the same direction stay filled; Qt's
        // default odd-even rule would leave holes there.
        qp.setFillRule(Qt::WindingFill);
        r.draw_path(qp, gc, s.fc.a > 0 ? &face : nullptr);
    }
}

// Without a renderer the resolution comes from the figure, or is 100 if there is none. Line widths
// do not enlarge the box.
Bbox Collection::get_window_extent(Renderer *r)
{
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    Bbox b = Bbox::null();
    const size_t np = paths_.size();
    if (np == 0)
        return b;
    if (hasOffsets_) {
        const TransformPtr ot = get_offset_transform();
        for (size_t i = 0; i < offsets_.size(); ++i) {
            const Point o = ot->transform(offsets_[i]);
            if (!std::isfinite(o.x) || !std::isfinite(o.y))
                continue;
            const Bbox e = paths_[i % np].transformed(Affine2D().scale(item_scale(i, dpi))).extents();
            if (!e.is_null())
                b = Bbox::united(b, e.translated(o.x, o.y));
        }
        return b;
    }
    const TransformPtr t = get_transform();
    for (const Path &p : paths_)
        b = Bbox::united(b, t->transform_path(p).extents());
    return b;
}

// Returns the indices of the hit items in rising order: offset indices when offsets are set, path
// indices otherwise.
std::vector<int> Collection::contains_indices(const MouseEventInfo &e)
{
    std::vector<int> ind;
    if (!visible_)
        return ind;
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    const double radius = picker_.isNumber() ? picker_.toDouble() : pickradius_;
    const size_t np = paths_.size();
    if (np == 0)
        return ind;
    QPainterPathStroker st;
    // The stroke extends half its width to either side, so a radius of 5 gives a width of 10. The
    // lower bound of 0.5 keeps a one-pixel band that can be hit even with a radius of 0.
    st.setWidth(2 * std::max(radius, 0.5));
    if (hasOffsets_) {
        const TransformPtr ot = get_offset_transform();
        for (size_t i = 0; i < offsets_.size(); ++i) {
            const Point o = ot->transform(offsets_[i]);
            // The mouse position is moved into the item's own frame, so the path needs scaling but
            // no translation.
            const QPointF q(e.x - o.x, e.y - o.y);
            QPainterPath qp = paths_[i % np].to_qpath(Affine2D().scale(item_scale(i, dpi)), -1);
            qp.setFillRule(Qt::WindingFill);
            if (qp.contains(q) || st.createStroke(qp).contains(q))
                ind.push_back(int(i));
        }
        return ind;
    }
    const TransformPtr t = get_transform();
    for (size_t i = 0; i < np; ++i) {
        QPainterPath qp = t->transform_path(paths_[i]).to_qpath(-1);
        qp.setFillRule(Qt::WindingFill);
        const QPointF q(e.x, e.y);
        const bool closed = !paths_[i].codes().empty() && paths_[i].codes().back() == Path::CLOSEPOLY;
        // Qt treats an open path as closed when testing for containment. Requiring CLOSEPOLY stops
        // a bent open line from being hit in the area it partly encloses.
        if ((closed && qp.contains(q)) || st.createStroke(qp).contains(q))
            ind.push_back(int(i));
    }
    return ind;
}

bool Collection::contains(const MouseEventInfo &e)
{
    return !contains_indices(e).empty();
}

// Handles the collection's names with their plural and short forms, and leaves the others to
// Artist. A null line width empties the list, which brings default_linewidth() back.
bool Collection::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("facecolor") || k == QLatin1String("facecolors") || k == QLatin1String("fc"))
        set_facecolor(v);
    else if (k == QLatin1String("edgecolor") || k == QLatin1String("edgecolors") || k == QLatin1String("ec"))
        set_edgecolor(v);
    else if (k == QLatin1String("color") || k == QLatin1String("colors"))
        set_color(v);
    else if (k == QLatin1String("linewidth") || k == QLatin1String("linewidths") || k == QLatin1String("lw"))
        set_linewidths(v.isNull() ? std::vector<double>{} : value_to_array(v));
    else if (k == QLatin1String("linestyle") || k == QLatin1String("linestyles") || k == QLatin1String("ls")
             || k == QLatin1String("dashes"))
        set_linestyle(v.isNull() ? Value(QStringLiteral("solid")) : v);
    else if (k == QLatin1String("antialiased") || k == QLatin1String("antialiaseds") || k == QLatin1String("aa"))
        antialiased_ = value_bool(v);
    else if (k == QLatin1String("hatch"))
        set_hatch(v.isNull() ? QString() : v.asString());
    else if (k == QLatin1String("cmap"))
        set_cmap(v);
    else if (k == QLatin1String("norm"))
        set_norm(v);
    else if (k == QLatin1String("array"))
        set_array(value_to_array(v));
    else if (k == QLatin1String("clim")) {
        const std::vector<double> c = value_to_array(v);
        // Anything but exactly two numbers is ignored, yet the property still counts as handled.
        if (c.size() == 2)
            set_clim(c[0], c[1]);
    } else if (k == QLatin1String("pickradius"))
        pickradius_ = value_number(v, k);
    else if (k == QLatin1String("capstyle"))
        capstyle = parse_capstyle(v.asString());
    else if (k == QLatin1String("joinstyle"))
        joinstyle = parse_joinstyle(v.asString());
    else if (k == QLatin1String("offsets")) {
        const std::vector<double> a = value_to_array(v);
        std::vector<Point> o;
        // Offsets come as rows or as one flat list: [[1, 2], [3, 4]] and [1, 2, 3, 4] both give
        // (1, 2) and (3, 4). Rows without exactly two numbers are skipped, as is an odd number
        // left at the end of a flat list.
        if (v.isList() && !v.toList().empty() && v.toList()[0].isList())
            for (const Value &p : v.toList()) {
                const std::vector<double> xy = value_to_array(p);
                if (xy.size() == 2)
                    o.push_back({xy[0], xy[1]});
            }
        else
            for (size_t i = 0; i + 1 < a.size(); i += 2)
                o.push_back({a[i], a[i + 1]});
        set_offsets(o);
    } else if (k == QLatin1String("alpha") && (v.isList() || v.isArray())) {
        // Only a list or array lands here, as per-item alphas; a single number falls through to
        // Artist.
        set_alphas(value_to_array(v));
    } else if (k == QLatin1String("urls") || k == QLatin1String("offset_position") || k == QLatin1String("zorder_override"))
        ;
    else
        return Artist::set_property(k, v);
    return true;
}

Value Collection::get_property(const QString &k) const
{
    auto rows = [](const std::vector<Rgba> &c) {
        List l;
        for (const Rgba &x : c)
            l.push_back(List{x.r, x.g, x.b, x.a});
        return Value(l);
    };
    // The colour getters are not const because mapping an array can settle the norm's limits, so
    // reading a colour property may change the norm.
    Collection *self = const_cast<Collection *>(this);
    if (k == QLatin1String("facecolor") || k == QLatin1String("facecolors") || k == QLatin1String("fc"))
        return rows(self->get_facecolors());
    if (k == QLatin1String("edgecolor") || k == QLatin1String("edgecolors") || k == QLatin1String("ec"))
        return rows(self->get_edgecolors());
    if (k == QLatin1String("linewidth") || k == QLatin1String("linewidths") || k == QLatin1String("lw"))
        return NumArray(get_linewidths());
    if (k == QLatin1String("hatch"))
        return hatch_.isEmpty() ? Value() : Value(hatch_);
    return Artist::get_property(k);
}

// ---------------------------------------------------------------------------
// PathCollection

PathCollection::PathCollection(std::vector<Path> paths, std::vector<double> sizes, const RcParams *rc)
    : Collection(rc), sizes_(std::move(sizes))
{
    paths_ = std::move(paths);
    // The item scale already yields pixels, so draw() has no further path transform to apply.
    transform_ = identity_transform();
}

bool PathCollection::uniform_item_scale() const
{
    return sizes_.size() <= 1;
}

double PathCollection::item_scale(size_t i, double dpi) const
{
    if (sizes_.empty())
        return 1.0 * dpi / 72.0;
    const double s = sizes_[i % sizes_.size()];
    // Sizes are areas in square points, so the side is the square root, converted to pixels: 36 at
    // 144 dpi gives 6 * 144 / 72 = 12. Negative sizes count as 0.
    return std::sqrt(std::max(s, 0.0)) * dpi / 72.0;
}

bool PathCollection::set_property(const QString &k, const Value &v)
{
    if (k == QLatin1String("sizes") || k == QLatin1String("s")) {
        set_sizes(value_to_array(v));
        return true;
    }
    return Collection::set_property(k, v);
}

// ---------------------------------------------------------------------------
// LineCollection, PolyCollection

LineCollection::LineCollection(const std::vector<std::vector<Point>> &segments, const RcParams *rc) : Collection(rc)
{
    // Besides leaving the lines unfilled, this makes edge_is_mapped() send an array to the line
    // colours as long as no edge colour is set.
    facecolor_ = QStringLiteral("none");
    set_segments(segments);
}

// Replaces the paths only. Colours, widths and dashes stay and are matched to the new segments by
// index.
void LineCollection::set_segments(const std::vector<std::vector<Point>> &segments)
{
    paths_.clear();
    for (const auto &s : segments)
        paths_.push_back(Path(s));
    stale();
}

std::vector<std::vector<Point>> LineCollection::get_segments() const
{
    std::vector<std::vector<Point>> out;
    for (const Path &p : paths_)
        out.push_back(p.vertices());
    return out;
}

// Gives the first line's colour even if the lines differ, and a transparent one if there are no
// colours.
Rgba LineCollection::get_color()
{
    const std::vector<Rgba> e = get_edgecolors();
    return e.empty() ? Rgba{0, 0, 0, 0} : e[0];
}

// Lines consist of nothing but their edge, so the patch default, which can be "none", would leave
// them invisible.
Value LineCollection::default_edgecolor() const
{
    return rc().get(QStringLiteral("lines.color"));
}

double LineCollection::default_linewidth() const
{
    return rc().number(QStringLiteral("lines.linewidth"));
}

PolyCollection::PolyCollection(const std::vector<std::vector<Point>> &verts, bool closed, const RcParams *rc)
    : Collection(rc)
{
    set_verts(verts, closed);
}

// closed applies to all polygons alike, and the previous paths are dropped.
void PolyCollection::set_verts(const std::vector<std::vector<Point>> &verts, bool closed)
{
    paths_.clear();
    for (const auto &v : verts)
        paths_.push_back(Path::polygon(v, closed));
    stale();
}

} // namespace velmora::plot
