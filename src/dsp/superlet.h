#pragma once
// The superlet transform (Moca et al., 2021): at each frequency the geometric mean of the
// responses of Morlet wavelets of c1, 2 c1, ... o c1 cycles, o the order.
//
// A wavelet of c cycles at f has the Gaussian envelope of standard deviation
// sd = c / (5 f) seconds (its c periods span ±2.5 sd) and is applied in the frequency
// domain as W(v) = 2 exp(-(v - f)^2 / (2 s^2)), s = 1 / (2 pi sd): the samples are
// transformed once, zero-padded to L = the power of two at or above 2n, each wavelet's
// response is |ifft(X W)| over the first n points (a unit sine at f answers 1), and the
// superlet is exp(mean(ln r_i)). A fixed transform uses order_max at every frequency, an
// adaptive one rises linearly from order_min at the first frequency to order_max at the
// last (rounded to the nearest whole order).
#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace velmora::dsp {

struct SuperletOrders {
    int order_min = 1;
    int order_max = 30;
    double c1 = 5;
    bool adaptive = true;
};

// Row-major, freqs.size() rows (in the order given) x x.size() columns. ValueError for
// an empty signal, a rate or a frequency that is not positive, or orders below 1.
// Once `stop` is raised no further frequency is computed (the rows not reached are
// zeros; the caller that raised it drops the map).
std::vector<double> superlet(std::span<const double> x, double fs, std::span<const double> freqs,
                             const SuperletOrders &orders, const std::atomic<bool> *stop = nullptr);
// The order used at frequency k of n.
int superletOrder(std::size_t k, std::size_t n, const SuperletOrders &orders);

} // namespace velmora::dsp
