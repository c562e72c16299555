#pragma once
// Systems of half bandwidth 2 or less (the Whittaker systems of diff_order 1 and 2),
// solved without forming the matrix, and the two-points-at-a-time helpers of the
// weighting passes. Internal to the baseline library.
#include "baseline/detail.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#define VELMORA_BASELINE_INLINE __attribute__((always_inline)) inline
// for lambdas: [&](...) VELMORA_BASELINE_LAMBDA { ... }
#define VELMORA_BASELINE_LAMBDA __attribute__((always_inline))

namespace velmora::baseline::detail {

// Row i of a matrix of half bandwidth 2 and the right-hand side b_i:
// A(i, i-2), A(i, i-1), A(i, i), A(i, i+1), A(i, i+2).
struct Row5 {
    double l2 = 0.0, l1 = 0.0, d = 0.0, u1 = 0.0, u2 = 0.0, b = 0.0;
};

// D'D of the order-1 or order-2 difference matrix on n points times a factor, row by
// row: the interior rows are all alike, so only the rows at each end are stored.
class Stencil {
public:
    Stencil() = default;
    Stencil(size_t n, int diffOrder, double scale);
    size_t n() const { return n_; }
    // this + s * other, entry by entry (as SymBand::add)
    Stencil plus(const Stencil &other, double s) const;
    const Row5 &at(size_t i) const
    {
        if (i < head_) return ends_[i];
        if (i >= n_ - head_) return ends_[head_ + (i - (n_ - head_))];
        return mid_;
    }
private:
    size_t n_ = 0;
    size_t head_ = 0;   // rows stored at each end (all rows when n is small)
    std::vector<Row5> ends_;
    Row5 mid_;
};

// Work arrays of the narrow solver, kept from one iteration of a fit to the next.
struct NarrowWork {
    Vec e, f, t;
};

namespace narrow_impl {

// One elimination (LU without pivoting, Doolittle) running along the rows in one
// direction; entries are given in that direction ("l": towards the rows already
// eliminated). Stores U(k, k+1)/U(k, k), U(k, k+2)/U(k, k) and the forward
// substituted right-hand side over U(k, k).
struct Chain {
    double e1 = 0.0, f1 = 0.0, t1 = 0.0;   // row k-1
    double e2 = 0.0, f2 = 0.0, t2 = 0.0;   // row k-2
    bool ok = true;

    VELMORA_BASELINE_INLINE void step(double l2, double l1, double d, double u1, double u2, double b,
                                      double *eo, double *fo, double *to)
    {
        const double c = l1 - l2 * e2;                 // A(k, k-1) after row k-2
        const double u0 = d - l2 * f2 - c * e1;
        const double v = u1 - c * f1;
        const double g = b - l2 * t2 - c * t1;
        ok &= (u0 > 1e-14 * std::fabs(d)) & (u0 < HUGE_VAL);
        const double r = 1.0 / u0;
        const double e = v * r, f = u2 * r, t = g * r;
        e2 = e1; f2 = f1; t2 = t1;
        e1 = e; f1 = f; t1 = t;
        *eo = e;
        *fo = f;
        *to = t;
    }
    // The same step for a matrix already eliminated: e and f as step stored them, so
    // that only the right-hand side's recurrence runs (and no pivot is checked).
    VELMORA_BASELINE_INLINE void stepKnown(double l2, double l1, double d, double b, double e, double f, double *to)
    {
        const double c = l1 - l2 * e2;
        const double u0 = d - l2 * f2 - c * e1;
        const double g = b - l2 * t2 - c * t1;
        const double r = 1.0 / u0;
        const double t = g * r;
        e2 = e1; f2 = f1; t2 = t1;
        e1 = e; f1 = f; t1 = t;
        *to = t;
    }
    // What the eliminated rows subtract from the next two rows (the separator):
    // first row (entries l2, l1 towards this chain): diagonal, coupling to the second
    // row, right-hand side; second row (entry l2s towards this chain's last row):
    // diagonal, coupling to the first row, right-hand side.
    struct Junction { double d1, x, g1, d2, y, g2; };
    Junction junction(double l2, double l1, double l2s) const
    {
        const double c = l1 - l2 * e2;
        return {l2 * f2 + c * e1, c * f1, l2 * t2 + c * t1, l2s * f1, l2s * e1, l2s * t1};
    }
};

} // namespace narrow_impl

// Solves A z = b, row(i) giving row i (a Row5; entries outside the matrix are 0; each
// row is asked for once; solveNarrowPairs asks for two rows at a time, see RowsOf). LU without pivoting, run from both ends towards the middle
// (two independent recurrences) and joined there by a 2 x 2 system. For symmetric
// positive definite matrices, and rows of those scaled by non-negative factors
// (W + diag(a) lam D'D), it is the stable U'DU. acc.put(i, z_i) sees every value once
// when it is final, on copies of acc for each half that are then joined into acc (an
// accumulator kept in registers: acc starts empty, Acc copies and has join(const Acc &)).
// Returns false, leaving z undefined, when a pivot is not above 1e-14 times its
// diagonal entry (singular, or a matrix that needs pivoting).
// The rows of solveNarrow given two at a time: rows(i, j, count, a, b) fills a with row i
// and, when count is 2, b with row j (j != i); every row is asked for before any pivot
// is checked. From a functor of one row:
template <class RowFn>
struct RowsOf {
    RowFn &row;
    VELMORA_BASELINE_INLINE void operator()(size_t i, size_t j, size_t count, Row5 &a, Row5 &b)
    {
        a = row(i);
        if (count == 2) b = row(j);
    }
};

// Known: the matrix is the one of the last solve on `work` (same n, same rows but
// for b); its elimination is taken from there.
template <bool Known = false, class Rows, class Acc>
bool solveNarrowPairs(size_t n, Rows &&rows, NarrowWork &work, double *zOut, Acc &acc)
{
    using narrow_impl::Chain;
    if (n == 0) return true;
    if (!Known && work.e.size() < n) {
        work.e.resize(n);
        work.f.resize(n);
        work.t.resize(n);
    }
    double *pe = work.e.data(), *pf = work.f.data(), *pt = work.t.data();
    double *z = zOut;
    if (n < 8) {   // one pass from the top
        Row5 r[8];
        for (size_t i = 0; i < n; i += 2) rows(i, i + 1, std::min<size_t>(2, n - i), r[i], r[i + 1]);
        Chain top;
        for (size_t i = 0; i < n; ++i) {
            if constexpr (Known) top.stepKnown(r[i].l2, r[i].l1, r[i].d, r[i].b, pe[i], pf[i], pt + i);
            else top.step(r[i].l2, r[i].l1, r[i].d, r[i].u1, r[i].u2, r[i].b, pe + i, pf + i, pt + i);
        }
        if (!top.ok) return false;
        double z1 = 0.0, z2 = 0.0;
        Acc a = acc;
        for (size_t i = n; i-- > 0;) {
            const double v = pt[i] - pe[i] * z1 - pf[i] * z2;
            z[i] = v;
            z2 = z1;
            z1 = v;
            a.put(i, v);
        }
        acc = a;
        return true;
    }
    // rows 0 .. m-1 from the top, n-1 .. m+2 from the bottom, m and m+1 joined
    const size_t m = (n - 2) / 2;
    const size_t nb = n - 2 - m;   // m or m + 1
    Chain top, bot;
    for (size_t k = 0; k < m; ++k) {
        const size_t j = n - 1 - k;
        Row5 a, c;
        rows(k, j, 2, a, c);
        if constexpr (Known) {
            top.stepKnown(a.l2, a.l1, a.d, a.b, pe[k], pf[k], pt + k);
            bot.stepKnown(c.u2, c.u1, c.d, c.b, pe[j], pf[j], pt + j);
        } else {
            top.step(a.l2, a.l1, a.d, a.u1, a.u2, a.b, pe + k, pf + k, pt + k);
            bot.step(c.u2, c.u1, c.d, c.l1, c.l2, c.b, pe + j, pf + j, pt + j);
        }
    }
    if (nb > m) {
        const size_t j = n - 1 - m;
        Row5 c, unused;
        rows(j, j, 1, c, unused);
        if constexpr (Known) bot.stepKnown(c.u2, c.u1, c.d, c.b, pe[j], pf[j], pt + j);
        else bot.step(c.u2, c.u1, c.d, c.l1, c.l2, c.b, pe + j, pf + j, pt + j);
    }
    Row5 s0, s1;
    rows(m, m + 1, 2, s0, s1);
    if (!(top.ok && bot.ok)) return false;
    const auto jt = top.junction(s0.l2, s0.l1, s1.l2);
    const auto jb = bot.junction(s1.u2, s1.u1, s0.u2);
    const double a00 = s0.d - jt.d1 - jb.d2;
    const double a01 = s0.u1 - jt.x - jb.y;
    const double a10 = s1.l1 - jt.y - jb.x;
    const double a11 = s1.d - jt.d2 - jb.d1;
    const double r0 = s0.b - jt.g1 - jb.g2;
    const double r1 = s1.b - jt.g2 - jb.g1;
    if (!(a00 > 1e-14 * std::fabs(s0.d)) || !(a00 < HUGE_VAL)) return false;
    const double l = a10 / a00;
    const double p1 = a11 - l * a01;
    if (!(p1 > 1e-14 * std::fabs(s1.d)) || !(p1 < HUGE_VAL)) return false;
    const double zm1 = (r1 - l * r0) / p1;
    const double zm = (r0 - a01 * zm1) / a00;
    z[m] = zm;
    z[m + 1] = zm1;
    Acc ua = acc, la = acc;   // upper and lower half
    ua.put(m, zm);
    la.put(m + 1, zm1);
    double a1 = zm, a2 = zm1;     // z[k+1], z[k+2] of the upper half
    double b1 = zm1, b2 = zm;     // z[j-1], z[j-2] of the lower half
    size_t j = m + 2;
    for (size_t k = m; k-- > 0; ++j) {
        const double u = pt[k] - pe[k] * a1 - pf[k] * a2;
        const double v = pt[j] - pe[j] * b1 - pf[j] * b2;
        z[k] = u;
        z[j] = v;
        a2 = a1; a1 = u;
        b2 = b1; b1 = v;
        ua.put(k, u);
        la.put(j, v);
    }
    if (j < n) {
        const double v = pt[j] - pe[j] * b1 - pf[j] * b2;
        z[j] = v;
        la.put(j, v);
    }
    ua.join(la);
    acc = ua;
    return true;
}

template <class RowFn, class Acc>
bool solveNarrow(size_t n, RowFn &&row, NarrowWork &work, double *z, Acc &acc)
{
    return solveNarrowPairs(n, RowsOf<RowFn>{row}, work, z, acc);
}

// solveNarrow again on the matrix of the last solve on `work` (the same n and rows,
// only b differs), reusing its elimination: only the right-hand side's recurrences
// run, about twice as fast. The result equals a fresh solveNarrow's.
template <class RowFn, class Acc>
bool resolveNarrow(size_t n, RowFn &&row, NarrowWork &work, double *z, Acc &acc)
{
    return solveNarrowPairs<true>(n, RowsOf<RowFn>{row}, work, z, acc);
}

struct NoAcc {
    void put(size_t, double) {}
    void join(const NoAcc &) {}
};

template <class RowFn>
bool solveNarrow(size_t n, RowFn &&row, NarrowWork &work, double *z)
{
    NoAcc none;
    return solveNarrow(n, row, work, z, none);
}

// ---------------------------------------------------------------------------
// Two doubles at a time (SSE2 on x86-64; the compiler's generic vectors elsewhere).
using V2 = double __attribute__((vector_size(16)));
using V2u = std::uint64_t __attribute__((vector_size(16)));


VELMORA_BASELINE_INLINE V2 splat2(double a) { return V2{a, a}; }
VELMORA_BASELINE_INLINE V2 load2(const double *p)
{
    V2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
VELMORA_BASELINE_INLINE void store2(double *p, V2 v) { std::memcpy(p, &v, sizeof v); }
VELMORA_BASELINE_INLINE V2 abs2(V2 a)
{
    return (V2)((V2u)a & V2u{0x7fffffffffffffffull, 0x7fffffffffffffffull});
}
#if defined(__SSE2__)
VELMORA_BASELINE_INLINE V2 max2(V2 a, V2 b) { return __builtin_ia32_maxpd(a, b); }   // b when unordered
VELMORA_BASELINE_INLINE V2 min2(V2 a, V2 b) { return __builtin_ia32_minpd(a, b); }
#else
VELMORA_BASELINE_INLINE V2 max2(V2 a, V2 b) { return a > b ? a : b; }
VELMORA_BASELINE_INLINE V2 min2(V2 a, V2 b) { return a < b ? a : b; }
#endif

// e^x within two units in the last place of std::exp (0 below -745.2, inf above
// 709.8, NaN for NaN): x = k ln2 + r (Cody-Waite), |r| <= ln2/2, e^r by its Taylor
// series to r^13 (truncation below 5e-18), evaluated by Estrin's scheme so that the
// dependency chain stays short.
VELMORA_BASELINE_INLINE V2 exp2v(V2 x)
{
    const V2 xc = min2(max2(x, splat2(-745.5)), splat2(709.9));   // NaN: -745.5 (see the end)
    const V2 shift = splat2(0x1.8p52);
    V2 kd = xc * 1.4426950408889634 + shift;
    kd -= shift;
    const V2 r = (xc - kd * 6.93147180369123816490e-01) - kd * 1.90821492927058770002e-10;
    const V2 r2 = r * r, r4 = r2 * r2;
    const V2 a1 = 0.5 + r * (1.0 / 6), a2 = 1.0 / 24 + r * (1.0 / 120), a3 = 1.0 / 720 + r * (1.0 / 5040),
             a4 = 1.0 / 40320 + r * (1.0 / 362880), a5 = 1.0 / 3628800 + r * (1.0 / 39916800),
             a6 = 1.0 / 479001600 + r * (1.0 / 6227020800.0);
    const V2 b1 = a2 + r2 * a3, b2 = a4 + r2 * a5;
    const V2 c1 = b2 + r4 * a6;
    // e^r - 1 = r + r^2 a1 + r^4 (b1 + r^4 c1)
    const V2 q = (r + r2 * a1) + r4 * (b1 + r4 * c1);
    V2 y = 1.0 + q;
    // 2^k as two factors, each a normal number for k down to -1076
    V2 k1 = kd * 0.5 + shift;
    const V2u e1 = (V2u)k1;
    k1 -= shift;
    const V2u e2 = (V2u)(kd - k1 + shift);
    y = y * (V2)((e1 + 1023) << 52) * (V2)((e2 + 1023) << 52);
    return x == x ? y : x;
}

// ---------------------------------------------------------------------------
// Pointwise passes run in chunks of kChunk points, whatever is summed summed per chunk
// (two lanes each) and then chunk by chunk. (Worker threads do not pay here: on these
// machines waking them after a solve costs more than the pass.)
constexpr size_t kChunk = 16384;
inline size_t chunkCount(size_t n) { return (n + kChunk - 1) / kChunk; }
// fn(begin, end, chunk) over the chunks of [0, n)
template <class Fn>
void chunked(size_t n, Fn &&fn)
{
    for (size_t c = 0, nc = chunkCount(n); c < nc; ++c) fn(c * kChunk, std::min(n, (c + 1) * kChunk), c);
}

// loadPart/storePart: count 2, or 1 for a last single point (lane 0 only).
VELMORA_BASELINE_INLINE V2 loadPart(const double *p, size_t count)
{
    return count == 2 ? load2(p) : V2{p[0], p[0]};
}
VELMORA_BASELINE_INLINE void storePart(double *p, V2 v, size_t count)
{
    if (count == 2) store2(p, v);
    else p[0] = v[0];
}
template <class Fn>
VELMORA_BASELINE_INLINE void forPairs(size_t begin, size_t end, Fn &&fn)
{
    size_t i = begin;
    for (; i + 2 <= end; i += 2) fn(i, size_t(2));
    if (i < end) fn(i, size_t(1));
}
// fn(i, count) over [0, n)
template <class Fn>
void forPairsChunked(size_t n, Fn &&fn)
{
    chunked(n, [&](size_t b, size_t e, size_t) { forPairs(b, e, fn); });
}

} // namespace velmora::baseline::detail
