// The Whittaker solve at large lam, where the diagonal 6 lam + w keeps only a few
// digits of the weights: compared with an elimination in extended precision.
#include "baseline/baseline.h"
#include "baseline/detail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

using namespace velmora;
using namespace velmora::baseline;
using namespace velmora::baseline::detail;

namespace {

// A decaying baseline, noise and an event every 20000 samples (as bench_baseline).
Vec trace(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.05);
    Vec y(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double d = double(i % 20000) - 10000.0;
        y[i] = 1.0 + 3.0 * std::exp(-3.0 * t) + noise(rng) + 2.0 * std::exp(-0.5 * d * d / (300.0 * 300.0));
    }
    return y;
}

using L = long double;

// (diag(v) + lam D'D + lam1 D1'D1) z = b by LDL' in long double, D the difference
// matrix of order 1 or 2 and D1 that of order 1.
Vec referenceSolve(const std::vector<L> &v, std::vector<L> b, double lam, int d, double lam1 = 0.0)
{
    const size_t n = v.size(), k = size_t(d);
    const L c1[] = {-1, 1}, c2[] = {1, -2, 1};
    const L *c = d == 1 ? c1 : c2;
    // band(i, j) = A(i, i + j), j = 0..k
    std::vector<L> a(n * (k + 1), 0.0L);
    for (size_t r = 0; r + k < n; ++r)
        for (size_t p = 0; p <= k; ++p)
            for (size_t q = p; q <= k; ++q) a[(r + p) * (k + 1) + (q - p)] += L(lam) * c[p] * c[q];
    for (size_t r = 0; r + 1 < n; ++r) {
        a[r * (k + 1)] += L(lam1);
        a[(r + 1) * (k + 1)] += L(lam1);
        a[r * (k + 1) + 1] -= L(lam1);
    }
    for (size_t i = 0; i < n; ++i) a[i * (k + 1)] += v[i];
    // A = L D L': a(i, 0) becomes D_i, a(i, j) becomes L(i + j, i)
    for (size_t i = 0; i < n; ++i) {
        const L di = a[i * (k + 1)];
        for (size_t j = 1; j <= k && i + j < n; ++j) {
            const L lij = a[i * (k + 1) + j] / di;
            for (size_t m = j; m <= k && i + m < n; ++m) a[(i + j) * (k + 1) + (m - j)] -= lij * a[i * (k + 1) + m];
            a[i * (k + 1) + j] = lij;
        }
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 1; j <= k && i + j < n; ++j) b[i + j] -= a[i * (k + 1) + j] * b[i];
    for (size_t i = 0; i < n; ++i) b[i] /= a[i * (k + 1)];
    for (size_t i = n; i-- > 0;)
        for (size_t j = 1; j <= k && i + j < n; ++j) b[i] -= a[i * (k + 1) + j] * b[i + j];
    return Vec(b.begin(), b.end());
}

// (W + lam D'D) z = W y
Vec referenceSolve(const Vec &y, const Vec &w, double lam, int d)
{
    std::vector<L> v(w.begin(), w.end()), b(y.size());
    for (size_t i = 0; i < y.size(); ++i) b[i] = L(w[i]) * L(y[i]);
    return referenceSolve(v, b, lam, d);
}

// iasls: (W^2 + lam1 D1'D1 + lam D'D) z = (W^2 + lam1 D1'D1) y
Vec referenceIasls(const Vec &y, const Vec &w, double lam, double lam1)
{
    const size_t n = y.size();
    std::vector<L> v(n), b(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = L(w[i]) * L(w[i]);
        L d1 = 0.0L;
        if (i > 0) d1 += L(y[i]) - L(y[i - 1]);
        if (i + 1 < n) d1 += L(y[i]) - L(y[i + 1]);
        b[i] = v[i] * L(y[i]) + L(lam1) * d1;
    }
    return referenceSolve(v, b, lam, 2, lam1);
}

// Iterations of the asls weighting (p above the baseline, 1 - p below) from w until
// the weights change by less than 1e-3, at most 51.
template <class Solve>
size_t referenceIterations(const Vec &y, Vec w, double p, Solve solve)
{
    Vec nw(y.size());
    size_t count = 0;
    for (int i = 0; i <= 50; ++i) {
        const Vec z = solve(w);
        for (size_t k = 0; k < y.size(); ++k) nw[k] = y[k] > z[k] ? p : 1.0 - p;
        ++count;
        if (relativeDifference(w, nw) < 1e-3) break;
        w.swap(nw);
    }
    return count;
}

// (diag(v) + diag(s) D'D + c1 D1'D1) z = b, D of order 2 (rows of D'D scaled by s, as
// in drpls), by banded elimination without pivoting in long double; b is overwritten.
Vec referenceScaledSolve(const std::vector<L> &v, const std::vector<L> &s, L c1, std::vector<L> &b)
{
    const size_t n = v.size();
    // row i: a[i][0..4] = A(i, i - 2 .. i + 2), kept from call to call
    static std::vector<std::array<L, 5>> a;
    a.assign(n, std::array<L, 5>{});
    const L c[] = {1, -2, 1};
    for (size_t r = 0; r + 2 < n; ++r)
        for (size_t p = 0; p < 3; ++p)
            for (size_t q = 0; q < 3; ++q) a[r + p][2 + q - p] += s[r + p] * c[p] * c[q];
    for (size_t r = 0; r + 1 < n; ++r) {
        a[r][2] += c1;
        a[r + 1][2] += c1;
        a[r][3] -= c1;
        a[r + 1][1] -= c1;
    }
    for (size_t i = 0; i < n; ++i) a[i][2] += v[i];
    for (size_t i = 0; i < n; ++i) {
        const L piv = a[i][2];
        for (size_t j = 1; j <= 2 && i + j < n; ++j) {
            const L f = a[i + j][2 - j] / piv;
            for (size_t k = 0; k <= 2; ++k) a[i + j][2 - j + k] -= f * a[i][2 + k];
            b[i + j] -= f * b[i];
        }
    }
    for (size_t i = n; i-- > 0;) {
        L t = b[i];
        for (size_t k = 1; k <= 2 && i + k < n; ++k) t -= a[i][2 + k] * b[i + k];
        b[i] = t / a[i][2];
    }
    return Vec(b.begin(), b.end());
}

// Mean and standard deviation (ddof 1) of the negative residuals y - z; false when
// fewer than two.
bool negativeResiduals(const Vec &y, const Vec &z, double &mean, double &sd)
{
    double s = 0.0;
    size_t c = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] - z[i] < 0) { s += y[i] - z[i]; ++c; }
    if (c < 2) return false;
    mean = s / double(c);
    double ss = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] - z[i] < 0) ss += (y[i] - z[i] - mean) * (y[i] - z[i] - mean);
    sd = std::sqrt(ss / double(c - 1));
    return true;
}

// The published drpls iteration (eta, weights of one to start, tol 1e-3, at most 51
// solves) on the extended-precision solve.
size_t referenceDrpls(const Vec &y, double lam, double eta)
{
    const size_t n = y.size();
    Vec w(n, 1.0), nw(n);
    std::vector<L> v(n), sc(n), b(n);
    size_t count = 0;
    for (int it = 1; it <= 51; ++it) {
        for (size_t i = 0; i < n; ++i) {
            v[i] = L(w[i]);
            sc[i] = L(lam) * (1.0L - L(eta) * L(w[i]));
            b[i] = L(w[i]) * L(y[i]);
        }
        const Vec z = referenceScaledSolve(v, sc, 1.0L, b);
        double mean, sd;
        if (!negativeResiduals(y, z, mean, sd)) break;
        const double scale = std::exp(double(it)) / sd, shift = 2.0 * sd - mean;
        for (size_t i = 0; i < n; ++i) {
            const double inner = scale * ((y[i] - z[i]) - shift);
            nw[i] = 0.5 * (1.0 - inner / (1.0 + std::fabs(inner)));
        }
        ++count;
        if (relativeDifference(w, nw) < 1e-3) break;
        w.swap(nw);
    }
    return count;
}

size_t iterations(const Result &r)
{
    return size_t(r.details.value("tol_history").toArray().size());
}

double maxDiff(const Vec &a, const Vec &b)
{
    double m = 0.0;
    for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

TEST(BaselineLargeLam, WhittakerSolveKeepsItsDigits)
{
    // Weights of an asls fit (p and 1 - p); without care the solve is off by 1e-5 here.
    const size_t n = 200000;
    const Vec y = trace(n, 3);
    const Vec first = whittakerSmooth(y, 1e9, 2);
    Vec w(n);
    for (size_t i = 0; i < n; ++i) w[i] = y[i] > first[i] ? 0.01 : 0.99;
    struct Case { int d; double lam; };
    for (const Case c : {Case{2, 1e9}, Case{1, 1e7}}) {
        SCOPED_TRACE(testing::Message() << "diff_order " << c.d << ", lam " << c.lam);
        const Vec z = whittakerSmooth(y, c.lam, c.d, w);
        EXPECT_LT(maxDiff(z, referenceSolve(y, w, c.lam, c.d)), 1e-8);
    }
}

TEST(BaselineLargeLam, AslsStopsWhenTheWeightsOfAnExactSolveSettle)
{
    // asls with lam 1e9 on 10^6 samples: rounding in the solve used to flip a point
    // near the baseline back and forth until max_iter (51 iterations instead of 8).
    const size_t n = 1000000;
    const double lam = 1e9, p = 0.01;
    for (unsigned seed : {12u, 23u}) {
        SCOPED_TRACE(seed);
        const Vec y = trace(n, seed);
        // the published iteration on the extended-precision solve
        const size_t expected = referenceIterations(y, Vec(n, 1.0), p, [&](const Vec &w) {
            return referenceSolve(y, w, lam, 2);
        });
        ASSERT_LT(expected, 51u);
        const size_t got = iterations(whittaker::asls(y, XArg(), Record{{"lam", lam}, {"p", p}}));
        EXPECT_LE(std::max(got, expected) - std::min(got, expected), 1u) << "asls " << got << ", exact " << expected;
    }
}

TEST(BaselineLargeLam, IaslsStopsWhenTheWeightsOfAnExactSolveSettle)
{
    // iasls's own system (W^2 + lam1 D1'D1 + lam D'D) at lam 1e9, from weights of one
    const size_t n = 1000000;
    const double lam = 1e9, p = 0.01, lam1 = 1e-4;
    const Vec y = trace(n, 1);
    const size_t expected = referenceIterations(y, Vec(n, 1.0), p, [&](const Vec &w) {
        return referenceIasls(y, w, lam, lam1);
    });
    ASSERT_LT(expected, 51u);
    const size_t got = iterations(whittaker::iasls(y, XArg(), Record{{"lam", lam}, {"p", p}, {"weights", NumArray(n, 1.0)}}));
    EXPECT_LE(std::max(got, expected) - std::min(got, expected), 1u) << "iasls " << got << ", exact " << expected;
}

TEST(BaselineLargeLam, DrplsStopsWhenTheWeightsOfAnExactSolveSettle)
{
    // drpls's rows of D'D are scaled by lam (1 - eta w), and its weights turn into a
    // step at y - z = 2 std - mean as the iterations go on (their slope grows as e^i);
    // at lam 1e9 on 10^6 samples the unrefined solve still stops with the iteration of
    // an extended-precision solve.
    const size_t n = 1000000;
    const double lam = 1e9;
    const Vec y = trace(n, 5);
    const size_t expected = referenceDrpls(y, lam, 0.5);
    ASSERT_LT(expected, 51u);
    const size_t got = iterations(whittaker::drpls(y, XArg(), Record{{"lam", lam}}));
    EXPECT_LE(std::max(got, expected) - std::min(got, expected), 1u) << "drpls " << got << ", exact " << expected;
}

} // namespace
