#pragma once
// The minimisation methods behind fit() (internal to the curve-fit models), each as
// lmfit 1.1 runs it through SciPy:
//
// | method | how |
// |---|---|
// | "leastsq" | MINPACK's Levenberg-Marquardt (lmdif, fit/lmdif.h), lmfit's bounds transform; covariance from the final Jacobian |
// | "least_squares" | SciPy's Trust Region Reflective with native bounds and a forward-difference Jacobian; covariance inv(JᵀJ) |
// | "nelder" | SciPy's Nelder-Mead simplex |
// | "lbfgsb", "bfgs", "cg", "tnc", "slsqp", "cobyla", "trust-constr" | local minimisers of the sum of squares over the transformed parameters |
// | "brute" | lmfit's grid search over finite bounds (or start value and brute step) |
// | "differential_evolution", "dual_annealing", "shgo", "basinhopping", "ampgo" | global searches, each ending in a local polish |
// | "newton", "dogleg", "trust-ncg", "trust-exact", "trust-krylov" | refused, as SciPy refuses them without an analytic Jacobian |
// | "emcee" | refused: sampling is not offered |
//
// The scalar methods estimate no uncertainties (lmfit needs numdifftools for that).
// Every method counts residual evaluations and stops, aborted, past the limit or when
// cancelled.
#include "velmora/apps/curveFitting/funcmodel/fitparams.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace velmora::curvefit {
class ColumnRows;
}

namespace velmora::curvefit::detail {

// Thrown from a residual evaluation past the limit or on cancel.
struct AbortFit {};

// A forward difference to take of the residuals being evaluated: out = (out - f0) * s,
// rounded as written. A model that takes it while its values are at hand sets taken.
struct ColumnDifference {
    const double *f0 = nullptr;
    double s = 0;
    bool taken = false;
};

// A Jacobian column that a model may take while it evaluates a trial step of leastsq
// (see fit::LmProblem::trialResiduals): every parameter's value at the column's probe,
// in the set's order; the reciprocal of its step; where its difference from the trial's
// residuals goes, (f(probe) - f(trial)) * s rounded as written. A model that takes it
// sets taken.
struct TrialColumn {
    std::vector<double> values;
    double s = 0;
    double *out = nullptr;
    bool taken = false;
};

// lmfit's Minimizer state: the working parameters, the varied ones and the residual.
class Objective {
public:
    using Residual = std::function<void(const Parameters &, std::span<double>)>;
    Objective(const Parameters &start, Residual residual, size_t m, long maxNfev,
              const std::atomic<bool> *cancel, std::function<void(long)> progress);

    Parameters params;
    QStringList varNames;
    std::vector<int> varIdx;            // positions of the varied parameters
    std::vector<double> initInternal;   // their start values in the internal space
    std::vector<double> initExternal;
    size_t m = 0;
    // The data's points where fewer than the varied parameters: m then counts rows of
    // zeros past them, which fill the Jacobian to a square (0 where there are none).
    size_t points = 0;
    long nfev = 0;
    long maxNfev = 0;
    bool aborted = false;
    bool cancelled = false;
    std::vector<double> lastX;          // the last point evaluated
    bool lastTransformed = true;
    // Set while the residuals are probes (the Jacobian's columns) rather than steps,
    // for the residual's memo of a sum's parts; may be null.
    bool *probing = nullptr;
    // Set while a Jacobian column of leastsq is evaluated, for a model that can take
    // the difference in the same pass (see fit::LmProblem::columns); may be null.
    ColumnDifference *difference = nullptr;
    // Set while leastsq evaluates a trial step, the columns a model may take with it;
    // may be null.
    std::vector<TrialColumn> *trial = nullptr;
    // A Jacobian column of leastsq by rows (see fit::LmProblem::planColumns): the plan,
    // at the parameters as they stand, of (residual - f0) * s; empty where the model
    // evaluates its columns whole.
    std::function<std::unique_ptr<ColumnRows>(const Parameters &, const double *f0, double s)> planner;

    size_t nvar() const { return varIdx.size(); }
    // lmfit's __residual: x (internal when transform) into the parameters, the
    // constraints updated, the residual written to out. Throws AbortFit.
    void residual(const double *x, bool transform, double *out);
    // Sum of squares of the residual (lmfit's penalty with its default reduction).
    double penalty(const double *x, bool transform);
    // The parameters set from x without counting an evaluation.
    void setParams(const double *x, bool transform);
    // The residual at the parameters as they stand, not counted.
    void residualAtParams(double *out) { residual_(params, std::span<double>(out, m)); }
    // Counts k evaluations at once; throws AbortFit as residual() does.
    void count(long k);
    double fromInternal(size_t k, double v) const;
    double scaleGradient(size_t k, double v) const;

private:
    Residual residual_;
    const std::atomic<bool> *cancel_;
    std::function<void(long)> progress_;
    std::vector<double> scratch_;
};

struct Outcome {
    std::vector<double> x;       // final point
    bool transformed = true;     // x is in the internal space
    bool success = false;
    QString message;
    long nfev = -1;              // the method's own count for the report (-1: the objective's)
    std::vector<double> covar;   // external covariance (not yet scaled); empty: none
    // The fit stopped where its residuals, its sum of squares, its Jacobian or its step
    // are not finite numbers (success is false; message says why).
    bool nonfinite = false;
};

Outcome leastsq(Objective &obj);
Outcome least_squares(Objective &obj);
// Every other method of the table; ValueError for the refused ones and unknown names.
Outcome scalar_minimize(Objective &obj, const QString &method);

// Whether the name is one of lmfit's methods.
bool knownMethod(const QString &method);
// The name lmfit's report gives the method (SciPy's name for its scalar minimisers).
QString shownMethod(const QString &method);

} // namespace velmora::curvefit::detail
