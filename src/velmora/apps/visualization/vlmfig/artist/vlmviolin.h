#pragma once
// The violin element (kind "violin"): one violin per data column at 0, 1, ..., each
// with a small box inside, labelled with the columns' long names, drawn as seaborn's
// violinplot(inner="box") draws a table: the Gaussian kernel density of the column
// (Scott's bandwidth, evaluated at 100 points over the values widened by two
// bandwidths, equal to scipy's gaussian_kde) scaled so that the widest violin is 0.8
// wide; the palette's colours desaturated to 0.75; a line from whisker to whisker, a
// thicker one over the quartiles and a white point at the median, all in a grey of
// 0.6 times the lightest colour's lightness. Missing and infinite values are left out
// (and counted in the log); a column of one value only has no density: ValueError.
// Densities of long columns are computed on several threads.
//
// Parts, per violin: the body (a filled polygon), the whisker line, the quartile line
// and the median point. Record ("violinparm"), read from the drawing: {pygonfc (one
// colour per violin; its opacity is the body's), edgewidth, edgecolor, qlinewidth,
// qlinecolor (the whisker line), clinewidth, clinecolor (the quartile line),
// centercolor, centersize (the median point)}. A record equal to the held one is not
// applied again by the settings dialog.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::plot {
class Line2D;
class PolyCollection;
} // namespace velmora::plot

namespace velmora::vlmfig {

struct ViolinParts {
    std::vector<plot::PolyCollection *> pygons;
    std::vector<plot::Line2D *> qline, cline, cpoint;
};

// The numbers of one violin: where its density is evaluated, the density (before
// scaling), the quartiles and the whisker ends.
struct ViolinStats {
    std::vector<double> support, density;
    double q25 = 0, q50 = 0, q75 = 0, h1 = 0, h2 = 0;
};
// seaborn's estimate of one column of finite values (ValueError for none). A column of
// one value has the value alone as support and the density 1, as seaborn's.
ViolinStats violinstats(const std::vector<double> &values, int gridsize = 100, double cut = 2);

class VlmViolin : public VlmDataArtist {
public:
    static constexpr const char *kind = "violin";
    VlmViolin(QString name = QStringLiteral("violin0"), Columns z = {}, plot::Axes *ax = nullptr, Record plotparm = {},
              QStringList longnames = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws the violins, puts the long names on the ticks and labels the axes "Items"
    // and "Values".
    void create();
    const Columns &zdata() const { return z_; }
    QStringList longnames() const { return names_; }
    const ViolinParts &artist() const { return parts_; }
    const std::vector<ViolinStats> &stats() const;
    Record paramfetchter() const;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmViolin> copy(const QString &name, plot::Axes *ax) const;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;

private:
    Columns z_;
    QStringList names_;
    ViolinParts parts_;
    mutable std::vector<ViolinStats> stats_;
};

} // namespace velmora::vlmfig
