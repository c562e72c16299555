#pragma once
// Column-parallel and row-parallel loops for large frames (internal to the frame library).
// They run on a small pool of threads kept for the purpose (at most 8 with the calling
// thread); a loop started while another runs, or from inside one, runs on its own
// calling thread instead, so loops never wait on each other.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velmora::frame::detail {

// Runs fn(j) for every j in [0, n). When the work (n columns of `rows` cells) is large,
// the columns are spread over the threads; the first exception thrown is rethrown on
// the calling thread after all of them have finished.
void forEachColumn(std::int64_t n, std::int64_t rows, const std::function<void(std::int64_t)> &fn);

// Runs fn(begin, end) over consecutive ranges covering [0, n). Ranges hold at least
// `minPerThread` rows (the whole of [0, n) runs on the calling thread when n is
// smaller than twice that), start at multiples of `align`, and go to at most 8
// threads. The first exception thrown is rethrown after all threads have finished.
void forEachRange(std::int64_t n, std::int64_t minPerThread, std::int64_t align,
                  const std::function<void(std::int64_t, std::int64_t)> &fn);

// The number of threads forEachRange would use for n rows.
int rangeThreads(std::int64_t n, std::int64_t minPerThread);
// The ranges forEachRange runs, and running fn(chunk number, begin, end) over given
// ranges, one thread each (the first on the calling thread).
std::vector<std::pair<std::int64_t, std::int64_t>> rangeChunks(std::int64_t n, std::int64_t minPerThread,
                                                               std::int64_t align);
void forEachChunk(const std::vector<std::pair<std::int64_t, std::int64_t>> &chunks,
                  const std::function<void(size_t, std::int64_t, std::int64_t)> &fn);

// Asks the kernel for huge pages over the whole 2 MiB pages of a large block that has
// not been touched yet, so that its first touch costs a few faults instead of one per
// 4 KiB page. Blocks under 4 MiB are left as they are.
void adviseHugePages(void *data, size_t bytes);

} // namespace velmora::frame::detail
