#include "velmora/widget/daravevevidazod/candidates.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora::stepreply;

namespace {
Extremes extremes(std::vector<double> current)
{
    Extremes e;
    for (std::size_t i = 0; i < current.size(); ++i)
        e.time.push_back(qint64(10 * i));
    e.current = std::move(current);
    return e;
}
} // namespace

TEST(FindExtreme, NonStrictComparisonsAndEnds)
{
    struct Case {
        std::vector<double> trace;
        std::vector<qint64> positions;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{}, {}},
        {{1, 2}, {}},
        {{0, 1, 2, 1, 0}, {2}},
        {{0, 1, 1, 1, 0}, {1, 2, 3}},
        {{0, 1, 2, 3, 4}, {}},
        {{0, 3, nan, 3, 0, 1}, {4}},
    };
    for (const Case &c : cases) {
        const Extremes e = find_extreme(c.trace);
        EXPECT_EQ(e.time, c.positions);
        ASSERT_EQ(e.current.size(), c.positions.size());
        for (std::size_t k = 0; k < c.positions.size(); ++k)
            EXPECT_EQ(e.current[k], c.trace[std::size_t(c.positions[k])]);
    }
    // Explicit time axis, and a long trace split over the worker threads in order.
    const std::vector<qint64> t = {5, 6, 7, 8, 9};
    EXPECT_EQ(find_extreme(t, std::vector<double>{0, 1, 2, 1, 0}).time, std::vector<qint64>{7});
    EXPECT_THROW(find_extreme(t, std::vector<double>{0, 1}), velmora::ValueError);
    std::vector<double> saw(5'000'003);
    for (std::size_t i = 0; i < saw.size(); ++i)
        saw[i] = double(i % 3);
    const Extremes s = find_extreme(saw);
    ASSERT_EQ(s.size(), 3'333'334u);   // every maximum (2) and minimum (0) but the ends
    for (std::size_t k = 1; k < s.size(); k += 99'991)
        EXPECT_LT(s.time[k - 1], s.time[k]);
}

TEST(FindSuspectSignallabel, KeepsBothEndsOfLargeJumps)
{
    EXPECT_EQ(find_suspectSignallabel(extremes({0, 10, 0, 10}), 10).time, (std::vector<qint64>{10, 20}));
    EXPECT_TRUE(find_suspectSignallabel(extremes({0, 10, 0, 10}), 10.5).time.empty());
    EXPECT_TRUE(find_suspectSignallabel(extremes({0, 10}), 0).time.empty());
    EXPECT_EQ(find_suspectSignallabel(extremes({1, 1, 1, 1, 1}), 0).size(), 3u);
    const Extremes r = find_suspectSignallabel(extremes({100, 101, 60, 61, 100, 99}), 20);
    EXPECT_EQ(r.time, (std::vector<qint64>{10, 20, 30, 40}));
    EXPECT_EQ(r.current, (std::vector<double>{101, 60, 61, 100}));
}

TEST(FindSignalGroup, RunsOnTheEventSide)
{
    const Extremes r = extremes({1, 5, 6, 1, 7});
    const auto up = findsignalGroup(r, 4, true);
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0], (Group{{10, 5}, {20, 6}}));
    EXPECT_EQ(up[1], (Group{{40, 7}}));
    const auto down = findsignalGroup(r, 4, false);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0], (Group{{0, 1}}));
    EXPECT_EQ(down[1], (Group{{30, 1}}));
    // A current equal to the threshold is on the event side only for falling events.
    EXPECT_TRUE(findsignalGroup(extremes({4}), 4, true).empty());
    EXPECT_EQ(findsignalGroup(extremes({4}), 4, false).size(), 1u);
    EXPECT_TRUE(findsignalGroup(Extremes{}, 4, false).empty());
}

TEST(LevelEstimates, RmsIsTheMean)
{
    EXPECT_EQ(rms(std::vector<double>{3, -3}), 0.0);
    EXPECT_DOUBLE_EQ(rms(std::vector<double>{1, 2, 6}), 3.0);
    EXPECT_TRUE(std::isnan(rms(std::vector<double>{})));
    EXPECT_DOUBLE_EQ(pstd(std::vector<double>{1, 3}), 1.0);
    EXPECT_TRUE(find_peaks(std::vector<double>{0, 1, 1, 2}).empty());
    EXPECT_EQ(find_peaks(std::vector<double>{0, 0, 1, 5, 2, 1}), (std::vector<double>{1, 5}));
}
