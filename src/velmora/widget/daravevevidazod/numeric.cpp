/*
 * Computes noise, smoothing, block and transition figures for the event analysis from plain number
 * sequences. rmsPSD picks its segment length with prepow2 and sums a Welch spectrum, and
 * moving_average is a convolution with equal weights. block_per and blocked_segments share one
 * test for the blocked side, so they agree on which segments count. markovChain assigns table rows
 * to stages between sorted levels, then counts the steps from row to row and turns them into
 * probabilities.
 */
#include "velmora/widget/daravevevidazod/numeric.h"

#include "core/errors.h"
#include "dsp/convolve.h"
#include "dsp/spectral.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace velmora::stepreply {

std::int64_t nextpow2(std::int64_t i)
{
    std::int64_t n = 1;
    // The last doubling starts from 2^61 and gives 2^62, so n can't overflow; a larger i also gets
    // 2^62. 5 gives 8, 8 gives 8, and 0 or less gives 1.
    while (n < i && n <= (std::int64_t(1) << 61))
        n *= 2;
    return n;
}

std::int64_t prepow2(std::int64_t i)
{
    // The doubling stops at 2^62, the largest power of two an int64 holds, so every i
    // above it gets 2^62.
    std::int64_t s = 0, n = 1;
    // s trails n by one doubling, which makes the result strictly smaller than i: for 8 the loop
    // ends with n = 8 and s = 4. For 1 it never runs and s stays 0.
    while (n < i) {
        s = n;
        if (n > std::numeric_limits<std::int64_t>::max() / 2)
            break;
        n *= 2;
    }
    return s;
}

double rmsPSD(std::span<const double> data, double fs, const QString &window)
{
    const std::size_t N = data.size();
    // Three samples are the fewest that give a segment of 2, and with it a second frequency; two
    // samples would give a segment of 1.
    if (N < 3)
        throw ValueError(QStringLiteral("rmsPSD needs at least 3 samples, not %1").arg(N));
    // 1000 samples use segments of 512. 100000 samples ask for 524288 and are cut to 100000 by the
    // next line, so one segment covers the whole trace.
    std::size_t length = N < 65536 ? std::size_t(prepow2(std::int64_t(N))) : 524288;
    length = std::min(length, N);
    const dsp::Spectrum s = dsp::welch(data, fs, window.toStdString(), length);
    // Guards the read of s.f[1] below, which serves as the bin width because the frequencies start
    // at 0.
    if (s.f.size() < 2)
        throw ValueError(QStringLiteral("rmsPSD: the spectrum has a single frequency"));
    double sum = 0.0;
    for (double p : s.pxx)
        sum += p;
    return std::sqrt(sum * s.f[1]);
}

std::vector<double> moving_average(std::span<const double> interval, double windowsize)
{
    if (interval.empty())
        throw ValueError(QStringLiteral("moving_average needs samples"));
    // Written as a negation so that NaN is refused too.
    if (!(windowsize >= 1.0))
        throw ValueError(QStringLiteral("moving_average needs a window of at least 1, not %1").arg(windowsize));
    // The number of weights is cut to a whole number but their size is not: a windowsize of 4
    // gives four weights of 0.25, 2.5 gives two of 0.4.
    const std::vector<double> w(std::size_t(windowsize), 1.0 / windowsize);
    return dsp::convolve(interval, w, "same");
}

namespace {
// The negated comparisons make a level equal to le blocked in both directions, and a NaN level
// too. With le 0.5, a level of 0.3 is blocked when is_up is false and 0.7 when it is true.
bool blocked(double level, double le, bool is_up)
{
    return is_up ? !(level < le) : !(level > le);
}
} // namespace

std::vector<std::pair<double, double>> blocked_segments(const std::vector<std::pair<double, double>> &segments,
                                                        double le, bool is_up)
{
    std::vector<std::pair<double, double>> out;
    for (const auto &s : segments)
        if (blocked(s.first, le, is_up))
            out.push_back(s);
    return out;
}

std::vector<std::array<double, 6>> block_per(const std::vector<std::pair<double, double>> &segments, double le,
                                            bool is_up)
{
    // Runs of equal side.
    struct Run {
        bool blocked;
        std::vector<std::pair<double, double>> seg;
    };
    // Neighbouring runs always differ in side, so the run before a block is an open one. Levels
    // 1.0, 0.4, 0.2, 1.1, 0.3 with le 0.5 make four runs, two of them blocked.
    std::vector<Run> runs;
    for (const auto &s : segments) {
        const bool b = blocked(s.first, le, is_up);
        if (runs.empty() || runs.back().blocked != b)
            runs.push_back({b, {}});
        runs.back().seg.push_back(s);
    }
    std::vector<std::array<double, 6>> out;
    double start = 0.0, prevBlockDuration = 0.0;
    bool firstBlock = true;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (!runs[i].blocked)
            continue;
        // The run before the block gives the reference level and the time before it;
        // a sequence that starts blocked has neither: its own first level and 0.
        double m = runs[i].seg.front().first, n = 0.0;
        if (i > 0) {
            // The reference is the last open level before the block, not the mean of the open run.
            m = runs[i - 1].seg.back().first;
            for (const auto &s : runs[i - 1].seg)
                n += s.second;
        }
        double level, duration = 0.0;
        // A lone segment keeps its level exactly, and a duration of 0 causes no division by zero.
        // Longer runs are weighted by time: (0.4, 1) and (0.2, 3) give 1.0 / 4 = 0.25.
        if (runs[i].seg.size() == 1) {
            level = runs[i].seg.front().first;
            duration = runs[i].seg.front().second;
        } else {
            double ld = 0.0;
            for (const auto &s : runs[i].seg) {
                ld += s.first * s.second;
                duration += s.second;
            }
            level = ld / duration;
        }
        // Adds up the time before the block. With open 2, blocked 4, open 4, the first block
        // starts at 2 and the second at 2 + 4 + 4 = 10. prevBlockDuration must be updated only
        // after this line.
        start = firstBlock ? n : start + prevBlockDuration + n;
        firstBlock = false;
        prevBlockDuration = duration;
        out.push_back({level, duration, m, level / m, std::abs(level - m), start});
    }
    if (out.empty())
        throw ValueError(QStringLiteral("block_per: no segment lies on the blocked side of %1").arg(le));
    return out;
}

MarkovStats markovChain(std::span<const double> rows, std::size_t cols, std::vector<double> &levels,
                        std::int64_t stage_index)
{
    if (stage_index == 4)
        stage_index = 2;
    // The caller's levels are reordered before the checks below, so they stay sorted even when the
    // call throws.
    std::sort(levels.begin(), levels.end(), std::greater<double>());
    if (levels.empty())
        throw ValueError(QStringLiteral("markovChain needs at least one level"));
    const std::size_t n = levels.size() - 1;
    if (cols == 0 || rows.size() % cols != 0)
        throw ValueError(QStringLiteral("markovChain needs a two-dimensional table"));
    // A negative index counts from the last column, as in Python: -1 in a table of 5 columns reads
    // column 4.
    const std::int64_t col = stage_index < 0 ? std::int64_t(cols) + stage_index : stage_index;
    if (col < 0 || col >= std::int64_t(cols))
        throw IndexError(QStringLiteral("column %1 is out of bounds for a table of %2 columns").arg(stage_index).arg(cols));
    const std::size_t R = rows.size() / cols;
    // The first and last rows are left out: 6 rows leave the 4 from index 1, and fewer than 3
    // leave none.
    const std::size_t first = 1, count = R >= 3 ? R - 2 : 0;
    std::vector<std::int64_t> t1(count, 0);
    MarkovStats out;
    out.stageRows.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t r = 0; r < count; ++r) {
            const double v = rows[(first + r) * cols + std::size_t(col)];
            // A stage includes its lower bound but not its upper one. With levels 1.0, 0.6 and
            // 0.2, the value 0.6 belongs to stage 0 and 0.5 to stage 1.
            if (v < levels[k] && v >= levels[k + 1]) {
                t1[r] = std::int64_t(k);
                out.stageRows[k].insert(out.stageRows[k].end(), rows.begin() + std::ptrdiff_t((first + r) * cols),
                                        rows.begin() + std::ptrdiff_t((first + r + 1) * cols));
            }
        }
    // Without a stage the count table is empty, and the first transition below would index outside
    // it. With fewer than two inner rows there is no transition, and the results come back empty.
    if (n == 0 && count >= 2)
        throw IndexError(QStringLiteral("one level makes no stage"));
    out.count.assign(n, std::vector<std::int64_t>(n, 0));
    // Counts each pair of neighbouring rows: stages 0, 0, 1, 0 give one step each for 0 to 0, 0 to
    // 1 and 1 to 0. Row 0 of the probabilities is then 0.5, 0.5 and row 1 is 1, 0.
    for (std::size_t r = 0; r + 1 < count; ++r)
        ++out.count[std::size_t(t1[r])][std::size_t(t1[r + 1])];
    out.probability.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a) {
        double s = 0.0;
        for (std::int64_t c : out.count[a])
            s += double(c);
        for (std::size_t b = 0; b < n; ++b)
            out.probability[a][b] = double(out.count[a][b]) / s;   // 0/0 is NaN for an unused stage
    }
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
            out.revel_prob.push_back({double(10 * (a + 1) + b + 1), out.probability[a][b]});
    return out;
}

} // namespace velmora::stepreply
