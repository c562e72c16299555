#pragma once
// The numbers of the distribution figures, computed fast and equal to the Python
// libraries the figures were first drawn with:
// - histogram bin edges and counts as numpy.histogram (every bin rule, a bin count,
//   explicit edges, a range, weights summed in NumPy's order);
// - percentiles as numpy.percentile (linear) and box statistics as matplotlib's
//   cbook.boxplot_stats, by selection instead of sorting;
// - the one-dimensional Gaussian kernel density of scipy.stats.gaussian_kde (Scott's
//   and Silverman's bandwidth or a factor), summed exactly to double precision by
//   expansions over cells of the data (terms below 1e-20 of a kernel's peak left out);
// - mean and standard deviation with NumPy's pairwise summation.
// Plain computation on vectors, safe on any thread; parallelFor spreads work over a
// few threads.
#include "core/errors.h"
#include "core/record.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::vlmfig::diststats {

// Calls fn(i) for i in 0..n-1 on up to `threads` threads (0: as many as the machine
// has, at most 8); the first exception thrown is rethrown here.
void parallelFor(size_t n, const std::function<void(size_t)> &fn, unsigned threads = 0);
// The threads for parallelFor over work of `values` values in all: one below 2^18
// values (starting threads would cost more than they save, and on a busy machine
// they wait for cores), else as many as the machine has.
unsigned threadsFor(size_t values);

// The finite values of v in their order; dropped (when given) receives how many
// were left out (NaN and infinities).
std::vector<double> finite(const std::vector<double> &v, size_t *dropped = nullptr);

// NumPy's pairwise sum, mean and standard deviation (ddof removed); NaN when empty.
double pairwiseSum(const double *v, size_t n);
double mean(const std::vector<double> &v);
double stddev(const std::vector<double> &v, int ddof = 0);
// numpy.linspace with endpoint.
std::vector<double> linspace(double start, double stop, size_t num);

// The values at the given ranks (0 = the smallest) of finite values, exact, found by
// counting the values into buckets of their range and ordering only the few buckets
// that hold the ranks; the data are only read.
std::vector<double> orderStats(const std::vector<double> &v, const std::vector<size_t> &ranks);
// numpy.percentile (linear) of finite values, q in 0..100. NaN for no values.
double percentile(const std::vector<double> &v, double q);
// Several at once (each q in 0..100).
std::vector<double> percentiles(const std::vector<double> &v, const std::vector<double> &qs);

// numpy.histogram_bin_edges of finite data. bins: a count, a rule ("auto", "fd",
// "doane", "scott", "stone", "rice", "sturges", "sqrt") or a list of increasing edges.
// ValueError / TypeError with NumPy's messages for a bad value; a rule with weights is
// a TypeError, as in NumPy.
std::vector<double> binEdges(const std::vector<double> &data, const Value &bins,
                             std::optional<std::pair<double, double>> range = std::nullopt, bool weighted = false);
// numpy.histogram's counts (or summed weights) of data over edges: the last bin
// holds its right edge, values outside the edges are not counted.
std::vector<double> binCounts(const std::vector<double> &data, const std::vector<double> &edges,
                              const std::vector<double> *weights = nullptr);
// Counts scaled as numpy.histogram(density=True): count / bin width / total.
std::vector<double> densities(const std::vector<double> &counts, const std::vector<double> &edges);

// matplotlib.cbook.boxplot_stats of finite values with whis a multiple of the IQR
// and the notch interval of the Gaussian approximation.
struct BoxStats {
    double mean = 0, med = 0, q1 = 0, q3 = 0, iqr = 0, cilo = 0, cihi = 0, whislo = 0, whishi = 0;
    std::vector<double> fliers;   // the low ones first, each in data order
    size_t count = 0;
};
// ValueError for no values.
BoxStats boxStats(const std::vector<double> &finiteValues, double whis = 1.5);

// Values that differ, with a spread beyond what the doubles hold: no density. A
// ValueError, told apart from values that are all equal.
class SpreadError : public ValueError {
public:
    using ValueError::ValueError;
};

// scipy.stats.gaussian_kde of one-dimensional finite data. bw: "scott" (or null),
// "silverman" or a number (the factor). ValueError, as SciPy's, for fewer than two
// values or values that are all equal, and for a rule that is neither.
class Kde1d {
public:
    Kde1d(std::vector<double> data, const Value &bw = Value());
    double factor() const { return factor_; }
    // The kernel's standard deviation: factor times the data's (ddof 1).
    double bandwidth() const { return sigma_; }
    size_t n() const { return data_.size(); }
    std::vector<double> evaluate(const std::vector<double> &points) const;

private:
    std::vector<double> direct(const std::vector<double> &points) const;
    std::vector<double> data_;
    double factor_ = 1, sigma_ = 1;
};

} // namespace velmora::vlmfig::diststats
