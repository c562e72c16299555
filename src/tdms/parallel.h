#pragma once
// What the TDMS reader and its scaling share: running jobs on a few threads and
// fresh arrays whose pages those threads touch first.
#include "core/ndarray.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::tdms::detail {

constexpr unsigned kThreads = 8;
// Bytes of work from which a further thread pays for itself.
constexpr std::uint64_t kBytesPerThread = std::uint64_t(2) << 20;
constexpr std::uint64_t kPiece = std::uint64_t(4) << 20;

// The processor cores, asked of the system once.
unsigned cores();

// Runs job(k, worker) for k in [0, count) on up to `threads` threads (the caller's
// among them as worker 0; every worker number is below kThreads). The first
// exception a job throws is rethrown once every thread has stopped; no new job
// starts after it.
template <class Fn> void inParallel(std::size_t count, std::uint64_t threads, const Fn &job)
{
    threads = std::min<std::uint64_t>({threads, std::uint64_t(count), std::min(cores(), kThreads)});
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    const auto work = [&](unsigned worker) {
        for (std::size_t k; !failed && (k = next.fetch_add(1)) < count;) {
            try {
                job(k, worker);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work, t);
    } catch (const std::system_error &) {
        // No more threads to be had: the ones started and this one do the rest.
    }
    work(0);
    for (std::thread &t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

// A zero-filled array whose large blocks are advised to huge pages before their
// first touch, which happens on several threads: faulting in 4 KB pages one by one
// on one thread costs more than the read.
NdArray freshArray(DType t, NdArray::Shape shape);

} // namespace velmora::tdms::detail

