// 3-D axes and their artists: the projection of mplot3d (world box, view and
// perspective matrices), panes, axis lines, grids, ticks and labels drawn at the
// box edges that face away from the viewer, and depth-sorted drawing.
#include "plot/axes3d.h"

#include "core/errors.h"
#include "core/extremes.h"
#include "plot/areafill.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/legend.h"
#include "plot/markers.h"
#include "plot/mathtext.h"
#include "plot/pathclip.h"
#include "plot/patches.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/ticker.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace velmora::plot {

namespace {

using V3 = std::array<double, 3>;

Mat4 mul(const Mat4 &a, const Mat4 &b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
            r[size_t(i * 4 + j)] = s;
        }
    return r;
}

Mat4 identity4()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

V3 cross(const V3 &a, const V3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

V3 normalized(const V3 &a)
{
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return {a[0] / n, a[1] / n, a[2] / n};
}

double normAngle(double a)
{
    a = std::fmod(a + 360.0, 360.0);
    if (a < 0)
        a += 360.0;
    return a > 180 ? a - 360 : a;
}

// The corners of a box, mplot3d's order.
std::array<V3, 8> unitCube(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return {V3{x0, y0, z0}, V3{x1, y0, z0}, V3{x1, y1, z0}, V3{x0, y1, z0},
            V3{x0, y0, z1}, V3{x1, y0, z1}, V3{x1, y1, z1}, V3{x0, y1, z1}};
}

constexpr int kPlanes[6][4] = {{0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
constexpr int kTickdirBase[3] = {1, 0, 0};
constexpr int kJuggled[3][3] = {{1, 0, 2}, {0, 1, 2}, {0, 2, 1}};

QString axisPrefix(int i)
{
    return i == 1 ? QStringLiteral("ytick") : QStringLiteral("xtick");
}

// Rotation about a unit vector (for the roll of the camera).
std::array<double, 9> rotationAbout(const V3 &v, double angle)
{
    const double s = std::sin(angle), c = std::cos(angle), t = 2 * std::sin(angle / 2) * std::sin(angle / 2);
    const double x = v[0], y = v[1], z = v[2];
    return {t * x * x + c, t * x * y - z * s, t * x * z + y * s, t * y * x + z * s, t * y * y + c,
            t * y * z - x * s, t * z * x - y * s, t * z * y + x * s, t * z * z + c};
}

// A grid argument read against Z's rows x cols as NumPy broadcasts it: of Z's shape,
// one row (the same down every row) or one column (the same along every row), not
// one value for the whole grid.
class GridArg
{
public:
    GridArg(const std::vector<std::vector<double>> &g, size_t rows, size_t cols, const char *what) : g_(g)
    {
        const size_t width = g.empty() ? 0 : g[0].size();
        for (const auto &r : g)
            if (r.size() != width)
                throw ValueError(QStringLiteral("Argument %1 must be 2-dimensional.").arg(QLatin1String(what)));
        oneRow_ = g.size() != rows;
        oneCol_ = width != cols;
        // A single value is not spread over a grid.
        if ((oneRow_ && g.size() != 1) || (oneCol_ && width != 1) || (oneRow_ && oneCol_))
            throw ValueError(QStringLiteral("shape mismatch: X, Y and Z must have the same shape"));
    }
    double operator()(size_t i, size_t j) const { return g_[oneRow_ ? 0 : i][oneCol_ ? 0 : j]; }
    const std::vector<std::vector<double>> &rows() const { return g_; }

private:
    const std::vector<std::vector<double>> &g_;
    bool oneRow_ = false, oneCol_ = false;
};

// Z's rows and columns (every row as long as the first).
std::pair<size_t, size_t> gridShape(const std::vector<std::vector<double>> &z)
{
    const size_t cols = z.empty() ? 0 : z[0].size();
    for (const auto &r : z)
        if (r.size() != cols)
            throw ValueError(QStringLiteral("Argument Z must be 2-dimensional."));
    return {z.size(), cols};
}

} // namespace

// ---------------------------------------------------------------------------
// Axes3D

Record Axes3D::strip3d(const Record &kwargs, Record &own)
{
    static const QStringList keys = {QStringLiteral("elev"),       QStringLiteral("azim"),
                                     QStringLiteral("roll"),       QStringLiteral("proj_type"),
                                     QStringLiteral("box_aspect"), QStringLiteral("computed_zorder"),
                                     QStringLiteral("focal_length"), QStringLiteral("projection")};
    Record rest;
    for (const auto &e : kwargs) {
        if (keys.contains(e.first))
            own.insert(e.first, e.second);
        else
            rest.insert(e.first, e.second);
    }
    return rest;
}

namespace {
Record without3d(const Record &kwargs)
{
    Record own;
    return Axes3D::strip3d_public(kwargs, own);
}
} // namespace

Record Axes3D::strip3d_public(const Record &kwargs, Record &own)
{
    return strip3d(kwargs, own);
}

Axes3D::Axes3D(Figure *fig, const Bbox &position, const Record &kwargs) : Axes(fig, position, without3d(kwargs))
{
    init3d(kwargs);
}

Axes3D::Axes3D(Figure *fig, std::shared_ptr<SubplotSpec> spec, const Record &kwargs)
    : Axes(fig, std::move(spec), without3d(kwargs))
{
    init3d(kwargs);
}

Axes3D::~Axes3D() = default;

void Axes3D::clear()
{
    Axes::clear();
    zlim_ = {0, 1};
    // As mplot3d's, the data box is the unit cube until a first plot replaces it: a
    // scatter of no finite point keeps the limits 0 to 1.
    dataLim_ = Bbox{0, 0, 1, 1};
    zDataMin_ = 0;
    zDataMax_ = 1;
    autoscaleZ_ = true;
    zaxis = std::make_unique<ZAxis>(this);
    tickTexts_.clear();
    drawnTextBoxes_.clear();
    // The new x and y axes of the 2-D clear are not drawn here either.
    xaxis->set_visible(false);
    yaxis->set_visible(false);
}

// ---------------------------------------------------------------------------
// ZAxis

ZAxis::ZAxis(Axes3D *ax) : Axis(ax, false), ax3d_(ax) {}

std::pair<double, double> ZAxis::get_view_interval() const
{
    return ax3d_->get_zlim();
}

std::pair<double, double> ZAxis::get_data_interval() const
{
    return ax3d_->zDataMin_ <= ax3d_->zDataMax_ ? std::make_pair(ax3d_->zDataMin_, ax3d_->zDataMax_)
                                                : ax3d_->get_zlim();
}

double ZAxis::get_minpos() const
{
    return ax3d_->zDataMin_ > 0 ? ax3d_->zDataMin_ : kInf;
}

void ZAxis::set_ticks_position(const QString &pos)
{
    static const QStringList sides{QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("both"),
                                   QStringLiteral("default"), QStringLiteral("none")};
    if (!sides.contains(pos))
        throw ValueError(QStringLiteral("%1 is not a valid value for position; supported values are 'lower', "
                                        "'upper', 'both', 'default', 'none'")
                             .arg(pos));
    ticksPosition_ = pos;
    stale();
}

bool Axes3D::isinstance(const QString &name) const
{
    return name == QLatin1String("Axes3D") || Axes::isinstance(name);
}

void Axes3D::init3d(const Record &own)
{
    const double e = own.value(QStringLiteral("elev"), 30.0).asDouble(30.0);
    const double a = own.value(QStringLiteral("azim"), -60.0).asDouble(-60.0);
    const double ro = own.value(QStringLiteral("roll"), 0.0).asDouble(0.0);
    const Value fl = own.value(QStringLiteral("focal_length"));
    set_proj_type(own.value(QStringLiteral("proj_type"), QStringLiteral("persp")).asString(),
                  fl.isNull() ? std::nullopt : std::optional<double>(fl.asDouble()));
    computedZorder_ = own.value(QStringLiteral("computed_zorder"), true).truthy();
    const Value ba = own.value(QStringLiteral("box_aspect"));
    set_box_aspect(ba.isNull() ? std::vector<double>{} : value_to_array(ba));
    view_init(e, a, ro);
    dataLim_ = Bbox{0, 0, 1, 1}; // the unit cube of clear()
    // mplot3d keeps no z margin under perspective (scatters bring 5 %).
    zmargin_ = std::isinf(focal_) ? rc().number(QStringLiteral("axes.zmargin")) : 0.0;
    drawGrid_ = rc().contains(QStringLiteral("axes3d.grid")) ? rc().flag(QStringLiteral("axes3d.grid")) : true;
    zaxis = std::make_unique<ZAxis>(this);
    paneColor_ = {Rgba{0.95, 0.95, 0.95, 0.5}, Rgba{0.90, 0.90, 0.90, 0.5}, Rgba{0.925, 0.925, 0.925, 0.5}};
    patch()->set_linewidth(0.0);
    for (Spine *s : spines.all())
        s->set_visible(false);
    // The 2-D view is the window of projected coordinates.
    xaxis->set_visible(false);
    yaxis->set_visible(false);
}

void Axes3D::view_init(std::optional<double> elev, std::optional<double> azim, std::optional<double> roll)
{
    dist_ = 10;
    if (elev)
        elev_ = *elev;
    if (azim)
        azim_ = *azim;
    if (roll)
        roll_ = *roll;
    stale();
}

void Axes3D::set_proj_type(const QString &type, std::optional<double> focal_length)
{
    if (type == QLatin1String("persp")) {
        const double f = focal_length.value_or(1.0);
        if (!(f > 0))
            throw ValueError(QStringLiteral("focal_length = %1 must be greater than 0").arg(f));
        focal_ = f;
    } else if (type == QLatin1String("ortho")) {
        if (focal_length && !std::isinf(*focal_length))
            throw ValueError(QStringLiteral("ortho projection requires focal_length = inf, not %1").arg(*focal_length));
        focal_ = kInf;
    } else {
        throw ValueError(QStringLiteral("'%1' is not a valid value for proj_type; supported values are 'persp', 'ortho'").arg(type));
    }
    stale();
}

void Axes3D::set_box_aspect(const std::vector<double> &aspect, double zoom)
{
    if (zoom <= 0)
        throw ValueError(QStringLiteral("Argument zoom = %1 must be > 0").arg(zoom));
    std::array<double, 3> a{4, 4, 3};
    if (!aspect.empty()) {
        if (aspect.size() != 3)
            throw ValueError(QStringLiteral("'aspect' must be 1D with shape (3,)"));
        a = {aspect[0], aspect[1], aspect[2]};
    }
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (double &v : a)
        v *= 1.8294640721620434 * zoom / n;
    boxAspect_ = a;
    stale();
}

std::pair<double, double> Axes3D::lim(int index)
{
    return index == 0 ? get_xlim() : index == 1 ? get_ylim() : get_zlim();
}

Mat4 Axes3D::get_proj() const
{
    auto *self = const_cast<Axes3D *>(this);
    const auto [x0, x1] = self->get_xlim();
    const auto [y0, y1] = self->get_ylim();
    const auto [z0, z1] = self->get_zlim();
    // Each limit pair onto its side of the box: 1 / span and -low / span, through half
    // the span where the span of limits near the largest doubles overflows.
    const auto side = [](double lo, double hi, double aspect) -> std::pair<double, double> {
        const double d = (hi - lo) / aspect;
        if (std::isfinite(d))
            return {1 / d, -lo / d};
        const double half = hi * 0.5 - lo * 0.5;
        return {0.5 * aspect / half, -(lo * 0.5) / half * aspect};
    };
    const auto [sx, ox] = side(x0, x1, boxAspect_[0]);
    const auto [sy, oy] = side(y0, y1, boxAspect_[1]);
    const auto [sz, oz] = side(z0, z1, boxAspect_[2]);
    const Mat4 worldM{sx, 0, 0, ox, 0, sy, 0, oy, 0, 0, sz, oz, 0, 0, 0, 1};
    const V3 R{0.5 * boxAspect_[0], 0.5 * boxAspect_[1], 0.5 * boxAspect_[2]};
    const double e = normAngle(elev_) * M_PI / 180, a = normAngle(azim_) * M_PI / 180, ro = normAngle(roll_) * M_PI / 180;
    const V3 ps{std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    const V3 V{0, 0, std::fabs(e) > 0.5 * M_PI ? -1.0 : 1.0};
    const bool ortho = std::isinf(focal_);
    const double k = ortho ? dist_ : dist_ * focal_;
    const V3 E{R[0] + k * ps[0], R[1] + k * ps[1], R[2] + k * ps[2]};
    const V3 n = normalized({E[0] - R[0], E[1] - R[1], E[2] - R[2]});
    V3 u = normalized(cross(V, n));
    V3 v = cross(n, u);
    if (ro != 0) {
        const auto Rr = rotationAbout(n, -ro);
        auto rot = [&](const V3 &w) {
            return V3{Rr[0] * w[0] + Rr[1] * w[1] + Rr[2] * w[2], Rr[3] * w[0] + Rr[4] * w[1] + Rr[5] * w[2],
                      Rr[6] * w[0] + Rr[7] * w[1] + Rr[8] * w[2]};
        };
        u = rot(u);
        v = rot(v);
    }
    Mat4 Mr = identity4(), Mt = identity4();
    for (int j = 0; j < 3; ++j) {
        Mr[size_t(j)] = u[size_t(j)];
        Mr[size_t(4 + j)] = v[size_t(j)];
        Mr[size_t(8 + j)] = n[size_t(j)];
        Mt[size_t(j * 4 + 3)] = -E[size_t(j)];
    }
    const Mat4 viewM = mul(Mr, Mt);
    Mat4 projM{};
    const double zf = -dist_, zb = dist_;
    if (ortho) {
        projM = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -2, 0, 0, 0, -(zf + zb), -(zf - zb)};
    } else {
        const double b = (zf + zb) / (zf - zb), c = -2 * (zf * zb) / (zf - zb);
        projM = {focal_, 0, 0, 0, 0, focal_, 0, 0, 0, 0, b, c, 0, 0, -1, 0};
    }
    return mul(projM, mul(viewM, worldM));
}

Proj3 Axes3D::project(double x, double y, double z) const
{
    const Mat4 &M = M_;
    const double w = M[12] * x + M[13] * y + M[14] * z + M[15];
    return {(M[0] * x + M[1] * y + M[2] * z + M[3]) / w, (M[4] * x + M[5] * y + M[6] * z + M[7]) / w,
            (M[8] * x + M[9] * y + M[10] * z + M[11]) / w};
}

WindowToDisplay Axes3D::window_map() const
{
    // mplot3d's fixed view window of projected coordinates.
    return {bbox(), -0.95 / dist_, 0.9 / dist_, -0.95 / dist_, 0.9 / dist_};
}

void Axes3D::rotate_by_drag(double dx, double dy)
{
    const Bbox b = bbox();
    if ((dx == 0 && dy == 0) || b.width() <= 0 || b.height() <= 0)
        return;
    const double ro = roll_ * M_PI / 180;
    const double fx = dx / b.width(), fy = dy / b.height();
    elev_ += -fy * 180 * std::cos(ro) + fx * 180 * std::sin(ro);
    azim_ += -fy * 180 * std::sin(ro) - fx * 180 * std::cos(ro);
    stale();
}

void Axes3D::zoom_by_drag(double dy)
{
    const Bbox b = bbox();
    if (dy == 0 || b.height() <= 0)
        return;
    const double df = dy / b.height();
    const auto [x0, x1] = get_xlim();
    const auto [y0, y1] = get_ylim();
    const auto [z0, z1] = get_zlim();
    const double dxl = (x1 - x0) * df, dyl = (y1 - y0) * df, dzl = (z1 - z0) * df;
    // A drag far down would turn the limits over: such a step is not taken.
    if (1 + 2 * df <= 1e-9)
        return;
    set_xlim(x0 - dxl, x1 + dxl);
    set_ylim(y0 - dyl, y1 + dyl);
    set_zlim(z0 - dzl, z1 + dzl);
}

// --- z axis

std::pair<double, double> Axes3D::get_zlim()
{
    return zlim_;
}

std::pair<double, double> Axes3D::set_zlim(std::optional<double> bottom, std::optional<double> top)
{
    double b = bottom.value_or(zlim_.first), t = top.value_or(zlim_.second);
    if (!std::isfinite(b) || !std::isfinite(t))
        throw ValueError(QStringLiteral("Axis limits cannot be NaN or Inf"));
    if (b == t) {
        const auto ns = zaxis->get_major_locator()->nonsingular(b, t);
        b = ns.first;
        t = ns.second;
    }
    zlim_ = {b, t};
    autoscaleZ_ = false;
    stale();
    return zlim_;
}

void Axes3D::set_zmargin(double m)
{
    if (m <= -0.5)
        throw ValueError(QStringLiteral("margin must be greater than -0.5"));
    zmargin_ = m;
    autoscale_view3d();
}

void Axes3D::margins3d(std::optional<double> x, std::optional<double> y, std::optional<double> z)
{
    if (x)
        set_xmargin(*x);
    if (y)
        set_ymargin(*y);
    if (z)
        zmargin_ = *z;
    autoscale_view3d();
}

Text *Axes3D::set_zlabel(const QString &label, const Record &fontdict, std::optional<double> labelpad, const Record &kwargs)
{
    Text *t = zaxis->get_label();
    t->set_text(label);
    t->set(fontdict);
    t->set(kwargs);
    if (labelpad)
        zaxis->labelpad = *labelpad;
    stale();
    return t;
}

QString Axes3D::get_zlabel() const
{
    return zaxis->get_label()->get_text();
}

Text *Axes3D::zlabel_text() const
{
    return zaxis->get_label();
}

std::vector<Text *> Axes3D::get_zticklabels()
{
    return zaxis->get_ticklabels();
}

void Axes3D::set_zticks(const std::vector<double> &ticks, const std::optional<QStringList> &labels)
{
    zaxis->set_major_locator(std::make_unique<FixedLocator>(ticks));
    if (labels)
        zaxis->set_major_formatter(std::make_unique<FixedFormatter>(*labels));
    stale();
}

std::vector<double> Axes3D::get_zticks()
{
    QStringList l;
    return ticks_for(2, l);
}

void Axes3D::invert_zaxis()
{
    const auto z = zlim_;
    const bool a = autoscaleZ_;
    set_zlim(z.second, z.first);
    autoscaleZ_ = a;
}

bool Axes3D::zaxis_inverted()
{
    return zlim_.second < zlim_.first;
}

bool Axes3D::has_data() const
{
    for (const auto &c : children_)
        if (dynamic_cast<const Line2D *>(c.get()) || dynamic_cast<const Collection *>(c.get()) ||
            dynamic_cast<const Patch *>(c.get()) || dynamic_cast<const AxesImage *>(c.get()))
            return true;
    return false;
}

bool Axes3D::begin_data()
{
    // On axes holding data the box only grows, also where what came before added
    // nothing to it (a scatter of no finite point leaves the unit box to widen).
    const bool had = has_data();
    if (had)
        ignoreDatalim_ = false;
    return had;
}

void Axes3D::replace_datalim(bool ux, bool uy, bool uz)
{
    // Data given to axes that held none replaces the data box (as matplotlib's
    // update with ignore): what of it is not finite leaves that side empty.
    if (ux) {
        dataLim_.x0 = kInf;
        dataLim_.x1 = -kInf;
        minposX_ = kInf;
    }
    if (uy) {
        dataLim_.y0 = kInf;
        dataLim_.y1 = -kInf;
        minposY_ = kInf;
    }
    if (ux || uy)
        ignoreDatalim_ = false;
    if (uz) {
        zDataMin_ = kInf;
        zDataMax_ = -kInf;
    }
}

void Axes3D::auto_scale_xyz(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
                            bool hadData)
{
    replace_datalim(!hadData && !x.empty(), !hadData && !y.empty(), !hadData && !z.empty());
    if (x.size() == y.size()) {
        // Point by point, as the x-y path of matplotlib: a point with x or y not
        // finite widens neither limit.
        std::vector<double> fx, fy;
        fx.reserve(x.size());
        fy.reserve(y.size());
        for (size_t i = 0; i < x.size(); ++i)
            if (std::isfinite(x[i]) && std::isfinite(y[i])) {
                fx.push_back(x[i]);
                fy.push_back(y[i]);
            }
        update_datalim(fx.data(), fy.data(), fx.size());
    } else {
        std::vector<double> zx(x.size(), kNaN), zy(y.size(), kNaN);
        update_datalim(x.data(), zx.data(), x.size(), true, false);
        update_datalim(zy.data(), y.data(), y.size(), false, true);
    }
    for (double v : z)
        if (std::isfinite(v)) {
            zDataMin_ = std::min(zDataMin_, v);
            zDataMax_ = std::max(zDataMax_, v);
        }
    autoscale_view3d();
}

void Axes3D::auto_scale_grids(const std::vector<std::vector<double>> &X, const std::vector<std::vector<double>> &Y,
                              const std::vector<std::vector<double>> &Z, bool hadData)
{
    replace_datalim(!hadData && !X.empty(), !hadData && !Y.empty(), !hadData && !Z.empty());
    // Row by row, the same limits as of the grids read out whole: X and Y of one shape
    // row beside row, a broadcast one by itself (each of its values stands somewhere
    // in the grid).
    const auto sameShape = [&] {
        if (X.size() != Y.size())
            return false;
        for (size_t i = 0; i < X.size(); ++i)
            if (X[i].size() != Y[i].size())
                return false;
        return true;
    };
    if (sameShape()) {
        for (size_t i = 0; i < X.size(); ++i)
            update_datalim(X[i].data(), Y[i].data(), X[i].size());
    } else {
        for (const auto &r : X)
            update_datalim(r.data(), r.data(), r.size(), true, false);
        for (const auto &r : Y)
            update_datalim(r.data(), r.data(), r.size(), false, true);
    }
    double lo = zDataMin_, hi = zDataMax_;
    for (const auto &r : Z)
        finiteExtremes(r.data(), r.size(), lo, hi);
    zDataMin_ = lo;
    zDataMax_ = hi;
    autoscale_view3d();
}

void Axes3D::autoscale_view3d()
{
    autoscale_view(std::nullopt, get_autoscalex_on(), get_autoscaley_on());
    // An empty z box (heights none of them finite) centres the limits on 0.
    if (autoscaleZ_) {
        auto [z0, z1] = zaxis->get_major_locator()->nonsingular(zDataMin_, zDataMax_);
        if (zmargin_ > 0) {
            const double d = (z1 - z0) * zmargin_;
            if (std::isfinite(d)) {
                z0 -= d;
                z1 += d;
            } else {
                // A span beyond the largest doubles: twice the margin of half of it,
                // the limits stopping at the largest doubles.
                const double h = (z1 * 0.5 - z0 * 0.5) * zmargin_;
                z0 = std::max(z0 - h - h, -DBL_MAX);
                z1 = std::min(z1 + h + h, DBL_MAX);
            }
        }
        const auto vl = zaxis->get_major_locator()->view_limits(z0, z1);
        zlim_ = vl;
    }
    stale();
}

void Axes3D::set_pane_color(int axis, const Value &color)
{
    if (axis < 0 || axis > 2)
        throw ValueError(QStringLiteral("axis must be 0, 1 or 2"));
    paneColor_[size_t(axis)] = rgba(color);
    stale();
}

// --- plotting

Line3D *Axes3D::plot3D(const std::vector<double> &x, const std::vector<double> &y, const std::vector<double> &z,
                       const QString &fmt, const Record &kwargs)
{
    if (x.size() != y.size() || x.size() != z.size())
        throw ValueError(QStringLiteral("x, y and z must have the same length, not %1, %2 and %3")
                             .arg(x.size()).arg(y.size()).arg(z.size()));
    const bool hadData = begin_data();
    // Style through a 2-D line made the usual way, so fmt, the cycle and kwargs
    // behave as in plot().
    Line2D *proto = plot(x, y, fmt, kwargs);
    auto line = std::make_unique<Line3D>(x, y, z, &rc());
    line->update_from(*proto);
    line->set_label(proto->get_label());
    line->set_zorder(proto->get_zorder());
    proto->remove();
    line->set_figure(get_figure());
    Line3D *raw = static_cast<Line3D *>(add_line(std::move(line)));
    auto_scale_xyz(x, y, z, hadData);
    return raw;
}

Path3DCollection *Axes3D::scatter3D(const std::vector<double> &x, const std::vector<double> &y,
                                    const std::vector<double> &z, const Value &s, const Value &c, const Record &kwargs)
{
    if (x.size() != y.size() || (z.size() != x.size() && z.size() != 1))
        throw ValueError(QStringLiteral("x, y and z must be the same size"));
    std::vector<double> zs = z.size() == 1 ? std::vector<double>(x.size(), z[0]) : z;
    Record kw = kwargs;
    const bool depthshade = kw.take(QStringLiteral("depthshade"), true).truthy();
    // As matplotlib's scatter, which leaves out every point with a coordinate that is
    // not finite: such a point counts in none of the limits (its finite coordinates
    // had widened the others).
    const bool hadData = begin_data();
    std::vector<double> fx(x), fy(y), fz(zs), kx, ky, kz;
    for (size_t i = 0; i < fx.size(); ++i)
        if (!std::isfinite(fx[i]) || !std::isfinite(fy[i]) || !std::isfinite(fz[i]))
            fx[i] = fy[i] = fz[i] = kNaN;
        else {
            kx.push_back(fx[i]);
            ky.push_back(fy[i]);
            kz.push_back(fz[i]);
        }
    // The 2-D scatter sets up colours, sizes, marker and colour mapping.
    PathCollection *proto = scatter(fx, fy, s, c, kw);
    auto pc = std::make_unique<Path3DCollection>(x, y, zs, proto->get_paths().empty() ? Path() : proto->get_paths()[0],
                                                 proto->get_sizes(), &rc());
    pc->set_figure(get_figure());
    pc->set_axes(this);
    pc->set_facecolor(proto->get_facecolor_value());
    pc->set_edgecolor(proto->get_edgecolor_value());
    pc->set_linewidths(proto->get_linewidths());
    pc->set_label(proto->get_label());
    pc->set_alpha(proto->get_alpha());
    pc->set_zorder(proto->get_zorder());
    if (proto->has_array()) {
        pc->set_array(proto->get_array());
        pc->set_cmap(proto->get_cmap());
        pc->set_clim(proto->get_norm().vmin(), proto->get_norm().vmax());
    }
    pc->set_depthshade(depthshade);
    proto->remove();
    // Only the points kept count: a scatter of none leaves the data box and the
    // z margin as they were.
    if (zmargin_ < 0.05 && !kx.empty())
        zmargin_ = 0.05;
    auto *raw = static_cast<Path3DCollection *>(add_collection(std::move(pc), false));
    auto_scale_xyz(kx, ky, kz, hadData);
    return raw;
}

Poly3DCollection *Axes3D::plot_surface(const std::vector<std::vector<double>> &Xg,
                                       const std::vector<std::vector<double>> &Yg,
                                       const std::vector<std::vector<double>> &Zg, const Record &kwIn)
{
    const auto [rows, cols] = gridShape(Zg);
    const GridArg X(Xg, rows, cols, "X"), Y(Yg, rows, cols, "Y");
    if (rows == 0 || cols == 0)
        throw ValueError(QStringLiteral("Argument Z must be 2-dimensional."));
    Record kw = kwIn;
    const bool hasStride = kw.contains(QStringLiteral("rstride")) || kw.contains(QStringLiteral("cstride"));
    const bool hasCount = kw.contains(QStringLiteral("rcount")) || kw.contains(QStringLiteral("ccount"));
    if (hasStride && hasCount)
        throw ValueError(QStringLiteral("Cannot specify both stride and count arguments"));
    long rstride = kw.take(QStringLiteral("rstride"), 10).asInt(10);
    long cstride = kw.take(QStringLiteral("cstride"), 10).asInt(10);
    const long rcount = kw.take(QStringLiteral("rcount"), 50).asInt(50);
    const long ccount = kw.take(QStringLiteral("ccount"), 50).asInt(50);
    if (!hasStride) {
        rstride = std::max(long(std::ceil(double(rows) / double(rcount))), 1L);
        cstride = std::max(long(std::ceil(double(cols) / double(ccount))), 1L);
    }
    if (rstride < 1 || cstride < 1)
        throw ValueError(QStringLiteral("strides must be positive"));
    const Value facecolors = kw.take(QStringLiteral("facecolors"));
    Value color = kw.take(QStringLiteral("color"));
    const Value cmap = kw.take(QStringLiteral("cmap"));
    const Value norm = kw.take(QStringLiteral("norm"));
    const Value vmin = kw.take(QStringLiteral("vmin")), vmax = kw.take(QStringLiteral("vmax"));
    const Value shadeV = kw.take(QStringLiteral("shade"));
    const bool shade = shadeV.isNull() ? cmap.isNull() : shadeV.truthy();
    if (facecolors.isNull() && color.isNull())
        color = next_color();

    // Patches of rstride x cstride cells, their perimeters sharing edges.
    std::vector<size_t> rowInds, colInds;
    for (size_t i = 0; i + 1 < rows; i += size_t(rstride))
        rowInds.push_back(i);
    rowInds.push_back(rows - 1);
    for (size_t j = 0; j + 1 < cols; j += size_t(cstride))
        colInds.push_back(j);
    colInds.push_back(cols - 1);
    std::vector<std::vector<V3>> polys;
    std::vector<Rgba> colset;
    const List fcList = facecolors.isList() ? facecolors.toList() : List();
    for (size_t a = 0; a + 1 < rowInds.size(); ++a)
        for (size_t b = 0; b + 1 < colInds.size(); ++b) {
            const size_t r0 = rowInds[a], r1 = rowInds[a + 1], c0 = colInds[b], c1 = colInds[b + 1];
            std::vector<V3> ps;
            ps.reserve(2 * (r1 - r0 + c1 - c0));
            auto at = [&](size_t i, size_t j) { return V3{X(i, j), Y(i, j), Zg[i][j]}; };
            // The perimeter: along the first row, down the last column, back along
            // the last row and up the first column.
            for (size_t j = c0; j < c1; ++j)
                ps.push_back(at(r0, j));
            for (size_t i = r0; i < r1; ++i)
                ps.push_back(at(i, c1));
            for (size_t j = c1; j > c0; --j)
                ps.push_back(at(r1, j));
            for (size_t i = r1; i > r0; --i)
                ps.push_back(at(i, c0));
            std::erase_if(ps, [](const V3 &p) { return std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2]); });
            if (ps.empty())
                continue;
            polys.push_back(std::move(ps));
            if (!facecolors.isNull()) {
                // One colour per grid cell, taken at the patch's first cell.
                const Value cell = r0 < fcList.size() && fcList[r0].isList() && c0 < fcList[r0].toList().size()
                                       ? fcList[r0].toList()[c0]
                                       : facecolors;
                colset.push_back(rgba(cell));
            }
        }
    auto pc = std::make_unique<Poly3DCollection>(std::move(polys), &rc());
    pc->set_figure(get_figure());
    pc->set_axes(this);
    const auto &faces = pc->get_polys();
    auto normals = [&]() {
        std::vector<V3> out;
        for (const auto &p : faces) {
            const size_t n = p.size(), i1 = 0, i2 = n / 3, i3 = 2 * n / 3;
            const V3 v1{p[i1][0] - p[i2][0], p[i1][1] - p[i2][1], p[i1][2] - p[i2][2]};
            const V3 v2{p[i2][0] - p[i3][0], p[i2][1] - p[i3][1], p[i2][2] - p[i3][2]};
            out.push_back(cross(v1, v2));
        }
        return out;
    };
    auto shadeColors = [&](std::vector<Rgba> cols) {
        // The light of mplot3d: azimuth 225, altitude 19.4712 degrees.
        const double az = (90.0 - 225.0) * M_PI / 180, alt = 19.4712 * M_PI / 180;
        const V3 dir{std::cos(az) * std::cos(alt), std::sin(az) * std::cos(alt), std::sin(alt)};
        const std::vector<V3> nv = normals();
        for (size_t i = 0; i < cols.size(); ++i) {
            const V3 &nn = nv[i];
            const double len = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
            double s = len > 0 ? (nn[0] * dir[0] + nn[1] * dir[1] + nn[2] * dir[2]) / len : 0.0;
            if (!std::isfinite(s))
                s = 0;
            const double k = 0.3 + (s + 1) / 2 * 0.7;
            cols[i].r *= k;
            cols[i].g *= k;
            cols[i].b *= k;
        }
        return cols;
    };
    if (!facecolors.isNull()) {
        if (shade)
            colset = shadeColors(colset);
        pc->set_face_colors(colset);
        pc->set_edgecolor(QStringLiteral("face"));
    } else if (!cmap.isNull()) {
        std::vector<double> avg;
        for (const auto &p : faces) {
            double s = 0;
            for (const V3 &v : p)
                s += v[2];
            if (std::isinf(s)) {
                // Heights near the largest doubles: their sum overflows, their mean
                // does not.
                s = 0;
                for (const V3 &v : p)
                    s += v[2] / double(p.size());
                avg.push_back(s);
                continue;
            }
            avg.push_back(s / double(p.size()));
        }
        pc->set_array(avg);
        pc->set_cmap(cmap);
        if (!norm.isNull())
            pc->set_norm(norm);
        if (!vmin.isNull() || !vmax.isNull())
            pc->set_clim(vmin.isNull() ? std::nullopt : std::optional<double>(vmin.asDouble()),
                         vmax.isNull() ? std::nullopt : std::optional<double>(vmax.asDouble()));
        pc->autoscale_None();
    } else {
        std::vector<Rgba> cols(faces.size(), rgba(color));
        if (shade)
            cols = shadeColors(cols);
        pc->set_face_colors(cols);
    }
    if (!kw.contains(QStringLiteral("edgecolor")) && !kw.contains(QStringLiteral("edgecolors")) && !kw.contains(QStringLiteral("ec"))
        && facecolors.isNull())
        pc->set_edgecolor(QStringLiteral("none"));
    pc->set(kw);
    const bool hadData = begin_data();
    Poly3DCollection *raw = static_cast<Poly3DCollection *>(add_collection(std::move(pc), false));
    auto_scale_grids(X.rows(), Y.rows(), Zg, hadData);
    return raw;
}

Line3DCollection *Axes3D::plot_wireframe(const std::vector<std::vector<double>> &Xg,
                                         const std::vector<std::vector<double>> &Yg,
                                         const std::vector<std::vector<double>> &Zg, const Record &kwIn)
{
    const auto [rows, cols] = gridShape(Zg);
    const GridArg X(Xg, rows, cols, "X"), Y(Yg, rows, cols, "Y");
    Record kw = kwIn;
    const bool hasStride = kw.contains(QStringLiteral("rstride")) || kw.contains(QStringLiteral("cstride"));
    const bool hasCount = kw.contains(QStringLiteral("rcount")) || kw.contains(QStringLiteral("ccount"));
    if (hasStride && hasCount)
        throw ValueError(QStringLiteral("Cannot specify both stride and count arguments"));
    long rstride = kw.take(QStringLiteral("rstride"), 1).asInt(1);
    long cstride = kw.take(QStringLiteral("cstride"), 1).asInt(1);
    const Value rcV = kw.take(QStringLiteral("rcount")), ccV = kw.take(QStringLiteral("ccount"));
    if (!hasStride) {
        const long rcount = rcV.isNull() ? 50 : rcV.asInt(50), ccount = ccV.isNull() ? 50 : ccV.asInt(50);
        rstride = rcount ? std::max(long(std::ceil(double(rows) / double(rcount))), 1L) : 0;
        cstride = ccount ? std::max(long(std::ceil(double(cols) / double(ccount))), 1L) : 0;
    }
    if (rstride == 0 && cstride == 0)
        throw ValueError(QStringLiteral("Either rstride or cstride must be non zero"));
    std::vector<std::vector<V3>> lines;
    auto at = [&](size_t i, size_t j) { return V3{X(i, j), Y(i, j), Zg[i][j]}; };
    if (rstride) {
        std::vector<size_t> ri;
        for (size_t i = 0; i < rows; i += size_t(rstride))
            ri.push_back(i);
        if (!ri.empty() && ri.back() != rows - 1)
            ri.push_back(rows - 1);
        for (size_t i : ri) {
            std::vector<V3> l;
            for (size_t j = 0; j < cols; ++j)
                l.push_back(at(i, j));
            lines.push_back(std::move(l));
        }
    }
    if (cstride) {
        std::vector<size_t> ci;
        for (size_t j = 0; j < cols; j += size_t(cstride))
            ci.push_back(j);
        if (!ci.empty() && ci.back() != cols - 1)
            ci.push_back(cols - 1);
        for (size_t j : ci) {
            std::vector<V3> l;
            for (size_t i = 0; i < rows; ++i)
                l.push_back(at(i, j));
            lines.push_back(std::move(l));
        }
    }
    auto lc = std::make_unique<Line3DCollection>(lines, &rc());
    lc->set_figure(get_figure());
    lc->set_axes(this);
    Value colors = kw.take(QStringLiteral("colors"));
    if (colors.isNull())
        colors = kw.take(QStringLiteral("color"));
    // A line collection as matplotlib's: without a colour given it keeps no colour of
    // its own and draws in the line colour of the rc, the colour cycle left as it was (a
    // second wireframe is blue too, and a line after it the first colour); so a colour
    // array set later maps its lines, where a colour set here had kept them blue.
    if (!colors.isNull()) lc->set_color(colors);
    lc->set(kw);
    const bool hadData = begin_data();
    auto *raw = static_cast<Line3DCollection *>(add_collection(std::move(lc), false));
    auto_scale_grids(X.rows(), Y.rows(), Zg, hadData);
    return raw;
}

Text *Axes3D::text3D(double x, double y, double z, const QString &s, const Record &kwargs)
{
    Text *t = text(x, y, s, kwargs);
    t->attrs().insert(QStringLiteral("_z3d"), z);
    t->attrs().insert(QStringLiteral("_x3d"), x);
    t->attrs().insert(QStringLiteral("_y3d"), y);
    return t;
}

// --- drawing

Axes3D::CoordInfo Axes3D::coord_info() const
{
    auto *self = const_cast<Axes3D *>(this);
    CoordInfo ci;
    const std::pair<double, double> b[3] = {self->get_xbound(), self->get_ybound(),
                                            {std::min(zlim_.first, zlim_.second), std::max(zlim_.first, zlim_.second)}};
    for (int i = 0; i < 3; ++i) {
        ci.mins[size_t(i)] = b[i].first;
        ci.maxs[size_t(i)] = b[i].second;
        ci.centers[size_t(i)] = 0.5 * (b[i].first + b[i].second);
        ci.deltas[size_t(i)] = (b[i].second - b[i].first) / 12;
        // Limits near the largest doubles: their sum or span overflows, halves and
        // twelfths do not.
        if (!std::isfinite(ci.centers[size_t(i)]))
            ci.centers[size_t(i)] = 0.5 * b[i].first + 0.5 * b[i].second;
        if (!std::isfinite(ci.deltas[size_t(i)]))
            ci.deltas[size_t(i)] = b[i].second / 12 - b[i].first / 12;
        ci.mins[size_t(i)] -= 0.25 * ci.deltas[size_t(i)];
        ci.maxs[size_t(i)] += 0.25 * ci.deltas[size_t(i)];
    }
    const auto cube = unitCube(ci.mins[0], ci.maxs[0], ci.mins[1], ci.maxs[1], ci.mins[2], ci.maxs[2]);
    for (size_t k = 0; k < 8; ++k)
        ci.tc[k] = project(cube[k][0], cube[k][1], cube[k][2]);
    double z0[3], z1[3];
    for (int i = 0; i < 3; ++i) {
        z0[i] = z1[i] = 0;
        for (int k = 0; k < 4; ++k) {
            z0[i] += ci.tc[size_t(kPlanes[2 * i][k])].z / 4;
            z1[i] += ci.tc[size_t(kPlanes[2 * i + 1][k])].z / 4;
        }
        ci.highs[size_t(i)] = z0[i] < z1[i];
    }
    // Edge-on views.
    bool eq[3];
    int neq = 0;
    for (int i = 0; i < 3; ++i) {
        eq[i] = std::fabs(z0[i] - z1[i]) <= 2.220446049250313e-16;
        neq += eq[i];
    }
    if (neq == 2) {
        int vertical = 0;
        for (int i = 0; i < 3; ++i)
            if (!eq[i])
                vertical = i;
        if (vertical == 2)
            ci.highs = {true, true, ci.highs[2]};
        else if (vertical == 1)
            ci.highs = {true, ci.highs[1], false};
        else
            ci.highs = {ci.highs[0], false, false};
    }
    return ci;
}

void Axes3D::draw_pane(Renderer &r, int index, const CoordInfo &ci)
{
    const int *plane = ci.highs[size_t(index)] ? kPlanes[2 * index + 1] : kPlanes[2 * index];
    QPainterPath path;
    for (int k = 0; k < 4; ++k) {
        const Proj3 &p = ci.tc[size_t(plane[k])];
        const Point d = window_to_display(p.x, p.y);
        const QPointF q = r.to_qt(d.x, d.y);
        if (k == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    GraphicsContext gc;
    set_gc_clip(gc);
    const Rgba c = paneColor_[size_t(index)];
    gc.color = c.toQColor();
    gc.linewidth = rc().number(QStringLiteral("patch.linewidth"));
    gc.snap = false;
    const QColor fill = c.toQColor();
    r.draw_path(path, gc, &fill);
}

std::vector<double> Axes3D::ticks_for(int index, QStringList &labels, QString *offset)
{
    const auto [l0, l1] = lim(index);
    const double lo = std::min(l0, l1), hi = std::max(l0, l1);
    Locator *loc = nullptr;
    Formatter *fmt = nullptr;
    std::unique_ptr<Locator> own;
    if (index == 2) {
        loc = zaxis->get_major_locator();
        fmt = zaxis->get_major_formatter();
    } else {
        Axis *ax = index == 0 ? xaxis.get() : yaxis.get();
        loc = ax->get_major_locator();
        fmt = ax->get_major_formatter();
    }
    // Automatic ticks of 3-D axes all count their room along the axes width.
    SimpleAxisInfo info;
    info.view = {lo, hi};
    info.data = {lo, hi};
    const double widthPt = bbox().width() * 72.0 / get_figure()->get_dpi();
    info.tick_space = std::max(1, int(std::floor(widthPt / (3.0 * rc().font_size(QStringLiteral("xtick.labelsize"))))));
    std::vector<double> locs;
    if (loc->class_name() == QLatin1String("AutoLocator") || loc->class_name() == QLatin1String("MaxNLocator")) {
        own = loc->clone();
        own->set_axis(&info);
        locs = own->tick_values(lo, hi);
    } else {
        locs = loc->tick_values(lo, hi);
    }
    std::vector<double> in;
    const double eps = (hi * 0.5 - lo * 0.5) * 2e-10;
    for (double v : locs)
        if (v >= lo - eps && v <= hi + eps)
            in.push_back(v);
    // The formatter reads the view and the figure's rc parameters (offset threshold,
    // power limits, math text) from its own axis, the z axis too, as in 2-D axes.
    labels = fmt->format_ticks(in);
    if (offset)
        *offset = fmt->get_offset();
    return in;
}

void Axes3D::draw_axis(Renderer &r, int index, const CoordInfo &ci)
{
    const size_t I = size_t(index);
    const int *jug = kJuggled[index];
    V3 minmax, maxmin;
    for (size_t k = 0; k < 3; ++k) {
        minmax[k] = ci.highs[k] ? ci.maxs[k] : ci.mins[k];
        maxmin[k] = ci.highs[k] ? ci.mins[k] : ci.maxs[k];
    }
    V3 e1 = minmax;
    e1[size_t(jug[0])] = maxmin[size_t(jug[0])];
    V3 e2 = e1;
    e2[size_t(jug[1])] = maxmin[size_t(jug[1])];
    const Proj3 p1 = project(e1[0], e1[1], e1[2]), p2 = project(e2[0], e2[1], e2[2]);
    const Point d1 = window_to_display(p1.x, p1.y), d2 = window_to_display(p2.x, p2.y);
    GraphicsContext base;
    set_gc_clip(base);
    base.clip_rect.reset();   // axis decoration is not clipped
    base.snap = false;
    base.capstyle = Qt::FlatCap;

    // Grid lines across the two panes behind the axis.
    QStringList labels;
    QString offsetString;
    const std::vector<double> ticks = ticks_for(index, labels, &offsetString);
    if (drawGrid_ && !ticks.empty()) {
        GraphicsContext g = base;
        g.color = rgba(rc().get(QStringLiteral("grid.color"))).toQColor();
        g.linewidth = rc().number(QStringLiteral("grid.linewidth"));
        DashSpec ds = parse_linestyle(rc().get(QStringLiteral("grid.linestyle")), rc());
        scale_dashes(ds, g.linewidth, rc());
        g.dashes = ds.pattern;
        const size_t a = size_t((index + 1) % 3), b = size_t((index + 2) % 3);   // index-2 and index-1 mod 3
        for (double t : ticks) {
            V3 m = minmax;
            m[I] = t;
            V3 s0 = m, s2 = m;
            s0[a] = maxmin[a];
            s2[b] = maxmin[b];
            double xs[3], ys[3];
            const V3 pts[3] = {s0, m, s2};
            for (int k = 0; k < 3; ++k) {
                const Proj3 p = project(pts[k][0], pts[k][1], pts[k][2]);
                const Point d = window_to_display(p.x, p.y);
                xs[k] = d.x;
                ys[k] = d.y;
            }
            r.draw_polyline(xs, ys, 3, g);
        }
    }
    // The axis line.
    {
        GraphicsContext g = base;
        g.color = rgba(rc().get(QStringLiteral("axes.edgecolor"))).toQColor();
        g.linewidth = rc().number(QStringLiteral("axes.linewidth"));
        const double xs[2] = {d1.x, d2.x}, ys[2] = {d1.y, d2.y};
        r.draw_polyline(xs, ys, 2, g);
    }
    const double axInches = (bbox().width() + bbox().height()) / get_figure()->get_dpi();
    const double deltasPerPoint = 48.0 / (72.0 * axInches);
    std::array<bool, 3> mask{true, true, true};
    mask[I] = false;
    auto moveFromCenter = [&](V3 c, double scale) {
        for (size_t k = 0; k < 3; ++k)
            if (mask[k])
                c[k] += std::copysign(1.0, c[k] - ci.centers[k]) * scale * ci.deltas[k];
        return c;
    };
    // The projection of a point moved from the centre. Where the move passes the
    // largest doubles (limits near them), the point is projected as half of itself
    // with a homogeneous weight of one half, which projects to the same place.
    auto projectMoved = [&](const V3 &c, double scale) {
        const V3 moved = moveFromCenter(c, scale);
        if (std::isfinite(moved[0]) && std::isfinite(moved[1]) && std::isfinite(moved[2]))
            return project(moved[0], moved[1], moved[2]);
        V3 h;
        for (size_t k = 0; k < 3; ++k)
            h[k] = c[k] * 0.5 + (mask[k] ? std::copysign(1.0, c[k] - ci.centers[k]) * scale * ci.deltas[k] * 0.5 : 0.0);
        const Mat4 &M = M_;
        const double w = M[12] * h[0] + M[13] * h[1] + M[14] * h[2] + M[15] * 0.5;
        return Proj3{(M[0] * h[0] + M[1] * h[1] + M[2] * h[2] + M[3] * 0.5) / w,
                     (M[4] * h[0] + M[5] * h[1] + M[6] * h[2] + M[7] * 0.5) / w,
                     (M[8] * h[0] + M[9] * h[1] + M[10] * h[2] + M[11] * 0.5) / w};
    };
    // Ticks and their labels.
    const size_t tickdir = size_t(kTickdirBase[index]);
    const double tickdelta = ci.highs[tickdir] ? ci.deltas[tickdir] : -ci.deltas[tickdir];
    const double tickOut = 0.1 * tickdelta, tickIn = 0.2 * tickdelta;
    const QString tp = axisPrefix(index);
    GraphicsContext tg = base;
    tg.color = rgba(rc().get(tp + QStringLiteral(".color"))).toQColor();
    tg.linewidth = rc().number(tp + QStringLiteral(".major.width"));
    const double pad = rc().number(tp + QStringLiteral(".major.pad"));
    const double labelsize = rc().font_size(tp + QStringLiteral(".labelsize"));
    const Value labelcolor = rc().get(tp + QStringLiteral(".labelcolor"));
    // A tick label or the offset text at a display point, in the axis' label font and colour.
    const auto tickText = [&](const Point &at, const QString &text) {
        auto t = std::make_unique<Text>(at.x, at.y, text, &rc());
        t->set_figure(get_figure());
        t->set_transform(identity_transform());
        t->set_property(QStringLiteral("fontsize"), labelsize);
        t->set_color(labelcolor.isText() && labelcolor.toString() == QLatin1String("inherit")
                         ? rc().get(tp + QStringLiteral(".color"))
                         : labelcolor);
        // A label in math the parser cannot read (one the axis' formatter or fixed
        // labels make) is drawn as typed: refused here, it stopped the whole figure
        // drawing. Those of flat axes are turned by the figure window before it draws;
        // these are made anew at every draw.
        if (t->get_parse_math() && is_math_text(text)) {
            try {
                (void)t->window_extent(0);
            } catch (const ValueError &) {
                t->set_property(QStringLiteral("parse_math"), false);
            }
        }
        return t;
    };
    for (size_t k = 0; k < ticks.size(); ++k) {
        V3 pos = e1;
        pos[I] = ticks[k];
        pos[tickdir] = e1[tickdir] + tickOut;
        const Proj3 a = project(pos[0], pos[1], pos[2]);
        pos[tickdir] = e1[tickdir] - tickIn;
        const Proj3 b = project(pos[0], pos[1], pos[2]);
        const Point da = window_to_display(a.x, a.y), db = window_to_display(b.x, b.y);
        const double xs[2] = {da.x, db.x}, ys[2] = {da.y, db.y};
        r.draw_polyline(xs, ys, 2, tg);
        pos[tickdir] = e1[tickdir];
        const Proj3 lp = projectMoved(pos, (pad + 8.0) * deltasPerPoint);
        const Point dl = window_to_display(lp.x, lp.y);
        auto t = tickText(dl, k < size_t(labels.size()) ? labels[int(k)] : QString());
        t->set_ha(QStringLiteral("center"));
        t->set_va(QStringLiteral("top"));
        t->draw(r);
        drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
        tickTexts_.push_back(std::move(t));
    }
    // The axis label beside the middle of the axis line, turned along it when
    // longer than four characters.
    Axis *axisObj = index == 0 ? xaxis.get() : index == 1 ? yaxis.get() : static_cast<Axis *>(zaxis.get());
    Text *label = axisObj->get_label();
    const double labelpad = axisObj->labelpad;
    if (label && !label->get_text().isEmpty() && label->get_visible()) {
        V3 mid{0.5 * (e1[0] + e2[0]), 0.5 * (e1[1] + e2[1]), 0.5 * (e1[2] + e2[2])};
        for (size_t k = 0; k < 3; ++k)
            if (!std::isfinite(mid[k]))
                mid[k] = 0.5 * e1[k] + 0.5 * e2[k]; // ends near the largest doubles
        const Proj3 lp = projectMoved(mid, (labelpad + 21.0) * deltasPerPoint);
        const Point dl = window_to_display(lp.x, lp.y);
        const Point keepPos = label->get_position();
        const TransformPtr keepT = label->get_transform();
        const Value keepRot = label->get_property(QStringLiteral("rotation"));
        const QString keepHa = label->get_ha(), keepVa = label->get_va();
        label->set_transform(identity_transform());
        label->set_position(dl);
        if (label->get_text().size() > 4) {
            double ang = std::atan2(d2.y - d1.y, d2.x - d1.x) * 180 / M_PI;
            ang = std::fmod(ang + 180.0, 180.0);
            if (ang > 90)
                ang -= 180;
            label->set_rotation(ang);
        } else {
            label->set_rotation(0.0);
        }
        label->set_ha(QStringLiteral("center"));
        label->set_va(QStringLiteral("center"));
        label->draw(r);
        drawnTextBoxes_.push_back(label->window_extent(r.dpi()));
        label->set_position(keepPos);
        label->set_transform(keepT);
        label->set_rotation(keepRot);
        label->set_ha(keepHa);
        label->set_va(keepVa);
    }
    // The offset or multiplier of the tick labels, beyond the outer end of the axis
    // line as far out as the axis label, turned along the line and aligned as mplot3d
    // aligns it.
    Text *offsetText = axisObj->get_offset_text();
    offsetText->set_text(offsetString);
    if (!offsetString.isEmpty() && offsetText->get_visible()) {
        const bool outerFirst = jug[2] == 2;
        const Proj3 pos = projectMoved(outerFirst ? e1 : e2, (labelpad + 21.0) * deltasPerPoint);
        const Proj3 &outer = outerFirst ? p1 : p2;
        const Proj3 centre = project(ci.centers[0], ci.centers[1], ci.centers[2]);
        // mplot3d compares the projected coordinates of the numbers of the tick
        // direction and the axis (x, y or depth), whatever they mean for the view.
        const auto coord = [](const Proj3 &p, size_t k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; };
        const bool evenHighs = (int(ci.highs[0]) + int(ci.highs[1]) + int(ci.highs[2])) % 2 == 0;
        QString align;
        if (coord(centre, tickdir) > coord(outer, tickdir)) {
            if (coord(centre, I) <= coord(outer, I) && evenHighs)
                align = !ci.highs[0] && ci.highs[1] && ci.highs[2] && index != 0 ? QStringLiteral("left")
                                                                              : QStringLiteral("right");
            else
                align = QStringLiteral("left");
        } else {
            if (coord(centre, I) > coord(outer, I) && evenHighs)
                align = index == 2 ? QStringLiteral("right") : QStringLiteral("left");
            else
                align = QStringLiteral("right");
        }
        double ang = std::atan2(d2.y - d1.y, d2.x - d1.x) * 180 / M_PI;
        ang = std::fmod(ang + 180.0, 180.0);
        if (ang > 90)
            ang -= 180;
        const Point dl = window_to_display(pos.x, pos.y);
        auto t = tickText(dl, offsetString);
        t->set_rotation(ang);
        t->set_rotation_mode(QStringLiteral("anchor"));
        t->set_ha(align);
        t->set_va(QStringLiteral("center"));
        t->draw(r);
        drawnTextBoxes_.push_back(t->window_extent(r.dpi()));
        tickTexts_.push_back(std::move(t));
        // The axis' offset text tells where it was drawn, as matplotlib's does.
        offsetText->set_transform(identity_transform());
        offsetText->set_position(dl);
        offsetText->set_rotation(ang);
        offsetText->set_rotation_mode(QStringLiteral("anchor"));
        offsetText->set_ha(align);
        offsetText->set_va(QStringLiteral("center"));
    }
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

void Axes3D::draw(Renderer &r)
{
    if (!get_visible())
        return;
    unstale_viewLim();
    // A square box in the axes position, placed by the anchor (a colour bar beside
    // the axes anchors them to its side).
    {
        const Bbox pos = get_position(true);
        const Bbox fb = get_figure()->bbox();
        const double w = pos.width(), h = pos.height();
        const double side = std::min(w * fb.width(), h * fb.height());
        const double nw = side / fb.width(), nh = side / fb.height();
        double cx = 0.5, cy = 0.5;
        if (get_anchor().contains(QLatin1Char('W'))) cx = 0;
        if (get_anchor().contains(QLatin1Char('E'))) cx = 1;
        if (get_anchor().contains(QLatin1Char('S'))) cy = 0;
        if (get_anchor().contains(QLatin1Char('N'))) cy = 1;
        const Bbox active = Bbox::from_bounds(pos.x0 + cx * (w - nw), pos.y0 + cy * (h - nh), nw, nh);
        set_position(active, QStringLiteral("active"));
    }
    M_ = get_proj();
    tickTexts_.clear();
    drawnTextBoxes_.clear();
    patch()->draw(r);

    std::vector<Artist *> children = plotted_children(this);
    std::vector<std::pair<double, Artist *>> sortable;
    double axisZ = 1.5;
    for (Artist *a : children) {
        if (!a->get_visible())
            continue;
        if (auto *a3 = dynamic_cast<Artist3D *>(a)) {
            const double depth = a3->do_3d_projection(*this);
            if (a->isinstance(QStringLiteral("Collection")) || a->isinstance(QStringLiteral("Patch")))
                sortable.emplace_back(depth, a);
        }
        if (a->attrs().contains(QStringLiteral("_z3d"))) {
            auto *t = static_cast<Text *>(a);
            const Proj3 p = project(a->attrs().value(QStringLiteral("_x3d")).asDouble(),
                                    a->attrs().value(QStringLiteral("_y3d")).asDouble(),
                                    a->attrs().value(QStringLiteral("_z3d")).asDouble());
            const Point d = window_to_display(p.x, p.y);
            t->set_transform(identity_transform());
            t->set_position(d);
        }
    }
    if (computedZorder_) {
        std::stable_sort(sortable.begin(), sortable.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        double z = axisZ + 1;
        for (auto &s : sortable)
            s.second->set_zorder(z++);
    }
    if (axis3don_) {
        const CoordInfo ci = coord_info();
        for (int i = 0; i < 3; ++i)
            draw_pane(r, i, ci);
        for (int i = 0; i < 3; ++i)
            draw_axis(r, i, ci);
    }
    std::stable_sort(children.begin(), children.end(), [](Artist *a, Artist *b) { return a->get_zorder() < b->get_zorder(); });
    for (Artist *a : children)
        a->draw(r);
    for (Text *t : {title_text(QStringLiteral("center")), title_text(QStringLiteral("left")), title_text(QStringLiteral("right"))})
        if (t)
            t->draw(r);
    if (Legend *lg = get_legend())
        lg->draw(r);
}

Bbox Axes3D::get_tightbbox(Renderer *)
{
    std::vector<Bbox> bb{bbox()};
    for (const Bbox &b : drawnTextBoxes_)
        if (!b.is_null())
            bb.push_back(b);
    return Bbox::united(bb);
}

QString Axes3D::format_coord(double, double) const
{
    return QStringLiteral("azimuth=%1\u00b0, elevation=%2\u00b0, roll=%3\u00b0")
        .arg(std::lround(normAngle(azim_)))
        .arg(std::lround(normAngle(elev_)))
        .arg(std::lround(normAngle(roll_)));
}

// ---------------------------------------------------------------------------
// Artists

Line3D::Line3D(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, const RcParams *rc)
    : Line2D(xs, ys, rc), xs_(std::move(xs)), ys_(std::move(ys)), zs_(std::move(zs))
{
}

bool Line3D::isinstance(const QString &name) const
{
    return name == QLatin1String("Line3D") || Line2D::isinstance(name);
}

void Line3D::set_data_3d(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs)
{
    set_data(xs, ys);
    xs_ = std::move(xs);
    ys_ = std::move(ys);
    zs_ = std::move(zs);
}

double Line3D::do_3d_projection(const Axes3D &ax)
{
    double mn = kInf;
    for (size_t i = 0; i < xs_.size(); ++i)
        mn = std::min(mn, ax.project(xs_[i], ys_[i], zs_[i]).z);
    return mn;
}

void Line3D::draw(Renderer &r)
{
    auto *ax = dynamic_cast<Axes3D *>(axes());
    if (!ax || !get_visible())
        return;
    const size_t n = std::min({xs_.size(), ys_.size(), zs_.size()});
    std::vector<double> dx(n), dy(n);
    for (size_t i = 0; i < n; ++i) {
        const Proj3 p = ax->project(xs_[i], ys_[i], zs_[i]);
        const Point d = ax->window_to_display(p.x, p.y);
        dx[i] = d.x;
        dy[i] = d.y;
    }
    // The draw style steps between the projected points, as a 2-D line steps between
    // its points; the markers stay on the points themselves.
    draw_styled_line(r, dx, dy);
    draw_markers_at(r, dx.data(), dy.data(), n);
}

Path3DCollection::Path3DCollection(std::vector<double> xs, std::vector<double> ys, std::vector<double> zs, Path marker,
                                   std::vector<double> sizes, const RcParams *rc)
    : PathCollection({std::move(marker)}, std::move(sizes), rc), xs_(std::move(xs)), ys_(std::move(ys)), zs_(std::move(zs))
{
    std::vector<Point> off;
    for (size_t i = 0; i < xs_.size(); ++i)
        off.push_back({xs_[i], ys_[i]});
    set_offsets(off);
}

bool Path3DCollection::isinstance(const QString &name) const
{
    return name == QLatin1String("Path3DCollection") || PathCollection::isinstance(name);
}

bool Path3DCollection::set_property(const QString &name, const Value &v)
{
    if (name == QLatin1String("depthshade")) {
        set_depthshade(v.truthy());
        return true;
    }
    return PathCollection::set_property(name, v);
}

double Path3DCollection::do_3d_projection(const Axes3D &ax)
{
    proj_.clear();
    for (size_t i = 0; i < xs_.size(); ++i)
        proj_.push_back(ax.project(xs_[i], ys_[i], zs_[i]));
    order_.resize(proj_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Far points first (argsort of depth, reversed).
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return proj_[a].z < proj_[b].z; });
    std::reverse(order_.begin(), order_.end());
    double mn = kInf;
    for (const Proj3 &p : proj_)
        mn = std::min(mn, p.z);
    return proj_.empty() ? kNaN : mn;
}

void Path3DCollection::draw(Renderer &r)
{
    auto *ax = dynamic_cast<Axes3D *>(axes());
    if (!ax || !get_visible() || get_paths().empty())
        return;
    if (proj_.size() != xs_.size())
        do_3d_projection(*ax);
    const std::vector<Rgba> fcs = get_facecolors(), ecs = get_edgecolors();
    const std::vector<double> lws = get_linewidths();
    double zmin = kInf, zmax = -kInf;
    for (const Proj3 &p : proj_) {
        zmin = std::min(zmin, p.z);
        zmax = std::max(zmax, p.z);
    }
    GraphicsContext base;
    set_gc_clip(base);
    for (size_t i : order_) {
        Rgba fc = fcs.empty() ? Rgba{0, 0, 0, 0} : fcs[i % fcs.size()];
        Rgba ec = ecs.empty() ? Rgba{0, 0, 0, 0} : ecs[i % ecs.size()];
        if (depthshade_ && zmax > zmin) {
            // Near points full, far ones down to 30 % of their opacity.
            const double sat = 1 - (proj_[i].z - zmin) / (zmax - zmin) * 0.7;
            fc.a *= sat;
            ec.a *= sat;
        }
        const Point d = ax->window_to_display(proj_[i].x, proj_[i].y);
        const double sc = item_scale(i, r.dpi());
        const Path m = get_paths()[0].transformed(Affine2D().scale(sc));
        GraphicsContext gc = base;
        gc.color = ec.toQColor();
        gc.linewidth = ec.a > 0 ? lws[i % lws.size()] : 0.0;
        const QColor fill = fc.toQColor();
        r.draw_markers(m, gc, fc.a > 0 ? &fill : nullptr, &d.x, &d.y, 1);
    }
}

namespace {

// The faces of a surface ready to paint: their corners in Qt coordinates, far face
// first, each with its pen (shared by runs of faces) and fill.
struct FaceBatch {
    struct Face {
        int first, count, pen;
        QColor fill;
        QRectF bounds; // of its corners
    };
    std::vector<QPointF> corners;
    std::vector<QPen> pens;
    std::vector<Face> faces;
    bool outlined = false;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY; // of all faces
};

// Paints the faces in order.
void paintFaces(QPainter &p, const FaceBatch &batch)
{
    for (const FaceBatch::Face &f : batch.faces) {
        const QPen &pen = batch.pens[size_t(f.pen)];
        if (pen != p.pen())
            p.setPen(pen);
        const QBrush brush = f.fill.alpha() > 0 ? QBrush(f.fill) : QBrush(Qt::NoBrush);
        if (brush != p.brush())
            p.setBrush(brush);
        p.drawPolygon(batch.corners.data() + f.first, f.count, Qt::OddEvenFill);
    }
}

// Fills in order the faces that reach the filler's rows.
void fillFaces(AreaFiller &filler, const FaceBatch &batch, double top, double bottom)
{
    for (const FaceBatch::Face &f : batch.faces)
        if (f.fill.alpha() > 0 && f.bounds.bottom() > top && f.bounds.top() < bottom)
            filler.fill(batch.corners.data() + f.first, f.count, f.bounds, qPremultiply(f.fill.rgba()));
}

// The cores this process may run on (a process bound to some cores, by taskset or a
// container's set, gains nothing from more threads than that).
int usableCores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// Threads kept for painting a surface's bands, started as first needed. run() hands
// out the bands one at a time from a counter to the calling thread and to helpers,
// so a thread held up by the system takes fewer bands instead of holding up the
// frame; it returns once every band is painted. A helper that wakes after the frame
// is done finds the counter moved on to another frame (or none) and takes nothing.
class BandPool
{
public:
    static BandPool &instance()
    {
        static BandPool pool;
        return pool;
    }

    ~BandPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    // Calls paint(0) ... paint(bands - 1), each once, on this thread and up to
    // `helpers` others. A second caller at the same time paints its bands alone.
    void run(int bands, int helpers, const std::function<void(int)> &paint)
    {
        std::unique_lock running(running_, std::try_to_lock);
        if (!running || helpers < 1) {
            for (int i = 0; i < bands; ++i)
                paint(i);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            while (int(threads_.size()) < helpers)
                threads_.emplace_back([this] { serve(); });
            ++frame_;
            paint_ = &paint;
            bands_ = bands;
            done_ = 0;
            next_.store(frame_ << 32, std::memory_order_release);
        }
        wake_.notify_all();
        take(frame_, bands, paint);
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return done_ == bands; });
        paint_ = nullptr;
    }

private:
    BandPool() = default;

    // Paints bands of the frame while it has any left.
    void take(uint64_t frame, int bands, const std::function<void(int)> &paint)
    {
        uint64_t v = next_.load(std::memory_order_acquire);
        while ((v >> 32) == frame && int(v & 0xffffffffu) < bands) {
            if (!next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel))
                continue;
            paint(int(v & 0xffffffffu));
            std::lock_guard lock(mutex_);
            if (++done_ == bands)
                finished_.notify_one();
            v = next_.load(std::memory_order_acquire);
        }
    }

    void serve()
    {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (frame_ != seen && paint_); });
            if (stopping_)
                return;
            seen = frame_;
            const std::function<void(int)> *paint = paint_;
            const int bands = bands_;
            lock.unlock();
            take(seen, bands, *paint); // paint stays alive while a band of its frame is out
            lock.lock();
        }
    }

    std::mutex running_; // held by the frame being painted
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    uint64_t frame_ = 0;
    const std::function<void(int)> *paint_ = nullptr;
    int bands_ = 0, done_ = 0;
    std::atomic<uint64_t> next_{0}; // the frame above, the next band below
    bool stopping_ = false;
};

// The work of filling a row of pixels, in steps of one edge through one row: each
// pixel swept of a face's columns costs a fraction of such a step, each face filled a
// few.
constexpr double kPixelWork = 0.25;
constexpr double kFaceWork = 8;

// Cuts the rows y0 to y1 (device rows; the faces lie dy lower) into at most `count`
// bands of about equal work; the rows where the bands start, then y1.
std::vector<int> cutBands(const FaceBatch &batch, double dy, int y0, int y1, int count)
{
    const size_t rows = size_t(y1 - y0);
    std::vector<double> steps(rows + 1, 0.0), swept(rows + 1, 0.0);
    const auto row = [&](double y) { return size_t(std::clamp(int(std::floor(y + dy)), y0, y1 - 1) - y0); };
    for (const FaceBatch::Face &f : batch.faces) {
        const QPointF *c = batch.corners.data() + f.first;
        for (int k = 0, prev = f.count - 1; k < f.count; prev = k++) {
            const double a = std::min(c[prev].y(), c[k].y()), b = std::max(c[prev].y(), c[k].y());
            steps[row(a)] += 1;
            steps[row(b) + 1] -= 1;
        }
        const size_t r0 = row(f.bounds.top()), r1 = row(f.bounds.bottom());
        swept[r0] += f.bounds.width() * kPixelWork + kFaceWork;
        swept[r1 + 1] -= f.bounds.width() * kPixelWork + kFaceWork;
    }
    std::vector<double> work(rows);
    double crossing = 0, sweeping = 0, total = 0;
    for (size_t r = 0; r < rows; ++r) {
        crossing += steps[r];
        sweeping += swept[r];
        work[r] = crossing + sweeping + 1;
        total += work[r];
    }
    std::vector<int> starts{y0};
    double done = 0;
    for (size_t r = 0; r < rows; ++r) {
        done += work[r];
        if (done >= total * double(starts.size()) / count && int(starts.size()) < count && int(r) + 1 < int(rows))
            starts.push_back(y0 + int(r) + 1);
    }
    starts.push_back(y1);
    return starts;
}

// Fills the faces by the area they cover of each pixel (AreaFiller) where Qt would
// paint them antialiased without outlines on a premultiplied image; on several threads
// (up to eight, no more than the cores the process may use; the calling one among
// them) for many faces, each taking in turn the next band of rows left and filling in
// order the faces that reach it. Every row is filled the same in any band, so the
// pixels do not depend on the threads. False (nothing painted) where the faces have
// outlines, are aliased, or the painter is not a plain one on such an image.
bool canFillByArea(QPainter &p, const std::optional<QRectF> &clip, const FaceBatch &batch)
{
    QPaintDevice *device = p.device();
    if (batch.outlined || !p.testRenderHint(QPainter::Antialiasing) || !device || device->devType() != QInternal::Image)
        return false;
    auto *img = static_cast<QImage *>(device);
    const QTransform t = p.combinedTransform();
    return img->format() == QImage::Format_ARGB32_Premultiplied && t.type() <= QTransform::TxTranslate &&
           img->devicePixelRatio() == 1 && p.opacity() == 1 &&
           p.compositionMode() == QPainter::CompositionMode_SourceOver && p.hasClipping() == clip.has_value();
}

void fillByArea(QPainter &p, const std::optional<QRectF> &clip, const FaceBatch &batch)
{
    if (batch.faces.empty())
        return;
    auto *img = static_cast<QImage *>(p.device());
    const QTransform t = p.combinedTransform();
    const QPointF shift(t.dx(), t.dy());
    const QRect area = clip ? AreaFiller::deviceClip(*clip, shift, img->size()) : img->rect();
    if (area.isEmpty())
        return;
    uchar *bits = const_cast<uchar *>(img->constBits()); // the painter's own pixels, not a copy
    const qsizetype bpl = img->bytesPerLine();
    const int threads = std::min(8, usableCores());
    const int y0 = std::max(area.top(), int(std::floor(batch.top + t.dy())));
    const int y1 = std::min(area.top() + area.height(), int(std::ceil(batch.bottom + t.dy())));
    if (y0 >= y1)
        return;
    if (threads < 2 || batch.faces.size() < 256 || y1 - y0 < 8 * threads) {
        AreaFiller filler(bits, bpl, area, shift);
        fillFaces(filler, batch, -INFINITY, INFINITY);
        return;
    }
    // A few bands a thread, so that a thread the system holds up leaves its share to
    // the others.
    const std::vector<int> edges = cutBands(batch, t.dy(), y0, y1, 4 * threads);
    BandPool::instance().run(int(edges.size()) - 1, threads - 1, [&](int i) {
        const int first = edges[size_t(i)], last = edges[size_t(i) + 1];
        if (first >= last)
            return;
        AreaFiller filler(bits, bpl, area, shift);
        filler.limitRows(first, last);
        fillFaces(filler, batch, first - t.dy() - 1, last - t.dy() + 1);
    });
}

// The filler's arithmetic (rows in floats) holds for corners up to this far beyond
// the image; faces reaching further are cut to the view first.
constexpr double kAreaReach = 1e6;

// Faces reaching further than `reach` beyond what can be seen (`seen`) cut to it,
// with their pen's margin: corners far off (a view zoomed far into the surface)
// would have Qt's rasterizer walk millions of rows. A face cut to nothing is left
// out. The faces within reach stay as they are, so their pixels do not change.
void cutFaces(FaceBatch &batch, const QRectF &seen, double reach)
{
    const QRectF within = seen.adjusted(-reach, -reach, reach, reach);
    std::vector<FaceBatch::Face> kept;
    kept.reserve(batch.faces.size());
    std::vector<QPointF> cut;
    batch.left = batch.top = INFINITY;
    batch.right = batch.bottom = -INFINITY;
    for (FaceBatch::Face f : batch.faces) {
        if (!box_within(f.bounds, within)) {
            const double m = Renderer::stroke_margin(batch.pens[size_t(f.pen)]);
            clip_polygon(batch.corners.data() + f.first, f.count, seen.adjusted(-m, -m, m, m), cut);
            if (cut.empty())
                continue;
            f.first = int(batch.corners.size());
            f.count = int(cut.size());
            double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
            for (const QPointF &c : cut) {
                left = std::min(left, c.x());
                right = std::max(right, c.x());
                top = std::min(top, c.y());
                bottom = std::max(bottom, c.y());
            }
            batch.corners.insert(batch.corners.end(), cut.begin(), cut.end());
            f.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
        }
        batch.left = std::min(batch.left, f.bounds.left());
        batch.top = std::min(batch.top, f.bounds.top());
        batch.right = std::max(batch.right, f.bounds.right());
        batch.bottom = std::max(batch.bottom, f.bounds.bottom());
        kept.push_back(f);
    }
    batch.faces.swap(kept);
}

} // namespace

Poly3DCollection::Poly3DCollection(std::vector<std::vector<std::array<double, 3>>> polys, const RcParams *rc)
    : PolyCollection({}, true, rc), polys3d_(std::move(polys))
{
    // The faces' x and y, closed, as the 2-D collection's paths.
    std::vector<Path> paths;
    paths.reserve(polys3d_.size());
    for (const auto &p : polys3d_) {
        std::vector<Point> v;
        v.reserve(p.size() + 1);
        for (const auto &q : p)
            v.push_back({q[0], q[1]});
        paths.push_back(Path::polygon(std::move(v), true));
    }
    set_paths(std::move(paths));
}

bool Poly3DCollection::isinstance(const QString &name) const
{
    return name == QLatin1String("Poly3DCollection") || PolyCollection::isinstance(name);
}

void Poly3DCollection::set_zsort(const QString &z)
{
    if (z != QLatin1String("average") && z != QLatin1String("min") && z != QLatin1String("max"))
        throw ValueError(QStringLiteral("'%1' is not a valid value for zsort; supported values are 'average', 'min', 'max'").arg(z));
    zsort_ = z;
    stale();
}

bool Poly3DCollection::set_property(const QString &name, const Value &v)
{
    if (name == QLatin1String("zsort")) {
        set_zsort(v.asString());
        return true;
    }
    if (name == QLatin1String("antialiased") || name == QLatin1String("antialiaseds")) {
        antialiased_ = v.truthy();
        return true;
    }
    return PolyCollection::set_property(name, v);
}

double Poly3DCollection::do_3d_projection(const Axes3D &ax)
{
    proj_.assign(polys3d_.size(), {});
    std::vector<double> key(polys3d_.size());
    order_.clear();
    order_.reserve(polys3d_.size());
    double mn = kInf;
    for (size_t i = 0; i < polys3d_.size(); ++i) {
        auto &pp = proj_[i];
        pp.reserve(polys3d_[i].size());
        double s = 0, lo = kInf, hi = -kInf;
        bool finite = true;
        for (const auto &q : polys3d_[i]) {
            const Proj3 p = ax.project(q[0], q[1], q[2]);
            pp.push_back(p);
            finite = finite && std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]) && std::isfinite(p.x) &&
                     std::isfinite(p.y) && std::isfinite(p.z);
            s += p.z;
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
        // A face with a corner at infinity (in the data or projected) is left out, as
        // matplotlib leaves out a face whose mean height is masked as invalid: it has
        // no place in the depth order, and its outline reaches beyond any view.
        if (!finite || pp.empty())
            continue;
        key[i] = zsort_ == QLatin1String("min") ? lo : zsort_ == QLatin1String("max") ? hi : s / double(pp.size());
        mn = std::min(mn, lo);
        order_.push_back(i);
    }
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return key[a] > key[b]; });
    return polys3d_.empty() ? kNaN : mn;
}

void Poly3DCollection::draw(Renderer &r)
{
    auto *ax = dynamic_cast<Axes3D *>(axes());
    if (!ax || !get_visible())
        return;
    if (proj_.size() != polys3d_.size())
        do_3d_projection(*ax);
    std::vector<Rgba> fcs = faceColors_.empty() || has_array() ? get_facecolors() : faceColors_;
    if (!faceColors_.empty() && !has_array() && alpha_)
        for (Rgba &c : fcs)
            c.a = *alpha_;
    std::vector<Rgba> ecs = edgecolor_.isText() && edgecolor_.toString() == QLatin1String("face") ? fcs : get_edgecolors();
    const std::vector<double> lws = get_linewidths();
    GraphicsContext base;
    set_gc_clip(base);
    base.antialiased = antialiased_;
    base.snap = false;
    base.joinstyle = joinstyle;
    r.apply_clip(base);
    QPainter &painter = r.painter();
    painter.setRenderHint(QPainter::Antialiasing, antialiased_);

    // All corners to Qt coordinates in one pass (the window-to-display map of the
    // axes taken once), far faces first, with the pen kept only where it changes.
    const WindowToDisplay toDisplay = ax->window_map();
    FaceBatch batch;
    batch.corners.reserve(polys3d_.empty() ? 0 : polys3d_.size() * polys3d_.front().size());
    batch.faces.reserve(order_.size());
    for (size_t i : order_) {
        const auto &pp = proj_[i];
        if (pp.empty())
            continue;
        const int first = int(batch.corners.size());
        double left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
        for (const Proj3 &q : pp) {
            const Point d = toDisplay(q.x, q.y);
            const QPointF c = r.to_qt(d.x, d.y);
            left = std::min(left, c.x());
            right = std::max(right, c.x());
            top = std::min(top, c.y());
            bottom = std::max(bottom, c.y());
            batch.corners.push_back(c);
        }
        const Rgba fc = fcs.empty() ? Rgba{0, 0, 0, 0} : fcs[i % fcs.size()];
        const Rgba ec = ecs.empty() ? Rgba{0, 0, 0, 0} : ecs[i % ecs.size()];
        GraphicsContext gc = base;
        gc.color = ec.toQColor();
        gc.linewidth = ec.a > 0 ? lws[i % lws.size()] : 0.0;
        QPen pen = r.make_pen(gc);
        if (batch.pens.empty() || pen != batch.pens.back()) {
            batch.outlined = batch.outlined || pen.style() != Qt::NoPen;
            batch.pens.push_back(std::move(pen));
        }
        const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
        batch.faces.push_back({first, int(pp.size()), int(batch.pens.size()) - 1, fc.toQColor(), bounds});
        batch.left = std::min(batch.left, left);
        batch.top = std::min(batch.top, top);
        batch.right = std::max(batch.right, right);
        batch.bottom = std::max(batch.bottom, bottom);
    }
    std::optional<QRectF> clip;
    if (base.clip_rect) {
        const Bbox &b = *base.clip_rect;
        clip = QRectF(QPointF(b.xmin(), r.height() - b.ymax()), QPointF(b.xmax(), r.height() - b.ymin()));
    }
    QRectF seen;
    if (!r.visible_rect(base, seen))
        return;
    const bool byArea = !base.clip_path && canFillByArea(painter, clip, batch);
    cutFaces(batch, seen, byArea ? kAreaReach : Renderer::kClipReach);
    if (byArea)
        fillByArea(painter, clip, batch);
    else
        paintFaces(painter, batch);
}

Line3DCollection::Line3DCollection(std::vector<std::vector<std::array<double, 3>>> lines, const RcParams *rc)
    : LineCollection({}, rc), lines3d_(std::move(lines))
{
    std::vector<std::vector<Point>> segs;
    for (const auto &l : lines3d_) {
        std::vector<Point> s;
        for (const auto &q : l)
            s.push_back({q[0], q[1]});
        segs.push_back(std::move(s));
    }
    set_segments(segs);
}

bool Line3DCollection::isinstance(const QString &name) const
{
    return name == QLatin1String("Line3DCollection") || LineCollection::isinstance(name);
}

double Line3DCollection::do_3d_projection(const Axes3D &ax)
{
    proj_.clear();
    double mn = kInf;
    for (const auto &l : lines3d_) {
        std::vector<Proj3> p;
        for (const auto &q : l) {
            p.push_back(ax.project(q[0], q[1], q[2]));
            mn = std::min(mn, p.back().z);
        }
        proj_.push_back(std::move(p));
    }
    return lines3d_.empty() ? kNaN : mn;
}

void Line3DCollection::draw(Renderer &r)
{
    auto *ax = dynamic_cast<Axes3D *>(axes());
    if (!ax || !get_visible())
        return;
    if (proj_.size() != lines3d_.size())
        do_3d_projection(*ax);
    const std::vector<Rgba> ecs = get_edgecolors();
    const std::vector<double> lws = get_linewidths();
    GraphicsContext base;
    set_gc_clip(base);
    base.snap = false;
    for (size_t i = 0; i < proj_.size(); ++i) {
        std::vector<double> xs, ys;
        for (const Proj3 &p : proj_[i]) {
            const Point d = ax->window_to_display(p.x, p.y);
            xs.push_back(d.x);
            ys.push_back(d.y);
        }
        GraphicsContext gc = base;
        const Rgba ec = ecs.empty() ? Rgba{0, 0, 0, 1} : ecs[i % ecs.size()];
        gc.color = ec.toQColor();
        gc.linewidth = lws[i % lws.size()];
        const DashSpec &d = get_dashes()[i % get_dashes().size()];
        if (d.none)
            continue;
        DashSpec ds = d;
        scale_dashes(ds, gc.linewidth, rc());
        gc.dashes = ds.pattern;
        gc.dash_offset = ds.offset;
        r.draw_polyline(xs.data(), ys.data(), xs.size(), gc);
    }
}

} // namespace velmora::plot
