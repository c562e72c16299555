#pragma once
// Two-state fit of one event window for the single-step ADEPT detector
// (velmora.widget.daravevevidazod.adepttwostategrad).
//
// TwoStepModel is the step response of one event with its six values: mu1 and mu2
// (edge times, s from the window's first sample), a (depth), b (open level), tau1
// and tau2 (RC constants), starting at estart * dt, (n - estart - eend) * dt,
// deltaI, i0, dt and dt. FitMode fits it to the window multiplied by its polarity by
// least squares (the mean squared error is the same objective) with the
// Levenberg-Marquardt layer, run until the relative changes of the parameters and of
// the loss fall below fitTol or maxNfev evaluations are spent, and reports the
// 16-value row of the engine's result header without "timediff":
//   0 b, 1 temp_base_std, 2 b - a, 3 (b - a)/b, 4 a, 5 a/b, 6 residence time (ms),
//   7 charge, 8 signalRMS, 9 mu1 (ms) + inittime, 10 tau1 (ms), 11 tau2 (ms),
//   12 progressindex, 13 stage count 1, 14 stage index -1, 15 marker 0,
// the fitted curve (polarity-corrected) and the window with the two fitted levels
// written over it, and what the solver reported (whether it converged). Errors as
// adepttwostate::fit_adept2 (ValueError for an empty window, one holding a NaN or
// an infinite sample, one with mean 0, one too long to fit, a fitted open level of 0 ("float division") or one
// not finite; RunStopped when the run is asked to stop). The model writes its starting values to standard output when it
// is made (a line "dt i0 estart eend deltaI", then "<name> <value>" for mu1, mu2, a, b, tau1,
// tau2) and runfit the fitted values ("a: <value>" ... "tau2: <value>"). Reentrant.
#include "velmora/apps/signalExtraction/adepttwostate.h"

#include <span>
#include <vector>

namespace velmora::adepttwostategrad {

using adepttwostate::eventEndIndex;
using adepttwostate::eventStartIndex;
using adepttwostate::threadList;

// The unit step in place: 0 below zero, 0.5 at zero, 1 above, NaN kept; returns out.
std::span<double> heaviside(std::span<double> out);

// The step response a * (t1 + t2) + b (adepttwostate::stepReplyFunc's algebra).
std::vector<double> stepreplyFunc(std::span<const double> t, double tau1, double tau2, double mu1,
                                  double mu2, double a, double b);
// Mean of (response - y_train)^2.
double loss_function2(std::span<const double> t, double tau1, double tau2, double mu1, double mu2,
                      double a, double b, std::span<const double> y_train);
// The residual response - data, the values read from params by name.
std::vector<double> objfunc(const fit::Parameters &params, std::span<const double> t,
                            std::span<const double> data);

class TwoStepModel {
public:
    TwoStepModel(std::span<const double> data, double dt, double i0, double estart, double eend,
                 double deltaI);
    std::vector<double> forward(std::span<const double> t) const;

    double mu1, mu2, a, b, tau1, tau2;
};

struct GradFit {
    std::vector<double> row;        // 16 values
    std::vector<double> fitted;
    std::vector<double> idealised;
    fit::Result solver;             // what the solver reported
};

class FitMode {
public:
    FitMode(std::span<const double> data, double dt, double i0, double estart, double eend, double deltaI,
            double inittime, double signalRMS, double temp_base_std, double progressindex);
    GradFit runfit();

    double fitTol = 1e-7;
    long maxNfev = 50000;
    const TwoStepModel &model() const { return model_; }

private:
    std::vector<double> data_;
    double dt_, i0_, estart_, eend_, deltaI_, inittime_, signalRMS_, temp_base_std_, progressindex_;
    TwoStepModel model_;
};

GradFit fit_adept2(std::span<const double> data, double dt, double i0, double estart, double eend,
                   double deltaI, double inittime, double signalRMS, double temp_base_std,
                   double progressindex);

}  // namespace velmora::adepttwostategrad
