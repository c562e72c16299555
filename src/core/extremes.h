// The least and greatest finite values of an array of doubles or floats, read several
// at a time (the same extremes as a comparison of every value in turn; of a +0 and a -0
// either may stand), and how many of its values are not finite.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

// Lowers lo to the least and raises hi to the greatest finite value of v[0 .. n);
// NaN and the infinities are passed over (and counted: the count is returned), and lo
// and hi stay as they are when no value is finite.
inline size_t finiteExtremes(const double *v, size_t n, double &lo, double &hi)
{
    size_t i = 0, other = 0;
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128d inf = _mm_set1_pd(std::numeric_limits<double>::infinity()), ninf = _mm_set1_pd(-std::numeric_limits<double>::infinity());
        const __m128d zero = _mm_setzero_pd();
        __m128d lo0 = _mm_set1_pd(lo), lo1 = lo0, hi0 = _mm_set1_pd(hi), hi1 = hi0;
        for (; i + 4 <= n; i += 4) {
            const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
            // x - x is 0 for a finite x, NaN otherwise.
            const __m128d fa = _mm_cmpeq_pd(_mm_sub_pd(a, a), zero), fb = _mm_cmpeq_pd(_mm_sub_pd(b, b), zero);
            lo0 = _mm_min_pd(lo0, _mm_or_pd(_mm_and_pd(fa, a), _mm_andnot_pd(fa, inf)));
            lo1 = _mm_min_pd(lo1, _mm_or_pd(_mm_and_pd(fb, b), _mm_andnot_pd(fb, inf)));
            hi0 = _mm_max_pd(hi0, _mm_or_pd(_mm_and_pd(fa, a), _mm_andnot_pd(fa, ninf)));
            hi1 = _mm_max_pd(hi1, _mm_or_pd(_mm_and_pd(fb, b), _mm_andnot_pd(fb, ninf)));
            other += size_t(4 - __builtin_popcount(unsigned(_mm_movemask_pd(fa) | (_mm_movemask_pd(fb) << 2))));
        }
        double l[4], h[4];
        _mm_storeu_pd(l, lo0);
        _mm_storeu_pd(l + 2, lo1);
        _mm_storeu_pd(h, hi0);
        _mm_storeu_pd(h + 2, hi1);
        for (int k = 0; k < 4; ++k) {
            lo = l[k] < lo ? l[k] : lo;
            hi = h[k] > hi ? h[k] : hi;
        }
    }
#endif
    for (; i < n; ++i) {
        if (const double x = v[i]; std::isfinite(x)) {
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        } else {
            ++other;
        }
    }
    return other;
}

inline size_t finiteExtremes(const float *v, size_t n, double &lo, double &hi)
{
    size_t i = 0, other = 0;
#if defined(__SSE2__)
    if (n >= 8) {
        // Floats compared as floats: their extremes are exact as doubles.
        const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity()), ninf = _mm_set1_ps(-std::numeric_limits<float>::infinity());
        const __m128 zero = _mm_setzero_ps();
        __m128 lo0 = inf, lo1 = inf, hi0 = ninf, hi1 = ninf;
        for (; i + 8 <= n; i += 8) {
            const __m128 a = _mm_loadu_ps(v + i), b = _mm_loadu_ps(v + i + 4);
            const __m128 fa = _mm_cmpeq_ps(_mm_sub_ps(a, a), zero), fb = _mm_cmpeq_ps(_mm_sub_ps(b, b), zero);
            lo0 = _mm_min_ps(lo0, _mm_or_ps(_mm_and_ps(fa, a), _mm_andnot_ps(fa, inf)));
            lo1 = _mm_min_ps(lo1, _mm_or_ps(_mm_and_ps(fb, b), _mm_andnot_ps(fb, inf)));
            hi0 = _mm_max_ps(hi0, _mm_or_ps(_mm_and_ps(fa, a), _mm_andnot_ps(fa, ninf)));
            hi1 = _mm_max_ps(hi1, _mm_or_ps(_mm_and_ps(fb, b), _mm_andnot_ps(fb, ninf)));
            other += size_t(8 - __builtin_popcount(unsigned(_mm_movemask_ps(fa) | (_mm_movemask_ps(fb) << 4))));
        }
        float l[8], h[8];
        _mm_storeu_ps(l, lo0);
        _mm_storeu_ps(l + 4, lo1);
        _mm_storeu_ps(h, hi0);
        _mm_storeu_ps(h + 4, hi1);
        for (int k = 0; k < 8; ++k) {
            // Lanes that saw no finite value hold the infinities, which move nothing.
            if (std::isfinite(l[k])) lo = double(l[k]) < lo ? double(l[k]) : lo;
            if (std::isfinite(h[k])) hi = double(h[k]) > hi ? double(h[k]) : hi;
        }
    }
#endif
    for (; i < n; ++i) {
        if (const float x = v[i]; std::isfinite(x)) {
            lo = double(x) < lo ? double(x) : lo;
            hi = double(x) > hi ? double(x) : hi;
        } else {
            ++other;
        }
    }
    return other;
}

} // namespace velmora
