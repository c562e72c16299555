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
        // Whole huge pages from the start to the end of the block (its tail too): none
        // of it goes to 4 KiB pages.
        const size_t rounded = (bytes + huge - 1) / huge * huge;
        block = std::aligned_alloc(huge, rounded);
        if (block) adviseHugePages(block, rounded);
    } else {
        block = std::malloc(bytes);   // as a std::vector's, so the heap's freed blocks are reused
    }
    if (!block) throw std::bad_alloc();
    return block;
}

void freeArrayBlock(void *block) noexcept { std::free(block); }

} // namespace velmora::frame::detail
