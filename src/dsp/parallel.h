#pragma once
// Chunked parallel loops for the kit's long-trace kernels.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace velmora::dsp {

// Calls body(begin, end) over consecutive chunks covering [0, n), on the worker
// threads of the shared pool when n is at least 2 * grain, otherwise inline. Chunks
// are between grain / 2 and grain long. body must be safe to run concurrently on disjoint ranges.
void parallelFor(std::size_t n, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)> &body);

// Number of worker threads the loops may use.
int workerCount();

// Threads the loops may use at most now: one per processor the process may run on, or
// fewer where the program has limited the pool (tbb::global_control).
int allowedWorkers();

// n zeros for a result array. Large arrays get fresh pages from the system on most
// calls, and faulting them in one 4 KiB page at a time on the calling thread costs
// more than most kernels that fill them: from 1 MiB on the pages are faulted in on
// the worker threads before the zeros are written, and from 4 MiB on the array is
// asked for transparent huge pages as well.
std::vector<double> newArray(std::size_t n);

// Hands the memory the C library's heap holds free back to the system: after long
// work that made and freed many blocks on many threads, which the heap would
// otherwise keep for later use by the process. Nothing on other C libraries.
void releaseFreeMemory();

namespace detail {
// Memory for `bytes` whose pages are faulted in as newArray's are (on the worker
// threads, huge pages from 4 MiB on), left uninitialised; freed by releasePrepared.
void *allocatePrepared(std::size_t bytes);
void releasePrepared(void *p) noexcept;
struct PreparedDeleter {
    void operator()(void *p) const noexcept { releasePrepared(p); }
};
} // namespace detail

// n uninitialised values (at least one slot) for kernels that write every element
// they keep, without newArray's pass of zeros; the pages are ready as newArray's.
template <class T>
using PreparedArray = std::unique_ptr<T[], detail::PreparedDeleter>;
template <class T>
PreparedArray<T> preparedArray(std::size_t n)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    return PreparedArray<T>(static_cast<T *>(detail::allocatePrepared(std::max<std::size_t>(n, 1) * sizeof(T))));
}

} // namespace velmora::dsp
