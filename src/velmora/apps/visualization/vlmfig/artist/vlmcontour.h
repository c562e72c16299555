#pragma once
// The contour elements: one value matrix drawn over its column and row positions
// (x = 0 .. columns-1, y = 0 .. rows-1) as colour-mapped contour lines (kind
// "QuadContourSet", VlmContour) or filled contour bands (kind "QuadContourSetfill",
// VlmContourShade), the level values written on the lines, and a colour bar labelled
// "Value" beside the axes. Missing cells are masked: no line crosses them and no band
// covers them. The levels are the engine's (matplotlib's MaxNLocator choice).
//
// Record (made on the first drawing): the colour-mapped settings of gridparm.h (the
// first drawing's norm limits are the matrix' smallest and largest finite values; a
// "Normalize" still holding them is drawn scaled to the levels' range, as first drawn),
// then
//   clineparm  {linewidth, linestyle}  (lines only; the filled record has none)
//   clabelparm {fmt, font {family, style, weight, size}, color} or null for no labels.
// Applying a record draws the contours anew from it (a log normalisation gives log-
// spaced levels), so a record the drawing refuses leaves drawing and record as they
// were. Labels of contour lines whose record names no colour (the editor names none
// for lines) keep the colour they have, are black when the element is first drawn
// from a record, and take their lines' colours only when made again after being
// taken away. The colour bar's ticks stay at the level boundaries while its record
// says "AutoLocator". The figure group holds "zdata" (rows x columns) beside "artistinfo". GUI
// thread only.
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

namespace velmora::plot {
class ContourSet;
class Text;
} // namespace velmora::plot

namespace velmora::vlmfig {

class VlmContour : public VlmDataArtist {
public:
    static constexpr const char *kind = "QuadContourSet";
    static constexpr bool fitenabled = false;
    VlmContour(QString name = QStringLiteral("qcs1"), Matrix z = {}, plot::Axes *ax = nullptr, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws the element and makes its first record.
    void create();
    const Matrix &zdata() const { return z_; }
    plot::ContourSet *contourset() const;
    plot::Colorbar *colorbar() const { return bar_.bar(); }
    const std::vector<plot::Text *> &labels() const { return labels_; }
    void remove() override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    void setPlotparm(const Record &parm) override;

    // The matrix as the figure group holds it, and back (FormatError for a missing or
    // misshapen array).
    static void writeMatrix(const h5::Group &group, const QString &name, const Matrix &z);
    static Matrix readMatrix(const h5::Group &group, const QString &name);

protected:
    virtual bool filled() const { return false; }
    // The dialog's record is applied every time (line and filled contours alike).
    bool skipsEqual() const override { return false; }
    const QLoggingCategory &log() const override;
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;

private:
    // The contour-line and contour-label part of a record, checked.
    void checkContourKeys(const Record &parm) const;
    std::vector<plot::Text *> makeLabels(plot::ContourSet *cs, const Record &clabel) const;
    // What the first drawing shows, read back.
    Record firstrecord(plot::ContourSet *cs, double lo, double hi) const;
    Matrix z_;
    gridparm::ColourBar bar_;
    std::vector<plot::Text *> labels_;
};

class VlmContourShade : public VlmContour {
public:
    static constexpr const char *kind = "QuadContourSetfill";
    VlmContourShade(QString name = QStringLiteral("qscf1"), Matrix z = {}, plot::Axes *ax = nullptr, Record plotparm = {})
        : VlmContour(std::move(name), std::move(z), ax, std::move(plotparm))
    {
    }
    QString artisttype() const override { return QString::fromLatin1(kind); }

protected:
    bool filled() const override { return true; }
    std::shared_ptr<VlmDataArtist> clone() const override;
};

} // namespace velmora::vlmfig
