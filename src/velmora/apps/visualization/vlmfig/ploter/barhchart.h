#pragma once
// Bar figures: one builder for the four figure types, told apart by their text
// ("stack" in it: stacked bars, "Barh": horizontal ones): "BarPlot1ax", "BarhChart1ax",
// "BarstackChart1ax", "BarhstackChart1ax". One X column (numbers, or categories
// shown as tick labels), every Y column one series, the "yerr" columns their error
// bars in the same order; all one element "barpatch1" on the axes "ax0". Rows with a
// height that is not a number are left out (and counted in the log).
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class Barplot : public PlotBuilder {
    Q_OBJECT
public:
    explicit Barplot(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
