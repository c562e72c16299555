#include "fit/shares.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velmora::fit {

namespace {

QThreadPool &sharePool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 7));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

// How long the caller spins for the helpers' last shares before it sleeps (see runShares).
constexpr auto kJoinSpin = std::chrono::microseconds(50);

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// The state of one call, shared with helpers that may start after the call returned
// (they then find no share left and do not touch fn).
struct Run {
    std::size_t count = 0;
    const std::function<void(std::size_t)> *fn = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> ended{0};
    std::mutex lock;
    std::condition_variable allEnded;
    std::exception_ptr failure;

    // Takes shares until none is left.
    void work()
    {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                (*fn)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> g(lock);
                if (!failure)
                    failure = std::current_exception();
            }
            if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                const std::lock_guard<std::mutex> g(lock);
                allEnded.notify_all();
            }
        }
    }
};

// The cores other work leaves idle: the processors less the threads that run or wait to
// run (the kernel's count in /proc/loadavg, this thread among them), read at most every
// 50 ms. On a loaded machine a helper waits for a core while the caller waits for the
// helper's share, and the work takes longer than on the caller alone.
int idleCores()
{
    using Clock = std::chrono::steady_clock;
    static std::atomic<long long> readAt{-1000000};
    static std::atomic<int> idle{0};
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    long long last = readAt.load(std::memory_order_relaxed);
    if (now - last < 50 || !readAt.compare_exchange_strong(last, now))
        return idle.load(std::memory_order_relaxed);
    int running = 1;
    if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
        double a = 0, b = 0, c = 0;
        int total = 0;
        if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) != 5)
            running = 1;
        std::fclose(f);
    }
    const int cores = QThread::idealThreadCount();
    idle.store(std::max(0, cores - std::max(running, 1)), std::memory_order_relaxed);
    return idle.load(std::memory_order_relaxed);
}

std::atomic<int> fixedHelpers{-1};

}  // namespace

int shareHelpers()
{
    const int pool = QThread::idealThreadCount() > 1 ? sharePool().maxThreadCount() : 0;
    const int fixed = fixedHelpers.load(std::memory_order_relaxed);
    return std::min(pool, fixed >= 0 ? fixed : idleCores());
}

void setShareHelpers(int helpers)
{
    fixedHelpers.store(std::max(helpers, -1), std::memory_order_relaxed);
}

void runShares(std::size_t count, const std::function<void(std::size_t)> &fn, int helpers)
{
    if (helpers < 0)
        helpers = shareHelpers();
    const int pool = QThread::idealThreadCount() > 1 ? sharePool().maxThreadCount() : 0;
    helpers = int(std::min<std::size_t>(std::size_t(std::clamp(helpers, 0, pool)), count > 0 ? count - 1 : 0));
    if (helpers == 0) {
        std::exception_ptr failure;
        for (std::size_t i = 0; i < count; ++i) {
            try {
                fn(i);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    const auto run = std::make_shared<Run>();
    run->count = count;
    run->fn = &fn;
    for (int h = 0; h < helpers; ++h)
        sharePool().start([run] { run->work(); });
    run->work();
    // A short spin before sleeping: the shares a helper still runs end within some tens of
    // microseconds, and a caller that sleeps at every one of a fit's fifty calls gives its
    // core away each time and, on a loaded machine, waits for one again once woken.
    const auto ended = [&] { return run->ended.load(std::memory_order_acquire) == count; };
    for (const auto until = std::chrono::steady_clock::now() + kJoinSpin;
         !ended() && std::chrono::steady_clock::now() < until;)
        spinPause();
    if (!ended()) {
        std::unique_lock<std::mutex> g(run->lock);
        run->allEnded.wait(g, ended);
    }
    if (run->failure)
        std::rethrow_exception(run->failure);
}

}  // namespace velmora::fit
