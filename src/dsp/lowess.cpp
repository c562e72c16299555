#include "dsp/lowess.h"

#include "core/errors.h"
#include "dsp/parallel.h"
#include "dsp/stop.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::dsp {

namespace {

// Moves [left, left + k) right while x[i] lies right of the window's midpoint.
inline void updateNeighbourhood(const double *x, std::size_t i, std::size_t n, std::size_t k, std::size_t &left)
{
    while (left + k < n && x[i] > (x[left] + x[left + k]) / 2.0)
        ++left;
}

// Weighted linear fit at x[i] over the window; y[i] itself when fewer than two
// weights are positive (NaN weights count as none).
double fitAt(const double *x, const double *y, const double *robust, bool useRobust, std::size_t i,
             std::size_t left, std::size_t k, std::vector<double> &w)
{
    const std::size_t right = left + k;
    const double xi = x[i];
    const double radius = std::max(xi - x[left], x[right - 1] - xi);
    double sum = 0.0;
    std::size_t positive = 0;
    for (std::size_t j = left; j < right; ++j) {
        const double d = std::abs(x[j] - xi) / radius;
        const double c = 1.0 - d * d * d;
        double wt = c * c * c;
        if (useRobust)
            wt *= robust[j];
        w[j - left] = wt;
        sum += wt;
        if (wt > 1e-12)
            ++positive;
    }
    if (positive < 2)
        return y[i];
    double mx = 0.0;
    for (std::size_t j = 0; j < k; ++j) {
        w[j] /= sum;
        mx += w[j] * x[left + j];
    }
    double sq = 0.0;
    for (std::size_t j = 0; j < k; ++j) {
        const double dx = x[left + j] - mx;
        sq += w[j] * dx * dx;
    }
    // statsmodels divides by at least 1e-12: a neighbourhood whose x values (nearly) tie
    // gets (nearly) its weighted mean, where the rounding noise of the mean of tied x
    // values would otherwise set the slope.
    sq = std::max(sq, 1e-12);
    double fit = 0.0;
    for (std::size_t j = 0; j < k; ++j)
        fit += w[j] * (1.0 + (xi - mx) * (x[left + j] - mx) / sq) * y[left + j];
    return fit;
}

// One pass over all points without skipping (delta 0): points are independent, so
// chunks run in parallel; tied x values take the fit of the first of them.
void passParallel(const double *x, const double *y, std::size_t n, std::size_t k, const double *robust,
                  bool useRobust, double *fit)
{
    parallelFor(n, 4096, [&](std::size_t a, std::size_t b) {
        std::vector<double> w(k);
        // The window of the first point of the chunk, found by bisection (the
        // midpoint test is monotone in the window's start).
        std::size_t lo = 0, hi = n - k;
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (x[a] > (x[mid] + x[mid + k]) / 2.0)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::size_t left = lo;
        for (std::size_t i = a; i < b; ++i) {
            // A fit over a large fraction of a long trace takes a while even per chunk.
            stopPoint();
            updateNeighbourhood(x, i, n, k, left);
            if (i > 0 && x[i] == x[i - 1])
                continue;
            fit[i] = fitAt(x, y, robust, useRobust, i, left, k, w);
        }
    });
    for (std::size_t i = 1; i < n; ++i)
        if (x[i] == x[i - 1])
            fit[i] = fit[i - 1];
}

// One pass with delta skipping, in statsmodels' order.
void passSequential(const double *x, const double *y, std::size_t n, std::size_t k, double delta,
                    const double *robust, bool useRobust, double *fit)
{
    std::vector<double> w(k);
    std::size_t left = 0;
    std::size_t i = 0;
    long lastFit = -1;
    while (true) {
        stopPoint();
        updateNeighbourhood(x, i, n, k, left);
        fit[i] = fitAt(x, y, robust, useRobust, i, left, k, w);
        if (lastFit < long(i) - 1) {
            const std::size_t l = std::size_t(lastFit);
            const double denom = x[i] - x[l];
            for (std::size_t j = l + 1; j < i; ++j)
                fit[j] = (fit[i] - fit[l]) * (x[j] - x[l]) / denom + fit[l];
        }
        lastFit = long(i);
        std::size_t kk = i;
        const double cut = x[i] + delta;
        for (std::size_t j = i + 1; j < n; ++j) {
            kk = j;
            if (x[j] > cut)
                break;
            if (x[j] == x[i]) {
                fit[j] = fit[i];
                lastFit = long(j);
            }
        }
        if (lastFit >= long(n) - 1)
            break;
        i = std::max<std::size_t>(kk - 1, std::size_t(lastFit + 1));
    }
}

LowessResult lowessCore(std::span<const double> endog, std::span<const double> exog, double frac, int it,
                        double delta, std::vector<std::size_t> *order)
{
    if (endog.size() != exog.size())
        throw ValueError("endog and exog must have the same length");
    if (!(frac > 0.0))
        throw ValueError("frac must be positive");
    if (it < 0)
        throw ValueError("it must be nonnegative");
    if (!(delta >= 0.0))
        throw ValueError("delta must be nonnegative");
    std::vector<std::size_t> idx;
    // Infinite pairs are left out as NaN ones are, as statsmodels drops every pair that
    // is not finite: one infinite sample of a trace denoised made most of it infinite.
    for (std::size_t i = 0; i < endog.size(); ++i)
        if (std::isfinite(endog[i]) && std::isfinite(exog[i]))
            idx.push_back(i);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return exog[a] < exog[b]; });
    const std::size_t n = idx.size();
    LowessResult r;
    r.x.resize(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
        r.x[i] = exog[idx[i]];
        y[i] = endog[idx[i]];
    }
    if (order)
        *order = idx;
    r.y.assign(n, 0.0);
    if (n == 0)
        return r;
    if (n == 1) {
        r.y[0] = y[0];
        return r;
    }
    std::size_t k = std::size_t(frac * double(n) + 1e-10);
    k = std::clamp<std::size_t>(k, 2, n);
    std::vector<double> robust(n, 1.0), resid(n);
    for (int iter = 0; iter <= it; ++iter) {
        const bool useRobust = iter > 0;
        if (delta > 0.0)
            passSequential(r.x.data(), y.data(), n, k, delta, robust.data(), useRobust, r.y.data());
        else
            passParallel(r.x.data(), y.data(), n, k, robust.data(), useRobust, r.y.data());
        if (iter == it)
            break;
        // Bisquare weights of the residuals over six median absolute residuals.
        for (std::size_t i = 0; i < n; ++i)
            resid[i] = std::abs(y[i] - r.y[i]);
        std::vector<double> tmp = resid;
        const std::size_t mid = n / 2;
        std::nth_element(tmp.begin(), tmp.begin() + long(mid), tmp.end());
        double median = tmp[mid];
        if (n % 2 == 0) {
            const double lower = *std::max_element(tmp.begin(), tmp.begin() + long(mid));
            median = (lower + median) / 2.0;
        }
        const double scale = 6.0 * median;
        for (std::size_t i = 0; i < n; ++i) {
            // A median of 0 (more than half the points fitted exactly, as in a flat trace
            // with spikes) keeps the points fitted exactly and drops the others, as
            // statsmodels does; 0 / 0 made every weight NaN, so nothing was smoothed.
            double u = median == 0.0 ? (resid[i] > 0.0 ? 1.0 : 0.0) : resid[i] / scale;
            if (u >= 1.0)
                u = 1.0;
            const double c = 1.0 - u * u;
            robust[i] = c * c;
        }
    }
    return r;
}

} // namespace

std::vector<double> lowess(std::span<const double> endog, std::span<const double> exog, double frac, int it,
                           double delta)
{
    std::vector<std::size_t> order;
    const LowessResult r = lowessCore(endog, exog, frac, it, delta, &order);
    std::vector<double> out(endog.size(), std::nan(""));
    for (std::size_t i = 0; i < order.size(); ++i)
        out[order[i]] = r.y[i];
    return out;
}

LowessResult lowess_sorted(std::span<const double> endog, std::span<const double> exog, double frac, int it,
                           double delta)
{
    return lowessCore(endog, exog, frac, it, delta, nullptr);
}

} // namespace velmora::dsp
