#include "frame/array.h"

#include "frame/parallel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace velmora::frame::detail {

namespace {

constexpr size_t kHuge = size_t(2) << 20;

// Large blocks are mapped on their own, start on a 2 MiB boundary, span whole 2 MiB
// pages and are advised to take huge pages. When freed they are kept for a while:
// the first touch of fresh memory costs more than the copy that fills it (the kernel
// zeroes every page), and frames of the same shape are made and let go again and
// again (a build, a merge, a reading of the same file). A block kept is marked free
// for the kernel (MADV_FREE), which takes its pages back when memory runs short; a
// block taken again is written by its new owner before it is read, as every block is.
// At most kMaxKept blocks and `keptLimit()` bytes are kept; beyond that, and for a
// block that nobody takes, the oldest go back to the system.
constexpr size_t kMaxKept = 64;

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
    // A kept block of at least `bytes` (a multiple of 2 MiB), its tail beyond them given
    // back; nullptr when none is big enough.
    void *take(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_);
        size_t best = kept_.size();
        for (size_t i = 0; i < kept_.size(); ++i)
            if (kept_[i].bytes >= bytes && (best == kept_.size() || kept_[i].bytes < kept_[best].bytes)) best = i;
        if (best == kept_.size()) return nullptr;
        const Kept k = kept_[best];
        kept_.erase(kept_.begin() + std::ptrdiff_t(best));
        total_ -= k.bytes;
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
#ifdef MADV_FREE
        ::madvise(data, bytes, MADV_FREE);
#endif
        std::vector<Kept> out;
        {
            std::lock_guard<std::mutex> lock(m_);
            kept_.push_back({data, bytes});
            total_ += bytes;
            while (total_ > keptLimit() || kept_.size() > kMaxKept) {
                out.push_back(kept_.front());
                total_ -= kept_.front().bytes;
                kept_.erase(kept_.begin());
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
        }
        for (const Kept &k : out) ::munmap(k.data, k.bytes);
    }

private:
    std::mutex m_;
    std::vector<Kept> kept_;   // oldest first
    size_t total_ = 0;
};

BlockCache &cache()
{
    // Never destroyed: arrays may be let go during the exit.
    static BlockCache *c = new BlockCache;
    return *c;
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

size_t mappedBytes(size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }

} // namespace

ArrayBlock allocateArrayBlock(size_t bytes)
{
    if (bytes < kLargeArrayBytes) {
        // From the heap as a vector's, so that blocks freed before are used again.
        void *block = std::malloc(bytes ? bytes : 1);
        if (!block) throw std::bad_alloc();
        return {block, block};
    }
    const size_t mapped = mappedBytes(bytes);
    void *data = cache().take(mapped);
    if (!data) data = mapBlock(mapped);
    return {data, data};
}

void freeArrayBlock(void *block, size_t bytes) noexcept
{
    if (!block) return;
    if (bytes < kLargeArrayBytes) {
        std::free(block);
        return;
    }
    cache().give(block, mappedBytes(bytes));
}

size_t keptArrayBytes() { return cache().keptBytes(); }

void releaseKeptArrays() { cache().clear(); }

} // namespace velmora::frame::detail
