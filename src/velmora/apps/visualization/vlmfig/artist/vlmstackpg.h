#pragma once
// The stacked-area element (kind "stackpolygon"): layers that share one x array,
// stacked in column order, the first at the bottom, one filled area each.
// Record: {"labels": layer names, "colors": one colour per layer, "alpha"}.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::vlmfig {

class VlmStackPg : public VlmDataArtist {
public:
    // y: one column per layer, each of x's length (checked when drawn).
    VlmStackPg(QString name = QStringLiteral("pg1"), std::vector<double> x = {}, Columns y = {},
               plot::Axes *ax = nullptr, QStringList longnames = {}, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("stackpolygon"); }
    // Draws the layers; ValueError when a layer's length differs from x's.
    void create();
    const std::vector<double> &xdata() const { return x_; }
    const Columns &ydata() const { return y_; }
    QStringList longnames() const { return names_; }

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    std::vector<double> x_;
    Columns y_;
    QStringList names_;
};

} // namespace velmora::vlmfig
