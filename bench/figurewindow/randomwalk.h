#pragma once
// The line both figure-window benches draw: a random walk of unit normal steps, 10 µs
// apart, the same for the same length.
#include <random>
#include <vector>

namespace velmora::bench {

struct Walk {
    std::vector<double> x, y;
};

inline Walk randomWalk(int points)
{
    Walk w{std::vector<double>(static_cast<size_t>(points)), std::vector<double>(static_cast<size_t>(points))};
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0, 1);
    double v = 0;
    for (int i = 0; i < points; ++i) {
        w.x[size_t(i)] = i * 1e-5;
        v += noise(gen);
        w.y[size_t(i)] = v;
    }
    return w;
}

} // namespace velmora::bench
