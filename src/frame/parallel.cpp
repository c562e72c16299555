#include "frame/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace velmora::frame::detail {

namespace {

std::int64_t hardwareThreads()
{
    static const std::int64_t hw = std::max(1u, std::thread::hardware_concurrency());
    return hw;
}

thread_local bool insidePoolWorker = false;
// Set once the pool has been destroyed (at exit): loops then run on the calling thread.
std::atomic<bool> poolGone{false};
// How long a pool thread watches for the next loop before it sleeps (the caller waits
// a quarter of it for the threads still inside its loop). A loop that finds the
// threads asleep pays for waking each of them, and waits again for the last one to
// wake it in turn; the ten copies of a frame of ten columns of 10^5 rows took 0.36–0.46
// ms so, 0.33–0.38 ms with threads still watching.
constexpr std::int64_t kSpinNs = 50'000;
thread_local bool dispatchingHere = false;   // this thread is running a loop on the pool

// Polls done() for up to `ns` nanoseconds; whether it came true.
template <class F> bool spinUntil(F &&done, std::int64_t ns)
{
    if (done()) return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    while (true) {
        for (int i = 0; i < 64; ++i) {
#if defined(__SSE2__)
            _mm_pause();
#endif
            if (done()) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

// A few threads kept for the library's parallel loops, so a loop does not pay for
// starting threads. One loop runs on the pool at a time; a loop started while the
// pool is busy, or from inside a pool thread, runs on its own calling thread.
//
// A loop is handed to the threads through atomics alone, without a mutex: on a machine
// busy with other work a thread is often preempted, and one preempted while holding a
// lock that every thread of the pool takes on waking held up the whole loop (a third
// of the ten loops of a ten-column build started a millisecond or more late). `state_`
// holds the loop's number and whether it is open to join; a thread joins by counting
// itself in `active_` and then seeing the same loop still open, and the caller, once
// its own share is done, closes the loop and then waits for `active_` to fall to
// zero, so that no thread is still inside the loop's function when run returns.
class Pool {
public:
    static Pool &instance()
    {
        static Pool pool;
        return pool;
    }

    // Runs fn(i) for i in [0, count) on the pool and the calling thread; false when the
    // pool cannot take the loop now (the caller then runs it itself).
    bool run(size_t count, const std::function<void(size_t)> &fn)
    {
        if (insidePoolWorker || dispatchingHere || workers_.empty()) return false;
        std::unique_lock<std::mutex> dispatch(dispatch_, std::try_to_lock);
        if (!dispatch.owns_lock()) return false;
        struct Mark {
            Mark() { dispatchingHere = true; }
            ~Mark() { dispatchingHere = false; }
        } mark;
        // The loop's fields are written before it is opened, and read by the threads
        // only after they have seen it open (no thread is inside a loop now).
        job_ = &fn;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        error_ = nullptr;
        const std::uint32_t loop = (state_.load(std::memory_order_relaxed) >> 1) + 1;
        state_.store((loop << 1) | 1u);
        state_.notify_all();
        work(fn, count);
        state_.store(loop << 1);   // closed: threads waking from now on stay out
        // The threads still inside are finishing a range each, usually short: looked
        // at for a while before sleeping on it.
        if (!spinUntil([&] { return active_.load() == 0; }, kSpinNs / 4))
            for (int a; (a = active_.load()) != 0;) active_.wait(a);
        job_ = nullptr;
        const std::exception_ptr error = error_;
        if (error) std::rethrow_exception(error);
        return true;
    }

private:
    Pool()
    {
        const std::int64_t n = std::min<std::int64_t>(hardwareThreads(), 8) - 1;
        for (std::int64_t t = 0; t < n; ++t) workers_.emplace_back([this] { loop(); });
    }

    ~Pool()
    {
        poolGone = true;
        stop_ = true;
        state_.store(((state_.load() >> 1) + 1) << 1);
        state_.notify_all();
        for (auto &w : workers_) w.join();
    }

    void work(const std::function<void(size_t)> &fn, size_t count)
    {
        for (size_t i = next_++; i < count; i = next_++) {
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex_);
                if (!error_) error_ = std::current_exception();
            }
        }
    }

    void loop()
    {
        insidePoolWorker = true;
        std::uint32_t seen = 0;   // the number of the last loop this thread looked at
        while (true) {
            std::uint32_t s = 0;
            // Loops often follow each other closely (one for each column of a frame
            // being built): a thread watches for the next one a while before it
            // sleeps, so that the next loop is taken without waking it.
            spinUntil([&] { return stop_ || (state_.load() >> 1) != seen; }, kSpinNs);
            while (!stop_ && ((s = state_.load()) >> 1) == seen) state_.wait(s);
            if (stop_) return;
            seen = s >> 1;
            if (!(s & 1u)) continue;   // closed before this thread came
            active_.fetch_add(1);
            // Still the same loop, still open: the caller will wait for this thread.
            if (state_.load() == s) work(*job_, count_);
            if (active_.fetch_sub(1) == 1) active_.notify_all();
        }
    }

    std::mutex dispatch_;
    std::mutex errorMutex_;
    const std::function<void(size_t)> *job_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<std::uint32_t> state_{0};   // loop number << 1 | open
    std::atomic<int> active_{0};            // threads counted into the current loop
    std::exception_ptr error_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

// fn(i) for i in [0, count), on the pool when it is free, else one after the other.
void runParallel(size_t count, const std::function<void(size_t)> &fn)
{
    if (count > 1 && !poolGone && Pool::instance().run(count, fn)) return;
    for (size_t i = 0; i < count; ++i) fn(i);
}

} // namespace

bool canRunOnThreads() { return !insidePoolWorker && !dispatchingHere && !poolGone; }

bool tryOnPool(size_t count, const std::function<void(size_t)> &fn)
{
    return !poolGone && Pool::instance().run(count, fn);
}

void forEachColumn(std::int64_t n, std::int64_t rows, const std::function<void(std::int64_t)> &fn)
{
    constexpr std::int64_t kMinCells = std::int64_t(1) << 19;
    if (n < 2 || n * rows < kMinCells) {
        for (std::int64_t j = 0; j < n; ++j) fn(j);
        return;
    }
    runParallel(size_t(n), [&](size_t j) { fn(std::int64_t(j)); });
}

int rangeThreads(std::int64_t n, std::int64_t minPerThread)
{
    if (minPerThread < 1) minPerThread = 1;
    return int(std::clamp<std::int64_t>(n / minPerThread, 1, std::min<std::int64_t>(hardwareThreads(), 8)));
}

std::vector<std::pair<std::int64_t, std::int64_t>> rangeChunks(std::int64_t n, std::int64_t minPerThread,
                                                               std::int64_t align)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (n <= 0) return out;
    const std::int64_t threads = rangeThreads(n, minPerThread);
    if (align < 1) align = 1;
    std::int64_t chunk = (n + threads - 1) / threads;
    chunk = (chunk + align - 1) / align * align;
    for (std::int64_t b = 0; b < n; b += chunk) out.emplace_back(b, std::min(n, b + chunk));
    return out;
}

void forEachChunk(const std::vector<std::pair<std::int64_t, std::int64_t>> &chunks,
                  const std::function<void(size_t, std::int64_t, std::int64_t)> &fn)
{
    runParallel(chunks.size(), [&](size_t t) { fn(t, chunks[t].first, chunks[t].second); });
}

void forEachRange(std::int64_t n, std::int64_t minPerThread, std::int64_t align,
                  const std::function<void(std::int64_t, std::int64_t)> &fn)
{
    forEachChunk(rangeChunks(n, minPerThread, align), [&](size_t, std::int64_t b, std::int64_t e) { fn(b, e); });
}

void populatePages(void *data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t page = 4096;
    if (!data || bytes < page) return;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
    // Older kernels refuse the advice; the pages are then faulted in where first written.
    if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

#if defined(__SSE2__)
// The stores of 64 bytes at a time past the caches, d 16-byte aligned.
void streamBlocksSse2(char *d, const char *s, size_t blocks)
{
    for (size_t i = 0; i < blocks; ++i, d += 64, s += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i *>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i *>(d + 48), e);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same with 32-byte stores, d 32-byte aligned and blocks even: a tenth to a fifth
// faster here from memory, and a quarter from the caches (800 KB on one thread).
__attribute__((target("avx2"))) void streamBlocksAvx2(char *d, const char *s, size_t blocks)
{
    for (size_t i = 0; i < blocks; i += 2, d += 128, s += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 64));
        const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 96));
        _mm256_stream_si256(reinterpret_cast<__m256i *>(d), a);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(d + 32), b);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(d + 64), c);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(d + 96), e);
    }
}
const bool haveAvx2 = __builtin_cpu_supports("avx2");
#else
constexpr bool haveAvx2 = false;
#endif
#endif

} // namespace

void streamToFresh(void *dst, const void *src, size_t bytes)
{
#if defined(__SSE2__)
    if (bytes >= 4096) {
        char *d = static_cast<char *>(dst);
        const char *s = static_cast<const char *>(src);
        const size_t head = (32 - (reinterpret_cast<std::uintptr_t>(d) & 31)) & 31;
        std::memcpy(d, s, head);
        d += head;
        s += head;
        bytes -= head;
        size_t blocks = bytes / 64;
#if defined(__x86_64__) || defined(__i386__)
        if (haveAvx2) {
            blocks &= ~size_t(1);   // the AVX2 loop copies two blocks at a time
            streamBlocksAvx2(d, s, blocks);
        } else
#endif
            streamBlocksSse2(d, s, blocks);
        _mm_sfence();
        std::memcpy(d + blocks * 64, s + blocks * 64, bytes - blocks * 64);
        return;
    }
#endif
    if (bytes) std::memcpy(dst, src, bytes);
}

void copyToFresh(void *dst, const void *src, size_t bytes)
{
    constexpr size_t kStreamFrom = size_t(256) << 10;
    if (bytes >= kStreamFrom) streamToFresh(dst, src, bytes);
    else if (bytes) std::memcpy(dst, src, bytes);
}

std::vector<std::pair<std::int64_t, std::int64_t>> MaskChunks::outputChunks() const
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (size_t t = 0; t + 1 < offset.size(); ++t) out.emplace_back(std::int64_t(offset[t]), std::int64_t(offset[t + 1]));
    return out;
}

std::vector<std::pair<std::int64_t, std::int64_t>> workChunks(std::int64_t n, std::int64_t minPerChunk)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    if (n <= 0) return out;
    if (minPerChunk < 1) minPerChunk = 1;
    const std::int64_t threads = rangeThreads(n, minPerChunk);
    if (threads < 2) return {{0, n}};
    const std::int64_t pieces = std::min<std::int64_t>(threads * 4, n / minPerChunk);
    std::int64_t chunk = (n + pieces - 1) / pieces;
    chunk = (chunk + 63) / 64 * 64;
    for (std::int64_t b = 0; b < n; b += chunk) out.emplace_back(b, std::min(n, b + chunk));
    return out;
}

MaskChunks maskChunks(const std::uint8_t *keep, std::int64_t n, std::int64_t minPerThread)
{
    MaskChunks m;
    m.chunks = workChunks(n, minPerThread);
    std::vector<size_t> counts(m.chunks.size(), 0);
    forEachChunk(m.chunks, [&](size_t t, std::int64_t b, std::int64_t e) {
        size_t k = 0;
        for (std::int64_t i = b; i < e; ++i) k += keep[i] ? 1 : 0;
        counts[t] = k;
    });
    m.offset.assign(m.chunks.size() + 1, 0);
    for (size_t t = 0; t < counts.size(); ++t) m.offset[t + 1] = m.offset[t] + counts[t];
    return m;
}

std::pair<std::int64_t, std::int64_t> extremes(std::span<const std::int64_t> positions)
{
    const auto chunks = workChunks(std::int64_t(positions.size()), kPlainRowsPerThread * 2);
    std::vector<std::pair<std::int64_t, std::int64_t>> part(
        chunks.size(), {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()});
    forEachChunk(chunks, [&](size_t t, std::int64_t b, std::int64_t e) {
        std::int64_t lo = part[t].first, hi = part[t].second;
        const std::int64_t *p = positions.data();
        for (std::int64_t i = b; i < e; ++i) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        part[t] = {lo, hi};
    });
    std::pair<std::int64_t, std::int64_t> out{std::numeric_limits<std::int64_t>::max(),
                                              std::numeric_limits<std::int64_t>::min()};
    for (const auto &[lo, hi] : part) {
        out.first = std::min(out.first, lo);
        out.second = std::max(out.second, hi);
    }
    return out;
}

} // namespace velmora::frame::detail
