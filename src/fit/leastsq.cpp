/*
 * Runs a least-squares fit over a named, ordered parameter set. leastsq maps each varied parameter
 * to an unbounded number, hands that vector to Lmdif, and receives the solver's calls through
 * Problem, which turns each vector back into a full list of values for the caller's residual
 * function. toInternal and toExternal must stay exact inverses, since the start goes through one
 * and every evaluation and the result through the other. The parameter positions collected before
 * the solve tie the solver's vector to the set throughout.
 */
#include "fit/leastsq.h"

#include "core/errors.h"

#include "fit/lmdif.h"

#include <algorithm>
#include <cmath>

namespace velmora::fit {

namespace {

// Bounds that meet or cross leave the fit no room (and the bounds transform no
// meaning); NaN bounds are refused the same way.
void checkBounds(const std::string &name, double min, double max)
{
    if (!(min < max))
        throw ValueError("The lower bound of " + name + " must be below its upper bound.");
}

}  // namespace

// The returned reference lasts only until the next add, which may reallocate the vector.
Parameter &Parameters::add(const std::string &name, double value, bool vary, double min, double max)
{
    // Both checks come before the push, so a refused parameter leaves the set unchanged.
    if (contains(name))
        throw ValueError("parameter '" + name + "' is already in the set");
    checkBounds(name, min, max);
    items_.push_back(Parameter{name, value, vary, min, max});
    return items_.back();
}

bool Parameters::contains(const std::string &name) const
{
    return std::any_of(items_.begin(), items_.end(), [&](const Parameter &p) { return p.name == name; });
}

std::size_t Parameters::index(const std::string &name) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].name == name)
            return i;
    throw KeyError("'" + name + "'");
}

// A missing name throws KeyError through index; unlike std::map, nothing is inserted.
Parameter &Parameters::operator[](const std::string &name) { return items_[index(name)]; }
const Parameter &Parameters::operator[](const std::string &name) const { return items_[index(name)]; }

std::vector<double> Parameters::values() const
{
    std::vector<double> v;
    v.reserve(items_.size());
    for (const auto &p : items_)
        v.push_back(p.value);
    return v;
}

Parameters Parameters::operator+(const Parameters &other) const
{
    Parameters sum = *this;
    for (const auto &p : other.items_)
        sum.add(p.name, p.value, p.vary, p.min, p.max);
    return sum;
}

namespace {

// lmfit's transform between a bounded value and the solver's unbounded one
// (the MINUIT convention): both bounds through arcsin/sin, one bound through a
// square root.
double toInternal(const Parameter &p, double v)
{
    const bool lo = std::isfinite(p.min), hi = std::isfinite(p.max);
    // With bounds 0 and 10, 7.5 scales to 0.5 and becomes asin(0.5), about 0.524. The clamp keeps
    // rounding from pushing the argument outside asin's domain, which would give NaN.
    if (lo && hi)
        return std::asin(std::clamp(2.0 * (v - p.min) / (p.max - p.min) - 1.0, -1.0, 1.0));
    // With min 2, the value 5 becomes sqrt(4 * 4 - 1), about 3.873. A value slightly below min
    // would put a negative number under the root, so callers clamp first.
    if (lo)
        return std::sqrt((v - p.min + 1.0) * (v - p.min + 1.0) - 1.0);
    if (hi)
        return std::sqrt((p.max - v + 1.0) * (p.max - v + 1.0) - 1.0);
    return v;
}

double toExternal(const Parameter &p, double x)
{
    const bool lo = std::isfinite(p.min), hi = std::isfinite(p.max);
    // Any real x lands within the bounds: 0.524 gives 0 + 1.5 * 10 / 2 = 7.5 again for bounds 0
    // and 10.
    if (lo && hi)
        return p.min + (std::sin(x) + 1.0) * (p.max - p.min) / 2.0;
    if (lo)
        return p.min - 1.0 + std::sqrt(x * x + 1.0);
    if (hi)
        return p.max + 1.0 - std::sqrt(x * x + 1.0);
    return x;
}

// Holds pointers to leastsq's arguments, so it must not outlive that call. values is overwritten
// by each evaluation, so residuals must not run concurrently on one Problem.
struct Problem final : LmProblem {
    const ResidualFn *residual;
    const Parameters *params;
    std::vector<std::size_t> varied;   // positions of the varied parameters in the set
    std::vector<double> values;        // every parameter's current value
    std::size_t m = 0;
    NanPolicy nanPolicy = NanPolicy::Propagate;
    long nfev = 0;
    long maxNfev = 0;

    // Writes only varied positions; fixed entries keep what leastsq stored. With varied = {0, 2},
    // x[1] goes to values[2].
    void setInternal(const double *x)
    {
        for (std::size_t k = 0; k < varied.size(); ++k)
            values[varied[k]] = toExternal(params->items()[varied[k]], x[k]);
    }

    bool residuals(const double *x, double *fvec) override
    {
        // The limit can fall inside a Jacobian, because the solver compares its own count only
        // after a trial step. With 3 varied parameters and a limit of 10, 9 calls are spent after
        // two steps, and the third Jacobian is refused at its second probe.
        if (nfev >= maxNfev)
            return false;   // the evaluation limit: stop where the solver stands
        ++nfev;
        setInternal(x);
        (*residual)(values, std::span<double>(fvec, m));
        // Done before the solver sees the residuals, so NaN at the start does not trip its
        // finiteness check. Infinities are left in place.
        if (nanPolicy == NanPolicy::Omit)
            for (std::size_t i = 0; i < m; ++i)
                if (std::isnan(fvec[i]))
                    fvec[i] = 0.0;   // a point left out adds nothing to the sum of squares
        return true;
    }
};

const char *infoMessage(int info)
{
    switch (info) {
    case 1: return "Both actual and predicted relative reductions in the sum of squares are at most ftol.";
    case 2: return "Relative error between two consecutive iterates is at most xtol.";
    case 3: return "Both actual and predicted relative reductions in the sum of squares are at most ftol "
                   "and the relative error between two consecutive iterates is at most xtol.";
    case 4: return "The cosine of the angle between the residuals and any column of the Jacobian is at most gtol.";
    case 5: return "Number of calls to the residual function has reached the limit.";
    case 6: return "ftol is too small: no further reduction in the sum of squares is possible.";
    case 7: return "xtol is too small: no further improvement in the approximate solution is possible.";
    case 8: return "gtol is too small: the residuals are orthogonal to the Jacobian columns to machine precision.";
    default: return "Improper input parameters.";
    }
}

}  // namespace

Result leastsq(const ResidualFn &residual, const Parameters &params, std::size_t nResiduals,
               const Options &options)
{
    Problem pb;
    pb.residual = &residual;
    pb.params = &params;
    pb.values = params.values();
    pb.nanPolicy = options.nanPolicy;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Parameter &p = params.items()[i];
        checkBounds(p.name, p.min, p.max);   // bounds may have been set on the parameter itself
        if (p.vary)
            pb.varied.push_back(i);
        // lmfit starts a value outside its bounds at the nearer bound
        pb.values[i] = std::clamp(p.value, p.min, p.max);
    }
    const int n = static_cast<int>(pb.varied.size());
    const int m = static_cast<int>(nResiduals);
    if (n == 0)
        throw ValueError("nothing to fit: no parameter is varied");
    if (m < n)
        throw ValueError("the fit needs at least as many data points (" + std::to_string(m)
                         + ") as varied parameters (" + std::to_string(n) + ")");
    // Zero or a negative limit selects the default: 3 varied parameters give 2000 * 4 = 8000.
    pb.maxNfev = options.maxNfev > 0 ? options.maxNfev : 2000L * (n + 1);

    std::vector<double> x(n);
    // Starts from the clamped pb.values, not from params, as toInternal needs values within
    // bounds.
    for (int k = 0; k < n; ++k)
        x[k] = toInternal(params.items()[pb.varied[k]], pb.values[pb.varied[k]]);
    pb.m = nResiduals;

    LmControl control;
    control.ftol = options.ftol;
    control.xtol = options.xtol;
    control.gtol = options.gtol;
    control.maxfev = pb.maxNfev;
    Lmdif solver;
    const Lmdif::Outcome outcome = solver.solve(pb, nResiduals, std::size_t(n), x.data(), control);
    int info = outcome.info;
    if (info == -1)
        info = 5;   // stopped by the evaluation limit of the problem

    Result r;
    r.params = params;
    // pb.values still holds the last point evaluated, perhaps a probe or a refused trial; this
    // restores the point the solver accepted.
    pb.setInternal(x.data());
    std::vector<Parameter> &out = r.params.items();
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i].value = pb.values[i];
    r.info = info;
    r.success = info >= 1 && info <= 4;
    r.nfev = pb.nfev;
    r.message = infoMessage(info);
    if (info == -2) {
        r.message = "The fit cannot start: residual " + std::to_string(outcome.badResidual) + " of "
                    + std::to_string(nResiduals) + " is not a finite number at the start values.";
    } else if (info == -3) {
        // badParameter counts varied parameters only, so varied translates it into a position in
        // the set.
        r.message = "The fit stopped: a small step of parameter '"
                    + params.items()[pb.varied[std::size_t(outcome.badParameter)]].name
                    + "' makes the residuals not finite numbers, so their slope cannot be taken.";
    }
    // One more evaluation at the final point, outside nfev and the limit. It calls the residual
    // directly, so the sum below must drop NaN itself under Omit.
    std::vector<double> fvec(nResiduals);
    residual(pb.values, fvec);
    double s = 0.0;
    for (double f : fvec)
        s += (options.nanPolicy == NanPolicy::Omit && std::isnan(f)) ? 0.0 : f * f;
    r.chisqr = s;
    // Tested only for a converged fit, so an earlier failure keeps its own code and message.
    if (r.success && !std::isfinite(s)) {
        // Residuals too large to square and add: MINPACK went by its scaled norms and
        // converged, but a sum of squares of inf is no result to report.
        r.success = false;
        r.info = -4;
        r.message = "The fit ended with a sum of squares of inf: the squares of its residuals are beyond the range "
                    "of floating-point numbers.";
    }
    return r;
}

}  // namespace velmora::fit
