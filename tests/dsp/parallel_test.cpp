#include "dsp/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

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

} // namespace
} // namespace velmora::dsp
