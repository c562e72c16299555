#pragma once
// Step candidate search of the event analysis.
//
// find_extreme gives every local maximum and minimum of a conditioned trace (all
// comparisons non-strict, so every sample of a flat stretch counts; the first and
// last sample never do, nor a sample next to a NaN); find_suspectSignallabel keeps
// the extremes next to a jump of at least `fluctuation`; findsignalGroup cuts the
// kept extremes into runs on the event side of `stepThrehold` (above it for rising
// events, at or below it for falling ones), one run per event candidate. Whole-array
// work runs on the worker threads; nothing keeps state, inputs are not changed.
// Errors: ValueError for time and current arrays of different lengths.
#include "dsp/parallel.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <span>
#include <vector>

namespace velmora::stepreply {

// Extremes or retained extremes: sample positions (increasing) and their currents.
struct Extremes {
    std::vector<qint64> time;
    std::vector<double> current;
    std::size_t size() const { return time.size(); }
};

// One point of a candidate group: [time, current].
struct Point {
    qint64 time = 0;
    double current = 0.0;
    bool operator==(const Point &o) const = default;
};
using Group = std::vector<Point>;

// The extremes of current; time gives the positions (same length as current).
Extremes find_extreme(std::span<const qint64> time, std::span<const double> current);
// The same with the sample indices 0 .. N-1 as time (what the detectors pass).
Extremes find_extreme(std::span<const double> current);

// The same extremes in buffers that are not zeroed before they are filled, which
// saves the detectors a pass over memory on traces of 10^8 samples; their pages are
// made ready on the worker threads (huge pages for long traces).
struct ExtremeBuffer {
    dsp::PreparedArray<qint64> time;
    dsp::PreparedArray<double> current;
    std::size_t count = 0;
    std::span<const qint64> times() const { return {time.get(), count}; }
    std::span<const double> currents() const { return {current.get(), count}; }
};
ExtremeBuffer findExtremeBuffer(std::span<const double> current);

// A vector whose resize leaves the new elements unset, for buffers that a kernel fills
// right after (no pass of zeros over them first).
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() noexcept = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};
template <class T>
using FillBuffer = std::vector<T, UnsetAllocator<T>>;

// The extremes at the interior positions of a stretch of a trace (1 .. size-2 of the
// stretch), appended to time (the stretch's position plus offset) and current.
void appendExtremes(std::span<const double> stretch, qint64 offset, FillBuffer<qint64> &time,
                    FillBuffer<double> &current);
// find_extreme over a trace read a stretch at a time, in order: each stretch's
// extremes are appended, those at the joints between stretches once the samples on
// both sides have been read. The extremes are find_extreme's, bit for bit.
class StretchExtremes {
public:
    void add(std::span<const double> stretch, FillBuffer<qint64> &time, FillBuffer<double> &current);

private:
    double carry_[2] = {};
    std::size_t held_ = 0;
    std::size_t read_ = 0;
};
// The interior positions of a stretch of extremes' currents (1 .. size-2) that
// find_suspectSignallabel keeps, plus offset, appended to positions.
void appendJumps(std::span<const double> peakCurrent, qint64 offset, double fluctuation,
                 std::vector<qint64> &positions);
// find_extreme's test of one sample between its neighbours.
bool isExtremeAt(double before, double at, double after);

// Extremes k (1 <= k <= M-2) with |c[k] - c[k-1]| >= fluctuation or
// |c[k] - c[k+1]| >= fluctuation.
Extremes find_suspectSignallabel(const Extremes &peaks, double fluctuation);
Extremes find_suspectSignallabel(std::span<const qint64> peakTime, std::span<const double> peakCurrent,
                                 double fluctuation);

// The runs of retained extremes whose key is 1: for is_up current > stepThrehold,
// otherwise !(current > stepThrehold) (equal and NaN count as the event side).
std::vector<Group> findsignalGroup(const Extremes &retained, double stepThrehold, bool is_up);

// The position of the extreme at sample t in increasing peak times (a group's point
// is always one of them); ValueError when t is not among them.
std::size_t extremePosition(std::span<const qint64> peakTime, qint64 t);

// The arithmetic mean of x (NaN for none). It is no root mean square: the analysis
// has always called its level estimate rms, and rms() keeps that name for callers.
double mean(std::span<const double> x);
inline double rms(std::span<const double> x) { return mean(x); }
// Population standard deviation (divisor n); NaN for none.
double pstd(std::span<const double> x);

// The extremes of a two-column table (rows of time, current), as rows of
// [time, current]: flat row-major, two values per extreme.
std::vector<double> find_peaks(std::span<const double> rows);

} // namespace velmora::stepreply
