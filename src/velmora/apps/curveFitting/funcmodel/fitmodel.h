#pragma once
// Curve models and their fit, as lmfit's Model, CompositeModel, ExpressionModel and
// ModelResult behave (lmfit 1.1):
//
// - A Model computes y(x) from named parameters. Its parameter names carry the
//   model's prefix ("comp1_amplitude"), so two copies of one model can be added.
//   make_params() gives the parameters with the model's defaults, bounds and derived
//   parameters; guess(y, x) gives start values estimated from data (models without an
//   estimate raise NotImplementedError, as lmfit's do).
// - `a + b` is the sum of two models; their parameter names must differ.
// - An expression model evaluates a typed formula of x through the frame library's
//   expression engine: the names it reads besides x, pi and e are its parameters, and
//   nothing in the text is run as code. The functions are the engine's table.
// - fit() minimises sum((model - data)^2) over the varied parameters with one of the
//   methods of minimizers.h and returns a ModelResult with lmfit's statistics,
//   uncertainties, correlations, fit report and HTML report.
//
// Models are immutable once made and shared through ModelPtr; a fit keeps its state in
// its own ModelResult, so fits may run on several threads at once. Evaluation of long
// data runs over a few threads.
#include "core/longarrays.h"
#include "velmora/apps/curveFitting/funcmodel/fitparams.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora::curvefit {

class Model;
using ModelPtr = std::shared_ptr<const Model>;

// What one fit remembers of the parts of a sum between its evaluations on the fit's
// own thread: a part whose parameter values did not change since it was evaluated (the
// Jacobian's columns move one parameter at a time) is not evaluated again. Each part
// keeps its values at the fit's steps apart from those of probes (the Jacobian's
// columns), so that probing one part does not displace the other's step; a line shape's
// values at a probe are not kept at all (nothing reads them again): they go straight
// into the sum. Made by fit() for one fit over one x; evaluations on other threads
// evaluate everything.
class EvalMemo;

// Rows of a Jacobian column of leastsq, planned at one probe (Model::planDifference):
// run() writes (model - data - f0) * s over rows [begin, end) to out (which points at
// row begin), the values evalResidual gives with that difference, bit for bit. Runs on
// any thread, for any rows, as often as asked, while the fit's memo stands unchanged.
class ColumnRows {
public:
    virtual ~ColumnRows() = default;
    virtual void run(std::size_t begin, std::size_t end, double *out) const = 0;
};

// What becomes of NaN model values or data: handed on as they are ("propagate") or
// refused ("raise"); the fit controller removes non-finite data points beforehand.
enum class NanPolicy { Raise, Propagate };

class Model {
public:
    virtual ~Model() = default;
    // The name lmfit gives the model: its function's name ("gaussian").
    const QString &name() const { return name_; }
    const QString &prefix() const { return prefix_; }
    NanPolicy nanPolicy() const { return nanPolicy_; }
    // The names of the function's parameters, prefixed, in the function's order.
    virtual QStringList param_names() const = 0;
    // The model at x into out (out.size() == x.size()).
    virtual void eval(const Parameters &params, std::span<const double> x, std::span<double> out) const = 0;
    std::vector<double> eval(const Parameters &params, std::span<const double> x) const;
    // eval() within a fit: the same values, parts of a sum taken from the memo where
    // their parameters are unchanged (memo may be null).
    virtual void evalRemembering(const Parameters &params, std::span<const double> x, std::span<double> out,
                                 EvalMemo *memo) const
    {
        (void)memo;
        eval(params, x, out);
    }
    // The model minus data into out, as evalRemembering() and a subtraction give it.
    virtual void evalResidual(const Parameters &params, std::span<const double> x, const double *data,
                              std::span<double> out, EvalMemo *memo) const;
    virtual Parameters make_params() const = 0;
    virtual Parameters guess(std::span<const double> y, std::span<const double> x) const;
    // Whether planDifference() gives plans (a sum of two line shapes).
    virtual bool plansDifferences() const { return false; }
    // While a fit's Jacobian is probed (memo owned by this thread): the rows plan of the
    // difference (model - data - f0) * s at params, for a driver that takes the column
    // block by block. Null where the model offers none.
    virtual std::unique_ptr<ColumnRows> planDifference(const Parameters &params, std::span<const double> x,
                                                       const double *data, const double *f0, double s,
                                                       EvalMemo *memo) const
    {
        (void)params, (void)x, (void)data, (void)f0, (void)s, (void)memo;
        return nullptr;
    }
    // lmfit's Model(<name>, prefix='...', <option>='...') text, sums in parentheses.
    virtual QString reprstring(bool longForm = false) const;

protected:
    Model(QString name, QString prefix, NanPolicy policy)
        : name_(std::move(name)), prefix_(std::move(prefix)), nanPolicy_(policy) {}
    QString name_;
    QString prefix_;
    NanPolicy nanPolicy_;
};

// A model function over x and its parameter values (in the order of basenames).
using LineShape = std::function<void(std::span<const double> x, const double *args, std::span<double> out)>;

// A parameter hint: bounds, a start value or a constraint on one (prefixed) name.
struct ParamHint {
    QString basename;
    std::optional<double> value;
    std::optional<double> min;
    std::optional<double> max;
    // A derived parameter: its text ("{p}" stands for the prefix) and its evaluation
    // for a given prefix.
    QString expr;
    std::function<std::function<double(const Parameters &)>(const QString &prefix)> exprFor;
};

class FuncModel : public Model {
public:
    using Guess = std::function<Parameters(const FuncModel &, std::span<const double> y, std::span<const double> x)>;
    struct Spec {
        QString name;                    // the function's name
        QStringList basenames;           // its parameters
        std::vector<double> defaults;    // their defaults (lmfit's def_vals); NaN: none
        LineShape func;
        std::vector<ParamHint> hints;
        Guess guess;                     // empty: no estimate
        QString option;                  // shown as form='...' in the long repr
        QString optionValue;
        bool costly = false;             // worth spreading over threads sooner
        // A parameter that only scales the shape: func(x, a) is, value for value, the
        // unscaled shape times scaleOf(a), rounded once; unscaled(x, a, k, shape, out)
        // gives that shape (which does not read a[scaled]) and k times it in one pass.
        // A fit keeps the shape of its step and takes the values at a probe that moves
        // only that parameter (a Jacobian column) as the new scale times that shape:
        // bit for bit what func gives. -1: none.
        int scaled = -1;
        double (*scaleOf)(const double *args) = nullptr;
        std::function<void(std::span<const double> x, const double *args, double k, double *shape, double *out)>
            unscaled;
        // Cheaper to evaluate than a pass over memory (a polynomial): a fit by leastsq
        // takes the Jacobian columns of its parameters in the pass that evaluates a
        // trial step.
        bool cheap = false;
    };
    FuncModel(std::shared_ptr<const Spec> spec, QString prefix, NanPolicy policy);

    QStringList param_names() const override;
    void eval(const Parameters &params, std::span<const double> x, std::span<double> out) const override;
    Parameters make_params() const override;
    // make_params with the given start values (by base name or prefixed name).
    Parameters make_params(const std::vector<std::pair<QString, double>> &values) const;
    Parameters guess(std::span<const double> y, std::span<const double> x) const override;
    QString reprstring(bool longForm = false) const override;
    const Spec &spec() const { return *spec_; }
    // The function's arguments at params, in the order of basenames (the default where
    // the set lacks the name).
    std::vector<double> arguments(const Parameters &params) const;
    // eval() of a shape with a scaling parameter (Spec::scaled) through its unscaled
    // shape, which goes to shape: out gets the same values as eval() gives.
    void evalScaled(const double *args, std::span<const double> x, double *shape, double *out) const;

private:
    std::shared_ptr<const Spec> spec_;
};

class CompositeModel : public Model {
public:
    // NameError-like ValueError when the two share a parameter name.
    CompositeModel(ModelPtr left, ModelPtr right);
    QStringList param_names() const override;
    void eval(const Parameters &params, std::span<const double> x, std::span<double> out) const override;
    void evalRemembering(const Parameters &params, std::span<const double> x, std::span<double> out,
                         EvalMemo *memo) const override;
    void evalResidual(const Parameters &params, std::span<const double> x, const double *data, std::span<double> out,
                      EvalMemo *memo) const override;
    bool plansDifferences() const override;
    std::unique_ptr<ColumnRows> planDifference(const Parameters &params, std::span<const double> x, const double *data,
                                               const double *f0, double s, EvalMemo *memo) const override;
    Parameters make_params() const override;
    QString reprstring(bool longForm = false) const override;

private:
    ModelPtr left_, right_;
};

ModelPtr operator+(const ModelPtr &left, const ModelPtr &right);

class ExpressionModel : public Model {
public:
    // ValueError for a text that is no expression of the engine's grammar or that does
    // not read x.
    explicit ExpressionModel(const QString &expr, NanPolicy policy = NanPolicy::Raise);
    QStringList param_names() const override { return params_; }
    void eval(const Parameters &params, std::span<const double> x, std::span<double> out) const override;
    // Every parameter without a value (-inf), as lmfit makes them.
    Parameters make_params() const override;
    const QString &expr() const { return expr_; }

private:
    struct Parsed;
    QString expr_;
    QStringList params_;
    std::shared_ptr<const Parsed> parsed_;
};

// ---- fitting ----

struct FitOptions {
    QString method = QStringLiteral("leastsq");
    long max_nfev = 0;                          // 0: the method's default
    const std::atomic<bool> *cancel = nullptr;  // set to stop the fit where it stands
    // Called now and then from the fitting thread with the evaluations spent.
    std::function<void(long nfev)> progress;
};

struct ModelResult {
    ModelPtr model;
    QString method;
    Parameters init_params;
    Parameters params;          // best-fit values with their uncertainties
    // The long arrays keep their storage for the next fit when given back, and lie on huge
    // pages (core/longarrays.h).
    HugeLongVector<double> data;   // y the fit was given
    HugeLongVector<double> x;      // x the fit was given (lmfit's userkws["x"])
    HugeLongVector<double> init_fit;
    HugeLongVector<double> best_fit;
    HugeLongVector<double> residual;   // model - data at the best fit
    QStringList var_names;
    std::vector<double> covar;      // nvarys x nvarys, row-major; empty: none
    long nfev = 0;
    bool success = false;
    bool aborted = false;
    bool cancelled = false;
    bool errorbars = false;
    QString message;
    int ndata = 0, nvarys = 0, nfree = 0;
    double chisqr = 0, redchi = 0, aic = 0, bic = 0;
    std::optional<double> rsquared;   // lmfit's 1 - SSres/SStot; NaN where the data are constant
    bool constantData = false;        // every value of data is the same: R² is undefined
    // The fit ended where a residual or the chi-square is not a finite number (success
    // is false, message says where).
    bool nonfinite = false;

    // The model's one-sigma band (lmfit's eval_uncertainty(sigma)): zeros when any
    // parameter lacks a standard error.
    std::vector<double> eval_uncertainty(double sigma = 1.0) const;
    // lmfit's plain-text and HTML reports.
    QString fit_report(double min_correl = 0.1) const;
    QString repr_html(double min_correl = 0.1) const;
};

// Fits the model to y at x from the start parameters. ValueError for a method name
// lmfit does not know, data of different lengths, a parameter without a value, and
// the refusals of each method (minimizers.h); a fit that runs out of evaluations, or
// is cancelled, is no error: the result says so (success false, message).
ModelResult fit(const ModelPtr &model, std::span<const double> y, const Parameters &params,
                std::span<const double> x, const FitOptions &options = {});

} // namespace velmora::curvefit
