// Dwell time and depth of planted events as the single-step models measure them, with
// the pre-processing the analysis parameter form starts with (wavelet denoising on,
// low-pass off, Savitzky-Golay 21/3 on) and with each of the two smoothers switched off.
//
// A 250 kHz trace of 100 pA with Gaussian noise holds rectangular events 30 pA deep, one
// every 8000 samples, all of one length (60, 250 or 1000 samples: 0.24, 1 and 4 ms);
// threshold 85 pA, fluctuation 10 as the form sets them. For each setting it prints the
// events found, the mean measured dwell against the planted one (in ms, in samples and
// in per cent), its spread, and the mean depth against 30 pA.
//     bench_dwellbias [events per trace]
#include "velmora/widget/daravevevidazod/signalextraction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace velmora;
using namespace velmora::stepreply;

namespace {

constexpr int kRate = 250000;
constexpr double kBaseline = 100.0, kDepth = 30.0, kThreshold = 85.0, kFluctuation = 10.0;
constexpr std::int64_t kSpacing = 8000;

std::vector<double> trace(std::int64_t events, std::int64_t length, double sigma, unsigned seed)
{
    const std::int64_t n = (events + 1) * kSpacing;
    std::vector<double> x(std::size_t(n), kBaseline);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    if (sigma > 0)
        for (double &v : x)
            v += noise(rng);
    for (std::int64_t k = 1; k <= events; ++k)
        for (std::int64_t i = k * kSpacing; i < k * kSpacing + length; ++i)
            x[std::size_t(i)] -= kDepth;
    return x;
}

Record prepareParm(bool wavelet, bool savgol)
{
    return Record{{"waveletChecked", wavelet}, {"filterChecked", false}, {"filterNum", "100 Hz"},
                  {"fs", kRate},          {"savgolfilterchecked", savgol}, {"window_length", 21},
                  {"polyorder", 3}};
}

} // namespace

int main(int argc, char **argv)
{
    const std::int64_t events = argc > 1 ? std::max(1L, std::atol(argv[1])) : 200;
    std::printf("250 kHz, baseline %.0f pA, events %.0f pA deep, threshold %.0f pA, fluctuation %.0f, %lld events per "
                "trace\n\n",
                kBaseline, kDepth, kThreshold, kFluctuation, static_cast<long long>(events));
    std::printf("%-18s %5s %6s %-22s %8s %10s %10s %8s %8s %8s %18s %9s\n", "model", "sigma", "length", "pre-processing",
                "found", "planted", "measured", "bias", "samples", "%", "min .. max", "depth");
    for (bool reduced : {false, true})
        for (double sigma : {0.0, 1.0, 2.0})
            for (std::int64_t length : {60, 250, 1000})
                for (int mode = 0; mode < 4; ++mode) {
                    const bool wavelet = mode < 2, savgol = mode % 2 == 0;
                    const std::vector<double> x = trace(events, length, sigma, 11);
                    const Record prep = prepareParm(wavelet, savgol);
                    Record parm{{"model", reduced ? "singleStepReduced" : "singleStepOriginal"},
                                {"initialTime", 0.0},
                                {"data", NumArray{}},
                                {"stepThrehold", kThreshold},
                                {"baseLine", kBaseline},
                                {"fluctuation", kFluctuation},
                                {"fluctuation2", kFluctuation},
                                {"fs", kRate},
                                {"end_th", 2.0},
                                {"base_num", 500},
                                {"end_num", 100},
                                {"is_up", false},
                                {"clusterNum", 2},
                                {"kernelSize", 51},
                                {"sigma", 3},
                                {"prepareParm", prep},
                                {"timethrehold", 10.0},
                                {"unit", "pA"}};
                    SignalExtraction engine{parm};
                    const DetectorResult r =
                        reduced ? engine.singleStepReduced(0.0, x, kThreshold, kBaseline, kFluctuation, kRate, false, prep)
                                : engine.singleStepOriginal(0.0, x, kThreshold, kBaseline, kFluctuation, kRate, false, prep);
                    const std::size_t rows = r.table.rows();
                    double sumT = 0, sumD = 0, minT = INFINITY, maxT = -INFINITY;
                    for (std::size_t k = 0; k < rows; ++k) {
                        const double t = r.table.at(k, ColTime);
                        sumT += t;
                        minT = std::min(minT, t);
                        maxT = std::max(maxT, t);
                        sumD += r.table.at(k, ColDeltaI);
                    }
                    const double planted = double(length) * 1000.0 / kRate;
                    const double measured = rows ? sumT / double(rows) : NAN;
                    char setting[32];
                    std::snprintf(setting, sizeof setting, "wavelet %s, SG %s", wavelet ? "on " : "off",
                                  savgol ? "on " : "off");
                    std::printf("%-18s %5.1f %6lld %-22s %4zu/%-3lld %10.4f %10.4f %+8.4f %+8.1f %+8.1f %8.4f .. %-8.4f "
                                "%9.3f\n",
                                reduced ? "singleStepReduced" : "singleStepOriginal", sigma, static_cast<long long>(length),
                                setting, rows, static_cast<long long>(events), planted, measured, measured - planted,
                                (measured - planted) * kRate / 1000.0, (measured - planted) / planted * 100, minT, maxT,
                                rows ? sumD / double(rows) : NAN);
                }
    return 0;
}
