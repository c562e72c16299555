// Polynomial baselines:
//   poly            weighted least-squares polynomial
//   modpoly         modified polyfit (Lieber & Mahadevan-Jansen 2003)
//   imodpoly        improved modpoly (Zhao et al. 2007)
//   penalized_poly  non-quadratic cost minimised by half-quadratic steps (Mazet et al. 2005)
//   loess           locally weighted polynomials with asymmetric robustness (Cleveland 1979)
//   quant_reg       quantile regression by iteratively reweighted least squares
//   goldindec       penalized_poly with the threshold found by a golden-section search
//                   on the up/down ratio (Liu et al. 2015)
#include "baseline/detail.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora::baseline {

using namespace detail;

namespace {

// Reads poly_order with a per-method fallback: loess passes 1, the other methods take the default
// of 2. Order 0 is allowed and fits a constant.
int polyOrder(const Args &a, size_t n, qint64 fallback = 2)
{
    const qint64 order = a.integer("poly_order", fallback);
    // The range is tested on the 64-bit value, before the cast to int, so a huge order is rejected
    // instead of being cut down to a small one that looks valid.
    if (order < 0 || order > 100)
        a.fail("poly_order", QStringLiteral("must be between 0 and 100, not %1").arg(order));
    (void)n;
    return int(order);
}

// Per-point weights for the fits. An empty array means equal weighting and becomes n ones, so
// callers can index the result without testing for the empty case. checkWeights sees the vector in
// either case.
Vec userWeights(const Input &in)
{
    Vec w = in.args.array("weights", in.n());
    if (w.empty()) w.assign(in.n(), 1.0);
    checkWeights(in.args, w);
    return w;
}

// coef must come from fitCoef on this same basis, since powerCoef converts it from the basis's own
// form before it is reported.
void addCoef(Result &r, const PolyBasis &basis, Span coef, bool returnCoef)
{
    if (returnCoef) r.details.insert(QStringLiteral("coef"), basis.powerCoef(coef));
}

// One weighted solve without iteration. setWeights has to come before fitCoef, because the fit
// takes its weights from the basis and not from an argument.
Result polyImpl(Input &in)
{
    const int order = polyOrder(in.args, in.n());
    const bool returnCoef = in.args.flag("return_coef", false);
    Vec w = userWeights(in);
    PolyBasis basis(in.x, order);
    basis.setWeights(w);
    const Vec coef = basis.fitCoef(in.y);
    Result r;
    r.baseline = basis.evaluate(coef);
    r.details.insert(QStringLiteral("weights"), w);
    addCoef(r, basis, coef, returnCoef);
    return r;
}

// Settings read the same way by modpoly, imodpoly, penalized_poly and goldindec. w is a working
// copy: the peak masking in modpoly and imodpoly sets entries to zero, and the reported weights
// show that.
struct IterSetup {
    int order;
    double tol;
    int maxIter;
    bool useOriginal, maskInitialPeaks, returnCoef;
    Vec w;
};

IterSetup iterSetup(const Input &in, int maxIterDefault = 250, double tolDefault = 1e-3)
{
    const Args &a = in.args;
    IterSetup s;
    s.order = polyOrder(a, in.n());
    s.tol = a.real("tol", tolDefault);
    const qint64 mi = a.integer("max_iter", maxIterDefault);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    // Capped while still 64 bits wide so that the cast to int cannot overflow. Zero is valid: the
    // loops are then skipped, and the caller returns its initial fit with an empty tol_history.
    s.maxIter = int(std::min<qint64>(mi, 1000000));
    s.useOriginal = a.flag("use_original", false);
    s.maskInitialPeaks = a.flag("mask_initial_peaks", false);
    s.returnCoef = a.flag("return_coef", false);
    s.w = userWeights(in);
    return s;
}

// Repeatedly cuts the data down to the current fit and fits again. Peaks lose their upward pull a
// little more on each pass, so the polynomial settles towards the points beneath them.
Result modpolyImpl(Input &in)
{
    IterSetup s = iterSetup(in);
    const size_t n = in.n();
    PolyBasis basis(in.x, s.order);
    basis.setWeights(s.w);
    const Vec y0(in.y.begin(), in.y.end());
    Vec y = y0;
    Vec coef = basis.fitCoef(y);
    Vec baseline = basis.evaluate(coef);
    // Points more than one standard deviation above the first fit get weight zero. The first fit
    // itself is not redone here; the new weights first act in the refit inside the loop, which is
    // why they must be handed to the basis before it starts.
    if (s.maskInitialPeaks) {
        Vec r(n);
        for (size_t i = 0; i < n; ++i) r[i] = y[i] - baseline[i];
        const double sd = stdev(r);
        for (size_t i = 0; i < n; ++i)
            if (baseline[i] + sd < y[i]) s.w[i] = 0.0;
        basis.setWeights(s.w);
    }
    Vec tolHistory;
    for (int i = 0; i < s.maxIter; ++i) {
        const Vec old = baseline;
        // With baseline 3, a point at 5 becomes 3 and a point at 2 stays. If the baseline later
        // rises to 4, use_original starts again from 5 and gives 4, while the default keeps the 3,
        // so without the flag y can only fall.
        for (size_t k = 0; k < n; ++k) y[k] = std::min(s.useOriginal ? y0[k] : y[k], baseline[k]);
        coef = basis.fitCoef(y);
        baseline = basis.evaluate(coef);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < s.tol) break;
    }
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), s.w);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    addCoef(r, basis, coef, s.returnCoef);
    return r;
}

// Like modpoly, but the cut lies num_std deviations above the fit, so noise around the baseline is
// kept, and convergence is judged by the residual deviation instead of by the baseline.
Result imodpolyImpl(Input &in)
{
    IterSetup s = iterSetup(in);
    const double numStd = in.args.real("num_std", 1.0);
    // Written as a negated comparison so that NaN is rejected too.
    if (!(numStd >= 0)) in.args.fail("num_std", QStringLiteral("must be greater than or equal to 0"));
    const size_t n = in.n();
    PolyBasis basis(in.x, s.order);
    basis.setWeights(s.w);
    const Vec y0(in.y.begin(), in.y.end());
    Vec y = y0;
    Vec coef = basis.fitCoef(y);
    Vec baseline = basis.evaluate(coef);
    // The spread is taken over all n points without weights, so points masked to zero weight still
    // count in it.
    auto deviationOf = [&](const Vec &yy, const Vec &b) {
        Vec r(n);
        for (size_t i = 0; i < n; ++i) r[i] = yy[i] - b[i];
        return stdev(r);
    };
    double deviation = deviationOf(y, baseline);
    if (s.maskInitialPeaks) {
        for (size_t i = 0; i < n; ++i)
            if (baseline[i] + deviation < y[i]) s.w[i] = 0.0;
        basis.setWeights(s.w);
    }
    Vec tolHistory;
    for (int i = 0; i < s.maxIter; ++i) {
        // With baseline 10, deviation 2 and num_std 1 the limit is 12: a point at 15 is cut to 12,
        // one at 11 is left alone. The deviation used is that of the previous fit.
        for (size_t k = 0; k < n; ++k)
            y[k] = std::min(s.useOriginal ? y0[k] : y[k], baseline[k] + numStd * deviation);
        coef = basis.fitCoef(y);
        baseline = basis.evaluate(coef);
        const double newDeviation = deviationOf(y, baseline);
        // Relative change of the deviation: going from 2.0 to 1.6 gives 0.4 / 1.6 = 0.25. The
        // epsilon floor prevents a division by zero when the fit reproduces y exactly.
        const double d = std::fabs(newDeviation - deviation)
                         / std::max(std::fabs(newDeviation), std::numeric_limits<double>::epsilon());
        tolHistory.push_back(d);
        if (d < s.tol) break;
        deviation = newDeviation;
    }
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), s.w);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    addCoef(r, basis, coef, s.returnCoef);
    return r;
}

// The step of the half-quadratic minimisation: the term added to the data so that
// the least-squares fit of (y + loss) moves towards the minimum of the cost.
// Added term = -r + alpha * cost'(r), alpha = alpha_factor / 2.
enum class Cost { TruncatedQuadratic, Huber, Indec };
// The symmetric flag decides which residuals count as beyond the threshold: large ones of either
// sign, or only positive ones.
struct CostFunction {
    Cost kind;
    bool symmetric;
};

// The prefix is mandatory. "s_huber" gives a symmetric Huber cost, whereas plain "huber" clears
// rest, matches no kind and is reported as unknown.
CostFunction parseCost(const Args &a, const QString &name, bool allowSymmetric)
{
    QString rest = name;
    bool symmetric = false;
    if (rest.startsWith(QLatin1String("asymmetric_"))) rest = rest.mid(11);
    else if (rest.startsWith(QLatin1String("a_"))) rest = rest.mid(2);
    else if (rest.startsWith(QLatin1String("symmetric_"))) { rest = rest.mid(10); symmetric = true; }
    else if (rest.startsWith(QLatin1String("s_"))) { rest = rest.mid(2); symmetric = true; }
    else rest.clear();
    CostFunction c{Cost::TruncatedQuadratic, symmetric};
    if (rest == QLatin1String("truncated_quadratic")) c.kind = Cost::TruncatedQuadratic;
    else if (rest == QLatin1String("huber")) c.kind = Cost::Huber;
    else if (rest == QLatin1String("indec")) c.kind = Cost::Indec;
    else a.fail("cost_function", QStringLiteral("'%1' is not a known cost function").arg(name));
    // goldindec passes false here, since its search relies on the threshold acting on points above
    // the baseline only.
    if (symmetric && !allowSymmetric)
        a.fail("cost_function", QStringLiteral("must be an asymmetric cost function, not '%1'").arg(name));
    return c;
}

// As y = baseline + r, the fit target y + term is easiest to read relative to the baseline. Within
// the threshold it is baseline + alphaFactor * r; beyond it, the truncated quadratic gives the
// baseline itself (no pull), and Huber gives a constant pull of alphaFactor * s.
double lossTerm(const CostFunction &c, double r, double s, double alphaFactor)
{
    const double alpha = 0.5 * alphaFactor;
    // In the asymmetric case a negative residual stays in the quadratic branch however large it
    // is, so points below the baseline keep their full pull.
    const bool beyond = c.symmetric ? std::fabs(r) >= s : r >= s;
    if (!beyond) return (2.0 * alpha - 1.0) * r;
    const double sign = r >= 0 ? 1.0 : -1.0;
    switch (c.kind) {
    case Cost::TruncatedQuadratic: return -r;
    case Cost::Huber: return -r + 2.0 * alpha * s * sign;
    // The target falls slightly below the baseline, less so for higher peaks: with alpha 0.495, s
    // = 1 and r = 2 it is baseline - 0.495 / 8, about -0.062. The test for r == 0 matters when the
    // threshold is 0, where a zero residual reaches this branch and would divide by zero.
    case Cost::Indec: return r == 0.0 ? 0.0 : -r - sign * alpha * s * s * s / (2.0 * r * r);
    }
    return -r;
}

// The upper limit 1 is included: the term within the threshold is then zero and those points are
// fitted to their plain y values.
double alphaFactorOf(const Args &a)
{
    const double af = a.real("alpha_factor", 0.99);
    if (!(af > 0 && af <= 1)) a.fail("alpha_factor", QStringLiteral("must be between 0 and 1, not %1").arg(af));
    return af;
}

// Runs the half-quadratic iterations from `baseline`; returns the coefficients.
Vec halfQuadratic(const PolyBasis &basis, Span y, Vec &baseline, const CostFunction &c, double threshold,
                  double alphaFactor, int maxIter, double tol, Vec &tolHistory)
{
    const size_t n = y.size();
    Vec target(n);
    // Stays empty when maxIter is 0. Callers test for that and keep the coefficients of their own
    // starting fit, which still match the untouched baseline.
    Vec coef;
    for (int i = 0; i < maxIter; ++i) {
        const Vec old = baseline;
        // Only the target changes from pass to pass; the weights are those the caller set on the
        // basis. Residuals are always taken from the original y, so changes to the target do not
        // pile up.
        for (size_t k = 0; k < n; ++k) target[k] = y[k] + lossTerm(c, y[k] - baseline[k], threshold, alphaFactor);
        coef = basis.fitCoef(target);
        baseline = basis.evaluate(coef);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    return coef;
}

// Starts from the plain weighted fit and lets halfQuadratic refine that baseline in place with one
// fixed threshold.
Result penalizedPolyImpl(Input &in)
{
    IterSetup s = iterSetup(in);
    const Args &a = in.args;
    const CostFunction c = parseCost(a, a.text("cost_function", QStringLiteral("asymmetric_truncated_quadratic")), true);
    const auto th = a.optReal("threshold");
    // Without a given value the threshold follows the noise and peaks in the data: a tenth of the
    // standard deviation of y. The check for a positive value applies to a given threshold only;
    // constant data makes the default zero.
    const double threshold = th ? *th : stdev(in.y) / 10.0;
    if (th && !(*th > 0)) a.fail("threshold", QStringLiteral("must be greater than 0"));
    const double alphaFactor = alphaFactorOf(a);
    PolyBasis basis(in.x, s.order);
    basis.setWeights(s.w);
    Vec coef = basis.fitCoef(in.y);
    Vec baseline = basis.evaluate(coef);
    Vec tolHistory;
    Vec c2 = halfQuadratic(basis, in.y, baseline, c, threshold, alphaFactor, s.maxIter, s.tol, tolHistory);
    if (!c2.empty()) coef = c2;
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), s.w);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    addCoef(r, basis, coef, s.returnCoef);
    return r;
}

// Each step fits with a trial threshold, counts the points above and below the result, and narrows
// [lo, hi] accordingly. A higher threshold lets more positive residuals pull in full, which lifts
// the baseline and lowers the count above it.
Result goldindecImpl(Input &in)
{
    IterSetup s = iterSetup(in);
    const Args &a = in.args;
    const CostFunction c = parseCost(a, a.text("cost_function", QStringLiteral("asymmetric_indec")), false);
    const double peakRatio = a.real("peak_ratio", 0.5);
    checkFraction(a, "peak_ratio", peakRatio, true, true);
    const double alphaFactor = alphaFactorOf(a);
    const double tol2 = a.real("tol_2", 1e-3);
    const double tol3 = a.real("tol_3", 1e-6);
    const qint64 maxIter2 = a.integer("max_iter_2", 100);
    if (maxIter2 < 0) a.fail("max_iter_2", QStringLiteral("must not be negative"));
    // The wanted ratio of points above to points below, as a cubic in peak_ratio. At 0.5 it is
    // 0.7679 + 5.6179 - 9.9266 + 11.5448, about 8.004; at 0 it is 0.7679.
    const double goal = 0.7679 + 11.2358 * peakRatio - 39.7064 * peakRatio * peakRatio
                        + 92.3583 * peakRatio * peakRatio * peakRatio;
    const size_t n = in.n();
    PolyBasis basis(in.x, s.order);
    basis.setWeights(s.w);
    Vec coef = basis.fitCoef(in.y);
    Vec baseline = basis.evaluate(coef);
    double lo = 0.0;
    double hi = 0.0;
    // The largest absolute value in y is the upper end of the search bracket.
    for (double v : in.y) hi = std::max(hi, std::fabs(v));
    double threshold = hi;
    Vec ratioHistory;
    for (qint64 i = 0; i < std::min<qint64>(maxIter2, 100000); ++i) {
        // One trial per step, 61.8% of the way up the bracket. From [0, 100] it is 61.8; if that
        // proves too high the next is about 38.2, if too low about 85.4.
        threshold = lo + 0.618 * (hi - lo);
        Vec inner;
        // baseline is not reset between thresholds, so every run starts from the result of the one
        // before. The inner convergence values are dropped; tol_history holds the ratio
        // differences instead.
        Vec c2 = halfQuadratic(basis, in.y, baseline, c, threshold, alphaFactor, s.maxIter, s.tol, inner);
        if (!c2.empty()) coef = c2;
        size_t up = 0;
        for (size_t k = 0; k < n; ++k) if (in.y[k] > baseline[k]) ++up;
        // Points exactly on the baseline count as below. With 90 of 100 points above, the ratio is
        // 9, about 1 over the goal of 8.004, so lo moves up. The floor of 1 avoids a division by
        // zero when all points lie above.
        const double ratio = double(up) / double(std::max<size_t>(1, n - up));
        const double diff = ratio - goal;
        ratioHistory.push_back(diff);
        if (diff > tol2) lo = threshold;
        else if (diff < -tol2) hi = threshold;
        else break;
        if (std::fabs(hi - lo) < tol3) break;
    }
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), s.w);
    r.details.insert(QStringLiteral("tol_history"), ratioHistory);
    r.details.insert(QStringLiteral("threshold"), threshold);
    addCoef(r, basis, coef, s.returnCoef);
    return r;
}

// ---------------------------------------------------------------------------
// LOESS

struct LocalFit {
    // x must be in ascending order: the window search and the window radius both look only at the
    // end points.
    Span x, y;
    int order;
    size_t k;   // points per local fit
};

// v^3 as std::pow(v, 3) gives it, without the cost of pow (three quarters of a fit's
// time went there). v^3 is formed exactly as a sum of doubles and rounded once;
// where that sum lies farther than 0.05 unit in the last place from a rounding
// midpoint, the correctly rounded cube is also what pow returns (glibc's pow is within
// 0.52 units of the exact value). Closer to a midpoint, and for tiny v, pow is called.
#if defined(__FP_FAST_FMA)
inline void twoProduct(double a, double b, double &p, double &err)
{
    p = a * b;
    // The fused operation rounds once, so it yields the exact rounding error of p.
    err = std::fma(a, b, -p);
}
#else
// Dekker's product: exact as long as nothing fuses a multiply and an add (no FMA
// instructions on this target, so nothing can).
inline void twoProduct(double a, double b, double &p, double &err)
{
    constexpr double split = 134217729.0;   // 2^27 + 1
    p = a * b;
    const double ta = split * a, tb = split * b;
    // Splits each factor into a high and a low half short enough for the partial products to be
    // exact. The order of the operations is essential: simplified algebraically, ta - (ta - a) is
    // just a, and the error term would be lost.
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    err = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}
#endif

[[gnu::always_inline]] inline double cubeAsPow(double v)
{
    // For tiny v the error terms could underflow and no longer be exact. NaN and values outside
    // the range also fail this test and go to pow.
    if (!(v > 1e-60 && v <= 1.0)) return std::pow(v, 3);
    double v2, v2e, p, pe;
    twoProduct(v, v, v2, v2e);   // v^2 = v2 + v2e exactly
    twoProduct(v2, v, p, pe);    // v2 v = p + pe exactly
    const double t = pe + v2e * v;   // v^3 - p, to about 2^-105 of v^3
    const double c = p + t;
    // Valid because p is far larger than t, so subtracting p from c recovers exactly the part of t
    // that was absorbed.
    const double e = t - (c - p);    // c + e = p + t exactly
    std::uint64_t bits;
    std::memcpy(&bits, &c, sizeof bits);
    // the unit in the last place below c (half c's own at a power of two)
    const std::uint64_t exponent = bits >> 52;
    // At a power of two the spacing below is half the spacing above, so the exponent drops by 53
    // instead of 52. For c = 1.0 this gives 2^-53. c is positive, so the shifted bits hold the
    // exponent without a sign.
    const std::uint64_t below = (bits & ((std::uint64_t(1) << 52) - 1)) == 0 ? 53 : 52;
    // Guards the unsigned subtraction below, which would otherwise wrap or give a zero exponent
    // field.
    if (exponent <= below) return std::pow(v, 3);
    const std::uint64_t ulpBits = (exponent - below) << 52;
    double ulp;
    std::memcpy(&ulp, &ulpBits, sizeof ulp);
    return std::fabs(e) < 0.45 * ulp ? c : std::pow(v, 3);
}

// The weighted normal equations of one local fit, summed over [lo, hi) into the upper
// triangle of g and into rhs. For the low orders (M > 0) the sums are kept in
// registers; each one adds the same terms in the same order as the general loop
// (M = 0, any order), so both give the same bits.
template <int M>
double accumulateLocal(const LocalFit &f, const Vec &w, size_t lo, size_t hi, double xi, double dmax,
                       Eigen::MatrixXd &g, Eigen::VectorXd &rhs)
{
    const int m = M > 0 ? M : f.order + 1;
    // At least 1, because the arrays are declared even in the general case, where they are not
    // used and a size of zero would not be valid.
    constexpr int cap = M > 0 ? M : 1;
    double G[cap][cap] = {}, R[cap] = {}, P[cap];
    std::vector<double> p(M > 0 ? 0 : static_cast<size_t>(m));
    double *pp = M > 0 ? P : p.data();
    double wsum = 0.0;
    for (size_t j = lo; j < hi; ++j) {
        // Distances are scaled by the window radius, so u lies between -1 and 1 and its powers
        // stay bounded. The solution is therefore in powers of u, which localValue converts back
        // when coefficients are wanted.
        const double u = (f.x[j] - xi) / dmax;
        const double au = std::fabs(u);
        // Tricube weight: a point halfway out, u = 0.5, gets (1 - 0.125)^3, about 0.67.
        const double tri = au < 1 ? cubeAsPow(1.0 - au * au * au) : 0.0;
        const double wj = tri * w[j];
        if (wj <= 0) continue;
        wsum += wj;
        pp[0] = 1.0;
        for (int a = 1; a < m; ++a) pp[a] = pp[a - 1] * u;
        for (int a = 0; a < m; ++a) {
            if constexpr (M > 0) {
                R[a] += wj * pp[a] * f.y[j];
                // The factors must stay in this order, the same as in the general branch;
                // regrouping them changes the rounding and the two paths would differ in their
                // last bits.
                for (int b = a; b < m; ++b) G[a][b] += wj * pp[a] * pp[b];
            } else {
                rhs(a) += wj * pp[a] * f.y[j];
                for (int b = a; b < m; ++b) g(a, b) += wj * pp[a] * pp[b];
            }
        }
    }
    if constexpr (M > 0) {
        for (int a = 0; a < m; ++a) {
            rhs(a) = R[a];
            for (int b = a; b < m; ++b) g(a, b) = G[a][b];
        }
    }
    return wsum;
}

// Local weighted polynomial at x[i] over the window [lo, lo + k).
double localValue(const LocalFit &f, const Vec &w, size_t i, size_t lo, Vec *coefOut)
{
    const size_t hi = lo + f.k;   // exclusive
    const double xi = f.x[i];
    double dmax = std::max(xi - f.x[lo], f.x[hi - 1] - xi);
    // All x in the window coincide. Any positive radius will do, as every u is then 0 and every
    // tricube weight 1.
    if (!(dmax > 0)) dmax = 1.0;
    dmax *= 1.0000001;   // the farthest point keeps a tiny weight, as in lowess
    const int m = f.order + 1;
    // Must start at zero, since the general version of accumulateLocal adds straight into g and
    // rhs.
    Eigen::MatrixXd g = Eigen::MatrixXd::Zero(m, m);
    Eigen::VectorXd rhs = Eigen::VectorXd::Zero(m);
    double wsum = 0.0;
    switch (m) {
    case 1: wsum = accumulateLocal<1>(f, w, lo, hi, xi, dmax, g, rhs); break;
    case 2: wsum = accumulateLocal<2>(f, w, lo, hi, xi, dmax, g, rhs); break;
    case 3: wsum = accumulateLocal<3>(f, w, lo, hi, xi, dmax, g, rhs); break;
    case 4: wsum = accumulateLocal<4>(f, w, lo, hi, xi, dmax, g, rhs); break;
    default: wsum = accumulateLocal<0>(f, w, lo, hi, xi, dmax, g, rhs); break;
    }
    // No point in the window carries weight, so there is nothing to solve; the data value stands
    // in, and coefOut is left empty.
    if (wsum <= 0) return f.y[i];
    // accumulateLocal fills only the upper triangle, while the QR solver reads the full matrix.
    g.triangularView<Eigen::StrictlyLower>() = g.transpose().triangularView<Eigen::StrictlyLower>();
    // Column pivoting copes with a rank-deficient matrix, which arises when fewer distinct x
    // values carry weight than there are coefficients.
    Eigen::VectorXd c = g.colPivHouseholderQr().solve(rhs);
    if (coefOut) {
        // coefficients of the local polynomial in powers of (x - x_i)
        coefOut->assign(size_t(m), 0.0);
        for (int a = 0; a < m; ++a) (*coefOut)[size_t(a)] = c(a) / std::pow(dmax, a);
    }
    // At x_i itself u is 0, so the constant term is the value of the polynomial.
    return c(0);
}

// Fits at every point, or, with a positive delta, only at anchor points with straight lines
// between them. Asking for coefficients forces a fit at every point, as interpolated points have
// none.
Vec loessFit(const LocalFit &f, const Vec &w, double delta, List *coefs)
{
    const size_t n = f.x.size();
    Vec out(n, 0.0);
    // window start for point i: the k nearest neighbours, found by sliding
    size_t lo = 0;
    // lo only moves forward, so calls must come with increasing i. For x = 0, 1, 2, 3, 4 with k =
    // 3 and i = 2, lo goes from 0 to 1 because 3 is nearer to 2 than 0 is, then stops at the
    // window 1 to 3. On a tie the left window is kept.
    auto windowFor = [&](size_t i) {
        while (lo + f.k < n && f.x[lo + f.k] - f.x[i] < f.x[i] - f.x[lo]) ++lo;
        return lo;
    };
    if (delta <= 0 || coefs) {
        for (size_t i = 0; i < n; ++i) {
            Vec c;
            out[i] = localValue(f, w, i, windowFor(i), coefs ? &c : nullptr);
            if (coefs) coefs->push_back(Value(c));
        }
        return out;
    }
    size_t last = 0;
    out[0] = localValue(f, w, 0, windowFor(0), nullptr);
    while (last < n - 1) {
        // The next anchor is the first point more than delta away, or the last point. With unit
        // spacing and delta 2.5, the anchor after x = 0 is x = 3, and 1 and 2 are interpolated.
        // Starting at last + 1 guarantees progress even when x values repeat.
        size_t next = last + 1;
        while (next < n - 1 && f.x[next] <= f.x[last] + delta) ++next;
        out[next] = localValue(f, w, next, windowFor(next), nullptr);
        const double dx = f.x[next] - f.x[last];
        for (size_t j = last + 1; j < next; ++j) {
            const double t = dx > 0 ? (f.x[j] - f.x[last]) / dx : 0.0;
            out[j] = out[last] + t * (out[next] - out[last]);
        }
        last = next;
    }
    return out;
}

// Alternates loessFit with one of two ways of discounting peaks: lowering robustness weights from
// the residuals, or, with use_threshold, cutting the data itself as imodpoly does.
Result loessImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const double fraction = a.real("fraction", 0.2);
    checkFraction(a, "fraction", fraction, true, false);
    const auto tp = a.optInteger("total_points");
    const int order = polyOrder(a, n, 1);
    const double scale = a.real("scale", 3.0);
    if (!(scale > 0)) a.fail("scale", QStringLiteral("must be greater than 0"));
    const double tol = a.real("tol", 1e-3);
    const qint64 mi = a.integer("max_iter", 10);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const int maxIter = int(std::min<qint64>(mi, 100000));
    const bool symmetric = a.flag("symmetric_weights", false);
    const bool useThreshold = a.flag("use_threshold", false);
    const double numStd = a.real("num_std", 1.0);
    const bool useOriginal = a.flag("use_original", false);
    const bool returnCoef = a.flag("return_coef", false);
    (void)a.flag("conserve_memory", true);
    double delta = a.real("delta", 0.0);
    if (delta < 0) a.fail("delta", QStringLiteral("must not be negative"));
    Vec userW = userWeights(in);

    // The fraction is rounded up: 0.2 of 501 points gives 101.
    size_t k = tp ? size_t(std::max<qint64>(0, *tp)) : size_t(std::ceil(fraction * double(n)));
    if (tp && (*tp < 1 || size_t(*tp) > n))
        a.fail("total_points", QStringLiteral("must be between 1 and the number of points (%1)").arg(n));
    // A local polynomial needs at least order + 1 points, so smaller windows are widened. The cap
    // at n comes last, so the check after this fails only when the data has no more points than
    // the order.
    k = std::min(n, std::max(k, size_t(order + 1)));
    if (size_t(order) >= k)
        a.fail("poly_order", QStringLiteral("must be smaller than the number of points in each fit (%1)").arg(k));

    // Keep the work bounded on long traces: when every point would be fitted on its
    // own over a wide window, fit at anchor points delta apart and interpolate.
    const double budget = 2e7;
    const double range = in.x.back() - in.x.front();
    if (delta == 0.0 && !returnCoef && double(n) * double(k) > budget && range > 0) {
        // With 100000 points and k = 20000, the budget allows 1000 anchors, so delta becomes a
        // thousandth of the range. At least 100 are kept however wide the window is.
        const double anchors = std::max(100.0, budget / double(k));
        delta = range / anchors;
    }

    const LocalFit f{in.x, {}, order, k};
    const Vec y0(in.y.begin(), in.y.end());
    Vec y = y0;
    LocalFit fy = f;
    fy.y = y;
    Vec robust(n, 1.0);
    // The robustness factors multiply the user's weights, so a point given weight zero stays
    // excluded whatever its residual.
    auto combined = [&]() {
        Vec w(n);
        for (size_t i = 0; i < n; ++i) w[i] = robust[i] * userW[i];
        return w;
    };
    List coefs;
    Vec baseline = loessFit(fy, combined(), delta, nullptr);
    Vec tolHistory;
    for (int it = 0; it < maxIter; ++it) {
        const Vec old = baseline;
        if (useThreshold) {
            Vec r(n);
            for (size_t i = 0; i < n; ++i) r[i] = y[i] - baseline[i];
            const double sd = stdev(r);
            for (size_t i = 0; i < n; ++i) y[i] = std::min(useOriginal ? y0[i] : y[i], baseline[i] + numStd * sd);
            fy.y = y;
        } else {
            Vec r(n), ar(n);
            for (size_t i = 0; i < n; ++i) { r[i] = y[i] - baseline[i]; ar[i] = std::fabs(r[i]); }
            double mad = median(ar) / 0.6744897501960817;
            // The median is zero when at least half the points are fitted exactly. The floor keeps
            // r / mad from becoming 0 / 0.
            if (!(mad > 0)) mad = std::numeric_limits<double>::epsilon();
            for (size_t i = 0; i < n; ++i) {
                const double u = r[i] / mad / scale;
                // Points on or below the baseline keep full weight unless symmetric_weights is
                // set. For others, with scale 3, a residual of 1.5 mad gives u = 0.5 and weight
                // 0.5625, and from 3 mad upwards the weight is 0.
                if (!symmetric && r[i] <= 0) robust[i] = 1.0;
                else robust[i] = std::pow(std::max(0.0, 1.0 - u * u), 2);
            }
        }
        baseline = loessFit(fy, combined(), delta, nullptr);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    // An extra pass with the final weights and delta 0, so that coefs gets one entry per point and
    // the baseline agrees with those local polynomials.
    if (returnCoef) {
        coefs.clear();
        baseline = loessFit(fy, combined(), 0.0, &coefs);
    }
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("weights"), combined());
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    // Also reports a delta chosen above to limit the work, so the caller can tell that the
    // baseline was interpolated.
    if (delta > 0) r.details.insert(QStringLiteral("delta"), delta);
    if (returnCoef) r.details.insert(QStringLiteral("coef"), coefs);
    return r;
}

// Dividing each weight by |r| turns the squared error into an absolute one, weighted by q above
// the curve and 1 - q below. The residuals come from the previous fit, hence the iteration.
Result quantRegImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const int order = polyOrder(a, n);
    const double q = a.real("quantile", 0.05);
    checkFraction(a, "quantile", q, true, true);
    const double tol = a.real("tol", 1e-6);
    const qint64 mi = a.integer("max_iter", 250);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const auto epsGiven = a.optReal("eps");
    if (epsGiven && !(*epsGiven > 0)) a.fail("eps", QStringLiteral("must be greater than 0"));
    const bool returnCoef = a.flag("return_coef", false);
    const Vec userW = userWeights(in);
    PolyBasis basis(in.x, order);
    basis.setWeights(userW);
    Vec coef = basis.fitCoef(in.y);
    Vec baseline = basis.evaluate(coef);
    Vec w = userW;
    Vec tolHistory;
    for (qint64 i = 0; i < std::min<qint64>(mi, 1000000); ++i) {
        const Vec old = baseline;
        double scaleFit = 0.0;
        for (double v : baseline) scaleFit = std::max(scaleFit, std::fabs(v));
        // Smallest residual used as a divisor. The default follows the size of the current
        // baseline, 0.001 for a peak value of 1000, and the tiny floor keeps it above zero for an
        // all-zero baseline.
        const double eps = epsGiven ? *epsGiven : std::max(1e-6 * scaleFit, std::numeric_limits<double>::min());
        double wmax = 0.0;
        for (size_t k = 0; k < n; ++k) {
            const double r = in.y[k] - baseline[k];
            // With q = 0.05, residuals of +2 and -2 give 0.025 and 0.475, so a point below pulls
            // 19 times as hard and the curve settles low. Starting from userW each time keeps
            // earlier factors from accumulating.
            w[k] = userW[k] * (r > 0 ? q : 1.0 - q) / std::max(std::fabs(r), eps);
            wmax = std::max(wmax, w[k]);
        }
        // the fit does not depend on the weights' scale: keep them at most 1 so that
        // tiny residuals cannot overflow the normal equations
        if (wmax > 0) for (double &v : w) v /= wmax;
        basis.setWeights(w);
        coef = basis.fitCoef(in.y);
        baseline = basis.evaluate(coef);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    Result r;
    r.baseline = std::move(baseline);
    // These are the rescaled weights of the last fit, not the user's; with max_iter 0 they are
    // still the user's.
    r.details.insert(QStringLiteral("weights"), w);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    addCoef(r, basis, coef, returnCoef);
    return r;
}

} // namespace

namespace polynomial {
VELMORA_BASELINE_DEFINE(poly, polyImpl)
VELMORA_BASELINE_DEFINE(modpoly, modpolyImpl)
VELMORA_BASELINE_DEFINE(imodpoly, imodpolyImpl)
VELMORA_BASELINE_DEFINE(penalized_poly, penalizedPolyImpl)
VELMORA_BASELINE_DEFINE(loess, loessImpl)
VELMORA_BASELINE_DEFINE(quant_reg, quantRegImpl)
VELMORA_BASELINE_DEFINE(goldindec, goldindecImpl)
} // namespace polynomial

} // namespace velmora::baseline
