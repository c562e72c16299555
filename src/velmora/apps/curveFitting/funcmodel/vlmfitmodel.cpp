/*
 * Evaluates peak, step, decay and polynomial line shapes over arrays, estimates their start values
 * from measured data, and publishes each shape as a named model factory with a display formula. A
 * table entry holds shared, constant Spec objects, and its factory wraps one of them in a new
 * FuncModel with the caller's prefix and NaN policy. Line shapes receive their parameters as a
 * bare array, so a Spec's basenames, its defaults and the indices a[0], a[1], ... in its function
 * must follow the same order. Start values come from guessFromPeak, from polyfit or from guesses
 * specific to a shape. The table is built on first use and then shared by the lookups at the end.
 */
#include "velmora/apps/curveFitting/funcmodel/vlmfitmodel.h"

#include "core/errors.h"
#include "core/hotloops.h"
#include "velmora/apps/curveFitting/funcmodel/basemodelfuncs.h"

#include <QCoreApplication>

#include <Eigen/Dense>
#include <cerf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>

#include <immintrin.h>

namespace velmora::curvefit {

namespace {

constexpr double pi = M_PI;
const double s2pi = std::sqrt(2 * pi);
const double s2 = std::sqrt(2.0);
const double log2v = std::log(2.0);
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Floors a divisor at tiny, so that a zero or negative width gives a very narrow shape instead of
// a division by zero. The argument order matters: std::max returns its first argument when the
// comparison fails, so NaN gives tiny too.
double maxTiny(double v) { return std::max(tiny, v); }

// exp over an array in place, within an ulp of the C library's for results of normal
// size: x = k ln2 + r with |r| <= ln2/2, a degree-13 Taylor polynomial of r, and 2^k
// put together from its bits; results below 2^-1022 are flushed to 0, NaN stays NaN
// and large x give inf. Four values at a time on the compiler's vector types (AVX2
// where the processor has it), the last few through the same code.
using v4d = double __attribute__((vector_size(32)));
using v4u = std::uint64_t __attribute__((vector_size(32)));
using v4i = std::int64_t __attribute__((vector_size(32)));

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The core of exp4 for four values within [lo, hi]: x = k ln2 + r, the polynomial, 2^k.
[[gnu::always_inline]] inline v4d expInRange(v4d xc)
{
    // ln2 is split in two: the high part ends in zero bits, so kd * ln2hi is exact for the k that
    // occur here, and the low part brings back the digits left out. One rounded ln2 would lose
    // accuracy in r as k grows.
    constexpr double log2e = 1.4426950408889634, ln2hi = 6.93147180369123816490e-01, ln2lo = 1.90821492927058770002e-10;
    constexpr double shifter = 6755399441055744.0;   // 1.5 * 2^52: the integer lands in the low bits
    // Near 1.5 * 2^52 neighbouring doubles are 1 apart, so the addition itself rounds x / ln2 to
    // the nearest integer k. For x = 1.1 the product is 1.587, hence k = 2 and r = 1.1 - 1.3863 =
    // -0.2863.
    const v4d t = xc * log2e + shifter;
    // Gives k back as a double. The addition and this subtraction must stay separate roundings: a
    // build that may reassociate floating point would cancel the shifter and leave k unrounded.
    const v4d kd = t - shifter;
    // The high part goes first, where the leading digits cancel, and the low part then corrects
    // the small difference.
    const v4d r = (xc - kd * ln2hi) - kd * ln2lo;
    // The polynomial by Estrin's scheme (pairs of terms, then pairs of pairs, so that
    // the products do not wait on one another as in Horner's chain), its 1 + r added
    // last so that no rounding of 1 + r is carried into the sum.
    const v4d r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    // The coefficients are 1/2! to 1/13!, two to a term: w0 holds 1/2! and 1/3!, w5 holds 1/12!
    // and 1/13!.
    const v4d w0 = r * (1.0 / 6.0) + 0.5, w1 = r * (1.0 / 120.0) + 1.0 / 24.0, w2 = r * (1.0 / 5040.0) + 1.0 / 720.0,
              w3 = r * (1.0 / 362880.0) + 1.0 / 40320.0, w4 = r * (1.0 / 39916800.0) + 1.0 / 3628800.0,
              w5 = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
    // With these, z is (e^r - 1 - r) / r², so that r² z + r + 1 below is the whole series.
    const v4d v0 = w1 * r2 + w0, v1 = w3 * r2 + w2, v2 = w5 * r2 + w4;
    const v4d z = (v2 * r8 + (v1 * r4 + v0));
    const v4d p = (z * r2 + r) + 1.0;
    // The low bits of t hold k in two's complement. Adding the exponent bias and shifting by 52
    // pushes the shifter's own bits out and leaves k + 1023 in the exponent field: k = 1 gives
    // 1024 << 52, the bits of 2.0. At the lower end of the range k = -1022 gives field 1, the
    // smallest normal number; a smaller k would run into the sign bit.
    const v4u bits = ((v4u)t + 1023u) << 52;
    return p * (v4d)bits;
}

constexpr double kExpLo = -708.3964185322641, kExpHi = 709.782712893384;

// exp of four values (see vexp).
// (Inlined into its callers, which pick the instruction set.)
[[gnu::always_inline]] inline v4d exp4(v4d x)
{
    // Comparisons of vectors give a mask per lane and the conditional operator picks lane by lane.
    // Lanes out of range are pulled to the limit just so that the core gets a k it can encode;
    // their results are replaced below.
    v4d xc = x < kExpLo ? v4d{} + kExpLo : x;
    xc = xc > kExpHi ? v4d{} + kExpHi : xc;
    // Both clamps compare false for NaN and let it through, so it is swapped for 0 here and put
    // back at the end.
    xc = x != x ? v4d{} : xc;
    v4d y = expInRange(xc);
    // The fixes test the original x, because xc no longer shows which lanes were changed. Infinite
    // arguments are covered as well: +inf gives inf and -inf gives 0.
    y = x > kExpHi ? v4d{} + INFINITY : y;
    y = x < kExpLo ? v4d{} : y;
    y = x != x ? x : y;
    return y;
}

// exp4, where four values in range (nearly always) skip the clamps and the fixes of the
// result, identities there: the same values in fewer instructions. (NaN fails the
// test. The lanes' tests are combined by shuffles: taken out one by one they cost
// more than the clamps save.)
[[gnu::always_inline]] inline v4d exp4Fast(v4d x)
{
    const v4i inRange = (x >= kExpLo) & (x <= kExpHi);
    // Each lane is combined with its partner in the other half, then with its neighbour, after
    // which lane 0 holds the AND of all four. For the tests {1, 1, 0, 1} half is {0, 1, 0, 1}, and
    // lane 0 ends as 0 AND 1 = 0.
    const v4i half = inRange & __builtin_shufflevector(inRange, inRange, 2, 3, 0, 1);
    const bool all = (half & __builtin_shufflevector(half, half, 1, 0, 3, 2))[0] != 0;
    // A single lane out of range sends all four through exp4, which gives the other three the
    // values they would have had anyway.
    return all ? expInRange(x) : exp4(x);
}

// Applies f to blocks of four: in and out may be the same array.
template <class F> [[gnu::always_inline]] inline void byFour(const double *in, double *out, size_t n, F f)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4d x;
        // Loading and storing by memcpy asks for no alignment of the arrays. The whole block is
        // read before any of it is written, which is what lets in and out be the same array.
        std::memcpy(&x, in + i, sizeof x);
        const v4d y = f(x);
        std::memcpy(out + i, &y, sizeof y);
    }
    // The last one to three values are padded with zeros to a full vector, and only their own
    // results are copied back, so nothing past n is read or written. With n = 10 the loop handles
    // 8 values and this branch 2.
    if (i < n) {
        v4d x{};
        std::memcpy(&x, in + i, (n - i) * sizeof(double));
        const v4d y = f(x);
        std::memcpy(out + i, &y, (n - i) * sizeof(double));
    }
}

// Applies f to blocks of four into shape, and k times the result into out.
template <class F>
[[gnu::always_inline]] inline void byFourScaled(const double *in, double k, double *shape, double *out, size_t n, F f)
{
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4d x;
        std::memcpy(&x, in + i, sizeof x);
        const v4d e = f(x);
        // The stored e is the very value that is multiplied, so k times shape[i] gives out[i]
        // again to the last bit, and another factor can be applied later without a new exp.
        const v4d y = k * e;
        std::memcpy(shape + i, &e, sizeof e);
        std::memcpy(out + i, &y, sizeof y);
    }
    if (i < n) {
        v4d x{};
        std::memcpy(&x, in + i, (n - i) * sizeof(double));
        const v4d e = f(x);
        const v4d y = k * e;
        std::memcpy(shape + i, &e, (n - i) * sizeof(double));
        std::memcpy(out + i, &y, (n - i) * sizeof(double));
    }
}

#pragma GCC diagnostic pop

// Each kernel twice: for processors with AVX2 and FMA (the polynomial's products and
// sums fused, which the file's build allows), and for the others (AVX2 or SSE2). A
// kernel's lambda must be inlined into it to be built for its instruction set (and to
// pass vectors in registers): VELMORA_INLINE says so.
#define VELMORA_INLINE __attribute__((always_inline))
// Defines two functions, name##Fma and name##Plain; the caller picks between them with cpuHasFma,
// and the loader picks the clone within the plain one. The preprocessor groups by parentheses and
// not by braces, so a comma in body has to stand inside parentheses, as in the call of byFour
// below.
#define VELMORA_FMA_AND_PLAIN(name, params, body)                                                 \
    __attribute__((target("avx2,fma"))) void name##Fma params body                              \
    __attribute__((target_clones("avx2", "default"))) void name##Plain params body

bool cpuHasFma()
{
    // Asked once per process; the initialisation of a local static is guarded against concurrent
    // first calls. Both features are required because the Fma kernels are compiled for both, and
    // the fixed answer keeps all calls on the same kernel and so on the same rounding.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return has;
}

VELMORA_FMA_AND_PLAIN(vexp, (double *v, size_t n), { byFour(v, v, n, [](v4d x) VELMORA_INLINE { return exp4Fast(x); }); })

void vexp(double *v, size_t n) { cpuHasFma() ? vexpFma(v, n) : vexpPlain(v, n); }

// k exp(-(x - c)² q) over an array: the Gaussian's shape. (The argument -(u²)q is
// taken as u² times -q, the same value, and is never above 0: only the lower end of
// exp's range is tested.)
#if defined(__clang__)
// clang checks a call's vector arguments against the callee's own instruction set, an
// inlined callee's too: there the kernels reach exp through a lambda, as the plain ones
// do (the same values: exp4Fast takes the in-range path where the test below does).
__attribute__((target("avx2,fma"))) void gaussShapeFma(const double *x, double c, double q, double k, double *out,
                                                       size_t n)
{
    const double nq = -q;
    byFour(x, out, n, [=](v4d v) VELMORA_INLINE {
        const v4d u = v - c;
        return k * exp4Fast((u * u) * nq);
    });
}
#else
__attribute__((target("avx2,fma"))) void gaussShapeFma(const double *x, double c, double q, double k, double *out,
                                                       size_t n)
{
    const double nq = -q;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4d v;
        std::memcpy(&v, x + i, sizeof v);
        const v4d u = v - c;
        const v4d a = (u * u) * nq;
        // movemask gathers the sign bits of the four lane tests, so 15 means that all four passed.
        // A NaN, or an argument of -inf from a huge distance, fails the test and goes through
        // exp4.
        const bool inRange = _mm256_movemask_pd((__m256d)(v4d)(a >= kExpLo)) == 15;
        const v4d y = k * (inRange ? expInRange(a) : exp4(a));
        std::memcpy(out + i, &y, sizeof y);
    }
    // The rest goes straight to exp4: the padded lanes hold exp arguments of no interest, and the
    // full clamps cost little for a single block.
    if (i < n) {
        v4d v{};
        std::memcpy(&v, x + i, (n - i) * sizeof(double));
        const v4d u = v - c;
        const v4d y = k * exp4((u * u) * nq);
        std::memcpy(out + i, &y, (n - i) * sizeof(double));
    }
}
#endif

__attribute__((target_clones("avx2", "default"))) void gaussShapePlain(const double *x, double c, double q, double k,
                                                                       double *out, size_t n)
{
    byFour(x, out, n, [=](v4d v) VELMORA_INLINE {
        const v4d u = v - c;
        return k * exp4Fast(-(u * u) * q);
    });
}

// q must not be negative. The intrinsic FMA kernel leaves out the test of exp's upper end and
// relies on the argument being at most 0; gaussian keeps to this by passing 1 / d with d floored
// by maxTiny.
void gaussShape(const double *x, double c, double q, double k, double *out, size_t n)
{
    cpuHasFma() ? gaussShapeFma(x, c, q, k, out, n) : gaussShapePlain(x, c, q, k, out, n);
}

// exp(-(x - c)² q) into shape and k times it into out, in one pass: out as gaussShape
// gives it.
#if defined(__clang__)
__attribute__((target("avx2,fma"))) void gaussShapesFma(const double *x, double c, double q, double k, double *shape,
                                                        double *out, size_t n)
{
    const double nq = -q;
    byFourScaled(x, k, shape, out, n, [=](v4d v) VELMORA_INLINE {
        const v4d u = v - c;
        return exp4Fast((u * u) * nq);
    });
}
#else
__attribute__((target("avx2,fma"))) void gaussShapesFma(const double *x, double c, double q, double k, double *shape,
                                                        double *out, size_t n)
{
    const double nq = -q;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        v4d v;
        std::memcpy(&v, x + i, sizeof v);
        const v4d u = v - c;
        const v4d a = (u * u) * nq;
        // The same test as in gaussShapeFma, so both kernels take the same path for the same block
        // and their out values agree.
        const bool inRange = _mm256_movemask_pd((__m256d)(v4d)(a >= kExpLo)) == 15;
        const v4d e = inRange ? expInRange(a) : exp4(a);
        const v4d y = k * e;
        std::memcpy(shape + i, &e, sizeof e);
        std::memcpy(out + i, &y, sizeof y);
    }
    if (i < n) {
        v4d v{};
        std::memcpy(&v, x + i, (n - i) * sizeof(double));
        const v4d u = v - c;
        const v4d e = exp4((u * u) * nq);
        const v4d y = k * e;
        std::memcpy(shape + i, &e, (n - i) * sizeof(double));
        std::memcpy(out + i, &y, (n - i) * sizeof(double));
    }
}
#endif

__attribute__((target_clones("avx2", "default"))) void gaussShapesPlain(const double *x, double c, double q, double k,
                                                                        double *shape, double *out, size_t n)
{
    byFourScaled(x, k, shape, out, n, [=](v4d v) VELMORA_INLINE {
        const v4d u = v - c;
        return exp4Fast(-(u * u) * q);
    });
}

// Chooses by the same cached answer as gaussShape, so a curve rebuilt from a kept shape matches
// one computed afresh. The rule that q is not negative holds here too.
void gaussShapes(const double *x, double c, double q, double k, double *shape, double *out, size_t n)
{
    cpuHasFma() ? gaussShapesFma(x, c, q, k, shape, out, n) : gaussShapesPlain(x, c, q, k, shape, out, n);
}

// ---- lmfit's line shapes ----

// The Gaussian is its amplitude's factor times exp(...), rounded once (gaussShape's
// k * exp4): with k = 1 the shape alone, which a fit keeps to scale for a new amplitude.
double gaussianScale(const double *a) { return a[0] / maxTiny(s2pi * a[2]); }

// The amplitude is the area and not the height. With amplitude 1 and sigma 1 the factor k is
// 0.3989 and d is 2, so one sigma from the center the value is 0.3989 * exp(-0.5) = 0.2420. out
// needs room for x.size() values.
void gaussian(std::span<const double> x, const double *a, std::span<double> out)
{
    const double center = a[1], sigma = a[2];
    const double k = gaussianScale(a), d = maxTiny(2 * sigma * sigma);
    gaussShape(x.data(), center, 1.0 / d, k, out.data(), x.size());
}

// Ignores a[0], since the caller supplies k. The shape depends on center and sigma alone and stays
// usable until one of them changes. d must be formed exactly as in gaussian, or scaled and direct
// evaluations would drift apart.
void gaussianUnscaled(std::span<const double> x, const double *a, double k, double *shape, double *out)
{
    const double center = a[1], sigma = a[2];
    const double d = maxTiny(2 * sigma * sigma);
    gaussShapes(x.data(), center, 1.0 / d, k, shape, out, x.size());
}

void lorentzian(std::span<const double> x, const double *a, std::span<double> out)
{
    // The amplitude is the area here as well: with amplitude 1 and sigma 1 the top is 1/pi =
    // 0.3183, and at a distance of sigma it has halved to 0.1592. Sigma is therefore the half
    // width at half height.
    const double amplitude = a[0], center = a[1], sigma = a[2];
    const double s = maxTiny(sigma), d = maxTiny(pi * sigma);
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = (1.0 * x[i] - center) / s;
        out[i] = (amplitude / (1 + u * u)) / d;
    }
}

void voigt(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2];
    // The table gives gamma a default of NaN; anything that is not finite means that gamma follows
    // sigma.
    const double gamma = std::isfinite(a[3]) ? a[3] : sigma;
    const double d = maxTiny(sigma * s2), k = amplitude / maxTiny(sigma * s2pi);
    // The shape is the real part of the Faddeeva function w(z), with the scaled distance as real
    // and the scaled gamma as imaginary part. For gamma = 0 this is exp(-((x - center) / d)²), the
    // Gaussian with the same area.
    for (size_t i = 0; i < x.size(); ++i) out[i] = k * re_w_of_z((x[i] - center) / d, gamma / d);
}

void pvoigt(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2], fraction = a[3];
    // Dividing by sqrt(2 ln2) = 1.1774 gives the Gaussian part a half width at half height of
    // sigma, the same as the Lorentzian part's. The mixture is then 2 sigma wide at half height
    // for any fraction, which is why its fwhm hint is plainly 2.
    const double sigmaG = sigma / std::sqrt(2 * log2v);
    const double gk = amplitude / maxTiny(s2pi * sigmaG), gd = maxTiny(2 * sigmaG * sigmaG);
    const double ls = maxTiny(sigma), ld = maxTiny(pi * sigma);
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = 1.0 * x[i] - center;
        const double g = gk * std::exp(-(u * u) / gd);
        const double v = u / ls;
        const double l = (amplitude / (1 + v * v)) / ld;
        out[i] = (1 - fraction) * g + fraction * l;
    }
}

void moffat(std::span<const double> x, const double *a, std::span<double> out)
{
    // Here the amplitude is the height: at the center u is 0 and the power is 1. With beta = 1 the
    // curve has the form of a Lorentzian.
    const double amplitude = a[0], center = a[1], sigma = a[2], beta = a[3];
    const double s = maxTiny(sigma);
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = (x[i] - center) / s;
        out[i] = amplitude / std::pow(u * u + 1, beta);
    }
}

void pearson7(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2];
    const double expon = std::max(tiny, a[3]);
    const double s = maxTiny(sigma);
    // The Gamma functions normalise the curve, so that the amplitude is its area. For expon = 1
    // the factor is 1 / Γ(0.5)² = 1/pi, which is the Lorentzian above.
    const double scale = amplitude * std::tgamma(expon) / (std::tgamma(0.5) * std::tgamma(expon - 0.5));
    for (size_t i = 0; i < x.size(); ++i) {
        const double arg = (x[i] - center) / s;
        out[i] = scale * std::pow(1 + arg * arg, -expon) / s;
    }
}

void students_t(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2];
    // sigma is the number of degrees of freedom and so sets the weight of the tails; there is no
    // separate width parameter. For sigma = 1 the factor g / denom is 1/pi and the curve is a
    // Lorentzian of width 1.
    const double s1 = (sigma + 1) / 2.0;
    const double denom = maxTiny(std::sqrt(sigma * pi) * std::tgamma(maxTiny(sigma / 2)));
    const double g = std::tgamma(s1), s = maxTiny(sigma);
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = x[i] - center;
        out[i] = amplitude * std::pow(1 + u * u / s, -s1) * g / denom;
    }
}

void breit_wigner(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2], q = a[3];
    // The numerator vanishes at x = center - q * sigma / 2, which makes the curve lopsided. At the
    // center the value is amplitude * q², and far away on both sides it tends to the amplitude and
    // not to 0.
    const double gam = sigma / 2.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double u = q * gam + x[i] - center, v = x[i] - center;
        out[i] = amplitude * (u * u) / (gam * gam + v * v);
    }
}

void damped_oscillator(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], sigma = a[2];
    // The sign of the center is dropped, so a fit that wanders to a negative center gets the same
    // curve as for the positive one. At x = center u is 0 and the value is amplitude / (2 sigma).
    const double center = std::max(tiny, std::abs(a[1]));
    for (size_t i = 0; i < x.size(); ++i) {
        const double r = x[i] / center;
        const double u = 1.0 - r * r, v = 2 * sigma * x[i] / center;
        out[i] = amplitude / std::sqrt(u * u + v * v);
    }
}

void expgaussian(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center = a[1], sigma = a[2], gamma = a[3];
    // A Gaussian folded with an exponential decay of rate gamma; gss is the shift, gamma * sigma²,
    // that the folding brings into both the exponential and the erfc.
    const double gss = gamma * sigma * sigma, d = maxTiny(s2 * sigma);
    for (size_t i = 0; i < x.size(); ++i) {
        const double arg1 = gamma * (center + gss / 2.0 - x[i]);
        const double arg2 = (center + gss - x[i]) / d;
        out[i] = amplitude * (gamma / 2) * std::exp(arg1) * std::erfc(arg2);
    }
}

void skewed_gaussian(std::span<const double> x, const double *a, std::span<double> out)
{
    const double center = a[1], sigma = a[2], gamma = a[3];
    // Writes the plain Gaussian into out first and then multiplies it in place. x is read again
    // after that, so x and out must not share memory. The first three parameters have to stay in
    // gaussian's order; for gamma = 0 the factor is 1 and the Gaussian is left as it is.
    gaussian(x, a, out);
    const double d = maxTiny(s2 * sigma);
    for (size_t i = 0; i < x.size(); ++i) out[i] *= 1 + std::erf(gamma * (x[i] - center) / d);
}

void powerlaw(std::span<const double> x, const double *a, std::span<double> out)
{
    // std::pow gives NaN for a negative x with an exponent that is not a whole number.
    for (size_t i = 0; i < x.size(); ++i) out[i] = a[0] * std::pow(x[i], a[1]);
}

void exponential(std::span<const double> x, const double *a, std::span<double> out)
{
    const double decay = basemodelfuncs::not_zero(a[1]);
    // out holds first the arguments and then their exponentials, so vexp can run over the whole
    // array in place with no temporary. The amplitude has to come last, outside the exponent.
    for (size_t i = 0; i < x.size(); ++i) out[i] = -x[i] / decay;
    vexp(out.data(), x.size());
    for (size_t i = 0; i < x.size(); ++i) out[i] *= a[0];
}

void step(std::span<const double> x, const double *a, std::span<double> out)
{
    const double s = maxTiny(a[2]);
    // A linear ramp centred on a[1] and a[2] wide in total, with half the amplitude at its middle.
    // For amplitude 2, center 5 and sigma 4 it rises from 0 at x = 3 to 2 at x = 7, and x = 6
    // gives 2 * 0.75 = 1.5.
    for (size_t i = 0; i < x.size(); ++i) out[i] = a[0] * std::min(1.0, std::max(0.0, (x[i] - a[1]) / s + 0.5));
}

void rectangle(std::span<const double> x, const double *a, std::span<double> out)
{
    const double amplitude = a[0], center1 = a[1], sigma1 = maxTiny(a[2]), center2 = a[3], sigma2 = maxTiny(a[4]);
    for (size_t i = 0; i < x.size(); ++i) {
        // Each edge runs from -1 to 1, over one sigma on either side of its center, twice as wide
        // as in step for the same sigma. Between the edges both are 1 and half their sum is 1;
        // outside one is 1 and the other -1, and they cancel. With center1 well above center2 the
        // stretch between them comes out at minus the amplitude.
        const double arg1 = (x[i] - center1) / sigma1, arg2 = (center2 - x[i]) / sigma2;
        out[i] = amplitude * (0.5 * (std::min(1.0, std::max(-1.0, arg1)) + std::min(1.0, std::max(-1.0, arg2))));
    }
}

// (AVX2 without FMA: the product and the sum rounded apart, as in the base build.)
VELMORA_CLONED_LOOP void linear(std::span<const double> x, const double *a, std::span<double> out)
{
    for (size_t i = 0; i < x.size(); ++i) out[i] = a[0] * x[i] + a[1];
}

void parabolic(std::span<const double> x, const double *a, std::span<double> out)
{
    for (size_t i = 0; i < x.size(); ++i) out[i] = a[0] * (x[i] * x[i]) + a[1] * x[i] + a[2];
}

void constant(std::span<const double> x, const double *a, std::span<double> out)
{
    // Fills as many values as x has and leaves the rest of out, if it is longer, untouched.
    std::fill(out.begin(), out.begin() + qsizetype(x.size()), a[0]);
}

// numpy.polyval with the coefficients c7..c0 of lmfit's polynomial (Horner's scheme).
void polynomial(std::span<const double> x, const double *a, std::span<double> out)
{
    for (size_t i = 0; i < x.size(); ++i) {
        double y = 0;
        // Reads eight coefficients, a[0] being the constant term, so a shorter polynomial has to
        // be padded with zeros. For {1, 2, 3, 0, ...} and x = 2 the sum runs 3, 3 * 2 + 2 = 8, 8 *
        // 2 + 1 = 17.
        for (int k = 7; k >= 0; --k) y = y * x[i] + a[k];
        out[i] = y;
    }
}

void stepResponse(std::span<const double> x, const double *a, std::span<double> out)
{
    // The function returns its own vector, so out must be at least as long as that result.
    const std::vector<double> v = basemodelfuncs::stepReplyFunc(x, a[0], a[1], a[2], a[3], a[4], a[5]);
    std::copy(v.begin(), v.end(), out.begin());
}

void multiState(std::span<const double> x, const double *a, std::span<double> out)
{
    const std::vector<double> v = basemodelfuncs::multiStateFunc(x, a[0], a[1], a[2]);
    std::copy(v.begin(), v.end(), out.begin());
}

// ---- start values ----

// lmfit's guess_from_peak.
Parameters guessFromPeak(const FuncModel &m, std::span<const double> yIn, std::span<const double> xIn, double ampscale = 1.0,
                         double sigscale = 1.0)
{
    // Sorts indices instead of values, so that y can follow x through the same permutation; equal
    // x keep their given order. yIn must be as long as xIn, and a NaN in xIn would break the
    // ordering that the sort relies on.
    std::vector<size_t> order(xIn.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xIn[a] < xIn[b]; });
    std::vector<double> x(order.size()), y(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        x[i] = xIn[order[i]];
        y[i] = yIn[order[i]];
    }
    // Has to come before the extremes are taken, since max_element of an empty range returns an
    // end iterator that must not be dereferenced.
    if (x.empty()) throw ValueError("max() arg is an empty sequence");
    const double maxy = *std::max_element(y.begin(), y.end()), miny = *std::min_element(y.begin(), y.end());
    const double maxx = *std::max_element(x.begin(), x.end()), minx = *std::min_element(x.begin(), x.end());
    double cen = x[size_t(std::max_element(y.begin(), y.end()) - y.begin())];
    const double height = (maxy - miny) * 3.0;
    // A fallback width, used together with the position of the maximum when too few points lie
    // above half height.
    double sig = (maxx - minx) / 6.0;
    std::vector<double> half;
    // The comparison is strict, so a flat signal collects no points: the fallback width stays, and
    // the height and with it the amplitude come out as 0.
    for (size_t i = 0; i < x.size(); ++i)
        if (y[i] > (maxy + miny) / 2.0) half.push_back(x[i]);
    // As x is sorted, last minus first is the extent of the upper half of the peak. With y from 0
    // to 2 and x = 4, 5, 6 above the middle, sig is 1, cen is 5 and the amplitude is 2 * 3 * 1 = 6
    // before scaling.
    if (half.size() > 2) {
        sig = (half.back() - half.front()) / 2.0;
        cen = std::accumulate(half.begin(), half.end(), 0.0) / double(half.size());
    }
    // The amplitude is taken from the unscaled width, so ampscale and sigscale act independently;
    // swapping this line with the next would mix them.
    const double amp = height * sig * ampscale;
    sig = sig * sigscale;
    Parameters pars = m.make_params({{QStringLiteral("amplitude"), amp}, {QStringLiteral("center"), cen}, {QStringLiteral("sigma"), sig}});
    // make_params takes bare names, while the parameters are looked up by prefix plus name.
    Parameter &s = pars[m.prefix() + QStringLiteral("sigma")];
    s.setBounds(0.0, s.max);
    pars.update_constraints();
    return pars;
}

// Wraps guessFromPeak as a guess function with fixed scale factors. The optional after step sets
// what a peak's outline cannot tell, such as an exponent or a mixing fraction; the constraints are
// then updated once more, because it may have changed values that others are derived from.
// Everything is captured by value, since the closure lives on in the Spec.
FuncModel::Guess peakGuess(double ampscale = 1.0, double sigscale = 1.0,
                           std::function<void(const FuncModel &, Parameters &)> after = {})
{
    return [=](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
        Parameters p = guessFromPeak(m, y, x, ampscale, sigscale);
        if (after) after(m, p);
        p.update_constraints();
        return p;
    };
}

std::pair<double, double> minmax(std::span<const double> v)
{
    if (v.empty()) throw ValueError("min() arg is an empty sequence");
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return {*lo, *hi};
}

double meanOf(std::span<const double> v, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; ++i) s += v[i];
    // Divides by at least 1, so an empty range gives 0 and not NaN. from must not exceed to, as
    // the difference is unsigned.
    return s / double(std::max<size_t>(1, to - from));
}

// Said in the interface's language: a histogram of one value (its one bin) reached
// the results pane in English under the Chinese interface.
QString tooFewForAStep()
{
    return QCoreApplication::translate("CurveFitModel", "at least two points are needed to estimate a step");
}

// Start values of a step response: the levels before and after, the first and last
// sample below the middle of them, and time constants of 1% of the span.
Parameters guessStepResponse(const FuncModel &m, std::span<const double> y, std::span<const double> x)
{
    if (x.size() < 2) throw ValueError(tooFewForAStep());
    const auto [xmin, xmax] = minmax(x);
    const auto [ymin, ymax] = minmax(y);
    // The level before the step is the mean of the first twentieth of the samples, and of at least
    // one: 200 samples give 10, 10 samples give 1. The samples are taken in the order given and
    // are not sorted by x here.
    const size_t edge = std::max<size_t>(1, x.size() / 20);
    const double b = meanOf(y, 0, edge);
    // The extreme that lies farther from the starting level decides the direction; a tie counts as
    // downward.
    const bool down = std::abs(b - ymin) >= std::abs(ymax - b);
    // Following the model's formula, a is positive for a dip and negative for a rise. With b = 10
    // and ymin = 4 it is 6 and the middle is b - a / 2 = 7; with b = 0 and ymax = 8 it is -8 and
    // the middle is 4.
    const double a = down ? b - ymin : b - ymax;
    // Quarter points of the span, kept if no sample passes the middle, as with constant data,
    // where a is 0 and the strict comparisons below fail.
    double mu1 = xmin + 0.25 * (xmax - xmin), mu2 = xmin + 0.75 * (xmax - xmin);
    bool seen = false;
    for (size_t i = 0; i < x.size(); ++i) {
        const bool inside = down ? y[i] < b - a / 2 : y[i] > b - a / 2;
        if (!inside) continue;
        if (!seen) mu1 = x[i];
        mu2 = x[i];
        seen = true;
    }
    const double tau = (xmax - xmin) / 100.0;
    return m.make_params({{QStringLiteral("tau1"), tau}, {QStringLiteral("tau2"), tau}, {QStringLiteral("mu1"), mu1},
                          {QStringLiteral("mu2"), mu2}, {QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
}

// Start values of one relaxing step: its size from the levels at both ends, its
// instant where the signal first passes half of it, a time constant of 1% of the span.
Parameters guessMultiState(const FuncModel &m, std::span<const double> y, std::span<const double> x)
{
    if (x.size() < 2) throw ValueError(tooFewForAStep());
    const auto [xmin, xmax] = minmax(x);
    const size_t edge = std::max<size_t>(1, x.size() / 20);
    // The last samples are counted back from the end of y, so y must have as many values as x.
    const double y0 = meanOf(y, 0, edge), y1 = meanOf(y, y.size() - edge, y.size());
    const double a = y1 - y0;
    // The middle of the span stays when no sample differs from the first level by more than half
    // the step, as for a constant signal. With levels 1 and 5 the instant is that of the first
    // sample more than 2 away from 1.
    double mu = xmin + 0.5 * (xmax - xmin);
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs(y[i] - y0) > std::abs(a) / 2) {
            mu = x[i];
            break;
        }
    return m.make_params({{QStringLiteral("tau"), (xmax - xmin) / 100.0}, {QStringLiteral("mu"), mu}, {QStringLiteral("a"), a}});
}

// ---- derived parameters ----

using Expr = std::function<double(const Parameters &, const QString &)>;

// Describes a parameter that is computed from others and not fitted. The text, with {p} standing
// for the prefix, and fn state the same formula twice, so a change to one must be made to the
// other as well.
ParamHint derived(const char *base, QString text, Expr fn)
{
    ParamHint h;
    h.basename = QString::fromLatin1(base);
    h.expr = std::move(text);
    // Binds a model's prefix into the function, so that one hint serves models with different
    // prefixes. Both captures are copies and outlive the hint.
    h.exprFor = [fn](const QString &prefix) {
        return std::function<double(const Parameters &)>([fn, prefix](const Parameters &p) { return fn(p, prefix); });
    };
    return h;
}

// Limits left out stay empty optionals, so a hint can give just a start value or just one side of
// the range.
ParamHint bounds(const char *base, std::optional<double> min, std::optional<double> max = std::nullopt,
                 std::optional<double> value = std::nullopt)
{
    ParamHint h;
    h.basename = QString::fromLatin1(base);
    h.min = min;
    h.max = max;
    h.value = value;
    return h;
}

// A derived parameter's text: lmfit writes factors with seven decimals and evaluates
// the text, so the value uses the rounded factor too.
double rounded7(double v) { return QString::number(v, 'f', 7).toDouble(); }

// Prefix and name are joined with nothing between them: "g1_" and "sigma" make "g1_sigma".
double P(const Parameters &p, const QString &prefix, const char *name) { return p.value(prefix + QString::fromLatin1(name)); }

ParamHint fwhmHint(double factor)
{
    // For the Gaussian the factor 2 sqrt(2 ln2) becomes 2.3548200, in the text and in the computed
    // value alike.
    const double f = rounded7(factor);
    return derived("fwhm", QStringLiteral("%1*{p}sigma").arg(QString::number(factor, 'f', 7)),
                   [f](const Parameters &p, const QString &pre) { return f * P(p, pre, "sigma"); });
}

ParamHint heightHint(double factor)
{
    const double f = rounded7(factor);
    return derived("height", QStringLiteral("%1*{p}amplitude/max(1e-15, {p}sigma)").arg(QString::number(factor, 'f', 7)),
                   [f](const Parameters &p, const QString &pre) { return f * P(p, pre, "amplitude") / std::max(tiny, P(p, pre, "sigma")); });
}

using SpecPtr = std::shared_ptr<const FuncModel::Spec>;

// A copy of the line shape s whose parameter arg only scales its values (FuncModel::Spec::scaled).
SpecPtr scaledBy(const SpecPtr &s, int arg, double (*scaleOf)(const double *),
                 std::function<void(std::span<const double>, const double *, double, double *, double *)> unscaled)
{
    // Works on a copy, because a Spec is handed out as const and may already be shared. The two
    // functions must fit func: unscaled, given scaleOf(a) as its factor, has to fill out with the
    // values func gives for the same a.
    auto out = std::make_shared<FuncModel::Spec>(*s);
    out->scaled = arg;
    out->scaleOf = scaleOf;
    out->unscaled = std::move(unscaled);
    return out;
}

SpecPtr cheap(const SpecPtr &s)
{
    auto out = std::make_shared<FuncModel::Spec>(*s);
    out->cheap = true;
    return out;
}

// Bundles one line shape. basenames and defaults must be equally long and in the order in which
// func indexes its array. option merely records a form name in the Spec; func is not told of it.
SpecPtr spec(const char *name, QStringList basenames, std::vector<double> defaults, LineShape func,
             std::vector<ParamHint> hints, FuncModel::Guess guess, bool costly = false, const char *option = nullptr)
{
    auto s = std::make_shared<FuncModel::Spec>();
    s->name = QString::fromLatin1(name);
    s->basenames = std::move(basenames);
    s->defaults = std::move(defaults);
    s->func = std::move(func);
    s->hints = std::move(hints);
    s->guess = std::move(guess);
    s->costly = costly;
    if (option) {
        s->option = QStringLiteral("form");
        s->optionValue = QString::fromLatin1(option);
    }
    return s;
}

QStringList L(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names) out << QString::fromLatin1(n);
    return out;
}

// lmfit's guesses by np.polyfit, whose coefficients come highest power first: the
// polynomial's parameters c0, c1, ... are named lowest power first, the line's (slope,
// intercept) and the parabola's (a, b, c) highest first. (The line and the parabola took
// them in the polynomial's order, so their start values were swapped: slope took the
// intercept, a took c.)
FuncModel::Guess polyGuess(int deg, bool highestFirst = false)
{
    return [deg, highestFirst](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
        const std::vector<double> c = polyfit(x, y, deg);
        std::vector<std::pair<QString, double>> v;
        const QStringList names = m.spec().basenames;
        // For a line polyfit returns {slope, intercept}, which highestFirst passes on in that
        // order. For a polynomial of degree 2 the index is reversed instead: c0 takes c[2], c1
        // takes c[1] and c2 takes c[0].
        for (int i = 0; i <= deg; ++i) v.emplace_back(names[qsizetype(i)], c[size_t(highestFirst ? i : deg - i)]);
        return m.make_params(v);
    };
}

// Each call makes a new model, while the Spec behind it is shared and not copied.
ModelPtr make(const SpecPtr &s, const ModelArgs &args) { return std::make_shared<FuncModel>(s, args.prefix, args.nan_policy); }

// A catalogue record as a model: its function, its parameters in the function's
// order, the record's start values and lower bounds as the estimate.
SpecPtr catalogueSpec(const QString &name, const basemodelfuncs::CatalogueRecord &rec)
{
    auto s = std::make_shared<FuncModel::Spec>();
    s->name = rec.funcName;
    s->basenames = rec.funcParams;
    // NaN stands for having no default; the start values come from the record through guess below.
    s->defaults.assign(size_t(rec.funcParams.size()), NaN);
    // The function and the parameter count are copied into the closure, which therefore does not
    // depend on how long rec lives. The count is needed because the line shape gets a bare pointer
    // without a length.
    const basemodelfuncs::CatalogueFunc func = rec.func;
    const size_t n = size_t(rec.funcParams.size());
    s->func = [func, n](std::span<const double> x, const double *a, std::span<double> out) {
        const std::vector<double> v = func(x, std::span<const double>(a, n));
        std::copy(v.begin(), v.end(), out.begin());
    };
    std::vector<std::pair<QString, double>> values;
    for (const basemodelfuncs::ParmSpec &p : rec.parms) {
        values.emplace_back(p.name, p.value);
        if (p.min) s->hints.push_back(bounds(p.name.toLatin1().constData(), *p.min));
    }
    // Ignores the data and returns the record's values whatever is being fitted.
    s->guess = [values](const FuncModel &m, std::span<const double>, std::span<const double>) { return m.make_params(values); };
    (void)name;
    return s;
}

struct Entry {
    QString name;
    ModelFactory factory;
    QString formula;
};

// Builds the entries in the order in which getallmodel and getallmodelstr list them. A new model
// needs its line shape, a Spec and one entry here.
std::vector<Entry> buildTable()
{
    std::vector<Entry> t;
    auto add = [&t](const char *name, SpecPtr s, const char *formula) {
        // The factory keeps the Spec alive through its captured pointer, so all models made from
        // one entry share it.
        t.push_back({QString::fromLatin1(name), [s](const ModelArgs &a) { return make(s, a); }, QString::fromUtf8(formula)});
    };
    add("Constant",
        cheap(spec("constant", L({"c"}), {0.0}, constant, {},
                   [](const FuncModel &m, std::span<const double> y, std::span<const double>) {
                       return m.make_params({{QStringLiteral("c"), meanOf(y, 0, y.size())}});
                   })),
        "f(x; c) = c");
    add("Linear", cheap(spec("linear", L({"slope", "intercept"}), {1.0, 0.0}, linear, {}, polyGuess(1, true))),
        "f(x; m, b) = m x + b");
    add("Quadratic", cheap(spec("parabolic", L({"a", "b", "c"}), {0.0, 0.0, 0.0}, parabolic, {}, polyGuess(2, true))),
        "f(x; a, b, c) = a x^2 + b x + c");
    {
        // Polynomial: one model description per degree.
        std::vector<SpecPtr> byDegree(8);
        for (int d = 0; d <= 7; ++d) {
            QStringList names;
            for (int i = 0; i <= d; ++i) names << QStringLiteral("c%1").arg(i);
            auto s = std::make_shared<FuncModel::Spec>();
            s->name = QStringLiteral("polynomial");
            s->basenames = names;
            s->defaults.assign(size_t(d + 1), 0.0);
            s->func = [d](std::span<const double> x, const double *a, std::span<double> out) {
                // a holds just d + 1 coefficients, while polynomial reads eight; the copy fills
                // the higher ones with zeros.
                double c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
                for (int i = 0; i <= d; ++i) c[i] = a[i];
                polynomial(x, c, out);
            };
            s->guess = polyGuess(d);
            byDegree[size_t(d)] = s;
        }
        t.push_back({QStringLiteral("Polynomial"),
                     [byDegree](const ModelArgs &a) {
                         // Without a degree the full polynomial of degree 7 is made. The range
                         // check must come before the indexing below.
                         const int d = a.degree.value_or(7);
                         if (d < 1 || d > 7) throw ValueError("degree must be an integer from 1 to 7.");
                         return make(byDegree[size_t(d)], a);
                     },
                     QStringLiteral("f(x) = c_0 + c_1 x + c_2 x^2 + ... + c_n x^n")});
    }
    add("Exponential",
        spec("exponential", L({"amplitude", "decay"}), {1.0, 1.0}, exponential, {},
             [](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
                 std::vector<double> ly(y.size());
                 // Taking logarithms turns the decay into a line, ln|y| = ln A - x / tau. The
                 // small addend keeps the logarithm finite where y is 0. The sign of y is lost, so
                 // the estimated amplitude is positive.
                 for (size_t i = 0; i < y.size(); ++i) ly[i] = std::log(std::abs(y[i]) + 1.e-15);
                 const std::vector<double> c = polyfit(x, ly, 1);
                 // c[1] is ln A and c[0] is -1 / tau: for y = 3 exp(-x / 2) the slope is -0.5,
                 // giving tau = 2, and the intercept 1.0986 gives A = 3.
                 return m.make_params({{QStringLiteral("amplitude"), std::exp(c[1])}, {QStringLiteral("decay"), -1.0 / c[0]}});
             }),
        "f(x; A, \\tau) = A e^{-x/\\tau}");
    add("Gaussian",
        scaledBy(spec("gaussian", L({"amplitude", "center", "sigma"}), {1.0, 0.0, 1.0}, gaussian,
                      {bounds("sigma", 0.0), fwhmHint(2 * std::sqrt(2 * std::log(2.0))), heightHint(1. / std::sqrt(2 * pi))},
                      peakGuess()),
                 0, gaussianScale, gaussianUnscaled),
        "f(x; A, \\mu, \\sigma) = \\frac{A}{\\sigma\\sqrt{2\\pi}} e^{[{-{(x-\\mu)^2}/{{2\\sigma}^2}}]}");
    add("Lorentzian",
        spec("lorentzian", L({"amplitude", "center", "sigma"}), {1.0, 0.0, 1.0}, lorentzian,
             {bounds("sigma", 0.0), fwhmHint(2.0), heightHint(1. / pi)}, peakGuess(1.25)),
        "f(x; A, \\mu, \\sigma) = \\frac{A}{\\pi} \\left[\\frac{\\sigma}{(x - \\mu)^2 + \\sigma^2}\\right]");
    {
        // Ties gamma to sigma by default, the same rule that voigt applies to a gamma that is not
        // finite.
        ParamHint gammaTied = derived("gamma", QStringLiteral("{p}sigma"),
                                      [](const Parameters &p, const QString &pre) { return P(p, pre, "sigma"); });
        ParamHint fwhm = derived("fwhm", QStringLiteral("1.0692*{p}gamma+sqrt(0.8664*{p}gamma**2+5.545083*{p}sigma**2)"),
                                 [](const Parameters &p, const QString &pre) {
                                     // An approximation of the width from both parts. For gamma =
                                     // 0 it gives the Gaussian's 2.3548 sigma; for gamma = sigma =
                                     // 1 it is 1.0692 + 2.5321 = 3.6013.
                                     const double g = P(p, pre, "gamma"), s = P(p, pre, "sigma");
                                     return 1.0692 * g + std::sqrt(0.8664 * g * g + 5.545083 * s * s);
                                 });
        ParamHint height = derived(
            "height",
            QStringLiteral("({p}amplitude/(max(1e-15, {p}sigma*sqrt(2*pi))))*wofz((1j*{p}gamma)/(max(1e-15, {p}sigma*sqrt(2)))).real"),
            [](const Parameters &p, const QString &pre) {
                // This is voigt evaluated at its center, where the real part of z is 0; it must
                // use the same floors as the line shape to agree with it.
                const double s = P(p, pre, "sigma");
                return (P(p, pre, "amplitude") / std::max(tiny, s * std::sqrt(2 * pi))) *
                       re_w_of_z(0.0, P(p, pre, "gamma") / std::max(tiny, s * std::sqrt(2.0)));
            });
        add("Voigt",
            spec("voigt", L({"amplitude", "center", "sigma", "gamma"}), {1.0, 0.0, 1.0, NaN}, voigt,
                 {bounds("sigma", 0.0), gammaTied, fwhm, height}, peakGuess(1.5, 0.65), true),
            "f(x; A, \\mu, \\sigma, \\gamma) = \\frac{A \\mathrm{Re}[w(z)]}{\\sigma\\sqrt{2 \\pi}},\\ z = \\frac{x-\\mu+i\\gamma}{\\sigma\\sqrt{2}}");
    }
    {
        ParamHint height = derived("height",
                                   QStringLiteral("(((1-{p}fraction)*{p}amplitude)/max(1e-15, ({p}sigma*sqrt(pi/log(2))))+"
                                                  "({p}fraction*{p}amplitude)/max(1e-15, (pi*{p}sigma)))"),
                                   [](const Parameters &p, const QString &pre) {
                                       // The Gaussian part's height has sqrt(pi / ln2) because its
                                       // width is sigma / sqrt(2 ln2), and sqrt(2 pi) divided by
                                       // sqrt(2 ln2) is just that. Each part is weighted as in
                                       // pvoigt.
                                       const double f = P(p, pre, "fraction"), a = P(p, pre, "amplitude"), s = P(p, pre, "sigma");
                                       return ((1 - f) * a) / std::max(tiny, (s * std::sqrt(pi / std::log(2.0)))) +
                                              (f * a) / std::max(tiny, (pi * s));
                                   });
        add("PseudoVoigt",
            spec("pvoigt", L({"amplitude", "center", "sigma", "fraction"}), {1.0, 0.0, 1.0, 0.5}, pvoigt,
                 {bounds("sigma", 0.0), bounds("fraction", 0.0, 1.0, 0.5), fwhmHint(2.0), height},
                 peakGuess(1.25, 1.0, [](const FuncModel &m, Parameters &p) {
                     Parameter &f = p[m.prefix() + QStringLiteral("fraction")];
                     f.min = 0.0;
                     f.max = 1.0;
                     f.setValue(0.5);
                 })),
            "f(x) = (1-\\alpha) G(x; A, \\mu, \\sigma_g) + \\alpha L(x; A, \\mu, \\sigma)");
    }
    add("Moffat",
        spec("moffat", L({"amplitude", "center", "sigma", "beta"}), {1.0, 0.0, 1.0, 1.0}, moffat,
             {bounds("sigma", 0.0),
              derived("fwhm", QStringLiteral("2*{p}sigma*sqrt(2**(1.0/max(1e-3, {p}beta))-1)"),
                      [](const Parameters &p, const QString &pre) {
                          // Half height is where u² + 1 = 2^(1/beta); for beta = 1 that is u = 1
                          // and a width of 2 sigma. Flooring beta at 1e-3 limits the power to
                          // 2^1000, which a double still holds.
                          return 2 * P(p, pre, "sigma") * std::sqrt(std::pow(2.0, 1.0 / std::max(1e-3, P(p, pre, "beta"))) - 1);
                      }),
              derived("height", QStringLiteral("{p}amplitude"), [](const Parameters &p, const QString &pre) { return P(p, pre, "amplitude"); })},
             peakGuess(0.5, 1.0)),
        "f(x; A, \\mu, \\sigma, \\beta) = A \\left[\\left(\\frac{x-\\mu}{\\sigma}\\right)^2+1\\right]^{-\\beta}");
    add("Pearson7",
        spec("pearson7", L({"amplitude", "center", "sigma", "expon"}), {1.0, 0.0, 1.0, 1.0}, pearson7,
             {bounds("expon", std::nullopt, 100.0, 1.5),
              derived("fwhm", QStringLiteral("sqrt(2**(1/{p}expon)-1)*2*{p}sigma"),
                      [](const Parameters &p, const QString &pre) {
                          // Solves (1 + u²)^expon = 2 for u, as for Moffat, so expon = 1 gives 2
                          // sigma.
                          return std::sqrt(std::pow(2.0, 1 / P(p, pre, "expon")) - 1) * 2 * P(p, pre, "sigma");
                      }),
              derived("height", QStringLiteral("{p}amplitude * gamfcn({p}expon)/max(1e-15, (gamfcn(0.5)*gamfcn({p}expon-0.5)*{p}sigma))"),
                      [](const Parameters &p, const QString &pre) {
                          const double e = P(p, pre, "expon");
                          return P(p, pre, "amplitude") * std::tgamma(e) /
                                 std::max(tiny, (std::tgamma(0.5) * std::tgamma(e - 0.5) * P(p, pre, "sigma")));
                      })},
             peakGuess(1.0, 1.0, [](const FuncModel &m, Parameters &p) { p[m.prefix() + QStringLiteral("expon")].setValue(1.5); })),
        "f(x) = \\frac{A}{\\sigma B(m-\\frac{1}{2}, \\frac{1}{2})} \\left[1 + \\frac{(x-\\mu)^2}{\\sigma^2}\\right]^{-m}");
    add("StudentsT",
        spec("students_t", L({"amplitude", "center", "sigma"}), {1.0, 0.0, 1.0}, students_t,
             {bounds("sigma", 0.0, 100.0),
              derived("height", QStringLiteral("{p}amplitude*gamfcn(({p}sigma+1)/2)/(sqrt({p}sigma*pi)*gamfcn({p}sigma/2))"),
                      [](const Parameters &p, const QString &pre) {
                          // The Gamma functions grow past a double's range at arguments near 171;
                          // the upper bound of 100 on sigma keeps the arguments to about 50.
                          const double s = P(p, pre, "sigma");
                          return P(p, pre, "amplitude") * std::tgamma((s + 1) / 2) / (std::sqrt(s * pi) * std::tgamma(s / 2));
                      }),
              derived("fwhm", QStringLiteral("2*sqrt(2**(2/({p}sigma+1))*{p}sigma-{p}sigma)"),
                      [](const Parameters &p, const QString &pre) {
                          // Half height is where 1 + u² / sigma = 2^(2 / (sigma + 1)). For sigma =
                          // 1 this gives u = 1 and a width of 2.
                          const double s = P(p, pre, "sigma");
                          return 2 * std::sqrt(std::pow(2.0, 2 / (s + 1)) * s - s);
                      })},
             peakGuess()),
        "f(x) = \\frac{A \\Gamma(\\frac{\\sigma+1}{2})}{\\sqrt{\\sigma\\pi}\\,\\Gamma(\\frac{\\sigma}{2})} \\left[1+\\frac{(x-\\mu)^2}{\\sigma}\\right]^{-\\frac{\\sigma+1}{2}}");
    add("BreitWigner",
        spec("breit_wigner", L({"amplitude", "center", "sigma", "q"}), {1.0, 0.0, 1.0, 1.0}, breit_wigner, {bounds("sigma", 0.0)},
             peakGuess(1.0, 1.0, [](const FuncModel &m, Parameters &p) { p[m.prefix() + QStringLiteral("q")].setValue(1.0); })),
        "f(x; A, \\mu, \\sigma, q) = \\frac{A (q\\sigma/2 + x - \\mu)^2}{(\\sigma/2)^2 + (x - \\mu)^2}");
    // The height factor of 0.5 is the curve's value at x = center, amplitude / (2 sigma). The
    // default center is 1 and not 0, because the line shape divides x by it.
    add("DampedOscillator",
        spec("damped_oscillator", L({"amplitude", "center", "sigma"}), {1.0, 1.0, 0.1}, damped_oscillator,
             {bounds("sigma", 0.0), heightHint(0.5)}, peakGuess(0.1, 0.1)),
        "f(x; A, \\mu, \\sigma) = \\frac{A}{\\sqrt{[1 - (x/\\mu)^2]^2 + (2\\sigma x/\\mu)^2}}");
    add("ExponentialGaussian",
        spec("expgaussian", L({"amplitude", "center", "sigma", "gamma"}), {1.0, 0.0, 1.0, 1.0}, expgaussian,
             {bounds("sigma", 0.0), bounds("gamma", 0.0, 20.0)}, peakGuess(), true),
        "f(x) = \\frac{A\\gamma}{2} e^{\\gamma(\\mu - x + \\gamma\\sigma^2/2)} \\mathrm{erfc}\\left(\\frac{\\mu + \\gamma\\sigma^2 - x}{\\sqrt{2}\\sigma}\\right)");
    add("SkewedGaussian",
        spec("skewed_gaussian", L({"amplitude", "center", "sigma", "gamma"}), {1.0, 0.0, 1.0, 0.0}, skewed_gaussian,
             {bounds("sigma", 0.0)}, peakGuess(), true),
        "f(x) = \\frac{A}{\\sigma\\sqrt{2\\pi}} e^{-(x-\\mu)^2/2\\sigma^2} \\left[1 + \\mathrm{erf}\\left(\\frac{\\gamma(x-\\mu)}{\\sigma\\sqrt{2}}\\right)\\right]");
    add("PowerLaw",
        spec("powerlaw", L({"amplitude", "exponent"}), {1.0, 1.0}, powerlaw, {},
             [](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
                 std::vector<double> lx(x.size()), ly(y.size());
                 for (size_t i = 0; i < x.size(); ++i) {
                     // A power law is a line in the logarithms of both axes: ln y = ln A + k ln x.
                     // The addend covers zeros alone; a clearly negative x or y gives NaN here,
                     // which polyfit refuses with a ValueError.
                     lx[i] = std::log(x[i] + 1.e-14);
                     ly[i] = std::log(y[i] + 1.e-14);
                 }
                 const std::vector<double> c = polyfit(lx, ly, 1);
                 return m.make_params({{QStringLiteral("amplitude"), std::exp(c[1])}, {QStringLiteral("exponent"), c[0]}});
             }),
        "f(x; A, k) = A x^k");
    add("Step",
        spec("step", L({"amplitude", "center", "sigma"}), {1.0, 0.0, 1.0}, step, {},
             [](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
                 const auto [ymin, ymax] = minmax(y);
                 const auto [xmin, xmax] = minmax(x);
                 Parameters p = m.make_params({{QStringLiteral("amplitude"), ymax - ymin}, {QStringLiteral("center"), (xmax + xmin) / 2.0}});
                 // Sigma gets its lower limit and start value on the finished parameter, since
                 // this Spec has no hint for it.
                 Parameter &s = p[m.prefix() + QStringLiteral("sigma")];
                 s.min = 0.0;
                 s.setValue((xmax - xmin) / 7.0);
                 return p;
             },
             false, "linear"),
        "f(x; A, \\mu, \\sigma) = A\\ \\mathrm{min}[1, \\mathrm{max}(0, \\frac{x-\\mu}{\\sigma} + \\frac{1}{2})]");
    add("Rectangle",
        spec("rectangle", L({"amplitude", "center1", "sigma1", "center2", "sigma2"}), {1.0, 0.0, 1.0, 1.0, 1.0}, rectangle,
             {derived("midpoint", QStringLiteral("({p}center1+{p}center2)/2.0"),
                      [](const Parameters &p, const QString &pre) { return (P(p, pre, "center1") + P(p, pre, "center2")) / 2.0; })},
             [](const FuncModel &m, std::span<const double> y, std::span<const double> x) {
                 const auto [ymin, ymax] = minmax(y);
                 const auto [xmin, xmax] = minmax(x);
                 // For x from 0 to 8 the edges start at 2 and 6, each with a sigma of 8/7 = 1.14.
                 // The amplitude is a difference of extremes and hence not negative, so the
                 // estimate describes a raised plateau.
                 Parameters p = m.make_params({{QStringLiteral("amplitude"), ymax - ymin},
                                               {QStringLiteral("center1"), (xmax + xmin) / 4.0},
                                               {QStringLiteral("center2"), 3 * (xmax + xmin) / 4.0}});
                 for (const char *s : {"sigma1", "sigma2"}) {
                     Parameter &q = p[m.prefix() + QString::fromLatin1(s)];
                     q.min = 0.0;
                     q.setValue((xmax - xmin) / 7.0);
                 }
                 p.update_constraints();
                 return p;
             },
             false, "linear"),
        "f(x) = \\frac{A}{2}[\\mathrm{min}(1, \\mathrm{max}(-1, \\frac{x-\\mu_1}{\\sigma_1})) + \\mathrm{min}(1, \\mathrm{max}(-1, \\frac{\\mu_2-x}{\\sigma_2}))]");
    add("StepResponse",
        spec("stepReplyFunc", L({"tau1", "tau2", "mu1", "mu2", "a", "b"}), {NaN, NaN, NaN, NaN, NaN, NaN}, stepResponse, {},
             guessStepResponse, true),
        "f(t) = a[(e^{(\\mu_1-t)/\\tau_1}-1)H(t-\\mu_1) + (1-e^{(\\mu_2-t)/\\tau_2})H(t-\\mu_2)] + b");
    add("MultiState", spec("multiStateFunc", L({"tau", "mu", "a"}), {NaN, NaN, NaN}, multiState, {}, guessMultiState, true),
        "f(t) = a H(t-\\mu)(1-e^{(\\mu-t)/\\tau})");
    // The catalogue's models.
    static const std::vector<std::pair<const char *, const char *>> formulas{
        {"Asymptotic1", "y = a - b c^x"},
        {"Beta", "y = y_0 + A s_1^{w_2-1} s_2^{w_3-1}"},
        {"Boltzman", "y = \\frac{A_1 - A_2}{1 + e^{(x-x_0)/dx}} + A_2"},
        {"Dhyperbl", "y = \\frac{P_1 x}{P_2 + x} + \\frac{P_3 x}{P_4 + x} + P_5 x"},
        {"Hyperbl", "y = \\frac{P_1 x}{P_2 + x}"},
        {"Expassoc", "y = y_0 + A_1(1 - e^{-x/t_1}) + A_2(1 - e^{-x/t_2})"},
        {"ExpDec1", "y = y_0 + a e^{-x/t}"},
        {"ExpDec2", "y = y_0 + A_1 e^{-x/t_1} + A_2 e^{-x/t_2}"},
        {"ExpDec3", "y = y_0 + A_1 e^{-x/t_1} + A_2 e^{-x/t_2} + A_3 e^{-x/t_3}"},
        {"ExpGrow1", "y = y_0 + A_1 e^{(x-x_0)/t_1}"},
        {"ExpGrow2", "y = y_0 + A_1 e^{(x-x_0)/t_1} + A_2 e^{(x-x_0)/t_2}"},
        {"Gauss", "y = y_0 + \\frac{A}{w\\sqrt{\\pi/2}} e^{-2(x-x_c)^2/w^2}"},
        {"GaussAmp", "y = y_0 + A e^{-(x-x_c)^2/(2w^2)}"},
        {"Logistic", "y = \\frac{A_1 - A_2}{1 + (x/x_0)^p} + A_2"},
        {"Lognormal", "y = y_0 + \\frac{A}{\\sqrt{2\\pi} w x} e^{-[\\mathrm{ln}(x/x_c)]^2/(2w^2)}"},
        {"Lorentz", "y = y_0 + \\frac{2A}{\\pi} \\frac{w}{4(x-x_c)^2 + w^2}"},
        {"Poisson", "y = y_0 + \\frac{e^{-r} r^x}{x!}"},
    };
    for (const auto &[name, formula] : formulas) {
        const QString n = QString::fromLatin1(name);
        // The displayed name is also the key into the catalogue, so a spelling changed in the list
        // above changes the lookup too.
        const SpecPtr s = catalogueSpec(n, basemodelfuncs::catalogueRecord(n));
        t.push_back({n, [s](const ModelArgs &a) { return make(s, a); }, QString::fromLatin1(formula)});
    }
    return t;
}

const std::vector<Entry> &table()
{
    // Built at the first call, once even if several threads arrive together. If building throws,
    // nothing is kept and the next call tries again.
    static const std::vector<Entry> t = buildTable();
    return t;
}

} // namespace

const std::vector<std::pair<QString, ModelFactory>> &getallmodel()
{
    // A separate list made once from the table; it lives until the program ends, so references
    // into it, such as those modelFactory returns, stay valid.
    static const std::vector<std::pair<QString, ModelFactory>> out = [] {
        std::vector<std::pair<QString, ModelFactory>> v;
        for (const Entry &e : table()) v.emplace_back(e.name, e.factory);
        return v;
    }();
    return out;
}

const std::vector<std::pair<QString, QString>> &getallmodelstr()
{
    static const std::vector<std::pair<QString, QString>> out = [] {
        std::vector<std::pair<QString, QString>> v;
        for (const Entry &e : table()) v.emplace_back(e.name, e.formula);
        return v;
    }();
    return out;
}

// Searches from the front for an exact, case-sensitive match, so the first of two equal names
// would win. An unknown name throws KeyError with the name in quotes and does not return a
// default. modelFormula works the same way.
const ModelFactory &modelFactory(const QString &name)
{
    for (const auto &[n, f] : getallmodel())
        if (n == name) return f;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

const QString &modelFormula(const QString &name)
{
    for (const auto &[n, f] : getallmodelstr())
        if (n == name) return f;
    throw KeyError(QStringLiteral("'%1'").arg(name));
}

// Least-squares fit of a polynomial that returns deg + 1 coefficients, the highest power first, as
// the guesses above expect. y must have at least as many values as x, because it is read by x's
// indices.
std::vector<double> polyfit(std::span<const double> x, std::span<const double> y, int deg)
{
    const Eigen::Index m = Eigen::Index(x.size()), n = deg + 1;
    if (m == 0) throw TypeError("expected non-empty vector for x");
    Eigen::MatrixXd lhs(m, n);
    for (Eigen::Index i = 0; i < m; ++i) {
        double p = 1;
        // Fills each row from the right with a running power, so the last column is all ones: x =
        // 3 and degree 2 give 9, 3, 1. This column order is what puts the highest power first in
        // the result.
        for (Eigen::Index j = n - 1; j >= 0; --j) {
            lhs(i, j) = p;
            p *= x[size_t(i)];
        }
    }
    Eigen::VectorXd rhs(m);
    for (Eigen::Index i = 0; i < m; ++i) rhs[i] = y[size_t(i)];
    // Has to precede the decomposition, whose results would be meaningless for NaN or infinite
    // input. A power of x that overflows is caught here too.
    if (!lhs.allFinite() || !rhs.allFinite()) throw ValueError("SVD did not converge in Linear Least Squares");
    // Dividing each column by its length brings x^7 and 1 to the same size; otherwise the high
    // powers would dominate and the small singular values would be lost to rounding. A column of
    // zeros, as when every x is 0, has length 0 and is left alone.
    const Eigen::VectorXd scale = lhs.colwise().norm();
    for (Eigen::Index j = 0; j < n; ++j)
        if (scale[j] != 0) lhs.col(j) /= scale[j];
    Eigen::BDCSVD<Eigen::MatrixXd> svd(lhs, Eigen::ComputeThinU | Eigen::ComputeThinV);
    // Singular values below this fraction of the largest count as zero. Repeated x values, or
    // fewer points than coefficients, therefore give the solution of least norm instead of huge
    // coefficients.
    svd.setThreshold(double(m) * std::numeric_limits<double>::epsilon());
    Eigen::VectorXd c = svd.solve(rhs);
    std::vector<double> out(static_cast<size_t>(n));
    // Undoes the scaling. For y = 2x at x = 3 and 4 the first column has length 5 and becomes 0.6
    // and 0.8; the solver finds 10, and 10 / 5 is the slope 2.
    for (Eigen::Index j = 0; j < n; ++j) out[size_t(j)] = scale[j] != 0 ? c[j] / scale[j] : c[j];
    return out;
}

} // namespace velmora::curvefit
