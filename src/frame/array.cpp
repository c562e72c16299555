#include "frame/array.h"

#include "frame/parallel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace velmora::frame::detail {

namespace {

constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kPage = size_t(4) << 10;

// Large blocks are mapped on their own, start on a 2 MiB boundary, span whole 2 MiB
// pages and are advised to take huge pages. When freed they are kept for a while:
// the first touch of fresh memory costs more than the copy that fills it (the kernel
// zeroes every page), and frames of the same shape are made and let go again and
// again (a build, a merge, a reading of the same file). A block kept is marked free
// for the kernel (MADV_FREE), which takes its pages back when memory runs short; a
// block taken again is written by its new owner before it is read, as every block is.
// At most kMaxKept blocks and `keptLimit()` bytes are kept; beyond that, and for a
// block that nobody takes, the oldest go back to the system.
//
// Blocks from kKeptArrayBytes up to kLargeArrayBytes are mapped on their own as well,
// in whole 4 KiB pages, and kept the same way. From the heap, such blocks were given
// back to the system whenever the top of the heap came free (the C library trims it
// beyond a threshold that follows the blocks' size), and faulted in afresh by the
// next frame of the same shape: a frame of nine columns of 2 * 10^5 rows took 6.7 ms
// to build again and again, its 14 MB faulted in every time, against 1 ms. They are not
// marked free for the kernel: in pages of 4 KiB that costs more than it saves (the
// advice itself, and stores past the caches into such pages then take twice as long),
// so at most kMidKeptBytes of them are kept, as the heap would hold them.
constexpr size_t kMaxKept = 256;
constexpr size_t kMidKeptBytes = size_t(64) << 20;

size_t keptLimit()
{
    static const size_t limit = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
        const size_t ram = pages > 0 && page > 0 ? size_t(pages) * size_t(page) : size_t(8) << 30;
        return std::min(size_t(1) << 30, ram / 16);
    }();
    return limit;
}

struct Kept {
    void *data;
    size_t bytes;
};

class BlockCache {
public:
    // A kept block of at least `bytes` and at most `most` (multiples of 4 KiB; of 2 MiB
    // for a large one), its tail beyond `bytes` given back; nullptr when none fits.
    void *take(size_t bytes, size_t most)
    {
        std::lock_guard<std::mutex> lock(m_);
        size_t best = kept_.size();
        for (size_t i = 0; i < kept_.size(); ++i)
            if (kept_[i].bytes >= bytes && kept_[i].bytes <= most &&
                (best == kept_.size() || kept_[i].bytes < kept_[best].bytes))
                best = i;
        if (best == kept_.size()) return nullptr;
        const Kept k = kept_[best];
        kept_.erase(kept_.begin() + std::ptrdiff_t(best));
        total_ -= k.bytes;
        if (k.bytes < kLargeArrayBytes) midTotal_ -= k.bytes;
        if (k.bytes > bytes) ::munmap(static_cast<char *>(k.data) + bytes, k.bytes - bytes);
        return k.data;
    }

    // Keeps the block, or gives it back when it alone passes the limit.
    void give(void *data, size_t bytes)
    {
        if (bytes > keptLimit()) {
            ::munmap(data, bytes);
            return;
        }
        const bool mid = bytes < kLargeArrayBytes;
#ifdef MADV_FREE
        if (!mid) ::madvise(data, bytes, MADV_FREE);
#endif
        std::vector<Kept> out;
        {
            std::lock_guard<std::mutex> lock(m_);
            kept_.push_back({data, bytes});
            total_ += bytes;
            if (mid) midTotal_ += bytes;
            const auto drop = [&](size_t i) {
                out.push_back(kept_[i]);
                total_ -= kept_[i].bytes;
                if (kept_[i].bytes < kLargeArrayBytes) midTotal_ -= kept_[i].bytes;
                kept_.erase(kept_.begin() + std::ptrdiff_t(i));
            };
            while (total_ > keptLimit() || kept_.size() > kMaxKept) drop(0);
            for (size_t i = 0; midTotal_ > kMidKeptBytes && i < kept_.size();) {
                if (kept_[i].bytes < kLargeArrayBytes) drop(i);
                else ++i;
            }
        }
        for (const Kept &k : out) ::munmap(k.data, k.bytes);
    }

    size_t keptBytes()
    {
        std::lock_guard<std::mutex> lock(m_);
        return total_;
    }

    void clear()
    {
        std::vector<Kept> out;
        {
            std::lock_guard<std::mutex> lock(m_);
            out.swap(kept_);
            total_ = 0;
            midTotal_ = 0;
        }
        for (const Kept &k : out) ::munmap(k.data, k.bytes);
    }

private:
    std::mutex m_;
    std::vector<Kept> kept_;   // oldest first
    size_t total_ = 0;
    size_t midTotal_ = 0;   // of the blocks under kLargeArrayBytes
};

BlockCache &cache()
{
    // Never destroyed: arrays may be let go during the exit.
    static BlockCache *c = new BlockCache;
    return *c;
}

// A fresh mapping of `bytes` (a multiple of 4 KiB) of a middle-sized block.
void *mapPages(size_t bytes)
{
    void *data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) throw std::bad_alloc();
    return data;
}

// A fresh mapping of `bytes` (a multiple of 2 MiB) starting on a 2 MiB boundary.
void *mapBlock(size_t bytes)
{
    const size_t span = bytes + kHuge;
    void *raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t at = (b + kHuge - 1) & ~std::uintptr_t(kHuge - 1);
    if (at > b) ::munmap(raw, at - b);
    const std::uintptr_t end = b + span, used = at + bytes;
    if (end > used) ::munmap(reinterpret_cast<void *>(used), end - used);
    void *data = reinterpret_cast<void *>(at);
    adviseHugePages(data, bytes);
    return data;
}

size_t mappedBytes(size_t bytes)
{
    const size_t unit = bytes < kLargeArrayBytes ? kPage : kHuge;
    return (bytes + unit - 1) / unit * unit;
}

} // namespace

ArrayBlock allocateArrayBlock(size_t bytes)
{
    if (bytes < kKeptArrayBytes) {
        // From the heap as a vector's, so that blocks freed before are used again.
        void *block = std::malloc(bytes ? bytes : 1);
        if (!block) throw std::bad_alloc();
        return {block, block};
    }
    const size_t mapped = mappedBytes(bytes);
    if (bytes < kLargeArrayBytes) {
        // A kept middle-sized block up to twice the size (a large one stays for large
        // arrays), else a fresh one.
        void *data = cache().take(mapped, std::min(2 * mapped, kLargeArrayBytes - 1));
        if (!data) data = mapPages(mapped);
        return {data, data};
    }
    void *data = cache().take(mapped, std::numeric_limits<size_t>::max());
    if (!data) data = mapBlock(mapped);
    return {data, data};
}

void freeArrayBlock(void *block, size_t bytes) noexcept
{
    if (!block) return;
    if (bytes < kKeptArrayBytes) {
        std::free(block);
        return;
    }
    cache().give(block, mappedBytes(bytes));
}

size_t keptArrayBytes() { return cache().keptBytes(); }

void releaseKeptArrays() { cache().clear(); }

} // namespace velmora::frame::detail
