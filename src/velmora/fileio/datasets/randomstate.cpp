#include "velmora/fileio/datasets/randomstate.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace velmora {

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
