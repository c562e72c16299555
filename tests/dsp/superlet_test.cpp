// The superlet transform: a sine answers with its amplitude at its own frequency and
// little elsewhere, the orders rise with frequency in the adaptive form, and bad values
// are refused.
#include "core/errors.h"
#include "dsp/superlet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velmora::dsp {
namespace {

TEST(Superlet, ASineAnswersWithItsAmplitudeAtItsFrequency)
{
    const double fs = 1000, f0 = 50;
    std::vector<double> x(4000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 3.0 * std::sin(2 * 3.14159265358979323846 * f0 * double(i) / fs);
    const std::vector<double> freqs{25, 50, 100};
    for (const bool adaptive : {true, false}) {
        const std::vector<double> map = superlet(x, fs, freqs, SuperletOrders{1, 3, 3, adaptive});
        ASSERT_EQ(map.size(), freqs.size() * x.size());
        // Away from the ends, the row of 50 Hz holds the amplitude; the others far less.
        const size_t mid = x.size() / 2;
        EXPECT_NEAR(map[1 * x.size() + mid], 3.0, 0.03) << adaptive;
        EXPECT_LT(map[0 * x.size() + mid], 0.3) << adaptive;
        EXPECT_LT(map[2 * x.size() + mid], 0.3) << adaptive;
    }
}

TEST(Superlet, OrdersAndRefusals)
{
    const SuperletOrders adaptive{2, 10, 3, true};
    EXPECT_EQ(superletOrder(0, 5, adaptive), 2);
    EXPECT_EQ(superletOrder(2, 5, adaptive), 6);
    EXPECT_EQ(superletOrder(4, 5, adaptive), 10);
    EXPECT_EQ(superletOrder(3, 5, SuperletOrders{2, 10, 3, false}), 10);
    const std::vector<double> x(100, 1.0), f{10.0};
    EXPECT_THROW(superlet({}, 100, f, adaptive), ValueError);
    EXPECT_THROW(superlet(x, 0, f, adaptive), ValueError);
    EXPECT_THROW(superlet(x, 100, std::vector<double>{0.0}, adaptive), ValueError);
    EXPECT_THROW(superlet(x, 100, f, SuperletOrders{0, 3, 3, true}), ValueError);
}

} // namespace
} // namespace velmora::dsp
