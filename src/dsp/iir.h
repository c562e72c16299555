#pragma once
// IIR filter design as SciPy's signal module does it: analog low-pass prototypes
// (Butterworth, Chebyshev I and II, elliptic, Bessel), frequency transformation to
// low-, high-, band-pass or band-stop, the bilinear transform with pre-warping, and
// the conversions between zeros/poles/gain, transfer-function polynomials and
// second-order sections. Designs follow scipy.signal.iirfilter step by step, so the
// coefficients agree with SciPy to rounding.
//
// Frequencies are normalised to the Nyquist frequency (0 < Wn < 1) unless `fs` is
// given, in which case they are in the same units as fs; analog designs take
// angular frequencies (rad/s). Orders run up to 1000, Bessel orders up to 25
// (ValueError beyond).
#include <array>
#include <complex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

using Complex = std::complex<double>;

// Zeros, poles and system gain.
struct Zpk {
    std::vector<Complex> z;
    std::vector<Complex> p;
    double k = 1.0;
};

// Transfer-function coefficients, highest power first (b numerator, a denominator).
struct Ba {
    std::vector<double> b;
    std::vector<double> a;
};

// One second-order section: b0 b1 b2 a0 a1 a2 (a0 is 1).
using Section = std::array<double, 6>;
using Sos = std::vector<Section>;

enum class BandType { Lowpass, Highpass, Bandpass, Bandstop };
enum class FilterKind { Butter, Cheby1, Cheby2, Ellip, BesselPhase, BesselDelay, BesselMag };

// SciPy's band names: "lowpass"/"low"/"l"/"lp", "highpass"/"high"/"h"/"hp",
// "bandpass"/"band"/"pass"/"bp"/"bands", "bandstop"/"stop"/"bs". ValueError otherwise.
BandType parseBandType(std::string_view name);
// "butter"/"butterworth", "cheby1"/"chebyshev1"/"cheb1", "cheby2"/..., "ellip"/
// "elliptic"/"cauer", "bessel"/"bessel_phase", "bessel_delay", "bessel_mag".
FilterKind parseFilterKind(std::string_view name);

// Critical frequencies: one value for low/high-pass, two (low < high) for band filters.
struct IirDesign {
    int order = 1;
    std::vector<double> wn;
    BandType btype = BandType::Lowpass;
    FilterKind kind = FilterKind::Butter;
    std::optional<double> rp;      // pass-band ripple in dB (Chebyshev I, elliptic)
    std::optional<double> rs;      // stop-band attenuation in dB (Chebyshev II, elliptic)
    bool analog = false;
    std::optional<double> fs;      // sampling frequency of wn (digital designs only)
};

// Analog low-pass prototypes with cut-off 1 rad/s.
Zpk buttap(int n);
Zpk cheb1ap(int n, double rp);
Zpk cheb2ap(int n, double rs);
Zpk ellipap(int n, double rp, double rs);
// norm: "phase" (default of SciPy), "delay" or "mag".
Zpk besselap(int n, std::string_view norm = "phase");

// Frequency transformations of an analog low-pass prototype.
Zpk lp2lp_zpk(const Zpk &f, double wo = 1.0);
Zpk lp2hp_zpk(const Zpk &f, double wo = 1.0);
Zpk lp2bp_zpk(const Zpk &f, double wo = 1.0, double bw = 1.0);
Zpk lp2bs_zpk(const Zpk &f, double wo = 1.0, double bw = 1.0);
// Analog to digital by the bilinear transform (no pre-warping here: iirfilter
// pre-warps the band edges before the transformation).
Zpk bilinear_zpk(const Zpk &f, double fs);

Ba zpk2tf(const Zpk &f);
// Pairs poles and zeros into sections as SciPy does: pairing "nearest" for digital
// filters (the default), "keep_odd", or "minimal" (the only pairing for analog).
Sos zpk2sos(const Zpk &f, std::string_view pairing = {}, bool analog = false);
// Polynomial with the given roots, highest power first (numpy.poly, real part kept
// when the roots come in conjugate pairs).
std::vector<Complex> poly(std::span<const Complex> roots);

// The design itself, in the three output forms.
Zpk iirfilter_zpk(const IirDesign &design);
Ba iirfilter_ba(const IirDesign &design);
Sos iirfilter_sos(const IirDesign &design);

// Convenience forms named after SciPy's design functions, second-order sections out.
Sos butter(int n, std::span<const double> wn, BandType btype = BandType::Lowpass,
           std::optional<double> fs = {});
Sos cheby1(int n, double rp, std::span<const double> wn, BandType btype = BandType::Lowpass,
           std::optional<double> fs = {});
Sos cheby2(int n, double rs, std::span<const double> wn, BandType btype = BandType::Lowpass,
           std::optional<double> fs = {});
Sos ellip(int n, double rp, double rs, std::span<const double> wn,
          BandType btype = BandType::Lowpass, std::optional<double> fs = {});
Sos bessel(int n, std::span<const double> wn, BandType btype = BandType::Lowpass,
           std::string_view norm = "phase", std::optional<double> fs = {});

// Frequency responses at the angular frequencies w (rad/sample, 0..pi), as freqz and
// sosfreqz evaluate them.
std::vector<Complex> freqz(const Ba &f, std::span<const double> w);
std::vector<Complex> sosfreqz(const Sos &sos, std::span<const double> w);
// Analog response at w (rad/s).
std::vector<Complex> freqs_zpk(const Zpk &f, std::span<const double> w);

// Complete elliptic integral of the first kind K(m) and K(1 - p), and the Jacobian
// elliptic functions sn, cn, dn of parameter m (SciPy's ellipk, ellipkm1, ellipj).
double ellipk(double m);
double ellipkm1(double p);
void ellipj(double u, double m, double &sn, double &cn, double &dn);

} // namespace velmora::dsp
