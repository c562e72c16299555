#include "velmora/apps/clustering/kmeans.h"

#include "core/errors.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>

namespace velmora::clustering {

namespace {

constexpr std::size_t kChunk = 2048;

void checkClusters(const Points &points, int k, int maxIter, const std::vector<double> &given, KMeansInit init,
                   const char *method)
{
    checkPoints(points, 1, method);
    if (k < 1) throw ValueError(engineText("n_clusters must be a whole number of at least 1; got %1.").arg(k));
    if (points.rows() < std::size_t(k))
        throw ValueError(engineText("There are %1 rows to cluster, fewer than the %2 clusters asked for.")
                             .arg(points.rows())
                             .arg(k));
    if (maxIter < 1) throw ValueError(engineText("max_iter must be a whole number of at least 1; got %1.").arg(maxIter));
    if (init == KMeansInit::Given && given.size() != std::size_t(k) * points.cols)
        throw ValueError(engineText("The initial centres must be %1 rows of %2 values.").arg(k).arg(points.cols));
}

// Two doubles side by side, and the masks of their comparisons (GCC's vector types:
// SSE2 registers on x86-64).
typedef double V2 __attribute__((vector_size(16)));
typedef long long M2 __attribute__((vector_size(16)));

// Column q of two consecutive rows of d columns.
inline V2 column2(const double *p, std::size_t d, std::size_t q) { return V2{p[q], p[d + q]}; }

// The nearest centre of rows [begin, end) of x (D columns, 0: d columns): labels, and
// with s the coordinate sums and with w the counts of every cluster added in row order.
// Returns the sum of the squared distances in row order when asked for (inertia).
// Rows go four or eight at a time through every centre, their distances side by side in
// vector registers; each distance is summed in column order as sqdist sums it, and
// the comparisons are those of a scan of the centres in order (the lowest index kept
// among equally near ones), so the labels are those of the plain loop.
template <std::size_t D>
double nearestRows(const double *x, std::size_t d, const double *centres, std::size_t k, std::size_t begin,
                   std::size_t end, std::int32_t *labels, double *s, double *w, bool inertia)
{
    if constexpr (D != 0) d = D;
    // Eight rows at a time for one column, four for two or three (their coordinates
    // then stay in registers across the centres), eight for more.
    constexpr std::size_t B = D == 2 || D == 3 ? 4 : 8;
    constexpr double inf = std::numeric_limits<double>::infinity();
    double total = 0;
    for (std::size_t i0 = begin; i0 < end; i0 += B) {
        const std::size_t m = std::min(B, end - i0);
        double best[B];
        long long label[B];
        const double *p = x + i0 * d;
        if (m == B) {
            constexpr std::size_t L = B / 2;
            V2 bestv[L], acc[L];
            M2 labv[L];
            for (std::size_t l = 0; l < L; ++l) bestv[l] = V2{inf, inf}, labv[l] = M2{0, 0};
            // The rows' columns side by side, read once for all centres.
            constexpr std::size_t C = D == 0 ? 1 : D;
            V2 col[C][L];
            if constexpr (D != 0)
                for (std::size_t q = 0; q < D; ++q)
                    for (std::size_t l = 0; l < L; ++l) col[q][l] = column2(p + 2 * l * d, d, q);
            auto column = [&](std::size_t q, std::size_t l) {
                if constexpr (D != 0) return col[q][l];
                else return column2(p + 2 * l * d, d, q);
            };
            for (std::size_t j = 0; j < k; ++j) {
                const double *c = centres + j * d;
                // 0 + t * t is t * t exactly (a square is never -0), so the sum
                // starts at the first column's square.
                for (std::size_t l = 0; l < L; ++l) {
                    const V2 t = column(0, l) - c[0];
                    acc[l] = t * t;
                }
                for (std::size_t q = 1; q < d; ++q)
                    for (std::size_t l = 0; l < L; ++l) {
                        const V2 t = column(q, l) - c[q];
                        acc[l] += t * t;
                    }
                const long long jj = (long long)j;
                for (std::size_t l = 0; l < L; ++l) {
                    const M2 nearer = acc[l] < bestv[l];
                    bestv[l] = nearer ? acc[l] : bestv[l];
                    labv[l] = nearer ? M2{jj, jj} : labv[l];
                }
            }
            std::memcpy(best, bestv, sizeof bestv);
            std::memcpy(label, labv, sizeof labv);
        } else {
            for (std::size_t r = 0; r < m; ++r) {
                best[r] = inf;
                label[r] = 0;
                for (std::size_t j = 0; j < k; ++j) {
                    const double e = sqdist(p + r * d, centres + j * d, d);
                    if (e < best[r]) best[r] = e, label[r] = (long long)j;
                }
            }
        }
        for (std::size_t r = 0; r < m; ++r) {
            labels[i0 + r] = std::int32_t(label[r]);
            if (inertia) total += best[r];
        }
        if (s)
            for (std::size_t r = 0; r < m; ++r) {
                const std::size_t l = std::size_t(label[r]);
                for (std::size_t q = 0; q < d; ++q) s[l * d + q] += p[r * d + q];
                w[l] += 1;
            }
    }
    return total;
}

#if defined(__x86_64__)
// Four doubles side by side (AVX2 registers), for processors that have them.
typedef double V4 __attribute__((vector_size(32)));
typedef long long M4 __attribute__((vector_size(32)));

// nearestRows<2> four rows at a time in AVX2 registers: the same operations in the same
// order on each row (no fused multiply-add), so the same labels, sums and inertia.
__attribute__((target("avx2"))) double nearestRows2Avx2(const double *x, const double *centres, std::size_t k,
                                                        std::size_t begin, std::size_t end, std::int32_t *labels,
                                                        double *s, double *w, bool inertia)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The first centres' coordinates and indices broadcast once for all rows, and the
    // counts of up to kHeld clusters kept as whole numbers (exact either way, and one
    // addition to memory per row instead of a load, an addition and a store).
    constexpr std::size_t kHeld = 16;
    const std::size_t held = std::min(k, kHeld);
    V4 hx[kHeld], hy[kHeld];
    M4 hj[kHeld];
    for (std::size_t j = 0; j < held; ++j) {
        hx[j] = V4{} + centres[2 * j];
        hy[j] = V4{} + centres[2 * j + 1];
        hj[j] = M4{} + (long long)j;
    }
    std::int64_t counts[kHeld] = {};
    const bool counted = k <= kHeld;
    double total = 0;
    std::size_t i0 = begin;
    for (; i0 + 4 <= end; i0 += 4) {
        const double *p = x + i0 * 2;
        V4 a, b;
        std::memcpy(&a, p, sizeof a);
        std::memcpy(&b, p + 4, sizeof b);
        const V4 cx = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const V4 cy = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        V4 best = V4{inf, inf, inf, inf};
        M4 lab = M4{0, 0, 0, 0};
        for (std::size_t j = 0; j < held; ++j) {
            const V4 tx = cx - hx[j];
            V4 acc = tx * tx;
            const V4 ty = cy - hy[j];
            acc += ty * ty;
            const M4 nearer = acc < best;
            best = nearer ? acc : best;
            lab = nearer ? hj[j] : lab;
        }
        for (std::size_t j = held; j < k; ++j) {
            const double *c = centres + j * 2;
            const V4 tx = cx - c[0];
            V4 acc = tx * tx;
            const V4 ty = cy - c[1];
            acc += ty * ty;
            const M4 nearer = acc < best;
            best = nearer ? acc : best;
            const long long jj = (long long)j;
            lab = nearer ? M4{jj, jj, jj, jj} : lab;
        }
        for (std::size_t r = 0; r < 4; ++r) {
            labels[i0 + r] = std::int32_t(lab[r]);
            if (inertia) total += best[r];
        }
        if (s)
            for (std::size_t r = 0; r < 4; ++r) {
                // Both coordinates in one addition of pairs: the same two sums.
                const std::size_t l = std::size_t(lab[r]);
                V2 sl, pr;
                std::memcpy(&sl, s + l * 2, sizeof sl);
                std::memcpy(&pr, p + r * 2, sizeof pr);
                sl += pr;
                std::memcpy(s + l * 2, &sl, sizeof sl);
                if (counted) ++counts[l];
                else w[l] += 1;
            }
    }
    if (s && counted)
        for (std::size_t j = 0; j < k; ++j) w[j] += double(counts[j]);
    if (i0 < end) total += nearestRows<2>(x, 2, centres, k, i0, end, labels, s, w, inertia);
    return total;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

double nearestRows(const double *x, std::size_t d, const double *centres, std::size_t k, std::size_t begin,
                   std::size_t end, std::int32_t *labels, double *s, double *w, bool inertia)
{
    switch (d) {
    case 1:
        return nearestRows<1>(x, d, centres, k, begin, end, labels, s, w, inertia);
    case 2:
#if defined(__x86_64__)
        if (haveAvx2()) return nearestRows2Avx2(x, centres, k, begin, end, labels, s, w, inertia);
#endif
        return nearestRows<2>(x, d, centres, k, begin, end, labels, s, w, inertia);
    case 3:
        return nearestRows<3>(x, d, centres, k, begin, end, labels, s, w, inertia);
    default:
        return nearestRows<0>(x, d, centres, k, begin, end, labels, s, w, inertia);
    }
}

// Below this many point-centre distances a pass runs on the calling thread: waking the
// workers costs more than the pass (and much more on a busy machine).
constexpr std::size_t kSerialWork = std::size_t(1) << 17;

// Labels of the nearest centres; with sums, also the coordinate sums and counts of
// every cluster. Returns the inertia (0 unless asked for). The per-chunk sums are
// added in chunk order, so the result does not depend on the threads.
double assign(const Points &x, const std::vector<double> &centres, std::vector<std::int32_t> &labels,
              std::vector<double> *sums, std::vector<double> *counts, bool inertia = true)
{
    const std::size_t n = x.rows(), d = x.cols, k = centres.size() / d;
    labels.resize(n);
    const std::size_t chunks = chunkCount(n, kChunk);
    thread_local std::vector<double> partialInertia, partialSums, partialCounts;
    partialInertia.assign(chunks, 0.0);
    partialSums.assign(sums ? chunks * k * d : 0, 0.0);
    partialCounts.assign(sums ? chunks * k : 0, 0.0);
    double *pi = partialInertia.data(), *ps = partialSums.data(), *pc = partialCounts.data();
    auto body = [&](std::size_t c, std::size_t begin, std::size_t end) {
        pi[c] = nearestRows(x.values.data(), d, centres.data(), k, begin, end, labels.data(),
                            sums ? ps + c * k * d : nullptr, sums ? pc + c * k : nullptr, inertia);
    };
    if (n * k < kSerialWork) {
        for (std::size_t c = 0; c < chunks; ++c) body(c, c * kChunk, std::min(n, (c + 1) * kChunk));
    } else {
        forChunks(n, kChunk, body);
    }
    if (sums) {
        sums->assign(k * d, 0.0);
        counts->assign(k, 0.0);
        for (std::size_t c = 0; c < chunks; ++c) {
            for (std::size_t m = 0; m < k * d; ++m) (*sums)[m] += ps[c * k * d + m];
            for (std::size_t j = 0; j < k; ++j) (*counts)[j] += pc[c * k + j];
        }
    }
    return inertia ? std::accumulate(pi, pi + chunks, 0.0) : 0.0;
}

// The labels of the nearest centres written as 64-bit values into out (one per row),
// and the inertia, as assign gives them: each chunk's labels go through a buffer of its
// own and are widened from there, so no array of 32-bit labels is made (at 10^5 rows
// its pages and clearing were a tenth of a fresh process's first fit).
double assignWide(const Points &x, const std::vector<double> &centres, std::int64_t *out)
{
    const std::size_t n = x.rows(), d = x.cols, k = centres.size() / d;
    const std::size_t chunks = chunkCount(n, kChunk);
    thread_local std::vector<double> partialInertia;
    partialInertia.assign(chunks, 0.0);
    double *pi = partialInertia.data();
    auto body = [&](std::size_t c, std::size_t begin, std::size_t end) {
        // Chunks start on multiples of kChunk (of eight), so the rows go through the
        // same blocks of four or eight as in assign.
        std::int32_t local[kChunk];
        pi[c] = nearestRows(x.values.data() + begin * d, d, centres.data(), k, 0, end - begin, local, nullptr,
                            nullptr, true);
        for (std::size_t i = begin; i < end; ++i) out[i] = local[i - begin];
    };
    if (n * k < kSerialWork) {
        for (std::size_t c = 0; c < chunks; ++c) body(c, c * kChunk, std::min(n, (c + 1) * kChunk));
    } else {
        forChunks(n, kChunk, body);
    }
    return std::accumulate(pi, pi + chunks, 0.0);
}

// A cluster that received no point takes the point farthest from its own centre,
// which leaves the cluster it was counted in.
void relocateEmpty(const Points &x, const std::vector<double> &centresOld, const std::vector<std::int32_t> &labels,
                   std::vector<double> &sums, std::vector<double> &counts)
{
    const std::size_t d = x.cols, k = counts.size();
    std::vector<std::size_t> empty;
    for (std::size_t j = 0; j < k; ++j)
        if (counts[j] == 0) empty.push_back(j);
    if (empty.empty()) return;
    const std::size_t n = x.rows();
    std::vector<double> dist(n);
    for (std::size_t i = 0; i < n; ++i) dist[i] = sqdist(x.row(i), centresOld.data() + std::size_t(labels[i]) * d, d);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    const std::size_t m = std::min(empty.size(), n);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(m), order.end(),
                      [&](std::size_t a, std::size_t b) { return dist[a] > dist[b] || (dist[a] == dist[b] && a < b); });
    for (std::size_t e = 0; e < m; ++e) {
        const std::size_t to = empty[e], p = order[e], from = std::size_t(labels[p]);
        for (std::size_t c = 0; c < d; ++c) {
            sums[from * d + c] -= x.row(p)[c];
            sums[to * d + c] = x.row(p)[c];
        }
        counts[to] = 1;
        counts[from] -= 1;
    }
}

// Whether two labellings are one partition (the second a renaming of the first).
bool sameClustering(const std::vector<std::int32_t> &a, const std::vector<std::int32_t> &b, int k)
{
    std::vector<std::int32_t> mapping(std::size_t(k), -1);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::int32_t &m = mapping[std::size_t(a[i])];
        if (m == -1) m = b[i];
        else if (m != b[i]) return false;
    }
    return true;
}

KMeansFit lloyd(const Points &x, std::vector<double> centres, int maxIter, double tol, StopFlag stop)
{
    const std::size_t d = x.cols, k = centres.size() / d;
    KMeansFit fit;
    std::vector<std::int32_t> labelsOld(x.rows(), -1);
    std::vector<double> sums, counts;
    bool strict = false;
    int i = 0;
    for (; i < maxIter; ++i) {
        stop.check();
        assign(x, centres, fit.labels, &sums, &counts, false);
        relocateEmpty(x, centres, fit.labels, sums, counts);
        double shift = 0;
        for (std::size_t j = 0; j < k; ++j) {
            double s = 0;
            const double alpha = counts[j] > 0 ? 1.0 / counts[j] : 1.0;
            for (std::size_t c = 0; c < d; ++c) {
                if (counts[j] > 0) sums[j * d + c] *= alpha;
                const double delta = sums[j * d + c] - centres[j * d + c];
                s += delta * delta;
            }
            const double norm = std::sqrt(s);
            shift += norm * norm;
        }
        centres.swap(sums);
        if (fit.labels == labelsOld) {
            strict = true;
            break;
        }
        if (shift <= tol) break;
        // The next pass writes every label anew.
        labelsOld.swap(fit.labels);
    }
    fit.nIter = std::min(i + 1, maxIter);
    // The labels of the final centres.
    if (!strict) assign(x, centres, fit.labels, nullptr, nullptr, false);
    fit.inertia = 0;
    for (std::size_t p = 0; p < x.rows(); ++p)
        fit.inertia += sqdist(x.row(p), centres.data() + std::size_t(fit.labels[p]) * d, d);
    fit.centres = std::move(centres);
    return fit;
}

std::vector<double> rowsOf(const Points &x, const std::vector<std::size_t> &indices)
{
    std::vector<double> out;
    out.reserve(indices.size() * x.cols);
    for (std::size_t i : indices) out.insert(out.end(), x.row(i), x.row(i) + x.cols);
    return out;
}

std::vector<std::size_t> plusPlus(const Points &x, int k, LegacyRandom &random, std::vector<double> &scratch);

std::vector<double> initialCentres(const Points &x, KMeansInit init, const std::vector<double> &given, int k,
                                   LegacyRandom &random, std::vector<double> &scratch)
{
    switch (init) {
    case KMeansInit::PlusPlus:
        return rowsOf(x, plusPlus(x, k, random, scratch));
    case KMeansInit::Random: {
        const std::vector<std::int64_t> perm = random.permutation(std::int64_t(x.rows()));
        std::vector<std::size_t> seeds(perm.begin(), perm.begin() + k);
        return rowsOf(x, seeds);
    }
    case KMeansInit::Given:
        break;
    }
    return given;
}

// The column means and the mean of the column variances.
std::pair<std::vector<double>, double> columnMoments(const Points &x)
{
    const std::size_t n = x.rows(), d = x.cols;
    std::vector<double> mean(d, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < d; ++c) mean[c] += x.row(i)[c];
    for (double &m : mean) m /= double(n);
    double var = 0;
    for (std::size_t c = 0; c < d; ++c) {
        double s = 0;
        for (std::size_t i = 0; i < n; ++i) s += (x.row(i)[c] - mean[c]) * (x.row(i)[c] - mean[c]);
        var += s / double(n);
    }
    return {std::move(mean), var / double(d)};
}

// The points less their column means.
std::vector<double> centred(const Points &x, const std::vector<double> &mean)
{
    std::vector<double> out(x.values.begin(), x.values.end());
    for (std::size_t i = 0; i < x.rows(); ++i)
        for (std::size_t c = 0; c < x.cols; ++c) out[i * x.cols + c] -= mean[c];
    return out;
}

// Sums of many values in eight running sums (rows i mod 8, in two-value registers),
// added together in a fixed tree at the end: the order, and so the result, depends only
// on the count of values, and the adds need not wait for one another.
struct LaneSum {
    V2 lane[4] = {};
    double tail = 0;   // the rows after the last whole eight
    void add8(const V2 (&v)[4])
    {
        for (int l = 0; l < 4; ++l) lane[l] += v[l];
    }
    double total() const
    {
        const V2 a = (lane[0] + lane[1]) + (lane[2] + lane[3]);
        return (a[0] + a[1]) + tail;
    }
};

// The squared distance of rows i and i + 1 (D columns, 0: d) to a seed, side by side;
// each is summed in column order as sqdist sums it.
template <std::size_t D> inline V2 seedDistance2(const double *p, std::size_t d, const double *seed)
{
    if constexpr (D != 0) d = D;
    const V2 u0 = seed[0] - column2(p, d, 0);
    V2 a = u0 * u0;
    for (std::size_t q = 1; q < d; ++q) {
        const V2 u = seed[q] - column2(p, d, q);
        a += u * u;
    }
    return a;
}

// The potential of every candidate seed: the sum over the rows of the least of the
// row's distance to its nearest seed so far (closest) and to the candidate, in
// LaneSum's order. Eight rows at a time through every candidate.
template <std::size_t D, std::size_t T>
void candidatePotentials(const Points &x, const double *closest, const double *const *seeds, double *potsOut,
                         std::size_t trials = T)
{
    if constexpr (T != 0) trials = T;
    const std::size_t n = x.rows(), d = x.cols;
    LaneSum fixed[T ? T : 1];
    std::vector<LaneSum> many(T ? 0 : trials);
    LaneSum *sum = T ? fixed : many.data();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        V2 cl[4];
        std::memcpy(cl, closest + i, sizeof cl);
        for (std::size_t t = 0; t < (T ? T : trials); ++t) {
            V2 e[4];
            for (int l = 0; l < 4; ++l) {
                const V2 a = seedDistance2<D>(x.row(i + 2 * std::size_t(l)), d, seeds[t]);
                e[l] = a < cl[l] ? a : cl[l];
            }
            sum[t].add8(e);
        }
    }
    for (std::size_t t = 0; t < trials; ++t) {
        for (std::size_t r = i; r < n; ++r) sum[t].tail += std::min(closest[r], sqdist(seeds[t], x.row(r), d));
        potsOut[t] = sum[t].total();
    }
}

// closest becomes the least of itself and the distance to the new seed, row by row, as
// candidatePotentials measured it.
template <std::size_t D> void moveCloser(const Points &x, double *closest, const double *seed)
{
    const std::size_t n = x.rows(), d = x.cols;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        V2 cl;
        std::memcpy(&cl, closest + i, sizeof cl);
        const V2 a = seedDistance2<D>(x.row(i), d, seed);
        cl = a < cl ? a : cl;
        std::memcpy(closest + i, &cl, sizeof cl);
    }
    for (; i < n; ++i) closest[i] = std::min(closest[i], sqdist(seed, x.row(i), d));
}

#if defined(__x86_64__)
// Rows i..i+3 of two columns as their x and y side by side.
__attribute__((target("avx2"), always_inline)) inline void columns4(const double *p, V4 &cx, V4 &cy)
{
    V4 a, b;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + 4, sizeof b);
    cx = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    cy = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// moveCloser<2> four rows at a time in AVX2 registers: each row's distance summed as
// seedDistance2 sums it, the same comparison, so the same values.
__attribute__((target("avx2"))) void moveCloser2Avx2(const Points &x, double *closest, const double *seed)
{
    const std::size_t n = x.rows();
    const double *p = x.values.data();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        V4 cx, cy, cl;
        columns4(p + 2 * i, cx, cy);
        std::memcpy(&cl, closest + i, sizeof cl);
        const V4 u0 = seed[0] - cx, u1 = seed[1] - cy;
        V4 a = u0 * u0;
        a += u1 * u1;
        cl = a < cl ? a : cl;
        std::memcpy(closest + i, &cl, sizeof cl);
    }
    for (; i < n; ++i) closest[i] = std::min(closest[i], sqdist(seed, x.row(i), 2));
}

// candidatePotentials<2, T> four rows at a time in AVX2 registers: the eight running
// sums of LaneSum held as two vectors of four (lanes 0 and 1, lanes 2 and 3), added
// as LaneSum adds them, so the same potentials.
__attribute__((target("avx2"))) void candidatePotentials2Avx2(const Points &x, const double *closest,
                                                              const double *const *seeds, double *potsOut,
                                                              std::size_t trials)
{
    const std::size_t n = x.rows();
    const double *p = x.values.data();
    constexpr std::size_t kMost = 8;
    V4 low[kMost] = {}, high[kMost] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        V4 cx0, cy0, cx1, cy1, cl0, cl1;
        columns4(p + 2 * i, cx0, cy0);
        columns4(p + 2 * i + 8, cx1, cy1);
        std::memcpy(&cl0, closest + i, sizeof cl0);
        std::memcpy(&cl1, closest + i + 4, sizeof cl1);
        for (std::size_t t = 0; t < trials; ++t) {
            const double *seed = seeds[t];
            const V4 u0 = seed[0] - cx0, u1 = seed[1] - cy0, w0 = seed[0] - cx1, w1 = seed[1] - cy1;
            V4 a = u0 * u0, b = w0 * w0;
            a += u1 * u1;
            b += w1 * w1;
            low[t] += a < cl0 ? a : cl0;
            high[t] += b < cl1 ? b : cl1;
        }
    }
    for (std::size_t t = 0; t < trials; ++t) {
        double tail = 0;
        for (std::size_t r = i; r < n; ++r) tail += std::min(closest[r], sqdist(seeds[t], x.row(r), 2));
        const V2 lane0 = {low[t][0], low[t][1]}, lane1 = {low[t][2], low[t][3]};
        const V2 lane2 = {high[t][0], high[t][1]}, lane3 = {high[t][2], high[t][3]};
        const V2 a = (lane0 + lane1) + (lane2 + lane3);
        potsOut[t] = (a[0] + a[1]) + tail;
    }
}
#endif

template <std::size_t D>
void potentials(const Points &x, const double *closest, const double *const *seeds, double *pots, std::size_t trials)
{
#if defined(__x86_64__)
    if (D == 2 && trials <= 8 && haveAvx2()) return candidatePotentials2Avx2(x, closest, seeds, pots, trials);
#endif
    switch (trials) {
    case 2:
        return candidatePotentials<D, 2>(x, closest, seeds, pots);
    case 3:
        return candidatePotentials<D, 3>(x, closest, seeds, pots);
    case 4:
        return candidatePotentials<D, 4>(x, closest, seeds, pots);
    default:
        return candidatePotentials<D, 0>(x, closest, seeds, pots, trials);
    }
}

void moveCloser2(const Points &x, double *closest, const double *seed)
{
#if defined(__x86_64__)
    if (haveAvx2()) return moveCloser2Avx2(x, closest, seed);
#endif
    moveCloser<2>(x, closest, seed);
}

// The k-means++ seeds (kmeansPlusPlus), with the working array in `scratch` so that
// repeated starts reuse it. Each seed after the first is the best of 2 + log k
// candidates drawn with probability proportional to the distance to the nearest seed
// so far: a candidate is the first row whose cumulative sum of those distances reaches
// its draw (the rows summed in order, as a cumulative sum gives them, and scanned only
// as far as the largest draw). The candidates' potentials are measured in one pass
// over the rows; the first of the least potential is taken.
std::vector<std::size_t> plusPlus(const Points &x, int k, LegacyRandom &random, std::vector<double> &scratch)
{
    const std::size_t n = x.rows(), d = x.cols;
    const std::size_t trials = std::size_t(2 + int(std::log(double(k))));
    std::vector<std::size_t> chosen;
    chosen.push_back(std::size_t(random.random_interval(n - 1)));
    scratch.resize(n);
    double *closest = scratch.data();
    double pot = 0;
    {
        const double *seed = x.row(chosen[0]);
        std::fill_n(closest, n, std::numeric_limits<double>::infinity());
        switch (d) {
        case 1:
            moveCloser<1>(x, closest, seed);
            break;
        case 2:
            moveCloser2(x, closest, seed);
            break;
        case 3:
            moveCloser<3>(x, closest, seed);
            break;
        default:
            moveCloser<0>(x, closest, seed);
        }
        LaneSum sum;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            V2 v[4];
            std::memcpy(v, closest + i, sizeof v);
            sum.add8(v);
        }
        for (; i < n; ++i) sum.tail += closest[i];
        pot = sum.total();
    }
    std::vector<double> draws(trials), pots(trials);
    std::vector<std::size_t> ids(trials), order(trials);
    std::vector<const double *> seeds(trials);
    for (int c = 1; c < k; ++c) {
        for (double &v : draws) v = random.random_sample() * pot;
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return draws[a] < draws[b]; });
        // run is the sum of the rows before i; row i is the candidate of a draw when
        // run + closest[i] is not below it (or the last row when no sum reaches it).
        double run = 0;
        std::size_t i = 0;
        for (std::size_t t : order) {
            for (; i < n; ++i) {
                const double next = run + closest[i];
                if (!(next < draws[t])) break;
                run = next;
            }
            ids[t] = std::min(i, n - 1);
            seeds[t] = x.row(ids[t]);
        }
        switch (d) {
        case 1:
            potentials<1>(x, closest, seeds.data(), pots.data(), trials);
            break;
        case 2:
            potentials<2>(x, closest, seeds.data(), pots.data(), trials);
            break;
        case 3:
            potentials<3>(x, closest, seeds.data(), pots.data(), trials);
            break;
        default:
            potentials<0>(x, closest, seeds.data(), pots.data(), trials);
        }
        double bestPot = std::numeric_limits<double>::infinity();
        std::size_t bestT = 0;
        for (std::size_t t = 0; t < trials; ++t)
            if (pots[t] < bestPot) bestPot = pots[t], bestT = t;
        pot = bestPot;
        switch (d) {
        case 1:
            moveCloser<1>(x, closest, seeds[bestT]);
            break;
        case 2:
            moveCloser2(x, closest, seeds[bestT]);
            break;
        case 3:
            moveCloser<3>(x, closest, seeds[bestT]);
            break;
        default:
            moveCloser<0>(x, closest, seeds[bestT]);
        }
        chosen.push_back(ids[bestT]);
    }
    return chosen;
}

} // namespace

double assignLabels(const Points &points, const std::vector<double> &centres, std::vector<std::int32_t> &labels)
{
    return assign(points, centres, labels, nullptr, nullptr);
}

std::vector<std::size_t> kmeansPlusPlus(const Points &x, int k, LegacyRandom &random)
{
    std::vector<double> scratch;
    return plusPlus(x, k, random, scratch);
}

KMeansFit kmeans(const Points &points, const KMeansOptions &o, LegacyRandom &random, StopFlag stop)
{
    checkClusters(points, o.nClusters, o.maxIter, o.initCentres, o.init, "KMeans");
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
    if (!(o.tol >= 0)) throw ValueError(engineText("tol must be a number of at least 0."));
    const auto [mean, meanVar] = columnMoments(points);
    const std::vector<double> xc = centred(points, mean);
    const Points x(xc, points.cols);
    std::vector<double> given = o.initCentres;
    for (std::size_t i = 0; i < given.size(); ++i) given[i] -= mean[i % points.cols];
    const int runs = o.init == KMeansInit::Given ? 1 : o.nInit;
    KMeansFit best;
    bool have = false;
    std::vector<double> scratch;
    for (int r = 0; r < runs; ++r) {
        stop.check();
        KMeansFit fit =
            lloyd(x, initialCentres(x, o.init, given, o.nClusters, random, scratch), o.maxIter, meanVar * o.tol, stop);
        // A run replaces the best only with a lower inertia and another partition.
        if (!have || (fit.inertia < best.inertia && !sameClustering(fit.labels, best.labels, o.nClusters))) {
            best = std::move(fit);
            have = true;
        }
    }
    for (std::size_t i = 0; i < best.centres.size(); ++i) best.centres[i] += mean[i % points.cols];
    return best;
}

KMeansFit miniBatchKMeans(const Points &points, const MiniBatchOptions &o, LegacyRandom &random, StopFlag stop,
                          std::int64_t *labelsInto)
{
    checkClusters(points, o.nClusters, o.maxIter, o.initCentres, o.init, "MiniBatchKMeans");
    if (o.batchSize < 1) throw ValueError(engineText("batch_size must be a whole number of at least 1; got %1.").arg(o.batchSize));
    if (o.nInit < 1) throw ValueError(engineText("n_init must be a whole number of at least 1; got %1.").arg(o.nInit));
    if (!(o.tol >= 0)) throw ValueError(engineText("tol must be a number of at least 0."));
    if (!(o.reassignmentRatio >= 0)) throw ValueError(engineText("reassignment_ratio must be a number of at least 0."));
    const std::size_t n = points.rows(), d = points.cols, k = std::size_t(o.nClusters);
    const std::size_t batch = std::min(std::size_t(o.batchSize), n);
    std::size_t initSize = o.initSize > 0 ? std::size_t(o.initSize) : 3 * batch;
    if (initSize < k) initSize = 3 * k;
    initSize = std::min(initSize, n);
    const double tol = o.tol == 0 ? 0.0 : columnMoments(points).second * o.tol;

    auto draw = [&](std::size_t count) {
        std::vector<std::size_t> idx(count);
        for (std::size_t &i : idx) i = std::size_t(random.random_interval(n - 1));
        return idx;
    };
    // The initial centres: the best of n_init on a validation sample.
    const std::vector<std::size_t> validation = draw(initSize);
    const std::vector<double> valid = rowsOf(points, validation);
    const int runs = o.init == KMeansInit::Given ? 1 : o.nInit;
    std::vector<double> centres;
    double bestInertia = std::numeric_limits<double>::infinity();
    std::vector<std::int32_t> labels;
    std::vector<double> scratch;
    for (int r = 0; r < runs; ++r) {
        stop.check();
        std::vector<double> sample;
        Points from = points;
        if (initSize < n) {
            sample = rowsOf(points, draw(initSize));
            from = Points(sample, d);
        }
        std::vector<double> c = initialCentres(from, o.init, o.initCentres, o.nClusters, random, scratch);
        const double inertia = assign(Points(valid, d), c, labels, nullptr, nullptr);
        if (r == 0 || inertia < bestInertia) {
            bestInertia = inertia;
            centres = std::move(c);
        }
    }

    std::vector<double> counts(k, 0.0), given(k, 0.0), next(k * d);
    std::vector<double> batchRows(batch * d);
    std::optional<double> ewa, ewaMin;
    int noImprovement = 0;
    std::size_t sinceReassign = 0;
    const std::size_t steps = std::size_t(o.maxIter) * n / batch;
    std::size_t step = 0;
    for (; step < steps; ++step) {
        if (step % 16 == 0) stop.check();
        const std::vector<std::size_t> idx = draw(batch);
        for (std::size_t b = 0; b < batch; ++b) std::copy_n(points.row(idx[b]), d, batchRows.data() + b * d);
        const Points xb(batchRows, d);
        sinceReassign += batch;
        bool reassign = false;
        if (std::find(counts.begin(), counts.end(), 0.0) != counts.end() || sinceReassign >= 10 * k) {
            sinceReassign = 0;
            reassign = true;
        }
        double batchInertia = assign(xb, centres, labels, nullptr, nullptr);
        // Each centre becomes the mean of all points it was given so far: the old centre
        // times its count, plus its batch rows in batch order, times 1 / the new count.
        // (One pass over the batch for all clusters: each cluster's additions are those,
        // and in the order, of a pass of its own.)
        std::fill(given.begin(), given.end(), 0.0);
        for (std::size_t b = 0; b < batch; ++b) given[std::size_t(labels[b])] += 1;
        for (std::size_t j = 0; j < k; ++j) {
            double *c = next.data() + j * d;
            const double *old = centres.data() + j * d;
            if (given[j] > 0)
                for (std::size_t m = 0; m < d; ++m) c[m] = old[m] * counts[j];
            else
                std::copy_n(old, d, c);
        }
        for (std::size_t b = 0; b < batch; ++b) {
            double *c = next.data() + std::size_t(labels[b]) * d;
            const double *row = xb.row(b);
            for (std::size_t m = 0; m < d; ++m) c[m] += row[m];
        }
        for (std::size_t j = 0; j < k; ++j)
            if (given[j] > 0) {
                double *c = next.data() + j * d;
                counts[j] += given[j];
                const double alpha = 1 / counts[j];
                for (std::size_t m = 0; m < d; ++m) c[m] *= alpha;
            }
        // Centres that gathered very few points move to points of the batch.
        if (reassign && o.reassignmentRatio > 0) {
            const double most = *std::max_element(counts.begin(), counts.end());
            std::vector<bool> to(k);
            std::size_t many = 0;
            for (std::size_t j = 0; j < k; ++j) many += (to[j] = counts[j] < o.reassignmentRatio * most);
            if (double(many) > 0.5 * double(batch)) {
                std::vector<std::size_t> order(k);
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return counts[a] < counts[b]; });
                for (std::size_t r = std::size_t(0.5 * double(batch)); r < k; ++r) to[order[r]] = false;
                many = std::size_t(std::count(to.begin(), to.end(), true));
            }
            if (many) {
                const std::vector<std::int64_t> perm = random.permutation(std::int64_t(batch));
                std::size_t next_ = 0;
                for (std::size_t j = 0; j < k; ++j)
                    if (to[j]) std::copy_n(xb.row(std::size_t(perm[next_++])), d, next.data() + j * d);
                double least = std::numeric_limits<double>::infinity();
                for (std::size_t j = 0; j < k; ++j)
                    if (!to[j]) least = std::min(least, counts[j]);
                for (std::size_t j = 0; j < k; ++j)
                    if (to[j]) counts[j] = least;
            }
        }
        double squaredShift = 0;
        if (tol > 0)
            for (std::size_t m = 0; m < k * d; ++m) squaredShift += (next[m] - centres[m]) * (next[m] - centres[m]);
        centres.swap(next);
        // Early stop on the centres' shift or on an exponentially smoothed batch inertia
        // that no longer falls (the first batch only measures the start).
        batchInertia /= double(batch);
        if (step == 0) continue;
        if (!ewa) ewa = batchInertia;
        else {
            const double alpha = std::min(double(batch) * 2.0 / double(n + 1), 1.0);
            ewa = *ewa * (1 - alpha) + batchInertia * alpha;
        }
        if (tol > 0 && squaredShift <= tol) break;
        if (!ewaMin || *ewa < *ewaMin) {
            noImprovement = 0;
            ewaMin = ewa;
        } else {
            ++noImprovement;
        }
        if (o.maxNoImprovement > 0 && noImprovement >= o.maxNoImprovement) break;
    }
    KMeansFit fit;
    fit.nIter = int(std::min(step + 1, std::max<std::size_t>(steps, 1)));
    fit.inertia = labelsInto ? assignWide(points, centres, labelsInto) : assign(points, centres, fit.labels, nullptr, nullptr);
    fit.centres = std::move(centres);
    return fit;
}

} // namespace velmora::clustering
