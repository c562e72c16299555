#pragma once
// Gaussian kernel density estimate as scipy.stats.gaussian_kde computes it: the
// kernel covariance is the (weighted) data covariance times the squared bandwidth
// factor (Scott's rule by default, Silverman's, or a given number).
#include <span>
#include <string_view>
#include <vector>

namespace velmora::dsp {

class GaussianKde {
public:
    // dataset: d rows of n points each, row-major (d * n values). bw_method "scott",
    // "silverman", or empty for Scott's rule; weights (n values) optional.
    // ValueError for fewer than two points (or d >= n), a singular covariance, or
    // mismatched sizes.
    GaussianKde(std::span<const double> dataset, std::size_t d, std::string_view bw_method = "scott",
                std::span<const double> weights = {});
    GaussianKde(std::span<const double> dataset, std::size_t d, double bw_factor,
                std::span<const double> weights = {});

    // Density at m points given as d rows of m values (row-major).
    std::vector<double> evaluate(std::span<const double> points) const;

    std::size_t dimensions() const { return d_; }
    std::size_t count() const { return n_; }
    double factor() const { return factor_; }
    double neff() const { return neff_; }
    // Kernel covariance, d x d row-major.
    const std::vector<double> &covariance() const { return cov_; }

private:
    void init(std::span<const double> dataset, std::span<const double> weights);
    void computeCovariance();
    std::size_t d_ = 0, n_ = 0;
    std::vector<double> data_, weights_;
    double neff_ = 0.0, factor_ = 1.0;
    std::vector<double> dataCov_, cov_, whiten_;   // whiten_: inverse Cholesky factor of cov_
    double norm_ = 0.0;
};

} // namespace velmora::dsp
