#include "tdms/parallel.h"

#include "core/hugepages.h"

#include <cstring>
#include <type_traits>

namespace velmora::tdms::detail {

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
