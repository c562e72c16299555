/*
 * Ticks, grid lines, tick labels, the axis label and the offset text of one plot axis are built,
 * placed, measured and drawn here. An Axis asks its locators for positions and its formatters for
 * strings, writes both into a pool of reusable Tick objects, blanks labels that would run together
 * and then sets its own label outside the boxes that remain. Drawing and measuring both start from
 * update_ticks, which settles a pending autoscale first. Tick settings live in two keyword
 * records, major and minor, that are replayed on ticks created later, so a setting must reach the
 * record as well as the existing ticks.
 */
#include "plot/axis.h"

#include "core/errors.h"
#include "plot/axes.h"
#include "plot/axes3d.h"
#include "plot/figure.h"
#include "plot/polar.h"
#include "plot/rcparams.h"
#include "plot/render.h"

#include <algorithm>
#include <cmath>

namespace velmora::plot {

namespace {

const QString kX = QStringLiteral("x");

// The tick settings of both axes share the same key endings, so this prefix is what lets one code
// path read either group.
QString prefixOf(bool isX)
{
    return isX ? QStringLiteral("xtick.") : QStringLiteral("ytick.");
}

// Tick marks: (tick1 marker, tick2 marker) for a direction.
std::pair<Value, Value> tickMarkers(bool isX, const QString &dir)
{
    // The two sides mirror each other: an inward x tick points up from the bottom side and down
    // from the top side, and "out" swaps the pair. "inout" uses a stroke centred on the spine, so
    // both sides get the same marker. Any other text falls through to "out"; apply_tickdir checks
    // the direction before it asks.
    if (isX) {
        if (dir == QLatin1String("in"))
            return {Value(2), Value(3)};      // TICKUP, TICKDOWN
        if (dir == QLatin1String("inout"))
            return {Value("|"), Value("|")};
        return {Value(3), Value(2)};          // out: TICKDOWN, TICKUP
    }
    if (dir == QLatin1String("in"))
        return {Value(1), Value(0)};          // TICKRIGHT, TICKLEFT
    if (dir == QLatin1String("inout"))
        return {Value("_"), Value("_")};
    return {Value(0), Value(1)};              // out: TICKLEFT, TICKRIGHT
}

} // namespace

// ---------------------------------------------------------------------------
// Tick

Tick::Tick(Axes *ax, bool isX, bool major) : ax_(ax), isX_(isX), major_(major)
{
    const RcParams &rc = ax->rc();
    const QString p = prefixOf(isX);
    const QString which = major ? QStringLiteral("major.") : QStringLiteral("minor.");
    // Size and pad are kept in points because get_tick_padding adds them together and
    // update_transforms converts the sum to pixels.
    size_ = rc.number(p + which + QStringLiteral("size"));
    const double width = rc.number(p + which + QStringLiteral("width"));
    pad_ = rc.number(p + which + QStringLiteral("pad"));
    const Value color = rc.get(p + QStringLiteral("color"));
    Value labelcolor = rc.get(p + QStringLiteral("labelcolor"));
    // "inherit" is a keyword, not a colour, so it has to be replaced by the tick colour before a
    // Text receives it.
    if (labelcolor.isText() && labelcolor.toString() == QLatin1String("inherit"))
        labelcolor = color;
    const double labelsize = rc.font_size(p + QStringLiteral("labelsize"));
    tickdir_ = rc.text(p + QStringLiteral("direction"));

    // A tick mark is a line of one point with its line style off, so the marker alone is seen and
    // its size is the tick length. Clipping is off because outward marks lie outside the axes
    // rectangle.
    auto mkLine = [&](double x, double y) {
        auto l = std::make_unique<Line2D>(std::vector<double>{x}, std::vector<double>{y}, &rc);
        l->set_axes(ax);
        l->set_figure(ax->get_figure());
        l->set_linestyle(QStringLiteral("None"));
        l->set_color(color);
        l->set_markersize(size_);
        l->set_markeredgewidth(width);
        l->set_zorder(0);
        l->set_clip_on(false);
        return l;
    };
    // The coordinate across the axis is 0 (side 1) or 1 (side 2) in the spine's
    // coordinates; the one along it is the tick location.
    tick1line = isX ? mkLine(0, 0) : mkLine(0, 0);
    tick2line = isX ? mkLine(0, 1) : mkLine(1, 0);
    // The grid line runs from 0 to 1 across the axis. Its coordinates along the axis start at 0
    // and are overwritten together by set_loc, which keeps the line straight.
    gridline = isX ? std::make_unique<Line2D>(std::vector<double>{0, 0}, std::vector<double>{0, 1}, &rc)
                   : std::make_unique<Line2D>(std::vector<double>{0, 1}, std::vector<double>{0, 0}, &rc);
    gridline->set_axes(ax);
    gridline->set_figure(ax->get_figure());
    gridline->set_color(rc.get(QStringLiteral("grid.color")));
    gridline->set_linestyle(rc.get(QStringLiteral("grid.linestyle")));
    gridline->set_linewidth(rc.number(QStringLiteral("grid.linewidth")));
    gridline->set_alpha(rc.number(QStringLiteral("grid.alpha")));
    gridline->set_marker(QStringLiteral(""));
    gridline->set_clip_to_axes(true);
    // Grid lines of the first axis drawn for a which/axis combination of the rc.
    const QString gw = rc.text(QStringLiteral("axes.grid.which"));
    const QString ga = rc.text(QStringLiteral("axes.grid.axis"));
    // Three conditions have to agree: the grid is on, the setting names this kind of tick, and it
    // names this axis. With which "major" and axis "y", the major ticks of the y axis get visible
    // lines, while its minor ticks and the whole x axis do not.
    const bool gridOn = rc.flag(QStringLiteral("axes.grid")) && (gw == QLatin1String("both") || gw == (major ? QLatin1String("major") : QLatin1String("minor")))
                        && (ga == QLatin1String("both") || ga == (isX ? QLatin1String("x") : QLatin1String("y")));
    gridline->set_visible(gridOn);

    auto mkLabel = [&]() {
        auto t = std::make_unique<Text>(0, 0, QString(), &rc);
        t->set_axes(ax);
        t->set_figure(ax->get_figure());
        t->set_fontsize(labelsize);
        t->set_color(labelcolor);
        t->set_clip_on(false);
        return t;
    };
    label1 = mkLabel();
    label2 = mkLabel();
    // The second label belongs to the far side, so its coordinate across the axis is 1 instead of
    // 0. The coordinate along the axis follows later in set_loc.
    if (isX)
        label2->set_y(1.0);
    else
        label2->set_x(1.0);
    if (isX) {
        label1->set_va(QStringLiteral("top"));
        label1->set_ha(rc.text(QStringLiteral("xtick.alignment")));
        label2->set_va(QStringLiteral("bottom"));
        label2->set_ha(rc.text(QStringLiteral("xtick.alignment")));
        // A mark shows when both the switch for its side and the switch for this kind of tick on
        // that side are on. With xtick.top off, xtick.major.top has no effect. Labels have a
        // single switch for each side, shared by major and minor ticks.
        tick1line->set_visible(rc.flag(QStringLiteral("xtick.bottom")) && rc.flag(QStringLiteral("xtick.") + which + QStringLiteral("bottom")));
        tick2line->set_visible(rc.flag(QStringLiteral("xtick.top")) && rc.flag(QStringLiteral("xtick.") + which + QStringLiteral("top")));
        label1->set_visible(rc.flag(QStringLiteral("xtick.labelbottom")));
        label2->set_visible(rc.flag(QStringLiteral("xtick.labeltop")));
    } else {
        label1->set_va(rc.text(QStringLiteral("ytick.alignment")));
        label1->set_ha(QStringLiteral("right"));
        label2->set_va(rc.text(QStringLiteral("ytick.alignment")));
        label2->set_ha(QStringLiteral("left"));
        tick1line->set_visible(rc.flag(QStringLiteral("ytick.left")) && rc.flag(QStringLiteral("ytick.") + which + QStringLiteral("left")));
        tick2line->set_visible(rc.flag(QStringLiteral("ytick.right")) && rc.flag(QStringLiteral("ytick.") + which + QStringLiteral("right")));
        label1->set_visible(rc.flag(QStringLiteral("ytick.labelleft")));
        label2->set_visible(rc.flag(QStringLiteral("ytick.labelright")));
    }
    // The order matters: the lines must exist before they get markers, and the direction must be
    // settled before the transforms, whose label offset depends on it.
    apply_tickdir(tickdir_);
    update_transforms();
}

// Gives how far the mark reaches outside the spine, in points, which the labels must clear. For a
// size of 4 that is 0 for "in", 2 for "inout" and 4 for "out".
double Tick::get_tick_padding() const
{
    if (tickdir_ == QLatin1String("in"))
        return 0.0;
    if (tickdir_ == QLatin1String("inout"))
        return size_ * 0.5;
    return size_;
}

// Checks the direction before it stores anything, so a bad value leaves the tick unchanged. The
// label offsets are not touched here: a caller has to run update_transforms afterwards, as the
// constructor and apply_params do.
void Tick::apply_tickdir(const QString &dir)
{
    static const QStringList ok = {"in", "out", "inout"};
    if (!ok.contains(dir))
        throw ValueError(QStringLiteral("'%1' is not a valid value for tickdir; supported values are 'in', 'out', 'inout'").arg(dir));
    tickdir_ = dir;
    const auto m = tickMarkers(isX_, dir);
    tick1line->set_marker(m.first);
    tick2line->set_marker(m.second);
}

void Tick::update_transforms()
{
    Figure *fig = ax_->get_figure();
    // The padding is captured by value in the lambdas below, so a change of size, pad or direction
    // has no effect on the labels until this method runs again. The dpi is read from the figure
    // inside the lambda instead. With size 3.5, pad 3.5, direction "out" and 144 dpi, the labels
    // move 7 * 144 / 72 = 14 pixels away from the axis.
    const double padPts = pad_ + get_tick_padding();
    Axes *ax = ax_;
    if (isX_) {
        tick1line->set_transform(ax->get_xaxis_transform(QStringLiteral("tick1")));
        tick2line->set_transform(ax->get_xaxis_transform(QStringLiteral("tick2")));
        gridline->set_transform(ax->get_xaxis_transform(QStringLiteral("grid")));
        label1->set_transform(compose(ax->get_xaxis_transform(QStringLiteral("tick1")),
                                      dynamic_affine([fig, padPts]() { return Affine2D().translate(0, -padPts * fig->get_dpi() / 72.0); })));
        label2->set_transform(compose(ax->get_xaxis_transform(QStringLiteral("tick2")),
                                      dynamic_affine([fig, padPts]() { return Affine2D().translate(0, padPts * fig->get_dpi() / 72.0); })));
    } else {
        tick1line->set_transform(ax->get_yaxis_transform(QStringLiteral("tick1")));
        tick2line->set_transform(ax->get_yaxis_transform(QStringLiteral("tick2")));
        gridline->set_transform(ax->get_yaxis_transform(QStringLiteral("grid")));
        label1->set_transform(compose(ax->get_yaxis_transform(QStringLiteral("tick1")),
                                      dynamic_affine([fig, padPts]() { return Affine2D().translate(-padPts * fig->get_dpi() / 72.0, 0); })));
        label2->set_transform(compose(ax->get_yaxis_transform(QStringLiteral("tick2")),
                                      dynamic_affine([fig, padPts]() { return Affine2D().translate(padPts * fig->get_dpi() / 72.0, 0); })));
    }
}

// Writes the coordinate along the axis only. The one across it, 0 or 1 from the constructor, must
// stay, since it decides which side a part sits on.
void Tick::set_loc(double l)
{
    loc = l;
    if (isX_) {
        tick1line->set_xdata({l});
        tick2line->set_xdata({l});
        gridline->set_xdata({l, l});
        label1->set_x(l);
        label2->set_x(l);
    } else {
        tick1line->set_ydata({l});
        tick2line->set_ydata({l});
        gridline->set_ydata({l, l});
        label1->set_y(l);
        label2->set_y(l);
    }
}

// Both sides get the same text; the visibility of each label decides where it is read.
void Tick::set_label(const QString &s)
{
    label1->set_text(s);
    label2->set_text(s);
}

// Copies looks and visibility but neither location nor text, so a new tick can take after an
// existing one and still be placed on its own.
void Tick::copy_props_from(const Tick &o)
{
    auto copyText = [](Text &d, const Text &s) {
        d.set_fontproperties(s.get_fontproperties());
        d.set_color(s.get_color_value());
        d.set_rotation(s.get_rotation());
        d.set_ha(s.get_ha());
        d.set_va(s.get_va());
        d.set_visible(s.get_visible());
    };
    copyText(*label1, *o.label1);
    copyText(*label2, *o.label2);
    tick1line->update_from(*o.tick1line);
    tick2line->update_from(*o.tick2line);
    gridline->update_from(*o.gridline);
    size_ = o.size_;
    pad_ = o.pad_;
    tickdir_ = o.tickdir_;
    // Size, pad and direction have just changed, and the label offsets were computed from the old
    // values.
    update_transforms();
}

// Touches only what the record names, so a partial record leaves the rest alone. The keys must
// already be in the form translate_tick_params produces: "size" works here, while "length" would
// be passed over without an error.
void Tick::apply_params(const Record &kw)
{
    auto has = [&](const char *k) { return kw.contains(QLatin1String(k)); };
    auto get = [&](const char *k) { return kw.value(QLatin1String(k)); };
    if (has("gridOn"))
        gridline->set_visible(get("gridOn").truthy());
    if (has("tick1On"))
        tick1line->set_visible(get("tick1On").truthy());
    if (has("tick2On"))
        tick2line->set_visible(get("tick2On").truthy());
    if (has("label1On"))
        label1->set_visible(get("label1On").truthy());
    if (has("label2On"))
        label2->set_visible(get("label2On").truthy());
    // These settings are handled as one group because size, pad and direction all feed the label
    // offset; the transforms are then rebuilt once, after the last of them.
    if (has("size") || has("width") || has("pad") || has("tickdir")) {
        if (has("size"))
            size_ = value_number(get("size"), QStringLiteral("size"));
        if (has("tickdir"))
            apply_tickdir(get("tickdir").asString());
        if (has("pad"))
            pad_ = value_number(get("pad"), QStringLiteral("pad"));
        // The size is set on the markers even when only pad or direction changed, which is
        // harmless because it repeats the stored value.
        tick1line->set_markersize(size_);
        tick2line->set_markersize(size_);
        if (has("width")) {
            const double w = value_number(get("width"), QStringLiteral("width"));
            tick1line->set_markeredgewidth(w);
            tick2line->set_markeredgewidth(w);
        }
        update_transforms();
    }
    if (has("color")) {
        tick1line->set_color(get("color"));
        tick2line->set_color(get("color"));
    }
    if (has("zorder")) {
        const double z = value_number(get("zorder"), QStringLiteral("zorder"));
        tick1line->set_zorder(z);
        tick2line->set_zorder(z);
        gridline->set_zorder(z);
        label1->set_zorder(z);
        label2->set_zorder(z);
    }
    if (has("labelsize")) {
        label1->set_fontsize(get("labelsize"));
        label2->set_fontsize(get("labelsize"));
    }
    if (has("labelcolor")) {
        label1->set_color(get("labelcolor"));
        label2->set_color(get("labelcolor"));
    }
    if (has("labelrotation")) {
        label1->set_rotation(get("labelrotation"));
        label2->set_rotation(get("labelrotation"));
    }
    if (has("labelfontfamily")) {
        label1->set_fontfamily(get("labelfontfamily"));
        label2->set_fontfamily(get("labelfontfamily"));
    }
    // Keys with the prefix go to the grid line with their first five characters removed, so
    // "grid_color" sets its "color". A property the line does not know is an error, unlike other
    // unknown keys.
    for (const auto &e : kw) {
        if (!e.first.startsWith(QLatin1String("grid_")))
            continue;
        const QString prop = e.first.mid(5);
        if (!gridline->set_property(prop, e.second))
            throw ValueError(QStringLiteral("keyword %1 is not recognized").arg(e.first));
    }
}

// ---------------------------------------------------------------------------
// Axis

Axis::Axis(Axes *ax, bool isX) : Artist(nullptr), ax_(ax), isX_(isX)
{
    axes_ = ax;
    figure_ = ax->get_figure();
    const RcParams &r = ax->rc();
    zorder_ = 1.5;
    // The scale has to exist before apply_default_locators runs at the end of the constructor,
    // which chooses the tickers by the name of the scale.
    scale_ = std::make_unique<LinearScale>();
    labelpad = r.number(QStringLiteral("axes.labelpad"));
    label_ = std::make_unique<Text>(0.5, 0, QString(), &r);
    label_->set_axes(ax);
    label_->set_figure(figure_);
    label_->set_fontsize(r.get(QStringLiteral("axes.labelsize")));
    label_->set_fontweight(r.get(QStringLiteral("axes.labelweight")));
    label_->set_color(r.get(QStringLiteral("axes.labelcolor")));
    label_->set_clip_on(false);
    // The offset text starts at the right end of an x axis and at the left edge of a y axis. Its y
    // value is a placeholder in pixels that update_offset_text_position replaces.
    offsetText_ = std::make_unique<Text>(isX ? 1.0 : 0.0, isX ? 0.0 : 0.5, QString(), &r);
    offsetText_->set_axes(ax);
    offsetText_->set_figure(figure_);
    offsetText_->set_clip_on(false);
    const QString p = prefixOf(isX);
    offsetText_->set_fontsize(r.font_size(p + QStringLiteral("labelsize")));
    offsetText_->set_color(r.get(p + QStringLiteral("color")));
    if (isX) {
        labelPosition_ = QStringLiteral("bottom");
        label_->set_va(QStringLiteral("top"));
        label_->set_ha(QStringLiteral("center"));
        // The label's x is a fraction of the axes width and its y is in display pixels. It
        // therefore stays centred when the axes are resized, while update_label_position moves it
        // clear of the tick labels.
        label_->set_transform(blended(ax->transAxes(), identity_transform()));
        offsetText_->set_va(QStringLiteral("top"));
        offsetText_->set_ha(QStringLiteral("right"));
        offsetText_->set_transform(blended(ax->transAxes(), identity_transform()));
    } else {
        labelPosition_ = QStringLiteral("left");
        label_->set_va(QStringLiteral("bottom"));
        label_->set_ha(QStringLiteral("center"));
        label_->set_rotation(QStringLiteral("vertical"));
        label_->set_rotation_mode(QStringLiteral("anchor"));
        // Turned round for a vertical axis: x is in pixels and y is a fraction of the axes height.
        label_->set_transform(blended(identity_transform(), ax->transAxes()));
        offsetText_->set_va(QStringLiteral("baseline"));
        offsetText_->set_ha(QStringLiteral("left"));
        // Unlike the label, the offset text of a y axis keeps its x as an axes fraction, because
        // it stands above the axes and not beside them.
        offsetText_->set_transform(blended(ax->transAxes(), identity_transform()));
    }
    apply_default_locators();
}

Axis::~Axis() = default;

// An unknown key gives an empty Value, so a caller can probe for a setting.
Value Axis::rc(const QString &key) const
{
    const RcParams &r = ax_->rc();
    return r.contains(key) ? r.get(key) : Value();
}

std::optional<double> Axis::pixel_step(double value) const
{
    // The angle and radius of a polar axes and the axes of a 3-D view do not run
    // straight across the screen: their formatters keep the tiny part of the view.
    if (!ax_ || dynamic_cast<const PolarAxes *>(ax_) || dynamic_cast<const Axes3D *>(ax_))
        return std::nullopt;
    // The value is taken to the screen, moved one pixel each way and taken back; the larger change
    // counts. A linear axis of 0 to 10 over 500 pixels gives 0.02. On a log axis with 100 pixels
    // per decade, the value 10 changes by about 0.228 one way and 0.233 the other, so the result
    // is 0.233.
    const TransformPtr trf = isX_ ? ax_->get_xaxis_transform() : ax_->get_yaxis_transform();
    const Point at = trf->transform(isX_ ? Point{value, 0.0} : Point{0.0, value});
    const TransformPtr back = trf->inverted();
    double step = 0.0;
    for (double d : {-1.0, 1.0}) {
        const Point n = back->transform(isX_ ? Point{at.x + d, at.y} : Point{at.x, at.y + d});
        step = std::max(step, std::abs((isX_ ? n.x : n.y) - value));
    }
    // An infinite step says nothing about precision, so the caller gets no value.
    if (!std::isfinite(step))
        return std::nullopt;
    return step;
}

// The limits come back as stored, so the first is the larger one on an inverted axis. Callers that
// need a low and a high end sort them themselves.
std::pair<double, double> Axis::get_view_interval() const
{
    const Bbox v = ax_->viewLim_;
    return isX_ ? std::make_pair(v.x0, v.x1) : std::make_pair(v.y0, v.y1);
}

std::pair<double, double> Axis::get_data_interval() const
{
    const Bbox &d = ax_->dataLim_;
    return isX_ ? std::make_pair(d.x0, d.x1) : std::make_pair(d.y0, d.y1);
}

double Axis::get_minpos() const
{
    return isX_ ? ax_->minposX_ : ax_->minposY_;
}

// Estimates how many tick labels fit, for locators that ask. The axis length in points is divided
// by three font sizes for x, where labels lie side by side, or two for y. An axis of 500 pixels at
// 100 dpi is 360 points long; with a 10 point font that gives 12 labels on x and 18 on y.
int Axis::get_tick_space() const
{
    const Bbox b = ax_->bbox();
    const double dpi = figure_ ? figure_->get_dpi() : 100.0;
    const double length = (isX_ ? b.width() : b.height()) / dpi * 72.0;
    double size = majorKw_.contains(QStringLiteral("labelsize"))
                      ? 0.0
                      : ax_->rc().font_size(prefixOf(isX_) + QStringLiteral("labelsize"));
    // A label size given through set_tick_params lives in the major record and wins over the
    // configured one, so larger labels also lower the number of ticks.
    if (majorKw_.contains(QStringLiteral("labelsize"))) {
        FontProperties fp;
        fp.set_size(majorKw_.value(QStringLiteral("labelsize")), ax_->rc());
        size = fp.size;
    }
    size *= isX_ ? 3.0 : 2.0;
    // A font size of zero would divide by zero; the largest int then stands for no limit.
    const int space = size > 0 ? int(std::floor(std::fabs(length) / size)) : 2147483647;
    // Lowered by update_ticks while the labels of that many ticks would run together.
    return tickSpaceCap_ > 0 ? std::min(space, tickSpaceCap_) : space;
}

std::vector<double> Axis::get_majorticklocs() const
{
    return (*majorLocator_)();
}

// Returns the minor positions that no major tick already occupies, so a mark and its label are not
// put twice at one place. Both locators run on each call.
std::vector<double> Axis::get_minorticklocs() const
{
    std::vector<double> minor = (*minorLocator_)();
    if (minor.empty())
        return minor;
    const std::vector<double> major = (*majorLocator_)();
    auto [v0, v1] = get_view_interval();
    // Distances are compared after scaling, so the tolerance means the same length on screen all
    // along a log axis. The ends are swapped for an inverted axis because a negative tolerance
    // would match nothing.
    double lo = scale_->forward(v0), hi = scale_->forward(v1);
    if (lo > hi)
        std::swap(lo, hi);
    // On a linear view of 0 to 10 the tolerance is 0.0001, so a minor tick at 2.00005 is dropped
    // in favour of a major tick at 2.
    const double tol = (hi - lo) * 1e-5;
    std::vector<double> out;
    for (double m : minor) {
        const double tm = scale_->forward(m);
        bool dup = false;
        for (double M : major)
            if (std::fabs(tm - scale_->forward(M)) <= tol) {
                dup = true;
                break;
            }
        if (!dup)
            out.push_back(m);
    }
    return out;
}

// Replaces all four tickers with those that suit the current scale, including any set by hand.
// scale_ must already hold the new scale.
void Axis::apply_default_locators()
{
    const std::string n = scale_->name();
    const RcParams &r = ax_->rc();
    defaultMajorLocator_ = true;
    if (n == "log") {
        // The cast relies on the name: a scale that reports "log" has to be a LogScale.
        const LogScale &ls = static_cast<const LogScale &>(*scale_);
        majorLocator_ = std::make_unique<LogLocator>(ls.base());
        majorFormatter_ = std::make_unique<LogFormatterSciNotation>(ls.base());
        // The value stays empty when the scale lists no multiples of its own, which leaves the
        // choice to the locator.
        Value subs = Value();
        if (!ls.subs().empty())
            subs = NumArray(ls.subs());
        minorLocator_ = std::make_unique<LogLocator>(ls.base(), subs);
        minorFormatter_ = std::make_unique<LogFormatterSciNotation>(ls.base(), !ls.subs().empty());
    } else if (n == "symlog") {
        const ScaleInfo si = scale_->info();
        majorLocator_ = std::make_unique<SymmetricalLogLocator>(si);
        majorFormatter_ = std::make_unique<LogFormatterSciNotation>(si.base);
        minorLocator_ = std::make_unique<SymmetricalLogLocator>(si);
        minorFormatter_ = std::make_unique<NullFormatter>();
    } else {
        majorLocator_ = std::make_unique<AutoLocator>();
        majorFormatter_ = std::make_unique<ScalarFormatter>();
        minorFormatter_ = std::make_unique<NullFormatter>();
        // The setting for visible minor ticks is read in this branch only; log and symlog scales
        // get a minor locator regardless.
        if (r.flag(prefixOf(isX_) + QStringLiteral("minor.visible")))
            minorLocator_ = std::make_unique<AutoMinorLocator>();
        else
            minorLocator_ = std::make_unique<NullLocator>();
    }
    // A ticker reads the view through its axis, so each new one is bound before anything can ask
    // it for positions.
    majorLocator_->set_axis(this);
    minorLocator_->set_axis(this);
    majorFormatter_->set_axis(this);
    minorFormatter_->set_axis(this);
    invalidate();
}

// A name that make_scale rejects throws before the assignment, so the old scale and its tickers
// stay. The scale comes first because the default tickers are picked from it.
void Axis::set_scale(const QString &name, const Record &kwargs)
{
    scale_ = make_scale(name, kwargs);
    apply_default_locators();
    stale();
}

void Axis::set_scale(std::unique_ptr<Scale> scale)
{
    if (!scale)
        throw ValueError(QStringLiteral("a scale is required"));
    scale_ = std::move(scale);
    apply_default_locators();
    stale();
}

// Gives the axes that share this one, without itself. An axis named other than "x" or "y" has
// none. Leaving itself out matters to share_ticker, which would otherwise replace the very object
// it is cloning.
std::vector<Axis *> Axis::shared_siblings() const
{
    std::vector<Axis *> out;
    const std::string n = axis_name();
    if (!ax_ || (n != "x" && n != "y"))
        return out;
    for (Axes *a : n == "x" ? ax_->shared_x_siblings() : ax_->shared_y_siblings()) {
        Axis *o = n == "x" ? a->xaxis.get() : a->yaxis.get();
        if (o && o != this)
            out.push_back(o);
    }
    return out;
}

// A locator or formatter set on a shared axis is set on every axis sharing it, as
// matplotlib's shared axes hold one ticker: set on one of them only, it was lost when
// a sibling's scale was set again (a twin's or a stacked axes' record applied, a
// figure reopened), and the siblings' records said another locator than was shown.
void Axis::share_ticker(Ticker which)
{
    // The siblings' fields are written directly: going through their setters would make them share
    // back to this axis without end. Each one gets a clone because a ticker is bound to a single
    // axis and owned by it.
    for (Axis *o : shared_siblings()) {
        switch (which) {
        case Ticker::MajorLocator:
            o->majorLocator_ = majorLocator_->clone();
            o->majorLocator_->set_axis(o);
            // The flag travels with the locator, so a sibling also knows whether its locator was
            // chosen by default.
            o->defaultMajorLocator_ = defaultMajorLocator_;
            break;
        case Ticker::MinorLocator:
            o->minorLocator_ = minorLocator_->clone();
            o->minorLocator_->set_axis(o);
            break;
        case Ticker::MajorFormatter:
            o->majorFormatter_ = majorFormatter_->clone();
            o->majorFormatter_->set_axis(o);
            break;
        case Ticker::MinorFormatter:
            o->minorFormatter_ = minorFormatter_->clone();
            o->minorFormatter_->set_axis(o);
            break;
        }
        o->invalidate();
        o->stale();
    }
}

// Takes ownership and replaces the current locator; null is refused before anything changes.
void Axis::set_major_locator(std::unique_ptr<Locator> l)
{
    if (!l)
        throw TypeError(QStringLiteral("locator must be a subclass of matplotlib.ticker.Locator"));
    majorLocator_ = std::move(l);
    majorLocator_->set_axis(this);
    // This must come before share_ticker, which copies the flag to the siblings.
    defaultMajorLocator_ = false;
    invalidate();
    stale();
    share_ticker(Ticker::MajorLocator);
}

void Axis::set_minor_locator(std::unique_ptr<Locator> l)
{
    if (!l)
        throw TypeError(QStringLiteral("locator must be a subclass of matplotlib.ticker.Locator"));
    minorLocator_ = std::move(l);
    minorLocator_->set_axis(this);
    invalidate();
    stale();
    share_ticker(Ticker::MinorLocator);
}

// The strings change but not the positions, so only stale() is called here, where the locator
// setters also call invalidate().
void Axis::set_major_formatter(std::unique_ptr<Formatter> f)
{
    if (!f)
        throw TypeError(QStringLiteral("formatter must be a subclass of matplotlib.ticker.Formatter"));
    majorFormatter_ = std::move(f);
    majorFormatter_->set_axis(this);
    stale();
    share_ticker(Ticker::MajorFormatter);
}

void Axis::set_minor_formatter(std::unique_ptr<Formatter> f)
{
    if (!f)
        throw TypeError(QStringLiteral("formatter must be a subclass of matplotlib.ticker.Formatter"));
    minorFormatter_ = std::move(f);
    minorFormatter_->set_axis(this);
    stale();
    share_ticker(Ticker::MinorFormatter);
}

// A brace selects the format style: "{x:.2f}" goes to StrMethodFormatter, "%.2f" to
// FormatStrFormatter.
void Axis::set_major_formatter(const QString &fmt)
{
    if (fmt.contains(QLatin1String("{")))
        set_major_formatter(std::make_unique<StrMethodFormatter>(fmt));
    else
        set_major_formatter(std::make_unique<FormatStrFormatter>(fmt));
}

void Axis::set_major_formatter(FuncFormatter::Func f)
{
    set_major_formatter(std::make_unique<FuncFormatter>(std::move(f)));
}

void Axis::set_ticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels, bool minor,
                     const Record &kwargs)
{
    if (minor)
        set_minor_locator(std::make_unique<FixedLocator>(ticks));
    else
        set_major_locator(std::make_unique<FixedLocator>(ticks));
    // Ticks outside the view widen it, as matplotlib's set_ticks does. A pending
    // autoscale runs first, as matplotlib's view limits do when read: run later, it
    // dropped the widening (set_rticks beyond the data kept the data's radius).
    if (!ticks.empty()) {
        ax_->unstale_viewLim();
        auto [v0, v1] = get_view_interval();
        // The limits are compared in sorted order but written back in their own, so an inverted
        // axis stays inverted. With a view of 10 to 0, a tick at -2 gives 10 to -2. Ticks within
        // the view leave it as it is.
        const double lo = std::min(v0, v1), hi = std::max(v0, v1);
        const double tmin = *std::min_element(ticks.begin(), ticks.end());
        const double tmax = *std::max_element(ticks.begin(), ticks.end());
        if (tmin < lo || tmax > hi) {
            const double nlo = std::min(lo, tmin), nhi = std::max(hi, tmax);
            if (v0 <= v1)
                ax_->set_view_interval(isX_, nlo, nhi, false);
            else
                ax_->set_view_interval(isX_, nhi, nlo, false);
        }
    }
    // The labels come after the locator because set_ticklabels checks their number against the
    // fixed positions just installed. The extra keywords are used only when labels are given.
    if (labels)
        set_ticklabels(*labels, minor, kwargs);
}

void Axis::set_ticklabels(const QStringList &labels, bool minor, const Record &kwargs)
{
    Locator *loc = minor ? minorLocator_.get() : majorLocator_.get();
    std::vector<double> at;   // fixed ticks are labelled by location, as matplotlib does
    // The positions are copied for a fixed locator only; with another locator the list stays empty
    // and the formatter gets the labels alone. An empty label list skips the count check, so it
    // can clear the labels of any number of ticks, while 3 labels for 4 ticks throw.
    if (loc->class_name() == QLatin1String("FixedLocator")) {
        const auto *fl = static_cast<const FixedLocator *>(loc);
        if (!labels.isEmpty() && int(fl->locs().size()) != labels.size())
            throw ValueError(QStringLiteral("The number of FixedLocator locations (%1), usually from a call to "
                                            "set_ticks, does not match the number of labels (%2).")
                                 .arg(fl->locs().size()).arg(labels.size()));
        at = fl->locs();
    }
    if (minor)
        set_minor_formatter(std::make_unique<FixedFormatter>(labels, std::move(at)));
    else
        set_major_formatter(std::make_unique<FixedFormatter>(labels, std::move(at)));
    // The text properties go onto the ticks themselves, not into the keyword record. Ticks added
    // later still receive the font, colour, rotation and alignment, because ensure_ticks copies
    // them from the first tick of the pool.
    if (!kwargs.empty()) {
        for (Tick *t : minor ? get_minor_ticks() : get_major_ticks()) {
            t->label1->set(kwargs);
            t->label2->set(kwargs);
        }
    }
}

// Turns category names into positions. The first call installs the category tickers; later calls
// only extend the map, which the locator and formatter hold through the same shared pointer.
std::vector<double> Axis::convert_categories(const QStringList &values)
{
    if (!categories_) {
        register_category_tickers();
        categories_ = std::make_shared<CategoryMap>();
        set_major_locator(std::make_unique<StrCategoryLocator>(categories_));
        set_major_formatter(std::make_unique<StrCategoryFormatter>(categories_));
        // set_major_locator has just cleared the flag. It is set again because this locator came
        // with the data and was not chosen by the user.
        defaultMajorLocator_ = true;
    }
    const std::vector<double> pos = categories_->update(values);
    // New categories may add tick positions, so earlier ones cannot be relied on.
    invalidate();
    return pos;
}

void Axis::minorticks_on()
{
    // Only the minor locator changes: the major locator and both formatters the
    // user set stay (resetting the scale's defaults here dropped them).
    const std::string n = scale_->name();
    if (n == "log") {
        const LogScale &ls = static_cast<const LogScale &>(*scale_);
        set_minor_locator(std::make_unique<LogLocator>(ls.base(), ls.subs().empty() ? Value() : Value(NumArray(ls.subs()))));
    } else if (n == "symlog") {
        set_minor_locator(std::make_unique<SymmetricalLogLocator>(scale_->info()));
    } else {
        set_minor_locator(std::make_unique<AutoMinorLocator>());
    }
}

void Axis::minorticks_off()
{
    set_minor_locator(std::make_unique<NullLocator>());
}

// Grows a pool to at least n ticks and never shrinks it; callers take as many as they need. The
// first tick is the model for the others, so styling applied directly to it spreads to new ones.
void Axis::ensure_ticks(std::vector<std::unique_ptr<Tick>> &ticks, size_t n, bool major)
{
    if (ticks.empty()) {
        auto t = std::make_unique<Tick>(ax_, isX_, major);
        t->apply_params(major ? majorKw_ : minorKw_);
        ticks.push_back(std::move(t));
    }
    while (ticks.size() < n) {
        auto t = std::make_unique<Tick>(ax_, isX_, major);
        t->apply_params(major ? majorKw_ : minorKw_);
        // The order matters: the record is applied first and the model's looks second, so the
        // model wins where both speak. What the copy leaves out, such as the labels' zorder, still
        // comes from the record.
        t->copy_props_from(*ticks.front());
        ticks.push_back(std::move(t));
    }
}

// Frees the ticks, so pointers handed out earlier by get_major_ticks or get_minor_ticks become
// invalid. The next request builds new ticks from the configuration and the records.
void Axis::reset_ticks()
{
    majorTicks_.clear();
    minorTicks_.clear();
}

// Ticks keep the transforms they were given earlier, so both pools, including ticks not shown now,
// have to fetch them again when the axes' transforms change.
void Axis::update_tick_transforms()
{
    for (auto *ticks : {&majorTicks_, &minorTicks_})
        for (const std::unique_ptr<Tick> &t : *ticks) t->update_transforms();
}

// Without a count the locator decides how many ticks come back. The pointers are borrowed and last
// until reset_ticks; growing the pool does not move the ticks, since it stores pointers to them.
std::vector<Tick *> Axis::get_major_ticks(std::optional<size_t> n)
{
    const size_t count = n ? *n : get_majorticklocs().size();
    // At least one tick is made even when none is asked for, so the pool has its model. The
    // returned list still has exactly the requested length and can be empty.
    ensure_ticks(majorTicks_, std::max<size_t>(count, 1), true);
    std::vector<Tick *> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(majorTicks_[i].get());
    return out;
}

std::vector<Tick *> Axis::get_minor_ticks(std::optional<size_t> n)
{
    const size_t count = n ? *n : get_minorticklocs().size();
    ensure_ticks(minorTicks_, std::max<size_t>(count, 1), false);
    std::vector<Tick *> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(minorTicks_[i].get());
    return out;
}

// Brings ticks, labels and offset text up to date and returns the ticks to draw. The view is
// settled first because the locators work from it.
std::vector<Tick *> Axis::update_ticks()
{
    ax_->unstale_viewLim();
    // The cap of the last pass is lifted, so an axis that has grown can get its full number of
    // ticks back.
    tickSpaceCap_ = 0;
    const std::vector<Tick *> out = separate_labels(place_ticks());
    // Offset text of the major formatter.
    offsetText_->set_text(majorFormatter_->get_offset());
    return out;
}

// Fills the pooled ticks with positions and strings and returns those inside the view, majors
// first. separate_labels calls it again after changing the cap, so earlier results then show the
// new contents too, as they point to the same ticks.
std::vector<Tick *> Axis::place_ticks()
{
    const std::vector<double> majorLocs = get_majorticklocs();
    const QStringList majorLabels = majorFormatter_->format_ticks(majorLocs);
    std::vector<Tick *> major = get_major_ticks(majorLocs.size());
    for (size_t i = 0; i < major.size(); ++i) {
        major[i]->set_loc(majorLocs[i]);
        // A formatter that returns too few strings leaves the remaining ticks without text, as
        // value() yields an empty string past the end.
        major[i]->set_label(majorLabels.value(int(i)));
    }
    const std::vector<double> minorLocs = get_minorticklocs();
    const QStringList minorLabels = minorFormatter_->format_ticks(minorLocs);
    std::vector<Tick *> minor = get_minor_ticks(minorLocs.size());
    for (size_t i = 0; i < minor.size(); ++i) {
        minor[i]->set_loc(minorLocs[i]);
        minor[i]->set_label(minorLabels.value(int(i)));
    }
    auto [v0, v1] = get_view_interval();
    if (v0 > v1)
        std::swap(v0, v1);
    double a = scale_->forward(v0), b = scale_->forward(v1);
    if (a > b)
        std::swap(a, b);
    // Locators may return positions beyond the view, and these are dropped here. The small slack
    // keeps a tick that rounding put just past a limit: in a linear view of 0 to 1, a tick at
    // 1.00000000005 still counts as inside.
    const double rtol = (b - a) * 1e-10;
    std::vector<Tick *> out;
    for (Tick *t : major) {
        const double lt = scale_->forward(t->loc);
        if (a - rtol <= lt && lt <= b + rtol)
            out.push_back(t);
    }
    for (Tick *t : minor) {
        const double lt = scale_->forward(t->loc);
        if (a - rtol <= lt && lt <= b + rtol)
            out.push_back(t);
    }
    return out;
}

namespace {

// One drawn tick label and where it sits along its axis (display pixels).
struct PlacedLabel {
    // Both pointers are borrowed from the axis' tick pool; the box is a measurement taken when the
    // list was built.
    Tick *tick;
    Text *text;
    Bbox box;
    double centre;
};

// The labels of one side (1 or 2) that show, in the order they sit along the axis.
std::vector<PlacedLabel> placedLabels(const std::vector<Tick *> &ticks, bool isX, bool major, int side, double dpi)
{
    std::vector<PlacedLabel> out;
    for (Tick *t : ticks) {
        if (t->is_major() != major)
            continue;
        Text *text = side == 1 ? t->label1.get() : t->label2.get();
        // Labels with no text are left out, so a label blanked by the thinning neither blocks
        // others nor is measured again.
        if (!text->get_visible() || text->get_text().isEmpty())
            continue;
        const Bbox b = text->window_extent(dpi);
        // A position the scale cannot show can give a box that is not finite. A NaN centre would
        // also break the ordering that std::sort requires.
        if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1))
            continue;
        out.push_back({t, text, b, isX ? (b.xmin() + b.xmax()) / 2 : (b.ymin() + b.ymax()) / 2});
    }
    // Sorting by pixels, not by value, keeps neighbours next to each other on inverted axes too.
    // runTogether and anyRunTogether depend on this order.
    std::sort(out.begin(), out.end(), [](const PlacedLabel &l, const PlacedLabel &r) { return l.centre < r.centre; });
    return out;
}

// Whether two labels run together along the axis, with a gap of a quarter of the
// font size between them required. Labels turned by other than a right angle are
// measured across their slant: their boxes overlap long before the text does.
bool runTogether(const PlacedLabel &a, const PlacedLabel &b, bool isX, double dpi)
{
    // The larger font sets the gap. A 10 point font at 100 dpi is about 13.9 pixels high, which
    // asks for about 3.5 pixels between labels.
    const double em = std::max(a.text->get_fontsize(), b.text->get_fontsize()) * dpi / 72.0;
    const double gap = 0.25 * em;
    const double turn = std::fmod(std::fabs(a.text->get_rotation()), 180.0);
    // For slanted text the distance between centres is projected across the text and compared with
    // 1.2 font heights plus the gap, 1.45 in all. With a font of 10 pixels turned by 45 degrees on
    // an x axis, centres less than 14.5 / 0.707, about 20.5 pixels, apart run together. The angle
    // of the first label is used for both.
    if (std::fabs(std::remainder(turn, 90.0)) > 1e-6) {
        const double rad = turn * M_PI / 180.0;
        const double across = isX ? std::fabs(std::sin(rad)) : std::fabs(std::cos(rad));
        return std::fabs(b.centre - a.centre) * across < 1.2 * em + gap;
    }
    // Here a has to come before b along the axis. With a ending at 50 and a gap of 3.5, a label
    // starting at 53 is too close and one starting at 54 is not.
    return isX ? b.box.xmin() < a.box.xmax() + gap : b.box.ymin() < a.box.ymax() + gap;
}

bool anyRunTogether(const std::vector<PlacedLabel> &labels, bool isX, double dpi)
{
    // Only neighbours are compared, so the list has to be in axis order. A list of one label or
    // none has no clash.
    for (size_t i = 1; i < labels.size(); ++i)
        if (runTogether(labels[i - 1], labels[i], isX, dpi))
            return true;
    return false;
}

} // namespace

std::vector<Tick *> Axis::separate_labels(std::vector<Tick *> shown)
{
    // A hidden axis, or one with no figure to give a dpi, keeps its ticks unthinned.
    if (!figure_ || !visible_)
        return shown;
    const double dpi = figure_->get_dpi();
    const Bbox ab = ax_->bbox();
    const double length = std::fabs(isX_ ? ab.width() : ab.height());
    // Written as a negation so that a NaN length is caught along with zero.
    if (!(length > 0))
        return shown;
    // The two sides are tested apart, because labels at opposite edges of the axes cannot touch.
    // Minor labels are not considered until the end.
    auto crowded = [&](const std::vector<Tick *> &shown) {
        return anyRunTogether(placedLabels(shown, isX_, true, 1, dpi), isX_, dpi)
               || anyRunTogether(placedLabels(shown, isX_, true, 2, dpi), isX_, dpi);
    };
    // First, as matplotlib's locators do for the axis length, ask for fewer ticks: as
    // many as labels of the widest width fit, then fewer still while they touch.
    // Locators that do not ask for the tick space (fixed ticks) are left as they are.
    for (int round = 0; round < 12 && crowded(shown); ++round) {
        double widest = 0.0, em = 0.0;
        for (int side : {1, 2})
            for (const PlacedLabel &l : placedLabels(shown, isX_, true, side, dpi)) {
                widest = std::max(widest, isX_ ? l.box.width() : l.box.height());
                em = std::max(em, l.text->get_fontsize() * dpi / 72.0);
            }
        // This already includes the cap of the previous round, so taking at most space - 1 makes
        // each round ask for fewer ticks than the last.
        const int space = get_tick_space();
        // For an axis of 300 pixels, a widest label of 40 and a font of 14 pixels, 300 / 43.5
        // gives 6 labels. If the space was 9, the cap becomes 6, and the next round asks for 5 at
        // most. The tiny addend prevents a division by zero.
        int fit = int(std::floor(length / (widest + 0.25 * em + 1e-9)));
        fit = std::max(1, std::min(fit, space - 1));
        if (space <= 1)
            break;
        const std::vector<double> before = get_majorticklocs();
        const int previous = tickSpaceCap_;
        tickSpaceCap_ = fit;
        // The same positions under a smaller cap end the search. The old cap is put back so that
        // later calls for the positions agree with the ticks on show.
        if (get_majorticklocs() == before) {
            tickSpaceCap_ = previous;
            break;
        }
        std::vector<Tick *> fewer = place_ticks();
        // A locator that would leave one label or none (a log axis over few decades)
        // keeps its ticks; their labels are thinned below.
        if (placedLabels(fewer, isX_, true, 1, dpi).size() < 2 && placedLabels(fewer, isX_, true, 2, dpi).size() < 2) {
            // Putting the cap back is not enough: the trial has already written its positions into
            // the shared ticks, so they have to be placed again.
            tickSpaceCap_ = previous;
            shown = place_ticks();
            break;
        }
        shown = std::move(fewer);
    }
    // What still runs together is thinned: every k-th label stays, counted from the
    // one at zero when it shows, the ticks all stay.
    for (int side : {1, 2}) {
        std::vector<PlacedLabel> labels = placedLabels(shown, isX_, true, side, dpi);
        if (!anyRunTogether(labels, isX_, dpi))
            continue;
        // Starts from the first label unless one sits exactly at zero, which then is sure to keep
        // its text.
        size_t anchor = 0;
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i].tick->loc == 0.0)
                anchor = i;
        const size_t n = labels.size();
        // Every k below this bound leaves kept labels closer than the gap plus the
        // narrowest label, so they run together: the search starts there and walks the
        // kept labels only (trying every k over all labels took the square of the labels,
        // minutes for the ten thousands of a category axis).
        double narrowest = kInf, em = kInf;
        bool upright = true;
        for (const PlacedLabel &l : labels) {
            narrowest = std::min(narrowest, isX_ ? l.box.width() : l.box.height());
            em = std::min(em, l.text->get_fontsize() * dpi / 72.0);
            // The box of a slanted label is wider than the room it needs, so one such label is
            // enough to leave the box size out of the bound below and count only the gap.
            upright = upright && std::fabs(std::remainder(std::fmod(std::fabs(l.text->get_rotation()), 180.0), 90.0)) <= 1e-6;
        }
        const double least = 0.25 * em + (upright ? std::max(0.0, narrowest) : 0.0);
        const double spread = labels.back().centre - labels.front().centre;
        size_t first = 2;
        // With 1000 labels over 500 pixels, a narrowest label of 20 and a gap of 3.5, the least
        // spacing is 23.5 and the bound is 1000 / (500 / 23.5 + 2), about 42.96. The search then
        // starts at 42 instead of 2. Values that are zero or not finite leave it at 2.
        if (least > 0 && std::isfinite(least) && std::isfinite(spread)) {
            const double bound = double(n) / (spread / least + 2.0);
            if (bound > 3.0 && bound < double(n)) first = size_t(std::ceil(bound)) - 1;
        }
        for (size_t k = first; k <= n; ++k) {
            bool together = false;
            // Kept labels are those whose index differs from the anchor by a multiple of k, and
            // the loop starts at the second of them. With 10 labels, anchor 4 and k 3, it compares
            // 1 with 4 and 4 with 7. At k equal to n there is no second one, so the search always
            // ends with at least the anchor kept.
            for (size_t i = anchor % k + k; i < n && !together; i += k)
                together = runTogether(labels[i - k], labels[i], isX_, dpi);
            if (!together) {
                // Adding n * k keeps the unsigned subtraction from wrapping when i is below the
                // anchor. With the numbers above, index 0 gives 26 % 3 = 2 and is blanked, while
                // index 1 gives 27 % 3 = 0 and stays. The text is cleared and the visibility left
                // alone, because the next place_ticks rewrites the text but would not show a
                // hidden label again.
                for (size_t i = 0; i < n; ++i)
                    if ((i + n * k - anchor) % k != 0)
                        labels[i].text->set_text(QString());
                break;
            }
        }
    }
    // Minor labels (a log axis over few decades) give way to the major ones and to each other.
    for (int side : {1, 2}) {
        // Starts from the major labels that survived the thinning. Each minor label that fits
        // joins them, so of two clashing minor labels the one at the lower pixel position stays.
        std::vector<PlacedLabel> kept = placedLabels(shown, isX_, true, side, dpi);
        for (const PlacedLabel &m : placedLabels(shown, isX_, false, side, dpi)) {
            bool clash = false;
            // The pair is passed in axis order, as runTogether needs. All kept labels are checked
            // because the list is no longer sorted once minor ones are appended.
            for (const PlacedLabel &k : kept)
                if (k.centre <= m.centre ? runTogether(k, m, isX_, dpi) : runTogether(m, k, isX_, dpi)) {
                    clash = true;
                    break;
                }
            if (clash)
                m.text->set_text(QString());
            else
                kept.push_back(m);
        }
    }
    return shown;
}

std::vector<Text *> Axis::get_ticklabels(bool minor, const QString &which)
{
    // A given which takes precedence over the minor flag. A word other than the three handled
    // below yields an empty list.
    const QString w = which.isEmpty() ? (minor ? QStringLiteral("minor") : QStringLiteral("major")) : which;
    // Texts and positions are written only during an update, so without this call the labels could
    // still hold the strings of an earlier view.
    update_ticks();
    std::vector<Text *> l1, l2;
    auto collect = [&](const std::vector<Tick *> &ticks) {
        for (Tick *t : ticks) {
            if (t->label1->get_visible())
                l1.push_back(t->label1.get());
            if (t->label2->get_visible())
                l2.push_back(t->label2.get());
        }
    };
    if (w == QLatin1String("major") || w == QLatin1String("both"))
        collect(get_major_ticks());
    if (w == QLatin1String("minor") || w == QLatin1String("both"))
        collect(get_minor_ticks());
    // All labels of the first side come before those of the second, so with both sides visible an
    // index into the result does not match the tick index.
    l1.insert(l1.end(), l2.begin(), l2.end());
    return l1;
}

// Each tick gives two entries, side 1 then side 2, visible or not, so tick i owns entries 2i and
// 2i + 1.
std::vector<Line2D *> Axis::get_majorticklines()
{
    std::vector<Line2D *> out;
    for (Tick *t : get_major_ticks()) {
        out.push_back(t->tick1line.get());
        out.push_back(t->tick2line.get());
    }
    return out;
}

std::vector<Line2D *> Axis::get_minorticklines()
{
    std::vector<Line2D *> out;
    for (Tick *t : get_minor_ticks()) {
        out.push_back(t->tick1line.get());
        out.push_back(t->tick2line.get());
    }
    return out;
}

// Covers the major ticks only, and includes lines that are switched off.
std::vector<Line2D *> Axis::get_gridlines()
{
    std::vector<Line2D *> out;
    for (Tick *t : get_major_ticks())
        out.push_back(t->gridline.get());
    return out;
}

std::vector<QString> Axis::get_ticks_direction(bool minor)
{
    std::vector<QString> out;
    for (Tick *t : minor ? get_minor_ticks() : get_major_ticks())
        out.push_back(t->tickdir());
    return out;
}

// Judges by the first major tick alone and creates it if needed. Marks and labels on one side only
// give that side's name; marks on both sides with labels on side 1 give "default". Any other mix,
// such as no marks at all, is "unknown".
QString Axis::get_ticks_position()
{
    ensure_ticks(majorTicks_, 1, true);
    const Tick *t = majorTicks_.front().get();
    const bool t1 = t->tick1line->get_visible(), t2 = t->tick2line->get_visible();
    const bool l1 = t->label1->get_visible(), l2 = t->label2->get_visible();
    const QString s1 = isX_ ? QStringLiteral("bottom") : QStringLiteral("left");
    const QString s2 = isX_ ? QStringLiteral("top") : QStringLiteral("right");
    if (t1 && !t2 && l1 && !l2)
        return s1;
    if (t2 && !t1 && l2 && !l1)
        return s2;
    if (t1 && t2 && l1 && !l2)
        return QStringLiteral("default");
    return QStringLiteral("unknown");
}

// "both" and "none" name the marks only, so the labels keep their present visibility, while the
// other choices set marks and labels. The change goes to major and minor ticks alike, and an
// invalid position throws before anything is set.
void Axis::set_ticks_position(const QString &pos)
{
    Record kw;
    if (isX_) {
        if (pos == QLatin1String("top"))
            kw = {{"top", true}, {"labeltop", true}, {"bottom", false}, {"labelbottom", false}};
        else if (pos == QLatin1String("bottom"))
            kw = {{"top", false}, {"labeltop", false}, {"bottom", true}, {"labelbottom", true}};
        else if (pos == QLatin1String("both"))
            kw = {{"top", true}, {"bottom", true}};
        else if (pos == QLatin1String("none"))
            kw = {{"top", false}, {"bottom", false}};
        else if (pos == QLatin1String("default"))
            kw = {{"top", true}, {"labeltop", false}, {"bottom", true}, {"labelbottom", true}};
        else
            throw ValueError(QStringLiteral("'%1' is not a valid value for position; supported values are 'top', 'bottom', 'both', 'default', 'none'").arg(pos));
    } else {
        if (pos == QLatin1String("right"))
            kw = {{"right", true}, {"labelright", true}, {"left", false}, {"labelleft", false}};
        else if (pos == QLatin1String("left"))
            kw = {{"right", false}, {"labelright", false}, {"left", true}, {"labelleft", true}};
        else if (pos == QLatin1String("both"))
            kw = {{"right", true}, {"left", true}};
        else if (pos == QLatin1String("none"))
            kw = {{"right", false}, {"left", false}};
        else if (pos == QLatin1String("default"))
            kw = {{"right", true}, {"labelright", false}, {"left", true}, {"labelleft", true}};
        else
            throw ValueError(QStringLiteral("'%1' is not a valid value for position; supported values are 'left', 'right', 'both', 'default', 'none'").arg(pos));
    }
    set_tick_params(QStringLiteral("both"), kw);
    stale();
}

void Axis::set_label_position(const QString &pos)
{
    if (isX_) {
        if (pos != QLatin1String("top") && pos != QLatin1String("bottom"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for position; supported values are 'top', 'bottom'").arg(pos));
        // A label above the axes stands on its baseline (matplotlib's), so its box
        // reaches down by the descent; "bottom" set it higher by that much and gave the
        // layout a larger top margin than matplotlib's.
        label_->set_va(pos == QLatin1String("top") ? QStringLiteral("baseline") : QStringLiteral("top"));
    } else {
        if (pos != QLatin1String("left") && pos != QLatin1String("right"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for position; supported values are 'left', 'right'").arg(pos));
        // The label is turned to read upwards, so the bottom edge of its text faces the axes when
        // it stands on the left and the top edge when it stands on the right. Aligning on that
        // edge makes the text grow away from the axes.
        label_->set_va(pos == QLatin1String("left") ? QStringLiteral("bottom") : QStringLiteral("top"));
    }
    // Only the side is stored here; the pixel position follows in update_label_position, which
    // also needs the boxes of the tick labels.
    labelPosition_ = pos;
    stale();
}

Record Axis::translate_tick_params(const Record &kw)
{
    static const QStringList allowed = {
        "size", "width", "color", "tickdir", "pad", "labelsize", "labelcolor", "zorder", "gridOn", "tick1On",
        "tick2On", "label1On", "label2On", "length", "direction", "left", "bottom", "right", "top", "labelleft",
        "labelbottom", "labelright", "labeltop", "labelrotation", "labelfontfamily", "colors", "rotation"};
    Record out;
    // Side names are reduced to side 1 (left or bottom) and side 2 (right or top), so a Tick need
    // not know which axis they were meant for. Keys starting with "grid_" pass unchecked here and
    // are tested in Tick::apply_params against the line's own properties.
    for (const auto &e : kw) {
        const QString &k = e.first;
        if (!allowed.contains(k) && !k.startsWith(QLatin1String("grid_")))
            throw ValueError(QStringLiteral("keyword %1 is not recognized; valid keywords are %2")
                                 .arg(k, allowed.join(QStringLiteral(", "))));
        if (k == QLatin1String("length"))
            out.insert(QStringLiteral("size"), e.second);
        else if (k == QLatin1String("direction"))
            out.insert(QStringLiteral("tickdir"), e.second);
        else if (k == QLatin1String("rotation"))
            out.insert(QStringLiteral("labelrotation"), e.second);
        else if (k == QLatin1String("left") || k == QLatin1String("bottom"))
            out.insert(QStringLiteral("tick1On"), e.second);
        else if (k == QLatin1String("right") || k == QLatin1String("top"))
            out.insert(QStringLiteral("tick2On"), e.second);
        else if (k == QLatin1String("labelleft") || k == QLatin1String("labelbottom"))
            out.insert(QStringLiteral("label1On"), e.second);
        else if (k == QLatin1String("labelright") || k == QLatin1String("labeltop"))
            out.insert(QStringLiteral("label2On"), e.second);
        else if (k == QLatin1String("colors")) {
            // One value feeds two settings, the marks and their labels.
            out.insert(QStringLiteral("color"), e.second);
            out.insert(QStringLiteral("labelcolor"), e.second);
        } else
            out.insert(k, e.second);
    }
    return out;
}

void Axis::set_tick_params(const QString &which, const Record &kwargs, bool reset)
{
    if (which != QLatin1String("major") && which != QLatin1String("minor") && which != QLatin1String("both"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for which; supported values are 'major', 'minor', 'both'").arg(which));
    const Record kw = translate_tick_params(kwargs);
    // Validate values before anything changes (a bad colour or direction fails the call).
    if (kw.contains(QStringLiteral("color")))
        Artist::rgba(kw.value(QStringLiteral("color")));
    if (kw.contains(QStringLiteral("labelcolor")))
        Artist::rgba(kw.value(QStringLiteral("labelcolor")));
    // The direction is tested here as well as in the tick because the record is stored even when
    // no tick exists yet; a bad value would otherwise surface only when one is created.
    if (kw.contains(QStringLiteral("tickdir"))) {
        const QString d = kw.value(QStringLiteral("tickdir")).asString();
        if (d != QLatin1String("in") && d != QLatin1String("out") && d != QLatin1String("inout"))
            throw ValueError(QStringLiteral("'%1' is not a valid value for direction; supported values are 'in', 'out', 'inout'").arg(d));
    }
    const bool doMajor = which != QLatin1String("minor"), doMinor = which != QLatin1String("major");
    // A reset discards earlier settings of the chosen kind. Both pools are cleared even if only
    // one kind was named; the other is rebuilt from its unchanged record.
    if (reset) {
        if (doMajor) majorKw_ = kw;
        if (doMinor) minorKw_ = kw;
        reset_ticks();
    } else {
        // The record serves ticks made later and the loop serves those that exist. Leaving out
        // either would give ticks of one axis different looks.
        if (doMajor) {
            majorKw_.update(kw);
            for (auto &t : majorTicks_)
                t->apply_params(kw);
        }
        if (doMinor) {
            minorKw_.update(kw);
            for (auto &t : minorTicks_)
                t->apply_params(kw);
        }
        // The offset text belongs to the major labels, so it shows while either side of them is
        // on, read from the major record whichever kind was changed. With nothing recorded, side 1
        // counts as on and side 2 as off.
        if (kw.contains(QStringLiteral("label1On")) || kw.contains(QStringLiteral("label2On")))
            offsetText_->set_visible(majorKw_.value(QStringLiteral("label1On"), true).truthy()
                                     || majorKw_.value(QStringLiteral("label2On"), false).truthy());
        if (kw.contains(QStringLiteral("labelcolor")))
            offsetText_->set_color(kw.value(QStringLiteral("labelcolor")));
    }
    stale();
}

void Axis::grid(std::optional<bool> visible, const QString &which, const Record &kwargs)
{
    Record gridkw;
    // The prefix marks these as settings of the grid line: "color" becomes "grid_color", which
    // Tick::apply_params turns back into "color". Without it the marks would be coloured instead.
    for (const auto &e : kwargs)
        gridkw.insert(QStringLiteral("grid_") + e.first, e.second);
    // An explicit choice wins. Otherwise passing any style switches the grid on, and a bare call
    // flips the state in the major record, where nothing recorded counts as off. The major record
    // decides even when the call is for minor lines.
    bool v;
    if (visible)
        v = *visible;
    else
        v = !kwargs.empty() ? true : !(majorKw_.value(QStringLiteral("gridOn"), false).truthy());
    if (which != QLatin1String("major") && which != QLatin1String("minor") && which != QLatin1String("both"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for which; supported values are 'major', 'minor', 'both'").arg(which));
    if (which == QLatin1String("minor") || which == QLatin1String("both")) {
        gridkw.insert(QStringLiteral("gridOn"), v);
        set_tick_params(QStringLiteral("minor"), Record(), false);
        minorKw_.update(gridkw);
        for (auto &t : minorTicks_)
            t->apply_params(gridkw);
    }
    if (which == QLatin1String("major") || which == QLatin1String("both")) {
        gridkw.insert(QStringLiteral("gridOn"), v);
        majorKw_.update(gridkw);
        for (auto &t : majorTicks_)
            t->apply_params(gridkw);
    }
    stale();
}

void Axis::set_label_text(const QString &text, const Record &fontdict, const Record &kwargs)
{
    label_->set_text(text);
    if (!fontdict.empty())
        label_->set(fontdict);
    // Applied after fontdict, so a keyword given in both places takes its value from here.
    label_->set(kwargs);
    stale();
}

// Fixes the label in axes fractions on both coordinates: (0.5, -0.1) is centred, a tenth of the
// axes height below the bottom edge. The flag is needed because update_label_position writes
// pixels, which would be read as fractions after this change of transform.
void Axis::set_label_coords(double x, double y)
{
    labelCoordsSet_ = true;
    label_->set_transform(ax_->transAxes());
    label_->set_position({x, y});
    stale();
}

// Refills both lists with the boxes of the labels that have text, one list for each side. It runs
// a full update first, so labels blanked by the thinning no longer push the axis label outwards.
void Axis::tick_label_boxes(Renderer *r, std::vector<Bbox> &b1, std::vector<Bbox> &b2)
{
    b1.clear();
    b2.clear();
    // The renderer's dpi comes first, since output may be drawn at another resolution than the
    // figure's; 100 is the last resort.
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    for (Tick *t : update_ticks()) {
        if (t->label1->get_visible() && !t->label1->get_text().isEmpty())
            b1.push_back(t->label1->window_extent(dpi));
        if (t->label2->get_visible() && !t->label2->get_text().isEmpty())
            b2.push_back(t->label2->window_extent(dpi));
    }
}

void Axis::update_label_position(Renderer *r)
{
    if (labelCoordsSet_)
        return;
    std::vector<Bbox> b1, b2;
    tick_label_boxes(r, b1, b2);
    // Aligned labels (Figure::align_xlabels): the tick labels of every axes in the
    // group push the label out.
    std::vector<Bbox> own1 = b1, own2 = b2;
    // The axis' own boxes were set aside above because only the label is aligned across the group;
    // the offset text stays next to its own tick labels. Each other member has to update its ticks
    // to be measured.
    if (figure_) {
        for (Axes *other : figure_->label_align_group(ax_, isX_)) {
            if (other == ax_)
                continue;
            std::vector<Bbox> o1, o2;
            (isX_ ? other->xaxis : other->yaxis)->tick_label_boxes(r, o1, o2);
            b1.insert(b1.end(), o1.begin(), o1.end());
            b2.insert(b2.end(), o2.begin(), o2.end());
        }
    }
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    const Bbox ab = ax_->bbox();
    if (isX_) {
        // Only the coordinate across the axis is recomputed. The one along it is a fraction and is
        // written back unchanged.
        const double x = label_->get_position().x;
        if (labelPosition_ == QLatin1String("bottom")) {
            Bbox u = Bbox::united(b1);
            // The spine joins the boxes so that the label also clears the axis line when tick
            // labels are missing or lie inside. If the union is null, the edge of the axes is
            // used. With a lowest edge at 30 pixels, a labelpad of 4 and 144 dpi, the label goes
            // to 30 - 8 = 22.
            u = Bbox::united(u, ax_->spines.bottom->get_window_extent());
            const double bottom = u.is_null() ? ab.ymin() : u.ymin();
            label_->set_position({x, bottom - labelpad * dpi / 72.0});
        } else {
            Bbox u = Bbox::united(b2);
            u = Bbox::united(u, ax_->spines.top->get_window_extent());
            const double top = u.is_null() ? ab.ymax() : u.ymax();
            label_->set_position({x, top + labelpad * dpi / 72.0});
        }
    } else {
        const double y = label_->get_position().y;
        if (labelPosition_ == QLatin1String("left")) {
            Bbox u = Bbox::united(b1);
            u = Bbox::united(u, ax_->spines.left->get_window_extent());
            const double left = u.is_null() ? ab.xmin() : u.xmin();
            label_->set_position({left - labelpad * dpi / 72.0, y});
        } else {
            Bbox u = Bbox::united(b2);
            u = Bbox::united(u, ax_->spines.right->get_window_extent());
            const double right = u.is_null() ? ab.xmax() : u.xmax();
            label_->set_position({right + labelpad * dpi / 72.0, y});
        }
    }
    update_offset_text_position(r, own1, own2);
}

void Axis::update_offset_text_position(Renderer *r, const std::vector<Bbox> &b1, const std::vector<Bbox> &b2)
{
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    const Bbox ab = ax_->bbox();
    // A fixed 3 points between the tick labels and the offset text, which is 6 pixels at 144 dpi.
    const double pad = 3.0 * dpi / 72.0;
    if (isX_) {
        const double x = offsetText_->get_position().x;
        if (labelPosition_ == QLatin1String("bottom")) {
            const Bbox u = Bbox::united(b1);
            const double bottom = u.is_null() ? ab.ymin() : u.ymin();
            // The alignment follows the side, so the text extends away from the tick labels and
            // not back over them.
            offsetText_->set_va(QStringLiteral("top"));
            offsetText_->set_position({x, bottom - pad});
        } else {
            const Bbox u = Bbox::united(b2);
            const double top = u.is_null() ? ab.ymax() : u.ymax();
            offsetText_->set_va(QStringLiteral("bottom"));
            offsetText_->set_position({x, top + pad});
        }
    } else {
        const double x = offsetText_->get_position().x;
        // On a y axis the offset text stands above the top edge of the axes, so the tick label
        // boxes play no part.
        offsetText_->set_position({x, ab.ymax() + pad});
    }
}

void Axis::draw(Renderer &r)
{
    if (!visible_)
        return;
    const std::vector<Tick *> ticks = update_ticks();
    for (Tick *t : ticks) {
        // The grid line comes first, so the marks and labels of the same tick are painted over it.
        // Visibility is left to each part's own draw.
        t->gridline->draw(r);
        t->tick1line->draw(r);
        t->tick2line->draw(r);
        t->label1->draw(r);
        t->label2->draw(r);
    }
    // The label can be placed only once the tick labels are final, and has to be placed before it
    // is drawn. The ticks are updated again on the way, with the same result for an unchanged
    // view.
    update_label_position(&r);
    label_->draw(r);
    offsetText_->draw(r);
}

// Gives the area taken by tick labels, axis label and offset text, for layout. Tick marks and grid
// lines are not counted, and a hidden axis takes no room.
Bbox Axis::get_tightbbox(Renderer *r)
{
    if (!visible_)
        return Bbox::null();
    const double dpi = r ? r->dpi() : (figure_ ? figure_->get_dpi() : 100.0);
    std::vector<Bbox> b1, b2;
    tick_label_boxes(r, b1, b2);
    // This has to run before the two texts are measured below, or their boxes would come from an
    // earlier layout.
    update_label_position(r);
    std::vector<Bbox> all = b1;
    all.insert(all.end(), b2.begin(), b2.end());
    if (label_->get_visible() && !label_->get_text().isEmpty())
        all.push_back(label_->window_extent(dpi));
    if (offsetText_->get_visible() && !offsetText_->get_text().isEmpty())
        all.push_back(offsetText_->window_extent(dpi));
    std::vector<Bbox> keep;
    // Boxes without area, or with infinite or NaN sizes, are dropped because a single one could
    // stretch or spoil the whole union.
    for (const Bbox &b : all)
        if (b.width() > 0 && b.height() > 0 && std::isfinite(b.width()) && std::isfinite(b.height()))
            keep.push_back(b);
    all = keep;
    Bbox u = Bbox::united(all);
    return u;
}

} // namespace velmora::plot
