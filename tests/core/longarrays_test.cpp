// Long arrays: storage given back is handed out again only for a request of its own
// size (a block handed to a larger request would be written past its end, and a mapped
// one unmapped at the wrong length), and mapped storage starts on a huge-page boundary.
#include "core/longarrays.h"

#include <gtest/gtest.h>

#include <cstdint>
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
}
