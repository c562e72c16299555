#pragma once
// The trace the toolbox benchmarks hand to a toolbox: a level with small steps and an
// event of 300 samples every samples / events.
#include "core/record.h"

#include <utility>

namespace velmora::bench {

// The record as the sampled-signal window hands it over.
inline Record makeRecord(qint64 samples, qint64 events)
{
    const qint64 spacing = samples / events;
    NumArray trace(static_cast<size_t>(samples));
    for (qint64 i = 0; i < samples; ++i)
        trace[size_t(i)] = 120.0 + double((i * 7919) % 13) * 0.1 - ((i % spacing) >= 1000 && (i % spacing) < 1300 ? 40.0 : 0.0);
    List pairs;
    for (qint64 s = 0; s < events; ++s)
        pairs.push_back(List{Value(s * spacing + 1000), Value(s * spacing + 1300)});
    // Inserted, not listed: the entries of a braced list are copied.
    Record record{{"fs", 100000.0}, {"filename", "bench"}, {"unit", "pA"},
                  {"attrinfo", Record{{"filename", "bench.dat"}, {"comments", ""}, {"Range", List{Value(0), Value(-1)}}}}};
    record.insert(QStringLiteral("rawdata"), Value(std::move(trace)));
    record.insert(QStringLiteral("signal"), Value(std::move(pairs)));
    return record;
}

// One unextracted signal over the whole trace, [200, samples - 200), on a level with
// small steps and a dip of 300 samples every 10^4.
inline Record wholeSignalRecord(qint64 samples)
{
    NumArray trace(static_cast<size_t>(samples));
    for (qint64 i = 0; i < samples; ++i)
        trace[size_t(i)] = 120.0 + double((i * 7919) % 13) * 0.1 - (i % 10000 < 300 ? 40.0 : 0.0);
    Record record{{"fs", 100000.0}, {"filename", "bench"}, {"unit", "pA"},
                  {"attrinfo", Record{{"filename", "bench.dat"}, {"comments", ""}, {"Range", List{Value(0), Value(-1)}}}}};
    record.insert(QStringLiteral("rawdata"), Value(std::move(trace)));
    record.insert(QStringLiteral("signal"), Value(List{List{Value(200), Value(samples - 200)}}));
    return record;
}

} // namespace velmora::bench
