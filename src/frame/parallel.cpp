#include "frame/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::frame::detail {

namespace {
std::int64_t hardwareThreads()
{
    static const std::int64_t hw = std::max(1u, std::thread::hardware_concurrency());
    return hw;
}
} // namespace

void forEachColumn(std::int64_t n, std::int64_t rows, const std::function<void(std::int64_t)> &fn)
{
    constexpr std::int64_t kMinCells = std::int64_t(1) << 19;
    const std::int64_t threads = std::min<std::int64_t>({n, hardwareThreads(), 8});
    if (threads < 2 || n * rows < kMinCells) {
        for (std::int64_t j = 0; j < n; ++j) fn(j);
        return;
    }
    std::atomic<std::int64_t> next{0};
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&] {
        for (std::int64_t j = next++; j < n; j = next++) {
            try {
                fn(j);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!error) error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::int64_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto &t : pool) t.join();
    if (error) std::rethrow_exception(error);
}

int rangeThreads(std::int64_t n, std::int64_t minPerThread)
{
    if (minPerThread < 1) minPerThread = 1;
    return int(std::clamp<std::int64_t>(n / minPerThread, 1, std::min<std::int64_t>(hardwareThreads(), 8)));
}

void forEachRange(std::int64_t n, std::int64_t minPerThread, std::int64_t align,
                  const std::function<void(std::int64_t, std::int64_t)> &fn)
{
    if (n <= 0) return;
    const std::int64_t threads = rangeThreads(n, minPerThread);
    if (threads < 2) {
        fn(0, n);
        return;
    }
    if (align < 1) align = 1;
    std::int64_t chunk = (n + threads - 1) / threads;
    chunk = (chunk + align - 1) / align * align;
    std::exception_ptr error;
    std::mutex errorMutex;
    auto work = [&](std::int64_t b, std::int64_t e) {
        try {
            fn(b, e);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) error = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (std::int64_t b = chunk; b < n; b += chunk) pool.emplace_back(work, b, std::min(n, b + chunk));
    work(0, std::min(n, chunk));
    for (auto &t : pool) t.join();
    if (error) std::rethrow_exception(error);
}

} // namespace velmora::frame::detail
