#include "velmora/widget/daravevevidazod/adepttwostategrad.h"

#include "core/errors.h"
#include "core/pyformat.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace velmora::adepttwostategrad {

namespace {

// The fit's diagnostic lines go to standard output, one write per line so that the
// lines of fits on other threads do not mix within a line.
void printLine(std::string line)
{
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// A sample count as a whole number, any other value as Python writes a float.
std::string countText(double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9e15)
        return std::to_string(static_cast<long long>(v));
    std::string out;
    appendPyFloat(out, v);
    return out;
}

std::string floatText(double v)
{
    std::string out;
    appendPyFloat(out, v);
    return out;
}

} // namespace

std::span<double> heaviside(std::span<double> out)
{
    for (double &v : out) {
        if (v < 0.0)
            v = 0.0;
        else if (v == 0.0)
            v = 0.5;
        else if (v > 0.0)
            v = 1.0;
    }
    return out;
}

std::vector<double> stepreplyFunc(std::span<const double> t, double tau1, double tau2, double mu1,
                                  double mu2, double a, double b)
{
    return adepttwostate::stepReplyFunc(t, tau1, tau2, mu1, mu2, a, b);
}

double loss_function2(std::span<const double> t, double tau1, double tau2, double mu1, double mu2,
                      double a, double b, std::span<const double> y_train)
{
    if (y_train.size() != t.size())
        throw ValueError("the target has " + std::to_string(y_train.size()) + " values for "
                         + std::to_string(t.size()) + " times");
    const std::vector<double> y = stepreplyFunc(t, tau1, tau2, mu1, mu2, a, b);
    double s = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i)
        s += (y[i] - y_train[i]) * (y[i] - y_train[i]);
    return s / static_cast<double>(y.size());
}

std::vector<double> objfunc(const fit::Parameters &params, std::span<const double> t,
                            std::span<const double> data)
{
    return adepttwostate::objfunc(params, t, data);
}

TwoStepModel::TwoStepModel(std::span<const double> data, double dt, double i0, double estart, double eend,
                           double deltaI)
    : mu1(estart * dt), mu2((static_cast<double>(data.size()) - estart - eend) * dt), a(deltaI), b(i0),
      tau1(dt), tau2(dt)
{
    printLine(floatText(dt) + ' ' + floatText(i0) + ' ' + countText(estart) + ' ' + countText(eend) + ' '
              + floatText(deltaI));
    for (const auto &[name, value] : {std::pair<const char *, double>{"mu1", mu1}, {"mu2", mu2}, {"a", a},
                                      {"b", b}, {"tau1", tau1}, {"tau2", tau2}})
        printLine(std::string(name) + ' ' + floatText(value));
}

std::vector<double> TwoStepModel::forward(std::span<const double> t) const
{
    return stepreplyFunc(t, tau1, tau2, mu1, mu2, a, b);
}

FitMode::FitMode(std::span<const double> data, double dt, double i0, double estart, double eend,
                 double deltaI, double inittime, double signalRMS, double temp_base_std, double progressindex)
    : data_(data.begin(), data.end()), dt_(dt), i0_(i0), estart_(estart), eend_(eend), deltaI_(deltaI),
      inittime_(inittime), signalRMS_(signalRMS), temp_base_std_(temp_base_std),
      progressindex_(progressindex), model_(data, dt, i0, estart, eend, deltaI)
{
}

GradFit FitMode::runfit()
{
    // The least squares of the mean squared error from the model's starting values,
    // in its parameter order (mu1, mu2, a, b, tau1, tau2): the two-state fit's problem,
    // solved until it converges. Ten plain gradient steps at a learning rate of dt / 100
    // barely move the parameters, so the event was reported at its starting guess; the
    // loss lines of those steps went with them. A window with no polarity (empty, NaN or
    // of mean 0) is refused where its all-zero or NaN target would give a fit of nothing.
    // The window is fitted as it stands, as this fit's model has it, not multiplied by its
    // polarity as the detectors' two-state fit is: the detector starts it from the trace's
    // own open level and depth and sums the charge over the window's own samples, so a
    // window of negative current came out mirrored (open level +100 pA for -100, a depth
    // of -30 pA, a charge of both frames together, its curve drawn on the far side of 0).
    adepttwostate::fitPolarity(data_);
    const std::size_t n = data_.size();
    adepttwostate::checkFitSize(n, 6);
    std::vector<double> target(data_), ts(n);
    for (std::size_t i = 0; i < n; ++i)
        ts[i] = static_cast<double>(i) * dt_;
    fit::Parameters params;
    params.add("mu1", model_.mu1);
    params.add("mu2", model_.mu2);
    params.add("a", model_.a);
    params.add("b", model_.b);
    params.add("tau1", model_.tau1);
    params.add("tau2", model_.tau2);
    adepttwostate::StepResiduals model(ts, target);
    const fit::ResidualFn residual = [&](std::span<const double> v, std::span<double> r) {
        if (stepreply::stopRequested()) {   // residuals of 0 end the solver at once
            std::fill(r.begin(), r.end(), 0.0);
            return;
        }
        model(v[4], v[5], v[0], v[1], v[2], v[3], r);
    };
    fit::Options options;
    options.xtol = fitTol;
    options.ftol = fitTol;
    options.maxNfev = maxNfev;
    fit::Result result = fit::leastsq(residual, params, n, options);
    stepreply::throwIfStopped();
    const std::vector<double> v = result.params.values();
    model_.mu1 = v[0];
    model_.mu2 = v[1];
    model_.a = v[2];
    model_.b = v[3];
    model_.tau1 = v[4];
    model_.tau2 = v[5];
    for (const auto &[name, value] : {std::pair<const char *, double>{"a", model_.a}, {"b", model_.b},
                                      {"mu1", model_.mu1}, {"mu2", model_.mu2}, {"tau1", model_.tau1},
                                      {"tau2", model_.tau2}})
        printLine(std::string(name) + ": " + floatText(value));

    const double open = model_.b, blocked = model_.b - model_.a;
    // An open level of exactly 0 fails as the record's division by it does, and the
    // detector logs this message.
    if (open == 0.0)
        throw ValueError("float division");
    if (!std::isfinite(open))
        throw ValueError("the fitted open-channel level is not finite");
    GradFit out;
    out.fitted = model_.forward(ts);
    out.idealised = data_;
    const double charge =
        adepttwostate::writeLevels(data_, out.idealised, model_.mu1, model_.mu2, dt_, open, blocked);
    out.row = {open,
               temp_base_std_,
               blocked,
               blocked / open,
               open - blocked,
               (open - blocked) / open,
               (model_.mu2 - model_.mu1) * 1000.0,
               charge,
               signalRMS_,
               model_.mu1 * 1000.0 + inittime_,
               model_.tau1 * 1000.0,
               model_.tau2 * 1000.0,
               progressindex_,
               1.0,
               -1.0,
               0.0};
    out.solver = std::move(result);
    return out;
}

GradFit fit_adept2(std::span<const double> data, double dt, double i0, double estart, double eend,
                   double deltaI, double inittime, double signalRMS, double temp_base_std,
                   double progressindex)
{
    FitMode mode(data, dt, i0, estart, eend, deltaI, inittime, signalRMS, temp_base_std, progressindex);
    return mode.runfit();
}

}  // namespace velmora::adepttwostategrad
