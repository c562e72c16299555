#include "velmora/apps/curveFitting/funcmodel/minimizers.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "fit/lmdif.h"
#include "core/hugepages.h"
#include "core/longarrays.h"
#include "fit/shares.h"
#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"

#include <Eigen/Dense>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace velmora::curvefit::detail {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// lmfit's internal value of a bounded parameter (Parameter.setup_bounds).
double toInternal(const Parameter &p)
{
    const bool lo = std::isfinite(p.min), hi = std::isfinite(p.max);
    double v;
    if (!lo && !hi)
        v = p.value;
    else if (!hi)
        v = std::sqrt((p.value - p.min + 1.0) * (p.value - p.min + 1.0) - 1);
    else if (!lo)
        v = std::sqrt((p.max - p.value + 1.0) * (p.max - p.value + 1.0) - 1);
    else
        v = std::asin(2 * (p.value - p.min) / (p.max - p.min) - 1);
    if (std::abs(v) < tiny) v = 0.0;
    return v;
}

} // namespace

Objective::Objective(const Parameters &start, Residual residual, size_t m_, long maxNfev_,
                     const std::atomic<bool> *cancel, std::function<void(long)> progress)
    : params(start), m(m_), maxNfev(maxNfev_), residual_(std::move(residual)), cancel_(cancel),
      progress_(std::move(progress))
{
    params.update_constraints();
    for (int i = 0; i < params.size(); ++i) {
        Parameter &p = params.items()[size_t(i)];
        p.stderror.reset();
        p.correl.reset();
        if (p.isDerived()) p.vary = false;
        else p.setValue(p.value);   // a start outside bounds set on the fields: the nearer bound, as lmfit
        if (p.vary) {
            varNames << p.name;
            varIdx.push_back(i);
            initInternal.push_back(toInternal(p));
            initExternal.push_back(p.value);
        }
        p.init_value = p.value;
    }
}

double Objective::fromInternal(size_t k, double v) const
{
    const Parameter &p = params.items()[size_t(varIdx[k])];
    const bool lo = std::isfinite(p.min), hi = std::isfinite(p.max);
    if (!lo && !hi) return v;
    if (!hi) return p.min - 1.0 + std::sqrt(v * v + 1);
    if (!lo) return p.max + 1 - std::sqrt(v * v + 1);
    return p.min + (std::sin(v) + 1) * (p.max - p.min) / 2.0;
}

double Objective::scaleGradient(size_t k, double v) const
{
    const Parameter &p = params.items()[size_t(varIdx[k])];
    const bool lo = std::isfinite(p.min), hi = std::isfinite(p.max);
    if (!lo && !hi) return 1.0;
    if (!hi) return v / std::sqrt(v * v + 1);
    if (!lo) return -v / std::sqrt(v * v + 1);
    return std::cos(v) * (p.max - p.min) / 2.0;
}

void Objective::setParams(const double *x, bool transform)
{
    for (size_t k = 0; k < varIdx.size(); ++k)
        params.items()[size_t(varIdx[k])].setValue(transform ? fromInternal(k, x[k]) : x[k]);
    params.update_constraints();
}

void Objective::residual(const double *x, bool transform, double *out)
{
    setParams(x, transform);
    lastX.assign(x, x + varIdx.size());
    lastTransformed = transform;
    count(1);
    residual_(params, std::span<double>(out, m));
}

void Objective::count(long k)
{
    const long before = nfev;
    nfev += k;
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
        cancelled = aborted = true;
        throw AbortFit{};
    }
    if (nfev > maxNfev) {
        aborted = true;
        throw AbortFit{};
    }
    if (progress_ && nfev / 64 != before / 64) progress_(nfev);   // now and then
}

double Objective::penalty(const double *x, bool transform)
{
    // Made on first use: the least-squares methods never need it, and for long data it
    // is a fresh mapping of pages to fill with zeros.
    if (scratch_.size() != m) scratch_.resize(m);
    // The sum of squares also for a single residual: lmfit passes one residual on
    // unsquared, so its scalar methods drive model - data to -inf (a Gaussian on one
    // point ends with a chi-square of 4e34, reported as converged).
    residual(x, transform, scratch_.data());
    double s = 0;
    for (double r : scratch_) s += r * r;
    return s;
}

// ============================================================================
// leastsq: MINPACK lmdif
// ============================================================================

namespace {

// The objective as the Levenberg-Marquardt driver sees it: internal values in,
// residuals out, an abort (limit or cancel) as a stop.
// Marks the residuals evaluated while it lives as probes (see Objective::probing).
class Probing {
public:
    explicit Probing(Objective &obj) : flag_(obj.probing)
    {
        if (flag_) *flag_ = true;
    }
    ~Probing()
    {
        if (flag_) *flag_ = false;
    }
    Probing(const Probing &) = delete;
    Probing &operator=(const Probing &) = delete;

private:
    bool *flag_;
};

class LeastsqProblem final : public fit::LmProblem {
public:
    explicit LeastsqProblem(Objective &obj) : obj_(obj) {}

    bool residuals(const double *x, double *f) override
    {
        try {
            obj_.residual(x, true, f);
        } catch (const AbortFit &) {
            return false;
        }
        return true;
    }

    // The Jacobian's columns one after another, marked as probes for the memo of a
    // sum's parts (each column then evaluates only the part it moves). Long data are
    // evaluated in chunks side by side already; columns side by side on top of that
    // evaluated every part of a sum, took a third more memory and gained little.
    bool residualsMany(int k, const double *const *xs, double *const *fs) override
    {
        const Probing probing(obj_);
        return LmProblem::residualsMany(k, xs, fs);
    }

    // The columns with their differences: taken by the model where it can (a sum of
    // line shapes, in its one pass over the data), here otherwise.
    bool columns(int k, const double *const *xs, double *const *fs, const double *f0, const double *hs,
                 bool &taken, const bool *ready) override
    {
        const Probing probing(obj_);
        taken = true;
        for (int j = 0; j < k; ++j) {
            if (ready && ready[j]) {
                // Taken with the trial step: counted where it would have been evaluated.
                obj_.lastX.assign(xs[j], xs[j] + obj_.nvar());
                obj_.lastTransformed = true;
                try {
                    obj_.count(1);
                } catch (const AbortFit &) {
                    return false;
                }
                continue;
            }
            ColumnDifference d;
            d.f0 = f0;
            d.s = 1.0 / hs[j];
            ColumnDifference *const before = obj_.difference;
            obj_.difference = &d;
            try {
                obj_.residual(xs[j], true, fs[j]);
            } catch (const AbortFit &) {
                obj_.difference = before;
                return false;
            } catch (...) {
                obj_.difference = before;
                throw;
            }
            obj_.difference = before;
            if (!d.taken) {
                double *out = fs[j];
                for (size_t i = 0; i < obj_.m; ++i) out[i] = (out[i] - f0[i]) * d.s;
            }
        }
        return true;
    }

    // A trial step with the columns the model can take while it evaluates it (a sum's
    // cheap part or a scaled shape's scale moved alone): each probe's parameter values
    // are worked out before. Given up after a trial where the model took none, and for
    // short data, where a column's pass costs less than that.
    bool trialResiduals(const double *x, double *f, int k, const double *const *xs, double *const *fs,
                        const double *hs, bool *ready) override
    {
        if (!tryTrial_ || obj_.m < kTrialFrom || k == 0) return residuals(x, f);
        trial_.resize(size_t(k));
        for (int j = 0; j < k; ++j) {
            TrialColumn &c = trial_[size_t(j)];
            obj_.setParams(xs[j], true);
            c.values.resize(size_t(obj_.params.size()));
            for (size_t i = 0; i < c.values.size(); ++i) c.values[i] = obj_.params.items()[i].value;
            c.s = 1.0 / hs[j];
            c.out = fs[j];
            c.taken = false;
        }
        struct Reset {
            Objective &obj;
            ~Reset() { obj.trial = nullptr; }
        } reset{obj_};
        obj_.trial = &trial_;
        const bool ok = residuals(x, f);
        obj_.trial = nullptr;
        bool any = false;
        for (int j = 0; j < k; ++j) {
            ready[j] = ok && trial_[size_t(j)].taken;
            any = any || ready[j];
        }
        if (!any) tryTrial_ = false;
        return ok;
    }

    // The columns by rows, for a model that plans them: each probe's parameters set and
    // its evaluation counted in the order columns() counts them; the rows are run by the
    // driver as it factors them.
    bool planColumns(int k, const double *const *xs, const double *f0, const double *hs, bool &planned) override
    {
        planned = false;
        if (!obj_.planner) return true;
        const Probing probing(obj_);
        plans_.clear();
        plans_.resize(size_t(k));
        try {
            for (int j = 0; j < k; ++j) {
                obj_.setParams(xs[j], true);
                obj_.lastX.assign(xs[j], xs[j] + obj_.nvar());
                obj_.lastTransformed = true;
                obj_.count(1);
                plans_[size_t(j)] = obj_.planner(obj_.params, f0, 1.0 / hs[j]);
                if (!plans_[size_t(j)]) throw std::logic_error("a model that plans its columns gave no plan");
            }
        } catch (const AbortFit &) {
            plans_.clear();
            return false;
        }
        planned = true;
        return true;
    }

    void rows(std::size_t begin, std::size_t end, double *const *fs) override
    {
        for (size_t j = 0; j < plans_.size(); ++j) plans_[j]->run(begin, end, fs[j]);
    }

    void endRows() override { plans_.clear(); }

private:
    static constexpr size_t kTrialFrom = 2048;
    Objective &obj_;
    std::vector<TrialColumn> trial_;
    bool tryTrial_ = true;
    std::vector<std::unique_ptr<ColumnRows>> plans_;
};

} // namespace

Outcome leastsq(Objective &obj)
{
    const size_t n = obj.nvar();
    const size_t m = obj.m;
    Outcome out;
    std::vector<double> x = obj.initInternal;
    // SciPy evaluates once at the start to check the shape, and lmfit takes that call
    // off the count: it changes nothing, so it is not made (a pass over the data and an
    // array of its length); the driver's own first evaluation is the same one.
    const long maxfev = std::min<long>(2 * obj.maxNfev, 1L << 30);
    int info = 0;
    fit::Lmdif solver;
    fit::Lmdif::Outcome solved;
    {
        LeastsqProblem problem(obj);
        fit::LmControl control;
        control.maxfev = maxfev;
        solved = solver.solve(problem, m, n, x.data(), control);
        info = solved.info;
    }
    if (obj.aborted) {
        out.x = obj.lastX.empty() ? obj.initInternal : obj.lastX;
        out.success = false;
        out.message = obj.cancelled ? QStringLiteral("Fit cancelled.")
                                    : QStringLiteral("Fit aborted: number of function evaluations > %1").arg(obj.maxNfev);
        return out;
    }
    out.x = x;
    out.success = info >= 1 && info <= 4;
    if (info == -2 || info == -3) {
        // Residuals that are not finite numbers: at the start (fit() refuses those
        // first) or one parameter's step away from the point reached.
        out.nonfinite = true;
        obj.setParams(x.data(), true);
        QStringList values;
        for (const Parameter &p : obj.params.items())
            if (!p.isDerived()) values << QStringLiteral("%1 = %2").arg(p.name, formatPyFloat(p.value));
        out.message = info == -2
                          ? QCoreApplication::translate("CurveFitModel", "The model is not a finite number at point %1 "
                                                                         "with the start values %2.")
                                .arg(solved.badResidual + 1)
                                .arg(values.join(QStringLiteral(", ")))
                          : QCoreApplication::translate("CurveFitModel", "The fit stopped at %1: a small step of %2 "
                                                                         "from there makes the model not a finite "
                                                                         "number, so its slope cannot be taken.")
                                .arg(values.join(QStringLiteral(", ")), obj.varNames.value(solved.badParameter));
        return out;
    }
    if (info >= 1 && info <= 3)
        out.message = QStringLiteral("Fit succeeded.");
    else if (info == 0)
        out.message = QStringLiteral("Invalid Input Parameters. I.e. more variables than data points given, "
                                     "tolerance < 0.0, or no data provided.");
    else if (info == 4)
        out.message = QStringLiteral("One or more variable did not affect the fit.");
    else if (info == 5)
        out.message = QStringLiteral("Too many function calls (max set to %1)! Use: minimize(func, params, ..., "
                                     "max_nfev=NNN) to increase this maximum.").arg(maxfev);
    else
        out.message = QStringLiteral("Tolerance seems to be too small.");
    if (out.success) {
        // SciPy's cov_x: inv(R) of the final QR of the Jacobian, rows permuted back.
        const int nn = int(n);
        Eigen::MatrixXd r = Eigen::MatrixXd::Zero(nn, nn);
        for (int j = 0; j < nn; ++j)
            for (int i = 0; i <= j; ++i) r(i, j) = solver.r()[size_t(i) + size_t(j) * n];
        bool singular = false;
        for (int i = 0; i < nn; ++i) singular = singular || r(i, i) == 0.0;
        if (!singular) {
            const Eigen::MatrixXd invR =
                r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(nn, nn));
            Eigen::MatrixXd permuted(nn, nn);
            for (int k = 0; k < nn; ++k) permuted.row(solver.ipvt()[size_t(k)]) = invR.row(k);
            Eigen::MatrixXd cov = permuted * permuted.transpose();
            // lmfit's _int2ext_cov_x: the gradient scaling of the bounds transform.
            std::vector<double> g(n);
            for (int k = 0; k < nn; ++k) g[size_t(k)] = obj.scaleGradient(size_t(k), x[size_t(k)]);
            out.covar.resize(n * n);
            for (int i = 0; i < nn; ++i)
                for (int j = 0; j < nn; ++j)
                    out.covar[size_t(i) * n + size_t(j)] = cov(i, j) * g[size_t(i)] * g[size_t(j)];
            if (!std::all_of(out.covar.begin(), out.covar.end(), [](double v) { return std::isfinite(v); }))
                out.covar.clear();
        }
    }
    if (out.covar.empty()) out.message += QStringLiteral(" Could not estimate error-bars.");
    return out;
}

// ============================================================================
// least_squares: SciPy's Trust Region Reflective
// ============================================================================

namespace {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

struct Bounds {
    Vec lb, ub;
    bool any = false;
};

bool inBounds(const Vec &x, const Bounds &b)
{
    for (Eigen::Index i = 0; i < x.size(); ++i)
        if (!(x[i] >= b.lb[i] && x[i] <= b.ub[i])) return false;
    return true;
}

Eigen::VectorXi findActive(const Vec &x, const Bounds &b, double rtol)
{
    Eigen::VectorXi active = Eigen::VectorXi::Zero(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        const double lo = b.lb[i], hi = b.ub[i];
        if (rtol == 0) {
            if (x[i] <= lo) active[i] = -1;
            if (x[i] >= hi) active[i] = 1;
            continue;
        }
        const double ld = x[i] - lo, ud = hi - x[i];
        const double lt = rtol * std::max(1.0, std::abs(lo)), ut = rtol * std::max(1.0, std::abs(hi));
        if (std::isfinite(lo) && ld <= std::min(ud, lt)) active[i] = -1;
        if (std::isfinite(hi) && ud <= std::min(ld, ut)) active[i] = 1;
    }
    return active;
}

Vec strictlyFeasible(const Vec &x, const Bounds &b, double rstep)
{
    Vec xn = x;
    const Eigen::VectorXi active = findActive(x, b, rstep);
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        if (active[i] == -1)
            xn[i] = rstep == 0 ? std::nextafter(b.lb[i], b.ub[i]) : b.lb[i] + rstep * std::max(1.0, std::abs(b.lb[i]));
        else if (active[i] == 1)
            xn[i] = rstep == 0 ? std::nextafter(b.ub[i], b.lb[i]) : b.ub[i] - rstep * std::max(1.0, std::abs(b.ub[i]));
        if (xn[i] < b.lb[i] || xn[i] > b.ub[i]) xn[i] = 0.5 * (b.lb[i] + b.ub[i]);
    }
    return xn;
}

// step_size_to_bound: the least step along s to a bound and which bounds it hits.
std::pair<double, Eigen::VectorXi> stepToBound(const Vec &x, const Vec &s, const Bounds &b)
{
    Vec steps = Vec::Constant(x.size(), kInf);
    for (Eigen::Index i = 0; i < x.size(); ++i)
        if (s[i] != 0) steps[i] = std::max((b.lb[i] - x[i]) / s[i], (b.ub[i] - x[i]) / s[i]);
    const double minStep = steps.minCoeff();
    Eigen::VectorXi hits(x.size());
    for (Eigen::Index i = 0; i < x.size(); ++i)
        hits[i] = steps[i] == minStep ? (s[i] > 0 ? 1 : (s[i] < 0 ? -1 : 0)) : 0;
    return {minStep, hits};
}

std::pair<double, double> intersectTrustRegion(const Vec &x, const Vec &s, double Delta)
{
    const double a = s.dot(s);
    if (a == 0) throw ValueError("`s` is zero.");
    const double b = x.dot(s);
    const double c = x.dot(x) - Delta * Delta;
    if (c > 0) throw ValueError("`x` is not within the trust region.");
    const double d = std::sqrt(b * b - a * c);
    const double q = -(b + std::copysign(d, b));
    const double t1 = q / a, t2 = c / q;
    return t1 < t2 ? std::pair{t1, t2} : std::pair{t2, t1};
}

// The quadratic model's products J s are taken as R s, with R the triangle of J's QR
// (JᵀJ = RᵀR): n×n work instead of a pass over the m×n Jacobian for each product.
struct QuadWork {
    Vec u, v;
};

double evaluateQuadratic(const Mat &R, const Vec &g, const Vec &s, const Vec *diag, QuadWork &work)
{
    Vec &Js = work.v;
    Js.noalias() = R.triangularView<Eigen::Upper>() * s;
    double q = Js.dot(Js);
    if (diag) q += (s.cwiseProduct(*diag)).dot(s);
    return 0.5 * q + s.dot(g);
}

struct Quadratic1d {
    double a, b, c;
};

Quadratic1d buildQuadratic1d(const Mat &R, const Vec &g, const Vec &s, const Vec *diag, const Vec *s0, QuadWork &work)
{
    Vec &v = work.v;
    v.noalias() = R.triangularView<Eigen::Upper>() * s;
    double a = v.dot(v);
    if (diag) a += (s.cwiseProduct(*diag)).dot(s);
    a *= 0.5;
    double b = g.dot(s);
    double c = 0;
    if (s0) {
        Vec &u = work.u;
        u.noalias() = R.triangularView<Eigen::Upper>() * *s0;
        b += u.dot(v);
        c = 0.5 * u.dot(u) + g.dot(*s0);
        if (diag) {
            b += (s0->cwiseProduct(*diag)).dot(s);
            c += 0.5 * (s0->cwiseProduct(*diag)).dot(*s0);
        }
    }
    return {a, b, c};
}

std::pair<double, double> minimizeQuadratic1d(double a, double b, double lb, double ub, double c = 0)
{
    double t[3] = {lb, ub, 0};
    int nt = 2;
    if (a != 0) {
        const double extremum = -0.5 * b / a;
        if (lb < extremum && extremum < ub) t[nt++] = extremum;
    }
    int best = 0;
    double bestY = 0;
    for (int i = 0; i < nt; ++i) {
        const double y = t[i] * (a * t[i] + b) + c;
        if (i == 0 || y < bestY) {   // np.argmin: the first of equal minima
            bestY = y;
            best = i;
        }
    }
    return {t[best], bestY};
}

// The Jacobian at the fit's point as the iteration uses it: the triangle R of its QR
// and Qᵀf, taken in one pass over the m×n values (fit::TallQr). Everything else of an
// iteration is n×n work from these: the gradient Jᵀf = Rᵀ Qᵀf, the scaled Jacobian's
// triangle R D, the products of the quadratic model, and the SVD.
// An m×n column-major matrix of the data's length (the Jacobian) in a fit's long array
// (core/longarrays.h): on huge pages from its start, and its storage kept for the next
// fit when given back. In Eigen's own storage, the Jacobian of 10^5 points (4 MB) took
// 977 faults of small pages in a process's first fit, and that of 10^6 points (48 MB,
// more than a thread keeps) 11,700 in every fit, a sixth of it. Its values are read and
// written one by one or through fit::TallQr, whose results do not depend on where the
// storage lies.
class LongMat {
public:
    void resize(Eigen::Index rows, Eigen::Index cols)
    {
        const std::size_t k = std::size_t(rows) * std::size_t(cols);
        if (values_.capacity() < k) values_.clear();   // the old values are not moved
        values_.resize(k);
        rows_ = rows;
        cols_ = cols;
    }
    Eigen::Index rows() const { return rows_; }
    Eigen::Index cols() const { return cols_; }
    Eigen::Index size() const { return rows_ * cols_; }
    const double *data() const { return values_.data(); }
    Eigen::Map<Vec> col(Eigen::Index j) { return {values_.data() + j * rows_, rows_}; }
    Eigen::Map<const Vec> col(Eigen::Index j) const { return {values_.data() + j * rows_, rows_}; }
    void swap(LongMat &other) noexcept
    {
        values_.swap(other.values_);
        std::swap(rows_, other.rows_);
        std::swap(cols_, other.cols_);
    }

private:
    HugeLongVector<double> values_;
    Eigen::Index rows_ = 0, cols_ = 0;
};

struct Triangle {
    Mat R;
    Vec qtf;
    void take(const LongMat &J, const Vec &f, fit::TallQr &qr)
    {
        const Eigen::Index n = J.cols();
        R.resize(n, n);
        qtf.resize(n);
        qr.factor(J.data(), size_t(J.rows()), size_t(n), size_t(J.rows()), f.data(), R.data(), qtf.data());
    }
    Vec gradient() const { return R.triangularView<Eigen::Upper>().transpose() * qtf; }
};

struct TrSvd {
    Vec s, uf;
    Mat V;
};

// numpy.linalg.svd(A, full_matrices=False) applied to f, for A = Q [R; B] and f's part
// Qᵀf = [qtf; 0] (B the n×n diagonal rows of the augmented Jacobian, or none): s, V and
// Uᵀf from the SVD of the triangle of [R; B] (A = Q Q₂ R₂, R₂ = U_r S Vᵀ, so
// Uᵀf = U_rᵀ Q₂ᵀ [qtf; 0]).
TrSvd thinSvd(const Mat &R, const Vec &qtf, const Vec *diagRows)
{
    const Eigen::Index n = R.cols();
    Mat R2;
    Vec q2;
    if (!diagRows) {
        R2 = R;
        q2 = qtf;
    } else {
        Mat stacked = Mat::Zero(2 * n, n);
        stacked.topRows(n) = R.triangularView<Eigen::Upper>();
        stacked.bottomRows(n).diagonal() = *diagRows;
        Vec rhs = Vec::Zero(2 * n);
        rhs.head(n) = qtf;
        const Eigen::HouseholderQR<Mat> qr(stacked);
        R2 = qr.matrixQR().topRows(n).triangularView<Eigen::Upper>();
        q2 = (qr.householderQ().transpose() * rhs).head(n);
    }
    Eigen::JacobiSVD<Mat> svd(R2, Eigen::ComputeFullU | Eigen::ComputeFullV);
    TrSvd out;
    out.s = svd.singularValues();
    out.V = svd.matrixV();
    out.uf = svd.matrixU().transpose() * q2;
    return out;
}

struct TrStep {
    Vec p;
    double alpha;
};

TrStep solveLsqTrustRegion(Eigen::Index n, Eigen::Index m, const Vec &uf, const Vec &s, const Mat &V, double Delta,
                           double initialAlpha)
{
    const Vec suf = s.cwiseProduct(uf);
    auto phiAndDerivative = [&](double alpha) {
        const Vec denom = s.array().square() + alpha;
        const double pNorm = (suf.array() / denom.array()).matrix().norm();
        const double phi = pNorm - Delta;
        const double phiPrime = -(suf.array().square() / denom.array().cube()).sum() / pNorm;
        return std::pair{phi, phiPrime};
    };
    bool fullRank = false;
    if (m >= n) {
        const double threshold = kEps * double(m) * s[0];
        fullRank = s[n - 1] > threshold;
    }
    if (fullRank) {
        const Vec p = -V * (uf.array() / s.array()).matrix();
        if (p.norm() <= Delta) return {p, 0.0};
    }
    double alphaUpper = suf.norm() / Delta;
    double alphaLower = 0.0;
    if (fullRank) {
        const auto [phi, phiPrime] = phiAndDerivative(0.0);
        alphaLower = -phi / phiPrime;
    }
    double alpha = (!fullRank && initialAlpha == 0) ? std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper))
                                                    : initialAlpha;
    for (int it = 0; it < 10; ++it) {
        if (alpha < alphaLower || alpha > alphaUpper) alpha = std::max(0.001 * alphaUpper, std::sqrt(alphaLower * alphaUpper));
        const auto [phi, phiPrime] = phiAndDerivative(alpha);
        if (phi < 0) alphaUpper = alpha;
        const double ratio = phi / phiPrime;
        alphaLower = std::max(alphaLower, alpha - ratio);
        alpha -= (phi + Delta) * ratio / Delta;
        if (std::abs(phi) < 0.01 * Delta) break;
    }
    Vec p = -V * (suf.array() / (s.array().square() + alpha)).matrix();
    p *= Delta / p.norm();
    return {p, alpha};
}

std::pair<double, double> updateTrRadius(double Delta, double actual, double predicted, double stepNorm, bool boundHit)
{
    double ratio;
    if (predicted > 0)
        ratio = actual / predicted;
    else if (predicted == actual && actual == 0)
        ratio = 1;
    else
        ratio = 0;
    if (ratio < 0.25)
        Delta = 0.25 * stepNorm;
    else if (ratio > 0.75 && boundHit)
        Delta *= 2.0;
    return {Delta, ratio};
}

int checkTermination(double dF, double F, double dxNorm, double xNorm, double ratio, double ftol, double xtol)
{
    const bool f = dF < ftol * F && ratio > 0.25;
    const bool x = dxNorm < xtol * (xtol + xNorm);
    if (f && x) return 4;
    if (f) return 2;
    if (x) return 3;
    return -1;
}

// The storage of a trust-region fit of the data's length (the Jacobian and the two
// vectors of residuals). A fit's thread keeps it for its next fit while it is at most 32 MiB, so
// that fits in a row do not map fresh pages (a tenth of a 10^4-point fit went to the
// kernel's page faults).
struct TrfStorage {
    LongMat J;
    Vec f0, fNew;   // the residuals at x and at a trial step (they trade places)
    Eigen::Index values() const { return J.size() + f0.size() + fNew.size(); }
};
constexpr Eigen::Index kKeptTrfValues = Eigen::Index(1) << 22;
TrfStorage &keptTrfStorage()
{
    thread_local TrfStorage kept;
    return kept;
}

// a resized to rows×cols; storage it takes anew is asked for huge pages before its
// first touch. The residuals of 10^6 points (8 MB each, more than a thread keeps) are
// made anew in every fit.
template <class M>
void resizeOnHugePages(M &a, Eigen::Index rows, Eigen::Index cols)
{
    const double *before = a.data();
    a.resize(rows, cols);
    if (a.data() != before) adviseHugePages(a.data(), std::size_t(a.size()) * sizeof(double));
}

struct Problem {
    Objective &obj;
    Bounds bounds;
    long nfev = 0;
    void fun(const Vec &x, Vec &f)
    {
        resizeOnHugePages(f, Eigen::Index(obj.m), 1);
        obj.residual(x.data(), false, f.data());
    }
    // approx_derivative(method="2-point", f0=f, bounds), into J (kept between
    // iterations; the fit reads it only through its triangle).
    LongMat J;
    void jac(const Vec &x0, const Vec &f0)
    {
        const Eigen::Index n = x0.size();
        Vec h(n);
        for (Eigen::Index i = 0; i < n; ++i) {
            const double sign = x0[i] >= 0 ? 1.0 : -1.0;
            h[i] = std::sqrt(kEps) * sign * std::max(1.0, std::abs(x0[i]));
        }
        if (bounds.any) {
            for (Eigen::Index i = 0; i < n; ++i) {
                const double lower = x0[i] - bounds.lb[i], upper = bounds.ub[i] - x0[i];
                const double xh = x0[i] + h[i];
                const bool violated = xh < bounds.lb[i] || xh > bounds.ub[i];
                const bool fitting = std::abs(h[i]) <= std::max(lower, upper);
                if (violated && fitting) h[i] = -h[i];
                if (!fitting) h[i] = upper >= lower ? upper : -lower;
            }
        }
        std::vector<std::vector<double>> xs(static_cast<size_t>(n), std::vector<double>(x0.data(), x0.data() + n));
        std::vector<double> dx(static_cast<size_t>(n));
        for (Eigen::Index i = 0; i < n; ++i) {
            xs[size_t(i)][size_t(i)] = x0[i] + h[i];
            dx[size_t(i)] = xs[size_t(i)][size_t(i)] - x0[i];
        }
        obj.count(long(n));
        J.resize(f0.size(), n);
        // The columns one after another, as probes: a part of a sum that a column does
        // not move is taken from the memo (each evaluation shares its points out over
        // the cores left idle). Columns side by side on other threads evaluated every
        // part of the sum, twice the work, and on a loaded machine waited for cores.
        // A model that can takes the difference (f - f0) / dx, by the reciprocal, in
        // its pass over the data; the others' columns are differenced here.
        std::vector<Eigen::Index> left;
        {
            const Probing probing(obj);
            struct Restore {
                Objective &obj;
                ColumnDifference *before;
                ~Restore() { obj.difference = before; }
            } restore{obj, obj.difference};
            for (Eigen::Index i = 0; i < n; ++i) {
                ColumnDifference d;
                d.f0 = f0.data();
                d.s = 1.0 / dx[size_t(i)];
                obj.difference = &d;
                obj.setParams(xs[size_t(i)].data(), false);
                obj.residualAtParams(J.col(i).data());
                if (!d.taken) left.push_back(i);
            }
        }
        if (left.empty()) return;
        const Eigen::Index m = f0.size(), k = Eigen::Index(left.size());
        constexpr Eigen::Index kShare = Eigen::Index(1) << 14;
        const Eigen::Index pieces = (m + kShare - 1) / kShare;
        fit::runShares(size_t(k * pieces), [&](size_t s) {
            const Eigen::Index i = left[size_t(Eigen::Index(s) / pieces)], b = (Eigen::Index(s) % pieces) * kShare,
                               len = std::min(m, b + kShare) - b;
            const double r = 1.0 / dx[size_t(i)];
            J.col(i).segment(b, len) = (J.col(i).segment(b, len) - f0.segment(b, len)) * r;
        }, m * k >= (Eigen::Index(1) << 18) ? -1 : 0);
    }
};

const char *trfMessage(int status)
{
    switch (status) {
    case 0: return "The maximum number of function evaluations is exceeded.";
    case 1: return "`gtol` termination condition is satisfied.";
    case 2: return "`ftol` termination condition is satisfied.";
    case 3: return "`xtol` termination condition is satisfied.";
    case 4: return "Both `ftol` and `xtol` termination conditions are satisfied.";
    default: return "Improper input parameters status returned from `leastsq`";
    }
}

// The trust-region fit's own stops where its numbers are not finite (SciPy goes on
// with them: its sum of squares of inf never shrinks, a step of NaN makes the radius
// NaN, and both ran to the evaluation limit with 50,000 evaluations, the second ending
// on parameters of NaN).
constexpr int kCostNotFinite = -2;       // the sum of squares at the start (residuals beyond 1e154)
constexpr int kStepNotFinite = -3;       // the step from x (its products overflowed)
constexpr int kJacobianNotFinite = -4;   // the Jacobian at x

struct TrfResult {
    Vec x;
    Mat R;   // the triangle of the Jacobian's QR at x (empty: the Jacobian there is not finite)
    long nfev;
    int status;
    Eigen::Index badColumn = -1;   // kJacobianNotFinite: the first column that is not finite
};

// Whether two columns of J are equal, to the rounding of the differences they are made
// of (a millionth), or one is all zero: two parameters with the same effect, whose JᵀJ
// is singular.
bool sameEffect(const LongMat &J)
{
    const Eigen::Index m = J.rows(), n = J.cols();
    auto equal = [](double u, double v) { return std::abs(u - v) <= 1e-6 * std::max(std::abs(u), std::abs(v)); };
    for (Eigen::Index a = 0; a < n; ++a) {
        if ((J.col(a).array() == 0.0).all()) return true;
        for (Eigen::Index b = a + 1; b < n; ++b)
            if (std::equal(J.col(a).data(), J.col(a).data() + m, J.col(b).data(), equal)) return true;
    }
    return false;
}

// After a Jacobian: -1 where its triangle is finite; else the first column of J that
// holds a value that is not finite, or n where every value is finite and the triangle
// overflowed.
Eigen::Index nonFiniteColumn(const LongMat &J, const Mat &R, const Vec &qtf)
{
    if (R.allFinite() && qtf.allFinite()) return -1;
    for (Eigen::Index j = 0; j < J.cols(); ++j)
        if (!J.col(j).allFinite()) return j;
    return J.cols();
}

// Select the best step according to the Trust Region Reflective algorithm (R_h the
// triangle of the scaled Jacobian J_h).
std::pair<Vec, double> selectStep(const Vec &x, const Mat &R_h, const Vec &diag_h, const Vec &g_h, Vec p, Vec p_h,
                                  const Vec &d, double Delta, const Bounds &b, double theta, Vec &stepH, QuadWork &work)
{
    if (inBounds(x + p, b)) {
        const double pValue = evaluateQuadratic(R_h, g_h, p_h, &diag_h, work);
        stepH = p_h;
        return {p, -pValue};
    }
    auto [pStride, hits] = stepToBound(x, p, b);
    Vec r_h = p_h;
    for (Eigen::Index i = 0; i < r_h.size(); ++i)
        if (hits[i] != 0) r_h[i] *= -1;
    Vec r = d.cwiseProduct(r_h);
    p *= pStride;
    p_h *= pStride;
    const Vec xOnBound = x + p;
    const double toTr = intersectTrustRegion(p_h, r_h, Delta).second;
    const double toBound = stepToBound(xOnBound, r, b).first;
    double rStride = std::min(toBound, toTr);
    double rStrideL, rStrideU;
    if (rStride > 0) {
        rStrideL = (1 - theta) * pStride / rStride;
        rStrideU = rStride == toBound ? theta * toBound : toTr;
    } else {
        rStrideL = 0;
        rStrideU = -1;
    }
    double rValue;
    if (rStrideL <= rStrideU) {
        const Quadratic1d q = buildQuadratic1d(R_h, g_h, r_h, &diag_h, &p_h, work);
        const auto [stride, value] = minimizeQuadratic1d(q.a, q.b, rStrideL, rStrideU, q.c);
        rValue = value;
        r_h *= stride;
        r_h += p_h;
        r = r_h.cwiseProduct(d);
    } else {
        rValue = kInf;
    }
    p *= theta;
    p_h *= theta;
    const double pValue = evaluateQuadratic(R_h, g_h, p_h, &diag_h, work);
    Vec ag_h = -g_h;
    Vec ag = d.cwiseProduct(ag_h);
    const double agTr = Delta / ag_h.norm();
    const double agBound = stepToBound(x, ag, b).first;
    double agStride = agBound < agTr ? theta * agBound : agTr;
    const Quadratic1d q = buildQuadratic1d(R_h, g_h, ag_h, &diag_h, nullptr, work);
    const auto [agS, agValue] = minimizeQuadratic1d(q.a, q.b, 0, agStride);
    agStride = agS;
    ag_h *= agStride;
    ag *= agStride;
    if (pValue < rValue && pValue < agValue) {
        stepH = p_h;
        return {p, -pValue};
    }
    if (rValue < pValue && rValue < agValue) {
        stepH = r_h;
        return {r, -rValue};
    }
    stepH = ag_h;
    return {ag, -agValue};
}

// SciPy's trf with the exact trust-region solver. pb.J holds the Jacobian at x; every
// pass over it is the one that takes its triangle (Triangle::take), after each new
// Jacobian: the scaled Jacobian, the augmented one, its SVD, Jᵀf and the quadratic
// model's products are all n×n work from that triangle.
TrfResult trf(Problem &pb, Vec x, Vec &f, long maxNfev, TrfStorage &store)
{
    const double ftol = 1e-8, xtol = 1e-8, gtol = 1e-8;
    const Eigen::Index n = pb.J.cols();
    // The rows of data, not the zeros that pad fewer points to a square: SciPy's
    // Gauss-Newton step needs m >= n.
    const Eigen::Index m = pb.obj.points ? Eigen::Index(pb.obj.points) : pb.J.rows();
    const Bounds &b = pb.bounds;
    long nfev = 1;
    double cost = 0.5 * f.dot(f);
    fit::TallQr tall;
    Triangle tri;
    if (!std::isfinite(cost)) return {std::move(x), Mat(), nfev, kCostNotFinite};
    tri.take(pb.J, f, tall);
    if (const Eigen::Index bad = nonFiniteColumn(pb.J, tri.R, tri.qtf); bad >= 0)
        return bad < n ? TrfResult{std::move(x), Mat(), nfev, kJacobianNotFinite, bad}
                       : TrfResult{std::move(x), Mat(), nfev, kStepNotFinite};
    Vec g = tri.gradient();
    double Delta;
    Vec v = Vec::Ones(n), dv = Vec::Zero(n);
    auto scaling = [&] {
        v.setOnes();
        dv.setZero();
        if (!b.any) return;
        for (Eigen::Index i = 0; i < n; ++i) {
            if (g[i] < 0 && std::isfinite(b.ub[i])) {
                v[i] = b.ub[i] - x[i];
                dv[i] = -1;
            }
            if (g[i] > 0 && std::isfinite(b.lb[i])) {
                v[i] = x[i] - b.lb[i];
                dv[i] = 1;
            }
        }
    };
    scaling();
    Delta = b.any ? (x.array() / v.array().sqrt()).matrix().norm() : x.norm();
    if (Delta == 0) Delta = 1.0;
    double alpha = 0.0;
    int status = -1;
    Vec xNew;
    Vec &fNew = store.fNew;   // kept between iterations, so long data are not allocated anew
    QuadWork work;
    Mat R_h;
    while (true) {
        scaling();
        const double gNorm = b.any ? g.cwiseProduct(v).lpNorm<Eigen::Infinity>() : g.lpNorm<Eigen::Infinity>();
        if (gNorm < gtol) status = 1;
        if (status != -1 || nfev == maxNfev) break;
        Vec d, diag_h, g_h;
        TrSvd svd;
        if (b.any) {
            d = v.array().sqrt();
            diag_h = g.cwiseProduct(dv);
            g_h = d.cwiseProduct(g);
            // J_h = J D = Q (R D); the augmented Jacobian [J_h; diag(diag_h)^½] and
            // [f; 0] reduce to [R D; diag(diag_h)^½] and [Qᵀf; 0].
            R_h = tri.R * d.asDiagonal();
            const Vec rows = diag_h.array().sqrt().matrix();
            svd = thinSvd(R_h, tri.qtf, &rows);
        } else {
            d = Vec::Ones(n);
            g_h = g;
            R_h = tri.R;
            svd = thinSvd(R_h, tri.qtf, nullptr);
        }
        const double theta = std::max(0.995, 1 - gNorm);
        double actual = -1;
        double costNew = cost;
        while (actual <= 0 && nfev < maxNfev) {
            const TrStep tr = solveLsqTrustRegion(n, m, svd.uf, svd.s, svd.V, Delta, alpha);
            alpha = tr.alpha;
            Vec step, stepH;
            double predicted;
            if (b.any) {
                const Vec p = d.cwiseProduct(tr.p);
                auto [st, pred] = selectStep(x, R_h, diag_h, g_h, p, tr.p, d, Delta, b, theta, stepH, work);
                step = st;
                predicted = pred;
                xNew = strictlyFeasible(x + step, b, 0);
            } else {
                stepH = tr.p;
                predicted = -evaluateQuadratic(R_h, g_h, stepH, nullptr, work);
                step = stepH;
                xNew = x + step;
            }
            // A step that is not finite (its products overflowed: data near 1e150 and
            // beyond) would make the radius NaN, and every step after it.
            if (!xNew.allFinite()) return {std::move(x), Mat(), nfev, kStepNotFinite};
            pb.fun(xNew, fNew);
            ++nfev;
            const double stepHNorm = stepH.norm();
            if (!fNew.allFinite()) {
                Delta = 0.25 * stepHNorm;
                if (!std::isfinite(Delta)) return {std::move(x), Mat(), nfev, kStepNotFinite};
                continue;
            }
            costNew = 0.5 * fNew.dot(fNew);
            actual = cost - costNew;
            const auto [DeltaNew, ratio] = updateTrRadius(Delta, actual, predicted, stepHNorm, stepHNorm > 0.95 * Delta);
            const double stepNorm = step.norm();
            status = checkTermination(actual, cost, stepNorm, x.norm(), ratio, ftol, xtol);
            if (status != -1) break;
            alpha *= Delta / DeltaNew;
            Delta = DeltaNew;
        }
        if (actual > 0) {
            x = xNew;
            f.swap(fNew);
            cost = costNew;
            pb.jac(x, f);
            tri.take(pb.J, f, tall);
            if (const Eigen::Index bad = nonFiniteColumn(pb.J, tri.R, tri.qtf); bad >= 0) {
                // The step that met a termination test is the result, as in SciPy, which
                // takes the Jacobian there for its covariance only (lmfit's errors are
                // then NaN): where that Jacobian is not finite (the result lies at the
                // edge of the model's domain, a Beta whose small step of w2 takes a power
                // of a negative number) the fit has converged without uncertainties. It
                // was said as a failure, and the window showed no result.
                if (status > 0) return {std::move(x), Mat(), nfev, status};
                return bad < n ? TrfResult{std::move(x), Mat(), nfev, kJacobianNotFinite, bad}
                               : TrfResult{std::move(x), Mat(), nfev, kStepNotFinite};
            }
            g = tri.gradient();
        }
    }
    if (status == -1) status = 0;
    return {std::move(x), std::move(tri.R), nfev, status};
}

} // namespace

Outcome least_squares(Objective &obj)
{
    const Eigen::Index n = Eigen::Index(obj.nvar());
    Problem pb{obj, {}, 0, {}};
    pb.bounds.lb.resize(n);
    pb.bounds.ub.resize(n);
    Vec x0(n);
    for (Eigen::Index k = 0; k < n; ++k) {
        const Parameter &p = obj.params.items()[size_t(obj.varIdx[size_t(k)])];
        x0[k] = obj.initExternal[size_t(k)];
        pb.bounds.lb[k] = p.min;
        pb.bounds.ub[k] = p.max;
        pb.bounds.any = pb.bounds.any || std::isfinite(p.min) || std::isfinite(p.max);
    }
    if (!inBounds(x0, pb.bounds)) throw ValueError("`x0` is infeasible.");
    Outcome out;
    out.transformed = false;
    TrfStorage store;
    std::swap(store, keptTrfStorage());
    pb.J.swap(store.J);
    struct Keep {
        TrfStorage &store;
        LongMat &J;
        ~Keep()
        {
            store.J.swap(J);
            if (store.values() <= kKeptTrfValues) std::swap(store, keptTrfStorage());
        }
    } keep{store, pb.J};
    try {
        x0 = strictlyFeasible(x0, pb.bounds, 1e-10);
        Vec &f0 = store.f0;
        pb.fun(x0, f0);
        if (!f0.allFinite()) throw ValueError("Residuals are not finite in the initial point.");
        pb.jac(x0, f0);
        TrfResult r = trf(pb, x0, f0, 2 * obj.maxNfev, store);
        out.x.assign(r.x.data(), r.x.data() + n);
        out.nfev = r.nfev;
        if (r.status < -1) {
            out.success = false;
            out.nonfinite = true;
            obj.setParams(r.x.data(), false);
            QStringList values;
            for (const Parameter &p : obj.params.items())
                if (!p.isDerived()) values << QStringLiteral("%1 = %2").arg(p.name, formatPyFloat(p.value));
            const QString at = values.join(QStringLiteral(", "));
            if (r.status == kJacobianNotFinite)
                out.message = QCoreApplication::translate("CurveFitModel", "The fit stopped at %1: a small step of %2 "
                                                                           "from there makes the model not a finite "
                                                                           "number, so its slope cannot be taken.")
                                  .arg(at, obj.varNames.value(qsizetype(r.badColumn)));
            else if (r.status == kStepNotFinite)
                out.message = QCoreApplication::translate("CurveFitModel",
                                                          "The fit stopped at %1: its next step is not a finite "
                                                          "number, since its residuals and their slopes are too large "
                                                          "for the arithmetic of the fit. Fit the data in units that "
                                                          "make them smaller.")
                                  .arg(at);
            // kCostNotFinite: fit() says why, from the chi-square of inf.
            return out;
        }
        out.success = r.status > 0;
        out.message = QString::fromLatin1(trfMessage(r.status));
        // JᵀJ = RᵀR, from the final Jacobian's triangle. Where two parameters have the
        // same effect (a model's offset beside a line's intercept or a constant) JᵀJ is
        // singular: lmfit's inv then fails and the fit has no uncertainties. The inverse
        // of RᵀR, whose rounding hides that, gave numbers of no meaning instead: a
        // standard error of 0 beside NaN ones, and an uncertainty band of NaN.
        if (r.R.rows() == n && !sameEffect(pb.J)) {
            const Mat hess = r.R.transpose() * r.R;
            const Mat cov = hess.partialPivLu().inverse();
            if (cov.allFinite()) out.covar.assign(cov.data(), cov.data() + n * n);   // symmetric
        }
    } catch (const AbortFit &) {
        out.x = obj.lastX.empty() ? obj.initExternal : obj.lastX;
        out.success = false;
        out.message = obj.cancelled ? QStringLiteral("Fit cancelled.")
                                    : QStringLiteral("Fit aborted: number of function evaluations > %1").arg(obj.maxNfev);
    }
    return out;
}

} // namespace velmora::curvefit::detail
