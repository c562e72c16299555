// The finite extremes of an array against a comparison of every value in turn.
#include "core/extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

template <class T> size_t plainExtremes(const std::vector<T> &v, double &lo, double &hi)
{
    size_t other = 0;
    for (T x : v)
        if (std::isfinite(x)) {
            lo = std::min(lo, double(x));
            hi = std::max(hi, double(x));
        } else {
            ++other;
        }
    return other;
}

TEST(FiniteExtremes, EqualTheExtremesOfEveryValueInTurn)
{
    const double nan = std::nan("");
    // Every length up to a few blocks of eight, the extremes, NaN and the infinities at
    // one position or two, the starting values kept where nothing goes past them, in
    // doubles and in floats; the values not finite counted.
    for (size_t n = 0; n <= 19; ++n)
        for (size_t at = 0; at < std::max<size_t>(n, 1); ++at)
            for (double odd : {nan, kInf, -kInf, -7.5, 1e300, -1e-300}) {
                std::vector<double> v(n);
                for (size_t i = 0; i < n; ++i) v[i] = std::sin(double(i) * 1.7) * 3;
                if (at < n) v[at] = odd;
                if (n > 9) v[n - 1 - at % 3] = -odd;
                const std::vector<float> f(v.begin(), v.end());
                for (const auto &[lo0, hi0] : {std::pair{kInf, -kInf}, std::pair{-1.0, 1.0}, std::pair{-100.0, 100.0}}) {
                    double lo = lo0, hi = hi0, wantLo = lo0, wantHi = hi0;
                    EXPECT_EQ(velmora::finiteExtremes(v.data(), v.size(), lo, hi), plainExtremes(v, wantLo, wantHi));
                    EXPECT_EQ(lo, wantLo) << n << " " << at << " " << odd;
                    EXPECT_EQ(hi, wantHi) << n << " " << at << " " << odd;
                    lo = wantLo = lo0;
                    hi = wantHi = hi0;
                    EXPECT_EQ(velmora::finiteExtremes(f.data(), f.size(), lo, hi), plainExtremes(f, wantLo, wantHi));
                    EXPECT_EQ(lo, wantLo) << "floats " << n << " " << at << " " << odd;
                    EXPECT_EQ(hi, wantHi) << "floats " << n << " " << at << " " << odd;
                }
            }
    // Nothing finite: lo and hi stay.
    const std::vector<double> none{nan, kInf, -kInf, nan, nan, kInf, -kInf, nan, nan};
    double lo = kInf, hi = -kInf;
    EXPECT_EQ(velmora::finiteExtremes(none.data(), none.size(), lo, hi), none.size());
    EXPECT_EQ(lo, kInf);
    EXPECT_EQ(hi, -kInf);
    const std::vector<float> noneFloats(none.begin(), none.end());
    EXPECT_EQ(velmora::finiteExtremes(noneFloats.data(), noneFloats.size(), lo, hi), none.size());
    EXPECT_EQ(lo, kInf);
    EXPECT_EQ(hi, -kInf);
}

} // namespace
