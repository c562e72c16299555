#include "velmora/apps/signalExtraction/adept.h"

#include "core/errors.h"
#include "core/logging.h"
#include "velmora/apps/signalExtraction/adepttwostate.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora::adept {

namespace {

std::string stateName(std::size_t i, const char *stem) { return "s" + std::to_string(i) + "_" + stem; }

// One state's term at time t: 0 up to the onset, a (1 - exp((mu - t) / tau)) after
// it, 0 where that is not a number.
inline double stateTerm(double t, double a, double mu, double tau)
{
    if (!(t > mu))
        return 0.0;
    const double r = 1.0 - std::exp((mu - t) / tau);
    return std::isnan(r) ? 0.0 : a * r;
}

// The model into out from flat per-state values.
void evaluate(std::span<const double> t, const double *a, const double *mu, const double *tau, double b,
              std::size_t n, std::span<double> out)
{
    std::fill(out.begin(), out.end(), b);
    for (std::size_t s = 0; s < n; ++s)
        for (std::size_t i = 0; i < t.size(); ++i)
            out[i] += stateTerm(t[i], a[s], mu[s], tau[s]);
}

// The residual model - edat of a fit, or zeros once a stop is asked for (checked
// before every state, so one evaluation of a long window with many states stops
// too); the zeros end the solver within a few evaluations.
void stoppableResidual(std::span<const double> t, const double *a, const double *mu, const double *tau, double b,
                       std::size_t n, std::span<const double> edat, std::span<double> r)
{
    std::fill(r.begin(), r.end(), b);
    for (std::size_t s = 0; s < n; ++s) {
        if (stepreply::stopRequested()) {
            std::fill(r.begin(), r.end(), 0.0);
            return;
        }
        for (std::size_t i = 0; i < t.size(); ++i)
            r[i] += stateTerm(t[i], a[s], mu[s], tau[s]);
    }
    if (stepreply::stopRequested()) {
        std::fill(r.begin(), r.end(), 0.0);
        return;
    }
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] -= edat[i];
}

}  // namespace

std::vector<double> heaviside(std::span<const double> x) { return adepttwostate::heaviside(x); }

std::vector<double> multiStateFunc(std::span<const double> t, std::span<const double> tau,
                                   std::span<const double> mu, std::span<const double> a, double b,
                                   std::size_t n)
{
    if (tau.size() < n || mu.size() < n || a.size() < n)
        throw IndexError("multiStateFunc needs " + std::to_string(n) + " values per state");
    std::vector<double> out(t.size());
    evaluate(t, a.data(), mu.data(), tau.data(), b, n, out);
    return out;
}

Adept::Adept(std::span<const double> data, double dt, double i0, InitGuess initguess, double inittime)
    : data_(data.begin(), data.end()), dt_(dt), i0_(i0), inittime_(inittime),
      initguess_(std::move(initguess)), nStates_(initguess_.times.size())
{
    if (initguess_.steps.size() < nStates_)
        throw ValueError("the initial guess has fewer step amplitudes than onset times");
    buildmodel();
}

void Adept::buildmodel()
{
    // the baseline model's parameter, then each state's a, mu and tau: the set the sum of
    // the states' sets gives. Their names are unique by construction (one number a state),
    // so they are appended without the look-up by name of each addition: summed set by set,
    // an event of thousands of states (a fluctuation2 below the noise of a long event) took
    // time growing with their square before its fit was even tried, 17 s for 7000 states
    // and 107 s for 14000, where no stop is asked for.
    fit::Parameters p;
    p.add("b", i0_);
    std::vector<fit::Parameter> &items = p.items();
    items.reserve(1 + 3 * nStates_);
    for (std::size_t i = 0; i < nStates_; ++i) {
        items.push_back({stateName(i, "a"), initguess_.steps[i]});
        items.push_back({stateName(i, "mu"), initguess_.times[i]});
        items.push_back({stateName(i, "tau"), dt_});
    }
    parms_ = std::move(p);
}

std::vector<double> Adept::objfunc(const fit::Parameters &params, std::span<const double> t,
                                   std::span<const double> data) const
{
    const double b = params.value("b");
    std::vector<double> tau, a, mu;
    for (std::size_t i = 0; i < nStates_; ++i)
        tau.push_back(params.value("tau" + std::to_string(i)));
    for (std::size_t i = 0; i < nStates_; ++i)
        a.push_back(params.value("a" + std::to_string(i)));
    for (std::size_t i = 0; i < nStates_; ++i)
        mu.push_back(params.value("mu" + std::to_string(i)));
    std::vector<double> model = multiStateFunc(t, tau, mu, a, b, nStates_);
    for (std::size_t i = 0; i < model.size() && i < data.size(); ++i)
        model[i] -= data[i];
    return model;
}

std::vector<double> Adept::polarityCorrected() const
{
    const double sign = adepttwostate::fitPolarity(data_);
    std::vector<double> edat(data_.size());
    for (std::size_t i = 0; i < data_.size(); ++i)
        edat[i] = sign * data_[i];
    return edat;
}

EventRecord Adept::runfit()
{
    const std::vector<double> edat = polarityCorrected();
    const std::size_t n = edat.size();
    ts_.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        ts_[k] = static_cast<double>(k) * dt_;

    // parameter vector: b, then (a, mu, tau) per state
    const std::size_t states = nStates_;
    std::vector<double> a(states), mu(states), tau(states);
    adepttwostate::checkFitSize(n, parms_.size());
    const fit::ResidualFn residual = [&](std::span<const double> v, std::span<double> r) {
        for (std::size_t s = 0; s < states; ++s) {
            a[s] = v[1 + 3 * s];
            mu[s] = v[2 + 3 * s];
            tau[s] = v[3 + 3 * s];
        }
        stoppableResidual(ts_, a.data(), mu.data(), tau.data(), v[0], states, edat, r);
    };
    fit::Options options;
    options.xtol = 1e-7;
    options.ftol = 1e-7;
    options.maxNfev = 50000;
    options.nanPolicy = fit::NanPolicy::Propagate;
    result_ = fit::leastsq(residual, parms_, n, options);
    stepreply::throwIfStopped();
    return recordevent();
}

EventRecord Adept::fit_adept()
{
    const std::vector<double> edat = polarityCorrected();
    const std::size_t n = edat.size();
    const auto [lo, hi] = std::minmax_element(data_.begin(), data_.end());
    const double maxstagp = *hi - *lo;
    // A flat window makes the amplitudes' bounds one point, where the bound transform
    // divides by zero.
    if (!(maxstagp > 0.0))
        throw ValueError("the event window is flat: its steps have no range to be fitted in");
    const double span = static_cast<double>(n) * dt_;
    std::vector<double> ts(n);
    for (std::size_t k = 0; k < n; ++k)
        ts[k] = static_cast<double>(k) * dt_;

    // A value on a bound of lmfit's transform has no slope there, and a fit started on
    // one ends where it started while it reports success: the RC constants start at
    // two sampling intervals (their lower bound is one), the amplitudes just inside
    // their range.
    fit::Parameters p;
    for (std::size_t i = 0; i < nStates_; ++i) {
        const std::string k = std::to_string(i);
        const double inside = 0.999 * maxstagp;
        p.add("a" + k, std::clamp(initguess_.steps[i], -inside, inside), true, -maxstagp, maxstagp);
        p.add("mu" + k, initguess_.times[i], true, 0.0, span);
        p.add("tau" + k, std::min(2.0 * dt_, 0.5 * (dt_ + span)), true, dt_, span);
    }
    p.add("b", i0_);

    const std::size_t states = nStates_;
    std::vector<double> a(states), mu(states), tau(states);
    adepttwostate::checkFitSize(n, p.size());
    const fit::ResidualFn residual = [&](std::span<const double> v, std::span<double> r) {
        for (std::size_t s = 0; s < states; ++s) {
            a[s] = v[3 * s];
            mu[s] = v[3 * s + 1];
            tau[s] = v[3 * s + 2];
        }
        stoppableResidual(ts, a.data(), mu.data(), tau.data(), v[3 * states], states, edat, r);
    };
    fit::Options options;
    options.xtol = 1e-7;
    options.ftol = 1e-7;
    options.maxNfev = 50000;
    options.nanPolicy = fit::NanPolicy::Omit;
    fit::Result r = fit::leastsq(residual, p, n, options);
    stepreply::throwIfStopped();

    // the record reads the composite model's names: the same values under them
    fit::Result named = r;
    named.params = fit::Parameters();
    named.params.add("b", r.params.value("b"));
    for (std::size_t i = 0; i < nStates_; ++i) {
        const std::string k = std::to_string(i);
        named.params.add(stateName(i, "a"), r.params.value("a" + k));
        named.params.add(stateName(i, "mu"), r.params.value("mu" + k));
        named.params.add(stateName(i, "tau"), r.params.value("tau" + k));
    }
    result_ = std::move(named);
    if (!r.success)
        return {};
    ts_ = std::move(ts);
    return recordevent();
}

EventRecord Adept::recordevent() const
{
    EventRecord out;
    if (nStates_ < 2) {
        logging::printLine(QStringLiteral("eInvalidStates"));
        return out;
    }
    try {
        if (!result_)
            throw ValueError("no fit to record");
        const fit::Parameters &p = result_->params;
        const double open = p.value("b");
        std::vector<double> step, delay, rc;
        for (std::size_t i = 0; i < nStates_; ++i)
            step.push_back(p.value(stateName(i, "a")));
        const double nSteps = static_cast<double>(nStates_);
        std::vector<double> depth, blocked;
        double sum = 0.0;
        for (std::size_t k = 0; k + 1 < nStates_; ++k) {
            sum += step[k];
            depth.push_back(1.0 + sum / open);
            blocked.push_back(open * depth.back());
        }
        for (std::size_t i = 0; i < nStates_; ++i)
            delay.push_back(p.value(stateName(i, "mu")));
        std::vector<double> resTime;
        for (std::size_t k = 0; k + 1 < nStates_; ++k)
            resTime.push_back(delay[k + 1] - delay[k]);
        const double start = p.value("s0_mu");
        const double end = p.value(stateName(nStates_ - 1, "mu"));
        for (std::size_t i = 0; i < nStates_; ++i)
            rc.push_back(p.value(stateName(i, "tau")));
        const double eventResTime = end - start;

        double meanBlocked = 0.0;
        for (double v : blocked)
            meanBlocked += v;
        meanBlocked /= static_cast<double>(blocked.size());
        out.rows.push_back({open, meanBlocked, meanBlocked / open, open - meanBlocked,
                            (open - meanBlocked) / open, eventResTime * 1000.0, rc[0] * 1000.0,
                            rc[nStates_ - 1] * 1000.0, 0.0, start * 1000.0 + inittime_, nSteps, -1.0});
        for (std::size_t k = 0; k + 1 < nStates_; ++k)
            out.rows.push_back({open, blocked[k], depth[k], open - blocked[k], (open - blocked[k]) / open,
                                resTime[k] * 1000.0, rc[k] * 1000.0, rc[k + 1] * 1000.0, 0.0,
                                delay[k] * 1000.0 + inittime_, nSteps, static_cast<double>(k)});
        if (ts_.size() != data_.size())
            throw ValueError("the fit has no time axis of the window's length");
        out.fitted = multiStateFunc(ts_, rc, delay, step, open, nStates_);
        out.data = data_;
        out.ok = true;
    } catch (const Error &) {
        out.ok = false;
        out.fitted = data_;
        out.data = data_;
    }
    return out;
}

}  // namespace velmora::adept
