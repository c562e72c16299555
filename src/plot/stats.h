#pragma once
// The numbers behind the distribution figures: NumPy's histogram bin rules,
// matplotlib's box-plot and violin statistics, SciPy's Gaussian kernel-density
// estimate (1-D and 2-D, Scott and Silverman bandwidths, weights), empirical
// distribution functions and polynomial regression with bootstrap bands.
//
// Everything here is plain computation on vectors: no artists, no figure, safe on
// any thread.
#include "core/record.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <optional>
#include <vector>

namespace velmora::plot::stats {

// A long statistic stopped on request (see InterruptScope): not a failure.
class Interrupted : public std::exception {
public:
    const char *what() const noexcept override { return "interrupted"; }
};

// While it lives, the long loops run on this thread (kernel densities of long data,
// bootstrap refits, the bivariate density grid) look at *stop between blocks of
// work and throw Interrupted once it is set; the numbers of a run that is not
// stopped do not depend on it. Scopes nest; the flag is read from any thread.
class InterruptScope {
public:
    explicit InterruptScope(const std::atomic<bool> *stop);
    ~InterruptScope();
    InterruptScope(const InterruptScope &) = delete;
    InterruptScope &operator=(const InterruptScope &) = delete;
    // The flag of this thread's innermost scope, null outside any.
    static const std::atomic<bool> *current();

private:
    const std::atomic<bool> *previous_;
};
// Interrupted when stop (by default this thread's flag) is set.
void check_interrupt(const std::atomic<bool> *stop = InterruptScope::current());
inline bool interrupted(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

// NumPy's linear-interpolation percentile (q in 0..100); NaN for no data or when
// the data hold a NaN, as numpy.percentile.
double percentile(std::vector<double> v, double q);
std::vector<double> percentiles(std::vector<double> v, const std::vector<double> &qs);
double mean(const std::vector<double> &v);
// Standard deviation with ddof degrees of freedom removed.
double stddev(const std::vector<double> &v, int ddof = 0);
std::vector<double> finite_only(const std::vector<double> &v);
std::vector<double> linspace(double a, double b, size_t n);

// numpy.histogram_bin_edges: bins is an int, a list of edges or a rule name
// ("auto", "fd", "doane", "scott", "stone", "rice", "sturges", "sqrt"). Non-finite
// values are left out. ValueError for a bad rule, range or count.
std::vector<double> histogram_bin_edges(const std::vector<double> &data, const Value &bins,
                                        std::optional<std::pair<double, double>> range = std::nullopt,
                                        const std::vector<double> *weights = nullptr);
// Counts (or summed weights) per bin; the last bin holds its right edge.
std::vector<double> histogram(const std::vector<double> &data, const std::vector<double> &edges,
                              const std::vector<double> *weights = nullptr);

// matplotlib.cbook.boxplot_stats for one data set.
struct BoxStats {
    double mean = 0, med = 0, q1 = 0, q3 = 0, iqr = 0, cilo = 0, cihi = 0, whislo = 0, whishi = 0;
    std::vector<double> fliers;
    QString label;
};
// whis: a number (multiple of the IQR) or a pair of percentiles; bootstrap: number
// of resamples for the notch interval (0: the Gaussian approximation). Missing
// values (NaN) are left out.
BoxStats boxplot_stats(const std::vector<double> &x, const Value &whis = 1.5, int bootstrap = 0,
                       bool autorange = false);

// scipy.stats.gaussian_kde over d-dimensional points (dataset[k] holds coordinate
// k of every point). bw_method: null or "scott", "silverman", or a number (the
// factor itself). ValueError for fewer points than dimensions + 1 or a singular
// covariance (all values equal), as SciPy's LinAlgError.
class GaussianKDE {
public:
    GaussianKDE(std::vector<std::vector<double>> dataset, const Value &bw_method = Value(),
                std::vector<double> weights = {});
    explicit GaussianKDE(const std::vector<double> &data, const Value &bw_method = Value(),
                         std::vector<double> weights = {});
    size_t d() const { return data_.size(); }
    size_t n() const { return n_; }
    double neff() const { return neff_; }
    double factor() const { return factor_; }
    double scotts_factor() const;
    double silverman_factor() const;
    void set_bandwidth(const Value &bw_method);
    // Row-major d x d.
    const std::vector<double> &covariance() const { return cov_; }
    // Density at points (points[k] coordinate k of every point); 1-D shortcut.
    std::vector<double> evaluate(const std::vector<std::vector<double>> &points) const;
    std::vector<double> evaluate(const std::vector<double> &x) const;
    // Integral of a 1-D estimate from a to b.
    double integrate_box_1d(double a, double b) const;

private:
    void compute_covariance();
    std::vector<std::vector<double>> data_;
    std::vector<double> w_;
    size_t n_ = 0;
    double neff_ = 0;
    double factor_ = 1;
    std::vector<double> dataCov_, cov_, inv_;
    double norm_ = 1;
};

// matplotlib.cbook.violin_stats with matplotlib's Gaussian KDE.
struct ViolinStats {
    std::vector<double> coords, vals;
    double mean = 0, median = 0, min = 0, max = 0;
    std::vector<double> quantiles;
};
ViolinStats violin_stats(const std::vector<double> &x, const Value &bw_method, int points,
                         const std::vector<double> &quantiles = {});

// Empirical distribution: sorted values and the cumulative proportion (or count,
// or percent) at each; NaN values left out. stat: "proportion", "count", "percent".
struct Ecdf {
    std::vector<double> x, y;
};
Ecdf ecdf(const std::vector<double> &x, const std::vector<double> &weights = {},
          const QString &stat = QStringLiteral("proportion"), bool complementary = false);

// Least-squares polynomial of the given order (coefficients highest power first,
// as numpy.polyfit), and its values.
std::vector<double> polyfit(const std::vector<double> &x, const std::vector<double> &y, int order);
double polyval(const std::vector<double> &coef, double x);

// A regression line over grid with a bootstrap confidence band (percentiles of
// n_boot refits on resampled points, drawn as seaborn draws them with a seed:
// numpy's default_rng(seed)). ci <= 0 or n_boot <= 0: no band.
struct RegressionFit {
    std::vector<double> grid, yhat, lo, hi;
};
RegressionFit regression(const std::vector<double> &x, const std::vector<double> &y, int order,
                         const std::vector<double> &grid, double ci, int n_boot, unsigned seed);

} // namespace velmora::plot::stats
