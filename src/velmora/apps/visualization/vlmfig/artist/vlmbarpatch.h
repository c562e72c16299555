#pragma once
// The bar-set element (kind "barpatchsets"): one or more series drawn as bars over
// shared categories, side by side or stacked, vertical or horizontal, with error
// bars and optional value labels.
//
// Layout: x values that are numbers place the bars at the values, the width taken
// from the distance of the first two (a numeric x of one value cannot be laid out:
// ValueError); other x values are categories at 0, 1, ... with the values as tick
// labels. Grouped series share a band of 0.8 (categories, each bar 0.8 / k rounded
// to two places) or of the spacing (numbers, each bar spacing / k); stacked series
// share one position per category, each on the sum of the series below it.
//
// Record: {"rect<i>": {"barparm": {label, linewidth, linestyle, fccolor, egcolor,
// hatch, fill, width}, "barlabelparm": {exist, fontdict {family, style, weight,
// size}, label_type, padding, color, fmt}, ["errorparm": {"errorline": {linewidth,
// linestyle, linecolor}, "errormarker": {markerstyle, markersize, markeredgewidth,
// markeredgecolor, markerfacecolor, fillstyle}}]}} per series, read from the
// drawing. A record changes the look of the series it names: a new "width" keeps each
// bar's centre; labels are drawn when "exist" is true. A series it does not name keeps
// the look it has.
#include "velmora/apps/visualization/vlmfig/artist/vlmdataartist.h"

#include <optional>

namespace velmora::plot {
struct BarContainer;
}

namespace velmora::vlmfig {

struct BarData {
    std::vector<double> x;   // numeric categories
    QStringList labels;      // text categories (when x is not numeric)
    bool numeric = true;
    Columns y;               // one column per series
    Columns yerr;            // none, or error values laid out like y (fewer columns: no bars for the rest)
    size_t count() const { return numeric ? x.size() : size_t(labels.size()); }
};

// Where the bars of a set stand: the category ticks, per series the bar positions,
// and the bar width (along the category axis).
struct BarLayout {
    std::vector<double> ticks;
    std::vector<std::vector<double>> sites;
    double width = 1;
};
// ValueError for a numeric x with fewer than two values.
BarLayout barlayout(const BarData &data, bool stacked);

class VlmBarpatch : public VlmDataArtist {
public:
    static constexpr const char *kind = "barpatchsets";
    VlmBarpatch(QString name = QStringLiteral("barpatch1"), BarData data = {}, plot::Axes *ax = nullptr,
                bool stacked = false, QString orientation = QStringLiteral("vertical"), QStringList ynames = {},
                QStringList xnames = {}, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }

    // Draws the bars, dresses the axes (the X name and the category ticks on the
    // category axis, "Value" on the other, the first category on top for horizontal
    // bars) and reads the record from the drawing.
    void create();
    const BarData &data() const { return data_; }
    bool stacked() const { return stacked_; }
    QString orientation() const { return orientation_; }
    QStringList xname() const { return xnames_; }
    QStringList yname() const { return ynames_; }
    // The containers of the drawn series, in order.
    const std::vector<plot::BarContainer *> &artist() const { return bars_; }
    // The record read from the drawing.
    Record paramfetchter() const;

    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    VlmArtistPtr copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmBarpatch> copy(const QString &name, plot::Axes *ax) const;

protected:
    std::shared_ptr<VlmDataArtist> clone() const override;
    std::vector<plot::Artist *> drawAll(const Record &parm) override;
    bool skipsEqual() const override { return false; }
    // Taking the bars away asks for a redraw of its own.
    bool redrawsremoval() const override { return true; }
    const QLoggingCategory &log() const override;

private:
    void dress();
    BarData data_;
    bool stacked_;
    QString orientation_;
    QStringList ynames_, xnames_;
    std::vector<plot::BarContainer *> bars_;
    // Per series the look it is drawn with (its last record entry, or the look read from
    // the first drawing; empty for the default look).
    std::vector<Record> looks_;
};

} // namespace velmora::vlmfig
