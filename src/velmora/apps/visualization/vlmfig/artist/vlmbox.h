#pragma once
// The box-plot element (kind "box"): one filled box per data column, labelled with
// the columns' long names, drawn as matplotlib's boxplot(patch_artist=True) draws it:
// boxes from the first to the third quartile, whiskers to the farthest values within
// 1.5 IQR, caps, medians, fliers beyond the whiskers and, when asked, the means. The
// statistics equal matplotlib's boxplot_stats; missing and infinite values are left
// out (and counted in the log).
//
// The drawing options (initparm {"notch", "showmeans", "vert"}) are asked once, on the
// first drawing, when the element has none (a cancelled question gives notched,
// upright boxes with means); they travel with the element, so a reopened or copied
// element asks nothing. Options that lack one of the three draw it as boxplot's
// default does (no notch, no means, upright); a figure file whose options are none
// asks, as a new element does.
//
// Record ("boxparm"), read from the drawing: {"box": {linewidth, fc (one colour per
// box), ec}, "caps": {linewidth, lc}, "means": {marker, markersize, ec, fc, ew} (only
// with means), "medians": {lw, lc}, "whiskers": {lw, lc}}. A shorter "fc" list
// restyles the first boxes only.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"
#include "velmora/apps/visualization/vlmfig/artist/diststats.h"

#include <functional>
#include <optional>

namespace velmora::plot {
class Line2D;
class Patch;
} // namespace velmora::plot

namespace velmora::vlmfig {

// The drawn parts of a box plot, as matplotlib's boxplot returns them.
struct BoxParts {
    std::vector<plot::Patch *> boxes;
    std::vector<plot::Line2D *> whiskers, caps, medians, fliers, means;
};

class VlmBoxPatch : public VlmDataArtist {
public:
    static constexpr const char *kind = "box";
    VlmBoxPatch(QString name = QStringLiteral("box1"), Columns z = {}, plot::Axes *ax = nullptr,
                QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")}, Record plotparm = {},
                Record initparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Asks the drawing options when there are none, draws, reads the record and labels
    // the axes: "Items" along the boxes, "Values" across them.
    void create();
    const Columns &zdata() const { return z_; }
    QStringList longnames() const { return names_; }
    const Record &initparm() const { return initparm_; }
    const BoxParts &artist() const { return parts_; }
    // The statistics of the columns, as drawn.
    const std::vector<diststats::BoxStats> &stats() const;
    // The record of the element's own drawing: getboxparm(artist()).
    Record paramfetchter() const;
    // The record of a drawn box plot (its first box, cap, mean, median and whisker;
    // a face colour per box); ValueError for one without boxes.
    static Record getboxparm(const BoxParts &bplot2);
    // Puts a record on a drawn box plot (the first boxes only for a shorter "fc"
    // list); draws nothing and keeps nothing.
    static void setboxparm(const BoxParts &obj, const Record &newparm);

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmBoxPatch> copy(const QString &name, plot::Axes *ax) const;

    // How the drawing options are asked: the record chosen, none when cancelled. The
    // default shows the "Set Plot InitParm" dialog; tests replace it.
    using InitAsk = std::function<std::optional<Record>()>;
    static InitAsk &askInitparm();

protected:
    // The dialog's record is applied every time.
    bool skipsEqual() const override { return false; }
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;

private:
    Columns z_;
    QStringList names_;
    // Asks the drawing options (a cancelled question: notched, upright boxes with means).
    void ask();
    Record initparm_;
    BoxParts parts_;
    mutable std::vector<diststats::BoxStats> stats_;
};

} // namespace velmora::vlmfig
