/*
 * Fits a current step with two edges, each with its own RC constant, to one event window and
 * derives a record, a smooth curve and a two-level trace from the six fitted values. fit_adept2
 * drives it: fitPolarity and checkFitSize refuse unusable windows first, then the solver
 * repeatedly calls a residual built on StepResiduals. Once the stop check has passed,
 * stepReplyFunc and writeLevels turn the solution into output. The term cache in StepResiduals is
 * the only state carried between evaluations, and each fit builds its own.
 */
#include "velmora/apps/signalExtraction/adepttwostate.h"

#include "core/errors.h"
#include "velmora/widget/daravevevidazod/runstop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace velmora::adepttwostate {

std::vector<double> heaviside(std::span<const double> x)
{
    std::vector<double> out(x.begin(), x.end());
    for (double &v : out) {
        // NaN fails all three comparisons, so it passes through unchanged.
        if (v < 0.0)
            v = 0.0;
        else if (v == 0.0)
            v = 0.5;
        else if (v > 0.0)
            v = 1.0;
    }
    return out;
}

std::vector<std::pair<double, long long>> threadList(std::span<const double> values,
                                                     std::span<const long long> positions)
{
    const std::size_t n = std::min(values.size(), positions.size());
    std::vector<std::pair<double, long long>> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(values[i], positions[i]);
    return out;
}

long long eventStartIndex(std::span<const std::pair<double, long long>> dat, double mu, double sigma)
{
    // Strictly below counts: with mu 100 and sigma 4 the start threshold is 89, so a value of
    // exactly 89 is not a hit. The end search uses the nearer threshold, 92 for the same numbers.
    const double threshold = mu - (2.75 * sigma);
    for (const auto &[value, position] : dat)
        if (value < threshold)
            return position + 1;
    return -1;
}

long long eventEndIndex(std::span<const std::pair<double, long long>> dat, double mu, double sigma)
{
    const double threshold = mu - (2.0 * sigma);
    long long found = -1;
    // No early exit here: each later hit overwrites the earlier one, so the last survives. Dips
    // separated by samples above the threshold are therefore spanned as one event.
    for (const auto &[value, position] : dat)
        if (value < threshold)
            found = position + 1;
    return found;
}

namespace {

// The two terms of the model at sample time ti. Before an edge the step is 0, and
// the product with an exponential that overflows there counts as 0, so only samples
// after the edge need the exponential; at the edge itself the factor is exactly 0.
inline double fallTerm(double ti, double mu, double tau)
{
    // Written as a negation so that a NaN edge or time also gives 0 instead of reaching the
    // exponential.
    if (!(ti > mu))
        return 0.0;
    const double v = std::exp((mu - ti) / tau) - 1.0;
    return std::isnan(v) ? 0.0 : v;
}

inline double riseTerm(double ti, double mu, double tau)
{
    if (!(ti > mu))
        return 0.0;
    const double v = 1.0 - std::exp((mu - ti) / tau);
    return std::isnan(v) ? 0.0 : v;
}

// One evaluation of the model into out.
void evaluate(std::span<const double> t, double tau1, double tau2, double mu1, double mu2, double a,
              double b, std::span<double> out)
{
    // Well after the first edge the fall term nears -1, and well after the second the rise term
    // nears +1 and cancels it. With a = 20 and b = 100 the model goes from 100 to 80 and back to
    // 100.
    for (std::size_t i = 0; i < t.size(); ++i)
        out[i] = a * (fallTerm(t[i], mu1, tau1) + riseTerm(t[i], mu2, tau2)) + b;
}

}  // namespace

std::vector<double> stepReplyFunc(std::span<const double> t, double tau1, double tau2, double mu1,
                                  double mu2, double a, double b)
{
    std::vector<double> out(t.size());
    evaluate(t, tau1, tau2, mu1, mu2, a, b, out);
    return out;
}

// Both spans are borrowed, so the arrays must outlive this object. The sample times must also stay
// unchanged, because the cache is keyed on edge and RC constant alone.
StepResiduals::StepResiduals(std::span<const double> t, std::span<const double> target) : t_(t), target_(target)
{
}

const double *StepResiduals::term(Term (&cache)[2], bool falling, double mu, double tau)
{
    // Bit for bit: 0.0 and -0.0 give different terms.
    const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    // The clock rises before any slot is stamped, so a filled slot has a stamp of at least 1 and
    // an untouched one keeps 0.
    ++clock_;
    for (Term &s : cache)
        if (s.filled && same(s.mu, mu) && same(s.tau, tau)) {
            s.used = clock_;
            return s.values.data();
        }
    // Replaces the least recently used slot; empty slots, stamped 0, go first. The base point's
    // term survives as long as it is asked for again between two moved points. The parameter order
    // mu1, mu2, a, b, tau1, tau2 allows that, since other parameters lie between an edge and its
    // own RC constant.
    Term &s = cache[0].used <= cache[1].used ? cache[0] : cache[1];
    s.values.resize(t_.size());
    for (std::size_t i = 0; i < t_.size(); ++i)
        s.values[i] = falling ? fallTerm(t_[i], mu, tau) : riseTerm(t_[i], mu, tau);
    s.mu = mu;
    s.tau = tau;
    s.filled = true;
    s.used = clock_;
    return s.values.data();
}

void StepResiduals::operator()(double tau1, double tau2, double mu1, double mu2, double a, double b,
                               std::span<double> r)
{
    // The two pointers stay valid together because falling and rising terms have separate caches;
    // a second request to the same cache could refill the slot behind the first pointer.
    const double *t1 = term(falls_, true, mu1, tau1), *t2 = term(rises_, false, mu2, tau2);
    for (std::size_t i = 0; i < t_.size(); ++i) {
        const double m = a * (t1[i] + t2[i]) + b;
        r[i] = m - target_[i];
    }
}

std::vector<double> objfunc(const fit::Parameters &params, std::span<const double> t,
                            std::span<const double> data)
{
    std::vector<double> out = stepReplyFunc(t, params.value("tau1"), params.value("tau2"),
                                            params.value("mu1"), params.value("mu2"), params.value("a"),
                                            params.value("b"));
    // If data is shorter than t, the remaining entries keep the bare model value.
    for (std::size_t i = 0; i < out.size() && i < data.size(); ++i)
        out[i] -= data[i];
    return out;
}

double polarity(std::span<const double> data)
{
    // An empty window gives 0/0, hence NaN, which is why fitPolarity tests for emptiness before
    // calling this.
    const double mean = std::accumulate(data.begin(), data.end(), 0.0) / static_cast<double>(data.size());
    if (std::isnan(mean))
        return mean;
    return mean > 0.0 ? 1.0 : (mean < 0.0 ? -1.0 : 0.0);
}

double fitPolarity(std::span<const double> data)
{
    if (data.empty())
        throw ValueError("the event window is empty");
    const double sign = polarity(data);
    // A NaN mean alone does not prove a NaN sample: infinities of opposite sign also sum to NaN.
    // Those windows fall through to the infinity test and get its message.
    if (std::isnan(sign) && std::any_of(data.begin(), data.end(), [](double v) { return std::isnan(v); }))
        throw ValueError("the event window holds samples that are not numbers");
    // An infinite sample (also beside the event, in the window's margins) made the first
    // residual infinite: the solver stopped at once and the event was reported at its
    // starting values, as a fit that had not converged.
    if (std::any_of(data.begin(), data.end(), [](double v) { return std::isinf(v); }))
        throw ValueError("the event window holds infinite samples");
    if (sign == 0.0)
        throw ValueError("the event window's mean is 0: it has no polarity to fit");
    return sign;
}

double writeLevels(std::span<const double> data, std::span<double> trace, double mu1, double mu2,
                   double dt, double open, double blocked)
{
    const double q1 = mu1 / dt, q2 = mu2 / dt;
    // Must precede the conversion to sample indices, since clamping leaves a NaN as NaN and
    // casting that to an integer is undefined.
    if (!std::isfinite(q1) || !std::isfinite(q2))
        throw ValueError("the fitted event edges are not finite: cannot place the event in its window");
    const long long n = static_cast<long long>(trace.size());
    // truncation toward zero, then the sample bounds of the three ranges, clamped to the
    // window: an edge fitted before the window's start is at its start (taken as a
    // negative slice bound, it counted from the window's end, and the trace showed the
    // open level over the event with a charge of 0)
    const auto bound = [n](double q) {
        // Clamped while still a double, because casting a value beyond the range of long long is
        // undefined. With n = 50, an edge at 10.7 gives bound 11, one at -3.2 gives 0 and one at
        // 80 gives 50.
        const double c = std::clamp(std::trunc(q), -2.0, static_cast<double>(n) + 1.0);
        return std::clamp(static_cast<long long>(c) + 1, 0LL, n);
    };
    const long long b2 = bound(q1), b3 = bound(q2);
    // The three loops cover every sample. If the second edge lies before the first, the blocked
    // range is empty, the whole trace is open and the charge is 0.
    for (long long i = 0; i < b2; ++i)
        trace[i] = open;
    for (long long i = b2; i < b3; ++i)
        trace[i] = blocked;
    for (long long i = b3; i < n; ++i)
        trace[i] = open;
    double sum = 0.0;
    for (long long i = b2; i < b3 && i < static_cast<long long>(data.size()); ++i)
        sum += open - data[i];
    return sum * dt;
}

void checkFitSize(std::size_t points, std::size_t parameters)
{
    // Computed in double so that a huge window cannot wrap around in size_t and slip under the
    // limit. Six parameters take 48 bytes per sample, which allows 22369621 samples.
    const double bytes = double(points) * double(parameters) * double(sizeof(double));
    if (bytes > double(kMaxJacobianBytes))
        throw ValueError(QStringLiteral("the event window of %1 samples is too long to fit %2 values to it: its "
                                        "Jacobian alone would take %3 MB")
                             .arg(points)
                             .arg(parameters)
                             .arg(qint64(bytes / 1e6)));
}

TwoStateFit fit_adept2(std::span<const double> data, double dt, double i0, double estart, double eend,
                       double deltaI, double inittime)
{
    const double sign = fitPolarity(data);
    const std::size_t n = data.size();
    // Comes before the working arrays are allocated; the 6 must match the number of parameters
    // added below.
    checkFitSize(n, 6);
    std::vector<double> edat(n), ts(n);
    for (std::size_t i = 0; i < n; ++i) {
        edat[i] = sign * data[i];
        ts[i] = static_cast<double>(i) * dt;
    }

    fit::Parameters params;
    params.add("mu1", estart * dt);
    params.add("mu2", (static_cast<double>(n) - estart - eend) * dt);
    params.add("a", deltaI);
    params.add("b", i0);
    params.add("tau1", dt);
    params.add("tau2", dt);
    // The solver's vectors are read by position, so this order must stay the same as that of the
    // add calls above.
    enum { MU1, MU2, A, B, TAU1, TAU2 };

    StepResiduals model(ts, edat);
    const fit::ResidualFn residual = [&](std::span<const double> v, std::span<double> r) {
        if (stepreply::stopRequested()) {   // residuals of 0 end the solver at once
            std::fill(r.begin(), r.end(), 0.0);
            return;
        }
        model(v[TAU1], v[TAU2], v[MU1], v[MU2], v[A], v[B], r);
    };
    fit::Options options;
    options.xtol = 1e-7;
    options.ftol = 1e-7;
    options.maxNfev = 50000;
    options.nanPolicy = fit::NanPolicy::Propagate;

    TwoStateFit out;
    out.solver = fit::leastsq(residual, params, n, options);
    // Has to come before the solution is read: after a stop the solver has seen artificial zero
    // residuals, and its values would look like a fit.
    stepreply::throwIfStopped();
    const std::vector<double> v = out.solver.params.values();
    const double open = v[B], blocked = v[B] - v[A];
    // The open level is the divisor of two record entries, so 0 is refused before anything is
    // derived from it.
    if (open == 0.0 || !std::isfinite(open))
        throw ValueError("the fitted open-channel level is 0 or not finite");

    out.fitted = stepReplyFunc(ts, v[TAU1], v[TAU2], v[MU1], v[MU2], v[A], v[B]);
    // The copy only gives the trace its length; writeLevels overwrites all of its samples.
    out.idealised.assign(data.begin(), data.end());
    const double charge = writeLevels(data, out.idealised, v[MU1], v[MU2], dt, open, blocked);

    // The order must follow RecordField. For b = 100 and a = 20 the first five entries are 100,
    // 80, 0.8, 20 and 0.2. Edges at 0.002 s and 0.005 s give a residence time of 3 ms, and with
    // inittime 500 the start time is 502 ms.
    out.record = {open,
                  blocked,
                  blocked / open,
                  open - blocked,
                  (open - blocked) / open,
                  (v[MU2] - v[MU1]) * 1000.0,
                  v[TAU1] * 1000.0,
                  v[TAU2] * 1000.0,
                  charge,
                  v[MU1] * 1000.0 + inittime};
    return out;
}

}  // namespace velmora::adepttwostate
