#pragma once
// MINPACK's lmdif, step for step: Levenberg-Marquardt with a forward-difference
// Jacobian, the Jacobian's column norms as the scaling (mode 1), the step bound
// `factor`, lmpar's parameter search through qrsolv on the n×n triangle, and MINPACK's
// convergence tests and info codes. The m×n work is done in a faster form than
// MINPACK's: the Jacobian is factored by a Householder QR with column pivoting on
// vectorised kernels, long data in row blocks side by side whose triangles are factored
// once more (the same triangle up to rounding), Qᵀf made alongside, and norms are plain
// sums of squares unless those overflow or underflow. A fit takes the same iterations
// and evaluations as MINPACK's; its values agree to rounding.
//
// The workspace lives in the Lmdif object, so iterations allocate nothing of the data's
// length. One object serves one fit at a time; separate objects run on any threads at
// once.
#include "core/longarrays.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora::fit {

// The residuals a fit minimises.
class LmProblem {
public:
    virtual ~LmProblem() = default;
    // The m residuals at x (n values). Returning false stops the fit where it stands.
    virtual bool residuals(const double *x, double *f) = 0;
    // The residuals at k points that each move one value of x (the Jacobian's columns):
    // xs[j] into fs[j]. The default evaluates them one after another, in order; a
    // problem may run them side by side.
    virtual bool residualsMany(int k, const double *const *xs, double *const *fs);
    // As residualsMany, but a problem may hand back the forward differences instead,
    // fs[j][i] = (f(xs[j])[i] - f0[i]) * (1.0 / hs[j]) rounded as written (taking them
    // while the residuals are at hand saves a pass over long data); `taken` says whether
    // it did. Columns marked in `ready` (may be null) were taken already, by
    // trialResiduals(), and are only counted. The default evaluates residualsMany and
    // leaves them to the driver. Where a step's reciprocal is not finite (a step below
    // 1 / DBL_MAX) the driver takes the differences itself, dividing: then neither
    // columns(), nor planColumns(), nor the columns of trialResiduals() are asked for.
    virtual bool columns(int k, const double *const *xs, double *const *fs, const double *f0, const double *hs,
                         bool &taken, const bool *ready);
    // The residuals at a trial step x, as residuals() gives them. With them, while they
    // are at hand, a problem may take Jacobian columns at x as columns() takes them
    // (xs[j] is x with x[j] moved by hs[j], f0 the residuals at x, into fs[j]) and says
    // which in ready[j] (all false on the call). Should x become the point of the next
    // Jacobian, columns() gets them as ready; otherwise they are dropped. The default
    // takes none. (k is 0 for a problem that gives its Jacobian by rows.)
    virtual bool trialResiduals(const double *x, double *f, int k, const double *const *xs, double *const *fs,
                                const double *hs, bool *ready);

    // The Jacobian's columns by rows, for long data, which the driver then factors block
    // by block while they are in the cache instead of writing whole columns to memory
    // and reading them back. planColumns() prepares the k columns as columns() would take
    // them, their differences included, counting the same evaluations in the same order,
    // and says in `planned` whether it did (the default does not: columns() is called
    // then). After it, rows() writes rows [begin, end) of each column j to fs[j] (which
    // points at row begin), as columns() would have written them, bit for bit; it may
    // run on several threads at once for different rows. endRows() ends the plan.
    // Returning false stops the fit. Once a problem has planned, its trial steps are
    // offered no columns (trialResiduals with k = 0).
    virtual bool planColumns(int k, const double *const *xs, const double *f0, const double *hs, bool &planned);
    virtual void rows(std::size_t begin, std::size_t end, double *const *fs);
    virtual void endRows();
};

struct LmControl {
    double ftol = 1.49012e-08;
    double xtol = 1.49012e-08;
    double gtol = 0.0;
    long maxfev = 0;       // evaluations allowed, the Jacobian's included; must be > 0
    double epsfcn = 0.0;   // the forward-difference step is sqrt(max(epsfcn, eps)) |x|
    double factor = 100.0;
};

class Lmdif {
public:
    Lmdif() = default;
    Lmdif(const Lmdif &) = delete;
    Lmdif &operator=(const Lmdif &) = delete;
    ~Lmdif();

    // info: 0 improper input, 1 to 8 MINPACK's codes, -1 stopped by the problem,
    // -2 a residual at the start is not a finite number (badResidual tells which),
    // -3 the Jacobian at the current x is not finite (badParameter: the column whose
    // step gave residuals that are not finite numbers). MINPACK itself goes on with
    // such values and may report convergence on a gradient it could not compute.
    struct Outcome {
        int info = 0;
        long nfev = 0;
        long badResidual = -1;
        int badParameter = -1;
    };

    // Fits x (n values, changed in place) to the m residuals of `problem`.
    Outcome solve(LmProblem &problem, std::size_t m, std::size_t n, double *x, const LmControl &control);

    // After solve(): the residuals at x, the final R (n×n, column-major, upper
    // triangle) of the Jacobian's pivoted QR and the pivots (0-based: column k of R is
    // column ipvt[k] of the Jacobian).
    const double *fvec() const { return fvec_; }
    const std::vector<double> &r() const { return r_; }
    const std::vector<int> &ipvt() const { return ipvt_; }

    // MINPACK's enorm: the Euclidean norm, exact in range where a plain sum of squares
    // overflows or underflows.
    static double enorm(std::size_t n, const double *x);

private:
    void probes(const double *x, double eps);
    void jacobian(LmProblem &problem, const double *x, double eps, bool &stopped);
    void factor();
    void factorRows(std::size_t begin, std::size_t rows, double *rOut, double *qtfOut, std::size_t ldr, double *rdiag,
                    double **col);
    LmProblem *planned_ = nullptr;   // the problem whose planned columns the next factor() takes by rows
    bool byRows_ = false;            // the problem gave a Jacobian by rows in this fit
    bool tinySteps_ = false;         // a step of the last probes has no finite reciprocal
    void lmpar(double delta, double &par);
    void qrsolv(const double *diag, double *x);

    std::size_t m_ = 0, n_ = 0;
    // The m×(n + 2) storage: the m×n column-major Jacobian (overwritten by the QR), the
    // residuals and the trial residuals; kept for the next fit where it is not large
    // (core/longarrays.h), so that fits in a row do not map fresh pages.
    HugeLongVector<double> data_;
    double *fjac_ = nullptr, *fvec_ = nullptr, *wa4_ = nullptr;
    std::vector<double> r_;       // n×n: R in the upper triangle, qrsolv's work below
    std::vector<double> qtf_, diag_, rdiag_, acnorm_, wa2_, wa3_, sdiag_, lx_, lw1_, lw2_, xtrial_;
    std::vector<int> ipvt_;
    std::vector<double> xcols_;   // a copy of x per Jacobian column
    std::vector<double> hs_;      // the columns' steps
    std::vector<const double *> xs_;
    std::vector<double *> cols_;
    std::unique_ptr<bool[]> ready_;   // the columns a trial step's pass took
    bool haveReady_ = false;
    std::vector<double> blockR_;  // the row blocks' triangles stacked, for long data
    std::vector<double> blockQtf_;
    std::vector<double> blockDiag_;
    std::vector<double *> pivotCols_, blockCols_;   // the QR's columns (see qrfac)
};

// The triangle of an m×n matrix's QR without pivots (A = QR, R upper n×n) and the
// first n values of Qᵀf: all that a solver needs that works on the n×n triangle alone
// (the trust-region fit). A and f are only read: rows are copied in blocks small enough
// for the cache and factored there on the driver's kernels (long data side by side),
// the blocks' triangles stacked and factored once more, so the matrix goes through
// memory once. R is that of a plain Householder QR up to rounding and the signs of its
// rows (Q's columns' signs with them, so Rᵀ Qᵀf = Aᵀf). One object serves one
// factorisation at a time.
class TallQr {
public:
    // a column-major with leading dimension lda >= m, m >= 1; r gets n×n values
    // (column-major, zero below the diagonal), qtf n values. A null f leaves qtf
    // as it is.
    void factor(const double *a, std::size_t m, std::size_t n, std::size_t lda, const double *f, double *r,
                double *qtf);

    // Rows per block, from two blocks on (fewer rows than 2 blocks, or more than a
    // quarter of a block's rows in columns: one block).
    static constexpr std::size_t kBlockRows = 512;

private:
    std::vector<double> stackR_, stackQtf_;
};

}  // namespace velmora::fit
