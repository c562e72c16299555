// The shares of a parallel loop: each index once, whatever threads take them; the
// caller's exception after every begun share; helpers that start after the call has
// returned do nothing.
#include "fit/shares.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using velmora::fit::runShares;

TEST(Shares, EveryIndexRunsOnceWithAnyNumberOfHelpers)
{
    for (const int helpers : {0, 1, 3, 7}) {
        for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(997)}) {
            SCOPED_TRACE(std::to_string(helpers) + " helpers, " + std::to_string(count) + " shares");
            std::vector<std::atomic<int>> runs(count);
            runShares(count, [&](std::size_t i) {
                if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
                runs[i].fetch_add(1);
            }, helpers);
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i;
        }
    }
}

TEST(Shares, FailureComesBackAfterTheOtherShares)
{
    std::atomic<int> ran{0};
    EXPECT_THROW(runShares(64, [&](std::size_t i) {
        ran.fetch_add(1);
        if (i == 10) throw std::runtime_error("share 10");
    }, 7), std::runtime_error);
    EXPECT_EQ(ran.load(), 64);
    // Without helpers, on the caller alone, the same.
    ran = 0;
    EXPECT_THROW(runShares(8, [&](std::size_t i) {
        ran.fetch_add(1);
        if (i == 0) throw std::runtime_error("share 0");
    }, 0), std::runtime_error);
    EXPECT_EQ(ran.load(), 8);
}

// Many short calls in a row: helpers of earlier calls that start late find their call
// over and must not run the (gone) function of a later or an earlier one.
TEST(Shares, LateHelpersTouchNothing)
{
    for (int call = 0; call < 2000; ++call) {
        std::vector<int> runs(3, 0);
        runShares(3, [&](std::size_t i) { ++runs[i]; }, 7);
        ASSERT_EQ(runs, std::vector<int>(3, 1)) << call;
    }
}
