#pragma once
// Small blocks and stretches of the pre-processing for a test's lifetime, so that a
// short trace goes through the pre-processing (and the single-step scan) in many
// stretches; the former sizes come back when it ends.
#include "velmora/widget/daravevevidazod/predenoise.h"

#include <cstddef>

namespace velmora::stepreply::test {

struct SmallStretches {
    explicit SmallStretches(std::size_t samples = 300, std::size_t filterBlock = 128, std::size_t waveletBlock = 16)
        : wavelet(detail::setWaveletBlock(waveletBlock)), filter(detail::setFilterBlock(filterBlock)),
          stretch(detail::setStreamStretch(samples))
    {
    }
    ~SmallStretches()
    {
        detail::setWaveletBlock(wavelet);
        detail::setFilterBlock(filter);
        detail::setStreamStretch(stretch);
    }
    SmallStretches(const SmallStretches &) = delete;
    SmallStretches &operator=(const SmallStretches &) = delete;
    std::size_t wavelet, filter, stretch;
};

} // namespace velmora::stepreply::test
