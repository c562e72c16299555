/*
 * Takes storage below 4 MiB from malloc and anything larger from its own anonymous mapping in
 * whole 2 MiB pages. Nothing stored with a block tells which, so longFree decides again from the
 * byte count, which must equal the one given to longAllocate.
 */
#include "fit/longarrays.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace velmora::fit {

namespace {

constexpr std::size_t kHugePage = std::size_t(1) << 21;
constexpr std::size_t kMapFrom = std::size_t(1) << 22;
constexpr std::size_t kSmallPage = 4096;

std::size_t roundUp(std::size_t v, std::size_t to) { return (v + to - 1) / to * to; }

}  // namespace

void adviseHugePages(void *p, std::size_t bytes) noexcept
{
    // Wherever it starts, a 4 MiB range holds at least one whole aligned 2 MiB page; a shorter one
    // may hold none.
    if (!p || bytes < 2 * kHugePage)
        return;
    // Rounded inwards, since madvise rejects a start that is not page-aligned.
    const std::uintptr_t begin = roundUp(reinterpret_cast<std::uintptr_t>(p), kSmallPage);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / kSmallPage * kSmallPage;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);   // a hint: failure changes nothing
}

void *longAllocate(std::size_t bytes)
{
    if (bytes < kMapFrom) {
        // malloc(0) may return null, which would pass for a failure below.
        void *p = std::malloc(bytes ? bytes : 1);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Mapped with a huge page to spare, the part before the first 2 MiB boundary and
    // after the storage given back, so that the storage starts on a boundary.
    const std::size_t size = roundUp(bytes, kHugePage);
    void *mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(raw, kHugePage);
    if (aligned > raw)
        munmap(mapped, aligned - raw);
    // For 5 MiB, size is 6 and 8 are mapped; starting 1 MiB past a boundary, 1 MiB goes back at
    // each end.
    const std::uintptr_t tail = aligned + size, mappedEnd = raw + size + kHugePage;
    if (mappedEnd > tail)
        munmap(reinterpret_cast<void *>(tail), mappedEnd - tail);
    madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

void longFree(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    if (bytes < kMapFrom) {
        std::free(p);
        return;
    }
    // Repeats longAllocate's rounding to unmap the whole block.
    munmap(p, roundUp(bytes, kHugePage));
}

}  // namespace velmora::fit
