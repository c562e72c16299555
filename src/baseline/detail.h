#pragma once
// Internal building blocks of the baseline methods: keyword parsing, the common call
// wrapper, banded solvers, morphology, smoothing, padding, polynomial and B-spline
// bases. Not part of the public interface; Eigen stays inside the .cpp files.
#include "baseline/baseline.h"
#include "core/errors.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::baseline::detail {

using Vec = std::vector<double>;
using Span = std::span<const double>;

// ---------------------------------------------------------------------------
// Keyword arguments of one call.
class Args {
public:
    Args(QString func, const QStringList &declared, const Record &kwargs);

    const QString &func() const { return func_; }
    bool has(const char *key) const;              // present, whatever its value
    bool isNull(const char *key) const;            // absent or given as nothing
    bool isText(const char *key) const;            // present and a text
    double real(const char *key, double fallback) const;
    std::optional<double> optReal(const char *key) const;   // absent/None -> nullopt
    qint64 integer(const char *key, qint64 fallback) const;
    std::optional<qint64> optInteger(const char *key) const;
    bool flag(const char *key, bool fallback) const;
    QString text(const char *key, const QString &fallback) const;
    // A numeric array of n values (reordered with the data when the data were sorted
    // by x); empty when absent or None.
    Vec array(const char *key, size_t n) const;
    // A list or array of numbers of any length; empty when absent or None.
    Vec numbers(const char *key) const;
    // A nested record (pad_kwargs); empty when absent or None.
    Record record(const char *key) const;

    // Range checks raising ValueError "<func>(): <key> must ...".
    [[noreturn]] void fail(const char *key, const QString &what) const;
    void setPermutation(const std::vector<size_t> *perm) { perm_ = perm; }

private:
    const Value *find(const char *key) const;
    QString func_;
    Record kw_;
    const std::vector<size_t> *perm_ = nullptr;
};

// One call of a method, after the common checks.
struct Input {
    QString name;
    Span y;                  // the data, in ascending x order
    Vec x;                   // the x values (given, or linspace(-1, 1, n))
    bool xGiven = false;
    Args args;
    size_t n() const { return y.size(); }
    Vec yOwned;              // storage of y when the data had to be reordered
};

using Impl = Result (*)(Input &in);

// Checks the keywords and the data, sorts by x when x is given unsorted, runs the
// method and puts the baseline and every per-point detail back in the caller's order.
Result dispatch(const QString &name, const QStringList &parameters, Impl impl,
                Span data, const XArg &x, const Record &kwargs);

// ---------------------------------------------------------------------------
// Banded matrices.

// Symmetric band matrix of half bandwidth k, stored by rows: at(i, j) = A(i, i + j).
class SymBand {
public:
    SymBand() = default;
    SymBand(size_t n, int k) : n_(n), k_(k), a_(n * size_t(k + 1), 0.0) {}
    size_t n() const { return n_; }
    int k() const { return k_; }
    double &at(size_t i, int j) { return a_[i * size_t(k_ + 1) + size_t(j)]; }
    double at(size_t i, int j) const { return a_[i * size_t(k_ + 1) + size_t(j)]; }
    const double *data() const { return a_.data(); }
    void addDiagonal(Span d) { for (size_t i = 0; i < n_; ++i) at(i, 0) += d[i]; }
    void addDiagonal(double d) { for (size_t i = 0; i < n_; ++i) at(i, 0) += d; }
    void scale(double s) { for (double &v : a_) v *= s; }
    // this += s * other (other's band no wider than this one's)
    void add(const SymBand &other, double s = 1.0);
    // y = A x
    Vec multiply(Span x) const;
private:
    size_t n_ = 0;
    int k_ = 0;
    Vec a_;
};

// Solves A x = b for symmetric positive definite A (banded LDL'); ValueError when the
// system is singular (too few weighted points for the penalty).
Vec solveSym(const SymBand &a, Span b);
// The same into `out` (its storage is reused when it already has the size).
void solveSymInto(const SymBand &a, Span b, Vec &out);
// (W + lam P) z = W y without forming the matrix (the Whittaker step).
void solveWhittaker(const SymBand &penalty, double lam, Span w, Span y, Vec &out);

// General band matrix with kl sub- and ku super-diagonals, solved by LU with
// partial pivoting.
class GenBand {
public:
    GenBand(size_t n, int kl, int ku);
    size_t n() const { return n_; }
    double get(size_t i, size_t j) const;
    void set(size_t i, size_t j, double v);
    void addTo(size_t i, size_t j, double v);
    Vec solve(Span b) const;   // ValueError when singular
private:
    size_t n_;
    int kl_, ku_, ld_;
    Vec ab_;
    double &ref(size_t i, size_t j) { return ab_[(size_t(kl_ + ku_) + i - j) + j * size_t(ld_)]; }
    double ref(size_t i, size_t j) const { return ab_[(size_t(kl_ + ku_) + i - j) + j * size_t(ld_)]; }
};

// D'D of the order-d difference matrix on n points (half bandwidth d).
SymBand diffPenalty(size_t n, int d);
// Coefficients of one row of the order-d difference matrix.
Vec diffCoefficients(int d);

// ---------------------------------------------------------------------------
// Small numeric helpers.
double relativeDifference(Span oldValues, Span newValues);
double norm(Span v);
double mean(Span v);
double stdev(Span v, int ddof = 0);
double median(Vec v);
double quantile(Vec v, double q);   // linear interpolation, as numpy's default
Vec gradient(Span y);               // numpy.gradient with unit spacing
double trapz(Span y, Span x);
Vec linspace(double a, double b, size_t n);
void checkDiffOrder(const Args &args, int diffOrder, size_t n, int minimum = 1);
void checkFraction(const Args &args, const char *key, double v, bool openLow, bool openHigh);
void checkWeights(const Args &args, Span w);

// ---------------------------------------------------------------------------
// Morphology (flat structuring element of 2 hw + 1 points, mirrored edges as
// scipy.ndimage's "reflect" mode).
Vec erosion(Span y, size_t hw);
Vec dilation(Span y, size_t hw);
Vec opening(Span y, size_t hw);
Vec closing(Span y, size_t hw);
// 0.5 (dilation + erosion) of the opening.
Vec avgOpening(Span y, size_t hw, const Vec *opened = nullptr);

// The half window: the given one, or the window search with the window keywords.
size_t halfWindowOrSearch(const Args &args, Span y, const char *key = "half_window");
// The window search with the window keywords of the call.
size_t searchWindow(const Args &args, Span y);

// ---------------------------------------------------------------------------
// Padding and smoothing.
struct PadMode {
    QString mode = QStringLiteral("extrapolate");
    qint64 extrapolateWindow = -1;   // -1: the pad length
};
PadMode padMode(const Args &args);                 // from "pad_kwargs"
Vec padEdges(Span y, size_t pad, const PadMode &mode);
// Moving average of 2 hw + 1 points on the data padded by hw.
Vec smoothMean(Span y, size_t hw, const PadMode &mode);
// Moving average of an already padded array, same length (edges averaged over the
// available points).
Vec movingMeanSame(Span y, size_t hw);
// 'same' convolution with a centred odd kernel (zeros outside), direct or by FFT.
Vec convolveSame(Span y, Span kernel);
// convolveSame applied `times` times (computed at once in the frequency domain for
// long kernels; the array is extended by its edge values so that nothing leaks in).
Vec convolveRepeated(Span y, Span kernel, int times);
Vec mollifierKernel(size_t hw);
Vec gaussianKernel(size_t hw, double sigma);
// Moving standard deviation over 2 hw + 1 points of the data padded by hw.
Vec rollingStd(Span y, size_t hw, const PadMode &mode, int ddof = 0);
// Running median of 2 hw + 1 points (the data padded by hw).
Vec medianFilter(Span y, size_t hw, const PadMode &mode);

// ---------------------------------------------------------------------------
// Polynomial least squares on x mapped to [-1, 1] (Legendre basis, normal equations).
class PolyBasis {
public:
    PolyBasis(Span x, int order);
    ~PolyBasis();
    PolyBasis(const PolyBasis &) = delete;
    PolyBasis &operator=(const PolyBasis &) = delete;
    int order() const { return order_; }
    // Weighted fit; the weights' Gram matrix is factored once per distinct weights
    // (call setWeights to change them).
    void setWeights(Span w);       // empty: ones
    Vec fitCoef(Span y) const;     // basis coefficients
    Vec evaluate(Span coef) const;
    Vec fit(Span y) const { return evaluate(fitCoef(y)); }
    // Coefficients in powers of the original x, lowest first (numpy.polynomial order).
    Vec powerCoef(Span coef) const;
private:
    void basisAt(size_t i, double *p) const;
    Vec t_;
    int order_;
    double xmin_, xmax_;
    Vec w_;
    struct Factor;
    std::unique_ptr<Factor> f_;
};

// Penalised B-spline (P-spline) set-up: uniform knots over the x range extended by the
// degree on both sides, num_knots + degree - 1 basis functions.
class PSpline {
public:
    PSpline(Span x, qint64 numKnots, qint64 degree, const Args &args);
    size_t numCoef() const { return m_; }
    int degree() const { return p_; }
    // B' W B (band = degree); empty weights: ones.
    SymBand gram(Span w) const;
    // B' v
    Vec transposeMultiply(Span v) const;
    Vec evaluate(Span coef) const;
    // Weighted P-spline fit of y with penalty lam D'D of the coefficients.
    Vec fit(Span y, Span w, double lam, const SymBand &penalty) const;
    // Spreads point values onto the coefficients (B'v / B'1): used for per-point
    // factors that multiply the penalty.
    Vec toCoefficients(Span v) const;
    // (D1 B)'(D1 B) with D1 the first difference of the data points.
    SymBand firstDifferenceGram() const;
private:
    size_t n_, m_;
    int p_;
    std::vector<size_t> first_;   // first basis index of each point
    Vec values_;                  // (p + 1) values per point
};

// ---------------------------------------------------------------------------
// Classification helpers.
// mask[i] = value[i] < mean + num_std * std of the values under the mask, iterated
// until the mask stops changing.
std::vector<char> iterThreshold(Span values, double numStd);
// Removes baseline runs shorter than min_length and fills tiny gaps.
void refineMask(std::vector<char> &mask, qint64 minLength);
// Linear interpolation across the non-baseline runs between the averages of the
// baseline points at each side (interp_half_window points on each side).
Vec averagedInterp(Span x, Span y, const std::vector<char> &mask, qint64 interpHalfWindow);
Vec maskToArray(const std::vector<char> &mask);

// The declared keyword parameters of a method (KeyError for an unknown name).
const QStringList &parametersOf(const QString &name);

// Defines the public function `fn` of a module on top of its implementation.
#define VELMORA_BASELINE_DEFINE(fn, impl)                                                  \
    Result fn(std::span<const double> data, const XArg &x, const Record &kwargs)          \
    {                                                                                      \
        return ::velmora::baseline::detail::dispatch(                                      \
            QStringLiteral(#fn), ::velmora::baseline::detail::parametersOf(QStringLiteral(#fn)), \
            impl, data, x, kwargs);                                                        \
    }

// Runs shorter than this many samples (or arrays shorter) work directly; longer ones
// go through the FFT.
constexpr size_t kDirectConvolution = 64;

} // namespace velmora::baseline::detail
