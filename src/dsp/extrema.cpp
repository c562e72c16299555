/*
 * Finds strict local peaks and troughs by one shared scan, relextrema, to which argrelmax and
 * argrelmin pass opposite comparisons.
 */
#include "dsp/extrema.h"

#include "core/errors.h"

#include <functional>
#include <string>

namespace velmora::dsp {

namespace {

template <class Cmp>
std::vector<std::size_t> relextrema(std::span<const double> data, int order, std::string_view mode, Cmp cmp)
{
    if (order < 1)
        throw ValueError("Order must be an int >= 1");
    const bool wrap = mode == "wrap";
    if (!wrap && mode != "clip")
        throw ValueError("mode must be 'clip' or 'wrap', not '" + std::string(mode) + "'");
    const long n = long(data.size());
    std::vector<std::size_t> out;
    auto at = [&](long k) {
        if (wrap) {
            // A C++ remainder keeps the sign of k, so a negative one is moved up by n: k = -1 with
            // n = 5 reads index 4.
            long r = k % n;
            return data[std::size_t(r < 0 ? r + n : r)];
        }
        return data[std::size_t(k < 0 ? 0 : (k >= n ? n - 1 : k))];
    };
    for (long i = 0; i < n; ++i) {
        bool ok = true;
        // The scan stops at the first failed comparison. Flat tops yield nothing, since equal
        // neighbours fail the strict test, and so does a NaN.
        for (long s = 1; s <= order && ok; ++s)
            ok = cmp(data[std::size_t(i)], at(i + s)) && cmp(data[std::size_t(i)], at(i - s));
        if (ok)
            out.push_back(std::size_t(i));
    }
    return out;
}

} // namespace

std::vector<std::size_t> argrelmax(std::span<const double> data, int order, std::string_view mode)
{
    return relextrema(data, order, mode, std::greater<double>());
}

std::vector<std::size_t> argrelmin(std::span<const double> data, int order, std::string_view mode)
{
    return relextrema(data, order, mode, std::less<double>());
}

} // namespace velmora::dsp
