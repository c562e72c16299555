#pragma once
// Multi-state ADEPT model of one event (velmora.apps.signalExtraction.adept).
//
// The event is the open-channel level b plus one RC rise per state i:
//   f(t) = b + sum_i a[i] H(t - mu[i]) (1 - exp((mu[i] - t) / tau[i])),
// with t, mu and tau in seconds from the window's first sample. A state's term is 0
// before its onset and at it, also where the exponential overflows there (so a
// window that starts long before a state never turns the model into NaN).
//
// Adept holds one event window. runfit fits the composite model (parameters "b",
// then "s<i>_a", "s<i>_mu", "s<i>_tau" per state, all free, each RC constant
// starting at one sampling interval) by Levenberg-Marquardt with xtol = ftol = 1e-7
// and at most 50000 evaluations, on the window multiplied by its polarity, and hands
// the fitted values to recordevent. fit_adept is the bounded variant (stems "a",
// "mu", "tau" followed by the state index, "b" last; NaN residuals left out; the RC
// constants start at two sampling intervals, inside their lower bound of one).
//
// recordevent gives a summary row and one row per blocked state, 12 values each:
//   0 open level, 1 blocked level, 2 blocked/open, 3 open - blocked,
//   4 (open - blocked)/open, 5 residence time (ms), 6 RC constant into the level (ms),
//   7 RC constant out of it (ms), 8 charge (0), 9 start time (ms, + inittime),
//   10 number of steps, 11 state index (-1 for the summary row).
// The summary row's positions 1 to 4 describe the mean of the blocked levels (each
// state counts once). Fewer than two states print "eInvalidStates" and give no record.
//
// Errors: the constructor raises ValueError when there are fewer step amplitudes than
// onset times; runfit and fit_adept raise ValueError for an empty window, a window
// holding a sample that is not a number or an infinite one, one whose mean is exactly 0, or one too long
// to fit (adepttwostate::checkFitSize), fit_adept also for a flat window (its
// amplitudes would have no range), and RunStopped when the run is asked to stop
// (runstop.h). Whether the solver converged is in result(). One object serves one
// event on one thread.
#include "fit/leastsq.h"

#include <optional>
#include <span>
#include <vector>

namespace velmora::adept {

std::vector<double> heaviside(std::span<const double> x);

// The model at the times t for the first n states; n = 0 gives b everywhere.
std::vector<double> multiStateFunc(std::span<const double> t, std::span<const double> tau,
                                   std::span<const double> mu, std::span<const double> a, double b,
                                   std::size_t n);

// Starting values: the current step of each state and its onset time (s, window time).
struct InitGuess {
    std::vector<double> steps;
    std::vector<double> times;
};

// The outcome of recordevent: ok with its rows, the fitted trace (polarity-corrected)
// and a copy of the window; not ok with nothing, or with the rows made before a fault.
struct EventRecord {
    bool ok = false;
    std::vector<std::vector<double>> rows;
    std::vector<double> fitted;
    std::vector<double> data;
};

class Adept {
public:
    Adept(std::span<const double> data, double dt, double i0, InitGuess initguess, double inittime);

    void buildmodel();
    // The residual of fit_adept's parameter names: model - data.
    std::vector<double> objfunc(const fit::Parameters &params, std::span<const double> t,
                                std::span<const double> data) const;
    EventRecord runfit();
    EventRecord fit_adept();
    EventRecord recordevent() const;

    std::size_t nStates() const { return nStates_; }
    const fit::Parameters &parms() const { return parms_; }
    const std::optional<fit::Result> &result() const { return result_; }
    const std::vector<double> &ts() const { return ts_; }

private:
    std::vector<double> polarityCorrected() const;

    std::vector<double> data_;
    double dt_;
    double i0_;
    double inittime_;
    InitGuess initguess_;
    std::size_t nStates_;
    fit::Parameters parms_;
    std::vector<double> ts_;
    std::optional<fit::Result> result_;
};

}  // namespace velmora::adept
