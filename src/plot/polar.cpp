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

constexpr double kRadToDeg = 180.0 / M_PI;
constexpr double kDegToRad = M_PI / 180.0;

bool isFullCircleDeg(double a, double b)
{
    return std::fabs(std::fabs(b - a) - 360.0) < 1e-12;
}

// Adds the vertices (control points included) of the Bezier arc matplotlib's
// Path.arc builds on the unit circle from theta1 to theta2 degrees, scaled by
// half and centred on (0.5, 0.5).
void addArcExtents(double theta1, double theta2, Bbox &box)
{
    double eta1 = theta1, eta2 = theta2 - 360 * std::floor((theta2 - theta1) / 360);
    if (theta2 != theta1 && eta2 <= eta1)
        eta2 += 360;
    eta1 *= kDegToRad;
    eta2 *= kDegToRad;
    const int n = int(std::pow(2.0, std::ceil((eta2 - eta1) / (M_PI / 2))));
    const double deta = (eta2 - eta1) / n, t = std::tan(0.5 * deta);
    const double alpha = std::sin(deta) * (std::sqrt(4.0 + 3.0 * t * t) - 1) / 3.0;
    auto add = [&](double x, double y) {
        x = x * 0.5 + 0.5;
        y = y * 0.5 + 0.5;
        box = Bbox{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    };
    for (int i = 0; i <= n; ++i) {
        const double s = i == n ? eta2 : eta1 + i * deta;
        const double c = std::cos(s), sn = std::sin(s);
        add(c, sn);
        if (i < n)
            add(c - alpha * sn, sn + alpha * c);   // leaving this point
        if (i > 0)
            add(c + alpha * sn, sn - alpha * c);   // arriving at it
    }
}

// The square box around the pie slice from angle a0 to a1 (degrees, after the
// theta direction and offset) of the circle of radius 0.5 around (0.5, 0.5).
Bbox wedgeBox(double a0, double a1)
{
    if (a0 > a1)
        std::swap(a0, a1);
    if (isFullCircleDeg(a0, a1))
        return Bbox{0, 0, 1, 1};
    Bbox box{0.5, 0.5, 0.5, 0.5};   // the tip of the slice
    addArcExtents(a0, a1, box);
    const double w = box.width(), h = box.height();
    const double dh = std::max(w - h, 0.0) / 2, dw = std::max(h - w, 0.0) / 2;
    return Bbox{box.x0 - dw, box.y0 - dh, box.x1 + dw, box.y1 + dh};
}

// (theta, r) to axes fraction, through the current limits, direction and offset:
// onto the circle of radius 0.5 around (0.5, 0.5), then from the sector's box to
// the axes box. r below the minimum has no position.
class PolarToAxes : public Transform {
public:
    explicit PolarToAxes(const PolarAxes *ax, std::function<Bbox()> view) : ax_(ax), view_(std::move(view)) {}
    Point transform(Point p) const override
    {
        const Bbox v = view_();
        return map(p, v, ax_->axes_lim());
    }
    void transform_many(double *xs, double *ys, size_t n) const override
    {
        const Bbox v = view_(), lim = ax_->axes_lim();
        for (size_t i = 0; i < n; ++i) {
            const Point q = map({xs[i], ys[i]}, v, lim);
            xs[i] = q.x;
            ys[i] = q.y;
        }
    }
    TransformPtr inverted() const override;

private:
    Point map(Point p, const Bbox &v, const Bbox &lim) const
    {
        const double s = ax_->radial_fraction(p.y, v.y0, v.y1);
        if (!(s >= 0))
            return {kNaN, kNaN};
        const double a = p.x * ax_->get_theta_direction() + ax_->get_theta_offset();
        const double ux = 0.5 + 0.5 * s * std::cos(a), uy = 0.5 + 0.5 * s * std::sin(a);
        return {(ux - lim.x0) / lim.width(), (uy - lim.y0) / lim.height()};
    }
    const PolarAxes *ax_;
    std::function<Bbox()> view_;
};

class AxesToPolar : public Transform {
public:
    AxesToPolar(const PolarAxes *ax, std::function<Bbox()> view) : ax_(ax), view_(std::move(view)) {}
    Point transform(Point p) const override
    {
        const Bbox v = view_(), lim = ax_->axes_lim();
        const double ux = lim.x0 + p.x * lim.width(), uy = lim.y0 + p.y * lim.height();
        const double dx = 2 * (ux - 0.5), dy = 2 * (uy - 0.5);
        const double s = std::hypot(dx, dy);
        double t = (std::atan2(dy, dx) - ax_->get_theta_offset()) / ax_->get_theta_direction();
        t = std::fmod(t, 2 * M_PI);
        if (t < 0)
            t += 2 * M_PI;
        return {t, ax_->radius_at_fraction(s, v.y0, v.y1)};
    }
    TransformPtr inverted() const override { return std::make_shared<PolarToAxes>(ax_, view_); }

private:
    const PolarAxes *ax_;
    std::function<Bbox()> view_;
};

TransformPtr PolarToAxes::inverted() const
{
    return std::make_shared<AxesToPolar>(ax_, view_);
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

QString PolarAxes::format_coord(double theta, double r) const
{
    // How far the angle and the radius move within one pixel of the point.
    const Point at = transData()->transform(Point{theta, r});
    const TransformPtr back = transData()->inverted();
    double dt = 0.0, dr = 0.0;
    for (double i : {-1.0, 0.0, 1.0})
        for (double j : {-1.0, 0.0, 1.0}) {
            const Point p = back->transform(Point{at.x + i, at.y + j});
            const double turn = p.x - theta + M_PI;
            dt = std::max(dt, std::abs(turn - 2 * M_PI * std::floor(turn / (2 * M_PI)) - M_PI));
            dr = std::max(dr, std::abs(p.y - r));
        }
    if (theta < 0) theta += 2 * M_PI;
    // Decimals after the point for the angle (no exponent for an angle), significant
    // digits for the radius, as matplotlib's format_data_short counts them.
    auto fixed = [](double value, double delta) {
        const int prec = delta > 0 && std::isfinite(delta) ? std::max(0, -int(std::floor(std::log10(delta)))) : 0;
        return python_percent(QStringLiteral("%.%1f").arg(prec), value);
    };
    auto significant = [](double value, double delta) {
        return python_percent(QStringLiteral("%#.%1g").arg(g_sig_digits(value, delta)), value);
    };
    const double half = theta / M_PI, dhalf = dt / M_PI;
    return QStringLiteral("\u03b8=%1\u03c0 (%2\u00b0), r=%3")
        .arg(fixed(half, dhalf), fixed(half * 180, dhalf * 180), significant(r, dr));
}

void PolarAxes::initPolar()
{
    transData_ = compose(std::make_shared<PolarToAxes>(this, [this]() { return viewLim_; }), transAxes_);
    set_xlim(0.0, 2 * M_PI);
    set_autoscalex_on(false);
    for (Spine *s : spines.all())
        s->set_visible(false);
    xaxis->set_visible(false);
    yaxis->set_visible(false);
    // The radial axis's sticky edge at 0, as matplotlib's: data from 0 up are
    // autoscaled from 0, the margin stopping there (the margin took the limit below
    // 0, a ring of negative radii round the centre labelled "0").
    yaxis->sticky_y() = {0.0};
    grid(rc().flag(QStringLiteral("polaraxes.grid")));
    for (double d : thetaTicks_)
        thetaLabels_ << degreeLabel(d);
}

void PolarAxes::clear()
{
    Axes::clear();
    offset_ = 0;
    direction_ = 1;
    rlabelPos_ = 22.5;
    thetaTicks_ = {0, 45, 90, 135, 180, 225, 270, 315};
    thetaTicksSet_ = false;
    thetaLabels_.clear();
    initPolar();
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

void PolarAxes::set_thetamin(double degrees)
{
    set_xlim(degrees * kDegToRad, std::nullopt);
}

void PolarAxes::set_thetamax(double degrees)
{
    set_xlim(std::nullopt, degrees * kDegToRad);
}

double PolarAxes::get_thetamin()
{
    const auto [x0, x1] = get_xlim();
    return std::min(x0, x1) * kRadToDeg;
}

double PolarAxes::get_thetamax()
{
    const auto [x0, x1] = get_xlim();
    return std::max(x0, x1) * kRadToDeg;
}

std::pair<double, double> PolarAxes::set_thetalim(std::optional<double> minRadians, std::optional<double> maxRadians)
{
    const auto before = get_xlim();
    const auto [lo, hi] = std::pair{minRadians.value_or(before.first), maxRadians.value_or(before.second)};
    // Checked before the limits change, so a refused range leaves nothing behind.
    if (std::fabs(hi - lo) > 2 * M_PI)
        throw ValueError(QStringLiteral("The angle range must be less than a full circle"));
    const auto [n0, n1] = set_xlim(lo, hi);
    return {n0 * kRadToDeg, n1 * kRadToDeg};
}

std::pair<double, double> PolarAxes::set_thetalim(const Record &kwargs)
{
    std::optional<double> lo, hi;
    for (const auto &[key, v] : kwargs) {
        if (key != QLatin1String("thetamin") && key != QLatin1String("thetamax"))
            throw TypeError(QStringLiteral("set_thetalim() got an unexpected keyword argument '%1'").arg(key));
        const double deg = v.asDouble(kNaN);
        if (!std::isfinite(deg))
            throw ValueError(QStringLiteral("%1 must be a finite number of degrees").arg(key));
        (key == QLatin1String("thetamin") ? lo : hi) = deg * kDegToRad;
    }
    return set_thetalim(lo, hi);
}

bool PolarAxes::is_full_circle()
{
    const auto [x0, x1] = get_xlim();
    return isFullCircleDeg(x0 * kRadToDeg, x1 * kRadToDeg);
}

Bbox PolarAxes::axes_lim() const
{
    return wedgeBox((viewLim_.x0 * direction_ + offset_) * kRadToDeg, (viewLim_.x1 * direction_ + offset_) * kRadToDeg);
}

TransformPtr PolarAxes::get_xaxis_transform(const QString &which) const
{
    if (which != QLatin1String("grid"))
        return Axes::get_xaxis_transform(which);
    return compose(dynamic_affine([this]() { return Affine2D(1, 0, 0, viewLim_.height(), 0, viewLim_.y0); }), transData_);
}

TransformPtr PolarAxes::get_yaxis_transform(const QString &which) const
{
    if (which != QLatin1String("grid"))
        return Axes::get_yaxis_transform(which);
    return compose(dynamic_affine([this]() { return Affine2D(viewLim_.width(), 0, 0, 1, viewLim_.x0, 0); }), transData_);
}

// The radial scale maps the radii before they are spread between the limits, as
// matplotlib's polar transform applies the axis's scale first (a log radial axis
// was drawn linear, its decade circles bunched at the rim).
double PolarAxes::radial_fraction(double r, double r0, double r1) const
{
    const Scale &sc = yaxis->scale();
    const double f0 = sc.forward(r0);
    return (sc.forward(r) - f0) / (sc.forward(r1) - f0);
}

double PolarAxes::radius_at_fraction(double s, double r0, double r1) const
{
    const Scale &sc = yaxis->scale();
    const double f0 = sc.forward(r0);
    return sc.inverse(f0 + s * (sc.forward(r1) - f0));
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
    thetaTicksSet_ = true;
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
    // A full circle has no label at the centre: ticks above the radial minimum only.
    const bool full = is_full_circle();
    for (double v : locs)
        if ((full ? v > lo + eps : v >= lo - eps) && v <= hi + eps)
            in.push_back(v);
    if (labels)
        *labels = yaxis->get_major_formatter()->format_ticks(in);
    return in;
}

std::vector<double> PolarAxes::theta_ticks(QStringList *labels)
{
    // Ticks fixed on the theta axis (set_xticks, in radians; the axes dialog's fixed
    // ticks) are the theta grid, as in matplotlib, labelled by set_xticklabels or in
    // whole degrees on a full circle (they were ignored: the grid stayed every 45
    // degrees).
    std::vector<double> fixedDeg;
    QStringList fixedLabels;
    const bool fixed = !thetaTicksSet_ && xaxis->get_major_locator() &&
                       xaxis->get_major_locator()->class_name() == QLatin1String("FixedLocator");
    if (fixed) {
        const std::vector<double> rad = xaxis->get_major_locator()->tick_values(viewLim_.x0, viewLim_.x1);
        const bool given = xaxis->get_major_formatter() &&
                           xaxis->get_major_formatter()->class_name() == QLatin1String("FixedFormatter");
        const QStringList texts = given ? xaxis->get_major_formatter()->format_ticks(rad) : QStringList();
        const double span = std::fabs(viewLim_.x1 - viewLim_.x0) * kRadToDeg;
        const int digits = span > 0 ? std::max(-int(std::log10(span) - 1.5), 0) : 0;
        for (size_t i = 0; i < rad.size(); ++i) {
            fixedDeg.push_back(rad[i] * kRadToDeg);
            fixedLabels << (given ? texts.value(int(i)) : QString::number(fixedDeg.back(), 'f', digits) + QChar(0x00B0));
        }
    }
    if (is_full_circle()) {
        if (labels)
            *labels = fixed ? fixedLabels : thetaLabels_;
        return fixed ? fixedDeg : thetaTicks_;
    }
    const double lo = get_thetamin(), hi = get_thetamax();
    std::vector<double> locs;
    QStringList given;
    if (fixed) {
        locs = fixedDeg;
        given = fixedLabels;
    } else if (thetaTicksSet_) {
        locs = thetaTicks_;
        given = thetaLabels_;
    } else {
        // Degree steps: 15, 30, 45, 90 rather than 20, 25, 50.
        const int nbins = std::clamp(xaxis->get_tick_space(), 1, 9);
        MaxNLocator loc({{QStringLiteral("nbins"), nbins}, {QStringLiteral("steps"), List{1, 1.5, 3, 4.5, 9, 10}}});
        locs = loc.tick_values(lo, hi);
    }
    const double eps = std::max(std::fabs(lo), std::fabs(hi)) * 1e-10;
    std::vector<double> in;
    QStringList texts;
    const int digits = std::max(-int(std::log10(hi - lo) - 1.5), 0);
    for (size_t i = 0; i < locs.size(); ++i) {
        if (locs[i] < lo - eps || locs[i] > hi + eps)
            continue;
        in.push_back(locs[i]);
        texts << (thetaTicksSet_ || fixed ? given.value(int(i)) : QString::number(locs[i], 'f', digits) + QChar(0x00B0));
    }
    if (labels)
        *labels = texts;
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

// Distance in points from a tick's base to its label: the pad plus the part of the
// tick outside the axes.
double tickPad(const RcParams &rc, const QString &prefix)
{
    const double size = rc.number(prefix + QStringLiteral(".major.size"));
    const QString dir = rc.get(prefix + QStringLiteral(".direction")).toString();
    const double out = dir == QLatin1String("out") ? size : dir == QLatin1String("inout") ? size / 2 : 0.0;
    return rc.number(prefix + QStringLiteral(".major.pad")) + out;
}

// Alignment of the radial labels of a sector from the direction of the radial line
// they follow (angle: that line's display angle in [0, 360) less 90 degrees),
// labels on the clockwise side of the line when start is true, else on the other.
std::pair<QString, QString> radialAnchor(double angle, bool start)
{
    static const char *const ha[] = {"center", "left", "left", "left", "center", "right", "right", "right", "center"};
    static const char *const va[] = {"top", "top", "center", "bottom", "bottom", "bottom", "center", "top", "top"};
    static const double bounds[] = {-68.5, -23.5, 22.5, 67.5, 112.5, 157.5, 202.5, 247.5};
    int i = 0;
    while (i < 8 && angle >= bounds[i])
        ++i;
    if (start)
        return {QLatin1String(ha[i]), QLatin1String(va[i])};
    // The other side: mirrored through the line.
    static const char *const ha2[] = {"center", "right", "right", "right", "center", "left", "left", "left", "center"};
    static const char *const va2[] = {"bottom", "bottom", "center", "top", "top", "top", "center", "bottom", "bottom"};
    return {QLatin1String(ha2[i]), QLatin1String(va2[i])};
}
} // namespace

void PolarAxes::prepare_frame()
{
    unstale_viewLim();
    // The radial axis starts at 0 unless the data go below it (or the scale is
    // logarithmic, where 0 has no place: the autoscaled limits stay).
    // (Data from 0 are autoscaled from 0 already: the radial axis's sticky edge.)
    if (get_autoscaley_on() && yaxis->get_scale_name() != QLatin1String("log")) {
        const auto yl = get_ylim();
        if (yl.first > 0 && yl.second > yl.first)
            set_ylim(0.0, yl.second, false, std::nullopt);
    }
    const Bbox pos = get_position(true);
    const Bbox fb = get_figure()->bbox();
    const double side = std::min(pos.width() * fb.width(), pos.height() * fb.height());
    const double nw = side / fb.width(), nh = side / fb.height();
    set_position(Bbox::from_bounds(pos.x0 + (pos.width() - nw) / 2, pos.y0 + (pos.height() - nh) / 2, nw, nh),
                 QStringLiteral("active"));
}

std::vector<PolarAxes::FrameText> PolarAxes::frame_texts(double dpi)
{
    std::vector<FrameText> out;
    const Bbox b = bbox();
    const Bbox lim = axes_lim();
    const double cx = b.x0 + (0.5 - lim.x0) / lim.width() * b.width();
    const double cy = b.y0 + (0.5 - lim.y0) / lim.height() * b.height();
    const double R = 0.5 / lim.width() * b.width();
    const double aStart = (get_xlim().first * direction_ + offset_) * kRadToDeg;
    QStringList rlabels, tlabels;
    std::vector<double> rt = r_ticks(&rlabels);
    std::vector<double> tt = theta_ticks(&tlabels);
    const auto [r0, r1] = get_ylim();
    const double px = dpi / 72.0;
    // Labels turned off on their axis (tick_params labelbottom / labelleft) are not drawn.
    auto shown = [](Axis &axis) {
        const std::vector<Tick *> t = axis.get_major_ticks(1);
        return t.empty() || !t.front()->label1 || t.front()->label1->get_visible();
    };
    if (!shown(*xaxis))
        tt.clear();
    if (!shown(*yaxis))
        rt.clear();
    // Theta labels centred beyond the circle or the sector's arc, the tick's pad
    // plus 7 points out.
    const double tpad = (tickPad(rc(), QStringLiteral("xtick")) + 7) * px;
    for (size_t i = 0; i < tt.size(); ++i) {
        const double a = tt[i] * kDegToRad * direction_ + offset_;
        out.push_back({tlabels.value(int(i)), {cx + (R + tpad) * std::cos(a), cy + (R + tpad) * std::sin(a)},
                       QStringLiteral("center"), QStringLiteral("center"), false});
    }
    if (is_full_circle()) {
        // Each radial label starts where its circle meets the radial line at
        // rlabel_position: left and bottom aligned at that point whatever the
        // angle, with no pad (the labels lie inside the circle).
        const double la = rlabelPos_ * kDegToRad * direction_ + offset_;
        for (size_t i = 0; i < rt.size(); ++i) {
            const double rr = R * radial_fraction(rt[i], r0, r1);
            out.push_back({rlabels.value(int(i)), {cx + rr * std::cos(la), cy + rr * std::sin(la)},
                           QStringLiteral("left"), QStringLiteral("bottom"), true});
        }
    } else {
        // Radial labels along the radial line at the lower limit, moved off the
        // sector by the tick's pad and anchored by that line's direction.
        const double rpad = tickPad(rc(), QStringLiteral("ytick")) * px;
        const double la = aStart * kDegToRad;
        const double sa = la + (direction_ > 0 ? -M_PI / 2 : M_PI / 2);
        const auto [ha, va] = radialAnchor(
            std::fmod(std::fmod(get_thetamin() * direction_ + offset_ * kRadToDeg, 360.0) + 360.0, 360.0) - 90,
            direction_ > 0);
        for (size_t i = 0; i < rt.size(); ++i) {
            const double rr = R * radial_fraction(rt[i], r0, r1);
            out.push_back({rlabels.value(int(i)),
                           {cx + rr * std::cos(la) + rpad * std::cos(sa), cy + rr * std::sin(la) + rpad * std::sin(sa)},
                           ha, va, true});
        }
    }
    return out;
}

std::unique_ptr<Text> PolarAxes::make_frame_text(const FrameText &f) const
{
    auto t = std::make_unique<Text>(f.at.x, f.at.y, f.text, &rc());
    t->set_figure(get_figure());
    t->set_transform(identity_transform());
    // In the font and colour of the axis's tick labels, as matplotlib's polar tick
    // labels are those labels: what tick_params or the axes dialog sets on them shows
    // (the rc size and colour were used whatever was set).
    const std::vector<Tick *> ticks = (f.radial ? yaxis : xaxis)->get_major_ticks(1);
    if (!ticks.empty() && ticks.front()->label1) {
        const Text &like = *ticks.front()->label1;
        t->set_fontproperties(like.get_fontproperties());
        t->set_color(like.get_color_value());
    } else {
        t->set_property(QStringLiteral("fontsize"),
                        rc().font_size(f.radial ? QStringLiteral("ytick.labelsize") : QStringLiteral("xtick.labelsize")));
    }
    t->set_ha(f.ha);
    t->set_va(f.va);
    return t;
}

void PolarAxes::place_axis_labels(const std::vector<Bbox> &theta, const std::vector<Bbox> &radial, double dpi)
{
    // Where matplotlib puts them on polar axes (the axes box stands in for the
    // bottom and left spines they lack): the theta axis label below the box and the
    // theta labels, the radial one left of the box and the radial labels; on the
    // other side (label position "top" or "right") beyond the box.
    const Bbox b = bbox();
    for (bool isX : {true, false}) {
        Axis &axis = isX ? *xaxis : *yaxis;
        Text *t = axis.get_label();
        if (!t || axis.label_coords_set())
            continue;
        const bool near = axis.get_label_position() == QLatin1String(isX ? "bottom" : "left");
        Bbox u = b;
        if (near)
            for (const Bbox &tb : isX ? theta : radial)
                if (!tb.is_null())
                    u = Bbox::united(u, tb);
        const double pad = axis.labelpad * dpi / 72.0;
        const Point at = t->get_position();
        if (isX)
            t->set_position({at.x, near ? u.y0 - pad : u.y1 + pad});
        else
            t->set_position({near ? u.x0 - pad : u.x1 + pad, at.y});
    }
}

void PolarAxes::draw(Renderer &r)
{
    if (!get_visible())
        return;
    prepare_frame();
    drawnTextBoxes_.clear();
    radialLabels_.clear();
    const Bbox b = bbox();
    // The sector's box fills the axes box: centre and radius of the circle in pixels.
    const Bbox lim = axes_lim();
    const double cx = b.x0 + (0.5 - lim.x0) / lim.width() * b.width();
    const double cy = b.y0 + (0.5 - lim.y0) / lim.height() * b.height();
    const double R = 0.5 / lim.width() * b.width();
    const bool full = is_full_circle();
    const auto [x0, x1] = get_xlim();
    // Display angles (degrees, counter-clockwise from east) of the limits.
    const double aStart = (x0 * direction_ + offset_) * kRadToDeg, aEnd = (x1 * direction_ + offset_) * kRadToDeg;
    const double a0 = std::min(aStart, aEnd), a1 = std::max(aStart, aEnd);
    GraphicsContext base;
    base.snap = false;
    const QPointF qc = r.to_qt(cx, cy);
    auto rect = [&](double rad) { return QRectF(qc.x() - rad, qc.y() - rad, 2 * rad, 2 * rad); };
    // The area of the axes: the disc, or the pie slice of the sector.
    auto area = [&](double rad) {
        QPainterPath p;
        if (full) {
            p.addEllipse(qc, rad, rad);
        } else {
            p.moveTo(qc);
            p.arcTo(rect(rad), a0, a1 - a0);
            p.closeSubpath();
        }
        return p;
    };
    // A grid circle, or its arc within the sector.
    auto ring = [&](double rad) {
        QPainterPath p;
        if (full) {
            p.addEllipse(qc, rad, rad);
        } else {
            p.arcMoveTo(rect(rad), a0);
            p.arcTo(rect(rad), a0, a1 - a0);
        }
        return p;
    };
    auto spoke = [&](Renderer &rr, double angleDeg, const GraphicsContext &g) {
        const double a = angleDeg * kDegToRad;
        const double xs[2] = {cx, cx + R * std::cos(a)}, ys[2] = {cy, cy + R * std::sin(a)};
        rr.draw_polyline(xs, ys, 2, g);
    };
    // Background.
    if (get_frame_on()) {
        GraphicsContext g = base;
        g.linewidth = 0;
        const QColor fill = get_facecolor().toQColor();
        r.draw_path(area(R), g, &fill);
    }
    // What is plotted stays inside the disc or the sector, as matplotlib clips it to
    // the axes patch (on a full circle it was cut only to the square box, so a line
    // past the radial limit showed in its corners).
    clipOutline_ = area(R);
    std::vector<Artist *> children = plotted_children(this);
    std::stable_sort(children.begin(), children.end(), [](Artist *a, Artist *c) { return a->get_zorder() < c->get_zorder(); });
    const double axisZ = get_axisbelow().isBool() ? (get_axisbelow().toBool() ? 0.5 : 2.5) : 1.5;
    size_t k = 0;
    for (; k < children.size() && children[k]->get_zorder() < axisZ; ++k)
        children[k]->draw(r);
    QStringList rlabels, tlabels;
    std::vector<Bbox> thetaBoxes;
    const std::vector<double> rt = r_ticks(&rlabels);
    const std::vector<double> tt = theta_ticks(&tlabels);
    const auto [r0, r1] = get_ylim();
    if (axison()) {
        // Grid: circles (arcs on a sector) at the radial ticks, drawn as the radial
        // axis's grid lines are set, and spokes at the theta ticks as the theta
        // axis's are, as matplotlib's two grids (the rc grid style was used for both
        // and the radial grid's switch for both, so a grid colour, width or style set
        // on the axes, or the theta grid turned off alone, did not show).
        auto gridStyle = [&](Axis &axis, GraphicsContext &g) {
            const std::vector<Line2D *> gl = axis.get_gridlines();
            if (gl.empty() || !gl[0]->get_visible())
                return false;
            const Line2D *l = gl[0];
            g = base;
            g.color = rgba(l->get_color(), l->get_alpha()).toQColor();
            g.linewidth = l->get_linewidth();
            DashSpec ds = parse_linestyle(l->get_linestyle_value(), rc());
            scale_dashes(ds, g.linewidth, rc());
            g.dashes = ds.pattern;
            g.dash_offset = ds.offset;
            return g.linewidth > 0 && !ds.none;
        };
        GraphicsContext g;
        if (gridStyle(*yaxis, g))
            for (double t : rt) {
                const double rad = R * radial_fraction(t, r0, r1);
                if (rad > 0)
                    r.draw_path(ring(rad), g, nullptr);
            }
        if (gridStyle(*xaxis, g))
            for (double deg : tt)
                spoke(r, deg * direction_ + offset_ * kRadToDeg, g);
        for (const FrameText &f : frame_texts(r.dpi())) {
            const std::unique_ptr<Text> t = make_frame_text(f);
            t->draw(r);
            drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
            if (f.radial)
                radialLabels_.push_back({f.text, f.at, f.ha, f.va, drawnTextBoxes_.back()});
            else
                thetaBoxes.push_back(drawnTextBoxes_.back());
        }
        // The axis labels (they were not drawn at all).
        std::vector<Bbox> radialBoxes;
        for (const RadialLabel &l : radialLabels_)
            radialBoxes.push_back(l.extent);
        place_axis_labels(thetaBoxes, radialBoxes, r.dpi());
        for (Axis *axis : {xaxis.get(), yaxis.get()}) {
            Text *t = axis->get_label();
            if (t && t->get_visible() && !t->get_text().isEmpty()) {
                t->draw(r);
                drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
            }
        }
    }
    for (; k < children.size(); ++k)
        children[k]->draw(r);
    clipOutline_ = QPainterPath();
    if (axison() && get_frame_on()) {
        // The frame: the circle, or the sector's arc and its two radial lines.
        GraphicsContext g = base;
        g.color = rgba(rc().get(QStringLiteral("axes.edgecolor"))).toQColor();
        g.linewidth = rc().number(QStringLiteral("axes.linewidth"));
        r.draw_path(ring(R), g, nullptr);
        if (!full) {
            spoke(r, aStart, g);
            spoke(r, aEnd, g);
        }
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
        if (!t->get_text().isEmpty())
            drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
        t->set_position(keep);
    }
    if (Legend *lg = get_legend())
        lg->draw(r);
}

Bbox PolarAxes::frame_tightbbox(double dpi, bool forLayout)
{
    if (!get_visible())
        return Bbox::null();
    // Measured afresh at the current size, as drawing lays them out: the boxes of the
    // last drawing were those of the size before a layout changed it, and tight
    // layout left the theta labels and axis labels out (cut off at the figure's edge).
    prepare_frame();
    const Bbox b = bbox();
    std::vector<Bbox> bb{b};
    if (axison()) {
        std::vector<Bbox> theta, radial;
        for (const FrameText &f : frame_texts(dpi))
            (f.radial ? radial : theta).push_back(make_frame_text(f)->window_extent(dpi));
        bb.insert(bb.end(), theta.begin(), theta.end());
        bb.insert(bb.end(), radial.begin(), radial.end());
        place_axis_labels(theta, radial, dpi);
        for (Axis *axis : {xaxis.get(), yaxis.get()}) {
            Text *t = axis->get_label();
            if (!t || !t->get_visible() || t->get_text().isEmpty())
                continue;
            Bbox e = t->window_extent(dpi);
            // Layout counts the label only across its axis.
            if (forLayout && axis == xaxis.get() && e.width() > 0)
                e = Bbox{(e.x0 + e.x1) / 2 - 0.5, e.y0, (e.x0 + e.x1) / 2 + 0.5, e.y1};
            else if (forLayout && axis == yaxis.get() && e.height() > 0)
                e = Bbox{e.x0, (e.y0 + e.y1) / 2 - 0.5, e.x1, (e.y0 + e.y1) / 2 + 0.5};
            bb.push_back(e);
        }
    }
    // Titles above the theta labels, as drawn.
    double top = b.y1;
    for (const Bbox &tb : bb)
        if (!tb.is_null())
            top = std::max(top, tb.y1);
    for (Text *t : {title_text(QStringLiteral("center")), title_text(QStringLiteral("left")), title_text(QStringLiteral("right"))}) {
        if (!t || !t->get_visible() || t->get_text().isEmpty())
            continue;
        Bbox e = t->window_extent(dpi);
        if (top > b.y1 && !e.is_null())
            e = Bbox{e.x0, e.y0 + top - b.y1, e.x1, e.y1 + top - b.y1};
        bb.push_back(e);
    }
    std::vector<Bbox> valid;
    for (const Bbox &e : bb)
        if (!e.is_null())
            valid.push_back(e);
    return Bbox::united(valid);
}

Bbox PolarAxes::get_tightbbox(Renderer *r)
{
    return frame_tightbbox(r ? r->dpi() : get_figure()->get_dpi(), false);
}

Bbox PolarAxes::get_tightbbox_for_layout(Renderer *r)
{
    return frame_tightbbox(r ? r->dpi() : get_figure()->get_dpi(), true);
}

} // namespace velmora::plot
