// Ordinary least squares as statsmodels' OLS computes it: coefficients from the
// pseudo-inverse of the design matrix, the usual fit statistics, residual diagnostics
// (D'Agostino's omnibus test, Jarque-Bera, Durbin-Watson), the prediction band and the
// summary report.
#include "frame/stats.h"

#include "core/errors.h"

#include <Eigen/Dense>

#include <QLocale>

#include <cmath>
#include <cstdio>

namespace velmora::frame {

namespace {

const double kNaN = std::nan("");

// Biased central moments of the residuals.
struct Moments {
    double m2 = 0, m3 = 0, m4 = 0;
};

// Takes the mean in a first pass and sums powers of the deviations in a second. The sums are
// divided by n, not n - 1, as the skew and kurtosis ratios in ols() expect. An empty input leaves
// all three at 0.
Moments moments(const std::vector<double> &v)
{
    Moments m;
    if (v.empty()) return m;
    double mean = 0;
    for (double x : v) mean += x;
    mean /= double(v.size());
    for (double x : v) {
        const double d = x - mean;
        m.m2 += d * d;
        m.m3 += d * d * d;
        m.m4 += d * d * d * d;
    }
    m.m2 /= double(v.size());
    m.m3 /= double(v.size());
    m.m4 /= double(v.size());
    return m;
}

// D'Agostino's test of the skew (valid from 8 values on).
double skewZ(double b2, double n)
{
    // The NaN is passed on by ols(), which then reports the omnibus statistic as NaN too.
    if (n < 8) return kNaN;
    // b2 receives the skew here, not the kurtosis. The factor divides it by its standard error
    // under normality.
    double y = b2 * std::sqrt(((n + 1) * (n + 3)) / (6.0 * (n - 2)));
    const double beta2 = 3.0 * (n * n + 27 * n - 70) * (n + 1) * (n + 3) / ((n - 2.0) * (n + 5) * (n + 7) * (n + 9));
    const double w2 = -1 + std::sqrt(2 * (beta2 - 1));
    const double delta = 1 / std::sqrt(0.5 * std::log(w2));
    const double alpha = std::sqrt(2.0 / (w2 - 1));
    // SciPy's skewtest makes the same substitution; without it an exactly symmetric sample would
    // score 0.
    if (y == 0) y = 1;
    // log(u + sqrt(u * u + 1)) is the inverse hyperbolic sine of u = y / alpha, so the result
    // keeps the sign of the skew.
    return delta * std::log(y / alpha + std::sqrt((y / alpha) * (y / alpha) + 1));
}

// Anscombe and Glynn's test of the kurtosis (valid from 5 values on).
double kurtosisZ(double b2, double n)
{
    if (n < 5) return kNaN;
    // Expected kurtosis of a normal sample of n values: 2 for n = 5, approaching 3 as n grows. x
    // below is the distance from it in standard deviations.
    const double e = 3.0 * (n - 1) / (n + 1);
    const double varb2 = 24.0 * n * (n - 2) * (n - 3) / ((n + 1) * (n + 1) * (n + 3) * (n + 5));
    const double x = (b2 - e) / std::sqrt(varb2);
    const double sqrtbeta1 = 6.0 * (n * n - 5 * n + 2) / ((n + 7) * (n + 9)) * std::sqrt((6.0 * (n + 3) * (n + 5)) / (n * (n - 2) * (n - 3)));
    const double a = 6.0 + 8.0 / sqrtbeta1 * (2.0 / sqrtbeta1 + std::sqrt(1 + 4.0 / (sqrtbeta1 * sqrtbeta1)));
    const double term1 = 1 - 2 / (9.0 * a);
    const double denom = 1 + x * std::sqrt(2 / (a - 4.0));
    // std::pow gives NaN for a negative base with a fractional exponent, so the cube root is taken
    // of the magnitude and the sign put back afterwards. A zero denominator yields NaN instead of
    // a division by zero.
    const double term2 = denom == 0 ? kNaN : std::copysign(1.0, denom) * std::pow((1 - 2.0 / a) / std::fabs(denom), 1 / 3.0);
    return (term1 - term2) / std::sqrt(2 / (9.0 * a));
}

QString fmt(const char *format, double v)
{
    // Python writes every NaN as "nan"; printf writes one whose sign bit is set (as
    // exp(-NaN) gives) as "-nan".
    if (std::isnan(v)) v = std::fabs(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf);
}

// statsmodels' forg: fixed notation for moderate numbers, general otherwise.
QString forg(double x, int prec)
{
    // With prec 4, 2.5 prints as 2.5000 and 12345.6 as 1.235e+04. Zero is below 1e-4 and so takes
    // the general form, while NaN fails both comparisons and takes the fixed one. A prec other
    // than 3 is handled as 4.
    const bool general = std::fabs(x) >= 1e4 || std::fabs(x) < 1e-4;
    if (prec == 3) return fmt(general ? "%9.3g" : "%9.3f", x);
    return fmt(general ? "%10.4g" : "%10.4f", x);
}

// Escaping keeps a column name such as a<b from being read as markup. Both values go into one
// arg() call, so a "%2" inside the text is not itself replaced.
QString cell(const QString &s, const char *tag = "td") { return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), s.toHtmlEscaped()); }

} // namespace

// Builds the design matrix, solves it through its singular values, then derives the fit
// statistics, the coefficient table, the prediction band and the residual diagnostics in that
// order, since each stage reads results of earlier ones. The vectors of r hold one entry per
// coefficient or one per row, in input order.
OlsFit ols(const std::vector<double> &x, const std::vector<double> &y, const QString &xName, const QString &yName, double alpha)
{
    if (x.size() != y.size()) throw ValueError("endog and exog matrices are different sizes");
    const Eigen::Index n = Eigen::Index(x.size());
    // Must precede the calls to x.front() below, which need at least one element.
    if (n == 0) throw ValueError("the fit needs at least one row");
    for (double v : x)
        if (!std::isfinite(v)) throw ValueError("exog contains inf or nans");

    OlsFit r;
    r.endogName = yName;
    // add_constant: no constant when x is one non-zero value throughout.
    bool xConstant = true;
    for (double v : x) xConstant = xConstant && v == x.front();
    // x = 5, 5, 5 already acts as an intercept, so no constant is added; x = 0, 0, 0 cannot act as
    // one, so the constant is added.
    const bool addConst = !(xConstant && x.front() != 0.0);
    const Eigen::Index p = addConst ? 2 : 1;
    Eigen::MatrixXd X(n, p);
    for (Eigen::Index i = 0; i < n; ++i) {
        if (addConst) X(i, 0) = 1.0;
        // Column p - 1 is the last one: 1 beside the constant, 0 when x stands alone. The
        // exogNames are appended in the same order, so names and coefficients line up.
        X(i, p - 1) = x[size_t(i)];
    }
    if (addConst) r.exogNames << QStringLiteral("const");
    r.exogNames << xName;
    r.hasConstant = addConst || xConstant;
    const Eigen::VectorXd Y = Eigen::Map<const Eigen::VectorXd>(y.data(), n);

    // Pseudo-inverse by SVD, singular values below 1e-15 times the largest dropped.
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(X, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd s = svd.singularValues();
    const double smax = s.size() ? s.maxCoeff() : 0.0;
    Eigen::VectorXd sinv(s.size());
    // A dropped singular value gets reciprocal 0, which removes its direction from the solution.
    // For an all-zero x beside the constant, the coefficient of x comes out as 0 instead of
    // dividing by zero.
    for (Eigen::Index k = 0; k < s.size(); ++k) sinv(k) = s(k) > 1e-15 * smax ? 1.0 / s(k) : 0.0;
    const Eigen::MatrixXd pinv = svd.matrixV() * sinv.asDiagonal() * svd.matrixU().transpose();
    // The rank has its own cutoff, which grows with the matrix: for 100 rows it is about 2.2e-14
    // times the largest singular value. A direction may therefore be kept in the pseudo-inverse
    // and still not count towards the rank.
    const double tol = smax * double(std::max(n, p)) * std::numeric_limits<double>::epsilon();
    Eigen::Index rank = 0;
    for (Eigen::Index k = 0; k < s.size(); ++k) rank += s(k) > tol ? 1 : 0;

    const Eigen::VectorXd beta = pinv * Y;
    // Equals the inverse of X'X at full rank, without forming X'X, whose condition number is the
    // square of that of X.
    const Eigen::MatrixXd normCov = pinv * pinv.transpose();
    const Eigen::VectorXd fitted = X * beta;
    const Eigen::VectorXd resid = Y - fitted;

    r.nobs = double(n);
    r.rank = double(rank);
    const double kConst = r.hasConstant ? 1.0 : 0.0;
    // The constant is not counted as a regressor: 100 rows with a constant and a varying x have
    // rank 2, so dfModel is 1 and dfResid 98.
    r.dfModel = double(rank) - kConst;
    r.dfResid = double(n) - double(rank);
    r.ssr = resid.squaredNorm();
    const double ymean = Y.mean();
    const double centeredTss = (Y.array() - ymean).square().sum();
    const double uncenteredTss = Y.squaredNorm();
    const double tss = r.hasConstant ? centeredTss : uncenteredTss;
    // With as many independent columns as rows, dfResid is 0 and this floating-point division
    // gives NaN or infinity rather than stopping.
    r.scale = r.ssr / r.dfResid;
    r.rsquared = 1 - r.ssr / tss;
    r.rsquaredAdj = 1 - (r.nobs - kConst) / r.dfResid * (1 - r.rsquared);
    const double ess = tss - r.ssr;
    // A model that is only a constant has dfModel 0 and nothing to test, so F is NaN.
    r.fvalue = r.dfModel > 0 ? (ess / r.dfModel) / (r.ssr / r.dfResid) : kNaN;
    r.fPvalue = fSf(r.fvalue, r.dfModel, r.dfResid);
    // Uses the maximum likelihood variance ssr / nobs, not r.scale, which divides by dfResid.
    r.llf = -r.nobs / 2 * (std::log(2 * M_PI) + std::log(r.ssr / r.nobs) + 1);
    // Adds back the constant that dfModel left out, since AIC and BIC charge for it too.
    const double kParams = r.dfModel + kConst;
    r.aic = -2 * r.llf + 2 * kParams;
    r.bic = -2 * r.llf + std::log(r.nobs) * kParams;

    // Two-sided: alpha 0.05 asks for the 0.975 quantile. The same q widens the coefficient
    // intervals and both bands below.
    const double q = studentTQuantile(1 - alpha / 2, r.dfResid);
    for (Eigen::Index k = 0; k < p; ++k) {
        const double b = beta(k);
        const double se = std::sqrt(r.scale * normCov(k, k));
        const double t = b / se;
        r.params.push_back(b);
        r.bse.push_back(se);
        r.tvalues.push_back(t);
        // The upper tail beyond |t| is doubled to cover both signs.
        r.pvalues.push_back(2 * studentTSf(std::fabs(t), r.dfResid));
        r.confLower.push_back(b - q * se);
        r.confUpper.push_back(b + q * se);
    }

    // Prediction band over the same rows.
    const Eigen::MatrixXd covParams = normCov * r.scale;
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::RowVectorXd xi = X.row(i);
        // Standard error of the fitted mean at this row, from the covariance of the coefficients.
        const double meanSe = std::sqrt(double(xi * covParams * xi.transpose()));
        // A single observation also scatters around the mean, so the residual variance is added
        // and this band is wider than the mean's.
        const double obsSe = std::sqrt(meanSe * meanSe + r.scale);
        const double f = fitted(i);
        r.fitted.push_back(f);
        r.resid.push_back(resid(i));
        r.meanSe.push_back(meanSe);
        r.meanLower.push_back(f - q * meanSe);
        r.meanUpper.push_back(f + q * meanSe);
        r.obsLower.push_back(f - q * obsSe);
        r.obsUpper.push_back(f + q * obsSe);
    }

    // Residual diagnostics.
    const Moments m = moments(r.resid);
    r.skew = m.m3 / std::pow(m.m2, 1.5);
    // Plain kurtosis, 3 for a normal distribution, not the excess; hence the - 3 in the
    // Jarque-Bera formula.
    r.kurtosis = m.m4 / (m.m2 * m.m2);
    const double zs = skewZ(r.skew, r.nobs), zk = kurtosisZ(r.kurtosis, r.nobs);
    r.omnibus = std::isnan(zs) || std::isnan(zk) ? kNaN : zs * zs + zk * zk;
    // For a chi-square variable with 2 degrees of freedom the upper tail is exactly exp(-x / 2):
    // 5.99 gives about 0.05. The Jarque-Bera p-value uses the same identity.
    r.omnibusP = std::exp(-r.omnibus / 2);
    // With 60 rows, skew 0.5 and kurtosis 4 this is 10 * (0.25 + 1 / 4) = 5.
    r.jarqueBera = r.nobs / 6 * (r.skew * r.skew + (r.kurtosis - 3) * (r.kurtosis - 3) / 4);
    r.jarqueBeraP = std::exp(-r.jarqueBera / 2);
    double dsum = 0;
    // Compares each residual with the one before it, so the statistic depends on row order; values
    // near 2 mean little correlation between neighbours.
    for (size_t i = 1; i < r.resid.size(); ++i) dsum += (r.resid[i] - r.resid[i - 1]) * (r.resid[i] - r.resid[i - 1]);
    r.durbinWatson = dsum / r.ssr;
    // Condition number from the eigenvalues of X'X (squared singular values).
    const double smin = s.size() ? s.minCoeff() : 0.0;
    r.minEigenvalue = smin * smin;
    // Reduces to smax / smin, and becomes infinite when the smallest singular value is exactly 0.
    r.condNo = std::sqrt((smax * smax) / (smin * smin));
    return r;
}

QString OlsFit::summaryHtml(const QDateTime &when) const
{
    // The C locale gives English day and month names whatever the system language is.
    const QLocale c = QLocale::c();
    auto row4 = [](const QString &k1, const QString &v1, const QString &k2, const QString &v2) {
        return QStringLiteral("<tr>\n  %1 %2 %3 %4\n</tr>\n").arg(cell(k1, "th"), cell(v1), cell(k2, "th"), cell(v2));
    };
    // Converting NaN or infinity to an integer is undefined, so such values are written as "nan"
    // before the cast.
    auto integer = [](double v) { return std::isfinite(v) ? QString::number(qint64(v)) : QStringLiteral("nan"); };
    const QString r2 = hasConstant ? QStringLiteral("R-squared:") : QStringLiteral("R-squared (uncentered):");
    const QString r2a = hasConstant ? QStringLiteral("Adj. R-squared:") : QStringLiteral("Adj. R-squared (uncentered):");
    QString h = QStringLiteral("<table class=\"simpletable\">\n<caption>OLS Regression Results</caption>\n");
    // The # flag keeps trailing zeros in the general format as well, so an F of 12 prints as
    // 12.00.
    h += row4("Dep. Variable:", endogName, r2, fmt("%#8.3f", rsquared));
    h += row4("Model:", "OLS", r2a, fmt("%#8.3f", rsquaredAdj));
    h += row4("Method:", "Least Squares", "F-statistic:", fmt("%#8.4g", fvalue));
    h += row4("Date:", c.toString(when, QStringLiteral("ddd, dd MMM yyyy")), "Prob (F-statistic):", fmt("%#6.3g", fPvalue));
    h += row4("Time:", c.toString(when, QStringLiteral("HH:mm:ss")), "Log-Likelihood:", fmt("%#8.5g", llf));
    h += row4("No. Observations:", integer(nobs), "AIC:", fmt("%#8.4g", aic));
    h += row4("Df Residuals:", integer(dfResid), "BIC:", fmt("%#8.4g", bic));
    h += row4("Df Model:", integer(dfModel), QString(), QString());
    h += row4("Covariance Type:", "nonrobust", QString(), QString());
    h += QStringLiteral("</table>\n<table class=\"simpletable\">\n<tr>\n  <td></td> <th>coef</th> <th>std err</th> <th>t</th> "
                        "<th>P>|t|</th> <th>[%1</th> <th>%2]</th>\n</tr>\n")
             .arg(fmt("%.3f", (1 - 0.95) / 2), fmt("%.3f", 1 - (1 - 0.95) / 2));
    for (size_t k = 0; k < params.size(); ++k) {
        // All seven cells go into one arg() call, so a % in a name is left alone. value() gives an
        // empty name for an index past the list.
        h += QStringLiteral("<tr>\n  %1 %2 %3 %4 %5 %6 %7\n</tr>\n")
                 .arg(cell(exogNames.value(qsizetype(k)), "th"), cell(forg(params[k], 4)), cell(forg(bse[k], 3)),
                      cell(forg(tvalues[k], 3)), cell(fmt("%#6.3f", pvalues[k])), cell(forg(confLower[k], 3)),
                      cell(forg(confUpper[k], 3)));
    }
    h += QStringLiteral("</table>\n<table class=\"simpletable\">\n");
    h += row4("Omnibus:", fmt("%#6.3f", omnibus), "Durbin-Watson:", fmt("%#8.3f", durbinWatson));
    h += row4("Prob(Omnibus):", fmt("%#6.3f", omnibusP), "Jarque-Bera (JB):", fmt("%#8.3f", jarqueBera));
    h += row4("Skew:", fmt("%#6.3f", skew), "Prob(JB):", fmt("%#8.3g", jarqueBeraP));
    h += row4("Kurtosis:", fmt("%#6.3f", kurtosis), "Cond. No.", fmt("%#8.3g", condNo));
    h += QStringLiteral("</table><br/><br/>Notes:<br/>[1] Standard Errors assume that the covariance matrix of the errors is "
                        "correctly specified.");
    // Note 1 is fixed text above; the optional notes take the next free number, so numbering has
    // no gaps.
    int note = 2;
    if (!hasConstant)
        h += QStringLiteral("<br/>[%1] R\u00b2 is computed without centering (uncentered) since the model does not contain a constant.")
                 .arg(note++);
    // Tested before the condition number so that a nearly singular design gets this note alone,
    // not both. trimmed() removes the padding of the field width, which would show inside the
    // sentence.
    if (minEigenvalue < 1e-10)
        h += QStringLiteral("<br/>[%1] The smallest eigenvalue is %2. This might indicate that there are<br/>strong multicollinearity "
                            "problems or that the design matrix is singular.")
                 .arg(note++)
                 .arg(fmt("%6.3g", minEigenvalue).trimmed());
    else if (condNo > 1000)
        h += QStringLiteral("<br/>[%1] The condition number is large, %2. This might indicate that there are<br/>strong "
                            "multicollinearity or other numerical problems.")
                 .arg(note++)
                 .arg(fmt("%6.3g", condNo).trimmed());
    return h;
}

} // namespace velmora::frame
