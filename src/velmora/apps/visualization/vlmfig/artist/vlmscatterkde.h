#pragma once
// The density scatter element (kind "scatterkde2"): x-y points coloured by a colour
// column or, without one, by the Gaussian kernel density of the points themselves
// (evaluated at every point, scaled to 0..1, densest points drawn last), optionally
// sized by a size column, with a colour bar beside the axes.
//
// Sizes are marker areas in points²: the record's "s" is the area of every marker
// (no size column) or the factor of the absolute size values, and it stays the area
// on every load, copy and applied record.
//
// The record "scatterkdeparm": s, cmap {name, lut}, marker, norm {normtype, value},
// alpha, ishc, location, pad, fraction, aspect, clim, legend, barvis and the colour
// bar's label, tick, locator and formatter keys of gridparm.h (ylabel, blloc, the label
// and tick-label fonts and colours, pad_yl, length_yt, width_yt, color_yt, pad_yt,
// ylocator, ylctvalue, yfmt, yfmtvalue). A stored record of the earlier, narrower form
// (of the bar keys only ylabel, fontsize_yl, fontcolor_yl, blloc, fontsize_ytl and
// color_ytl) is drawn as stored and then holds the other keys as drawn. The placement
// keys and barvis tell where the colour bar is drawn now (or that it is hidden). A
// record is checked whole before the drawing changes, so a refused record ("newparm
// has error, return old parm", with the reason) leaves drawing and record as they were;
// a logarithmic normalisation of colour values that reach 0 is refused so.
//
// The element's points are its own: the caller's columns are never changed. The
// figure group holds "savedata" (x, y, color[, size]) and "artistinfo" {objtype,
// name, plotparm, datalabel, axobname}. GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::plot {
class Colorbar;
class PathCollection;
class SubplotSpec;
} // namespace velmora::plot

namespace velmora::vlmfig {

struct ScatterKDEData {
    std::vector<double> x, y;
    std::optional<std::vector<double>> color, size;
};
using ScatterKDEDataPtr = std::shared_ptr<const ScatterKDEData>;
ScatterKDEDataPtr makeScatterKDEData(std::vector<double> x, std::vector<double> y,
                                     std::optional<std::vector<double>> color = std::nullopt,
                                     std::optional<std::vector<double>> size = std::nullopt);

// The points as drawn: without colour, the kernel density at every point (Scott's
// bandwidth) scaled to 0..1 and the points (and sizes) sorted by ascending density;
// all-equal densities give 0 for every point. ValueError for columns of unequal
// length and for points whose density cannot be estimated (fewer than 3, or all on
// one line).
ScatterKDEDataPtr preparedata(const ScatterKDEData &in);

class VlmScatterKDE : public VlmRecordArtist {
public:
    static constexpr const char *kind = "scatterkde2";

    explicit VlmScatterKDE(QString name = QStringLiteral("sckde1"), ScatterKDEDataPtr data = nullptr,
                           plot::Axes *ax = nullptr, QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                           QStringList units = {QString(), QString()});
    ~VlmScatterKDE() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    void remove() override;

    // preparedata, plot, the axis labels, margins 0.
    void create();
    // Scatter and colour bar from the prepared points with the first record.
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    VlmArtistPtr copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmScatterKDE> copy(const QString &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    // clim and legend of the scatter, and the colour-bar keys.
    Record paramfetchter() const;
    // Checks, applies, keeps and redraws; false (logged, nothing changed) when the
    // record cannot be applied.
    bool parmsetter(const Record &newparm);

    plot::PathCollection *artist() const { return sc_; }
    plot::Colorbar *colorbar() const { return cbar_; }
    const ScatterKDEDataPtr &data() const { return data_; }
    double sizescale() const { return sizescale_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override { return plotparm(); }
    void apply(const Record &parm);
    void dropColorbar();
    void makeColorbar(const Record &parm);
    Record completed(const Record &parm) const;
    std::vector<double> sizes(double s) const;

    ScatterKDEDataPtr data_;
    double sizescale_ = 3;
    plot::PathCollection *sc_ = nullptr;
    plot::Colorbar *cbar_ = nullptr;
    std::shared_ptr<plot::SubplotSpec> parentSpec_;   // the axes' place before the colour bar took room
    QString parentAnchor_;
    Record barPlace_;                                 // where the colour bar is drawn now
};

} // namespace velmora::vlmfig
