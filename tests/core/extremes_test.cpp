// The finite extremes of an array against a comparison of every value in turn.
#include "core/extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

void plainExtremes(const std::vector<double> &v, double &lo, double &hi)
{
    for (double x : v)
        if (std::isfinite(x)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
}

TEST(FiniteExtremes, EqualTheExtremesOfEveryValueInTurn)
{
    const double nan = std::nan("");
    // Every length up to a few blocks of four, the extremes, NaN and the infinities at
    // every position, and the starting values kept where nothing goes past them.
    for (size_t n = 0; n <= 11; ++n)
        for (size_t at = 0; at < std::max<size_t>(n, 1); ++at)
            for (double odd : {nan, kInf, -kInf, -7.5, 1e300, -1e-300}) {
                std::vector<double> v(n);
                for (size_t i = 0; i < n; ++i) v[i] = std::sin(double(i) * 1.7) * 3;
                if (at < n) v[at] = odd;
                for (const auto &[lo0, hi0] : {std::pair{kInf, -kInf}, std::pair{-1.0, 1.0}, std::pair{-100.0, 100.0}}) {
                    double lo = lo0, hi = hi0, wantLo = lo0, wantHi = hi0;
                    velmora::finiteExtremes(v.data(), v.size(), lo, hi);
                    plainExtremes(v, wantLo, wantHi);
                    EXPECT_EQ(lo, wantLo) << n << " " << at << " " << odd;
                    EXPECT_EQ(hi, wantHi) << n << " " << at << " " << odd;
                }
            }
    // Nothing finite: lo and hi stay.
    const std::vector<double> none{nan, kInf, -kInf, nan, nan, kInf, -kInf, nan, nan};
    double lo = kInf, hi = -kInf;
    velmora::finiteExtremes(none.data(), none.size(), lo, hi);
    EXPECT_EQ(lo, kInf);
    EXPECT_EQ(hi, -kInf);
}

} // namespace
