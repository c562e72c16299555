// Covariance, correlation (Pearson, Kendall and Spearman with ties), ranks and the
// least-squares fit with its prediction band and report, against pandas, SciPy and
// statsmodels (literals made by tests/frame/reference/sheetops_reference.py).
#include "frame/stats.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;
using namespace velmora::frame;

namespace {

const double NaN = std::nan("");

void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tol, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i])) << what << " " << i;
        else EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " " << i;
    }
}

std::vector<double> flat(const DataFrame &m)
{
    std::vector<double> out;
    for (std::int64_t i = 0; i < m.rows(); ++i)
        for (std::int64_t j = 0; j < m.cols(); ++j) out.push_back(m.iat(i, j).toDouble());
    return out;
}

// a, b (one missing) and c with ties; a text column that takes no part.
DataFrame tiedSample()
{
    return DataFrame::fromColumns({
        {Scalar("a"), ColumnInput(std::vector<std::int64_t>{1, 2, 2, 3, 4, 4, 4, 5})},
        {Scalar("b"), ColumnInput(std::vector<double>{2.0, 1, 1, 3, NaN, 5, 5, 4})},
        {Scalar("t"), ColumnInput(Column::object({"p", "q", "r", "s", "t", "u", "v", "w"}))},
        {Scalar("c"), ColumnInput(std::vector<std::int64_t>{1, 1, 2, 2, 3, 3, 4, 4})},
    });
}

} // namespace

TEST(Correlation, MatricesAsPandasWithTiesAndMissingValues)
{
    struct Case { CorrMethod method; std::vector<double> want; };
    const Case cases[] = {
        {CorrMethod::Pearson, {1.0, 0.816496580927726, 0.9253705634023867, 0.816496580927726, 1.0, 0.8318614452252776,
                               0.9253705634023867, 0.8318614452252776, 1.0}},
        {CorrMethod::Kendall, {1.0, 0.5789473684210525, 0.8750000000000001, 0.5789473684210525, 1.0, 0.6488856845230501,
                               0.8750000000000001, 0.6488856845230501, 1.0}},
        {CorrMethod::Spearman, {1.0, 0.7777777777777778, 0.930836020039261, 0.7777777777777778, 1.0, 0.7944272182970628,
                                0.930836020039261, 0.7944272182970628, 1.0}},
    };
    for (const Case &c : cases) {
        const DataFrame m = corr(tiedSample(), c.method);
        EXPECT_EQ(m.columns().toStringList(), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(m.index().toStringList(), (QStringList{"a", "b", "c"}));
        expectNear(flat(m), c.want, 1e-12, "corr");
    }
    expectNear(flat(cov(tiedSample())),
               {1.8392857142857142, 2.0000000000000004, 1.5, 2.0000000000000004, 3.0000000000000004, 1.8333333333333333, 1.5,
                1.8333333333333333, 1.4285714285714286},
               1e-12, "cov");
    EXPECT_EQ(corrMethod("spearman"), CorrMethod::Spearman);
    EXPECT_THROW(corrMethod("distance"), ValueError);
}

// Nothing missing: every column is ranked once for all its pairs (on several threads for
// long columns), which must give what ranking each pair's rows gives; a matrix's pairs
// on several threads give what each pair alone gives.
TEST(Correlation, RanksOfFullColumnsAsPandasAndAsEachPair)
{
    const DataFrame df = DataFrame::fromColumns({
        {Scalar("a"), ColumnInput(std::vector<std::int64_t>{3, 1, 4, 1, 5, 9, 2, 6, 5, 3})},
        {Scalar("b"), ColumnInput(std::vector<double>{2.5, -1.0, 2.5, 0.0, 7.0, 7.0, 1.5, 3.0, -2.0, 2.5})},
        {Scalar("f"), ColumnInput(Column::boolean({1, 0, 1, 1, 0, 0, 1, 0, 1, 1}))},
        {Scalar("k"), ColumnInput(std::vector<double>(10, 4.0))},
    });
    expectNear(flat(corr(df, CorrMethod::Spearman)),
               {1.0, 0.6552921434061884, -0.43033148291193524, NaN, 0.6552921434061884, 1.0, -0.5051814855409225, NaN,
                -0.43033148291193524, -0.5051814855409225, 1.0, NaN, NaN, NaN, NaN, NaN},
               1e-12, "spearman");
    expectNear(flat(corr(df, CorrMethod::Kendall)),
               {1.0, 0.6024533658898498, -0.37796447300922725, NaN, 0.6024533658898498, 1.0, -0.4463036991443369, NaN,
                -0.37796447300922725, -0.4463036991443369, 1.0, NaN, NaN, NaN, NaN, 1.0},
               1e-12, "kendall");

    // 200000 rows of few distinct values (many ties) in four columns.
    const size_t n = 200000;
    std::vector<std::vector<double>> cols(4, std::vector<double>(n));
    std::uint32_t state = 7;
    for (auto &c : cols)
        for (double &v : c) {
            state = state * 1664525u + 1013904223u;
            v = double(state >> 20) + (&c - &cols[0]) * double(&v - &c[0]) / double(n);
        }
    std::vector<std::pair<Scalar, ColumnInput>> input, ranked;
    for (size_t j = 0; j < cols.size(); ++j) {
        input.emplace_back(Scalar(std::int64_t(j)), ColumnInput(cols[j]));
        ranked.emplace_back(Scalar(std::int64_t(j)), ColumnInput(rankAverage(cols[j])));
    }
    const std::vector<double> spear = flat(corr(DataFrame::fromColumns(input), CorrMethod::Spearman));
    const std::vector<double> rankPearson = flat(corr(DataFrame::fromColumns(ranked), CorrMethod::Pearson));
    const std::vector<double> kend = flat(corr(DataFrame::fromColumns(input), CorrMethod::Kendall));
    for (size_t i = 0; i < cols.size(); ++i)
        for (size_t j = 0; j < cols.size(); ++j) {
            const size_t at = i * cols.size() + j;
            EXPECT_NEAR(spear[at], rankPearson[at], 1e-12) << i << " " << j;
            // The matrix takes each pair once, the later column as x.
            EXPECT_EQ(kend[at], i == j ? 1.0 : kendalltau(cols[std::max(i, j)], cols[std::min(i, j)])) << i << " " << j;
        }
    // Pearson and the covariance, their pairs on several threads: as the pair alone.
    const DataFrame all = DataFrame::fromColumns(input);
    const std::vector<double> pearson = flat(corr(all, CorrMethod::Pearson)), covariance = flat(cov(all));
    for (size_t i = 1; i < cols.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const DataFrame two = DataFrame::fromColumns({input[j], input[i]});   // x the later, as in the matrix
            EXPECT_EQ(pearson[i * cols.size() + j], corr(two, CorrMethod::Pearson).iat(1, 0).toDouble()) << i << " " << j;
            EXPECT_EQ(covariance[i * cols.size() + j], cov(two).iat(1, 0).toDouble()) << i << " " << j;
        }
}

// Values missing: each pair ranked over its own rows, long columns' pairs on several
// threads, as the pair alone; the pairs counted as they are done, and a matrix asked to
// stop ends with Stopped.
TEST(Correlation, PairsWithValuesMissingAsEachAloneFollowedAndStopped)
{
    const size_t n = 150000;
    std::vector<std::pair<Scalar, ColumnInput>> input;
    for (size_t j = 0; j < 4; ++j) {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = i % (5 + j) == 0 ? NaN : std::sin(double(i) * double(j + 1)) + double(i % 9);
        input.emplace_back(Scalar(std::int64_t(j)), ColumnInput(std::move(v)));
    }
    const DataFrame all = DataFrame::fromColumns(input);
    for (CorrMethod method : {CorrMethod::Spearman, CorrMethod::Kendall}) {
        std::atomic<std::int64_t> done{0}, total{0};
        const std::vector<double> m = flat(corr(all, method, {nullptr, &done, &total}));
        EXPECT_EQ(total.load(), 10);
        EXPECT_EQ(done.load(), 10);
        for (size_t i = 1; i < 4; ++i)
            for (size_t j = 0; j < i; ++j) {
                const DataFrame two = DataFrame::fromColumns({input[j], input[i]});
                EXPECT_EQ(m[i * 4 + j], corr(two, method).iat(1, 0).toDouble()) << i << " " << j;
            }
    }
    const std::atomic<bool> stop{true};
    EXPECT_THROW(corr(all, CorrMethod::Kendall, {&stop, nullptr, nullptr}), Stopped);
    EXPECT_THROW(corr(all, CorrMethod::Pearson, {&stop, nullptr, nullptr}), Stopped);
    EXPECT_THROW(cov(all, {&stop, nullptr, nullptr}), Stopped);
}

TEST(Correlation, DegeneratePairsGiveNaN)
{
    const DataFrame df = DataFrame::fromColumns({
        {Scalar("x"), ColumnInput(std::vector<double>{1, NaN, 3})},
        {Scalar("y"), ColumnInput(std::vector<double>{NaN, 2, 5})},
        {Scalar("k"), ColumnInput(std::vector<double>{2, 2, 2})},
    });
    const DataFrame c = cov(df);
    EXPECT_TRUE(std::isnan(c.iat(0, 1).toDouble()));   // one row with both values
    EXPECT_EQ(c.iat(0, 0).toDouble(), 2.0);
    for (CorrMethod m : {CorrMethod::Pearson, CorrMethod::Spearman, CorrMethod::Kendall}) {
        const DataFrame r = corr(df, m);
        EXPECT_TRUE(std::isnan(r.iat(0, 2).toDouble()));   // constant column
    }
    EXPECT_EQ(corr(df, CorrMethod::Kendall).iat(2, 2).toDouble(), 1.0);
    // One column: its variance.
    EXPECT_EQ(cov(DataFrame::fromColumns({{Scalar("x"), ColumnInput(std::vector<double>{1, 2, 3})}})).iat(0, 0).toDouble(), 1.0);
}

// pandas 1.5: DataFrame.cov takes NumPy's cov of all rows while no value is missing, so
// an infinite value makes its column's covariances NaN; with a missing value anywhere
// it goes pairwise over the finite values, leaving the infinite ones out.
TEST(Correlation, CovarianceOfInfiniteValuesAsPandas)
{
    const double inf = INFINITY;
    auto sample = [&](double lastY) {
        return DataFrame::fromColumns({
            {Scalar("x"), ColumnInput(std::vector<double>{1, inf, 3, 4})},
            {Scalar("y"), ColumnInput(std::vector<double>{2, 1, 5, lastY})},
            {Scalar("b"), ColumnInput(Column::boolean({1, 0, 1, 1}))},
        });
    };
    expectNear(flat(cov(sample(3))), {NaN, NaN, NaN, NaN, 2.9166666666666665, 0.5833333333333333, NaN, 0.5833333333333333, 0.25},
               1e-12, "no value missing");
    expectNear(flat(cov(sample(NaN))),
               {2.3333333333333335, 3.0, 0.0, 3.0, 4.333333333333334, 0.8333333333333334, 0.0, 0.8333333333333334, 0.25}, 1e-12,
               "one value missing");
}

TEST(Correlation, KendallTauAndRanks)
{
    EXPECT_NEAR(kendalltau({1, 2, 2, 3, 3, 3, 9, 1}, {4, 4, 2, 1, 3, 3, 0, 8}), -0.7360747380985777, 1e-14);
    EXPECT_TRUE(std::isnan(kendalltau({1}, {2})));
    EXPECT_TRUE(std::isnan(kendalltau({1, 1, 1}, {1, 2, 3})));
    const std::vector<double> r = rankAverage({3, 1, 3, NaN, 2, 3});
    expectNear(r, {4.0, 1.0, 4.0, NaN, 2.0, 4.0}, 0, "ranks");
}

TEST(LeastSquares, CoefficientsErrorsAndBandAsStatsmodels)
{
    const std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<double> y{1.2, 1.9, 3.2, 3.8, 5.1, 6.3, 6.8, 8.1, 9.2, 9.7};
    const OlsFit f = ols(x, y, "A", "B");
    EXPECT_EQ(f.exogNames, (QStringList{"const", "A"}));
    expectNear(f.params, {0.1200000000000001, 0.9836363636363638}, 1e-12, "params");
    expectNear(f.bse, {0.14867087913586272, 0.023960481697904008}, 1e-12, "bse");
    expectNear(f.tvalues, {0.8071520172443336, 41.052445273769656}, 1e-11, "t");
    expectNear(f.pvalues, {0.4429127658183448, 1.364901851079585e-10}, 1e-9, "p");
    // Bounds use the t quantile, where SciPy's t.ppf(0.975, 8) (2.3060041350333704) is
    // 7e-11 off the exact 2.3060041352041666 that GSL gives; hence the looser tolerance.
    expectNear(f.confLower, {-0.22283566204634575, 0.9283833937636057}, 1e-9, "ci lower");
    expectNear(f.confUpper, {0.46283566204634596, 1.0388893335091218}, 1e-9, "ci upper");
    expectNear({f.rsquared, f.rsquaredAdj, f.fvalue, f.fPvalue, f.llf, f.aic, f.bic, f.scale},
               {0.9952755066531702, 0.9946849449848165, 1685.3032629558522, 1.3649018510795866e-10, 2.1758349746600203,
                -0.3516699493200406, 0.2535002366680512, 0.04736363636363641},
               1e-9, "fit statistics");
    expectNear({f.omnibus, f.omnibusP, f.jarqueBera, f.jarqueBeraP, f.skew, f.kurtosis, f.durbinWatson, f.condNo},
               {3.4193482170915606, 0.18092474483878757, 1.045133407739111, 0.5929965464461662, -0.14465214497754952,
                1.442879835597958, 2.7870703193160025, 13.679030222900368},
               1e-9, "diagnostics");
    expectNear(f.obsLower,
               {0.5215102042401816, 1.5265163273847993, 2.5267304475053733, 3.521705109584911, 4.511102078618485,
                5.494738442254849, 6.472614200494003, 7.444912265687192, 8.411970872839344, 9.374237476967455},
               1e-9, "lower");
    expectNear(f.obsUpper,
               {1.6857625230325464, 2.6480291271606564, 3.615087734312809, 4.587385799505999, 5.565261557745153,
                6.548897921381516, 7.538294890415091, 8.533269552494628, 9.533483672615201, 10.53848979575982},
               1e-9, "upper");
    // The band is narrowest at the mean of x.
    std::vector<double> width;
    for (size_t i = 0; i < x.size(); ++i) width.push_back(f.obsUpper[i] - f.obsLower[i]);
    EXPECT_LT(width[4], width[0]);
    EXPECT_LT(width[5], width[9]);
    const QString html = f.summaryHtml(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    for (const char *text : {"OLS Regression Results", "Dep. Variable:", "<td>B</td>", "Fri, 02 Jan 2026", "03:04:05",
                             "<th>const</th>", "Durbin-Watson:", "Cond. No.", "0.9836", "Standard Errors assume"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text;
}

TEST(LeastSquares, DegenerateInputs)
{
    // y exactly on a line: the band collapses onto the line.
    OlsFit f = ols({1, 2, 3, 4}, {3, 5, 7, 9}, "A", "B");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.obsLower[i], f.fitted[i], 1e-9);
        EXPECT_NEAR(f.obsUpper[i], f.fitted[i], 1e-9);
    }
    // A constant non-zero x is the constant itself: no column of ones is added.
    f = ols({2, 2, 2}, {1, 2, 3}, "A", "B");
    EXPECT_EQ(f.exogNames, QStringList{"A"});
    expectNear(f.params, {1.0}, 1e-12, "params");
    expectNear(f.obsLower, {-2.9682754236875057, -2.9682754236875057, -2.9682754236875057}, 1e-9, "lower");
    // x all zero: the pseudo-inverse still fits the mean.
    f = ols({0, 0, 0}, {1, 2, 3}, "A", "B");
    expectNear(f.params, {2.0, 0.0}, 1e-12, "params");
    EXPECT_EQ(f.dfResid, 2);
    // Two rows leave no residual degrees of freedom: the band is NaN, not a failure.
    f = ols({1, 2}, {1, 3}, "A", "B");
    EXPECT_TRUE(std::isnan(f.obsLower[0]));
    EXPECT_FALSE(f.summaryHtml().isEmpty());
    // A missing y gives NaN results; a missing x is refused.
    f = ols({1, 2, 3, 4}, {1, NaN, 3, 4}, "A", "B");
    EXPECT_TRUE(std::isnan(f.params[0]));
    // Python's "nan" in the report, never printf's "-nan" (the NaN statistics of a
    // missing y, and the omnibus test of fewer than eight rows).
    for (const OlsFit &g : {f, ols({1, 2, 3, 4, 5}, {1.1, 1.9, 3.2, 3.9, 5.3}, "A", "B")}) {
        const QString html = g.summaryHtml();
        EXPECT_TRUE(html.contains(QStringLiteral("<th>Prob(Omnibus):</th> <td>   nan</td>"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("-nan"))) << html.toStdString();
    }
    EXPECT_THROW(ols({1, NaN, 3}, {1, 2, 3}, "A", "B"), ValueError);
    EXPECT_THROW(ols({1, 2}, {1}, "A", "B"), ValueError);
    EXPECT_THROW(ols({}, {}, "A", "B"), ValueError);
}

TEST(Distributions, QuantilesAndTails)
{
    // The exact quantile (mpmath, 30 digits: 2.30600413520416668...).
    EXPECT_NEAR(studentTQuantile(0.975, 8), 2.3060041352041667, 1e-14);
    EXPECT_NEAR(studentTSf(2.3060041352041667, 8), 0.025, 1e-15);
    EXPECT_NEAR(fSf(1685.3032629558522, 1, 8), 1.3649018510795866e-10, 1e-18);
    EXPECT_TRUE(std::isnan(studentTQuantile(0.975, 0)));
    EXPECT_TRUE(std::isnan(fSf(1, 0, 3)));
}

// np.sum of float64 values, bit for bit: pairwise within runs of 8192 values, the runs
// added in turn (NumPy 1.24). Values 1000 + (i % 977) 0.001 + (i % 13) 1e-7.
TEST(PairwiseSum, AsNumPysSumAtEveryLength)
{
    const std::pair<size_t, double> cases[] = {
        {7, 7000.021002100001}, {1000, 1000477.0295994}, {8192, 8195884.7129141},
        {8193, 8196885.0889143}, {100000, 100048690.89699818},
    };
    for (const auto &[n, sum] : cases) {
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = 1000.0 + double(i % 977) * 0.001 + double(i % 13) * 1e-7;
        EXPECT_EQ(numpyPairwiseSum(v.data(), n), sum) << n;
    }
    EXPECT_EQ(numpyPairwiseSum(nullptr, 0), 0.0);
}
