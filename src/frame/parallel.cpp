#include "frame/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::frame::detail {

void forEachColumn(std::int64_t n, std::int64_t rows, const std::function<void(std::int64_t)> &fn)
{
    constexpr std::int64_t kMinCells = std::int64_t(1) << 19;
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::int64_t threads = std::min<std::int64_t>({n, std::int64_t(hw), 8});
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

} // namespace velmora::frame::detail
