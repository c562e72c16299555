#include "dsp/wavelets.h"

#include "core/errors.h"
#include "dsp/parallel.h"
#include "dsp/wavelet_tables.h"

#include <algorithm>
#include <cmath>
#include <map>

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

// cAInto: the approximation goes into that vector's first coefficients (grown when
// shorter) instead of out.cA.
template <class T>
DwtBands dwtImpl(std::span<const T> xs, const Wavelet &w, ExtensionMode mode,
                 std::vector<double> *cAInto = nullptr)
{
    const long n = long(xs.size());
    if (n < 1)
        throw ValueError("Input data length must be greater than 0.");
    const long F = w.dec_len();
    const double *lo = w.dec_lo.data();
    const double *hi = w.dec_hi.data();
    const T *x = xs.data();
    DwtBands out;
    std::vector<double> &cA = cAInto ? *cAInto : out.cA;
    auto makeA = [&](long no) {
        if (!cAInto) out.cA = newArray(std::size_t(no));
        else if (cAInto->size() < std::size_t(no)) *cAInto = newArray(std::size_t(no));
    };
    if (mode == ExtensionMode::Periodization) {
        // Odd lengths repeat the last sample once; then the signal is periodic.
        const long np = n + (n % 2);
        const long no = (n + 1) / 2;
        makeA(no);
        out.cD = newArray(std::size_t(no));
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
                out.cD[std::size_t(o)] = sd;
            }
        });
        return out;
    }
    // Output o is sample 1 + 2o of the full convolution with the extended signal.
    const long no = (n + F - 1) / 2;
    makeA(no);
    out.cD = newArray(std::size_t(no));
    auto slow = [&](long o) {
        double sa = 0.0, sd = 0.0;
        for (long j = 0; j < F; ++j) {
            const double v = extended(x, n, 1 + 2 * o - j, mode);
            sa += lo[j] * v;
            sd += hi[j] * v;
        }
        cA[std::size_t(o)] = sa;
        out.cD[std::size_t(o)] = sd;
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
        double sa[kBlock], sd[kBlock];
        std::vector<double> even, odd;
        if (F % 2 == 0) {
            even.resize(kBlock + std::size_t(F));
            odd.resize(kBlock + std::size_t(F));
        }
        for (std::size_t c0 = a; c0 < b; c0 += kBlock) {
            const std::size_t len = std::min(kBlock, b - c0);
            const long o0 = oLo + long(c0);
            std::fill(sa, sa + len, 0.0);
            std::fill(sd, sd + len, 0.0);
            if (F % 2 == 0) {
                // samples 2k and 2k + 1 for k = o0 - F/2 + 1 .. o0 + len - 1
                const long k0 = o0 - F / 2 + 1;
                const long count = long(len) + F / 2 - 1;
                const T *__restrict src = x + 2 * k0;
                for (long k = 0; k < count; ++k) {
                    even[std::size_t(k)] = double(src[2 * k]);
                    odd[std::size_t(k)] = double(src[2 * k + 1]);
                }
                for (long j = 0; j < F; ++j) {
                    const double l = lo[j], h = hi[j];
                    const double *__restrict v = (j % 2 == 0 ? odd.data() : even.data()) + (o0 - j / 2 - k0);
#pragma GCC ivdep
                    for (std::size_t i = 0; i < len; ++i) {
                        sa[i] += l * v[i];
                        sd[i] += h * v[i];
                    }
                }
            } else {
                for (long j = 0; j < F; ++j) {
                    const double l = lo[j], h = hi[j];
                    const T *__restrict src = x + (1 + 2 * o0 - j);
#pragma GCC ivdep
                    for (std::size_t i = 0; i < len; ++i) {
                        const double v = double(src[2 * i]);
                        sa[i] += l * v;
                        sd[i] += h * v;
                    }
                }
            }
            std::copy(sa, sa + len, cA.begin() + o0);
            std::copy(sd, sd + len, out.cD.begin() + o0);
        }
    });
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
void upsampleAdd(std::span<const double> c, const std::vector<double> &f, ExtensionMode mode, std::vector<double> &out)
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
                out[std::size_t(t)] += sum;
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
#pragma GCC ivdep
                for (std::size_t i = 0; i < len; ++i) {
                    even[i] += fe * src[i];
                    odd[i] += fo * src[i];
                }
            }
            double *dst = out.data() + 2 * c0;
            for (std::size_t i = 0; i < len; ++i) {
                dst[2 * i] += even[i];
                dst[2 * i + 1] += odd[i];
            }
        }
    });
}

// Both bands at once (non-periodic modes): one pass over the output.
void upsampleBoth(std::span<const double> ca, std::span<const double> cd, const Wavelet &w, std::vector<double> &out)
{
    const long n = long(ca.size());
    const long F = long(w.rec_lo.size());
    const long half = F / 2;
    const long count = n - half + 1;
    const double *lo = w.rec_lo.data(), *hi = w.rec_hi.data();
    parallelFor(std::size_t(count), 1 << 15, [&](std::size_t a, std::size_t b) {
        constexpr std::size_t kBlock = 1024;
        double even[kBlock], odd[kBlock];
        for (std::size_t c0 = a; c0 < b; c0 += kBlock) {
            const std::size_t len = std::min(kBlock, b - c0);
            std::fill(even, even + len, 0.0);
            std::fill(odd, odd + len, 0.0);
            for (long j = 0; j < half; ++j) {
                const double le = lo[2 * j], lo1 = lo[2 * j + 1], he = hi[2 * j], ho = hi[2 * j + 1];
                const long off = half - 1 + long(c0) - j;
                const double *__restrict sa = ca.data() + off;
                const double *__restrict sd = cd.data() + off;
#pragma GCC ivdep
                for (std::size_t i = 0; i < len; ++i) {
                    even[i] += le * sa[i] + he * sd[i];
                    odd[i] += lo1 * sa[i] + ho * sd[i];
                }
            }
            double *dst = out.data() + 2 * c0;
            for (std::size_t i = 0; i < len; ++i) {
                dst[2 * i] = even[i];
                dst[2 * i + 1] = odd[i];
            }
        }
    });
}

} // namespace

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

std::vector<double> idwt(std::span<const double> cA, std::span<const double> cD, const Wavelet &w, ExtensionMode mode)
{
    if (cA.empty() && cD.empty())
        throw ValueError("At least one coefficient parameter must be specified.");
    if (!cA.empty() && !cD.empty() && cA.size() != cD.size())
        throw ValueError("Mismatch in shape of approximation and detail coefficients.");
    const std::size_t n = cA.empty() ? cD.size() : cA.size();
    const long F = w.rec_len();
    std::size_t len;
    if (mode == ExtensionMode::Periodization) {
        len = 2 * n;
    } else {
        if (long(n) < F / 2)
            throw ValueError("Invalid coefficient arrays length for specified wavelet. "
                             "Wavelet and mode must be the same as used for decomposition.");
        len = 2 * n - std::size_t(F) + 2;
    }
    std::vector<double> out = newArray(len);
    if (!cA.empty() && !cD.empty() && mode != ExtensionMode::Periodization) {
        upsampleBoth(cA, cD, w, out);
        return out;
    }
    if (!cA.empty())
        upsampleAdd(cA, w.rec_lo, mode, out);
    if (!cD.empty())
        upsampleAdd(cD, w.rec_hi, mode, out);
    return out;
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
    std::vector<double> a = coeffs[0];
    for (std::size_t i = 1; i < coeffs.size(); ++i) {
        const std::vector<double> &d = coeffs[i];
        if (a.size() == d.size() + 1)
            a.pop_back();
        else if (a.size() != d.size())
            throw ValueError("coefficient shape mismatch");
        a = idwt(a, d, w, mode);
    }
    return a;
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
