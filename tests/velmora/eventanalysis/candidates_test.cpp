/*
 * Checks the stages that reduce a current trace to event candidates: local extremes, then the
 * extremes next to a large jump, then runs of extremes on one side of a threshold. Short
 * hand-worked traces pin the edge cases of each stage. Long pseudo-random traces compare the first
 * two stages with the plain rules written out as loops, feeding the extremes found by one into the
 * other. The grouping stage and the mean, deviation and peak helpers get small inputs of their
 * own.
 */
#include "velmora/widget/daravevevidazod/candidates.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace velmora::stepreply;

namespace {
// Times run 0, 10, 20, so a result that returned positions instead of times would fail. The values
// are moved only after the loop, which still needs their count.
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
    // Ties count as extremes, so all three samples of the plateau 1, 1, 1 are kept. The first and
    // last samples never are, having one neighbour. Comparisons with NaN are false, which rules
    // out the NaN and both samples beside it: of 0, 3, NaN, 3, 0, 1 only position 4 stays.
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
    // Times and samples of different lengths are refused, not cut to the shorter.
    EXPECT_THROW(find_extreme(t, std::vector<double>{0, 1}), velmora::ValueError);
    std::vector<double> saw(5'000'003);
    for (std::size_t i = 0; i < saw.size(); ++i)
        saw[i] = double(i % 3);
    const Extremes s = find_extreme(saw);
    ASSERT_EQ(s.size(), 3'333'334u);   // every maximum (2) and minimum (0) but the ends
    for (std::size_t k = 1; k < s.size(); k += 99'991)
        EXPECT_LT(s.time[k - 1], s.time[k]);
}

TEST(FindExtreme, LongTracesKeepEveryPositionTheRuleKeeps)
{
    // The long-trace kernels test 64 positions per word, two at a time, and write
    // runs of many kept positions without branches: on traces whose lengths end inside
    // a word and a chunk, with ties (plateaus), NaN, infinities and quiet stretches where
    // few positions are kept, they keep exactly what the plain rule keeps.
    const double nan = std::nan(""), inf = INFINITY;
    for (std::size_t n : {std::size_t(67), std::size_t(65601), std::size_t(131075), std::size_t(600001)}) {
        SCOPED_TRACE(n);
        std::vector<double> x(n);
        std::uint64_t state = 12345;
        for (std::size_t i = 0; i < n; ++i) {
            // Unsigned overflow wraps, so the fixed seed gives the same trace on every run.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const double u = double(state >> 11) / 9007199254740992.0;
            const bool quiet = (i / 5000) % 3 == 2;   // a rising stretch: no extremes
            // Rounding gives few distinct levels, 2 to 6 and 20 to 22, so ties are frequent and
            // jumps between the two bands are at least 14.
            x[i] = quiet ? double(i) : std::round(u * 6.0) + (u < 0.3 ? 20.0 : 0.0);
            if (state % 997 == 0)
                x[i] = nan;
            else if (state % 1999 == 0)
                x[i] = (state & 1) ? inf : -inf;
        }
        std::vector<qint64> wantPos;
        for (std::size_t i = 1; i + 1 < n; ++i)
            if ((x[i - 1] <= x[i] && x[i] >= x[i + 1]) || (x[i - 1] >= x[i] && x[i] <= x[i + 1]))
                wantPos.push_back(qint64(i));
        const Extremes e = find_extreme(x);
        EXPECT_EQ(e.time, wantPos);
        const ExtremeBuffer b = findExtremeBuffer(x);
        // The four-iterator form also fails when the lengths differ.
        EXPECT_TRUE(std::equal(b.times().begin(), b.times().end(), wantPos.begin(), wantPos.end()));
        ASSERT_EQ(e.current.size(), wantPos.size());
        // A NaN never passes the rule, so no kept value is NaN and plain equality is enough.
        bool sameValues = true;
        for (std::size_t k = 0; k < wantPos.size(); ++k)
            sameValues = sameValues && e.current[k] == x[std::size_t(wantPos[k])] &&
                         b.currents()[k] == e.current[k];
        EXPECT_TRUE(sameValues);
        std::vector<qint64> t(n);
        for (std::size_t i = 0; i < n; ++i)
            t[i] = qint64(3 * i + 7);
        std::vector<qint64> wantTimes;
        for (qint64 p : wantPos)
            wantTimes.push_back(3 * p + 7);
        EXPECT_EQ(find_extreme(t, x).time, wantTimes);

        for (double f : {0.0, 2.0, 15.0}) {
            SCOPED_TRACE(f);
            const std::vector<double> &c = e.current;
            std::vector<qint64> want;
            // The first and last extremes are never kept. Two equal infinities side by side differ
            // by NaN, which fails even a limit of 0.
            for (std::size_t k = 1; k + 1 < c.size(); ++k)
                if (std::abs(c[k] - c[k - 1]) >= f || std::abs(c[k] - c[k + 1]) >= f)
                    want.push_back(e.time[k]);
            EXPECT_EQ(find_suspectSignallabel(e, f).time, want);
        }
    }
}

TEST(FindSuspectSignallabel, KeepsBothEndsOfLargeJumps)
{
    EXPECT_EQ(find_suspectSignallabel(extremes({0, 10, 0, 10}), 10).time, (std::vector<qint64>{10, 20}));
    EXPECT_TRUE(find_suspectSignallabel(extremes({0, 10, 0, 10}), 10.5).time.empty());
    EXPECT_TRUE(find_suspectSignallabel(extremes({0, 10}), 0).time.empty());
    EXPECT_EQ(find_suspectSignallabel(extremes({1, 1, 1, 1, 1}), 0).size(), 3u);
    // The jumps 101 to 60 and 61 to 100 are 41 and 39, so both sides of each stay; the outer 100
    // and 99 are ends.
    const Extremes r = find_suspectSignallabel(extremes({100, 101, 60, 61, 100, 99}), 20);
    EXPECT_EQ(r.time, (std::vector<qint64>{10, 20, 30, 40}));
    EXPECT_EQ(r.current, (std::vector<double>{101, 60, 61, 100}));
}

TEST(FindSignalGroup, RunsOnTheEventSide)
{
    // Unlike the jump filter, grouping keeps the first and last extremes: 7 at time 40 forms a
    // group alone.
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
    // A root mean square would give 3 here; the mean gives 0.
    EXPECT_EQ(rms(std::vector<double>{3, -3}), 0.0);
    EXPECT_DOUBLE_EQ(rms(std::vector<double>{1, 2, 6}), 3.0);
    EXPECT_TRUE(std::isnan(rms(std::vector<double>{})));
    // The squared deviations 1 and 1 are divided by the count 2, not by 1, which would give about
    // 1.41.
    EXPECT_DOUBLE_EQ(pstd(std::vector<double>{1, 3}), 1.0);
    EXPECT_TRUE(find_peaks(std::vector<double>{0, 1, 1, 2}).empty());
    // The result holds values, not positions, and includes the 1 on the rising side as well as the
    // maximum 5.
    EXPECT_EQ(find_peaks(std::vector<double>{0, 0, 1, 5, 2, 1}), (std::vector<double>{1, 5}));
}
