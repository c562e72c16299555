#pragma once
// The two-dimensional histogram element (kind "Hist2d"): x-y pairs counted on a grid of
// equal bins (NumPy's histogram2d: bins, range, density) and drawn as a colour-mapped
// mesh with a colour bar beside the axes, the axes labelled with the two long names.
// Pairs with a missing or infinite value are left out (and counted in the log); no
// pair left is a ValueError naming the columns. A logarithmic normalisation without
// limits is bounded by the smallest bin above 0 and the largest bin.
//
// Record (made on the first drawing): "bins" [x bins, y bins] (100 x 100; each 1 ..
// 10000, at most 10^8 bins), "density" (true), "range" [[x low, x high], [y low, y
// high]] (after a drawing: the outer edges drawn), then the colour-mapped settings of
// gridparm.h (limits: the smallest and largest bin value; the bar labelled "Density"
// or "Counts"). Colour limits that followed the drawing (the extremes of the bins)
// follow a new bin count, range or density, in "norm" and "clim" alike; limits the
// user picked stay (gridparm::followLimits). The bar's label "Density" or "Counts"
// follows a change of density unless the user wrote one of his own. The figure
// group holds "xdata" and "ydata" beside "artistinfo". GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <limits>
#include <optional>

namespace velmora::plot {
class QuadMesh;
}

namespace velmora::vlmfig {

class VlmHist2d : public VlmDataArtist {
public:
    static constexpr const char *kind = "Hist2d";
    static constexpr bool fitenabled = false;
    VlmHist2d(QString name = QStringLiteral("histmesh1"), std::vector<double> x = {}, std::vector<double> y = {},
              plot::Axes *ax = nullptr, Record plotparm = {},
              QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws, labels the axes with the long names and keeps the first record.
    void create();
    const std::vector<double> &xdata() const { return *xp_; }
    const std::vector<double> &ydata() const { return *yp_; }
    const QStringList &longnames() const { return longnames_; }
    plot::QuadMesh *mesh() const;
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    // The bin values drawn (x bins along rows) and the edges.
    const std::vector<std::vector<double>> &counts() const { return h_; }
    const std::vector<double> &xedges() const { return xedges_; }
    const std::vector<double> &yedges() const { return yedges_; }
    void remove() override;
    void setPlotparm(const Record &parm) override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    // The finite pairs and their extremes, once (the pairs copied only when some pair
    // is left out).
    void prepare();
    struct DataRange {
        double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
        void take(double x, double y);
        void take(const DataRange &o);
    };
    const std::vector<double> &finiteX() const { return allFinite_ ? *xp_ : fx_; }
    const std::vector<double> &finiteY() const { return allFinite_ ? *yp_ : fy_; }
    // The pairs, shared with the copies of the element (never changed once held).
    std::shared_ptr<const std::vector<double>> xp_, yp_;
    std::vector<double> fx_, fy_;
    DataRange range_;
    bool prepared_ = false, allFinite_ = false;
    QStringList longnames_;
    std::vector<std::vector<double>> h_;
    std::vector<double> xedges_, yedges_;
    gridparm::ColourBar bar_;
    // The record with the limits of the drawing made last, when they followed it.
    std::optional<Record> followed_;
};

} // namespace velmora::vlmfig
