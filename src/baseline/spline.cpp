// Spline baselines besides the P-spline versions of the Whittaker methods
// (those live with them in penalized.cpp):
//   mixture_model   P-spline fitted by expectation-maximisation of a Gaussian (noise)
//                   plus uniform (peaks) mixture of the residuals (de Rooi & Eilers 2012)
//   irsqr           iteratively reweighted spline quantile regression (Han et al. 2016)
//   corner_cutting  iterative corner cutting and quadratic Bezier curves (Liu et al. 2015)
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>

namespace velmora::baseline {

using namespace detail;

namespace {

// Options that the mixture and quantile fits read and check the same way. Once splineSetup
// returns, weights holds one value per point, so userWeights is the only record of whether the
// caller gave them.
struct SplineSetup {
    double lam;
    int diffOrder;
    int maxIter;
    double tol;
    Vec weights;
    bool userWeights;
};

SplineSetup splineSetup(Input &in, const PSpline &spline, double lamDefault, int diffDefault,
                        int maxIterDefault, double tolDefault)
{
    const Args &a = in.args;
    SplineSetup s;
    s.lam = a.real("lam", lamDefault);
    // Written as a negated comparison so that a NaN is refused too.
    if (!(s.lam > 0)) a.fail("lam", QStringLiteral("must be greater than 0, not %1").arg(s.lam));
    // Clamped before the narrowing to int: 2^32 + 2 would otherwise wrap to 2 and pass for a small
    // order.
    s.diffOrder = int(std::clamp<qint64>(a.integer("diff_order", diffDefault), -1, 1000));
    checkDiffOrder(a, s.diffOrder, spline.numCoef());
    const qint64 mi = a.integer("max_iter", maxIterDefault);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    s.maxIter = int(std::min<qint64>(mi, 1000000));
    s.tol = a.real("tol", tolDefault);
    s.weights = a.array("weights", in.n());
    // Has to be read before the next line fills an empty array with ones.
    s.userWeights = !s.weights.empty();
    if (s.weights.empty()) s.weights.assign(in.n(), 1.0);
    checkWeights(a, s.weights);
    return s;
}

Result mixtureModelImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    PSpline spline(in.x, a.integer("num_knots", 100), a.integer("spline_degree", 3), a);
    SplineSetup s = splineSetup(in, spline, 1e5, 3, 50, 1e-3);
    const double p = a.real("p", 1e-2);
    checkFraction(a, "p", p, true, true);
    const bool symmetric = a.flag("symmetric", false);
    const auto bins = a.optInteger("num_bins");
    if (bins && *bins < 1) a.fail("num_bins", QStringLiteral("must be at least 1"));
    const SymBand penalty = diffPenalty(spline.numCoef(), s.diffOrder);
    Span y = in.y;

    Vec w = s.weights;
    Vec baseline = spline.fit(y, w, s.lam, penalty);
    if (!s.userWeights) {
        // Without weights from the caller, one asymmetric refit pulls the start below the peaks
        // before the noise is measured. With p = 0.01, a point above the first fit counts 0.01 and
        // one on or below it 0.99.
        for (size_t i = 0; i < n; ++i) w[i] = y[i] > baseline[i] ? p : 1.0 - p;
        baseline = spline.fit(y, w, s.lam, penalty);
    }
    Vec r(n);
    for (size_t i = 0; i < n; ++i) r[i] = y[i] - baseline[i];
    double sigma = stdev(r);
    double fraction = 0.5;
    Vec tolHistory;
    const double tiny = std::numeric_limits<double>::min();
    // The bound is inclusive, so max_iter = 0 still makes one pass and 50 allows up to 51.
    for (int it = 0; it <= s.maxIter; ++it) {
        // expectation: the probability of each residual being noise
        double rmin = r[0], rmax = r[0];
        for (double v : r) { rmin = std::min(rmin, v); rmax = std::max(rmax, v); }
        // Peaks are taken to lie above the baseline unless symmetric is set, so the uniform part
        // then covers only 0 to rmax. For residuals from -1 to 4 and a fraction of 0.5 its density
        // is 0.5 / 4 = 0.125, or 0.5 / 5 = 0.1 when symmetric.
        const double width = symmetric ? rmax - rmin : std::max(rmax, 0.0);
        const double uniform = width > 0 ? (1.0 - fraction) / width : 0.0;
        // An exact fit gives sigma 0; the floor keeps r / sg from becoming 0 / 0.
        const double sg = std::max(sigma, tiny);
        Vec nw(n);
        for (size_t i = 0; i < n; ++i) {
            const double g = fraction * std::exp(-0.5 * (r[i] / sg) * (r[i] / sg)) / (sg * std::sqrt(2.0 * M_PI));
            // In the one-sided case a residual at or below 0 can't belong to a peak, so its noise
            // probability is 1 as long as g hasn't underflowed.
            const double u = (symmetric || r[i] > 0) ? uniform : 0.0;
            // Both densities can be 0, for instance far below the baseline where the exponential
            // underflows. The point then gets weight 0 instead of NaN.
            nw[i] = g + u > 0 ? g / (g + u) : 0.0;
            // The starting weights scale the probabilities, and so also enter sigma and the
            // fraction through the sums below.
            nw[i] *= s.weights[i];
        }
        // maximisation: the noise scale and the noise fraction
        double sw = 0.0, swr = 0.0;
        for (size_t i = 0; i < n; ++i) { sw += nw[i]; swr += nw[i] * r[i] * r[i]; }
        // With no weight left there is no scale to compute and nothing to fit, so the results of
        // the previous pass stand.
        if (sw <= 0) break;
        sigma = std::sqrt(swr / sw);
        // Kept off both ends because neither could be left again: at 1 the uniform density is 0
        // and every point with a nonzero g counts as pure noise, at 0 every g vanishes.
        fraction = std::clamp(sw / double(n), 1e-6, 1.0 - 1e-6);
        // Convergence is judged on the weights, and must be measured before nw is moved into w.
        const double d = relativeDifference(w, nw);
        w = std::move(nw);
        baseline = spline.fit(y, w, s.lam, penalty);
        for (size_t i = 0; i < n; ++i) r[i] = y[i] - baseline[i];
        tolHistory.push_back(d);
        if (d < s.tol) break;
    }
    Result res;
    res.baseline = std::move(baseline);
    res.details.insert(QStringLiteral("weights"), w);
    res.details.insert(QStringLiteral("tol_history"), tolHistory);
    return res;
}

Result irsqrImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    PSpline spline(in.x, a.integer("num_knots", 100), a.integer("spline_degree", 3), a);
    SplineSetup s = splineSetup(in, spline, 100, 3, 100, 1e-6);
    const double q = a.real("quantile", 0.05);
    checkFraction(a, "quantile", q, true, true);
    const auto epsGiven = a.optReal("eps");
    if (epsGiven && !(*epsGiven > 0)) a.fail("eps", QStringLiteral("must be greater than 0"));
    const SymBand penalty = diffPenalty(spline.numCoef(), s.diffOrder);
    Span y = in.y;
    Vec baseline = spline.fit(y, s.weights, s.lam, penalty);
    Vec w = s.weights;
    Vec tolHistory;
    for (int it = 0; it <= s.maxIter; ++it) {
        double scale = 0.0;
        for (double v : baseline) scale = std::max(scale, std::fabs(v));
        // The floor under |r| follows the size of the current baseline unless eps is given, so it
        // suits data of different magnitudes; the smallest normal double covers a baseline of all
        // zeros.
        const double eps = epsGiven ? *epsGiven : std::max(1e-6 * scale, std::numeric_limits<double>::min());
        double wmax = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double r = y[i] - baseline[i];
            // Dividing by |r| turns the squared residual of the fit into an absolute one, tilted
            // by the quantile. With q = 0.05 and unit weights, r = 2 gives 0.05 / 2 = 0.025 and r
            // = -2 gives 0.95 / 2 = 0.475, so the curve settles low.
            w[i] = s.weights[i] * (r > 0 ? q : 1.0 - q) / std::max(std::fabs(r), eps);
            wmax = std::max(wmax, w[i]);
        }
        // keep the largest weight at 1 and scale the penalty with the weights, which
        // leaves the fit as it is but keeps tiny residuals from overflowing the system
        if (wmax > 0) for (double &v : w) v /= wmax;
        const double lamScaled = wmax > 0 ? s.lam / wmax : s.lam;
        const Vec old = baseline;
        baseline = spline.fit(y, w, lamScaled, penalty);
        // Here the change is taken between successive baselines, not between weights as in
        // mixtureModelImpl.
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < s.tol) break;
    }
    Result res;
    res.baseline = std::move(baseline);
    res.details.insert(QStringLiteral("weights"), w);
    res.details.insert(QStringLiteral("tol_history"), tolHistory);
    return res;
}

// Quadratic Bezier curve through the kept points (control points at the points,
// segment ends at the midpoints between them), evaluated at every x.
Vec bezierThrough(Span x, Span y, const std::vector<size_t> &kept)
{
    const size_t n = x.size();
    Vec out(n);
    const size_t m = kept.size();
    auto px = [&](size_t j) { return x[kept[j]]; };
    auto py = [&](size_t j) { return y[kept[j]]; };
    // Too few points for a curve: two give the straight line through them, a single one has dx = 0
    // and gives a constant.
    if (m < 3) {
        for (size_t i = 0; i < n; ++i) {
            const double dx = px(m - 1) - px(0);
            const double t = dx != 0 ? (x[i] - px(0)) / dx : 0.0;
            out[i] = py(0) + t * (py(m - 1) - py(0));
        }
        return out;
    }
    // pieces: P0 -> Q0 (line), [Q_{j-1}, Q_j] with control P_j for j = 1..m-2, Q_{m-2} -> P_{m-1} (line)
    std::vector<double> qx(m - 1), qy(m - 1);
    for (size_t j = 0; j + 1 < m; ++j) {
        qx[j] = 0.5 * (px(j) + px(j + 1));
        qy[j] = 0.5 * (py(j) + py(j + 1));
    }
    // The segment index only moves forward over the whole loop, which relies on x being in
    // ascending order.
    size_t seg = 0;   // 0: first line, 1..m-2: Bezier j, m-1: last line
    for (size_t i = 0; i < n; ++i) {
        const double xi = x[i];
        while (seg < m - 1) {
            const double end = seg == 0 ? qx[0] : qx[seg];
            if (xi <= end) break;
            ++seg;
            if (seg == m - 1) break;
        }
        if (seg == 0) {
            const double dx = qx[0] - px(0);
            const double t = dx != 0 ? (xi - px(0)) / dx : 0.0;
            out[i] = py(0) + t * (qy[0] - py(0));
        } else if (seg >= m - 1) {
            const double dx = px(m - 1) - qx[m - 2];
            const double t = dx != 0 ? (xi - qx[m - 2]) / dx : 0.0;
            out[i] = qy[m - 2] + t * (py(m - 1) - qy[m - 2]);
        } else {
            const double ax = qx[seg - 1], cx = px(seg), bx = qx[seg];
            const double ay = qy[seg - 1], cy = py(seg), by = qy[seg];
            // Coefficients of A t^2 + B t + C = 0, the curve's x set equal to xi. For ax = 1, cx =
            // 2, bx = 4 and xi = 2 they are 1, 2 and -1; below, q = -2.414, t1 = -2.414 is out of
            // range, and t2 = 0.414 is taken.
            const double A = ax - 2.0 * cx + bx, B = 2.0 * (cx - ax), C = ax - xi;
            double t;
            // A control point midway between the segment ends makes x linear in t, and the
            // quadratic formula would divide by almost 0.
            if (std::fabs(A) < 1e-12 * std::max(1.0, std::fabs(bx - ax))) {
                t = B != 0 ? -C / B : 0.0;
            } else {
                const double disc = std::max(0.0, B * B - 4.0 * A * C);
                // the root in [0, 1], computed stably
                const double q = -0.5 * (B + std::copysign(std::sqrt(disc), B));
                const double t1 = q / A, t2 = q != 0 ? C / q : 0.0;
                t = (t1 >= -1e-9 && t1 <= 1 + 1e-9) ? t1 : t2;
            }
            // Removes the slight overshoot that the tolerance above lets through.
            t = std::clamp(t, 0.0, 1.0);
            out[i] = (1 - t) * (1 - t) * ay + 2 * t * (1 - t) * cy + t * t * by;
        }
    }
    return out;
}

Result cornerCuttingImpl(Input &in)
{
    const Args &a = in.args;
    const qint64 mi = a.integer("max_iter", 100);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const size_t n = in.n();
    Span x = in.x, y = in.y;
    std::vector<size_t> kept(n);
    for (size_t i = 0; i < n; ++i) kept[i] = i;
    for (qint64 it = 0; it < std::min<qint64>(mi, 100000); ++it) {
        if (kept.size() < 3) break;
        // Both end points are kept in every pass, so the curve spans the full range of x.
        std::vector<size_t> next{kept.front()};
        for (size_t j = 1; j + 1 < kept.size(); ++j) {
            // Neighbours come from the list of the previous pass, not from next, so a cut doesn't
            // affect the other tests of the same pass.
            const size_t l = kept[j - 1], c = kept[j], r = kept[j + 1];
            const double dx = x[r] - x[l];
            // Height at x[c] of the line joining the two neighbours. For points (0, 0), (1, 3) and
            // (4, 4) it is 1, so the middle point is cut. Neighbours at equal x use the mean of
            // their heights.
            const double chord = dx != 0 ? y[l] + (x[c] - x[l]) / dx * (y[r] - y[l]) : 0.5 * (y[l] + y[r]);
            if (y[c] <= chord) next.push_back(c);   // a point above its chord is a corner: cut it
        }
        next.push_back(kept.back());
        // A pass that cuts nothing would repeat itself unchanged.
        if (next.size() == kept.size()) break;
        kept.swap(next);
    }
    // the corners are cut until none is left, or max_iter passes
    Result res;
    res.baseline = bezierThrough(x, y, kept);
    return res;
}

} // namespace

namespace spline {
VELMORA_BASELINE_DEFINE(mixture_model, mixtureModelImpl)
VELMORA_BASELINE_DEFINE(irsqr, irsqrImpl)
VELMORA_BASELINE_DEFINE(corner_cutting, cornerCuttingImpl)
} // namespace spline

} // namespace velmora::baseline
