/*
 * Builds a weighted Gaussian kernel density estimate and evaluates it at given points. Both
 * constructors run init, which normalises the weights and derives the effective sample size and
 * data covariance, then set the bandwidth factor, then call computeCovariance, which needs both
 * results. That step scales the covariance and stores an inverse Cholesky factor and a normalising
 * constant. evaluate only reads this state: it whitens samples and points so that each kernel
 * depends on a plain squared distance. Data and points are stored one dimension after another, so
 * coordinate k of sample i is at k * n + i.
 */
#include "dsp/kde.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <Eigen/Dense>

#include <cmath>
#include <numbers>

namespace velmora::dsp {

GaussianKde::GaussianKde(std::span<const double> dataset, std::size_t d, std::string_view bw_method,
                         std::span<const double> weights)
    : d_(d)
{
    // Must come first, since both bandwidth rules read neff_. With 100 equally weighted samples in
    // one dimension, Scott's rule gives 100^(-1/5), about 0.398.
    init(dataset, weights);
    const double dd = double(d_);
    if (bw_method.empty() || bw_method == "scott")
        factor_ = std::pow(neff_, -1.0 / (dd + 4.0));
    else if (bw_method == "silverman")
        factor_ = std::pow(neff_ * (dd + 2.0) / 4.0, -1.0 / (dd + 4.0));
    else
        throw ValueError("`bw_method` should be 'scott', 'silverman', a scalar or a callable.");
    computeCovariance();
}

GaussianKde::GaussianKde(std::span<const double> dataset, std::size_t d, double bw_factor,
                         std::span<const double> weights)
    : d_(d)
{
    init(dataset, weights);
    if (!(bw_factor > 0.0) || !std::isfinite(bw_factor))
        throw ValueError("the bandwidth factor must be a positive number");
    // The factor scales standard deviations, so the covariance is multiplied by its square: 0.5
    // leaves a quarter of the data covariance.
    factor_ = bw_factor;
    computeCovariance();
}

void GaussianKde::init(std::span<const double> dataset, std::span<const double> weights)
{
    // Testing d_ < 1 first keeps the modulo from dividing by zero.
    if (d_ < 1 || dataset.size() % d_ != 0)
        throw ValueError("dataset size is not a multiple of the dimension count");
    n_ = dataset.size() / d_;
    if (n_ < 2)
        throw ValueError("`dataset` input should have multiple elements.");
    if (d_ > n_)
        throw ValueError("Number of dimensions is greater than number of samples.");
    data_.assign(dataset.begin(), dataset.end());
    if (!weights.empty()) {
        if (weights.size() != n_)
            throw ValueError("`weights` input should be of length n");
        double s = 0.0;
        for (double w : weights) {
            // The negated comparison also rejects NaN.
            if (!(w >= 0.0) || !std::isfinite(w))
                throw ValueError("weights must be nonnegative numbers");
            s += w;
        }
        if (!(s > 0.0))
            throw ValueError("weights must not all be zero");
        weights_.resize(n_);
        for (std::size_t i = 0; i < n_; ++i)
            weights_[i] = weights[i] / s;
    } else {
        weights_.assign(n_, 1.0 / double(n_));
    }
    double s2 = 0.0;
    for (double w : weights_)
        s2 += w * w;
    // Effective sample size: n for equal weights, fewer otherwise. Weights 1, 1, 2 become 0.25,
    // 0.25, 0.5, so s2 is 0.375 and neff_ about 2.67.
    neff_ = 1.0 / s2;
    // Weighted covariance with the unbiased correction np.cov applies.
    std::vector<double> mean(d_, 0.0);
    for (std::size_t k = 0; k < d_; ++k)
        for (std::size_t i = 0; i < n_; ++i)
            mean[k] += weights_[i] * data_[k * n_ + i];
    // For four equal weights this is 0.75, which turns the weighted mean of squares into a
    // division by 3. If one sample holds all the weight it is 0 and the covariance becomes NaN,
    // which computeCovariance rejects.
    const double fact = 1.0 - s2;   // v1 - v2 / v1 with v1 = 1
    dataCov_.assign(d_ * d_, 0.0);
    for (std::size_t a = 0; a < d_; ++a)
        for (std::size_t b = a; b < d_; ++b) {
            double s = 0.0;
            for (std::size_t i = 0; i < n_; ++i)
                s += weights_[i] * (data_[a * n_ + i] - mean[a]) * (data_[b * n_ + i] - mean[b]);
            dataCov_[a * d_ + b] = dataCov_[b * d_ + a] = s / fact;
        }
}

void GaussianKde::computeCovariance()
{
    const long d = long(d_);
    Eigen::MatrixXd c(d, d);
    for (long a = 0; a < d; ++a)
        for (long b = 0; b < d; ++b)
            c(a, b) = dataCov_[std::size_t(a * d + b)] * factor_ * factor_;
    Eigen::LLT<Eigen::MatrixXd> llt(c);
    // Written as a negation so that a NaN determinant throws as well.
    if (llt.info() != Eigen::Success || !(c.determinant() > 0.0))
        throw ValueError("The data appears to lie in a lower-dimensional subspace of the space in which it is "
                         "expressed (singular data covariance matrix).");
    // Eigen stores columns first, but the matrix is symmetric, so the copy reads the same row by
    // row.
    cov_.assign(c.data(), c.data() + d * d);
    const Eigen::MatrixXd L = llt.matrixL();
    const Eigen::MatrixXd Linv = L.triangularView<Eigen::Lower>().solve(Eigen::MatrixXd::Identity(d, d));
    whiten_.resize(std::size_t(d * d));
    for (long a = 0; a < d; ++a)
        for (long b = 0; b < d; ++b)
            whiten_[std::size_t(a * d + b)] = Linv(a, b);
    double logdet = 0.0;
    // The diagonal logs of L sum to half the log-determinant of the covariance, hence no 0.5 on
    // logdet below.
    for (long k = 0; k < d; ++k)
        logdet += std::log(L(k, k));
    // 1 / sqrt(det(2 pi cov))
    norm_ = std::exp(-logdet - 0.5 * double(d) * std::log(2.0 * std::numbers::pi));
}

std::vector<double> GaussianKde::evaluate(std::span<const double> points) const
{
    if (points.size() % d_ != 0)
        throw ValueError("points have dimension mismatch");
    const std::size_t m = points.size() / d_;
    // Whitened data once: z = L^-1 x.
    std::vector<double> wd(d_ * n_), wp(d_ * m);
    auto whitenInto = [&](const double *src, std::size_t count, std::vector<double> &dst) {
        for (std::size_t a = 0; a < d_; ++a)
            for (std::size_t i = 0; i < count; ++i) {
                double s = 0.0;
                // The inverse of a lower triangular matrix is lower triangular, so terms beyond b
                // = a are zero and skipped.
                for (std::size_t b = 0; b <= a; ++b)
                    s += whiten_[a * d_ + b] * src[b * count + i];
                dst[a * count + i] = s;
            }
    };
    whitenInto(data_.data(), n_, wd);
    whitenInto(points.data(), m, wp);
    std::vector<double> out(m, 0.0);
    // Each index j writes only its own out[j], and the whitened arrays are only read, so ranges
    // share no mutable state.
    parallelFor(m, 64, [&](std::size_t a, std::size_t b) {
        for (std::size_t j = a; j < b; ++j) {
            double s = 0.0;
            for (std::size_t i = 0; i < n_; ++i) {
                double q = 0.0;
                for (std::size_t k = 0; k < d_; ++k) {
                    const double diff = wd[k * n_ + i] - wp[k * m + j];
                    q += diff * diff;
                }
                s += weights_[i] * std::exp(-0.5 * q);
            }
            out[j] = s * norm_;
        }
    });
    return out;
}

} // namespace velmora::dsp
