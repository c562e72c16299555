#include "dsp/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace velmora::dsp {
namespace {

TEST(NewArray, GivesZerosOnEitherSideOfItsThresholds)
{
    // Small arrays, arrays just under and over 1 MiB and 4 MiB, and an odd length whose
    // end lies off the 2 MiB grid; memory that held other values before is zeroed again.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(131071), std::size_t(131072),
                          std::size_t(524287), std::size_t(524288), std::size_t(3000001)}) {
        SCOPED_TRACE(n);
        {
            std::vector<double> dirty(n, 7.0);
        }
        const std::vector<double> v = newArray(n);
        ASSERT_EQ(v.size(), n);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](double x) { return x == 0.0; }));
    }
}

TEST(PreparedArray, HoldsWhatIsWrittenOnEitherSideOfItsThresholds)
{
    // Under 64 KiB from malloc, above it with its pages made ready, from 1 MiB on on a
    // 2 MiB boundary.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(8191), std::size_t(8192), std::size_t(131071),
                          std::size_t(131072), std::size_t(524288), std::size_t(3000001)}) {
        SCOPED_TRACE(n);
        PreparedArray<std::int64_t> a = preparedArray<std::int64_t>(n);
        ASSERT_NE(a.get(), nullptr);
        for (std::size_t i = 0; i < n; ++i)
            a[i] = std::int64_t(i) * 3;
        bool same = true;
        for (std::size_t i = 0; i < n; ++i)
            same = same && a[i] == std::int64_t(i) * 3;
        EXPECT_TRUE(same);
        if (n * sizeof(std::int64_t) >= (std::size_t(1) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.get()) % (std::uintptr_t(2) << 20), 0u);
        }
    }
}

} // namespace
} // namespace velmora::dsp
