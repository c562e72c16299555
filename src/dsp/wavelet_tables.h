#pragma once
// The filter-bank table behind wavelets.h (data only; see wavelet_tables.cpp).
#include <vector>

namespace velmora::dsp::detail {

struct WaveletTableEntry {
    const char *name;        // "db4", "bior2.2", ...
    const char *family;      // short family name: "haar", "db", "sym", "coif", "bior", "rbio", "dmey"
    bool orthogonal;
    int length;              // filter length (all four filters have it)
    std::vector<double> decLo;
    std::vector<double> recLo;   // empty for orthogonal wavelets: the reversed decLo
};

extern const WaveletTableEntry kWaveletTable[];
extern const int kWaveletTableSize;

} // namespace velmora::dsp::detail
