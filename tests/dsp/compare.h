#pragma once
// Comparisons for the signal-kit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <complex>
#include <span>
#include <string>
#include <vector>

namespace velmora::dsp::test {

// Element-wise |a - b| <= tol * max(1, max |b|), with the first bad index reported.
inline ::testing::AssertionResult allClose(std::span<const double> got, std::span<const double> want,
                                           double tol = 1e-10)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << " != " << want.size();
    double scale = 1.0;
    for (double v : want)
        scale = std::max(scale, std::abs(v));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool bothNan = std::isnan(got[i]) && std::isnan(want[i]);
        if (!bothNan && !(std::abs(got[i] - want[i]) <= tol * scale))
            return ::testing::AssertionFailure() << "index " << i << ": " << got[i] << " != " << want[i];
    }
    return ::testing::AssertionSuccess();
}

// FNV-1a over the bit patterns of every value, row by row: results that must not
// move by a single bit from one version of the kit to the next.
inline std::uint64_t fingerprint(const std::vector<std::vector<double>> &rows)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const auto &v : rows)
        for (double d : v) {
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            for (int k = 0; k < 8; ++k) {
                h ^= (bits >> (8 * k)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

inline std::vector<double> flatten(const std::vector<std::vector<double>> &v)
{
    std::vector<double> out;
    for (const auto &row : v)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

template <class Rows>
std::vector<double> flattenRows(const Rows &rows)
{
    std::vector<double> out;
    for (const auto &row : rows)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

inline std::vector<double> realParts(std::span<const std::complex<double>> v)
{
    std::vector<double> out;
    for (const auto &c : v) out.push_back(c.real());
    return out;
}

inline std::vector<double> imagParts(std::span<const std::complex<double>> v)
{
    std::vector<double> out;
    for (const auto &c : v) out.push_back(c.imag());
    return out;
}

} // namespace velmora::dsp::test
