#pragma once
// The built-in models of the curve-fit window (module vlmfitmodel): lmfit's line
// shapes with their own start-value estimates (guess), the step response and
// relaxing step of nanopore current steps, and the seventeen models of the
// basemodelfuncs catalogue, which start from the catalogue's values and bounds.
//
// getallmodel() maps each name to a factory, getallmodelstr() each name to its
// formula in math-text syntax; both keep one order, the order of the model selectors
// (the sixth name is "Gaussian", where the window starts). A factory makes a new
// model with the given NaN policy and prefix; "Polynomial" also takes its degree
// (1 to 7, ValueError otherwise). The tables are built once; any thread.
#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::curvefit {

struct ModelArgs {
    NanPolicy nan_policy = NanPolicy::Propagate;
    QString prefix;
    std::optional<int> degree;
};
using ModelFactory = std::function<ModelPtr(const ModelArgs &)>;

const std::vector<std::pair<QString, ModelFactory>> &getallmodel();
const std::vector<std::pair<QString, QString>> &getallmodelstr();
// The factory of a name; KeyError for a name that is not there.
const ModelFactory &modelFactory(const QString &name);
// The formula of a name; KeyError for a name that is not there.
const QString &modelFormula(const QString &name);

// numpy.polyfit(x, y, deg): the coefficients, highest power first.
std::vector<double> polyfit(std::span<const double> x, std::span<const double> y, int deg);

} // namespace velmora::curvefit
