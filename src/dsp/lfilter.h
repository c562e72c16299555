#pragma once
// Linear filtering with IIR coefficients as SciPy's signal module does it: lfilter
// (transfer function, transposed direct form II), sosfilt (cascade of second-order
// sections), their steady-state initial conditions, and the zero-phase forward-
// backward filters filtfilt and sosfiltfilt with padding by odd or even reflection
// or by the edge value. Float input is filtered in double precision.
//
// For long traces and high orders use the section forms: a transfer-function
// polynomial of high order loses its poles to rounding.
#include "dsp/iir.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

// SciPy's padtype: "odd", "even", "constant", or None (no padding). parsePadType
// takes those texts ("none", "None" or an empty text for None); ValueError otherwise.
enum class PadType { Odd, Even, Constant, None };
PadType parsePadType(std::string_view name);

using SectionState = std::array<double, 2>;

// y = filter of x by b/a from the initial state zi (length max(len a, len b) - 1;
// empty means zeros). The final state goes to *zf when given.
std::vector<double> lfilter(const Ba &f, std::span<const double> x,
                            std::span<const double> zi = {}, std::vector<double> *zf = nullptr);
std::vector<double> lfilter(const Ba &f, std::span<const float> x,
                            std::span<const double> zi = {}, std::vector<double> *zf = nullptr);

// Cascade of sections (each a0 == 1) with per-section initial states.
std::vector<double> sosfilt(const Sos &sos, std::span<const double> x,
                            const std::vector<SectionState> *zi = nullptr,
                            std::vector<SectionState> *zf = nullptr);
std::vector<double> sosfilt(const Sos &sos, std::span<const float> x,
                            const std::vector<SectionState> *zi = nullptr,
                            std::vector<SectionState> *zf = nullptr);

// Initial state for the steady state of the step response (lfilter_zi, sosfilt_zi).
std::vector<double> lfilter_zi(const Ba &f);
std::vector<SectionState> sosfilt_zi(const Sos &sos);

// Zero-phase filtering, method "pad": the signal is extended by `padlen` samples at
// each end (default 3 * ntaps), filtered forward from the steady state scaled by the
// first sample, then backward likewise, and the extension cut off. The trace must be
// longer than the padding (ValueError otherwise).
std::vector<double> filtfilt(const Ba &f, std::span<const double> x, PadType padtype = PadType::Odd,
                             std::optional<std::size_t> padlen = {});
std::vector<double> filtfilt(const Ba &f, std::span<const float> x, PadType padtype = PadType::Odd,
                             std::optional<std::size_t> padlen = {});
std::vector<double> sosfiltfilt(const Sos &sos, std::span<const double> x, PadType padtype = PadType::Odd,
                                std::optional<std::size_t> padlen = {});
std::vector<double> sosfiltfilt(const Sos &sos, std::span<const float> x, PadType padtype = PadType::Odd,
                                std::optional<std::size_t> padlen = {});

} // namespace velmora::dsp
