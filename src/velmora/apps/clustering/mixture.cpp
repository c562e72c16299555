#include "velmora/apps/clustering/mixture.h"

#include "core/errors.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace velmora::clustering {

namespace {

constexpr std::size_t kChunk = 2048;
constexpr double kInf = std::numeric_limits<double>::infinity();

QString covarianceError()
{
    return engineText("Fitting the mixture model failed because some components have ill-defined empirical covariance "
                      "(for instance caused by singleton or collapsed samples). Try to decrease the number of "
                      "components, or increase reg_covar.");
}

// Sufficient statistics of responsibilities: counts, means and covariances by type.
struct Estimate {
    std::vector<double> nk, means, covariances;
};

// Sums over the rows, a chunk at a time on the worker threads: add(i, out) adds row i's
// share into a chunk's `width` values; the chunks are then added in order.
template <class Add>
std::vector<double> sumRows(std::size_t n, std::size_t width, Add add)
{
    const std::size_t chunks = chunkCount(n, kChunk);
    std::vector<double> partial(chunks * width, 0.0);
    forChunks(n, kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
        double *out = partial.data() + c * width;
        for (std::size_t i = begin; i < end; ++i) add(i, out);
    });
    std::vector<double> total(width, 0.0);
    for (std::size_t c = 0; c < chunks; ++c)
        for (std::size_t m = 0; m < width; ++m) total[m] += partial[c * width + m];
    return total;
}

// D columns (0: x.cols), so the loops over the columns unroll for the usual few.
template <std::size_t D>
Estimate estimateGaussianOf(const Points &x, const std::vector<double> &resp, std::size_t k, double reg,
                            CovarianceType type)
{
    const std::size_t n = x.rows(), d = D ? D : x.cols;
    Estimate e;
    // Counts, then the weighted coordinate sums.
    const std::vector<double> first = sumRows(n, k + k * d, [&](std::size_t i, double *out) {
        const double *r = resp.data() + i * k, *p = x.row(i);
        for (std::size_t j = 0; j < k; ++j) {
            out[j] += r[j];
            for (std::size_t m = 0; m < d; ++m) out[k + j * d + m] += r[j] * p[m];
        }
    });
    e.nk.assign(first.begin(), first.begin() + std::ptrdiff_t(k));
    e.means.assign(first.begin() + std::ptrdiff_t(k), first.end());
    for (std::size_t j = 0; j < k; ++j) {
        e.nk[j] += 10 * std::numeric_limits<double>::epsilon();
        for (std::size_t m = 0; m < d; ++m) e.means[j * d + m] /= e.nk[j];
    }
    switch (type) {
    case CovarianceType::Full:
        e.covariances = sumRows(n, k * d * d, [&](std::size_t i, double *out) {
            const double *r = resp.data() + i * k, *p = x.row(i);
            for (std::size_t j = 0; j < k; ++j) {
                const double *mu = e.means.data() + j * d;
                double *c = out + j * d * d;
                for (std::size_t a = 0; a < d; ++a) {
                    const double da = r[j] * (p[a] - mu[a]);
                    for (std::size_t b = 0; b < d; ++b) c[a * d + b] += da * (p[b] - mu[b]);
                }
            }
        });
        for (std::size_t j = 0; j < k; ++j) {
            double *c = e.covariances.data() + j * d * d;
            for (std::size_t a = 0; a < d * d; ++a) c[a] /= e.nk[j];
            for (std::size_t a = 0; a < d; ++a) c[a * d + a] += reg;
        }
        break;
    case CovarianceType::Tied: {
        const double total = std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
        const std::vector<double> xx = sumRows(n, d * d, [&](std::size_t i, double *out) {
            const double *p = x.row(i);
            for (std::size_t a = 0; a < d; ++a)
                for (std::size_t b = 0; b < d; ++b) out[a * d + b] += p[a] * p[b];
        });
        e.covariances.assign(d * d, 0.0);
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) {
                double mm = 0;
                for (std::size_t j = 0; j < k; ++j) mm += e.nk[j] * e.means[j * d + a] * e.means[j * d + b];
                e.covariances[a * d + b] = (xx[a * d + b] - mm) / total;
            }
        for (std::size_t a = 0; a < d; ++a) e.covariances[a * d + a] += reg;
        break;
    }
    case CovarianceType::Diag:
    case CovarianceType::Spherical: {
        std::vector<double> diag = sumRows(n, k * d, [&](std::size_t i, double *out) {
            const double *r = resp.data() + i * k, *p = x.row(i);
            for (std::size_t j = 0; j < k; ++j)
                for (std::size_t m = 0; m < d; ++m) out[j * d + m] += r[j] * p[m] * p[m];
        });
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t m = 0; m < d; ++m) {
                const double mu = e.means[j * d + m];
                diag[j * d + m] = diag[j * d + m] / e.nk[j] - 2 * mu * mu + mu * mu + reg;
            }
        if (type == CovarianceType::Diag) {
            e.covariances = std::move(diag);
        } else {
            e.covariances.assign(k, 0.0);
            for (std::size_t j = 0; j < k; ++j) {
                for (std::size_t m = 0; m < d; ++m) e.covariances[j] += diag[j * d + m];
                e.covariances[j] /= double(d);
            }
        }
        break;
    }
    }
    return e;
}

Estimate estimateGaussian(const Points &x, const std::vector<double> &resp, std::size_t k, double reg,
                          CovarianceType type)
{
    switch (x.cols) {
    case 1:
        return estimateGaussianOf<1>(x, resp, k, reg, type);
    case 2:
        return estimateGaussianOf<2>(x, resp, k, reg, type);
    case 3:
        return estimateGaussianOf<3>(x, resp, k, reg, type);
    default:
        return estimateGaussianOf<0>(x, resp, k, reg, type);
    }
}

// The upper triangular factor U of a precision matrix (U U^T), from the lower Cholesky
// factor of its covariance: U = L^{-T}.
void precisionFactor(const double *cov, std::size_t d, double *out)
{
    std::vector<double> l(d * d, 0.0);
    for (std::size_t a = 0; a < d; ++a)
        for (std::size_t b = 0; b <= a; ++b) {
            double s = cov[a * d + b];
            for (std::size_t m = 0; m < b; ++m) s -= l[a * d + m] * l[b * d + m];
            if (a == b) {
                if (!(s > 0)) throw ValueError(covarianceError());
                l[a * d + a] = std::sqrt(s);
            } else {
                l[a * d + b] = s / l[b * d + b];
            }
        }
    // Inverse of L by forward substitution, column by column; out = inverse transposed.
    std::fill_n(out, d * d, 0.0);
    for (std::size_t c = 0; c < d; ++c)
        for (std::size_t a = c; a < d; ++a) {
            double s = a == c ? 1.0 : 0.0;
            for (std::size_t m = c; m < a; ++m) s -= l[a * d + m] * out[c * d + m];
            out[c * d + a] = s / l[a * d + a];   // (L^{-1})[a][c] stored at [c][a]
        }
}

std::vector<double> precisionCholesky(const std::vector<double> &cov, CovarianceType type, std::size_t k, std::size_t d)
{
    std::vector<double> p(cov.size());
    switch (type) {
    case CovarianceType::Full:
        for (std::size_t j = 0; j < k; ++j) precisionFactor(cov.data() + j * d * d, d, p.data() + j * d * d);
        break;
    case CovarianceType::Tied:
        precisionFactor(cov.data(), d, p.data());
        break;
    default:
        for (std::size_t i = 0; i < cov.size(); ++i) {
            if (!(cov[i] > 0)) throw ValueError(covarianceError());
            p[i] = 1 / std::sqrt(cov[i]);
        }
    }
    return p;
}

// log det of each component's precision factor (one value for "tied").
std::vector<double> logDetCholesky(const std::vector<double> &p, CovarianceType type, std::size_t k, std::size_t d)
{
    std::vector<double> out;
    switch (type) {
    case CovarianceType::Full:
        for (std::size_t j = 0; j < k; ++j) {
            double s = 0;
            for (std::size_t a = 0; a < d; ++a) s += std::log(p[j * d * d + a * d + a]);
            out.push_back(s);
        }
        break;
    case CovarianceType::Tied: {
        double s = 0;
        for (std::size_t a = 0; a < d; ++a) s += std::log(p[a * d + a]);
        out.push_back(s);
        break;
    }
    case CovarianceType::Diag:
        for (std::size_t j = 0; j < k; ++j) {
            double s = 0;
            for (std::size_t a = 0; a < d; ++a) s += std::log(p[j * d + a]);
            out.push_back(s);
        }
        break;
    case CovarianceType::Spherical:
        for (std::size_t j = 0; j < k; ++j) out.push_back(double(d) * std::log(p[j]));
        break;
    }
    return out;
}

// log N(x_i | mu_j, precision_j) plus shift[j] into out (n x k), D columns (0: d).
// The quadratic form is summed as the plain loop sums it: y_c = sum over m <= c of
// diff_m u_mc, q = sum of y_c^2 (a sum starting at 0 + a product is the product, up
// to the sign of a zero, which squaring drops).
template <std::size_t D>
void logGaussianRows(const Points &x, const std::vector<double> &means, const std::vector<double> &p,
                     CovarianceType type, std::size_t k, const double *logDet, const double *shift, double *out)
{
    const std::size_t n = x.rows();
    const std::size_t d = D ? D : x.cols;
    const double base = double(d) * std::log(2 * std::numbers::pi);
    forChunks(n, kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        double diffStore[D ? D : 1];
        std::vector<double> diffMany(D ? 0 : d);
        double *diff = D ? diffStore : diffMany.data();
        for (std::size_t i = begin; i < end; ++i) {
            const double *row = x.row(i);
            double *o = out + i * k;
            for (std::size_t j = 0; j < k; ++j) {
                const double *mu = means.data() + j * d;
                for (std::size_t m = 0; m < d; ++m) diff[m] = row[m] - mu[m];
                double q = 0;
                switch (type) {
                case CovarianceType::Full:
                case CovarianceType::Tied: {
                    const double *u = p.data() + (type == CovarianceType::Full ? j * d * d : 0);
                    for (std::size_t c = 0; c < d; ++c) {
                        double y = diff[0] * u[c];
                        for (std::size_t m = 1; m <= c; ++m) y += diff[m] * u[m * d + c];
                        q += y * y;
                    }
                    break;
                }
                case CovarianceType::Diag:
                    for (std::size_t m = 0; m < d; ++m) {
                        const double y = diff[m] * p[j * d + m];
                        q += y * y;
                    }
                    break;
                case CovarianceType::Spherical:
                    for (std::size_t m = 0; m < d; ++m) q += diff[m] * diff[m];
                    q *= p[j] * p[j];
                    break;
                }
                o[j] = -0.5 * (base + q) + logDet[type == CovarianceType::Tied ? 0 : j];
                if (shift) o[j] += shift[j];
            }
        }
    });
}

// log N(x_i | mu_j, precision_j) + shift[j] into out (n x k); no shift when null.
void logGaussian(const Points &x, const std::vector<double> &means, const std::vector<double> &p, CovarianceType type,
                 std::size_t k, std::vector<double> &out, const double *shift = nullptr)
{
    const std::vector<double> logDet = logDetCholesky(p, type, k, x.cols);
    out.resize(x.rows() * k);
    switch (x.cols) {
    case 1:
        return logGaussianRows<1>(x, means, p, type, k, logDet.data(), shift, out.data());
    case 2:
        return logGaussianRows<2>(x, means, p, type, k, logDet.data(), shift, out.data());
    case 3:
        return logGaussianRows<3>(x, means, p, type, k, logDet.data(), shift, out.data());
    default:
        return logGaussianRows<0>(x, means, p, type, k, logDet.data(), shift, out.data());
    }
}

// Normalises weighted log probabilities in place into log responsibilities; returns
// the mean of the per-row log sums.
double normalize(std::vector<double> &logProb, std::size_t k)
{
    const std::size_t n = logProb.size() / k;
    const std::size_t chunks = chunkCount(n, kChunk);
    std::vector<double> partial(chunks, 0.0);
    forChunks(n, kChunk, [&](std::size_t c, std::size_t begin, std::size_t end) {
        double total = 0;
        for (std::size_t i = begin; i < end; ++i) {
            double *row = logProb.data() + i * k;
            double top = *std::max_element(row, row + k);
            if (!std::isfinite(top)) top = 0;
            double s = 0;
            for (std::size_t j = 0; j < k; ++j) s += std::exp(row[j] - top);
            const double norm = std::log(s) + top;
            for (std::size_t j = 0; j < k; ++j) row[j] -= norm;
            total += norm;
        }
        partial[c] = total;
    });
    return std::accumulate(partial.begin(), partial.end(), 0.0) / double(n);
}

std::vector<std::int32_t> argmaxRows(const std::vector<double> &v, std::size_t k)
{
    std::vector<std::int32_t> labels(v.size() / k);
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i] = std::int32_t(std::max_element(v.begin() + std::ptrdiff_t(i * k), v.begin() + std::ptrdiff_t((i + 1) * k)) -
                                 (v.begin() + std::ptrdiff_t(i * k)));
    return labels;
}

void checkMixture(const Points &x, const MixtureOptions &o, const char *method)
{
    checkPoints(x, 2, method);
    if (o.nComponents < 1)
        throw ValueError(engineText("n_components must be a whole number of at least 1; got %1.").arg(o.nComponents));
    if (x.rows() < std::size_t(o.nComponents))
        throw ValueError(engineText("There are %1 rows to cluster, fewer than the %2 components asked for.")
                             .arg(x.rows())
                             .arg(o.nComponents));
    if (!(o.tol >= 0)) throw ValueError(engineText("tol must be a number of at least 0."));
    if (!(o.regCovar >= 0)) throw ValueError(engineText("reg_covar must be a number of at least 0."));
    if (o.maxIter < 0) throw ValueError(engineText("max_iter must be a whole number of at least 0; got %1.").arg(o.maxIter));
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
}

// The starting responsibilities.
std::vector<double> initialResponsibilities(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop)
{
    const std::size_t n = x.rows(), k = std::size_t(o.nComponents);
    std::vector<double> resp(n * k, 0.0);
    if (o.init == MixtureInit::KMeans) {
        KMeansOptions km;
        km.nClusters = o.nComponents;
        km.nInit = 1;
        const KMeansFit fit = kmeans(x, km, random, stop);
        for (std::size_t i = 0; i < n; ++i) resp[i * k + std::size_t(fit.labels[i])] = 1;
    } else {
        for (double &r : resp) r = random.random_sample();
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0;
            for (std::size_t j = 0; j < k; ++j) s += resp[i * k + j];
            for (std::size_t j = 0; j < k; ++j) resp[i * k + j] /= s;
        }
    }
    return resp;
}

// out = exp(v), into a buffer kept from one iteration to the next.
void expInto(const std::vector<double> &v, std::vector<double> &out)
{
    out.resize(v.size());
    forChunks(v.size(), 8 * kChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) out[i] = std::exp(v[i]);
    });
}

// ---- Gaussian mixture ----------------------------------------------------------------

struct GaussianModel {
    std::vector<double> weights, means, covariances, precision;
};

GaussianModel gaussianParameters(const Points &x, const std::vector<double> &resp, const MixtureOptions &o, bool first)
{
    const std::size_t k = std::size_t(o.nComponents);
    Estimate e = estimateGaussian(x, resp, k, o.regCovar, o.covariance);
    GaussianModel m;
    m.weights = e.nk;
    // The first weights are counts over the rows, later ones over their sum.
    const double total = first ? double(x.rows()) : std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
    for (double &w : m.weights) w /= total;
    m.means = std::move(e.means);
    m.covariances = std::move(e.covariances);
    m.precision = precisionCholesky(m.covariances, o.covariance, k, x.cols);
    return m;
}

void weightedLogGaussian(const Points &x, const GaussianModel &m, const MixtureOptions &o, std::vector<double> &out)
{
    const std::size_t k = std::size_t(o.nComponents);
    std::vector<double> logW(k);
    for (std::size_t j = 0; j < k; ++j) logW[j] = std::log(m.weights[j]);
    logGaussian(x, m.means, m.precision, o.covariance, k, out, logW.data());
}

// ---- Bayesian Gaussian mixture --------------------------------------------------------

struct BayesianPriors {
    double weightConcentration, meanPrecision, dof;
    std::vector<double> mean, covariance;
};

struct BayesianModel {
    std::vector<double> concentrationA, concentrationB;   // B unused for a Dirichlet distribution
    std::vector<double> meanPrecision, means, dof, covariances, precision;   // dof: one value for "tied"
};

BayesianPriors bayesianPriors(const Points &x, const BayesianOptions &o)
{
    const std::size_t n = x.rows(), d = x.cols;
    BayesianPriors p;
    p.weightConcentration = 1.0 / o.nComponents;
    p.meanPrecision = 1.0;
    p.dof = double(d);
    p.mean.assign(d, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t m = 0; m < d; ++m) p.mean[m] += x.row(i)[m];
    for (double &v : p.mean) v /= double(n);
    // The sample covariance (n - 1), or its diagonal, or the mean of the diagonal.
    std::vector<double> cov(d * d, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) cov[a * d + b] += (x.row(i)[a] - p.mean[a]) * (x.row(i)[b] - p.mean[b]);
    for (double &v : cov) v /= double(n - 1);
    switch (o.covariance) {
    case CovarianceType::Full:
    case CovarianceType::Tied:
        p.covariance = cov;
        break;
    case CovarianceType::Diag:
        for (std::size_t a = 0; a < d; ++a) p.covariance.push_back(cov[a * d + a]);
        break;
    case CovarianceType::Spherical: {
        double s = 0;
        for (std::size_t a = 0; a < d; ++a) s += cov[a * d + a];
        p.covariance = {s / double(d)};
        break;
    }
    }
    return p;
}

BayesianModel bayesianParameters(const Points &x, const std::vector<double> &resp, const BayesianOptions &o,
                                 const BayesianPriors &pr)
{
    const std::size_t k = std::size_t(o.nComponents), d = x.cols;
    const Estimate e = estimateGaussian(x, resp, k, o.regCovar, o.covariance);
    BayesianModel m;
    // Weights.
    if (o.dirichletProcess) {
        m.concentrationA.resize(k);
        m.concentrationB.resize(k);
        double tail = 0;
        for (std::size_t j = k; j-- > 0;) {
            m.concentrationA[j] = 1.0 + e.nk[j];
            m.concentrationB[j] = pr.weightConcentration + tail;
            tail += e.nk[j];
        }
    } else {
        m.concentrationA.resize(k);
        for (std::size_t j = 0; j < k; ++j) m.concentrationA[j] = pr.weightConcentration + e.nk[j];
    }
    // Means.
    m.meanPrecision.resize(k);
    m.means.resize(k * d);
    for (std::size_t j = 0; j < k; ++j) {
        m.meanPrecision[j] = pr.meanPrecision + e.nk[j];
        for (std::size_t a = 0; a < d; ++a)
            m.means[j * d + a] = (pr.meanPrecision * pr.mean[a] + e.nk[j] * e.means[j * d + a]) / m.meanPrecision[j];
    }
    // The Wishart parameters, normalised by the degrees of freedom.
    std::vector<double> diff(k * d);
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t a = 0; a < d; ++a) diff[j * d + a] = e.means[j * d + a] - pr.mean[a];
    switch (o.covariance) {
    case CovarianceType::Full:
        m.dof.resize(k);
        m.covariances.resize(k * d * d);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            const double f = e.nk[j] * pr.meanPrecision / m.meanPrecision[j];
            for (std::size_t a = 0; a < d; ++a)
                for (std::size_t b = 0; b < d; ++b)
                    m.covariances[j * d * d + a * d + b] = (pr.covariance[a * d + b] +
                                                            e.nk[j] * e.covariances[j * d * d + a * d + b] +
                                                            f * diff[j * d + a] * diff[j * d + b]) /
                                                           m.dof[j];
        }
        break;
    case CovarianceType::Tied: {
        const double total = std::accumulate(e.nk.begin(), e.nk.end(), 0.0);
        m.dof = {pr.dof + total / double(k)};
        m.covariances.resize(d * d);
        for (std::size_t a = 0; a < d; ++a)
            for (std::size_t b = 0; b < d; ++b) {
                double outer = 0;
                for (std::size_t j = 0; j < k; ++j)
                    outer += e.nk[j] / m.meanPrecision[j] * diff[j * d + a] * diff[j * d + b];
                m.covariances[a * d + b] = (pr.covariance[a * d + b] + e.covariances[a * d + b] * total / double(k) +
                                            pr.meanPrecision / double(k) * outer) /
                                           m.dof[0];
            }
        break;
    }
    case CovarianceType::Diag:
        m.dof.resize(k);
        m.covariances.resize(k * d);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            for (std::size_t a = 0; a < d; ++a)
                m.covariances[j * d + a] =
                    (pr.covariance[a] + e.nk[j] * (e.covariances[j * d + a] +
                                                   pr.meanPrecision / m.meanPrecision[j] * diff[j * d + a] * diff[j * d + a])) /
                    m.dof[j];
        }
        break;
    case CovarianceType::Spherical:
        m.dof.resize(k);
        m.covariances.resize(k);
        for (std::size_t j = 0; j < k; ++j) {
            m.dof[j] = pr.dof + e.nk[j];
            double sq = 0;
            for (std::size_t a = 0; a < d; ++a) sq += diff[j * d + a] * diff[j * d + a];
            m.covariances[j] =
                (pr.covariance[0] + e.nk[j] * (e.covariances[j] + pr.meanPrecision / m.meanPrecision[j] * (sq / double(d)))) /
                m.dof[j];
        }
        break;
    }
    m.precision = precisionCholesky(m.covariances, o.covariance, k, d);
    return m;
}

std::vector<double> bayesianLogWeights(const BayesianModel &m, bool dirichletProcess)
{
    const std::size_t k = m.concentrationA.size();
    std::vector<double> out(k);
    if (dirichletProcess) {
        double run = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const double sum = digamma(m.concentrationA[j] + m.concentrationB[j]);
            out[j] = digamma(m.concentrationA[j]) - sum + run;
            run += digamma(m.concentrationB[j]) - sum;
        }
    } else {
        const double total = digamma(std::accumulate(m.concentrationA.begin(), m.concentrationA.end(), 0.0));
        for (std::size_t j = 0; j < k; ++j) out[j] = digamma(m.concentrationA[j]) - total;
    }
    return out;
}

double dofOf(const BayesianModel &m, std::size_t j) { return m.dof.size() == 1 ? m.dof[0] : m.dof[j]; }

void weightedLogBayesian(const Points &x, const BayesianModel &m, const BayesianOptions &o, std::vector<double> &out)
{
    const std::size_t k = std::size_t(o.nComponents), d = x.cols;
    const std::vector<double> logW = bayesianLogWeights(m, o.dirichletProcess);
    std::vector<double> shift(k);
    for (std::size_t j = 0; j < k; ++j) {
        const double dof = dofOf(m, j);
        double logLambda = double(d) * std::log(2.0);
        for (std::size_t a = 0; a < d; ++a) logLambda += digamma(0.5 * (dof - double(a)));
        shift[j] = -0.5 * double(d) * std::log(dof) + 0.5 * (logLambda - double(d) / m.meanPrecision[j]) + logW[j];
    }
    logGaussian(x, m.means, m.precision, o.covariance, k, out, shift.data());
}

// resp holds exp(logResp), already computed for the M-step.
double bayesianLowerBound(const BayesianModel &m, const std::vector<double> &logResp, const std::vector<double> &resp,
                          const BayesianOptions &o, std::size_t d)
{
    const std::size_t k = std::size_t(o.nComponents);
    const std::vector<double> logDet = logDetCholesky(m.precision, o.covariance, k, d);
    auto logWishartNorm = [&](double dof, double logDetChol) {
        double s = dof * logDetChol + dof * double(d) * 0.5 * std::log(2.0);
        for (std::size_t a = 0; a < d; ++a) s += std::lgamma(0.5 * (dof - double(a)));
        return -s;
    };
    double logWishart = 0;
    if (o.covariance == CovarianceType::Tied) {
        logWishart = double(k) * logWishartNorm(m.dof[0], logDet[0] - 0.5 * double(d) * std::log(m.dof[0]));
    } else {
        for (std::size_t j = 0; j < k; ++j)
            logWishart += logWishartNorm(m.dof[j], logDet[j] - 0.5 * double(d) * std::log(m.dof[j]));
    }
    double logNormWeight = 0;
    if (o.dirichletProcess) {
        for (std::size_t j = 0; j < k; ++j) {
            const double a = m.concentrationA[j], b = m.concentrationB[j];
            logNormWeight -= std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b);
        }
    } else {
        logNormWeight = std::lgamma(std::accumulate(m.concentrationA.begin(), m.concentrationA.end(), 0.0));
        for (double a : m.concentrationA) logNormWeight -= std::lgamma(a);
    }
    double entropy = 0;
    for (std::size_t i = 0; i < logResp.size(); ++i) entropy += resp[i] * logResp[i];
    double logMeanPrecision = 0;
    for (double mp : m.meanPrecision) logMeanPrecision += std::log(mp);
    return -entropy - logWishart - logNormWeight - 0.5 * double(d) * logMeanPrecision;
}

std::vector<double> bayesianWeights(const BayesianModel &m, bool dirichletProcess)
{
    const std::size_t k = m.concentrationA.size();
    std::vector<double> w(k);
    if (dirichletProcess) {
        double prod = 1;
        for (std::size_t j = 0; j < k; ++j) {
            const double sum = m.concentrationA[j] + m.concentrationB[j];
            w[j] = m.concentrationA[j] / sum * prod;
            prod *= m.concentrationB[j] / sum;
        }
    } else {
        w = m.concentrationA;
    }
    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    for (double &v : w) v /= total;
    return w;
}

// The EM loop shared by both mixtures: Model holds the parameters, init makes them
// from responsibilities, weighted gives the weighted log probabilities, bound the lower
// bound of an iteration.
template <class Model, class Init, class Weighted, class Bound>
std::pair<MixtureFit, Model> fitMixture(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop, Init init,
                      Weighted weighted, Bound bound)
{
    const std::size_t k = std::size_t(o.nComponents);
    double best = -kInf;
    bool have = false, converged = false;
    Model bestModel;
    int bestIter = 0;
    std::vector<double> logResp, resp;
    for (int run = 0; run < o.nInit; ++run) {
        Model model = init(initialResponsibilities(x, o, random, stop), true);
        double lower = -kInf;
        int iter = 0;
        for (int it = 1; it <= o.maxIter; ++it) {
            stop.check();
            iter = it;
            const double previous = lower;
            weighted(model, logResp);
            const double logProbNorm = normalize(logResp, k);
            expInto(logResp, resp);
            model = init(resp, false);
            lower = bound(model, logResp, resp, logProbNorm);
            if (std::abs(lower - previous) < o.tol) {
                converged = true;
                break;
            }
        }
        if (!have || lower > best) {
            best = lower;
            bestModel = model;
            bestIter = iter;
            have = true;
        }
    }
    MixtureFit fit;
    fit.lowerBound = best;
    fit.nIter = bestIter;
    fit.converged = converged;
    weighted(bestModel, logResp);
    fit.labels = argmaxRows(logResp, k);
    return {std::move(fit), std::move(bestModel)};
}

} // namespace

double digamma(double x)
{
    double result = 0;
    while (x < 10) {
        result -= 1 / x;
        x += 1;
    }
    const double f = 1 / (x * x);
    const double series =
        f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 - f * (1.0 / 240 - f * (1.0 / 132 - f * (691.0 / 32760 - f / 12))))));
    return result + std::log(x) - 0.5 / x - series;
}

MixtureFit gaussianMixture(const Points &x, const MixtureOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkMixture(x, o, "GaussianMixture");
    auto [fit, kept] = fitMixture<GaussianModel>(
        x, o, random, stop, [&](const std::vector<double> &resp, bool first) { return gaussianParameters(x, resp, o, first); },
        [&](const GaussianModel &m, std::vector<double> &out) { weightedLogGaussian(x, m, o, out); },
        [](const GaussianModel &, const std::vector<double> &, const std::vector<double> &, double logProbNorm) {
            return logProbNorm;
        });
    fit.weights = kept.weights;
    fit.means = kept.means;
    fit.covariances = kept.covariances;
    return std::move(fit);
}

MixtureFit bayesianGaussianMixture(const Points &x, const BayesianOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkMixture(x, o, "BayesianGaussianMixture");
    const BayesianPriors priors = bayesianPriors(x, o);
    auto [fit, kept] = fitMixture<BayesianModel>(
        x, o, random, stop,
        [&](const std::vector<double> &resp, bool) { return bayesianParameters(x, resp, o, priors); },
        [&](const BayesianModel &m, std::vector<double> &out) { weightedLogBayesian(x, m, o, out); },
        [&](const BayesianModel &m, const std::vector<double> &logResp, const std::vector<double> &resp, double) {
            return bayesianLowerBound(m, logResp, resp, o, x.cols);
        });
    fit.weights = bayesianWeights(kept, o.dirichletProcess);
    fit.means = kept.means;
    fit.covariances = kept.covariances;
    return std::move(fit);
}

} // namespace velmora::clustering
