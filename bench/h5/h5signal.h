#pragma once
// The sample buffers and the trace the HDF5 benchmarks write and read.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>

#include <sys/mman.h>

namespace velmora::bench {

// Sample buffers as numpy allocates large arrays: 2 MiB-aligned, with
// transparent huge pages advised, pages untouched until used. Both sides of
// the comparison then move data between the same kind of memory.
struct FreeDeleter {
    void operator()(float *p) const { std::free(p); }
};
using Buffer = std::unique_ptr<float[], FreeDeleter>;

inline Buffer allocate(size_t n)
{
    constexpr size_t align = size_t(2) << 20;
    const size_t bytes = (n * sizeof(float) + align - 1) / align * align;
    auto *p = static_cast<float *>(std::aligned_alloc(align, bytes));
    if (!p)
        throw std::bad_alloc();
    madvise(p, bytes, MADV_HUGEPAGE);
    return Buffer(p);
}

// Baseline with a slow drift, white noise, blockade events of random length
// and depth, quantised to the step of a 16-bit converter over +-1000 pA.
inline Buffer makeSignal(size_t n)
{
    Buffer x = allocate(n);
    std::mt19937_64 rng(20240611);
    std::normal_distribution<float> noise(0.f, 6.f);
    std::exponential_distribution<double> gap(1.0 / 20000.0);
    std::uniform_int_distribution<int> width(50, 3000);
    std::uniform_real_distribution<float> depth(20.f, 70.f);
    const float step = 2000.f / 65536.f;
    size_t nextEvent = size_t(gap(rng)), eventEnd = 0;
    float eventDepth = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i == nextEvent) {
            eventEnd = i + size_t(width(rng));
            eventDepth = depth(rng);
            nextEvent = eventEnd + size_t(gap(rng));
        }
        const float base = 120.f + 3.f * float(std::sin(double(i) * 2e-7));
        const float v = base - (i < eventEnd ? eventDepth : 0.f) + noise(rng);
        x[i] = std::round(v / step) * step;
    }
    return x;
}

} // namespace velmora::bench
