#pragma once
// Traces of stepped events for the multi-level detectors' tests and benchmark: a
// baseline with events made of RC-smoothed steps (the multi-state ADEPT model), plus
// deterministic noise.
#include "adept_fixtures.h"
#include "core/record.h"
#include "velmora/apps/signalExtraction/adept.h"

#include <vector>

namespace velmora::fixtures {

struct Step {
    double at;      // sample of the step
    double size;    // current change
    double tau;     // RC constant, s
};

// baseline + the steps over n samples at fs, plus noise of amplitude amp.
inline std::vector<double> steppedTrace(int n, double fs, double baseline, const std::vector<Step> &steps,
                                        double amp, std::uint64_t seed = 17)
{
    std::vector<double> t(n), tau, mu, a;
    for (int i = 0; i < n; ++i)
        t[i] = i / fs;
    for (const Step &s : steps) {
        tau.push_back(s.tau);
        mu.push_back(s.at / fs);
        a.push_back(s.size);
    }
    std::vector<double> x = adept::multiStateFunc(t, tau, mu, a, baseline, steps.size());
    Lcg g(seed);
    for (double &v : x)
        v += amp * g.noise();
    return x;
}

inline Record prepareRecord()
{
    return Record{{"waveletChecked", false}, {"filterChecked", false}, {"filterNum", "1k Hz"},
                  {"savgolfilterchecked", false}, {"window_length", 11}, {"polyorder", 3}};
}

inline Record engineRecord(const char *model, std::vector<double> data, double fluctuation = 20.0,
                           double fluctuation2 = 20.0)
{
    return Record{{"model", model},      {"initialTime", 0.0},  {"data", std::move(data)},
                  {"stepThrehold", 80.0}, {"baseLine", 100.0}, {"fluctuation", fluctuation},
                  {"fluctuation2", fluctuation2}, {"fs", 100000}, {"end_th", 2.0},
                  {"base_num", 500},     {"end_num", 50},      {"is_up", false},
                  {"clusterNum", 2},     {"kernelSize", 51},   {"sigma", 3},
                  {"prepareParm", prepareRecord()}, {"timethrehold", 1.0}, {"unit", "pA"}};
}

}  // namespace velmora::fixtures
