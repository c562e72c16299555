#pragma once
// Storage for long arrays whose values are written before they are read (a fit's
// Jacobian, residuals and remembered parts).
//
// - A vector with LongAllocator leaves the values it adds unset: the kernel's fresh
//   pages are zeros already, and filling them again (std::vector's resize) was a pass
//   over every array of the data's length at the start of each fit.
// - From 4 MiB on the allocator maps the storage itself, on 2 MiB boundaries, and asks
//   the kernel for huge pages there (transparent huge pages on request): the first
//   touch then takes one page fault per 2 MiB instead of one per 4 KiB. A fit of 10^6
//   points maps some 150 MB; its faults were a fifth of the fit.
// - Storage of 256 KiB and more that is given back is kept for the next request of the
//   same size, up to 32 MiB in all (process-wide), so that fits in a row do not take
//   fresh pages from the kernel for their arrays: the C library gives long arrays back
//   to the kernel when they are freed, and the first touch of each page again costs a
//   fault and its clearing (a fifth of a fit of 10^5 points went to the faults of its
//   result's five arrays). Sizes are rounded up to 64 KiB (2 MiB where mapped).
// - Fresh storage of small pages from 256 KiB up to 4 MiB is mapped with its pages
//   filled in by the mapping call (MAP_POPULATE): on this kind of virtual machine one
//   call for all pages took about half the time of a fault per page on the first writes.
// - With LongPages::Huge, storage of 256 KiB to 4 MiB is cut from runs of 8 MiB mapped on
//   huge pages as well (2 MiB-aligned, several arrays to a huge page). A fresh small page
//   costs some 3.5 µs to fault on a virtual machine, a huge page some 0.2 ms for 512
//   times the memory: the first fit of 10^5 points in a process spent 6 ms of its 15 on
//   its arrays' 1,600 faults. A huge page that the kernel must first
//   compact for can take as long as the small pages would.
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velmora {

// Small pages for storage under 4 MiB, or huge pages from 256 KiB on.
enum class LongPages { Small, Huge };

// Long storage as the allocator gives it, and back (bytes and pages as given to
// longAllocate).
void *longAllocate(std::size_t bytes, LongPages pages = LongPages::Small);
void longFree(void *p, std::size_t bytes, LongPages pages = LongPages::Small) noexcept;

template <class T, LongPages Pages = LongPages::Small>
struct LongAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = LongAllocator<U, Pages>;
    };
    LongAllocator() noexcept = default;
    template <class U>
    LongAllocator(const LongAllocator<U, Pages> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(longAllocate(n * sizeof(T), Pages)); }
    void deallocate(T *p, std::size_t n) noexcept { longFree(p, n * sizeof(T), Pages); }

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
    bool operator==(const LongAllocator<U, Pages> &) const noexcept
    {
        return true;
    }
};

template <class T>
using LongVector = std::vector<T, LongAllocator<T>>;
// Long arrays whose storage from 256 KiB on lies on huge pages.
template <class T>
using HugeLongVector = std::vector<T, LongAllocator<T, LongPages::Huge>>;

}  // namespace velmora
