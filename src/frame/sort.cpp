// Stable sorting of rows by column keys. Numeric, datetime, bool and category keys are
// mapped to order-preserving unsigned 64-bit keys, missing values to the largest key
// (which no present value takes), and sorted by a radix sort that is stable by
// construction: a most-significant-digit pass over long ranges on the pool's threads
// (each thread counting and then placing its own rows, so rows of one digit stay in
// order), again on ranges still long, and ranges that fit the processor's caches
// sorted by least-significant-digit passes; digits that are the same for every key of
// a range are skipped. Object keys use a stable comparison sort with Python's ordering.
// Missing values always go last, in their original order.
#include "frame/column.h"

#include "core/errors.h"
#include "frame/parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>

namespace velmora::frame {

namespace {

using u64 = std::uint64_t;

constexpr u64 kSign = 0x8000000000000000ull;
// The key of a missing value: larger than every present value's key.
constexpr u64 kMissingKey = ~u64(0);

inline u64 doubleKey(double d)
{
    if (d == 0.0) d = 0.0;   // -0.0 and 0.0 are equal keys
    const u64 bits = std::bit_cast<u64>(d);
    return (bits & kSign) ? ~bits : (bits | kSign);
}

inline u64 intKey(std::int64_t v) { return u64(v) ^ kSign; }

// Ranges up to this many rows are sorted by insertion, and from kParallelRows on, the
// digit pass runs on the threads.
constexpr size_t kInsertionRows = 32;
constexpr size_t kParallelRows = size_t(1) << 16;

// The bits that some keys of a range have and others lack.
struct KeyBits {
    u64 any = 0, all = ~u64(0);
    void add(u64 k)
    {
        any |= k;
        all &= k;
    }
    void add(const KeyBits &o)
    {
        any |= o.any;
        all &= o.all;
    }
    u64 varying() const { return any & ~all; }
};

template <class V> void insertionSort(u64 *k, V *v, size_t n)
{
    for (size_t i = 1; i < n; ++i) {
        const u64 key = k[i];
        const V val = v[i];
        size_t j = i;
        while (j > 0 && k[j - 1] > key) {
            k[j] = k[j - 1];
            v[j] = v[j - 1];
            --j;
        }
        k[j] = key;
        v[j] = val;
    }
}

// The 8 bits under the highest varying bit: the digit an MSD pass splits by.
inline int digitShift(u64 varying) { return std::max(0, 63 - std::countl_zero(varying) - 7); }

// Sorts the n pairs held in (k, v) by key, stable, with (ks, vs) as scratch of the same
// length; `varying` holds the bits in which the keys differ; the sorted payload ends in
// `out`, which is v or vs. One thread. Keys that differ in one or two 8-bit digits are
// sorted by LSD passes over those digits; others are split by the digit under their
// highest differing bit, and each part sorted so.
template <class V> void sortRange(u64 *k, V *v, u64 *ks, V *vs, size_t n, V *out, u64 varying)
{
    if (varying == 0) {
        if (out != v) std::copy(v, v + n, out);
        return;
    }
    if (n <= kInsertionRows) {
        insertionSort(k, v, n);
        if (out != v) std::copy(v, v + n, out);
        return;
    }
    std::array<int, 8> digits{};
    int passes = 0;
    for (int d = 0; d < 8; ++d)
        if ((varying >> (8 * d)) & 0xff) digits[size_t(passes++)] = d;
    if (passes <= 2) {
        std::array<std::array<size_t, 256>, 2> hist;
        for (int p = 0; p < passes; ++p) hist[size_t(p)].fill(0);
        for (size_t i = 0; i < n; ++i)
            for (int p = 0; p < passes; ++p) ++hist[size_t(p)][(k[i] >> (8 * digits[size_t(p)])) & 0xff];
        u64 *kin = k, *kout = ks;
        V *vin = v, *vout = vs;
        for (int p = 0; p < passes; ++p) {
            size_t sum = 0;
            for (size_t &c : hist[size_t(p)]) {
                const size_t here = c;
                c = sum;
                sum += here;
            }
            const int shift = 8 * digits[size_t(p)];
            for (size_t i = 0; i < n; ++i) {
                const size_t at = hist[size_t(p)][(kin[i] >> shift) & 0xff]++;
                kout[at] = kin[i];
                vout[at] = vin[i];
            }
            std::swap(kin, kout);
            std::swap(vin, vout);
        }
        if (vin != out) std::copy(vin, vin + n, out);
        return;
    }
    const int shift = digitShift(varying);
    std::array<size_t, 257> start{};
    std::array<KeyBits, 256> bits;
    for (size_t i = 0; i < n; ++i) {
        const size_t d = (k[i] >> shift) & 0xff;
        ++start[d + 1];
        bits[d].add(k[i]);
    }
    for (size_t b = 0; b < 256; ++b) start[b + 1] += start[b];
    std::array<size_t, 256> next;
    std::copy(start.begin(), start.end() - 1, next.begin());
    for (size_t i = 0; i < n; ++i) {
        const size_t at = next[(k[i] >> shift) & 0xff]++;
        ks[at] = k[i];
        vs[at] = v[i];
    }
    for (size_t b = 0; b < 256; ++b) {
        const size_t lo = start[b], len = start[b + 1] - lo;
        if (len) sortRange(ks + lo, vs + lo, k + lo, v + lo, len, out + lo, bits[b].varying());
    }
}

// A range of pairs still to sort on one thread.
template <class V> struct LeafTask {
    u64 *k, *ks;
    V *v, *vs, *out;
    size_t n;
    u64 varying;
};

// As sortRange for a long range: the digit pass runs over row chunks on the threads
// (each chunk's rows counted, then placed after those of the chunks before it, so the
// pass stays stable); parts that are still long are split the same way, the others
// are collected in `tasks` for the threads to sort.
template <class V>
void splitRange(u64 *k, V *v, u64 *ks, V *vs, size_t n, V *out, u64 varying, size_t longPart,
                std::vector<LeafTask<V>> &tasks)
{
    if (varying == 0) {
        tasks.push_back({k, ks, v, vs, out, n, 0});   // nothing to sort: the payload is copied
        return;
    }
    const int shift = digitShift(varying);
    const auto chunks = detail::workChunks(std::int64_t(n), std::int64_t(kParallelRows / 4));
    struct Counts {
        std::array<size_t, 256> n;
        std::array<KeyBits, 256> bits;
    };
    std::vector<Counts> counts(chunks.size());
    detail::forEachChunk(chunks, [&](size_t c, std::int64_t b, std::int64_t e) {
        Counts &h = counts[c];
        h.n.fill(0);
        h.bits.fill(KeyBits());
        for (std::int64_t i = b; i < e; ++i) {
            const size_t d = (k[i] >> shift) & 0xff;
            ++h.n[d];
            h.bits[d].add(k[i]);
        }
    });
    std::array<size_t, 257> start{};
    std::array<KeyBits, 256> bits;
    size_t sum = 0;
    for (size_t b = 0; b < 256; ++b) {
        start[b] = sum;
        for (Counts &h : counts) {
            const size_t here = h.n[b];
            h.n[b] = sum;
            sum += here;
            bits[b].add(h.bits[b]);
        }
    }
    start[256] = n;
    detail::forEachChunk(chunks, [&](size_t c, std::int64_t b, std::int64_t e) {
        std::array<size_t, 256> next = counts[c].n;
        const u64 *__restrict kin = k;
        const V *__restrict vin = v;
        u64 *__restrict kout = ks;
        V *__restrict vout = vs;
        for (std::int64_t i = b; i < e; ++i) {
            const size_t at = next[(kin[i] >> shift) & 0xff]++;
            kout[at] = kin[i];
            vout[at] = vin[i];
        }
    });
    for (size_t b = 0; b < 256; ++b) {
        const size_t lo = start[b], len = start[b + 1] - lo;
        if (len == 0) continue;
        if (len >= longPart && len >= kParallelRows)
            splitRange(ks + lo, vs + lo, k + lo, v + lo, len, out + lo, bits[b].varying(), longPart, tasks);
        else
            tasks.push_back({ks + lo, k + lo, vs + lo, v + lo, out + lo, len, bits[b].varying()});
    }
}

// Stable sort of the pairs (keys[i], payload[i]) by key, `varying` holding the bits in
// which the keys differ; the payload ends in sorted order, the keys in no particular
// one.
template <class V> void sortPairs(Array<u64> &keys, Array<V> &payload, u64 varying)
{
    const size_t n = keys.size();
    if (n < 2 || varying == 0) return;
    Array<u64> ks = Array<u64>::unwritten(n);
    Array<V> vs = Array<V>::unwritten(n);
    if (n < kParallelRows || !detail::canRunOnThreads() || detail::rangeThreads(std::int64_t(n), std::int64_t(kParallelRows / 4)) < 2) {
        sortRange(keys.data(), payload.data(), ks.data(), vs.data(), n, payload.data(), varying);
        return;
    }
    // Parts longer than a share of the threads' work are split on all threads again.
    const size_t longPart = n / size_t(4 * detail::rangeThreads(std::int64_t(n), 1));
    std::vector<LeafTask<V>> tasks;
    splitRange(keys.data(), payload.data(), ks.data(), vs.data(), n, payload.data(), varying, longPart, tasks);
    std::sort(tasks.begin(), tasks.end(), [](const LeafTask<V> &a, const LeafTask<V> &b) { return a.n > b.n; });
    std::vector<std::pair<std::int64_t, std::int64_t>> order;
    for (size_t t = 0; t < tasks.size(); ++t) order.emplace_back(std::int64_t(t), std::int64_t(t + 1));
    detail::forEachChunk(order, [&](size_t t, std::int64_t, std::int64_t) {
        const LeafTask<V> &task = tasks[t];
        sortRange(task.k, task.v, task.ks, task.vs, task.n, task.out, task.varying);
    });
}

// The keys of the rows perm names, in perm's order (the largest key for a missing
// value; descending order flips the keys of present values), and the bits in which
// they differ.
Array<u64> sortKeys(const Column &key, bool ascending, const std::vector<std::int64_t> &perm, u64 &varying)
{
    std::mutex m;
    KeyBits all;
    Array<u64> keys = key.visit([&](const auto &v) {
        using T = std::decay_t<decltype(v)>;
        const std::int64_t *p = perm.data();
        auto fill = [&](auto &&keyOf) {
            return detail::filledVector<u64>(perm.size(), [&](u64 *out, size_t b, size_t e) {
                KeyBits part;
                for (size_t i = b; i < e; ++i) {
                    out[i] = keyOf(size_t(p[i]));
                    part.add(out[i]);
                }
                const std::lock_guard<std::mutex> lock(m);
                all.add(part);
            });
        };
        if constexpr (std::is_same_v<T, Array<double>> || std::is_same_v<T, Array<float>>) {
            // doubleKey never gives the largest key, and its complement neither.
            return fill([&](size_t r) {
                const double d = double(v[r]);
                return std::isnan(d) ? kMissingKey : ascending ? doubleKey(d) : ~doubleKey(d);
            });
        } else if constexpr (std::is_same_v<T, Array<std::int64_t>>) {
            return fill([&](size_t r) { return ascending ? intKey(v[r]) : ~intKey(v[r]); });
        } else if constexpr (std::is_same_v<T, Array<std::uint8_t>>) {
            return fill([&](size_t r) { return u64(ascending ? (v[r] ? 1 : 0) : (v[r] ? 0 : 1)); });
        } else if constexpr (std::is_same_v<T, DatetimeStorage>) {
            // Present values lie above NaT, so their keys are at least 1.
            return fill([&](size_t r) {
                const std::int64_t x = v.ns[r];
                return x == NaT ? kMissingKey : ascending ? intKey(x) - 1 : ~intKey(x);
            });
        } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
            return fill([&](size_t r) {
                const std::int32_t c = v.codes[r];
                return c < 0 ? kMissingKey : ascending ? u64(c) : (u64(1) << 32) - u64(c);
            });
        } else {
            throw TypeError("no radix keys for object values");
            return Array<u64>();
        }
    });
    varying = all.varying();
    return keys;
}

// Reorders perm stably by the key; `identity` tells that perm is 0, 1, 2, ...
template <class V> void sortPermutation(const Column &key, bool ascending, std::vector<std::int64_t> &perm, bool identity)
{
    u64 varying = 0;
    Array<u64> keys = sortKeys(key, ascending, perm, varying);
    Array<V> order = detail::filledVector<V>(perm.size(), [](V *out, size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) out[i] = V(i);
    });
    sortPairs(keys, order, varying);
    keys = Array<u64>();
    const std::vector<std::int64_t> before = identity ? std::vector<std::int64_t>() : perm;
    const std::int64_t *src = before.data();
    const V *o = order.data();
    std::int64_t *dst = perm.data();
    detail::forEachChunk(detail::workChunks(std::int64_t(perm.size()), detail::kPlainRowsPerThread),
                         [&](size_t, std::int64_t b, std::int64_t e) {
                             if (identity)
                                 for (std::int64_t i = b; i < e; ++i) dst[i] = std::int64_t(o[i]);
                             else
                                 for (std::int64_t i = b; i < e; ++i) dst[i] = src[o[i]];
                         });
}

// stableSortBy, told whether perm is the identity.
void sortBy(const Column &key, bool ascending, std::vector<std::int64_t> &perm, bool identity)
{
    const size_t n = perm.size();
    if (key.dtype() == DType::Object) {
        std::vector<std::int64_t> present, missing;
        present.reserve(n);
        const auto &v = key.obj();
        for (std::int64_t p : perm) (v[size_t(p)].isMissing() ? missing : present).push_back(p);
        if (ascending)
            std::stable_sort(present.begin(), present.end(),
                             [&v](std::int64_t a, std::int64_t b) { return v[size_t(a)].compare(v[size_t(b)]) < 0; });
        else
            std::stable_sort(present.begin(), present.end(),
                             [&v](std::int64_t a, std::int64_t b) { return v[size_t(b)].compare(v[size_t(a)]) < 0; });
        std::memcpy(perm.data(), present.data(), present.size() * sizeof(std::int64_t));
        if (!missing.empty())
            std::memcpy(perm.data() + present.size(), missing.data(), missing.size() * sizeof(std::int64_t));
        return;
    }
    if (n < (size_t(1) << 32)) sortPermutation<std::uint32_t>(key, ascending, perm, identity);
    else sortPermutation<std::int64_t>(key, ascending, perm, identity);
}

std::vector<std::int64_t> identityPermutation(size_t n)
{
    std::vector<std::int64_t> perm;
    perm.reserve(n);
    detail::adviseHugePages(perm.data(), n * sizeof(std::int64_t));
    perm.resize(n);
    std::iota(perm.begin(), perm.end(), std::int64_t(0));
    return perm;
}

} // namespace

void stableSortBy(const Column &key, bool ascending, std::vector<std::int64_t> &perm)
{
    sortBy(key, ascending, perm, false);
}

std::vector<std::int64_t> argsortStable(const Column &c, bool ascending)
{
    std::vector<std::int64_t> perm = identityPermutation(size_t(c.size()));
    sortBy(c, ascending, perm, true);
    return perm;
}

std::vector<std::int64_t> lexsortStable(const std::vector<const Column *> &keys, const std::vector<bool> &ascending)
{
    if (keys.empty()) return {};
    if (ascending.size() != keys.size())
        throw ValueError(QStringLiteral("Length of ascending (%1) != length of by (%2)").arg(ascending.size()).arg(keys.size()));
    std::vector<std::int64_t> perm = identityPermutation(size_t(keys.front()->size()));
    // Least significant key first; each pass is stable, so earlier keys win.
    for (size_t k = keys.size(); k-- > 0;) sortBy(*keys[k], ascending[k], perm, k + 1 == keys.size());
    return perm;
}

} // namespace velmora::frame
