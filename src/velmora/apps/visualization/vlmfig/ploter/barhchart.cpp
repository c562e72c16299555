#include "velmora/apps/visualization/vlmfig/ploter/barhchart.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"

#include "core/errors.h"
#include "core/logging.h"
#include "plot/axes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.ploter.barhchart")

namespace velmora::vlmfig {

namespace {
QString trc(const char *text) { return QCoreApplication::translate("PlotBuilder", text); }
} // namespace

Barplot::Barplot(QWidget *parent) : PlotBuilder(parent)
{
    settag(QStringLiteral(":/blue/bar_blue.svg"), QStringLiteral("BarhChart1ax"), true, QStringLiteral("Barplot"));
    tag.remove(QStringLiteral("fitenabled"));
}

void Barplot::_plot(const BuilderData &data)
{
    // A role the record lacks is the lookup error naming it, before the checks.
    const std::vector<VlmSeriers> *xs = &rolelist(data, QStringLiteral("X"));
    const std::vector<VlmSeriers> *ys = &rolelist(data, QStringLiteral("Y"));
    if (xs->empty() || ys->empty()) throw ValueError(noXYMessage());
    if (xs->size() >= 2) throw ValueError(trc("one group bar plots can only have one X column!"));
    const VlmSeriers &x = xs->front();
    BarData d;
    d.numeric = isNumericColumn(x);
    if (d.numeric) d.x = columnValues(x, QStringLiteral("X"));
    else d.labels = columnTexts(x);
    QStringList xnames, ynames;
    for (const VlmSeriers &y : *ys) {
        d.y.push_back(columnValues(y, QStringLiteral("Y")));
        if (d.y.back().size() != d.count())
            throw ValueError(trc("Every Y column must have as many values as the X column (%1), not %2.").arg(d.count()).arg(d.y.back().size()));
        xnames << x.longname();
        ynames << y.longname();
    }
    if (const std::vector<VlmSeriers> *errs = columnsOf(data, QStringLiteral("yerr")))
        for (const VlmSeriers &e : *errs) {
            d.yerr.push_back(columnValues(e, QStringLiteral("yerr")));
            if (d.yerr.back().size() != d.count())
                throw ValueError(trc("Every error column must have as many values as the X column."));
        }
    // Rows whose height is not a number have no bar. The rows kept move up in one pass
    // (taken out one at a time, 200,000 rows left out of 400,000 took 7 s).
    const size_t n = d.count();
    std::vector<char> keep(n, 1);
    for (size_t r = 0; r < n; ++r)
        for (const auto &c : d.y) keep[r] = keep[r] && std::isfinite(c[r]);
    // Nor have rows whose numeric X is not a number: such a bar has no place, and among
    // the first two rows, whose distance is the bars' width, it made every bar as wide
    // as NaN, so the figure stood empty. An X without any number is said by name.
    size_t noX = 0;
    if (d.numeric) {
        for (size_t r = 0; r < n; ++r)
            if (!std::isfinite(d.x[r])) {
                noX += keep[r] ? 1 : 0;
                keep[r] = 0;
            }
        if (n > 0 && std::none_of(d.x.begin(), d.x.end(), [](double v) { return std::isfinite(v); }))
            throw ValueError(VlmDataArtist::noValuesMessage(x.longname()));
    }
    const auto compact = [&keep](auto &values) {
        size_t to = 0;
        for (size_t r = 0; r < keep.size(); ++r)
            if (keep[r]) values[qsizetype(to++)] = values[qsizetype(r)];
        values.resize(qsizetype(to));
    };
    const size_t dropped = n - size_t(std::count(keep.begin(), keep.end(), 1));
    if (dropped) {
        if (d.numeric) compact(d.x);
        else compact(d.labels);
        for (auto &c : d.y) compact(c);
        for (auto &c : d.yerr) compact(c);
    }
    if (dropped > noX)
        qCInfo(logger).noquote() << QStringLiteral("%1 rows with a missing or infinite height were left out").arg(dropped - noX);
    if (noX) qCInfo(logger).noquote() << QStringLiteral("%1 rows with a missing or infinite X were left out").arg(noX);
    if (d.count() == 0) throw ValueError(trc("The Y columns hold no heights to draw."));
    const QString figtype = tag.value(QStringLiteral("figtype")).asString();
    plot::Axes *ax = creatax();
    auto el = std::make_shared<VlmBarpatch>(QStringLiteral("barpatch1"), std::move(d), ax, figtype.contains(u"stack"),
                                            figtype.contains(u"Barh") ? QStringLiteral("horizontal") : QStringLiteral("vertical"),
                                            ynames, xnames);
    el->create();
    creatartist(ax, el);
    setupio().addaxparm(ax);
    getfigureparam();
}

} // namespace velmora::vlmfig
