// Smoothing-based baselines:
//   noise_median  median filter, then Gaussian smoothing (Friedrichs 1995)
//   snip          statistics-sensitive non-linear iterative peak clipping (Ryan et al. 1988,
//                 with the higher filter orders of Morhac 2009)
//   swima         small-window moving average (Schulze et al. 2012)
//   ipsa          iterative polynomial (Savitzky-Golay) smoothing (Wang et al. 2017)
//   ria           range-independent algorithm (Krishna et al. 2012)
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>

namespace velmora::baseline {

using namespace detail;

namespace {

// Estimates baselines by smoothing a padded copy of the data and cutting the padding off again.
// Each Impl function reads and checks its arguments, works on the longer array and copies the
// middle n points into the result. noiseMedianImpl smooths once; the other four repeat passes that
// keep the lower of the current value and a smoothed or interpolated one, so peaks wear down and
// no pass raises a point. windowOrSearch() supplies the main window, calling optimizeWindow() when
// none is given, and optionalWindow() supplies one that has a fallback. The macro lines at the end
// provide the public functions.
size_t windowOrSearch(const Args &a, Span y, const char *key, bool allowZero)
{
    const auto hw = a.optInteger(key);
    if (!hw) return size_t(optimizeWindow(y));
    // Zero passes only for noiseMedianImpl and snipImpl, which can work without a window; ipsaImpl
    // and riaImpl ask for at least 1.
    if (*hw < (allowZero ? 0 : 1))
        a.fail(key, QStringLiteral("must be at least %1, not %2").arg(allowZero ? 0 : 1).arg(*hw));
    if (size_t(*hw) > y.size())
        a.fail(key, QStringLiteral("must not exceed the number of points (%1)").arg(y.size()));
    return size_t(*hw);
}

// A given 0 is accepted and turns the smoothing off in the callers here; a missing value returns
// the fallback unchecked. The sign is tested before the cast because a negative number turned into
// size_t would become huge.
size_t optionalWindow(const Args &a, const char *key, size_t fallback, size_t n)
{
    const auto hw = a.optInteger(key);
    if (!hw) return fallback;
    if (*hw < 0) a.fail(key, QStringLiteral("must not be negative"));
    if (size_t(*hw) > n) a.fail(key, QStringLiteral("must not exceed the number of points (%1)").arg(n));
    return size_t(*hw);
}

Result noiseMedianImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = windowOrSearch(a, in.y, "half_window", true);
    const size_t shw = optionalWindow(a, "smooth_half_window", hw, n);
    const auto sigmaGiven = a.optReal("sigma");
    if (sigmaGiven && !(*sigmaGiven >= 0)) a.fail("sigma", QStringLiteral("must not be negative"));
    // By default the window of 2 * shw + 1 points spans six sigma: shw = 7 gives 15 / 6 = 2.5.
    const double sigma = sigmaGiven ? *sigmaGiven : double(2 * shw + 1) / 6.0;
    const PadMode mode = padMode(a);
    const Vec med = medianFilter(in.y, hw, mode);
    Result r;
    if (shw == 0) { r.baseline = med; return r; }
    const Vec padded = padEdges(med, shw, mode);
    const Vec sm = convolveSame(padded, gaussianKernel(shw, sigma));
    r.baseline.assign(sm.begin() + std::ptrdiff_t(shw), sm.begin() + std::ptrdiff_t(shw + n));
    return r;
}

Result snipImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    size_t maxHw = windowOrSearch(a, in.y, "max_half_window", true);
    // Keeps the widest window, 2 * maxHw + 1 points, within the trace: n = 100 allows 49, a window
    // of 99 points.
    maxHw = std::min(maxHw, (n - 1) / 2);
    const bool decreasing = a.flag("decreasing", false);
    const size_t shw = optionalWindow(a, "smooth_half_window", 0, n);
    const qint64 order = a.integer("filter_order", 2);
    if (order != 2 && order != 4 && order != 6 && order != 8)
        a.fail("filter_order", QStringLiteral("must be 2, 4, 6 or 8, not %1").arg(order));
    const PadMode mode = padMode(a);
    Vec b = padEdges(in.y, maxHw, mode);
    if (shw > 0) b = movingMeanSame(b, shw);
    const size_t m = b.size();
    Vec next(m);
    for (size_t step = 1; step <= maxHw; ++step) {
        const size_t i = decreasing ? maxHw + 1 - step : step;
        // Copying first keeps the i points at either end, which lack a neighbour at distance i, at
        // their old values. Results go to next so that the reads in this pass all see b as the
        // previous pass left it.
        next = b;
        for (size_t j = i; j + i < m; ++j) {
            double v = 0.5 * (b[j - i] + b[j + i]);
            // Higher orders add candidates to the plain average rather than replace it, and the
            // largest wins, so on the same b a higher order clips no more than a lower one. In
            // each formula the weights add up to the divisor, here -1 + 4 + 4 - 1 = 6, which
            // leaves a constant trace unchanged.
            if (order >= 4) {
                const size_t h = i / 2;
                v = std::max(v, (-b[j - i] + 4.0 * b[j - h] + 4.0 * b[j + h] - b[j + i]) / 6.0);
            }
            if (order >= 6) {
                // Integer division rounds the inner distances down: i = 5 gives t1 = 1 and t2 = 3,
                // while i = 1 gives 0 for both, so the point itself is used.
                const size_t t1 = i / 3, t2 = 2 * i / 3;
                v = std::max(v, (b[j - i] - 6.0 * b[j - t2] + 15.0 * b[j - t1] + 15.0 * b[j + t1]
                                 - 6.0 * b[j + t2] + b[j + i]) / 20.0);
            }
            if (order >= 8) {
                const size_t q1 = i / 4, q2 = i / 2, q3 = 3 * i / 4;
                v = std::max(v, (-b[j - i] + 8.0 * b[j - q3] - 28.0 * b[j - q2] + 56.0 * b[j - q1]
                                 + 56.0 * b[j + q1] - 28.0 * b[j + q2] + 8.0 * b[j + q3] - b[j + i]) / 70.0);
            }
            next[j] = std::min(b[j], v);
        }
        b.swap(next);
    }
    Result r;
    r.baseline.assign(b.begin() + std::ptrdiff_t(maxHw), b.begin() + std::ptrdiff_t(maxHw + n));
    return r;
}

Result swimaImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const qint64 minHw = a.integer("min_half_window", 3);
    if (minHw < 1) a.fail("min_half_window", QStringLiteral("must be at least 1"));
    const auto maxGiven = a.optInteger("max_half_window");
    if (maxGiven && *maxGiven < minHw) a.fail("max_half_window", QStringLiteral("must not be smaller than min_half_window"));
    // A given maximum is cut to about half the trace: with n = 101, a request of 80 becomes 50. On
    // a short trace the result can fall below minHw; the loop then makes no pass and converged
    // stays false.
    const size_t maxHw = std::min<size_t>(maxGiven ? size_t(*maxGiven) : (n - 1) / 2, std::max<size_t>(1, (n - 1) / 2));
    const size_t shw = optionalWindow(a, "smooth_half_window", 0, n);
    const PadMode mode = padMode(a);
    const size_t pad = maxHw;
    Vec b = padEdges(in.y, pad, mode);
    if (shw > 0) b = movingMeanSame(b, shw);
    // Each window costs one pass over the trace; bound the passes on long traces.
    const size_t maxSteps = std::max<size_t>(100, size_t(1e8 / double(b.size())));
    // Windows grow one point at a time. The area each window removes falls while the
    // peaks are worn down and rises again once the windows start to bend the baseline
    // itself: the baseline is the one at the smallest removal, taken once the removal
    // has clearly risen again (twice the smallest).
    double smallest = std::numeric_limits<double>::infinity();
    Vec best = b;
    size_t used = size_t(minHw);
    bool converged = false;
    size_t steps = 0;
    for (size_t hw = size_t(minHw); hw <= maxHw && steps < maxSteps; ++hw, ++steps) {
        const Vec avg = movingMeanSame(b, hw);
        double area = 0.0;
        for (size_t k = 0; k < b.size(); ++k) {
            const double v = std::min(b[k], avg[k]);
            // Only real points count towards the removed area. The padding is clipped too, but
            // must not influence which window is chosen.
            if (k >= pad && k < pad + n) area += b[k] - v;
            b[k] = v;
        }
        if (area < smallest) {
            smallest = area;
            best = b;
            used = hw;
        } else if (area > 2.0 * smallest) {
            // With removals of 10, 4, 3, 5 and 7 the smallest is 3; 5 does not exceed 6, but 7
            // does and ends the loop. If the widths run out first, converged stays false and best
            // is still used.
            converged = true;
            break;
        }
    }
    b.swap(best);
    Result r;
    r.baseline.assign(b.begin() + std::ptrdiff_t(pad), b.begin() + std::ptrdiff_t(pad + n));
    r.details.insert(QStringLiteral("half_window"), qint64(used));
    r.details.insert(QStringLiteral("converged"), converged);
    return r;
}

// The weights depend on the distance j from the centre and sum to 1. For m = 2, den is 3 * 5 * 7 =
// 105 and the weights are -3, 12, 17, 12, -3 over 35. For m = 1 they are 0, 1, 0, which changes
// nothing.
Vec savgolQuadraticKernel(size_t m)
{
    // least-squares quadratic smoothing over 2m + 1 points
    Vec k(2 * m + 1);
    const double md = double(m);
    const double den = (2 * md - 1) * (2 * md + 1) * (2 * md + 3);
    for (size_t i = 0; i < k.size(); ++i) {
        const double j = double(i) - md;
        k[i] = 3.0 * (3 * md * md + 3 * md - 1 - 5 * j * j) / den;
    }
    return k;
}

Result ipsaImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = windowOrSearch(a, in.y, "half_window", false);
    const qint64 mi = a.integer("max_iter", 500);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const bool original = a.flag("original_criteria", false);
    const auto tolGiven = a.optReal("tol");
    const double tol = tolGiven ? *tolGiven : (original ? 2e-2 : 1e-3);
    size_t roiStart = 0, roiEnd = n;
    if (a.has("roi") && !a.isNull("roi")) {
        const Vec ends = a.array("roi", 2);
        const double lo = ends[0], hi = ends[1];
        // Written as a negated condition so that NaN is rejected too. The end is exclusive: [10,
        // 50] covers points 10 to 49.
        if (!(lo >= 0 && hi <= double(n) && lo < hi))
            a.fail("roi", QStringLiteral("must be [start, end] with 0 <= start < end <= %1").arg(n));
        roiStart = size_t(lo);
        roiEnd = size_t(hi);
    }
    const PadMode mode = padMode(a);
    const Vec kernel = savgolQuadraticKernel(hw);
    Vec b = padEdges(in.y, hw, mode);
    Vec tolHistory;
    // At most 100000 passes run, whatever max_iter says. With max_iter = 0 the input comes back
    // unchanged and tol_history is empty.
    for (qint64 it = 0; it < std::min<qint64>(mi, 100000); ++it) {
        const Vec s = convolveSame(b, kernel);
        Vec next(b.size());
        for (size_t k = 0; k < b.size(); ++k) next[k] = std::min(b[k], s[k]);
        // The region only decides when to stop; clipping acts on the whole array. Its start is
        // shifted by hw because b carries that much padding in front.
        Span oldRoi = Span(b).subspan(hw + roiStart, roiEnd - roiStart);
        Span newRoi = Span(next).subspan(hw + roiStart, roiEnd - roiStart);
        double d;
        if (original) {
            double so = 0.0, sd = 0.0;
            for (size_t k = 0; k < oldRoi.size(); ++k) { so += oldRoi[k]; sd += oldRoi[k] - newRoi[k]; }
            d = std::fabs(sd) / std::max(std::fabs(so), std::numeric_limits<double>::epsilon());
        } else {
            d = relativeDifference(oldRoi, newRoi);
        }
        // Swapping before the tolerance test keeps the pass that meets it.
        b.swap(next);
        tolHistory.push_back(d);
        if (d < tol) break;
    }
    Result r;
    r.baseline.assign(b.begin() + std::ptrdiff_t(hw), b.begin() + std::ptrdiff_t(hw + n));
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    return r;
}

Result riaImpl(Input &in)
{
    const Args &a = in.args;
    const size_t n = in.n();
    const size_t hw = windowOrSearch(a, in.y, "half_window", false);
    const qint64 mi = a.integer("max_iter", 500);
    if (mi < 0) a.fail("max_iter", QStringLiteral("must not be negative"));
    const double tol = a.real("tol", 1e-2);
    const QString side = a.text("side", QStringLiteral("both"));
    if (side != QLatin1String("both") && side != QLatin1String("left") && side != QLatin1String("right"))
        a.fail("side", QStringLiteral("must be 'left', 'right' or 'both', not '%1'").arg(side));
    const double widthScale = a.real("width_scale", 0.1);
    const double heightScale = a.real("height_scale", 1.0);
    const double sigmaScale = a.real("sigma_scale", 1.0 / 12.0);
    if (!(widthScale > 0 && widthScale <= 10)) a.fail("width_scale", QStringLiteral("must be between 0 and 10"));
    if (!(heightScale > 0)) a.fail("height_scale", QStringLiteral("must be greater than 0"));
    if (!(sigmaScale > 0)) a.fail("sigma_scale", QStringLiteral("must be greater than 0"));
    PadMode mode = padMode(a);
    // Extrapolation is used whatever mode the arguments name. A negative fit window, meaning
    // unset, becomes half_window, limited to n but at least 2.
    mode.mode = QStringLiteral("extrapolate");
    if (mode.extrapolateWindow < 0) mode.extrapolateWindow = qint64(std::max<size_t>(2, std::min(n, hw)));

    // One tenth of the trace by default: n = 500 adds 50 points on each side. Both sides are
    // extended even if only one gets a peak.
    const size_t added = std::max<size_t>(1, size_t(widthScale * double(n)));
    const bool left = side != QLatin1String("right");
    const bool right = side != QLatin1String("left");
    Vec ext = padEdges(in.y, added, mode);
    const size_t m = ext.size();
    // x spacing of the extension: the mean spacing of the data
    const double dx = n > 1 ? (in.x.back() - in.x.front()) / double(n - 1) : 1.0;
    double ymin = in.y[0], ymax = in.y[0];
    for (double v : in.y) { ymin = std::min(ymin, v); ymax = std::max(ymax, v); }
    const double height = heightScale * std::max(ymax - ymin, std::numeric_limits<double>::min());
    const double sigma = sigmaScale * double(added);
    Vec gauss(added);
    for (size_t i = 0; i < added; ++i) {
        const double t = double(i) - 0.5 * double(added - 1);
        gauss[i] = height * std::exp(-0.5 * t * t / (sigma * sigma));
    }
    double knownArea = 0.0;
    for (size_t i = 1; i < added; ++i) knownArea += 0.5 * (gauss[i] + gauss[i - 1]) * dx;
    // A single point has no trapezoid, so its area is height times dx. regionArea() does the same,
    // which keeps the two areas comparable.
    if (added == 1) knownArea = gauss[0] * dx;
    // keep the extensions free of their own baseline: only the side(s) asked get a peak
    Vec withPeaks = ext;
    for (size_t i = 0; i < added; ++i) {
        if (left) withPeaks[i] += gauss[i];
        if (right) withPeaks[m - added + i] += gauss[i];
    }
    const double totalKnown = knownArea * double(int(left) + int(right));
    // withPeaks stays untouched as the reference while b is clipped; the gap between them is the
    // area recovered so far.
    Vec b = withPeaks;
    Vec tolHistory;
    for (qint64 it = 0; it < std::min<qint64>(mi, 100000); ++it) {
        const Vec avg = movingMeanSame(b, hw);
        for (size_t k = 0; k < m; ++k) b[k] = std::min(b[k], avg[k]);
        double area = 0.0;
        auto regionArea = [&](size_t start) {
            double s = 0.0;
            for (size_t i = 1; i < added; ++i) {
                const double r0 = withPeaks[start + i - 1] - b[start + i - 1];
                const double r1 = withPeaks[start + i] - b[start + i];
                s += 0.5 * (r0 + r1) * dx;
            }
            if (added == 1) s = (withPeaks[start] - b[start]) * dx;
            return s;
        };
        if (left) area += regionArea(0);
        if (right) area += regionArea(m - added);
        // The added peaks have a known area, so clipping has gone far enough once that area
        // reappears above b. With a known total of 200 and 199 recovered, rel is 0.005, below the
        // default tol of 0.01, and the loop ends.
        const double rel = std::fabs(area - totalKnown) / std::max(totalKnown, std::numeric_limits<double>::min());
        tolHistory.push_back(rel);
        if (rel < tol) break;
    }
    Result r;
    r.baseline.assign(b.begin() + std::ptrdiff_t(added), b.begin() + std::ptrdiff_t(added + n));
    r.details.insert(QStringLiteral("tol_history"), tolHistory);
    return r;
}

} // namespace

namespace smooth {
// The Impl functions are local to this file, so these lines give them the names whose addresses
// smoothMethods() takes. A rename has to be made in both places.
VELMORA_BASELINE_DEFINE(noise_median, noiseMedianImpl)
VELMORA_BASELINE_DEFINE(snip, snipImpl)
VELMORA_BASELINE_DEFINE(swima, swimaImpl)
VELMORA_BASELINE_DEFINE(ipsa, ipsaImpl)
VELMORA_BASELINE_DEFINE(ria, riaImpl)
} // namespace smooth

} // namespace velmora::baseline
