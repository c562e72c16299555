// Long arrays: storage given back is handed out again only for a request of its own
// size and kind (a block handed to a larger request would be written past its end, and a
// mapped one unmapped at the wrong length or given to the C library's free), mapped
// storage starts on a huge-page boundary, and blocks cut from a shared run of huge pages
// neither overlap nor take their neighbours with them when given back.
#include "core/longarrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace velmora;

TEST(LongArrays, GivenBackStorageServesOnlyItsOwnSize)
{
    for (const std::size_t bytes : {std::size_t(300) << 10, std::size_t(6) << 20}) {
        SCOPED_TRACE(bytes);
        void *a = longAllocate(bytes);
        longFree(a, bytes);
        void *bigger = longAllocate(2 * bytes);
        EXPECT_NE(bigger, a);
        void *same = longAllocate(bytes - 8);   // the same rounded size
        EXPECT_EQ(same, a);
        if (bytes >= (std::size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(same) % (std::uintptr_t(2) << 20), 0u);
        }
        // the whole of it can be written
        static_cast<char *>(same)[bytes - 9] = 1;
        longFree(same, bytes - 8);
        longFree(bigger, 2 * bytes);
    }
}

TEST(LongArrays, BlocksCutFromHugePageRunsStayApartAndIntact)
{
    // Sizes that leave runs with rests too short for the next block, 60 MiB in all: more
    // than is kept, so that some blocks go back to the kernel.
    const std::size_t sizes[] = {std::size_t(300) << 10, std::size_t(1500) << 10, (std::size_t(4) << 20) - 65536,
                                 std::size_t(832) << 10};
    std::vector<std::pair<unsigned char *, std::size_t>> blocks;
    for (std::size_t i = 0, total = 0; total < (std::size_t(60) << 20); ++i) {
        const std::size_t bytes = sizes[i % 4];
        auto *p = static_cast<unsigned char *>(longAllocate(bytes, LongPages::Huge));
        std::memset(p, int(i % 251), bytes);
        blocks.emplace_back(p, bytes);
        total += bytes;
    }
    std::vector<std::pair<unsigned char *, std::size_t>> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first);
    // Every block but each third given back, then taken again and written over.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i % 3) longFree(blocks[i].first, blocks[i].second, LongPages::Huge);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (i % 3) {
            blocks[i].first = static_cast<unsigned char *>(longAllocate(blocks[i].second, LongPages::Huge));
            std::memset(blocks[i].first, 0xEE, blocks[i].second);
        }
    for (std::size_t i = 0; i < blocks.size(); i += 3) {
        const auto [p, bytes] = blocks[i];
        EXPECT_EQ(std::count(p, p + bytes, static_cast<unsigned char>(i % 251)), std::ptrdiff_t(bytes)) << i;
    }
    for (const auto &[p, bytes] : blocks) longFree(p, bytes, LongPages::Huge);

    // A cut block is not handed to a request for small pages (its C library free would
    // be of a pointer the library never gave), nor the other way round.
    void *cut = longAllocate(sizes[0], LongPages::Huge);
    longFree(cut, sizes[0], LongPages::Huge);
    void *small = longAllocate(sizes[0]);
    EXPECT_NE(small, cut);
    longFree(small, sizes[0]);
    void *again = longAllocate(sizes[0], LongPages::Huge);
    EXPECT_NE(again, small);
    longFree(again, sizes[0], LongPages::Huge);
}

TEST(LongArrays, SmallPageStorageBeyondWhatIsKeptIsGivenBackWhole)
{
    // More blocks of one size than are kept: those given back last go to the system,
    // each one written to its end first.
    const std::size_t bytes = std::size_t(3) << 20;
    std::vector<char *> blocks;
    for (int i = 0; i < 14; ++i) {
        blocks.push_back(static_cast<char *>(longAllocate(bytes)));
        blocks.back()[0] = blocks.back()[bytes - 1] = char(i);
    }
    for (char *b : blocks) longFree(b, bytes);
    char *again = static_cast<char *>(longAllocate(bytes));
    again[bytes - 1] = 1;
    longFree(again, bytes);
}

TEST(LongArrays, AVectorResizedWithinItsStorageKeepsItsValues)
{
    LongVector<double> v(1000, 2.5);
    v.resize(10);
    v.resize(1000);   // the values added are left as they were: no pass over the storage
    EXPECT_EQ(v[0], 2.5);
    EXPECT_EQ(v.size(), 1000u);
    LongVector<double> w;
    w.resize(5);
    w.assign({1.0, 2.0});
    EXPECT_EQ(w, (LongVector<double>{1.0, 2.0}));
    HugeLongVector<double> h(100000, 1.5);   // cut from a run of huge pages
    h.resize(3);
    h.resize(100000);
    EXPECT_EQ(h[99999], 1.5);
}
