#pragma once
// Statistics of frame columns: covariance and correlation matrices (pandas' cov and
// corr), ranks, Kendall's tau-b, and ordinary least squares with its prediction band
// and summary report (statsmodels' OLS).
#include "frame/dataframe.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

namespace velmora::frame {

// NumPy's pairwise summation of n float64 values, bit for bit (np.sum, np.mean): runs
// of 8192 values added in turn to a total from zero, each run's sum eight running sums
// over blocks of up to 128 values, the halves of a longer run summed apart (a multiple
// of eight values in the first).
double numpyPairwiseSum(const double *a, size_t n);

// pandas' mean and variance of the values present (Series.mean, Series.var(ddof); the
// skipna reductions): the missing values (NaN) taken as zero and the rest summed in
// their order by NumPy's pairwise summation, the squared deviations from the mean
// likewise, divided by the count present (less ddof for the variance). NaN for both when
// no value is present, NaN for the variance when the count is ddof or less.
struct MeanVar {
    double mean;
    double var;
};
MeanVar skipnaMeanVar(const std::vector<double> &v, int ddof);

// NumPy's linear quantile of sorted values (q from 0 to 1; NaN for none), worked out as
// NumPy does: the position (n - 1) q, the last value from the last position on, and the
// interpolation from the nearer end. On finite values that is x[k] + t (x[k + 1] - x[k])
// within a rounding; beside an infinite value it gives NumPy's result (1, inf, inf at
// 0.25: NaN, not inf; -inf, 1 at 0.5: -inf, not NaN), where the plain formula differs.
double sortedQuantile(const std::vector<double> &sorted, double q);

// A cov or corr followed and stopped from another thread (each pointer may be null):
// `total` is set to the number of pairs of columns, k (k + 1) / 2 for k numeric columns,
// once the columns are read, and `done` counts the pairs worked out; `stop` is looked at
// before each column is ranked and each pair is worked out, and once it is true the call
// ends with Stopped.
struct PairsProgress {
    const std::atomic<bool> *stop = nullptr;
    std::atomic<std::int64_t> *done = nullptr;
    std::atomic<std::int64_t> *total = nullptr;
};
class Stopped : public std::exception {
public:
    const char *what() const noexcept override { return "stopped"; }
};

// DataFrame.cov(): the sample covariance (divisor N - 1) of every pair of numeric
// columns (float, int and bool columns; the others are left out), each pair over the
// rows where both values are present; NaN for a pair with fewer than two such rows.
// A square float64 frame labelled by the column labels on both axes.
DataFrame cov(const DataFrame &df, const PairsProgress &progress = {});

enum class CorrMethod { Pearson, Kendall, Spearman };
// "pearson", "kendall", "spearman"; ValueError "method must be either 'pearson',
// 'spearman', 'kendall', or a callable, '<name>' was supplied" for anything else.
CorrMethod corrMethod(const QString &name);
// DataFrame.corr(method): over the same columns and pairwise rows as cov. Pearson's r;
// Kendall's tau-b (ties counted as scipy does; 1 on the diagonal); Spearman's rho (the
// Pearson r of the ranks, ties ranked by their average, ranks taken over the rows
// where both values are present). NaN where a column is constant over the pair's rows
// or fewer than two rows remain.
DataFrame corr(const DataFrame &df, CorrMethod method, const PairsProgress &progress = {});

// Average ranks from 1 (ties share the mean of their positions); NaN stays NaN.
std::vector<double> rankAverage(const std::vector<double> &x);
// scipy.stats.kendalltau(x, y) (tau-b) over pairs without NaN; NaN when fewer than two
// pairs remain or x or y is constant. O(n log n).
double kendalltau(const std::vector<double> &x, const std::vector<double> &y);

// statsmodels: OLS(y, add_constant(x)).fit() with its defaults, the prediction
// summary frame over the same rows at significance alpha, and the regression summary.
// add_constant adds no constant when x is one non-zero value throughout. Coefficients
// come from the pseudo-inverse, so a degenerate x still fits.
struct OlsFit {
    QStringList exogNames;            // "const" (when added), then the x name
    QString endogName;
    std::vector<double> params, bse, tvalues, pvalues, confLower, confUpper;
    double nobs = 0, dfModel = 0, dfResid = 0, rank = 0;
    double rsquared = 0, rsquaredAdj = 0, fvalue = 0, fPvalue = 0, llf = 0, aic = 0, bic = 0;
    double scale = 0, ssr = 0;
    double omnibus = 0, omnibusP = 0, skew = 0, kurtosis = 0, durbinWatson = 0, jarqueBera = 0, jarqueBeraP = 0;
    double condNo = 0, minEigenvalue = 0;
    bool hasConstant = false;
    std::vector<double> fitted, resid;
    // summary_frame(alpha): mean_se, mean_ci_* and obs_ci_* per row.
    std::vector<double> meanSe, meanLower, meanUpper, obsLower, obsUpper;

    // The summary as HTML tables (model and fit statistics, coefficient table,
    // residual diagnostics, notes), dated `when`.
    QString summaryHtml(const QDateTime &when = QDateTime::currentDateTime()) const;
};
// ValueError "exog contains inf or nans" when x holds a missing or infinite value (a
// missing y gives NaN results, as statsmodels does); ValueError for x and y of
// different lengths or without rows.
OlsFit ols(const std::vector<double> &x, const std::vector<double> &y, const QString &xName, const QString &yName,
           double alpha = 0.05);

// Student's t and F distributions (GSL): quantile and upper tail.
double studentTQuantile(double p, double df);
double studentTSf(double t, double df);
double fSf(double f, double df1, double df2);

} // namespace velmora::frame
