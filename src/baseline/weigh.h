#pragma once
// The weighting passes of the reweighted penalised least-squares methods: the
// two-points-at-a-time form (SSE2 on x86-64) for any weighting function, and the
// passes with an e^x per point also four points at a time (AVX2 with FMA), chosen
// when the processor has them. Internal to the baseline library.
#include "baseline/narrow.h"

#include <cmath>
#include <limits>
#include <utility>

namespace velmora::baseline::detail {

// expit of two values: 1 / (1 + e^-a) for a >= 0, e^a / (1 + e^a) below (e = e^-|a|,
// one division)
VELMORA_BASELINE_INLINE V2 expit2(V2 a)
{
    const V2 e = exp2v(-abs2(a));
    const V2 q = 1.0 / (1.0 + e);
    return a >= 0.0 ? q : e * q;
}

// nw[i] = f(y, z, w, i, count) over n points, two at a time; returns |nw - w| / |w|
// (relativeDifference), the squares summed per chunk and then chunk by chunk.
template <class F>
double reweighPoints(const double *y, const double *z, const double *w, double *nw, size_t n, F &&f)
{
    double num = 0.0, den = 0.0;
    chunked(n, [&](size_t b, size_t e, size_t) {
        V2 sd = splat2(0.0), sw = splat2(0.0);
        forPairs(b, e, [&](size_t i, size_t c) VELMORA_BASELINE_LAMBDA {
            const V2 wo = loadPart(w + i, c);
            const V2 v = f(loadPart(y + i, c), loadPart(z + i, c), wo, i, c);
            storePart(nw + i, v, c);
            V2 d = v - wo;
            V2 q = wo;
            if (c == 1) { d[1] = 0.0; q[1] = 0.0; }
            sd += d * d;
            sw += q * q;
        });
        num += sd[0] + sd[1];
        den += sw[0] + sw[1];
    });
    return std::sqrt(num) / std::max(std::sqrt(den), std::numeric_limits<double>::epsilon());
}

// The same over whole vectors, nw resized to them.
template <class F>
double reweigh(Span y, Span z, Span w, Vec &nw, F &&f)
{
    nw.resize(y.size());
    return reweighPoints(y.data(), z.data(), w.data(), nw.data(), y.size(), std::forward<F>(f));
}

// The instruction sets the passes below may use.
enum class Isa { Sse2, Avx2 };
// AVX2 and FMA, when the processor has both.
bool cpuHasAvx2();
// Caps the instruction set of the passes (Avx2: the best the processor has); for
// comparing the paths.
void setMaxIsa(Isa isa);
// The set the passes use now.
Isa activeIsa();

// Logistic weights, r = y - z: nw_i = expit(s (r_i - c)); when alpha is given, also
// alpha_i = |r_i| / mx (0 unless mx > 0). Returns |nw - w| / |w| as reweigh. All
// arrays of n values (nw and alpha may not overlap the inputs).
struct LogisticPass {
    double s = -1.0, c = 0.0;
    double *alpha = nullptr;
    double mx = 0.0;
};
double logisticWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                       const LogisticPass &p, Isa isa);
inline double logisticWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                              const LogisticPass &p)
{
    return logisticWeights(y, z, w, nw, n, p, activeIsa());
}

// Exponential weights above the baseline, r = y - z, u = r / k:
// nw_i = (r_i > 0 ? p e^(-u) : 1 - p), or with gaussian p e^(-u^2 / 2) above, each
// times partial_i when partial is given. Returns |nw - w| / |w| as reweigh.
struct ExpPass {
    double p = 0.5, k = 1.0;
    bool gaussian = false;
    const double *partial = nullptr;
};
double expWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                  const ExpPass &p, Isa isa);
inline double expWeights(const double *y, const double *z, const double *w, double *nw, size_t n,
                         const ExpPass &p)
{
    return expWeights(y, z, w, nw, n, p, activeIsa());
}

} // namespace velmora::baseline::detail
