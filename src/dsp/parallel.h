#pragma once
// Chunked parallel loops for the kit's long-trace kernels.
#include <cstddef>
#include <functional>

namespace velmora::dsp {

// Calls body(begin, end) over consecutive chunks covering [0, n), on the worker
// threads of the shared pool when n is at least 2 * grain, otherwise inline. Chunks
// are between grain / 2 and grain long. body must be safe to run concurrently on disjoint ranges.
void parallelFor(std::size_t n, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)> &body);

// Number of worker threads the loops may use.
int workerCount();

} // namespace velmora::dsp
