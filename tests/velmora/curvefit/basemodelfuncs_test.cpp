// The library of curve model functions: the guards at their edges, the step shapes,
// identities between the model functions, and the catalogue's records as published.
#include "velmora/apps/curveFitting/funcmodel/basemodelfuncs.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::curvefit::basemodelfuncs;

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(ModelFunctions, GuardsAtTheirEdges)
{
    struct Row {
        double value, notZero, positive;
    };
    // Both guards have a floor of 1e-15. not_zero keeps the sign, so -4e-16 becomes -1e-15, while
    // positive_not_zero turns every negative row into 1e-15: -3.5 is clamped, not made 3.5.
    const Row rows[] = {{0, 1e-15, 1e-15},     {4e-16, 1e-15, 1e-15}, {-4e-16, -1e-15, 1e-15}, {1e-15, 1e-15, 1e-15},
                        {2e-15, 2e-15, 2e-15}, {-3.5, -3.5, 1e-15},   {7, 7.0, 7.0}};
    for (const Row &r : rows) {
        // Exact comparison, because an absolute tolerance such as 1e-12 would hide differences at
        // the size of the floor.
        EXPECT_EQ(not_zero(r.value), r.notZero) << r.value;
        EXPECT_EQ(positive_not_zero(r.value), r.positive) << r.value;
    }
    // NaN equals nothing, itself included, so equality with 1e-15 shows that the guard replaced
    // it.
    EXPECT_EQ(not_zero(kNaN), 1e-15);
    EXPECT_EQ(not_zero(-kNaN), -1e-15);   // the NaN's sign bit
}

TEST(ModelFunctions, StepShapes)
{
    const std::vector<double> t{0, 1, 2, 3, 4};
    const std::vector<double> s = stepReplyFunc(t, 1, 1, 1, 3, 2, 10);
    const double e1 = std::exp(-1), e2 = std::exp(-2), e3 = std::exp(-3);
    // The level falls from 10 towards 8 after t = 1 and turns back after t = 3. At t = 3 the
    // second term is still 0, giving about 8.27; at t = 4 it adds 1 - exp(-1), giving about 9.36.
    const std::vector<double> want{10, 10, 10 + 2 * (e1 - 1), 10 + 2 * (e2 - 1), 10 + 2 * (e3 - 1 + 1 - e1)};
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(s[i], want[i], 1e-12) << i;
    // Before the change, also where the exponential overflows, and at a NaN time: b.
    const std::vector<double> edge = stepReplyFunc(std::vector<double>{-1e6, kNaN}, 1, 1, 1, 3, 2, 10);
    EXPECT_EQ(edge[0], 10);
    EXPECT_EQ(edge[1], 10);
    // tau1 = 0 steps at once.
    EXPECT_EQ(stepReplyFunc(std::vector<double>{1, 1.5}, 0, 1, 1, 3, 1, 0)[1], -1);

    // An onset at 2 with time constant 1 and height 5: at t = 3 one time constant has passed, and
    // by 1e6 the curve has levelled off at 5. Unlike stepReplyFunc, a NaN time stays NaN here.
    const std::vector<double> m = multiStateFunc(std::vector<double>{0, 2, 3, 1e6, kNaN, -1e6}, 1, 2, 5);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 0);
    EXPECT_NEAR(m[2], 5 * (1 - e1), 1e-12);
    EXPECT_NEAR(m[3], 5, 1e-12);
    EXPECT_TRUE(std::isnan(m[4]));
    EXPECT_TRUE(std::isnan(m[5]));   // the overflowing exponential times the step's 0
    EXPECT_EQ(baseline(t), 0.0);
    EXPECT_EQ(baseline(t, 3), 3.0);
}

TEST(ModelFunctions, IdentitiesAndGuardedValues)
{
    const double w = 1.6, A = 2.5, y0 = 0.3, xc = 0.4;
    for (double x : {-2.0, 0.0, 0.4, 1.7}) {
        // The width of gauss is twice the sigma the other two take, hence w / 2. gaussianAmp also
        // takes its amplitude before the centre, so the arguments cannot be copied across in
        // order.
        EXPECT_NEAR(gauss(x, y0, xc, w, A), gaussianAmp(x, y0, A, xc, w / 2), 1e-12);
        // gaussamp takes the peak height where gauss takes the area: 2.5 / (1.6 * sqrt(pi / 2)) is
        // about 1.247 above y0.
        EXPECT_NEAR(gauss(x, y0, xc, w, A), gaussamp(x, y0, xc, w / 2, A / (w * std::sqrt(M_PI / 2))), 1e-12);
    }
    EXPECT_DOUBLE_EQ(gaussamp(xc, y0, xc, w, A), y0 + A);
    EXPECT_DOUBLE_EQ(lorentz(xc, y0, xc, w, A), y0 + 2 * A / (M_PI * w));
    // A decay constant of 0 acts as a tiny positive one: the exponential is 1 at x = 0, vanishes
    // at x = 1 and overflows at x = -1.
    EXPECT_EQ(expdec1(0, 1, 2, 0), 3);
    EXPECT_EQ(expdec1(1, 1, 2, 0), 1);
    EXPECT_EQ(expdec1(-1, 1, 2, 0), kInf);
    // A negative decay constant keeps its sign, so exp(-2 / -2) grows to e.
    EXPECT_NEAR(expdec1(2, 1, 2, -2), 1 + 2 * std::exp(1.0), 1e-12);
    EXPECT_NEAR(poisson(3, 0.1, 4), 0.1 + std::exp(-4) * 64 / 6, 1e-12);
    EXPECT_TRUE(std::isnan(lognormal(-1, 0, 1, 1, 1)));
    // x = 1 is a pole of this model, and the result is infinite instead of being held to a finite
    // value.
    EXPECT_EQ(bet(1, 2, 3), kInf);
    const std::vector<std::vector<double>> a = allometric1(std::vector<double>{1, 2}, 2, 3);
    // Stops the test here on failure, since a[0] is read next. The result is a list holding one
    // curve, 2 * x^3.
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], (std::vector<double>{2, 16}));
    EXPECT_EQ(gauss(std::vector<double>{0, 1}, y0, xc, w, A).size(), 2u);
}

TEST(ModelCatalogue, RecordsAsPublished)
{
    const auto &list = originlabfunclist();
    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(list.front().first, u"Asymptotic1");
    EXPECT_EQ(list.back().first, u"Poisson");
    for (const auto &[name, record] : list) {
        SCOPED_TRACE(name.toStdString());
        QStringList parms;
        for (const ParmSpec &p : record.parms) parms << p.name;
        // Sorted copies are compared because the two orders may differ: Lorentz lists A first in
        // parms but y0 first in funcParams.
        QStringList sorted = parms, params = record.funcParams;
        sorted.sort();
        params.sort();
        EXPECT_EQ(sorted, params);   // every parameter of the function, once
        // The function is callable with its parameters' start values.
        std::vector<double> args;
        // func takes its arguments by position, so the start values are looked up by name in the
        // order of funcParams, not of parms.
        for (const QString &p : record.funcParams)
            for (const ParmSpec &s : record.parms)
                if (s.name == p) args.push_back(s.value);
        EXPECT_EQ(record.func(std::vector<double>{1.0, 2.0}, args).size(), 2u);
    }
    const CatalogueRecord &lorentzRec = catalogueRecord(QStringLiteral("Lorentz"));
    EXPECT_EQ(lorentzRec.parms[0].name, u"A");
    EXPECT_EQ(lorentzRec.funcParams, (QStringList{"y0", "xc", "w", "A"}));
    const CatalogueRecord &betaRec = catalogueRecord(QStringLiteral("Beta"));
    EXPECT_EQ(betaRec.parms[3].min, 0.0);
    EXPECT_EQ(betaRec.parms[3].value, 15);
    EXPECT_TRUE(betaRec.parms[3].minFirst);
    EXPECT_FALSE(catalogueRecord(QStringLiteral("Expassoc")).parms[4].minFirst);
    EXPECT_TRUE(catalogueRecord(QStringLiteral("Asymptotic1")).parms[2].isReal);
    const auto &hints = *catalogueRecord(QStringLiteral("Lognormal")).hint;
    // Spaces count in these texts: the leading one here and the trailing one in "sigma " must
    // match exactly.
    EXPECT_EQ(hints[0], (std::pair<QString, QString>{"mu", " exp(log(xc)+1/2*w^2)"}));
    EXPECT_EQ(hints[1].first, u"sigma ");
    EXPECT_EQ((*catalogueRecord(QStringLiteral("Gauss")).hint)[2].second, u" A / (w * sqrt(pi / 2))");
    EXPECT_EQ((*catalogueRecord(QStringLiteral("Lorentz")).hint)[0].second, u"2 * A / (pi * w))");
    int withHints = 0;
    for (const auto &[name, record] : list) withHints += record.hint.has_value();
    EXPECT_EQ(withHints, 9);
    EXPECT_FALSE(catalogueRecord(QStringLiteral("Poisson")).hint.has_value());
    // An unknown name throws; no empty record is returned.
    EXPECT_THROW(catalogueRecord(QStringLiteral("Nope")), KeyError);
}
