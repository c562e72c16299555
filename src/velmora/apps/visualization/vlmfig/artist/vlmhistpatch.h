#pragma once
// The histogram element (kind "histpatch"): the bars of one column's histogram on one
// axes, optionally weighted (by the absolute values of a weight column), vertical or
// horizontal. The bin edges and counts are NumPy's histogram of the column's finite
// values (missing and infinite values, and values whose weight is not finite, are
// left out and counted in the log); the bars are what matplotlib's hist draws of them.
//
// Record (made on the first drawing when none is given): {"bins": "sqrt" (100 with
// weights), "density": true, "histtype": "barstacked", "facecolor", "edgecolor" (the
// first colour), "linewidth": 0.2, "rwidth": 1, "orientation", "hatch": null,
// "label": the name}; after a drawing it also holds "range", the first and last bin
// edge, so that a new count of bins spreads over the same range. "bins" may also be a
// list of edges (log-spaced bins, say). Every key goes to matplotlib's hist as it is;
// a record that differs in nothing (kinds of numbers included) is not applied again.
// The axes' limits that follow the data span the bars of each new drawing.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <memory>
#include <optional>

namespace velmora::vlmfig {

class VlmHistPatch : public VlmDataArtist {
public:
    static constexpr const char *kind = "histpatch";
    static constexpr bool fitenabled = true;
    VlmHistPatch(QString name = QStringLiteral("histpatch0"), std::vector<double> y = {}, plot::Axes *ax = nullptr,
                 QString longname = QStringLiteral("Y"), QString unit = QString(), Record plotparm = {},
                 QString orientation = QStringLiteral("vertical"), QString initcolor = QStringLiteral("#1f77b4ff"),
                 std::optional<std::vector<double>> weight = std::nullopt);
    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Its drawing asks for a deferred redraw of its own (a builder drawing many in a row
    // is repainted once).
    bool redrawsdrawing() const override { return true; }
    // Draws the bars and labels the axes: the column's label along the bins,
    // "Density" (or "Counts") across them.
    void create();
    const std::vector<double> &ydata() const { return y_; }
    // The absolute weights, or none.
    std::optional<std::vector<double>> weightdata() const;
    QString ylabel() const;
    // The bin edges and the bar heights of the last drawing.
    const std::vector<double> &bins() const { return bins_; }
    const std::vector<double> &heights() const { return heights_; }

    void setPlotparm(const Record &parm) override;
    // The bin centres ("bins") and the bar heights ("density") of a bar histogram;
    // none for a histogram drawn as outlines ("step", "stepfilled").
    std::optional<std::vector<FitColumn>> fitobjdata() const override;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    using VlmDataArtist::copy;
    std::shared_ptr<VlmHistPatch> copy(const QString &name, plot::Axes *ax) const;

    // How many values are counted: the finite ones whose weight (when given) is finite;
    // ValueError naming the column when there is none.
    static size_t countable(const std::vector<double> &y, const std::vector<double> *weights, const QString &name);

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    const QLoggingCategory &log() const override;
    bool skipsEqual() const override { return false; }
    // A stored record the histogram cannot draw leaves it out of the figure read.
    bool keepsRefusedRecord() const override { return false; }

private:
    Record firstrecord() const;
    Record withRange(Record parm) const;
    // Nothing but the element's own bars on its axes.
    bool aloneOnAxes() const;
    // The finite values (and their weights), left out ones counted once in the log.
    void prepare() const;
    std::vector<double> y_;
    std::optional<std::vector<double>> weight_;
    QString longname_, unit_, orientation_, initcolor_;
    std::vector<double> bins_, heights_;
    mutable std::vector<double> finite_, finiteWeight_;
    mutable bool prepared_ = false, copied_ = false;
    // False when read back from a figure file that kept no column name (the long name
    // is then "Y" and the unit empty).
    bool namesKnown_ = true;
};

} // namespace velmora::vlmfig
