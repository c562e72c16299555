// The tall QR (row blocks factored in the cache, their triangles factored once more)
// against a plain Householder QR of the whole matrix in long double, on a table of
// shapes: one block, blocks one after another and side by side, a short last block,
// more columns than a block allows, fewer rows than columns, columns that are zero in
// whole blocks (a narrow peak's slope), nearly dependent columns, a repeated column and
// a column of zeros. Where the matrix has full rank R is unique up to its rows' signs
// and must agree; always RᵀR = AᵀA and Rᵀ(Qᵀf) = Aᵀf, to rounding.
#include "fit/lmdif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace velmora::fit;

namespace {

struct Shape {
    std::string name;
    std::size_t m, n;
    // Column j's value at row i of m.
    std::function<double(std::size_t i, std::size_t j, std::size_t m)> a;
    bool fullRank = true;
    // Condition number's order, for the tolerance of R against the reference.
    double cond = 1e2;
};

double noise(std::size_t i, std::size_t j)
{
    return std::sin(0.7 * double(i) + 1.3 * double(j) + 0.01 * double(i * j % 97));
}

double gaussianSlope(std::size_t i, std::size_t m)
{
    const double t = -5 + 10.0 * double(i) / double(m - 1);
    return (t - 0.5) * std::exp(-(t - 0.5) * (t - 0.5) / (2 * 0.02 * 0.02));
}

std::vector<Shape> shapes()
{
    return {
        {"one block", 300, 5, [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j) + (i % (j + 2)); }},
        {"blocks one after another", 5000, 6, [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j); }},
        {"a short last block", 2 * TallQr::kBlockRows + 37, 4,
         [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j) * (1 + double(j)); }},
        {"blocks side by side", 300007, 6, [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j); }},
        {"more columns than a block allows", 3000, TallQr::kBlockRows / 4 + 1,
         [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j); }},
        {"a single column", 4000, 1, [](std::size_t i, std::size_t, std::size_t) { return noise(i, 0); }},
        {"square", 6, 6, [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j) + (i == j ? 3 : 0); }},
        {"fewer rows than columns", 3, 5, [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j); }, false},
        {"a narrow peak's slope, zero in whole blocks", 100000, 3,
         [](std::size_t i, std::size_t j, std::size_t m) {
             return j == 1 ? gaussianSlope(i, m) : (j == 0 ? 1.0 : -5 + 10.0 * double(i) / double(m - 1));
         },
         true, 1e3},
        {"nearly dependent columns", 20000, 4,
         [](std::size_t i, std::size_t j, std::size_t) { return j == 3 ? noise(i, 0) + 1e-8 * noise(i, 7) : noise(i, j); },
         true, 1e8},
        {"a repeated column", 8000, 4,
         [](std::size_t i, std::size_t j, std::size_t) { return noise(i, j == 2 ? 0 : j); }, false},
        {"a column of zeros", 8000, 4, [](std::size_t i, std::size_t j, std::size_t) { return j == 1 ? 0.0 : noise(i, j); },
         false},
    };
}

// The plain Householder QR in long double: R (n×n column-major) and Qᵀf's first n values.
void reference(std::vector<long double> a, std::size_t m, std::size_t n, std::vector<long double> f,
               std::vector<long double> &r, std::vector<long double> &qtf)
{
    const std::size_t t = std::min(m, n);
    for (std::size_t k = 0; k < t; ++k) {
        long double norm = 0;
        for (std::size_t i = k; i < m; ++i) norm += a[i + k * m] * a[i + k * m];
        norm = std::sqrt(norm);
        if (norm == 0) continue;
        const long double alpha = a[k + k * m] > 0 ? -norm : norm;
        std::vector<long double> v(m, 0);
        for (std::size_t i = k; i < m; ++i) v[i] = a[i + k * m];
        v[k] -= alpha;
        long double vv = 0;
        for (std::size_t i = k; i < m; ++i) vv += v[i] * v[i];
        auto reflect = [&](long double *col) {
            long double s = 0;
            for (std::size_t i = k; i < m; ++i) s += v[i] * col[i];
            s = 2 * s / vv;
            for (std::size_t i = k; i < m; ++i) col[i] -= s * v[i];
        };
        for (std::size_t j = k; j < n; ++j) reflect(a.data() + j * m);
        reflect(f.data());
    }
    r.assign(n * n, 0);
    qtf.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i <= std::min(j, t - 1); ++i) r[i + j * n] = a[i + j * m];
    for (std::size_t i = 0; i < t; ++i) qtf[i] = f[i];
}

}  // namespace

TEST(TallQr, AgreesWithAPlainQrOnEveryShape)
{
    for (const Shape &s : shapes()) {
        SCOPED_TRACE(s.name);
        const std::size_t m = s.m, n = s.n;
        std::vector<double> a(m * n), f(m);
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = 0; i < m; ++i) a[i + j * m] = s.a(i, j, m);
        for (std::size_t i = 0; i < m; ++i) f[i] = std::cos(0.3 * double(i)) + 0.5 * a[i];
        const std::vector<double> a0 = a, f0 = f;
        std::vector<double> r(n * n, -7), qtf(n, -7);
        TallQr qr;
        qr.factor(a.data(), m, n, m, f.data(), r.data(), qtf.data());
        EXPECT_EQ(a, a0);   // only read
        EXPECT_EQ(f, f0);
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = j + 1; i < n; ++i) EXPECT_EQ(r[i + j * n], 0.0) << i << "," << j;

        // RᵀR = AᵀA and Rᵀ Qᵀf = Aᵀf, relative to the columns' norms.
        std::vector<long double> norms(n), fnorm2(1, 0);
        for (std::size_t j = 0; j < n; ++j) {
            long double s2 = 0;
            for (std::size_t i = 0; i < m; ++i) s2 += (long double)a[i + j * m] * a[i + j * m];
            norms[j] = std::sqrt(s2);
        }
        for (std::size_t i = 0; i < m; ++i) fnorm2[0] += (long double)f[i] * f[i];
        const long double fnorm = std::sqrt(fnorm2[0]);
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t k = 0; k <= j; ++k) {
                long double gram = 0, rr = 0;
                for (std::size_t i = 0; i < m; ++i) gram += (long double)a[i + j * m] * a[i + k * m];
                for (std::size_t i = 0; i < n; ++i) rr += (long double)r[i + j * n] * r[i + k * n];
                EXPECT_NEAR(double(rr), double(gram), 1e-13 * double(norms[j] * norms[k]) + 1e-300) << j << "," << k;
            }
            long double atf = 0, rq = 0;
            for (std::size_t i = 0; i < m; ++i) atf += (long double)a[i + j * m] * f[i];
            for (std::size_t i = 0; i < n; ++i) rq += (long double)r[i + j * n] * qtf[i];
            EXPECT_NEAR(double(rq), double(atf), 1e-13 * double(norms[j] * fnorm) + 1e-300) << j;
        }
        if (!s.fullRank) continue;
        std::vector<long double> rRef, qRef;
        reference(std::vector<long double>(a.begin(), a.end()), m, n, std::vector<long double>(f.begin(), f.end()), rRef,
                  qRef);
        long double rNorm = 0;
        for (long double v : rRef) rNorm = std::max(rNorm, std::abs(v));
        const double tol = 1e-14 * s.cond * double(rNorm);
        for (std::size_t i = 0; i < n; ++i) {
            // A row's sign is the QR's choice: take the reference's.
            const double sign = (r[i + i * n] < 0) == (rRef[i + i * n] < 0) ? 1.0 : -1.0;
            for (std::size_t j = i; j < n; ++j)
                EXPECT_NEAR(sign * r[i + j * n], double(rRef[i + j * n]), tol) << i << "," << j;
            EXPECT_NEAR(sign * qtf[i], double(qRef[i]), 1e-14 * s.cond * double(fnorm)) << i;
        }
    }
}

// The same matrix factored again, and as the leading rows of a taller array (the
// leading dimension), gives the same triangle bit for bit; without f only R is made.
TEST(TallQr, RepeatsItselfAndReadsThroughTheLeadingDimension)
{
    const std::size_t m = 300007, n = 5, lda = m + 13;
    std::vector<double> a(lda * n, 99.0), f(m);
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < m; ++i) a[i + j * lda] = noise(i, j);
    for (std::size_t i = 0; i < m; ++i) f[i] = noise(i, 11);
    std::vector<double> packed(m * n);
    for (std::size_t j = 0; j < n; ++j) std::copy(a.begin() + long(j * lda), a.begin() + long(j * lda + m), packed.begin() + long(j * m));
    TallQr qr;
    std::vector<double> r1(n * n), q1(n), r2(n * n), q2(n), r3(n * n), q3(n, 5.0);
    qr.factor(a.data(), m, n, lda, f.data(), r1.data(), q1.data());
    qr.factor(packed.data(), m, n, m, f.data(), r2.data(), q2.data());
    qr.factor(packed.data(), m, n, m, nullptr, r3.data(), q3.data());
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(q1, q2);
    EXPECT_EQ(r1, r3);
    EXPECT_EQ(q3, std::vector<double>(n, 5.0));
}
