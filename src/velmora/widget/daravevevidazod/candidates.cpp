#include "velmora/widget/daravevevidazod/candidates.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora::stepreply {

namespace {

inline bool isExtreme(double a, double b, double c)
{
    return (a <= b && b >= c) || (a >= b && b <= c);
}

inline bool isJump(double prev, double cur, double next, double f)
{
    return std::abs(cur - prev) >= f || std::abs(cur - next) >= f;
}

// The tests of 64 consecutive positions as the bits of one word (bit j: position
// i0 + j), two positions at a time in SSE2 registers; fewer positions bit by bit.
// The vector comparisons are false for NaN, as the scalar ones are.
struct ExtremeTest {
    const double *c;
    bool operator()(std::size_t i) const { return isExtreme(c[i - 1], c[i], c[i + 1]); }
    std::uint64_t word(std::size_t i0) const
    {
        std::uint64_t w = 0;
#ifdef __SSE2__
        for (std::size_t j = 0; j < 64; j += 2) {
            const __m128d a = _mm_loadu_pd(c + i0 + j - 1), b = _mm_loadu_pd(c + i0 + j);
            const __m128d d = _mm_loadu_pd(c + i0 + j + 1);
            const __m128d m = _mm_or_pd(_mm_and_pd(_mm_cmple_pd(a, b), _mm_cmpge_pd(b, d)),
                                        _mm_and_pd(_mm_cmpge_pd(a, b), _mm_cmple_pd(b, d)));
            w |= std::uint64_t(_mm_movemask_pd(m)) << j;
        }
#else
        for (std::size_t j = 0; j < 64; ++j)
            w |= std::uint64_t((*this)(i0 + j)) << j;
#endif
        return w;
    }
};

struct JumpTest {
    const double *c;
    double f;
    bool operator()(std::size_t k) const { return isJump(c[k - 1], c[k], c[k + 1], f); }
    std::uint64_t word(std::size_t k0) const
    {
        std::uint64_t w = 0;
#ifdef __SSE2__
        const __m128d sign = _mm_set1_pd(-0.0), ff = _mm_set1_pd(f);
        for (std::size_t j = 0; j < 64; j += 2) {
            const __m128d a = _mm_loadu_pd(c + k0 + j - 1), b = _mm_loadu_pd(c + k0 + j);
            const __m128d d = _mm_loadu_pd(c + k0 + j + 1);
            const __m128d m = _mm_or_pd(_mm_cmpge_pd(_mm_andnot_pd(sign, _mm_sub_pd(b, a)), ff),
                                        _mm_cmpge_pd(_mm_andnot_pd(sign, _mm_sub_pd(b, d)), ff));
            w |= std::uint64_t(_mm_movemask_pd(m)) << j;
        }
#else
        for (std::size_t j = 0; j < 64; ++j)
            w |= std::uint64_t((*this)(k0 + j)) << j;
#endif
        return w;
    }
};

// Where the kept positions go: room for `total` times and values, made by the caller.
struct Sink {
    qint64 *time;
    double *value;
};

// Keeps the interior positions i (1 <= i <= n-2) for which test(i) holds, in order,
// writing time[i] (base + i when time is null) and value[i]. Two passes
// over chunks on the worker threads: the first keeps the tests as bit words and
// counts them, the second writes each chunk's positions at its offset, so the result
// is in order without a merge. alloc(total) makes room.
// Chunks of kWords words; a smaller chunk spreads a short stretch over more threads.
template <class Test, class Alloc>
void selectInterior(std::size_t n, const qint64 *time, const double *value, Test test, Alloc alloc, qint64 base = 0,
                    std::size_t kWords = 1024)
{
    if (n < 3) {
        alloc(0);
        return;
    }
    const std::size_t interior = n - 2;
    const std::size_t chunk = 64 * kWords;
    const std::size_t chunks = (interior + chunk - 1) / chunk;
    const std::size_t words = (interior + 63) / 64;
    std::vector<std::uint64_t> bits(words);
    std::vector<std::size_t> counts(chunks, 0);
    dsp::parallelFor(chunks, 4, [&](std::size_t a, std::size_t b) {
        for (std::size_t c = a; c < b; ++c) {
            std::size_t k = 0;
            for (std::size_t w = c * kWords; w < std::min(words, (c + 1) * kWords); ++w) {
                const std::size_t i0 = 1 + 64 * w;
                std::uint64_t word = 0;
                if (i0 + 64 <= n - 1) {
                    word = test.word(i0);
                } else {
                    for (std::size_t i = i0; i < n - 1; ++i)
                        word |= std::uint64_t(test(i)) << (i - i0);
                }
                bits[w] = word;
                k += std::size_t(std::popcount(word));
            }
            counts[c] = k;
        }
    });
    std::vector<std::size_t> offsets(chunks + 1, 0);
    for (std::size_t c = 0; c < chunks; ++c)
        offsets[c + 1] = offsets[c] + counts[c];
    const Sink sink = alloc(offsets[chunks]);
    dsp::parallelFor(chunks, 4, [&](std::size_t a, std::size_t b) {
        qint64 *__restrict outTime = sink.time;
        double *__restrict outValue = sink.value;
        for (std::size_t c = a; c < b; ++c) {
            std::size_t k = offsets[c];
            for (std::size_t w = c * kWords; w < std::min(words, (c + 1) * kWords); ++w) {
                std::uint64_t word = bits[w];
                if (!word)
                    continue;
                const std::size_t i0 = 1 + 64 * w;
                if (std::popcount(word) >= 8) {
                    // Many kept: every position up to the last kept one is written into
                    // the next free slot, which moves on only past a kept one (no branch
                    // that depends on the data; the last write is a kept position, so no
                    // slot past this word's is touched).
                    const int last = 63 - std::countl_zero(word);
                    for (int j = 0; j <= last; ++j) {
                        const std::size_t i = i0 + std::size_t(j);
                        outTime[k] = time ? time[i] : base + qint64(i);
                        outValue[k] = value[i];
                        k += std::size_t((word >> j) & 1u);
                    }
                } else {
                    for (; word; word &= word - 1) {
                        const std::size_t i = i0 + std::size_t(std::countr_zero(word));
                        outTime[k] = time ? time[i] : base + qint64(i);
                        outValue[k] = value[i];
                        ++k;
                    }
                }
            }
        }
    });
}

// Room for the results in the two vectors of e.
auto intoVectors(Extremes &e)
{
    return [&e](std::size_t total) {
        e.time.resize(total);
        e.current.resize(total);
        return Sink{e.time.data(), e.current.data()};
    };
}

} // namespace

Extremes find_extreme(std::span<const qint64> time, std::span<const double> current)
{
    if (time.size() != current.size())
        throw ValueError(QStringLiteral("time and current differ in length (%1 and %2)")
                             .arg(time.size())
                             .arg(current.size()));
    Extremes e;
    const double *c = current.data();
    selectInterior(current.size(), time.data(), c, ExtremeTest{c}, intoVectors(e));
    return e;
}

Extremes find_extreme(std::span<const double> current)
{
    Extremes e;
    const double *c = current.data();
    selectInterior(current.size(), nullptr, c, ExtremeTest{c}, intoVectors(e));
    return e;
}

ExtremeBuffer findExtremeBuffer(std::span<const double> current)
{
    ExtremeBuffer e;
    const double *c = current.data();
    selectInterior(current.size(), nullptr, c, ExtremeTest{c}, [&](std::size_t total) {
        e.time = dsp::preparedArray<qint64>(total);
        e.current = dsp::preparedArray<double>(total);
        e.count = total;
        return Sink{e.time.get(), e.current.get()};
    });
    return e;
}

namespace {

// Room for `total` more values at the end of time and current.
template <class Times, class Values>
auto appendTo(Times &time, Values &current)
{
    return [&](std::size_t total) {
        const std::size_t held = time.size();
        time.resize(held + total);
        current.resize(held + total);
        return Sink{time.data() + held, current.data() + held};
    };
}

} // namespace

void appendExtremes(std::span<const double> stretch, qint64 offset, FillBuffer<qint64> &time,
                    FillBuffer<double> &current)
{
    const double *c = stretch.data();
    selectInterior(stretch.size(), nullptr, c, ExtremeTest{c}, appendTo(time, current), offset, 128);
}

void appendJumps(std::span<const double> peakCurrent, qint64 offset, double fluctuation,
                 std::vector<qint64> &positions)
{
    FillBuffer<qint64> found;
    FillBuffer<double> values;
    const double *c = peakCurrent.data();
    selectInterior(peakCurrent.size(), nullptr, c, JumpTest{c, fluctuation}, appendTo(found, values), offset, 128);
    positions.insert(positions.end(), found.begin(), found.end());
}

void StretchExtremes::add(std::span<const double> s, FillBuffer<qint64> &time, FillBuffer<double> &current)
{
    if (s.empty())
        return;
    const std::size_t at = read_;
    // The stretch completes the tests of the samples at - 1 and at, between the two
    // samples before it and its first two.
    double joint[4] = {};
    std::size_t j = 0;
    for (std::size_t i = 0; i < held_; ++i)
        joint[j++] = carry_[i];
    const std::size_t lead = j;
    for (std::size_t i = 0; i < std::min<std::size_t>(2, s.size()); ++i)
        joint[j++] = s[i];
    for (std::size_t q = 1; q + 1 < j; ++q)
        if (isExtreme(joint[q - 1], joint[q], joint[q + 1])) {
            time.push_back(qint64(at - lead + q));
            current.push_back(joint[q]);
        }
    appendExtremes(s, qint64(at), time, current);
    for (double v : s.last(std::min<std::size_t>(2, s.size()))) {
        if (held_ == 2)
            carry_[0] = carry_[1];
        carry_[held_ == 2 ? 1 : held_++] = v;
    }
    read_ += s.size();
}

bool isExtremeAt(double before, double at, double after) { return isExtreme(before, at, after); }

Extremes find_suspectSignallabel(const Extremes &peaks, double fluctuation)
{
    if (peaks.time.size() != peaks.current.size())
        throw ValueError(QStringLiteral("peak times and currents differ in length"));
    return find_suspectSignallabel(std::span<const qint64>(peaks.time), std::span<const double>(peaks.current),
                                   fluctuation);
}

Extremes find_suspectSignallabel(std::span<const qint64> peakTime, std::span<const double> peakCurrent,
                                 double fluctuation)
{
    if (peakTime.size() != peakCurrent.size())
        throw ValueError(QStringLiteral("peak times and currents differ in length"));
    Extremes r;
    const double *c = peakCurrent.data();
    selectInterior(peakCurrent.size(), peakTime.data(), c, JumpTest{c, fluctuation}, intoVectors(r));
    return r;
}

std::vector<Group> findsignalGroup(const Extremes &retained, double stepThrehold, bool is_up)
{
    auto key = [&](double current) {
        if (is_up)
            return current > stepThrehold;
        return !(current > stepThrehold);
    };
    std::vector<Group> groups;
    const std::size_t n = std::min(retained.time.size(), retained.current.size());
    bool inRun = false;
    for (std::size_t k = 0; k < n; ++k) {
        const double c = retained.current[k];
        if (key(c)) {
            if (!inRun)
                groups.emplace_back();
            groups.back().push_back({retained.time[k], c});
            inRun = true;
        } else {
            inRun = false;
        }
    }
    return groups;
}

std::size_t extremePosition(std::span<const qint64> peakTime, qint64 t)
{
    auto it = std::lower_bound(peakTime.begin(), peakTime.end(), t);
    if (it == peakTime.end() || *it != t)
        throw ValueError(QStringLiteral("candidate at sample %1 is not an extreme of the trace").arg(t));
    return std::size_t(it - peakTime.begin());
}

double mean(std::span<const double> x)
{
    if (x.empty())
        return std::nan("");
    double s = 0.0;
    for (double v : x)
        s += v;
    return s / double(x.size());
}

double pstd(std::span<const double> x)
{
    if (x.empty())
        return std::nan("");
    const double m = mean(x);
    double s = 0.0;
    for (double v : x)
        s += (v - m) * (v - m);
    return std::sqrt(s / double(x.size()));
}

std::vector<double> find_peaks(std::span<const double> rows)
{
    if (rows.size() % 2 != 0)
        throw ValueError(QStringLiteral("find_peaks needs a table of two columns"));
    const std::size_t n = rows.size() / 2;
    std::vector<double> out;
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (isExtreme(rows[2 * (i - 1) + 1], rows[2 * i + 1], rows[2 * (i + 1) + 1])) {
            out.push_back(rows[2 * i]);
            out.push_back(rows[2 * i + 1]);
        }
    return out;
}

} // namespace velmora::stepreply
