#include "core/longarrays.h"

#include "core/hugepages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr std::size_t kHugePage = std::size_t(1) << 21;
constexpr std::size_t kMapFrom = std::size_t(1) << 22;
constexpr std::size_t kKeepFrom = std::size_t(1) << 18;
constexpr std::size_t kKeepAtMost = std::size_t(1) << 25;
constexpr std::size_t kGranule = std::size_t(1) << 16;
constexpr std::size_t kRun = std::size_t(1) << 23;

std::size_t roundUp(std::size_t v, std::size_t to) { return (v + to - 1) / to * to; }

// The size a request of `bytes` is given: whole granules, whole huge pages where mapped.
std::size_t blockSize(std::size_t bytes)
{
    return bytes < kMapFrom ? roundUp(bytes ? bytes : 1, kGranule) : roundUp(bytes, kHugePage);
}

// Whether storage of `size` bytes (a block size) is cut from a huge-page run.
bool cutFromRun(std::size_t size, LongPages pages)
{
    return pages == LongPages::Huge && size >= kKeepFrom && size < kMapFrom;
}

struct Block {
    void *p;
    std::size_t size;
    bool cut;   // cut from a run (unmapped when given back), else the C library's or mapped alone
};

// Storage given back and kept for the next request of its size and kind, and what is
// left of the run that blocks are being cut from.
struct Kept {
    std::mutex lock;
    std::vector<Block> blocks;
    std::size_t total = 0;
    std::uintptr_t runNext = 0, runEnd = 0;
};

Kept &kept()
{
    static Kept *k = new Kept;   // lives as long as the process (its blocks with it)
    return *k;
}

// `size` bytes mapped on a 2 MiB boundary, with huge pages asked for.
void *mapOnHugePages(std::size_t size)
{
    // Mapped with a huge page to spare, the part before the first 2 MiB boundary and
    // after the storage given back, so that the storage starts on a boundary.
    void *mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t raw = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(raw, kHugePage);
    if (aligned > raw)
        munmap(mapped, aligned - raw);
    const std::uintptr_t tail = aligned + size, mappedEnd = raw + size + kHugePage;
    if (mappedEnd > tail)
        munmap(reinterpret_cast<void *>(tail), mappedEnd - tail);
    adviseHugePages(reinterpret_cast<void *>(aligned), size);
    return reinterpret_cast<void *>(aligned);
}

void *fresh(std::size_t size)
{
    if (size >= kKeepFrom && size < kMapFrom) {
        // Every value is written before it is read, so all pages are taken at once.
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    if (size < kMapFrom) {
        void *p = std::malloc(size);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    return mapOnHugePages(size);
}

// A block cut from the run (k.lock held); the rest of a run too short for it is given
// back and a new run mapped.
void *cut(Kept &k, std::size_t size)
{
    if (k.runEnd - k.runNext < size) {
        void *run = mapOnHugePages(kRun);
        if (k.runEnd > k.runNext)
            munmap(reinterpret_cast<void *>(k.runNext), k.runEnd - k.runNext);
        k.runNext = reinterpret_cast<std::uintptr_t>(run);
        k.runEnd = k.runNext + kRun;
    }
    void *p = reinterpret_cast<void *>(k.runNext);
    k.runNext += size;
    return p;
}

void release(void *p, std::size_t size, bool cutBlock) noexcept
{
    if (size < kKeepFrom && !cutBlock)
        std::free(p);
    else
        munmap(p, size);
}

}  // namespace

void *longAllocate(std::size_t bytes, LongPages pages)
{
    const std::size_t size = blockSize(bytes);
    const bool cutBlock = cutFromRun(size, pages);
    if (size >= kKeepFrom) {
        Kept &k = kept();
        const std::lock_guard<std::mutex> g(k.lock);
        for (std::size_t i = k.blocks.size(); i-- > 0;)
            if (k.blocks[i].size == size && k.blocks[i].cut == cutBlock) {
                void *p = k.blocks[i].p;
                k.blocks.erase(k.blocks.begin() + std::ptrdiff_t(i));
                k.total -= size;
                return p;
            }
        if (cutBlock)
            return cut(k, size);
    }
    return fresh(size);
}

void longFree(void *p, std::size_t bytes, LongPages pages) noexcept
{
    if (!p)
        return;
    const std::size_t size = blockSize(bytes);
    const bool cutBlock = cutFromRun(size, pages);
    if (size >= kKeepFrom) {
        Kept &k = kept();
        const std::lock_guard<std::mutex> g(k.lock);
        if (k.total + size <= kKeepAtMost) {
            try {
                k.blocks.push_back({p, size, cutBlock});
                k.total += size;
                return;
            } catch (...) {
                // no room to remember it: given back below
            }
        }
    }
    release(p, size, cutBlock);
}

}  // namespace velmora
