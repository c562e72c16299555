#pragma once
// Storage for the long arrays of a fit (its Jacobian, residuals and a sum's remembered
// parts): values the fit writes before it reads them.
//
// - A vector with LongAllocator leaves the values it adds unset: the kernel's fresh
//   pages are zeros already, and filling them again (std::vector's resize) was a pass
//   over every array of the data's length at the start of each fit.
// - From 4 MiB on the allocator maps the storage itself, on 2 MiB boundaries, and asks
//   the kernel for huge pages there (transparent huge pages on request): the first
//   touch then takes one page fault per 2 MiB instead of one per 4 KiB. A fit of 10^6
//   points maps some 150 MB; its faults were a fifth of the fit.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velmora::fit {

// Long storage as the allocator gives it, and back (bytes as given to longAllocate).
void *longAllocate(std::size_t bytes);
void longFree(void *p, std::size_t bytes) noexcept;

// Asks for huge pages over [p, p + bytes), memory not touched yet (storage from the C
// library's allocator, a long vector's reserve); nothing for short ranges.
void adviseHugePages(void *p, std::size_t bytes) noexcept;

template <class T>
struct LongAllocator {
    using value_type = T;
    LongAllocator() noexcept = default;
    template <class U>
    LongAllocator(const LongAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(longAllocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { longFree(p, n * sizeof(T)); }

    // Values added by resize are left unset.
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const LongAllocator<U> &) const noexcept
    {
        return true;
    }
};

template <class T>
using LongVector = std::vector<T, LongAllocator<T>>;

// v reserved for n values, with huge pages asked for where its storage is new.
template <class V>
void reserveLong(V &v, std::size_t n)
{
    if (v.capacity() >= n)
        return;
    v.reserve(n);
    adviseHugePages(v.data(), n * sizeof(typename V::value_type));
}

}  // namespace velmora::fit
