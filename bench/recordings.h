#pragma once
// The recordings the window benchmarks open: made in memory as a raw file's reader
// gives them.
#include "velmora/utils/vlmbase/vlmdata.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora::bench {

// One sweep "sweep1" of one channel "Current" (pA, 10^5 samples a second) holding
// `samples`, named as the raw file "a.raw".
inline std::shared_ptr<VlmSamData> oneChannelRecording(std::vector<float> samples)
{
    ChannelMap channels;
    channels.insert(QStringLiteral("Current"),
                    VlmChannel(NdArray::fromVector(std::move(samples)),
                               Record{{"channelname", "Current"}, {"unit", "pA"}, {"offset", 0.0}, {"fs", 100000.0}}));
    std::vector<std::pair<QString, VlmDataSweep>> entries;
    entries.emplace_back(QStringLiteral("sweep1"), VlmDataSweep(std::move(channels), QStringLiteral("sweep1")));
    auto data = std::make_shared<VlmSamData>(std::move(entries));
    data->fileinfo() = Record{{"filename", "a.raw"}, {"fileformat", "raw"}};
    return data;
}

} // namespace velmora::bench
