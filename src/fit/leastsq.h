#pragma once
// Levenberg-Marquardt least squares over named parameters, as lmfit's Minimizer with
// method "leastsq" does it: MINPACK's lmdif (fit/lmdif.h) with a forward-difference
// Jacobian, lmfit's bounds transform (a bounded parameter is fitted through an
// unbounded internal value), fixed parameters left out of the solver's vector, and
// lmfit's limit on residual evaluations.
//
// The residual function receives the values of every parameter, fixed ones included,
// in the order they were added, and writes one residual per data point. Parameters
// are looked up by name once (Parameters::index) so the residual itself works on
// plain numbers.
//
// Reentrant: a fit keeps all its state in the call, so fits run on any number of
// threads at once. The residual function is called on the caller's thread.
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace velmora::fit {

struct Parameter {
    std::string name;
    double value = 0.0;
    bool vary = true;
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
};

// An ordered set of named parameters. Names are unique; looking up a name that is
// not there raises KeyError.
class Parameters {
public:
    Parameter &add(const std::string &name, double value, bool vary = true,
                   double min = -std::numeric_limits<double>::infinity(),
                   double max = std::numeric_limits<double>::infinity());
    bool contains(const std::string &name) const;
    std::size_t index(const std::string &name) const;
    Parameter &operator[](const std::string &name);
    const Parameter &operator[](const std::string &name) const;
    double value(const std::string &name) const { return (*this)[name].value; }
    std::size_t size() const { return items_.size(); }
    const std::vector<Parameter> &items() const { return items_; }
    std::vector<Parameter> &items() { return items_; }
    std::vector<double> values() const;
    // Both sets' parameters, this one's first (lmfit's Parameters + Parameters).
    // A name held by both raises ValueError.
    Parameters operator+(const Parameters &other) const;

private:
    std::vector<Parameter> items_;
};

// What becomes of residuals that are not numbers: handed to the solver as they are
// (lmfit "propagate"), or left out of the sum of squares (lmfit "omit").
enum class NanPolicy { Propagate, Omit };

struct Options {
    double xtol = 1e-7;    // relative change of the parameters
    double ftol = 1e-7;    // relative change of the sum of squares
    double gtol = 0.0;     // orthogonality of residual and Jacobian columns (lmfit: 0)
    long maxNfev = 0;      // at most this many residual evaluations; 0: 2000 * (nvarys + 1)
    NanPolicy nanPolicy = NanPolicy::Propagate;
};

struct Result {
    Parameters params;     // the values the solver stopped at
    bool success = false;  // MINPACK converged (info 1 to 4) within the evaluation limit
    int info = 0;          // MINPACK's code; 5 when the evaluation limit was reached; -2 when a
                           // residual at the start is not a finite number, -3 when a parameter's
                           // step made residuals that are not (message names them); -4 when
                           // the sum of squares at the end is not (residuals beyond 1e154)
    long nfev = 0;         // residual evaluations spent
    double chisqr = 0.0;   // sum of squared residuals at params
    std::string message;
};

// values: every parameter's value in the set's order; residuals: one per data point.
using ResidualFn = std::function<void(std::span<const double> values, std::span<double> residuals)>;

// Fits the varied parameters of `params` so that the sum of squares of `residual`
// over `nResiduals` points is least. Raises ValueError when there is nothing to fit
// with (no varied parameter) or fewer points than varied parameters, as MINPACK
// requires. A fit that does not converge is not an error: its result says so.
Result leastsq(const ResidualFn &residual, const Parameters &params, std::size_t nResiduals,
               const Options &options = {});

}  // namespace velmora::fit
