// The least and greatest finite values of an array of doubles, read two at a time on
// two lanes each (the same extremes as a comparison of every value in turn; of a +0
// and a -0 either may stand).
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

// Lowers lo to the least and raises hi to the greatest finite value of v[0 .. n);
// NaN and the infinities are passed over, and lo and hi stay as they are when no
// value is finite.
inline void finiteExtremes(const double *v, size_t n, double &lo, double &hi)
{
    size_t i = 0;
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
    for (; i < n; ++i)
        if (const double x = v[i]; std::isfinite(x)) {
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
}

} // namespace velmora
