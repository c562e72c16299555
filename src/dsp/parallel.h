#pragma once
// Chunked parallel loops for the kit's long-trace kernels.
#include <cstddef>
#include <functional>
#include <vector>

namespace velmora::dsp {

// Calls body(begin, end) over consecutive chunks covering [0, n), on the worker
// threads of the shared pool when n is at least 2 * grain, otherwise inline. Chunks
// are between grain / 2 and grain long. body must be safe to run concurrently on disjoint ranges.
void parallelFor(std::size_t n, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)> &body);

// Number of worker threads the loops may use.
int workerCount();

// n zeros for a result array. Large arrays get fresh pages from the system on most
// calls, and faulting them in one 4 KiB page at a time on the calling thread costs
// more than most kernels that fill them: from 1 MiB on the pages are faulted in on
// the worker threads before the zeros are written, and from 4 MiB on the array is
// asked for transparent huge pages as well.
std::vector<double> newArray(std::size_t n);

} // namespace velmora::dsp
