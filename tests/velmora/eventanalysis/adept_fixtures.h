#pragma once
// Synthetic event windows for the ADEPT fit tests, made by the same integer generator
// as adept_reference.py, so the C++ fits and lmfit see identical samples.
#include <cmath>
#include <cstdint>
#include <vector>

namespace velmora::fixtures {

class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : x_(seed) {}
    double uniform()
    {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x_ >> 11) * (1.0 / 9007199254740992.0);
    }
    // roughly normal, zero mean, unit half-width of about 3
    double noise() { return ((uniform() + uniform() + uniform()) - 1.5) * 2.0; }

private:
    std::uint64_t x_;
};

// The two-state step response (the fit's own model) plus noise of amplitude amp,
// times sign; mu1 and mu2 in samples, tau1 and tau2 in seconds.
inline std::vector<double> syntheticWindow(int n, double dt, double b, double a, double mu1, double mu2,
                                           double tau1, double tau2, double amp, std::uint64_t seed,
                                           double sign)
{
    Lcg g(seed);
    std::vector<double> w(n);
    for (int i = 0; i < n; ++i) {
        const double t = i * dt;
        double t1 = t > mu1 * dt ? std::exp((mu1 * dt - t) / tau1) - 1.0 : 0.0;
        double t2 = t > mu2 * dt ? 1.0 - std::exp((mu2 * dt - t) / tau2) : 0.0;
        const double clean = a * (t1 + t2) + b;
        w[i] = sign * (clean + amp * g.noise());
    }
    return w;
}

inline double meanOf(const std::vector<double> &v, int from, int to)
{
    double s = 0.0;
    for (int i = from; i < to; ++i)
        s += v[i];
    return s / (to - from);
}

}  // namespace velmora::fixtures
