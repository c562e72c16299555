/*
 * Owns the axes, artists and titles of one figure, places the axes on subplot grids and draws
 * everything in z order. New axes pass through register_axes and other artists through add_artist;
 * both take ownership, install the callback that removes the child again and hand back a plain
 * pointer. Layout feeds back into placement: tight_layout measures the decorated axes, turns their
 * overhang into margins and gaps, and passes these to subplots_adjust, which stores them and moves
 * the axes. Pointers between axes, the alignment groups and current_ own nothing, so delaxes and
 * clear must drop them with the axes. render_to runs the automatic layout first and resets stale_
 * last.
 */
#include "plot/figure.h"
#include "plot/projections.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"
#include "plot/legend.h"
#include "plot/patches.h"
#include "plot/render.h"
#include "plot/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

VELMORA_LOGGER("velmora.plot.figure")

namespace velmora::plot {

namespace {

// A figure that lays itself out at every draw would say the same thing draw after
// draw: a warning is logged when it differs from the last one, and a layout that
// works starts afresh.
thread_local QString lastLayoutWarning;

// The last text is kept per thread and not per figure, so two figures drawn on one thread that
// give the same warning in turn log it once.
void warnLayout(const QString &text)
{
    if (text == lastLayoutWarning)
        return;
    lastLayoutWarning = text;
    qCWarning(logger).noquote() << text;
}

} // namespace

// A value comes from the keywords where given and from the rc parameters otherwise. The size and
// the resolution are settled first, since the transforms and the background patch made after them
// depend on both.
Figure::Figure(const Record &kwargs, const RcParams &rc) : Artist(nullptr), rcParams_(rc)
{
    figure_ = this;
    const Value fs = kwargs.value(QStringLiteral("figsize"), rcParams_.get(QStringLiteral("figure.figsize")));
    const std::vector<double> size = value_to_array(fs);
    // The comparison is written as "not greater than zero" so that NaN is refused too, as each
    // comparison with NaN is false. Infinity passes that test and needs the isfinite check.
    if (size.size() != 2 || !(size[0] > 0) || !(size[1] > 0) || !std::isfinite(size[0]) || !std::isfinite(size[1]))
        throw ValueError(QStringLiteral("figure size must be positive finite not %1").arg(fs.repr()));
    width_ = size[0];
    height_ = size[1];
    dpi_ = kwargs.value(QStringLiteral("dpi"), rcParams_.get(QStringLiteral("figure.dpi"))).asDouble(100.0);
    if (!(dpi_ > 0))
        throw ValueError(QStringLiteral("dpi must be positive"));
    // Both transforms are given functions that read the figure's present size and resolution, not
    // fixed numbers. The functions capture this, so the figure has to stay at its address for as
    // long as the transforms are used.
    transFigure_ = bbox_transform_to([this]() { return bbox(); });
    dpiScaleTrans_ = dynamic_affine([this]() { return Affine2D().scale(dpi_); });
    // The background is a unit square that transFigure_ stretches over the whole figure, so it
    // needs no update when the size changes.
    patch_ = std::make_unique<Rectangle>(Point{0, 0}, 1, 1, 0.0, &rcParams_);
    patch_->set_figure(this);
    patch_->set_transform(transFigure_);
    patch_->set_facecolor(kwargs.value(QStringLiteral("facecolor"), rcParams_.get(QStringLiteral("figure.facecolor"))));
    patch_->set_edgecolor(kwargs.value(QStringLiteral("edgecolor"), rcParams_.get(QStringLiteral("figure.edgecolor"))));
    patch_->set_linewidth(kwargs.value(QStringLiteral("linewidth"), 0.0).asDouble());
    patch_->set_visible(kwargs.value(QStringLiteral("frameon"), rcParams_.get(QStringLiteral("figure.frameon"))).truthy());
    // The background covers the whole figure, so it is kept out of layout measurements, where it
    // would hide how far the real content reaches.
    patch_->set_in_layout(false);
    patch_->set_clip_on(false);
    subplotpars_.left = rcParams_.number(QStringLiteral("figure.subplot.left"));
    subplotpars_.right = rcParams_.number(QStringLiteral("figure.subplot.right"));
    subplotpars_.bottom = rcParams_.number(QStringLiteral("figure.subplot.bottom"));
    subplotpars_.top = rcParams_.number(QStringLiteral("figure.subplot.top"));
    subplotpars_.wspace = rcParams_.number(QStringLiteral("figure.subplot.wspace"));
    subplotpars_.hspace = rcParams_.number(QStringLiteral("figure.subplot.hspace"));
    // Applied after the rc defaults, so that a record naming only some of the parameters leaves
    // the others at their defaults.
    if (kwargs.value(QStringLiteral("subplotpars")).isRecord())
        subplotpars_.update(kwargs.value(QStringLiteral("subplotpars")).toRecord());
    autoTight_ = kwargs.value(QStringLiteral("tight_layout"), rcParams_.get(QStringLiteral("figure.autolayout"))).truthy();
    static const QStringList known = {"figsize", "dpi", "facecolor", "edgecolor", "linewidth", "frameon",
                                      "subplotpars", "tight_layout", "layout", "constrained_layout"};
    // Keywords are checked against the list by name, so a misspelt one raises an error instead of
    // being silently ignored.
    for (const auto &e : kwargs)
        if (!known.contains(e.first))
            throw TypeError(QStringLiteral("Figure.__init__() got an unexpected keyword argument '%1'").arg(e.first));
}

Figure::~Figure()
{
    // Axes refer to the figure and to each other: delete them first.
    shareGroups_.reset();
    axes_.clear();
    artists_.clear();
}

void Figure::set_size_inches(double w, double h)
{
    // Both numbers are checked before either is stored, so a refused size leaves the old one
    // whole. NaN fails the first comparisons and infinity the last ones.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        throw ValueError(QStringLiteral("figure size must be positive finite not (%1, %2)").arg(w).arg(h));
    width_ = w;
    height_ = h;
    stale();
}

void Figure::set_dpi(double dpi)
{
    // NaN is refused as well, because the comparison is negated. The size in inches stays as it
    // is, so a new resolution changes the number of pixels: 6 inches are 600 pixels at 100 dpi and
    // 1200 at 200.
    if (!(dpi > 0))
        throw ValueError(QStringLiteral("dpi must be positive"));
    dpi_ = dpi;
    stale();
}

// The background patch is the only place where the colours, the line width and the frame switch
// are kept. The figure has no copies of its own that could disagree with it.
void Figure::set_facecolor(const Value &c) { patch_->set_facecolor(c); }
void Figure::set_edgecolor(const Value &c) { patch_->set_edgecolor(c); }
Rgba Figure::get_facecolor() const { return patch_->get_facecolor(); }
Rgba Figure::get_edgecolor() const { return patch_->get_edgecolor(); }
void Figure::set_linewidth(double lw) { patch_->set_linewidth(lw); }
double Figure::get_linewidth() const { return patch_->get_linewidth(); }
void Figure::set_frameon(bool b) { patch_->set_visible(b); stale(); }
bool Figure::get_frameon() const { return patch_->get_visible(); }

// The callback runs only on the step from clean to stale, so a series of changes between two draws
// notifies once. The flag is stored before the call, so a callback that marks the figure stale
// again does not recurse.
void Figure::set_stale(bool s)
{
    const bool was = stale_;
    stale_ = s;
    if (s && !was && staleCallback_)
        staleCallback_();
}

// Without a callback this does nothing; a host that wants deferred drawing has to install one.
void Figure::draw_idle()
{
    if (drawIdleCallback_)
        drawIdleCallback_();
}

// ---------------------------------------------------------------------------
// Axes

Axes *Figure::register_axes(std::unique_ptr<Axes> ax)
{
    Axes *raw = ax.get();
    raw->set_remove_method([this](Artist *a) { delaxes(static_cast<Axes *>(a)); });
    axes_.push_back(std::move(ax));
    Axes::enter_share_groups(*this, raw);
    current_ = raw;
    stale();
    return raw;
}

// One cell that fills the grid.
Axes *Figure::add_subplot()
{
    return add_subplot(1, 1, 1);
}

// The index counts from 1 along the rows, while the cells of a grid count from 0: index 3 of a 2
// by 2 grid is cell 2, the first of the second row.
Axes *Figure::add_subplot(int nrows, int ncols, int index, const Record &kwargs)
{
    if (nrows <= 0 || ncols <= 0)
        throw ValueError(QStringLiteral("Number of rows and columns must be positive integers"));
    if (index < 1 || index > nrows * ncols)
        throw ValueError(QStringLiteral("num must be an integer with 1 <= num <= %1, not %2").arg(nrows * ncols).arg(index));
    auto gs = std::make_shared<GridSpec>(nrows, ncols, this);
    // Reuse a grid of the same shape that axes already use, as matplotlib does.
    for (const auto &a : axes_) {
        auto ss = a->get_subplotspec();
        // Only a top-level grid without spacing overrides is reused. A nested grid covers just a
        // part of the figure, and one with overrides would place the new axes differently from a
        // plain grid of the same shape.
        if (ss && !ss->get_gridspec()->parent() && ss->get_gridspec()->nrows() == nrows && ss->get_gridspec()->ncols() == ncols
            && ss->get_gridspec()->overrides().empty()) {
            gs = ss->get_gridspec();
            break;
        }
    }
    return add_subplot(gs->cell(index - 1), kwargs);
}

// The digits are rows, columns and index: 234 means 2 rows, 3 columns and index 4. The range check
// lets numbers such as 120 or 201 through; the overload with three numbers refuses their zero
// digit.
Axes *Figure::add_subplot(int pos, const Record &kwargs)
{
    if (pos < 111 || pos > 999)
        throw ValueError(QStringLiteral("Integer subplot specification must be a three-digit number, not %1").arg(pos));
    return add_subplot(pos / 100, (pos / 10) % 10, pos % 10, kwargs);
}

Axes *Figure::add_subplot(std::shared_ptr<SubplotSpec> spec, const Record &kwargs)
{
    return add_subplot(std::move(spec), kwargs, nullptr, nullptr);
}

// The axes are registered before they are joined to others, so the figure already owns them when
// sharex and sharey run. A null pointer means that this axis is not shared.
Axes *Figure::add_subplot(std::shared_ptr<SubplotSpec> spec, const Record &kwargs, Axes *sharex, Axes *sharey)
{
    if (!spec)
        throw ValueError(QStringLiteral("a subplot spec is required"));
    auto ax = make_projection_axes(this, spec, Bbox(), kwargs);
    Axes *raw = register_axes(std::move(ax));
    if (sharex)
        raw->sharex(sharex);
    if (sharey)
        raw->sharey(sharey);
    return raw;
}

// Axes placed by a rectangle have no subplot spec. Therefore tight_layout leaves them out and
// warns about them, and the label alignment skips them.
Axes *Figure::add_axes(const Bbox &rect, const Record &kwargs)
{
    if (!std::isfinite(rect.x0) || !std::isfinite(rect.x1) || !std::isfinite(rect.y0) || !std::isfinite(rect.y1))
        throw ValueError(QStringLiteral("all entries in rect must be finite not %1, %2, %3, %4")
                             .arg(rect.x0).arg(rect.y0).arg(rect.width()).arg(rect.height()));
    return register_axes(make_projection_axes(this, nullptr, rect, kwargs));
}

Axes *Figure::add_axes(const std::vector<double> &r, const Record &kwargs)
{
    if (r.size() != 4)
        throw ValueError(QStringLiteral("rect must be [left, bottom, width, height]"));
    return add_axes(Bbox::from_bounds(r[0], r[1], r[2], r[3]), kwargs);
}

// The figure keeps no list of its grids, which is why add_subplot looks for one to reuse through
// the axes.
std::shared_ptr<GridSpec> Figure::add_gridspec(int nrows, int ncols, const Record &kwargs)
{
    return std::make_shared<GridSpec>(nrows, ncols, this, kwargs);
}

std::vector<Axes *> Figure::subplots(int nrows, int ncols, const Value &sharexV, const Value &shareyV,
                                     const Record &subplot_kw, const Record &gridspec_kw)
{
    // Booleans are shorthand: true stands for "all" and false for "none". Other values must be one
    // of the four names.
    auto norm = [](const Value &v) {
        if (v.isBool())
            return v.toBool() ? QStringLiteral("all") : QStringLiteral("none");
        const QString s = v.asString();
        static const QStringList ok = {"all", "row", "col", "none"};
        if (!ok.contains(s))
            throw ValueError(QStringLiteral("'%1' is not a valid value for sharex; supported values are 'all', 'row', 'col', 'none'").arg(s));
        return s;
    };
    const QString sx = norm(sharexV), sy = norm(shareyV);
    auto gs = add_gridspec(nrows, ncols, gridspec_kw);
    std::vector<Axes *> out(size_t(nrows * ncols), nullptr);
    for (int r = 0; r < nrows; ++r)
        for (int c = 0; c < ncols; ++c) {
            // The source of a shared axis is the first axes of the figure, row or column, which
            // the row by row order has already made. That first axes finds its own slot still null
            // and so shares with nothing. In a 2 by 3 grid with "row", the axes at row 1, column 2
            // is number 5 and shares with number 3.
            Axes *shx = nullptr, *shy = nullptr;
            if (sx == QLatin1String("all")) shx = out[0];
            else if (sx == QLatin1String("row")) shx = out[size_t(r * ncols)];
            else if (sx == QLatin1String("col")) shx = out[size_t(c)];
            if (sy == QLatin1String("all")) shy = out[0];
            else if (sy == QLatin1String("row")) shy = out[size_t(r * ncols)];
            else if (sy == QLatin1String("col")) shy = out[size_t(c)];
            out[size_t(r * ncols + c)] = add_subplot((*gs)(r, c), subplot_kw, shx, shy);
        }
    // Inner tick labels hidden for shared axes, as matplotlib does.
    for (Axes *a : out) {
        // Labels are hidden only where the axes below show the same scale. With "row" the columns
        // have separate x axes, so each keeps its labels; the y axis follows the same rule with
        // rows and columns exchanged.
        if (sx == QLatin1String("all") || sx == QLatin1String("col"))
            if (!a->get_subplotspec()->is_last_row()) {
                a->xaxis->set_tick_params(QStringLiteral("both"), {{"labelbottom", false}});
                // The offset text belongs to the hidden tick labels, so it goes with them.
                a->xaxis->get_offset_text()->set_visible(false);
            }
        if (sy == QLatin1String("all") || sy == QLatin1String("row"))
            if (!a->get_subplotspec()->is_first_col()) {
                a->yaxis->set_tick_params(QStringLiteral("both"), {{"labelleft", false}});
                a->yaxis->get_offset_text()->set_visible(false);
            }
    }
    return out;
}

std::vector<Axes *> Figure::get_axes() const
{
    std::vector<Axes *> out;
    for (const auto &a : axes_)
        out.push_back(a.get());
    return out;
}

// Prefers the axes that were made current, then the last one in the list, and creates a full-size
// subplot only in an empty figure. Calling it can therefore change the figure.
Axes *Figure::gca()
{
    if (current_)
        return current_;
    if (!axes_.empty())
        return axes_.back().get();
    return add_subplot(1, 1, 1);
}

// Takes one axes out and repairs what still refers to it before it is destroyed. An axes that is
// not in this figure raises an error before anything is changed.
void Figure::delaxes(Axes *ax)
{
    auto it = std::find_if(axes_.begin(), axes_.end(), [ax](const auto &p) { return p.get() == ax; });
    if (it == axes_.end())
        throw ValueError(QStringLiteral("The Axes must be a child of the figure"));
    // The axes sharing an axis with this one go on sharing it among themselves, as
    // matplotlib's grouper keeps them: a group whose first axes goes takes the next of
    // the figure's order as its first (each of them went its own way, so the stacked
    // axes left below a deleted top one no longer panned and zoomed together).
    Axes *heirX = nullptr, *heirY = nullptr;
    for (const auto &a : axes_) {
        if (a.get() == ax)
            continue;
        // The x and y relations are repaired by the same steps, each with an heir of its own,
        // since an axes may be the source of one and not of the other.
        for (auto [share, heir] : {std::pair{&a->sharex_, &heirX}, std::pair{&a->sharey_, &heirY}}) {
            if (*share != ax)
                continue;
            // If the deleted axes took its scale from another one, its followers move up to that
            // one. Otherwise the first follower becomes the new source: when B and C share with A,
            // deleting A sets B's pointer to null and C's to B.
            Axes *const parent = share == &a->sharex_ ? ax->sharex_ : ax->sharey_;
            if (parent) {
                *share = parent;
            } else if (!*heir) {
                *heir = a.get();
                *share = nullptr;
            } else {
                *share = *heir;
            }
        }
        // A twin outlives its partner as an ordinary axes; its pointer would otherwise lead to a
        // destroyed object.
        if (a->twinOf_ == ax)
            a->twinOf_ = nullptr;
    }
    // The alignment groups hold plain pointers, so the axes must leave them before it is
    // destroyed.
    for (auto *groups : {&alignX_, &alignY_})
        for (auto &g : *groups)
            g.erase(std::remove(g.begin(), g.end(), ax), g.end());
    // The axes stays alive in this local until the function returns. The comparison with current_
    // and the call of stale() thus run before its destructor, and so does the rest of a removal
    // that was started through the axes' own callback up to that point.
    std::unique_ptr<Axes> keep = std::move(*it);
    axes_.erase(it);
    shareGroups_.reset();
    if (current_ == ax)
        current_ = axes_.empty() ? nullptr : axes_.back().get();
    stale();
}

// Removes the content but keeps the size, the resolution, the background and the subplot
// parameters. The alignment groups and current_ are emptied too, as they would point to destroyed
// axes.
void Figure::clear()
{
    shareGroups_.reset();
    axes_.clear();
    artists_.clear();
    suptitle_.reset();
    supxlabel_.reset();
    supylabel_.reset();
    alignX_.clear();
    alignY_.clear();
    current_ = nullptr;
    stale();
}

// ---------------------------------------------------------------------------
// Layout

void Figure::subplots_adjust(const Record &kwargs)
{
    subplotpars_.update(kwargs);
    for (const auto &a : axes_)
        a->update_position_from_spec();
    stale();
}

void Figure::subplots_adjust(std::optional<double> left, std::optional<double> bottom, std::optional<double> right,
                             std::optional<double> top, std::optional<double> wspace, std::optional<double> hspace)
{
    // Only the values that are given enter the record. An absent one is left out and not sent as
    // zero, so the present setting of that parameter remains.
    Record kw;
    if (left) kw.insert(QStringLiteral("left"), *left);
    if (bottom) kw.insert(QStringLiteral("bottom"), *bottom);
    if (right) kw.insert(QStringLiteral("right"), *right);
    if (top) kw.insert(QStringLiteral("top"), *top);
    if (wspace) kw.insert(QStringLiteral("wspace"), *wspace);
    if (hspace) kw.insert(QStringLiteral("hspace"), *hspace);
    subplots_adjust(kw);
}

// Fits the subplots so that their labels and titles stay inside the figure. It groups the axes by
// cell, measures how far each cell's decorations reach beyond its axes, collects these amounts at
// the grid borders, and derives margins and gaps from them. It returns false with the positions
// untouched if there is nothing to lay out or no room. The pads are multiples of the font size.
bool Figure::tight_layout(double pad, std::optional<double> h_pad, std::optional<double> w_pad, std::optional<Bbox> rect)
{
    // A rectangle passed by the caller wins over the stored one; with neither, the whole figure is
    // used and the second pass is left out.
    if (!rect)
        rect = tightRect_;
    // Axes on subplot specs of the top-level grid(s); others are ignored.
    std::vector<Axes *> axs;
    bool incompatible = false;
    // Axes without a subplot spec can't be moved by the subplot parameters, so they are left out
    // of the measurement. The rest is still laid out.
    for (const auto &a : axes_) {
        if (!a->get_subplotspec()) {
            incompatible = true;
            continue;
        }
        axs.push_back(a.get());
    }
    if (incompatible)
        warnLayout(QStringLiteral("This figure includes Axes that are not compatible with tight_layout, so results might be incorrect."));
    if (axs.empty())
        return false;
    // Group axes by cell (twins share a cell).
    struct Group {
        std::shared_ptr<SubplotSpec> ss;
        std::vector<Axes *> axes;
    };
    std::vector<Group> groups;
    // The group of each cell (its grid and its first and last place, as SubplotSpec's ==
    // tells cells apart), in the order of their first axes: each axes used to be compared
    // with every group before it, which a grid of thousands of cells took seconds over.
    std::map<std::tuple<const GridSpec *, int, int>, size_t> groupOf;
    for (Axes *a : axs) {
        auto ss = a->get_subplotspec();
        // Nested grids count by their top-level cell.
        std::shared_ptr<SubplotSpec> top = ss;
        // The subplot parameters place the top-level cells only, so all axes of a nested grid are
        // measured together as the content of the cell that holds that grid.
        while (top->get_gridspec()->parent())
            top = top->get_gridspec()->parent();
        // The number stored for a new cell is the present size of groups, which is the index that
        // the push_back below fills. An index stays good when the vector grows, where a pointer
        // would not.
        const auto [at, added] = groupOf.try_emplace({top->get_gridspec().get(), top->num1(), top->num2()}, groups.size());
        if (added)
            groups.push_back({top, {a}});
        else
            groups[at->second].axes.push_back(a);
    }
    // Grids of different shapes are brought onto one common raster, as fine as the largest row
    // count and the largest column count.
    int maxRows = 0, maxCols = 0;
    for (const Group &g : groups) {
        maxRows = std::max(maxRows, g.ss->get_gridspec()->nrows());
        maxCols = std::max(maxCols, g.ss->get_gridspec()->ncols());
    }
    struct Span {
        int r0, r1, c0, c1;
    };
    std::vector<Span> spans;
    for (const Group &g : groups) {
        const int rows = g.ss->get_gridspec()->nrows(), cols = g.ss->get_gridspec()->ncols();
        // A coarser grid must divide the raster evenly. With 4 rows as the largest, a grid of 2
        // rows fits, as each of its rows covers 2; with 3 rows as the largest it does not, and the
        // layout is given up.
        if (maxRows % rows != 0 || maxCols % cols != 0) {
            warnLayout(QStringLiteral("tight_layout not applied: number of rows in subplot specifications must be multiples of one another."));
            return false;
        }
        // Spans are half-open. In a raster of 4 rows, row 1 of a 2-row grid has dr = 2 and becomes
        // r0 = 2, r1 = 4.
        const int dr = maxRows / rows, dc = maxCols / cols;
        spans.push_back({g.ss->rowspan_start() * dr, g.ss->rowspan_stop() * dr, g.ss->colspan_start() * dc, g.ss->colspan_stop() * dc});
    }
    // A point is 1/72 inch, so a pad of 1.08 at font size 10 is 1.08 * 10 / 72 = 0.15 inch.
    // Without a value of their own, the vertical and horizontal pads follow the general one.
    const double fontInch = rcParams_.number(QStringLiteral("font.size")) / 72.0;
    const double padInch = pad * fontInch;
    const double vpadInch = h_pad ? *h_pad * fontInch : padInch;
    const double hpadInch = w_pad ? *w_pad * fontInch : padInch;
    // Each entry belongs to a border between cells, not to a cell, so there is one more than there
    // are rows or columns. Border 0 and the last border are the outer margins; row borders count
    // from the top.
    std::vector<std::vector<double>> vspaces(size_t(maxRows + 1), std::vector<double>(size_t(maxCols), 0.0));
    std::vector<std::vector<double>> hspaces(size_t(maxRows), std::vector<double>(size_t(maxCols + 1), 0.0));
    const Bbox fb = bbox();
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        const Group &g = groups[gi];
        bool anyVisible = false;
        std::vector<Bbox> bb;
        Bbox axBox = Bbox::null();
        for (Axes *a : g.axes) {
            // Hidden axes still add their frame to the cell's box, but not their decorations. A
            // cell in which nothing is visible adds no space at all.
            axBox = Bbox::united(axBox, a->get_position(true));
            if (!a->get_visible())
                continue;
            anyVisible = true;
            bb.push_back(a->get_tightbbox_for_layout(nullptr));
        }
        if (!anyVisible)
            continue;
        const Bbox raw = Bbox::united(bb);
        // Pixels become fractions of the figure, the unit in which the axes positions are given,
        // so that the two boxes can be subtracted.
        const Bbox tb{raw.x0 / fb.width(), raw.y0 / fb.height(), raw.x1 / fb.width(), raw.y1 / fb.height()};
        const Span &s = spans[gi];
        // The overhang is added and not compared, because the decorations of two neighbours lie
        // side by side in one gap. If the left cell reaches 0.01 beyond its axes and the right one
        // 0.05, their border needs 0.06. A cell that spans several rows counts in each of them.
        for (int r = s.r0; r < s.r1; ++r) {
            hspaces[size_t(r)][size_t(s.c0)] += axBox.xmin() - tb.xmin();
            hspaces[size_t(r)][size_t(s.c1)] += tb.xmax() - axBox.xmax();
        }
        for (int c = s.c0; c < s.c1; ++c) {
            // Figure coordinates rise upwards while rows count downwards, so the overhang at the
            // top goes to the first border of the span and the one at the bottom to the last.
            vspaces[size_t(s.r0)][size_t(c)] += tb.ymax() - axBox.ymax();
            vspaces[size_t(s.r1)][size_t(c)] += axBox.ymin() - tb.ymin();
        }
    }
    auto maxOf = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::vector<double> col0, colN, row0, rowN;
    // The outer borders decide the margins, one amount for each row or column, of which the
    // largest is used.
    for (int r = 0; r < maxRows; ++r) {
        col0.push_back(hspaces[size_t(r)][0]);
        colN.push_back(hspaces[size_t(r)][size_t(maxCols)]);
    }
    row0 = vspaces[0];
    rowN = vspaces[size_t(maxRows)];
    // One pass of the margin computation; margins given in figure fraction
    // replace the computed ones (matplotlib's rect handling).
    auto compute = [&](std::optional<double> mLeft, std::optional<double> mBottom, std::optional<double> mRight,
                       std::optional<double> mTop) -> std::optional<Record> {
        double left, right, top, bottom;
        // A margin that is absent or exactly 0 is computed from the measurements; another value is
        // taken as it is, with no pad or figure label added to it.
        if (mLeft && *mLeft != 0) left = *mLeft;
        else {
            // The overhang is negative where the decorations end inside the axes' box; it is
            // raised to 0, so that the margin is at least the pad. Dividing inches by the figure
            // width gives a fraction: 0.15 inch on 6 inches is 0.025.
            left = std::max(maxOf(col0), 0.0) + padInch / width_;
            // A visible figure label needs its own width and one more pad between it and the axes.
            // The title and the x label below are treated the same way with their heights.
            if (supylabel_ && supylabel_->get_visible() && supylabel_->get_in_layout())
                left += supylabel_->get_window_extent().width() / fb.width() + padInch / width_;
        }
        if (mRight && *mRight != 0) right = *mRight;
        else right = std::max(maxOf(colN), 0.0) + padInch / width_;
        if (mTop && *mTop != 0) top = *mTop;
        else {
            top = std::max(maxOf(row0), 0.0) + padInch / height_;
            if (suptitle_ && suptitle_->get_visible() && suptitle_->get_in_layout())
                top += suptitle_->get_window_extent().height() / fb.height() + padInch / height_;
        }
        if (mBottom && *mBottom != 0) bottom = *mBottom;
        else {
            bottom = std::max(maxOf(rowN), 0.0) + padInch / height_;
            if (supxlabel_ && supxlabel_->get_visible() && supxlabel_->get_in_layout())
                bottom += supxlabel_->get_window_extent().height() / fb.height() + padInch / height_;
        }
        // With margins that add up to 1 or more, no width would be left for the axes. Giving up
        // here keeps the present layout, since nothing has been stored yet.
        if (left + right >= 1) {
            warnLayout(QStringLiteral("Tight layout not applied. The left and right margins cannot be made large enough to accommodate all axes decorations."));
            return std::nullopt;
        }
        if (bottom + top >= 1) {
            warnLayout(QStringLiteral("Tight layout not applied. The bottom and top margins cannot be made large enough to accommodate all axes decorations."));
            return std::nullopt;
        }
        // Margins are distances from the edges, while the subplot parameters are positions: a
        // right margin of 0.05 is stored as right = 0.95.
        Record kw{{"left", left}, {"right", 1 - right}, {"bottom", bottom}, {"top", 1 - top}};
        if (maxCols > 1) {
            double hmax = 0;
            // Starts at border 1 and stops before the last, as the two outer borders are already
            // covered by the margins. One gap serves all columns, so the widest need decides.
            for (int r = 0; r < maxRows; ++r)
                for (int c = 1; c < maxCols; ++c)
                    hmax = std::max(hmax, hspaces[size_t(r)][size_t(c)]);
            const double hspace = hmax + hpadInch / width_;
            // The width left after the margins and gaps is divided evenly. With margins of 0.1 on
            // both sides, two columns and a gap of 0.1, each axes gets (0.8 - 0.1) / 2 = 0.35.
            const double hAxes = (1 - right - left - hspace * (maxCols - 1)) / maxCols;
            if (hAxes < 0) {
                warnLayout(QStringLiteral("Tight layout not applied. tight_layout cannot make axes width small enough to accommodate all axes decorations"));
                return std::nullopt;
            }
            // The parameter is relative to the width of an axes and not to the figure: a gap of
            // 0.1 between axes 0.35 wide is a wspace of about 0.286. The same holds for hspace and
            // the height.
            kw.insert(QStringLiteral("wspace"), hspace / hAxes);
        }
        if (maxRows > 1) {
            double vmax = 0;
            for (int r = 1; r < maxRows; ++r)
                for (int c = 0; c < maxCols; ++c)
                    vmax = std::max(vmax, vspaces[size_t(r)][size_t(c)]);
            const double vspace = vmax + vpadInch / height_;
            const double vAxes = (1 - top - bottom - vspace * (maxRows - 1)) / maxRows;
            if (vAxes < 0) {
                warnLayout(QStringLiteral("Tight layout not applied. tight_layout cannot make axes height small enough to accommodate all axes decorations."));
                return std::nullopt;
            }
            kw.insert(QStringLiteral("hspace"), vspace / vAxes);
        }
        return kw;
    };
    std::optional<Record> res = compute(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    if (!res)
        return false;
    Record kw = *res;
    if (rect) {
        // The whole decorated area fits the rectangle: a second pass with the
        // rectangle shrunk by the first pass' margins.
        const double l = rect->x0 + kw.value(QStringLiteral("left")).asDouble();
        const double b = rect->y0 + kw.value(QStringLiteral("bottom")).asDouble();
        const double r = rect->x1 - (1 - kw.value(QStringLiteral("right")).asDouble());
        const double t = rect->y1 - (1 - kw.value(QStringLiteral("top")).asDouble());
        // The function takes margins, so the right and top positions are turned back into
        // distances from the edge. For a rectangle from x = 0.1 to 1 and first-pass values left =
        // 0.08 and right = 0.95, l is 0.18, r is 0.95 and the right margin passed on is 0.05. The
        // gaps are worked out anew, as the axes have become narrower.
        res = compute(l, b, 1 - r, 1 - t);
        if (!res)
            return false;
        kw = *res;
    }
    // The margins come out of differences of boxes measured where the axes stand now,
    // so their last bits followed the layout before: a figure laid out for a 300 dpi
    // copy came back to the screen a hair off, and a tick label at a sixty-fourth of a
    // pixel went to the glyph position beside it. Held to a grid of 2^-32 (far below a
    // pixel at any size), the same figure at the same resolution gets the same layout.
    for (const char *k : {"left", "right", "bottom", "top", "wspace", "hspace"})
        if (kw.contains(QLatin1String(k)))
            kw.insert(QLatin1String(k), std::ldexp(std::round(std::ldexp(kw.value(QLatin1String(k)).asDouble(), 32)), -32));
    subplots_adjust(kw);
    // The warning about incompatible axes is raised again on each run, even one that succeeds.
    // Forgetting it here would log it at every draw.
    if (!incompatible)
        lastLayoutWarning.clear();
    return true;
}

// Returns a copy of the first group that holds the axes, itself included, or an empty list when it
// is in none.
std::vector<Axes *> Figure::label_align_group(const Axes *ax, bool xlabels) const
{
    for (const auto &g : xlabels ? alignX_ : alignY_)
        if (std::find(g.begin(), g.end(), ax) != g.end())
            return g;
    return {};
}

void Figure::align_xlabels()
{
    // Axes whose x labels sit on the same side and in the same grid row.
    std::map<std::pair<QString, int>, std::vector<Axes *>> groups;
    for (const auto &a : axes_) {
        auto ss = a->get_subplotspec();
        if (!ss)
            continue;
        const QString pos = a->xaxis->get_label_position();
        // An axes that covers several rows is placed by the row at its labelled edge. With a label
        // at the bottom, one that covers rows 0 and 1 has a stop of 2 and lines up with the axes
        // of row 1; with a label on top it counts as row 0.
        const int row = pos == QLatin1String("top") ? ss->rowspan_start() : ss->rowspan_stop() - 1;
        groups[{pos, row}].push_back(a.get());
    }
    // A label alone in its row has nothing to line up with, so groups of one are not stored.
    for (auto &g : groups)
        if (g.second.size() > 1)
            alignX_.push_back(g.second);
    stale();
}

void Figure::align_ylabels()
{
    std::map<std::pair<QString, int>, std::vector<Axes *>> groups;
    for (const auto &a : axes_) {
        auto ss = a->get_subplotspec();
        if (!ss)
            continue;
        const QString pos = a->yaxis->get_label_position();
        // The mirror of the rule for x labels: a label on the right goes by the last column
        // covered, one on the left by the first.
        const int col = pos == QLatin1String("right") ? ss->colspan_stop() - 1 : ss->colspan_start();
        groups[{pos, col}].push_back(a.get());
    }
    for (auto &g : groups)
        if (g.second.size() > 1)
            alignY_.push_back(g.second);
    stale();
}

// ---------------------------------------------------------------------------
// Figure texts and artists

Text *Figure::make_suptext(std::unique_ptr<Text> &slot, const QString &t, const Record &kwargsIn, const char *kind)
{
    Record kw = kwargsIn;
    const QString k = QLatin1String(kind);
    double x0 = 0.5, y0 = 0.98;
    QString ha = QStringLiteral("center"), va = QStringLiteral("top");
    Value rot = 0.0;
    QString sizeKey = QStringLiteral("figure.titlesize"), weightKey = QStringLiteral("figure.titleweight");
    if (k == QLatin1String("supxlabel")) {
        y0 = 0.01;
        va = QStringLiteral("bottom");
        sizeKey = QStringLiteral("figure.labelsize");
        weightKey = QStringLiteral("figure.labelweight");
    } else if (k == QLatin1String("supylabel")) {
        x0 = 0.02;
        y0 = 0.5;
        ha = QStringLiteral("left");
        va = QStringLiteral("center");
        rot = QStringLiteral("vertical");
        sizeKey = QStringLiteral("figure.labelsize");
        weightKey = QStringLiteral("figure.labelweight");
    }
    const Value xv = kw.take(QStringLiteral("x")), yv = kw.take(QStringLiteral("y"));
    const double x = xv.isNull() ? x0 : xv.asDouble();
    const double y = yv.isNull() ? y0 : yv.asDouble();
    // Both the long name and the short one are looked for. A default inserted beside the caller's
    // other spelling would set the same property twice, and the caller's value might lose.
    if (!kw.contains(QStringLiteral("horizontalalignment")) && !kw.contains(QStringLiteral("ha")))
        kw.insert(QStringLiteral("horizontalalignment"), ha);
    if (!kw.contains(QStringLiteral("verticalalignment")) && !kw.contains(QStringLiteral("va")))
        kw.insert(QStringLiteral("verticalalignment"), va);
    if (!kw.contains(QStringLiteral("rotation")))
        kw.insert(QStringLiteral("rotation"), rot);
    // This is set whatever the caller passed, so the vertical label is aligned first and then
    // turned about its anchor point.
    if (k == QLatin1String("supylabel"))
        kw.insert(QStringLiteral("rotation_mode"), QStringLiteral("anchor"));
    // Given font properties already describe size and weight, so the rc defaults must not be laid
    // over them.
    if (!kw.contains(QStringLiteral("fontproperties"))) {
        if (!kw.contains(QStringLiteral("fontsize")) && !kw.contains(QStringLiteral("size")))
            kw.insert(QStringLiteral("size"), rcParams_.get(sizeKey));
        if (!kw.contains(QStringLiteral("fontweight")) && !kw.contains(QStringLiteral("weight")))
            kw.insert(QStringLiteral("weight"), rcParams_.get(weightKey));
    }
    // A font dictionary applies first; the keywords override it.
    const Value fontdict = kw.take(QStringLiteral("fontdict"));
    auto text = std::make_unique<Text>(x, y, t, &rcParams_);
    text->set_figure(this);
    text->set_transform(transFigure_);
    if (fontdict.isRecord())
        text->set(fontdict.toRecord());
    text->set(kw);
    text->set_remove_method([&slot, this](Artist *) { slot.reset(); stale(); });
    slot = std::move(text);
    stale();
    return slot.get();
}

Text *Figure::suptitle(const QString &t, const Record &kwargs)
{
    return make_suptext(suptitle_, t, kwargs, "suptitle");
}

Text *Figure::supxlabel(const QString &t, const Record &kwargs)
{
    return make_suptext(supxlabel_, t, kwargs, "supxlabel");
}

Text *Figure::supylabel(const QString &t, const Record &kwargs)
{
    return make_suptext(supylabel_, t, kwargs, "supylabel");
}

// Adds a text at a place given in figure fractions, or in pixels with the transform "display" or
// "identity". An unknown name throws before the text is added, so the figure stays as it was.
Text *Figure::text(double x, double y, const QString &s, const Record &kwargsIn)
{
    Record kw = kwargsIn;
    const Value fontdict = kw.take(QStringLiteral("fontdict"));
    const Value transform = kw.take(QStringLiteral("transform"));
    auto t = std::make_unique<Text>(x, y, s, &rcParams_);
    t->set_figure(this);
    TransformPtr tr = transFigure_;
    if (!transform.isNull()) {
        const QString n = transform.asString();
        if (n == QLatin1String("display") || n == QLatin1String("identity"))
            tr = identity_transform();
        else if (n != QLatin1String("figure"))
            throw ValueError(QStringLiteral("unknown transform '%1'").arg(n));
    }
    // Set before add_artist, which gives figure coordinates only to artists that have no transform
    // yet.
    t->set_transform(tr);
    if (fontdict.isRecord())
        t->set(fontdict.toRecord());
    t->set(kw);
    return static_cast<Text *>(add_artist(std::move(t)));
}

Legend *Figure::legend(const std::vector<Artist *> &handlesIn, const QStringList &labelsIn, const Record &kwargs)
{
    std::vector<LegendHandle> handles;
    QStringList labels = labelsIn;
    // Without handles the entries are gathered from all axes, in the order of the figure. With
    // handles but no labels, each artist supplies its own label, which keeps both lists equally
    // long and in the same order.
    if (handlesIn.empty()) {
        for (const auto &a : axes_) {
            std::vector<Artist *> h;
            QStringList l;
            a->get_legend_handles_labels(h, l);
            for (Artist *x : h) {
                LegendHandle lh;
                lh.artist = x;
                handles.push_back(lh);
            }
            labels << l;
        }
    } else {
        for (Artist *a : handlesIn) {
            LegendHandle lh;
            lh.artist = a;
            handles.push_back(lh);
        }
        if (labels.isEmpty())
            for (Artist *a : handlesIn)
                labels << a->get_label();
    }
    auto lg = std::make_unique<Legend>(nullptr, this, handles, labels, kwargs);
    return static_cast<Legend *>(add_artist(std::move(lg)));
}

// Takes ownership; the returned pointer stays valid until the artist is removed or the figure is
// cleared or destroyed. A transform that is already set is respected, otherwise the coordinates
// are fractions of the figure.
Artist *Figure::add_artist(std::unique_ptr<Artist> a)
{
    Artist *raw = a.get();
    raw->set_figure(this);
    if (!raw->is_transform_set())
        raw->set_transform(transFigure_);
    raw->set_remove_method([this](Artist *x) { remove_child(x); });
    artists_.push_back(std::move(a));
    stale();
    return raw;
}

void Figure::remove_child(Artist *a)
{
    auto it = std::find_if(artists_.begin(), artists_.end(), [a](const auto &p) { return p.get() == a; });
    if (it == artists_.end())
        throw ValueError(QStringLiteral("list.remove(x): x not in list"));
    // Removal usually arrives through the artist's own callback, so the artist is held until this
    // function returns and is not destroyed in the middle of the erase.
    std::unique_ptr<Artist> keep = std::move(*it);
    artists_.erase(it);
    stale();
}

// Looks only at the added artists. The title and the two figure labels live in slots of their own
// and are not in this list.
std::vector<Text *> Figure::texts() const
{
    std::vector<Text *> out;
    for (const auto &a : artists_)
        if (auto *t = dynamic_cast<Text *>(a.get()))
            out.push_back(t);
    return out;
}

std::vector<Legend *> Figure::legends() const
{
    std::vector<Legend *> out;
    for (const auto &a : artists_)
        if (auto *l = dynamic_cast<Legend *>(a.get()))
            out.push_back(l);
    return out;
}

std::vector<Artist *> Figure::get_children() const
{
    std::vector<Artist *> out = {patch_.get()};
    for (const auto &a : artists_)
        out.push_back(a.get());
    for (const auto &a : axes_)
        out.push_back(a.get());
    // The slots may be empty, so only those that hold a text are listed.
    for (const auto *t : {&suptitle_, &supxlabel_, &supylabel_})
        if (*t)
            out.push_back(t->get());
    return out;
}

// ---------------------------------------------------------------------------
// Drawing

void Figure::render_to(Renderer &r)
{
    // Runs before anything is drawn, as it moves the axes. If the layout can't be applied, the
    // drawing goes on with the positions as they are.
    if (autoTight_)
        tight_layout();
    // The background is drawn ahead of the sorted list, so it lies below everything else whatever
    // its z order.
    if (patch_->get_visible())
        patch_->draw(r);
    std::vector<Artist *> all;
    for (const auto &a : axes_)
        all.push_back(a.get());
    for (const auto &a : artists_)
        all.push_back(a.get());
    for (const auto *t : {&suptitle_, &supxlabel_, &supylabel_})
        if (*t)
            all.push_back(t->get());
    // Animated artists are left out on screen, where they are drawn separately, but a saved
    // picture has to contain them.
    if (!saving_)
        all.erase(std::remove_if(all.begin(), all.end(), [](Artist *a) { return a->get_animated(); }), all.end());
    // The sort must be stable: at equal z order, axes come before added artists and these before
    // the figure texts, each in the order they were added.
    std::stable_sort(all.begin(), all.end(), [](Artist *a, Artist *b) { return a->get_zorder() < b->get_zorder(); });
    for (Artist *a : all)
        a->draw(r);
    // Written directly and last, since the layout above may have marked the figure stale again.
    // Without this, set_stale would see no change from clean to stale and would not call back for
    // the next edit.
    stale_ = false;
}

void Figure::draw(Renderer &r)
{
    render_to(r);
}

// The box around what is visible, in pixels. The background is not counted, as it would stretch
// the box to the whole figure. Added artists and figure texts can opt out through their layout
// flag, while axes are only asked whether they are visible.
Bbox Figure::get_tightbbox(Renderer *r)
{
    std::vector<Bbox> bb;
    for (const auto &a : artists_)
        if (a->get_visible() && a->get_in_layout())
            bb.push_back(a->get_tightbbox(r));
    for (const auto *t : {&suptitle_, &supxlabel_, &supylabel_})
        if (*t && (*t)->get_visible() && (*t)->get_in_layout() && !(*t)->get_text().isEmpty())
            bb.push_back((*t)->get_tightbbox(r));
    for (const auto &a : axes_)
        if (a->get_visible())
            bb.push_back(a->get_tightbbox(r));
    std::vector<Bbox> keep;
    for (const Bbox &b : bb)
        if (!b.is_null() && std::isfinite(b.width()) && std::isfinite(b.height()) && (b.width() != 0 || b.height() != 0))
            keep.push_back(b);
    // With nothing to measure the whole figure is returned, so callers get a box of usable size.
    if (keep.empty())
        return bbox();
    return Bbox::united(keep);
}

Bbox Figure::get_tightbbox_inches(Renderer *r)
{
    // Pixels divided by the resolution give inches: an edge at 650 pixels and 100 dpi is at 6.5
    // inches.
    const Bbox b = get_tightbbox(r);
    return {b.x0 / dpi_, b.y0 / dpi_, b.x1 / dpi_, b.y1 / dpi_};
}

} // namespace velmora::plot
