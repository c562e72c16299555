#pragma once
// Synthetic nanopore traces with planted events for the engine's tests and benchmark.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace velmora::stepreply::test {

struct PlantedEvent {
    std::int64_t start;      // first sample at the event level
    std::int64_t length;     // samples at the event level
    double depth;            // current drop (positive) or rise (is_up) from the baseline
};

struct SyntheticTrace {
    std::vector<double> samples;
    std::vector<PlantedEvent> events;
};

// A baseline of `baseline` with a linear drift of `drift` over the whole trace,
// Gaussian noise of `sigma`, and the events as rectangular steps (down, or up when
// up is true). Seeded: the same arguments give the same trace.
inline SyntheticTrace plantEvents(std::int64_t n, const std::vector<PlantedEvent> &events, double baseline,
                                  double sigma, double drift = 0.0, bool up = false, unsigned seed = 7)
{
    SyntheticTrace t;
    t.events = events;
    t.samples.resize(std::size_t(n));
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    for (std::int64_t i = 0; i < n; ++i)
        t.samples[std::size_t(i)] = baseline + drift * double(i) / double(n) + (sigma > 0 ? noise(rng) : 0.0);
    for (const PlantedEvent &e : events)
        for (std::int64_t i = e.start; i < e.start + e.length && i < n; ++i)
            t.samples[std::size_t(i)] += up ? e.depth : -e.depth;
    return t;
}

// Events every `spacing` samples from `first`, lengths cycling through 50..449
// samples and depths through 30..60.
inline std::vector<PlantedEvent> regularEvents(std::int64_t n, std::int64_t first, std::int64_t spacing)
{
    std::vector<PlantedEvent> ev;
    int k = 0;
    for (std::int64_t s = first; s + 1000 < n; s += spacing, ++k)
        ev.push_back({s, 50 + (k * 37) % 400, 30.0 + double((k * 7) % 31)});
    return ev;
}

} // namespace velmora::stepreply::test
