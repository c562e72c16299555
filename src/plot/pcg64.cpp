/*
 * Expands a seed into 32-bit words by hashing, builds a 128-bit state and an odd increment from
 * eight of them, then turns the stepped state into random integers. Bounded draws go through
 * next32 or next64 depending on the bound, and both advance the same state. The numbers therefore
 * depend on the exact order and kind of calls, and an added or skipped draw shifts those that
 * follow.
 */
#include "plot/pcg64.h"

#include "core/errors.h"

#include <QString>

namespace velmora::plot::stats {

namespace {

constexpr std::uint32_t kInitA = 0x43b0d7e5, kMultA = 0x931e8875, kInitB = 0x8b51f9dd, kMultB = 0x58f38ded;
constexpr std::uint32_t kMixL = 0xca01f9dd, kMixR = 0x4973f715;
constexpr int kXShift = 16;
constexpr std::size_t kPool = 4;

const unsigned __int128 kMultiplier =
    (static_cast<unsigned __int128>(2549297995355413924ULL) << 64) | 4865540595714422341ULL;

// Advances hashConst on each call, so equal values hash differently by position and the order of
// calls is part of the result.
std::uint32_t hashmix(std::uint32_t value, std::uint32_t &hashConst)
{
    value ^= hashConst;
    hashConst *= kMultA;
    value *= hashConst;
    value ^= value >> kXShift;
    return value;
}

std::uint32_t mix(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t r = kMixL * x - kMixR * y;
    r ^= r >> kXShift;
    return r;
}

} // namespace

std::vector<std::uint32_t> seedSequenceState(std::uint64_t seed, std::size_t words)
{
    // The seed as 32-bit words, least significant first (0 is one word).
    std::vector<std::uint32_t> entropy;
    for (std::uint64_t n = seed; n > 0; n >>= 32)
        entropy.push_back(std::uint32_t(n & 0xffffffffu));
    if (entropy.empty()) entropy.push_back(0);
    std::uint32_t pool[kPool];
    std::uint32_t hashConst = kInitA;
    for (std::size_t i = 0; i < kPool; ++i)
        pool[i] = hashmix(i < entropy.size() ? entropy[i] : 0u, hashConst);
    // Mixes in place: later steps read words already changed by earlier ones, so the loops cannot
    // be reordered.
    for (std::size_t src = 0; src < kPool; ++src)
        for (std::size_t dst = 0; dst < kPool; ++dst)
            if (src != dst) pool[dst] = mix(pool[dst], hashmix(pool[src], hashConst));
    for (std::size_t src = kPool; src < entropy.size(); ++src)
        for (std::size_t dst = 0; dst < kPool; ++dst)
            pool[dst] = mix(pool[dst], hashmix(entropy[src], hashConst));
    std::vector<std::uint32_t> state(words);
    std::uint32_t h = kInitB;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t v = pool[i % kPool];
        v ^= h;
        h *= kMultB;
        v *= h;
        v ^= v >> kXShift;
        state[i] = v;
    }
    return state;
}

Pcg64::Pcg64(std::uint64_t seed)
{
    const std::vector<std::uint32_t> w = seedSequenceState(seed, 8);
    auto word64 = [&](std::size_t i) { return std::uint64_t(w[2 * i]) | (std::uint64_t(w[2 * i + 1]) << 32); };
    // The first 64-bit word is the high half here, although word64 puts the lower 32-bit word
    // first.
    const unsigned __int128 initState = (static_cast<unsigned __int128>(word64(0)) << 64) | word64(1);
    const unsigned __int128 initSeq = (static_cast<unsigned __int128>(word64(2)) << 64) | word64(3);
    // The low bit is forced on because the generator reaches its full period modulo 2^128 only
    // with an odd increment.
    inc_ = (initSeq << 1) | 1;
    state_ = 0;
    state_ = state_ * kMultiplier + inc_;
    state_ += initState;
    state_ = state_ * kMultiplier + inc_;
}

std::uint64_t Pcg64::next64()
{
    state_ = state_ * kMultiplier + inc_;
    const std::uint64_t x = std::uint64_t(state_ >> 64) ^ std::uint64_t(state_);
    const unsigned rot = unsigned(state_ >> 122);
    // The mask keeps the left shift below 64: for rot 0 it shifts by 0 and gives x, where a shift
    // by 64 would be undefined.
    return (x >> rot) | (x << ((64 - rot) & 63));
}

std::uint32_t Pcg64::next32()
{
    // The low half of a 64-bit draw is handed out first and the high half kept for the next call;
    // next64 leaves a kept half waiting.
    if (hasUint32_) {
        hasUint32_ = false;
        return uinteger_;
    }
    const std::uint64_t next = next64();
    hasUint32_ = true;
    uinteger_ = std::uint32_t(next >> 32);
    return std::uint32_t(next & 0xffffffffu);
}

std::int64_t Pcg64::integer(std::int64_t n)
{
    if (n < 1) throw ValueError(QStringLiteral("high <= 0"));
    const std::uint64_t rng = std::uint64_t(n - 1);
    if (rng == 0) return 0;
    if (rng <= 0xffffffffULL) {
        // Handled apart because excl would wrap to 0 and the remainder below would divide by zero.
        if (rng == 0xffffffffULL) return std::int64_t(next32());
        const std::uint32_t excl = std::uint32_t(rng) + 1;
        std::uint64_t m = std::uint64_t(next32()) * excl;
        std::uint32_t leftover = std::uint32_t(m & 0xffffffffu);
        if (leftover < excl) {
            // This is 2^32 mod excl, the number of low parts to reject for an even spread: for n =
            // 6 it is 4, so leftovers 0 to 3 are redrawn.
            const std::uint32_t threshold = (0xffffffffu - std::uint32_t(rng)) % excl;
            while (leftover < threshold) {
                m = std::uint64_t(next32()) * excl;
                leftover = std::uint32_t(m & 0xffffffffu);
            }
        }
        return std::int64_t(m >> 32);
    }
    const std::uint64_t excl = rng + 1;
    unsigned __int128 m = static_cast<unsigned __int128>(next64()) * excl;
    std::uint64_t leftover = std::uint64_t(m);
    if (leftover < excl) {
        // ~rng equals 2^64 - excl, so this is 2^64 mod excl without needing a wider type.
        const std::uint64_t threshold = (~rng) % excl;
        while (leftover < threshold) {
            m = static_cast<unsigned __int128>(next64()) * excl;
            leftover = std::uint64_t(m);
        }
    }
    return std::int64_t(m >> 64);
}

std::vector<std::int64_t> Pcg64::integers(std::int64_t n, std::size_t size)
{
    std::vector<std::int64_t> out(size);
    for (std::int64_t &v : out)
        v = integer(n);
    return out;
}

} // namespace velmora::plot::stats
