#pragma once
// The frequency analysis of signal columns (velmora.apps.signalfrequency.vlmfft):
// FreqAnalysis(datas, freqtype, fs) with
// - run(): for freqtype "psd" only, asks for the periodogram's settings (VlmPsdParam,
//   preset with fs) and returns psd() of them; nothing for another type or on Cancel;
// - psd(parm): every column's periodogram with the keyword record parm ("fs", "window",
//   "nfft", "detrend", "return_onesided", "scaling", "axis" 0 or -1; "scaling" required;
//   a rate "fs" of 0 or below is refused naming it): one sheet with
//   two columns per input, its frequencies ("Frequency", "X", "Hz") and its densities
//   ("PSD", "Y", "$<unit>^2/Hz$" under density scaling, "$<unit>^2$" otherwise; header
//   entries cut to 20 characters), and the role record {"X": frequency columns, "Y":
//   density columns}; an empty column has an empty spectrum. A key the periodogram does
//   not take, or a value it refuses, raises
//   naming it; spectra of different lengths cannot share the sheet (ValueError).
// - fft(), stft(), wavelets(): nothing.
// GUI thread for run(); psd() on any thread.
#include "core/record.h"
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmivcurve.h"

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

struct FreqResult {
    VlmArray sheet;
    FigureData datapool;
};

class FreqAnalysis {
public:
    explicit FreqAnalysis(std::vector<VlmSeriers> datas, QString freqtype, double fs = 256);
    std::optional<FreqResult> run() const;
    FreqResult psd(const Record &parm) const;
    void fft() const {}
    void stft() const {}
    void wavelets() const {}

    const std::vector<VlmSeriers> datas;
    const QString freqtype;
    const double fs;
};

} // namespace velmora
