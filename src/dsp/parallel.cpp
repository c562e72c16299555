#include "dsp/parallel.h"
#include "dsp/stop.h"

#include "core/hugepages.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <new>

namespace velmora::dsp {

void parallelFor(std::size_t n, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)> &body)
{
    if (n == 0)
        return;
    if (grain == 0)
        grain = 1;
    // Work that may be withdrawn stops between chunks; the pool's threads check the
    // caller's flag too (also in loops of their own inside the chunk).
    const std::atomic<bool> *flag = stopFlag();
    stopPoint();
    if (n < 2 * grain) {
        body(0, n);
        return;
    }
    if (!flag) {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain),
                          [&](const tbb::blocked_range<std::size_t> &r) { body(r.begin(), r.end()); });
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain), [&](const tbb::blocked_range<std::size_t> &r) {
        const StopScope scope(flag);
        stopPoint();
        body(r.begin(), r.end());
    });
}

namespace {
thread_local const std::atomic<bool> *tStopFlag = nullptr;
} // namespace

StopScope::StopScope(const std::atomic<bool> *flag) : previous_(tStopFlag) { tStopFlag = flag; }

StopScope::~StopScope() { tStopFlag = previous_; }

const std::atomic<bool> *stopFlag() { return tStopFlag; }

int workerCount()
{
    return tbb::info::default_concurrency();
}

int allowedWorkers()
{
    // (Read without starting the pool: the first start costs milliseconds.)
    return int(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

void releaseFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

constexpr std::uintptr_t kPage = 4096, kHuge = std::uintptr_t(2) << 20;

// Asks for huge pages for the 2 MiB-aligned part of [start, start + bytes) from 4 MiB
// on, then faults the pages in on the worker threads.
void prepare(std::uintptr_t start, std::size_t bytes)
{
    adviseHugePages(reinterpret_cast<void *>(start), bytes);
#ifdef MADV_POPULATE_WRITE
    // A kernel without MADV_POPULATE_WRITE refuses it, and the pages are faulted in
    // by the first writes instead.
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
    const std::uintptr_t job = bytes >= 4 * kHuge ? 2 * kHuge : 64 * kPage;
    if (end > begin) {
        const std::size_t jobs = std::size_t((end - begin + job - 1) / job);
        tbb::parallel_for(std::size_t(0), jobs, [&](std::size_t j) {
            const std::uintptr_t a = begin + j * job;
            const std::uintptr_t b = std::min(end, a + job);
            madvise(reinterpret_cast<void *>(a), b - a, MADV_POPULATE_WRITE);
        });
    }
#endif
}

} // namespace

std::vector<double> newArray(std::size_t n)
{
    std::vector<double> v;
    const std::size_t bytes = n * sizeof(double);
    if (bytes < (std::size_t(1) << 20)) {
        v.resize(n);
        return v;
    }
    v.reserve(n);
    prepare(reinterpret_cast<std::uintptr_t>(v.data()), bytes);
    v.resize(n);
    return v;
}

namespace detail {

void *allocatePrepared(std::size_t bytes)
{
    if (bytes < (std::size_t(64) << 10)) {
        void *p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // From 64 KiB on malloc maps fresh pages for most calls: they are faulted in by one
    // call instead of one fault per page. Arrays from 1 MiB on start on a huge-page
    // boundary, so that all of them can have huge pages.
    const std::size_t align = bytes >= (std::size_t(1) << 20) ? kHuge : kPage;
    const std::size_t rounded = (bytes + align - 1) & ~(align - 1);
    void *p = std::aligned_alloc(align, rounded);
    if (!p)
        throw std::bad_alloc();
    prepare(reinterpret_cast<std::uintptr_t>(p), bytes);
    return p;
}

void releasePrepared(void *p) noexcept
{
    std::free(p);
}

} // namespace detail

} // namespace velmora::dsp
