#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/patches.h"

#include <cmath>

#include <QCoreApplication>

namespace velmora::vlmfig {

VlmHistPatch::VlmHistPatch(QString name, std::vector<double> y, plot::Axes *ax, QString longname, QString unit,
                           Record plotparm, QString orientation, QString initcolor)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), y_(std::move(y)), longname_(std::move(longname)),
      unit_(std::move(unit)), orientation_(std::move(orientation)), initcolor_(std::move(initcolor))
{
}

void VlmHistPatch::create()
{
    if (plotparm().empty())
        keep(Record{{QStringLiteral("bins"), QStringLiteral("sqrt")},
                    {QStringLiteral("density"), true},
                    {QStringLiteral("histtype"), QStringLiteral("barstacked")},
                    {QStringLiteral("facecolor"), initcolor_},
                    {QStringLiteral("edgecolor"), initcolor_},
                    {QStringLiteral("linewidth"), 0.2},
                    {QStringLiteral("rwidth"), 1},
                    {QStringLiteral("orientation"), orientation_},
                    {QStringLiteral("hatch"), Value()},
                    {QStringLiteral("label"), name()}});
    plot();
    const QString label = unit_.isEmpty() ? longname_ : QStringLiteral("%1/%2").arg(longname_, unit_);
    const QString across = plotparm().value(QStringLiteral("density")).asBool() ? QStringLiteral("Density")
                                                                                 : QStringLiteral("Counts");
    if (plotparm().value(QStringLiteral("orientation")).asString() == u"horizontal") {
        ax_->set_ylabel(label);
        ax_->set_xlabel(across);
    } else {
        ax_->set_xlabel(label);
        ax_->set_ylabel(across);
    }
}

std::vector<plot::Artist *> VlmHistPatch::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    std::vector<double> finite;
    finite.reserve(y_.size());
    for (double v : y_)
        if (std::isfinite(v)) finite.push_back(v);
    if (finite.empty()) throw ValueError(QCoreApplication::translate("PlotBuilder", "The column \"%1\" has no values to count.").arg(longname_));
    Record kw;
    for (const char *k : {"density", "histtype", "rwidth", "orientation", "facecolor", "edgecolor", "linewidth",
                          "hatch", "label"}) {
        const QString key = QString::fromLatin1(k);
        if (parm.contains(key) && !parm.at(key).isNull()) kw.insert(key, parm.at(key));
    }
    plot::HistResult r = ax_->hist(finite, parm.value(QStringLiteral("bins"), QStringLiteral("sqrt")), kw);
    bins_ = r.bins;
    heights_ = r.n.empty() ? std::vector<double>{} : r.n.front();
    std::vector<plot::Artist *> out;
    for (const auto &set : r.patches)
        for (plot::Patch *p : set) out.push_back(p);
    return out;
}

void VlmHistPatch::save(h5::File &hf, const h5::Group &group) const
{
    VlmArtist::save(hf, group);
    writeArray(group, QStringLiteral("ydata"), y_);
    writeNames(group, QStringLiteral("longnames"), {longname_, unit_});
}

void VlmHistPatch::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    y_ = readArray(group, QStringLiteral("ydata"));
    const QStringList n = readNames(group, QStringLiteral("longnames"));
    longname_ = n.value(0);
    unit_ = n.value(1);
    VlmArtist::load(ax, hf, group);
}

std::shared_ptr<VlmDataArtist> VlmHistPatch::clone() const
{
    return std::make_shared<VlmHistPatch>(name(), y_, nullptr, longname_, unit_, plotparm(), orientation_, initcolor_);
}

} // namespace velmora::vlmfig
