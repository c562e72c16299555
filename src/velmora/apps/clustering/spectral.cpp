#include "velmora/apps/clustering/spectral.h"

#include "core/errors.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <Eigen/Dense>

#include <cmath>
#include <limits>

namespace velmora::clustering {

namespace {

// The nClusters eigenvectors of least Laplacian eigenvalue, scaled by the degrees and
// sign-flipped: rows x k, row-major.
std::vector<double> embed(const Points &x, std::size_t k, double gamma, StopFlag stop)
{
    const std::size_t n = x.rows(), d = x.cols;
    const Eigen::Index size = Eigen::Index(n);
    Eigen::MatrixXd m(size, size);
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j)
            for (std::size_t i = 0; i < n; ++i)
                m(Eigen::Index(i), Eigen::Index(j)) = i == j ? 0.0 : std::exp(-gamma * sqdist(x.row(i), x.row(j), d));
    });
    stop.check();
    Eigen::VectorXd dd = m.colwise().sum().transpose();
    for (Eigen::Index i = 0; i < dd.size(); ++i) dd(i) = dd(i) > 0 ? std::sqrt(dd(i)) : 1.0;
    // D^-1/2 W D^-1/2: its largest eigenvalues are the Laplacian's least.
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) m.col(Eigen::Index(j)) = m.col(Eigen::Index(j)).cwiseQuotient(dd) / dd(Eigen::Index(j));
    });
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m);
    if (solver.info() != Eigen::Success) throw ValueError(engineText("The spectral embedding did not converge."));
    stop.check();
    const Eigen::MatrixXd &v = solver.eigenvectors();
    std::vector<double> out(n * k);
    for (std::size_t c = 0; c < k; ++c) {
        const Eigen::Index col = Eigen::Index(n - 1 - c);
        Eigen::VectorXd e = v.col(col).cwiseQuotient(dd);
        Eigen::Index top = 0;
        for (Eigen::Index i = 1; i < e.size(); ++i)
            if (std::abs(e(i)) > std::abs(e(top))) top = i;
        if (e(top) < 0) e = -e;
        for (std::size_t i = 0; i < n; ++i) out[i * k + c] = e(Eigen::Index(i));
    }
    return out;
}

} // namespace

std::vector<std::int32_t> discretize(std::vector<double> vectors, std::size_t k, LegacyRandom &random, int maxSvdRestarts,
                                     int maxIter)
{
    const std::size_t n = vectors.size() / k;
    using Mat = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    Eigen::Map<Mat> v(vectors.data(), Eigen::Index(n), Eigen::Index(k));
    const double normOnes = std::sqrt(double(n));
    for (Eigen::Index c = 0; c < v.cols(); ++c) {
        v.col(c) = v.col(c) / v.col(c).norm() * normOnes;
        if (v(0, c) != 0) v.col(c) *= -(v(0, c) > 0 ? 1.0 : -1.0);
    }
    for (Eigen::Index r = 0; r < v.rows(); ++r) v.row(r) /= v.row(r).norm();
    std::vector<std::int32_t> labels(n);
    for (int restart = 0; restart < maxSvdRestarts; ++restart) {
        Eigen::MatrixXd rotation = Eigen::MatrixXd::Zero(Eigen::Index(k), Eigen::Index(k));
        rotation.col(0) = v.row(Eigen::Index(random.random_interval(n - 1))).transpose();
        Eigen::VectorXd c = Eigen::VectorXd::Zero(Eigen::Index(n));
        for (Eigen::Index j = 1; j < Eigen::Index(k); ++j) {
            c += (v * rotation.col(j - 1)).cwiseAbs();
            Eigen::Index least = 0;
            c.minCoeff(&least);
            rotation.col(j) = v.row(least).transpose();
        }
        double last = 0;
        for (int iter = 1;; ++iter) {
            const Eigen::MatrixXd t = v * rotation;
            Eigen::MatrixXd svdInput = Eigen::MatrixXd::Zero(Eigen::Index(k), Eigen::Index(k));
            for (Eigen::Index r = 0; r < t.rows(); ++r) {
                Eigen::Index best = 0;
                t.row(r).maxCoeff(&best);
                labels[std::size_t(r)] = std::int32_t(best);
                svdInput.row(best) += v.row(r);
            }
            Eigen::JacobiSVD<Eigen::MatrixXd> svd(svdInput, Eigen::ComputeFullU | Eigen::ComputeFullV);
            const double ncut = 2.0 * (double(n) - svd.singularValues().sum());
            if (std::abs(ncut - last) < std::numeric_limits<double>::epsilon() || iter > maxIter) return labels;
            last = ncut;
            rotation = svd.matrixV() * svd.matrixU().transpose();
        }
    }
    return labels;
}

SpectralFit spectralClustering(const Points &points, const SpectralOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkPoints(points, 2, "SpectralClustering");
    const std::size_t n = points.rows();
    if (o.nClusters < 1) throw ValueError(engineText("n_clusters must be a whole number of at least 1; got %1.").arg(o.nClusters));
    if (n < std::size_t(o.nClusters))
        throw ValueError(engineText("There are %1 rows to cluster, fewer than the %2 clusters asked for.").arg(n).arg(o.nClusters));
    if (n > kSpectralMaxRows)
        throw ValueError(engineText("Spectral clustering compares every row with every other: at most %1 rows, not %2.")
                             .arg(kSpectralMaxRows)
                             .arg(n));
    if (!(o.gamma > 0)) throw ValueError(engineText("gamma must be a number above 0."));
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
    const std::size_t k = std::size_t(o.nClusters);
    SpectralFit fit;
    fit.embedding = embed(points, k, o.gamma, stop);
    // The eigen solver's start vector comes first from the random numbers.
    for (std::size_t i = 0; i < n; ++i) random.uniform(-1, 1);
    if (o.assign == AssignLabels::KMeans) {
        KMeansOptions km;
        km.nClusters = o.nClusters;
        km.nInit = o.nInit;
        fit.labels = kmeans(Points(fit.embedding, k), km, random, stop).labels;
    } else {
        fit.labels = discretize(fit.embedding, k, random);
    }
    return fit;
}

} // namespace velmora::clustering
