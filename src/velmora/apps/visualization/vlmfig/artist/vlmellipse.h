#pragma once
// The confidence ellipse element (kind "ellipse"): the x-y points as markers and the
// ellipse of nstd standard deviations around their mean, from the eigen-decomposition
// of their covariance (NumPy's cov and eigh): the axes along the eigenvectors, the
// half-lengths nstd * sqrt(eigenvalue).
//
// The record "ellipseparm": the seven marker keys of the scatter element (vlmscatter.h)
// and linewidth, linestyle, ec, fc and nstd of the ellipse. It follows the protocol of
// the scatter element: checked whole before the drawing changes, saved as xydata and
// artistinfo. GUI thread only.
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

namespace velmora::plot {
class Ellipse;
}

namespace velmora::vlmfig {

struct ConfidenceEllipse {
    double cx = 0, cy = 0;     // the mean
    double width = 0, height = 0;   // full lengths along the major and minor axis
    double angle = 0;           // of the major axis, degrees counter-clockwise from x
};
// ValueError for fewer than 2 points or x and y of unequal length.
ConfidenceEllipse confidenceEllipse(const std::vector<double> &x, const std::vector<double> &y, double nstd);

class VlmEllipse : public VlmXYArtist {
public:
    static constexpr const char *kind = "ellipse";

    explicit VlmEllipse(QString name = QStringLiteral("ellipse0"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                        QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                        QStringList units = {QString(), QString()});
    ~VlmEllipse() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    void remove() override;

    void create();
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    VlmArtistPtr copy(plot::Axes *ax) const override;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    Record paramfetchter() const;
    bool parmsetter(const Record &newparm);

    plot::Line2D *points() const { return line_; }
    plot::Ellipse *ellipse() const { return patch_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override { return plotparm(); }
    void apply(const Record &parm);
    plot::Line2D *line_ = nullptr;
    plot::Ellipse *patch_ = nullptr;
};

} // namespace velmora::vlmfig
