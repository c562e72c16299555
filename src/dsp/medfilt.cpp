/*
 * Computes a running median by keeping the current window as a sorted array and reading its middle
 * element. Both medfilt overloads go through medfiltImpl, which checks the kernel size, copies the
 * input for size 1, and otherwise hands chunks to parallelFor. A chunk sorts its own first window
 * and then slides it, so chunks share only the input and write disjoint outputs.
 */
#include "dsp/medfilt.h"

#include "core/errors.h"
#include "dsp/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::dsp {

namespace {

// Strict weak order with NaN after every number.
inline bool before(double a, double b)
{
    // Plain < would make NaN equivalent to every number, which std::sort and std::lower_bound do
    // not allow.
    return a < b || (std::isnan(b) && !std::isnan(a));
}

template <class T>
std::vector<double> medfiltImpl(std::span<const T> x, int kernel_size)
{
    if (kernel_size < 1 || kernel_size % 2 != 1)
        throw ValueError("Each element of kernel_size should be odd.");
    if (kernel_size > 1000001)
        throw ValueError("kernel_size must not exceed 1000001.");
    const long n = long(x.size());
    std::vector<double> y = newArray(static_cast<std::size_t>(n));
    if (n == 0)
        return y;
    const long h = kernel_size / 2;
    auto at = [&](long k) { return (k < 0 || k >= n) ? 0.0 : double(x[std::size_t(k)]); };
    if (h == 0) {
        for (long i = 0; i < n; ++i)
            y[std::size_t(i)] = double(x[std::size_t(i)]);
        return y;
    }
    // Each chunk keeps its window sorted: one removal and one insertion per step.
    parallelFor(std::size_t(n), std::max<std::size_t>(1 << 14, std::size_t(8 * kernel_size)),
                [&](std::size_t a, std::size_t b) {
        const long k = kernel_size;
        std::vector<double> win(static_cast<std::size_t>(k));
        for (long j = 0; j < k; ++j)
            win[std::size_t(j)] = at(long(a) - h + j);
        std::sort(win.begin(), win.end(), before);
        double *w = win.data();
        for (long i = long(a); i < long(b); ++i) {
            y[std::size_t(i)] = w[h];
            if (i + 1 >= long(b))
                break;
            // Going from i to i + 1 drops sample i - h and gains i + h + 1: with kernel 3 at i =
            // 4, 3 leaves and 6 enters.
            const double out = at(i - h);
            const double in = at(i + h + 1);
            // Position of (an element equivalent to) the outgoing value.
            long pos = long(std::lower_bound(w, w + k, out, before) - w);
            if (pos >= k)
                pos = k - 1;
            // Shift the gap to where the incoming value belongs.
            while (pos > 0 && before(in, w[pos - 1])) {
                w[pos] = w[pos - 1];
                --pos;
            }
            // With w = [1, 4, 6], out = 4 and in = 9, 6 moves left and 9 lands last: [1, 6, 9].
            while (pos + 1 < k && before(w[pos + 1], in)) {
                w[pos] = w[pos + 1];
                ++pos;
            }
            w[pos] = in;
        }
    });
    return y;
}

} // namespace

std::vector<double> medfilt(std::span<const double> x, int kernel_size)
{
    return medfiltImpl(x, kernel_size);
}

std::vector<double> medfilt(std::span<const float> x, int kernel_size)
{
    return medfiltImpl(x, kernel_size);
}

} // namespace velmora::dsp
