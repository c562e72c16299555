#pragma once
// The frame histogram element (kind "histmesh"): the columns of a matrix (each column
// one frame) counted side by side over one common range, NumPy's histogram of each
// column, and drawn as one colour mesh: strip i, centred on x = i, holds column i's
// bins from bottom to top; a colour bar stands beside the axes. Values outside the
// range and missing ones are not counted; the first drawing, which takes the range of
// the whole matrix, fails on a missing or infinite value.
//
// Record (made on the first drawing): "range" [lo, hi] (the matrix' extremes),
// "bins" (100; 1 .. 10000, at most 10^8 cells), "density" (true), then the
// colour-mapped settings of gridparm.h (limits: the smallest and largest cell; the
// mesh labelled "qm1", the bar "Density"). Limits that followed the cells drawn follow a
// new range, bin count or density (gridparm::followLimits). The figure group holds
// "zdata" (rows x columns). GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <optional>

namespace velmora::plot {
class QuadMesh;
}

namespace velmora::vlmfig {

class VlmFrmeHist : public VlmDataArtist {
public:
    static constexpr const char *kind = "histmesh";
    static constexpr bool fitenabled = false;
    explicit VlmFrmeHist(QString name = QStringLiteral("qm1"), Matrix z = {}, plot::Axes *ax = nullptr, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws, labels the axes "Frame" and "hist" without margins, keeps the first record.
    void create();
    const Matrix &zdata() const { return *zp_; }
    // The histograms of the columns over [lo, hi]: bins rows by columns, and the edges.
    std::pair<Matrix, std::vector<double>> preparedata(std::pair<double, double> range, int bins, bool density) const;
    plot::QuadMesh *mesh() const;
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    void remove() override;
    void setPlotparm(const Record &parm) override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;

protected:
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    // The matrix, shared with the copies of the element (never changed once held).
    std::shared_ptr<const Matrix> zp_;
    gridparm::ColourBar bar_;
    // The extremes of the cells drawn last; the record with limits that followed them.
    gridparm::Drawn drawn_;
    std::optional<Record> followed_;
};

} // namespace velmora::vlmfig
