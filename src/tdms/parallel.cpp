#include "tdms/parallel.h"

#include <cstring>
#include <type_traits>

#include <sys/mman.h>

namespace velmora::tdms::detail {

namespace {

void adviseHugePages(void *data, std::size_t bytes)
{
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (!data || bytes < 2 * huge)
        return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(huge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

unsigned cores()
{
    // Asked once: the library reads it from the system each time.
    static const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return hw;
}

NdArray freshArray(DType t, NdArray::Shape shape)
{
    return visitDType(t, [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if constexpr (std::is_same_v<T, bool>) {
            return NdArray(t, std::move(shape));   // booleans: one byte each, no large blocks
        } else {
            std::size_t n = 1;
            for (std::size_t d : shape)
                n *= d;
            std::vector<T> v;
            v.reserve(n);
            const std::size_t bytes = n * sizeof(T);
            adviseHugePages(v.data(), bytes);
            // The pages are first touched by several threads (the kernel clears
            // each as it maps it); the zero fill of resize() then runs over
            // memory already mapped.
            auto *raw = reinterpret_cast<std::byte *>(v.data());
            inParallel((bytes + kPiece - 1) / kPiece, bytes / kBytesPerThread, [&](std::size_t k, unsigned) {
                const std::size_t at = k * kPiece;
                std::memset(raw + at, 0, std::min<std::size_t>(kPiece, bytes - at));
            });
            v.resize(n);
            return NdArray::fromVector(std::move(v), std::move(shape));
        }
    });
}

} // namespace velmora::tdms::detail
