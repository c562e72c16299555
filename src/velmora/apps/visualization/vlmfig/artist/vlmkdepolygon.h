#pragma once
// The density-curve element (kind "kdePolygon"): for each data column the area under
// its Gaussian kernel density, evaluated at "num" evenly spaced points from the
// column's smallest to its largest value, as scipy's gaussian_kde gives it (bandwidth
// rule "bw_method": "scott" or "silverman"), filled at opacity "alpha" and labelled
// with the column's long name. A column that holds a missing or infinite value, or
// that has no two distinct values, has no density: ValueError naming it.
//
// The estimate is kept with the element (and in its figure-file group, with the rule
// it was made with), so drawing never estimates again: only a record with another
// "num" or another "bw_method" does, so the curves always follow the record. Record, read from
// the drawing: {fc, ec, label (one entry per curve), edgewidth, bw_method, num,
// alpha}; a record equal to the held one is not applied again by the settings dialog.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::plot {
class PolyCollection;
}

namespace velmora::vlmfig {

class VlmKDEPolygons : public VlmDataArtist {
public:
    static constexpr const char *kind = "kdePolygon";
    VlmKDEPolygons(QString name = QStringLiteral("kde1"), plot::Axes *ax = nullptr, Columns z = {},
                   QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                   QStringList units = {QString(), QString()}, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Estimates, draws, labels the axes "values" and "Density" and reads the record.
    void create();
    const Columns &zdata() const { return z_; }
    // Per column its evaluation points, then their densities.
    const Columns &kderesult() const { return kde_; }
    QStringList longnames() const { return names_; }
    QStringList units() const { return units_; }
    const std::vector<plot::PolyCollection *> &artist() const { return polygons_; }
    Record paramfetchter() const;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmKDEPolygons> copy(const QString &name, plot::Axes *ax) const;

protected:
    // The dialog's record is applied every time, and taking the curves away asks for a
    // redraw of its own.
    bool skipsEqual() const override { return false; }
    bool redrawsremoval() const override { return true; }
    // A stored record the curves cannot take leaves them out of the figure read.
    bool keepsRefusedRecord() const override { return false; }
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;

private:
    // The record the curves read back as they are drawn now, estimated with bw and num.
    static Record readback(const std::vector<plot::PolyCollection *> &polygons, const QString &bw, int num,
                           const Value &alpha);
    // The estimate of every column with num points and the rule.
    Columns estimate(int num, const Value &bw) const;
    Columns z_;
    QStringList names_, units_;
    Columns kde_;
    int num_ = 0;
    QString bw_;
    std::vector<plot::PolyCollection *> polygons_;
};

} // namespace velmora::vlmfig
