#pragma once
// A QCustomPlot graph whose down-sampling to the screen (adaptive sampling) takes NaN
// values for gaps without losing the values beside them.
//
// The library's own sampling starts each pixel column's minimum and maximum at the
// column's first point; when that point is NaN every comparison fails, and the column
// draws as a gap whole, a spike beside the NaN sample with it. Here a column's extremes
// are chosen among the values that are not NaN, and a NaN in the column is kept as a
// gap point at its own place, so the curve still breaks there: per pixel column the
// first and last point, the minimum and the maximum (all of values that are not NaN) and
// the first and last NaN point, in data order. Scatters keep the library's sampling.
//
// With few points (fewer than two per pixel column) the data is drawn as it is, like the
// library does.
#include <qcustomplot.h>

namespace velmora {

class GapSampledGraph : public QCPGraph {
    Q_OBJECT
public:
    GapSampledGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // A new graph of this kind on the plot's bottom and left axes.
    static GapSampledGraph *add(QCustomPlot *plot);

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override;
};

} // namespace velmora
