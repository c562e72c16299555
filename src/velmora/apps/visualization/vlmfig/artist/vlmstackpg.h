#pragma once
// The stacked-area element (kind "stackpolygon"): layers that share one x array,
// stacked in column order, the first at the bottom, one filled area each, drawn at
// opacity 0.8.
// Record, read from the drawing: {"fc": face colour per layer, "ec": edge colour per
// layer (the face colour for a layer drawn without one), "label": name per layer,
// "edgewidth" (the last layer's), "alpha": 0.8}. An applied record may carry more
// entries than there are layers; fewer are refused. A record equal to the held one
// is not applied again by the settings dialog; one equal to what the areas read back
// as first drawn leaves them without an outline, as first drawn.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::plot {
class PolyCollection;
}

namespace velmora::vlmfig {

class VlmStackPg : public VlmDataArtist {
public:
    // y: one column per layer, each of x's length (checked when drawn).
    VlmStackPg(QString name = QStringLiteral("pg1"), std::vector<double> x = {}, Columns y = {},
               plot::Axes *ax = nullptr, QStringList longnames = {}, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("stackpolygon"); }
    // Draws the layers and reads the record; ValueError when a layer's length differs
    // from x's.
    void create();
    Record paramfetchter() const;
    const std::vector<plot::PolyCollection *> &artist() const { return layers_; }
    const std::vector<double> &xdata() const { return x_; }
    const Columns &ydata() const { return y_; }
    QStringList longnames() const { return names_; }

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    // The areas report mouse picks.
    Value picker() const override { return true; }
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;

private:
    // The record the layers read back, as they are drawn now.
    static Record readback(const std::vector<plot::PolyCollection *> &layers);
    std::vector<plot::PolyCollection *> layers_;
    std::vector<double> x_;
    Columns y_;
    QStringList names_;
};

} // namespace velmora::vlmfig
