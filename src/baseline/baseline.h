#pragma once
// Baseline estimation: seven families of methods (polynomial, Whittaker, morphological,
// spline, smoothing, classification and misc), each method a free function with one
// calling form:
//
//     Result r = velmora::baseline::whittaker::asls(y, XArg(), Record{{"lam", 1e5}});
//
// The first argument is the trace, the second the optional x values, the third the
// method's keyword arguments by name (the names and defaults of the published
// pybaselines interface). A keyword the method does not declare, a value of the wrong
// kind or out of range, or x values given both as the argument and under "x_data" in
// the record raise a velmora error (TypeError or ValueError) with a message naming
// the method and the keyword. The result is the baseline (as long as the trace) and a
// record of details ("weights", "tol_history", "mask", "half_window", ...).
//
// Every method declares its parameters (Method::parameters), so callers can ask
// whether it takes "x_data" without calling it.
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace velmora::baseline {

// The x-values argument: not given, given as nothing (None), or given as values.
class XArg {
public:
    enum class Kind { NotGiven, None, Values };
    XArg() = default;                                   // not given
    explicit XArg(std::span<const double> values) : kind_(Kind::Values), values_(values) {}
    static XArg none() { XArg a; a.kind_ = Kind::None; return a; }
    Kind kind() const { return kind_; }
    bool given() const { return kind_ != Kind::NotGiven; }
    bool hasValues() const { return kind_ == Kind::Values; }
    std::span<const double> values() const { return values_; }
private:
    Kind kind_ = Kind::NotGiven;
    std::span<const double> values_;
};

struct Result {
    NumArray baseline;
    Record details;
};

using Function = Result (*)(std::span<const double> data, const XArg &x, const Record &kwargs);

// One method of a family: its name, the function and its declared keyword parameters
// (in declaration order, "x_data" among them where the method takes x values).
struct Method {
    QString name;
    Function function = nullptr;
    QStringList parameters;
    bool declares(const QString &parameter) const { return parameters.contains(parameter); }
    Result operator()(std::span<const double> data, const XArg &x, const Record &kwargs) const {
        return function(data, x, kwargs);
    }
};

// Every method of one module, in the module's own order.
const std::vector<Method> &polynomialMethods();
const std::vector<Method> &whittakerMethods();
const std::vector<Method> &morphologicalMethods();
const std::vector<Method> &splineMethods();
const std::vector<Method> &smoothMethods();
const std::vector<Method> &classificationMethods();
const std::vector<Method> &miscMethods();

// The method of a module by name; KeyError when the module has no such method.
const Method &method(const std::vector<Method> &module, const QString &name);

#define VELMORA_BASELINE_DECLARE(fn) \
    Result fn(std::span<const double> data, const XArg &x = XArg(), const Record &kwargs = Record());

namespace polynomial {
VELMORA_BASELINE_DECLARE(poly)
VELMORA_BASELINE_DECLARE(modpoly)
VELMORA_BASELINE_DECLARE(imodpoly)
VELMORA_BASELINE_DECLARE(penalized_poly)
VELMORA_BASELINE_DECLARE(loess)
VELMORA_BASELINE_DECLARE(quant_reg)
VELMORA_BASELINE_DECLARE(goldindec)
} // namespace polynomial

namespace whittaker {
VELMORA_BASELINE_DECLARE(asls)
VELMORA_BASELINE_DECLARE(iasls)
VELMORA_BASELINE_DECLARE(airpls)
VELMORA_BASELINE_DECLARE(arpls)
VELMORA_BASELINE_DECLARE(drpls)
VELMORA_BASELINE_DECLARE(iarpls)
VELMORA_BASELINE_DECLARE(aspls)
VELMORA_BASELINE_DECLARE(psalsa)
VELMORA_BASELINE_DECLARE(derpsalsa)
} // namespace whittaker

namespace morphological {
VELMORA_BASELINE_DECLARE(mpls)
VELMORA_BASELINE_DECLARE(mor)
VELMORA_BASELINE_DECLARE(imor)
VELMORA_BASELINE_DECLARE(mormol)
VELMORA_BASELINE_DECLARE(amormol)
VELMORA_BASELINE_DECLARE(rolling_ball)
VELMORA_BASELINE_DECLARE(mwmv)
VELMORA_BASELINE_DECLARE(tophat)
VELMORA_BASELINE_DECLARE(mpspline)
VELMORA_BASELINE_DECLARE(jbcd)
} // namespace morphological

namespace spline {
VELMORA_BASELINE_DECLARE(mixture_model)
VELMORA_BASELINE_DECLARE(irsqr)
VELMORA_BASELINE_DECLARE(corner_cutting)
VELMORA_BASELINE_DECLARE(pspline_asls)
VELMORA_BASELINE_DECLARE(pspline_iasls)
VELMORA_BASELINE_DECLARE(pspline_airpls)
VELMORA_BASELINE_DECLARE(pspline_arpls)
VELMORA_BASELINE_DECLARE(pspline_drpls)
VELMORA_BASELINE_DECLARE(pspline_iarpls)
VELMORA_BASELINE_DECLARE(pspline_aspls)
VELMORA_BASELINE_DECLARE(pspline_psalsa)
VELMORA_BASELINE_DECLARE(pspline_derpsalsa)
} // namespace spline

namespace smooth {
VELMORA_BASELINE_DECLARE(noise_median)
VELMORA_BASELINE_DECLARE(snip)
VELMORA_BASELINE_DECLARE(swima)
VELMORA_BASELINE_DECLARE(ipsa)
VELMORA_BASELINE_DECLARE(ria)
} // namespace smooth

namespace classification {
VELMORA_BASELINE_DECLARE(dietrich)
VELMORA_BASELINE_DECLARE(golotvin)
VELMORA_BASELINE_DECLARE(std_distribution)
VELMORA_BASELINE_DECLARE(fastchrom)
VELMORA_BASELINE_DECLARE(cwt_br)
VELMORA_BASELINE_DECLARE(fabc)
} // namespace classification

namespace misc {
VELMORA_BASELINE_DECLARE(beads)
} // namespace misc

#undef VELMORA_BASELINE_DECLARE

// Building blocks that callers and tests may use on their own.

// The Whittaker smoother: the z minimising sum w (y - z)^2 + lam |D_d z|^2, solved
// on the banded system (W + lam D'D) z = W y in O(N d^2). Empty weights mean ones.
NumArray whittakerSmooth(std::span<const double> y, double lam, int diffOrder,
                         std::span<const double> weights = {});

// The half window at which the morphological opening of the data stops changing
// (the window search of the morphological methods).
int optimizeWindow(std::span<const double> data, int increment = 1, int maxHits = 3,
                   double windowTol = 1e-6, int maxHalfWindow = -1, int minHalfWindow = -1);

} // namespace velmora::baseline
