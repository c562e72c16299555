#include "dsp/wavelets.h"

#include "core/errors.h"
#include "core/hotloops.h"
#include "dsp/parallel.h"
#include "dsp/wavelet_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>

namespace velmora::dsp {

namespace {

struct Registry {
    std::vector<Wavelet> wavelets;
    std::map<std::string, std::size_t, std::less<>> byName;
    std::vector<std::string> names;
};

const Registry &registry()
{
    static const Registry reg = [] {
        Registry r;
        for (int i = 0; i < detail::kWaveletTableSize; ++i) {
            const detail::WaveletTableEntry &e = detail::kWaveletTable[i];
            Wavelet w;
            w.name = e.name;
            w.family = e.family;
            w.orthogonal = e.orthogonal;
            w.dec_lo = e.decLo;
            w.rec_lo = e.orthogonal ? std::vector<double>(e.decLo.rbegin(), e.decLo.rend()) : e.recLo;
            const std::size_t n = w.dec_lo.size();
            w.dec_hi.resize(n);
            w.rec_hi.resize(n);
            // Quadrature mirrors: dec_hi from rec_lo, rec_hi from dec_lo, signs alternating.
            for (std::size_t k = 0; k < n; ++k) {
                w.dec_hi[k] = (k % 2 == 0 ? -1.0 : 1.0) * w.rec_lo[k];
                w.rec_hi[k] = (k % 2 == 0 ? 1.0 : -1.0) * w.dec_lo[k];
            }
            r.byName.emplace(w.name, r.wavelets.size());
            r.names.push_back(w.name);
            r.wavelets.push_back(std::move(w));
        }
        return r;
    }();
    return reg;
}

// Value of the signal extended beyond its ends by `mode` at position k.
template <class T>
double extended(const T *x, long n, long k, ExtensionMode mode)
{
    if (k >= 0 && k < n)
        return double(x[k]);
    // Work from the nearer end: m steps outside, xx(i) the i-th sample inward.
    const bool left = k < 0;
    const long m = left ? -k : k - (n - 1);
    auto xx = [&](long i) { return double(left ? x[i] : x[n - 1 - i]); };
    const double x0 = xx(0);
    switch (mode) {
    case ExtensionMode::Zero:
        return 0.0;
    case ExtensionMode::Constant:
        return x0;
    case ExtensionMode::Symmetric: {
        const long r = (m - 1) % (2 * n);
        return r < n ? xx(r) : xx(2 * n - 1 - r);
    }
    case ExtensionMode::Antisymmetric: {
        const long r = (m - 1) % (2 * n);
        return r < n ? -xx(r) : xx(2 * n - 1 - r);
    }
    case ExtensionMode::Periodic:
    case ExtensionMode::Periodization:
        return xx(n - 1 - ((m - 1) % n));
    case ExtensionMode::Reflect: {
        if (n == 1)
            return x0;
        const long p = 2 * n - 2;
        const long r = m % p;
        return r < n ? xx(r) : xx(p - r);
    }
    case ExtensionMode::Smooth:
        if (n < 2)
            return x0;
        return x0 + double(m) * (x0 - xx(1));
    case ExtensionMode::Antireflect: {
        if (n == 1)
            return x0;
        // Repeated point reflections: each further period continues from the last edge.
        const long q = (m - 1) / (n - 1);
        const long r = (m - 1) % (n - 1) + 1;
        const double edge = x0 - double(q) * (xx(n - 1) - x0);
        return q % 2 == 0 ? edge - (xx(r) - x0) : edge + (xx(n - 1 - r) - xx(n - 1));
    }
    }
    return 0.0;
}

// Two filters over len outputs, dA[i] = sum over j of lo[j] * v_j[i] and dD[i] the same
// with hi, every sum starting at 0 and taking the taps from j = 0 up. 4 L outputs are
// summed at a time in vector registers of L lanes: the same sums in the same order as
// one output at a time (no fused multiply-add), without storing the partial sums
// after every tap. The kernels are compiled for SSE2, AVX2 and AVX-512 and chosen by
// the processor: the lanes change nothing in the results.
using Vec2 = double __attribute__((vector_size(16)));
using Vec4 = double __attribute__((vector_size(32)));
using Vec8 = double __attribute__((vector_size(64)));
using Mask2 = long long __attribute__((vector_size(16)));
using Mask4 = long long __attribute__((vector_size(32)));
using Mask8 = long long __attribute__((vector_size(64)));

template <int L>
struct Lanes {
    // (GCC does not apply a vector_size that depends on a template parameter)
    using V = std::conditional_t<L == 2, Vec2, std::conditional_t<L == 4, Vec4, Vec8>>;
    static_assert(sizeof(V) == 8 * L);
    [[gnu::always_inline]] static inline V load(const double *p)
    {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    [[gnu::always_inline]] static inline void store(double *p, V v) { std::memcpy(p, &v, sizeof v); }
};

// Even filter lengths on samples split by parity: tap 2m reads od[i - m], tap 2m + 1
// reads ev[i - m]. Returns how many leading outputs it wrote (whole tiles).
template <int L>
[[gnu::always_inline]] inline std::size_t splitTiles(std::size_t len, long F, const double *lo, const double *hi,
                                                     const double *od, const double *ev, double *dA, double *dD)
{
    using K = Lanes<L>;
    using V = typename K::V;
    std::size_t i = 0;
    for (; i + 4 * L <= len; i += 4 * L) {
        V a0{}, a1{}, a2{}, a3{}, d0{}, d1{}, d2{}, d3{};
        for (long j = 0; j < F; ++j) {
            const double *p = (j % 2 == 0 ? od : ev) + (long(i) - j / 2);
            const double l = lo[j], h = hi[j];
            const V s0 = K::load(p), s1 = K::load(p + L), s2 = K::load(p + 2 * L), s3 = K::load(p + 3 * L);
            a0 += l * s0; a1 += l * s1; a2 += l * s2; a3 += l * s3;
            d0 += h * s0; d1 += h * s1; d2 += h * s2; d3 += h * s3;
        }
        K::store(dA + i, a0); K::store(dA + i + L, a1); K::store(dA + i + 2 * L, a2); K::store(dA + i + 3 * L, a3);
        K::store(dD + i, d0); K::store(dD + i + L, d1); K::store(dD + i + 2 * L, d2); K::store(dD + i + 3 * L, d3);
    }
    return i;
}

// Lanes of a and b chosen by m (0..L-1 from a, L..2L-1 from b). GCC has a builtin for
// it; clang, which builds the sanitizer runs, takes the same lanes one by one.
template <class V, class M>
[[gnu::always_inline]] inline V shuffle2(V a, V b, M m)
{
#if defined(__clang__)
    constexpr int L = int(sizeof(V) / sizeof(double));
    V out;
    for (int k = 0; k < L; ++k) {
        const long long j = m[k];
        out[k] = j < L ? a[j] : b[j - L];
    }
    return out;
#else
    return __builtin_shuffle(a, b, m);
#endif
}

// Both reconstruction filters at once: pair i of the output, dst[2i] and dst[2i + 1],
// gets sum over m of (lo[2m] ca[i - m] + hi[2m] cd[i - m]) and the same with the odd
// taps. Returns how many leading pairs it wrote. (The last parameter is unused: the
// pair kernels share the split kernels' signature.)
template <int L>
[[gnu::always_inline]] inline std::size_t pairTiles(std::size_t len, long half, const double *lo, const double *hi,
                                                    const double *ca, const double *cd, double *dst, double *)
{
    using K = Lanes<L>;
    using V = typename K::V;
    using M = std::conditional_t<L == 2, Mask2, std::conditional_t<L == 4, Mask4, Mask8>>;
    // lanes 0..L-1 of the first operand, L..2L-1 of the second
    M first, second;
    for (int k = 0; k < L; ++k) {
        first[k] = k % 2 == 0 ? k / 2 : L + k / 2;
        second[k] = k % 2 == 0 ? L / 2 + k / 2 : L + L / 2 + k / 2;
    }
    std::size_t i = 0;
    for (; i + 2 * L <= len; i += 2 * L) {
        V e0{}, e1{}, o0{}, o1{};
        for (long m = 0; m < half; ++m) {
            const double le = lo[2 * m], lo1 = lo[2 * m + 1], he = hi[2 * m], ho = hi[2 * m + 1];
            const V a0 = K::load(ca + long(i) - m), a1 = K::load(ca + long(i) - m + L);
            const V c0 = K::load(cd + long(i) - m), c1 = K::load(cd + long(i) - m + L);
            e0 += le * a0 + he * c0; e1 += le * a1 + he * c1;
            o0 += lo1 * a0 + ho * c0; o1 += lo1 * a1 + ho * c1;
        }
        double *p = dst + 2 * i;
        K::store(p, shuffle2(e0, o0, first));
        K::store(p + L, shuffle2(e0, o0, second));
        K::store(p + 2 * L, shuffle2(e1, o1, first));
        K::store(p + 3 * L, shuffle2(e1, o1, second));
    }
    return i;
}

// even[k] = src[2k], odd[k] = src[2k + 1] for k < count; returns how many leading k it did.
template <int L>
[[gnu::always_inline]] inline std::size_t deinterleaveTiles(std::size_t count, const double *src, double *even,
                                                            double *odd)
{
    using K = Lanes<L>;
    using M = std::conditional_t<L == 2, Mask2, std::conditional_t<L == 4, Mask4, Mask8>>;
    M evens, odds;
    for (int k = 0; k < L; ++k) {
        evens[k] = 2 * k;
        odds[k] = 2 * k + 1;
    }
    std::size_t k = 0;
    for (; k + L <= count; k += L) {
        const typename K::V a = K::load(src + 2 * k), b = K::load(src + 2 * k + L);
        K::store(even + k, shuffle2(a, b, evens));
        K::store(odd + k, shuffle2(a, b, odds));
    }
    return k;
}

using SplitKernel = std::size_t (*)(std::size_t, long, const double *, const double *, const double *, const double *,
                                    double *, double *);
using PairKernel = SplitKernel;

[[gnu::target("avx512f")]] std::size_t splitAvx512(std::size_t n, long F, const double *lo, const double *hi,
                                                   const double *a, const double *b, double *x, double *y)
{
    return splitTiles<8>(n, F, lo, hi, a, b, x, y);
}
[[gnu::target("avx2")]] std::size_t splitAvx2(std::size_t n, long F, const double *lo, const double *hi,
                                              const double *a, const double *b, double *x, double *y)
{
    return splitTiles<4>(n, F, lo, hi, a, b, x, y);
}
std::size_t splitSse2(std::size_t n, long F, const double *lo, const double *hi, const double *a, const double *b,
                      double *x, double *y)
{
    return splitTiles<2>(n, F, lo, hi, a, b, x, y);
}
[[gnu::target("avx512f")]] std::size_t pairAvx512(std::size_t n, long half, const double *lo, const double *hi,
                                                  const double *a, const double *b, double *x, double *y)
{
    return pairTiles<8>(n, half, lo, hi, a, b, x, y);
}
[[gnu::target("avx2")]] std::size_t pairAvx2(std::size_t n, long half, const double *lo, const double *hi,
                                             const double *a, const double *b, double *x, double *y)
{
    return pairTiles<4>(n, half, lo, hi, a, b, x, y);
}
std::size_t pairSse2(std::size_t n, long half, const double *lo, const double *hi, const double *a, const double *b,
                     double *x, double *y)
{
    return pairTiles<2>(n, half, lo, hi, a, b, x, y);
}

using DeinterleaveKernel = std::size_t (*)(std::size_t, const double *, double *, double *);
[[gnu::target("avx512f")]] std::size_t deinterleaveAvx512(std::size_t n, const double *s, double *e, double *o)
{
    return deinterleaveTiles<8>(n, s, e, o);
}
[[gnu::target("avx2")]] std::size_t deinterleaveAvx2(std::size_t n, const double *s, double *e, double *o)
{
    return deinterleaveTiles<4>(n, s, e, o);
}
std::size_t deinterleaveSse2(std::size_t n, const double *s, double *e, double *o)
{
    return deinterleaveTiles<2>(n, s, e, o);
}

SplitKernel splitKernel = splitSse2;
PairKernel pairKernel = pairSse2;
DeinterleaveKernel deinterleaveKernel = deinterleaveSse2;

// 2: SSE2, 4: AVX2, 8: AVX-512; the widest this processor has when asked for more.
int chooseKernels(int lanes)
{
    __builtin_cpu_init();
    if (lanes >= 8 && __builtin_cpu_supports("avx512f")) {
        splitKernel = splitAvx512;
        pairKernel = pairAvx512;
        deinterleaveKernel = deinterleaveAvx512;
        return 8;
    }
    if (lanes >= 4 && __builtin_cpu_supports("avx2")) {
        splitKernel = splitAvx2;
        pairKernel = pairAvx2;
        deinterleaveKernel = deinterleaveAvx2;
        return 4;
    }
    splitKernel = splitSse2;
    pairKernel = pairSse2;
    deinterleaveKernel = deinterleaveSse2;
    return 2;
}

[[maybe_unused]] const int chosenLanes = chooseKernels(8);

inline void filterSplit(std::size_t len, long F, const double *lo, const double *hi, const double *od,
                        const double *ev, double *dA, double *dD)
{
    for (std::size_t i = splitKernel(len, F, lo, hi, od, ev, dA, dD); i < len; ++i) {
        double sa = 0.0, sd = 0.0;
        for (long j = 0; j < F; ++j) {
            const double s = (j % 2 == 0 ? od : ev)[long(i) - j / 2];
            sa += lo[j] * s;
            sd += hi[j] * s;
        }
        dA[i] = sa;
        dD[i] = sd;
    }
}

// Both bands of x into cA and cD (dwt_coeff_len values each, every one written).
template <class T>
void dwtRaw(std::span<const T> xs, const Wavelet &w, ExtensionMode mode, double *cA, double *cD)
{
    const long n = long(xs.size());
    const long F = w.dec_len();
    const double *lo = w.dec_lo.data();
    const double *hi = w.dec_hi.data();
    const T *x = xs.data();
    if (mode == ExtensionMode::Periodization) {
        // Odd lengths repeat the last sample once; then the signal is periodic.
        const long np = n + (n % 2);
        const long no = (n + 1) / 2;
        parallelFor(std::size_t(no), 1 << 15, [&](std::size_t a, std::size_t b) {
            for (long o = long(a); o < long(b); ++o) {
                double sa = 0.0, sd = 0.0;
                for (long j = 0; j < F; ++j) {
                    long k = (F / 2 + 2 * o - j) % np;
                    if (k < 0) k += np;
                    const double v = double(x[std::min(k, n - 1)]);
                    sa += lo[j] * v;
                    sd += hi[j] * v;
                }
                cA[std::size_t(o)] = sa;
                cD[std::size_t(o)] = sd;
            }
        });
        return;
    }
    // Output o is sample 1 + 2o of the full convolution with the extended signal.
    const long no = (n + F - 1) / 2;
    auto slow = [&](long o) {
        double sa = 0.0, sd = 0.0;
        for (long j = 0; j < F; ++j) {
            const double v = extended(x, n, 1 + 2 * o - j, mode);
            sa += lo[j] * v;
            sd += hi[j] * v;
        }
        cA[std::size_t(o)] = sa;
        cD[std::size_t(o)] = sd;
    };
    // Outputs whose taps all fall inside the signal: 2o + 2 - F >= 0 and 2o + 1 <= n - 1.
    const long oLo = std::min(no, F / 2 - 1);
    const long oHi = std::max(oLo, std::min(no, n >= 2 ? (n - 2) / 2 + 1 : 0L));
    for (long o = 0; o < oLo; ++o)
        slow(o);
    for (long o = oHi; o < no; ++o)
        slow(o);
    // Interior in blocks: one pass per tap over the block keeps the loops simple
    // enough to vectorise. Tap j reads x[1 + 2o - j]: the odd samples for even j, the
    // even samples for odd j, so the block's samples are first split by parity and
    // every tap reads one of the two halves contiguously (filters of even length;
    // the taps are summed in the same order either way).
    parallelFor(std::size_t(oHi - oLo), 1 << 15, [&](std::size_t a, std::size_t b) {
        constexpr std::size_t kBlock = 1024;
        std::vector<double> even, odd;
        if (F % 2 == 0) {
            even.resize(kBlock + std::size_t(F));
            odd.resize(kBlock + std::size_t(F));
        }
        for (std::size_t c0 = a; c0 < b; c0 += kBlock) {
            const std::size_t len = std::min(kBlock, b - c0);
            const long o0 = oLo + long(c0);
            double *__restrict dA = cA + o0;
            double *__restrict dD = cD + o0;
            if (F % 2 == 0) {
                // samples 2k and 2k + 1 for k = o0 - F/2 + 1 .. o0 + len - 1
                const long k0 = o0 - F / 2 + 1;
                const long count = long(len) + F / 2 - 1;
                const T *__restrict src = x + 2 * k0;
                long k = 0;
                if constexpr (std::is_same_v<T, double>)
                    k = long(deinterleaveKernel(std::size_t(count), src, even.data(), odd.data()));
                for (; k < count; ++k) {
                    even[std::size_t(k)] = double(src[2 * k]);
                    odd[std::size_t(k)] = double(src[2 * k + 1]);
                }
                // tap j of output i reads half(j)[i + (o0 - j/2 - k0)]
                const double *e = even.data() + (o0 - k0), *od = odd.data() + (o0 - k0);
                filterSplit(len, F, lo, hi, od, e, dA, dD);
            } else {
                // odd lengths (no table has one): one output at a time
                const T *src = x + (1 + 2 * o0);
                for (std::size_t i = 0; i < len; ++i) {
                    double sa = 0.0, sd = 0.0;
                    for (long j = 0; j < F; ++j) {
                        const double v = double(src[2 * long(i) - j]);
                        sa += lo[j] * v;
                        sd += hi[j] * v;
                    }
                    dA[i] = sa;
                    dD[i] = sd;
                }
            }
        }
    });
}

// cAInto: the approximation goes into that vector's first coefficients (grown when
// shorter) instead of out.cA.
template <class T>
DwtBands dwtImpl(std::span<const T> xs, const Wavelet &w, ExtensionMode mode,
                 std::vector<double> *cAInto = nullptr)
{
    if (xs.empty())
        throw ValueError("Input data length must be greater than 0.");
    const std::size_t no = dwt_coeff_len(xs.size(), w.dec_len(), mode);
    DwtBands out;
    if (!cAInto) out.cA = newArray(no);
    else if (cAInto->size() < no) *cAInto = newArray(no);
    out.cD = newArray(no);
    dwtRaw(xs, w, mode, cAInto ? cAInto->data() : out.cA.data(), out.cD.data());
    return out;
}

void checkLevel(std::optional<int> level, std::size_t n, int F, int &use)
{
    const int maxLevel = dwt_max_level(n, F);
    if (!level) {
        use = maxLevel;
        return;
    }
    if (*level < 0)
        throw ValueError("Level value of " + std::to_string(*level) + " is too low . Minimum level is 0.");
    if (*level > 1000)
        throw ValueError("Level value of " + std::to_string(*level) + " is too high.");
    use = *level;
}

template <class T>
std::vector<std::vector<double>> wavedecImpl(std::span<const T> x, const Wavelet &w, ExtensionMode mode,
                                             std::optional<int> level)
{
    if (x.empty())
        throw ValueError("Input data length must be greater than 0.");
    int use = 0;
    checkLevel(level, x.size(), w.dec_len(), use);
    std::vector<std::vector<double>> coeffs;
    if (use == 0) {
        coeffs.emplace_back(x.begin(), x.end());
        return coeffs;
    }
    // The approximations between the levels are not returned: they live in two
    // buffers per thread kept from one call to the next, so that long traces do not
    // fault in fresh pages for them on every call. A call that starts on this thread
    // while another one waits for its parallel loops (work taken over by a waiting
    // worker) allocates its own.
    thread_local std::vector<double> kept[2];
    thread_local bool keptInUse = false;
    struct Claim {
        bool mine;
        Claim() : mine(!keptInUse) { keptInUse = true; }
        ~Claim() { if (mine) keptInUse = false; }
    } claim;
    std::vector<double> own[2];
    std::vector<double> *between = claim.mine ? kept : own;
    std::vector<std::vector<double>> details;
    const int F = w.dec_len();
    DwtBands bands = dwtImpl(x, w, mode, use > 1 ? &between[0] : nullptr);
    details.push_back(std::move(bands.cD));
    std::span<const double> a;
    if (use > 1)
        a = std::span<const double>(between[0].data(), dwt_coeff_len(x.size(), F, mode));
    for (int i = 1; i < use; ++i) {
        const bool last = i + 1 == use;
        std::vector<double> *into = last ? nullptr : &between[i % 2];
        bands = dwtImpl(a, w, mode, into);
        details.push_back(std::move(bands.cD));
        if (!last)
            a = std::span<const double>(into->data(), dwt_coeff_len(a.size(), F, mode));
    }
    coeffs.push_back(std::move(bands.cA));
    for (auto it = details.rbegin(); it != details.rend(); ++it)
        coeffs.push_back(std::move(*it));
    return coeffs;
}

// Adds the reconstruction of one band (filter f) to out.
void upsampleAdd(std::span<const double> c, const std::vector<double> &f, ExtensionMode mode, double *out)
{
    const long n = long(c.size());
    const long F = long(f.size());
    if (mode == ExtensionMode::Periodization) {
        // out[t] = sum over o, j with t = 2o + j + 1 - F/2 (mod 2n) of f[j] c[o].
        const long len = 2 * n;
        const long s = 1 - F / 2;
        parallelFor(std::size_t(len), 1 << 15, [&](std::size_t a, std::size_t b) {
            for (long t = long(a); t < long(b); ++t) {
                double sum = 0.0;
                for (long j = 0; j < F; ++j) {
                    long r = (t - j - s) % len;
                    if (r < 0) r += len;
                    if (r % 2 == 0)
                        sum += f[std::size_t(j)] * c[std::size_t(r / 2)];
                }
                out[t] += sum;
            }
        });
        return;
    }
    const long half = F / 2;
    const long count = n - half + 1;   // output pairs
    parallelFor(std::size_t(count), 1 << 15, [&](std::size_t a, std::size_t b) {
        constexpr std::size_t kBlock = 1024;
        double even[kBlock], odd[kBlock];
        for (std::size_t c0 = a; c0 < b; c0 += kBlock) {
            const std::size_t len = std::min(kBlock, b - c0);
            std::fill(even, even + len, 0.0);
            std::fill(odd, odd + len, 0.0);
            for (long j = 0; j < half; ++j) {
                const double fe = f[std::size_t(2 * j)], fo = f[std::size_t(2 * j + 1)];
                const double *__restrict src = c.data() + (half - 1 + long(c0) - j);
VELMORA_NO_LOOP_DEPENDENCE
                for (std::size_t i = 0; i < len; ++i) {
                    even[i] += fe * src[i];
                    odd[i] += fo * src[i];
                }
            }
            double *dst = out + 2 * c0;
            for (std::size_t i = 0; i < len; ++i) {
                dst[2 * i] += even[i];
                dst[2 * i + 1] += odd[i];
            }
        }
    });
}

// Both bands at once (non-periodic modes): one pass over the output.
void upsampleBoth(std::span<const double> ca, std::span<const double> cd, const Wavelet &w, double *out)
{
    const long n = long(ca.size());
    const long F = long(w.rec_lo.size());
    const long half = F / 2;
    const long count = n - half + 1;
    const double *lo = w.rec_lo.data(), *hi = w.rec_hi.data();
    parallelFor(std::size_t(count), 1 << 15, [&](std::size_t a, std::size_t b) {
        const std::size_t len = b - a;
        const double *sa = ca.data() + (half - 1 + long(a)), *sd = cd.data() + (half - 1 + long(a));
        double *dst = out + 2 * a;
        for (std::size_t i = pairKernel(len, half, lo, hi, sa, sd, dst, nullptr); i < len; ++i) {
            double e = 0.0, o = 0.0;
            for (long m = 0; m < half; ++m) {
                e += lo[2 * m] * sa[long(i) - m] + hi[2 * m] * sd[long(i) - m];
                o += lo[2 * m + 1] * sa[long(i) - m] + hi[2 * m + 1] * sd[long(i) - m];
            }
            dst[2 * i] = e;
            dst[2 * i + 1] = o;
        }
    });
}

} // namespace

namespace detail {
int useWaveletKernels(int lanes)
{
    return chooseKernels(lanes);
}
} // namespace detail

const Wavelet &wavelet(std::string_view name)
{
    const Registry &r = registry();
    const auto it = r.byName.find(name);
    if (it == r.byName.end())
        throw ValueError("Unknown wavelet name '" + std::string(name)
                         + "', check wavelist() for the list of available builtin wavelets.");
    return r.wavelets[it->second];
}

const std::vector<std::string> &wavelist()
{
    return registry().names;
}

const std::vector<std::string> &extension_modes()
{
    static const std::vector<std::string> names{"zero", "constant", "symmetric", "periodic", "smooth",
                                                "periodization", "reflect", "antisymmetric", "antireflect"};
    return names;
}

ExtensionMode parseExtensionMode(std::string_view name)
{
    const auto &names = extension_modes();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return ExtensionMode(i);
    throw ValueError("Unknown mode name '" + std::string(name) + "'.");
}

int dwt_max_level(std::size_t data_len, int filter_len)
{
    if (filter_len < 2)
        throw ValueError("invalid wavelet filter length");
    if (data_len < std::size_t(filter_len - 1))
        return 0;
    int level = 0;
    std::size_t q = data_len / std::size_t(filter_len - 1);
    while (q > 1) {
        q >>= 1;
        ++level;
    }
    return level;
}

std::size_t dwt_coeff_len(std::size_t data_len, int filter_len, ExtensionMode mode)
{
    if (data_len < 1)
        throw ValueError("Value of data_len must be greater than zero.");
    if (filter_len < 1)
        throw ValueError("Value of filter_len must be greater than zero.");
    if (mode == ExtensionMode::Periodization)
        return (data_len + 1) / 2;
    return (data_len + std::size_t(filter_len) - 1) / 2;
}

DwtBands dwt(std::span<const double> x, const Wavelet &w, ExtensionMode mode) { return dwtImpl(x, w, mode); }
DwtBands dwt(std::span<const float> x, const Wavelet &w, ExtensionMode mode) { return dwtImpl(x, w, mode); }

namespace {
template <class T>
void dwtIntoImpl(std::span<const T> x, const Wavelet &w, ExtensionMode mode, std::span<double> cA, std::span<double> cD)
{
    if (x.empty())
        throw ValueError("Input data length must be greater than 0.");
    const std::size_t no = dwt_coeff_len(x.size(), w.dec_len(), mode);
    if (cA.size() != no || cD.size() != no)
        throw ValueError("the coefficient arrays do not have the bands' length");
    dwtRaw(x, w, mode, cA.data(), cD.data());
}
} // namespace

void dwt_into(std::span<const double> x, const Wavelet &w, ExtensionMode mode, std::span<double> cA,
              std::span<double> cD)
{
    dwtIntoImpl(x, w, mode, cA, cD);
}
void dwt_into(std::span<const float> x, const Wavelet &w, ExtensionMode mode, std::span<double> cA,
              std::span<double> cD)
{
    dwtIntoImpl(x, w, mode, cA, cD);
}

namespace {

// Length of the reconstruction from bands of these lengths; throws what PyWavelets says.
std::size_t idwtLength(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode)
{
    if (cA.empty() && cD.empty())
        throw ValueError("At least one coefficient parameter must be specified.");
    if (!cA.empty() && !cD.empty() && cA.size() != cD.size())
        throw ValueError("Mismatch in shape of approximation and detail coefficients.");
    const std::size_t n = cA.empty() ? cD.size() : cA.size();
    const long F = w.rec_len();
    if (mode == ExtensionMode::Periodization)
        return 2 * n;
    if (long(n) < F / 2)
        throw ValueError("Invalid coefficient arrays length for specified wavelet. "
                         "Wavelet and mode must be the same as used for decomposition.");
    return 2 * n - std::size_t(F) + 2;
}

// The reconstruction into out's first len values (len from idwtLength); out holds zeros
// there when `zeroed`, and is at least len long.
void idwtInto(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode,
              double *out, std::size_t len, bool zeroed)
{
    if (!cA.empty() && !cD.empty() && mode != ExtensionMode::Periodization) {
        upsampleBoth(cA, cD, w, out);   // writes every value
        return;
    }
    if (!zeroed)
        std::fill(out, out + len, 0.0);
    if (!cA.empty())
        upsampleAdd(cA, w.rec_lo, mode, out);
    if (!cD.empty())
        upsampleAdd(cD, w.rec_hi, mode, out);
}

} // namespace

std::vector<double> idwt(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode)
{
    const std::size_t len = idwtLength(cA, cD, w, mode);
    std::vector<double> out = newArray(len);
    idwtInto(cA, cD, w, mode, out.data(), len, true);
    return out;
}

std::size_t idwt_len(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode)
{
    return idwtLength(cA, cD, w, mode);
}

void idwt_into(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode,
               std::span<double> out)
{
    const std::size_t len = idwtLength(cA, cD, w, mode);
    if (out.size() != len)
        throw ValueError("the reconstruction's array does not have its length");
    idwtInto(cA, cD, w, mode, out.data(), len, false);
}

std::vector<std::vector<double>> wavedec(std::span<const double> x, const Wavelet &w, ExtensionMode mode,
                                         std::optional<int> level)
{
    return wavedecImpl(x, w, mode, level);
}

std::vector<std::vector<double>> wavedec(std::span<const float> x, const Wavelet &w, ExtensionMode mode,
                                         std::optional<int> level)
{
    return wavedecImpl(x, w, mode, level);
}

std::vector<double> waverec(const std::vector<std::vector<double>> &coeffs, const Wavelet &w, ExtensionMode mode)
{
    if (coeffs.empty())
        throw ValueError("Coefficient list too short (minimum 1 arrays required).");
    if (coeffs.size() == 1)
        return coeffs[0];
    // As in wavedec, the approximations between the levels live in two buffers per
    // thread kept from one call to the next; only the result is a new array.
    thread_local std::vector<double> kept[2];
    thread_local bool keptInUse = false;
    struct Claim {
        bool mine;
        Claim() : mine(!keptInUse) { keptInUse = true; }
        ~Claim() { if (mine) keptInUse = false; }
    } claim;
    std::vector<double> own[2];
    std::vector<double> *between = claim.mine ? kept : own;
    std::span<const double> a = coeffs[0];
    for (std::size_t i = 1; i < coeffs.size(); ++i) {
        const std::vector<double> &d = coeffs[i];
        if (a.size() == d.size() + 1)
            a = a.first(d.size());
        else if (a.size() != d.size())
            throw ValueError("coefficient shape mismatch");
        if (i + 1 == coeffs.size())
            return idwt(a, d, w, mode);
        const std::size_t len = idwtLength(a, d, w, mode);
        std::vector<double> &into = between[i % 2];
        const bool fresh = into.size() < len;
        if (fresh)
            into = newArray(len);
        idwtInto(a, d, w, mode, into.data(), len, fresh);
        a = std::span<const double>(into.data(), len);
    }
    return {};   // not reached: the last level returns
}

ThresholdMode parseThresholdMode(std::string_view name)
{
    if (name == "soft") return ThresholdMode::Soft;
    if (name == "hard") return ThresholdMode::Hard;
    if (name == "garrote" || name == "garotte") return ThresholdMode::Garrote;
    if (name == "greater") return ThresholdMode::Greater;
    if (name == "less") return ThresholdMode::Less;
    throw ValueError("The mode parameter only takes values from: soft, hard, garrote, greater, less.");
}

std::vector<double> threshold(std::span<const double> data, double value, ThresholdMode mode, double substitute)
{
    std::vector<double> out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double x = data[i];
        const double mag = std::abs(x);
        double y = x;
        switch (mode) {
        case ThresholdMode::Soft: {
            double f = 1.0 - value / mag;
            if (!(f > 0.0)) f = std::isnan(f) ? f : 0.0;
            y = mag < value ? substitute : x * f;
            if (mag == 0.0 && !(mag < value)) y = 0.0;
            break;
        }
        case ThresholdMode::Hard:
            y = mag < value ? substitute : x;
            break;
        case ThresholdMode::Garrote: {
            double f = 1.0 - (value * value) / (mag * mag);
            if (!(f > 0.0)) f = std::isnan(f) ? f : 0.0;
            y = mag < value ? substitute : x * f;
            if (mag == 0.0 && !(mag < value)) y = 0.0;
            break;
        }
        case ThresholdMode::Greater:
            y = x < value ? substitute : x;
            break;
        case ThresholdMode::Less:
            y = x > value ? substitute : x;
            break;
        }
        out[i] = y;
    }
    return out;
}

} // namespace velmora::dsp
