#pragma once
// The channel filter of the sample-data window: designs an IIR filter from the
// filter dialog's record and applies it forward and backward (zero phase) to the
// samples it was given, returning a new array of the same length.
//
// Record keys (as the filter dialog builds them):
//   "filtertype"  one of filtertypes(): "butter", "bessel", "cheby1", "cheby2", "ellip"
//                 (Chebyshev and elliptic designs use passbandRipple and
//                 stopbandAttenuation; Bessel is phase-normalised)
//   "padmethod"   one of padmethods(): "odd", "even", "constant", "None" — the
//                 extension at both ends before filtering (3 x the filter's taps)
//   "btype"       one of btypes(): "lowpass", "highpass", "bandpass", "bandstop"
//                 (SciPy's short forms such as "low" or "bp" are taken too)
//   "low", "high" band edges in Hz: a low-pass passes up to "high", a high-pass from
//                 "low" up, a band-pass passes "low".."high", a band-stop removes it
//   "order"       filter order, a whole number of at least 1
//   "index"       read by the channel, not here
// The samples are never written to; the sampling rate is in Hz. Anything the design
// or the filtering refuses is a ValueError (or KeyError/TypeError for a missing or
// mistyped key) and nothing is returned.
#include "core/record.h"

#include <QStringList>

#include <span>
#include <vector>

namespace velmora {

class VlmFilter {
public:
    VlmFilter(std::span<const double> samples, Record parm, double fs);
    VlmFilter(std::span<const float> samples, Record parm, double fs);

    // The filtered samples, one per input sample.
    std::vector<double> run() const;

    // The choices the filter dialog offers, in this order.
    static QStringList filtertypes();
    static QStringList padmethods();
    static QStringList btypes();

    static constexpr double passbandRipple = 1.0;        // dB, Chebyshev I and elliptic
    static constexpr double stopbandAttenuation = 40.0;  // dB, Chebyshev II and elliptic

private:
    std::span<const double> doubles_;
    std::span<const float> floats_;
    bool isFloat_ = false;
    Record parm_;
    double fs_;
};

} // namespace velmora
