#pragma once
// The figures drawn from the selected columns of a sheet, one element each on the
// axes "ax0":
// - KdeChart ("KdeChart"): the columns' kernel-density curves, "kde1";
// - ViolinChart ("Violin"): one violin per column, "violin0";
// - BoxChart ("Box"): one box per column, "box1", after the drawing-options question.
// data: a sheet of the selected columns (ValueError "no data selected" for anything
// else); a column that is not numbers, or holds no value, is named in a ValueError.
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

namespace velmora::vlmfig {

class KdeChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit KdeChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class ViolinChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit ViolinChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

class BoxChart : public PlotBuilder {
    Q_OBJECT
public:
    explicit BoxChart(QWidget *parent = nullptr);
    void _plot(const BuilderData &data) override;
};

} // namespace velmora::vlmfig
