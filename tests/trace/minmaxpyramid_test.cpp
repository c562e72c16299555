// The min/max pyramid: every spike survives every zoom, samples that are not finite
// are skipped and counted,
// envelopes of partly built pyramids leave gaps, memory stays under a tenth of the
// samples', and envelopes and ranges agree with a plain scan of the samples.
#include "trace/minmaxpyramid.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>

namespace velmora::trace {
namespace {

NdArray noise(size_t n, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(100.f, 2.f);
    std::vector<float> v(n);
    for (float &x : v)
        x = d(rng);
    return NdArray::fromVector(std::move(v));
}

// Plain scan of the envelope's columns: min and max of every sample inside the column.
std::pair<double, double> scan(const NdArray &a, size_t lo, size_t hi)
{
    double mn = INFINITY, mx = -INFINITY;
    for (size_t i = lo; i < hi && i < a.size(); ++i) {
        const double v = a.at(i);
        if (std::isnan(v))
            continue;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
    }
    return {mn, mx};
}

TEST(MinMaxPyramid, SpikesSurviveEveryZoomLevel)
{
    NdArray a = noise(3'000'000);
    float *p = a.mutableData<float>();
    p[1'234'567] = 1000.f;   // one-sample spikes, up and down
    p[2'500'001] = -800.f;
    MinMaxPyramid pyr(a);
    pyr.buildNow(4);
    ASSERT_TRUE(pyr.ready());
    ASSERT_GE(pyr.levels(), 3);

    // From the whole trace down to a few thousand samples around the spike.
    for (double span : {3e6, 1e6, 2e5, 3e4, 5e3}) {
        SCOPED_TRACE(span);
        const double first = std::max(0.0, 1'234'567 - span / 2);
        std::vector<double> pos, val;
        pyr.envelope(first, first + span, 1600, pos, val);
        ASSERT_FALSE(val.empty());
        EXPECT_EQ(*std::max_element(val.begin(), val.end()), 1000.0);
        for (size_t i = 1; i < pos.size(); ++i)
            ASSERT_LE(pos[i - 1], pos[i]);
    }
    std::vector<double> pos, val;
    pyr.envelope(0, 3e6, 1600, pos, val);
    EXPECT_EQ(pos.size(), 3200u);
    EXPECT_EQ(*std::min_element(val.begin(), val.end()), -800.0);
    EXPECT_EQ(pyr.range(0, a.size()), std::make_pair(-800.0, 1000.0));
}

TEST(MinMaxPyramid, ColumnsHoldAtLeastTheSamplesInside)
{
    // Each column's (min, max) covers the samples of that column (bins at column
    // edges may add a neighbour's values, never lose one of its own).
    NdArray a = noise(1'000'003, 11);
    MinMaxPyramid pyr(a);
    pyr.buildNow(3);
    const double first = 12'345.5, last = 987'654.25;
    const int columns = 700;
    std::vector<double> pos, val;
    pyr.envelope(first, last, columns, pos, val);
    ASSERT_EQ(val.size(), size_t(2 * columns));
    const double s = (last - first) / columns;
    for (int c = 0; c < columns; c += 37) {
        const auto [mn, mx] = scan(a, size_t(std::ceil(first + c * s)), size_t(first + (c + 1) * s));
        EXPECT_LE(val[2 * c], mn) << c;
        EXPECT_GE(val[2 * c + 1], mx) << c;
    }
}

// A view resting on the end of the recording (its right edge the last sample's position,
// as the view limits put it) draws that sample: a one-sample spike there was left out
// whenever the edge fell on a whole bin or the last column ended a rounding short of it.
TEST(MinMaxPyramid, TheLastColumnHoldsTheSampleOnTheViewsRightEdge)
{
    struct Case { size_t n; double first; int columns; };
    // Samples per column from 4.6 (the samples themselves) to thousands (upper levels).
    for (Case c : {Case{3'000'001, 3'000'000 - 3'000, 645}, {3'000'001, 3'000'000 - 253'000, 645},
                   {1'000'000, 999'999 - 7'777, 645}, {1'000'000, 999'999 - 800'000, 645},
                   {1'000'000, 0, 645}, {65, 0, 4}, {4'097, 2'048, 100}}) {
        SCOPED_TRACE(testing::Message() << c.n << " from " << c.first << " on " << c.columns);
        NdArray a = noise(c.n, 5);
        a.mutableData<float>()[c.n - 1] = -200.f;
        a.mutableData<float>()[size_t(c.first)] = 300.f;
        MinMaxPyramid pyr(a);
        pyr.buildNow(2);
        std::vector<double> pos, val;
        pyr.envelope(c.first, double(c.n - 1), c.columns, pos, val);
        ASSERT_FALSE(val.empty());
        EXPECT_EQ(*std::min_element(val.begin(), val.end()), -200.0);
        EXPECT_EQ(*std::max_element(val.begin(), val.end()), 300.0);
    }
}

TEST(MinMaxPyramid, RangesMatchAPlainScan)
{
    NdArray a = noise(200'000, 3);
    MinMaxPyramid pyr(a);
    pyr.buildNow(2);
    struct Case { size_t a, b; };
    for (Case c : {Case{0, 200'000}, {1, 199'999}, {63, 65}, {64, 128}, {5'000, 5'001}, {70'001, 133'777}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const auto [mn, mx] = scan(a, c.a, c.b);
        const auto got = pyr.range(c.a, c.b);
        EXPECT_FLOAT_EQ(got.first, mn);
        EXPECT_FLOAT_EQ(got.second, mx);
    }
    EXPECT_TRUE(std::isnan(pyr.range(10, 10).first));
    EXPECT_TRUE(std::isnan(pyr.range(300'000, 400'000).first));   // past the end
}

TEST(MinMaxPyramid, ZoomedInGivesTheSamplesThemselves)
{
    std::vector<double> v{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MinMaxPyramid pyr(NdArray::fromVector(v));
    pyr.buildNow(1);
    std::vector<double> pos, val;
    pyr.envelope(2.5, 6.5, 800, pos, val);
    EXPECT_EQ(pos, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(val, pos);
    // Ranges beyond the samples are clamped to them.
    pyr.envelope(-100, 1e9, 800, pos, val);
    EXPECT_EQ(pos.front(), 0);
    EXPECT_EQ(pos.back(), 9);
}

TEST(MinMaxPyramid, NaNSamplesAreSkippedAndAllNaNColumnsAreGaps)
{
    std::vector<float> v(100'000, 5.f);
    for (size_t i = 40'000; i < 60'000; ++i)
        v[i] = std::numeric_limits<float>::quiet_NaN();
    v[39'999] = 9.f;
    MinMaxPyramid pyr(NdArray::fromVector(v));
    pyr.buildNow(2);
    EXPECT_EQ(pyr.range(0, v.size()), std::make_pair(5.0, 9.0));
    EXPECT_DOUBLE_EQ(*pyr.mean(), (5.0 * 79'999 + 9.0) / 80'000);
    std::vector<double> pos, val;
    pyr.envelope(0, 100'000, 100, pos, val);
    int gaps = 0;
    for (double x : val)
        gaps += std::isnan(x);
    EXPECT_GT(gaps, 20);
    EXPECT_EQ(*std::max_element(val.begin(), val.end(), [](double a, double b) {
        return std::isnan(a) || (!std::isnan(b) && a < b);
    }), 9.0);
}

TEST(MinMaxPyramid, InfinitiesAreSkippedLikeNaNAndCounted)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        DType type;
        double bad;
    };
    const Case cases[] = {{"float +Inf", DType::Float32, inf},          {"float -Inf", DType::Float32, -inf},
                          {"double +Inf", DType::Float64, inf},         {"double -Inf", DType::Float64, -inf},
                          {"float NaN", DType::Float32, std::nan("")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 5 everywhere, one 9, one bad sample alone and a run of 5000 of them.
        std::vector<double> v(100'000, 5.0);
        v[39'999] = 9.0;
        v[777] = c.bad;
        for (size_t i = 50'000; i < 55'000; ++i)
            v[i] = c.bad;
        const NdArray samples = NdArray::fromVector(v).astype(c.type, false);
        MinMaxPyramid pyr(samples);
        EXPECT_FALSE(pyr.nonFinite());
        pyr.buildNow(2);
        EXPECT_EQ(pyr.nonFinite(), 5001u);
        EXPECT_EQ(pyr.range(0, v.size()), std::make_pair(5.0, 9.0));
        EXPECT_EQ(pyr.range(700, 800), std::make_pair(5.0, 5.0));   // from the samples themselves
        EXPECT_DOUBLE_EQ(*pyr.mean(), (5.0 * (100'000 - 5001 - 1) + 9.0) / (100'000 - 5001));
        // Zoomed out: the run is a gap, nothing is infinite.
        std::vector<double> pos, val;
        pyr.envelope(0, 100'000, 100, pos, val);
        int gaps = 0;
        for (double x : val) {
            EXPECT_FALSE(std::isinf(x));
            gaps += std::isnan(x);
        }
        EXPECT_GT(gaps, 0);
        // Zoomed in: the bad sample itself is a gap.
        pyr.envelope(770, 790, 100, pos, val);
        for (size_t i = 0; i < pos.size(); ++i)
            EXPECT_EQ(std::isnan(val[i]), pos[i] == 777) << pos[i];
    }
    MinMaxPyramid ints(NdArray::fromVector(std::vector<std::int16_t>(1000, 3)));
    ints.buildNow(1);
    EXPECT_EQ(ints.nonFinite(), 0u);
}

TEST(MinMaxPyramid, EveryElementTypeStaysUnderATenthOfTheSamplesMemory)
{
    const size_t n = 1'000'000;
    for (DType t : {DType::UInt8, DType::Int16, DType::Int32, DType::Float32, DType::Float64}) {
        SCOPED_TRACE(dtypeName(t).toStdString());
        NdArray a(t, {n});
        MinMaxPyramid pyr(a);
        EXPECT_LE(double(pyr.memoryBytes()), 0.10 * double(a.nbytes()));
        pyr.buildNow(2);
        EXPECT_EQ(pyr.range(0, n), std::make_pair(0.0, 0.0));
    }
    // Integer samples keep their extremes.
    std::vector<int16_t> s(10'000, 0);
    s[7'777] = -32768;
    s[3] = 32767;
    MinMaxPyramid pyr(NdArray::fromVector(s));
    pyr.buildNow(1);
    EXPECT_EQ(pyr.range(0, s.size()), std::make_pair(-32768.0, 32767.0));
    EXPECT_DOUBLE_EQ(*pyr.mean(), -1.0 / 10'000);
}

// Samples float32 cannot hold exactly keep their own extremes at every zoom: a noisy
// trace far from zero, magnitudes beyond float32's range, wide integers.
TEST(MinMaxPyramid, ExtremesAreTheSamplesOwnForEveryElementType)
{
    struct Case {
        const char *what;
        NdArray samples;
    };
    const size_t n = 1'000'000;
    std::mt19937 rng(3);
    std::normal_distribution<double> d(0, 1);
    std::vector<double> offset(n), huge(n);
    std::vector<std::int64_t> i64(n);
    std::vector<std::int32_t> i32(n);
    std::vector<std::uint32_t> u32(n);
    for (size_t i = 0; i < n; ++i) {
        const double z = d(rng);
        offset[i] = 1e8 + z;
        huge[i] = -1e300 * (1 + 0.1 * z);
        i64[i] = (std::int64_t(1) << 40) + std::int64_t(z * 5);
        i32[i] = 1'000'000'000 + std::int32_t(z * 5);
        u32[i] = 4'000'000'000u + std::uint32_t(std::abs(z) * 5);
    }
    const Case cases[] = {{"float64 near 1e8", NdArray::fromVector(offset)},
                          {"float64 near -1e300", NdArray::fromVector(huge)},
                          {"int64 near 2^40", NdArray::fromVector(i64)},
                          {"int32 near 1e9", NdArray::fromVector(i32)},
                          {"uint32 near 4e9", NdArray::fromVector(u32)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MinMaxPyramid pyr(c.samples);
        EXPECT_LE(double(pyr.memoryBytes()), 0.10 * double(c.samples.nbytes()));
        pyr.buildNow(2);
        EXPECT_EQ(pyr.range(0, n), scan(c.samples, 0, n));
        EXPECT_EQ(pyr.range(1'000, 900'001), scan(c.samples, 1'000, 900'001));
        // Whole view (the top levels) and 1000 samples a column (level 1): each column's
        // extremes are those of the bins it reads, the samples' own values.
        for (auto [first, last, columns] : {std::tuple{0.0, double(n), 500}, std::tuple{64'000.0, 576'000.0, 512}}) {
            std::vector<double> pos, val;
            pyr.envelope(first, last, columns, pos, val);
            ASSERT_EQ(val.size(), size_t(2 * columns));
            const double s = (last - first) / columns;
            for (int k = 0; k < columns; ++k) {
                int level = pyr.levels();
                while (level > 1 && double(pyr.binSize(level)) * 4 > s)
                    --level;
                const double bin = double(pyr.binSize(level));
                const size_t lo = size_t((first + k * s) / bin) * size_t(bin);
                // The last column also reads the sample on the right edge.
                const double end = k + 1 == columns ? std::floor(last) + 1 : std::ceil(first + (k + 1) * s);
                const size_t hi = size_t(std::ceil(end / bin)) * size_t(bin);
                const auto want = scan(c.samples, lo, hi);
                ASSERT_EQ(val[size_t(2 * k)], want.first) << k;
                ASSERT_EQ(val[size_t(2 * k + 1)], want.second) << k;
            }
        }
    }
}

TEST(MinMaxPyramid, AnUnbuiltPyramidDrawsGapsAndACancelledOneStaysReadable)
{
    NdArray a = noise(2'000'000);
    {
        MinMaxPyramid pyr(a);
        std::vector<double> pos, val;
        pyr.envelope(0, 2e6, 400, pos, val);
        ASSERT_EQ(val.size(), 800u);
        for (double x : val)
            EXPECT_TRUE(std::isnan(x));
        EXPECT_FALSE(pyr.ready());
        EXPECT_EQ(pyr.progress(), 0.0);
        EXPECT_TRUE(std::isnan(pyr.range(0, 2'000'000).first));
        EXPECT_FALSE(pyr.mean());
    }
    MinMaxPyramid pyr(a);
    pyr.build(2);
    pyr.cancel();   // whatever was built is consistent; nothing reads beyond it
    std::vector<double> pos, val;
    pyr.envelope(0, 2e6, 400, pos, val);
    EXPECT_EQ(val.size(), 800u);
    pyr.build(2);   // a second build does nothing
    EXPECT_LE(pyr.progress(), 1.0);
}

TEST(MinMaxPyramid, ReadsDuringTheBuildSeeBuiltChunksOrGaps)
{
    NdArray a = noise(8'000'000, 5);
    a.mutableData<float>()[7'654'321] = 999.f;
    MinMaxPyramid pyr(a);
    pyr.build(3);
    std::vector<double> pos, val;
    int reads = 0;
    while (!pyr.ready()) {
        pyr.envelope(0, 8e6, 500, pos, val);
        for (double x : val)
            ASSERT_TRUE(std::isnan(x) || (x > 50 && x < 1000));
        (void)pyr.range(1'000, 7'999'000);
        ++reads;
    }
    pyr.wait();
    pyr.envelope(0, 8e6, 500, pos, val);
    EXPECT_EQ(*std::max_element(val.begin(), val.end()), 999.0);
    EXPECT_EQ(pyr.progress(), 1.0);
    EXPECT_GE(reads, 0);
}

// Threads of this process, as the kernel counts them.
int threadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

TEST(MinMaxPyramid, BuildsShareTheirThreadsAndOverlappingBuildsAllFinish)
{
    const NdArray a = noise(8'000'000, 11);
    const auto whole = scan(a, 0, a.size());
    {
        MinMaxPyramid first(a);
        first.buildNow(4);
    }
    // A thread that has just finished its job counts as idle only once it waits again,
    // so on a busy machine a build right after may still add one; within a few tries a
    // later build starts none.
    bool startedNone = false;
    for (int attempt = 0; attempt < 20 && !startedNone; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int threads = threadCount();
        MinMaxPyramid again(a);
        again.build(4);
        startedNone = threadCount() == threads;
        again.wait();
        EXPECT_EQ(again.range(0, a.size()), whole);
    }
    EXPECT_TRUE(startedNone) << "a later build starts no thread";

    // Builds side by side (more jobs than cores), some dropped half way: every one
    // left to finish is complete and right.
    std::vector<std::unique_ptr<MinMaxPyramid>> builds;
    for (int i = 0; i < 12; ++i) {
        builds.push_back(std::make_unique<MinMaxPyramid>(a));
        builds.back()->build(3);
        if (i % 3 == 1)
            builds.back().reset();
    }
    for (auto &b : builds) {
        if (!b)
            continue;
        b->wait();
        EXPECT_TRUE(b->ready());
        EXPECT_EQ(b->range(0, a.size()), whole);
    }
}

TEST(MinMaxPyramid, EmptyAndTinyArrays)
{
    MinMaxPyramid empty(NdArray::fromVector(std::vector<float>{}));
    empty.buildNow();
    EXPECT_TRUE(empty.ready());
    std::vector<double> pos, val;
    empty.envelope(0, 10, 100, pos, val);
    EXPECT_TRUE(pos.empty());
    EXPECT_TRUE(std::isnan(empty.range(0, 10).first));
    EXPECT_TRUE(std::isnan(*empty.mean()));

    MinMaxPyramid one(NdArray::fromVector(std::vector<float>{3.5f}));
    one.buildNow();
    EXPECT_EQ(one.range(0, 1), std::make_pair(3.5, 3.5));
    EXPECT_THROW(MinMaxPyramid(NdArray::fromVector(std::vector<float>(4), {2, 2})), ValueError);
}

// Bits of doubles, so that NaN compares equal to NaN.
std::vector<uint64_t> bits(const std::vector<double> &v)
{
    std::vector<uint64_t> out(v.size());
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size() * sizeof(double));
    return out;
}

uint64_t bits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Everything a view reads from two pyramids of the same samples is the same, bit for
// bit: the levels (an envelope drawn from each), the samples when zoomed in, ranges,
// mean and the count of samples that are not finite.
void expectSamePyramid(const MinMaxPyramid &a, const MinMaxPyramid &b)
{
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.levels(), b.levels());
    ASSERT_EQ(a.baseBin(), b.baseBin());
    EXPECT_EQ(a.memoryBytes(), b.memoryBytes());
    EXPECT_EQ(bits(*a.mean()), bits(*b.mean()));
    EXPECT_EQ(*a.nonFinite(), *b.nonFinite());
    const double n = double(a.size());
    std::vector<double> pa, va, pb, vb;
    for (int l = 0; l <= a.levels(); ++l) {
        SCOPED_TRACE(l);
        ASSERT_EQ(a.binSize(l), b.binSize(l));
        // Columns of four bins of level l: the envelope is drawn from that level.
        const int columns = int(std::max<size_t>(1, a.size() / (4 * a.binSize(l))));
        a.envelope(0, n, columns, pa, va);
        b.envelope(0, n, columns, pb, vb);
        EXPECT_EQ(bits(pa), bits(pb));
        EXPECT_EQ(bits(va), bits(vb));
    }
    // Zoomed in, at fractional edges, and a window off the start.
    for (auto [first, last, columns] : {std::tuple{0.0, n, 1600}, {0.5, n - 0.3, 777}, {n / 3, n / 3 + 40, 800},
                                        {n / 2 - 7.25, n / 2 + 300.5, 50}}) {
        a.envelope(first, last, columns, pa, va);
        b.envelope(first, last, columns, pb, vb);
        EXPECT_EQ(bits(pa), bits(pb));
        EXPECT_EQ(bits(va), bits(vb));
    }
    const size_t m = a.size();
    for (auto [first, last] : {std::pair{size_t(0), m}, {m / 5, m - m / 7}, {m / 2, m / 2 + 3}, {1, m}}) {
        const auto ra = a.range(first, last), rb = b.range(first, last);
        EXPECT_EQ(bits(ra.first), bits(rb.first));
        EXPECT_EQ(bits(ra.second), bits(rb.second));
    }
}

// Rows of `cols` columns of type T: noise, spikes, and for floating types NaN and
// infinities, different in every column.
template <class T>
NdArray rowsOf(size_t n, size_t cols)
{
    std::mt19937 rng(unsigned(n * 31 + cols));
    std::normal_distribution<double> d(100.0, 20.0);
    std::vector<T> v(n * cols);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < cols; ++c)
            v[i * cols + c] = T(d(rng) * double(c + 1) - double(c) * 150.0);
    if (n > 10) {
        v[(n / 3) * cols] = T(30000);              // a spike in the first column
        v[(n / 2) * cols + cols - 1] = T(-30000);  // and one in the last
        if constexpr (std::is_floating_point_v<T>) {
            for (size_t i = n / 4; i < n / 4 + std::min<size_t>(n / 8, 5000); ++i)
                v[i * cols] = std::numeric_limits<T>::quiet_NaN();
            v[(n - 2) * cols + cols - 1] = std::numeric_limits<T>::infinity();
        }
    }
    return NdArray::fromVector(std::move(v), {n, cols});
}

// A fit trace of two columns is drawn from pyramids that read each column in place:
// they are the pyramids of the columns copied out as doubles, as the view made them.
TEST(MinMaxPyramid, AColumnReadInPlaceIsThePyramidOfItsCopy)
{
    // Empty, tiny, around a bin and a chunk of level 1, odd lengths over several levels.
    const size_t lengths[] = {0, 1, 2, 63, 64, 65, 129, 4097, 64 * 16384 + 1, 2 * 1024 * 1024 + 13};
    auto check = [](const NdArray &rows) {
        const size_t n = rows.shape()[0], cols = rows.shape()[1];
        const std::vector<double> all = rows.toDoubleVector();
        for (size_t c = 0; c < cols; ++c) {
            SCOPED_TRACE(testing::Message() << n << " rows, column " << c << " of " << cols);
            std::vector<double> column(n);
            for (size_t i = 0; i < n; ++i)
                column[i] = all[i * cols + c];
            MinMaxPyramid inPlace(rows, c);
            // The copy in the array's element type (bins of float64 samples are wider).
            MinMaxPyramid copied(NdArray::fromVector(std::move(column)).astype(rows.dtype(), false));
            EXPECT_TRUE(inPlace.samples().sharesStorageWith(rows));
            EXPECT_EQ(inPlace.stride(), cols);
            inPlace.buildNow(3);
            copied.buildNow(3);
            ASSERT_TRUE(inPlace.ready());
            expectSamePyramid(inPlace, copied);
        }
    };
    for (size_t n : lengths) {
        check(rowsOf<double>(n, 2));
        check(rowsOf<float>(n, 2));
        check(rowsOf<int16_t>(n, 2));
    }
    check(rowsOf<double>(100'003, 3));
    check(rowsOf<double>(100'003, 1));
}

// Samples read in blocks from a vector; counts the readers alive and the reads.
class VectorBlocks : public SampleBlocks {
public:
    explicit VectorBlocks(std::vector<double> v) : v_(std::make_shared<const std::vector<double>>(std::move(v))) {}
    size_t size() const override { return v_->size(); }
    Reader reader() const override
    {
        ++*readers_;
        auto alive = std::shared_ptr<int>(new int(0), [readers = readers_](int *p) { --*readers; delete p; });
        return [v = v_, alive, reads = reads_](size_t first, size_t count, double *out) {
            EXPECT_LE(first + count, v->size());
            std::copy(v->begin() + std::ptrdiff_t(first), v->begin() + std::ptrdiff_t(first + count), out);
            ++*reads;
        };
    }
    std::shared_ptr<std::atomic<int>> readers_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> reads_ = std::make_shared<std::atomic<int>>(0);

private:
    std::shared_ptr<const std::vector<double>> v_;
};

// A column made in blocks (a compact fit trace's) is drawn from a pyramid that reads it a
// part of a chunk at a time: the pyramid of the same doubles in an array, bit for bit. It
// holds a reader only while it builds, and a query that reads samples takes one of its own.
TEST(MinMaxPyramid, SamplesReadInBlocksGiveThePyramidOfTheirArray)
{
    for (size_t n : {size_t(0), size_t(1), size_t(65), size_t(64 * 1024 + 3), size_t(64 * 16384 + 1),
                     size_t(2 * 1024 * 1024 + 13)}) {
        SCOPED_TRACE(n);
        const std::vector<double> v = n ? rowsOf<double>(n, 1).toDoubleVector() : std::vector<double>();
        auto blocks = std::make_shared<VectorBlocks>(v);
        MinMaxPyramid read(blocks);
        MinMaxPyramid array(NdArray::fromVector(v));
        EXPECT_EQ(read.samples().size(), 0u);
        read.buildNow(3);
        array.buildNow(3);
        ASSERT_TRUE(read.ready());
        EXPECT_EQ(*blocks->readers_, 0);
        expectSamePyramid(read, array);
        EXPECT_EQ(*blocks->readers_, 0);
    }
    EXPECT_THROW(MinMaxPyramid(std::shared_ptr<const SampleBlocks>()), ValueError);
}

TEST(MinMaxPyramid, AColumnNeedsARowArrayAndAColumnOfIt)
{
    EXPECT_THROW(MinMaxPyramid(NdArray::fromVector(std::vector<double>(4)), 0), ValueError);
    EXPECT_THROW(MinMaxPyramid(rowsOf<double>(10, 2), 2), ValueError);
    // Read during the build and after a cancel like a pyramid of its own samples.
    MinMaxPyramid p(rowsOf<double>(3'000'000, 2), 1);
    p.build(2);
    p.cancel();
    std::vector<double> pos, val;
    p.envelope(0, 3e6, 400, pos, val);
    EXPECT_EQ(pos.size(), 800u);
}

} // namespace
} // namespace velmora::trace
