#include "velmora/apps/clustering/spectral.h"

#include "core/errors.h"
#include "velmora/apps/clustering/kmeans.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <Eigen/Dense>

#include <QLocale>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace velmora::clustering {

namespace {

// M times a block of vectors, rows of M shared out among the worker threads.
Eigen::MatrixXd times(const Eigen::MatrixXd &m, const Eigen::MatrixXd &v)
{
    Eigen::MatrixXd out(m.rows(), v.cols());
    forChunks(std::size_t(m.rows()), 256, [&](std::size_t, std::size_t begin, std::size_t end) {
        const Eigen::Index b = Eigen::Index(begin), len = Eigen::Index(end - begin);
        // M is symmetric: its columns are its rows, and columns are what Eigen keeps together.
        out.middleRows(b, len).noalias() = m.middleCols(b, len).transpose() * v;
    });
    return out;
}

// The k eigenvectors of largest eigenvalue of the symmetric m, largest first (columns).
// Small matrices are decomposed whole; larger ones in a growing block Krylov basis,
// orthogonalised in full against all of it, until the Ritz vectors' residuals fall
// below 1e-10 (the eigenvalues lie in [-1, 1]).
Eigen::MatrixXd topEigenvectors(const Eigen::MatrixXd &m, Eigen::Index k, const Eigen::VectorXd &start, StopFlag stop)
{
    const Eigen::Index n = m.rows();
    if (n <= 800) {
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m);
        if (solver.info() != Eigen::Success) throw ValueError(engineText("The spectral embedding did not converge."));
        return solver.eigenvectors().rightCols(k).rowwise().reverse();
    }
    const Eigen::Index block = std::max<Eigen::Index>(k, 2), limit = std::min<Eigen::Index>(n, 40 * block + 200);
    Eigen::MatrixXd q(n, limit), mq(n, limit), h = Eigen::MatrixXd::Zero(limit, limit);
    // The first block: the start vector and fixed pseudo-random ones.
    LegacyRandom fill(1);
    Eigen::MatrixXd v(n, block);
    v.col(0) = start;
    for (Eigen::Index c = 1; c < block; ++c)
        for (Eigen::Index i = 0; i < n; ++i) v(i, c) = fill.uniform(-1, 1);
    Eigen::Index cols = 0;
    Eigen::MatrixXd ritz;
    for (;;) {
        stop.check();
        // Orthonormal to the basis so far (twice, for rounding), columns that vanish
        // replaced by fresh ones.
        for (int pass = 0; pass < 2; ++pass)
            if (cols) v -= q.leftCols(cols) * (q.leftCols(cols).transpose() * v);
        Eigen::HouseholderQR<Eigen::MatrixXd> qr(v);
        Eigen::MatrixXd basis = qr.householderQ() * Eigen::MatrixXd::Identity(n, block);
        const Eigen::MatrixXd r = qr.matrixQR().topRows(block).triangularView<Eigen::Upper>();
        for (Eigen::Index c = 0; c < block; ++c)
            if (std::abs(r(c, c)) < 1e-10) {
                Eigen::VectorXd fresh(n);
                for (Eigen::Index i = 0; i < n; ++i) fresh(i) = fill.uniform(-1, 1);
                for (int pass = 0; pass < 2; ++pass) {
                    if (cols) fresh -= q.leftCols(cols) * (q.leftCols(cols).transpose() * fresh);
                    fresh -= basis.leftCols(c) * (basis.leftCols(c).transpose() * fresh);
                }
                basis.col(c) = fresh.normalized();
            }
        q.middleCols(cols, block) = basis;
        mq.middleCols(cols, block) = times(m, basis);
        const Eigen::MatrixXd hc = q.leftCols(cols + block).transpose() * mq.middleCols(cols, block);
        h.block(0, cols, cols + block, block) = hc;
        h.block(cols, 0, block, cols + block) = hc.transpose();
        cols += block;
        // Rayleigh-Ritz on the basis so far.
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> small(h.topLeftCorner(cols, cols));
        const Eigen::MatrixXd s = small.eigenvectors().rightCols(k).rowwise().reverse();
        const Eigen::VectorXd theta = small.eigenvalues().tail(k).reverse();
        ritz = q.leftCols(cols) * s;
        const Eigen::MatrixXd residual = mq.leftCols(cols) * s - ritz * theta.asDiagonal();
        if (residual.colwise().norm().maxCoeff() < 1e-10 || cols + block > limit) break;
        // The basis may grow to its limit (60 to 95 %); it mostly stops well before.
        stop.report(60 + int(35 * cols / limit));
        v = mq.middleCols(cols - block, block);
    }
    return ritz;
}

// The nClusters eigenvectors of least Laplacian eigenvalue, scaled by the degrees and
// sign-flipped: rows x k, row-major.
std::vector<double> embed(const Points &x, std::size_t k, double gamma, const Eigen::VectorXd &start, StopFlag stop)
{
    const std::size_t n = x.rows(), d = x.cols;
    const Eigen::Index size = Eigen::Index(n);
    Eigen::MatrixXd m(size, size);
    // A block of columns at a time: a raised stop flag leaves the rest unfilled. The
    // affinity is the first 60 % of the run's progress.
    std::atomic<std::size_t> filled{0};
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        if (stop.raised()) return;
        for (std::size_t j = begin; j < end; ++j)
            for (std::size_t i = 0; i < n; ++i)
                m(Eigen::Index(i), Eigen::Index(j)) = i == j ? 0.0 : std::exp(-gamma * sqdist(x.row(i), x.row(j), d));
        stop.report(int(60 * (filled += end - begin) / n));
    });
    stop.check();
    Eigen::VectorXd dd = m.colwise().sum().transpose();
    for (Eigen::Index i = 0; i < dd.size(); ++i) dd(i) = dd(i) > 0 ? std::sqrt(dd(i)) : 1.0;
    // D^-1/2 W D^-1/2: its largest eigenvalues are the Laplacian's least.
    forChunks(n, 64, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t j = begin; j < end; ++j) m.col(Eigen::Index(j)) = m.col(Eigen::Index(j)).cwiseQuotient(dd) / dd(Eigen::Index(j));
    });
    const Eigen::MatrixXd v = topEigenvectors(m, Eigen::Index(k), start, stop);
    std::vector<double> out(n * k);
    for (std::size_t c = 0; c < k; ++c) {
        Eigen::VectorXd e = v.col(Eigen::Index(c)).cwiseQuotient(dd);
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

std::size_t spectralMemory(std::size_t rows, int nClusters)
{
    const std::size_t block = std::max<std::size_t>(std::size_t(std::max(nClusters, 1)), 2);
    const std::size_t basis = std::min<std::size_t>(rows, 40 * block + 200);
    // The affinity, the basis and its image, and the embedding with its copies.
    return sizeof(double) * (rows * rows + 2 * rows * basis + 4 * rows * block);
}

std::size_t freeMemory()
{
    if (std::FILE *f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kib = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
        std::fclose(f);
        if (found) return std::size_t(kib) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? std::size_t(pages) * std::size_t(size) : 0;
}

SpectralFit spectralClustering(const Points &points, const SpectralOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkPoints(points, 2, "SpectralClustering");
    const std::size_t n = points.rows();
    if (o.nClusters < 1) throw ValueError(engineText("n_clusters must be a whole number of at least 1; got %1.").arg(o.nClusters));
    if (n < std::size_t(o.nClusters))
        throw ValueError(engineText("There are %1 rows to cluster, fewer than the %2 clusters asked for.").arg(n).arg(o.nClusters));
    // The affinity of every pair is held at once: the fit runs where that much memory is
    // free, and is refused, with the figure, where it is not.
    const std::size_t need = spectralMemory(n, o.nClusters), free = o.memoryLimit ? o.memoryLimit : freeMemory();
    const auto refuse = [&] {
        const QLocale c = QLocale::c();
        return ValueError(engineText("Spectral clustering compares every row with every other: %1 rows need %2 of "
                                     "memory, and %3 are free.")
                              .arg(n)
                              .arg(c.formattedDataSize(qint64(need), 1, QLocale::DataSizeSIFormat))
                              .arg(c.formattedDataSize(qint64(free), 1, QLocale::DataSizeSIFormat)));
    };
    if (need > free) throw refuse();
    if (!(o.gamma > 0)) throw ValueError(engineText("gamma must be a number above 0."));
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
    const std::size_t k = std::size_t(o.nClusters);
    SpectralFit fit;
    // The eigen solver's start vector comes first from the random numbers.
    Eigen::VectorXd start(Eigen::Index(n), 1);
    for (std::size_t i = 0; i < n; ++i) start(Eigen::Index(i)) = random.uniform(-1, 1);
    stop.report(0);
    try {
        fit.embedding = embed(points, k, o.gamma, start, stop);
    } catch (const std::bad_alloc &) {
        throw refuse();   // the memory was taken by others meanwhile
    }
    stop.report(95);
    if (o.assign == AssignLabels::KMeans) {
        KMeansOptions km;
        km.nClusters = o.nClusters;
        km.nInit = o.nInit;
        fit.labels = kmeans(Points(fit.embedding, k), km, random, stop).labels;
    } else {
        fit.labels = discretize(fit.embedding, k, random);
    }
    stop.report(100);
    return fit;
}

} // namespace velmora::clustering
