// Morphological baselines (flat structuring element of 2 half_window + 1 points):
//   mpls          morphology + penalised least squares (Li et al. 2013)
//   mor           morphological opening averaged with its dilation/erosion (Perez-Pueyo 2010)
//   imor          iterative mor (Dai et al. 2018)
//   mormol        iterative erosion + mollification (Koch et al. 2017)
//   amormol       averaging morphology + mollification (Koch et al. 2017)
//   rolling_ball  smoothed opening (Kneen & Annegarn 1996)
//   mwmv          moving-window minimum value, smoothed (Yaroshchyk & Eberhardt 2014)
//   tophat        the opening of the top-hat transform
//   mpspline      morphology + penalised spline (Gonzalez-Vidal et al. 2012)
//   jbcd          joint baseline correction and denoising (Liu et al. 2015)
// Without a half_window the window search (optimizeWindow) picks it.
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>

namespace velmora::baseline {

using namespace detail;

namespace {

// Stores the half window really used, so a caller who left it to the search can read it back.
Result withHalfWindow(Vec baseline, size_t hw)
{
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("half_window"), qint64(hw));
    return r;
}

// The cap of one million lets the value fit an int and keeps the i <= maxIter loops below from
// overflowing their counter.
int maxIterOf(const Args &a, qint64 fallback)
{
    const qint64 mi = a.integer("max_iter", fallback);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    return int(std::min<qint64>(mi, 1000000));
}

// Only an absent keyword gives the fallback; an explicit 0 is returned as 0, which mollify takes
// as no smoothing.
size_t smoothHalfWindow(const Args &a, size_t fallback, size_t n)
{
    const auto s = a.optInteger("smooth_half_window");
    if (!s) return fallback;
    if (*s < 0) a.fail("smooth_half_window", QStringLiteral("must not be negative"));
    if (size_t(*s) > n) a.fail("smooth_half_window", QStringLiteral("must not exceed the number of points (%1)").arg(n));
    return size_t(*s);
}

// The minima of the data between the flat stretches of its opening.
std::vector<size_t> anchorPoints(Span y, const Vec &rough)
{
    const size_t n = y.size();
    std::vector<size_t> ends;
    auto diffAt = [&](size_t k) {   // rough[k] - rough[k-1], zero beyond both edges
        return (k == 0 || k >= n) ? 0.0 : rough[k] - rough[k - 1];
    };
    for (size_t i = 0; i < n; ++i) {
        const double left = diffAt(i), right = diffAt(i + 1);
        // Exactly one flat side marks an end of a flat stretch. Points inside a stretch (both
        // sides flat) and points on a slope (neither side flat) are passed over.
        if ((left == 0.0 || right == 0.0) && (left != 0.0 || right != 0.0)) ends.push_back(i);
    }
    std::vector<size_t> anchors;
    // As both edges count as flat, ends[0] closes the first stretch, and from ends[1] on each pair
    // opens and closes one. For rough = {1, 1, 3, 3, 2, 2}, ends is {1, 2, 3, 4} and the one pair
    // covers points 2 to 3. The stretches at the two edges give no anchor.
    for (size_t k = 1; k + 1 < ends.size(); k += 2) {
        const size_t a = ends[k], b = ends[k + 1];
        size_t best = a;
        // The strict comparison keeps the first of several equal minima.
        for (size_t j = a; j <= b; ++j)
            if (y[j] < y[best]) best = j;
        anchors.push_back(best);
    }
    return anchors;
}

// Fits a Whittaker smoother that is pulled to the data mainly at the anchor points. Weights given
// by the caller replace the anchor search, though the half window is still determined and
// reported.
Result mplsImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double lam = a.real("lam", 1e6);
    if (!(lam > 0)) a.fail("lam", QStringLiteral("must be greater than 0, not %1").arg(lam));
    const double p = a.real("p", 0.0);
    checkFraction(a, "p", p, false, false);
    // Clamping before the conversion to int stops a huge 64-bit value from wrapping round into a
    // plausible order ahead of checkDiffOrder.
    const int diffOrder = int(std::clamp<qint64>(a.integer("diff_order", 2), -1, 1000));
    checkDiffOrder(a, diffOrder, n);
    (void)a.real("tol", 1e-3);
    (void)maxIterOf(a, 50);
    Vec w = a.array("weights", n);
    if (w.empty()) {
        const Vec rough = opening(in.y, hw);
        w.assign(n, p);
        // With the default p = 0 the anchors weigh 1 and all other points 0, so between anchors
        // the penalty alone shapes the curve.
        for (size_t i : anchorPoints(in.y, rough)) w[i] = 1.0 - p;
    }
    checkWeights(a, w);
    Result r = withHalfWindow(whittakerSmooth(in.y, lam, diffOrder, w), hw);
    r.details.insert(QStringLiteral("weights"), w);
    return r;
}

Result morImpl(Input &in)
{
    const size_t hw = halfWindowOrSearch(in.args, in.y);
    const Vec op = opening(in.y, hw);
    const Vec avg = avgOpening(in.y, hw, &op);
    Vec b(in.n());
    // The pointwise minimum keeps the result from rising above the opening where the averaged
    // curve does.
    for (size_t i = 0; i < b.size(); ++i) b[i] = std::min(op[i], avg[i]);
    return withHalfWindow(std::move(b), hw);
}

// Repeats the averaged opening on its own result until it settles. With max_iter 0 the loop is
// skipped and the data come back unchanged with an empty history.
Result imorImpl(Input &in)
{
    const Args &a = in.args;
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double tol = a.real("tol", 1e-3);
    const int maxIter = maxIterOf(a, 200);
    Vec baseline(in.y.begin(), in.y.end());
    Vec tolHistory;
    for (int i = 0; i < maxIter; ++i) {
        const Vec avg = avgOpening(baseline, hw);
        Vec next(in.n());
        // The limit is the original data, not the previous baseline, so a pass may raise the
        // baseline again but not above the data.
        for (size_t k = 0; k < next.size(); ++k) next[k] = std::min(in.y[k], avg[k]);
        const double d = relativeDifference(baseline, next);
        tolHistory.push_back(d);
        baseline.swap(next);
        if (d < tol) break;
    }
    Result r = withHalfWindow(std::move(baseline), hw);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    return r;
}

Vec mollify(Span padded, size_t hw)
{
    if (hw == 0) return Vec(padded.begin(), padded.end());
    return convolveRepeated(padded, mollifierKernel(hw), 1);
}

// Builds the baseline up from zero: each pass erodes what is left of the data above the current
// baseline, smooths that and adds it on.
Result mormolImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double tol = a.real("tol", 1e-3);
    const int maxIter = maxIterOf(a, 250);
    const size_t shw = smoothHalfWindow(a, hw, n);
    const PadMode mode = padMode(a);
    // One full window of padding on each side keeps edge effects away from the data: hw = 5 pads
    // 11 points, so the working array has n + 22.
    const size_t pad = 2 * hw + 1;
    const Vec y = padEdges(in.y, pad, mode);
    const size_t m = y.size();
    Vec baseline(m, 0.0);
    Vec tolHistory;
    // The bound is inclusive, so at least one pass runs even when max_iter is 0.
    for (int i = 0; i <= maxIter; ++i) {
        Vec r(m);
        for (size_t k = 0; k < m; ++k) r[k] = y[k] - baseline[k];
        const Vec step = mollify(erosion(r, hw), shw);
        Vec next(m);
        for (size_t k = 0; k < m; ++k) next[k] = baseline[k] + step[k];
        // Convergence is judged on the n real points only; changes in the padding do not count.
        const double d = relativeDifference(Span(baseline).subspan(pad, n), Span(next).subspan(pad, n));
        baseline.swap(next);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    Result r = withHalfWindow(Vec(baseline.begin() + std::ptrdiff_t(pad), baseline.begin() + std::ptrdiff_t(pad + n)), hw);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    return r;
}

// Unlike mormol, this reshapes the padded data themselves: each pass starts from the previous
// result and does not look at the original data again.
Result amormolImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double tol = a.real("tol", 1e-3);
    const int maxIter = maxIterOf(a, 200);
    const PadMode mode = padMode(a);
    const size_t pad = 2 * hw + 1;
    Vec baseline = padEdges(in.y, pad, mode);
    const size_t m = baseline.size();
    Vec tolHistory;
    for (int i = 0; i <= maxIter; ++i) {
        const Vec op = opening(baseline, hw);
        const Vec cl = closing(baseline, hw);
        Vec mid(m);
        // Averaging opening and closing cuts peaks and fills dips, and the minimum then drops the
        // filling, so before the smoothing no point rises within a pass.
        for (size_t k = 0; k < m; ++k) mid[k] = std::min(baseline[k], 0.5 * (op[k] + cl[k]));
        Vec next = mollify(mid, hw);
        const double d = relativeDifference(Span(baseline).subspan(pad, n), Span(next).subspan(pad, n));
        baseline.swap(next);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    Result r = withHalfWindow(Vec(baseline.begin() + std::ptrdiff_t(pad), baseline.begin() + std::ptrdiff_t(pad + n)), hw);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    return r;
}

Result rollingBallImpl(Input &in)
{
    const Args &a = in.args;
    const size_t hw = halfWindowOrSearch(a, in.y);
    const size_t shw = smoothHalfWindow(a, hw, in.n());
    const PadMode mode = padMode(a);
    return withHalfWindow(smoothMean(opening(in.y, hw), shw, mode), hw);
}

Result mwmvImpl(Input &in)
{
    const Args &a = in.args;
    const size_t hw = halfWindowOrSearch(a, in.y);
    const size_t shw = smoothHalfWindow(a, hw, in.n());
    const PadMode mode = padMode(a);
    // Uses the erosion alone, without the dilation that would complete an opening, so before
    // smoothing this curve lies at or below the one rolling_ball starts from.
    return withHalfWindow(smoothMean(erosion(in.y, hw), shw, mode), hw);
}

Result tophatImpl(Input &in)
{
    const size_t hw = halfWindowOrSearch(in.args, in.y);
    return withHalfWindow(opening(in.y, hw), hw);
}

// Two spline fits share one basis and one penalty matrix: a light one to find where the opening
// touches the data, then the weighted one that gives the baseline.
Result mpsplineImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double lam = a.real("lam", 1e4);
    if (!(lam > 0)) a.fail("lam", QStringLiteral("must be greater than 0, not %1").arg(lam));
    const double lamSmooth = a.real("lam_smooth", 1e-2);
    if (!(lamSmooth >= 0)) a.fail("lam_smooth", QStringLiteral("must not be negative"));
    const double p = a.real("p", 0.0);
    checkFraction(a, "p", p, false, false);
    const int diffOrder = int(std::clamp<qint64>(a.integer("diff_order", 2), -1, 1000));
    (void)padMode(a);
    PSpline spline(in.x, a.integer("num_knots", 100), a.integer("spline_degree", 3), a);
    // The order is checked against the number of coefficients, not of points, because the penalty
    // acts on them; so the spline has to be built first. The defaults give 100 + 3 - 1 = 102.
    checkDiffOrder(a, diffOrder, spline.numCoef());
    const SymBand penalty = diffPenalty(spline.numCoef(), diffOrder);
    // smooth the data a little, then find where its opening touches it
    Vec smooth(in.y.begin(), in.y.end());
    // The empty weights stand for ones. With lam_smooth = 0 the raw data are used for the search.
    if (lamSmooth > 0) smooth = spline.fit(in.y, {}, lamSmooth, penalty);
    Vec w = a.array("weights", n);
    if (w.empty()) {
        const Vec rough = opening(smooth, hw);
        double scale = 0.0;
        for (double v : smooth) scale = std::max(scale, std::fabs(v));
        w.assign(n, p);
        // A point counts as touching within a small tolerance, as smoothed values seldom agree
        // exactly. With scale = 1000 and rough = 200 the tolerance is 1e-5 + 2e-3 = 0.00201, so
        // 200.001 passes and 200.01 does not.
        for (size_t i = 0; i < n; ++i)
            if (smooth[i] - rough[i] <= 1e-8 * scale + 1e-5 * std::fabs(rough[i])) w[i] = 1.0 - p;
    }
    checkWeights(a, w);
    // The final fit goes back to the original data; the smoothed copy served only to choose the
    // weights.
    Result r = withHalfWindow(spline.fit(in.y, w, lam, penalty), hw);
    r.details.insert(QStringLiteral("weights"), w);
    return r;
}

// Alternates between two linear solves, one for the baseline with the signal fixed and one for the
// signal with the baseline fixed, until both change little.
Result jbcdImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOrSearch(a, in.y);
    const double alpha = a.real("alpha", 0.1);
    double beta = a.real("beta", 1e1);
    double gamma = a.real("gamma", 1.0);
    const double betaMult = a.real("beta_mult", 1.1);
    const double gammaMult = a.real("gamma_mult", 0.909);
    if (!(alpha >= 0)) a.fail("alpha", QStringLiteral("must not be negative"));
    if (!(beta > 0)) a.fail("beta", QStringLiteral("must be greater than 0"));
    if (!(gamma >= 0)) a.fail("gamma", QStringLiteral("must not be negative"));
    if (!(betaMult > 0)) a.fail("beta_mult", QStringLiteral("must be greater than 0"));
    if (!(gammaMult > 0)) a.fail("gamma_mult", QStringLiteral("must be greater than 0"));
    const int diffOrder = int(std::clamp<qint64>(a.integer("diff_order", 1), -1, 1000));
    checkDiffOrder(a, diffOrder, n);
    const int maxIter = maxIterOf(a, 20);
    const double tol = a.real("tol", 1e-2);
    const double tol2 = a.real("tol_2", 1e-3);
    const bool robust = a.flag("robust_opening", true);

    Vec op = opening(in.y, hw);
    if (robust) {
        const Vec avg = avgOpening(in.y, hw, &op);
        // The robust opening is the same pointwise minimum that mor returns as its baseline.
        for (size_t i = 0; i < n; ++i) op[i] = std::min(op[i], avg[i]);
    }
    const SymBand dtd = diffPenalty(n, diffOrder);
    Vec baselineOld = op;
    Vec signalOld(in.y.begin(), in.y.end());
    Vec baseline = op, signal = signalOld;
    Vec tolHistory;
    for (int i = 0; i <= maxIter; ++i) {
        // ((1 + 2 alpha) I + 2 beta D'D) b = 2 alpha opening + y - s
        SymBand lb = dtd;
        // scale works in place and beta changes with each pass, so a fresh copy of dtd is scaled
        // each time. The positive diagonal added next makes the matrix positive definite, as
        // solveSym requires.
        lb.scale(2.0 * beta);
        lb.addDiagonal(1.0 + 2.0 * alpha);
        Vec rb(n);
        for (size_t k = 0; k < n; ++k) rb[k] = 2.0 * alpha * op[k] + in.y[k] - signalOld[k];
        baseline = solveSym(lb, rb);
        // (I + gamma D'D) s = y - b
        SymBand ls = dtd;
        ls.scale(gamma);
        ls.addDiagonal(1.0);
        Vec rs(n);
        // Uses the baseline just solved, whereas that solve used the signal of the previous pass;
        // swapping the two solves would change the iteration.
        for (size_t k = 0; k < n; ++k) rs[k] = in.y[k] - baseline[k];
        signal = solveSym(ls, rs);
        const double t1 = relativeDifference(signalOld, signal);
        const double t2 = relativeDifference(baselineOld, baseline);
        // Each pass appends two entries, the signal's change and then the baseline's, so the
        // history is twice as long as the number of passes.
        tolHistory.push_back(t1);
        tolHistory.push_back(t2);
        if (t1 < tol && t2 < tol2) break;
        signalOld = signal;
        baselineOld = baseline;
        // With the defaults beta runs 10, 11, 12.1 and gamma 1, 0.909, 0.826: the baseline becomes
        // stiffer while the signal is smoothed less from pass to pass.
        beta *= betaMult;
        gamma *= gammaMult;
    }
    Result r = withHalfWindow(std::move(baseline), hw);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    r.details.insert(QStringLiteral("signal"), signal);
    return r;
}

} // namespace

namespace morphological {
// The first argument is both the function's name and the key under which its keywords are looked
// up, so renaming one here also needs the matching entry in parametersOf.
VELMORA_BASELINE_DEFINE(mpls, mplsImpl)
VELMORA_BASELINE_DEFINE(mor, morImpl)
VELMORA_BASELINE_DEFINE(imor, imorImpl)
VELMORA_BASELINE_DEFINE(mormol, mormolImpl)
VELMORA_BASELINE_DEFINE(amormol, amormolImpl)
VELMORA_BASELINE_DEFINE(rolling_ball, rollingBallImpl)
VELMORA_BASELINE_DEFINE(mwmv, mwmvImpl)
VELMORA_BASELINE_DEFINE(tophat, tophatImpl)
VELMORA_BASELINE_DEFINE(mpspline, mpsplineImpl)
VELMORA_BASELINE_DEFINE(jbcd, jbcdImpl)
} // namespace morphological

// Widens the window step by step until the opening stays nearly the same for maxHits steps in a
// row, then returns the half window from just before that run. If no such run occurs, the last one
// reached is returned.
int optimizeWindow(std::span<const double> data, int increment, int maxHits, double windowTol,
                   int maxHalfWindow, int minHalfWindow)
{
    const size_t n = data.size();
    // Leaving early for empty data also protects n - 1 below from wrapping and 1e8 / n from
    // dividing by zero.
    if (n == 0) return 1;
    if (increment < 1) increment = 1;
    if (maxHits < 1) maxHits = 1;
    // A limit of zero or less selects the default: 1001 points give 500. The loop stops short of
    // this value, and if it has no room to start, minHw is returned.
    const qint64 maxHw = maxHalfWindow > 0 ? maxHalfWindow : qint64((n - 1) / 2);
    const qint64 minHw = minHalfWindow > 0 ? minHalfWindow : 1;
    // Each trial costs one opening of the whole trace; keep the search bounded on long
    // traces whose opening never settles (a drift under noise).
    const qint64 maxTrials = std::max<qint64>(100, qint64(1e8 / double(n)));
    // Each opening is compared with that of the previous step, so this one, for minHw, is the
    // reference for the first trial.
    Vec open = opening(data, size_t(minHw));
    int hits = 0;
    qint64 best = minHw;
    qint64 hw = minHw;
    qint64 trials = 0;
    for (qint64 h = minHw + increment; h < maxHw; h += increment) {
        hw = h;
        if (++trials > maxTrials) break;
        Vec next = opening(data, size_t(std::min<qint64>(h, qint64(n))));
        if (relativeDifference(open, next) < windowTol) {
            // Set only at the start of a run. With minHw = 1, increment = 1 and maxHits = 3, small
            // changes at h = 5, 6 and 7 return 4.
            if (hits == 0) best = h - increment;
            ++hits;
            if (hits >= maxHits) { hw = best; break; }
        } else if (hits) {
            // One larger change cancels the run, so the hits must be consecutive.
            hits = 0;
        }
        open.swap(next);
    }
    return int(std::max<qint64>(hw, 1));
}

} // namespace velmora::baseline
