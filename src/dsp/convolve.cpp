/*
 * Convolves two sequences by direct summation, evaluating just the slice of the full result that
 * the mode selects. Inputs are checked first and then ordered by length; each output position is
 * computed independently of the others, so parallelFor can hand out blocks of positions without
 * locking.
 */
#include "dsp/convolve.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <algorithm>
#include <string>

namespace velmora::dsp {

std::vector<double> convolve(std::span<const double> a, std::span<const double> v, std::string_view mode)
{
    if (a.empty())
        throw ValueError("a cannot be empty");
    if (v.empty())
        throw ValueError("v cannot be empty");
    if (mode != "full" && mode != "same" && mode != "valid")
        throw ValueError("mode must be one of 'valid', 'same', or 'full' (got '" + std::string(mode) + "')");
    // The longer sequence slides under the shorter one, as NumPy does.
    if (v.size() > a.size())
        std::swap(a, v);
    const long n = long(a.size()), m = long(v.size());
    const long full = n + m - 1;
    long first = 0, count = full;
    if (mode == "same") {
        first = (m - 1) / 2;
        count = n;
    } else if (mode == "valid") {
        first = m - 1;
        count = n - m + 1;
    }
    std::vector<double> out(static_cast<std::size_t>(count));
    parallelFor(std::size_t(count), 1 << 14, [&](std::size_t b, std::size_t e) {
        for (long t = first + long(b); t < first + long(e); ++t) {
            // Keeps both j and t - j inside their sequences: with n = 5 and m = 3, t = 5 sums j
            // from 3 to 4.
            const long jlo = std::max(0L, t - (m - 1)), jhi = std::min(n - 1, t);
            double s = 0.0;
            for (long j = jlo; j <= jhi; ++j)
                s += a[std::size_t(j)] * v[std::size_t(t - j)];
            out[std::size_t(t - first)] = s;
        }
    });
    return out;
}

} // namespace velmora::dsp
