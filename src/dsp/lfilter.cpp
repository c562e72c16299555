/*
 * Runs IIR filters over double or float traces and returns the result as new double arrays. The
 * public overloads at the end forward to templates that check the input, set up the start state,
 * copy the samples into a double buffer and filter that buffer in place. The state vector passed
 * along is both input and output: each kernel leaves the final state in it, so consecutive calls
 * continue one signal. A step of -1 with a pointer to the last sample runs the same kernels
 * backward. Section cascades over long traces are split into parallel blocks whose start states
 * are repaired afterwards.
 */
#include "dsp/lfilter.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora::dsp {

namespace {

// The kernels read coefficients 0, 1, 2, 4 and 5 of a section and skip index 3, so a section with
// another a0 would be filtered as if it were 1. Sections are rejected here rather than rescaled.
void validateSos(const Sos &sos)
{
    if (sos.empty())
        throw ValueError("sos array must have at least one section");
    for (const Section &s : sos)
        if (s[3] != 1.0)
            throw ValueError("sos[:, 3] should be all ones");
}

// b and a normalised by a[0] and padded to one length.
void normalise(const Ba &f, std::vector<double> &b, std::vector<double> &a)
{
    // Checked first because the division below reads a[0] and the kernels take b.size() - 1, which
    // would wrap around for an empty vector.
    if (f.a.empty() || f.b.empty())
        throw ValueError("filter coefficients b and a must not be empty");
    if (f.a[0] == 0.0)
        throw ValueError("a[0] must not be zero");
    // The common length lets the kernel index b and a with one counter, and its state length is n
    // - 1. Example: b = [1], a = [2, 1] becomes b = [0.5, 0], a = [1, 0.5] with one state.
    const std::size_t n = std::max(f.a.size(), f.b.size());
    b.assign(n, 0.0);
    a.assign(n, 0.0);
    for (std::size_t i = 0; i < f.b.size(); ++i) b[i] = f.b[i] / f.a[0];
    for (std::size_t i = 0; i < f.a.size(); ++i) a[i] = f.a[i] / f.a[0];
}

// Transposed direct form II over data[0], data[step], ... (n samples), in place.
void lfilterInPlace(const std::vector<double> &b, const std::vector<double> &a, double *data,
                    std::size_t n, std::ptrdiff_t step, std::vector<double> &z)
{
    // Expects b and a as normalise leaves them: equal length and a[0] == 1, which is why a[0] is
    // not read. z must hold at least m values; it supplies the start state and receives the final
    // one.
    const std::size_t m = b.size() - 1;   // state length
    // A pure gain has no state, and zz[0] and zz[m - 1] below would not exist.
    if (m == 0) {
        for (std::size_t i = 0; i < n; ++i)
            data[std::ptrdiff_t(i) * step] *= b[0];
        return;
    }
    double *zz = z.data();
    for (std::size_t i = 0; i < n; ++i) {
        double &v = data[std::ptrdiff_t(i) * step];
        // The input is copied before anything is written, since the output replaces it in the same
        // slot and the state updates still need it.
        const double x = v;
        const double y = b[0] * x + zz[0];
        // Ascending order matters: zz[k] takes the old zz[k + 1], which is overwritten only in the
        // next turn. With b = [0.5, 0], a = [1, -0.5] and zero state, input 1, 0 gives y = 0.5 and
        // zz[0] = 0.25, then y = 0.25.
        for (std::size_t k = 0; k + 1 < m; ++k)
            zz[k] = b[k + 1] * x + zz[k + 1] - a[k + 1] * y;
        zz[m - 1] = b[m] * x - a[m] * y;
        v = y;
    }
}

// Cascade of NS sections with the states in locals so they live in registers.
template <int NS>
void sosFixed(const Sos &sos, double *data, std::size_t n, std::ptrdiff_t step, std::vector<SectionState> &z)
{
    // NS must equal sos.size(): a smaller value would drop sections, a larger one would read past
    // the vectors.
    double b0[NS], b1[NS], b2[NS], a1[NS], a2[NS], z0[NS], z1[NS];
    for (int s = 0; s < NS; ++s) {
        b0[s] = sos[std::size_t(s)][0]; b1[s] = sos[std::size_t(s)][1]; b2[s] = sos[std::size_t(s)][2];
        a1[s] = sos[std::size_t(s)][4]; a2[s] = sos[std::size_t(s)][5];
        z0[s] = z[std::size_t(s)][0]; z1[s] = z[std::size_t(s)][1];
    }
    double *p = data;
    for (std::size_t i = 0; i < n; ++i, p += step) {
        double x = *p;
#pragma GCC unroll 16
        // Sections depend on each other within a sample, as the output of one is the input of the
        // next, so the order of sections is fixed. The constant trip count lets the compiler
        // unroll the loop fully for up to 16 sections.
        for (int s = 0; s < NS; ++s) {
            const double y = b0[s] * x + z0[s];
            z0[s] = b1[s] * x - a1[s] * y + z1[s];
            z1[s] = b2[s] * x - a2[s] * y;
            x = y;
        }
        *p = x;
    }
    // Without this copy back the caller would see the start state again, and a following call on
    // the next piece of the signal would not join up.
    for (int s = 0; s < NS; ++s) {
        z[std::size_t(s)][0] = z0[s];
        z[std::size_t(s)][1] = z1[s];
    }
}

// Same recurrence as sosFixed for a section count known only at run time; the state is read and
// written in the vector at each sample. A change to the arithmetic of one has to be made in the
// other, in stepMatrix and in the free-response loop of sosInPlaceLong.
void sosGeneric(const Sos &sos, double *data, std::size_t n, std::ptrdiff_t step, std::vector<SectionState> &z)
{
    const std::size_t ns = sos.size();
    double *p = data;
    for (std::size_t i = 0; i < n; ++i, p += step) {
        double x = *p;
        for (std::size_t s = 0; s < ns; ++s) {
            const Section &c = sos[s];
            const double y = c[0] * x + z[s][0];
            z[s][0] = c[1] * x - c[4] * y + z[s][1];
            z[s][1] = c[2] * x - c[5] * y;
            x = y;
        }
        *p = x;
    }
}

// Picks the fixed-size kernel for one to eight sections. The sequential path and the blocks of
// sosInPlaceLong both go through here.
void sosInPlace(const Sos &sos, double *data, std::size_t n, std::ptrdiff_t step, std::vector<SectionState> &z)
{
    switch (sos.size()) {
    case 1: sosFixed<1>(sos, data, n, step, z); break;
    case 2: sosFixed<2>(sos, data, n, step, z); break;
    case 3: sosFixed<3>(sos, data, n, step, z); break;
    case 4: sosFixed<4>(sos, data, n, step, z); break;
    case 5: sosFixed<5>(sos, data, n, step, z); break;
    case 6: sosFixed<6>(sos, data, n, step, z); break;
    case 7: sosFixed<7>(sos, data, n, step, z); break;
    case 8: sosFixed<8>(sos, data, n, step, z); break;
    default: sosGeneric(sos, data, n, step, z); break;
    }
}

// The block-start states are carried in quadruple precision (GCC's __float128: plain
// arithmetic only). For slow filters (a high-pass at a fraction of a hertz on a 250 kHz
// recording, poles within 1e-6 of 1) the step matrix is far from normal: its power over a
// block has entries of 10^5 and more whose differences carry the state, and squaring it in
// double precision gave the next block's start state, and so every later sample, errors
// of the order of the signal itself.
using Quad = __float128;

// One zero-input step of the cascade as a matrix on the stacked states
// [z0_0, z1_0, z0_1, z1_1, ...] (column j is the step applied to unit state j). Products
// of two coefficients are exact in quadruple precision.
std::vector<Quad> stepMatrix(const Sos &sos)
{
    const std::size_t ns = sos.size(), m = 2 * ns;
    std::vector<Quad> a(m * m, 0);
    for (std::size_t j = 0; j < m; ++j) {
        std::vector<std::array<Quad, 2>> z(ns, {Quad(0), Quad(0)});
        // Unit state j belongs to section j / 2, slot j % 2. For a single section the two columns
        // come out as (-a1, -a2) and (1, 0), so the matrix is [[-a1, 1], [-a2, 0]].
        z[j / 2][j % 2] = 1;
        Quad x = 0;
        for (std::size_t s = 0; s < ns; ++s) {
            const Section &c = sos[s];
            const Quad y = Quad(c[0]) * x + z[s][0];
            z[s][0] = Quad(c[1]) * x - Quad(c[4]) * y + z[s][1];
            z[s][1] = Quad(c[2]) * x - Quad(c[5]) * y;
            x = y;
        }
        for (std::size_t i = 0; i < m; ++i)
            a[i * m + j] = z[i / 2][i % 2];
    }
    return a;
}

// Product of two m x m row-major matrices. A later section does not influence an earlier one, so
// the step matrix and its powers are zero above the 2 x 2 diagonal blocks, and the test for zero
// skips that part.
std::vector<Quad> matMul(const std::vector<Quad> &a, const std::vector<Quad> &b, std::size_t m)
{
    std::vector<Quad> c(m * m, 0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < m; ++k) {
            const Quad aik = a[i * m + k];
            if (aik == 0)
                continue;
            for (std::size_t j = 0; j < m; ++j)
                c[i * m + j] += aik * b[k * m + j];
        }
    return c;
}

// Repeated squaring: about log2(p) rounds instead of p products. For p = 5 (binary 101) r takes A
// in the first round, nothing in the second and A^4 in the third, giving A^5. p = 0 returns the
// identity.
std::vector<Quad> matPow(std::vector<Quad> a, std::size_t p, std::size_t m)
{
    std::vector<Quad> r(m * m, 0);
    for (std::size_t i = 0; i < m; ++i)
        r[i * m + i] = 1;
    while (p) {
        if (p & 1)
            r = matMul(r, a, m);
        a = matMul(a, a, m);
        p >>= 1;
    }
    return r;
}

// Long traces: the cascade is linear, so blocks are filtered from zero state in
// parallel, the true block-start states follow from the block-end states through
// the power of the step matrix, and each block then gets the free response of its
// start state added until that response has decayed below rounding.
void sosInPlaceLong(const Sos &sos, double *data, std::size_t n, std::ptrdiff_t step, std::vector<SectionState> &z)
{
    // At least 131072 samples per block, so traces under 262144 samples run sequentially whatever
    // the worker count. The section limit below exceeds that from six sections on: 8192 x 36 =
    // 294912.
    constexpr std::size_t kMinBlock = 1 << 17;
    // The block starts take two matrix powers of 2 x sections rows in quadruple precision
    // (about 1e-5 s x sections^3), the sequential filter about 3e-9 s per sample and
    // section: the blocks pay from about 8192 x sections^2 samples on.
    const std::size_t blocks = std::min<std::size_t>(std::size_t(workerCount()), n / kMinBlock);
    if (blocks < 2 || n < 8192 * sos.size() * sos.size()) {
        sosInPlace(sos, data, n, step, z);
        return;
    }
    const std::size_t ns = sos.size(), m = 2 * ns;
    // The last block takes the remainder. With n = 1000003 and four blocks, len is 250000 and the
    // last block has 250003 samples.
    const std::size_t len = n / blocks;
    auto first = [&](std::size_t b) { return b * len; };
    auto size = [&](std::size_t b) { return b + 1 == blocks ? n - b * len : len; };
    std::vector<std::vector<SectionState>> ends(blocks, std::vector<SectionState>(ns, SectionState{0.0, 0.0}));
    // Block 0 starts from the caller's true state, so its output is already final after the first
    // pass. The other blocks start from zero and lack the response to what came before them.
    ends[0] = z;
    parallelFor(blocks, 1, [&](std::size_t a, std::size_t e) {
        for (std::size_t b = a; b < e; ++b)
            sosInPlace(sos, data + std::ptrdiff_t(first(b)) * step, size(b), step, ends[b]);
    });
    const std::vector<Quad> A = stepMatrix(sos);
    // Two powers are needed because the last block may be longer than the others.
    const std::vector<Quad> Alen = matPow(A, len, m);
    const std::vector<Quad> Alast = matPow(A, size(blocks - 1), m);
    std::vector<std::vector<SectionState>> starts(blocks);
    std::vector<Quad> prev(m);
    // prev is the true state at the end of the block before b, which is the start state of block
    // b. It stays in quadruple precision along the chain; only the copies in starts and the final
    // z are rounded to double.
    for (std::size_t i = 0; i < m; ++i)
        prev[i] = ends[0][i / 2][i % 2];
    for (std::size_t b = 1; b < blocks; ++b) {
        starts[b].resize(ns);
        for (std::size_t i = 0; i < m; ++i)
            starts[b][i / 2][i % 2] = double(prev[i]);
        const std::vector<Quad> &P = b + 1 == blocks ? Alast : Alen;
        std::vector<Quad> next(m);
        for (std::size_t i = 0; i < m; ++i) {
            // Superposition: the true end state is the end state reached from zero plus the start
            // state carried through the whole block by the matrix power.
            Quad s = ends[b][i / 2][i % 2];
            for (std::size_t j = 0; j < m; ++j)
                s += P[i * m + j] * prev[j];
            next[i] = s;
        }
        prev = std::move(next);
    }
    // Hands back the state after the last sample, as the sequential kernel does, so callers need
    // not know which path ran.
    for (std::size_t i = 0; i < m; ++i)
        z[i / 2][i % 2] = double(prev[i]);
    // Index 0 of this loop stands for block 1, hence the shift by one; starts[0] is left empty and
    // is not read. This pass needs the first one finished, since it adds to the zero-state output.
    parallelFor(blocks - 1, 1, [&](std::size_t a, std::size_t e) {
        for (std::size_t b = a + 1; b < e + 1; ++b) {
            std::vector<SectionState> st = starts[b];
            double initial = 0.0;
            bool finite = true;
            for (const SectionState &s : st)
                for (double v : s) {
                    finite = finite && std::isfinite(v);
                    initial = std::max(initial, std::abs(v));
                }
            // With a zero start state the free response is zero throughout, so the block is
            // already right.
            if (finite && initial == 0.0)
                continue;
            // A state made non-finite by a NaN or infinite sample before the block spreads
            // over the whole block, as in the sequential filter (std::max skips NaN, which
            // left such blocks filtered from a zero state, finite and wrong).
            const double tiny = finite ? initial * 1e-18 : -1.0;
            double *p = data + std::ptrdiff_t(first(b)) * step;
            // Counts consecutive samples with all states below the limit; 64 in a row end the
            // loop, so a brief dip does not. A limit of -1 cannot be undercut, which keeps the
            // loop going to the end of the block. A response that does not decay also runs that
            // far.
            std::size_t quiet = 0;
            for (std::size_t i = 0; i < size(b) && quiet < 64; ++i, p += step) {
                double x = 0.0;
                double mag = 0.0;
                // The cascade with zero input: x enters the first section as 0 and leaves the last
                // one as the free response to be added.
                for (std::size_t s = 0; s < ns; ++s) {
                    const Section &c = sos[s];
                    const double y = c[0] * x + st[s][0];
                    st[s][0] = c[1] * x - c[4] * y + st[s][1];
                    st[s][1] = c[2] * x - c[5] * y;
                    x = y;
                    mag = std::max({mag, std::abs(st[s][0]), std::abs(st[s][1])});
                }
                *p += x;
                quiet = mag < tiny ? quiet + 1 : 0;
            }
        }
    });
}

// Solves the small dense system m x = r by Gaussian elimination with partial pivoting.
std::vector<double> solveDense(std::vector<double> m, std::vector<double> r)
{
    // m is n x n row-major. Both arguments are taken by value because elimination overwrites them.
    const std::size_t n = r.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t i = c + 1; i < n; ++i)
            if (std::abs(m[i * n + c]) > std::abs(m[piv * n + c]))
                piv = i;
        // Reached for a filter with a pole at exactly 1, which has no steady state for a constant
        // input: a = [1, -1] gives the 1 x 1 matrix 1 + (-1) = 0.
        if (m[piv * n + c] == 0.0)
            throw ValueError("Singular matrix in the steady-state initial conditions");
        if (piv != c) {
            for (std::size_t j = 0; j < n; ++j)
                std::swap(m[c * n + j], m[piv * n + j]);
            // The right-hand side has to follow the row swap, or the equations would be paired
            // with the wrong values.
            std::swap(r[c], r[piv]);
        }
        for (std::size_t i = c + 1; i < n; ++i) {
            const double f = m[i * n + c] / m[c * n + c];
            if (f == 0.0)
                continue;
            for (std::size_t j = c; j < n; ++j)
                m[i * n + j] -= f * m[c * n + j];
            r[i] -= f * r[c];
        }
    }
    std::vector<double> x(n);
    // Back substitution from the last row up; the test decrements i before the body, so the
    // unsigned index runs n - 1 down to 0 without wrapping.
    for (std::size_t i = n; i-- > 0;) {
        double s = r[i];
        for (std::size_t j = i + 1; j < n; ++j)
            s -= m[i * n + j] * x[j];
        x[i] = s / m[i * n + i];
    }
    return x;
}

// The signal with `edge` samples of padding at each end, in double precision.
template <class T>
std::vector<double> extend(std::span<const T> x, PadType padtype, std::size_t edge)
{
    // Requires n > edge, which padEdge enforces, because the reflection reads x[edge] and x[n - 1
    // - edge].
    const std::size_t n = x.size();
    std::vector<double> ext(n + 2 * edge);
    for (std::size_t i = 0; i < n; ++i)
        ext[edge + i] = double(x[i]);
    if (edge == 0)
        return ext;
    const double first = double(x[0]), last = double(x[n - 1]);
    // The edge sample itself is not repeated by the reflections. For x = [1, 2, 4] and edge = 2,
    // Odd gives [-2, 0, 1, 2, 4, 6, 7], Even gives [4, 2, 1, 2, 4, 2, 1] and Constant gives [1, 1,
    // 1, 2, 4, 4, 4].
    for (std::size_t i = 1; i <= edge; ++i) {
        double left = 0.0, right = 0.0;
        switch (padtype) {
        case PadType::Odd:
            left = 2.0 * first - double(x[i]);
            right = 2.0 * last - double(x[n - 1 - i]);
            break;
        case PadType::Even:
            left = double(x[i]);
            right = double(x[n - 1 - i]);
            break;
        case PadType::Constant:
            left = first;
            right = last;
            break;
        case PadType::None:
            break;
        }
        ext[edge - i] = left;
        ext[edge + n - 1 + i] = right;
    }
    return ext;
}

// None wins over a given padlen, and a padlen of 0 is honoured rather than replaced by the
// default. The comparison also rejects an empty signal when edge is 0, so callers may read the
// first and last sample.
std::size_t padEdge(PadType padtype, std::optional<std::size_t> padlen, std::size_t n, std::size_t ntaps)
{
    std::size_t edge = padtype == PadType::None ? 0 : (padlen ? *padlen : 3 * ntaps);
    if (n <= edge)
        throw ValueError("The length of the input vector x must be greater than padlen, which is "
                         + std::to_string(edge) + ".");
    return edge;
}

// Builds the whole extended signal in one buffer and filters it in both directions there.
template <class T>
std::vector<double> filtfiltImpl(const Ba &f, std::span<const T> x, PadType padtype, std::optional<std::size_t> padlen)
{
    std::vector<double> b, a;
    // Comes before lfilter_zi, which drops leading zeros of a: here a zero a[0] has already
    // thrown, so zi has the length the kernel expects.
    normalise(f, b, a);
    const std::size_t edge = padEdge(padtype, padlen, x.size(), std::max(f.a.size(), f.b.size()));
    std::vector<double> ext = extend(x, padtype, edge);
    const std::vector<double> zi = lfilter_zi(f);
    const std::size_t m = ext.size();
    std::vector<double> z(zi.size());
    for (std::size_t i = 0; i < zi.size(); ++i) z[i] = zi[i] * ext[0];
    lfilterInPlace(b, a, ext.data(), m, 1, z);
    // Has to sit between the two passes: the backward run starts from the last value of the
    // forward output, not of the padded input.
    for (std::size_t i = 0; i < zi.size(); ++i) z[i] = zi[i] * ext[m - 1];
    lfilterInPlace(b, a, ext.data() + m - 1, m, -1, z);
    if (edge == 0)
        return ext;
    return std::vector<double>(ext.begin() + long(edge), ext.begin() + long(edge + x.size()));
}

// Same scheme as filtfiltImpl, but with the long signal kept apart from its padding so that
// sosInPlaceLong can split it into blocks without a second full-length copy.
template <class T>
std::vector<double> sosfiltfiltImpl(const Sos &sos, std::span<const T> x, PadType padtype, std::optional<std::size_t> padlen)
{
    validateSos(sos);
    std::size_t ntaps = 2 * sos.size() + 1;
    // A first-order section has zeros at indices 2 and 5 and counts one tap less. Two sections,
    // one of them first-order, give 5 - 1 = 4 taps and a default padding of 12 samples.
    const std::size_t zb = std::size_t(std::count_if(sos.begin(), sos.end(), [](const Section &s) { return s[2] == 0.0; }));
    const std::size_t za = std::size_t(std::count_if(sos.begin(), sos.end(), [](const Section &s) { return s[5] == 0.0; }));
    ntaps -= std::min(zb, za);
    const std::size_t n = x.size();
    const std::size_t edge = padEdge(padtype, padlen, n, ntaps);
    // The two extensions live in small buffers; the signal itself is filtered in
    // the result, forward then backward.
    const std::vector<double> ext = extend(x.first(std::min(n, edge + 1)), padtype, edge);
    std::vector<double> left(ext.begin(), ext.begin() + long(edge));
    const std::vector<double> extR = extend(x.last(std::min(n, edge + 1)), padtype, edge);
    std::vector<double> right(extR.end() - long(edge), extR.end());
    std::vector<double> y = newArray(n);
    parallelFor(n, 1 << 16, [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            y[i] = double(x[i]);
    });
    const std::vector<SectionState> zi = sosfilt_zi(sos);
    // One state runs through left, y and right in that order, which gives the same result as
    // filtering them joined together. Reordering these calls or resetting z between them would put
    // a transient at the seams.
    std::vector<SectionState> z(zi.size());
    const double first = edge ? left[0] : y[0];
    for (std::size_t s = 0; s < zi.size(); ++s) z[s] = {zi[s][0] * first, zi[s][1] * first};
    if (edge)
        sosInPlace(sos, left.data(), edge, 1, z);
    sosInPlaceLong(sos, y.data(), n, 1, z);
    if (edge)
        sosInPlace(sos, right.data(), edge, 1, z);
    // Read after the forward pass has gone over the right padding, since the backward start state
    // scales with the filtered value.
    const double last = edge ? right[edge - 1] : y[n - 1];
    for (std::size_t s = 0; s < zi.size(); ++s) z[s] = {zi[s][0] * last, zi[s][1] * last};
    if (edge)
        sosInPlace(sos, right.data() + edge - 1, edge, -1, z);
    // The backward pass ends at the first signal sample. The left padding would come after it and
    // be cut off anyway, so it is not filtered again.
    sosInPlaceLong(sos, y.data() + n - 1, n, -1, z);
    return y;
}

// A zi that is not empty must have one value less than the longer of b and a. Passing the final
// state of one call as zi of the next filters a trace in pieces as if it were whole.
template <class T>
std::vector<double> lfilterImpl(const Ba &f, std::span<const T> x, std::span<const double> zi, std::vector<double> *zf)
{
    std::vector<double> b, a;
    normalise(f, b, a);
    const std::size_t m = b.size() - 1;
    std::vector<double> z(m, 0.0);
    if (!zi.empty()) {
        if (zi.size() != m)
            throw ValueError("Unexpected shape for zi: expected " + std::to_string(m) + " values, found "
                             + std::to_string(zi.size()) + ".");
        std::copy(zi.begin(), zi.end(), z.begin());
    }
    std::vector<double> y(x.begin(), x.end());
    lfilterInPlace(b, a, y.data(), y.size(), 1, z);
    if (zf)
        *zf = z;
    return y;
}

// zi is copied before filtering and *zf written at the end, so both may point to the same vector
// when a stream is filtered chunk by chunk.
template <class T>
std::vector<double> sosfiltImpl(const Sos &sos, std::span<const T> x, const std::vector<SectionState> *zi,
                                std::vector<SectionState> *zf)
{
    validateSos(sos);
    std::vector<SectionState> z(sos.size(), SectionState{0.0, 0.0});
    if (zi) {
        if (zi->size() != sos.size())
            throw ValueError("Invalid zi shape: one pair of states per section expected");
        z = *zi;
    }
    std::vector<double> y = newArray(x.size());
    parallelFor(x.size(), 1 << 16, [&](std::size_t a, std::size_t b) {
        for (std::size_t i = a; i < b; ++i)
            y[i] = double(x[i]);
    });
    sosInPlaceLong(sos, y.data(), y.size(), 1, z);
    if (zf)
        *zf = z;
    return y;
}

} // namespace

// The match is exact and case-sensitive: "None" and "none" are accepted, "NONE" throws.
PadType parsePadType(std::string_view name)
{
    if (name == "odd") return PadType::Odd;
    if (name == "even") return PadType::Even;
    if (name == "constant") return PadType::Constant;
    if (name == "none" || name == "None" || name.empty()) return PadType::None;
    throw ValueError("Unknown value '" + std::string(name)
                     + "' given to padtype.  padtype must be 'even', 'odd', 'constant', or None.");
}

std::vector<double> lfilter_zi(const Ba &f)
{
    std::vector<double> bIn = f.b, aIn = f.a;
    // Leading zeros are dropped from a only, as normalise refuses a zero a[0]; one element is kept
    // so that an all-zero a reaches the error below.
    while (aIn.size() > 1 && aIn[0] == 0.0)
        aIn.erase(aIn.begin());
    if (aIn.empty() || aIn[0] == 0.0)
        throw ValueError("There must be at least one nonzero `a` coefficient.");
    std::vector<double> b, a;
    normalise(Ba{bIn, aIn}, b, a);
    const std::size_t n = b.size();
    // A pure gain has no state, so the result is empty.
    if (n <= 1)
        return {};
    const std::size_t m = n - 1;
    // (I - A^T) zi = b[1:] - a[1:] * b[0], A the companion matrix of a.
    std::vector<double> mat(m * m, 0.0), rhs(m);
    // Column 0 holds the coefficients of a and the superdiagonal holds -1. The additions matter at
    // i = 0, where the diagonal and column 0 coincide and the entry becomes 1 + a[1].
    for (std::size_t i = 0; i < m; ++i) {
        mat[i * m + i] = 1.0;
        mat[i * m + 0] += a[i + 1];
        if (i + 1 < m)
            mat[i * m + i + 1] -= 1.0;
        rhs[i] = b[i + 1] - a[i + 1] * b[0];
    }
    return solveDense(mat, rhs);
}

std::vector<SectionState> sosfilt_zi(const Sos &sos)
{
    validateSos(sos);
    std::vector<SectionState> zi;
    // Gain for a constant input of all sections before the current one. A section after one with
    // gain 2 sees a constant 2, so its unit state is doubled.
    double scale = 1.0;
    for (const Section &s : sos) {
        // Three coefficients on each side give exactly two states, so z[0] and z[1] exist even for
        // a first-order section padded with zeros.
        const std::vector<double> z = lfilter_zi(Ba{{s[0], s[1], s[2]}, {s[3], s[4], s[5]}});
        zi.push_back({scale * z[0], scale * z[1]});
        // Updated after the push because a section's own gain affects only those behind it. The
        // denominator is the determinant of the system lfilter_zi has just solved for this
        // section.
        scale *= (s[0] + s[1] + s[2]) / (s[3] + s[4] + s[5]);
    }
    return zi;
}

std::vector<double> lfilter(const Ba &f, std::span<const double> x, std::span<const double> zi, std::vector<double> *zf)
{
    return lfilterImpl(f, x, zi, zf);
}
std::vector<double> lfilter(const Ba &f, std::span<const float> x, std::span<const double> zi, std::vector<double> *zf)
{
    return lfilterImpl(f, x, zi, zf);
}
std::vector<double> sosfilt(const Sos &sos, std::span<const double> x, const std::vector<SectionState> *zi,
                            std::vector<SectionState> *zf)
{
    return sosfiltImpl(sos, x, zi, zf);
}
std::vector<double> sosfilt(const Sos &sos, std::span<const float> x, const std::vector<SectionState> *zi,
                            std::vector<SectionState> *zf)
{
    return sosfiltImpl(sos, x, zi, zf);
}
std::vector<double> filtfilt(const Ba &f, std::span<const double> x, PadType padtype, std::optional<std::size_t> padlen)
{
    return filtfiltImpl(f, x, padtype, padlen);
}
std::vector<double> filtfilt(const Ba &f, std::span<const float> x, PadType padtype, std::optional<std::size_t> padlen)
{
    return filtfiltImpl(f, x, padtype, padlen);
}
std::vector<double> sosfiltfilt(const Sos &sos, std::span<const double> x, PadType padtype, std::optional<std::size_t> padlen)
{
    return sosfiltfiltImpl(sos, x, padtype, padlen);
}
std::vector<double> sosfiltfilt(const Sos &sos, std::span<const float> x, PadType padtype, std::optional<std::size_t> padlen)
{
    return sosfiltfiltImpl(sos, x, padtype, padlen);
}

} // namespace velmora::dsp
