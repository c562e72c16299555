// Min-max and z-score scaling over whole arrays.
#include "velmora/apps/preprocessing/normalization.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

// The formula is (v - min) / (max - min) with the extremes of the whole array, not of a row or
// column. For {1, 2, 3, 5} the range is 4, so 2 becomes 1/4 and 3 becomes 2/4.
TEST(Normalization, MinMaxOverTheWholeArray)
{
    EXPECT_EQ(normlization(std::vector<double>{2, 4, 6}), (std::vector<double>{0, 0.5, 1}));
    // Integers give floating-point results; a 2-D array is scaled as a whole.
    const NdArray m = NdArray::fromVector(std::vector<int32_t>{1, 2, 3, 5}, {2, 2});
    const NdArray r = normlization(m);
    EXPECT_EQ(r.dtype(), DType::Float64);
    EXPECT_EQ(r.shape(), (NdArray::Shape{2, 2}));
    EXPECT_EQ(r.toDoubleVector(), (std::vector<double>{0, 0.25, 0.5, 1}));
    // float32 stays float32.
    EXPECT_EQ(normlization(NdArray::fromVector(std::vector<float>{1, 3})).dtype(), DType::Float32);
}

// The variance divides by n: 2/3 for {1, 2, 3}, so the ends lie at 1 / sqrt(2/3) = 1.2247.
// Dividing by n - 1 would give 1.
TEST(Normalization, ZScoresWithPopulationDeviation)
{
    const std::vector<double> z = standardization(std::vector<double>{1, 2, 3});
    ASSERT_EQ(z.size(), 3u);
    EXPECT_NEAR(z[0], -1.224744871391589, 1e-15);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_NEAR(z[2], 1.224744871391589, 1e-15);
}

// Equal values make the divisor zero, and 0/0 is NaN; a NaN sample spreads to the whole result.
TEST(Normalization, DegenerateInputs)
{
    for (const auto &data : {std::vector<double>{7}, std::vector<double>{3, 3, 3}, std::vector<double>{1, NAN, 2}}) {
        for (double x : normlization(data)) EXPECT_TRUE(std::isnan(x));
        for (double x : standardization(data)) EXPECT_TRUE(std::isnan(x));
    }
    EXPECT_THROW(normlization(std::vector<double>{}), ValueError);
    EXPECT_TRUE(standardization(std::vector<double>{}).empty());
}
