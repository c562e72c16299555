#include "dsp/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>

namespace velmora::dsp {

void parallelFor(std::size_t n, std::size_t grain,
                 const std::function<void(std::size_t, std::size_t)> &body)
{
    if (n == 0)
        return;
    if (grain == 0)
        grain = 1;
    if (n < 2 * grain) {
        body(0, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, grain),
                      [&](const tbb::blocked_range<std::size_t> &r) { body(r.begin(), r.end()); });
}

int workerCount()
{
    return tbb::info::default_concurrency();
}

} // namespace velmora::dsp
