#pragma once
// The histogram element (kind "histpatch"): the bars of one column's histogram on
// one axes, vertical or horizontal. Record (made on the first drawing when none is
// given): {"bins": "sqrt", "density": true, "histtype": "barstacked", "facecolor",
// "edgecolor", "linewidth": 0.2, "rwidth": 1, "orientation", "hatch": null, "label"}.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::vlmfig {

class VlmHistPatch : public VlmDataArtist {
public:
    VlmHistPatch(QString name = QStringLiteral("histpatch0"), std::vector<double> y = {}, plot::Axes *ax = nullptr,
                 QString longname = QStringLiteral("Y"), QString unit = QString(), Record plotparm = {},
                 QString orientation = QStringLiteral("vertical"), QString initcolor = QStringLiteral("#1f77b4ff"));
    QString artisttype() const override { return QStringLiteral("histpatch"); }
    // Draws the bars and labels the axes: the values along the bins, "Density" (or
    // "Counts") across them.
    void create();
    const std::vector<double> &ydata() const { return y_; }
    // The bin edges and the heights of the last drawing.
    const std::vector<double> &bins() const { return bins_; }
    const std::vector<double> &heights() const { return heights_; }

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    std::vector<double> y_;
    QString longname_, unit_, orientation_, initcolor_;
    std::vector<double> bins_, heights_;
};

} // namespace velmora::vlmfig
