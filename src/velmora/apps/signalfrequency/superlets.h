#pragma once
// The superlet map of a signal (velmora.apps.signalfrequency.superlets): superletsrun(data,
// f, settings) with the set-up dialog's settings:
// - "ds": the number of frequencies, evenly spaced from endfs / ds to "endfs" (Hz);
// - "order_min", "order_max", "c_1", "adaptive": the orders of dsp::superlet;
// - "basenorm": each frequency's row divided by its mean over time (a row of zeros stays).
// The result is the map (rows along frequency, the first at the bottom, one column per
// sample) and its extent [0, n / f, first frequency, endfs] (one frequency: endfs / 2 to
// 3 endfs / 2, a band about it). ValueError naming the
// setting for a bad value: a rate that is not positive ("f"), ds below 1, endfs outside
// (0, f / 2], order_min below 1, order_max below order_min, c_1 below 1, a key the
// transform does not take, or a map of more than 2^27 values ("ds").
#include "core/record.h"

#include <array>
#include <atomic>
#include <span>
#include <vector>

namespace velmora {

struct SuperletMap {
    std::vector<double> amp;   // row-major, freqs.size() x n
    std::vector<double> freqs;
    std::size_t columns = 0;
    std::array<double, 4> extent{0, 0, 0, 0};
    // The map as one vector per frequency, the first at the bottom.
    std::vector<std::vector<double>> rows() const
    {
        std::vector<std::vector<double>> out;
        for (std::size_t r = 0; r < freqs.size(); ++r)
            out.emplace_back(amp.begin() + std::ptrdiff_t(r * columns), amp.begin() + std::ptrdiff_t((r + 1) * columns));
        return out;
    }
};

SuperletMap superletsrun(std::span<const double> data, double f, const Record &settings);
// The same, computing no further frequency once `stop` is raised (the map is then to
// be dropped).
SuperletMap superletsrun(std::span<const double> data, double f, const Record &settings, const std::atomic<bool> *stop);
// The checks alone (a signal of n samples), for a run that checks before it computes.
void checkSuperletSettings(double f, const Record &settings, std::size_t n);

} // namespace velmora
