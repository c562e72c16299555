#include "trace/minmaxpyramid.h"

#include "core/errors.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <thread>

namespace velmora::trace {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Levels are added until the top one has at most this many bins.
constexpr size_t kTopBins = 4096;

// (min, max) of every bin [b0, b1) of `base` samples; a bin of nothing but NaN or
// infinities gives NaN. Also adds the finite samples and their count to sum and count.
// Infinities are skipped like NaN: one +Inf sample made the range, the mean and every
// column it fell in infinite, and the plot drew nothing at all.
// Sample i is p[i * stride]; Strided false reads them contiguously (stride ignored), so the
// common case keeps its tight loop.
template <class T, bool Strided, class B>
void minmaxBins(const T *p, size_t stride, size_t n, size_t base, size_t b0, size_t b1, B *out, double &sum,
                size_t &count)
{
    const size_t st = Strided ? stride : 1;
    for (size_t b = b0; b < b1; ++b) {
        const size_t s0 = b * base;
        const size_t s1 = std::min(n, s0 + base);
        double mn = std::numeric_limits<double>::infinity();
        double mx = -std::numeric_limits<double>::infinity();
        if constexpr (std::is_floating_point_v<T>) {
            // Comparisons with NaN are false, so NaN fails the test as infinities do.
            constexpr T kMax = std::numeric_limits<T>::max();
            T lo = std::numeric_limits<T>::infinity(), hi = -std::numeric_limits<T>::infinity();
            double acc = 0;
            size_t valid = 0;
            for (size_t i = s0; i < s1; ++i) {
                const T v = p[i * st];
                const bool ok = v >= -kMax && v <= kMax;
                lo = ok && v < lo ? v : lo;
                hi = ok && v > hi ? v : hi;
                acc += ok ? double(v) : 0.0;
                valid += ok;
            }
            sum += acc;
            count += valid;
            mn = double(lo);
            mx = double(hi);
        } else {
            T lo = p[s0 * st], hi = p[s0 * st];
            double acc = 0;
            for (size_t i = s0; i < s1; ++i) {
                const T v = p[i * st];
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
                acc += double(v);
            }
            sum += acc;
            count += s1 - s0;
            mn = double(lo);
            mx = double(hi);
        }
        B *o = out + 2 * (b - b0);
        if (mn > mx) {
            o[0] = o[1] = std::numeric_limits<B>::quiet_NaN();
        } else {
            o[0] = B(mn);
            o[1] = B(mx);
        }
    }
}

void merge(std::pair<double, double> &acc, std::pair<double, double> v)
{
    if (std::isnan(v.first))
        return;
    if (std::isnan(acc.first)) {
        acc = v;
        return;
    }
    acc.first = std::min(acc.first, v.first);
    acc.second = std::max(acc.second, v.second);
}

// Threads shared by every build. A job is taken by an idle thread; when none is idle a
// thread is added, so builds that overlap still run side by side as they would on
// threads of their own. Starting a build's threads anew took the GUI thread 1 to 7 ms
// per redraw on a busy machine.
class BuildThreads {
public:
    static BuildThreads &shared()
    {
        // Never destroyed: its threads wait for jobs until the process ends.
        static BuildThreads *threads = new BuildThreads;
        return *threads;
    }

    // Runs `job` on `count` threads at once.
    void post(unsigned count, const std::function<void()> &job)
    {
        size_t missing = 0;
        {
            std::lock_guard lock(mutex_);
            jobs_.insert(jobs_.end(), count, job);
            // Every job not taken yet finds a waiting thread or a new one.
            missing = jobs_.size() > idle_ ? jobs_.size() - idle_ : 0;
        }
        if (count > missing)
            ready_.notify_all();
        for (size_t i = 0; i < missing; ++i)
            std::thread([this] { serve(); }).detach();
    }

private:
    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return !jobs_.empty(); });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    size_t idle_ = 0;
};

} // namespace

MinMaxPyramid::MinMaxPyramid(NdArray samples) : samples_(std::move(samples))
{
    if (samples_.ndim() != 1)
        throw ValueError(QStringLiteral("a trace needs a 1-D sample array"));
    n_ = samples_.size();
    init();
}

MinMaxPyramid::MinMaxPyramid(NdArray rows, size_t column) : samples_(std::move(rows))
{
    if (samples_.ndim() != 2)
        throw ValueError(QStringLiteral("a column of a trace needs a 2-D array"));
    const size_t cols = samples_.shape()[1];
    if (column >= cols)
        throw ValueError(QStringLiteral("column %1 is out of bounds for %2 columns").arg(column).arg(cols));
    n_ = samples_.shape()[0];
    stride_ = cols;
    offset_ = column;
    init();
}

MinMaxPyramid::MinMaxPyramid(std::shared_ptr<const SampleBlocks> blocks) : blocks_(std::move(blocks))
{
    if (!blocks_)
        throw ValueError(QStringLiteral("a trace read in blocks needs its blocks"));
    n_ = blocks_->size();
    init();
}

void MinMaxPyramid::init()
{
    // One-byte samples take bins twice as long, so that the float pairs stay below a
    // tenth of the samples' memory.
    baseBin_ = !blocks_ && dtypeSize(samples_.dtype()) == 1 ? 128 : 64;
    // Bins hold float32 pairs where float32 holds every sample exactly, float64 pairs
    // otherwise. Float32 bins of float64 (or 32- and 64-bit integer) samples drew a
    // column's extremes rounded to float32: around 1e8 in steps of 8, a trace of noise
    // of +-3 drew as a flat line with steps, and finite samples beyond 3.4e38 became
    // infinite, which blanked the curve and its range.
    if (blocks_) {
        wide_ = true;
    } else {
        const DType t = samples_.dtype();
        wide_ = t == DType::Float64 || (dtypeSize(t) >= 4 && t != DType::Float32);
    }
    size_t bins = (n_ + baseBin_ - 1) / baseBin_;
    size_t bin = baseBin_;
    for (;;) {
        Level l;
        l.bin = bin;
        l.count = 2 * bins;
        if (wide_)
            l.wide.reset(new double[l.count]);
        else
            l.mm.reset(new float[l.count]);
        levels_.push_back(std::move(l));
        if (bins <= kTopBins)
            break;
        bins = (bins + factor() - 1) / factor();
        bin *= factor();
    }
    chunks_ = (levels_[0].bins() + chunkBins_ - 1) / chunkBins_;
    chunkDone_ = std::make_unique<std::atomic<unsigned char>[]>(std::max<size_t>(chunks_, 1));
    for (size_t c = 0; c < chunks_; ++c)
        chunkDone_[c].store(0, std::memory_order_relaxed);
    chunkSum_.assign(chunks_, 0.0);
    chunkCount_.assign(chunks_, 0);
}

MinMaxPyramid::~MinMaxPyramid() { cancel(); }

void MinMaxPyramid::build(int threads)
{
    if (started_)
        return;
    started_ = true;
    if (chunks_ == 0) {
        levelsReady_.store(true, std::memory_order_release);
        return;
    }
    unsigned count = threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency());
    count = unsigned(std::min<size_t>(count, chunks_));
    running_.store(int(count));
    jobs_ = int(count);
    if (blocks_)
        buildReader_ = blocks_->reader();
    BuildThreads::shared().post(count, [this] {
        work();
        // The last access to this pyramid: wait() returns only after it.
        std::lock_guard lock(jobsMutex_);
        if (--jobs_ == 0) {
            buildReader_ = nullptr;   // what it read may go now
            jobsDone_.notify_all();
        }
    });
}

void MinMaxPyramid::buildNow(int threads)
{
    build(threads);
    wait();
}

void MinMaxPyramid::wait()
{
    std::unique_lock lock(jobsMutex_);
    jobsDone_.wait(lock, [this] { return jobs_ == 0; });
}

void MinMaxPyramid::cancel()
{
    cancel_.store(true);
    wait();
}

double MinMaxPyramid::progress() const
{
    return chunks_ == 0 ? 1.0 : double(doneChunks_.load(std::memory_order_acquire)) / double(chunks_);
}

size_t MinMaxPyramid::binSize(int level) const
{
    return level <= 0 ? 1 : levels_[size_t(level - 1)].bin;
}

size_t MinMaxPyramid::memoryBytes() const
{
    size_t bytes = chunks_ * (1 + sizeof(double) + sizeof(size_t));
    for (const Level &l : levels_)
        bytes += l.count * (wide_ ? sizeof(double) : sizeof(float));
    return bytes;
}

void MinMaxPyramid::workOnBlocks()
{
    Level &l1 = levels_[0];
    const size_t nb = l1.bins();
    // A chunk is read a part at a time: a few hundred kilobytes a thread.
    constexpr size_t kPartBins = 1024;
    std::vector<double> part;
    while (!cancel_.load(std::memory_order_relaxed)) {
        const size_t c = nextChunk_.fetch_add(1);
        if (c >= chunks_)
            break;
        const size_t b1 = std::min(nb, (c + 1) * chunkBins_);
        for (size_t b0 = c * chunkBins_; b0 < b1; b0 += kPartBins) {
            const size_t e = std::min(b1, b0 + kPartBins);
            const size_t s0 = b0 * baseBin_, s1 = std::min(n_, e * baseBin_);
            part.resize(s1 - s0);
            buildReader_(s0, s1 - s0, part.data());
            minmaxBins<double, false>(part.data(), 1, s1 - s0, baseBin_, 0, e - b0, l1.wide.get() + 2 * b0,
                                      chunkSum_[c], chunkCount_[c]);
        }
        chunkDone_[c].store(1, std::memory_order_release);
        doneChunks_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void MinMaxPyramid::work()
{
    Level &l1 = levels_[0];
    const size_t nb = l1.bins();
    if (blocks_)
        workOnBlocks();
    else visitDType(samples_.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = static_cast<const T *>(samples_.rawData()) + offset_;
        for (;;) {
            if (cancel_.load(std::memory_order_relaxed))
                break;
            const size_t c = nextChunk_.fetch_add(1);
            if (c >= chunks_)
                break;
            const size_t b0 = c * chunkBins_;
            const size_t b1 = std::min(nb, b0 + chunkBins_);
            withBins(l1, [&](auto *mm) {
                auto *out = mm + 2 * b0;
                if (stride_ == 1)
                    minmaxBins<T, false>(p, 1, n_, baseBin_, b0, b1, out, chunkSum_[c], chunkCount_[c]);
                else
                    minmaxBins<T, true>(p, stride_, n_, baseBin_, b0, b1, out, chunkSum_[c], chunkCount_[c]);
            });
            chunkDone_[c].store(1, std::memory_order_release);
            doneChunks_.fetch_add(1, std::memory_order_acq_rel);
        }
    });
    // The last worker out builds the upper levels from a complete level 1.
    if (running_.fetch_sub(1) == 1 && doneChunks_.load() == chunks_ && !cancel_.load())
        buildUpper();
}

void MinMaxPyramid::buildUpper()
{
    for (size_t k = 1; k < levels_.size(); ++k) {
        const Level &lo = levels_[k - 1];
        Level &hi = levels_[k];
        withBins(lo, [&](const auto *from) {
            using B = std::remove_const_t<std::remove_pointer_t<decltype(from)>>;
            B *to = nullptr;
            if constexpr (std::is_same_v<B, double>)
                to = hi.wide.get();
            else
                to = hi.mm.get();
            for (size_t b = 0; b < hi.bins(); ++b) {
                std::pair<double, double> acc{kNaN, kNaN};
                const size_t a = b * factor(), e = std::min(lo.bins(), a + factor());
                for (size_t i = a; i < e; ++i)
                    merge(acc, {from[2 * i], from[2 * i + 1]});
                to[2 * b] = B(acc.first);
                to[2 * b + 1] = B(acc.second);
            }
        });
    }
    levelsReady_.store(true, std::memory_order_release);
}

std::optional<size_t> MinMaxPyramid::nonFinite() const
{
    if (!ready())
        return std::nullopt;
    size_t finite = 0;
    for (size_t c = 0; c < chunks_; ++c)
        finite += chunkCount_[c];
    return n_ - finite;
}

std::optional<double> MinMaxPyramid::mean() const
{
    if (!ready())
        return std::nullopt;
    double sum = 0;
    size_t count = 0;
    for (size_t c = 0; c < chunks_; ++c) {
        sum += chunkSum_[c];
        count += chunkCount_[c];
    }
    return count ? sum / double(count) : kNaN;
}

std::vector<double> MinMaxPyramid::samplesAt(size_t a, size_t b) const
{
    std::vector<double> out(b - a);
    if (blocks_)
        blocks_->reader()(a, b - a, out.data());
    else
        for (size_t i = a; i < b; ++i)
            out[i - a] = samples_.at(offset_ + i * stride_);
    return out;
}

bool MinMaxPyramid::chunkReady(size_t bin) const
{
    return chunkDone_[bin / chunkBins_].load(std::memory_order_acquire) != 0;
}

std::pair<double, double> MinMaxPyramid::rawRange(size_t a, size_t b) const
{
    std::pair<double, double> acc{kNaN, kNaN};
    if (a >= b)
        return acc;
    // The finite extremes of value(i) over [a, b); NaN, NaN when there are none.
    const auto finiteRange = [&](auto value) {
        double mn = std::numeric_limits<double>::infinity(), mx = -mn;
        for (size_t i = a; i < b; ++i) {
            const double v = value(i);
            if (!std::isfinite(v))
                continue;
            mn = v < mn ? v : mn;
            mx = v > mx ? v : mx;
        }
        if (mn <= mx)
            acc = {mn, mx};
    };
    if (blocks_) {
        const std::vector<double> read = samplesAt(a, b);
        finiteRange([&](size_t i) { return read[i - a]; });
        return acc;
    }
    visitDType(samples_.dtype(), [&](auto *tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const T *p = static_cast<const T *>(samples_.rawData()) + offset_;
        finiteRange([&](size_t i) { return double(p[i * stride_]); });
    });
    return acc;
}

std::pair<double, double> MinMaxPyramid::binRange(int level, size_t a, size_t b) const
{
    std::pair<double, double> acc{kNaN, kNaN};
    const Level &l = levels_[size_t(level - 1)];
    b = std::min(b, l.bins());
    size_t i = a;
    while (i < b) {
        size_t stop = b;
        if (level == 1) {
            // Chunk by chunk: a chunk not built yet adds nothing.
            stop = std::min(b, (i / chunkBins_ + 1) * chunkBins_);
            if (!chunkReady(i)) {
                i = stop;
                continue;
            }
        }
        withBins(l, [&](const auto *mm) {
            using B = std::remove_const_t<std::remove_pointer_t<decltype(mm)>>;
            B mn = std::numeric_limits<B>::infinity(), mx = -mn;
            for (; i < stop; ++i) {
                const B lo = mm[2 * i], hi = mm[2 * i + 1];
                mn = lo < mn ? lo : mn;
                mx = hi > mx ? hi : mx;
            }
            if (mn <= mx)
                merge(acc, {double(mn), double(mx)});
        });
    }
    return acc;
}

std::pair<double, double> MinMaxPyramid::range(size_t first, size_t last) const
{
    last = std::min(last, n_);
    if (first >= last)
        return {kNaN, kNaN};
    const int top = ready() ? levels() : 1;
    const bool any = doneChunks_.load(std::memory_order_acquire) > 0;
    for (int level = top; level >= 1 && any; --level) {
        const size_t bin = binSize(level);
        const size_t a = (first + bin - 1) / bin, e = last / bin;
        if (a >= e)
            continue;
        std::pair<double, double> acc = binRange(level, a, e);
        merge(acc, range(first, a * bin));
        merge(acc, range(e * bin, last));
        return acc;
    }
    // Shorter than two bins of level 1: the samples themselves. Before anything is
    // built a long range is unknown.
    if (!any && last - first > 4 * baseBin_)
        return {kNaN, kNaN};
    return rawRange(first, last);
}

void MinMaxPyramid::envelope(double first, double last, int columns, std::vector<double> &pos,
                             std::vector<double> &val) const
{
    pos.clear();
    val.clear();
    const double n = double(n_);
    first = std::clamp(first, 0.0, n);
    last = std::clamp(last, first, n);
    const double span = last - first;
    if (n_ == 0 || span <= 0 || columns <= 0)
        return;
    if (span <= 4.0 * columns) {
        // Few samples: each one, with its neighbours beyond the edges so the line
        // runs out of the view.
        const size_t a = size_t(std::max(0.0, std::floor(first) - 1));
        const size_t b = size_t(std::min(n, std::ceil(last) + 1));
        pos.reserve(b - a);
        val.reserve(b - a);
        const std::vector<double> values = samplesAt(a, b);
        for (size_t i = a; i < b; ++i) {
            const double v = values[i - a];
            pos.push_back(double(i));
            val.push_back(std::isfinite(v) ? v : kNaN);   // a gap, as NaN is
        }
        return;
    }
    const double s = span / columns;   // samples per column
    int level = 0;
    const int top = ready() ? levels() : 1;
    for (int l = top; l >= 1; --l)
        if (double(binSize(l)) * 4 <= s) {
            level = l;
            break;
        }
    pos.reserve(size_t(2 * columns));
    val.reserve(size_t(2 * columns));
    for (int c = 0; c < columns; ++c) {
        const double lo = first + c * s;
        // Samples [floor(lo), end) of the column. The last one also holds the sample on
        // the view's right edge, where the view limits put the last sample: ceil() of
        // that edge (or of first + columns * s, a rounding short of it) left it out, and
        // a spike there vanished whenever the view rested on the end of the recording.
        const double end = c + 1 == columns ? std::floor(last) + 1 : std::ceil(first + (c + 1) * s);
        std::pair<double, double> mm;
        if (level == 0) {
            mm = rawRange(size_t(lo), std::min(n_, size_t(end)));
        } else {
            const double bin = double(binSize(level));
            mm = binRange(level, size_t(lo / bin), size_t(std::ceil(end / bin)));
        }
        const double x = first + (c + 0.5) * s;
        pos.push_back(x);
        val.push_back(mm.first);
        pos.push_back(x);
        val.push_back(mm.second);
    }
}

} // namespace velmora::trace
