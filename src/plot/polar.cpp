#include "plot/polar.h"

#include "core/errors.h"
#include "plot/figure.h"
#include "plot/legend.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/ticker.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace velmora::plot {

namespace {

// (theta, r) to axes fraction, through the current radial limits, direction
// and offset; r below the minimum has no position.
class PolarToAxes : public Transform {
public:
    explicit PolarToAxes(const PolarAxes *ax, std::function<std::pair<double, double>()> rlim)
        : ax_(ax), rlim_(std::move(rlim))
    {
    }
    Point transform(Point p) const override
    {
        const auto [r0, r1] = rlim_();
        const double s = (p.y - r0) / (r1 - r0);
        if (!(s >= 0))
            return {kNaN, kNaN};
        const double a = p.x * ax_->get_theta_direction() + ax_->get_theta_offset();
        return {0.5 + 0.5 * s * std::cos(a), 0.5 + 0.5 * s * std::sin(a)};
    }
    TransformPtr inverted() const override;

private:
    const PolarAxes *ax_;
    std::function<std::pair<double, double>()> rlim_;
};

class AxesToPolar : public Transform {
public:
    AxesToPolar(const PolarAxes *ax, std::function<std::pair<double, double>()> rlim) : ax_(ax), rlim_(std::move(rlim)) {}
    Point transform(Point p) const override
    {
        const auto [r0, r1] = rlim_();
        const double dx = 2 * (p.x - 0.5), dy = 2 * (p.y - 0.5);
        const double s = std::hypot(dx, dy);
        double t = (std::atan2(dy, dx) - ax_->get_theta_offset()) / ax_->get_theta_direction();
        t = std::fmod(t, 2 * M_PI);
        if (t < 0)
            t += 2 * M_PI;
        return {t, r0 + s * (r1 - r0)};
    }
    TransformPtr inverted() const override { return std::make_shared<PolarToAxes>(ax_, rlim_); }

private:
    const PolarAxes *ax_;
    std::function<std::pair<double, double>()> rlim_;
};

TransformPtr PolarToAxes::inverted() const
{
    return std::make_shared<AxesToPolar>(ax_, rlim_);
}

QString degreeLabel(double deg)
{
    const double r = std::round(deg);
    const QString num = std::fabs(deg - r) < 1e-9 ? QString::number(qint64(r)) : QString::number(deg, 'g', 6);
    return num + QChar(0x00B0);
}

} // namespace

PolarAxes::PolarAxes(Figure *fig, const Bbox &position, const Record &kwargs) : Axes(fig, position, kwargs)
{
    initPolar();
}

PolarAxes::PolarAxes(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs)
    : Axes(fig, std::move(spec), kwargs)
{
    initPolar();
}

bool PolarAxes::isinstance(const QString &name) const
{
    return name == QLatin1String("PolarAxes") || Axes::isinstance(name);
}

void PolarAxes::initPolar()
{
    transData_ = compose(std::make_shared<PolarToAxes>(this, [this]() {
                             return std::make_pair(viewLim_.y0, viewLim_.y1);
                         }),
                         transAxes_);
    set_xlim(0.0, 2 * M_PI);
    set_autoscalex_on(false);
    for (Spine *s : spines.all())
        s->set_visible(false);
    xaxis->set_visible(false);
    yaxis->set_visible(false);
    grid(rc().flag(QStringLiteral("polaraxes.grid")));
    for (double d : thetaTicks_)
        thetaLabels_ << degreeLabel(d);
}

void PolarAxes::set_theta_offset(double radians)
{
    offset_ = radians;
    stale();
}

void PolarAxes::set_theta_zero_location(const QString &loc, double offsetDeg)
{
    static const std::pair<const char *, double> locs[] = {{"N", 90}, {"NW", 135}, {"W", 180}, {"SW", 225},
                                                          {"S", 270}, {"SE", 315}, {"E", 0},   {"NE", 45}};
    for (const auto &l : locs)
        if (loc == QLatin1String(l.first)) {
            set_theta_offset((l.second + offsetDeg) * M_PI / 180);
            return;
        }
    throw ValueError(QStringLiteral("'%1' is not a valid value for loc; supported values are 'N', 'NW', 'W', 'SW', 'S', "
                                    "'SE', 'E', 'NE'").arg(loc));
}

void PolarAxes::set_theta_direction(const Value &d)
{
    if (d.isText()) {
        const QString s = d.toString().toLower();
        if (s == QLatin1String("clockwise"))
            direction_ = -1;
        else if (s == QLatin1String("counterclockwise") || s == QLatin1String("anticlockwise"))
            direction_ = 1;
        else
            throw ValueError(QStringLiteral("'%1' is not a valid value for direction; supported values are 'clockwise', "
                                            "'counterclockwise', 'anticlockwise'").arg(d.toString()));
    } else {
        const double v = d.asDouble(kNaN);
        if (v != 1 && v != -1)
            throw ValueError(QStringLiteral("direction must be 1 or -1"));
        direction_ = int(v);
    }
    stale();
}

std::pair<double, double> PolarAxes::set_rlim(std::optional<double> bottom, std::optional<double> top)
{
    return set_ylim(bottom, top);
}

void PolarAxes::set_rticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels)
{
    set_yticks(ticks, labels);
}

void PolarAxes::set_rgrids(const std::vector<double> &radii, const std::optional<QStringList> &labels,
                           std::optional<double> angle)
{
    set_yticks(radii, labels);
    if (angle)
        rlabelPos_ = *angle;
}

void PolarAxes::set_thetagrids(const std::vector<double> &anglesDeg, const std::optional<QStringList> &labels)
{
    if (labels && size_t(labels->size()) != anglesDeg.size())
        throw ValueError(QStringLiteral("The number of FixedLocator locations (%1), usually from a call to set_ticks, does "
                                        "not match the number of labels (%2).").arg(anglesDeg.size()).arg(labels->size()));
    thetaTicks_ = anglesDeg;
    thetaLabels_.clear();
    for (size_t i = 0; i < anglesDeg.size(); ++i)
        thetaLabels_ << (labels ? (*labels)[int(i)] : degreeLabel(anglesDeg[i]));
    stale();
}

std::vector<double> PolarAxes::r_ticks(QStringList *labels)
{
    const auto [r0, r1] = get_ylim();
    const double lo = std::min(r0, r1), hi = std::max(r0, r1);
    std::vector<double> locs = yaxis->get_major_locator()->tick_values(lo, hi), in;
    const double eps = (hi - lo) * 1e-10;
    // No label at the centre: ticks above the radial minimum only.
    for (double v : locs)
        if (v > lo + eps && v <= hi + eps)
            in.push_back(v);
    if (labels)
        *labels = yaxis->get_major_formatter()->format_ticks(in);
    return in;
}

Point PolarAxes::polar_to_display(double theta, double r)
{
    return transData()->transform(theta, r);
}

namespace {
// The artists plotted in an axes (its frame, axis objects, titles and legend left out).
std::vector<Artist *> plotted_children(Axes *ax)
{
    std::vector<Artist *> out;
    std::vector<Artist *> frame{ax->patch(), ax->xaxis.get(), ax->yaxis.get(), ax->get_legend(),
                                ax->title_text(QStringLiteral("center")), ax->title_text(QStringLiteral("left")),
                                ax->title_text(QStringLiteral("right"))};
    for (Spine *s : ax->spines.all())
        frame.push_back(s);
    for (Artist *a : ax->get_children())
        if (std::find(frame.begin(), frame.end(), a) == frame.end())
            out.push_back(a);
    return out;
}
} // namespace

void PolarAxes::draw(Renderer &r)
{
    if (!get_visible())
        return;
    unstale_viewLim();
    // The radial axis starts at 0 unless the data go below it.
    if (get_autoscaley_on()) {
        const auto yl = get_ylim();
        if (yl.first > 0 && yl.second > yl.first)
            set_ylim(0.0, yl.second, false, std::nullopt);
    }
    {
        const Bbox pos = get_position(true);
        const Bbox fb = get_figure()->bbox();
        const double side = std::min(pos.width() * fb.width(), pos.height() * fb.height());
        const double nw = side / fb.width(), nh = side / fb.height();
        set_position(Bbox::from_bounds(pos.x0 + (pos.width() - nw) / 2, pos.y0 + (pos.height() - nh) / 2, nw, nh),
                     QStringLiteral("active"));
    }
    drawnTextBoxes_.clear();
    const Bbox b = bbox();
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, R = b.width() / 2;
    GraphicsContext base;
    base.snap = false;
    auto circle = [&](double rad) {
        QPainterPath p;
        const QPointF c = r.to_qt(cx, cy);
        p.addEllipse(c, rad, rad);
        return p;
    };
    // Background.
    if (get_frame_on()) {
        GraphicsContext g = base;
        g.linewidth = 0;
        const QColor fill = get_facecolor().toQColor();
        r.draw_path(circle(R), g, &fill);
    }
    std::vector<Artist *> children = plotted_children(this);
    std::stable_sort(children.begin(), children.end(), [](Artist *a, Artist *c) { return a->get_zorder() < c->get_zorder(); });
    const double axisZ = get_axisbelow().isBool() ? (get_axisbelow().toBool() ? 0.5 : 2.5) : 1.5;
    size_t k = 0;
    for (; k < children.size() && children[k]->get_zorder() < axisZ; ++k)
        children[k]->draw(r);
    QStringList rlabels;
    const std::vector<double> rt = r_ticks(&rlabels);
    const auto [r0, r1] = get_ylim();
    if (axison()) {
        // Grid: circles at the radial ticks, spokes at the theta ticks.
        const std::vector<Line2D *> gl = yaxis->get_gridlines();
        const bool gridOn = !gl.empty() && gl[0]->get_visible();
        if (gridOn) {
            GraphicsContext g = base;
            g.color = rgba(rc().get(QStringLiteral("grid.color")), rc().number(QStringLiteral("grid.alpha"))).toQColor();
            g.linewidth = rc().number(QStringLiteral("grid.linewidth"));
            DashSpec ds = parse_linestyle(rc().get(QStringLiteral("grid.linestyle")), rc());
            scale_dashes(ds, g.linewidth, rc());
            g.dashes = ds.pattern;
            for (double t : rt)
                r.draw_path(circle(R * (t - r0) / (r1 - r0)), g, nullptr);
            for (double deg : thetaTicks_) {
                const double a = deg * M_PI / 180 * direction_ + offset_;
                const double xs[2] = {cx, cx + R * std::cos(a)}, ys[2] = {cy, cy + R * std::sin(a)};
                r.draw_polyline(xs, ys, 2, g);
            }
        }
        // Theta labels outside the circle, radial labels along rlabel_position.
        const double pad = r.points_to_pixels(rc().number(QStringLiteral("xtick.major.pad")));
        for (size_t i = 0; i < thetaTicks_.size(); ++i) {
            const double a = thetaTicks_[i] * M_PI / 180 * direction_ + offset_;
            const double ca = std::cos(a), sa = std::sin(a);
            Text t(cx + (R + pad) * ca, cy + (R + pad) * sa, i < size_t(thetaLabels_.size()) ? thetaLabels_[int(i)] : QString(),
                   &rc());
            t.set_figure(get_figure());
            t.set_transform(identity_transform());
            t.set_property(QStringLiteral("fontsize"), rc().font_size(QStringLiteral("xtick.labelsize")));
            t.set_ha(ca > 0.1 ? QStringLiteral("left") : ca < -0.1 ? QStringLiteral("right") : QStringLiteral("center"));
            t.set_va(sa > 0.1 ? QStringLiteral("bottom") : sa < -0.1 ? QStringLiteral("top") : QStringLiteral("center"));
            t.draw(r);
            drawnTextBoxes_.push_back(t.window_extent(r.dpi()));
        }
        const double la = rlabelPos_ * M_PI / 180 * direction_ + offset_;
        for (size_t i = 0; i < rt.size(); ++i) {
            const double rr = R * (rt[i] - r0) / (r1 - r0);
            Text t(cx + rr * std::cos(la), cy + rr * std::sin(la), rlabels.value(int(i)), &rc());
            t.set_figure(get_figure());
            t.set_transform(identity_transform());
            t.set_property(QStringLiteral("fontsize"), rc().font_size(QStringLiteral("ytick.labelsize")));
            t.set_ha(QStringLiteral("center"));
            t.set_va(QStringLiteral("center"));
            t.draw(r);
            drawnTextBoxes_.push_back(t.window_extent(r.dpi()));
        }
    }
    for (; k < children.size(); ++k)
        children[k]->draw(r);
    if (axison() && get_frame_on()) {
        GraphicsContext g = base;
        g.color = rgba(rc().get(QStringLiteral("axes.edgecolor"))).toQColor();
        g.linewidth = rc().number(QStringLiteral("axes.linewidth"));
        r.draw_path(circle(R), g, nullptr);
    }
    // Titles above the theta labels.
    double top = b.y1;
    for (const Bbox &tb : drawnTextBoxes_)
        if (!tb.is_null())
            top = std::max(top, tb.y1);
    for (Text *t : {title_text(QStringLiteral("center")), title_text(QStringLiteral("left")), title_text(QStringLiteral("right"))}) {
        if (!t)
            continue;
        const Point keep = t->get_position();
        if (top > b.y1)
            t->set_position({keep.x, keep.y + (top - b.y1) / b.height()});
        t->draw(r);
        drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
        t->set_position(keep);
    }
    if (Legend *lg = get_legend())
        lg->draw(r);
}

Bbox PolarAxes::get_tightbbox(Renderer *)
{
    std::vector<Bbox> bb{bbox()};
    for (const Bbox &b : drawnTextBoxes_)
        if (!b.is_null())
            bb.push_back(b);
    for (Text *t : {title_text(QStringLiteral("center"))})
        if (t && !t->get_text().isEmpty())
            bb.push_back(t->window_extent(get_figure()->get_dpi()));
    return Bbox::united(bb);
}

} // namespace velmora::plot
