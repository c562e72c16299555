#pragma once
// NumPy's default random generator (numpy.random.default_rng): a SeedSequence of the
// seed feeding PCG64 (XSL-RR output of a 128-bit LCG), with Generator.integers for
// the whole numbers below a bound (Lemire's rejection on 32-bit draws for bounds up
// to 2^32, on 64-bit draws above). The same seed gives the same numbers as NumPy, so
// seaborn's bootstraps with a seed can be repeated here exactly.
#include <cstdint>
#include <vector>

namespace velmora::plot::stats {

class Pcg64 {
public:
    // default_rng(seed) for a seed of 0 or more.
    explicit Pcg64(std::uint64_t seed);

    std::uint64_t next64();
    std::uint32_t next32();
    // Generator.integers(0, n, size, dtype=intp): size draws in [0, n); n >= 1.
    std::vector<std::int64_t> integers(std::int64_t n, std::size_t size);
    // One draw in [0, n).
    std::int64_t integer(std::int64_t n);

private:
    unsigned __int128 state_ = 0, inc_ = 0;
    bool hasUint32_ = false;
    std::uint32_t uinteger_ = 0;
};

// SeedSequence(seed).generate_state(words, uint32).
std::vector<std::uint32_t> seedSequenceState(std::uint64_t seed, std::size_t words);

} // namespace velmora::plot::stats
