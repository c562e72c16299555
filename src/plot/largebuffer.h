#pragma once
// Large buffers of meshes, grids and counted columns: vectors whose memory is advised
// to take huge pages before it is first written, so that the first write costs a few
// page faults instead of one per 4 KiB page.
#include "core/hugepages.h"

#include <cstddef>
#include <vector>

namespace velmora::plot {

// An empty vector with room for n values, advised to take huge pages.
template <class T> std::vector<T> large_vector(size_t n)
{
    std::vector<T> v;
    v.reserve(n);
    adviseHugePages(v.data(), n * sizeof(T));
    return v;
}

// n values of T, each `fill`, in such a vector.
template <class T> std::vector<T> large_vector(size_t n, const T &fill)
{
    std::vector<T> v = large_vector<T>(n);
    v.resize(n, fill);
    return v;
}

// A copy of [first, first + n) in such a vector.
template <class T> std::vector<T> large_copy(const T *first, size_t n)
{
    std::vector<T> v = large_vector<T>(n);
    v.insert(v.end(), first, first + n);
    return v;
}

} // namespace velmora::plot
