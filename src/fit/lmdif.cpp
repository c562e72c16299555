// The algorithm is MINPACK's (lmdif, lmpar, qrsolv, qrfac), translated and reworked here.
// This product includes software developed by the University of Chicago, as Operator of
// Argonne National Laboratory (MINPACK, Jorge J. More, Burton S. Garbow, Kenneth E. Hillstrom).
#include "fit/lmdif.h"

#include "fit/shares.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace velmora::fit {

namespace {

constexpr double kEpsmch = std::numeric_limits<double>::epsilon();
constexpr double kDwarf = std::numeric_limits<double>::min();

// ---- vector kernels (four values at a time, AVX2 where the processor has it) ----

using V4 = double __attribute__((vector_size(32)));

// Unaligned loads and stores of four values, written as expressions rather than functions
// so that no vector crosses a call in a kernel built without AVX.
#define load4(p) \
    ({ \
        V4 v4_; \
        std::memcpy(&v4_, (p), sizeof v4_); \
        v4_; \
    })
#define store4(p, v) \
    ({ \
        const V4 s4_ = (v); \
        std::memcpy((p), &s4_, sizeof s4_); \
    })
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

__attribute__((target_clones("avx2", "default"))) double dot(const double *a, const double *b, std::size_t n)
{
    V4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        s0 += load4(a + i) * load4(b + i);
        s1 += load4(a + i + 4) * load4(b + i + 4);
        s2 += load4(a + i + 8) * load4(b + i + 8);
        s3 += load4(a + i + 12) * load4(b + i + 12);
    }
    for (; i + 4 <= n; i += 4)
        s0 += load4(a + i) * load4(b + i);
    const V4 s = (s0 + s1) + (s2 + s3);
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// y += alpha x
__attribute__((target_clones("avx2", "default"))) void axpy(double *y, double alpha, const double *x, std::size_t n)
{
    const V4 a = {alpha, alpha, alpha, alpha};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        store4(y + i, load4(y + i) + a * load4(x + i));
        store4(y + i + 4, load4(y + i + 4) + a * load4(x + i + 4));
    }
    for (; i < n; ++i)
        y[i] += alpha * x[i];
}

// x *= s
__attribute__((target_clones("avx2", "default"))) void scale(double *x, double s, std::size_t n)
{
    const V4 v = {s, s, s, s};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        store4(x + i, load4(x + i) * v);
    for (; i < n; ++i)
        x[i] *= s;
}

// out = (out - f) / h: a forward-difference column from the shifted residuals in out
// (by the reciprocal of h: a division per value would cost more than the evaluation).
// A step below 1 / DBL_MAX (x itself below some 4e-301) has no finite reciprocal: its
// column is divided, as MINPACK divides every column.
__attribute__((target_clones("avx2", "default"))) void difference(double *out, const double *f, double h, std::size_t n)
{
    const double s = 1.0 / h;
    if (!std::isfinite(s)) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = (out[i] - f[i]) / h;
        return;
    }
    const V4 v = {s, s, s, s};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        store4(out + i, (load4(out + i) - load4(f + i)) * v);
    for (; i < n; ++i)
        out[i] = (out[i] - f[i]) * s;
}
#pragma GCC diagnostic pop
#undef load4
#undef store4

// MINPACK's scaled norm, which neither overflows nor underflows.
double scaledNorm(std::size_t n, const double *x)
{
    constexpr double rdwarf = 3.834e-20, rgiant = 1.304e19;
    double s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    const double agiant = rgiant / double(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double xabs = std::abs(x[i]);
        if (xabs > rdwarf && xabs < agiant) {
            s2 += xabs * xabs;
        } else if (xabs <= rdwarf) {
            if (xabs > x3max) {
                const double r = x3max / xabs;
                s3 = 1 + s3 * r * r;
                x3max = xabs;
            } else if (xabs != 0) {
                const double r = xabs / x3max;
                s3 += r * r;
            }
        } else {
            if (xabs > x1max) {
                const double r = x1max / xabs;
                s1 = 1 + s1 * r * r;
                x1max = xabs;
            } else {
                const double r = xabs / x1max;
                s1 += r * r;
            }
        }
    }
    if (s1 != 0)
        return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0)
        return s2 >= x3max ? std::sqrt(s2 * (1 + (x3max / s2) * (x3max * s3)))
                           : std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    return x3max * std::sqrt(s3);
}

// The Householder QR of the rows×cols matrix a (column-major, leading dimension lda),
// MINPACK's qrfac: R's strict upper triangle in a, its diagonal in rdiag, the
// reflectors below (with their leading 1 + |a_jj|/norm on the diagonal), column k of
// the result at col[k] (cols pointers: the pivots move pointers, not columns). With pivot,
// the columns are taken largest remaining norm first (ipvt, acnorm the columns' norms
// before, wa work). Each reflector is applied to f (rows values) as it is made, so f
// ends as Qᵀf.
// qrfac on the columns at col[0..cols) as they stand (each rows values).
void qrfacColumns(double **col, std::size_t rows, std::size_t cols, bool pivot, int *ipvt, double *rdiag,
                  double *acnorm, double *wa, double *f);

void qrfac(double *a, std::size_t rows, std::size_t cols, std::size_t lda, double **col, bool pivot, int *ipvt,
           double *rdiag, double *acnorm, double *wa, double *f)
{
    for (std::size_t j = 0; j < cols; ++j)
        col[j] = a + j * lda;
    qrfacColumns(col, rows, cols, pivot, ipvt, rdiag, acnorm, wa, f);
}

void qrfacColumns(double **col, std::size_t rows, std::size_t cols, bool pivot, int *ipvt, double *rdiag,
                  double *acnorm, double *wa, double *f)
{
    if (pivot) {
        for (std::size_t j = 0; j < cols; ++j) {
            acnorm[j] = Lmdif::enorm(rows, col[j]);
            rdiag[j] = acnorm[j];
            wa[j] = rdiag[j];
            ipvt[j] = int(j);
        }
    }
    const std::size_t minmn = std::min(rows, cols);
    for (std::size_t j = 0; j < minmn; ++j) {
        if (pivot) {
            std::size_t kmax = j;
            for (std::size_t k = j; k < cols; ++k)
                if (rdiag[k] > rdiag[kmax])
                    kmax = k;
            if (kmax != j) {
                std::swap(col[j], col[kmax]);   // MINPACK swaps the columns themselves
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
                std::swap(ipvt[j], ipvt[kmax]);
            }
        }
        double *aj = col[j] + j;
        const std::size_t len = rows - j;
        double ajnorm = Lmdif::enorm(len, aj);
        if (ajnorm != 0) {
            if (aj[0] < 0)
                ajnorm = -ajnorm;
            // A norm below 1 / DBL_MAX (a column of subnormal values, as the far tail of
            // an exponential gives in a block of rows) has no finite reciprocal: the column
            // is divided, as MINPACK divides it, where the reciprocal turned it into
            // infinities and NaN and the fit stopped on a Jacobian said not to be finite.
            if (const double s = 1.0 / ajnorm; std::isfinite(s))
                scale(aj, s, len);
            else
                for (std::size_t i = 0; i < len; ++i)
                    aj[i] /= ajnorm;
            aj[0] += 1;
            for (std::size_t k = j + 1; k < cols; ++k) {
                double *ak = col[k] + j;
                axpy(ak, -(dot(aj, ak, len) / aj[0]), aj, len);
                if (pivot && rdiag[k] != 0) {
                    const double t = ak[0] / rdiag[k];
                    rdiag[k] *= std::sqrt(std::max(0.0, 1 - t * t));
                    const double q = rdiag[k] / wa[k];
                    if (0.05 * q * q <= kEpsmch) {
                        rdiag[k] = Lmdif::enorm(len - 1, ak + 1);
                        wa[k] = rdiag[k];
                    }
                }
            }
            if (f)
                axpy(f + j, -(dot(aj, f + j, len) / aj[0]), aj, len);
        }
        rdiag[j] = -ajnorm;
    }
}

// Rows in blocks of this many (from two blocks on), factored one by one or, for long
// data, side by side; their triangles stacked.
constexpr std::size_t kBlockRows = 1024;
constexpr std::size_t kParallelFrom = 1 << 18;   // elements of the Jacobian

// How many row blocks an m×n Jacobian is factored in; below 2, as a whole. A block
// needs more rows than columns for its triangle.
std::size_t rowBlocks(std::size_t m, std::size_t n)
{
    return kBlockRows >= 4 * n ? m / kBlockRows : 0;
}

// The leading dimension of a block copied to a buffer: its rows and a cache line more.
// Columns a multiple of 4 KiB apart (a block of 512 or 1024 rows) have loads and stores
// whose addresses agree in their low 12 bits, which the processor takes for the same
// address and waits on: a block's QR took three times as long in such a buffer.
std::size_t paddedRows(std::size_t rows) { return rows + 8; }

// Shares of a parallel loop over the Jacobian's values: about this many each.
constexpr std::size_t kShareValues = 1 << 14;

// The triangle qrfac leaves (above the diagonal in col, the diagonal in rdiag) written
// column by column to out (leading dimension ldr, n values a column): its first t rows,
// zeros below them.
void storeTriangle(double *const *col, const double *rdiag, std::size_t n, std::size_t t, double *out, std::size_t ldr)
{
    for (std::size_t k = 0; k < n; ++k) {
        double *o = out + k * ldr;
        const std::size_t above = std::min(k, t);
        for (std::size_t i = 0; i < above; ++i)
            o[i] = col[k][i];
        std::size_t i = above;
        if (k < t)
            o[i++] = rdiag[k];
        std::fill(o + i, o + n, 0.0);
    }
}

}  // namespace

Lmdif::~Lmdif() = default;

bool LmProblem::residualsMany(int k, const double *const *xs, double *const *fs)
{
    for (int j = 0; j < k; ++j)
        if (!residuals(xs[j], fs[j]))
            return false;
    return true;
}

bool LmProblem::columns(int k, const double *const *xs, double *const *fs, const double *, const double *, bool &taken,
                        const bool *)
{
    taken = false;
    return residualsMany(k, xs, fs);
}

bool LmProblem::trialResiduals(const double *x, double *f, int, const double *const *, double *const *, const double *,
                               bool *)
{
    return residuals(x, f);
}

bool LmProblem::planColumns(int, const double *const *, const double *, const double *, bool &planned)
{
    planned = false;
    return true;
}

void LmProblem::rows(std::size_t, std::size_t, double *const *) {}

void LmProblem::endRows() {}

double Lmdif::enorm(std::size_t n, const double *x)
{
    // A plain sum of squares is exact enough unless it overflowed (inf), is NaN, or
    // is so small that squares may have underflowed.
    const double s = dot(x, x, n);
    if (std::isfinite(s) && s >= double(n) * 1e-290)
        return std::sqrt(s);
    return scaledNorm(n, x);
}

// The Jacobian's probes at x: x with x[j] moved by h = eps |x[j]| (eps itself where
// x[j] is 0) into xs_, the steps into hs_.
void Lmdif::probes(const double *x, double eps)
{
    const std::size_t n = n_;
    tinySteps_ = false;
    for (std::size_t j = 0; j < n; ++j) {
        double h = eps * std::abs(x[j]);
        if (h == 0)
            h = eps;
        hs_[j] = h;
        tinySteps_ = tinySteps_ || !std::isfinite(1.0 / h);
    }
    for (std::size_t j = 0; j < n; ++j) {
        double *xj = xcols_.data() + j * n;
        std::copy(x, x + n, xj);
        xj[j] = x[j] + hs_[j];
        xs_[j] = xj;
    }
}

// fdjac2: column j from the residuals at the probe that moves x[j]. Columns that the
// pass of the trial step which led to x took are there already (ready_).
void Lmdif::jacobian(LmProblem &problem, const double *x, double eps, bool &stopped)
{
    const std::size_t m = m_, n = n_;
    double *const *cols = cols_.data();
    probes(x, eps);
    const double *const *xs = xs_.data();
    const double *hs = hs_.data();
    if (!haveReady_)
        std::fill(ready_.get(), ready_.get() + n, false);
    haveReady_ = false;
    if (tinySteps_) {
        // A step without a finite reciprocal: a problem's columns are differences
        // times the reciprocal, so the driver evaluates the probes and divides. (Such
        // steps come of values near 0 that are not 0, as a fit of y = 0 reaches them:
        // the reciprocal made the column inf and the fit stopped there.) The trial
        // step that led here was offered no columns.
        stopped = !problem.residualsMany(int(n), xs, cols);
        if (!stopped)
            for (std::size_t j = 0; j < n; ++j)
                difference(cols[j], fvec_, hs[j], m);
        return;
    }
    if (rowBlocks(m, n) >= 2 && std::none_of(ready_.get(), ready_.get() + n, [](bool r) { return r; })) {
        // Long data: the columns by rows, where the problem offers them, taken block by
        // block in factor().
        bool planned = false;
        stopped = !problem.planColumns(int(n), xs, fvec_, hs, planned);
        if (stopped || planned) {
            if (planned) {
                planned_ = &problem;
                byRows_ = true;
            }
            return;
        }
    }
    bool taken = false;
    stopped = !problem.columns(int(n), xs, cols, fvec_, hs, taken, ready_.get());
    if (stopped || taken)
        return;
    if (m * n < kParallelFrom) {
        for (std::size_t j = 0; j < n; ++j)
            difference(cols[j], fvec_, hs[j], m);
        return;
    }
    // Each column in pieces, so that the threads there are share the work evenly.
    const std::size_t pieces = (m + kShareValues - 1) / kShareValues, step = (m + pieces - 1) / pieces;
    runShares(n * pieces, [&](std::size_t s) {
        const std::size_t j = s / pieces, begin = (s % pieces) * step, len = std::min(m, begin + step) - begin;
        difference(cols[j] + begin, fvec_ + begin, hs[j], len);
    });
}

// Rows [begin, begin + rows) of the Jacobian factored without pivots; their triangle
// goes to rOut (leading dimension ldr), the first n values of their Qᵀf to qtfOut.
void Lmdif::factorRows(std::size_t begin, std::size_t rows, double *rOut, double *qtfOut, std::size_t ldr,
                       double *rdiag, double **col)
{
    const std::size_t n = n_;
    double *f = wa4_ + begin;
    qrfac(fjac_ + begin, rows, n, m_, col, false, nullptr, rdiag, nullptr, nullptr, f);
    storeTriangle(col, rdiag, n, n, rOut, ldr);
    std::copy(f, f + n, qtfOut);
}

// The pivoted QR of the Jacobian: R into r_ (its diagonal from rdiag_), the column
// norms into acnorm_, the first n values of Qᵀ fvec into qtf_.
void Lmdif::factor()
{
    const std::size_t m = m_, n = n_;
    // Qᵀf is made in wa4_ (free until the next trial); by rows, block by block beside the
    // block's columns instead.
    if (!planned_)
        std::copy(fvec_, fvec_ + m, wa4_);
    const std::size_t blocks = rowBlocks(m, n);
    double **col = pivotCols_.data();
    if (blocks < 2) {
        qrfac(fjac_, m, n, m, col, true, ipvt_.data(), rdiag_.data(), acnorm_.data(), wa3_.data(), wa4_);
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t i = 0; i < k; ++i)
                r_[i + k * n] = col[k][i];
            r_[k + k * n] = rdiag_[k];
            qtf_[k] = wa4_[k];
        }
        return;
    }
    // Blocks of rows (small enough to stay in the cache), each Q_b R_b; then the stacked
    // triangles' pivoted QR. The column norms, and so the pivots, are those of the whole
    // Jacobian: Q_b keeps them.
    const std::size_t ld = blocks * n;
    auto factorBlock = [&](std::size_t b) {
        const std::size_t begin = b * kBlockRows, rows = b + 1 == blocks ? m - begin : kBlockRows;
        if (!planned_) {
            factorRows(begin, rows, blockR_.data() + b * n, blockQtf_.data() + b * n, ld, blockDiag_.data() + b * n,
                       blockCols_.data() + b * n);
            return;
        }
        // The planned columns' rows into the thread's buffer, factored there as
        // factorRows factors them in place.
        thread_local std::vector<double> block;
        const std::size_t stride = paddedRows(rows);
        if (block.size() < stride * (n + 1))
            block.resize(stride * (n + 1));
        double **col = blockCols_.data() + b * n;
        for (std::size_t j = 0; j < n; ++j)
            col[j] = block.data() + j * stride;
        planned_->rows(begin, begin + rows, col);
        double *f = block.data() + n * stride;
        std::copy(fvec_ + begin, fvec_ + begin + rows, f);
        double *rdiag = blockDiag_.data() + b * n;
        qrfacColumns(col, rows, n, false, nullptr, rdiag, nullptr, nullptr, f);
        storeTriangle(col, rdiag, n, n, blockR_.data() + b * n, ld);
        std::copy(f, f + n, blockQtf_.data() + b * n);
    };
    struct EndRows {
        LmProblem *&planned;
        ~EndRows()
        {
            if (planned)
                planned->endRows();
            planned = nullptr;
        }
    } endRows{planned_};
    if (m * n >= kParallelFrom)
        runShares(blocks, factorBlock);
    else
        for (std::size_t b = 0; b < blocks; ++b)
            factorBlock(b);
    qrfac(blockR_.data(), ld, n, ld, col, true, ipvt_.data(), rdiag_.data(), acnorm_.data(), wa3_.data(),
          blockQtf_.data());
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < k; ++i)
            r_[i + k * n] = col[k][i];
        r_[k + k * n] = rdiag_[k];
        qtf_[k] = blockQtf_[k];
    }
}

// qrsolv: x solving R z = Qᵀb in the least-squares sense with the diagonal D added
// (rows D P z = 0), by Givens rotations; sdiag_ gets the new triangle's diagonal, r_'s
// strict lower triangle its strict upper one (R's own triangle is kept).
void Lmdif::qrsolv(const double *diag, double *x)
{
    const std::size_t n = n_;
    double *r = r_.data();
    double *sdiag = sdiag_.data();
    double *wa = lw2_.data();
    const double *qtb = qtf_.data();
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = j; i < n; ++i)
            r[i + j * n] = r[j + i * n];
        x[j] = r[j + j * n];
        wa[j] = qtb[j];
    }
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t l = std::size_t(ipvt_[j]);
        if (diag[l] != 0) {
            std::fill(sdiag + j, sdiag + n, 0.0);
            sdiag[j] = diag[l];
            double qtbpj = 0;
            for (std::size_t k = j; k < n; ++k) {
                if (sdiag[k] == 0)
                    continue;
                double &rkk = r[k + k * n];
                double cs, sn;
                if (std::abs(rkk) < std::abs(sdiag[k])) {
                    const double cotan = rkk / sdiag[k];
                    sn = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                    cs = sn * cotan;
                } else {
                    const double tn = sdiag[k] / rkk;
                    cs = 0.5 / std::sqrt(0.25 + 0.25 * tn * tn);
                    sn = cs * tn;
                }
                rkk = cs * rkk + sn * sdiag[k];
                const double t = cs * wa[k] + sn * qtbpj;
                qtbpj = -sn * wa[k] + cs * qtbpj;
                wa[k] = t;
                for (std::size_t i = k + 1; i < n; ++i) {
                    double &rik = r[i + k * n];
                    const double u = cs * rik + sn * sdiag[i];
                    sdiag[i] = -sn * rik + cs * sdiag[i];
                    rik = u;
                }
            }
        }
        sdiag[j] = r[j + j * n];
        r[j + j * n] = x[j];
    }
    std::size_t nsing = n;
    for (std::size_t j = 0; j < n; ++j) {
        if (sdiag[j] == 0 && nsing == n)
            nsing = j;
        if (nsing < n)
            wa[j] = 0;
    }
    for (std::size_t k = nsing; k-- > 0;) {
        double sum = 0;
        for (std::size_t i = k + 1; i < nsing; ++i)
            sum += r[i + k * n] * wa[i];
        wa[k] = (wa[k] - sum) / sdiag[k];
    }
    for (std::size_t j = 0; j < n; ++j)
        x[std::size_t(ipvt_[j])] = wa[j];
}

// lmpar: the Levenberg-Marquardt parameter par for which the step x (into lx_) has
// |D x| within 10 % of delta, or par 0 where the Gauss-Newton step is short enough.
void Lmdif::lmpar(double delta, double &par)
{
    const std::size_t n = n_;
    const double *r = r_.data();
    const double *diag = diag_.data();
    const double *qtb = qtf_.data();
    double *x = lx_.data();
    double *wa1 = lw1_.data();
    double *wa2 = lw2_.data();
    const int *ipvt = ipvt_.data();

    // The Gauss-Newton direction (least squares where R is singular).
    std::size_t nsing = n;
    for (std::size_t j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (r[j + j * n] == 0 && nsing == n)
            nsing = j;
        if (nsing < n)
            wa1[j] = 0;
    }
    for (std::size_t j = nsing; j-- > 0;) {
        wa1[j] /= r[j + j * n];
        const double t = wa1[j];
        for (std::size_t i = 0; i < j; ++i)
            wa1[i] -= r[i + j * n] * t;
    }
    for (std::size_t j = 0; j < n; ++j)
        x[std::size_t(ipvt[j])] = wa1[j];

    int iter = 0;
    for (std::size_t j = 0; j < n; ++j)
        wa2[j] = diag[j] * x[j];
    double dxnorm = enorm(n, wa2);
    double fp = dxnorm - delta;
    if (fp <= 0.1 * delta) {
        par = 0;
        return;
    }

    // Lower bound parl of the zero of phi (0 where R is singular).
    double parl = 0;
    if (nsing >= n) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t l = std::size_t(ipvt[j]);
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (std::size_t j = 0; j < n; ++j) {
            double sum = 0;
            for (std::size_t i = 0; i < j; ++i)
                sum += r[i + j * n] * wa1[i];
            wa1[j] = (wa1[j] - sum) / r[j + j * n];
        }
        const double t = enorm(n, wa1);
        parl = ((fp / delta) / t) / t;
    }

    // Upper bound paru.
    for (std::size_t j = 0; j < n; ++j) {
        double sum = 0;
        for (std::size_t i = 0; i <= j; ++i)
            sum += r[i + j * n] * qtb[i];
        wa1[j] = sum / diag[std::size_t(ipvt[j])];
    }
    const double gnorm = enorm(n, wa1);
    double paru = gnorm / delta;
    if (paru == 0)
        paru = kDwarf / std::min(delta, 0.1);

    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0)
        par = gnorm / dxnorm;

    while (true) {
        ++iter;
        if (par == 0)
            par = std::max(kDwarf, 0.001 * paru);
        const double sp = std::sqrt(par);
        for (std::size_t j = 0; j < n; ++j)
            wa1[j] = sp * diag[j];
        qrsolv(wa1, x);
        for (std::size_t j = 0; j < n; ++j)
            wa2[j] = diag[j] * x[j];
        dxnorm = enorm(n, wa2);
        const double previous = fp;
        fp = dxnorm - delta;
        if (std::abs(fp) <= 0.1 * delta || (parl == 0 && fp <= previous && previous < 0) || iter == 10)
            break;
        // Newton's correction.
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t l = std::size_t(ipvt[j]);
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        const double *rr = r_.data();
        for (std::size_t j = 0; j < n; ++j) {
            wa1[j] /= sdiag_[j];
            const double t = wa1[j];
            for (std::size_t i = j + 1; i < n; ++i)
                wa1[i] -= rr[i + j * n] * t;
        }
        const double t = enorm(n, wa1);
        const double parc = ((fp / delta) / t) / t;
        if (fp > 0)
            parl = std::max(parl, par);
        if (fp < 0)
            paru = std::min(paru, par);
        par = std::max(parl, par + parc);
    }
}

Lmdif::Outcome Lmdif::solve(LmProblem &problem, std::size_t m, std::size_t n, double *x, const LmControl &c)
{
    Outcome out;
    if (n == 0 || m < n || c.ftol < 0 || c.xtol < 0 || c.gtol < 0 || c.maxfev <= 0 || c.factor <= 0)
        return out;
    m_ = m;
    n_ = n;
    // Storage too small is dropped before more is made: a resize would move its old
    // values (a pass over fresh pages for nothing).
    if (data_.capacity() < m * (n + 2))
        data_.clear();
    data_.resize(m * (n + 2));
    fjac_ = data_.data();
    fvec_ = fjac_ + m * n;
    wa4_ = fvec_ + m;
    r_.assign(n * n, 0.0);
    for (auto *v : {&qtf_, &diag_, &rdiag_, &acnorm_, &wa2_, &wa3_, &sdiag_, &lx_, &lw1_, &lw2_, &xtrial_})
        v->assign(n, 0.0);
    ipvt_.assign(n, 0);
    hs_.assign(n, 0.0);
    xs_.assign(n, nullptr);
    cols_.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        cols_[j] = fjac_ + j * m;
    xcols_.resize(n * n);
    ready_ = std::make_unique<bool[]>(n);
    haveReady_ = false;
    byRows_ = false;
    pivotCols_.resize(n);
    const std::size_t blocks = rowBlocks(m, n);
    if (blocks >= 2) {
        blockR_.resize(blocks * n * n);
        blockQtf_.resize(blocks * n);
        blockDiag_.resize(blocks * n);
        blockCols_.resize(blocks * n);
    }

    auto stop = [&](int info) {
        out.info = info;
        return out;
    };
    if (!problem.residuals(x, fvec_))
        return stop(-1);
    out.nfev = 1;
    // A start where a residual is not a number would give a NaN gradient, which
    // MINPACK's tests cannot see: stop and say which one.
    for (std::size_t i = 0; i < m; ++i)
        if (!std::isfinite(fvec_[i])) {
            out.badResidual = long(i);
            return stop(-2);
        }
    double fnorm = enorm(m, fvec_);
    const double eps = std::sqrt(std::max(c.epsfcn, kEpsmch));
    double par = 0, delta = 0, xnorm = 0;
    int iter = 1;
    int info = 0;

    while (true) {
        bool stopped = false;
        jacobian(problem, x, eps, stopped);
        out.nfev += long(n);
        if (stopped)
            return stop(-1);
        factor();
        // A column norm that is not finite: stepping that parameter made residuals that
        // are not numbers (or infinite), and the step below would be built on them.
        // Accepted points always have finite residuals (a trial step whose residuals are
        // not finite has no reduction and is rejected), so the fault is the Jacobian's.
        for (std::size_t j = 0; j < n; ++j)
            if (!std::isfinite(acnorm_[j])) {
                out.badParameter = int(j);
                return stop(-3);
            }
        if (iter == 1) {
            for (std::size_t j = 0; j < n; ++j) {
                diag_[j] = acnorm_[j] == 0 ? 1.0 : acnorm_[j];
                wa3_[j] = diag_[j] * x[j];
            }
            xnorm = enorm(n, wa3_.data());
            delta = c.factor * xnorm;
            if (delta == 0)
                delta = c.factor;
        }

        // The scaled gradient's largest cosine.
        double gnorm = 0;
        if (fnorm != 0) {
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t l = std::size_t(ipvt_[j]);
                if (acnorm_[l] == 0)
                    continue;
                double sum = 0;
                for (std::size_t i = 0; i <= j; ++i)
                    sum += r_[i + j * n] * (qtf_[i] / fnorm);
                // NaN wins: std::max would keep 0 and pass the gtol test
                const double cosine = std::abs(sum / acnorm_[l]);
                if (std::isnan(cosine) || cosine > gnorm)
                    gnorm = cosine;
            }
        }
        if (gnorm <= c.gtol)
            return stop(4);
        for (std::size_t j = 0; j < n; ++j)
            diag_[j] = std::max(diag_[j], acnorm_[j]);

        double ratio = 0;
        do {
            lmpar(delta, par);
            double *step = lx_.data();
            for (std::size_t j = 0; j < n; ++j) {
                step[j] = -step[j];
                xtrial_[j] = x[j] + step[j];
                wa3_[j] = diag_[j] * step[j];
            }
            const double pnorm = enorm(n, wa3_.data());
            if (iter == 1)
                delta = std::min(delta, pnorm);
            // The Jacobian's storage is free until the next Jacobian (the QR is in r_):
            // the trial's pass may fill columns of the Jacobian at the trial point.
            probes(xtrial_.data(), eps);
            std::fill(ready_.get(), ready_.get() + n, false);
            // A problem that gives its Jacobian by rows is offered no columns: its rows are
            // made in the cache as they are factored, while columns taken with a trial go
            // to memory whole (and for nothing when the trial is refused).
            if (!problem.trialResiduals(xtrial_.data(), wa4_, byRows_ || tinySteps_ ? 0 : int(n), xs_.data(),
                                        cols_.data(), hs_.data(), ready_.get()))
                return stop(-1);
            ++out.nfev;
            const double fnorm1 = enorm(m, wa4_);

            double actred = -1;
            if (0.1 * fnorm1 < fnorm) {
                const double q = fnorm1 / fnorm;
                actred = 1 - q * q;
            }
            // The predicted reduction and the directional derivative.
            for (std::size_t j = 0; j < n; ++j) {
                wa3_[j] = 0;
                const double t = step[std::size_t(ipvt_[j])];
                for (std::size_t i = 0; i <= j; ++i)
                    wa3_[i] += r_[i + j * n] * t;
            }
            const double temp1 = enorm(n, wa3_.data()) / fnorm;
            const double temp2 = (std::sqrt(par) * pnorm) / fnorm;
            const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
            const double dirder = -(temp1 * temp1 + temp2 * temp2);
            ratio = prered != 0 ? actred / prered : 0;

            // The step bound.
            if (ratio <= 0.25) {
                double t = actred >= 0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
                if (0.1 * fnorm1 >= fnorm || t < 0.1)
                    t = 0.1;
                delta = t * std::min(delta, pnorm / 0.1);
                par /= t;
            } else if (par == 0 || ratio >= 0.75) {
                delta = pnorm / 0.5;
                par = 0.5 * par;
            }

            if (ratio >= 1e-4) {   // a successful step
                for (std::size_t j = 0; j < n; ++j) {
                    x[j] = xtrial_[j];
                    wa2_[j] = diag_[j] * x[j];
                }
                std::swap(fvec_, wa4_);
                haveReady_ = true;
                xnorm = enorm(n, wa2_.data());
                fnorm = fnorm1;
                ++iter;
            }

            const bool fConverged = std::abs(actred) <= c.ftol && prered <= c.ftol && 0.5 * ratio <= 1;
            if (fConverged)
                info = 1;
            if (delta <= c.xtol * xnorm)
                info = fConverged ? 3 : 2;
            if (info != 0)
                return stop(info);
            if (out.nfev >= c.maxfev)
                info = 5;
            if (std::abs(actred) <= kEpsmch && prered <= kEpsmch && 0.5 * ratio <= 1)
                info = 6;
            if (delta <= kEpsmch * xnorm)
                info = 7;
            if (gnorm <= kEpsmch)
                info = 8;
            if (info != 0)
                return stop(info);
        } while (ratio < 1e-4);
    }
}

namespace {

// Rows [begin, begin + rows) of a (and f) copied into the thread's buffer and factored
// there; the triangle goes to rOut (leading dimension ldr, n columns, rows below the
// triangle's zero) and the first values of Qᵀf to qtfOut.
void factorCopy(const double *a, std::size_t begin, std::size_t rows, std::size_t n, std::size_t lda, const double *f,
                double *rOut, std::size_t ldr, double *qtfOut)
{
    thread_local std::vector<double> kept;
    thread_local std::vector<double *> col;
    thread_local std::vector<double> rdiag;
    std::vector<double> own;
    const std::size_t ld = paddedRows(rows);
    const std::size_t need = ld * (n + 1);
    // Blocks use the thread's buffer; a matrix factored whole (short data, or too many
    // columns for blocks) only when it is small, so that no thread keeps a large one.
    std::vector<double> &buf = need <= (std::size_t(1) << 16) || need <= kept.size() ? kept : own;
    if (buf.size() < need)
        buf.resize(need);
    if (col.size() < n) {
        col.resize(n);
        rdiag.resize(n);
    }
    for (std::size_t j = 0; j < n; ++j)
        std::memcpy(buf.data() + j * ld, a + j * lda + begin, rows * sizeof(double));
    double *fb = buf.data() + n * ld;
    if (f)
        std::memcpy(fb, f + begin, rows * sizeof(double));
    else
        std::fill(fb, fb + rows, 0.0);
    qrfac(buf.data(), rows, n, ld, col.data(), false, nullptr, rdiag.data(), nullptr, nullptr, fb);
    const std::size_t t = std::min(rows, n);
    storeTriangle(col.data(), rdiag.data(), n, t, rOut, ldr);
    for (std::size_t i = 0; i < n; ++i)
        qtfOut[i] = i < t ? fb[i] : 0.0;
}

}  // namespace

void TallQr::factor(const double *a, std::size_t m, std::size_t n, std::size_t lda, const double *f, double *r,
                    double *qtf)
{
    if (n == 0)
        return;
    std::vector<double> ignored;
    double *q = qtf;
    if (!f) {
        ignored.resize(n);
        q = ignored.data();
    }
    const std::size_t blocks = kBlockRows >= 4 * n ? m / kBlockRows : 0;
    if (blocks < 2) {
        factorCopy(a, 0, m, n, lda, f, r, n, q);
        return;
    }
    const std::size_t ld = blocks * n;
    stackR_.resize(ld * n);
    stackQtf_.resize(ld);
    auto block = [&](std::size_t b) {
        const std::size_t begin = b * kBlockRows, rows = b + 1 == blocks ? m - begin : kBlockRows;
        factorCopy(a, begin, rows, n, lda, f, stackR_.data() + b * n, ld, stackQtf_.data() + b * n);
    };
    if (m * n >= kParallelFrom)
        runShares(blocks, block);
    else
        for (std::size_t b = 0; b < blocks; ++b)
            block(b);
    // The stacked triangles (their zeros below each diagonal included) factored in place.
    std::vector<double *> col(n);
    std::vector<double> rdiag(n);
    qrfac(stackR_.data(), ld, n, ld, col.data(), false, nullptr, rdiag.data(), nullptr, nullptr, stackQtf_.data());
    storeTriangle(col.data(), rdiag.data(), n, n, r, n);
    if (f)
        std::copy(stackQtf_.data(), stackQtf_.data() + n, qtf);
}

}  // namespace velmora::fit
