#pragma once
// The IV curve of a sampled-signal file: every sweep reduced to the mean of its voltage
// channel and the mean of its current channel over one sample range, returned as a new
// one-sheet workbook together with the figure data of the current-voltage plot.
//
// Where it lives: the operation belongs to the sampled-signal file, but the file sits in
// the data layer (velmora_data), which must not depend on the workbook's model layer
// (velmora_model). So it is a free function of the model layer that takes the file;
// the file itself stays free of workbooks, and nothing in the data layer moves.
#include "velmora/utils/vlmbase/vlmarray.h"
#include "velmora/utils/vlmbase/vlmdata.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include <QString>

#include <vector>

namespace velmora {

// Figure data: the figure builders' keys ("X", "Y") in order, each with the column
// objects it plots.
using FigureData = NamedMap<std::vector<VlmSeriers>>;

struct IVCurve {
    // One sheet "IV" (current): column A "Voltage" (plot role "X"), column B "Current"
    // ("Y"), one row per sweep in the file's order, the units of the chosen channels in
    // the first sweep (cut to 20 characters), types float64; attributes model
    // "customized", empty filename and comments, range 0.
    VlmTbModel workbook;
    // {"X": [column A], "Y": [column B]}: the sheet's own column objects.
    FigureData figure;
};

// Means of the channels vch (voltage) and Ich (current) of every sweep over the samples
// index.first .. index.second - 1 (slice rules: absent bounds are the ends, negative
// ones count from the end, bounds past the end are clipped); an empty selection or a
// NaN sample gives NaN. Reads the file only, one pass over the selected samples.
// KeyError naming the channel when a sweep lacks one; IndexError for a file without
// sweeps.
IVCurve ivcurve(const VlmSamData &data, const QString &vch, const QString &Ich, const SampleRange &index = {});

} // namespace velmora
