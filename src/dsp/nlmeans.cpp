/*
 * Denoises a channel-major trace block by block, replacing short clips by similarity-weighted
 * averages of the clips in the same block. nlmeans checks the options, starts from a copy of the
 * input and cuts the time axis into blocks, which denoiseBlock handles one after another. Inside a
 * block the data pass from a clip matrix to scaled features, then to weights and averaged clips,
 * and finally through an overlap-add into the output. Only the averaging step runs in parallel,
 * and each of its chunks writes its own rows.
 */
#include "dsp/nlmeans.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <Eigen/Dense>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace velmora::dsp {

namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Counts for one block, which nlmeans sums, except dims, of which it keeps the maximum. clips is
// set before the early returns, so a block copied through still reports its clips, with dims left
// at 0.
struct BlockResult {
    std::size_t clips = 0;
    std::size_t rare = 0;
    std::size_t dims = 0;
};

// Denoises samples [b0, b1) of every channel from x into y.
BlockResult denoiseBlock(std::span<const double> x, std::size_t n, std::size_t channels, std::size_t b0,
                         std::size_t b1, const NlmOptions &o, std::vector<double> &y)
{
    BlockResult res;
    const std::size_t nb = b1 - b0;
    const std::size_t L = o.clip_size;
    const std::size_t D = channels * L;
    auto copyThrough = [&] {
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t t = b0; t < b1; ++t)
                y[c * n + t] = x[c * n + t];
    };
    // Clip starts every half clip, the last one flush with the block's end.
    const std::size_t hop = std::max<std::size_t>(1, L / 2);
    // With L = 30 and nb = 100 the loop gives 0, 15, 30, 45, 60; the clip at 60 ends at 90, so a
    // last start of 70 is added. This needs nb >= L, or nb - L would wrap around; the block edges
    // chosen in nlmeans guarantee it.
    std::vector<std::size_t> starts;
    for (std::size_t s = 0; s + L <= nb; s += hop)
        starts.push_back(s);
    if (starts.empty() || starts.back() + L < nb)
        starts.push_back(nb - L);
    const std::size_t M = starts.size();
    res.clips = M;
    // A single clip has nothing to be averaged with.
    if (M < 2) {
        copyThrough();
        return res;
    }
    Matrix clips(static_cast<long>(M), static_cast<long>(D));
    for (std::size_t i = 0; i < M; ++i)
        for (std::size_t c = 0; c < channels; ++c)
            for (std::size_t t = 0; t < L; ++t)
                clips(long(i), long(c * L + t)) = x[c * n + b0 + starts[i] + t];
    const Eigen::RowVectorXd mean = clips.colwise().mean();
    Matrix centred = clips.rowwise() - mean;

    // Noise statistics from differences of clips that do not overlap: where the
    // signal holds its level the differences hold (twice) the noise alone. Rows far
    // above the median size (a level change or an event between the two clips) are
    // left out.
    const std::size_t gap = (L + hop - 1) / hop;
    // gap is L / hop rounded up, the number of clip steps that span a full clip: 2 for L = 30 with
    // hop 15, 3 for L = 5 with hop 2.
    Matrix diffs;
    if (M > gap) {
        // The difference of two independent noises has twice the variance of one, so dividing by
        // sqrt(2) brings the rows back to the noise level of a single clip.
        Matrix all(static_cast<long>(M - gap), static_cast<long>(D));
        for (std::size_t i = 0; i + gap < M; ++i)
            all.row(long(i)) = (clips.row(long(i + gap)) - clips.row(long(i))) / std::sqrt(2.0);
        const Eigen::VectorXd norms = all.rowwise().squaredNorm();
        std::vector<double> sorted(norms.data(), norms.data() + norms.size());
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double limit = 3.0 * sorted[sorted.size() / 2];
        std::vector<long> rowsKept;
        for (long i = 0; i < norms.size(); ++i)
            if (norms(i) <= limit)
                rowsKept.push_back(i);
        diffs.resize(long(rowsKept.size()), long(D));
        for (std::size_t i = 0; i < rowsKept.size(); ++i)
            diffs.row(long(i)) = all.row(rowsKept[i]);
    }
    // Too few differences remain to estimate noise from, so the mean-free clips stand in and the
    // scale then includes the signal's own variation.
    if (diffs.rows() < 2)
        diffs = centred;
    const double rows = double(diffs.rows());

    Matrix features;
    if (o.whitening) {
        const Eigen::MatrixXd cov = (diffs.transpose() * diffs) / rows;
        // A NaN or infinite sample among the clips the noise is taken from leaves no
        // noise estimate: the block comes back unchanged, as without whitening. The
        // eigen solver would only reach the same end after its full iteration count
        // (half a minute for clips of 1000 samples).
        if (!cov.allFinite()) {
            copyThrough();
            return res;
        }
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(cov);
        const Eigen::VectorXd vals = eig.eigenvalues();   // ascending
        const double top = vals.size() ? vals(vals.size() - 1) : 0.0;
        // Written as a negated comparison so that a NaN eigenvalue is caught together with zero
        // variance.
        if (!(top > 0.0)) {
            copyThrough();
            return res;
        }
        double total = 0.0;
        for (long i = 0; i < vals.size(); ++i)
            total += std::max(0.0, vals(i));
        std::vector<long> keep;
        double acc = 0.0;
        // Eigenvalues are ascending, so walking backwards takes the strongest first. With values
        // 1, 3, 6 and whitening_pctvar = 80 the target is 8: 6 is not enough, 6 + 3 = 9 is, and
        // two components stay. The 1e-12 cut-off keeps the later division by the square root away
        // from directions with practically no variance; the top component always passes it.
        for (long i = vals.size() - 1; i >= 0; --i) {
            if (vals(i) <= 1e-12 * top)
                break;
            keep.push_back(i);
            acc += vals(i);
            if (acc >= o.whitening_pctvar / 100.0 * total)
                break;
        }
        // Dividing each eigenvector by the square root of its eigenvalue gives the noise unit
        // variance along every kept feature.
        Eigen::MatrixXd proj(static_cast<long>(D), static_cast<long>(keep.size()));
        for (std::size_t k = 0; k < keep.size(); ++k)
            proj.col(long(k)) = eig.eigenvectors().col(keep[k]) / std::sqrt(vals(keep[k]));
        features = centred * proj;
    } else {
        // Mean square per matrix entry; one common scale replaces the projection, so the feature
        // count is then D.
        const double ms = diffs.squaredNorm() / (rows * double(D));
        if (!(ms > 0.0)) {
            copyThrough();
            return res;
        }
        features = centred / std::sqrt(ms);
    }
    const std::size_t K = std::size_t(features.cols());
    res.dims = K;
    const double s = (o.sigma ? *o.sigma : 1.0) * o.sigma_scale_factor;
    // Dividing by K makes the exponent depend on the mean squared difference per feature. With K =
    // 4 and s = 1, clips that differ by 1 in every feature have d2 = 4 and weight exp(-4 / 8),
    // about 0.61.
    const double inv = 1.0 / (2.0 * double(K) * s * s);
    // Squared norms are kept because |a - b|^2 = |a|^2 + |b|^2 - 2 a.b, which turns the distances
    // into one matrix product.
    const Eigen::VectorXd sq = features.rowwise().squaredNorm();

    // Evenly spread references.
    const std::size_t R = std::min(M, std::max<std::size_t>(1, o.reference_clips));
    // M = 10 and R = 4 give references 0, 2, 5, 7. Since R <= M the indices are distinct.
    std::vector<std::size_t> refs(R);
    std::vector<char> isRef(M, 0);
    for (std::size_t q = 0; q < R; ++q) {
        refs[q] = q * M / R;
        isRef[refs[q]] = 1;
    }
    Matrix refFeatures(static_cast<long>(R), static_cast<long>(K)), refClips(static_cast<long>(R), static_cast<long>(D));
    Eigen::VectorXd refSq(static_cast<long>(R));
    for (std::size_t q = 0; q < R; ++q) {
        refFeatures.row(long(q)) = features.row(long(refs[q]));
        refClips.row(long(q)) = clips.row(long(refs[q]));
        refSq(long(q)) = sq(long(refs[q]));
    }

    Matrix denoised(static_cast<long>(M), static_cast<long>(D));
    // The one counter that concurrent chunks share, hence atomic.
    std::atomic<std::size_t> rare{0};
    parallelFor(M, 256, [&](std::size_t a, std::size_t b) {
        const long rows = long(b - a);
        const Matrix g = features.middleRows(long(a), rows) * refFeatures.transpose();
        Matrix w(rows, long(R));
        for (long r = 0; r < rows; ++r) {
            const std::size_t i = a + std::size_t(r);
            for (long q = 0; q < long(R); ++q) {
                // Rounding can push the distance of near-identical clips slightly below zero; the
                // clamp keeps the weight at or below 1.
                const double d2 = std::max(0.0, sq(long(i)) + refSq(q) - 2.0 * g(r, q));
                w(r, q) = std::exp(-d2 * inv);
            }
        }
        Matrix num = w * refClips;
        for (long r = 0; r < rows; ++r) {
            const std::size_t i = a + std::size_t(r);
            double denom = w.row(r).sum();
            Eigen::RowVectorXd acc = num.row(r);
            // A reference clip already met itself among the references with weight about 1, so
            // adding it again would count it twice.
            if (!isRef[i]) {
                // The clip itself always counts, with weight 1.
                denom += 1.0;
                acc += clips.row(long(i));
            }
            // When R equals M the first pass has already compared the clip with the whole block,
            // so a second one could not change the result.
            if (denom < o.denom_threshold && R < M) {
                // A rare clip: compare with every clip of the block.
                ++rare;
                const Eigen::VectorXd gi = features * features.row(long(i)).transpose();
                Eigen::VectorXd wi(static_cast<long>(M));
                for (long j = 0; j < long(M); ++j)
                    wi(j) = std::exp(-std::max(0.0, sq(long(i)) + sq(j) - 2.0 * gi(j)) * inv);
                // Both sums are replaced, not extended, because the full comparison covers the
                // references and the clip itself again.
                denom = wi.sum();
                acc = wi.transpose() * clips;
            }
            denoised.row(long(i)) = acc / denom;
        }
    });
    res.rare = rare.load();

    // Overlap-add with a raised-sine taper, normalised by the taper sum per sample.
    std::vector<double> taper(L);
    // The half-sample offset keeps the taper above zero at both clip ends. Together with the clips
    // covering every sample of the block, this keeps den from being zero in the final division.
    for (std::size_t t = 0; t < L; ++t) {
        const double v = std::sin(std::numbers::pi * (double(t) + 0.5) / double(L));
        taper[t] = v * v;
    }
    // num holds channels rows of nb samples; one den row serves them all, as the taper is the same
    // for every channel.
    std::vector<double> num(channels * nb, 0.0), den(nb, 0.0);
    for (std::size_t i = 0; i < M; ++i) {
        for (std::size_t t = 0; t < L; ++t) {
            const std::size_t pos = starts[i] + t;
            den[pos] += taper[t];
            for (std::size_t c = 0; c < channels; ++c)
                num[c * nb + pos] += taper[t] * denoised(long(i), long(c * L + t));
        }
    }
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t t = 0; t < nb; ++t)
            y[c * n + b0 + t] = num[c * nb + t] / den[t];
    return res;
}

} // namespace

std::vector<double> nlmeans(std::span<const double> x, std::size_t channels, const NlmOptions &o, NlmInfo *info)
{
    if (channels < 1)
        throw ValueError("the recording must have at least one channel");
    if (x.size() % channels != 0)
        throw ValueError("the sample count is not a multiple of the channel count");
    if (o.clip_size < 1)
        throw ValueError("clip_size must be at least 1");
    // Bounds D, the side of the covariance matrix: 4096 squared doubles take 128 MiB.
    if (o.clip_size * channels > 4096)
        throw ValueError("clip_size times the channel count must not exceed 4096");
    if (o.block_size < 1)
        throw ValueError("block size must be at least one sample");
    // The checks from here on are phrased so that NaN fails them too.
    if (o.sigma && !(*o.sigma > 0.0 && std::isfinite(*o.sigma)))
        throw ValueError("sigma must be a positive number");
    if (!(o.sigma_scale_factor > 0.0 && std::isfinite(o.sigma_scale_factor)))
        throw ValueError("sigma_scale_factor must be a positive number");
    if (!(o.whitening_pctvar > 0.0 && o.whitening_pctvar <= 100.0))
        throw ValueError("whitening_pctvar must lie in (0, 100]");
    if (!(o.denom_threshold >= 0.0))
        throw ValueError("denom_threshold must be nonnegative");
    const std::size_t n = x.size() / channels;
    // Starting from a copy means a trace shorter than one clip is returned as it came.
    std::vector<double> y(x.begin(), x.end());
    NlmInfo local;
    if (n >= o.clip_size) {
        const std::size_t B = std::max(o.block_size, o.clip_size);
        // Blocks of B samples; a remainder shorter than a clip joins the last block.
        std::vector<std::size_t> edges{0};
        // An edge is added only if at least clip_size samples remain after it, which denoiseBlock
        // relies on. With B = 300 and clip_size = 30, n = 920 gives blocks of 300, 300 and 320,
        // while n = 1000 gives 300, 300, 300 and 100.
        while (n - edges.back() >= B + o.clip_size)
            edges.push_back(edges.back() + B);
        edges.push_back(n);
        if (edges.size() >= 3 && edges[edges.size() - 1] - edges[edges.size() - 2] < o.clip_size)
            edges.erase(edges.end() - 2);
        for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
            const BlockResult r = denoiseBlock(x, n, channels, edges[b], edges[b + 1], o, y);
            ++local.blocks;
            local.clips += r.clips;
            local.rare_clips += r.rare;
            local.feature_dims = std::max(local.feature_dims, r.dims);
        }
    }
    if (info)
        *info = local;
    return y;
}

} // namespace velmora::dsp
