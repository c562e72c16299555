#pragma once
// The image element (kind "quadmesh"): a matrix drawn as an image on its axes, one
// cell per entry, the first row at the bottom, over its extent (left, right, bottom,
// top; without one each cell is centred on its column and row number), with a colour
// bar beside the axes.
//
// Record: the colour-mapped settings of gridparm.h. The first drawing uses "jet" with
// 256 entries, records the matrix' finite extremes as the limits and labels the bar
// "Value"; the rest is read back from what was drawn. The figure group holds "zdata"
// (rows x columns) and, in "artistinfo", the extent ("extent": four numbers or null).
// A figure written before the image kept the shared record (its record a bare colour
// map name with "extent", "vmin", "vmax") is drawn anew with its extent. GUI thread
// only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <array>
#include <optional>

namespace velmora::plot {
class AxesImage;
}

namespace velmora::vlmfig {

class VlmImshow : public VlmDataArtist {
public:
    static constexpr const char *kind = "quadmesh";
    static constexpr bool fitenabled = false;
    using Extent = std::optional<std::array<double, 4>>;
    // z: rows of equal length (row 0 drawn at the bottom).
    VlmImshow(QString name = QStringLiteral("image1"), Matrix z = {}, plot::Axes *ax = nullptr, Record plotparm = {},
              Extent extent = std::nullopt);
    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Draws the image and its colour bar; labels the axes "xpixel" and "ypixel" and
    // sets its margins to 0.
    void create();
    const Matrix &zdata() const { return z_; }
    const Extent &extent() const { return extent_; }
    plot::AxesImage *image() const;
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    void remove() override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    void setPlotparm(const Record &parm) override;

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    Matrix z_;
    Extent extent_;
    gridparm::ColourBar bar_;
};

} // namespace velmora::vlmfig
