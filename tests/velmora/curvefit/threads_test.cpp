// Long data are evaluated, differenced and factored in shares that any of the threads
// there are may take: a fit must come out bit for bit the same whatever the number of
// threads (values, errors, covariance, residual, evaluations).
#include "fit/shares.h"
#include "velmora/apps/curveFitting/funcmodel/fitmodel.h"
#include "velmora/apps/curveFitting/funcmodel/vlmfitmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace velmora::curvefit;

namespace {

// Builds one catalogue model through its factory. The prefix leads the parameter names, so two
// parts of the same kind can be summed without a clash ("a_center" beside "b_center"), and the
// test picks start values by it.
velmora::curvefit::ModelPtr part(const char *name, const char *prefix)
{
    ModelArgs a;
    a.prefix = QString::fromLatin1(prefix);
    return modelFactory(QString::fromLatin1(name))(a);
}

}  // namespace

// 100,003 points leave a short last share; Voigt's shares are those of a costly shape,
// shorter ones that go to the threads from fewer points on.
TEST(CurveMethods, FitsAreTheSameOnAnyNumberOfThreads)
{
    // The destructor also runs when a failed ASSERT returns from the test early, so the helper
    // count set below does not stay in force for later tests in the same process.
    struct Unfix {
        ~Unfix() { velmora::fit::setShareHelpers(-1); }
    } unfix;
    const std::vector<std::tuple<const char *, ModelPtr, size_t>> models{
        {"Gaussian + Linear", part("Gaussian", "g_") + part("Linear", "l_"), 100003},
        {"Gaussian + Gaussian", part("Gaussian", "a_") + part("Gaussian", "b_"), 60000},
        {"Voigt + Constant", part("Voigt", "v_") + part("Constant", "c_"), 20001},
    };
    for (const auto &[name, model, points] : models) {
        std::vector<double> x(points), y(points);
        for (size_t i = 0; i < points; ++i) {
            // Dividing by points - 1 puts both ends on the grid: i = 0 gives -5 and i = points - 1
            // gives 5.
            const double t = -5 + 10.0 * double(i) / double(points - 1);
            x[i] = t;
            // Peaks at 0.4 and -2 on a sloped base. The sine stands in for noise: it keeps the
            // residual from vanishing, yet is the same on every run.
            y[i] = 2.5 * std::exp(-(t - 0.4) * (t - 0.4) / 0.9) + 0.8 * std::exp(-(t + 2) * (t + 2) / 0.3) + 0.05 * t
                   + 0.2 + 0.02 * std::sin(12.3 * double(i));
        }
        {
            Parameters p = model->make_params();
            for (Parameter &q : p.items()) {
                if (q.isDerived() || !q.vary) continue;
                // The two Gaussians start near different peaks, -1.8 for the one at -2 and 0.3 for
                // the one at 0.4. From equal starts their derivatives would be identical and the
                // fit could not tell them apart.
                const double center = q.name.startsWith(u"b_") ? -1.8 : 0.3;
                q.setValue(q.name.endsWith(u"center") ? center : q.name.endsWith(u"sigma") ? 0.7 : 0.5);
            }
            // Derived parameters were skipped above, so they are brought into line with the new
            // start values before any fit uses them.
            p.update_constraints();
            for (const char *method : {"leastsq", "least_squares"}) {
                FitOptions o;
                o.method = QString::fromLatin1(method);
                velmora::fit::setShareHelpers(0);
                const ModelResult alone = fit(model, y, p, x, o);
                ASSERT_TRUE(alone.success) << alone.message.toStdString();
                for (const int helpers : {1, 2, 7}) {
                    SCOPED_TRACE(std::string(name) + ", " + method + ", " + std::to_string(points) + " points, "
                                 + std::to_string(helpers) + " helpers");
                    velmora::fit::setShareHelpers(helpers);
                    const ModelResult shared = fit(model, y, p, x, o);
                    // Exact comparison is deliberate here and below: summing the shares in another
                    // order could change the last bits, which a tolerance would hide.
                    EXPECT_EQ(shared.nfev, alone.nfev);
                    EXPECT_EQ(shared.chisqr, alone.chisqr);
                    for (const Parameter &q : alone.params.items()) {
                        EXPECT_EQ(shared.params[q.name].value, q.value) << q.name.toStdString();
                        // A standard error cannot be negative, so -1 marks a missing one, and
                        // missing matches only missing.
                        EXPECT_EQ(shared.params[q.name].stderror.value_or(-1), q.stderror.value_or(-1))
                            << q.name.toStdString();
                    }
                    EXPECT_EQ(shared.covar, alone.covar);
                    // With both end iterators given, a difference in length counts as unequal
                    // instead of reading past the shorter range.
                    EXPECT_TRUE(std::equal(shared.residual.begin(), shared.residual.end(), alone.residual.begin(),
                                           alone.residual.end()));
                    EXPECT_TRUE(std::equal(shared.best_fit.begin(), shared.best_fit.end(), alone.best_fit.begin(),
                                           alone.best_fit.end()));
                }
            }
        }
    }
}
