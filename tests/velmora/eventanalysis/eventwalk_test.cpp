// What the multi-level detectors read instead of whole copies: the extremes of a trace
// handed in stretches of any size (the same as find_extreme's), and the samples read
// through the clips of the measured events (the same as a clipped copy of the trace),
// float32 and float64 samples, NaN among them.
#include "velmora/widget/daravevevidazod/eventwalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

std::vector<double> noisyTrace(std::size_t n)
{
    std::mt19937_64 rng(7);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = double(float(100.0 + (i % 50 < 5 ? 1.0 : std::round(g(rng) * 2.0) / 2.0)));   // flat runs too
    x[77] = std::numeric_limits<double>::quiet_NaN();
    return x;
}

bool sameBits(std::span<const double> a, std::span<const double> b)
{
    // memcmp is given no null pointer, which an empty span may hold.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

TEST(StretchExtremes, AnyStretchesGiveTheExtremesOfTheWholeTrace)
{
    const std::vector<double> x = noisyTrace(3001);
    const Extremes whole = find_extreme(x);
    ASSERT_GT(whole.size(), 500u);
    for (const std::size_t stretch : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(64), std::size_t(1000),
                                      std::size_t(5000)}) {
        StretchExtremes scan;
        FillBuffer<qint64> time;
        FillBuffer<double> current;
        for (std::size_t at = 0; at < x.size(); at += stretch)
            scan.add(std::span<const double>(x).subspan(at, std::min(stretch, x.size() - at)), time, current);
        EXPECT_TRUE(std::equal(time.begin(), time.end(), whole.time.begin(), whole.time.end())) << stretch;
        EXPECT_TRUE(sameBits({current.data(), current.size()}, whole.current)) << stretch;
    }
}

// The detectors clip an event's charge window down to its baseline and later read
// back over it (a fit window reaching into the event before, the event's own level):
// reads through the clips give what the clipped copy of the trace held, and the
// charges are the same.
TEST(ClippedSamples, ReadsGiveWhatAClippedCopyHolds)
{
    const std::vector<double> x = noisyTrace(2000);
    const std::vector<float> xf(x.begin(), x.end());
    struct Clip {
        qint64 from, to;
        double level;
    };
    // In order and apart as the detectors make them, then one reaching back over earlier
    // ones, one past the trace's end and one before its start.
    const std::vector<Clip> clips = {{100, 180, 100.0}, {181, 300, 99.5}, {700, 900, 100.5}, {850, 1200, 99.0},
                                     {1900, 2100, 100.0}, {-20, 10, 99.0}};
    const std::vector<std::pair<qint64, qint64>> reads = {{0, 1999}, {50, 120}, {150, 250}, {301, 699}, {-5, 3},
                                                          {880, 880}, {1950, 2500}, {10, 5}};
    for (const bool asFloat : {false, true}) {
        std::vector<double> copy = x;
        ClippedSamples view(asFloat ? SampleView(xf) : SampleView(x));
        for (const Clip &c : clips) {
            // the clipped copy, as the detectors kept it
            double sum = 0.0;
            for (qint64 i = std::max<qint64>(c.from, 0); i <= std::min<qint64>(c.to, qint64(copy.size()) - 1); ++i) {
                double &s = copy[std::size_t(i)];
                if (s > c.level)
                    s = c.level;
                sum += c.level - s;
            }
            const double charge = view.clipAndCharge(c.from, c.to, c.level, 1000.0);
            EXPECT_TRUE(sameBits({&charge, 1}, {std::vector<double>{sum / 1000.0}})) << c.from << (asFloat ? " float" : "");
            for (const auto &[from, to] : reads)
                EXPECT_TRUE(sameBits(view.read(from, to), samples(copy, from, to)))
                    << "read " << from << ".." << to << " after the clip at " << c.from << (asFloat ? ", float" : "");
        }
    }
}
