#pragma once
// Offset traces (figure type "LineYoffset"): every Y column scaled to 0..1 and lifted by
// k steps of twice the largest scaled range, one line "line<k>" each on "ax0"; the y
// axis carries one tick per line at its mean level, labelled with the column name.
// Missing values are left out of the scaling and stay gaps; a constant column lies
// flat at the bottom of its step; a column without values is refused.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class LineYoffsetplot : public PlotBuilder {
    Q_OBJECT
public:
    explicit LineYoffsetplot(QWidget *parent = nullptr);
    // ValueError noXYMessage() without an X or a Y column, before anything is drawn.
    void _plot(const BuilderData &data) override;

};

} // namespace velmora::vlmfig
