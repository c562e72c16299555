// The weighting passes with an e^x per point, two points at a time and, on processors
// with AVX2 and FMA, four at a time. Only the functions marked VELMORA_AVX2 use those
// instructions, and they run only when the processor has them.
#include "baseline/weigh.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_BASELINE_HAVE_AVX2 1
#include <immintrin.h>
#endif

namespace velmora::baseline::detail {

namespace {

// An upper limit, not the set in use: activeIsa combines it with what the processor offers.
std::atomic<Isa> maxIsa{Isa::Avx2};

} // namespace

bool cpuHasAvx2()
{
#ifdef VELMORA_BASELINE_HAVE_AVX2
    // Detected once, on the first call; initialisation of a local static is thread-safe.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
#else
    return false;
#endif
}

// Relaxed order is enough, since no other data is published through this value.
void setMaxIsa(Isa isa) { maxIsa.store(isa, std::memory_order_relaxed); }

Isa activeIsa()
{
    return maxIsa.load(std::memory_order_relaxed) == Isa::Avx2 && cpuHasAvx2() ? Isa::Avx2 : Isa::Sse2;
}

namespace {

// ---------------------------------------------------------------------------
// Two points at a time.

double logisticSse2(const double *y, const double *z, const double *w, double *nw, size_t n,
                    const LogisticPass &p)
{
    const double s = p.s, c0 = p.c, mx = p.mx;
    double *na = p.alpha;
    return reweighPoints(y, z, w, nw, n, [&](V2 yi, V2 zi, V2, size_t i, size_t c) VELMORA_BASELINE_LAMBDA {
        const V2 r = yi - zi;
        if (na) storePart(na + i, mx > 0 ? abs2(r) / mx : splat2(0.0), c);
        // With s negative the weight falls as the residual rises: s = -1 and c0 = 0 give 0.5 at r
        // = 0 and about 0.12 at r = 2.
        return expit2(s * (r - c0));
    });
}

double expSse2(const double *y, const double *z, const double *w, double *nw, size_t n, const ExpPass &p)
{
    const double pp = p.p, k = p.k;
    const V2 below = splat2(1.0 - p.p);
    const double *partial = p.partial;
    const bool gaussian = p.gaussian;
    return reweighPoints(y, z, w, nw, n, [&](V2 yi, V2 zi, V2, size_t i, size_t c) VELMORA_BASELINE_LAMBDA {
        const V2 r = yi - zi;
        V2 v;
        if (gaussian) {
            const V2 q = r / k;
            // The choice is made per lane, so both arms are computed for both points. With p =
            // 0.01, k = 2 and r = 2 this gives 0.01 e^-0.5 = 0.0061, the plain form below 0.01
            // e^-1 = 0.0037.
            v = r > 0.0 ? pp * exp2v(-0.5 * q * q) : below;
        } else {
            v = r > 0.0 ? pp * exp2v(-r / k) : below;
        }
        // Applies on both sides of the baseline, to the constant weight as well.
        if (partial) v = v * loadPart(partial + i, c);
        return v;
    });
}

#ifdef VELMORA_BASELINE_HAVE_AVX2
// ---------------------------------------------------------------------------
// Four points at a time.

#define VELMORA_AVX2 __attribute__((target("avx2,fma")))
#define VELMORA_AVX2_INLINE __attribute__((always_inline, target("avx2,fma"))) inline
// A lambda's call operator is a function of its own, so it carries the attribute too and can be
// inlined into pass4 with the same instruction set.
#define VELMORA_AVX2_LAMBDA __attribute__((always_inline, target("avx2,fma")))

using V4 = double __attribute__((vector_size(32)));
using V4u = std::uint64_t __attribute__((vector_size(32)));

VELMORA_AVX2_INLINE V4 splat4(double a) { return V4{a, a, a, a}; }
VELMORA_AVX2_INLINE V4 load4(const double *p) { return _mm256_loadu_pd(p); }
VELMORA_AVX2_INLINE void store4(double *p, V4 v) { _mm256_storeu_pd(p, v); }
VELMORA_AVX2_INLINE V4 fma4(V4 a, V4 b, V4 c) { return _mm256_fmadd_pd(a, b, c); }
VELMORA_AVX2_INLINE V4 fnma4(V4 a, V4 b, V4 c) { return _mm256_fnmadd_pd(a, b, c); }   // c - a b
// Clears the sign bit only, so a NaN stays a NaN.
VELMORA_AVX2_INLINE V4 abs4(V4 a) { return (V4)((V4u)a & 0x7fffffffffffffffull); }

// exp2v four values at a time, the products and sums fused: the same reduction and
// series (the fused operations round less, so within two units in the last place).
VELMORA_AVX2_INLINE V4 exp4v(V4 x)
{
    // The operand order matters: max returns its second operand when the first is NaN, which keeps
    // NaN out of the exponent bits built below.
    const V4 xc = _mm256_min_pd(_mm256_max_pd(x, splat4(-745.5)), splat4(709.9));   // NaN: -745.5
    const V4 shift = splat4(0x1.8p52);
    // Adding 1.5 * 2^52 pushes the fraction out of the mantissa, so kd is x / ln 2 rounded to an
    // integer. For x = 1 that is 1, leaving r = 0.3069, and 2 e^0.3069 = 2.718.
    const V4 kd = fma4(xc, splat4(1.4426950408889634), shift) - shift;
    // ln 2 is subtracted in two parts, the large one first, so that r keeps the bits a single
    // rounded constant would lose.
    const V4 r = fnma4(kd, splat4(1.90821492927058770002e-10), fnma4(kd, splat4(6.93147180369123816490e-01), xc));
    const V4 r2 = r * r, r4 = r2 * r2;
    const V4 a1 = fma4(r, splat4(1.0 / 6), splat4(0.5)), a2 = fma4(r, splat4(1.0 / 120), splat4(1.0 / 24)),
             a3 = fma4(r, splat4(1.0 / 5040), splat4(1.0 / 720)),
             a4 = fma4(r, splat4(1.0 / 362880), splat4(1.0 / 40320)),
             a5 = fma4(r, splat4(1.0 / 39916800), splat4(1.0 / 3628800)),
             a6 = fma4(r, splat4(1.0 / 6227020800.0), splat4(1.0 / 479001600));
    const V4 b1 = fma4(r2, a3, a2), b2 = fma4(r2, a5, a4);
    const V4 c1 = fma4(r4, a6, b2);
    // Sums the series of e^r - 1 up to r^13 by grouping powers of r^2 and r^4, which shortens the
    // chain of dependent operations. The 1 is added last so that the small terms are rounded less.
    const V4 q = fma4(r4, fma4(r4, c1, b1), fma4(r2, a1, r));
    V4 y = 1.0 + q;
    // The power of two is applied as two factors of about half the exponent. At x = 709.9, kd is
    // 1024, and 1024 + 1023 = 2047 is the bit pattern of infinity; two factors of 2^512 are
    // ordinary numbers. The low end needs the same for results below the normal range.
    V4 k1 = fma4(kd, splat4(0.5), shift);
    const V4u e1 = (V4u)k1;
    k1 -= shift;
    const V4u e2 = (V4u)(kd - k1 + shift);
    y = y * (V4)((e1 + 1023) << 52) * (V4)((e2 + 1023) << 52);
    // Only NaN differs from itself, so a NaN input comes back as NaN in place of the clamped
    // value's result.
    return x == x ? y : x;
}

VELMORA_AVX2_INLINE V4 expit4(V4 a)
{
    // The exponent is never positive, so e stays within 0 to 1 and a large |a| can't overflow.
    const V4 e = exp4v(-abs4(a));
    const V4 q = 1.0 / (1.0 + e);
    return a >= 0.0 ? q : e * q;
}

VELMORA_AVX2_INLINE double sum4(V4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// A pass four points at a time: f(r, i) -> new weights of points i..i+3 (r = y - z);
// the last 1 to 3 points of the array go through copies padded with zeros, lanes
// beyond the array set to zero before anything is summed.
template <class F>
VELMORA_AVX2_INLINE double pass4(const double *y, const double *z, const double *w, double *nw, size_t n, F &&f)
{
    double num = 0.0, den = 0.0;
    for (size_t b = 0; b < n; b += kChunk) {
        // Compares the remainder instead of b + kChunk with n, so the end index can't pass n or
        // wrap around.
        const size_t e = n - b < kChunk ? n : b + kChunk;
        V4 sd = splat4(0.0), sw = splat4(0.0);
        size_t i = b;
        for (; i + 4 <= e; i += 4) {
            const V4 wo = load4(w + i);
            const V4 v = f(load4(y + i) - load4(z + i), i, size_t(4));
            store4(nw + i, v);
            const V4 d = v - wo;
            sd = fma4(d, d, sd);
            sw = fma4(wo, wo, sw);
        }
        if (i < e) {
            const size_t c = e - i;
            double yb[4] = {}, zb[4] = {}, wb[4] = {}, vb[4];
            for (size_t j = 0; j < c; ++j) { yb[j] = y[i + j]; zb[j] = z[i + j]; wb[j] = w[i + j]; }
            const V4 wo = load4(wb);
            V4 v = f(load4(yb) - load4(zb), i, c);
            // For c = 3 the lanes 0, 1 and 2 are live. Padding has r = 0, which still yields a
            // weight, 1 - p in expAvx2, and would enter the sums as a change if it weren't
            // cleared.
            const auto live = V4{0.0, 1.0, 2.0, 3.0} < double(c);
            v = live ? v : splat4(0.0);
            store4(vb, v);
            for (size_t j = 0; j < c; ++j) nw[i + j] = vb[j];
            const V4 d = v - wo;
            sd = fma4(d, d, sd);
            sw = fma4(wo, wo, sw);
        }
        num += sum4(sd);
        den += sum4(sw);
    }
    // The floor keeps the quotient finite when the old weights are all 0.
    return std::sqrt(num) / std::max(std::sqrt(den), std::numeric_limits<double>::epsilon());
}

// loads/stores of c <= 4 values (the tail of pass4)
VELMORA_AVX2_INLINE V4 loadSome(const double *p, size_t c)
{
    if (c == 4) return load4(p);
    double b[4] = {};
    for (size_t j = 0; j < c; ++j) b[j] = p[j];
    return load4(b);
}
// Writes exactly c values, so the tail of pass4 doesn't touch memory beyond the array.
VELMORA_AVX2_INLINE void storeSome(double *p, V4 v, size_t c)
{
    if (c == 4) { store4(p, v); return; }
    double b[4];
    store4(b, v);
    for (size_t j = 0; j < c; ++j) p[j] = b[j];
}

VELMORA_AVX2 double logisticAvx2(const double *y, const double *z, const double *w, double *nw, size_t n,
                                 const LogisticPass &p)
{
    const V4 s = splat4(p.s), c0 = splat4(p.c);
    double *na = p.alpha;
    const V4 mx = splat4(p.mx);
    const bool scaled = p.mx > 0;
    return pass4(y, z, w, nw, n, [&](V4 r, size_t i, size_t c) VELMORA_AVX2_LAMBDA {
        // The test is on a scalar outside the vector code, so no division by mx takes place when
        // it isn't positive.
        if (na) storeSome(na + i, scaled ? abs4(r) / mx : splat4(0.0), c);
        return expit4(s * (r - c0));
    });
}

VELMORA_AVX2 double expAvx2(const double *y, const double *z, const double *w, double *nw, size_t n,
                            const ExpPass &p)
{
    const V4 pp = splat4(p.p), below = splat4(1.0 - p.p), k = splat4(p.k);
    const double *partial = p.partial;
    const bool gaussian = p.gaussian;
    return pass4(y, z, w, nw, n, [&](V4 r, size_t i, size_t c) VELMORA_AVX2_LAMBDA {
        V4 v;
        if (gaussian) {
            const V4 q = r / k;
            // Lanes with r <= 0 also go through exp4v, where a large positive exponent may give
            // infinity; the selection drops those values.
            v = r > 0.0 ? pp * exp4v(-0.5 * q * q) : below;
        } else {
            v = r > 0.0 ? pp * exp4v(-r / k) : below;
        }
        if (partial) v = v * loadSome(partial + i, c);
        return v;
    });
}
#endif

} // namespace

double logisticWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                       const LogisticPass &p, Isa isa)
{
#ifdef VELMORA_BASELINE_HAVE_AVX2
    // The processor is checked again because a caller may pass Isa::Avx2 directly; without support
    // the two-point pass runs instead of an illegal instruction.
    if (isa == Isa::Avx2 && cpuHasAvx2()) return logisticAvx2(y, z, w, nw, n, p);
#endif
    return logisticSse2(y, z, w, nw, n, p);
}

double expWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                  const ExpPass &p, Isa isa)
{
#ifdef VELMORA_BASELINE_HAVE_AVX2
    if (isa == Isa::Avx2 && cpuHasAvx2()) return expAvx2(y, z, w, nw, n, p);
#endif
    return expSse2(y, z, w, nw, n, p);
}

} // namespace velmora::baseline::detail
