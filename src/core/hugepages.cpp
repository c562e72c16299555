/*
 * Hints to the kernel, through madvise, which part of a block suits huge pages.
 */
#include "core/hugepages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora {

void adviseHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (!data || bytes < 2 * huge)
        return;
    // Rounds inward: 5 MiB starting at address 1 MiB gives 2 to 6 MiB.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace velmora
