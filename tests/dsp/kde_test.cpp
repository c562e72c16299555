/*
 * Compares Gaussian kernel density estimates with stored SciPy results for the default, silverman
 * and fixed bandwidths, with weights and in two dimensions, then checks that the constructor
 * throws ValueError for data it cannot use.
 */
#include "dsp/kde.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

namespace velmora::dsp {
namespace {

using test::allClose;

TEST(GaussianKde, MatchesScipyInOneAndTwoDimensions)
{
    const std::vector<double> d1(ref::kSignal.begin(), ref::kSignal.begin() + 40);
    EXPECT_TRUE(allClose(GaussianKde(d1, 1).evaluate(ref::kKde1dGrid), ref::kKde1dScott, 1e-12));
    EXPECT_TRUE(allClose(GaussianKde(d1, 1, "silverman").evaluate(ref::kKde1dGrid), ref::kKde1dSilverman, 1e-12));
    EXPECT_TRUE(allClose(GaussianKde(d1, 1, 0.4, ref::kKdeWeights).evaluate(ref::kKde1dGrid), ref::kKde1dWeighted, 1e-12));
    const GaussianKde k2(ref::kKde2dData, 2);
    EXPECT_TRUE(allClose(k2.covariance(), ref::kKde2dCov, 1e-12));
    EXPECT_TRUE(allClose(k2.evaluate(ref::kKde2dPoints), ref::kKde2dScott, 1e-12));
}

TEST(GaussianKde, RefusesDegenerateData)
{
    // A single point has no sample variance, since the divisor n - 1 is 0.
    EXPECT_THROW(GaussianKde(std::vector<double>{1.0}, 1), ValueError);
    EXPECT_THROW(GaussianKde(std::vector<double>{1.0, 1.0, 1.0}, 1), ValueError);   // no spread
    // Three numbers cannot be split into points of two coordinates.
    EXPECT_THROW(GaussianKde(std::vector<double>{1.0, 2.0, 3.0}, 2), ValueError);
    EXPECT_THROW(GaussianKde(ref::kSignal, 1, "wide"), ValueError);
    // The number of weights must match the number of points.
    EXPECT_THROW(GaussianKde(ref::kSignal, 1, "scott", std::vector<double>{1.0}), ValueError);
}

} // namespace
} // namespace velmora::dsp
