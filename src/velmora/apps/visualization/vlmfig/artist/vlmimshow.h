#pragma once
// The image element (kind "quadmesh"): a matrix drawn as an image on its axes, the
// first row at the bottom, over its extent (left, right, bottom, top), with a
// colour bar labelled "Value" beside the axes. Record: {"cmap": "jet", "extent"
// (four numbers or null), "vmin", "vmax" (null: the data's range)}.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <array>
#include <optional>

namespace velmora::plot {
class AxesImage;
class Colorbar;
class SubplotSpec;
} // namespace velmora::plot

namespace velmora::vlmfig {

class VlmImshow : public VlmDataArtist {
public:
    // z: rows of equal length (row 0 drawn at the bottom).
    VlmImshow(QString name = QStringLiteral("image1"), Columns z = {}, plot::Axes *ax = nullptr, Record plotparm = {},
              std::optional<std::array<double, 4>> extent = std::nullopt);
    QString artisttype() const override { return QStringLiteral("quadmesh"); }
    // Draws the image and its colour bar; labels the axes "xpixel" and "ypixel" and
    // sets its margins to 0.
    void create();
    const Columns &zdata() const { return z_; }   // rows
    plot::AxesImage *image() const;
    void remove() override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    void dropColorbar();
    Columns z_;
    plot::Colorbar *colorbar_ = nullptr;
    std::shared_ptr<plot::SubplotSpec> spec_;   // the axes' cell before the colour bar took its part
};

} // namespace velmora::vlmfig
