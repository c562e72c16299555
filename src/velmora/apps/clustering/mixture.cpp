#include "velmora/apps/clustering/mixture.h"

#include "core/errors.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace velmora::clustering {

namespace {

constexpr std::size_t kChunk = 2048;
constexpr double kInf = std::numeric_limits<double>::infinity();

QString covarianceError()
{
    return engineText("Fitting the mixture model failed because some components have ill-defined empirical covariance "
                      "(for instance caused by singleton or collapsed samples). Try to decrease the number of "
                      "components, or increase reg_covar.");
}

// Sufficient statistics of responsibilities: counts, means and covariances by type.
struct Estimate {
    std::vector<double> nk, means, covariances;
};

// ---- the expectation step of two columns, four rows at a time --------------------------
//
// Four rows side by side in vectors of four doubles (GCC's vector types: AVX2 registers
// where the processor has them, chosen at run time, pairs of SSE2 registers otherwise;
// the same operations either way, no fused multiply-add, so the same bits). The
// exponentials and logarithms are those below, the same on every processor.

typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

// The helpers below pass vectors by value; they are always inlined, so no call passes
// them in registers that a processor without AVX lacks.
#pragma GCC diagnostic ignored "-Wpsabi"

constexpr std::size_t kVectorComponents = 16;   // more components take the plain loop

[[gnu::always_inline]] inline V4 splat(double v) { return V4{v, v, v, v}; }
[[gnu::always_inline]] inline V4 bitsToDouble(M4 m) { return (V4)m; }
[[gnu::always_inline]] inline M4 doubleToBits(V4 v) { return (M4)v; }

// exp(t) for t <= 0 (-inf included: 0): t = n ln2 + r with |r| <= ln2 / 2 (ln2 in two
// parts, so n ln2 is exact), e^r by its Taylor series to r^13 (what is left out is below
// a tenth of an ulp), scaled by 2^n in two steps so that results below 2^-1022 round
// once.
[[gnu::always_inline]] inline V4 expNonPositive(V4 t)
{
    const V4 x = t < splat(-746.0) ? splat(-746.0) : t;
    const V4 magic = splat(0x1.8p52);
    const V4 z = x * splat(1.4426950408889634) + magic;
    const V4 n = z - magic;
    const V4 r = (x - n * splat(6.93147180369123816490e-01)) - n * splat(1.90821492927058770002e-10);
    // Estrin's scheme: pairs of terms, then pairs of pairs, for a short chain.
    const V4 r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const V4 a0 = splat(1.0) + r, a1 = splat(0.5) + r * splat(1.0 / 6), a2 = splat(1.0 / 24) + r * splat(1.0 / 120),
             a3 = splat(1.0 / 720) + r * splat(1.0 / 5040), a4 = splat(1.0 / 40320) + r * splat(1.0 / 362880),
             a5 = splat(1.0 / 3628800) + r * splat(1.0 / 39916800),
             a6 = splat(1.0 / 479001600) + r * splat(1.0 / 6227020800.0);
    const V4 b0 = a0 + r2 * a1, b1 = a2 + r2 * a3, b2 = a4 + r2 * a5;
    const V4 p = (b0 + r4 * b1) + r8 * (b2 + r4 * a6);
    // 2^(n + 512), then 2^-512: n lies in [-1077, 0].
    const M4 k = doubleToBits(z) - doubleToBits(magic);
    const V4 up = bitsToDouble((k + M4{1023 + 512, 1023 + 512, 1023 + 512, 1023 + 512}) << 52);
    const V4 e = (p * up) * splat(0x1p-512);
    return x <= splat(-745.5) ? splat(0.0) : e;
}

// log(s) for finite s >= 1: s = m 2^e with m in [sqrt(1/2), sqrt(2)), log m = 2 atanh(f)
// with f = (m - 1) / (m + 1), |f| <= 0.172, by its series to f^21, and e ln2 in two parts.
[[gnu::always_inline]] inline V4 logAtLeastOne(V4 s)
{
    const M4 bits = doubleToBits(s);
    M4 e = ((bits >> 52) & M4{0x7ff, 0x7ff, 0x7ff, 0x7ff}) - M4{1023, 1023, 1023, 1023};
    V4 m = bitsToDouble((bits & M4{0xfffffffffffffLL, 0xfffffffffffffLL, 0xfffffffffffffLL, 0xfffffffffffffLL}) |
                        M4{0x3ff0000000000000LL, 0x3ff0000000000000LL, 0x3ff0000000000000LL, 0x3ff0000000000000LL});
    const M4 high = m > splat(1.4142135623730951);
    m = high ? m * splat(0.5) : m;
    e = e - high;   // a true comparison is -1
    const V4 f = (m - splat(1.0)) / (m + splat(1.0));
    const V4 f2 = f * f;
    // 1/3 + f2/5 + ... + f2^9/21, by Estrin's scheme.
    const V4 g2 = f2 * f2, g4 = g2 * g2, g8 = g4 * g4;
    const V4 h0 = splat(1.0 / 3) + f2 * splat(1.0 / 5), h1 = splat(1.0 / 7) + f2 * splat(1.0 / 9),
             h2 = splat(1.0 / 11) + f2 * splat(1.0 / 13), h3 = splat(1.0 / 15) + f2 * splat(1.0 / 17),
             h4 = splat(1.0 / 19) + f2 * splat(1.0 / 21);
    const V4 q = (h0 + g2 * h1) + g4 * (h2 + g2 * h3) + g8 * h4;
    const V4 logM = splat(2.0) * f + splat(2.0) * f * (f2 * q);
    const V4 magic = splat(0x1.8p52);
    const V4 ed = bitsToDouble(e + doubleToBits(magic)) - magic;
    return ed * splat(6.93147180369123816490e-01) + (ed * splat(1.90821492927058770002e-10) + logM);
}

// What the four-row step reads and writes for one chunk of rows.
struct Rows2 {
    const double *x;   // row-major, two columns
    std::size_t begin, end, k;
    const double *means, *factors, *logDet, *shift;   // shift may be null
    double base;
    double *logResp, *resp;
    double *first;    // k counts, then k x 2 weighted sums: the chunk's, added to
    double total;     // the chunk's sum of the rows' log sums, added to
    double entropy;   // and of resp log resp
};

// The rows of the chunk, four at a time (the last ones padded with the last row, whose
// copies count for nothing). A group holding a row with an infinite or undefined log
// probability is left to `plain` (the plain loop's row, row by row).
template <CovarianceType Type, class Plain>
[[gnu::always_inline]] inline void expectationRows2(Rows2 &w, Plain plain)
{
    const std::size_t k = w.k;
    V4 count[kVectorComponents], sx[kVectorComponents], sy[kVectorComponents], o[kVectorComponents],
        ex[kVectorComponents];
    for (std::size_t j = 0; j < k; ++j) count[j] = sx[j] = sy[j] = splat(0.0);
    V4 total = splat(0.0), entropy = splat(0.0);
    for (std::size_t i0 = w.begin; i0 < w.end; i0 += 4) {
        const std::size_t valid = std::min<std::size_t>(4, w.end - i0);
        V4 px, py, use = splat(1.0);
        for (std::size_t l = 0; l < 4; ++l) {
            const double *row = w.x + (i0 + std::min(l, valid - 1)) * 2;
            px[l] = row[0];
            py[l] = row[1];
            if (l >= valid) use[l] = 0.0;
        }
        for (std::size_t j = 0; j < k; ++j) {
            const V4 d0 = px - w.means[j * 2], d1 = py - w.means[j * 2 + 1];
            V4 q;
            if constexpr (Type == CovarianceType::Full || Type == CovarianceType::Tied) {
                const double *u = w.factors + (Type == CovarianceType::Full ? j * 4 : 0);
                const V4 y0 = d0 * u[0];
                const V4 y1 = d0 * u[1] + d1 * u[3];
                q = y0 * y0 + y1 * y1;
            } else if constexpr (Type == CovarianceType::Diag) {
                const V4 y0 = d0 * w.factors[j * 2], y1 = d1 * w.factors[j * 2 + 1];
                q = y0 * y0 + y1 * y1;
            } else {
                q = (d0 * d0 + d1 * d1) * (w.factors[j] * w.factors[j]);
            }
            o[j] = splat(-0.5) * (splat(w.base) + q) + w.logDet[Type == CovarianceType::Tied ? 0 : j];
            if (w.shift) o[j] += w.shift[j];
        }
        V4 top = o[0];
        for (std::size_t j = 1; j < k; ++j) top = o[j] > top ? o[j] : top;
        // Finite and defined: top - top is 0 only then.
        const M4 finite = (top - top) == splat(0.0);
        if (!(finite[0] && finite[1] && finite[2] && finite[3])) {
            for (std::size_t l = 0; l < valid; ++l) {
                double rowFirst[3 * kVectorComponents];
                std::fill_n(rowFirst, 3 * k, 0.0);
                double norm = 0, rowEntropy = 0;
                plain(i0 + l, rowFirst, norm, rowEntropy);
                for (std::size_t j = 0; j < k; ++j) {
                    count[j][0] += rowFirst[j];
                    sx[j][0] += rowFirst[k + j * 2];
                    sy[j][0] += rowFirst[k + j * 2 + 1];
                }
                total[0] += norm;
                entropy[0] += rowEntropy;
            }
            continue;
        }
        V4 sum = splat(0.0);
        for (std::size_t j = 0; j < k; ++j) {
            ex[j] = o[j] == top ? splat(1.0) : expNonPositive(o[j] - top);
            sum += ex[j];
        }
        const V4 norm = logAtLeastOne(sum) + top;
        const V4 inverse = splat(1.0) / sum;
        for (std::size_t j = 0; j < k; ++j) {
            const V4 lr = o[j] - norm, r = ex[j] * inverse;
            for (std::size_t l = 0; l < valid; ++l) {
                w.logResp[(i0 + l) * k + j] = lr[l];
                w.resp[(i0 + l) * k + j] = r[l];
            }
            const V4 counted = r * use;
            entropy += counted * lr;
            count[j] += counted;
            sx[j] += counted * px;
            sy[j] += counted * py;
        }
        total += norm * use;
    }
    auto lanes = [](V4 v) { return ((v[0] + v[1]) + v[2]) + v[3]; };
    for (std::size_t j = 0; j < k; ++j) {
        w.first[j] += lanes(count[j]);
        w.first[k + j * 2] += lanes(sx[j]);
        w.first[k + j * 2 + 1] += lanes(sy[j]);
    }
    w.total += lanes(total);
    w.entropy += lanes(entropy);
}

template <CovarianceType Type, class Plain>
void expectationRows2Portable(Rows2 &w, Plain plain)
{
    expectationRows2<Type>(w, plain);
}

#if defined(__x86_64__)
template <CovarianceType Type, class Plain>
__attribute__((target("avx2"))) void expectationRows2Avx2(Rows2 &w, Plain plain)
{
    expectationRows2<Type>(w, plain);
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The sums of r (p - mu)(p - mu)^T of a chunk of rows of two columns, per component
// (k x 2 x 2 into out, added to), as the plain loop forms each product, four rows at a
// time (the last ones padded with responsibilities of 0).
[[gnu::always_inline]] inline void fullCovariance2(const double *x, const double *resp, std::size_t k, const double *means,
                                                   std::size_t begin, std::size_t end, double *out)
{
    V4 c00[kVectorComponents], c01[kVectorComponents], c10[kVectorComponents], c11[kVectorComponents];
    for (std::size_t j = 0; j < k; ++j) c00[j] = c01[j] = c10[j] = c11[j] = splat(0.0);
    for (std::size_t i0 = begin; i0 < end; i0 += 4) {
        const std::size_t valid = std::min<std::size_t>(4, end - i0);
        V4 px, py;
        for (std::size_t l = 0; l < 4; ++l) {
            const double *row = x + (i0 + std::min(l, valid - 1)) * 2;
            px[l] = row[0];
            py[l] = row[1];
        }
        for (std::size_t j = 0; j < k; ++j) {
            V4 r = splat(0.0);
            for (std::size_t l = 0; l < valid; ++l) r[l] = resp[(i0 + l) * k + j];
            const V4 d0 = px - means[j * 2], d1 = py - means[j * 2 + 1];
            const V4 a0 = r * d0, a1 = r * d1;
            c00[j] += a0 * d0;
            c01[j] += a0 * d1;
            c10[j] += a1 * d0;
            c11[j] += a1 * d1;
        }
    }
    auto lanes = [](V4 v) { return ((v[0] + v[1]) + v[2]) + v[3]; };
    for (std::size_t j = 0; j < k; ++j) {
        out[j * 4] += lanes(c00[j]);
        out[j * 4 + 1] += lanes(c01[j]);
        out[j * 4 + 2] += lanes(c10[j]);
        out[j * 4 + 3] += lanes(c11[j]);
    }
}

void fullCovariance2Portable(const double *x, const double *resp, std::size_t k, const double *means, std::size_t begin,
                             std::size_t end, double *out)
{
    fullCovariance2(x, resp, k, means, begin, end, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void fullCovariance2Avx2(const double *x, const double *resp, std::size_t k,
                                                         const double *means, std::size_t begin, std::size_t end,
                                                         double *out)
{
    fullCovariance2(x, resp, k, means, begin, end, out);
}
#endif

// Sums over the rows, a chunk at a time on the worker threads: add(i, out) adds row i's
// share into a chunk's `width` values; the chunks are then added in order.
template <class Add>
std::vector<double> sumRows(std::size_t n, std::size_t width, Add add)
{
    const std::size_t chunks = chunkCount(n, kChunk);
    std::vector<double> partial(chunks * width, 0.0);
    forChunks(n, kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
        double *out = partial.data() + c * width;
        for (std::size_t i = begin; i < end; ++i) add(i, out);
    });
    std::vector<double> total(width, 0.0);
    for (std::size_t c = 0; c < chunks; ++c)
        for (std::size_t m = 0; m < width; ++m) total[m] += partial[c * width + m];
    return total;
}

// D columns (0: x.cols), so the loops over the columns unroll for the usual few.
// given: the counts and weighted coordinate sums where the expectation step summed them.
template <std::size_t D>
Estimate estimateGaussianOf(const Points &x, const std::vector<double> &resp, std::size_t k, double reg,
                            CovarianceType type, const std::vector<double> *given)
{
    const std::size_t n = x.rows(), d = D ? D : x.cols;
    Estimate e;
    // Counts, then the weighted coordinate sums.
    const std::vector<double> first = given ? *given : sumRows(n, k + k * d, [&](std::size_t i, double *out) {
        const double *r = resp.data() + i * k, *p = x.row(i);
        for (std::size_t j = 0; j < k; ++j) {
            out[j] += r[j];
            for (std::size_t m = 0; m < d; ++m) out[k + j * d + m] += r[j] * p[m];
        }
    });
    e.nk.assign(first.begin(), first.begin() + std::ptrdiff_t(k));
    e.means.assign(first.begin() + std::ptrdiff_t(k), first.end());
    for (std::size_t j = 0; j < k; ++j) {
        e.nk[j] += 10 * std::numeric_limits<double>::epsilon();
        for (std::size_t m = 0; m < d; ++m) e.means[j * d + m] /= e.nk[j];
    }
    switch (type) {
    case CovarianceType::Full:
        if constexpr (D == 2) {
            if (k <= kVectorComponents) {
                const std::size_t chunks = chunkCount(n, kChunk);
                std::vector<double> partial(chunks * k * 4, 0.0);
                forChunks(n, kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
#if defined(__x86_64__)
                    if (haveAvx2())
                        return fullCovariance2Avx2(x.row(0), resp.data(), k, e.means.data(), begin, end,
                                                   partial.data() + c * k * 4);
#endif
                    fullCovariance2Portable(x.row(0), resp.data(), k, e.means.data(), begin, end, partial.data() + c * k * 4);
                });
                e.covariances.assign(k * 4, 0.0);
                for (std::size_t c = 0; c < chunks; ++c)
                    for (std::size_t m = 0; m < k * 4; ++m) e.covariances[m] += partial[c * k * 4 + m];
                for (std::size_t j = 0; j < k; ++j) {
                    double *cv = e.covariances.data() + j * 4;
                    for (std::size_t a = 0; a < 4; ++a) cv[a] /= e.nk[j];
                    cv[0] += reg;
                    cv[3] += reg;
                }
                break;
            }
        }
        e.covariances = sumRows(n, k * d * d, [&](std::size_t i, double *out) {
            const double *r = resp.data() + i * k, *p = x.row(i);
            for (std::size_t j = 0; j < k; ++j) {
                const double *mu = e.means.data() + j * d;
                double *c = out + j * d * d;
                for (std::size_t a = 0; a < d; ++a) {
                    const double da = r[j] * (p[a] - mu[a]);
                    for (std::size_t b = 0; b < d; ++b) c[a * d + b] += da * (p[b] - mu[b]);
                }
            }
        });
        for (std::size_t j = 0; j < k; ++j) {
            double *c = e.covariances.data() + j * d * d;
            for (std::size_t a = 0; a < d * d; ++a) c[a] /= e.nk[j];
            for (std::size_t a = 0; a < d; ++a) c[a * d + a] += reg;
        }
        break;
    case CovarianceType::Tied: {
        const double total = std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
        const std::vector<double> xx = sumRows(n, d * d, [&](std::size_t i, double *out) {
            const double *p = x.row(i);
            for (std::size_t a = 0; a < d; ++a)
                for (std::size_t b = 0; b < d; ++b) out[a * d + b] += p[a] * p[b];
        });
        e.covariances.assign(d * d, 0.0);
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) {
                double mm = 0;
                for (std::size_t j = 0; j < k; ++j) mm += e.nk[j] * e.means[j * d + a] * e.means[j * d + b];
                e.covariances[a * d + b] = (xx[a * d + b] - mm) / total;
            }
        for (std::size_t a = 0; a < d; ++a) e.covariances[a * d + a] += reg;
        break;
    }
    case CovarianceType::Diag:
    case CovarianceType::Spherical: {
        std::vector<double> diag = sumRows(n, k * d, [&](std::size_t i, double *out) {
            const double *r = resp.data() + i * k, *p = x.row(i);
            for (std::size_t j = 0; j < k; ++j)
                for (std::size_t m = 0; m < d; ++m) out[j * d + m] += r[j] * p[m] * p[m];
        });
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t m = 0; m < d; ++m) {
                const double mu = e.means[j * d + m];
                diag[j * d + m] = diag[j * d + m] / e.nk[j] - 2 * mu * mu + mu * mu + reg;
            }
        if (type == CovarianceType::Diag) {
            e.covariances = std::move(diag);
        } else {
            e.covariances.assign(k, 0.0);
            for (std::size_t j = 0; j < k; ++j) {
                for (std::size_t m = 0; m < d; ++m) e.covariances[j] += diag[j * d + m];
                e.covariances[j] /= double(d);
            }
        }
        break;
    }
    }
    return e;
}

Estimate estimateGaussian(const Points &x, const std::vector<double> &resp, std::size_t k, double reg,
                          CovarianceType type, const std::vector<double> *given = nullptr)
{
    switch (x.cols) {
    case 1:
        return estimateGaussianOf<1>(x, resp, k, reg, type, given);
    case 2:
        return estimateGaussianOf<2>(x, resp, k, reg, type, given);
    case 3:
        return estimateGaussianOf<3>(x, resp, k, reg, type, given);
    default:
        return estimateGaussianOf<0>(x, resp, k, reg, type, given);
    }
}

// The upper triangular factor U of a precision matrix (U U^T), from the lower Cholesky
// factor of its covariance: U = L^{-T}.
void precisionFactor(const double *cov, std::size_t d, double *out)
{
    std::vector<double> l(d * d, 0.0);
    for (std::size_t a = 0; a < d; ++a)
        for (std::size_t b = 0; b <= a; ++b) {
            double s = cov[a * d + b];
            for (std::size_t m = 0; m < b; ++m) s -= l[a * d + m] * l[b * d + m];
            if (a == b) {
                if (!(s > 0)) throw ValueError(covarianceError());
                l[a * d + a] = std::sqrt(s);
            } else {
                l[a * d + b] = s / l[b * d + b];
            }
        }
    // Inverse of L by forward substitution, column by column; out = inverse transposed.
    std::fill_n(out, d * d, 0.0);
    for (std::size_t c = 0; c < d; ++c)
        for (std::size_t a = c; a < d; ++a) {
            double s = a == c ? 1.0 : 0.0;
            for (std::size_t m = c; m < a; ++m) s -= l[a * d + m] * out[c * d + m];
            out[c * d + a] = s / l[a * d + a];   // (L^{-1})[a][c] stored at [c][a]
        }
}

std::vector<double> precisionCholesky(const std::vector<double> &cov, CovarianceType type, std::size_t k, std::size_t d)
{
    std::vector<double> p(cov.size());
    switch (type) {
    case CovarianceType::Full:
        for (std::size_t j = 0; j < k; ++j) precisionFactor(cov.data() + j * d * d, d, p.data() + j * d * d);
        break;
    case CovarianceType::Tied:
        precisionFactor(cov.data(), d, p.data());
        break;
    default:
        for (std::size_t i = 0; i < cov.size(); ++i) {
            if (!(cov[i] > 0)) throw ValueError(covarianceError());
            p[i] = 1 / std::sqrt(cov[i]);
        }
    }
    return p;
}

// log det of each component's precision factor (one value for "tied").
std::vector<double> logDetCholesky(const std::vector<double> &p, CovarianceType type, std::size_t k, std::size_t d)
{
    std::vector<double> out;
    switch (type) {
    case CovarianceType::Full:
        for (std::size_t j = 0; j < k; ++j) {
            double s = 0;
            for (std::size_t a = 0; a < d; ++a) s += std::log(p[j * d * d + a * d + a]);
            out.push_back(s);
        }
        break;
    case CovarianceType::Tied: {
        double s = 0;
        for (std::size_t a = 0; a < d; ++a) s += std::log(p[a * d + a]);
        out.push_back(s);
        break;
    }
    case CovarianceType::Diag:
        for (std::size_t j = 0; j < k; ++j) {
            double s = 0;
            for (std::size_t a = 0; a < d; ++a) s += std::log(p[j * d + a]);
            out.push_back(s);
        }
        break;
    case CovarianceType::Spherical:
        for (std::size_t j = 0; j < k; ++j) out.push_back(double(d) * std::log(p[j]));
        break;
    }
    return out;
}

// What an expectation step gives besides the log probabilities: the rows normalised
// into log responsibilities, the responsibilities, and their column sums and weighted
// coordinate sums (nk, then nk x d), summed as estimateGaussian sums them.
struct Expectation {
    std::vector<double> *resp = nullptr;   // n x k
    std::vector<double> first;             // k + k d
    double logProbNorm = 0;                // the mean of the per-row log sums
    double entropy = 0;                    // the sum of resp log resp
};


// log N(x_i | mu_j, precision_j) plus shift[j] into out (n x k), D columns (0: d), and
// with an Expectation the normalisation of every row and the sums of the next M-step's
// first pass, in the same chunks (two columns four rows at a time, see
// expectationRows2).
// The quadratic form is summed as the plain loop sums it: y_c = sum over m <= c of
// diff_m u_mc, q = sum of y_c^2 (a sum starting at 0 + a product is the product, up
// to the sign of a zero, which squaring drops).
template <std::size_t D, CovarianceType Type>
void logGaussianRows(const Points &x, const std::vector<double> &means, const std::vector<double> &p, std::size_t k,
                     const double *logDet, const double *shift, double *out, Expectation *e)
{
    const std::size_t n = x.rows();
    const std::size_t d = D ? D : x.cols;
    const double base = double(d) * std::log(2 * std::numbers::pi);
    const std::size_t chunks = chunkCount(n, kChunk), width = k + k * d;
    std::vector<double> totals, entropies, firsts;
    if (e) {
        e->resp->resize(n * k);
        totals.assign(chunks, 0.0);
        entropies.assign(chunks, 0.0);
        firsts.assign(chunks * width, 0.0);
    }
    // One row: its log probabilities, and with an Expectation its normalisation, its
    // responsibilities added into first, its log sum into total and its resp log resp
    // into entropy.
    auto row = [&](std::size_t i, double *diff, double *first, double &total, double &entropy) {
        const double *point = x.row(i);
        double *o = out + i * k;
        for (std::size_t j = 0; j < k; ++j) {
            const double *mu = means.data() + j * d;
            for (std::size_t m = 0; m < d; ++m) diff[m] = point[m] - mu[m];
            double q = 0;
            if constexpr (Type == CovarianceType::Full || Type == CovarianceType::Tied) {
                const double *u = p.data() + (Type == CovarianceType::Full ? j * d * d : 0);
                for (std::size_t c = 0; c < d; ++c) {
                    double y = diff[0] * u[c];
                    for (std::size_t m = 1; m <= c; ++m) y += diff[m] * u[m * d + c];
                    q += y * y;
                }
            } else if constexpr (Type == CovarianceType::Diag) {
                for (std::size_t m = 0; m < d; ++m) {
                    const double y = diff[m] * p[j * d + m];
                    q += y * y;
                }
            } else {
                for (std::size_t m = 0; m < d; ++m) q += diff[m] * diff[m];
                q *= p[j] * p[j];
            }
            o[j] = -0.5 * (base + q) + logDet[Type == CovarianceType::Tied ? 0 : j];
            if (shift) o[j] += shift[j];
        }
        if (!e) return;
        // The responsibilities: the exponential of each log probability less the row's
        // largest, over their sum, the exponentials the row's log sum needs anyway (as
        // the exponential of the log responsibility they differ in the last bit at most).
        double *r = e->resp->data() + i * k;
        double top = *std::max_element(o, o + k);
        if (!std::isfinite(top)) top = 0;
        double sum = 0;
        for (std::size_t j = 0; j < k; ++j) {
            r[j] = o[j] == top ? 1.0 : std::exp(o[j] - top);   // exp(0) is 1 exactly
            sum += r[j];
        }
        const double norm = std::log(sum) + top;
        for (std::size_t j = 0; j < k; ++j) {
            o[j] -= norm;
            r[j] /= sum;
            entropy += r[j] * o[j];
            first[j] += r[j];
            for (std::size_t m = 0; m < d; ++m) first[k + j * d + m] += r[j] * point[m];
        }
        total += norm;
    };
    forChunks(n, kChunk, [&](std::size_t chunk, std::size_t begin, std::size_t end) {
        double diffStore[D ? D : 1];
        std::vector<double> diffMany(D ? 0 : d);
        double *diff = D ? diffStore : diffMany.data();
        double total = 0, entropy = 0;
        double *first = e ? firsts.data() + chunk * width : nullptr;
        if constexpr (D == 2) {
            if (e && k <= kVectorComponents) {
                Rows2 w{x.row(0), begin, end, k, means.data(), p.data(), logDet, shift, base,
                        out, e->resp->data(), first, 0.0, 0.0};
                auto plain = [&](std::size_t i, double *rowFirst, double &rowTotal, double &rowEntropy) {
                    row(i, diff, rowFirst, rowTotal, rowEntropy);
                };
#if defined(__x86_64__)
                if (haveAvx2()) expectationRows2Avx2<Type>(w, plain);
                else
#endif
                    expectationRows2Portable<Type>(w, plain);
                totals[chunk] = w.total;
                entropies[chunk] = w.entropy;
                return;
            }
        }
        for (std::size_t i = begin; i < end; ++i) row(i, diff, first, total, entropy);
        if (e) {
            totals[chunk] = total;
            entropies[chunk] = entropy;
        }
    });
    if (!e) return;
    e->first.assign(width, 0.0);
    for (std::size_t c = 0; c < chunks; ++c)
        for (std::size_t m = 0; m < width; ++m) e->first[m] += firsts[c * width + m];
    e->logProbNorm = std::accumulate(totals.begin(), totals.end(), 0.0) / double(n);
    e->entropy = std::accumulate(entropies.begin(), entropies.end(), 0.0);
}

template <std::size_t D>
void logGaussianOf(const Points &x, const std::vector<double> &means, const std::vector<double> &p, CovarianceType type,
                   std::size_t k, const double *logDet, const double *shift, double *out, Expectation *e)
{
    switch (type) {
    case CovarianceType::Full:
        return logGaussianRows<D, CovarianceType::Full>(x, means, p, k, logDet, shift, out, e);
    case CovarianceType::Tied:
        return logGaussianRows<D, CovarianceType::Tied>(x, means, p, k, logDet, shift, out, e);
    case CovarianceType::Diag:
        return logGaussianRows<D, CovarianceType::Diag>(x, means, p, k, logDet, shift, out, e);
    case CovarianceType::Spherical:
        return logGaussianRows<D, CovarianceType::Spherical>(x, means, p, k, logDet, shift, out, e);
    }
}

// log N(x_i | mu_j, precision_j) + shift[j] into out (n x k); no shift when null. With
// an Expectation, out ends as the log responsibilities (see logGaussianRows).
void logGaussian(const Points &x, const std::vector<double> &means, const std::vector<double> &p, CovarianceType type,
                 std::size_t k, std::vector<double> &out, const double *shift = nullptr, Expectation *e = nullptr)
{
    const std::vector<double> logDet = logDetCholesky(p, type, k, x.cols);
    out.resize(x.rows() * k);
    switch (x.cols) {
    case 1:
        return logGaussianOf<1>(x, means, p, type, k, logDet.data(), shift, out.data(), e);
    case 2:
        return logGaussianOf<2>(x, means, p, type, k, logDet.data(), shift, out.data(), e);
    case 3:
        return logGaussianOf<3>(x, means, p, type, k, logDet.data(), shift, out.data(), e);
    default:
        return logGaussianOf<0>(x, means, p, type, k, logDet.data(), shift, out.data(), e);
    }
}

std::vector<std::int32_t> argmaxRows(const std::vector<double> &v, std::size_t k)
{
    std::vector<std::int32_t> labels(v.size() / k);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i] = std::int32_t(std::max_element(v.begin() + std::ptrdiff_t(i * k), v.begin() + std::ptrdiff_t((i + 1) * k)) -
                                 (v.begin() + std::ptrdiff_t(i * k)));
    return labels;
}

void checkMixture(const Points &x, const MixtureOptions &o, const char *method)
{
    checkPoints(x, 2, method);
    if (o.nComponents < 1)
        throw ValueError(engineText("n_components must be a whole number of at least 1; got %1.").arg(o.nComponents));
    if (x.rows() < std::size_t(o.nComponents))
        throw ValueError(engineText("There are %1 rows to cluster, fewer than the %2 components asked for.")
                             .arg(x.rows())
                             .arg(o.nComponents));
    if (!(o.tol >= 0)) throw ValueError(engineText("tol must be a number of at least 0."));
    if (!(o.regCovar >= 0)) throw ValueError(engineText("reg_covar must be a number of at least 0."));
    if (o.maxIter < 0) throw ValueError(engineText("max_iter must be a whole number of at least 0; got %1.").arg(o.maxIter));
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
}

// The starting responsibilities.
std::vector<double> initialResponsibilities(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop)
{
    const std::size_t n = x.rows(), k = std::size_t(o.nComponents);
    std::vector<double> resp(n * k, 0.0);
    if (o.init == MixtureInit::KMeans) {
        KMeansOptions km;
        km.nClusters = o.nComponents;
        km.nInit = 1;
        const KMeansFit fit = kmeans(x, km, random, stop);
        for (std::size_t i = 0; i < n; ++i) resp[i * k + std::size_t(fit.labels[i])] = 1;
    } else {
        for (double &r : resp) r = random.random_sample();
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0;
            for (std::size_t j = 0; j < k; ++j) s += resp[i * k + j];
            for (std::size_t j = 0; j < k; ++j) resp[i * k + j] /= s;
        }
    }
    return resp;
}

// ---- Gaussian mixture ----------------------------------------------------------------

struct GaussianModel {
    std::vector<double> weights, means, covariances, precision;
};

GaussianModel gaussianParameters(const Points &x, const std::vector<double> &resp, const MixtureOptions &o, bool first,
                                 const std::vector<double> *given)
{
    const std::size_t k = std::size_t(o.nComponents);
    Estimate e = estimateGaussian(x, resp, k, o.regCovar, o.covariance, given);
    GaussianModel m;
    m.weights = e.nk;
    // The first weights are counts over the rows, later ones over their sum.
    const double total = first ? double(x.rows()) : std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
    for (double &w : m.weights) w /= total;
    m.means = std::move(e.means);
    m.covariances = std::move(e.covariances);
    m.precision = precisionCholesky(m.covariances, o.covariance, k, x.cols);
    return m;
}

void weightedLogGaussian(const Points &x, const GaussianModel &m, const MixtureOptions &o, std::vector<double> &out,
                         Expectation *e)
{
    const std::size_t k = std::size_t(o.nComponents);
    std::vector<double> logW(k);
    for (std::size_t j = 0; j < k; ++j) logW[j] = std::log(m.weights[j]);
    logGaussian(x, m.means, m.precision, o.covariance, k, out, logW.data(), e);
}

// ---- Bayesian Gaussian mixture --------------------------------------------------------

struct BayesianPriors {
    double weightConcentration, meanPrecision, dof;
    std::vector<double> mean, covariance;
};

struct BayesianModel {
    std::vector<double> concentrationA, concentrationB;   // B unused for a Dirichlet distribution
    std::vector<double> meanPrecision, means, dof, covariances, precision;   // dof: one value for "tied"
};

BayesianPriors bayesianPriors(const Points &x, const BayesianOptions &o)
{
    const std::size_t n = x.rows(), d = x.cols;
    BayesianPriors p;
    p.weightConcentration = 1.0 / o.nComponents;
    p.meanPrecision = 1.0;
    p.dof = double(d);
    p.mean.assign(d, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t m = 0; m < d; ++m) p.mean[m] += x.row(i)[m];
    for (double &v : p.mean) v /= double(n);
    // The sample covariance (n - 1), or its diagonal, or the mean of the diagonal.
    std::vector<double> cov(d * d, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) cov[a * d + b] += (x.row(i)[a] - p.mean[a]) * (x.row(i)[b] - p.mean[b]);
    for (double &v : cov) v /= double(n - 1);
    switch (o.covariance) {
    case CovarianceType::Full:
    case CovarianceType::Tied:
        p.covariance = cov;
        break;
    case CovarianceType::Diag:
        for (std::size_t a = 0; a < d; ++a) p.covariance.push_back(cov[a * d + a]);
        break;
    case CovarianceType::Spherical: {
        double s = 0;
        for (std::size_t a = 0; a < d; ++a) s += cov[a * d + a];
        p.covariance = {s / double(d)};
        break;
    }
    }
    return p;
}

BayesianModel bayesianParameters(const Points &x, const std::vector<double> &resp, const BayesianOptions &o,
                                 const BayesianPriors &pr, const std::vector<double> *given)
{
    const std::size_t k = std::size_t(o.nComponents), d = x.cols;
    const Estimate e = estimateGaussian(x, resp, k, o.regCovar, o.covariance, given);
    BayesianModel m;
    // Weights.
    if (o.dirichletProcess) {
        m.concentrationA.resize(k);
        m.concentrationB.resize(k);
        double tail = 0;
        for (std::size_t j = k; j-- > 0;) {
            m.concentrationA[j] = 1.0 + e.nk[j];
            m.concentrationB[j] = pr.weightConcentration + tail;
            tail += e.nk[j];
        }
    } else {
        m.concentrationA.resize(k);
        for (std::size_t j = 0; j < k; ++j) m.concentrationA[j] = pr.weightConcentration + e.nk[j];
    }
    // Means.
    m.meanPrecision.resize(k);
    m.means.resize(k * d);
    for (std::size_t j = 0; j < k; ++j) {
        m.meanPrecision[j] = pr.meanPrecision + e.nk[j];
        for (std::size_t a = 0; a < d; ++a)
            m.means[j * d + a] = (pr.meanPrecision * pr.mean[a] + e.nk[j] * e.means[j * d + a]) / m.meanPrecision[j];
    }
    // The Wishart parameters, normalised by the degrees of freedom.
    std::vector<double> diff(k * d);
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t a = 0; a < d; ++a) diff[j * d + a] = e.means[j * d + a] - pr.mean[a];
    switch (o.covariance) {
    case CovarianceType::Full:
        m.dof.resize(k);
        m.covariances.resize(k * d * d);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            const double f = e.nk[j] * pr.meanPrecision / m.meanPrecision[j];
            for (std::size_t a = 0; a < d; ++a)
                for (std::size_t b = 0; b < d; ++b)
                    m.covariances[j * d * d + a * d + b] = (pr.covariance[a * d + b] +
                                                            e.nk[j] * e.covariances[j * d * d + a * d + b] +
                                                            f * diff[j * d + a] * diff[j * d + b]) /
                                                           m.dof[j];
        }
        break;
    case CovarianceType::Tied: {
        const double total = std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
        m.dof = {pr.dof + total / double(k)};
        m.covariances.resize(d * d);
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) {
                double outer = 0;
                for (std::size_t j = 0; j < k; ++j)
                    outer += e.nk[j] / m.meanPrecision[j] * diff[j * d + a] * diff[j * d + b];
                m.covariances[a * d + b] = (pr.covariance[a * d + b] + e.covariances[a * d + b] * total / double(k) +
                                            pr.meanPrecision / double(k) * outer) /
                                           m.dof[0];
            }
        break;
    }
    case CovarianceType::Diag:
        m.dof.resize(k);
        m.covariances.resize(k * d);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            for (std::size_t a = 0; a < d; ++a)
                m.covariances[j * d + a] =
                    (pr.covariance[a] + e.nk[j] * (e.covariances[j * d + a] +
                                                   pr.meanPrecision / m.meanPrecision[j] * diff[j * d + a] * diff[j * d + a])) /
                    m.dof[j];
        }
        break;
    case CovarianceType::Spherical:
        m.dof.resize(k);
        m.covariances.resize(k);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            double sq = 0;
            for (std::size_t a = 0; a < d; ++a) sq += diff[j * d + a] * diff[j * d + a];
            m.covariances[j] =
                (pr.covariance[0] + e.nk[j] * (e.covariances[j] + pr.meanPrecision / m.meanPrecision[j] * (sq / double(d)))) /
                m.dof[j];
        }
        break;
    }
    m.precision = precisionCholesky(m.covariances, o.covariance, k, d);
    return m;
}

std::vector<double> bayesianLogWeights(const BayesianModel &m, bool dirichletProcess)
{
    const std::size_t k = m.concentrationA.size();
    std::vector<double> out(k);
    if (dirichletProcess) {
        double run = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const double sum = digamma(m.concentrationA[j] + m.concentrationB[j]);
            out[j] = digamma(m.concentrationA[j]) - sum + run;
            run += digamma(m.concentrationB[j]) - sum;
        }
    } else {
        const double total = digamma(std::accumulate(m.concentrationA.begin(), m.concentrationA.end(), 0.0));
        for (std::size_t j = 0; j < k; ++j) out[j] = digamma(m.concentrationA[j]) - total;
    }
    return out;
}

double dofOf(const BayesianModel &m, std::size_t j) { return m.dof.size() == 1 ? m.dof[0] : m.dof[j]; }

void weightedLogBayesian(const Points &x, const BayesianModel &m, const BayesianOptions &o, std::vector<double> &out,
                         Expectation *e)
{
    const std::size_t k = std::size_t(o.nComponents), d = x.cols;
    const std::vector<double> logW = bayesianLogWeights(m, o.dirichletProcess);
    std::vector<double> shift(k);
    for (std::size_t j = 0; j < k; ++j) {
        const double dof = dofOf(m, j);
        double logLambda = double(d) * std::log(2.0);
        for (std::size_t a = 0; a < d; ++a) logLambda += digamma(0.5 * (dof - double(a)));
        shift[j] = -0.5 * double(d) * std::log(dof) + 0.5 * (logLambda - double(d) / m.meanPrecision[j]) + logW[j];
    }
    logGaussian(x, m.means, m.precision, o.covariance, k, out, shift.data(), e);
}

// entropy: the sum of resp log resp, which the expectation step summed.
double bayesianLowerBound(const BayesianModel &m, double entropy, const BayesianOptions &o, std::size_t d)
{
    const std::size_t k = std::size_t(o.nComponents);
    const std::vector<double> logDet = logDetCholesky(m.precision, o.covariance, k, d);
    auto logWishartNorm = [&](double dof, double logDetChol) {
        double s = dof * logDetChol + dof * double(d) * 0.5 * std::log(2.0);
        for (std::size_t a = 0; a < d; ++a) s += std::lgamma(0.5 * (dof - double(a)));
        return -s;
    };
    double logWishart = 0;
    if (o.covariance == CovarianceType::Tied) {
        logWishart = double(k) * logWishartNorm(m.dof[0], logDet[0] - 0.5 * double(d) * std::log(m.dof[0]));
    } else {
        for (std::size_t j = 0; j < k; ++j)
            logWishart += logWishartNorm(m.dof[j], logDet[j] - 0.5 * double(d) * std::log(m.dof[j]));
    }
    double logNormWeight = 0;
    if (o.dirichletProcess) {
        for (std::size_t j = 0; j < k; ++j) {
            const double a = m.concentrationA[j], b = m.concentrationB[j];
            logNormWeight -= std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
        }
    } else {
        logNormWeight = std::lgamma(std::accumulate(m.concentrationA.begin(), m.concentrationA.end(), 0.0));
        for (double a : m.concentrationA) logNormWeight -= std::lgamma(a);
    }
    double logMeanPrecision = 0;
    for (double mp : m.meanPrecision) logMeanPrecision += std::log(mp);
    return -entropy - logWishart - logNormWeight - 0.5 * double(d) * logMeanPrecision;
}

std::vector<double> bayesianWeights(const BayesianModel &m, bool dirichletProcess)
{
    const std::size_t k = m.concentrationA.size();
    std::vector<double> w(k);
    if (dirichletProcess) {
        double prod = 1;
        for (std::size_t j = 0; j < k; ++j) {
            const double sum = m.concentrationA[j] + m.concentrationB[j];
            w[j] = m.concentrationA[j] / sum * prod;
            prod *= m.concentrationB[j] / sum;
        }
    } else {
        w = m.concentrationA;
    }
    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    for (double &v : w) v /= total;
    return w;
}

// The EM loop shared by both mixtures: Model holds the parameters, init makes them
// from responsibilities (and the sums of an expectation step, where it made them),
// weighted gives the weighted log probabilities (and with an Expectation the
// expectation step), bound the lower bound of an iteration from the model and the
// expectation step before it.
template <class Model, class Init, class Weighted, class Bound>
std::pair<MixtureFit, Model> fitMixture(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop, Init init,
                      Weighted weighted, Bound bound)
{
    const std::size_t k = std::size_t(o.nComponents);
    double best = -kInf;
    bool have = false, converged = false;
    Model bestModel;
    int bestIter = 0;
    std::vector<double> logResp, resp;
    for (int run = 0; run < o.nInit; ++run) {
        Model model = init(initialResponsibilities(x, o, random, stop), true, nullptr);
        double lower = -kInf;
        int iter = 0;
        for (int it = 1; it <= o.maxIter; ++it) {
            stop.check();
            iter = it;
            const double previous = lower;
            Expectation e;
            e.resp = &resp;
            weighted(model, logResp, &e);
            model = init(resp, false, &e.first);
            lower = bound(model, e);
            if (std::abs(lower - previous) < o.tol) {
                converged = true;
                break;
            }
        }
        if (!have || lower > best) {
            best = lower;
            bestModel = model;
            bestIter = iter;
            have = true;
        }
    }
    MixtureFit fit;
    fit.lowerBound = best;
    fit.nIter = bestIter;
    fit.converged = converged;
    weighted(bestModel, logResp, nullptr);
    fit.labels = argmaxRows(logResp, k);
    return {std::move(fit), std::move(bestModel)};
}

} // namespace

double digamma(double x)
{
    double result = 0;
    while (x < 10) {
        result -= 1 / x;
        x += 1;
    }
    const double f = 1 / (x * x);
    const double series =
        f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f * (1.0 / 132 - f * (691.0 / 32760 - f / 12))))));
    return result + std::log(x) - 0.5 / x - series;
}

MixtureFit gaussianMixture(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkMixture(x, o, "GaussianMixture");
    auto [fit, kept] = fitMixture<GaussianModel>(
        x, o, random, stop,
        [&](const std::vector<double> &resp, bool first, const std::vector<double> *given) {
            return gaussianParameters(x, resp, o, first, given);
        },
        [&](const GaussianModel &m, std::vector<double> &out, Expectation *e) { weightedLogGaussian(x, m, o, out, e); },
        [](const GaussianModel &, const Expectation &e) { return e.logProbNorm; });
    fit.weights = kept.weights;
    fit.means = kept.means;
    fit.covariances = kept.covariances;
    return std::move(fit);
}

MixtureFit bayesianGaussianMixture(const Points &x, const BayesianOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkMixture(x, o, "BayesianGaussianMixture");
    const BayesianPriors priors = bayesianPriors(x, o);
    auto [fit, kept] = fitMixture<BayesianModel>(
        x, o, random, stop,
        [&](const std::vector<double> &resp, bool, const std::vector<double> *given) {
            return bayesianParameters(x, resp, o, priors, given);
        },
        [&](const BayesianModel &m, std::vector<double> &out, Expectation *e) { weightedLogBayesian(x, m, o, out, e); },
        [&](const BayesianModel &m, const Expectation &e) {
            return bayesianLowerBound(m, e.entropy, o, x.cols);
        });
    fit.weights = bayesianWeights(kept, o.dirichletProcess);
    fit.means = kept.means;
    fit.covariances = kept.covariances;
    return std::move(fit);
}

} // namespace velmora::clustering
