/*
 * Reads and checks the keyword arguments of the baseline methods, runs a method through dispatch,
 * and supplies the numeric tools the methods are built from. dispatch validates data and x, sorts
 * both by x when needed, calls the method and puts its per-point results back into the caller's
 * order; Args::array applies the same sorting to per-point arguments, so methods work in sorted
 * order throughout. The band solvers and difference penalties serve the smoothing methods, while
 * padding, sliding windows, morphology and mask helpers serve the classifying ones. Wrong types
 * raise TypeError, and bad values or singular systems raise ValueError.
 */
#include "baseline/detail.h"
#include "baseline/narrow.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>
#include <set>

namespace velmora::baseline::detail {

// ---------------------------------------------------------------------------
// Args

Args::Args(QString func, const QStringList &declared, const Record &kwargs)
    : func_(std::move(func)), kw_(kwargs)
{
    // Unknown names are refused at construction, so a misspelt option is reported instead of
    // silently leaving its default in force.
    for (const auto &entry : kw_) {
        if (!declared.contains(entry.first))
            throw TypeError(QStringLiteral("%1() got an unexpected keyword argument '%2'")
                                .arg(func_, entry.first));
    }
}

// The pointer leads into kw_, so it is valid only as long as this object lives. A null pointer
// means the key was not passed, which differs from a key passed with a null value.
const Value *Args::find(const char *key) const
{
    const QString k = QString::fromLatin1(key);
    for (const auto &entry : kw_)
        if (entry.first == k) return &entry.second;
    return nullptr;
}

bool Args::has(const char *key) const { return find(key) != nullptr; }

// True for an absent key as well as for one passed as null.
bool Args::isNull(const char *key) const
{
    const Value *v = find(key);
    return !v || v->isNull();
}

bool Args::isText(const char *key) const
{
    const Value *v = find(key);
    return v && v->isText();
}

// Ends in a throw, and callers rely on that: the code after a failed check uses the value without
// testing it again.
void Args::fail(const char *key, const QString &what) const
{
    throw ValueError(QStringLiteral("%1(): %2 %3").arg(func_, QString::fromLatin1(key), what));
}

// Only an absent key gives the fallback; a present value that is not a number is an error. Use
// optReal where null has to count as not given.
double Args::real(const char *key, double fallback) const
{
    const Value *v = find(key);
    if (!v) return fallback;
    if (!v->isNumber())
        throw TypeError(QStringLiteral("%1(): %2 must be a number, not %3")
                            .arg(func_, QString::fromLatin1(key), QString::fromLatin1(v->typeName())));
    return v->toDouble();
}

std::optional<double> Args::optReal(const char *key) const
{
    const Value *v = find(key);
    if (!v || v->isNull()) return std::nullopt;
    // The key is known to be present here, so the 0.0 is never returned; the call is made for its
    // type check.
    return real(key, 0.0);
}

qint64 Args::integer(const char *key, qint64 fallback) const
{
    const Value *v = find(key);
    if (!v) return fallback;
    if (v->isInt()) return v->toInt();
    if (v->isDouble()) {
        const double d = v->toDouble();
        // Whole doubles pass as integers: 3.0 gives 3, while 3.5 raises TypeError. The limit of
        // 9e15 lies just below 2^53, up to which a double holds each whole number exactly, and it
        // keeps the cast within range.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return qint64(d);
    }
    throw TypeError(QStringLiteral("%1(): %2 must be an integer, not %3")
                        .arg(func_, QString::fromLatin1(key), v->repr()));
}

std::optional<qint64> Args::optInteger(const char *key) const
{
    const Value *v = find(key);
    if (!v || v->isNull()) return std::nullopt;
    return integer(key, 0);
}

// Integers count as truth values, with anything but 0 as true. Doubles and texts are refused.
bool Args::flag(const char *key, bool fallback) const
{
    const Value *v = find(key);
    if (!v) return fallback;
    if (v->isBool()) return v->toBool();
    if (v->isInt()) return v->toInt() != 0;
    throw TypeError(QStringLiteral("%1(): %2 must be a truth value, not %3")
                        .arg(func_, QString::fromLatin1(key), v->repr()));
}

QString Args::text(const char *key, const QString &fallback) const
{
    const Value *v = find(key);
    if (!v) return fallback;
    if (!v->isText())
        throw TypeError(QStringLiteral("%1(): %2 must be a text, not %3")
                            .arg(func_, QString::fromLatin1(key), v->repr()));
    return v->toString();
}

// For lists whose length is free, such as the scales of cwt_br. A single number becomes a list of
// one, and the values stay in the given order, without the reordering that array() does. An empty
// result can mean absent, null or an empty list.
Vec Args::numbers(const char *key) const
{
    const Value *v = find(key);
    if (!v || v->isNull()) return {};
    if (v->isNumber()) return {v->toDouble()};
    Vec out;
    if (v->isArray()) {
        out = v->toArray();
    } else if (v->isList()) {
        for (const Value &e : v->toList()) {
            if (!e.isNumber())
                throw TypeError(QStringLiteral("%1(): %2 must hold numbers only").arg(func_, QString::fromLatin1(key)));
            out.push_back(e.toDouble());
        }
    } else {
        throw TypeError(QStringLiteral("%1(): %2 must be a list of numbers, not %3")
                            .arg(func_, QString::fromLatin1(key), QString::fromLatin1(v->typeName())));
    }
    for (double d : out)
        if (!std::isfinite(d)) fail(key, QStringLiteral("must not contain infs or NaNs"));
    return out;
}

// For arguments with one value per data point. An absent or null key gives an empty vector, which
// callers read as not given; otherwise the length must be n. Booleans in a list become 1 and 0, so
// a mask can be passed as weights.
Vec Args::array(const char *key, size_t n) const
{
    const Value *v = find(key);
    if (!v || v->isNull()) return {};
    Vec out;
    if (v->isArray()) {
        out = v->toArray();
    } else if (v->isList()) {
        for (const Value &e : v->toList()) {
            if (e.isBool()) out.push_back(e.toBool() ? 1.0 : 0.0);
            else if (e.isNumber()) out.push_back(e.toDouble());
            else throw TypeError(QStringLiteral("%1(): %2 must hold numbers only")
                                     .arg(func_, QString::fromLatin1(key)));
        }
    } else {
        throw TypeError(QStringLiteral("%1(): %2 must be an array, not %3")
                            .arg(func_, QString::fromLatin1(key), QString::fromLatin1(v->typeName())));
    }
    if (out.size() != n)
        fail(key, QStringLiteral("must have %1 values (the length of the data), not %2").arg(n).arg(out.size()));
    for (double d : out)
        if (!std::isfinite(d)) fail(key, QStringLiteral("must not contain infs or NaNs"));
    // While dispatch has sorted the points, the values have to follow them. For x = {3, 1, 2} the
    // permutation is {1, 2, 0}, and weights {a, b, c} come out as {b, c, a}. Without this each
    // weight would land on another point.
    if (perm_ && perm_->size() == n) {
        Vec sorted(n);
        for (size_t i = 0; i < n; ++i) sorted[i] = out[(*perm_)[i]];
        out.swap(sorted);
    }
    return out;
}

Record Args::record(const char *key) const
{
    const Value *v = find(key);
    if (!v || v->isNull()) return {};
    if (!v->isRecord())
        throw TypeError(QStringLiteral("%1(): %2 must be a record, not %3")
                            .arg(func_, QString::fromLatin1(key), QString::fromLatin1(v->typeName())));
    return v->toRecord();
}

// ---------------------------------------------------------------------------
// dispatch

namespace {
// Turns x_data passed as a keyword into plain numbers. Length and finiteness are checked later in
// dispatch, together with x given the direct way.
Vec valuesOf(const QString &func, const Value &v)
{
    Vec out;
    if (v.isArray()) return v.toArray();
    if (v.isList()) {
        for (const Value &e : v.toList()) {
            if (!e.isNumber())
                throw TypeError(QStringLiteral("%1(): x_data must hold numbers only").arg(func));
            out.push_back(e.toDouble());
        }
        return out;
    }
    throw TypeError(QStringLiteral("%1(): x_data must be an array, not %2")
                        .arg(func, QString::fromLatin1(v.typeName())));
}
} // namespace

// The common entry of the methods: settles where x comes from, checks the input, sorts by x, runs
// impl and undoes the sorting in its result.
Result dispatch(const QString &name, const QStringList &parameters, Impl impl,
                Span data, const XArg &x, const Record &kwargs)
{
    const bool takesX = parameters.contains(QStringLiteral("x_data"));
    QStringList declared = parameters;
    // x_data is handled here and not by Args, so it is taken out of the declared names, and below
    // out of the record too.
    declared.removeAll(QStringLiteral("x_data"));

    Record kw = kwargs;
    Vec xFromRecord;
    bool xFromRecordGiven = false;
    bool xFromRecordNone = false;
    if (kw.contains(QStringLiteral("x_data"))) {
        if (!takesX)
            throw TypeError(QStringLiteral("%1() got an unexpected keyword argument 'x_data'").arg(name));
        // The two ways of passing x exclude each other, even when one of them holds null.
        if (x.given())
            throw TypeError(QStringLiteral("%1() got multiple values for argument 'x_data'").arg(name));
        // Taken out of the copy kw, as the Args constructor would otherwise refuse the name it no
        // longer finds among the declared ones.
        const Value v = kw.take(QStringLiteral("x_data"));
        xFromRecordGiven = true;
        if (v.isNull()) xFromRecordNone = true;
        else xFromRecord = valuesOf(name, v);
    } else if (x.given() && !takesX) {
        throw TypeError(QStringLiteral("%1() got an unexpected keyword argument 'x_data'").arg(name));
    }

    Input in{name, data, {}, false, Args(name, declared, kw), {}};
    const size_t n = data.size();
    if (n == 0) throw ValueError(QStringLiteral("%1(): the data must not be empty").arg(name));
    // Checked once here, so the methods can compare, sort and sum without regard to NaN.
    for (double v : data)
        if (!std::isfinite(v)) throw ValueError(QStringLiteral("%1(): the data must not contain infs or NaNs").arg(name));

    Span xs;
    // xs may be a view into xFromRecord, which therefore has to stay alive until the values are
    // copied into in.x.
    if (x.hasValues()) xs = x.values();
    else if (xFromRecordGiven && !xFromRecordNone) xs = xFromRecord;
    const bool haveX = x.hasValues() || (xFromRecordGiven && !xFromRecordNone);
    if (haveX) {
        if (xs.size() != n)
            throw ValueError(QStringLiteral("%1(): x_data has %2 values but the data has %3")
                                 .arg(name).arg(xs.size()).arg(n));
        for (double v : xs)
            if (!std::isfinite(v)) throw ValueError(QStringLiteral("%1(): x_data must not contain infs or NaNs").arg(name));
        in.x.assign(xs.begin(), xs.end());
        in.xGiven = true;
    } else {
        // Without x the points are spread evenly over -1..1, which is already sorted, so no
        // permutation arises.
        in.x = linspace(-1.0, 1.0, n);
    }

    std::vector<size_t> perm;
    // An empty perm means the points were in order already, and both Args::array and the code
    // after impl depend on that. Only x that decreases somewhere is sorted; repeated values are
    // fine.
    if (in.xGiven && !std::is_sorted(in.x.begin(), in.x.end())) {
        perm.resize(n);
        std::iota(perm.begin(), perm.end(), size_t(0));
        // Stable, so points with equal x keep their order and the result is reproducible.
        std::stable_sort(perm.begin(), perm.end(), [&](size_t a, size_t b) { return in.x[a] < in.x[b]; });
        Vec sx(n);
        in.yOwned.resize(n);
        for (size_t i = 0; i < n; ++i) {
            sx[i] = in.x[perm[i]];
            in.yOwned[i] = data[perm[i]];
        }
        in.x.swap(sx);
        // in.y was a view of the caller's data; it now points to the sorted copy owned by the same
        // Input.
        in.y = in.yOwned;
        // Args keeps only a pointer to this local vector, which is why perm is declared outside
        // the block and lives until impl has returned.
        in.args.setPermutation(&perm);
    }

    Result r = impl(in);
    if (r.baseline.size() != n)
        throw ValueError(QStringLiteral("%1(): internal error, the baseline has %2 values for %3 points")
                             .arg(name).arg(r.baseline.size()).arg(n));
    if (!perm.empty()) {
        auto unsort = [&](Vec &v) {
            Vec out(n);
            // The inverse of the sorting: sorted place i came from perm[i]. With perm {1, 2, 0}
            // the value at sorted place 0 goes back to place 1.
            for (size_t i = 0; i < n; ++i) out[perm[i]] = v[i];
            v.swap(out);
        };
        unsort(r.baseline);
        // Detail arrays are recognised as per-point data by their length alone. tol_history is
        // exempt by name, since it holds one value per iteration and could happen to have n of
        // them.
        for (auto &entry : r.details)
            if (entry.second.isArray() && entry.second.toArray().size() == n
                && entry.first != QLatin1String("tol_history"))
                unsort(entry.second.array());
    }
    return r;
}

// ---------------------------------------------------------------------------
// Banded matrices

void SymBand::add(const SymBand &o, double s)
{
    // Only the diagonals both matrices have are added. The wider matrix must therefore be the one
    // added to, or the outer diagonals of o are lost.
    const int kk = std::min(k_, o.k_);
    for (size_t i = 0; i < n_; ++i)
        for (int j = 0; j <= kk; ++j) at(i, j) += s * o.at(i, j);
}

// Only the upper diagonals are stored, so each off-diagonal entry is used twice: once for its own
// row i and once for the mirrored entry in row i + j.
Vec SymBand::multiply(Span x) const
{
    Vec y(n_, 0.0);
    for (size_t i = 0; i < n_; ++i) {
        double acc = at(i, 0) * x[i];
        // Entries that would reach past the last row exist in the storage but are not part of the
        // matrix, so the loop stops at n_.
        for (int j = 1; j <= k_ && i + size_t(j) < n_; ++j) {
            acc += at(i, j) * x[i + size_t(j)];
            y[i + size_t(j)] += at(i, j) * x[i];
        }
        y[i] += acc;
    }
    return y;
}

namespace {
// Raised by the solvers when a pivot vanishes, for instance when fewer weighted points remain than
// the penalty needs to fix its free polynomial.
[[noreturn]] void singular()
{
    throw ValueError(QStringLiteral("the linear system is singular: too few weighted points "
                                    "for the order of the penalty"));
}

// Tri- and pentadiagonal U'DU, the common cases (diff_order 1 and 2); the forward
// substitution runs with the elimination, one division per row.
template <int K>
void solveSymNarrow(const SymBand &a, Span b, Vec &z)
{
    const size_t n = a.n();
    // reused between calls of a thread: fresh pages for every solve cost more than the
    // elimination itself on long traces
    thread_local Vec inv, u1, u2;
    inv.resize(n);
    u1.assign(n, 0.0);
    if (K == 2) u2.assign(n, 0.0);
    z.resize(n);
    // b and z may share their storage, and then the solve runs in place.
    if (z.data() != b.data()) std::copy(b.begin(), b.end(), z.begin());
    const double *band = a.data();
    double *pu1 = u1.data(), *pu2 = K == 2 ? u2.data() : nullptr, *pinv = inv.data(), *pz = z.data();
    double dPrev = 0.0, dPrev2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The band is stored by rows, K + 1 values each: the diagonal, then the entries to its
        // right.
        const double *row = band + i * size_t(K + 1);
        const double ai = row[0];
        // For the matrix {2 1; 1 2} the first pivot is 2 and u is 0.5, which makes the second
        // pivot 2 - 0.5 * 0.5 * 2 = 1.5.
        double di = ai;
        double zi = pz[i];
        if (i >= 1) {
            di -= pu1[i - 1] * pu1[i - 1] * dPrev;
            zi -= pu1[i - 1] * pz[i - 1];
        }
        if (K == 2 && i >= 2) {
            di -= pu2[i - 2] * pu2[i - 2] * dPrev2;
            zi -= pu2[i - 2] * pz[i - 2];
        }
        // Written as a negated comparison so that a NaN pivot fails it too. The limit is relative
        // to the diagonal entry, as after cancellation a pivot this small is nothing but rounding
        // error.
        if (!(di > 1e-14 * std::fabs(ai)) || !std::isfinite(di)) singular();
        const double r = 1.0 / di;
        pinv[i] = r;
        if (i + 1 < n) {
            double v = row[1];
            // The entry next to the diagonal is also changed by the row two above the next one,
            // but only in the pentadiagonal case.
            if (K == 2 && i >= 1) v -= pu1[i - 1] * pu2[i - 1] * dPrev;
            pu1[i] = v * r;
        }
        if (K == 2 && i + 2 < n) pu2[i] = row[2] * r;
        // Stored before the division by D, which the back substitution makes up for through pinv.
        // Later rows of the forward pass need the undivided value.
        pz[i] = zi;
        dPrev2 = dPrev;
        dPrev = di;
    }
    // Runs from the last row up, because z[i] depends on the finished values at i + 1 and i + 2.
    // The condition i-- > 0 lets an unsigned index stop after row 0.
    for (size_t i = n; i-- > 0;) {
        double v = pz[i] * pinv[i];
        if (i + 1 < n) v -= pu1[i] * pz[i + 1];
        if (K == 2 && i + 2 < n) v -= pu2[i] * pz[i + 2];
        pz[i] = v;
    }
}
} // namespace

// Solves (W + lam * P) z = W y, with the weights w as the diagonal W and the difference penalty as
// P. Points of weight 0 contribute nothing to the right side and are filled in by the penalty
// alone.
void solveWhittaker(const SymBand &penalty, double lam, Span w, Span y, Vec &out)
{
    const int k = penalty.k();
    if (k == 1 || k == 2) {
        const size_t n = penalty.n();
        out.resize(n);
        // For bandwidths 1 and 2 the rows are made on the fly, so the penalty is neither copied
        // nor changed. The entries left of the diagonal are read from the rows above, since only
        // the upper half is stored.
        auto row = [&](size_t i) {
            Row5 a;
            if (i >= 2 && k == 2) a.l2 = lam * penalty.at(i - 2, 2);
            if (i >= 1) a.l1 = lam * penalty.at(i - 1, 1);
            a.d = lam * penalty.at(i, 0) + w[i];
            if (i + 1 < n) a.u1 = lam * penalty.at(i, 1);
            if (k == 2 && i + 2 < n) a.u2 = lam * penalty.at(i, 2);
            a.b = w[i] * y[i];
            return a;
        };
        thread_local NarrowWork work;
        if (!solveNarrow(n, row, work, out.data())) singular();
        return;
    }
    // The general case works on a copy, so the caller can reuse the same penalty with other
    // weights in its next iteration.
    SymBand a = penalty;
    a.scale(lam);
    a.addDiagonal(w);
    Vec rhs(y.size());
    for (size_t i = 0; i < rhs.size(); ++i) rhs[i] = w[i] * y[i];
    out = solveSym(a, rhs);
}

// For bandwidths 1 and 2 the storage of out is reused, which spares an allocation when a caller
// solves repeatedly; other bandwidths assign a new vector.
void solveSymInto(const SymBand &a, Span b, Vec &out)
{
    if (a.k() == 1) return solveSymNarrow<1>(a, b, out);
    if (a.k() == 2) return solveSymNarrow<2>(a, b, out);
    out = solveSym(a, b);
}

// Factorises a into U'DU without pivoting, which needs a positive definite matrix, then solves
// forward, divides by D and solves backward. The cost grows with n times the square of the
// bandwidth.
Vec solveSym(const SymBand &a, Span b)
{
    const size_t n = a.n();
    const int k = a.k();
    if (k == 1 || k == 2) {
        Vec z;
        solveSymInto(a, b, z);
        return z;
    }
    const size_t w = size_t(k + 1);
    // U' D U with U unit upper triangular of bandwidth k; u[i*w + t] = U(i, i+t).
    Vec u(n * w, 0.0);
    Vec d(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        // Column i of U has entries only in the k rows above the diagonal, so the sums need not
        // start earlier.
        const size_t m0 = i > size_t(k) ? i - size_t(k) : 0;
        double di = a.at(i, 0);
        for (size_t m = m0; m < i; ++m) {
            const double umi = u[m * w + (i - m)];
            di -= umi * umi * d[m];
        }
        const double scale = std::fabs(a.at(i, 0));
        if (!(di > 1e-14 * scale) || !std::isfinite(di))
            throw ValueError(QStringLiteral("the linear system is singular: too few weighted points "
                                            "for the order of the penalty"));
        d[i] = di;
        const size_t jmax = std::min(n - 1, i + size_t(k));
        for (size_t j = i + 1; j <= jmax; ++j) {
            double v = a.at(i, int(j - i));
            const size_t mj = j > size_t(k) ? j - size_t(k) : 0;
            // A row m contributes only if both columns i and j lie within its band, hence the
            // later of the two starts.
            for (size_t m = std::max(m0, mj); m < i; ++m)
                v -= u[m * w + (i - m)] * u[m * w + (j - m)] * d[m];
            u[i * w + (j - i)] = v / di;
        }
    }
    Vec z(b.begin(), b.end());
    for (size_t i = 0; i < n; ++i) {
        const size_t m0 = i > size_t(k) ? i - size_t(k) : 0;
        double v = z[i];
        for (size_t m = m0; m < i; ++m) v -= u[m * w + (i - m)] * z[m];
        z[i] = v;
    }
    for (size_t i = 0; i < n; ++i) z[i] /= d[i];
    for (size_t ii = n; ii-- > 0;) {
        double v = z[ii];
        const size_t jmax = std::min(n - 1, ii + size_t(k));
        for (size_t j = ii + 1; j <= jmax; ++j) v -= u[ii * w + (j - ii)] * z[j];
        z[ii] = v;
    }
    return z;
}

// The extra kl diagonals are room for fill-in: row swaps during pivoting can widen the upper half
// from ku to kl + ku diagonals.
GenBand::GenBand(size_t n, int kl, int ku)
    : n_(n), kl_(kl), ku_(ku), ld_(2 * kl + ku + 1), ab_(n * size_t(2 * kl + ku + 1), 0.0) {}

// Reads outside the band give 0, the value the full matrix has there. set and addTo make no such
// test, so their callers must stay within the band.
double GenBand::get(size_t i, size_t j) const
{
    if (i > j + size_t(kl_) || j > i + size_t(ku_)) return 0.0;
    return ref(i, j);
}

void GenBand::set(size_t i, size_t j, double v) { ref(i, j) = v; }
void GenBand::addTo(size_t i, size_t j, double v) { ref(i, j) += v; }

Vec GenBand::solve(Span b) const
{
    // LU with partial pivoting in LAPACK's band layout (as dgbtf2/dgbtrs).
    GenBand lu = *this;
    const size_t n = n_;
    const size_t kv = size_t(kl_ + ku_);
    std::vector<size_t> piv(n);
    size_t ju = 0;
    double scale = 0.0;
    for (double v : ab_) scale = std::max(scale, std::fabs(v));
    for (size_t j = 0; j < n; ++j) {
        const size_t km = std::min(size_t(kl_), n - 1 - j);
        size_t jp = 0;
        double best = std::fabs(lu.ref(j, j));
        for (size_t p = 1; p <= km; ++p) {
            const double v = std::fabs(lu.ref(j + p, j));
            if (v > best) { best = v; jp = p; }
        }
        piv[j] = j + jp;
        // Two limits: one relative to the largest entry, for a matrix that is singular up to
        // rounding, and an absolute one for a matrix of zeros, where the relative limit would
        // itself be 0. The negation catches NaN as well.
        if (!(best > 1e-300) || !(best > 1e-15 * scale))
            throw ValueError(QStringLiteral("the linear system is singular"));
        // ju is the last column touched so far. A pivot row taken from jp rows below reaches jp
        // columns further right, so the swaps and updates have to extend that far.
        ju = std::max(ju, std::min(j + size_t(ku_) + jp, n - 1));
        // The swap starts at column j, so the multipliers stored in earlier columns stay where
        // they are. The forward substitution below must therefore swap x step by step between its
        // updates, not all at once beforehand.
        if (jp != 0)
            for (size_t c = j; c <= ju; ++c) std::swap(lu.ref(j, c), lu.ref(j + jp, c));
        const double pivot = lu.ref(j, j);
        for (size_t r = j + 1; r <= j + km; ++r) lu.ref(r, j) /= pivot;
        for (size_t c = j + 1; c <= ju; ++c) {
            const double ujc = lu.ref(j, c);
            if (ujc == 0.0) continue;
            for (size_t r = j + 1; r <= j + km; ++r) lu.ref(r, c) -= lu.ref(r, j) * ujc;
        }
    }
    Vec x(b.begin(), b.end());
    for (size_t j = 0; j < n; ++j) {
        const size_t km = std::min(size_t(kl_), n - 1 - j);
        if (piv[j] != j) std::swap(x[j], x[piv[j]]);
        for (size_t r = j + 1; r <= j + km; ++r) x[r] -= lu.ref(r, j) * x[j];
    }
    for (size_t jj = n; jj-- > 0;) {
        x[jj] /= lu.ref(jj, jj);
        // U has up to kl + ku diagonals above the main one after pivoting, so the back
        // substitution uses kv and not ku_.
        const size_t r0 = jj > kv ? jj - kv : 0;
        for (size_t r = r0; r < jj; ++r) x[r] -= lu.ref(r, jj) * x[jj];
    }
    return x;
}

// Gives {-1, 1} for d = 1 and {1, -2, 1} for d = 2, the weights of one row of the difference
// matrix D.
Vec diffCoefficients(int d)
{
    // (-1)^(d-m) binomial(d, m), m = 0..d
    Vec c(size_t(d) + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < d; ++k) {
        // multiply by (z - 1)
        for (int m = k + 1; m >= 1; --m) c[size_t(m)] = c[size_t(m - 1)] - c[size_t(m)];
        c[0] = -c[0];
    }
    // the loop builds (z - 1)^d with coefficient of z^m at c[m]
    return c;
}

// Builds P = D'D, where D takes d-th differences, so z'Pz is the sum of the squared differences of
// z. For d = 2 an inner row holds 6, -4, 1 from the diagonal on, while row 0 holds 1, -2, 1
// because fewer differences touch it.
SymBand diffPenalty(size_t n, int d)
{
    SymBand p(n, d);
    // Too few points for even one difference: the penalty stays all zero.
    if (n <= size_t(d)) return p;
    const Vec c = diffCoefficients(d);
    const size_t rows = n - size_t(d);
    // interior rows are all alike: compute them once
    if (rows > size_t(4 * d + 2)) {
        Vec interior(size_t(d) + 1, 0.0);
        for (int j = 0; j <= d; ++j)
            for (int a = 0; a + j <= d; ++a) interior[size_t(j)] += c[size_t(a)] * c[size_t(a + j)];
        SymBand edge(n, d);
        // rows 0..d-1 and n-d..n-1 from the sum below; the rest copied
        for (size_t r = 0; r < rows; ++r) {
            // Differences in the middle touch no edge row, so leaving them out changes nothing in
            // the rows that are later taken from edge.
            if (r >= size_t(2 * d) && r + 2 * size_t(d) < rows) continue;
            for (int a = 0; a <= d; ++a)
                for (int b = a; b <= d; ++b) edge.at(r + size_t(a), b - a) += c[size_t(a)] * c[size_t(b)];
        }
        for (size_t i = 0; i < n; ++i) {
            // A row is inner when all d + 1 differences that can contain its point exist, which
            // fails only for the first and last d rows.
            const bool inner = i >= size_t(d) && i + size_t(d) < n;
            for (int j = 0; j <= d; ++j) p.at(i, j) = inner && i + size_t(j) < n ? interior[size_t(j)] : edge.at(i, j);
        }
        return p;
    }
    for (size_t r = 0; r < rows; ++r)
        for (int a = 0; a <= d; ++a)
            for (int b = a; b <= d; ++b)
                p.at(r + size_t(a), b - a) += c[size_t(a)] * c[size_t(b)];
    return p;
}

// Holds the scaled penalty as complete rows of five entries, but stores only the differing ones:
// the first d, the last d and one middle row that stands for the rest. Five entries per row
// suffice for orders up to 2.
Stencil::Stencil(size_t n, int diffOrder, double scale) : n_(n)
{
    const size_t d = size_t(diffOrder);
    const Vec c = diffCoefficients(diffOrder);
    // (D'D)(i, j), j >= i: rows r of D with r <= i, j - d <= r <= n - 1 - d
    auto entry = [&](size_t i, size_t j) -> double {
        if (j >= n || j > i + d || n <= d) return 0.0;
        double s = 0.0;
        const size_t lo = j > d ? j - d : 0;
        for (size_t r = lo; r <= i && r + d < n; ++r) s += c[i - r] * c[j - r];
        return s;
    };
    auto rowAt = [&](size_t i) {
        Row5 a;
        a.l2 = i >= 2 ? scale * entry(i - 2, i) : 0.0;
        a.l1 = i >= 1 ? scale * entry(i - 1, i) : 0.0;
        a.d = scale * entry(i, i);
        a.u1 = scale * entry(i, i + 1);
        a.u2 = scale * entry(i, i + 2);
        return a;
    };
    // For d = 2 and 1000 points head_ is 2 and five rows are kept in all. With 6 points or fewer
    // each row is stored and mid_ is not used.
    head_ = n <= 2 * d + 2 ? n : d;
    for (size_t i = 0; i < head_; ++i) ends_.push_back(rowAt(i));
    if (head_ < n) {
        for (size_t i = n - head_; i < n; ++i) ends_.push_back(rowAt(i));
        mid_ = rowAt(d);
    }
}

// Adds s times o, row by row. Both must be built for the same n.
Stencil Stencil::plus(const Stencil &o, double s) const
{
    Stencil r;
    r.n_ = n_;
    // The longer head wins, so that rows which are special in either operand stay special in the
    // sum. If one operand stores all its rows, so does the result.
    r.head_ = std::max(head_, o.head_);
    auto sum = [&](size_t i) {
        const Row5 &a = at(i), &b = o.at(i);
        Row5 c;
        c.l2 = a.l2 + s * b.l2;
        c.l1 = a.l1 + s * b.l1;
        c.d = a.d + s * b.d;
        c.u1 = a.u1 + s * b.u1;
        c.u2 = a.u2 + s * b.u2;
        return c;
    };
    for (size_t i = 0; i < r.head_; ++i) r.ends_.push_back(sum(i));
    if (r.head_ < n_) {
        for (size_t i = n_ - r.head_; i < n_; ++i) r.ends_.push_back(sum(i));
        r.mid_ = sum(r.head_);
    }
    return r;
}

// ---------------------------------------------------------------------------
// Small numeric helpers

double norm(Span v)
{
    double s = 0.0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

// The change from old to new as a fraction of the size of old, used as the stopping measure of
// iterations. The epsilon keeps an all-zero old baseline from dividing by zero.
double relativeDifference(Span oldValues, Span newValues)
{
    double s = 0.0;
    for (size_t i = 0; i < oldValues.size(); ++i) {
        const double d = newValues[i] - oldValues[i];
        s += d * d;
    }
    return std::sqrt(s) / std::max(norm(oldValues), std::numeric_limits<double>::epsilon());
}

double mean(Span v)
{
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    double s = 0.0;
    for (double x : v) s += x;
    return s / double(v.size());
}

// ddof is taken off the count in the divisor: 0 for the spread of the values themselves, 1 for the
// estimate from a sample. With no more than ddof values the result is NaN, not an error.
double stdev(Span v, int ddof)
{
    if (v.size() <= size_t(ddof)) return std::numeric_limits<double>::quiet_NaN();
    const double m = mean(v);
    double s = 0.0;
    for (double x : v) s += (x - m) * (x - m);
    return std::sqrt(s / double(v.size() - size_t(ddof)));
}

// Interpolates linearly between the two nearest ranks. For {4, 1, 3, 2} and q = 0.5 the position
// is 1.5, between the ranks holding 2 and 3, which gives 2.5. v is taken by value because
// nth_element reorders it.
double quantile(Vec v, double q)
{
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    const double pos = q * double(v.size() - 1);
    const size_t lo = size_t(std::floor(pos));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(lo), v.end());
    const double a = v[lo];
    double b = a;
    // After nth_element everything right of lo is at least as large as v[lo], so the smallest
    // value there is the next rank; no full sort is needed.
    if (hi != lo) b = *std::min_element(v.begin() + std::ptrdiff_t(lo) + 1, v.end());
    return a + (pos - double(lo)) * (b - a);
}

double median(Vec v) { return quantile(std::move(v), 0.5); }

// Slope per point, regardless of x: central differences inside, one-sided ones at both ends. {1,
// 4, 9} gives {3, 4, 5}. A single point has slope 0.
Vec gradient(Span y)
{
    const size_t n = y.size();
    Vec g(n, 0.0);
    if (n < 2) return g;
    g[0] = y[1] - y[0];
    g[n - 1] = y[n - 1] - y[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) g[i] = 0.5 * (y[i + 1] - y[i - 1]);
    return g;
}

// x must have at least as many values as y. Fewer than two points give an area of 0.
double trapz(Span y, Span x)
{
    double s = 0.0;
    for (size_t i = 1; i < y.size(); ++i) s += 0.5 * (y[i] + y[i - 1]) * (x[i] - x[i - 1]);
    return s;
}

Vec linspace(double a, double b, size_t n)
{
    Vec v(n);
    // Handled apart because the step would divide by zero; a single point gets the lower end.
    if (n == 1) { v[0] = a; return v; }
    const double step = (b - a) / double(n - 1);
    for (size_t i = 0; i < n; ++i) v[i] = a + step * double(i);
    // Rounding in a + step * i can miss b slightly, so the last value is set exactly.
    if (n > 1) v[n - 1] = b;
    return v;
}

// The range is tested first, so that a negative order gets the range message and does not reach
// the cast to size_t.
void checkDiffOrder(const Args &args, int diffOrder, size_t n, int minimum)
{
    if (diffOrder < minimum || diffOrder > 20)
        args.fail("diff_order", QStringLiteral("must be between %1 and 20, not %2").arg(minimum).arg(diffOrder));
    if (size_t(diffOrder) >= n)
        args.fail("diff_order", QStringLiteral("must be smaller than the number of points (%1)").arg(n));
}

// openLow and openHigh exclude the values 0 and 1 themselves. NaN fails both comparisons and is
// refused too.
void checkFraction(const Args &args, const char *key, double v, bool openLow, bool openHigh)
{
    const bool lowOk = openLow ? v > 0.0 : v >= 0.0;
    const bool highOk = openHigh ? v < 1.0 : v <= 1.0;
    if (!(lowOk && highOk))
        args.fail(key, QStringLiteral("must be between 0 and 1, not %1").arg(v));
}

// Zero is allowed and so is an empty span, which stands for weights that were not given.
void checkWeights(const Args &args, Span w)
{
    for (double v : w)
        if (v < 0.0) args.fail("weights", QStringLiteral("must not be negative"));
}

// ---------------------------------------------------------------------------
// Morphology

namespace {
// Index into the data mirrored at both ends (d c b a | a b c d | d c b a).
inline size_t reflectIndex(std::ptrdiff_t i, size_t n)
{
    // The mirrored data repeats every 2n points. For n = 4, index -1 gives 7 and then 0, index 4
    // gives 3, and index 5 gives 2. The correction for m < 0 is needed because % keeps the sign of
    // i in C++.
    const std::ptrdiff_t period = std::ptrdiff_t(2 * n);
    std::ptrdiff_t m = i % period;
    if (m < 0) m += period;
    if (m >= std::ptrdiff_t(n)) m = period - 1 - m;
    return size_t(m);
}

// Running minimum or maximum over 2 hw + 1 points of the mirrored data, by van Herk /
// Gil-Werman: block-wise prefix and suffix extremes, three comparisons per point.
template <class Pick>
Vec slidingExtreme(Span y, size_t hw, Pick pick)
{
    const size_t n = y.size();
    if (n == 0) return {};
    hw = std::min(hw, n);   // a window of 2n points or more already covers every value
    if (hw == 0) return Vec(y.begin(), y.end());
    const size_t w = 2 * hw + 1;
    const size_t m = n + 2 * hw;
    // Rounded up so that the last block is complete. With 5 points and hw = 1 the padded length is
    // 7, the window 3 and the number of blocks 3.
    const size_t blocks = (m + w - 1) / w;
    const size_t len = blocks * w;
    Vec p(len), pre(len), suf(len);
    for (size_t j = 0; j < len; ++j) {
        const std::ptrdiff_t src = std::ptrdiff_t(j) - std::ptrdiff_t(hw);
        // The places past m only fill up the last block. No window reaches them, as the last one
        // ends at m - 1.
        p[j] = j < m ? y[reflectIndex(src, n)] : p[m - 1];
    }
    for (size_t b = 0; b < len; b += w) {
        pre[b] = p[b];
        for (size_t j = b + 1; j < b + w; ++j) pre[j] = pick(pre[j - 1], p[j]);
        suf[b + w - 1] = p[b + w - 1];
        for (size_t j = b + w - 1; j-- > b;) suf[j] = pick(suf[j + 1], p[j]);
    }
    Vec out(n);
    // window of point i: p[i .. i + w - 1]
    for (size_t i = 0; i < n; ++i) out[i] = pick(suf[i], pre[i + w - 1]);
    return out;
}
} // namespace

// The running minimum over 2 hw + 1 points; hw = 0 returns the data unchanged.
Vec erosion(Span y, size_t hw)
{
    return slidingExtreme(y, hw, [](double a, double b) { return a < b ? a : b; });
}

Vec dilation(Span y, size_t hw)
{
    return slidingExtreme(y, hw, [](double a, double b) { return a > b ? a : b; });
}

// The minimum followed by the maximum removes peaks narrower than the window and leaves wider ones
// at their height; the result never lies above y. closing is the mirror image and fills narrow
// dips.
Vec opening(Span y, size_t hw) { return dilation(erosion(y, hw), hw); }
Vec closing(Span y, size_t hw) { return erosion(dilation(y, hw), hw); }

// Averages the dilation and erosion of the opening, which softens its steps. A caller that already
// has the opening for the same hw can pass it and save two passes.
Vec avgOpening(Span y, size_t hw, const Vec *opened)
{
    const Vec op = opened ? *opened : opening(y, hw);
    const Vec di = dilation(op, hw);
    const Vec er = erosion(op, hw);
    Vec out(y.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = 0.5 * (di[i] + er[i]);
    return out;
}

size_t searchWindow(const Args &args, Span y)
{
    const qint64 increment = args.integer("increment", 1);
    const qint64 maxHits = args.integer("max_hits", 3);
    const double windowTol = args.real("window_tol", 1e-6);
    const auto maxHw = args.optInteger("max_half_window");
    const auto minHw = args.optInteger("min_half_window");
    if (increment < 1) args.fail("increment", QStringLiteral("must be at least 1"));
    if (maxHits < 1) args.fail("max_hits", QStringLiteral("must be at least 1"));
    if (maxHw && *maxHw < 1) args.fail("max_half_window", QStringLiteral("must be at least 1"));
    if (minHw && *minHw < 1) args.fail("min_half_window", QStringLiteral("must be at least 1"));
    // The values are capped at 2^30 before they are narrowed to int. -1 tells optimizeWindow that
    // a limit was not given, which is why 0 and negative numbers are refused above.
    return size_t(optimizeWindow(y, int(std::min<qint64>(increment, 1 << 30)),
                                 int(std::min<qint64>(maxHits, 1 << 30)), windowTol,
                                 maxHw ? int(std::min<qint64>(*maxHw, 1 << 30)) : -1,
                                 minHw ? int(std::min<qint64>(*minHw, 1 << 30)) : -1));
}

// A window larger than the data is cut to n here, not refused. The search options are read and
// checked only when the key is absent or null.
size_t halfWindowOrSearch(const Args &args, Span y, const char *key)
{
    const auto hw = args.optInteger(key);
    if (!hw) return searchWindow(args, y);
    if (*hw < 1) args.fail(key, QStringLiteral("must be at least 1, not %1").arg(*hw));
    return size_t(std::min<qint64>(*hw, qint64(y.size())));
}

// ---------------------------------------------------------------------------
// Padding and smoothing

PadMode padMode(const Args &args)
{
    PadMode m;
    const Record r = args.record("pad_kwargs");
    // Starts from the defaults of PadMode and overrides what the record names. Unknown keys are
    // errors, and a null extrapolate_window keeps the default.
    for (const auto &entry : r) {
        if (entry.first == QLatin1String("mode")) {
            if (!entry.second.isText()) args.fail("pad_kwargs", QStringLiteral("mode must be a text"));
            m.mode = entry.second.toString();
        } else if (entry.first == QLatin1String("extrapolate_window")) {
            if (entry.second.isNull()) continue;
            if (!entry.second.isNumber()) args.fail("pad_kwargs", QStringLiteral("extrapolate_window must be a number"));
            m.extrapolateWindow = entry.second.asInt();
            if (m.extrapolateWindow < 1) args.fail("pad_kwargs", QStringLiteral("extrapolate_window must be at least 1"));
        } else {
            args.fail("pad_kwargs", QStringLiteral("has an unknown key '%1'").arg(entry.first));
        }
    }
    static const QStringList modes = {"extrapolate", "edge", "reflect", "symmetric", "wrap", "constant"};
    if (!modes.contains(m.mode))
        args.fail("pad_kwargs", QStringLiteral("mode '%1' is not one of %2").arg(m.mode, modes.join(", ")));
    return m;
}

// Returns the data with pad extra values on each side, so that data point i sits at pad + i.
// Callers cut the same amount off again after filtering.
Vec padEdges(Span y, size_t pad, const PadMode &mode)
{
    const size_t n = y.size();
    Vec out(n + 2 * pad);
    std::copy(y.begin(), y.end(), out.begin() + std::ptrdiff_t(pad));
    if (pad == 0 || n == 0) return out;
    if (mode.mode == QLatin1String("extrapolate")) {
        // Without a window of its own the line is fitted to as many points as are padded, but to
        // no more than there are.
        size_t w = mode.extrapolateWindow > 0 ? size_t(mode.extrapolateWindow) : pad;
        w = std::max<size_t>(1, std::min(w, n));
        auto line = [&](size_t start) {   // least-squares line through y[start .. start+w)
            if (w == 1) return std::pair<double, double>(y[start], 0.0);
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            for (size_t i = 0; i < w; ++i) {
                const double xi = double(start + i), yi = y[start + i];
                sx += xi; sy += yi; sxx += xi * xi; sxy += xi * yi;
            }
            const double dw = double(w);
            const double den = dw * sxx - sx * sx;
            // The denominator is zero when the positions do not vary; a flat line through the mean
            // then replaces the division.
            const double slope = den != 0.0 ? (dw * sxy - sx * sy) / den : 0.0;
            const double icpt = (sy - slope * sx) / dw;
            return std::pair<double, double>(icpt, slope);
        };
        auto [a0, s0] = line(0);
        auto [a1, s1] = line(n - w);
        if (w == 1) { a0 = y[0]; a1 = y[n - 1]; }
        for (size_t i = 0; i < pad; ++i) {
            // Positions count from the first data point: the left padding covers -pad..-1 and the
            // right one n..n + pad - 1, which continues both lines without a gap.
            const double xl = -double(pad - i);
            out[i] = w == 1 ? a0 : a0 + s0 * xl;
            const double xr = double(n + i);
            out[n + pad + i] = w == 1 ? a1 : a1 + s1 * xr;
        }
        return out;
    }
    for (size_t i = 0; i < pad; ++i) {
        const std::ptrdiff_t left = -std::ptrdiff_t(pad - i);
        const std::ptrdiff_t right = std::ptrdiff_t(n + i);
        auto pick = [&](std::ptrdiff_t j) -> double {
            const std::ptrdiff_t nn = std::ptrdiff_t(n);
            if (mode.mode == QLatin1String("edge")) return j < 0 ? y[0] : y[n - 1];
            if (mode.mode == QLatin1String("constant")) return 0.0;
            if (mode.mode == QLatin1String("wrap")) {
                std::ptrdiff_t m = j % nn;
                if (m < 0) m += nn;
                return y[size_t(m)];
            }
            if (mode.mode == QLatin1String("symmetric")) return y[reflectIndex(j, n)];
            // reflect without repeating the edge value: period 2n - 2
            if (n == 1) return y[0];
            const std::ptrdiff_t period = 2 * nn - 2;
            std::ptrdiff_t m = j % period;
            if (m < 0) m += period;
            // Here the edge value is not repeated: with n = 4 the period is 6, and index -1 gives
            // 5 and then 1, where symmetric would give 0.
            if (m >= nn) m = period - m;
            return y[size_t(m)];
        };
        out[i] = pick(left);
        out[n + pad + i] = pick(right);
    }
    return out;
}

// Near the ends the window shrinks to the points that exist, and the sum is divided by their
// number. Prefix sums make the cost independent of hw.
Vec movingMeanSame(Span y, size_t hw)
{
    const size_t n = y.size();
    Vec out(n);
    if (hw == 0 || n == 0) return Vec(y.begin(), y.end());
    Vec cs(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) cs[i + 1] = cs[i] + y[i];
    for (size_t i = 0; i < n; ++i) {
        const size_t lo = i > hw ? i - hw : 0;
        const size_t hi = std::min(n, i + hw + 1);
        out[i] = (cs[hi] - cs[lo]) / double(hi - lo);
    }
    return out;
}

// Pads first so that each point kept has a full window of 2 hw + 1 values; the shortened windows
// of movingMeanSame fall into the padding and are cut off.
Vec smoothMean(Span y, size_t hw, const PadMode &mode)
{
    if (hw == 0) return Vec(y.begin(), y.end());
    const Vec p = padEdges(y, hw, mode);
    const Vec m = movingMeanSame(p, hw);
    return Vec(m.begin() + std::ptrdiff_t(hw), m.begin() + std::ptrdiff_t(hw + y.size()));
}

Vec mollifierKernel(size_t hw)
{
    Vec k(2 * hw + 1);
    double s = 0.0;
    for (size_t i = 0; i < k.size(); ++i) {
        // Dividing by hw + 1 keeps t strictly between -1 and 1, as at 1 the exponent would divide
        // by zero. For hw = 1 the three positions are -0.5, 0 and 0.5.
        const double t = (double(i) - double(hw)) / double(hw + 1);
        k[i] = std::exp(-1.0 / (1.0 - t * t));
        s += k[i];
    }
    for (double &v : k) v /= s;
    return k;
}

Vec gaussianKernel(size_t hw, double sigma)
{
    Vec k(2 * hw + 1);
    double s = 0.0;
    for (size_t i = 0; i < k.size(); ++i) {
        const double t = double(i) - double(hw);
        // A sigma of 0 or less gives a single 1 in the centre, a kernel that changes nothing.
        k[i] = sigma > 0 ? std::exp(-0.5 * t * t / (sigma * sigma)) : (t == 0 ? 1.0 : 0.0);
        s += k[i];
    }
    // Dividing by the sum makes the weights add up to 1 although the tails are cut at hw, so a
    // constant signal keeps its level.
    for (double &v : k) v /= s;
    return k;
}

Vec rollingStd(Span y, size_t hw, const PadMode &mode, int ddof)
{
    const size_t n = y.size();
    const Vec p = padEdges(y, hw, mode);
    // Taking the overall mean off first keeps the running squares small. On a high offset the
    // difference of two large sums would otherwise lose the digits that hold the variance.
    const double m0 = mean(y);
    Vec c1(p.size() + 1, 0.0), c2(p.size() + 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i) {
        const double v = p[i] - m0;
        c1[i + 1] = c1[i] + v;
        c2[i + 1] = c2[i] + v * v;
    }
    const double w = double(2 * hw + 1);
    Vec out(n);
    for (size_t i = 0; i < n; ++i) {
        const double s1 = c1[i + 2 * hw + 1] - c1[i];
        const double s2 = c2[i + 2 * hw + 1] - c2[i];
        // The floor of 1 avoids a division by zero for hw = 0 with ddof 1, where the deviation
        // comes out as 0.
        const double var = (s2 - s1 * s1 / w) / std::max(1.0, w - double(ddof));
        out[i] = std::sqrt(std::max(0.0, var));
    }
    return out;
}

// Keeps the window sorted in two halves and moves it along one point at a time, so a step costs
// the logarithm of the window size.
Vec medianFilter(Span y, size_t hw, const PadMode &mode)
{
    const size_t n = y.size();
    if (hw == 0) return Vec(y.begin(), y.end());
    const Vec p = padEdges(y, hw, mode);
    // Two multisets: lower half and upper half of the window.
    std::multiset<double> lo, hi;
    // Keeps lo as large as hi or one larger. The window has an odd number of points, so the
    // largest value of lo is the median.
    auto balance = [&]() {
        while (lo.size() > hi.size() + 1) { auto it = std::prev(lo.end()); hi.insert(*it); lo.erase(it); }
        while (hi.size() > lo.size()) { auto it = hi.begin(); lo.insert(*it); hi.erase(it); }
    };
    auto insert = [&](double v) {
        if (lo.empty() || v <= *std::prev(lo.end())) lo.insert(v); else hi.insert(v);
        balance();
    };
    auto erase = [&](double v) {
        // Equal values may sit in both halves; it does not matter which copy goes, as balance
        // restores the sizes.
        auto it = lo.find(v);
        if (it != lo.end()) lo.erase(it); else hi.erase(hi.find(v));
        balance();
    };
    const size_t w = 2 * hw + 1;
    Vec out(n);
    for (size_t i = 0; i < w; ++i) insert(p[i]);
    for (size_t i = 0; i < n; ++i) {
        out[i] = *std::prev(lo.end());
        // The outgoing point is p[i] and the incoming one p[i + w]. Nothing is moved after the
        // last point, because p ends there.
        if (i + 1 < n) { erase(p[i]); insert(p[i + w]); }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Classification helpers

std::vector<char> iterThreshold(Span values, double numStd)
{
    // The threshold mean + num_std * std is recomputed on the points below it until the
    // set settles. With a small num_std the set would keep shrinking (each pass cuts the
    // upper tail of what is left); the search then stops before it keeps fewer than
    // half of the points.
    const size_t n = values.size();
    std::vector<char> mask(n, 1);
    std::vector<char> next(n);
    // The limit ends the search should the set swing between states without settling.
    for (int iter = 0; iter < 1000; ++iter) {
        double s = 0.0, s2 = 0.0;
        size_t c = 0;
        for (size_t i = 0; i < n; ++i)
            if (mask[i]) { s += values[i]; ++c; }
        if (c < 2) break;
        const double m = s / double(c);
        for (size_t i = 0; i < n; ++i)
            if (mask[i]) s2 += (values[i] - m) * (values[i] - m);
        const double sd = std::sqrt(s2 / double(c - 1));
        const double threshold = m + numStd * sd;
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            // Tested on all values and not just on the current set, so a point dropped earlier can
            // return when the threshold rises.
            next[i] = values[i] < threshold ? 1 : 0;
            kept += size_t(next[i]);
        }
        if (next == mask) break;
        // The first pass is exempt from the test and is taken whatever it keeps; from the second
        // pass on, a set under half of the points is rejected and the previous one returned.
        if (iter > 0 && 2 * kept < n) break;
        mask.swap(next);
    }
    return mask;
}

void refineMask(std::vector<char> &mask, qint64 minLength)
{
    const size_t n = mask.size();
    if (minLength <= 1) return;
    // Baseline runs shorter than min_length are taken as part of the peaks around them,
    // and peak runs shorter than min_length as noise within the baseline.
    for (char target : {char(1), char(0)}) {
        size_t i = 0;
        while (i < n) {
            if (mask[i] != target) { ++i; continue; }
            size_t j = i;
            while (j < n && mask[j] == target) ++j;
            // A short peak run at either end is kept, as it may be the visible part of a wider
            // peak. Short baseline runs are removed at the ends as well.
            const bool interior = i > 0 && j < n;
            if (qint64(j - i) < minLength && (target == 1 || interior))
                for (size_t k = i; k < j; ++k) mask[k] = char(1 - target);
            i = j;
        }
    }
}

// Baseline points keep their data values, while peak runs are bridged by straight lines in x. The
// lines start and end at averages of the baseline points within interpHalfWindow, so that noise in
// a single edge point does not tilt them.
Vec averagedInterp(Span x, Span y, const std::vector<char> &mask, qint64 interpHalfWindow)
{
    const size_t n = y.size();
    Vec out(y.begin(), y.end());
    const size_t h = size_t(std::max<qint64>(0, interpHalfWindow));
    size_t firstBase = n, lastBase = n;
    for (size_t i = 0; i < n; ++i)
        if (mask[i]) { if (firstBase == n) firstBase = i; lastBase = i; }
    if (firstBase == n) return out;   // no baseline points: the data itself
    auto averageAround = [&](size_t i) {
        const size_t lo = i > h ? i - h : 0;
        const size_t hi = std::min(n - 1, i + h);
        double s = 0.0;
        size_t c = 0;
        // Only baseline points enter the average, so the flank of the peak next to i does not
        // raise it.
        for (size_t k = lo; k <= hi; ++k)
            if (mask[k]) { s += y[k]; ++c; }
        return c ? s / double(c) : y[i];
    };
    // leading and trailing peak runs take the nearest baseline average
    const double first = averageAround(firstBase);
    for (size_t i = 0; i < firstBase; ++i) out[i] = first;
    const double lastV = averageAround(lastBase);
    for (size_t i = lastBase + 1; i < n; ++i) out[i] = lastV;
    size_t i = firstBase;
    while (i < lastBase) {
        if (mask[i + 1]) { ++i; continue; }
        const size_t left = i;
        // Ends at lastBase at the latest, which is a baseline point.
        size_t right = i + 1;
        while (!mask[right]) ++right;
        const double yl = averageAround(left);
        const double yr = averageAround(right);
        const double dx = x[right] - x[left];
        // Both edge points are replaced by their averages too, so the line joins without a step.
        // With averages 2 and 4 at x = 0 and x = 4, the values are 2, 2.5, 3, 3.5 and 4.
        for (size_t k = left; k <= right; ++k) {
            // Edge points with the same x leave no room for a slope, and the whole run takes the
            // left average.
            const double t = dx != 0.0 ? (x[k] - x[left]) / dx : 0.0;
            out[k] = yl + t * (yr - yl);
        }
        i = right;
    }
    return out;
}

// Gives the 0/1 form that serves as fit weights, as input to erosion and as a reported detail.
Vec maskToArray(const std::vector<char> &mask)
{
    Vec out(mask.size());
    for (size_t i = 0; i < mask.size(); ++i) out[i] = mask[i] ? 1.0 : 0.0;
    return out;
}

} // namespace velmora::baseline::detail
