#pragma once
// What every clustering family shares: row-major points over a span, the column
// standardisation the engine applies before any method, the stop flag of a run and
// the checks of a method's settings.
//
// - Points are rows x cols doubles, row after row, never copied by the families.
// - A run is stopped by raising its StopFlag; long loops look at it between steps and
//   then throw Cancelled, which leaves no result behind.
// - Settings that a family cannot use raise ValueError with a message meant for the
//   user (translated in the context "VLMCluster").
//
// Plain functions; safe on any thread.
#include <QString>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <vector>

namespace velmora::clustering {

struct Points {
    std::span<const double> values;
    std::size_t cols = 0;

    Points() = default;
    Points(std::span<const double> v, std::size_t c) : values(v), cols(c) {}
    std::size_t rows() const { return cols ? values.size() / cols : 0; }
    const double *row(std::size_t i) const { return values.data() + i * cols; }
};

// Squared euclidean distance of two rows of `cols` values.
inline double sqdist(const double *a, const double *b, std::size_t cols)
{
    double s = 0;
    for (std::size_t k = 0; k < cols; ++k) {
        const double d = a[k] - b[k];
        s += d * d;
    }
    return s;
}

// Thrown by a run whose stop flag was raised.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override { return "the clustering was stopped"; }
};

// The stop flag of a run: null never stops. It may also carry where a long run tells
// how far it has come (a percentage, read by the window that waits for it).
class StopFlag {
public:
    StopFlag() = default;
    StopFlag(const std::atomic<bool> *flag, std::atomic<int> *progress = nullptr) : flag_(flag), progress_(progress) {}
    bool raised() const { return flag_ && flag_->load(std::memory_order_relaxed); }
    // Throws Cancelled when raised.
    void check() const
    {
        if (raised()) throw Cancelled();
    }
    // How far the run has come, 0 to 100 (nothing when no one asked).
    void report(int percent) const
    {
        if (progress_) progress_->store(percent, std::memory_order_relaxed);
    }

private:
    const std::atomic<bool> *flag_ = nullptr;
    std::atomic<int> *progress_ = nullptr;
};

// The columns standardised as scikit-learn's StandardScaler does: each column less its
// mean, divided by its population standard deviation; a column that is constant (to
// within rounding) is only centred, its deviations left in its own units. Columns of
// magnitudes beyond 2^480 or below 2^-480 are worked in units of a power of two, so
// finite values never overflow into NaN nor vanish. NaN and infinite values are refused
// (ValueError).
std::vector<double> standardize(const Points &points);
// The same into out, which holds room for every value (each one is written).
void standardizeInto(const Points &points, double *out);

// The largest of |v| over the values, NaN left out as std::max leaves it out (0 for none).
double largestMagnitude(std::span<const double> values);

// The text of a message of the engine, translated in the context "VLMCluster".
QString engineText(const char *source);

// The checks every family makes of its points: at least one column, finite values,
// and at least `least` rows (ValueError with the counts otherwise).
void checkPoints(const Points &points, std::size_t least, const char *method);

// Calls body(chunk, begin, end) for the consecutive chunks of `chunk` rows that cover
// [0, n), several at a time on the shared worker threads. Chunk c always covers the
// same rows, so partial results kept per chunk and added in chunk order do not depend
// on the threads.
void forChunks(std::size_t n, std::size_t chunk, const std::function<void(std::size_t, std::size_t, std::size_t)> &body);
inline std::size_t chunkCount(std::size_t n, std::size_t chunk) { return (n + chunk - 1) / chunk; }

} // namespace velmora::clustering
