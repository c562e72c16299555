// The scalar and global minimisation methods of fit(): each minimises lmfit's penalty
// (the sum of squared residuals) over the varied parameters, in lmfit's internal
// (bounds-transformed) space where lmfit works there, else between the bounds.
#include "velmora/apps/curveFitting/funcmodel/minimizers.h"

#include "core/errors.h"

#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <random>

namespace velmora::curvefit::detail {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kHalfPi = M_PI / 2.0;

QString abortMessage(const Objective &obj)
{
    return obj.cancelled ? QStringLiteral("Fit cancelled.")
                         : QStringLiteral("Fit aborted: number of function evaluations > %1").arg(obj.maxNfev);
}

// SciPy's Nelder-Mead (adaptive off, xatol = fatol = 1e-4), step by step.
Outcome nelder(Objective &obj)
{
    const size_t N = obj.nvar();
    const double rho = 1, chi = 2, psi = 0.5, sigma = 0.5;
    const long maxiter = 2 * obj.maxNfev;
    std::vector<std::vector<double>> sim(N + 1, obj.initInternal);
    for (size_t k = 0; k < N; ++k) {
        double &y = sim[k + 1][k];
        y = y != 0 ? (1 + 0.05) * y : 0.00025;
    }
    std::vector<double> fsim(N + 1, kInf);
    long fcalls = 0;
    // A vertex where the model is not a number is the worst of all (NumPy's argsort puts
    // NaN last); as NaN it would break the ordering and the convergence test.
    auto f = [&](const std::vector<double> &x) {
        ++fcalls;
        const double v = obj.penalty(x.data(), true);
        return std::isnan(v) ? kInf : v;
    };
    auto order = [&] {
        std::vector<size_t> ind(N + 1);
        std::iota(ind.begin(), ind.end(), 0);
        std::stable_sort(ind.begin(), ind.end(), [&](size_t a, size_t b) { return fsim[a] < fsim[b]; });
        std::vector<std::vector<double>> s2(N + 1);
        std::vector<double> f2(N + 1);
        for (size_t i = 0; i <= N; ++i) {
            s2[i] = sim[ind[i]];
            f2[i] = fsim[ind[i]];
        }
        sim.swap(s2);
        fsim.swap(f2);
    };
    for (size_t k = 0; k <= N; ++k) fsim[k] = f(sim[k]);
    order();
    long iterations = 1;
    auto combine = [&](double a, const std::vector<double> &u, double b, const std::vector<double> &v) {
        std::vector<double> out(N);
        for (size_t i = 0; i < N; ++i) out[i] = a * u[i] - b * v[i];
        return out;
    };
    while (iterations < maxiter) {
        double xspread = 0, fspread = 0;
        for (size_t j = 1; j <= N; ++j) {
            for (size_t i = 0; i < N; ++i) xspread = std::max(xspread, std::abs(sim[j][i] - sim[0][i]));
            fspread = std::max(fspread, std::abs(fsim[0] - fsim[j]));
        }
        if (xspread <= 1e-4 && fspread <= 1e-4) break;
        std::vector<double> xbar(N, 0.0);
        for (size_t j = 0; j < N; ++j)
            for (size_t i = 0; i < N; ++i) xbar[i] += sim[j][i];
        for (double &v : xbar) v /= double(N);
        const std::vector<double> xr = combine(1 + rho, xbar, rho, sim[N]);
        const double fxr = f(xr);
        bool doshrink = false;
        if (fxr < fsim[0]) {
            const std::vector<double> xe = combine(1 + rho * chi, xbar, rho * chi, sim[N]);
            const double fxe = f(xe);
            if (fxe < fxr) {
                sim[N] = xe;
                fsim[N] = fxe;
            } else {
                sim[N] = xr;
                fsim[N] = fxr;
            }
        } else if (fxr < fsim[N - 1]) {
            sim[N] = xr;
            fsim[N] = fxr;
        } else if (fxr < fsim[N]) {
            const std::vector<double> xc = combine(1 + psi * rho, xbar, psi * rho, sim[N]);
            const double fxc = f(xc);
            if (fxc <= fxr) {
                sim[N] = xc;
                fsim[N] = fxc;
            } else {
                doshrink = true;
            }
        } else {
            std::vector<double> xcc(N);
            for (size_t i = 0; i < N; ++i) xcc[i] = (1 - psi) * xbar[i] + psi * sim[N][i];
            const double fxcc = f(xcc);
            if (fxcc < fsim[N]) {
                sim[N] = xcc;
                fsim[N] = fxcc;
            } else {
                doshrink = true;
            }
        }
        if (doshrink)
            for (size_t j = 1; j <= N; ++j) {
                for (size_t i = 0; i < N; ++i) sim[j][i] = sim[0][i] + sigma * (sim[j][i] - sim[0][i]);
                fsim[j] = f(sim[j]);
            }
        ++iterations;
        order();
    }
    Outcome out;
    out.x = sim[0];
    out.nfev = fcalls;
    out.success = iterations < maxiter;
    out.message = out.success ? QStringLiteral("Optimization terminated successfully.")
                              : QStringLiteral("Maximum number of iterations has been exceeded.");
    return out;
}

// ---- local minimisers on NLopt ----

// The largest value COBYLA is given, in units of the sum of squares at the start.
constexpr double kCobylaCeiling = 1e100;

struct NloptData {
    Objective *obj;
    bool transform;
    bool aborted = false;
    long calls = 0;
    nlopt_opt opt = nullptr;
    // COBYLA: NLopt's squares the function values in its trust-region steps, and a value
    // beyond 1e154 (an infinity, or the infinity given for NaN) sent it round without
    // end, neither evaluating nor looking at the stop flag, so the fit could not be
    // stopped and a window closed on it waited for ever. It ends at NaN, as SciPy's does
    // ("NaN result encountered."), and takes larger values as kCobylaCeiling (no worse
    // point it could tell from them).
    // Values below that still overflowed it: it divides differences of the values by
    // its trust radius and squares the quotients, and 1e150 (the ceiling it had) beside
    // values near 1 (an exponential's time constant stepping across 0, where the sum is
    // inf) went round without end as well. It sees the sum of squares divided by the sum
    // at the start (the first evaluation; its steps do not depend on that scale), so its
    // values start at 1 whatever the data's units, and anything beyond 1e100 of that as
    // 1e100.
    bool cobyla = false;
    bool nanStopped = false;
    // The factor the gradient methods see the sum of squares and its gradient times
    // (localSearch).
    double scale = 1.0;
    // Central differences in place of SciPy's forward ones (localSearch, at a stall).
    bool central = false;
    // An error of the model (its values not finite), held while NLopt is stopped and
    // thrown again once it has returned.
    std::exception_ptr error = nullptr;
    // SLSQP: NLopt's went on without end at the optimum of a power law between bounds,
    // its steps from the forward differences' rounding moving the sum of squares by 1e-13
    // of itself each time, above NLopt's relative test and below any progress, until the
    // fit's evaluation limit ended it as aborted where lmfit's converges. Such a search is
    // stopped as stalled (NLOPT_FAILURE, for localSearch to take up or settle) when
    // 100 (n + 1) evaluations lower the least sum seen by less than 1e-12 of it.
    bool watchStall = false;
    bool stalled = false;
    double least = HUGE_VAL, mark = HUGE_VAL;
    long markCalls = 0;
};

// The penalty with SciPy's forward-difference gradient (step sqrt(eps) * max(1, |x|)).
double nloptObjective(unsigned n, const double *x, double *grad, void *data)
{
    auto *d = static_cast<NloptData *>(data);
    // NLopt may call once more before it heeds the stop: nothing is evaluated then, and
    // nothing counted (the report's count of evaluations went past the limit).
    if (d->aborted || d->error) return HUGE_VAL;
    try {
        ++d->calls;
        const double f0 = d->obj->penalty(x, d->transform);
        if (d->cobyla) {
            if (std::isnan(f0)) {
                d->nanStopped = true;
                nlopt_force_stop(d->opt);
                return kCobylaCeiling;
            }
            if (d->calls == 1 && std::isfinite(f0) && f0 > 0) d->scale = 1.0 / f0;
            return std::min(d->scale * f0, kCobylaCeiling);
        }
        if (grad && d->central) {
            // SciPy's three-point step, cbrt(eps) * max(1, |x|).
            std::vector<double> xh(x, x + n);
            for (unsigned i = 0; i < n; ++i) {
                const double h = std::cbrt(kEps) * std::max(1.0, std::abs(x[i]));
                xh[i] = x[i] + h;
                const double up = xh[i];
                d->calls += 2;
                const double fu = d->obj->penalty(xh.data(), d->transform);
                xh[i] = x[i] - h;
                const double fd = d->obj->penalty(xh.data(), d->transform);
                grad[i] = d->scale * ((fu - fd) / (up - xh[i]));
                xh[i] = x[i];
            }
        } else if (grad) {
            std::vector<double> xh(x, x + n);
            for (unsigned i = 0; i < n; ++i) {
                const double sign = x[i] >= 0 ? 1.0 : -1.0;
                const double h = std::sqrt(kEps) * sign * std::max(1.0, std::abs(x[i]));
                xh[i] = x[i] + h;
                const double dx = xh[i] - x[i];
                ++d->calls;
                grad[i] = d->scale * ((d->obj->penalty(xh.data(), d->transform) - f0) / dx);
                xh[i] = x[i];
            }
        }
        if (d->watchStall) {
            if (f0 < d->least) d->least = f0;
            if (d->calls - d->markCalls >= 100 * long(n + 1)) {
                if (std::isfinite(d->mark) && !(d->least < d->mark * (1 - 1e-12))) {
                    d->stalled = true;
                    nlopt_force_stop(d->opt);
                }
                d->mark = d->least;
                d->markCalls = d->calls;
            }
        }
        return std::isnan(f0) ? HUGE_VAL : d->scale * f0;
    } catch (const AbortFit &) {
        d->aborted = true;
        nlopt_force_stop(d->opt);
        return HUGE_VAL;
    } catch (const ValueError &) {
        d->error = std::current_exception();
        nlopt_force_stop(d->opt);
        return HUGE_VAL;
    }
}

struct LocalResult {
    std::vector<double> x;
    double f = kInf;
    bool ok = false;
    bool aborted = false;
    long calls = 0;
    nlopt_result rc = NLOPT_SUCCESS;
    QString message;
};

LocalResult nloptLocal(Objective &obj, nlopt_algorithm algorithm, std::vector<double> x, bool transform,
                       const std::vector<double> *lb = nullptr, const std::vector<double> *ub = nullptr,
                       double scale = 1.0, bool central = false)
{
    const unsigned n = unsigned(x.size());
    NloptData data{&obj, transform};
    data.scale = scale;
    data.central = central;
    nlopt_opt opt = nlopt_create(algorithm, n);
    data.opt = opt;
    data.cobyla = algorithm == NLOPT_LN_COBYLA;
    data.watchStall = algorithm == NLOPT_LD_SLSQP;
    nlopt_set_min_objective(opt, nloptObjective, &data);
    if (lb) nlopt_set_lower_bounds(opt, lb->data());
    if (ub) nlopt_set_upper_bounds(opt, ub->data());
    nlopt_set_ftol_rel(opt, 1e-15);
    nlopt_set_xtol_rel(opt, 1e-12);
    // One evaluation more than the fit's limit, so that the objective's own count ends
    // the fit at its limit, aborted, as lmfit's does: COBYLA evaluates once a call, and
    // with NLopt's limit at the fit's it stopped there itself (NLOPT_MAXEVAL_REACHED),
    // reported as a success; the window said "fitting success!" for a fit cut off
    // where it stood.
    nlopt_set_maxeval(opt, int(std::min<long>(obj.maxNfev + 1, 1L << 30)));
    if (algorithm == NLOPT_LN_COBYLA) {
        std::vector<double> step(n);
        for (unsigned i = 0; i < n; ++i) step[i] = 1.0;   // SciPy's rhobeg
        nlopt_set_initial_step(opt, step.data());
    }
    double f = kInf;
    nlopt_result rc = nlopt_optimize(opt, x.data(), &f);
    if (data.stalled && rc == NLOPT_FORCED_STOP) rc = NLOPT_FAILURE;
    nlopt_destroy(opt);
    if (data.error) std::rethrow_exception(data.error);
    LocalResult r;
    r.x = std::move(x);
    r.f = f / data.scale;
    r.aborted = data.aborted;
    r.calls = data.calls;
    r.rc = rc;
    // Stopping at the limit of the forward-difference gradient's precision is convergence.
    r.ok = !data.aborted && !data.nanStopped && ((rc > 0 && rc != NLOPT_MAXEVAL_REACHED) || rc == NLOPT_ROUNDOFF_LIMITED);
    if (data.nanStopped) {
        r.message = QStringLiteral("NaN result encountered.");
        return r;
    }
    switch (rc) {
    case NLOPT_SUCCESS:
    case NLOPT_FTOL_REACHED:
    case NLOPT_XTOL_REACHED:
    case NLOPT_STOPVAL_REACHED:
    case NLOPT_ROUNDOFF_LIMITED: r.message = QStringLiteral("Optimization terminated successfully."); break;
    case NLOPT_MAXEVAL_REACHED: r.message = QStringLiteral("Maximum number of function evaluations has been exceeded."); break;
    default: r.message = QStringLiteral("The local search failed (%1).").arg(QString::fromLatin1(nlopt_result_to_string(rc)));
    }
    return r;
}

// The decrease of the sum of squares a Gauss-Newton step from the residuals r would
// bring, with the Jacobian jac (m rows, column k at k * m): the square of r's projection on
// the Jacobian's columns, by Householder reflections. A column whose part independent of
// the columns before it is below 1e-6 of its length (two parameters of the same effect, to
// the accuracy of its differences) adds no direction: its differences would project noise.
double gaussNewtonDecrease(std::vector<double> jac, std::vector<double> r, size_t m, size_t n)
{
    size_t p = 0;   // directions taken
    for (size_t k = 0; k < n && p < m; ++k) {
        double *col = jac.data() + k * m;
        double whole = 0, rest = 0;
        for (size_t i = 0; i < m; ++i) whole += col[i] * col[i];
        for (size_t i = p; i < m; ++i) rest += col[i] * col[i];
        whole = std::sqrt(whole);
        rest = std::sqrt(rest);
        if (!(rest > 1e-6 * whole)) continue;
        // v = col[p..] + sign(col[p]) |col[p..]| e_p, reflecting col[p..] onto e_p.
        const double alpha = col[p] >= 0 ? -rest : rest;
        std::vector<double> v(col + p, col + m);
        v[0] -= alpha;
        double vv = 0;
        for (double e : v) vv += e * e;
        if (!(vv > 0)) continue;
        const auto reflect = [&](double *w) {
            double d = 0;
            for (size_t i = 0; i < v.size(); ++i) d += v[i] * w[p + i];
            const double f = 2 * d / vv;
            for (size_t i = 0; i < v.size(); ++i) w[p + i] -= f * v[i];
        };
        for (size_t j = k + 1; j < n; ++j) reflect(jac.data() + j * m);
        reflect(r.data());
        ++p;
    }
    double decrease = 0;
    for (size_t i = 0; i < p; ++i) decrease += r[i] * r[i];
    return decrease;
}

// Whether x is a minimum of the sum of squares as far as its gradient can tell: central
// differences over 1e-4 of each parameter (internal, at least 1e-4) give each
// parameter's slope and curvature, and the decrease a Newton step along each parameter
// would bring, summed, is below 1e-9 of the sum (SciPy's L-BFGS-B stops at a relative
// reduction of 2.2e-9), or below 1e-15 of the sum at the start (an exact fit, whose sum is
// rounding's). A slope within the rounding of the two sums is none, and so is a Newton
// step within the rounding of the parameter (at least 1). A parameter along which the
// sum is not convex, where it has a slope, is not at its minimum.
// Where parameters are nearly interchangeable (an exponential growth's amplitude and time
// constant) the search stalls in their long valley a millionth of the sum above its floor,
// nearer than lmfit's own run ends (SciPy's L-BFGS-B stops a hundred times as far up there),
// and that test said no. The same differences give the residuals' Jacobian, and x counts as
// a minimum too where the Gauss-Newton step from it, along every parameter at once, would
// lower the sum by less than 1e-3 of the reduced chi-square: the optimum is then nearer than
// a thirtieth of a standard error in every direction (gaussNewton; the search's last test,
// after every way of taking it up again). Throws AbortFit as the objective does.
bool stationary(Objective &obj, const std::vector<double> &x, double f0, double fstart, bool gaussNewton)
{
    if (!std::isfinite(f0)) return false;
    const size_t n = x.size(), m = obj.m;
    std::vector<double> xh = x, rup(m), rdown(m), jac(n * m);
    const auto sumsq = [](const std::vector<double> &r) {
        double s = 0;
        for (double e : r) s += e * e;
        return s;
    };
    double gain = 0;
    for (size_t i = 0; i < n; ++i) {
        const double h = 1e-4 * std::max(1.0, std::abs(x[i]));
        xh[i] = x[i] + h;
        const double hi = xh[i];
        obj.residual(xh.data(), true, rup.data());
        const double up = sumsq(rup);
        xh[i] = x[i] - h;
        const double lo = xh[i];
        obj.residual(xh.data(), true, rdown.data());
        const double down = sumsq(rdown);
        xh[i] = x[i];
        if (!std::isfinite(up) || !std::isfinite(down)) return false;
        if (up < f0 || down < f0) return false;   // a lower point one step away
        for (size_t k = 0; k < m; ++k) jac[i * m + k] = (rup[k] - rdown[k]) / (hi - lo);
        // A difference within the rounding of the two sums shows no slope.
        if (std::abs(up - down) <= 8 * kEps * std::max(up, down)) continue;
        const double slope = (up - down) / (2 * h), curvature = (up - 2 * f0 + down) / (h * h);
        if (!(curvature > 0)) return false;
        // A Newton step within the rounding of the parameter (an exact fit) is none.
        if (std::abs(slope / curvature) <= 4 * kEps * std::max(1.0, std::abs(x[i]))) continue;
        gain += slope * slope / (2 * curvature);
    }
    if (gain <= 1e-9 * f0 || gain <= 1e-15 * fstart) return true;
    if (!gaussNewton) return false;
    std::vector<double> r0(m);
    obj.residual(x.data(), true, r0.data());
    const double decrease = gaussNewtonDecrease(jac, r0, m, n);
    return decrease <= 1e-3 * f0 / double(std::max<size_t>(1, m - std::min(m, n)));
}

// A gradient method's search with restarts where NLopt gives up. Its first step from
// a start goes the whole length of the gradient and its line search halves that some
// ten times at most: where the sum of squares is large or steep (a power law, a peak
// far from its start), every trial stayed beyond the minimum and NLopt ended with
// NLOPT_FAILURE, often a few evaluations after the start or in the valley of the
// optimum itself, and the fit said "The local search failed (FAILURE)." where lmfit's
// SciPy methods converge (one fit in six of the window's models, Constant and Linear
// among them). The search is then taken up again from where it stopped with the sum
// of squares scaled by 1e-2, so that its first step is a hundredth as long, and by
// 1e-2 again while no lower point is found, down to 1e-8; after a lower point it goes on
// at the same scale. Scaling leaves NLopt's relative tests of f and x as they are but
// loosens its test of a small gradient (NLOPT_SUCCESS): a search that ends on that test
// while scaled is taken up again at the scale of 1, and its end counts only there. A
// search that finds no lower point at any scale has converged where the gradient's
// central differences show no descent either (stationary); otherwise it is taken up once
// more with central differences from its values brought back to the sine's first turn
// (below), and keeps its failure where that ends stalled as well.
LocalResult localSearch(Objective &obj, nlopt_algorithm algorithm, const std::vector<double> &x0)
{
    if (algorithm == NLOPT_LN_COBYLA) return nloptLocal(obj, algorithm, x0, true);
    // NLopt's first step, the gradient's whole length, can carry the model to where its
    // values are not finite (a typed a*x**b from a = b = 1: b near 1000 and x**b infinite),
    // and the fit ended with "The model function generated NaN values..." where lmfit's,
    // whose first step has a length of about 1, converges. Such a search is begun again
    // from the start with the sum of squares scaled by 1e-2 (a first step a hundredth as
    // long), down to 1e-8; the first error stands where every scale meets one.
    const long nfev0 = obj.nfev;
    int level0 = 0;   // the scale the first search ran at, 1e-2 to this power
    LocalResult r;
    try {
        r = nloptLocal(obj, algorithm, x0, true);
    } catch (const ValueError &) {
        const std::exception_ptr first = std::current_exception();
        for (level0 = 1;; ++level0) {
            if (level0 > 4) std::rethrow_exception(first);
            const long spent = obj.nfev - nfev0;
            try {
                r = nloptLocal(obj, algorithm, x0, true, nullptr, nullptr, std::pow(1e-2, level0));
                r.calls += spent;
                break;
            } catch (const ValueError &) {
            }
        }
    }
    const auto trusted = [](nlopt_result rc, int level) {
        return rc == NLOPT_FTOL_REACHED || rc == NLOPT_XTOL_REACHED || rc == NLOPT_ROUNDOFF_LIMITED ||
               rc == NLOPT_STOPVAL_REACHED || (rc == NLOPT_SUCCESS && level == 0);
    };
    struct Ladder {
        int level = 0;          // r ended at the scale 1e-2 to this power
        bool stalled = false;   // no lower point at any scale
    };
    bool scaledSuccess = false;   // a small gradient met while scaled, before a stall at the scale of 1
    // The search taken up again at smaller scales while NLopt gives up.
    const auto ladder = [&](LocalResult &r, bool central, int level = 0) {
        Ladder l;
        l.level = level;
        long calls = r.calls;
        for (int k = 0; k < 40 && !r.aborted && !trusted(r.rc, l.level); ++k) {
            if (r.rc != NLOPT_FAILURE && r.rc != NLOPT_SUCCESS) break;   // the evaluation limit, a NaN: as it ends
            const int to = r.rc == NLOPT_FAILURE ? l.level + 1 : 0;
            if (to > 4) {
                l.stalled = true;
                break;
            }
            LocalResult next = nloptLocal(obj, algorithm, r.x, true, nullptr, nullptr, std::pow(1e-2, to), central);
            calls += next.calls;
            if (next.aborted || next.f < r.f) {
                r = std::move(next);
                l.level = r.rc == NLOPT_FAILURE ? to - 1 : to;   // after a lower point, the same scale again
            } else if (next.rc == NLOPT_FAILURE) {
                // A small gradient found only while scaled, where the search at the scale of 1
                // stalls, is no convergence yet: r stands as that stall, taken up as one. (It
                // kept its scaled NLOPT_SUCCESS, which the level of 1 then trusted: a bounded
                // a*x**b reported success 0.8% of the chi-square above the optimum.) Where
                // nothing below finds the search converged, it ends as it did before.
                if (r.rc == NLOPT_SUCCESS) scaledSuccess = true;
                r.rc = NLOPT_FAILURE;
                l.level = to;
            } else if (trusted(next.rc, to)) {
                r.rc = next.rc;   // converged where it stood
                l.level = to;
            } else {
                l.stalled = true;   // the gradient is small only scaled
                break;
            }
        }
        r.calls = calls;
        return l;
    };
    // Whether the search has converged where it stalled (stationary), with the calls spent.
    const auto settle = [&](LocalResult &r, Ladder &l, bool last) {
        const long before = obj.nfev;
        try {
            std::vector<double> start = x0;
            if (stationary(obj, r.x, r.f, obj.penalty(start.data(), true), last)) {
                r.rc = NLOPT_ROUNDOFF_LIMITED;
                l = Ladder{};
            }
        } catch (const AbortFit &) {
            r.aborted = true;
        }
        r.calls += obj.nfev - before;
    };
    Ladder l = ladder(r, false, level0);
    if (l.stalled && !r.aborted) settle(r, l, false);
    // Still stalled: NLopt's first step, the gradient's whole length, had carried a
    // parameter bounded on both sides round its sine many times (an internal value of 150
    // where SciPy's first step, of length about 1, stays within the first turn). There every
    // difference step, scaled by the value, is a hundred times as long, the forward
    // differences lose the descent in a long valley (a power law's a and b) and the search
    // stalled short of the optimum, reported as "The local search failed (FAILURE)." where
    // lmfit's converge. Such values are brought back to the first turn (the same
    // parameter values) and the search taken up again there with central differences,
    // accurate where the forward ones are not; it ends as a success only on the same tests.
    if (l.stalled && !r.aborted) {
        std::vector<double> w = r.x;
        for (size_t k = 0; k < w.size(); ++k) {
            const Parameter &p = obj.params.items()[size_t(obj.varIdx[k])];
            if (std::isfinite(p.min) && std::isfinite(p.max)) w[k] = std::asin(std::sin(w[k]));
        }
        const long before = obj.nfev;
        try {
            LocalResult c = nloptLocal(obj, algorithm, w, true, nullptr, nullptr, 1.0, true);
            const Ladder lc = ladder(c, true);
            if (c.aborted || c.f <= r.f || trusted(c.rc, lc.level)) {
                c.calls += r.calls;
                r = std::move(c);
                l = lc;
            } else {
                r.calls += c.calls;
            }
            if (l.stalled && !r.aborted) settle(r, l, true);
        } catch (const ValueError &) {
            r.calls += obj.nfev - before;   // the model not finite on the way: the stall stands
        }
    }
    if (!r.aborted && (r.rc == NLOPT_FAILURE || trusted(r.rc, 0))) {
        r.ok = trusted(r.rc, l.level) || (r.rc == NLOPT_FAILURE && scaledSuccess);
        r.message = r.ok ? QStringLiteral("Optimization terminated successfully.")
                         : QStringLiteral("The local search failed (FAILURE).");
    }
    return r;
}

Outcome fromLocal(Objective &obj, const LocalResult &r, bool transform)
{
    Outcome out;
    out.transformed = transform;
    out.x = r.aborted ? (obj.lastX.empty() ? r.x : obj.lastX) : r.x;
    if (r.aborted) out.transformed = obj.lastTransformed;
    out.success = r.ok;
    out.message = r.aborted ? abortMessage(obj) : r.message;
    out.nfev = r.calls;
    return out;
}

nlopt_algorithm localAlgorithm(const QString &method)
{
    if (method == u"cobyla") return NLOPT_LN_COBYLA;
    if (method == u"slsqp") return NLOPT_LD_SLSQP;
    // The truncated Newton with restarts, without NLopt's preconditioner: that one (its
    // limited-memory BFGS pairs) reads slots of its work array it has not written, so a
    // fit's steps hung on what earlier fits had left in the freed memory, and the same fit
    // of the same data ended differently, and at times failed, after other fits in the
    // same window. Without it every fit runs from the same state.
    if (method == u"tnc") return NLOPT_LD_TNEWTON_RESTART;
    return NLOPT_LD_LBFGS;   // lbfgsb, bfgs, cg, trust-constr
}

// ---- global searches ----

struct Box {
    std::vector<double> lo, hi;
};

// Finite bounds of the varied parameters; ValueError naming the method otherwise.
Box finiteBounds(const Objective &obj, const char *refusal)
{
    Box box;
    for (int i : obj.varIdx) {
        const Parameter &p = obj.params.items()[size_t(i)];
        if (!std::isfinite(p.min) || !std::isfinite(p.max)) throw ValueError(refusal);
        box.lo.push_back(p.min);
        box.hi.push_back(p.max);
    }
    return box;
}

// lmfit's brute: the grid of Ns points per parameter (or its brute steps); the best point.
Outcome brute(Objective &obj)
{
    const int Ns = 20;
    std::vector<std::vector<double>> axes;
    for (size_t k = 0; k < obj.nvar(); ++k) {
        const Parameter &p = obj.params.items()[size_t(obj.varIdx[k])];
        const double lo = p.min, hi = p.max, v = obj.initExternal[k];
        if (std::isfinite(lo) && std::isfinite(hi)) {
            std::vector<double> axis(static_cast<size_t>(Ns));
            const double step = (hi - lo) / double(Ns - 1);
            for (int i = 0; i < Ns; ++i) axis[size_t(i)] = double(i) * step + lo;
            axes.push_back(axis);
        } else {
            (void)v;
            throw ValueError(QStringLiteral("Not enough information provided for the brute force method. Please specify "
                                            "bounds or at least an initial value and brute_step for parameter \"%1\".")
                                 .arg(obj.varNames[qsizetype(k)]));
        }
    }
    const size_t n = axes.size();
    std::vector<size_t> at(n, 0);
    std::vector<double> x(n), best;
    double bestF = kInf;
    long count = 0;
    Outcome out;
    out.transformed = false;
    try {
        while (true) {
            for (size_t k = 0; k < n; ++k) x[k] = axes[k][at[k]];
            double f = obj.penalty(x.data(), false);
            if (std::isnan(f)) f = kInf;   // never the best: a first NaN would stay the best
            ++count;
            if (best.empty() || f < bestF) {
                bestF = f;
                best = x;
            }
            // The next grid point; the last parameter runs fastest, as numpy's grid does.
            size_t k = n;
            while (k > 0 && ++at[k - 1] == axes[k - 1].size()) {
                at[k - 1] = 0;
                --k;
            }
            if (k == 0) break;
        }
    } catch (const AbortFit &) {
        out.x = best.empty() ? obj.initExternal : best;
        out.message = abortMessage(obj);
        return out;
    }
    out.x = best;
    out.success = true;
    out.nfev = count;
    out.message = QStringLiteral("Fit succeeded.");
    return out;
}

// Differential evolution (best1bin, population 15 per parameter, Latin hypercube
// start, dithered mutation 0.5 to 1, recombination 0.7, tol 0.01) over the internal
// space, polished by a bounded quasi-Newton search, as lmfit runs SciPy's.
Outcome differentialEvolution(Objective &obj, std::mt19937_64 &rng)
{
    finiteBounds(obj, "differential_evolution requires finite bound for all varying parameters");
    const size_t n = obj.nvar();
    const size_t np = 15 * n;
    std::uniform_real_distribution<double> U(0.0, 1.0);
    std::vector<std::vector<double>> pop(np, std::vector<double>(n));
    for (size_t k = 0; k < n; ++k) {
        std::vector<size_t> perm(np);
        std::iota(perm.begin(), perm.end(), 0);
        std::shuffle(perm.begin(), perm.end(), rng);
        for (size_t i = 0; i < np; ++i) pop[i][k] = (double(perm[i]) + U(rng)) / double(np);
    }
    auto scale = [&](const std::vector<double> &u) {
        std::vector<double> x(n);
        for (size_t k = 0; k < n; ++k) x[k] = -kHalfPi + u[k] * M_PI;
        return x;
    };
    Outcome out;
    try {
        std::vector<double> energy(np);
        // NaN energies (the model not defined there) count as the worst.
        auto energyAt = [&](const std::vector<double> &u) {
            const double e = obj.penalty(scale(u).data(), true);
            return std::isnan(e) ? kInf : e;
        };
        for (size_t i = 0; i < np; ++i) energy[i] = energyAt(pop[i]);
        for (long gen = 0; gen < obj.maxNfev; ++gen) {
            const size_t best = size_t(std::min_element(energy.begin(), energy.end()) - energy.begin());
            const double mutation = 0.5 + U(rng) * 0.5;
            for (size_t i = 0; i < np; ++i) {
                size_t r1, r2;
                do r1 = size_t(U(rng) * double(np)); while (r1 == i || r1 >= np);
                do r2 = size_t(U(rng) * double(np)); while (r2 == i || r2 == r1 || r2 >= np);
                std::vector<double> trial = pop[i];
                const size_t fill = size_t(U(rng) * double(n)) % n;
                for (size_t k = 0; k < n; ++k)
                    if (k == fill || U(rng) < 0.7) {
                        trial[k] = std::clamp(pop[best][k] + mutation * (pop[r1][k] - pop[r2][k]), 0.0, 1.0);
                    }
                const double e = energyAt(trial);
                if (e <= energy[i]) {
                    pop[i] = trial;
                    energy[i] = e;
                }
            }
            const double mean = std::accumulate(energy.begin(), energy.end(), 0.0) / double(np);
            double var = 0;
            for (double e : energy) var += (e - mean) * (e - mean);
            if (std::sqrt(var / double(np)) <= 0.01 * std::abs(mean)) break;
        }
        const size_t best = size_t(std::min_element(energy.begin(), energy.end()) - energy.begin());
        std::vector<double> lb(n, -kHalfPi), ub(n, kHalfPi);
        const LocalResult polish = nloptLocal(obj, NLOPT_LD_LBFGS, scale(pop[best]), true, &lb, &ub);
        out = fromLocal(obj, polish, true);
        if (!polish.aborted && polish.f > energy[best]) out.x = scale(pop[best]);
        out.success = !polish.aborted;
        if (out.success) out.message = QStringLiteral("Optimization terminated successfully.");
        out.nfev = obj.nfev;
    } catch (const AbortFit &) {
        out.x = obj.lastX;
        out.transformed = true;
        out.message = abortMessage(obj);
    }
    return out;
}

// Restarts of a local search from perturbed or sampled points, keeping the best:
// basinhopping (100 hops of step 0.5 from the start, Metropolis at T = 1), ampgo (20
// tunnelling restarts) in the internal space; shgo and dual_annealing over the bounds.
Outcome restarts(Objective &obj, const QString &method, std::mt19937_64 &rng)
{
    const size_t n = obj.nvar();
    const bool boxed = method == u"shgo" || method == u"dual_annealing";
    Box box;
    if (boxed)
        box = finiteBounds(obj, method == u"shgo" ? "shgo requires finite bounds for all varying parameters"
                                                  : "dual_annealing requires finite bounds for all varying parameters");
    std::uniform_real_distribution<double> U(0.0, 1.0);
    const int hops = method == u"basinhopping" ? 100 : (method == u"ampgo" ? 20 : 10);
    Outcome out;
    out.transformed = !boxed;
    try {
        std::vector<double> start = obj.initInternal;
        if (boxed) start = obj.initExternal;
        LocalResult best = nloptLocal(obj, NLOPT_LD_LBFGS, start, !boxed, boxed ? &box.lo : nullptr, boxed ? &box.hi : nullptr);
        if (best.aborted) throw AbortFit{};
        LocalResult current = best;
        for (int h = 0; h < hops; ++h) {
            std::vector<double> x(n);
            for (size_t k = 0; k < n; ++k)
                x[k] = boxed ? box.lo[k] + U(rng) * (box.hi[k] - box.lo[k]) : current.x[k] + (U(rng) * 2 - 1) * 0.5;
            LocalResult r = nloptLocal(obj, NLOPT_LD_LBFGS, x, !boxed, boxed ? &box.lo : nullptr, boxed ? &box.hi : nullptr);
            if (r.aborted) throw AbortFit{};
            if (r.f < best.f) best = r;
            if (method == u"basinhopping" && (r.f < current.f || U(rng) < std::exp(-(r.f - current.f))))
                current = r;
        }
        out.x = best.x;
        out.success = true;
        out.nfev = obj.nfev;
        out.message = method == u"basinhopping" ? QStringLiteral("['requested number of basinhopping iterations completed successfully']")
                                               : QStringLiteral("Optimization terminated successfully.");
    } catch (const AbortFit &) {
        out.x = obj.lastX;
        out.transformed = obj.lastTransformed;
        out.message = abortMessage(obj);
    }
    return out;
}

} // namespace

bool knownMethod(const QString &method)
{
    static const QStringList known{
        QStringLiteral("leastsq"), QStringLiteral("least_squares"), QStringLiteral("differential_evolution"),
        QStringLiteral("brute"), QStringLiteral("basinhopping"), QStringLiteral("ampgo"), QStringLiteral("nelder"),
        QStringLiteral("lbfgsb"), QStringLiteral("cg"), QStringLiteral("newton"), QStringLiteral("cobyla"),
        QStringLiteral("bfgs"), QStringLiteral("tnc"), QStringLiteral("trust-ncg"), QStringLiteral("trust-exact"),
        QStringLiteral("trust-krylov"), QStringLiteral("trust-constr"), QStringLiteral("dogleg"), QStringLiteral("slsqp"),
        QStringLiteral("emcee"), QStringLiteral("shgo"), QStringLiteral("dual_annealing")};
    return known.contains(method);
}

QString shownMethod(const QString &method)
{
    static const std::vector<std::pair<QString, QString>> names{
        {QStringLiteral("ampgo"), QStringLiteral("ampgo, with L-BFGS-B as local solver")},
        {QStringLiteral("nelder"), QStringLiteral("Nelder-Mead")},
        {QStringLiteral("lbfgsb"), QStringLiteral("L-BFGS-B")},
        {QStringLiteral("cg"), QStringLiteral("CG")},
        {QStringLiteral("cobyla"), QStringLiteral("COBYLA")},
        {QStringLiteral("bfgs"), QStringLiteral("BFGS")},
        {QStringLiteral("tnc"), QStringLiteral("TNC")},
        {QStringLiteral("trust-constr"), QStringLiteral("equality_constrained_sqp")},
        {QStringLiteral("slsqp"), QStringLiteral("SLSQP")}};
    for (const auto &[k, v] : names)
        if (k == method) return v;
    return method;
}

Outcome scalar_minimize(Objective &obj, const QString &method)
{
    if (method == u"newton") throw ValueError("Jacobian is required for Newton-CG method");
    if (method == u"dogleg") throw ValueError("Jacobian is required for dogleg minimization");
    if (method == u"trust-ncg") throw ValueError("Jacobian is required for Newton-CG trust-region minimization");
    if (method == u"trust-exact" || method == u"trust-krylov")
        throw ValueError("Jacobian is required for trust region exact minimization.");
    if (method == u"emcee") throw ValueError("emcee sampling is not offered; choose another method.");
    std::mt19937_64 rng(20240531);
    if (method == u"nelder") {
        try {
            return nelder(obj);
        } catch (const AbortFit &) {
            Outcome out;
            out.x = obj.lastX;
            out.message = abortMessage(obj);
            return out;
        }
    }
    if (method == u"brute") return brute(obj);
    if (method == u"differential_evolution") return differentialEvolution(obj, rng);
    if (method == u"basinhopping" || method == u"ampgo" || method == u"shgo" || method == u"dual_annealing")
        return restarts(obj, method, rng);
    if (!knownMethod(method)) throw ValueError(QStringLiteral("Unknown fitting method: %1").arg(method));
    const LocalResult r = localSearch(obj, localAlgorithm(method), obj.initInternal);
    return fromLocal(obj, r, true);
}

} // namespace velmora::curvefit::detail
