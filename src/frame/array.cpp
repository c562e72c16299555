#include "frame/array.h"

#include "frame/parallel.h"

#include <cstdlib>
#include <new>

namespace velmora::frame::detail {

void *allocateArrayBlock(size_t bytes)
{
    constexpr size_t huge = size_t(2) << 20;
    void *block = nullptr;
    if (bytes >= 2 * huge) {
        // Whole huge pages from the start of the block: none of it goes to 4 KiB pages.
        block = std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge);
        if (block) adviseHugePages(block, bytes);
    } else {
        block = std::aligned_alloc(64, (bytes + 63) / 64 * 64);
    }
    if (!block) throw std::bad_alloc();
    return block;
}

void freeArrayBlock(void *block) noexcept { std::free(block); }

} // namespace velmora::frame::detail
