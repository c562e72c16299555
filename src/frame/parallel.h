#pragma once
// Column-parallel and row-parallel loops for large frames (internal to the frame library).
// They run on a small pool of threads kept for the purpose (at most 8 with the calling
// thread); a loop started while another runs, or from inside one, runs on its own
// calling thread instead, so loops never wait on each other.
#include "core/hugepages.h"
#include "frame/array.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>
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

// Whether a loop started here could run on the pool (false inside a loop, where it
// would run on the calling thread).
bool canRunOnThreads();

// Runs fn(i) for i in [0, count) on the pool's threads and the calling thread, and
// returns true; returns false at once, having run nothing, when the pool cannot take
// the loop now (it runs another, or this is one of its threads). For callers that
// would rather start threads of their own than run the loop alone.
bool tryOnPool(size_t count, const std::function<void(size_t)> &fn);

// Huge pages for a large block not touched yet (core/hugepages.h).
using velmora::adviseHugePages;

// Faults in the whole pages of [data, data + bytes) for writing, on the calling thread,
// where the kernel zeroes them; pages already there are left as they are.
void populatePages(void *data, size_t bytes);

// memcpy of a long range into memory that is not read again soon (a new column):
// from a few hundred KiB on, the stores bypass the caches, so the destination's lines
// are not read in before they are written over.
void copyToFresh(void *dst, const void *src, size_t bytes);
// The same whatever the length: for a range of a larger new array, copied in pieces.
void streamToFresh(void *dst, const void *src, size_t bytes);

// Rows per thread of the row-parallel column operations: plain values, and object
// cells (each of which may hold a text whose reference count is touched).
inline constexpr std::int64_t kPlainRowsPerThread = std::int64_t(1) << 16;
inline constexpr std::int64_t kObjectRowsPerThread = std::int64_t(1) << 13;

template <class T> constexpr std::int64_t rowsPerThread()
{
    return std::is_trivially_copyable_v<T> ? kPlainRowsPerThread : kObjectRowsPerThread;
}

// A plain copy of an array (streamToFresh over row ranges) does nothing else and gains
// from several threads at sizes the other loops run on one: from kParallelCopyBytes on,
// in ranges of at least kCopyChunkBytes (many, so that threads that start late leave
// their share to the others).
inline constexpr size_t kParallelCopyBytes = size_t(256) << 10;
inline constexpr size_t kCopyChunkBytes = size_t(32) << 10;
template <class T> constexpr std::int64_t copyRowsPerChunk() { return std::int64_t(kCopyChunkBytes / sizeof(T)); }

// Whether an operation over n rows of T would use several threads.
template <class T> bool rowParallel(std::int64_t n) { return rangeThreads(n, rowsPerThread<T>()) > 1; }

// Ranges of at least minPerChunk rows (starting at multiples of 64) covering [0, n),
// about four per thread when n allows: threads that start late, on a machine busy with
// other work, then leave their share to the others instead of holding everyone up.
// One range when n is under twice minPerChunk.
std::vector<std::pair<std::int64_t, std::int64_t>> workChunks(std::int64_t n, std::int64_t minPerChunk);

// n entries for a column of T. Plain values are left unwritten: the caller writes every
// entry, and each range's pages are faulted in by the thread that first writes them.
// Object cells are default values; when the work is spread over several ranges
// (`chunks`, ranges of entries), each range's pages are first faulted in on the thread
// that takes it, so the faults (and the kernel's zeroing) run side by side.
template <class T>
ColumnArray<T> sizedVector(size_t n, const std::vector<std::pair<std::int64_t, std::int64_t>> &chunks)
{
    if constexpr (std::is_same_v<ColumnArray<T>, Array<T>>) {
        (void)chunks;
        return Array<T>::unwritten(n);
    } else {
        std::vector<T> out;
        out.reserve(n);
        adviseHugePages(out.data(), n * sizeof(T));
        if (chunks.size() > 1 && canRunOnThreads())
            forEachChunk(chunks, [&](size_t, std::int64_t b, std::int64_t e) {
                populatePages(out.data() + b, size_t(e - b) * sizeof(T));
            });
        out.resize(n);
        return out;
    }
}

// n entries written by fill(data, begin, end) over consecutive ranges of [0, n), on
// several threads when n is large (see sizedVector): plain values are written first by
// the thread of their range, with no pass over them before.
template <class T, class F> ColumnArray<T> filledVector(size_t n, F &&fill)
{
    const auto chunks = workChunks(std::int64_t(n), rowsPerThread<T>());
    ColumnArray<T> out = sizedVector<T>(n, chunks);
    T *data = out.data();
    if (chunks.size() > 1)
        forEachChunk(chunks, [&](size_t, std::int64_t b, std::int64_t e) { fill(data, size_t(b), size_t(e)); });
    else if (n > 0)
        fill(data, size_t(0), n);
    return out;
}

// The rows a mask keeps, counted per range of rows: range t keeps offset[t + 1] -
// offset[t] rows, which go to [offset[t], offset[t + 1]) of a compacted column.
struct MaskChunks {
    std::vector<std::pair<std::int64_t, std::int64_t>> chunks;
    std::vector<size_t> offset;
    size_t kept() const { return offset.empty() ? 0 : offset.back(); }
    // The output ranges, for sizedVector.
    std::vector<std::pair<std::int64_t, std::int64_t>> outputChunks() const;
};
MaskChunks maskChunks(const std::uint8_t *keep, std::int64_t n, std::int64_t minPerThread);

// out[0..count) = the entries in of rows [b, e) whose mask entry is set, in order;
// count is the number of them.
template <class T>
void compactRange(const T *__restrict in, T *__restrict out, const std::uint8_t *keep, std::int64_t b, std::int64_t e,
                  size_t count)
{
    size_t k = 0;
    if constexpr (std::is_trivially_copyable_v<T>) {
        // Branch-free: every entry is written, only kept ones advance; the loop stops
        // once the range's kept rows are all in place, so it never writes past them.
        for (std::int64_t i = b; i < e && k < count; ++i) {
            out[k] = in[i];
            k += keep[i] ? 1 : 0;
        }
    } else {
        for (std::int64_t i = b; i < e && k < count; ++i)
            if (keep[i]) out[k++] = in[i];
    }
}

// The entries of v (an Array or a vector) whose mask entry is set, in order, on the
// threads of the mask's ranges.
template <class V> auto compacted(const V &v, const std::uint8_t *keep, const MaskChunks &m)
{
    using T = typename V::value_type;
    ColumnArray<T> out = sizedVector<T>(m.kept(), m.outputChunks());
    T *data = out.data();
    forEachChunk(m.chunks, [&](size_t t, std::int64_t b, std::int64_t e) {
        compactRange(v.data(), data + m.offset[t], keep, b, e, m.offset[t + 1] - m.offset[t]);
    });
    return out;
}

// The smallest and largest of the positions (n = 0: the largest int64 and the
// smallest), over row ranges on several threads.
std::pair<std::int64_t, std::int64_t> extremes(std::span<const std::int64_t> positions);

} // namespace velmora::frame::detail
