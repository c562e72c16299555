#pragma once
// Further numeric functions of the event analysis: the noise level from the Welch
// spectrum, powers of two, a boxcar moving average, level blocks and stage
// transition statistics. Pure functions, any thread; errors are ValueError.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora::stepreply {

// sqrt(sum of the Welch PSD x bin width); segments of prepow2(N) samples below 2^16
// samples, 2^19 from there (cut to N). ValueError for fewer than 3 samples.
double rmsPSD(std::span<const double> data, double fs = 100000.0, const QString &window = QStringLiteral("hann"));
// Smallest power of two not below i (1 up to 1); largest power of two strictly below i (0 up to 1).
std::int64_t nextpow2(std::int64_t i);
std::int64_t prepow2(std::int64_t i);
// NumPy convolve(interval, ones(int(windowsize)) / windowsize, "same").
std::vector<double> moving_average(std::span<const double> interval, double windowsize);

// Level blocks of segments (level, duration): with single, one row per block of
// (weighted level, duration, reference level, relative level, level change, start);
// otherwise the blocked segments themselves (rows of level, duration). A sequence
// that starts blocked takes its first segment's level as reference and 0 before it.
std::vector<std::array<double, 6>> block_per(const std::vector<std::pair<double, double>> &segments, double le,
                                            bool is_up = false);
std::vector<std::pair<double, double>> blocked_segments(const std::vector<std::pair<double, double>> &segments,
                                                        double le, bool is_up = false);

// Transition statistics between the stages bounded by `levels` (sorted in place,
// highest first) of the points of a row-major table.
struct MarkovStats {
    std::vector<std::vector<double>> stageRows;   // per stage: row-major rows of the table
    std::vector<std::vector<std::int64_t>> count;
    std::vector<std::vector<double>> probability;
    std::vector<std::array<double, 2>> revel_prob;  // (code, probability)
};
MarkovStats markovChain(std::span<const double> rows, std::size_t cols, std::vector<double> &levels,
                        std::int64_t stage_index = 0);

} // namespace velmora::stepreply
