/*
 * Turns row and column counts, size ratios and spacing into cell edges in figure fraction, and
 * into the boxes of subplots that span one or more cells. Margins and spacing start from the
 * figure's parameters, and the grid's own overrides replace them when positions are asked for. A
 * cell shares ownership of its grid and a nested grid shares ownership of its parent cell, so a
 * position is resolved by recursion outwards to the top grid. Cells are made with
 * shared_from_this(), so a grid must be held by a shared_ptr before cells are taken from it.
 */
#include "plot/gridspec.h"

#include "core/errors.h"
#include "plot/artist.h"
#include "plot/axes.h"
#include "plot/figure.h"

#include <numeric>

namespace velmora::plot {

void SubplotParams::update(const Record &kw)
{
    // Changes go to a copy, so a bad key or limit throws with the current parameters untouched.
    SubplotParams n = *this;
    for (const auto &e : kw) {
        // A null value means "keep the current setting".
        if (e.second.isNull())
            continue;
        const double v = value_number(e.second, e.first);
        if (e.first == QLatin1String("left")) n.left = v;
        else if (e.first == QLatin1String("right")) n.right = v;
        else if (e.first == QLatin1String("bottom")) n.bottom = v;
        else if (e.first == QLatin1String("top")) n.top = v;
        else if (e.first == QLatin1String("wspace")) n.wspace = v;
        else if (e.first == QLatin1String("hspace")) n.hspace = v;
        else
            throw TypeError(QStringLiteral("subplots_adjust() got an unexpected keyword argument '%1'").arg(e.first));
    }
    // The limits are compared only after the keys are read, so both ends can move together: from
    // 0.125..0.9 to left 0.92, right 0.98 is accepted, though 0.92 is beyond the old right.
    if (n.left >= n.right)
        throw ValueError(QStringLiteral("left cannot be >= right"));
    if (n.bottom >= n.top)
        throw ValueError(QStringLiteral("bottom cannot be >= top"));
    *this = n;
}

static std::vector<double> ratiosFrom(const Value &v, int n, const char *what)
{
    // With no ratios given, equal ones do: only proportions matter, because get_grid_positions()
    // divides by their sum.
    if (v.isNull())
        return std::vector<double>(size_t(n), 1.0);
    std::vector<double> r = value_to_array(v);
    if (int(r.size()) != n)
        throw ValueError(QStringLiteral("Expected the given number of %1 ratios to match the number of %2 of the grid")
                             .arg(QLatin1String(what), QLatin1String(what[0] == 'w' ? "columns" : "rows")));
    return r;
}

GridSpec::GridSpec(int nrows, int ncols, Figure *figure, const Record &kwargs, std::shared_ptr<SubplotSpec> parent)
    : nrows_(nrows), ncols_(ncols), figure_(figure), parent_(std::move(parent))
{
    // The counts are tested before the ratios are read: ratiosFrom() converts the count to size_t,
    // and a negative one would become a huge vector size.
    if (nrows <= 0)
        throw ValueError(QStringLiteral("Number of rows must be a positive integer, not %1").arg(nrows));
    if (ncols <= 0)
        throw ValueError(QStringLiteral("Number of columns must be a positive integer, not %1").arg(ncols));
    widthRatios_ = ratiosFrom(kwargs.value(QStringLiteral("width_ratios")), ncols, "width");
    heightRatios_ = ratiosFrom(kwargs.value(QStringLiteral("height_ratios")), nrows, "height");
    // update() throws on names outside its six keys, so the ratio entries are taken out before the
    // rest is passed on.
    Record rest;
    for (const auto &e : kwargs)
        if (e.first != QLatin1String("width_ratios") && e.first != QLatin1String("height_ratios"))
            rest.insert(e.first, e.second);
    update(rest);
}

void GridSpec::set_width_ratios(const std::vector<double> &r)
{
    if (int(r.size()) != ncols_)
        throw ValueError(QStringLiteral("Expected the given number of width ratios to match the number of columns of the grid"));
    // Stores the ratios without moving any axes; update_axes() does that.
    widthRatios_ = r;
}

void GridSpec::set_height_ratios(const std::vector<double> &r)
{
    if (int(r.size()) != nrows_)
        throw ValueError(QStringLiteral("Expected the given number of height ratios to match the number of rows of the grid"));
    heightRatios_ = r;
}

void GridSpec::update(const Record &kw)
{
    static const QStringList keys = {"left", "bottom", "right", "top", "wspace", "hspace"};
    for (const auto &e : kw) {
        if (!keys.contains(e.first))
            throw AttributeError(QStringLiteral("%1 is an unknown keyword").arg(e.first));
        // Removing the override makes the key follow the figure's parameters again.
        if (e.second.isNull())
            overrides_.remove(e.first);
        else
            overrides_.insert(e.first, value_number(e.second, e.first));
    }
    update_axes();
}

void GridSpec::update_axes()
{
    if (!figure_)
        return;
    for (Axes *ax : figure_->get_axes()) {
        auto ss = ax->get_subplotspec();
        if (!ss)
            continue;
        // An axes in a nested grid also matches through its topmost grid, since its box is cut out
        // of one of that grid's cells and moves with it.
        if (ss->get_topmost_gridspec().get() == this || ss->get_gridspec().get() == this)
            ax->update_position_from_spec();
    }
}

SubplotParams GridSpec::get_subplot_params(const Figure *fig) const
{
    // The figure passed in comes first, then the grid's own figure, then the built-in defaults.
    // Overrides are laid on top, so they win over all three.
    SubplotParams p;
    if (fig)
        p = fig->subplotpars();
    else if (figure_)
        p = figure_->subplotpars();
    for (const auto &e : overrides_) {
        const double v = e.second.asDouble();
        if (e.first == QLatin1String("left")) p.left = v;
        else if (e.first == QLatin1String("right")) p.right = v;
        else if (e.first == QLatin1String("bottom")) p.bottom = v;
        else if (e.first == QLatin1String("top")) p.top = v;
        else if (e.first == QLatin1String("wspace")) p.wspace = v;
        else if (e.first == QLatin1String("hspace")) p.hspace = v;
    }
    return p;
}

void GridSpec::get_grid_positions(const Figure *fig, std::vector<double> &bottoms, std::vector<double> &tops,
                                  std::vector<double> &lefts, std::vector<double> &rights) const
{
    double left, right, bottom, top, wspace, hspace;
    if (parent_) {
        // Nested: the parent cell is the frame; spacing from this grid or the figure.
        const Bbox pb = parent_->get_position(fig);
        // The edges come from the parent cell, so the left, right, bottom and top overrides of a
        // nested grid have no effect here; only its wspace and hspace count.
        left = pb.x0; right = pb.x1; bottom = pb.y0; top = pb.y1;
        const SubplotParams sp = fig ? fig->subplotpars() : SubplotParams();
        wspace = overrides_.value(QStringLiteral("wspace"), sp.wspace).asDouble();
        hspace = overrides_.value(QStringLiteral("hspace"), sp.hspace).asDouble();
    } else {
        const SubplotParams p = get_subplot_params(fig);
        left = p.left; right = p.right; bottom = p.bottom; top = p.top; wspace = p.wspace; hspace = p.hspace;
    }
    const double totW = right - left, totH = top - bottom;
    // hspace is a fraction of the average cell height, so n cells and n - 1 gaps must fill totH.
    // With top 0.88, bottom 0.11, two rows and hspace 0.2, cellH is 0.77 / 2.2 = 0.35 and sepH is
    // 0.07.
    const double cellH = totH / (nrows_ + hspace * (nrows_ - 1));
    const double sepH = hspace * cellH;
    const double hsum = std::accumulate(heightRatios_.begin(), heightRatios_.end(), 0.0);
    // Scales the ratios so that the row heights add up to nrows_ * cellH. In the same example
    // ratios 3 and 1 give normH 0.175 and heights 0.525 and 0.175.
    const double normH = cellH * nrows_ / hsum;
    const double cellW = totW / (ncols_ + wspace * (ncols_ - 1));
    const double sepW = wspace * cellW;
    const double wsum = std::accumulate(widthRatios_.begin(), widthRatios_.end(), 0.0);
    const double normW = cellW * ncols_ / wsum;
    bottoms.assign(size_t(nrows_), 0);
    tops.assign(size_t(nrows_), 0);
    lefts.assign(size_t(ncols_), 0);
    rights.assign(size_t(ncols_), 0);
    double acc = 0;
    // Row 0 is the highest, so rows are measured downwards from top, with no gap before the first.
    // Equal ratios in the example give rows 0.88..0.53 and 0.46..0.11.
    for (int i = 0; i < nrows_; ++i) {
        acc += i == 0 ? 0 : sepH;
        tops[size_t(i)] = top - acc;
        acc += heightRatios_[size_t(i)] * normH;
        bottoms[size_t(i)] = top - acc;
    }
    acc = 0;
    for (int j = 0; j < ncols_; ++j) {
        acc += j == 0 ? 0 : sepW;
        lefts[size_t(j)] = left + acc;
        acc += widthRatios_[size_t(j)] * normW;
        rights[size_t(j)] = left + acc;
    }
}

std::shared_ptr<SubplotSpec> GridSpec::operator()(int row, int col)
{
    // A negative index is wrapped once and then tested, so in a 2 x 3 grid (-1, 0) is flat index
    // 3, while row -3 throws.
    if (row < 0) row += nrows_;
    if (col < 0) col += ncols_;
    if (row < 0 || row >= nrows_ || col < 0 || col >= ncols_)
        throw IndexError(QStringLiteral("index out of range"));
    return std::make_shared<SubplotSpec>(shared_from_this(), row * ncols_ + col, row * ncols_ + col);
}

std::shared_ptr<SubplotSpec> GridSpec::span(int r0, int r1, int c0, int c1)
{
    // Bounds behave like Python slice bounds: negative ones count from the end, those beyond the
    // grid are clamped, and an empty result throws.
    auto norm = [](int v, int n) { return v < 0 ? v + n : v; };
    r0 = std::clamp(norm(r0, nrows_), 0, nrows_);
    r1 = std::clamp(norm(r1, nrows_), 0, nrows_);
    c0 = std::clamp(norm(c0, ncols_), 0, ncols_);
    c1 = std::clamp(norm(c1, ncols_), 0, ncols_);
    if (r1 <= r0 || c1 <= c0)
        throw IndexError(QStringLiteral("GridSpec slice would result in no space allocated for subplot"));
    // The ends are exclusive, so the last cell is one back in both directions. In a 3 x 3 grid,
    // rows 0..2 and columns 1..3 give flat indices 1 and 5.
    return std::make_shared<SubplotSpec>(shared_from_this(), r0 * ncols_ + c0, (r1 - 1) * ncols_ + (c1 - 1));
}

std::shared_ptr<SubplotSpec> GridSpec::cell(int num)
{
    // Negative numbers are refused here, not wrapped as in operator().
    if (num < 0 || num >= nrows_ * ncols_)
        throw IndexError(QStringLiteral("index out of range"));
    return std::make_shared<SubplotSpec>(shared_from_this(), num, num);
}

// The two numbers are flat indices of opposite corner cells. They are not checked here and must
// lie inside the grid, because get_position() uses them to index the edge lists.
SubplotSpec::SubplotSpec(std::shared_ptr<GridSpec> gs, int num1, int num2) : gs_(std::move(gs)), num1_(num1), num2_(num2) {}

Bbox SubplotSpec::get_position(const Figure *fig) const
{
    std::vector<double> b, t, l, r;
    gs_->get_grid_positions(fig ? fig : gs_->figure(), b, t, l, r);
    const int nc = gs_->ncols();
    // Row-major decoding: with three columns, index 5 is row 1, column 2.
    const int r0 = num1_ / nc, r1 = num2_ / nc, c0 = num1_ % nc, c1 = num2_ % nc;
    // Taking the extremes over both corner cells gives the right box even when num2 lies in a
    // column left of num1, and it takes in the gaps between the spanned cells.
    double fb = kInf, ft = -kInf, fl = kInf, fr = -kInf;
    for (int row : {r0, r1}) {
        fb = std::min(fb, b[size_t(row)]);
        ft = std::max(ft, t[size_t(row)]);
    }
    for (int col : {c0, c1}) {
        fl = std::min(fl, l[size_t(col)]);
        fr = std::max(fr, r[size_t(col)]);
    }
    return {fl, fb, fr, ft};
}

std::shared_ptr<GridSpec> SubplotSpec::subgridspec(int nrows, int ncols, const Record &kwargs)
{
    // Passing shared_from_this() as the parent keeps this cell alive as long as the nested grid,
    // which needs it for its frame.
    return std::make_shared<GridSpec>(nrows, ncols, gs_->figure(), kwargs, shared_from_this());
}

std::shared_ptr<GridSpec> SubplotSpec::get_topmost_gridspec() const
{
    std::shared_ptr<GridSpec> g = gs_;
    // Climbs from grid to parent cell to that cell's grid until a grid has no parent.
    while (g->parent())
        g = g->parent()->get_gridspec();
    return g;
}

} // namespace velmora::plot
