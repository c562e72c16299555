#include "dsp/lowess.h"

#include "core/errors.h"
#include "compare.h"
#include "reference_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::dsp {
namespace {

using test::allClose;

TEST(Lowess, MatchesStatsmodels)
{
    EXPECT_TRUE(allClose(lowess(ref::kLowessY, ref::kLowessX, 0.3), ref::kLowess03));
    EXPECT_TRUE(allClose(lowess(ref::kLowessY, ref::kLowessX, 2.0 / 3.0, 0), ref::kLowess066it0));
    EXPECT_TRUE(allClose(lowess(ref::kLowessY, ref::kLowessX, 0.2, 2, 0.4), ref::kLowess02delta));
}

TEST(Lowess, UnsortedInputAnswersInInputOrder)
{
    std::vector<double> x, y;
    for (double p : ref::kLowessPerm) {
        x.push_back(ref::kLowessX[std::size_t(p)]);
        y.push_back(ref::kLowessY[std::size_t(p)]);
    }
    EXPECT_TRUE(allClose(lowess(y, x, 0.25), ref::kLowessPermFit));
    const LowessResult s = lowess_sorted(y, x, 0.25);
    EXPECT_TRUE(std::is_sorted(s.x.begin(), s.x.end()));
}

TEST(Lowess, DegenerateInputs)
{
    // A straight line is reproduced; a window without spread falls back to the data,
    // and tied x share the first one's fit (statsmodels answers 1, 1, 1 here).
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(i);
        y.push_back(2.0 * i + 1.0);
    }
    EXPECT_TRUE(allClose(lowess(y, x, 0.5), y, 1e-12));
    EXPECT_TRUE(allClose(lowess(std::vector<double>{1, 2, 3}, std::vector<double>{1, 1, 1}),
                         std::vector<double>{1, 1, 1}));
    // NaN pairs are left out and answered with NaN.
    std::vector<double> yn = y;
    yn[3] = std::nan("");
    const std::vector<double> r = lowess(yn, x, 0.6);
    EXPECT_TRUE(std::isnan(r[3]));
    EXPECT_NEAR(r[5], 11.0, 1e-9);
    EXPECT_THROW(lowess(y, std::vector<double>{1.0}), ValueError);
    EXPECT_THROW(lowess(y, x, 0.0), ValueError);
    EXPECT_TRUE(lowess(std::vector<double>{}, std::vector<double>{}).empty());
}

// A pair that is not finite is left out of every fit and answered with NaN, as
// statsmodels drops it: an infinite sample spread into most of the fitted trace.
TEST(Lowess, PairsThatAreNotFiniteAreLeftOutAsStatsmodelsDropsThem)
{
    std::vector<double> x(20), y(20);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i) / 100.0;
        y[i] = std::sin(x[i] * 30) + x[i];
    }
    const double nan = std::nan("");
    // statsmodels' lowess(y, x, frac=0.5, return_sorted=False) with y[7] left out.
    const std::vector<double> without7{
        0.1238544480471035,   0.32058760256366337,   0.509027200596831,   0.6888764475262017, 0.8543949169645846,
        0.8924155000761509,   0.8559313522537196,    nan,                 0.6306321297716673, 0.4498493273733679,
        0.22574351582842242,  -0.022819510955243785, -0.27838376524279557, -0.4893040195997309, -0.6442918336830685,
        -0.7273850191650745,  -0.6934718733161926,   -0.6456971932768691, -0.589997369886151, -0.523412131183637};
    // ... and with x[12] left out.
    const std::vector<double> without12{
        0.10783102195994679, 0.31350807350407417,   0.5102131748777095,   0.6995731646552527, 0.8773423342476778,
        0.9471133224145305,  0.9359136771770385,    0.8458418697381832,   0.6564732304708443, 0.46164785625631033,
        0.22684978203744355, -0.013941096815345267, nan,                  -0.43966766506029226, -0.6006023153166301,
        -0.7000085721260328, -0.6796040701898647,   -0.644854647203471,   -0.6011447599970442, -0.5477889008149176};
    struct Case {
        const char *name;
        bool inX;
        std::size_t at;
        double value;
        const std::vector<double> &want;
    };
    const Case cases[] = {
        {"NaN sample", false, 7, nan, without7},
        {"infinite sample", false, 7, INFINITY, without7},
        {"minus infinite sample", false, 7, -INFINITY, without7},
        {"infinite time", true, 12, -INFINITY, without12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> xx = x, yy = y;
        (c.inX ? xx : yy)[c.at] = c.value;
        const std::vector<double> got = lowess(yy, xx, 0.5);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(got[i])) << i;
            else
                EXPECT_NEAR(got[i], c.want[i], 1e-12) << i;
        }
        EXPECT_EQ(lowess_sorted(yy, xx, 0.5).x.size(), 19u);
    }
}

// Cases statsmodels 0.13 answers (values printed by it): x values that tie or nearly
// tie within a neighbourhood, where the weighted variance of x is floored at 1e-12, and
// a median absolute residual of 0, where the points fitted exactly keep weight 1.
TEST(Lowess, TiedNeighbourhoodsAndAZeroMedianResidualAsStatsmodels)
{
    const std::vector<double> y{5, -4, 4, -1, 6, -4};
    struct Case {
        std::vector<double> x;
        int it;
        std::vector<double> expect;
    };
    const std::vector<Case> cases{
        {{0, 1, 1, 2, 2, 2}, 1, {5, 0, 0, 0.21705539661222129, 0.21705539661222129, 0.21705539661222129}},
        {{0, 1, 1, 2, 2, 2 + 1e-6}, 0, {5, 0, 0, 0.8148148149494161, 0.8148148149494161, -0.6296296298988315}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(allClose(lowess(y, c.x, 0.7, c.it), c.expect, 1e-9)) << c.it;

    // A flat trace with one spike: the robust passes take the spike out.
    std::vector<double> x(35), flat(35, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = double(i);
    flat[1] = 2.0;
    EXPECT_TRUE(allClose(lowess(flat, x, 0.2), std::vector<double>(35, 0.0), 1e-12));
    EXPECT_TRUE(allClose(lowess(flat, x, 0.2, 3, 0.5), std::vector<double>(35, 0.0), 1e-12));
}

TEST(Lowess, LongTraceParallelPassAgreesWithDeltaZeroSequentialDefinition)
{
    // delta 0 runs the chunked pass; a tiny positive delta that skips nothing runs
    // the sequential one: both must agree.
    std::vector<double> x(20000), y(20000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = double(i) * 0.01;
        y[i] = std::sin(x[i]) + 0.3 * std::sin(37.0 * x[i]);
    }
    EXPECT_TRUE(allClose(lowess(y, x, 0.01, 1, 0.0), lowess(y, x, 0.01, 1, 1e-9), 1e-12));
}

} // namespace
} // namespace velmora::dsp
