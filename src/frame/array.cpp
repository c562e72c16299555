#include "frame/array.h"

#include "frame/parallel.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace velmora::frame::detail {

ArrayBlock allocateArrayBlock(size_t bytes)
{
    constexpr size_t huge = size_t(2) << 20;
    if (bytes < 2 * huge) {
        // From the heap as a vector's, so that blocks freed before are used again.
        void *block = std::malloc(bytes ? bytes : 1);
        if (!block) throw std::bad_alloc();
        return {block, block};
    }
    // Also from the heap (a block just freed is used again, its pages already there),
    // with room to start the entries on a 2 MiB boundary and to end them inside whole
    // 2 MiB pages, so that none of them goes to 4 KiB pages.
    const size_t rounded = (bytes + huge - 1) / huge * huge;
    void *block = std::malloc(rounded + huge);
    if (!block) throw std::bad_alloc();
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~std::uintptr_t(huge - 1);
    void *data = reinterpret_cast<void *>(at);
    adviseHugePages(data, rounded);
    return {block, data};
}

void freeArrayBlock(void *block) noexcept { std::free(block); }

} // namespace velmora::frame::detail
