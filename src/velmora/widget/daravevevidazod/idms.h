#pragma once
// IDMS analysis of one multi-step event (idms): the trace is split into flat levels,
// the first level is the baseline and every level between the first and the last a
// stage. Returns the stage table (a summary row, then one row per stage) and a
// piecewise-constant fit trace exactly as long as the input.
//
// Levels: the extremes of the conditioned trace next to a jump of at least
// `fluctuation` are the level ends; ends closer than `fluctuation` to the next are
// thinned, each level is the mean of its extremes, and neighbouring levels closer
// than `fluctuation` are merged (weighted by their extents) until none are.
// Errors: TypeError for an fs that is not an int, a fluctuation that is not a
// number, or a pre-processing record that is not exactly the six options (no "fs":
// the sampling rate is passed beside it); IndexError when fewer than two levels are
// found; ValueError when there is no stage (two levels). Pure, any thread.
#include "core/record.h"
#include "frame/dataframe.h"
#include "velmora/widget/daravevevidazod/sampleview.h"

#include <QString>

#include <span>
#include <vector>

namespace velmora::stepreply {

struct IdmsResult {
    bool ok = true;
    // Columns Baseline, Current, I_I0, DeltaI, DeltaI_I0, Time, signalLabel, stageCount,
    // stageindex, marker; rows 0 (summary) .. S (stages).
    frame::DataFrame result;
    std::vector<double> fitdata;
};

IdmsResult idms(SampleView data, const Value &fluctuation = Value(100.0),
                const Value &fs = Value(100000), const QString &unit = QStringLiteral("pA"), qint64 signallabel = 0,
                const Value &initialTime = Value(0), const Record &prepareparm = Record());

// The ten column names of the stage table, in order.
const QStringList &idmsColumns();

} // namespace velmora::stepreply
