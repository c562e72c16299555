#pragma once
// MinMaxPyramid: the minimum and the maximum of every bin of a long sample array, at a
// few bin sizes, so that a trace of hundreds of millions of samples is drawn from a few
// thousand points and no short spike vanishes when zoomed out.
//
// - Level 0 is the samples themselves; level 1 holds (min, max) of every bin of
//   baseBin() samples; every further level merges factor() bins of the level below,
//   until a level has at most a few thousand bins. Bins are float32 pairs where float32
//   holds every sample exactly (float32, integers of up to 16 bits), float64 pairs
//   otherwise, so a column's extremes are the samples' own; the whole pyramid takes
//   less than 10 % of the samples' memory for every element type.
// - build() runs on worker threads (all cores by default) and returns at once; the
//   threads are kept for later builds, so that a redraw after an edit starts none. Level 1
//   is cut into chunks that become readable one by one, so a view can be drawn from
//   what is ready while the rest is built; the upper levels follow level 1.
// - envelope() gives, for a sample range and a number of pixel columns, the polyline of
//   (position, min) and (position, max) per column, or the samples themselves when the
//   range holds few enough of them. Samples that are not finite (NaN, infinities) are
//   skipped; a column of nothing but those (or of chunks not built yet) gives NaN
//   values, a gap in the line.
//
// The samples are held (shared) for the pyramid's life and must not be written while a
// build runs: cancel() (or the destructor) stops the workers and waits for them. A pyramid
// of one column of a 2-D array (a fit trace of two columns) reads that column in place,
// every cols-th element, and is the same, bin for bin, as the pyramid of a copy of the
// column in the array's element type.
// A pyramid of samples read in blocks (SampleBlocks: a column that no array holds whole)
// is the same, bin for bin, as the pyramid of those samples in an array of doubles; it
// holds a reader of them only while its build runs, and takes one for each query that
// reads samples (a zoomed-in envelope, the ends of a range).
// envelope(), range() and the progress calls may run on any thread during a build.
#include "core/ndarray.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::trace {

// Samples as doubles, read a block at a time from wherever they are made.
class SampleBlocks {
public:
    virtual ~SampleBlocks() = default;
    virtual size_t size() const = 0;
    // (first, count, out): samples [first, first + count) into out, from any thread.
    using Reader = std::function<void(size_t first, size_t count, double *out)>;
    // A reader; what it reads stays readable while the reader lives.
    virtual Reader reader() const = 0;
};

class MinMaxPyramid {
public:
    // Keeps samples (a 1-D array of any numeric type, shared, not copied).
    explicit MinMaxPyramid(NdArray samples);
    // Keeps rows (a 2-D array of any numeric type, shared, not copied) and reads its
    // column `column` as the samples.
    MinMaxPyramid(NdArray rows, size_t column);
    // Reads the samples through blocks (bins of float64 samples).
    explicit MinMaxPyramid(std::shared_ptr<const SampleBlocks> blocks);
    ~MinMaxPyramid();
    MinMaxPyramid(const MinMaxPyramid &) = delete;
    MinMaxPyramid &operator=(const MinMaxPyramid &) = delete;

    // Starts the workers (threads <= 0: one per core); a second call does nothing.
    void build(int threads = 0);
    // Builds on the calling thread's behalf and returns when everything is built.
    void buildNow(int threads = 0);
    // Waits for a running build.
    void wait();
    // Stops a running build and waits for its workers; what was built stays readable.
    void cancel();
    // Every level is built.
    bool ready() const { return levelsReady_.load(std::memory_order_acquire); }
    // Share of the chunks of level 1 built, 0 to 1.
    double progress() const;

    size_t size() const { return n_; }
    // The array read (shared with whoever handed it in): the samples, or the 2-D array
    // whose column is read; empty for samples read through blocks.
    const NdArray &samples() const { return samples_; }
    // Elements from one sample to the next in samples(): 1, or its columns.
    size_t stride() const { return stride_; }
    size_t baseBin() const { return baseBin_; }
    static constexpr size_t factor() { return 8; }
    // Levels above the samples.
    int levels() const { return int(levels_.size()); }
    // Samples per bin of a level (level 0: 1).
    size_t binSize(int level) const;
    // Bytes the pyramid holds beside the samples.
    size_t memoryBytes() const;

    // The polyline of [first, last) (sample positions, clamped to the samples) drawn on
    // columns pixel columns: positions and values, in increasing position.
    void envelope(double first, double last, int columns, std::vector<double> &pos, std::vector<double> &val) const;
    // (min, max) of the samples [first, last) (clamped), samples that are not finite
    // skipped, read from the coarsest level that fits and the samples at the ends;
    // (NaN, NaN) when nothing is known (empty range, nothing finite, not built yet).
    std::pair<double, double> range(size_t first, size_t last) const;
    // Mean of the finite samples (NaN when there is none); nullopt until the pyramid is
    // built.
    std::optional<double> mean() const;
    // Samples that are not finite (NaN, infinities); nullopt until the pyramid is built.
    std::optional<size_t> nonFinite() const;

private:
    struct Level {
        size_t bin = 1;              // samples per bin
        // min, max per bin, written by the build before anything reads them (level 1
        // chunk by chunk, the upper levels before ready()); left unwritten until then,
        // so that making a pyramid touches none of its memory on the calling thread.
        std::unique_ptr<float[]> mm;     // float32 bins
        std::unique_ptr<double[]> wide;  // float64 bins (wide_)
        size_t count = 0;            // values in mm or wide
        size_t bins() const { return count / 2; }
    };
    void work();
    void buildUpper();
    // Calls f with the bins of level l, as float * or double *.
    template <class F> void withBins(const Level &l, F &&f) const
    {
        if (wide_)
            f(l.wide.get());
        else
            f(l.mm.get());
    }
    // min/max of samples [a, b) straight from the array.
    std::pair<double, double> rawRange(size_t a, size_t b) const;
    // min/max of bins [a, b) of a level (level 1 only where its chunks are built).
    std::pair<double, double> binRange(int level, size_t a, size_t b) const;
    bool chunkReady(size_t bin) const;
    void init();
    // Samples [a, b) as doubles (from the blocks, or the array).
    std::vector<double> samplesAt(size_t a, size_t b) const;
    void workOnBlocks();

    NdArray samples_;
    std::shared_ptr<const SampleBlocks> blocks_;
    SampleBlocks::Reader buildReader_;   // while a build of blocks runs
    size_t n_ = 0;
    size_t stride_ = 1;              // elements from one sample to the next
    size_t offset_ = 0;              // element of the first sample
    size_t baseBin_ = 64;
    bool wide_ = false;              // bins of float64 pairs
    size_t chunkBins_ = 16384;       // level-1 bins per chunk
    size_t chunks_ = 0;
    std::vector<Level> levels_;      // levels_[0] is level 1
    std::unique_ptr<std::atomic<unsigned char>[]> chunkDone_;
    std::vector<double> chunkSum_;   // sum and count of the finite samples per chunk
    std::vector<size_t> chunkCount_;
    std::atomic<size_t> nextChunk_{0};
    std::atomic<size_t> doneChunks_{0};
    std::atomic<int> running_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> levelsReady_{false};
    bool started_ = false;
    // Jobs of this build handed to the shared build threads and not finished yet.
    std::mutex jobsMutex_;
    std::condition_variable jobsDone_;
    int jobs_ = 0;
};

} // namespace velmora::trace
