#pragma once
// The process-wide random generator of the sample data: a Mersenne Twister (MT19937,
// the standard library's engine's numbers) seeded with one integer, with NumPy's legacy methods
// on top of it, so a given seed gives the value streams NumPy's numpy.random gives:
// uniform doubles of 53 bits from two draws, standard normal values by the polar
// method (the second value of a pair kept for the next call), permutations by
// Fisher-Yates with masked rejection.
//
// One instance, legacyRandom(), is shared by every sample function of the process, as
// NumPy's module-level generator is; the order of the calls fixes the values. Not
// locked: use it from one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// MT19937 as the standard library's std::mt19937 gives it (the same seeding, the same
// numbers), its state renewed eight words at a time in vector registers, the draw
// inlined where it is taken.
class Mt19937 {
public:
    explicit Mt19937(std::uint32_t s = 5489u) { seed(s); }
    void seed(std::uint32_t s);
    std::uint32_t operator()()
    {
        if (index_ >= kN)
            twist();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    static constexpr std::size_t kN = 624;
    void twist();
    std::uint32_t state_[kN];
    std::size_t index_ = kN;
};

class LegacyRandom {
public:
    explicit LegacyRandom(std::uint32_t seed = 5489u) { this->seed(seed); }
    // Also drops a kept normal value.
    void seed(std::uint32_t s);

    std::uint32_t next_uint32() { return mt_(); }
    // Uniform in [0, 1).
    double random_sample();
    std::vector<double> random_sample(size_t n);
    // Standard normal values.
    double gauss();
    std::vector<double> standard_normal(size_t n);
    // low + (high - low) * uniform.
    double uniform(double low, double high) { return low + (high - low) * random_sample(); }
    // A uniform whole number in [0, max].
    std::uint64_t random_interval(std::uint64_t max);
    // The positions 0..n-1 in random order (NumPy's shuffle of arange(n)).
    std::vector<std::int64_t> permutation(std::int64_t n);

private:
    Mt19937 mt_;
    bool hasGauss_ = false;
    double gauss_ = 0.0;
};

LegacyRandom &legacyRandom();

} // namespace velmora
