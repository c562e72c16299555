// Classification baselines: each sorts the points into baseline and peak points and
// then builds the baseline from the baseline points.
//   dietrich          thresholding of the squared derivative (Dietrich et al. 1991),
//                     optionally refined by iterative polynomial fits
//   golotvin          local range against the smallest section noise (Golotvin & Williams 2000)
//   std_distribution  rolling standard deviation against its distribution (Wang et al. 2013)
//   fastchrom         rolling standard deviation threshold (Johnsen et al. 2013)
//   cwt_br            continuous wavelet transform baseline recognition (Bertinetto et al. 2014)
//   fabc              fully automatic baseline correction (Cobas et al. 2006)
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>

namespace velmora::baseline {

using namespace detail;

namespace {

// Uses half_window as given or, when it is absent or null, lets optimizeWindow derive one from y.
// A given value must lie in 1..n. The test against 1 comes first because a negative number cast to
// size_t turns into a huge one and would be reported with the wrong message.
size_t halfWindowOf(const Args &a, Span y)
{
    const auto hw = a.optInteger("half_window");
    if (!hw) return size_t(optimizeWindow(y));
    if (*hw < 1) a.fail("half_window", QStringLiteral("must be at least 1, not %1").arg(*hw));
    if (size_t(*hw) > y.size()) a.fail("half_window", QStringLiteral("must not exceed the number of points (%1)").arg(y.size()));
    return size_t(*hw);
}

// For windows that may be switched off: 0 is accepted, and smoothMean then returns its input
// unchanged. An absent or null key gives the fallback as it stands, without the range checks.
size_t optWindow(const Args &a, const char *key, size_t fallback, size_t n)
{
    const auto hw = a.optInteger(key);
    if (!hw) return fallback;
    if (*hw < 0) a.fail(key, QStringLiteral("must not be negative"));
    if (size_t(*hw) > n) a.fail(key, QStringLiteral("must not exceed the number of points (%1)").arg(n));
    return size_t(*hw);
}

// There is no upper limit here, so a caller that narrows the result to int has to cap it first, as
// the max_iter readers do with 1000000.
qint64 nonNegative(const Args &a, const char *key, qint64 fallback)
{
    const qint64 v = a.integer(key, fallback);
    if (v < 0) a.fail(key, QStringLiteral("must not be negative"));
    return v;
}

// Points with zero user weight are never baseline points.
void applyWeights(const Input &in, std::vector<char> &mask)
{
    // The array is empty when no weights were passed, and the loop then leaves the mask alone.
    // Otherwise it has n values in the order of the sorted x. Only zero matters: the size of a
    // positive weight has no effect on the mask.
    const Vec w = in.args.array("weights", in.n());
    checkWeights(in.args, w);
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == 0.0) mask[i] = 0;
}

// The mask goes out as n values of 0 or 1, a form in which dispatch can put it back into the
// caller's point order along with the baseline.
Result maskResult(Vec baseline, const std::vector<char> &mask)
{
    Result r;
    r.baseline = std::move(baseline);
    r.details.insert(QStringLiteral("mask"), maskToArray(mask));
    return r;
}

// Asked before a fit is weighted with the mask, since a mask without a single baseline point gives
// the fit nothing to work on.
bool anyTrue(const std::vector<char> &mask)
{
    return std::any_of(mask.begin(), mask.end(), [](char c) { return c != 0; });
}

// Iterative polynomial fit of the baseline points; points above fit + num_std * std of
// the baseline residuals leave the baseline set.
Vec iterativePolyFit(const Input &in, std::vector<char> &mask, int order, int maxIter, double tol,
                     double numStd, bool dropHigh, Vec &tolHistory, PolyBasis &basis)
{
    const size_t n = in.n();
    Vec w = maskToArray(mask);
    // The basis keeps the weights it was last given, so setWeights has to come before each fit.
    // The first fit uses the mask as the caller classified it.
    basis.setWeights(w);
    Vec baseline = basis.fit(in.y);
    (void)order;
    for (int it = 0; it < maxIter; ++it) {
        const Vec old = baseline;
        // With dropHigh a pass can only take points out of the mask, never put them back. Without
        // it the mask stays fixed and the loop merely repeats the fit.
        if (dropHigh) {
            double s = 0.0, s2 = 0.0;
            size_t c = 0;
            for (size_t i = 0; i < n; ++i)
                if (mask[i]) { const double r = in.y[i] - baseline[i]; s += r; s2 += r * r; ++c; }
            // A spread needs two points. Leaving here keeps the last baseline and adds nothing to
            // the history.
            if (c < 2) break;
            const double m = s / double(c);
            // The variance is taken as mean square minus squared mean, which rounding can push
            // slightly below zero for a near perfect fit; the max keeps sqrt from giving NaN.
            const double sd = std::sqrt(std::max(0.0, s2 / double(c) - m * m));
            // The cut is one-sided: peaks rise above the fit, so points far below it stay in the
            // baseline set. For a residual spread of 0.2 and num_std 3, points more than 0.6 above
            // the fit leave.
            for (size_t i = 0; i < n; ++i)
                if (mask[i] && in.y[i] - baseline[i] > numStd * sd) mask[i] = 0;
            // The mask may be empty at this point, but the basis still holds the weights of the
            // previous fit and the baseline returned is that fit.
            if (!anyTrue(mask)) break;
        }
        basis.setWeights(maskToArray(mask));
        baseline = basis.fit(in.y);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    return baseline;
}

// Flat stretches have a small squared slope, so the points whose power stays under the iterated
// threshold form the baseline set. With max_iter above 0 a polynomial is fitted to them and
// refined; with max_iter 0, or no baseline points left, the gaps are bridged by averagedInterp,
// and neither tol_history nor coef is reported.
Result dietrichImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t shw = optWindow(a, "smooth_half_window", n / 256, n);
    const double numStd = a.real("num_std", 3.0);
    if (!(numStd >= 0)) a.fail("num_std", QStringLiteral("must not be negative"));
    const qint64 interp = nonNegative(a, "interp_half_window", 5);
    const qint64 order = a.integer("poly_order", 5);
    if (order < 0 || order > 100) a.fail("poly_order", QStringLiteral("must be between 0 and 100"));
    // Capped while still 64 bits wide, so that the conversion to int cannot overflow.
    const int maxIter = int(std::min<qint64>(nonNegative(a, "max_iter", 50), 1000000));
    const double tol = a.real("tol", 1e-3);
    const bool returnCoef = a.flag("return_coef", false);
    const qint64 minLength = nonNegative(a, "min_length", 2);
    const PadMode mode = padMode(a);

    // Differencing amplifies noise, so the data is smoothed before the gradient is taken. The
    // default window grows with the trace: 1000 points give a half window of 3, fewer than 256
    // points give 0 and no smoothing.
    const Vec smooth = smoothMean(in.y, shw, mode);
    Vec power = gradient(smooth);
    for (double &v : power) v *= v;
    std::vector<char> mask = iterThreshold(power, numStd);
    refineMask(mask, minLength);
    // Comes after refineMask, which could otherwise turn a short excluded run back into baseline.
    applyWeights(in, mask);
    Result r;
    if (maxIter > 0 && anyTrue(mask)) {
        PolyBasis basis(in.x, int(order));
        Vec tolHistory;
        r.baseline = iterativePolyFit(in, mask, int(order), maxIter, tol, numStd, true, tolHistory, basis);
        r.details.insert(QStringLiteral("mask"), maskToArray(mask));
        r.details.insert(QStringLiteral("tol_history"), tolHistory);
        // The basis still carries the weights of its last setWeights, so these coefficients belong
        // to the last fit made in iterativePolyFit.
        if (returnCoef) r.details.insert(QStringLiteral("coef"), basis.powerCoef(basis.fitCoef(in.y)));
        return r;
    }
    return maskResult(averagedInterp(in.x, in.y, mask, interp), mask);
}

// A point counts as baseline when the range of the data (maximum minus minimum) within its window
// stays below num_std times the noise of the quietest section. The noise estimate thus comes from
// the data itself, provided at least one section is free of peaks.
Result golotvinImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOf(a, in.y);
    const double numStd = a.real("num_std", 2.0);
    if (!(numStd >= 0)) a.fail("num_std", QStringLiteral("must not be negative"));
    const qint64 sections = a.integer("sections", 32);
    if (sections < 1 || size_t(sections) > n) a.fail("sections", QStringLiteral("must be between 1 and the number of points (%1)").arg(n));
    const size_t shw = optWindow(a, "smooth_half_window", hw, n);
    const qint64 interp = nonNegative(a, "interp_half_window", 5);
    const qint64 minLength = nonNegative(a, "min_length", 2);
    const PadMode mode = padMode(a);

    double minSigma = std::numeric_limits<double>::infinity();
    // The division rounds down and the last section takes the remainder. With 1000 points and 32
    // sections the size is 31, and the last section runs from 961 to 999, 39 points. As sections
    // is at most n, the size is at least 1.
    const size_t size = n / size_t(sections);
    for (qint64 s = 0; s < sections; ++s) {
        const size_t lo = size_t(s) * size;
        const size_t hi = s + 1 == sections ? n : lo + size;
        if (hi <= lo) continue;
        minSigma = std::min(minSigma, stdev(in.y.subspan(lo, hi - lo)));
    }
    const Vec up = dilation(in.y, hw);
    const Vec down = erosion(in.y, hw);
    std::vector<char> mask(n);
    for (size_t i = 0; i < n; ++i) mask[i] = (up[i] - down[i]) < numStd * minSigma ? 1 : 0;
    refineMask(mask, minLength);
    applyWeights(in, mask);
    const Vec b = averagedInterp(in.x, in.y, mask, interp);
    // The interpolated baseline has corners where bridged gaps meet data points; the final moving
    // mean rounds them off.
    return maskResult(smoothMean(b, shw, mode), mask);
}

// Points whose rolling standard deviation lies below num_std times the median deviation are
// baseline. The median stands for the noise level as long as peaks cover less than about half of
// the trace.
Result stdDistributionImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOf(a, in.y);
    const qint64 interp = nonNegative(a, "interp_half_window", 5);
    const qint64 fill = nonNegative(a, "fill_half_window", 3);
    const double numStd = a.real("num_std", 1.1);
    if (!(numStd >= 0)) a.fail("num_std", QStringLiteral("must not be negative"));
    const size_t shw = optWindow(a, "smooth_half_window", hw, n);
    const PadMode mode = padMode(a);

    const Vec stds = rollingStd(in.y, hw, mode, 1);
    const double threshold = numStd * median(stds);
    std::vector<char> mask(n);
    for (size_t i = 0; i < n; ++i) mask[i] = stds[i] < threshold ? 1 : 0;
    // widen the peak regions by fill_half_window on each side
    if (fill > 0) {
        // Erosion is a running minimum, so on a 0/1 mask a single peak point clears its neighbours
        // up to fill points away. With fill 1 the mask 1 1 1 0 1 1 1 becomes 1 1 0 0 0 1 1.
        const Vec m = erosion(maskToArray(mask), size_t(std::min<qint64>(fill, qint64(n))));
        for (size_t i = 0; i < n; ++i) mask[i] = m[i] > 0.5 ? 1 : 0;
    }
    applyWeights(in, mask);
    const Vec b = averagedInterp(in.x, in.y, mask, interp);
    return maskResult(smoothMean(b, shw, mode), mask);
}

// Works like stdDistributionImpl but with a fixed threshold or the 15 % quantile of the
// deviations. It then fills narrow peak regions and lets data that lies under the interpolated
// baseline pull it down.
Result fastchromImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = halfWindowOf(a, in.y);
    const auto thresholdGiven = a.optReal("threshold");
    const auto minFwhmGiven = a.optInteger("min_fwhm");
    if (minFwhmGiven && *minFwhmGiven < 0) a.fail("min_fwhm", QStringLiteral("must not be negative"));
    const qint64 interp = nonNegative(a, "interp_half_window", 5);
    const size_t shw = optWindow(a, "smooth_half_window", hw, n);
    const int maxIter = int(std::min<qint64>(nonNegative(a, "max_iter", 100), 1000000));
    const qint64 minLength = nonNegative(a, "min_length", 2);
    const PadMode mode = padMode(a);

    const Vec stds = rollingStd(in.y, hw, mode, 1);
    const double threshold = thresholdGiven ? *thresholdGiven : quantile(stds, 0.15);
    std::vector<char> mask(n);
    // The comparison includes equality, so a constant trace, where deviations and quantile are all
    // 0, counts as baseline throughout.
    for (size_t i = 0; i < n; ++i) mask[i] = stds[i] <= threshold ? 1 : 0;
    refineMask(mask, minLength);
    // peak regions narrower than min_fwhm are noise: back to the baseline
    const qint64 minFwhm = minFwhmGiven ? *minFwhmGiven : qint64(2 * hw);
    {
        size_t i = 0;
        while (i < n) {
            if (mask[i]) { ++i; continue; }
            size_t j = i;
            while (j < n && !mask[j]) ++j;
            // j - i is the length of the peak run [i, j). With a half window of 10 the default
            // min_fwhm is 20, so a run of 19 points is filled and one of 20 stays.
            if (qint64(j - i) < minFwhm)
                for (size_t k = i; k < j; ++k) mask[k] = 1;
            i = j;
        }
    }
    applyWeights(in, mask);
    Vec b = averagedInterp(in.x, in.y, mask, interp);
    // points that fall below the interpolated baseline become baseline points
    for (int it = 0; it < maxIter; ++it) {
        bool changed = false;
        for (size_t i = 0; i < n; ++i)
            if (!mask[i] && in.y[i] < b[i]) { mask[i] = 1; changed = true; }
        if (!changed) break;
        b = averagedInterp(in.x, in.y, mask, interp);
    }
    return maskResult(smoothMean(b, shw, mode), mask);
}

// Continuous wavelet transform with the Ricker (Mexican hat) wavelet at one scale.
Vec rickerCwt(Span padded, double scale)
{
    // Setting the lowest bit makes the length odd, so the kernel has a centre point. Scale 2 gives
    // 20, then 21 points with h = 10, and t runs from -5 to 5, where the wavelet has practically
    // died out.
    const size_t len = std::min<size_t>(size_t(10.0 * scale) | 1, padded.size() | 1);
    const size_t h = len / 2;
    Vec kernel(2 * h + 1);
    const double amp = 2.0 / (std::sqrt(3.0 * scale) * std::pow(M_PI, 0.25));
    for (size_t i = 0; i < kernel.size(); ++i) {
        const double t = (double(i) - double(h)) / scale;
        kernel[i] = amp * (1.0 - t * t) * std::exp(-0.5 * t * t);
    }
    // convolveSame takes the signal as zero outside its range, which is why the caller pads the
    // data and cuts the padding off again.
    return convolveSame(padded, kernel);
}

// Picks one wavelet scale by entropy, takes the points with small coefficients as baseline and
// fits a polynomial to them. The fit is then repeated while points lying well under it are added
// to the set.
Result cwtBrImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const qint64 order = a.integer("poly_order", 5);
    if (order < 0 || order > 100) a.fail("poly_order", QStringLiteral("must be between 0 and 100"));
    const double numStd = a.real("num_std", 1.0);
    if (!(numStd >= 0)) a.fail("num_std", QStringLiteral("must not be negative"));
    const qint64 minLength = nonNegative(a, "min_length", 2);
    const int maxIter = int(std::min<qint64>(nonNegative(a, "max_iter", 50), 1000000));
    const double tol = a.real("tol", 1e-3);
    const bool symmetric = a.flag("symmetric", false);
    const PadMode mode = padMode(a);
    Vec scales = a.numbers("scales");
    if (scales.empty()) {
        // The default scales are 2..top-1, thus 2..49 for 200 points or more. The lower bound of 3
        // on top keeps scale 2 in the list for short traces, so scales.front() below has something
        // to read.
        const size_t top = std::max<size_t>(3, std::min<size_t>(n / 4, 50));
        for (size_t s = 2; s < top; ++s) scales.push_back(double(s));
    }
    for (double s : scales)
        if (!(s > 0) || s > double(n)) a.fail("scales", QStringLiteral("must be between 0 and the number of points"));

    // the scale whose coefficients are most concentrated (least Shannon entropy)
    double bestEntropy = std::numeric_limits<double>::infinity();
    double bestScale = scales.front();
    Vec bestCoef;
    for (double s : scales) {
        const size_t pad = std::min<size_t>(n, size_t(5.0 * s) + 1);
        const Vec padded = padEdges(in.y, pad, mode);
        const Vec c = rickerCwt(padded, s);
        Vec coef(c.begin() + std::ptrdiff_t(pad), c.begin() + std::ptrdiff_t(pad + n));
        double energy = 0.0;
        for (double v : coef) energy += v * v;
        // All-zero coefficients cannot be normalised to the shares p. Such a scale is skipped, and
        // if each one is skipped bestCoef stays empty and the mask stays all baseline.
        if (!(energy > 0)) continue;
        double h = 0.0;
        for (double v : coef) {
            const double p = v * v / energy;
            if (p > 0) h -= p * std::log(p);
        }
        if (h < bestEntropy) { bestEntropy = h; bestScale = s; bestCoef = std::move(coef); }
    }
    std::vector<char> mask(n, 1);
    if (!bestCoef.empty()) {
        for (double &v : bestCoef) v = std::fabs(v);
        mask = iterThreshold(bestCoef, numStd);
    }
    refineMask(mask, minLength);
    applyWeights(in, mask);
    // Without a single baseline point the polynomial would have no weight anywhere, so the fit
    // starts from the whole trace instead.
    if (!anyTrue(mask)) mask.assign(n, 1);

    PolyBasis basis(in.x, int(order));
    basis.setWeights(maskToArray(mask));
    Vec baseline = basis.fit(in.y);
    Vec tolHistory;
    const size_t run = std::max<size_t>(1, n / 100);
    for (int it = 0; it < maxIter; ++it) {
        if (!symmetric) {
            // add points lying under the fit with `run` such points on both sides
            size_t i = 0;
            while (i < n) {
                if (!(baseline[i] > in.y[i])) { ++i; continue; }
                size_t j = i;
                while (j < n && baseline[j] > in.y[j]) ++j;
                // Only the middle of a run is added. With 1000 points run is 10, and a stretch of
                // 25 points under the fit contributes its 5 central ones; stretches of 20 or fewer
                // add nothing, so plain noise does not count.
                if (j - i > 2 * run)
                    for (size_t k = i + run; k + run < j; ++k) mask[k] = 1;
                i = j;
            }
        }
        const Vec old = baseline;
        basis.setWeights(maskToArray(mask));
        baseline = basis.fit(in.y);
        const double d = relativeDifference(old, baseline);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    Result r = maskResult(std::move(baseline), mask);
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    r.details.insert(QStringLiteral("best_scale"), bestScale);
    return r;
}

// Peaks are found through the power of a Haar wavelet transform, then the whole trace is smoothed
// by whittakerSmooth with weight 0 on the peak points, so the penalty alone carries the baseline
// across them.
Result fabcImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const double lam = a.real("lam", 1e6);
    if (!(lam > 0)) a.fail("lam", QStringLiteral("must be greater than 0, not %1").arg(lam));
    const auto scaleGiven = a.optInteger("scale");
    if (scaleGiven && (*scaleGiven < 1 || size_t(*scaleGiven) > n))
        a.fail("scale", QStringLiteral("must be between 1 and the number of points (%1)").arg(n));
    const double numStd = a.real("num_std", 3.0);
    if (!(numStd >= 0)) a.fail("num_std", QStringLiteral("must not be negative"));
    // Clamped before the conversion to int, so a huge value stays out of range and is refused by
    // checkDiffOrder instead of wrapping to a valid order.
    const int diffOrder = int(std::clamp<qint64>(a.integer("diff_order", 2), -1, 1000));
    checkDiffOrder(a, diffOrder, n);
    const qint64 minLength = nonNegative(a, "min_length", 2);
    const bool asMask = a.flag("weights_as_mask", false);
    const Vec userW = a.array("weights", n);
    checkWeights(a, userW);
    const PadMode mode = padMode(a);

    std::vector<char> mask(n, 1);
    // The user's weights replace the detection entirely: nonzero means baseline, and their sizes
    // are dropped.
    if (asMask && !userW.empty()) {
        for (size_t i = 0; i < n; ++i) mask[i] = userW[i] != 0.0 ? 1 : 0;
    } else {
        const size_t scale = scaleGiven ? size_t(*scaleGiven)
                                        : size_t(std::ceil(double(optimizeWindow(in.y)) / 2.0));
        // Haar wavelet transform: the difference of two adjacent sums of `half` points
        const size_t half = std::max<size_t>(1, scale / 2);
        const Vec p = padEdges(in.y, half, mode);
        // With prefix sums each block sum is one subtraction, whatever the scale. cs[b] - cs[a] is
        // the sum of p[a..b-1].
        Vec cs(p.size() + 1, 0.0);
        for (size_t i = 0; i < p.size(); ++i) cs[i + 1] = cs[i] + p[i];
        Vec power(n);
        const double norm = 1.0 / std::sqrt(double(2 * half));
        for (size_t i = 0; i < n; ++i) {
            const size_t c = i + half;   // position of point i in p
            // The left block ends just before point i and the right one starts with it. For a step
            // from 0 to 1 at i with half = 2, the sums are 0 and 2, norm is 0.5, and the power is
            // 1. Squaring makes rising and falling edges count alike.
            const double leftSum = cs[c] - cs[c - half];
            const double rightSum = cs[c + half] - cs[c];
            const double w = (leftSum - rightSum) * norm;
            power[i] = w * w;
        }
        mask = iterThreshold(power, numStd);
        refineMask(mask, minLength);
        if (!userW.empty())
            for (size_t i = 0; i < n; ++i) if (userW[i] == 0.0) mask[i] = 0;
    }
    Vec w = maskToArray(mask);
    // In this mode the weights scale the kept points as well, so they shape the fit and not only
    // the mask.
    if (!asMask && !userW.empty())
        for (size_t i = 0; i < n; ++i) w[i] *= userW[i];
    Result r;
    r.baseline = whittakerSmooth(in.y, lam, diffOrder, w);
    r.details.insert(QStringLiteral("mask"), maskToArray(mask));
    r.details.insert(QStringLiteral("weights"), w);
    return r;
}

} // namespace

namespace classification {
VELMORA_BASELINE_DEFINE(dietrich, dietrichImpl)
VELMORA_BASELINE_DEFINE(golotvin, golotvinImpl)
VELMORA_BASELINE_DEFINE(std_distribution, stdDistributionImpl)
VELMORA_BASELINE_DEFINE(fastchrom, fastchromImpl)
VELMORA_BASELINE_DEFINE(cwt_br, cwtBrImpl)
VELMORA_BASELINE_DEFINE(fabc, fabcImpl)
} // namespace classification

} // namespace velmora::baseline
