#include "frame/array.h"
#include "frame/column.h"
#include "frame/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace velmora::frame;

namespace {

using Vec = std::vector<std::int64_t>;
using Arr = Array<std::int64_t>;

// One change, made the same way to a std::vector and to an Array.
struct Step {
    std::string name;
    std::function<void(Vec &)> onVector;
    std::function<void(Arr &)> onArray;
};

template <class F> Step both(std::string name, F f) { return {std::move(name), f, f}; }

std::vector<Step> steps()
{
    return {
        both("resize larger zeroes", [](auto &v) { v.resize(v.size() + 5); }),
        both("resize smaller", [](auto &v) { v.resize(v.size() / 2); }),
        both("resize with a value", [](auto &v) { v.resize(v.size() + 3, 9); }),
        both("push_back past capacity", [](auto &v) { for (int i = 0; i < 40; ++i) v.push_back(i); }),
        both("push_back of its own entry", [](auto &v) {
            // the entry is read by reference while the buffer may be replaced
            for (int i = 0; i < 40; ++i) v.push_back(v[v.size() / 2]);
        }),
        both("assign n values", [](auto &v) { v.assign(7, -3); }),
        both("assign a range", [](auto &v) {
            const Vec src{4, 5, 6};
            v.assign(src.begin(), src.end());
        }),
        both("insert one in the middle", [](auto &v) { v.insert(v.begin() + std::ptrdiff_t(v.size() / 2), 77); }),
        both("insert a range at the front", [](auto &v) {
            const Vec src{1, 2, 3};
            v.insert(v.begin(), src.begin(), src.end());
        }),
        both("erase a range", [](auto &v) { v.erase(v.begin() + 1, v.begin() + 3); }),
        both("erase one", [](auto &v) { v.erase(v.begin()); }),
        both("pop_back", [](auto &v) { v.pop_back(); }),
        both("reserve then push", [](auto &v) {
            v.reserve(1000);
            v.push_back(8);
        }),
        both("write through []", [](auto &v) {
            for (size_t i = 0; i < v.size(); ++i) v[i] = std::int64_t(i * i);
        }),
        both("clear then push", [](auto &v) {
            v.clear();
            v.push_back(1);
        }),
    };
}

} // namespace

TEST(FrameArray, ChangesMatchStdVectorWhetherOwnedOrAdopted)
{
    const Vec start{10, 20, 30, 40, 50, 60};
    for (const bool adopted : {false, true}) {
        SCOPED_TRACE(adopted ? "adopted vector" : "own buffer");
        Vec v = start;
        Arr a = adopted ? Arr(Vec(start)) : Arr(start.begin(), start.end());
        for (const Step &s : steps()) {
            SCOPED_TRACE(s.name);
            s.onVector(v);
            s.onArray(a);
            ASSERT_EQ(a.size(), v.size());
            ASSERT_EQ(a.empty(), v.empty());
            EXPECT_TRUE(a == v);
            if (!v.empty()) {
                EXPECT_EQ(a.front(), v.front());
                EXPECT_EQ(a.back(), v.back());
            }
            EXPECT_EQ(Vec(a.begin(), a.end()), v);
        }
    }
}

TEST(FrameArray, MadeLikeStdVector)
{
    EXPECT_TRUE(Arr(4) == Vec(4));
    EXPECT_TRUE(Arr(3, 7) == Vec(3, 7));
    EXPECT_TRUE((Arr{1, 2, 3}) == (Vec{1, 2, 3}));
    EXPECT_TRUE(Arr().empty());
    EXPECT_EQ(Arr().data(), nullptr);
    // equal as std::vector is: a NaN is unequal to itself, order is lexicographic
    EXPECT_FALSE((Array<double>{1.0, NAN}) == (std::vector<double>{1.0, NAN}));
    EXPECT_TRUE((Array<double>{1.0, 2.0}) == (Array<double>{1.0, 2.0}));
    EXPECT_TRUE((Arr{1, 2}) < (Arr{1, 3}));
    EXPECT_TRUE((Arr{1, 2}) < (Arr{1, 2, 0}));
    EXPECT_TRUE((Arr{1, 2}) != (Vec{1}));
    EXPECT_THROW((void)Arr(2).at(2), std::out_of_range);
}

TEST(FrameArray, AdoptsAGivenUpVectorAndGivesItBack)
{
    for (const size_t n : {size_t(3), size_t(1) << 21}) {
        SCOPED_TRACE(n);
        Vec v(n, 5);
        const std::int64_t *buffer = v.data();
        Arr a(std::move(v));
        EXPECT_EQ(a.data(), buffer);
        EXPECT_EQ(a.size(), n);

        // a copy has a buffer of its own; writes to either do not reach the other
        Arr copy = a;
        EXPECT_NE(copy.data(), buffer);
        copy[0] = -1;
        EXPECT_EQ(a[0], 5);
        EXPECT_EQ(copy.toVector()[0], -1);
        EXPECT_EQ(a.toVector(), Vec(n, 5));   // a copy out leaves the array as it is
        EXPECT_EQ(a.data(), buffer);

        // moved along and then out, it is still the same buffer
        Arr moved = std::move(a);
        EXPECT_EQ(moved.data(), buffer);
        Vec back = std::move(moved).toVector();
        EXPECT_EQ(back.data(), buffer);
        EXPECT_EQ(back, Vec(n, 5));

        Arr assigned;
        assigned = std::move(back);
        EXPECT_EQ(assigned.data(), buffer);
    }
}

TEST(FrameArray, UnwrittenEntriesAreWhatTheWritingThreadsPutThere)
{
    // Long enough for several threads and for whole huge pages, copied on several
    // threads in short ranges (an odd length for a short last range), short, and empty.
    for (const size_t n : {size_t(0), size_t(100), size_t(100003), size_t(3) << 20}) {
        SCOPED_TRACE(n);
        Arr u = Arr::unwritten(n);
        ASSERT_EQ(u.size(), n);
        if (n * sizeof(std::int64_t) >= (size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(u.data()) % (std::uintptr_t(2) << 20), 0u);
        }
        auto filled = detail::filledVector<std::int64_t>(n, [](std::int64_t *d, size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) d[i] = std::int64_t(3 * i + 1);
        });
        static_assert(std::is_same_v<decltype(filled), Arr>);
        Vec want(n);
        for (size_t i = 0; i < n; ++i) want[i] = std::int64_t(3 * i + 1);
        EXPECT_TRUE(filled == want);

        // a column copied from a vector the caller keeps, and a copy of that column
        Vec kept(want);
        const ColumnPtr c = Column::int64(Column::copyOf(kept));
        EXPECT_TRUE(c->i64() == want);
        kept.assign(n, 0);
        const ColumnPtr d = c->copy();
        if (n > 0) {
            EXPECT_NE(d->i64().data(), c->i64().data());
        }
        EXPECT_TRUE(d->i64() == want);
    }
}

TEST(FrameArray, LargeBlocksLetGoAreKeptAndUsedAgain)
{
    detail::releaseKeptArrays();
    constexpr size_t mib = size_t(1) << 20;
    const void *first = nullptr;
    {
        Arr a = Arr::unwritten(6 * mib / sizeof(std::int64_t));
        first = a.data();
        std::fill(a.begin(), a.end(), 7);
    }
    EXPECT_EQ(detail::keptArrayBytes(), 6 * mib);
    {
        // A little smaller, so the same 2 MiB pages: the kept block, written by its new owner.
        Arr b = Arr::unwritten(5 * mib / sizeof(std::int64_t));
        EXPECT_EQ(b.data(), first);
        EXPECT_EQ(detail::keptArrayBytes(), 0u);
        std::iota(b.begin(), b.end(), std::int64_t(0));
        EXPECT_EQ(b.back(), std::int64_t(b.size()) - 1);
    }
    {
        // A larger kept block serves a smaller array and gives its tail back.
        Arr big = Arr::unwritten(20 * mib / sizeof(std::int64_t));
        first = big.data();
    }
    EXPECT_EQ(detail::keptArrayBytes(), 20 * mib + 6 * mib);
    {
        Arr c(8 * mib / sizeof(std::int64_t));   // sized arrays are still zeros
        EXPECT_EQ(c.data(), first);
        EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](std::int64_t x) { return x == 0; }));
        EXPECT_EQ(detail::keptArrayBytes(), 6 * mib);
    }
    detail::releaseKeptArrays();
    EXPECT_EQ(detail::keptArrayBytes(), 0u);
}

TEST(FrameArray, MiddleSizedBlocksLetGoAreKeptUpToALimit)
{
    detail::releaseKeptArrays();
    constexpr size_t kib = size_t(1) << 10, mib = size_t(1) << 20;
    {
        Arr small = Arr::unwritten(64 * kib / sizeof(std::int64_t));   // from the heap
    }
    EXPECT_EQ(detail::keptArrayBytes(), 0u);
    const void *first = nullptr;
    {
        Arr a = Arr::unwritten(mib / sizeof(std::int64_t));
        first = a.data();
        std::fill(a.begin(), a.end(), 5);
    }
    EXPECT_EQ(detail::keptArrayBytes(), mib);
    {
        Arr b(900 * kib / sizeof(std::int64_t));   // the kept block, zeroed as a sized array is
        EXPECT_EQ(b.data(), first);
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](std::int64_t x) { return x == 0; }));
        EXPECT_EQ(detail::keptArrayBytes(), 0u);
    }
    {
        // A kept large block is left for large arrays.
        Arr big = Arr::unwritten(6 * mib / sizeof(std::int64_t));
        first = big.data();
    }
    EXPECT_EQ(detail::keptArrayBytes(), 6 * mib + 900 * kib);
    {
        Arr c = Arr::unwritten(2 * mib / sizeof(std::int64_t));
        EXPECT_NE(c.data(), first);
        EXPECT_EQ(detail::keptArrayBytes(), 6 * mib + 900 * kib);
    }
    // Of many let go at once, at most 64 MiB of middle-sized blocks stay kept.
    detail::releaseKeptArrays();
    {
        std::vector<Arr> many;
        for (int i = 0; i < 80; ++i) {
            many.push_back(Arr::unwritten(mib / sizeof(std::int64_t)));
            many.back()[0] = i;
        }
    }
    EXPECT_EQ(detail::keptArrayBytes(), 64 * mib);
    detail::releaseKeptArrays();
    EXPECT_EQ(detail::keptArrayBytes(), 0u);
}

// An array's bytes handed to an array of another type of the same size: the same
// storage for a block of its own, small or large (a large one then goes back to the
// kept blocks with its size), a copy for an adopted vector; the source left empty.
TEST(FrameArray, RecastHandsTheBytesToAnotherTypeOfTheSameSize)
{
    detail::releaseKeptArrays();
    const auto bitsOf = [](double d) {
        std::int64_t i;
        std::memcpy(&i, &d, sizeof i);
        return i;
    };
    for (size_t n : {size_t(0), size_t(5), size_t(3) << 20}) {
        SCOPED_TRACE(n);
        Array<double> a = Array<double>::unwritten(n);
        for (size_t i = 0; i < n; ++i) a[i] = double(i) * 0.5 - 3;
        const void *storage = a.data();
        Array<std::int64_t> b = std::move(a).recast<std::int64_t>();
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(a.data(), nullptr);
        ASSERT_EQ(b.size(), n);
        EXPECT_EQ(static_cast<const void *>(b.data()), storage);
        for (size_t i = 0; i < n; i += 997) EXPECT_EQ(b[i], bitsOf(double(i) * 0.5 - 3));
    }
    EXPECT_EQ(detail::keptArrayBytes(), (size_t(3) << 20) * sizeof(double));
    std::vector<double> v{1.5, -2.0, 0.0};
    Array<double> adopted(std::move(v));
    Array<std::int64_t> c = std::move(adopted).recast<std::int64_t>();
    EXPECT_TRUE(adopted.empty());
    EXPECT_EQ(c, (Array<std::int64_t>{bitsOf(1.5), bitsOf(-2.0), bitsOf(0.0)}));
    detail::releaseKeptArrays();
}

TEST(FrameArray, CopiesIntoFreshMemoryAtAnyAlignment)
{
    constexpr size_t big = (size_t(1) << 20) + 13;
    std::vector<unsigned char> src(big + 64), dst(big + 64);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 131 + 7);
    // Both the copy of a whole array and that of a range of one (which stores past the
    // caches from a page on, whatever the length).
    for (const bool range : {false, true})
    for (const size_t bytes : {size_t(0), size_t(1), size_t(4095), size_t(4096) + 64 + 33, size_t(33) * 1024 + 5,
                               size_t(300) * 1024 + 7, big}) {
        for (const size_t from : {size_t(0), size_t(1), size_t(15)}) {
            for (const size_t to : {size_t(0), size_t(3), size_t(16), size_t(40)}) {
                SCOPED_TRACE(std::to_string(range) + " " + std::to_string(bytes) + " " + std::to_string(from) + " " +
                             std::to_string(to));
                std::fill(dst.begin(), dst.end(), 0xAB);
                if (range) detail::streamToFresh(dst.data() + to, src.data() + from, bytes);
                else detail::copyToFresh(dst.data() + to, src.data() + from, bytes);
                EXPECT_TRUE(std::equal(src.begin() + std::ptrdiff_t(from), src.begin() + std::ptrdiff_t(from + bytes),
                                       dst.begin() + std::ptrdiff_t(to)));
                EXPECT_TRUE(std::all_of(dst.begin(), dst.begin() + std::ptrdiff_t(to), [](unsigned char c) { return c == 0xAB; }));
                EXPECT_TRUE(std::all_of(dst.begin() + std::ptrdiff_t(to + bytes), dst.end(),
                                        [](unsigned char c) { return c == 0xAB; }));
            }
        }
    }
}

TEST(FrameArray, PoolTakesALoopOnlyWhenFree)
{
    // From outside: every index once. From inside one of its loops: refused, nothing run.
    std::vector<int> seen(40, 0);
    ASSERT_TRUE(detail::tryOnPool(seen.size(), [&](size_t i) { ++seen[i]; }));
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int c) { return c == 1; }));
    std::atomic<int> refused{0}, ran{0};
    ASSERT_TRUE(detail::tryOnPool(8, [&](size_t) {
        if (!detail::tryOnPool(4, [&](size_t) { ++ran; })) ++refused;
    }));
    EXPECT_EQ(refused.load(), 8);
    EXPECT_EQ(ran.load(), 0);
}

TEST(FrameArray, PoolThreadsAsleepAllWakeForTheNextLoop)
{
    // After a pause long enough for the pool's threads to fall asleep, a loop of one
    // index per thread whose indices each wait until every thread is inside one: it
    // completes only if every sleeping thread was woken for it, not only the first.
    // Loops with short pauses between them, as well.
    const int threads = detail::rangeThreads(std::int64_t(1) << 30, 1);
    if (threads < 2) GTEST_SKIP() << "one thread";
    for (int r = 0; r < 20; ++r) {
        std::this_thread::sleep_for(std::chrono::microseconds(r % 2 ? 200 : 3000));
        std::atomic<int> arrived{0}, late{0};
        std::vector<int> seen(size_t(threads), 0);
        const bool ran = detail::tryOnPool(size_t(threads), [&](size_t i) {
            ++seen[i];
            ++arrived;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arrived.load() < threads)
                if (std::chrono::steady_clock::now() > until) {
                    ++late;
                    return;
                }
        });
        ASSERT_TRUE(ran);
        ASSERT_EQ(late.load(), 0) << "round " << r << ": only " << arrived.load() << " of " << threads << " threads came";
        ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](int c) { return c == 1; }));
    }
}

TEST(FrameArray, PoolLoopsBackToBackEachEndWithAllTheirThreads)
{
    // Many short loops in a row, as a build copying column after column makes: each runs
    // every index once, and when it returns no thread is still inside its function (the
    // loop's state, here on the stack, goes right after). A loop that throws rethrows
    // the first error once every index has been run.
    for (int r = 0; r < 3000; ++r) {
        const size_t count = 1 + size_t(r % 23);
        std::vector<int> seen(count, 0);
        std::atomic<int> inside{0}, stillInside{0};
        const bool ran = detail::tryOnPool(count, [&](size_t i) {
            ++inside;
            ++seen[i];
            if (r % 7 == 0) std::this_thread::yield();
            --inside;
        });
        ASSERT_TRUE(ran);
        stillInside = inside.load();
        ASSERT_EQ(stillInside.load(), 0) << "loop " << r;
        ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](int c) { return c == 1; })) << "loop " << r;
    }
    std::atomic<int> runs{0};
    EXPECT_THROW(detail::tryOnPool(16, [&](size_t i) {
        ++runs;
        if (i == 5) throw std::runtime_error("no");
    }), std::runtime_error);
    EXPECT_EQ(runs.load(), 16);
}
