// Stable sorting of rows by column keys. Numeric, datetime, bool and category keys are
// mapped to order-preserving unsigned 64-bit keys and sorted by an LSD radix sort
// (stable by construction, 11 bits per pass, passes whose digit is the same for every
// key are skipped). Object keys use a stable comparison sort with Python's ordering.
// Missing values always go last, in their original order.
#include "frame/column.h"

#include "core/errors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace velmora::frame {

namespace {

constexpr std::uint64_t kSign = 0x8000000000000000ull;

inline std::uint64_t doubleKey(double d)
{
    if (d == 0.0) d = 0.0;   // -0.0 and 0.0 are equal keys
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    return (bits & kSign) ? ~bits : (bits | kSign);
}

inline std::uint64_t intKey(std::int64_t v) { return std::uint64_t(v) ^ kSign; }

// Sorts idx by keys (both of length n), stable: LSD radix with 8-bit digits (256
// buckets keep the scatter cache-friendly); passes whose digit is the same for every
// key are skipped.
template <class I>
void radixSort(std::vector<std::uint64_t> &keys, std::vector<I> &idx)
{
    const size_t n = keys.size();
    if (n < 2) return;
    constexpr int kBits = 8;
    constexpr int kPasses = 8;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<std::array<std::uint32_t, kBuckets>> hist(kPasses);
    for (auto &h : hist) h.fill(0);
    for (size_t i = 0; i < n; ++i) {
        const std::uint64_t k = keys[i];
        for (int p = 0; p < kPasses; ++p) ++hist[size_t(p)][(k >> (p * kBits)) & (kBuckets - 1)];
    }
    std::vector<std::uint64_t> keys2(n);
    std::vector<I> idx2(n);
    for (int p = 0; p < kPasses; ++p) {
        auto &h = hist[size_t(p)];
        const std::uint64_t first = (keys[0] >> (p * kBits)) & (kBuckets - 1);
        if (h[first] == n) continue;   // every key has this digit: nothing moves
        std::uint32_t sum = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        const int shift = p * kBits;
        for (size_t i = 0; i < n; ++i) {
            const std::uint64_t k = keys[i];
            const std::uint32_t dst = h[(k >> shift) & (kBuckets - 1)]++;
            keys2[dst] = k;
            idx2[dst] = idx[i];
        }
        keys.swap(keys2);
        idx.swap(idx2);
    }
}

} // namespace

void stableSortBy(const Column &key, bool ascending, std::vector<std::int64_t> &perm)
{
    const size_t n = perm.size();
    std::vector<std::int64_t> present, missing;
    present.reserve(n);

    if (key.dtype() == DType::Object) {
        const auto &v = key.obj();
        for (std::int64_t p : perm) (v[size_t(p)].isMissing() ? missing : present).push_back(p);
        if (ascending)
            std::stable_sort(present.begin(), present.end(),
                             [&v](std::int64_t a, std::int64_t b) { return v[size_t(a)].compare(v[size_t(b)]) < 0; });
        else
            std::stable_sort(present.begin(), present.end(),
                             [&v](std::int64_t a, std::int64_t b) { return v[size_t(b)].compare(v[size_t(a)]) < 0; });
    } else {
        std::vector<std::uint64_t> keys;
        keys.reserve(n);
        auto add = [&](std::int64_t p, std::uint64_t k) {
            present.push_back(p);
            keys.push_back(ascending ? k : ~k);
        };
        key.visit([&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Array<double>> || std::is_same_v<T, Array<float>>) {
                for (std::int64_t p : perm) {
                    const double d = double(v[size_t(p)]);
                    if (std::isnan(d)) missing.push_back(p);
                    else add(p, doubleKey(d));
                }
            } else if constexpr (std::is_same_v<T, Array<std::int64_t>>) {
                for (std::int64_t p : perm) add(p, intKey(v[size_t(p)]));
            } else if constexpr (std::is_same_v<T, Array<std::uint8_t>>) {
                for (std::int64_t p : perm) add(p, v[size_t(p)] ? 1u : 0u);
            } else if constexpr (std::is_same_v<T, DatetimeStorage>) {
                for (std::int64_t p : perm) {
                    const std::int64_t x = v.ns[size_t(p)];
                    if (x == NaT) missing.push_back(p);
                    else add(p, intKey(x));
                }
            } else if constexpr (std::is_same_v<T, CategoricalStorage>) {
                for (std::int64_t p : perm) {
                    const std::int32_t c = v.codes[size_t(p)];
                    if (c < 0) missing.push_back(p);
                    else add(p, std::uint64_t(c));
                }
            }
        });
        if (present.size() < (size_t(1) << 32)) {
            // Sort positions into `present` (4 bytes each), then map them back.
            std::vector<std::uint32_t> pos(present.size());
            for (size_t i = 0; i < pos.size(); ++i) pos[i] = std::uint32_t(i);
            radixSort(keys, pos);
            std::vector<std::int64_t> sorted(present.size());
            for (size_t i = 0; i < pos.size(); ++i) sorted[i] = present[pos[i]];
            present.swap(sorted);
        } else {
            radixSort(keys, present);
        }
    }
    std::memcpy(perm.data(), present.data(), present.size() * sizeof(std::int64_t));
    if (!missing.empty())
        std::memcpy(perm.data() + present.size(), missing.data(), missing.size() * sizeof(std::int64_t));
}

std::vector<std::int64_t> argsortStable(const Column &c, bool ascending)
{
    std::vector<std::int64_t> perm(size_t(c.size()));
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = std::int64_t(i);
    stableSortBy(c, ascending, perm);
    return perm;
}

std::vector<std::int64_t> lexsortStable(const std::vector<const Column *> &keys, const std::vector<bool> &ascending)
{
    if (keys.empty()) return {};
    if (ascending.size() != keys.size())
        throw ValueError(QStringLiteral("Length of ascending (%1) != length of by (%2)").arg(ascending.size()).arg(keys.size()));
    std::vector<std::int64_t> perm(size_t(keys.front()->size()));
    for (size_t i = 0; i < perm.size(); ++i) perm[i] = std::int64_t(i);
    // Least significant key first; each pass is stable, so earlier keys win.
    for (size_t k = keys.size(); k-- > 0;) stableSortBy(*keys[k], ascending[k], perm);
    return perm;
}

} // namespace velmora::frame
