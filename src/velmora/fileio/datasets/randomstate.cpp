#include "velmora/fileio/datasets/randomstate.h"

#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>

namespace velmora {

void Mt19937::seed(std::uint32_t s)
{
    state_[0] = s;
    for (std::size_t i = 1; i < kN; ++i)
        state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + std::uint32_t(i);
    index_ = kN;
}

namespace {

constexpr std::size_t kM = 397;
constexpr std::uint32_t kUpper = 0x80000000u, kLower = 0x7fffffffu, kMatrix = 0x9908b0dfu;

inline std::uint32_t twisted(std::uint32_t a, std::uint32_t b, std::uint32_t far)
{
    const std::uint32_t y = (a & kUpper) | (b & kLower);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
}

typedef std::uint32_t U8 __attribute__((vector_size(32)));

// Words [begin, end) of the state renewed eight at a time, word k from words k, k + 1
// and k + offset (k + 1 not yet renewed, k + offset renewed or not as the scalar order
// has it: offset is m, or m - n where those words were renewed before).
__attribute__((target_clones("avx2", "default"))) std::size_t twistBlocks(std::uint32_t *x, std::size_t begin,
                                                                        std::size_t end, std::ptrdiff_t offset)
{
    std::size_t k = begin;
    for (; k + 8 <= end; k += 8) {
        U8 a, b, far;
        std::memcpy(&a, x + k, sizeof a);
        std::memcpy(&b, x + k + 1, sizeof b);
        std::memcpy(&far, x + std::ptrdiff_t(k) + offset, sizeof far);
        const U8 y = (a & kUpper) | (b & kLower);
        const U8 r = far ^ (y >> 1) ^ ((U8{} - (y & 1u)) & kMatrix);
        std::memcpy(x + k, &r, sizeof r);
    }
    for (; k < end; ++k)
        x[k] = twisted(x[k], x[k + 1], x[std::ptrdiff_t(k) + offset]);
    return k;
}

}  // namespace

void Mt19937::twist()
{
    // Eight words at a time are renewed from words that the scalar order would have
    // renewed, or not, in the same way: k + 1 is above the block, k + m below the first
    // part's end, k + m - n below the block.
    twistBlocks(state_, 0, kN - kM, std::ptrdiff_t(kM));
    twistBlocks(state_, kN - kM, kN - 1, std::ptrdiff_t(kM) - std::ptrdiff_t(kN));
    state_[kN - 1] = twisted(state_[kN - 1], state_[0], state_[kM - 1]);
    index_ = 0;
}

void LegacyRandom::seed(std::uint32_t s)
{
    mt_.seed(s);
    hasGauss_ = false;
    gauss_ = 0.0;
}

double LegacyRandom::random_sample()
{
    const std::uint32_t a = next_uint32() >> 5, b = next_uint32() >> 6;
    return (double(a) * 67108864.0 + double(b)) / 9007199254740992.0;
}

std::vector<double> LegacyRandom::random_sample(size_t n)
{
    std::vector<double> v(n);
    for (double &x : v)
        x = random_sample();
    return v;
}

double LegacyRandom::gauss()
{
    if (hasGauss_) {
        hasGauss_ = false;
        return gauss_;
    }
    double x1, x2, r2;
    do {
        x1 = 2.0 * random_sample() - 1.0;
        x2 = 2.0 * random_sample() - 1.0;
        r2 = x1 * x1 + x2 * x2;
    } while (r2 >= 1.0 || r2 == 0.0);
    const double f = std::sqrt(-2.0 * std::log(r2) / r2);
    gauss_ = f * x1;
    hasGauss_ = true;
    return f * x2;
}

std::vector<double> LegacyRandom::standard_normal(size_t n)
{
    std::vector<double> v(n);
    for (double &x : v)
        x = gauss();
    return v;
}

std::uint64_t LegacyRandom::random_interval(std::uint64_t max)
{
    if (max == 0)
        return 0;
    std::uint64_t mask = max;
    for (int s = 1; s <= 32; s *= 2)
        mask |= mask >> s;
    std::uint64_t value;
    if (max <= 0xffffffffULL) {
        while ((value = (next_uint32() & mask)) > max) {
        }
    } else {
        do {
            const std::uint64_t hi = next_uint32();
            value = ((hi << 32) | next_uint32()) & mask;
        } while (value > max);
    }
    return value;
}

std::vector<std::int64_t> LegacyRandom::permutation(std::int64_t n)
{
    std::vector<std::int64_t> ix(size_t(std::max<std::int64_t>(n, 0)));
    std::iota(ix.begin(), ix.end(), 0);
    for (std::int64_t i = n - 1; i >= 1; --i)
        std::swap(ix[size_t(i)], ix[size_t(random_interval(std::uint64_t(i)))]);
    return ix;
}

LegacyRandom &legacyRandom()
{
    static LegacyRandom r;
    return r;
}

} // namespace velmora
