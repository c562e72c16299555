#pragma once
// Two-state ADEPT fit of one event window (velmora.apps.signalExtraction.adepttwostate).
//
// An event window is modelled as the open-channel level b from which the current
// falls after the first edge mu1 towards b - a with the RC constant tau1, and
// recovers after the second edge mu2 with tau2. fit_adept2 finds the six values by
// Levenberg-Marquardt least squares (fit/leastsq.h: forward-difference Jacobian,
// xtol = ftol = 1e-7, at most 50000 residual evaluations), in the parameter order
// mu1, mu2, a, b, tau1, tau2, all free and unbounded.
//
// Times inside the fit are seconds from the window's first sample; the record gives
// them in ms. The fit runs on the window multiplied by its polarity (the sign of its
// mean), so a window with a negative mean reports a positive open-channel level.
//
// Refused with ValueError (nothing is returned): an empty window, a window holding
// a sample that is not a number, a window whose mean is exactly 0 (no polarity to
// fit), a window too long to fit (checkFitSize), and a fit that ends with a
// non-finite edge time or an open-channel level of 0 (the record's ratios would not
// be numbers). Callers skip and count such events. A fit that does not converge is
// no error: `solver` says so, and the callers mark its event.
//
// A run asked to stop (runstop.h) ends the fit within a few residual evaluations and
// throws RunStopped.
//
// Everything is reentrant: fits run on any number of threads at once.
#include "fit/leastsq.h"

#include <span>
#include <utility>
#include <vector>

namespace velmora::adepttwostate {

// The unit step: 0 below zero, 0.5 at zero (-0.0 included), 1 above, NaN kept.
std::vector<double> heaviside(std::span<const double> x);

// Pairs two sequences element by element, as long as the shorter one.
std::vector<std::pair<double, long long>> threadList(std::span<const double> values,
                                                     std::span<const long long> positions);

// One past the position of the first pair whose value is below mu - 2.75 sigma, or -1.
long long eventStartIndex(std::span<const std::pair<double, long long>> dat, double mu, double sigma);
// One past the position of the last pair whose value is below mu - 2 sigma, or -1.
long long eventEndIndex(std::span<const std::pair<double, long long>> dat, double mu, double sigma);

// The model a * (t1 + t2) + b with t1 = (exp((mu1 - t) / tau1) - 1) H(t - mu1) and
// t2 = (1 - exp((mu2 - t) / tau2)) H(t - mu2), each term 0 where it is not a number.
std::vector<double> stepReplyFunc(std::span<const double> t, double tau1, double tau2, double mu1,
                                  double mu2, double a, double b);

// The residuals model - target of stepReplyFunc over the sample times t, for a fit's
// evaluations. Each exponential term is kept for the last two (edge, RC constant)
// pairs it was asked for: the solver's forward-difference Jacobian moves one parameter
// at a time from the same point, so most of its evaluations find the term of the edge
// they did not move (and moving a or b moves neither), which saves two thirds of the
// exponentials. The terms are the same numbers, so the residuals are too.
class StepResiduals {
public:
    StepResiduals(std::span<const double> t, std::span<const double> target);
    void operator()(double tau1, double tau2, double mu1, double mu2, double a, double b, std::span<double> r);

private:
    struct Term {
        double mu = 0.0, tau = 0.0;
        bool filled = false;
        unsigned long used = 0;
        std::vector<double> values;
    };
    const double *term(Term (&cache)[2], bool falling, double mu, double tau);
    std::span<const double> t_, target_;
    Term falls_[2], rises_[2];
    unsigned long clock_ = 0;
};

// The residual model(t) - data, the six values read from params by name
// (KeyError when one is missing).
std::vector<double> objfunc(const fit::Parameters &params, std::span<const double> t,
                            std::span<const double> data);

// Positions of the ten-value record.
enum RecordField {
    OpenChCurrent = 0, BlockedCurrent, BlockRatio, BlockDepth, FractionalBlock,
    ResTime, RCConst1, RCConst2, Charge, StartTime, RecordSize
};

struct TwoStateFit {
    // open level, blocked level, blocked/open, open - blocked, (open - blocked)/open,
    // residence time (ms), tau1 (ms), tau2 (ms), charge (current x s), start time (ms)
    std::vector<double> record;
    std::vector<double> fitted;     // the model at the sample times, polarity-corrected
    std::vector<double> idealised;  // the window with the two fitted levels written over it
    fit::Result solver;             // what the solver reported
};

// data: the event window; dt: sampling interval (s); i0: initial open level;
// estart: sample of the first edge; eend: samples between the second edge and the
// window's end; deltaI: initial amplitude; inittime: time of the first sample (ms).
TwoStateFit fit_adept2(std::span<const double> data, double dt, double i0, double estart, double eend,
                       double deltaI, double inittime);

// The polarity of a window: the sign of its mean (+1, -1, 0; NaN for a NaN mean).
double polarity(std::span<const double> data);

// The polarity of a window the fits can take, or ValueError: an empty window, one
// holding a sample that is not a number or an infinite one (its residual is not
// finite from the start, and the solver would hand back its starting values as the
// fit), or one of mean 0.
double fitPolarity(std::span<const double> data);

// ValueError when a fit of `parameters` values to `points` samples would need more
// than kMaxJacobianBytes for its Jacobian: such a window is no single event (a
// threshold beyond the trace makes the whole trace one), and its fit would take
// unbounded time and memory.
inline constexpr std::size_t kMaxJacobianBytes = std::size_t(1) << 30;
void checkFitSize(std::size_t points, std::size_t parameters);

// Writes the two fitted levels over `trace` (a copy of the window) and returns the
// charge: dt * sum of (open - data[i]) over the blocked samples. s2 and s3 are the
// edge times divided by dt, truncated toward zero; the blocked samples are
// (s2, s3]. Bounds are clamped to the window, so nothing outside it is touched.
double writeLevels(std::span<const double> data, std::span<double> trace, double mu1, double mu2,
                   double dt, double open, double blocked);

}  // namespace velmora::adepttwostate
